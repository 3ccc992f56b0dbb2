// Every selection, effect, import, move, transform, fill and gradient
// command, run through the workspace: exec, undo, redo, undo and redo again,
// comparing the whole canvas (layers, tiles, quick mask, selection mode) with
// its state before and after the first execution.

#include "tests/Commands/CommandTestEnvironment.h"
#include "tests/Commands/TestImageFiles.h"

#include <cmath>
#include <functional>

#include "Commands/Canvas/EffectCommands.h"
#include "Commands/Canvas/FillLayerCommands.h"
#include "Commands/Canvas/FillToolCommand.h"
#include "Commands/Canvas/GradientFillCommand.h"
#include "Commands/Canvas/LayerImportCommands.h"
#include "Commands/Canvas/SelectionMaskCommands.h"
#include "Commands/Canvas/SmartFillLayerCommand.h"
#include "Commands/Canvas/TransformLayersCommand.h"
#include "Commands/Canvas/TranslateLayersCommand.h"

namespace CanvasEditCommandsTestCases {

using G3D::Vector2;

namespace {

// Root, top first: Ink (a ring of partial alpha strokes), Group 1 holding
// Paper (opaque, half off the canvas's left edge); Locked; Stage. Ink is
// current; the quick mask selects (40, 40) to (140, 120) with a soft left
// column.
struct EditLayers {
    // Handles kept so that the rows below can pass each layer's uuid to a command without
    // searching the tree for it.
    std::shared_ptr<Layer> ink, group, paper, locked;
};

// Scans the square around the ring and paints the pixels whose distance from the centre is within
// half of width of the radius. With centre (90, 80), radius 30 and width 3, the stroke covers
// distances 28.5 to 31.5, and the inside stays unpainted, which the flood fill rows rely on.
void drawRing(Layer& layer, float cx, float cy, float radius, float width, uint8_t alpha) {
    for (int y = static_cast<int>(cy - radius - width); y <= cy + radius + width; ++y)
        for (int x = static_cast<int>(cx - radius - width); x <= cx + radius + width; ++x) {
            const float d = std::hypot(x - cx, y - cy);
            if (std::fabs(d - radius) > width * 0.5f) continue;
            // Colour and alpha are written straight through the pointer, starting from a layer
            // that has no pixels yet, so this call has to supply storage as well as look it up.
            uint8_t* p = layer.getPixel(x, y, true, true);
            p[0] = 20, p[1] = 30, p[2] = 40, p[3] = alpha;
        }
    // The pixels were set behind the layer's back, so its bounds are worked out once the ring is
    // finished.
    layer.generateBoundingBox();
}

// Builds the same starting canvas for each row. Coordinates here are tied to those in the table:
// moving a layer or the mask can leave a row with nothing to change, which the test treats as a
// failure.
EditLayers buildEditCanvas(Canvas& canvas) {
    EditLayers l;
    l.ink = std::make_shared<Layer>("Ink", LayerType::Bitmap);
    drawRing(*l.ink, 90, 80, 30, 3, 200);
    l.group = groupLayer("Group 1");
    l.paper = filledLayer("Paper", -60, 100, 60, 200, 240, 230, 220, 255);
    appendChild(l.group, l.paper);
    l.locked = filledLayer("Locked", 150, 150, 250, 250, 90, 90, 90, 255);
    // Gives the rows that list several layers one that is not editable. It also lies wholly
    // outside the mask, which ends at x 140 while this layer starts at 150.
    l.locked->setEditable(false);
    setRootChildren(canvas, {l.ink, l.group, l.locked}, true);
    canvas.setCurrentLayer(l.ink, true);
    std::shared_ptr<Layer> mask = canvas.getQuickMaskLayer();
    mask->fillColorLayer(40, 40, 140, 120, 255, 0, 0, 255);
    // Has to follow the full fill: it lowers the one column at x 40 to alpha 100, and in the
    // opposite order the larger fill would cover it again.
    mask->fillColorLayer(40, 40, 41, 120, 255, 0, 0, 100);
    mask->generateBoundingBox();
    // The mask's pixels and the selection mode are separate state, so filling the mask is not
    // enough to put the canvas in quick mask mode.
    canvas.setSelectionMode(CanvasSelectionMode::QuickMask);
    return l;
}

// Resets both halves of the selection, pixels and mode. Rows call it while making their command,
// before the first snapshot, so the missing selection belongs to the state undo must return to.
void dropSelection(Canvas& canvas) {
    canvas.getQuickMaskLayer()->clearLayer();
    canvas.setSelectionMode(CanvasSelectionMode::None);
}

// What a row may use to make its command. The canvas is a reference, so a row can still adjust the
// starting state, and panel holds the panel's uuid rather than its title.
struct Context {
    std::string panel;
    EditLayers layers;
    Canvas& canvas;
    std::filesystem::path dir;
};

// Writes a 10 by 6 RGBA picture, row by row, and returns its path. Red reaches 180 and green 150,
// so neither overflows a byte. Column 0 has alpha 0, which leaves an opaque part 9 pixels wide
// inside the 10 pixel image.
std::string writeSmallPng(const std::filesystem::path& dir) {
    std::vector<uint8_t> rgba;
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 10; ++x) rgba.insert(rgba.end(), {uint8_t(20 * x), uint8_t(30 * y), 7, uint8_t(x == 0 ? 0 : 255)});
    const std::string path = (dir / "Small Picture.png").string();
    TestImageFiles::writePng(path, 10, 6, rgba);
    return path;
}

// Read by rows against a column (x, y, 1), this sends (x, y) to (200 - y, x): a quarter turn plus
// a shift that keeps the result in view. The ring's centre (90, 80) lands on (120, 90).
const G3D::Matrix2D kRotate90(0, -1, 200, 1, 0, 0, 0, 0, 1);

// One table row. The command is made by a function, not stored, because the layer uuids it needs
// exist only after the test has built its canvas.
struct RoundTripCase {
    // Becomes part of the test's name, so it must be unique in the table and use only letters,
    // digits or underscores.
    const char* name;
    std::function<std::shared_ptr<Command>(Context&)> make;
};

const RoundTripCase kCases[] = {
    // --- Selection mask ---
    {"RectangleReplace",
     [](Context& c) {
         return std::make_shared<RectangleSelectionCommand>(c.panel, Vector2(10.5f, 12), Vector2(130, 200.2f),
                                                            RectangleSelectionCommand::Replace);
     }},
    {"RectangleAdd",
     [](Context& c) {
         // Overlaps the old selection at x 120 to 140 and y 100 to 120 and reaches beyond it, so
         // the union differs from both.
         return std::make_shared<RectangleSelectionCommand>(c.panel, Vector2(120, 100), Vector2(300, 140),
                                                            RectangleSelectionCommand::Add);
     }},
    {"RectangleSubtract",
     [](Context& c) {
         // Cuts the corner from (40, 40) to (60, 60), including part of the soft column.
         return std::make_shared<RectangleSelectionCommand>(c.panel, Vector2(0, 0), Vector2(60, 60),
                                                            RectangleSelectionCommand::Subtract);
     }},
    {"RectangleSubtractWithoutSelection",
     [](Context& c) {
         // There is nothing to subtract from here, yet the row still requires exec to alter the
         // recorded canvas.
         dropSelection(c.canvas);
         return std::make_shared<RectangleSelectionCommand>(c.panel, Vector2(0, 0), Vector2(60, 60),
                                                            RectangleSelectionCommand::Subtract);
     }},
    {"RectangleTinyDeselects",
     [](Context& c) {
         // This square is already fully selected, so a plain add would change nothing and fail the
         // test. The row passes only if so small a rectangle has some other effect.
         return std::make_shared<RectangleSelectionCommand>(c.panel, Vector2(50, 50), Vector2(51, 51),
                                                            RectangleSelectionCommand::Add);
     }},
    {"InverseSelection",
     [](Context& c) {
         return std::make_shared<InverseSelectionCommand>(c.panel, G3D::Rect2D::xyxy(0, 0, 256, 256));
     }},
    {"InverseWithoutSelection",
     [](Context& c) {
         dropSelection(c.canvas);
         return std::make_shared<InverseSelectionCommand>(c.panel, G3D::Rect2D::xyxy(0, 0, 256, 256));
     }},
    {"TranslateSelectionMaskFractional",
     [](Context& c) { return std::make_shared<TranslateSelectionMaskCommand>(c.panel, Vector2(10.5f, -3.25f)); }},
    {"DeselectSelection", [](Context& c) { return std::make_shared<DeselectSelectionCommand>(c.panel); }},
    // --- Effects ---
    {"GaussianBlurInSelection",
     [](Context& c) {
         // The ring lies wholly inside the mask, while Paper meets it just at x 40 to 60 and y 100
         // to 120.
         return std::make_shared<EffectGaussianBlurCommand>(
             c.panel, std::vector<std::string>{c.layers.ink->uuid(), c.layers.paper->uuid()}, 4.0f);
     }},
    {"MotionBlur",
     [](Context& c) {
         dropSelection(c.canvas);
         return std::make_shared<EffectMotionBlurCommand>(c.panel, std::vector<std::string>{c.layers.ink->uuid()},
                                                          6.0f, 30.0f);
     }},
    {"RadialBlur",
     [](Context& c) {
         return std::make_shared<EffectRadialBlurCommand>(c.panel, std::vector<std::string>{c.layers.ink->uuid()},
                                                          10.0f, 5.0f, 3.0f, -2.0f);
     }},
    {"Invert",
     [](Context& c) {
         dropSelection(c.canvas);
         // The middle id matches no layer. The test expects an empty report list, so an unknown id
         // must not raise a report.
         return std::make_shared<EffectInvertCommand>(
             c.panel, std::vector<std::string>{c.layers.ink->uuid(), "{missing}", c.layers.paper->uuid()});
     }},
    {"BrightnessContrast",
     [](Context& c) {
         return std::make_shared<EffectBrightnessContrastCommand>(
             c.panel, std::vector<std::string>{c.layers.paper->uuid()}, 40.0f, -20.0f);
     }},
    {"HueSaturation",
     [](Context& c) {
         return std::make_shared<EffectHueSaturationCommand>(c.panel, std::vector<std::string>{c.layers.ink->uuid()},
                                                             90.0f, 150.0f, 10.0f);
     }},
    // --- Import ---
    {"ImportImage",
     [](Context& c) {
         // The picture is written while the command is being made, so it is on disk before exec.
         return std::make_shared<NewLayerFromImageFileCommand>(c.panel, writeSmallPng(c.dir), true, false, 250, 3);
     }},
    {"ImportImageIntoGroup",
     [](Context& c) {
         // Changing the current layer here puts it in the first snapshot, so undo must come back
         // to the group being current, not Ink.
         c.canvas.setCurrentLayer(c.layers.group, true);
         return std::make_shared<NewLayerFromImageFileCommand>(c.panel, writeSmallPng(c.dir), false, false, -4, -4);
     }},
    {"ImportLayeredFile",
     [](Context& c) {
         // Read from the source tree, not from the temporary directory, so that tree must be
         // present where the test runs.
         return std::make_shared<NewLayersFromLayeredImageFileCommand>(
             c.panel, std::string(QUARVEL_SOURCE_DIR) + "/tests/fixtures/psd/ag-psd-groups.psd", true, false, 0, 0,
             true, true);
     }},
    // --- Move and transform ---
    {"TranslatePlain",
     [](Context& c) {
         dropSelection(c.canvas);
         // Paper is listed itself and is also a child of the listed group, so it can be reached by
         // two routes. The x shift is fractional and carries the ring's centre from 90 to -60.5,
         // off the left edge.
         return std::make_shared<TranslateLayersCommand>(
             c.panel, std::vector<std::string>{c.layers.ink->uuid(), c.layers.paper->uuid(), c.layers.group->uuid()},
             Vector2(-150.5f, 7.2f), false);
     }},
    {"TranslateMasked",
     [](Context& c) {
         return std::make_shared<TranslateLayersCommand>(
             c.panel, std::vector<std::string>{c.layers.ink->uuid(), "{gone}"}, Vector2(20, 9), false);
     }},
    {"TranslateClone",
     [](Context& c) {
         dropSelection(c.canvas);
         // The final true is what sets this row apart from the plain moves. The shift takes
         // Paper's area from x -60 to 60 and y 100 to 200 over to x 68 to 188 and y -28 to 72.
         return std::make_shared<TranslateLayersCommand>(c.panel, std::vector<std::string>{c.layers.paper->uuid()},
                                                         Vector2(128, -128), true);
     }},
    {"TransformRotate",
     [](Context& c) {
         dropSelection(c.canvas);
         // Paper is not listed, so it is covered here through its group.
         return std::make_shared<TransformLayersCommand>(
             c.panel, std::vector<std::string>{c.layers.ink->uuid(), c.layers.group->uuid()}, kRotate90);
     }},
    {"TransformMaskedPerspective",
     [](Context& c) {
         // The 0.001 in the bottom row makes the divisor depend on x. For the ring's centre (90,
         // 80) it is 1.09, so (103, 80) becomes about (94.5, 73.4).
         return std::make_shared<TransformLayersCommand>(c.panel, std::vector<std::string>{c.layers.ink->uuid()},
                                                         G3D::Matrix2D(1, 0.1f, 5, 0, 1, 0, 0.001f, 0, 1));
     }},
    // --- Colour, opacity and clear ---
    {"FillWithSelection",
     [](Context& c) {
         // The last two flags are switched on one at a time by the rows below: the first fills
         // behind the existing pixels, the second fills a new layer.
         return std::make_shared<FillLayerCommand>(c.panel, c.layers.ink->uuid(), G3D::Color3(1, 0.5f, 0), false,
                                                   false);
     }},
    {"FillWhole",
     [](Context& c) {
         dropSelection(c.canvas);
         return std::make_shared<FillLayerCommand>(c.panel, c.layers.ink->uuid(), G3D::Color3(0, 0, 1), false, false);
     }},
    {"FillBehind",
     [](Context& c) {
         dropSelection(c.canvas);
         return std::make_shared<FillLayerCommand>(c.panel, c.layers.ink->uuid(), G3D::Color3(0, 1, 0), true, false);
     }},
    {"FillNewLayer",
     [](Context& c) {
         return std::make_shared<FillLayerCommand>(c.panel, c.layers.ink->uuid(), G3D::Color3(0, 1, 0), false, true);
     }},
    {"OpacityFillWholeLayer",
     [](Context& c) {
         return std::make_shared<OpacityFillLayerCommand>(c.panel, c.layers.ink->uuid(), G3D::Color3(1, 0, 0),
                                                          OpacityFillLayerCommandTargetLayer);
     }},
    {"OpacityFillAtPoint",
     [](Context& c) {
         // This point is 30 from the ring's centre, so it falls on the stroke and not in the hole.
         return std::make_shared<OpacityFillLayerCommand>(c.panel, c.layers.ink->uuid(), G3D::Color3(1, 0, 1),
                                                          OpacityFillLayerCommandTargetLayer, Vector2(120, 80));
     }},
    {"OpacityNewSelectionFromLayers",
     [](Context& c) {
         return std::make_shared<OpacityFillLayerCommand>(
             c.panel, std::vector<std::string>{c.layers.ink->uuid(), c.layers.paper->uuid()});
     }},
    {"OpacityAddSelectionAtPoint",
     [](Context& c) {
         return std::make_shared<OpacityFillLayerCommand>(c.panel, c.layers.ink->uuid(), G3D::Color3(1, 0, 1),
                                                          OpacityFillLayerCommandTargetAddSelection, Vector2(60, 80));
     }},
    {"OpacitySubtractSelectionAtPoint",
     [](Context& c) {
         // The point is on the ring's left stroke, inside the selected area, so there is selection
         // to take away.
         return std::make_shared<OpacityFillLayerCommand>(c.panel, c.layers.ink->uuid(), G3D::Color3(1, 0, 1),
                                                          OpacityFillLayerCommandTargetSubtractSelection,
                                                          Vector2(60, 80));
     }},
    {"ClearMaskedArea",
     [](Context& c) {
         // Locked is neither editable nor touched by the mask, so the change the test demands has
         // to come from Ink.
         return std::make_shared<ClearLayerMaskedAreaCommand>(
             c.panel, std::vector<std::string>{c.layers.ink->uuid(), c.layers.locked->uuid()}, nullptr, false);
     }},
    {"ClearOutsideMask",
     [](Context& c) {
         // With the last flag true the area is reversed: Paper's part outside the mask goes, and
         // the overlap at x 40 to 60 and y 100 to 120 is what remains.
         return std::make_shared<ClearLayerMaskedAreaCommand>(c.panel, c.layers.paper->uuid(), nullptr, true);
     }},
    // --- Flood fill ---
    {"PaintBucket",
     [](Context& c) {
         dropSelection(c.canvas);
         // The seed (90, 80) is the ring's centre, so the fill starts in a transparent hole closed
         // by the stroke. The first uuid is the layer examined and the second the one painted,
         // here the same.
         return std::make_shared<FillToolCommand>(c.panel, c.layers.ink->uuid(), c.layers.ink->uuid(), nullptr,
                                                  G3D::Rect2D::xyxy(0, 0, 256, 256), 0.1f, G3D::Color3(0, 0, 1), 90,
                                                  80, FillToolCommandTypePaintBucket);
     }},
    {"PaintBucketInSelection",
     [](Context& c) {
         // Same seed as above, but the quick mask is handed over as the limiting layer in place of
         // nullptr.
         return std::make_shared<FillToolCommand>(c.panel, c.layers.ink->uuid(), c.layers.ink->uuid(),
                                                  c.canvas.getQuickMaskLayer(), G3D::Rect2D::xyxy(0, 0, 256, 256),
                                                  0.1f, G3D::Color3(0, 0, 1), 90, 80, FillToolCommandTypePaintBucket);
     }},
    {"MagicWandNew",
     [](Context& c) {
         // The wand rows name the quick mask as the layer to paint, so the flood's result becomes
         // the selection while Ink is still the layer examined.
         const std::string mask = c.canvas.getQuickMaskLayer()->uuid();
         return std::make_shared<FillToolCommand>(c.panel, c.layers.ink->uuid(), mask, nullptr,
                                                  G3D::Rect2D::xyxy(0, 0, 256, 256), 0.0f, G3D::Color3(1, 0, 0), 90,
                                                  80, FillToolCommandTypeMagicWandNew);
     }},
    {"MagicWandAdd",
     [](Context& c) {
         // The seed (5, 5) lies outside both ring and mask, so the flooded area brings in pixels
         // not yet selected.
         const std::string mask = c.canvas.getQuickMaskLayer()->uuid();
         return std::make_shared<FillToolCommand>(c.panel, c.layers.ink->uuid(), mask, nullptr,
                                                  G3D::Rect2D::xyxy(0, 0, 256, 256), 0.0f, G3D::Color3(1, 0, 0), 5,
                                                  5, FillToolCommandTypeMagicWandAdd);
     }},
    {"MagicWandSubtract",
     [](Context& c) {
         // The ring's hole lies within the fully selected part of the mask, so flooding from its
         // centre gives an area that can be removed.
         const std::string mask = c.canvas.getQuickMaskLayer()->uuid();
         return std::make_shared<FillToolCommand>(c.panel, c.layers.ink->uuid(), mask, nullptr,
                                                  G3D::Rect2D::xyxy(0, 0, 256, 256), 0.0f, G3D::Color3(1, 0, 0), 90,
                                                  80, FillToolCommandTypeMagicWandSubtract);
     }},
    // --- Gradient ---
    {"GradientOver",
     [](Context& c) {
         return std::make_shared<GradientFillCommand>(c.panel, c.layers.ink->uuid(), nullptr, G3D::Color3(1, 0, 0),
                                                      G3D::Color3(0, 0, 1), 1.0f, 0.4f, Vector2(10, 10),
                                                      Vector2(200, 150), false, false);
     }},
    {"GradientBehindInSelection",
     [](Context& c) {
         // Runs leftwards and down, from a start inside the selection to an end at x 20, beyond
         // its left edge at 40.
         return std::make_shared<GradientFillCommand>(c.panel, c.layers.ink->uuid(), c.canvas.getQuickMaskLayer(),
                                                      G3D::Color3(1, 1, 0), G3D::Color3(0, 1, 1), 0.8f, 1.0f,
                                                      Vector2(60, 60), Vector2(20, 100), true, false);
     }},
    {"GradientNewLayer",
     [](Context& c) {
         return std::make_shared<GradientFillCommand>(c.panel, c.layers.ink->uuid(), nullptr, G3D::Color3(1, 0, 0),
                                                      G3D::Color3(0, 0, 1), 1.0f, 0.0f, Vector2(0, 0),
                                                      Vector2(256, 0), false, true);
     }},
    // --- Quick matte ---
    {"QuickMatteBehind",
     [](Context& c) {
         return std::make_shared<SmartFillLayerCommand>(c.panel, c.layers.ink->uuid(), 2, G3D::Color3(0, 1, 0),
                                                        SmartFillLayerCommandTargetBehind, false,
                                                        CanvasToolFillSmartDefault);
     }},
    {"QuickMatteNewLayerAtPoint",
     [](Context& c) {
         // The point is in the hole, not on the stroke, unlike the points of the opacity rows.
         return std::make_shared<SmartFillLayerCommand>(c.panel, c.layers.ink->uuid(), 2, G3D::Color3(0, 1, 0),
                                                        SmartFillLayerCommandTargetNewLayer, false,
                                                        CanvasToolFillSmartDefault, Vector2(90, 80));
     }},
    {"QuickMatteNewSelectionFromLayers",
     [](Context& c) {
         // The target is the selection, so Locked can take part as a source although it is not
         // editable.
         return std::make_shared<SmartFillLayerCommand>(
             c.panel, std::vector<std::string>{c.layers.ink->uuid(), c.layers.locked->uuid()}, 1,
             G3D::Color3(1, 0, 0), SmartFillLayerCommandTargetNewSelection, true, CanvasToolFillSmartMode(1));
     }},
    {"QuickMatteAddSelection",
     [](Context& c) {
         return std::make_shared<SmartFillLayerCommand>(c.panel, c.layers.ink->uuid(), 1, G3D::Color3(1, 0, 0),
                                                        SmartFillLayerCommandTargetAddSelection, false,
                                                        CanvasToolFillSmartMode(1));
     }},
    {"QuickMatteSubtractSelection",
     [](Context& c) {
         return std::make_shared<SmartFillLayerCommand>(c.panel, c.layers.ink->uuid(), 1, G3D::Color3(1, 0, 0),
                                                        SmartFillLayerCommandTargetSubtractSelection, false,
                                                        CanvasToolFillSmartDefault);
     }},
};

class CanvasEditRoundTrip : public CommandTest, public ::testing::WithParamInterface<RoundTripCase> {};

// Runs one row on a canvas of its own. Making the command comes before the first snapshot because
// a row may drop the selection or change the current layer, and those changes are not the
// command's to undo.
TEST_P(CanvasEditRoundTrip, ExecUndoRedoRestoreTheWholeCanvas) {
    const RoundTripCase& row = GetParam();
    std::shared_ptr<Panel> panel = addPanel("P1");
    Canvas& canvas = *panel->canvas(true);
    // The braces fill the members in order, so the layers are built here, before any row runs.
    Context context{panel->uuid(), buildEditCanvas(canvas), canvas, tempDir};
    std::shared_ptr<Command> command = row.make(context);
    const CanvasRecord before = recordCanvas(canvas);

    workspace.execAndAddUndoPoint(command, "");
    const CanvasRecord after = recordCanvas(canvas);
    // Stops the row at once, since undo and redo of a command that did nothing would match
    // trivially and prove nothing.
    ASSERT_NE(after, before) << "exec changed nothing";
    EXPECT_TRUE(panel->changedSinceSave());

    expectUndoRedoRoundTrips(workspace, canvas, before, after);
    // The message is evaluated only when the check fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(workspace.reports.empty()) << workspace.reports.front().message;
}

// Names each test after its row instead of its index, so a failure shows the command and a single
// row can be picked by filter.
INSTANTIATE_TEST_SUITE_P(AllCommands, CanvasEditRoundTrip, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<RoundTripCase>& info) { return info.param.name; });

} // namespace

} // namespace CanvasEditCommandsTestCases
