#pragma once
// The lasso selection tool's page: freeform or polygonal outlines. The two
// buttons act as one pair, so pressing the button of the mode in force
// selects the other mode.

#include "UI/Palettes/QCanvasToolsOptionPage.h"

#include <memory>

class Ui_CanvasToolsLassoSelectionToolWidget;

class QCanvasToolsLassoSelectionToolWidget : public QCanvasToolsOptionPage {
    Q_OBJECT
public:
    explicit QCanvasToolsLassoSelectionToolWidget(QWidget* parent);
    ~QCanvasToolsLassoSelectionToolWidget() override;

    // Checks the button of the stored mode; a mode outside the pair leaves
    // both buttons as they are.
    void updateUI() override;
    void initTooltips() override;

public slots:
    void setFreeformToolButton(bool on);
    void setPolygonalToolButton(bool on);

private:
    std::unique_ptr<Ui_CanvasToolsLassoSelectionToolWidget> m_ui;
};
