/*
 * Checks the text overlays drawn over a panel, from the strings to the final pixels. Helper
 * functions build the time code and focal length texts, and placement turns an anchor, margins and
 * a text size into a rectangle. Overlays with the same anchor share a slot in TextOverlayOffsets:
 * placing one adds its height, so the next lands below or above it and call order matters. A label
 * is placed beside its value without using up stack room. The last test draws two overlays in one
 * corner and compares them with the same arithmetic.
 */
#include "Viewport/DrawGLCanvasOverlays.h"

#include "Viewport/CanvasBaseSettings.h"
#include "Core/OverlayText.h"
#include "Core/Panel.h"
#include "Core/ProjectOverlaysGuidesSettings.h"
#include "Core/ProjectSettings.h"
#include "GLTestContext.h"
#include "OverlayTarget.h"

#include <cmath>

namespace DrawGLCanvasOverlaysTestCases {

namespace {

// The vertical anchor comes first, then the horizontal one. Unit 0 means pixels, and the blue
// background lets the drawing test find boxes through the blue channel.
OverlayText anchored(int vertical, int horizontal, float mx, float my) {
    OverlayText o;
    o.verticalAlignment = vertical;
    o.horizontalAlignment = horizontal;
    o.horizontalOffset = mx;
    o.verticalOffset = my;
    o.horizontalOffsetUnits = 0;
    o.verticalOffsetUnits = 0;
    o.textSizeUnits = 0;
    o.textSize = 14.0f;
    o.backgroundColor = G3D::Color4(0, 0, 1, 1);
    o.textColor = G3D::Color4(1, 1, 1, 1);
    return o;
}

} // namespace

TEST(DrawGLCanvasOverlays, TimeCodeTexts) {
    const std::map<std::string, uint64_t> order = {{"a", 0}, {"b", 1}, {"c", 2}, {"far", 9}};
    // These are running end frames, not lengths: panel b starts at 60 and ends at 3000. The text
    // shows minutes, seconds and frames, so 60 frames at 24 a second are 2 s and 12 frames, or
    // 00:02:12.
    const std::deque<int32_t> durations = {60, 3000, 90000};
    const struct {
        const char* uuid;
        int32_t fps;
        const char* text;
    } cases[] = {
        {"a", 24, "00:00:00 - 00:02:12"},
        // 3000 frames: 125 s = 2 min 5 s.
        {"b", 24, "00:02:12 - 02:05:00"},
        // 90000 frames: 3750 s = 62 min 30 s; the hour is not shown.
        {"c", 24, "02:05:00 - 02:30:00"},
        {"missing", 24, "--:--:-- - --:--:--"},
        // A position the durations do not reach is unknown too.
        {"far", 24, "--:--:-- - --:--:--"},
        // A rate below 1 counts as 1 frame a second.
        {"a", 0, "00:00:00 - 01:00:00"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(panelTimeCodeText(order, durations, c.fps, c.uuid), c.text) << c.uuid << " " << c.fps;
}

TEST(DrawGLCanvasOverlays, FocalLengthTexts) {
    // The limit applies to the magnitude: 0.009 and -0.009 both count as unknown, while 0.01 and
    // -20 are shown. Very large values are unknown as well.
    const struct {
        float f;
        const char* text;
    } cases[] = {{35.0f, "35.00mm"},  {35.5f, "35.50mm"}, {0.0f, " -- mm"},     {0.009f, " -- mm"},
                 {-0.009f, " -- mm"}, {2.0e8f, " -- mm"}, {-20.0f, "-20.00mm"}, {0.01f, "0.01mm"}};
    for (const auto& c : cases)
        EXPECT_EQ(panelFocalLengthText(c.f), c.text) << c.f;
}

TEST(DrawGLCanvasOverlays, AnchorSlots) {
    // Rows bottom, middle, top; columns right, centre, left.
    const int expected[3][3] = {{8, 7, 6}, {5, 4, 3}, {2, 1, 0}};
    // The slot is (2 - v) * 3 + (2 - h), where v 0 is the top and h 0 the left. Top left is
    // therefore slot 8 and bottom right slot 0.
    for (int v = 0; v < 3; ++v)
        for (int h = 0; h < 3; ++h)
            EXPECT_EQ(TextOverlayOffsets::slot(v, h), expected[v][h]) << v << "," << h;
    // An index outside 0 to 2 on either axis gives -1, which must not be used to index the
    // offsets.
    EXPECT_EQ(TextOverlayOffsets::slot(3, 0), -1);
    EXPECT_EQ(TextOverlayOffsets::slot(0, -1), -1);
}

TEST(DrawGLCanvasOverlays, TopLeftOverlaysStackDownward) {
    const OverlayText o = anchored(0, 0, 10, 10);
    TextOverlayOffsets offsets;
    // The call also changes offsets: slot 8 grows by the text height of 20, which pushes the next
    // overlay down.
    const G3D::Rect2D first = placeTextTexture(o, false, 0, 0, offsets, 400, 300, G3D::Vector2int32(50, 20));
    EXPECT_EQ(first.x0(), 10);
    EXPECT_EQ(first.y0(), 10);
    EXPECT_EQ(first.x1(), 60);
    EXPECT_EQ(first.y1(), 30);
    offsets.offsets[8] += 4; // the gap drawText adds
    const G3D::Rect2D second = placeTextTexture(o, false, 0, 0, offsets, 400, 300, G3D::Vector2int32(30, 16));
    EXPECT_EQ(second.y0(), 10 + 20 + 4);
    EXPECT_EQ(offsets.offsets[8], 20 + 4 + 16);
}

TEST(DrawGLCanvasOverlays, BottomCentreOverlaysStackUpward) {
    const OverlayText o = anchored(2, 1, 0, 12);
    TextOverlayOffsets offsets;
    const G3D::Rect2D first = placeTextTexture(o, false, 0, 0, offsets, 400, 300, G3D::Vector2int32(51, 20));
    // floor(200 - 25.5) = 174.
    EXPECT_EQ(first.x0(), 174);
    // The bottom margin and the text height are both taken off the canvas height, giving 268. The
    // second overlay must end exactly there, since this test adds no gap.
    EXPECT_EQ(first.y0(), 300 - 12 - 20);
    const G3D::Rect2D second = placeTextTexture(o, false, 0, 0, offsets, 400, 300, G3D::Vector2int32(40, 10));
    EXPECT_EQ(second.y1(), first.y0());
    EXPECT_EQ(offsets.offsets[1], 30);
}

TEST(DrawGLCanvasOverlays, MarginsInPercentAndRightAlignment) {
    OverlayText o = anchored(1, 2, 10, 10);
    // Both non-zero units make the margin a percentage here: 10 percent of 1920 is 192 and of 1080
    // is 108.
    o.horizontalOffsetUnits = 1;
    o.verticalOffsetUnits = 2;
    TextOverlayOffsets offsets;
    // Stands in for an overlay already placed in the middle right slot. The vertical margin plays
    // no part for a middle anchor.
    offsets.offsets[3] = 6;
    const G3D::Rect2D r = placeTextTexture(o, false, 0, 0, offsets, 1920, 1080, G3D::Vector2int32(100, 40));
    EXPECT_EQ(r.x0(), 1920 - 192 - 100);
    // Middle anchor: floor(540 - 20) minus the slot's offset.
    EXPECT_EQ(r.y0(), 520 - 6);
    // Unknown anchors take only the margin and no slot.
    o.verticalAlignment = 5;
    TextOverlayOffsets untouched;
    const G3D::Rect2D u = placeTextTexture(o, false, 0, 0, untouched, 1920, 1080, G3D::Vector2int32(100, 40));
    EXPECT_EQ(u.y0(), 108);
    for (int v : untouched.offsets)
        EXPECT_EQ(v, 0);
}

TEST(DrawGLCanvasOverlays, CentredLabelEndsWhereTheValueBegins) {
    OverlayText o = anchored(0, 1, 0, 0);
    o.prefix = "Label: ";
    const G3D::Vector2int32 value(80, 20), label(40, 20);
    // The centred value starts at 200 - 40 = 160. The label alone would start at 180, so it is
    // shifted by -(40 + 20) = -60 and covers 120 to 160.
    const TextOverlayLabelShift shift = labelShift(o, value, label);
    TextOverlayOffsets offsets;
    // The label flag is what keeps the slot at 0, so the value placed next gets the same row.
    const G3D::Rect2D l = placeTextTexture(o, true, shift.labelX, shift.labelY, offsets, 400, 300, label);
    EXPECT_EQ(offsets.offsets[7], 0) << "a label takes no room in the stack";
    const G3D::Rect2D v = placeTextTexture(o, false, shift.valueX, 0, offsets, 400, 300, value);
    EXPECT_EQ(v.x0(), 200 - 40);
    EXPECT_EQ(l.x1(), v.x0());
    EXPECT_EQ(l.y0(), v.y0());
}

TEST(DrawGLCanvasOverlays, LabelShiftsByAlignment) {
    OverlayText o = anchored(2, 0, 0, 0);
    o.prefix = "L";
    const G3D::Vector2int32 value(30, 18), label(11, 24);
    const struct {
        int alignment;
        // Left alignment moves the value right by the label's 11, while right alignment moves the
        // label left by the value's 30. When centred the label moves by both halves in whole
        // pixels, so 11 / 2 counts as 5.
        int labelX, valueX;
    } cases[] = {{0, 0, 11}, {1, -(15 + 5), 0}, {2, -30, 0}};
    for (const auto& c : cases) {
        o.horizontalAlignment = c.alignment;
        const TextOverlayLabelShift s = labelShift(o, value, label);
        EXPECT_EQ(s.labelX, c.labelX) << c.alignment;
        EXPECT_EQ(s.valueX, c.valueX) << c.alignment;
        // On a bottom anchor the taller label would start 6 pixels higher than the value, and the
        // shift of 24 - 18 takes that back.
        EXPECT_EQ(s.labelY, 24 - 18) << "bottom anchor lines the label's top up with the value";
    }
    o.prefix.clear();
    const TextOverlayLabelShift none = labelShift(o, value, label);
    EXPECT_EQ(none.valueX, 0);
}

TEST(DrawGLCanvasOverlays, DrawsStackedOverlaysOnTheCanvas) {
    QUARVEL_REQUIRE_GL();
    OverlayTarget target(240, 160);
    ProjectSettings settings(nullptr);
    auto overlays = settings.overlaysGuidesSettings();
    // Both overlays use the same corner and margins, so any distance between them comes from
    // stacking.
    overlays->setPanelDialogueSettings(std::make_shared<OverlayText>(anchored(0, 0, 10, 10)));
    overlays->setPanelNameSettings(std::make_shared<OverlayText>(anchored(0, 0, 10, 10)));
    // The settings live on the stack, so the deleter does nothing. They must outlive every copy of
    // this pointer.
    auto shared = std::shared_ptr<ProjectSettings>(&settings, [](ProjectSettings*) {});
    auto panel = std::make_shared<Panel>("Panel 7", 240, 160, nullptr);
    panel->setDialogueText("Hello");
    CanvasBaseSettings view;
    view.setShowPanelDialogue(true);
    view.setShowPanelName(true);
    view.setShowPanelCamera(true); // no camera text: takes no room

    DrawGLCanvasOverlays drawer;
    target.begin();
    drawer.drawOverlays(&target.device, view, shared, panel);
    target.end();

    // Text sizes depend on the installed font, so they are read back from the drawer and the
    // expected rows are built from them.
    const G3D::Vector2int32 first = drawer.item(DrawGLCanvasOverlays::Dialogue).valueSize;
    const G3D::Vector2int32 second = drawer.item(DrawGLCanvasOverlays::Name).valueSize;
    ASSERT_GT(first.y, 0);
    ASSERT_GT(second.y, 0);
    // The spacing depends on the current font size, so it is set to the overlays' 14 before the
    // gap is worked out as a quarter of it, cut to whole pixels.
    drawer.setFontSize(14.0f);
    const int gap = int(drawer.getFontMetricsSpacing() * 0.25f);
    ASSERT_GT(gap, 0);
    const int secondTop = 10 + first.y + gap;
    // Background boxes start at the margin; the gap between them is clear.
    EXPECT_EQ(target.at(11, 11)[2], 255);
    EXPECT_EQ(target.alpha(9, 11), 0);
    // The first box covers rows 10 to 10 + first.y - 1, so this is the first row of the gap.
    EXPECT_EQ(target.alpha(11, 10 + first.y), 0);
    EXPECT_EQ(target.at(11, secondTop + 1)[2], 255);
    EXPECT_EQ(target.alpha(11, secondTop + second.y + 1), 0);

    // Deleting the GL objects makes every item rasterise again.
    drawer.deleteGL();
    EXPECT_TRUE(drawer.item(DrawGLCanvasOverlays::Dialogue).dirty);
    target.begin();
    drawer.drawOverlays(&target.device, view, shared, panel);
    target.end();
    // Drawing again clears the dirty mark, and the probe below shows the second box back in its
    // old place.
    EXPECT_FALSE(drawer.item(DrawGLCanvasOverlays::Dialogue).dirty);
    EXPECT_EQ(target.at(11, secondTop + 1)[2], 255);
    drawer.deleteGL();
}

} // namespace DrawGLCanvasOverlaysTestCases
