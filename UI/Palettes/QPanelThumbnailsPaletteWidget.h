#pragma once
// The "Panel Organiser" palette: the grid of the project's panel cells under
// a row of display controls (what a cell shows, the mini map, grouping by
// episode, scene or shot, zoom) and a naming row (sorting the selected panels
// by name). It decides the cell geometry the grid asks for and tells the grid
// when to lay out again. Main thread only.

#include "UI/Palettes/QPanelPaletteWidgetBase.h"

class QAction;
class QFrame;
class QSlider;
class QToolButton;
class QPanelThumbnailsScrollArea;
class QPanelsTagColorsPaletteToolbarWidget;
class QPanelsPaletteToolbarWidget;

class QPanelThumbnailsPaletteWidget : public QPanelPaletteWidgetBase {
    Q_OBJECT
public:
    explicit QPanelThumbnailsPaletteWidget(QWidget* parent = nullptr);
    ~QPanelThumbnailsPaletteWidget() override;

    QString paletteName() const override { return QStringLiteral("Panel Organiser"); }
    QString paletteInfo() const override;
    QSize minSize() const override { return QSize(920, 300); }
    QSize maxSize() const override { return QSize(5000, 5000); }
    QSize defaultSize() const override { return QSize(1000, 600); }
    QPoint defaultPosition() const override { return QPoint(200, 300); }
    bool dockable() const override { return false; }
    int orientationType() const override { return 2; }
    void selectWidget() override { updateUI(false); }

    void updateUI_projectChanged() override { updateUI(true); }
    void updateUI_assetsChanged() override {}
    void updateUI_panelChanged() override { updateUI(true); }
    void updateUI_canvasChanged() override { updateUI(false); }
    void updateUI_stageChanged() override { updateUI(false); }
    void updateUI_stageSelectionChanged() override {}
    void updateUI_toolsChanged() override {}
    void updateUI() override { updateUI(false); }
    void updateUI(bool regenerate);

    void resetUISettings(const std::string&) override {}
    void loadUISettings(const std::string& ui) override;
    void saveUISettings(const std::string& ui) override;
    void initTooltips() override;

    int thumbnailWidth() const override;
    int thumbnailHeight() const override;
    int widgetWidth() const override;
    int widgetHeight() const override;

    bool miniMapActive() const { return m_miniMapActive; }
    float miniMapRatio() const { return m_miniMapRatio; }
    int grouping() const { return m_grouping; }

    QPanelThumbnailsScrollArea* gridView() const { return m_grid; }
    QToolButton* showButton(ShowFlag flag) const { return m_showButtons[flag]; }
    QToolButton* groupingButton(int level) const { return m_groupingButtons[level - 1]; }
    QSlider* zoomSlider() const { return m_zoomSlider; }
    QToolButton* sortButton() const { return m_sortButton; }
    QToolButton* autoRenamingButton() const { return m_autoRenamingButton; }
    QToolButton* setNamesButton() const { return m_setNamesButton; }
    QToolButton* findReplaceButton() const { return m_findReplaceButton; }
    QPanelsTagColorsPaletteToolbarWidget* tagColorToolbar() const { return m_tagColors; }
    QPanelsPaletteToolbarWidget* panelsToolbar() const { return m_panelsToolbar; }

    // The aspect of the project's default canvas, height over width.
    static float canvasAspect();

public slots:
    void setShowToolButton(int flag);
    void setMinimapToolButton();
    void setMinimapScale5Action();
    void setMinimapScale10Action();
    void setGroupingToolButton(int level);
    void setZoomHorizontalSlider(int value);
    void setThumbnailsScrollBar(int value);
    void setPanelSortPanelsToolButton();
    void setPanelSetPanelsNameToolButton();
    void setPanelFindAndReplaceToolButton();
    void delayedUpdateUI();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void layoutChanging();

    QPanelThumbnailsScrollArea* m_grid = nullptr;
    QFrame* m_viewFrame = nullptr;
    QToolButton* m_showButtons[ShowCount] = {};
    QToolButton* m_minimapButton = nullptr;
    QAction* m_scale5Action = nullptr;
    QAction* m_scale10Action = nullptr;
    QToolButton* m_groupingButtons[3] = {};
    QSlider* m_zoomSlider = nullptr;
    QToolButton* m_sortButton = nullptr;
    QToolButton* m_autoRenamingButton = nullptr;
    QToolButton* m_setNamesButton = nullptr;
    QToolButton* m_findReplaceButton = nullptr;
    QPanelsTagColorsPaletteToolbarWidget* m_tagColors = nullptr;
    QPanelsPaletteToolbarWidget* m_panelsToolbar = nullptr;
    int m_grouping = 0;
    bool m_miniMapActive = true;
    float m_miniMapRatio = 0.05f;
};
