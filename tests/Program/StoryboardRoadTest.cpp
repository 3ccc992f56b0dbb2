// A storyboard artist's first session in the real program, driven from
// outside as a user drives it: New Project from the menu shortcut, brush
// strokes on three panels added with Ctrl+N, undo and redo, save, close the
// window, start again with the project. The saved files are then read back
// with the project's own loaders and compared with what was painted.

#include "QuarvelProcess.h"

#include "Core/Canvas.h"
#include "Core/Layer.h"
#include "Core/Panel.h"
#include "Core/Project.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>

namespace {

const int kTimeoutMs = 60000;

// The box around every pixel with alpha of a panel's bitmap layers.
struct PaintedBox {
    int minX = INT_MAX, minY = INT_MAX, maxX = -1, maxY = -1;
    long count = 0;
    int width() const { return count ? maxX - minX + 1 : 0; }
    int height() const { return count ? maxY - minY + 1 : 0; }
};

PaintedBox paintedBox(const Canvas& canvas)
{
    PaintedBox box;
    for (int i = 0; i < canvas.layerCount(); ++i) {
        std::shared_ptr<Layer> layer = canvas.getLayer(i);
        if (!layer || layer->type() != LayerType::Bitmap)
            continue;
        for (int y = 0; y < canvas.height(); ++y) {
            for (int x = 0; x < canvas.width(); ++x) {
                const uint8_t* pixel = layer->getPixel(x, y);
                if (!pixel || pixel[3] == 0)
                    continue;
                ++box.count;
                box.minX = std::min(box.minX, x);
                box.maxX = std::max(box.maxX, x);
                box.minY = std::min(box.minY, y);
                box.maxY = std::max(box.maxY, y);
            }
        }
    }
    return box;
}

// Points a pointer passes through, every 6 screen pixels.
QList<QPoint> strokePoints(QPoint from, QPoint to)
{
    QList<QPoint> points;
    const int steps = std::max(1, std::max(std::abs(to.x() - from.x()), std::abs(to.y() - from.y())) / 6);
    for (int i = 0; i <= steps; ++i)
        points << from + (to - from) * i / steps;
    return points;
}

class Road {
public:
    explicit Road(QuarvelProcess& quarvel) : m_quarvel(quarvel) {}

    bool waitForTitle(const QString& window, const std::function<bool(const QString&)>& matches)
    {
        return m_quarvel.pollUntil([&] { return matches(m_quarvel.windowName(window)); }, kTimeoutMs);
    }

    // Waits until the log has shown the line count times in all.
    bool waitForLog(const QString& line, int count)
    {
        return m_quarvel.pollUntil([&] { return m_quarvel.standardError().count(line) >= count; }, kTimeoutMs);
    }

    // Strokes across the middle of the window, where the canvas view is;
    // each stroke is one executed command. A drag sent while the view is
    // still being laid out can be lost on a loaded machine, as a user's
    // would: then the user strokes again.
    bool paint(const QString& window, QPoint from, QPoint to)
    {
        const QString line = "Run Command: \"Paint Brush Stroke\"";
        for (int attempt = 0; attempt < 5; ++attempt) {
            const QPoint centre = m_quarvel.windowGeometry(window).center();
            m_quarvel.drag(strokePoints(centre + from, centre + to));
            if (m_quarvel.pollUntil([&] { return m_quarvel.standardError().count(line) > m_strokes; }, 5000)) {
                m_strokes = int(m_quarvel.standardError().count(line));
                return true;
            }
        }
        return false;
    }

private:
    QuarvelProcess& m_quarvel;
    int m_strokes = 0;
};

// Closes the window as a user does, asking again every two seconds: a close
// that arrives while a project is still being opened is refused. True when
// the program then ended.
bool closeWindow(QuarvelProcess& quarvel, const QString& window)
{
    QElapsedTimer clock;
    clock.start();
    qint64 lastAsked = -2000;
    quarvel.pollUntil(
        [&] {
            if (clock.elapsed() - lastAsked >= 2000) {
                quarvel.requestClose(window);
                lastAsked = clock.elapsed();
            }
            return false;
        },
        kTimeoutMs);
    return quarvel.waitForExit(1000);
}

} // namespace

TEST(StoryboardRoadTest, NewProjectPaintedPanelsSurviveSaveQuitAndReopen)
{
    SKIP_WITHOUT_PROGRAM();
    const QPoint left(-150, 0), right(150, 0), top(0, -90), bottom(0, 90);
    // The first run's HOME holds the project until the test ends.
    QuarvelProcess quarvel;
    QString file;
    {
        QDir().mkpath(quarvel.home() + "/Documents");
        file = quarvel.home() + "/Documents/Story/Story.zqz";
        quarvel.start({});
        Road road(quarvel);

        QString window;
        ASSERT_TRUE(quarvel.pollUntil(
            [&] {
                const QStringList found = quarvel.visibleWindows("Welcome");
                window = found.isEmpty() ? QString() : found.first();
                return !window.isEmpty();
            },
            kTimeoutMs))
            << "no welcome page\n" << quarvel.standardError().toStdString();

        // File > New Project Folder..., then the dialog: name and OK.
        quarvel.pressKey(window, "ctrl+shift+alt+n");
        QString dialog;
        ASSERT_TRUE(quarvel.pollUntil(
            [&] {
                const QStringList found = quarvel.visibleWindows("New Project");
                dialog = found.isEmpty() ? QString() : found.first();
                return !dialog.isEmpty();
            },
            kTimeoutMs));
        // Typing into a dialog that has not taken the focus yet goes nowhere;
        // while the dialog is still open the name is typed again.
        bool created = false;
        for (int attempt = 0; attempt < 5 && !created; ++attempt) {
            if (!quarvel.visibleWindows("New Project").isEmpty()) {
                quarvel.pressKey(dialog, "ctrl+a");
                quarvel.typeText(dialog, "Story");
                quarvel.pressKey(dialog, "Return");
            }
            created = quarvel.pollUntil(
                [&] { return quarvel.windowName(window).contains("\"Story.zqz"); }, attempt < 4 ? 8000 : kTimeoutMs);
        }
        ASSERT_TRUE(created) << quarvel.windowName(window).toStdString();
        EXPECT_TRUE(quarvel.pollUntil([&] { return QFileInfo::exists(file); }, kTimeoutMs));

        // The first panel: one stroke from left to right.
        ASSERT_TRUE(road.paint(window, left, right)) << quarvel.standardError().toStdString();

        // A second panel from Project > New Panel: a stroke from top to
        // bottom, undone and redone.
        quarvel.pressKey(window, "ctrl+n");
        ASSERT_TRUE(road.waitForTitle(window, [](const QString& t) { return t.contains("PN020"); }))
            << quarvel.windowName(window).toStdString();
        ASSERT_TRUE(road.paint(window, top, bottom));
        quarvel.pressKey(window, "ctrl+z");
        ASSERT_TRUE(road.waitForLog("Undo: \"Paint Brush Stroke\"", 1));
        quarvel.pressKey(window, "ctrl+shift+z");
        ASSERT_TRUE(road.waitForLog("Redo: \"Paint Brush Stroke\"", 1));

        // A third panel: two strokes, the second undone.
        quarvel.pressKey(window, "ctrl+n");
        ASSERT_TRUE(road.waitForTitle(window, [](const QString& t) { return t.contains("PN030"); }));
        ASSERT_TRUE(road.paint(window, left, right));
        ASSERT_TRUE(road.paint(window, top, bottom));
        quarvel.pressKey(window, "ctrl+z");
        ASSERT_TRUE(road.waitForLog("Undo: \"Paint Brush Stroke\"", 2));

        // Save: the title loses its unsaved marks.
        quarvel.pressKey(window, "ctrl+s");
        ASSERT_TRUE(road.waitForTitle(window, [](const QString& t) { return t.contains("PN030") && !t.contains('*'); }))
            << quarvel.windowName(window).toStdString();

        ASSERT_TRUE(closeWindow(quarvel, window)) << "still running after the window was closed";
        EXPECT_EQ(quarvel.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(quarvel.exitCode(), 0) << quarvel.standardError().toStdString();

        // What was saved, read with the project's own loaders.
        Project project(1920, 1080);
        project.setCurrentFilePath(file.toStdString());
        std::string errors;
        ASSERT_TRUE(project.load(errors, nullptr)) << errors;
        ASSERT_EQ(project.panelCount(), 3u);
        const char* names[] = {"EP010_SC010_SH010_PN010", "EP010_SC010_SH010_PN020", "EP010_SC010_SH010_PN030"};
        // Wide bands for the left-to-right strokes, a tall one for the
        // top-to-bottom stroke; the undone stroke left nothing.
        const bool wide[] = {true, false, true};
        for (size_t i = 0; i < 3; ++i) {
            SCOPED_TRACE(names[i]);
            std::shared_ptr<Panel> panel = project.panel(i);
            ASSERT_TRUE(panel);
            EXPECT_EQ(panel->name(), names[i]);
            ASSERT_TRUE(panel->loadCanvas(errors)) << errors;
            ASSERT_EQ(panel->canvas()->width(), 1920);
            ASSERT_EQ(panel->canvas()->height(), 1080);
            const PaintedBox box = paintedBox(*panel->canvas());
            ASSERT_GT(box.count, 0) << "the stroke was not saved";
            if (wide[i]) {
                EXPECT_GT(box.width(), 4 * box.height()) << box.width() << " x " << box.height();
                // Around the canvas centre, where the middle of the window is.
                EXPECT_LT(box.minX, 960);
                EXPECT_GT(box.maxX, 960);
            } else {
                EXPECT_GT(box.height(), 3 * box.width()) << box.width() << " x " << box.height();
                EXPECT_LT(box.minY, 540);
                EXPECT_GT(box.maxY, 540);
            }
        }
    }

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
    ASSERT_TRUE(closeWindow(again, window)) << "still running after the window was closed";
    EXPECT_EQ(again.exitCode(), 0) << again.standardError().toStdString();
}
