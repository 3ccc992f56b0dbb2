// The panel palette: the current panel's name, tag colour and overlay texts,
// a run of typing into one text as one undo step, and the Info... button of
// the panels toolbar that shows and hides it.

#include "UI/Palettes/QPanelInformationPaletteWidget.h"

#include "../PanelProjectFixture.h"
#include "Core/ProjectSettings.h"
#include "UI/Palettes/QPaletteTabWidget.h"
#include "UI/Palettes/QPanelsPaletteToolbarWidget.h"

#include <QApplication>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QTest>
#include <QToolButton>

namespace QPanelInformationPaletteWidgetTestCases {

namespace {

// Works on the first of three panels. The palette exists before the project does and is not shown
// here, so each test decides when it first takes up the panel.
class QPanelInformationPaletteWidgetTest : public PanelProjectFixture {
protected:
    void SetUp() override
    {
        PanelProjectFixture::SetUp();
        makeProject(3);
        // A fatal check inside a helper ends only that helper. Asking here stops the setup before
        // it uses a project that was not made.
        ASSERT_FALSE(HasFatalFailure());
        project()->setCurrentPanelUuid(uuid(0), false, true);
    }
    // Finds a widget by its object name. A fatal check cannot be used in a function that returns a
    // value, so a missing widget is reported by name and null is returned.
    template <class T>
    T* child(const char* name)
    {
        T* found = palette.findChild<T*>(name);
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    QPlainTextEdit* editor() { return child<QPlainTextEdit>("textPlainTextEdit"); }
    QComboBox* types() { return child<QComboBox>("typeComboBox"); }

    QPanelInformationPaletteWidget palette;
};

} // namespace

// Until it is shown the palette stays disabled although a project is open. Showing it is enough to
// fill it, with no call to updateUI().
TEST_F(QPanelInformationPaletteWidgetTest, StartsOnDialogueAndShowsTheCurrentPanel)
{
    EXPECT_FALSE(palette.isEnabled());
    EXPECT_EQ(types()->currentIndex(), 1);
    EXPECT_EQ(types()->currentText(), "Dialogue");
    std::shared_ptr<Panel> panel = project()->panel(size_t(0));
    panel->setActionText("runs");
    panel->setDialogueText("hello");
    panel->setCameraText("pan");
    panel->setNotesText("later");
    project()->settings()->setPanelTagColor(uuid(0), PanelTagColorRed);
    palette.show();
    EXPECT_TRUE(palette.isEnabled());
    EXPECT_EQ(child<QLineEdit>("nameLineEdit")->text(), QString::fromStdString(panel->name()));
    EXPECT_EQ(editor()->toPlainText(), "hello");
    EXPECT_TRUE(child<QToolButton>("panelTagColorRedToolButton")->isChecked());
    EXPECT_FALSE(child<QToolButton>("panelTagColorGreenToolButton")->isChecked());
    // The order is that of the type box: action, dialogue, camera, notes. Dialogue, at index 1, is
    // the one chosen at the start.
    const char* texts[4] = {"runs", "hello", "pan", "later"};
    for (int type = 0; type < 4; ++type) {
        types()->setCurrentIndex(type);
        EXPECT_EQ(editor()->toPlainText(), texts[type]) << type;
    }
    // Showing a text writes nothing back.
    EXPECT_TRUE(workspace.undoQueue().empty());
}

// Keys typed in a row into one text fold into one step, and changing to another text begins a new
// one. Undo therefore takes back "go" first and then "there" as a whole.
TEST_F(QPanelInformationPaletteWidgetTest, TypingIntoOneTextIsOneUndoStep)
{
    std::shared_ptr<Panel> panel = project()->panel(size_t(0));
    panel->setDialogueText("Hi");
    palette.show();
    // The cursor goes behind the existing "Hi", so the five keys append to it and give "Hithere".
    editor()->moveCursor(QTextCursor::End);
    QTest::keyClicks(editor(), "there");
    EXPECT_EQ(panel->dialogueText(), "Hithere");
    EXPECT_EQ(workspace.undoQueue().size(), 1u);
    ASSERT_FALSE(workspace.viewportUpdates.empty());
    EXPECT_FALSE(workspace.viewportUpdates.back());

    types()->setCurrentIndex(0);
    QTest::keyClicks(editor(), "go");
    EXPECT_EQ(panel->actionText(), "go");
    EXPECT_EQ(panel->dialogueText(), "Hithere");
    EXPECT_EQ(workspace.undoQueue().size(), 2u);

    workspace.undoCommand();
    EXPECT_EQ(panel->actionText(), "");
    workspace.undoCommand();
    EXPECT_EQ(panel->dialogueText(), "Hi");
    // A single redo brings back only the older step, the dialogue.
    workspace.redoCommand();
    EXPECT_EQ(panel->dialogueText(), "Hithere");
}

// The name is committed by Return and not while typing. Return also hands the focus to the
// palette, so the field loses it and has a second occasion to rename.
TEST_F(QPanelInformationPaletteWidgetTest, ReturnInTheNameFieldRenamesThePanelOnce)
{
    palette.show();
    palette.activateWindow();
    // Keyboard focus is given only within the active window, so the focus checks depend on this
    // wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&palette));
    auto* name = child<QLineEdit>("nameLineEdit");
    name->setFocus();
    ASSERT_TRUE(name->hasFocus());
    name->selectAll();
    QTest::keyClicks(name, "Opening");
    EXPECT_NE(project()->panel(size_t(0))->name(), "Opening");
    QTest::keyClick(name, Qt::Key_Return);
    EXPECT_TRUE(palette.hasFocus());
    EXPECT_EQ(project()->panel(size_t(0))->name(), "Opening");
    EXPECT_EQ(name->text(), "Opening");
    // One rename step: the second focus change has nothing to rename.
    EXPECT_EQ(workspace.undoQueue().size(), 1u);
}

// The first panel is current from the setup and the other two are added to the selection. One
// press tags all three in one step, and pressing the checked colour again clears the tag.
TEST_F(QPanelInformationPaletteWidgetTest, ColourButtonTagsEverySelectedPanel)
{
    project()->currentSelectedPanelsUuids()[uuid(1)] = true;
    project()->currentSelectedPanelsUuids()[uuid(2)] = true;
    palette.show();
    QTest::mouseClick(child<QToolButton>("panelTagColorBlueToolButton"), Qt::LeftButton);
    for (size_t i : {0u, 1u, 2u}) {
        // The result comes back through the argument. It starts with another value than the
        // expected one, so a call that wrote nothing would fail the check.
        PanelTagColor colour = PanelTagColorNone;
        project()->settings()->panelTagColor(uuid(i), colour);
        EXPECT_EQ(colour, PanelTagColorBlue) << i;
    }
    EXPECT_EQ(workspace.undoQueue().size(), 1u);
    // Another colour replaces it; the buttons show the current panel's.
    QTest::mouseClick(child<QToolButton>("panelTagColorGreenToolButton"), Qt::LeftButton);
    EXPECT_TRUE(child<QToolButton>("panelTagColorGreenToolButton")->isChecked());
    EXPECT_FALSE(child<QToolButton>("panelTagColorBlueToolButton")->isChecked());
    // Pressing the checked one again takes the tag off.
    QTest::mouseClick(child<QToolButton>("panelTagColorGreenToolButton"), Qt::LeftButton);
    // The third panel is selected but not current, so this shows that taking the tag off also
    // reaches the whole selection. Starting from green proves that none was really written.
    PanelTagColor colour = PanelTagColorGreen;
    project()->settings()->panelTagColor(uuid(2), colour);
    EXPECT_EQ(colour, PanelTagColorNone);
}

// The text is shown first, so the empty fields afterwards come from closing the project and not
// from a palette that was never filled.
TEST_F(QPanelInformationPaletteWidgetTest, WithoutAProjectItIsDisabledAndEmpty)
{
    project()->panel(size_t(0))->setDialogueText("words");
    palette.show();
    ASSERT_EQ(editor()->toPlainText(), "words");
    workspace.closeProject(false, false);
    palette.updateUI();
    EXPECT_FALSE(palette.isEnabled());
    EXPECT_TRUE(editor()->toPlainText().isEmpty());
    EXPECT_TRUE(child<QLineEdit>("nameLineEdit")->text().isEmpty());
}

// The panels toolbar's Info... button shows the registered palette and hides
// it again.
TEST_F(QPanelInformationPaletteWidgetTest, InfoButtonOfThePanelsToolbarTogglesThePalette)
{
    // The registry is shared by the application and is offered as const only. The cast allows the
    // saved copy to be put back at the end, which also drops the entry for the palette deleted
    // here.
    auto& registry = const_cast<std::map<QString, QPaletteWidget*>&>(g_customApplication->paletteWidgets());
    const std::map<QString, QPaletteWidget*> saved = registry;
    // Created without a parent and deleted by the test itself, once no tab widget holds it any
    // more.
    auto* registered = new QPanelInformationPaletteWidget(nullptr);
    g_customApplication->addPaletteWidget(registered);
    QPanelsPaletteToolbarWidget toolbar(nullptr);
    toolbar.show();
    toolbar.updateUI();
    ASSERT_TRUE(toolbar.infoButton()->isVisible());
    QTest::mouseClick(toolbar.infoButton(), Qt::LeftButton);
    EXPECT_TRUE(g_customApplication->paletteWidgetVisible(registered));
    EXPECT_TRUE(toolbar.infoButton()->isChecked());
    EXPECT_TRUE(registered->isEnabled());
    // The button works both ways: its checked state follows whether the palette is visible.
    QTest::mouseClick(toolbar.infoButton(), Qt::LeftButton);
    EXPECT_FALSE(g_customApplication->paletteWidgetVisible(registered));
    EXPECT_FALSE(toolbar.infoButton()->isChecked());

    // The page leaves its tab widget and the palette windows are closed before the delete, so that
    // no tab is left pointing at a palette that is gone.
    if (registered->tabWidget())
        registered->tabWidget()->removePage(registered);
    g_customApplication->closeAllPaletteWindows();
    delete registered;
    registry = saved;
}

} // namespace QPanelInformationPaletteWidgetTestCases
