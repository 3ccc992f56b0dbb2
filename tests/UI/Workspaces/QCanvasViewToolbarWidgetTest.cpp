/*
 * Checks the toolbar of a canvas view in two tiers. The rule tests call static functions that map
 * a width, a mode or a zoom to what should show, or build a toolbar with a null argument and find
 * its controls by object name. The fixture tests work on the toolbar of a live view in both
 * directions: a click or trigger must change the stored settings, and a change made directly in
 * the store must reach the widgets. That second direction runs through updateUI, so most tests
 * call it between writing a store and reading a widget.
 */
#include "UI/Workspaces/QCanvasViewToolbarWidget.h"

#include "CanvasViewChromeFixture.h"

#include "App/App/Preferences/ApplicationPreferences.h"
#include "App/App/Preferences/CanvasPreferences.h"
#include "Commands-Qt/ProjectCanvasViewSettingsAction.h"
#include "Core/ProjectSettings.h"
#include "UI/QtUtils.h"
#include "UI/Workspaces/QCanvasViewMiniMapWidget.h"
#include "UI/QQuickOptionsMenus.h"
#include "UI/Workspaces/QCanvasViewOptionsMenu.h"

#include <QDoubleSpinBox>
#include <QLabel>
#include <QSlider>
#include <QTest>
#include <QToolButton>

#include <cmath>
#include <set>

namespace QCanvasViewToolbarWidgetTestCases {

namespace {

using Toolbar = QCanvasViewToolbarWidget;

// The lookup is by object name and type through all descendants, so renaming a control breaks the
// tests that name it. EXPECT_NE does not stop the test: a wrong name or type is reported by name,
// and null still goes back to the caller.
template <class T>
T* control(QWidget& toolbar, const char* name) {
    T* found = toolbar.findChild<T*>(name);
    EXPECT_NE(found, nullptr) << name;
    return found;
}

// Short ways to the toolbar and to the two stores that lie outside the view's own settings.
// Preferences are reached through the global application pointer and project settings through the
// project, and both come back as references, so a test writes to the live objects.
class QCanvasViewToolbarWidgetTest : public CanvasViewChromeFixture {
protected:
    Toolbar& toolbar() { return *view()->toolbarWidget(); }
    QToolButton* button(const char* name) { return control<QToolButton>(toolbar(), name); }
    void click(const char* name) { QTest::mouseClick(button(name), Qt::LeftButton); }
    CanvasPreferences& prefs() { return *g_customApplication->preferences()->canvas(); }
    ProjectSettings& projectSettings() { return *project()->settings(); }
};

} // namespace

// The rule is static and needs no widget, so the table can probe each threshold on both sides.
// WidthHidesAndShowsTheControls then checks that real controls obey the same function.
TEST(QCanvasViewToolbarWidgetRules, WidthDecidesWhichControlsFit) {
    struct Row {
        int width;
        Toolbar::WidthFit fit; // rotate slider, zoom slider, rotate spin box, labels
    };
    // The fit is not monotonic. The zoom slider appears at 810, gives way once the labels have
    // come in at 1130, and returns only at 1250; at exactly 1130 both show. The rotate spin box
    // joins at 1200 and the rotate slider last, at 1300.
    const Row rows[] = {
        {809, {false, false, false, false}}, {810, {false, true, false, false}},  {1129, {false, true, false, false}},
        {1130, {false, true, false, true}},  {1131, {false, false, false, true}}, {1199, {false, false, false, true}},
        {1200, {false, false, true, true}},  {1249, {false, false, true, true}},  {1250, {false, true, true, true}},
        {1299, {false, true, true, true}},   {1300, {true, true, true, true}},
    };
    for (const Row& r : rows)
        EXPECT_EQ(Toolbar::widthFit(r.width), r.fit) << r.width;
}

// Default and Split show every group. Animate and Playback share one set, without onion skin,
// light box and mask. Paint is the only mode that hides the mode and overlays groups, and it keeps
// the mask.
TEST(QCanvasViewToolbarWidgetRules, ModesShowTheirGroups) {
    struct Row {
        QCanvasViewWidgetMode mode;
        Toolbar::Groups groups; // mode, onion skin, light box, grids, mask, overlays
    };
    const Row rows[] = {
        {QCanvasViewWidgetModeDefault, {true, true, true, true, true, true}},
        {QCanvasViewWidgetModeSplit, {true, true, true, true, true, true}},
        {QCanvasViewWidgetModeAnimate, {true, false, false, true, false, true}},
        {QCanvasViewWidgetModePlayback, {true, false, false, true, false, true}},
        {QCanvasViewWidgetModePaint, {false, false, true, true, true, false}},
    };
    for (const Row& r : rows)
        EXPECT_EQ(Toolbar::groupsFor(r.mode), r.groups) << r.mode;
}

// The steps grow with the zoom: from 33 to 34 the zoom rises by 0.04, while the fifty steps from
// 50 to 100 take it from 1.82 to 7.0. Each result is a whole percent, hence the tight tolerance.
TEST(QCanvasViewToolbarWidgetRules, ZoomSliderIsLogarithmicInWholePercents) {
    const std::pair<int, float> rows[] = {{1, 0.02f}, {33, 0.98f}, {34, 1.02f}, {50, 1.82f}, {100, 7.0f}};
    for (const auto& [value, zoom] : rows)
        EXPECT_NEAR(Toolbar::sliderZoom(value), zoom, 1e-6f) << value;
    // No slider position gives exactly 1.0, as 33 gives 0.98 and 34 gives 1.02. The inverse
    // settles on the lower one, so position to zoom and back is not an exact round trip.
    EXPECT_EQ(Toolbar::zoomSliderPosition(1.0f), 33);
    EXPECT_EQ(Toolbar::zoomSliderPosition(0.02f), 0);
    // The inverse does not clamp: a zoom past the slider's 7.0 gives a position past 100, and the
    // slider itself has to stop at its end.
    EXPECT_GT(Toolbar::zoomSliderPosition(20.0f), 100);
}

TEST(QCanvasViewToolbarWidgetRules, WidthHidesAndShowsTheControls) {
    // A child, as in the canvas view: its layout does not hold it wider.
    QWidget host;
    host.resize(1500, 40);
    auto& toolbar = *new Toolbar(nullptr);
    // The parent is set before host.show(), because a child given to a window that is already
    // visible stays hidden until shown itself. isVisible below also needs the whole parent chain
    // on screen. The host then owns the toolbar and deletes it.
    toolbar.setParent(&host);
    host.show();
    const char* const labels[] = {"viewLabel", "onionskinLabel", "lightboxLabel", "gridsLabel",
                                  "maskLabel", "overlaysLabel",  "rotateLabel",   "zoomLabel"};
    // The widths go upwards through one live toolbar, so updateUI must hide as well as show: the
    // zoom slider visible at 1130 has to vanish at 1131 and come back at 1250.
    for (int width : {700, 810, 1129, 1130, 1131, 1200, 1250, 1300}) {
        toolbar.resize(width, 28);
        toolbar.updateUI();
        ASSERT_EQ(toolbar.width(), width);
        const Toolbar::WidthFit fit = Toolbar::widthFit(width);
        EXPECT_EQ(control<QSlider>(toolbar, "rotateHorizontalSlider")->isVisible(), fit.rotateSlider) << width;
        EXPECT_EQ(control<QSlider>(toolbar, "zoomHorizontalSlider")->isVisible(), fit.zoomSlider) << width;
        EXPECT_EQ(control<QDoubleSpinBox>(toolbar, "rotateDoubleSpinBox")->isVisible(), fit.rotateSpinBox) << width;
        EXPECT_EQ(control<QToolButton>(toolbar, "rotateResetToolButton")->isVisible(), fit.rotateSpinBox) << width;
        for (const char* name : labels)
            EXPECT_EQ(control<QLabel>(toolbar, name)->isVisible(), fit.labels) << width << " " << name;
    }
}

// Each expected text is composed from its table entry with the same helper, composeToolTip, and
// compared with the What's This text of every control the entry names. The literal checks at the
// end guard the wording, which a comparison through the shared helper could not.
TEST(QCanvasViewToolbarWidgetRules, TwentyFiveHelpTextsOnTheirControls) {
    Toolbar toolbar(nullptr);
    ASSERT_EQ(Toolbar::helpTexts().size(), 25u);
    std::set<QString> texts;
    for (const Toolbar::HelpText& entry : Toolbar::helpTexts()) {
        QString expected;
        QtUtils::composeToolTip(expected, entry.title, entry.description, entry.anchor);
        texts.insert(expected);
        for (const char* name : entry.controls) {
            // An entry may name fewer controls than its array has room for; the unused slots are
            // null.
            if (!name)
                continue;
            EXPECT_EQ(control<QWidget>(toolbar, name)->whatsThis(), expected) << name;
        }
    }
    // The set drops duplicates, so 25 here means that no two entries compose to the same text.
    EXPECT_EQ(texts.size(), 25u);
    // Shared texts, and the controls that carry none.
    EXPECT_EQ(control<QWidget>(toolbar, "zoomInToolButton")->whatsThis(),
              control<QWidget>(toolbar, "zoomOutToolButton")->whatsThis());
    EXPECT_TRUE(control<QWidget>(toolbar, "zoomInToolButton")
                    ->whatsThis()
                    .startsWith("<b>Zoom In & Out Canvas View Buttons</b><br><br>"));
    EXPECT_EQ(control<QWidget>(toolbar, "rotateHorizontalSlider")->whatsThis(),
              control<QWidget>(toolbar, "rotateResetToolButton")->whatsThis());
    EXPECT_TRUE(control<QWidget>(toolbar, "showExteriorToolButton")->whatsThis().isEmpty());
    EXPECT_TRUE(control<QWidget>(toolbar, "maskMoreToolButton")->whatsThis().isEmpty());
    // The mode button's own markup and closing break are kept.
    const QString mode = control<QWidget>(toolbar, "viewModeToolButton")->whatsThis();
    EXPECT_TRUE(mode.contains("<b>Canvas:</b>"));
    EXPECT_TRUE(mode.contains("Panel Canvas View.<br><br><br><a href="));
    EXPECT_TRUE(mode.endsWith("Canvas_Viewport#View\">More Info</a>"));
}

TEST(QCanvasViewToolbarWidgetRules, ControlsWithoutTheirDialogsAreDisabledWithATip) {
    Toolbar toolbar(nullptr);
    EXPECT_FALSE(control<QWidget>(toolbar, "clearMaskToolButton")->isEnabled());
    EXPECT_EQ(control<QWidget>(toolbar, "clearMaskToolButton")->toolTip(), Toolbar::kNotAvailable);
    // qobject_cast gives null for a menu of another class, so these lines check the type of the
    // attached menu as well as its presence.
    EXPECT_TRUE(qobject_cast<QOnionSkinOptionsMenu*>(control<QToolButton>(toolbar, "onionskinMoreToolButton")->menu()));
    EXPECT_TRUE(qobject_cast<QLightBoxOptionsMenu*>(control<QToolButton>(toolbar, "lightboxMoreToolButton")->menu()));
    auto* grids = qobject_cast<QGridsOptionsMenu*>(control<QToolButton>(toolbar, "gridsMoreToolButton")->menu());
    ASSERT_TRUE(grids);
    EXPECT_EQ(grids->viewport(), QGridsOptionsMenu::Canvas);
    EXPECT_TRUE(toolbar.maskMenu()->actions().back()->isEnabled());
    // The overlays and guides entries open their dialog.
    EXPECT_EQ(toolbar.overlaysMenu()->actions().back(), toolbar.panelOverlaysSettingsAction());
    EXPECT_EQ(toolbar.guidesMenu()->actions().back(), toolbar.panelGuidesSettingsAction());
    for (QAction* settings : {toolbar.panelOverlaysSettingsAction(), toolbar.panelGuidesSettingsAction()}) {
        EXPECT_TRUE(settings->text().endsWith("Settings...")) << settings->text().toStdString();
        EXPECT_TRUE(settings->isEnabled());
        EXPECT_NE(settings->toolTip(), Toolbar::kNotAvailable);
    }
}

// Each row pairs a button with the getter and setter of its setting as member pointers, so one
// loop runs the same steps on all five. Fit view is tested apart, after the loop, since its click
// is not checked for a viewport refresh.
TEST_F(QCanvasViewToolbarWidgetTest, ViewToggleButtonsFlipTheSettingsAndUpdateUIMirrorsThem) {
    QUARVEL_REQUIRE_CANVAS(3);
    struct Row {
        const char* button;
        bool (CanvasGLSettings::*get)() const;
        void (CanvasGLSettings::*set)(bool);
    };
    const Row rows[] = {
        {"onionskinPrevToolButton", &CanvasGLSettings::showOnionPrev, &CanvasGLSettings::setShowOnionPrev},
        {"onionskinNextToolButton", &CanvasGLSettings::showOnionNext, &CanvasGLSettings::setShowOnionNext},
        {"lightboxToolButton", &CanvasGLSettings::showLightBox, &CanvasGLSettings::setShowLightBox},
        {"gridsToolButton", &CanvasGLSettings::showGrids, &CanvasGLSettings::setShowGrids},
        {"quickMaskToolButton", &CanvasGLSettings::showQuickMask, &CanvasGLSettings::setShowQuickMask},
    };
    toolbar().show();
    for (const Row& r : rows) {
        CanvasGLSettings& s = settings();
        const bool before = (s.*r.get)();
        // Taken before the click, so that the entry read by back() below is known to come from
        // this click and not from an earlier row.
        const size_t refreshes = workspace.viewportUpdates.size();
        click(r.button);
        EXPECT_EQ((s.*r.get)(), !before) << r.button;
        ASSERT_GT(workspace.viewportUpdates.size(), refreshes) << r.button;
        EXPECT_FALSE(workspace.viewportUpdates.back()) << r.button << ": tile textures are rebuilt";
        // The toggle reads the store, not the button's own check state.
        (s.*r.set)(before);
        // The store was put back without updateUI, so the button may still show the first click's
        // state. Say the setting began as false: the first click made it true, then it was reset
        // to false. A handler copying the button's toggled state would now write false, while one
        // that flips the store writes true.
        click(r.button);
        EXPECT_EQ((s.*r.get)(), !before) << r.button;
        // Changed elsewhere: updateUI mirrors the store.
        for (bool value : {true, false}) {
            (s.*r.set)(value);
            toolbar().updateUI();
            EXPECT_EQ(button(r.button)->isChecked(), value) << r.button;
        }
    }
    settings().setFitView(false);
    toolbar().updateUI();
    EXPECT_FALSE(button("fitViewToolButton")->isChecked());
    click("fitViewToolButton");
    EXPECT_TRUE(settings().fitView());
    toolbar().updateUI();
    EXPECT_TRUE(button("fitViewToolButton")->isChecked());
}

// The ten flags are handled as one array, read from and written to the project settings as a
// whole. Each action must change its own flag, add one undo entry, and be fully reversed by
// undoCommand.
TEST_F(QCanvasViewToolbarWidgetTest, GuideAndOverlayEntriesAreUndoableAndMirrored) {
    QUARVEL_REQUIRE_CANVAS(1);
    using Flags = ProjectCanvasViewSettingsAction::Flags;
    for (int i = 0; i < 10; ++i) {
        QAction* action = toolbar().flagAction(i);
        ASSERT_NE(action, nullptr) << i;
        const Flags before = ProjectCanvasViewSettingsAction::read(projectSettings());
        const size_t undos = workspace.undoQueue().size();
        action->trigger();
        Flags after = ProjectCanvasViewSettingsAction::read(projectSettings());
        EXPECT_EQ(after[size_t(i)], !before[size_t(i)]) << action->text().toStdString();
        // With the action's own flag set back, the array must equal the earlier one, which proves
        // that the other nine were left alone.
        after[size_t(i)] = before[size_t(i)];
        EXPECT_EQ(after, before) << "only " << action->text().toStdString() << " changes";
        EXPECT_EQ(workspace.undoQueue().size(), undos + 1);
        workspace.undoCommand();
        EXPECT_EQ(ProjectCanvasViewSettingsAction::read(projectSettings()), before);
        // Changed elsewhere: updateUI mirrors the project settings.
        for (bool value : {true, false}) {
            // Built from the flags as they stood before the action, and written straight to the
            // settings without an undo entry. Both values are tried, so at least one is a real
            // change for updateUI to carry over.
            Flags flags = before;
            flags[size_t(i)] = value;
            ProjectCanvasViewSettingsAction::write(projectSettings(), flags);
            toolbar().updateUI();
            EXPECT_EQ(action->isChecked(), value) << action->text().toStdString();
        }
    }
    // Each pass above ended by writing its flag as false, so all ten are off here. The expected
    // arrays show the index order: 0 to 2 are guides, 3 to 9 are overlays. The second pair of
    // actions inverts the whole array.
    toolbar().showAllGuidesAction()->trigger();
    toolbar().hideAllOverlaysAction()->trigger();
    Flags flags = ProjectCanvasViewSettingsAction::read(projectSettings());
    EXPECT_EQ(flags, (Flags{true, true, true, false, false, false, false, false, false, false}));
    toolbar().showAllOverlaysAction()->trigger();
    toolbar().hideAllGuidesAction()->trigger();
    flags = ProjectCanvasViewSettingsAction::read(projectSettings());
    EXPECT_EQ(flags, (Flags{false, false, false, true, true, true, true, true, true, true}));
}

// These two entries write to the application preferences and not to the project, so no undo entry
// is looked for. Each row ends by restoring the starting value, as the mirror loop leaves it
// false.
TEST_F(QCanvasViewToolbarWidgetTest, RulersAndLayerBoundariesToggleThePreferences) {
    QUARVEL_REQUIRE_CANVAS(1);
    struct Row {
        QAction* action;
        bool (CanvasPreferences::*get)() const;
        void (CanvasPreferences::*set)(bool);
    };
    const Row rows[] = {
        {toolbar().rulersAction(), &CanvasPreferences::showRulers, &CanvasPreferences::setShowRulers},
        {toolbar().layerBoundariesAction(), &CanvasPreferences::showLayerBoundaries,
         &CanvasPreferences::setShowLayerBoundaries},
    };
    for (const Row& r : rows) {
        const bool before = (prefs().*r.get)();
        r.action->trigger();
        EXPECT_EQ((prefs().*r.get)(), !before) << r.action->text().toStdString();
        for (bool value : {true, false}) {
            (prefs().*r.set)(value);
            toolbar().updateUI();
            EXPECT_EQ(r.action->isChecked(), value) << r.action->text().toStdString();
        }
        (prefs().*r.set)(before);
    }
}

TEST_F(QCanvasViewToolbarWidgetTest, ModeEntriesSwitchTheViewAndTheGroupsFollow) {
    QUARVEL_REQUIRE_CANVAS(2);
    struct Row {
        int action;
        QCanvasViewWidgetMode mode;
        const char* text;
    };
    const Row rows[] = {{1, QCanvasViewWidgetModeSplit, "SPLIT"},
                        {2, QCanvasViewWidgetModePlayback, "PLAY"},
                        {0, QCanvasViewWidgetModeDefault, "DFALT"}};
    // Wider than 1300, where the width table lets every control show, so what is hidden below is
    // hidden by the mode and not by lack of room.
    toolbar().resize(1442, 28);
    toolbar().show();
    for (const Row& r : rows) {
        toolbar().modeAction(r.action)->trigger();
        EXPECT_EQ(view()->mode(), r.mode);
        toolbar().updateUI();
        EXPECT_EQ(button("viewModeToolButton")->text(), r.text);
        for (int a = 0; a < 3; ++a)
            EXPECT_EQ(toolbar().modeAction(a)->isChecked(), a == r.action) << r.text << " " << a;
        const Toolbar::Groups g = Toolbar::groupsFor(r.mode);
        // isVisibleTo asks whether the group would show if the toolbar did, so the answer does not
        // depend on the windows around it.
        EXPECT_EQ(control<QWidget>(toolbar(), "onionSkinWidget")->isVisibleTo(&toolbar()), g.onionSkin) << r.text;
        EXPECT_EQ(control<QWidget>(toolbar(), "maskWidget")->isVisibleTo(&toolbar()), g.mask) << r.text;
    }
    // A mode reached by another road: Paint hides the mode and overlays groups.
    view()->setMode(QCanvasViewWidgetModePaint, false);
    toolbar().updateUI();
    EXPECT_FALSE(control<QWidget>(toolbar(), "modeWidget")->isVisibleTo(&toolbar()));
    EXPECT_FALSE(control<QWidget>(toolbar(), "overlaysWidget")->isVisibleTo(&toolbar()));
    EXPECT_TRUE(control<QWidget>(toolbar(), "lightboxWidget")->isVisibleTo(&toolbar()));
    // None of the three entries stands for Paint, so updateUI must clear them all and not leave
    // the last mode checked.
    for (int a = 0; a < 3; ++a)
        EXPECT_FALSE(toolbar().modeAction(a)->isChecked());
}

TEST_F(QCanvasViewToolbarWidgetTest, RotateButtonsStepToPiAndTheSpinBoxTurnsThePan) {
    QUARVEL_REQUIRE_CANVAS(1);
    toolbar().resize(1442, 28);
    toolbar().show();
    settings().setRotation(0.0f);
    // Eight steps from zero stay below pi and the ninth lands on it, so a step lies between 20 and
    // 22.5 degrees. The end is compared exactly: the plus button must go dead at kPi itself, and
    // the minus button at -kPi.
    for (int i = 0; i < 8; ++i)
        click("rotatePlusToolButton");
    toolbar().updateUI();
    EXPECT_LT(settings().rotation(), Toolbar::kPi);
    EXPECT_TRUE(button("rotatePlusToolButton")->isEnabled());
    click("rotatePlusToolButton");
    EXPECT_EQ(settings().rotation(), Toolbar::kPi);
    toolbar().updateUI();
    EXPECT_FALSE(button("rotatePlusToolButton")->isEnabled());
    EXPECT_EQ(control<QSlider>(toolbar(), "rotateHorizontalSlider")->value(), 180);
    settings().setRotation(-Toolbar::kPi);
    toolbar().updateUI();
    EXPECT_FALSE(button("rotateMinusToolButton")->isEnabled());
    click("rotateResetToolButton");
    EXPECT_EQ(settings().rotation(), 0.0f);

    settings().setPan(G3D::Vector2(10.0f, 0.0f));
    // The spin box turns the pan by the same angle as the view: (10, 0) turned by 90 degrees
    // becomes (0, 10). The slider, tested further down, changes the rotation alone.
    control<QDoubleSpinBox>(toolbar(), "rotateDoubleSpinBox")->setValue(90.0);
    EXPECT_NEAR(settings().rotation(), M_PI / 2, 1e-6);
    EXPECT_NEAR(settings().pan().x, 0.0f, 1e-5f);
    EXPECT_NEAR(settings().pan().y, 10.0f, 1e-5f);
    // The same angle again changes nothing and refreshes nothing.
    const int refreshes = workspace.viewportUIUpdates;
    // The slot is called directly because a spin box already at 90 sends no signal when set to 90
    // again, and the slot's own check for an unchanged angle would not be reached.
    toolbar().setRotateDoubleSpinBox(90.0);
    EXPECT_EQ(workspace.viewportUIUpdates, refreshes);

    settings().setRotation(0.0f);
    settings().setPan(G3D::Vector2(10.0f, 0.0f));
    // Brings the slider back to 0 first. Were it still at 90, setValue(90) would be no change, no
    // signal would follow and the rotation would stay 0.
    toolbar().updateUI();
    control<QSlider>(toolbar(), "rotateHorizontalSlider")->setValue(90);
    EXPECT_NEAR(settings().rotation(), M_PI / 2, 1e-6);
    EXPECT_EQ(settings().pan(), G3D::Vector2(10.0f, 0.0f));
}

TEST_F(QCanvasViewToolbarWidgetTest, ZoomControlsSetTheZoomAndLeaveFitView) {
    QUARVEL_REQUIRE_CANVAS(1);
    toolbar().resize(1442, 28);
    toolbar().show();
    auto* spin = control<QDoubleSpinBox>(toolbar(), "zoomDoubleSpinBox");
    auto* slider = control<QSlider>(toolbar(), "zoomHorizontalSlider");
    settings().setZoom(1.0f, true);
    toolbar().updateUI();
    EXPECT_EQ(slider->value(), 33);
    EXPECT_EQ(spin->text(), "100.00%");

    // A zoom of 1.0 is shown at 33, yet moving the slider away and back to 33 sets 0.98, the value
    // that position stands for.
    slider->setValue(34);
    EXPECT_NEAR(settings().zoom(), 1.02f, 1e-6f);
    slider->setValue(33);
    EXPECT_NEAR(settings().zoom(), 0.98f, 1e-6f);

    settings().setFitView(true);
    // Zero is raised to the floor of one percent, 0.01, and typing a zoom also ends fit view,
    // which was switched on just before.
    spin->setValue(0.0);
    EXPECT_NEAR(settings().zoom(), 0.01f, 1e-7f);
    EXPECT_FALSE(settings().fitView());
    toolbar().updateUI();
    EXPECT_EQ(spin->text(), "1.00%");

    // The spin box reaches further than the slider: 20.0 reads as 2000 percent, while the slider
    // stops at 100, its position for 7.0.
    settings().setZoom(20.0f, true);
    toolbar().updateUI();
    EXPECT_EQ(spin->text(), "2000.00%");
    EXPECT_EQ(slider->value(), 100);

    click("zoomResetToolButton");
    EXPECT_EQ(settings().zoom(), 1.0f);
    click("zoomInToolButton");
    EXPECT_GT(settings().zoom(), 1.0f);
    // Back to 1.0, so that the zoom out step is measured from there and not from the zoomed in
    // value.
    click("zoomResetToolButton");
    click("zoomOutToolButton");
    EXPECT_LT(settings().zoom(), 1.0f);
    EXPECT_FALSE(settings().fitView());
}

TEST_F(QCanvasViewToolbarWidgetTest, AZoomFittedByAFrameReachesTheZoomBox) {
    QUARVEL_REQUIRE_CANVAS(1);
    toolbar().resize(1442, 28);
    toolbar().show();
    auto* spin = control<QDoubleSpinBox>(toolbar(), "zoomDoubleSpinBox");
    settings().setZoom(1.0f, true);
    toolbar().updateUI();
    ASSERT_EQ(spin->text(), "100.00%");
    // What a frame does when it fits a new project's canvas to the view.
    settings().setFitView(true);
    settings().setZoom(0.5f, false);
    emit glWindow()->fitZoomChanged();
    // The test never calls updateUI after the signal, so the new text can only come from the
    // toolbar's response to it. Running the event loop lets a queued response arrive.
    QCoreApplication::processEvents();
    EXPECT_EQ(spin->text(), "50.00%");
}

TEST_F(QCanvasViewToolbarWidgetTest, OptionsMenuSetsTheSplitLayoutAndTheMiniMap) {
    QUARVEL_REQUIRE_CANVAS(2);
    QCanvasViewOptionsMenu* menu = toolbar().optionsMenu();
    view()->setMode(QCanvasViewWidgetModeDefault, false);
    // menuShow brings the entries in line with the view, so it is called again after each mode or
    // layout change before enabled and checked states are read.
    menu->menuShow();
    EXPECT_FALSE(menu->miniMapMenu()->isEnabled());
    EXPECT_FALSE(menu->splitMenu()->isEnabled());
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(menu->splitAction(i)->isChecked()) << "single layout checks no grid";
    // The enum value of the mini map mode serves as the index of its entry; the loop over m below
    // relies on the same match for modes and sizes.
    EXPECT_TRUE(menu->miniMapModeAction(int(view()->miniMapMode()))->isChecked());

    view()->setMode(QCanvasViewWidgetModeSplit, false);
    menu->menuShow();
    EXPECT_TRUE(menu->splitMenu()->isEnabled());
    EXPECT_TRUE(menu->splitAction(1)->isChecked());
    menu->splitAction(2)->trigger();
    EXPECT_EQ(glWindow()->layoutMode(), CanvasGLWidgetLayoutSplit4x4);
    menu->menuShow();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(menu->splitAction(i)->isChecked(), i == 2);

    for (int m = 0; m < 3; ++m) {
        menu->miniMapModeAction(m)->trigger();
        EXPECT_EQ(int(view()->miniMapMode()), m);
        menu->miniMapSizeAction(m)->trigger();
        EXPECT_EQ(int(view()->miniMapSize()), m);
        // No menuShow comes between the trigger and these checks, so the trigger alone must leave
        // exactly one entry checked in each group.
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(menu->miniMapModeAction(i)->isChecked(), i == m);
            EXPECT_EQ(menu->miniMapSizeAction(i)->isChecked(), i == m);
        }
    }
}

TEST_F(QCanvasViewToolbarWidgetTest, TheViewPlacesItsToolbarAndRefreshesIt) {
    QUARVEL_REQUIRE_CANVAS(1);
    view()->resize(1000, 600);
    for (bool grids : {true, false}) {
        settings().setShowGrids(grids);
        view()->updateUI();
        EXPECT_EQ(button("gridsToolButton")->isChecked(), grids);
    }
    // The expected layout is computed from the preferences and mini map settings now in force, so
    // the test holds whatever their values are. The false argument asks for the single layout.
    const QCanvasViewWidget::Layout l = QCanvasViewWidget::layoutFor(1000, 600, false, prefs().showScroll(),
                                                                     view()->miniMapMode(), view()->miniMapSize());
    EXPECT_EQ(toolbar().geometry(), l.toolbar);
    EXPECT_TRUE(view()->miniMapWidget()->isHidden()) << "the mini map belongs to split layouts";
}

} // namespace QCanvasViewToolbarWidgetTestCases

namespace QCanvasViewToolbarWidgetTestCases {

// updateUI runs at every panel change and View Mode switch: the buttons
// keep the icons they show, so the style's pixmap cache gains no entry for
// each run (a new icon is a new cache key, and a working day's switches
// filled the cache with copies of the same pictures).
TEST_F(QCanvasViewToolbarWidgetTest, UpdateUIKeepsTheIconsItShows) {
    QUARVEL_REQUIRE_CANVAS(3);
    toolbar().show();
    // The first run puts the icon in place, so the key read after it is the one that later runs
    // must keep.
    toolbar().updateUI();
    QToolButton* mode = button("viewModeToolButton");
    const qint64 before = mode->icon().cacheKey();
    for (int i = 0; i < 5; ++i)
        toolbar().updateUI();
    EXPECT_EQ(mode->icon().cacheKey(), before);
    // A button without an icon would keep an unchanging key as well, so the comparison above
    // counts only if there is a picture.
    EXPECT_FALSE(mode->icon().isNull());
}

} // namespace QCanvasViewToolbarWidgetTestCases
