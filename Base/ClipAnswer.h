#pragma once
// The clip reader's request and answer: what the program asks the clip
// reader program (QuarvelClipReader) to do with a media file it opened, and
// what comes back in the shared memory the request carries: a header of
// our own at its start (what was found and what went wrong) and, for a
// decode, the samples from kSamplesOffset on, as interleaved stereo signed
// 16-bit at 44,100 Hz. The program reads the header as outside input: every
// count, length and rate is checked against what remains and against the
// request.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace G3D {
namespace ClipAnswer {

enum class Kind : uint32_t {
    // Opens the file and finds its first audio stream and decoder.
    Probe = 1,
    // Probes as above, then decodes the stream, up to the request's bound.
    Decode = 2,
};

struct Request {
    Kind kind = Kind::Probe;
    // A decode keeps no more than this many bytes of samples.
    uint64_t maxSampleBytes = 0;
    // A probe of a file that states no length measures it from its packets
    // (which reads the whole file).
    bool measureUnstated = false;
    // The file's name: the demuxer's guess goes by its extension. Nothing is
    // opened by it.
    std::string name;
};

inline constexpr int kSampleRate = 44100;
inline constexpr int kChannels = 2;
// The sample rates and channel counts of audio files that are decoded;
// beyond them a file is refused before the resampler is set up (a rate in
// the hundreds of megahertz makes its filter bank take seconds and hundreds
// of megabytes). Eight channels (7.1) is the most that is mixed down to
// stereo whatever layout the file states.
inline constexpr int kMinInputSampleRate = 1000;
inline constexpr int kMaxInputSampleRate = 768000;
inline constexpr int kMaxInputChannels = 8;
inline constexpr size_t kMaxNameBytes = 255;
inline constexpr size_t kMaxRequestBytes = 32 + kMaxNameBytes;
// Where the samples start in the answer; a multiple of every page size,
// so that they are mapped where they are.
inline constexpr uint64_t kSamplesOffset = 65536;
// The streams and the skipped packets that an answer lists; beyond them it
// only counts.
inline constexpr uint32_t kMaxListedStreams = 64;
inline constexpr uint32_t kMaxListedSkips = 16;
inline constexpr size_t kMaxCodecNameBytes = 64;

// Why a file was refused.
enum class Refusal : uint32_t {
    None = 0,
    NotOpened,
    NoStreamInfo,
    NoAudioStream,
    NoDecoder,
    NoDecoderContext,
    DecoderNotOpened,
    RateOutside,     // value: the rate
    ChannelsOutside, // value: the channel count
    NoResampler,
    NoMemory,
    // The answer's shared memory could not take the samples.
    AnswerNotWritten,
    Last = AnswerNotWritten,
};

// A packet or frame the decoder refused, and the clip time it was met at.
struct Skip {
    int64_t atMicroseconds = 0;
    int32_t error = 0; // FFmpeg's error code
};

struct Answer {
    Refusal refusal = Refusal::None;
    int32_t refusalValue = 0;
    uint32_t streamCount = 0;
    std::vector<int32_t> streamTypes; // FFmpeg media types of the first kMaxListedStreams
    int32_t audioStream = -1;
    std::string codecName;
    int32_t sampleRate = 0;
    int32_t channels = 0;
    // Microseconds: as the stream (else the container) states it, -1 when
    // neither does; and the clip's length: the stated one, or the measured
    // one for a probe that measures, 0 when unknown.
    int64_t statedMicroseconds = -1;
    int64_t lengthMicroseconds = 0;

    // A decode's results. The samples are sampleValues int16 values.
    uint64_t sampleValues = 0;
    // The decode stopped at the request's bound.
    bool cut = false;
    // The file ended before its stated end, or in a packet that could not be
    // read or decoded.
    bool endedEarly = false;
    int32_t endError = 0;
    uint32_t skippedCount = 0;
    std::vector<Skip> skips; // the first kMaxListedSkips
    // Frames whose sample layout changed midway, left out.
    uint32_t changedLayoutFrames = 0;
};

// A request as its bytes, and back; false for bytes that are no request.
std::string requestBytes(const Request& request);
bool readRequest(const void* data, size_t size, Request& request);

// The header of an answer; never longer than kSamplesOffset.
std::string headerBytes(const Answer& answer);

// Reads the header of an answer of size bytes in all (the samples
// included) to request. False, with why the answer cannot be taken, when
// it is damaged: a count, length or rate out of range, a decode that holds
// more than its bound or more samples than the answer has bytes.
bool readAnswer(const uint8_t* data, size_t size, const Request& request, Answer& answer, std::string& why);

} // namespace ClipAnswer
} // namespace G3D
