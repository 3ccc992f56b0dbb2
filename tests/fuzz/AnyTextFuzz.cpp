// libFuzzer target for the Any text syntax and the scene dump reading on
// top of it: any bytes either parse, or are refused with one line naming
// the source and line. What parses must write back to text that parses to
// the same value, and the scene reading must accept or refuse it without a
// crash. Built by tests/fuzz/run-any-text-fuzz.

#include "Base/Any.h"
#include "UI/Workspaces/SceneDump.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    G3D::Any value;
    std::string errors;
    if (!G3D::Any::parse(text, "fuzz.any", value, errors)) {
        if (errors.rfind("fuzz.any:", 0) != 0 || errors.empty() || errors.back() != '\n')
            std::abort();
        return 0;
    }
    if (!errors.empty())
        std::abort();
    G3D::Any again;
    if (!G3D::Any::parse(value.unparse(), "again.any", again, errors) || again != value)
        std::abort();
    SceneDump::Contents contents;
    std::string notes;
    SceneDump::read(value, "/nonexistent-fuzz-data", contents, errors, notes);
    return 0;
}
