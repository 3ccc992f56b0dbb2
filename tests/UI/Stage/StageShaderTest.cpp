#include "Base/GL/StageShader.h"

#include "StageGL2Target.h"

#include "Base/GL/StageArgs.h"

#include <gtest/gtest.h>

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>

#include <memory>
#include <string>

namespace StageShaderTestCases {

namespace {

// Each workspace has its own stage context, and a shader object may outlive
// the context its programs were made in: a program name from another share
// group names nothing, so binding it must compile the program again.
TEST(StageShaderContexts, AProgramMadeInAnotherOrADestroyedContextIsMadeAgainInTheCurrentOne) {
    QUARVEL_REQUIRE_GL2();
    auto shader = G3D::Shader::getShaderFromPattern("unlit2.*", true);
    ASSERT_NE(shader, nullptr);
    G3D::Args args;
    args.setMacro("HAS_TEXTURE", 0);
    {
        auto other = std::make_unique<QOpenGLContext>();
        other->setFormat(QOpenGLContext::currentContext()->format());
        ASSERT_TRUE(other->create());
        QOffscreenSurface surface;
        surface.setFormat(other->format());
        surface.create();
        ASSERT_TRUE(other->makeCurrent(&surface));
        QOpenGLFunctions* f = other->functions();
        ASSERT_TRUE(shader->compileAndBindProgram(args, true));
        EXPECT_TRUE(f->glIsProgram(shader->boundProgram()));
        f->glUseProgram(0);
        other->doneCurrent();
        other.reset(); // its programs go with it
    }
    std::string reason;
    ASSERT_TRUE(StageGL2::makeCurrent(reason)) << reason;
    QOpenGLFunctions* f = QOpenGLContext::currentContext()->functions();
    ASSERT_TRUE(shader->compileAndBindProgram(args, true));
    EXPECT_TRUE(f->glIsProgram(shader->boundProgram()));
    EXPECT_EQ(f->glGetError(), GLenum(GL_NO_ERROR));
    // Back in the same context the program made here is reused.
    const unsigned made = shader->boundProgram();
    ASSERT_TRUE(shader->compileAndBindProgram(args, true));
    EXPECT_EQ(shader->boundProgram(), made);
    f->glUseProgram(0);
}

} // namespace

} // namespace StageShaderTestCases
