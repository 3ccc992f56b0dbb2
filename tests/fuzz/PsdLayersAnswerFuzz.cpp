// libFuzzer target for the picture reader's answer of a PSD file's layers
// as the program reads it (a reader may be made to send anything), and for
// the reader's side of it. The first byte chooses: even, the rest is an
// answer, read under a bound from the next eight bytes; every record taken
// lies inside the answer and all of them hold no more pixels than the
// bound, and their text trees no more nodes than the answer allows. Odd,
// the rest is a PSD file: its layers (and type tool blocks) are read,
// written as an answer and read back, which must give the same records
// and the same text.
// Built by tests/fuzz/run-psd-layers-answer-fuzz, and replayed in the suite.

#include "Base/PsdLayerRecords.h"
#include "Base/PsdLayersAnswer.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

namespace {

using G3D::PsdTypeTool::Text;

bool sameText(const std::optional<Text>& a, const std::optional<Text>& b) {
    if (!a || !b)
        return !a && !b;
    return std::memcmp(a->transform, b->transform, sizeof a->transform) == 0 &&
           a->resourcesGiven == b->resourcesGiven && a->engineGiven == b->engineGiven &&
           a->resources == b->resources && a->engine == b->engine;
}

uint64_t nodesOf(const std::optional<Text>& text) {
    if (!text)
        return 0;
    return (text->resourcesGiven ? G3D::PsdTypeTool::nodeCount(text->resources) : 0) +
           (text->engineGiven ? G3D::PsdTypeTool::nodeCount(text->engine) : 0);
}

// Small enough that a run is not about allocating large layers.
constexpr unsigned long long kMaxPixels = 1ull << 22;

void takeAnswer(const uint8_t* data, size_t size) {
    if (size < 8)
        return;
    uint64_t bound = 0;
    std::memcpy(&bound, data, 8);
    bound %= kMaxPixels;
    G3D::PsdLayersAnswer::Answer answer;
    if (!G3D::PsdLayersAnswer::read(data + 8, size - 8, bound, answer))
        return;
    if (answer.records.size() != answer.pixels.size())
        std::abort();
    unsigned long long pixels = 0;
    uint64_t nodes = 0;
    unsigned sum = 0;
    for (size_t i = 0; i < answer.records.size(); ++i) {
        const G3D::PsdLayerRecords::Record& r = answer.records[i];
        const size_t bytes = size_t(r.width) * size_t(r.height) * 4;
        pixels += (unsigned long long)(r.width) * (unsigned long long)(r.height);
        nodes += nodesOf(r.text);
        if (r.width < 0 || r.height < 0 || r.sectionDividerType < 0 || r.sectionDividerType > 3)
            std::abort();
        if (bytes > 0) {
            if (answer.pixels[i] < data || answer.pixels[i] + bytes > data + size)
                std::abort();
            sum += answer.pixels[i][0] + answer.pixels[i][bytes - 1];
        }
    }
    if (pixels > bound || nodes > G3D::PsdTypeTool::kMaxNodes || (answer.read && answer.records.empty()))
        std::abort();
    volatile unsigned keep = sum;
    (void)keep;
}

void readFile(const uint8_t* data, size_t size) {
    G3D::PsdFile::MemorySource source(data, size);
    G3D::PsdLayerRecords::Layers layers;
    std::string errors, log;
    const bool read = G3D::PsdLayerRecords::read(source, kMaxPixels, layers, errors, log);
    if (!read && errors.empty() && log.empty())
        std::abort();
    std::string bytes;
    if (!G3D::PsdLayersAnswer::write(read, layers, errors, log, [&](const void* at, size_t count) {
            bytes.append(static_cast<const char*>(at), count);
            return true;
        }))
        std::abort();
    G3D::PsdLayersAnswer::Answer answer;
    if (!G3D::PsdLayersAnswer::read(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), kMaxPixels,
                                    answer) ||
        answer.read != read || (read && answer.records.size() != layers.records.size()))
        std::abort();
    for (size_t i = 0; read && i < layers.records.size(); ++i) {
        const G3D::PsdLayerRecords::Record& r = layers.records[i];
        if (answer.records[i].name != r.name.substr(0, G3D::PsdLayersAnswer::kMaxNameBytes) ||
            answer.records[i].width != r.width || answer.records[i].height != r.height ||
            !sameText(answer.records[i].text, r.text) ||
            r.pixels.size() != size_t(r.width) * size_t(r.height) * 4 ||
            (!r.pixels.empty() && std::memcmp(answer.pixels[i], r.pixels.data(), r.pixels.size()) != 0))
            std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    if (data[0] & 1)
        readFile(data + 1, size - 1);
    else
        takeAnswer(data + 1, size - 1);
    return 0;
}
