/*
 * Checks the guides and overlays laid over the stage: the geometry and text helpers on their own,
 * then the drawn result. The drawer takes its switches, colours and tags from the project settings
 * and the size from the panel; drawGuides() and drawOverlays() are separate passes. Text is
 * rasterised into textures that the drawer keeps per item, with a dirty flag telling the next draw
 * to build them again.
 */
#include "Viewport/DrawGL2StageGuidesOverlays.h"

#include "Core/Log.h"
#include "Core/OverlayText.h"
#include "Core/Panel.h"
#include "Core/ProjectOverlaysGuidesSettings.h"
#include "Core/ProjectSettings.h"
#include "GL2TestContext.h"
#include "StageOverlayTarget.h"
#include "Viewport/DrawGLCanvasGuides.h"
#include "Viewport/DrawGLCanvasOverlays.h"

#include <algorithm>
#include <sstream>

namespace DrawGL2StageGuidesOverlaysTestCases {

namespace {

// The alignments come vertical first but the margins horizontal first, so anchored(0, 1, 0, 0) is
// aligned 0 vertically and 1 horizontally. Units of 0 make the margins plain pixels.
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

TEST(DrawGL2StageGuidesOverlays, ActionSafeFrameOnFullHD) {
    // The region is scaled about the centre: 1920 x 0.9 = 1728 leaves 192, or 96 on either side,
    // and 1080 x 0.9 = 972 leaves 54 above and below.
    const G3D::Rect2D r = DrawGLCanvasGuides::regionRect(1920, 1080, 0.9f);
    EXPECT_NEAR(r.x0(), 96, 1e-3);
    EXPECT_NEAR(r.y0(), 54, 1e-3);
    EXPECT_NEAR(r.x1(), 1824, 1e-3);
    EXPECT_NEAR(r.y1(), 1026, 1e-3);
}

TEST(DrawGL2StageGuidesOverlays, OriginCrossSnapsItsEnds) {
    G3D::Vector2 p[4];
    // The centre is (960.5, 540), and the half length is 1080 x 0.1 / 2 = 54 for both strokes,
    // taken from the height.
    DrawGL2StageGuidesOverlays::originPoints(1921, 1080, 0.1f, p);
    // Halves go up at the first end of a stroke and down at the second: 960.5 gives 961 and then
    // 960, 906.5 gives 907 and 1014.5 gives 1014. With an odd width the vertical stroke therefore
    // leans by one pixel.
    EXPECT_EQ(p[0], G3D::Vector2(961, 486));
    EXPECT_EQ(p[1], G3D::Vector2(960, 594));
    EXPECT_EQ(p[2], G3D::Vector2(907, 540));
    EXPECT_EQ(p[3], G3D::Vector2(1014, 540));
}

TEST(DrawGL2StageGuidesOverlays, FocalLengthTextOnlyBlanksNearZero) {
    // Magnitudes below 0.01 give the blank text, whatever their sign, while 0.01 itself already
    // prints. The large value makes sure that long numbers are not cut off.
    const struct {
        float f;
        const char* text;
    } cases[] = {{0.0f, " -- mm"},  {0.005f, " -- mm"}, {-0.009f, " -- mm"},
                 {0.01f, "0.01mm"}, {35.0f, "35.00mm"}, {200000000.0f, "200000000.00mm"}};
    for (const auto& c : cases)
        EXPECT_EQ(DrawGL2StageGuidesOverlays::focalLengthText(c.f), c.text) << c.f;
}

TEST(DrawGL2StageGuidesOverlays, TextPlacementTruncatesTowardZero) {
    // Centred: (101 - 20) / 2 = 40.5 -> 40 both ways; a negative margin of
    // -2.5 % of 100 = -2.5 truncates to -2 (a floor would give -3).
    OverlayText o = anchored(0, 1, 0, 0);
    // Unit 2 makes the offset a percentage, here of the canvas height of 100.
    o.verticalOffsetUnits = 2;
    o.verticalOffset = -2.5f;
    TextOverlayOffsets offsets;
    const G3D::Rect2D r =
        DrawGL2StageGuidesOverlays::placeText(o, false, 0, 0, offsets, 101, 100, G3D::Vector2int32(20, 10));
    EXPECT_EQ(r.x0(), 40);
    EXPECT_EQ(r.y0(), -2);
    // The slot for this alignment pair takes up the text's height of 10; the margin of -2 is not
    // counted in.
    EXPECT_EQ(offsets.offsets[size_t(TextOverlayOffsets::slot(0, 1))], 10);
}

TEST(DrawGL2StageGuidesOverlays, GuidesAndTagBandsDraw) {
    QUARVEL_REQUIRE_GL2();
    StageOverlayTarget target(100, 50);
    auto panel = std::make_shared<Panel>("p", 100, 50, nullptr);
    auto project = std::make_shared<ProjectSettings>(nullptr);
    auto guides = project->overlaysGuidesSettings();
    // A region of 0.5 leaves a quarter of the canvas on either side: 25 of 100 across and 12.5 of
    // 50 down.
    guides->setActionSafeRegion(0.5f);
    guides->setActionSafeRegionColor(G3D::Color4(0, 1, 0, 1));
    project->setShowStageActionSafeRegion(true);
    DrawGL2StageGuidesOverlays drawer;
    target.begin();
    drawer.drawGuides(&target.device, project, panel);
    target.end();
    // Frame from (25, 12.5) to (75, 37.5): outline only.
    EXPECT_EQ(target.at(50, 12)[1], 255);
    // x = 25 lies on a pixel boundary: the line lands on one side of it.
    EXPECT_EQ(std::max(target.at(24, 25)[1], target.at(25, 25)[1]), 255);
    EXPECT_EQ(target.alpha(50, 25), 0);

    // Tag 3 (red), width 0.2 on 100 x 50: bands 5 high (top 0..4) and 10 wide.
    project->setShowStagePanelTagColor(true);
    // The tag is stored in the project under the panel's uuid, not in the panel itself, so the
    // drawer needs both to find the colour.
    project->setPanelTagColor(panel->uuid(), PanelTagColor(3));
    guides->setTagColorWidth(0.2f);
    guides->setTagColorOpacity(1.0f);
    target.begin();
    drawer.drawOverlays(&target.device, project, panel);
    target.end();
    // Neighbouring pixels pin the band edges: row 3 is red and row 4 empty, column 8 is red and
    // column 9 empty.
    EXPECT_EQ(target.at(50, 3)[0], 255);
    EXPECT_EQ(target.alpha(50, 4), 0);
    EXPECT_EQ(target.at(8, 25)[0], 255);
    EXPECT_EQ(target.alpha(9, 25), 0);
    EXPECT_EQ(target.at(91, 25)[0], 255);
    EXPECT_EQ(target.alpha(50, 25), 0);
    drawer.deleteGL();
}

TEST(DrawGL2StageGuidesOverlays, TextsDrawAndRasteriseAgainAfterDeleteGL) {
    QUARVEL_REQUIRE_GL2();
    StageOverlayTarget target(240, 160);
    auto project = std::make_shared<ProjectSettings>(nullptr);
    project->overlaysGuidesSettings()->setPanelDialogueSettings(std::make_shared<OverlayText>(anchored(0, 0, 10, 10)));
    project->setShowStagePanelDialogue(true);
    auto panel = std::make_shared<Panel>("Panel 7", 240, 160, nullptr);
    panel->setDialogueText("Hello");
    // The log stream pointer is shared, so it is aimed at a local buffer for the draws and
    // deletes, letting the test search the texture messages afterwards.
    std::ostringstream log;
    std::ostream* saved = out;
    out = &log;
    DrawGL2StageGuidesOverlays drawer;
    target.begin();
    drawer.drawOverlays(&target.device, project, panel);
    target.end();
    // The rasterised size depends on the font, so it is read from the drawer after the first draw
    // instead of being written as a number.
    const G3D::Vector2int32 size = drawer.item(DrawGL2StageGuidesOverlays::Dialogue).valueSize;
    ASSERT_GT(size.x, 0);
    EXPECT_EQ(target.at(11, 11)[2], 255); // the blue background box at the margin
    EXPECT_EQ(target.alpha(9, 11), 0);
    // The box starts at the margin of 10 and is as high as the text, so this row lies just below
    // it.
    EXPECT_EQ(target.alpha(11, 10 + size.y + 1), 0);

    drawer.deleteGL();
    // The textures are gone, so the item has to be dirty again; otherwise the next draw would rely
    // on names that have been deleted.
    EXPECT_TRUE(drawer.item(DrawGL2StageGuidesOverlays::Dialogue).dirty);
    target.begin();
    drawer.drawOverlays(&target.device, project, panel);
    target.end();
    EXPECT_FALSE(drawer.item(DrawGL2StageGuidesOverlays::Dialogue).dirty);
    EXPECT_EQ(target.at(11, 11)[2], 255);
    drawer.deleteGL();
    out = saved;
    EXPECT_NE(log.str().find("TextOverlayInfoGL2::genGLTextures\n"), std::string::npos);
    EXPECT_NE(log.str().find("TextOverlayInfoGL2::removeGLTextures\n"), std::string::npos);
}

} // namespace DrawGL2StageGuidesOverlaysTestCases
