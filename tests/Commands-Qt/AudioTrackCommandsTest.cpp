// The audio track and clip commands through exec, undo, redo and undo on
// the whole project's tracks and clips.

#include "Commands-Qt/AudioTrackCommands.h"

#include "tests/UI/PanelProjectFixture.h"
#include "Core/Clip.h"
#include "Core/Track.h"

#include <functional>

namespace {

class AudioTrackCommandsTest : public PanelProjectFixture {
public:
    using PanelProjectFixture::project;

    void SetUp() override
    {
        PanelProjectFixture::SetUp();
        makeProject(1);
        ASSERT_FALSE(HasFatalFailure());
        for (const char* label : {"Second", "Third"}) {
            auto track = std::make_shared<Track>(label);
            project()->addTrack(track, -1);
        }
        ASSERT_EQ(project()->tracks().size(), 3u);
        clip = std::make_shared<Clip>("", "/nowhere/voice.wav");
        clip->setLabel("Voice");
        clip->setTimelineIn(100);
        clip->setTimelineOut(900);
        project()->addClip(clip);
        track(0)->addClip(clip->uuid());
    }
    std::shared_ptr<Track> track(size_t i) const { return project()->tracks().at(i); }

    // Tracks in order with their flags and clips, then every clip.
    std::string describe() const
    {
        std::string text;
        for (const auto& t : project()->tracks()) {
            text += t->uuid() + " " + t->label() + (t->enabled() ? " on" : " off") + (t->locked() ? " locked" : "");
            for (const auto& c : t->clips())
                text += " " + c;
            text += "\n";
        }
        for (const auto& [uuid, c] : project()->clips())
            text += uuid + " " + c->label() + " " + std::to_string(c->timelineIn()) + " " +
                    std::to_string(c->clipIn()) + " " + std::to_string(c->timelineOut()) + " " +
                    std::to_string(c->duration()) + "\n";
        return text;
    }

    std::shared_ptr<Clip> clip;
};

} // namespace

TEST_F(AudioTrackCommandsTest, EveryCommandUndoesAndRedoesTheWholeProject)
{
    using Check = std::function<void(AudioTrackCommandsTest&)>;
    const struct {
        const char* name;
        std::function<Command*(AudioTrackCommandsTest&)> make;
        Check check;
    } cases[] = {
        {"import a missing file", [](auto& t) { return new ImportClipTrackCommand("", "/nowhere/a.wav", t.track(1)->uuid(), "{new-clip}"); },
         [](auto& t) {
             auto made = t.project()->clip("{new-clip}");
             ASSERT_TRUE(made);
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
             EXPECT_TRUE(t.track(0)->locked());
             EXPECT_TRUE(t.track(0)->enabled());
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string before = describe();
        workspace.execAndAddUndoPoint(c.make(*this), "");
        const std::string after = describe();
        EXPECT_NE(after, before);
        c.check(*this);
        workspace.undoCommand();
        EXPECT_EQ(describe(), before);
        workspace.redoCommand();
        EXPECT_EQ(describe(), after);
        workspace.undoCommand();
        EXPECT_EQ(describe(), before);
    }
}

TEST_F(AudioTrackCommandsTest, UndoOfARemovalBringsBackTheSameClipObject)
{
    clip->setVolume(0.25f);
    RemoveClipTrackCommand command(clip->uuid());
    command.exec();
    command.undo();
    EXPECT_EQ(project()->clip(clip->uuid()), clip);
    EXPECT_FLOAT_EQ(project()->clip(clip->uuid())->volume(), 0.25f);
}
