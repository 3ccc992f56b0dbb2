/*
 * Checks the path functions on plain strings and the file operations on real files. The file tests
 * each work in a folder of their own under the system's temporary directory, which they empty
 * first, so that files left by an aborted run cannot alter a listing, and remove at the end.
 */
#include "Base/FileSystem.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace FileSystemTestCases {

using G3D::FilePath;
using G3D::FileSystem;

TEST(FilePathTest, PartsOfAPath) {
    // The parent keeps its trailing slash, so a file name can be appended to it directly; a bare
    // name has an empty parent.
    EXPECT_EQ(FilePath::parent("a/b/c.ext"), "a/b/");
    EXPECT_EQ(FilePath::parent("c.ext"), "");
    // Only the last extension is cut off.
    EXPECT_EQ(FilePath::base("a/b/c.tar.gz"), "c.tar");
    EXPECT_EQ(FilePath::baseExt("a/b/c.ext"), "c.ext");
    EXPECT_EQ(FilePath::ext("a/b/c.ext"), "ext");
    // A dot in a folder's name starts no extension: only the part after the last slash counts.
    EXPECT_EQ(FilePath::ext("a.b/c"), "");
    EXPECT_EQ(FilePath::noExt("a.b/c"), "a.b/c");
    EXPECT_EQ(FilePath::noExt("a/c.zqn"), "a/c");
    // Joining leaves exactly one slash, whether both sides bring one or neither does.
    EXPECT_EQ(FilePath::concat("a/", "/b"), "a/b");
    EXPECT_EQ(FilePath::concat("a", "b"), "a/b");
}

TEST(FilePathTest, LegalFilenamesAreSingleBoundedNames) {
    // The slash and the colon each become an underscore, so the result is one name and not a path.
    EXPECT_EQ(FilePath::makeLegalFilename("Scene 1/Shot:2"), "Scene 1_Shot_2");
    EXPECT_EQ(FilePath::makeLegalFilename(".."), "_");
    EXPECT_EQ(FilePath::makeLegalFilename(""), "_");
    // 200 two-byte characters cut at 255 bytes keep whole characters only.
    std::string long_name;
    for (int i = 0; i < 200; ++i)
        long_name += "\xC3\xA9";
    // The name is 400 bytes long, and byte 255 is the first half of the 128th character. That
    // character is dropped whole, which leaves 127 * 2 = 254 bytes.
    const std::string legal = FilePath::makeLegalFilename(long_name, 255);
    EXPECT_EQ(legal.size(), 254u);
    EXPECT_TRUE(FilePath::isSingleName(legal));
}

TEST(FilePathTest, SingleNamesRefuseEscapes) {
    for (const char* bad : {"", ".", "..", "../Panels", "a/b", "/abs", "a\\b"})
        EXPECT_FALSE(FilePath::isSingleName(bad)) << bad;
    // Two leading dots are refused only when they are the whole name.
    for (const char* good : {"Panels", "My Panels", "..hidden", "a.b"})
        EXPECT_TRUE(FilePath::isSingleName(good)) << good;
}

TEST(FilePathTest, GlobMatching) {
    EXPECT_TRUE(FilePath::matches("*.zqn", "Panel 1.zqn"));
    // The pattern has to cover the whole name, so a trailing .temp is no match.
    EXPECT_FALSE(FilePath::matches("*.zqn", "Panel 1.zqn.temp"));
    EXPECT_TRUE(FilePath::matches("a?c*", "abcdef"));
    // A star may stand for nothing at all, while a question mark needs one character.
    EXPECT_TRUE(FilePath::matches("*", ""));
    EXPECT_FALSE(FilePath::matches("?", ""));
}

TEST(FileSystemTest, ListingsAreSortedAndFiltered) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / "quarvel_fs_test";
    fs::remove_all(dir);
    // The folder above was just removed, so this must create the missing parent too.
    ASSERT_TRUE(FileSystem::createDirectory((dir / "sub").string()));
    for (const char* n : {"b.zqn", "a.zqn", "C.zqn", "x.txt"})
        std::ofstream(dir / n) << "1";
    std::vector<std::string> names;
    FileSystem::getFiles(dir.string() + "/*.zqn", names);
    // The order is by character code, which puts the capital C before the small letters.
    EXPECT_EQ(names, (std::vector<std::string>{"C.zqn", "a.zqn", "b.zqn"}));
    // The vector still holds the three names from above; list must replace them, not add to them.
    // Unlike the *.zqn listing, this one shows the subfolder.
    FileSystem::list(dir.string() + "/*", names);
    EXPECT_EQ(names, (std::vector<std::string>{"C.zqn", "a.zqn", "b.zqn", "sub", "x.txt"}));

    const std::string from = (dir / "x.txt").string();
    const std::string to = (dir / "a.zqn").string();
    // The target exists already, so the move has to replace it.
    EXPECT_TRUE(FileSystem::moveFile(from, to));
    EXPECT_FALSE(FileSystem::exists(from));
    EXPECT_EQ(FileSystem::size(to), 1);
    EXPECT_TRUE(FileSystem::removeFile(to));
    // Nothing is left to remove the second time, and that counts as failure.
    EXPECT_FALSE(FileSystem::removeFile(to));
    fs::remove_all(dir);
}

// A copy that cannot be made says why, in the system's words, whichever end
// refused it; one that can is the file, and leaves no temporary beside it.
TEST(FileSystemTest, ACopyRefusedGivesTheSystemsReason) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / "quarvel_fs_copy_test";
    fs::remove_all(dir);
    ASSERT_TRUE(FileSystem::createDirectory((dir / "folder").string()));
    const std::string source = (dir / "source.zqn").string();
    std::ofstream(source) << "panel";
    struct Case {
        std::string from;
        std::string to;
        std::string reason;
    };
    // The first two cases fail at the source, the last two at the destination.
    const Case cases[] = {
        {(dir / "missing.zqn").string(), (dir / "copy.zqn").string(), "No such file or directory"},
        {(dir / "folder").string(), (dir / "copy.zqn").string(), "Is a directory"},
        {source, (dir / "no" / "copy.zqn").string(), "No such file or directory"},
        {source, (dir / "folder").string(), "Is a directory"},
    };
    for (const Case& c : cases) {
        // A fresh string for each case keeps one case's reason from passing for the next one's.
        std::string reason;
        EXPECT_FALSE(FileSystem::copyFile(c.from, c.to, reason)) << c.from << " -> " << c.to;
        EXPECT_EQ(reason, c.reason) << c.from << " -> " << c.to;
    }
    std::string reason;
    ASSERT_TRUE(FileSystem::copyFile(source, (dir / "copy.zqn").string(), reason)) << reason;
    EXPECT_TRUE(reason.empty());
    EXPECT_EQ(FileSystem::size((dir / "copy.zqn").string()), 5);
    // The temporary's name would be the destination's with .temp added.
    EXPECT_FALSE(fs::exists(dir / "copy.zqn.temp"));
    fs::remove_all(dir);
}

} // namespace FileSystemTestCases
