// The cases of the selection, import, move, fill, gradient and quick matte
// commands and of the fill and gradient tools that a round trip alone does
// not show: placement, names, messages, rounding, colours and refusals.

#include "tests/Commands/CommandTestEnvironment.h"
#include "tests/Commands/TestImageFiles.h"
#include "tests/Support/BoundedChild.h"
#include "tests/Support/HostilePictures.h"

#include <atomic>
#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>

#include "App/Viewport/ViewportInputBase.h"
#include "Base/ReaderProcess.h"
#include "Commands/Canvas/EffectCommands.h"
#include "Commands/Canvas/FillLayerCommands.h"
#include "Commands/Canvas/FillToolCommand.h"
#include "Commands/Canvas/GradientFillCommand.h"
#include "Commands/Canvas/LayerImportCommands.h"
#include "Commands/Canvas/SelectionMaskCommands.h"
#include "Commands/Canvas/SmartFillLayerCommand.h"
#include "Commands/Canvas/TransformLayersCommand.h"
#include "Commands/Canvas/TranslateLayersCommand.h"
#include "Core/LayerText.h"
#include "Core/Log.h"
#include "Commands/Tools/CanvasFillTool.h"
#include "Commands/Tools/CanvasGradientTool.h"
#include "Core/CanvasToolsSettings.h"
#include "Viewport/CanvasGLSettings.h"

namespace CanvasEditBehaviourTestCases {

using G3D::Vector2;

namespace {

// Reads one pixel as red, green, blue, alpha. A missing tile reads as transparent black, so
// callers need no null check, and the values are ints so that they print as numbers and can be
// subtracted without wrapping.
std::vector<int> pixel(const Layer& layer, int x, int y) {
    const uint8_t* p = layer.getPixel(x, y);
    if (!p) return {0, 0, 0, 0};
    return {p[0], p[1], p[2], p[3]};
}

// 100 x 50: red top-left, blue bottom-right, the rest green; one column of
// half-transparent pixels at x = 50.
std::string writeMarkerPng(const std::filesystem::path& dir, const std::string& name) {
    // Rows go in from the top, four bytes a pixel, 20000 bytes in all. The two corner colours tell
    // a flipped row order or swapped red and blue apart from a correct read.
    std::vector<uint8_t> rgba;
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 100; ++x) {
            if (x == 0 && y == 0)
                rgba.insert(rgba.end(), {255, 0, 0, 255});
            else if (x == 99 && y == 49)
                rgba.insert(rgba.end(), {0, 0, 255, 255});
            else
                rgba.insert(rgba.end(), {0, 200, 0, uint8_t(x == 50 ? 128 : 255)});
        }
    const std::string path = (dir / name).string();
    // EXPECT and not ASSERT, because the ASSERT macros return without a value and so cannot stand
    // in a function that returns a string.
    EXPECT_TRUE(TestImageFiles::writePng(path, 100, 50, rgba));
    return path;
}

// Tool settings that never touch the settings file.
class MemoryToolsSettings : public CanvasToolsSettings {
public:
    void load(const std::string&) override {}
    void save(const std::string&) override {}
};

// Gives a test one panel and its canvas, with tool settings held in memory. Tests put their layers
// in with setRootChildren, run commands through the workspace and read the canvas back.
class CanvasEdit : public CommandTest {
protected:
    // Selects a rectangle by painting it opaque red into the quick mask; x1 and y1 lie just
    // outside it. The paint is added to what the mask already holds, so a test that needs this
    // rectangle alone calls dropSelection() first.
    void select(int x0, int y0, int x1, int y1) {
        canvas->getQuickMaskLayer()->fillColorLayer(x0, y0, x1, y1, 255, 0, 0, 255);
        canvas->getQuickMaskLayer()->generateBoundingBox();
        canvas->setSelectionMode(CanvasSelectionMode::QuickMask);
    }
    // The base class goes first because it provides app and addPanel. The settings are replaced
    // before a test can reach them, so that values set by a tool test stay out of the user's file.
    void SetUp() override {
        CommandTest::SetUp();
        app->canvasToolsSettings() = std::make_shared<MemoryToolsSettings>();
        panel = addPanel("P1");
        canvas = panel->canvas(true);
    }
    // Both steps are needed: switching the mode alone would leave the old paint in the mask, and
    // the next select() would bring it back into the selection.
    void dropSelection() {
        canvas->getQuickMaskLayer()->clearLayer();
        canvas->setSelectionMode(CanvasSelectionMode::None);
    }
    std::shared_ptr<Panel> panel;
    // Borrowed from panel, which the fixture holds for the whole test; not to be deleted here.
    Canvas* canvas = nullptr;
};

TEST_F(CanvasEdit, ImportPlacesNamesAndKeepsChannelsAndRowsOfTheFile) {
    struct Case {
        bool centre;
        int x, y;
        int wantX, wantY;
    };
    // Centred with no position, the 100 x 50 picture goes to the middle of the canvas: (1920 -
    // 100) / 2 = 910 and (1080 - 50) / 2 = 515. Centred at (400, 300) it starts half its size
    // earlier, at (350, 275). Uncentred, the position is its top-left corner.
    const Case cases[] = {{true, 0, 0, 910, 515}, {true, 400, 300, 350, 275}, {false, 400, 300, 400, 300}};
    const std::string path = writeMarkerPng(tempDir, "Red Blue.png");
    canvas->setWidth(1920);
    canvas->setHeight(1080);
    auto existing = filledLayer("Red Blue", 0, 0, 1, 1, 1, 1, 1, 255);
    setRootChildren(*canvas, {existing}, true);
    for (const Case& c : cases) {
        auto command = std::make_shared<NewLayerFromImageFileCommand>(panel->uuid(), path, c.centre, false, c.x, c.y);
        workspace.execAndAddUndoPoint(command, "");
        std::shared_ptr<Layer> layer = canvas->getLayer(command->newLayerUuid());
        ASSERT_TRUE(layer);
        // Named after the file even when another layer has that label.
        EXPECT_EQ(layer->label(), "Red Blue");
        EXPECT_EQ(canvas->getCurrentLayerUuid(), layer->uuid());
        EXPECT_EQ(pixel(*layer, c.wantX, c.wantY), (std::vector<int>{255, 0, 0, 255}));
        EXPECT_EQ(pixel(*layer, c.wantX + 99, c.wantY + 49), (std::vector<int>{0, 0, 255, 255}));
        // The colour must stay 200 at half alpha. A read that multiplied colour by alpha would
        // give about 100 here.
        EXPECT_EQ(pixel(*layer, c.wantX + 50, c.wantY + 10), (std::vector<int>{0, 200, 0, 128}));
        EXPECT_EQ(layer->boundingBox(), G3D::Rect2D::xywh(c.wantX, c.wantY, 100, 50));
        // Takes the layer out again, so the next row starts from the same canvas.
        workspace.undoCommand();
        EXPECT_FALSE(canvas->hasLayer(command->newLayerUuid()));
    }
    EXPECT_TRUE(workspace.reports.empty());
}

TEST_F(CanvasEdit, HostilePicturesImportSmallOrNotAtAll) {
    for (const HostilePictures::Case& c : HostilePictures::cases()) {
        SCOPED_TRACE(c.file);
        auto command = std::make_shared<NewLayerFromImageFileCommand>(panel->uuid(), HostilePictures::path(c.file),
                                                                      false, false, 0, 0);
        // The import's own reading of the file, in a child bounded to 256 MB
        // and two seconds of processor time.
        const BoundedChild::Outcome outcome = BoundedChild::run(256u << 20, 2, [&] {
            // The lambda's result comes back as the child's exit code: 0 for the expected outcome,
            // 1 for a missing layer or a wrong size, 2 for a layer made from a picture that should
            // have been refused. A width of 0 in the table marks those pictures; the others are
            // square, so the width also serves as the height.
            const std::shared_ptr<Layer> layer = command->process();
            if (c.width != 0)
                return layer && layer->boundingBox() == G3D::Rect2D::xywh(0, 0, float(c.width), float(c.width)) ? 0
                                                                                                                : 1;
            return layer ? 2 : 0;
        });
        // Checked apart from the code, since a child killed for passing its memory or time bound
        // has no exit code of its own to judge.
        EXPECT_TRUE(outcome.exited) << "stopped by signal " << outcome.signal;
        EXPECT_EQ(outcome.code, 0);
    }
}

// With the resize flag on, the canvas takes 100 x 50 from the picture, whatever size it had
// before.
TEST_F(CanvasEdit, ImportWithResizeCanvasTakesTheImageSize) {
    const std::string path = writeMarkerPng(tempDir, "Sized.png");
    workspace.execAndAddUndoPoint(std::make_shared<NewLayerFromImageFileCommand>(panel->uuid(), path, true, true, 0, 0),
                                  "");
    EXPECT_EQ(canvas->width(), 100);
    EXPECT_EQ(canvas->height(), 50);
}

// A read the user cancelled keeps nothing: the command still has its file
// to read, and a later read and run import it.
TEST_F(CanvasEdit, ACancelledReadKeepsNothingAndTheNextReadImports) {
    const std::string layered = std::string(QUARVEL_SOURCE_DIR) + "/tests/fixtures/psd/ag-psd-groups.psd";
    // Both kinds of import are held as plain commands, because the reading step and the question
    // whether a file is left to read belong to the common interface.
    const std::shared_ptr<Command> commands[] = {
        std::make_shared<NewLayerFromImageFileCommand>(panel->uuid(), writeMarkerPng(tempDir, "Cancelled.png"), true,
                                                       false, 0, 0),
        std::make_shared<NewLayersFromLayeredImageFileCommand>(panel->uuid(), layered, true, false, 0, 0, true, true)};
    for (const std::shared_ptr<Command>& command : commands) {
        // Set before the read begins, so the read finds itself cancelled from the start and no
        // timing is involved.
        const std::atomic<bool> cancelled{true};
        {
            // The scope ends with this inner block. Were it still open at the second readFiles(),
            // that read would be cancelled as well.
            const G3D::ReaderProcess::CancelScope scope(&cancelled);
            command->readFiles();
        }
        // True means that the file is still to be read. A cancelled read must not clear this, or
        // running the command later would have nothing to import.
        EXPECT_TRUE(command->readsFiles());
        command->readFiles();
        EXPECT_FALSE(command->readsFiles());
        workspace.execAndAddUndoPoint(command, "");
        EXPECT_TRUE(command->madeChanges());
    }
    EXPECT_TRUE(workspace.reports.empty());
}

TEST_F(CanvasEdit, ALayeredFileTheReaderCannotReadReportsItsName) {
    const std::string path = (tempDir / "broken.psd").string();
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before the command opens it.
    std::ofstream(path) << "not a layered file";
    const CanvasRecord before = recordCanvas(*canvas);
    auto command = std::make_shared<NewLayersFromLayeredImageFileCommand>(panel->uuid(), path, true, false, 0, 0,
                                                                          true, true);
    workspace.execAndAddUndoPoint(command, "");
    ASSERT_EQ(workspace.reports.size(), 1u);
    EXPECT_FALSE(workspace.reports[0].success);
    const std::string& message = workspace.reports[0].message;
    const std::string head = "PSD File Import Failed: 'broken.psd'.\n";
    // Longer than the head by at least two characters: some reason from the reader and the closing
    // newline. The reason's wording is left open, since it is the reader's own.
    ASSERT_GT(message.size(), head.size() + 1);
    EXPECT_EQ(message.substr(0, head.size()), head);
    EXPECT_EQ(message.back(), '\n');
    // A failed import must leave the layer list as it was, even though the command went through
    // the undo queue.
    EXPECT_EQ(recordCanvas(*canvas).layers, before.layers);
}

TEST_F(CanvasEdit, ALayeredImportSelectsItsLayersAndUndoRestoresTheSelection) {
    auto current = filledLayer("Current", 0, 0, 4, 4, 9, 9, 9, 255);
    auto other = filledLayer("Other", 0, 0, 4, 4, 9, 9, 9, 255);
    setRootChildren(*canvas, {current, other}, true);
    canvas->setCurrentLayer(current, true);
    // Two layers are selected before the import, so undo has to bring back the full selection and
    // not just the current layer.
    canvas->currentSelectedtLayerUuids()[other->uuid()] = true;
    // A copy, because the import replaces the canvas's own map.
    const SelectedLayerMap selection = canvas->currentSelectedtLayerUuids();
    auto command = std::make_shared<NewLayersFromLayeredImageFileCommand>(
        panel->uuid(), std::string(QUARVEL_SOURCE_DIR) + "/tests/fixtures/psd/ag-psd-groups.psd", true, false, 0, 0,
        true, true);
    workspace.execAndAddUndoPoint(command, "");
    ASSERT_FALSE(command->importedLayerUuids().empty());
    for (const std::string& uuid : command->importedLayerUuids()) {
        EXPECT_TRUE(canvas->hasLayer(uuid));
        EXPECT_TRUE(canvas->currentSelectedtLayerUuids().count(uuid));
    }
    // With every imported layer found in the selection above, equal sizes mean that the two old
    // layers have dropped out of it.
    EXPECT_EQ(canvas->currentSelectedtLayerUuids().size(), command->importedLayerUuids().size());
    // The block sits directly above the current layer.
    EXPECT_EQ(canvas->getLayers().back()->label(), "Stage");
    // The list runs from the top layer down to the root group, Stage. Current directly followed by
    // Other means that nothing was put between them, so the block lies above Current.
    EXPECT_EQ(canvas->getLayerIdx(current->uuid()) + 1, canvas->getLayerIdx(other->uuid()));
    // The topmost layer hangs straight from the root group.
    EXPECT_EQ(canvas->getLayer(0)->parent().lock(), canvas->getRootLayerGroup());
    workspace.undoCommand();
    EXPECT_EQ(canvas->getCurrentLayerUuid(), current->uuid());
    EXPECT_EQ(canvas->currentSelectedtLayerUuids(), selection);
    EXPECT_EQ(flatLabels(*canvas), (std::vector<std::string>{"Current", "Other", "Stage"}));
}

// Offsets are floored, not cut towards zero: -0.2 becomes -1 where truncation would give 0. A drag
// therefore moves in even steps on both sides of its starting point.
TEST_F(CanvasEdit, TranslateRoundsDownAndKeepsPixelsMovedOffTheCanvas) {
    TranslateLayersCommand rounding(panel->uuid(), {}, Vector2(2.7f, -0.2f), false);
    EXPECT_EQ(rounding.offset(), Vector2(2, -1));
    // The setter has to round by the same rule as the constructor: -0.5 goes to -1 and 3.99 to 3.
    rounding.setOffset(Vector2(-0.5f, 3.99f));
    EXPECT_EQ(rounding.offset(), Vector2(-1, 3));
    TranslateSelectionMaskCommand mask(panel->uuid(), Vector2(2.7f, -0.2f));
    EXPECT_EQ(mask.offset(), Vector2(2, -1));

    // The rectangle covers columns 200 to 255 and moves 100 to the right, to 300 to 355, past the
    // edge of the canvas.
    auto layer = filledLayer("Edge", 200, 10, 256, 20, 50, 60, 70, 255);
    setRootChildren(*canvas, {layer}, true);
    const CanvasRecord before = recordCanvas(*canvas);
    workspace.execAndAddUndoPoint(
        std::make_shared<TranslateLayersCommand>(panel->uuid(), std::vector<std::string>{layer->uuid()},
                                                 Vector2(100, 0), false),
        "");
    // Column 355 held column 255 before the move, so the last column has survived. Column 250 now
    // lies left of the moved rectangle and is empty.
    EXPECT_EQ(pixel(*layer, 355, 15), (std::vector<int>{50, 60, 70, 255}));
    EXPECT_EQ(pixel(*layer, 250, 15)[3], 0);
    workspace.undoCommand();
    // The whole record is compared, so undo must also bring back what the pixel checks do not look
    // at.
    EXPECT_EQ(recordCanvas(*canvas), before);
}

TEST_F(CanvasEdit, MaskedTranslateMovesOnlySelectedPixelsAndTheMask) {
    auto layer = filledLayer("Ink", 0, 0, 100, 100, 10, 20, 30, 255);
    setRootChildren(*canvas, {layer}, true);
    // The selection covers a 10 x 10 corner of a 100 x 100 square, which leaves ink on both sides
    // of its edge.
    canvas->getQuickMaskLayer()->fillColorLayer(0, 0, 10, 10, 255, 0, 0, 255);
    canvas->getQuickMaskLayer()->generateBoundingBox();
    canvas->setSelectionMode(CanvasSelectionMode::QuickMask);
    workspace.execAndAddUndoPoint(
        std::make_shared<TranslateLayersCommand>(panel->uuid(), std::vector<std::string>{layer->uuid()},
                                                 Vector2(200, 0), false),
        "");
    // (5, 5) is selected and lands on (205, 5), leaving a hole behind, while (50, 50) is outside
    // the selection and stays. The mask moves by the same 200, so the selection still lies on the
    // pixels it moved.
    EXPECT_EQ(pixel(*layer, 205, 5)[3], 255);
    EXPECT_EQ(pixel(*layer, 5, 5)[3], 0);
    EXPECT_EQ(pixel(*layer, 50, 50)[3], 255);
    EXPECT_EQ(pixel(*canvas->getQuickMaskLayer(), 205, 5)[3], 255);
}

TEST_F(CanvasEdit, GradientEndsTakeTheirColoursAndAClickFillsWithColourB) {
    auto layer = std::make_shared<Layer>("Empty", LayerType::Bitmap);
    setRootChildren(*canvas, {layer}, true);
    const G3D::Color3 A(1, 0, 0);
    const G3D::Color3 B(0, 0, 1);
    // One step of tolerance per channel, because half of 255 is 127.5 and may round either way.
    auto near = [](const std::vector<int>& got, const std::vector<int>& want) {
        for (size_t i = 0; i < 4; ++i)
            if (std::abs(got[i] - want[i]) > 1) return false;
        return true;
    };
    // The drag runs from x = 20 to x = 200. Colour B, at opacity 0.5, belongs to the press end and
    // colour A, at opacity 1, to the release end.
    GradientFillCommand drag(panel->uuid(), layer->uuid(), nullptr, A, B, 1.0f, 0.5f, Vector2(20, 0), Vector2(200, 0),
                             false, true);
    std::shared_ptr<Layer> g = drag.makeGradientLayer(256, 256);
    EXPECT_TRUE(near(pixel(*g, 20, 30), {0, 0, 255, 128})) << pixel(*g, 20, 30)[3];
    // Before the press end and past the release end the colours are held, not carried on. The drag
    // is horizontal, so the row makes no difference and (255, 255) reads as the release end.
    EXPECT_TRUE(near(pixel(*g, 0, 30), {0, 0, 255, 128}));
    EXPECT_TRUE(near(pixel(*g, 200, 30), {255, 0, 0, 255}));
    EXPECT_TRUE(near(pixel(*g, 255, 255), {255, 0, 0, 255}));
    // Halfway, (110 - 20) / 180 = 0.5: each colour gives half, and alpha is (0.5 + 1) / 2 = 0.75,
    // or 191 of 255.
    EXPECT_TRUE(near(pixel(*g, 110, 30), {128, 0, 128, 191}));
    // The same every time: no shared or unseeded generator. A second
    // command made apart gives the same tiles, byte for byte.
    std::shared_ptr<Layer> again = GradientFillCommand(panel->uuid(), layer->uuid(), nullptr, A, B, 1.0f, 0.5f,
                                                       Vector2(20, 0), Vector2(200, 0), false, true)
                                       .makeGradientLayer(256, 256);
    // The loop below looks up the tiles of the first layer in the second. Equal counts rule out
    // extra tiles in the second that it would miss.
    ASSERT_EQ(g->tiles().size(), again->tiles().size());
    for (const auto& [key, tile] : g->tiles()) {
        const std::shared_ptr<Tile> other = again->getTile(Tile::keyX(key), Tile::keyY(key));
        ASSERT_NE(other, nullptr) << Tile::keyX(key) << ", " << Tile::keyY(key);
        EXPECT_EQ(0, std::memcmp(tile->pixels, other->pixels, Tile::kSize * Tile::kSize * 4));
    }

    // Press and release coincide, so there is no length to divide by and no direction to blend
    // along. The result is plain colour B, compared exactly because nothing is mixed.
    auto click = std::make_shared<GradientFillCommand>(panel->uuid(), layer->uuid(), nullptr, A, B, 1.0f, 1.0f,
                                                       Vector2(50, 50), Vector2(50, 50), false, false);
    workspace.execAndAddUndoPoint(click, "");
    for (const Vector2& p : {Vector2(0, 0), Vector2(50, 50), Vector2(255, 255)})
        EXPECT_EQ(pixel(*canvas->getLayer(layer->uuid()), int(p.x), int(p.y)), (std::vector<int>{0, 0, 255, 255}));
    // Beyond a canvas that is not a multiple of 128 nothing is computed.
    EXPECT_EQ(drag.makeGradientLayer(200, 100)->getPixel(210, 5)[3], 0);
}

TEST_F(CanvasEdit, InvertingTwiceGivesBackTheSelectionAndUndoPutsTheSameMaskBack) {
    select(10, 10, 50, 50);
    const CanvasRecord first = recordCanvas(*canvas);
    // Kept to compare the object itself later, not its contents.
    std::shared_ptr<Layer> mask = canvas->getQuickMaskLayer();
    const G3D::Rect2D rect = G3D::Rect2D::xyxy(0, 0, 256, 256);
    workspace.execAndAddUndoPoint(std::make_shared<InverseSelectionCommand>(panel->uuid(), rect), "");
    EXPECT_EQ(pixel(*canvas->getQuickMaskLayer(), 20, 20)[3], 0);
    // The newly selected area gets the same opaque red that select() paints. Otherwise a second
    // inversion could not reproduce the first record exactly.
    EXPECT_EQ(pixel(*canvas->getQuickMaskLayer(), 100, 100), (std::vector<int>{255, 0, 0, 255}));
    workspace.undoCommand();
    // A pointer comparison: undo puts back the very same mask layer, not a copy with equal pixels.
    EXPECT_EQ(canvas->getQuickMaskLayer(), mask);
    // Redo brings the inverted mask back, so the next command inverts for the second time.
    workspace.redoCommand();
    workspace.execAndAddUndoPoint(std::make_shared<InverseSelectionCommand>(panel->uuid(), rect), "");
    EXPECT_EQ(recordCanvas(*canvas), first);
    // An empty rectangle changes nothing and tells nobody.
    const int notices = app->notificationCount("panelChanged");
    workspace.execAndAddUndoPoint(std::make_shared<InverseSelectionCommand>(panel->uuid(), G3D::Rect2D()), "");
    EXPECT_EQ(app->notificationCount("panelChanged"), notices);
}

TEST_F(CanvasEdit, EffectsStayInsideTheSelectionAndSkipMissingLayersWithOneLine) {
    auto a = filledLayer("A", 0, 0, 100, 100, 10, 20, 30, 255);
    auto b = filledLayer("B", 0, 0, 100, 100, 200, 100, 0, 128);
    setRootChildren(*canvas, {a, b}, true);
    select(0, 0, 50, 100);
    // The log stream is a global pointer. It has to be put back before log goes out of scope, or
    // later output would go to a destroyed stream, so no ASSERT stands in between.
    std::ostringstream log;
    std::ostream* previous = out;
    out = &log;
    // The missing layer stands between the two real ones, which shows that the command goes on
    // after it instead of stopping.
    workspace.execAndAddUndoPoint(std::make_shared<EffectInvertCommand>(
                                      panel->uuid(), std::vector<std::string>{a->uuid(), "{gone}", b->uuid()}),
                                  "");
    out = previous;
    const std::string text = log.str();
    size_t lines = 0;
    // Starting one character past the last match keeps the search from finding it again.
    for (size_t at = text.find("FAIL: no layer"); at != std::string::npos; at = text.find("FAIL: no layer", at + 1))
        ++lines;
    EXPECT_EQ(lines, 1u);
    // Inside the selection each colour channel becomes 255 minus itself, so 10, 20, 30 turn into
    // 245, 235, 225. At x = 60, outside the selection, they stay.
    EXPECT_EQ(pixel(*a, 10, 10), (std::vector<int>{245, 235, 225, 255}));
    EXPECT_EQ(pixel(*a, 60, 10), (std::vector<int>{10, 20, 30, 255}));
    // Invert keeps alpha.
    EXPECT_EQ(pixel(*b, 10, 10), (std::vector<int>{55, 155, 255, 128}));
    workspace.undoCommand();
    // Fetched again by uuid, because undo replaces the layer object and a would still show the
    // inverted pixels.
    std::shared_ptr<Layer> restored = canvas->getLayer(a->uuid());
    EXPECT_NE(restored, a) << "undo swaps in a new layer object";
    EXPECT_EQ(pixel(*restored, 10, 10), (std::vector<int>{10, 20, 30, 255}));
}

TEST_F(CanvasEdit, FillsKeepToTheSelectionAndNewLayersGoBelowTheTarget) {
    struct Case {
        bool selection;
        bool behind;
        bool newLayer;
        // At (10, 10) on the ink, (25, 25) beside it, (100, 100) outside the selection.
        std::vector<int> onInk, beside, outside;
    };
    const std::vector<int> ink{0, 0, 0, 255}, blue{0, 0, 255, 255}, none{0, 0, 0, 0};
    // Filling behind leaves opaque ink as it is and colours the empty area beside it. In the last
    // row the fill has a layer of its own, so it is blue even where the ink lies above it.
    const Case cases[] = {
        {false, false, false, blue, blue, blue},
        {false, true, false, ink, blue, blue},
        {true, false, false, blue, blue, none},
        {true, true, true, blue, blue, none},
    };
    // The selection's alpha scales the fill's by 255 / 256.
    auto near = [](const std::vector<int>& got, const std::vector<int>& want) {
        for (size_t i = 0; i < 4; ++i)
            if (std::abs(got[i] - want[i]) > 1) return false;
        return true;
    };
    for (const Case& c : cases) {
        auto layer = filledLayer("Ink", 0, 0, 20, 20, 0, 0, 0, 255);
        setRootChildren(*canvas, {layer}, true);
        canvas->setCurrentLayer(layer, true);
        // Drops the selection a previous row may have left, as undoing the fill does not remove
        // it.
        dropSelection();
        if (c.selection) select(0, 0, 30, 30);
        // The blue of 1.5 is out of range on purpose: it has to end at 255 and not wrap round to a
        // small byte.
        auto command = std::make_shared<FillLayerCommand>(panel->uuid(), layer->uuid(), G3D::Color3(0, 0, 1.5f),
                                                          c.behind, c.newLayer);
        workspace.execAndAddUndoPoint(command, "");
        // Without a new layer the fill works on the same layer object, so layer can be read
        // directly.
        std::shared_ptr<Layer> filled = c.newLayer ? canvas->getLayer(command->newLayerUuid()) : layer;
        ASSERT_TRUE(filled);
        EXPECT_TRUE(near(pixel(*filled, 10, 10), c.onInk));
        EXPECT_TRUE(near(pixel(*filled, 25, 25), c.beside));
        // Compared exactly: outside the selection nothing may be painted, and without a selection
        // no mask alpha scales the fill.
        EXPECT_EQ(pixel(*filled, 100, 100), c.outside);
        if (c.newLayer) {
            // Labels run from top to bottom, so Fill directly after Ink means that the new layer
            // lies just below its target.
            EXPECT_EQ(flatLabels(*canvas), (std::vector<std::string>{"Ink", "Fill", "Stage"}));
            EXPECT_EQ(canvas->getCurrentLayerUuid(), filled->uuid());
        }
        workspace.undoCommand();
    }
}

TEST_F(CanvasEdit, OpacityFillAtAPointRecoloursOnlyTheConnectedStrokeAndKeepsAlpha) {
    auto layer = std::make_shared<Layer>("Ink", LayerType::Bitmap);
    // Two strokes with ten empty columns between them and different alphas. The first has alpha
    // 100, so a fill that wrote full opacity would show.
    layer->fillColorLayer(0, 0, 10, 10, 0, 0, 0, 100);
    layer->fillColorLayer(20, 0, 30, 10, 0, 0, 0, 255);
    layer->generateBoundingBox();
    setRootChildren(*canvas, {layer}, true);
    workspace.execAndAddUndoPoint(std::make_shared<OpacityFillLayerCommand>(panel->uuid(), layer->uuid(),
                                                                            G3D::Color3(1, 0, 0),
                                                                            OpacityFillLayerCommandTargetLayer,
                                                                            Vector2(5.5f, 5.5f)),
                                  "");
    std::shared_ptr<Layer> now = canvas->getLayer(layer->uuid());
    // The point lies in the first stroke: its colour changes to red and its alpha stays 100. The
    // second stroke is not connected to it and stays black.
    EXPECT_EQ(pixel(*now, 5, 5), (std::vector<int>{255, 0, 0, 100}));
    EXPECT_EQ(pixel(*now, 25, 5), (std::vector<int>{0, 0, 0, 255}));
}

TEST_F(CanvasEdit, FloodFillEdgesAndSelectionAlgebra) {
    auto layer = filledLayer("Ink", 0, 0, 40, 40, 9, 9, 9, 255);
    setRootChildren(*canvas, {layer}, true);
    const std::string mask = canvas->getQuickMaskLayer()->uuid();
    // The far edges do not belong to the bounds: columns 0 to 39 are inside, and a seed at x = 40
    // is the first one outside.
    const G3D::Rect2D bounds = G3D::Rect2D::xyxy(0, 0, 40, 40);
    // A seed on the bounds' far edge fills nothing, even for a new selection.
    select(100, 100, 110, 110);
    // Taken with the selection at (100, 100) in place, so the comparison also shows that a refused
    // seed does not wipe the old selection.
    const CanvasRecord before = recordCanvas(*canvas);
    workspace.execAndAddUndoPoint(std::make_shared<FillToolCommand>(panel->uuid(), layer->uuid(), mask, nullptr, bounds,
                                                                    0.0f, G3D::Color3(1, 0, 0), 40, 10,
                                                                    FillToolCommandTypeMagicWandNew),
                                  "");
    EXPECT_EQ(recordCanvas(*canvas), before);
    // The wand's new selection replaces the old one; subtracting all of it
    // leaves no selection.
    workspace.execAndAddUndoPoint(std::make_shared<FillToolCommand>(panel->uuid(), layer->uuid(), mask, nullptr, bounds,
                                                                    0.0f, G3D::Color3(1, 0, 0), 5, 5,
                                                                    FillToolCommandTypeMagicWandNew),
                                  "");
    EXPECT_EQ(pixel(*canvas->getQuickMaskLayer(), 105, 105)[3], 0);
    // The last pixel inside the bounds, which shows that the fill reached the far corner.
    EXPECT_EQ(pixel(*canvas->getQuickMaskLayer(), 39, 39), (std::vector<int>{255, 0, 0, 255}));
    // The same seed and tolerance as before, so the subtracted region is exactly the selected one.
    // With nothing left in the mask, the selection mode has to go back to None and not stay on an
    // empty mask.
    workspace.execAndAddUndoPoint(std::make_shared<FillToolCommand>(panel->uuid(), layer->uuid(), mask, nullptr, bounds,
                                                                    0.0f, G3D::Color3(1, 0, 0), 5, 5,
                                                                    FillToolCommandTypeMagicWandSubtract),
                                  "");
    EXPECT_EQ(canvas->selectionMode(), CanvasSelectionMode::None);
    workspace.undoCommand();
    EXPECT_EQ(canvas->selectionMode(), CanvasSelectionMode::QuickMask);
    // The paint bucket's selection mask is copied when the command is made.
    auto selection = std::make_shared<Layer>("Mask", LayerType::Bitmap);
    selection->fillColorLayer(0, 0, 10, 40, 255, 0, 0, 255);
    // At this moment the mask covers columns 0 to 9. It is widened to 40 columns before the
    // command runs, and the command must not notice.
    auto bucket = std::make_shared<FillToolCommand>(panel->uuid(), layer->uuid(), layer->uuid(), selection, bounds,
                                                    0.0f, G3D::Color3(0, 1, 0), 5, 5, FillToolCommandTypePaintBucket);
    selection->fillColorLayer(0, 0, 40, 40, 255, 0, 0, 255);
    workspace.execAndAddUndoPoint(bucket, "");
    EXPECT_EQ(pixel(*layer, 5, 5), (std::vector<int>{0, 255, 0, 255}));
    // Column 20 is selected in the widened mask but not in the copy, so it keeps its ink.
    EXPECT_EQ(pixel(*layer, 20, 5), (std::vector<int>{9, 9, 9, 255}));
    G3D::Rect2D filled;
    // The result comes through the reference argument. It is the area really filled, 10 columns
    // wide, and not the 40 of the bounds.
    bucket->filledBounds(filled);
    EXPECT_EQ(filled, G3D::Rect2D::xyxy(0, 0, 10, 40));
}

TEST_F(CanvasEdit, TransformsMapEachPanelWithItsOwnMatrixAndTextPlacementIsMultiplied) {
    std::shared_ptr<Panel> second = addPanel("P2");
    auto a = filledLayer("A", 0, 0, 10, 10, 1, 2, 3, 255);
    auto text = std::make_shared<Layer>("Text", LayerType::Text);
    // The matrix is given row by row, so the third number of the first two rows is the shift: 7
    // across, 9 down.
    const G3D::Matrix2D placement(1, 0, 7, 0, 1, 9, 0, 0, 1);
    text->layerText()->setTransform(placement);
    setRootChildren(*canvas, {a, text}, true);
    auto b = filledLayer("B", 0, 0, 10, 10, 4, 5, 6, 255);
    setRootChildren(*second->canvas(true), {b}, true);
    const G3D::Matrix2D moveRight(1, 0, 50, 0, 1, 0, 0, 0, 1);
    const G3D::Matrix2D moveDown(1, 0, 0, 0, 1, 50, 0, 0, 1);
    // The three lists run in parallel: the first panel goes with the first list of layers and the
    // first matrix, the second with the second. Different directions would show a matrix used for
    // the wrong panel.
    workspace.execAndAddUndoPoint(
        std::make_shared<TransformLayersCommand>(
            std::vector<std::string>{panel->uuid(), second->uuid()},
            std::vector<std::vector<std::string>>{{a->uuid(), text->uuid()}, {b->uuid()}},
            std::vector<G3D::Matrix2D>{moveRight, moveDown}),
        "");
    EXPECT_EQ(pixel(*canvas->getLayer(a->uuid()), 55, 5), (std::vector<int>{1, 2, 3, 255}));
    EXPECT_EQ(pixel(*second->canvas(true)->getLayer(b->uuid()), 5, 55), (std::vector<int>{4, 5, 6, 255}));
    // A text layer keeps its text and takes the move in its placement: a shift of (50, 0) on top
    // of (7, 9) gives (57, 9).
    EXPECT_EQ(canvas->getLayer(text->uuid())->layerText()->transform(), moveRight * placement);
    workspace.undoCommand();
    EXPECT_EQ(canvas->getLayer(text->uuid())->layerText()->transform(), placement);
    EXPECT_EQ(pixel(*canvas->getLayer(a->uuid()), 5, 5), (std::vector<int>{1, 2, 3, 255}));
    // One undo has to take back the change in both panels.
    EXPECT_EQ(pixel(*second->canvas(true)->getLayer(b->uuid()), 5, 55)[3], 0);
}

TEST_F(CanvasEdit, CloneMoveKeepsTheOriginalAndMaskedMoveMovesTextWhole) {
    auto layer = filledLayer("Ink", 0, 0, 10, 10, 1, 2, 3, 255);
    auto text = std::make_shared<Layer>("Text", LayerType::Text);
    setRootChildren(*canvas, {layer, text}, true);
    // With the clone flag on, the pixels are copied within the same layer: x = 5 stays painted and
    // x = 25 is painted as well. Undo removes the copy.
    workspace.execAndAddUndoPoint(
        std::make_shared<TranslateLayersCommand>(panel->uuid(), std::vector<std::string>{layer->uuid()},
                                                 Vector2(20, 0), true),
        "");
    EXPECT_EQ(pixel(*layer, 5, 5)[3], 255);
    EXPECT_EQ(pixel(*layer, 25, 5)[3], 255);
    workspace.undoCommand();
    EXPECT_EQ(pixel(*layer, 25, 5)[3], 0);
    select(0, 0, 5, 5);
    workspace.execAndAddUndoPoint(
        std::make_shared<TranslateLayersCommand>(panel->uuid(), std::vector<std::string>{text->uuid()},
                                                 Vector2(3, 4), false),
        "");
    // Text has no pixels to cut along the selection, so the whole layer moves although the
    // selection covers just 5 x 5. Its placement was the identity and is now the shift (3, 4).
    EXPECT_EQ(text->layerText()->transform(), G3D::Matrix2D(1, 0, 3, 0, 1, 4, 0, 0, 1));
    // The selection's last pixel, (4, 4), has moved along to (7, 8).
    EXPECT_EQ(pixel(*canvas->getQuickMaskLayer(), 7, 8)[3], 255);
}

// Line art on a bitmap layer: a ring of radius 40 around (128, 128), three
// pixels wide, with a gap of gap pixels cut through it on the right.
std::shared_ptr<Layer> ringWithGap(int gap) {
    auto layer = std::make_shared<Layer>("Lines", LayerType::Bitmap);
    // The ring reaches 41.5 from its centre, to about 170, so this box holds all of it with a
    // margin.
    for (int y = 80; y < 177; ++y)
        for (int x = 80; x < 177; ++x) {
            const float d = std::hypot(x - 128.0f, y - 128.0f);
            if (std::fabs(d - 40.0f) > 1.5f) continue;
            // The cut is centred on row 128 and so has an odd height: 1 cuts row 128, 3 and 4 cut
            // rows 127 to 129, and 5 cuts 126 to 130. The test on x keeps the left side of the
            // ring closed.
            if (x > 150 && std::abs(y - 128) * 2 < gap) continue;
            // The flags ask for a pixel that can be written even where the new layer is still
            // empty, which is why the pointer is used without a null check.
            uint8_t* p = layer->getPixel(x, y, true, true);
            p[0] = 0, p[1] = 0, p[2] = 0, p[3] = 255;
        }
    // The pixels were written directly through pointers, so the box is computed once they are all
    // in place.
    layer->generateBoundingBox();
    return layer;
}

TEST_F(CanvasEdit, QuickMatteFillsEnclosedAreasAndClosesGapsUpToTheExpandAmount) {
    struct Case {
        int gap;
        int mode;
        int expand;
        bool filled;
    };
    // A closed ring fills with no expansion at all. The open ones need it: mode 0 closes the
    // widest gap with 10 and mode 1 with 3, while with 0 the matte leaks out and the centre stays
    // empty.
    const Case cases[] = {
        {0, 0, 0, true},   {0, 1, 0, true},   {1, 0, 10, true}, {2, 0, 10, true}, {3, 0, 10, true},
        {4, 0, 10, true},  {5, 0, 10, true},  {1, 1, 3, true},  {3, 1, 3, true},  {5, 1, 3, true},
        {5, 0, 0, false},  {5, 1, 0, false},
    };
    for (const Case& c : cases) {
        auto lines = ringWithGap(c.gap);
        setRootChildren(*canvas, {lines}, true);
        auto command = std::make_shared<SmartFillLayerCommand>(panel->uuid(), lines->uuid(), c.expand,
                                                               G3D::Color3(0, 1, 0), SmartFillLayerCommandTargetNewLayer,
                                                               false, CanvasToolFillSmartMode(c.mode));
        workspace.execAndAddUndoPoint(command, "");
        // The lines, the new fill and the root group. This must hold before layer 1 can be taken
        // for the fill, which goes directly below the lines.
        ASSERT_EQ(canvas->getLayers().size(), 3u);
        std::shared_ptr<Layer> fill = canvas->getLayer(1);
        EXPECT_EQ(fill->label(), "Lines Fill");
        const std::vector<int> centre = pixel(*fill, 128, 128);
        // The matte is smoothed once, which leaves 251 inside a filled area.
        EXPECT_EQ(centre[3] >= 250, c.filled) << "gap " << c.gap << " mode " << c.mode << " expand " << c.expand;
        if (c.filled) {
            EXPECT_EQ(centre, (std::vector<int>{0, 255, 0, 251}));
        }
        // (60, 60) is about 96 from the centre, well outside the ring. It must stay empty whether
        // or not the inside was filled.
        EXPECT_EQ(pixel(*fill, 60, 60)[3], 0);
        workspace.undoCommand();
    }
}

TEST_F(CanvasEdit, QuickMatteWithTheCanvasBoundaryClosesStrokesThatRunOffAnEdge) {
    // A U whose arms run off the top edge of the canvas.
    auto lines = std::make_shared<Layer>("Lines", LayerType::Bitmap);
    // The arms cover columns 60 to 62 and 160 to 162, the base rows 147 to 149. The opening
    // between the arms is 97 columns wide, far more than an expansion of 2 can close.
    lines->fillColorLayer(60, -20, 63, 150, 0, 0, 0, 255);
    lines->fillColorLayer(160, -20, 163, 150, 0, 0, 0, 255);
    lines->fillColorLayer(60, 147, 163, 150, 0, 0, 0, 255);
    lines->generateBoundingBox();
    for (bool boundary : {true, false}) {
        setRootChildren(*canvas, {lines}, true);
        workspace.execAndAddUndoPoint(
            std::make_shared<SmartFillLayerCommand>(panel->uuid(), lines->uuid(), 2, G3D::Color3(1, 0, 0),
                                                    SmartFillLayerCommandTargetNewLayer, boundary,
                                                    CanvasToolFillSmartDefault),
            "");
        std::shared_ptr<Layer> fill = canvas->getLayer(1);
        ASSERT_EQ(fill->label(), "Lines Fill");
        // Between the arms, the area counts as enclosed when the canvas's top edge serves as the
        // missing side, and as open otherwise.
        EXPECT_EQ(pixel(*fill, 110, 60)[3] >= 250, boundary) << boundary;
        EXPECT_EQ(pixel(*fill, 20, 60)[3], 0);
        // Cropped to the canvas with the option on.
        if (boundary) {
            // Row -5 lies between the arms but above the canvas, so the fill would show here if it
            // were not cropped.
            EXPECT_EQ(pixel(*fill, 110, -5)[3], 0);
        }
        workspace.undoCommand();
    }
}

TEST_F(CanvasEdit, QuickMatteCanvasBoundaryCheckWarnsOnlyWhenAllEdgesArePassed) {
    // The bottom of the drawing is at 100, which meets the canvas edge without passing it, so one
    // side still counts as free. One pixel more, 101, passes the fourth edge and brings the
    // warning.
    EXPECT_FALSE(SmartFillLayerCommand::checkEnclosed(100, 100, G3D::Rect2D::xyxy(-1, -1, 101, 100), true));
    EXPECT_TRUE(workspace.msgBoxes.empty());
    EXPECT_TRUE(SmartFillLayerCommand::checkEnclosed(100, 100, G3D::Rect2D::xyxy(-1, -1, 101, 101), true));
    ASSERT_EQ(workspace.msgBoxes.size(), 1u);
    EXPECT_EQ(workspace.msgBoxes[0].type, WorkspaceMsgBoxWarning);
    EXPECT_EQ(workspace.msgBoxes[0].title, "Quick Matte Fill:");
    EXPECT_EQ(workspace.msgBoxes[0].text,
              "Unable to fill using 'Use Canvas Boundary' Option.\nLayer overlaps all Canvas Boundaries Edges.");
}

// The fill and gradient tools on a 256 x 256 view that shows the canvas 1:1.
class CanvasFillTools : public CanvasEdit {
protected:
    // The base fixture comes first, as it makes the panel, the canvas and the in-memory settings
    // the tools work with.
    void SetUp() override {
        CanvasEdit::SetUp();
        view.setWidth(256);
        view.setHeight(256);
        input = std::make_unique<ViewportInputBase>();
    }
    // Puts press and current position on one point, which makes a click and not a drag. It sends
    // no event: the test calls the tool's release handler itself.
    void releaseAt(float x, float y) {
        input->setPressMousePos(x, y);
        input->setCurentMousePos(x, y, false);
    }
    // The settings object that CanvasEdit::SetUp put in place, so changes made here last for one
    // test.
    CanvasToolsSettings& tools() { return *app->canvasToolsSettings(); }

    CanvasGLSettings view;
    std::unique_ptr<ViewportInputBase> input;
    CanvasFillTool fillTool;
    CanvasGradientTool gradientTool;
};

TEST_F(CanvasFillTools, RefusalsShowTheirMessageAndMakeNoCommand) {
    struct Case {
        const char* name;
        std::function<void(Layer&)> prepare;
        bool hidden;
        bool newLayerOption;
        bool proceeds;
    };
    // An invisible layer is refused even when the result would go to a new layer, and an opacity
    // of 0 counts as invisible. A locked layer is refused just when the fill would change it; with
    // a new layer it stays untouched and the fill goes ahead.
    const Case cases[] = {
        {"hidden", [](Layer& l) { l.setVisible(false); }, true, false, false},
        {"transparent", [](Layer& l) { l.setOpacity(0.0f); }, true, true, false},
        {"locked", [](Layer& l) { l.setEditable(false); }, false, false, false},
        {"locked into a new layer", [](Layer& l) { l.setEditable(false); }, false, true, true},
    };
    for (const Case& c : cases) {
        // The two tools share these rules and the message title, so each row runs through both.
        for (bool gradient : {false, true}) {
            auto layer = filledLayer("Ink", 10, 10, 40, 40, 0, 0, 0, 255);
            c.prepare(*layer);
            setRootChildren(*canvas, {layer}, true);
            canvas->setCurrentLayer(layer, true);
            tools().setFillMode(CanvasToolFillQuickMatte);
            // Each tool has its own new-layer option. Both are set, whichever tool this round
            // uses.
            tools().setSmartFillNewLayer(c.newLayerOption);
            tools().setGradientNewLayer(c.newLayerOption);
            workspace.msgBoxes.clear();
            // The queue is compared by growth, because the rounds that go ahead leave their
            // command in it.
            const size_t queued = workspace.undoQueue().size();
            releaseAt(100, 100);
            if (gradient)
                gradientTool.mouseReleaseEvent(input, view, panel);
            else
                fillTool.mouseReleaseEvent(input, view, panel);
            EXPECT_EQ(workspace.undoQueue().size(), queued + (c.proceeds ? 1 : 0)) << c.name;
            if (c.proceeds) {
                EXPECT_TRUE(workspace.msgBoxes.empty()) << c.name;
                continue;
            }
            // Must hold before the first box is read below.
            ASSERT_EQ(workspace.msgBoxes.size(), 1u) << c.name;
            EXPECT_EQ(workspace.msgBoxes[0].type, WorkspaceMsgBoxCritical);
            EXPECT_EQ(workspace.msgBoxes[0].title, "Canvas Fill Tool:");
            EXPECT_EQ(workspace.msgBoxes[0].text, c.hidden ? "Selected Layer is not Visible. \nIt can not be filled."
                                                           : "Selected Layer is not Editable. \nIt can not be filled.");
        }
    }
}

TEST_F(CanvasFillTools, QuickMatteWithTheCanvasBoundaryRefusesADrawingPastAllEdges) {
    // Five pixels beyond each side of the 256 x 256 canvas, so no edge is left that could close
    // the drawing.
    auto layer = filledLayer("Ink", -5, -5, 261, 261, 0, 0, 0, 255);
    setRootChildren(*canvas, {layer}, true);
    canvas->setCurrentLayer(layer, true);
    tools().setFillMode(CanvasToolFillQuickMatte);
    tools().setSmartFillUseCanvasBoundary(true);
    releaseAt(100, 100);
    fillTool.mouseReleaseEvent(input, view, panel);
    // The refusal comes before a command is made, so there is nothing to undo.
    EXPECT_TRUE(workspace.undoQueue().empty());
    ASSERT_EQ(workspace.msgBoxes.size(), 1u);
    EXPECT_EQ(workspace.msgBoxes[0].title, "Quick Matte Fill:");
}

TEST_F(CanvasFillTools, PaintBucketFillsTheClickedRegionAndNothingOutsideTheSelection) {
    // Ink fills the left 50 columns from top to bottom and leaves one empty region to the right,
    // where the click lands.
    auto layer = filledLayer("Ink", 0, 0, 50, 256, 0, 0, 0, 255);
    setRootChildren(*canvas, {layer}, true);
    canvas->setCurrentLayer(layer, true);
    tools().setFillMode(CanvasToolFillPaintBucket);
    tools().setPaintBucketFillMode(CanvasToolFillBoundaryCanvas);
    // With no tolerance the fill spreads over pixels equal to the clicked one, so it stops at the
    // ink.
    tools().setPaintBucketFillTolerance(0.0f);
    tools().setCurrentToolColorRGB(G3D::Color3(1, 0, 0));
    releaseAt(100.5f, 100.5f);
    fillTool.mouseReleaseEvent(input, view, panel);
    ASSERT_EQ(workspace.undoQueue().size(), 1u);
    // (200, 10) is far from both the click and the ink, which shows that the fill reached through
    // the empty region. The ink at (10, 10) keeps its colour.
    EXPECT_EQ(pixel(*layer, 200, 10), (std::vector<int>{255, 0, 0, 255}));
    EXPECT_EQ(pixel(*layer, 10, 10), (std::vector<int>{0, 0, 0, 255}));

    // The selection ends at 60, so the same click at 100 now falls outside it and the queue must
    // stay at one command.
    canvas->getQuickMaskLayer()->fillColorLayer(0, 0, 60, 60, 255, 0, 0, 255);
    canvas->setSelectionMode(CanvasSelectionMode::QuickMask);
    releaseAt(100.5f, 100.5f);
    fillTool.mouseReleaseEvent(input, view, panel);
    EXPECT_EQ(workspace.undoQueue().size(), 1u) << "a click outside the selection fills nothing";
}

TEST_F(CanvasFillTools, GradientPreviewDrawsOnlyWithTheOptionOnAndLeavesTheOverlayEmpty) {
    auto layer = filledLayer("Ink", 0, 0, 4, 4, 0, 0, 0, 255);
    setRootChildren(*canvas, {layer}, true);
    canvas->setCurrentLayer(layer, true);
    tools().setGradientInteractivePreview(false);
    // A drag of 190 pixels that is not released: long enough for a gradient to show, and still
    // without a command.
    input->setPressMousePos(10, 10);
    input->setCurentMousePos(200, 10, false);
    // Taken before the first move, so both checks count from the same point.
    const size_t renders = workspace.renderQueue.size();
    gradientTool.mouseMoveEvent(input, view, panel);
    EXPECT_EQ(workspace.renderQueue.size(), renders);
    tools().setGradientInteractivePreview(true);
    gradientTool.mouseMoveEvent(input, view, panel);
    EXPECT_EQ(workspace.renderQueue.size(), renders + 1);
    std::shared_ptr<Layer> overlay = project->getDrawOverlayLayer(panel->uuid());
    ASSERT_TRUE(overlay);
    // The preview uses the overlay just for the time of the drawing. Paint left in it would go on
    // showing over the canvas after the drag.
    EXPECT_EQ(overlay->tileCount(), 0u);
}

} // namespace

} // namespace CanvasEditBehaviourTestCases
