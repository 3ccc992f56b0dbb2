// The Any text syntax: what it reads, what it refuses with the line of the
// fault, a round trip of every kind, and the typed table reader.

#include "Base/Any.h"
#include "Base/AnyTableReader.h"
#include "Base/Color3.h"
#include "Base/CoordinateFrame.h"
#include "Base/Vector2.h"
#include "Base/Vector3.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>

namespace AnyTextTestCases {

using G3D::Any;
using G3D::AnyTableReader;

namespace {

// Parses text that is expected to be valid. It uses EXPECT because a function returning a value
// cannot use ASSERT, so after a failure the caller goes on with whatever out holds.
Any parsed(const std::string& text) {
    Any out;
    std::string errors;
    EXPECT_TRUE(Any::parse(text, "t.any", out, errors)) << text << "\n" << errors;
    return out;
}

} // namespace

TEST(AnyText, ReadsEveryKind) {
    // Mixes the separators and layouts the reader takes: commas and semicolons, a trailing comma,
    // both comment styles, a quoted key, and numbers such as .5 and +2.
    const Any any = parsed("// a scene\n"
                           "Scene {\n"
                           "  name = \"One \\\"two\\\"\\n\",\n"
                           "  /* several\n lines */ count = -12.5e1;\n"
                           "  \"odd key\" = true, off = false, none = nil,\n"
                           "  list = (1, Vector3(0, .5, +2), ()), empty = {},\n"
                           "  name = \"last\",\n"
                           "}\n");
    ASSERT_EQ(any.type(), Any::TABLE);
    EXPECT_EQ(any.name(), "Scene");
    // Eight entries are written, but name appears twice, which leaves seven.
    ASSERT_EQ(any.size(), 7);
    // A key given twice keeps its place and its last value.
    EXPECT_EQ(any.table()[0].first, "name");
    EXPECT_EQ(any["name"].string(), "last");
    EXPECT_EQ(any["count"].number(), -125.0);
    EXPECT_EQ(any["count"].line(), 5);
    EXPECT_TRUE(any["odd key"].boolean());
    EXPECT_FALSE(any["off"].boolean());
    EXPECT_EQ(any["none"].type(), Any::NIL);
    const Any& list = any["list"];
    ASSERT_EQ(list.size(), 3);
    EXPECT_EQ(list[1].name(), "Vector3");
    EXPECT_EQ(list[1][1].number(), 0.5);
    EXPECT_EQ(list[2].size(), 0);
    EXPECT_EQ(any["empty"].type(), Any::TABLE);
    EXPECT_FALSE(any.containsKey("missing"));
    EXPECT_EQ(parsed("\"a\\\\b\\t\"").string(), "a\\b\t");
    EXPECT_EQ(parsed("G3D::Thing(1)").name(), "G3D::Thing");
    EXPECT_TRUE(std::isinf(parsed("-inf").number()) && parsed("-inf").number() < 0);
    // Tested with isnan because a NaN compares unequal even to itself.
    EXPECT_TRUE(std::isnan(parsed("nan").number()));
}

TEST(AnyText, RefusesMalformedTextWithItsLine) {
    const struct {
        const char* text;
        const char* line;
    } cases[] = {
        {"", "t.any:1: "},
        {"{ a = 1,\n b = }", "t.any:2: "},
        {"{ a = 1\n b = 2 }", "t.any:2: "},
        {"(1, 2", "t.any:1: "},
        {"{\n a = \"open", "t.any:2: "},
        {"\"bad \\q escape\"", "t.any:1: "},
        {"1 2", "t.any:1: "},
        {"Name", "t.any:1: "},
        {"{ 3 = 1 }", "t.any:1: "},
        {"1.5e", "t.any:1: "},
        {"12abc", "t.any:1: "},
        {"\n\n/* never closed", "t.any:3: "},
        {"-", "t.any:1: "},
        {"@", "t.any:1: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Starts with a known value, so the last check in the loop can show that a refused parse
        // leaves the output as it was.
        Any out(5.0);
        std::string errors;
        EXPECT_FALSE(Any::parse(c.text, "t.any", out, errors));
        // Searching backwards from position 0 can match just at the start, so this is a prefix
        // test.
        EXPECT_EQ(errors.rfind(c.line, 0), 0u) << errors;
        EXPECT_EQ(errors.back(), '\n');
        EXPECT_EQ(out.number(), 5.0);
    }
    // Nesting beyond the limit is refused instead of exhausting the stack.
    const int deep = Any::kMaxDepth + 5;
    std::string nested(size_t(deep), '(');
    nested += std::string(size_t(deep), ')');
    Any out;
    std::string errors;
    EXPECT_FALSE(Any::parse(nested, "t.any", out, errors));
    EXPECT_NE(errors.find("nested"), std::string::npos) << errors;
    // Exactly the limit is still accepted, which fixes the boundary: kMaxDepth levels parse, and
    // more are refused.
    const int fine = Any::kMaxDepth;
    EXPECT_TRUE(Any::parse(std::string(size_t(fine), '(') + std::string(size_t(fine), ')'), "t.any", out, errors));
}

TEST(AnyText, WritesWhatItReadsBack) {
    Any scene(Any::TABLE, "Scene");
    Any list(Any::ARRAY, "");
    // Values that are easy to lose in writing: 0.1 has no exact binary form and needs enough
    // digits to read back equal, and the others cover a large exponent, infinity, escaped
    // characters, a flag and nil.
    list.append(0.1);
    list.append(Any(-1e300));
    list.append(Any(double(INFINITY)));
    list.append(Any("quote \" back \\ line\n"));
    list.append(Any(true));
    list.append(Any());
    scene.set("list", list);
    // A key with a space has to be written in quotes to be read back, and the key "true" below has
    // to return as a key and not as the literal.
    scene.set("odd key", Any(Any::TABLE, ""));
    scene.set("true", Any(false));
    Any inner(Any::TABLE, "Inner");
    inner.set("x", Any(3.0));
    scene.set("inner", inner);
    const std::string text = scene.unparse();
    EXPECT_EQ(parsed(text), scene) << text;

    const std::string path = testing::TempDir() + "anytext-roundtrip.any";
    std::string errors;
    ASSERT_TRUE(scene.save(path, errors)) << errors;
    Any loaded;
    ASSERT_TRUE(Any::load(path, loaded, errors)) << errors;
    // The loaded tree carries the file's path while scene was built in code, so equality must not
    // depend on where a value came from.
    EXPECT_EQ(loaded, scene);
    // Nested values know their source too, not just the root.
    EXPECT_EQ(loaded["inner"].source(), path);
    std::remove(path.c_str());
    // The file was just removed, so loading has to report failure; the save below fails because
    // its folder does not exist.
    EXPECT_FALSE(Any::load(path, loaded, errors));
    EXPECT_FALSE(scene.save(testing::TempDir() + "no-such-folder/x.any", errors));
}

TEST(AnyTableReader, ReadsTypedKeysAndNamesTheLineOfAFault) {
    const Any any = parsed("Light {\n"
                           "  color = Color3(1, 0.5, 0),\n"
                           "  size = 1024,\n"
                           "  uv = Vector2(0.25, 1),\n"
                           "  frame = CFrame(Matrix3(1, 0, 0, 0, 0, -1, 0, 1, 0), Vector3(1, 2, 3)),\n"
                           "  half = 2.5,\n"
                           "  label = 7,\n"
                           "}");
    const AnyTableReader reader(any);
    G3D::Color3 color;
    reader.get("color", color);
    EXPECT_EQ(color.g, 0.5f);
    int size = 0;
    reader.get("size", size);
    EXPECT_EQ(size, 1024);
    G3D::Vector2 uv;
    reader.get("uv", uv);
    EXPECT_EQ(uv.x, 0.25f);
    G3D::CoordinateFrame frame;
    reader.get("frame", frame);
    // The nine numbers fill the matrix row by row, so the sixth, -1, lands at row 1, column 2.
    EXPECT_EQ(frame.rotation[1][2], -1.0f);
    EXPECT_EQ(frame.translation.z, 3.0f);
    // Sends the frame through toAny(), text and parse again, and expects the same value as the
    // entry it was read from.
    EXPECT_EQ(parsed(AnyTableReader::toAny(frame).unparse()), any["frame"]);
    float kept = 9.0f;
    // A missing optional key returns false and leaves the caller's default in place, whereas get()
    // on a missing key throws, as the first fault shows.
    EXPECT_FALSE(reader.getIfPresent("absent", kept));
    EXPECT_EQ(kept, 9.0f);

    const struct {
        const char* key;
        const char* message;
    } faults[] = {{"absent", "t.any:1: Missing key \"absent\""},
                  {"half", "t.any:6: Expected an integer"},
                  {"label", "t.any:7: Expected a value of type string, found number"},
                  {"uv", "t.any:4: Expected Vector3(...), found Vector2"}};
    for (const auto& f : faults) {
        SCOPED_TRACE(f.key);
        try {
            // The requested type decides the fault: 2.5 is read as an int, a Vector2 as a Vector3,
            // and the number 7 as a string. The absent key also goes through the string branch,
            // since its fault comes before any type matters.
            if (std::string(f.key) == "half") {
                int n;
                reader.get(f.key, n);
            } else if (std::string(f.key) == "uv") {
                G3D::Vector3 v;
                reader.get(f.key, v);
            } else {
                std::string s;
                reader.get(f.key, s);
            }
            ADD_FAILURE() << "no error";
        } catch (const Any::ParseError& e) {
            EXPECT_EQ(e.message(), f.message);
        }
    }
    // A reader needs a table, and size is a number. The braces matter: with parentheses the
    // statement would be parsed as the declaration of an array named any.
    EXPECT_THROW(AnyTableReader{any["size"]}, Any::ParseError);
}

} // namespace AnyTextTestCases
