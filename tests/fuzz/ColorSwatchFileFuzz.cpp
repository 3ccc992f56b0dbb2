// libFuzzer target for ACO colour swatch files, read by the colour swatches
// palette's import. Built by tests/fuzz/run-color-swatch-fuzz.
//
// What must hold for any input: a failed or empty read leaves the list as
// it was; a read that replaced the list gives swatches with finite colours,
// which write back and read again as the same number of swatches.

#include "Core/ColorSwatch.h"
#include "CoreFilesFuzz.h"

#include <cmath>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = writeFuzzFile("input.aco", data, size);
    ColorSwatches list;
    list.push_back(std::make_shared<ColorSwatch>("kept", G3D::Color3(0.5f, 0.5f, 0.5f)));
    const std::string keptUuid = list.front()->uuid();
    std::string errors;
    const bool read = list.load(path, false, errors);
    if (list.empty())
        std::abort();
    const bool unchanged = list.size() == 1 && list.front()->uuid() == keptUuid;
    if (!read && !unchanged)
        std::abort();
    if (unchanged)
        return 0;
    for (const auto& swatch : list)
        if (!swatch || !std::isfinite(swatch->color().r) || !std::isfinite(swatch->color().g) ||
            !std::isfinite(swatch->color().b))
            std::abort();
    const std::string again = (fuzzFolder() / "again.aco").string();
    if (!list.save(again))
        std::abort();
    ColorSwatches reread;
    if (!reread.load(again, false) || reread.size() != std::min(list.size(), ColorSwatches::maxSwatchesPerFile))
        std::abort();
    return 0;
}
