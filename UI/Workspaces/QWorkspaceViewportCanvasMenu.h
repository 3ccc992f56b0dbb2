#pragma once
// The "&View" menu while the workspace shows the canvas: the canvas tools,
// the favourite colours and brushes, the canvas view mode, the project's
// overlays and guides, zoom and rotation, onion skin, light box, grids,
// quick mask and the canvas preferences for rulers, layer boundaries and
// scroll bars. Every entry is a thin slot that records its usage event and
// calls the workspace, the canvas view or a settings record; the state it
// shows lives there and is read again each time the menu opens.
//
// Outside the canvas viewport the entries are disabled, shortcuts included,
// so the stage's single keys never pick a canvas tool.

#include "UI/Workspaces/QWorkspaceMenu.h"

#include "Core/CanvasToolsSettings.h"

#include <array>
#include <functional>
#include <vector>

class CanvasGLSettings;
class ProjectSettings;
class QAction;

class QWorkspaceViewportCanvasMenu : public QWorkspaceMenu {
    Q_OBJECT
public:
    static constexpr int kToolCount = 14;
    static constexpr int kFavouriteColourCount = 8;
    static constexpr int kFavouriteBrushCount = 6;
    // The rotation step of the rotate entries, radians.
    static constexpr double kRotationStep = 0.392699081698725;

    QWorkspaceViewportCanvasMenu(QWidget* parent, QWorkspaceWidget* workspace);
    ~QWorkspaceViewportCanvasMenu() override = default;

    // The entry of a canvas tool (CanvasToolHand to CanvasToolText).
    QAction* toolAction(CanvasToolMode mode) const;
    QAction* favouriteColourAction(int index) const { return m_colours.at(size_t(index)); }
    QAction* favouriteBrushAction(int index) const { return m_brushes.at(size_t(index)); }
    QAction* quickMaskAction() const { return m_quickMask; }
    QAction* zoomInAction() const { return m_zoomIn; }
    QAction* fitViewAction() const { return m_fitView; }
    QAction* rotateRightAction() const { return m_rotateRight; }
    QAction* rotateLeftAction() const { return m_rotateLeft; }
    QAction* rotateResetAction() const { return m_rotateReset; }
    QAction* lightBoxAction() const { return m_lightBox; }
    QAction* gridsAction() const { return m_grids; }
    QAction* onionPrevAction() const { return m_onionPrev; }
    QAction* onionNextAction() const { return m_onionNext; }
    QMenu* favouritesMenu() const { return m_favourites; }

public slots:
    void updateMenuShow() override;
    void updateMenuHide() override;
    void favouritesMenuShow();

    void setFavouriteColor(int index);
    void setFavouriteBrush(int index);
    void setQuickMaskViewSettingsAction();

private:
    // A tool, as the workspace's canvas tool road: finish the active tools,
    // set the tool, redraw, tell the palettes and the menu bar.
    void setTool(CanvasToolMode mode, const char* event);
    void setViewMode(int mode, const char* event);
    // An overlay or guide change of the project's settings, as one undo step.
    void changeProjectFlags(const char* eventKey, const char* eventValue, bool single,
                            const std::function<void(std::array<bool, 10>& flags)>& change);
    // The canvas view settings of the current workspace layout; null without
    // the workspace's GL views.
    CanvasGLSettings* viewSettings() const;
    void rotate(int direction);
    // The entries that follow the canvas viewport in both refreshes.
    std::vector<QMenu*> modeMenus() const;
    std::vector<QAction*> modeActions() const;
    void enableForCanvas(bool canvas);

    QMenu* m_tools = nullptr;
    std::array<QAction*, kToolCount> m_toolActions{};
    QMenu* m_favourites = nullptr;
    std::array<QAction*, kFavouriteColourCount> m_colours{};
    std::array<QAction*, kFavouriteBrushCount> m_brushes{};
    QMenu* m_mode = nullptr;
    std::array<QAction*, 4> m_modeActions{};
    QMenu* m_viewSettings = nullptr;
    QMenu* m_showOverlays = nullptr;
    QMenu* m_showGuides = nullptr;
    QMenu* m_showExtras = nullptr;
    // The ten project flags, in the order of ProjectCanvasViewSettingsAction.
    std::array<QAction*, 10> m_flagActions{};
    QAction* m_rulers = nullptr;
    QAction* m_layerBoundaries = nullptr;
    QAction* m_zoomIn = nullptr;
    QAction* m_zoomOut = nullptr;
    QAction* m_actualPixels = nullptr;
    QAction* m_fitView = nullptr;
    QAction* m_rotateRight = nullptr;
    QAction* m_rotateLeft = nullptr;
    QAction* m_rotateReset = nullptr;
    QAction* m_onionPrev = nullptr;
    QAction* m_onionNext = nullptr;
    QMenu* m_onionSettings = nullptr;
    QAction* m_lightBox = nullptr;
    QMenu* m_lightBoxSettings = nullptr;
    QAction* m_grids = nullptr;
    QMenu* m_gridsSettings = nullptr;
    QAction* m_quickMask = nullptr;
    QMenu* m_scrollBars = nullptr;
    QAction* m_showScroll = nullptr;
    QAction* m_enableScroll = nullptr;
    QAction* m_exteriorScroll = nullptr;
};
