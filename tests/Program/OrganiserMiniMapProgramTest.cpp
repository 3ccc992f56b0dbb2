// The Panel Organiser's mini map in the real program, driven from outside: a
// saved project of many panels, each with a preview of its own grey, opened
// from the command line; the organiser (Ctrl+Alt+P) shows its mini map at
// the right edge of the cells, and a click at the top of the map scrolls the
// grid there, so other panels' cells come into view. The organiser's cell
// view is found through the accessibility bus.

#include "AccessibleWidgets.h"
#include "QuarvelProcess.h"

#include "Core/Panel.h"
#include "Core/Project.h"
#include "Core/SimpleImage.h"

#include <QDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>

namespace OrganiserMiniMapProgramTestCases {

namespace {

const int kTimeoutMs = 60000;
const int kWidgetTimeoutMs = 15000;
const int kPanels = 40;

std::string makeProject(const QString& folder)
{
    QDir().mkpath(folder + "/Panels");
    const std::string file = (folder + "/Story.zqz").toStdString();
    Project project(320, 180);
    project.setCurrentFilePath(file);
    std::string errors;
    for (int i = 0; i < kPanels; ++i) {
        const std::string name = "P" + std::to_string(i + 1);
        // Each panel's own grey: cells scrolled by whole rows still differ.
        SimpleImage grey(320, 180, 4);
        std::fill(grey.data, grey.data + size_t(320) * 180 * 4, static_cast<unsigned char>(40 + i * 5));
        auto panel = std::make_shared<Panel>(name, 320, 180, nullptr);
        panel->setPreviewImageCompressed(grey.compressJPEG(95));
        EXPECT_TRUE(panel->saveAs(errors, name, (folder + "/Panels/").toStdString() + name + ".zqn", false))
            << errors;
        project.panelPushBack(panel);
    }
    EXPECT_TRUE(project.save(errors, false, false)) << errors;
    return file;
}

// The organiser's cell view: the frame just before its scroll bar.
int organiserView(const QList<AccessibleWidget>& showing)
{
    const int palette = findWidget(
        showing, [](const AccessibleWidget& w) { return w.role == "frame" && w.name == "Panel Organiser"; });
    const int bar = palette < 0 ? -1
                                : findWidget(
                                      showing, [](const AccessibleWidget& w) { return w.role == "scroll bar"; },
                                      palette);
    return bar > 0 && showing[bar - 1].role == "frame" ? bar - 1 : -1;
}

void screenshot(const QString& name)
{
    const QString folder = qEnvironmentVariable("QUARVEL_ROAD_SCREENSHOTS");
    if (!folder.isEmpty())
        QProcess::execute("import", {"-window", "root", folder + "/" + name + ".png"});
}

} // namespace

TEST(OrganiserMiniMapProgramTest, TheMiniMapIsDrawnAndAClickInItScrollsTheGrid)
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
    const QString window = quarvel.waitForWindow("Story.zqz", kTimeoutMs);
    ASSERT_FALSE(window.isEmpty()) << quarvel.standardError().toStdString();

    // The shortcut once the project has opened, as a user presses it.
    ASSERT_TRUE(quarvel.pollUntil(
        [&] { return quarvel.standardError().contains("QWorkspaceWidget::openProject DONE!"); }, kTimeoutMs));
    const QString shown = "SHOW PALETTE! Canvas : Panel Organiser";
    quarvel.pressKey(window, "ctrl+alt+p");
    ASSERT_TRUE(quarvel.pollUntil([&] { return quarvel.standardError().contains(shown); }, kTimeoutMs))
        << quarvel.standardError().toStdString();
    QRect view;
    quarvel.pollUntil(
        [&] {
            const QList<AccessibleWidget> showing = widgets.showing(quarvel.pid());
            const int at = organiserView(showing);
            if (at >= 0)
                view = showing[at].extents;
            return !view.isEmpty();
        },
        kWidgetTimeoutMs);
    ASSERT_FALSE(view.isEmpty()) << describeWidgets(widgets.showing(quarvel.pid())).toStdString();

    // The map: the grid scaled into a column left of the scroll bar, its
    // 5% of the width; the cells' own greys show in it.
    const int mapWidth = int(0.05f * float(view.width() - 10));
    const int mapLeft = view.left() + view.width() - 10 - mapWidth;
    // The scroll bar (15 wide) lies over the map's last pixels: left out.
    const int mapRight = view.left() + view.width() - 15 - 2;
    const auto mapColours = [&] {
        std::set<quint32> colours;
        for (int y = view.top() + 2; y < view.bottom() - 2; y += 2)
            for (quint32 c : quarvel.screenRow(mapLeft + 2, y, std::max(1, mapRight - mapLeft - 2)))
                colours.insert(c);
        return colours.size();
    };
    EXPECT_TRUE(quarvel.pollUntil([&] { return mapColours() >= 4; }, kWidgetTimeoutMs))
        << "the mini map strip is blank: " << mapColours() << " colours";
    screenshot("minimap-1-shown");

    // The cells' picture, left of the map, a row every 8 pixels.
    const auto cells = [&] {
        QList<quint32> all;
        for (int y = view.top() + 4; y < view.bottom() - 4; y += 8)
            all += quarvel.screenRow(view.left() + 4, y, std::max(1, mapLeft - view.left() - 8));
        return all;
    };
    QList<quint32> before;
    ASSERT_TRUE(quarvel.pollUntil(
        [&] {
            const QList<quint32> now = cells();
            const bool steady = !now.isEmpty() && now == before;
            before = now;
            return steady;
        },
        kWidgetTimeoutMs));

    // The grid follows the current panel, the last: a click at the top of
    // the map, above the window of the shown part, jumps back to the first.
    quarvel.click(QPoint(mapLeft + mapWidth / 2, view.top() + 6));
    ASSERT_TRUE(quarvel.pollUntil(
        [&] { return quarvel.standardError().contains("QPanelThumbnailsScrollArea::mouseReleaseEvent"); },
        kTimeoutMs));
    EXPECT_TRUE(quarvel.pollUntil([&] { return cells() != before; }, kWidgetTimeoutMs))
        << "the grid did not scroll";
    screenshot("minimap-2-clicked");
    quarvel.requestClose(window);
    quarvel.waitForExit(1000);
}

} // namespace OrganiserMiniMapProgramTestCases
