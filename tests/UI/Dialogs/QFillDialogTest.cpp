/*
 * Checks two fill dialogs through their child widgets, found by object name, and through the
 * accessors that turn widget states into fill options. The dialogs load their widgets from
 * QSettings when constructed, under "UI/Fill" and "UI/SmartFill", and the plain one is shown to
 * write its values back on closing. That storage outlives a dialog, so the fixture empties both
 * groups before and after a test. It also swaps the application's tool settings for an in-memory
 * object, from which "Current Colour" is read.
 */
#include "UI/Dialogs/QFillDialog.h"

#include "App/App/Application.h"
#include "Core/CanvasToolsSettings.h"
#include "tests/UI/Workspaces/MenuTestSupport.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QSettings>
#include <QSpinBox>

namespace QFillDialogTestCases {

namespace {

class QFillDialogTest : public ::testing::Test {
protected:
    // This has to run before a dialog is constructed, since leftover stored values would replace
    // the defaults that the first test expects.
    void SetUp() override {
        savedTools = Application::current()->canvasToolsSettings();
        Application::current()->canvasToolsSettings() = std::make_shared<menutest::MemoryToolsSettings>();
        clearOptions();
    }
    void TearDown() override {
        clearOptions();
        Application::current()->canvasToolsSettings() = savedTools;
    }
    // Removing a group in QSettings also removes the keys beneath it, such as
    // "UI/Fill/behindCheckBox".
    static void clearOptions() {
        QSettings().remove("UI/Fill");
        QSettings().remove("UI/SmartFill");
    }
    std::shared_ptr<CanvasToolsSettings> savedTools;
    template <typename T>
    static T* child(QObject& dialog, const char* name) {
        T* found = dialog.findChild<T*>(name);
        // ASSERT_NE would not compile here, because it returns without a value.
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
};

} // namespace

TEST_F(QFillDialogTest, FirstOpeningsShowTheDefaults) {
    QFillDialog fill(nullptr);
    EXPECT_EQ(fill.windowTitle(), "Quarvel: Fill");
    EXPECT_EQ(child<QComboBox>(fill, "colourComboBox")->currentText(), "Current Colour");
    EXPECT_FALSE(fill.behind());
    EXPECT_TRUE(fill.newLayer());

    QSmartFillDialog smart(nullptr);
    EXPECT_EQ(smart.windowTitle(), "Quarvel: Quick Matte Fill");
    EXPECT_EQ(child<QSpinBox>(smart, "gapSpinBox")->value(), 100);
    EXPECT_TRUE(smart.useCanvasBoundary());
    EXPECT_TRUE(smart.newLayer());
    EXPECT_EQ(child<QComboBox>(smart, "modeComboBox")->currentText(), "Improved");
    EXPECT_EQ(child<QComboBox>(smart, "targetComboBox")->currentText(), "Current Panel - Selected Layer(s)");
}

TEST_F(QFillDialogTest, EveryCloseStoresTheOptionsUnderTheirOwnKeys) {
    {
        // Both boxes are set to the opposite of their defaults, so the second dialog cannot pass
        // by opening fresh. Closing through reject() stores the options too, although it is the
        // cancelling way out.
        QFillDialog fill(nullptr);
        child<QCheckBox>(fill, "newLayerCheckBox")->setChecked(false);
        child<QCheckBox>(fill, "behindCheckBox")->setChecked(true);
        fill.reject();
    }
    QFillDialog again(nullptr);
    EXPECT_TRUE(again.behind());
    EXPECT_FALSE(again.newLayer());
    EXPECT_TRUE(QSettings().value("UI/Fill/behindCheckBox").toBool());
    EXPECT_FALSE(QSettings().value("UI/Fill/newLayerCheckBox").toBool());
}

TEST_F(QFillDialogTest, StoredValuesThatCannotBeShownFallBackOrAreClamped) {
    QSettings settings;
    // A number beyond the range is pulled to the nearest limit, so 9999 becomes 500 and not the
    // default 100. The combo boxes instead fall back to index 0, whether the stored value is a
    // separator, too large, not a number or negative.
    settings.setValue("UI/SmartFill/gapSpinBox", 9999);
    settings.setValue("UI/SmartFill/colourComboBox", 5); // a separator
    settings.setValue("UI/SmartFill/modeComboBox", 7);
    settings.setValue("UI/SmartFill/targetComboBox", "two");
    settings.setValue("UI/Fill/colourComboBox", -3);
    QSmartFillDialog smart(nullptr);
    EXPECT_EQ(child<QSpinBox>(smart, "gapSpinBox")->value(), 500);
    EXPECT_EQ(child<QComboBox>(smart, "colourComboBox")->currentIndex(), 0);
    EXPECT_EQ(smart.mode(), 0);
    EXPECT_EQ(smart.targetPanels(), 0);
    QFillDialog fill(nullptr);
    EXPECT_EQ(child<QComboBox>(fill, "colourComboBox")->currentIndex(), 0);
}

TEST_F(QFillDialogTest, ColoursAndTheClassicGapHalving) {
    Application::current()->canvasToolsSettings()->setCurrentToolColorRGB(G3D::Color3(0.25f, 0.5f, 1.0f));
    QSmartFillDialog smart(nullptr);
    auto* colour = child<QComboBox>(smart, "colourComboBox");
    struct Row {
        int index;
        G3D::Color3 expected;
    };
    for (const Row& row :
         {Row{FillDialogColourCurrent, G3D::Color3(0.25f, 0.5f, 1.0f)},
          Row{FillDialogColourWhite, G3D::Color3(1, 1, 1)}, Row{FillDialogColourGrey, G3D::Color3(0.5f, 0.5f, 0.5f)},
          Row{FillDialogColourBlack, G3D::Color3(0, 0, 0)}}) {
        colour->setCurrentIndex(row.index);
        EXPECT_FLOAT_EQ(smart.color().r, row.expected.r) << row.index;
        EXPECT_FLOAT_EQ(smart.color().g, row.expected.g) << row.index;
        EXPECT_FLOAT_EQ(smart.color().b, row.expected.b) << row.index;
    }
    // "Current Colour" is read when asked, not when the dialog opened.
    colour->setCurrentIndex(FillDialogColourCurrent);
    Application::current()->canvasToolsSettings()->setCurrentToolColorRGB(G3D::Color3(1, 0, 0));
    EXPECT_FLOAT_EQ(smart.color().g, 0.0f);

    auto* gap = child<QSpinBox>(smart, "gapSpinBox");
    // The mode a fresh dialog opens with passes the gap on unchanged. Mode 1 halves it, and the
    // odd value shows that the half is rounded down: 41 / 2 gives 20.
    gap->setValue(41);
    EXPECT_EQ(smart.expandAmount(), 41);
    child<QComboBox>(smart, "modeComboBox")->setCurrentIndex(1);
    EXPECT_EQ(smart.expandAmount(), 20);
}

} // namespace QFillDialogTestCases
