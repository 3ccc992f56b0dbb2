// libFuzzer target for audio clip decoding and its answer: the first byte
// chooses the file name's extension, the rest is the file. Opening refuses
// unusual rates and channel counts; decoding keeps no more than its bound,
// and its buffer holds what was decoded. Built by tests/fuzz/run-clip-data-fuzz, and
// replayed in the suite.

#include "Base/ClipReader.h"
#include "Core/ClipData.h"
#include "tests/fuzz/CoreFilesFuzz.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

// The order is the one the kept reproducers were found with (byte 4 is
// FLAC, byte 9 Sun audio).
const char* const kExtensions[] = {"wav", "aiff", "mp3", "ogg", "flac", "m4a", "caf", "opus", "mka", "au", "w64", "voc"};
constexpr size_t kExtensionCount = sizeof kExtensions / sizeof kExtensions[0];
// Two seconds of output, so that a run is about the reading, not the length.
constexpr size_t kMaxBytes = 2 * ClipData::outputSampleRate * ClipData::outputChannels * sizeof(int16_t);

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    // The reader's probe, decode and answer, here, where the fuzzer sees them.
    G3D::ClipReader::decodeInThisProcess(true);
    const std::string name = std::string("clip.") + kExtensions[data[0] % kExtensionCount];
    const std::string path = writeFuzzFile(name.c_str(), data + 1, size - 1);
    ClipData clip(path);
    clip.loadClip();
    if (clip.isFailed()) {
        if (!clip.failureText().empty() && clip.failureText().back() != '\n')
            std::abort();
        return 0;
    }
    if (!clip.bufferClipMaxBytes(kMaxBytes))
        return 0;
    if (clip.bufferSize(false, 0) * sizeof(int16_t) > kMaxBytes || (clip.bufferSize(false, 0) && !clip.buffer(false, 0)))
        std::abort();
    return 0;
}
