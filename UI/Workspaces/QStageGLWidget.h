#pragma once
// One 3-D view of the current panel's stage: a GL window on the workspace's
// stage (2.1 compatibility) context that paints the stage through the
// renderer it shares with the other views of its container, as seen by one
// of the stage's five cameras, and routes mouse, wheel, key and drop input to
// camera navigation, object editing, picking and stage commands.
//
// Sizes and positions it hands out (width(), height(), the mouse positions)
// are stage-render pixels: device pixels with y from the top, halved while
// pixel doubling is active.
//
// The input routing and painting live in QStageGLWidget.cpp; the camera
// hooks in QStageGLWidgetNavigation.cpp and the editing hooks in
// QStageGLWidgetEditing.cpp.
//
// Main thread only. The stage context is made current on this window for
// each GL step and released before returning.

#include "Base/Vector2.h"
#include "Base/Vector3.h"
#include "Core/Stage.h"
#include "UI/Stage/StageRenderView.h"
#include "UI/Workspaces/QBaseGLWidget.h"

#include <QElapsedTimer>

#include <array>
#include <memory>
#include <string>

class QDropEvent;
class QMimeData;
class QEnterEvent;
class QExposeEvent;
class QKeyEvent;
class QKeySequence;
class QResizeEvent;
class QShowEvent;
class QTimer;
class QWheelEvent;
class QWidget;
class QWorkspaceWidget;
class MagicTransformUtils;
class StageEntryCamera;
class StageLumbrelApp;
class StageManipulators;
class TransformManipulator;

namespace G3D {
class AABox;
class RenderDevice;
class Texture;
} // namespace G3D

// The navigation mode chosen on the overlay or with the modifier keys; 8
// only as the overlay's hover state.
enum StageNavigationOverlayMode : int {
    StageNavigationOverlayNone = 0,
    StageNavigationOverlayMove = 1,
    StageNavigationOverlayPan = 2,
    StageNavigationOverlayDolly = 3,
    StageNavigationOverlayHorizontalPan = 4,
    StageNavigationOverlayVerticalPan = 5,
    StageNavigationOverlayHorizontalMove = 6,
    StageNavigationOverlayVerticalMove = 7,
    StageNavigationOverlayHover = 8,
};

class QStageGLWidget : public QBaseGLWidget, public StageRenderView {
    Q_OBJECT
public:
    enum CameraLookMode : int { CameraLookAt = 0, CameraFrame = 1, CameraFit = 2 };

    // The importable drop types.
    static constexpr const char* kGeometryAssetMimeType = "application/x-quarvel-asset-geometry";
    static constexpr const char* kAssetsMimeType = "application/x-quarvel-assets";

    QStageGLWidget(QGLContextPlus* context, std::shared_ptr<StageLumbrelApp> renderer,
                   std::shared_ptr<StageManipulators> manipulators, std::shared_ptr<G3D::RenderDevice> renderDevice,
                   QWidget* parent, QWorkspaceWidget* workspace);
    ~QStageGLWidget() override;

    // Once per view: the engine's data folder and the window's set-up.
    void initialize();
    bool isInitialized() const { return m_initialized; }
    bool glInitialized() const { return m_glInitialized; }

    // One side of the render size: the logical size times the device pixel
    // ratio, truncated, halved (integer division) under pixel doubling.
    static int renderSize(int logical, float ratio, bool pixelDoubling);
    // One side of the exposure target of pixel doubling: the render size
    // rounded up to a multiple of 4.
    static int exposureSize(int renderSize) { return (renderSize + 3) / 4 * 4; }

    // Render size in stage-render pixels.
    virtual int width() const;
    virtual int height() const;
    float stagePixelRatio() const override;
    bool pixelDoublingActive() const override { return QBaseGLWidget::pixelDoublingActive(); }

    G3D::Vector2 mouseCurrentPosition() const override;
    G3D::Vector2 mousePressPosition() const override;
    G3D::Vector2 mousePrevoiusPosition() const;
    bool mouseInsideWidget() const { return m_mouseInside; }

    // Makes this view its container's active view.
    void setActiveView();
    void updateUI_stageSelectionChanged();
    void completeTool();
    void forceRebuild();
    void setEnableTablet(bool on);
    std::shared_ptr<StageLumbrelApp> lumbrelApp() const { return m_renderer; }
    std::shared_ptr<TransformManipulator> transformManipulator() const;
    std::shared_ptr<MagicTransformUtils> magicTransformUtils() const;
    std::shared_ptr<StageManipulators> manipulators() const { return m_manipulators; }
    void setDrawOverlaysDirty(bool dirty);
    // Refreshes every shown stage view through the workspace, or this one.
    // Through the workspace it asks the container for a frame, which draws
    // once after the turn that asked; asked while a move is handled, it asks
    // for the move's frame (below).
    void updateGLViews();
    // Repaints through the workspace's viewport, or this view alone.
    void repaint();

    // What the renderer reads while this view paints.
    unsigned viewFramebuffer() const override { return m_exposureFramebuffer; }
    std::shared_ptr<G3D::Texture> exposureTexture() const override { return m_exposureTexture; }
    CanvasBaseSettings* stageCanvasSettings() const override;
    unsigned stageCanvasBelowTexture() const override;
    unsigned stageCanvasAboveTexture() const override;
    int marqueeState() const override { return m_marqueeShown; }
    bool dropHover() const override { return m_dropHover; }
    unsigned exposureFramebuffer() const { return m_exposureFramebuffer; }
    unsigned exposureDepthBuffer() const { return m_exposureDepthBuffer; }
    bool painting() const { return m_painting; }
    int contextMode() const { return m_contextMode; }
    void setContextMode(int mode) { m_contextMode = mode; }
    QWorkspaceWidget* stageWorkspace() const { return m_workspace; }
    // Frames painted (with a camera) since construction.
    uint64_t paintedFrames() const { return m_paintedFrames; }
    // A frame asked for (by a move, or of the container) and not drawn yet.
    bool framePending() const;
    // The shortest time between two frames a drag draws: one refresh of
    // the view's screen.
    int frameIntervalMs() const;

    // Camera choice and framing (QStageGLWidgetNavigation.cpp).
    void setActiveCameraType(StageCamera type);
    StageCamera activeCameraType() const { return StageCamera(m_cameraType); }
    std::shared_ptr<StageEntryCamera> activeCamera() const;
    void cameraHomeView();
    void cameraRemoveRoll();
    void cameraLookAt(const G3D::AABox& box);
    void cameraFrame(const G3D::AABox& box);
    void cameraFit(const G3D::AABox& box);
    void cameraLookAllView(CameraLookMode mode);
    void cameraLookSelectedView(CameraLookMode mode);

    // Camera navigation (QStageGLWidgetNavigation.cpp).
    virtual bool mousePressOverlay();
    virtual void mouseMoveOverlay();
    virtual bool mouseReleaseOverlay();
    virtual void updateCameraUndoState();
    void cameraMouseMove();

    // Object editing (QStageGLWidgetEditing.cpp).
    void updateTransformMaipulator();
    void updateContextMode();
    bool objectManipPress();
    bool objectManipMove();
    bool objectManipRelease();
    bool objectManipUpdate(bool release);
    bool objectMouseOverlayMove();
    bool objectMouseOverlayRelease();
    bool objectMagicPress();
    bool objectMagicMove();

    // Navigation and overlay state (set by the navigation and editing
    // handlers).
    bool navigationLatched() const { return m_navigationLatched; }
    int navigationOverlayMode() const { return m_navigationOverlayMode; }
    int navigationModifierMode() const { return m_navigationModifierMode; }
    bool translateOverlayActive() const { return m_translateOverlayActive; }
    bool rotateOverlayActive() const { return m_rotateOverlayActive; }
    const std::array<bool, 6>& translateOverlayButtons() const { return m_translateOverlayButtons; }
    const std::array<bool, 6>& rotateOverlayButtons() const { return m_rotateOverlayButtons; }

    // The nudge of the Translate tool's arrow keys for a nudge mode (0 XY,
    // 1 XZ, 2 YZ) and a key; false for other keys and modes.
    static bool nudgeOffset(int nudgeMode, int key, G3D::Vector3& offset);
    // Applies one key press (shortcuts, Delete, nudges) as keyPressEvent
    // does, without the window default; for the event and for tests.
    void handleKeyPress(int key, Qt::KeyboardModifiers modifiers);
    // Turns a drop's data into import commands (see the drop handling);
    // true when the data had an importable type.
    bool importDroppedAssets(const QMimeData* mime);
    // A drag over the view: the highlight shows while it carries an asset
    // from a drag of this application (source set); true when it does.
    bool assetDragMove(const QMimeData* mime, const QObject* source);
    void assetDragLeave();

    void resetUISettings(const std::string&) override {}
    void loadUISettings(const std::string&) override {}
    void saveUISettings(const std::string&) override {}

    void initializeGL() override;
    void deleteGL() override;
    void paintGL() override;
    void resizeGL(int width, int height) override;
    void glDraw() override { paintGL(); }
    void paintCompatibilityGL();

    using QBaseGLWidget::mouseDoubleClickEvent;
    using QBaseGLWidget::mouseMoveEvent;
    using QBaseGLWidget::mousePressEvent;
    using QBaseGLWidget::mouseReleaseEvent;
    void mousePressEvent() override;
    void mouseMoveEvent() override;
    void mouseReleaseEvent() override;
    void mouseDoubleClickEvent() override {}
    using QBaseGLWidget::enterEvent;
    using QBaseGLWidget::leaveEvent;
    void enterEvent() override {}
    void leaveEvent() override {}
    void setStylusType(StylusType) override {}

protected:
    bool event(QEvent* event) override;
    void exposeEvent(QExposeEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

    // The view's own state, for the navigation and editing handlers.
    std::shared_ptr<G3D::Texture> m_exposureTexture;
    unsigned m_exposureFramebuffer = 0;
    unsigned m_exposureDepthBuffer = 0;
    bool m_glInitialized = false;
    QWorkspaceWidget* m_workspace = nullptr;
    int m_cameraType = StageCameraPanel;
    std::shared_ptr<StageLumbrelApp> m_renderer;
    bool m_initialized = false;
    int m_marqueeShown = 0;
    int m_contextMode = 0;
    bool m_painting = false;
    std::shared_ptr<StageManipulators> m_manipulators;
    bool m_navigationLatched = false;
    int m_navigationOverlayMode = StageNavigationOverlayNone;
    int m_navigationModifierMode = StageNavigationOverlayNone;
    bool m_translateOverlayActive = false;
    std::array<bool, 6> m_translateOverlayButtons{};
    bool m_rotateOverlayActive = false;
    std::array<bool, 6> m_rotateOverlayButtons{};
    bool m_mouseInside = false;
    bool m_dropHover = false;

private:
    // The exposure target of pixel doubling at w x h (multiples of 4);
    // context current.
    void ensureExposureTarget(int w, int h);
    void deleteExposureTarget();
    void blitExposure();
    bool offerSpecialShortcut(const QKeySequence& sequence, int shortcut);
    void handleMouseMove();
    // A whole stage frame can take longer than the moves between two turns
    // of the event loop: a move only asks for one, and the moves that
    // arrive before it is drawn share it. It is drawn with the state of the
    // last of them, one frame interval after the frame before at the
    // earliest, so a drag draws at most one frame an interval and always
    // ends on its last position.
    void requestFrame();
    void drawFrames();

    uint64_t m_paintedFrames = 0;
    bool m_handlingMove = false;
    QTimer* m_frameTimer = nullptr;
    QElapsedTimer m_sinceFrame;

    // A manipulator drag whose mouse release went elsewhere (the grab was
    // lost): the window system reports the left button up.
    bool releaseLost() const;
};
