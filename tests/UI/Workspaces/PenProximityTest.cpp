// The pen entering and leaving the tablet's proximity, delivered to the
// application object as Qt delivers it, reaches every view the workspace
// built: the canvas view and all four stage views. While the pen is near a
// view leaves mouse presses to the pen; once it has left, the mouse drives
// the view again.

#include "tests/UI/PanelProjectFixture.h"

#include "App/Viewport/ViewportInputBase.h"
#include "UI/Workspaces/QCanvasGLWidget.h"
#include "UI/Workspaces/QCanvasViewWidget.h"
#include "UI/Workspaces/QStageGLWidget.h"
#include "UI/Workspaces/QStageViewWidget.h"
#include "UI/Workspaces/WorkspaceGL.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPointingDevice>
#include <QTabletEvent>

#include <vector>

namespace PenProximityTestCases {

namespace {

class PenProximityTest : public PanelProjectFixture {
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() == "offscreen")
            GTEST_SKIP() << "the offscreen platform has no OpenGL";
        PanelProjectFixture::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        makeProject(1);
        ASSERT_FALSE(HasFatalFailure());
        workspace.buildGLWidgets(nullptr);
        hub = workspace.gl();
        ASSERT_NE(hub, nullptr);
        ASSERT_NE(hub->canvasViewWidget(), nullptr);
        ASSERT_NE(hub->stageViewWidget(), nullptr);
        views.push_back(hub->canvasViewWidget()->activeGLWidget());
        QStageViewWidget* stage = hub->stageViewWidget();
        for (QStageGLWidget* view : {stage->primaryGLWidget(), stage->secondaryGLWidget(), stage->tertiaryGLWidget(),
                                     stage->quaternaryGLWidget()})
            views.push_back(view);
        for (QBaseGLWidget* view : views)
            ASSERT_NE(view, nullptr);
    }

    // What Qt's tablet handling sends to the application object when the
    // pen comes near or goes away: no position, no pressure, no window.
    void penProximity(QEvent::Type type)
    {
        QTabletEvent event(type, &pen, QPointF(), QPointF(), 0.0, 0.0f, 0.0f, 0.0f, 0.0, 0.0f, Qt::NoModifier,
                           Qt::NoButton, Qt::NoButton);
        QCoreApplication::sendEvent(qApp, &event);
    }

    // Whether a left press on the view reaches its mouse handling.
    static bool mouseTakes(QBaseGLWidget* view)
    {
        const QPointF at(10, 10);
        QMouseEvent press(QEvent::MouseButtonPress, at, view->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(view, &press);
        const bool taken = view->input()->mouseLeft();
        QMouseEvent release(QEvent::MouseButtonRelease, at, view->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QCoreApplication::sendEvent(view, &release);
        return taken;
    }

    QPointingDevice pen{QStringLiteral("test pen"), 4711, QInputDevice::DeviceType::Stylus,
                        QPointingDevice::PointerType::Pen,
                        QInputDevice::Capability::Position | QInputDevice::Capability::Pressure, 1, 2};
    WorkspaceGL* hub = nullptr;
    std::vector<QBaseGLWidget*> views;
};

} // namespace

TEST_F(PenProximityTest, EnteringAndLeavingReachTheCanvasViewAndEveryStageView)
{
    for (QBaseGLWidget* view : views)
        ASSERT_FALSE(view->enableTablet()) << view->objectName().toStdString();

    penProximity(QEvent::TabletEnterProximity);
    for (QBaseGLWidget* view : views) {
        SCOPED_TRACE(view->objectName().toStdString());
        EXPECT_TRUE(view->enableTablet());
        EXPECT_FALSE(mouseTakes(view)) << "the pen near: a press is the pen's";
    }

    penProximity(QEvent::TabletLeaveProximity);
    for (QBaseGLWidget* view : views) {
        SCOPED_TRACE(view->objectName().toStdString());
        EXPECT_FALSE(view->enableTablet());
        EXPECT_TRUE(mouseTakes(view)) << "the pen gone: the mouse drives the view";
    }
}

} // namespace PenProximityTestCases
