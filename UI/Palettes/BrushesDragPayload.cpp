/*
 * Packs one uuid into a drag payload and parses payloads back into a map, all or nothing.
 */
#include "UI/Palettes/BrushesDragPayload.h"

#include "Base/BinaryInput.h"
#include "Base/BinaryOutput.h"

#include <QMimeData>

namespace BrushesDragPayload {

QByteArray write(const std::string& uuid) {
    G3D::BinaryOutput output;
    output.writeUInt32(1);
    output.writeString(uuid);
    output.writeBool8(true);
    return QByteArray(reinterpret_cast<const char*>(output.getCArray()), qsizetype(output.size()));
}

bool read(const QByteArray& payload, Entries& entries) {
    entries.clear();
    try {
        G3D::BinaryInput input(reinterpret_cast<const G3D::uint8*>(payload.constData()), payload.size(),
                               G3D::G3D_LITTLE_ENDIAN, false, false);
        // The check below doubles the count in 64 bits, as 2147483648 would double to 0 in 32
        // bits. A single "CURRENT" entry leaves 9 bytes after the count, against the 2 required.
        const G3D::uint32 count = input.readUInt32();
        // Every entry takes at least its terminator and its flag.
        if (G3D::int64(count) * 2 > input.getLength() - input.getPosition())
            return false;
        // Entries are gathered apart, so a fault midway leaves the caller's map empty, not half
        // filled.
        Entries parsed;
        for (G3D::uint32 i = 0; i < count; ++i) {
            // The uuid is read in its own statement because an assignment evaluates its right side
            // first, which would read the flag before the string.
            std::string uuid = input.readString();
            parsed[std::move(uuid)] = input.readBool8();
        }
        if (input.getPosition() != input.getLength())
            return false;
        entries = std::move(parsed);
        return true;
    } catch (const G3D::BinaryInput::EndOfData&) {
        return false;
    }
}

bool isBrushesDrag(const QMimeData* data, const QObject* source) {
    return data && source && data->hasFormat(QLatin1String(kMimeType));
}

Entries read(const QMimeData* data, const QObject* source) {
    Entries entries;
    // The result can be ignored, since a failed read leaves entries empty.
    if (isBrushesDrag(data, source))
        read(data->data(QLatin1String(kMimeType)), entries);
    return entries;
}

} // namespace BrushesDragPayload
