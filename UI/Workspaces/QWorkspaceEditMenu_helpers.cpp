/*
 * Marks clipboard data as this program's own, turns a layer-data record into fresh layers and
 * works out where pasted layers go. Parsing is all or nothing: the small readers throw the
 * stream's own end-of-data exception for a bad head or count, and readLayersData turns that, like
 * a real end of data, into false. Placement then works on the parsed layers, relabels them in
 * place and relies on the order they had in the record.
 */
#include "UI/Workspaces/QWorkspaceEditMenu_helpers.h"

#include "Base/BinaryInput.h"
#include "Core/Layer.h"

#include <QMimeData>

#include <map>

namespace EditMenuClipboard {

namespace {

// The smallest entry: two empty strings and the flag.
constexpr size_t kMinEntryBytes = 3;

// Reads past the entry head; a uuid longer than the limit is refused.
void skipHead(G3D::BinaryInput& input) {
    for (int i = 0; i < 2; ++i)
        if (input.readString().size() > kMaxUuidLength)
            throw G3D::BinaryInput::EndOfData();
    input.readUInt8();
}

// The count, checked against the limit and the bytes that remain.
uint32_t readCount(G3D::BinaryInput& input) {
    const uint32_t count = input.readUInt32();
    const int64_t left = input.getLength() - input.getPosition();
    // The product is taken in 64 bits so that it cannot wrap. A count of 100 needs at least 300
    // bytes still unread; checking this first bounds the loop before any layer is created.
    if (count > kMaxEntries || int64_t(count) * int64_t(kMinEntryBytes) > left)
        throw G3D::BinaryInput::EndOfData();
    return count;
}

G3D::BinaryInput inputOf(const QByteArray& record) {
    return G3D::BinaryInput(reinterpret_cast<const G3D::uint8*>(record.constData()), record.size(),
                            G3D::G3D_LITTLE_ENDIAN, false, false);
}

} // namespace

void markOwnData(QMimeData& data) { data.setData(QString::fromLatin1(kOwnerMime), QByteArray(kOwnerMark)); }

bool isOwnData(const QMimeData* data) {
    return data && data->hasFormat(QString::fromLatin1(kOwnerMime)) &&
           data->data(QString::fromLatin1(kOwnerMime)) == QByteArray(kOwnerMark);
}

bool readLayersData(const QByteArray& record, std::vector<std::shared_ptr<Layer>>& layers) {
    layers.clear();
    std::vector<std::shared_ptr<Layer>> parsed;
    try {
        G3D::BinaryInput input = inputOf(record);
        const uint32_t count = readCount(input);
        for (uint32_t i = 0; i < count; ++i) {
            skipHead(input);
            auto layer = std::make_shared<Layer>();
            std::string error;
            if (!layer->streamIn(input, error))
                return false;
            // A fresh uuid keeps the pasted layer distinct from its source and from an earlier
            // paste of the same record.
            layer->generateNewUuid();
            parsed.push_back(std::move(layer));
        }
        if (input.hasMore())
            return false;
    } catch (const G3D::BinaryInput::EndOfData&) {
        return false;
    }
    layers = std::move(parsed);
    return true;
}

void placePastedLayers(const std::vector<std::shared_ptr<Layer>>& canvasLayers,
                       std::vector<std::shared_ptr<Layer>>& pasted, const std::string& currentLayerUuid,
                       std::vector<std::string>& references, std::vector<bool>& intoGroup) {
    std::map<std::string, std::shared_ptr<Layer>> byLabel;
    for (const std::shared_ptr<Layer>& layer : canvasLayers) {
        std::string label;
        layer->hierarchyLabel(label);
        byLabel[label] = layer;
    }
    const std::string separator = Layer::kHierarchySeparator;
    // The defaults, which stay for a label without a separator or with an unknown parent.
    references.assign(pasted.size(), currentLayerUuid);
    intoGroup.assign(pasted.size(), true);
    // From the last to the first, so that a layer can go into a pasted group
    // that comes after it in the record.
    for (size_t i = pasted.size(); i-- > 0;) {
        const std::shared_ptr<Layer>& layer = pasted[i];
        const std::string label = layer->label();
        // Registered under its full label before any relabelling, so earlier entries can still
        // find it; it also takes precedence over a canvas layer of the same label.
        byLabel[label] = layer;
        // The last separator counts: with groups A and B nested, the parent label holds both and
        // only the final name is left to the layer.
        const size_t cut = label.rfind(separator);
        if (cut == std::string::npos)
            continue;
        const auto parent = byLabel.find(label.substr(0, cut));
        if (parent == byLabel.end())
            continue;
        references[i] = parent->second->uuid();
        layer->setLabel(label.substr(cut + separator.size()));
    }
}

} // namespace EditMenuClipboard
