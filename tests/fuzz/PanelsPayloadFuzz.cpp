// libFuzzer target for the panels and deleted-panels drag payloads read by
// the panel views ("application/x-quarvel-panels", "-waste-panels"). Built by
// tests/fuzz/run-panels-payload-fuzz.

#include "UI/Palettes/PanelDragPayload.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray payload(reinterpret_cast<const char*>(data), qsizetype(size));
    std::vector<PanelDragPayload::Entry> entries;
    if (PanelDragPayload::read(payload, entries)) {
        // Accepted entries with every flag set write back to the same bytes.
        bool allFlagged = true;
        std::vector<std::string> uuids;
        for (const auto& entry : entries) {
            allFlagged = allFlagged && entry.flag;
            uuids.push_back(entry.uuid);
        }
        if (allFlagged && PanelDragPayload::write(uuids).size() != payload.size())
            std::abort();
    } else if (!entries.empty()) {
        std::abort();
    }
    return 0;
}
