#pragma once
// The drag payload of stage entries inside the outliner
// ("application/x-quarvel-stageEntries"): a little-endian unsigned 32-bit
// count, then that many NUL-terminated entry uuids in selection order. Any
// program can put this format into a drag, so the reader trusts nothing:
// the count is capped and must fit the bytes left, every uuid must end
// before the bytes do and stay short, and nothing may follow the last uuid.
// Any fault rejects the whole payload.

#include <QByteArray>

#include <deque>
#include <string>

namespace StageEntriesDragPayload {

inline constexpr const char* kMimeType = "application/x-quarvel-stageEntries";
// Far more entries than a stage holds (the stage stream refuses above 16384).
inline constexpr unsigned kMaxEntries = 65536;
// Braced uuids are 38 bytes; anything much longer is not ours.
inline constexpr size_t kMaxUuidLength = 64;

QByteArray write(const std::deque<std::string>& uuids);
// False, with uuids emptied, for any malformed payload.
bool read(const QByteArray& payload, std::deque<std::string>& uuids);

} // namespace StageEntriesDragPayload
