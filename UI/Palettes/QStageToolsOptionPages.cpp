/*
 * Connects the option pages of the stage tools to the shared StageToolsSettings. Data goes two
 * ways: updateUI copies the settings into the controls without running their slots, and a slot run
 * by the user stores the new value. Settings with two values go through ChoiceRow, which also
 * keeps the paired buttons exclusive and, where the manipulator depends on the value, asks for a
 * rebuild through QStageToolsManipulator. The pages fetch the settings anew for each operation and
 * do nothing to them when no application exists. A hidden page ignores updateUI, so its controls
 * may lag until it is updated while visible.
 */
#include "UI/Palettes/QStageToolsOptionPages.h"
#include "ui_QStageToolsMagicTransformToolWidget.h"
#include "ui_QStageToolsMoveLookAtToolWidget.h"
#include "ui_QStageToolsMovePivotToolWidget.h"
#include "ui_QStageToolsMoveToolWidget.h"
#include "ui_QStageToolsRotateToolWidget.h"
#include "ui_QStageToolsScaleToolWidget.h"
#include "ui_QStageToolsSelectToolWidget.h"

#include "App/App/Application.h"
#include "Core/Log.h"
#include "Core/StageToolsSettings.h"
#include "UI/Palettes/PaletteIcons.h"
#include "UI/QCustomApplication.h"
#include "UI/QtUtils.h"
#include "UI/Workspaces/QStageViewWidget.h"
#include "UI/Workspaces/QWorkspaceWidget.h"
#include "UI/Workspaces/WorkspaceGL.h"

namespace {

// Counts calls of refresh, including those that find no view to update.
int g_manipulatorRequests = 0;

// Each style squares the corners on the side where a button meets its neighbour, so that a row of
// buttons looks like one divided control.
const char* const kLeftSegment = "border-top-right-radius: 0px; border-bottom-right-radius: 0px;";
const char* const kRightSegment = "border-top-left-radius: 0px; border-bottom-left-radius: 0px;";
const char* const kMiddleSegment = "border-radius : 0px;";

// The chosen button of a row checked, the others unchecked, no slot run.
void showChoice(QAbstractButton* chosen, QAbstractButton* other, QAbstractButton* third = nullptr) {
    // Setting the buttons silently matters here: a toggled signal would run the page's slots and
    // store the choice again.
    QtUtils::set(chosen, true, true);
    QtUtils::set(other, false, true);
    if (third)
        QtUtils::set(third, false, true);
}

// Title and text are translated when this runs, while the topic is passed on untranslated because
// it is a help reference. The composed text is stored as the control's "What's This" help, not as
// its tooltip.
void setHelp(QWidget* control, const char* title, const char* text, const char* topic) {
    QString help;
    QtUtils::composeToolTip(help, QObject::tr(title), QObject::tr(text), QLatin1String(topic));
    control->setWhatsThis(help);
}

void setSegment(QWidget* button, const char* style) { button->setStyleSheet(QLatin1String(style)); }

// A row of two buttons choosing between two values of one setting; with no
// second button, one button checked for the first value. Choosing stores the
// value, shows it on the buttons without running their slots and, for the
// settings that place the manipulator, asks for it to be rebuilt. A slot that
// unchecks its button chooses the partner's value, so one is always chosen.
template <class Value>
struct ChoiceRow {
    // Either button may be null as far as the methods are concerned; the scale page leaves the
    // second one out.
    QAbstractButton* first;
    QAbstractButton* second;
    Value firstValue;
    Value secondValue;
    // The setter is a member pointer so that one row type serves the separate settings of the
    // move, rotate, scale and look-at tools.
    void (StageToolsSettings::*set)(const Value&);
    // Set for values that change where the manipulator stands or how its axes point; grouping
    // leaves it false.
    bool rebuildsManipulator;

    // With no second button and the second value chosen, chosen is null and the first button is
    // simply unchecked, which is how a single button shows its other value.
    void show(bool firstChosen) const {
        QAbstractButton* chosen = firstChosen ? first : second;
        QAbstractButton* other = firstChosen ? second : first;
        if (chosen)
            QtUtils::set(chosen, true, true);
        if (other)
            QtUtils::set(other, false, true);
    }
    // Unchecking the "Object" button of a space row, for example, arrives as false: world space is
    // stored, the "World" button is checked and "Object" unchecked. The value is stored before the
    // refresh, so that the rebuilt manipulator can read the new one. Without settings nothing is
    // stored, but the buttons still change and the refresh is still asked for.
    void choose(StageToolsSettings* tools, bool firstChosen) const {
        if (tools)
            (tools->*set)(firstChosen ? firstValue : secondValue);
        show(firstChosen);
        if (rebuildsManipulator)
            QStageToolsManipulator::refresh();
    }
    // A stored value that is neither of the row's leaves the buttons alone.
    void showValue(const Value& value) const {
        // Only shows and never stores, so updateUI can use it without changing the settings or
        // rebuilding the manipulator.
        if (value == firstValue)
            show(true);
        else if (value == secondValue)
            show(false);
    }
};

// The object/world space buttons of a page.
template <class Ui>
ChoiceRow<StageToolAxisMode> spaceRow(Ui& ui, void (StageToolsSettings::*set)(const StageToolAxisMode&)) {
    // A template because each form is a class of its own that merely uses the same button names.
    // The row holds just pointers and values and is built anew for each use. The initialisers
    // follow the order of ChoiceRow's fields.
    return {ui.transformSpaceObjectToolButton, ui.transformSpaceWorldToolButton, StageToolAxisModeObject,
            StageToolAxisModeWorld, set, true};
}

// The manipulator placement buttons: at the last selected or the centre.
template <class Ui>
ChoiceRow<StageToolManipLocationMode> placementRow(Ui& ui,
                                                   void (StageToolsSettings::*set)(const StageToolManipLocationMode&)) {
    // Rebuilds the manipulator, since the choice moves it when several objects are selected.
    return {ui.manipPlaceMultiLastToolButton, ui.manipPlaceMultiCenterToolButton,
            StageToolManipLocationModeLastSelected, StageToolManipLocationModeSelectionCenter, set, true};
}

// The grouping buttons: the selection as one group or each object by itself.
template <class Ui>
ChoiceRow<StageToolTransformMode> groupingRow(Ui& ui, void (StageToolsSettings::*set)(const StageToolTransformMode&)) {
    // No rebuild here: the choice only stores how a transform is applied to the selection.
    return {ui.modeAsGroupToolButton, ui.modeAsObjectToolButton, StageToolTransformModeAsGroup,
            StageToolTransformModeAsObjects, set, false};
}

// Segment looks and slots of the space buttons.
template <class Page, class Ui>
void buildSpaceButtons(Page* page, Ui& ui) {
    // The page must declare slots with exactly these names, as the template takes their addresses.
    // The toggled signal fires for checking and for unchecking, so each slot has to handle both.
    setSegment(ui.transformSpaceObjectToolButton, kLeftSegment);
    setSegment(ui.transformSpaceWorldToolButton, kRightSegment);
    QObject::connect(ui.transformSpaceObjectToolButton, &QToolButton::toggled, page,
                     &Page::setTransformSpaceObjectToolButton);
    QObject::connect(ui.transformSpaceWorldToolButton, &QToolButton::toggled, page,
                     &Page::setTransformSpaceWorldToolButton);
}

// Needs both placement buttons in the form; the move, rotate and scale pages use it.
template <class Page, class Ui>
void buildPlacementButtons(Page* page, Ui& ui) {
    setSegment(ui.manipPlaceMultiLastToolButton, kLeftSegment);
    setSegment(ui.manipPlaceMultiCenterToolButton, kRightSegment);
    QObject::connect(ui.manipPlaceMultiLastToolButton, &QToolButton::toggled, page,
                     &Page::setManipPlaceMultiLastToolButton);
    QObject::connect(ui.manipPlaceMultiCenterToolButton, &QToolButton::toggled, page,
                     &Page::setManipPlaceMultiCenterToolButton);
}

// Connects the slots only and leaves the look of the buttons to the form. The scale page cannot
// use it, having no group button.
template <class Page, class Ui>
void buildGroupingButtons(Page* page, Ui& ui) {
    QObject::connect(ui.modeAsGroupToolButton, &QToolButton::toggled, page, &Page::setModeAsGroupToolButton);
    QObject::connect(ui.modeAsObjectToolButton, &QToolButton::toggled, page, &Page::setModeAsObjectToolButton);
}

} // namespace

// The request is counted before the checks, so the count grows even when there is no application,
// workspace, GL widget or stage view. In those cases nothing else happens.
void QStageToolsManipulator::refresh() {
    ++g_manipulatorRequests;
    QWorkspaceWidget* workspace = g_customApplication ? g_customApplication->currentWorkSpaceWidget() : nullptr;
    if (!workspace || !workspace->gl())
        return;
    if (QStageViewWidget* views = workspace->gl()->stageViewWidget())
        views->updateTransformMaipulator(true);
}

// The running total since the program started; nothing here resets it, so compare two readings to
// see whether an action asked for a rebuild.
int QStageToolsManipulator::requestCount() { return g_manipulatorRequests; }

// Null without a running application, so each caller checks it. The pointer is borrowed from the
// application; the pages use it within one call and do not keep it.
StageToolsSettings* QStageToolsOptionPage::settings() {
    Application* application = Application::current();
    return application ? application->stageToolsSettings().get() : nullptr;
}

// ------------------------------------------------------------ select, pivot

QStageToolsSelectToolWidget::QStageToolsSelectToolWidget(QWidget* parent)
    : QStageToolsOptionPage(parent), m_ui(std::make_unique<Ui_StageToolsSelectToolWidget>()) {
    // This page has no slots to connect; its content comes wholly from the form.
    m_ui->setupUi(this);
}

// Defined where the form's class is complete, which deleting it through m_ui requires. The same
// holds for the other pages.
QStageToolsSelectToolWidget::~QStageToolsSelectToolWidget() = default;

// Sets no help texts; the call only leaves a trace in the log.
void QStageToolsSelectToolWidget::initTooltips() {
    logStream() << "QStageToolsSelectToolWidget::initTooltips" << std::endl;
}

QStageToolsMovePivotToolWidget::QStageToolsMovePivotToolWidget(QWidget* parent)
    : QStageToolsOptionPage(parent), m_ui(std::make_unique<Ui_StageToolsMovePivotToolWidget>()) {
    // As with the select page, the form is all there is and no setting is tied to it.
    m_ui->setupUi(this);
}

QStageToolsMovePivotToolWidget::~QStageToolsMovePivotToolWidget() = default;

void QStageToolsMovePivotToolWidget::initTooltips() {
    logStream() << "QStageToolsMovePivotToolWidget::initTooltips" << std::endl;
}

// ---------------------------------------------------------------------- move

QStageToolsMoveToolWidget::QStageToolsMoveToolWidget(QWidget* parent)
    : QStageToolsOptionPage(parent), m_ui(std::make_unique<Ui_StageToolsMoveToolWidget>()) {
    // The form comes first, since the helpers below dereference its buttons. Connecting afterwards
    // also means that the states the form sets up run none of these slots.
    m_ui->setupUi(this);
    buildSpaceButtons(this, *m_ui);
    buildPlacementButtons(this, *m_ui);
    buildGroupingButtons(this, *m_ui);
    // Three buttons in a row: the outer ones keep their outside corners, the middle one has none
    // rounded.
    setSegment(m_ui->nudgeModeXYToolButton, kLeftSegment);
    setSegment(m_ui->nudgeModeXZToolButton, kMiddleSegment);
    setSegment(m_ui->nudgeModeYZToolButton, kRightSegment);

    using Page = QStageToolsMoveToolWidget;
    // A choice among three does not fit ChoiceRow, so these slots share setNudgeMode instead.
    connect(m_ui->nudgeModeXYToolButton, &QToolButton::toggled, this, &Page::setNudgeModeXYToolButton);
    connect(m_ui->nudgeModeXZToolButton, &QToolButton::toggled, this, &Page::setNudgeModeXZToolButton);
    connect(m_ui->nudgeModeYZToolButton, &QToolButton::toggled, this, &Page::setNudgeModeYZToolButton);
    connect(m_ui->moveToolNudgeValueDoubleSpinBox, &QDoubleSpinBox::valueChanged, this,
            &Page::setMoveToolNudgeValueDoubleSpinBox);
}

QStageToolsMoveToolWidget::~QStageToolsMoveToolWidget() = default;

void QStageToolsMoveToolWidget::initTooltips() {
    logStream() << "QStageToolsMoveToolWidget::initTooltips" << std::endl;
    // The texts speak of move operations, which is why the rotate and scale pages set their own
    // for buttons of the same names.
    setHelp(m_ui->transformSpaceObjectToolButton, "Use Object Space",
            "Move operations axis directions will be angled with respect to selected stage objects rotation.",
            "Stage_Tools#Object_Space");
    setHelp(m_ui->transformSpaceWorldToolButton, "Use World Space",
            "Move operations axis directions will be angled with respect to the Stage.", "Stage_Tools#World_Space");
    setHelp(m_ui->manipPlaceMultiLastToolButton, "Manipulator at Last Selected",
            "Manipulator will be displayed at pivot point position of the last selected of the selected stage "
            "objects.",
            "Stage_Tools#Manipulator_at_Last_Selected");
    setHelp(m_ui->manipPlaceMultiCenterToolButton, "Manipulator at Selection Centre",
            "Move manipulator will be displayed at average pivot point position of all the selected stage objects.",
            "Stage_Tools#Manipulator_at_Selection_Centre");
    setHelp(m_ui->nudgeModeXYToolButton, "XY Nudge",
            "Right/Left keys will move the selected stage objects in the X axis, Up/Down keys in the Y axis.",
            "Stage_Tools#XY_Nudge");
    setHelp(m_ui->nudgeModeXZToolButton, "XZ Nudge",
            "Right/Left keys will move the selected stage objects in the X axis, Up/Down keys in the Z axis.",
            "Stage_Tools#XY_Nudge");
    setHelp(m_ui->nudgeModeYZToolButton, "YZ Nudge",
            "Right/Left keys will move the selected stage objects in the Y axis, Up/Down keys in the Z axis.",
            "Stage_Tools#YZ_Nudge");
    // The label and the spin box get the same help, so either can be asked. The casts give the
    // list one element type, without which the loop would not compile.
    for (QWidget* control :
         {static_cast<QWidget*>(m_ui->label_19), static_cast<QWidget*>(m_ui->moveToolNudgeValueDoubleSpinBox)})
        setHelp(control, "Nudge Amount Value", "Value each press of an arrow key will Nudge/Move the selected object.",
                "Stage_Tools#Nudge_Value");
}

// Shows the translate settings. The setters passed to the rows are not called here; they are
// needed only to build a row.
void QStageToolsMoveToolWidget::updateUI() {
    StageToolsSettings* tools = settings();
    if (!isVisible() || !tools)
        return;
    spaceRow(*m_ui, &StageToolsSettings::setTranslateAxisMode).showValue(tools->translateAxisMode());
    placementRow(*m_ui, &StageToolsSettings::setTranslateManipLocationMode)
        .showValue(tools->translateManipLocationMode());
    groupingRow(*m_ui, &StageToolsSettings::setTranslateManipTransformMode)
        .showValue(tools->translateManipTransformMode());
    // As with the two-button rows, a stored mode that matches none of the three leaves the buttons
    // as they are.
    if (tools->translateNudgeMode() == StageToolNudgeModeXY)
        showChoice(m_ui->nudgeModeXYToolButton, m_ui->nudgeModeXZToolButton, m_ui->nudgeModeYZToolButton);
    else if (tools->translateNudgeMode() == StageToolNudgeModeXZ)
        showChoice(m_ui->nudgeModeXZToolButton, m_ui->nudgeModeXYToolButton, m_ui->nudgeModeYZToolButton);
    else if (tools->translateNudgeMode() == StageToolNudgeModeYZ)
        showChoice(m_ui->nudgeModeYZToolButton, m_ui->nudgeModeXYToolButton, m_ui->nudgeModeXZToolButton);
    // Set silently, so showing the stored float in a double spin box does not write it back.
    QtUtils::set(m_ui->moveToolNudgeValueDoubleSpinBox, double(tools->translateNudgeValue()), true);
}

// The row's first value is object space, so this button's state can be passed on as it is.
void QStageToolsMoveToolWidget::setTransformSpaceObjectToolButton(bool on) {
    spaceRow(*m_ui, &StageToolsSettings::setTranslateAxisMode).choose(settings(), on);
}

// The state is inverted because choose asks whether the first value, object space, is meant.
// Checking "World" passes false and stores world; unchecking it passes true and stores object.
void QStageToolsMoveToolWidget::setTransformSpaceWorldToolButton(bool on) {
    spaceRow(*m_ui, &StageToolsSettings::setTranslateAxisMode).choose(settings(), !on);
}

// Unchecking this button selects the transform of each object by itself, through the row's second
// value.
void QStageToolsMoveToolWidget::setModeAsGroupToolButton(bool on) {
    groupingRow(*m_ui, &StageToolsSettings::setTranslateManipTransformMode).choose(settings(), on);
}

// Inverted like the world button: checked means the row's second value, each object by itself.
void QStageToolsMoveToolWidget::setModeAsObjectToolButton(bool on) {
    groupingRow(*m_ui, &StageToolsSettings::setTranslateManipTransformMode).choose(settings(), !on);
}

// Checked puts the manipulator at the last selected object, unchecked at the selection's centre;
// both ask for a rebuild.
void QStageToolsMoveToolWidget::setManipPlaceMultiLastToolButton(bool on) {
    placementRow(*m_ui, &StageToolsSettings::setTranslateManipLocationMode).choose(settings(), on);
}

// Inverted, as the centre is the row's second value.
void QStageToolsMoveToolWidget::setManipPlaceMultiCenterToolButton(bool on) {
    placementRow(*m_ui, &StageToolsSettings::setTranslateManipLocationMode).choose(settings(), !on);
}

// The mode is both the stored value and the index into the buttons, so the XY, XZ and YZ modes
// must be 0, 1 and 2 in that order, and any other number would read past the array. Checking XZ
// while XY is checked stores XZ and silently unchecks XY and YZ.
void QStageToolsMoveToolWidget::setNudgeMode(int mode, bool on) {
    QAbstractButton* buttons[3] = {m_ui->nudgeModeXYToolButton, m_ui->nudgeModeXZToolButton,
                                   m_ui->nudgeModeYZToolButton};
    if (StageToolsSettings* tools = settings())
        tools->setTranslateNudgeMode(StageToolNudgeMode(mode));
    // A click on the checked button keeps it checked: one plane is always chosen.
    QtUtils::set(buttons[mode], true, true);
    // When the slot was run by unchecking, the other two are unchecked already, so only the button
    // itself had to be restored.
    if (on)
        for (int i = 0; i < 3; ++i)
            if (i != mode)
                QtUtils::set(buttons[i], false, true);
}

void QStageToolsMoveToolWidget::setNudgeModeXYToolButton(bool on) { setNudgeMode(StageToolNudgeModeXY, on); }
void QStageToolsMoveToolWidget::setNudgeModeXZToolButton(bool on) { setNudgeMode(StageToolNudgeModeXZ, on); }
void QStageToolsMoveToolWidget::setNudgeModeYZToolButton(bool on) { setNudgeMode(StageToolNudgeModeYZ, on); }

// The value is narrowed to float, the type the setting holds. No rebuild is asked for, because the
// step does not affect the manipulator.
void QStageToolsMoveToolWidget::setMoveToolNudgeValueDoubleSpinBox(double value) {
    if (StageToolsSettings* tools = settings())
        tools->setTranslateNudgeValue(float(value));
}

// -------------------------------------------------------------------- rotate

QStageToolsRotateToolWidget::QStageToolsRotateToolWidget(QWidget* parent)
    : QStageToolsOptionPage(parent), m_ui(std::make_unique<Ui_StageToolsRotateToolWidget>()) {
    // Has the same three button pairs as the move page but no nudge controls, so the shared
    // helpers do all the wiring.
    m_ui->setupUi(this);
    buildSpaceButtons(this, *m_ui);
    buildPlacementButtons(this, *m_ui);
    buildGroupingButtons(this, *m_ui);
}

QStageToolsRotateToolWidget::~QStageToolsRotateToolWidget() = default;

void QStageToolsRotateToolWidget::initTooltips() {
    logStream() << "QStageToolsRotateToolWidget::initTooltips" << std::endl;
    // Grouping buttons get no help text from here; only the space and placement buttons do.
    setHelp(m_ui->transformSpaceObjectToolButton, "Use Object Space",
            "Rotate operations axis will be angled with respect to selected stage objects rotation.",
            "Stage_Tools#Object_Space");
    setHelp(m_ui->transformSpaceWorldToolButton, "Use World Space",
            "Rotate operations axis will be angled with respect to the Stage.", "Stage_Tools#World_Space");
    setHelp(m_ui->manipPlaceMultiLastToolButton, "Manipulator at Last Selected",
            "Rotate manipulator will be displayed at pivot point position of the last selected of the selected "
            "stage objects.",
            "Stage_Tools#Manipulator_at_Last_Selected");
    setHelp(m_ui->manipPlaceMultiCenterToolButton, "Manipulator at Selection Centre",
            "Rotate manipulator will be displayed at average pivot point position of all the selected stage "
            "objects.",
            "Stage_Tools#Manipulator_at_Selection_Centre");
}

// Reads the rotate tool's own settings, so its space, placement and grouping can differ from those
// of the move tool.
void QStageToolsRotateToolWidget::updateUI() {
    StageToolsSettings* tools = settings();
    if (!isVisible() || !tools)
        return;
    spaceRow(*m_ui, &StageToolsSettings::setRotateAxisMode).showValue(tools->rotateAxisMode());
    placementRow(*m_ui, &StageToolsSettings::setRotateManipLocationMode).showValue(tools->rotateManipLocationMode());
    groupingRow(*m_ui, &StageToolsSettings::setRotateManipTransformMode).showValue(tools->rotateManipTransformMode());
}

// Stores the rotate axis mode and rebuilds the manipulator, whose axes follow it.
void QStageToolsRotateToolWidget::setTransformSpaceObjectToolButton(bool on) {
    spaceRow(*m_ui, &StageToolsSettings::setRotateAxisMode).choose(settings(), on);
}

// Inverted because world is the second value of the row.
void QStageToolsRotateToolWidget::setTransformSpaceWorldToolButton(bool on) {
    spaceRow(*m_ui, &StageToolsSettings::setRotateAxisMode).choose(settings(), !on);
}

// Stores the grouping alone; the manipulator is left as it stands.
void QStageToolsRotateToolWidget::setModeAsGroupToolButton(bool on) {
    groupingRow(*m_ui, &StageToolsSettings::setRotateManipTransformMode).choose(settings(), on);
}

// Inverted, so checking it stores the transform of each object by itself for rotation.
void QStageToolsRotateToolWidget::setModeAsObjectToolButton(bool on) {
    groupingRow(*m_ui, &StageToolsSettings::setRotateManipTransformMode).choose(settings(), !on);
}

// Unchecking moves the rotate manipulator to the selection's centre and checks the partner button.
void QStageToolsRotateToolWidget::setManipPlaceMultiLastToolButton(bool on) {
    placementRow(*m_ui, &StageToolsSettings::setRotateManipLocationMode).choose(settings(), on);
}

// Inverted: checked stores the centre, unchecked the last selected object.
void QStageToolsRotateToolWidget::setManipPlaceMultiCenterToolButton(bool on) {
    placementRow(*m_ui, &StageToolsSettings::setRotateManipLocationMode).choose(settings(), !on);
}

// --------------------------------------------------------------------- scale

namespace {

// The scale page's single buttons: "Object" checked is object space, "As
// Objects" checked scales each object by itself.
ChoiceRow<StageToolAxisMode> scaleSpaceRow(Ui_StageToolsScaleToolWidget& ui) {
    // With no second button, an unchecked "Object" is the only sign of world space.
    return {ui.transformSpaceObjectToolButton, nullptr, StageToolAxisModeObject, StageToolAxisModeWorld,
            &StageToolsSettings::setScaleAxisMode, true};
}

// The order of values is the reverse of groupingRow: here "as objects" comes first, because that
// is the value with a button. The slots must therefore pass their state the other way round from
// those of the move and rotate pages.
ChoiceRow<StageToolTransformMode> scaleGroupingRow(Ui_StageToolsScaleToolWidget& ui) {
    return {ui.modeAsObjectToolButton, nullptr, StageToolTransformModeAsObjects, StageToolTransformModeAsGroup,
            &StageToolsSettings::setScaleManipTransformMode, false};
}

} // namespace


QStageToolsScaleToolWidget::QStageToolsScaleToolWidget(QWidget* parent)
    : QStageToolsOptionPage(parent), m_ui(std::make_unique<Ui_StageToolsScaleToolWidget>()) {
    // The space and grouping helpers are not used here, since they expect a world button and a
    // group button in the form. Only the placement pair is complete.
    m_ui->setupUi(this);
    m_ui->transformSpaceObjectToolButton->setStyleSheet(
        QStringLiteral("border-top-left-radius: 0px; border-top-right-radius: 0px; border-bottom-left-radius: 0px; "
                       "border-bottom-right-radius: 0px;"));
    buildPlacementButtons(this, *m_ui);

    // World and group have no button of their own: their partners reach them.
    using Page = QStageToolsScaleToolWidget;
    connect(m_ui->transformSpaceObjectToolButton, &QToolButton::toggled, this,
            &Page::setTransformSpaceObjectToolButton);
    connect(m_ui->modeAsObjectToolButton, &QToolButton::toggled, this, &Page::setModeAsObjectToolButton);
}

QStageToolsScaleToolWidget::~QStageToolsScaleToolWidget() = default;

void QStageToolsScaleToolWidget::initTooltips() {
    logStream() << "QStageToolsScaleToolWidget::initTooltips" << std::endl;
    // Help is set for the space and placement buttons; the grouping button gets none here.
    setHelp(m_ui->transformSpaceObjectToolButton, "Use Object Space",
            "Scale operations axis will be angled with respect to selected stage objects rotation.",
            "Stage_Tools#Object_Space");
    setHelp(m_ui->manipPlaceMultiLastToolButton, "Manipulator at Last Selected",
            "Scale manipulator will be displayed at pivot point position of the last selected of the selected "
            "stage objects.",
            "Stage_Tools#Manipulator_at_Last_Selected");
    setHelp(m_ui->manipPlaceMultiCenterToolButton, "Manipulator at Selection Centre",
            "Scale manipulator will be displayed at average pivot point position of all the selected stage "
            "objects.",
            "Stage_Tools#Manipulator_at_Selection_Centre");
}

// The two single buttons are shown through their own rows: a stored world space or group mode
// simply unchecks them.
void QStageToolsScaleToolWidget::updateUI() {
    StageToolsSettings* tools = settings();
    if (!isVisible() || !tools)
        return;
    scaleSpaceRow(*m_ui).showValue(tools->scaleAxisMode());
    placementRow(*m_ui, &StageToolsSettings::setScaleManipLocationMode).showValue(tools->scaleManipLocationMode());
    scaleGroupingRow(*m_ui).showValue(tools->scaleManipTransformMode());
}

// Checked stores object space, unchecked world space. Both are final states, as no partner button
// has to be set.
void QStageToolsScaleToolWidget::setTransformSpaceObjectToolButton(bool on) {
    scaleSpaceRow(*m_ui).choose(settings(), on);
}

// Works without a button: true stores world space and unchecks "Object", false stores object space
// and checks it.
void QStageToolsScaleToolWidget::setTransformSpaceWorldToolButton(bool on) {
    scaleSpaceRow(*m_ui).choose(settings(), !on);
}

// Inverted, unlike on the move and rotate pages, because group is the second value of
// scaleGroupingRow. True stores group and unchecks the "as objects" button.
void QStageToolsScaleToolWidget::setModeAsGroupToolButton(bool on) {
    scaleGroupingRow(*m_ui).choose(settings(), !on);
}

// Passed on unchanged, since "as objects" is the first value here.
void QStageToolsScaleToolWidget::setModeAsObjectToolButton(bool on) {
    scaleGroupingRow(*m_ui).choose(settings(), on);
}

// This pair has both its buttons, so it behaves as on the move and rotate pages, with the scale
// tool's own setting.
void QStageToolsScaleToolWidget::setManipPlaceMultiLastToolButton(bool on) {
    placementRow(*m_ui, &StageToolsSettings::setScaleManipLocationMode).choose(settings(), on);
}

// Inverted: checked stores the selection's centre for the scale manipulator.
void QStageToolsScaleToolWidget::setManipPlaceMultiCenterToolButton(bool on) {
    placementRow(*m_ui, &StageToolsSettings::setScaleManipLocationMode).choose(settings(), !on);
}

// -------------------------------------------------------------- move look-at

namespace {

// What the manipulator edits: the object (camera) or its look-at point.
ChoiceRow<StageToolMoveLookAtMode> lookAtModeRow(Ui_StageToolsMoveLookAtToolWidget& ui) {
    // Switching asks for a rebuild, because the manipulator then edits a different point.
    return {ui.modeObjectToolButton, ui.modeLookAtToolButton, StageToolMoveLookAtModeEntry,
            StageToolMoveLookAtModeLookAtPoint, &StageToolsSettings::setMoveLookAtMode, true};
}

} // namespace


QStageToolsMoveLookAtToolWidget::QStageToolsMoveLookAtToolWidget(QWidget* parent)
    : QStageToolsOptionPage(parent), m_ui(std::make_unique<Ui_StageToolsMoveLookAtToolWidget>()) {
    // Only the space pair is shared with the other pages; there are no placement or grouping
    // buttons to wire.
    m_ui->setupUi(this);
    buildSpaceButtons(this, *m_ui);

    using Page = QStageToolsMoveLookAtToolWidget;
    connect(m_ui->modeObjectToolButton, &QToolButton::toggled, this, &Page::setModeObjectToolButton);
    connect(m_ui->modeLookAtToolButton, &QToolButton::toggled, this, &Page::setModeLookAtToolButton);
}

QStageToolsMoveLookAtToolWidget::~QStageToolsMoveLookAtToolWidget() = default;

void QStageToolsMoveLookAtToolWidget::initTooltips() {
    logStream() << "QStageToolsMoveLookAtToolWidget::initTooltips" << std::endl;
    // The two modes are complementary: each moves one end of the line of sight and keeps the other
    // where it is.
    setHelp(m_ui->modeObjectToolButton, "Use 'Object' (Camera) Mode",
            "The Manipulator will edit the 'Object' position retaining the 'Look At Point' position.", "Stage_Tools");
    setHelp(m_ui->modeLookAtToolButton, "Use 'Look At Point' Mode",
            "The Manipulator will edit the 'Look At Point' position retaining the 'Object' position.", "Stage_Tools");
    setHelp(m_ui->transformSpaceObjectToolButton, "Use Object Space",
            "Look At operations axis will be angled with respect to selected stage objects rotation.", "Stage_Tools");
    setHelp(m_ui->transformSpaceWorldToolButton, "Use World Space",
            "Look At operations axis will be angled with respect to the Stage.", "Stage_Tools");
}

// Shows the edit mode and the look-at tool's own axis mode, which is separate from the move
// tool's.
void QStageToolsMoveLookAtToolWidget::updateUI() {
    StageToolsSettings* tools = settings();
    if (!isVisible() || !tools)
        return;
    lookAtModeRow(*m_ui).showValue(tools->moveLookAtMode());
    spaceRow(*m_ui, &StageToolsSettings::setLookAtAxisMode).showValue(tools->lookAtAxisMode());
}

// Unchecking it switches to editing the look-at point, so one of the two modes stays chosen.
void QStageToolsMoveLookAtToolWidget::setModeObjectToolButton(bool on) {
    lookAtModeRow(*m_ui).choose(settings(), on);
}

// Inverted, since the look-at point is the second value: checked passes false and stores it.
void QStageToolsMoveLookAtToolWidget::setModeLookAtToolButton(bool on) {
    lookAtModeRow(*m_ui).choose(settings(), !on);
}

// Changes the axis mode for look-at edits only and rebuilds the manipulator.
void QStageToolsMoveLookAtToolWidget::setTransformSpaceObjectToolButton(bool on) {
    spaceRow(*m_ui, &StageToolsSettings::setLookAtAxisMode).choose(settings(), on);
}

// Inverted like the other world buttons: unchecking it returns to object space.
void QStageToolsMoveLookAtToolWidget::setTransformSpaceWorldToolButton(bool on) {
    spaceRow(*m_ui, &StageToolsSettings::setLookAtAxisMode).choose(settings(), !on);
}

// ----------------------------------------------------------- magic transform

QStageToolsMagicTransformToolWidget::QStageToolsMagicTransformToolWidget(QWidget* parent)
    : QStageToolsOptionPage(parent), m_ui(std::make_unique<Ui_StageToolsMagicTransformToolWidget>()) {
    m_ui->setupUi(this);
    // Replaces the two icons on high-density screens only; at a ratio of 1 those of the form stay.
    if (QCustomApplication::devicePixelRatio(this) > 1.0f) {
        PaletteIcons::setIcon(m_ui->activatePushButton, this, QStringLiteral(":/ToolIcons/ToolMagicWandSelect"));
        PaletteIcons::setIcon(m_ui->lockPushButton, this, QStringLiteral(":/PaletteIcons/lockSymbolWhite"));
    }

    using Page = QStageToolsMagicTransformToolWidget;
    // These buttons are independent switches, each with its own flag, so no ChoiceRow ties them:
    // translate and rotate can both be on, or both off.
    connect(m_ui->activatePushButton, &QPushButton::toggled, this, &Page::setActivatePushButton);
    connect(m_ui->lockPushButton, &QPushButton::toggled, this, &Page::setLockPushButton);
    connect(m_ui->translateToolButton, &QToolButton::toggled, this, &Page::setTranslateToolButton);
    connect(m_ui->rotateToolButton, &QToolButton::toggled, this, &Page::setRotateToolButton);
    connect(m_ui->previewLineToolButton, &QToolButton::toggled, this, &Page::setPreviewLineToolButton);
    connect(m_ui->previewObjectToolButton, &QToolButton::toggled, this, &Page::setPreviewObjectToolButton);
}

QStageToolsMagicTransformToolWidget::~QStageToolsMagicTransformToolWidget() = default;

void QStageToolsMagicTransformToolWidget::initTooltips() {
    logStream() << "QStageToolsMagicTransformToolWidget::initTooltips" << std::endl;
    // Activate and lock are described together: the lock is what keeps the tool active until it is
    // switched off by hand.
    setHelp(m_ui->activatePushButton, "Activate Tool", "Toggle the Tool On & Off.", "Stage_Tools#");
    setHelp(m_ui->lockPushButton, "Lock Activate Tool State",
            "When toggled the tool will remain in 'Activate' mode until manually deactived.", "Stage_Tools#");
    setHelp(m_ui->translateToolButton, "Move/Translate", "Adjust the position of the currently selected Stage Objects.",
            "Stage_Tools#");
    setHelp(m_ui->rotateToolButton, "Rotate", "Adjust the rotation of the currently selected Stage Objects.",
            "Stage_Tools#");
    setHelp(m_ui->previewLineToolButton, "Preview Placement Line",
            "Show axis lines preview at destination location during cursor movement.", "Stage_Tools#");
    setHelp(m_ui->previewObjectToolButton, "Preview Objects Placement",
            "Show selected Stage Objects at destination location during cursor movement.", "Stage_Tools#");
}

void QStageToolsMagicTransformToolWidget::updateUI() {
    StageToolsSettings* tools = settings();
    if (!isVisible() || !tools)
        return;
    // All six flags are copied silently; otherwise showing them would run the slots below and
    // store each flag again.
    QtUtils::set(m_ui->activatePushButton, tools->magicTransformActive(), true);
    QtUtils::set(m_ui->lockPushButton, tools->magicTransformLock(), true);
    QtUtils::set(m_ui->translateToolButton, tools->magicTransformTranslate(), true);
    QtUtils::set(m_ui->rotateToolButton, tools->magicTransformRotate(), true);
    QtUtils::set(m_ui->previewLineToolButton, tools->magicTransformShowLine(), true);
    QtUtils::set(m_ui->previewObjectToolButton, tools->magicTransformShowObject(), true);
}

// Stores the flag as it comes. Like the other slots of this page, it neither touches another
// button nor asks for a manipulator rebuild.
void QStageToolsMagicTransformToolWidget::setActivatePushButton(bool on) {
    if (StageToolsSettings* tools = settings())
        tools->setMagicTransformActive(on);
}

// Sets the lock alone; the active flag keeps its value.
void QStageToolsMagicTransformToolWidget::setLockPushButton(bool on) {
    if (StageToolsSettings* tools = settings())
        tools->setMagicTransformLock(on);
}

// Leaves the rotate flag as it is, so turning this on does not turn rotation off.
void QStageToolsMagicTransformToolWidget::setTranslateToolButton(bool on) {
    if (StageToolsSettings* tools = settings())
        tools->setMagicTransformTranslate(on);
}

void QStageToolsMagicTransformToolWidget::setRotateToolButton(bool on) {
    if (StageToolsSettings* tools = settings())
        tools->setMagicTransformRotate(on);
}

// The line and object previews are stored separately and can be shown together.
void QStageToolsMagicTransformToolWidget::setPreviewLineToolButton(bool on) {
    if (StageToolsSettings* tools = settings())
        tools->setMagicTransformShowLine(on);
}

void QStageToolsMagicTransformToolWidget::setPreviewObjectToolButton(bool on) {
    if (StageToolsSettings* tools = settings())
        tools->setMagicTransformShowObject(on);
}
