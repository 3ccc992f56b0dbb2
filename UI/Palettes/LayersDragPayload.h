#pragma once
// The layers drag payload "application/x-quarvel-layers": a little-endian
// unsigned 32-bit entry count, then per entry the panel uuid and the layer
// uuid (NUL-terminated strings) and the selection flag (one byte, 0 or 1).
//
// A payload comes from a drag and is untrusted: it is taken only from a drag
// started inside this application, the count is capped and must fit the
// bytes left, every string must end before the bytes do and stay within its
// length limit, a flag byte must be 0 or 1, and nothing may follow the last
// entry. Any fault rejects the whole payload.

#include <QByteArray>

#include <string>
#include <vector>

class QMimeData;
class QObject;

namespace LayersDragPayload {

inline constexpr const char* kMimeType = "application/x-quarvel-layers";
// Above the most layers a canvas may hold, with room for stale keys.
inline constexpr unsigned kMaxEntries = 4096;
// Braced uuids are 38 bytes; anything much longer is not ours.
inline constexpr size_t kMaxStringLength = 256;
// Two terminators and the flag.
inline constexpr size_t kMinEntryBytes = 3;

struct Entry {
    std::string panelUuid;
    std::string layerUuid;
    bool selected = false;

    bool operator==(const Entry&) const = default;
};

// False, with entries emptied, for any malformed payload.
bool read(const QByteArray& payload, std::vector<Entry>& entries);
// The count written is the number of entries written.
QByteArray write(const std::vector<Entry>& entries);

// True when the data carries layers and the drag was started inside this
// application (a non-null source).
bool accepts(const QMimeData* data, const QObject* source);
// The layer uuids of the flagged entries of a payload that accepts() took
// and read() parsed; with panelUuid non-empty only entries of that panel.
// Empty for a refused or malformed payload.
std::vector<std::string> flaggedLayerUuids(const QMimeData* data, const QObject* source,
                                           const std::string& panelUuid);

} // namespace LayersDragPayload
