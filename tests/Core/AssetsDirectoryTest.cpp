/*
 * Pins memSize down as a fixed 120 plus the length of each string and, for each expanded folder
 * entry, its key length plus 1.
 */
#include "Core/AssetsDirectory.h"

#include <gtest/gtest.h>

namespace AssetsDirectoryTestCases {

TEST(AssetsDirectory, NewRecordIsEmptyAndEstimatesItsFixedSize) {
    AssetsDirectory directory;
    EXPECT_TRUE(directory.uuid.empty());
    EXPECT_EQ(directory.addedTime, 0);
    EXPECT_EQ(directory.changedTime, 0);
    EXPECT_EQ(directory.memSize(), 120u);
}

TEST(AssetsDirectory, MemSizeCountsStringsAndFolderKeys) {
    AssetsDirectory directory;
    directory.uuid = "{0123}";               // 6
    directory.label = "Props";               // 5
    directory.path = "/tmp/lib";             // 8
    directory.expandedFolders["a/b"] = true; // 3 + 1
    directory.expandedFolders["c"] = false;  // 1 + 1
    // The total is 145; a folder marked false counts just like one marked true.
    EXPECT_EQ(directory.memSize(), 120u + 6 + 5 + 8 + 4 + 2);
}

} // namespace AssetsDirectoryTestCases
