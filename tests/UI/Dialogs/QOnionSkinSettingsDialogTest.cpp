// The onion skin settings dialog (offscreen): the whole percents it opens
// on, the coupled sliders and spin boxes, Restore Defaults, and the quick
// menu entry that runs it on the canvas preferences.

#include "UI/Dialogs/QOnionSkinSettingsDialog.h"

#include "../TestWorkspaceWidget.h"
#include "App/App/Preferences/ApplicationPreferences.h"
#include "App/App/Preferences/CanvasPreferences.h"
#include "UI/QApplicationPreferences.h"
#include "UI/QQuickOptionsMenus.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QPushButton>
#include <QSlider>
#include <QToolButton>

#include <memory>
#include <string>

namespace QOnionSkinSettingsDialogTestCases {

namespace {

// Finds a widget by its object name. A missing name records a failure that prints the name, but
// the null pointer is still returned, because gtest's fatal ASSERT macros cannot be used in a
// function that returns a value.
template <class T>
T* child(QObject& owner, const std::string& name) {
    T* found = owner.findChild<T*>(QString::fromStdString(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

// Reads the swatch's colour out of the button's style sheet. The searched text, with its space
// before the colon, is 19 characters long, and the 7 after it are a colour such as "#0000ff".
// Without that text the result is an empty string, which matches no expected colour.
QString swatchColour(QObject& dialog, const std::string& button) {
    const QString sheet = child<QToolButton>(dialog, button)->styleSheet();
    const int at = sheet.indexOf("background-color : ");
    return at < 0 ? QString() : sheet.mid(at + 19, 7);
}

// The slider and spin box of a side ("prev", "next") and a value
// ("OpacityStarting", "OpacityReduction", "ColorizationAmount").
QSlider* slider(QObject& dialog, const std::string& side, const std::string& value) {
    // "prev" with "OpacityStarting" gives "prevSkinningOpacityStartingHorizontalSlider", so the
    // parts must match the form's object names exactly.
    return child<QSlider>(dialog, side + "Skinning" + value + "HorizontalSlider");
}
QDoubleSpinBox* spinBox(QObject& dialog, const std::string& side, const std::string& value) {
    return child<QDoubleSpinBox>(dialog, side + "Skinning" + value + "DoubleSpinBox");
}

// The order matters: expectShows pairs these names by index with the three numbers a test passes.
const char* const kValues[3] = {"OpacityStarting", "OpacityReduction", "ColorizationAmount"};

class QOnionSkinSettingsDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        // These are the application's own preferences, shared with other tests, so both sides are
        // copied before a test can change them.
        prefs = g_customApplication->preferences();
        ASSERT_TRUE(prefs && prefs->canvas());
        savedPrev = prefs->canvas()->onionskinPrev();
        savedNext = prefs->canvas()->onionskinNext();
        workspace = std::make_unique<TestWorkspaceWidget>(&window);
    }
    void TearDown() override {
        // The workspace was built on the window, so it goes first. The saved sides are then
        // assigned through the references the getters return.
        workspace.reset();
        prefs->canvas()->onionskinPrev() = savedPrev;
        prefs->canvas()->onionskinNext() = savedNext;
    }
    // Taking the array by reference fixes its length at three while still allowing a braced list.
    // The spin box's double is compared with the int exactly, so a box left at 29.5 beside a
    // slider at 29 fails.
    static void expectShows(QOnionSkinSettingsDialog& dialog, const std::string& side, const int (&values)[3]) {
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(slider(dialog, side, kValues[i])->value(), values[i]) << side << kValues[i];
            EXPECT_EQ(spinBox(dialog, side, kValues[i])->value(), values[i]) << side << kValues[i];
        }
    }

    ApplicationPreferences* prefs = nullptr;
    CanvasOnionskinPreferences savedPrev, savedNext;
    QWorkspaceWindow window;
    std::unique_ptr<TestWorkspaceWidget> workspace;
};

} // namespace

TEST_F(QOnionSkinSettingsDialogTest, OpensOnWholePercentsAndLeavesTheMenusFieldsAlone) {
    QCanvasPreferences record;
    CanvasOnionskinPreferences& prev = record.onionskinPrev();
    prev = {};
    prev.level = 3;
    prev.filter = 2;
    prev.type = 11;
    prev.excludeStage = false;
    prev.mode = 7;
    // Fractions of a percent are cut, not rounded: 0.555 opens as 55, where rounding would give
    // 56, and 0.295 opens as 29.
    prev.opacityStarting = 0.295f;
    prev.opacityReduction = 0.15f;
    prev.colorisation = G3D::Color4(0.0f, 0.0f, 1.0f, 0.555f);
    CanvasOnionskinPreferences& next = record.onionskinNext();
    // Copying the previous side gives both sides the same level, filter, type and excludeStage, so
    // that one loop can check them below.
    next = prev;
    next.mode = 11;
    next.opacityStarting = 1.0f;
    next.opacityReduction = 0.0f;
    // As a float, 0.02 lies slightly below 2 percent. The expected 2 makes sure that cutting the
    // fraction does not turn it into 1.
    next.colorisation = G3D::Color4(1.0f, 1.0f, 0.0f, 0.02f);

    QOnionSkinSettingsDialog dialog;
    EXPECT_EQ(dialog.windowTitle(), "Onion Skin View Settings:");
    dialog.setValues(record);
    EXPECT_EQ(child<QComboBox>(dialog, "prevSkinningModeComboBox")->currentIndex(), 0) << "mode 7 has no row";
    EXPECT_EQ(child<QComboBox>(dialog, "nextSkinningModeComboBox")->currentText(), "Multiply Above");
    expectShows(dialog, "prev", {29, 15, 55});
    expectShows(dialog, "next", {100, 0, 2});
    EXPECT_EQ(swatchColour(dialog, "prevSkinningColorizationColorToolButton"), "#0000ff");
    EXPECT_EQ(swatchColour(dialog, "nextSkinningColorizationColorToolButton"), "#ffff00");

    // The record written to already holds the menu's fields, so a dialog that replaced a whole
    // side instead of its own fields would lose level 3 or type 11.
    QCanvasPreferences written;
    written.onionskinPrev() = prev;
    written.onionskinNext() = next;
    dialog.updatePrefs(written);
    for (const CanvasOnionskinPreferences* out : {&written.onionskinPrev(), &written.onionskinNext()}) {
        EXPECT_EQ(out->level, 3);
        EXPECT_EQ(out->filter, 2);
        EXPECT_EQ(out->type, 11);
        EXPECT_FALSE(out->excludeStage);
    }
    // The unknown mode 7 is not kept: the dialog fell back to row 0, and that row's mode is
    // stored. Likewise 0.295 comes back as 0.29 although nobody touched the controls.
    EXPECT_EQ(written.onionskinPrev().mode, 0);
    EXPECT_FLOAT_EQ(written.onionskinPrev().opacityStarting, 0.29f);
    EXPECT_FLOAT_EQ(written.onionskinPrev().opacityReduction, 0.15f);
    EXPECT_EQ(written.onionskinPrev().colorisation, G3D::Color4(0.0f, 0.0f, 1.0f, 0.55f));
    EXPECT_EQ(written.onionskinNext().mode, 11);
    EXPECT_FLOAT_EQ(written.onionskinNext().opacityStarting, 1.0f);
    EXPECT_EQ(written.onionskinNext().colorisation, G3D::Color4(1.0f, 1.0f, 0.0f, 0.02f));
}

TEST_F(QOnionSkinSettingsDialogTest, EveryModeRoundTripsThroughItsRow) {
    const std::pair<int, const char*> modes[] = {
        {0, "Behind (Default)"}, {1, "Above"}, {10, "Multipy Behind"}, {11, "Multiply Above"}};
    for (const auto& [mode, text] : modes) {
        QCanvasPreferences record;
        record.onionskinNext().mode = mode;
        QOnionSkinSettingsDialog dialog;
        dialog.setValues(record);
        EXPECT_EQ(child<QComboBox>(dialog, "nextSkinningModeComboBox")->currentText(), text);
        // No row stands for -1, so the check below passes only if updatePrefs really writes the
        // mode.
        record.onionskinNext().mode = -1;
        dialog.updatePrefs(record);
        EXPECT_EQ(record.onionskinNext().mode, mode);
    }
}

TEST_F(QOnionSkinSettingsDialogTest, SpinBoxKeepsAFractionOnlyWhileTheSliderStays) {
    QOnionSkinSettingsDialog dialog;
    dialog.setValues(QCanvasPreferences());
    QSlider* amount = slider(dialog, "prev", "ColorizationAmount");
    QDoubleSpinBox* amountBox = spinBox(dialog, "prev", "ColorizationAmount");
    QDoubleSpinBox* starting = spinBox(dialog, "next", "OpacityStarting");

    // This puts the slider on 33 first. The step to 33.3 then maps to the same slider value,
    // QSlider emits no change, and nothing overwrites the fraction.
    amountBox->setValue(33.0);
    amountBox->setValue(33.3);
    EXPECT_EQ(amount->value(), 33);
    EXPECT_DOUBLE_EQ(amountBox->value(), 33.3) << "the slider did not move";
    // Starting from 70, the value 33.3 does move the slider to 33, and that change sets the spin
    // box to 33.0.
    starting->setValue(70.0);
    starting->setValue(33.3);
    EXPECT_EQ(slider(dialog, "next", "OpacityStarting")->value(), 33);
    EXPECT_DOUBLE_EQ(starting->value(), 33.0) << "the moved slider set it back to the whole percent";

    slider(dialog, "next", "OpacityReduction")->setValue(100);
    EXPECT_DOUBLE_EQ(spinBox(dialog, "next", "OpacityReduction")->value(), 100.0);
    slider(dialog, "prev", "OpacityReduction")->setValue(0);
    EXPECT_DOUBLE_EQ(spinBox(dialog, "prev", "OpacityReduction")->value(), 0.0);

    QCanvasPreferences written;
    dialog.updatePrefs(written);
    // The colourisation amount is stored as the colour's alpha, here 33.3 percent as 0.333.
    EXPECT_FLOAT_EQ(written.onionskinPrev().colorisation.a, 0.333f) << "the spin box is read, not the slider";
    EXPECT_FLOAT_EQ(written.onionskinNext().opacityStarting, 0.33f);
    EXPECT_FLOAT_EQ(written.onionskinNext().opacityReduction, 1.0f);
    EXPECT_FLOAT_EQ(written.onionskinPrev().opacityReduction, 0.0f);
}

TEST_F(QOnionSkinSettingsDialogTest, RestoreDefaultsSetsBothSidesAndPickingAColourKeepsTheAmount) {
    QCanvasPreferences record;
    record.onionskinPrev().opacityStarting = 0.1f;
    record.onionskinNext().colorisation = G3D::Color4(0.0f, 0.0f, 0.0f, 0.3f);
    QOnionSkinSettingsDialog dialog;
    dialog.setValues(record);
    child<QDialogButtonBox>(dialog, "buttonBox")->button(QDialogButtonBox::RestoreDefaults)->click();
    expectShows(dialog, "prev", {70, 15, 80});
    expectShows(dialog, "next", {70, 15, 80});
    EXPECT_EQ(swatchColour(dialog, "prevSkinningColorizationColorToolButton"), "#ff0000");
    EXPECT_EQ(swatchColour(dialog, "nextSkinningColorizationColorToolButton"), "#00ff00");

    // The runner answers for the colour dialog without showing it. It gets a plain QDialog, so the
    // colour is set through the property name instead of a cast.
    workspace->setDialogRunner([](QDialog& colours) {
        colours.setProperty("currentColor", QColor(0, 0, 255));
        return int(QDialog::Accepted);
    });
    Q_EMIT child<QToolButton>(dialog, "nextSkinningColorizationColorToolButton")->released();
    EXPECT_EQ(swatchColour(dialog, "nextSkinningColorizationColorToolButton"), "#0000ff");
    // The picked QColor is fully opaque. Had its alpha been taken over as well, the amount would
    // read 100 instead of 80.
    EXPECT_EQ(spinBox(dialog, "next", "ColorizationAmount")->value(), 80.0);
    QCanvasPreferences written;
    dialog.updatePrefs(written);
    EXPECT_EQ(written.onionskinNext().colorisation, G3D::Color4(0.0f, 0.0f, 1.0f, 0.8f));
    EXPECT_EQ(written.onionskinPrev().colorisation, G3D::Color4(1.0f, 0.0f, 0.0f, 0.8f));
}

TEST_F(QOnionSkinSettingsDialogTest, MenuEntryWritesOnlyAfterOkAndRedraws) {
    // A reference into the live preferences, so the checks see what the menu entry writes, while
    // the next side below is a copy for comparison.
    CanvasOnionskinPreferences& prev = prefs->canvas()->onionskinPrev();
    prev.opacityStarting = 0.4f;
    prev.level = 2;
    const CanvasOnionskinPreferences next = prefs->canvas()->onionskinNext();
    QOnionSkinOptionsMenu menu(nullptr);
    QAction* settings = nullptr;
    for (QAction* action : menu.actions())
        if (action->text() == "Onion Skin View Settings...")
            settings = action;
    ASSERT_NE(settings, nullptr);
    EXPECT_TRUE(settings->isEnabled());

    // Rejected comes first: it must leave 0.4 in place, so the dialog opens on 40 in both passes.
    for (const int answer : {int(QDialog::Rejected), int(QDialog::Accepted)}) {
        // No slider shows -1, so a runner that is never called fails the check on 40.
        int shown = -1;
        workspace->setDialogRunner([&](QDialog& dialog) {
            shown = slider(dialog, "prev", "OpacityStarting")->value();
            slider(dialog, "prev", "OpacityStarting")->setValue(90);
            return answer;
        });
        workspace->viewportUpdates.clear();
        settings->trigger();
        EXPECT_EQ(shown, 40);
        const bool accepted = answer == QDialog::Accepted;
        EXPECT_FLOAT_EQ(prev.opacityStarting, accepted ? 0.9f : 0.4f);
        EXPECT_EQ(prev.level, 2);
        // Accepting must cause exactly one viewport update, recorded as false, and rejecting none.
        EXPECT_EQ(workspace->viewportUpdates, accepted ? std::vector<bool>{false} : std::vector<bool>{});
    }
    // OK writes both sides, so this exact comparison holds only for values that survive whole
    // percents: 0.7 does, 0.295 would return as 0.29.
    EXPECT_EQ(prefs->canvas()->onionskinNext().opacityStarting, next.opacityStarting);
    EXPECT_EQ(prefs->canvas()->onionskinNext().colorisation, next.colorisation);
}

} // namespace QOnionSkinSettingsDialogTestCases
