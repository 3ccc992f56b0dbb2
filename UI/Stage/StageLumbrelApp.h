#pragma once
// The renderer of the 3-D stage: one per workspace, shared by the stage views
// and by the workspace's GL hub, which renders a panel's stage layer through
// the same operations. It owns the engine objects of a frame (scene, film,
// G-buffer, frame buffer, colour buffer, occlusion, camera light, environment
// map, shaders) and the GL drawers of the passes, and runs a frame: lighting
// from the project settings, the camera's projection for the panel's canvas
// aspect, one of four passes by the camera's render mode, grid and extras,
// and the film exposure of the high-quality image.
//
// Main thread only, with the stage OpenGL 2.1 context current; the decal
// culls of decalShade alone run on worker threads, reading the collection
// and each writing only its own tile's list.

#include "Base/Array.h"
#include "Base/Color3.h"
#include "Base/Color4.h"
#include "Base/FilmSettings.h"
#include "Base/GL/StageGBuffer.h"
#include "Base/Vector2.h"
#include "Base/Vector3.h"

#include <memory>
#include <string>

class CanvasBaseSettings;
class DrawGL2FastLine;
class DrawGL2FastLineBox;
class DrawGL2FastRect2D;
class DrawGL2StageGrids;
class DrawGL2StageGuidesOverlays;
class DrawGL2StageViewOverlays;
class OpenGLOffscreenTextureBuffer;
class Panel;
class Project;
class Stage;
class StageEntry;
class StageEntryCamera;
class StageEntryDecal;
class StageEntryLight;
class StageEntryNull;
class StageRenderView;

namespace G3D {
class Matrix4;
class AmbientOcclusion;
class Film;
class Framebuffer;
class Light;
class LocalLightingEnvironment;
class RenderDevice;
class Scene;
class Shader;
class Surface;
class Texture;
} // namespace G3D

// Empty bases kept for the renderer's place among the canvas renderers.
class CanvasBaseGL {};
class CanvasBaseCompatibilityGL : public CanvasBaseGL {};

class StageLumbrelApp : public CanvasBaseCompatibilityGL {
public:
    explicit StageLumbrelApp(StageRenderView* parent);
    ~StageLumbrelApp();
    StageLumbrelApp(const StageLumbrelApp&) = delete;
    StageLumbrelApp& operator=(const StageLumbrelApp&) = delete;

    void initializeGL(G3D::RenderDevice* rd);
    void deleteGL();
    void makeGBuffer(G3D::RenderDevice* rd);
    void resizeGBuffer(G3D::RenderDevice* rd, int width, int height, bool half);
    void setupEnvironment(float intensity);
    void setupEnvironment(G3D::RenderDevice* rd, std::shared_ptr<Panel> panel,
                          std::shared_ptr<StageEntryCamera> camera);
    void setBrightnessContrastToneCurve(std::shared_ptr<StageEntryCamera> camera);
    void setupCameraProjection(G3D::RenderDevice* rd, std::shared_ptr<StageEntryCamera> camera, int canvasWidth,
                               int canvasHeight, bool flipY);
    // An orthographic camera's projection for a device of that size, upright
    // as the perspective one is; the views, picking and the magic lookup
    // share it.
    static G3D::Matrix4 orthographicProjection(const StageEntryCamera& camera, float deviceWidth, float deviceHeight);
    void paintGL(G3D::RenderDevice* rd, G3D::Array<std::shared_ptr<G3D::Surface>>& surfaces);
    void renderFrame(G3D::RenderDevice* rd, G3D::Array<std::shared_ptr<G3D::Surface>>& surfaces, bool overlays);
    void deferredShade(G3D::RenderDevice* rd, const G3D::LocalLightingEnvironment& environment,
                       const G3D::Vector3& eye);
    void decalShade(G3D::RenderDevice* rd, G3D::LocalLightingEnvironment& environment, int tilesX, int tilesY);

    // The passes (StageLumbrelAppPasses.cpp).
    void renderWireframe(G3D::RenderDevice* rd, G3D::Array<std::shared_ptr<G3D::Surface>>& surfaces,
                         std::shared_ptr<StageEntryCamera> camera);
    void renderFastQuality(G3D::RenderDevice* rd, G3D::Array<std::shared_ptr<G3D::Surface>>& surfaces,
                           std::shared_ptr<StageEntryCamera> camera, float lightIntensity,
                           const G3D::Color3& lightColour, float environmentIntensity);
    void renderHighQuality(G3D::RenderDevice* rd, G3D::Array<std::shared_ptr<G3D::Surface>>& surfaces,
                           std::shared_ptr<StageEntryCamera> camera, float gamma);
    void renderBoundingBox(G3D::RenderDevice* rd, std::shared_ptr<StageEntryCamera> camera, const Stage* stage);
    void renderExtras(G3D::RenderDevice* rd, Project* project, Stage* stage, const G3D::Color3& normal,
                      const G3D::Color3& selected);
    void renderExtra(G3D::RenderDevice* rd, Project* project, Stage* stage, std::shared_ptr<StageEntry> entry,
                     const G3D::Color3& normal, const G3D::Color3& selected);
    void renderCamera(G3D::RenderDevice* rd, std::shared_ptr<StageEntryCamera> camera, const G3D::Color3& colour);
    void renderLight(G3D::RenderDevice* rd, std::shared_ptr<StageEntryLight> light, const G3D::Color3& colour);
    void renderDecal(G3D::RenderDevice* rd, std::shared_ptr<StageEntryDecal> decal, const G3D::Color3& colour);
    void renderNull(G3D::RenderDevice* rd, std::shared_ptr<StageEntryNull> null, const G3D::Color3& colour);
    void renderGrid(G3D::RenderDevice* rd, const G3D::Color4& lineColour, const G3D::Color4& axisColour);
    void renderSelectionMarquee(G3D::RenderDevice* rd, const G3D::Vector2& press, const G3D::Vector2& current);
    // Tells the artist a dragged asset will land in this view.
    void renderDropHighlight(G3D::RenderDevice* rd);
    // Draws the surfaces of the selected entries (and, in the second colour,
    // of their descendants) over what is drawn, in the render mode given.
    void renderSelectionOverlay(G3D::RenderDevice* rd, G3D::Array<std::shared_ptr<G3D::Surface>>& surfaces,
                                int renderMode, const G3D::Color4& selectedColour, const G3D::Color4& descendantColour,
                                float width);
    void renderInformationOverlay(G3D::RenderDevice* rd, const float& pixelScale);
    // The panel camera's safe regions, canvas origin, panel texts and
    // canvas grids, in canvas pixels fitted to the view.
    void renderCanvasGuides(G3D::RenderDevice* rd, int canvasWidth, int canvasHeight,
                            CanvasBaseSettings* canvasSettings);
    // The parent view's transform manipulator and magic transform target
    // (StageEditingOverlays.cpp). With sceneDepth the deferred road's depth
    // is written into the bound target first, so that the scene hides the
    // manipulator where it is nearer, as in the other qualities.
    void renderEditingOverlays(G3D::RenderDevice* rd, Stage* stage, int canvasWidth, int canvasHeight,
                               float colourExponent, float pixelScale, bool sceneDepth = false);
    // The deferred road's depth texture into the bound target's depth
    // buffer, the right way up; the colour is left alone.
    void writeSceneDepth(G3D::RenderDevice* rd);
    virtual void renderDebugInfo() {}

    // The point lists the glyphs draw (independent segments, or for a spot
    // light's circles strips), in world space; empty when the entry has no
    // engine object.
    static G3D::Array<G3D::Vector3> cameraGlyphPoints(const StageEntryCamera& camera);
    static G3D::Array<G3D::Vector3> lightGlyphPoints(const StageEntryLight& light,
                                                     G3D::Array<G3D::Vector3>* baseCircle = nullptr,
                                                     G3D::Array<G3D::Vector3>* halfCircle = nullptr);
    static G3D::Array<G3D::Vector3> gridPoints(float halfExtent, int subdivisions);
    // The tone curve of brightness B and contrast C (the stage-layer
    // settings).
    static G3D::Spline brightnessContrastToneCurve(float brightness, float contrast);
    // The fields of every G-buffer the renderer makes: 0, 3 (read with
    // scale 2 and bias -1), 4, 6, 13, 16 and 17.
    static G3D::GBuffer::Layout gbufferLayout();

    void setScene(const std::shared_ptr<G3D::Scene>& scene) { m_scene = scene; }
    std::shared_ptr<G3D::Scene> scene() const { return m_scene; }
    void setProject(Project* project) { m_project = project; }
    Project* project() const { return m_project; }
    void setPanel(std::shared_ptr<Panel> panel) { m_panel = std::move(panel); }
    void setCamera(std::shared_ptr<StageEntryCamera> camera) { m_camera = std::move(camera); }
    const std::shared_ptr<StageEntryCamera>& camera() const { return m_camera; }
    void setParentWidget(StageRenderView* parent) { m_parentWidget = parent; }
    StageRenderView* parentWidget() const { return m_parentWidget; }
    std::shared_ptr<G3D::Light> cameraLight() const { return m_cameraLight; }
    std::shared_ptr<DrawGL2StageViewOverlays> viewOverlays() const { return m_viewOverlays; }
    void setDrawOverlaysDirty(bool dirty);
    bool initialized() const { return m_initialized; }

    // The objects the stage-layer generator swaps for its own and restores.
    std::shared_ptr<G3D::GBuffer>& gbuffer() { return m_gbuffer; }
    std::shared_ptr<G3D::Framebuffer>& frameBuffer() { return m_frameBuffer; }
    std::shared_ptr<G3D::Texture>& colorBuffer() { return m_colorBuffer; }
    std::shared_ptr<G3D::Texture>& depthTexture() { return m_depthTexture; }
    std::shared_ptr<G3D::AmbientOcclusion>& ambientOcclusion() { return m_ambientOcclusion; }
    std::shared_ptr<G3D::Film>& film() { return m_film; }
    std::shared_ptr<G3D::Texture> environmentMap() const { return m_environmentMap; }

    // Forgets the frame buffer over the colour buffer and depth (keeping the
    // textures), so the next frame wraps the current ones: for callers that
    // swap the colour buffer or depth texture.
    void releaseOffscreenBuffer();

    // The line width of glyphs: the parent view's pixel ratio rounded.
    float lineWidth() const;
    // True when the last setupCameraProjection turned the image upside down
    // (a perspective camera with flipY).
    bool projectionFlipped() const { return m_projectionFlipped; }

private:
    // Binds offscreenBuffer over the colour buffer and depth for the plain
    // GL drawers, and unbinds it.
    void bindHighQuality();
    void unbindHighQuality();

    bool m_initialized = false;
    StageRenderView* m_parentWidget = nullptr; // not owned
    std::shared_ptr<G3D::Scene> m_scene;
    Project* m_project = nullptr; // not owned
    std::shared_ptr<Panel> m_panel;
    std::shared_ptr<StageEntryCamera> m_camera;
    std::unique_ptr<OpenGLOffscreenTextureBuffer> m_offscreenBuffer;
    std::shared_ptr<DrawGL2StageViewOverlays> m_viewOverlays;
    std::shared_ptr<DrawGL2StageGuidesOverlays> m_guidesOverlays;
    std::shared_ptr<DrawGL2StageGrids> m_grids;
    std::shared_ptr<DrawGL2FastLine> m_lines1;
    std::shared_ptr<DrawGL2FastLine> m_lines2;
    std::shared_ptr<DrawGL2FastLine> m_lines3;
    std::shared_ptr<DrawGL2FastRect2D> m_rectFill;
    std::shared_ptr<DrawGL2FastRect2D> m_rectStipple;
    // Writes the deferred road's depth into the view's depth buffer.
    std::shared_ptr<DrawGL2FastRect2D> m_depthCopy;
    std::shared_ptr<DrawGL2FastLineBox> m_lineBox;
    std::shared_ptr<G3D::Light> m_cameraLight;
    std::shared_ptr<G3D::Texture> m_environmentMap;
    std::shared_ptr<G3D::Shader> m_fastShader;
    std::shared_ptr<G3D::Shader> m_unlitShader;
    std::shared_ptr<G3D::Shader> m_unlitOffsetShader;
    std::shared_ptr<G3D::Shader> m_deferredShader;
    std::shared_ptr<G3D::Shader> m_decalShader;
    bool m_deferredLookedUp = false;
    bool m_decalLookedUp = false;
    std::shared_ptr<G3D::Film> m_film;
    std::shared_ptr<G3D::GBuffer> m_gbuffer;
    std::shared_ptr<G3D::Framebuffer> m_frameBuffer;
    std::shared_ptr<G3D::Framebuffer> m_decalTarget;
    std::shared_ptr<G3D::Texture> m_colorBuffer;
    std::shared_ptr<G3D::Texture> m_depthTexture;
    std::shared_ptr<G3D::AmbientOcclusion> m_ambientOcclusion;
    bool m_projectionFlipped = false;
    // Off while a frame is drawn without overlays (the panel's stage layer):
    // the selection is the stage editor's, not part of the drawing.
    bool m_showSelection = true;
};
