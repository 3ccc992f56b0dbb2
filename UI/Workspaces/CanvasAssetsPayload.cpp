/*
 * Packs a list of entries into a flat byte array and parses such an array back. The reader moves
 * one position through the bytes, checking each length before it copies, and hands over its result
 * only once the whole array has been used up.
 */
#include "UI/Workspaces/CanvasAssetsPayload.h"

#include <cstring>

namespace CanvasAssetsPayload {

namespace {

// Reads one NUL-terminated string starting at pos; false when no NUL comes
// before the end or within maxLength bytes.
bool readString(const char* data, size_t size, size_t& pos, size_t maxLength, std::string& out) {
    // Needs pos <= size, or the subtraction would wrap around.
    const size_t left = size - pos;
    // The extra byte is for the terminator: with a limit of 256, a string of 256 bytes passes when
    // its NUL is at index 256.
    const size_t window = left < maxLength + 1 ? left : maxLength + 1;
    const void* nul = std::memchr(data + pos, '\0', window);
    if (!nul)
        return false;
    const size_t length = size_t(static_cast<const char*>(nul) - (data + pos));
    out.assign(data + pos, length);
    pos += length + 1;
    return true;
}

} // namespace

bool read(const QByteArray& payload, std::vector<Entry>& entries) {
    entries.clear();
    const char* data = payload.constData();
    const size_t size = size_t(payload.size());
    if (size < 4)
        return false;
    const unsigned char* b = reinterpret_cast<const unsigned char*>(data);
    const uint32_t count = uint32_t(b[0]) | (uint32_t(b[1]) << 8) | (uint32_t(b[2]) << 16) | (uint32_t(b[3]) << 24);
    // Checking the count before reserve() bounds the allocation; 3 entries, for example, need at
    // least 6 more bytes.
    size_t pos = 4;
    // Every entry takes at least its two terminators.
    if (count > kMaxEntries || size_t(count) * 2 > size - pos)
        return false;
    std::vector<Entry> parsed;
    parsed.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        Entry e;
        if (!readString(data, size, pos, kMaxTypeNameLength, e.typeName) ||
            !readString(data, size, pos, kMaxPathLength, e.path))
            return false;
        parsed.push_back(std::move(e));
    }
    if (pos != size)
        return false;
    entries = std::move(parsed);
    return true;
}

// Limits aren't checked here: a list above kMaxEntries is written, but read() rejects it. An empty
// list becomes four zero bytes, which read() accepts.
QByteArray write(const std::vector<Entry>& entries) {
    QByteArray out;
    const uint32_t count = uint32_t(entries.size());
    for (int shift = 0; shift < 32; shift += 8)
        out.append(char((count >> shift) & 0xff));
    for (const Entry& e : entries) {
        out.append(e.typeName.data(), qsizetype(e.typeName.size()));
        out.append('\0');
        out.append(e.path.data(), qsizetype(e.path.size()));
        out.append('\0');
    }
    return out;
}

} // namespace CanvasAssetsPayload
