// The transform fields driven as the user does, inside the palette: a run
// of keystrokes in one field is one undo step, rotation is typed in degrees
// and kept in radians, a scale of 0 is refused, resets refresh the fields,
// a rotation order change keeps the orientation, and children follow.

#include "StageObjectAttributesFixture.h"

#include "Base/Matrix3.h"

namespace QStageObjectTransformsWidgetTestCases {

namespace {

// Types into the transform fields of the palette and compares the entry, the field values and the
// undo labels after each edit. Entry A is the one edited in most tests; the fixture supplies the
// stage, the palette and the helpers for finding and typing into fields. Some tests write to A
// directly and then call the application's stage refresh, since such a write does not go through a
// command. The last ones cover a parent's children and the slots without a selection.
class QStageObjectTransformsWidgetTest : public StageObjectAttributesFixture {};

} // namespace

TEST_F(QStageObjectTransformsWidgetTest, TypingInPositionXIsOneStepWithUndoAndRedo)
{
    QDoubleSpinBox* x = spin("positionXDoubleSpinBox");
    ASSERT_DOUBLE_EQ(x->value(), 1.0);
    type(x, "25");
    EXPECT_FLOAT_EQ(A->translation().x, 25.0f);
    EXPECT_EQ(x->text(), "25");
    ASSERT_EQ(labels(), (std::vector<std::string>{"Set Stage Entry Transform positionX"}));

    workspace.undoCommand();
    EXPECT_FLOAT_EQ(A->translation().x, 1.0f);
    EXPECT_DOUBLE_EQ(x->value(), 1.0);
    workspace.redoCommand();
    EXPECT_FLOAT_EQ(A->translation().x, 25.0f);
    EXPECT_DOUBLE_EQ(x->value(), 25.0);

    // Starts a fresh count, so that the steps from the first part do not mix with the next three.
    workspace.undoQueue().clear();
    type(x, "3");
    type(spin("positionYDoubleSpinBox"), "4");
    type(x, "5");
    // The two runs in X are not joined, because the Y step lies between them: only neighbouring
    // steps of one field merge. The result is X 5, Y 4 and the Z of 3 left alone.
    EXPECT_EQ(labels(), (std::vector<std::string>{"Set Stage Entry Transform positionX",
                                                  "Set Stage Entry Transform positionY",
                                                  "Set Stage Entry Transform positionX"}));
    EXPECT_EQ(vec(A->translation()), vec(G3D::Vector3(5, 4, 3)));
}

TEST_F(QStageObjectTransformsWidgetTest, RotationIsTypedInDegreesAndKeptInRadians)
{
    type(spin("rotationXDoubleSpinBox"), "45");
    // 45 degrees is about 0.7854 radians. The product is worked out in double and rounded to float
    // once, which is why an exact comparison holds.
    EXPECT_EQ(A->rotation().x, float(45.0 * 3.1415926535898 / 180.0));
    // After a full refresh the field shows the stored radians as degrees again, with one decimal
    // and the sign.
    g_customApplication->updateUI_stageChanged();
    EXPECT_EQ(spin("rotationXDoubleSpinBox")->text(), QString::fromUtf8("45.0°"));
}

TEST_F(QStageObjectTransformsWidgetTest, AZeroScaleIsRefusedAndResetsJoin)
{
    // Typing "0.5" passes through 0 on the way. That value is refused, so only 0.5 makes a step.
    type(spin("scaleYDoubleSpinBox"), "0.5");
    EXPECT_FLOAT_EQ(A->scale().y, 0.5f);
    EXPECT_EQ(workspace.undoQueue().size(), 1u);

    // A field at exactly 0 takes no point and changes nothing.
    workspace.undoQueue().clear();
    spin("scaleZDoubleSpinBox")->setValue(0.0);
    EXPECT_TRUE(workspace.undoQueue().empty());
    EXPECT_FLOAT_EQ(A->scale().z, 1.0f);
    // Only 0 is refused; a negative scale goes through.
    type(spin("scaleXDoubleSpinBox"), "-2");
    EXPECT_FLOAT_EQ(A->scale().x, -2.0f);

    workspace.undoQueue().clear();
    QToolButton* reset = control<QToolButton>("scaleResetToolButton");
    QTest::mouseClick(reset, Qt::LeftButton);
    // The second reset joins the first, so two clicks leave one label.
    QTest::mouseClick(reset, Qt::LeftButton);
    EXPECT_EQ(vec(A->scale()), vec(G3D::Vector3(1, 1, 1)));
    EXPECT_EQ(labels(), (std::vector<std::string>{"Set Stage Entry Transform scaleReset"}));
    for (const char* name : {"scaleXDoubleSpinBox", "scaleYDoubleSpinBox", "scaleZDoubleSpinBox"})
        EXPECT_DOUBLE_EQ(spin(name)->value(), 1.0) << name;
}

TEST_F(QStageObjectTransformsWidgetTest, ARotationOrderChangeKeepsTheOrientationInTwoSteps)
{
    // All three angles are non-zero, so that the order of the rotations matters; with a single
    // angle every order gives the same matrix.
    A->setRotation(G3D::Vector3(0.4f, -0.3f, 0.2f));
    g_customApplication->updateUI_stageChanged();
    G3D::Matrix3 before;
    A->rotation(before);
    const G3D::Vector3 anglesBefore = A->rotation();

    control<QComboBox>("rotationOrderComboBox")->setCurrentIndex(int(TransformRotationOrderZYX));
    EXPECT_EQ(A->rotationOrder(), TransformRotationOrderZYX);
    G3D::Matrix3 after;
    A->rotation(after);
    // The matrices are compared, not the angles: the angles must change for the new order to give
    // the same orientation.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(after[r][c], before[r][c], 1e-5f) << r << "," << c;
    // The field keeps one decimal, so its value may be off by up to half of 0.1 degrees.
    EXPECT_NEAR(spin("rotationXDoubleSpinBox")->value(),
                QStageObjectTransformsWidget::degreesFromRadians(A->rotation().x), 0.05);
    EXPECT_EQ(labels(), (std::vector<std::string>{"Set Stage Entry Transform RotationOrder",
                                                  "Set Stage Entry Rotation Order"}));

    // One choice in the combo box makes two steps, the new angles and then the new order, so it
    // takes two undos to get both back.
    workspace.undoCommand();
    workspace.undoCommand();
    EXPECT_EQ(A->rotationOrder(), TransformRotationOrderXYZ);
    EXPECT_EQ(vec(A->rotation()), vec(anglesBefore));
}

TEST_F(QStageObjectTransformsWidgetTest, PivotsShowWhenOpenAndTheirTranslationComesBack)
{
    QWidget* pivots = control<QWidget>("pivotsFrame");
    EXPECT_FALSE(pivots->isVisible());
    QTest::mouseClick(control<QToolButton>("pivotsVisibilityToolButton"), Qt::LeftButton);
    EXPECT_TRUE(pivots->isVisible());

    type(spin("scalePivotTranslateYDoubleSpinBox"), "7");
    EXPECT_EQ(vec(A->scalePivotTranslation()), vec(G3D::Vector3(0, 7, 0)));
    workspace.undoCommand();
    EXPECT_EQ(vec(A->scalePivotTranslation()), vec(G3D::Vector3(0, 0, 0)));
    EXPECT_DOUBLE_EQ(spin("scalePivotTranslateYDoubleSpinBox")->value(), 0.0);
    workspace.redoCommand();
    EXPECT_EQ(vec(A->scalePivotTranslation()), vec(G3D::Vector3(0, 7, 0)));
}

TEST_F(QStageObjectTransformsWidgetTest, AValueOutsideTheRangeShowsClampedAndIsKeptUntilEdited)
{
    A->setTranslation(G3D::Vector3(2.5e7f, 2, 3));
    g_customApplication->updateUI_stageChanged();
    EXPECT_DOUBLE_EQ(spin("positionXDoubleSpinBox")->value(), 9999999.0);
    EXPECT_FLOAT_EQ(A->translation().x, 2.5e7f);
    type(spin("positionYDoubleSpinBox"), "6");
    // Editing Y must not write the clamped X back: the field shows 9999999, but the entry keeps
    // 25000000 until X itself is edited.
    EXPECT_FLOAT_EQ(A->translation().x, 2.5e7f);
    EXPECT_FLOAT_EQ(A->translation().y, 6.0f);
    type(spin("positionXDoubleSpinBox"), "8");
    EXPECT_FLOAT_EQ(A->translation().x, 8.0f);
}

TEST_F(QStageObjectTransformsWidgetTest, MovingAParentMovesItsChildrenAtOnce)
{
    // A light under G: it has an engine frame to follow.
    auto child = std::make_shared<StageEntryLight>("L");
    stage->addEntryToParent(G, child);
    // Brings the child's frame up to date first, so that the difference measured below is due to
    // the edit alone.
    G->updateChildrenDisplayTransforms();
    select({G->uuid()});
    ASSERT_TRUE(child->entity());
    const G3D::Vector3 before = child->entity()->frame().translation;
    type(spin("positionXDoubleSpinBox"), "9");
    const G3D::Vector3 after = child->entity()->frame().translation;
    // G goes to X 9 and the child moves along by 4, without a refresh in between.
    EXPECT_NEAR(after.x - before.x, 4.0f, 1e-4f);
}

TEST_F(QStageObjectTransformsWidgetTest, WithoutASelectedEntryTheFieldsDoNothing)
{
    QStageObjectTransformsWidget* fields = palette->transformsWidget();
    select({});
    // Taken after the selection is cleared, so the comparison covers the three slot calls only.
    const std::string before = describe();
    fields->setPositionXDoubleSpinBox(5);
    fields->setScaleResetToolButton();
    fields->setRotationOrderComboBox(int(TransformRotationOrderZYX));
    EXPECT_TRUE(workspace.undoQueue().empty());
    EXPECT_EQ(describe(), before);
}

} // namespace QStageObjectTransformsWidgetTestCases
