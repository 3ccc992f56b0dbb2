// The move tool in the running program, driven from outside as a user
// would. Its clone: the move tool by its key, Clone and Current Layer
// chosen on the "Canvas Tools" palette's move page, a drag across the
// canvas, a save and a quit; the saved panel holds one painted layer whose
// paint is still where it was and also, copied, further right. Its move of
// selected pixels: Edit > Undo names the move, which is what it takes back.

#include "AccessibleWidgets.h"
#include "ProgramRoad.h"
#include "QuarvelProcess.h"
#include "StageProgram.h"

#include "Core/Canvas.h"
#include "Core/Layer.h"
#include "Core/Panel.h"
#include "Core/Project.h"
#include "Core/SimpleImage.h"

#include <QDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

namespace CanvasMoveCloneProgramTestCases {

namespace {

const int kTimeoutMs = 60000;
const int kWidth = 320, kHeight = 180;
// The paint: the canvas's left half, up to this column.
const int kPaintRight = 160;

std::string makeProject(const QString& folder) {
    QDir().mkpath(folder + "/Panels");
    const std::string file = (folder + "/Clone.zqz").toStdString();
    Project project(kWidth, kHeight);
    project.setCurrentFilePath(file);
    auto panel = std::make_shared<Panel>("P1", kWidth, kHeight, nullptr);
    panel->canvas()->getCurrentLayer()->fillColorLayer(0, 0, kPaintRight, kHeight, 200, 30, 10, 255);
    SimpleImage white(kWidth, kHeight, 4);
    std::fill(white.data, white.data + size_t(kWidth) * kHeight * 4, static_cast<unsigned char>(255));
    panel->setPreviewImageCompressed(white.compressJPEG(90));
    std::string errors;
    EXPECT_TRUE(panel->saveAs(errors, "P1", (folder + "/Panels/P1.zqn").toStdString(), false)) << errors;
    project.panelPushBack(panel);
    EXPECT_TRUE(project.save(errors, false, false)) << errors;
    return file;
}

bool painted(const Layer& layer, int x, int y) {
    const uint8_t* p = layer.getPixel(x, y);
    return p && p[3] == 255 && p[0] == 200 && p[1] == 30 && p[2] == 10;
}

} // namespace

TEST(CanvasMoveCloneProgramTest, TheMovePageClonesTheLayerOntoItself) {
    SKIP_WITHOUT_PROGRAM();
    QString reason;
    if (!AccessibleWidgets::canRun(reason))
        GTEST_SKIP() << reason.toStdString();
    QuarvelProcess quarvel;
    const std::string file = makeProject(quarvel.home() + "/Documents/Clone");
    AccessibleWidgets widgets;
    ASSERT_TRUE(widgets.start(quarvel.environment(), reason)) << reason.toStdString();
    quarvel.start({QString::fromStdString(file)});
    const QString window = quarvel.waitForWindow("Clone.zqz", kTimeoutMs);
    ASSERT_FALSE(window.isEmpty()) << quarvel.standardError().toStdString();
    const auto describe = [&] { return describeWidgets(widgets.showing(quarvel.pid())).toStdString(); };
    const auto log = [&] { return quarvel.standardError().toStdString(); };
    ASSERT_TRUE(quarvel.pollUntil(
        [&] { return quarvel.standardError().contains("QWorkspaceWidget::openProject DONE!"); }, kTimeoutMs))
        << log();

    // The move tool by its key: the palette shows the move page.
    quarvel.pressKey(window, "v");
    const auto button = [&](const char* text) {
        return StageProgram::waitFor(
            quarvel, widgets,
            [&](const AccessibleWidget& w) {
                return w.name.trimmed() == QLatin1String(text) && (w.role.contains("button") || w.role == "check box");
            },
            kTimeoutMs);
    };
    const AccessibleWidget clone = button("Clone");
    ASSERT_FALSE(clone.extents.isEmpty()) << describe();
    quarvel.click(clone.extents.center());
    const AccessibleWidget currentLayer = button("Current Layer");
    ASSERT_FALSE(currentLayer.extents.isEmpty()) << describe();
    quarvel.click(currentLayer.extents.center());
    StageProgram::screenshot("canvas-move-clone-page");

    // A drag across the canvas, left to right, copies the layer's paint
    // onto itself, moved right.
    const QPoint centre = quarvel.windowGeometry(window).center();
    QList<QPoint> path;
    for (int dx = -40; dx <= 40; dx += 5)
        path << centre + QPoint(dx, 0);
    quarvel.drag(path);
    ASSERT_TRUE(quarvel.pollUntil([&] { return quarvel.standardError().contains("Run Command: \"Translate Layers\""); },
                                  kTimeoutMs))
        << log();
    EXPECT_FALSE(quarvel.standardError().contains("Run Command: \"Clone Layer\"")) << "no new layer";
    StageProgram::screenshot("canvas-move-clone-done");

    quarvel.pressKey(window, "ctrl+s");
    ASSERT_TRUE(quarvel.pollUntil([&] { return !quarvel.windowName(window).contains('*'); }, kTimeoutMs))
        << quarvel.windowName(window).toStdString();
    ASSERT_TRUE(quarvel.requestClose(window));
    ASSERT_TRUE(quarvel.waitForExit(kTimeoutMs)) << log();
    EXPECT_EQ(quarvel.exitCode(), 0) << log();

    Project project(kWidth, kHeight);
    project.setCurrentFilePath(file);
    std::string errors;
    ASSERT_TRUE(project.load(errors, nullptr)) << errors;
    ASSERT_EQ(project.panelCount(), 1u);
    std::shared_ptr<Panel> panel = project.panel(0);
    ASSERT_TRUE(panel->loadCanvas(errors)) << errors;
    const Canvas& canvas = *panel->canvas();
    std::vector<std::shared_ptr<Layer>> withPaint;
    for (int i = 0; i < canvas.layerCount(); ++i) {
        std::shared_ptr<Layer> layer = canvas.getLayer(i);
        if (!layer || layer->type() != LayerType::Bitmap)
            continue;
        for (int x = 0; x < kWidth; ++x)
            if (painted(*layer, x, kHeight / 2)) {
                withPaint.push_back(layer);
                break;
            }
    }
    ASSERT_EQ(withPaint.size(), 1u) << "the copy went into the current layer";
    const Layer& layer = *withPaint.front();
    // The source stays: a clone, not a move.
    EXPECT_TRUE(painted(layer, 2, kHeight / 2));
    EXPECT_TRUE(painted(layer, kPaintRight - 2, kHeight / 2));
    // The copy reaches past the source's right edge.
    int right = kPaintRight - 1;
    while (right + 1 < kWidth && painted(layer, right + 1, kHeight / 2))
        ++right;
    EXPECT_GT(right, kPaintRight + 4) << "the copy is " << right - kPaintRight + 1 << " pixels right of the source";
    EXPECT_LT(right, kWidth - 1) << "the drag was shorter than the canvas";
}

TEST(CanvasMoveCloneProgramTest, EditUndoNamesThePendingMoveOfTheSelectedPixelsAndTakesItBack) {
    SKIP_WITHOUT_PROGRAM();
    QString reason;
    if (!AccessibleWidgets::canRun(reason))
        GTEST_SKIP() << reason.toStdString();
    QuarvelProcess quarvel;
    const std::string file = makeProject(quarvel.home() + "/Documents/Move");
    AccessibleWidgets widgets;
    ASSERT_TRUE(widgets.start(quarvel.environment(), reason)) << reason.toStdString();
    quarvel.start({QString::fromStdString(file)});
    const QString window = quarvel.waitForWindow("Clone.zqz", kTimeoutMs);
    ASSERT_FALSE(window.isEmpty()) << quarvel.standardError().toStdString();
    const auto describe = [&] { return describeWidgets(widgets.showing(quarvel.pid())).toStdString(); };
    const auto log = [&] { return quarvel.standardError().toStdString(); };
    ASSERT_TRUE(quarvel.pollUntil(
        [&] { return quarvel.standardError().contains("QWorkspaceWidget::openProject DONE!"); }, kTimeoutMs))
        << log();
    const Road road(quarvel, widgets);
    const auto drag = [&](int from, int to) {
        const QPoint centre = quarvel.windowGeometry(window).center();
        QList<QPoint> path;
        for (int dx = from; dx <= to; dx += 5)
            path << centre + QPoint(dx, dx / 2);
        quarvel.drag(path);
    };

    // A rectangle over the paint's right edge, then the move tool's drag.
    quarvel.pressKey(window, "m");
    drag(-30, 30);
    ASSERT_TRUE(quarvel.pollUntil(
        [&] { return quarvel.standardError().contains("Run Command: \"Rectangle Selection\""); }, kTimeoutMs))
        << log();
    quarvel.pressKey(window, "v");
    drag(0, 40);

    // The move waits for its step; the menu names it, not the selection.
    ASSERT_TRUE(road.menu({"Edit"})) << describe();
    ASSERT_FALSE(road.waitForWidget(ProgramRoad::named("menu item", "Undo \"Translate Layers\"")).isEmpty())
        << describe();
    EXPECT_FALSE(quarvel.standardError().contains("Run Command: \"Translate Layers\"")) << "the move is pending";
    ASSERT_TRUE(road.menu({"Undo \"Translate Layers\""})) << describe();
    ASSERT_TRUE(quarvel.pollUntil(
        [&] { return quarvel.standardError().contains("Run Command: \"Translate Layers\""); }, kTimeoutMs))
        << log();

    // What is left to undo is the selection; the move waits for Redo.
    ASSERT_TRUE(road.menu({"Edit"})) << describe();
    EXPECT_FALSE(road.waitForWidget(ProgramRoad::named("menu item", "Undo \"Rectangle Selection\"")).isEmpty())
        << describe();
    EXPECT_FALSE(road.waitForWidget(ProgramRoad::named("menu item", "Redo \"Translate Layers\"")).isEmpty())
        << describe();
    StageProgram::screenshot("canvas-move-undo");
    quarvel.kill();
}

} // namespace CanvasMoveCloneProgramTestCases
