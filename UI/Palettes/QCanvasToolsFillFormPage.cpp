/*
 * Drives a settings form through a table of pointers to CanvasToolsSettings members, so one body
 * of code can edit different sets of settings. A user edit runs from a control's signal to its
 * slot and on to the bound setter; updateUI goes the other way, from the bound getters to the
 * controls. Where two controls show one value, or a refresh must not store anything, the control
 * is set with its signals blocked. For the apply buttons a derived page fills an ApplyTarget
 * first, builds its command from it and hands that to run. Settings and project are looked up
 * again on each use, and a missing one turns the action into a no-op.
 */
#include "UI/Palettes/QCanvasToolsFillFormPage.h"
#include "ui_QCanvasToolsFillFormPage.h"

#include "Commands/Command.h"
#include "Core/Canvas.h"
#include "Core/Log.h"
#include "Core/Panel.h"
#include "Core/Project.h"
#include "UI/Palettes/PaletteIcons.h"
#include "UI/Palettes/QPaletteWidget.h"
#include "UI/QCustomApplication.h"
#include "UI/QtUtils.h"
#include "UI/Workspaces/QWorkspaceWidget.h"

#include <QCoreApplication>

// The binding is copied into the page, so the caller's table need not outlive this call. Its
// member pointers are called without a null test, so each entry a slot or updateUI uses must be
// filled in.
QCanvasToolsFillFormPage::QCanvasToolsFillFormPage(QPaletteWidget* palette, const CanvasToolsFillFormBinding& binding,
                                                   const char* prefix, const QString& bucketText)
    : QCanvasToolsOptionPage(palette), m_binding(binding) {
    // The page owns this struct of pointers, while the widgets that setupUi creates belong to the
    // page through Qt's parent and child tree.
    m_ui = std::make_unique<Ui_CanvasToolsFillForm>();
    m_ui->setupUi(this);

    // The page's own names for the controls whose names differ between the twins.
    const QString name = QLatin1String(prefix);
    // Renaming has to follow setupUi, which creates the widgets and gives them the form's names.
    // With the prefix "paintBucket" this slider becomes "paintBucketToleranceHorizontalSlider".
    m_ui->toleranceHorizontalSlider->setObjectName(name + QStringLiteral("ToleranceHorizontalSlider"));
    m_ui->toleranceDoubleSpinBox->setObjectName(name + QStringLiteral("ToleranceDoubleSpinBox"));
    m_ui->rangeFrame->setObjectName(name + QStringLiteral("RangeFrame"));
    m_ui->rangeXDoubleSpinBox->setObjectName(name + QStringLiteral("RangeXDoubleSpinBox"));
    m_ui->rangeYDoubleSpinBox->setObjectName(name + QStringLiteral("RangeYDoubleSpinBox"));
    m_ui->modeBucketButton->setText(bucketText);

    // The three mode buttons read as one joined strip: the left one loses its right corners, the
    // middle one all corners, the right one its left corners. The area pair below does the same
    // with two.
    m_ui->modeQuickButton->setStyleSheet(
        QStringLiteral("font-weight: bold; border-top-right-radius: 0px; border-bottom-right-radius: 0px;"));
    m_ui->modeOpacityButton->setStyleSheet(QStringLiteral("font-weight: bold; border-radius: 0px;"));
    m_ui->modeBucketButton->setStyleSheet(
        QStringLiteral("font-weight: bold; border-top-left-radius: 0px; border-bottom-left-radius: 0px;"));
    m_ui->restrictToCanvasToolButton->setStyleSheet(
        QStringLiteral("border-top-right-radius: 0px; border-bottom-right-radius: 0px;"));
    m_ui->restrictToRangeToolButton->setStyleSheet(
        QStringLiteral("border-top-left-radius: 0px; border-bottom-left-radius: 0px;"));
    m_ui->AreaLabel->setStyleSheet(QStringLiteral("color: #dadada;"));
    PaletteIcons::setIcon(m_ui->restrictToCanvasToolButton, this, QStringLiteral(":/ToolIcons/ToolFillAreaCanvas"));
    PaletteIcons::setIcon(m_ui->restrictToRangeToolButton, this, QStringLiteral(":/ToolIcons/ToolFillAreaRange"));
    PaletteIcons::setIcon(m_ui->quickApplyWholeLayerPushButton, this, QStringLiteral(":/PaletteIcons/paletteLayer"));
    PaletteIcons::setIcon(m_ui->opacityApplyWholeLayerPushButton, this, QStringLiteral(":/PaletteIcons/paletteLayer"));
    // This attribute has an effect on macOS only.
    m_ui->toleranceHorizontalSlider->setAttribute(Qt::WA_MacMiniSize);

    // Connected after setupUi, so the values the form itself starts with do not reach the slots
    // and overwrite stored settings.
    connect(m_ui->modeQuickButton, &QToolButton::toggled, this, &QCanvasToolsFillFormPage::setModeQuickButton);
    connect(m_ui->modeOpacityButton, &QToolButton::toggled, this, &QCanvasToolsFillFormPage::setModeOpacityButton);
    connect(m_ui->modeBucketButton, &QToolButton::toggled, this, &QCanvasToolsFillFormPage::setModeBucketButton);
    connect(m_ui->quickGapSpinBox, &QSpinBox::valueChanged, this, &QCanvasToolsFillFormPage::setQuickGapSpinBox);
    connect(m_ui->quickUseCanvasBoundaryCheckBox, &QCheckBox::toggled, this,
            &QCanvasToolsFillFormPage::setQuickUseCanvasBoundaryCheckBox);
    // The two apply slots are pure virtual here. Connecting through the member pointer still
    // dispatches virtually, so a press runs the derived page's override.
    connect(m_ui->quickApplyWholeLayerPushButton, &QPushButton::released, this,
            &QCanvasToolsFillFormPage::setQuickApplyWholeLayerPushButton);
    connect(m_ui->opacityApplyWholeLayerPushButton, &QPushButton::released, this,
            &QCanvasToolsFillFormPage::setOpacityApplyWholeLayerPushButton);
    connect(m_ui->toleranceDoubleSpinBox, &QDoubleSpinBox::valueChanged, this,
            &QCanvasToolsFillFormPage::setToleranceDoubleSpinBox);
    connect(m_ui->toleranceHorizontalSlider, &QSlider::valueChanged, this,
            &QCanvasToolsFillFormPage::setToleranceHorizontalSlider);
    connect(m_ui->restrictToCanvasToolButton, &QToolButton::toggled, this,
            &QCanvasToolsFillFormPage::setRestrictToCanvasToolButton);
    connect(m_ui->restrictToRangeToolButton, &QToolButton::toggled, this,
            &QCanvasToolsFillFormPage::setRestrictToRangeToolButton);
    connect(m_ui->rangeXDoubleSpinBox, &QDoubleSpinBox::valueChanged, this,
            &QCanvasToolsFillFormPage::setRangeXDoubleSpinBox);
    connect(m_ui->rangeYDoubleSpinBox, &QDoubleSpinBox::valueChanged, this,
            &QCanvasToolsFillFormPage::setRangeYDoubleSpinBox);
}

// Defaulted here and not in the header, because deleting m_ui needs the complete Ui class and the
// header only declares it.
QCanvasToolsFillFormPage::~QCanvasToolsFillFormPage() = default;

// The result is a borrowed pointer, null while there is no application object. Callers fetch it
// for each use, test it and do not store it.
CanvasToolsSettings* QCanvasToolsFillFormPage::toolSettings() {
    return g_customApplication ? g_customApplication->canvasToolsSettings().get() : nullptr;
}

// ------------------------------------------------------------------ value slots

void QCanvasToolsFillFormPage::setModeQuickButton(bool) {
    // The parentheses around the member pointer expression are required, since a call binds
    // tighter than ->*. The mode is stored even when the page is hidden; only the refresh is
    // skipped then.
    if (CanvasToolsSettings* tools = toolSettings())
        (tools->*m_binding.setMode)(CanvasToolFillQuickMatte);
    updateUI();
}

// The argument is ignored because a click on the checked button arrives as false. The mode is
// stored again and updateUI checks the button again.
void QCanvasToolsFillFormPage::setModeOpacityButton(bool) {
    if (CanvasToolsSettings* tools = toolSettings())
        (tools->*m_binding.setMode)(CanvasToolFillOpacity);
    updateUI();
}

// Stores the third mode, whose button text the constructor received; the stored value is the same
// whatever that text says.
void QCanvasToolsFillFormPage::setModeBucketButton(bool) {
    if (CanvasToolsSettings* tools = toolSettings())
        (tools->*m_binding.setMode)(CanvasToolFillPaintBucket);
    updateUI();
}

void QCanvasToolsFillFormPage::setQuickGapSpinBox(int value) {
    if (CanvasToolsSettings* tools = toolSettings())
        (tools->*m_binding.setGap)(value);
}

// Also reached from updateUI, which sets this box unblocked; the value stored then is the one just
// read.
void QCanvasToolsFillFormPage::setQuickUseCanvasBoundaryCheckBox(bool on) {
    if (CanvasToolsSettings* tools = toolSettings())
        (tools->*m_binding.setUseCanvasBoundary)(on);
}

// The box holds per cent and the settings a fraction, so 12.5 is stored as 0.125. The slider takes
// whole numbers and goes to 12. It is blocked because its own slot would otherwise push 12 back
// into the box and lose the half.
void QCanvasToolsFillFormPage::setToleranceDoubleSpinBox(double value) {
    if (CanvasToolsSettings* tools = toolSettings())
        (tools->*m_binding.setTolerance)(static_cast<float>(value / 100.0));
    QtUtils::set(m_ui->toleranceHorizontalSlider, static_cast<int>(value), true);
}

// Nothing is stored directly here: moving the slider to 40 sets the box to 40, and the box's slot
// stores 0.4.
void QCanvasToolsFillFormPage::setToleranceHorizontalSlider(int value) {
    // The spin box's own slot stores the value, clamped to its range.
    QtUtils::set(m_ui->toleranceDoubleSpinBox, value, false);
    // Below the spin box's minimum the spin box may not change at all; the
    // slider still ends where the spin box is.
    QtUtils::set(m_ui->toleranceHorizontalSlider, static_cast<int>(m_ui->toleranceDoubleSpinBox->value()), true);
}

// Switching this button off means choosing the other area. The forwarded call passes true, so it
// cannot bounce back here.
void QCanvasToolsFillFormPage::setRestrictToCanvasToolButton(bool on) {
    if (!on) {
        setRestrictToRangeToolButton(true);
        return;
    }
    if (CanvasToolsSettings* tools = toolSettings())
        (tools->*m_binding.setBoundary)(CanvasToolFillBoundaryCanvas);
    // Disabling the frame disables the X and Y boxes inside it as well, while their values stay.
    m_ui->rangeFrame->setEnabled(false);
    // This button is set as well, since the call may come from the other slot, with this one still
    // unchecked. Both are blocked, or unchecking one would call its slot and start the exchange
    // again.
    QtUtils::set(m_ui->restrictToCanvasToolButton, true, true);
    QtUtils::set(m_ui->restrictToRangeToolButton, false, true);
}

// Mirror of the canvas slot. If the checked canvas button is clicked off, control comes here with
// true, the range mode is stored and the range frame becomes usable.
void QCanvasToolsFillFormPage::setRestrictToRangeToolButton(bool on) {
    if (!on) {
        setRestrictToCanvasToolButton(true);
        return;
    }
    if (CanvasToolsSettings* tools = toolSettings())
        (tools->*m_binding.setBoundary)(CanvasToolFillBoundaryRange);
    m_ui->rangeFrame->setEnabled(true);
    QtUtils::set(m_ui->restrictToCanvasToolButton, false, true);
    QtUtils::set(m_ui->restrictToRangeToolButton, true, true);
}

// The box works in doubles but the setting is an int, so a fraction is cut off: 12.7 would be
// stored as 12.
void QCanvasToolsFillFormPage::setRangeXDoubleSpinBox(double value) {
    if (CanvasToolsSettings* tools = toolSettings())
        (tools->*m_binding.setRangeX)(static_cast<int>(value));
}

void QCanvasToolsFillFormPage::setRangeYDoubleSpinBox(double value) {
    if (CanvasToolsSettings* tools = toolSettings())
        (tools->*m_binding.setRangeY)(static_cast<int>(value));
}

// ----------------------------------------------------------------------- refresh

void QCanvasToolsFillFormPage::updateUI() {
    // A hidden page, or one inside a hidden parent, is not refreshed and keeps its old values
    // until a later call finds it visible.
    if (!isVisible())
        return;
    CanvasToolsSettings* tools = toolSettings();
    if (!tools)
        return;
    const CanvasToolFillMode mode = (tools->*m_binding.mode)();
    // Blocked, because the mode slots ignore their argument: unchecking a button with signals on
    // would store the very mode that was just left.
    QtUtils::set(m_ui->modeQuickButton, mode == CanvasToolFillQuickMatte, true);
    QtUtils::set(m_ui->modeOpacityButton, mode == CanvasToolFillOpacity, true);
    QtUtils::set(m_ui->modeBucketButton, mode == CanvasToolFillPaintBucket, true);
    // At most one frame is shown. A mode outside the three hides them all and leaves the three
    // buttons unchecked.
    m_ui->quickFrame->setVisible(mode == CanvasToolFillQuickMatte);
    m_ui->opacityFrame->setVisible(mode == CanvasToolFillOpacity);
    m_ui->bucketFrame->setVisible(mode == CanvasToolFillPaintBucket);

    // Not blocked: a value the control cannot show (out of its range) is
    // written back as the control shows it.
    QtUtils::set(m_ui->quickGapSpinBox, (tools->*m_binding.gap)(), false);
    QtUtils::set(m_ui->quickUseCanvasBoundaryCheckBox, (tools->*m_binding.useCanvasBoundary)(), false);
    // Take a stored 0.125: the box changes to 12.5, its slot stores the value and silently moves
    // the slider to 12. The slider line below then finds 12 already there and emits nothing.
    const float percent = (tools->*m_binding.tolerance)() * 100.0f;
    QtUtils::set(m_ui->toleranceDoubleSpinBox, percent, false);
    QtUtils::set(m_ui->toleranceHorizontalSlider, static_cast<int>(percent), false);

    // A boundary mode outside the pair leaves both buttons as they are.
    switch ((tools->*m_binding.boundary)()) {
    // Blocked as in the slots, so a refresh only shows the boundary and does not store it again.
    case CanvasToolFillBoundaryCanvas:
        m_ui->rangeFrame->setEnabled(false);
        QtUtils::set(m_ui->restrictToCanvasToolButton, true, true);
        QtUtils::set(m_ui->restrictToRangeToolButton, false, true);
        break;
    case CanvasToolFillBoundaryRange:
        m_ui->rangeFrame->setEnabled(true);
        QtUtils::set(m_ui->restrictToCanvasToolButton, false, true);
        QtUtils::set(m_ui->restrictToRangeToolButton, true, true);
        break;
    }
    // Set unblocked like the gap box, so the slot writes back what the box made of the value.
    QtUtils::set(m_ui->rangeXDoubleSpinBox, (tools->*m_binding.rangeX)(), false);
    QtUtils::set(m_ui->rangeYDoubleSpinBox, (tools->*m_binding.rangeY)(), false);
}

// ------------------------------------------------------------------------- apply

bool QCanvasToolsFillFormPage::applyTarget(ApplyTarget& out) {
    // The output may be partly filled when the result is false, so a caller must test the result
    // before using any field.
    Project* project = g_customApplication ? g_customApplication->project() : nullptr;
    CanvasToolsSettings* tools = toolSettings();
    if (!project || !tools)
        return false;
    out.panel = project->currentPanel();
    if (!out.panel || !out.panel->canvasLoaded())
        return false;
    // The canvas is a plain pointer that owns nothing; the shared panel pointer next to it keeps
    // the panel alive while the target is in use.
    out.canvas = out.panel->canvas();
    // Emptied first so that a reused target cannot carry over ids from an earlier call.
    out.layerUuids.clear();
    out.canvas->currentSelectedtLayerUuids(out.layerUuids, true, Canvas::SelectLayerChildrenModeSelected, false);
    out.colour = tools->currentToolColorRGB();
    return !out.layerUuids.empty();
}

void QCanvasToolsFillFormPage::run(std::shared_ptr<Command> command) {
    // Without a current workspace the command is dropped and not executed, and the caller is not
    // told.
    if (QWorkspaceWidget* workspace = g_customApplication ? g_customApplication->currentWorkSpaceWidget() : nullptr)
        workspace->execAndAddUndoPoint(std::move(command), std::string());
}

// ------------------------------------------------------------------------- help

void QCanvasToolsFillFormPage::initFormTooltips(const char* className, const char* modeTitle,
                                                const char* const bodies[8], const char* const anchors[8]) {
    // The class name also serves as the translation context below, so the texts must be registered
    // under the derived page's name.
    logStream() << className << "::initTooltips" << std::endl;
    // Row order is a contract with the callers: bodies[i] and anchors[i] belong to row i, for
    // example index 5 to the tolerance. Both arrays arrive as bare pointers, so the compiler does
    // not check that they hold eight entries.
    const struct {
        std::initializer_list<QWidget*> widgets;
        const char* title;
    } rows[8] = {
        {{m_ui->label, m_ui->modeQuickButton, m_ui->modeOpacityButton, m_ui->modeBucketButton}, modeTitle},
        {{m_ui->quickGapSpinBoxLabel, m_ui->quickGapSpinBox}, "Close Line Gaps Limit"},
        {{m_ui->quickUseCanvasBoundaryLabel, m_ui->quickUseCanvasBoundaryCheckBox}, "Use Canvas Boundary"},
        {{m_ui->quickApplyWholeLayerPushButton}, "Apply To Whole Layer"},
        {{m_ui->opacityApplyWholeLayerPushButton}, "Apply To Whole Layer"},
        {{m_ui->paintGreyLabel_7, m_ui->toleranceHorizontalSlider, m_ui->toleranceDoubleSpinBox}, "Tolerance"},
        {{m_ui->restrictToCanvasToolButton}, "Restrict To Canvas"},
        {{m_ui->restrictToRangeToolButton, m_ui->label1, m_ui->label2, m_ui->rangeXDoubleSpinBox,
          m_ui->rangeYDoubleSpinBox},
         "Restrict To Range"},
    };
    QString help;
    for (int i = 0; i < 8; ++i) {
        QtUtils::composeToolTip(help, QCoreApplication::translate(className, rows[i].title),
                                QCoreApplication::translate(className, bodies[i]), QLatin1String(anchors[i]));
        // A label and its controls get the same text, so "What's This" answers alike on either.
        for (QWidget* w : rows[i].widgets)
            w->setWhatsThis(help);
    }
}
