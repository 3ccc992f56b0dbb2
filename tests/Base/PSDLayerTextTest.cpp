/*
 * Checks the descriptor reader and the pretty printer of PSDLayerText against byte streams built
 * in memory. DescriptorBytes appends fields to a buffer, read() runs readDescriptor over the
 * finished bytes and collects its messages in a string, and itemOf() looks keys up in the result.
 * everyKind() supplies one stream that the reading, copying, printing and truncation tests share,
 * so a change to its bytes shifts expectations in several places. The other tests build small
 * streams, mostly for a single rule such as repeated keys, oversized counts or excessive depth.
 */
#include "Base/PSDLayerText.h"

#include "Base/BinaryInput.h"
#include "Base/BinaryOutput.h"

#include <gtest/gtest.h>

#include <cstring>

namespace PSDLayerTextTestCases {

namespace {

using G3D::BinaryInput;
using G3D::BinaryOutput;
using PSDValue = PSDLayerText::PSDValue;

// Writes descriptor wire data, big-endian, field by field.
class DescriptorBytes {
public:
    // The order must be set before the first multi-byte write. read() opens its input as
    // big-endian too, so the two have to stay in step.
    DescriptorBytes() { out.setEndian(G3D::G3D_BIG_ENDIAN); }

    DescriptorBytes& u8(G3D::uint8 v) {
        out.writeUInt8(v);
        return *this;
    }
    DescriptorBytes& u16(G3D::uint16 v) {
        out.writeUInt16(v);
        return *this;
    }
    DescriptorBytes& u32(G3D::uint32 v) {
        out.writeUInt32(v);
        return *this;
    }
    DescriptorBytes& u64(G3D::uint64 v) {
        out.writeUInt64(v);
        return *this;
    }
    DescriptorBytes& f64(double v) {
        out.writeFloat64(v);
        return *this;
    }
    // Writes no length, so callers put the count in front themselves where the format has one, as
    // in u32(3).raw("abc").
    DescriptorBytes& raw(const std::string& s) {
        out.writeFixedLengthString(s);
        return *this;
    }
    // The length counts 16-bit units, not bytes, and no terminator follows: "Hi" becomes 00 00 00
    // 02 00 48 00 69. Iterating as unsigned char keeps bytes from 0x80 up from being sign-extended
    // into 0xFFxx units.
    DescriptorBytes& unicode(const std::string& s) {
        u32(static_cast<G3D::uint32>(s.size()));
        for (unsigned char c : s)
            u16(c);
        return *this;
    }
    // A length-prefixed id, or a four-character code after a length of 0.
    DescriptorBytes& id(const std::string& s) {
        // Every four-character string takes the code form: "text" goes out as a zero length and
        // four bytes, "Inner" as 5 and five bytes. Don't pass an empty string, because its length
        // of 0 announces a code that never follows.
        if (s.size() == 4)
            return u32(0).raw(s);
        return u32(static_cast<G3D::uint32>(s.size())).raw(s);
    }
    // The item count is only announced, never compared with the item() calls that follow, which
    // lets tests promise more items than they write.
    DescriptorBytes& header(const std::string& name, const std::string& classId, G3D::uint32 items) {
        return unicode(name).id(classId).u32(items);
    }
    // Writes just the key and the type code; the caller must append the payload that belongs to
    // that type.
    DescriptorBytes& item(const std::string& key, const std::string& type) { return id(key).raw(type); }

    std::vector<G3D::uint8> bytes() const { return out.buffer(); }

private:
    BinaryOutput out;
};

std::shared_ptr<PSDLayerText::PSDDescriptor> read(const std::vector<G3D::uint8>& bytes, std::string& errors) {
    BinaryInput input(bytes.data(), static_cast<G3D::int64>(bytes.size()), G3D::G3D_BIG_ENDIAN);
    return PSDLayerText::readDescriptor(input, errors);
}

// A missing key yields a shared empty value, which is static so that the reference stays valid.
// std::get with another index then throws instead of returning stale data. For a key that exists,
// the reference lives only as long as the descriptor.
const PSDValue& itemOf(const PSDLayerText::PSDDescriptor& d, const std::string& key) {
    static const PSDValue missing;
    const auto it = d.items.find(key);
    return it == d.items.end() ? missing : it->second;
}

int countOf(const std::string& text, const std::string& part) {
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

// One descriptor holding every value kind, nested object and list included.
std::vector<G3D::uint8> everyKind() {
    DescriptorBytes b;
    // The count must match the item() calls below. A larger one sends the reader past the end of
    // the stream, a smaller one leaves the last items unread.
    b.header("Root", "null", 11);
    b.item("text", "TEXT").unicode("Hi");
    b.item("long", "long").u32(0xFFFFFFFF);
    // The bit pattern of 1.0 as an IEEE 754 double: exponent field 0x3FF is 1023, minus the bias
    // of 1023 gives 2 to the power 0, and the fraction is zero. Writing the bits directly pins the
    // byte layout without relying on writeFloat64.
    b.item("doub", "doub").u64(0x3FF0000000000000ull);
    // Neither 0 nor 1, to show that such a byte still reads as true.
    b.item("bool", "bool").u8(2);
    b.item("enum", "enum").id("BlnM").id("Mltp");
    b.item("untf", "UntF").raw("#Pxl").f64(12.5);
    b.item("tdta", "tdta").u32(3).raw("abc");
    // List elements have no keys: after the count, each one is a type code followed directly by
    // its payload.
    b.item("list", "VlLs").u32(2).raw("long").u32(1).raw("long").u32(2);
    // A nested object carries a complete header of its own. The three object items must stay last,
    // because the truncation test expects a surviving root to lack one of them.
    b.item("objc", "Objc").header("", "Inner", 1).item("x", "long").u32(7);
    b.item("obj2", "obj ").header("", "Ref", 0);
    b.item("glob", "GlbO").header("", "Glob", 0);
    return b.bytes();
}

} // namespace

TEST(PSDLayerTextTest, EmptyNameCodeClassIdAndNoItems) {
    std::string errors;
    const auto d = read(DescriptorBytes().header("", "TxLr", 0).bytes(), errors);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->name, "");
    EXPECT_EQ(d->classId, "TxLr");
    EXPECT_TRUE(d->items.empty());
    EXPECT_EQ(errors, "");
}

TEST(PSDLayerTextTest, CodesEndAtFirstZeroWhileLengthStringsKeepAllBytes) {
    // The explicit lengths are needed, since a string built from the bare literal would stop at
    // its first zero. The four-byte code is later cut to "ab", while the three-byte key goes out
    // with a length and keeps its inner zero.
    const std::string zeroCode("ab\0\0", 4);
    const std::string lengthKey("k\0y", 3);
    DescriptorBytes b;
    b.unicode("").u32(0).raw(zeroCode).u32(2);
    b.u32(0).raw("Txt ").raw("long").u32(5);
    b.id(lengthKey).raw("long").u32(6);
    std::string errors;
    const auto d = read(b.bytes(), errors);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->classId, "ab");
    ASSERT_EQ(d->items.count("Txt "), 1u);
    EXPECT_EQ(std::get<2>(itemOf(*d, "Txt ")), 5);
    ASSERT_EQ(d->items.count(lengthKey), 1u);
    EXPECT_EQ(std::get<2>(itemOf(*d, lengthKey)), 6);
}

TEST(PSDLayerTextTest, UnicodeUnitsAboveAsciiBecomeQuestionMarksAndZeroStays) {
    // 0x48 stays "H". 0xE9 would fit into one byte but lies above ASCII, so it becomes "?", and
    // the zero unit is kept as a character.
    const auto bytes = DescriptorBytes().u32(3).u16(0x0048).u16(0x00E9).u16(0x0000).id("null").u32(0).bytes();
    std::string errors;
    const auto d = read(bytes, errors);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->name, std::string("H?\0", 3));
}

TEST(PSDLayerTextTest, ReadsEveryValueKindAtItsIndex) {
    std::string errors;
    const auto d = read(everyKind(), errors);
    ASSERT_TRUE(d);
    EXPECT_EQ(errors, "");
    EXPECT_EQ(d->name, "Root");
    // The numeric indices here and in other tests depend on the order of the alternatives in
    // PSDValue: 1 text, 2 integer, 3 double, 4 bool, 5 enum, 6 number with unit, 7 raw bytes, 8
    // list, 9 object. Reordering them breaks these lookups.
    EXPECT_EQ(std::get<1>(itemOf(*d, "text")), "Hi");
    EXPECT_EQ(std::get<2>(itemOf(*d, "long")), -1);
    EXPECT_EQ(std::get<3>(itemOf(*d, "doub")), 1.0);
    EXPECT_TRUE(std::get<4>(itemOf(*d, "bool")));
    const auto& e = std::get<5>(itemOf(*d, "enum"));
    EXPECT_EQ(e.type, "BlnM");
    EXPECT_EQ(e.value, "Mltp");
    const auto& f = std::get<6>(itemOf(*d, "untf"));
    EXPECT_EQ(f.unit, "#Pxl");
    EXPECT_EQ(f.value, 12.5);
    const auto& raw = std::get<7>(itemOf(*d, "tdta"));
    ASSERT_EQ(raw.size, 3u);
    ASSERT_TRUE(raw.bytes);
    EXPECT_EQ(std::string(raw.bytes->begin(), raw.bytes->end()), "abc");
    const auto& list = std::get<8>(itemOf(*d, "list"));
    ASSERT_TRUE(list);
    ASSERT_EQ(list->size(), 2u);
    EXPECT_EQ(std::get<2>((*list)[1]), 2);
    const auto& inner = std::get<9>(itemOf(*d, "objc"));
    ASSERT_TRUE(inner);
    EXPECT_EQ(inner->classId, "Inner");
    EXPECT_EQ(std::get<2>(itemOf(*inner, "x")), 7);
    // "Objc", "obj " and "GlbO" all end up in alternative 9, so the value alone doesn't tell which
    // type code was read.
    ASSERT_TRUE(std::get<9>(itemOf(*d, "obj2")));
    EXPECT_EQ(std::get<9>(itemOf(*d, "glob"))->classId, "Glob");
}

TEST(PSDLayerTextTest, BytesOutliveTheDescriptorThroughCopies) {
    std::string errors;
    // Declared outside the block so that it survives d, the descriptor's owner. The bytes read
    // after the closing brace must therefore be kept alive by the copied value itself.
    PSDValue copy;
    {
        const auto d = read(everyKind(), errors);
        ASSERT_TRUE(d);
        copy = itemOf(*d, "tdta");
    }
    const auto& raw = std::get<7>(copy);
    ASSERT_TRUE(raw.bytes);
    EXPECT_EQ((*raw.bytes)[2], 'c');
}

TEST(PSDLayerTextTest, RepeatedKeyKeepsFirstValue) {
    DescriptorBytes b;
    // The second value is read from the stream but doesn't replace the first, so the map ends up
    // with one entry holding 1.
    b.header("", "null", 2).item("same", "long").u32(1).item("same", "long").u32(2);
    std::string errors;
    const auto d = read(b.bytes(), errors);
    ASSERT_TRUE(d);
    ASSERT_EQ(d->items.size(), 1u);
    EXPECT_EQ(std::get<2>(itemOf(*d, "same")), 1);
}

TEST(PSDLayerTextTest, ItemCountAboveSignedRangeMeansNoItems) {
    std::string errors;
    // Taken as a signed 32-bit number, 0x80000000 is -2147483648, so there is nothing to loop
    // over. 0x7FFFFFFF, the largest positive count, is treated as real in
    // HugeCountsAreRefusedWithoutAllocating.
    const auto d = read(DescriptorBytes().header("", "null", 0x80000000u).bytes(), errors);
    ASSERT_TRUE(d);
    EXPECT_TRUE(d->items.empty());
}

TEST(PSDLayerTextTest, UnsupportedTypeGivesEmptyValueAndMessage) {
    std::string errors;
    const auto d = read(DescriptorBytes().header("", "null", 1).item("key", "alis").bytes(), errors);
    ASSERT_TRUE(d);
    EXPECT_EQ(errors, "Unsupported OSType: alis\n");
    EXPECT_EQ(itemOf(*d, "key").index(), 0u);
    // Needed beside the index check, because itemOf() returns the same kind of empty value when
    // the key is absent.
    EXPECT_EQ(d->items.count("key"), 1u);
}

TEST(PSDLayerTextTest, PrintsTheTextForm) {
    std::string errors;
    const auto d = read(everyKind(), errors);
    ASSERT_TRUE(d);
    PSDLayerText::PrettyPrinter printer;
    // Items come out sorted by key, not in stream order. Each level indents by two spaces, list
    // elements keep a trailing comma, and raw bytes print nothing after the colon and space.
    const std::string expected = "Descriptor(name=\"Root\", classId=\"null\") {\n"
                                 "  bool: true\n"
                                 "  doub: 1\n"
                                 "  enum: enum(BlnM:Mltp)\n"
                                 "  glob: Descriptor(name=\"\", classId=\"Glob\") {\n"
                                 "  }\n"
                                 "  list: [\n"
                                 "    1,\n"
                                 "    2,\n"
                                 "  ]\n"
                                 "  long: -1\n"
                                 "  obj2: Descriptor(name=\"\", classId=\"Ref\") {\n"
                                 "  }\n"
                                 "  objc: Descriptor(name=\"\", classId=\"Inner\") {\n"
                                 "    x: 7\n"
                                 "  }\n"
                                 "  tdta: \n"
                                 "  text: \"Hi\"\n"
                                 "  untf: 12.5 [#Pxl]\n"
                                 "}";
    EXPECT_EQ(printer.print(*d).str(), expected);
    EXPECT_EQ(printer.indent, 0);
}

TEST(PSDLayerTextTest, PrintsFailedObjectAndEmptyValueAsNull) {
    PSDLayerText::PSDDescriptor d;
    // A null object pointer is what the reader leaves behind when a nested object fails; it prints
    // just like a value that was never set.
    d.items.emplace("a", PSDValue(std::shared_ptr<PSDLayerText::PSDDescriptor>()));
    d.items.emplace("b", PSDValue());
    d.items.emplace("c", PSDValue(1.0 / 3.0));
    PSDLayerText::PrettyPrinter printer;
    EXPECT_EQ(printer.print(d).str(), "Descriptor(name=\"\", classId=\"\") {\n  a: null\n  b: null\n  c: 0.333333\n}");
}

TEST(PSDLayerTextTest, StreamEndingInsideNestedItemFailsEveryOpenLevel) {
    DescriptorBytes b;
    // "doub" needs eight bytes and gets four, so the inner read fails and reports once. The outer
    // descriptor still expects a second item, finds no bytes for it and reports again, hence two
    // messages.
    b.header("", "null", 2).item("objc", "Objc").header("", "Inner", 1).item("x", "doub").u32(0);
    std::string errors;
    EXPECT_FALSE(read(b.bytes(), errors));
    EXPECT_EQ(countOf(errors, "Exception in readDescriptor: "), 2);
    EXPECT_EQ(countOf(errors, "\n"), 2);
}

TEST(PSDLayerTextTest, EveryTruncationFailsCleanly) {
    const auto full = everyKind();
    for (size_t cut = 0; cut < full.size(); ++cut) {
        const std::vector<G3D::uint8> part(full.begin(), full.begin() + static_cast<long>(cut));
        // A cut inside a trailing nested object leaves that object null while
        // its parent has nothing more to read; every cut is reported.
        std::string errors;
        const auto d = read(part, errors);
        EXPECT_GE(countOf(errors, "Exception in readDescriptor: "), 1) << "cut at " << cut;
        // A cut inside the item count of "glob", for example, fails only that object: the root has
        // already taken its last item, so it is returned with a null "glob".
        if (d) {
            const auto objectRead = [&](const char* key) {
                const auto* object = std::get_if<9>(&itemOf(*d, key));
                return object && *object;
            };
            const bool trailingObjectFailed = !objectRead("objc") || !objectRead("obj2") || !objectRead("glob");
            EXPECT_TRUE(trailingObjectFailed) << "cut at " << cut;
        }
    }
}

TEST(PSDLayerTextTest, HugeCountsAreRefusedWithoutAllocating) {
    // Each stream announces far more than it holds. A list count of 0xFFFFFFFF is refused, unlike
    // a descriptor's item count above the signed range, which means no items. No case opens a
    // nested object, so exactly one message is expected.
    const std::vector<std::vector<G3D::uint8>> hostile = {
        DescriptorBytes().u32(0xFFFFFFFF).bytes(),                                         // name
        DescriptorBytes().unicode("").u32(0xFFFFFFF0).bytes(),                             // class id
        DescriptorBytes().header("", "null", 1).u32(0xFFFFFFF0).bytes(),                   // key
        DescriptorBytes().header("", "null", 1).item("k", "tdta").u32(0xFFFFFFFF).bytes(), // raw bytes
        DescriptorBytes().header("", "null", 1).item("k", "VlLs").u32(0xFFFFFFFF).raw("long").u32(1).bytes(),
        DescriptorBytes().header("", "null", 0x7FFFFFFF).item("k", "long").u32(1).bytes(),
    };
    for (size_t i = 0; i < hostile.size(); ++i) {
        std::string errors;
        EXPECT_FALSE(read(hostile[i], errors)) << "case " << i;
        EXPECT_EQ(countOf(errors, "Exception in readDescriptor: "), 1) << "case " << i;
    }
}

TEST(PSDLayerTextTest, DeepNestingIsRefused) {
    // std::string makes the comparisons with == below compare characters and not pointers.
    for (const std::string type : {"Objc", "VlLs"}) {
        DescriptorBytes b;
        b.header("", "null", 1).item("k", type);
        // Far beyond the 64 levels named in the expected message, so the reader must stop on its
        // own limit and not on the end of the stream.
        for (int level = 0; level < 10000; ++level) {
            if (type == "Objc")
                b.header("", "null", 1).item("k", "Objc");
            else
                b.u32(1).raw("VlLs");
        }
        // Objects keep the failed level as a null value and read on; a list
        // has no level of its own to catch in, so the whole read fails.
        std::string errors;
        const auto d = read(b.bytes(), errors);
        if (type == "VlLs") {
            EXPECT_FALSE(d);
        }
        EXPECT_NE(errors.find("nesting deeper than 64 levels"), std::string::npos) << type;
    }
}

TEST(PSDLayerTextTest, ReadString16KeepsLowBytesIncludingZeros) {
    // Unlike the descriptor name, this text drops the high byte: 0x0141 becomes 0x41, "A", not a
    // question mark. The old content of out must be replaced, not appended to, even by a text of
    // length 0.
    const auto bytes = DescriptorBytes().u32(3).u16(0x0141).u16(0x0000).u16(0x0042).bytes();
    BinaryInput input(bytes.data(), static_cast<G3D::int64>(bytes.size()), G3D::G3D_BIG_ENDIAN);
    std::string out = "old";
    PSDLayerText::readString16(input, out);
    EXPECT_EQ(out, std::string("A\0B", 3));
    const auto empty = DescriptorBytes().u32(0).bytes();
    BinaryInput emptyInput(empty.data(), 4, G3D::G3D_BIG_ENDIAN);
    PSDLayerText::readString16(emptyInput, out);
    EXPECT_EQ(out, "");
}

} // namespace PSDLayerTextTestCases
