// The lasso selection tool's page (offscreen): the freeform and polygonal pair.

#include "CanvasToolPageFixture.h"

#include "UI/Palettes/QCanvasToolsLassoSelectionToolWidget.h"

#include <QTest>
#include <QToolButton>

namespace QCanvasToolsLassoSelectionToolWidgetTestCases {

namespace {

using QCanvasToolsLassoSelectionToolWidgetTest = CanvasToolPageFixture;

} // namespace

// As with the hand tool's pair, clicking the checked button selects the other mode, so two clicks
// on the button in force lead from freeform to polygonal and back.
TEST_F(QCanvasToolsLassoSelectionToolWidgetTest, ClickingTheModeInForceSelectsTheOther) {
    auto* page = showPage<QCanvasToolsLassoSelectionToolWidget>(CanvasToolSelectLasso);
    ASSERT_NE(page, nullptr);
    auto* freeform = child<QToolButton>(page, "freeformToolButton");
    auto* polygonal = child<QToolButton>(page, "polygonalToolButton");
    EXPECT_EQ(tools->lassoSettings(), CanvasToolLassoFreeform);
    EXPECT_TRUE(freeform->isChecked());
    EXPECT_FALSE(polygonal->isChecked());

    // Freeform is checked at this point, so its click must store polygonal and move the check mark
    // with it.
    QTest::mouseClick(freeform, Qt::LeftButton);
    EXPECT_EQ(tools->lassoSettings(), CanvasToolLassoPolygonal);
    EXPECT_FALSE(freeform->isChecked());
    EXPECT_TRUE(polygonal->isChecked());

    QTest::mouseClick(polygonal, Qt::LeftButton);
    EXPECT_EQ(tools->lassoSettings(), CanvasToolLassoFreeform);
    EXPECT_TRUE(freeform->isChecked());
    EXPECT_FALSE(polygonal->isChecked());
}

TEST_F(QCanvasToolsLassoSelectionToolWidgetTest, ShowsTheStoredModeAndKeepsTheButtonsForAModeOutsideThePair) {
    auto* page = showPage<QCanvasToolsLassoSelectionToolWidget>(CanvasToolSelectLasso);
    ASSERT_NE(page, nullptr);
    auto* freeform = child<QToolButton>(page, "freeformToolButton");
    auto* polygonal = child<QToolButton>(page, "polygonalToolButton");

    // The mode is set behind the page's back, so the buttons follow at the next updateUI().
    // Showing polygonal also makes the state differ from the starting one, which the second half
    // of the test relies on.
    tools->setLassoSettings(CanvasToolLassoPolygonal);
    page->updateUI();
    EXPECT_FALSE(freeform->isChecked());
    EXPECT_TRUE(polygonal->isChecked());
    EXPECT_EQ(tools->lassoSettings(), CanvasToolLassoPolygonal);

    // 2 lies outside the pair. Polygonal stays checked from the refresh before, which tells
    // keeping the buttons apart from falling back to freeform, and the refresh leaves the stored 2
    // alone.
    tools->setLassoSettings(CanvasToolLassoMode(2));
    page->updateUI();
    EXPECT_FALSE(freeform->isChecked());
    EXPECT_TRUE(polygonal->isChecked());
    EXPECT_EQ(int(tools->lassoSettings()), 2);
}

} // namespace QCanvasToolsLassoSelectionToolWidgetTestCases
