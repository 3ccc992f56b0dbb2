// The Panel Timeline palette on a real project: the strip's cells and
// scrolling, the timeline's scroll range, zoom and painted frame, the view
// modes, zoom steps, toolbar widths, stored state and the audio Delete.

#include "UI/Palettes/QPanelTimelinePaletteWidget.h"

#include "../PanelProjectFixture.h"
#include "Commands/Command.h"
#include "Core/Clip.h"
#include "Core/Panel.h"
#include "Core/SimpleImage.h"
#include "Core/ProjectSettings.h"
#include "Core/Track.h"
#include "UI/Palettes/QPanelTimelineArea.h"
#include "UI/Palettes/QPanelTimelineAreaMouse.h"
#include "UI/Palettes/QPanelTimelineScrollArea.h"
#include "UI/Palettes/QPanelsPaletteToolbarWidget.h"
#include "UI/CustomCursors.h"

#include <QDoubleSpinBox>
#include <QScrollBar>
#include <QSettings>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>

#include <cmath>
#include <set>

namespace QPanelTimelinePaletteWidgetTestCases {

namespace {

// The palette loads its state when shown and stores it when hidden: each
// test starts without any.
void forgetPaletteSettings()
{
    QSettings settings;
    // The groups are listed rather than named, so state that a test stores under a made-up UI name
    // such as "Odd" goes as well. The removed keys are relative to the opened group: "Edit/Panel
    // Timeline" stands for "UI/Edit/Panel Timeline".
    settings.beginGroup("UI");
    for (const QString& ui : settings.childGroups())
        settings.remove(ui + "/Panel Timeline");
}

// The palette is a member, so it is built before SetUp and destroyed after TearDown, and each test
// has its own. The helpers drive it through its real buttons and spin boxes, found by object name,
// and reach its two views, the strip and the timeline, through its accessors.
class QPanelTimelinePaletteWidgetTest : public PanelProjectFixture {
protected:
    void SetUp() override
    {
        // Early enough although the palette already exists: it reads its settings when it is
        // shown, which first happens in open().
        forgetPaletteSettings();
        PanelProjectFixture::SetUp();
    }
    void TearDown() override
    {
        // Hiding stores the palette's state, so it has to come before the settings are forgotten;
        // the other way round, that state would be left for the next test to load.
        palette.hide();
        PanelProjectFixture::TearDown();
        forgetPaletteSettings();
    }

    // n panels, the first current, and the palette shown at the width.
    void open(int n, int width = 1100, int height = 200)
    {
        makeProject(n);
        // An ASSERT inside makeProject() only leaves makeProject(). Without this check the setup
        // would go on with a project that was not made.
        ASSERT_FALSE(HasFatalFailure());
        project()->setCurrentPanelUuid(uuid(0), false, true);
        palette.resize(width, height);
        palette.show();
        // The tests read laid out sizes and painted pixels, which need a window that is really on
        // screen, so a palette that never gets exposed ends the setup here.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&palette));
        palette.updateUI();
    }
    // Grows or shrinks the palette until the view has that size.
    void sizeView(QWidget* view, int width, int height)
    {

        // The difference wanted for the view is added to the whole palette: a view of 960 in a
        // palette of 1100 takes the palette to 1140 for a view of 1000. This works only while
        // everything around the view keeps its size, so the result is asserted after the pending
        // layout events have run.
        palette.resize(palette.width() + width - view->width(), palette.height() + height - view->height());
        QCoreApplication::processEvents();
        ASSERT_EQ(view->width(), width);
        ASSERT_EQ(view->height(), height);
    }
    // Panels of these durations in frames, under Custom timing.
    void setDurations(const std::vector<int>& frames)
    {
        // Panel i gets frames[i], so there may be no more durations than panels. The list is
        // updated once, after the last duration is in.
        std::shared_ptr<ProjectSettings> settings = project()->settings();
        settings->setPlaybackType(ProjectPlaybackTypeCustom);
        for (size_t i = 0; i < frames.size(); ++i)
            settings->setCustomTimingPanelDuration(uuid(i), frames[i]);
        settings->updateTimingPanelDurationsList();
    }
    QPanelTimelineScrollArea* strip() { return palette.strip(); }
    QPanelTimelineArea* timeline() { return palette.timeline(); }
    QToolButton* button(const char* name) { return child<QToolButton>(name); }
    QDoubleSpinBox* spin(const char* name) { return child<QDoubleSpinBox>(name); }
    QWidget* widget(const char* name) { return child<QWidget>(name); }
    // The name must match the widget's object name exactly; findChild searches the whole tree
    // below the palette, toolbars included. A missing widget is reported with EXPECT because the
    // ASSERT macros compile only in functions that return void.
    template <class T>
    T* child(const char* name)
    {
        T* found = palette.findChild<T*>(name);
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    // Needs at least one step in the undo queue, since it takes the last one: both callers check
    // the queue's size first.
    std::string lastLabel()
    {
        std::string label;
        workspace.undoQueue().back()->label(label);
        return label;
    }
    // Shows the timeline, the project already Custom so that no step is made.
    void showTimeline()
    {
        project()->settings()->setPlaybackType(ProjectPlaybackTypeCustom);
        QTest::mouseClick(button("timelineToolButton"), Qt::LeftButton);
        ASSERT_EQ(palette.viewMode(), PanelTimelinePaletteViewModeTimeline);
        ASSERT_TRUE(timeline()->isVisible());
    }

    QPanelTimelinePaletteWidget palette;
};

} // namespace

TEST_F(QPanelTimelinePaletteWidgetTest, StripCellsFollowTheCurrentPanel)
{
    open(20);
    // The test project's canvas is twice as wide as high: cells 170 wide.
    sizeView(strip(), 1000, 137);
    // Fatal, because every pixel position below rests on it: a cell of 170 and a gap of 10 make a
    // slot of 180, and with a margin of 4 cell i starts at 180 * i + 4, so cell 1 starts at 184.
    ASSERT_EQ(palette.widgetWidth(), 170);
    strip()->scrollBar()->setValue(0);
    // repaint() paints at once instead of queueing an update. The strip brings its scroll and
    // visible range up to date when it paints, so each change here is followed by a repaint before
    // anything is read.
    strip()->repaint();
    EXPECT_EQ(strip()->scrollValue(), 0);
    EXPECT_EQ(strip()->firstVisibleIndex(), 0);
    // Cell 5 runs from 904 to 1074 and is cut by the view's edge at 1000, while cell 6 would start
    // at 1084: the index returned is one past the last cell that shows.
    EXPECT_EQ(strip()->lastVisibleIndex(), 6);
    EXPECT_EQ(strip()->cellRect(1), QRect(184, 4, 170, palette.widgetHeight()));

    // A canvas without height gives square cells rather than a division by 0.
    project()->setDefaultCanvasheight(0);
    EXPECT_EQ(palette.thumbnailWidth(), palette.thumbnailHeight());
    project()->setDefaultCanvasheight(16);

    // Panel 12 lies to the right of the view, so the row moves just far enough to show its slot at
    // the right edge: the slot ends at 180 * 13 = 2340, and 2340 - 1000 = 1340. The first slot
    // showing is then 1340 / 180 = 7, rounded down.
    project()->setCurrentPanelUuid(uuid(12), false, true);
    strip()->repaint();
    EXPECT_EQ(strip()->scrollValue(), 1340);
    EXPECT_EQ(strip()->firstVisibleIndex(), 7);
    // Panel 2 now lies to the left, so its slot goes to the left edge instead: 180 * 2 = 360.
    project()->setCurrentPanelUuid(uuid(2), false, true);
    strip()->repaint();
    EXPECT_EQ(strip()->scrollValue(), 360);

    // Scrolled away by hand: the strip stays until another panel is current.
    strip()->scrollBar()->setValue(1500);
    strip()->repaint();
    EXPECT_EQ(strip()->scrollValue(), 1500);
    project()->setCurrentPanelUuid(uuid(3), false, true);
    strip()->repaint();
    EXPECT_EQ(strip()->scrollValue(), 540);
}

TEST_F(QPanelTimelinePaletteWidgetTest, StripSnapsToWholeCellsAndScrollsWithTheWheel)
{
    open(20);
    sizeView(strip(), 1000, 137);
    strip()->repaint();
    ASSERT_TRUE(palette.thumbnailSnap());
    // 370 is 10 pixels past the start of slot 2 at 360. With snapping on, the offset is rounded up
    // to the next whole slot, 180 * 3 = 540; with it off, the row is drawn at 370 itself.
    strip()->scrollBar()->setValue(370);
    strip()->repaint();
    EXPECT_EQ(strip()->viewOffset(), 540);
    // Snapping gives the bar one slot more than the 20 panels need: 3784 - 1000 = 2784, against
    // 3604 - 1000 = 2604 without it.
    EXPECT_EQ(strip()->scrollBar()->maximum(), 180 * 21 + 4 - 1000);
    QTest::mouseClick(button("snapToolButton"), Qt::LeftButton);
    EXPECT_FALSE(palette.thumbnailSnap());
    strip()->repaint();
    EXPECT_EQ(strip()->viewOffset(), 370);
    EXPECT_EQ(strip()->scrollBar()->maximum(), 180 * 20 + 4 - 1000);

    // Pixel deltas scroll by their vertical part with the sign turned, and a purely horizontal one
    // does nothing. Angle deltas count in whole notches of 120: 120 moves the bar back by one,
    // while 40 is less than a notch and is dropped.
    const struct {
        QPoint pixels;
        QPoint angle;
        int moved;
    } wheels[] = {
        {{0, -30}, {0, 0}, 30},
        {{-30, 0}, {0, 0}, 0},
        {{0, 0}, {0, 120}, -1},
        {{0, 0}, {0, 40}, 0},
    };
    for (const auto& wheel : wheels) {
        SCOPED_TRACE(testing::Message() << wheel.pixels.x() << "," << wheel.pixels.y() << " " << wheel.angle.y());
        // Measured as a difference because the position carries over from case to case: 370, 400,
        // 400, 399, 399. Starting well inside the range also keeps the bar's ends from swallowing
        // a move.
        const int before = strip()->scrollBar()->value();
        QWheelEvent event(QPointF(50, 50), strip()->mapToGlobal(QPointF(50, 50)), wheel.pixels, wheel.angle,
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(strip(), &event);
        EXPECT_EQ(strip()->scrollBar()->value() - before, wheel.moved);
    }
}

TEST_F(QPanelTimelinePaletteWidgetTest, TheStripsHandDragsTheRowAndLetsItGlideToAStop)
{
    open(20);
    sizeView(strip(), 1000, 137);
    strip()->scrollBar()->setValue(0);
    strip()->repaint();
    ASSERT_EQ(strip()->scrollBar()->value(), 0);
    // sendEvent() calls the strip directly, without the event loop, so no glide timer can fire
    // between two sends. The buttons argument holds those still down during the event, which is
    // what tells a drag from hovering.
    const auto send = [&](QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
        QMouseEvent event(type, QPointF(at), QPointF(strip()->mapToGlobal(at)), Qt::LeftButton, buttons,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(strip(), &event);
    };

    // The cursor tool: the same drag draws a selection rectangle instead.
    send(QEvent::MouseButtonPress, {500, 130}, Qt::LeftButton);
    send(QEvent::MouseMove, {440, 130}, Qt::LeftButton);
    EXPECT_FALSE(strip()->handDragging());
    EXPECT_EQ(strip()->scrollBar()->value(), 0);
    send(QEvent::MouseButtonRelease, {440, 130}, Qt::NoButton);

    QTest::mouseClick(button("thumbnailHandToolButton"), Qt::LeftButton);
    ASSERT_EQ(palette.thumbnailTool(), PanelTimelineToolHand);
    send(QEvent::MouseButtonPress, {500, 50}, Qt::LeftButton);
    EXPECT_TRUE(strip()->handDragging());
    // The row follows the hand: 60 pixels to the left raise the scroll value by 60, and the next 3
    // pixels take it to 63.
    send(QEvent::MouseMove, {440, 50}, Qt::LeftButton);
    EXPECT_EQ(strip()->scrollBar()->value(), 60);
    // Fatal, since the next line dereferences the cursor.
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::ClosedHandCursor);
    send(QEvent::MouseMove, {437, 50}, Qt::LeftButton);
    EXPECT_EQ(strip()->scrollBar()->value(), 63);

    // Released after 3 pixels: 65, 67, 69, 70 on its own timers, then a
    // step that no longer moves a pixel.
    send(QEvent::MouseButtonRelease, {437, 50}, Qt::NoButton);
    EXPECT_FALSE(strip()->handDragging());
    // qWaitFor runs the event loop, which lets the timers fire. The speed starts at the last
    // move's 3 pixels and loses 0.5 before each step: 63 + 2.5 = 65.5, then 67.5, 69, 70 and 70.5.
    // The bar takes the whole part, so the last step leaves it at 70 and the glide ends with a
    // speed of 0.5 left.
    EXPECT_TRUE(QTest::qWaitFor([&] { return strip()->inertialPosition() >= 70.5f; }, 10000));
    EXPECT_FLOAT_EQ(strip()->inertialPosition(), 70.5f);
    EXPECT_FLOAT_EQ(strip()->inertialVelocity(), 0.5f);
    EXPECT_EQ(strip()->scrollBar()->value(), 70);

    // Moved by the scroll bar meanwhile: the glide gives way.
    send(QEvent::MouseButtonPress, {500, 50}, Qt::LeftButton);
    send(QEvent::MouseMove, {480, 50}, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, {480, 50}, Qt::NoButton);
    // The drag of 20 pixels took the row from 70 to 90, where the glide begins. With the bar at 20
    // the step finds that it no longer stands where the glide left it, so it changes neither the
    // bar nor its own position.
    strip()->scrollBar()->setValue(20);
    strip()->inertialScroll();
    EXPECT_EQ(strip()->scrollBar()->value(), 20);
    EXPECT_FLOAT_EQ(strip()->inertialPosition(), 90.0f);

    // Hovering shows the open hand, and leaving the row takes it away.
    send(QEvent::MouseMove, {300, 50}, Qt::NoButton);
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::OpenHandCursor);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(strip(), &leave);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(QPanelTimelinePaletteWidgetTest, AResizeKeepsTheFirstVisibleCellInPlace)
{
    open(20);
    sizeView(strip(), 1000, 137);
    // Snapping has to be off: it would round the offset to a whole slot, and the test needs cell 2
    // partly scrolled out. Cell 2 starts at 180 * 2 + 4 = 364, which is 6 pixels left of the
    // offset 370.
    QTest::mouseClick(button("snapToolButton"), Qt::LeftButton);
    ASSERT_FALSE(palette.thumbnailSnap());
    strip()->scrollBar()->setValue(370);
    strip()->repaint();
    ASSERT_EQ(strip()->firstVisibleIndex(), 2);
    // Wider, the same cells: the row stays where it was.
    sizeView(strip(), 1100, 137);
    strip()->repaint();
    EXPECT_EQ(strip()->scrollValue(), 370);
    // Taller, larger cells: cell 2 keeps its offset measured in cell widths
    // (it began 6 pixels left of the view, of a cell 170 wide).
    sizeView(strip(), 1100, 177);
    const int w = palette.widgetWidth();
    ASSERT_GT(w, 170);
    strip()->repaint();
    // The gap of 10 and the margin of 4 do not grow with the cells; only the cell width and the 6
    // hidden pixels do. If w were 255, the terms would be 265 * 2 = 530, 6 * 255 / 170 = 9 and 4,
    // in all 543.
    EXPECT_EQ(strip()->scrollValue(), (w + 10) * 2 + int(std::lround(6.0 * w / 170.0)) + 4);
    EXPECT_EQ(strip()->firstVisibleIndex(), 2);
}

TEST_F(QPanelTimelinePaletteWidgetTest, TheTimelineRepaintsUntilItsThumbnailsAreMade)
{
    open(3);
    showTimeline();
    setDurations({40, 40, 40});
    timeline()->repaint();
    ASSERT_FALSE(timeline()->previewsPending()) << "panels without previews have nothing to make";
    // Any decodable picture will do, so all three panels share one. It is set only after the
    // repaint above, which has shown that nothing is pending while the panels have no preview.
    SimpleImage raw(64, 36, 4);
    for (size_t i = 0; i < raw.size; ++i)
        raw.data[i] = uint8_t(i % 251);
    const std::shared_ptr<SimpleImage> jpeg = raw.compressJPEG(90);
    for (size_t i = 0; i < 3; ++i)
        project()->panel(i)->setPreviewImageCompressed(jpeg);
    timeline()->repaint();
    // Read straight after the repaint, before the event loop runs again. The wait below runs the
    // loop, and the delayed refresh needs that to paint once more.
    EXPECT_TRUE(timeline()->previewsPending());
    // The palette's delayed refresh paints again until the drawer's pool
    // has made them; the test thread never waits on the pool itself.
    QTRY_VERIFY_WITH_TIMEOUT(!timeline()->previewsPending(), 20000);
}

TEST_F(QPanelTimelinePaletteWidgetTest, TimelineKeepsItsScrollWithinTheRangeAndScalesItWithTheZoom)
{
    open(4);
    showTimeline();
    setDurations({25, 25, 25, 25});
    // A side bar that leaves the timeline 150 pixels of the view.
    project()->settings()->setPanelTimelinePaletteSiderBarSize(timeline()->viewWidth() - 150);
    timeline()->repaint();
    ASSERT_FLOAT_EQ(palette.timelineZoom(), 2.0f);
    // The 100 frames take 200 pixels at a zoom of 2. The range is that less the 150 visible
    // pixels, plus 10 pixels of room at each end: 200 - 150 + 20 = 70.
    EXPECT_EQ(timeline()->horizontalScrollBar->maximum(), 70);
    // scrollX runs against the bar: 10 is the start of the timeline, and each pixel scrolled
    // lowers it by one, down to 10 - 70 = -60 here. Painting pulls other values back to the nearer
    // end, so 50 becomes 10 and -500 becomes -60, and sets the bar to 10 - scrollX.
    const struct {
        int scroll;
        int kept;
    } scrolls[] = {{10, 10}, {50, 10}, {-25, -25}, {-60, -60}, {-500, -60}};
    for (const auto& s : scrolls) {
        timeline()->scrollX = s.scroll;
        timeline()->repaint();
        EXPECT_EQ(timeline()->scrollX, s.kept) << s.scroll;
        EXPECT_EQ(timeline()->horizontalScrollBar->value(), 10 - s.kept);
    }

    // Longer panels, then the zoom doubles: the scroll doubles with it.
    setDurations({100, 100, 100, 100});
    timeline()->scrollX = -100;
    timeline()->repaint();
    ASSERT_EQ(timeline()->scrollX, -100);
    // The box holds percent and the zoom is a factor, so 400 means 4. The repaint that follows
    // rescales the scroll by new zoom over old: -100 * 4 / 2 = -200.
    spin("zoomSpinBox")->setValue(400);
    EXPECT_FLOAT_EQ(palette.timelineZoom(), 4.0f);
    timeline()->repaint();
    EXPECT_EQ(timeline()->scrollX, -200);

    // Content narrower than the view: forced to the start.
    spin("zoomSpinBox")->setValue(3);
    timeline()->repaint();
    EXPECT_EQ(timeline()->scrollX, 10);
    EXPECT_EQ(timeline()->horizontalScrollBar->maximum(), 0);
}

TEST_F(QPanelTimelinePaletteWidgetTest, TheGlideSlowsDownByItselfAndStopsWhenSomethingElseScrolls)
{
    open(4);
    showTimeline();
    setDurations({1000, 1000, 1000, 1000});
    QPanelTimelineArea* view = timeline();
    view->scrollX = -100;
    view->repaint();
    ASSERT_EQ(view->scrollX, -100);

    // Released after a 3-pixel move to the left: -102.5, -104.5, -106,
    // -107 on its own timers, then a step that no longer moves a pixel.
    view->inertialPosition = -100.0f;
    view->inertialVelocity = -3.0f;
    view->inertialScroll();
    // The position is a float and scrollX its whole part, cut towards zero: -102.5 gives -102.
    EXPECT_EQ(view->scrollX, -102);
    // The speed loses 0.5 before each step, so the moves are 2.5, 2, 1.5, 1 and 0.5. The last one
    // goes from -107 to -107.5, both -107 as whole pixels, which ends the glide.
    EXPECT_TRUE(QTest::qWaitFor([&] { return view->inertialPosition <= -107.5f; }, 10000));
    EXPECT_FLOAT_EQ(view->inertialPosition, -107.5f);
    EXPECT_FLOAT_EQ(view->inertialVelocity, -0.5f);
    EXPECT_EQ(view->scrollX, -107);

    // Scrolled by something else meanwhile: the step leaves everything.
    view->scrollX = -50;
    view->inertialVelocity = -3.0f;
    // The glide's position of -107.5 stands for -107, which is not the -50 now set, so the step
    // returns without moving.
    view->inertialScroll();
    EXPECT_EQ(view->scrollX, -50);
    EXPECT_FLOAT_EQ(view->inertialPosition, -107.5f);

    // Towards the start it stops at 10, and the next step ends there.
    view->scrollX = 8;
    view->inertialPosition = 8.0f;
    view->inertialVelocity = 5.0f;
    // The speed falls to 4.5 and the position goes to 8 + 4.5 = 12.5, but scrollX is held at 10.
    // The position itself is not clamped, so the next step finds 12 against 10 and ends as it
    // would after a foreign scroll.
    view->inertialScroll();
    EXPECT_EQ(view->scrollX, 10);
    view->inertialScroll();
    EXPECT_EQ(view->scrollX, 10);
    EXPECT_FLOAT_EQ(view->inertialPosition, 12.5f);
}

TEST_F(QPanelTimelinePaletteWidgetTest, APaintedFrameShowsTheCellsAtTheirDurationsAndThePlayhead)
{
    open(4, 1100, 260);
    showTimeline();
    const std::vector<int> durations{10, 25, 7, 40};
    // The panels end at frames 10, 35, 42 and 82, so the current frame 30 falls inside the second
    // cell and away from every outline.
    setDurations(durations);
    project()->settings()->setCurrentFrame(30);
    timeline()->repaint();
    ASSERT_NE(timeline()->surface(), nullptr);
    // A copy: later repaints leave these pixels as they are.
    const QImage frame = *timeline()->surface();
    const int S = timeline()->sideBarWidth;
    const float w = palette.timelineZoom();
    const int playhead = QPanelTimelineArea::frameX(S, timeline()->scrollX, 30, w);

    // The cells' one-pixel outlines on a row below the thumbnails.
    const int y = timeline()->headerHeight + timeline()->scrollY + timeline()->panelTrackHeight - 13;
    // Sums the differences of the three colour channels. The threshold of 12 lets slight shading
    // pass as equal.
    const auto differs = [&](int a, int b) {
        const QColor p = frame.pixelColor(a, y), q = frame.pixelColor(b, y);
        return std::abs(p.red() - q.red()) + std::abs(p.green() - q.green()) + std::abs(p.blue() - q.blue()) > 12;
    };
    std::vector<int> edges;
    // A column counts as an outline only if it differs from both neighbours, which picks lines one
    // pixel wide and skips plain borders between two areas. The playhead is such a line too, so
    // its column is left out. The search starts right of the side bar.
    for (int x = S + 1; x + 1 < timeline()->viewWidth(); ++x)
        if (x != playhead && differs(x, x - 1) && differs(x, x + 1))
            edges.push_back(x);
    std::vector<int> expected;
    int end = 0;
    expected.push_back(QPanelTimelineArea::frameX(S, timeline()->scrollX, 0, w));
    for (int d : durations) {
        end += d;
        expected.push_back(QPanelTimelineArea::frameX(S, timeline()->scrollX, end, w));
    }
    // Four panels give five outlines, the start of the first cell and the end of each. Fatal,
    // because the loops below use the same index for both lists.
    ASSERT_EQ(edges.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(edges[i], expected[i], 1) << i;
    for (size_t i = 0; i < durations.size(); ++i)
        EXPECT_NEAR(edges[i + 1] - edges[i], durations[i] * w, 1) << i;

    // The playhead: its colour down the whole track area at the current frame.
    for (int row : {30, y, frame.height() - 20})
        EXPECT_EQ(frame.pixelColor(playhead, row), QPanelTimelineArea::playheadColor()) << row;

    // Zoomed in and scrolled so that the current frame lies left of the
    // side bar.
    project()->settings()->setCurrentFrame(0);
    spin("zoomSpinBox")->setValue(1600);
    // Painting fits the bar's range to the new zoom, 82 frames * 16 = 1312 pixels, and setValue()
    // clamps to the range in force. Without this repaint the 60 could be cut. It gives scrollX =
    // 10 - 60 = -50, which puts frame 0 to the left of the track area.
    timeline()->repaint();
    timeline()->horizontalScrollBar->setValue(60);
    timeline()->repaint();
    ASSERT_EQ(timeline()->scrollX, -50);
    const QImage scrolled = *timeline()->surface();
    for (int x = 0; x < scrolled.width(); ++x)
        for (int row : {30, y})
            ASSERT_NE(scrolled.pixelColor(x, row), QPanelTimelineArea::playheadColor()) << x;
}

TEST_F(QPanelTimelinePaletteWidgetTest, ZoomStepsAndTheControlWheel)
{
    const std::vector<float>& steps = palette.zoomSteps();
    ASSERT_EQ(steps.size(), 14u);
    // A step goes to the next larger or next smaller entry, also from a zoom that is between two
    // entries, so 1.1 goes out to 1. At either end the zoom stays, and one below the range comes
    // in to the smallest entry: 0.01 gives 0.03.
    const struct {
        bool in;
        float from, to;
    } cases[] = {
        {true, 2.0f, 3.0f},   {true, 16.0f, 16.0f},  {false, 0.03f, 0.03f}, {false, 1.1f, 1.0f},
        {true, 0.01f, 0.03f}, {false, 0.08f, 0.05f}, {true, 0.08f, 0.125f},
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(c.in ? QPanelTimelinePaletteWidget::zoomIn(steps, c.from)
                             : QPanelTimelinePaletteWidget::zoomOut(steps, c.from),
                        c.to)
            << c.in << " " << c.from;

    // The wheel scales the zoom by 1 + delta / 1000 and keeps it within 0.03 and 16: 2 * 1.05 =
    // 2.1 for a delta of 50, and 2 * 0.88 = 1.76 for -120.
    EXPECT_FLOAT_EQ(QPanelTimelineArea::wheelZoom(16.0f, 1.0f), 16.0f);
    EXPECT_FLOAT_EQ(QPanelTimelineArea::wheelZoom(0.03f, -1.0f), 0.03f);
    EXPECT_FLOAT_EQ(QPanelTimelineArea::wheelZoom(2.0f, 50.0f), 2.1f);
    EXPECT_FLOAT_EQ(QPanelTimelineArea::wheelZoom(2.0f, -120.0f), 1.76f);

    // The buttons of the real palette, shown in the zoom box.
    open(2);
    showTimeline();
    QTest::mouseClick(button("zoomInToolButton"), Qt::LeftButton);
    EXPECT_FLOAT_EQ(palette.timelineZoom(), 3.0f);
    EXPECT_DOUBLE_EQ(spin("zoomSpinBox")->value(), 300.0);
    // 110 percent is set through the box, so the button starts from 1.1 and goes to the next
    // smaller step, 1.
    spin("zoomSpinBox")->setValue(110);
    QTest::mouseClick(button("zoomOutToolButton"), Qt::LeftButton);
    EXPECT_FLOAT_EQ(palette.timelineZoom(), 1.0f);
    EXPECT_DOUBLE_EQ(spin("zoomSpinBox")->value(), 100.0);
}

TEST_F(QPanelTimelinePaletteWidgetTest, TheTimelineSwitchesFixedTimingToCustomAsOneStep)
{
    open(3);
    const struct {
        ProjectPlaybackType type;
        size_t steps;
    } cases[] = {{ProjectPlaybackTypeFixed, 1}, {ProjectPlaybackTypeCustom, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.type));
        // Each round has to start in the thumbnails mode, as the switch happens on entering the
        // timeline; in the second round the view is still the timeline from the first.
        QTest::mouseClick(button("thumbnailsToolButton"), Qt::LeftButton);
        ASSERT_EQ(palette.viewMode(), PanelTimelinePaletteViewModeThumbnails);
        project()->settings()->setPlaybackType(c.type);
        // Emptied last, so that the count below holds nothing but what the timeline button adds.
        workspace.undoQueue().clear();
        QTest::mouseClick(button("timelineToolButton"), Qt::LeftButton);
        EXPECT_EQ(palette.viewMode(), PanelTimelinePaletteViewModeTimeline);
        EXPECT_EQ(project()->settings()->playbackType(), ProjectPlaybackTypeCustom);
        ASSERT_EQ(workspace.undoQueue().size(), c.steps);
        if (c.steps) {
            EXPECT_EQ(lastLabel(), "Set Playback Type");
        }
    }
}

TEST_F(QPanelTimelinePaletteWidgetTest, ModeButtonsShowOneViewAndItsControls)
{
    open(3);
    ASSERT_EQ(palette.viewMode(), PanelTimelinePaletteViewModeThumbnails);
    // Pressing the checked button leaves the mode and its check mark.
    QTest::mouseClick(button("thumbnailsToolButton"), Qt::LeftButton);
    EXPECT_EQ(palette.viewMode(), PanelTimelinePaletteViewModeThumbnails);
    EXPECT_TRUE(button("thumbnailsToolButton")->isChecked());
    EXPECT_TRUE(strip()->isVisible());
    EXPECT_FALSE(timeline()->isVisible());
    EXPECT_TRUE(button("snapToolButton")->isVisible());
    EXPECT_TRUE(widget("thumbnailsToolsWidget")->isVisible());
    EXPECT_FALSE(widget("zoomWidget")->isVisible());
    EXPECT_FALSE(widget("audioWidget")->isVisible());

    // The timing type is left alone here: this test looks at the widgets and not at the undo steps
    // that the switch may make.
    QTest::mouseClick(button("timelineToolButton"), Qt::LeftButton);
    EXPECT_TRUE(button("timelineToolButton")->isChecked());
    EXPECT_FALSE(button("thumbnailsToolButton")->isChecked());
    EXPECT_FALSE(strip()->isVisible());
    EXPECT_TRUE(timeline()->isVisible());
    EXPECT_FALSE(button("snapToolButton")->isVisible());
    EXPECT_FALSE(widget("timingWidget")->isVisible());
    EXPECT_TRUE(widget("zoomWidget")->isVisible());
    EXPECT_TRUE(widget("audioWidget")->isVisible());
    // The timeline's five tools are usable, as buttons or, on a narrow
    // palette, as the "Tools:" menu; the clip information button goes with
    // the other palette buttons, which a palette this narrow hides.
    EXPECT_NE(widget("timelineToolWidget")->isVisible(), button("timelineToolMenuButton")->isVisible());
    for (QToolButton* tool : {button("timelineCursorToolButton"), button("timelineRippleToolButton"),
                              button("timelineRollToolButton"), button("timelineRazorToolButton"),
                              button("timelineHandToolButton")}) {
        // isHidden() tells only whether the button itself was hidden. isVisible() would also be
        // false when its parent row gives way to the menu, which is allowed here.
        EXPECT_FALSE(tool->isHidden()) << tool->objectName().toStdString();
        EXPECT_TRUE(tool->isEnabled()) << tool->objectName().toStdString();
    }
    EXPECT_TRUE(button("audioInfoToolButton")->isHidden());

    // The strip's tools act as radio buttons.
    QTest::mouseClick(button("thumbnailsToolButton"), Qt::LeftButton);
    QTest::mouseClick(button("thumbnailHandToolButton"), Qt::LeftButton);
    EXPECT_EQ(palette.thumbnailTool(), PanelTimelineToolHand);
    EXPECT_FALSE(button("thumbnailCursorToolButton")->isChecked());
    // A second press on the checked tool must leave it checked; a plain checkable button would
    // switch off.
    QTest::mouseClick(button("thumbnailHandToolButton"), Qt::LeftButton);
    EXPECT_EQ(palette.thumbnailTool(), PanelTimelineToolHand);
    EXPECT_TRUE(button("thumbnailHandToolButton")->isChecked());
}

TEST_F(QPanelTimelinePaletteWidgetTest, SettingsAreKeptPerWorkspaceUi)
{
    const struct {
        const char* ui;
        PanelTimelinePaletteViewMode mode;
        int minHeight;
    } resets[] = {{"Thumbnailing", PanelTimelinePaletteViewModeToolbar, 25},
                  {"Edit", PanelTimelinePaletteViewModeTimeline, 125},
                  {"Canvas", PanelTimelinePaletteViewModeThumbnails, 125}};
    // Resetting stores the defaults for the UI and loading applies them, so the palette ends the
    // loop with those of "Canvas". In the toolbar mode the minimum and maximum height are both 25,
    // which fixes the height.
    for (const auto& r : resets) {
        SCOPED_TRACE(r.ui);
        palette.resetUISettings(r.ui);
        palette.loadUISettings(r.ui);
        EXPECT_EQ(palette.viewMode(), r.mode);
        EXPECT_EQ(palette.minSize().height(), r.minHeight);
        EXPECT_EQ(palette.maxSize().height(), r.mode == PanelTimelinePaletteViewModeToolbar ? 25 : 1500);
        EXPECT_FLOAT_EQ(palette.timelineZoom(), 2.0f);
    }

    // Stored under the UI's own group, read back by a new palette.
    palette.setThumbnailHandToolButton(true);
    palette.setSnapToolButton(false);
    palette.setZoomSpinBox(800);
    // The setters above changed only the palette in memory. A second palette shares no members
    // with it, so what it loads can only have come from the settings; 800 percent is stored as the
    // factor 8.
    palette.saveUISettings("Canvas");
    QPanelTimelinePaletteWidget other;
    other.loadUISettings("Canvas");
    EXPECT_EQ(other.thumbnailTool(), PanelTimelineToolHand);
    EXPECT_FALSE(other.thumbnailSnap());
    EXPECT_FLOAT_EQ(other.timelineZoom(), 8.0f);
    EXPECT_EQ(QSettings().value("UI/Canvas/Panel Timeline/timelineZoom").toFloat(), 8.0f);

    // Values no palette writes are read as the nearest ones it knows.
    QSettings settings;
    // The out of range mode 7 ends at the timeline, the tools that do not fit fall back to the
    // cursor, and the zoom is held at its upper limit of 16.
    settings.setValue("UI/Odd/Panel Timeline/viewMode", 7);
    settings.setValue("UI/Odd/Panel Timeline/thumbnailTool", 2);
    settings.setValue("UI/Odd/Panel Timeline/timelineTool", -3);
    settings.setValue("UI/Odd/Panel Timeline/timelineZoom", 1e9);
    other.loadUISettings("Odd");
    EXPECT_EQ(other.viewMode(), PanelTimelinePaletteViewModeTimeline);
    EXPECT_EQ(other.thumbnailTool(), PanelTimelineToolCursor);
    EXPECT_EQ(other.timelineTool(), PanelTimelineToolCursor);
    EXPECT_FLOAT_EQ(other.timelineZoom(), 16.0f);
}

TEST_F(QPanelTimelinePaletteWidgetTest, TheToolbarCompactsItselfByWidth)
{
    using Steps = QPanelTimelinePaletteWidget::ToolbarSteps;
    // Puts the named flags into a vector so that a whole row can be compared at once. The order
    // here gives the positions in the rows below: the sixth is speedCompact and the last
    // deleteIconOnly.
    const auto steps = [](int width, PanelTimelinePaletteViewMode mode, bool fixed) {
        const Steps s = QPanelTimelinePaletteWidget::toolbarSteps(width, mode, fixed);
        return std::vector<bool>{s.panelsAsMenus,     s.hideRewindForward, s.tagColorsAsMenus,
                                 s.panelsAbbreviated, s.hidePaletteButtons, s.speedCompact,
                                 s.toolMenuInsteadOfButtons, s.deleteIconOnly};
    };
    using V = std::vector<bool>;
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ(steps(1200, PanelTimelinePaletteViewModeThumbnails, true), (V{0, 0, 1, 1, 1, 0, 0, 0}));
    EXPECT_EQ(steps(1000, PanelTimelinePaletteViewModeThumbnails, true), (V{1, 1, 1, 1, 1, 1, 0, 0}));
    // Fixed timing needs more room than the other timing at the same width: without it the panel
    // buttons stay buttons and the speed box is not compacted.
    EXPECT_EQ(steps(1000, PanelTimelinePaletteViewModeThumbnails, false), (V{0, 1, 1, 1, 1, 0, 0, 0}));
    // The timeline compacts its own tools and the Delete button, but not the speed box, which
    // belongs to the timing controls that this mode hides.
    EXPECT_EQ(steps(1000, PanelTimelinePaletteViewModeTimeline, true), (V{1, 1, 1, 1, 1, 0, 1, 1}));
    EXPECT_EQ(steps(1600, PanelTimelinePaletteViewModeTimeline, false), (V{0, 0, 0, 0, 0, 0, 0, 0}));
    // The toolbar mode is not compacted even at a width of 100.
    EXPECT_EQ(steps(100, PanelTimelinePaletteViewModeToolbar, true), (V{0, 0, 0, 0, 0, 0, 0, 0}));

    // The real palette, both ways.
    open(3, 1000);
    project()->settings()->setPlaybackType(ProjectPlaybackTypeFixed);
    // Brings the toolbar up to date after the change of timing. At 1000 pixels the row for Fixed
    // timing applies: no rewind and forward buttons, and a speed box without its suffix.
    palette.updateUI();
    EXPECT_FALSE(widget("ffrwWidgets")->isVisible());
    EXPECT_EQ(spin("speedSpinBox")->suffix(), "");
    palette.resize(1400, palette.height());
    QCoreApplication::processEvents();
    EXPECT_TRUE(widget("ffrwWidgets")->isVisible());
    EXPECT_EQ(spin("speedSpinBox")->suffix(), " frames");
    // At least the form's 60 pixels, and wide enough for its longest value.
    EXPECT_GE(spin("speedSpinBox")->width(), 60);
    EXPECT_GE(spin("speedSpinBox")->width(), spin("speedSpinBox")->sizeHint().width());
}

TEST_F(QPanelTimelinePaletteWidgetTest, DeleteRemovesTheFirstSelectedClipOfTheFirstTrackWithOne)
{
    open(2);
    auto second = std::make_shared<Track>("Second");
    project()->addTrack(second, -1);
    std::shared_ptr<Track> first = project()->tracks().front();
    std::vector<std::shared_ptr<Clip>> clips;
    // The project holds the clip and the track refers to it by uuid, so both have to be told. The
    // project's lookup by uuid then shows below which clip is gone.
    for (int i = 0; i < 2; ++i) {
        clips.push_back(std::make_shared<Clip>("", "/nowhere/clip.wav"));
        project()->addClip(clips.back());
        second->addClip(clips.back()->uuid());
    }
    // A first selected uuid that names no clip is passed over.
    first->addSelectedClip("{gone}");
    showTimeline();
    palette.updateUI();
    EXPECT_TRUE(button("audioDeleteToolButton")->isEnabled()) << "the first track's selection is not empty";
    // Selected in the opposite order to that on the track, so the test can tell the first selected
    // clip, clips[1], from the first one on the track.
    second->addSelectedClip(clips[1]->uuid());
    second->addSelectedClip(clips[0]->uuid());
    workspace.undoQueue().clear();
    QTest::mouseClick(button("audioDeleteToolButton"), Qt::LeftButton);
    // One press makes one step and removes one clip, though two are selected.
    ASSERT_EQ(workspace.undoQueue().size(), 1u);
    EXPECT_EQ(lastLabel(), "Remove Clip From Track");
    EXPECT_FALSE(project()->clip(clips[1]->uuid()));
    EXPECT_TRUE(project()->clip(clips[0]->uuid()));
}

TEST_F(QPanelTimelinePaletteWidgetTest, TheMouseSetsTheCursorItsToolsAskFor)
{
    const struct {
        int type;
        bool known;
    } cursors[] = {{1, true}, {2, true}, {28, true}, {30, true}, {31, true}, {33, true}, {34, true}, {0, true},
                   {5, false}};
    // The order matters: 0 comes after the real cursors and clears the last of them, and the
    // unknown 5 comes at the end, where only the refusal is checked.
    for (const auto& c : cursors) {
        EXPECT_EQ(QPanelTimelineAreaMouse::applyCursor(c.type), c.known) << c.type;
        if (c.known) {
            EXPECT_EQ(CustomCursors::currentCursorType() != 0, c.type != 0) << c.type;
        }
    }
}

TEST_F(QPanelTimelinePaletteWidgetTest, ButtonsShowTheirPicturesAndThePlaybackControlsTheirHelp)
{
    // Wide enough that the toolbar shows its full form, as the style of the play button asks for
    // text beside the picture.
    open(2, 1700);
    for (const char* name : {"thumbnailsToolButton", "timelineToolButton", "playToolButton", "rewindToolButton",
                             "fastFowardToolButton", "audioMuteToolButton", "loopToolButton", "snapToolButton",
                             "playbackTypeToolButton", "zoomOutToolButton", "zoomInToolButton",
                             "thumbnailCursorToolButton", "thumbnailHandToolButton", "timelineToolMenuButton",
                             "timelineCursorToolButton", "timelineRippleToolButton", "timelineRollToolButton",
                             "timelineRazorToolButton", "timelineHandToolButton", "autoRenamingToolButton",
                             "audioInfoToolButton", "audioDeleteToolButton"})
        EXPECT_FALSE(button(name)->icon().isNull()) << name;
    EXPECT_EQ(button("playToolButton")->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
    const struct {
        const char* name;
        const char* title;
    } help[] = {{"playbackLabel", "Panel Playback"},   {"playToolButton", "Play/Pause"},
                {"rewindToolButton", "Rewind"},        {"fastFowardToolButton", "Fast Foward"},
                {"audioMuteToolButton", "Audio Mute"}, {"loopToolButton", "Loop"},
                {"playbackTypeToolButton", "Timing Mode"}, {"speedSpinBox", "Panel Speed"}};
    for (const auto& h : help)
        EXPECT_TRUE(widget(h.name)->whatsThis().contains(QString::fromLatin1(h.title))) << h.name;
    // Narrow, the panels toolbar abbreviates: its Remove keeps its picture.
    palette.resize(1100, 200);
    palette.updateUI();
    // The button belongs to the panels toolbar inside the palette, which the recursive search
    // reaches. At 1100 pixels the abbreviated form applies, as it already does at 1200.
    auto* remove = child<QToolButton>("panelRemoveToolButton");
    EXPECT_FALSE(remove->icon().isNull());
    EXPECT_EQ(remove->toolButtonStyle(), Qt::ToolButtonIconOnly);
}

} // namespace QPanelTimelinePaletteWidgetTestCases
