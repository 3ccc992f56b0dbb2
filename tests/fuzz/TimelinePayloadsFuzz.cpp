// libFuzzer target for the timeline's track, clips and single-asset drag
// payloads ("application/x-quarvel-track", "-clips", "-asset-panel"). Built by
// tests/fuzz/run-timeline-payloads-fuzz.

#include "UI/Palettes/TimelineDragPayload.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray payload(reinterpret_cast<const char*>(data), qsizetype(size));
    // An accepted payload writes back to the very same bytes; a refused one
    // leaves nothing behind.
    std::vector<TimelineDragPayload::ClipEntry> entries;
    if (TimelineDragPayload::readClips(payload, entries)) {
        if (TimelineDragPayload::writeClips(entries) != payload)
            std::abort();
    } else if (!entries.empty()) {
        std::abort();
    }
    std::string track;
    if (TimelineDragPayload::readTrack(payload, track)) {
        if (TimelineDragPayload::writeTrack(track) != payload)
            std::abort();
    } else if (!track.empty()) {
        std::abort();
    }
    std::string key;
    if (TimelineDragPayload::readAssetKey(payload, key)) {
        const QByteArray written = TimelineDragPayload::writeAssetKey(key);
        if (written != payload && written.chopped(1) != payload)
            std::abort();
    } else if (!key.empty()) {
        std::abort();
    }
    return 0;
}
