// The stage view container: the geometry of its four layouts and of the
// active view indicator, the active view kept valid across layout changes,
// and the layout and cameras stored under the workspace's settings group.

#include "UI/Workspaces/QStageViewWidget.h"

#include "Base/GL/StageRenderDevice.h"
#include "UI/QGLContextPlus.h"
#include "UI/Stage/StageLumbrelApp.h"
#include "UI/Workspaces/QStageGLWidget.h"
#include "UI/Workspaces/QStageViewToolbarWidget.h"
#include "UI/Workspaces/QWindowContainerWidget.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QOpenGLContext>
#include <QSettings>

#include <memory>

namespace QStageViewWidgetTestCases {

namespace {

// Both corners are inside the rectangle, so a width is x2 - x1 + 1: corners(0, 32, 498, 599) is
// 499 by 568 pixels.
QRect corners(int x1, int y1, int x2, int y2) {
    return QRect(QPoint(x1, y1), QPoint(x2, y2));
}

TEST(QStageViewGeometry, VerticalSplitLeavesTheSeparatorAndTheOddColumnUncovered) {
    // Half of 1001 is 500 in whole numbers. The left view takes columns 0 to 498, the separator
    // 499 and 500, and the right view 501 to 999, which makes both views 499 wide.
    const auto g = QStageViewWidget::layoutGeometry(QStageViewWidget::LayoutVertical, 1001, 600);
    EXPECT_EQ(g.views[0], corners(0, 32, 498, 599));
    EXPECT_EQ(g.views[1], corners(501, 32, 999, 599));
    // A toolbar takes rows 0 to 31 above its view, which is why the views start at row 32. The
    // separator runs the full height, between the toolbars too.
    EXPECT_EQ(g.toolbars[0], corners(0, 0, 498, 31));
    EXPECT_EQ(g.toolbars[1], corners(501, 0, 999, 31));
    EXPECT_EQ(g.verticalSeparator, corners(499, 0, 500, 599));
    // Parts that a layout does not use come back as invalid rectangles.
    EXPECT_FALSE(g.horizontalSeparator.isValid());
    EXPECT_FALSE(g.views[2].isValid());
    // Column 1000 belongs to nothing.
    for (const QRect& r : {g.views[0], g.views[1], g.toolbars[0], g.toolbars[1], g.verticalSeparator})
        EXPECT_FALSE(r.contains(1000, 300) || r.contains(1000, 10));
}

TEST(QStageViewGeometry, EachLayoutPlacesItsViewsToolbarsAndSeparators) {
    // The height is odd on purpose: 601 / 2 gives 300, so the split layouts end at row 599 and
    // leave row 600 uncovered, like the odd column above.
    const int w = 800, h = 601, hw = 400, hh = 300;
    const auto single = QStageViewWidget::layoutGeometry(QStageViewWidget::LayoutSingle, w, h);
    EXPECT_EQ(single.views[0], corners(0, 32, w - 1, h - 1));
    EXPECT_EQ(single.toolbars[0], corners(0, 0, w - 1, 31));
    EXPECT_FALSE(single.views[1].isValid());
    EXPECT_FALSE(single.verticalSeparator.isValid());

    // With hh = 300 the upper view ends at row 298, the separator takes 299 and 300, the second
    // toolbar 301 to 332, and the lower view 333 to 599.
    const auto horizontal = QStageViewWidget::layoutGeometry(QStageViewWidget::LayoutHorizontal, w, h);
    EXPECT_EQ(horizontal.views[0], corners(0, 32, w - 1, hh - 2));
    EXPECT_EQ(horizontal.views[1], corners(0, hh + 33, w - 1, 2 * hh - 1));
    EXPECT_EQ(horizontal.toolbars[1], corners(0, hh + 1, w - 1, hh + 32));
    EXPECT_EQ(horizontal.horizontalSeparator, corners(0, hh - 1, w - 1, hh));
    // Both views are of one size, so the shared renderer's buffers serve both.
    EXPECT_EQ(horizontal.views[0].size(), horizontal.views[1].size());

    const auto quad = QStageViewWidget::layoutGeometry(QStageViewWidget::LayoutQuad, w, h);
    // View 2 lies at the lower left and view 3 at the lower right. View 3 covers (401, 333) to
    // (799, 599), so each of the four is 399 by 267.
    EXPECT_EQ(quad.views[3], corners(hw + 1, hh + 33, 2 * hw - 1, 2 * hh - 1));
    EXPECT_EQ(quad.toolbars[2], corners(0, hh + 1, hw - 2, hh + 32));
    for (int i = 1; i < 4; ++i)
        EXPECT_EQ(quad.views[i].size(), quad.views[0].size()) << i;
    EXPECT_TRUE(quad.verticalSeparator.isValid() && quad.horizontalSeparator.isValid());

    // A number that is no layout places nothing, so a bad stored value cannot yield half a layout.
    const auto none = QStageViewWidget::layoutGeometry(4, w, h);
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(none.views[i].isValid() || none.toolbars[i].isValid()) << i;
}

TEST(QStageViewGeometry, TheIndicatorMarksTheBottomRowsOfTheActiveToolbar) {
    // The marker is the last two rows of a 32-pixel toolbar: 30 and 31 in the upper row, 331 and
    // 332 for a toolbar that starts at 301. The last three rows expect no marker, for a view the
    // layout does not show, for the single layout and for an index past the four views.
    const struct {
        int layout, active, w, h;
        QRect expected;
    } rows[] = {
        {QStageViewWidget::LayoutHorizontal, 1, 800, 601, corners(0, 331, 799, 332)},
        {QStageViewWidget::LayoutHorizontal, 0, 800, 601, corners(0, 30, 799, 31)},
        {QStageViewWidget::LayoutVertical, 1, 1001, 600, corners(501, 30, 999, 31)},
        {QStageViewWidget::LayoutQuad, 2, 800, 601, corners(0, 331, 398, 332)},
        {QStageViewWidget::LayoutQuad, 3, 800, 601, corners(401, 331, 799, 332)},
        {QStageViewWidget::LayoutVertical, 2, 800, 601, QRect()},
        {QStageViewWidget::LayoutSingle, 0, 800, 601, QRect()},
        {QStageViewWidget::LayoutQuad, 4, 800, 601, QRect()},
    };
    for (const auto& r : rows)
        EXPECT_EQ(QStageViewWidget::indicatorGeometry(r.layout, r.active, r.w, r.h), r.expected)
            << "layout " << r.layout << " active " << r.active;
}

TEST(QStageViewGeometry, PixelDoublingHalvesTheDeviceSizeAndRoundsTheTargetUpToFour) {
    // A 1001 x 600 window at ratio 2 renders 1001 x 600 into a 1004 x 600
    // target; without doubling it renders its device size.
    EXPECT_EQ(QStageGLWidget::renderSize(1001, 2.0f, true), 1001);
    // 600 pixels at ratio 2 are 1200 on the device, and doubling halves that to 600 again.
    EXPECT_EQ(QStageGLWidget::renderSize(600, 2.0f, true), 600);
    // The target's size is the next multiple of four: 1001 becomes 1004, while 600 already is one
    // and stays.
    EXPECT_EQ(QStageGLWidget::exposureSize(1001), 1004);
    EXPECT_EQ(QStageGLWidget::exposureSize(600), 600);
    EXPECT_EQ(QStageGLWidget::renderSize(1001, 2.0f, false), 2002);
    // Fractions are cut off, not rounded: 1001 / 2 is 500.5 and gives 500, and 333 * 1.5 below is
    // 499.5 and gives 499.
    EXPECT_EQ(QStageGLWidget::renderSize(1001, 1.0f, true), 500);
    EXPECT_EQ(QStageGLWidget::renderSize(333, 1.5f, false), 499);
}

TEST(QStageGLWidgetNudge, TheNudgePlaneTurnsArrowKeysIntoUnitOffsets) {
    // Mode 0 moves in x and y, mode 1 in x and z, mode 2 in y and z. Up and down drive the second
    // axis of each pair, left and right the first, so left in mode 2 is -y.
    const struct {
        int mode, key;
        G3D::Vector3 offset;
    } rows[] = {
        {0, Qt::Key_Up, {0, 1, 0}},  {0, Qt::Key_Down, {0, -1, 0}}, {0, Qt::Key_Left, {-1, 0, 0}},
        {0, Qt::Key_Right, {1, 0, 0}}, {1, Qt::Key_Up, {0, 0, 1}},  {1, Qt::Key_Down, {0, 0, -1}},
        {1, Qt::Key_Left, {-1, 0, 0}}, {2, Qt::Key_Up, {0, 0, 1}},  {2, Qt::Key_Left, {0, -1, 0}},
        {2, Qt::Key_Right, {0, 1, 0}},
    };
    for (const auto& r : rows) {
        // Starts from values no row expects, so a component that the function fails to write shows
        // up as a 9.
        G3D::Vector3 offset(9, 9, 9);
        ASSERT_TRUE(QStageGLWidget::nudgeOffset(r.mode, r.key, offset)) << r.mode << " " << r.key;
        EXPECT_EQ(offset, r.offset) << r.mode << " " << r.key;
    }
    G3D::Vector3 offset;
    // An unknown mode and a key that is not an arrow are both refused through the return value;
    // the offset is not looked at then.
    EXPECT_FALSE(QStageGLWidget::nudgeOffset(3, Qt::Key_Up, offset));
    EXPECT_FALSE(QStageGLWidget::nudgeOffset(0, Qt::Key_A, offset));
}

// A container on the stage context without a workspace: the widget side.
class QStageViewWidgetTest : public ::testing::Test {
protected:
    // The container gets a context, a device and no workspace. A skip returns before any of them
    // is set up, yet TearDown still runs, which is fine because resetting an empty pointer does
    // nothing.
    void SetUp() override {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "the stage views need the X display (run under xvfb-run -a)";
        // The context must exist before the container is given its address, and an ASSERT here
        // keeps the test body from running without one.
        ASSERT_TRUE(context.create());
        device = std::make_shared<G3D::RenderDevice>();
        container = std::make_unique<QStageViewWidget>(nullptr, &context, device, nullptr);
        // Clears what an interrupted run may have left, because the settings test relies on the
        // group having no keys. TearDown removes what the tests store.
        QSettings().remove(QStringLiteral("UI/StageViewTest"));
    }
    void TearDown() override {
        container.reset();
        QSettings().remove(QStringLiteral("UI/StageViewTest"));
    }

    // Members are destroyed in reverse order, so the context, declared first, outlives the device
    // and the container that use it. Keep it first.
    QGLContextPlus context{QSurfaceFormat::defaultFormat()};
    std::shared_ptr<G3D::RenderDevice> device;
    std::unique_ptr<QStageViewWidget> container;
};

TEST_F(QStageViewWidgetTest, ConstructionGivesQuadWithViewZeroActiveAndTheIndicatorHidden) {
    EXPECT_EQ(container->layoutMode(), QStageViewWidget::LayoutQuad);
    EXPECT_EQ(container->activeView(), QStageViewWidget::ActivePrimary);
    // The container is not shown in this test, so isVisible would be false in any case;
    // isVisibleTo tells whether the indicator would appear along with it.
    EXPECT_FALSE(container->activeViewIndicator()->isVisibleTo(container.get()));
    ASSERT_TRUE(container->lumbrelApp());
    for (int i = 0; i < 4; ++i) {
        QStageGLWidget* view = container->glWidget(i);
        ASSERT_TRUE(view) << i;
        // The index is part of the object name, so code that looks the children up by name depends
        // on this numbering.
        EXPECT_EQ(view->objectName(), QStringLiteral("GLWidgets[%1]").arg(i));
        EXPECT_EQ(container->containerWidget(i)->objectName(), QStringLiteral("GLContainerWidgets[%1]").arg(i));
        EXPECT_EQ(container->toolbarWidget(i)->view(), view);
        // All four draw through the one renderer and edit with one set.
        EXPECT_EQ(view->lumbrelApp(), container->lumbrelApp());
        EXPECT_EQ(view->manipulators(), container->manipulators());
        EXPECT_FALSE(view->isVisible());
    }
    EXPECT_EQ(container->primaryGLWidget(), container->glWidget(0));
    // The named accessors and the numbered one must give the same objects: primary is 0 and
    // quaternary is 3.
    EXPECT_EQ(container->quaternaryGLWidget(), container->glWidget(3));
}

TEST_F(QStageViewWidgetTest, LayoutChangesKeepTheActiveViewOneThatIsShown) {
    const struct {
        QStageViewWidget::ActiveView before;
        QStageViewWidget::LayoutMode layout;
        QStageViewWidget::ActiveView after;
    } rows[] = {
        {QStageViewWidget::ActiveQuaternary, QStageViewWidget::LayoutSingle, QStageViewWidget::ActivePrimary},
        {QStageViewWidget::ActiveSecondary, QStageViewWidget::LayoutHorizontal, QStageViewWidget::ActiveSecondary},
        {QStageViewWidget::ActiveTertiary, QStageViewWidget::LayoutHorizontal, QStageViewWidget::ActivePrimary},
        {QStageViewWidget::ActiveTertiary, QStageViewWidget::LayoutVertical, QStageViewWidget::ActivePrimary},
        {QStageViewWidget::ActiveQuaternary, QStageViewWidget::LayoutQuad, QStageViewWidget::ActiveQuaternary},
    };
    for (const auto& r : rows) {
        // Back to quad before each row, since only there are all four views shown and each
        // starting view is a valid choice.
        container->setLayoutMode(QStageViewWidget::LayoutQuad);
        container->setActiveView(r.before);
        container->setLayoutMode(r.layout);
        EXPECT_EQ(container->layoutMode(), r.layout);
        // A view the new layout still shows stays active, such as the secondary one in the
        // horizontal layout. One it drops gives way to view 0: the tertiary view has no place in
        // either split layout.
        EXPECT_EQ(container->activeView(), r.after) << "from " << r.before << " into layout " << r.layout;
        EXPECT_TRUE(container->isActiveView(container->glWidget(r.after)));
    }
    // A view that is not one of the four makes view 0 active; null does nothing.
    container->setActiveView(QStageViewWidget::ActiveSecondary);
    // The cast picks the overload that takes a view. Secondary is made active first, so that doing
    // nothing can be told from falling back to view 0.
    container->setActiveView(static_cast<QStageGLWidget*>(nullptr));
    EXPECT_EQ(container->activeView(), QStageViewWidget::ActiveSecondary);
    // A real view on the same context and device, but in no container, so a search through the
    // four cannot find it.
    QStageGLWidget stranger(&context, nullptr, nullptr, device, nullptr, nullptr);
    container->setActiveView(&stranger);
    EXPECT_EQ(container->activeView(), QStageViewWidget::ActivePrimary);
    // The overload that takes a number has no such fallback: with 7 active there is simply no
    // active view, so callers of activeGLWidget have to expect null.
    container->setActiveView(QStageViewWidget::ActiveView(7));
    EXPECT_EQ(container->activeGLWidget(), nullptr);
}

TEST_F(QStageViewWidgetTest, UpdateUIPlacesTheChildrenOfTheLayout) {
    // The same size as in the geometry test, so the same numbers apply. The children must be
    // placed by the setters alone, as the container has not been shown yet.
    container->resize(1001, 600);
    container->setLayoutMode(QStageViewWidget::LayoutVertical);
    container->setActiveView(QStageViewWidget::ActiveSecondary);
    EXPECT_EQ(container->containerWidget(0)->geometry(), corners(0, 32, 498, 599));
    EXPECT_EQ(container->containerWidget(1)->geometry(), corners(501, 32, 999, 599));
    EXPECT_EQ(container->toolbarWidget(1)->geometry(), corners(501, 0, 999, 31));
    EXPECT_EQ(container->verticalSeparator()->geometry(), corners(499, 0, 500, 599));
    // Lies over the last two rows of toolbar 1, so it has the same columns as that toolbar.
    EXPECT_EQ(container->activeViewIndicator()->geometry(), corners(501, 30, 999, 31));
    EXPECT_TRUE(container->activeViewIndicator()->isVisibleTo(container.get()));

    // From here isVisible is usable: it is true for a widget only when its parents are shown as
    // well.
    container->showAll();
    EXPECT_TRUE(container->glWidget(1)->isVisible());
    EXPECT_FALSE(container->glWidget(2)->isVisible());
    EXPECT_TRUE(container->verticalSeparator()->isVisible());
    EXPECT_FALSE(container->horizontalSeparator()->isVisible());
    // Changing the layout while the container is shown must hide the dropped views at once,
    // without another showAll.
    container->setLayoutMode(QStageViewWidget::LayoutSingle);
    EXPECT_FALSE(container->glWidget(1)->isVisible());
    EXPECT_FALSE(container->activeViewIndicator()->isVisible());
    // Hiding leaves the toolbars' own flags; they go with the container.
    container->hideAll();
    EXPECT_FALSE(container->glWidget(0)->isVisible());
    // isVisibleTo ignores that the container itself is hidden, so this reads the toolbar's own
    // flag.
    EXPECT_TRUE(container->toolbarWidget(0)->isVisibleTo(container.get()));
}

TEST_F(QStageViewWidgetTest, SettingsWithoutKeysGiveSingleAndTheDefaultCameras) {
    // The constructor chose quad, so single here must come from loading: a missing layout key is
    // read as single and does not keep the current layout.
    container->loadUISettings("StageViewTest");
    EXPECT_EQ(container->layoutMode(), QStageViewWidget::LayoutSingle);
    // In view order, with a different default for each view.
    const StageCamera expected[] = {StageCameraPanel, StageCameraEdit, StageCameraFront, StageCameraTop};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(container->glWidget(i)->activeCameraType(), expected[i]) << i;

    // What is saved comes back.
    container->setLayoutMode(QStageViewWidget::LayoutHorizontal);
    // Both are changed to something other than their view's default, so that the values loaded
    // later cannot be mistaken for defaults.
    container->glWidget(0)->setActiveCameraType(StageCameraLeft);
    container->glWidget(3)->setActiveCameraType(StageCameraPanel);
    container->saveUISettings("StageViewTest");
    QSettings settings;
    // The file holds the plain enum values: 2 for horizontal, 2 for the left camera and 0 for the
    // panel camera. Renumbering either enum would make settings that are already stored mean
    // something else.
    EXPECT_EQ(settings.value("UI/StageViewTest/StageView/layoutMode").toInt(), 2);
    EXPECT_EQ(settings.value("UI/StageViewTest/StageView/primaryActiveCameraType").toInt(), 2);
    EXPECT_EQ(settings.value("UI/StageViewTest/StageView/quaternaryActiveCameraType").toInt(), 0);
    // A second container has no memory of the first, so whatever it shows after loading was read
    // from the settings.
    QStageViewWidget other(nullptr, &context, device, nullptr);
    other.loadUISettings("StageViewTest");
    EXPECT_EQ(other.layoutMode(), QStageViewWidget::LayoutHorizontal);
    EXPECT_EQ(other.glWidget(0)->activeCameraType(), StageCameraLeft);
    // View 1 was not changed before saving, so it returns with the edit camera it had from the
    // first load.
    EXPECT_EQ(other.glWidget(1)->activeCameraType(), StageCameraEdit);
    EXPECT_EQ(other.glWidget(3)->activeCameraType(), StageCameraPanel);

    // Reset without a workspace resets only the layout.
    other.resetUISettings("StageViewTest");
    EXPECT_EQ(other.layoutMode(), QStageViewWidget::LayoutSingle);
    // Left is neither this view's default nor a value set on this container, so it shows that the
    // camera loaded above survived the reset.
    EXPECT_EQ(other.glWidget(0)->activeCameraType(), StageCameraLeft);
}

} // namespace

} // namespace QStageViewWidgetTestCases
