#include "Base/GL/StageRenderDevice.h"

#include "GL2TestContext.h"
#include "StageOverlayTarget.h"
#include "Viewport/DrawGL2FastRect2D.h"
#include "Base/GL/StageTexture.h"

namespace StageRenderDeviceTestCases {

TEST(StageRenderDevice, Push2DWithoutYUpPutsTheOriginAtTheTopLeft) {
    G3D::RenderDevice device; // no GL: only the matrices
    device.push2D(G3D::Rect2D::xywh(0, 0, 200, 100), false);
    const G3D::Vector4 topLeft = device.project(G3D::Vector3(0, 0, 0));
    const G3D::Vector4 inside = device.project(G3D::Vector3(50, 25, 0));
    EXPECT_NEAR(topLeft.x, 0, 1e-4);
    EXPECT_NEAR(topLeft.y, 0, 1e-4);
    EXPECT_NEAR(inside.x, 50, 1e-4);
    EXPECT_NEAR(inside.y, 25, 1e-4);
    device.pop2D();
}

TEST(StageRenderDevice, Push2DWithYUpPutsTheOriginAtTheBottomLeft) {
    G3D::RenderDevice device;
    device.push2D(G3D::Rect2D::xywh(0, 0, 200, 100), true);
    // y = 25 upward from the bottom is 75 downward from the top.
    const G3D::Vector4 p = device.project(G3D::Vector3(50, 25, 0));
    EXPECT_NEAR(p.x, 50, 1e-4);
    EXPECT_NEAR(p.y, 75, 1e-4);
    device.pop2D();
}

TEST(StageRenderDevice, Pop2DRestoresTheMatrices) {
    G3D::RenderDevice device;
    const G3D::Matrix4 m = G3D::Matrix4::translation(1, 2, 3);
    device.setObjectToWorldMatrix(m);
    device.push2D(G3D::Rect2D::xywh(0, 0, 10, 10));
    EXPECT_NE(device.objectToWorldMatrix().elt[0][3], 1.0f);
    device.pop2D();
    EXPECT_EQ(device.objectToWorldMatrix().elt[0][3], 1.0f);
    EXPECT_EQ(device.objectToWorldMatrix().elt[2][3], 3.0f);
    device.pop2D(); // unmatched: harmless
}

TEST(StageRenderDevice, ProjectReportsPointsBehindTheEye) {
    G3D::RenderDevice device;
    G3D::Matrix4 perspective = G3D::Matrix4::zero();
    perspective.elt[0][0] = perspective.elt[1][1] = 1;
    perspective.elt[3][2] = -1; // w = -z: the eye looks down -z
    device.setProjectionMatrix(perspective);
    EXPECT_LE(device.project(G3D::Vector3(0, 0, 1)).w, 0.0f);
    EXPECT_GT(device.project(G3D::Vector3(0, 0, -1)).w, 0.0f);
}

TEST(StageRenderDevice, BothYDirectionsDrawWhereTheyMap) {
    QUARVEL_REQUIRE_GL2();
    StageOverlayTarget target(20, 20);
    DrawGL2FastRect2D rect;
    for (bool yUp : {false, true}) {
        const bool yDown = !yUp;
        target.begin();
        target.device.pop2D();
        target.device.push2D(G3D::Rect2D::xywh(0, 0, 20, 20), yUp);
        rect.drawFill(&target.device, G3D::Rect2D::xyxy(0, 0, 20, 5), 0.0f, G3D::Color4(1, 1, 1, 1), nullptr, false);
        target.end();
        // Top band with y down, bottom band with y up.
        EXPECT_EQ(target.alpha(10, 2), yDown ? 255 : 0) << yDown;
        EXPECT_EQ(target.alpha(10, 17), yDown ? 0 : 255) << yDown;
    }
    rect.deleteGL();
}

TEST(StageRenderDevice, PopStateRestoresTheStateAndFramebufferOfItsPush) {
    QUARVEL_REQUIRE_GL2();
    StageOverlayTarget t(4, 4);
    G3D::RenderDevice& rd = t.device;
    QOpenGLFunctions_2_1* gl = rd.gl();
    t.fbo()->glBindFramebuffer(GL_FRAMEBUFFER, t.framebuffer);
    rd.setColorClearValue(G3D::Color4(0, 0, 1, 1));
    rd.setDepthTest(G3D::RenderDevice::DEPTH_ALWAYS_PASS);
    rd.setCullFace(G3D::RenderDevice::CULL_NONE);
    rd.setRenderMode(G3D::RenderDevice::RENDER_SOLID);
    rd.pushState(nullptr);
    GLint bound = -1;
    gl->glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    EXPECT_EQ(bound, GLint(QOpenGLContext::currentContext()->defaultFramebufferObject()));
    rd.setColorClearValue(G3D::Color4(1, 0, 0, 1));
    rd.setDepthTest(G3D::RenderDevice::DEPTH_LESS);
    rd.setCullFace(G3D::RenderDevice::CULL_BACK);
    rd.setRenderMode(G3D::RenderDevice::RENDER_WIREFRAME);
    rd.setCameraToWorldMatrix(G3D::CoordinateFrame(G3D::Vector3(1, 2, 3)));
    rd.popState();
    EXPECT_EQ(rd.stateDepth(), 0);
    gl->glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    EXPECT_EQ(bound, GLint(t.framebuffer));
    EXPECT_FALSE(gl->glIsEnabled(GL_DEPTH_TEST));
    EXPECT_FALSE(gl->glIsEnabled(GL_CULL_FACE));
    GLint polygon[2] = {};
    gl->glGetIntegerv(GL_POLYGON_MODE, polygon);
    EXPECT_EQ(polygon[0], GL_FILL);
    EXPECT_EQ(rd.renderMode(), G3D::RenderDevice::RENDER_SOLID);
    EXPECT_EQ(rd.cameraToWorldMatrix().translation, G3D::Vector3());
    EXPECT_EQ(rd.colorClearValue().b, 1.0f);
    rd.clear(true, true, true);
    t.device.push2D(G3D::Rect2D::xywh(0, 0, 4, 4));
    t.end();
    EXPECT_EQ(t.at(1, 1)[2], 255);
    EXPECT_EQ(t.at(1, 1)[0], 0);
    // A pop without a push changes nothing.
    rd.popState();
    EXPECT_EQ(rd.stateDepth(), 0);
    EXPECT_EQ(gl->glGetError(), GLenum(GL_NO_ERROR));
}

TEST(StageRenderDevice, FirstSupportedTextureTakesTheFirstFormatTheDriverDrawsInto) {
    QUARVEL_REQUIRE_GL2();
    using F = G3D::ImageFormat;
    for (F f : {F::RGB8, F::R8, F::RGB16F, F::RGBA16F, F::RGB32F, F::R11G11B10F, F::RGBA8, F::DEPTH32}) {
        const bool supported = G3D::GLCaps::supportsTexture(f);
        // Whatever the driver, the answer for the format alone is the answer
        // for a list that starts with it.
        EXPECT_EQ(G3D::GLCaps::firstSupportedTexture({f, F::RGBA8}) == f, supported || f == F::RGBA8)
            << G3D::imageFormatName(f);
    }
    EXPECT_TRUE(G3D::GLCaps::supportsTexture(F::RGBA8));
    EXPECT_EQ(G3D::GLCaps::firstSupportedTexture({}), F::RGBA8);
    EXPECT_EQ(G3D::gl2Functions()->glGetError(), GLenum(GL_NO_ERROR));
}

} // namespace StageRenderDeviceTestCases
