// Bringing pictures into the running program, driven from outside as a user
// would: File > Import > Image Files As Panels... makes one saved panel per
// chosen picture, and an image of the project's asset library dragged from
// the Asset Libraries palette onto the canvas becomes a layer of the panel.

#include "StageProgram.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include <string>

namespace ImportAndAssetsProgramTestCases {

namespace {

const int kTimeoutMs = 60000;

bool named(const AccessibleWidget& w, const QString& role, const QString& name) {
    return w.role == role && w.name == name;
}

// File > Import > entry; true once the entry was clicked.
bool openImport(QuarvelProcess& quarvel, const AccessibleWidgets& widgets, const QString& entry) {
    const AccessibleWidget file = StageProgram::waitFor(
        quarvel, widgets, [](const AccessibleWidget& w) { return named(w, "menu item", "File"); }, kTimeoutMs);
    if (file.extents.isEmpty())
        return false;
    quarvel.click(file.extents.center());
    const AccessibleWidget import = StageProgram::waitFor(
        quarvel, widgets, [](const AccessibleWidget& w) { return named(w, "menu item", "Import"); }, kTimeoutMs);
    if (import.extents.isEmpty())
        return false;
    quarvel.click(import.extents.center());
    const AccessibleWidget item = StageProgram::waitFor(
        quarvel, widgets, [&](const AccessibleWidget& w) { return named(w, "menu item", entry); }, kTimeoutMs);
    if (item.extents.isEmpty())
        return false;
    quarvel.click(item.extents.center());
    return true;
}

int panelFiles(const QString& folder) { return QDir(folder).entryList({"*.zqn"}, QDir::Files).size(); }

} // namespace

TEST(ImportAndAssetsProgramTest, ImagesBecomePanelsAndAnImageAssetDraggedOntoTheCanvasBecomesALayer) {
    SKIP_WITHOUT_PROGRAM();
    QString reason;
    if (!AccessibleWidgets::canRun(reason))
        GTEST_SKIP() << reason.toStdString();
    if (QProcess::execute("sh", {"-c", "command -v convert >/dev/null"}) != 0)
        GTEST_SKIP() << "ImageMagick makes the pictures";
    QuarvelProcess quarvel;
    const QString folder = quarvel.home() + "/Staged";
    const std::string file = StageProgram::makeProject(folder);
    const QString images = quarvel.home() + "/Documents/images";
    ASSERT_TRUE(QDir().mkpath(images));
    ASSERT_TRUE(QDir().mkpath(folder + "/Assets"));
    ASSERT_EQ(QProcess::execute("convert", {"-size", "80x40", "xc:red", images + "/a.png"}), 0);
    ASSERT_EQ(QProcess::execute("convert", {"-size", "40x80", "xc:blue", images + "/b.jpg"}), 0);
    ASSERT_EQ(QProcess::execute("convert", {"-size", "60x60", "xc:lime", folder + "/Assets/drop.png"}), 0);

    AccessibleWidgets widgets;
    ASSERT_TRUE(widgets.start(quarvel.environment(), reason)) << reason.toStdString();
    quarvel.start({QString::fromStdString(file)});
    const QString window = quarvel.waitForWindow("Staged.zqz", kTimeoutMs);
    ASSERT_FALSE(window.isEmpty()) << quarvel.standardError().toStdString();
    const auto describe = [&] { return describeWidgets(widgets.showing(quarvel.pid())).toStdString(); };
    const auto log = [&] { return quarvel.standardError().toStdString(); };
    ASSERT_TRUE(quarvel.pollUntil(
        [&] { return quarvel.standardError().contains("QWorkspaceWidget::openProject DONE!"); }, kTimeoutMs))
        << log();

    // Two pictures chosen in the file dialog, both by their whole paths in one
    // entry: a folder typed first would be entered while the names were being
    // typed, and the dialog clears its name field when it changes folder.
    ASSERT_TRUE(openImport(quarvel, widgets, "Image Files As Panels...")) << describe();
    const QString dialog = quarvel.waitForWindow("Open Image Files:", kTimeoutMs);
    ASSERT_FALSE(dialog.isEmpty()) << describe();
    quarvel.typeText(dialog, "\"" + images + "/a.png\" \"" + images + "/b.jpg\"");
    quarvel.pressKey(dialog, "Return");
    EXPECT_TRUE(quarvel.pollUntil([&] { return panelFiles(folder + "/Panels") == 3; }, kTimeoutMs))
        << QDir(folder + "/Panels").entryList().join(", ").toStdString() << "\n"
        << log();
    StageProgram::screenshot("import-images-as-panels");

    // The editing layout shows the Asset Libraries palette beside the canvas.
    const AccessibleWidget chooser = StageProgram::waitFor(
        quarvel, widgets, [](const AccessibleWidget& w) { return w.role == "combo box" && w.name == "Canvas Drawing"; },
        kTimeoutMs);
    ASSERT_FALSE(chooser.extents.isEmpty()) << describe();
    quarvel.click(chooser.extents.center());
    const AccessibleWidget editing = StageProgram::waitFor(
        quarvel, widgets,
        [](const AccessibleWidget& w) { return w.name == "Editing Timeline" && w.role != "combo box"; }, kTimeoutMs);
    ASSERT_FALSE(editing.extents.isEmpty()) << describe();
    quarvel.click(editing.extents.center());
    // The project's library opens with a double click on its row.
    const AccessibleWidget library = StageProgram::waitFor(
        quarvel, widgets, [](const AccessibleWidget& w) { return w.name == "Current Project's Asset Library"; },
        kTimeoutMs);
    ASSERT_FALSE(library.extents.isEmpty()) << describe();
    quarvel.click(library.extents.center());
    quarvel.click(library.extents.center());
    const AccessibleWidget asset = StageProgram::waitFor(
        quarvel, widgets, [](const AccessibleWidget& w) { return w.name == "drop.png"; }, kTimeoutMs);
    ASSERT_FALSE(asset.extents.isEmpty()) << describe();

    // Onto the middle of the window's right half, away from the palette.
    const QRect frame = quarvel.windowGeometry(window);
    ASSERT_FALSE(frame.isEmpty());
    const QPoint target(frame.left() + frame.width() * 3 / 4, frame.top() + frame.height() / 3);
    const QPoint start = asset.extents.center();
    QList<QPoint> path;
    for (int step = 0; step <= 20; ++step)
        path << start + (target - start) * step / 20;
    path << target;
    quarvel.drag(path);
    EXPECT_TRUE(quarvel.pollUntil(
        [&] { return quarvel.standardError().contains("Run Command: \"New Layer From Image File\""); }, kTimeoutMs))
        << log();
    StageProgram::screenshot("asset-dragged-onto-canvas");

    // The timeline palette's strip takes the same asset on a panel's cell:
    // a layer of that panel.
    const AccessibleWidget strip = StageProgram::waitFor(
        quarvel, widgets, [](const AccessibleWidget& w) { return w.name == "Thumbnails"; }, kTimeoutMs);
    ASSERT_FALSE(strip.extents.isEmpty()) << describe();
    quarvel.click(strip.extents.center());
    const AccessibleWidget bar = StageProgram::waitFor(
        quarvel, widgets,
        [&](const AccessibleWidget& w) {
            return w.role == "scroll bar" && w.extents.top() > strip.extents.bottom() &&
                   w.extents.width() > w.extents.height();
        },
        kTimeoutMs);
    ASSERT_FALSE(bar.extents.isEmpty()) << describe();
    // The first cell's middle, halfway between the mode row and the strip's
    // scroll bar.
    const QPoint cell(bar.extents.left() + 60, (strip.extents.bottom() + bar.extents.top()) / 2);
    const AccessibleWidget again = StageProgram::waitFor(
        quarvel, widgets, [](const AccessibleWidget& w) { return w.name == "drop.png"; }, kTimeoutMs);
    ASSERT_FALSE(again.extents.isEmpty()) << describe();
    path.clear();
    for (int step = 0; step <= 20; ++step)
        path << again.extents.center() + (cell - again.extents.center()) * step / 20;
    path << cell;
    quarvel.drag(path);
    EXPECT_TRUE(quarvel.pollUntil(
        [&] { return quarvel.standardError().count("Run Command: \"New Layer From Image File\"") >= 2; },
        kTimeoutMs))
        << log();
    StageProgram::screenshot("asset-dragged-onto-strip");
}

} // namespace ImportAndAssetsProgramTestCases
