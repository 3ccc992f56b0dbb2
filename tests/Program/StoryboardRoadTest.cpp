// A storyboard artist's first session in the real program, driven from
// outside as a user drives it: New Project from the menu shortcut at 24
// frames per second, a brush stroke partly erased with the eraser, a new
// layer painted and given half opacity and Multiply in the Canvas Layers
// palette, strokes on two more panels added with Ctrl+N, undo and redo, the
// last panel dragged to the front in the Panel Organiser, save, close the
// window, start again with the project. The palettes' controls are found on
// the screen through the accessibility bus, as a screen reader finds them.
// The saved files are then read back with the project's own loaders and
// compared with what was done.

#include "AccessibleWidgets.h"
#include "QuarvelProcess.h"

#include "Core/Canvas.h"
#include "Core/Layer.h"
#include "Core/Panel.h"
#include "Core/Project.h"
#include "Core/ProjectSettings.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <map>
#include <string>
#include <vector>

namespace StoryboardRoadTestCases {

namespace {

const int kTimeoutMs = 60000;
// A widget that has not shown by then is not coming.
const int kWidgetTimeoutMs = 15000;

// The box around every pixel with alpha of a bitmap layer, and the highest
// alpha of each column.
struct PaintedBox {
    int minX = INT_MAX, minY = INT_MAX, maxX = -1, maxY = -1;
    long count = 0;
    std::vector<int> columnAlpha;
    int width() const { return count ? maxX - minX + 1 : 0; }
    int height() const { return count ? maxY - minY + 1 : 0; }
    // Between the first and the last column of at least half alpha (the
    // soft ends of a stroke are not gaps): the longest run of columns below
    // half, and the lowest alpha of a column.
    int widestGap() const {
        int widest = 0, run = 0;
        for (int x = firstSolid(); x >= 0 && x <= lastSolid(); ++x) {
            run = columnAlpha[size_t(x)] >= 128 ? 0 : run + 1;
            widest = std::max(widest, run);
        }
        return widest;
    }
    int lowestColumnAlpha() const {
        int lowest = 255;
        for (int x = firstSolid(); x >= 0 && x <= lastSolid(); ++x)
            lowest = std::min(lowest, columnAlpha[size_t(x)]);
        return lowest;
    }
    int firstSolid() const {
        for (int x = minX; x <= maxX && count; ++x) {
            if (columnAlpha[size_t(x)] >= 128)
                return x;
        }
        return -1;
    }
    int lastSolid() const {
        for (int x = maxX; x >= minX && count; --x) {
            if (columnAlpha[size_t(x)] >= 128)
                return x;
        }
        return -1;
    }
};

PaintedBox paintedBox(const Layer& layer, int width, int height) {
    PaintedBox box;
    box.columnAlpha.assign(size_t(std::max(0, width)), 0);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const uint8_t* pixel = layer.getPixel(x, y);
            if (!pixel || pixel[3] == 0)
                continue;
            ++box.count;
            box.columnAlpha[size_t(x)] = std::max(box.columnAlpha[size_t(x)], int(pixel[3]));
            box.minX = std::min(box.minX, x);
            box.maxX = std::max(box.maxX, x);
            box.minY = std::min(box.minY, y);
            box.maxY = std::max(box.maxY, y);
        }
    }
    return box;
}

// The bitmap layers of the canvas that hold paint, topmost first.
std::vector<std::shared_ptr<Layer>> paintedLayers(const Canvas& canvas) {
    std::vector<std::shared_ptr<Layer>> layers;
    for (int i = 0; i < canvas.layerCount(); ++i) {
        std::shared_ptr<Layer> layer = canvas.getLayer(i);
        if (layer && layer->type() == LayerType::Bitmap && paintedBox(*layer, canvas.width(), canvas.height()).count)
            layers.push_back(layer);
    }
    return layers;
}

// Points a pointer passes through, every 6 screen pixels.
QList<QPoint> strokePoints(QPoint from, QPoint to) {
    QList<QPoint> points;
    const int steps = std::max(1, std::max(std::abs(to.x() - from.x()), std::abs(to.y() - from.y())) / 6);
    for (int i = 0; i <= steps; ++i)
        points << from + (to - from) * i / steps;
    return points;
}

class Road {
public:
    Road(QuarvelProcess& quarvel, const AccessibleWidgets& widgets) : m_quarvel(quarvel), m_widgets(widgets) {}

    bool waitForTitle(const QString& window, const std::function<bool(const QString&)>& matches) {
        return m_quarvel.pollUntil([&] { return matches(m_quarvel.windowName(window)); }, kTimeoutMs);
    }

    // Waits until the log has shown the line count times in all.
    bool waitForLog(const QString& line, int count) {
        return m_quarvel.pollUntil([&] { return m_quarvel.standardError().count(line) >= count; }, kTimeoutMs);
    }

    // Presses Redo once and waits until the log has shown it count times.
    bool redo(const QString& window, const QString& label, int count) {
        m_quarvel.pressKey(window, "ctrl+shift+z");
        return waitForLog("Redo: \"" + label + "\"", count);
    }

    // Waits until the log has shown the command run once more than before.
    bool waitForCommand(const QString& label) {
        const QString line = "Run Command: \"" + label + "\"";
        const int seen = m_commands[label];
        if (!m_quarvel.pollUntil([&] { return m_quarvel.standardError().count(line) > seen; }, kTimeoutMs))
            return false;
        m_commands[label] = int(m_quarvel.standardError().count(line));
        return true;
    }

    // One stroke across the middle of the window, where the canvas view is;
    // each stroke is one executed command, labelled after the tool.
    bool stroke(const QString& window, QPoint from, QPoint to, const QString& label = "Paint Brush Stroke") {
        const QPoint centre = m_quarvel.windowGeometry(window).center();
        m_quarvel.drag(strokePoints(centre + from, centre + to));
        return waitForCommand(label);
    }

    // Waits until the widget that pick chooses among the showing ones is on
    // the screen and gives its place; an empty rectangle when it never is.
    QRect waitForWidget(const std::function<int(const QList<AccessibleWidget>&)>& pick,
                        int timeoutMs = kWidgetTimeoutMs) {
        QRect place;
        m_quarvel.pollUntil(
            [&] {
                const QList<AccessibleWidget> showing = m_widgets.showing(m_quarvel.pid());
                const int index = pick(showing);
                if (index >= 0 && !showing[index].extents.isEmpty())
                    place = showing[index].extents;
                return !place.isEmpty();
            },
            timeoutMs);
        return place;
    }

    // The widget of the role that follows the label in the tree, as a
    // field follows its label on the screen.
    // With a text, only once the field holds it (a spin box's may carry a
    // suffix), for a short while.
    QRect waitForField(const QString& label, const QString& role, const QString& text = QString()) {
        return waitForWidget(
            [&](const QList<AccessibleWidget>& showing) {
                const int at = findWidget(
                    showing, [&](const AccessibleWidget& w) { return w.role == "label" && w.name == label; });
                const int field = at < 0 ? -1
                                         : findWidget(
                                               showing, [&](const AccessibleWidget& w) { return w.role == role; }, at);
                return field >= 0 && showing[field].text.startsWith(text) ? field : -1;
            },
            text.isEmpty() ? kWidgetTimeoutMs : 3000);
    }

    // The first widget of the role in the Canvas Layers palette: its
    // "Opacity:" row, the one followed by "Blending:", opens it.
    QRect waitForLayersPalette(const QString& role) {
        return waitForWidget([&](const QList<AccessibleWidget>& showing) {
            const auto isLabel = [](const AccessibleWidget& w) { return w.role == "label"; };
            for (int at = -1; (at = findWidget(showing, isLabel, at)) >= 0;) {
                if (showing[at].name != "Opacity:")
                    continue;
                const int next = findWidget(showing, isLabel, at);
                if (next >= 0 && showing[next].name == "Blending:")
                    return findWidget(
                        showing, [&](const AccessibleWidget& w) { return w.role == role; }, at);
            }
            return -1;
        });
    }

    // Shows the Panel Organiser (Ctrl+Alt+P, pressed once) and waits until
    // it shows count cells; gives the middle of each, left to right. The
    // cells stand out from the cell view's background, left of its mini map
    // and scroll bar, on a row through their thumbnails.
    bool openOrganiser(const QString& window, int count, QList<QPoint>& middles) {
        const QString shown = "SHOW PALETTE! Canvas : Panel Organiser";
        const qsizetype before = m_quarvel.standardError().count(shown);
        m_quarvel.pressKey(window, "ctrl+alt+p");
        if (!m_quarvel.pollUntil([&] { return m_quarvel.standardError().count(shown) > before; }, kTimeoutMs))
            return false;
        const QRect view = waitForWidget(organiserView);
        if (view.isEmpty())
            return false;
        const int y = view.top() + 40;
        // Left of the mini map, which takes 5% of the width before the scroll bar.
        const int right = view.left() + view.width() - 10 - int(0.05f * float(view.width() - 10)) - 4;
        return m_quarvel.pollUntil(
            [&] {
                m_cells = cellsOnRow(y, view.left() + 2, right);
                middles.clear();
                for (const auto& [first, last] : m_cells)
                    middles << QPoint((first + last) / 2, y);
                return m_cells.size() == count;
            },
            kWidgetTimeoutMs);
    }
    int organiserCellLeft(int index) const { return m_cells[index].first; }

    // The organiser's cell view: the frame around its scroll bar.
    static int organiserView(const QList<AccessibleWidget>& showing) {
        const int palette = findWidget(
            showing, [](const AccessibleWidget& w) { return w.role == "frame" && w.name == "Panel Organiser"; });
        const int bar = palette < 0
                            ? -1
                            : findWidget(
                                  showing, [](const AccessibleWidget& w) { return w.role == "scroll bar"; }, palette);
        return bar > 0 && showing[bar - 1].role == "frame" ? bar - 1 : -1;
    }

    // The runs of the screen's row between left and right that differ from
    // the colour at left: first and last x of each, left to right.
    QList<std::pair<int, int>> cellsOnRow(int y, int left, int right) const {
        const QList<quint32> row = m_quarvel.screenRow(left, y, right - left);
        QList<std::pair<int, int>> runs;
        for (int i = 0; i < row.size(); ++i) {
            if (row[i] == row.first())
                continue;
            if (runs.isEmpty() || runs.last().second != left + i - 1)
                runs.append({left + i, left + i});
            else
                runs.last().second = left + i;
        }
        return runs;
    }

    // Takes a screenshot of the whole screen into the folder named by
    // QUARVEL_ROAD_SCREENSHOTS, when set, to look at the road while it runs.
    void screenshot(const QString& name) const {
        const QString folder = qEnvironmentVariable("QUARVEL_ROAD_SCREENSHOTS");
        if (folder.isEmpty())
            return;
        QProcess::execute("import", {"-window", "root", folder + "/" + name + ".png"});
    }

private:
    QuarvelProcess& m_quarvel;
    const AccessibleWidgets& m_widgets;
    std::map<QString, int> m_commands;
    QList<std::pair<int, int>> m_cells;
};

// Closes the window once, as a user does with the window's close button.
// True when the program then ended.
bool closeWindow(QuarvelProcess& quarvel, const QString& window) {
    if (!quarvel.requestClose(window))
        return false;
    return quarvel.waitForExit(kTimeoutMs);
}

} // namespace

TEST(StoryboardRoadTest, NewProjectPaintedPanelsSurviveSaveQuitAndReopen) {
    SKIP_WITHOUT_PROGRAM();
    QString reason;
    if (!AccessibleWidgets::canRun(reason))
        GTEST_SKIP() << reason.toStdString();
    const QPoint left(-150, 0), right(150, 0), top(0, -90), bottom(0, 90);
    // The first run's HOME holds the project until the test ends.
    QuarvelProcess quarvel;
    QString file;
    {
        QDir().mkpath(quarvel.home() + "/Documents");
        file = quarvel.home() + "/Documents/Story/Story.zqz";
        AccessibleWidgets widgets;
        ASSERT_TRUE(widgets.start(quarvel.environment(), reason)) << reason.toStdString();
        quarvel.start({});
        Road road(quarvel, widgets);

        QString window;
        ASSERT_TRUE(quarvel.pollUntil(
            [&] {
                const QStringList found = quarvel.visibleWindows("Welcome");
                window = found.isEmpty() ? QString() : found.first();
                return !window.isEmpty();
            },
            kTimeoutMs))
            << "no welcome page\n"
            << quarvel.standardError().toStdString();
        road.screenshot("01-welcome");

        // File > New Project Folder..., then the dialog: name, 24 frames per
        // second and OK.
        quarvel.pressKey(window, "ctrl+shift+alt+n");
        QString dialog;
        ASSERT_TRUE(quarvel.pollUntil(
            [&] {
                const QStringList found = quarvel.visibleWindows("New Project");
                dialog = found.isEmpty() ? QString() : found.first();
                return !dialog.isEmpty();
            },
            kTimeoutMs));
        // Each field clicked and typed into once; both must then read what
        // was typed before Return.
        const QRect name = road.waitForField("Project Name:", "text");
        const QRect framesPerSecond = road.waitForField("Frames Per Second:", "spin box");
        ASSERT_FALSE(name.isEmpty()) << "no project name field";
        ASSERT_FALSE(framesPerSecond.isEmpty()) << "no frames per second field";
        quarvel.click(name.center());
        quarvel.pressKey(dialog, "ctrl+a");
        quarvel.typeText(dialog, "Story");
        quarvel.click(framesPerSecond.center());
        quarvel.pressKey(dialog, "ctrl+a");
        quarvel.typeText(dialog, "24");
        ASSERT_FALSE(road.waitForField("Project Name:", "text", "Story").isEmpty())
            << describeWidgets(widgets.showing(quarvel.pid())).toStdString();
        ASSERT_FALSE(road.waitForField("Frames Per Second:", "spin box", "24").isEmpty())
            << describeWidgets(widgets.showing(quarvel.pid())).toStdString();
        road.screenshot("02-new-project");
        quarvel.pressKey(dialog, "Return");
        ASSERT_TRUE(quarvel.pollUntil([&] { return quarvel.windowName(window).contains("\"Story.zqz"); }, kTimeoutMs))
            << quarvel.windowName(window).toStdString();
        EXPECT_TRUE(quarvel.pollUntil([&] { return QFileInfo::exists(file); }, kTimeoutMs));

        // The first panel: a stroke from left to right, its middle erased
        // with the eraser (E), then back to the brush (B).
        ASSERT_TRUE(road.stroke(window, left, right)) << quarvel.standardError().toStdString();
        quarvel.pressKey(window, "e");
        ASSERT_TRUE(road.stroke(window, top, bottom, "Eraser Brush Stroke")) << quarvel.standardError().toStdString();
        quarvel.pressKey(window, "b");
        road.screenshot("03-erased");

        // A new layer from the Canvas Layers palette's button, a stroke
        // from top to bottom on it, then its opacity and blend mode.
        const QRect more = road.waitForLayersPalette("button menu");
        ASSERT_FALSE(more.isEmpty()) << "no Canvas Layers palette\n"
                                     << describeWidgets(widgets.showing(quarvel.pid())).toStdString();
        // Its menu is a popup, which keeps the keyboard: the first entry,
        // once it shows; the stroke after it once it has gone, or the press
        // would only close it.
        const QStringList popups = quarvel.popupWindows();
        quarvel.click(more.center());
        const QString menu = quarvel.waitForNewPopup(popups, kWidgetTimeoutMs);
        ASSERT_FALSE(menu.isEmpty()) << "the layers menu never showed";
        quarvel.pressKey(window, "Down");
        quarvel.pressKey(window, "Return");
        ASSERT_TRUE(road.waitForCommand("New Layer"));
        ASSERT_TRUE(quarvel.waitUntilGone(menu, kWidgetTimeoutMs)) << "the layers menu stayed";
        const QPoint aside(100, 0);
        ASSERT_TRUE(road.stroke(window, aside + top, aside + bottom)) << quarvel.standardError().toStdString();
        const QRect opacity = road.waitForLayersPalette("spin box");
        ASSERT_FALSE(opacity.isEmpty()) << "no layer opacity field";
        quarvel.click(opacity.center());
        quarvel.pressKey(window, "ctrl+a");
        quarvel.typeText(window, "50");
        quarvel.pressKey(window, "Return");
        ASSERT_TRUE(road.waitForCommand("Change Layers Opacity"));
        const QRect blending = road.waitForLayersPalette("combo box");
        ASSERT_FALSE(blending.isEmpty()) << "no layer blending menu";
        // The list opens on a click; typing a mode's name picks it. The
        // list takes the keys while it shows, so the typing waits until it
        // does, and the Ctrl+N after it until it has gone.
        const QStringList beforeList = quarvel.popupWindows();
        quarvel.click(blending.center());
        const QString list = quarvel.waitForNewPopup(beforeList, kWidgetTimeoutMs);
        ASSERT_FALSE(list.isEmpty()) << "the blending list never showed";
        quarvel.typeText(window, "Multiply");
        road.screenshot("04-blending");
        quarvel.pressKey(window, "Return");
        ASSERT_TRUE(road.waitForCommand("Change Layer Blend Type"));
        ASSERT_TRUE(quarvel.waitUntilGone(list, kWidgetTimeoutMs)) << "the blending list stayed";
        road.screenshot("05-layer");

        // A second panel from Project > New Panel: a stroke from top to
        // bottom, undone and redone.
        quarvel.pressKey(window, "ctrl+n");
        ASSERT_TRUE(road.waitForTitle(window, [](const QString& t) { return t.contains("PN020"); }))
            << quarvel.windowName(window).toStdString();
        ASSERT_TRUE(road.stroke(window, top, bottom));
        quarvel.pressKey(window, "ctrl+z");
        ASSERT_TRUE(road.waitForLog("Undo: \"Paint Brush Stroke\"", 1));
        ASSERT_TRUE(road.redo(window, "Paint Brush Stroke", 1));

        // A third panel: two strokes, the second undone.
        quarvel.pressKey(window, "ctrl+n");
        ASSERT_TRUE(road.waitForTitle(window, [](const QString& t) { return t.contains("PN030"); }));
        ASSERT_TRUE(road.stroke(window, left, right));
        ASSERT_TRUE(road.stroke(window, top, bottom));
        quarvel.pressKey(window, "ctrl+z");
        ASSERT_TRUE(road.waitForLog("Undo: \"Paint Brush Stroke\"", 2));

        // The Panel Organiser (Ctrl+Alt+P): the third panel dragged in
        // front of the first.
        QList<QPoint> cells;
        ASSERT_TRUE(road.openOrganiser(window, 3, cells))
            << cells.size() << " panel cells on the screen\n"
            << describeWidgets(widgets.showing(quarvel.pid())).toStdString();
        road.screenshot("06-organiser-open");
        // Pressed in the third cell, released at the left edge of the first.
        quarvel.drag(strokePoints(cells[2], QPoint(road.organiserCellLeft(0) + 5, cells[0].y())));
        ASSERT_TRUE(road.waitForCommand("Reorder Panels"));
        road.screenshot("06-organiser");

        // Save: the title loses its unsaved marks.
        quarvel.pressKey(window, "ctrl+s");
        ASSERT_TRUE(road.waitForTitle(window, [](const QString& t) { return t.contains("PN030") && !t.contains('*'); }))
            << quarvel.windowName(window).toStdString();
        road.screenshot("07-saved");

        ASSERT_TRUE(closeWindow(quarvel, window)) << "still running after the window was closed";
        EXPECT_EQ(quarvel.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(quarvel.exitCode(), 0) << quarvel.standardError().toStdString();
    }

    // What was saved, read with the project's own loaders.
    Project project(1920, 1080);
    project.setCurrentFilePath(file.toStdString());
    std::string errors;
    ASSERT_TRUE(project.load(errors, nullptr)) << errors;
    ASSERT_TRUE(project.settings());
    EXPECT_EQ(project.settings()->framesPerSecond(), 24);
    ASSERT_EQ(project.panelCount(), 3u);
    // In the organiser's order: the third panel moved to the front.
    const char* names[] = {"EP010_SC010_SH010_PN030", "EP010_SC010_SH010_PN010", "EP010_SC010_SH010_PN020"};
    std::vector<std::vector<std::shared_ptr<Layer>>> painted;
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(names[i]);
        std::shared_ptr<Panel> panel = project.panel(i);
        ASSERT_TRUE(panel);
        EXPECT_EQ(panel->name(), names[i]);
        ASSERT_TRUE(panel->loadCanvas(errors)) << errors;
        ASSERT_EQ(panel->canvas()->width(), 1920);
        ASSERT_EQ(panel->canvas()->height(), 1080);
        painted.push_back(paintedLayers(*panel->canvas()));
    }
    const auto box = [](const std::shared_ptr<Layer>& layer) { return paintedBox(*layer, 1920, 1080); };
    // A wide band around the canvas centre, where the middle of the window
    // is, or a tall one; the undone strokes left nothing.
    const auto expectWide = [](const PaintedBox& b) {
        EXPECT_GT(b.width(), 4 * b.height()) << b.width() << " x " << b.height();
        EXPECT_LT(b.minX, 960);
        EXPECT_GT(b.maxX, 960);
    };
    const auto expectTall = [](const PaintedBox& b) {
        EXPECT_GT(b.height(), 3 * b.width()) << b.width() << " x " << b.height();
        EXPECT_LT(b.minY, 540);
        EXPECT_GT(b.maxY, 540);
    };
    // The first panel: the erased band below, the new layer on top with
    // its stroke, half opacity and Multiply.
    ASSERT_EQ(painted[1].size(), 2u) << "the first panel's layers";
    const PaintedBox erased = box(painted[1][1]);
    expectWide(erased);
    // The eraser's soft edges leave a trace of a few per cent at most.
    EXPECT_GE(erased.widestGap(), 3) << "the erased middle is still painted";
    EXPECT_LE(erased.lowestColumnAlpha(), 16) << "the erased middle is still painted";
    EXPECT_EQ(painted[1][1]->blendType(), LayerBlendType::Normal);
    EXPECT_FLOAT_EQ(painted[1][1]->opacity(), 1.0f);
    const PaintedBox upper = box(painted[1][0]);
    expectTall(upper);
    EXPECT_GT(upper.minX, erased.minX + erased.width() / 2) << "the new layer's stroke is right of the centre";
    EXPECT_EQ(painted[1][0]->blendType(), LayerBlendType::Multiply);
    EXPECT_NEAR(painted[1][0]->opacity(), 0.5f, 0.005f);
    // The second panel: the redone stroke; the third: the first stroke only.
    ASSERT_EQ(painted[2].size(), 1u);
    expectTall(box(painted[2][0]));
    ASSERT_EQ(painted[0].size(), 1u);
    expectWide(box(painted[0][0]));
    EXPECT_EQ(box(painted[0][0]).widestGap(), 0) << "a gap where nothing was erased";

    // Started again with the project: it opens at once, no question asked.
    QuarvelProcess again;
    again.start({file});
    QString window;
    ASSERT_TRUE(again.pollUntil(
        [&] {
            const QStringList found = again.visibleWindows("\"Story.zqz");
            window = found.isEmpty() ? QString() : found.first();
            return !window.isEmpty();
        },
        kTimeoutMs))
        << again.standardError().toStdString();
    EXPECT_FALSE(again.windowName(window).contains('*')) << again.windowName(window).toStdString();
    ASSERT_TRUE(closeWindow(again, window)) << "still running after the window was closed\n"
                                            << again.standardError().toStdString();
    EXPECT_EQ(again.exitCode(), 0) << again.standardError().toStdString();
}

} // namespace StoryboardRoadTestCases
