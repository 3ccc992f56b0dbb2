#include "UI/QCustomApplication.h"

#include "App/App/Preferences/ApplicationPreferences.h"
#include "App/App/Preferences/CanvasPreferences.h"
#include "App/App/Preferences/StagePreferences.h"
#include "App/Drawing/DrawSkiaStyle.h"
#include "Base/ClipReader.h"
#include "Base/MacUtils.h"
#include "Base/System.h"
#include "Core/BrushFolder.h"
#include "Core/BrushPreset.h"
#include "Core/BrushPresets.h"
#include "Core/CanvasToolsSettings.h"
#include "Core/ClipData.h"
#include "Core/StageToolsSettings.h"
#include "Core/Log.h"
#include "Core/ThreadPool.h"
#include "Core/CubebContext.h"
#include "UI/ApplicationLook.h"
#include "UI/Dialogs/QDocumentViewSettingsDialog.h"
#include "UI/Dialogs/QFindReplacePanelsNameDialog.h"
#include "UI/Dialogs/QQuickStartWizardBasicDialog.h"
#include "UI/Dialogs/QSetPanelsNameDialog.h"
#include "UI/GuiThread.h"
#include "UI/PointerEventModifiers.h"
#include "UI/QApplicationPreferences.h"
#include "UI/QToolsSettings.h"
#include "UI/MacQtUtils.h"
#include "UI/ModalDialogStacking.h"
#include "UI/Palettes/QPaletteTabWidget.h"
#include "UI/Palettes/QPaletteWidget.h"
#include "UI/Palettes/QPaletteWindow.h"
#include "UI/QToolTipWindow.h"
#include "UI/QVersionCheck.h"
#include "UI/WindowCloseRequests.h"
#include "UI/Stage/StageRendererWarmUp.h"
#include "UI/Workspaces/QWorkspaceWidget.h"
#include "UI/Workspaces/QWorkspaceWindow.h"
#include "Core/Guid.h"

#include <QDir>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QPalette>
#include <QScreen>
#include <QThreadPool>

#include <chrono>

QCustomApplication* g_customApplication = nullptr;

namespace {

constexpr const char* kPythonPlugin = "QuarvelPluginPython";
constexpr const char* kAlembicPlugin = "QuarvelPluginAlembic";
constexpr const char* kUsdPlugin = "QuarvelPluginUSD";

// The tool settings, kept per workspace layout in the settings file, and the
// quick brushes and swatches the tools draw from until the settings are
// loaded. The full brush library and swatch list stay empty here: the
// settings load fills them from their files, or with the built-in ones.
// Media files opened at once: each stalled file holds one.
constexpr int kMediaOpeningWorkers = 4;
// Pictures read for the interface at once: each stalled reader holds one.
constexpr int kPictureReadingWorkers = 4;

// Until then the paint tool takes the first quick brush and the eraser its
// own copy of it, so the canvas tools have a brush from the first stroke.
void installToolSettings(Application& app) {
    app.resetQuickColorSwatches();
    app.resetQuickBrushPresets();
    if (!app.canvasToolsSettings())
        app.canvasToolsSettings() = std::make_shared<QCanvasToolsSettings>();
    if (!app.stageToolsSettings())
        app.stageToolsSettings() = std::make_shared<QStageToolsSettings>();
    CanvasToolsSettings& tools = *app.canvasToolsSettings();
    std::shared_ptr<BrushPresets>& quick = app.quickBrushPresets();
    std::shared_ptr<BrushPreset> first;
    if (quick && quick->rootFolder())
        first = std::dynamic_pointer_cast<BrushPreset>(quick->rootFolder()->getBrushPresetBase(0));
    if (first && !tools.paintBrush())
        tools.setPaintBrush(std::make_shared<BrushPreset>(*first));
    if (first && !tools.eraseBrush())
        tools.setEraseBrush(std::make_shared<BrushPreset>(*first));
}

} // namespace

QCustomApplication::QCustomApplication(int& argc, char** argv) : QApplication(argc, argv), Application() {
    installPreferences();

    std::string resourceFolder;
    MacQtUtils::getResourcePath(resourceFolder);
    const std::string frameworksFolder = MacUtils::getFrameworksPath();

    installToolSettings(*this);

    m_libAVMutex = std::make_shared<std::mutex>();
    m_threadPool = std::make_shared<ThreadPool>(1);
    m_mediaOpeningPool = std::make_shared<ThreadPool>(kMediaOpeningWorkers);
    m_pictureReadingPool = std::make_shared<ThreadPool>(kPictureReadingWorkers);
    // Qt's own pool (image scaling, concurrent runs) keeps an idle thread
    // per core for half a minute; ours end after their idle limit, and so
    // do Qt's. Qt answers no pool while it tears down, and the race-checker
    // build keeps none (cmake/SerialQtPainting.c).
    if (QThreadPool* qtPool = QThreadPool::globalInstance())
        qtPool->setExpiryTimeout(
            int(std::chrono::duration_cast<std::chrono::milliseconds>(ThreadPool::idleLimit).count()));

    // Plug-ins come only from the program's own library folder, by absolute
    // path; none of them is required.
    openPlugin(m_pythonLoader, frameworksFolder, kPythonPlugin, "allocateInterpreter", "deleterInterpreter");
    openPlugin(m_alembicLoader, frameworksFolder, kAlembicPlugin, "allocateExport", "deleterExport");
    openPlugin(m_usdLoader, frameworksFolder, kUsdPlugin, "allocateExport", "deleterExport");

    QApplication::setEffectEnabled(Qt::UI_AnimateCombo, false);
    registerResourceFonts(resourceFolder);
    // After the fonts: the drawing style matches its faces once.
    m_drawSkiaStyle = std::make_shared<DrawSkiaStyle>();
    setQuitOnLastWindowClosed(false);
    CubebContext::Context();
    connect(this, &QCoreApplication::aboutToQuit, this, &QCustomApplication::closeGUI);

    logStream() << "+ Set resources data directory: " << resourceFolder << "\n";
    G3D::System::setAppDataDir(resourceFolder);

    m_toolTipWindow = new QToolTipWindow(nullptr);

    setPalette(ApplicationLook::darkPalette());
    installEventFilter(new ModalDialogStacking(this));

    m_versionCheck = new QVersionCheck();
}

QCustomApplication::~QCustomApplication() {
    logStream() << "~QCustomApplication\n";
    // Does nothing in the usual case: aboutToQuit has closed the interface.
    closeGUI();
    delete m_toolTipWindow;
    m_toolTipWindow = nullptr;
    // The hints live for the run, but no window may outlive the application.
    delete m_quickStartHintsDialog;
    m_quickStartHintsDialog = nullptr;
    delete m_documentViewSettingsDialog;
    m_documentViewSettingsDialog = nullptr;
    delete m_versionCheck;
    m_versionCheck = nullptr;
    // The panel-name tool windows, likewise kept for the run.
    delete m_setPanelNamesDialog;
    m_setPanelNamesDialog = nullptr;
    delete m_findReplacePanelsNameDialog;
    m_findReplacePanelsNameDialog = nullptr;
    // Pending clip decodes end before the preferences and the lock go; an
    // opening may still queue its clip's decoding, so the openings end first.
    // Quitting waits for no clip: the readers at work are stopped, and the
    // openings and decodes still queued end at once without an answer.
    G3D::ClipReader::stopAll();
    if (m_mediaOpeningPool)
        m_mediaOpeningPool->JoinAll(true);
    // A read the user cancelled may still wait for its reader, whose time
    // limit bounds this.
    if (m_pictureReadingPool)
        m_pictureReadingPool->JoinAll(true);
    if (m_threadPool)
        m_threadPool->JoinAll(true);
    delete m_preferences;
    m_preferences = nullptr;
    logStream() << "~QCustomApplication DONE!\n";
}

void QCustomApplication::installPreferences() {
    m_preferences = new QApplicationPreferences();
}

void QCustomApplication::registerResourceFonts(const std::string& resourceFolder) {
    const QDir fonts(QString::fromStdString(resourceFolder) + QStringLiteral("/Fonts/"));
    const QFileInfoList files =
        fonts.entryInfoList({QStringLiteral("*.ttf"), QStringLiteral("*.otf")}, QDir::NoFilter, QDir::Unsorted);
    for (const QFileInfo& file : files)
        QFontDatabase::addApplicationFont(file.absoluteFilePath());
}

// ---------------------------------------------------------------- Application

Workspace* QCustomApplication::currentWorkspace() {
    return m_workspaceWidget;
}

ApplicationPreferences* QCustomApplication::preferences() {
    return m_preferences;
}

const ApplicationPreferences* QCustomApplication::preferences() const {
    return m_preferences;
}

void* QCustomApplication::getQtPtr() {
    return this;
}

QWidget* QCustomApplication::currentWorkSpaceWindow() const {
    return m_mainWindow;
}

void QCustomApplication::setWorkspace(QWorkspaceWindow* window, QWorkspaceWidget* widget) {
    m_mainWindow = window;
    m_workspaceWidget = widget;
    // The closed flag was the replaced interface's: what is installed now
    // (or nothing, until an interface is built) starts open.
    m_closed = false;
}

// ---------------------------------------------------------------- services

float QCustomApplication::devicePixelRatio(QWidget* widget) {
    if (!widget)
        return 1.0f;
    if (!qApp || !onGuiThread())
        return float(widget->devicePixelRatioF());
    const QPoint centre = widget->mapToGlobal(QPoint(widget->width() / 2, widget->height() / 2));
    QScreen* screen = QGuiApplication::screenAt(centre);
    return screen ? float(screen->devicePixelRatio()) : 1.0f;
}

QString QCustomApplication::defaultDocumentFilePath() const {
    return QString::fromStdString(MacUtils::getDocumentsPath());
}

QColor QCustomApplication::highlightColor() const {
    QColor colour(255, 157, 0);
    if (!MacQtUtils::systemHighlightColor(colour))
        return QColor(255, 157, 0);
    return colour;
}

namespace {

Qt::KeyboardModifiers modifiersOrKeyboard(const std::optional<Qt::KeyboardModifiers>& override) {
    if (override)
        return *override;
    if (const std::optional<Qt::KeyboardModifiers> delivered = deliveredPointerModifiers())
        return *delivered;
    return QGuiApplication::queryKeyboardModifiers();
}

} // namespace

bool QCustomApplication::shiftModifier() const {
    return modifiersOrKeyboard(m_modifiersOverride) & Qt::ShiftModifier;
}

bool QCustomApplication::controlModifier() const {
    return modifiersOrKeyboard(m_modifiersOverride) & Qt::ControlModifier;
}

bool QCustomApplication::altModifier() const {
    return modifiersOrKeyboard(m_modifiersOverride) & Qt::AltModifier;
}

bool QCustomApplication::metaModifier() const {
    return modifiersOrKeyboard(m_modifiersOverride) & Qt::MetaModifier;
}

void QCustomApplication::asyncBufferClipData(std::shared_ptr<ClipData>& clip) {
    if (!clip)
        return;
    std::shared_ptr<ClipData> held = clip;
    std::shared_ptr<std::mutex> lock = m_libAVMutex;
    m_threadPool->AddJob([held, lock]() {
        std::lock_guard<std::mutex> guard(*lock);
        held->bufferClip();
    });
}

// ---------------------------------------------------------------- plug-ins

std::string QCustomApplication::pluginLibraryPath(const std::string& folder, const std::string& name) {
    // dlopen searches the loader's path for a name without a slash and
    // resolves a relative one against the working folder; either could load
    // a library the user never installed.
    if (folder.empty() || folder.front() != '/' || name.empty() || name.find('/') != std::string::npos)
        return std::string();
    return folder + "/lib" + name + ".so";
}

std::shared_ptr<ScriptBaseInterpreter> QCustomApplication::scriptPythonInterpreter() {
    if (m_scriptInterpreterOverride)
        return m_scriptInterpreterOverride;
    if (m_scriptPluginHidden)
        return nullptr;
    return m_pythonLoader.DLGetInstance();
}

std::shared_ptr<ModelExportBase> QCustomApplication::modelAlembicExport() {
    if (m_alembicExportOverride)
        return m_alembicExportOverride;
    return m_alembicLoader.DLGetInstance();
}

std::shared_ptr<ModelExportBase> QCustomApplication::modelUSDExport() {
    return m_usdLoader.DLGetInstance();
}

// ---------------------------------------------------------------- palette registry

void QCustomApplication::addPaletteWidget(QPaletteWidget* palette) {
    if (palette)
        m_paletteWidgets[palette->paletteName()] = palette;
}

QPaletteWidget* QCustomApplication::paletteWidget(QString name) {
    return m_paletteWidgets[name];
}

bool QCustomApplication::paletteWidgetVisible(QPaletteWidget* palette) {
    if (!palette)
        return false;
    for (const auto& [uuid, window] : m_paletteWindows)
        if (window && window->tabWidget() && window->tabWidget()->containsPage(palette))
            return true;
    return false;
}

QPaletteWindow* QCustomApplication::createPaletteWindow(QPaletteTabWidget* tabs) {
    std::string uuid;
    Guid::create(uuid, true);
    return createPaletteWindow(tabs, uuid, false);
}

QPaletteWindow* QCustomApplication::createPaletteWindow(QPaletteTabWidget* tabs, const std::string& uuid,
                                                        bool reuse) {
    const QString key = QString::fromStdString(uuid);
    if (reuse && !uuid.empty()) {
        auto found = m_paletteWindows.find(key);
        if (found != m_paletteWindows.end() && found->second)
            return found->second;
    }
    if (!tabs)
        return nullptr;
    QPaletteWindow* window = QPaletteWindow::create(tabs, nullptr, uuid);
    logStream() << "QCustomApplication::createPaletteWindow " << uuid << "\n";
    m_paletteWindows[window->uuid()] = window;
    tabs->setParentPaletteWindow(window);
    return window;
}

void QCustomApplication::removePaletteWindow(QString uuid) {
    m_paletteWindows.erase(uuid);
}

QPaletteWindow* QCustomApplication::paletteWindow(QString uuid) {
    return m_paletteWindows[uuid];
}

void QCustomApplication::closeAllPaletteWindows() {
    if (m_paletteWindows.empty())
        return;
    // Each window's close refreshes the whole interface, and the palettes
    // still shown redraw for it (the Canvas Tools brush preview is drawn
    // anew each time): with every window going, the interface is refreshed
    // once, when the last has closed.
    const bool outermost = !m_closingAllPaletteWindows;
    m_closingAllPaletteWindows = true;
    while (!m_paletteWindows.empty()) {
        auto first = m_paletteWindows.begin();
        const QString uuid = first->first;
        QPaletteWindow* window = first->second;
        logStream() << "CLOSE " << uuid.toStdString() << "\n";
        if (window)
            window->close();
        // A window whose close handler did not leave the registry (or a null
        // entry) must still go, or this loop would never end.
        m_paletteWindows.erase(uuid);
    }
    m_paletteWindows.clear();
    if (!outermost)
        return;
    m_closingAllPaletteWindows = false;
    updateUI_projectChanged();
    updateUI_toolsChanged();
}

// ---------------------------------------------------------------- change notifications

namespace {

template <class Notify>
void toPalettes(const std::map<QString, QPaletteWidget*>& palettes, Notify notify) {
    // A palette's reaction may register a name (paletteWidget of an absent
    // one); walk a copy so the walk is not invalidated.
    const std::map<QString, QPaletteWidget*> snapshot = palettes;
    for (const auto& [name, palette] : snapshot)
        if (palette)
            notify(palette);
}

} // namespace

void QCustomApplication::updateUI_projectChanged() {
    if (m_workspaceWidget)
        m_workspaceWidget->updateUI_projectChanged();
    toPalettes(m_paletteWidgets, [](QPaletteWidget* p) { p->updateUI_projectChanged(); });
    // Shown or not, so it opens on the new project's values.
    if (m_documentViewSettingsDialog)
        m_documentViewSettingsDialog->updateUI();
}

QDocumentViewSettingsDialog* QCustomApplication::documentViewSettingsDialog() {
    if (!m_documentViewSettingsDialog && m_mainWindow) {
        m_documentViewSettingsDialog = new QDocumentViewSettingsDialog(nullptr);
        m_documentViewSettingsDialog->setWindowTitle(tr("Project View Settings"));
        MacQtUtils::setWindowResizable(m_documentViewSettingsDialog);
        MacQtUtils::setHidesOnDeactivate(m_documentViewSettingsDialog);
    }
    return m_documentViewSettingsDialog;
}

void QCustomApplication::updateUI_assetsChanged() {
    if (m_workspaceWidget)
        m_workspaceWidget->updateUI_assetsChanged();
    toPalettes(m_paletteWidgets, [](QPaletteWidget* p) { p->updateUI_assetsChanged(); });
}

void QCustomApplication::updateUI_panelChanged() {
    if (m_workspaceWidget)
        m_workspaceWidget->updateUI_panelChanged();
    const std::map<QString, QPaletteWidget*> snapshot = m_paletteWidgets;
    for (const auto& [name, palette] : snapshot) {
        if (palette)
            palette->updateUI_panelChanged();
        else
            logStream() << "!! PaletteWidget Missing! " << name.toStdString() << "\n";
    }
}

void QCustomApplication::updateUI_canvasChanged() {
    if (m_workspaceWidget)
        m_workspaceWidget->updateUI_canvasChanged();
    toPalettes(m_paletteWidgets, [](QPaletteWidget* p) { p->updateUI_canvasChanged(); });
}

void QCustomApplication::updateUI_stageChanged() {
    if (m_workspaceWidget)
        m_workspaceWidget->updateUI_stageChanged();
    toPalettes(m_paletteWidgets, [](QPaletteWidget* p) { p->updateUI_stageChanged(); });
}

void QCustomApplication::updateUI_stageSelectionChanged() {
    if (m_workspaceWidget)
        m_workspaceWidget->updateUI_stageSelectionChanged();
    toPalettes(m_paletteWidgets, [](QPaletteWidget* p) { p->updateUI_stageSelectionChanged(); });
}

void QCustomApplication::updateUI_toolsChanged() {
    if (m_workspaceWidget)
        m_workspaceWidget->updateUI_toolsChanged();
    toPalettes(m_paletteWidgets, [](QPaletteWidget* p) { p->updateUI_toolsChanged(); });
}

void QCustomApplication::updateUI_currentColorChanged() {
    if (QPaletteWidget* picker = paletteWidget(QStringLiteral("Colour Picker")))
        picker->updateUI_toolsChanged();
    if (m_workspaceWidget)
        m_workspaceWidget->updateUI_currentColorChanged();
}
