/*
 * Drives the toolbar above a stage view: its overlay, guide and extras menus, draw quality, camera
 * chooser and camera framing buttons. A handler records a usage event, changes state held
 * elsewhere (project settings, stage preferences, the workspace's GL hub or the camera itself) and
 * then asks the current workspace to redraw. The toolbar keeps no copy of that state; updateUI
 * reads it back into the controls. A toolbar with its own view acts on that view, otherwise on the
 * container's primary view, and for some calls on the current panel's stage. Table rows, enum
 * values, actions and chooser positions are tied together by index, so they must change together.
 */
#include "UI/Workspaces/QStageViewToolbarWidget.h"

#include "ui_QStageViewToolbarWidget.h"

#include "App/App/Preferences/ApplicationPreferences.h"
#include "App/App/Preferences/StagePreferences.h"
#include "Base/UsageStatistics.h"
#include "Core/Log.h"
#include "Core/Panel.h"
#include "Core/Project.h"
#include "Core/ProjectSettings.h"
#include "UI/Dialogs/QProjectOverlaysGuidesDialog.h"
#include "UI/QCustomApplication.h"
#include "UI/QQuickOptionsMenus.h"
#include "UI/QtUtils.h"
#include "UI/Workspaces/QStageGLWidget.h"
#include "UI/Workspaces/QStageViewWidget.h"
#include "UI/Workspaces/QWorkspaceWidget.h"
#include "UI/Workspaces/ToolbarCornerStyles.h"
#include "UI/Workspaces/WorkspaceCurrentSettings.h"
#include "UI/Workspaces/WorkspaceGL.h"
#include "Viewport/CanvasBaseSettings.h"

#include <QAction>
#include <QMenu>
#include <QMouseEvent>
#include <QPixmap>

namespace {

// The handlers call this before they test for a workspace or settings, so a press is counted even
// when it then changes nothing.
void recordStageViewEvent(const char* value) {
    cly::Countly::getInstance().RecordEvent("Toolbar", {{"StageView", value}}, 1);
}

// The workspace's current panel and its stage, or nulls.
Stage* currentPanelStage(std::shared_ptr<Panel>* panelOut = nullptr) {
    // The workspace may be absent and may have no panel; both cases end in a null stage, so
    // callers need one test on the result.
    QWorkspaceWidget* w = currentWorkspace();
    std::shared_ptr<Panel> panel = w ? w->panel() : nullptr;
    // The panel is handed out before the stage is looked up. A caller can therefore get a panel
    // together with a null result, but a non-null stage always comes with a non-null panel.
    if (panelOut)
        *panelOut = panel;
    return panel ? panel->stage(true) : nullptr;
}

// The overlay, guide and extras items kept in the project settings, in the
// order of the toolbar's check-mark list.
struct ProjectFlag {
    // Source text of the menu item; it is passed through tr() when the action is built, so the
    // table itself stays untranslated.
    const char* text;
    // Value sent with the usage event; unlike the item text it is not translated, so it is the
    // same in all languages.
    const char* event;
    // Getter and setter are member pointers, which lets one function toggle whichever flag a row
    // describes. They must name the same setting, because the toggle writes the negation of what
    // the getter returns.
    bool (ProjectSettings::*get)() const;
    void (ProjectSettings::*set)(bool);
    // Slot connected to the row's menu action. The slot calls toggleProjectFlag with a fixed
    // index, and that index must be the position of this same row.
    void (QStageViewToolbarWidget::*slot)();
};
using T = QStageViewToolbarWidget;
using S = ProjectSettings;
// Rows are found by position: ProjectFlagIndex names the positions and m_projectActions holds the
// menu actions in the same order. A row inserted here needs an enum value at the same place, or
// the items after it would toggle and display their neighbours.
const ProjectFlag kProjectFlags[] = {
    {"Panel Name", "ShowPanelName", &S::showStagePanelName, &S::setShowStagePanelName, &T::setShowPanelNameAction},
    {"Panel Time Code", "ShowPanelTimeCode", &S::showStagePanelTimeCode, &S::setShowStagePanelTimeCode,
     &T::setShowPanelTimeCodeAction},
    {"Panel Focal Length", "ShowPanelFocalLength", &S::showStagePanelFocalLength, &S::setShowStagePanelFocalLength,
     &T::setShowPanelFocalLengthAction},
    {"Panel Dialogue", "ShowPanelDialogue", &S::showStagePanelDialogue, &S::setShowStagePanelDialogue,
     &T::setShowPanelDialogueAction},
    {"Panel Action", "ShowPanelAction", &S::showStagePanelAction, &S::setShowStagePanelAction,
     &T::setShowPanelActionAction},
    {"Panel Camera", "ShowPanelCamera", &S::showStagePanelCamera, &S::setShowStagePanelCamera,
     &T::setShowPanelCameraAction},
    {"Panel Tag Colour", "ShowPanelTagColor", &S::showStagePanelTagColor, &S::setShowStagePanelTagColor,
     &T::setShowPanelTagColorAction},
    {"Canvas Forground Overlay", "ForgroundOverlay", &S::showStageCanvasForgroundOverlay,
     &S::setShowStageCanvasForgroundOverlay, &T::setShowCanvasForgroundOverlayAction},
    {"Canvas Background Overlay", "BackgroundOverlay", &S::showStageCanvasBackgroundOverlay,
     &S::setShowStageCanvasBackgroundOverlay, &T::setShowCanvasBackgroundOverlayAction},
    {"Canvas Origin", "ShowCanvasOrigin", &S::showStageCanvasOrigin, &S::setShowStageCanvasOrigin,
     &T::setShowCanvasOriginAction},
    {"Action Safe Region", "ShowActionSafeRegion", &S::showStageActionSafeRegion, &S::setShowStageActionSafeRegion,
     &T::setShowActionSafeRegionAction},
    {"Title Safe Region", "ShowTitleSafeRegion", &S::showStageTitleSafeRegion, &S::setShowStageTitleSafeRegion,
     &T::setShowTitleSafeRegionAction},
    {"Cameras", "ExtrasCameras", &S::showStageCameras, &S::setShowStageCameras,
     &T::setStageExtrasPushButtonCamerasAction},
    {"Lights", "ExtrasLights", &S::showStageLights, &S::setShowStageLights, &T::setStageExtrasPushButtonLightsAction},
    {"Locators", "ExtrasLocators", &S::showStageLocators, &S::setShowStageLocators,
     &T::setStageExtrasPushButtonLocatorsAction},
    {"Decals", "ExtrasDecals", &S::showStageDecals, &S::setShowStageDecals, &T::setStageExtrasPushButtonDecalsAction},
    {"Info Overlay", "ExtrasInfoOverlay", &S::showStageInfoOverlay, &S::setShowStageInfoOverlay,
     &T::setStageExtrasPushButtonInfoOverlayAction},
    {"Axis Overlay", "ExtrasAxis", &S::showStageAxisOverlay, &S::setShowStageAxisOverlay,
     &T::setStageExtrasPushButtonAxisOverlayAction},
    {"Grid", "ExtrasGrid", &S::showStageGrid, &S::setShowStageGrid, &T::setStageExtrasPushButtonGridAction},
};
// Positions in kProjectFlags, counted from 0; for example kDecals is 15 and kProjectFlags[15] is
// the "Decals" row. The menus are filled by loops from kPanelName to kPanelTagColor, kCameras to
// kDecals and kInfoOverlay to kGrid, so a value placed inside one of these ranges also appears in
// that menu.
enum ProjectFlagIndex : int {
    kPanelName = 0,
    kPanelTimeCode,
    kPanelFocalLength,
    kPanelDialogue,
    kPanelAction,
    kPanelCamera,
    kPanelTagColor,
    kForground,
    kBackground,
    kCanvasOrigin,
    kActionSafe,
    kTitleSafe,
    kCameras,
    kLights,
    kLocators,
    kDecals,
    kInfoOverlay,
    kAxisOverlay,
    kGrid,
};
// "Show All" turns the background on before the foreground.
const std::vector<int> kAllOverlays = {kPanelName,   kPanelTimeCode, kPanelFocalLength, kPanelDialogue, kPanelAction,
                                       kPanelCamera, kPanelTagColor, kBackground,       kForground};
// The guides need no canvas textures, so setAllProjectFlags treats this list as plain flags,
// unlike kAllOverlays.
const std::vector<int> kAllGuides = {kActionSafe, kTitleSafe, kCanvasOrigin};

// Render modes of the quality buttons and items: bound box, wireframe, fast, high.
const StageEntryCameraRenderMode kQualityModes[4] = {
    StageEntryCameraRenderModeBoundingBox, StageEntryCameraRenderModeWireframe, StageEntryCameraRenderModeFast,
    StageEntryCameraRenderModeHigh};
// Same order as kQualityModes, so one slot number gives both mode and icon. The paths are base
// names; the constructor appends "@2x" for dense screens, while updateUI uses them as they stand
// for the menu button.
const char* const kQualityIcons[4] = {
    ":/WorkspaceIcons/workspaceViewportQualityBox", ":/WorkspaceIcons/workspaceViewportQualityWire",
    ":/WorkspaceIcons/workspaceViewportQualityFast", ":/WorkspaceIcons/workspaceViewportQualityBest"};

// Gives the position shared by the quality modes, icons, buttons and menu actions.
int qualitySlot(int mode) {
    for (int i = 0; i < 4; ++i)
        if (int(kQualityModes[i]) == mode)
            return i;
    // A mode outside the table has no slot. updateUI then marks no quality button and leaves the
    // menu button's icon as it was.
    return -1;
}

// One help entry, shared by up to three controls that explain the same function.
struct HelpText {
    // Object names from the form. Entries left out of the initialiser are null: {"gridsLabel"}
    // fills the first and leaves two nulls, which initTooltips skips.
    const char* controls[3];
    const char* title;
    const char* text;
    // Help page and section for the composed text. The canvas anchor is plain text, while the
    // stage anchors are marked for translation, and initTooltips treats the two kinds differently.
    const char* anchor;
};
// The control names must match the object names in the form, since they are looked up as strings
// at run time and the compiler cannot check them.
const HelpText kStageViewHelpTexts[] = {
    {{"gridsLabel"},
     QT_TRANSLATE_NOOP("QStageViewToolbarWidget", "Canvas View 'Grids' Display Settings"),
     QT_TRANSLATE_NOOP("QStageViewToolbarWidget", "Toggle Canvas 'Grids' related functionality."),
     "Canvas_Viewport#View"},
    {{"gridsToolButton"},
     QT_TRANSLATE_NOOP("QStageViewToolbarWidget", "Canvas View 'Grids' Visibility Button"),
     QT_TRANSLATE_NOOP("QStageViewToolbarWidget", "Toggle Canvas 'Grids' overlays to be visible."),
     "Canvas_Viewport#View"},
    {{"gridsMoreToolButton"},
     QT_TRANSLATE_NOOP("QStageViewToolbarWidget", "Canvas View 'Grids' Settings Popup Menu Button"),
     QT_TRANSLATE_NOOP("QStageViewToolbarWidget", "Menu to adjust the 'Grids' view settings."),
     "Canvas_Viewport#View"},
    {{"label_25"},
     QT_TRANSLATE_NOOP("QStageViewToolbarWidget", "Stage Viewport Display Settings"),
     QT_TRANSLATE_NOOP("QStageViewToolbarWidget",
                       "Quickly change the additional items displayed in the Stage Viewport."),
     QT_TRANSLATE_NOOP("QStageViewToolbarWidget", "Stage_Viewport#View")},
    {{"showOverlaysToolButton"},
     QT_TRANSLATE_NOOP("QStageViewToolbarWidget", "Overlay Display Menu Button"),
     QT_TRANSLATE_NOOP("QStageViewToolbarWidget",
                       "Toggle the display of various Overlays in the 'Stage Viewport' via a popup menu."),
     QT_TRANSLATE_NOOP("QStageViewToolbarWidget", "Stage_Viewport#View")},
    {{"showGuidesToolButton"},
     QT_TRANSLATE_NOOP("QStageViewToolbarWidget", "Guides Display Menu Button"),
     QT_TRANSLATE_NOOP("QStageViewToolbarWidget",
                       "Toggle the display of various Guides Overlays in the 'Stage Viewport' via a popup menu."),
     QT_TRANSLATE_NOOP("QStageViewToolbarWidget", "Stage_Viewport#View")},
    {{"stageExtrasToolButton"},
     QT_TRANSLATE_NOOP("QStageViewToolbarWidget", "Extras Display Menu Button"),
     QT_TRANSLATE_NOOP("QStageViewToolbarWidget",
                       "Toggle the display of various scene 'Ornaments' and 'Object Guides' via a popup menu."),
     QT_TRANSLATE_NOOP("QStageViewToolbarWidget", "Stage_Viewport#View")},
    {{"label_23"},
     QT_TRANSLATE_NOOP("QStageViewToolbarWidget", "Stage Viewport Draw Quality Settings"),
     QT_TRANSLATE_NOOP("QStageViewToolbarWidget",
                       "Toggle the drawing quality of the Camera used for the Stage Viewport View."),
     QT_TRANSLATE_NOOP("QStageViewToolbarWidget", "Stage_Viewport#Quality")},
    {{"qualityMenuButton"},
     QT_TRANSLATE_NOOP("QStageViewToolbarWidget", "Stage Viewport Draw Quality Menu"),
     QT_TRANSLATE_NOOP("QStageViewToolbarWidget",
                       "Toggle the drawing quality of the Camera used for the Stage Viewport View."),
     QT_TRANSLATE_NOOP("QStageViewToolbarWidget", "Stage_Viewport#Quality")},
    {{"qualityBoundBoxToolButton"},
     QT_TRANSLATE_NOOP("QStageViewToolbarWidget", "Stage Viewport 'Bounding Box' Draw Quality Button"),
     QT_TRANSLATE_NOOP("QStageViewToolbarWidget", "Toggle the simplest view, made up of boxes constructed of "
                                                  "lines.\nEach box shown encompasses a seperate Stage Object."),
     QT_TRANSLATE_NOOP("QStageViewToolbarWidget", "Stage_Viewport#Quality")},
    {{"qualityWireframeToolButton"},
     QT_TRANSLATE_NOOP("QStageViewToolbarWidget", "Stage Viewport 'Wireframe' Draw Quality Button"),
     QT_TRANSLATE_NOOP("QStageViewToolbarWidget",
                       "Toggle showing the Geometry Model Object\u2019s underlying geometry shapes with unfilled "
                       "lines."),
     QT_TRANSLATE_NOOP("QStageViewToolbarWidget", "Stage_Viewport#Quality")},
    {{"qualityFastQualityToolButton"},
     QT_TRANSLATE_NOOP("QStageViewToolbarWidget", "Stage Viewport 'Fast' Draw Quality Button"),
     QT_TRANSLATE_NOOP("QStageViewToolbarWidget", "Toggle Geometry Model Object shown in a simple shaded way "
                                                  "optimised for the fastest drawing speed."),
     QT_TRANSLATE_NOOP("QStageViewToolbarWidget", "Stage_Viewport#Quality")},
    {{"qualityHighQualityToolButton"},
     QT_TRANSLATE_NOOP("QStageViewToolbarWidget", "Stage Viewport 'Best' Draw Quality Button"),
     QT_TRANSLATE_NOOP("QStageViewToolbarWidget",
                       "Uses advanced drawing methods to draw the scene in high quality while retaining realtime "
                       "interaction.\n\n(This drawing method is used to generate the 'Stage Layer' for the Panel's "
                       "Canvas.)"),
     QT_TRANSLATE_NOOP("QStageViewToolbarWidget", "Stage_Viewport#Quality")},
    {{"label_22"},
     QT_TRANSLATE_NOOP("QStageViewToolbarWidget", "Stage Viewport Stage Camera Settings"),
     QT_TRANSLATE_NOOP("QStageViewToolbarWidget",
                       "Controls to adjust Camera settings being used to draw the Viewport."),
     QT_TRANSLATE_NOOP("QStageViewToolbarWidget", "Stage_Viewport#Camera")},
    {{"stageCameraComboBox", "previousCameraToolButton", "nextCameraToolButton"},
     QT_TRANSLATE_NOOP("QStageViewToolbarWidget", "Stage Viewport 'Current' Camera Menu"),
     QT_TRANSLATE_NOOP("QStageViewToolbarWidget",
                       "Select which Camera object will be used to view through when drawing the viewport."),
     QT_TRANSLATE_NOOP("QStageViewToolbarWidget", "Stage_Viewport#Camera_Selection_Menu")},
    {{"stageHomeViewToolButton"},
     QT_TRANSLATE_NOOP("QStageViewToolbarWidget", "Stage Viewport Camera 'Reset' View Button"),
     QT_TRANSLATE_NOOP("QStageViewToolbarWidget", "Reset the Current Stage Camera to it\u2019s initial default "
                                                  "position viewing the stage Origin point."),
     QT_TRANSLATE_NOOP("QStageViewToolbarWidget", "Stage_Viewport#Home_View_Button")},
    {{"stageLookAtViewToolButton"},
     QT_TRANSLATE_NOOP("QStageViewToolbarWidget", "Stage Viewport Camera 'Look At' View Button"),
     QT_TRANSLATE_NOOP("QStageViewToolbarWidget",
                       "Adjusts the Current Stage Camera view to look at the currently selected Stage Objects."),
     QT_TRANSLATE_NOOP("QStageViewToolbarWidget", "Stage_Viewport#Fit_View_Button")},
    {{"stageFrameViewToolButton"},
     QT_TRANSLATE_NOOP("QStageViewToolbarWidget", "Stage Viewport Camera 'Frame' View Button"),
     QT_TRANSLATE_NOOP("QStageViewToolbarWidget",
                       "Adjusts the Current Stage Camera view to encompass and look at the currently selected Stage "
                       "Objects.\n\nThe Camera direction is directed from current position."),
     QT_TRANSLATE_NOOP("QStageViewToolbarWidget", "Stage_Viewport#Fit_View_Button")},
    {{"stageFitViewToolButton"},
     QT_TRANSLATE_NOOP("QStageViewToolbarWidget", "Stage Viewport Camera 'Fit' View Button"),
     QT_TRANSLATE_NOOP("QStageViewToolbarWidget",
                       "Adjusts the Current Stage Camera view to encompass and look at the currently selected Stage "
                       "Objects.\n\nThe current Camera rotation offset is retained."),
     QT_TRANSLATE_NOOP("QStageViewToolbarWidget", "Stage_Viewport#Fit_View_Button")},
};

} // namespace

// --- rules ---

StageCamera QStageViewToolbarWidget::cameraForIndex(int index) {
    // Chooser positions are not consecutive for cameras: the separator takes position 2, so the
    // front camera is 3 and not 2.
    switch (index) {
    case 1: return StageCameraEdit;
    case 3: return StageCameraFront;
    case 4: return StageCameraTop;
    case 5: return StageCameraLeft;
    // Covers position 0, the separator's 2 and the -1 that a combo box reports for no selection;
    // all of them mean the panel camera.
    default: return StageCameraPanel;
    }
}

// Inverse of cameraForIndex for positions that hold a camera: 4 gives the top camera and the top
// camera gives 4. A value without an item of its own maps to 0, the panel camera.
int QStageViewToolbarWidget::indexForCamera(StageCamera camera) {
    switch (camera) {
    case StageCameraEdit: return 1;
    case StageCameraFront: return 3;
    case StageCameraTop: return 4;
    case StageCameraLeft: return 5;
    default: return 0;
    }
}

// Steps back through the chooser's order: left, top, front, edit, panel. The edit camera reaches
// the panel camera through the default, and the panel camera stays where it is, so stepping back
// does not wrap round.
StageCamera QStageViewToolbarWidget::previousCamera(StageCamera camera) {
    switch (camera) {
    case StageCameraLeft: return StageCameraTop;
    case StageCameraTop: return StageCameraFront;
    case StageCameraFront: return StageCameraEdit;
    default: return StageCameraPanel;
    }
}

// Steps forward in the same order as the chooser. From the left camera the default leads back to
// the panel camera, so this function wraps; updateUI disables the next button at the left camera,
// which stops the user there instead.
StageCamera QStageViewToolbarWidget::nextCamera(StageCamera camera) {
    switch (camera) {
    case StageCameraPanel: return StageCameraEdit;
    case StageCameraEdit: return StageCameraFront;
    case StageCameraFront: return StageCameraTop;
    case StageCameraTop: return StageCameraLeft;
    default: return StageCameraPanel;
    }
}

QStageViewToolbarWidget::WidthFit QStageViewToolbarWidget::widthFit(int width, bool panelCamera) {
    // With the panel camera the overlays group is visible too, so 260 is taken off before the
    // limits are tested. A width of 700 counts as 440 with the panel camera and passes the 430
    // limit but not the 500 one; with another camera it passes both.
    const int w = width - (panelCamera ? 260 : 0);
    // The last two tests are exact opposites for whole numbers, so one of them holds at any width:
    // 429 passes the second, 430 the third. Moving one limit means moving the other, or a width
    // would match both or neither.
    return {w >= 500, w <= 429, w >= 430};
}

// --- construction ---

QStageViewToolbarWidget::QStageViewToolbarWidget(QStageViewWidget* container, QStageGLWidget* view)
    : QWidget(container), m_container(container), m_view(view), ui(std::make_unique<Ui_StageViewToolbarWidget>()) {
    // Creates the controls, so it has to come before everything below that reaches through ui.
    ui->setupUi(this);
    setFixedHeight(kHeight);

    // Corner styles for buttons that stand together as one strip: the first of a group takes
    // kRightSquare, those between take kInnerSquare and the last takes kLeftSquare. A button added
    // at the end of a group also changes the style of the former last one.
    const std::pair<QWidget*, const char*> corners[] = {
        {ui->showOverlaysToolButton, kRightSquare},       {ui->showGuidesToolButton, kInnerSquare},
        {ui->stageExtrasToolButton, kLeftSquare},         {ui->qualityBoundBoxToolButton, kRightSquare},
        {ui->qualityWireframeToolButton, kInnerSquare},   {ui->qualityFastQualityToolButton, kInnerSquare},
        {ui->qualityHighQualityToolButton, kLeftSquare},  {ui->previousCameraToolButton, kRightSquare},
        {ui->nextCameraToolButton, kLeftSquare},          {ui->stageLookAtViewToolButton, kRightSquare},
        {ui->stageFrameViewToolButton, kInnerSquare},     {ui->stageFitViewToolButton, kLeftSquare},
    };
    for (const auto& [widget, sheet] : corners)
        widget->setStyleSheet(QString::fromLatin1(sheet));

    // The grid options belong to the stage's grid record; the menu has no
    // parent and goes with the toolbar.
    m_gridsMenu = new QGridsOptionsMenu(QGridsOptionsMenu::Stage, nullptr);
    // A tool button does not take ownership of the menu it is given, so this parentless menu stays
    // with the toolbar and is deleted in the destructor.
    ui->gridsMoreToolButton->setMenu(m_gridsMenu);
    // InstantPopup opens the menu on the press itself, so the button needs no handler of its own.
    ui->gridsMoreToolButton->setPopupMode(QToolButton::InstantPopup);

    // Sized before the menus are built, because addFlag stores by table index and not by the order
    // of the calls. The menus below fill the whole list: 0 to 8 from overlays, 9 to 11 from guides
    // and 12 to 18 from extras.
    m_projectActions.assign(std::size(kProjectFlags), nullptr);
    // Builds the menu item for one table row and records it under that row's index, so that
    // updateUI can find it again.
    const auto addFlag = [this](QMenu* menu, int index) {
        const ProjectFlag& flag = kProjectFlags[index];
        QAction* action = menu->addAction(tr(flag.text));
        action->setCheckable(true);
        // The triggered signal comes from the user's choice and not from a changed check mark, so
        // updateUI can set the marks without running the slots and flipping the settings back.
        connect(action, &QAction::triggered, this, flag.slot);
        m_projectActions[size_t(index)] = action;
    };

    // This menu and the three created later in the constructor have the toolbar as parent, so Qt
    // deletes them with it.
    m_overlaysMenu = new QMenu(this);
    connect(m_overlaysMenu->addAction(tr("Show All 'Panel Camera' Overlays")), &QAction::triggered, this,
            &QStageViewToolbarWidget::setShowAllOverlaysAction);
    connect(m_overlaysMenu->addAction(tr("Hide All 'Panel Camera' Overlays")), &QAction::triggered, this,
            &QStageViewToolbarWidget::setHideAllOverlaysAction);
    m_overlaysMenu->addSeparator();
    // Relies on the panel items standing together at 0 to 6 in the table.
    for (int i = kPanelName; i <= kPanelTagColor; ++i)
        addFlag(m_overlaysMenu, i);
    m_overlaysMenu->addSeparator();
    addFlag(m_overlaysMenu, kForground);
    addFlag(m_overlaysMenu, kBackground);
    m_overlaysMenu->addSeparator();
    // Opens the same dialog as the entry in the guides menu, but on its first tab.
    connect(m_overlaysMenu->addAction(tr("Panel Overlays Settings...")), &QAction::triggered, this,
            &QStageViewToolbarWidget::setPanelOverlaysSettingsAction);
    ui->showOverlaysToolButton->setMenu(m_overlaysMenu);
    ui->showOverlaysToolButton->setPopupMode(QToolButton::InstantPopup);

    m_guidesMenu = new QMenu(this);
    connect(m_guidesMenu->addAction(tr("Show All 'Panel Camera' Guides")), &QAction::triggered, this,
            &QStageViewToolbarWidget::setShowAllGuidesAction);
    connect(m_guidesMenu->addAction(tr("Hide All 'Panel Camera' Guides")), &QAction::triggered, this,
            &QStageViewToolbarWidget::setHideAllGuidesAction);
    m_guidesMenu->addSeparator();
    // The guide items follow table order here, while kAllGuides lists the origin last; the order
    // in the menu has no effect on "Show All".
    addFlag(m_guidesMenu, kCanvasOrigin);
    addFlag(m_guidesMenu, kActionSafe);
    addFlag(m_guidesMenu, kTitleSafe);
    m_guidesMenu->addSeparator();
    connect(m_guidesMenu->addAction(tr("Panel Guides Settings...")), &QAction::triggered, this,
            &QStageViewToolbarWidget::setPanelGuidesSettingsAction);
    ui->showGuidesToolButton->setMenu(m_guidesMenu);
    ui->showGuidesToolButton->setPopupMode(QToolButton::InstantPopup);

    m_extrasMenu = new QMenu(this);
    for (int i = kCameras; i <= kDecals; ++i)
        addFlag(m_extrasMenu, i);
    m_extrasMenu->addSeparator();
    // This item and the next are kept in the stage preferences, not in the project settings, so
    // they have no table row. They need their own action pointers, slots and lines in updateUI.
    m_navigationOverlayAction = m_extrasMenu->addAction(tr("Navigation Overlay"));
    m_navigationOverlayAction->setCheckable(true);
    connect(m_navigationOverlayAction, &QAction::triggered, this,
            &QStageViewToolbarWidget::setStageExtrasPushButtonNavigationOverlayAction);
    m_transformOverlayAction = m_extrasMenu->addAction(tr("Object Position Overlay"));
    m_transformOverlayAction->setCheckable(true);
    connect(m_transformOverlayAction, &QAction::triggered, this,
            &QStageViewToolbarWidget::setStageExtrasPushButtonTransformOverlayAction);
    // Completes the extras menu from the table, so in the menu the two preference items stand
    // between rows 15 and 16.
    for (int i = kInfoOverlay; i <= kGrid; ++i)
        addFlag(m_extrasMenu, i);
    ui->stageExtrasToolButton->setMenu(m_extrasMenu);
    ui->stageExtrasToolButton->setPopupMode(QToolButton::InstantPopup);

    // Filled before it is connected, so that filling runs no handler.
    ui->stageCameraComboBox->addItem(tr("Panel Camera"));
    ui->stageCameraComboBox->addItem(tr("Editing Camera"));
    // A separator counts as an item of the combo box. The positions become panel 0, editing 1,
    // separator 2, front 3, top 4 and left 5; cameraForIndex, indexForCamera and updateUI all
    // depend on these numbers.
    ui->stageCameraComboBox->insertSeparator(2);
    ui->stageCameraComboBox->addItem(tr("Front Camera"));
    ui->stageCameraComboBox->addItem(tr("Top Camera"));
    ui->stageCameraComboBox->addItem(tr("Left Camera"));

    m_qualityMenu = new QMenu(this);
    // Texts and slots run in the order of kQualityModes. If the order differed, updateUI would
    // mark another item than the one whose slot was run.
    const char* const qualityTexts[4] = {"Bound Box", "Wireframe", "Fast Quality", "High Quality"};
    void (QStageViewToolbarWidget::*qualitySlots[4])() = {
        &QStageViewToolbarWidget::setQualityBoundBoxToolButton, &QStageViewToolbarWidget::setQualityWireframeToolButton,
        &QStageViewToolbarWidget::setQualityFastQualityToolButton,
        &QStageViewToolbarWidget::setQualityHighQualityToolButton};
    for (int i = 0; i < 4; ++i) {
        m_qualityActions[i] = m_qualityMenu->addAction(tr(qualityTexts[i]));
        m_qualityActions[i]->setCheckable(true);
        // The menu items use the same slots as the quality buttons, so both routes record the same
        // event and set the same mode.
        connect(m_qualityActions[i], &QAction::triggered, this, qualitySlots[i]);
    }
    ui->qualityMenuButton->setMenu(m_qualityMenu);
    ui->qualityMenuButton->setPopupMode(QToolButton::InstantPopup);

    // On screens with a pixel ratio above 1 the form's icons are replaced by the double-size
    // images; at ratio 1 the icons from the form stay.
    if (QCustomApplication::devicePixelRatio(this) > 1.0f) {
        const std::pair<QToolButton*, const char*> icons[] = {
            {ui->gridsToolButton, ":/WorkspaceIcons/workspaceGrid"},
            {ui->showOverlaysToolButton, ":/WorkspaceIcons/workspaceOverlays"},
            {ui->showGuidesToolButton, ":/WorkspaceIcons/workspaceGuides"},
            {ui->qualityBoundBoxToolButton, kQualityIcons[0]},
            {ui->qualityWireframeToolButton, kQualityIcons[1]},
            {ui->qualityFastQualityToolButton, kQualityIcons[2]},
            {ui->qualityHighQualityToolButton, kQualityIcons[3]},
            {ui->previousCameraToolButton, ":/WorkspaceIcons/workspaceBack"},
            {ui->nextCameraToolButton, ":/WorkspaceIcons/workspaceForward"},
            {ui->stageHomeViewToolButton, ":/WorkspaceIcons/workspaceReset"},
            {ui->stageLookAtViewToolButton, ":/WorkspaceIcons/workspaceLookAtGeo"},
            {ui->stageFrameViewToolButton, ":/WorkspaceIcons/workspaceFrameGeo"},
            {ui->stageFitViewToolButton, ":/WorkspaceIcons/workspaceFitGeo"},
        };
        for (const auto& [button, path] : icons) {
            QPixmap pixmap(QString::fromLatin1(path) + "@2x");
            // Tells Qt that two image pixels make one logical pixel in each direction, so an image
            // of 48 by 48 pixels is laid out as 24 by 24. Without it the image would count as
            // twice the intended size.
            pixmap.setDevicePixelRatio(2.0);
            button->setIcon(QIcon(pixmap));
        }
    }

    connect(ui->gridsToolButton, &QToolButton::released, this, &QStageViewToolbarWidget::setGridsToolButton);
    connect(ui->qualityBoundBoxToolButton, &QToolButton::released, this,
            &QStageViewToolbarWidget::setQualityBoundBoxToolButton);
    connect(ui->qualityWireframeToolButton, &QToolButton::released, this,
            &QStageViewToolbarWidget::setQualityWireframeToolButton);
    connect(ui->qualityFastQualityToolButton, &QToolButton::released, this,
            &QStageViewToolbarWidget::setQualityFastQualityToolButton);
    connect(ui->qualityHighQualityToolButton, &QToolButton::released, this,
            &QStageViewToolbarWidget::setQualityHighQualityToolButton);
    connect(ui->stageCameraComboBox, &QComboBox::currentIndexChanged, this,
            &QStageViewToolbarWidget::setStageCameraComboBox);
    connect(ui->previousCameraToolButton, &QToolButton::released, this,
            &QStageViewToolbarWidget::setPreviousCameraToolButton);
    connect(ui->nextCameraToolButton, &QToolButton::released, this, &QStageViewToolbarWidget::setNextCameraToolButton);
    connect(ui->stageHomeViewToolButton, &QToolButton::released, this,
            &QStageViewToolbarWidget::setStageHomeViewToolButton);
    connect(ui->stageLookAtViewToolButton, &QToolButton::released, this,
            &QStageViewToolbarWidget::setStageLookAtViewToolButton);
    connect(ui->stageFrameViewToolButton, &QToolButton::released, this,
            &QStageViewToolbarWidget::setStageFrameViewToolButton);
    connect(ui->stageFitViewToolButton, &QToolButton::released, this,
            &QStageViewToolbarWidget::setStageFitViewToolButton);

    // The help texts are attached by searching the child controls, which exist since setupUi.
    initTooltips();
}

// The grid menu is the one menu without a parent, so nothing else would free it.
QStageViewToolbarWidget::~QStageViewToolbarWidget() {
    delete m_gridsMenu;
}

void QStageViewToolbarWidget::initTooltips() {
    logStream() << "QStageViewToolbarWidget::initTooltips\n";
    // Composes title, text and help anchor into one string per entry and stores it as the What's
    // This text of the controls, not as their tooltip property.
    for (const HelpText& entry : kStageViewHelpTexts) {
        QString help;
        // The canvas anchor was never marked for translation and is passed on as it stands. The
        // others go through translate(), which returns the source text when there is no
        // translation.
        QtUtils::composeToolTip(help, QCoreApplication::translate("QStageViewToolbarWidget", entry.title),
                                QCoreApplication::translate("QStageViewToolbarWidget", entry.text),
                                QString::fromLatin1(entry.anchor) == "Canvas_Viewport#View"
                                    ? QString::fromLatin1(entry.anchor)
                                    : QCoreApplication::translate("QStageViewToolbarWidget", entry.anchor));
        // The name is searched among all descendants, and a name that is not found is passed over
        // without a message. After renaming a control in the form, change the table too, or the
        // control loses its help text.
        for (const char* name : entry.controls)
            if (name)
                if (QWidget* control = findChild<QWidget*>(QString::fromLatin1(name)))
                    control->setWhatsThis(help);
    }
}

// A press that reaches the toolbar itself, such as one on the free area between the controls,
// makes its view the active one. Accepting the event keeps it from going on to the parent widget.
void QStageViewToolbarWidget::mousePressEvent(QMouseEvent* event) {
    if (m_view)
        m_view->setActiveView();
    event->accept();
}

// The toolbar paints nothing itself; the child controls draw themselves.
void QStageViewToolbarWidget::paintEvent(QPaintEvent*) {}

// Showing the toolbar does not refresh it; the controls keep what the last updateUI gave them.
void QStageViewToolbarWidget::showEvent(QShowEvent*) {
    logStream() << "QStageViewToolbarWidget::showEvent\n";
}

// --- cameras ---

QStageViewWidget* QStageViewToolbarWidget::stageViewContainer() const {
    // Without a workspace or its GL hub the result is null, even when the toolbar was built with a
    // container. Otherwise the hub's container takes precedence over m_container.
    QWorkspaceWidget* w = currentWorkspace();
    WorkspaceGL* hub = w ? w->gl() : nullptr;
    if (hub && hub->stageViewWidget())
        return hub->stageViewWidget();
    // Until the hub holds the container, the toolbar's own parent is it.
    return hub ? m_container : nullptr;
}

// The view the camera commands act on. A toolbar's own view comes first, so in a layout with
// several views its buttons do not move the camera of the primary view. The result can be null.
QStageGLWidget* QStageViewToolbarWidget::targetView() const {
    if (m_view)
        return m_view;
    QStageViewWidget* container = stageViewContainer();
    return container ? container->primaryGLWidget() : nullptr;
}

// Looks for a camera in three places: the toolbar's own view, the container's primary view, then
// the stage of the current panel. A view that has no camera yet passes the question on to the next
// place; when all three fail the result is null.
std::shared_ptr<StageEntryCamera> QStageViewToolbarWidget::activeCamera() const {
    if (m_view)
        if (std::shared_ptr<StageEntryCamera> camera = m_view->activeCamera())
            return camera;
    if (QStageViewWidget* container = stageViewContainer())
        if (QStageGLWidget* primary = container->primaryGLWidget())
            if (std::shared_ptr<StageEntryCamera> camera = primary->activeCamera())
                return camera;
    // Last resort, which needs no view at all, only a panel with a stage.
    Stage* stage = currentPanelStage();
    return stage ? stage->activeCamera() : nullptr;
}

// Names the active camera by its role on the current panel's stage. The previous and next buttons
// start from this value, not from the chooser's position.
StageCamera QStageViewToolbarWidget::activeCameraType() const {
    Stage* stage = currentPanelStage();
    if (!stage)
        return StageCameraPanel;
    if (m_view) {
        const std::shared_ptr<StageEntryCamera> camera = m_view->activeCamera();
        // Cameras are matched by object identity. The test for null comes first because an empty
        // pointer would equal an empty left camera and give the wrong type; a view without a
        // camera has to end at the panel camera.
        if (camera && camera == stage->leftCamera())
            return StageCameraLeft;
        if (camera && camera == stage->topCamera())
            return StageCameraTop;
        if (camera && camera == stage->frontCamera())
            return StageCameraFront;
        if (camera && camera == stage->editCamera())
            return StageCameraEdit;
        // A camera that is none of the four compared, or no camera at all, counts as the panel
        // camera.
        return StageCameraPanel;
    }
    const StageCamera current = stage->currentStageCamera();
    // With no own view the stage's stored value is used, and a value outside the range from
    // StageCameraEdit to StageCameraFront reads as the panel camera. The test depends on the
    // numeric order of the enum, which is separate from the order of the chooser.
    return current >= StageCameraEdit && current <= StageCameraFront ? current : StageCameraPanel;
}

// Goes through the view when there is one and makes that view active; the stage's stored value is
// set directly just when there is no view. It does not refresh anything, so the callers update the
// workspace afterwards.
void QStageViewToolbarWidget::setActiveCameraType(StageCamera type) {
    if (QStageGLWidget* view = targetView()) {
        view->setActiveCameraType(type);
        view->setActiveView();
    } else if (Stage* stage = currentPanelStage()) {
        stage->setCurrentStageCamera(type);
    }
}

// Common part of the quality handlers: sets the mode on the active camera, marks the panel as
// changed and brings toolbar and viewport up to date. Without a stage or a camera it leaves
// everything unchanged.
void QStageViewToolbarWidget::setCameraQuality(StageEntryCameraRenderMode mode) {
    std::shared_ptr<Panel> panel;
    // A non-null stage also means that panel is filled, so it can be used below without a test of
    // its own.
    if (!currentPanelStage(&panel))
        return;
    std::shared_ptr<StageEntryCamera> camera = activeCamera();
    if (!camera)
        return;
    // The mode belongs to the camera object and not to the toolbar or the view, which is why
    // updateUI can read it back from the camera.
    camera->cameraRenderMode = mode;
    // The quality is saved with the stage: without this a quality change
    // alone would not be saved.
    panel->setChangedSinceSave(true);
    if (m_view)
        m_view->setActiveView();
    // Choosing the current quality again would clear the check mark of its menu item, since a
    // checkable action flips on each choice. This sets the marks from the camera's mode again.
    updateUI();
    if (QWorkspaceWidget* w = currentWorkspace())
        w->updateViewport(false);
}

// Last step of the toggles, run after the setting is written, so that the redraw and the controls
// see the new value. It does nothing without a workspace.
void QStageViewToolbarWidget::refreshWorkspace() {
    if (QWorkspaceWidget* w = currentWorkspace()) {
        w->updateViewport(false);
        w->updateViewportUI();
    }
}

// --- refresh ---

void QStageViewToolbarWidget::updateUI() {
    logStream() << "QStageViewToolbarWidget::updateUI()\n";
    // A camera is looked up only when there is a stage, because the comparisons below read the
    // stage's cameras.
    Stage* stage = currentPanelStage();
    std::shared_ptr<StageEntryCamera> camera = stage ? activeCamera() : nullptr;
    // Stays false when no camera is found, so the width is then judged without the deduction for
    // the overlays group.
    bool panelCamera = false;
    if (camera) {
        panelCamera = camera == stage->panelCamera();
        // The overlay and guide controls concern the panel camera and are hidden for the others;
        // the free width is worked out again below.
        ui->overlaysWidget->setVisible(panelCamera);
        const int slot = qualitySlot(int(camera->cameraRenderMode));
        QToolButton* buttons[4] = {ui->qualityBoundBoxToolButton, ui->qualityWireframeToolButton,
                                   ui->qualityFastQualityToolButton, ui->qualityHighQualityToolButton};
        // Setting all four, and not just the new one, clears the previous mark. With slot -1 no
        // position matches and all marks are cleared.
        for (int i = 0; i < 4; ++i) {
            QtUtils::set(buttons[i], i == slot, true);
            QtUtils::set(m_qualityActions[i], i == slot, true);
        }
        if (slot >= 0)
            ui->qualityMenuButton->setIcon(QIcon(QPixmap(QString::fromLatin1(kQualityIcons[slot]))));
        // The high quality button is not available for an orthographic camera.
        ui->qualityHighQualityToolButton->setEnabled(camera->cameraType != StageEntryCameraTypeOrthographic);

        // Set with the chooser's signal live: a changed index applies the
        // camera again through the chooser's handler.
        int index = -1;
        // The camera is identified by object, and the numbers are the chooser positions with the
        // separator at 2.
        if (camera == stage->panelCamera())
            index = 0;
        else if (camera == stage->editCamera())
            index = 1;
        else if (camera == stage->frontCamera())
            index = 3;
        else if (camera == stage->topCamera())
            index = 4;
        else if (camera == stage->leftCamera())
            index = 5;
        // The chooser signals only a real change of position. If its handler leads back here, the
        // position is already equal, no second signal follows and the cycle ends. An unknown
        // camera keeps -1 and leaves the chooser alone.
        if (index >= 0)
            ui->stageCameraComboBox->setCurrentIndex(index);
        // The ends of the camera order: nothing lies before the panel camera, and stepping stops
        // at the left one.
        ui->previousCameraToolButton->setEnabled(camera != stage->panelCamera());
        ui->nextCameraToolButton->setEnabled(camera != stage->leftCamera());
    }

    // Works from the width at the time of the call and from the camera found above, so it must
    // follow the camera block. It runs without a camera or workspace too.
    const WidthFit fit = widthFit(width(), panelCamera);
    ui->previousCameraToolButton->setVisible(fit.previousNext);
    ui->nextCameraToolButton->setVisible(fit.previousNext);
    ui->qualityMenuButton->setVisible(fit.qualityMenuButton);
    ui->qualityWidget->setVisible(fit.qualityButtons);

    // The check marks below are read through the workspace; without one they keep their last
    // state.
    QWorkspaceWidget* w = currentWorkspace();
    if (!w)
        return;
    WorkspaceGL* hub = w->gl();
    // No hub reads as grids off, just as absent preferences or settings below read as off, so the
    // marks never depend on a null pointer.
    QtUtils::set(ui->gridsToolButton, hub && hub->glWidgetStageCanvasGLSettings().showGrids(), true);
    const StagePreferences* prefs = stagePreferences();
    QtUtils::set(m_navigationOverlayAction, prefs && prefs->showNavigationOverlay(), true);
    QtUtils::set(m_transformOverlayAction, prefs && prefs->showTransformOverlay(), true);
    const ProjectSettings* settings = projectSettings();
    // One index serves both lists, since m_projectActions was given the size of the table. An item
    // placed in the table thus gets its mark without further code here.
    for (size_t i = 0; i < m_projectActions.size(); ++i)
        QtUtils::set(m_projectActions[i], settings && (settings->*kProjectFlags[i].get)(), true);
}

// --- toggles ---

void QStageViewToolbarWidget::ensureCanvasOverlayTextures() {
    QWorkspaceWidget* w = currentWorkspace();
    WorkspaceGL* hub = w ? w->gl() : nullptr;
    Project* project = openProject();
    // The flags decide which texture is needed, so callers must write them before calling this
    // function.
    const ProjectSettings* settings = projectSettings();
    if (!hub || !project || !settings)
        return;
    // Texture name 0 is no texture in OpenGL, so 0 means not generated yet. The foreground flag
    // goes with the texture above and the background flag with the one below; an overlay that is
    // switched off does not ask for its texture.
    const bool missing = (settings->showStageCanvasForgroundOverlay() && hub->glStageCanvasAboveTexture() == 0) ||
                         (settings->showStageCanvasBackgroundOverlay() && hub->glStageCanvasBelowTexture() == 0);
    std::shared_ptr<Panel> panel = project->currentPanel();
    // Generated at the canvas size of the current panel, and skipped when the needed textures
    // exist or there is no panel.
    if (missing && panel)
        hub->generateCanvasStageOverlays(panel, panel->canvasWidth(), panel->canvasHeight());
}

void QStageViewToolbarWidget::toggleProjectFlag(int index) {
    // The index must be a ProjectFlagIndex value; the slots below pass these constants.
    const ProjectFlag& flag = kProjectFlags[index];
    recordStageViewEvent(flag.event);
    // The new value is the opposite of the stored setting and not the check state of the menu
    // item, so the settings remain the one source of truth.
    ProjectSettings* settings = projectSettings();
    if (!currentWorkspace() || !settings)
        return;
    (settings->*flag.set)(!(settings->*flag.get)());
    // Runs after the flag is written because it reads the flag back. Switching the foreground on
    // with no texture yet makes it true, finds texture 0 and generates the overlays before the
    // refresh draws them.
    if (index == kForground || index == kBackground)
        ensureCanvasOverlayTextures();
    refreshWorkspace();
}

// Writes the same value to all listed flags instead of toggling them, so a mixed state becomes
// uniform: with two of nine overlays on, "Show All" leaves nine on.
void QStageViewToolbarWidget::setAllProjectFlags(const std::vector<int>& indices, bool on, const char* event) {
    recordStageViewEvent(event);
    ProjectSettings* settings = projectSettings();
    if (!currentWorkspace() || !settings)
        return;
    // Through a reference: GCC 12's bounds check of the subscript inside the
    // member-pointer call reads a stale register and reports a bogus index.
    for (int index : indices) {
        const ProjectFlag& flag = kProjectFlags[index];
        (settings->*flag.set)(on);
    }
    // Compares the contents of the lists, not their addresses. The textures are checked once after
    // the loop, when both canvas flags are set, and only for switching on; hiding needs no
    // texture.
    if (on && indices == kAllOverlays)
        ensureCanvasOverlayTextures();
    refreshWorkspace();
}

// The grid flag is in the hub's canvas GL settings, not in the project settings, so this button
// has no table row and needs its own handler.
void QStageViewToolbarWidget::setGridsToolButton() {
    recordStageViewEvent("Grids");
    QWorkspaceWidget* w = currentWorkspace();
    WorkspaceGL* hub = w ? w->gl() : nullptr;
    if (!hub)
        return;
    // Must stay a reference: setting the flag on a copy would leave the hub's record unchanged.
    CanvasBaseSettings& settings = hub->glWidgetStageCanvasGLSettings();
    settings.setShowGrids(!settings.showGrids());
    refreshWorkspace();
}

// Show and hide pass the same list and differ in the value and the event name.
void QStageViewToolbarWidget::setShowAllGuidesAction() { setAllProjectFlags(kAllGuides, true, "ShowAllGuides"); }
void QStageViewToolbarWidget::setHideAllGuidesAction() { setAllProjectFlags(kAllGuides, false, "HideAllGuides"); }
// These one-line slots exist because a table row points to a slot without arguments. Each passes
// its own row's index: row kActionSafe, 10, points here and this slot toggles 10.
void QStageViewToolbarWidget::setShowActionSafeRegionAction() { toggleProjectFlag(kActionSafe); }
void QStageViewToolbarWidget::setShowTitleSafeRegionAction() { toggleProjectFlag(kTitleSafe); }
void QStageViewToolbarWidget::setShowCanvasOriginAction() { toggleProjectFlag(kCanvasOrigin); }
void QStageViewToolbarWidget::setShowAllOverlaysAction() { setAllProjectFlags(kAllOverlays, true, "ShowAllOverlays"); }
void QStageViewToolbarWidget::setHideAllOverlaysAction() {
    setAllProjectFlags(kAllOverlays, false, "HideAllOverlays");
}
void QStageViewToolbarWidget::setShowPanelNameAction() { toggleProjectFlag(kPanelName); }
void QStageViewToolbarWidget::setShowPanelTimeCodeAction() { toggleProjectFlag(kPanelTimeCode); }
void QStageViewToolbarWidget::setShowPanelFocalLengthAction() { toggleProjectFlag(kPanelFocalLength); }
void QStageViewToolbarWidget::setShowPanelDialogueAction() { toggleProjectFlag(kPanelDialogue); }
void QStageViewToolbarWidget::setShowPanelActionAction() { toggleProjectFlag(kPanelAction); }
void QStageViewToolbarWidget::setShowPanelCameraAction() { toggleProjectFlag(kPanelCamera); }
void QStageViewToolbarWidget::setShowPanelTagColorAction() { toggleProjectFlag(kPanelTagColor); }
void QStageViewToolbarWidget::setShowCanvasForgroundOverlayAction() { toggleProjectFlag(kForground); }
void QStageViewToolbarWidget::setShowCanvasBackgroundOverlayAction() { toggleProjectFlag(kBackground); }
void QStageViewToolbarWidget::setStageExtrasPushButtonCamerasAction() { toggleProjectFlag(kCameras); }
void QStageViewToolbarWidget::setStageExtrasPushButtonLightsAction() { toggleProjectFlag(kLights); }
void QStageViewToolbarWidget::setStageExtrasPushButtonLocatorsAction() { toggleProjectFlag(kLocators); }
void QStageViewToolbarWidget::setStageExtrasPushButtonDecalsAction() { toggleProjectFlag(kDecals); }
void QStageViewToolbarWidget::setStageExtrasPushButtonInfoOverlayAction() { toggleProjectFlag(kInfoOverlay); }
void QStageViewToolbarWidget::setStageExtrasPushButtonAxisOverlayAction() { toggleProjectFlag(kAxisOverlay); }
void QStageViewToolbarWidget::setStageExtrasPushButtonGridAction() { toggleProjectFlag(kGrid); }

// Same steps as toggleProjectFlag, but on the stage preferences; the event name is given here
// because there is no table row to take it from.
void QStageViewToolbarWidget::setStageExtrasPushButtonNavigationOverlayAction() {
    recordStageViewEvent("ExtrasNavigationOverlay");
    StagePreferences* prefs = stagePreferences();
    if (!currentWorkspace() || !prefs)
        return;
    prefs->setShowNavigationOverlay(!prefs->showNavigationOverlay());
    refreshWorkspace();
}

// Counterpart of the navigation overlay for the "Object Position Overlay" item, also kept in the
// stage preferences.
void QStageViewToolbarWidget::setStageExtrasPushButtonTransformOverlayAction() {
    recordStageViewEvent("ExtrasTransformOverlay");
    StagePreferences* prefs = stagePreferences();
    if (!currentWorkspace() || !prefs)
        return;
    prefs->setShowTransformOverlay(!prefs->showTransformOverlay());
    refreshWorkspace();
}

void QStageViewToolbarWidget::runOverlaysGuidesDialog(int tab) {
    // The dialog is a local object and is gone when this function returns, so running it must be
    // finished by then.
    QProjectOverlaysGuidesDialog dialog(nullptr);
    // The tab is chosen before the dialog runs, so it opens on the right page: 0 for overlays, 1
    // for guides.
    dialog.setTab(tab);
    // Runs through the workspace when there is one; without it the dialog starts its own modal
    // loop, so the settings item still works.
    if (QWorkspaceWidget* w = currentWorkspace())
        w->runDialog(dialog);
    else
        dialog.exec();
}

void QStageViewToolbarWidget::setPanelOverlaysSettingsAction() {
    recordStageViewEvent("PanelOverlaysSettings");
    runOverlaysGuidesDialog(0);
}

void QStageViewToolbarWidget::setPanelGuidesSettingsAction() {
    recordStageViewEvent("PanelGuidesSettings");
    runOverlaysGuidesDialog(1);
}

// --- quality and cameras ---

void QStageViewToolbarWidget::setQualityBoundBoxToolButton() {
    // The event is recorded here and not in setCameraQuality, which has no event name to tell the
    // four qualities apart.
    recordStageViewEvent("QualityBoundBox");
    setCameraQuality(StageEntryCameraRenderModeBoundingBox);
}

void QStageViewToolbarWidget::setQualityWireframeToolButton() {
    recordStageViewEvent("QualityWireframe");
    setCameraQuality(StageEntryCameraRenderModeWireframe);
}

void QStageViewToolbarWidget::setQualityFastQualityToolButton() {
    recordStageViewEvent("QualityFastQuality");
    setCameraQuality(StageEntryCameraRenderModeFast);
}

void QStageViewToolbarWidget::setQualityHighQualityToolButton() {
    recordStageViewEvent("QualityHighQuality");
    setCameraQuality(StageEntryCameraRenderModeHigh);
}

// Runs for the user's choice and also when updateUI moves the chooser to another position, so a
// camera changed elsewhere is recorded as a "StageCamera" event too.
void QStageViewToolbarWidget::setStageCameraComboBox(int index) {
    logStream() << "QStageViewToolbarWidget::setStageCameraComboBox " << index << "\n";
    recordStageViewEvent("StageCamera");
    // Position 4, for example, gives the top camera, which is then set on the target view.
    setActiveCameraType(cameraForIndex(index));
    if (QWorkspaceWidget* w = currentWorkspace()) {
        w->updateViewportUI();
        w->updateViewport(false);
    }
}

void QStageViewToolbarWidget::setPreviousCameraToolButton() {
    recordStageViewEvent("PreviousCamera");
    // Starts from the camera in use: with the front camera active this sets the editing camera. At
    // the panel camera it sets the panel camera again.
    setActiveCameraType(previousCamera(activeCameraType()));
    if (QWorkspaceWidget* w = currentWorkspace()) {
        w->updateViewportUI();
        w->updateViewport(false);
    }
}

void QStageViewToolbarWidget::setNextCameraToolButton() {
    recordStageViewEvent("NextCamera");
    // With the top camera active this sets the left camera. The chooser is not touched here; it
    // follows when updateUI next reads the camera.
    setActiveCameraType(nextCamera(activeCameraType()));
    if (QWorkspaceWidget* w = currentWorkspace()) {
        w->updateViewportUI();
        w->updateViewport(false);
    }
}

void QStageViewToolbarWidget::setStageHomeViewToolButton() {
    recordStageViewEvent("HomeView");
    // Resetting needs a view but no selection, so unlike lookView it does not ask for the stage.
    if (QStageGLWidget* view = targetView()) {
        view->setActiveView();
        view->cameraHomeView();
    }
}

// Shared by the look-at, frame and fit buttons. The mode arrives as an int and must be a
// QStageGLWidget::CameraLookMode value, since it is cast back without a check.
void QStageViewToolbarWidget::lookView(int mode, const char* event) {
    recordStageViewEvent(event);
    Stage* stage = currentPanelStage();
    QStageGLWidget* view = targetView();
    // Both are needed: the stage tells what is selected, and the view moves the camera.
    if (!stage || !view)
        return;
    view->setActiveView();
    const auto lookMode = QStageGLWidget::CameraLookMode(mode);
    // With nothing selected the whole stage is used instead, so the buttons still have a target.
    if (!stage->stageEntriesSelected().empty())
        view->cameraLookSelectedView(lookMode);
    else
        view->cameraLookAllView(lookMode);
}

// The three slots differ just in look mode and event name.
void QStageViewToolbarWidget::setStageLookAtViewToolButton() { lookView(QStageGLWidget::CameraLookAt, "LookAtView"); }
void QStageViewToolbarWidget::setStageFrameViewToolButton() { lookView(QStageGLWidget::CameraFrame, "FrameView"); }
void QStageViewToolbarWidget::setStageFitViewToolButton() { lookView(QStageGLWidget::CameraFit, "FitView"); }
