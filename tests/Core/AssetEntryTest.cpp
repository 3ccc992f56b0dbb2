/*
 * Checks the two text conversions of AssetEntry, the state of a new entry and what its copy
 * constructor shares. A copy takes over the fields and points to the very same child objects, but
 * has a mutex of its own. The parent link is weak and the child links are strong, so a tree linked
 * both ways forms no ownership cycle.
 */
#include "Core/AssetEntry.h"

#include <gtest/gtest.h>

namespace AssetEntryTestCases {

TEST(AssetEntry, NamesAndTypesMapBothWays) {
    const struct {
        AssetEntryType type;
        const char* name;
    } cases[] = {{AssetEntryTypeLibrary, "Library"},
                 {AssetEntryTypeGroup, "Group"},
                 {AssetEntryTypePanel, "Panel"},
                 {AssetEntryTypeImage, "Image"},
                 {AssetEntryTypeLayeredImage, "Layered Image"},
                 {AssetEntryTypeGeometry, "Geometry"},
                 {AssetEntryTypeAudio, "Audio"}};
    for (const auto& c : cases) {
        std::string name;
        AssetEntry::typeToString(c.type, name);
        EXPECT_EQ(name, c.name);
        EXPECT_EQ(AssetEntry::stringToType(c.name), c.type);
    }
}

TEST(AssetEntry, UnknownTypesAndTextsMapToZero) {
    for (int value : {0, 8, -1, 100}) {
        // The text starts as x, so a call that left it untouched for a value without a type would
        // fail.
        std::string name = "x";
        AssetEntry::typeToString(static_cast<AssetEntryType>(value), name);
        EXPECT_EQ(name, "Unknown") << value;
    }
    // Reading also accepts the spelling without the space, though writing gives "Layered Image".
    // Case and a trailing space still matter, as the texts below show.
    EXPECT_EQ(AssetEntry::stringToType("LayeredImage"), AssetEntryTypeLayeredImage);
    for (const char* text : {"layered image", "layeredimage", "library", "", "Unknown", "Audio "})
        EXPECT_EQ(AssetEntry::stringToType(text), AssetEntryTypeUnknown) << text;
}

TEST(AssetEntry, NewEntryIsEmpty) {
    AssetEntry entry;
    EXPECT_TRUE(entry.libraryId.empty());
    EXPECT_TRUE(entry.filePath.empty());
    EXPECT_EQ(entry.size, 0);
    EXPECT_EQ(entry.type, AssetEntryTypeUnknown);
    EXPECT_FALSE(entry.removed);
    EXPECT_FALSE(entry.expanded);
    EXPECT_TRUE(entry.parent.expired());
    EXPECT_TRUE(entry.children.empty());
}

TEST(AssetEntry, CopySharesTheVeryChildren) {
    auto parent = std::make_shared<AssetEntry>();
    AssetEntry source;
    source.libraryId = "local";
    source.name = "tree";
    source.extension = "obj";
    source.filePath = "/lib/tree.obj";
    source.size = 1234;
    source.modifiedTime = 99;
    source.type = AssetEntryTypeGeometry;
    source.expanded = true;
    // The local parent has to outlive the checks: this link does not keep it alive, and lock would
    // return null once it is gone.
    source.parent = parent;
    source.children.push_back(std::make_shared<AssetEntry>());
    source.children.push_back(std::make_shared<AssetEntry>());

    const AssetEntry copy(source);
    EXPECT_EQ(copy.libraryId, "local");
    EXPECT_EQ(copy.extension, "obj");
    EXPECT_EQ(copy.filePath, "/lib/tree.obj");
    EXPECT_EQ(copy.size, 1234);
    EXPECT_EQ(copy.modifiedTime, 99);
    EXPECT_EQ(copy.type, AssetEntryTypeGeometry);
    EXPECT_TRUE(copy.expanded);
    EXPECT_EQ(copy.parent.lock(), parent);
    ASSERT_EQ(copy.children.size(), 2u);
    // Equal pointers mean that a change made to a child through the copy is seen through the
    // source.
    EXPECT_EQ(copy.children[0], source.children[0]);
    EXPECT_EQ(copy.children[1], source.children[1]);
    // The source's lock is free again and the copy's is its own.
    EXPECT_TRUE(source.mutex.try_lock());
    EXPECT_TRUE(copy.mutex.try_lock());
    // Both locks were held at once, so they are two. They are released before the entries go, as
    // destroying a held mutex is undefined.
    source.mutex.unlock();
    copy.mutex.unlock();
}

} // namespace AssetEntryTestCases
