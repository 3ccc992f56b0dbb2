// The audio track and clip commands through exec, undo, redo and undo on
// the whole project's tracks and clips.

#include "Commands-Qt/AudioTrackCommands.h"

#include "tests/UI/PanelProjectFixture.h"
#include "tests/UI/StalledFile.h"
#include "Core/Clip.h"
#include "Core/ClipData.h"
#include "Core/Track.h"

#include <QFile>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <functional>

namespace AudioTrackCommandsTestCases {

namespace {

// Gives each test a project of three tracks, the later two labelled "Second" and "Third", with one
// clip on the first track. The tests either run commands through the workspace's undo queue or
// call exec, undo and redo on a command directly.
class AudioTrackCommandsTest : public PanelProjectFixture {
public:
    using PanelProjectFixture::project;

    void SetUp() override
    {
        PanelProjectFixture::SetUp();
        makeProject(1);
        // A fatal failure inside makeProject returns only from makeProject, so it has to be looked
        // for here before the project is used.
        ASSERT_FALSE(HasFatalFailure());
        for (const char* label : {"Second", "Third"}) {
            auto track = std::make_shared<Track>(label);
            // Position -1 appends, which keeps "Second" at index 1 and "Third" at index 2.
            project()->addTrack(track, -1);
        }
        ASSERT_EQ(project()->tracks().size(), 3u);
        // The file does not exist, so the timing is set by hand: from 100 to 900 gives the
        // duration 800.
        clip = std::make_shared<Clip>("", "/nowhere/voice.wav");
        clip->setLabel("Voice");
        clip->setTimelineIn(100);
        clip->setTimelineOut(900);
        clip->setDuration(800);
        clip->setFullFilepath("/nowhere/voice.wav");
        project()->addClip(clip);
        // The project holds the clip object while the track lists only its uuid, so a clip can be
        // in one without the other; several tests below rest on this.
        track(0)->addClip(clip->uuid());
    }
    // Looks the track up by its present position, so after a reorder or removal the same index can
    // give another track. An index past the end throws.
    std::shared_ptr<Track> track(size_t i) const { return project()->tracks().at(i); }

    // Tracks in order with their flags, clips and selections, then every clip.
    std::string describe() const
    {
        // Two equal texts stand for an unchanged project in the undo checks. A track's volume is
        // not part of the text, so a command that changed only that would not be noticed here.
        std::string text;
        for (const auto& t : project()->tracks()) {
            text += t->uuid() + " " + t->label() + (t->enabled() ? " on" : " off") + (t->locked() ? " locked" : "");
            for (const auto& c : t->clips())
                text += " " + c;
            text += " selected";
            for (const auto& c : t->selectedClips())
                text += " [" + c + "]";
            text += "\n";
        }
        // Goes through the project's clips, not the tracks', so a clip that lies on no track is
        // still listed and one left behind by an undo shows up.
        for (const auto& [uuid, c] : project()->clips())
            text += uuid + " " + c->label() + " " + std::to_string(c->timelineIn()) + " " +
                    std::to_string(c->clipIn()) + " " + std::to_string(c->timelineOut()) + " " +
                    std::to_string(c->duration()) + " " + std::to_string(c->volume()) +
                    (c->enabled() ? " on " : " off ") + c->referenceLibraryUuid() + ":" + c->referenceFilename() +
                    " " + c->fullFilepath() + "\n";
        return text;
    }

    // Kept by the fixture as well, so its uuid and state can still be read after a command has
    // taken it out of the project.
    std::shared_ptr<Clip> clip;
};

} // namespace

// Each case runs exec, undo, redo and undo and compares the whole project's text after every step.
// As each ends where it began, the next case starts from the same project.
TEST_F(AudioTrackCommandsTest, EveryCommandUndoesAndRedoesTheWholeProject)
{
    using Check = std::function<void(AudioTrackCommandsTest&)>;
    // For the reorder rows, the target position is counted before the moved track is taken out.
    // Moving 0 to 2 therefore lands at index 1, just before "Third"; 0 to 3 lands at index 2, the
    // end; 2 to 0 lands at index 0.
    const struct {
        const char* name;
        // Called only when its case starts, so the track positions it reads are those of the
        // restored project.
        std::function<Command*(AudioTrackCommandsTest&)> make;
        Check check;
    } cases[] = {
        {"import a missing file", [](auto& t) { return new ImportClipTrackCommand("", "/nowhere/a.wav", t.track(1)->uuid(), "{new-clip}"); },
         [](auto& t) {
             auto made = t.project()->clip("{new-clip}");
             ASSERT_TRUE(made);
             // A clip imported from a missing file gets the length 1, where one whose media is
             // found but refused ends with 0.
             EXPECT_EQ(made->duration(), 1);
             EXPECT_EQ(t.track(1)->clips().back(), "{new-clip}");
         }},
        {"remove a clip", [](auto& t) { return new RemoveClipTrackCommand(t.clip->uuid()); },
         [](auto& t) {
             EXPECT_FALSE(t.project()->clip(t.clip->uuid()));
             EXPECT_TRUE(t.track(0)->clips().empty());
         }},
        {"move a clip", [](auto& t) { return new MoveClipTrackCommand(t.clip->uuid(), t.track(2)->uuid()); },
         [](auto& t) { EXPECT_EQ(t.track(2)->clips().size(), 1u); }},
        {"move a clip to no track", [](auto& t) { return new MoveClipTrackCommand(t.clip->uuid(), "{gone}"); },
         [](auto& t) {
             // No track has the uuid "{gone}": the clip is taken off its track and put on none,
             // yet stays in the project.
             for (size_t i = 0; i < 3; ++i)
                 EXPECT_TRUE(t.track(i)->clips().empty());
         }},
        {"timeline in", [](auto& t) { return new SetTimingClipCommand(t.clip->uuid(), 5, ClipTimingTypeTimelineIn); },
         [](auto& t) { EXPECT_EQ(t.clip->timelineIn(), 5); }},
        {"clip in", [](auto& t) { return new SetTimingClipCommand(t.clip->uuid(), 7, ClipTimingTypeClipIn); },
         [](auto& t) { EXPECT_EQ(t.clip->clipIn(), 7); }},
        {"timeline out", [](auto& t) { return new SetTimingClipCommand(t.clip->uuid(), 2000, ClipTimingTypeTimelineOut); },
         [](auto& t) { EXPECT_EQ(t.clip->timelineOut(), 2000); }},
        {"reorder 0 to 2", [](auto& t) { return new ReorderTrackCommand(t.track(0)->uuid(), 2); },
         [](auto& t) { EXPECT_EQ(t.track(1)->label(), Project::kFirstTrackLabel); }},
        {"reorder 0 to 3", [](auto& t) { return new ReorderTrackCommand(t.track(0)->uuid(), 3); },
         [](auto& t) { EXPECT_EQ(t.track(2)->label(), Project::kFirstTrackLabel); }},
        {"reorder 2 to 0", [](auto& t) { return new ReorderTrackCommand(t.track(2)->uuid(), 0); },
         [](auto& t) { EXPECT_EQ(t.track(0)->label(), "Third"); }},
        {"rename track", [](auto& t) { return new RenameTrackCommand(t.track(1)->uuid(), "Music"); },
         [](auto& t) { EXPECT_EQ(t.track(1)->label(), "Music"); }},
        {"rename clip", [](auto& t) { return new RenameClipCommand(t.clip->uuid(), "Line"); },
         [](auto& t) { EXPECT_EQ(t.clip->label(), "Line"); }},
        {"disable track", [](auto& t) { return new SetEnableTrackCommand(t.track(0)->uuid(), false); },
         [](auto& t) { EXPECT_FALSE(t.track(0)->enabled()); }},
        {"lock track", [](auto& t) { return new SetLockTrackCommand(t.track(0)->uuid(), true); },
         [](auto& t) {
             // Locking and enabling are separate flags, so locking must leave the track enabled.
             EXPECT_TRUE(t.track(0)->locked());
             EXPECT_TRUE(t.track(0)->enabled());
         }},
        {"add track", [](auto&) { return new AddTrackCommand("Music"); },
         [](auto& t) {
             ASSERT_EQ(t.project()->tracks().size(), 4u);
             EXPECT_EQ(t.track(3)->label(), "Music");
             EXPECT_TRUE(t.track(3)->enabled());
             EXPECT_FALSE(t.track(3)->locked());
             EXPECT_FLOAT_EQ(t.track(3)->volume(), 1.0f);
         }},
        {"remove the first track", [](auto& t) { return new RemoveTrackCommand(t.track(0)->uuid()); },
         [](auto& t) {
             ASSERT_EQ(t.project()->tracks().size(), 2u);
             // The clip stays in the project with the removed track.
             EXPECT_TRUE(t.project()->clip(t.clip->uuid()));
         }},
        {"duplicate onto another track",
         [](auto& t) { return new DuplicateClipTrackCommand(t.clip->uuid(), t.track(2)->uuid(), "{copy}"); },
         [](auto& t) {
             auto copy = t.project()->clip("{copy}");
             ASSERT_TRUE(copy);
             // The copy takes over the original's timing and label; only the uuid is the one given
             // to the command.
             EXPECT_EQ(copy->timelineIn(), 100);
             EXPECT_EQ(copy->timelineOut(), 900);
             EXPECT_EQ(copy->label(), "Voice");
             EXPECT_EQ(t.track(2)->clips(), std::deque<std::string>{"{copy}"});
         }},
        {"duplicate onto no track",
         [](auto& t) { return new DuplicateClipTrackCommand(t.clip->uuid(), "{gone}", "{copy}"); },
         [](auto& t) {
             // With no receiving track the copy is still made in the project, but no track lists
             // it.
             EXPECT_TRUE(t.project()->clip("{copy}"));
             for (size_t i = 0; i < 3; ++i)
                 for (const auto& c : t.track(i)->clips())
                     EXPECT_NE(c, "{copy}");
         }},
        {"volume", [](auto& t) { return new SetVolumeClipCommand(t.clip->uuid(), 0.5f); },
         [](auto& t) { EXPECT_FLOAT_EQ(t.clip->volume(), 0.5f); }},
        {"disable clip", [](auto& t) { return new SetEnableClipCommand(t.clip->uuid(), false); },
         [](auto& t) { EXPECT_FALSE(t.clip->enabled()); }},
        {"reference a missing file", [](auto& t) { return new SetReferenceClipCommand(t.clip->uuid(), "", "/nowhere/b.wav"); },
         [](auto& t) {
             EXPECT_EQ(t.clip->fullFilepath(), "/nowhere/b.wav");
             // Pointing the clip at a missing file changes its path and keeps the old length of
             // 800.
             EXPECT_EQ(t.clip->duration(), 800);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string before = describe();
        workspace.execAndAddUndoPoint(c.make(*this), "");
        const std::string after = describe();
        // Guards against a command that does nothing, for which all the undo comparisons would
        // hold trivially.
        EXPECT_NE(after, before);
        // A fatal check in the lambda leaves only the lambda, so the undo steps below still run
        // and bring the project back for the next case.
        c.check(*this);
        workspace.undoCommand();
        EXPECT_EQ(describe(), before);
        workspace.redoCommand();
        EXPECT_EQ(describe(), after);
        // The second undo shows that redo left the command able to undo again.
        workspace.undoCommand();
        EXPECT_EQ(describe(), before);
    }
}

// The clip palette's volume and enable edits: undo puts the recorded value
// back; only the volume's record then returns to 1, so a second undo sets
// the volume to 1 and the enabled state to the one recorded. Redo notifies
// once more than exec.
TEST_F(AudioTrackCommandsTest, ClipPaletteEditsUndoToTheRecordedValueAndOnlyTheVolumeForgetsIt)
{
    // Counts the project notifications among all that the workspace has heard; clearing the list
    // restarts the count.
    const auto notified = [this]() { return std::count(workspace.heard.begin(), workspace.heard.end(), "workspace project"); };
    // Set ahead of the command, so that 0.25 is the value it records. It differs from 1, which
    // lets the two undos below be told apart.
    clip->setVolume(0.25f);
    SetVolumeClipCommand volume(clip->uuid(), 0.5f);
    volume.exec();
    EXPECT_FLOAT_EQ(clip->volume(), 0.5f);
    volume.undo();
    EXPECT_FLOAT_EQ(clip->volume(), 0.25f);
    volume.undo();
    EXPECT_FLOAT_EQ(clip->volume(), 1.0f);

    clip->setEnabled(false);
    SetEnableClipCommand enable(clip->uuid(), true);
    enable.exec();
    EXPECT_TRUE(clip->enabled());
    enable.undo();
    EXPECT_FALSE(clip->enabled());
    // Switched on by hand so that the second undo has something to change; otherwise the check
    // would pass even if it did nothing.
    clip->setEnabled(true);
    enable.undo();
    EXPECT_FALSE(clip->enabled());

    workspace.heard.clear();
    volume.redo();
    EXPECT_EQ(notified(), 2);
    workspace.heard.clear();
    enable.redo();
    EXPECT_EQ(notified(), 2);
    workspace.heard.clear();
    // With no such clip, redo still notifies once, against twice when the clip is found.
    SetVolumeClipCommand("{gone}", 0.5f).redo();
    EXPECT_EQ(notified(), 1);
}

TEST_F(AudioTrackCommandsTest, UndoOfARemovalBringsBackTheSameClipObject)
{
    // Not the default volume, so a clip built anew by undo would be noticed.
    clip->setVolume(0.25f);
    RemoveClipTrackCommand command(clip->uuid());
    command.exec();
    command.undo();
    // Compares pointers: undo must bring back the very object, which others may still hold, not an
    // equal copy.
    EXPECT_EQ(project()->clip(clip->uuid()), clip);
    EXPECT_FLOAT_EQ(project()->clip(clip->uuid())->volume(), 0.25f);
}

TEST_F(AudioTrackCommandsTest, UndoOfARemovalPutsTheTrackBackInItsPlaceWithItsClips)
{
    // Held before the removal, because index 1 means "Third" once this track is gone.
    auto second = track(1);
    auto other = std::make_shared<Clip>("", "/nowhere/music.wav");
    project()->addClip(other);
    second->addClip(other->uuid());
    workspace.execAndAddUndoPoint(new RemoveTrackCommand(second->uuid()), "");
    ASSERT_EQ(project()->tracks().size(), 2u);
    EXPECT_FALSE(project()->track(second->uuid()));
    workspace.undoCommand();
    ASSERT_EQ(project()->tracks().size(), 3u);
    // The same track object returns to index 1, between its old neighbours, and is not appended at
    // the end.
    EXPECT_EQ(track(1), second);
    EXPECT_EQ(track(1)->clips(), std::deque<std::string>{other->uuid()});
    EXPECT_EQ(track(2)->label(), "Third");
}

TEST_F(AudioTrackCommandsTest, RemovingATrackThatIsNotThereStillNotifiesAndUndoDoesNothing)
{
    const std::string before = describe();
    const auto notified = [this]() { return std::count(workspace.heard.begin(), workspace.heard.end(), "workspace project"); };
    workspace.heard.clear();
    RemoveTrackCommand command("{gone}");
    command.exec();
    EXPECT_EQ(notified(), 1);
    command.undo();
    // The count is still the 1 from exec, so an undo with nothing to restore does not notify.
    EXPECT_EQ(notified(), 1);
    EXPECT_EQ(describe(), before);
}

TEST_F(AudioTrackCommandsTest, AClipImportedOntoAnAddedTrackComesBackWithRedo)
{
    auto* add = new AddTrackCommand("Music");
    workspace.execAndAddUndoPoint(add, "");
    // The uuid is copied out at once, so nothing later has to read through the command pointer.
    const std::string trackUuid = add->trackUuid();
    ASSERT_TRUE(project()->track(trackUuid));
    workspace.execAndAddUndoPoint(new ImportClipTrackCommand("", "/nowhere/b.wav", trackUuid, "{imported}"), "");
    // The steps come off in reverse: the import first, then the track it was made on.
    workspace.undoCommand();
    workspace.undoCommand();
    EXPECT_FALSE(project()->track(trackUuid));
    EXPECT_FALSE(project()->clip("{imported}"));
    workspace.redoCommand();
    workspace.redoCommand();
    // Redo has to give the track its former uuid, since the import redone after it looks its track
    // up by that uuid.
    std::shared_ptr<Track> added = project()->track(trackUuid);
    ASSERT_TRUE(added);
    EXPECT_EQ(added->clips(), std::deque<std::string>{"{imported}"});
    EXPECT_TRUE(project()->clip("{imported}"));
}

TEST_F(AudioTrackCommandsTest, ARedoneDuplicateTakesItsPlaceInTimelineOrder)
{
    // A later clip on the receiving track: the copy (from 100) sorts before it.
    auto later = std::make_shared<Clip>("", "/nowhere/later.wav");
    later->setTimelineIn(500);
    later->setTimelineOut(600);
    project()->addClip(later);
    track(1)->addClip(later->uuid());
    workspace.execAndAddUndoPoint(new DuplicateClipTrackCommand(clip->uuid(), track(1)->uuid(), "{copy}"), "");
    // The copy starts at 100 and the later clip at 500, so the copy goes first although it was
    // added last. Redo must use the same ordering, not append.
    const std::deque<std::string> expected{"{copy}", later->uuid()};
    EXPECT_EQ(track(1)->clips(), expected);
    workspace.undoCommand();
    EXPECT_EQ(track(1)->clips(), std::deque<std::string>{later->uuid()});
    workspace.redoCommand();
    EXPECT_EQ(track(1)->clips(), expected);
}

// Undo clears as exec did and appends the first clip the track had selected
// (an empty entry when it had none); the other tracks' selections that exec
// cleared stay cleared.
TEST_F(AudioTrackCommandsTest, UndoOfASelectionPutsBackTheFirstClipTheTrackHadSelected)
{
    auto other = std::make_shared<Clip>("", "/nowhere/other.wav");
    project()->addClip(other);
    track(1)->addClip(other->uuid());
    const std::string voice = clip->uuid();
    const std::string o = other->uuid();
    using Selection = std::deque<std::string>;
    // In the second row the track has a and b selected and is not cleared: exec appends the voice
    // clip, giving a, b, voice, and undo appends the first earlier entry, giving a, b, voice, a.
    // In the first row both steps clear first, so exec leaves voice alone and undo leaves a alone.
    const struct {
        bool trackHadSelection;
        bool deselectOtherTracks;
        bool deselectTrack;
        Selection first, second, third;
        Selection firstAfterUndo;
    } cases[] = {
        {true, true, true, {voice}, {}, {}, {"a"}},
        {true, true, false, {"a", "b", voice}, {}, {}, {"a", "b", voice, "a"}},
        {true, false, true, {voice}, {o}, {"c"}, {"a"}},
        {true, false, false, {"a", "b", voice}, {o}, {"c"}, {"a", "b", voice, "a"}},
        {false, false, true, {voice}, {o}, {"c"}, {""}},
        {false, false, false, {voice}, {o}, {"c"}, {voice, ""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.trackHadSelection << c.deselectOtherTracks << c.deselectTrack);
        // Needed in every round, because undo does not restore all selections and would leave
        // entries for the next case.
        for (size_t i = 0; i < 3; ++i)
            track(i)->clearSelection();
        if (c.trackHadSelection) {
            // The names a, b and c belong to no clip; a track's selection takes them as plain
            // strings.
            track(0)->addSelectedClip("a");
            track(0)->addSelectedClip("b");
        }
        track(1)->addSelectedClip(o);
        track(2)->addSelectedClip("c");
        workspace.execAndAddUndoPoint(new SelectClipCommand(voice, track(0)->uuid(), c.deselectOtherTracks,
                                                            c.deselectTrack),
                                      "");
        EXPECT_EQ(track(0)->selectedClips(), c.first);
        EXPECT_EQ(track(1)->selectedClips(), c.second);
        EXPECT_EQ(track(2)->selectedClips(), c.third);
        workspace.undoCommand();
        EXPECT_EQ(track(0)->selectedClips(), c.firstAfterUndo);
        EXPECT_EQ(track(1)->selectedClips(), c.second);
        EXPECT_EQ(track(2)->selectedClips(), c.third);
        workspace.redoCommand();
        // Only the last entry is checked, as what stands before it depends on what the undo left
        // in the list.
        EXPECT_EQ(track(0)->selectedClips().back(), voice);
        workspace.undoCommand();
    }
}

TEST_F(AudioTrackCommandsTest, ReferencingDecodedAudioReusesItAndUndoPutsTheOldClipBack)
{
    const std::string path = (folder.path() + "/decoded.wav").toStdString();
    {
        // The inner scope closes the file, so its bytes are written out before the command sees
        // the path.
        QFile file(QString::fromStdString(path));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not decoded here");
    }
    // Registered under the path before the command runs, so the length 5000000 can only come from
    // this object; the file's own bytes are no sound.
    auto data = std::make_shared<ClipData>(path);
    data->setDuration(5000000);
    project()->addClipData(data);
    // An unchanged count after the command shows that no second set of media data was made for the
    // path.
    const size_t decoded = project()->clipDatas().size();
    const std::string before = describe();
    workspace.execAndAddUndoPoint(new SetReferenceClipCommand(clip->uuid(), "", path), "");
    EXPECT_EQ(clip->duration(), 5000000);
    EXPECT_EQ(clip->fullFilepath(), path);
    EXPECT_EQ(project()->clipData(path), data);
    EXPECT_EQ(project()->clipDatas().size(), decoded);
    workspace.undoCommand();
    EXPECT_EQ(describe(), before);
}

TEST_F(AudioTrackCommandsTest, AClipFromAPipeIsPlacedAtOnceAndItsMediaRefused)
{
    // A pipe nobody writes to, named like a sound file: opening it the usual
    // way would wait for ever.
    const std::string pipe = (folder.path() + "/stalled.wav").toStdString();
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    workspace.execAndAddUndoPoint(new ImportClipTrackCommand("", pipe, track(1)->uuid(), "{stalled}"), "");
    // Reaching this line at all shows that placing the clip did not wait for the pipe.
    ASSERT_EQ(workspace.undoQueue().size(), 1u);
    std::shared_ptr<Clip> made = project()->clip("{stalled}");
    ASSERT_TRUE(made);
    EXPECT_EQ(track(1)->clips().back(), "{stalled}");
    std::shared_ptr<ClipData> data = project()->clipData(pipe);
    ASSERT_TRUE(data);
    // The refusal comes later than the command, so the event loop is run until it arrives, for 30
    // seconds at most.
    ASSERT_TRUE(QTest::qWaitFor([&] { return data->isFailed(); }, 30000));
    EXPECT_EQ(data->failureText(), "The media file " + pipe + " cannot be opened: it is not a regular file.\n");
    // Lets events queued along with the failure reach the clip before its length is read.
    QCoreApplication::processEvents();
    EXPECT_EQ(made->duration(), 0);
    ::unlink(pipe.c_str());
}

TEST_F(AudioTrackCommandsTest, AClipWhoseMediaIsRefusedHasNoLength)
{
    // A rate of 576,061,440 Hz, refused before the resampler is set up.
    const std::string path = (folder.path() + "/fast.au").toStdString();
    {
        const std::string bytes = hostileFixtureBytes("clip-576mhz.au");
        // An empty file could be refused for another reason, so the test stops here if the fixture
        // gave no bytes.
        ASSERT_FALSE(bytes.empty());
        std::ofstream(path, std::ios::binary) << bytes;
    }
    workspace.execAndAddUndoPoint(new ImportClipTrackCommand("", path, track(1)->uuid(), "{fast}"), "");
    std::shared_ptr<ClipData> data = project()->clipData(path);
    ASSERT_TRUE(data);
    ASSERT_TRUE(QTest::qWaitFor([&] { return data->isFailed(); }, 30000));
    // The rate in the text shows that the file was refused for its rate and not for something
    // else.
    EXPECT_NE(data->failureText().find("576061440 Hz"), std::string::npos) << data->failureText();
    std::shared_ptr<Clip> made = project()->clip("{fast}");
    ASSERT_TRUE(made);
    EXPECT_EQ(made->duration(), 0);
    // The refusal costs the clip its length but not its path.
    EXPECT_EQ(made->fullFilepath(), path);
}

} // namespace AudioTrackCommandsTestCases
