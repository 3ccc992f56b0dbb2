/*
 * Builds layer records in memory and checks the two clipboard helpers that paste depends on. One
 * test streams real layers into a record and reads it back whole, cut short, extended and damaged
 * by hand, so the reader's refusals are compared with a record known to be good. The other hands
 * layers with chosen labels to the placement helper and compares the reference uuid and the label
 * left on each. Neither test touches the system clipboard or opens a project.
 */
#include "UI/Workspaces/QWorkspaceEditMenu_helpers.h"

#include "Base/BinaryOutput.h"
#include "Core/Layer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace QWorkspaceEditMenuHelpersTestCases {

using namespace EditMenuClipboard;

namespace {

QByteArray bytesOf(const G3D::BinaryOutput& output) {
    QByteArray bytes(qsizetype(output.size()), '\0');
    output.commit(reinterpret_cast<G3D::uint8*>(bytes.data()));
    return bytes;
}

// A layer-data record of the given layers, as the layer cut writes it.
QByteArray layersData(const std::vector<std::shared_ptr<Layer>>& layers) {
    // The record is a 32-bit layer count, then for each layer a panel string, its uuid, one byte
    // and the layer's own stream. A change to this order must be made in the reader too.
    G3D::BinaryOutput output;
    output.writeUInt32(uint32_t(layers.size()));
    for (const auto& layer : layers) {
        output.writeString("{panel}");
        output.writeString(layer->uuid());
        output.writeUInt8(1);
        std::string error;
        layer->streamOut(output, error);
    }
    return bytesOf(output);
}

} // namespace

TEST(QWorkspaceEditMenuHelpersTest, LayersDataGivesNewLayersAndRefusesDamagedStreams) {
    auto a = std::make_shared<Layer>("Ink", LayerType::Bitmap);
    // The pixel's fourth channel is written before the bounding box is generated, so that the box
    // is computed from a layer with content.
    a->getPixel(1, 1, true, true)[3] = 255;
    a->generateBoundingBox();
    auto b = std::make_shared<Layer>("Notes", LayerType::Text);
    const QByteArray record = layersData({a, b});
    std::vector<std::shared_ptr<Layer>> layers;
    ASSERT_TRUE(readLayersData(record, layers));
    ASSERT_EQ(layers.size(), 2u);
    EXPECT_EQ(layers[0]->label(), "Ink");
    // The record holds a's uuid, but the layer read back gets another, so it can stand beside the
    // original in one canvas.
    EXPECT_NE(layers[0]->uuid(), a->uuid());
    EXPECT_EQ(layers[1]->type(), LayerType::Text);

    // Cutting at 4 keeps just the count, which still promises two layers; cutting one byte off the
    // end spoils the last layer alone.
    for (qsizetype cut : {qsizetype(4), qsizetype(20), record.size() / 2, record.size() - 1}) {
        // The list starts with a layer in it, so finding it empty afterwards shows that a failed
        // read clears it.
        layers = {a};
        EXPECT_FALSE(readLayersData(record.left(cut), layers)) << cut;
        EXPECT_TRUE(layers.empty()) << cut;
    }
    // Bytes left over after the last layer make the whole record invalid.
    EXPECT_FALSE(readLayersData(record + QByteArray(3, '\0'), layers));

    // The lengths are passed explicitly because the literals hold zero bytes, which would
    // otherwise end them early. In the first damaged count, 10 00 00 00 is 16 in little-endian
    // order, with only nine bytes behind it.
    const std::pair<const char*, QByteArray> malformed[] = {
        {"empty", QByteArray()},
        {"count beyond the bytes", QByteArray("\x10\x00\x00\x00{a}\0{1}\0\x01", 13)},
        {"count beyond the limit", QByteArray("\xff\xff\xff\x7f", 4) + QByteArray(64, '\0')},
        {"uuid without its end", QByteArray("\x01\x00\x00\x00{a}{1}", 10)},
        {"uuid too long", QByteArray("\x01\x00\x00\x00", 4) + QByteArray(300, 'x') + record.mid(4)},
    };
    for (const auto& [name, bytes] : malformed) {
        EXPECT_FALSE(readLayersData(bytes, layers)) << name;
        EXPECT_TRUE(layers.empty()) << name;
    }
    // A count of zero is a valid record with no layers, unlike an empty byte array, which is
    // refused above.
    ASSERT_TRUE(readLayersData(QByteArray("\0\0\0\0", 4), layers));
    EXPECT_TRUE(layers.empty());
}

TEST(QWorkspaceEditMenuHelpersTest, PastedLayersGoIntoTheGroupTheirLabelNames) {
    auto root = std::make_shared<Layer>("root", LayerType::Group);
    auto group = std::make_shared<Layer>("Characters", LayerType::Group);
    const std::vector<std::shared_ptr<Layer>> canvas = {group};
    // Inputs and expectations for one placement call. The escaped literals put two backslashes in
    // the label, so the part before them names a group and the part after them is the new label.
    struct Row {
        std::vector<std::string> labels;
        // Expected reference per layer: "current", "group", or an index of
        // the pasted layers; and the label afterwards.
        std::vector<std::string> references;
        std::vector<std::string> after;
    };
    const Row rows[] = {
        {{"Plain"}, {"current"}, {"Plain"}},
        {{"Characters\\\\Hero"}, {"group"}, {"Hero"}},
        {{"Missing\\\\Hero"}, {"current"}, {"Missing\\\\Hero"}},
        // A pasted group later in the record takes the layer before it.
        {{"Props\\\\Lamp", "Props"}, {"1", "current"}, {"Lamp", "Props"}},
        // The last separator decides.
        {{"Characters\\\\Hero\\\\Cape"}, {"current"}, {"Characters\\\\Hero\\\\Cape"}},
    };
    for (const Row& row : rows) {
        std::vector<std::shared_ptr<Layer>> pasted;
        for (const std::string& label : row.labels)
            pasted.push_back(std::make_shared<Layer>(label, LayerType::Bitmap));
        std::vector<std::string> references;
        std::vector<bool> intoGroup;
        placePastedLayers(canvas, pasted, "{current}", references, intoGroup);
        ASSERT_EQ(references.size(), pasted.size());
        for (size_t i = 0; i < pasted.size(); ++i) {
            SCOPED_TRACE(row.labels[i]);
            const std::string& want = row.references[i];
            // A number such as "1" is turned into an index, here the uuid of pasted[1]; uuids are
            // known only once the layers exist, so the rows cannot hold them.
            const std::string expected = want == "current" ? "{current}"
                                         : want == "group" ? group->uuid()
                                                           : pasted[std::stoul(want)]->uuid();
            EXPECT_EQ(references[i], expected);
            // The flag is expected to be true in all rows, including those that fall back to the
            // current reference.
            EXPECT_TRUE(intoGroup[i]);
            EXPECT_EQ(pasted[i]->label(), row.after[i]);
        }
    }
}

} // namespace QWorkspaceEditMenuHelpersTestCases
