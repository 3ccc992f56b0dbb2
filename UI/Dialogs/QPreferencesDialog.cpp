/*
 * Shows the application, canvas and stage preferences in one form and writes them back. updateUI
 * fills the controls from the preferences with their signals blocked, and setResults reads the
 * controls into the preferences; combo boxes translate between rows and stored values through
 * tables shared by both directions. Because blocked signals run no slots, updateUI also sets
 * paired sliders, status text and enabled states itself. setResults does more than store: it
 * applies shortcut edits, passes the panel limit to the panel manager, rebuilds stage views and
 * restarts tablet handling. The running workspace is reached through g_customApplication, and a
 * missing application or workspace skips those live updates.
 */
#include "UI/Dialogs/QPreferencesDialog.h"
#include "ui_QPreferencesDialog.h"

#include "App/App/Preferences/ApplicationPreferences.h"
#include "App/App/Preferences/CanvasPreferences.h"
#include "App/App/Preferences/StagePreferences.h"
#include "App/App/ProjectPanelManager.h"
#include "Core/Log.h"
#include "UI/Dialogs/DialogPictures.h"
#include "UI/Dialogs/QShortcutEditorWidget.h"
#include "UI/Dialogs/SettingsSwatch.h"
#include "UI/QCustomApplication.h"
#include "UI/QtUtils.h"
#include "UI/Workspaces/QCanvasViewWidget.h"
#include "UI/Workspaces/QWorkspaceMenuBar.h"
#include "UI/Workspaces/QStageViewWidget.h"
#include "UI/Workspaces/QWorkspaceWidget.h"
#include "UI/Workspaces/WorkspaceGL.h"

#include <QDesktopServices>
#include <QGuiApplication>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <iterator>
#include <vector>

namespace {

// The value each row of a combo stores, row by row as the form lists them.
using RowValues = std::vector<int>;
// The position in a table is the combo's row, so the tables must change together with the rows of
// the form. In kUndoLimit, for example, a limit of 20 is row 3.
const RowValues kMaximumOpenPanels{1, 3, 5, 10, 20, 50, 100};
const RowValues kUndoLimit{1, 5, 10, 20, 30, 50, 100};
// Here the stored value equals the row number, which is why this table also serves several enum
// settings, such as the touch modes and the brush overlay mode.
const RowValues kOffOn{0, 1};
// The reverse of kOffOn: row 0 stores 1. Using the wrong one of the two for a combo would invert
// its setting without any error.
const RowValues kOnOff{1, 0};
const RowValues kYesNo{1, 0};
const RowValues kCanvasSingleScrollWheel{CanvasScrollWheelDisable, CanvasScrollWheelZoom, CanvasScrollWheelPan};
const RowValues kCanvasSplitScrollWheel{CanvasScrollWheelDisable, CanvasScrollWheelZoom, CanvasScrollWheelPan,
                                        CanvasScrollWheelPanelScroll};
// Matches the order in which the constructor adds the canvas buffer rows: the system default, off,
// on.
const RowValues kDoubleBuffer{DoubleBufferSystem, DoubleBufferOff, DoubleBufferOn};
const RowValues kPixelDoubling{PixelDoublingOff, PixelDoublingOn};
// Row 1 is the entry the constructor labels as tablet events through Qt; it is stored as
// TabletDriverSupportCocoa.
const RowValues kTabletDriverSupport{TabletDriverSupportNone, TabletDriverSupportCocoa};
// The values are in seconds, so row 1 is 300, five minutes, and the last row is 7200, two hours.
const RowValues kAutoSaveSeconds{0, 300, 600, 1200, 1800, 2700, 3600, 7200};

// Selects the row that stores value, signals blocked; a value no row
// stores leaves the row the combo shows.
void select(QComboBox* combo, const RowValues& rows, int value) {
    // An undo limit of 15 is in no row of kUndoLimit, so the loop ends without touching the combo,
    // and setResults would then store the value of the row being shown.
    for (size_t row = 0; row < rows.size(); ++row)
        if (rows[row] == value) {
            // The final true blocks the combo's signals, so whatever depends on the selection has
            // to be updated by the caller.
            QtUtils::set(combo, int(row), true);
            return;
        }
}

// Chosen for settings whose getter returns bool; the tables hold 0 and 1 for them, so the flag is
// looked up as a number.
void select(QComboBox* combo, const RowValues& rows, bool value) { select(combo, rows, value ? 1 : 0); }

// The value of the row the combo shows; fallback while it shows none.
int valueOf(const QComboBox* combo, const RowValues& rows, int fallback = 0) {
    // currentIndex is -1 without a selection. The upper check covers a combo with more rows than
    // its table, which would otherwise read past the end of the vector.
    const int row = combo->currentIndex();
    return row >= 0 && size_t(row) < rows.size() ? rows[size_t(row)] : fallback;
}

// Any nonzero value counts as on, and a combo without a selection reads as off, because the
// fallback is 0.
bool flagOf(const QComboBox* combo, const RowValues& rows) { return valueOf(combo, rows) != 0; }

// toStdString encodes the text as UTF-8, matching the fromStdString calls in updateUI. The text is
// taken as typed, without trimming or checking.
std::string utf8(const QLineEdit* edit) { return edit->text().toStdString(); }

} // namespace

// The order matters: the form is set up first, then rows and the shortcut layout are added, then
// the controls are filled, and the slots are connected last.
QPreferencesDialog::QPreferencesDialog(QWidget* parent)
    : QDialog(parent), m_ui(std::make_unique<Ui_PreferencesDialog>()) {
    m_ui->setupUi(this);
    Ui_PreferencesDialog& ui = *m_ui;
    // Rows from the form are dropped so that the two added below become rows 0 and 1, as
    // kTabletDriverSupport and tabletStatusCode expect.
    ui.generalTabletDriverSupportComboBox->clear();
    // The pen's events come through Qt from the window system the program
    // runs on: the row names it.
    const QString windowSystem =
        QGuiApplication::platformName() == QLatin1String("wayland") ? tr("Wayland") : tr("X11");
    ui.generalTabletDriverSupportComboBox->addItems(
        {tr("None"), tr("%1 Tablet Events through Qt (Default)").arg(windowSystem)});
    // The window system's name makes the row longer than the form's width.
    ui.generalTabletDriverSupportComboBox->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    QtUtils::setFixedWidthForText(ui.generalTabletDriverSupportComboBox, 250);

    // Hidden controls are still filled by updateUI and read by setResults, so the mode and sample
    // buffering combos have to stay in the form.
    ui.tabletDriverSupportModeWidget->hide();
    ui.generalTabletDriverSampleBufferingWidget->hide();
    ui.generalTabletDriverSampleBufferingWidget->setEnabled(false);

    // A button with the reset role neither accepts nor rejects the dialog, so it needs the
    // connection of its own made below.
    m_resetButton = ui.buttonBox->addButton(tr("Reset Application Preferences"), QDialogButtonBox::ResetRole);
    ui.privacyShareUsageWidget->show();
    ui.canvasBufferComboBox->addItems({tr("Default (System's Optimal Performance)"), tr("Off (Default)"), tr("On")});
    // The VSync rows cannot be changed by the user, yet their combos are still filled and written
    // back like the others.
    ui.canvasVSyncWidget->setEnabled(false);
    ui.stageVSyncWidget->setEnabled(false);
    ui.stagePixelDoublingComboBox->setEnabled(true);
    // The layout attaches itself to the tab, which owns it. updateUI fetches it with layout() and
    // uses it unchecked, so it must exist before the first call.
    new QVBoxLayout(ui.shortcutsTab);

    // Without an application or its preferences the controls keep the form's own values, and no
    // shortcut editor is made.
    if (g_customApplication && g_customApplication->preferences())
        updateUI(*g_customApplication->preferences());
    DialogPictures::setHeaderPicture(ui.titleLabel, QCustomApplication::devicePixelRatio(this));

    // After the first updateUI, so that filling the controls runs no slot.
    connect(m_resetButton, &QAbstractButton::clicked, this, &QPreferencesDialog::setResetAllSettingsPushButton);
    connect(ui.buttonBox, &QDialogButtonBox::helpRequested, this, &QPreferencesDialog::setHelpRequested);
    connect(ui.canvasExteriorColourToolButton, &QAbstractButton::clicked, this,
            &QPreferencesDialog::setCanvasExteriorColourToolButton);
    connect(ui.stageExteriorColourToolButton, &QAbstractButton::clicked, this,
            &QPreferencesDialog::setStageExteriorColourToolButton);
    // The opacity and handle scale controls come in pairs, a spin box and a slider, with a slot in
    // each direction. The slots set their partner with signals blocked, so a change crosses over
    // once and does not come back.
    connect(ui.canvasExteriorOpacityDoubleSpinBox, &QDoubleSpinBox::valueChanged, this,
            &QPreferencesDialog::setCanvasExteriorOpacityDoubleSpinBox);
    connect(ui.canvasToolHandleScaleDoubleSpinBox, &QDoubleSpinBox::valueChanged, this,
            &QPreferencesDialog::setCanvasToolHandleScaleDoubleSpinBox);
    connect(ui.stageExteriorOpacityDoubleSpinBox, &QDoubleSpinBox::valueChanged, this,
            &QPreferencesDialog::setStageExteriorOpacityDoubleSpinBox);
    connect(ui.canvasExteriorOpacityHorizontalSlider, &QSlider::valueChanged, this,
            &QPreferencesDialog::setCanvasExteriorOpacityHorizontalSlider);
    connect(ui.canvasToolHandleScaleHorizontalSlider, &QSlider::valueChanged, this,
            &QPreferencesDialog::setCanvasToolHandleScaleHorizontalSlider);
    connect(ui.stageExteriorOpacityHorizontalSlider, &QSlider::valueChanged, this,
            &QPreferencesDialog::setStageExteriorOpacityHorizontalSlider);
    // The new row is passed on as a status code. That works because rows 0 and 1 are the same
    // numbers as the codes for None and for TabletDriverSupportCocoa.
    connect(ui.generalTabletDriverSupportComboBox, &QComboBox::currentIndexChanged, this,
            &QPreferencesDialog::setTabletActiveDisplay);
    connect(ui.developmentFeaturesComboBox, &QComboBox::currentIndexChanged, this,
            &QPreferencesDialog::setDevelopmentFeaturesComboBox);
    connect(ui.debugTextOuputComboBox, &QComboBox::currentIndexChanged, this,
            &QPreferencesDialog::setDebugTextOuputComboBox);
}

QPreferencesDialog::~QPreferencesDialog() = default;

// Turns the stored driver into an index for the status table in setTabletActiveDisplay. Codes 0
// and 1 are also combo rows, while 2 and 3 have none; a driver not listed here counts as 0,
// inactive.
int QPreferencesDialog::tabletStatusCode(int tabletDriverSupport) {
    switch (tabletDriverSupport) {
    case TabletDriverSupportCocoa:
        return 1;
    case TabletDriverSupportWinTab:
        return 2;
    case TabletDriverSupportQt:
        return 3;
    default:
        return 0;
    }
}

// Can be called again on a filled dialog, as the reset does. Edits not yet stored by setResults
// are replaced, including those in the shortcut editor.
void QPreferencesDialog::updateUI(const ApplicationPreferences& preferences) {
    Ui_PreferencesDialog& ui = *m_ui;
    QLayout* shortcutsLayout = ui.shortcutsTab->layout();
    // The editor is given its menus when it is constructed, so it is replaced rather than
    // refreshed. The old one leaves the layout and is deleted first, which keeps a single editor
    // in the tab.
    if (m_shortcutEditor) {
        shortcutsLayout->removeWidget(m_shortcutEditor);
        delete m_shortcutEditor;
        m_shortcutEditor = nullptr;
    }
    std::vector<QMenu*> menus;
    std::vector<QString> labels;
    QWorkspaceWidget* workspace = g_customApplication ? g_customApplication->currentWorkSpaceWidget() : nullptr;
    // Without a workspace or menu bar both lists stay empty, and the editor is still created from
    // them.
    if (QWorkspaceMenuBar* bar = workspace ? workspace->workspaceMenuBar() : nullptr) {
        bar->shortcutMenus(menus);
        bar->shortcutMenuLabels(labels);
    }
    m_shortcutEditor = new QShortcutEditorWidget(menus, labels, ui.shortcutsTab);
    shortcutsLayout->addWidget(m_shortcutEditor);

    // Both records are dereferenced unchecked, so the preferences must hold a canvas and a stage
    // record.
    const CanvasPreferences& canvas = *preferences.canvas();
    const StagePreferences& stage = *preferences.stage();

    // General.
    select(ui.generalMaximumOpenPanelsComboBox, kMaximumOpenPanels, preferences.maximumOpenPanels());
    select(ui.generalUndoLimitComboBox_2, kUndoLimit, preferences.undoLimit());
    select(ui.generalTooltipsDisplayComboBox, kOffOn, preferences.tooltipsDisplay());
    // Any mode other than TabletDriverModeAlternative shows as row 0.
    QtUtils::set(ui.tabletDriverSupportModeComboBox,
                 preferences.tabletDriverMode() == TabletDriverModeAlternative ? 1 : 0, true);
    // Row 0 means buffering is on and row 1 off, the opposite of kOffOn; setResults reads the
    // combo the same way round.
    QtUtils::set(ui.generalTabletDriverSampleBufferingComboBox,
                 preferences.tabletDriverSampleBuffing() != TabletDriverSampleBuffingOff ? 0 : 1, true);
    QtUtils::set(ui.tabletDriverOffsetXDoubleSpinBox, double(preferences.tabletDriverOffset().x), true);
    QtUtils::set(ui.tabletDriverOffsetYDoubleSpinBox, double(preferences.tabletDriverOffset().y), true);
    select(ui.privacyShareUsageComboBox, kOnOff, preferences.privacyShareUsage());

    // Canvas.
    m_canvasExteriorColour = canvas.exteriorColor();
    SettingsSwatch::paint(ui.canvasExteriorColourToolButton, m_canvasExteriorColour);
    // Slider and spin box are set separately, because blocked signals keep the slots from linking
    // them. An opacity of 0.375 puts the slider at 37 and the spin box at 37.5, so the fraction is
    // not lost by opening the dialog.
    QtUtils::set(ui.canvasExteriorOpacityHorizontalSlider, int(canvas.exteriorOpacity() * 100.0f), true);
    QtUtils::set(ui.canvasExteriorOpacityDoubleSpinBox, double(canvas.exteriorOpacity()) * 100.0, true);
    // This slider counts tens of percent while its spin box counts percent: a scale of 1.5 gives
    // 15 on the slider and 150 in the spin box.
    QtUtils::set(ui.canvasToolHandleScaleHorizontalSlider, int(canvas.toolHandleScale() * 10.0f), true);
    QtUtils::set(ui.canvasToolHandleScaleDoubleSpinBox, double(canvas.toolHandleScale()) * 100.0, true);
    select(ui.canvasBrushOverlayComboBox, kOffOn, int(canvas.brushOverlayMode()));
    select(ui.canvasSingleScrollWheelComboBox, kCanvasSingleScrollWheel, int(canvas.singleScrollWheelMode()));
    select(ui.canvasSplitScrollWheelComboBox, kCanvasSplitScrollWheel, int(canvas.splitScrollWheelMode()));
    select(ui.canvasTouchComboBox, kOffOn, int(canvas.touchMode()));
    select(ui.canvasVSyncComboBox, kOffOn, canvas.VSync());
    // The row number is the multisampling level.
    select(ui.canvasAntialiasingComboBox, RowValues{0, 1, 2, 3}, int(canvas.antialiasing()));
    select(ui.canvasBufferComboBox, kDoubleBuffer, int(canvas.doubleBuffer()));

    // Stage.
    m_stageExteriorColour = stage.exteriorColor();
    SettingsSwatch::paint(ui.stageExteriorColourToolButton, m_stageExteriorColour);
    QtUtils::set(ui.stageExteriorOpacityHorizontalSlider, int(stage.exteriorOpacity() * 100.0f), true);
    QtUtils::set(ui.stageExteriorOpacityDoubleSpinBox, double(stage.exteriorOpacity()) * 100.0, true);
    select(ui.stageScrollWheelComboBox, kOffOn, int(stage.scrollWheelMode()));
    select(ui.stageTouchComboBox, kOffOn, int(stage.touchMode()));
    // The two camera multipliers are shown as stored, without the percent conversion used for the
    // opacities.
    QtUtils::set(ui.stageCameraMovementOverlayMultDoubleSpinBox, double(stage.cameraMovementOverlayMult()), true);
    QtUtils::set(ui.stageCameraMovementCursorMultDoubleSpinBox, double(stage.cameraMovementCursorMult()), true);
    select(ui.stageVSyncComboBox, kOffOn, stage.vSync());
    select(ui.stageHighQualityRenderingComboBox, kOffOn, stage.highQualityRenderingOverride());
    select(ui.stagePixelDoublingComboBox, kPixelDoubling, int(stage.pixelDoubling()));
    select(ui.stagePersistentStageLayerBufferComboBox, kOnOff, stage.persistentStageLayerBuffer());

    // Files and assets.
    select(ui.fileAutoSavePreviousPanelComboBox, kOnOff, preferences.autoSaveOnPanelChange());
    select(ui.assetsUseAlembicComboBox, kOffOn, preferences.assetsUseAlembic());
    select(ui.assetsImagePreviewsComboBox, kOffOn, preferences.assetsImagePreviews());
    QtUtils::set(ui.assetsObjUnitScaledoubleSpinBox, double(preferences.assetsObjUnitScale()), true);
    QtUtils::set(ui.assets3dsUnitScaledoubleSpinBox, double(preferences.assets3dsUnitScale()), true);
    select(ui.assets3dsMergeGeometryComboBox, kOffOn, preferences.assetsMergeGeometry());
    QtUtils::set(ui.pythonInitScriptLineEdit, QString::fromStdString(preferences.pythonInitScript()), true);
    QtUtils::set(ui.pythonCustomPythonPathLineEdit, QString::fromStdString(preferences.pythonCustomPythonPath()), true);
    select(ui.pythonLoadBonusToolsComboBox, kYesNo, preferences.pythonLoadBonusTools());
    QtUtils::set(ui.dazLibraryDirectoryLineEdit, QString::fromStdString(preferences.dazLibraryDirectory()), true);

    // Development. The three gated getters read as off while development
    // features are off, and the rows show what they read.
    select(ui.developmentFeaturesComboBox, kOffOn, preferences.showDevelopmentFeatures());
    select(ui.generalTouchGesturesComboBox, kOffOn, preferences.touchGestures());
    select(ui.strictGLFinishComboBox, kYesNo, preferences.strictGLFinish());
    select(ui.fileValidateSavedFilesComboBox, kYesNo, preferences.validateSavedFiles());
    select(ui.fileAutoSaveComboBox, kAutoSaveSeconds, preferences.autoSaveSeconds());
    select(ui.fileConfirmAutoSaveComboBox, kYesNo, preferences.autoSaveConfirm());
    select(ui.debugTextOuputComboBox, kOffOn, preferences.debugTextOuputActive());
    QtUtils::set(ui.debugTextOuputDirectoryLineEdit, QString::fromStdString(preferences.debugTextOuputDirectory()),
                 true);

    // A source without a row (WinTab, Qt events) leaves the combo without a
    // selection.
    const int code = tabletStatusCode(int(preferences.tabletDriverSupport()));
    // The combo has two rows, so codes 2 and 3 give -1 and clear the selection. setResults takes
    // that empty selection as a sign to keep the stored driver.
    QtUtils::set(ui.generalTabletDriverSupportComboBox, code < ui.generalTabletDriverSupportComboBox->count() ? code : -1,
                 true);
    // Gets the code and not the row, so a driver without a row still has its own status shown. The
    // call is made here because the blocked combo does not trigger it.
    setTabletActiveDisplay(code);

    // Repeats what the slots of the two combos do on a user's change, since filling the combos
    // above did not run them.
    ui.developmentFeaturesWidget->setEnabled(preferences.showDevelopmentFeatures());
    ui.debugTextOuputDirectoryWidget->setEnabled(preferences.debugTextOuputActive());
}

// Stores the controls in the given preferences and brings the running workspace up to date. It
// closes nothing and writes no file itself; like updateUI, it needs both the canvas and the stage
// record to be present.
void QPreferencesDialog::setResults(ApplicationPreferences& preferences) {
    const Ui_PreferencesDialog& ui = *m_ui;
    // There is no editor if updateUI has never run, for instance when the dialog was built without
    // preferences.
    if (m_shortcutEditor)
        m_shortcutEditor->applyChanges();

    CanvasPreferences& canvas = *preferences.canvas();
    StagePreferences& stage = *preferences.stage();
    // The casts rely on the row tables holding valid enum values; a combo without a selection is
    // cast from the fallback 0.
    canvas.setSingleScrollWheelMode(CanvasScrollWheelMode(valueOf(ui.canvasSingleScrollWheelComboBox, kCanvasSingleScrollWheel)));
    canvas.setSplitScrollWheelMode(CanvasScrollWheelMode(valueOf(ui.canvasSplitScrollWheelComboBox, kCanvasSplitScrollWheel)));
    canvas.setBrushOverlayMode(CanvasBrushOverlayMode(valueOf(ui.canvasBrushOverlayComboBox, kOffOn)));
    stage.setScrollWheelMode(StageScrollWheelMode(valueOf(ui.stageScrollWheelComboBox, kOffOn)));
    canvas.setTouchMode(TouchMode(valueOf(ui.canvasTouchComboBox, kOffOn)));
    stage.setTouchMode(TouchMode(valueOf(ui.stageTouchComboBox, kOffOn)));
    preferences.setTouchGestures(flagOf(ui.generalTouchGesturesComboBox, kOffOn));
    preferences.setPrivacyShareUsage(flagOf(ui.privacyShareUsageComboBox, kOnOff));
    // The row number is itself the level, and max turns the -1 of an empty combo into level 0.
    canvas.setAntialiasing(CanvasAntialiasing(std::max(0, ui.canvasAntialiasingComboBox->currentIndex())));
    canvas.setDoubleBuffer(DoubleBuffer(valueOf(ui.canvasBufferComboBox, kDoubleBuffer)));
    canvas.setVSync(flagOf(ui.canvasVSyncComboBox, kOffOn));
    // Taken from the member, where the colour slot keeps the choice; the button only displays it.
    canvas.setExteriorColor(m_canvasExteriorColour);
    // The spin box is read because the slider holds whole steps only: 37.5 is stored as 0.375,
    // where the slider would give 0.37.
    canvas.setExteriorOpacity(float(ui.canvasExteriorOpacityDoubleSpinBox->value() / 100.0));
    canvas.setToolHandleScale(float(ui.canvasToolHandleScaleDoubleSpinBox->value() / 100.0));

    stage.setExteriorColor(m_stageExteriorColour);
    stage.setExteriorOpacity(float(ui.stageExteriorOpacityDoubleSpinBox->value() / 100.0));
    // The stage views showing rebuild their render targets at the new size.
    const PixelDoubling previousDoubling = stage.pixelDoubling();
    stage.setPixelDoubling(PixelDoubling(valueOf(ui.stagePixelDoublingComboBox, kPixelDoubling, PixelDoublingOff)));
    // Compares with the value saved before the setter ran, so accepting the dialog with this
    // setting unchanged does not rebuild the views.
    if (stage.pixelDoubling() != previousDoubling) {
        QWorkspaceWidget* current = g_customApplication ? g_customApplication->currentWorkSpaceWidget() : nullptr;
        WorkspaceGL* gl = current ? current->gl() : nullptr;
        // Only a workspace that is in stage mode has its views rebuilt; in other modes the setting
        // is just stored.
        if (QStageViewWidget* views = gl ? gl->stageViewWidget() : nullptr)
            if (current->viewportMode() == ViewportModeStage)
                views->forceRebuild();
    }
    stage.setHighQualityRenderingOverride(flagOf(ui.stageHighQualityRenderingComboBox, kOffOn));
    stage.setCameraMovementOverlayMult(float(ui.stageCameraMovementOverlayMultDoubleSpinBox->value()));
    stage.setCameraMovementCursorMult(float(ui.stageCameraMovementCursorMultDoubleSpinBox->value()));
    stage.setPersistentStageLayerBuffer(flagOf(ui.stagePersistentStageLayerBufferComboBox, kOnOff));
    stage.setVSync(flagOf(ui.stageVSyncComboBox, kOffOn));

    // The fallback is 1, the smallest entry of the table, so an empty combo does not set a limit
    // of 0 panels. The undo limit below is read the same way.
    const int maximumOpenPanels = valueOf(ui.generalMaximumOpenPanelsComboBox, kMaximumOpenPanels, 1);
    preferences.setMaximumOpenPanels(maximumOpenPanels);
    // Hands the new limit to the running manager at once, with the same number that was stored.
    if (ProjectPanelManager* manager = g_customApplication ? g_customApplication->projectPanelManager() : nullptr)
        manager->setMaximumLoadedPanels(maximumOpenPanels);
    preferences.setUndoLimit(valueOf(ui.generalUndoLimitComboBox_2, kUndoLimit, 1));
    preferences.setTooltipsDisplay(flagOf(ui.generalTooltipsDisplayComboBox, kOffOn));
    // An empty selection stands for a stored driver that has no row. Without this check valueOf
    // would return 0, and accepting the dialog would overwrite that driver.
    if (ui.generalTabletDriverSupportComboBox->currentIndex() >= 0)
        preferences.setTabletDriverSupport(TabletDriverSupport(valueOf(ui.generalTabletDriverSupportComboBox, kTabletDriverSupport)));
    // The reverse of the mapping in updateUI: row 0 is on, and any other index, including -1, is
    // off.
    preferences.setTabletDriverSampleBuffing(TabletDriverSampleBuffing(
        ui.generalTabletDriverSampleBufferingComboBox->currentIndex() == 0 ? TabletDriverSampleBuffingOn
                                                                          : TabletDriverSampleBuffingOff));
    preferences.setTabletDriverMode(TabletDriverMode(valueOf(ui.tabletDriverSupportModeComboBox, kOffOn)));

    QWorkspaceWidget* workspace = g_customApplication ? g_customApplication->currentWorkSpaceWidget() : nullptr;
    // Restarts tablet handling after the driver, buffering and mode have been stored. Both views
    // are told to stop, then only the one that belongs to the current viewport mode is told to
    // start; in any other mode neither is started.
    if (WorkspaceGL* gl = workspace ? workspace->gl() : nullptr) {
        if (QCanvasViewWidget* view = gl->canvasViewWidget()) {
            view->stopTabletEventHandler();
            if (workspace->viewportMode() == ViewportModeCanvas)
                view->startTabletEventHandler();
        }
        if (QStageViewWidget* views = gl->stageViewWidget()) {
            views->stopTabletEventHandler();
            if (workspace->viewportMode() == ViewportModeStage)
                views->startTabletEventHandler();
        }
    }

    preferences.setTabletDriverOffset(G3D::Vector2(float(ui.tabletDriverOffsetXDoubleSpinBox->value()),
                                                   float(ui.tabletDriverOffsetYDoubleSpinBox->value())));
    preferences.setAssetsUseAlembic(flagOf(ui.assetsUseAlembicComboBox, kOffOn));
    preferences.setAssetsImagePreviews(flagOf(ui.assetsImagePreviewsComboBox, kOffOn));
    preferences.setAssets3dsUnitScale(float(ui.assets3dsUnitScaledoubleSpinBox->value()));
    preferences.setAssetsObjUnitScale(float(ui.assetsObjUnitScaledoubleSpinBox->value()));
    preferences.setAssetsMergeGeometry(flagOf(ui.assets3dsMergeGeometryComboBox, kOffOn));
    // Stores the seconds from the table, not the row: row 2 gives 600. An empty combo gives 0.
    preferences.setAutoSaveSeconds(valueOf(ui.fileAutoSaveComboBox, kAutoSaveSeconds));
    preferences.setAutoSaveOnPanelChange(flagOf(ui.fileAutoSavePreviousPanelComboBox, kOnOff));
    preferences.setPythonInitScript(utf8(ui.pythonInitScriptLineEdit));
    preferences.setPythonCustomPythonPath(utf8(ui.pythonCustomPythonPathLineEdit));
    preferences.setPythonLoadBonusTools(flagOf(ui.pythonLoadBonusToolsComboBox, kYesNo));
    preferences.setAutoSaveConfirm(flagOf(ui.fileConfirmAutoSaveComboBox, kYesNo));
    preferences.setValidateSavedFiles(flagOf(ui.fileValidateSavedFilesComboBox, kYesNo));
    // The switches below only disable widgets in the form. Their contents are still read, so the
    // debug output directory is kept even while debug output is off.
    preferences.setShowDevelopmentFeatures(flagOf(ui.developmentFeaturesComboBox, kOffOn));
    preferences.setDebugTextOuputActive(flagOf(ui.debugTextOuputComboBox, kOffOn));
    preferences.setDebugTextOuputDirectory(utf8(ui.debugTextOuputDirectoryLineEdit));
    preferences.setDazLibraryDirectory(utf8(ui.dazLibraryDirectoryLineEdit));
    preferences.setStrictGLFinish(flagOf(ui.strictGLFinishComboBox, kYesNo));
}

// Shows the state of the tablet driver for a status code, which comes from updateUI or from the
// row the user has just chosen.
void QPreferencesDialog::setTabletActiveDisplay(int code) {
    logStream() << "QPreferencesDialog::setTabletActiveDisplay " << code << "\n";
    Ui_PreferencesDialog& ui = *m_ui;
    // Done before the range check, so the touch rows are disabled for every code, even one that
    // shows no status.
    ui.canvasTouchWidget->setEnabled(false);
    ui.stageTouchWidget->setEnabled(false);
    // One status line: its text, its style sheet, and whether it turns the sample buffering row
    // off. QT_TR_NOOP only marks the text for translation; tr looks it up when the label is set.
    struct Status {
        const char* text;
        const char* style;
        bool disablesSampleBuffering;
    };
    // Light tones of grey, green and red: they read on the dark dialog.
    static const Status kStatus[] = {
        {QT_TR_NOOP("Inactive."), "color: #a0a0a0;", true},
        {QT_TR_NOOP("Driver Supported."), "color: #33cc33;", true},
        {QT_TR_NOOP("Driver Not Supported."), "color: #ff7777;", true},
        {QT_TR_NOOP("Driver Not Supported."), "color: #ff7777;", false},
    };
    // Catches the -1 that the combo sends when its selection is cleared; the label then keeps its
    // previous text and colour.
    if (code < 0 || code >= int(std::size(kStatus)))
        return;
    const Status& status = kStatus[code];
    ui.generalTabletDriverActiveLabel->setText(tr(status.text));
    ui.generalTabletDriverActiveLabel->setStyleSheet(QString::fromLatin1(status.style));
    ui.tabletDriverSupportModeWidget->setEnabled(false);
    // Code 3 leaves the row as it is; nothing here enables it again, so it stays disabled from the
    // constructor on.
    if (status.disablesSampleBuffering)
        ui.generalTabletDriverSampleBufferingWidget->setEnabled(false);
}

void QPreferencesDialog::setCanvasExteriorColourToolButton() {
    // The preference itself is unchanged until setResults copies the member, so a picked colour is
    // dropped if the results are never stored.
    if (SettingsSwatch::pick(this, m_canvasExteriorColour))
        SettingsSwatch::paint(m_ui->canvasExteriorColourToolButton, m_canvasExteriorColour);
}

void QPreferencesDialog::setStageExteriorColourToolButton() {
    if (SettingsSwatch::pick(this, m_stageExteriorColour))
        SettingsSwatch::paint(m_ui->stageExteriorColourToolButton, m_stageExteriorColour);
}

void QPreferencesDialog::setCanvasExteriorOpacityDoubleSpinBox(double value) {
    // Typing 37.5 moves the slider to 37. Since the slider's signal is blocked, the spin box is
    // not pulled back to 37 and keeps its fraction.
    QtUtils::set(m_ui->canvasExteriorOpacityHorizontalSlider, int(value), true);
}

void QPreferencesDialog::setCanvasExteriorOpacityHorizontalSlider(int value) {
    // Moving the slider replaces any fraction in the spin box with a whole percent.
    QtUtils::set(m_ui->canvasExteriorOpacityDoubleSpinBox, double(value), true);
}

void QPreferencesDialog::setCanvasToolHandleScaleDoubleSpinBox(double value) {
    // One slider step is ten percent, so 125 in the spin box shows as 12 on the slider while the
    // spin box keeps 125.
    QtUtils::set(m_ui->canvasToolHandleScaleHorizontalSlider, int(value / 10.0), true);
}

void QPreferencesDialog::setCanvasToolHandleScaleHorizontalSlider(int value) {
    // The reverse conversion: step 12 gives 120 percent, so the slider only reaches multiples of
    // ten.
    QtUtils::set(m_ui->canvasToolHandleScaleDoubleSpinBox, double(value) * 10.0, true);
}

void QPreferencesDialog::setStageExteriorOpacityDoubleSpinBox(double value) {
    QtUtils::set(m_ui->stageExteriorOpacityHorizontalSlider, int(value), true);
}

void QPreferencesDialog::setStageExteriorOpacityHorizontalSlider(int value) {
    QtUtils::set(m_ui->stageExteriorOpacityDoubleSpinBox, double(value), true);
}

// Row 0 is off in kOffOn, the table this combo is filled from, so the widget is enabled by the
// other row.
void QPreferencesDialog::setDevelopmentFeaturesComboBox(int row) { m_ui->developmentFeaturesWidget->setEnabled(row != 0); }

void QPreferencesDialog::setDebugTextOuputComboBox(int row) { m_ui->debugTextOuputDirectoryWidget->setEnabled(row != 0); }

void QPreferencesDialog::setResetAllSettingsPushButton() {
    if (!g_customApplication)
        return;
    // The reset comes first and takes effect at once, without waiting for the dialog to be
    // accepted. The preferences are then fetched again to refill the controls.
    g_customApplication->resetAllSettings();
    if (g_customApplication->preferences())
        updateUI(*g_customApplication->preferences());
    // The dialog object outlives hiding, which is why the controls were refilled first: shown
    // again, it presents the reset values. hide does not go through accept.
    hide();
}

void QPreferencesDialog::setHelpRequested() {
    // The page name is appended directly to the base address, so the base has to end with its own
    // separator. The result of openUrl is ignored, and a failed launch shows no message.
    QDesktopServices::openUrl(
        QUrl(QLatin1String(QtUtils::documentationBaseAddress) + QStringLiteral("Application_Preferences")));
}
