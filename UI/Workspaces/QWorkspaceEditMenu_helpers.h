#pragma once
// The Edit menu's layer-data record and the placement of pasted layers. The
// record is an engine binary stream, little-endian, strings ending in NUL: a
// 32-bit count, then per entry the panel uuid, the layer uuid, a one-byte
// flag and the layer's stream. (The layer list the menu also copies is the
// layers palette's drag payload, LayersDragPayload.) The clipboard is outside
// input: a count beyond the limit or beyond what the bytes can hold, a uuid
// longer than any uuid, a layer stream that is refused, or bytes after the
// last entry reject the whole record.

#include <QByteArray>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class Layer;
class QMimeData;

namespace EditMenuClipboard {

inline constexpr const char* kLayersDataMime = "application/x-quarvel-layers-data";
inline constexpr const char* kStageModelMime = "application/x-quarvel-stage-model";
inline constexpr const char* kStageAttributesMime = "application/x-quarvel-stage-attibutes";

// Our record formats are taken from the clipboard only beside this
// program's mark, which every running copy of the program writes with them
// and other programs do not: another program's data offers its images and
// text alone. Whichever copy wrote them, the records are outside input to
// the copy that reads them: every count and length is checked, and the
// panels and layers a layer list names are taken only where this copy's
// project holds them.
inline constexpr const char* kOwnerMime = "application/x-quarvel-clipboard-owner";
inline constexpr const char* kOwnerMark = "Quarvel clipboard records";
void markOwnData(QMimeData& data);
bool isOwnData(const QMimeData* data);

// More entries than any canvas holds layers.
inline constexpr uint32_t kMaxEntries = 4096;
// Braced uuids are 38 bytes; anything much longer is not ours.
inline constexpr size_t kMaxUuidLength = 256;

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
