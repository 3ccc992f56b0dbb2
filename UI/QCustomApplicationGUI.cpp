// Interface start and stop of the application object: the style, the
// palettes, the main window and the workspace widget, showing them, and the
// ordered teardown at quit.

#include "UI/QCustomApplication.h"

#include "App/App/Preferences/ApplicationPreferences.h"
#include "App/App/ScriptBaseInterpreter.h"
#include "Base/FileSystem.h"
#include "Base/MacUtils.h"
#include "Base/UsageStatistics.h"
#include "Core/Log.h"
#include "UI/Dialogs/QProgressBarDialog.h"
#include "UI/MacQtUtils.h"
#include "UI/Palettes/QAssetsPaletteWidget.h"
#include "UI/Palettes/QWasteBinPaletteWidget.h"
#include "UI/Palettes/QBrushPresetsPaletteWidget.h"
#include "UI/Palettes/QCanvasBrushEditorWidget.h"
#include "UI/Palettes/QCanvasToolsPaletteWidget.h"
#include "UI/Palettes/QClipInformationPaletteWidget.h"
#include "UI/Palettes/QColorPickerPaletteWidget.h"
#include "UI/Palettes/QColorSwatchPaletteWidget.h"
#include "UI/Palettes/QHistoryPaletteWidget.h"
#include "UI/Palettes/QLayersPaletteWidget.h"
#include "UI/Palettes/QPaletteTabWidget.h"
#include "UI/Palettes/QPaletteWidget.h"
#include "UI/Palettes/QPanelControlPaletteWidget.h"
#include "UI/Palettes/QPanelInformationPaletteWidget.h"
#include "UI/Palettes/QPanelThumbnailsPaletteWidget.h"
#include "UI/Palettes/QPanelTimelinePaletteWidget.h"
#include "UI/Palettes/QScriptEditorPaletteWidget.h"
#include "UI/Palettes/QStageMaterialAttributesPaletteWidget.h"
#include "UI/Palettes/QStageMaterialsPaletteWidget.h"
#include "UI/Palettes/QStageObjectAttributesPaletteWidget.h"
#include "UI/Palettes/QStageOutlinerPaletteWidget.h"
#include "UI/Palettes/QStageToolsPaletteWidget.h"
#include "UI/QCustomProxyStyle.h"
#include "UI/WindowCloseRequests.h"
#include "UI/Stage/StageRendererWarmUp.h"
#include "UI/Workspaces/QWorkspaceWidget.h"
#include "UI/Workspaces/QWorkspaceWindow.h"
#include "UI/Workspaces/WorkspaceGL.h"

#include <QSettings>
#include <QStyleFactory>
#include <QVBoxLayout>

#include <chrono>
#include <cstdio>

namespace {

// The main window's central widget; it only holds the workspace widget.
class QWorkspaceWindowCentralWidget : public QWidget {
public:
    explicit QWorkspaceWindowCentralWidget(QWidget* parent) : QWidget(parent) {}
};

} // namespace

std::string QCustomApplication::pythonStringLiteral(const std::string& text)
{
    std::string literal = "'";
    for (const unsigned char c : text) {
        switch (c) {
        case '\\': literal += "\\\\"; break;
        case '\'': literal += "\\'"; break;
        case '\n': literal += "\\n"; break;
        case '\r': literal += "\\r"; break;
        case '\t': literal += "\\t"; break;
        default:
            if (c < 0x20 || c == 0x7f) {
                char escaped[5];
                std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
                literal += escaped;
            } else {
                // Bytes of UTF-8 sequences stay as they are: the source is UTF-8.
                literal += static_cast<char>(c);
            }
        }
    }
    return literal + "'";
}

std::string QCustomApplication::bonusToolsScript(const std::string& toolsFolder)
{
    // The folder travels as a string literal, so no character of it can end
    // the literal and become code.
    return "\nimport sys\nsys.path.append(" + pythonStringLiteral(toolsFolder) +
           ")\nimport BonusTools.CreateMenu\nBonusTools.CreateMenu.main()\n";
}

void QCustomApplication::prepareGUI()
{
    // The interface made here is open, also when an application object that
    // outlived a closed one builds it again.
    m_closed = false;
    // The proxy owns its base; a fresh copy of the current style, since the
    // application deletes its current one when the new style is installed.
    QApplication::setStyle(new QCustomProxyStyle(QStyleFactory::create(QApplication::style()->name())));

    // The palettes, each registered right after it is made, in this order:
    // colour swatches, brush presets, colour picker, history, canvas tools,
    // brush editor, layers, panel information, panel control, timeline,
    // thumbnails, waste bin, assets, stage tools, outliner, object
    // attributes, materials, material attributes, clip information, script
    // editor. Each palette joins this list when it is built.
    addPaletteWidget(new QColorSwatchPaletteWidget(nullptr));
    addPaletteWidget(new QBrushPresetsPaletteWidget(nullptr));
    addPaletteWidget(new QColorPickerPaletteWidget());
    addPaletteWidget(new QHistoryPaletteWidget(nullptr));
    addPaletteWidget(new QCanvasToolsPaletteWidget(nullptr));
    addPaletteWidget(new QCanvasBrushEditorWidget(nullptr));
    addPaletteWidget(new QLayersPaletteWidget());
    addPaletteWidget(new QPanelInformationPaletteWidget(nullptr));
    addPaletteWidget(new QPanelControlPaletteWidget(nullptr));
    addPaletteWidget(new QPanelTimelinePaletteWidget(nullptr));
    addPaletteWidget(new QPanelThumbnailsPaletteWidget(nullptr));
    addPaletteWidget(new QWasteBinPaletteWidget(nullptr));
    addPaletteWidget(new QAssetsPaletteWidget(nullptr));
    addPaletteWidget(new QStageToolsPaletteWidget(nullptr));
    addPaletteWidget(new QStageOutlinerPaletteWidget(nullptr));
    addPaletteWidget(new QStageObjectAttributesPaletteWidget(nullptr));
    addPaletteWidget(new QStageMaterialsPaletteWidget(nullptr));
    addPaletteWidget(new QStageMaterialAttributesPaletteWidget(nullptr));
    addPaletteWidget(new QClipInformationPaletteWidget(nullptr));
    addPaletteWidget(new QScriptEditorPaletteWidget(nullptr));

    m_mainWindow = new QWorkspaceWindow();
    MacQtUtils::setWindowApperance(m_mainWindow, MacQtUtils::DarkAqua);

    loadSettings();

    if (auto interpreter = scriptPythonInterpreter()) {
        const ApplicationPreferences* prefs = preferences();
        interpreter->init(prefs->pythonCustomPythonPath(), prefs->pythonInitScript());
    }

    m_mainWindow->installEventFilter(this);
    // Lives as long as the filter that fills it.
    auto keptCloses = std::make_shared<KeptCloseRequests>();
    m_closeRequests = std::make_unique<WindowCloseRequests>([this, keptCloses](WId window) {
        if (!qobject_cast<QProgressBarDialog*>(QApplication::activeModalWidget()))
            return;
        if (m_mainWindow && m_mainWindow->internalWinId() == window) {
            logStream() << "Close asked while busy: kept until the job ends\n";
            m_closePending = true;
        } else if (keptCloses->keep(window)) {
            logStream() << "Close of a window asked while busy: kept until the job ends\n";
        }
    });
    installNativeEventFilter(m_closeRequests.get());

    auto* central = new QWorkspaceWindowCentralWidget(m_mainWindow);
    central->setAcceptDrops(true);
    m_mainWindow->setCentralWidget(central);
    auto* layout = new QVBoxLayout(central);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);

    m_workspaceWidget = new QWorkspaceWidget(m_mainWindow);
    m_workspaceWidget->setAcceptDrops(true);

    // Settings of an older layout are not trusted: every layout starts from
    // its defaults, once the workspace widget exists to write its own.
    if (m_settingsResetPending) {
        m_settingsResetPending = false;
        resetAllSettings();
    }

    layout->addWidget(m_workspaceWidget, 0);
}

void QCustomApplication::setOpenFileWithShowGUI(const std::string& path) { m_pendingOpenFile = path; }

void QCustomApplication::showGUI()
{
    if (!m_mainWindow)
        return;
    m_mainWindow->show();
    m_mainWindow->setFocus(Qt::OtherFocusReason);
    m_mainWindow->activateWindow();
    m_mainWindow->raise();

    auto interpreter = scriptPythonInterpreter();
    const bool bonusTools = preferences()->pythonLoadBonusTools();
    logStream() << "pythonLoadBonusTools " << (bonusTools ? 1 : 0) << std::endl;
    // The bonus tools are optional: where they are not installed there is
    // nothing to import, and no error for the Script Editor to show.
    const bool bonusToolsInstalled =
        G3D::FileSystem::exists(MacUtils::getToolsPath() + "/BonusTools/CreateMenu.py");
    if (bonusTools && !bonusToolsInstalled)
        logStream() << "Bonus Tools are not installed in " << MacUtils::getToolsPath() << ": not loaded" << std::endl;
    if (interpreter && bonusTools && bonusToolsInstalled) {
        const std::string script = bonusToolsScript(MacUtils::getToolsPath());
        logStream() << script << std::endl;
        interpreter->runSimpleString(script);
    }
    interpreter.reset();

    if (!m_pendingOpenFile.empty())
        openFile(m_pendingOpenFile);
}

void QCustomApplication::startStageRendererWarmUp()
{
    m_stageRendererWarmUp = std::make_unique<StageRendererWarmUp>(WorkspaceGL::stageSurfaceFormat(), [this] {
        // The views drew a plain frame meanwhile.
        if (m_workspaceWidget && m_workspaceWidget->viewportMode() == ViewportModeStage)
            m_workspaceWidget->updateViewport(true);
    });
}

void QCustomApplication::closeGUI()
{
    logStream() << "closeGUI() " << (m_closed ? 1 : 0) << std::endl;
    if (m_closed)
        return;
    m_closed = true;
    m_stageRendererWarmUp.reset();

    saveSettings();
    closeAllPaletteWindows();

    // Docked windows still hold their pages: each palette leaves its tab
    // group first, so the windows deleted with the main window never touch
    // a deleted page.
    for (auto& [name, palette] : m_paletteWidgets) {
        if (palette && palette->tabWidget())
            palette->tabWidget()->removePage(palette);
    }
    for (auto& [name, palette] : m_paletteWidgets)
        delete palette;
    m_paletteWidgets.clear();

    if (m_closeRequests)
        removeNativeEventFilter(m_closeRequests.get());
    m_closeRequests.reset();
    m_closePending = false;
    disconnect(m_closeWhenIdle);
    delete m_mainWindow;
    m_mainWindow = nullptr;
    m_workspaceWidget = nullptr;

    // Our statistics layer writes its queue to the log at once; nothing waits.
    cly::Countly::getInstance().flushEvents(std::chrono::seconds(30));

    QSettings().sync();
    logStream() << "closeGUI() DONE!" << (m_closed ? 1 : 0) << std::endl;
}
