// libFuzzer target for the layers drag payload read by the layers palette
// ("application/x-quarvel-layers"). Built by tests/fuzz/run-layers-payload-fuzz.

#include "UI/Palettes/LayersDragPayload.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray payload(reinterpret_cast<const char*>(data), qsizetype(size));
    std::vector<LayersDragPayload::Entry> entries;
    if (LayersDragPayload::read(payload, entries)) {
        // What was accepted writes back to the same bytes.
        if (LayersDragPayload::write(entries) != payload)
            std::abort();
    } else if (!entries.empty()) {
        std::abort();
    }
    return 0;
}
