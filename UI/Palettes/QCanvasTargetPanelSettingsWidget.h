#pragma once
// The target section of the brush, move and transform option pages: whether
// a tool acts on the current panel or on every selected panel, and then on
// the current layer or the selected layers. Both values are the shared tool
// settings' own, one pair for every tool; the widget keeps no state.

#include <QWidget>

#include <memory>

class Ui_CanvasTargetPanelSettingsWidget;

class QCanvasTargetPanelSettingsWidget : public QWidget {
    Q_OBJECT
public:
    explicit QCanvasTargetPanelSettingsWidget(QWidget* parent);
    ~QCanvasTargetPanelSettingsWidget() override;

    // Sets the four buttons (signals blocked) and the layer row's enabled
    // state from the settings. Runs whether or not the widget is shown.
    void updateUI();
    void initTooltips();

public slots:
    void setTargetPanelsPanelCurrentToolButton(bool on);
    void setTargetPanelsPanelSelectedToolButton(bool on);
    void setTargetPanelsLayerCurrentToolButton(bool on);
    void setTargetPanelsLayerSelectedToolButton(bool on);

private:
    std::unique_ptr<Ui_CanvasTargetPanelSettingsWidget> m_ui;
};
