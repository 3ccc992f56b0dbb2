// The eyedropper's page (offscreen): both boxes store at once and show the
// stored values.

#include "CanvasToolPageFixture.h"

#include "UI/Palettes/QCanvasToolsEyedropperToolWidget.h"

#include <QCheckBox>
#include <QTest>

namespace QCanvasToolsEyedropperToolWidgetTestCases {

namespace {

using QCanvasToolsEyedropperToolWidgetTest = CanvasToolPageFixture;

} // namespace

// Both boxes start out checked, so a single click on each must turn its own setting off.
TEST_F(QCanvasToolsEyedropperToolWidgetTest, EachBoxStoresAtOnceAndShowsTheStoredValue) {
    auto* page = showPage<QCanvasToolsEyedropperToolWidget>(CanvasToolEyedropper);
    ASSERT_NE(page, nullptr);
    auto* visible = child<QCheckBox>(page, "eyedropperVisibleLayersCheckBox");
    auto* background = child<QCheckBox>(page, "eyedropperCompositeBackgroundColorCheckBox");
    EXPECT_TRUE(visible->isChecked());
    EXPECT_TRUE(background->isChecked());

    // Both settings are read after each click, so a box that stored into the other one's setting
    // would fail here: the first click may clear only the visible layers value.
    QTest::mouseClick(visible, Qt::LeftButton);
    EXPECT_FALSE(tools->eyedropperAllVisibleLayers());
    EXPECT_TRUE(tools->eyedropperCompositeBackgroundColor());
    QTest::mouseClick(background, Qt::LeftButton);
    EXPECT_FALSE(tools->eyedropperCompositeBackgroundColor());
    EXPECT_FALSE(tools->eyedropperAllVisibleLayers());

    // Here the setting changes without a click, and updateUI() has to carry it to the box. The
    // background value is still false and must stay unchecked.
    tools->setEyedropperAllVisibleLayers(true);
    page->updateUI();
    EXPECT_TRUE(visible->isChecked());
    EXPECT_FALSE(background->isChecked());
}

} // namespace QCanvasToolsEyedropperToolWidgetTestCases
