#pragma once
// The brushes drag payload "application/x-quarvel-brushes": a little-endian
// unsigned 32-bit entry count, then per entry a NUL-terminated uuid (of a
// preset or a folder, or the literal "CURRENT" for the current tool's
// brush) and a one-byte flag. Read into a map ordered by uuid; a repeated
// uuid keeps the flag of its last occurrence.
//
// A payload is accepted only from a drag that started in this application
// and is untrusted all the same: the count must fit the bytes left, every
// read stays within the bytes, and nothing may follow the last entry. Any
// fault yields no entry at all.

#include <QByteArray>

#include <map>
#include <string>

class QMimeData;
class QObject;

namespace BrushesDragPayload {

inline constexpr const char* kMimeType = "application/x-quarvel-brushes";
inline constexpr const char* kCurrentBrush = "CURRENT";

using Entries = std::map<std::string, bool>;

// One entry with the flag set, as every writer sends.
QByteArray write(const std::string& uuid);
// False, entries emptied, for a malformed payload.
bool read(const QByteArray& payload, Entries& entries);
// The drag's payload when it carries the type and comes from this
// application (a non-null source); empty otherwise.
bool isBrushesDrag(const QMimeData* data, const QObject* source);
Entries read(const QMimeData* data, const QObject* source);

} // namespace BrushesDragPayload
