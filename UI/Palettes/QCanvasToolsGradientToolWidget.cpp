/*
 * Edits the two ends of a gradient, each with a colour and an opacity, along with three options,
 * and stores each change in the shared tool settings at once. The swatches hold shared pointers to
 * their colours and redraw from them, while the other controls are filled from the settings by
 * updateUI. Each opacity has a spin box and a slider that must agree, so either slot stores the
 * value, sets its partner and then refreshes. Every control is set with its signals blocked, so
 * neither a refresh nor a partner update starts another store.
 */
#include "UI/Palettes/QCanvasToolsGradientToolWidget.h"
#include "ui_QCanvasToolsGradientToolWidget.h"

#include "Core/CanvasToolsSettings.h"
#include "Core/Log.h"
#include "UI/CurrentApplication.h"
#include "UI/Palettes/QColorSwatchWidget.h"
#include "UI/QCustomApplication.h"
#include "UI/QtUtils.h"

#include <QVBoxLayout>

namespace {

// Puts a colour swatch into a placeholder frame of the form. The returned pointer is for access
// only: Qt's parent tree owns the swatch and deletes it with the page.
QCurrentColorSwatchWidget* addSwatch(QWidget* page, QFrame* frame, std::shared_ptr<G3D::Color3> colour) {
    auto* layout = new QVBoxLayout(frame);
    // Without this the layout's default margins would take up part of the small frame.
    layout->setContentsMargins(0, 0, 0, 0);
    auto* swatch = new QCurrentColorSwatchWidget(page, std::move(colour), 68, 18, 10);
    // Adding the swatch to the layout makes the frame its parent, in place of the page passed to
    // the constructor. Hiding or disabling the frame therefore affects the swatch too.
    layout->addWidget(swatch);
    return swatch;
}

} // namespace

QCanvasToolsGradientToolWidget::QCanvasToolsGradientToolWidget(QWidget* parent) : QCanvasToolsOptionPage(parent) {
    m_ui = std::make_unique<Ui_CanvasToolsGradientToolWidget>();
    m_ui->setupUi(this);
    CanvasToolsSettings* tools = toolSettings();
    // The swatch shares the colour pointer that the settings hand out, so the page keeps no colour
    // of its own to update. Without settings it gets a private red, and the second swatch a
    // private green, so a swatch never holds a null colour. The choice is made once, at
    // construction.
    m_colorASwatch = addSwatch(this, m_ui->colorASwatchViewFrame,
                               tools ? tools->gradientColorAPtr() : std::make_shared<G3D::Color3>(1, 0, 0));
    m_colorBSwatch = addSwatch(this, m_ui->colorBSwatchViewFrame,
                               tools ? tools->gradientColorBPtr() : std::make_shared<G3D::Color3>(0, 1, 0));

    // The form's start values are already in place at this point, so they do not pass through the
    // slots into the settings.
    connect(m_ui->livePreviewCheckBox, &QCheckBox::toggled, this,
            &QCanvasToolsGradientToolWidget::setLivePreviewCheckBox);
    connect(m_ui->fromCurrentColorAToolButton, &QToolButton::released, this,
            &QCanvasToolsGradientToolWidget::setFromCurrentColorAToolButton);
    connect(m_ui->fromCurrentColorBToolButton, &QToolButton::released, this,
            &QCanvasToolsGradientToolWidget::setFromCurrentColorBToolButton);
    connect(m_ui->opacityADoubleSpinBox, &QDoubleSpinBox::valueChanged, this,
            &QCanvasToolsGradientToolWidget::setOpacityADoubleSpinBox);
    connect(m_ui->opacityAHorizontalSlider, &QSlider::valueChanged, this,
            &QCanvasToolsGradientToolWidget::setOpacityAHorizontalSlider);
    connect(m_ui->opacityBDoubleSpinBox, &QDoubleSpinBox::valueChanged, this,
            &QCanvasToolsGradientToolWidget::setOpacityBDoubleSpinBox);
    connect(m_ui->opacityBHorizontalSlider, &QSlider::valueChanged, this,
            &QCanvasToolsGradientToolWidget::setOpacityBHorizontalSlider);
    connect(m_ui->behindCheckBox, &QCheckBox::toggled, this, &QCanvasToolsGradientToolWidget::setBehindCheckBox);
    connect(m_ui->newLayerCheckBox, &QCheckBox::toggled, this, &QCanvasToolsGradientToolWidget::setNewLayerCheckBox);
}

QCanvasToolsGradientToolWidget::~QCanvasToolsGradientToolWidget() = default;

void QCanvasToolsGradientToolWidget::updateUI() {
    if (!isVisible())
        return;
    // The swatches come before the settings test because they have their own colour pointers and
    // can be redrawn without settings.
    m_colorASwatch->updateUI();
    m_colorBSwatch->updateUI();
    const CanvasToolsSettings* tools = toolSettings();
    if (!tools)
        return;
    // Blocking matters most for the sliders. A stored opacity of 0.125 shows as 12.5 in the box
    // but as 12 on the slider, and an unblocked slider would store that as 0.12. It also keeps the
    // opacity slots, which call this method, from being entered again.
    QtUtils::set(m_ui->livePreviewCheckBox, tools->gradientInteractivePreview(), true);
    QtUtils::set(m_ui->opacityAHorizontalSlider, static_cast<int>(tools->gradientOpacityA() * 100.0f), true);
    QtUtils::set(m_ui->opacityADoubleSpinBox, tools->gradientOpacityA() * 100.0f, true);
    QtUtils::set(m_ui->opacityBHorizontalSlider, static_cast<int>(tools->gradientOpacityB() * 100.0f), true);
    QtUtils::set(m_ui->opacityBDoubleSpinBox, tools->gradientOpacityB() * 100.0f, true);
    QtUtils::set(m_ui->behindCheckBox, tools->gradientBehind(), true);
    QtUtils::set(m_ui->newLayerCheckBox, tools->gradientNewLayer(), true);
}

void QCanvasToolsGradientToolWidget::setLivePreviewCheckBox(bool on) {
    if (CanvasToolsSettings* tools = toolSettings())
        tools->setGradientInteractivePreview(on);
}

// Takes the tool colour as it is at the moment of the press. The store comes first, so the redraw
// that follows finds the new colour.
void QCanvasToolsGradientToolWidget::setFromCurrentColorAToolButton() {
    if (CanvasToolsSettings* tools = toolSettings())
        tools->setGradientColorA(tools->currentToolColorRGB());
    m_colorASwatch->updateUI();
}

// Same steps for the end colour; only its own swatch needs a redraw.
void QCanvasToolsGradientToolWidget::setFromCurrentColorBToolButton() {
    if (CanvasToolsSettings* tools = toolSettings())
        tools->setGradientColorB(tools->currentToolColorRGB());
    m_colorBSwatch->updateUI();
}

// Per cent becomes a fraction: 37.5 is stored as 0.375.
void QCanvasToolsGradientToolWidget::setOpacityADoubleSpinBox(double value) {
    if (CanvasToolsSettings* tools = toolSettings())
        tools->setGradientOpacityA(static_cast<float>(value / 100.0));
    // The slider is set directly although updateUI sets it too, because updateUI returns at once
    // on a hidden page. This line keeps the pair together in that case; 37.5 puts the slider at
    // 37.
    QtUtils::set(m_ui->opacityAHorizontalSlider, static_cast<int>(value), true);
    updateUI();
}

// Moving the slider gives the box a whole number, so any fraction typed before is replaced: from
// 37.5, a move to 25 stores 0.25 and shows 25 in both.
void QCanvasToolsGradientToolWidget::setOpacityAHorizontalSlider(int value) {
    if (CanvasToolsSettings* tools = toolSettings())
        tools->setGradientOpacityA(static_cast<float>(value) / 100.0f);
    QtUtils::set(m_ui->opacityADoubleSpinBox, value, true);
    updateUI();
}

// End point counterpart of the box slot above. The two opacities are independent, and this one
// touches only its own slider before the refresh.
void QCanvasToolsGradientToolWidget::setOpacityBDoubleSpinBox(double value) {
    if (CanvasToolsSettings* tools = toolSettings())
        tools->setGradientOpacityB(static_cast<float>(value / 100.0));
    QtUtils::set(m_ui->opacityBHorizontalSlider, static_cast<int>(value), true);
    updateUI();
}

void QCanvasToolsGradientToolWidget::setOpacityBHorizontalSlider(int value) {
    if (CanvasToolsSettings* tools = toolSettings())
        tools->setGradientOpacityB(static_cast<float>(value) / 100.0f);
    // Blocked, so the box does not answer with its own slot and store the value a second time.
    QtUtils::set(m_ui->opacityBDoubleSpinBox, value, true);
    updateUI();
}

// Independent of the new layer option: neither switch clears the other. With both on, the tooltip
// promises a new layer behind the current one.
void QCanvasToolsGradientToolWidget::setBehindCheckBox(bool on) {
    if (CanvasToolsSettings* tools = toolSettings())
        tools->setGradientBehind(on);
}

void QCanvasToolsGradientToolWidget::setNewLayerCheckBox(bool on) {
    if (CanvasToolsSettings* tools = toolSettings())
        tools->setGradientNewLayer(on);
}

void QCanvasToolsGradientToolWidget::initTooltips() {
    logStream() << "QCanvasToolsGradientToolWidget::initTooltips" << std::endl;
    // The widget lists live as long as the table because its rows are initialised as aggregates.
    // Giving the struct a constructor that takes the list would end that, and the loop would read
    // dead arrays.
    const struct {
        std::initializer_list<QWidget*> widgets;
        const char* title;
        const char* text;
    } tips[] = {
        {{m_ui->livePreviewLabel, m_ui->livePreviewCheckBox},
         "Interactive Preview",
         "Display a preview of the tool result when dragging in the Canvas Viewport."},
        {{m_ui->colorALabel, m_ui->colorASwatchViewFrame, m_ui->fromCurrentColorAToolButton},
         "Colour A",
         "The Colour used at the 'Start' point of the gradient blending."},
        {{m_ui->opacityALabel, m_ui->opacityAHorizontalSlider, m_ui->opacityADoubleSpinBox},
         "Opacity A",
         "The Opacity used at the 'Start' point of the gradient blending."},
        {{m_ui->colorBLabel, m_ui->colorBSwatchViewFrame, m_ui->fromCurrentColorBToolButton},
         "Colour B",
         "The Colour used at the 'End' point of the gradient blending."},
        {{m_ui->opacityBLabel, m_ui->opacityBHorizontalSlider, m_ui->opacityBDoubleSpinBox},
         "Opacity B",
         "The Opacity used at the 'End' point of the gradient blending."},
        {{m_ui->behindLabel, m_ui->behindCheckBox},
         "Behind",
         "Draw Gradient in transparent area behind existing layer content.\nWhen 'New Layer' option is selected "
         "create the layer behind the current instead of Above."},
        {{m_ui->newLayerLabel, m_ui->newLayerCheckBox},
         "New Layer",
         "Draw Gradient in a Newly Created Layer instead of the Current Layer."},
    };
    QString help;
    for (const auto& tip : tips) {
        // All rows share one help topic, so only title and text vary. They are translated at this
        // moment, and a change of language needs another call.
        QtUtils::composeToolTip(help, tr(tip.title), tr(tip.text), QStringLiteral("Canvas_Gradient_Fill"));
        // The label, the frame or slider and the button or box of a row get the same help text.
        for (QWidget* w : tip.widgets)
            w->setWhatsThis(help);
    }
}
