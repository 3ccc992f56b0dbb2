// libFuzzer target for the brushes drag payload read by the brush presets
// list and palette ("application/x-quarvel-brushes"). Built by
// tests/fuzz/run-brushes-payload-fuzz.

#include "UI/Palettes/BrushesDragPayload.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray payload(reinterpret_cast<const char*>(data), qsizetype(size));
    BrushesDragPayload::Entries entries;
    if (BrushesDragPayload::read(payload, entries)) {
        // Every entry took at least its terminator and its flag.
        if (entries.size() * 2 + 4 > size)
            std::abort();
        // A single accepted entry written again reads back the same.
        if (entries.size() == 1) {
            BrushesDragPayload::Entries again;
            const auto& [uuid, flag] = *entries.begin();
            if (flag && (!BrushesDragPayload::read(BrushesDragPayload::write(uuid), again) || again != entries))
                std::abort();
        }
    } else if (!entries.empty()) {
        std::abort();
    }
    return 0;
}
