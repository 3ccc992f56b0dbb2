// The gradient tool's option page (offscreen): the opacity pairs' scales,
// the swatches bound to the tool settings' colours, "From Current", the
// switches, and nothing shown while hidden.

#include "ToolPalettesFixture.h"

#include "UI/Palettes/QCanvasToolsGradientToolWidget.h"
#include "UI/Palettes/QCanvasToolsPaletteWidget.h"
#include "UI/Palettes/QColorSwatchWidget.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QSlider>
#include <QTest>
#include <QToolButton>

namespace QCanvasToolsGradientToolWidgetTestCases {

namespace {

// Makes the gradient tool current before the palette is built and shown, so that its option page
// is the visible one. The tests then drive the page's child widgets by object name and read the
// results back through tools.
class QCanvasToolsGradientToolWidgetTest : public ToolPalettesFixture {
protected:
    void SetUp() override {
        ToolPalettesFixture::SetUp();
        tools->setCurrentTool(CanvasToolGradient);
        palette = std::make_unique<QCanvasToolsPaletteWidget>(nullptr);
        app->addPaletteWidget(palette.get());
        palette->show();
        // The cast gives null if the palette keeps a page of another class for this tool, which
        // the first assertion catches. Visibility is asserted too, because a hidden page ignores
        // updateUI() and the tests would then read stale controls.
        page = dynamic_cast<QCanvasToolsGradientToolWidget*>(palette->page(CanvasToolGradient));
        ASSERT_NE(page, nullptr);
        ASSERT_TRUE(page->isVisible());
    }
    void TearDown() override {
        // The app was given the raw pointer, so the palette goes before the base class takes down
        // what it set up.
        palette.reset();
        ToolPalettesFixture::TearDown();
    }

    std::unique_ptr<QCanvasToolsPaletteWidget> palette;
    // Borrowed from palette and not to be used after palette.reset().
    QCanvasToolsGradientToolWidget* page = nullptr;
};

} // namespace

TEST_F(QCanvasToolsGradientToolWidgetTest, OpacityPairsStoreFractionsAndShowEachOther) {
    struct Pair {
        const char* slider;
        const char* spin;
        // A pointer to the getter lets one loop body check both settings; it is called on the
        // tools object as (tools.get()->*p.get)().
        const float& (CanvasToolsSettings::*get)() const;
    };
    const Pair pairs[] = {
        {"opacityAHorizontalSlider", "opacityADoubleSpinBox", &CanvasToolsSettings::gradientOpacityA},
        {"opacityBHorizontalSlider", "opacityBDoubleSpinBox", &CanvasToolsSettings::gradientOpacityB}};
    for (const Pair& p : pairs) {
        auto* slider = child<QSlider>(page, p.slider);
        auto* spin = child<QDoubleSpinBox>(page, p.spin);
        EXPECT_EQ(slider->value(), 100) << p.slider;
        EXPECT_DOUBLE_EQ(spin->value(), 100.0) << p.spin;

        spin->setValue(37.5);
        EXPECT_FLOAT_EQ((tools.get()->*p.get)(), 0.375f) << p.spin;
        // The stored 0.375 is 37.5 percent, and the whole-number slider cuts it to 37. Moving the
        // slider must not count as an edit: written back, it would store 0.37 and pull the spin
        // box down to 37.
        EXPECT_EQ(slider->value(), 37);
        EXPECT_DOUBLE_EQ(spin->value(), 37.5);

        // At zero the two controls disagree on purpose. The slider stops at 1 while the setting
        // and the spin box stay at 0; a write from the clamped slider would turn the setting into
        // 0.01.
        spin->setValue(0);
        EXPECT_FLOAT_EQ((tools.get()->*p.get)(), 0.0f) << p.spin;
        EXPECT_EQ(slider->value(), 1) << "the slider cannot go below 1";
        EXPECT_DOUBLE_EQ(spin->value(), 0.0);

        // The slider already stands at 1, and QSlider reports a value only when it changes. Going
        // to 50 first makes the step to 1 a real change, which stores 1 / 100 = 0.01.
        slider->setValue(50);
        slider->setValue(1);
        EXPECT_FLOAT_EQ((tools.get()->*p.get)(), 0.01f) << p.slider;
        EXPECT_DOUBLE_EQ(spin->value(), 1.0);
    }
    // 0.999 is 99.9 percent: the spin box keeps the decimal, while the slider cuts it to 99
    // instead of rounding up to 100.
    tools->setGradientOpacityA(0.999f);
    page->updateUI();
    EXPECT_EQ(child<QSlider>(page, "opacityAHorizontalSlider")->value(), 99);
    EXPECT_NEAR(child<QDoubleSpinBox>(page, "opacityADoubleSpinBox")->value(), 99.9, 1e-9);
}

TEST_F(QCanvasToolsGradientToolWidgetTest, SwatchesShareTheSettingsColoursAndFromCurrentCopiesTheToolColour) {
    // These compare addresses, not colours: the swatch and the settings must share one object, so
    // that a new stored colour needs no copying to the swatch.
    EXPECT_EQ(page->colorASwatch()->color(), tools->gradientColorAPtr());
    EXPECT_EQ(page->colorBSwatch()->color(), tools->gradientColorBPtr());
    tools->setCurrentToolColorRGB(G3D::Color3(0.2f, 0.4f, 0.6f));
    // Emptied after the tool colour was set, so that the check below hears just what the click
    // causes.
    workspace->heard.clear();
    QTest::mouseClick(child<QToolButton>(page, "fromCurrentColorAToolButton"), Qt::LeftButton);
    EXPECT_EQ(tools->gradientColorA(), G3D::Color3(0.2f, 0.4f, 0.6f));
    EXPECT_EQ(tools->gradientColorB(), G3D::Color3(0, 1, 0)) << "B untouched";
    EXPECT_TRUE(workspace->heard.empty()) << "no other palette is told";
    EXPECT_TRUE(workspace->viewportUpdates.empty());
    // The swatch shows the colour at once.
    const QImage shown = page->colorASwatch()->grab().toImage();
    // The centre pixel keeps clear of any frame drawn at the edge. One step of an 8-bit channel is
    // about 0.004, so the tolerance of 0.01 allows two of them.
    const QColor centre = shown.pixelColor(shown.width() / 2, shown.height() / 2);
    EXPECT_NEAR(centre.redF(), 0.2, 0.01);
    EXPECT_NEAR(centre.greenF(), 0.4, 0.01);
    EXPECT_NEAR(centre.blueF(), 0.6, 0.01);
    QTest::mouseClick(child<QToolButton>(page, "fromCurrentColorBToolButton"), Qt::LeftButton);
    EXPECT_EQ(tools->gradientColorB(), G3D::Color3(0.2f, 0.4f, 0.6f));
}

TEST_F(QCanvasToolsGradientToolWidgetTest, SwitchesWriteOnlyTheirOptionAndAHiddenPageShowsNothing) {
    EXPECT_TRUE(child<QCheckBox>(page, "livePreviewCheckBox")->isChecked());
    EXPECT_FALSE(child<QCheckBox>(page, "behindCheckBox")->isChecked());
    EXPECT_TRUE(child<QCheckBox>(page, "newLayerCheckBox")->isChecked());
    // Each click flips its box from the state checked above: on, off, on becomes off, on, off.
    QTest::mouseClick(child<QCheckBox>(page, "livePreviewCheckBox"), Qt::LeftButton);
    QTest::mouseClick(child<QCheckBox>(page, "behindCheckBox"), Qt::LeftButton);
    QTest::mouseClick(child<QCheckBox>(page, "newLayerCheckBox"), Qt::LeftButton);
    EXPECT_FALSE(tools->gradientInteractivePreview());
    EXPECT_TRUE(tools->gradientBehind());
    EXPECT_FALSE(tools->gradientNewLayer());
    EXPECT_FLOAT_EQ(tools->gradientOpacityA(), 1.0f);
    EXPECT_TRUE(workspace->viewportUpdates.empty()) << "the view is not redrawn";

    // The click above left the behind box checked. The stored value now turns false, so an update
    // that ignored visibility would uncheck the box.
    page->hide();
    tools->setGradientBehind(false);
    tools->setGradientOpacityB(0.25f);
    page->updateUI();
    EXPECT_TRUE(child<QCheckBox>(page, "behindCheckBox")->isChecked()) << "unchanged while hidden";
    page->show();
    // The refresh after showing picks up both values changed meanwhile; the opacity 0.25 becomes
    // 25 on the slider.
    page->updateUI();
    EXPECT_FALSE(child<QCheckBox>(page, "behindCheckBox")->isChecked());
    EXPECT_EQ(child<QSlider>(page, "opacityBHorizontalSlider")->value(), 25);
}

} // namespace QCanvasToolsGradientToolWidgetTestCases
