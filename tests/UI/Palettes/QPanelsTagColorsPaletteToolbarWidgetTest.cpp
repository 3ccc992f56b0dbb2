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
    EXPECT_EQ(workspace.undoQueue().size(), 4u);
    workspace.undoCommand();
    workspace.undoCommand();
    EXPECT_EQ(colourOf(2), PanelTagColorNone);
}

} // namespace QPanelsTagColorsPaletteToolbarWidgetTestCases
