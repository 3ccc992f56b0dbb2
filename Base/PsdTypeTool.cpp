/*
 * Turns the bytes of a type tool block into a transform and up to two property trees. readBlock
 * reads the fields strictly in sequence, since each read moves the input on to the next field, and
 * then parses the engine data found in the text descriptor. read wraps it and turns running out of
 * bytes into an error message, while nodeCount measures the finished trees.
 */
#include "Base/PsdTypeTool.h"

#include "Base/BinaryInput.h"
#include "Base/PSDLayerText.h"

#include <algorithm>
#include <ostream>

namespace G3D {
namespace PsdTypeTool {

namespace {

// Both block versions are accepted and read with the same layout.
constexpr uint16_t kTypeToolVersionOld = 1;
constexpr uint16_t kTypeToolVersion = 50;
constexpr uint16_t kTextVersion = 50;
constexpr uint16_t kWarpVersion = 1;
constexpr uint32_t kWarpDescriptorVersion = 16;

// read's fields; throws EndOfData when the block ends early.
bool readBlock(BinaryInput& input, Text& text, std::string& errors, std::ostream& log) {
    const uint16_t version = input.readUInt16();
    if (version != kTypeToolVersionOld && version != kTypeToolVersion) {
        errors += "TySh: unsupported version\n";
        return false;
    }
    // The transform is stored before the later checks, so text may be partly filled when the
    // result is false.
    for (int i = 0; i < 6; ++i) {
        text.transform[i] = input.readFloat64();
        log << "Trans: " << i << " " << text.transform[i] << "\n";
    }
    if (input.readUInt16() != kTextVersion) {
        errors += "Text Version: unsupported version\n";
        return false;
    }
    input.readUInt32(); // descriptor version
    const std::shared_ptr<PSDLayerText::PSDDescriptor> descriptor = PSDLayerText::readDescriptor(input, errors, &log);
    if (!descriptor)
        return false;
    if (input.readUInt16() != kWarpVersion) {
        errors += "Warp Version: unsupported version\n";
        return false;
    }
    if (input.readUInt32() != kWarpDescriptorVersion) {
        errors += "Warp Descriptor Version: unsupported version\n";
        return false;
    }
    // The warp descriptor's content is dropped, but it must still be readable for the block to
    // count as a text layer.
    if (!PSDLayerText::readDescriptor(input, errors, &log))
        return false;

    const auto item = descriptor->items.find("EngineData");
    if (item == descriptor->items.end())
        return false;
    // Null when the item holds another type; the bytes pointer inside is tested separately.
    const auto* bytes = std::get_if<PSDLayerText::PSDBytes>(&item->second);
    // Engine data of another type gives no text layer.
    if (!bytes || !bytes->bytes)
        return false;
    FMPSDTextEngineParser parser(&log);
    // The smaller of the two sizes keeps the parser within the buffer: 100 bytes held and a size
    // of 80 give 80.
    const size_t size = std::min<size_t>(bytes->bytes->size(), bytes->size);
    if (!parser.parseData(bytes->bytes->data(), size))
        return false;
    parser.printParsedProperties(log);
    // A reference into the local parser, so the trees are copied into text before it goes away.
    // Either dictionary may be absent and the block still succeeds; the given flags tell which
    // were found.
    const PTValue::Dict& root = parser.rootDictionary();
    const auto resources = root.find("ResourceDict");
    text.resourcesGiven = resources != root.end();
    if (text.resourcesGiven)
        text.resources = resources->second;
    const auto engine = root.find("EngineDict");
    text.engineGiven = engine != root.end();
    if (text.engineGiven)
        text.engine = engine->second;
    return true;
}

} // namespace

bool read(const uint8_t* data, size_t size, Text& text, std::string& errors, std::ostream& log) {
    BinaryInput input(data, int64(size), G3D_BIG_ENDIAN, false, false);
    // Only the end of the data is caught here; any other exception goes on to the caller.
    try {
        return readBlock(input, text, errors, log);
    } catch (const BinaryInput::EndOfData&) {
        errors += "TySh: unexpected end of data\n";
        return false;
    }
}

// Keys are not counted, only values: a dictionary of one plain value and an array of three gives 1
// + 1 + (1 + 3) = 6. The recursion goes as deep as the tree nests.
uint64_t nodeCount(const PTValue& value) {
    uint64_t count = 1;
    for (const auto& [key, child] : value.dictionary)
        count += nodeCount(child);
    for (const PTValue& child : value.array)
        count += nodeCount(child);
    return count;
}

} // namespace PsdTypeTool
} // namespace G3D
