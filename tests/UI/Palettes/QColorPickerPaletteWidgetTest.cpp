/*
 * Checks that the colour picker palette and the shared tool colour stay in step in both
 * directions. Picks on the disc and entries in the sliders and hex fields must end up in the
 * tools' settings, while a colour stored there must show in the palette and the toolbar's swatch
 * once a notification is raised. The fixture registers its palette with the application before
 * each test, and its workspace counts the colour notifications and is given the swatch. The last
 * tests cover the palette's size and the picker and slider types kept in a workspace layout.
 */
#include "UI/Palettes/QColorPickerPaletteWidget.h"

#include "ColourTestWorkspace.h"
#include "UI/Palettes/QColorDiscPickerWidget.h"
#include "UI/Palettes/QColorWheelPickerWidget.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QSettings>
#include <QSlider>
#include <QSpinBox>
#include <QTest>

namespace QColorPickerPaletteWidgetTestCases {

namespace {

// Looks a widget up by object name. A null result is recorded with that name as a test failure,
// since ASSERT macros do not compile in a function that returns a value.
template <class T>
T* child(QObject& owner, const char* name) {
    T* found = owner.findChild<T*>(name);
    EXPECT_NE(found, nullptr) << name;
    return found;
}

// Installs the palette under its name for the test; the registry is put
// back afterwards.
class ColourPickerPaletteTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Starts from an empty map so that no palette registered earlier takes part in the updates
        // or holds the same name.
        registry() = {};
        g_customApplication->addPaletteWidget(&palette);
        workspace.swatch = &swatch;
    }
    // Runs before the members are destroyed, so the palette is out of the registry by the time it
    // goes away.
    void TearDown() override { registry() = saved; }

    // The application hands its map out as const. Casting that away lets the fixture clear and
    // restore it as a whole.
    static std::map<QString, QPaletteWidget*>& registry() {
        return const_cast<std::map<QString, QPaletteWidget*>&>(g_customApplication->paletteWidgets());
    }
    CanvasToolsSettings& tools() { return ColourTestWorkspace::tools(); }
    void chooseSliders(int type) { child<QComboBox>(palette, "sliderComboBox")->setCurrentIndex(type); }

    // Copied while the fixture is being constructed, which is before SetUp empties the map.
    // Copying it any later would save the emptied one.
    std::map<QString, QPaletteWidget*> saved = g_customApplication->paletteWidgets();
    QWorkspaceWindow window;
    ColourTestWorkspace workspace{&window};
    QCurrentColorSwatchWidget swatch{nullptr, ColourTestWorkspace::tools().currentToolColorRGBPtr(), 41, 37, 8};
    QColorPickerPaletteWidget palette;
};

} // namespace

TEST_F(ColourPickerPaletteTest, AColourPickedOnTheDiscBecomesTheToolColour) {
    palette.resize(285, 420);
    palette.show();
    QColorDiscPickerWidget* disc = palette.discPicker();
    ASSERT_TRUE(disc->isVisible());
    const int cx = disc->width() / 2, cy = disc->height() / 2;
    // A radius ten pixels inside the disc's outer edge, where a click sets the hue. A disc 210
    // pixels wide gives (210 - 10) / 2 - 10 = 90.
    const int ring = (disc->width() - 10) / 2 - 10;
    QTest::mouseClick(disc, Qt::LeftButton, {}, QPoint(cx, cy - ring));
    QTest::mouseClick(disc, Qt::LeftButton, {}, QPoint(cx, cy));

    // The click straight above the centre sets the hue to a quarter turn, and the click in the
    // centre sets saturation and value to one half each. In RGB the largest channel is then 0.5,
    // the smallest 0.5 * (1 - 0.5) = 0.25, and red lies halfway between them at 0.375.
    EXPECT_NEAR(tools().currentToolColorHSV().x, 0.25f, 1e-6);
    EXPECT_FLOAT_EQ(tools().currentToolColorHSV().y, 0.5f);
    EXPECT_FLOAT_EQ(tools().currentToolColorHSV().z, 0.5f);
    const G3D::Color3 rgb = tools().currentToolColorRGB();
    EXPECT_FLOAT_EQ(rgb.r, 0.375f);
    EXPECT_FLOAT_EQ(rgb.g, 0.5f);
    EXPECT_FLOAT_EQ(rgb.b, 0.25f);
    // The current-colour notification reached the toolbar's swatch.
    EXPECT_GE(workspace.colourChanges, 2);
    EXPECT_EQ(swatch.ownSwatch()->color(), rgb);
    EXPECT_EQ(swatch.ownSwatch()->name(), "Red: 0.38, Green: 0.50, Blue: 0.25");
}

TEST_F(ColourPickerPaletteTest, AColourSetElsewhereShowsInThePaletteAndTheSwatch) {
    chooseSliders(QColorPickerPaletteWidget::Sliders8Bit);
    palette.hide();
    // As the eyedropper does: store the colour, raise the tools notification.
    tools().setCurrentToolColorRGB(G3D::Color3(0.2f, 0.4f, 0.6f));
    g_customApplication->updateUI_toolsChanged();
    // The palette is hidden at this point and must still take the new colour. 0.2 * 255 gives 51.
    EXPECT_EQ(child<QSpinBox>(palette, "rgb8bitSliderRedSpinBox")->value(), 51);
    EXPECT_EQ(child<QSpinBox>(palette, "rgb8bitSliderGreenSpinBox")->value(), 102);
    EXPECT_EQ(child<QSpinBox>(palette, "rgb8bitSliderBlueSpinBox")->value(), 153);
    // The sliders run in percent while the boxes show 0 to 255, so 153 / 255 puts the blue slider
    // at 60.
    EXPECT_EQ(child<QSlider>(palette, "rgb8bitSliderBlueHorizontalSlider")->value(), 60);
    EXPECT_EQ(palette.discPicker()->colorHSV(), tools().currentToolColorHSV());
    EXPECT_EQ(swatch.ownSwatch()->color(), G3D::Color3(0.2f, 0.4f, 0.6f));
    EXPECT_NE(swatch.swatchWidget()->colorPatch()->styleSheet().indexOf("rgb(51, 102, 153)"), -1);

    // The classic wheel shows a hue in whole degrees; the tool keeps its own.
    child<QComboBox>(palette, "pickerComboBox")->setCurrentIndex(QColorPickerPaletteWidget::PickerWheel);
    tools().setCurrentToolColorHSV(G3D::Vector3(0.5003f, 1.0f, 1.0f));
    g_customApplication->updateUI_currentColorChanged();
    EXPECT_FLOAT_EQ(palette.wheelPicker()->colorHSV().x, 0.5f);
    // The hue 0.5003 is 180.108 degrees and the wheel shows 180. The exact comparison proves that
    // refreshing the wheel does not write its rounded hue back to the tool.
    EXPECT_EQ(tools().currentToolColorHSV().x, 0.5003f);
}

TEST_F(ColourPickerPaletteTest, EightBitValuesStoreAndSnapTheirSliders) {
    chooseSliders(QColorPickerPaletteWidget::Sliders8Bit);
    auto* spin = child<QSpinBox>(palette, "rgb8bitSliderRedSpinBox");
    auto* slider = child<QSlider>(palette, "rgb8bitSliderRedHorizontalSlider");
    spin->setValue(200);
    EXPECT_EQ(tools().currentToolColorRGB().r, 200.0f / 255.0f);
    EXPECT_EQ(spin->value(), 200);
    // 200 / 255 is 78.4 percent, and the slider takes the whole number.
    EXPECT_EQ(slider->value(), 78);
    slider->setValue(1);
    // One percent of 255 is 2.55, cut to 2. That value is 0.78 percent, so the slider then snaps
    // back to 0: the stored 8-bit value decides where the slider stands.
    EXPECT_EQ(spin->value(), 2);
    EXPECT_EQ(tools().currentToolColorRGB().r, 2.0f / 255.0f);
    EXPECT_EQ(slider->value(), 0);
    EXPECT_GE(workspace.colourChanges, 2);
}

TEST_F(ColourPickerPaletteTest, HexFieldsReadTheirNumberAndShowItInUpperCase) {
    chooseSliders(QColorPickerPaletteWidget::SlidersHex);
    auto* field = child<QLineEdit>(palette, "rgbHexSliderGreenLineEdit");
    // The field is rewritten from the number it was read as, so leading zeros and signs disappear.
    // Reading stops at the first character that is no hex digit, which makes "f-" 15, and text
    // without a leading number reads as 0.
    const struct {
        const char* typed;
        int stored;
        const char* shown;
    } cases[] = {{"a", 10, "A"}, {"ff", 255, "FF"}, {"0a", 10, "A"}, {"g", 0, "0"},
                 {"-", 0, "0"},  {"-1", 0, "0"},    {"f-", 15, "F"}, {"+f", 15, "F"}};
    for (const auto& c : cases) {
        // Typed or pasted as a whole into the emptied field.
        field->clear();
        field->insert(c.typed);
        EXPECT_EQ(tools().currentToolColorRGB().g, float(c.stored) / 255.0f) << c.typed;
        EXPECT_EQ(field->text(), c.shown) << c.typed;
    }
    field->setText("7");
    field->setCursorPosition(1);
    // Deleting the last digit leaves an empty field, which counts as 0 and is filled with "0"
    // again.
    QTest::keyClick(field, Qt::Key_Backspace);
    EXPECT_EQ(tools().currentToolColorRGB().g, 0.0f);
    EXPECT_EQ(field->text(), "0");
    EXPECT_EQ(QColorPickerPaletteWidget::hexFieldValue("  c"), 12u);
}

TEST_F(ColourPickerPaletteTest, SizeFollowsTheShownSections) {
    EXPECT_EQ(palette.minSize(), QSize(220, 225));
    EXPECT_EQ(palette.maxSize(), QSize(500, 225));
    child<QComboBox>(palette, "pickerComboBox")->setCurrentIndex(QColorPickerPaletteWidget::PickerBox);
    chooseSliders(QColorPickerPaletteWidget::SlidersHex);
    // 45 is the height that remains with both sections hidden. The picker and the sliders add the
    // other 105 and 75.
    EXPECT_EQ(palette.minSize().height(), 45 + 105 + 75);
    child<QComboBox>(palette, "pickerComboBox")->setCurrentIndex(QColorPickerPaletteWidget::PickerHidden);
    chooseSliders(QColorPickerPaletteWidget::SlidersHidden);
    EXPECT_EQ(palette.minSize().height(), 45);
    EXPECT_EQ(palette.defaultSize(), palette.minSize());
}

TEST_F(ColourPickerPaletteTest, WorkspaceLayoutKeepsThePickerAndSliderTypes) {
    child<QComboBox>(palette, "pickerComboBox")->setCurrentIndex(QColorPickerPaletteWidget::PickerWheel);
    chooseSliders(QColorPickerPaletteWidget::Sliders8Bit);
    palette.saveUISettings("TestLayout");
    QSettings settings;
    // The layout stores the enum values as plain numbers, so renumbering the picker or slider
    // types would change what saved layouts mean.
    EXPECT_EQ(settings.value("UI/TestLayout/Colour Picker/colorPickerType").toInt(), 2);
    EXPECT_EQ(settings.value("UI/TestLayout/Colour Picker/colorSliderType").toInt(), 2);

    QColorPickerPaletteWidget other;
    other.loadUISettings("TestLayout");
    EXPECT_EQ(other.pickerType(), 2);
    EXPECT_EQ(other.sliderType(), 2);
    other.resetUISettings("TestLayout");
    // Resetting a palette must leave the saved layout as it was.
    EXPECT_EQ(QSettings().value("UI/TestLayout/Colour Picker/colorPickerType").toInt(), 2);
    // Removes the stored layout so that later tests do not find it.
    settings.remove("UI/TestLayout");
}

} // namespace QColorPickerPaletteWidgetTestCases
