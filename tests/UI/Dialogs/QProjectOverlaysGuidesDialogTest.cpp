// The overlays and guides dialog on a small open project: opening and Reset
// write nothing, Cancel and Reset take overlay text edits back, Restore
// Defaults, the slider and spin box pairs, the guide colours, Escape and the
// tab the openers ask for.

#include "UI/Dialogs/QProjectOverlaysGuidesDialog.h"

#include "../PanelProjectFixture.h"
#include "Core/OverlayText.h"
#include "Core/ProjectOverlaysGuidesSettings.h"
#include "Core/ProjectSettings.h"
#include "UI/Dialogs/QDocumentViewOverlaySettingsDialog.h"
#include "UI/Workspaces/QCanvasViewToolbarWidget.h"
#include "UI/Workspaces/QWorkspaceMenuBar.h"
#include "UI/Workspaces/QWorkspaceProjectMenu.h"

#include <gtest/gtest.h>

#include <QColorDialog>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QMenu>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <functional>
#include <memory>

namespace QProjectOverlaysGuidesDialogTestCases {

namespace {

// The search goes through all descendants, so a widget nested in a tab page is found from the
// dialog itself. The object names are therefore part of what these tests rely on.
template <class T>
T* child(QObject& owner, const QString& name) {
    T* found = owner.findChild<T*>(name);
    EXPECT_NE(found, nullptr) << name.toStdString();
    return found;
}

class OverlaysGuidesDialogTest : public PanelProjectFixture {
protected:
    // A failed ASSERT inside makeProject only returns from that function, hence the check after
    // it. The changed mark and the recorded viewport updates are cleared last, so a test starts
    // without traces of the project's creation.
    void SetUp() override {
        PanelProjectFixture::SetUp();
        makeProject(1);
        ASSERT_FALSE(HasFatalFailure());
        project()->setChangedSinceSave(false);
        workspace.viewportUpdates.clear();
    }
    // Looks the installed settings up on each call. Reset puts another object in place, so a
    // reference taken before it no longer means the project's settings; call this again after such
    // a button.
    ProjectOverlaysGuidesSettings& settings() { return *project()->settings()->overlaysGuidesSettings(); }
    // Clicks the real button, so the test takes the same signal path as a user. The ASSERT leaves
    // only this helper, not the test that called it.
    void press(QProjectOverlaysGuidesDialog& dialog, QDialogButtonBox::StandardButton which) {
        QPushButton* button = child<QDialogButtonBox>(dialog, "buttonBox")->button(which);
        ASSERT_NE(button, nullptr);
        button->click();
    }
    // Answers the next dialogs run through the workspace with `answer`.
    void answerWith(std::function<int(QDialog&)> answer) { workspace.setDialogRunner(std::move(answer)); }
};

} // namespace

TEST_F(OverlaysGuidesDialogTest, OpeningShowsTheProjectAndResetAtOnceWritesNothing) {
    ProjectOverlaysGuidesSettings& s = settings();
    s.setCanvasOrigin(0.25f);
    s.setTitleSafeRegion(0.7f);
    s.setActionSafeRegion(0.85f);
    s.setTagColorWidth(0.12f);
    s.setTagColorOpacity(0.5f);
    s.setCanvasOriginColor(G3D::Color4(0.0f, 1.0f, 0.0f, 0.5f));
    project()->setChangedSinceSave(false);
    // A copy by value, taken before the dialog exists. Comparing with the live object would prove
    // nothing, since it would change along with whatever the dialog wrote.
    const ProjectOverlaysGuidesSettings before(s);

    QProjectOverlaysGuidesDialog dialog(nullptr);
    EXPECT_FALSE(project()->changedSinceSave());
    EXPECT_TRUE(QProjectOverlaysGuidesDialog::sameValues(before, settings()));
    EXPECT_EQ(dialog.windowTitle(), "Set Project Overlays & Guides View Settings");
    EXPECT_EQ(child<QTabWidget>(dialog, "tabWidget")->currentIndex(), 0);
    const struct {
        const char* row;
        // Stored fractions appear as percentages: 0.25 shows as 25. The float 0.7f lies just under
        // 0.7, so a percentage worked out in double and cut to a whole number before any rounding
        // would put the slider at 69 instead of 70.
        double spin;
        int slider;
    } shown[] = {
        {"guidesCanvasOrigin", 25.0, 25},      {"guidesTitleSafeRegion", 70.0, 70},
        {"guidesActionSafeRegion", 85.0, 85},  {"overlaysTagColorWidth", 12.0, 12},
        {"overlaysTagColorOpacity", 50.0, 50},
    };
    for (const auto& row : shown) {
        EXPECT_NEAR(child<QDoubleSpinBox>(dialog, QString(row.row) + "DoubleSpinBox")->value(), row.spin, 1e-9)
            << row.row;
        EXPECT_EQ(child<QSlider>(dialog, QString(row.row) + "HorizontalSlider")->value(), row.slider) << row.row;
    }
    // The button shows only red, green and blue; the alpha of 0.5 set above has no part in the
    // style sheet colour.
    EXPECT_TRUE(child<QToolButton>(dialog, "guidesCanvasOriginToolButton")
                    ->styleSheet()
                    .contains("background-color : #00ff00;"));

    // Holding the old settings keeps them alive through Reset. Without this the new object could
    // be given the same address, and the pointer comparison below could not tell the two apart.
    const std::shared_ptr<ProjectOverlaysGuidesSettings> installedBefore =
        project()->settings()->overlaysGuidesSettings();
    press(dialog, QDialogButtonBox::Reset);
    // A new copy is in place, with the same values, and nothing is marked.
    EXPECT_NE(project()->settings()->overlaysGuidesSettings(), installedBefore);
    EXPECT_TRUE(QProjectOverlaysGuidesDialog::sameValues(before, settings()));
    EXPECT_FALSE(project()->changedSinceSave());
}

// An overlay text edit made through "Show Settings..." is taken back by
// Cancel (which closes) and by Reset (which stays open); both mark the
// project changed, since what the file holds changes back.
TEST_F(OverlaysGuidesDialogTest, CancelAndResetTakeBackAnOverlayTextEdit) {
    const struct {
        // The second row starts from the size that Cancel put back in the first, so both rows make
        // the same edit.
        QDialogButtonBox::StandardButton button;
        bool staysOpen;
    } cases[] = {{QDialogButtonBox::Cancel, false}, {QDialogButtonBox::Reset, true}};
    for (const auto& c : cases) {
        // Read before the dialog opens, because the values at opening are what both buttons return
        // to.
        const float openingSize = settings().panelNameSettings()->textSize;
        QProjectOverlaysGuidesDialog dialog(nullptr);
        // A dialog that was never shown is not visible either, so without this the visibility
        // check could not tell closing from staying open.
        dialog.show();
        int textDialogs = 0;
        // Takes the place of the user in the nested text dialog: it raises the size by 4 and
        // answers Accepted. From a size of 3.5, for instance, the project then holds 7.5.
        answerWith([&](QDialog& d) {
            auto* text = qobject_cast<QDocumentViewOverlaySettingsDialog*>(&d);
            EXPECT_NE(text, nullptr);
            if (!text)
                return int(QDialog::Rejected);
            ++textDialogs;
            EXPECT_EQ(text->windowTitle(), "Project View Overlay Settings");
            EXPECT_EQ(text->type(), OverlayTextSettingsPanelName);
            text->findChild<QDoubleSpinBox*>("textSizeDoubleSpinBox")->setValue(openingSize + 4.0);
            return int(QDialog::Accepted);
        });
        child<QToolButton>(dialog, "overlaysNameTextSettingsToolButton")->click();
        EXPECT_EQ(textDialogs, 1);
        // The edit is in the project's settings while the outer dialog is still open. Cancel
        // therefore has to undo something; it cannot merely drop pending values.
        EXPECT_FLOAT_EQ(settings().panelNameSettings()->textSize, openingSize + 4.0f);
        EXPECT_TRUE(project()->changedSinceSave());
        // Cleared between the edit and the button, so that the next mark is the button's own.
        project()->setChangedSinceSave(false);

        press(dialog, c.button);
        EXPECT_FLOAT_EQ(settings().panelNameSettings()->textSize, openingSize);
        EXPECT_TRUE(project()->changedSinceSave());
        EXPECT_EQ(dialog.isVisible(), c.staysOpen);
        project()->setChangedSinceSave(false);
    }
}

// Reset writes the opening values back through the controls, into the
// settings it installed; later edits go to those settings too.
TEST_F(OverlaysGuidesDialogTest, ResetPutsControlEditsBackAndLaterEditsGoToTheInstalledSettings) {
    QProjectOverlaysGuidesDialog dialog(nullptr);
    // Both edits leave the opening values, 80 to 55 and 30 to 150 percent, so Reset has to move
    // the stored fraction, the spin box and the slider of each pair back.
    child<QDoubleSpinBox>(dialog, "guidesTitleSafeRegionDoubleSpinBox")->setValue(55.0);
    child<QDoubleSpinBox>(dialog, "overlaysTagColorOpacityDoubleSpinBox")->setValue(150.0);
    press(dialog, QDialogButtonBox::Reset);
    EXPECT_FLOAT_EQ(settings().titleSafeRegion(), 0.8f);
    EXPECT_FLOAT_EQ(settings().tagColorOpacity(), 0.3f);
    EXPECT_EQ(child<QSlider>(dialog, "guidesTitleSafeRegionHorizontalSlider")->value(), 80);
    EXPECT_EQ(child<QSlider>(dialog, "overlaysTagColorOpacityHorizontalSlider")->value(), 30);

    // Taken after Reset, so this is the newly installed object. The edit that follows must write
    // 20 percent into it as 0.2 and must not swap it for another.
    const std::shared_ptr<ProjectOverlaysGuidesSettings> installed = project()->settings()->overlaysGuidesSettings();
    child<QDoubleSpinBox>(dialog, "guidesCanvasOriginDoubleSpinBox")->setValue(20.0);
    EXPECT_EQ(project()->settings()->overlaysGuidesSettings(), installed);
    EXPECT_FLOAT_EQ(installed->canvasOrigin(), 0.2f);
}

TEST_F(OverlaysGuidesDialogTest, RestoreDefaultsBringsBackEveryDefault) {
    // Each value set here differs from the default expected below, so an entry that Restore
    // Defaults passed over would show up.
    ProjectOverlaysGuidesSettings& s = settings();
    s.setCanvasOrigin(0.5f);
    s.setTitleSafeRegion(0.5f);
    s.setActionSafeRegion(0.5f);
    s.setTagColorWidth(0.5f);
    s.setTagColorOpacity(0.9f);
    s.panelActionSettings()->prefix = "A";
    s.panelCameraSettings()->prefix = "C";
    s.panelDialogueSettings()->prefix = "D";
    s.panelNameSettings()->textSize = 40.0f;
    project()->setChangedSinceSave(false);

    QProjectOverlaysGuidesDialog dialog(nullptr);
    press(dialog, QDialogButtonBox::RestoreDefaults);
    // Fetched again instead of going on with the earlier reference, which need not be the
    // installed object after the button.
    ProjectOverlaysGuidesSettings& d = settings();
    EXPECT_FLOAT_EQ(d.canvasOrigin(), 0.1f);
    EXPECT_FLOAT_EQ(d.titleSafeRegion(), 0.8f);
    EXPECT_FLOAT_EQ(d.actionSafeRegion(), 0.9f);
    EXPECT_FLOAT_EQ(d.tagColorWidth(), 0.05f);
    EXPECT_FLOAT_EQ(d.tagColorOpacity(), 0.3f);
    EXPECT_EQ(d.panelActionSettings()->prefix, "Action: ");
    EXPECT_EQ(d.panelCameraSettings()->prefix, "Camera: ");
    EXPECT_EQ(d.panelDialogueSettings()->prefix, "Dialogue: ");
    EXPECT_FLOAT_EQ(d.panelNameSettings()->textSize, 3.5f);
    // The restored settings must still point back to this project, not only carry the right
    // values.
    EXPECT_EQ(d.project(), project());
    EXPECT_TRUE(project()->changedSinceSave());
    // The controls have to follow the settings: 0.8 shows as 80 in the spin box and 0.05 as 5 on
    // the slider.
    EXPECT_DOUBLE_EQ(child<QDoubleSpinBox>(dialog, "guidesTitleSafeRegionDoubleSpinBox")->value(), 80.0);
    EXPECT_EQ(child<QSlider>(dialog, "overlaysTagColorWidthHorizontalSlider")->value(), 5);
}

// Restoring defaults that only differ in an overlay text still marks the
// project changed: no control changes, so no setter would.
TEST_F(OverlaysGuidesDialogTest, RestoreDefaultsOfOnlyTheTextsMarksTheProjectChanged) {
    // Written straight into the settings before the dialog opens, so that the dialog has the
    // changed prefix as its opening value.
    settings().panelCameraSettings()->prefix = "Lens: ";
    project()->setChangedSinceSave(false);
    QProjectOverlaysGuidesDialog dialog(nullptr);
    press(dialog, QDialogButtonBox::RestoreDefaults);
    EXPECT_EQ(settings().panelCameraSettings()->prefix, "Camera: ");
    EXPECT_TRUE(project()->changedSinceSave());
}

TEST_F(OverlaysGuidesDialogTest, PairsStoreTheSpinBoxValueAndMirrorTheSlider) {
    using Read = std::function<float(const ProjectOverlaysGuidesSettings&)>;
    // One reader per stored value lets a single loop check rows that edit different settings.
    const Read origin = [](const ProjectOverlaysGuidesSettings& s) { return s.canvasOrigin(); };
    const Read width = [](const ProjectOverlaysGuidesSettings& s) { return s.tagColorWidth(); };
    const Read opacity = [](const ProjectOverlaysGuidesSettings& s) { return s.tagColorOpacity(); };
    const Read actionSafe = [](const ProjectOverlaysGuidesSettings& s) { return s.actionSafeRegion(); };
    const struct {
        const char* row;
        bool bySlider;
        // Typed values are percentages and the setting holds a hundredth of them. The slider takes
        // the whole part and ends at 100: 12.5 is stored as 0.125 with the slider at 12, and 150
        // is stored as 1.5 with the slider at 100. Where the spin box has a limit, the limited
        // value is stored, so 250 becomes 2.0.
        double typed;
        float stored;
        int slider;
        Read read;
    } cases[] = {
        {"overlaysTagColorWidth", false, 150.0, 1.5f, 100, width},
        {"overlaysTagColorWidth", false, 250.0, 2.0f, 100, width}, // clamped by the spin box
        {"overlaysTagColorOpacity", false, 12.5, 0.125f, 12, opacity},
        {"guidesCanvasOrigin", true, 37.0, 0.37f, 37, origin},
        {"guidesCanvasOrigin", false, 37.3, 0.373f, 37, origin},
        {"guidesActionSafeRegion", false, 140.0, 1.0f, 100, actionSafe}, // clamped to 100
    };
    // Each row opens a new dialog on the same project, so values carry over. The row typing 37.3
    // opens at the 37 left by the slider row; the slider stays at 37 and must not write 0.37 over
    // the stored 0.373.
    for (const auto& c : cases) {
        QProjectOverlaysGuidesDialog dialog(nullptr);
        // Cleared once the dialog is open, so that repaints and the changed mark below come from
        // the edit alone.
        workspace.viewportUpdates.clear();
        project()->setChangedSinceSave(false);
        if (c.bySlider)
            child<QSlider>(dialog, QString(c.row) + "HorizontalSlider")->setValue(int(c.typed));
        else
            child<QDoubleSpinBox>(dialog, QString(c.row) + "DoubleSpinBox")->setValue(c.typed);
        EXPECT_NEAR(c.read(settings()), c.stored, 1e-6) << c.row << " " << c.typed;
        EXPECT_EQ(child<QSlider>(dialog, QString(c.row) + "HorizontalSlider")->value(), c.slider) << c.row;
        EXPECT_TRUE(project()->changedSinceSave()) << c.row;
        // The guides repaint the views; the tag values notify the panel views.
        if (QString(c.row).startsWith("guides")) {
            EXPECT_FALSE(workspace.viewportUpdates.empty()) << c.row;
        }
    }
}

TEST_F(OverlaysGuidesDialogTest, GuideColourKeepsItsAlphaAndACancelledPickWritesNothing) {
    // The alpha of 0.25 is set before the dialog opens; the picker is handed an opaque colour, so
    // the alpha has to be carried past it.
    settings().setActionSafeRegionColor(G3D::Color4(0.5f, 0.5f, 0.5f, 0.25f));
    QProjectOverlaysGuidesDialog dialog(nullptr);
    QColor shown;
    answerWith([&](QDialog& d) {
        auto* picker = qobject_cast<QColorDialog*>(&d);
        EXPECT_NE(picker, nullptr);
        if (!picker)
            return int(QDialog::Rejected);
        // Read before the new colour is set. Half of 255 is 127.5, which is cut to 127 on its way
        // to the picker.
        shown = picker->currentColor();
        picker->setCurrentColor(QColor(255, 0, 51));
        return int(QDialog::Accepted);
    });
    child<QToolButton>(dialog, "guidesActionSafeRegionToolButton")->click();
    EXPECT_EQ(shown, QColor(127, 127, 127));
    // The picked 51 comes back as 51 / 255 = 0.2 and appears as 33 in the hexadecimal style sheet
    // colour. The alpha is still the one from before the pick.
    const G3D::Color4 picked = settings().actionSafeRegionColor();
    EXPECT_FLOAT_EQ(picked.r, 1.0f);
    EXPECT_FLOAT_EQ(picked.g, 0.0f);
    EXPECT_FLOAT_EQ(picked.b, 0.2f);
    EXPECT_FLOAT_EQ(picked.a, 0.25f);
    EXPECT_TRUE(child<QToolButton>(dialog, "guidesActionSafeRegionToolButton")
                    ->styleSheet()
                    .contains("background-color : #ff0033;"));

    // The second click is answered with a rejection, with the accepted colour now as the one to be
    // kept.
    answerWith([](QDialog&) { return int(QDialog::Rejected); });
    workspace.viewportUpdates.clear();
    child<QToolButton>(dialog, "guidesActionSafeRegionToolButton")->click();
    // All four components are compared exactly, because a rejected pick must not even write the
    // same colour back with rounding.
    EXPECT_TRUE(settings().actionSafeRegionColor() == picked);
    // The views are repainted after a rejected pick as well, though the colour stays.
    EXPECT_FALSE(workspace.viewportUpdates.empty());
}

TEST_F(OverlaysGuidesDialogTest, EscapeKeepsTheEdits) {
    QProjectOverlaysGuidesDialog dialog(nullptr);
    dialog.show();
    child<QDoubleSpinBox>(dialog, "guidesTitleSafeRegionDoubleSpinBox")->setValue(55.0);
    // Escape reaches QDialog's own rejection, not the Cancel button. Only the button takes edits
    // back, so moving that work into the dialog's rejection would break this test.
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_FLOAT_EQ(settings().titleSafeRegion(), 0.55f);
}

// The settings helper must not be used after the project is closed, since it goes through the
// project. The edit and the click on the text settings button only have to get through with
// nothing to write to.
TEST_F(OverlaysGuidesDialogTest, WithoutAProjectNothingIsWrittenAndCancelStaysOpen) {
    ASSERT_TRUE(workspace.closeProject(false, false));
    QProjectOverlaysGuidesDialog dialog(nullptr);
    dialog.show();
    child<QDoubleSpinBox>(dialog, "overlaysTagColorWidthDoubleSpinBox")->setValue(20.0);
    child<QToolButton>(dialog, "overlaysNameTextSettingsToolButton")->click();
    press(dialog, QDialogButtonBox::Cancel);
    // With a project Cancel closes the dialog; without one it leaves it open, and the tabs can
    // still be changed.
    EXPECT_TRUE(dialog.isVisible());
    dialog.setTab(1);
    EXPECT_EQ(child<QTabWidget>(dialog, "tabWidget")->currentIndex(), 1);
}

// The toolbar's guides entry opens the dialog on "Guides"; its overlays
// entry and the Project menu open it on "Overlays".
TEST_F(OverlaysGuidesDialogTest, OpenersPickTheTab) {
    // Collects the tab of each dialog in the order opened, so one list checks both the choice of
    // tab and the number of dialogs.
    std::vector<int> tabs;
    answerWith([&](QDialog& d) {
        auto* dialog = qobject_cast<QProjectOverlaysGuidesDialog*>(&d);
        EXPECT_NE(dialog, nullptr);
        if (dialog) {
            EXPECT_EQ(dialog->parent(), nullptr);
            tabs.push_back(dialog->findChild<QTabWidget*>("tabWidget")->currentIndex());
        }
        return int(QDialog::Accepted);
    });
    QCanvasViewToolbarWidget toolbar(nullptr);
    toolbar.panelGuidesSettingsAction()->trigger();
    toolbar.panelOverlaysSettingsAction()->trigger();
    auto* bar = qobject_cast<QWorkspaceMenuBar*>(window.menuBar());
    ASSERT_NE(bar, nullptr);
    QAction* entry = nullptr;
    // The entry sits one level down, in a submenu of the Project menu. Its text has a doubled
    // ampersand, which is how Qt writes a literal one, and it must be matched in that form.
    for (QAction* action : bar->projectMenu()->actions())
        if (QMenu* sub = action->menu())
            for (QAction* inner : sub->actions())
                if (inner->text() == "Panel Overlays && Guides...")
                    entry = inner;
    ASSERT_NE(entry, nullptr);
    EXPECT_TRUE(entry->isEnabled());
    entry->trigger();
    // Tab 1 is "Guides" and tab 0 is "Overlays": the toolbar's guides entry comes first, then its
    // overlays entry, then the menu.
    EXPECT_EQ(tabs, (std::vector<int>{1, 0, 0}));
    // The dialogs were answered with Accepted, yet without an edit this marks nothing.
    EXPECT_FALSE(project()->changedSinceSave());
    // Only with a project does the menu open it.
    ASSERT_TRUE(workspace.closeProject(false, false));
    // The same action is triggered again after closing; the list staying at three shows that no
    // fourth dialog came up.
    entry->trigger();
    EXPECT_EQ(tabs.size(), 3u);
}

} // namespace QProjectOverlaysGuidesDialogTestCases
