/*
 * Exercises the BrushTextures store in memory: adding images, looking them up by UUID or by
 * content hash, and writing them to and reading them from CBOR. Load tests take their bytes either
 * from save or from a map written by hand, then pass them through a CBORInput, where readHeader
 * has to come before each typed read or skip. Tests that check messages keep a LogCapture in
 * scope, because the store reports what it skips or rejects through the shared out pointer. Each
 * test that needs a store makes its own, so no test depends on what another one added.
 */
#include "Core/BrushTextures.h"

#include "Core/CBOR.h"
#include "Core/Log.h"
#include "Core/SimpleImage.h"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

namespace BrushTexturesTestCases {

namespace {

// Builds an image with one byte per pixel whose values climb by 7 and start over every 16 bytes:
// seed 1 gives 1, 8, 15 up to 106, then 1 again. The repeats give zlib something to shrink, and
// different seeds give different content.
std::shared_ptr<SimpleImage> greyImage(int width, int height, unsigned char seed) {
    std::vector<unsigned char> bytes(size_t(width) * size_t(height));
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<unsigned char>(seed + (i % 16) * 7);
    return std::make_shared<SimpleImage>(bytes.data(), bytes.size(), width, height);
}

// Sends the global log stream into text while the object lives. The member initialiser saves the
// old pointer before the constructor body replaces it. The destructor body runs before text is
// destroyed, so out never points at a dead stream, even when a failed ASSERT leaves the test
// early.
struct LogCapture {
    std::ostringstream text;
    std::ostream* previous = out;
    LogCapture() { out = &text; }
    ~LogCapture() { out = previous; }
};

// One texture's map with the given pairs already written by fill.
template <typename Fill>
CBOROutput texturesMap(const std::string& uuid, G3D::uint64 pairs, Fill fill) {
    // The map head goes out before fill runs, so pairs has to equal the number of key and value
    // pairs that fill writes. With a wrong count a reader would stop inside the map or run past
    // its end.
    CBOROutput output;
    output.writeMapStart(1);
    output.writeString(uuid);
    output.writeMapStart(pairs);
    fill(output);
    return output;
}

} // namespace

TEST(BrushTexturesTest, ContentHashFollowsSuperFastHash) {
    struct Case {
        std::vector<unsigned char> bytes;
        G3D::uint32 hash;
    };
    // Reference values from an independent implementation of the algorithm.
    const std::vector<Case> cases = {
        {{0x01}, 0x9e76b331u},
        {{'a', 'b', 'c', 'd'}, 0xdad8b8dbu},
        {{'a', 'b', 'c', 'd', 'e', 'f', 'g'}, 0xf071c3edu},
        {{0x80, 0xFF, 0x90}, 0x0c6843a5u},
        {{0xC8, 0x11}, 0x384531feu},
    };
    for (const Case& c : cases) {
        SimpleImage image(c.bytes.data(), c.bytes.size(), int(c.bytes.size()), 1);
        EXPECT_EQ(BrushTextures::contentHash(image), c.hash) << c.bytes.size();
    }
    EXPECT_EQ(BrushTextures::contentHash(SimpleImage()), 0u);
}

// The third argument of this add overload chooses deduplication. With true, equal content returns
// the UUID already held and the new label is dropped; with false, a new entry is made even for
// equal content.
TEST(BrushTexturesTest, DedupFindsSameContentAndKeepsFirstLabel) {
    BrushTextures store;
    auto image = greyImage(4, 4, 1);
    const std::string first = store.add(image, "A", true);
    EXPECT_EQ(store.add(image, "B", true), first);
    std::string label;
    EXPECT_TRUE(store.getLabel(first, label));
    EXPECT_EQ(label, "A");

    // The copy has equal pixels at another address, so this shows that matching goes by content.
    // The store still hands out the first pointer afterwards.
    auto twin = std::make_shared<SimpleImage>(*image);
    EXPECT_EQ(store.add(twin, "C", true), first);
    EXPECT_EQ(store.get(first), image);
    EXPECT_EQ(store.get(BrushTextures::contentHash(*image)), image);
    EXPECT_EQ(store.size(), 1u);

    const std::string other = store.add(twin, "D", false);
    EXPECT_NE(other, first);
    EXPECT_EQ(store.size(), 2u);
    std::string held;
    // Two entries now share one hash, and the hash lookup answers with the one added last.
    EXPECT_TRUE(store.getUuid(BrushTextures::contentHash(*image), held));
    EXPECT_EQ(held, other);
}

TEST(BrushTexturesTest, EmptyImagesHashToZeroAndDeduplicate) {
    BrushTextures store;
    auto a = std::make_shared<SimpleImage>();
    auto b = std::make_shared<SimpleImage>();
    const std::string first = store.add(a, "a", true);
    EXPECT_EQ(store.add(b, "b", true), first);
    std::string uuid;
    // Zero is the real hash of an empty image, so it has to work as a key and can't double as a
    // "not found" value.
    EXPECT_TRUE(store.getUuid(0, uuid));
    EXPECT_EQ(uuid, first);
}

TEST(BrushTexturesTest, AddUnderUuidKeepsImageAndReplacesLabel) {
    BrushTextures store;
    auto first = greyImage(2, 2, 0);
    auto second = greyImage(2, 2, 9);
    // The explicit std::string matters: a bare literal is a pointer, which converts to bool ahead
    // of std::string and would pick the deduplicating overload.
    EXPECT_TRUE(store.add(first, "A", std::string("u1")));
    EXPECT_TRUE(store.add(second, "B", std::string("u1")));
    // A second add under a known UUID returns true and changes the label, yet the first image
    // stays in place.
    EXPECT_EQ(store.get("u1"), first);
    std::string label;
    EXPECT_TRUE(store.getLabel("u1", label));
    EXPECT_EQ(label, "B");
}

TEST(BrushTexturesTest, MissingLookupsReportFalse) {
    BrushTextures store;
    std::string uuid = "stale";
    // The two lookups treat their output differently on a miss: getUuid empties the string, while
    // getLabel leaves it as it was.
    EXPECT_FALSE(store.getUuid(1234, uuid));
    EXPECT_TRUE(uuid.empty());
    std::string label = "kept";
    EXPECT_FALSE(store.getLabel("nope", label));
    EXPECT_EQ(label, "kept");
    EXPECT_EQ(store.get("nope"), nullptr);
    EXPECT_EQ(store.get(1234u), nullptr);
    auto image = greyImage(2, 2, 0);
    store.add(image, "x", true);
    store.clear();
    EXPECT_EQ(store.size(), 0u);
    // The hash index has to be emptied along with the textures, or this lookup would return the
    // UUID of an entry that is gone.
    EXPECT_FALSE(store.getUuid(BrushTextures::contentHash(*image), uuid));
}

TEST(BrushTexturesTest, SaveWritesOnlyUsedTexturesWithBytes) {
    BrushTextures store;
    auto used = greyImage(3, 3, 5);
    auto unused = greyImage(3, 3, 50);
    auto empty = std::make_shared<SimpleImage>();
    const std::string usedUuid = store.add(used, "used", true);
    const std::string unusedUuid = store.add(unused, "unused", true);
    const std::string emptyUuid = store.add(empty, "empty", true);

    CBOROutput none;
    store.save(none, {});
    // 0xA0 is the head of a map with zero pairs, so saving nothing still yields a complete CBOR
    // item.
    EXPECT_EQ(none.buffer(), std::vector<G3D::uint8>{0xA0});

    CBOROutput output;
    store.save(output, {usedUuid, emptyUuid});
    CBORInput in(output.getCArray(), output.size(), G3D::G3D_LITTLE_ENDIAN);
    in.readHeader();
    // Two UUIDs were asked for, but the image without bytes is left out. The count in the map head
    // must leave it out too, since a reader trusts that count.
    ASSERT_EQ(in.readMapSize(), 1u);
    in.readHeader();
    EXPECT_EQ(in.readString(), usedUuid);
    in.readHeader();
    ASSERT_EQ(in.readMapSize(), 6u);
    // The pairs are checked in the order they are written. The size entry is the uncompressed
    // length, here 3 * 3 = 9, not the length of the data that follows.
    const std::vector<std::string> keys = {"label", "size", "width", "height", "compression", "data"};
    for (const std::string& key : keys) {
        in.readHeader();
        EXPECT_EQ(in.readString(), key);
        in.readHeader();
        if (key == "compression")
            EXPECT_EQ(in.readString(), "zlib");
        else if (key == "size")
            EXPECT_EQ(in.readUInt64(true), 9u);
        else
            in.skipValue();
    }
    EXPECT_FALSE(in.hasMore());
}

TEST(BrushTexturesTest, SaveThenLoadReproducesTexture) {
    BrushTextures store;
    auto image = greyImage(100, 50, 3);
    const std::string uuid = store.add(image, "Paper", true);
    CBOROutput output;
    store.save(output, {uuid});

    BrushTextures loaded;
    CBORInput in(output.getCArray(), output.size(), G3D::G3D_LITTLE_ENDIAN);
    EXPECT_TRUE(loaded.load(in));
    const std::shared_ptr<SimpleImage> back = loaded.get(uuid);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->width, 100);
    EXPECT_EQ(back->height, 50);
    // ASSERT rather than EXPECT, because the comparison below reads 5000 bytes from the loaded
    // buffer.
    ASSERT_EQ(back->size, 5000u);
    EXPECT_EQ(std::vector<unsigned char>(back->data, back->data + 5000),
              std::vector<unsigned char>(image->data, image->data + 5000));
    std::string label;
    EXPECT_TRUE(loaded.getLabel(uuid, label));
    EXPECT_EQ(label, "Paper");
    // Saving compresses the pixels, and this checks that the stored image itself was not swapped
    // for its compressed form.
    EXPECT_EQ(image->size, 5000u);
}

TEST(BrushTexturesTest, TextureThatDoesNotCompressRoundTrips) {
    // Bytes without repeats, in case compression gives nothing back.
    std::vector<unsigned char> bytes(64);
    // The step of 37 wraps at 256, and the second term breaks up the even stride between
    // neighbours.
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<unsigned char>(i * 37 + (i * i) % 11);
    auto image = std::make_shared<SimpleImage>(bytes.data(), bytes.size(), 8, 8);
    BrushTextures store;
    const std::string uuid = store.add(image, "noise", true);
    CBOROutput output;
    store.save(output, {uuid});
    BrushTextures loaded;
    CBORInput in(output.getCArray(), output.size(), G3D::G3D_LITTLE_ENDIAN);
    EXPECT_TRUE(loaded.load(in));
    const auto back = loaded.get(uuid);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(std::vector<unsigned char>(back->data, back->data + back->size), bytes);
}

TEST(BrushTexturesTest, UncompressedTextureLoadsAsStored) {
    std::vector<unsigned char> pixels(16);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<unsigned char>(i * 16);
    // Five pairs, with neither label nor size among them, so both can be absent. The value of the
    // unknown key is a list, which makes the loader skip a nested value and not just one byte.
    CBOROutput output = texturesMap("t1", 5, [&](CBOROutput& o) {
        o.writeString("width");
        o.writeInt(4, CBORMajorUnsignedInt);
        o.writeString("height");
        o.writeInt(4, CBORMajorUnsignedInt);
        o.writeString("compression");
        o.writeString("");
        o.writeString("data");
        o.writeBytes(pixels.data(), pixels.size());
        o.writeString("extra");
        o.writeListStart(1);
        o.writeNull();
    });
    LogCapture log;
    BrushTextures store;
    CBORInput in(output.getCArray(), output.size(), G3D::G3D_LITTLE_ENDIAN);
    EXPECT_TRUE(store.load(in));
    const auto image = store.get("t1");
    ASSERT_NE(image, nullptr);
    // The channel count follows from the sizes: 16 bytes over 4 * 4 pixels is 1.
    EXPECT_EQ(image->channels(), 1);
    EXPECT_EQ(std::vector<unsigned char>(image->data, image->data + image->size), pixels);
    EXPECT_NE(log.text.str().find("BrushTextures::loadTexture - Unknown Key: extra\n"), std::string::npos);
}

TEST(BrushTexturesTest, UnusableTexturesAreNotStored) {
    auto image = greyImage(4, 4, 1);
    const auto zlib = image->compressZ(4);
    ASSERT_NE(zlib, nullptr);
    struct Case {
        const char* name;
        const char* compression;
        G3D::uint64 size;
        int width;
        int height;
        bool withData;
        const char* logged;
    };
    // The compressed stream holds 16 bytes. A size of 32 would be two whole channels but exceeds
    // what the stream yields, and 17 is no multiple of 16 pixels. The huge case agrees with
    // itself, as 2^20 * 2^20 is 2^40, so only a limit or the real data can refuse it, and that
    // product does not fit in 32 bits.
    const std::vector<Case> cases = {
        {"gzip", "gzip", 16, 4, 4, true, "BrushTextures::loadTexture - Unknown Compression: gzip\n"},
        {"size too large", "zlib", 32, 4, 4, true, "Bad Data"},
        {"size not whole pixels", "zlib", 17, 4, 4, true, "Bad Data"},
        {"huge size", "zlib", G3D::uint64(1) << 40, 1 << 20, 1 << 20, true, "Bad Data"},
        {"zero width", "zlib", 16, 0, 4, true, "BrushTextures::loadTexture "},
        {"no data", "zlib", 16, 4, 4, false, "BrushTextures::loadTexture "},
    };
    for (const Case& c : cases) {
        CBOROutput output = texturesMap("t", c.withData ? 5 : 4, [&](CBOROutput& o) {
            o.writeString("size");
            o.writeInt(c.size, CBORMajorUnsignedInt);
            o.writeString("width");
            o.writeInt(static_cast<G3D::uint64>(c.width), CBORMajorUnsignedInt);
            o.writeString("height");
            o.writeInt(static_cast<G3D::uint64>(c.height), CBORMajorUnsignedInt);
            o.writeString("compression");
            o.writeString(c.compression);
            if (c.withData) {
                o.writeString("data");
                o.writeBytes(zlib->data, static_cast<size_t>(zlib->size));
            }
        });
        LogCapture log;
        BrushTextures store;
        CBORInput in(output.getCArray(), output.size(), G3D::G3D_LITTLE_ENDIAN);
        store.load(in);
        EXPECT_EQ(store.get("t"), nullptr) << c.name;
        EXPECT_EQ(store.size(), 0u) << c.name;
        EXPECT_NE(log.text.str().find(c.logged), std::string::npos) << c.name << ": " << log.text.str();
        // A rejected texture must still be read to its end, otherwise the next key would be taken
        // from the middle of it.
        EXPECT_FALSE(in.hasMore()) << c.name;
    }
}

TEST(BrushTexturesTest, NonMapValuesAreSkippedAndReadingGoesOn) {
    CBOROutput output;
    // Three entries: a string key with a list as value, an integer key, and a usable texture. The
    // first two have to be passed over whole for the third to be found.
    output.writeMapStart(3);
    output.writeString("bad");
    output.writeListStart(2);
    output.writeInt(1, CBORMajorUnsignedInt);
    output.writeString("x");
    output.writeInt(7, CBORMajorUnsignedInt);
    output.writeString("ignored");
    output.writeString("good");
    output.writeMapStart(4);
    output.writeString("width");
    output.writeInt(1, CBORMajorUnsignedInt);
    output.writeString("height");
    output.writeInt(2, CBORMajorUnsignedInt);
    output.writeString("compression");
    output.writeString("");
    output.writeString("data");
    output.writeBytes("\x05\x06", 2);
    // This null lies outside the map. Reading it after load proves that load stopped exactly at
    // the end of its own map.
    output.writeNull();
    LogCapture log;
    BrushTextures store;
    CBORInput in(output.getCArray(), output.size(), G3D::G3D_LITTLE_ENDIAN);
    EXPECT_TRUE(store.load(in));
    EXPECT_NE(store.get("good"), nullptr);
    EXPECT_EQ(store.size(), 1u);
    EXPECT_NE(log.text.str().find("BrushTextures::load - Unknown Key: bad\n"), std::string::npos);
    in.readHeader();
    EXPECT_TRUE(in.isNull());
}

TEST(BrushTexturesTest, TruncatedTexturesMapIsRefused) {
    BrushTextures store;
    auto image = greyImage(8, 8, 2);
    const std::string uuid = store.add(image, "t", true);
    CBOROutput output;
    store.save(output, {uuid});
    // The cuts leave only the outer map head, half the data, and all but the last byte. The cast
    // on 1 gives the braced list a single element type, which the loop needs.
    for (G3D::int64 cut : {G3D::int64(1), output.size() / 2, output.size() - 1}) {
        BrushTextures loaded;
        CBORInput in(output.getCArray(), cut, G3D::G3D_LITTLE_ENDIAN);
        EXPECT_FALSE(loaded.load(in)) << cut;
        EXPECT_EQ(loaded.size(), 0u) << cut;
    }
}

} // namespace BrushTexturesTestCases
