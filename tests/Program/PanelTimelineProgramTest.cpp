// The Panel Timeline palette in the real program, driven from outside: a
// saved project of three panels opened from the command line, the
// "Editing Timeline" layout chosen from the workspace box, where the palette
// shows the timeline; its mode buttons switch between the strip and the
// timeline, and Project > "New Audio Track..." adds a row to the timeline.
// The palette's parts are found through the accessibility bus: the strip
// has one scroll bar, the timeline two.

#include "AccessibleWidgets.h"
#include "QuarvelProcess.h"
#include "StageProgram.h"

#include "Core/Panel.h"
#include "Core/Project.h"
#include "Core/ProjectSettings.h"
#include "Core/SimpleImage.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace PanelTimelineProgramTestCases {

namespace {

const int kTimeoutMs = 60000;
const int kWidgetTimeoutMs = 15000;

// A project folder with three saved panels, written with the document model;
// with durations, under custom timing with those frames.
std::string makeProject(const QString& folder, const std::vector<int>& durations = {})
{
    QDir().mkpath(folder + "/Panels");
    const std::string file = (folder + "/Story.zqz").toStdString();
    Project project(320, 180);
    project.setCurrentFilePath(file);
    SimpleImage white(320, 180, 4);
    std::fill(white.data, white.data + size_t(320) * 180 * 4, static_cast<unsigned char>(255));
    std::string errors;
    for (const char* name : {"P1", "P2", "P3"}) {
        auto panel = std::make_shared<Panel>(name, 320, 180, nullptr);
        panel->setPreviewImageCompressed(white.compressJPEG(90));
        EXPECT_TRUE(panel->saveAs(errors, name, (folder + "/Panels/" + name + ".zqn").toStdString(), false))
            << errors;
        if (durations.size() > project.panelCount())
            project.settings()->setCustomTimingPanelDuration(panel->uuid(), durations[project.panelCount()]);
        project.panelPushBack(panel);
    }
    if (!durations.empty())
        project.settings()->setPlaybackType(ProjectPlaybackTypeCustom);
    EXPECT_TRUE(project.save(errors, false, false)) << errors;
    return file;
}

class Screen {
public:
    Screen(QuarvelProcess& quarvel, const AccessibleWidgets& widgets) : m_quarvel(quarvel), m_widgets(widgets) {}

    QList<AccessibleWidget> showing() const { return m_widgets.showing(m_quarvel.pid()); }
    QString describe() const { return describeWidgets(showing()); }

    // The first showing widget that matches, once it is on the screen.
    AccessibleWidget waitFor(const std::function<bool(const AccessibleWidget&)>& matches,
                             int timeoutMs = kWidgetTimeoutMs)
    {
        AccessibleWidget found;
        m_quarvel.pollUntil(
            [&] {
                const QList<AccessibleWidget> all = showing();
                const int at = findWidget(all, matches);
                if (at >= 0 && !all[at].extents.isEmpty())
                    found = all[at];
                return !found.extents.isEmpty();
            },
            timeoutMs);
        return found;
    }

    // The Panel Timeline palette: the frame that holds its "Thumbnails" mode
    // button (the button shows a picture; that is its name); -1 while it is
    // not shown.
    static int palette(const QList<AccessibleWidget>& all)
    {
        const int mode = findWidget(all, [](const AccessibleWidget& w) { return w.name == "Thumbnails"; });
        for (int i = mode - 1; mode >= 0 && i >= 0; --i)
            if (all[i].role == "frame" && all[i].depth < all[mode].depth && all[i].extents.contains(all[mode].extents))
                return i;
        return -1;
    }
    QRect paletteExtents() const
    {
        const QList<AccessibleWidget> all = showing();
        const int at = palette(all);
        return at < 0 ? QRect() : all[at].extents;
    }
    // The scroll bars shown inside the palette.
    int paletteScrollBars() const
    {
        const QList<AccessibleWidget> all = showing();
        const int at = palette(all);
        if (at < 0)
            return -1;
        int bars = 0;
        for (int i = at + 1; i < all.size() && all[i].depth > all[at].depth; ++i)
            bars += all[i].role == "scroll bar" && all[at].extents.contains(all[i].extents);
        return bars;
    }
    bool waitForScrollBars(int count)
    {
        return m_quarvel.pollUntil([&] { return paletteScrollBars() == count; }, kWidgetTimeoutMs);
    }

    bool waitForLog(const QString& line, int count)
    {
        return m_quarvel.pollUntil([&] { return m_quarvel.standardError().count(line) >= count; }, kTimeoutMs);
    }

private:
    QuarvelProcess& m_quarvel;
    const AccessibleWidgets& m_widgets;
};

bool named(const AccessibleWidget& w, const QString& role, const QString& name)
{
    return w.role == role && w.name == name;
}

// The workspace box, then "Editing Timeline" in its list; false when either
// did not show.
bool chooseEditingTimeline(QuarvelProcess& quarvel, Screen& screen)
{
    const AccessibleWidget box =
        screen.waitFor([](const AccessibleWidget& w) { return named(w, "combo box", "Canvas Drawing"); });
    if (box.extents.isEmpty())
        return false;
    quarvel.click(box.extents.center());
    const AccessibleWidget entry = screen.waitFor(
        [](const AccessibleWidget& w) { return named(w, "list item", "Editing Timeline"); }, kTimeoutMs);
    return !entry.extents.isEmpty() && quarvel.clickInPopup(entry.extents.center(), kTimeoutMs);
}

} // namespace

TEST(PanelTimelineProgramTest, TheEditLayoutShowsTheTimelineItsModesSwitchAndANewTrackAddsARow)
{
    SKIP_WITHOUT_PROGRAM();
    QString reason;
    if (!AccessibleWidgets::canRun(reason))
        GTEST_SKIP() << reason.toStdString();
    QuarvelProcess quarvel;
    const std::string file = makeProject(quarvel.home() + "/Story");
    AccessibleWidgets widgets;
    ASSERT_TRUE(widgets.start(quarvel.environment(), reason)) << reason.toStdString();
    quarvel.start({QString::fromStdString(file)});
    Screen screen(quarvel, widgets);
    QString window = quarvel.waitForWindow("Story.zqz", kTimeoutMs);
    ASSERT_FALSE(window.isEmpty()) << quarvel.standardError().toStdString();

    ASSERT_TRUE(chooseEditingTimeline(quarvel, screen)) << screen.describe().toStdString();
    ASSERT_TRUE(screen.waitForLog("SHOW PALETTE! Edit : Panel Timeline", 1)) << quarvel.standardError().toStdString();
    EXPECT_TRUE(screen.waitForScrollBars(2)) << screen.describe().toStdString();

    // The mode buttons: the strip, then the timeline again.
    const AccessibleWidget strip = screen.waitFor([](const AccessibleWidget& w) { return w.name == "Thumbnails"; });
    ASSERT_FALSE(strip.extents.isEmpty()) << screen.describe().toStdString();
    quarvel.click(strip.extents.center());
    EXPECT_TRUE(screen.waitForScrollBars(1)) << screen.describe().toStdString();
    const AccessibleWidget timeline = screen.waitFor([](const AccessibleWidget& w) { return w.name == "Timeline"; });
    ASSERT_FALSE(timeline.extents.isEmpty());
    quarvel.click(timeline.extents.center());
    ASSERT_TRUE(screen.waitForScrollBars(2)) << screen.describe().toStdString();

    // Project > "New Audio Track...", accepted with its proposed label: the
    // new track's row shows in the timeline's side bar.
    const QRect palette = screen.paletteExtents();
    ASSERT_FALSE(palette.isEmpty());
    // The second track's row: below the header (25), the panel track (70 and
    // a gap of 20) and the first track (45 and 10), 10 pixels scrolled in;
    // its label box differs from the bare side bar along the same column.
    const AccessibleWidget bars = screen.waitFor([&](const AccessibleWidget& w) {
        return w.role == "scroll bar" && palette.contains(w.extents) && w.extents.height() > w.extents.width();
    });
    ASSERT_FALSE(bars.extents.isEmpty()) << screen.describe().toStdString();
    const int row = bars.extents.top() + 10 + 25 + 70 + 20 + 55;
    const int x = palette.left() + 40;
    const auto secondRowShown = [&] {
        const QList<quint32> labelBox = quarvel.screenRow(x, row + 5, 1);
        const QList<quint32> below = quarvel.screenRow(x, row + 45 + 5, 1);
        return !labelBox.isEmpty() && !below.isEmpty() && labelBox.first() != below.first();
    };
    ASSERT_FALSE(secondRowShown()) << "the project has one track";
    const AccessibleWidget project = screen.waitFor([](const AccessibleWidget& w) { return w.name == "Project"; });
    ASSERT_FALSE(project.extents.isEmpty()) << screen.describe().toStdString();
    quarvel.click(project.extents.center());
    const AccessibleWidget add = screen.waitFor([](const AccessibleWidget& w) { return w.name == "New Audio Track..."; });
    ASSERT_FALSE(add.extents.isEmpty()) << screen.describe().toStdString();
    ASSERT_TRUE(quarvel.clickInPopup(add.extents.center(), kTimeoutMs)) << screen.describe().toStdString();
    QString dialog;
    ASSERT_TRUE(quarvel.pollUntil(
        [&] {
            const QStringList found = quarvel.visibleWindows("New Audio Track:");
            dialog = found.isEmpty() ? QString() : found.first();
            return !dialog.isEmpty();
        },
        kTimeoutMs));
    const AccessibleWidget ok = screen.waitFor([](const AccessibleWidget& w) { return named(w, "push button", "OK"); });
    ASSERT_FALSE(ok.extents.isEmpty()) << screen.describe().toStdString();
    quarvel.click(ok.extents.center());
    ASSERT_TRUE(screen.waitForLog("Run Command: \"Add Audio Track\"", 1)) << quarvel.standardError().toStdString();
    EXPECT_TRUE(quarvel.pollUntil([&] { return quarvel.visibleWindows("New Audio Track:").isEmpty(); }, kTimeoutMs));
    EXPECT_TRUE(quarvel.pollUntil(secondRowShown, kTimeoutMs));
    quarvel.requestClose(window);
    quarvel.waitForExit(1000);
}

// A text file named as sound in the project's asset library, dragged from
// the Asset Libraries palette onto the timeline's audio track: nothing is
// placed, and one "Warning" box names the file and why.
TEST(PanelTimelineProgramTest, ASoundFileThatCannotBeReadDroppedOnATrackSaysWhyOnce)
{
    SKIP_WITHOUT_PROGRAM();
    QString reason;
    if (!AccessibleWidgets::canRun(reason))
        GTEST_SKIP() << reason.toStdString();
    QuarvelProcess quarvel;
    const QString folder = quarvel.home() + "/Story";
    const std::string file = makeProject(folder);
    ASSERT_TRUE(QDir().mkpath(folder + "/Assets"));
    {
        QFile bad(folder + "/Assets/bad.wav");
        ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
        bad.write(QByteArray(4096, 'x'));
    }
    AccessibleWidgets widgets;
    ASSERT_TRUE(widgets.start(quarvel.environment(), reason)) << reason.toStdString();
    quarvel.start({QString::fromStdString(file)});
    Screen screen(quarvel, widgets);
    const QString window = quarvel.waitForWindow("Story.zqz", kTimeoutMs);
    ASSERT_FALSE(window.isEmpty()) << quarvel.standardError().toStdString();
    ASSERT_TRUE(screen.waitForLog("QWorkspaceWidget::openProject DONE!", 1)) << quarvel.standardError().toStdString();

    // The "Editing Timeline" layout: the timeline, and the Asset Libraries
    // palette beside the canvas.
    ASSERT_TRUE(chooseEditingTimeline(quarvel, screen)) << screen.describe().toStdString();
    ASSERT_TRUE(screen.waitForScrollBars(2)) << screen.describe().toStdString();
    const AccessibleWidget library = screen.waitFor(
        [](const AccessibleWidget& w) { return w.name == "Current Project's Asset Library"; }, kTimeoutMs);
    ASSERT_FALSE(library.extents.isEmpty()) << screen.describe().toStdString();
    quarvel.click(library.extents.center());
    quarvel.click(library.extents.center());
    const AccessibleWidget asset =
        screen.waitFor([](const AccessibleWidget& w) { return w.name == "bad.wav"; }, kTimeoutMs);
    ASSERT_FALSE(asset.extents.isEmpty()) << screen.describe().toStdString();

    // The first track's row: below the header (25), the panel track (70) and
    // a gap of 20, 10 pixels scrolled in; its middle, right of the side bar.
    const QRect palette = screen.paletteExtents();
    ASSERT_FALSE(palette.isEmpty());
    const AccessibleWidget bars = screen.waitFor([&](const AccessibleWidget& w) {
        return w.role == "scroll bar" && palette.contains(w.extents) && w.extents.height() > w.extents.width();
    });
    ASSERT_FALSE(bars.extents.isEmpty()) << screen.describe().toStdString();
    const QPoint track(palette.left() + palette.width() / 2, bars.extents.top() + 10 + 25 + 70 + 20 + 22);
    // Along the row for a while before the release: the first move over it
    // has the file opened on the side, the later ones learn that it is no
    // sound.
    QList<QPoint> path;
    const QPoint start = asset.extents.center();
    for (int step = 0; step <= 20; ++step)
        path << start + (track - start) * step / 20;
    for (int step = 1; step <= 30; ++step)
        path << track + QPoint(step * 3, 0);
    quarvel.drag(path);

    const QString text = "The audio file \"bad.wav\" was not placed on the track: it holds no sound this program "
                         "can decode.";
    const AccessibleWidget message = screen.waitFor(
        [&](const AccessibleWidget& w) { return w.name == text || w.text == text; }, kTimeoutMs);
    ASSERT_FALSE(message.extents.isEmpty()) << screen.describe().toStdString() << quarvel.standardError().toStdString();
    EXPECT_EQ(quarvel.visibleWindows("Warning").size(), 1);
    StageProgram::screenshot("refused-sound-drop");
    const AccessibleWidget ok = screen.waitFor([](const AccessibleWidget& w) { return named(w, "push button", "OK"); });
    ASSERT_FALSE(ok.extents.isEmpty()) << screen.describe().toStdString();
    quarvel.click(ok.extents.center());
    EXPECT_TRUE(quarvel.pollUntil([&] { return quarvel.visibleWindows("Warning").isEmpty(); }, kTimeoutMs));
    EXPECT_EQ(quarvel.standardError().count("Run Command: \"Import Timeline Clip\""), 0);
    quarvel.requestClose(window);
    quarvel.waitForExit(1000);
}

TEST(PanelTimelineProgramTest, EachTimelineToolEditsThePanelTrackAndEditUndoPutsItBack)
{
    SKIP_WITHOUT_PROGRAM();
    QString reason;
    if (!AccessibleWidgets::canRun(reason))
        GTEST_SKIP() << reason.toStdString();
    QuarvelProcess quarvel;
    // At zoom 2 the cells are 40, 40 and 1200 pixels wide: wider than the view.
    const std::string file = makeProject(quarvel.home() + "/Story", {20, 20, 600});
    AccessibleWidgets widgets;
    ASSERT_TRUE(widgets.start(quarvel.environment(), reason)) << reason.toStdString();
    quarvel.start({QString::fromStdString(file)});
    Screen screen(quarvel, widgets);
    QString window = quarvel.waitForWindow("Story.zqz", kTimeoutMs);
    ASSERT_FALSE(window.isEmpty()) << quarvel.standardError().toStdString();
    const AccessibleWidget box =
        screen.waitFor([](const AccessibleWidget& w) { return named(w, "combo box", "Canvas Drawing"); });
    ASSERT_FALSE(box.extents.isEmpty()) << screen.describe().toStdString();
    quarvel.click(box.extents.center());
    const AccessibleWidget entry = screen.waitFor(
        [](const AccessibleWidget& w) { return named(w, "list item", "Editing Timeline"); }, kTimeoutMs);
    ASSERT_FALSE(entry.extents.isEmpty()) << screen.describe().toStdString();
    ASSERT_TRUE(quarvel.clickInPopup(entry.extents.center(), kTimeoutMs)) << screen.describe().toStdString();
    ASSERT_TRUE(screen.waitForLog("SHOW PALETTE! Edit : Panel Timeline", 1)) << quarvel.standardError().toStdString();
    ASSERT_TRUE(screen.waitForScrollBars(2)) << screen.describe().toStdString();

    // The view's corner: the left of its horizontal scroll bar, the top of
    // its vertical one.
    const QRect palette = screen.paletteExtents();
    const AccessibleWidget vertical = screen.waitFor([&](const AccessibleWidget& w) {
        return w.role == "scroll bar" && palette.contains(w.extents) && w.extents.height() > w.extents.width();
    });
    const AccessibleWidget horizontal = screen.waitFor([&](const AccessibleWidget& w) {
        return w.role == "scroll bar" && palette.contains(w.extents) && w.extents.width() > w.extents.height();
    });
    ASSERT_FALSE(vertical.extents.isEmpty() || horizontal.extents.isEmpty()) << screen.describe().toStdString();
    const QPoint origin(horizontal.extents.left(), vertical.extents.top());
    // The panel track's middle row, and x of a frame: 110 + 2 × frame.
    const auto at = [&](int frame) { return origin + QPoint(110 + 2 * frame, 60); };

    const auto chooseTool = [&](const char* text) {
        const AccessibleWidget button = screen.waitFor([&](const AccessibleWidget& w) { return w.name == text; });
        EXPECT_FALSE(button.extents.isEmpty()) << text << screen.describe().toStdString();
        quarvel.click(button.extents.center());
    };
    const auto undoFromTheEditMenu = [&](const QString& label) {
        const AccessibleWidget edit = screen.waitFor([](const AccessibleWidget& w) { return w.name == "Edit"; });
        EXPECT_FALSE(edit.extents.isEmpty()) << screen.describe().toStdString();
        quarvel.click(edit.extents.center());
        const AccessibleWidget undo = screen.waitFor(
            [&](const AccessibleWidget& w) { return w.name.startsWith("Undo") && w.name.contains(label); });
        EXPECT_FALSE(undo.extents.isEmpty()) << screen.describe().toStdString();
        EXPECT_TRUE(quarvel.clickInPopup(undo.extents.center(), kTimeoutMs)) << screen.describe().toStdString();
    };
    // What the panel track shows, right of the playhead at frame 0; sampled
    // after a click on the empty part of the sidebar, so that no marker
    // line of a hovered edge is shown.
    const QPoint away(origin.x() + 50, vertical.extents.bottom() - 10);
    const auto panelTrack = [&] { return quarvel.screenRow(origin.x() + 115, origin.y() + 60, 600); };
    const struct {
        const char* tool;
        QList<QPoint> drag;
        const char* command;
        int count;  // of that command so far
    } rows[] = {
        {"Ripple", {at(20), at(22), at(26), at(30)}, "Panel Timeline Retiming", 1},
        {"Roll", {at(20), at(18), at(14), at(10)}, "Panel Timeline Retiming", 2},
        {"Razor", {at(100), at(110), at(120)}, "Duplicate Panels", 1},
    };
    int commands = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.tool);
        chooseTool(row.tool);
        quarvel.click(away);
        const QList<quint32> before = panelTrack();
        quarvel.drag(row.drag);
        ++commands;
        ASSERT_TRUE(screen.waitForLog("Run Command: \"" + QString(row.command) + "\"", row.count))
            << quarvel.standardError().toStdString();
        quarvel.click(away);
        EXPECT_TRUE(quarvel.pollUntil([&] { return panelTrack() != before; }, kTimeoutMs));
        undoFromTheEditMenu(row.command);
        ASSERT_TRUE(screen.waitForLog("undoCommand ", commands)) << quarvel.standardError().toStdString();
        EXPECT_TRUE(quarvel.pollUntil([&] { return panelTrack() == before; }, kTimeoutMs));
    }
    // The move tool: a click selects the panel under it, and Undo selects
    // the first again.
    chooseTool("Cursor");
    quarvel.click(at(30));
    ASSERT_TRUE(screen.waitForLog("Run Command: \"Select Panels\"", 1)) << quarvel.standardError().toStdString();
    undoFromTheEditMenu("Select Panels");
    ASSERT_TRUE(screen.waitForLog("undoCommand ", commands + 1)) << quarvel.standardError().toStdString();
    // A real drag of the long third panel to the start of the timeline puts
    // it first; Undo puts it back.
    QList<QPoint> path;
    for (int frame = 300; frame >= 0; frame -= 5)
        path.append(at(frame));
    quarvel.drag(path);
    ASSERT_TRUE(screen.waitForLog("Run Command: \"Reorder Panels\"", 1)) << quarvel.standardError().toStdString();
    undoFromTheEditMenu("Reorder Panels");
    ASSERT_TRUE(screen.waitForLog("undoCommand ", commands + 2)) << quarvel.standardError().toStdString();

    // The hand pans the wide panel track: the ruler moves under the pointer.
    chooseTool("Hand");
    const QList<quint32> before = quarvel.screenRow(origin.x() + 300, origin.y() + 20, 200);
    quarvel.drag({at(300), at(290), at(270), at(250), at(230)});
    EXPECT_TRUE(quarvel.pollUntil([&] { return quarvel.screenRow(origin.x() + 300, origin.y() + 20, 200) != before; },
                                  kTimeoutMs));
    quarvel.requestClose(window);
    quarvel.waitForExit(1000);
}

} // namespace PanelTimelineProgramTestCases
