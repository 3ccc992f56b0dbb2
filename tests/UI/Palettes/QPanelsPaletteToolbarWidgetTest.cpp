#include "UI/Palettes/QPanelsPaletteToolbarWidget.h"

#include "../PanelProjectFixture.h"

#include <QAction>
#include <QTest>
#include <QToolButton>

namespace {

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
    EXPECT_EQ(project()->panelIdx(created), 2);

    QTest::mouseClick(toolbar.duplicateButton(PanelIncrementPanel), Qt::LeftButton);
    EXPECT_EQ(project()->panelCount(), 5u);

    // Remove moves the selection to the waste bin.
    project()->setCurrentPanelUuid(uuid(0), false, true);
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
    EXPECT_TRUE(toolbar.newMenuButton()->isVisible());
    EXPECT_FALSE(toolbar.newButton(PanelIncrementShot)->isVisible());
    EXPECT_EQ(toolbar.newButton(PanelIncrementPanel)->text(), "+PN");
    EXPECT_TRUE(toolbar.removeButton()->text().isEmpty());
    // "Shot Increment New" advances the shot number.
    const int shotBefore = manager()->utils()->getNameNumbering(project()->panel(size_t(0))->name()).shot;
    project()->setCurrentPanelUuid(uuid(0), false, true);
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
}
