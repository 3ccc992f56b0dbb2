// The grids settings dialog (offscreen): what it shows of a record, what it
// writes back, the hidden stage fill modes, the colour swatches and Restore
// Defaults; and the quick menu entry that runs it on the live record.

#include "UI/Dialogs/QProjectGridsDialog.h"

#include "../TestWorkspaceWidget.h"
#include "App/App/Preferences/ApplicationPreferences.h"
#include "App/App/Preferences/CanvasPreferences.h"
#include "App/App/Preferences/StagePreferences.h"
#include "UI/QQuickOptionsMenus.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>

#include <memory>

namespace QProjectGridsDialogTestCases {

namespace {

// The child must match in both type and object name. After a failed expectation null is returned,
// and a caller that uses it directly will crash right after the message.
template <class T>
T* child(QObject& owner, const char* name) {
    T* found = owner.findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

// Reads the colour out of the button's style sheet. The searched text is 19 characters long, and
// the 7 after it are the "#rrggbb" value; a sheet without that text gives an empty string.
QString swatchColour(QProjectGridsDialog& dialog, const char* button) {
    const QString sheet = child<QToolButton>(dialog, button)->styleSheet();
    const int at = sheet.indexOf("background-color : ");
    return at < 0 ? QString() : sheet.mid(at + 19, 7);
}

// X and Y values differ within each grid, as do the two colours and opacities, so a field written
// to the wrong place is noticed.
ViewGridsPreferences sample() {
    ViewGridsPreferences record;
    record.enableSubdivisions = false;
    record.enableMeasured = true;
    record.xSubdivisions = 4;
    record.ySubdivisions = 7;
    record.colorSubdivision = G3D::Color4(0.25f, 0.5f, 0.75f, 0.9f);
    record.fillModeSubdivisions = 2;
    record.xSizeMeasured = 64;
    record.ySizeMeasured = 32;
    record.colorMeasured = G3D::Color4(1.0f, 0.0f, 0.5f, 0.25f);
    record.fillModeMeasured = 2;
    return record;
}

// Compares field by field so that a failure names the field. The colours are compared exactly,
// which also catches a colour that was rounded to 8 bits on its way through the dialog.
void expectSame(const ViewGridsPreferences& a, const ViewGridsPreferences& b) {
    EXPECT_EQ(a.enableSubdivisions, b.enableSubdivisions);
    EXPECT_EQ(a.enableMeasured, b.enableMeasured);
    EXPECT_EQ(a.xSubdivisions, b.xSubdivisions);
    EXPECT_EQ(a.ySubdivisions, b.ySubdivisions);
    EXPECT_EQ(a.colorSubdivision, b.colorSubdivision);
    EXPECT_EQ(a.fillModeSubdivisions, b.fillModeSubdivisions);
    EXPECT_EQ(a.xSizeMeasured, b.xSizeMeasured);
    EXPECT_EQ(a.ySizeMeasured, b.ySizeMeasured);
    EXPECT_EQ(a.colorMeasured, b.colorMeasured);
    EXPECT_EQ(a.fillModeMeasured, b.fillModeMeasured);
}

class QProjectGridsDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        prefs = g_customApplication->preferences();
        ASSERT_TRUE(prefs && prefs->canvas() && prefs->stage());
        // These are copies, not references: the tests write to the application's live records, and
        // TearDown puts the copies back.
        savedCanvas = prefs->canvas()->grids();
        savedStage = prefs->stage()->grids();
        workspace = std::make_unique<TestWorkspaceWidget>(&window);
    }
    void TearDown() override {
        // The workspace goes first, while the window it was built on still exists and before the
        // records are put back.
        workspace.reset();
        prefs->canvas()->grids() = savedCanvas;
        prefs->stage()->grids() = savedStage;
    }
    // Answers the colour dialog: accepted on colour, or cancelled.
    void answerColour(bool accept, const QColor& colour = QColor()) {
        // The runner is called later, when the button opens the picker, so the answer and the
        // colour are captured by value. The fixture is captured to pass back the colour the picker
        // opened on.
        workspace->setDialogRunner([accept, colour, this](QDialog& dialog) {
            if (auto* picker = qobject_cast<QColorDialog*>(&dialog)) {
                // Read before the answer is applied, since it should tell what the dialog offered
                // and not what the test picked.
                shownColour = picker->currentColor();
                if (accept)
                    picker->setCurrentColor(colour);
            }
            return accept ? int(QDialog::Accepted) : int(QDialog::Rejected);
        });
    }
    static void click(QProjectGridsDialog& dialog, QDialogButtonBox::StandardButton which) {
        child<QDialogButtonBox>(dialog, "buttonBox")->button(which)->click();
    }

    ApplicationPreferences* prefs = nullptr;
    ViewGridsPreferences savedCanvas, savedStage;
    QColor shownColour;
    QWorkspaceWindow window;
    std::unique_ptr<TestWorkspaceWidget> workspace;
};

} // namespace

TEST_F(QProjectGridsDialogTest, ShowsTheRecordAndWritesItBackUnchanged) {
    QProjectGridsDialog dialog(nullptr);
    EXPECT_EQ(dialog.windowTitle(), "Grids View Settings:");
    const ViewGridsPreferences record = sample();
    dialog.setValues(record, false);
    EXPECT_EQ(child<QSpinBox>(dialog, "subdivisionsXSpinBox")->value(), 4);
    EXPECT_EQ(child<QSpinBox>(dialog, "subdivisionsYSpinBox")->value(), 7);
    // Channels are cut down to 8 bits, not rounded: 0.25 * 255 = 63.75 gives 3f, 0.5 gives 127 or
    // 7f, and 0.75 gives 191 or bf.
    EXPECT_EQ(swatchColour(dialog, "subdivisionsColorToolButton"), "#3f7fbf");
    EXPECT_EQ(child<QDoubleSpinBox>(dialog, "subdivisionsOpacityDoubleSpinBox")->text(), "90.0%");
    EXPECT_EQ(child<QComboBox>(dialog, "subdivisionsFillModeComboBox")->currentText(), "Crop To Canvas");
    EXPECT_EQ(child<QSpinBox>(dialog, "measuredXSpinBox")->text(), "64 px");
    EXPECT_EQ(swatchColour(dialog, "measuredColorToolButton"), "#ff007f");
    EXPECT_EQ(child<QComboBox>(dialog, "measuredFillModeComboBox")->currentText(), "Crop To Canvas");

    // The on-off flags belong to the quick menu and stay as the target had them.
    ViewGridsPreferences written;
    // Both flags are the opposite of the sample's, so copying them from the shown record would be
    // noticed.
    written.enableSubdivisions = true;
    written.enableMeasured = false;
    dialog.updatePrefs(written);
    ViewGridsPreferences expected = record;
    expected.enableSubdivisions = true;
    expected.enableMeasured = false;
    // The colours come back as the exact floats, 0.25 and not 63 / 255, so the swatch is for
    // display and not the source of the stored value.
    expectSame(written, expected);
}

TEST_F(QProjectGridsDialogTest, OpacitiesAreStoredAsFractionsToATenthOfAPercent) {
    QProjectGridsDialog dialog(nullptr);
    dialog.setValues(ViewGridsPreferences(), false);
    auto* subdivisions = child<QDoubleSpinBox>(dialog, "subdivisionsOpacityDoubleSpinBox");
    auto* measured = child<QDoubleSpinBox>(dialog, "measuredOpacityDoubleSpinBox");
    EXPECT_EQ(subdivisions->text(), "90.0%");
    EXPECT_EQ(measured->text(), "90.0%");
    subdivisions->setValue(37.5);
    // The box keeps one decimal, so 12.34 becomes 12.3 percent and is stored as 0.123.
    measured->setValue(12.34);
    ViewGridsPreferences record;
    dialog.updatePrefs(record);
    EXPECT_FLOAT_EQ(record.colorSubdivision.a, 0.375f);
    EXPECT_FLOAT_EQ(record.colorMeasured.a, 0.123f);
}

TEST_F(QProjectGridsDialogTest, UnofferedFillModesLeaveTheRowAndOutOfRangeValuesAreClamped) {
    QProjectGridsDialog dialog(nullptr);
    ViewGridsPreferences record;
    // The subdivisions row does not offer 0 and the measured row does not offer 7. Each box then
    // stays on its first row, which stands for 1 in the former and for 0 in the latter.
    record.fillModeSubdivisions = 0;
    record.fillModeMeasured = 7;
    // The boxes limit what they are given: 250 becomes 100, -3 becomes 0, 5000 becomes 999 and an
    // opacity of 1.7 becomes 1.0. The clamped value, not the original, is written back.
    record.xSubdivisions = 250;
    record.ySubdivisions = -3;
    record.xSizeMeasured = 5000;
    record.colorSubdivision.a = 1.7f;
    dialog.setValues(record, false);
    ViewGridsPreferences written;
    dialog.updatePrefs(written);
    EXPECT_EQ(written.fillModeSubdivisions, 1) << "a new dialog's first row";
    EXPECT_EQ(written.fillModeMeasured, 0);
    EXPECT_EQ(written.xSubdivisions, 100);
    EXPECT_EQ(written.ySubdivisions, 0);
    EXPECT_EQ(written.xSizeMeasured, 999);
    EXPECT_FLOAT_EQ(written.colorSubdivision.a, 1.0f);
}

TEST_F(QProjectGridsDialogTest, StageGridsHideTheFillModesAndStillStoreThem) {
    QProjectGridsDialog dialog(nullptr);
    dialog.setValues(sample(), true);
    // Needed because isVisible() is false for each child of a dialog that has not been shown,
    // which would make the checks for hidden parts pass without meaning.
    dialog.show();
    EXPECT_FALSE(child<QComboBox>(dialog, "subdivisionsFillModeComboBox")->isVisible());
    EXPECT_FALSE(child<QLabel>(dialog, "subdivisionsFillModeLabel")->isVisible());
    // The two rows are hidden differently: for subdivisions the label and box go but their holder
    // stays, while for measured the holder itself is hidden.
    EXPECT_TRUE(child<QWidget>(dialog, "subdivisionsFillModeWidget")->isVisible());
    EXPECT_FALSE(child<QWidget>(dialog, "measuredFillModeWidget")->isVisible());
    ViewGridsPreferences written;
    dialog.updatePrefs(written);
    // Hiding the boxes does not stop them from carrying the mode, so a stage record keeps its 2
    // across an edit.
    EXPECT_EQ(written.fillModeSubdivisions, 2);
    EXPECT_EQ(written.fillModeMeasured, 2);

    click(dialog, QDialogButtonBox::RestoreDefaults);
    EXPECT_FALSE(child<QWidget>(dialog, "measuredFillModeWidget")->isVisible()) << "defaults keep them hidden";
    dialog.updatePrefs(written);
    // The whole record can be compared because written began with default on-off flags and
    // updatePrefs leaves those alone.
    expectSame(written, ViewGridsPreferences());
}

TEST_F(QProjectGridsDialogTest, ColoursChangeOnlyWhenPickedAndBadChannelsShowBlack) {
    QProjectGridsDialog dialog(nullptr);
    ViewGridsPreferences record = sample();
    // Red is above 1 and green below 0. Such a colour is shown as plain black, even though its
    // blue of 0.5 would be valid.
    record.colorMeasured = G3D::Color4(1.5f, -0.2f, 0.5f, 0.4f);
    dialog.setValues(record, false);
    EXPECT_EQ(swatchColour(dialog, "measuredColorToolButton"), "#000000");

    answerColour(false);
    // Emits the signal directly, so the picker opens without a simulated mouse press; the runner
    // answers it before this line returns.
    Q_EMIT child<QToolButton>(dialog, "measuredColorToolButton")->released();
    EXPECT_EQ(shownColour, QColor(0, 0, 0)) << "opens on black";
    EXPECT_EQ(swatchColour(dialog, "measuredColorToolButton"), "#000000");
    ViewGridsPreferences written;
    dialog.updatePrefs(written);
    // The black swatch is not written back: without a pick the out-of-range channels are kept as
    // they were.
    EXPECT_EQ(written.colorMeasured, record.colorMeasured) << "cancelled: written back unchanged";

    answerColour(true, QColor(10, 200, 30));
    Q_EMIT child<QToolButton>(dialog, "subdivisionsColorToolButton")->released();
    EXPECT_EQ(shownColour, QColor(63, 127, 191));
    EXPECT_EQ(swatchColour(dialog, "subdivisionsColorToolButton"), "#0ac81e");
    dialog.updatePrefs(written);
    // 10, 200 and 30 are 0a, c8 and 1e in the swatch. The alpha of 0.9 comes from the opacity box,
    // as the picked colour has no say in it.
    EXPECT_EQ(written.colorSubdivision, G3D::Color4(10 / 255.0f, 200 / 255.0f, 30 / 255.0f, 0.9f))
        << "the opacity is kept apart from the picked colour";
}

TEST_F(QProjectGridsDialogTest, MenuEntryWritesOnlyAfterOkAndRedraws) {
    for (const auto viewport : {QGridsOptionsMenu::Canvas, QGridsOptionsMenu::Stage}) {
        SCOPED_TRACE(viewport);
        // A reference to the application's own record, so what the menu entry writes is seen here
        // without fetching it again.
        ViewGridsPreferences& live =
            viewport == QGridsOptionsMenu::Stage ? prefs->stage()->grids() : prefs->canvas()->grids();
        live = sample();
        QGridsOptionsMenu menu(viewport, nullptr);
        QAction* settings = nullptr;
        for (QAction* action : menu.actions())
            if (action->text() == "Grids View Settings...")
                settings = action;
        ASSERT_NE(settings, nullptr);
        EXPECT_TRUE(settings->isEnabled());

        bool fillModesShown = true;
        // Triggers the entry with a dialog runner that edits the dialog and then gives the wanted
        // answer. The same edits are made for both answers, so the answer alone decides whether
        // they reach the record.
        auto runWith = [&](int answer) {
            workspace->setDialogRunner([&, answer](QDialog& dialog) {
                auto* grids = qobject_cast<QProjectGridsDialog*>(&dialog);
                EXPECT_NE(grids, nullptr);
                if (!grids)
                    return int(QDialog::Rejected);
                // Asks for isHidden() because the runner never shows the dialog, and isVisible()
                // would be false for both viewports.
                fillModesShown = !child<QComboBox>(*grids, "subdivisionsFillModeComboBox")->isHidden();
                click(*grids, QDialogButtonBox::RestoreDefaults);
                // Set after the restore, which would otherwise overwrite it. The outcome then
                // differs from the sample as well as from the plain defaults.
                child<QSpinBox>(*grids, "measuredYSpinBox")->setValue(5);
                return answer;
            });
            // Drops updates from the earlier run, so what is found afterwards belongs to this
            // trigger.
            workspace->viewportUpdates.clear();
            settings->trigger();
        };
        // The cancelled run comes first, while the record still equals the sample and any write
        // would show.
        runWith(QDialog::Rejected);
        EXPECT_EQ(fillModesShown, viewport == QGridsOptionsMenu::Canvas);
        expectSame(live, sample());
        EXPECT_TRUE(workspace->viewportUpdates.empty());

        runWith(QDialog::Accepted);
        // Defaults everywhere except for the 5 typed after the restore and the two on-off flags,
        // which keep the sample's values because the dialog does not write them.
        ViewGridsPreferences expected;
        expected.enableSubdivisions = false;
        expected.enableMeasured = true;
        expected.ySizeMeasured = 5;
        expectSame(live, expected);
        // Exactly one redraw is asked for, after the accepted run.
        EXPECT_EQ(workspace->viewportUpdates, std::vector<bool>{false});
    }
}

} // namespace QProjectGridsDialogTestCases
