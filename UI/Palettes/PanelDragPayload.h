#pragma once
// The drag payloads of panels ("application/x-quarvel-panels") and of
// deleted panels ("application/x-quarvel-waste-panels"): a little-endian
// unsigned 32-bit entry count, then per entry a NUL-terminated uuid and one
// flag byte (written as 1). A payload comes from a drag and is untrusted:
// the count is capped and must fit the bytes left, every uuid must end before
// the bytes do and stay short, and nothing may follow the last entry. Any
// fault rejects the whole payload.

#include <QByteArray>

#include <string>
#include <vector>

namespace PanelDragPayload {

inline constexpr const char* kPanelsMimeType = "application/x-quarvel-panels";
inline constexpr const char* kWastePanelsMimeType = "application/x-quarvel-waste-panels";
// More entries than any project holds panels.
inline constexpr unsigned kMaxEntries = 100000;
// Braced uuids are 38 bytes; anything much longer is not ours.
inline constexpr size_t kMaxUuidLength = 64;

struct Entry {
    std::string uuid;
    bool flag = true;
};

QByteArray write(const std::vector<std::string>& uuids);
// False, with entries emptied, for any malformed payload.
bool read(const QByteArray& payload, std::vector<Entry>& entries);
// The uuids whose flag is set, in payload order; empty for a bad payload.
std::vector<std::string> flaggedUuids(const QByteArray& payload);
// Every uuid, flags not looked at; empty for a bad payload.
std::vector<std::string> allUuids(const QByteArray& payload);

} // namespace PanelDragPayload
