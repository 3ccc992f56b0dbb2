/*
 * Wraps an OpenGL 2.1 compatibility context. The device keeps matrices, viewport, clear colour,
 * render mode and framebuffer size in its own fields and passes other settings straight to GL;
 * until initGL() succeeds, calls change only those fields. Two separate stacks save state:
 * push2D() and pop2D() cover matrices and viewport, while pushState() and popState() add the
 * framebuffer binding and GL attributes, so the pairs must nest. Rectangles are drawn by apply(),
 * indexed meshes by sendIndices().
 */
#include "Base/GL/StageRenderDevice.h"

#include "Base/GL/StageArgs.h"
#include "Base/GL/StageFramebuffer.h"
#include "Base/GL/StageShader.h"
#include "Base/GL/StageTexture.h"
#include "Base/GL/StageVertexBuffer.h"
#include "Base/Projection.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QOpenGLFunctions_2_1>
#include <QOpenGLVersionFunctionsFactory>

namespace G3D {

QOpenGLFunctions_2_1* gl2Functions() {
    QOpenGLContext* context = QOpenGLContext::currentContext();
    if (!context)
        return nullptr;
    // A core-profile context has no 2.1 compatibility functions.
    if (context->format().profile() == QSurfaceFormat::CoreProfile)
        return nullptr;
    return QOpenGLVersionFunctionsFactory::get<QOpenGLFunctions_2_1>(context);
}

// A failed lookup leaves the pointer null, so the call can be repeated once a suitable context is
// current; after a success the functions are kept.
bool RenderDevice::initGL() {
    if (!m_gl)
        m_gl = gl2Functions();
    return m_gl != nullptr;
}

void RenderDevice::setViewport(const Rect2D& viewport) {
    m_viewport = viewport;
    if (!m_gl)
        return;
    // GL counts viewport rows from the bottom of the framebuffer. Each value
    // is truncated to whole pixels as before, but clamped to the int range and
    // the row computed in 64 bits, so extreme rectangles never overflow.
    auto toInt = [](double v) -> long long {
        // Converting NaN or infinity to an integer is undefined in C++, and clamping does not
        // remove NaN, so both become 0 first.
        if (!std::isfinite(v))
            return 0;
        return (long long)std::clamp(v, double(std::numeric_limits<int>::min()), double(std::numeric_limits<int>::max()));
    };
    auto clampInt = [](long long v) {
        return int(std::clamp<long long>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
    };
    const long long h = toInt(viewport.height());
    // In a framebuffer 600 high, a viewport at y 50 with height 200 starts at GL row 600 - 50 -
    // 200 = 350. The framebuffer height must therefore be up to date before the viewport is set.
    m_gl->glViewport(clampInt(toInt(viewport.x0())), clampInt(m_framebufferHeight - toInt(viewport.y0()) - h),
                     clampInt(toInt(viewport.width())), clampInt(h));
}

void RenderDevice::push2D(const Rect2D& viewport, bool yUp) {
    m_stack.push_back(State{m_objectToWorld, m_projection, m_viewport, m_cameraToWorld});
    m_cameraToWorld = CoordinateFrame();
    setViewport(viewport);
    const float w = viewport.width();
    const float h = viewport.height();
    // Swapping the vertical bounds is all that tells the two cases apart: without yUp, y = 0 is
    // the top edge and y = h the bottom. Coordinates are relative to the viewport's corner, not
    // the framebuffer's.
    m_projection = yUp ? Matrix4::orthogonalProjection(0, w, 0, h, -1.0f, 1.0f, 1.0f)
                       : Matrix4::orthogonalProjection(0, w, h, 0, -1.0f, 1.0f, 1.0f);
    m_objectToWorld = Matrix4::identity();
}

void RenderDevice::pop2D() {
    if (m_stack.empty())
        return;
    const State s = m_stack.back();
    m_stack.pop_back();
    m_objectToWorld = s.objectToWorld;
    m_projection = s.projection;
    m_cameraToWorld = s.cameraToWorld;
    // The winding depends on the camera and object matrices together, so it is worked out only
    // after both are back.
    applyFrontFace();
    setViewport(s.viewport);
}

void RenderDevice::setLineWidth(float width) {
    if (m_gl)
        m_gl->glLineWidth(width);
}

Matrix4 RenderDevice::objectToScreenMatrix() const {
    // Read from right to left: object to world, world to camera by the inverse of the camera's
    // frame, then the projection.
    return m_projection * Matrix4(m_cameraToWorld.inverse()) * m_objectToWorld;
}

void RenderDevice::setObjectToWorldMatrix(const Matrix4& m) {
    // The sign of the determinant tells whether a matrix mirrors. GL's winding is touched only
    // when that sign changes, which spares a call for ordinary object changes.
    const bool mirrored = m_objectToWorld.upper3x3().determinant() < 0.0f;
    m_objectToWorld = m;
    if (mirrored != (m.upper3x3().determinant() < 0.0f))
        applyFrontFace();
}

// One mirroring turns counter-clockwise triangles clockwise and a second turns them back. An
// object scaled by (-1, 1, 1) has determinant -1 and flips the front face, unless the camera's
// frame is mirrored too.
void RenderDevice::applyFrontFace() {
    const bool flipped =
        (m_cameraToWorld.rotation.determinant() < 0.0f) != (m_objectToWorld.upper3x3().determinant() < 0.0f);
    if (m_gl)
        m_gl->glFrontFace(flipped ? GL_CW : GL_CCW);
}

void RenderDevice::pushState() {
    DeviceState s;
    s.matrices = State{m_objectToWorld, m_projection, m_viewport, m_cameraToWorld};
    s.framebufferWidth = m_framebufferWidth;
    s.framebufferHeight = m_framebufferHeight;
    s.clearColour = m_clearColour;
    s.renderMode = m_renderMode;
    if (m_gl) {
        // glPushAttrib does not cover the framebuffer binding, so it is read and stored
        // separately. GL guarantees only 16 levels of attribute stack, which limits how deep these
        // pushes can nest.
        m_gl->glGetIntegerv(GL_FRAMEBUFFER_BINDING, &s.framebuffer);
        m_gl->glPushAttrib(GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_LINE_BIT | GL_POLYGON_BIT |
                           GL_CURRENT_BIT | GL_TEXTURE_BIT | GL_STENCIL_BUFFER_BIT | GL_VIEWPORT_BIT);
    }
    m_states.push_back(s);
}

void RenderDevice::pushState(const std::shared_ptr<Framebuffer>& framebuffer) {
    pushState();
    if (!m_gl)
        return;
    if (framebuffer) {
        framebuffer->bind();
        // The size goes first because setViewport() uses the framebuffer height to turn rows over.
        setFramebufferSize(framebuffer->width(), framebuffer->height());
        setViewport(framebuffer->rect2DBounds());
    } else if (QOpenGLContext* context = QOpenGLContext::currentContext()) {
        // The default framebuffer is asked from the context because under Qt it need not be object
        // 0. The recorded size and viewport stay as they were.
        context->functions()->glBindFramebuffer(GL_FRAMEBUFFER, context->defaultFramebufferObject());
    }
}

void RenderDevice::popState() {
    if (m_states.empty())
        return;
    const DeviceState s = m_states.back();
    m_states.pop_back();
    m_objectToWorld = s.matrices.objectToWorld;
    m_projection = s.matrices.projection;
    m_cameraToWorld = s.matrices.cameraToWorld;
    m_framebufferWidth = s.framebufferWidth;
    m_framebufferHeight = s.framebufferHeight;
    m_clearColour = s.clearColour;
    m_renderMode = s.renderMode;
    // Assigning the field is enough here: glPopAttrib below brings back GL's own viewport, saved
    // under GL_VIEWPORT_BIT.
    m_viewport = s.matrices.viewport;
    if (!m_gl)
        return;
    // The old framebuffer is bound before the attributes are popped, because the saved draw buffer
    // selection applies to whichever framebuffer is bound at that moment.
    if (QOpenGLContext* context = QOpenGLContext::currentContext())
        context->functions()->glBindFramebuffer(GL_FRAMEBUFFER, GLuint(s.framebuffer));
    m_gl->glPopAttrib();
    m_gl->glClearColor(m_clearColour.r, m_clearColour.g, m_clearColour.b, m_clearColour.a);
}

void RenderDevice::setColorClearValue(const Color4& colour) {
    m_clearColour = colour;
    if (m_gl)
        m_gl->glClearColor(colour.r, colour.g, colour.b, colour.a);
}

void RenderDevice::clear(bool colour, bool depth, bool stencil) {
    if (!m_gl)
        return;
    GLbitfield bits = 0;
    if (colour) {
        m_gl->glClearColor(m_clearColour.r, m_clearColour.g, m_clearColour.b, m_clearColour.a);
        bits |= GL_COLOR_BUFFER_BIT;
    }
    if (depth) {
        m_gl->glClearDepth(1.0);
        bits |= GL_DEPTH_BUFFER_BIT;
    }
    if (stencil) {
        m_gl->glClearStencil(0);
        bits |= GL_STENCIL_BUFFER_BIT;
    }
    // Clears obey the write masks: open them for what is cleared.
    GLboolean depthMask = GL_TRUE;
    m_gl->glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);
    m_gl->glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    m_gl->glDepthMask(GL_TRUE);
    m_gl->glClear(bits);
    m_gl->glDepthMask(depthMask);
}

void RenderDevice::setDepthTest(DepthTest test) {
    if (!m_gl)
        return;
    if (test == DEPTH_ALWAYS_PASS) {
        // With the test disabled GL writes no depth either, whatever setDepthWrite() was given.
        m_gl->glDisable(GL_DEPTH_TEST);
        return;
    }
    m_gl->glEnable(GL_DEPTH_TEST);
    // Values other than DEPTH_LESS and DEPTH_GREATER end up as GL_LEQUAL, which lets the same
    // surface pass again at equal depth in a second draw.
    m_gl->glDepthFunc(test == DEPTH_LESS ? GL_LESS : test == DEPTH_GREATER ? GL_GREATER : GL_LEQUAL);
}

void RenderDevice::setDepthWrite(bool write) {
    if (m_gl)
        m_gl->glDepthMask(write ? GL_TRUE : GL_FALSE);
}

void RenderDevice::setCullFace(CullFace face) {
    if (!m_gl)
        return;
    if (face == CULL_NONE) {
        m_gl->glDisable(GL_CULL_FACE);
        return;
    }
    m_gl->glEnable(GL_CULL_FACE);
    // The argument names the side that is dropped. Which triangles count as front is decided by
    // applyFrontFace().
    m_gl->glCullFace(face == CULL_FRONT ? GL_FRONT : GL_BACK);
}

void RenderDevice::setBlendFunc(BlendFunc source, BlendFunc destination, BlendEq) {
    if (!m_gl)
        return;
    auto factor = [](BlendFunc f) -> GLenum {
        switch (f) {
        case BLEND_ZERO: return GL_ZERO;
        case BLEND_SRC_ALPHA: return GL_SRC_ALPHA;
        case BLEND_ONE_MINUS_SRC_ALPHA: return GL_ONE_MINUS_SRC_ALPHA;
        default: return GL_ONE;
        }
    };
    // One times the source plus zero times the destination is a plain overwrite, so blending is
    // switched off with the same result.
    if (source == BLEND_ONE && destination == BLEND_ZERO) {
        m_gl->glDisable(GL_BLEND);
        return;
    }
    m_gl->glEnable(GL_BLEND);
    m_gl->glBlendEquation(GL_FUNC_ADD);
    // The equation is always an addition. With BLEND_SRC_ALPHA and BLEND_ONE_MINUS_SRC_ALPHA, a
    // source alpha of 0.25 gives a quarter of the source plus three quarters of what was there.
    m_gl->glBlendFunc(factor(source), factor(destination));
}

void RenderDevice::setRenderMode(RenderMode mode) {
    m_renderMode = mode;
    if (m_gl)
        m_gl->glPolygonMode(GL_FRONT_AND_BACK, mode == RENDER_WIREFRAME ? GL_LINE : GL_FILL);
}

void RenderDevice::setColor(const Color4& colour) {
    if (m_gl)
        m_gl->glColor4f(colour.r, colour.g, colour.b, colour.a);
}

void RenderDevice::setTexture(int unit, const std::shared_ptr<Texture>& texture) {
    if (!m_gl)
        return;
    m_gl->glActiveTexture(GLenum(GL_TEXTURE0 + unit));
    if (texture) {
        m_gl->glBindTexture(texture->openGLTextureTarget(), texture->openGLID());
    } else {
        // A null texture does not tell which target was in use on the unit, so both are emptied.
        m_gl->glBindTexture(GL_TEXTURE_2D, 0);
        m_gl->glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
    }
    // Unit 0 is made active again so that later texture calls which name no unit act on that one.
    m_gl->glActiveTexture(GL_TEXTURE0);
}

void RenderDevice::setCameraToWorldMatrix(const CoordinateFrame& frame) {
    m_cameraToWorld = frame;
    applyFrontFace();
}

void RenderDevice::setProjectionMatrix(const Projection& projection, bool) {
    // The matrix is computed from the viewport of this moment, so set the viewport first and call
    // again when it changes.
    m_projection = projection.getProjectUnitMatrix(m_viewport);
}

void RenderDevice::beginIndexedPrimitives() { m_inIndexed = true; }

void RenderDevice::sendIndices(unsigned primitive, const IndexStream& indices) {
    if (!m_gl || !indices.valid())
        return;
    m_gl->glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indices.buffer()->openGLName());
    // While an element buffer is bound, the last argument is a byte offset into it and not an
    // address. The vertex arrays must already be set up by the caller.
    m_gl->glDrawElements(GLenum(primitive), indices.size(), GL_UNSIGNED_INT,
                         reinterpret_cast<const void*>(indices.offset()));
    m_gl->glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

void RenderDevice::endIndexedPrimitives() { m_inIndexed = false; }

// Draws the rectangle held in args under the current matrices. The program has to be bound before
// its uniforms are set; a missing rectangle or a failed compile returns false with nothing drawn.
bool RenderDevice::apply(const std::shared_ptr<Shader>& shader, Args& args) {
    if (!m_gl || !shader || !args.hasRect())
        return false;
    if (!shader->compileAndBindProgram(args, true))
        return false;
    const Rect2D r = args.rect();
    const float z = args.rectDepth();
    // Two triangles share the diagonal from (x0, y0) to (x1, y1). Under a projection with y
    // downward they run clockwise on screen, so culling back faces can remove them;
    // Film::exposeAndRender() turns culling off first.
    const float positions[] = {r.x0(), r.y0(), z, r.x1(), r.y0(), z, r.x1(), r.y1(), z,
                               r.x0(), r.y0(), z, r.x1(), r.y1(), z, r.x0(), r.y1(), z};
    // Rows of a 2-D rectangle run downward, texture rows upward.
    const float texCoords[] = {0, 1, 1, 1, 1, 0, 0, 1, 1, 0, 0, 0};
    shader->bindStandardArgs(this);
    shader->bindUniformArgs(args);
    const int program = int(shader->boundProgram());
    const int pos = m_gl->glGetAttribLocation(GLuint(program), "positions");
    const int tex = m_gl->glGetAttribLocation(GLuint(program), "texCoords");
    // With no array buffer bound, the pointers below are read as addresses in client memory, here
    // the local arrays.
    m_gl->glBindBuffer(GL_ARRAY_BUFFER, 0);
    if (pos >= 0) {
        m_gl->glEnableVertexAttribArray(GLuint(pos));
        m_gl->glVertexAttribPointer(GLuint(pos), 3, GL_FLOAT, GL_FALSE, 0, positions);
    }
    if (tex >= 0) {
        m_gl->glEnableVertexAttribArray(GLuint(tex));
        m_gl->glVertexAttribPointer(GLuint(tex), 2, GL_FLOAT, GL_FALSE, 0, texCoords);
    }
    m_gl->glDrawArrays(GL_TRIANGLES, 0, 6);
    // The arrays must not stay enabled: their pointers refer to locals that are gone after the
    // return, and a later draw would read them.
    if (pos >= 0)
        m_gl->glDisableVertexAttribArray(GLuint(pos));
    if (tex >= 0)
        m_gl->glDisableVertexAttribArray(GLuint(tex));
    m_gl->glUseProgram(0);
    return true;
}

Vector4 RenderDevice::project(const Vector3& point) const {
    const Vector4 clip = objectToScreenMatrix() * Vector4(point, 1.0f);
    // At w of 0 or less the point is level with or behind the eye, where the division would fail
    // or mirror it. The zeros come with the real w, so callers can test that.
    if (clip.w <= 0.0f)
        return Vector4(0, 0, 0, clip.w);
    const float nx = clip.x / clip.w;
    const float ny = clip.y / clip.w;
    const float nz = clip.z / clip.w;
    // In an 800 x 600 viewport, normalised (0.5, 0.5, 0) becomes x 600, y 150 and depth 0.5.
    // Positions count from the viewport's upper left corner, with y downward.
    return Vector4((nx + 1.0f) * 0.5f * m_viewport.width(), (1.0f - ny) * 0.5f * m_viewport.height(),
                   (nz + 1.0f) * 0.5f, clip.w);
}

} // namespace G3D
