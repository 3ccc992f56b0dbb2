// Pasting stage-model records: the materials rule, undo and redo, and a
// reader that refuses every damaged record from the clipboard without
// touching the stage.

#include "StageCommandFixture.h"

#include "Base/BinaryOutput.h"
#include "Commands-Qt/Stage/StageCopyCommands.h"
#include "Commands-Qt/Stage/StageEntryRecord.h"
#include "Core/Log.h"

#include <QDir>

#include <algorithm>
#include <fstream>
#include <sstream>

#include <random>

namespace PasteStageEntryCommandTestCases {

namespace {

// Builds clipboard bytes by hand from entries and materials, so that a test can damage them or
// leave a part out before a paste reads them, and finds a pasted model again through the uuids the
// command reports.
class PasteStageEntryCommandTest : public StageCommandFixture {
protected:
    // A record of the given entries, with the materials block when given.
    std::vector<uint8_t> record(const std::vector<std::shared_ptr<StageEntry>>& entries,
                                const std::vector<std::shared_ptr<StageMaterial>>* materials)
    {
        // The tests below depend on this layout: the entries come first, opening with a four-byte
        // count and a four-byte type, low byte first; then, if wanted, the tag with its NUL, a
        // four-byte material count and the materials. A null materials pointer leaves the whole
        // second part out, which is not the same as a block with a count of zero.
        G3D::BinaryOutput output;
        std::string errors;
        StageEntryRecord::write(output, entries, errors);
        if (materials) {
            output.writeString(StageEntryRecord::kMaterialsTag);
            output.writeUInt32(G3D::uint32(materials->size()));
            for (const auto& m : *materials)
                m->streamOut(output, errors);
        }
        return std::vector<uint8_t>(output.getCArray(), output.getCArray() + output.size());
    }
    std::shared_ptr<StageEntryModel> pasted(const PasteStageEntryCommand& command, size_t i)
    {
        // at() throws when fewer entries were created, and the cast gives null for an entry that
        // is no model. Callers rely on the created uuids standing in the order in which the
        // entries were written.
        return std::dynamic_pointer_cast<StageEntryModel>(stage->stageEntry(command.createdUuids().at(i), false));
    }
};

} // namespace

TEST_F(PasteStageEntryCommandTest, PasteUndoRedoKeepsTheStageAndTheUuids)
{
    // B and A are written along with their parent G, so the paste can rebuild the small tree and
    // the copy ends up with two children.
    const std::vector<uint8_t> bytes = record({G, B, A}, nullptr);
    auto* command = new PasteStageEntryCommand(panelUuid, bytes.data(), bytes.size(), true);
    runRoundTrip(command, [&] {
        // The fixture's own G holds the plain label, hence "G 1". Three entries arrive, yet the
        // selection is the top one alone.
        auto copy = stage->stageEntryFromlabel("G 1", false);
        ASSERT_TRUE(copy);
        EXPECT_EQ(stage->stageEntriesSelected(), std::deque<std::string>{copy->uuid()});
        EXPECT_EQ(copy->children().size(), 2u);
    });
}

// The paste reads no model file itself: the stage's update reads them
// behind its sheet, and pasted entries naming one file its reader refuses
// read it once, the others taking that refusal.
TEST_F(PasteStageEntryCommandTest, PastedEntriesAreReadByTheStageOnceAFileNotByThePaste)
{
    const std::string refused = QDir(folder.path()).filePath("refused.obj").toStdString();
    // The vertex has two coordinates instead of three and the face names a ninth vertex, so the
    // reader has grounds to refuse the file. The temporary stream closes at the end of this
    // statement, which puts the text on disk before anything reads it.
    std::ofstream(refused) << "v 1 2\nf 9 9 9\n";
    std::vector<std::shared_ptr<StageEntry>> entries;
    for (int i = 0; i < 4; ++i) {
        auto model = std::make_shared<StageEntryModel>("Rock " + std::to_string(i));
        model->referenceLibrary.clear();
        model->referenceFilename = refused;
        entries.push_back(model);
    }
    const std::vector<uint8_t> bytes = record(entries, nullptr);
    // Counts occurrences, overlapping ones too, because the search resumes one character after a
    // hit.
    const auto count = [](const std::string& text, const std::string& line) {
        size_t found = 0;
        for (size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1))
            ++found;
        return found;
    };
    std::ostringstream pasteLog;
    // The log pointer is aimed at a local stream for one call and then put back. Left in place, it
    // would dangle once the test returns, and the two logs could not be told apart.
    std::ostream* previous = out;
    out = &pasteLog;
    auto* paste = new PasteStageEntryCommand(panelUuid, bytes.data(), bytes.size(), true);
    workspace.execAndAddUndoPoint(paste, "");
    out = previous;
    EXPECT_EQ(count(pasteLog.str(), "StageEntryModel::loadReference: "), 0u) << pasteLog.str();
    // The loop further down asks for uuids 0 to 3, so a shorter list has to stop the test here.
    ASSERT_EQ(paste->createdUuids().size(), 4u);

    std::ostringstream readLog;
    out = &readLog;
    const auto loaded = workspace.loadStageModelReferences(*stage, true);
    out = previous;
    // Four entries share one file: the first is a real read and the other three reuse its refusal,
    // 1 + 3 = 4.
    EXPECT_EQ(count(readLog.str(), "  Load Ref: " + refused), 1u) << readLog.str();
    EXPECT_EQ(count(readLog.str(), "  Refused in this load: " + refused), 3u) << readLog.str();
    for (size_t i = 0; i < 4; ++i) {
        // A refused model is still in the returned list, so being listed means that its reference
        // was dealt with, not that it loaded.
        EXPECT_NE(std::find(loaded.begin(), loaded.end(), pasted(*paste, i)), loaded.end()) << i;
        EXPECT_FALSE(pasted(*paste, i)->referenceLoaded());
    }
    // The refusal is said once, for the four.
    EXPECT_EQ(boxes.size(), 1u);
}

TEST_F(PasteStageEntryCommandTest, MaterialsAreSharedWhenEqualAndAddedUnderANewLabelWhenNot)
{
    // Same content as the stage's red under another uuid, so a match has to come from comparing
    // the content. The second copy differs in colour but keeps the label, which makes the labels
    // clash.
    auto equal = std::make_shared<StageMaterial>(*red, false);
    equal->setUuid("{clip-equal}");
    auto differs = std::make_shared<StageMaterial>(*red, false);
    differs->setUuid("{clip-differs}");
    differs->setDiffuseColor(G3D::Color3(0, 0, 1));
    auto first = std::make_shared<StageEntryModel>("M1");
    first->material = "{clip-equal}";
    auto second = std::make_shared<StageEntryModel>("M2");
    second->material = "{clip-differs}";
    auto third = std::make_shared<StageEntryModel>("M3");
    // Neither the stage nor the block knows this uuid, so the model falls back to the default
    // material.
    third->material = "{not on the clipboard}";
    const std::vector<std::shared_ptr<StageMaterial>> materials{equal, differs};
    const std::vector<uint8_t> bytes = record({first, second, third}, &materials);

    const int materialsBefore = stage->materialCount();
    PasteStageEntryCommand command(panelUuid, bytes.data(), bytes.size(), true);
    command.exec();
    ASSERT_TRUE(command.successExec());
    // Of the two materials on the clipboard one matches red and is reused, so the count rises by
    // one, not two.
    EXPECT_EQ(stage->materialCount(), materialsBefore + 1);
    EXPECT_EQ(pasted(command, 0)->material, red->uuid());
    // The uuid is read from the pasted model instead of being taken to be "{clip-differs}"; what
    // counts is that the model and the added material agree.
    auto added = stage->stageMaterial(pasted(command, 1)->material);
    ASSERT_TRUE(added);
    EXPECT_EQ(added->label(), "Red 1");
    EXPECT_EQ(pasted(command, 2)->material, Stage::defaultMaterialUuid);
    const std::string addedUuid = added->uuid();
    command.undo();
    EXPECT_FALSE(stage->stageMaterial(addedUuid));
    EXPECT_EQ(stage->materialCount(), materialsBefore);

    // Without the block every model takes "default".
    const std::vector<uint8_t> bare = record({first}, nullptr);
    PasteStageEntryCommand plain(panelUuid, bare.data(), bare.size(), true);
    plain.exec();
    EXPECT_EQ(pasted(plain, 0)->material, Stage::defaultMaterialUuid);
}

TEST_F(PasteStageEntryCommandTest, DamagedRecordsAreRefusedWithAMessageAndChangeNothing)
{
    const std::vector<uint8_t> good = record({G, B}, nullptr);
    // Takes the bytes by value, so the good record stays whole for the other cases.
    const auto withTail = [&](std::vector<uint8_t> bytes, std::initializer_list<uint8_t> tail) {
        bytes.insert(bytes.end(), tail);
        return bytes;
    };
    // Byte 4 is the low byte of the first entry's type, right behind the four-byte count.
    std::vector<uint8_t> unknownType = good;
    unknownType[4] = 99;
    std::vector<uint8_t> primitive = good;
    primitive[4] = 6;
    // Byte 3 is the top byte of the count: 0x7f there announces at least 2130706432 entries in a
    // record of a few bytes, so the reader has to weigh the count against the bytes left.
    std::vector<uint8_t> hugeCount = good;
    hugeCount[3] = 0x7f;
    const std::vector<std::shared_ptr<StageMaterial>> materials{red};
    // The materials block itself is intact here; the three extra bytes show that a record has to
    // end exactly where its last material does.
    std::vector<uint8_t> afterMaterials = withTail(record({A}, &materials), {1, 2, 3});
    std::vector<uint8_t> materialCount = record({A}, &materials);
    // The count sits right after the tag and its NUL.
    const std::string tag = StageEntryRecord::kMaterialsTag;
    // The offset used below is the tag, one NUL and three count bytes, which lands on the top byte
    // of the count: 1 becomes 0x7f000001.
    const auto at = std::search(materialCount.begin(), materialCount.end(), tag.begin(), tag.end());
    ASSERT_NE(at, materialCount.end());
    *(at + std::ptrdiff_t(tag.size()) + 4) = 0x7f;

    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"empty", {}},
        {"three bytes", {1, 0, 0}},
        {"truncated", std::vector<uint8_t>(good.begin(), good.end() - 3)},
        {"unknown type", unknownType},
        {"primitive type", primitive},
        {"count beyond the bytes", hugeCount},
        {"bytes after the materials", afterMaterials},
        {"material count beyond the bytes", materialCount},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string before = describe();
        // An empty vector may hand over a null pointer with size 0, so the reader has to refuse
        // that pair as well. The command is still questioned after the workspace has run it and it
        // has failed.
        auto* command = new PasteStageEntryCommand(panelUuid, c.bytes.data(), c.bytes.size(), true);
        workspace.execAndAddUndoPoint(command, "");
        EXPECT_FALSE(command->successExec());
        std::string message;
        command->msgExec(message);
        EXPECT_NE(message.find("damaged"), std::string::npos) << message;
        EXPECT_EQ(describe(), before);
    }
}

TEST_F(PasteStageEntryCommandTest, ParentsNamedInALoopGoUnderTheRoot)
{
    // X names Y as its parent and Y names X.
    auto x = std::make_shared<StageEntryNull>("X");
    auto y = std::make_shared<StageEntryNull>("Y");
    // The loop has to stand while the record is written. It is cut again afterwards, so that the
    // bytes alone carry it into the paste.
    x->setParent(y);
    y->setParent(x);
    const std::vector<uint8_t> bytes = record({x, y}, nullptr);
    x->setParent(nullptr);
    y->setParent(nullptr);
    PasteStageEntryCommand command(panelUuid, bytes.data(), bytes.size(), false);
    command.exec();
    ASSERT_TRUE(command.successExec());
    // Both entries land under the root, not just the one that closes the loop.
    for (const std::string& uuid : command.createdUuids())
        EXPECT_EQ(stage->stageEntry(uuid, false)->parent(), stage->root());
}

TEST_F(PasteStageEntryCommandTest, RandomAndTruncatedPayloadsNeverCrashTheReader)
{
    const std::vector<std::shared_ptr<StageMaterial>> materials{red};
    const std::vector<uint8_t> good = record({G, B, A, D, C}, &materials);
    // The fixed seed gives the same thousand payloads on each run, 250 of each kind, so a failure
    // can be repeated.
    std::mt19937 random(48);
    int accepted = 0;
    for (int i = 0; i < 1000; ++i) {
        std::vector<uint8_t> bytes;
        switch (i % 4) {
        case 0: // a prefix of a good record, the whole of it first
            // The modulus yields 0 to size - 1, so after the first round this is a true prefix,
            // possibly an empty one.
            bytes.assign(good.begin(), good.begin() + std::ptrdiff_t(i == 0 ? good.size() : random() % good.size()));
            break;
        case 1: // a good record with a few bytes flipped
            bytes = good;
            // Positions may repeat and a new byte may equal the old one, so at most four bytes
            // change and the record can stay readable.
            for (int k = 0; k < 4; ++k)
                bytes[random() % bytes.size()] = uint8_t(random());
            break;
        case 2: // a small count and type, then noise
            // The count is 0 to 3 and the type 1 to 7, which leads the reader further in than
            // plain noise usually would.
            bytes = {uint8_t(random() % 4), 0, 0, 0, uint8_t(1 + random() % 7), 0, 0, 0};
            for (int k = int(random() % 200); k > 0; --k)
                bytes.push_back(uint8_t(random()));
            break;
        default: // noise
            for (int k = int(random() % 300); k > 0; --k)
                bytes.push_back(uint8_t(random()));
        }
        StageEntryRecord::Contents contents;
        std::string error;
        // Either outcome will do for a payload, but a refusal has to leave no entries behind and
        // give a reason.
        if (StageEntryRecord::read(bytes.data(), bytes.size(), true, contents, error))
            ++accepted;
        else
            EXPECT_TRUE(contents.entries.empty() && !error.empty());
    }
    // The whole record of the first round has to be accepted, so a reader that refuses everything
    // fails here.
    EXPECT_GT(accepted, 0);
    // Every prefix through the command: refused or pasted, and undone.
    const std::string before = describe();
    // The lengths run 0, 7, 14 and on, so the full record is among them just when its size is a
    // multiple of seven.
    for (size_t n = 0; n <= good.size(); n += 7) {
        PasteStageEntryCommand command(panelUuid, good.data(), n, true);
        command.exec();
        // Undo also follows a refused exec, and then it has to leave the stage alone.
        command.undo();
        EXPECT_EQ(describe(), before) << n;
    }
}

} // namespace PasteStageEntryCommandTestCases
