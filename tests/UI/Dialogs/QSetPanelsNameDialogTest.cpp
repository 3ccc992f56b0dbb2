// The set-panels-name window drives the workspace's naming operations: each
// button renames the current and selected panels by its number and one Undo
// gives every name of that press back.

#include "UI/Dialogs/QSetPanelsNameDialog.h"

#include "../PanelProjectFixture.h"

#include <QCheckBox>
#include <QSpinBox>
#include <QToolButton>

#include <string>
#include <vector>

namespace QSetPanelsNameDialogTestCases {

namespace {

// Adds widget access to the project fixture. Buttons and spin boxes are found by object name, so
// renaming one in the dialog breaks these tests.
class QSetPanelsNameDialogTest : public PanelProjectFixture {
protected:
    // Current panel first, every panel selected.
    void selectAll()
    {
        // Panel 0 ends up both current and selected. The expected names show that it is still
        // renamed once per press: PN010 becomes PN020, not PN030.
        project()->setCurrentPanelUuid(uuid(0), false, true);
        for (size_t i = 0; i < project()->panelCount(); ++i)
            project()->currentSelectedPanelsUuids()[uuid(i)] = true;
    }
    static void press(QSetPanelsNameDialog& dialog, const char* button)
    {
        // The ASSERT leaves this helper but not the calling test, which then goes on to compare
        // names that never changed.
        auto* b = dialog.findChild<QToolButton*>(button);
        ASSERT_NE(b, nullptr) << button;
        b->click();
    }
    static QSpinBox* spinBox(QSetPanelsNameDialog& dialog, const char* name)
    {
        return dialog.findChild<QSpinBox*>(name);
    }
};

} // namespace

TEST_F(QSetPanelsNameDialogTest, EachButtonRenamesTheTargetsAndOneUndoRestoresThem)
{
    makeProject(3);
    // A fatal failure inside makeProject ends that function alone, so the test has to stop itself
    // here.
    ASSERT_FALSE(HasFatalFailure());
    selectAll();
    const std::vector<std::string> before = names();
    // Numbers run in steps of ten, which is also the step of the increment and decrement buttons.
    ASSERT_EQ(before, (std::vector<std::string>{"EP010_SC010_SH010_PN010", "EP010_SC010_SH010_PN020",
                                                "EP010_SC010_SH010_PN030"}));
    QSetPanelsNameDialog dialog(nullptr);
    // Each row is one press, always from the same starting names. The six increment and decrement
    // rows carry 0, as their results do not depend on a number.
    const struct {
        const char* button;
        // Value for the set buttons, Start for the sequence.
        int number;
        std::vector<std::string> after;
    } rows[] = {
        {"panelIncrementPNToolButton", 0,
         {"EP010_SC010_SH010_PN020", "EP010_SC010_SH010_PN030", "EP010_SC010_SH010_PN040"}},
        {"panelDecrementPNToolButton", 0,
         {"EP010_SC010_SH010_PN000", "EP010_SC010_SH010_PN010", "EP010_SC010_SH010_PN020"}},
        {"panelIncrementSHToolButton", 0,
         {"EP010_SC010_SH020_PN010", "EP010_SC010_SH020_PN020", "EP010_SC010_SH020_PN030"}},
        {"panelDecrementSHToolButton", 0,
         {"EP010_SC010_SH000_PN010", "EP010_SC010_SH000_PN020", "EP010_SC010_SH000_PN030"}},
        {"panelIncrementSCToolButton", 0,
         {"EP010_SC020_SH010_PN010", "EP010_SC020_SH010_PN020", "EP010_SC020_SH010_PN030"}},
        {"panelDecrementSCToolButton", 0,
         {"EP010_SC000_SH010_PN010", "EP010_SC000_SH010_PN020", "EP010_SC000_SH010_PN030"}},
        {"setPanelSHToolButton", 20,
         {"EP010_SC010_SH020_PN010", "EP010_SC010_SH020_PN020", "EP010_SC010_SH020_PN030"}},
        {"setPanelSCToolButton", 30,
         {"EP010_SC030_SH010_PN010", "EP010_SC030_SH010_PN020", "EP010_SC030_SH010_PN030"}},
        {"setPanelEPToolButton", 40,
         {"EP040_SC010_SH010_PN010", "EP040_SC010_SH010_PN020", "EP040_SC010_SH010_PN030"}},
        {"sequenceSincrementalToolButton", 50,
         {"EP010_SC010_SH010_PN050", "EP010_SC010_SH010_PN060", "EP010_SC010_SH010_PN070"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.button);
        // Both spin boxes get the row's number, and each button reads the one it needs. For the
        // sequence, start 50 gives PN050, PN060 and PN070.
        spinBox(dialog, "setValueSpinBox")->setValue(row.number);
        spinBox(dialog, "sequenceStartSpinBox")->setValue(row.number);
        // Emptied so that the size check below counts this press alone: three renamed panels must
        // make a single undo entry.
        workspace.undoQueue().clear();
        press(dialog, row.button);
        EXPECT_EQ(names(), row.after);
        ASSERT_EQ(workspace.undoQueue().size(), 1u);
        workspace.undoCommand();
        // Getting the old names back also resets the project for the next row.
        EXPECT_EQ(names(), before);
    }
    EXPECT_TRUE(boxes.empty());
}

TEST_F(QSetPanelsNameDialogTest, SequenceRestartsPerShotOnlyWhileTheBoxIsTicked)
{
    makeProject(3);
    ASSERT_FALSE(HasFatalFailure());
    QSetPanelsNameDialog dialog(nullptr);
    // The last panel alone moves into shot 20.
    project()->setCurrentPanelUuid(uuid(2), false, true);
    // Only the shot number changes to 20; the panel keeps PN030, so two shots now exist for the
    // sequence to tell apart.
    spinBox(dialog, "setValueSpinBox")->setValue(20);
    press(dialog, "setPanelSHToolButton");
    ASSERT_EQ(names().back(), "EP010_SC010_SH020_PN030");

    selectAll();
    // With the box ticked, shot 10 gets 10 and 20, and shot 20 starts again at 10. Unticked, the
    // count runs on and the third panel gets 30.
    spinBox(dialog, "sequenceStartSpinBox")->setValue(10);
    auto* perShot = dialog.findChild<QCheckBox*>("perShotCheckBox");
    ASSERT_TRUE(perShot->isChecked());
    press(dialog, "sequenceSincrementalToolButton");
    EXPECT_EQ(names(), (std::vector<std::string>{"EP010_SC010_SH010_PN010", "EP010_SC010_SH010_PN020",
                                                 "EP010_SC010_SH020_PN010"}));
    perShot->setChecked(false);
    press(dialog, "sequenceSincrementalToolButton");
    EXPECT_EQ(names(), (std::vector<std::string>{"EP010_SC010_SH010_PN010", "EP010_SC010_SH010_PN020",
                                                 "EP010_SC010_SH020_PN030"}));
}

TEST_F(QSetPanelsNameDialogTest, StartComesFromTheProjectAtCreationAndButtonsNeedAProject)
{
    {
        QSetPanelsNameDialog dialog(nullptr);
        EXPECT_EQ(spinBox(dialog, "sequenceStartSpinBox")->value(), 0);
        // With no project open, every button must do nothing: no undo entry and no message box.
        for (QToolButton* button : dialog.findChildren<QToolButton*>())
            button->click();
        EXPECT_TRUE(workspace.undoQueue().empty());
        EXPECT_TRUE(boxes.empty());
    }
    makeProject(2);
    ASSERT_FALSE(HasFatalFailure());
    // Set before the dialog is built, because the start value is taken over at construction. The
    // set value has no such source and starts at 0.
    project()->setNumSchemeStart(70);
    QSetPanelsNameDialog dialog(nullptr);
    EXPECT_EQ(spinBox(dialog, "sequenceStartSpinBox")->value(), 70);
    EXPECT_EQ(spinBox(dialog, "setValueSpinBox")->value(), 0);
    // Ten matches the rows of the rename table above, so a button added to the dialog fails here
    // until it is covered too.
    EXPECT_EQ(dialog.findChildren<QToolButton*>().size(), 10);
}

} // namespace QSetPanelsNameDialogTestCases
