#pragma once
// The hand tool's page: whether a drag in the canvas view pans or rotates
// the view. The two buttons act as one pair, so pressing the button of the
// mode in force selects the other mode.

#include "UI/Palettes/QCanvasToolsOptionPage.h"

#include <memory>

class Ui_CanvasToolsHandToolWidget;

class QCanvasToolsHandToolWidget : public QCanvasToolsOptionPage {
    Q_OBJECT
public:
    explicit QCanvasToolsHandToolWidget(QWidget* parent);
    ~QCanvasToolsHandToolWidget() override;

    // Checks the button of the stored mode; a mode outside the pair leaves
    // both buttons as they are.
    void updateUI() override;
    void initTooltips() override;

public slots:
    void setModePanToolButton(bool on);
    void setModeRotateToolButton(bool on);

private:
    std::unique_ptr<Ui_CanvasToolsHandToolWidget> m_ui;
};
