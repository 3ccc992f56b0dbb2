// libFuzzer target for the clip reader's answer as the program reads it (a
// reader may be made to send anything), and for the request as the reader
// reads it: the first eight bytes are the decode's bound of sample bytes,
// the rest the answer (its samples counted in its size). An answer taken
// lists no more streams and skips than it counts and may, keeps whole
// stereo frames within the bound and within its bytes, and names a
// printable codec; one refused says why.
// Built by tests/fuzz/run-clip-answer-fuzz, and replayed in the suite.

#include "Base/ClipAnswer.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace G3D::ClipAnswer;
    if (size < 8)
        return 0;
    Request request;
    std::memcpy(&request.maxSampleBytes, data, 8);
    request.kind = request.maxSampleBytes % 2 ? Kind::Probe : Kind::Decode;
    request.name = "fuzz.wav";
    Answer answer;
    std::string why;
    if (!readAnswer(data + 8, size - 8, request, answer, why)) {
        if (why.empty())
            std::abort();
    } else {
        const uint64_t sampleBytes = answer.sampleValues * sizeof(int16_t);
        if (!why.empty() || answer.streamTypes.size() > answer.streamCount ||
            answer.streamTypes.size() > kMaxListedStreams || answer.skips.size() > answer.skippedCount ||
            answer.skips.size() > kMaxListedSkips || answer.codecName.size() > kMaxCodecNameBytes ||
            answer.sampleValues % kChannels != 0 ||
            (sampleBytes != 0 && (request.kind != Kind::Decode || sampleBytes > request.maxSampleBytes ||
                                  sampleBytes > size - 8 - kSamplesOffset)))
            std::abort();
        for (char c : answer.codecName)
            if (c < 0x20 || c >= 0x7f)
                std::abort();
    }
    // The reader's side: a request read is one the program could send.
    Request read;
    if (readRequest(data + 8, size - 8, read)) {
        const std::string again = requestBytes(read);
        Request back;
        if (read.name.size() > kMaxNameBytes || !readRequest(again.data(), again.size(), back) ||
            back.name != read.name || back.kind != read.kind || back.maxSampleBytes != read.maxSampleBytes)
            std::abort();
    }
    return 0;
}
