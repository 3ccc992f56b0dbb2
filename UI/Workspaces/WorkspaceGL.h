#pragma once
// The per-workspace owner of everything OpenGL: the shared canvas (3.3 core)
// and stage (2.1 compatibility) contexts, the canvas view built on them, the
// canvas renderers and tile compositors of the single view and of the split
// grid, the per-layout canvas view settings and the offscreen buffers of
// panel previews. One per workspace widget, reached through
// QWorkspaceWidget::gl().
//
// Main thread only. Every GL step outside a view's own paint makes the right
// context current (on a live surface of it) and puts back the context that
// was current before, so such calls nest.

#include "UI/QGLContextPlus.h"
#include "Viewport/CanvasGLSettings.h"
#include "Viewport/OpenGLOffscreenBuffer.h"

#include <QSurfaceFormat>

#include <map>
#include <memory>
#include <string>
#include <vector>
#include <cstdint>

class Canvas;
class DrawGL2FastRect2D;
class Layer;
class SimpleImage;
class StageEntryCamera;
class StageLumbrelApp;
class DrawGLCanvas;
class DrawGLLayer;
class GenerateGLCanvasTileTextures;
class Panel;
class QCanvasViewWidget;
class QOffscreenSurface;
class QStageGLWidget;
class QStageViewWidget;
class StageEditView;
class StageEntryCamera;
class QSurface;
class QWidget;
class QWorkspaceWidget;

namespace G3D {
class AmbientOcclusion;
class Film;
class Framebuffer;
class GBuffer;
class RenderDevice;
class Texture;
} // namespace G3D

// Makes one of the hub's contexts current for a scope through the
// context's own rule, which puts back what was current before.
class WorkspaceGLContextScope {
public:
    WorkspaceGLContextScope(QGLContextPlus* context, QSurface* surface);
    ~WorkspaceGLContextScope();
    WorkspaceGLContextScope(const WorkspaceGLContextScope&) = delete;
    WorkspaceGLContextScope& operator=(const WorkspaceGLContextScope&) = delete;
    bool current() const { return m_current; }

private:
    QGLContextPlus* m_context = nullptr;
    QSurface* m_surface = nullptr;
    bool m_current = false;
};

class WorkspaceGL {
public:
    // The GPU family number, as QCustomApplication's GPUType.
    WorkspaceGL(int gpuType, QWidget* parent, QWorkspaceWidget* workspace);
    virtual ~WorkspaceGL();
    WorkspaceGL(const WorkspaceGL&) = delete;
    WorkspaceGL& operator=(const WorkspaceGL&) = delete;

    // The canvas context's format from the canvas preferences (samples by
    // antialiasing 0..3, buffering by doubleBuffer and the GPU family).
    static QSurfaceFormat canvasSurfaceFormat(int antialiasing, int doubleBuffer, int gpuType);
    static QSurfaceFormat stageSurfaceFormat();
    // Preview size: the long edge from previewSize (pixels, or a percentage
    // of the canvas's long edge), the short edge in proportion, truncated.
    static void previewDimensions(int canvasWidth, int canvasHeight, float previewSize, int previewUnits,
                                  int& previewWidth, int& previewHeight);
    // The preview generatePanelPreviews draws, made on the CPU for a canvas
    // whose only pixels are one visible bitmap layer's in normal blending:
    // composited over the background as the tile compositor does and sampled
    // as the area shader samples its tiles. Any thread may call it for a
    // canvas no other thread changes meanwhile. Null for any other canvas,
    // which takes the GL road.
    static constexpr int kPreviewJPEGQuality = 90;
    static std::shared_ptr<SimpleImage> plainCanvasPreview(const Canvas& canvas, const G3D::Color3& background,
                                                           float previewSize, int previewUnits);

    QGLContextPlus* canvasGLContext() const { return m_canvasContext.get(); }
    QGLContextPlus* stageGLContext() const { return m_stageContext.get(); }
    QCanvasViewWidget* canvasViewWidget() const { return m_canvasViewWidget; }
    // The stage views of the workspace, made with the hub.
    QStageViewWidget* stageViewWidget() const { return m_stageViewWidget; }

    std::shared_ptr<G3D::RenderDevice>& stageRenderDevice() { return m_stageRenderDevice; }
    std::shared_ptr<DrawGLCanvas>& canvasGLRenderer() { return m_canvasRenderer; }
    std::map<std::string, std::shared_ptr<DrawGLCanvas>>& canvasSplitGLRenderer() { return m_splitRenderers; }
    std::shared_ptr<GenerateGLCanvasTileTextures>& generateGLCanvasTileTextures() { return m_tileTextures; }
    std::map<std::string, std::shared_ptr<GenerateGLCanvasTileTextures>>& generateSplitGLCanvasTileTextures() {
        return m_splitTileTextures;
    }
    DrawGLLayer* layerDrawer() const { return m_layerDrawer.get(); }

    // Stored per interface name; created with fit view on the first time.
    CanvasGLSettings& glWidgetCanvasGLSettings(const std::string& name);
    CanvasBaseSettings& glWidgetStageCanvasGLSettings() { return m_stageCanvasSettings; }
    CanvasGLSettings& tempCanvasGLSettings() { return m_tempCanvasSettings; }
    CanvasBaseSettings& tempStageGLSettings() { return m_tempStageSettings; }

    unsigned glStageCanvasBelowTexture() const { return m_belowTexture; }
    unsigned glStageCanvasAboveTexture() const { return m_aboveTexture; }

    void setDrawOverlaysDirty(bool dirty);

    // The GPU buffers of one offscreen stage render and the pixels read
    // back from them, kept between renders of the same size. The stage
    // layer's set is made once for the project's canvas size and kept while
    // the project is open: leaving the stage views and coming back would
    // otherwise make and fill it again on every View Mode switch. The stage
    // image's set is kept while the stage preference
    // persistentStageLayerBuffer is on or the workspace shows the stage views.
    struct StageOffscreenBuffers {
        virtual ~StageOffscreenBuffers();
        std::shared_ptr<G3D::Film> film;
        std::shared_ptr<G3D::GBuffer> gbuffer;
        std::shared_ptr<G3D::AmbientOcclusion> ambientOcclusion;
        std::shared_ptr<G3D::Framebuffer> frameBuffer;
        std::shared_ptr<G3D::Texture> colorTexture;
        std::unique_ptr<OpenGLOffscreenTextureBuffer> offscreenTextureBuffer;
        // The last render's picture (RGBA, rows top first) and coverage (one
        // byte a pixel, rows top first); the depth read back on the roads
        // without a G-buffer; one row while rows are swapped.
        std::vector<uint8_t> rgba;
        std::vector<uint8_t> coverage;
        std::vector<float> depth;
        std::vector<uint8_t> row;
        // Needs the stage context current.
        void cleanup();
    };

    // The one stage renderer: the stage views' (made on first use without
    // them).
    std::shared_ptr<StageLumbrelApp> stageRenderer();
    // Renders the panel camera's view of the panel's loaded stage, in the
    // camera's render mode, into the stage layer; false (the layer left
    // alone) when the panel is null, its stage is not loaded or has no
    // engine scene, or no stage context is available.
    bool generateStageLayer(std::shared_ptr<Panel> panel, std::shared_ptr<Layer> layer);
    // The same picture at the render size of width x height as a new RGBA
    // image (rows top first); null when it cannot be rendered.
    std::shared_ptr<SimpleImage> generateStageImage(std::shared_ptr<Panel> panel, int width, int height);
    // Releases the buffers of the offscreen stage renders unless they are
    // kept (see StageOffscreenBuffers); the workspace calls it when it
    // leaves the stage views.
    void releaseStageBuffers();
    // The G-buffer of the stage layer's renders while it is kept (tests
    // look at it across renders).
    const G3D::GBuffer* stageLayerGBuffer() const { return m_stageLayerBuffers.gbuffer.get(); }
    // How often a stage render made or re-sized one of its buffers, GPU or
    // host (a seam: tests count it across renders).
    int stageBufferCreations() const { return m_stageBufferCreations; }
    // Rounded up to a multiple of 4.
    static int stageRenderSize(int size) { return (size + 3) / 4 * 4; }
    // The layer's alpha from the coverage (one byte a pixel, rows of
    // stride bytes): ((up + left + right + down) / 4 + centre) / 2, a
    // missing neighbour at the border counting as the centre.
    static void softenStageAlpha(const uint8_t* coverage, int stride, int width, int height,
                                 std::vector<uint8_t>& alpha);
    void updateStageBuffers() {}
    // Picks the stage entries between the view's press and current
    // positions through the camera and applies the selection; the view's
    // stage context is current and its projection set up.
    void performStageSelection(QStageGLWidget* view, std::shared_ptr<StageEntryCamera> camera);

    // Renders the canvas through the canvas pipeline at the project's
    // preview size and stores it in the panel as JPEG of quality 90; true
    // when a new preview was stored.
    bool generatePanelPreview(std::shared_ptr<Panel> panel, bool rebuild);
    // The same for many panels at once, in one wait for the drawing; the
    // number of previews stored.
    size_t generatePanelPreviews(const std::vector<std::shared_ptr<Panel>>& panels, bool rebuild);
    // The pictures those previews are made of, uncompressed (RGBA, top row
    // first), one a panel, null where a panel could not be drawn.
    std::vector<std::shared_ptr<SimpleImage>> drawPanelPreviews(const std::vector<std::shared_ptr<Panel>>& panels,
                                                                bool rebuild);
    void generateCanvasStageOverlays(std::shared_ptr<Panel> panel, int width, int height);
    void clearCanvasStageOverlays();

    // Frees every GL object; they come back lazily on the next use.
    void cleanup();

    // The canvas context made current on a live surface of it.
    bool makeCanvasCurrent(std::unique_ptr<WorkspaceGLContextScope>& scope);
    // The stage context made current on the primary stage view's window,
    // or on the hub's own surface while that has none.
    bool makeStageCurrent(std::unique_ptr<WorkspaceGLContextScope>& scope);

    // Stage picking: turns the view's click or rubber band, seen through
    // camera, into one selection command on the current panel's stage.
    // False (nothing started) without a loaded stage with a scene, a camera
    // or a stage context.
    bool performStageSelection(StageEditView* view, const std::shared_ptr<StageEntryCamera>& camera);
    // The picking buffer while it exists: made by the first pick, released
    // by cleanup() (tests look at it after a close).
    const OpenGLOffscreenTextureBuffer* selectionBuffer() const { return m_selectionBuffer.get(); }

private:
    class StageLayerView;
    bool stageBuffersKept() const;
    // Renders into set at width x height; its rgba and coverage receive
    // the pixels.
    bool renderStage(StageOffscreenBuffers& set, const std::shared_ptr<Panel>& panel, int width, int height);
    // Sizes a buffer of a render to count elements, counted when it changes.
    template <typename T> void sizeStageBuffer(std::vector<T>& buffer, size_t count);

    QSurface* canvasSurface() const;
    QSurface* stageSurface() const;

    QWorkspaceWidget* m_workspace = nullptr;
    int m_gpuType = 5;
    std::unique_ptr<QGLContextPlus> m_canvasContext;
    std::unique_ptr<QGLContextPlus> m_stageContext;
    // Surfaces for GL work while no view of the context is shown.
    std::unique_ptr<QOffscreenSurface> m_canvasOffscreen;
    std::unique_ptr<QOffscreenSurface> m_stageOffscreen;
    QCanvasViewWidget* m_canvasViewWidget = nullptr;
    QStageViewWidget* m_stageViewWidget = nullptr;
    std::shared_ptr<DrawGLCanvas> m_canvasRenderer;
    std::map<std::string, std::shared_ptr<DrawGLCanvas>> m_splitRenderers;
    std::shared_ptr<GenerateGLCanvasTileTextures> m_tileTextures;
    std::map<std::string, std::shared_ptr<GenerateGLCanvasTileTextures>> m_splitTileTextures;
    std::unique_ptr<DrawGL2FastRect2D> m_rect2;
    std::unique_ptr<DrawGLLayer> m_layerDrawer;
    std::shared_ptr<G3D::RenderDevice> m_stageRenderDevice;
    // One while previews are drawn one at a time; one per panel while a
    // batch is drawn.
    std::vector<std::unique_ptr<OpenGLOffscreenTextureBuffer>> m_previewBuffers;
    unsigned m_belowTexture = 0;
    unsigned m_aboveTexture = 0;
    std::map<std::string, CanvasGLSettings> m_canvasSettings;
    CanvasBaseSettings m_stageCanvasSettings;
    CanvasGLSettings m_tempCanvasSettings;
    CanvasBaseSettings m_tempStageSettings;
    std::shared_ptr<StageLumbrelApp> m_stageRenderer;
    std::unique_ptr<StageLayerView> m_stageLayerView;
    StageOffscreenBuffers m_stageLayerBuffers;
    StageOffscreenBuffers m_stageImageBuffers;
    // The stage layer's softened alpha and one row of its pixel addresses,
    // kept with the layer's set.
    std::vector<uint8_t> m_stageLayerAlpha;
    std::vector<uint8_t*> m_stageLayerRow;
    int m_stageBufferCreations = 0;
    // The identification image of stage picks, the render device's size.
    std::unique_ptr<OpenGLOffscreenTextureBuffer> m_selectionBuffer;
};
