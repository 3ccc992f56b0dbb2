/*
 * Exercises a project as the owner of panels, tracks, clips, settings and cached layers: when an
 * edit is marked, what a lookup gives on a miss, and when an object is made on request. Uuids tie
 * the panels, the current panel and the selection together, and choosing a current panel can also
 * move the playback frame held in the settings. That move depends on the playback type, and for
 * custom timing the end-frame list has to be rebuilt first. Settings and defaults point back to
 * the project, so the tests also cover what happens to them once it is gone.
 */
#include "Core/Project.h"

#include "Core/AssetsDirectory.h"
#include "Core/Canvas.h"
#include "Core/Clip.h"
#include "Core/ClipData.h"
#include "Core/Layer.h"
#include "Core/Panel.h"
#include "Core/ProjectDefaults.h"
#include "Core/ProjectOverlaysGuidesSettings.h"
#include "Core/ProjectSettings.h"
#include "Core/Track.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>

namespace ProjectTestCases {

namespace {

// A default-constructed panel is enough for lookup, selection and timing. The replacement layer
// test builds its panel with a size and the project's defaults instead, because it needs a canvas
// with a layer in it.
std::shared_ptr<Panel> shellPanel(const std::string& uuid, const std::string& name = "") {
    auto panel = std::make_shared<Panel>();
    panel->setUuid(uuid);
    panel->setName(name);
    return panel;
}

// A project of panels "{0}" .. "{n-1}" named "P0" ...
void addPanels(Project& project, int count) {
    // The panels go straight into the container and not through panelPushBack, so none becomes
    // current or selected and the project isn't marked. Each test can then choose its own
    // selection.
    for (int i = 0; i < count; ++i)
        project.panels().push_back(shellPanel("{" + std::to_string(i) + "}", "P" + std::to_string(i)));
}

} // namespace

TEST(Project, NewProjectDefaults) {
    Project project(640, 480);
    // A new project counts as changed, so tests that watch the mark have to clear it first.
    EXPECT_TRUE(project.changedSinceSave());
    ASSERT_EQ(project.tracks().size(), 1u);
    EXPECT_EQ(project.tracks()[0]->label(), "Audio Track 1");
    EXPECT_EQ(project.panelCount(), 0u);
    EXPECT_TRUE(project.currentPanelUuid().empty());
    const std::string& uuid = project.uuid();
    // The 38 characters are the 36 of a UUID with its hyphens plus the two braces.
    ASSERT_EQ(uuid.size(), 38u);
    EXPECT_EQ(uuid.front(), '{');
    EXPECT_EQ(uuid.back(), '}');
    EXPECT_EQ(project.namingScheme(), "EP%ep_SC%sc_SH%sh_PN%pn");
    EXPECT_EQ(project.numSchemeStart(), 10);
    EXPECT_EQ(project.numSchemeIncreament(), 10);
    EXPECT_TRUE(project.numSchemeInbetweenIncreament());
    EXPECT_EQ(project.numSchemePadding(), 3);
    EXPECT_EQ(project.previewSize(), 512.0f);
    EXPECT_EQ(project.previewUnits(), 0);
    EXPECT_EQ(project.panelFilePath(), "Panels");
    EXPECT_EQ(project.defaultPanelFilePath(), "DefaultPanel.zqn");
    EXPECT_EQ(project.localAssetsFilePath(), "Assets");
    EXPECT_EQ(project.wasteBinFilePath(), "WasteBin");
    EXPECT_EQ(project.defaultCanvasWidth(), 640);
    EXPECT_EQ(project.defaultCanvasheight(), 480);
    EXPECT_EQ(project.settings()->project(), &project);
    EXPECT_EQ(project.defaults()->project(), &project);
    EXPECT_EQ(project.defaults()->cameraPositionOffset, 20.0f);
}

TEST(Project, SettingsOutlivingTheProjectLoseTheirBackPointer) {
    std::shared_ptr<ProjectSettings> settings;
    std::shared_ptr<ProjectDefaults> defaults;
    {
        // The inner block destroys the project while both shared pointers stay alive outside it,
        // so the project has to clear the back pointers as it goes.
        Project project(10, 10);
        settings = project.settings();
        defaults = project.defaults();
    }
    EXPECT_EQ(settings->project(), nullptr);
    EXPECT_EQ(defaults->project(), nullptr);
    settings->setStageGridSize(2.0f); // must not reach the destroyed project
    // The overlay object reaches the project on its own account when it marks, so clearing the
    // pointer in the settings object alone would not be enough.
    settings->overlaysGuidesSettings()->setCanvasOrigin(0.2f);
}

TEST(Project, SettersMarkAsTheirTableSays) {
    Project project(10, 10);
    // Merely calling the non-const externalAssetsFilePaths marks the project, because the
    // reference it returns may be edited afterwards. The const forms in the second table leave the
    // mark alone.
    const std::function<void()> marking[] = {
        [&] { project.setPanelFilePath("P"); },
        [&] { project.setLocalAssetsFilePath("A"); },
        [&] { project.externalAssetsFilePaths(); },
        [&] { project.setDefaultCanvasWidth(5); },
        [&] { project.setDefaultCanvasheight(5); },
        [&] { project.setProjectNotesType(ProjectNotesType(1)); },
        [&] { project.projectNotes() += "x"; },
        [&] { project.setPreviewUnits(PreviewUnit(1)); },
        [&] { project.setPreviewSize(256.0f); },
        [&] { project.setNamingScheme("S%pn"); },
        [&] { project.setNumSchemeStart(1); },
        [&] { project.setNumSchemeIncreament(1); },
        [&] { project.setNumSchemeInbetweenIncreament(false); },
        [&] { project.setNumSchemePadding(1); },
        [&] { project.setCurrentPanelUuid("{x}", false, false); },
    };
    for (const auto& set : marking) {
        project.setChangedSinceSave(false);
        set();
        EXPECT_TRUE(project.changedSinceSave());
    }
    // These calls leave the mark alone even where they change the project. panels() hands out the
    // live container in this way, so code that edits it directly has to mark the project itself if
    // the edit should count.
    const std::function<void()> quiet[] = {
        [&] { project.setCurrentFilePath("/tmp/a.zqz"); },
        [&] { project.setWasteBinFilePath("Bin"); },
        [&] { project.localAssetsExpandedDirectories()["a"] = true; },
        [&] { project.primitiveAssetsExpandedDirectories()["a"] = true; },
        [&] { project.currentSelectedPanelsUuids()["a"] = true; },
        [&] {
            std::shared_ptr<Track> track = std::make_shared<Track>("T");
            project.addTrack(track, 0);
        },
        [&] {
            std::shared_ptr<Clip> clip = std::make_shared<Clip>("local", "a.wav");
            project.addClip(clip);
        },
        [&] { project.panels(); },
        [&] { std::as_const(project).externalAssetsFilePaths(); },
        [&] { project.externalAssetsFilePathsConst(); },
    };
    // No call in the table clears the mark, so a single check at the end covers them, though a
    // failure doesn't tell which call set it.
    project.setChangedSinceSave(false);
    for (const auto& call : quiet)
        call();
    EXPECT_FALSE(project.changedSinceSave());
    EXPECT_EQ(project.projectNotes(), "x");
}

TEST(Project, PanelLookups) {
    Project project(10, 10);
    addPanels(project, 3);
    // The second "{1}" makes a duplicate: lookup by uuid gives the first match, index 1, while the
    // twin is still found by its own name at index 3.
    project.panels().push_back(shellPanel("{1}", "twin"));
    // A miss gives null where a panel is returned and -1 where an index is. With four panels,
    // index 4 is the first out of range. Names are matched by case, so "p1" doesn't find "P1".
    EXPECT_EQ(project.panel(project.panelCount()), nullptr);
    EXPECT_EQ(project.panel(std::string("{unknown}")), nullptr);
    EXPECT_EQ(project.panelIdx("{unknown}"), -1);
    EXPECT_EQ(project.panelNameIdx("P9"), -1);
    EXPECT_EQ(project.panelNameIdx("p1"), -1);
    EXPECT_EQ(project.panelName("nope"), nullptr);
    EXPECT_EQ(project.panel(1)->name(), "P1");
    EXPECT_EQ(project.panelIdx("{1}"), 1);
    EXPECT_EQ(project.panel(std::string("{1}"))->name(), "P1");
    EXPECT_EQ(project.panelNameIdx("twin"), 3);
    EXPECT_EQ(project.panelName("P2"), project.panel(2));
    EXPECT_EQ(project.allPanelsUuids(), (std::vector<std::string>{"{0}", "{1}", "{2}", "{1}"}));
    std::map<std::string, bool> all;
    project.allPanelsUuids(all);
    // The vector form lists the duplicate uuid twice, four items in all; the map form is keyed by
    // uuid and ends with three.
    EXPECT_EQ(all.size(), 3u);
}

TEST(Project, PushingAPanelMakesItCurrentAndTheOnlySelected) {
    Project project(10, 10);
    addPanels(project, 2);
    // Two panels are selected beforehand to show that a push replaces the selection and doesn't
    // add to it.
    project.currentSelectedPanelsUuids()["{0}"] = true;
    project.currentSelectedPanelsUuids()["{1}"] = true;
    project.setChangedSinceSave(false);
    std::shared_ptr<Panel> front = shellPanel("{front}");
    project.panelPushFront(front);
    EXPECT_EQ(project.panel(0), front);
    EXPECT_EQ(project.currentPanel(), front);
    EXPECT_EQ(project.currentSelectedPanelsUuids(), (std::map<std::string, bool>{{"{front}", true}}));
    EXPECT_TRUE(project.changedSinceSave());

    std::shared_ptr<Panel> back = shellPanel("{back}");
    project.panelPushBack(back);
    EXPECT_EQ(project.panel(project.panelCount() - 1), back);
    EXPECT_EQ(project.currentPanelUuid(), "{back}");
    EXPECT_EQ(project.selectedPanelsUuids(), std::vector<std::string>{"{back}"});

    std::shared_ptr<Panel> none;
    // A null panel is ignored: the count stays at 2 + 2 = 4, and the list gets no empty slot.
    project.panelPushBack(none);
    EXPECT_EQ(project.panelCount(), 4u);
}

TEST(Project, SelectionListsTrueEntriesInPanelOrder) {
    Project project(10, 10);
    addPanels(project, 4);
    // To be listed, an entry needs a true flag and a panel with that uuid. "{2}" is present but
    // false and "{gone}" has no panel, so two of the four entries remain.
    project.currentSelectedPanelsUuids()["{3}"] = true;
    project.currentSelectedPanelsUuids()["{0}"] = true;
    project.currentSelectedPanelsUuids()["{2}"] = false;
    project.currentSelectedPanelsUuids()["{gone}"] = true;
    EXPECT_EQ(project.selectedPanelsUuids(), (std::vector<std::string>{"{0}", "{3}"}));
    const std::vector<std::shared_ptr<Panel>> panels = project.selectedPanels();
    ASSERT_EQ(panels.size(), 2u);
    EXPECT_EQ(panels[1], project.panel(3));
}

TEST(Project, FixedTimingMovesToThePanelsFirstFrame) {
    Project project(10, 10);
    addPanels(project, 5);
    ProjectSettings& settings = *project.settings();
    ASSERT_EQ(settings.fixedPlaybackFrameInterval(), 25);
    // With both flags true the frame becomes index times interval, here 3 * 25 = 75. An unknown
    // uuid goes to 5 * 25 = 125, just past the last panel, which covers frames 100 to 124.
    project.setCurrentPanelUuid("{3}", true, true);
    EXPECT_EQ(settings.currentFrame(), 75);
    project.setCurrentPanelUuid("{unknown}", true, true);
    EXPECT_EQ(settings.currentFrame(), 5 * 25);
    settings.setCurrentFrame(3);
    project.setCurrentPanelUuid("{1}", false, false);
    EXPECT_EQ(settings.currentFrame(), 3);
    EXPECT_EQ(project.currentPanelUuid(), "{1}");
    // Without clearing, the earlier selection stays.
    EXPECT_EQ(project.selectedPanelsUuids(), (std::vector<std::string>{"{1}"}));
    // The unknown uuid was selected by the earlier call and is still in the raw map. The filtered
    // list leaves it out because no panel has it.
    EXPECT_EQ(project.currentSelectedPanelsUuids().count("{unknown}"), 1u);
}

TEST(Project, CustomTimingMovesToWhereThePreviousPanelEnds) {
    Project project(10, 10);
    addPanels(project, 3);
    ProjectSettings& settings = *project.settings();
    settings.setPlaybackType(ProjectPlaybackTypeCustom);
    settings.setCustomTimingPanelDuration("{0}", 10);
    settings.setCustomTimingPanelDuration("{1}", 7);
    // The rebuild has to follow the durations: it turns 10, 7 and the default 25 into the ends 10,
    // 17 and 42. A panel starts where the one before it ends, so "{2}" starts at 17 and "{1}" at
    // 10, while "{0}" has none before it and starts at 0.
    settings.updateTimingPanelDurationsList();
    settings.setCurrentFrame(99);
    project.setCurrentPanelUuid("{0}", true, true);
    EXPECT_EQ(settings.currentFrame(), 0);
    project.setCurrentPanelUuid("{2}", true, true);
    EXPECT_EQ(settings.currentFrame(), 17);
    project.setCurrentPanelUuid("{1}", true, true);
    EXPECT_EQ(settings.currentFrame(), 10);
    settings.setCurrentFrame(5);
    // Here an unknown uuid leaves the frame alone, unlike fixed timing, which moves it past the
    // last panel.
    project.setCurrentPanelUuid("{unknown}", true, true);
    EXPECT_EQ(settings.currentFrame(), 5);
}

TEST(Project, CustomTimingIgnoresPanelsRemovedSinceTheRebuild) {
    Project project(10, 10);
    addPanels(project, 3);
    ProjectSettings& settings = *project.settings();
    settings.setPlaybackType(ProjectPlaybackTypeCustom);
    settings.updateTimingPanelDurationsList();
    project.panels().pop_back();
    project.panels().pop_back();
    // This rebuild leaves "{0}" alone in the map and the list. If the map still held "{2}" at
    // index 2, the lookup would point past a list of one entry.
    settings.updateTimingPanelDurationsList();
    settings.setCurrentFrame(7);
    project.setCurrentPanelUuid("{2}", true, true);
    EXPECT_EQ(settings.currentFrame(), 7);
    // The uuid becomes current even though no panel carries it; just the move of the frame is held
    // back.
    EXPECT_EQ(project.currentPanelUuid(), "{2}");
}

TEST(Project, OtherPlaybackTypesLeaveTheFrame) {
    Project project(10, 10);
    addPanels(project, 3);
    ProjectSettings& settings = *project.settings();
    // The value is neither fixed nor custom, so there is no rule for a start frame and the 4 set
    // below has to stay.
    settings.setPlaybackType(static_cast<ProjectPlaybackType>(5));
    settings.setCurrentFrame(4);
    project.setCurrentPanelUuid("{2}", true, true);
    EXPECT_EQ(settings.currentFrame(), 4);
}

TEST(Project, AddTrackAppendsOrInserts) {
    Project project(10, 10);
    std::shared_ptr<Track> first = project.tracks()[0];
    std::shared_ptr<Track> a = std::make_shared<Track>("A");
    std::shared_ptr<Track> b = std::make_shared<Track>("B");
    std::shared_ptr<Track> c = std::make_shared<Track>("C");
    // An index of -1 and one equal to the size both append, while 0 inserts at the front. The list
    // grows from the default track to first, A, then first, A, B, and ends as C, first, A, B.
    project.addTrack(a, -1);
    project.addTrack(b, static_cast<int>(project.tracks().size()));
    project.addTrack(c, 0);
    ASSERT_EQ(project.tracks().size(), 4u);
    EXPECT_EQ(project.tracks()[0], c);
    EXPECT_EQ(project.tracks()[1], first);
    EXPECT_EQ(project.tracks()[2], a);
    EXPECT_EQ(project.tracks()[3], b);
    EXPECT_EQ(project.track(a->uuid()), a);
    // The return value tells whether the uuid was found; a miss leaves the list as it was.
    EXPECT_FALSE(project.removeTrack("unknown"));
    EXPECT_EQ(project.tracks().size(), 4u);
    EXPECT_TRUE(project.removeTrack(a->uuid()));
    EXPECT_EQ(project.track(a->uuid()), nullptr);
    EXPECT_EQ(project.tracks().size(), 3u);
}

TEST(Project, CleanupReleasesAudioNoClipUses) {
    Project project(10, 10);
    std::shared_ptr<Clip> clip = std::make_shared<Clip>("local", "a.wav");
    // Use is decided by path: this full path has to equal the path of the audio data for cleanup
    // to keep that data.
    clip->setFullFilepath("/media/used.wav");
    project.addClip(clip);
    std::shared_ptr<Clip> none;
    project.addClip(none);
    EXPECT_EQ(project.clips().size(), 1u);
    EXPECT_EQ(project.clip(clip->uuid()), clip);
    for (const char* path : {"/media/used.wav", "/media/unused.wav"}) {
        std::shared_ptr<ClipData> data = std::make_shared<ClipData>(path);
        project.addClipData(data);
    }
    project.cleanupUnusedClipData();
    // Cleanup drops the unused data but keeps its key, so the map still has two entries and the
    // lookup gives null for one of them. Getting rid of the key takes removeClipData.
    EXPECT_EQ(project.clipDatas().size(), 2u);
    EXPECT_NE(project.clipData("/media/used.wav"), nullptr);
    EXPECT_EQ(project.clipData("/media/unused.wav"), nullptr);
    EXPECT_EQ(project.clipDatas().count("/media/unused.wav"), 1u);
    project.removeClipData("/media/unused.wav");
    project.removeClip(clip->uuid());
    EXPECT_EQ(project.clipDatas().size(), 1u);
    EXPECT_TRUE(project.clips().empty());
}

TEST(Project, DrawOverlayIsMadeOnceWhenAsked) {
    Project project(10, 10);
    // Asking with false, or through a const project, looks without creating. The project has no
    // panel "{p}", yet the layer is made below, so the uuid isn't checked against the panels.
    EXPECT_EQ(project.getDrawOverlayLayer("{p}", false), nullptr);
    EXPECT_EQ(std::as_const(project).getDrawOverlayLayer("{q}"), nullptr);
    std::shared_ptr<Layer> layer = project.getDrawOverlayLayer("{p}", true);
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->label(), "Draw Overlay");
    EXPECT_EQ(layer->type(), LayerType::Bitmap);
    // A repeated request must return the same layer; a fresh one would lose what had been drawn on
    // the first.
    EXPECT_EQ(project.getDrawOverlayLayer("{p}", true), layer);
    EXPECT_EQ(project.getDrawOverlayLayer("{p}", false), layer);
}

TEST(Project, TempReplaceLayerCopiesOnlyACanvasInMemory) {
    Project project(64, 64);
    std::shared_ptr<Panel> panel = std::make_shared<Panel>("A", 64, 64, project.defaults());
    project.panelPushBack(panel);
    const std::string layerUuid = panel->canvas(false)->getLayerViaLabel("Layer 1")->uuid();

    EXPECT_EQ(project.getTempReplaceLayer(panel->uuid(), layerUuid, false), nullptr);
    std::shared_ptr<Layer> copy = project.getTempReplaceLayer(panel->uuid(), layerUuid, true);
    ASSERT_NE(copy, nullptr);
    // Same uuid, different object: the copy can be matched to the layer it replaces without being
    // that layer.
    EXPECT_EQ(copy->uuid(), layerUuid);
    EXPECT_NE(copy, panel->canvas(false)->getLayer(layerUuid));
    EXPECT_EQ(project.getTempReplaceLayer(panel->uuid(), layerUuid, true), copy);
    EXPECT_EQ(std::as_const(project).getTempReplaceLayer(panel->uuid(), layerUuid), copy);
    project.clearAllTempReplaceLayers();
    EXPECT_EQ(std::as_const(project).getTempReplaceLayer(panel->uuid(), layerUuid), nullptr);

    // The copies were cleared just above, so the next request has to make a new one. With the
    // canvas closed there is no source to copy, so it gives null despite the true flag and leaves
    // no entry for the panel.
    panel->closeCanvas();
    EXPECT_EQ(project.getTempReplaceLayer(panel->uuid(), layerUuid, true), nullptr);
    EXPECT_TRUE(project.getTempReplaceLayers(panel->uuid(), false).empty());
}

TEST(Project, MemSizeAddsPathsKeysLibrariesAndPanels) {
    Project project(10, 10);
    // The two sizeof values cover the fixed parts, and string lengths come on top. The project
    // uuid, the naming scheme and the default panel file name add nothing, which leaves 20 for the
    // three folder names.
    const size_t base = sizeof(Project) + sizeof(ProjectData);
    // "Panels", "Assets" and "WasteBin".
    EXPECT_EQ(project.memSize(), base + 6 + 6 + 8);

    project.setCurrentFilePath("/a/b.zqz");                   // 8
    project.localAssetsExpandedDirectories()["dir"] = true;   // 3 + 1
    project.primitiveAssetsExpandedDirectories()["p"] = true; // 1 + 1
    auto library = std::make_shared<AssetsDirectory>();
    library->label = "Lib";
    project.externalAssetsFilePaths().push_back(library); // 123
    std::shared_ptr<Panel> panel = shellPanel("{ab}", "N");
    project.panelPushBack(panel); // current "{ab}" 4, selection 4 + 1
    // Beyond the 20 for folder names come 8 + 4 + 2 + 123 + 4 + 5 = 146 bytes and the panel's own
    // size. A map entry counts its key length plus one for the bool, and "{ab}" counts both as
    // current panel and as selection key.
    EXPECT_EQ(project.memSize(), base + 20 + 8 + 4 + 2 + 123 + 4 + 5 + panel->memSize());
}

TEST(Project, ModelCacheCountsUsersUnderItsLock) {
    Project project(10, 10);
    constexpr int kThreads = 4;
    constexpr int kUsesPerThread = 200;
    std::vector<std::thread> loaders;
    for (int t = 0; t < kThreads; ++t) {
        loaders.emplace_back([&project] {
            for (int i = 0; i < kUsesPerThread; ++i) {
                // The lock has to cover the lookup as well as the count: operator[] inserts the
                // entry on first use, and two threads inserting at once would be a data race. A
                // new entry starts at 0.
                std::lock_guard<std::mutex> lock(project.cachedStageModelsMutex());
                ++project.cachedStageModels()["tree.obj"].first;
                // Odd passes give their use back, so 200 passes leave 100 and the four threads
                // together leave 400. A lost update would change that total.
                if (i % 2 == 1)
                    --project.cachedStageModels()["tree.obj"].first;
            }
        });
    }
    for (std::thread& loader : loaders)
        loader.join();
    // The joins have ended the other threads, so nothing competes for the lock here. Taking it
    // keeps to the rule that the cache is touched under its mutex.
    std::lock_guard<std::mutex> lock(project.cachedStageModelsMutex());
    ASSERT_EQ(project.cachedStageModels().size(), 1u);
    EXPECT_EQ(project.cachedStageModels()["tree.obj"].first, kThreads * kUsesPerThread / 2);
}

} // namespace ProjectTestCases
