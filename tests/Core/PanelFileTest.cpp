/*
 * Saves panels into a folder of their own, then checks the raw bytes and what a fresh Panel reads
 * from them. A file is a 1024-byte header followed by the panel data, canvas and stage blocks,
 * whose sizes stand in the header behind the uuid, so their offsets depend on its length n.
 * Loading sets the path, reads the header and then the canvas and stage; saving writes to a .temp
 * file that takes the target's name at the end. Damaged and older files are made by patching saved
 * bytes. The later tests save or load several panels together and check how a failure in one
 * affects the others.
 */
#include "Core/Panel.h"

#include "Base/BinaryInput.h"
#include "Base/BinaryOutput.h"
#include "Base/FileSystem.h"
#include "Core/Canvas.h"
#include "Core/Layer.h"
#include "Core/Stage.h"
#include "tests/Core/RecordingProgress.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <vector>

namespace PanelFileTestCases {

namespace {
namespace fs = std::filesystem;

// Each test works in a temporary folder named after itself, so tests of this fixture do not meet
// each other's files, even when they run in separate processes at the same time.
class PanelFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        folder = fs::temp_directory_path() / (std::string("PanelFileTest_") + info->name());
        // Clears what a run that ended before TearDown may have left; removing a folder that does
        // not exist is not an error.
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }

    std::string path(const std::string& name) const { return (folder / name).string(); }

    // A saved panel with texts, a 64 x 32 canvas and a stage.
    std::string savedPanel(const std::string& name) {
        Panel panel(name, 64, 32, nullptr);
        panel.setActionText("action");
        panel.setDialogueText("dialogue");
        panel.setCameraText("camera");
        panel.setNotesText("notes");
        panel.setStageCameraFocalLength(35.0f);
        const std::string file = path(name + ".zqn");
        std::string errors;
        // EXPECT is used because an ASSERT macro returns without a value and does not compile in a
        // function that returns a string. The path is therefore returned even after a failed save.
        EXPECT_TRUE(panel.saveAs(errors, name, file, false)) << errors;
        return file;
    }

    fs::path folder;
};

// Binary mode keeps line-end bytes as they are. A file that cannot be opened gives an empty vector
// rather than an error.
std::vector<char> readAll(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The stream is closed when the function returns, so a caller can open the file for reading
// straight away.
void writeAll(const std::string& path, const std::vector<char>& bytes) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Reads four bytes, lowest first, whatever the byte order of the machine: 78 56 34 12 gives
// 0x12345678. The cast to uint8_t stops a char such as 0xFF from being sign-extended over the
// higher bytes. The caller must make sure that offset + 4 lies within bytes.
uint32_t readU32(const std::vector<char>& bytes, size_t offset) {
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | static_cast<uint8_t>(bytes[offset + i]);
    return value;
}

// The saved file (of a panel whose braced uuid has uuidSize bytes) with its
// canvas block replaced by block, and the header's canvas size patched.
std::vector<char> withCanvasBlock(const std::vector<char>& bytes, size_t uuidSize, const G3D::BinaryOutput& block) {
    // The panel data size is at 20 + uuidSize and the canvas size right behind it, so the canvas
    // block begins at 1024 + dataSize.
    const uint32_t dataSize = readU32(bytes, 20 + uuidSize);
    const uint32_t canvasSize = readU32(bytes, 24 + uuidSize);
    std::vector<char> patched(bytes.begin(), bytes.begin() + 1024 + dataSize);
    patched.insert(patched.end(), block.getCArray(), block.getCArray() + block.size());
    // The stage block follows unchanged. Its place in the file may shift, but no stored offset
    // needs a change, since blocks are found by adding up the sizes before them.
    patched.insert(patched.end(), bytes.begin() + 1024 + dataSize + canvasSize, bytes.end());
    const uint32_t newSize = static_cast<uint32_t>(block.size());
    // Written lowest byte first, to match readU32: a size of 300 becomes 2C 01 00 00.
    for (int i = 0; i < 4; ++i)
        patched[24 + uuidSize + i] = static_cast<char>((newSize >> (8 * i)) & 0xff);
    return patched;
}
} // namespace

TEST_F(PanelFileTest, HeaderLayoutAndBlocksFillTheFile) {
    Panel panel("one", 64, 32, nullptr);
    const std::string file = path("one.zqn");
    std::string errors;
    ASSERT_TRUE(panel.saveAs(errors, "one", file, false)) << errors;
    const std::vector<char> bytes = readAll(file);
    ASSERT_GT(bytes.size(), 1024u);
    EXPECT_EQ(std::string(bytes.data(), 8), "ZQN-004 ");
    // This zero ends the eight-character type text. The version follows as a 16-bit number with
    // its low byte first, so 4 is stored as 4, 0.
    EXPECT_EQ(bytes[8], 0);
    EXPECT_EQ(bytes[9], 4);
    EXPECT_EQ(bytes[10], 0);
    // The uuid starts at 11 and has a closing zero at 11 + n. Preview width and height follow as
    // two 16-bit numbers at 12 + n, so one 32-bit read covers both; the preview byte count is at
    // 16 + n, and the three block sizes are at 20, 24 and 28 + n.
    const size_t n = panel.uuid().size();
    EXPECT_EQ(std::string(bytes.data() + 11, n), panel.uuid());
    // No preview: width, height and byte count are 0.
    EXPECT_EQ(readU32(bytes, 12 + n), 0u);
    EXPECT_EQ(readU32(bytes, 16 + n), 0u);
    const uint32_t dataSize = readU32(bytes, 20 + n);
    const uint32_t canvasSize = readU32(bytes, 24 + n);
    const uint32_t stageSize = readU32(bytes, 28 + n);
    // No gap and no trailing bytes: header and blocks account for the whole file.
    EXPECT_EQ(1024u + dataSize + canvasSize + stageSize, bytes.size());
    // The last size ends at 32 + n; the rest of the header is zero padding up to the first block.
    for (size_t i = 32 + n; i < 1024; ++i)
        ASSERT_EQ(bytes[i], 0) << i;
    EXPECT_FALSE(fs::exists(file + ".temp"));
}

TEST_F(PanelFileTest, SavedPanelLoadsBackWithTextsCanvasAndStage) {
    const std::string file = savedPanel("shot");
    Panel loaded;
    loaded.setCurrentFilePath(file);
    std::string errors;
    // A missing preview is reported in errors although the header loads, so a true result does not
    // mean that errors is empty. Other tests clear the string before they compare a later message
    // exactly.
    ASSERT_TRUE(loaded.loadHeader(errors));
    EXPECT_EQ(errors, "Panel File Preview does not exist.\n");
    EXPECT_EQ(loaded.name(), "shot");
    EXPECT_EQ(loaded.actionText(), "action");
    EXPECT_EQ(loaded.dialogueText(), "dialogue");
    EXPECT_EQ(loaded.cameraText(), "camera");
    EXPECT_EQ(loaded.notesText(), "notes");
    EXPECT_EQ(loaded.stageCameraFocalLength(), 35.0f);
    EXPECT_EQ(loaded.canvasWidth(), 64);
    EXPECT_EQ(loaded.canvasHeight(), 32);
    EXPECT_FALSE(loaded.changedSinceSave());
    // The header load brings in texts and sizes from the panel data block but not the canvas, so
    // canvasWidth() is known before canvas() can be used.
    EXPECT_FALSE(loaded.canvasLoaded());
    ASSERT_TRUE(loaded.loadCanvas(errors)) << errors;
    ASSERT_TRUE(loaded.loadStage(errors)) << errors;
    EXPECT_EQ(loaded.canvas()->width(), 64);
    EXPECT_EQ(loaded.canvas()->height(), 32);
}

TEST_F(PanelFileTest, BlocksNotInMemoryAreCopiedUnchanged) {
    const std::string file = savedPanel("keep");
    const std::vector<char> original = readAll(file);
    Panel loaded;
    loaded.setCurrentFilePath(file);
    std::string errors;
    // Neither loadCanvas nor loadStage is called, so the save has to take both blocks from the old
    // file.
    ASSERT_TRUE(loaded.loadHeader(errors));
    const std::string moved = path("moved.zqn");
    ASSERT_TRUE(loaded.saveAs(errors, "renamed", moved, true)) << errors;
    const std::vector<char> copy = readAll(moved);
    const size_t n = loaded.uuid().size();
    // The data block is written anew with the name renamed in place of keep and may differ in
    // size. Each file's blocks are therefore located with the size from its own header.
    const uint32_t oldData = readU32(original, 20 + n);
    const uint32_t newData = readU32(copy, 20 + n);
    const uint32_t blocks = readU32(original, 24 + n) + readU32(original, 28 + n);
    ASSERT_EQ(copy.size(), 1024u + newData + blocks);
    // Canvas and stage lie next to each other, so one comparison from the end of the data block
    // covers both.
    EXPECT_TRUE(std::equal(original.begin() + 1024 + oldData, original.end(), copy.begin() + 1024 + newData));
    // The offsets now point into the new file.
    ASSERT_TRUE(loaded.loadCanvas(errors)) << errors;
    EXPECT_EQ(loaded.canvas()->width(), 64);
    EXPECT_EQ(loaded.name(), "renamed");
}

TEST_F(PanelFileTest, EveryTruncationIsRefused) {
    const std::string file = savedPanel("cut");
    const std::vector<char> bytes = readAll(file);
    const std::string damaged = path("damaged.zqn");
    // Tries each length up to 1099, which covers the header and the start of the data block, then
    // every seventh to keep the run short. The full length is left out by the loop condition,
    // since that file is valid.
    for (size_t cut = 0; cut < bytes.size(); cut += (cut < 1100 ? 1 : 7)) {
        writeAll(damaged, std::vector<char>(bytes.begin(), bytes.begin() + cut));
        Panel panel;
        panel.setCurrentFilePath(damaged);
        std::string errors;
        // The cut may fall into any block, so the three loads are judged together; && stops at the
        // first one that refuses.
        const bool all = panel.loadHeader(errors) && panel.loadCanvas(errors) && panel.loadStage(errors);
        ASSERT_FALSE(all) << cut;
        ASSERT_FALSE(errors.empty()) << cut;
    }
}

TEST_F(PanelFileTest, HostileHeadersAreRefused) {
    const std::string file = savedPanel("hostile");
    const std::vector<char> bytes = readAll(file);
    Panel probe;
    probe.setCurrentFilePath(file);
    std::string ignored;
    ASSERT_TRUE(probe.loadHeader(ignored));
    // The patch offsets depend on the uuid length, which is known only after a good header load.
    const size_t n = probe.uuid().size();
    struct Case {
        size_t offset;
        std::vector<char> patch;
        const char* text;
    };
    // The patches hit, in order, the third character of the type text, the preview byte count
    // (0x7FFFFFFF), the panel data size and the canvas size (both 0xFFFFFFFF). Each is far larger
    // than the file, so the load must fail at the size itself.
    const std::vector<Case> cases = {
        {0, {'Z', 'Q', 'Z'}, "Panel File is not reconised as valid Panel file type.\n"},
        {16 + n, {'\xff', '\xff', '\xff', '\x7f'}, "Panel File Preview could not load.\n"},
        {20 + n, {'\xff', '\xff', '\xff', '\xff'}, "Panel File Data could not load.\n"},
        {24 + n, {'\xff', '\xff', '\xff', '\xff'}, "Panel File Header could not load.\n"},
    };
    for (const Case& c : cases) {
        std::vector<char> patched = bytes;
        std::copy(c.patch.begin(), c.patch.end(), patched.begin() + c.offset);
        writeAll(path("patched.zqn"), patched);
        Panel panel;
        panel.setCurrentFilePath(path("patched.zqn"));
        std::string errors;
        EXPECT_FALSE(panel.loadHeader(errors)) << c.text;
        // Searches instead of comparing the whole string, because errors can hold other lines,
        // such as the note on the missing preview.
        EXPECT_NE(errors.find(c.text), std::string::npos) << errors;
    }
}

TEST_F(PanelFileTest, ImpossibleCanvasSizesInThePanelDataAreRefused) {
    for (const auto& [width, height] : std::vector<std::pair<G3D::uint32, G3D::uint32>>{
             {0, 32}, {64, 0}, {0x80000000u, 32}, {64, 100000}, {8193, 32}, {64, 8193}}) {
        // Builds the data block by hand and passes it straight to the reader, without header or
        // compression: a version, five strings, then the canvas size. A bad size thus reaches the
        // check through otherwise well-formed data.
        G3D::BinaryOutput out;
        out.writeUInt16(5);
        for (int i = 0; i < 5; ++i)
            out.writeString("text");
        out.writeUInt32(width);
        out.writeUInt32(height);
        out.writeFloat32(35.0f);
        out.writeUInt32(0);
        Panel panel("kept", 64, 32, nullptr);
        G3D::BinaryInput in(out.getCArray(), out.size(), G3D::G3D_LITTLE_ENDIAN);
        std::string errors;
        EXPECT_FALSE(panel.streamInPanelData(in, errors, false)) << width << " x " << height;
        // The sizes must be printed as unsigned: 0x80000000 has to appear as 2147483648, not as a
        // negative number.
        EXPECT_EQ(errors, "Panel File Data holds an impossible canvas size " + std::to_string(width) + " x " +
                              std::to_string(height) + ", file is corrupt.\n");
        // The panel's own size must survive refused data, so the new values may be stored only
        // after the check.
        EXPECT_EQ(panel.canvasWidth(), 64);
        EXPECT_EQ(panel.canvasHeight(), 32);
    }
}

TEST_F(PanelFileTest, FailedWriteLeavesTheOldFile) {
    const std::string file = savedPanel("safe");
    const std::vector<char> before = readAll(file);
    // A folder where the temporary file should go makes every write fail.
    fs::create_directory(file + ".temp");
    Panel panel;
    panel.setCurrentFilePath(file);
    std::string errors;
    ASSERT_TRUE(panel.loadHeader(errors));
    panel.setNotesText("changed");
    // Drops the note on the missing preview left by loadHeader, so that the exact comparison below
    // sees the save's message alone.
    errors.clear();
    EXPECT_FALSE(panel.save(errors, false));
    // The message names the file and the system's reason.
    EXPECT_EQ(errors, "Error occurred saving Panel file to disk. '" + file + "': Is a directory.\n");
    // Bytes go to the .temp path first, so a failure there comes before the target is touched. The
    // panel must stay marked as changed, or the edit would count as saved.
    EXPECT_EQ(readAll(file), before);
    EXPECT_TRUE(panel.changedSinceSave());
}

TEST_F(PanelFileTest, SaveRefusalsAndRenameOfMissingFile) {
    Panel panel("p", 16, 16, nullptr);
    // These overloads return the error text instead of filling a string. An empty name is enough
    // to get the message that names both arguments.
    EXPECT_EQ(panel.saveAs("", path("x.zqn"), false), "'New Name' and 'New File Path' not specified.\n");
    EXPECT_EQ(panel.save(false), "No Panel file path specified.\n");
    Panel shell;
    shell.setCurrentFilePath(path("gone.zqn"));
    EXPECT_EQ(shell.rename("new", ""), "Panel file not found \"" + path("gone.zqn") + "\".\n");
    // A header-only panel has nothing to copy from without its old file.
    std::string errors;
    // The shell has no canvas in memory, and the file it would copy the block from is missing. The
    // save must give up without leaving a new file behind.
    EXPECT_FALSE(shell.saveAs(errors, "new", path("new.zqn"), false));
    EXPECT_EQ(errors, "Panel File Canvas does not Exist.\n");
    EXPECT_FALSE(fs::exists(path("new.zqn")));
}

TEST_F(PanelFileTest, RenameMovesTheFileKeepingItsBlocks) {
    const std::string file = savedPanel("before");
    Panel panel;
    panel.setCurrentFilePath(file);
    std::string errors;
    ASSERT_TRUE(panel.loadHeader(errors));
    const std::string target = path("after.zqn");
    ASSERT_TRUE(panel.rename(errors, "after", target)) << errors;
    EXPECT_FALSE(fs::exists(file));
    // A fresh panel reads the moved file, which shows that the new name was written into the data
    // block and not just set in memory.
    Panel loaded;
    loaded.setCurrentFilePath(target);
    ASSERT_TRUE(loaded.loadHeader(errors));
    EXPECT_EQ(loaded.name(), "after");
    EXPECT_TRUE(loaded.loadCanvas(errors)) << errors;
    EXPECT_TRUE(loaded.loadStage(errors)) << errors;
}

TEST_F(PanelFileTest, CanvasThatFailsToLoadIsCopiedUnchanged) {
    const std::string file = savedPanel("newer");
    std::vector<char> bytes = readAll(file);
    Panel probe;
    probe.setCurrentFilePath(file);
    std::string ignored;
    ASSERT_TRUE(probe.loadHeader(ignored));
    const size_t n = probe.uuid().size();
    // A canvas block from a newer version: only its version field.
    G3D::BinaryOutput block;
    block.writeUInt16(Panel::canvasVersion + 1);
    block.writeString(" OK!");
    // Blocks are stored compressed. Without this step the load would fail at decompression and not
    // reach the version field.
    ASSERT_TRUE(block.compress("", 6));
    const uint32_t newSize = static_cast<uint32_t>(block.size());
    writeAll(file, withCanvasBlock(bytes, n, block));

    Panel panel;
    panel.setCurrentFilePath(file);
    std::string errors;
    ASSERT_TRUE(panel.loadHeader(errors));
    errors.clear();
    EXPECT_FALSE(panel.loadCanvas(errors));
    EXPECT_EQ(errors, "Panel File version not supported by this version of Quarvel.\n");
    EXPECT_TRUE(panel.canvasLoadFailed());
    panel.setNotesText("edited");
    // The failed load must not make the save write some other canvas. The block is copied byte for
    // byte, so the data this version cannot read survives an edit of the notes.
    ASSERT_TRUE(panel.save(errors, false)) << errors;
    const std::vector<char> saved = readAll(file);
    // The edited notes can change the size of the data block, so the canvas start is worked out
    // again from the saved header. n still holds because the uuid is the same.
    const uint32_t savedData = readU32(saved, 20 + n);
    ASSERT_EQ(readU32(saved, 24 + n), newSize);
    EXPECT_TRUE(std::equal(block.getCArray(), block.getCArray() + block.size(),
                           reinterpret_cast<const G3D::uint8*>(saved.data()) + 1024 + savedData));
}

namespace {
// The saved file rewritten with an older header: version 3 drops the panel
// data version field, version 2 also the stage size (and the stage block).
std::vector<char> olderPanelFile(const std::vector<char>& bytes, const std::string& uuid, uint16_t version) {
    const size_t n = uuid.size();
    const uint32_t dataSize = readU32(bytes, 20 + n);
    const uint32_t canvasSize = readU32(bytes, 24 + n);
    // The final true makes the reader decompress the block, so the version field can be cut from
    // the plain bytes.
    G3D::BinaryInput data(reinterpret_cast<const G3D::uint8*>(bytes.data()) + 1024, dataSize, G3D::G3D_LITTLE_ENDIAN,
                          true);
    G3D::BinaryOutput legacy;
    // Skips the two bytes of the version field and keeps everything after them, then compresses
    // the result again as a block of its own.
    legacy.writeBytes(data.getCArray() + 2, data.getLength() - 2);
    legacy.compress("", 6);
    G3D::BinaryOutput header;
    header.writeString(version == 3 ? "ZQN-003 " : "ZQN-002 ");
    header.writeUInt16(version);
    header.writeString(uuid);
    header.writeUInt16(0);
    header.writeUInt16(0);
    header.writeUInt32(0);
    header.writeUInt32(static_cast<G3D::uint32>(legacy.size()));
    header.writeUInt32(canvasSize);
    if (version >= 3)
        header.writeUInt32(readU32(bytes, 28 + n));
    // Blocks are counted from byte 1024 whatever the header version, so the shorter old headers
    // are padded to the same length.
    while (header.size() < 1024)
        header.writeUInt8(0);
    std::vector<char> out(header.getCArray(), header.getCArray() + header.size());
    out.insert(out.end(), legacy.getCArray(), legacy.getCArray() + legacy.size());
    const auto canvasStart = bytes.begin() + 1024 + dataSize;
    // Version 3 copies canvas and stage up to the end of the file; version 2 stops after the
    // canvas, as its header has no stage size to announce more.
    out.insert(out.end(), canvasStart, version >= 3 ? bytes.end() : canvasStart + canvasSize);
    return out;
}
} // namespace

TEST_F(PanelFileTest, OlderHeadersReadAsTheirVersionGates) {
    const std::string file = savedPanel("old");
    const std::vector<char> bytes = readAll(file);
    Panel probe;
    probe.setCurrentFilePath(file);
    std::string ignored;
    ASSERT_TRUE(probe.loadHeader(ignored));
    for (uint16_t version : {uint16_t(3), uint16_t(2)}) {
        // Both passes start from the bytes of the version 4 file, because the save at the end of a
        // pass has replaced the file on disk.
        writeAll(file, olderPanelFile(bytes, probe.uuid(), version));
        Panel panel;
        panel.setCurrentFilePath(file);
        std::string errors;
        ASSERT_TRUE(panel.loadHeader(errors)) << version << errors;
        EXPECT_EQ(panel.name(), "old");
        EXPECT_EQ(panel.notesText(), "notes");
        EXPECT_EQ(panel.canvasWidth(), 64);
        // Data without a version field is read without a focal length, although 35 was set when
        // the file was saved, so the panel shows 0.
        EXPECT_EQ(panel.stageCameraFocalLength(), 0.0f);
        ASSERT_TRUE(panel.loadCanvas(errors)) << errors;
        // Has to succeed for version 2 as well, which has no stage block at all.
        ASSERT_TRUE(panel.loadStage(errors)) << errors;
        ASSERT_TRUE(panel.save(errors, true)) << errors;
        const std::vector<char> saved = readAll(file);
        // Saving brings the file up to the current header version, and a stage block is written
        // even where the old file had none.
        EXPECT_EQ(std::string(saved.data(), 8), "ZQN-004 ");
        EXPECT_GT(readU32(saved, 28 + probe.uuid().size()), 0u);
    }
}

TEST_F(PanelFileTest, FailedCanvasReadKeepsThePreviousCanvas) {
    Panel panel("kept", 64, 32, nullptr);
    const std::string file = path("kept.zqn");
    std::string errors;
    ASSERT_TRUE(panel.saveAs(errors, "kept", file, false)) << errors;
    const size_t layersBefore = panel.canvas()->layerCount();

    // The canvas block cut in half: its version reads, its canvas does not.
    const std::vector<char> bytes = readAll(file);
    const size_t n = panel.uuid().size();
    const uint32_t dataSize = readU32(bytes, 20 + n);
    const uint32_t canvasSize = readU32(bytes, 24 + n);
    G3D::BinaryInput canvasBlock(reinterpret_cast<const G3D::uint8*>(bytes.data()) + 1024 + dataSize, canvasSize,
                                 G3D::G3D_LITTLE_ENDIAN, true);
    ASSERT_TRUE(canvasBlock.ok());
    G3D::BinaryOutput cut;
    // Half of the plain bytes is compressed again, so decompression succeeds and the failure comes
    // in the middle of reading the canvas. That is the moment when a half-filled canvas could
    // replace the good one.
    cut.writeBytes(canvasBlock.getCArray(), canvasBlock.getLength() / 2);
    ASSERT_TRUE(cut.compress("", 6));
    writeAll(file, withCanvasBlock(bytes, n, cut));

    // Reading the header again marks the canvas as not held; the failed read
    // must not take the canvas in memory with it.
    errors.clear();
    ASSERT_TRUE(panel.loadHeader(errors)) << errors;
    Canvas* before = panel.canvas();
    ASSERT_NE(before, nullptr);
    errors.clear();
    EXPECT_FALSE(panel.loadCanvas(errors));
    EXPECT_FALSE(errors.empty());
    EXPECT_TRUE(panel.canvasLoadFailed());
    // Compares the pointers, not just the contents: the same Canvas object must still be in place,
    // so pointers taken earlier stay usable.
    ASSERT_EQ(panel.canvas(), before);
    EXPECT_EQ(panel.canvas()->width(), 64);
    EXPECT_EQ(panel.canvas()->height(), 32);
    EXPECT_EQ(panel.canvas()->layerCount(), layersBefore);
    EXPECT_EQ(panel.name(), "kept");
}

TEST_F(PanelFileTest, SavingTogetherWritesEveryPanelAndCountsEachOnTheCallingThread) {
    std::vector<std::shared_ptr<Panel>> panels;
    for (int i = 0; i < 6; ++i) {
        // Widths run from 64 to 69 and the notes carry the index, so a panel written to another
        // one's file would be noticed when read back.
        auto panel = std::make_shared<Panel>("p" + std::to_string(i), 64 + i, 32, nullptr);
        panel->setNotesText("note " + std::to_string(i));
        panel->canvas()->getLayer(0)->fillColorLayer(0, 0, 10 + i, 10, 50, 60, 70, 255);
        panel->setCurrentFilePath(path(panel->name() + ".zqn"));
        panels.push_back(panel);
    }
    RecordingProgress progress;
    progress.start = 10;
    std::string errors;
    ASSERT_TRUE(Panel::saveAll(panels, errors, true, &progress)) << errors;
    ASSERT_FALSE(progress.values.empty());
    // Counting starts at 10 and goes up by one for each of the six panels, which ends at 16.
    EXPECT_EQ(progress.values.back(), 16);
    for (size_t i = 0; i < progress.values.size(); ++i) {
        // Values must rise strictly, from above 10 for the first. A value may be skipped, but not
        // repeated or reported late.
        EXPECT_GT(progress.values[i], i == 0 ? 10 : progress.values[i - 1]);
        // The panels may be written on other threads, yet progress has to be reported on the
        // thread that called saveAll.
        EXPECT_EQ(progress.threads[i], std::this_thread::get_id());
    }
    for (int i = 0; i < 6; ++i) {
        EXPECT_FALSE(panels[i]->changedSinceSave());
        EXPECT_FALSE(fs::exists(path(panels[i]->name() + ".zqn.temp")));
        Panel back;
        back.setCurrentFilePath(path("p" + std::to_string(i) + ".zqn"));
        ASSERT_TRUE(back.loadHeader(errors) && back.loadCanvas(errors)) << errors;
        EXPECT_EQ(back.notesText(), "note " + std::to_string(i));
        EXPECT_EQ(back.canvas()->width(), 64 + i);
        // A tile at 0, 0 exists only if the fill of the layer went into the file and came back.
        EXPECT_NE(back.canvas()->getLayer(0)->getTile(0, 0), nullptr);
    }
}

TEST_F(PanelFileTest, ASaveTogetherThatFailsInOnePanelLeavesEveryOldFile) {
    std::vector<std::shared_ptr<Panel>> panels;
    std::vector<std::vector<char>> before;
    for (const char* name : {"a", "b", "c", "d"}) {
        const std::string file = savedPanel(name);
        before.push_back(readAll(file));
        auto panel = std::make_shared<Panel>();
        panel->setCurrentFilePath(file);
        std::string errors;
        ASSERT_TRUE(panel->loadHeader(errors));
        // The canvas of every other panel is in memory and written anew, the
        // others' blocks are copied from their old files.
        if (panels.size() % 2 == 0) {
            ASSERT_TRUE(panel->loadCanvas(errors)) << errors;
        }
        panel->setNotesText("changed");
        panels.push_back(panel);
    }
    // A folder where c's temporary file should go makes its write fail.
    fs::create_directory(path("c.zqn.temp"));
    std::string errors;
    EXPECT_FALSE(Panel::saveAll(panels, errors, false, nullptr));
    EXPECT_EQ(errors, "Error occurred saving Panel file to disk. '" + path("c.zqn") + "': Is a directory.\n");
    for (size_t i = 0; i < panels.size(); ++i) {
        // All files must be as before, including a and b, which stand ahead of the failing c. No
        // target may be replaced until every panel's .temp file is written.
        EXPECT_EQ(readAll(panels[i]->currentFilePath()), before[i]) << i;
        EXPECT_TRUE(panels[i]->changedSinceSave()) << i;
        // For index 2 the .temp path is the folder made by the test itself, which is still there.
        if (i != 2) {
            EXPECT_FALSE(fs::exists(panels[i]->currentFilePath() + ".temp")) << i;
        }
    }

    // The panels still point into their old files, so the next save works.
    fs::remove(path("c.zqn.temp"));
    errors.clear();
    // The second try shows that the failed one left each panel's file offsets as they were; b and
    // d can copy their canvas only by means of them.
    ASSERT_TRUE(Panel::saveAll(panels, errors, true, nullptr)) << errors;
    for (const auto& panel : panels) {
        Panel back;
        back.setCurrentFilePath(panel->currentFilePath());
        ASSERT_TRUE(back.loadHeader(errors) && back.loadCanvas(errors) && back.loadStage(errors)) << errors;
        EXPECT_EQ(back.notesText(), "changed");
        EXPECT_EQ(back.canvas()->width(), 64);
    }
}

TEST_F(PanelFileTest, StagedSavesAreFinishedTogetherAndAFailedRenameFailsOnlyItsPanel) {
    constexpr size_t kPanels = 4;
    // The last entry has no panel (a clip without a file): it is skipped.
    std::vector<std::shared_ptr<Panel>> panels;
    // Panels, saves and errors are matched by index, so all three need the same length, including
    // the entry for the null panel.
    std::vector<Panel::StagedSave> saves(kPanels + 1);
    std::vector<std::string> errors(kPanels + 1);
    for (size_t i = 0; i < kPanels; ++i) {
        auto panel = std::make_shared<Panel>("s" + std::to_string(i), 64, 32, nullptr);
        // The first colour value is 20 * i (0, 20, 40, 60), which later tells whose pixels came
        // back.
        panel->canvas()->getLayer(0)->fillColorLayer(0, 0, 8, 8, uint8_t(20 * i), 60, 70, 255);
        panel->setCurrentFilePath(path(panel->name() + ".zqn"));
        ASSERT_TRUE(panel->stageSave(errors[i], i % 2 == 0, saves[i])) << errors[i];
        EXPECT_TRUE(saves[i].staged());
        panels.push_back(panel);
    }
    panels.push_back(nullptr);
    for (size_t i = 0; i < kPanels; ++i) {
        // Written beside its target, the panel unchanged until finished.
        EXPECT_FALSE(fs::exists(panels[i]->currentFilePath())) << i;
        EXPECT_TRUE(fs::exists(panels[i]->currentFilePath() + ".temp")) << i;
        EXPECT_TRUE(panels[i]->changedSinceSave()) << i;
    }
    // A folder with a file in it where s2's file should go: its rename fails.
    fs::create_directories(path("s2.zqn/inside"));
    Panel::finishStaged(panels, saves, errors);
    for (size_t i = 0; i < kPanels; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FALSE(saves[i].staged());
        // Holds for the failed rename too: its .temp file is removed instead of being left beside
        // the target.
        EXPECT_FALSE(fs::exists(panels[i]->currentFilePath() + ".temp"));
        if (i == 2) {
            EXPECT_EQ(errors[i], "Error occurred saving Panel file to disk. '" + path("s2.zqn") + "': Is a directory.\n");
            EXPECT_TRUE(panels[i]->changedSinceSave());
            EXPECT_TRUE(fs::is_directory(path("s2.zqn/inside")));
            continue;
        }
        EXPECT_EQ(errors[i], "");
        EXPECT_FALSE(panels[i]->changedSinceSave());
        // The panel reads its canvas back from the file it now names.
        panels[i]->closeCanvas();
        std::string loadErrors;
        ASSERT_TRUE(panels[i]->loadCanvas(loadErrors)) << loadErrors;
        const uint8_t* pixel = panels[i]->canvas()->getLayer(0)->getPixel(2, 2);
        ASSERT_NE(pixel, nullptr);
        EXPECT_EQ(pixel[0], uint8_t(20 * i));
    }
    EXPECT_EQ(errors[kPanels], "");

    // A staged save dropped unfinished leaves neither file and the panel unsaved.
    auto dropped = std::make_shared<Panel>("dropped", 64, 32, nullptr);
    dropped->setCurrentFilePath(path("dropped.zqn"));
    {
        // The inner block ends the life of save before the checks. Its destructor has to remove
        // the .temp file, since finishStaged is not called for it.
        Panel::StagedSave save;
        std::string stageErrors;
        ASSERT_TRUE(dropped->stageSave(stageErrors, false, save)) << stageErrors;
    }
    EXPECT_FALSE(fs::exists(path("dropped.zqn")));
    EXPECT_FALSE(fs::exists(path("dropped.zqn.temp")));
    EXPECT_TRUE(dropped->changedSinceSave());
}

// A stroke that lands while a save's bytes are on their way to the disk is
// not in the file: the panel stays to be written, and its next save holds it.
TEST_F(PanelFileTest, AChangeAfterTheBytesWereTakenKeepsThePanelToBeWritten) {
    // Each entry is one way to save in two steps. It calls between after the panel's bytes are
    // taken and before the save is completed, so the test can place a change exactly in that gap.
    const std::function<bool(Panel&, std::string&, const std::function<void()>&)> roads[] = {
        // Staged, then finished with others.
        [](Panel& panel, std::string& errors, const std::function<void()>& between) {
            std::vector<Panel::StagedSave> saves(1);
            std::vector<std::string> failures(1);
            if (!panel.stageSave(errors, false, saves[0]))
                return false;
            between();
            // The panel lives on the caller's stack, so the shared pointer gets a deleter that
            // does nothing; the default one would delete an object that was not made with new.
            std::shared_ptr<Panel> shared(&panel, [](Panel*) {});
            Panel::finishStaged({shared}, saves, failures);
            errors += failures[0];
            return failures[0].empty();
        },
        // Encoded here, written as on a writer thread, adopted back.
        [](Panel& panel, std::string& errors, const std::function<void()>& between) {
            std::unique_ptr<Panel::EncodedSave> save = panel.encodeSave(errors);
            if (!save)
                return false;
            between();
            // Writing works on the encoded save and not on the panel, which is why the panel has
            // to learn of the result through adoptEncoded afterwards.
            if (!save->write(errors, false))
                return false;
            panel.adoptEncoded(*save);
            return true;
        },
    };
    int road = 0;
    for (const auto& saveWith : roads) {
        SCOPED_TRACE(road);
        Panel panel("p" + std::to_string(road++), 64, 32, nullptr);
        panel.setCurrentFilePath(path(panel.name() + ".zqn"));
        std::shared_ptr<Layer> layer = panel.canvas()->getLayer(0);
        std::string errors;
        // First run with nothing in between: the changed mark must go away, which shows that the
        // mark seen after the second run comes from the late change.
        ASSERT_TRUE(saveWith(panel, errors, [] {})) << errors;
        EXPECT_FALSE(panel.changedSinceSave());
        // The fill and the mark both land after the bytes were taken. Completing the save must not
        // clear a mark set in the meantime, or the stroke would be missing from the file with
        // nothing to show it.
        ASSERT_TRUE(saveWith(panel, errors, [&] {
            layer->fillColorLayer(0, 0, 8, 8, 200, 10, 10, 255);
            panel.setChangedSinceSave(true);
        })) << errors;
        EXPECT_TRUE(panel.changedSinceSave());
        // A plain save now takes the bytes with the stroke in them; the fresh panel below must
        // find its first colour value, 200.
        ASSERT_TRUE(panel.save(errors, false)) << errors;
        EXPECT_FALSE(panel.changedSinceSave());
        Panel read;
        read.setCurrentFilePath(panel.currentFilePath());
        ASSERT_TRUE(read.loadHeader(errors) && read.loadCanvas(errors)) << errors;
        const uint8_t* pixel = read.canvas()->getLayer(0)->getPixel(2, 2);
        ASSERT_NE(pixel, nullptr);
        EXPECT_EQ(pixel[0], 200);
    }
}

TEST_F(PanelFileTest, LoadingTogetherReadsEveryCanvasAndStageAndReportsAFailure) {
    std::vector<std::shared_ptr<Panel>> panels;
    for (const char* name : {"a", "b", "c"}) {
        auto panel = std::make_shared<Panel>();
        panel->setCurrentFilePath(savedPanel(name));
        std::string errors;
        ASSERT_TRUE(panel->loadHeader(errors));
        panels.push_back(panel);
    }
    // b's canvas block turns to noise behind its header.
    std::vector<char> bytes = readAll(panels[1]->currentFilePath());
    // The pattern is fixed, so each run damages the file in the same way: i * 37 cut to a byte
    // gives 0, 37, 74 and so on, and repeats after 256 bytes. The header was loaded before this,
    // so the panel still holds its block positions.
    for (size_t i = bytes.size() / 2; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(i * 37);
    writeAll(panels[1]->currentFilePath(), bytes);

    RecordingProgress progress;
    std::string errors;
    EXPECT_FALSE(Panel::loadAll(panels, errors, &progress));
    EXPECT_NE(errors.find("Panel File"), std::string::npos) << errors;
    // The failed panel is counted as well, so progress reaches 3 and does not stop short.
    EXPECT_EQ(progress.values.back(), 3);
    for (std::thread::id thread : progress.threads)
        EXPECT_EQ(thread, std::this_thread::get_id());
    // A failure in b must not stop the others: a and c end up with canvas and stage loaded even
    // though loadAll returns false.
    for (size_t i : {size_t(0), size_t(2)}) {
        ASSERT_TRUE(panels[i]->canvasLoaded() && panels[i]->stageLoaded()) << i;
        EXPECT_EQ(panels[i]->canvas()->width(), 64);
    }
    EXPECT_FALSE(panels[1]->canvasLoaded() && panels[1]->stageLoaded());
}

} // namespace PanelFileTestCases
