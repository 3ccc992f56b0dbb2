#pragma once
// The "&View" menu while the workspace shows the stage: the stage tools,
// the project's overlays, guides and extras, the grids, the layout of the
// stage views and which one is active, the active view's camera and that
// camera's render quality, the high-quality pass and the camera framing
// commands. Every entry is a thin slot: a guard, one usage event, the
// change, the refresh. The state shown lives in the project settings, the
// stage preferences, the stage views and the cameras, and is read again
// each time the menu opens.
//
// Outside the stage viewport the entries are disabled, shortcuts included,
// so the canvas's single keys never reach the stage.

#include "UI/Workspaces/QWorkspaceMenu.h"

#include "Core/ProjectSettings.h"
#include "Core/Stage.h"
#include "Core/StageEntryCamera.h"
#include "Core/StageToolsSettings.h"

#include <array>
#include <functional>
#include <vector>

class QAction;
class QGridsOptionsMenu;

class QWorkspaceViewportStageMenu : public QWorkspaceMenu {
    Q_OBJECT
public:
    static constexpr int kToolCount = 7;
    static constexpr int kCameraCount = 5;
    static constexpr int kQualityCount = 4;
    static constexpr int kPassCount = 9;
    static constexpr int kViewCount = 4;
    static constexpr const char* kEvent = "MenuViewportStage";

    QWorkspaceViewportStageMenu(QWidget* parent, QWorkspaceWidget* workspace);
    ~QWorkspaceViewportStageMenu() override = default;

    // The entries the menu bar hands to the stage views' single keys.
    QAction* toolAction(StageToolMode mode) const;
    QAction* cameraAction(StageCamera camera) const;
    QAction* qualityAction(StageEntryCameraRenderMode mode) const;
    QAction* fitAllAction() const { return m_fitAll; }
    QAction* fitSelectedAction() const { return m_fitSelected; }

    QAction* passAction(StageHighQualityPass pass) const { return m_passes.at(size_t(pass)); }
    QAction* layoutAction(int layout) const { return m_layouts.at(size_t(layout)); }
    QAction* viewAction(int view) const { return m_views.at(size_t(view)); }
    QAction* mainOnlyAction() const { return m_mainOnly; }
    QAction* removeRollAction() const { return m_removeRoll; }
    QAction* showGridsAction() const { return m_showGrids; }
    QGridsOptionsMenu* gridsSettingsMenu() const { return m_gridsSettings; }

public slots:
    void updateMenuShow() override;
    void updateMenuHide() override;

private:
    // The items whose enabled state both refreshes set, "Remove View Roll"
    // apart.
    void enableForStage(bool stage);
    // The steps of a project-setting item: guard, event, change, refresh.
    void changeProjectSettings(const char* key, const char* value, bool uiRefresh,
                               const std::function<void(ProjectSettings&)>& change);
    // A canvas overlay image toggle; the event is recorded only when the
    // image is made.
    void toggleCanvasOverlay(bool background);
    void showAllOverlays();
    void togglePreference(const char* value, bool navigation);
    void toggleGrids();
    void setLayout(int layout, const char* value);
    void setView(int view, const char* value);
    void setCamera(int index);
    void setQuality(int index);
    void setTool(int index);
    // A camera operation of the active view; no refresh of its own.
    void cameraCommand(const char* value, const std::function<void(class QStageGLWidget&)>& call);
    // Makes both canvas overlay images for the project's current panel.
    void generateCanvasOverlays();
    // Refresh of the menu's workspace: viewport first or UI first.
    void refresh(bool viewportFirst, bool ui);

    QMenu* m_tools = nullptr;
    QMenu* m_showOverlays = nullptr;
    QMenu* m_showGuides = nullptr;
    QMenu* m_showExtras = nullptr;
    QAction* m_showGrids = nullptr;
    QGridsOptionsMenu* m_gridsSettings = nullptr;
    QMenu* m_layoutMode = nullptr;
    QMenu* m_activeView = nullptr;
    QMenu* m_viewCamera = nullptr;
    QMenu* m_viewQuality = nullptr;
    QMenu* m_passMode = nullptr;
    QAction* m_resetView = nullptr;
    QMenu* m_lookAt = nullptr;
    QMenu* m_frame = nullptr;
    QMenu* m_fit = nullptr;
    QAction* m_removeRoll = nullptr;

    std::array<QAction*, kToolCount> m_toolActions{};
    std::array<QAction*, kCameraCount> m_cameras{};
    std::array<QAction*, kQualityCount> m_qualities{};
    std::array<QAction*, kPassCount> m_passes{};
    std::array<QAction*, 4> m_layouts{};
    std::array<QAction*, kViewCount> m_views{};
    QAction* m_mainOnly = nullptr;
    // Check marks read from the project settings and the stage preferences.
    std::vector<std::pair<QAction*, std::function<bool(const ProjectSettings&)>>> m_projectChecks;
    QAction* m_navigationOverlay = nullptr;
    QAction* m_transformOverlay = nullptr;
    std::vector<QAction*> m_cameraCommands;
    QAction* m_fitAll = nullptr;
    QAction* m_fitSelected = nullptr;
};
