// libFuzzer target for the asset libraries' drag payload read by the canvas
// view ("application/x-quarvel-assets"). Built by tests/fuzz/run-assets-payload-fuzz.

#include "UI/Workspaces/CanvasAssetsPayload.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray payload(reinterpret_cast<const char*>(data), qsizetype(size));
    std::vector<CanvasAssetsPayload::Entry> entries;
    if (CanvasAssetsPayload::read(payload, entries)) {
        // What was accepted writes back to the same bytes.
        if (CanvasAssetsPayload::write(entries) != payload)
            std::abort();
    } else if (!entries.empty()) {
        std::abort();
    }
    return 0;
}
