// The hand tool's page (offscreen): the pan and rotate pair.

#include "CanvasToolPageFixture.h"

#include "UI/Palettes/QCanvasToolsHandToolWidget.h"

#include <QTest>
#include <QToolButton>

namespace QCanvasToolsHandToolWidgetTestCases {

namespace {

using QCanvasToolsHandToolWidgetTest = CanvasToolPageFixture;

} // namespace

// The two buttons act as one switch: a click on the checked one moves to the other mode, where an
// ordinary exclusive group would ignore it.
TEST_F(QCanvasToolsHandToolWidgetTest, ClickingTheModeInForceSelectsTheOther) {
    auto* page = showPage<QCanvasToolsHandToolWidget>(CanvasToolHand);
    ASSERT_NE(page, nullptr);
    auto* pan = child<QToolButton>(page, "modePanToolButton");
    auto* rotate = child<QToolButton>(page, "modeRotateToolButton");
    EXPECT_TRUE(pan->isChecked());
    EXPECT_FALSE(rotate->isChecked());

    QTest::mouseClick(pan, Qt::LeftButton);
    EXPECT_EQ(tools->handMode(), CanvasToolHandRotate);
    EXPECT_FALSE(pan->isChecked());
    EXPECT_TRUE(rotate->isChecked());

    QTest::mouseClick(rotate, Qt::LeftButton);
    EXPECT_EQ(tools->handMode(), CanvasToolHandPan);
    EXPECT_TRUE(pan->isChecked());
    EXPECT_FALSE(rotate->isChecked());

    // Pan was reached by clicking this time, not by the starting state, and the unchecked button
    // now selects its own mode.
    QTest::mouseClick(rotate, Qt::LeftButton);
    EXPECT_EQ(tools->handMode(), CanvasToolHandRotate);
    EXPECT_TRUE(rotate->isChecked());
    EXPECT_FALSE(pan->isChecked());
}

TEST_F(QCanvasToolsHandToolWidgetTest, ShowsTheStoredModeAndKeepsTheButtonsForAModeOutsideThePair) {
    auto* page = showPage<QCanvasToolsHandToolWidget>(CanvasToolHand);
    ASSERT_NE(page, nullptr);
    auto* pan = child<QToolButton>(page, "modePanToolButton");
    auto* rotate = child<QToolButton>(page, "modeRotateToolButton");

    // Changed elsewhere while the page was hidden.
    palette->hide();
    tools->setHandMode(CanvasToolHandRotate);
    // The stored mode is already rotate here, so the checked pan button proves that the hidden
    // page skipped the refresh.
    page->updateUI();
    EXPECT_TRUE(pan->isChecked()) << "a hidden page is not refreshed";
    palette->show();
    // Refreshing the palette is enough to bring its visible page up to date.
    palette->updateUI();
    EXPECT_FALSE(pan->isChecked());
    EXPECT_TRUE(rotate->isChecked());

    // 7 is neither pan nor rotate. The buttons keep the rotate state of the last refresh, and the
    // odd value stays stored until the user clicks.
    tools->setHandMode(CanvasToolHandMode(7));
    page->updateUI();
    EXPECT_FALSE(pan->isChecked());
    EXPECT_TRUE(rotate->isChecked());
    EXPECT_EQ(int(tools->handMode()), 7) << "showing writes nothing back";
}

} // namespace QCanvasToolsHandToolWidgetTestCases
