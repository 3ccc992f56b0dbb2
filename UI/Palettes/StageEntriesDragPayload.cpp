/*
 * Packs stage entry uuids into drag bytes and unpacks them again in the same order, count first,
 * clearing the output on each failure so that a caller never gets a partial list.
 */
#include "UI/Palettes/StageEntriesDragPayload.h"

#include "Base/BinaryInput.h"
#include "Base/BinaryOutput.h"

namespace StageEntriesDragPayload {

namespace {

// Each uuid needs at least its NUL.
constexpr int64_t kMinEntryBytes = 1;

} // namespace

QByteArray write(const std::deque<std::string>& uuids) {
    G3D::BinaryOutput out;
    out.writeUInt32(uint32_t(uuids.size()));
    for (const std::string& uuid : uuids)
        out.writeString(uuid);
    // QByteArray copies the bytes, so the result outlives the local writer.
    return QByteArray(reinterpret_cast<const char*>(out.getCArray()), qsizetype(out.size()));
}

bool read(const QByteArray& payload, std::deque<std::string>& uuids) {
    uuids.clear();
    try {
        G3D::BinaryInput in(reinterpret_cast<const uint8_t*>(payload.constData()), payload.size(),
                            G3D::G3D_LITTLE_ENDIAN, false, false);
        const unsigned count = in.readUInt32();
        // Checked before the loop: a payload of 10 bytes leaves 6 after the count, so a count of 7
        // is refused. The list is still empty here and needs no clearing.
        if (count > kMaxEntries || int64_t(count) * kMinEntryBytes > in.getLength() - in.getPosition())
            return false;
        for (unsigned i = 0; i < count; ++i) {
            std::string uuid = in.readString();
            if (uuid.size() > kMaxUuidLength) {
                uuids.clear();
                return false;
            }
            uuids.push_back(std::move(uuid));
        }
        if (in.hasMore()) {
            uuids.clear();
            return false;
        }
        return true;
    } catch (const G3D::BinaryInput::EndOfData&) {
        // The bytes can end midway, after some uuids were already added.
        uuids.clear();
        return false;
    }
}

} // namespace StageEntriesDragPayload
