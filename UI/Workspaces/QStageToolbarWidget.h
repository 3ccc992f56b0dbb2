#pragma once
// The stage part of the main toolbar: open, save and export of the project,
// undo and redo, and the layout of the stage views (one view, two side by
// side, two stacked, four). The main toolbar shows it in stage mode only,
// sets its labels and runs updateUI; every button records one usage event
// before it acts. The layout itself lives in the stage view container.

#include "UI/Toolbars/QToolbarBaseWidget.h"

#include <memory>

class QResizeEvent;
class QStageGLWidget;
class Ui_StageToolbarWidget;

// The form (Ui_StageToolbarWidget) is private to the library; its controls
// are found by their object names ("layoutQuadToolButton" ...).
class QStageToolbarWidget : public QToolbarBaseWidget {
    Q_OBJECT
public:
    // The view is not used; the main toolbar passes none.
    QStageToolbarWidget(QWidget* parent, QStageGLWidget* view = nullptr);
    ~QStageToolbarWidget() override;

    void updateUI() override;
    virtual void initTooltips();

public slots:
    void setUndoToolButton();
    void setRedoToolButton();
    void setOpenProjectToolButton();
    void setSaveProjectToolButton();
    void setExportProjectToolButton();
    void setLayoutSingleToolButton();
    void setLayoutVerticalToolButton();
    void setLayoutHorizontalToolButton();
    void setLayoutQuadToolButton();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void setLayout(int mode, const char* event);

    std::unique_ptr<Ui_StageToolbarWidget> ui;
};
