/*
 * Checks picking by identification colours: surfaces and locator glyphs are drawn with their
 * number as colour, the pixels under a click or rubber band are turned back into numbers, and
 * these into entry uuids that change the selection. The tests without GL feed pixel arrays or
 * uuids straight into the later stages. The GL fixture runs the drawing and reading stages through
 * query(), which needs its target bound and the camera projection set beforehand. The modifiers
 * and the undo queue are shared state, so they are set or cleared around the cases that depend on
 * them.
 */
#include "UI/Stage/SelectionManipulator.h"

#include "StageGL2Target.h"
#include "StagePickScene.h"
#include "tests/UI/PanelProjectFixture.h"

#include "Base/GL/StageArgs.h"
#include "Base/GL/StageShader.h"
#include "Base/GL/StageSurface.h"
#include "Base/Scene.h"
#include "Core/Panel.h"
#include "Core/Project.h"
#include "Core/Stage.h"
#include "UI/Stage/StageLumbrelApp.h"
#include "UI/Stage/StageRenderView.h"

#include <gtest/gtest.h>

#include <QOpenGLFunctions_2_1>

#include <deque>
#include <string>

namespace SelectionManipulatorTestCases {

namespace {

// The modifiers that the application reports for one test.
struct Modifiers {
    // The override belongs to the whole application. The destructor clears it instead of restoring
    // an earlier one, so two of these objects must not be nested.
    explicit Modifiers(Qt::KeyboardModifiers m) { g_customApplication->setKeyboardModifiersOverride(m); }
    ~Modifiers() { g_customApplication->setKeyboardModifiersOverride(std::nullopt); }
};

// The square that counts is x and y from 7 to 12, 36 pixels. Rows 7 to 9 hold the 3 and rows 10 to
// 12 the 9, 18 pixels each, and the lower number wins. The 9s outside must not count, or they
// would outvote the 3.
TEST(SelectionManipulatorNumbers, AClickCountsTheCentreSquareAndATieGoesToTheLowerNumber) {
    const int w = SelectionManipulator::kClickArea;
    std::vector<uint8_t> rgba(size_t(w) * w * 4, 255); // white: no number
    // Stores the number with its lowest byte in red, then green, then blue: 258 becomes (2, 1, 0).
    // Alpha stays 255.
    auto put = [&](int x, int y, int n) {
        uint8_t* p = &rgba[(size_t(y) * w + x) * 4];
        p[0] = uint8_t(n & 255);
        p[1] = uint8_t((n >> 8) & 255);
        p[2] = uint8_t((n >> 16) & 255);
    };
    // Number 9 everywhere outside the centre; inside, 18 pixels each of
    // 3 and 9.
    for (int y = 0; y < w; ++y)
        for (int x = 0; x < w; ++x)
            put(x, y, 9);
    for (int y = 7; y <= 12; ++y)
        for (int x = 7; x <= 12; ++x)
            put(x, y, y < 10 ? 3 : 9);
    EXPECT_EQ(SelectionManipulator::pickedNumbers(rgba, w, w, true, 10), std::vector<int>{3});
    // One more pixel of 9 breaks the tie.
    put(7, 7, 9);
    // The count is now 19 against 17.
    EXPECT_EQ(SelectionManipulator::pickedNumbers(rgba, w, w, true, 10), std::vector<int>{9});
    // Numbers at or above the count are ignored; a band lists all, ascending.
    EXPECT_EQ(SelectionManipulator::pickedNumbers(rgba, w, w, true, 9), std::vector<int>{3});
    // With the click flag off the whole area is read, and how often a number occurs no longer
    // matters.
    EXPECT_EQ(SelectionManipulator::pickedNumbers(rgba, w, w, false, 10), (std::vector<int>{3, 9}));
    std::vector<uint8_t> white(size_t(w) * w * 4, 255);
    // White reads as 255 + 255 * 256 + 255 * 65536 = 16777215. Even with that as the count it is
    // not below it, so white can stand for no number at all.
    EXPECT_TRUE(SelectionManipulator::pickedNumbers(white, w, w, true, 16777215).empty());
}

class SelectionManipulatorTest : public PanelProjectFixture {
protected:
    void SetUp() override {
        PanelProjectFixture::SetUp();
        makeProject(1);
        ASSERT_FALSE(HasFatalFailure());
        stage = project()->panel(size_t(0))->stage(true);
        ASSERT_NE(stage, nullptr);
        scene.build(*stage);
        // Drops whatever building the project and scene recorded, so undoSteps() counts the test's
        // own steps.
        workspace.undoQueue().clear();
    }
    size_t undoSteps() { return workspace.undoQueue().size(); }
    // Applies a ready list of uuids, as a finished pick would deliver it. Surfaces and mouse
    // positions stay empty because nothing is drawn or read here.
    void pick(const std::deque<std::string>& uuids) {
        SelectionManipulator m(project(), stage, {}, G3D::RenderDevice::RENDER_SOLID, {}, {});
        m.performSelection(uuids, stage);
    }

    Stage* stage = nullptr;
    StagePick::Scene scene;
};

// No modifier replaces the selection, shift appends to its end, and control or meta takes entries
// away. Where the result equals the earlier selection, no undo step may appear, or undoing would
// seem to do nothing.
TEST_F(SelectionManipulatorTest, TheModifiersChooseReplaceAddOrRemoveAndNoChangeRecordsNothing) {
    const std::string cube = scene.cube->uuid(), ball = scene.ball->uuid();
    using Selection = std::deque<std::string>;
    struct Case {
        const char* name;
        Qt::KeyboardModifiers modifiers;
        Selection before;
        Selection picked;
        Selection after;
        // Undo steps expected from the pick alone.
        size_t steps;
    };
    const Case cases[] = {
        {"empty space clears", Qt::NoModifier, {cube}, {}, {}, 1},
        {"empty space with shift", Qt::ShiftModifier, {cube}, {}, {cube}, 0},
        {"empty space with control", Qt::ControlModifier, {cube}, {}, {cube}, 0},
        {"the single selected again", Qt::NoModifier, {cube}, {cube}, {cube}, 0},
        {"another replaces", Qt::NoModifier, {cube}, {ball}, {ball}, 1},
        {"shift on a selected one", Qt::ShiftModifier, {cube}, {cube}, {cube}, 0},
        {"shift adds", Qt::ShiftModifier, {cube}, {ball}, {cube, ball}, 1},
        {"control on an unselected one", Qt::ControlModifier, {cube}, {ball}, {cube}, 0},
        {"control removes", Qt::ControlModifier, {cube, ball}, {cube}, {ball}, 1},
        {"meta removes", Qt::MetaModifier, {cube, ball}, {ball}, {cube}, 1},
    };
    for (const Case& c : cases) {
        stage->stageEntriesSelected() = c.before;
        workspace.undoQueue().clear();
        // Lives for one pass of the loop, so the override is gone before the next case sets its
        // own.
        Modifiers modifiers(c.modifiers);
        pick(c.picked);
        EXPECT_EQ(stage->stageEntriesSelected(), c.after) << c.name;
        EXPECT_EQ(undoSteps(), c.steps) << c.name;
    }
}

// The value is true for a selected entry and false for one that merely lies below a selected one.
// The grandchild is both and must stay true. Comparing whole maps also shows that unrelated
// entries, such as the cube, are absent and not stored as false.
TEST_F(SelectionManipulatorTest, TheHighlightMapMarksDescendantsUnlessSelectedThemselves) {
    auto group = std::make_shared<StageEntryNull>("group");
    auto child = std::make_shared<StageEntryNull>("child");
    auto grandchild = std::make_shared<StageEntryNull>("grandchild");
    stage->addEntryToRoot(group);
    stage->addEntryToParent(group, child);
    stage->addEntryToParent(child, grandchild);
    stage->stageEntriesSelected() = {group->uuid(), grandchild->uuid()};
    std::map<std::string, bool> map;
    SelectionManipulator::generateSelectedEntriesMap(*stage, map);
    const std::map<std::string, bool> expected = {
        {group->uuid(), true}, {child->uuid(), false}, {grandchild->uuid(), true}};
    EXPECT_EQ(map, expected);
}

// Picks in a 128 x 128 RGBA8 target of the GL 2.1 context.
class SelectionManipulatorGL : public SelectionManipulatorTest {
protected:
    void SetUp() override {
        QUARVEL_REQUIRE_GL2();
        SelectionManipulatorTest::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(device.initGL());
        target = std::make_unique<StageGL2::Target>(StagePick::kViewSize, StagePick::kViewSize);
        target->bind();
        device.setFramebufferSize(StagePick::kViewSize, StagePick::kViewSize);
        device.setViewport(G3D::Rect2D::xywh(0, 0, StagePick::kViewSize, StagePick::kViewSize));
        renderer = std::make_unique<StageLumbrelApp>(&view);
        // Needs the initialised device and the bound target from the lines above. The camera and
        // projection follow because query() does not set them itself.
        renderer->initializeGL(&device);
        renderer->setCamera(scene.viewCamera);
        renderer->setupCameraProjection(&device, scene.viewCamera, StagePick::kViewSize, StagePick::kViewSize, false);
    }
    void TearDown() override {
        if (target) {
            // GL keeps an error flag until it is read, so one check here covers the calls made
            // during the test.
            EXPECT_EQ(device.gl()->glGetError(), GLenum(GL_NO_ERROR));
            // The renderer goes first, while the target and the device still exist.
            renderer.reset();
            target.reset();
        }
        SelectionManipulatorTest::TearDown();
    }
    // Runs one pick from start to end: collects the scene's surfaces, sorts them along the view
    // direction, draws the numbers into the bound target and decodes them. Press and current are
    // the two corners in pixels; the manipulator itself decides whether they make a click or a
    // band.
    std::deque<std::string> query(const G3D::Vector2& press, const G3D::Vector2& current, bool wireframe = false,
                                  bool* click = nullptr) {
        G3D::Array<std::shared_ptr<G3D::Surface>> surfaces;
        G3D::Surface::getSurfaces(*stage->scene(), surfaces);
        G3D::Surface::sortFrontToBack(surfaces, scene.viewCamera->camera()->frame().lookVector());
        SelectionManipulator m(project(), stage, surfaces,
                               wireframe ? G3D::RenderDevice::RENDER_WIREFRAME : G3D::RenderDevice::RENDER_SOLID, press,
                               current);
        m.setRenderer(renderer.get());
        m.renderSelectionQuery(&device, scene.viewCamera);
        std::deque<std::string> uuids;
        // Has to follow renderSelectionQuery, since it reads the colours that call left in the
        // target.
        m.selectionQuery(target->colour, uuids);
        if (click)
            *click = m.click();
        return uuids;
    }

    PlainStageRenderView view;
    G3D::RenderDevice device;
    std::unique_ptr<StageGL2::Target> target;
    std::unique_ptr<StageLumbrelApp> renderer;
};

// The numbers sit on both sides of the byte borders (255 and 256, 65535 and 65536) and end at
// 16777214, the last one before white. 258 has different low bytes, so swapping red and green
// would show up as 513.
TEST_F(SelectionManipulatorGL, IdentificationColoursReadBackAsTheirNumbers) {
    auto shader = G3D::Shader::getShaderFromPattern("unlit2.*", true);
    ASSERT_NE(shader, nullptr);
    for (int n : {0, 1, 255, 256, 258, 65535, 65536, 1234567, 16777214}) {
        device.pushState();
        device.setProjectionMatrix(G3D::Matrix4::identity());
        device.setCameraToWorldMatrix(G3D::CoordinateFrame());
        device.setObjectToWorldMatrix(G3D::Matrix4::identity());
        // Blending or dithering could alter a colour byte, and one step in a byte already means
        // another entry.
        device.gl()->glDisable(GL_BLEND);
        device.gl()->glDisable(GL_DITHER);
        G3D::Args args;
        args.setMacro("HAS_TEXTURE", 0);
        args.setUniform("color", SelectionManipulator::idColour(n));
        // With the three matrices at identity, -1 to 1 covers the whole viewport, so the pixel
        // read below is sure to be inside.
        args.setRect(G3D::Rect2D::xyxy(-1, -1, 1, 1), 0.0f);
        ASSERT_TRUE(device.apply(shader, args));
        device.popState();
        target->read();
        EXPECT_EQ(SelectionManipulator::idFromPixel(target->at(40, 70)), n);
    }
}

// The locator has no surface under the mouse, so it is found through its glyph. The drag by (1, 1)
// must still count as a click: as a band it would cover just a few pixels.
TEST_F(SelectionManipulatorGL, AClickPicksTheSurfaceOrGlyphUnderItAndADragUnderTwoPixelsIsAClick) {
    struct Case {
        const char* name;
        G3D::Vector2 press, current;
        // Empty when nothing may be picked.
        std::string expected;
    };
    const Case cases[] = {
        {"cube", StagePick::pixel(-2, 0), StagePick::pixel(-2, 0), scene.cube->uuid()},
        {"cube, 1-pixel drag", StagePick::pixel(-2, 0), StagePick::pixel(-2, 0) + G3D::Vector2(1, 1),
         scene.cube->uuid()},
        {"sphere", StagePick::pixel(2, 0), StagePick::pixel(2, 0), scene.ball->uuid()},
        {"locator centre", StagePick::pixel(0, 2), StagePick::pixel(0, 2), scene.locator->uuid()},
        {"empty", StagePick::pixel(-4, 3), StagePick::pixel(-4, 3), ""},
    };
    for (const Case& c : cases) {
        bool click = false;
        const auto uuids = query(c.press, c.current, false, &click);
        EXPECT_TRUE(click) << c.name;
        if (c.expected.empty()) {
            EXPECT_TRUE(uuids.empty()) << c.name;
        } else {
            EXPECT_EQ(uuids, std::deque<std::string>{c.expected}) << c.name;
        }
    }
}

// The entry with three boxes has three surfaces and so three numbers; its uuid is listed once for
// each, and duplicates are left in the result. The large band therefore gives six: one locator,
// three boxes, one cube and one sphere.
TEST_F(SelectionManipulatorGL, ARubberBandListsAnEntryOncePerSurfaceInAscendingNumbers) {
    // Around the three boxes only.
    auto uuids = query(StagePick::pixel(-1.6f, -1.5f), StagePick::pixel(1.6f, -2.5f));
    EXPECT_EQ(uuids, std::deque<std::string>(3, scene.three->uuid()));
    // Over everything: the locator glyph comes before the surfaces.
    uuids = query(G3D::Vector2(1, 1), G3D::Vector2(126, 126));
    // Names the entries found, for the message if the count is wrong.
    std::string listed;
    for (const auto& u : uuids)
        listed += (stage->stageEntry(u, true) ? stage->stageEntry(u, true)->label() : u) + " ";
    ASSERT_EQ(uuids.size(), 6u) << listed;
    EXPECT_EQ(uuids.front(), scene.locator->uuid());
    EXPECT_EQ(std::count(uuids.begin(), uuids.end(), scene.three->uuid()), 3);
    EXPECT_EQ(std::count(uuids.begin(), uuids.end(), scene.cube->uuid()), 1);
    EXPECT_EQ(std::count(uuids.begin(), uuids.end(), scene.ball->uuid()), 1);
}

// The point is at pixel 38.4. The nearest upright lines are the back face's left edge at 34.9 and
// the front face's right edge at 42.7, both beyond the 3 pixels a click reaches to either side.
// The same click hits when the faces are filled.
TEST_F(SelectionManipulatorGL, InWireframeOnlyASurfacesLinesArePickable) {
    const G3D::Vector2 centre = StagePick::pixel(-2, 0);
    EXPECT_EQ(query(centre, centre, false), std::deque<std::string>{scene.cube->uuid()});
    EXPECT_TRUE(query(centre, centre, true).empty());
    // The front face's left edge at x = -2.5, 4.5 from the eye.
    const G3D::Vector2 edge(64.0f + (-2.5f / 4.5f) * 64.0f, 64.0f);
    EXPECT_EQ(query(edge, edge, true), std::deque<std::string>{scene.cube->uuid()});
}

TEST_F(SelectionManipulatorGL, ABandOutsideTheViewIsNarrowedToItsEdgeAndPicksNothing) {
    // Left of the view: the band is kept inside it, where its corners
    // become equal and are widened by one pixel.
    bool click = true;
    // Both x values become 0 once kept inside the view, yet the mouse moved 20 by 80 pixels, so
    // this remains a band. click starts as true to prove that the query wrote it.
    const auto uuids = query(G3D::Vector2(-30, 20), G3D::Vector2(-10, 100), false, &click);
    EXPECT_FALSE(click);
    EXPECT_TRUE(uuids.empty());
    // Hanging over the left edge onto the cube: still the cube.
    EXPECT_EQ(query(G3D::Vector2(-30, 60), StagePick::pixel(-1.8f, -0.2f)), std::deque<std::string>{scene.cube->uuid()});
}

} // namespace

namespace {

// The cube of side 1 at (-2, 0, 0), scaled, seen by the view camera: its
// front face (z = 0.5) shows 14.2 pixels a unit, its right face (facing
// the camera's side) reaches out to where its back edge (z = -0.5) shows.
// Unscaled it covers pixels 28.4 to 46.5 across and 56.9 to 71.1 down; a
// click counts the 6 x 6 pixels about it, so each point lies at least one
// pixel clear of the edges that must not meet it.
TEST_F(SelectionManipulatorGL, AScaledCubeIsPickedOverItsScaledExtent) {
    const G3D::Vector2 farLeft = StagePick::pixel(-3.05f, 0);  // pixel 25: inside x in [-3, -1] and [-3.5, -1.5]
    const G3D::Vector2 farRight = StagePick::pixel(-1.09f, 0); // pixel 50: inside the right face of [-3, -1] only
    const G3D::Vector2 high = StagePick::pixel(-2, 1.02f);     // pixel 51 down: inside y in [-1, 1] only
    struct Case {
        const char* name;
        G3D::Vector3 scale, pivot;
        bool left, right, top;
    } cases[] = {
        {"unscaled", {1, 1, 1}, {0, 0, 0}, false, false, false},
        {"twice as wide", {2, 1, 1}, {0, 0, 0}, true, true, false},
        {"twice as wide about its right side", {2, 1, 1}, {0.5f, 0, 0}, true, false, false},
        {"twice as high", {1, 2, 1}, {0, 0, 0}, false, false, true},
    };
    const std::deque<std::string> cube{scene.cube->uuid()};
    for (const Case& c : cases) {
        // The pivot is the point that scaling leaves in place. With x = 0.5 and a scale of 2, the
        // side at -0.5 goes to 0.5 - 2 * 1 = -1.5 and the side at 0.5 stays, which is -3.5 to -1.5
        // in the world. Each case sets both values, so nothing carries over from the one before.
        scene.cube->setScalePivotPoint(c.pivot);
        scene.cube->setScale(c.scale);
        EXPECT_EQ(query(farLeft, farLeft) == cube, c.left) << c.name;
        EXPECT_EQ(query(farRight, farRight) == cube, c.right) << c.name;
        EXPECT_EQ(query(high, high) == cube, c.top) << c.name;
        // The centre is the cube's in every case.
        EXPECT_EQ(query(StagePick::pixel(-2, 0), StagePick::pixel(-2, 0)), cube) << c.name;
    }
}

// The cube seen by an orthographic front camera eight units wide: 16
// pixels a unit, so side 1 covers 16 pixels of the middle row and a
// scale of 2 in x covers 32.
TEST_F(SelectionManipulatorGL, AFrontViewShowsACubeScaledTwiceInXTwiceAsWide) {
    auto front = std::make_shared<StageEntryCamera>("front");
    front->cameraType = StageEntryCameraTypeOrthographic;
    front->cameraOrthographicWidth = 8.0f;
    front->setTranslation(G3D::Vector3(0, 0, 10), false);
    front->setRotation(G3D::Matrix3::identity(), false); // looking down -z
    front->updateEntryFrame();
    // Replaces the perspective camera that the fixture gave the renderer.
    renderer->setCamera(front);
    const auto coveredWidth = [&]() {
        renderer->setupCameraProjection(&device, front, StagePick::kViewSize, StagePick::kViewSize, false);
        G3D::Array<std::shared_ptr<G3D::Surface>> surfaces;
        G3D::Surface::getSurfaces(*stage->scene(), surfaces);
        // On black, a pixel with a channel above 8 counts as covered; the small threshold keeps
        // near-black ones out.
        device.setColorClearValue(G3D::Color4(0, 0, 0, 1));
        device.clear(true, true, true);
        renderer->renderFastQuality(&device, surfaces, front, 1.0f, G3D::Color3::white(), 1.0f);
        target->read();
        int n = 0;
        // The left half of the middle row holds the cube alone.
        for (int x = 0; x < StagePick::kViewSize / 2; ++x) {
            const uint8_t* p = target->at(x, StagePick::kViewSize / 2);
            n += (p[0] > 8 || p[1] > 8 || p[2] > 8) ? 1 : 0;
        }
        return n;
    };
    // At 16 pixels a unit, x from -2.5 to -1.5 falls on pixels 24 to 39. Scaled about its centre
    // the cube reaches from -3 to -1, pixels 16 to 47, still inside the left half that is counted.
    EXPECT_EQ(coveredWidth(), 16);
    scene.cube->setScale(G3D::Vector3(2, 1, 1));
    EXPECT_EQ(coveredWidth(), 32);
}

} // namespace

} // namespace SelectionManipulatorTestCases
