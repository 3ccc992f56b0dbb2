#pragma once
// The stage views' render device on an OpenGL 2.1 compatibility context
// (depth 24, stencil 8). It keeps the matrices that the stage shaders take
// as standard arguments, the 2-D mode and the framebuffer height that
// window rows are counted from.
//
// 2-D mode, push2D(viewport, yUp):
// - yUp false (the default): one unit a pixel of the viewport, origin at its
//   top-left corner, y growing downward, as window and canvas pixels run.
// - yUp true: one unit a pixel, origin at the viewport's bottom-left corner,
//   y growing upward, as GL window coordinates run.
// The viewport rectangle itself is always given with y downward from the top
// of the framebuffer (setFramebufferSize tells how high it is).

#include "Base/Color4.h"
#include "Base/CoordinateFrame.h"
#include "Base/Matrix4.h"
#include "Base/Rect2D.h"
#include "Base/Vector3.h"

#include <memory>
#include <vector>

class QOpenGLFunctions_2_1;

namespace G3D {

class Args;
class Framebuffer;
class IndexStream;
class Projection;
class Shader;
class Texture;

// The OpenGL 2.1 entry points of the calling thread's current context; null
// when no context is current or it cannot give them.
QOpenGLFunctions_2_1* gl2Functions();

class RenderDevice {
public:
    RenderDevice() = default;
    virtual ~RenderDevice() = default;

    // With the context current; false when it cannot give OpenGL 2.1.
    bool initGL();
    void deleteGL() { m_gl = nullptr; }
    bool initialized() const { return m_gl != nullptr; }
    QOpenGLFunctions_2_1* gl() const { return m_gl; }

    // The size of the framebuffer drawn into: the device's width and height.
    void setFramebufferSize(int width, int height) {
        m_framebufferWidth = width;
        m_framebufferHeight = height;
    }
    int width() const { return m_framebufferWidth; }
    int height() const { return m_framebufferHeight; }

    void push2D(const Rect2D& viewport, bool yUp = false);
    // Restores the matrices and the GL viewport of the matching push2D; a pop
    // without a push does nothing.
    void pop2D();

    const Matrix4& objectToWorldMatrix() const { return m_objectToWorld; }
    // A mirroring matrix turns the triangles' winding, and the front face with it.
    void setObjectToWorldMatrix(const Matrix4& m);
    const Matrix4& projectionMatrix() const { return m_projection; }
    void setProjectionMatrix(const Matrix4& m) { m_projection = m; }
    Matrix4 objectToScreenMatrix() const;
    // The viewport drawn into, y downward from the framebuffer's top.
    const Rect2D& viewport() const { return m_viewport; }
    void setViewport(const Rect2D& viewport);

    void setLineWidth(float width);
    // The same as setFramebufferSize: the size the viewport is measured in.
    void setWindowSize(int width, int height) { setFramebufferSize(width, height); }

    // Device state. pushState saves the GL enables, depth, blending,
    // polygon, line, colour and texture state, the matrices, the viewport,
    // the clear colour and the bound framebuffer; popState puts them back.
    // pushState(framebuffer) binds the framebuffer after saving (a null one
    // binds the window's) and makes the viewport its bounds. A pop without a
    // push does nothing.
    void pushState();
    void pushState(const std::shared_ptr<Framebuffer>& framebuffer);
    void popState();
    int stateDepth() const { return int(m_states.size()); }

    enum DepthTest { DEPTH_ALWAYS_PASS = 0, DEPTH_LESS = 1, DEPTH_LEQUAL = 2, DEPTH_GREATER = 3 };
    enum CullFace { CULL_NONE = 0, CULL_BACK = 1, CULL_FRONT = 2 };
    enum BlendFunc { BLEND_ZERO = 0, BLEND_ONE = 1, BLEND_SRC_ALPHA = 2, BLEND_ONE_MINUS_SRC_ALPHA = 3 };
    enum BlendEq { BLENDEQ_ADD = 0 };
    // 0 solid, 1 wireframe (polygons drawn as their edges).
    enum RenderMode { RENDER_SOLID = 0, RENDER_WIREFRAME = 1 };

    void setColorClearValue(const Color4& colour);
    const Color4& colorClearValue() const { return m_clearColour; }
    // Clears the bound target's colour to the clear value, depth to 1 and
    // stencil to 0, each when asked.
    void clear(bool colour = true, bool depth = true, bool stencil = true);
    // The depth test; DEPTH_ALWAYS_PASS disables it.
    void setDepthTest(DepthTest test);
    void setDepthWrite(bool write);
    void setCullFace(CullFace face);
    // ONE, ZERO turns blending off.
    void setBlendFunc(BlendFunc source, BlendFunc destination, BlendEq equation = BLENDEQ_ADD);
    void setRenderMode(RenderMode mode);
    int renderMode() const { return m_renderMode; }
    // The fixed-function current colour.
    void setColor(const Color4& colour);
    // Binds a texture (null: none) on a texture unit.
    void setTexture(int unit, const std::shared_ptr<Texture>& texture);

    // The eye: world-to-camera is its inverse. A frame with a mirrored
    // rotation (determinant < 0) turns the winding of what is drawn, so
    // front faces are then taken to be clockwise.
    const CoordinateFrame& cameraToWorldMatrix() const { return m_cameraToWorld; }
    void setCameraToWorldMatrix(const CoordinateFrame& frame);
    // The projection's matrix for the current viewport.
    void setProjectionMatrix(const Projection& projection, bool unused);
    // The matrix that mirrors y of clip space (for targets whose rows run
    // top down).
    static Matrix4 invertYMatrix() { return Matrix4::scale(Vector3(1, -1, 1)); }

    // Indexed drawing of the bound program's streams: sendIndices draws the
    // stream's indices as the GL primitive (GL_TRIANGLES, GL_LINES...).
    void beginIndexedPrimitives();
    void sendIndices(unsigned primitive, const IndexStream& indices);
    void endIndexedPrimitives();
    bool inIndexedPrimitives() const { return m_inIndexed; }

    // Runs the shader once over the arguments' rectangle (Args::setRect):
    // two triangles with the attributes "positions" (x, y, depth in the
    // current matrices' space) and "texCoords" (0 to 1 over the rectangle,
    // v up). False when the shader is missing or does not compile.
    bool apply(const std::shared_ptr<Shader>& shader, Args& args);

    // The point's position in the viewport: x to the right and y downward
    // from the viewport's top-left corner in pixels, z the window depth in
    // [0, 1]; w is the clip-space w (0 or negative: behind the eye, and x, y,
    // z are then meaningless).
    Vector4 project(const Vector3& point) const;

private:
    void applyFrontFace();

    struct State {
        Matrix4 objectToWorld;
        Matrix4 projection;
        Rect2D viewport;
        CoordinateFrame cameraToWorld;
    };
    struct DeviceState {
        State matrices;
        int framebufferWidth = 0;
        int framebufferHeight = 0;
        Color4 clearColour;
        int renderMode = 0;
        int framebuffer = 0;
    };

    QOpenGLFunctions_2_1* m_gl = nullptr; // owned by the context
    int m_framebufferWidth = 0;
    int m_framebufferHeight = 0;
    Matrix4 m_objectToWorld;
    Matrix4 m_projection;
    Rect2D m_viewport;
    CoordinateFrame m_cameraToWorld;
    Color4 m_clearColour = Color4(0, 0, 0, 1);
    int m_renderMode = RENDER_SOLID;
    bool m_inIndexed = false;
    std::vector<State> m_stack;
    std::vector<DeviceState> m_states;
};

} // namespace G3D
