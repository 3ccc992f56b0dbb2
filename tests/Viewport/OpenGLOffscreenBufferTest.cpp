#include "Viewport/OpenGLOffscreenBuffer.h"

#include "Base/GL/GLFunctions.h"
#include "GL2TestContext.h"
#include "GLTestContext.h"
#include "Base/GL/StageRenderDevice.h"

#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QOpenGLFunctions_2_1>

#include <QOpenGLFunctions_3_3_Core>

namespace OpenGLOffscreenBufferTestCases {

namespace {

GLint boundFramebuffer(QOpenGLFunctions_3_3_Core* gl) {
    GLint fb = -1;
    gl->glGetIntegerv(GL_FRAMEBUFFER_BINDING, &fb);
    return fb;
}

// A framebuffer to be "the one bound before", so restoring is visible.
GLuint makeOuterFramebuffer(QOpenGLFunctions_3_3_Core* gl, GLuint& texture) {
    GLuint fb = 0;
    gl->glGenFramebuffers(1, &fb);
    gl->glGenTextures(1, &texture);
    gl->glBindTexture(GL_TEXTURE_2D, texture);
    gl->glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 4, 4, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    gl->glBindFramebuffer(GL_FRAMEBUFFER, fb);
    gl->glFramebufferTexture(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, texture, 0);
    return fb;
}

} // namespace

TEST(OpenGLOffscreenBuffer, EmptyBuffersHoldNoNames) {
    OpenGLOffscreenTextureBuffer t;
    EXPECT_TRUE(t.empty());
    EXPECT_EQ(t.colorTexture(), 0u);
    EXPECT_EQ(t.depthTexture(), 0u);
    OpenGLOffscreenRenderBuffer r;
    EXPECT_TRUE(r.empty());
    EXPECT_EQ(r.framebuffer(), 0u);
}

TEST(OpenGLOffscreenBuffer, TextureBufferCreateRecreateAndRestoreBinding) {
    QUARVEL_REQUIRE_GL();
    QOpenGLFunctions_3_3_Core* gl = G3D::Core::glFunctions();
    GLuint outerTexture = 0;
    const GLuint outer = makeOuterFramebuffer(gl, outerTexture);

    OpenGLOffscreenTextureBuffer b;
    b.create(16, 8, OpenGLOffscreenBuffer::DefaultPixels, OpenGLOffscreenBuffer::RGBA8, true);
    EXPECT_FALSE(b.empty());
    EXPECT_EQ(boundFramebuffer(gl), GLint(outer)) << "unbind after create restores the earlier binding";
    const GLuint firstColour = b.colorTexture();
    const GLuint firstDepth = b.depthTexture();
    EXPECT_TRUE(gl->glIsTexture(firstColour));
    EXPECT_TRUE(gl->glIsTexture(firstDepth));
    EXPECT_TRUE(gl->glIsFramebuffer(b.framebuffer()));

    b.bind(OpenGLOffscreenBuffer::ReadDraw);
    EXPECT_EQ(boundFramebuffer(gl), GLint(b.framebuffer()));
    EXPECT_EQ(gl->glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
    gl->glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
    gl->glClear(GL_COLOR_BUFFER_BIT);
    unsigned char pixel[4] = {};
    gl->glReadPixels(3, 3, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    EXPECT_EQ(pixel[1], 255);
    EXPECT_EQ(pixel[0], 0);
    b.unbind();
    EXPECT_EQ(boundFramebuffer(gl), GLint(outer));

    // Creating again deletes the first textures.
    b.create(4, 4, OpenGLOffscreenBuffer::DefaultPixels, OpenGLOffscreenBuffer::R8, false);
    EXPECT_FALSE(gl->glIsTexture(firstColour));
    EXPECT_FALSE(gl->glIsTexture(firstDepth));
    EXPECT_EQ(b.depthTexture(), 0u);
    b.remove();
    EXPECT_TRUE(b.empty());
    EXPECT_EQ(boundFramebuffer(gl), 0) << "a removal binds the default framebuffer";

    gl->glDeleteFramebuffers(1, &outer);
    gl->glDeleteTextures(1, &outerTexture);
}

TEST(OpenGLOffscreenBuffer, RemoveWithoutDeletingKeepsExistingTextures) {
    QUARVEL_REQUIRE_GL();
    QOpenGLFunctions_3_3_Core* gl = G3D::Core::glFunctions();
    GLuint textures[2] = {};
    gl->glGenTextures(2, textures);
    gl->glBindTexture(GL_TEXTURE_2D, textures[0]);
    gl->glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 8, 8, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    gl->glBindTexture(GL_TEXTURE_2D, textures[1]);
    gl->glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT, 8, 8, 0, GL_DEPTH_COMPONENT, GL_FLOAT, nullptr);

    OpenGLOffscreenTextureBuffer b;
    b.createExistingTextures(8, 8, textures[0], textures[1]);
    EXPECT_EQ(b.colorTexture(), textures[0]);
    EXPECT_EQ(b.depthTexture(), textures[1]);
    b.bind(OpenGLOffscreenBuffer::ReadDraw);
    EXPECT_EQ(gl->glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
    b.unbind();
    b.remove(false);
    EXPECT_EQ(b.colorTexture(), 0u);
    EXPECT_EQ(b.depthTexture(), 0u);
    EXPECT_TRUE(gl->glIsTexture(textures[0]));
    EXPECT_TRUE(gl->glIsTexture(textures[1]));
    gl->glDeleteTextures(2, textures);
}

TEST(OpenGLOffscreenBuffer, FloatRenderBufferReadsBackOnePixel) {
    QUARVEL_REQUIRE_GL();
    QOpenGLFunctions_3_3_Core* gl = G3D::Core::glFunctions();
    OpenGLOffscreenRenderBuffer b;
    b.create(1, 1, OpenGLOffscreenBuffer::RGBA32F);
    b.bind(OpenGLOffscreenBuffer::ReadDraw);
    EXPECT_EQ(gl->glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
    GLint depthBits = 0;
    gl->glBindRenderbuffer(GL_RENDERBUFFER, b.depthRenderbuffer());
    gl->glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_DEPTH_SIZE, &depthBits);
    EXPECT_EQ(depthBits, 16);
    // A value no 8-bit buffer can hold survives the round trip.
    gl->glClearColor(2.5f, -1.0f, 0.125f, 7.0f);
    gl->glClear(GL_COLOR_BUFFER_BIT);
    float pixel[4] = {};
    gl->glReadPixels(0, 0, 1, 1, GL_RGBA, GL_FLOAT, pixel);
    EXPECT_EQ(pixel[0], 2.5f);
    EXPECT_EQ(pixel[1], -1.0f);
    EXPECT_EQ(pixel[2], 0.125f);
    EXPECT_EQ(pixel[3], 7.0f);
    b.unbind();
    b.remove();
    EXPECT_TRUE(b.empty());
}

// The stage renderer draws its high-quality image through a texture buffer
// on the stage's 2.1 compatibility context, over textures it made itself.
TEST(OpenGLOffscreenBuffer, TextureBufferWorksOnTheStageCompatibilityContext) {
    QUARVEL_REQUIRE_GL2();
    QOpenGLFunctions_2_1* gl = G3D::gl2Functions();
    ASSERT_TRUE(gl);
    GLuint colour = 0, depth = 0;
    gl->glGenTextures(1, &colour);
    gl->glBindTexture(GL_TEXTURE_2D, colour);
    gl->glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 8, 8, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    gl->glGenTextures(1, &depth);
    gl->glBindTexture(GL_TEXTURE_2D, depth);
    gl->glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, 8, 8, 0, GL_DEPTH_COMPONENT, GL_FLOAT, nullptr);
    gl->glBindTexture(GL_TEXTURE_2D, 0);

    OpenGLOffscreenTextureBuffer b;
    b.createExistingTextures(8, 8, colour, depth);
    ASSERT_FALSE(b.empty());
    b.bind(OpenGLOffscreenBuffer::ReadDraw);
    GLint bound = 0;
    gl->glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    EXPECT_EQ(bound, GLint(b.framebuffer()));
    EXPECT_EQ(QOpenGLContext::currentContext()->functions()->glCheckFramebufferStatus(GL_FRAMEBUFFER),
              GLenum(GL_FRAMEBUFFER_COMPLETE));
    gl->glClearColor(1.0f, 0.0f, 1.0f, 1.0f);
    gl->glClearDepth(0.25);
    gl->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    unsigned char pixel[4] = {};
    gl->glReadPixels(5, 5, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    EXPECT_EQ(pixel[0], 255);
    EXPECT_EQ(pixel[1], 0);
    float d = 0;
    gl->glReadPixels(5, 5, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &d);
    EXPECT_NEAR(d, 0.25f, 1e-6);
    b.unbind();
    b.remove(false);
    EXPECT_TRUE(gl->glIsTexture(colour)) << "textures made elsewhere stay";
    EXPECT_EQ(gl->glGetError(), GLenum(GL_NO_ERROR));
    gl->glDeleteTextures(1, &colour);
    gl->glDeleteTextures(1, &depth);
}

} // namespace OpenGLOffscreenBufferTestCases
