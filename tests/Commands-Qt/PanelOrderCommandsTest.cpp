#include "Commands-Qt/PanelOrderCommands.h"

#include "tests/UI/PanelProjectFixture.h"
#include "Core/ProjectSettings.h"

#include <map>

namespace PanelOrderCommandsTestCases {

namespace {

class PanelOrderCommandsTest : public PanelProjectFixture {
protected:
    void SetUp() override
    {
        PanelProjectFixture::SetUp();
        makeProject(5);
        for (size_t i = 0; i < 5; ++i)
            letter[project()->panel(i)->uuid()] = char('A' + i);
    }
    // The order as letters, "ABCDE" at the start.
    std::string letters() const
    {
        std::string out;
        for (const std::string& u : order())
            out += letter.at(u);
        return out;
    }
    std::string byLetter(char c) const { return uuid(size_t(c - 'A')); }
    std::map<std::string, char> letter;
};

struct ReorderCase {
    const char* name;
    char target; // 0: the front, '?': a uuid the project does not hold
    const char* moved;
    bool keepProjectOrder;
    const char* expected;
};

} // namespace

TEST_F(PanelOrderCommandsTest, ReorderMovesRightAfterTheTargetAndUndoRestores)
{
    const ReorderCase cases[] = {
        {"given order after last", 'E', "DB", false, "ACEDB"},
        {"old order after last", 'E', "DB", true, "ACEBD"},
        {"given order to front", 0, "BA", false, "BACDE"},
        {"old order to front", 0, "DB", true, "BDACE"},
        {"target before the moved panels", 'A', "ED", false, "AEDBC"},
        {"target between the moved panels", 'C', "BE", true, "ACBED"},
        {"unknown uuid is skipped", 'E', "B?", false, "ACDEB"},
        {"target among the moved panels is refused", 'B', "BD", false, "ABCDE"},
        {"missing target is refused", '?', "BD", false, "ABCDE"},
    };
    for (const ReorderCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> moved;
        for (const char* m = c.moved; *m; ++m)
            moved.push_back(*m == '?' ? std::string("{not-a-panel}") : byLetter(*m));
        const std::string target = c.target == 0 ? std::string() : c.target == '?' ? "{gone}" : byLetter(c.target);
        auto* command = new ReorderPanelsCommand(target, moved, c.keepProjectOrder);
        workspace.execAndAddUndoPoint(command, "");
        EXPECT_EQ(letters(), c.expected);
        // Undo, then redo gives the first result again.
        workspace.undoCommand();
        EXPECT_EQ(letters(), "ABCDE");
        workspace.redoCommand();
        EXPECT_EQ(letters(), c.expected);
        workspace.undoCommand();
        EXPECT_EQ(letters(), "ABCDE");
        EXPECT_EQ(project()->panelCount(), 5u);
    }
}

TEST_F(PanelOrderCommandsTest, RefusedReorderKeepsEveryPanel)
{
    ReorderPanelsCommand command("{gone}", {byLetter('A'), byLetter('C')}, false);
    command.exec();
    EXPECT_TRUE(command.refused());
    EXPECT_EQ(letters(), "ABCDE");
}

TEST_F(PanelOrderCommandsTest, PlaybackTypeSwitchRebuildsTheStartTimes)
{
    std::shared_ptr<ProjectSettings> settings = project()->settings();
    settings->setFixedPlaybackFrameInterval(5);
    settings->setCustomTimingPanelDuration(byLetter('A'), 7);
    settings->setPlaybackType(ProjectPlaybackTypeFixed);
    settings->updateTimingPanelDurationsList();
    const std::deque<int32_t> fixed = settings->timingPanelDurationsList();

    workspace.execAndAddUndoPoint(new SetPlaybackTypeCommand(ProjectPlaybackTypeCustom), "");
    EXPECT_EQ(settings->playbackType(), ProjectPlaybackTypeCustom);
    const std::deque<int32_t> custom = settings->timingPanelDurationsList();
    EXPECT_NE(custom, fixed);

    workspace.undoCommand();
    EXPECT_EQ(settings->playbackType(), ProjectPlaybackTypeFixed);
    EXPECT_EQ(settings->timingPanelDurationsList(), fixed);
    workspace.redoCommand();
    EXPECT_EQ(settings->timingPanelDurationsList(), custom);
}

} // namespace PanelOrderCommandsTestCases
