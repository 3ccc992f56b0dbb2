// The 3D scene of a three-panel animatic through the export job and the
// loaded USD plug-in: one panel's set at a time over the scene's range,
// each object shown once at every time as a viewer composes the file,
// every mesh bounded by its extent, the default prim at the root.

#include "UI/QExportProgressBarThread.h"

#include "PanelProjectFixture.h"
#include "Core/ProjectSettings.h"
#include "Core/Stage.h"
#include "Core/StageEntryCamera.h"
#include "Core/StageEntryLight.h"
#include "Core/StageEntryModel.h"
#include "Plugins/USD/UsdaReader.h"
#include "tests/Plugins/USD/UsdaTimeline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>

namespace QExportSceneTestCases {

namespace fs = std::filesystem;
using namespace UsdaTimelineScan;

namespace {

class QExportSceneTest : public PanelProjectFixture {
protected:
    // The base fixture runs first, since the project, the workspace and the folder used below come
    // from it. A fatal assertion here ends SetUp early, and GoogleTest then skips the test body,
    // so the tests may take all three stages as present.
    void SetUp() override {
        PanelProjectFixture::SetUp();
        makeProject(3);
        std::shared_ptr<ProjectSettings> settings = project()->settings();
        settings->setPlaybackType(ProjectPlaybackTypeCustom);
        for (size_t i = 0; i < 3; ++i) {
            // With custom playback timing the panels last 24, 12 and 36 frames, so they start at
            // frames 0, 24 and 36 and the whole scene has 72 frames.
            settings->setCustomTimingPanelDuration(uuid(i), kFrames[i]);
            // A triangle of its own size on every panel's stage.
            const std::string obj = folder.path().toStdString() + "/prop" + std::to_string(i) + ".obj";
            // Sizes 1, 2 and 3 keep the three triangles apart. Panel 1, for example, gets the
            // points (0,0,0), (2,0,0) and (0,4,-2). The negative z makes the lowest corner differ
            // from the first point, so a bound that merely starts at the origin would not fit.
            const int size = int(i) + 1;
            // The unnamed stream is destroyed at the end of this statement, which flushes and
            // closes the file before the model refers to it.
            std::ofstream(obj) << "v 0 0 0\nv " << size << " 0 0\nv 0 " << 2 * size << " -" << size << "\nf 1 2 3\n";
            std::string errors;
            manager()->loadPanel(uuid(i), true, true, errors);
            Stage* stage = project()->panel(i)->stage(true);
            ASSERT_NE(stage, nullptr) << errors;
            auto prop = std::make_shared<StageEntryModel>("Prop");
            prop->referenceFilename = obj;
            stage->addEntryToRoot(prop);
        }
        // Done once after the loop, when the durations of all three panels have been set.
        settings->updateTimingPanelDurationsList();
        out = folder.path().toStdString() + "/out";
        fs::create_directories(out);
        exportSettings.parentDirectory = out;
        exportSettings.directoryName = "Export";
        exportSettings.exportScene3D = true;
        exportSettings.scene3DName = "Story_scene";
    }

    // The scene file the job wrote, or empty.
    std::string exportScene() {
        // Runs the job to its end and then reads the file back. The checks are EXPECT because a
        // function that returns a string cannot use ASSERT; if the file is missing, the stream
        // iterators yield an empty string. Every call writes under the same name, so a test
        // changes exportSettings first and must keep the returned text if it wants to compare
        // runs.
        QExportProgressBarThread job(&workspace, exportSettings);
        job.exec();
        EXPECT_TRUE(job.success()) << job.errors();
        std::ifstream file(out + "/Export/Story_scene.usd");
        return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    }

    // Frames per panel. The tests add these up to find where each panel starts, so a change here
    // also means changing the frame table and the end time code in the first test.
    static constexpr int kFrames[3] = {24, 12, 36};
    std::string out;
    ExportSettings exportSettings;
};

} // namespace

// Checks the sets in both ways of hiding them: a visibility value, or a scale of zero. The text is
// read twice: UsdaReader gives the tree of prims for path lookups, and scan gives the layer's
// metadata and time samples.
TEST_F(QExportSceneTest, OnePanelsSetAtATimeOverTheScenesRange) {
    // Frames inside each panel, at its ends and its middle.
    const struct {
        // The frames on either side of each boundary matter most: 23 belongs to panel 0 and 24 to
        // panel 1, 35 to panel 1 and 36 to panel 2.
        int frame;
        size_t panel;
    } times[] = {{0, 0}, {11, 0}, {23, 0}, {24, 1}, {30, 1}, {35, 1}, {36, 2}, {50, 2}, {71, 2}};
    for (const bool zeroScale : {false, true}) {
        SCOPED_TRACE(zeroScale ? "visibility as zero scale" : "visibility");
        exportSettings.scene3DVisibilityZeroScale = zeroScale;
        const std::string text = exportScene();
        UsdaLayer layer;
        std::string errors;
        ASSERT_TRUE(UsdaReader::parse(text, layer, errors)) << errors;
        Timeline timeline = scan(text);

        // The default prim is a prim at the root that holds every set.
        const std::string root = timeline.metadata["defaultPrim"];
        // The metadata value still has its quotes, so more than two characters means a name that
        // is not empty. The check must come before the substr below, which drops the first and
        // last character; on an empty string it would throw.
        ASSERT_GT(root.size(), 2u) << text.substr(0, 400);
        const std::string rootPath = "/" + root.substr(1, root.size() - 2);
        const UsdaPrim* scene = layer.find(rootPath);
        ASSERT_NE(scene, nullptr) << rootPath;
        // Compares pointers rather than names, so the prim found by its path has to be the very
        // one that hangs directly from the root.
        EXPECT_TRUE(std::any_of(layer.root.children.begin(), layer.root.children.end(),
                                [&](const auto& child) { return child.get() == scene; }));
        EXPECT_EQ(timeline.metadata["startTimeCode"], "0");
        // The end time code is the last frame shown, not the count: 24 + 12 + 36 - 1 = 71.
        EXPECT_EQ(timeline.metadata["endTimeCode"], "71");
        EXPECT_EQ(timeline.metadata["timeCodesPerSecond"], "24");
        EXPECT_EQ(timeline.metadata["framesPerSecond"], "24");

        std::vector<std::string> sets;
        for (size_t i = 0; i < 3; ++i) {
            sets.push_back(rootPath + "/" + project()->panel(i)->name());
            ASSERT_NE(layer.find(sets.back()), nullptr) << sets.back() << "\n" << text;
        }
        for (const auto& time : times)
            for (size_t i = 0; i < 3; ++i) {
                SCOPED_TRACE("frame " + std::to_string(time.frame) + ", " + sets[i]);
                const bool shown = i == time.panel;
                // Scale is a number that a viewer interpolates, while visibility is a token that
                // holds until its next sample, so each is read the way a viewer would. A scale
                // keyed only 1 at frame 0 and 0 at frame 24 would read about 0.54 at frame 11 and
                // fail here.
                if (zeroScale)
                    EXPECT_EQ(linearAt(timeline.samples[sets[i] + ".xformOp:scale"], time.frame), shown ? 1.0 : 0.0);
                else
                    EXPECT_EQ(heldAt(timeline.samples[sets[i] + ".visibility"], time.frame),
                              shown ? "\"inherited\"" : "\"invisible\"");
            }
        // The two ways must not be mixed: a file that hides sets by scale has no visibility at
        // all, and the other has no scale operation.
        if (zeroScale)
            EXPECT_EQ(text.find("visibility"), std::string::npos) << text;
        else
            EXPECT_EQ(text.find("xformOp:scale"), std::string::npos) << text;
    }
}

// Composes the file as a viewer would and samples it every half frame, for each pairing of the
// hiding method with step keys on or off. At each time the prims shown are grouped by object, so
// both a doubled and a missing object are caught.
TEST_F(QExportSceneTest, AViewerShowsEachObjectOnceAndOnlyTheCurrentPanelsLightAtEveryTime) {
    // Beside each panel's still prop: a model with a light of its own and a
    // light that move from panel to panel, and a panel camera that moves
    // in the last panel.
    std::vector<G3D::Vector3> moverAt, lampAt;
    for (size_t i = 0; i < 3; ++i) {
        Stage* stage = project()->panel(i)->stage(true);
        ASSERT_NE(stage, nullptr);
        auto mover = std::make_shared<StageEntryModel>("Mover");
        // The same name and the same model file on every panel, with only the place changing: x is
        // 0, 3 and 6. That lets the export treat it as one moving object, expected below under
        // /Scene/Animation.
        mover->referenceFilename = folder.path().toStdString() + "/prop0.obj";
        moverAt.push_back(G3D::Vector3(float(i) * 3.0f, 1.0f, 0.0f));
        mover->setTranslation(moverAt.back());
        stage->addEntryToRoot(mover);
        auto glow = std::make_shared<StageEntryLight>("Glow");
        // The glow sits at the same offset from its parent on every panel, so it moves only
        // because the mover does.
        glow->setTranslation(G3D::Vector3(0, 0.5f, 0));
        ASSERT_TRUE(stage->addEntryToParent(mover, glow));
        auto lamp = std::make_shared<StageEntryLight>("Lamp");
        lamp->lightIntensity = 2.0f;
        // The lamp climbs through y 5, 6 and 7 with its intensity unchanged.
        lampAt.push_back(G3D::Vector3(0.0f, 5.0f + float(i), 1.0f));
        lamp->setTranslation(lampAt.back());
        stage->addEntryToRoot(lamp);
        if (i == 2)
            stage->panelCamera()->setTranslation(G3D::Vector3(0, 2, 9));
    }
    // The glow has no entry of its own, as it is counted under its owner, Mover. The separate
    // count of lights covers it.
    const std::map<std::string, size_t> once = {{"Lamp", 1}, {"Mover", 1}, {"PanelCamera", 1}, {"Prop", 1}};
    for (const bool zeroScale : {false, true})
        for (const bool stepKeys : {true, false}) {
            SCOPED_TRACE(std::string(zeroScale ? "visibility as zero scale" : "visibility") +
                         (stepKeys ? ", step keys" : ", no step keys"));
            exportSettings.scene3DVisibilityZeroScale = zeroScale;
            exportSettings.scene3DAddStepKeyframes = stepKeys;
            const std::string text = exportScene();
            const Timeline timeline = scan(text);
            const ComposedPrim layer = compose(timeline, "");
            ASSERT_NE(timeline.prims.count("/Scene/Animation/Mover"), 0u) << text;
            ASSERT_NE(timeline.prims.count("/Scene/Animation/Lamp"), 0u) << text;

            int start = 0;
            for (size_t panel = 0; panel < 3; ++panel) {
                const std::string set = "/Scene/" + project()->panel(panel)->name() + "/";
                // Half frames fall between whole-frame keys, where two sets could both be partly
                // shown. Steps of 0.5 are exact in a double, so the comparison with floor below is
                // reliable.
                for (double time = start; time < start + kFrames[panel]; time += 0.5) {
                    SCOPED_TRACE("time " + std::to_string(time));
                    // Each object by the top-level prim it is shown under:
                    // a panel's set or the animation.
                    std::map<std::string, std::set<std::string>> shownAs;
                    size_t lights = 0;
                    for (const Shown& shown : shownAt(layer, time)) {
                        lights += shown.type.find("Light") != std::string::npos;
                        // Finds the slash after the set or Animation. In
                        // "/Scene/Animation/Mover/Glow" the search starts at 7 and finds 16, so
                        // the owner becomes "/Scene/Animation/Mover" and the object "Mover". If
                        // the path ends at the object, the next find gives npos and substr keeps
                        // the whole path.
                        const size_t object = shown.path.find('/', std::string("/Scene/").size());
                        ASSERT_NE(object, std::string::npos) << shown.path;
                        const std::string owner = shown.path.substr(0, shown.path.find('/', object + 1));
                        // rfind with position 0 tests for a prefix. Anything shown must lie in the
                        // current panel's set or in the animation, so a prim from another panel's
                        // set fails.
                        EXPECT_TRUE(owner.rfind(set, 0) == 0 || owner.rfind("/Scene/Animation/", 0) == 0)
                            << shown.path << " is shown outside " << set;
                        // A set of owners, so several prims under one copy count once, while the
                        // same object shown both in a set and in the animation counts twice.
                        shownAs[owner.substr(object + 1)].insert(owner);
                        if (shown.type == "Mesh") {
                            // Whatever is shown must have its full size. A mesh caught halfway to
                            // a zero scale would have the determinant 0.125; the absolute value
                            // ignores a mirrored axis.
                            EXPECT_DOUBLE_EQ(std::abs(determinant3(shown.world)), 1.0) << shown.path;
                        }
                        // A whole frame shows its panel's pose, with step
                        // keys all through the panel, else at its start.
                        const bool posed = time == std::floor(time) && (stepKeys || time == start);
                        const std::string name = shown.path.substr(object + 1);
                        // Only the mover's mesh and the lamp have an expected place. The glow is
                        // left out by its type, as its own offset would put it half a unit above
                        // the mover.
                        const G3D::Vector3* at = shown.type == "Mesh" && name.rfind("Mover/", 0) == 0 ? &moverAt[panel]
                                                 : name == "Lamp"                                     ? &lampAt[panel]
                                                                                                      : nullptr;
                        if (posed && at) {
                            // The translation is in elements 12 to 14 of the 16 in the world
                            // matrix, the last row in USD's row-vector layout.
                            for (int axis = 0; axis < 3; ++axis)
                                EXPECT_NEAR(shown.world[size_t(12 + axis)], (*at)[axis], 1e-6) << shown.path;
                        }
                    }
                    std::map<std::string, size_t> counts;
                    for (const auto& [object, owners] : shownAs)
                        counts[object] = owners.size();
                    // Comparing whole maps also fails on an object that is absent or that nobody
                    // expected, not just on a wrong count.
                    EXPECT_EQ(counts, once);
                    EXPECT_EQ(lights, 2u) << "the lamp and the mover's glow, once each";
                }
                start += kFrames[panel];
            }
        }
}

// Covers what changes inside a moving object or on it: a child's visibility, light intensity,
// colour and cone, and the lens. Each must hold the panel's own value at every half frame, with no
// blend towards the next panel's.
TEST_F(QExportSceneTest, MovingObjectsShowEachPanelsChildrenLightsAndLensOverItsFrames) {
    // On every panel: a cube that moves, whose handle shows in the first
    // and last panel only and whose glow changes its intensity; a spot
    // lamp that moves with its intensity, colour and cone changing; the
    // panel camera's lens, and its place in the last panel.
    const bool handleShown[3] = {true, false, true};
    // These values, like the intensities and colours below, are exact in binary, so they can be
    // compared for equality after the trip through text.
    const float glow[3] = {1.0f, 4.0f, 0.5f};
    const float lampIntensity[3] = {2.0f, 0.75f, 3.0f};
    const G3D::Color3 lampColour[3] = {G3D::Color3(1, 0, 0), G3D::Color3(0, 1, 0.5f), G3D::Color3(0.25f, 0, 1)};
    const float lampCone[3] = {0.5f, 1.0f, 1.5f};
    const float lens[3] = {35.0f, 50.0f, 65.0f};
    for (size_t i = 0; i < 3; ++i) {
        Stage* stage = project()->panel(i)->stage(true);
        ASSERT_NE(stage, nullptr);
        auto cube = std::make_shared<StageEntryModel>("Cube");
        cube->referenceFilename = folder.path().toStdString() + "/prop0.obj";
        cube->setTranslation(G3D::Vector3(float(i) * 3.0f, 1.0f, 0.0f));
        stage->addEntryToRoot(cube);
        auto handle = std::make_shared<StageEntryModel>("Handle");
        handle->referenceFilename = folder.path().toStdString() + "/prop1.obj";
        handle->setTranslation(G3D::Vector3(0, 1, 0));
        handle->setVisibility(handleShown[i]);
        ASSERT_TRUE(stage->addEntryToParent(cube, handle));
        auto glowLight = std::make_shared<StageEntryLight>("Glow");
        glowLight->lightIntensity = glow[i];
        ASSERT_TRUE(stage->addEntryToParent(cube, glowLight));
        auto lamp = std::make_shared<StageEntryLight>("Lamp");
        lamp->lightType = 0;
        lamp->lightIntensity = lampIntensity[i];
        lamp->lightColor = lampColour[i];
        lamp->lightAngle = lampCone[i];
        lamp->setTranslation(G3D::Vector3(0.0f, 5.0f + float(i), 1.0f));
        stage->addEntryToRoot(lamp);
        stage->panelCamera()->cameraFocalLength = lens[i];
        // The move in the last panel makes the camera one of the animated objects, whose copy is
        // looked for below.
        if (i == 2)
            stage->panelCamera()->setTranslation(G3D::Vector3(0, 2, 9));
    }
    const std::map<std::string, size_t> once = {{"Cube", 1}, {"Lamp", 1}, {"PanelCamera", 1}, {"Prop", 1}};
    for (const bool zeroScale : {false, true}) {
        SCOPED_TRACE(zeroScale ? "visibility as zero scale" : "visibility");
        exportSettings.scene3DVisibilityZeroScale = zeroScale;
        const std::string text = exportScene();
        const Timeline timeline = scan(text);
        const ComposedPrim layer = compose(timeline, "");
        for (const char* copy : {"/Scene/Animation/Cube", "/Scene/Animation/Lamp", "/Scene/Animation/PanelCamera"})
            ASSERT_NE(timeline.prims.count(copy), 0u) << copy << "\n" << text;

        int start = 0;
        for (size_t panel = 0; panel < 3; ++panel) {
            for (double time = start; time < start + kFrames[panel]; time += 0.5) {
                SCOPED_TRACE("panel " + std::to_string(panel) + ", time " + std::to_string(time));
                std::map<std::string, std::set<std::string>> shownAs;
                size_t handles = 0;
                std::vector<double> glows, lenses;
                std::vector<const Shown*> lamps;
                // Kept in a named vector because lamps stores pointers to its elements, which must
                // stay valid until the checks after the loop.
                const std::vector<Shown> shown = shownAt(layer, time);
                for (const Shown& item : shown) {
                    // "/Scene/<set or Animation>/<object>/..."
                    const size_t object = item.path.find('/', std::string("/Scene/").size());
                    ASSERT_NE(object, std::string::npos) << item.path;
                    const std::string owner = item.path.substr(0, item.path.find('/', object + 1));
                    const std::string name = item.path.substr(object + 1);
                    shownAs[owner.substr(object + 1)].insert(owner);
                    const bool light = item.type.find("Light") != std::string::npos;
                    if (item.type == "Mesh" && name.find("/Handle/") != std::string::npos)
                        ++handles;
                    if (light && name.rfind("Cube/", 0) == 0)
                        glows.push_back(item.intensity);
                    if (light && name == "Lamp")
                        lamps.push_back(&item);
                    // A camera without a focal length is recorded as 0, so it fails the comparison
                    // with a clear value instead of throwing from at().
                    if (item.type == "Camera" && name.rfind("PanelCamera", 0) == 0)
                        lenses.push_back(item.values.count("focalLength") ? item.values.at("focalLength").at(0) : 0);
                }
                std::map<std::string, size_t> counts;
                for (const auto& [object, owners] : shownAs)
                    counts[object] = owners.size();
                EXPECT_EQ(counts, once);
                EXPECT_EQ(handles, handleShown[panel] ? 1u : 0u);
                // Comparing with a vector of one element checks number and value together: a
                // second glow or none fails as surely as a wrong intensity.
                EXPECT_EQ(glows, std::vector<double>{glow[panel]});
                EXPECT_EQ(lenses, std::vector<double>{lens[panel]});
                ASSERT_EQ(lamps.size(), 1u);
                EXPECT_DOUBLE_EQ(lamps[0]->intensity, lampIntensity[panel]);
                const std::vector<double> colour = lamps[0]->values.count("inputs:color")
                                                       ? lamps[0]->values.at("inputs:color")
                                                       : std::vector<double>();
                EXPECT_EQ(colour, (std::vector<double>{lampColour[panel].r, lampColour[panel].g, lampColour[panel].b}));
                const auto cone = lamps[0]->values.find("inputs:shaping:cone:angle");
                ASSERT_NE(cone, lamps[0]->values.end());
                // The stage holds the full cone in radians, while the file gives the half angle in
                // degrees. For the first panel, 0.5 becomes 0.25 radians, about 14.324 degrees.
                EXPECT_NEAR(cone->second.at(0), lampCone[panel] * 0.5 * 180.0 / M_PI, 1e-4);
            }
            start += kFrames[panel];
        }
    }
}

TEST_F(QExportSceneTest, EveryMeshHasAnExtentThatBoundsItsPoints) {
    const std::string text = exportScene();
    UsdaLayer layer;
    std::string errors;
    ASSERT_TRUE(UsdaReader::parse(text, layer, errors)) << errors;
    size_t meshes = 0;
    // A std::function, so that the lambda can call itself by name. An ASSERT inside returns only
    // from the current call, so the remaining prims are still visited.
    std::function<void(const UsdaPrim&)> walk = [&](const UsdaPrim& prim) {
        for (const auto& child : prim.children)
            walk(*child);
        if (prim.typeName != "Mesh")
            return;
        // Counted before the assertions, so a mesh that fails them is still part of the total
        // checked at the end.
        ++meshes;
        SCOPED_TRACE(prim.name);
        const UsdaProperty* extent = prim.property("extent");
        const UsdaProperty* points = prim.property("points");
        ASSERT_NE(extent, nullptr) << "a mesh without an extent";
        ASSERT_NE(points, nullptr);
        const auto bounds = UsdaTimelineScan::triples(extent->value);
        const auto corners = UsdaTimelineScan::triples(points->value);
        ASSERT_EQ(bounds.size(), 2u);
        ASSERT_FALSE(corners.empty());
        for (size_t axis = 0; axis < 3; ++axis) {
            // Each axis is measured on its own, as the lowest x and the lowest z can come from
            // different points. For (0,0,0), (2,0,0) and (0,4,-2) the bounds are (0,0,-2) and
            // (2,4,0).
            const auto byAxis = [axis](const auto& a, const auto& b) { return a[axis] < b[axis]; };
            const auto [low, high] = std::minmax_element(corners.begin(), corners.end(), byAxis);
            // Exact equality asks for the tightest box; one that merely contained the points would
            // fail.
            EXPECT_EQ(bounds[0][axis], (*low)[axis]) << "axis " << axis;
            EXPECT_EQ(bounds[1][axis], (*high)[axis]) << "axis " << axis;
        }
    };
    walk(layer.root);
    // Also keeps the test from passing on a scene with no meshes, where the walk would check
    // nothing.
    EXPECT_EQ(meshes, 3u) << "one prop on each panel\n" << text;
}

} // namespace QExportSceneTestCases
