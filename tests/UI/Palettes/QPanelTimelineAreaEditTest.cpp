// Editing on the timeline view through real mouse events and drops: the
// layout edges, the ruler scrub, the track sidebar, the panel and clip
// tools, and the drops of panels, layers, tracks and clips, each checked in
// the model and undone again.

#include "UI/Palettes/QPanelTimelineArea.h"

#include "../PanelProjectFixture.h"
#include "App/App/Application.h"
#include "Commands/Command.h"
#include "Core/AssetEntry.h"
#include "Core/Canvas.h"
#include "Core/Clip.h"
#include "Core/ClipData.h"
#include "Core/Layer.h"
#include "Core/Panel.h"
#include "Core/ProjectSettings.h"
#include "Core/Track.h"
#include "UI/Dialogs/QTrackInformationDialog.h"
#include "UI/Palettes/LayersDragPayload.h"
#include "UI/Palettes/PanelDragPayload.h"
#include "UI/Palettes/QPanelTimelineAreaDragAndDrop.h"
#include "UI/Palettes/QPanelTimelinePaletteWidget.h"
#include "UI/Palettes/TimelineDragPayload.h"
#include "UI/Workspaces/CanvasAssetsPayload.h"
#include "UI/Workspaces/QCanvasViewWidget.h"
#include "UI/Workspaces/WorkspaceGL.h"

#include <QCheckBox>
#include <QImage>
#include <QDrag>
#include <QDropEvent>
#include <QFile>
#include <QLineEdit>
#include <QMimeData>
#include <QSettings>
#include <QTest>
#include <QToolButton>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace QPanelTimelineAreaEditTestCases {

namespace {

// Removes the timeline palette's stored entry from each group below "UI". It runs before and after
// a test, so that a layout stored by one test cannot change the pixel positions another relies on.
// childGroups() returns a list of its own, so removing inside the loop does not disturb the loop.
void forgetPaletteSettings()
{
    QSettings settings;
    settings.beginGroup("UI");
    for (const QString& ui : settings.childGroups())
        settings.remove(ui + "/Panel Timeline");
}

using Drop = QPanelTimelineAreaDragAndDrop::Drop;

// Tests work in pixels against the layout that open() sets up and checks. Model helpers such as
// addTrack() and addClip() change the project directly and add no undo step, so steps() counts
// what the view's own editing did.
class QPanelTimelineAreaEditTest : public PanelProjectFixture {
protected:
    void SetUp() override
    {
        forgetPaletteSettings();
        PanelProjectFixture::SetUp();
    }
    void TearDown() override
    {
        // The palette is hidden before the base tears down, and the settings are cleared last, so
        // that what hiding or the base's teardown stores is removed too.
        palette.hide();
        PanelProjectFixture::TearDown();
        forgetPaletteSettings();
    }

    // n panels of these durations on the timeline at zoom 2 (w = 2), with
    // the default layout: sidebar 100, header 25, panel track 70, audio
    // rows 45, scrolled to the start (scrollX = scrollY = 10).
    void open(const std::vector<int>& durations)
    {
        makeProject(int(durations.size()));
        // A failed ASSERT inside makeProject() returns from that function alone, so the failure
        // has to be asked for here before the project is used.
        ASSERT_FALSE(HasFatalFailure());
        project()->setCurrentPanelUuid(uuid(0), false, true);
        std::shared_ptr<ProjectSettings> settings = project()->settings();
        // Custom timing gives each panel its own length in frames. The list of durations is
        // derived from these values, hence the single update after the loop.
        settings->setPlaybackType(ProjectPlaybackTypeCustom);
        settings->setFramesPerSecond(24);
        for (size_t i = 0; i < durations.size(); ++i)
            settings->setCustomTimingPanelDuration(uuid(i), durations[i]);
        settings->updateTimingPanelDurationsList();
        palette.resize(1100, 420);
        palette.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&palette));
        palette.updateUI();
        QTest::mouseClick(palette.findChild<QToolButton*>("timelineToolButton"), Qt::LeftButton);
        ASSERT_TRUE(view()->isVisible());
        view()->repaint();
        // The tests' coordinates rest on these four values: frame f lies at x = 100 + 10 + 2 × f.
        // If a default changes, the failure shows here and not as a missed click later on.
        ASSERT_EQ(view()->pixelsPerFrame(), 2.0f);
        ASSERT_EQ(view()->sideBarWidth, 100);
        ASSERT_EQ(view()->scrollX, 10);
        ASSERT_EQ(view()->scrollY, 10);
        // Taken last, so that nothing done while opening counts as a step.
        undoBase = workspace.undoQueue().size();
    }
    QPanelTimelineArea* view() { return palette.timeline(); }
    void tool(PanelTimelineTool t) { palette.setTimelineTool(int(t)); }
    int duration(size_t i) { return project()->settings()->customTimingPanelDuration(uuid(i)); }
    // An undone step leaves the queue, so the count drops back after undo(). The difference is
    // unsigned and would wrap if more were undone than was done since undoBase; tests set undoBase
    // anew when they need a later start.
    size_t steps() { return workspace.undoQueue().size() - undoBase; }
    std::string lastLabel()
    {
        std::string label;
        // The label is written into the argument. The queue must not be empty here, since back()
        // has no element to give then.
        workspace.undoQueue().back()->label(label);
        return label;
    }
    void undo() { workspace.undoCommand(); }

    void send(QEvent::Type type, QPoint at, Qt::MouseButtons buttons)
    {
        // The left button is named as the cause in each event, while `buttons` is the state after
        // it: held for a press and a move, none for a release. sendEvent() delivers at once, so
        // the result can be checked on the next line.
        QMouseEvent event(type, QPointF(at), QPointF(view()->mapToGlobal(at)), Qt::LeftButton, buttons,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(view(), &event);
    }
    // A press, moves in steps of at most 4 pixels, and a release.
    void drag(QPoint from, QPoint to)
    {
        send(QEvent::MouseButtonPress, from, Qt::LeftButton);
        QPoint at = from;
        while (at != to) {
            // Both axes advance together, each by at most 4, until the shorter one arrives. From
            // (100, 200) to (20, 200) that makes 20 moves. With equal points there is no move at
            // all, just a press and a release.
            at.rx() += std::clamp(to.x() - at.x(), -4, 4);
            at.ry() += std::clamp(to.y() - at.y(), -4, 4);
            send(QEvent::MouseMove, at, Qt::LeftButton);
        }
        send(QEvent::MouseButtonRelease, to, Qt::NoButton);
    }

    // A track of clips [in, out, clipIn] in microseconds, media 10 s long.
    std::shared_ptr<Track> track(size_t index) { return project()->tracks()[index]; }
    std::shared_ptr<Track> addTrack(const std::string& label)
    {
        auto added = std::make_shared<Track>(label);
        project()->addTrack(added, -1);
        return added;
    }
    std::shared_ptr<Clip> addClip(const std::shared_ptr<Track>& to, long long in, long long out, long long clipIn,
                                  const std::string& label = "clip")
    {
        // The path leads to no real file; the duration is set by hand below, so the clip tools
        // have 10 seconds of media to work with without decoding anything.
        auto clip = std::make_shared<Clip>("", "/nowhere/clip.wav");
        clip->setLabel(label);
        clip->setTimelineIn(in);
        clip->setTimelineOut(out);
        clip->setClipIn(clipIn);
        clip->setDuration(10000000);
        // The project has to know the clip first, because the track stores the uuid alone and the
        // ordering is given the project to work with.
        project()->addClip(clip);
        to->addClip(clip->uuid());
        to->updateClipOrder(project());
        return clip;
    }
    struct Times {
        long long in, out, clipIn;
        // The defaulted comparison checks all three times at once, so a test states a clip's whole
        // placement in one line.
        bool operator==(const Times&) const = default;
    };
    static Times times(const Clip& clip) { return {clip.timelineIn(), clip.timelineOut(), clip.clipIn()}; }
    // y in the row of track i.
    int rowY(size_t i) { return 25 + 70 + 10 + 20 + int(i) * 55 + 15; }
    // x of a time: 110 + trunc(t × 24 × 2 / 1e6).
    static int timeX(long long t) { return 110 + int(float(t * 24) * 2.0f / 1000000.0f); }

    // The drop keeps a pointer to the data, so the QMimeData must live as long as the drop is
    // used.
    Drop dropOf(QMimeData& data, QPoint pos) { return Drop{&data, view(), pos}; }

    QPanelTimelinePaletteWidget palette;
    size_t undoBase = 0;
};

} // namespace

// ---------------------------------------------------------------- layout, ruler, sidebar

TEST_F(QPanelTimelineAreaEditTest, LayoutEdgesStoreClampedSizes)
{
    open({10, 10});
    ProjectSettings& settings = *project()->settings();
    // The sidebar's edge is at x = 100. Pulled to 20 it stops at the lower limit of 75, and the
    // next drag has to start there; pulled to 900 it stops at 500.
    drag({100, 200}, {20, 200});
    EXPECT_EQ(settings.panelTimelinePaletteSiderBarSize(), 75);
    view()->repaint();
    drag({75, 200}, {900, 200});
    EXPECT_EQ(settings.panelTimelinePaletteSiderBarSize(), 500);
    // Put back by hand, because the coordinates further down count on a sidebar of 100.
    settings.setPanelTimelinePaletteSiderBarSize(100);
    view()->repaint();

    // The panel track's edge at y = 25 + 10 + 70; pulled above the header
    // it stops at 40 (clamped from -5).
    drag({300, 105}, {300, 30});
    // The track starts at 25 + 10 = 35, so letting go at y = 30 asks for a height of 30 - 35 = -5.
    EXPECT_EQ(settings.panelTimelinePalettePanelSize(), 40);
    view()->repaint();
    // The edge now lies at 35 + 40 = 75. Letting go at 400 asks for 365, and the upper limit of
    // 150 holds.
    drag({300, 75}, {300, 400});
    EXPECT_EQ(settings.panelTimelinePalettePanelSize(), 150);
    settings.setPanelTimelinePalettePanelSize(70);
    view()->repaint();

    // Only the first audio row's bottom edge resizes the rows.
    addTrack("Second");
    view()->repaint();
    // That is 225, the bottom of the second row. A drag from there leaves the height at 45.
    const int secondBottom = 25 + 10 + 70 + 20 + 55 + 45;
    drag({300, secondBottom}, {300, secondBottom + 30});
    EXPECT_EQ(settings.panelTimelinePaletteAudioSize(), 45);
    // The first row spans 125 to 170. Pulling its edge to 130 asks for a height of 5, which is
    // raised to 25.
    drag({300, 170}, {300, 130});
    EXPECT_EQ(settings.panelTimelinePaletteAudioSize(), 25);
    // Sizes of the layout are stored in the settings without an undo step, and no resize cursor
    // may be left on the application's stack of override cursors.
    EXPECT_EQ(steps(), 0u);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(QPanelTimelineAreaEditTest, ScrubbingTheRulerSetsTheFrameAndInTheStageSelectsThePanelOnRelease)
{
    open({25, 25});
    // The qualified name runs the base class's own version of the call. The GL workspace and its
    // canvas view have to exist after it, since the second half of the test reads the view's mode.
    workspace.QWorkspaceWidget::setViewportMode(ViewportModeCanvas);
    ASSERT_NE(workspace.gl(), nullptr);
    QCanvasViewWidget* canvasView = workspace.gl()->canvasViewWidget();
    ASSERT_NE(canvasView, nullptr);

    workspace.setViewportMode(ViewportModeStage);
    // Counted anew after the changes of mode, so that they cannot be taken for steps of the scrub.
    undoBase = workspace.undoQueue().size();
    // A pointer at x = 150 is frame (150 - 110) / 2 = 20.
    send(QEvent::MouseButtonPress, {150, 10}, Qt::LeftButton);
    EXPECT_EQ(project()->settings()->currentFrame(), 20);
    EXPECT_TRUE(view()->scrubbing);
    // Left of the start the frame is held at 0. At x = 1000 the sum gives 445, which is held at
    // 49, the last of the 50 frames.
    send(QEvent::MouseMove, {105, 10}, Qt::LeftButton);
    EXPECT_EQ(project()->settings()->currentFrame(), 0);
    send(QEvent::MouseMove, {1000, 10}, Qt::LeftButton);
    EXPECT_EQ(project()->settings()->currentFrame(), 49);
    // x = 170 is frame 30, inside the second panel with its frames 25 to 49. That panel becomes
    // current, and the whole scrub costs one step.
    send(QEvent::MouseMove, {170, 10}, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, {170, 10}, Qt::NoButton);
    EXPECT_FALSE(view()->scrubbing);
    EXPECT_EQ(project()->settings()->currentFrame(), 30);
    EXPECT_EQ(project()->currentPanelUuid(), uuid(1));
    EXPECT_EQ(steps(), 1u);
    // Releasing on the panel that is current adds nothing.
    send(QEvent::MouseButtonPress, {180, 10}, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, {180, 10}, Qt::NoButton);
    EXPECT_EQ(steps(), 1u);

    workspace.setViewportMode(ViewportModeCanvas);
    // On the canvas the scrub plays the frames under the pointer, and the
    // view goes back to how it was on release.
    const QCanvasViewWidgetMode shown = canvasView->mode();
    // Here the press alone switches the canvas view to playback, which is why its mode was
    // remembered beforehand.
    send(QEvent::MouseButtonPress, {150, 10}, Qt::LeftButton);
    EXPECT_EQ(project()->settings()->currentFrame(), 20);
    EXPECT_EQ(canvasView->mode(), QCanvasViewWidgetModePlayback);
    send(QEvent::MouseMove, {160, 10}, Qt::LeftButton);
    EXPECT_EQ(project()->settings()->currentFrame(), 25);
    send(QEvent::MouseButtonRelease, {160, 10}, Qt::NoButton);
    EXPECT_FALSE(view()->scrubbing);
    EXPECT_EQ(canvasView->mode(), shown);
}

TEST_F(QPanelTimelineAreaEditTest, SidebarIconsToggleATrackAndARowPressArmsATrackDrag)
{
    open({10});
    // The project has a first track without any addTrack() call.
    std::shared_ptr<Track> first = track(0);
    first->setEnabled(false);
    const int top = 25 + 10 + 70 + 20;
    // The icons sit 30 pixels below the top of the row, the one for enabling at x = 15 and the one
    // for the lock at x = 40.
    send(QEvent::MouseButtonPress, {15, top + 30}, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, {15, top + 30}, Qt::NoButton);
    EXPECT_TRUE(first->enabled());
    EXPECT_EQ(lastLabel(), "Set Enable Track");
    send(QEvent::MouseButtonPress, {40, top + 30}, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, {40, top + 30}, Qt::NoButton);
    EXPECT_TRUE(first->locked());
    undo();
    EXPECT_FALSE(first->locked());
    // The undo took back the lock alone, so the step that enabled the track remains.
    EXPECT_EQ(steps(), 1u);

    // Just right of the enable icon: a press there arms a drag, which
    // starts only beyond 8 pixels.
    std::vector<QByteArray> dragged;
    // The runner stands in for the drag loop of the window system. It keeps the payload for the
    // checks and answers that nobody took the drag.
    view()->setDragRunner([&](QDrag& d) {
        dragged.push_back(d.mimeData()->data(TimelineDragPayload::kTrackMimeType));
        return Qt::IgnoreAction;
    });
    // The press is 10 pixels right of the icon's point. A move of (8, 0) does not start the drag,
    // the further pixel down to (8, 1) does, so travel on both axes counts.
    send(QEvent::MouseButtonPress, {25, top + 30}, Qt::LeftButton);
    send(QEvent::MouseMove, {33, top + 30}, Qt::LeftButton);
    EXPECT_TRUE(dragged.empty());
    send(QEvent::MouseMove, {33, top + 31}, Qt::LeftButton);
    ASSERT_EQ(dragged.size(), 1u);
    EXPECT_EQ(dragged[0], TimelineDragPayload::writeTrack(first->uuid()));
    send(QEvent::MouseButtonRelease, {33, top + 31}, Qt::NoButton);
    // The track is still enabled, so the press beside the icon did not count as a click on it.
    EXPECT_TRUE(first->enabled());
}

TEST_F(QPanelTimelineAreaEditTest, DoubleClickingATrackLabelEditsItInOneStep)
{
    open({10});
    std::shared_ptr<Track> first = track(0);
    const std::string label = first->label();
    const int top = 25 + 10 + 70 + 20;
    // Each row gives what is entered in the dialog, how the dialog closes and how many steps must
    // follow. An empty text stands for a round that leaves the label alone and ticks just the
    // lock.
    struct Row {
        QString text;
        bool enabled, locked;
        QDialog::DialogCode result;
        size_t steps;
    };
    const Row rows[] = {
        {QString::fromStdString(label), true, false, QDialog::Accepted, 0},  // unchanged: no step
        {"Dialogue", false, true, QDialog::Rejected, 0},
        {"", true, true, QDialog::Accepted, 1},        // the lock alone
        {"Dialogue", false, false, QDialog::Accepted, 1},  // all three
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text.toStdString());
        // The track is reset directly in the model, so each row starts from the same label and
        // flags and the steps are counted after that.
        first->setLabel(label);
        first->setEnabled(true);
        first->setLocked(false);
        undoBase = workspace.undoQueue().size();
        QString title;
        // Called in place of showing the dialog, from inside the double-click below, so `title` is
        // already filled when it is checked. It fills in the fields like a user and returns the
        // code with which the dialog closes.
        workspace.setDialogRunner([&](QDialog& dialog) {
            auto* info = dynamic_cast<QTrackInformationDialog*>(&dialog);
            EXPECT_NE(info, nullptr);
            // Another kind of dialog is refused here, so the fields below are not reached through
            // a null pointer.
            if (!info)
                return int(QDialog::Rejected);
            title = dialog.windowTitle();
            // The dialog must open with the track's present values; otherwise accepting it
            // unchanged would alter the track.
            EXPECT_EQ(info->labelLineEdit()->text().toStdString(), label);
            EXPECT_TRUE(info->enableCheckBox()->isChecked());
            EXPECT_FALSE(info->lockedCheckBox()->isChecked());
            if (row.text.isEmpty())
                info->lockedCheckBox()->setChecked(true);
            else {
                info->labelLineEdit()->setText(row.text);
                info->enableCheckBox()->setChecked(row.enabled);
                info->lockedCheckBox()->setChecked(row.locked);
            }
            return int(row.result);
        });
        QTest::mouseDClick(view(), Qt::LeftButton, Qt::NoModifier, QPoint(50, top + 15));
        EXPECT_EQ(title, "Edit Track Information:");
        ASSERT_EQ(steps(), row.steps);
        // An unchanged or rejected dialog must leave the model as it was, and there is nothing to
        // undo.
        if (row.steps == 0) {
            EXPECT_EQ(first->label(), label);
            EXPECT_FALSE(first->locked());
            continue;
        }
        EXPECT_EQ(lastLabel(), "Edit Track Information");
        // A single undo brings back the label and both flags, however many of them the dialog
        // changed.
        undo();
        EXPECT_EQ(first->label(), label);
        EXPECT_TRUE(first->enabled());
        EXPECT_FALSE(first->locked());
    }
}

TEST_F(QPanelTimelineAreaEditTest, DoubleClickingARowSelectsItsClips)
{
    open({10});
    std::shared_ptr<Clip> a = addClip(track(0), 0, 500000, 0);
    std::shared_ptr<Clip> b = addClip(track(0), 1000000, 1500000, 0);
    // rowY(0) is 25 + 70 + 10 + 20 + 15 = 140, so the click is at y = 160, still inside the row
    // that ends at 170. With x = 60 it falls in the sidebar and not on a clip.
    QTest::mouseDClick(view(), Qt::LeftButton, Qt::NoModifier, QPoint(60, rowY(0) + 20));
    EXPECT_EQ(lastLabel(), "Select Track Clips");
    const auto& selected = track(0)->selectedClips();
    EXPECT_NE(std::find(selected.begin(), selected.end(), a->uuid()), selected.end());
    EXPECT_NE(std::find(selected.begin(), selected.end(), b->uuid()), selected.end());
}

// ---------------------------------------------------------------- panel tools

TEST_F(QPanelTimelineAreaEditTest, RippleAndRollRetimePanelsInOneStep)
{
    open({10, 5, 10});
    // `dx` is in pixels at 2 per frame, and the edge starts at x = 130. A ripple by 7 puts it at
    // (137 - 110) / 2 = 13.5, so 13 frames; by -7 it is 6.5, so 6, and the right panel keeps its
    // 5. A roll moves frames between the two neighbours: 16 pixels ask for 8 frames but the right
    // one has 5 to give, and -24 ask for 12 but the left one has 10.
    const struct {
        PanelTimelineTool tool;
        int dx;
        int left, right;
    } rows[] = {
        {PanelTimelineToolRipple, 7, 13, 5},
        {PanelTimelineToolRipple, -7, 6, 5},
        {PanelTimelineToolRoll, 16, 15, 0},
        {PanelTimelineToolRoll, -24, 0, 15},
    };
    // The start edge of the second panel is at x = 110 + 10 × 2.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.dx);
        tool(row.tool);
        send(QEvent::MouseButtonPress, {130, 60}, Qt::LeftButton);
        send(QEvent::MouseMove, {130 + row.dx, 60}, Qt::LeftButton);
        // Shown live while held.
        EXPECT_EQ(duration(0), row.left);
        send(QEvent::MouseButtonRelease, {130 + row.dx, 60}, Qt::NoButton);
        EXPECT_EQ(duration(0), row.left);
        EXPECT_EQ(duration(1), row.right);
        EXPECT_EQ(duration(2), 10);
        EXPECT_EQ(lastLabel(), "Panel Timeline Retiming");
        // The durations were already changed while the button was held, so the undo has to return
        // to the values from before the press.
        undo();
        EXPECT_EQ(duration(0), 10);
        EXPECT_EQ(duration(1), 5);
    }
    EXPECT_EQ(steps(), 0u);
    // The end of the last panel: a ripple of it, in the roll tool too.
    tool(PanelTimelineToolRoll);
    // The three panels end at x = 110 + 25 × 2 = 160. The press is 5 pixels beside that edge, and
    // the travel of 20 pixels counts: 10 frames more, from 10 to 20.
    drag({110 + 50 + 5, 60}, {110 + 50 + 25, 60});
    EXPECT_EQ(duration(2), 20);
    EXPECT_EQ(steps(), 1u);
}

TEST_F(QPanelTimelineAreaEditTest, TheRazorCutsAPanelAndUndoGivesBackItsLength)
{
    open({10});
    tool(PanelTimelineToolRazor);
    // The place of the release decides. The press is on frame 1, the release at (117 - 110) / 2 =
    // 3.5, so the cut falls after 3 frames and leaves 7.
    send(QEvent::MouseButtonPress, {112, 60}, Qt::LeftButton);
    send(QEvent::MouseMove, {117, 60}, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, {117, 60}, Qt::NoButton);
    ASSERT_EQ(project()->panelCount(), 2u);
    EXPECT_EQ(duration(0), 3);
    EXPECT_EQ(duration(1), 7);
    EXPECT_EQ(steps(), 1u);
    undo();
    ASSERT_EQ(project()->panelCount(), 1u);
    EXPECT_EQ(duration(0), 10);
    // The derived list of durations has to follow the undo as well as the setting itself.
    EXPECT_EQ(project()->settings()->timingPanelDurationsList().back(), 10);
}

TEST_F(QPanelTimelineAreaEditTest, TheRazorRefusesWithoutAFollowingPanelName)
{
    open({10, 10});
    // The second panel holds the only name that could follow the first.
    project()->setNumSchemeInbetweenIncreament(false);
    tool(PanelTimelineToolRazor);
    // The fixture collects message boxes here, so the list is emptied right before the action
    // whose message is checked.
    boxes.clear();
    // At this point the razor would cut after frame 3. It has to stop before changing anything, so
    // the panel count and the undo queue stay as they are.
    send(QEvent::MouseButtonPress, {117, 60}, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, {117, 60}, Qt::NoButton);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, "Quarvel: Razor Tool");
    EXPECT_EQ(boxes[0].text, "Razor Tool:\n\nNo Following Panel Name Available.");
    EXPECT_EQ(project()->panelCount(), 2u);
    EXPECT_EQ(steps(), 0u);
}

TEST_F(QPanelTimelineAreaEditTest, TheMoveToolSelectsOnReleaseAndDragsThePanelsOnlyBeyondEightPixels)
{
    open({10, 10, 10});
    tool(PanelTimelineToolCursor);
    std::vector<QByteArray> dragged;
    view()->setDragRunner([&](QDrag& d) {
        dragged.push_back(d.mimeData()->data(PanelDragPayload::kPanelsMimeType));
        return Qt::IgnoreAction;
    });
    // x = 135 is frame 12, in the second panel. A move of exactly 8 pixels is still a click, and
    // the release makes that panel current.
    send(QEvent::MouseButtonPress, {135, 60}, Qt::LeftButton);
    send(QEvent::MouseMove, {143, 60}, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, {143, 60}, Qt::NoButton);
    EXPECT_TRUE(dragged.empty());
    EXPECT_EQ(project()->currentPanelUuid(), uuid(1));
    // x = 155 is frame 22, in the third panel. The move of (8, 1) starts the drag, and the release
    // after it no longer selects, so the second panel stays current.
    send(QEvent::MouseButtonPress, {155, 60}, Qt::LeftButton);
    send(QEvent::MouseMove, {163, 61}, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, {163, 61}, Qt::NoButton);
    ASSERT_EQ(dragged.size(), 1u);
    EXPECT_EQ(PanelDragPayload::flaggedUuids(dragged[0]), uuids({2}));
    EXPECT_EQ(project()->currentPanelUuid(), uuid(1));
}

TEST_F(QPanelTimelineAreaEditTest, TheHandPansAWideTimeline)
{
    // 800 frames take 1600 pixels, more than the palette's width of 1100, so there is room to pan.
    open({400, 400});
    tool(PanelTimelineToolHand);
    drag({600, 200}, {500, 200});
    // The content follows the pointer: 100 pixels to the left take the offset from 10 to -90.
    // Panning is no edit and adds no step.
    EXPECT_EQ(view()->scrollX, -90);
    EXPECT_EQ(steps(), 0u);
}

// ---------------------------------------------------------------- clip tools

TEST_F(QPanelTimelineAreaEditTest, TheClipRazorSplitsAtThePointerAndRefusesOutsideTheClip)
{
    open({100});
    std::shared_ptr<Clip> clip = addClip(track(0), 1000000, 4000000, 500000);
    tool(PanelTimelineToolRazor);
    // 2.5 s is x = 110 + 120.
    send(QEvent::MouseButtonPress, {230, rowY(0)}, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, {230, rowY(0)}, Qt::NoButton);
    ASSERT_EQ(track(0)->clips().size(), 2u);
    EXPECT_EQ(lastLabel(), "Clip Razor Split");
    // The left part keeps its start and its place in the media, and the cut becomes its end.
    EXPECT_EQ(times(*clip), (Times{1000000, 2500000, 500000}));
    std::shared_ptr<Clip> copy = project()->clip(track(0)->clips()[1]);
    ASSERT_NE(copy, nullptr);
    // The right part starts 1.5 s further into the clip, so its place in the media moves from 0.5
    // s to 2 s and the sound stays where it was on the timeline.
    EXPECT_EQ(times(*copy), (Times{2500000, 4000000, 2000000}));
    undo();
    EXPECT_EQ(track(0)->clips().size(), 1u);
    EXPECT_EQ(times(*clip), (Times{1000000, 4000000, 500000}));

    // Pressed on the clip, released beyond its end: no split.
    send(QEvent::MouseButtonPress, {230, rowY(0)}, Qt::LeftButton);
    // The clip ends at 110 + 4 × 48 = 302, so x = 400 is past it. The release decides again, and
    // outside the pressed clip it cancels the cut.
    send(QEvent::MouseMove, {400, rowY(0)}, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, {400, rowY(0)}, Qt::NoButton);
    EXPECT_EQ(track(0)->clips().size(), 1u);
    EXPECT_EQ(times(*clip), (Times{1000000, 4000000, 500000}));
    EXPECT_EQ(steps(), 0u);
}

TEST_F(QPanelTimelineAreaEditTest, ClipRippleAndRollKeepTheirBoundsAndUndoInOneStep)
{
    open({200});
    std::shared_ptr<Clip> a = addClip(track(0), 1000000, 2000000, 0, "a");
    std::shared_ptr<Clip> b = addClip(track(0), 3000000, 4000000, 500000, "b");
    // a's end edge at x = 110 + 96, b's start edge at 110 + 144.
    const int aEnd = timeX(2000000), bStart = timeX(3000000);

    // Ripple a's end 24 px (0.5 s) right: b follows.
    tool(PanelTimelineToolRipple);
    // The press is 5 pixels inside the edge and travels 24. At 48 pixels per second that is 0.5 s:
    // the end of a goes to 2.5 s, and b moves by the same amount without a change to its place in
    // the media.
    drag({aEnd - 5, rowY(0)}, {aEnd + 19, rowY(0)});
    EXPECT_EQ(lastLabel(), "Clip Timeline Retiming");
    EXPECT_EQ(times(*a), (Times{1000000, 2500000, 0}));
    EXPECT_EQ(times(*b), (Times{3500000, 4500000, 500000}));
    undo();
    EXPECT_EQ(times(*a), (Times{1000000, 2000000, 0}));
    EXPECT_EQ(times(*b), (Times{3000000, 4000000, 500000}));

    // An end edge cannot make the clip shorter than 0.1 s.
    drag({aEnd - 5, rowY(0)}, {aEnd - 90, rowY(0)});
    // 85 pixels to the left would put the end before the start of a. It stops at 1.1 s, which is
    // 0.9 s earlier, and b follows by those 0.9 s and not by the travel of the pointer.
    EXPECT_EQ(times(*a), (Times{1000000, 1100000, 0}));
    EXPECT_EQ(times(*b).in, 3000000 - 900000);
    undo();

    // Roll b's start left: it stops where its clip in reaches 0, the media
    // staying in place.
    tool(PanelTimelineToolRoll);
    // 60 pixels are 1.25 s, but b has just 0.5 s of media before its start. The start therefore
    // moves from 3 s to 2.5 s while the end stays, and a, which ends at 2 s, is not touched.
    drag({bStart + 2, rowY(0)}, {bStart - 58, rowY(0)});
    EXPECT_EQ(times(*b), (Times{2500000, 4000000, 0}));
    EXPECT_EQ(times(*a), (Times{1000000, 2000000, 0}));
    undo();
    EXPECT_EQ(times(*b), (Times{3000000, 4000000, 500000}));

    // A click that grabs no edge adds no step.
    send(QEvent::MouseButtonPress, {aEnd + 20, rowY(0)}, Qt::LeftButton);
    // The point lies at x = 226, in the gap between the end of a at 206 and the start of b at 254.
    send(QEvent::MouseButtonRelease, {aEnd + 20, rowY(0)}, Qt::NoButton);
    EXPECT_EQ(steps(), 0u);
}

TEST_F(QPanelTimelineAreaEditTest, AClipDraggedToAnotherTrackMovesThereAndARefusedDragPutsItBack)
{
    open({200});
    std::shared_ptr<Track> second = addTrack("Second");
    std::shared_ptr<Clip> clip = addClip(track(0), 1000000, 2000000, 0);
    view()->repaint();
    tool(PanelTimelineToolCursor);
    // Ten pixels inside the clip, which begins at x = 110 + 48 = 158, so that the press takes hold
    // of the clip's body.
    const int x = timeX(1000000) + 10;
    bool refuse = true;
    // Plays the part of the drag loop twice: first it refuses, then it hovers over the second row
    // and drops there. The action it returns tells the view whether the clip was taken or has to
    // go back to its old place.
    view()->setDragRunner([&](QDrag& d) {
        // While dragged, the clip is off its track.
        EXPECT_TRUE(track(0)->clips().empty());
        if (refuse)
            return Qt::IgnoreAction;
        QMimeData* data = d.mimeData();
        Drop over{data, view(), {x + 48, rowY(1)}};
        // The hover comes before the drop, as in a real drag, and sets the one indicator that
        // shows where the clip will land.
        EXPECT_EQ(view()->dragAndDrop->dragMove(over), Qt::MoveAction);
        EXPECT_EQ(view()->dropIndicators.size(), 1u);
        view()->dragAndDrop->drop(over);
        return over.action;
    });
    // Twelve pixels are enough to pass the threshold of a drag. The runner is called from within
    // one of these moves, so the whole drag is over when drag() returns.
    drag({x, rowY(0)}, {x + 12, rowY(0)});
    ASSERT_EQ(track(0)->clips().size(), 1u);
    EXPECT_TRUE(second->clips().empty());
    EXPECT_EQ(times(*clip).in, 1000000);

    refuse = false;
    drag({x, rowY(0)}, {x + 12, rowY(0)});
    EXPECT_TRUE(track(0)->clips().empty());
    ASSERT_EQ(second->clips().size(), 1u);
    EXPECT_EQ(lastLabel(), "Move Timeline Clips");
    // 48 px at 24 fps and w = 2 is one second.
    EXPECT_EQ(times(*clip).in, 2000000);
    // The clip keeps its grip on the pointer: the pointer went 48 pixels right of the press, so
    // start and end both move by one second.
    EXPECT_EQ(times(*clip).out, 3000000);
    // A single undo takes the clip out of the second track, puts it back into the first and
    // restores its time.
    undo();
    EXPECT_EQ(track(0)->clips().size(), 1u);
    EXPECT_TRUE(second->clips().empty());
    EXPECT_EQ(times(*clip).in, 1000000);
}

// ---------------------------------------------------------------- drops

TEST_F(QPanelTimelineAreaEditTest, ADroppedClipSplitsTrimsOrRemovesWhatItCovers)
{
    open({300});
    // Set over the 24 of open(): at 25 frames per second a frame is 40000 microseconds, so frame
    // 25 is exactly one second.
    project()->settings()->setFramesPerSecond(25);
    std::shared_ptr<Track> source = addTrack("Source");
    // `after` lists what must remain of the clip already there. In the row "inside" the drop
    // covers 1000000 to 2000000 of a clip from 500000 to 3000000: the left rest ends one
    // microsecond before the drop, the right rest starts one after it at 2000001, and its place in
    // the media is 2000001 - 500000 = 1500001. In "over" nothing remains, and in "at 201" the two
    // do not meet.
    const struct {
        const char* name;
        int frame;  // of the drop
        long long length, in, out, clipIn;
        std::vector<Times> after;
    } rows[] = {
        {"inside", 25, 1000000, 500000, 3000000, 0, {{500000, 999999, 0}, {2000001, 3000000, 1500001}}},
        {"same start", 25, 1000000, 1000000, 3000000, 0, {{2000001, 3000000, 1000001}}},
        {"over", 25, 2000000, 1000000, 3000000, 0, {}},
        {"end", 50, 2000000, 500000, 3000000, 0, {{500000, 1999999, 0}}},
        {"at 201", 201, 100, 0, 1000000, 0, {{0, 1000000, 0}}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        undoBase = workspace.undoQueue().size();
        std::shared_ptr<Clip> existing = addClip(track(0), row.in, row.out, row.clipIn);
        std::shared_ptr<Clip> dropped = addClip(source, 0, row.length, 0);
        // This drop comes without a press before it, so the state of the drag is set by hand. With
        // -1 the clip's start lands at the pointer itself, and not at a distance kept from the
        // press.
        view()->pressedClipLeftX = -1;
        view()->draggedClipUuid = dropped->uuid();
        QMimeData data;
        data.setData(TimelineDragPayload::kClipsMimeType,
                     TimelineDragPayload::writeClips({{source->uuid(), dropped->uuid()}}));
        Drop drop = dropOf(data, {110 + row.frame * 2, rowY(0)});
        view()->dragAndDrop->drop(drop);
        ASSERT_EQ(steps(), 1u);
        EXPECT_EQ(lastLabel(), "Move Timeline Clips");
        // The same sum in doubles, cut to whole microseconds. Frame 201 comes out just under
        // 8040000 and becomes 8039999, and the check below pins that value; rounding instead would
        // break it.
        const long long in = (long long)(double(row.frame) / 25.0 * 1000000.0);
        EXPECT_EQ(times(*dropped).in, in);
        if (row.frame == 201) {
            EXPECT_EQ(in, 8039999);
        }
        // The rests are gathered in the track's own order, so the comparison also checks that they
        // are sorted by time.
        std::vector<Times> others;
        for (const std::string& uuid : track(0)->clips())
            if (uuid != dropped->uuid())
                others.push_back(times(*project()->clip(uuid)));
        EXPECT_EQ(others, row.after);
        undo();
        ASSERT_EQ(track(0)->clips().size(), 1u);
        EXPECT_EQ(times(*existing), (Times{row.in, row.out, row.clipIn}));
        EXPECT_EQ(source->clips().size(), 1u);
        // The next row needs empty tracks. A clip is held in two places, as an object in the
        // project and as a uuid in its track, so it is removed from both.
        project()->removeClip(existing->uuid());
        track(0)->removeClip(existing->uuid());
        project()->removeClip(dropped->uuid());
        source->removeClip(dropped->uuid());
    }
}

TEST_F(QPanelTimelineAreaEditTest, PanelInsertionZonesAndAReorderDrop)
{
    // The panels span x = 110 to 160, 160 to 180 and 180 to 200, which the drop points below refer
    // to.
    open({25, 10, 10});
    QMimeData data;
    data.setData(PanelDragPayload::kPanelsMimeType, PanelDragPayload::write(uuids({0})));
    // Before the first panel: from 5 left of the start to 19 right of it.
    for (int x : {105, 129}) {
        Drop over = dropOf(data, {x, 60});
        EXPECT_EQ(view()->dragAndDrop->dragMove(over), Qt::MoveAction) << x;
        EXPECT_EQ(view()->panelDropIndex, 0) << x;
    }
    // x = 131 is past the zone of the first gap and still well inside the first panel, so there is
    // neither a target nor an indicator.
    Drop gap = dropOf(data, {131, 60});
    EXPECT_EQ(view()->dragAndDrop->dragMove(gap), Qt::IgnoreAction);
    EXPECT_TRUE(view()->dropIndicators.empty());
    // Between the second and third panels.
    Drop after = dropOf(data, {110 + 70, 60});
    // x = 180 is the border between the second and the third panel. The index 2 counts the panels
    // before the move, so taking out the first one gives 1, 0, 2.
    ASSERT_EQ(view()->dragAndDrop->dragMove(after), Qt::MoveAction);
    EXPECT_EQ(view()->panelDropIndex, 2);
    ASSERT_EQ(view()->dropIndicators.size(), 1u);
    // The indicator starts 5 pixels left of the border and so covers it.
    EXPECT_EQ(view()->dropIndicators[0].left(), 110 + 70 - 5);
    const std::vector<std::string> before = order();
    view()->dragAndDrop->drop(after);
    EXPECT_EQ(order(), (std::vector<std::string>{before[1], before[0], before[2]}));
    undo();
    EXPECT_EQ(order(), before);
}

TEST_F(QPanelTimelineAreaEditTest, LayerDropsCountEveryDroppedLayerAgainstTheLimit)
{
    open({10, 10});
    std::shared_ptr<Panel> source = project()->panel(0);
    Canvas* from = source->canvas(true);
    ASSERT_NE(from, nullptr);
    std::shared_ptr<Layer> root = from->getRootLayerGroup();
    std::vector<LayersDragPayload::Entry> entries;
    for (int i = 0; i < 3; ++i) {
        auto layer = std::make_shared<Layer>("Dropped " + std::to_string(i));
        // The layers are put into the tree directly. The parents and then the canvas's flat order
        // are brought up to date once after the loop, before the payload is used.
        root->children().push_front(layer);
        entries.push_back({source->uuid(), layer->uuid(), true});
    }
    Layer::updateParents(root);
    from->updateLayersOrderFromHierarchy();
    QMimeData data;
    data.setData(LayersDragPayload::kMimeType, LayersDragPayload::write(entries));
    Canvas* target = project()->panel(1)->canvas(true);
    std::shared_ptr<Layer> targetRoot = target->getRootLayerGroup();
    // Adds plain layers until the count is reached. The flat order is refreshed on each pass,
    // because the condition reads the layer count anew; a canvas that already has enough layers is
    // left alone.
    const auto fill = [&](int count) {
        while (target->layerCount() < count) {
            targetRoot->children().push_front(std::make_shared<Layer>("Extra"));
            Layer::updateParents(targetRoot);
            target->updateLayersOrderFromHierarchy();
        }
    };
    // The three dropped layers count together: 124 + 3 = 127 is accepted, 125 + 3 = 128 is
    // refused. All three are refused then, not just the one that is too many.
    const struct {
        int layers;
        bool accepted;
    } rows[] = {{124, true}, {125, false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.layers);
        fill(row.layers);
        boxes.clear();
        undoBase = workspace.undoQueue().size();
        // x = 140 is frame 15, in the second panel. Layers go into the panel under the pointer, so
        // the index names that panel and not a gap.
        Drop over = dropOf(data, {140, 60});
        ASSERT_EQ(view()->dragAndDrop->dragMove(over), Qt::MoveAction);
        ASSERT_EQ(view()->panelDropIndex, 1);
        view()->dragAndDrop->drop(over);
        if (row.accepted) {
            EXPECT_EQ(target->layerCount(), row.layers + 3);
            EXPECT_EQ(steps(), 1u);
            // Back to 124 layers, so the next row needs just one more to reach its 125.
            undo();
        } else {
            EXPECT_EQ(target->layerCount(), row.layers);
            ASSERT_GE(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].title, "Error");
            EXPECT_EQ(boxes[0].text, "Panel Maximum Total Layers 128.");
            EXPECT_EQ(steps(), 0u);
        }
    }
}

TEST_F(QPanelTimelineAreaEditTest, ATrackDroppedOnTheFirstZoneMovesToTheTop)
{
    open({10});
    std::shared_ptr<Track> second = addTrack("Second");
    view()->repaint();
    QMimeData data;
    data.setData(TimelineDragPayload::kTrackMimeType, TimelineDragPayload::writeTrack(second->uuid()));
    // y = 110 lies between the end of the panel track at 105 and the first row at 125, so the zone
    // is the one above all tracks.
    Drop over = dropOf(data, {50, 25 + 70 + 10 + 5});
    ASSERT_EQ(view()->dragAndDrop->dragMove(over), Qt::MoveAction);
    EXPECT_EQ(view()->trackDropIndex, 0);
    EXPECT_TRUE(view()->trackDropMarker.isValid());
    view()->dragAndDrop->drop(over);
    EXPECT_EQ(track(0), second);
    // The drop must clear the index, so that no later drop works with a zone from this drag.
    EXPECT_EQ(view()->trackDropIndex, -1);
    undo();
    EXPECT_EQ(track(1), second);
}

TEST_F(QPanelTimelineAreaEditTest, DropsFromOutsideThisProgramAreRefusedWithAWarning)
{
    open({10, 10});
    std::shared_ptr<Clip> clip = addClip(track(0), 0, 1000000, 0);
    const std::vector<std::string> before = order();
    QMimeData data;
    data.setData(PanelDragPayload::kPanelsMimeType, PanelDragPayload::write(uuids({0})));
    data.setData(TimelineDragPayload::kClipsMimeType, TimelineDragPayload::writeClips({{track(0)->uuid(), clip->uuid()}}));
    // Set as if a drag had hovered before the third panel: a drop that got through would then
    // reorder the panels, and the comparison below would show it.
    view()->panelDropIndex = 2;
    boxes.clear();
    // Real drag events of another program's drag: they have no source here,
    // so the view takes no part in the drag and its drop never arrives.
    QDragEnterEvent enter(QPoint(180, 60), Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view(), &enter);
    EXPECT_FALSE(enter.isAccepted());
    QDropEvent event(QPointF(180, 60), Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    // The drop is sent even though the enter was not accepted, to show that it changes nothing and
    // raises no message.
    QCoreApplication::sendEvent(view(), &event);
    EXPECT_EQ(order(), before);
    EXPECT_TRUE(boxes.empty());

    // From inside, but where no handler takes it: the warning.
    view()->panelDropIndex = -1;
    // y = 300 is below the track row, which ends at 170, and the panel index was reset, so neither
    // of the two payloads finds a target.
    Drop nowhere = dropOf(data, {180, 300});
    view()->dragAndDrop->drop(nowhere);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, "Warning");
    EXPECT_EQ(boxes[0].text, "Drag & Drop type was not compatible.");
    EXPECT_EQ(order(), before);

    // A malformed payload from inside changes nothing either.
    QMimeData bad;
    bad.setData(TimelineDragPayload::kClipsMimeType, QByteArray("\xff\xff\xff\x7f", 4));
    Drop drop = dropOf(bad, {200, rowY(0)});
    view()->dragAndDrop->drop(drop);
    EXPECT_EQ(times(*clip), (Times{0, 1000000, 0}));
    EXPECT_EQ(steps(), 0u);
}

namespace {

// An entry of the application's asset table for a file, under a new key;
// removed again when the test ends.
class AssetTable {
public:
    // As a destructor this runs also when a failed ASSERT leaves the test early. The table belongs
    // to the application and would carry the entries into later tests.
    ~AssetTable()
    {
        for (const std::string& key : m_keys)
            Application::current()->assets().erase(key);
    }
    std::string add(AssetEntryType type, const std::string& path)
    {
        auto entry = std::make_shared<AssetEntry>();
        entry->type = type;
        entry->relativePath = path;
        // The number starts at 0 for each object, so two of these alive at once would write to the
        // same keys.
        const std::string key = "{timeline-asset-" + std::to_string(m_keys.size()) + "}";
        entry->filePath = key;
        Application::current()->assets()[key] = entry;
        m_keys.push_back(key);
        return key;
    }

private:
    std::vector<std::string> m_keys;
};

} // namespace

TEST_F(QPanelTimelineAreaEditTest, ImageAssetsBecomeLayersOfThePanelWithinTheLayerLimit)
{
    open({10, 10});
    AssetTable assets;
    std::vector<CanvasAssetsPayload::Entry> listed;
    for (int i = 0; i < 3; ++i) {
        const QString file = folder.path() + QString("/image%1.png").arg(i);
        QImage image(8, 8, QImage::Format_RGBA8888);
        // Each image gets a colour of its own: the red part is 0, 40 and 80.
        image.fill(QColor(40 * i, 100, 200));
        ASSERT_TRUE(image.save(file));
        listed.push_back({"Image", assets.add(AssetEntryTypeImage, file.toStdString())});
    }
    QMimeData data;
    data.setData(CanvasAssetsPayload::kMimeType, CanvasAssetsPayload::write(listed));
    Canvas* target = project()->panel(1)->canvas(true);
    std::shared_ptr<Layer> root = target->getRootLayerGroup();
    // The limit is the same as for dropped layers: 124 + 3 = 127 passes and 125 + 3 = 128 does
    // not.
    const struct {
        int layers;
        bool accepted;
    } rows[] = {{124, true}, {125, false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.layers);
        while (target->layerCount() < row.layers) {
            root->children().push_front(std::make_shared<Layer>("Extra"));
            Layer::updateParents(root);
            target->updateLayersOrderFromHierarchy();
        }
        boxes.clear();
        undoBase = workspace.undoQueue().size();
        Drop over = dropOf(data, {140, 60});
        ASSERT_EQ(view()->dragAndDrop->dragMove(over), Qt::MoveAction);
        ASSERT_EQ(view()->panelDropIndex, 1);
        view()->dragAndDrop->drop(over);
        if (row.accepted) {
            EXPECT_EQ(target->layerCount(), row.layers + 3);
            // Three images make three layers but one step, so one undo removes them together and
            // the next row starts from 124.
            ASSERT_EQ(steps(), 1u);
            EXPECT_EQ(lastLabel(), "Import Image Assets");
            undo();
            EXPECT_EQ(target->layerCount(), row.layers);
        } else {
            EXPECT_EQ(target->layerCount(), row.layers);
            ASSERT_GE(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].text, "Panel Maximum Total Layers 128.");
            EXPECT_EQ(steps(), 0u);
        }
    }
    // One image of its own payload type: a single step of its own.
    QMimeData single;
    // This payload carries the key alone, without the type name that an entry of the list has.
    single.setData(TimelineDragPayload::kAssetImageMimeType, TimelineDragPayload::writeAssetKey(listed[0].path));
    // x = 120 is frame 5, so the first panel is the target this time.
    Drop one = dropOf(single, {120, 60});
    ASSERT_EQ(view()->dragAndDrop->dragMove(one), Qt::MoveAction);
    EXPECT_EQ(view()->panelDropIndex, 0);
    const int before = project()->panel(0)->canvas(true)->layerCount();
    undoBase = workspace.undoQueue().size();
    view()->dragAndDrop->drop(one);
    EXPECT_EQ(project()->panel(0)->canvas(true)->layerCount(), before + 1);
    EXPECT_EQ(steps(), 1u);
}

TEST_F(QPanelTimelineAreaEditTest, APanelAssetIsAddedAtTheDropAndAnAssetsListIgnoresOtherTypes)
{
    open({10, 10});
    AssetTable assets;
    // The stored file of the second panel serves as the asset, so the copy has a real panel behind
    // it and has to get a uuid of its own.
    const std::string stored = project()->panel(1)->currentFilePath();
    ASSERT_FALSE(stored.empty());
    const std::string panelKey = assets.add(AssetEntryTypePanel, stored);
    const QString file = folder.path() + "/image.png";
    QImage image(8, 8, QImage::Format_RGBA8888);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(file));
    const std::string imageKey = assets.add(AssetEntryTypeImage, file.toStdString());
    QMimeData data;
    data.setData(CanvasAssetsPayload::kMimeType,
                 CanvasAssetsPayload::write({{"Panel", panelKey}, {"Image", imageKey}}));
    // Before the first panel.
    Drop over = dropOf(data, {108, 60});
    // x = 108 is 2 pixels left of the first panel, inside the zone that begins at 105.
    ASSERT_EQ(view()->dragAndDrop->dragMove(over), Qt::MoveAction);
    ASSERT_EQ(view()->panelDropIndex, 0);
    boxes.clear();
    // Kept from before the drop, because uuid(i) reads the present order and the new panel shifts
    // it.
    const std::vector<std::string> first = {uuid(0), uuid(1)};
    view()->dragAndDrop->drop(over);
    ASSERT_EQ(project()->panelCount(), 3u);
    ASSERT_GE(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "1 Assets ignored.\n\nUnsupported type for destination.");
    // A copy with its own uuid after the first panel, made current; the
    // image was not imported.
    const std::string copy = uuid(1);
    EXPECT_NE(copy, first[1]);
    EXPECT_EQ(uuid(2), first[1]);
    EXPECT_EQ(project()->currentPanelUuid(), copy);
    // The first panel has as many layers as the one that was second, so the image in the list was
    // skipped and not imported into its neighbour.
    EXPECT_EQ(project()->panel(0)->canvas(true)->layerCount(), project()->panel(2)->canvas(true)->layerCount());

    // A malformed key is refused whole.
    QMimeData bad;
    // The length is passed because the key holds a null byte: without it the array would end
    // there, after "{key}", and the text behind it would not be tested.
    bad.setData(TimelineDragPayload::kAssetPanelMimeType, QByteArray("{key}\0more", 10));
    Drop refused = dropOf(bad, {108, 60});
    view()->dragAndDrop->dragMove(refused);
    view()->dragAndDrop->drop(refused);
    EXPECT_EQ(project()->panelCount(), 3u);
}

TEST_F(QPanelTimelineAreaEditTest, AClickSelectsAClipAndAClickOnASelectedClipOrOnNothingClearsTheSelection)
{
    open({200});
    std::shared_ptr<Clip> a = addClip(track(0), 1000000, 2000000, 0);
    std::shared_ptr<Clip> b = addClip(track(0), 3000000, 4000000, 0);
    tool(PanelTimelineToolCursor);
    // Empty strings in the selection are left out, so a cleared selection compares as empty
    // however it is stored.
    const auto selected = [&] {
        std::vector<std::string> out;
        for (const std::string& uuid : track(0)->selectedClips())
            if (!uuid.empty())
                out.push_back(uuid);
        return out;
    };
    const auto click = [&](int x) {
        send(QEvent::MouseButtonPress, {x, rowY(0)}, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, {x, rowY(0)}, Qt::NoButton);
    };
    // The clips begin at x = 158 and 254, and the clicks fall 10 pixels inside. A click on the
    // other clip replaces the selection instead of adding to it.
    click(timeX(1000000) + 10);
    EXPECT_EQ(selected(), std::vector<std::string>{a->uuid()});
    click(timeX(3000000) + 10);
    EXPECT_EQ(selected(), std::vector<std::string>{b->uuid()});
    click(timeX(3000000) + 10);
    EXPECT_TRUE(selected().empty());
    click(timeX(1000000) + 10);
    ASSERT_EQ(selected(), std::vector<std::string>{a->uuid()});
    // Empty clip area with a selection somewhere: cleared.
    click(timeX(2500000));
    EXPECT_TRUE(selected().empty());
    // With nothing selected, a click on the empty area has nothing to clear and must not add a
    // step.
    const size_t made = steps();
    click(timeX(2500000));
    EXPECT_EQ(steps(), made);
}

namespace {

// A one-second 16-bit mono WAV file of a quiet tone.
bool writeWav(const QString& path)
{
    const int rate = 44100, samples = rate;
    QByteArray pcm;
    for (int i = 0; i < samples; ++i) {
        // A ramp from -2000 to 1960 that repeats after 100 samples, about 441 times a second.
        // Being far below the 16-bit range, it cannot overflow.
        const qint16 v = qint16((i % 100) * 40 - 2000);
        pcm.append(char(v & 0xff)).append(char((v >> 8) & 0xff));
    }
    // The bytes are laid out by hand with the lowest first, as WAV requires, so the result does
    // not depend on the byte order of the machine.
    const auto u32 = [](quint32 v) {
        const char b[4] = {char(v & 0xff), char((v >> 8) & 0xff), char((v >> 16) & 0xff), char(v >> 24)};
        return QByteArray(b, 4);
    };
    const auto u16 = [](quint16 v) {
        const char b[2] = {char(v & 0xff), char(v >> 8)};
        return QByteArray(b, 2);
    };
    // 36 is the part of the header counted by the RIFF size: 4 for "WAVE", 24 for the format chunk
    // and 8 for the head of the data chunk. The format says PCM, one channel, 2 bytes per sample
    // and 16 bits.
    QByteArray wav = QByteArray("RIFF") + u32(36 + pcm.size()) + "WAVEfmt " + u32(16) + u16(1) + u16(1) + u32(rate) +
                     u32(rate * 2) + u16(2) + u16(16) + "data" + u32(pcm.size()) + pcm;
    QFile file(path);
    // Success needs the whole content written, so a partial write counts as a failure.
    return file.open(QIODevice::WriteOnly) && file.write(wav) == wav.size();
}

} // namespace

TEST_F(QPanelTimelineAreaEditTest, AnAudioAssetBecomesAClipOnceItsLengthIsKnownAndTrimsWhatItCovers)
{
    open({300});
    // At 25 frames per second the drop at frame 25 is exactly one second, which the expected times
    // below use.
    project()->settings()->setFramesPerSecond(25);
    const QString file = folder.path() + "/tone.wav";
    ASSERT_TRUE(writeWav(file));
    AssetTable assets;
    const std::string key = assets.add(AssetEntryTypeAudio, file.toStdString());
    std::shared_ptr<Clip> existing = addClip(track(0), 500000, 3000000, 0);
    QMimeData data;
    data.setData(TimelineDragPayload::kAssetAudioMimeType, QByteArray::fromStdString(key));
    // 20 pixels left of the pointer is the clip's start: frame 25 at w = 2.
    const QPoint at(110 + 50 + 20, rowY(0));
    // The length is learnt on the pool; until then the row is no target.
    Drop first = dropOf(data, at);
    EXPECT_EQ(view()->dragAndDrop->dragMove(first), Qt::IgnoreAction);
    // qWaitFor() keeps the event loop running, so the answer from the pool can arrive. The hover
    // is repeated with a new drop each time, as a pointer held over the row would do, for at most
    // 20 seconds.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            Drop again = dropOf(data, at);
            return view()->dragAndDrop->dragMove(again) == Qt::MoveAction;
        },
        20000));
    const long long length = view()->dragAndDrop->audioAssetDuration(key);
    // The decoded length may differ a little from one second, so 30 ms are allowed, and the checks
    // that follow use the length that was found.
    EXPECT_NEAR(double(length), 1000000.0, 30000.0);
    ASSERT_EQ(view()->dropIndicators.size(), 1u);
    EXPECT_EQ(view()->dropIndicators[0].left(), at.x() - 20);
    EXPECT_EQ(view()->markerLineX, at.x() - 20);

    Drop drop = dropOf(data, at);
    view()->dragAndDrop->drop(drop);
    ASSERT_EQ(steps(), 1u);
    EXPECT_EQ(lastLabel(), "Import Timeline Clip");
    // The dropped clip lies inside the one already there, so the track holds the left rest, the
    // new clip and the right rest.
    ASSERT_EQ(track(0)->clips().size(), 3u);
    std::shared_ptr<Clip> made;
    // The uuid of the new clip is not known here, so it is found by its start at one second; the
    // right rest begins later.
    for (const std::string& uuid : track(0)->clips())
        if (uuid != existing->uuid() && project()->clip(uuid)->timelineIn() == 1000000)
            made = project()->clip(uuid);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->timelineOut(), 1000000 + length);
    EXPECT_EQ(times(*existing), (Times{500000, 999999, 0}));
    // One undo removes the new clip and joins the two rests again under the old clip.
    undo();
    ASSERT_EQ(track(0)->clips().size(), 1u);
    EXPECT_EQ(times(*existing), (Times{500000, 3000000, 0}));

    // A key of no audio asset: no target, and the drop is refused.
    QMimeData other;
    other.setData(TimelineDragPayload::kAssetAudioMimeType, QByteArray("{not an asset}"));
    Drop none = dropOf(other, at);
    // A key without an entry is no target, and the drop ends in the general warning and not in a
    // message about the sound.
    EXPECT_EQ(view()->dragAndDrop->dragMove(none), Qt::IgnoreAction);
    boxes.clear();
    view()->dragAndDrop->drop(none);
    EXPECT_EQ(steps(), 0u);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Drag & Drop type was not compatible.");
}

TEST_F(QPanelTimelineAreaEditTest, AnAudioAssetThatCannotBeHeardIsRefusedWithOneMessageAndNoStep)
{
    open({300});
    project()->settings()->setFramesPerSecond(25);
    AssetTable assets;
    // A file named as sound that holds none, and one that has gone.
    const QString broken = folder.path() + "/broken.wav";
    {
        QFile file(broken);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(4096, 'x'));
    }
    struct Case {
        QString path;
        std::string text;
    };
    // The two files differ in when the answer is known. The broken one has to be opened first, so
    // its first hover is ignored; the absent one is known at once, so its first hover is already
    // taken.
    for (const Case& c :
         {Case{broken, "The audio file \"broken.wav\" was not placed on the track: it holds no sound this program "
                       "can decode."},
          Case{folder.path() + "/gone.wav",
               "The audio file \"gone.wav\" was not placed on the track: the file cannot be found."}}) {
        SCOPED_TRACE(c.path.toStdString());
        const std::string key = assets.add(AssetEntryTypeAudio, c.path.toStdString());
        QMimeData data;
        data.setData(TimelineDragPayload::kAssetAudioMimeType, QByteArray::fromStdString(key));
        // Over the track, once the drag has learnt that the file is no sound,
        // the row takes the drop (else the drop never comes), with no box.
        // The first hover starts the opening; a file that is not there is
        // known at once.
        Drop hover = dropOf(data, QPoint(110 + 50 + 20, rowY(0)));
        EXPECT_EQ(view()->dragAndDrop->dragMove(hover), c.path == broken ? Qt::IgnoreAction : Qt::MoveAction);
        // A duration of 0 means that the answer is still open, -1 that there is no sound to play,
        // and a positive value is the length.
        ASSERT_TRUE(QTest::qWaitFor([&] { return view()->dragAndDrop->audioAssetDuration(key) != 0; }, 20000));
        EXPECT_EQ(view()->dragAndDrop->audioAssetDuration(key), -1);
        Drop learnt = dropOf(data, QPoint(110 + 50 + 20, rowY(0)));
        EXPECT_EQ(view()->dragAndDrop->dragMove(learnt), Qt::MoveAction);
        // The row takes the drop just so that the refusal can be explained, so neither an
        // indicator nor a marker line promises a place for a clip.
        EXPECT_TRUE(view()->dropIndicators.empty());
        EXPECT_EQ(view()->markerLineX, -1);
        // Off every row it is refused there as any drag is.
        Drop above = dropOf(data, QPoint(110 + 50 + 20, 2));
        // y = 2 is in the header, above all rows.
        EXPECT_EQ(view()->dragAndDrop->dragMove(above), Qt::IgnoreAction);
        Drop drop = dropOf(data, QPoint(110 + 50 + 20, rowY(0)));
        boxes.clear();
        view()->dragAndDrop->drop(drop);
        // The hover answered with a move, but the drop itself must end as ignored, with one
        // message that names the file and the cause.
        EXPECT_EQ(drop.action, Qt::IgnoreAction);
        EXPECT_EQ(steps(), 0u);
        EXPECT_TRUE(track(0)->clips().empty());
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text.toStdString(), c.text);
    }
}

TEST_F(QPanelTimelineAreaEditTest, AnAudioAssetThatIsAPipeIsRefusedAndMakesNothing)
{
    open({300});
    // A pipe nobody writes to: opening it the usual way would wait for ever.
    const QString pipe = folder.path() + "/stalled.wav";
    // The name ends like that of a sound file, so what the path is has to be found out from the
    // file itself. The mode 0600 lets its owner read and write it.
    ASSERT_EQ(mkfifo(pipe.toLocal8Bit().constData(), 0600), 0);
    AssetTable assets;
    const std::string key = assets.add(AssetEntryTypeAudio, pipe.toStdString());
    QMimeData data;
    data.setData(TimelineDragPayload::kAssetAudioMimeType, QByteArray::fromStdString(key));
    const QPoint at(110 + 50 + 20, rowY(0));
    // The hover starts the opening, which refuses the pipe at once; its
    // answer then reaches the drag: no sound.
    Drop hover = dropOf(data, at);
    // Unlike the absent file, the pipe exists, so the first hover cannot answer yet.
    EXPECT_EQ(view()->dragAndDrop->dragMove(hover), Qt::IgnoreAction);
    ASSERT_TRUE(QTest::qWaitFor([&] { return view()->dragAndDrop->audioAssetDuration(key) != 0; }, 20000));
    EXPECT_EQ(view()->dragAndDrop->audioAssetDuration(key), -1);
    Drop drop = dropOf(data, at);
    boxes.clear();
    view()->dragAndDrop->drop(drop);
    EXPECT_EQ(drop.action, Qt::IgnoreAction);
    EXPECT_EQ(steps(), 0u);
    EXPECT_TRUE(track(0)->clips().empty());
    // The refusal must also leave no clip data behind in the project under the path of the pipe.
    EXPECT_EQ(project()->clipData(pipe.toStdString()), nullptr);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text.toStdString(),
              "The audio file \"stalled.wav\" was not placed on the track: it holds no sound this program can decode.");
    ::unlink(pipe.toLocal8Bit().constData());
}

} // namespace QPanelTimelineAreaEditTestCases
