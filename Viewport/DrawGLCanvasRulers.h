#pragma once
// The canvas view's two rulers: a band along the top and one along the left
// edge with ticks and numbers in canvas pixels, a dark corner square and a
// marker at the mouse. Each band is painted into one texture, rebuilt only
// when the view geometry, canvas size or pixel ratio change.

#include "Viewport/DrawGLTextOverlays.h"

#include <memory>
#include <vector>

class CanvasBaseSettings;
class DrawGLFastLine;
class DrawGLFastRect2D;

namespace G3D {
namespace Core {
class RenderDevice;
class Texture;
} // namespace Core
} // namespace G3D

// Canvas pixel counts between numbered, middle and small ticks at a zoom.
struct RulerSteps {
    int numbered;
    int middle;
    int small;
    bool everyPixel; // a fine tick on every canvas pixel
    static RulerSteps forZoom(float zoom);
};

// One tick along a ruler: position in view pixels from the ruler's start,
// the depth (in units of the pixel ratio) where it begins, and whether it
// carries a number.
struct RulerTick {
    int index;
    float position;
    float depth;
    bool numbered;
};

// The canvas coordinate at a ruler's start edge.
float rulerStart(float viewLength, float zoom, float pan, float canvasLength, float rotation);
// The ticks of a ruler over viewLength view pixels starting at canvas t.
std::vector<RulerTick> rulerTicks(float viewLength, float zoom, float t, float band);

class DrawGLCanvasRulers : public DrawGLTextOverlays {
public:
    struct PrevState {
        int viewWidth = 0;
        int viewHeight = 0;
        int canvasWidth = 0;
        int canvasHeight = 0;
        float panX = 0.0f;
        float panY = 0.0f;
        float zoom = 1.0f;
        float rotation = 0.0f;
        float pixelRatio = 1.0f;
    };

    DrawGLCanvasRulers();
    ~DrawGLCanvasRulers() override;

    void initGL();
    void deleteGL();
    bool initialised() const { return m_initialised; }

    void draw(G3D::Core::RenderDevice* device, const CanvasBaseSettings& view, const float& pixelRatio, int canvasWidth,
              int canvasHeight, const float& mouseX, const float& mouseY);
    void rebuildTextures();

    // The bands painted from the stored state; false when a band has no pixels.
    bool paintHorizontal(QImage& image);
    bool paintVertical(QImage& image);

    const PrevState& state() const { return m_state; }
    unsigned int horizontalTexture() const { return m_horizontalTexture; }
    unsigned int verticalTexture() const { return m_verticalTexture; }
    // How many times the bands were painted; lets callers see reuse.
    int rebuildCount() const { return m_rebuildCount; }

private:
    bool m_initialised = false;
    std::unique_ptr<DrawGLFastLine> m_line;
    std::unique_ptr<DrawGLFastRect2D> m_rect;
    // Pointed at the ruler texture about to be drawn.
    std::shared_ptr<G3D::Core::Texture> m_wrapper;
    unsigned int m_horizontalTexture = 0;
    unsigned int m_verticalTexture = 0;
    PrevState m_state;
    int m_rebuildCount = 0;
};
