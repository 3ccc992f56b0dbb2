// Project and panel files kept from an earlier writer must keep loading, and
// what the current writer makes must hold the same bytes behind every block,
// so that a reader which only inflates the zlib stream after the size prefix
// reads it as before.
//
// tests/fixtures/project was written by that earlier writer from what
// fixtureContents() describes: two panels, the first with texts, a preview,
// a focal length and two layers (a filled rectangle and a tile of a pixel
// pattern), the second with one filled layer.

#include "Core/Project.h"

#include "Base/BinaryOutput.h"
#include "Core/Canvas.h"
#include "Core/Layer.h"
#include "Core/Panel.h"
#include "Core/SimpleImage.h"
#include "Core/Stage.h"
#include "Core/Tile.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace FileCompatibilityTestCases {

namespace {
namespace fs = std::filesystem;

constexpr int kWidth = 256;
constexpr int kHeight = 128;
const char kPreview[] = "\xFF\xD8 fixture preview \xFF\xD9";

uint8_t patternByte(int p) { return static_cast<uint8_t>((p * 7) ^ (p >> 5)); }

fs::path fixtureFolder() { return fs::path(QUARVEL_SOURCE_DIR) / "tests" / "fixtures" / "project"; }

std::vector<uint8_t> readAll(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

uint32_t u32At(const std::vector<uint8_t>& bytes, size_t at) {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
        v |= uint32_t(bytes.at(at + i)) << (8 * i);
    return v;
}

// What a reader that knows only "u32 size, then one zlib stream" makes of a
// block: plain zlib inflation to exactly the announced size.
std::vector<uint8_t> inflateBlock(const std::vector<uint8_t>& file, size_t offset, size_t length) {
    EXPECT_GE(length, 4u);
    const uint32_t size = u32At(file, offset);
    std::vector<uint8_t> out(size);
    uLongf outLength = size;
    const int status = uncompress(out.data(), &outLength, file.data() + offset + 4, uLong(length - 4));
    EXPECT_EQ(status, Z_OK);
    EXPECT_EQ(outLength, size);
    return out;
}

// The three blocks of a panel file, expanded, in file order.
std::vector<std::vector<uint8_t>> panelBlocks(const fs::path& path) {
    const std::vector<uint8_t> file = readAll(path);
    // Header: tag (9), version (2), braced uuid (39), preview w, h (2 + 2),
    // then the preview, data, canvas and stage sizes.
    const size_t sizes = 9 + 2 + 39 + 4;
    const uint32_t preview = u32At(file, sizes);
    const uint32_t data = u32At(file, sizes + 4);
    const uint32_t canvas = u32At(file, sizes + 8);
    const uint32_t stage = u32At(file, sizes + 12);
    const size_t at = 1024 + preview;
    EXPECT_EQ(file.size(), at + data + canvas + stage);
    return {inflateBlock(file, at, data), inflateBlock(file, at + data, canvas),
            inflateBlock(file, at + data + canvas, stage)};
}

std::vector<uint8_t> projectBody(const fs::path& path) {
    const std::vector<uint8_t> file = readAll(path);
    const uint32_t length = u32At(file, 9 + 2 + 39);
    EXPECT_EQ(file.size(), 1024u + length);
    return inflateBlock(file, 1024, length);
}

class FileCompatibilityTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        folder = fs::temp_directory_path() / (std::string("FileCompatibilityTest_") + info->name());
        fs::remove_all(folder);
        fs::create_directories(folder);
        fs::copy(fixtureFolder(), folder / "old", fs::copy_options::recursive);
    }
    void TearDown() override { fs::remove_all(folder); }

    fs::path folder;
};
} // namespace

TEST_F(FileCompatibilityTest, EarlierFilesLoadWithTheirContents) {
    Project project(640, 480);
    project.setCurrentFilePath((folder / "old" / "story.zqz").string());
    std::string errors;
    ASSERT_TRUE(project.load(errors, nullptr)) << errors;
    EXPECT_EQ(std::as_const(project).projectNotes(), "fixture notes");
    EXPECT_EQ(project.defaultCanvasWidth(), kWidth);
    ASSERT_EQ(project.panelCount(), 2u);

    const auto opening = project.panel(0);
    EXPECT_EQ(opening->name(), "Opening");
    EXPECT_EQ(opening->actionText(), "walks in");
    EXPECT_EQ(opening->dialogueText(), "Hello.");
    EXPECT_EQ(opening->cameraText(), "wide");
    EXPECT_EQ(opening->notesText(), "first");
    EXPECT_EQ(opening->stageCameraFocalLength(), 35.0f);
    const auto preview = opening->previewImageCompressed();
    ASSERT_TRUE(preview && preview->data);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(preview->data), preview->size),
              std::string(kPreview, sizeof(kPreview) - 1));

    ASSERT_TRUE(opening->loadCanvas(errors)) << errors;
    ASSERT_TRUE(opening->loadStage(errors)) << errors;
    const Canvas* canvas = opening->canvas();
    EXPECT_EQ(canvas->width(), kWidth);
    EXPECT_EQ(canvas->height(), kHeight);
    // Index 0 is the top of the stack.
    const auto ink = canvas->getLayer(0);
    const auto filled = canvas->getLayer(1);
    ASSERT_TRUE(filled && ink);
    EXPECT_EQ(filled->label(), "Layer 1");
    EXPECT_EQ(ink->label(), "Ink");
    const auto rect = filled->getTile(0, 0);
    ASSERT_TRUE(rect);
    const uint8_t* px = rect->pixels + (20 * Tile::kSize + 20) * 4;
    EXPECT_EQ((std::vector<uint8_t>{px[0], px[1], px[2], px[3]}), (std::vector<uint8_t>{200, 40, 90, 255}));
    const auto pattern = ink->getTile(1, 0);
    ASSERT_TRUE(pattern);
    for (int p = 0; p < Tile::kSize * Tile::kSize * 4; p += 977)
        ASSERT_EQ(pattern->pixels[p], patternByte(p)) << p;

    const auto closing = project.panel(1);
    EXPECT_EQ(closing->name(), "Closing");
    ASSERT_TRUE(closing->loadCanvas(errors)) << errors;
    ASSERT_NE(closing->canvas()->getLayer(0)->getTile(1, 0), nullptr);
}

// An earlier reader only inflates the zlib stream after each size prefix;
// every block rewritten now must inflate that way to the stream the panel
// writes, and the plain blocks to the bytes they held before.
TEST_F(FileCompatibilityTest, RewrittenFilesInflateToWhatTheModelWrites) {
    const fs::path old = folder / "old";
    Project project(640, 480);
    project.setCurrentFilePath((old / "story.zqz").string());
    std::string errors;
    ASSERT_TRUE(project.load(errors, nullptr)) << errors;
    fs::create_directories(folder / "new" / "Panels");
    for (size_t i = 0; i < project.panelCount(); ++i) {
        const auto panel = project.panel(i);
        ASSERT_TRUE(panel->loadCanvas(errors) && panel->loadStage(errors)) << errors;
        const std::string name = fs::path(panel->currentFilePath()).filename().string();
        const fs::path target = folder / "new" / "Panels" / name;
        ASSERT_TRUE(panel->saveAs(errors, panel->name(), target.string(), true)) << errors;

        G3D::BinaryOutput canvas;
        canvas.writeUInt16(Panel::canvasVersion);
        ASSERT_TRUE(panel->canvas()->streamOut(canvas, errors));
        canvas.writeString(" OK!");
        G3D::BinaryOutput stage;
        stage.writeUInt16(Panel::stageVersion);
        ASSERT_TRUE(panel->stage()->streamOut(stage, errors));
        stage.writeString(" OK!");

        const auto before = panelBlocks(old / "Panels" / name);
        const auto after = panelBlocks(target);
        EXPECT_TRUE(after[0] == before[0]) << name;
        EXPECT_TRUE(after[1] == canvas.buffer()) << name;
        EXPECT_TRUE(after[2] == stage.buffer()) << name;
        // Same canvas, same bytes apart from the order of tiles in a layer.
        EXPECT_EQ(after[1].size(), before[1].size()) << name;
    }
    project.setCurrentFilePath((folder / "new" / "story.zqz").string());
    ASSERT_TRUE(project.save(errors, true, false)) << errors;
    EXPECT_TRUE(projectBody(old / "story.zqz") == projectBody(folder / "new" / "story.zqz"));
}

} // namespace FileCompatibilityTestCases
