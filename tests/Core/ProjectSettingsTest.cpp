/*
 * Checks how project settings hold their values, tell the owning project about edits, turn
 * playback durations into end frames, and come through saving and loading. Two builders supply the
 * binary data: blockOf saves a live settings object in the current layout, while oldBlock writes
 * by hand the layout of a chosen version. The load tests feed those bytes to a little-endian
 * reader, then look at getters, the reader's end position or the bytes of a second save. The
 * timing tests put panels into the project first and rebuild the end-frame list before reading it,
 * except after a load, which rebuilds the list by itself.
 */
#include "Core/ProjectSettings.h"

#include "Base/BinaryInput.h"
#include "Base/BinaryOutput.h"
#include "Core/Panel.h"
#include "Core/Project.h"
#include "Core/ProjectOverlaysGuidesSettings.h"

#include <gtest/gtest.h>

#include <functional>

namespace ProjectSettingsTestCases {

namespace {

// Returns the raw saved bytes, so two objects can be compared over their stored fields in one
// step. The checks are EXPECT rather than ASSERT because a fatal gtest assertion needs a function
// that returns void; after a failed save the caller still gets whatever was written.
std::vector<G3D::uint8> blockOf(const ProjectSettings& settings) {
    G3D::BinaryOutput output;
    std::string errors;
    EXPECT_TRUE(settings.save(output, errors));
    EXPECT_TRUE(errors.empty());
    return output.buffer();
}

// A settings block as a file of the given project version laid it out,
// every stored field holding a value unlike its default.
std::vector<G3D::uint8> oldBlock(int v) {
    G3D::BinaryOutput o;
    // Fills in bytes that a version stored and that load must step over. Their number matters, not
    // their value: one byte too few or too many would shift the fields after them.
    auto junk = [&o](int bytes) {
        for (int i = 0; i < bytes; ++i)
            o.writeUInt8(0xEE);
    };
    // Stage fields exist from version 8 on; below that the block starts with the five skipped
    // bytes further down, and the stage getters keep their defaults. At 203 this part is 97 bytes
    // long, which puts the tag count at offset 97.
    if (v >= 8) {
        if (v >= 24) {
            o.writeInt32(7);
            o.writeFloat32(3.5f);
        }
        o.writeColor3(G3D::Color3(0.1f, 0.2f, 0.3f));
        o.writeFloat32(1.8f);
        if (v >= 23)
            o.writeFloat32(2.5f);
        o.writeColor3(G3D::Color3(0.4f, 0.5f, 0.6f));
        o.writeFloat32(2.0f);
        o.writeFloat32(0.25f);
        o.writeFloat32(0.75f);
        // Below 11, eight skipped bytes stand where the occlusion radius and its neighbours come
        // later, so the radius is expected at its default of 1.5 there.
        if (v < 11) {
            junk(4 + 4);
        } else {
            o.writeFloat32(2.5f);
            o.writeFloat32(0.2f);
            if (v >= 23)
                o.writeFloat32(0.5f);
            o.writeBool8(true);
            o.writeFloat32(0.3f);
            o.writeFloat32(0.4f);
            // The skipped run changes length with the version: 8 bytes at 11, 10 at 14, 12 at 15,
            // 16 at 22, 18 at 26, 16 again at 27, and none from 201 on. The test for 26 has to
            // come before v >= 22, which would match it too.
            if (v <= 200) {
                junk(4);
                if (v >= 14)
                    junk(2);
                if (v >= 15)
                    junk(2);
                junk(4);
                if (v == 26)
                    junk(6);
                else if (v >= 22)
                    junk(4);
            }
        }
        for (int i = 0; i < 5; ++i)
            o.writeBool8(true);
        if (v >= 10)
            o.writeBool8(true);
        for (int i = 0; i < 3; ++i)
            o.writeBool8(true);
        if (v >= 203)
            o.writeBool8(true);
        if (v >= 27) {
            o.writeBool8(true);
            o.writeBool8(true);
        }
        if (v >= 201) {
            // False is the unusual value here: the cameras flag, for one, defaults to true. The
            // byte after these four is skipped by load, yet it keeps its place in the layout.
            for (int i = 0; i < 4; ++i)
                o.writeBool8(false);
            junk(1);
            o.writeBool8(true);
            o.writeBool8(false);
            o.writeBool8(false);
            o.writeInt32(3);
        }
    }
    // One tag entry: a count, then a uuid and a colour number. The string ends in a zero byte, so
    // "{a}" takes four bytes and the whole part twelve.
    if (v >= 20) {
        o.writeInt32(1);
        o.writeString("{a}");
        o.writeInt32(3);
    }
    // These five bytes are part of the layout at each version, so they stand outside the version
    // checks.
    junk(1 + 4);
    if (v >= 3)
        o.writeColor3(G3D::Color3(0.2f, 0.3f, 0.4f));
    if (v >= 4)
        junk(1);
    o.writeBool8(false);
    o.writeBool8(true);
    o.writeBool8(true);
    // A throwaway object supplies the guide and text parts through its own stream methods, so
    // their inner layout isn't repeated here. Its prefix "F" is set for each version but streamed
    // from 10 on; below that the loaded prefix is expected to be empty.
    ProjectOverlaysGuidesSettings overlays(nullptr);
    overlays.setActionSafeRegion(0.7f);
    overlays.setTagColorOpacity(0.6f);
    overlays.panelFocalLengthSettings()->prefix = "F";
    std::string errors;
    overlays.streamOutGuides(o, errors);
    o.writeBool8(true);
    o.writeBool8(false);
    if (v >= 2) {
        o.writeBool8(false);
        o.writeBool8(false);
    }
    o.writeBool8(true);
    if (v >= 10)
        o.writeBool8(true);
    if (v >= 21)
        o.writeBool8(false);
    overlays.panelNameSettings()->streamOut(o, errors);
    overlays.panelTimeCodeSettings()->streamOut(o, errors);
    if (v >= 10)
        overlays.panelFocalLengthSettings()->streamOut(o, errors);
    overlays.panelActionSettings()->streamOut(o, errors);
    overlays.panelCameraSettings()->streamOut(o, errors);
    overlays.panelDialogueSettings()->streamOut(o, errors);
    // The tag colour opacity is written by hand, apart from the guides. Below 20 it is absent, and
    // the loaded value is expected to be the default 0.3 although the object above holds 0.6.
    if (v >= 20) {
        o.writeFloat32(0.6f);
        o.writeFloat32(0.05f);
    }
    // From 202 on, the palette sizes 11 to 14 come before the skip-zero flag, the last of them
    // being the audio size. Versions 16 to 201 have the flag alone, and lower ones have neither.
    if (v >= 202) {
        o.writeInt32(0);
        for (int size : {11, 12, 13, 14})
            o.writeInt32(size);
        o.writeBool8(false);
    } else if (v >= 16) {
        o.writeBool8(false);
    }
    // Playback data begins at version 6, so a lower block ends here. A version 6 block ends after
    // the fixed interval, before the custom durations. The early returns make the block stop at
    // that byte, which the end-position check depends on.
    if (v < 6)
        return o.buffer();
    o.writeInt32(1);
    o.writeInt32(42);
    o.writeInt32(30);
    if (v >= 12)
        o.writeBool8(false);
    o.writeInt32(12);
    if (v < 7)
        return o.buffer();
    // NonPositiveCountsReadNoEntries cuts these last four fields off by byte count, so a change to
    // their number or size must be carried over there.
    o.writeInt32(9);
    o.writeInt32(1);
    o.writeString("{a}");
    o.writeInt32(5);
    return o.buffer();
}

// The timing rules look at a panel's uuid and its place in the project, so nothing else is filled
// in. An empty uuid is allowed and has a rule of its own in the timing list.
std::shared_ptr<Panel> namedPanel(const std::string& uuid) {
    auto panel = std::make_shared<Panel>();
    panel->setUuid(uuid);
    return panel;
}

} // namespace

// These numbers are also what the older-version test expects for a field that its block lacks,
// such as gamma 2.2 below version 8 or audio size 45 below 202. Changing a default therefore
// changes how old files read.
TEST(ProjectSettings, Defaults) {
    ProjectSettings s(nullptr);
    EXPECT_EQ(s.stageGridSubdivisions(), 10);
    EXPECT_EQ(s.stageGridSize(), 10.0f);
    EXPECT_EQ(s.StageBackgroundColor(), G3D::Color3(0.6f, 0.6f, 0.6f));
    EXPECT_EQ(s.stageCameraGamma(), 2.2f);
    EXPECT_EQ(s.stageCameraLightColor(), G3D::Color3(1, 1, 1));
    EXPECT_EQ(s.stageCameraLightIntensity(), 1.5f);
    EXPECT_EQ(s.stageAmbientOcclusionBias(), 0.1f);
    EXPECT_FALSE(s.showStagePanelTagColor());
    EXPECT_TRUE(s.showStageCameras());
    EXPECT_TRUE(s.showStageDecals());
    EXPECT_FALSE(s.showStageInfoOverlay());
    EXPECT_TRUE(s.showStageAxisOverlay());
    EXPECT_TRUE(s.showStageGrid());
    EXPECT_EQ(s.showStageHighQualityPass(), StageHighQualityPassPrimary);
    EXPECT_EQ(s.canvasBackgroundColor(), G3D::Color3(1, 1, 1));
    EXPECT_TRUE(s.showActionSafeRegion());
    EXPECT_FALSE(s.showTitleSafeRegion());
    EXPECT_FALSE(s.showPanelName());
    EXPECT_TRUE(s.showPanelDialogue());
    EXPECT_TRUE(s.showPanelTagColor());
    EXPECT_EQ(s.panelTimelinePaletteSiderBarSize(), 100);
    EXPECT_EQ(s.panelTimelinePaletteHeaderSize(), 25);
    EXPECT_EQ(s.panelTimelinePalettePanelSize(), 70);
    EXPECT_EQ(s.panelTimelinePaletteAudioSize(), 45);
    EXPECT_TRUE(s.skipZeroDurationPanels());
    EXPECT_EQ(s.playbackType(), ProjectPlaybackTypeFixed);
    EXPECT_EQ(s.currentFrame(), 0);
    EXPECT_EQ(s.framesPerSecond(), 25);
    EXPECT_FALSE(s.audioMute());
    EXPECT_TRUE(s.playbackLoop());
    EXPECT_EQ(s.fixedPlaybackFrameInterval(), 25);
    EXPECT_EQ(s.customTimingDefaultDuration(), 25);
    EXPECT_TRUE(s.panelTagColors().empty());
    ASSERT_NE(s.overlaysGuidesSettings(), nullptr);
}

TEST(ProjectSettings, SettersMarkTheProjectExceptFourThatOnlyStore) {
    Project project(100, 100);
    // The settings must be the project's own: a setter marks through the back pointer, and an
    // object built with a null project has nothing to mark.
    ProjectSettings& s = *project.settings();
    const std::function<void()> marking[] = {
        [&] { s.setStageGridSize(10.0f); }, // the same value still marks
        [&] { s.setStageBackgroundColor(G3D::Color3(0, 0, 0)); },
        [&] { s.setShowStageGrid(false); },
        [&] { s.setShowStageHighQualityPass(StageHighQualityPassSSAO); },
        [&] { s.setShowPanelTagColor(false); },
        [&] { s.setPanelTimelinePaletteAudioSize(50); },
        [&] { s.setPlaybackType(ProjectPlaybackTypeCustom); },
        [&] { s.setAudioMute(true); },
        [&] { s.setCustomTimingDefaultDuration(3); },
        [&] { s.setChangedSinceSave(); },
    };
    for (const auto& set : marking) {
        // Clearing the mark before each call keeps an earlier setter from hiding one that fails to
        // mark.
        project.setChangedSinceSave(false);
        set();
        EXPECT_TRUE(project.changedSinceSave());
    }
    // One check after these four calls is enough, because none of them clears the mark. A panel's
    // custom duration is stored silently, so a caller that wants such an edit to count has to mark
    // the project itself.
    project.setChangedSinceSave(false);
    s.setCanvasBackgroundColor(G3D::Color3(0.5f, 0.5f, 0.5f));
    s.setOverlaysGuidesSettings(std::make_shared<ProjectOverlaysGuidesSettings>(&project));
    s.setCustomTimingPanelDuration("{p}", 4);
    // Moving the playhead is watching, not editing.
    s.setCurrentFrame(12);
    EXPECT_FALSE(project.changedSinceSave());
    EXPECT_EQ(s.canvasBackgroundColor(), G3D::Color3(0.5f, 0.5f, 0.5f));
    EXPECT_EQ(s.customTimingPanelDuration("{p}"), 4);
    EXPECT_EQ(s.currentFrame(), 12);
}

TEST(ProjectSettings, SetProjectReachesTheOverlaySettings) {
    Project project(100, 100);
    ProjectSettings s(nullptr);
    // The overlay object already exists at this point and was made without a project, so
    // setProject has to pass the pointer on to it. The mark is cleared afterwards so that what is
    // seen comes from the overlay setter.
    s.setProject(&project);
    project.setChangedSinceSave(false);
    s.overlaysGuidesSettings()->setCanvasOrigin(0.2f);
    EXPECT_TRUE(project.changedSinceSave());
}

TEST(ProjectSettings, PanelTagsMarkOnlyWhenTheMapChanges) {
    Project project(100, 100);
    ProjectSettings& s = *project.settings();
    // The steps share one map and run in order, each starting from what the last one left: none on
    // an empty map, add red, repeat red, change to blue, remove, remove again. Setting None erases
    // the entry instead of storing it, which is why the size returns to 0.
    const struct {
        PanelTagColor color;
        bool marks;
        bool hasEntry;
    } steps[] = {
        {PanelTagColorNone, false, false}, {PanelTagColorRed, true, true},   {PanelTagColorRed, false, true},
        {PanelTagColorBlue, true, true},   {PanelTagColorNone, true, false}, {PanelTagColorNone, false, false},
    };
    for (const auto& step : steps) {
        project.setChangedSinceSave(false);
        s.setPanelTagColor("{p}", step.color);
        EXPECT_EQ(project.changedSinceSave(), step.marks) << step.color;
        // Purple appears in no step, so a getter that returned without writing would be noticed.
        // With no entry the getter returns false and still writes None.
        PanelTagColor color = PanelTagColorPurple;
        EXPECT_EQ(s.panelTagColor("{p}", color), step.hasEntry);
        EXPECT_EQ(color, step.color);
        EXPECT_EQ(s.panelTagColors().size(), step.hasEntry ? 1u : 0u);
    }
}

TEST(ProjectSettings, CustomDurationFallsBackToTheDefault) {
    ProjectSettings s(nullptr);
    s.setCustomTimingPanelDuration("{a}", 4);
    // Setting the same uuid again replaces 4 with 6. "{b}" has no entry, so its lookup gives the
    // default in force at the call, 11, and not the initial 25.
    s.setCustomTimingPanelDuration("{a}", 6);
    s.setCustomTimingDefaultDuration(11);
    EXPECT_EQ(s.customTimingPanelDuration("{a}"), 6);
    EXPECT_EQ(s.customTimingPanelDuration("{b}"), 11);
}

TEST(ProjectSettings, TimingListHoldsTheRunningEndFrames) {
    Project project(100, 100);
    ProjectSettings& s = *project.settings();
    for (const char* uuid : {"{a}", "{b}", "", "{c}"})
        project.panels().push_back(namedPanel(uuid));

    // Fixed: 10 frames each; a panel with an empty uuid adds none.
    s.setFixedPlaybackFrameInterval(10);
    s.updateTimingPanelDurationsList();
    // The panel without a uuid still takes a slot, which repeats 20, so list index and panel index
    // stay equal. The map records the empty uuid as well.
    EXPECT_EQ(s.timingPanelDurationsList(), (std::deque<int32_t>{10, 20, 20, 30}));
    EXPECT_EQ(s.timingPanelOrderMap(), (std::map<std::string, uint64_t>{{"{a}", 0}, {"{b}", 1}, {"", 2}, {"{c}", 3}}));

    // Custom: own durations, the default elsewhere.
    s.setPlaybackType(ProjectPlaybackTypeCustom);
    s.setCustomTimingDefaultDuration(25);
    s.setCustomTimingPanelDuration("{a}", 4);
    // A stored 0 is a duration of its own and doesn't fall back to 25. The ends are 4, then 4 + 25
    // = 29, then 29 twice more, because the empty uuid and "{c}" both add nothing.
    s.setCustomTimingPanelDuration("{c}", 0);
    s.updateTimingPanelDurationsList();
    EXPECT_EQ(s.timingPanelDurationsList(), (std::deque<int32_t>{4, 29, 29, 29}));

    // Any other type leaves both empty.
    s.setPlaybackType(static_cast<ProjectPlaybackType>(2));
    // Both containers are still full from the custom rebuild, so finding them empty shows that a
    // rebuild drops old content even when it has nothing to add.
    s.updateTimingPanelDurationsList();
    EXPECT_TRUE(s.timingPanelDurationsList().empty());
    EXPECT_TRUE(s.timingPanelOrderMap().empty());
}

TEST(ProjectSettings, DefaultCustomTimingEndsEachPanelTwentyFiveFramesLater) {
    Project project(100, 100);
    ProjectSettings& s = *project.settings();
    for (int i = 0; i < 5; ++i)
        project.panels().push_back(namedPanel("{" + std::to_string(i) + "}"));
    s.setPlaybackType(ProjectPlaybackTypeCustom);
    s.updateTimingPanelDurationsList();
    // The size is asserted first because indexing a deque past its end is undefined. The expected
    // ends are 25, 50, 75, 100 and 125.
    ASSERT_EQ(s.timingPanelDurationsList().size(), 5u);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(s.timingPanelDurationsList()[i], 25 * (i + 1));
}

// Durations come from files and edits: a total past 32 bits saturates
// instead of wrapping to a negative frame.
TEST(ProjectSettings, TimingListSaturatesInsteadOfWrapping) {
    Project project(100, 100);
    ProjectSettings& s = *project.settings();
    for (const char* uuid : {"{a}", "{b}", "{c}"})
        project.panels().push_back(namedPanel(uuid));
    s.setPlaybackType(ProjectPlaybackTypeCustom);
    // The first end, 2000000000, fits. Adding 2147483647 gives 4147483647, past the 32-bit limit,
    // so the second end is held at 2147483647. The third panel adds 5 and must stay there, which
    // shows that the limit applies to each addition.
    s.setCustomTimingPanelDuration("{a}", 2000000000);
    s.setCustomTimingPanelDuration("{b}", 2147483647);
    s.setCustomTimingPanelDuration("{c}", 5);
    s.updateTimingPanelDurationsList();
    EXPECT_EQ(s.timingPanelDurationsList(), (std::deque<int32_t>{2000000000, INT32_MAX, INT32_MAX}));
}

TEST(ProjectSettings, RebuildDropsRemovedPanels) {
    Project project(100, 100);
    ProjectSettings& s = *project.settings();
    for (const char* uuid : {"{a}", "{b}", "{c}"})
        project.panels().push_back(namedPanel(uuid));
    // This first rebuild puts "{c}" into the map. Without it the check below would pass even if
    // old entries were kept.
    s.updateTimingPanelDurationsList();
    project.panels().pop_back();
    s.updateTimingPanelDurationsList();
    EXPECT_EQ(s.timingPanelOrderMap().count("{c}"), 0u);
    EXPECT_EQ(s.timingPanelDurationsList().size(), 2u);
}

TEST(ProjectSettings, BlockRoundTripsEveryStoredField) {
    Project project(100, 100);
    ProjectSettings& s = *project.settings();
    s.setStageGridSubdivisions(4);
    s.setStageBackgroundColor(G3D::Color3(0.1f, 0.2f, 0.3f));
    s.setStageBloom(0.5f);
    s.setStageLayerPreview(true);
    s.setShowStageDecals(false);
    s.setShowStageInfoOverlay(true);
    s.setShowStageHighQualityPass(StageHighQualityPassDepth);
    s.setPanelTagColor("{b}", PanelTagColorYellow);
    s.setPanelTagColor("{a}", PanelTagColorGreen);
    s.setCanvasBackgroundColor(G3D::Color3(0.5f, 0.6f, 0.7f));
    s.setShowCanvasOrigin(true);
    s.setShowPanelFocalLength(true);
    s.setShowPanelTagColor(false);
    s.overlaysGuidesSettings()->setTitleSafeRegion(0.6f);
    s.overlaysGuidesSettings()->panelCameraSettings()->prefix = "Cam ";
    s.setPanelTimelinePaletteHeaderSize(30);
    s.setSkipZeroDurationPanels(false);
    s.setPlaybackType(ProjectPlaybackTypeCustom);
    s.setCurrentFrame(77);
    s.setFramesPerSecond(24);
    s.setPlaybackLoop(false);
    s.setFixedPlaybackFrameInterval(8);
    s.setCustomTimingDefaultDuration(13);
    s.setCustomTimingPanelDuration("{z}", 2);
    s.setCustomTimingPanelDuration("{y}", 3);
    s.setAudioMute(true);
    const std::vector<G3D::uint8> block = blockOf(s);
    // The fixed part: tag count at 97, the first tag (in uuid order) at 101.
    EXPECT_EQ(block[0], 4);
    // Numbers are stored low byte first, so a small value shows in its first byte. Byte 89 is the
    // one oldBlock fills with junk between the stage flags; save writes it as 1.
    EXPECT_EQ(block[89], 1);
    EXPECT_EQ(block[93], StageHighQualityPassDepth);
    EXPECT_EQ(block[97], 2);
    // The cast reads up to the zero byte that writeString puts after the uuid. "{b}" was set
    // first, so finding "{a}" here shows that insertion order doesn't matter.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&block[101])), "{a}");

    Project other(100, 100);
    ProjectSettings& read = *other.settings();
    G3D::BinaryInput input(block.data(), block.size(), G3D::G3D_LITTLE_ENDIAN);
    std::string errors;
    ASSERT_TRUE(read.load(input, 203, errors));
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(input.getPosition(), input.getLength());
    // A field that load misses would come back as its default, for instance 10 subdivisions
    // instead of 4, and change the bytes of this second save.
    EXPECT_EQ(blockOf(read), block);
    EXPECT_EQ(read.StageBackgroundColor(), G3D::Color3(0.1f, 0.2f, 0.3f));
    EXPECT_EQ(read.showStageHighQualityPass(), StageHighQualityPassDepth);
    EXPECT_EQ(read.panelTagColors().size(), 2u);
    EXPECT_EQ(read.overlaysGuidesSettings()->panelCameraSettings()->prefix, "Cam ");
    EXPECT_EQ(read.currentFrame(), 77);
    EXPECT_EQ(read.customTimingPanelDuration("{y}"), 3);
    // Mute was true when the block was saved and comes back false: it isn't stored, although its
    // setter marks the project.
    EXPECT_FALSE(read.audioMute());
}

// A damaged file's negative durations are read as panels of no frames: the
// timeline never runs backwards. Other values are read as stored.
TEST(ProjectSettings, NegativeStoredDurationsAreReadAsZero) {
    Project project(100, 100);
    ProjectSettings& s = *project.settings();
    for (const char* uuid : {"{a}", "{b}", "{c}"})
        project.panels().push_back(namedPanel(uuid));
    s.setPlaybackType(ProjectPlaybackTypeCustom);
    s.setFixedPlaybackFrameInterval(-25);
    s.setCustomTimingDefaultDuration(-7);
    s.setCustomTimingPanelDuration("{a}", -3);
    s.setCustomTimingPanelDuration("{b}", 0);
    s.setCustomTimingPanelDuration("{c}", INT32_MAX);
    const std::vector<G3D::uint8> block = blockOf(s);

    Project other(100, 100);
    // The panels must be in place before load, which builds the timing list from them. "{d}" is
    // extra, and the block holds no duration for it.
    for (const char* uuid : {"{a}", "{b}", "{c}", "{d}"})
        other.panels().push_back(namedPanel(uuid));
    ProjectSettings& read = *other.settings();
    G3D::BinaryInput input(block.data(), block.size(), G3D::G3D_LITTLE_ENDIAN);
    std::string errors;
    ASSERT_TRUE(read.load(input, 203, errors)) << errors;
    EXPECT_EQ(read.fixedPlaybackFrameInterval(), 0);
    EXPECT_EQ(read.customTimingDefaultDuration(), 0);
    EXPECT_EQ(read.customTimingPanelDuration("{a}"), 0);
    EXPECT_EQ(read.customTimingPanelDuration("{b}"), 0);
    EXPECT_EQ(read.customTimingPanelDuration("{c}"), INT32_MAX);
    // "{d}" takes the default, itself read as 0.
    EXPECT_EQ(read.timingPanelDurationsList(), (std::deque<int32_t>{0, 0, INT32_MAX, INT32_MAX}));
}

TEST(ProjectSettings, OlderVersionsAreReadFieldByField) {
    // The list includes versions on both sides of layout steps, such as 7 and 8, 9 and 10, 22 and
    // 23, 26 and 27, and 200 to 203. A new version needs an entry here, its branch in oldBlock and
    // its expectations below.
    for (int v : {1, 2, 5, 6, 7, 8, 9, 10, 11, 12, 14, 15, 16, 19, 20, 21, 22, 23, 24, 26, 27, 200, 201, 202, 203}) {
        SCOPED_TRACE(v);
        const std::vector<G3D::uint8> block = oldBlock(v);
        Project project(100, 100);
        ProjectSettings& s = *project.settings();
        G3D::BinaryInput input(block.data(), block.size(), G3D::G3D_LITTLE_ENDIAN);
        std::string errors;
        ASSERT_TRUE(s.load(input, v, errors));
        // Load must use up the block to the last byte. A skipped run of the wrong length near the
        // end could leave the getters right and still show here.
        EXPECT_EQ(input.getPosition(), input.getLength());
        const bool stage = v >= 8;
        // The && binds tighter than ?:, so this reads (stage && v >= 24) ? 7 : 10: the block's
        // value where the field is stored, the default elsewhere.
        EXPECT_EQ(s.stageGridSubdivisions(), stage && v >= 24 ? 7 : 10);
        EXPECT_EQ(s.stageCameraGamma(), stage ? 1.8f : 2.2f);
        EXPECT_EQ(s.stageCameraSensitivity(), stage && v >= 23 ? 2.5f : 1.0f);
        EXPECT_EQ(s.stageAmbientOcclusionIntensity(), stage ? 0.75f : 1.5f);
        EXPECT_EQ(s.stageAmbientOcclusionRadius(), stage && v >= 11 ? 2.5f : 1.5f);
        EXPECT_EQ(s.stageBloom(), stage && v >= 23 ? 0.5f : 0.0f);
        EXPECT_EQ(s.stageLayerContrast(), stage && v >= 11 ? 0.4f : 0.0f);
        EXPECT_EQ(s.showStagePanelCamera(), stage);
        EXPECT_EQ(s.showStagePanelFocalLength(), stage && v >= 10);
        EXPECT_EQ(s.showStagePanelTagColor(), stage && v >= 203);
        EXPECT_EQ(s.showStageCanvasForgroundOverlay(), stage && v >= 27);
        // This flag defaults to true and is stored as false, so false is the sign that it was
        // read. The same turn applies to the panel action, tag colour, skip-zero and loop flags
        // below.
        EXPECT_EQ(s.showStageCameras(), !(stage && v >= 201));
        EXPECT_EQ(s.showStageInfoOverlay(), stage && v >= 201);
        EXPECT_EQ(s.showStageHighQualityPass(), stage && v >= 201 ? 3 : 0);
        EXPECT_EQ(s.panelTagColors().size(), v >= 20 ? 1u : 0u);
        EXPECT_EQ(s.canvasBackgroundColor(), v >= 3 ? G3D::Color3(0.2f, 0.3f, 0.4f) : G3D::Color3(1, 1, 1));
        EXPECT_FALSE(s.showActionSafeRegion());
        EXPECT_TRUE(s.showCanvasOrigin());
        EXPECT_EQ(s.overlaysGuidesSettings()->actionSafeRegion(), 0.7f);
        EXPECT_TRUE(s.showPanelName());
        EXPECT_FALSE(s.showPanelDialogue());
        EXPECT_EQ(s.showPanelAction(), v < 2);
        EXPECT_EQ(s.showPanelFocalLength(), v >= 10);
        EXPECT_EQ(s.showPanelTagColor(), v < 21);
        EXPECT_EQ(s.overlaysGuidesSettings()->panelFocalLengthSettings()->prefix, v >= 10 ? "F" : "");
        EXPECT_EQ(s.overlaysGuidesSettings()->tagColorOpacity(), v >= 20 ? 0.6f : 0.3f);
        EXPECT_EQ(s.panelTimelinePaletteAudioSize(), v >= 202 ? 14 : 45);
        EXPECT_EQ(s.skipZeroDurationPanels(), v < 16);
        EXPECT_EQ(s.playbackType(), v >= 6 ? ProjectPlaybackTypeCustom : ProjectPlaybackTypeFixed);
        EXPECT_EQ(s.currentFrame(), v >= 6 ? 42 : 0);
        EXPECT_EQ(s.framesPerSecond(), v >= 6 ? 30 : 25);
        EXPECT_EQ(s.playbackLoop(), v < 12);
        EXPECT_EQ(s.fixedPlaybackFrameInterval(), v >= 6 ? 12 : 25);
        EXPECT_EQ(s.customTimingDefaultDuration(), v >= 7 ? 9 : 25);
        // Before version 7 the block holds no entries, so this lookup falls back to the default
        // duration, 25.
        EXPECT_EQ(s.customTimingPanelDuration("{a}"), v >= 7 ? 5 : 25);
    }
}

TEST(ProjectSettings, NonPositiveCountsReadNoEntries) {
    for (int count : {0, -1, -1000}) {
        // A version-7 block whose last 16 bytes (default duration, count 1,
        // "{a}", 5 frames) are replaced by the default duration and count.
        G3D::BinaryOutput o;
        const std::vector<G3D::uint8> full = oldBlock(7);
        std::vector<G3D::uint8> block(full.begin(), full.end() - 16);
        o.writeBytes(block.data(), block.size());
        o.writeInt32(9);
        // A count of 0 or less must read no entry, raise no error and leave the reader right after
        // the count. Taken as unsigned, -1 would ask for 4294967295 entries.
        o.writeInt32(count);
        Project project(100, 100);
        ProjectSettings& s = *project.settings();
        G3D::BinaryInput input(o.getCArray(), o.size(), G3D::G3D_LITTLE_ENDIAN);
        std::string errors;
        ASSERT_TRUE(s.load(input, 7, errors)) << count;
        EXPECT_TRUE(s.customTimingPanelDurations().empty());
        EXPECT_EQ(input.getPosition(), input.getLength());
    }
}

TEST(ProjectSettings, NewerVersionIsRefused) {
    ProjectSettings s(nullptr);
    const std::vector<G3D::uint8> block = blockOf(s);
    G3D::BinaryInput input(block.data(), block.size(), G3D::G3D_LITTLE_ENDIAN);
    std::string errors;
    // The bytes are a valid current block, so the version number alone, one above 203, makes load
    // refuse.
    EXPECT_FALSE(s.load(input, 204, errors));
    EXPECT_FALSE(errors.empty());
}

TEST(ProjectSettings, TruncatedBlockFailsAndChangesNothing) {
    ProjectSettings source(nullptr);
    // The very first field differs from its default, so a partial load would show early: with a
    // cut at 4, the value 3 is complete but must not reach the object. The tag, prefix and
    // duration make some cuts fall inside strings and map entries.
    source.setStageGridSubdivisions(3);
    source.setPanelTagColor("{a}", PanelTagColorBlue);
    source.overlaysGuidesSettings()->panelNameSettings()->prefix = "N";
    source.setCustomTimingPanelDuration("{a}", 8);
    const std::vector<G3D::uint8> block = blockOf(source);
    const std::vector<G3D::uint8> untouched = blockOf(ProjectSettings(nullptr));
    // Cuts run from an empty block to one byte short of the whole. Load has to fail at each of
    // them, so at version 203 no trailing field may be optional.
    for (size_t cut = 0; cut < block.size(); ++cut) {
        ProjectSettings read(nullptr);
        G3D::BinaryInput input(block.data(), cut, G3D::G3D_LITTLE_ENDIAN);
        std::string errors;
        EXPECT_FALSE(read.load(input, 203, errors)) << cut;
        EXPECT_FALSE(errors.empty());
        EXPECT_EQ(blockOf(read), untouched) << cut;
    }
}

} // namespace ProjectSettingsTestCases
