/*
 * Carries PSD layer records through the answer's writer and reader and checks that they arrive
 * unchanged or that the bytes are refused. The records come from a real file or are built around a
 * chosen text engine tree; answerOf turns them into bytes and readBack takes those in. Bounds are
 * tried at the last accepted value and one past it. Damage is tried by overwriting fields at
 * offsets counted back from the end, and by cutting the answer short at each length.
 */
#include "Base/PsdLayersAnswer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using G3D::PsdLayerRecords::Layers;
using G3D::PsdLayerRecords::Record;
namespace Answer = G3D::PsdLayersAnswer;

// Joins the pieces the writer hands to its callback, in order, into one buffer. The callback
// returns true throughout, so the writer never meets a failing receiver here.
std::vector<uint8_t> answerOf(const Layers& layers) {
    std::vector<uint8_t> bytes;
    const bool written = Answer::write(true, layers, "", "", [&](const void* data, size_t size) {
        const auto* at = static_cast<const uint8_t*>(data);
        bytes.insert(bytes.end(), at, at + size);
        return true;
    });
    EXPECT_TRUE(written);
    return bytes;
}

bool readBack(const std::vector<uint8_t>& bytes, Answer::Answer& answer) {
    return Answer::read(bytes.data(), bytes.size(), 1 << 20, answer);
}

// One empty record whose text engine tree is engine.
Layers withEngine(PTValue engine) {
    Layers layers;
    layers.header.width = layers.header.height = 4;
    Record record;
    record.text.emplace();
    record.text->transform[4] = 12.5;
    record.text->engineGiven = true;
    record.text->engine = std::move(engine);
    layers.records.push_back(std::move(record));
    return layers;
}

// Only the dictionaries count as levels: nested(2) is {"A": {"A": "1"}}, and nested(0) is the bare
// string. The tree is wrapped from the inside outwards, so building it needs no recursion.
PTValue nested(int levels) {
    PTValue node = PTValue::makeString("1");
    for (int i = 0; i < levels; ++i)
        node = PTValue::makeDict({{"A", node}});
    return node;
}

std::string fixture(const std::string& name) { return std::string(QUARVEL_SOURCE_DIR) + "/tests/fixtures/psd/" + name; }

} // namespace

TEST(PsdLayersAnswerTest, TextLayerOfARealFileCrossesWhole) {
    G3D::PsdFile::FileSource file(fixture("ag-psd-text.psd"));
    Layers layers;
    std::string errors, log;
    ASSERT_TRUE(G3D::PsdLayerRecords::read(file, 1 << 20, layers, errors, log)) << errors;
    EXPECT_EQ(errors, "");
    Answer::Answer answer;
    ASSERT_TRUE(readBack(answerOf(layers), answer));
    ASSERT_EQ(answer.records.size(), layers.records.size());
    int texts = 0;
    for (size_t i = 0; i < layers.records.size(); ++i) {
        const auto& sent = layers.records[i].text;
        const auto& taken = answer.records[i].text;
        // Stops the test on a mismatch, since taken is dereferenced below.
        ASSERT_EQ(bool(sent), bool(taken)) << i;
        if (!sent)
            continue;
        ++texts;
        // Compares the transform bit for bit, without rounding tolerance.
        EXPECT_EQ(std::memcmp(sent->transform, taken->transform, sizeof sent->transform), 0);
        EXPECT_TRUE(taken->resourcesGiven && taken->engineGiven);
        EXPECT_EQ(taken->resources, sent->resources);
        EXPECT_EQ(taken->engine, sent->engine);
        // The trees are the engine data's, not empty shells.
        EXPECT_NE(taken->engine.dictionary.at("Editor").dictionary.at("Text").string.find("Hi there"),
                  std::string::npos);
        EXPECT_FALSE(taken->resources.dictionary.at("FontSet").array.empty());
    }
    // Without this count the loop would also pass on a file in which no text layer was found.
    EXPECT_EQ(texts, 1);
}

TEST(PsdLayersAnswerTest, TreesBeyondTheirBoundsAreRefused) {
    // An array of empty nodes, nodes in all; each sender's tree is gone
    // before the answer is read, so that only one is held at a time.
    const auto wide = [](uint64_t nodes) {
        PTValue array;
        array.kind = PTValue::Array;
        // The array is a node itself, so it gets one element fewer than the total asked for.
        array.array.resize(size_t(nodes - 1));
        return array;
    };
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        bool taken;
    };
    std::vector<Case> cases;
    cases.push_back({"deepest", answerOf(withEngine(nested(Answer::kMaxTreeDepth))), true});
    cases.push_back({"one level deeper", answerOf(withEngine(nested(Answer::kMaxTreeDepth + 1))), false});
    cases.push_back({"all the nodes", answerOf(withEngine(wide(G3D::PsdTypeTool::kMaxNodes))), true});
    {
        // One node more, in a second layer's text.
        Layers two = withEngine(wide(G3D::PsdTypeTool::kMaxNodes));
        // The second layer's tree is a single default node. Each tree is within the bound alone;
        // the refusal shows that nodes are counted over the whole answer, not per record.
        two.records.push_back(withEngine(PTValue()).records[0]);
        cases.push_back({"one node more", answerOf(two), false});
    }
    for (const Case& c : cases) {
        Answer::Answer answer;
        EXPECT_EQ(readBack(c.bytes, answer), c.taken) << c.what;
    }
    Answer::Answer answer;
    // Relies on the deepest accepted tree being the first case.
    ASSERT_TRUE(readBack(cases[0].bytes, answer));
    EXPECT_EQ(answer.records.at(0).text->engine, nested(Answer::kMaxTreeDepth));
    EXPECT_EQ(answer.records.at(0).text->transform[4], 12.5);
}

TEST(PsdLayersAnswerTest, DamagedTextRecordsAreRefused) {
    // The engine tree {"A": "", "B": ""}; the answer ends with its last
    // entry, the record's pixel count (8 bytes) and the end mark (4).
    const std::vector<uint8_t> good =
        answerOf(withEngine(PTValue::makeDict({{"A", PTValue::makeString("")}, {"B", PTValue::makeString("")}})));
    const size_t tail = 12;
    const size_t entry = 4 + 1 + 1 + 4; // key length, key, kind, string length
    const size_t tree = 1 + 4 + 2 * entry;
    // With entries of 10 bytes the tree takes 1 + 4 + 20 = 25, so its kind byte lies 37 bytes
    // before the end. Counting from the back keeps the offset independent of what precedes the
    // tree.
    const size_t at = good.size() - tail - tree;
    Answer::Answer answer;
    ASSERT_TRUE(readBack(good, answer));
    // Proves that the offset hits the tree's kind byte; otherwise the cases below would damage
    // other fields than they name.
    ASSERT_EQ(good[at], uint8_t(PTValue::Dictionary));
    struct Case {
        const char* what;
        size_t offset;
        std::vector<uint8_t> bytes;
    };
    // The first entry starts at at + 5, after kind and count. The second key's letter is then at
    // at + 5 + 10 + 4 = at + 19, where writing A over B makes the repeat.
    const std::vector<Case> cases = {
        {"unknown kind", at, {4}},
        {"count past the end", at + 1, {0xFF, 0xFF, 0xFF, 0xFF}},
        {"repeated key", at + 5 + entry + 4, {'A'}},
        {"string past the end", at + 5 + 4 + 1 + 1, {0xFF, 0xFF, 0xFF, 0x7F}},
        {"resources flag not 0 or 1", at - 2, {2}},
    };
    for (const Case& c : cases) {
        // Starts from a fresh good copy, so that one field alone is wrong and the length stays the
        // same.
        std::vector<uint8_t> bad = good;
        std::memcpy(bad.data() + c.offset, c.bytes.data(), c.bytes.size());
        EXPECT_FALSE(readBack(bad, answer)) << c.what;
    }
    // Tries each proper prefix, from the empty one, whose data pointer may be null, to the answer
    // lacking its last byte.
    for (size_t size = 0; size < good.size(); ++size) {
        const std::vector<uint8_t> cut(good.begin(), good.begin() + size);
        EXPECT_FALSE(readBack(cut, answer)) << size;
    }
}
