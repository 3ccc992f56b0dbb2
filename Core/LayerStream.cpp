// The layer stream: a layer's identity, hierarchy label with attribute text,
// attributes and tiles; older versions are read field by field.

#include "Core/Layer.h"

#include "Base/BinaryInput.h"
#include "Base/BinaryOutput.h"
#include "Base/StringUtils.h"
#include "Core/LayerText.h"
#include "Core/Log.h"
#include "Core/TileArray.h"

#include <vector>

namespace {

// The first versions that hold a field.
constexpr G3D::uint32 kEditableVersion = 2;
constexpr G3D::uint32 kTileMapVersion = 3;
constexpr G3D::uint32 kBlendTypeVersion = 4;

// Attribute text markers appended to the hierarchy label.
constexpr const char* kGroupMarker = " GROUP:{";
constexpr const char* kGroupExpandTrue = " GROUP:{ Expand:True }";
constexpr const char* kGroupExpandFalse = " GROUP:{ Expand:False }";
constexpr const char* kGroupExpandKey = "Expand:True";
constexpr const char* kTextPrefix = " TEXT:";
constexpr const char* kTextMarker = " TEXT:{";
constexpr const char* kRootLabel = "root";

// Smallest stream of one tile map entry: key and has-data byte.
constexpr G3D::int64 kTileEntryMinBytes = 5;

// The four legacy sections in stream order, as the signs their array column
// and row take on the canvas.
struct LegacySection {
    int columnSign;
    int rowSign;
};
constexpr LegacySection kLegacySections[] = {{1, 1}, {-1, -1}, {-1, 1}, {1, -1}};

bool readTileMap(G3D::BinaryInput& input, TileMap& tiles, std::string& error) {
    const G3D::int32 count = input.readInt32();
    if (count <= 0)
        return true;
    if (count > input.remaining() / kTileEntryMinBytes) {
        error += G3D::format("Layer stream: %d tile entries do not fit in the data\n", count);
        return false;
    }
    for (G3D::int32 i = 0; i < count; ++i) {
        const auto key = static_cast<int32_t>(input.readUInt32());
        if (input.readUInt8() == 0)
            continue;
        auto tile = std::make_shared<Tile>(0, Tile::keyX(key), Tile::keyY(key));
        if (!tile->streamIn(input, error))
            return false;
        if (!tile->empty)
            tiles[key] = std::move(tile);
    }
    return true;
}

bool readLegacyTiles(G3D::BinaryInput& input, TileMap& tiles, std::string& error) {
    for (const LegacySection& section : kLegacySections) {
        if (input.readUInt8() == 0)
            continue;
        TileArray array;
        if (!array.streamIn(input, error))
            return false;
        for (int c = 0; c < array.columnCount(); ++c) {
            for (int r = 0; r < array.rowCount(c); ++r) {
                const auto tile = array.tile(c, r);
                if (!tile || tile->empty)
                    continue;
                if (c > Tile::kMaxIndex || r > Tile::kMaxIndex) {
                    error += G3D::format("Layer stream: legacy tile place (%d, %d) is outside the tile range\n", c, r);
                    return false;
                }
                tile->x = section.columnSign * c;
                tile->y = section.rowSign * r;
                tiles[Tile::key(tile->x, tile->y)] = tile;
            }
        }
    }
    return true;
}

// A tile map entry's key and has-data byte ahead of the tile stream.
constexpr G3D::int64 kTileEntryHeadBytes = 4 + 1;

bool endsWith(const std::string& text, char c) { return !text.empty() && text.back() == c; }

} // namespace

void LayerData::streamOutAttributes(std::string& text) const {
    if (type == LayerType::Group) {
        text += groupExpand ? kGroupExpandTrue : kGroupExpandFalse;
    } else if (type == LayerType::Text) {
        text += kTextPrefix;
        if (layerText) {
            layerText->mergeDuplicateParagraphs();
            layerText->streamOut(text);
        }
    }
}

void LayerData::streamInAttributes() {
    if (!endsWith(label, '}'))
        return;
    const size_t group = label.find(kGroupMarker);
    if (group != std::string::npos) {
        type = LayerType::Group;
        groupExpand = label.find(kGroupExpandKey, group) != std::string::npos;
        label.erase(group);
    }
    const size_t text = label.find(kTextMarker);
    if (text != std::string::npos) {
        type = LayerType::Text;
        const std::string json = label.substr(text + std::char_traits<char>::length(kTextPrefix));
        layerText = std::make_shared<LayerText>();
        layerText->streamIn(json);
        logStream() << "streamInAttributes: \"" << json << "\"\n";
        label.erase(text);
    }
}

void Layer::hierarchyLabel(std::string& text) const {
    text = d->label;
    for (auto ancestor = d->parent.lock(); ancestor && ancestor->label() != kRootLabel;
         ancestor = ancestor->parent().lock())
        text = ancestor->label() + kHierarchySeparator + text;
}

bool Layer::streamOut(G3D::BinaryOutput& output, std::string& error) const {
    output.writeUInt32(fileVersion);
    output.writeString(d->uuid);

    std::string attributes;
    d->streamOutAttributes(attributes);
    logStream() << "streamOutAttributes: \"" << attributes << "\"\n";
    std::string label;
    hierarchyLabel(label);
    output.writeString(label + attributes);

    output.writeUInt8(d->visible ? 1 : 0);
    output.writeFloat32(d->opacity);
    output.writeUInt32(static_cast<G3D::uint32>(d->blendType));
    output.writeUInt8(d->editable ? 1 : 0);

    // The tiles are nearly all of the stream and their size is known: room
    // for them is made once instead of by repeated growth.
    output.reserve(output.getPosition() + 4 + tileStreamBytes());
    output.writeUInt32(static_cast<G3D::uint32>(d->tiles.size()));
    for (const auto& [key, tile] : d->tiles) {
        output.writeUInt32(static_cast<G3D::uint32>(key));
        const bool hasData = tile && tile->pixels && !tile->empty;
        output.writeUInt8(hasData ? 1 : 0);
        if (hasData)
            tile->streamOut(output, error);
    }
    return true;
}

G3D::int64 Layer::tileStreamBytes() const {
    G3D::int64 bytes = 0;
    for (const auto& entry : d->tiles) {
        const auto& tile = entry.second;
        bytes += kTileEntryHeadBytes;
        if (tile && tile->pixels && !tile->empty)
            bytes += Tile::kStreamBytes;
    }
    return bytes;
}

bool Layer::streamIn(G3D::BinaryInput& input, std::string& error) {
    try {
        const G3D::uint32 version = input.readUInt32();
        setUuid(input.readString());
        d->label = input.readString();
        d->streamInAttributes();

        d->visible = input.readUInt8() != 0;
        d->opacity = input.readFloat32();
        if (version >= kBlendTypeVersion) {
            const G3D::uint32 blend = input.readUInt32();
            // Later code indexes tables by the mode: an unknown one reads as Normal.
            d->blendType = blend <= static_cast<G3D::uint32>(LayerBlendType::Substract)
                               ? static_cast<LayerBlendType>(blend)
                               : LayerBlendType::Normal;
        }
        if (version >= kEditableVersion)
            d->editable = input.readUInt8() != 0;

        const bool read =
            version >= kTileMapVersion ? readTileMap(input, d->tiles, error) : readLegacyTiles(input, d->tiles, error);
        if (!read)
            return false;
    } catch (const G3D::BinaryInput::EndOfData&) {
        error += "Layer stream: the data ends early\n";
        return false;
    }
    // Layers are read on loader threads beside other panels' loads: the
    // side searches stay on this thread, whose caches still hold the tiles
    // it has just expanded, instead of waking other workers for them.
    generateBoundingBox(false);
    return true;
}
