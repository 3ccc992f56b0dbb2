// The decal page: typing a UV clamp changes the decal and its engine decal at
// each keystroke without an undo step, marks the panel changed so that a save
// keeps it, and its material row assigns through one undo step.

#include "UI/Palettes/QStageObjectAttributesDecalWidget.h"

#include "StageObjectPagesFixture.h"

#include "Core/Log.h"

namespace QStageObjectAttributesDecalWidgetTestCases {

namespace {

// Edits the UV clamps and the material of a selected decal through its page, and reads the result
// from the stage entry, its engine decal, the undo queue and the panel's changed mark. SetUp
// selects the entry and looks up the widgets but does not fill the page, so a test can first
// prepare values and must then call updateUI. Clamp edits take effect at once and leave the undo
// queue empty, whereas a material change goes through it.
class QStageObjectAttributesDecalWidgetTest : public StageObjectPagesFixture {
protected:
    void SetUp() override
    {
        StageObjectPagesFixture::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        select(D);
        page = std::make_unique<QStageObjectAttributesDecalWidget>(nullptr);
        materials = control<QComboBox>(page.get(), "materialComboBox");
        startX = control<QDoubleSpinBox>(page.get(), "uvOffsetStartXDoubleSpinBox");
        startY = control<QDoubleSpinBox>(page.get(), "uvOffsetStartYDoubleSpinBox");
        endX = control<QDoubleSpinBox>(page.get(), "uvOffsetEndXDoubleSpinBox");
        endY = control<QDoubleSpinBox>(page.get(), "uvOffsetEndYDoubleSpinBox");
    }

    std::unique_ptr<QStageObjectAttributesDecalWidget> page;
    QComboBox* materials = nullptr;
    QDoubleSpinBox* startX = nullptr;
    QDoubleSpinBox* startY = nullptr;
    QDoubleSpinBox* endX = nullptr;
    QDoubleSpinBox* endY = nullptr;
};

} // namespace

TEST_F(QStageObjectAttributesDecalWidgetTest, TypingAClampChangesTheDecalAtEachKeyWithoutAStep)
{
    // The start values differ from the defaults and from each other, so a swapped axis or a field
    // left unfilled would show up. Both are exact in binary, which is why they can be compared
    // without a tolerance.
    D->setUvOffsetStart(G3D::Vector2(0.5f, 0.125f));
    page->updateUI(D);
    EXPECT_EQ(startX->value(), 0.5);
    EXPECT_EQ(startY->value(), 0.125);
    EXPECT_EQ(endX->value(), 1.0);

    std::vector<float> seen;
    QObject::connect(startX, &QDoubleSpinBox::valueChanged,
                     [&](double) { seen.push_back(D->decalUvOffsetStart().x); });
    std::ostringstream log;
    // The engine updates are counted from the log, so the global stream pointer is redirected
    // while the keys are typed. It must be put back before the assertions, because an ASSERT that
    // returned early would leave it pointing at a destroyed local stream.
    std::ostream* previous = out;
    out = &log;
    page->show();
    startX->setFocus();
    typeOver(startX, "0.25");
    out = previous;

    // Four keys give three changes: "0" makes 0, "0." is still 0 and emits nothing, "0.2" and
    // "0.25" follow. The Y value of 0.125 must survive, since an X edit replaces one component of
    // the pair.
    EXPECT_EQ(seen, (std::vector<float>{0.0f, 0.2f, 0.25f}));
    EXPECT_EQ(D->decalUvOffsetStart(), G3D::Vector2(0.25f, 0.125f));
    ASSERT_TRUE(D->decal());
    EXPECT_EQ(D->decal()->uvOffsetStart(), G3D::Vector2(0.25f, 0.125f));
    std::string text = log.str();
    int updates = 0;
    // The search resumes one character past the last match, so each log entry is counted once.
    // Three updates match the three value changes.
    for (size_t at = text.find("Stage::updateDecal"); at != std::string::npos; at = text.find("Stage::updateDecal", at + 1))
        ++updates;
    EXPECT_EQ(updates, 3);
    EXPECT_EQ(startX->text(), "0.25");
    EXPECT_TRUE(workspace.undoQueue().empty());
    EXPECT_TRUE(panel->changedSinceSave());
}

// An end of 1.0 equals the stored value, so even the panel's changed mark must stay unset. Start
// and end are not ordered against each other: a start of 0.8 with an end of 0.3 is stored as
// given, with neither value moved.
TEST_F(QStageObjectAttributesDecalWidgetTest, AnEqualClampDoesNothingAndAStartPastTheEndIsKept)
{
    page->updateUI(D);
    page->setUvOffsetEndYDoubleSpinBox(1.0);
    EXPECT_FALSE(panel->changedSinceSave());

    page->setUvOffsetEndXDoubleSpinBox(0.3);
    page->setUvOffsetStartXDoubleSpinBox(0.8);
    EXPECT_EQ(D->decalUvOffsetStart(), G3D::Vector2(0.8f, 0.0f));
    EXPECT_EQ(D->decalUvOffsetEnd(), G3D::Vector2(0.3f, 1.0f));
}

TEST_F(QStageObjectAttributesDecalWidgetTest, AClampEditSurvivesASave)
{
    page->updateUI(D);
    endY->setValue(0.75);
    // The uuid is copied before the reopen because it is the key for finding the decal again in
    // the reopened stage. The page is released first, so no widget is left showing the old stage.
    const std::string uuid = D->uuid();
    page.reset();
    Stage* reopened = saveAndReopen();
    ASSERT_NE(reopened, nullptr);
    auto decal = std::dynamic_pointer_cast<StageEntryDecal>(reopened->stageEntry(uuid, false));
    ASSERT_TRUE(decal);
    EXPECT_EQ(decal->decalUvOffsetEnd(), G3D::Vector2(1.0f, 0.75f));
}

TEST_F(QStageObjectAttributesDecalWidgetTest, TheMaterialRowAssignsToTheDecalInOneStep)
{
    page->updateUI(D);
    ASSERT_EQ(materials->count(), 2);
    EXPECT_EQ(materials->currentText(), "Default Material");
    materials->setCurrentIndex(1);
    EXPECT_EQ(D->decalMaterial, red->uuid());
    EXPECT_EQ(undoLabels(), std::vector<std::string>{"Assign Stage Material"});
    page->updateUI(D);
    EXPECT_EQ(materials->currentText(), "Red");
    // After updateUI the page shows row 1, which is already assigned. Calling the handler directly
    // for that row must not add a second step, so one undo is enough to get back to the default
    // material.
    page->setMaterialComboBox(1);
    EXPECT_EQ(workspace.undoQueue().size(), 1u);
    workspace.undoCommand();
    EXPECT_EQ(D->decalMaterial, Stage::defaultMaterialUuid);
}

} // namespace QStageObjectAttributesDecalWidgetTestCases
