// The entry base, through the null and decal kinds (the base is abstract).
#include "Core/StageEntryDecal.h"
#include "Core/StageEntryNull.h"

#include <gtest/gtest.h>

namespace StageEntryTestCases {

using G3D::Vector3;

namespace {
G3D::BinaryInput inputOf(const G3D::BinaryOutput& o) {
    return G3D::BinaryInput(o.getCArray(), o.size(), G3D::G3D_LITTLE_ENDIAN);
}

// An entry header of version v with the given scale, one child and a label.
void writeHeader(G3D::BinaryOutput& o, G3D::uint32 v, const Vector3& rotation = Vector3()) {
    o.writeUInt32(v);
    o.writeString("old");
    o.writeString("{old}");
    o.writeBool8(true);
    // Version 7 stores locked and then receiveDecal, while version 6 stores receiveDecal alone.
    // The values are the opposite of the defaults, so a flag that was not read shows up in the
    // test.
    if (v >= 7) {
        o.writeBool8(true);
        o.writeBool8(false);
    } else if (v == 6) {
        o.writeBool8(false);
    }
    // From version 3 on, scale comes second and translation last. The older layout has translation
    // second and scale last, so the same 4, 5, 6 and 2, 2, 2 must be found in different places.
    if (v >= 3) {
        o.writeVector3(Vector3());
        o.writeVector3(Vector3(2, 2, 2));
        o.writeVector3(Vector3());
        o.writeVector3(Vector3());
        o.writeUInt32(0);
        o.writeVector3(rotation);
        o.writeVector3(Vector3());
        o.writeVector3(Vector3(4, 5, 6));
    } else {
        o.writeVector3(Vector3(9, 9, 9));
        o.writeVector3(Vector3(4, 5, 6));
        o.writeUInt32(0);
        o.writeVector3(rotation);
        o.writeVector3(Vector3(2, 2, 2));
    }
    o.writeColor3(G3D::Color3(1, 1, 1));
    o.writeUInt8(7);
    o.writeColor3(G3D::Color3(1, 1, 1));
    o.writeString("{parent}");
    o.writeUInt32(1);
    o.writeString("{child}");
    // This byte is displayChildren, and false differs from the default of true. It is also the
    // last byte of the header from version 5 on, which the truncation test relies on.
    if (v >= 5)
        o.writeBool8(false);
}
} // namespace

TEST(StageEntryTest, NewEntryDefaults) {
    StageEntryNull e("n");
    EXPECT_TRUE(e.visibility());
    EXPECT_FALSE(e.locked());
    EXPECT_TRUE(e.receiveDecal());
    EXPECT_TRUE(e.displayChildren());
    EXPECT_EQ(e.matrix(), G3D::Matrix4::identity());
    EXPECT_EQ(e.lookAtPoint(), Vector3());
    // 32 hex digits and 4 hyphens make 36 characters, and the two braces bring it to 38.
    ASSERT_EQ(e.uuid().size(), 38u);
    EXPECT_EQ(e.uuid().front(), '{');
    EXPECT_EQ(e.uuid().back(), '}');
    EXPECT_EQ(e.worldLabel(), "n");
    // Starting from a box that already holds a point shows that a new null entry neither resets
    // nor extends what it is given.
    G3D::AABox box(Vector3(1, 1, 1));
    e.boundingBox(box, false, true, false);
    EXPECT_EQ(box, G3D::AABox(Vector3(1, 1, 1)));
}

TEST(StageEntryTest, HeaderVersionsKeepWhatTheyLack) {
    struct Case {
        G3D::uint32 version;
        Vector3 scale;
        bool locked, receiveDecal, displayChildren;
    };
    // Each row lists what must come out of a header of that version; fields the version does not
    // carry keep their defaults. Version 1 is special: its bytes include a scale of 2, yet the
    // entry stays at 1.
    const Case cases[] = {{1, Vector3(1, 1, 1), false, true, true},   {2, Vector3(2, 2, 2), false, true, true},
                          {3, Vector3(2, 2, 2), false, true, true},   {5, Vector3(2, 2, 2), false, true, false},
                          {6, Vector3(2, 2, 2), false, false, false}, {7, Vector3(2, 2, 2), true, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        G3D::BinaryOutput o;
        writeHeader(o, c.version);
        o.writeUInt32(3); // null record
        o.writeInt32(0);
        o.writeFloat32(1.0f);
        auto in = inputOf(o);
        StageEntryNull e("n");
        std::string errors;
        ASSERT_TRUE(e.streamIn(in, errors)) << errors;
        // Nothing may be left over: a field skipped or read twice in the header would shift the
        // null record and leave a remainder or fail.
        EXPECT_EQ(in.remaining(), 0);
        EXPECT_EQ(e.label(), "old");
        EXPECT_EQ(e.uuid(), "{old}");
        EXPECT_EQ(e.scale(), c.scale);
        EXPECT_EQ(e.translation(), Vector3(4, 5, 6));
        EXPECT_EQ(e.locked(), c.locked);
        EXPECT_EQ(e.receiveDecal(), c.receiveDecal);
        EXPECT_EQ(e.displayChildren(), c.displayChildren);
        EXPECT_EQ(e.colorFlag(), 7);
        EXPECT_EQ(e.parentUuid(), "{parent}");
        ASSERT_EQ(e.childUuids().size(), 1u);
        // Reading yields only uuids. The child list stays empty until something else resolves them
        // to entries.
        EXPECT_TRUE(e.children().empty());
    }
}

TEST(StageEntryTest, Version3AnglesAreReExpressedInOrderXYZ) {
    const Vector3 stored(0.3f, 0.4f, 0.5f);
    G3D::BinaryOutput o;
    writeHeader(o, 3, stored);
    o.writeUInt32(1);
    auto in = inputOf(o);
    StageEntryNull e("n");
    std::string errors;
    ASSERT_TRUE(e.streamIn(in, errors));
    G3D::Matrix3 r;
    e.rotation(r);
    // G3D's fromEulerAnglesXYZ multiplies X * Y * Z, whereas the transform's order XYZ builds Z *
    // Y * X, so keeping the stored angles unchanged would turn the entry differently. Matrices are
    // compared because the angles themselves are expected to change.
    EXPECT_LT(r.maxDifference(G3D::Matrix3::fromEulerAnglesXYZ(stored.x, stored.y, stored.z)), 1e-5f);
}

TEST(StageEntryTest, WritesChildrenAndReadsThemAsPendingUuids) {
    auto parent = std::make_shared<StageEntryNull>("p");
    for (int i = 0; i < 3; ++i) {
        auto c = std::make_shared<StageEntryNull>("c");
        c->setParent(parent);
        // Parent and child links are set separately. Three uuids are expected below, so setParent
        // does not add to the child list by itself.
        parent->children().push_back(c);
    }
    G3D::BinaryOutput o;
    std::string errors;
    ASSERT_TRUE(parent->streamOut(o, errors));
    auto in = inputOf(o);
    StageEntryNull read("r");
    ASSERT_TRUE(read.streamIn(in, errors));
    ASSERT_EQ(read.childUuids().size(), 3u);
    EXPECT_EQ(read.childUuids().front(), parent->children()[0]->uuid());
    EXPECT_TRUE(read.children().empty());
    // Cutting one direction of the links is enough to leave no loop between parent and children
    // when the test ends.
    for (auto& c : parent->children())
        c->setParent(nullptr);
}

TEST(StageEntryTest, WorldQueriesFollowParents) {
    auto group = std::make_shared<StageEntryNull>("a/b");
    auto child = std::make_shared<StageEntryNull>("c/d");
    child->setParent(group);
    group->children().push_back(child);
    group->setTranslation(Vector3(1, 0, 0));
    group->setRotation(Vector3(0, 0, 1.5707964f));
    child->setTranslation(Vector3(1, 0, 0));
    // The child's offset (1, 0, 0) is turned a quarter about z into (0, 1, 0), then moved by the
    // group's (1, 0, 0), which gives (1, 1, 0).
    const Vector3 p = child->worldMatrix().column(3).xyz();
    EXPECT_NEAR(p.x, 1, 1e-5f);
    EXPECT_NEAR(p.y, 1, 1e-5f);
    EXPECT_NEAR(child->worldRotationPivotPoint().y, 1, 1e-5f);
    // The topmost entry's label "a/b" is left out of the path. By default a slash inside a label
    // becomes a bar, so that it cannot be taken for a separator; passing false keeps it.
    EXPECT_EQ(child->worldLabel(), "/c|d");
    std::string text;
    child->worldLabel(text, false);
    EXPECT_EQ(text, "/c/d");
    // A group adds nothing to bounds, so the child must be a locator for the box to fill. Its low
    // y of 1 is the child's world position, not its local one.
    child->nullType = StageEntryNullTypeLocator;
    G3D::AABox box;
    group->boundingBox(box, true, false, true);
    EXPECT_FALSE(box.isEmpty());
    EXPECT_NEAR(box.low().y, 1, 1e-5f);
    group->children().clear();
}

TEST(StageEntryTest, NullRecordVersionsAndLocatorClamp) {
    for (G3D::uint32 v : {1u, 2u}) {
        G3D::BinaryOutput o;
        writeHeader(o, 7);
        o.writeUInt32(v);
        // Version 1 ends after its number and gives a group. Version 2 adds the type, where the
        // out-of-range 7 becomes a locator. Neither stores a display size, so it stays at 1.
        if (v >= 2)
            o.writeInt32(7);
        auto in = inputOf(o);
        StageEntryNull e("n");
        std::string errors;
        ASSERT_TRUE(e.streamIn(in, errors));
        EXPECT_EQ(e.nullType, v == 1 ? StageEntryNullTypeGroup : StageEntryNullTypeLocator);
        EXPECT_EQ(e.nullDisplaySize, 1.0f);
    }
    StageEntryNull group("g");
    G3D::AABox box;
    group.boundingBox(box, true, false, false);
    EXPECT_TRUE(box.isEmpty());
}

TEST(StageEntryTest, DecalVersion1KeepsDefaultMaterialAndReadsOffsets) {
    G3D::BinaryOutput o;
    writeHeader(o, 7);
    o.writeUInt32(1);
    o.writeVector2(G3D::Vector2(0.1f, 0.2f));
    o.writeVector2(G3D::Vector2(0.3f, 0.4f));
    auto in = inputOf(o);
    StageEntryDecal d("d");
    std::string errors;
    ASSERT_TRUE(d.streamIn(in, errors));
    EXPECT_EQ(d.decalMaterial, "default");
    EXPECT_EQ(d.decal()->uvOffsetEnd(), G3D::Vector2(0.3f, 0.4f));
    // The decal is named after the entry's uuid, here the one read from the header and not the one
    // generated at construction.
    EXPECT_EQ(d.decal()->name(), "{old}");

    d.setUvOffsetStart(G3D::Vector2(0.25f, 0.25f));
    d.setUvOffsetEnd(G3D::Vector2(0.75f, 0.5f));
    StageEntryDecal copy(d);
    ASSERT_TRUE(copy.decal());
    // The copy needs a decal object of its own that still carries the offsets set after reading.
    EXPECT_NE(copy.decal(), d.decal());
    EXPECT_EQ(copy.decal()->uvOffsetStart(), G3D::Vector2(0.25f, 0.25f));
    EXPECT_EQ(copy.decal()->uvOffsetEnd(), G3D::Vector2(0.75f, 0.5f));
}

TEST(StageEntryTest, TruncatedHeaderFailsWithText) {
    G3D::BinaryOutput o;
    writeHeader(o, 7);
    // The cuts leave nothing, stop inside the four-byte version, stop midway, and drop just the
    // final byte. Each must fail with the same message.
    for (G3D::int64 cut : {G3D::int64(0), G3D::int64(3), o.size() / 2, o.size() - 1}) {
        G3D::BinaryInput in(o.getCArray(), cut, G3D::G3D_LITTLE_ENDIAN);
        StageEntryNull e("n");
        std::string errors;
        EXPECT_FALSE(e.streamIn(in, errors));
        EXPECT_EQ(errors, "Stage entry record is truncated\n");
    }
}

} // namespace StageEntryTestCases
