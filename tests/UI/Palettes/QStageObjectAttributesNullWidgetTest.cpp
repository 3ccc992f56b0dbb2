// The null page: a run of size keystrokes is one undo step, the type is one
// step per change, and an unchanged type does nothing.

#include "UI/Palettes/QStageObjectAttributesNullWidget.h"

#include "StageObjectPagesFixture.h"

namespace QStageObjectAttributesNullWidgetTestCases {

namespace {

// Drives the null page on its own, with no palette around it, against the selected null B. The
// fixture's listener gets a callback that reloads the page from B, so a refresh brings the entry's
// values back into the fields. The tests compare the entry, the field texts and the undo queue.
class QStageObjectAttributesNullWidgetTest : public StageObjectPagesFixture {
protected:
    void SetUp() override
    {
        StageObjectPagesFixture::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so it is checked
        // before B is used.
        ASSERT_FALSE(HasFatalFailure());
        select(B);
        page = std::make_unique<QStageObjectAttributesNullWidget>(nullptr);
        page->updateUI(B);
        listener.refresh = [this] { page->updateUI(B); };
        size = control<QDoubleSpinBox>(page.get(), "nullDisplaySizeDoubleSpinBox");
        type = control<QComboBox>(page.get(), "nullTypeComboBox");
    }

    std::unique_ptr<QStageObjectAttributesNullWidget> page;
    QDoubleSpinBox* size = nullptr;
    QComboBox* type = nullptr;
};

} // namespace

TEST_F(QStageObjectAttributesNullWidgetTest, TypingASizeIsOneStepThatUndoesToTheSizeBefore)
{
    EXPECT_EQ(size->cleanText(), "1.0");
    EXPECT_EQ(type->currentText(), "Group");
    page->show();
    size->setFocus();
    typeOver(size, "12");
    EXPECT_EQ(B->nullDisplaySize, 12.0f);
    // Still "12", not "12.0": the field is not reformatted while it is typed in.
    EXPECT_EQ(size->cleanText(), "12");
    EXPECT_EQ(undoLabels(), std::vector<std::string>{"Set Stage Null Value"});
    EXPECT_EQ(workspace.undoQueue().back()->editType(), "setNullDisplaySize");
    workspace.undoCommand();
    EXPECT_EQ(B->nullDisplaySize, 1.0f);
}

TEST_F(QStageObjectAttributesNullWidgetTest, TheTypeChangesOncePerChoiceAndRefreshesThePage)
{
    B->nullType = StageEntryNullTypeLocator;
    page->updateUI(B);
    EXPECT_EQ(type->currentText(), "Locator");
    // Index 1 is the Locator that B already holds, so the slot must stop before making a command.
    page->setNullTypeComboBox(1);
    EXPECT_TRUE(workspace.undoQueue().empty());
    EXPECT_EQ(listener.count, 0);

    // Set on the entry without a refresh, so the 4.0 expected below has to come from the refresh
    // that the type change causes.
    B->nullDisplaySize = 4.0f;
    type->setCurrentIndex(0);
    EXPECT_EQ(B->nullType, StageEntryNullTypeGroup);
    EXPECT_EQ(size->cleanText(), "4.0");
    ASSERT_EQ(undoLabels(), std::vector<std::string>{"Set Stage Null Value"});
    EXPECT_EQ(workspace.undoQueue().back()->editType(), "setNullType");
    workspace.undoCommand();
    EXPECT_EQ(B->nullType, StageEntryNullTypeLocator);
}

} // namespace QStageObjectAttributesNullWidgetTestCases
