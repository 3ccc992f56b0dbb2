#pragma once
// The timeline's own drag payloads. A track drag
// ("application/x-quarvel-track") holds one NUL-terminated track uuid. A
// clips drag ("application/x-quarvel-clips") holds a little-endian unsigned
// 32-bit entry count, then per entry the NUL-terminated uuid of the clip's
// track followed by the NUL-terminated uuid of the clip. A payload comes from
// a drag and is untrusted: the count is capped and must fit the bytes left,
// every string must end before the bytes do and stay short, and nothing may
// follow the last field. Any fault rejects the whole payload.

#include <QByteArray>

#include <string>
#include <vector>

namespace TimelineDragPayload {

inline constexpr const char* kTrackMimeType = "application/x-quarvel-track";
inline constexpr const char* kClipsMimeType = "application/x-quarvel-clips";
// More entries than any project holds clips.
inline constexpr unsigned kMaxClipEntries = 100000;
// Uuids are at most 38 bytes; anything much longer is not ours.
inline constexpr size_t kMaxUuidLength = 64;

struct ClipEntry {
    std::string trackUuid;
    std::string clipUuid;
};

QByteArray writeTrack(const std::string& trackUuid);
// False, with the uuid emptied, for any malformed payload.
bool readTrack(const QByteArray& payload, std::string& trackUuid);

inline constexpr const char* kAssetPanelMimeType = "application/x-quarvel-asset-panel";
inline constexpr const char* kAssetImageMimeType = "application/x-quarvel-asset-image";
inline constexpr const char* kAssetLayeredImageMimeType = "application/x-quarvel-asset-layeredimage";
inline constexpr const char* kAssetAudioMimeType = "application/x-quarvel-asset-audio";
// Asset keys are short; anything longer is not ours.
inline constexpr size_t kMaxAssetKeyLength = 256;
// Only the tests and the fuzzer call it, to make payloads of these types.
QByteArray writeAssetKey(const std::string& key);
// The key before the NUL (a payload without one is taken whole); false, with
// the key emptied, for an empty or overlong key or bytes after the NUL.
bool readAssetKey(const QByteArray& payload, std::string& key);

QByteArray writeClips(const std::vector<ClipEntry>& entries);
// False, with entries emptied, for any malformed payload.
bool readClips(const QByteArray& payload, std::vector<ClipEntry>& entries);

} // namespace TimelineDragPayload
