/*
 * Checks the row of panel buttons on its own, outside the palette, against a real project. Clicks
 * and triggered actions go through the toolbar to the project, and the tests read the outcome from
 * the project's panels, the buttons' texts and styles and the naming windows. The display options
 * are set first and then applied with updateUI(). Each toolbar is local to its test, so it is gone
 * before the fixture takes the project down.
 */
#include "UI/Palettes/QPanelsPaletteToolbarWidget.h"

#include "../PanelProjectFixture.h"
#include "UI/Dialogs/QFindReplacePanelsNameDialog.h"
#include "UI/Dialogs/QSetPanelsNameDialog.h"
#include "UI/QCustomApplication.h"

#include <QAction>
#include <QTest>
#include <QToolButton>

namespace QPanelsPaletteToolbarWidgetTestCases {

namespace {

// Adds nothing to the project fixture; it gives these tests a suite name of their own.
class QPanelsPaletteToolbarWidgetTest : public PanelProjectFixture {};

} // namespace

TEST_F(QPanelsPaletteToolbarWidgetTest, ButtonsForwardTheSelectionToThePanelManager)
{
    makeProject(3);
    QPanelsPaletteToolbarWidget toolbar(nullptr);
    toolbar.show();
    project()->setCurrentPanelUuid(uuid(1), false, true);

    QTest::mouseClick(toolbar.newButton(PanelIncrementPanel), Qt::LeftButton);
    ASSERT_EQ(project()->panelCount(), 4u);
    const std::string created = project()->currentPanelUuid();
    // The new panel goes right after the current one at index 1 and becomes current itself, which
    // is why the duplicate below is made from it.
    EXPECT_EQ(project()->panelIdx(created), 2);

    QTest::mouseClick(toolbar.duplicateButton(PanelIncrementPanel), Qt::LeftButton);
    EXPECT_EQ(project()->panelCount(), 5u);

    // Remove moves the selection to the waste bin.
    project()->setCurrentPanelUuid(uuid(0), false, true);
    // Kept before the click, so that the same panel can be looked up afterwards; panelIdx() gives
    // -1 for a uuid that is no longer among the panels.
    const std::string removed = uuid(0);
    QTest::mouseClick(toolbar.removeButton(), Qt::LeftButton);
    EXPECT_EQ(project()->panelCount(), 4u);
    EXPECT_EQ(project()->panelIdx(removed), -1);
}

TEST_F(QPanelsPaletteToolbarWidgetTest, DisplayOptions)
{
    makeProject(2);
    QPanelsPaletteToolbarWidget toolbar(nullptr);
    toolbar.show();
    toolbar.setShowAsButtonMenus(true);
    toolbar.setShowAsButtonAbbreviations(true);
    toolbar.updateUI();
    // As menus, the single buttons are hidden, but their texts still follow the abbreviation
    // setting.
    EXPECT_TRUE(toolbar.newMenuButton()->isVisible());
    EXPECT_FALSE(toolbar.newButton(PanelIncrementShot)->isVisible());
    EXPECT_EQ(toolbar.newButton(PanelIncrementPanel)->text(), "+PN");
    // Abbreviated, Remove shows its picture alone: never a blank button.
    EXPECT_EQ(toolbar.removeButton()->toolButtonStyle(), Qt::ToolButtonIconOnly);
    EXPECT_FALSE(toolbar.removeButton()->icon().isNull());
    // "Shot Increment New" advances the shot number.
    const int shotBefore = manager()->utils()->getNameNumbering(project()->panel(size_t(0))->name()).shot;
    project()->setCurrentPanelUuid(uuid(0), false, true);
    // The action works without its button being visible, as it also serves the menu.
    toolbar.newAction(PanelIncrementShot)->trigger();
    ASSERT_EQ(project()->panelCount(), 3u);
    const std::string name = project()->currentPanel()->name();
    EXPECT_GT(manager()->utils()->getNameNumbering(name).shot, shotBefore);

    toolbar.setShowAsButtonMenus(false);
    toolbar.setShowAsButtonAbbreviations(false);
    toolbar.updateUI();
    EXPECT_EQ(toolbar.newButton(PanelIncrementPanel)->text(), "New  +PN");
    EXPECT_EQ(toolbar.duplicateButton(PanelIncrementPanel)->text(), "Duplicate  +PN");
    EXPECT_EQ(toolbar.removeButton()->text(), "Remove");
    EXPECT_EQ(toolbar.removeButton()->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
}

TEST_F(QPanelsPaletteToolbarWidgetTest, NamingToolWindowButtonsShowAndHideTheirWindows)
{
    makeProject(2);
    QPanelsPaletteToolbarWidget toolbar(nullptr);
    toolbar.show();
    toolbar.updateUI();
    const struct {
        QToolButton* button;
        QWidget* window;
    } cases[] = {
        {toolbar.setNamesButton(), g_customApplication->setPanelsNameDialog()},
        {toolbar.findReplaceButton(), g_customApplication->findReplacePanelsNameDialog()},
    };
    for (const auto& c : cases) {
        ASSERT_NE(c.window, nullptr);
        EXPECT_FALSE(c.button->icon().isNull()) << c.button->objectName().toStdString();
        EXPECT_TRUE(c.button->isVisible());
        // The windows belong to the application and outlive the toolbar, so each must be found
        // closed. The second click closes it again, which also leaves it closed for later tests.
        ASSERT_FALSE(c.window->isVisible());
        QTest::mouseClick(c.button, Qt::LeftButton);
        EXPECT_TRUE(c.window->isVisible()) << c.button->objectName().toStdString();
        // The check mark follows the window: on while it shows, off once it is hidden.
        EXPECT_TRUE(c.button->isChecked());
        QTest::mouseClick(c.button, Qt::LeftButton);
        EXPECT_FALSE(c.window->isVisible());
        EXPECT_FALSE(c.button->isChecked());
    }
    // Without the palette buttons the row hides all three.
    toolbar.setShowPaletteButtons(false);
    toolbar.updateUI();
    EXPECT_FALSE(toolbar.infoButton()->isVisible());
    EXPECT_FALSE(toolbar.setNamesButton()->isVisible());
    EXPECT_FALSE(toolbar.findReplaceButton()->isVisible());
}

} // namespace QPanelsPaletteToolbarWidgetTestCases
