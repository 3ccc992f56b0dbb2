// Panel selection, renaming and timing as undo steps on the whole project
// (current panel, selection, names, durations).

#include "Commands-Qt/PanelSelectionCommands.h"

#include "tests/UI/PanelProjectFixture.h"
#include "Core/ProjectSettings.h"

#include <functional>

namespace PanelSelectionCommandsTestCases {

namespace {

class PanelSelectionCommandsTest : public PanelProjectFixture {
public:
    using PanelProjectFixture::project;
    using PanelProjectFixture::uuid;

    void SetUp() override
    {
        PanelProjectFixture::SetUp();
        makeProject(4);
        ASSERT_FALSE(HasFatalFailure());
    }
    std::string describe()
    {
        std::string text = "current " + project()->currentPanelUuid() + " shown " +
                           (workspace.panel() ? workspace.panel()->uuid() : std::string()) + "\nselected";
        for (const auto& [uuid, on] : project()->currentSelectedPanelsUuids())
            text += " " + uuid + (on ? "" : "(off)");
        text += "\nnames";
        for (const std::string& name : names())
            text += " " + name;
        text += "\ndurations";
        for (const auto& panel : project()->panels())
            text += " " + std::to_string(project()->settings()->customTimingPanelDuration(panel->uuid()));
        return text + "\n";
    }
};

} // namespace

TEST_F(PanelSelectionCommandsTest, EveryCommandUndoesAndRedoesTheWholeProject)
{
    const struct {
        const char* name;
        std::function<Command*(PanelSelectionCommandsTest&)> make;
    } cases[] = {
        {"select two panels",
         [](auto& t) {
             return new SetCurrentPanelCommand(std::vector<std::string>{t.uuid(1), t.uuid(2)}, t.uuid(2), true, true,
                                               true, false);
         }},
        {"duration", [](auto& t) { return new SetBasicTimingPanelDurationCommand(t.uuid(1), 31); }},
        {"rename with an unknown uuid",
         [](auto& t) {
             return new QRenamePanelsCommand({t.uuid(0), "{gone}"}, {"Opening", "Nothing"});
         }},
    };
    workspace.setPanel(project()->panel(size_t(0)), true, false, false, false);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string before = describe();
        workspace.execAndAddUndoPoint(c.make(*this), "");
        const std::string after = describe();
        EXPECT_NE(after, before);
        workspace.undoCommand();
        EXPECT_EQ(describe(), before);
        workspace.redoCommand();
        EXPECT_EQ(describe(), after);
        workspace.undoCommand();
        EXPECT_EQ(describe(), before);
    }
}

TEST_F(PanelSelectionCommandsTest, ARunOfSelectionsIsOneStepBackToTheFirstState)
{
    workspace.setPanel(project()->panel(size_t(0)), true, false, false, false);
    workspace.undoQueue().clear();
    const std::string before = describe();
    for (size_t i : {1u, 2u, 3u})
        workspace.setPanelUndoable(uuid(i), true, true, true, false);
    EXPECT_EQ(workspace.undoQueue().size(), 1u);
    EXPECT_EQ(project()->currentPanelUuid(), uuid(3));
    auto* selection = dynamic_cast<SetCurrentPanelCommand*>(workspace.undoQueue().back().get());
    ASSERT_NE(selection, nullptr);
    selection->updatePanelUuid(uuid(2), uuid(2), true, true, true, false);
    EXPECT_EQ(project()->currentPanelUuid(), uuid(2));
    workspace.undoCommand();
    EXPECT_EQ(describe(), before);
}

} // namespace PanelSelectionCommandsTestCases
