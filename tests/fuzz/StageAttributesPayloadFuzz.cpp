// libFuzzer target for the stage attribute record
// ("application/x-quarvel-stage-attibutes") that the attribute paste reads.
// Built by tests/fuzz/run-stage-attributes-fuzz.

#include "Base/BinaryOutput.h"
#include "Commands-Qt/Stage/StageAttributesRecord.h"
#include "Core/StageMaterial.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

// What the reader accepted, written again as a record of the same form.
std::string rewrite(const StageAttributesRecord::Contents& contents)
{
    G3D::BinaryOutput output;
    output.writeUInt32(G3D::uint32(contents.attributes.size()));
    for (const auto& a : contents.attributes) {
        if (a.material) {
            output.writeString(a.key);
            output.writeString(a.typeName);
            output.writeString(a.value.s);
            std::string errors;
            a.material->streamOut(output, errors);
        } else {
            StageAttributesRecord::writeValue(output, a.key, a.type, a.value);
        }
    }
    return std::string(reinterpret_cast<const char*>(output.getCArray()), size_t(output.size()));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    for (StageEntryType kind : {StageEntryTypeModel, StageEntryTypeNull, StageEntryTypeCamera, StageEntryTypeLight,
                                StageEntryTypeDecal}) {
        StageAttributesRecord::Contents contents;
        std::string error;
        if (!StageAttributesRecord::read(data, size, kind, contents, error)) {
            // A refused record leaves nothing behind and says why.
            if (!contents.attributes.empty() || contents.count != 0 || error.empty())
                std::abort();
            continue;
        }
        if (contents.attributes.size() > contents.count ||
            (!contents.stopped && contents.attributes.size() != contents.count))
            std::abort();
        // Every accepted attribute reads back as itself.
        const std::string again = rewrite(contents);
        StageAttributesRecord::Contents reread;
        if (!StageAttributesRecord::read(reinterpret_cast<const uint8_t*>(again.data()), again.size(), kind, reread,
                                         error) ||
            reread.attributes.size() != contents.attributes.size())
            std::abort();
        for (size_t i = 0; i < reread.attributes.size(); ++i)
            if (reread.attributes[i].key != contents.attributes[i].key ||
                reread.attributes[i].type != contents.attributes[i].type)
                std::abort();
    }
    return 0;
}
