/*
 * Checks the record of mouse and tablet state, first on its own and then through a viewport that
 * forwards to it. Positions and tablet values keep a previous value beside the current one, and
 * the press direction is worked out from the previous position. The order of calls therefore
 * matters: the positions must be set before the press.
 */
#include "App/Viewport/ViewportInputBase.h"

#include "App/Viewport/ViewportBase.h"

#include <gtest/gtest.h>

namespace ViewportInputBaseTestCases {

namespace {

// A concrete viewport with empty event handlers, so the input record changes just through the
// setters the test calls.
class RecordingViewport : public ViewportBase {
public:
    void mousePressEvent() override {}
    void mouseMoveEvent() override {}
    void mouseReleaseEvent() override {}
    void mouseDoubleClickEvent() override {}
};

} // namespace

TEST(ViewportInputBaseTest, StartsAtRest)
{
    const ViewportInputBase input;
    EXPECT_FALSE(input.mouseAnyButton());
    EXPECT_EQ(input.curentMousePos(), G3D::Vector2(0, 0));
    EXPECT_EQ(input.pressMouseDir(), G3D::Vector2(0, 0));
    EXPECT_EQ(input.tabletPressure(), 0.0f);
    EXPECT_EQ(input.tabletTilt(), G3D::Vector2(0, 0));
}

TEST(ViewportInputBaseTest, AnyButtonIsTrueForEachButton)
{
    // One button is down per pass, on a new record, so a mouseAnyButton() that overlooked one of
    // the three would fail on that pass.
    for (int button = 0; button < 3; ++button) {
        ViewportInputBase input;
        input.setMouseLeft(button == 0);
        input.setMouseMiddle(button == 1);
        input.setMouseRight(button == 2);
        EXPECT_TRUE(input.mouseAnyButton()) << button;
        EXPECT_EQ(input.mouseLeft(), button == 0);
        EXPECT_EQ(input.mouseMiddle(), button == 1);
        EXPECT_EQ(input.mouseRight(), button == 2);
    }
}

TEST(ViewportInputBaseTest, PressDirectionIsTheUnitVectorFromThePreviousPosition)
{
    struct Row {
        float prevX, prevY, pressX, pressY;
        G3D::Vector2 dir;
    };
    // From (0, 0) to (3, 4) the distance is 5, giving (0.6, 0.8). From (10, 10) to (10, 2) the
    // offset (0, -8) is divided by 8.
    const Row rows[] = {
        {0, 0, 3, 4, G3D::Vector2(0.6f, 0.8f)},
        {10, 10, 10, 2, G3D::Vector2(0, -1)},
        // A press at the previous position has no direction.
        {5, 7, 5, 7, G3D::Vector2(0, 0)},
    };
    for (const Row& r : rows) {
        ViewportInputBase input;
        // The first call sets the starting point without a shift; the second passes true, which
        // moves that point into the previous position. Only then can setPressMousePos() measure
        // from it. With false in the second call, the previous position would still be (0, 0).
        input.setCurentMousePos(r.prevX, r.prevY, false);
        input.setCurentMousePos(r.pressX, r.pressY, true);
        input.setPressMousePos(r.pressX, r.pressY);
        EXPECT_EQ(input.prevMousePos(), G3D::Vector2(r.prevX, r.prevY));
        EXPECT_EQ(input.pressMousePos(), G3D::Vector2(r.pressX, r.pressY));
        EXPECT_FLOAT_EQ(input.pressMouseDir().x, r.dir.x);
        EXPECT_FLOAT_EQ(input.pressMouseDir().y, r.dir.y);
    }
}

TEST(ViewportInputBaseTest, CurrentPositionShiftsIntoPreviousOnlyWhenAsked)
{
    ViewportInputBase input;
    // The shift here moves the initial (0, 0) into the previous position, which is why it still
    // reads (0, 0) after the two calls without a shift.
    input.setCurentMousePos(1, 2, true);
    input.setCurentMousePos(3, 4, false);
    input.setCurentMousePos(5, 6, false);
    EXPECT_EQ(input.prevMousePos(), G3D::Vector2(0, 0));
    EXPECT_EQ(input.curentMousePos(), G3D::Vector2(5, 6));
    // What is shifted is the latest current position, (5, 6), not the one from the last call that
    // asked for a shift.
    input.setCurentMousePos(7, 8, true);
    EXPECT_EQ(input.prevMousePos(), G3D::Vector2(5, 6));
    float x = 0, y = 0;
    input.curentMousePos(x, y);
    EXPECT_EQ(x, 7.0f);
    EXPECT_EQ(y, 8.0f);
}

// Unlike the mouse position, the tablet setters take no flag: a set moves the old value into its
// previous slot.
TEST(ViewportInputBaseTest, TabletValuesKeepTheValueTheyReplace)
{
    ViewportInputBase input;
    input.setTabletPressure(0.2f);
    input.setTabletPressure(0.6f);
    EXPECT_FLOAT_EQ(input.tabletPressure(), 0.6f);
    EXPECT_FLOAT_EQ(input.prevTabletPressure(), 0.2f);
    input.setTabletRotation(10.0f);
    input.setTabletRotation(-5.0f);
    EXPECT_FLOAT_EQ(input.tabletRotation(), -5.0f);
    EXPECT_FLOAT_EQ(input.prevTabletRotation(), 10.0f);
    input.setTabletTilt(0.1f, 0.2f);
    input.setTabletTilt(0.3f, 0.4f);
    EXPECT_EQ(input.tabletTilt(), G3D::Vector2(0.3f, 0.4f));
    EXPECT_EQ(input.prevTabletTilt(), G3D::Vector2(0.1f, 0.2f));
}

TEST(ViewportBaseTest, ForwardsToItsOwnRecord)
{
    RecordingViewport view;
    // Fatal checks, because the record is dereferenced further down.
    ASSERT_TRUE(view.input());
    ASSERT_NE(view.renderDevice(), nullptr);
    EXPECT_FALSE(view.enableTablet());
    EXPECT_EQ(view.scaleFactor(), 1.0f);

    view.setMouseRight(true);
    // Same order as for a bare record: start, shifted move, press. The offset from (4, 0) to (4,
    // 9) is (0, 9), so the direction comes out as (0, 1).
    view.setCurentMousePos(4, 0, false);
    view.setCurentMousePos(4, 9, true);
    view.setPressMousePos(4, 9);
    view.setTabletPressure(0.5f);
    view.setTabletRotation(30.0f);
    view.setTabletTilt(0.5f, -0.5f);

    // Reads go to the record itself, which shows that the viewport's setters wrote there and not
    // to a copy of their own.
    const ViewportInputBase& input = *view.input();
    EXPECT_TRUE(input.mouseRight());
    EXPECT_FALSE(input.mouseLeft());
    EXPECT_EQ(input.prevMousePos(), G3D::Vector2(4, 0));
    EXPECT_EQ(input.pressMouseDir(), G3D::Vector2(0, 1));
    EXPECT_FLOAT_EQ(input.tabletPressure(), 0.5f);
    EXPECT_FLOAT_EQ(input.tabletRotation(), 30.0f);
    EXPECT_EQ(input.tabletTilt(), G3D::Vector2(0.5f, -0.5f));
    float x = 0, y = 0;
    view.pressMousePos(x, y);
    EXPECT_EQ(G3D::Vector2(x, y), G3D::Vector2(4, 9));
}

} // namespace ViewportInputBaseTestCases
