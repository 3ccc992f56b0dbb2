// libFuzzer target for the stage entries drag payload read by the outliner
// at a drop ("application/x-quarvel-stageEntries"). Built by
// tests/fuzz/run-stage-entries-payload-fuzz.

#include "UI/Palettes/StageEntriesDragPayload.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray payload(reinterpret_cast<const char*>(data), qsizetype(size));
    std::deque<std::string> uuids;
    if (StageEntriesDragPayload::read(payload, uuids)) {
        // An accepted payload is exactly what the writer makes of its uuids.
        if (StageEntriesDragPayload::write(uuids) != payload)
            std::abort();
        for (const std::string& uuid : uuids)
            if (uuid.size() > StageEntriesDragPayload::kMaxUuidLength)
                std::abort();
    } else if (!uuids.empty()) {
        std::abort();
    }
    return 0;
}
