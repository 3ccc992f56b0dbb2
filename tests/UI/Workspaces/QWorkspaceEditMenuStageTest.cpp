// The Edit menu in stage mode: Copy and Paste of the selected entries into
// another panel, Cut and Undo, and the attribute paste, all through the
// menu's own actions and the system clipboard.

#include "UI/Workspaces/QWorkspaceEditMenu.h"

#include "MenuTestSupport.h"

#include "Base/BinaryOutput.h"
#include "Commands-Qt/Stage/StageAttributesRecord.h"
#include "Commands-Qt/Stage/StageEntryRecord.h"
#include "Commands/Command.h"
#include "Core/Panel.h"
#include "Core/Project.h"
#include "Core/Stage.h"
#include "Core/StageEntryCamera.h"
#include "Core/StageEntryModel.h"
#include "Core/StageEntryNull.h"
#include "Core/StageMaterial.h"
#include "UI/QProjectPanelManager.h"
#include "UI/Workspaces/QWorkspaceEditMenu_helpers.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <memory>
#include <set>
#include <string>

namespace QWorkspaceEditMenuStageTestCases {

namespace {

// Two panels of one project in stage mode. The first holds the group Props with the model Chair
// inside it, painted with Red; the second has nothing added to it and serves as the paste target.
// The tests begin with the first panel shown and an empty undo queue.
class QWorkspaceEditMenuStageTest : public ::testing::Test, protected menutest::MenuFixture {
protected:
    void SetUp() override
    {
        QGuiApplication::clipboard()->clear();
        ASSERT_TRUE(newProject());
        Project* project = g_customApplication->project();
        auto* manager = dynamic_cast<QProjectPanelManager*>(g_customApplication->projectPanelManager());
        ASSERT_NE(manager, nullptr);
        // A new project is expected to have one panel, so this call brings the count to the two
        // that are checked next.
        ASSERT_TRUE(manager->newPanel(project->panel(size_t(0)), PanelIncrementPanel, false, false, true));
        ASSERT_EQ(project->panelCount(), 2u);
        first = project->panel(size_t(0));
        second = project->panel(size_t(1));
        workspace.setViewportMode(ViewportModeStage);
        show(first);
        stage = first->stage(true);
        ASSERT_NE(stage, nullptr);

        red = std::make_shared<StageMaterial>("Red");
        red->setDiffuseColor(G3D::Color3(1, 0, 0));
        stage->addStageMaterial(red);
        group = std::make_shared<StageEntryNull>("Props");
        chair = std::make_shared<StageEntryModel>("Chair");
        // The chair refers to the material by uuid, so a copy into another panel is complete only
        // if the material travels with it.
        chair->material = red->uuid();
        stage->addEntryToRoot(group);
        stage->addEntryToParent(group, chair);
        // Clears steps left by the setup, so that an empty queue later means the tested action
        // recorded nothing.
        workspace.undoQueue().clear();
    }
    // Switches the workspace to a panel and checks that it has a stage. The assertions end this
    // helper only, not the test that called it.
    void show(const std::shared_ptr<Panel>& panel)
    {
        workspace.setPanel(panel, false, false, false, false);
        ASSERT_EQ(workspace.panel(), panel);
        ASSERT_NE(panel->stage(true), nullptr);
    }
    QWorkspaceEditMenu* menu() { return bar()->editMenu(); }
    // Returns the label of the latest undo step, or an empty string when there is none, as back()
    // needs a queue that isn't empty.
    std::string newestLabel()
    {
        std::string label;
        if (!workspace.undoQueue().empty())
            workspace.undoQueue().back()->label(label);
        return label;
    }
    // Our own record of one attribute on the clipboard, or another
    // program's when foreign.
    void putAttributes(const std::vector<uint8_t>& bytes, bool foreign)
    {
        // The clipboard takes ownership in setMimeData, so the object is allocated here and not
        // deleted.
        auto* data = new QMimeData;
        data->setData(StageAttributesRecord::kMime,
                      QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size())));
        // The owner mark is the one difference between the two cases; the attribute bytes are the
        // same.
        if (!foreign)
            EditMenuClipboard::markOwnData(*data);
        QGuiApplication::clipboard()->setMimeData(data);
    }
    // Builds the smallest useful attributes record: a count of 1 followed by a single Vector3
    // named translation. The bytes are copied out because the output's buffer ends with this
    // function.
    static std::vector<uint8_t> translation(const G3D::Vector3& v)
    {
        G3D::BinaryOutput output;
        output.writeUInt32(1);
        StageAttributesRecord::Value value;
        value.v3 = v;
        StageAttributesRecord::writeValue(output, "translation", StageAttributesRecord::ValueType::Vector3, value);
        return std::vector<uint8_t>(output.getCArray(), output.getCArray() + output.size());
    }

    std::shared_ptr<Panel> first;
    std::shared_ptr<Panel> second;
    Stage* stage = nullptr;
    std::shared_ptr<StageMaterial> red;
    std::shared_ptr<StageEntryNull> group;
    std::shared_ptr<StageEntryModel> chair;
};

} // namespace

// Copies from the first panel, reads the record directly, then pastes it twice into the second
// panel. The second paste meets the labels of the first, which is what forces the numbered names.
TEST_F(QWorkspaceEditMenuStageTest, CopyAndPasteIntoAnotherPanelMakeNewEntriesWithUniqueLabels)
{
    // Nothing is selected yet, so Copy is disabled while the menu is open.
    menu()->updateMenuShow();
    EXPECT_FALSE(menu()->copyAction()->isEnabled());
    // The group with its child, and a camera, which is left out.
    stage->stageEntriesSelected() = {stage->panelCamera()->uuid(), group->uuid()};
    menu()->updateMenuShow();
    EXPECT_TRUE(menu()->copyAction()->isEnabled());
    EXPECT_TRUE(menu()->cutAction()->isEnabled());
    menu()->copyAction()->trigger();
    menu()->updateMenuHide();

    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_TRUE(data && data->hasFormat(StageEntryRecord::kMime));
    const QByteArray bytes = data->data(StageEntryRecord::kMime);
    StageEntryRecord::Contents record;
    std::string error;
    ASSERT_TRUE(StageEntryRecord::read(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size()),
                                       true, record, error))
        << error;
    // Two uuids were selected, but not the same two: the camera is dropped and the chair comes
    // along as the group's child.
    ASSERT_EQ(record.entries.size(), 2u);
    // Entries are in ascending uuid order, so a child may come before its parent, and code that
    // uses the record can't count on parents coming first.
    EXPECT_LT(record.entries[0].uuid, record.entries[1].uuid);
    ASSERT_EQ(record.materials.size(), 1u);
    EXPECT_EQ(record.materials[0]->label(), "Red");
    // Copy changes nothing and records no step.
    EXPECT_TRUE(workspace.undoQueue().empty());

    show(second);
    Stage* target = second->stage(true);
    menu()->updateMenuShow();
    EXPECT_TRUE(menu()->pasteAction()->isEnabled());
    // Both pastes come from one copy. The first gives Props and Chair, the second Props 1 and
    // Chair 1.
    menu()->pasteAction()->trigger();
    menu()->pasteAction()->trigger();
    menu()->updateMenuHide();
    EXPECT_EQ(newestLabel(), "Paste Stage Entry");
    std::set<std::string> labels;
    for (const auto& [uuid, entry] : target->stageEntries()) {
        labels.insert(entry->label());
        // The pasted entries have new uuids even though this stage never held the originals.
        EXPECT_NE(uuid, group->uuid());
        EXPECT_NE(uuid, chair->uuid());
    }
    EXPECT_EQ(labels, (std::set<std::string>{"Props", "Props 1", "Chair", "Chair 1"}));
    auto pastedChair = std::dynamic_pointer_cast<StageEntryModel>(target->stageEntryFromlabel("Chair", false));
    ASSERT_TRUE(pastedChair);
    // The parent link leads to the pasted group, so links inside the record are carried over to
    // the new entries.
    EXPECT_EQ(pastedChair->parent()->label(), "Props");
    // The lookup goes through the second panel's stage, which shows that the paste brought the
    // material there too.
    auto material = target->stageMaterial(pastedChair->material);
    ASSERT_TRUE(material);
    EXPECT_EQ(material->label(), "Red");
    // The copied panel is as it was.
    EXPECT_EQ(stage->entryCount(false), 2);
}

// Cut writes the same clipboard format as Copy and removes the entries; a single undo must restore
// them, their parent link and the selection.
TEST_F(QWorkspaceEditMenuStageTest, CutThenUndoPutsTheEntriesBack)
{
    stage->stageEntriesSelected() = {group->uuid()};
    menu()->cutAction()->trigger();
    EXPECT_EQ(newestLabel(), "Cut Stage Entrys");
    EXPECT_FALSE(stage->stageEntry(group->uuid(), false));
    // The chair wasn't selected itself; it goes because its group does.
    EXPECT_FALSE(stage->stageEntry(chair->uuid(), false));
    EXPECT_TRUE(QGuiApplication::clipboard()->mimeData()->hasFormat(StageEntryRecord::kMime));
    menu()->undoAction()->trigger();
    // Compares pointers: undo puts the same object back, not a new one read from the record, so
    // pointers held elsewhere still refer to the live entry.
    EXPECT_EQ(stage->stageEntry(group->uuid(), false), group);
    EXPECT_EQ(chair->parent(), group);
    EXPECT_EQ(stage->stageEntriesSelected(), std::deque<std::string>{group->uuid()});
}

// Tries a foreign record, a truncated one of our own and a good one, in that order. The chair must
// stay at zero through the first two, so that the move to (4, 5, 6) can only come from the third.
TEST_F(QWorkspaceEditMenuStageTest, AttributesArePastedOntoTheSelectedEntryOnlyFromOurOwnWellFormedRecords)
{
    stage->stageEntriesSelected() = {chair->uuid()};
    putAttributes(translation(G3D::Vector3(4, 5, 6)), true);
    menu()->updateMenuShow();
    EXPECT_FALSE(menu()->pasteAction()->isEnabled());
    menu()->updateMenuHide();
    // Triggered again with the menu closed, because a disabled menu entry alone would not show
    // that the paste itself turns the record down.
    menu()->pasteAction()->trigger();
    EXPECT_EQ(chair->translation(), G3D::Vector3::zero());

    std::vector<uint8_t> truncated = translation(G3D::Vector3(4, 5, 6));
    // The count still says one attribute while its value is a byte short. The record carries our
    // mark, so it is the reader that has to refuse it.
    truncated.pop_back();
    putAttributes(truncated, false);
    menu()->pasteAction()->trigger();
    EXPECT_EQ(chair->translation(), G3D::Vector3::zero());
    // Neither refused paste may leave a step that undo would then step through for nothing.
    EXPECT_TRUE(workspace.undoQueue().empty());

    putAttributes(translation(G3D::Vector3(4, 5, 6)), false);
    menu()->updateMenuShow();
    EXPECT_TRUE(menu()->pasteAction()->isEnabled());
    menu()->updateMenuHide();
    menu()->pasteAction()->trigger();
    EXPECT_EQ(newestLabel(), "Paste Stage Entry Attributes");
    EXPECT_EQ(chair->translation(), G3D::Vector3(4, 5, 6));
    menu()->undoAction()->trigger();
    EXPECT_EQ(chair->translation(), G3D::Vector3::zero());
}

} // namespace QWorkspaceEditMenuStageTestCases
