// The find-and-replace window: which names match, how Find All and Find Next
// change the current panel and the selection as undo steps, and how the
// replacements rename through one confirmed, undoable step.

#include "UI/Dialogs/QFindReplacePanelsNameDialog.h"

#include "../PanelProjectFixture.h"
#include "Commands/Command.h"
#include "Core/Panel.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>
#include <string>
#include <vector>

namespace QFindReplacePanelsNameDialogTestCases {

namespace {

// Drives the dialog through its real buttons and reads the outcome from the project, the
// workspace's undo queue and `boxes`, which collects the message boxes shown. `answers` holds the
// replies to them in order.
class QFindReplacePanelsNameDialogTest : public PanelProjectFixture {
protected:
    // A missing button ends only this helper, because ASSERT_NE returns from the function it
    // stands in; the calling test goes on.
    void press(const char* button)
    {
        auto* b = dialog.findChild<QPushButton*>(button);
        ASSERT_NE(b, nullptr) << button;
        b->click();
    }
    // Leaving out the second argument empties the replacement field, so no text from an earlier
    // call stays behind.
    void setFields(const QString& find, const QString& replace = QString())
    {
        dialog.findChild<QLineEdit*>("findLineEdit")->setText(find);
        dialog.findChild<QLineEdit*>("replaceLineEdit")->setText(replace);
    }
    QCheckBox* box(const char* name) { return dialog.findChild<QCheckBox*>(name); }
    // Current in the project and shown by the workspace, alone selected.
    void makeCurrent(size_t index)
    {
        project()->setCurrentPanelUuid(uuid(index), false, true);
        workspace.setPanel(project()->panel(index), true, false, false, false);
    }
    size_t currentIndex() const { return size_t(project()->panelIdx(project()->currentPanelUuid())); }
    // The container maps a panel's uuid to a flag, and an entry may be present but false, so the
    // flag is tested as well. Sorting puts the result in panel order, whatever order the container
    // iterates in, so tests can compare it with a plain list.
    std::vector<size_t> selectedIndices() const
    {
        std::vector<size_t> out;
        for (const auto& [id, on] : project()->currentSelectedPanelsUuids())
            if (on)
                out.push_back(size_t(project()->panelIdx(id)));
        std::sort(out.begin(), out.end());
        return out;
    }
    // Gives an empty string when there is no undo step; otherwise the newest command, at the back
    // of the queue, fills in its label.
    std::string newestLabel()
    {
        std::string label;
        if (!workspace.undoQueue().empty())
            workspace.undoQueue().back()->label(label);
        return label;
    }

    // Built together with the fixture, before a test body calls makeProject(), so the dialog has
    // to look up the panels when a button is pressed and not when it is constructed.
    QFindReplacePanelsNameDialog dialog{nullptr};
};

} // namespace

TEST(QFindReplacePanelsNameMatching, WildcardsMatchTheWholeNameAndPlainTextIsFoundAnywhere)
{
    // A wildcard pattern must cover the name from its first character: "SC010*" fails on
    // "EP010_SC010_SH010", which starts with EP010. Without wildcards the asterisk is an ordinary
    // character that the name must contain. In the set rows, "[13]" accepts the 3 of PN030 but not
    // the 2 of PN020.
    const struct {
        const char* name;
        const char* find;
        bool wildcards;
        Qt::CaseSensitivity cs;
        bool matches;
    } rows[] = {
        {"SC010_SH010_PN010", "SC010*", true, Qt::CaseInsensitive, true},
        {"EP010_SC010_SH010", "SC010*", true, Qt::CaseInsensitive, false},
        {"EP010_SC010_SH010", "SC010*", false, Qt::CaseInsensitive, false},
        {"EP010_SC010*_SH010", "SC010*", false, Qt::CaseInsensitive, true},
        {"EP010_SC010_SH010_PN020", "*PN0?0", true, Qt::CaseInsensitive, true},
        {"EP010_SC010_SH010_PN020", "*PN0[13]0", true, Qt::CaseInsensitive, false},
        {"EP010_SC010_SH010_PN030", "*PN0[13]0", true, Qt::CaseInsensitive, true},
        {"ep010_sc010", "SC010", false, Qt::CaseInsensitive, true},
        {"ep010_sc010", "SC010", false, Qt::CaseSensitive, false},
        {"ep010_sc010", "EP*", true, Qt::CaseSensitive, false},
        {"Szene_ä1", "Ä", false, Qt::CaseInsensitive, true},
    };
    // Decoding as UTF-8 turns the umlaut into one character, which the last row needs for its
    // case-insensitive match.
    for (const auto& row : rows)
        EXPECT_EQ(QFindReplacePanelsNameDialog::findMatches(QString::fromUtf8(row.name), QString::fromUtf8(row.find),
                                                            row.wildcards, row.cs),
                  row.matches)
            << row.name << " / " << row.find;
}

// Find All makes the first match current and selects the whole set of matches. Starting from panel
// 3 shows this: "SH010" matches that panel too, yet the current panel moves to 0.
TEST_F(QFindReplacePanelsNameDialogTest, FindAllSelectsEveryMatchAsOneUndoStep)
{
    makeProject(4);
    ASSERT_FALSE(HasFatalFailure());
    const struct {
        const char* find;
        size_t current;
        std::vector<size_t> selected;
    } rows[] = {
        {"SH010", 0, {0, 1, 2, 3}},
        {"pn030", 2, {2}},
        // Without wildcards a literal text that no name holds: nothing found.
        {"PN0[24]0", 3, {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.find);
        makeCurrent(3);
        // Emptied after makeCurrent(), so that whatever is counted below comes from the button
        // press alone.
        workspace.undoQueue().clear();
        boxes.clear();
        setFields(row.find);
        press("findAllPushButton");
        EXPECT_EQ(currentIndex(), row.current);
        if (row.selected.empty()) {
            EXPECT_EQ(selectedIndices(), std::vector<size_t>{3});
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].title, "Find All");
            EXPECT_EQ(boxes[0].text, "No Panel found.");
            EXPECT_TRUE(workspace.undoQueue().empty());
            continue;
        }
        EXPECT_EQ(selectedIndices(), row.selected);
        EXPECT_TRUE(boxes.empty());
        ASSERT_EQ(workspace.undoQueue().size(), 1u);
        EXPECT_EQ(newestLabel(), "Select Panels");
        // One undo must bring back both the current panel and the selection, as they were changed
        // in the same step.
        workspace.undoCommand();
        EXPECT_EQ(currentIndex(), 3u);
        EXPECT_EQ(selectedIndices(), std::vector<size_t>{3});
    }
    // With wildcards the set picks panels 2 and 4 only.
    box("wildcardsCheckBox")->setChecked(true);
    // This is the text that found nothing as a literal in the last row. Read as a pattern it fits
    // PN020 and PN040, at indices 1 and 3, and the lower one becomes current.
    setFields("*PN0[24]0");
    press("findAllPushButton");
    EXPECT_EQ(currentIndex(), 1u);
    EXPECT_EQ(selectedIndices(), (std::vector<size_t>{1, 3}));
}

// Starting at panel 0, two presses go to 1 and then 2, and the selection follows instead of
// growing. The second press extends the existing undo step, so a single undo returns to 0 and not
// to 1.
TEST_F(QFindReplacePanelsNameDialogTest, FindNextFoldsIntoTheNewestSelectionStepAndWrapsWhenAsked)
{
    makeProject(4);
    ASSERT_FALSE(HasFatalFailure());
    makeCurrent(0);
    setFields("SH010");
    press("findNextPushButton");
    EXPECT_EQ(currentIndex(), 1u);
    press("findNextPushButton");
    EXPECT_EQ(currentIndex(), 2u);
    EXPECT_EQ(selectedIndices(), std::vector<size_t>{2});
    // Both presses are one step back to where the search began.
    ASSERT_EQ(workspace.undoQueue().size(), 1u);
    workspace.undoCommand();
    EXPECT_EQ(currentIndex(), 0u);

    // From the last panel the only match lies before it.
    setFields("PN010");
    // PN010 is the name at index 0, so a search forward from index 3 meets no match before the
    // end. With wrapping off this shows a message and leaves the current panel alone; with
    // wrapping on it continues from the start and reaches 0. The box count staying at 1 shows that
    // the second press added no message.
    makeCurrent(3);
    box("wrapAroundCheckBox")->setChecked(false);
    boxes.clear();
    press("findNextPushButton");
    EXPECT_EQ(currentIndex(), 3u);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, "Find Next");
    EXPECT_EQ(boxes[0].text, "No Panel found.");
    box("wrapAroundCheckBox")->setChecked(true);
    press("findNextPushButton");
    EXPECT_EQ(currentIndex(), 0u);
    EXPECT_EQ(boxes.size(), 1u);

    // The current panel itself is never the next match.
    boxes.clear();
    // Wrapping is still on here, so the search goes round the whole project and stops short of the
    // panel it began at. Find All does count the current panel, as the last press shows.
    press("findNextPushButton");
    EXPECT_EQ(currentIndex(), 0u);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "No Panel found.");
    press("findAllPushButton");
    EXPECT_EQ(selectedIndices(), std::vector<size_t>{0});
}

// No answers are set here, and the expectations rely on the question being accepted. Renaming
// three panels and selecting them makes one undo step, which is why a single undo has to restore
// the names, the current panel 2 and its lone selection.
TEST_F(QFindReplacePanelsNameDialogTest, ReplaceAllRenamesAfterConfirmingAndOneUndoRestoresNamesAndSelection)
{
    makeProject(3);
    ASSERT_FALSE(HasFatalFailure());
    const std::vector<std::string> before = names();
    makeCurrent(2);
    setFields("SH010", "SH090");
    press("replaceAllPushButton");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, "Quarvel: Panel Renaming:");
    EXPECT_EQ(boxes[0].text, "Panel Renaming:\n\n3 panels will be renamed. Are you sure you wish to make these changes?");
    EXPECT_EQ(boxes[0].informativeText,
              "\"EP010_SC010_SH010_PN010\" to \"EP010_SC010_SH090_PN010\".\n"
              "\"EP010_SC010_SH010_PN020\" to \"EP010_SC010_SH090_PN020\".\n"
              "\"EP010_SC010_SH010_PN030\" to \"EP010_SC010_SH090_PN030\".\n");
    EXPECT_EQ(boxes[0].icon, QMessageBox::Question);
    EXPECT_EQ(names(), (std::vector<std::string>{"EP010_SC010_SH090_PN010", "EP010_SC010_SH090_PN020",
                                                 "EP010_SC010_SH090_PN030"}));
    // The panel's file must follow the new name, so the path is checked as well as the name
    // itself.
    for (const auto& panel : project()->panels())
        EXPECT_NE(panel->currentFilePath().find(panel->name()), std::string::npos) << panel->currentFilePath();
    EXPECT_EQ(currentIndex(), 0u);
    EXPECT_EQ(selectedIndices(), (std::vector<size_t>{0, 1, 2}));
    ASSERT_EQ(workspace.undoQueue().size(), 1u);
    EXPECT_EQ(newestLabel(), "Rename Panels");

    workspace.undoCommand();
    EXPECT_EQ(names(), before);
    EXPECT_EQ(currentIndex(), 2u);
    EXPECT_EQ(selectedIndices(), std::vector<size_t>{2});
}

TEST_F(QFindReplacePanelsNameDialogTest, ReplaceInSelectedTouchesOnlyCurrentAndSelectedPanels)
{
    makeProject(4);
    ASSERT_FALSE(HasFatalFailure());
    makeCurrent(1);
    // Adds panel 3 to the selection without making it current, so panels 1 and 3 are the targets.
    // Panels 0 and 2 contain the text as well but must keep their names.
    project()->currentSelectedPanelsUuids()[uuid(3)] = true;
    // The replacement contains the search text, so a second pass over the result would insert
    // another X. The expected "SH010_XPN020" shows that the text is replaced once.
    setFields("SH010_", "SH010_X");
    press("replacePushButton");
    EXPECT_EQ(names(), (std::vector<std::string>{"EP010_SC010_SH010_PN010", "EP010_SC010_SH010_XPN020",
                                                 "EP010_SC010_SH010_PN030", "EP010_SC010_SH010_XPN040"}));
    // Unlike Replace All, this button leaves the current panel and the selection where they were.
    EXPECT_EQ(currentIndex(), 1u);
    EXPECT_EQ(selectedIndices(), (std::vector<size_t>{1, 3}));
}

TEST_F(QFindReplacePanelsNameDialogTest, NothingChangesWhenTheReplacementIsCancelledDeclinedOrNotFound)
{
    makeProject(3);
    ASSERT_FALSE(HasFatalFailure());
    const std::vector<std::string> before = names();
    makeCurrent(1);
    // The current panel is PN020 in every row. That is why "PN010" counts as not found for Replace
    // Selected, although panel 0 has it. Replacing "PN0" with itself changes no name: Replace
    // Selected then stays silent, while Replace & Find reports it and does not move on to the next
    // panel.
    const struct {
        const char* button;
        const char* find;
        const char* replace;
        std::vector<QMessageBox::StandardButton> answers;
        // Whether panel 1 has unsaved changes before the press; these bring up the second question
        // once the renaming is accepted.
        bool dirty;
        // The titles of the boxes shown, in order.
        std::vector<QString> titles;
    } rows[] = {
        {"replaceAllPushButton", "PN0", "PN9", {QMessageBox::Cancel}, false, {"Quarvel: Panel Renaming:"}},
        // OK to the renaming, then Cancel to saving the changed panel.
        {"replaceAllPushButton", "PN0", "PN9", {QMessageBox::Ok, QMessageBox::Cancel}, true,
         {"Quarvel: Panel Renaming:", ""}},
        {"replaceAllPushButton", "XYZ", "PN9", {}, false, {"Replace All"}},
        {"replacePushButton", "PN010", "PN9", {}, false, {"Replace Selected"}},
        {"replacePushButton", "PN0", "PN0", {}, false, {}},
        {"replaceFindPushButton", "PN0", "PN0", {}, false, {"Replace & Find"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.button) + " " + row.find);
        // Set anew for each row, since the row that needs unsaved changes would otherwise pass
        // them on to the next one.
        project()->panel(size_t(1))->setChangedSinceSave(row.dirty);
        workspace.undoQueue().clear();
        boxes.clear();
        answers = row.answers;
        setFields(row.find, row.replace);
        press(row.button);
        std::vector<QString> titles;
        for (const auto& shown : boxes)
            titles.push_back(shown.title);
        // The save question's title is the panel manager's; only its place
        // in the order matters here.
        if (row.titles.size() == 2 && titles.size() == 2)
            titles[1] = "";
        EXPECT_EQ(titles, row.titles);
        EXPECT_EQ(names(), before);
        EXPECT_TRUE(workspace.undoQueue().empty());
        EXPECT_EQ(currentIndex(), 1u);
    }
    // The boxes are cleared at the start of a pass, so those of the last row, Replace & Find, are
    // still here.
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back().text, "Text not found in current Panel.");
}

TEST_F(QFindReplacePanelsNameDialogTest, ManyRenamingsMoveTheListIntoTheDetails)
{
    makeProject(20);
    ASSERT_FALSE(HasFatalFailure());
    makeCurrent(0);
    // Together with the current panel 0 this selects indices 0 to 18, which is 19 panels, and
    // leaves out the last one. Replace Selected therefore renames 19 and Replace All 20, one on
    // each side of the limit where the list moves into the details.
    for (size_t i = 1; i < 19; ++i)
        project()->currentSelectedPanelsUuids()[uuid(i)] = true;
    // One Cancel for each press. Declining the first keeps the names as they were, so the second
    // question still lists all 20 panels with SH010.
    answers = {QMessageBox::Cancel, QMessageBox::Cancel};
    setFields("SH010", "SH020");
    press("replacePushButton");
    press("replaceAllPushButton");
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_TRUE(boxes[0].text.startsWith("Panel Renaming:\n\n19 panels will be renamed."));
    EXPECT_EQ(boxes[0].informativeText.count('\n'), 19);
    EXPECT_TRUE(boxes[0].detailedText.isEmpty());
    EXPECT_EQ(boxes[1].text, "Panel Renaming:");
    EXPECT_TRUE(boxes[1].informativeText.startsWith("20 panels will be renamed."));
    EXPECT_EQ(boxes[1].detailedText.count('\n'), 20);
    EXPECT_TRUE(boxes[1].detailedText.startsWith("\"EP010_SC010_SH010_PN010\" to \"EP010_SC010_SH020_PN010\".\n"));
}

// Renaming the current panel alone asks for no confirmation, as the empty `boxes` shows. The
// search then uses the same find text and stops at panel 1, the next name that still contains
// SH010.
TEST_F(QFindReplacePanelsNameDialogTest, ReplaceAndFindRenamesTheCurrentPanelThenFindsTheNext)
{
    makeProject(3);
    ASSERT_FALSE(HasFatalFailure());
    makeCurrent(0);
    setFields("SH010", "SH020");
    press("replaceFindPushButton");
    EXPECT_EQ(names()[0], "EP010_SC010_SH020_PN010");
    EXPECT_EQ(currentIndex(), 1u);
    EXPECT_TRUE(boxes.empty());

    // A name another panel has is refused; the search still runs.
    setFields("PN020", "PN030");
    // Panel 1 would become "EP010_SC010_SH010_PN030", which panel 2 already has. The search for
    // PN020 that follows finds no other panel with that text, so its own message comes second.
    press("replaceFindPushButton");
    EXPECT_EQ(names()[1], "EP010_SC010_SH010_PN020");
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_TRUE(boxes[0].text.startsWith("Panel Rename Failed."));
    EXPECT_EQ(boxes[1].title, "Find Next");
}

TEST_F(QFindReplacePanelsNameDialogTest, WithOnePanelNoButtonDoesAnything)
{
    makeProject(1);
    ASSERT_FALSE(HasFatalFailure());
    // The text does match the single panel and the replacement differs, so a rename would show in
    // the names. Not even the "No Panel found." message may appear with one panel.
    setFields("PN010", "PN020");
    for (const char* button : {"findAllPushButton", "findNextPushButton", "replacePushButton",
                               "replaceAllPushButton", "replaceFindPushButton"})
        press(button);
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(workspace.undoQueue().empty());
    EXPECT_EQ(names(), std::vector<std::string>{"EP010_SC010_SH010_PN010"});
}

} // namespace QFindReplacePanelsNameDialogTestCases
