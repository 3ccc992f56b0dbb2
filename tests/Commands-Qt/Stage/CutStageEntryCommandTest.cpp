// Cutting stage entries: the stage-model record on the clipboard (every
// descendant once, by uuid, parents named), the removal, and undo putting
// the same entries back at the ends of their parents' children.

#include "StageCommandFixture.h"

#include "Commands-Qt/Stage/CutStageEntryCommand.h"
#include "Commands-Qt/Stage/StageEntryRecord.h"
#include "UI/Workspaces/QWorkspaceEditMenu_helpers.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace CutStageEntryCommandTestCases {

namespace {

class CutStageEntryCommandTest : public StageCommandFixture {
protected:
    // The record on the clipboard, read back; fails the test when it is not
    // there or not ours.
    StageEntryRecord::Contents clipboardRecord()
    {
        StageEntryRecord::Contents contents;
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        EXPECT_TRUE(data && data->hasFormat(StageEntryRecord::kMime));
        EXPECT_TRUE(EditMenuClipboard::isOwnData(data));
        if (!data)
            return contents;
        const QByteArray bytes = data->data(StageEntryRecord::kMime);
        std::string error;
        EXPECT_TRUE(StageEntryRecord::read(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size()),
                                           true, contents, error))
            << error;
        return contents;
    }
    static std::vector<std::string> uuidsOf(const StageEntryRecord::Contents& contents)
    {
        std::vector<std::string> out;
        for (const auto& e : contents.entries)
            out.push_back(e.uuid);
        return out;
    }
};

} // namespace

TEST_F(CutStageEntryCommandTest, AGroupGoesWithItsDescendantsInUuidOrderAndComesBackLast)
{
    ASSERT_EQ(stage->root()->children().front(), G);
    stage->stageEntriesSelected() = {C->uuid(), G->uuid()};
    runRoundTrip(new CutStageEntryCommand(panelUuid, std::vector<std::string>{G->uuid(), A->uuid()}), [&] {
        const StageEntryRecord::Contents record = clipboardRecord();
        std::vector<std::string> expected{G->uuid(), B->uuid(), A->uuid()};
        std::sort(expected.begin(), expected.end());
        // A is listed too but written once.
        EXPECT_EQ(uuidsOf(record), expected);
        EXPECT_TRUE(record.materials.empty());
        for (const auto& e : record.entries)
            EXPECT_EQ(e.parentUuid, e.uuid == G->uuid() ? stage->root()->uuid() : G->uuid()) << e.uuid;
        EXPECT_FALSE(stage->stageEntry(G->uuid(), false));
        EXPECT_FALSE(stage->stageEntry(A->uuid(), false));
        EXPECT_EQ(stage->stageEntriesSelected(), std::deque<std::string>{C->uuid()});
    });
    // The first child of the root is back as its last, with its subtree and
    // the selection from before.
    EXPECT_EQ(stage->root()->children().back(), G);
    EXPECT_EQ(G->children().size(), 2u);
    EXPECT_EQ(stage->stageEntriesSelected(), (std::deque<std::string>{C->uuid(), G->uuid()}));
}

TEST_F(CutStageEntryCommandTest, CamerasAndUnknownUuidsAreNeitherWrittenNorRemoved)
{
    const std::string before = describe();
    CutStageEntryCommand command(panelUuid,
                                 std::deque<std::string>{stage->panelCamera()->uuid(), "{gone}"});
    command.exec();
    EXPECT_EQ(clipboardRecord().entries.size(), 0u);
    EXPECT_EQ(describe(), before);
}

TEST_F(CutStageEntryCommandTest, RedoWritesAFreshRecord)
{
    workspace.execAndAddUndoPoint(new CutStageEntryCommand(panelUuid, D->uuid()), "");
    workspace.undoCommand();
    QGuiApplication::clipboard()->setText("something else");
    workspace.redoCommand();
    EXPECT_EQ(uuidsOf(clipboardRecord()), std::vector<std::string>{D->uuid()});
    EXPECT_FALSE(stage->stageEntry(D->uuid(), false));
}

} // namespace CutStageEntryCommandTestCases
