// Every format the model writes goes through the same save: a save that
// cannot finish leaves the previous file as it was and no file of its own
// behind.
#include "Base/Color3.h"
#include "Core/BrushPreset.h"
#include "Core/BrushPresets.h"
#include "Core/Canvas.h"
#include "Core/ColorSwatch.h"
#include "Core/Layer.h"
#include "Core/PSD.h"
#include "Core/Panel.h"
#include "Core/PanelWasteBin.h"
#include "Core/Project.h"
#include "Core/SimpleImage.h"
#include "PixelFixtures.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <vector>

namespace FailedSaveTestCases {

namespace {
namespace fs = std::filesystem;

// Writes a file of the format at path; generation 0 and 1 give different
// content, so a replaced file can be told from the old one.
using SaveFormat = std::function<bool(const std::string& path, int generation)>;

// One row of the parameter table. The name must stay unique once reduced to letters and digits,
// because the test names are made from it.
struct FormatCase {
    const char* name;
    const char* fileName;
    SaveFormat save;
};

// A file that cannot be opened gives an empty vector, not an error, so callers have to check for
// emptiness before they trust a comparison.
std::vector<char> readAll(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Each save builds its model anew, so two calls share nothing but the path. The generation changes
// one detail, such as a width or a name, which is enough to make the written bytes differ.
const FormatCase kFormats[] = {
    {"project", "story.zqz",
     [](const std::string& path, int generation) {
         Project project(64, 32);
         project.setCurrentFilePath(path);
         // The padding, 3 or 4, is the only difference between the two generations of the project.
         project.setNumSchemePadding(3 + generation);
         std::string errors;
         return project.save(errors, false, false);
     }},
    {"panel", "panel.zqn",
     [](const std::string& path, int generation) {
         Panel panel("p", 16 + generation, 16, nullptr);
         std::string errors;
         return panel.saveAs(errors, "p", path, false);
     }},
    {"waste bin restore info", "PanelWasteBinRestoreInfo.zqw",
     [](const std::string& path, int generation) {
         PanelWasteBin bin;
         auto entry = std::make_shared<WastePanel>();
         // The restore info needs an entry to carry the generation; an empty bin would be written
         // alike both times.
         entry->panelName = "deleted " + std::to_string(generation);
         bin.wastePanels().push_back(entry);
         return bin.save(path);
     }},
    {"PSD", "picture.psd",
     [](const std::string& path, int generation) {
         Canvas canvas(8 + generation, 8);
         auto layer = std::make_shared<Layer>("L");
         fillRect(*layer, 0, 0, 4, 4, Pixel{200, 100, 50, 255});
         layer->generateBoundingBox();
         canvas.addLayer(layer, "", false, false);
         std::string errors;
         return PSD().save(path, errors, &canvas, PSD::Settings());
     }},
    {"colour swatches", "swatches.aco",
     [](const std::string& path, int generation) {
         ColorSwatches swatches;
         swatches.push_back(std::make_shared<ColorSwatch>("c" + std::to_string(generation), G3D::Color3(1, 0, 0)));
         return swatches.save(path);
     }},
    {"layer image", "layer.png",
     [](const std::string& path, int generation) {
         Layer layer("L");
         fillRect(layer, 0, 0, 2 + generation, 2, Pixel{1, 2, 3, 255});
         layer.generateBoundingBox();
         return layer.saveImage(path, true);
     }},
    {"image", "image.png",
     [](const std::string& path, int generation) {
         SimpleImage image(2 + generation, 2, 4);
         // Both generations get the same fill, so only the width of 2 or 3 pixels separates them.
         std::memset(image.data, 128, size_t(image.size));
         return image.saveImage(path);
     }},
    {"brush library", "brushes.zqb",
     [](const std::string& path, int generation) {
         BrushPresets library;
         library.add(std::make_shared<BrushPreset>("b" + std::to_string(generation)));
         return library.save(path, true);
     }},
};

// Runs each test once per row of kFormats, inside a folder that is created before the test body
// and deleted after it.
class FailedSaveTest : public ::testing::TestWithParam<FormatCase> {
protected:
    void SetUp() override {
        // Each test of each format in a folder of its own: CTest runs them as
        // separate processes at the same time.
        const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
        // For a parameterised test the name contains a slash, so this path is two levels deep and
        // create_directories() is needed to make both. The process id keeps simultaneous runs of
        // the same test apart.
        folder = fs::temp_directory_path() / (std::string("FailedSaveTest_") + test->name() + "_" +
                                              GetParam().fileName + "_" + std::to_string(::getpid()));
        // Process ids are reused, so a folder left by an interrupted run could still be there with
        // files in it.
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    // Also runs when an ASSERT ends the test body early.
    void TearDown() override { fs::remove_all(folder); }

    // Working folder of the current test, set in SetUp().
    fs::path folder;
};
} // namespace

TEST_P(FailedSaveTest, ABlockedSaveKeepsThePreviousFileAndLeavesNothingBehind) {
    const FormatCase& format = GetParam();
    const std::string path = (folder / format.fileName).string();
    ASSERT_TRUE(format.save(path, 0));
    const std::vector<char> before = readAll(path);
    // Guards the later comparison: two unreadable files would both give an empty vector and look
    // equal.
    ASSERT_FALSE(before.empty());

    // A folder where the temporary file goes: nothing can be written.
    fs::create_directory(path + ".temp");
    // A directory cannot be opened as a file for writing, whatever the user's permissions, so this
    // blocks the save even for a privileged user. Generation 1 differs from the file on disk, so a
    // replacement would be noticed.
    EXPECT_FALSE(format.save(path, 1));
    EXPECT_EQ(readAll(path), before);
    // The directory was not made by the save, so its cleanup after the failure must leave it
    // alone.
    EXPECT_TRUE(fs::is_directory(path + ".temp"));
    EXPECT_TRUE(fs::is_empty(path + ".temp"));
    // fs::remove() deletes a directory only when it is empty, which the check above has
    // established.
    fs::remove(path + ".temp");

    // Unblocked, the same save replaces the file, so the refusal above was
    // the save's and not the content's.
    ASSERT_TRUE(format.save(path, 1));
    EXPECT_NE(readAll(path), before);
    // After a successful save the temporary name must be gone too.
    EXPECT_FALSE(fs::exists(path + ".temp"));
}

TEST_P(FailedSaveTest, ASaveIntoAMissingFolderCreatesNothing) {
    const FormatCase& format = GetParam();
    const fs::path missing = folder / "missing";
    // The save must report the failure and must not create the parent folder by itself.
    EXPECT_FALSE(format.save((missing / format.fileName).string(), 0));
    EXPECT_FALSE(fs::exists(missing));
}

INSTANTIATE_TEST_SUITE_P(Formats, FailedSaveTest, ::testing::ValuesIn(kFormats),
                         [](const ::testing::TestParamInfo<FormatCase>& info) {
                             // GoogleTest accepts only letters, digits and underscores in
                             // parameter names, so "waste bin restore info" becomes
                             // "wastebinrestoreinfo". The cast is needed because isalnum() is
                             // undefined for negative char values.
                             std::string name;
                             for (const char* c = info.param.name; *c; ++c)
                                 if (std::isalnum(static_cast<unsigned char>(*c)))
                                     name += *c;
                             return name;
                         });

} // namespace FailedSaveTestCases
