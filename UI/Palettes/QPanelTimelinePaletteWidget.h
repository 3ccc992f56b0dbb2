#pragma once
// The "Panel Timeline" palette: the project's panels as one row of cells
// (the strip) or as a timeline of the panel track and the audio tracks,
// under a one-row toolbar with the view mode, the playback controls, the
// tools of each view, the timeline zoom, the strip's snapping, the automatic
// renaming menu, the audio buttons and the two panel toolbars. It owns the
// state both views read, keeps it per workspace UI, and hides or compacts
// toolbar groups as it gets narrower. Main thread only.

#include "UI/Palettes/QPanelPaletteWidgetBase.h"

#include <memory>
#include <vector>

class QAction;
class QPanelTimelineArea;
class QPanelTimelineScrollArea;
class QPanelsPaletteToolbarWidget;
class QPanelsTagColorsPaletteToolbarWidget;
class Ui_PanelTimelinePaletteWidget;

enum PanelTimelinePaletteViewMode : int {
    PanelTimelinePaletteViewModeToolbar = 0,
    PanelTimelinePaletteViewModeThumbnails = 1,
    PanelTimelinePaletteViewModeTimeline = 2,
};

// One numbering for the tools of both views; the strip has Cursor and Hand.
enum PanelTimelineTool : int {
    PanelTimelineToolCursor = 0,
    PanelTimelineToolRipple = 1,
    PanelTimelineToolRoll = 2,
    PanelTimelineToolRazor = 3,
    PanelTimelineToolHand = 4,
};

class QPanelTimelinePaletteWidget : public QPanelPaletteWidgetBase {
    Q_OBJECT
public:
    explicit QPanelTimelinePaletteWidget(QWidget* parent = nullptr);
    ~QPanelTimelinePaletteWidget() override;

    QString paletteName() const override { return QStringLiteral("Panel Timeline"); }
    QString paletteInfo() const override;
    QSize minSize() const override;
    QSize maxSize() const override;
    QSize defaultSize() const override;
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

    int thumbnailWidth() const override;
    int thumbnailHeight() const override;
    int widgetWidth() const override;
    int widgetHeight() const override;

    PanelTimelinePaletteViewMode viewMode() const { return m_viewMode; }
    PanelTimelineTool thumbnailTool() const { return m_thumbnailTool; }
    PanelTimelineTool timelineTool() const { return m_timelineTool; }
    bool thumbnailSnap() const { return m_thumbnailSnap; }
    float timelineZoom() const { return m_timelineZoom; }
    // The timeline's Control-wheel zoom writes it, then refreshes.
    void setTimelineZoom(float zoom) { m_timelineZoom = zoom; }
    const std::vector<float>& zoomSteps() const { return m_zoomSteps; }

    QPanelTimelineScrollArea* strip() const { return m_strip; }
    QPanelTimelineArea* timeline() const { return m_timeline; }
    QPanelsTagColorsPaletteToolbarWidget* tagColorToolbar() const { return m_tagColors; }
    QPanelsPaletteToolbarWidget* panelsToolbar() const { return m_panelsToolbar; }
    Ui_PanelTimelinePaletteWidget* ui() const { return m_ui.get(); }

    // The zoom after one press of zoom in (out): the next step above (below)
    // zoom × 100 in steps, or zoom itself when there is none.
    static float zoomIn(const std::vector<float>& steps, float zoom);
    static float zoomOut(const std::vector<float>& steps, float zoom);

    // The toolbar's compact forms at one palette width, for one view and
    // timing (the width table).
    struct ToolbarSteps {
        bool panelsAsMenus = false;
        bool hideRewindForward = false;
        bool tagColorsAsMenus = false;
        bool panelsAbbreviated = false;
        bool hidePaletteButtons = false;
        bool speedCompact = false;
        bool toolMenuInsteadOfButtons = false;
        bool deleteIconOnly = false;
    };
    static ToolbarSteps toolbarSteps(int width, PanelTimelinePaletteViewMode mode, bool fixedTiming);

    // The playback controls' actions in the timing menu.
    QAction* fixedAction() const { return m_fixed; }
    QAction* customAction() const { return m_custom; }
    QAction* toolAction(int tool) const { return tool >= 0 && tool < 5 ? m_toolActions[tool] : nullptr; }

public slots:
    void setThumbnailsToolButton(bool on);
    void setTimelineToolButton(bool on);
    void setSnapToolButton(bool on);
    void setZoomSpinBox(double value);
    void setZoomInToolButton();
    void setZoomOutToolButton();
    void setThumbnailCursorToolButton(bool);
    void setThumbnailHandToolButton(bool);
    // A timeline tool button or menu action: the tool of that number.
    void setTimelineTool(int tool);
    void setThumbnailsScrollBar(int);
    void setAudioInfoToolButton();
    void setAudioDeleteToolButton();
    void delayedUpdateUI();
    void setViewMode(PanelTimelinePaletteViewMode mode);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void applyToolbarSteps();
    void applyToolbarSteps(const ToolbarSteps& steps);

    std::unique_ptr<Ui_PanelTimelinePaletteWidget> m_ui;
    PanelTimelinePaletteViewMode m_viewMode = PanelTimelinePaletteViewModeThumbnails;
    PanelTimelineTool m_thumbnailTool = PanelTimelineToolCursor;
    bool m_thumbnailSnap = true;
    PanelTimelineTool m_timelineTool = PanelTimelineToolCursor;
    float m_timelineZoom = 2.0f;
    std::vector<float> m_zoomSteps;
    QPanelTimelineScrollArea* m_strip = nullptr;
    QPanelTimelineArea* m_timeline = nullptr;
    QAction* m_fixed = nullptr;
    QAction* m_custom = nullptr;
    QAction* m_toolActions[5] = {};
    QPanelsTagColorsPaletteToolbarWidget* m_tagColors = nullptr;
    QPanelsPaletteToolbarWidget* m_panelsToolbar = nullptr;
};
