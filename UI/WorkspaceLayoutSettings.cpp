/*
 * Moves a workspace layout between the settings store and the live widgets, in both directions.
 * The window geometry, dock arrangement, splitter sizes and viewport mode are handled here; the
 * docks, toolbar, canvas view and stage views get the layout id and see to their own parts. load()
 * depends on its order: geometry, arrangement, splitter sizes, viewport mode, then the child
 * widgets. save() writes the same keys that load() reads, so a key renamed in one must be renamed
 * in the other. Two interface preferences decide which group holds the geometry and whether dock
 * state is stored.
 */
#include "UI/WorkspaceLayoutSettings.h"

#include "Core/CanvasToolsSettings.h"
#include "Core/Log.h"
#include "UI/QApplicationPreferences.h"
#include "UI/QCustomApplication.h"
#include "UI/WorkspaceLayouts.h"
#include "UI/Workspaces/QCanvasViewWidget.h"
#include "UI/Workspaces/QStageViewWidget.h"
#include "UI/Workspaces/QWelcomeWidget.h"
#include "UI/Workspaces/QWorkspaceMenuBar.h"
#include "UI/Workspaces/QWorkspacePaletteDocks.h"
#include "UI/Workspaces/QWorkspaceSplitter.h"
#include "UI/Workspaces/QWorkspaceToolbarWidget.h"
#include "UI/Workspaces/QWorkspaceWidget.h"
#include "UI/Workspaces/QWorkspaceWindow.h"
#include "UI/Workspaces/WorkspaceGL.h"
#include "UI/SettingsSession.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QSettings>

namespace WorkspaceLayoutSettings {

namespace {

// Null without an application object, or when its preferences are of another class. The two
// helpers below then answer true: geometry is shared by all layouts and dock state is stored.
const QApplicationPreferences* interfacePreferences() {
    return g_customApplication ? dynamic_cast<const QApplicationPreferences*>(g_customApplication->preferences())
                               : nullptr;
}

bool commonMainWindow() {
    const QApplicationPreferences* prefs = interfacePreferences();
    return !prefs || prefs->commonMainWindowSettings();
}

bool paletteDocksVisible() {
    const QApplicationPreferences* prefs = interfacePreferences();
    return !prefs || prefs->paletteDocksVisible();
}

// Null while the workspace has no GL widget, as is stageView(), so every caller tests the result
// before using it.
QCanvasViewWidget* canvasView(QWorkspaceWidget& workspace) {
    return workspace.gl() ? workspace.gl()->canvasViewWidget() : nullptr;
}

QStageViewWidget* stageView(QWorkspaceWidget& workspace) {
    return workspace.gl() ? workspace.gl()->stageViewWidget() : nullptr;
}

// Needs the layout's group open, since its keys are relative: prefix plus pane index, such as
// horizontalSplitterSize0. It starts from the live sizes and replaces at most the first three, so
// a missing key or a further pane keeps its present size.
void loadSplitter(QSettings& settings, QWorkspaceSplitter* splitter, const char* prefix) {
    if (!splitter)
        return;
    QList<int> sizes = splitter->sizes();
    for (int i = 0; i < 3 && i < sizes.size(); ++i)
        sizes[i] = settings.value(QLatin1String(prefix) + QString::number(i), sizes[i]).toInt();
    splitter->setSizes(sizes);
}

void saveSplitter(QSettings& settings, QWorkspaceSplitter* splitter, const char* prefix) {
    if (!splitter)
        return;
    const QList<int> sizes = splitter->sizes();
    for (int i = 0; i < 3 && i < sizes.size(); ++i)
        settings.setValue(QLatin1String(prefix) + QString::number(i), sizes[i]);
}

// Call it with no group open: beginGroup() nests, so inside another group the full path given here
// would land beneath that one and load() would not find it.
void saveWindowGeometry(QSettings& settings, const QString& group, QWorkspaceWindow* window) {
    if (!window)
        return;
    settings.beginGroup(group);
    const bool fullScreen = window->isFullScreen();
    settings.setValue(QStringLiteral("fullScreen"), fullScreen);
    // In full screen only the flag is stored. The position and size from the last windowed save
    // stay in the file, so a later load still has a windowed frame to set.
    if (!fullScreen) {
        settings.setValue(QStringLiteral("position"), window->posCorrected());
        settings.setValue(QStringLiteral("size"), window->sizeCorrected());
    }
    settings.endGroup();
}

} // namespace

// Writes the workspace's own defaults to the store before the child widgets are reset. This
// function does not itself move the window or change splitters and viewport mode; load() applies
// the stored values.
void reset(QWorkspaceWidget& workspace, const std::string& id) {
    logStream() << "QWorkspaceWidget::resetUISettings\n";
    QScreen* screen = QGuiApplication::primaryScreen();
    SessionSettings session;
    QSettings& settings = session.get();
    WorkspaceLayouts::writeDefaultWorkspace(settings, id, screen ? screen->availableGeometry() : QRect());
    if (QWorkspacePaletteDocks* docks = workspace.paletteDocks())
        docks->resetUISettings(id);
    if (QWorkspaceToolbarWidget* toolbar = workspace.toolbarWidget())
        toolbar->resetUISettings(id);
    if (QCanvasViewWidget* view = canvasView(workspace))
        view->resetUISettings(id);
    if (QStageViewWidget* views = stageView(workspace))
        views->resetUISettings(id);
}

void load(QWorkspaceWidget& workspace, const std::string& id) {
    logStream() << "QWorkspaceWidget::loadUISettings " << id << "\n";
    SessionSettings session;
    QSettings& settings = session.get();
    // Only the geometry can come from the shared group. Arrangement, collapsed flags, splitter
    // sizes and viewport mode are read from the layout's own group further down.
    const QString geometryGroup =
        commonMainWindow() ? WorkspaceLayouts::commonWorkspaceGroup() : WorkspaceLayouts::workspaceGroup(id);

    // Tests the mode in force on entry, before the switch below, so a workspace still without a
    // viewport mode keeps its welcome page at this point.
    if (workspace.viewportMode() != ViewportModeNone && workspace.welcomeWidget())
        workspace.welcomeWidget()->hide();

    if (QWorkspaceWindow* window = workspace.workspaceWindow()) {
        settings.beginGroup(geometryGroup);
        // The live geometry is the fallback, so a layout with nothing stored leaves the window
        // where it is.
        const QPoint position = settings.value(QStringLiteral("position"), window->posCorrected()).toPoint();
        const QSize size = settings.value(QStringLiteral("size"), window->sizeCorrected()).toSize();
        const bool fullScreen = settings.value(QStringLiteral("fullScreen"), false).toBool();
        settings.endGroup();
        window->setMinimumSize(1000, 700);
        window->setWindowSize(QRect(position, size), false, false);
        // Comes after the windowed frame has been set. A stored false does not take a window out
        // of full screen by a call here.
        if (fullScreen)
            window->showFullScreen();
    }

    settings.beginGroup(WorkspaceLayouts::workspaceGroup(id));
    const bool prominent =
        settings.value(QStringLiteral("paletteDocksHorizontalProminent"), workspace.paletteDocksHorizontalProminent())
            .toBool();
    workspace.setPaletteDocksHorizontalProminent(prominent);
    // The splitters are rebuilt only when their arrangement differs, and
    // before the sizes are read, so the sizes land in the stored arrangement.
    const bool arrangedProminent = workspace.outerSplitter() == workspace.verticalSplitter();
    // The splitter that is outermost tells the arrangement really in place: vertical outside means
    // prominent. The flag set just above cannot tell, as it already holds the stored value.
    if (arrangedProminent != prominent) {
        workspace.updatePaletteDocksHorizontalProminent();
        // Re-nesting restyles both splitters' contents: the window answers
        // before the docks are filled.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    workspace.setLeftWidgetIsCollapsed(
        settings.value(QStringLiteral("leftWidgetIsCollapsed"), workspace.leftWidgetIsCollapsed()).toBool());
    workspace.setRighttWidgetIsCollapsed(
        settings.value(QStringLiteral("rightWidgetIsCollapsed"), workspace.rightWidgetIsCollapsed()).toBool());
    workspace.setTopWidgetIsCollapsed(
        settings.value(QStringLiteral("topWidgetIsCollapsed"), workspace.topWidgetIsCollapsed()).toBool());
    workspace.setBottomWidgetIsCollapsed(
        settings.value(QStringLiteral("bottomWidgetIsCollapsed"), workspace.bottomWidgetIsCollapsed()).toBool());
    loadSplitter(settings, workspace.horizontalSplitter(), "horizontalSplitterSize");
    loadSplitter(settings, workspace.verticalSplitter(), "verticalSplitterSize");

    // Every layout opens in the mode it was left in.
    const QString mode = settings.value(QStringLiteral("viewportMode"), QStringLiteral("Canvas")).toString();
    // Closed before the child widgets load, so that this group's prefix is not left on the
    // settings object. An absent mode has been read as Canvas, while a value other than the two
    // names below leaves the current mode alone.
    settings.endGroup();
    // Leaving the stage for the canvas brings the stage layer up to date in
    // the switch itself.
    if (mode == QLatin1String("Canvas"))
        workspace.setViewportMode(ViewportModeCanvas);
    else if (mode == QLatin1String("Stage"))
        workspace.setViewportMode(ViewportModeStage);

    if (QWorkspacePaletteDocks* docks = workspace.paletteDocks())
        docks->loadUISettings(id);
    if (QWorkspaceToolbarWidget* toolbar = workspace.toolbarWidget())
        toolbar->loadUISettings(id);
    // The mode is asked again after the switch above: the canvas view loads its part only if the
    // workspace has really ended up in canvas mode.
    if (QCanvasViewWidget* view = canvasView(workspace); view && workspace.viewportMode() == ViewportModeCanvas)
        view->loadUISettings(id);
    // The stage views' layout and cameras; a shown container takes the
    // layout at once.
    if (QStageViewWidget* views = stageView(workspace)) {
        views->loadUISettings(id);
        if (views->isVisible())
            views->updateUI();
    }

    if (QWorkspaceMenuBar* menuBar = workspace.workspaceMenuBar()) {
        const CanvasToolsSettings* tools =
            g_customApplication ? g_customApplication->canvasToolsSettings().get() : nullptr;
        // Set in either case, so a text context left from before is cleared when another tool is
        // current or there is no application.
        menuBar->setViewportToolContextMode(tools && tools->currentTool() == CanvasToolText
                                                ? ViewportToolContextModeText
                                                : ViewportToolContextModeNone);
    }
}

void save(QWorkspaceWidget& workspace, const std::string& id) {
    SessionSettings session;
    QSettings& settings = session.get();
    // Read once, so that both tests below agree and the geometry goes to exactly one group: the
    // shared one or the layout's own.
    const bool common = commonMainWindow();
    if (common)
        saveWindowGeometry(settings, WorkspaceLayouts::commonWorkspaceGroup(), workspace.workspaceWindow());

    const QString group = WorkspaceLayouts::workspaceGroup(id);
    logStream() << "QWorkspaceWidget::saveUISettings " << group.toStdString() << "\n";
    if (!common)
        saveWindowGeometry(settings, group, workspace.workspaceWindow());

    // One answer guards both the dock keys here and the docks' own save further down, so the two
    // parts of the stored dock layout stay from the same moment.
    const bool docksVisible = paletteDocksVisible();
    settings.beginGroup(group);
    if (docksVisible) {
        settings.setValue(QStringLiteral("paletteDocksHorizontalProminent"), workspace.paletteDocksHorizontalProminent());
        settings.setValue(QStringLiteral("leftWidgetIsCollapsed"), workspace.leftWidgetIsCollapsed());
        settings.setValue(QStringLiteral("rightWidgetIsCollapsed"), workspace.rightWidgetIsCollapsed());
        settings.setValue(QStringLiteral("topWidgetIsCollapsed"), workspace.topWidgetIsCollapsed());
        settings.setValue(QStringLiteral("bottomWidgetIsCollapsed"), workspace.bottomWidgetIsCollapsed());
        saveSplitter(settings, workspace.horizontalSplitter(), "horizontalSplitterSize");
        saveSplitter(settings, workspace.verticalSplitter(), "verticalSplitterSize");
    }
    // Any other mode writes nothing, which leaves the earlier value in the store.
    if (workspace.viewportMode() == ViewportModeStage)
        settings.setValue(QStringLiteral("viewportMode"), QStringLiteral("Stage"));
    else if (workspace.viewportMode() == ViewportModeCanvas)
        settings.setValue(QStringLiteral("viewportMode"), QStringLiteral("Canvas"));
    settings.endGroup();

    if (docksVisible && workspace.paletteDocks())
        workspace.paletteDocks()->saveUISettings(id);
    if (QWorkspaceToolbarWidget* toolbar = workspace.toolbarWidget())
        toolbar->saveUISettings(id);
    // Saved under the same condition as it is loaded: in stage mode the canvas view's stored part
    // is left untouched. The stage views are saved in either mode.
    if (QCanvasViewWidget* view = canvasView(workspace); view && workspace.viewportMode() == ViewportModeCanvas)
        view->saveUISettings(id);
    if (QStageViewWidget* views = stageView(workspace))
        views->saveUISettings(id);
    settings.sync();
}

// The order matters: palette windows are closed first, the stored group is dropped, the
// application rebuilds its settings and layouts, and only then is the current layout loaded.
// Without an application object nothing is dropped.
void resetDefaultWorkspaceUI(QWorkspaceWidget& workspace) {
    logStream() << "QWorkspaceWidget::resetDefaultWorkspaceUI\n";
    if (!g_customApplication)
        return;
    g_customApplication->closeAllPaletteWindows();
    {
        SessionSettings session;
        QSettings& settings = session.get();
        // Removing the key "UI" also removes everything beneath it, the shared geometry and every
        // layout's groups alike. The block ends this session before the application calls that
        // follow.
        settings.remove(QStringLiteral("UI"));
        settings.sync();
    }
    g_customApplication->loadSettings();
    g_customApplication->resetWorkspaceUILayouts();
    g_customApplication->loadUISettings(g_customApplication->currentWorkspaceUI());
    // The panel already shown is set again once the layout is back in place; with no panel there
    // is nothing to set.
    if (workspace.panel())
        workspace.setPanel(workspace.panel(), true, false, false, false);
}

} // namespace WorkspaceLayoutSettings
