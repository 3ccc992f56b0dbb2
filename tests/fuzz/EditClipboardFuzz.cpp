// libFuzzer target for the Edit menu's layer-data clipboard record
// ("application/x-quarvel-layers-data"). Built by tests/fuzz/run-edit-clipboard-fuzz.

#include "Core/Layer.h"
#include "UI/Workspaces/QWorkspaceEditMenu_helpers.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray record(reinterpret_cast<const char*>(data), qsizetype(size));
    std::vector<std::shared_ptr<Layer>> layers;
    if (!EditMenuClipboard::readLayersData(record, layers) && !layers.empty())
        std::abort();
    return 0;
}
