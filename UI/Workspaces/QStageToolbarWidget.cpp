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

void recordStageToolbarEvent(const char* value) {
    cly::Countly::getInstance().RecordEvent("Toolbar", {{"Stage", value}}, 1);
}

} // namespace

QStageToolbarWidget::QStageToolbarWidget(QWidget* parent, QStageGLWidget*)
    : QToolbarBaseWidget(parent), ui(std::make_unique<Ui_StageToolbarWidget>()) {
    ui->setupUi(this);
    setStyleSheet("QWidget#panelViewToolsWidget { background-color: rgba(255, 255, 255, 0); }");
    for (QWidget* first : {static_cast<QWidget*>(ui->undoToolButton), static_cast<QWidget*>(ui->layoutSingleToolButton)})
        first->setStyleSheet("border-top-right-radius: 0px; border-bottom-right-radius: 0px;");
    for (QWidget* inner :
         {static_cast<QWidget*>(ui->layoutVerticalToolButton), static_cast<QWidget*>(ui->layoutHorizontalToolButton)})
        inner->setStyleSheet("border-radius : 0px;");
    for (QWidget* last : {static_cast<QWidget*>(ui->redoToolButton), static_cast<QWidget*>(ui->layoutQuadToolButton)})
        last->setStyleSheet("border-top-left-radius: 0px; border-bottom-left-radius: 0px;");

    if (QCustomApplication::devicePixelRatio(this) > 1.0f) {
        const std::pair<QToolButton*, const char*> icons[] = {
            {ui->openProjectToolButton, ":/WorkspaceIcons/PaletteIconOpenFolderDarkToolbar@2x"},
            {ui->saveProjectToolButton, ":/WorkspaceIcons/PaletteIconSaveDarkToolbar@2x"},
            {ui->exportProjectToolButton, ":/WorkspaceIcons/PaletteIconExportDarkToolbar@2x"},
            {ui->undoToolButton, ":/WorkspaceIcons/workspaceUndo@2x"},
            {ui->redoToolButton, ":/WorkspaceIcons/workspaceRedo@2x"},
            {ui->layoutSingleToolButton, ":/WorkspaceIcons/workspaceStageViewLayoutsSingle@2x"},
            {ui->layoutVerticalToolButton, ":/WorkspaceIcons/workspaceStageViewLayoutsVertical@2x"},
            {ui->layoutHorizontalToolButton, ":/WorkspaceIcons/workspaceStageViewLayoutsHorizontal@2x"},
            {ui->layoutQuadToolButton, ":/WorkspaceIcons/workspaceStageViewLayoutsQuad@2x"},
        };
        for (const auto& [button, name] : icons) {
            QPixmap pixmap(name);
            pixmap.setDevicePixelRatio(2.0);
            button->setIcon(QIcon(pixmap));
        }
    }
    // A button whose picture is missing shows its text instead.
    for (QToolButton* button : findChildren<QToolButton*>())
        if (button->icon().pixmap(QSize(16, 16)).isNull())
            button->setToolButtonStyle(Qt::ToolButtonTextOnly);

    connect(ui->undoToolButton, &QToolButton::released, this, &QStageToolbarWidget::setUndoToolButton);
    connect(ui->redoToolButton, &QToolButton::released, this, &QStageToolbarWidget::setRedoToolButton);
    connect(ui->openProjectToolButton, &QToolButton::released, this, &QStageToolbarWidget::setOpenProjectToolButton);
    connect(ui->saveProjectToolButton, &QToolButton::released, this, &QStageToolbarWidget::setSaveProjectToolButton);
    connect(ui->exportProjectToolButton, &QToolButton::released, this,
            &QStageToolbarWidget::setExportProjectToolButton);
    connect(ui->layoutSingleToolButton, &QToolButton::released, this, &QStageToolbarWidget::setLayoutSingleToolButton);
    connect(ui->layoutVerticalToolButton, &QToolButton::released, this,
            &QStageToolbarWidget::setLayoutVerticalToolButton);
    connect(ui->layoutHorizontalToolButton, &QToolButton::released, this,
            &QStageToolbarWidget::setLayoutHorizontalToolButton);
    connect(ui->layoutQuadToolButton, &QToolButton::released, this, &QStageToolbarWidget::setLayoutQuadToolButton);
    initTooltips();
}

QStageToolbarWidget::~QStageToolbarWidget() = default;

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
        ui->layoutSingleToolButton->setChecked(mode == QStageViewWidget::LayoutSingle);
        ui->layoutVerticalToolButton->setChecked(mode == QStageViewWidget::LayoutVertical);
        ui->layoutHorizontalToolButton->setChecked(mode == QStageViewWidget::LayoutHorizontal);
        ui->layoutQuadToolButton->setChecked(mode == QStageViewWidget::LayoutQuad);
    }
    if (w->panel()) {
        ui->undoToolButton->setEnabled(!w->undoQueue().empty());
        ui->redoToolButton->setEnabled(!w->redoQueue().empty());
    }
}

void QStageToolbarWidget::resizeEvent(QResizeEvent*) { updateUI(); }

void QStageToolbarWidget::setUndoToolButton() {
    recordStageToolbarEvent("Undo");
    if (QWorkspaceWidget* w = currentWorkspace())
        w->undoCommand();
}

void QStageToolbarWidget::setRedoToolButton() {
    recordStageToolbarEvent("Redo");
    if (QWorkspaceWidget* w = currentWorkspace())
        w->redoCommand();
}

void QStageToolbarWidget::setOpenProjectToolButton() {
    recordStageToolbarEvent("OpenProject");
    if (QWorkspaceWidget* w = currentWorkspace())
        w->openProjectFolder(true);
}

void QStageToolbarWidget::setSaveProjectToolButton() {
    recordStageToolbarEvent("SaveProject");
    if (QWorkspaceWidget* w = currentWorkspace())
        w->saveAll(false, true);
}

void QStageToolbarWidget::setExportProjectToolButton() {
    recordStageToolbarEvent("ExportProject");
    if (QWorkspaceWidget* w = currentWorkspace())
        w->exportProject();
}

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

void QStageToolbarWidget::initTooltips() {
    logStream() << "QStageToolbarWidget::initTooltips\n";
    const std::tuple<QWidget*, const char*, const char*, const char*> texts[] = {
        {ui->fileLabel, QT_TR_NOOP("File Commands"), QT_TR_NOOP("Open/Save and Export the current project files."),
         "Canvas_Viewport#File"},
        {ui->openProjectToolButton, QT_TR_NOOP("Open Project Button"),
         QT_TR_NOOP("Show the 'Open Project' file selection Window (Closes Current Project)."), "Canvas_Viewport#Undo"},
        {ui->saveProjectToolButton, QT_TR_NOOP("Save Project Button"),
         QT_TR_NOOP("Save the Current Project and Panels."), "Canvas_Viewport#Undo"},
        {ui->exportProjectToolButton, QT_TR_NOOP("Export Project Button"),
         QT_TR_NOOP("Export the Current Project to various File types."), "Canvas_Viewport#Undo"},
        {ui->undoLabel, QT_TR_NOOP("Undo & Redo"), QT_TR_NOOP("Toggle to previous and next document history state."),
         "Stage_Viewport#Undo"},
        {ui->undoToolButton, QT_TR_NOOP("Undo Command Button"), QT_TR_NOOP("Remove the most recent document action."),
         "Stage_Viewport#Undo"},
        {ui->redoToolButton, QT_TR_NOOP("Redo Command Button"), QT_TR_NOOP("Reverse the last Undo command."),
         "Stage_Viewport#Undo"},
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
         QT_TR_NOOP("Toggle the Stage Viewport to show a Four Camera views 'Two by Two' grid."),
         "Stage_Viewport#View"},
    };
    for (const auto& [widget, title, text, link] : texts) {
        QString help;
        QtUtils::composeToolTip(help, tr(title), tr(text), QString::fromLatin1(link));
        widget->setWhatsThis(help);
    }
}
