// Camera navigation through a real stage view: the Alt gestures, the
// navigation pad's drags and latch, the wheel, pixel doubling, and the
// undo steps each leaves for the panel camera and not for the others.

#include "StageViewFixture.h"

#include "Base/Camera.h"
#include "Commands-Qt/Stage/GeometryTransformCommands.h"
#include "Core/Panel.h"
#include "Core/ProjectDefaults.h"
#include "Core/StageEntryNull.h"
#include "UI/Stage/StageViewOverlayHighlights.h"

#include <cmath>

namespace QStageGLWidgetNavigationTestCases {

namespace {

// A pose is held by value, so one taken before a gesture stays as it was while the camera moves
// on. It carries what the tests below compare after an undo: point, position, rotation and
// orthographic width.
struct CameraPose {
    G3D::Vector3 lookAt;
    G3D::Vector3 translation;
    G3D::Vector3 rotation;
    float width = 0.0f;
    // The braces fill the members in the order they are declared; the first three share a type, so
    // reordering them would swap values without a compile error.
    static CameraPose of(const StageEntryCamera& c)
    {
        return {c.cameraLookAtPos(), c.translation(), c.rotation(), c.cameraOrthographicWidth};
    }
};

// Poses are compared within 1e-4 per component because an undone transform need not give back the
// exact bits. Rotation is compared number by number, so the same direction reached a full turn
// away would count as different.
void expectSame(const CameraPose& a, const CameraPose& b)
{
    // The pairs hold copies of the vectors, and the non-fatal checks let the loop report the
    // differences of all three in one run.
    for (const auto& [u, v] : {std::pair{a.lookAt, b.lookAt}, std::pair{a.translation, b.translation},
                               std::pair{a.rotation, b.rotation}}) {
        EXPECT_NEAR(u.x, v.x, 1e-4f);
        EXPECT_NEAR(u.y, v.y, 1e-4f);
        EXPECT_NEAR(u.z, v.z, 1e-4f);
    }
    EXPECT_NEAR(a.width, b.width, 1e-4f);
}

// Gestures are aimed in view pixels and judged by the distance to the look-at point: a dolly
// shortens it, while a move or an orbit keeps it.
class QStageGLWidgetNavigationTest : public StageViewFixture {
protected:
    // Centres of the navigation pad's buttons at pixel ratio 1.
    QPoint panButton() const { return QPoint(viewSize().width() - 39, 40); }
    // The three buttons stand in one column, 39 pixels in from the right edge and 50 apart. In a
    // view 800 pixels wide this one is centred at (761, 90), with its neighbours at 40 and 140.
    QPoint moveButton() const { return QPoint(viewSize().width() - 39, 90); }
    QPoint dollyButton() const { return QPoint(viewSize().width() - 39, 140); }
    QPoint centre() const { return QPoint(viewSize().width() / 2, viewSize().height() / 2); }

    std::shared_ptr<StageEntryCamera> panelCamera() const { return stage->panelCamera(); }
    // With the camera at (20, 20, 20) looking at the origin this is about 34.6.
    float distanceToLookAt(const StageEntryCamera& c) const
    {
        return (c.translation() - c.cameraLookAtPos()).length();
    }
};

} // namespace

// The three gestures run on the same camera one after another. The undo that closes a case also
// puts the camera back, so the next case starts from the same pose.
TEST_F(QStageGLWidgetNavigationTest, AltGesturesDollyMoveAndOrbitAsOneStepEach)
{
    // The expected numbers are those the view reports while the button is held: 3 for the dolly, 1
    // for the move, 2 for the orbit. With no gesture running it reports 0.
    struct Case {
        Qt::KeyboardModifiers modifiers;
        int mode;
    } cases[] = {
        {Qt::AltModifier | Qt::ShiftModifier, 3},
        {Qt::AltModifier | Qt::ControlModifier, 1},
        {Qt::AltModifier, 2},
    };
    auto camera = panelCamera();
    for (const Case& c : cases) {
        // Emptied for each case, so that the list of labels checked below can hold this gesture's
        // steps and no others.
        workspace.undoQueue().clear();
        const CameraPose before = CameraPose::of(*camera);
        const float distance = distanceToLookAt(*camera);
        // The override belongs to the application and not to the view. It has to stand from before
        // the press until after the release, and be taken off again, or the presses that follow
        // would still count as Alt gestures.
        g_customApplication->setKeyboardModifiersOverride(c.modifiers);
        press(centre());
        EXPECT_EQ(view->navigationModifierMode(), c.mode);
        // Four moves of 10 pixels make a drag of 40 straight down. Several moves are needed to
        // show that they end up in one undo step and not in four.
        for (int i = 1; i <= 4; ++i)
            moveTo(centre() + QPoint(0, 10 * i));
        release(centre() + QPoint(0, 40));
        g_customApplication->setKeyboardModifiersOverride(std::nullopt);

        EXPECT_EQ(view->navigationModifierMode(), 0);
        // An exact list, so both a missing step and a second one fail.
        EXPECT_EQ(undoLabels(), std::vector<std::string>{"Panel Camera Transform"}) << c.mode;
        const CameraPose after = CameraPose::of(*camera);
        // The thresholds of 0.1 ask for a visible change and leave the speed of the gesture free;
        // what must stand still is held to far smaller tolerances.
        if (c.mode == 3) { // forward, the point stays
            EXPECT_LT(distanceToLookAt(*camera), distance - 0.1f);
            EXPECT_NEAR((after.lookAt - before.lookAt).length(), 0.0f, 1e-4f);
        } else if (c.mode == 1) { // camera and point slide together
            // The look-at point has to travel while the distance stays: a camera that turned or
            // dollied instead would fail one of the two checks.
            EXPECT_GT((after.lookAt - before.lookAt).length(), 0.1f);
            EXPECT_NEAR(distanceToLookAt(*camera), distance, 1e-3f);
        } else { // orbit about the point
            EXPECT_GT((after.translation - before.translation).length(), 0.1f);
            EXPECT_NEAR((after.lookAt - before.lookAt).length(), 0.0f, 1e-4f);
            // The orbit is allowed a looser 1e-2, against 1e-3 for the slide, as the position is
            // worked out anew by rotation on the way.
            EXPECT_NEAR(distanceToLookAt(*camera), distance, 1e-2f);
        }
        workspace.undoCommand();
        expectSame(CameraPose::of(*camera), before);
    }
}

TEST_F(QStageGLWidgetNavigationTest, AnAltDragIntoAViewWithoutTheKeyboardOrbitsFromItsFirstPress)
{
    // Another window has the keyboard: the keyboard's own state knows of no
    // Alt, only the press carries it. On a display that other test
    // processes share, that window may be one of theirs: all that matters is
    // that the view's is not it.
    QWidget other;
    // Placed to the right of the view's width so that it does not cover the point pressed below.
    other.setGeometry(kWidth + 20, 0, 100, 100);
    other.show();
    other.activateWindow();
    // Activation is asynchronous, so the test polls while events are handled. No focus window at
    // all also satisfies the condition.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QGuiApplication::focusWindow() != view; }));
    auto camera = panelCamera();
    const CameraPose before = CameraPose::of(*camera);
    // The modifier travels in the event itself, and no keyboard override is set here as in the
    // test above.
    QTest::mousePress(view, Qt::LeftButton, Qt::AltModifier, centre());
    EXPECT_EQ(view->navigationModifierMode(), 2);
    // The moves pass no modifier. The orbit must go on with the mode chosen at the press instead
    // of asking for Alt again.
    for (int i = 1; i <= 4; ++i)
        QTest::mouseMove(view, centre() + QPoint(10 * i, 0));
    QTest::mouseRelease(view, Qt::LeftButton, Qt::AltModifier, centre() + QPoint(40, 0));
    EXPECT_GT((CameraPose::of(*camera).translation - before.translation).length(), 0.1f);
    EXPECT_EQ(undoLabels(), std::vector<std::string>{"Panel Camera Transform"});
    // Had the press been taken as a plain click on the view, it could have changed the selection.
    EXPECT_TRUE(stage->stageEntriesSelected().empty());
}

// One drag is run twice, first with the perspective panel camera, where it changes the distance,
// then with the orthographic top camera, where it changes the width.
TEST_F(QStageGLWidgetNavigationTest, DollyButtonDragIsOneStepForThePanelCameraAndNoneForTheTopCamera)
{
    auto camera = panelCamera();
    const float distance = distanceToLookAt(*camera);
    // Straight down: forward.
    drag(dollyButton(), dollyButton() + QPoint(0, 60));
    EXPECT_LT(distanceToLookAt(*camera), distance - 0.1f);
    EXPECT_EQ(undoLabels(), std::vector<std::string>{"Panel Camera Transform"});
    // Sixty pixels are well past the travel of a click, so the release ends the mode instead of
    // latching it.
    EXPECT_EQ(view->navigationOverlayMode(), 0);
    EXPECT_FALSE(view->navigationLatched());

    workspace.undoQueue().clear();
    view->setActiveCameraType(StageCameraTop);
    auto top = stage->topCamera();
    const float width = top->cameraOrthographicWidth;
    drag(dollyButton(), dollyButton() + QPoint(0, 60));
    // Either direction of change passes; what matters is that the zoom happened although no undo
    // step was left.
    EXPECT_NE(top->cameraOrthographicWidth, width);
    EXPECT_TRUE(workspace.undoQueue().empty());
}

// The latch gathers several drags into one undo step. The pose is therefore taken before the first
// click and again after the last one, and undo and redo must jump between those two.
TEST_F(QStageGLWidgetNavigationTest, AClickLatchesMoveUntilTheNextClickWhichRecordsOneStep)
{
    auto camera = panelCamera();
    const CameraPose before = CameraPose::of(*camera);
    // At most 4 pixels of travel is a click.
    press(moveButton());
    // Three pixels lie within the limit, so the release still counts as a click and latches the
    // button.
    moveTo(moveButton() + QPoint(3, 0));
    release(moveButton() + QPoint(3, 0));
    EXPECT_TRUE(view->navigationLatched());
    EXPECT_EQ(view->navigationOverlayMode(), 1);
    // Nothing is recorded on latching; the step is due when the latch ends.
    EXPECT_TRUE(workspace.undoQueue().empty());

    // Moving without a button does nothing.
    moveTo(centre());
    moveTo(centre() + QPoint(50, 0));
    expectSame(CameraPose::of(*camera), before);

    // A drag anywhere moves the camera and keeps the latch.
    drag(centre(), centre() + QPoint(60, 30));
    const CameraPose moved = CameraPose::of(*camera);
    EXPECT_GT((moved.lookAt - before.lookAt).length(), 0.1f);
    EXPECT_TRUE(view->navigationLatched());
    EXPECT_TRUE(workspace.undoQueue().empty());
    // A second drag in another direction, so that the single step has to cover more than the last
    // drag.
    drag(centre(), centre() + QPoint(-20, 40));

    // A click in the view ends the latch: one step for everything.
    press(centre());
    // Pressed and released on one spot: without travel this is a click, where the drags above left
    // the latch on.
    release(centre());
    EXPECT_FALSE(view->navigationLatched());
    EXPECT_EQ(view->navigationOverlayMode(), 0);
    EXPECT_EQ(undoLabels(), std::vector<std::string>{"Panel Camera Transform"});
    const CameraPose after = CameraPose::of(*camera);
    workspace.undoCommand();
    // Back to the pose from before the latch, not to the one between the two drags.
    expectSame(CameraPose::of(*camera), before);
    workspace.redoCommand();
    expectSame(CameraPose::of(*camera), after);
}

TEST_F(QStageGLWidgetNavigationTest, ClickingTheLatchedButtonAgainLetsThePressGoOnToSelection)
{
    press(moveButton());
    release(moveButton());
    ASSERT_TRUE(view->navigationLatched());
    press(moveButton());
    // Checked before the release: the latch ends with the press itself, which is why the same
    // press can still start a selection.
    EXPECT_FALSE(view->navigationLatched());
    EXPECT_EQ(view->navigationOverlayMode(), 0);
    // The default Translate tool starts a pending selection.
    EXPECT_EQ(view->contextMode(), 1);
    // A step is recorded here although the camera was not moved while latched.
    EXPECT_EQ(undoLabels(), std::vector<std::string>{"Panel Camera Transform"});
    release(moveButton());
}

// Consecutive wheel steps merge into one undo step. The first half shows the merging, the second
// that an edit in between stops it.
TEST_F(QStageGLWidgetNavigationTest, WheelNotchesAreOneStepUntilAnotherEdit)
{
    auto camera = panelCamera();
    const CameraPose before = CameraPose::of(*camera);
    for (int i = 0; i < 3; ++i)
        wheel(120);
    // The starting distance comes from the stored pose, since the camera has already moved by now.
    EXPECT_LT(distanceToLookAt(*camera), (before.translation - before.lookAt).length() - 0.1f);
    EXPECT_EQ(undoLabels(), std::vector<std::string>{"Set Stage Panel Camera Scroll"});
    workspace.undoCommand();
    expectSame(CameraPose::of(*camera), before);

    workspace.undoQueue().clear();
    wheel(120);
    // Any other step at the end of the queue will do; this one carries a label of its own, so the
    // three entries can be told apart below.
    workspace.execAndAddUndoPoint(new PanelCameraTransformCommand(panel->uuid(), camera->uuid(), G3D::Vector3(),
                                                                  G3D::Vector3(5, 5, 5), G3D::Matrix3::identity(),
                                                                  true, true, G3D::Vector3::unitY()),
                                  "");
    // Cleared after the command, so that the mark checked next can have come from the wheel alone.
    panel->setChangedSinceSave(false);
    // A wheel event with no turn still marks the panel as changed and adds a step of its own.
    wheel(0);
    EXPECT_TRUE(panel->changedSinceSave());
    EXPECT_EQ(undoLabels(), (std::vector<std::string>{"Set Stage Panel Camera Scroll", "Panel Camera Transform",
                                                      "Set Stage Panel Camera Scroll"}));

    // Other cameras zoom without a step.
    workspace.undoQueue().clear();
    view->setActiveCameraType(StageCameraTop);
    const float width = stage->topCamera()->cameraOrthographicWidth;
    wheel(120);
    EXPECT_NE(stage->topCamera()->cameraOrthographicWidth, width);
    EXPECT_TRUE(workspace.undoQueue().empty());
}

// The zoom is a factor of 0.999 per unit of wheel turn, so a notch of 120 gives 0.999^120, about
// 0.887. A camera 34.64 away comes to about 30.72.
TEST_F(QStageGLWidgetNavigationTest, OneWheelNotchMovesThePanelCameraAboutATenthOfItsDistance)
{
    auto camera = panelCamera();
    const float d0 = distanceToLookAt(*camera);
    // At a distance near zero the relative tolerances below would shrink to nothing and the test
    // would prove little.
    ASSERT_GT(d0, 1.0f);
    wheel(120);
    EXPECT_NEAR(distanceToLookAt(*camera), d0 * std::pow(0.999f, 120.0f), d0 * 1e-4f); // 11% in
    // The opposite notch multiplies by 0.999^-120, about 1.128, which cancels the first.
    // Subtracting a fixed share each way would not return to the start.
    wheel(-120);
    EXPECT_NEAR(distanceToLookAt(*camera), d0, d0 * 1e-4f);

    view->setActiveCameraType(StageCameraFront);
    const float width = stage->frontCamera()->cameraOrthographicWidth;
    wheel(120);
    // The same factor applies to an orthographic width: 40 would become about 35.5.
    EXPECT_NEAR(stage->frontCamera()->cameraOrthographicWidth, width * std::pow(0.999f, 120.0f), width * 1e-4f);
}

TEST_F(QStageGLWidgetNavigationTest, WithPixelDoublingThePadIsHitWhereItIsDrawn)
{
    g_customApplication->preferences()->stage()->setPixelDoubling(PixelDoublingOn);
    // The view's own width is the render width. At a device ratio of 1, a view 800 pixels wide
    // renders 400.
    ASSERT_EQ(view->width(), viewSize().width() * int(view->devicePixelRatio()) / 2);
    // The half-size image is shown at twice its size: the pad sits where it
    // sits without pixel doubling.
    press(dollyButton());
    EXPECT_EQ(view->navigationOverlayMode(), 3);
    release(dollyButton());
    EXPECT_TRUE(view->navigationLatched());
    // A second click on the latched button releases it, so that the press on the move button
    // starts from an unlatched pad.
    press(dollyButton());
    release(dollyButton());
    press(moveButton());
    EXPECT_EQ(view->navigationOverlayMode(), 1);
    release(moveButton());
}

TEST_F(QStageGLWidgetNavigationTest, HomeViewByPresetAndCamera)
{
    auto camera = panelCamera();
    // Moved away first, so that reaching the home position below is the work of the call under
    // test.
    camera->setTranslation(G3D::Vector3(1, 2, 3), false);
    view->cameraHomeView();
    EXPECT_EQ(camera->translation(), G3D::Vector3(20, 20, 20));
    EXPECT_EQ(camera->cameraLookAtPos(), G3D::Vector3());
    EXPECT_EQ(undoLabels(), std::vector<std::string>{"Panel Camera Transform"});

    project()->defaults()->setCentimeterScale();
    view->cameraHomeView();
    // The centimetre preset puts the camera ten times as far out as the 20 units above.
    EXPECT_EQ(camera->translation(), G3D::Vector3(200, 200, 200));
    // Back to metres before the top camera is tried, as its expected width of 40 is given for this
    // scale.
    project()->defaults()->setMeterScale();

    workspace.undoQueue().clear();
    view->setActiveCameraType(StageCameraTop);
    view->cameraHomeView();
    auto top = stage->topCamera();
    EXPECT_EQ(top->translation(), G3D::Vector3(0, 1, 0));
    // A quarter turn about x points the camera straight down from its place above the origin.
    EXPECT_FLOAT_EQ(top->rotation().x, -1.5707964f);
    EXPECT_FLOAT_EQ(top->cameraOrthographicWidth, 40.0f);
    EXPECT_TRUE(workspace.undoQueue().empty());
}

TEST_F(QStageGLWidgetNavigationTest, LookAtLeavesNoStepAndRemoveRollOnOrthographicMarksThePanel)
{
    auto camera = panelCamera();
    // A box built from one point has no extent, so the look-at point must be that very point.
    view->cameraLookAt(G3D::AABox(G3D::Vector3(5, 0, 0)));
    EXPECT_EQ(camera->cameraLookAtPos(), G3D::Vector3(5, 0, 0));
    EXPECT_TRUE(workspace.undoQueue().empty());

    view->setActiveCameraType(StageCameraTop);
    auto top = stage->topCamera();
    const CameraPose before = CameraPose::of(*top);
    // The flag may already be set by the calls above; cleared here, it shows what removing the
    // roll does alone.
    panel->setChangedSinceSave(false);
    // An orthographic camera keeps its pose, yet the call still marks the panel as changed.
    view->cameraRemoveRoll();
    expectSame(CameraPose::of(*top), before);
    EXPECT_TRUE(panel->changedSinceSave());
}

TEST_F(QStageGLWidgetNavigationTest, FitAllRecordsOneStepForThePanelCamera)
{
    auto locator = std::make_shared<StageEntryNull>("point");
    locator->nullType = StageEntryNullTypeLocator;
    locator->setTranslation(G3D::Vector3(5, 0, 0));
    stage->addEntryToRoot(locator);
    auto camera = panelCamera();
    // Both are read before the fit, since the expected result is an offset from them.
    const G3D::Vector3 T = camera->translation();
    const G3D::Vector3 L = camera->cameraLookAtPos();
    // A single point is flat: fit moves the camera by the point less the look-at point.
    view->cameraLookAllView(QStageGLWidget::CameraFit);
    // Camera and point shift together: from (20, 20, 20) with the look-at point at the origin, the
    // camera would end at (25, 20, 20).
    EXPECT_EQ(camera->translation(), T + (G3D::Vector3(5, 0, 0) - L));

    // Selected: a box spanning two points, fitted as one undo step.
    auto other = std::make_shared<StageEntryNull>("other");
    other->nullType = StageEntryNullTypeLocator;
    other->setTranslation(G3D::Vector3(7, 2, 2));
    stage->addEntryToRoot(other);
    stage->stageEntriesSelected() = {locator->uuid(), other->uuid()};
    workspace.undoQueue().clear();
    view->cameraLookSelectedView(QStageGLWidget::CameraFrame);
    // The centre of the box from (5, 0, 0) to (7, 2, 2). Framing one of the two entries alone
    // would give another point.
    EXPECT_EQ(camera->cameraLookAtPos(), G3D::Vector3(6, 1, 1));
    EXPECT_EQ(undoLabels(), std::vector<std::string>{"Panel Camera Transform"});
}

TEST_F(QStageGLWidgetNavigationTest, HoverLightsThePadsAndTransformPadPressesAreTakenWhenShown)
{
    StageLumbrelApp* renderer = view->lumbrelApp().get();
    // Ten pixels below the centre of the move button, to show that the button is hit over an area.
    moveTo(QPoint(viewSize().width() - 39, 100));
    EXPECT_EQ(StageViewOverlayHighlights::navigation(renderer), 8);
    moveTo(centre());
    EXPECT_EQ(StageViewOverlayHighlights::navigation(renderer), 0);
    const QPoint translateRow(viewSize().width() - 22, 250); // row X, right of the diagonal: screen x
    moveTo(translateRow);
    // The row reports the hover even before the transform pad is switched on; it is the press that
    // depends on its being shown.
    EXPECT_TRUE(StageViewOverlayHighlights::translate(renderer));

    // Hidden, the transform pad takes no press; shown, it does.
    press(translateRow);
    EXPECT_FALSE(view->translateOverlayActive());
    release(translateRow);
    g_customApplication->preferences()->stage()->setShowTransformOverlay(true);
    press(translateRow);
    EXPECT_TRUE(view->translateOverlayActive());
    // Entry 3 stands for the spot pressed, the x row right of the diagonal.
    EXPECT_TRUE(view->translateOverlayButtons()[3]);
    release(translateRow);
    EXPECT_FALSE(view->translateOverlayActive());
    // Presses without a drag change no entry, so they must not leave a step.
    EXPECT_TRUE(workspace.undoQueue().empty());
}

} // namespace QStageGLWidgetNavigationTestCases
