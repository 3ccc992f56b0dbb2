// The panel naming scheme dialog and its Project menu entry: what it shows
// for the project's settings, what it returns, the schemes it refuses, and
// what the entry stores after the "Rename Panels." question.

#include "UI/Dialogs/QDocumentSettingsDialog.h"

#include "../PanelProjectFixture.h"
#include "App/App/ProjectPanelManagerUtils.h"
#include "UI/Workspaces/QWorkspaceMenuBar.h"
#include "UI/Workspaces/QWorkspaceProjectMenu.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

#include <functional>
#include <string>

namespace QDocumentSettingsDialogTestCases {

namespace {

// Finds a named child widget and records its name if it is missing. EXPECT is used because the
// ASSERT macros need a function returning void.
template <class T>
T* child(QObject& owner, const QString& name) {
    T* found = owner.findChild<T*>(name);
    EXPECT_NE(found, nullptr) << name.toStdString();
    return found;
}

// Starts each test with a one-panel project that is not marked as changed.
class DocumentSettingsDialogTest : public PanelProjectFixture {
protected:
    void SetUp() override {
        PanelProjectFixture::SetUp();
        makeProject(1);
        // A fatal failure inside makeProject returns only from that function. Asserting here ends
        // SetUp as well, and gtest then skips the test body.
        ASSERT_FALSE(HasFatalFailure());
        // Cleared last, so that a mark seen later comes from the test's own steps.
        project()->setChangedSinceSave(false);
    }
    // Looks for the entry by its visible text, in the submenus one level below the Project menu.
    // Gives null if the menu bar is of another type or has no such entry.
    QAction* namingEntry() {
        auto* bar = qobject_cast<QWorkspaceMenuBar*>(window.menuBar());
        if (!bar)
            return nullptr;
        for (QAction* action : bar->projectMenu()->actions())
            if (QMenu* sub = action->menu())
                for (QAction* inner : sub->actions())
                    if (inner->text() == "Panel &Naming...")
                        return inner;
        return nullptr;
    }
};

} // namespace

TEST_F(DocumentSettingsDialogTest, ShowsTheProjectSettingsAndReturnsThem) {
    // The rows of the lists stand for values: start 0, 1, 10; increment 1, 10, 100; padding 1 to 4
    // digits. The default padding of 3 is thus row 2. A start of 5 is not in the list, so the
    // dialog shows row 2 and returns 10 instead. In the "increment 1" case the box is disabled and
    // unticked although the project's flag is set.
    const struct {
        const char* what;
        std::string scheme;
        int start, increment, padding;
        bool inBetween;
        // What the dialog shows.
        int presetRow;
        bool customEnabled;
        int startRow, incrementRow, paddingRow;
        bool boxEnabled, boxTicked;
        // What it returns.
        int startBack;
    } cases[] = {
        {"defaults", "EP%ep_SC%sc_SH%sh_PN%pn", 10, 10, 3, true, 0, false, 2, 1, 2, true, true, 10},
        {"custom scheme", "SH%sh-%pn", 1, 100, 4, false, 1, true, 1, 2, 3, true, false, 1},
        {"increment 1", "EP%ep_SC%sc_SH%sh_PN%pn", 0, 1, 1, true, 0, false, 0, 0, 0, false, false, 0},
        {"start 5", "EP%ep_SC%sc_SH%sh_PN%pn", 5, 10, 2, true, 0, false, 2, 1, 1, true, true, 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        project()->setNamingScheme(c.scheme);
        project()->setNumSchemeStart(c.start);
        project()->setNumSchemeIncreament(c.increment);
        project()->setNumSchemePadding(c.padding);
        project()->setNumSchemeInbetweenIncreament(c.inBetween);
        // Built after the setters because the widgets are filled from the project when the dialog
        // is constructed.
        QDocumentSettingsDialog dialog(nullptr);
        EXPECT_EQ(child<QComboBox>(dialog, "panelNamingPresetComboBox")->currentIndex(), c.presetRow);
        EXPECT_EQ(child<QLineEdit>(dialog, "panelNamingCustomLineEdit")->text().toStdString(), c.scheme);
        EXPECT_EQ(child<QLineEdit>(dialog, "panelNamingCustomLineEdit")->isEnabled(), c.customEnabled);
        EXPECT_EQ(child<QLabel>(dialog, "label_3")->isEnabled(), c.customEnabled);
        EXPECT_EQ(child<QComboBox>(dialog, "panelNumberingStartingComboBox")->currentIndex(), c.startRow);
        EXPECT_EQ(child<QComboBox>(dialog, "panelNumberingIncreamentComboBox")->currentIndex(), c.incrementRow);
        EXPECT_EQ(child<QComboBox>(dialog, "panelNumberingPaddingComboBox")->currentIndex(), c.paddingRow);
        EXPECT_EQ(child<QCheckBox>(dialog, "dynamicInBetweenIncrementsCheckBox")->isEnabled(), c.boxEnabled);
        EXPECT_EQ(child<QLabel>(dialog, "dynamicInBetweenIncrementsLabel")->isEnabled(), c.boxEnabled);
        EXPECT_EQ(child<QCheckBox>(dialog, "dynamicInBetweenIncrementsCheckBox")->isChecked(), c.boxTicked);
        std::string scheme;
        dialog.nameingScheme(scheme);
        EXPECT_EQ(scheme, c.scheme);
        EXPECT_EQ(dialog.numSchemeStart(), c.startBack);
        EXPECT_EQ(dialog.numSchemeIncreament(), c.increment);
        EXPECT_EQ(dialog.numSchemePadding(), c.padding);
        // The returned flag is the tick itself, so a disabled box gives false even where the
        // project holds true.
        EXPECT_EQ(dialog.numSchemeInbetweenIncreament(), c.boxTicked);
    }
}

TEST_F(DocumentSettingsDialogTest, ListsChangeWhatIsReturnedButNotTheInBetweenBox) {
    project()->setNamingScheme("SH%sh-%pn");
    // An increment of 1 at opening is what leaves the in-between box disabled for the rest of the
    // test.
    project()->setNumSchemeIncreament(1);
    QDocumentSettingsDialog dialog(nullptr);
    child<QComboBox>(dialog, "panelNumberingIncreamentComboBox")->setCurrentIndex(2);
    child<QComboBox>(dialog, "panelNumberingPaddingComboBox")->setCurrentIndex(3);
    EXPECT_EQ(dialog.numSchemeIncreament(), 100);
    EXPECT_EQ(dialog.numSchemePadding(), 4);
    // The box keeps the state it got at opening: neither the increment of 100 nor the 4 digits
    // chosen since enables it.
    EXPECT_FALSE(child<QCheckBox>(dialog, "dynamicInBetweenIncrementsCheckBox")->isEnabled());
    EXPECT_FALSE(dialog.numSchemeInbetweenIncreament());
    // The preset entry replaces what was typed and locks the field.
    child<QComboBox>(dialog, "panelNamingPresetComboBox")->setCurrentIndex(0);
    EXPECT_EQ(child<QLineEdit>(dialog, "panelNamingCustomLineEdit")->text(), "EP%ep_SC%sc_SH%sh_PN%pn");
    EXPECT_FALSE(child<QLineEdit>(dialog, "panelNamingCustomLineEdit")->isEnabled());
    // Custom keeps the text and opens the field.
    child<QComboBox>(dialog, "panelNamingPresetComboBox")->setCurrentIndex(1);
    EXPECT_EQ(child<QLineEdit>(dialog, "panelNamingCustomLineEdit")->text(), "EP%ep_SC%sc_SH%sh_PN%pn");
    EXPECT_TRUE(child<QLineEdit>(dialog, "panelNamingCustomLineEdit")->isEnabled());
}

TEST_F(DocumentSettingsDialogTest, ASchemeWithoutThePanelNumberIsRefusedAndTheDialogStaysOpen) {
    const struct {
        const char* scheme;
        // "PN" is refused because the check wants the placeholder %pn, not just the letters.
        bool accepted;
    } cases[] = {{"", false}, {"SH%sh_", false}, {"PN", false}, {"SH%sh-%pn", true}, {"%pn", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scheme);
        // The list grows with each message box, so it is emptied to let the count below cover this
        // case alone.
        boxes.clear();
        QDocumentSettingsDialog dialog(nullptr);
        // Shown without exec, so that isVisible can tell a closed dialog from one that stayed
        // open.
        dialog.show();
        // Row 1 is the custom entry, which opens the text field for typing.
        child<QComboBox>(dialog, "panelNamingPresetComboBox")->setCurrentIndex(1);
        child<QLineEdit>(dialog, "panelNamingCustomLineEdit")->setText(c.scheme);
        child<QDialogButtonBox>(dialog, "buttonBox")->button(QDialogButtonBox::Ok)->click();
        // A dialog's result starts as Rejected, so after a refused OK it still differs from
        // Accepted.
        EXPECT_EQ(dialog.result() == QDialog::Accepted, c.accepted);
        EXPECT_EQ(dialog.isVisible(), !c.accepted);
        ASSERT_EQ(boxes.size(), c.accepted ? 0u : 1u);
        if (!c.accepted) {
            // The message has to name the placeholder that the scheme lacks.
            EXPECT_TRUE(boxes.front().text.contains("%pn"));
        }
    }
}

// Runs the entry three times: cancelled, stored with one digit of padding, and stored with more.
// Each run builds on the settings the one before it left.
TEST_F(DocumentSettingsDialogTest, TheMenuEntryStoresAfterTheQuestionAsOneUndoStep) {
    QAction* entry = namingEntry();
    ASSERT_NE(entry, nullptr);
    EXPECT_TRUE(entry->isEnabled());
    // Turned on so that a flag left alone can be told from one overwritten by the cleared box. The
    // changed mark is reset after it, in case the setter set it.
    project()->setNumSchemeInbetweenIncreament(true);
    project()->setChangedSinceSave(false);
    // The runner below captures this by reference, so each round assigns a new function and keeps
    // the same runner.
    std::function<void(QDialog&)> fill;
    workspace.setDialogRunner([&](QDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), g_customApplication->appName() + ": Project Settings");
        fill(dialog);
        // Reports acceptance without a click on OK, so the menu entry goes straight on to its
        // question.
        return int(QDialog::Accepted);
    });

    // Cancel in the question stores nothing and leaves the project unmarked.
    fill = [](QDialog& dialog) {
        dialog.findChild<QComboBox*>("panelNamingPresetComboBox")->setCurrentIndex(1);
        dialog.findChild<QLineEdit*>("panelNamingCustomLineEdit")->setText("SH%sh-%pn");
    };
    // The reply given to the question that follows the dialog.
    answers = {QMessageBox::Cancel};
    entry->trigger();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes.front().title, "Rename Panels.");
    EXPECT_EQ(boxes.front().text, "Existing Panels will NOT be renamed.\n\nDo you wish to continue?");
    EXPECT_EQ(project()->namingScheme(), "EP%ep_SC%sc_SH%sh_PN%pn");
    EXPECT_FALSE(project()->changedSinceSave());
    EXPECT_TRUE(workspace.undoQueue().empty());

    // OK stores; with 1 digit of padding the in-between flag stays as it was.
    fill = [](QDialog& dialog) {
        dialog.findChild<QComboBox*>("panelNamingPresetComboBox")->setCurrentIndex(1);
        dialog.findChild<QLineEdit*>("panelNamingCustomLineEdit")->setText("SH%sh-%pn");
        dialog.findChild<QComboBox*>("panelNumberingStartingComboBox")->setCurrentIndex(1);
        dialog.findChild<QComboBox*>("panelNumberingIncreamentComboBox")->setCurrentIndex(2);
        dialog.findChild<QComboBox*>("panelNumberingPaddingComboBox")->setCurrentIndex(0);
        dialog.findChild<QCheckBox*>("dynamicInBetweenIncrementsCheckBox")->setChecked(false);
    };
    answers = {QMessageBox::Ok};
    entry->trigger();
    EXPECT_EQ(project()->namingScheme(), "SH%sh-%pn");
    EXPECT_EQ(project()->numSchemeStart(), 1);
    EXPECT_EQ(project()->numSchemeIncreament(), 100);
    EXPECT_EQ(project()->numSchemePadding(), 1);
    // Still true although the box was cleared: with padding row 0, one digit, the entry does not
    // store the flag.
    EXPECT_TRUE(project()->numSchemeInbetweenIncreament());
    EXPECT_TRUE(project()->changedSinceSave());
    // The scheme, start, increment and padding were all stored, yet they form a single undo step.
    ASSERT_EQ(workspace.undoQueue().size(), 1u);
    // Start 1 with one digit fills both placeholders of "SH%sh-%pn" with 1.
    EXPECT_EQ(ProjectPanelManagerUtils(project()).firstPanelName(), "SH1-1");

    // With 2 digits the flag is stored too; undo brings the scheme back.
    fill = [](QDialog& dialog) {
        dialog.findChild<QComboBox*>("panelNamingPresetComboBox")->setCurrentIndex(0);
        dialog.findChild<QComboBox*>("panelNumberingStartingComboBox")->setCurrentIndex(2);
        dialog.findChild<QComboBox*>("panelNumberingIncreamentComboBox")->setCurrentIndex(1);
        dialog.findChild<QComboBox*>("panelNumberingPaddingComboBox")->setCurrentIndex(2);
        dialog.findChild<QCheckBox*>("dynamicInBetweenIncrementsCheckBox")->setChecked(false);
    };
    answers = {QMessageBox::Ok};
    entry->trigger();
    EXPECT_FALSE(project()->numSchemeInbetweenIncreament());
    // Start 10 in three digits, padding row 2, gives 010 for every placeholder of the preset.
    EXPECT_EQ(ProjectPanelManagerUtils(project()).firstPanelName(), "EP010_SC010_SH010_PN010");
    // Takes back the second store only, so the scheme returns to the custom one and not to the
    // preset the project began with.
    workspace.undoCommand();
    EXPECT_EQ(project()->namingScheme(), "SH%sh-%pn");
}

} // namespace QDocumentSettingsDialogTestCases
