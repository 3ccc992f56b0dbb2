/*
 * Checks that the waste bin's list of removed panels survives being written to disk as CBOR and
 * read back, and that damaged, foreign or outdated data is handled predictably. Each test works in
 * its own temporary folder, set up and removed by the fixture. Some tests go through save and
 * load, others write bytes or CBOR items by hand to get files that save would not produce. The
 * rest compare the list with the files really in the folder, and check that writes finishing out
 * of order keep the newest list.
 */
#include "Core/PanelWasteBin.h"

#include "Core/CBOR.h"
#include "Core/Panel.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace PanelWasteBinTestCases {

namespace {
namespace fs = std::filesystem;

class PanelWasteBinTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        folder = fs::temp_directory_path() / (std::string("PanelWasteBinTest_") + info->name());
        // Removes what an aborted earlier run may have left behind; stray files would show up as
        // unknown panels in the folder check. The test's name is part of the folder name, so
        // different tests do not share one.
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }
    std::string path(const std::string& name) const { return (folder / name).string(); }

    fs::path folder;
};

// Reads through stream buffer iterators in binary mode, so no whitespace is skipped and no line
// ending converted. A file that cannot be opened gives an empty vector.
std::vector<uint8_t> readAll(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

void appendText(std::vector<uint8_t>& bytes, const std::string& text) {
    // The CBOR header of a short text: 0x60 plus the length, so "FileType" with 8 characters gives
    // 0x68. This one-byte form holds only up to 23 characters; the longest text used here has 20.
    bytes.push_back(static_cast<uint8_t>(0x60 + text.size()));
    bytes.insert(bytes.end(), text.begin(), text.end());
}

std::shared_ptr<WastePanel> entry(const std::string& name) {
    auto waste = std::make_shared<WastePanel>();
    waste->filenameInPanels = name + ".zqn";
    waste->filenameInWasteBin = name + "_1.zqn";
    waste->panelUuid = "{uuid-" + name + "}";
    waste->panelName = name;
    // Negative and too large for 32 bits, so a round trip shows that both the sign and the full
    // 64-bit range are kept. The empty nextUuid below covers a blank text in the same way.
    waste->dateTime = -1234567890123;
    waste->prevUuid = "{prev}";
    waste->prevName = "prev";
    waste->nextUuid = "";
    waste->nextName = "next";
    return waste;
}
} // namespace

TEST_F(PanelWasteBinTest, EmptyBinIsWrittenByteForByte) {
    PanelWasteBin bin;
    ASSERT_TRUE(bin.save(path("r.zqw")));
    // 0xA3 opens a map of three pairs, and the 0x80 at the end is a list of length zero. An empty
    // bin therefore still writes its WastePanels key.
    std::vector<uint8_t> expected = {0xA3};
    appendText(expected, "FileType");
    appendText(expected, "QuarvelPanelWasteBin");
    appendText(expected, "FileVersion");
    appendText(expected, "040000");
    appendText(expected, "WastePanels");
    expected.push_back(0x80);
    EXPECT_EQ(readAll(path("r.zqw")), expected);
    std::string errors;
    EXPECT_TRUE(bin.load(path("r.zqw"), errors));
    EXPECT_TRUE(bin.wastePanels().empty());
    EXPECT_TRUE(errors.empty());
}

TEST_F(PanelWasteBinTest, EntriesRoundTripWithNewInMemoryUuids) {
    PanelWasteBin bin;
    bin.wastePanels().push_back(entry("a"));
    bin.wastePanels().push_back(entry("b"));
    ASSERT_TRUE(bin.save(path("r.zqw")));
    PanelWasteBin loaded;
    std::string errors;
    ASSERT_TRUE(loaded.load(path("r.zqw"), errors));
    ASSERT_EQ(loaded.wastePanels().size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        const WastePanel& a = *bin.wastePanels()[i];
        const WastePanel& b = *loaded.wastePanels()[i];
        EXPECT_EQ(a.filenameInPanels, b.filenameInPanels);
        EXPECT_EQ(a.filenameInWasteBin, b.filenameInWasteBin);
        EXPECT_EQ(a.panelUuid, b.panelUuid);
        EXPECT_EQ(a.panelName, b.panelName);
        EXPECT_EQ(a.dateTime, b.dateTime);
        EXPECT_EQ(a.prevUuid, b.prevUuid);
        EXPECT_EQ(a.prevName, b.prevName);
        EXPECT_EQ(a.nextUuid, b.nextUuid);
        EXPECT_EQ(a.nextName, b.nextName);
        // The entry's own uuid is not carried over by the file: a loaded entry gets a different
        // one. So an id taken before a reload finds nothing in the loaded bin, as the next line
        // checks.
        EXPECT_NE(a.uuid, b.uuid);
        EXPECT_EQ(loaded.wastePanel(a.uuid), nullptr);
        EXPECT_EQ(loaded.wastePanel(b.uuid), loaded.wastePanels()[i]);
    }
}

TEST_F(PanelWasteBinTest, MissingFileOtherExtensionAndEmptyPath) {
    PanelWasteBin bin;
    // The entry is there to show that the failed load leaves the list alone: had it been emptied,
    // the save below would write no entries and the final count would be 0.
    bin.wastePanels().push_back(entry("kept"));
    std::string errors;
    EXPECT_FALSE(bin.load(path("none.zqw"), errors));
    EXPECT_EQ(errors, "PanelWasteBin Restore Info File does not exist!.\n");
    ASSERT_TRUE(bin.save(path("upper.ZQW")));
    errors.clear();
    EXPECT_TRUE(bin.load(path("upper.ZQW"), errors));
    // An empty path counts as success and leaves the list as it is.
    EXPECT_TRUE(bin.load("", errors));
    EXPECT_EQ(bin.wastePanels().size(), 1u);
    EXPECT_TRUE(errors.empty());
}

TEST_F(PanelWasteBinTest, UnknownKeysAreSkippedAndPathNamesRefused) {
    CBOROutput output(path("r.zqw"));
    // The counts given to the map and list starts must match the items written after them, as
    // nothing closes a container. Here that is two pairs: "Other" and "WastePanels".
    output.writeMapStart(2);
    output.writeString("Other");
    // An unknown value with a map nested in a list: the reader has to step over all of it, or it
    // would take an inner item for the next key.
    output.writeListStart(2);
    output.writeUInt32(7);
    output.writeMapStart(1);
    output.writeString("x");
    output.writeDouble(1.5);
    output.writeString("WastePanels");
    output.writeListStart(1);
    output.writeMapStart(4);
    output.writeString("extra");
    output.writeListStart(1);
    output.writeString("skipped");
    output.writeString("panelName");
    output.writeString("shot");
    output.writeString("filenameInWasteBin");
    output.writeString("../../outside.zqn");
    output.writeString("filenameInPanels");
    output.writeString("/abs/p.zqn");
    ASSERT_TRUE(output.commit(true));
    PanelWasteBin bin;
    std::string errors;
    ASSERT_TRUE(bin.load(path("r.zqw"), errors));
    ASSERT_EQ(bin.wastePanels().size(), 1u);
    EXPECT_EQ(bin.wastePanels()[0]->panelName, "shot");
    // Only the offending names are blanked. The entry and its other fields stay and load still
    // returns true, so a caller learns of the refusal from the error text alone.
    EXPECT_EQ(bin.wastePanels()[0]->filenameInWasteBin, "");
    EXPECT_EQ(bin.wastePanels()[0]->filenameInPanels, "");
    EXPECT_NE(errors.find("invalid filenameInWasteBin \"../../outside.zqn\""), std::string::npos) << errors;
    EXPECT_NE(errors.find("invalid filenameInPanels \"/abs/p.zqn\""), std::string::npos) << errors;
}

TEST_F(PanelWasteBinTest, TruncatedFilesKeepWhatWasReadBeforeTheCut) {
    PanelWasteBin bin;
    bin.wastePanels().push_back(entry("a"));
    ASSERT_TRUE(bin.save(path("full.zqw")));
    const std::vector<uint8_t> bytes = readAll(path("full.zqw"));
    for (size_t cut = 0; cut < bytes.size(); ++cut) {
        // The stream is a temporary that closes at the end of this statement, so the shortened
        // file is complete on disk before load opens it.
        std::ofstream(path("cut.zqw"), std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(cut));
        PanelWasteBin loaded;
        std::string errors;
        // What was read before the cut is kept; a cut before any entry is
        // not a successful load (an empty file is an empty bin).
        const bool read = loaded.load(path("cut.zqw"), errors);
        ASSERT_LE(loaded.wastePanels().size(), 1u);
        // With a single entry in the full file, success means exactly that this entry was
        // recovered, apart from the empty file at cut 0. The next line ties the error text to the
        // same condition: a partly read entry gives success and no message.
        ASSERT_EQ(read, cut == 0 || loaded.wastePanels().size() == 1u) << cut;
        ASSERT_EQ(errors.empty(), read) << cut << errors;
    }
}

TEST_F(PanelWasteBinTest, FolderCheckReportsAndRepairs) {
    Panel panel("Lost: panel", 16, 16, nullptr);
    std::string errors;
    ASSERT_TRUE(panel.saveAs(errors, "Lost: panel", path("unknown.zqn"), false)) << errors;
    PanelWasteBin bin;
    bin.wastePanels().push_back(entry("gone"));
    const std::string dir = folder.string() + "/";
    errors.clear();
    // With the first flag true the check only reports: both mismatches appear in the text, but the
    // list keeps its one entry.
    EXPECT_FALSE(bin.validateAgainstDirContents(dir, errors, true, true, true));
    EXPECT_EQ(errors, "Waste Panel File not found 'gone_1.zqn'.\nUnknown Waste Panel File 'unknown.zqn'.\n");
    EXPECT_EQ(bin.wastePanels().size(), 1u);
    errors.clear();
    // Now it repairs, and still returns false because mismatches were found. The count stays 1
    // since one entry goes and another comes, so the fields below are needed to tell them apart.
    EXPECT_FALSE(bin.validateAgainstDirContents(dir, errors, false, true, true));
    ASSERT_EQ(bin.wastePanels().size(), 1u);
    const WastePanel& added = *bin.wastePanels()[0];
    EXPECT_EQ(added.filenameInWasteBin, "unknown.zqn");
    // The file name to restore to is made from the panel's name, with the colon replaced by an
    // underscore; panelName keeps the original text.
    EXPECT_EQ(added.filenameInPanels, "Lost_ panel.zqn");
    EXPECT_EQ(added.panelUuid, panel.uuid());
    EXPECT_EQ(added.panelName, "Lost: panel");
    EXPECT_NE(added.panel, nullptr);
    errors.clear();
    // A second repairing run finds nothing left to do, which shows that the first one brought list
    // and folder into agreement.
    EXPECT_TRUE(bin.validateAgainstDirContents(dir, errors, false, true, true));
    EXPECT_TRUE(errors.empty());
}

TEST_F(PanelWasteBinTest, IndefiniteLengthFileIsRefusedNotReadAsEmpty) {
    // {_ "WastePanels": [_ {_ "panelName": "shot" } ] } with indefinite lengths.
    std::vector<uint8_t> bytes = {0xBF, 0x6B};
    for (char c : std::string("WastePanels"))
        bytes.push_back(uint8_t(c));
    bytes.insert(bytes.end(), {0x9F, 0xBF, 0x69});
    for (char c : std::string("panelName"))
        bytes.push_back(uint8_t(c));
    bytes.push_back(0x64);
    for (char c : std::string("shot"))
        bytes.push_back(uint8_t(c));
    // One end mark for each open container: the entry's map, the list and the outer map. The data
    // is thus complete, and the refusal below is due to the indefinite lengths and not to a cut.
    bytes.insert(bytes.end(), {0xFF, 0xFF, 0xFF});
    std::ofstream(path("indefinite.zqw"), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    PanelWasteBin bin;
    std::string errors;
    EXPECT_FALSE(bin.load(path("indefinite.zqw"), errors));
    EXPECT_EQ(errors, "PanelWasteBin Restore Info File could not be read.\n");
}

} // namespace PanelWasteBinTestCases

namespace PanelWasteBinTestCases {

// The list is taken on the interface thread and written later by a writer
// thread: a take written late never replaces a newer list on disk.
TEST_F(PanelWasteBinTest, AnOlderTakeWrittenLateLeavesTheNewerList) {
    PanelWasteBin bin;
    bin.wastePanels().push_back(entry("A"));
    // A take holds finished bytes and not a view of the list, so adding B afterwards does not
    // alter it. Its order number grows with each take, and that is what write compares.
    const auto older = bin.encode();
    bin.wastePanels().push_back(entry("B"));
    const auto newer = bin.encode();
    EXPECT_LT(older->order, newer->order);
    ASSERT_TRUE(PanelWasteBin::write(path("r.zqw"), *newer));
    // Returns true although the file is left as it was: being overtaken by a newer take is not a
    // failure.
    EXPECT_TRUE(PanelWasteBin::write(path("r.zqw"), *older));
    PanelWasteBin reread;
    std::string errors;
    ASSERT_TRUE(reread.load(path("r.zqw"), errors)) << errors;
    EXPECT_EQ(reread.wastePanels().size(), 2u);
    // A take holds what save would have written then.
    ASSERT_TRUE(PanelWasteBin::write(path("s.zqw"), *older));
    ASSERT_TRUE(bin.save(path("t.zqw")));
    // Nothing was added since the second take, so save must produce the same bytes as that take.
    EXPECT_EQ(readAll(path("t.zqw")), newer->bytes);
    // The older take does get written here, after the newer one went to r.zqw: being overtaken
    // applies per path, not to all writes together.
    EXPECT_EQ(readAll(path("s.zqw")), older->bytes);
}

} // namespace PanelWasteBinTestCases
