#pragma once
// The "Panel Control" palette: one row of playback controls (play, rewind,
// fast forward, mute, loop, timing mode, frames per panel) and the two panel
// toolbars. Main thread only.

#include "UI/Palettes/QPaletteWidget.h"

class QAction;
class QDoubleSpinBox;
class QLabel;
class QToolButton;
class QPanelsPaletteToolbarWidget;
class QPanelsTagColorsPaletteToolbarWidget;

class QPanelControlPaletteWidget : public QPaletteWidget {
    Q_OBJECT
public:
    explicit QPanelControlPaletteWidget(QWidget* parent = nullptr);
    ~QPanelControlPaletteWidget() override;

    QString paletteName() const override { return QStringLiteral("Panel Control"); }
    QString paletteInfo() const override;
    QSize minSize() const override { return QSize(600, 28); }
    QSize maxSize() const override { return QSize(100000, 28); }
    QSize defaultSize() const override { return QSize(800, 28); }
    QPoint defaultPosition() const override { return QPoint(200, 300); }
    bool dockable() const override { return true; }
    int orientationType() const override { return 1; }
    void selectWidget() override { updateUI(); }
    void updateUI_projectChanged() override { updateUI(); }
    void updateUI_assetsChanged() override {}
    void updateUI_panelChanged() override { updateUI(); }
    void updateUI_canvasChanged() override { updateUI(); }
    void updateUI_stageChanged() override { updateUI(); }
    void updateUI_stageSelectionChanged() override {}
    void updateUI_toolsChanged() override {}
    void updateUI() override;
    void resetUISettings(const std::string& ui) override;
    void loadUISettings(const std::string& ui) override;
    void saveUISettings(const std::string& ui) override;
    void initTooltips() override;

    QToolButton* playButton() const { return m_play; }
    QToolButton* rewindButton() const { return m_rewind; }
    QToolButton* fastForwardButton() const { return m_fastForward; }
    QToolButton* loopButton() const { return m_loop; }
    QToolButton* audioMuteButton() const { return m_mute; }
    QDoubleSpinBox* speedSpinBox() const { return m_speed; }
    QAction* fixedAction() const { return m_fixed; }
    QAction* customAction() const { return m_custom; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // Where the palette is too narrow for the whole row, the two toolbars
    // take their shorter forms, one step at a time, so no text is cut.
    void fitToolbars();

    QWidget* m_bar = nullptr;
    QToolButton* m_play = nullptr;
    QToolButton* m_rewind = nullptr;
    QToolButton* m_fastForward = nullptr;
    QToolButton* m_mute = nullptr;
    QToolButton* m_loop = nullptr;
    QToolButton* m_playbackType = nullptr;
    QDoubleSpinBox* m_speed = nullptr;
    QAction* m_fixed = nullptr;
    QAction* m_custom = nullptr;
    QPanelsTagColorsPaletteToolbarWidget* m_tagColors = nullptr;
    QPanelsPaletteToolbarWidget* m_panelsToolbar = nullptr;
};
