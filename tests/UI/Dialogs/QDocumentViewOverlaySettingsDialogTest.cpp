// The overlay text dialog on the open project's own record: what a refresh
// shows, what each control stores, the colour buttons, and that its edits
// mark the project changed so that a save keeps them.

#include "UI/Dialogs/QDocumentViewOverlaySettingsDialog.h"

#include "../PanelProjectFixture.h"
#include "Core/OverlayText.h"
#include "Core/ProjectOverlaysGuidesSettings.h"
#include "Core/ProjectSettings.h"

#include <gtest/gtest.h>

#include <QColorDialog>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QSlider>
#include <QToolButton>

#include <functional>
#include <memory>

namespace QDocumentViewOverlaySettingsDialogTestCases {

namespace {

// Opens the overlay text dialog on a shared OverlayText record, works its child widgets by object
// name, and reads the results back from that record, the project's changed flag and the
// workspace's list of viewport updates. The fixture takes the record from the open project's
// settings, so a widget edit lands in the data that a save writes. A test that wants particular
// starting values has to put them in the record before open(), because open() ends with the
// refresh that copies them into the widgets. The last test saves, closes and reopens the project
// to follow an edit through the file.
template <class T>
T* child(QObject& owner, const QString& name) {
    T* found = owner.findChild<T*>(name);
    EXPECT_NE(found, nullptr) << name.toStdString();
    return found;
}

// Each test starts with an open project whose changed flag is clear and with no viewport updates
// recorded, so either one appearing later comes from what the test did.
class OverlayTextDialogTest : public PanelProjectFixture {
protected:
    void SetUp() override {
        PanelProjectFixture::SetUp();
        makeProject(1);
        // A fatal assertion inside makeProject() only returns from that function. This check stops
        // SetUp() before it dereferences a project that was not made.
        ASSERT_FALSE(HasFatalFailure());
        // This is the project's own record and not a copy, so writes made through it here and
        // writes made by the dialog meet in the same object.
        record = project()->settings()->overlaysGuidesSettings()->panelActionSettings();
        project()->setChangedSinceSave(false);
        workspace.viewportUpdates.clear();
    }
    // A dialog on the project's action text record, as its opener makes it.
    std::unique_ptr<QDocumentViewOverlaySettingsDialog> open() {
        // With no parent widget, the unique_ptr is the dialog's only owner. The record has to be
        // set before updateUI(), which fills the controls from it.
        auto dialog = std::make_unique<QDocumentViewOverlaySettingsDialog>(nullptr);
        dialog->setSettings(OverlayTextSettingsAction, record);
        dialog->updateUI();
        return dialog;
    }
    // Shared with the project settings. Tests change the object it points to; pointing it at a new
    // object would cut the test off from what the project saves.
    std::shared_ptr<OverlayText> record;
};

} // namespace

// Every field gets a value that can be told apart in its widget, so a control wired to the wrong
// field shows up.
TEST_F(OverlayTextDialogTest, RefreshShowsTheRecordAndWritesNothing) {
    record->prefix = "Lens: ";
    // A fractional size tells the two size controls apart: the spin box shows 12.5, while the
    // whole-number slider shows 12.
    record->textSize = 12.5f;
    record->textSizeUnits = 1;
    record->textColor = G3D::Color4(1.0f, 0.0f, 0.0f, 0.35f);
    record->backgroundColor = G3D::Color4(0.0f, 0.0f, 1.0f, 0.6f);
    record->horizontalAlignment = 2;
    record->verticalAlignment = 1;
    record->horizontalOffset = 7.5f;
    record->verticalOffset = 20.0f;
    record->horizontalOffsetUnits = 0;
    // The stored vertical unit is not the combo row: 2 is shown on row 1. The horizontal unit is
    // stored as its row, here 0.
    record->verticalOffsetUnits = 2;
    // Copied by value, because the dialog works on the same object and a second pointer would
    // compare equal whatever it wrote.
    const OverlayText before = *record;

    auto dialog = open();
    EXPECT_TRUE(*record == before);
    EXPECT_FALSE(project()->changedSinceSave());
    EXPECT_EQ(child<QLineEdit>(*dialog, "textPrefixLineEdit")->text(), "Lens: ");
    EXPECT_DOUBLE_EQ(child<QDoubleSpinBox>(*dialog, "textSizeDoubleSpinBox")->value(), 12.5);
    EXPECT_EQ(child<QSlider>(*dialog, "textSizeHorizontalSlider")->value(), 12);
    EXPECT_EQ(child<QComboBox>(*dialog, "textSizeUnitsComboBox")->currentIndex(), 1);
    // Transparency is shown in percent of the stored alpha, so 0.35 reads 35 and 0.6 reads 60.
    EXPECT_DOUBLE_EQ(child<QDoubleSpinBox>(*dialog, "textTransparencyDoubleSpinBox")->value(), 35.0);
    EXPECT_EQ(child<QSlider>(*dialog, "textTransparencyHorizontalSlider")->value(), 35);
    EXPECT_DOUBLE_EQ(child<QDoubleSpinBox>(*dialog, "backgroundTransparencyDoubleSpinBox")->value(), 60.0);
    EXPECT_TRUE(
        child<QToolButton>(*dialog, "textColourToolButton")->styleSheet().contains("background-color : #ff0000;"));
    EXPECT_TRUE(
        child<QToolButton>(*dialog, "backgroundColorToolButton")->styleSheet().contains("background-color : #0000ff;"));
    EXPECT_EQ(child<QComboBox>(*dialog, "textHorizontalAlignmentComboBox")->currentIndex(), 2);
    EXPECT_EQ(child<QComboBox>(*dialog, "textVerticalAlignmentComboBox")->currentIndex(), 1);
    EXPECT_DOUBLE_EQ(child<QDoubleSpinBox>(*dialog, "horizontalOffsetDoubleSpinBox")->value(), 7.5);
    EXPECT_EQ(child<QComboBox>(*dialog, "horizontalOffsetUnitsComboBox")->currentIndex(), 0);
    EXPECT_DOUBLE_EQ(child<QDoubleSpinBox>(*dialog, "verticalOffsetDoubleSpinBox")->value(), 20.0);
    EXPECT_EQ(child<QComboBox>(*dialog, "verticalOffsetUnitsComboBox")->currentIndex(), 1);
}

// A vertical unit of 1 is not one the combo offers: it keeps its form row
// ("Percent") and nothing is written until the user changes it.
TEST_F(OverlayTextDialogTest, AnUnknownUnitKeepsTheFormRowAndIsNotRewritten) {
    record->verticalOffsetUnits = 1;
    record->textColor = G3D::Color4(1.5f, 0.0f, 0.0f, 1.0f);
    auto dialog = open();
    EXPECT_EQ(child<QComboBox>(*dialog, "verticalOffsetUnitsComboBox")->currentIndex(), 1);
    EXPECT_EQ(record->verticalOffsetUnits, 1);
    EXPECT_FALSE(project()->changedSinceSave());
    // A component outside 0..1 shows black.
    EXPECT_TRUE(
        child<QToolButton>(*dialog, "textColourToolButton")->styleSheet().contains("background-color : #000000;"));
}

// Runs each control against a default record of its own, so that no case depends on what an
// earlier one stored.
TEST_F(OverlayTextDialogTest, EachControlStoresItsFieldMarksTheProjectAndRepaints) {
    using Act = std::function<void(QDocumentViewOverlaySettingsDialog&)>;
    using Check = std::function<void(const OverlayText&)>;
    // The three helpers build an action from a widget name and a value. They capture by copy,
    // since the returned function runs after the helper's arguments are gone; the names are string
    // literals, which last for the whole run.
    const auto spin = [](const char* name, double v) -> Act {
        return [=](QDocumentViewOverlaySettingsDialog& d) { d.findChild<QDoubleSpinBox*>(name)->setValue(v); };
    };
    const auto slide = [](const char* name, int v) -> Act {
        return [=](QDocumentViewOverlaySettingsDialog& d) { d.findChild<QSlider*>(name)->setValue(v); };
    };
    const auto row = [](const char* name, int v) -> Act {
        return [=](QDocumentViewOverlaySettingsDialog& d) { d.findChild<QComboBox*>(name)->setCurrentIndex(v); };
    };
    const struct {
        const char* what;
        Act act;
        // Looks at the record and not at the widget. The case that asks for 250 percent expects an
        // alpha of 1.0, the end of the range, and not 2.5.
        Check check;
    } cases[] = {
        {"text alpha 40", spin("textTransparencyDoubleSpinBox", 40.0),
         [](const OverlayText& r) {
             // 40 percent becomes an alpha of 0.4. The other three channels must keep their
             // default of 1, as the spin box edits alpha alone.
             EXPECT_FLOAT_EQ(r.textColor.a, 0.4f);
             EXPECT_FLOAT_EQ(r.textColor.r, 1.0f);
             EXPECT_FLOAT_EQ(r.textColor.g, 1.0f);
             EXPECT_FLOAT_EQ(r.textColor.b, 1.0f);
         }},
        {"background alpha beyond the range", spin("backgroundTransparencyDoubleSpinBox", 250.0),
         [](const OverlayText& r) { EXPECT_FLOAT_EQ(r.backgroundColor.a, 1.0f); }},
        {"size typed 12.5", spin("textSizeDoubleSpinBox", 12.5),
         [](const OverlayText& r) { EXPECT_FLOAT_EQ(r.textSize, 12.5f); }},
        {"size dragged to 30", slide("textSizeHorizontalSlider", 30),
         [](const OverlayText& r) { EXPECT_FLOAT_EQ(r.textSize, 30.0f); }},
        {"size units pixels keep the number", row("textSizeUnitsComboBox", 0),
         [](const OverlayText& r) {
             EXPECT_EQ(r.textSizeUnits, 0);
             // 3 is the default size. Changing the unit relabels the number and does not convert
             // it.
             EXPECT_FLOAT_EQ(r.textSize, 3.0f);
         }},
        {"vertical pixels", row("verticalOffsetUnitsComboBox", 0),
         [](const OverlayText& r) { EXPECT_EQ(r.verticalOffsetUnits, 0); }},
        {"horizontal pixels", row("horizontalOffsetUnitsComboBox", 0),
         [](const OverlayText& r) { EXPECT_EQ(r.horizontalOffsetUnits, 0); }},
        {"vertical offset 33.3", spin("verticalOffsetDoubleSpinBox", 33.3),
         [](const OverlayText& r) { EXPECT_NEAR(r.verticalOffset, 33.3f, 1e-5); }},
        {"horizontal offset dragged", slide("horizontalOffsetHorizontalSlider", 4),
         [](const OverlayText& r) { EXPECT_FLOAT_EQ(r.horizontalOffset, 4.0f); }},
        {"centre alignment", row("textHorizontalAlignmentComboBox", 1),
         [](const OverlayText& r) { EXPECT_EQ(r.horizontalAlignment, 1); }},
        {"cleared prefix",
         [](QDocumentViewOverlaySettingsDialog& d) { d.findChild<QLineEdit*>("textPrefixLineEdit")->clear(); },
         [](const OverlayText& r) { EXPECT_EQ(r.prefix, ""); }},
    };
    // The defaults are assigned into the existing record, which keeps it the one the project
    // holds. The flag is cleared after that, and the updates after open(), so that only the action
    // can set either.
    for (const auto& c : cases) {
        *record = *ProjectOverlaysGuidesSettings(nullptr).panelActionSettings();
        project()->setChangedSinceSave(false);
        auto dialog = open();
        workspace.viewportUpdates.clear();
        c.act(*dialog);
        SCOPED_TRACE(c.what);
        c.check(*record);
        EXPECT_TRUE(project()->changedSinceSave());
        EXPECT_FALSE(workspace.viewportUpdates.empty());
    }
    // And back to percent: 1 for the horizontal offset, 2 for the vertical.
    auto dialog = open();
    child<QComboBox>(*dialog, "horizontalOffsetUnitsComboBox")->setCurrentIndex(1);
    child<QComboBox>(*dialog, "verticalOffsetUnitsComboBox")->setCurrentIndex(1);
    EXPECT_EQ(record->horizontalOffsetUnits, 1);
    EXPECT_EQ(record->verticalOffsetUnits, 2);
}

// The runner answers the colour dialog in place of a user, so click() returns once the choice has
// been handled.
TEST_F(OverlayTextDialogTest, ANewColourKeepsTheAlphaAndACancelWritesNothing) {
    record->textColor = G3D::Color4(0.0f, 0.0f, 0.0f, 0.35f);
    auto dialog = open();
    workspace.setDialogRunner([](QDialog& d) {
        auto* picker = qobject_cast<QColorDialog*>(&d);
        EXPECT_NE(picker, nullptr);
        if (!picker)
            return int(QDialog::Rejected);
        // 51 of 255 is 0.2, the blue expected below. The chosen colour is opaque, so a stored
        // alpha still at 0.35 shows that only red, green and blue were taken from it.
        picker->setCurrentColor(QColor(0, 255, 51));
        return int(QDialog::Accepted);
    });
    child<QToolButton>(*dialog, "textColourToolButton")->click();
    EXPECT_FLOAT_EQ(record->textColor.r, 0.0f);
    EXPECT_FLOAT_EQ(record->textColor.g, 1.0f);
    EXPECT_FLOAT_EQ(record->textColor.b, 0.2f);
    EXPECT_FLOAT_EQ(record->textColor.a, 0.35f);
    EXPECT_TRUE(
        child<QToolButton>(*dialog, "textColourToolButton")->styleSheet().contains("background-color : #00ff33;"));
    EXPECT_TRUE(project()->changedSinceSave());

    project()->setChangedSinceSave(false);
    workspace.viewportUpdates.clear();
    workspace.setDialogRunner([](QDialog&) { return int(QDialog::Rejected); });
    const OverlayText before = *record;
    child<QToolButton>(*dialog, "backgroundColorToolButton")->click();
    EXPECT_TRUE(*record == before);
    EXPECT_FALSE(project()->changedSinceSave());
    // A cancelled choice still asks for a repaint, even though the record and the changed flag
    // stay as they were.
    EXPECT_FALSE(workspace.viewportUpdates.empty());
}

TEST_F(OverlayTextDialogTest, EditsSurviveSaveAndReopen) {
    // Copied while the project is open, as it is needed again after the project has been closed.
    const std::string path = project()->currentFilePath();
    {
        auto dialog = open();
        child<QLineEdit>(*dialog, "textPrefixLineEdit")->setText("Note: ");
        child<QDoubleSpinBox>(*dialog, "textTransparencyDoubleSpinBox")->setValue(40.0);
    }
    std::string errors;
    ASSERT_TRUE(workspace.saveProject(errors)) << errors;
    // Lets go of the old project's record before the close, so nothing below can read the edits
    // from memory instead of from the file.
    record.reset();
    ASSERT_TRUE(workspace.closeProject(false, false));
    workspace.setDialogRunner({});
    ASSERT_TRUE(workspace.openProject(path, true));
    ASSERT_NE(project(), nullptr);
    // Fetched again from the reopened project. The prefix and the alpha of 0.4, typed as 40
    // percent, can only have come through the save.
    const std::shared_ptr<OverlayText> reopened =
        project()->settings()->overlaysGuidesSettings()->panelActionSettings();
    EXPECT_EQ(reopened->prefix, "Note: ");
    EXPECT_FLOAT_EQ(reopened->textColor.a, 0.4f);
}

} // namespace QDocumentViewOverlaySettingsDialogTestCases
