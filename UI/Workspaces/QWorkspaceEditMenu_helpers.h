#pragma once
// The Edit menu's clipboard records and the placement of pasted layer data.
// Both records are engine binary streams, little-endian, strings ending in
// NUL: the layer list (a 32-bit count, then per entry the panel uuid, the
// layer uuid and a one-byte selection flag) and the layer data (the same
// head per entry, followed by the layer's stream). The clipboard is outside
// input: a count beyond the limit or beyond what the bytes can hold, a uuid
// longer than any uuid, a layer stream that is refused, or bytes after the
// last entry reject the whole record.

#include <QByteArray>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class Layer;

namespace EditMenuClipboard {

inline constexpr const char* kLayersMime = "application/x-quarvel-layers";
inline constexpr const char* kLayersDataMime = "application/x-quarvel-layers-data";
inline constexpr const char* kStageModelMime = "application/x-quarvel-stage-model";
inline constexpr const char* kStageAttributesMime = "application/x-quarvel-stage-attibutes";

// More entries than any canvas holds layers.
inline constexpr uint32_t kMaxEntries = 4096;
// Braced uuids are 38 bytes; anything much longer is not ours.
inline constexpr size_t kMaxUuidLength = 256;

struct LayerListEntry {
    std::string panelUuid;
    std::string layerUuid;
    uint8_t flag = 0;
};

// False, with entries emptied, for any malformed record.
bool readLayerList(const QByteArray& record, std::vector<LayerListEntry>& entries);
QByteArray writeLayerList(const std::vector<LayerListEntry>& entries);

// The layers of a layer-data record, each read from its own stream; false,
// with layers emptied, for any malformed record.
bool readLayersData(const QByteArray& record, std::vector<std::shared_ptr<Layer>>& layers);

// Where pasted layers go. A pasted label "<group hierarchy label>\\<name>"
// names a group of the canvas (by hierarchy label) or a pasted layer later
// in the record: the layer goes to the top of that group, relabelled <name>.
// Any other layer goes onto the current layer. Fills one reference and one
// into-group flag per layer, in the layers' order.
void placePastedLayers(const std::vector<std::shared_ptr<Layer>>& canvasLayers,
                       std::vector<std::shared_ptr<Layer>>& pasted, const std::string& currentLayerUuid,
                       std::vector<std::string>& references, std::vector<bool>& intoGroup);

} // namespace EditMenuClipboard
