#pragma once
// The asset libraries' drag payload "application/x-quarvel-assets": a
// little-endian unsigned 32-bit entry count, then per entry the type name
// and the entry's full path, each a NUL-terminated string. The payload comes from a drag
// and is untrusted: every string must end before the bytes do and stay
// within its length limit, the count is capped and must fit the bytes left,
// and nothing may follow the last entry. Any fault rejects the whole payload.

#include <QByteArray>

#include <climits>

#include <string>
#include <vector>

namespace CanvasAssetsPayload {

inline constexpr const char* kMimeType = "application/x-quarvel-assets";
// More entries than any library selection holds.
inline constexpr unsigned kMaxEntries = 4096;
// Type names are short; anything longer is not ours.
inline constexpr size_t kMaxTypeNameLength = 256;
// A library file's path may be as long as the system allows, and no longer.
inline constexpr size_t kMaxPathLength = PATH_MAX;

struct Entry {
    std::string typeName;
    // The asset's key in the application's asset map: its full path.
    std::string path;
};

// False, with entries emptied, for any malformed payload.
bool read(const QByteArray& payload, std::vector<Entry>& entries);
QByteArray write(const std::vector<Entry>& entries);

} // namespace CanvasAssetsPayload
