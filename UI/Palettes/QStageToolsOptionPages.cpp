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

int g_manipulatorRequests = 0;

const char* const kLeftSegment = "border-top-right-radius: 0px; border-bottom-right-radius: 0px;";
const char* const kRightSegment = "border-top-left-radius: 0px; border-bottom-left-radius: 0px;";
const char* const kMiddleSegment = "border-radius : 0px;";

// The chosen button of a row checked, the others unchecked, no slot run.
void showChoice(QAbstractButton* chosen, QAbstractButton* other, QAbstractButton* third = nullptr) {
    QtUtils::set(chosen, true, true);
    QtUtils::set(other, false, true);
    if (third)
        QtUtils::set(third, false, true);
}

void setHelp(QWidget* control, const char* title, const char* text, const char* topic) {
    QString help;
    QtUtils::composeToolTip(help, QObject::tr(title), QObject::tr(text), QLatin1String(topic));
    control->setWhatsThis(help);
}

void setSegment(QWidget* button, const char* style) { button->setStyleSheet(QLatin1String(style)); }

} // namespace

void QStageToolsManipulator::refresh() {
    ++g_manipulatorRequests;
    QWorkspaceWidget* workspace = g_customApplication ? g_customApplication->currentWorkSpaceWidget() : nullptr;
    if (!workspace || !workspace->gl())
        return;
    if (QStageViewWidget* views = workspace->gl()->stageViewWidget())
        views->updateTransformMaipulator(true);
}

int QStageToolsManipulator::requestCount() { return g_manipulatorRequests; }

StageToolsSettings* QStageToolsOptionPage::settings() {
    Application* application = Application::current();
    return application ? application->stageToolsSettings().get() : nullptr;
}

// ------------------------------------------------------------ select, pivot

QStageToolsSelectToolWidget::QStageToolsSelectToolWidget(QWidget* parent)
    : QStageToolsOptionPage(parent), m_ui(std::make_unique<Ui_StageToolsSelectToolWidget>()) {
    m_ui->setupUi(this);
}

QStageToolsSelectToolWidget::~QStageToolsSelectToolWidget() = default;

void QStageToolsSelectToolWidget::initTooltips() {
    logStream() << "QStageToolsSelectToolWidget::initTooltips" << std::endl;
}

QStageToolsMovePivotToolWidget::QStageToolsMovePivotToolWidget(QWidget* parent)
    : QStageToolsOptionPage(parent), m_ui(std::make_unique<Ui_StageToolsMovePivotToolWidget>()) {
    m_ui->setupUi(this);
}

QStageToolsMovePivotToolWidget::~QStageToolsMovePivotToolWidget() = default;

void QStageToolsMovePivotToolWidget::initTooltips() {
    logStream() << "QStageToolsMovePivotToolWidget::initTooltips" << std::endl;
}

// ---------------------------------------------------------------------- move

QStageToolsMoveToolWidget::QStageToolsMoveToolWidget(QWidget* parent)
    : QStageToolsOptionPage(parent), m_ui(std::make_unique<Ui_StageToolsMoveToolWidget>()) {
    m_ui->setupUi(this);
    setSegment(m_ui->transformSpaceObjectToolButton, kLeftSegment);
    setSegment(m_ui->transformSpaceWorldToolButton, kRightSegment);
    setSegment(m_ui->manipPlaceMultiLastToolButton, kLeftSegment);
    setSegment(m_ui->manipPlaceMultiCenterToolButton, kRightSegment);
    setSegment(m_ui->nudgeModeXYToolButton, kLeftSegment);
    setSegment(m_ui->nudgeModeXZToolButton, kMiddleSegment);
    setSegment(m_ui->nudgeModeYZToolButton, kRightSegment);

    using Page = QStageToolsMoveToolWidget;
    connect(m_ui->transformSpaceObjectToolButton, &QToolButton::toggled, this,
            &Page::setTransformSpaceObjectToolButton);
    connect(m_ui->transformSpaceWorldToolButton, &QToolButton::toggled, this, &Page::setTransformSpaceWorldToolButton);
    connect(m_ui->modeAsGroupToolButton, &QToolButton::toggled, this, &Page::setModeAsGroupToolButton);
    connect(m_ui->modeAsObjectToolButton, &QToolButton::toggled, this, &Page::setModeAsObjectToolButton);
    connect(m_ui->manipPlaceMultiLastToolButton, &QToolButton::toggled, this, &Page::setManipPlaceMultiLastToolButton);
    connect(m_ui->manipPlaceMultiCenterToolButton, &QToolButton::toggled, this,
            &Page::setManipPlaceMultiCenterToolButton);
    connect(m_ui->nudgeModeXYToolButton, &QToolButton::toggled, this, &Page::setNudgeModeXYToolButton);
    connect(m_ui->nudgeModeXZToolButton, &QToolButton::toggled, this, &Page::setNudgeModeXZToolButton);
    connect(m_ui->nudgeModeYZToolButton, &QToolButton::toggled, this, &Page::setNudgeModeYZToolButton);
    connect(m_ui->moveToolNudgeValueDoubleSpinBox, &QDoubleSpinBox::valueChanged, this,
            &Page::setMoveToolNudgeValueDoubleSpinBox);
}

QStageToolsMoveToolWidget::~QStageToolsMoveToolWidget() = default;

void QStageToolsMoveToolWidget::initTooltips() {
    logStream() << "QStageToolsMoveToolWidget::initTooltips" << std::endl;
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
    for (QWidget* control :
         {static_cast<QWidget*>(m_ui->label_19), static_cast<QWidget*>(m_ui->moveToolNudgeValueDoubleSpinBox)})
        setHelp(control, "Nudge Amount Value", "Value each press of an arrow key will Nudge/Move the selected object.",
                "Stage_Tools#Nudge_Value");
}

void QStageToolsMoveToolWidget::updateUI() {
    StageToolsSettings* tools = settings();
    if (!isVisible() || !tools)
        return;
    if (tools->translateAxisMode() == StageToolAxisModeObject)
        showChoice(m_ui->transformSpaceObjectToolButton, m_ui->transformSpaceWorldToolButton);
    else if (tools->translateAxisMode() == StageToolAxisModeWorld)
        showChoice(m_ui->transformSpaceWorldToolButton, m_ui->transformSpaceObjectToolButton);
    if (tools->translateManipLocationMode() == StageToolManipLocationModeLastSelected)
        showChoice(m_ui->manipPlaceMultiLastToolButton, m_ui->manipPlaceMultiCenterToolButton);
    else if (tools->translateManipLocationMode() == StageToolManipLocationModeSelectionCenter)
        showChoice(m_ui->manipPlaceMultiCenterToolButton, m_ui->manipPlaceMultiLastToolButton);
    if (tools->translateManipTransformMode() == StageToolTransformModeAsGroup)
        showChoice(m_ui->modeAsGroupToolButton, m_ui->modeAsObjectToolButton);
    else if (tools->translateManipTransformMode() == StageToolTransformModeAsObjects)
        showChoice(m_ui->modeAsObjectToolButton, m_ui->modeAsGroupToolButton);
    if (tools->translateNudgeMode() == StageToolNudgeModeXY)
        showChoice(m_ui->nudgeModeXYToolButton, m_ui->nudgeModeXZToolButton, m_ui->nudgeModeYZToolButton);
    else if (tools->translateNudgeMode() == StageToolNudgeModeXZ)
        showChoice(m_ui->nudgeModeXZToolButton, m_ui->nudgeModeXYToolButton, m_ui->nudgeModeYZToolButton);
    else if (tools->translateNudgeMode() == StageToolNudgeModeYZ)
        showChoice(m_ui->nudgeModeYZToolButton, m_ui->nudgeModeXYToolButton, m_ui->nudgeModeXZToolButton);
    QtUtils::set(m_ui->moveToolNudgeValueDoubleSpinBox, double(tools->translateNudgeValue()), true);
}

void QStageToolsMoveToolWidget::setTransformSpaceObjectToolButton(bool on) {
    if (!on)
        return setTransformSpaceWorldToolButton(true);
    if (StageToolsSettings* tools = settings())
        tools->setTranslateAxisMode(StageToolAxisModeObject);
    showChoice(m_ui->transformSpaceObjectToolButton, m_ui->transformSpaceWorldToolButton);
    QStageToolsManipulator::refresh();
}

void QStageToolsMoveToolWidget::setTransformSpaceWorldToolButton(bool on) {
    if (!on)
        return setTransformSpaceObjectToolButton(true);
    if (StageToolsSettings* tools = settings())
        tools->setTranslateAxisMode(StageToolAxisModeWorld);
    showChoice(m_ui->transformSpaceWorldToolButton, m_ui->transformSpaceObjectToolButton);
    QStageToolsManipulator::refresh();
}

void QStageToolsMoveToolWidget::setModeAsGroupToolButton(bool on) {
    if (!on)
        return setModeAsObjectToolButton(true);
    if (StageToolsSettings* tools = settings())
        tools->setTranslateManipTransformMode(StageToolTransformModeAsGroup);
    showChoice(m_ui->modeAsGroupToolButton, m_ui->modeAsObjectToolButton);
}

void QStageToolsMoveToolWidget::setModeAsObjectToolButton(bool on) {
    if (!on)
        return setModeAsGroupToolButton(true);
    if (StageToolsSettings* tools = settings())
        tools->setTranslateManipTransformMode(StageToolTransformModeAsObjects);
    showChoice(m_ui->modeAsObjectToolButton, m_ui->modeAsGroupToolButton);
}

void QStageToolsMoveToolWidget::setManipPlaceMultiLastToolButton(bool on) {
    if (!on)
        return setManipPlaceMultiCenterToolButton(true);
    if (StageToolsSettings* tools = settings())
        tools->setTranslateManipLocationMode(StageToolManipLocationModeLastSelected);
    showChoice(m_ui->manipPlaceMultiLastToolButton, m_ui->manipPlaceMultiCenterToolButton);
    QStageToolsManipulator::refresh();
}

void QStageToolsMoveToolWidget::setManipPlaceMultiCenterToolButton(bool on) {
    if (!on)
        return setManipPlaceMultiLastToolButton(true);
    if (StageToolsSettings* tools = settings())
        tools->setTranslateManipLocationMode(StageToolManipLocationModeSelectionCenter);
    showChoice(m_ui->manipPlaceMultiCenterToolButton, m_ui->manipPlaceMultiLastToolButton);
    QStageToolsManipulator::refresh();
}

void QStageToolsMoveToolWidget::setNudgeMode(int mode, bool on) {
    QAbstractButton* buttons[3] = {m_ui->nudgeModeXYToolButton, m_ui->nudgeModeXZToolButton,
                                   m_ui->nudgeModeYZToolButton};
    if (StageToolsSettings* tools = settings())
        tools->setTranslateNudgeMode(StageToolNudgeMode(mode));
    // A click on the checked button keeps it checked: one plane is always chosen.
    QtUtils::set(buttons[mode], true, true);
    if (on)
        for (int i = 0; i < 3; ++i)
            if (i != mode)
                QtUtils::set(buttons[i], false, true);
}

void QStageToolsMoveToolWidget::setNudgeModeXYToolButton(bool on) { setNudgeMode(StageToolNudgeModeXY, on); }
void QStageToolsMoveToolWidget::setNudgeModeXZToolButton(bool on) { setNudgeMode(StageToolNudgeModeXZ, on); }
void QStageToolsMoveToolWidget::setNudgeModeYZToolButton(bool on) { setNudgeMode(StageToolNudgeModeYZ, on); }

void QStageToolsMoveToolWidget::setMoveToolNudgeValueDoubleSpinBox(double value) {
    if (StageToolsSettings* tools = settings())
        tools->setTranslateNudgeValue(float(value));
}

// -------------------------------------------------------------------- rotate

QStageToolsRotateToolWidget::QStageToolsRotateToolWidget(QWidget* parent)
    : QStageToolsOptionPage(parent), m_ui(std::make_unique<Ui_StageToolsRotateToolWidget>()) {
    m_ui->setupUi(this);
    setSegment(m_ui->transformSpaceObjectToolButton, kLeftSegment);
    setSegment(m_ui->transformSpaceWorldToolButton, kRightSegment);
    setSegment(m_ui->manipPlaceMultiLastToolButton, kLeftSegment);
    setSegment(m_ui->manipPlaceMultiCenterToolButton, kRightSegment);

    using Page = QStageToolsRotateToolWidget;
    connect(m_ui->transformSpaceObjectToolButton, &QToolButton::toggled, this,
            &Page::setTransformSpaceObjectToolButton);
    connect(m_ui->transformSpaceWorldToolButton, &QToolButton::toggled, this, &Page::setTransformSpaceWorldToolButton);
    connect(m_ui->modeAsGroupToolButton, &QToolButton::toggled, this, &Page::setModeAsGroupToolButton);
    connect(m_ui->modeAsObjectToolButton, &QToolButton::toggled, this, &Page::setModeAsObjectToolButton);
    connect(m_ui->manipPlaceMultiLastToolButton, &QToolButton::toggled, this, &Page::setManipPlaceMultiLastToolButton);
    connect(m_ui->manipPlaceMultiCenterToolButton, &QToolButton::toggled, this,
            &Page::setManipPlaceMultiCenterToolButton);
}

QStageToolsRotateToolWidget::~QStageToolsRotateToolWidget() = default;

void QStageToolsRotateToolWidget::initTooltips() {
    logStream() << "QStageToolsRotateToolWidget::initTooltips" << std::endl;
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

void QStageToolsRotateToolWidget::updateUI() {
    StageToolsSettings* tools = settings();
    if (!isVisible() || !tools)
        return;
    if (tools->rotateAxisMode() == StageToolAxisModeObject)
        showChoice(m_ui->transformSpaceObjectToolButton, m_ui->transformSpaceWorldToolButton);
    else if (tools->rotateAxisMode() == StageToolAxisModeWorld)
        showChoice(m_ui->transformSpaceWorldToolButton, m_ui->transformSpaceObjectToolButton);
    if (tools->rotateManipLocationMode() == StageToolManipLocationModeLastSelected)
        showChoice(m_ui->manipPlaceMultiLastToolButton, m_ui->manipPlaceMultiCenterToolButton);
    else if (tools->rotateManipLocationMode() == StageToolManipLocationModeSelectionCenter)
        showChoice(m_ui->manipPlaceMultiCenterToolButton, m_ui->manipPlaceMultiLastToolButton);
    if (tools->rotateManipTransformMode() == StageToolTransformModeAsGroup)
        showChoice(m_ui->modeAsGroupToolButton, m_ui->modeAsObjectToolButton);
    else if (tools->rotateManipTransformMode() == StageToolTransformModeAsObjects)
        showChoice(m_ui->modeAsObjectToolButton, m_ui->modeAsGroupToolButton);
}

void QStageToolsRotateToolWidget::setTransformSpaceObjectToolButton(bool on) {
    if (!on)
        return setTransformSpaceWorldToolButton(true);
    if (StageToolsSettings* tools = settings())
        tools->setRotateAxisMode(StageToolAxisModeObject);
    showChoice(m_ui->transformSpaceObjectToolButton, m_ui->transformSpaceWorldToolButton);
    QStageToolsManipulator::refresh();
}

void QStageToolsRotateToolWidget::setTransformSpaceWorldToolButton(bool on) {
    if (!on)
        return setTransformSpaceObjectToolButton(true);
    if (StageToolsSettings* tools = settings())
        tools->setRotateAxisMode(StageToolAxisModeWorld);
    showChoice(m_ui->transformSpaceWorldToolButton, m_ui->transformSpaceObjectToolButton);
    QStageToolsManipulator::refresh();
}

void QStageToolsRotateToolWidget::setModeAsGroupToolButton(bool on) {
    if (!on)
        return setModeAsObjectToolButton(true);
    if (StageToolsSettings* tools = settings())
        tools->setRotateManipTransformMode(StageToolTransformModeAsGroup);
    showChoice(m_ui->modeAsGroupToolButton, m_ui->modeAsObjectToolButton);
}

void QStageToolsRotateToolWidget::setModeAsObjectToolButton(bool on) {
    if (!on)
        return setModeAsGroupToolButton(true);
    if (StageToolsSettings* tools = settings())
        tools->setRotateManipTransformMode(StageToolTransformModeAsObjects);
    showChoice(m_ui->modeAsObjectToolButton, m_ui->modeAsGroupToolButton);
}

void QStageToolsRotateToolWidget::setManipPlaceMultiLastToolButton(bool on) {
    if (!on)
        return setManipPlaceMultiCenterToolButton(true);
    if (StageToolsSettings* tools = settings())
        tools->setRotateManipLocationMode(StageToolManipLocationModeLastSelected);
    showChoice(m_ui->manipPlaceMultiLastToolButton, m_ui->manipPlaceMultiCenterToolButton);
    QStageToolsManipulator::refresh();
}

void QStageToolsRotateToolWidget::setManipPlaceMultiCenterToolButton(bool on) {
    if (!on)
        return setManipPlaceMultiLastToolButton(true);
    if (StageToolsSettings* tools = settings())
        tools->setRotateManipLocationMode(StageToolManipLocationModeSelectionCenter);
    showChoice(m_ui->manipPlaceMultiCenterToolButton, m_ui->manipPlaceMultiLastToolButton);
    QStageToolsManipulator::refresh();
}

// --------------------------------------------------------------------- scale

QStageToolsScaleToolWidget::QStageToolsScaleToolWidget(QWidget* parent)
    : QStageToolsOptionPage(parent), m_ui(std::make_unique<Ui_StageToolsScaleToolWidget>()) {
    m_ui->setupUi(this);
    m_ui->transformSpaceObjectToolButton->setStyleSheet(
        QStringLiteral("border-top-left-radius: 0px; border-top-right-radius: 0px; border-bottom-left-radius: 0px; "
                       "border-bottom-right-radius: 0px;"));
    setSegment(m_ui->manipPlaceMultiLastToolButton, kLeftSegment);
    setSegment(m_ui->manipPlaceMultiCenterToolButton, kRightSegment);

    // World and group have no button of their own: their partners reach them.
    using Page = QStageToolsScaleToolWidget;
    connect(m_ui->transformSpaceObjectToolButton, &QToolButton::toggled, this,
            &Page::setTransformSpaceObjectToolButton);
    connect(m_ui->modeAsObjectToolButton, &QToolButton::toggled, this, &Page::setModeAsObjectToolButton);
    connect(m_ui->manipPlaceMultiLastToolButton, &QToolButton::toggled, this, &Page::setManipPlaceMultiLastToolButton);
    connect(m_ui->manipPlaceMultiCenterToolButton, &QToolButton::toggled, this,
            &Page::setManipPlaceMultiCenterToolButton);
}

QStageToolsScaleToolWidget::~QStageToolsScaleToolWidget() = default;

void QStageToolsScaleToolWidget::initTooltips() {
    logStream() << "QStageToolsScaleToolWidget::initTooltips" << std::endl;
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

void QStageToolsScaleToolWidget::updateUI() {
    StageToolsSettings* tools = settings();
    if (!isVisible() || !tools)
        return;
    const int axis = tools->scaleAxisMode();
    if (axis == StageToolAxisModeObject || axis == StageToolAxisModeWorld)
        QtUtils::set(m_ui->transformSpaceObjectToolButton, axis == StageToolAxisModeObject, true);
    if (tools->scaleManipLocationMode() == StageToolManipLocationModeLastSelected)
        showChoice(m_ui->manipPlaceMultiLastToolButton, m_ui->manipPlaceMultiCenterToolButton);
    else if (tools->scaleManipLocationMode() == StageToolManipLocationModeSelectionCenter)
        showChoice(m_ui->manipPlaceMultiCenterToolButton, m_ui->manipPlaceMultiLastToolButton);
    const int transform = tools->scaleManipTransformMode();
    if (transform == StageToolTransformModeAsGroup || transform == StageToolTransformModeAsObjects)
        QtUtils::set(m_ui->modeAsObjectToolButton, transform == StageToolTransformModeAsObjects, true);
}

void QStageToolsScaleToolWidget::setTransformSpaceObjectToolButton(bool on) {
    if (!on)
        return setTransformSpaceWorldToolButton(true);
    if (StageToolsSettings* tools = settings())
        tools->setScaleAxisMode(StageToolAxisModeObject);
    QtUtils::set(m_ui->transformSpaceObjectToolButton, true, true);
    QStageToolsManipulator::refresh();
}

void QStageToolsScaleToolWidget::setTransformSpaceWorldToolButton(bool on) {
    if (!on)
        return setTransformSpaceObjectToolButton(true);
    if (StageToolsSettings* tools = settings())
        tools->setScaleAxisMode(StageToolAxisModeWorld);
    QtUtils::set(m_ui->transformSpaceObjectToolButton, false, true);
    QStageToolsManipulator::refresh();
}

void QStageToolsScaleToolWidget::setModeAsGroupToolButton(bool on) {
    if (!on)
        return setModeAsObjectToolButton(true);
    if (StageToolsSettings* tools = settings())
        tools->setScaleManipTransformMode(StageToolTransformModeAsGroup);
    QtUtils::set(m_ui->modeAsObjectToolButton, false, true);
}

void QStageToolsScaleToolWidget::setModeAsObjectToolButton(bool on) {
    if (!on)
        return setModeAsGroupToolButton(true);
    if (StageToolsSettings* tools = settings())
        tools->setScaleManipTransformMode(StageToolTransformModeAsObjects);
    QtUtils::set(m_ui->modeAsObjectToolButton, true, true);
}

void QStageToolsScaleToolWidget::setManipPlaceMultiLastToolButton(bool on) {
    if (!on)
        return setManipPlaceMultiCenterToolButton(true);
    if (StageToolsSettings* tools = settings())
        tools->setScaleManipLocationMode(StageToolManipLocationModeLastSelected);
    showChoice(m_ui->manipPlaceMultiLastToolButton, m_ui->manipPlaceMultiCenterToolButton);
    QStageToolsManipulator::refresh();
}

void QStageToolsScaleToolWidget::setManipPlaceMultiCenterToolButton(bool on) {
    if (!on)
        return setManipPlaceMultiLastToolButton(true);
    if (StageToolsSettings* tools = settings())
        tools->setScaleManipLocationMode(StageToolManipLocationModeSelectionCenter);
    showChoice(m_ui->manipPlaceMultiCenterToolButton, m_ui->manipPlaceMultiLastToolButton);
    QStageToolsManipulator::refresh();
}

// -------------------------------------------------------------- move look-at

QStageToolsMoveLookAtToolWidget::QStageToolsMoveLookAtToolWidget(QWidget* parent)
    : QStageToolsOptionPage(parent), m_ui(std::make_unique<Ui_StageToolsMoveLookAtToolWidget>()) {
    m_ui->setupUi(this);
    setSegment(m_ui->transformSpaceObjectToolButton, kLeftSegment);
    setSegment(m_ui->transformSpaceWorldToolButton, kRightSegment);

    using Page = QStageToolsMoveLookAtToolWidget;
    connect(m_ui->modeObjectToolButton, &QToolButton::toggled, this, &Page::setModeObjectToolButton);
    connect(m_ui->modeLookAtToolButton, &QToolButton::toggled, this, &Page::setModeLookAtToolButton);
    connect(m_ui->transformSpaceObjectToolButton, &QToolButton::toggled, this,
            &Page::setTransformSpaceObjectToolButton);
    connect(m_ui->transformSpaceWorldToolButton, &QToolButton::toggled, this, &Page::setTransformSpaceWorldToolButton);
}

QStageToolsMoveLookAtToolWidget::~QStageToolsMoveLookAtToolWidget() = default;

void QStageToolsMoveLookAtToolWidget::initTooltips() {
    logStream() << "QStageToolsMoveLookAtToolWidget::initTooltips" << std::endl;
    setHelp(m_ui->modeObjectToolButton, "Use 'Object' (Camera) Mode",
            "The Manipulator will edit the 'Object' position retaining the 'Look At Point' position.", "Stage_Tools");
    setHelp(m_ui->modeLookAtToolButton, "Use 'Look At Point' Mode",
            "The Manipulator will edit the 'Look At Point' position retaining the 'Object' position.", "Stage_Tools");
    setHelp(m_ui->transformSpaceObjectToolButton, "Use Object Space",
            "Look At operations axis will be angled with respect to selected stage objects rotation.", "Stage_Tools");
    setHelp(m_ui->transformSpaceWorldToolButton, "Use World Space",
            "Look At operations axis will be angled with respect to the Stage.", "Stage_Tools");
}

void QStageToolsMoveLookAtToolWidget::updateUI() {
    StageToolsSettings* tools = settings();
    if (!isVisible() || !tools)
        return;
    if (tools->moveLookAtMode() == StageToolMoveLookAtModeEntry)
        showChoice(m_ui->modeObjectToolButton, m_ui->modeLookAtToolButton);
    else if (tools->moveLookAtMode() == StageToolMoveLookAtModeLookAtPoint)
        showChoice(m_ui->modeLookAtToolButton, m_ui->modeObjectToolButton);
    if (tools->lookAtAxisMode() == StageToolAxisModeObject)
        showChoice(m_ui->transformSpaceObjectToolButton, m_ui->transformSpaceWorldToolButton);
    else if (tools->lookAtAxisMode() == StageToolAxisModeWorld)
        showChoice(m_ui->transformSpaceWorldToolButton, m_ui->transformSpaceObjectToolButton);
}

void QStageToolsMoveLookAtToolWidget::setModeObjectToolButton(bool on) {
    if (!on)
        return setModeLookAtToolButton(true);
    if (StageToolsSettings* tools = settings())
        tools->setMoveLookAtMode(StageToolMoveLookAtModeEntry);
    showChoice(m_ui->modeObjectToolButton, m_ui->modeLookAtToolButton);
    QStageToolsManipulator::refresh();
}

void QStageToolsMoveLookAtToolWidget::setModeLookAtToolButton(bool on) {
    if (!on)
        return setModeObjectToolButton(true);
    if (StageToolsSettings* tools = settings())
        tools->setMoveLookAtMode(StageToolMoveLookAtModeLookAtPoint);
    showChoice(m_ui->modeLookAtToolButton, m_ui->modeObjectToolButton);
    QStageToolsManipulator::refresh();
}

void QStageToolsMoveLookAtToolWidget::setTransformSpaceObjectToolButton(bool on) {
    if (!on)
        return setTransformSpaceWorldToolButton(true);
    if (StageToolsSettings* tools = settings())
        tools->setLookAtAxisMode(StageToolAxisModeObject);
    showChoice(m_ui->transformSpaceObjectToolButton, m_ui->transformSpaceWorldToolButton);
    QStageToolsManipulator::refresh();
}

void QStageToolsMoveLookAtToolWidget::setTransformSpaceWorldToolButton(bool on) {
    if (!on)
        return setTransformSpaceObjectToolButton(true);
    if (StageToolsSettings* tools = settings())
        tools->setLookAtAxisMode(StageToolAxisModeWorld);
    showChoice(m_ui->transformSpaceWorldToolButton, m_ui->transformSpaceObjectToolButton);
    QStageToolsManipulator::refresh();
}

// ----------------------------------------------------------- magic transform

QStageToolsMagicTransformToolWidget::QStageToolsMagicTransformToolWidget(QWidget* parent)
    : QStageToolsOptionPage(parent), m_ui(std::make_unique<Ui_StageToolsMagicTransformToolWidget>()) {
    m_ui->setupUi(this);
    if (QCustomApplication::devicePixelRatio(this) > 1.0f) {
        PaletteIcons::setIcon(m_ui->activatePushButton, this, QStringLiteral(":/ToolIcons/ToolMagicWandSelect"));
        PaletteIcons::setIcon(m_ui->lockPushButton, this, QStringLiteral(":/PaletteIcons/lockSymbolWhite"));
    }

    using Page = QStageToolsMagicTransformToolWidget;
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
    QtUtils::set(m_ui->activatePushButton, tools->magicTransformActive(), true);
    QtUtils::set(m_ui->lockPushButton, tools->magicTransformLock(), true);
    QtUtils::set(m_ui->translateToolButton, tools->magicTransformTranslate(), true);
    QtUtils::set(m_ui->rotateToolButton, tools->magicTransformRotate(), true);
    QtUtils::set(m_ui->previewLineToolButton, tools->magicTransformShowLine(), true);
    QtUtils::set(m_ui->previewObjectToolButton, tools->magicTransformShowObject(), true);
}

void QStageToolsMagicTransformToolWidget::setActivatePushButton(bool on) {
    if (StageToolsSettings* tools = settings())
        tools->setMagicTransformActive(on);
}

void QStageToolsMagicTransformToolWidget::setLockPushButton(bool on) {
    if (StageToolsSettings* tools = settings())
        tools->setMagicTransformLock(on);
}

void QStageToolsMagicTransformToolWidget::setTranslateToolButton(bool on) {
    if (StageToolsSettings* tools = settings())
        tools->setMagicTransformTranslate(on);
}

void QStageToolsMagicTransformToolWidget::setRotateToolButton(bool on) {
    if (StageToolsSettings* tools = settings())
        tools->setMagicTransformRotate(on);
}

void QStageToolsMagicTransformToolWidget::setPreviewLineToolButton(bool on) {
    if (StageToolsSettings* tools = settings())
        tools->setMagicTransformShowLine(on);
}

void QStageToolsMagicTransformToolWidget::setPreviewObjectToolButton(bool on) {
    if (StageToolsSettings* tools = settings())
        tools->setMagicTransformShowObject(on);
}
