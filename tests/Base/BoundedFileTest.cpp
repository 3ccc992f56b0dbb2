#include "Base/BoundedFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace BoundedFileTestCases {

namespace fs = std::filesystem;
using G3D::BoundedFile;

namespace {

class BoundedFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("quarvel_boundedfile_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        path = (dir / "picture.png").string();
        std::ofstream(path, std::ios::binary) << "abcdef";
    }
    void TearDown() override { fs::remove_all(dir); }

    static std::string text(const std::vector<unsigned char>& bytes) { return std::string(bytes.begin(), bytes.end()); }

    fs::path dir;
    std::string path;
};

} // namespace

// What is read is what the file held when it was opened: a file that grows
// meanwhile is read to its old end, and says that it changed.
TEST_F(BoundedFileTest, ReadsEndAtTheSizeTheFileHadWhenOpened) {
    const BoundedFile file(path);
    ASSERT_TRUE(file.isOpen()) << file.refusal();
    EXPECT_FALSE(file.changedSinceOpened());
    std::ofstream(path, std::ios::binary | std::ios::app) << "ghij";
    EXPECT_EQ(file.size(), 6u);
    EXPECT_EQ(text(file.readAt(2, 100)), "cdef");
    EXPECT_TRUE(file.readAt(6, 4).empty());
    char out[10] = {};
    EXPECT_EQ(file.readInto(4, out, sizeof out), 2u);
    EXPECT_EQ(std::string(out, 2), "ef");
    EXPECT_TRUE(file.changedSinceOpened());
}

// A descriptor the caller opened is read at offsets of the reader's own and
// is the caller's still afterwards, read or refused: open, its offset where
// the caller left it.
TEST_F(BoundedFileTest, ADescriptorOpenedElsewhereIsLeftOpenWhereItWas) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::lseek(fd, 3, SEEK_SET), 3);
    {
        const BoundedFile file(fd, path);
        ASSERT_TRUE(file.isOpen()) << file.refusal();
        EXPECT_EQ(text(file.readAt(0, 6)), "abcdef");
    }
    EXPECT_NE(::fcntl(fd, F_GETFD), -1);
    EXPECT_EQ(::lseek(fd, 0, SEEK_CUR), 3);
    ::close(fd);

    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    {
        const BoundedFile pipe(ends[0], (dir / "pipe.png").string());
        EXPECT_FALSE(pipe.isOpen());
        EXPECT_TRUE(pipe.notRegular());
        EXPECT_EQ(pipe.refusal(), "pipe.png is not a regular file; it was not read.");
    }
    EXPECT_NE(::fcntl(ends[0], F_GETFD), -1);
    ::close(ends[0]);
    ::close(ends[1]);
}

} // namespace BoundedFileTestCases
