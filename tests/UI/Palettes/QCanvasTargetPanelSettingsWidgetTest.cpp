// The target panels and layers choice (offscreen): each button writes the
// shared settings, the layer row follows the panels choice, and values out
// of range check nothing.

#include "ToolPalettesFixture.h"

#include "UI/Palettes/QCanvasTargetPanelSettingsWidget.h"

#include <QTest>
#include <QToolButton>

namespace QCanvasTargetPanelSettingsWidgetTestCases {

namespace {

// Clicks the target panel and target layer buttons and checks each result in two places: the
// shared tools settings and the checked or enabled state of the child widgets. The fixture builds
// a new widget for each test once the base fixture is set up, then refreshes it so that the
// buttons show the stored settings. Settings changed directly on the tools object are followed by
// updateUI before the buttons are read.
class QCanvasTargetPanelSettingsWidgetTest : public ToolPalettesFixture {
protected:
    void SetUp() override {
        ToolPalettesFixture::SetUp();
        widget = std::make_unique<QCanvasTargetPanelSettingsWidget>(nullptr);
        widget->show();
        widget->updateUI();
    }
    void TearDown() override {
        // Destroyed here rather than left to the member's destructor, which would run only after
        // the base fixture has been torn down.
        widget.reset();
        ToolPalettesFixture::TearDown();
    }
    std::unique_ptr<QCanvasTargetPanelSettingsWidget> widget;
};

} // namespace

TEST_F(QCanvasTargetPanelSettingsWidgetTest, ClickingACheckedButtonSwitchesToTheOtherChoice) {
    // The clicks below toggle, so their results depend on this starting choice; the test stops
    // here if it differs.
    ASSERT_TRUE(child<QToolButton>(widget.get(), "targetPanelsPanelCurrentToolButton")->isChecked());
    EXPECT_FALSE(child<QWidget>(widget.get(), "targetPanelsLayerWidget")->isEnabled());

    // This button is already checked, and clicking it moves the choice to its partner instead of
    // keeping it.
    QTest::mouseClick(child<QToolButton>(widget.get(), "targetPanelsPanelCurrentToolButton"), Qt::LeftButton);
    EXPECT_EQ(tools->targetPanelsMode(), CanvasToolTargetSelectedPanels);
    EXPECT_FALSE(child<QToolButton>(widget.get(), "targetPanelsPanelCurrentToolButton")->isChecked());
    EXPECT_TRUE(child<QToolButton>(widget.get(), "targetPanelsPanelSelectedToolButton")->isChecked());
    EXPECT_TRUE(child<QWidget>(widget.get(), "targetPanelsLayerWidget")->isEnabled());

    QTest::mouseClick(child<QToolButton>(widget.get(), "targetPanelsLayerSelectedToolButton"), Qt::LeftButton);
    EXPECT_EQ(tools->targetPanelsLayersMode(), CanvasToolTargetSelectedLayers);
    EXPECT_FALSE(child<QToolButton>(widget.get(), "targetPanelsLayerCurrentToolButton")->isChecked());
    // The same button again: the first click chose the selected layers, the second returns to the
    // current layer.
    QTest::mouseClick(child<QToolButton>(widget.get(), "targetPanelsLayerSelectedToolButton"), Qt::LeftButton);
    EXPECT_EQ(tools->targetPanelsLayersMode(), CanvasToolTargetCurrentLayer);
    EXPECT_TRUE(child<QToolButton>(widget.get(), "targetPanelsLayerCurrentToolButton")->isChecked());

    QTest::mouseClick(child<QToolButton>(widget.get(), "targetPanelsPanelSelectedToolButton"), Qt::LeftButton);
    EXPECT_EQ(tools->targetPanelsMode(), CanvasToolTargetCurrentPanel);
    EXPECT_FALSE(child<QWidget>(widget.get(), "targetPanelsLayerWidget")->isEnabled());
    EXPECT_TRUE(child<QToolButton>(widget.get(), "targetPanelsLayerCurrentToolButton")->isChecked()) << "the disabled row still shows its value";
}

TEST_F(QCanvasTargetPanelSettingsWidgetTest, ValuesOutOfRangeCheckNeitherButton) {
    // SetUp has already refreshed the widget from valid settings, so updateUI must actively clear
    // a checked button, not merely avoid checking one.
    tools->setTargetPanelsMode(CanvasToolTargetPanelsMode(7));
    tools->setTargetPanelsLayersMode(CanvasToolTargetPanelsLayersMode(-1));
    widget->updateUI();
    EXPECT_FALSE(child<QToolButton>(widget.get(), "targetPanelsPanelCurrentToolButton")->isChecked());
    EXPECT_FALSE(child<QToolButton>(widget.get(), "targetPanelsPanelSelectedToolButton")->isChecked());
    EXPECT_FALSE(child<QWidget>(widget.get(), "targetPanelsLayerWidget")->isEnabled());
    EXPECT_FALSE(child<QToolButton>(widget.get(), "targetPanelsLayerCurrentToolButton")->isChecked());
    EXPECT_FALSE(child<QToolButton>(widget.get(), "targetPanelsLayerSelectedToolButton")->isChecked());
}

} // namespace QCanvasTargetPanelSettingsWidgetTestCases
