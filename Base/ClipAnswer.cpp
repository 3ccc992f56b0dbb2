#include "Base/ClipAnswer.h"

#include "Base/BinaryInput.h"
#include "Base/BinaryOutput.h"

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

std::string bytesOf(const BinaryOutput& output) {
    return std::string(reinterpret_cast<const char*>(output.getCArray()), size_t(output.size()));
}

bool printable(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= 0x20 && c < 0x7f; });
}

} // namespace

std::string requestBytes(const Request& request) {
    BinaryOutput output;
    output.writeUInt32(kRequestMagic);
    output.writeUInt32(uint32_t(request.kind));
    output.writeUInt64(request.maxSampleBytes);
    output.writeBool8(request.measureUnstated);
    output.writeString(request.name.substr(0, kMaxNameBytes));
    return bytesOf(output);
}

bool readRequest(const void* data, size_t size, Request& request) {
    if (size > kMaxRequestBytes)
        return false;
    try {
        BinaryInput input(static_cast<const uint8*>(data), int64(size), G3D_LITTLE_ENDIAN, false, false);
        if (input.readUInt32() != kRequestMagic)
            return false;
        const uint32_t kind = input.readUInt32();
        if (kind != uint32_t(Kind::Probe) && kind != uint32_t(Kind::Decode))
            return false;
        request.kind = Kind(kind);
        request.maxSampleBytes = input.readUInt64();
        request.measureUnstated = input.readBool8();
        request.name = input.readString();
        return !input.hasMore() && request.name.size() <= kMaxNameBytes;
    } catch (const BinaryInput::EndOfData&) {
        return false;
    }
}

std::string headerBytes(const Answer& answer) {
    BinaryOutput output;
    output.writeUInt32(kAnswerMagic);
    output.writeUInt32(uint32_t(answer.refusal));
    output.writeInt32(answer.refusalValue);
    output.writeUInt32(answer.streamCount);
    const uint32_t listed = std::min<uint32_t>({answer.streamCount, kMaxListedStreams, uint32_t(answer.streamTypes.size())});
    output.writeUInt32(listed);
    for (uint32_t i = 0; i < listed; ++i)
        output.writeInt32(answer.streamTypes[i]);
    output.writeInt32(answer.audioStream);
    output.writeString(answer.codecName.substr(0, kMaxCodecNameBytes));
    output.writeInt32(answer.sampleRate);
    output.writeInt32(answer.channels);
    output.writeInt64(answer.statedMicroseconds);
    output.writeInt64(answer.lengthMicroseconds);
    output.writeUInt64(answer.sampleValues);
    output.writeBool8(answer.cut);
    output.writeBool8(answer.endedEarly);
    output.writeInt32(answer.endError);
    output.writeUInt32(answer.skippedCount);
    const uint32_t skips = std::min<uint32_t>({answer.skippedCount, kMaxListedSkips, uint32_t(answer.skips.size())});
    output.writeUInt32(skips);
    for (uint32_t i = 0; i < skips; ++i) {
        output.writeInt64(answer.skips[i].atMicroseconds);
        output.writeInt32(answer.skips[i].error);
    }
    output.writeUInt32(answer.changedLayoutFrames);
    output.writeUInt32(kAnswerEnd);
    return bytesOf(output);
}

bool readAnswer(const uint8_t* data, size_t size, const Request& request, Answer& answer, std::string& why) {
    answer = Answer();
    why = "the reader's answer is damaged";
    try {
        BinaryInput input(data, int64(std::min<uint64_t>(size, kSamplesOffset)), G3D_LITTLE_ENDIAN, false, false);
        if (input.readUInt32() != kAnswerMagic)
            return false;
        const uint32_t refusal = input.readUInt32();
        if (refusal > uint32_t(Refusal::Last))
            return false;
        answer.refusal = Refusal(refusal);
        answer.refusalValue = input.readInt32();
        answer.streamCount = input.readUInt32();
        const uint32_t listed = input.readUInt32();
        if (listed > kMaxListedStreams || listed > answer.streamCount)
            return false;
        for (uint32_t i = 0; i < listed; ++i) {
            const int32_t type = input.readInt32();
            if (type < kMinMediaType || type > kMaxMediaType)
                return false;
            answer.streamTypes.push_back(type);
        }
        answer.audioStream = input.readInt32();
        answer.codecName = input.readString();
        answer.sampleRate = input.readInt32();
        answer.channels = input.readInt32();
        answer.statedMicroseconds = input.readInt64();
        answer.lengthMicroseconds = input.readInt64();
        answer.sampleValues = input.readUInt64();
        answer.cut = input.readBool8();
        answer.endedEarly = input.readBool8();
        answer.endError = input.readInt32();
        answer.skippedCount = input.readUInt32();
        const uint32_t skips = input.readUInt32();
        if (skips > kMaxListedSkips || skips > answer.skippedCount)
            return false;
        for (uint32_t i = 0; i < skips; ++i) {
            Skip skip;
            skip.atMicroseconds = input.readInt64();
            skip.error = input.readInt32();
            if (skip.atMicroseconds < 0)
                return false;
            answer.skips.push_back(skip);
        }
        answer.changedLayoutFrames = input.readUInt32();
        if (input.readUInt32() != kAnswerEnd)
            return false;
    } catch (const BinaryInput::EndOfData&) {
        return false;
    }
    if (answer.codecName.size() > kMaxCodecNameBytes || !printable(answer.codecName) ||
        answer.statedMicroseconds < -1 || answer.lengthMicroseconds < 0)
        return false;
    const bool accepted = answer.refusal == Refusal::None;
    if (accepted && (answer.audioStream < 0 || uint32_t(answer.audioStream) >= answer.streamCount ||
                     answer.sampleRate < kMinInputSampleRate || answer.sampleRate > kMaxInputSampleRate ||
                     answer.channels < 1 || answer.channels > kMaxInputChannels))
        return false;
    // Samples only from a decode, whole stereo frames within the bound and
    // within the answer's bytes.
    const uint64_t sampleBytes = answer.sampleValues * sizeof(int16_t);
    if (answer.sampleValues > (uint64_t(1) << 62) || answer.sampleValues % kChannels != 0)
        return false;
    if (answer.sampleValues != 0 && (!accepted || request.kind != Kind::Decode || sampleBytes > request.maxSampleBytes ||
                                      size < kSamplesOffset || sampleBytes > size - kSamplesOffset))
        return false;
    why.clear();
    return true;
}

} // namespace ClipAnswer
} // namespace G3D
