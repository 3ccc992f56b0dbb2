// libFuzzer target for the text layer's outside inputs: PSD text engine data
// and the JSON document stored in panel files. Built by tests/fuzz/run-text-fuzz.

#include "Core/LayerText.h"
#include "Base/PSDTextEngine.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>

namespace {

// A few edits driven by the input, so that runs read from the input are edited too.
void edit(LayerText& layer, const uint8_t* data, size_t size)
{
    for (size_t i = 0; i + 2 < size && i < 24; i += 3) {
        const int length = int(layer.text().size());
        const int a = length ? data[i + 1] % (length + 2) - 1 : 0;
        const int b = length ? data[i + 2] % (length + 2) - 1 : 0;
        std::deque<int> out;
        switch (data[i] % 8) {
        case 0: layer.insertText("\xE6\x97\xA5\r", a); break;
        case 1: layer.deleteText(a, b); break;
        case 2: layer.mergeDuplicateParagraphs(); break;
        case 3: layer.paragraphStyleGetOrCreateAtSelection(a, b); break;
        case 4: layer.characterStyleGetOrCreateAtSelection(a, b); break;
        case 5: layer.paragraphStyleGetOrSplitAtSelection(a, b, out); break;
        case 6: layer.characterStyleGetOrSplitAtSelection(a, b, out); break;
        default: layer.splitParagraphsOnBreaks(); break;
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FMPSDTextEngineParser parser;
    if (parser.parseData(data, size)) {
        LayerText layer;
        const PTValue::Dict& root = parser.rootDictionary();
        if (root.count("ResourceDict")) {
            layer.setResourcesData(root.at("ResourceDict"));
        }
        if (root.count("EngineDict")) {
            layer.setEngineData(root.at("EngineDict"));
        }
        layer.mergeDuplicateParagraphs();
        edit(layer, data, size);
        std::string json;
        layer.streamOut(json);
        LayerText back;
        back.streamIn(json);
    }

    LayerText fromJson;
    fromJson.streamIn(std::string(reinterpret_cast<const char*>(data), size));
    edit(fromJson, data, size);
    std::string json;
    fromJson.streamOut(json);
    return 0;
}
