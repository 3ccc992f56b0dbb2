/*
 * Turns button presses into calls on the active canvas widget and folds the page's sections in and
 * out. The flips, turns and typed transform leave nothing in the page: each press finds the canvas
 * afresh and passes the change on. The two check boxes are different, as they write to the shared
 * tool settings and are read back by updateUI. Each section has a visibility flag that a button
 * flips; updateUI applies it to the frame and the button, and minSize counts it. The target panel
 * section uses a flag, a widget and a slot inherited from the base class.
 */
#include "UI/Palettes/QCanvasToolsFreeTransformToolWidget.h"
#include "ui_QCanvasToolsFreeTransformToolWidget.h"

#include "Base/Vector2.h"
#include "Core/CanvasToolsSettings.h"
#include "Core/Log.h"
#include "UI/CurrentApplication.h"
#include "UI/Palettes/PaletteIcons.h"
#include "UI/Palettes/QCanvasTargetPanelSettingsWidget.h"
#include "UI/QCustomApplication.h"
#include "UI/QtUtils.h"
#include "UI/Workspaces/QCanvasGLWidget.h"
#include "UI/Workspaces/QCanvasViewWidget.h"
#include "UI/Workspaces/QWorkspaceWidget.h"
#include "UI/Workspaces/WorkspaceGL.h"

namespace {

// For the left button of a joined pair: the two right corners are squared so that it meets its
// neighbour without a gap in the outline.
const char* const kFreeTransformLeftEndStyle = "border-top-right-radius: 0px; border-bottom-right-radius: 0px;";
// Counterpart for the right button of a pair, with its left corners squared.
const char* const kFreeTransformRightEndStyle = "border-top-left-radius: 0px; border-bottom-left-radius: 0px;";

} // namespace

// The base class is given this page's class name as a string literal, so renaming the class does
// not change it.
QCanvasToolsFreeTransformToolWidget::QCanvasToolsFreeTransformToolWidget(QPaletteWidget* palette)
    : QCanvasToolsTargetSectionPage(palette, "QCanvasToolsFreeTransformToolWidget") {
    m_ui = std::make_unique<Ui_CanvasToolsFreeTransformToolWidget>();
    m_ui->setupUi(this);
    // Has to come after setupUi, which creates the frame that is handed over here.
    addTargetPanelWidget(m_ui->targetPanelVisibilityFrame);

    m_ui->transformFlipHorizontalToolButton->setStyleSheet(QLatin1String(kFreeTransformLeftEndStyle));
    m_ui->transformRotateMinus45ToolButton->setStyleSheet(QLatin1String(kFreeTransformLeftEndStyle));
    m_ui->transformFlipVerticalToolButton->setStyleSheet(QLatin1String(kFreeTransformRightEndStyle));
    m_ui->transformRotatePlus45ToolButton->setStyleSheet(QLatin1String(kFreeTransformRightEndStyle));

    PaletteIcons::setIcon(m_ui->transformFlipHorizontalToolButton, this,
                          QStringLiteral(":/WorkspaceIcons/workspaceFlipHorizontal"));
    PaletteIcons::setIcon(m_ui->transformFlipVerticalToolButton, this,
                          QStringLiteral(":/WorkspaceIcons/workspaceFlipVertical"));
    PaletteIcons::setIcon(m_ui->transformRotateMinus45ToolButton, this,
                          QStringLiteral(":/WorkspaceIcons/workspaceTransformRotateLeft"));
    PaletteIcons::setIcon(m_ui->transformRotatePlus45ToolButton, this,
                          QStringLiteral(":/WorkspaceIcons/workspaceTransformRotateRight"));
    PaletteIcons::setIcon(m_ui->addCustomTransformToolButton, this, QStringLiteral(":/PaletteIcons/PaletteIconAdd"));

    // One-shot actions and section buttons listen to released, because they carry no lasting state
    // of their own; the two options below listen to toggled and pass their new state on.
    connect(m_ui->transformFlipHorizontalToolButton, &QToolButton::released, this,
            &QCanvasToolsFreeTransformToolWidget::setTransformFlipHorizontalToolButton);
    connect(m_ui->transformFlipVerticalToolButton, &QToolButton::released, this,
            &QCanvasToolsFreeTransformToolWidget::setTransformFlipVerticalToolButton);
    connect(m_ui->transformRotatePlus45ToolButton, &QToolButton::released, this,
            &QCanvasToolsFreeTransformToolWidget::setTransformRotatePlus45ToolButton);
    connect(m_ui->transformRotateMinus45ToolButton, &QToolButton::released, this,
            &QCanvasToolsFreeTransformToolWidget::setTransformRotateMinus45ToolButton);
    connect(m_ui->addCustomTransformToolButton, &QToolButton::released, this,
            &QCanvasToolsFreeTransformToolWidget::setAddCustomTransformToolButton);
    connect(m_ui->switchPrevToolCheckBox, &QCheckBox::toggled, this,
            &QCanvasToolsFreeTransformToolWidget::setSwitchPrevToolCheckBox);
    connect(m_ui->clearSelectionMaskCheckBox, &QCheckBox::toggled, this,
            &QCanvasToolsFreeTransformToolWidget::setClearSelectionMaskCheckBox);
    connect(m_ui->addPresetTransformVisibilityToolButton, &QToolButton::released, this,
            &QCanvasToolsFreeTransformToolWidget::setAddPresetTransformVisibilityToolButton);
    connect(m_ui->addCustomTransformVisibilityToolButton, &QToolButton::released, this,
            &QCanvasToolsFreeTransformToolWidget::setAddCustomTransformVisibilityToolButton);
    // This slot is not declared in this class; it comes from the base page, together with the
    // m_showTargetPanel flag that updateUI reads.
    connect(m_ui->targetPanelVisibilityToolButton, &QToolButton::released, this,
            &QCanvasToolsFreeTransformToolWidget::setTargetPanelVisibilityToolButton);
}

QCanvasToolsFreeTransformToolWidget::~QCanvasToolsFreeTransformToolWidget() = default;

// The sum follows the flags and not the widgets, so it is right even before updateUI has run. With
// everything open it is 188 + 104 + 58 = 350, with everything folded 130.
int QCanvasToolsFreeTransformToolWidget::minSize() const {
    return (m_showPresetTransform ? 188 : 130) + (m_showCustomTransform ? 104 : 0) + (m_showTargetPanel ? 58 : 0);
}

// Each step tests the one before it, so a null anywhere falls through to a null result. Looking it
// up on each press lets the buttons follow a change of workspace or view.
QCanvasGLWidget* QCanvasToolsFreeTransformToolWidget::activeCanvasWidget() {
    QWorkspaceWidget* workspace = g_customApplication ? g_customApplication->currentWorkSpaceWidget() : nullptr;
    WorkspaceGL* gl = workspace ? workspace->gl() : nullptr;
    QCanvasViewWidget* view = gl ? gl->canvasViewWidget() : nullptr;
    return view ? view->activeGLWidget() : nullptr;
}

// With no active canvas the press does nothing. The same holds for the other one-shot buttons.
void QCanvasToolsFreeTransformToolWidget::setTransformFlipHorizontalToolButton() {
    if (QCanvasGLWidget* canvas = activeCanvasWidget())
        canvas->flipHorizontalTransformTool();
}

void QCanvasToolsFreeTransformToolWidget::setTransformFlipVerticalToolButton() {
    if (QCanvasGLWidget* canvas = activeCanvasWidget())
        canvas->flipVerticalTransformTool();
}

// The step is in radians: 45 * pi / 180 = 0.7853982. A positive angle is the clockwise turn that
// the tooltip promises.
void QCanvasToolsFreeTransformToolWidget::setTransformRotatePlus45ToolButton() {
    if (QCanvasGLWidget* canvas = activeCanvasWidget())
        canvas->rotateTransformTool(kRotateStep);
}

// Same step with the sign reversed, so one press of each button adds up to no turn.
void QCanvasToolsFreeTransformToolWidget::setTransformRotateMinus45ToolButton() {
    if (QCanvasGLWidget* canvas = activeCanvasWidget())
        canvas->rotateTransformTool(-kRotateStep);
}

void QCanvasToolsFreeTransformToolWidget::setAddCustomTransformToolButton() {
    QCanvasGLWidget* canvas = activeCanvasWidget();
    if (!canvas)
        return;
    // The spin box values are narrowed to float here, and the test below looks at the narrowed
    // values, which are the ones the canvas receives.
    const G3D::Vector2 move(float(m_ui->translateXSpinBox->value()), float(m_ui->translateYSpinBox->value()));
    const G3D::Vector2 scale(float(m_ui->scaleXDoubleSpinBox->value()), float(m_ui->scaleYDoubleSpinBox->value()));
    // Tested before the canvas is called, so a refused press leaves the pending transform as it
    // was. Only exactly 0 is refused; a negative scale would pass this test.
    if (scale.x == 0.0f || scale.y == 0.0f) {
        logStream() << "QCanvasToolsFreeTransformToolWidget: a scale of 0 is refused" << std::endl;
        return;
    }
    // The box is in degrees and the canvas takes radians: 90 becomes 1.5707964. The product is
    // worked out in double and narrowed once at the end.
    const float radians = float(m_ui->roateDoubleSpinBox->value() * 3.1415926535898 / 180.0);
    canvas->customTransformTool(move, scale, radians);
}

// Stored at once, with no refresh, since no other control on this page depends on it.
void QCanvasToolsFreeTransformToolWidget::setSwitchPrevToolCheckBox(bool on) {
    if (CanvasToolsSettings* tools = toolSettings())
        tools->setTransformOnCompleteSwitchToPreviousTool(on);
}

void QCanvasToolsFreeTransformToolWidget::setClearSelectionMaskCheckBox(bool on) {
    if (CanvasToolsSettings* tools = toolSettings())
        tools->setTransformOnCompleteClearSelectionMask(on);
}

// Only the flag changes here. The frame itself is shown or hidden in updateUI, and minSize gives
// the matching size.
void QCanvasToolsFreeTransformToolWidget::setAddPresetTransformVisibilityToolButton() {
    m_showPresetTransform = !m_showPresetTransform;
    updatePalette();
}

void QCanvasToolsFreeTransformToolWidget::setAddCustomTransformVisibilityToolButton() {
    m_showCustomTransform = !m_showCustomTransform;
    updatePalette();
}

void QCanvasToolsFreeTransformToolWidget::updateUI() {
    if (!isVisible())
        return;
    // Missing settings skip just the two check boxes; the folding below depends on the page's own
    // flags and is still brought up to date.
    if (const CanvasToolsSettings* tools = toolSettings()) {
        // Set unblocked, so a change runs the box's slot, which stores the value just read. The
        // exchange ends there, because the slot sets no control.
        QtUtils::set(m_ui->switchPrevToolCheckBox, tools->transformOnCompleteSwitchToPreviousTool(), false);
        QtUtils::set(m_ui->clearSelectionMaskCheckBox, tools->transformOnCompleteClearSelectionMask(), false);
    }
    // Button and frame are both driven by the same flag, which keeps the button's look in step
    // with what is shown. A new section needs a line in both groups and its share in minSize.
    QtUtils::toggleVisibilityToolButton(this, m_showPresetTransform, m_ui->addPresetTransformVisibilityToolButton);
    QtUtils::toggleVisibilityToolButton(this, m_showCustomTransform, m_ui->addCustomTransformVisibilityToolButton);
    QtUtils::toggleVisibilityToolButton(this, m_showTargetPanel, m_ui->targetPanelVisibilityToolButton);
    m_ui->addPresetTransformVisibilityFrame->setVisible(m_showPresetTransform);
    m_ui->addCustomTransformVisibilityFrame->setVisible(m_showCustomTransform);
    m_ui->targetPanelVisibilityFrame->setVisible(m_showTargetPanel);
    // Called whether or not the section is unfolded.
    m_targetPanelWidget->updateUI();
}

// The embedded target panel widget sets the help for its own controls; the table below covers only
// this page's buttons.
void QCanvasToolsFreeTransformToolWidget::initTooltips() {
    logStream() << "QCanvasToolsFreeTransformToolWidget::initTooltips" << std::endl;
    m_targetPanelWidget->initTooltips();
    const struct {
        QWidget* widget;
        const char* title;
        const char* text;
        const char* topic;
    } tips[] = {
        {m_ui->transformFlipHorizontalToolButton, "Flip Horizontal", "Add horizontal flip to the active transform.",
         "Canvas_Tools#Flip_Horizontal"},
        {m_ui->transformFlipVerticalToolButton, "Flip Vertical", "Add vertical flip to the active transform.",
         "Canvas_Tools#Flip_Vertical"},
        {m_ui->transformRotateMinus45ToolButton, "Rotate by Minus 45°",
         "Add counter-clockwise 45 degree rotation to the active transform.", "Canvas_Tools#Flip_Horizontal"},
        {m_ui->transformRotatePlus45ToolButton, "Rotate by 45°",
         "Add a clockwise 45 degree rotation to the active transform.", "Canvas_Tools#Flip_Horizontal"},
        {m_ui->targetPanelVisibilityToolButton, "Target Panels",
         "Which Panels will be simultaneously affected by 'Free Transform' Tool.", "Canvas_Tools"},
    };
    QString help;
    for (const auto& tip : tips) {
        // Title and text are translated when this runs, so a later change of language needs
        // another call. tr reads the literals as UTF-8, which the degree signs in the titles rely
        // on. The topic is a help key and stays untranslated.
        QtUtils::composeToolTip(help, tr(tip.title), tr(tip.text), QLatin1String(tip.topic));
        tip.widget->setWhatsThis(help);
    }
}
