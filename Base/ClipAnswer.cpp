/*
 * Turns requests and answer headers into byte strings and reads them back, refusing input that
 * does not hold together. Each writer has a reader that takes the same fields in the same order,
 * so a field added, moved or resized on one side must change on the other too. Readers compare a
 * magic number first and look for an exact finish: no bytes left over in a request, an end mark in
 * an answer. An answer passes two stages, the field by field read and then the checks of fields
 * against each other and against the request.
 */
#include "Base/ClipAnswer.h"

#include "Base/AnswerStream.h"

#include <algorithm>

namespace G3D {
namespace ClipAnswer {

namespace {

constexpr uint32_t kRequestMagic = 0x31524351; // "QCR1"
constexpr uint32_t kAnswerMagic = 0x31414351;  // "QCA1"
constexpr uint32_t kAnswerEnd = 0x444E4551;    // "QEND"
// FFmpeg's media types run from unknown (-1) to attachment (4).
constexpr int32_t kMinMediaType = -1;
constexpr int32_t kMaxMediaType = 4;

// Bytes from 0x80 up fail whether char is signed (they are negative) or unsigned (they exceed
// 0x7e). An empty string passes, which a refused answer with no codec name needs.
bool printable(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= 0x20 && c < 0x7f; });
}

} // namespace

std::string requestBytes(const Request& request) {
    std::string bytes;
    AnswerStream::Writer out(bytes);
    out.u32(kRequestMagic);
    out.u32(uint32_t(request.kind));
    out.u64(request.maxSampleBytes);
    out.flag(request.measureUnstated);
    out.terminated(request.name, kMaxNameBytes);
    return bytes;
}

bool readRequest(const void* data, size_t size, Request& request) {
    if (size > kMaxRequestBytes)
        return false;
    AnswerStream::Reader in(static_cast<const uint8_t*>(data), size);
    uint32_t magic = 0, kind = 0;
    // The kind is compared while still a plain integer, so the cast below yields only a declared
    // Kind.
    if (!in.u32(magic) || magic != kRequestMagic || !in.u32(kind) ||
        (kind != uint32_t(Kind::Probe) && kind != uint32_t(Kind::Decode)))
        return false;
    request.kind = Kind(kind);
    // Fields are stored as they are read, so after false the request may be partly filled and must
    // not be used.
    return in.u64(request.maxSampleBytes) && in.flag(request.measureUnstated) &&
           in.terminated(request.name, kMaxNameBytes) && in.remaining() == 0;
}

std::string headerBytes(const Answer& answer) {
    std::string bytes;
    AnswerStream::Writer out(bytes);
    out.u32(kAnswerMagic);
    out.u32(uint32_t(answer.refusal));
    out.i32(answer.refusalValue);
    out.u32(answer.streamCount);
    // The smallest of the three keeps the loop inside the vector and the header bounded. With 100
    // streams and 64 stored types, 100 is written as the count and 64 as the number listed.
    const uint32_t listed = std::min<uint32_t>({answer.streamCount, kMaxListedStreams, uint32_t(answer.streamTypes.size())});
    out.u32(listed);
    for (uint32_t i = 0; i < listed; ++i)
        out.i32(answer.streamTypes[i]);
    out.i32(answer.audioStream);
    out.terminated(answer.codecName, kMaxCodecNameBytes);
    out.i32(answer.sampleRate);
    out.i32(answer.channels);
    out.i64(answer.statedMicroseconds);
    out.i64(answer.lengthMicroseconds);
    out.u64(answer.sampleValues);
    out.flag(answer.cut);
    out.flag(answer.endedEarly);
    out.i32(answer.endError);
    out.u32(answer.skippedCount);
    const uint32_t skips = std::min<uint32_t>({answer.skippedCount, kMaxListedSkips, uint32_t(answer.skips.size())});
    out.u32(skips);
    for (uint32_t i = 0; i < skips; ++i) {
        out.i64(answer.skips[i].atMicroseconds);
        out.i32(answer.skips[i].error);
    }
    out.u32(answer.changedLayoutFrames);
    out.u32(kAnswerEnd);
    return bytes;
}

namespace {

// The header's fields, in headerBytes' order; false where one does not
// read or is out of range.
bool readHeader(AnswerStream::Reader& in, Answer& answer) {
    uint32_t magic = 0, refusal = 0, listed = 0, skips = 0, end = 0;
    // The range test comes before the cast to Refusal; it relies on the enumerators running from 0
    // to Last without gaps.
    if (!in.u32(magic) || magic != kAnswerMagic || !in.u32(refusal) || refusal > uint32_t(Refusal::Last))
        return false;
    answer.refusal = Refusal(refusal);
    // The listed count is bounded before the loop, so a damaged value cannot make the vector grow
    // without limit.
    if (!in.i32(answer.refusalValue) || !in.u32(answer.streamCount) || !in.u32(listed) ||
        listed > kMaxListedStreams || listed > answer.streamCount)
        return false;
    for (uint32_t i = 0; i < listed; ++i) {
        int32_t type = 0;
        if (!in.i32(type) || type < kMinMediaType || type > kMaxMediaType)
            return false;
        // Entries are appended, so the vectors must arrive empty; readAnswer resets the answer
        // first.
        answer.streamTypes.push_back(type);
    }
    if (!in.i32(answer.audioStream) || !in.terminated(answer.codecName, kMaxCodecNameBytes) ||
        !in.i32(answer.sampleRate) || !in.i32(answer.channels) || !in.i64(answer.statedMicroseconds) ||
        !in.i64(answer.lengthMicroseconds) || !in.u64(answer.sampleValues) || !in.flag(answer.cut) ||
        !in.flag(answer.endedEarly) || !in.i32(answer.endError) || !in.u32(answer.skippedCount) || !in.u32(skips) ||
        skips > kMaxListedSkips || skips > answer.skippedCount)
        return false;
    for (uint32_t i = 0; i < skips; ++i) {
        Skip skip;
        if (!in.i64(skip.atMicroseconds) || !in.i32(skip.error) || skip.atMicroseconds < 0)
            return false;
        answer.skips.push_back(skip);
    }
    return in.u32(answer.changedLayoutFrames) && in.u32(end) && end == kAnswerEnd;
}

} // namespace

bool readAnswer(const uint8_t* data, size_t size, const Request& request, Answer& answer, std::string& why) {
    answer = Answer();
    // Set ahead of the checks so that every early return carries it; only success clears it.
    why = "the reader's answer is damaged";
    // The reader sees at most the first kSamplesOffset bytes, so a damaged header cannot be read
    // on into the samples.
    AnswerStream::Reader in(data, std::min<uint64_t>(size, kSamplesOffset));
    if (!readHeader(in, answer))
        return false;
    if (!printable(answer.codecName) || answer.statedMicroseconds < -1 || answer.lengthMicroseconds < 0)
        return false;
    const bool accepted = answer.refusal == Refusal::None;
    // A refused answer skips these checks because its fields may still hold their defaults, such
    // as audio stream -1 and rate 0.
    if (accepted && (answer.audioStream < 0 || uint32_t(answer.audioStream) >= answer.streamCount ||
                     answer.sampleRate < kMinInputSampleRate || answer.sampleRate > kMaxInputSampleRate ||
                     answer.channels < 1 || answer.channels > kMaxInputChannels))
        return false;
    // Samples only from a decode, whole stereo frames within the bound and
    // within the answer's bytes.
    const uint64_t sampleBytes = answer.sampleValues * sizeof(int16_t);
    // The product above may have wrapped for a huge count; this limit rejects such a count before
    // sampleBytes is used.
    if (answer.sampleValues > (uint64_t(1) << 62) || answer.sampleValues % kChannels != 0)
        return false;
    // Testing size against kSamplesOffset first keeps the subtraction from wrapping. For a size of
    // 65936, 400 bytes remain: 200 values fit, 202 do not. With no samples the answer may be
    // shorter than the offset.
    if (answer.sampleValues != 0 && (!accepted || request.kind != Kind::Decode || sampleBytes > request.maxSampleBytes ||
                                      size < kSamplesOffset || sampleBytes > size - kSamplesOffset))
        return false;
    why.clear();
    return true;
}

} // namespace ClipAnswer
} // namespace G3D
