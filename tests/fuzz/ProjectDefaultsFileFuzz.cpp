// libFuzzer target for project defaults files (".zqd") read by the project
// defaults dialog's import. Built by tests/fuzz/run-defaults-fuzz.

#include "Base/BinaryOutput.h"
#include "Core/ProjectDefaults.h"
#include "UI/Dialogs/ProjectDefaultsFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

std::string streamOf(const ProjectDefaults& defaults) {
    G3D::BinaryOutput out;
    std::string errors;
    defaults.streamOut(out, errors);
    return std::string(reinterpret_cast<const char*>(out.getCArray()), size_t(out.size()));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ProjectDefaults defaults(nullptr);
    defaults.setMillimeterScale();
    const std::string before = streamOf(defaults);
    std::string errors;
    const bool read = ProjectDefaultsFile::read(defaults, data, size, errors);
    if (read != (size >= ProjectDefaultsFile::kFileSize))
        std::abort();
    if (!read && streamOf(defaults) != before)
        std::abort();
    if (read) {
        // The record's stream is the file's first 50 bytes, but for the
        // version word and any non-zero flag byte, which write back as 1.
        std::string again = streamOf(defaults);
        if (again.size() != ProjectDefaultsFile::kFileSize || std::memcmp(again.data() + 4, data + 4, 4) != 0 ||
            std::memcmp(again.data() + 9, data + 9, 32) != 0 || std::memcmp(again.data() + 42, data + 42, 8) != 0 ||
            again[8] != (data[8] != 0) || again[41] != (data[41] != 0))
            std::abort();
    }
    return 0;
}
