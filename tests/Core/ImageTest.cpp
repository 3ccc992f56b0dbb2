#include "Base/Image.h"

#include "tests/Support/BoundedChild.h"

#include <FreeImagePlus.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace ImageTestCases {

namespace {

namespace fs = std::filesystem;

constexpr unsigned long long kCap = 64ull * 1024 * 1024;

class ImageTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = fs::temp_directory_path() / ("quarvel-image-test-" + std::to_string(::getpid()));
        fs::create_directories(folder);
        G3D::Image::initFreeImage();
    }
    void TearDown() override { fs::remove_all(folder); }

    std::string path(const std::string& name) const { return (folder / name).string(); }
    void write(const std::string& name, const std::vector<unsigned char>& bytes) const {
        std::ofstream out(path(name), std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    // A hostile file as found by the fuzzer, whose first byte chose the format.
    std::string hostile(const std::string& name, const std::string& as) const {
        std::ifstream in(std::string(QUARVEL_SOURCE_DIR) + "/tests/fixtures/hostile/" + name, std::ios::binary);
        std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_GT(bytes.size(), 1u) << name;
        write(as, std::vector<unsigned char>(bytes.begin() + (bytes.empty() ? 0 : 1), bytes.end()));
        return path(as);
    }
    void convert(const std::string& name, const std::string& extra = "") const {
        const std::string command = "convert -size 7x3 xc:red " + extra + " '" + path(name) + "'";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }

    fs::path folder;
};

} // namespace

TEST_F(ImageTest, FormatsWithoutAHeaderOnlyLoadReportTheirDeclaredSize) {
    convert("small.gif");
    convert("small.sgi");
    convert("small.dds", "-define dds:compression=none");
    convert("small.wbmp");
    convert("small.jp2");
    for (const char* name : {"small.gif", "small.sgi", "small.dds", "small.wbmp", "small.jp2"}) {
        unsigned long long width = 0;
        unsigned long long height = 0;
        ASSERT_TRUE(G3D::Image::declaredSize(path(name), width, height)) << name;
        EXPECT_EQ(width, 7u) << name;
        EXPECT_EQ(height, 3u) << name;
        // FreeImage measures ImageMagick's SGI but does not decode its compression.
        if (std::string(name) == "small.sgi")
            continue;
        fipImage image;
        std::string error;
        ASSERT_TRUE(G3D::Image::loadWithin(image, path(name), kCap, error)) << name << ": " << error;
        EXPECT_EQ(image.getWidth(), 7u) << name;
        EXPECT_TRUE(error.empty()) << name;
    }
}

TEST_F(ImageTest, PicturesBeyondTheBoundOrOfUnknownSizeAreRefusedWithAMessage) {
    struct Case {
        std::string file;
        std::string message;
    };
    // The reproducers declare 93 x 33,554,444 and more; MNG and PICT do not
    // say their size at a known place.
    convert("small.pict");
    convert("small.mng");
    const Case cases[] = {
        {hostile("asset-preview-15gb.dds", "15gb.dds"), "The picture declares"},
        {hostile("asset-preview-8gb.dds", "8gb.dds"), "The picture declares"},
        {path("small.pict"), "cannot be read from its file"},
        {path("small.mng"), "cannot be read from its file"},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(G3D::Image::declaredSizeWithin(c.file, kCap)) << c.file;
        const BoundedChild::Outcome outcome = BoundedChild::run(64u << 20, 2, [&] {
            fipImage image;
            std::string error;
            const bool loaded = G3D::Image::loadWithin(image, c.file, kCap, error);
            return !loaded && error.find(c.message) != std::string::npos ? 0 : 1;
        });
        EXPECT_TRUE(outcome.exited) << c.file << " stopped by signal " << outcome.signal;
        EXPECT_EQ(outcome.code, 0) << c.file;
    }
    // A header-only load still measures what it can: 7 x 3 fits 21 pixels, not 20.
    convert("small.png");
    EXPECT_TRUE(G3D::Image::declaredSizeWithin(path("small.png"), 21));
    EXPECT_FALSE(G3D::Image::declaredSizeWithin(path("small.png"), 20));
}

TEST_F(ImageTest, DamagedHeadersSayNoSize) {
    // Each cut short, or with a walk that leads out of the file.
    const std::vector<std::pair<std::string, std::vector<unsigned char>>> files = {
        {"short.dds", {'D', 'D', 'S', ' ', 124, 0, 0, 0}},
        {"loop.gif", {'G', 'I', 'F', '8', '9', 'a', 7, 0, 3, 0, 0x80 | 7, 0, 0}},
        {"short.sgi", {0x01, 0xDA, 0, 1}},
        {"runaway.wbmp", {0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"box.jp2", {0, 0, 0, 12, 'j', 'P', ' ', ' ', 13, 10, 0x87, 10, 0xFF, 0xFF, 0xFF, 0xFF, 'j', 'p', '2', 'c'}},
    };
    for (const auto& [name, bytes] : files) {
        write(name, bytes);
        unsigned long long width = 0;
        unsigned long long height = 0;
        EXPECT_FALSE(G3D::Image::declaredSize(path(name), width, height)) << name;
    }
}

} // namespace ImageTestCases
