/*
 * Drives saves that gather their bytes in a ".temp" file beside the target and put it in the
 * target's place only at the end. The fixture gives each test a target holding "old", so a test
 * can tell from the content whether the replacement has happened. A save goes through write,
 * finish and replaceTarget, with an optional syncAll between the last two; commit covers finishing
 * and replacing in one call. Failures are checked three ways: the result, the system's error text
 * and what is left on disk.
 */
#include "Base/SaveFile.h"

#include "Base/BinaryOutput.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sys/stat.h>
#include <unistd.h>

namespace SaveFileTestCases {

namespace fs = std::filesystem;
using G3D::SaveFile;

namespace {
// Reads in binary so that zero bytes come back unchanged. A file that cannot be opened gives an
// empty string, so a caller that must tell missing from empty has to check existence itself.
std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class SaveFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes running at the same time out of each other's folder;
        // the removal clears what an earlier process with the same id may have left.
        dir = fs::temp_directory_path() / ("quarvel_savefile_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        target = (dir / "file.bin").string();
        // The unnamed stream closes at the end of this statement, so "old" is in the file before
        // the test body starts.
        std::ofstream(target, std::ios::binary) << "old";
    }
    void TearDown() override { fs::remove_all(dir); }

    fs::path dir;
    std::string target;
};
} // namespace

TEST_F(SaveFileTest, CommitReplacesTheTargetAndLeavesNoTemporaryFile) {
    G3D::BinaryOutput stream;
    // The string goes out with a closing zero byte, 3 bytes in all; the two raw bytes "cd" bring
    // the count to 5.
    stream.writeString("ab");
    SaveFile file(target);
    EXPECT_EQ(file.tempPath(), target + ".temp");
    ASSERT_TRUE(file.write(stream));
    ASSERT_TRUE(file.write("cd", 2));
    EXPECT_EQ(file.written(), 5);
    // Nothing reaches the target before the commit.
    EXPECT_EQ(readAll(target), "old");
    EXPECT_EQ(file.commit(), SaveFile::Result::Saved);
    // The length 5 is given because the literal holds a zero byte; without it the expected string
    // would end after "ab".
    EXPECT_EQ(readAll(target), std::string("ab\0cd", 5));
    EXPECT_FALSE(fs::exists(target + ".temp"));
}

TEST_F(SaveFileTest, TheValidatorReadsTheFinishedTemporaryFile) {
    std::string seen;
    // Refusal has to come first: it expects the target still to hold "old", which the accepted
    // pass overwrites.
    for (bool accept : {false, true}) {
        SaveFile file(target);
        file.write("new", 3);
        const SaveFile::Result result = file.commit([&](const std::string& temp) {
            seen = readAll(temp);
            return accept;
        });
        EXPECT_EQ(seen, "new");
        EXPECT_EQ(result, accept ? SaveFile::Result::Saved : SaveFile::Result::ValidationFailed);
        EXPECT_EQ(readAll(target), accept ? "new" : "old");
        EXPECT_FALSE(fs::exists(target + ".temp"));
    }
}

TEST_F(SaveFileTest, FailuresLeaveTheTargetAndRemoveOnlyTheirOwnFile) {
    {
        // A folder in the temporary file's place: nothing can be written,
        // and the folder is not ours to remove.
        fs::create_directory(target + ".temp");
        SaveFile file(target);
        EXPECT_FALSE(file.ok());
        EXPECT_FALSE(file.write("new", 3));
        EXPECT_EQ(file.commit(), SaveFile::Result::WriteFailed);
        // The reason belongs to the failed opening and must still be there after the refused write
        // and the commit.
        EXPECT_EQ(file.failureReason(), std::strerror(EISDIR));
        EXPECT_EQ(readAll(target), "old");
        EXPECT_TRUE(fs::is_directory(target + ".temp"));
        fs::remove(target + ".temp");
    }
    {
        // A target that a file cannot replace: the finished file is dropped.
        const std::string folder = (dir / "folder").string();
        // The inner folder is there to show that a failed replacement removes nothing from the
        // folder at the target's name.
        fs::create_directories(folder + "/inside");
        SaveFile file(folder);
        ASSERT_TRUE(file.write("new", 3));
        EXPECT_EQ(file.commit(), SaveFile::Result::RenameFailed);
        EXPECT_EQ(file.failureReason(), std::strerror(EISDIR));
        EXPECT_TRUE(fs::is_directory(folder + "/inside"));
        EXPECT_FALSE(fs::exists(folder + ".temp"));
    }
    {
        SaveFile file((dir / "missing" / "x.bin").string());
        EXPECT_FALSE(file.write("new", 3));
        EXPECT_EQ(file.commit(), SaveFile::Result::WriteFailed);
        EXPECT_EQ(file.failureReason(), std::strerror(ENOENT));
        // A save does not create the missing parent folder of its target.
        EXPECT_FALSE(fs::exists(dir / "missing"));
    }
    {
        SaveFile file("");
        EXPECT_FALSE(file.ok());
        EXPECT_EQ(file.commit(), SaveFile::Result::WriteFailed);
    }
}

// Whatever sits at the ".temp" name before a save (a killed save's file,
// a planted link, a FIFO) is removed unopened and the save is made in a new
// file: a link's target stays as it was, a FIFO holds nothing up, and no
// ".temp" is left.
TEST_F(SaveFileTest, WhateverIsAtTheTemporaryNameIsReplacedNeverWrittenThrough) {
    const std::string temp = target + ".temp";
    const std::string outside = (dir / "outside.txt").string();
    const struct {
        const char* why;
        // Run inside the loop after the reset, so that each obstacle is planted in a freshly
        // prepared folder.
        std::function<void()> plant;
    } cases[] = {
        {"a link to a file outside", [&] { fs::create_symlink(outside, temp); }},
        {"a link to nothing", [&] { fs::create_symlink(dir / "nowhere" / "file", temp); }},
        {"a link to a folder", [&] { fs::create_directory_symlink(dir / "elsewhere", temp); }},
        {"a FIFO", [&] { ASSERT_EQ(::mkfifo(temp.c_str(), 0600), 0) << std::strerror(errno); }},
        {"a read-only file of a killed save",
         [&] {
             std::ofstream(temp) << "partial";
             // Without write permission the old file could not simply be reopened by an ordinary
             // user; removing it needs rights on the folder only.
             fs::permissions(temp, fs::perms::owner_read);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        // Each case starts again from an empty "elsewhere", the known outside text and "old" in
        // the target, since the case before left "new" there.
        fs::remove_all(dir / "elsewhere");
        fs::create_directories(dir / "elsewhere");
        std::ofstream(outside) << "outside";
        std::ofstream(target, std::ios::trunc) << "old";
        // A fatal check inside the lambda returns from the lambda only, so the save below is still
        // tried if planting failed.
        c.plant();
        {
            SaveFile file(target);
            ASSERT_TRUE(file.ok()) << file.failureReason();
            ASSERT_TRUE(file.write("new", 3));
            EXPECT_EQ(file.commit(), SaveFile::Result::Saved) << file.failureReason();
        }
        EXPECT_EQ(readAll(target), "new");
        // A rename moves a link as a link, so a link left at the temporary name would turn the
        // target into one.
        EXPECT_FALSE(fs::is_symlink(target));
        EXPECT_EQ(readAll(outside), "outside");
        EXPECT_TRUE(fs::is_empty(dir / "elsewhere"));
        // symlink_status looks at the name itself. Plain exists would follow a link and report
        // false for one that leads nowhere, hiding a leftover.
        EXPECT_FALSE(fs::exists(fs::symlink_status(temp)));
    }
}

TEST_F(SaveFileTest, AnAbandonedSaveRemovesItsTemporaryFile) {
    {
        // The inner scope ends the save without a commit; its destructor does the removal checked
        // below.
        SaveFile file(target);
        ASSERT_TRUE(file.write("new", 3));
        EXPECT_TRUE(fs::exists(target + ".temp"));
    }
    EXPECT_FALSE(fs::exists(target + ".temp"));
    EXPECT_EQ(readAll(target), "old");
}

TEST_F(SaveFileTest, AFinishedFileReplacesTheTargetOnlyWhenAsked) {
    {
        SaveFile file(target);
        ASSERT_TRUE(file.write("new", 3));
        // Saved from finish speaks of the temporary file only: it is complete, while the target
        // still holds "old".
        ASSERT_EQ(file.finish(), SaveFile::Result::Saved);
        EXPECT_EQ(readAll(target + ".temp"), "new");
        EXPECT_EQ(readAll(target), "old");
    }
    // Finished but never put in place: the target stays, the file goes.
    EXPECT_EQ(readAll(target), "old");
    EXPECT_FALSE(fs::exists(target + ".temp"));

    // Uses the same temporary name again, which works because the first save has already been
    // destroyed.
    SaveFile file(target);
    ASSERT_TRUE(file.write("new", 3));
    ASSERT_EQ(file.finish(), SaveFile::Result::Saved);
    EXPECT_EQ(file.replaceTarget(), SaveFile::Result::Saved);
    EXPECT_EQ(readAll(target), "new");
    EXPECT_FALSE(fs::exists(target + ".temp"));
}

TEST_F(SaveFileTest, ReplacingWithoutFinishingFailsAndKeepsTheTarget) {
    SaveFile file(target);
    ASSERT_TRUE(file.write("new", 3));
    EXPECT_EQ(file.replaceTarget(), SaveFile::Result::WriteFailed);
    EXPECT_EQ(readAll(target), "old");
    // The refused replacement removes the temporary file at once, while the save object is still
    // alive.
    EXPECT_FALSE(fs::exists(target + ".temp"));
}

TEST_F(SaveFileTest, FilesFinishedForALaterSyncReplaceTheirTargetsOnlyOnceSynced) {
    const std::string second = (dir / "second.bin").string();
    // Both saves are open together; each has its own temporary name, derived from its target.
    SaveFile first(target);
    SaveFile other(second);
    ASSERT_TRUE(first.write("new", 3));
    ASSERT_TRUE(other.write("two", 3));
    std::string seen;
    ASSERT_EQ(first.finish(
                  [&](const std::string& temp) {
                      seen = readAll(temp);
                      return true;
                  },
                  SaveFile::Sync::Later),
              SaveFile::Result::Saved);
    ASSERT_EQ(other.finish(nullptr, SaveFile::Sync::Later), SaveFile::Result::Saved);
    // Read back before its sync, and taking no more bytes once finished.
    EXPECT_EQ(seen, "new");
    EXPECT_FALSE(first.write("more", 4));
    EXPECT_EQ(readAll(target), "old");
    // This target never existed, so its absence shows that finishing creates nothing under the
    // final name.
    EXPECT_FALSE(fs::exists(second));
    // Comes after both finishes and before both replacements, so one call covers the two files
    // while they are still under their temporary names.
    SaveFile::syncAll({&first, &other});
    EXPECT_EQ(first.replaceTarget(), SaveFile::Result::Saved);
    EXPECT_EQ(other.replaceTarget(), SaveFile::Result::Saved);
    EXPECT_EQ(readAll(target), "new");
    EXPECT_EQ(readAll(second), "two");
    EXPECT_FALSE(fs::exists(target + ".temp"));
    EXPECT_FALSE(fs::exists(second + ".temp"));

    // Replaced without a sync of its own: replaceTarget syncs it first.
    {
        SaveFile file(target);
        ASSERT_TRUE(file.write("third", 5));
        ASSERT_EQ(file.finish(nullptr, SaveFile::Sync::Later), SaveFile::Result::Saved);
        EXPECT_EQ(file.replaceTarget(), SaveFile::Result::Saved);
    }
    EXPECT_EQ(readAll(target), "third");
    // Dropped before its sync: the target stays, the file goes.
    {
        SaveFile file(target);
        ASSERT_TRUE(file.write("fourth", 6));
        ASSERT_EQ(file.finish(nullptr, SaveFile::Sync::Later), SaveFile::Result::Saved);
        EXPECT_TRUE(fs::exists(target + ".temp"));
    }
    EXPECT_EQ(readAll(target), "third");
    EXPECT_FALSE(fs::exists(target + ".temp"));
}

TEST_F(SaveFileTest, AFolderThatCannotBeSyncedGivesTheSystemsReason) {
    std::string reason;
    EXPECT_TRUE(SaveFile::syncFolder(dir.string(), reason)) << reason;
    EXPECT_TRUE(reason.empty());
    EXPECT_FALSE(SaveFile::syncFolder((dir / "missing").string(), reason));
    EXPECT_EQ(reason, std::strerror(ENOENT));
    // Cleared so that the next text can only come from the next failure.
    reason.clear();
    // The target is a regular file, which exists but is not a folder, hence ENOTDIR instead of
    // ENOENT.
    EXPECT_FALSE(SaveFile::syncFolder(target, reason));
    EXPECT_EQ(reason, std::strerror(ENOTDIR));
}

} // namespace SaveFileTestCases
