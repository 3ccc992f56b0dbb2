// The views' context rule: a makeCurrent/doneCurrent pair leaves current
// what was current before it, whatever that was, also when pairs nest.
// Needs a display with OpenGL; skips without one.

#include "UI/QGLContextPlus.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>

#include <memory>

namespace QGLContextPlusTestCases {

namespace {

class QGLContextPlusTest : public ::testing::Test {
protected:
    void SetUp() override {
        // GTEST_SKIP returns from SetUp at once, so no surface or context gets created; gtest then
        // leaves out the test body but still runs TearDown.
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "the contexts need the X display (run under xvfb-run -a)";
        for (QOffscreenSurface* s : {&first, &second, &other}) {
            s->setFormat(plus.format());
            s->create();
            ASSERT_TRUE(s->isValid());
        }
        ASSERT_TRUE(plus.create());
        ASSERT_TRUE(third.create());
    }
    // Tests may end with a context current, such as third after the nested pairs. It is released
    // here because the surfaces, declared last, are destroyed before the contexts.
    void TearDown() override {
        if (QOpenGLContext* current = QOpenGLContext::currentContext())
            current->doneCurrent();
    }

    // With a null context the surface is not compared, so isCurrent(nullptr, nullptr) just means
    // that no context is current.
    static bool isCurrent(QOpenGLContext* context, QSurface* surface) {
        return QOpenGLContext::currentContext() == context && (!context || context->surface() == surface);
    }

    QGLContextPlus plus{QSurfaceFormat::defaultFormat()};
    QOpenGLContext third;
    QOffscreenSurface first, second, other;
};

} // namespace

TEST_F(QGLContextPlusTest, APairPutsBackWhateverWasCurrentBefore) {
    struct Row {
        const char* before;
        QOpenGLContext* context; // current before the pair, null for none
        QSurface* surface;
        QSurface* drawOn; // where the pair makes the context current
    };
    const Row rows[] = {
        {"nothing", nullptr, nullptr, &first},
        {"another context", &third, &other, &first},
        {"this context on the same surface", &plus, &first, &first},
        {"this context on another surface", &plus, &second, &first},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.before);
        // The starting state is set through the base class, so the pair on plus below is the only
        // one that nesting() can count in each row.
        if (row.context)
            ASSERT_TRUE(row.context->QOpenGLContext::makeCurrent(row.surface));
        else if (QOpenGLContext* current = QOpenGLContext::currentContext())
            current->doneCurrent();
        ASSERT_TRUE(plus.makeCurrent(row.drawOn));
        EXPECT_TRUE(isCurrent(&plus, row.drawOn)) << "drawing lands on the surface asked for";
        EXPECT_TRUE(plus.doneCurrent(row.drawOn));
        // In the last row plus is current on second, the pair draws on first, and second must be
        // back afterwards: restoring the context without its surface would fail here.
        EXPECT_TRUE(isCurrent(row.context, row.surface));
        EXPECT_EQ(plus.nesting(), 0u);
    }
}

TEST_F(QGLContextPlusTest, NestedPairsEachPutBackWhatTheirOwnMakeCurrentFound) {
    ASSERT_TRUE(third.makeCurrent(&other));
    ASSERT_TRUE(plus.makeCurrent(&first));
    ASSERT_TRUE(plus.makeCurrent(&first)); // a step of the drawing that makes sure of the context
    ASSERT_TRUE(plus.makeCurrent(&second));
    EXPECT_TRUE(isCurrent(&plus, &second));
    EXPECT_EQ(plus.nesting(), 3u);
    // The three calls found third on other, plus on first and plus on first again. They are undone
    // last to first, so it takes the third doneCurrent to bring third back.
    plus.doneCurrent(&second);
    EXPECT_TRUE(isCurrent(&plus, &first));
    plus.doneCurrent(&first);
    EXPECT_TRUE(isCurrent(&plus, &first)) << "the outer pair is still drawing";
    plus.doneCurrent(&first);
    EXPECT_TRUE(isCurrent(&third, &other));
}

TEST_F(QGLContextPlusTest, AFailedMakeCurrentChangesNothingAndAwaitsNoDoneCurrent) {
    ASSERT_TRUE(third.makeCurrent(&other));
    QOffscreenSurface never; // not created: no native surface to draw on
    EXPECT_FALSE(plus.makeCurrent(&never));
    EXPECT_TRUE(isCurrent(&third, &other));
    EXPECT_EQ(plus.nesting(), 0u);
}

TEST_F(QGLContextPlusTest, AnEarlierContextDeletedMeanwhileIsNotMadeCurrentAgain) {
    auto gone = std::make_unique<QOpenGLContext>();
    ASSERT_TRUE(gone->create());
    ASSERT_TRUE(gone->makeCurrent(&other));
    ASSERT_TRUE(plus.makeCurrent(&first));
    // gone was current when the pair began, so it is what doneCurrent would put back. Once it is
    // deleted, the pair must end with no context current, and doneCurrent still returns true.
    gone.reset();
    EXPECT_TRUE(plus.doneCurrent(&first));
    EXPECT_EQ(QOpenGLContext::currentContext(), nullptr);
}

TEST_F(QGLContextPlusTest, AnUnpairedDoneCurrentReleasesThisContextOnly) {
    // The base class call makes plus current without opening a pair, so doneCurrent has nothing to
    // put back and simply releases.
    ASSERT_TRUE(plus.QOpenGLContext::makeCurrent(&first));
    EXPECT_TRUE(plus.doneCurrent(&first));
    EXPECT_EQ(QOpenGLContext::currentContext(), nullptr);
    ASSERT_TRUE(third.makeCurrent(&other));
    EXPECT_TRUE(plus.doneCurrent(&first));
    EXPECT_TRUE(isCurrent(&third, &other)) << "another context's turn is not ended";
}

} // namespace QGLContextPlusTestCases
