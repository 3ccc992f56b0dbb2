/*
 * Writes and reads the drag bytes of the timeline: one track uuid, one asset key, or a counted
 * list of track and clip uuid pairs. Each reader clears its output first and leaves it empty when
 * it refuses a payload. The track and clip readers go through BinaryInput and treat running out of
 * data as a refusal, while the asset key is cut from the raw bytes.
 */
#include "UI/Palettes/TimelineDragPayload.h"

#include "Base/BinaryInput.h"
#include "Base/BinaryOutput.h"

namespace TimelineDragPayload {

namespace {

QByteArray bytes(const G3D::BinaryOutput& out)
{
    // Copies the buffer, so the result stays valid after the writer is gone.
    return QByteArray(reinterpret_cast<const char*>(out.getCArray()), qsizetype(out.size()));
}

// A NUL-terminated string of at most kMaxUuidLength bytes; throws EndOfData
// when the bytes end first.
bool readShortString(G3D::BinaryInput& in, std::string& out)
{
    out = in.readString();
    // The length is checked after the read, so out may hold an overlong string on false; callers
    // discard it.
    return out.size() <= kMaxUuidLength;
}

// Each clip entry needs at least its two NULs.
constexpr int64_t kMinClipEntryBytes = 2;

} // namespace

QByteArray writeTrack(const std::string& trackUuid)
{
    G3D::BinaryOutput out;
    out.writeString(trackUuid);
    return bytes(out);
}

bool readTrack(const QByteArray& payload, std::string& trackUuid)
{
    trackUuid.clear();
    try {
        G3D::BinaryInput in(reinterpret_cast<const uint8_t*>(payload.constData()), payload.size(),
                            G3D::G3D_LITTLE_ENDIAN, false, false);
        // Read into a local, so trackUuid stays empty when the string is too long, has bytes after
        // it or ends early.
        std::string uuid;
        if (!readShortString(in, uuid) || in.hasMore())
            return false;
        trackUuid = std::move(uuid);
        return true;
    } catch (const G3D::BinaryInput::EndOfData&) {
        return false;
    }
}

QByteArray writeAssetKey(const std::string& key)
{
    G3D::BinaryOutput out;
    out.writeString(key);
    return bytes(out);
}

bool readAssetKey(const QByteArray& payload, std::string& key)
{
    key.clear();
    const qsizetype end = payload.indexOf('\0');
    const qsizetype length = end < 0 ? payload.size() : end;
    // The closing NUL is optional but must be the last byte: "abc" is accepted with or without it,
    // while "abc", NUL, "d" is refused because end + 1 is 4 and the size 5. An empty key is
    // refused too.
    if (length == 0 || size_t(length) > kMaxAssetKeyLength || (end >= 0 && end + 1 != payload.size()))
        return false;
    key.assign(payload.constData(), size_t(length));
    return true;
}

QByteArray writeClips(const std::vector<ClipEntry>& entries)
{
    G3D::BinaryOutput out;
    out.writeUInt32(uint32_t(entries.size()));
    for (const ClipEntry& entry : entries) {
        out.writeString(entry.trackUuid);
        out.writeString(entry.clipUuid);
    }
    return bytes(out);
}

bool readClips(const QByteArray& payload, std::vector<ClipEntry>& entries)
{
    entries.clear();
    try {
        G3D::BinaryInput in(reinterpret_cast<const uint8_t*>(payload.constData()), payload.size(),
                            G3D::G3D_LITTLE_ENDIAN, false, false);
        const uint32_t count = in.readUInt32();
        // Checked before reserve, so a false count can't cause a large allocation. A payload of 12
        // bytes leaves 8 after the count: 4 entries pass and 5, needing 10, are refused.
        if (count > kMaxClipEntries || int64_t(count) * kMinClipEntryBytes > in.getLength() - in.getPosition())
            return false;
        entries.reserve(count);
        for (uint32_t i = 0; i < count; ++i) {
            ClipEntry entry;
            // The track comes before the clip, as writeClips puts them; swapping the two reads
            // would exchange the uuids without any error.
            if (!readShortString(in, entry.trackUuid) || !readShortString(in, entry.clipUuid)) {
                entries.clear();
                return false;
            }
            entries.push_back(std::move(entry));
        }
        // Bytes after the last entry mean that count and content disagree, so the entries already
        // read are dropped as well.
        if (in.hasMore()) {
            entries.clear();
            return false;
        }
        return true;
    } catch (const G3D::BinaryInput::EndOfData&) {
        entries.clear();
        return false;
    }
}

} // namespace TimelineDragPayload
