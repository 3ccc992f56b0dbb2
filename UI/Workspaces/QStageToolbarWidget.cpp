/*
 * Shows the stage view's layout buttons and the shared corner buttons, and keeps them in step with
 * the current workspace. A layout button's slot passes its mode to setLayout(), which records the
 * click, changes the layout of the workspace's stage views and calls updateUI(). The toolbar
 * stores no layout of its own: updateUI() reads the mode and the undo and redo queues back from
 * the workspace, so it has to run after changes made elsewhere. Corner buttons go through
 * runCornerButton() instead.
 */
#include "UI/Workspaces/QStageToolbarWidget.h"

#include "Base/UsageStatistics.h"
#include "Core/Log.h"
#include "Core/Panel.h"
#include "UI/CurrentApplication.h"
#include "UI/QCustomApplication.h"
#include "UI/QtUtils.h"
#include "UI/Workspaces/QStageViewWidget.h"
#include "UI/Workspaces/QWorkspaceWidget.h"
#include "UI/Workspaces/WorkspaceGL.h"

#include "ui_QStageToolbarWidget.h"

#include <QPixmap>

#include <tuple>

namespace {

// Adds one to the Countly event "Toolbar", with the value filed under the segment key "Stage". The
// strings are keys in the collected statistics, so renaming one splits its count.
void recordStageToolbarEvent(const char* value) {
    cly::Countly::getInstance().RecordEvent("Toolbar", {{"Stage", value}}, 1);
}

} // namespace

// The view argument is unused; methods ask currentWorkspace() each time they need one. The widgets
// exist only after setupUi(), so it has to come before everything else that touches ui.
QStageToolbarWidget::QStageToolbarWidget(QWidget* parent, QStageGLWidget*)
    : QToolbarBaseWidget(parent), ui(std::make_unique<Ui_StageToolbarWidget>()) {
    ui->setupUi(this);
    setStyleSheet("QWidget#panelViewToolsWidget { background-color: rgba(255, 255, 255, 0); }");
    buildCorner(this, *ui);
    // The four layout buttons form one strip: the first loses its right corners, the two in the
    // middle lose all of them, and the last loses its left ones. A button added or moved needs its
    // style changed to match.
    ui->layoutSingleToolButton->setStyleSheet("border-top-right-radius: 0px; border-bottom-right-radius: 0px;");
    for (QWidget* inner :
         {static_cast<QWidget*>(ui->layoutVerticalToolButton), static_cast<QWidget*>(ui->layoutHorizontalToolButton)})
        inner->setStyleSheet("border-radius : 0px;");
    ui->layoutQuadToolButton->setStyleSheet("border-top-left-radius: 0px; border-bottom-left-radius: 0px;");
    // Has to run before the loop below, which looks at each button's icon to decide whether to
    // show text.
    setHighDensityIcons(this,
                        {{ui->layoutSingleToolButton, ":/WorkspaceIcons/workspaceStageViewLayoutsSingle@2x"},
                         {ui->layoutVerticalToolButton, ":/WorkspaceIcons/workspaceStageViewLayoutsVertical@2x"},
                         {ui->layoutHorizontalToolButton, ":/WorkspaceIcons/workspaceStageViewLayoutsHorizontal@2x"},
                         {ui->layoutQuadToolButton, ":/WorkspaceIcons/workspaceStageViewLayoutsQuad@2x"}});
    // A button whose picture is missing shows its text instead.
    for (QToolButton* button : findChildren<QToolButton*>())
        if (button->icon().pixmap(QSize(16, 16)).isNull())
            button->setToolButtonStyle(Qt::ToolButtonTextOnly);

    connect(ui->layoutSingleToolButton, &QToolButton::released, this, &QStageToolbarWidget::setLayoutSingleToolButton);
    connect(ui->layoutVerticalToolButton, &QToolButton::released, this,
            &QStageToolbarWidget::setLayoutVerticalToolButton);
    connect(ui->layoutHorizontalToolButton, &QToolButton::released, this,
            &QStageToolbarWidget::setLayoutHorizontalToolButton);
    connect(ui->layoutQuadToolButton, &QToolButton::released, this, &QStageToolbarWidget::setLayoutQuadToolButton);
    initTooltips();
}

// Defined here because the unique_ptr must see the complete Ui_StageToolbarWidget to delete it,
// and ui_QStageToolbarWidget.h provides that type.
QStageToolbarWidget::~QStageToolbarWidget() = default;

// Label visibility is set first, as it needs no workspace. Without a workspace the buttons keep
// their last state.
void QStageToolbarWidget::updateUI() {
    logStream() << "QStageToolbarWidget::updateUI()\n";
    for (QWidget* label : {static_cast<QWidget*>(ui->fileLabel), static_cast<QWidget*>(ui->undoLabel),
                           static_cast<QWidget*>(ui->label_24)})
        label->setVisible(showLabels());
    QWorkspaceWidget* w = currentWorkspace();
    if (!w)
        return;
    if (QStageViewWidget* views = w->gl() ? w->gl()->stageViewWidget() : nullptr) {
        const int mode = views->layoutMode();
        // Comparing each button with the one mode leaves at most one checked. setChecked() doesn't
        // emit released(), so this can't lead back into setLayout().
        ui->layoutSingleToolButton->setChecked(mode == QStageViewWidget::LayoutSingle);
        ui->layoutVerticalToolButton->setChecked(mode == QStageViewWidget::LayoutVertical);
        ui->layoutHorizontalToolButton->setChecked(mode == QStageViewWidget::LayoutHorizontal);
        ui->layoutQuadToolButton->setChecked(mode == QStageViewWidget::LayoutQuad);
    }
    if (w->panel()) {
        // An empty queue greys out its button. Without a panel both buttons stay as they were.
        ui->undoToolButton->setEnabled(!w->undoQueue().empty());
        ui->redoToolButton->setEnabled(!w->redoQueue().empty());
    }
}

// showLabels() is asked again at each new size.
void QStageToolbarWidget::resizeEvent(QResizeEvent*) { updateUI(); }

void QStageToolbarWidget::setUndoToolButton() { runCornerButton("Stage", CornerUndo); }
void QStageToolbarWidget::setRedoToolButton() { runCornerButton("Stage", CornerRedo); }
void QStageToolbarWidget::setOpenProjectToolButton() { runCornerButton("Stage", CornerOpenProject); }
void QStageToolbarWidget::setSaveProjectToolButton() { runCornerButton("Stage", CornerSaveProject); }
void QStageToolbarWidget::setExportProjectToolButton() { runCornerButton("Stage", CornerExportProject); }

// Shared by the four layout slots. The click is recorded before the tests, so it counts even when
// there is no panel, stage or view to lay out.
void QStageToolbarWidget::setLayout(int mode, const char* event) {
    recordStageToolbarEvent(event);
    QWorkspaceWidget* w = currentWorkspace();
    std::shared_ptr<Panel> panel = w ? w->panel() : nullptr;
    QStageViewWidget* views = w && w->gl() ? w->gl()->stageViewWidget() : nullptr;
    if (!panel || !panel->stage(true) || !views) {
        // Nothing to lay out: the button shows the layout in force again.
        updateUI();
        return;
    }
    // The mode must be set before updateUI(), which reads it back to check the right button.
    views->setLayoutMode(QStageViewWidget::LayoutMode(mode));
    updateUI();
    w->updateViewport(false);
}

void QStageToolbarWidget::setLayoutSingleToolButton() { setLayout(QStageViewWidget::LayoutSingle, "LayoutSingle"); }

void QStageToolbarWidget::setLayoutVerticalToolButton() {
    setLayout(QStageViewWidget::LayoutVertical, "LayoutVertical");
}

void QStageToolbarWidget::setLayoutHorizontalToolButton() {
    setLayout(QStageViewWidget::LayoutHorizontal, "LayoutHorizontal");
}

void QStageToolbarWidget::setLayoutQuadToolButton() { setLayout(QStageViewWidget::LayoutQuad, "LayoutQuad"); }

// QT_TR_NOOP only marks a text for translation and leaves the literal unchanged, so the texts must
// stay plain string literals here. The last string of each entry names a help topic, and the
// layout buttons share one with their label.
void QStageToolbarWidget::initTooltips() {
    logStream() << "QStageToolbarWidget::initTooltips\n";
    setCornerHelpTexts<QStageToolbarWidget>(*ui, ui->undoLabel, "Stage_Viewport#Undo");
    setHelpTexts<QStageToolbarWidget>({
        {ui->label_24, QT_TR_NOOP("Stage Viewport Layout Mode"),
         QT_TR_NOOP("Toggle the Stage Viewport to be split into displaying multiple Camera views."),
         "Stage_Viewport#View"},
        {ui->layoutSingleToolButton, QT_TR_NOOP("Stage Viewport 'Single' Layout Mode"),
         QT_TR_NOOP("Toggle the Stage Viewport to show a Single Large Camera view."), "Stage_Viewport#View"},
        {ui->layoutVerticalToolButton, QT_TR_NOOP("Stage Viewport 'Vertical' Layout Mode"),
         QT_TR_NOOP("Toggle the Stage Viewport to show a Two 'Tall' Camera views 'Side by Side'."),
         "Stage_Viewport#View"},
        {ui->layoutHorizontalToolButton, QT_TR_NOOP("Stage Viewport 'Horizontal' Layout Mode"),
         QT_TR_NOOP("Toggle the Stage Viewport to show a Two 'Long' Camera views 'Side by Side'."),
         "Stage_Viewport#View"},
        {ui->layoutQuadToolButton, QT_TR_NOOP("Stage Viewport 'Quad' Layout Mode"),
         QT_TR_NOOP("Toggle the Stage Viewport to show a Four Camera views 'Two by Two' grid."), "Stage_Viewport#View"},
    });
}
