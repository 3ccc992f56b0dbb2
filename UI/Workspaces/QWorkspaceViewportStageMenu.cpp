/*
 * Builds the stage's View menu from constant tables and turns a click into a change of a project
 * setting, a preference or the active stage view. The constructor makes the entries once, with
 * lambdas that hold a table row or an index; the slots look up the workspace, project and view at
 * the time of the click and skip the change when one is null. Checkmarks are read back from their
 * owners in updateMenuShow when the menu opens. Project flags go through changeProjectSettings,
 * except the two canvas overlay toggles, which may first need their images made. enableForStage
 * ties the entries to the stage viewport on show and on hide.
 */
#include "UI/Workspaces/QWorkspaceViewportStageMenu.h"

#include "App/App/Preferences/ApplicationPreferences.h"
#include "App/App/Preferences/StagePreferences.h"
#include "Core/Panel.h"
#include "Core/Project.h"
#include "UI/CurrentApplication.h"
#include "UI/QCustomApplication.h"
#include "UI/QQuickOptionsMenus.h"
#include "UI/QtUtils.h"
#include "UI/Workspaces/QStageGLWidget.h"
#include "UI/Workspaces/QStageViewWidget.h"
#include "UI/Workspaces/QWorkspaceWidget.h"
#include "UI/Workspaces/WorkspaceCurrentSettings.h"
#include "UI/Workspaces/WorkspaceGL.h"

#include <QAction>

#include <iterator>

namespace {

using StageMenuGetter = bool (ProjectSettings::*)() const;
using StageMenuSetter = void (ProjectSettings::*)(bool);

using StageMenuToolRow = QWorkspaceMenuChoiceRow<StageToolMode>;
// "Move Look At" has no key of its own: the row of tool keys ends at "y",
// and "t" is Move Pivot's.
constexpr StageMenuToolRow kStageMenuTools[] = {
    {QT_TRANSLATE_NOOP("QWorkspaceViewportStageMenu", "Select"), "q", "Select", StageToolModeSelect},
    {QT_TRANSLATE_NOOP("QWorkspaceViewportStageMenu", "Move"), "w", "Translate", StageToolModeMove},
    {QT_TRANSLATE_NOOP("QWorkspaceViewportStageMenu", "Rotate"), "e", "Rotate", StageToolModeRotate},
    {QT_TRANSLATE_NOOP("QWorkspaceViewportStageMenu", "Scale"), "r", "Scale", StageToolModeScale},
    {QT_TRANSLATE_NOOP("QWorkspaceViewportStageMenu", "Move Pivot"), "t", "MovePivot", StageToolModeMovePivot},
    {QT_TRANSLATE_NOOP("QWorkspaceViewportStageMenu", "Move Look At"), "", "MoveLookAt", StageToolModeMoveLookAt},
    {QT_TRANSLATE_NOOP("QWorkspaceViewportStageMenu", "Magic Transform"), "y", "MagicTransform",
     StageToolModeMagicTransform},
};

using CameraRow = QWorkspaceMenuChoiceRow<StageCamera>;
// A row's position is also its index in m_cameras and the number handed to setCamera: key "3" is
// row 2, the front camera. A new row therefore needs room in that array as well.
constexpr CameraRow kStageMenuCameras[] = {
    {QT_TRANSLATE_NOOP("QWorkspaceViewportStageMenu", "Panel Camera"), "1", "Panel", StageCameraPanel},
    {QT_TRANSLATE_NOOP("QWorkspaceViewportStageMenu", "Edit Camera"), "2", "Edit", StageCameraEdit},
    {QT_TRANSLATE_NOOP("QWorkspaceViewportStageMenu", "Front Camera"), "3", "Front", StageCameraFront},
    {QT_TRANSLATE_NOOP("QWorkspaceViewportStageMenu", "Top Camera"), "4", "Top", StageCameraTop},
    {QT_TRANSLATE_NOOP("QWorkspaceViewportStageMenu", "Left Camera"), "5", "Left", StageCameraLeft},
};

using QualityRow = QWorkspaceMenuChoiceRow<StageEntryCameraRenderMode>;
// The event name is kept apart from the label, so rewording an entry leaves its usage record
// alone: "High Quality" is recorded as "Best". Row positions match m_qualities and are what
// setQuality receives.
constexpr QualityRow kQualities[] = {
    {QT_TRANSLATE_NOOP("QWorkspaceViewportStageMenu", "BoundingBox Quality"), "7", "BoundingBox",
     StageEntryCameraRenderModeBoundingBox},
    {QT_TRANSLATE_NOOP("QWorkspaceViewportStageMenu", "Wireframe Quality"), "8", "Wireframe",
     StageEntryCameraRenderModeWireframe},
    {QT_TRANSLATE_NOOP("QWorkspaceViewportStageMenu", "Fast Quality"), "9", "Fast", StageEntryCameraRenderModeFast},
    {QT_TRANSLATE_NOOP("QWorkspaceViewportStageMenu", "High Quality"), "0", "Best", StageEntryCameraRenderModeHigh},
};

// Holds no enum value, unlike the choice rows above: the row's position is cast to
// StageHighQualityPass. "Depth" is row 3, so it selects StageHighQualityPass(3), and moving a row
// would silently select another pass.
struct PassRow {
    const char* text;
    const char* event;
};
// In StageHighQualityPass order.
constexpr PassRow kPasses[] = {
    {QT_TRANSLATE_NOOP("QWorkspaceViewportStageMenu", "Primary"), "Primary"},
    {QT_TRANSLATE_NOOP("QWorkspaceViewportStageMenu", "World Space Position"), "WSPos"},
    {QT_TRANSLATE_NOOP("QWorkspaceViewportStageMenu", "World Space Normal"), "WSNormal"},
    {QT_TRANSLATE_NOOP("QWorkspaceViewportStageMenu", "Depth"), "Depth"},
    {QT_TRANSLATE_NOOP("QWorkspaceViewportStageMenu", "Lambertian"), "Lambertian"},
    {QT_TRANSLATE_NOOP("QWorkspaceViewportStageMenu", "Specular"), "Specular"},
    {QT_TRANSLATE_NOOP("QWorkspaceViewportStageMenu", "Misc"), "Misc"},
    {QT_TRANSLATE_NOOP("QWorkspaceViewportStageMenu", "Color"), "Color"},
    {QT_TRANSLATE_NOOP("QWorkspaceViewportStageMenu", "SSAO"), "SSAO"},
};

// One on/off flag of the project's settings, reached through member function pointers, so that a
// single lambda can flip or read whichever flag the row names.
struct StageMenuFlagRow {
    const char* text;
    const char* event;
    StageMenuGetter get;
    StageMenuSetter set;
};
// The setters of these six rows are repeated in kStageMenuAllOverlays. A flag added here alone
// gets its own entry but is passed over by Show All and Hide All.
constexpr StageMenuFlagRow kPanelOverlays[] = {
    {QT_TRANSLATE_NOOP("QWorkspaceViewportStageMenu", "Panel Name"), "PanelOverlayName",
     &ProjectSettings::showStagePanelName, &ProjectSettings::setShowStagePanelName},
    {QT_TRANSLATE_NOOP("QWorkspaceViewportStageMenu", "Panel Time Code"), "PanelOverlayTimeCode",
     &ProjectSettings::showStagePanelTimeCode, &ProjectSettings::setShowStagePanelTimeCode},
    {QT_TRANSLATE_NOOP("QWorkspaceViewportStageMenu", "Panel Focal Length"), "PanelOverlayFocalLength",
     &ProjectSettings::showStagePanelFocalLength, &ProjectSettings::setShowStagePanelFocalLength},
    {QT_TRANSLATE_NOOP("QWorkspaceViewportStageMenu", "Panel Dialogue"), "PanelOverlayDialogue",
     &ProjectSettings::showStagePanelDialogue, &ProjectSettings::setShowStagePanelDialogue},
    {QT_TRANSLATE_NOOP("QWorkspaceViewportStageMenu", "Panel Action"), "PanelOverlayAction",
     &ProjectSettings::showStagePanelAction, &ProjectSettings::setShowStagePanelAction},
    {QT_TRANSLATE_NOOP("QWorkspaceViewportStageMenu", "Panel Camera"), "PanelOverlayCamera",
     &ProjectSettings::showStagePanelCamera, &ProjectSettings::setShowStagePanelCamera},
};
// Show All and Hide All set these, in this order.
constexpr StageMenuSetter kStageMenuAllOverlays[] = {
    &ProjectSettings::setShowStagePanelName,
    &ProjectSettings::setShowStagePanelTimeCode,
    &ProjectSettings::setShowStagePanelFocalLength,
    &ProjectSettings::setShowStagePanelDialogue,
    &ProjectSettings::setShowStagePanelAction,
    &ProjectSettings::setShowStagePanelCamera,
    &ProjectSettings::setShowStageCanvasBackgroundOverlay,
    &ProjectSettings::setShowStageCanvasForgroundOverlay,
};
// These rows become single toggles, while the two bulk entries use the list of setters below. A
// new guide has to be entered in both.
constexpr StageMenuFlagRow kGuides[] = {
    {QT_TRANSLATE_NOOP("QWorkspaceViewportStageMenu", "Canvas Origin"), "Origin",
     &ProjectSettings::showStageCanvasOrigin, &ProjectSettings::setShowStageCanvasOrigin},
    {QT_TRANSLATE_NOOP("QWorkspaceViewportStageMenu", "Action Safe Region"), "ActionSafeRegion",
     &ProjectSettings::showStageActionSafeRegion, &ProjectSettings::setShowStageActionSafeRegion},
    {QT_TRANSLATE_NOOP("QWorkspaceViewportStageMenu", "Title Safe Region"), "TitleSafeRegion",
     &ProjectSettings::showStageTitleSafeRegion, &ProjectSettings::setShowStageTitleSafeRegion},
};
// Bare setters are enough here, because the bulk entries write a fixed true or false and don't
// need the old value.
constexpr StageMenuSetter kStageMenuAllGuides[] = {&ProjectSettings::setShowStageActionSafeRegion,
                                                   &ProjectSettings::setShowStageTitleSafeRegion,
                                                   &ProjectSettings::setShowStageCanvasOrigin};
// The extras are split over two tables because a separator and two entries backed by preferences,
// not by the project, stand between them in the menu.
constexpr StageMenuFlagRow kObjectExtras[] = {
    {QT_TRANSLATE_NOOP("QWorkspaceViewportStageMenu", "Cameras"), "Cameras", &ProjectSettings::showStageCameras,
     &ProjectSettings::setShowStageCameras},
    {QT_TRANSLATE_NOOP("QWorkspaceViewportStageMenu", "Lights"), "Lights", &ProjectSettings::showStageLights,
     &ProjectSettings::setShowStageLights},
    {QT_TRANSLATE_NOOP("QWorkspaceViewportStageMenu", "Locators"), "Locators", &ProjectSettings::showStageLocators,
     &ProjectSettings::setShowStageLocators},
    {QT_TRANSLATE_NOOP("QWorkspaceViewportStageMenu", "Decals"), "Decals", &ProjectSettings::showStageDecals,
     &ProjectSettings::setShowStageDecals},
};
// Added after the Navigation and Object Position entries, so the row order here is the order at
// the end of the Show Extras menu.
constexpr StageMenuFlagRow kViewExtras[] = {
    {QT_TRANSLATE_NOOP("QWorkspaceViewportStageMenu", "Information Overlay"), "InformationOverlay",
     &ProjectSettings::showStageInfoOverlay, &ProjectSettings::setShowStageInfoOverlay},
    {QT_TRANSLATE_NOOP("QWorkspaceViewportStageMenu", "Axis Overlay"), "AxisOverlay",
     &ProjectSettings::showStageAxisOverlay, &ProjectSettings::setShowStageAxisOverlay},
    {QT_TRANSLATE_NOOP("QWorkspaceViewportStageMenu", "Viewport Grid"), "Grid", &ProjectSettings::showStageGrid,
     &ProjectSettings::setShowStageGrid},
};

// Returns a borrowed pointer, null when there is no application object. Fetch it again for each
// use and don't store it, since the application's smart pointer decides how long the settings
// live.
StageToolsSettings* stageTools() {
    return g_customApplication ? g_customApplication->stageToolsSettings().get() : nullptr;
}

// Folds the null checks for the workspace and its GL hub into one, so callers test a single
// pointer. Null here means there are no stage views to act on.
QStageViewWidget* stageViews(QWorkspaceWidget* w) {
    return w && w->gl() ? w->gl()->stageViewWidget() : nullptr;
}

// Looked up anew at each click, because the active view changes with the layout and with setView.
// Null when the stage views are missing or none of them is active.
QStageGLWidget* activeView(QWorkspaceWidget* w) {
    QStageViewWidget* views = stageViews(w);
    return views ? views->activeGLWidget() : nullptr;
}
} // namespace

// Entry order here is menu order. Actions that later need a checkmark, a new title or enabling are
// kept in members or lists; the others are reached through their sub-menu.
QWorkspaceViewportStageMenu::QWorkspaceViewportStageMenu(QWidget* parent, QWorkspaceWidget* workspaceWidget)
    : QWorkspaceMenu(tr("&View"), parent, workspaceWidget) {
    connect(this, &QMenu::aboutToShow, this, &QWorkspaceViewportStageMenu::updateMenuShow);
    connect(this, &QMenu::aboutToHide, this, &QWorkspaceViewportStageMenu::updateMenuHide);
    // Each row yields two lambdas that share nothing but a copy of the row: one flips the flag on
    // a click, the other goes into m_projectChecks, from which updateMenuShow reads the mark. A
    // toggle added without the second would not have its mark refreshed there.
    const auto addFlags = [this](QMenu* menu, const StageMenuFlagRow* rows, size_t count) {
        for (size_t i = 0; i < count; ++i) {
            const StageMenuFlagRow row = rows[i];
            QAction* action = addEntry(menu, tr(row.text), QString(), true, [this, row] {
                // The new value is computed from the settings at the time of the click, not from
                // the action's checkmark, so a stale mark can't write the wrong value. The event
                // key is "StageShow" whichever way the flag flips.
                changeProjectSettings("StageShow", row.event, true,
                                      [row](ProjectSettings& s) { (s.*row.set)(!(s.*row.get)()); });
            });
            m_projectChecks.emplace_back(action, [row](const ProjectSettings& s) { return (s.*row.get)(); });
        }
    };

    m_tools = addMenu(tr("Tools"));
    // The tables hold untranslated text marked by QT_TRANSLATE_NOOP; tr() looks it up here. The
    // lambda captures i by value, as the loop variable is gone by the time of a click.
    for (size_t i = 0; i < std::size(kStageMenuTools); ++i)
        m_toolActions[i] = addEntry(m_tools, tr(kStageMenuTools[i].text), QString::fromLatin1(kStageMenuTools[i].keys),
                                    true, [this, i] { setTool(int(i)); });
    addSeparator();

    m_showOverlays = addMenu(tr("Show Overlays"));
    addEntry(m_showOverlays, tr("Show All 'Panel Camera' Overlays"), QString(), false, [this] { showAllOverlays(); });
    // Hiding needs no canvas images, so this entry can write the flags directly, while its partner
    // goes through showAllOverlays to make images that are missing. The bulk entries pass false
    // for the UI refresh, so just the viewport is updated.
    addEntry(m_showOverlays, tr("Hide All 'Panel Camera' Overlays"), QString(), false, [this] {
        changeProjectSettings("StageHide", "AllOverlays", false, [](ProjectSettings& s) {
            for (StageMenuSetter set : kStageMenuAllOverlays)
                (s.*set)(false);
        });
    });
    m_showOverlays->addSeparator();
    addFlags(m_showOverlays, kPanelOverlays, std::size(kPanelOverlays));
    m_showOverlays->addSeparator();
    // Not a table row, since switching this on may have to create an image first. The argument
    // picks the side: false is the foreground, true the background.
    QAction* foreground = addEntry(m_showOverlays, tr("Canvas Forground Overlay"), QString(), true,
                                   [this] { toggleCanvasOverlay(false); });
    // addFlags would have queued this check; entries built by hand have to do it themselves to get
    // their mark when the menu opens.
    m_projectChecks.emplace_back(foreground,
                                 [](const ProjectSettings& s) { return s.showStageCanvasForgroundOverlay(); });
    QAction* background = addEntry(m_showOverlays, tr("Canvas Background Overlay"), QString(), true,
                                   [this] { toggleCanvasOverlay(true); });
    m_projectChecks.emplace_back(background,
                                 [](const ProjectSettings& s) { return s.showStageCanvasBackgroundOverlay(); });

    m_showGuides = addMenu(tr("Show Guides"));
    addEntry(m_showGuides, tr("Show All 'Panel Camera' Guides"), QString(), false, [this] {
        changeProjectSettings("StageShow", "AllGuides", false, [](ProjectSettings& s) {
            for (StageMenuSetter set : kStageMenuAllGuides)
                (s.*set)(true);
        });
    });
    addEntry(m_showGuides, tr("Hide All 'Panel Camera' Guides"), QString(), false, [this] {
        changeProjectSettings("StageHide", "AllGuides", false, [](ProjectSettings& s) {
            for (StageMenuSetter set : kStageMenuAllGuides)
                (s.*set)(false);
        });
    });
    m_showGuides->addSeparator();
    addFlags(m_showGuides, kGuides, std::size(kGuides));

    m_showExtras = addMenu(tr("Show Extras"));
    addFlags(m_showExtras, kObjectExtras, std::size(kObjectExtras));
    m_showExtras->addSeparator();
    m_navigationOverlay = addEntry(m_showExtras, tr("Navigation Overlay"), QString(), true,
                                   [this] { togglePreference("NavigationOverlay", true); });
    m_transformOverlay = addEntry(m_showExtras, tr("Object Position Overlay"), QString(), true,
                                  [this] { togglePreference("TransformOverlay", false); });
    addFlags(m_showExtras, kViewExtras, std::size(kViewExtras));
    addSeparator();

    // "Ctrl+Shift+g" is the Stage menu's Ungroup Objects, live in the same
    // mode (one key, two live actions fire neither): the grids take the
    // canvas View menu's grid key, which is never live beside this one.
    m_showGrids = addEntry(this, tr("&Show Grids"), tr("Ctrl+'"), true, [this] { toggleGrids(); });
    // QMenu::addMenu takes no ownership of a menu handed to it, so this sub-menu is given the View
    // menu as its parent.
    m_gridsSettings = new QGridsOptionsMenu(QGridsOptionsMenu::Stage, tr("Grids Settings"), this);
    addMenu(m_gridsSettings);
    addSeparator();

    m_layoutMode = addMenu(tr("Layout Mode"));
    // The numbers are cast to QStageViewWidget::LayoutMode in setLayout and compared with the same
    // enum in updateMenuShow: 0 single, 1 vertical, 2 horizontal, 3 quad. They must also stay
    // equal to the index in m_layouts.
    m_layouts[0] = addEntry(m_layoutMode, tr("Single"), QString(), true, [this] { setLayout(0, "Single"); });
    m_layouts[1] = addEntry(m_layoutMode, tr("Vertical"), QString(), true, [this] { setLayout(1, "Vertical"); });
    m_layouts[2] = addEntry(m_layoutMode, tr("Horizontal"), QString(), true, [this] { setLayout(2, "Horizontal"); });
    m_layouts[3] = addEntry(m_layoutMode, tr("Quad"), QString(), true, [this] { setLayout(3, "Quad"); });
    m_activeView = addMenu(tr("Active View"));
    // A label for the single layout, where there is no view to choose. It's a plain disabled
    // action without a slot, and updateMenuShow hides it as soon as the layout isn't 0.
    m_mainOnly = m_activeView->addAction(tr("Main Only"));
    m_mainOnly->setEnabled(false);
    // These first titles double as the names that the shortcut overrides are kept under, so the
    // loop below must run before updateMenuShow replaces them with "Left", "Top Right" and the
    // like.
    m_views[0] = addEntry(m_activeView, tr("Primary View"), QString(), true, [this] { setView(0, "Primary"); });
    m_views[1] = addEntry(m_activeView, tr("Secondary View"), QString(), true, [this] { setView(1, "Secondary"); });
    m_views[2] = addEntry(m_activeView, tr("Tertiary View"), QString(), true, [this] { setView(2, "Tertiary"); });
    m_views[3] = addEntry(m_activeView, tr("Quaternary View"), QString(), true, [this] { setView(3, "Quaternary"); });
    // Retitled by the layout; their shortcut overrides stay under their own
    // texts.
    for (QAction* view : m_views)
        setShortcutKeyText(view, view->text());
    addSeparator();

    m_viewCamera = addMenu(tr("View Camera"));
    for (size_t i = 0; i < std::size(kStageMenuCameras); ++i)
        m_cameras[i] = addEntry(m_viewCamera, tr(kStageMenuCameras[i].text),
                                QString::fromLatin1(kStageMenuCameras[i].keys), true, [this, i] { setCamera(int(i)); });
    m_viewQuality = addMenu(tr("View Quality"));
    for (size_t i = 0; i < std::size(kQualities); ++i)
        m_qualities[i] = addEntry(m_viewQuality, tr(kQualities[i].text), QString::fromLatin1(kQualities[i].keys), true,
                                  [this, i] { setQuality(int(i)); });
    addSeparator();

    m_passMode = addMenu(tr("High Quality Pass Mode"));
    for (size_t i = 0; i < std::size(kPasses); ++i) {
        // The captured i serves twice, as the row that names the event and as the enum value to
        // store, which is why kPasses has to keep the enum's order.
        m_passes[i] = addEntry(m_passMode, tr(kPasses[i].text), QString(), true, [this, i] {
            changeProjectSettings("StageHighQualityPass", kPasses[i].event, true,
                                  [i](ProjectSettings& s) { s.setShowStageHighQualityPass(StageHighQualityPass(i)); });
        });
        // Sets the primary image apart from the passes that follow it.
        if (i == 0)
            m_passMode->addSeparator();
    }
    addSeparator();

    // Makes an entry that acts on the active view and lists it in m_cameraCommands, through which
    // enableForStage reaches it. The value pointer is captured as it is, not copied as text, so
    // pass a string literal.
    const auto command = [this](QMenu* menu, const QString& text, const QString& keys, const char* value,
                                std::function<void(QStageGLWidget&)> call) {
        QAction* action = addEntry(menu, text, keys, false, [this, value, call] { cameraCommand(value, call); });
        m_cameraCommands.push_back(action);
        return action;
    };
    // The lambdas take the view as an argument and capture nothing, so a command can't hold on to
    // a view that has since been replaced or deleted.
    m_resetView = command(this, tr("Reset View"), QString(), "Reset", [](QStageGLWidget& v) { v.cameraHomeView(); });
    m_lookAt = addMenu(tr("View Look At"));
    command(m_lookAt, tr("All Objects"), QString(), "LookAtAll",
            [](QStageGLWidget& v) { v.cameraLookAllView(QStageGLWidget::CameraLookAt); });
    command(m_lookAt, tr("Selected Objects"), QString(), "LookAtSelected",
            [](QStageGLWidget& v) { v.cameraLookSelectedView(QStageGLWidget::CameraLookAt); });
    m_frame = addMenu(tr("View Frame"));
    command(m_frame, tr("All Objects"), QString(), "FrameAll",
            [](QStageGLWidget& v) { v.cameraLookAllView(QStageGLWidget::CameraFrame); });
    command(m_frame, tr("Selected Objects"), QString(), "FrameSelected",
            [](QStageGLWidget& v) { v.cameraLookSelectedView(QStageGLWidget::CameraFrame); });
    m_fit = addMenu(tr("View Fit"));
    // Look At, Frame and Fit call the same two view functions and differ just in the mode they
    // pass. These two actions are kept in members, unlike the other entries of the three
    // sub-menus.
    m_fitAll = command(m_fit, tr("All Objects"), tr("a"), "FitAll",
                       [](QStageGLWidget& v) { v.cameraLookAllView(QStageGLWidget::CameraFit); });
    m_fitSelected = command(m_fit, tr("Selected Objects"), tr("f"), "FitSelected",
                            [](QStageGLWidget& v) { v.cameraLookSelectedView(QStageGLWidget::CameraFit); });
    // As a result of command(), this action is also in m_cameraCommands; updateMenuShow has to
    // narrow its state after enableForStage has run.
    m_removeRoll =
        command(this, tr("Remove View Roll"), QString(), "RemoveRoll", [](QStageGLWidget& v) { v.cameraRemoveRoll(); });
}

// Searches by value, so callers don't depend on row order. Returns null for a mode that has no
// row, which the caller has to check.
QAction* QWorkspaceViewportStageMenu::toolAction(StageToolMode mode) const {
    for (size_t i = 0; i < std::size(kStageMenuTools); ++i)
        if (kStageMenuTools[i].value == mode)
            return m_toolActions[i];
    return nullptr;
}

// Same search as toolAction, over the camera rows; null when the camera isn't offered in the menu.
QAction* QWorkspaceViewportStageMenu::cameraAction(StageCamera camera) const {
    for (size_t i = 0; i < std::size(kStageMenuCameras); ++i)
        if (kStageMenuCameras[i].value == camera)
            return m_cameras[i];
    return nullptr;
}

// Same search again, over the quality rows; null for a render mode without an entry.
QAction* QWorkspaceViewportStageMenu::qualityAction(StageEntryCameraRenderMode mode) const {
    for (size_t i = 0; i < std::size(kQualities); ++i)
        if (kQualities[i].value == mode)
            return m_qualities[i];
    return nullptr;
}

// The viewport is updated in each case; the flags decide whether the UI is updated too, and on
// which side. (true, true) gives viewport then UI, as the project flags use it; (false, true)
// gives UI then viewport, as the layout, view, camera and quality slots use it. With ui false the
// first flag has no effect.
void QWorkspaceViewportStageMenu::refresh(bool viewportFirst, bool ui) {
    QWorkspaceWidget* w = workspace();
    if (!w)
        return;
    if (!viewportFirst && ui)
        w->updateViewportUI();
    w->updateViewport(false);
    if (viewportFirst && ui)
        w->updateViewportUI();
}

// The common road for changes to project settings. Without an open project or its settings it
// returns early: nothing is recorded, changed or redrawn.
void QWorkspaceViewportStageMenu::changeProjectSettings(const char* key, const char* value, bool uiRefresh,
                                                        const std::function<void(ProjectSettings&)>& change) {
    Project* project = openProject();
    // Holding the shared pointer keeps the settings alive while the callback runs on them.
    const std::shared_ptr<ProjectSettings> settings = project ? project->settings() : nullptr;
    if (!settings)
        return;
    recordUsage(kEvent, key, value);
    // Must come before the refresh: the callback may also make images, as in showAllOverlays, and
    // the redraw should find them ready.
    change(*settings);
    refresh(true, uiRefresh);
}

// Takes its size from the project's current panel, and does nothing without a panel or a GL hub.
// No side is passed on, so both overlay slots make the same call.
void QWorkspaceViewportStageMenu::generateCanvasOverlays() {
    Project* project = openProject();
    QWorkspaceWidget* w = workspace();
    std::shared_ptr<Panel> panel = project ? project->currentPanel() : nullptr;
    if (panel && w && w->gl())
        w->gl()->generateCanvasStageOverlays(panel, panel->canvasWidth(), panel->canvasHeight());
}

// Flips one flag like a table entry, but doesn't use changeProjectSettings, because its usage
// event depends on whether an image has to be made.
void QWorkspaceViewportStageMenu::toggleCanvasOverlay(bool background) {
    Project* project = openProject();
    const std::shared_ptr<ProjectSettings> settings = project ? project->settings() : nullptr;
    if (!settings)
        return;
    bool on = false;
    if (background) {
        on = !settings->showStageCanvasBackgroundOverlay();
        settings->setShowStageCanvasBackgroundOverlay(on);
    } else {
        on = !settings->showStageCanvasForgroundOverlay();
        settings->setShowStageCanvasForgroundOverlay(on);
    }
    // The hub may be null, for instance without a workspace; the texture then counts as 0, which
    // in OpenGL names no texture.
    WorkspaceGL* hub = workspace() ? workspace()->gl() : nullptr;
    // The image is made only when it is missing; only then is it recorded.
    const unsigned texture =
        hub ? (background ? hub->glStageCanvasBelowTexture() : hub->glStageCanvasAboveTexture()) : 0;
    // Switching on with texture 0 records the event and generates the images. Switching on with
    // texture 7, say, reuses that image, and switching off skips this block whatever the texture
    // is.
    if (on && texture == 0) {
        recordUsage(kEvent, "StageShow", background ? "CanvasBackgroundOverlay" : "CanvasForgroundOverlay");
        generateCanvasOverlays();
    }
    // Runs in both directions, since hiding an overlay needs a redraw as much as showing one.
    refresh(true, true);
}

// The images are checked inside the callback, so they are made after the flags are set and before
// changeProjectSettings redraws.
void QWorkspaceViewportStageMenu::showAllOverlays() {
    changeProjectSettings("StageShow", "AllOverlays", false, [this](ProjectSettings& s) {
        for (StageMenuSetter set : kStageMenuAllOverlays)
            (s.*set)(true);
        WorkspaceGL* hub = workspace() ? workspace()->gl() : nullptr;
        // Either missing texture is enough to generate. With above 5 and below 0, the second test
        // is true and the images are made. A null hub also counts as missing, but
        // generateCanvasOverlays then returns without doing anything.
        const bool missing = !hub || (s.showStageCanvasForgroundOverlay() && hub->glStageCanvasAboveTexture() == 0) ||
                             (s.showStageCanvasBackgroundOverlay() && hub->glStageCanvasBelowTexture() == 0);
        if (missing)
            generateCanvasOverlays();
    });
}

// These two flags live in the application's stage preferences, not in the project, so they are the
// same for whichever project is open. The event is recorded before the null checks, so a click
// counts even if nothing can change.
void QWorkspaceViewportStageMenu::togglePreference(const char* value, bool navigation) {
    recordUsage(kEvent, "StageShow", value);
    QWorkspaceWidget* current = currentWorkspace();
    StagePreferences* prefs = stagePreferences();
    if (!current || !prefs)
        return;
    // The value string is used for the usage event alone; this flag chooses the preference, so the
    // two arguments have to agree at the call.
    if (navigation)
        prefs->setShowNavigationOverlay(!prefs->showNavigationOverlay());
    else
        prefs->setShowTransformOverlay(!prefs->showTransformOverlay());
    current->updateViewport(false);
    current->updateViewportUI();
}

// The grid flag belongs to the GL hub's stage canvas settings, so neither an open project nor the
// preferences are consulted.
void QWorkspaceViewportStageMenu::toggleGrids() {
    recordUsage(kEvent, "StageShow", "Grids");
    QWorkspaceWidget* current = currentWorkspace();
    WorkspaceGL* hub = current ? current->gl() : nullptr;
    if (!hub)
        return;
    // Has to stay a reference: flipping the flag on a copy would leave the hub's settings as they
    // were.
    CanvasBaseSettings& settings = hub->glWidgetStageCanvasGLSettings();
    settings.setShowGrids(!settings.showGrids());
    current->updateViewport(false);
    current->updateViewportUI();
}

// Returns before recording when there are no stage views. The titles and visibility of the Active
// View entries follow at the next updateMenuShow, not here.
void QWorkspaceViewportStageMenu::setLayout(int layout, const char* value) {
    QStageViewWidget* views = stageViews(workspace());
    if (!views)
        return;
    recordUsage(kEvent, "LayoutMode", value);
    views->setLayoutMode(QStageViewWidget::LayoutMode(layout));
    refresh(false, true);
}

// The index counts views in the order of m_views, so in the quad layout 2 is the view titled
// "Bottom Left".
void QWorkspaceViewportStageMenu::setView(int view, const char* value) {
    QStageViewWidget* views = stageViews(workspace());
    if (!views)
        return;
    recordUsage(kEvent, "ActiveView", value);
    views->setActiveView(QStageViewWidget::ActiveView(view));
    refresh(false, true);
}

// Changes the active view's camera and leaves the other views alone. Without a view nothing is
// recorded or refreshed, but the mark is still set.
void QWorkspaceViewportStageMenu::setCamera(int index) {
    const CameraRow& row = kStageMenuCameras[index];
    if (QStageGLWidget* view = activeView(workspace())) {
        recordUsage(kEvent, "StageCamera", row.event);
        view->setActiveCameraType(row.value);
        refresh(false, true);
    }
    // Qt flips a checkable action when it's clicked, so picking the camera already in use would
    // clear its mark; this puts it back. The mark on the previous camera is cleared by
    // updateMenuShow.
    QtUtils::set(m_cameras[size_t(index)], true, true);
}

// The quality belongs to the camera, not to the view, so both a view and its active camera are
// needed before anything is recorded or changed.
void QWorkspaceViewportStageMenu::setQuality(int index) {
    const QualityRow& row = kQualities[index];
    QStageGLWidget* view = activeView(workspace());
    std::shared_ptr<StageEntryCamera> camera = view ? view->activeCamera() : nullptr;
    if (camera) {
        recordUsage(kEvent, "StageCameraRenderMode", row.event);
        // Written straight into the camera's field, which is why the panel has to be marked as
        // changed by hand below.
        camera->cameraRenderMode = row.value;
        // The quality is saved with the stage: without this a quality
        // change alone would be lost.
        if (QWorkspaceWidget* w = workspace())
            if (w->panel())
                w->panel()->setChangedSinceSave(true);
        refresh(false, true);
    }
    // Puts the mark back after Qt's own flip on the click, as in setCamera.
    QtUtils::set(m_qualities[size_t(index)], true, true);
}

// Goes through the workspace, not straight to the tool settings that stageTools returns.
// updateMenuShow reads the current tool back from those settings.
void QWorkspaceViewportStageMenu::setTool(int index) {
    const StageMenuToolRow& row = kStageMenuTools[index];
    recordUsage(kEvent, "StageToolMode", row.event);
    if (QWorkspaceWidget* w = workspace())
        w->setCurrentStageTool(row.value);
    // Choosing the current tool again would otherwise uncheck it. The index is valid for both the
    // table and m_toolActions, as the constructor fills them in step.
    QtUtils::set(m_toolActions[size_t(index)], true, true);
}

// Shared by the entries made with command(). The view is tested before recording, so a command
// without a view leaves no usage event, and the callback can rely on a valid reference.
void QWorkspaceViewportStageMenu::cameraCommand(const char* value, const std::function<void(QStageGLWidget&)>& call) {
    QStageGLWidget* view = activeView(workspace());
    if (!view)
        return;
    recordUsage(kEvent, "StageView", value);
    call(*view);
}

void QWorkspaceViewportStageMenu::enableForStage(bool stage) {
    // The entries inside the sub-menus follow their sub-menu: Qt fires no key
    // of an action whose menu is disabled.
    for (QMenu* menu : {m_tools, m_showOverlays, m_showGuides, m_showExtras, static_cast<QMenu*>(m_gridsSettings),
                        m_layoutMode, m_activeView, m_viewCamera, m_viewQuality, m_passMode, m_lookAt, m_frame, m_fit})
        menu->menuAction()->setEnabled(stage);
    // Set one by one as well as through their sub-menus, so each action's own enabled state also
    // tells whether the stage is shown. Layouts, passes and overlay flags have no such loop and
    // depend on their sub-menu.
    for (QAction* action : m_toolActions)
        action->setEnabled(stage);
    for (QAction* action : m_cameras)
        action->setEnabled(stage);
    for (QAction* action : m_qualities)
        action->setEnabled(stage);
    // Covers Reset View and Remove View Roll too, which sit directly in this menu and so have no
    // sub-menu to follow.
    for (QAction* action : m_cameraCommands)
        action->setEnabled(stage);
    // Also a top-level entry. Its key is the one the canvas View menu uses, so it must be off
    // outside the stage or two live actions would share it.
    m_showGrids->setEnabled(stage);
}

// Gathers the state with a fallback for each missing object, then sets titles, visibility,
// enabling and marks. It changes the menu alone, never the settings it reads.
void QWorkspaceViewportStageMenu::updateMenuShow() {
    QWorkspaceWidget* w = workspace();
    // The menu as a whole needs a workspace with a panel; the viewport mode is dealt with per
    // entry further down.
    setEnabled(usable() && w && w->panel());

    Project* project = openProject();
    const std::shared_ptr<const ProjectSettings> settings = project ? project->settings() : nullptr;
    QWorkspaceWidget* current = currentWorkspace();
    // Asks the current workspace, while the mode and the views come from this menu's own
    // workspace. It guards just the camera and quality marks at the end.
    const bool stageLoaded = project && current && current->panel() && current->panel()->stageLoaded();
    const bool stageMode = w && w->viewportMode() == ViewportModeStage;
    QStageViewWidget* views = stageViews(w);
    // Without stage views the menu falls back to the single layout, so Main Only is shown and the
    // four view entries are hidden.
    const int layout = views ? int(views->layoutMode()) : 0;
    const int active = views ? int(views->activeView()) : 0;
    QStageGLWidget* view = views ? views->activeGLWidget() : nullptr;
    const StageCamera cameraType = view ? view->activeCameraType() : StageCameraPanel;
    const std::shared_ptr<StageEntryCamera> camera = view ? view->activeCamera() : nullptr;
    // Decides whether Remove View Roll is offered; false when there is no camera.
    const bool perspective = camera && camera->cameraType == StageEntryCameraTypePerspective;

    // Outside stage mode the layout marks stay as they were, with their sub-menu disabled.
    if (stageMode)
        for (size_t i = 0; i < m_layouts.size(); ++i)
            QtUtils::set(m_layouts[i], int(i) == layout, true);

    m_mainOnly->setVisible(layout == 0);
    for (size_t i = 0; i < m_views.size(); ++i) {
        // Layouts 1 and 2 show entries 0 and 1, layout 3 shows the four, and layout 0 shows none.
        // For layout 2, i = 1 gives true and i = 2 gives false.
        const bool shown = (layout == 1 || layout == 2) ? i < 2 : layout == 3;
        m_views[i]->setVisible(shown);
    }
    // Titles name the position on screen, so the same entry changes its text with the layout: view
    // 1 is "Right", "Bottom" or "Top Right". Entries 2 and 3 are visible in the quad layout alone,
    // so no other branch titles them.
    if (layout == 1) {
        m_views[0]->setText(tr("Left"));
        m_views[1]->setText(tr("Right"));
    } else if (layout == 2) {
        m_views[0]->setText(tr("Top"));
        m_views[1]->setText(tr("Bottom"));
    } else if (layout == 3) {
        m_views[0]->setText(tr("Top Left"));
        m_views[1]->setText(tr("Top Right"));
        m_views[2]->setText(tr("Bottom Left"));
        m_views[3]->setText(tr("Bottom Right"));
    }
    // In the single layout the view entries are hidden, so their marks can wait.
    if (layout != 0)
        for (size_t i = 0; i < m_views.size(); ++i)
            QtUtils::set(m_views[i], int(i) == active, true);

    enableForStage(stageMode);
    // Must follow enableForStage, which switches this action on with the other camera commands; in
    // the reverse order a camera without perspective would still offer it.
    m_removeRoll->setEnabled(stageMode && perspective);

    // Reads the flags of the table entries and of the two canvas overlays in one pass. Without
    // settings the test stops before the getter is called, and the marks are cleared.
    for (const auto& [action, checked] : m_projectChecks)
        QtUtils::set(action, settings && checked(*settings), true);
    const StagePreferences* prefs = stagePreferences();
    QtUtils::set(m_navigationOverlay, prefs && prefs->showNavigationOverlay(), true);
    QtUtils::set(m_transformOverlay, prefs && prefs->showTransformOverlay(), true);

    WorkspaceGL* hub = w ? w->gl() : nullptr;
    QtUtils::set(m_showGrids, hub && hub->glWidgetStageCanvasGLSettings().showGrids(), true);

    // Compares the stored pass with the row index, the reverse of the cast made on a click. At
    // most one entry matches, so the marks act as a choice of one.
    for (size_t i = 0; i < m_passes.size(); ++i)
        QtUtils::set(m_passes[i], settings && int(settings->showStageHighQualityPass()) == int(i), true);

    // With no tool settings, the marks on the tools are cleared.
    const StageToolsSettings* tools = stageTools();
    for (size_t i = 0; i < std::size(kStageMenuTools); ++i)
        QtUtils::set(m_toolActions[i], tools && tools->currentTool() == kStageMenuTools[i].value, true);

    // Without a loaded stage or an active camera there is nothing to compare with, so the marks
    // keep their last state instead of being cleared.
    if (stageLoaded && camera) {
        for (size_t i = 0; i < std::size(kStageMenuCameras); ++i)
            QtUtils::set(m_cameras[i], kStageMenuCameras[i].value == cameraType, true);
        for (size_t i = 0; i < std::size(kQualities); ++i)
            QtUtils::set(m_qualities[i], kQualities[i].value == camera->cameraRenderMode, true);
    }
}

// Shortcuts work while the menu is closed, so the enabled state is worked out again from the
// viewport mode. Titles and marks are left for the next opening.
void QWorkspaceViewportStageMenu::updateMenuHide() {
    QWorkspaceWidget* w = workspace();
    const bool stageMode = w && w->viewportMode() == ViewportModeStage;
    enableForStage(stageMode);
    // Follows the mode alone; the test for a perspective camera is made again when the menu next
    // opens.
    m_removeRoll->setEnabled(stageMode);
}
