// USD text files, as the USD plug-in reads them into a model.
#include "Plugins/USD/UsdaReader.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    UsdaLayer layer;
    std::string errors;
    if (UsdaReader::parse(text, layer, errors))
        // A folder of no files: texture names are weighed against it, and
        // the few inside it looked for.
        UsdaReader::toModel(layer, "fuzz", "/nonexistent/quarvel-usda-fuzz", errors);
    return 0;
}
