/*
 * Drives the tag colour toolbar on a project built by the fixture, in both directions. Clicks on
 * colour buttons and menu actions write a tag into the project settings for the selected panels,
 * and updateUI reads the current panel's tag back into the checked states and the menu button's
 * icon. A tag written straight into the settings shows only after updateUI, so the tests call it
 * after such a change. Undo steps are counted on the fixture's workspace.
 */
#include "UI/Palettes/QPanelsTagColorsPaletteToolbarWidget.h"

#include "../PanelProjectFixture.h"
#include "Core/ProjectSettings.h"

#include <QAction>
#include <QTest>
#include <QToolButton>

namespace QPanelsTagColorsPaletteToolbarWidgetTestCases {

namespace {

class QPanelsTagColorsPaletteToolbarWidgetTest : public PanelProjectFixture {
protected:
    // Starts from None, so a panel for which the lookup writes no colour reads as untagged.
    PanelTagColor colourOf(size_t index)
    {
        PanelTagColor colour = PanelTagColorNone;
        project()->settings()->panelTagColor(uuid(index), colour);
        return colour;
    }
};

} // namespace

TEST_F(QPanelsTagColorsPaletteToolbarWidgetTest, ButtonsShowTheCurrentPanelAndSetEverySelectedOne)
{
    makeProject(3);
    QPanelsTagColorsPaletteToolbarWidget toolbar(nullptr);
    project()->setCurrentPanelUuid(uuid(0), false, true);
    // Panel 2 joins the selection while panel 1 stays out, so panel 1 can show that a click leaves
    // other panels alone.
    project()->currentSelectedPanelsUuids()[uuid(2)] = true;
    project()->settings()->setPanelTagColor(uuid(0), PanelTagColorBlue);
    toolbar.updateUI();
    EXPECT_TRUE(toolbar.colourButton(PanelTagColorBlue)->isChecked());
    EXPECT_FALSE(toolbar.colourButton(PanelTagColorGreen)->isChecked());

    QTest::mouseClick(toolbar.colourButton(PanelTagColorGreen), Qt::LeftButton);
    EXPECT_EQ(colourOf(0), PanelTagColorGreen);
    EXPECT_EQ(colourOf(2), PanelTagColorGreen);
    EXPECT_EQ(colourOf(1), PanelTagColorNone);
    EXPECT_TRUE(toolbar.colourButton(PanelTagColorGreen)->isChecked());
    EXPECT_FALSE(toolbar.colourButton(PanelTagColorBlue)->isChecked());

    // The checked button again clears the tag.
    QTest::mouseClick(toolbar.colourButton(PanelTagColorGreen), Qt::LeftButton);
    EXPECT_EQ(colourOf(0), PanelTagColorNone);
    EXPECT_EQ(colourOf(2), PanelTagColorNone);
    EXPECT_TRUE(toolbar.menuAction(PanelTagColorNone)->isChecked());

    // The menu sets the colour again as a new step, even when it is the same.
    toolbar.menuAction(PanelTagColorRed)->trigger();
    toolbar.menuAction(PanelTagColorRed)->trigger();
    EXPECT_EQ(colourOf(2), PanelTagColorRed);
    // Four steps: the green click, the click that cleared it, and one for each of the two red
    // triggers.
    EXPECT_EQ(workspace.undoQueue().size(), 4u);
    // Two undos take back both red steps and land on the cleared state. Had the second trigger
    // been merged into the first, they would reach back to green.
    workspace.undoCommand();
    workspace.undoCommand();
    EXPECT_EQ(colourOf(2), PanelTagColorNone);
}

// The menu button takes the current panel's icon at every panel change:
// the same icon each time, so the style's pixmap cache gains no entry for
// each change.
TEST_F(QPanelsTagColorsPaletteToolbarWidgetTest, PanelChangesKeepTheMenuButtonsIcon)
{
    makeProject(2);
    QPanelsTagColorsPaletteToolbarWidget toolbar(nullptr);
    project()->settings()->setPanelTagColor(uuid(1), PanelTagColorRed);
    project()->setCurrentPanelUuid(uuid(0), false, true);
    toolbar.updateUI();
    // A QIcon built anew gets a new cache key, so equal keys from two calls mean that the same
    // icon is handed out again.
    EXPECT_EQ(QPanelsTagColorsPaletteToolbarWidget::tagColorIcon(PanelTagColorRed).cacheKey(),
              QPanelsTagColorsPaletteToolbarWidget::tagColorIcon(PanelTagColorRed).cacheKey());
    const qint64 none = QPanelsTagColorsPaletteToolbarWidget::tagColorIcon(PanelTagColorNone).cacheKey();
    QToolButton* menu = toolbar.findChild<QToolButton*>("panelTagMenuToolButton");
    ASSERT_NE(menu, nullptr);
    for (int i = 0; i < 3; ++i) {
        project()->setCurrentPanelUuid(uuid(1), false, true);
        toolbar.updateUI();
        EXPECT_EQ(menu->icon().cacheKey(), QPanelsTagColorsPaletteToolbarWidget::tagColorIcon(PanelTagColorRed).cacheKey());
        project()->setCurrentPanelUuid(uuid(0), false, true);
        toolbar.updateUI();
        EXPECT_EQ(menu->icon().cacheKey(), none);
    }
}

} // namespace QPanelsTagColorsPaletteToolbarWidgetTestCases
