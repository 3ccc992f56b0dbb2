/*
 * Packs layer entries into drag bytes and parses them back under strict limits. The writer and the
 * parser must agree on the order of fields. flaggedLayerUuids joins the steps: it checks the drag
 * with accepts, parses the bytes with read and filters the entries that result.
 */
#include "UI/Palettes/LayersDragPayload.h"

#include "Base/BinaryInput.h"
#include "Base/BinaryOutput.h"

#include <QMimeData>

namespace LayersDragPayload {

namespace {

// A NUL-terminated string no longer than kMaxStringLength; throws EndOfData
// for a string that does not end in time.
std::string readBoundedString(G3D::BinaryInput& input) {
    // The extra byte leaves room for the terminator: 256 characters with their NUL at index 256
    // pass, while 257 characters fail. The scan does not move the read position; readString does
    // that once the end is known.
    const G3D::int64 window = std::min<G3D::int64>(input.remaining(), G3D::int64(kMaxStringLength) + 1);
    const G3D::uint8* start = input.getCArray() + input.getPosition();
    for (G3D::int64 i = 0; i < window; ++i)
        if (start[i] == 0)
            return input.readString();
    throw G3D::BinaryInput::EndOfData();
}

} // namespace

bool read(const QByteArray& payload, std::vector<Entry>& entries) {
    entries.clear();
    std::vector<Entry> parsed;
    try {
        G3D::BinaryInput input(reinterpret_cast<const G3D::uint8*>(payload.constData()), payload.size(),
                               G3D::G3D_LITTLE_ENDIAN, false, false);
        const G3D::uint32 count = input.readUInt32();
        // Checked before reserve, so a false count cannot cause a large allocation. With 14 bytes
        // left a count of 5 is refused, as 5 * 3 = 15; the 64-bit product cannot wrap.
        if (count > kMaxEntries || G3D::int64(count) * G3D::int64(kMinEntryBytes) > input.remaining())
            return false;
        parsed.reserve(count);
        for (G3D::uint32 i = 0; i < count; ++i) {
            Entry e;
            e.panelUuid = readBoundedString(input);
            e.layerUuid = readBoundedString(input);
            const G3D::uint8 flag = input.readUInt8();
            if (flag > 1)
                return false;
            e.selected = flag == 1;
            parsed.push_back(std::move(e));
        }
        if (input.hasMore())
            return false;
    } catch (const G3D::BinaryInput::EndOfData&) {
        return false;
    }
    // Reached only after the whole payload has parsed; the early returns leave entries as cleared
    // at the top.
    entries = std::move(parsed);
    return true;
}

QByteArray write(const std::vector<Entry>& entries) {
    G3D::BinaryOutput output;
    output.writeUInt32(G3D::uint32(entries.size()));
    for (const Entry& e : entries) {
        output.writeString(e.panelUuid);
        output.writeString(e.layerUuid);
        output.writeBool8(e.selected);
    }
    return QByteArray(reinterpret_cast<const char*>(output.getCArray()), qsizetype(output.size()));
}

bool accepts(const QMimeData* data, const QObject* source) {
    return data && source && data->hasFormat(QString::fromLatin1(kMimeType));
}

std::vector<std::string> flaggedLayerUuids(const QMimeData* data, const QObject* source,
                                           const std::string& panelUuid) {
    std::vector<std::string> uuids;
    std::vector<Entry> entries;
    if (!accepts(data, source) || !read(data->data(QString::fromLatin1(kMimeType)), entries))
        return uuids;
    for (const Entry& e : entries)
        if (e.selected && (panelUuid.empty() || e.panelUuid == panelUuid))
            uuids.push_back(e.layerUuid);
    return uuids;
}

} // namespace LayersDragPayload
