#pragma once
// The screen-fixed furniture of a stage view: the camera axis gizmo, the
// panel's canvas image inside the camera frame, the masking bars outside it
// (overscan), and the navigation, translate and rotate pads with their
// highlight states. Draws on the stage render device with its context
// current; pictures are loaded on first use and freed by deleteGL.

#include "Base/Array.h"
#include "Base/Color4.h"
#include "Base/Matrix4.h"
#include "Base/Rect2D.h"
#include "Base/Vector2.h"
#include "Base/Vector3.h"

#include <array>
#include <memory>
#include <string>

class CanvasBaseSettings;
class DrawGL2FastLine;
class DrawGL2FastRect2D;
class StageEntryCamera;

namespace G3D {
class RenderDevice;
} // namespace G3D

// The navigation pad's highlight state; every value but None draws it lit.
enum class StageNavigationOverlayMode : int {
    None = 0,
    Move = 1,
    Pan = 2,
    Dolly = 3,
    PanHorizontal = 4,
    PanVertical = 5,
    MoveHorizontal = 6,
    MoveVertical = 7,
    Hover = 8,
};

class DrawGL2StageViewOverlays {
public:
    enum class Pad { Navigation, Translate, Rotate };
    // Picture slots in loading order: the plain pictures, then the same with "@2x".
    static constexpr int kPictureCount = 10;

    DrawGL2StageViewOverlays();
    virtual ~DrawGL2StageViewOverlays();
    DrawGL2StageViewOverlays(const DrawGL2StageViewOverlays&) = delete;
    DrawGL2StageViewOverlays& operator=(const DrawGL2StageViewOverlays&) = delete;

    void initGL();
    void deleteGL();
    bool initialised() const { return m_initialised; }
    // Loads a picture into a new texture; false (texture left alone) when it
    // cannot be read.
    bool loadTexture(const std::string& path, unsigned int& texture);

    void renderAxisOverlay(G3D::RenderDevice* device, std::shared_ptr<StageEntryCamera> camera,
                           const float& pixelRatio);
    void renderTextureOverlay(G3D::RenderDevice* device, CanvasBaseSettings& view, unsigned int texture,
                              const G3D::Vector2& canvasSize, float value, bool flip);
    void renderAlphaBetaOverlay(G3D::RenderDevice* device, const G3D::Color4& colour, bool flag);
    void renderOverscanOverlay(G3D::RenderDevice* device, CanvasBaseSettings& view, const G3D::Color4& colour,
                               const G3D::Vector2& canvasSize);
    void renderNavigationOverlay(G3D::RenderDevice* device, const float& pixelRatio);
    void renderTranslateOverlay(G3D::RenderDevice* device, const float& pixelRatio);
    void renderRotateOverlay(G3D::RenderDevice* device, const float& pixelRatio);

    void setCameraNavOverlayRollover(StageNavigationOverlayMode mode) { m_navigationMode = mode; }
    StageNavigationOverlayMode cameraNavOverlayRollover() const { return m_navigationMode; }
    void setTranslateOverlayRollover(bool on) { m_translateHighlighted = on; }
    bool translateOverlayRollover() const { return m_translateHighlighted; }
    void setRotateOverlayRollover(bool on) { m_rotateHighlighted = on; }
    bool rotateOverlayRollover() const { return m_rotateHighlighted; }

    // The picture names under "/Pixmaps-Qt/", in loading order (20 names).
    static std::string pictureName(int slot);
    // The picture slot (0 .. 9) of the navigation pad in a state.
    static int navigationPictureSlot(StageNavigationOverlayMode mode);

    // A pad's rectangle in the device's y-up 2-D space of width W and height
    // H at pixel ratio s (products truncated to integers).
    static G3D::Rect2D padRect(Pad pad, int W, int H, float s);
    // The same rectangle in view pixels with y downward from the top: what the
    // stage view hit-tests the mouse against (the pads sit at the top right).
    static G3D::Rect2D padHitRect(Pad pad, int W, int H, float s);
    static bool padHit(Pad pad, int W, int H, float s, const G3D::Vector2& viewPoint);

    // The gizmo's segments (red X, green Y, blue Z) for the rotation R (the
    // inverse camera frame without translation), projected by the device,
    // at pixel ratio s over a device H high.
    static std::array<G3D::Array<G3D::Vector3>, 3> axisGizmoLines(const G3D::Matrix4& R,
                                                                  const G3D::RenderDevice& device, float s, float H);

    unsigned int pictureTexture(int index) const { return m_textures[size_t(index)]; }

private:
    void renderPad(G3D::RenderDevice* device, Pad pad, const float& pixelRatio);

    bool m_initialised = false;
    std::shared_ptr<DrawGL2FastLine> m_overscanLine;
    std::shared_ptr<DrawGL2FastRect2D> m_rect;
    std::shared_ptr<DrawGL2FastRect2D> m_imageRect;
    std::array<std::shared_ptr<DrawGL2FastLine>, 3> m_axisLines;
    // Picture textures: 10 plain, then 10 "@2x"; 0 while not loaded.
    std::array<unsigned int, 2 * kPictureCount> m_textures{};
    StageNavigationOverlayMode m_navigationMode = StageNavigationOverlayMode::None;
    bool m_translateHighlighted = false;
    bool m_rotateHighlighted = false;
};
