/*
 * Builds small brush folder trees in memory and checks how a folder inserts, finds, removes, saves
 * and loads its children. A saved folder refers to brushes by uuid, and load takes the brush
 * objects from the BrushPresets library it is given, so the library has to be filled first. The
 * load tests write CBOR through save or by hand, then read the same bytes back through a
 * CBORInput.
 */
#include "Core/BrushFolder.h"

#include "Core/BrushPresets.h"
#include "Core/CBOR.h"
#include "Core/Log.h"

#include <gtest/gtest.h>

#include <sstream>

namespace BrushFolderTestCases {

namespace {

// Sends the global out stream into text for one scope. The initializer of previous runs before the
// constructor body, so it holds the old stream, which the destructor restores even when an ASSERT
// leaves early.
struct LogCapture {
    std::ostringstream text;
    std::ostream* previous = out;
    LogCapture() { out = &text; }
    ~LogCapture() { out = previous; }
};

std::shared_ptr<BrushPreset> preset(const char* label) { return std::make_shared<BrushPreset>(label); }

// An empty slot and an index out of range both give "<null>", so a wrong position fails the
// comparison instead of dereferencing null.
std::string labelAt(const BrushFolder& folder, int index) {
    const auto child = folder.getBrushPresetBase(index);
    return child ? child->label() : "<null>";
}

} // namespace

TEST(BrushFolderTest, InsertOutOfRangeAppendsAndRemoveChecksIndex) {
    BrushFolder folder("F");
    folder.add(preset("a"));
    // Both -1 and the current size append: [a] becomes [a, b], then [a, b, c]. Inserting at 0 and
    // then at 2 gives [first, a, mid, b, c].
    folder.insert(preset("b"), -1);
    folder.insert(preset("c"), folder.sizeBrushPresetBase());
    folder.insert(preset("first"), 0);
    folder.insert(preset("mid"), 2);
    ASSERT_EQ(folder.sizeBrushPresetBase(), 5);
    const std::vector<std::string> order = {"first", "a", "mid", "b", "c"};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(labelAt(folder, i), order[size_t(i)]);
    EXPECT_FALSE(folder.remove(5));
    EXPECT_FALSE(folder.remove(-1));
    EXPECT_EQ(folder.getBrushPresetBase(5), nullptr);
    EXPECT_TRUE(folder.remove(0));
    EXPECT_EQ(labelAt(folder, 0), "a");
    folder.clear();
    EXPECT_EQ(folder.sizeBrushPresetBase(), 0);
}

TEST(BrushFolderTest, SearchIsDepthFirstAndIndexIsWithinHoldingFolder) {
    BrushFolder root("root");
    auto sub = std::make_shared<BrushFolder>("sub");
    auto target = preset("target");
    // The null child occupies slot 0 and counts towards positions, so searches have to step over
    // it.
    root.add(nullptr);
    root.add(preset("top"));
    root.add(sub);
    sub->add(preset("x"));
    sub->add(preset("y"));
    sub->add(target);
    // A node with the same uuid after the folder is found later.
    auto twin = std::make_shared<BrushPreset>(*target, false);
    twin->setLabel("twin");
    root.add(twin);

    // The deep search enters sub before reaching twin and returns 2, a position inside sub that is
    // not valid as a root index. The flat search sees root's direct children only and returns 3
    // for twin.
    EXPECT_EQ(root.getBrushPresetBaseIdx(target->uuid(), true), 2);
    EXPECT_EQ(root.getBrushPresetBase(target->uuid(), true), target);
    EXPECT_EQ(root.getBrushPresetBaseIdx(target->uuid(), false), 3);
    EXPECT_EQ(root.getBrushPresetBase("none", true), nullptr);
    EXPECT_EQ(root.getBrushPresetBaseIdx("none", true), -1);

    EXPECT_TRUE(root.remove(target->uuid(), true));
    EXPECT_EQ(sub->sizeBrushPresetBase(), 2);
    EXPECT_EQ(root.sizeBrushPresetBase(), 4);
    EXPECT_TRUE(root.remove(sub->uuid(), true));
    EXPECT_EQ(root.sizeBrushPresetBase(), 3);
    EXPECT_FALSE(root.remove("none", true));
}

TEST(BrushFolderTest, TreeRoundTripsThroughFolderMap) {
    BrushPresets library;
    auto a = preset("a");
    auto b = preset("b");
    library.add(a);
    library.add(b);
    BrushFolder root("root");
    auto sub = std::make_shared<BrushFolder>("sub");
    sub->setCollapsed(true);
    root.add(a);
    root.add(sub);
    sub->add(b);
    sub->add(std::make_shared<BrushFolder>("empty"));

    CBOROutput output;
    root.save(output);
    EXPECT_EQ(output.expectedItems() + 1, output.writtenItems());

    BrushFolder loaded;
    CBORInput in(output.getCArray(), output.size(), G3D::G3D_LITTLE_ENDIAN);
    ASSERT_TRUE(loaded.load(in, library));
    EXPECT_FALSE(in.hasMore());
    EXPECT_EQ(loaded.uuid(), root.uuid());
    EXPECT_EQ(loaded.label(), "root");
    EXPECT_FALSE(loaded.collapsed());
    ASSERT_EQ(loaded.sizeBrushPresetBase(), 2);
    // Comparing pointers shows that brushes come back as the library's own objects, while folders
    // are rebuilt and matched by uuid.
    EXPECT_EQ(loaded.getBrushPresetBase(0), a);
    auto loadedSub = std::dynamic_pointer_cast<BrushFolder>(loaded.getBrushPresetBase(1));
    ASSERT_NE(loadedSub, nullptr);
    EXPECT_EQ(loadedSub->uuid(), sub->uuid());
    EXPECT_TRUE(loadedSub->collapsed());
    ASSERT_EQ(loadedSub->sizeBrushPresetBase(), 2);
    EXPECT_EQ(loadedSub->getBrushPresetBase(0), b);
    EXPECT_EQ(labelAt(*loadedSub, 1), "empty");
}

TEST(BrushFolderTest, MissingBrushChildIsDropped) {
    BrushPresets library;
    auto known = preset("known");
    library.add(known);
    CBOROutput output;
    // Of three children, "gone" is not in the library and "odd" has a number where a map belongs.
    // Both are dropped, yet load still succeeds.
    output.writeMapStart(1);
    output.writeString("children");
    output.writeMapStart(3);
    output.writeString("gone");
    output.writeMapStart(1);
    output.writeString("type");
    output.writeString("brush");
    output.writeString(known->uuid());
    output.writeMapStart(1);
    output.writeString("type");
    output.writeString("brush");
    output.writeString("odd");
    output.writeInt(3, CBORMajorUnsignedInt);
    LogCapture log;
    BrushFolder folder;
    CBORInput in(output.getCArray(), output.size(), G3D::G3D_LITTLE_ENDIAN);
    ASSERT_TRUE(folder.load(in, library));
    ASSERT_EQ(folder.sizeBrushPresetBase(), 1);
    EXPECT_EQ(folder.getBrushPresetBase(0), known);
    EXPECT_NE(log.text.str().find("brush! gone\n  miss \n"), std::string::npos);
    EXPECT_NE(log.text.str().find("  found known\n"), std::string::npos);
}

TEST(BrushFolderTest, DeepNestingStopsAtTheDepthLimit) {
    const int levels = 500;
    CBOROutput output;
    // Each turn ends right after the key "folder", so the map opened by the next turn becomes its
    // value. The empty map after the loop fills the innermost one.
    for (int i = 0; i < levels; ++i) {
        output.writeMapStart(1);
        output.writeString("children");
        output.writeMapStart(1);
        output.writeString("k");
        output.writeMapStart(1);
        output.writeString("folder");
    }
    output.writeMapStart(0);
    BrushPresets library;
    BrushFolder folder;
    CBORInput in(output.getCArray(), output.size(), G3D::G3D_LITTLE_ENDIAN);
    ASSERT_TRUE(folder.load(in, library));
    // Levels below the limit are dropped but still consumed, so the reader ends after the whole
    // item.
    EXPECT_FALSE(in.hasMore());
    int depth = 0;
    const BrushFolder* at = &folder;
    while (at->sizeBrushPresetBase() > 0) {
        at = dynamic_cast<const BrushFolder*>(at->getBrushPresetBase(0).get());
        ASSERT_NE(at, nullptr);
        ++depth;
    }
    EXPECT_EQ(depth, BrushFolder::maxLoadDepth);
}

} // namespace BrushFolderTestCases
