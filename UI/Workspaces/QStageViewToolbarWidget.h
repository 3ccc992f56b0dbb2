#pragma once
// The strip of controls above one stage view: the camera the view looks
// through and that camera's draw quality, the panel camera's overlays,
// guides and canvas grids, what the stage draws besides its models, the
// overlays and guides settings, and home, look-at, frame and fit. It keeps
// no state of its own: each control writes into its store (the camera
// entry, the view, the project settings, the stage preferences or the stage
// views' canvas settings) and updateUI copies them back into the controls
// with their signals blocked. Every button and menu item records one usage
// event before it acts. Main thread only.

#include "Core/Stage.h"
#include "Core/StageEntryCamera.h"

#include <QWidget>

#include <memory>
#include <vector>

class QAction;
class QMenu;
class QStageGLWidget;
class QStageViewWidget;
class Ui_StageViewToolbarWidget;

// The form (Ui_StageViewToolbarWidget) is private to the library; its
// controls are found by their object names ("qualityMenuButton" ...).
class QStageViewToolbarWidget : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 32;

    // The view may be null: the toolbar then acts on the container's primary
    // view, or without one on the current stage's current camera.
    QStageViewToolbarWidget(QStageViewWidget* container, QStageGLWidget* view);
    ~QStageViewToolbarWidget() override;

    QStageGLWidget* view() const { return m_view; }
    void updateUI();
    std::shared_ptr<StageEntryCamera> activeCamera() const;
    StageCamera activeCameraType() const;
    void setActiveCameraType(StageCamera type);
    // Writes the camera's draw quality; the panel is marked changed, since
    // the quality is saved with the stage.
    void setCameraQuality(StageEntryCameraRenderMode mode);
    virtual void initTooltips();

    // The camera chooser's rows: index to camera (anything but 1, 3, 4 and 5
    // is the panel camera) and camera to index.
    static StageCamera cameraForIndex(int index);
    static int indexForCamera(StageCamera camera);
    // The chooser order panel, editing, front, top, left, one step back or on.
    static StageCamera previousCamera(StageCamera camera);
    static StageCamera nextCamera(StageCamera camera);
    // What the toolbar's width leaves room for; the panel camera's overlay
    // group takes 260 of it.
    struct WidthFit {
        bool previousNext, qualityMenuButton, qualityButtons;
        bool operator==(const WidthFit&) const = default;
    };
    static WidthFit widthFit(int width, bool panelCamera);

    QMenu* overlaysMenu() const { return m_overlaysMenu; }
    QMenu* guidesMenu() const { return m_guidesMenu; }
    QMenu* extrasMenu() const { return m_extrasMenu; }
    QMenu* qualityMenu() const { return m_qualityMenu; }
    QMenu* gridsMenu() const { return m_gridsMenu; }

public slots:
    void setGridsToolButton();
    void setShowAllGuidesAction();
    void setHideAllGuidesAction();
    void setShowActionSafeRegionAction();
    void setShowTitleSafeRegionAction();
    void setShowCanvasOriginAction();
    void setPanelGuidesSettingsAction();
    void setShowAllOverlaysAction();
    void setHideAllOverlaysAction();
    void setShowPanelNameAction();
    void setShowPanelTimeCodeAction();
    void setShowPanelFocalLengthAction();
    void setShowPanelDialogueAction();
    void setShowPanelActionAction();
    void setShowPanelCameraAction();
    void setShowPanelTagColorAction();
    void setShowCanvasForgroundOverlayAction();
    void setShowCanvasBackgroundOverlayAction();
    void setPanelOverlaysSettingsAction();
    void setStageExtrasPushButtonCamerasAction();
    void setStageExtrasPushButtonLightsAction();
    void setStageExtrasPushButtonLocatorsAction();
    void setStageExtrasPushButtonDecalsAction();
    void setStageExtrasPushButtonNavigationOverlayAction();
    void setStageExtrasPushButtonTransformOverlayAction();
    void setStageExtrasPushButtonInfoOverlayAction();
    void setStageExtrasPushButtonAxisOverlayAction();
    void setStageExtrasPushButtonGridAction();
    void setQualityBoundBoxToolButton();
    void setQualityWireframeToolButton();
    void setQualityFastQualityToolButton();
    void setQualityHighQualityToolButton();
    void setStageCameraComboBox(int index);
    void setPreviousCameraToolButton();
    void setNextCameraToolButton();
    void setStageHomeViewToolButton();
    void setStageLookAtViewToolButton();
    void setStageFrameViewToolButton();
    void setStageFitViewToolButton();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // The view the buttons act on: the toolbar's own, else the container's
    // primary view; null without either.
    QStageGLWidget* targetView() const;
    QStageViewWidget* stageViewContainer() const;
    // Flips project flag i of the overlay, guide and extras table.
    void toggleProjectFlag(int index);
    // Builds the canvas overlay textures when a shown one is missing.
    void ensureCanvasOverlayTextures();
    void setAllProjectFlags(const std::vector<int>& indices, bool on, const char* event);
    void lookView(int mode, const char* event);
    void runOverlaysGuidesDialog(int tab);
    void refreshWorkspace();

    QStageViewWidget* m_container = nullptr;
    QStageGLWidget* m_view = nullptr;
    std::unique_ptr<Ui_StageViewToolbarWidget> ui;
    QMenu* m_gridsMenu = nullptr;
    QMenu* m_overlaysMenu = nullptr;
    QMenu* m_guidesMenu = nullptr;
    QMenu* m_extrasMenu = nullptr;
    QMenu* m_qualityMenu = nullptr;
    // Check-marked items of the project flag table, in its order.
    std::vector<QAction*> m_projectActions;
    QAction* m_navigationOverlayAction = nullptr;
    QAction* m_transformOverlayAction = nullptr;
    // Bound box, wireframe, fast, high.
    QAction* m_qualityActions[4] = {};
};
