/*
 * Turns lists of uuids into drag bytes and back. The reader checks the count before it reserves
 * memory, then takes the entries one by one, and both uuid getters go through it, so they share
 * its all-or-nothing result.
 */
#include "UI/Palettes/PanelDragPayload.h"

#include "Base/BinaryInput.h"
#include "Base/BinaryOutput.h"

namespace PanelDragPayload {

namespace {

// A NUL-terminated string of at most kMaxUuidLength bytes; throws EndOfData
// when the bytes end first.
bool readShortString(G3D::BinaryInput& in, std::string& out)
{
    out = in.readString();
    return out.size() <= kMaxUuidLength;
}

// Each entry needs at least its NUL and its flag byte.
constexpr int64_t kMinEntryBytes = 2;

// The product is taken in 64 bits so it cannot wrap. With 5 bytes left a count of 3 fails, since 3
// * 2 = 6.
bool readCount(G3D::BinaryInput& in, unsigned& count, int64_t minEntryBytes)
{
    count = in.readUInt32();
    return count <= kMaxEntries && int64_t(count) * minEntryBytes <= in.getLength() - in.getPosition();
}

} // namespace

QByteArray write(const std::vector<std::string>& uuids)
{
    G3D::BinaryOutput out;
    out.writeUInt32(uint32_t(uuids.size()));
    for (const std::string& uuid : uuids) {
        out.writeString(uuid);
        out.writeUInt8(1);
    }
    // QByteArray copies the bytes here, so the result outlives the local output buffer.
    return QByteArray(reinterpret_cast<const char*>(out.getCArray()), qsizetype(out.size()));
}

bool read(const QByteArray& payload, std::vector<Entry>& entries)
{
    entries.clear();
    try {
        G3D::BinaryInput in(reinterpret_cast<const uint8_t*>(payload.constData()), payload.size(), G3D::G3D_LITTLE_ENDIAN,
                            false, false);
        unsigned count = 0;
        // Nothing has been added yet, so entries is still empty on this return; the later exits
        // must clear it themselves.
        if (!readCount(in, count, kMinEntryBytes))
            return false;
        entries.reserve(count);
        for (unsigned i = 0; i < count; ++i) {
            Entry entry;
            if (!readShortString(in, entry.uuid)) {
                entries.clear();
                return false;
            }
            entry.flag = in.readUInt8() != 0;
            entries.push_back(std::move(entry));
        }
        if (in.hasMore()) {
            entries.clear();
            return false;
        }
        // Reached only when the last flag byte was also the last byte of the payload.
        return true;
    } catch (const G3D::BinaryInput::EndOfData&) {
        entries.clear();
        return false;
    }
}

std::vector<std::string> flaggedUuids(const QByteArray& payload)
{
    std::vector<Entry> entries;
    std::vector<std::string> out;
    if (read(payload, entries)) {
        for (Entry& entry : entries) {
            // The entries are local to this call, so their strings can be moved out.
            if (entry.flag)
                out.push_back(std::move(entry.uuid));
        }
    }
    return out;
}

std::vector<std::string> allUuids(const QByteArray& payload)
{
    std::vector<Entry> entries;
    std::vector<std::string> out;
    if (read(payload, entries)) {
        for (Entry& entry : entries)
            out.push_back(std::move(entry.uuid));
    }
    return out;
}

} // namespace PanelDragPayload
