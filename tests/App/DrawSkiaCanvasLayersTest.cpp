/*
 * Checks that the layer list's row offsets, mouse hit tests, drop targets, info line and painting
 * agree on one row geometry. Tests that need filled rows build a Tree, whose fixed order from top
 * to bottom makes every expected offset a row index times the row height. List walks take a
 * starting y and hand back their findings through reference arguments such as uuid and rect, so
 * the tests also check that a miss leaves these alone. Painting goes to an off-screen QImage that
 * is then judged pixel by pixel.
 */
#include "App/Drawing/DrawSkiaCanvasLayers.h"
#include "App/Drawing/DrawSkiaStyle.h"

#include "Base/Rect2D.h"
#include "Core/Canvas.h"
#include "Core/Layer.h"
#include "tests/App/Drawing/DrawingTestApp.h"

#include <gtest/gtest.h>

namespace DrawSkiaCanvasLayersTestCases {

namespace {

// Rows are 40 pixels apart in the compact style and 60 in the large one; the offsets expected
// below are multiples of these.
constexpr CanvasLayersDrawStyle kCompact = CanvasLayersDrawStyleCompact;
constexpr CanvasLayersDrawStyle kLarge = CanvasLayersDrawStyleLarge;

// Root, top first: group "G" (expanded: "A", "B"), text "T", "Layer 1",
// the stage layer. Rows without the stage layer: G, A, B, T, Layer 1.
struct Tree {
    Canvas canvas{200, 100};
    std::shared_ptr<Layer> group = std::make_shared<Layer>("G", LayerType::Group);
    std::shared_ptr<Layer> a = std::make_shared<Layer>("A");
    std::shared_ptr<Layer> b = std::make_shared<Layer>("B");
    std::shared_ptr<Layer> text = std::make_shared<Layer>("T", LayerType::Text);
    std::shared_ptr<Layer> layer1;

    // Each added layer lands in front of its siblings, so the calls run from bottom to top: T
    // before G, and B before A. G is added before its children because their calls name it by
    // uuid. "Layer 1" and the stage layer come with the canvas itself.
    Tree() {
        layer1 = canvas.getLayerViaLabel("Layer 1");
        canvas.addLayer(text, "", false, false);
        canvas.addLayer(group, "", false, false);
        canvas.addLayer(b, group->uuid(), false, true);
        canvas.addLayer(a, group->uuid(), false, true);
    }
    std::shared_ptr<Layer> root() const { return canvas.getRootLayerGroup(); }
};

class DrawSkiaCanvasLayersTest : public ::testing::Test {
protected:
    // gtest builds a new fixture for each test, so no drawer state passes from one to the next.
    // SetUp runs after drawer and style are constructed but before the test body, which may then
    // use fonts and painters.
    void SetUp() override { DrawingTest::ensureGuiApplication(); }
    DrawSkiaCanvasLayers drawer;
    DrawSkiaStyle style;
};

// Guards the other tests: if insertion order changed, this one fails and explains their wrong
// offsets. The size checks are ASSERTs because the indexing after them would otherwise read past
// the end.
TEST_F(DrawSkiaCanvasLayersTest, TreeIsBuiltAsTheTestsAssume) {
    Tree t;
    ASSERT_TRUE(t.layer1);
    ASSERT_EQ(t.root()->children().size(), 4u);
    EXPECT_EQ(t.root()->children()[0], t.group);
    EXPECT_EQ(t.root()->children()[3], t.canvas.getStageLayer());
    ASSERT_EQ(t.group->children().size(), 2u);
    EXPECT_EQ(t.group->children()[0], t.a);
}

TEST_F(DrawSkiaCanvasLayersTest, RowCountAndOffsetsFollowExpandedGroupsAndTheStageSwitch) {
    Tree t;
    EXPECT_EQ(drawer.layerVisibleCount(&t.canvas, false), 5);
    EXPECT_EQ(drawer.layerVisibleCount(&t.canvas, true), 6);
    // B is row 2, so 2 x 40 = 80; in the large style Layer 1 is row 4, so 4 x 60 = 240.
    EXPECT_EQ(drawer.layerYOffset(&t.canvas, t.b->uuid(), kCompact, false), 80);
    EXPECT_EQ(drawer.layerYOffset(&t.canvas, t.layer1->uuid(), kLarge, false), 240);
    // An unknown uuid gives the offset just past the last counted row: 6 x 40 with the stage
    // layer, 5 x 40 without it.
    EXPECT_EQ(drawer.layerYOffset(&t.canvas, "{missing}", kCompact, true), 240);
    EXPECT_EQ(drawer.layerYOffset(&t.canvas, "{missing}", kCompact, false), 200);

    t.group->setGroupExpand(false);
    EXPECT_EQ(drawer.layerVisibleCount(&t.canvas, false), 3);
    EXPECT_EQ(drawer.layerYOffset(&t.canvas, t.text->uuid(), kCompact, false), 40);
    // A still exists but sits in a collapsed group, so it counts as not found and gives the end of
    // the three remaining rows, 3 x 40.
    EXPECT_EQ(drawer.layerYOffset(&t.canvas, t.a->uuid(), kCompact, false), 120);

    Canvas empty(10, 10);
    // The stage layer may stay here, since the false switch in the next two calls leaves it out of
    // the count.
    empty.removeLayer(empty.getLayerViaLabel("Layer 1")->uuid());
    EXPECT_EQ(drawer.layerVisibleCount(&empty, false), 0);
    EXPECT_EQ(drawer.layerYOffset(&empty, "{any}", kCompact, false), 0);
}

TEST_F(DrawSkiaCanvasLayersTest, RowHitTestFindsElementsInTableOrder) {
    const auto bitmap = std::make_shared<Layer>("L");
    const auto group = std::make_shared<Layer>("G", LayerType::Group);
    const auto text = std::make_shared<Layer>("T", LayerType::Text);
    // x and y are the mouse position; width 200 and row top 100 are the same for each case.
    // Elements overlap and the first match wins: with indent 100, x 172 lies in the lock column
    // but still reports the label. In a compact row, y 139 already misses although rows are 40
    // apart.
    struct Case {
        const char* name;
        std::shared_ptr<Layer> layer;
        CanvasLayersDrawStyle drawStyle;
        int indent;
        int x;
        int y;
        int element;
    };
    // Width 200, row top 100.
    const std::vector<Case> cases = {
        {"label", bitmap, kCompact, 0, 70, 106, CanvasLayerElementLabel},
        {"label ends at y + 17", bitmap, kCompact, 0, 70, 117, CanvasLayerElementRow},
        {"arrow of a group", group, kCompact, 0, 12, 115, CanvasLayerElementExpand},
        {"no arrow on a bitmap row", bitmap, kCompact, 0, 12, 115, CanvasLayerElementRow},
        {"lock column", bitmap, kCompact, 0, 158, 130, CanvasLayerElementLock},
        {"visibility column", bitmap, kCompact, 0, 178, 100, CanvasLayerElementVisibility},
        {"right margin", bitmap, kCompact, 0, 197, 120, CanvasLayerElementRow},
        {"outside the bar", bitmap, kCompact, 0, 198, 120, CanvasLayerElementNone},
        {"T box of a text layer", text, kCompact, 0, 21, 107, CanvasLayerElementText},
        {"below the compact row", bitmap, kCompact, 0, 50, 139, CanvasLayerElementNone},
        {"a deep label reaches into the lock column", bitmap, kCompact, 100, 172, 110, CanvasLayerElementLabel},
        {"large label", bitmap, kLarge, 0, 105, 112, CanvasLayerElementLabel},
        {"large lock column", bitmap, kLarge, 0, 118, 150, CanvasLayerElementLock},
        {"large row reaches y + 58", bitmap, kLarge, 0, 50, 157, CanvasLayerElementRow},
        {"draw style 7 is the large style", bitmap, static_cast<CanvasLayersDrawStyle>(7), 0, 50, 157,
         CanvasLayerElementRow},
        {"null layer", nullptr, kCompact, 0, 50, 110, CanvasLayerElementNone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(drawer.currentLayerElement(c.layer, c.drawStyle, 200, c.indent, 100, c.x, c.y), c.element);
    }
    // The flat-list form: row 2 of a compact list at 10 has its top at 92.
    EXPECT_EQ(drawer.currentLayerElement(bitmap, kCompact, 200, 0, 10, 2, 70, 98), CanvasLayerElementLabel);
    // The list start, two rows and the compact shift give 10 + 2 x 40 + 2 = 92. The label begins 6
    // pixels below that, so 98 hits it and 97 only hits the row.
    EXPECT_EQ(drawer.currentLayerElement(bitmap, kCompact, 200, 0, 10, 2, 70, 97), CanvasLayerElementRow);
}

TEST_F(DrawSkiaCanvasLayersTest, ListHitTestWalksRowsWithTheCompactShift) {
    Tree t;
    std::string uuid = "unchanged";
    int y = 0;
    // The shift moves the first compact row down to 2, so y 1 lies above it and uuid must keep its
    // old value.
    EXPECT_EQ(drawer.currentLayerElement(&t.canvas, t.root(), kCompact, 200, 0, 0, y, 10, 1, uuid, false),
              CanvasLayerElementNone);
    EXPECT_EQ(uuid, "unchanged");
    // The form for a single layer takes the row top as given, without the shift, so the same y 1
    // hits.
    EXPECT_EQ(drawer.currentLayerElement(t.group, kCompact, 200, 0, 0, 10, 1), CanvasLayerElementRow);

    // Row 2 (B, inside the group) spans 82 to 122 after the shift.
    y = 0;
    EXPECT_EQ(drawer.currentLayerElement(&t.canvas, t.root(), kCompact, 200, 0, 0, y, 10, 100, uuid, false),
              CanvasLayerElementRow);
    EXPECT_EQ(uuid, t.b->uuid());
    // Row 4 (Layer 1) in the large style, no shift: 240 to 298; its label.
    y = 0;
    EXPECT_EQ(drawer.currentLayerElement(&t.canvas, t.root(), kLarge, 200, 0, 0, y, 110, 255, uuid, false),
              CanvasLayerElementLabel);
    EXPECT_EQ(uuid, t.layer1->uuid());
}

TEST_F(DrawSkiaCanvasLayersTest, DragFindsIntoGroupAboveLayerAndBelowTheLastRow) {
    Tree t;
    // A drop between rows is marked by a band 40 high, centred on the edge. A's top is at 40,
    // giving 20 to 60, and mouse y 45 falls inside; its x0 of 20 is the indent of a group child.
    // B's bottom at 120 is also T's top, yet y 110 must answer with B.
    struct Case {
        const char* name;
        int mouseY;
        std::string uuid;
        bool intoGroup;
        bool below;
        G3D::Rect2D rect;
    };
    const std::vector<Case> cases = {
        {"upper half of the group row drops into it", 5, t.group->uuid(), true, false,
         G3D::Rect2D::xyxy(0, 0, 200, 40)},
        {"lower half of the row above A drops above A", 45, t.a->uuid(), false, false,
         G3D::Rect2D::xyxy(20, 20, 200, 60)},
        {"lower half of B, the group's last child, drops below it", 110, t.b->uuid(), false, true,
         G3D::Rect2D::xyxy(20, 100, 200, 140)},
        {"below every row drops below the root's last child", 500, t.canvas.getStageLayer()->uuid(), false, true,
         G3D::Rect2D::xyxy(0, 180, 200, 220)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        G3D::Rect2D rect;
        std::string uuid;
        // Both flags start opposite to what the last two cases expect, so a call that fails to
        // write them is caught.
        bool intoGroup = true;
        bool below = false;
        int y = 0;
        ASSERT_TRUE(
            drawer.dragLayerRect(rect, uuid, intoGroup, below, &t.canvas, t.root(), kCompact, 200, 0, y, 0, c.mouseY, false));
        EXPECT_EQ(uuid, c.uuid);
        EXPECT_EQ(intoGroup, c.intoGroup);
        EXPECT_EQ(below, c.below);
        EXPECT_EQ(rect.x0(), c.rect.x0());
        EXPECT_EQ(rect.y0(), c.rect.y0());
        EXPECT_EQ(rect.x1(), c.rect.x1());
        EXPECT_EQ(rect.y1(), c.rect.y1());
    }

    Canvas empty(10, 10);
    empty.removeLayer(empty.getLayerViaLabel("Layer 1")->uuid());
    // The stage layer has to go as well: the last case above shows that it serves as the drop
    // target even when its row is not shown.
    empty.removeLayer(empty.getStageLayer()->uuid());
    G3D::Rect2D rect = G3D::Rect2D::xyxy(1, 2, 3, 4);
    std::string uuid = "kept";
    bool intoGroup = false;
    bool below = false;
    int y = 0;
    EXPECT_FALSE(drawer.dragLayerRect(rect, uuid, intoGroup, below, &empty, empty.getRootLayerGroup(), kCompact, 200,
                                      0, y, 0, 5, false));
    EXPECT_EQ(uuid, "kept");
    EXPECT_EQ(rect.x1(), 3.0f);
}

TEST_F(DrawSkiaCanvasLayersTest, InfoLineShowsPercentBlankAndBlendName) {
    Layer bitmap("L");
    bitmap.setOpacity(0.999f);
    bitmap.setBoundingBox(G3D::Rect2D::xyxy(0, 0, 10, 10));
    // The percentage is cut off, not rounded: 99.9 becomes 99. The box is not empty, which keeps
    // "Blank" out of the line.
    EXPECT_EQ(DrawSkiaCanvasLayers::infoText(bitmap), "99%");
    bitmap.setOpacity(1.0f);
    bitmap.setBlendType(LayerBlendType::Multiply);
    std::string multiply;
    // Fetches the blend name from the layer, so the expected text follows whatever name the layer
    // reports.
    bitmap.blendType(multiply);
    EXPECT_EQ(DrawSkiaCanvasLayers::infoText(bitmap), "100% - " + multiply);
    bitmap.setBoundingBox(G3D::Rect2D::empty());
    // The blend type is still Multiply here, so "Blank" takes the place of the blend name and does
    // not join it.
    EXPECT_EQ(DrawSkiaCanvasLayers::infoText(bitmap), "100% - Blank");

    Layer group("G", LayerType::Group);
    group.setOpacity(0.5f);
    group.setBlendType(LayerBlendType::Multiply);
    // A group shows its opacity alone, even with a blend type other than the default.
    EXPECT_EQ(DrawSkiaCanvasLayers::infoText(group), "50%");
}

TEST_F(DrawSkiaCanvasLayersTest, DrawPaintsMarkedRowsInTheirColoursAndAdvancesByRows) {
    Tree t;
    t.canvas.setCurrentLayer(t.text, true);
    // Five compact rows fill 200 of the 260 pixels; the 60 left over show whether anything is
    // painted below the list.
    QImage image = DrawingTest::surface(200, 260, style.backgroundColor);
    int y = 0;
    {
        // The inner block destroys the painter, which ends painting before the pixels are read.
        QPainter painter(&image);
        EXPECT_TRUE(drawer.draw(&painter, kCompact, style, &t.canvas, t.root(), 200, 260, 0, y, 1.0f, false));
    }
    EXPECT_EQ(y, 200);
    // (60, 5) lies in the bar of each row left of the label and thumbnail.
    EXPECT_EQ(DrawingTest::at(image, 60, 5), style.itemColor);
    // T is row 3, so its bar starts at 120 and this point lies 5 pixels into it.
    EXPECT_EQ(DrawingTest::at(image, 60, 125), style.itemCurrentColor);
    // Nothing under the last row.
    EXPECT_FALSE(DrawingTest::anyPixelDiffers(image, 0, 200, 200, 260, style.backgroundColor));
    // Separator of the control box and the placeholder thumbnail of "Layer 1"
    // (checkerboard centred on (35, 179), white at its top-left square).
    EXPECT_EQ(DrawingTest::at(image, 178, 20), 0xff484848u);
    EXPECT_EQ(DrawingTest::at(image, 16, 167), 0xffffffffu);
    EXPECT_EQ(DrawingTest::at(image, 20, 167), 0xffc8c8c8u);
    // This pixel has neither checkerboard shade, so the board must not reach up and left this far.
    EXPECT_EQ(DrawingTest::at(image, 14, 166), 0xff323232u);

    // A single selected entry marks only the current row; two mark both.
    t.canvas.currentSelectedtLayerUuids()[t.a->uuid()] = true;
    image.fill(QColor::fromRgba(style.backgroundColor));
    y = 0;
    {
        QPainter painter(&image);
        drawer.draw(&painter, kCompact, style, &t.canvas, t.root(), 200, 260, 0, y, 1.0f, false);
    }
    EXPECT_EQ(DrawingTest::at(image, 60, 45), style.itemSelectedColor);
    EXPECT_EQ(DrawingTest::at(image, 60, 125), style.itemCurrentColor);
    EXPECT_EQ(DrawingTest::at(image, 60, 85), style.itemColor);

    t.canvas.setCurrentLayer(t.text, true);
    // The entry for A is present with the value false, so marking has to go by the value and not
    // by the key being there.
    t.canvas.currentSelectedtLayerUuids()[t.a->uuid()] = false;
    image.fill(QColor::fromRgba(style.backgroundColor));
    y = 0;
    {
        QPainter painter(&image);
        drawer.draw(&painter, kCompact, style, &t.canvas, t.root(), 200, 260, 0, y, 1.0f, false);
    }
    EXPECT_EQ(DrawingTest::at(image, 60, 45), style.itemColor);
}

TEST_F(DrawSkiaCanvasLayersTest, AnEmptyRootPaintsNothingAndANullLayerNoRow) {
    Canvas empty(10, 10);
    empty.removeLayer(empty.getLayerViaLabel("Layer 1")->uuid());
    QImage image = DrawingTest::surface(200, 100, 0xff000000);
    // Starting at 7 instead of 0 also catches a draw that resets y when there are no rows.
    int y = 7;
    {
        QPainter painter(&image);
        drawer.draw(&painter, kCompact, style, &empty, empty.getRootLayerGroup(), 200, 100, 0, y, 1.0f, false);
        // A null layer is not an error: the call returns true and leaves the image as it was.
        EXPECT_TRUE(drawer.drawLayer(&painter, kCompact, CanvasLayersStyleNormal, style, nullptr, 200, 0, 0, 1.0f));
    }
    EXPECT_EQ(y, 7);
    EXPECT_FALSE(DrawingTest::anyPixelDiffers(image, 0, 0, 200, 100, 0xff000000));
}

} // namespace

} // namespace DrawSkiaCanvasLayersTestCases
