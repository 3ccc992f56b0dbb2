// libFuzzer target for the colour drag payload ("application/x-quarvel-color")
// read by the swatch drop targets. Built by tests/fuzz/run-color-payload-fuzz.

#include "UI/Palettes/ColorDragPayload.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray payload(reinterpret_cast<const char*>(data), qsizetype(size));
    ColorDragPayload::Swatch swatch{"untouched", "untouched", G3D::Color3(0.25f, 0.5f, 0.75f)};
    if (ColorDragPayload::read(payload, swatch)) {
        // What was accepted writes back to the same bytes (a float's bits
        // survive the round trip, NaNs included).
        if (ColorDragPayload::write(swatch.uuid, swatch.name, swatch.color) != payload)
            std::abort();
    } else if (swatch.uuid != "untouched" || swatch.name != "untouched") {
        std::abort();
    }
    return 0;
}
