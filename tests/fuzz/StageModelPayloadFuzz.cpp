// libFuzzer target for the stage-model clipboard record
// ("application/x-quarvel-stage-model") that the stage paste reads.
// Built by tests/fuzz/run-stage-model-fuzz.

#include "Commands-Qt/Stage/StageEntryRecord.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    StageEntryRecord::Contents contents;
    std::string error;
    const bool accepted = StageEntryRecord::read(data, size, true, contents, error);
    // A refused record leaves nothing behind and says why.
    if (!accepted && (!contents.entries.empty() || !contents.materials.empty() || error.empty()))
        std::abort();
    return 0;
}
