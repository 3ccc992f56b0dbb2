/*
 * Fills the placeholder widgets of the form with the preset strip, the current colour swatch and
 * the quick colours, then keeps their sizes in step with the toolbar's sizing. The constructor
 * builds the children once, and updateUI uses them without a null check. updateUI takes its sizes
 * from sizesFor, and runs on each resize as well as when called after a change of labels, sizing
 * or tool colour. The button slots hold no logic of their own and pass on to runCornerButton.
 */
#include "UI/Toolbars/QCanvasToolbarWidget.h"

#include "Base/UsageStatistics.h"
#include "Core/CanvasToolsSettings.h"
#include "Core/Log.h"
#include "UI/CurrentApplication.h"
#include "UI/Palettes/QColorSwatchWidget.h"
#include "UI/QBrushQuickPresetsFrame.h"
#include "UI/QCustomApplication.h"
#include "UI/QtUtils.h"
#include "UI/Workspaces/QWorkspaceWidget.h"

#include "ui_QCanvasToolbarWidget.h"

#include <QPixmap>
#include <QVBoxLayout>

#include <tuple>

namespace {

// Equal minimum and maximum leave a layout no room to stretch or squeeze the widget.
void setFixed(QWidget* w, int width, int height) {
    w->setMinimumSize(width, height);
    w->setMaximumSize(width, height);
}

void fixWidth(QWidget* w, int width) {
    w->setMinimumWidth(width);
    w->setMaximumWidth(width);
}

// The layout installs itself on host, so host must not have one yet; Qt refuses a second. Without
// margins the hosted widget gets the whole fixed area.
QVBoxLayout* hostLayout(QWidget* host) {
    auto* layout = new QVBoxLayout(host);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    return layout;
}

} // namespace

// The values stand in the order of the Sizes fields. Anything but compact and minimal gets the
// full sizes.
QCanvasToolbarWidget::Sizes QCanvasToolbarWidget::sizesFor(QToolbarBaseWidgetSizing sizing) {
    switch (sizing) {
    case QToolbarBaseWidgetSizingCompact: return {28, 30, 34, 25};
    case QToolbarBaseWidgetSizingMinimal: return {26, 28, 32, 24};
    default: return {32, 34, 40, 29};
    }
}

QCanvasToolbarWidget::QCanvasToolbarWidget(QWidget* parent)
    : QToolbarBaseWidget(parent), ui(std::make_unique<Ui_CanvasToolbarWidget>()) {
    // Has to run first: it creates the controls that the rest of the constructor reaches through
    // ui.
    ui->setupUi(this);

    // The object name in the selector keeps the clear background from spreading to the child
    // widgets.
    setStyleSheet("QWidget#canvasControlsWidget { background-color: rgba(255, 255, 255, 0); }");
    buildCorner(this, *ui);

    QVBoxLayout* presetsLayout = hostLayout(ui->quickBrushViewWidget);
    // These sizes hold until the first updateUI. This one equals the compact size there, 6 * 34 +
    // 12 = 216, while the two colour hosts below start at their full sizes.
    setFixed(ui->quickBrushViewWidget, 216, 34);
    ui->quickBrushViewWidget->setStyleSheet("border-radius: 8px;");
    m_quickPresets = new QBrushQuickPresetsFrame(this, 34, 34);
    presetsLayout->addWidget(m_quickPresets);

    QVBoxLayout* currentLayout = hostLayout(ui->currentSwatchViewWidget);
    setFixed(ui->currentSwatchViewWidget, 43, 39);
    CanvasToolsSettings* tools = g_customApplication ? g_customApplication->canvasToolsSettings().get() : nullptr;
    // The swatch is handed the tool settings' own colour object, which is how a change made in
    // place reaches it. Without an application or a colour it gets a black one of its own, so the
    // pointer is never null.
    std::shared_ptr<G3D::Color3> colour = tools ? tools->currentToolColorRGBPtr() : nullptr;
    if (!colour)
        colour = std::make_shared<G3D::Color3>(0.0f, 0.0f, 0.0f);
    m_currentColors = new QCurrentColorSwatchWidget(this, colour, 41, 37, 8);
    currentLayout->addWidget(m_currentColors);
    if (g_customApplication)
        g_customApplication->setCurrentColorSwatch(m_currentColors->ownSwatch());

    QVBoxLayout* quickLayout = hostLayout(ui->quickSwatchViewWidget);
    setFixed(ui->quickSwatchViewWidget, 234, 30);
    m_quickColors = new QQuickColorSwatchesWidget(this, 0, 29, 29);
    quickLayout->addWidget(m_quickColors);

    // A button whose picture is missing shows its text instead.
    for (QToolButton* button : findChildren<QToolButton*>())
        if (button->icon().pixmap(QSize(16, 16)).isNull())
            button->setToolButtonStyle(Qt::ToolButtonTextOnly);

    initTooltips();
}

// Defined here, where the form class is complete, because the unique_ptr has to delete it.
QCanvasToolbarWidget::~QCanvasToolbarWidget() = default;

void QCanvasToolbarWidget::updateUI() {
    logStream() << "QCanvasToolbarWidget::updateUI()\n";
    QWorkspaceWidget* w = currentWorkspace();
    // Without a workspace or a panel the two buttons keep their last state.
    if (w && w->panel()) {
        ui->undoToolButton->setEnabled(!w->undoQueue().empty());
        ui->redoToolButton->setEnabled(!w->redoQueue().empty());
    }
    for (QWidget* label : {static_cast<QWidget*>(ui->fileLabel), static_cast<QWidget*>(ui->label_18),
                           static_cast<QWidget*>(ui->quickBrushViewLabel), static_cast<QWidget*>(ui->label)})
        label->setVisible(showLabels());

    const Sizes s = sizesFor(sizing());
    for (QWidget* button : {ui->openProjectToolButton, ui->saveProjectToolButton, ui->exportProjectToolButton,
                            ui->undoToolButton, ui->redoToolButton})
        fixWidth(button, s.buttonWidth);
    const bool minimal = sizing() == QToolbarBaseWidgetSizingMinimal;
    // Must follow the loop above, which has just set this label from showLabels. isVisibleTo reads
    // that setting even while the toolbar itself is hidden, when isVisible would be false. The
    // file label thus shows only with labels on and a sizing above minimal; undo and redo stay in
    // every sizing.
    ui->fileLabel->setVisible(ui->fileLabel->isVisibleTo(this) && !minimal);
    for (QWidget* button : {ui->openProjectToolButton, ui->saveProjectToolButton, ui->exportProjectToolButton})
        button->setVisible(!minimal);

    // The strip's host is 252 by 40 at full size, 216 by 34 compact and 204 by 32 minimal.
    setFixed(ui->quickBrushViewWidget, 6 * s.presetSize + 12, s.presetSize);
    m_quickPresets->setPresetWidth(s.presetSize);
    m_quickPresets->setPresetHeight(s.presetSize);
    m_quickPresets->update();
    setFixed(ui->currentSwatchViewWidget, s.swatchBox + 3, s.swatchBox - 1);
    // The bitwise or adds one to the even box sizes of sizesFor. At 40 the host is 43 by 39 and
    // the swatch 41 by 37, two pixels less each way; an odd box size would change that gap.
    m_currentColors->setSwatchWidth(s.swatchBox | 1);
    m_currentColors->setSwatchHeight(s.swatchBox - 3);
    // The colour picker, the eyedropper and the swatches change the tool
    // colour in place and then refresh the toolbar; the swatch repaints here.
    m_currentColors->updateUI();
    // At full size 8 * 29 + 2 gives 234 by 30, as in the constructor; minimal gives 194 by 25.
    setFixed(ui->quickSwatchViewWidget, 8 * s.quickSwatch + 2, s.quickSwatch + 1);
    m_quickColors->setSwatchWidth(s.quickSwatch);
    m_quickColors->setSwatchHeight(s.quickSwatch);
}

// The sizes depend on sizing() and not on the toolbar's width, so a resize caused by updateUI
// computes the same values again and settles.
void QCanvasToolbarWidget::resizeEvent(QResizeEvent*) { updateUI(); }

// Despite their names these slots set nothing: each runs its command. buildCorner connects to them
// by these names.
void QCanvasToolbarWidget::setUndoToolButton() { runCornerButton("Canvas", CornerUndo); }
void QCanvasToolbarWidget::setRedoToolButton() { runCornerButton("Canvas", CornerRedo); }
void QCanvasToolbarWidget::setOpenProjectToolButton() { runCornerButton("Canvas", CornerOpenProject); }
void QCanvasToolbarWidget::setSaveProjectToolButton() { runCornerButton("Canvas", CornerSaveProject); }
void QCanvasToolbarWidget::setExportProjectToolButton() { runCornerButton("Canvas", CornerExportProject); }

void QCanvasToolbarWidget::initTooltips() {
    logStream() << "QCanvasToolbarWidget::initTooltips\n";
    setCornerHelpTexts<QCanvasToolbarWidget>(*ui, ui->label_18, "Canvas_Viewport#Undo");
    // QT_TR_NOOP only marks the texts for translation; setHelpTexts translates them later through
    // this class's tr, so the literals are the lookup keys.
    setHelpTexts<QCanvasToolbarWidget>({
        {ui->quickBrushViewLabel, QT_TR_NOOP("Current Tool Brush Setting"),
         QT_TR_NOOP("Adjust the Brush settings to be used with Current Canvas tools."), "Canvas_Viewport#Brush"},
        {ui->quickBrushViewWidget, QT_TR_NOOP("Favourite Preset Brush Setting"),
         QT_TR_NOOP("Adjust the Current Brush tool settings to various predefined states.\n\nDouble Click to adjust "
                    "labels.\nDrag & Drop to reorder."),
         "Canvas_Viewport#Brush"},
        {ui->label, QT_TR_NOOP("Current Tool Colour Settings"),
         QT_TR_NOOP("Adjust the colour to be used with Canvas tools."), "Canvas_Viewport#Colour"},
        {ui->currentSwatchViewWidget, QT_TR_NOOP("Current Tool Colour"),
         QT_TR_NOOP("The Colour to be used with Canvas tools. Press to show 'System Colour Picker'."),
         "Canvas_Viewport#Current_Canvas_Tool_Colour"},
        {ui->quickSwatchViewWidget, QT_TR_NOOP("Quick Preset Colours"),
         QT_TR_NOOP("Adjust the Colour to be used with the Current Canvas tools to various predefined states.\n\n"
                    "Double Click to adjust labels and colour.\nDrag & Drop to reorder."),
         "Canvas_Viewport#Quick_Colours"},
    });
}
