#include "Core/ClipData.h"

#include "Base/StringUtils.h"
#include "Core/Log.h"

extern "C" {
#include <libavutil/avutil.h>
#include <libavutil/error.h>
}

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

namespace {

using G3D::ClipAnswer::Refusal;

constexpr int errorTextLength = 64;
constexpr std::chrono::milliseconds pollInterval(10);
constexpr uint64_t frameBytes = ClipData::outputChannels * sizeof(int16_t);

// The decoded audio of every clip, held or reserved by a decoding.
std::atomic<uint64_t> heldAll{0};
std::atomic<uint64_t> heldBound{0}; // 0: ClipData::maxHeldBytes

uint64_t maxHeld() {
    const uint64_t bound = heldBound.load();
    return bound ? bound : ClipData::maxHeldBytes;
}

// Reserves up to wanted bytes of what all clips may hold; the bytes given.
uint64_t reserveHeld(uint64_t wanted) {
    uint64_t held = heldAll.load();
    for (;;) {
        const uint64_t left = held < maxHeld() ? maxHeld() - held : 0;
        const uint64_t given = std::min(wanted, left);
        if (heldAll.compare_exchange_weak(held, held + given))
            return given;
    }
}

void releaseHeld(uint64_t bytes) { heldAll.fetch_sub(bytes); }

std::string errorText(int code) {
    char text[errorTextLength] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

// A clip time as a person reads it: "3 h 22 min", "4 min 10 s", "12.345 s".
std::string clipTime(int64_t microseconds) {
    const int64_t seconds = microseconds / 1000000;
    if (seconds >= 3600)
        return G3D::format("%lld h %lld min", (long long)(seconds / 3600), (long long)(seconds % 3600 / 60));
    if (seconds >= 60)
        return G3D::format("%lld min %lld s", (long long)(seconds / 60), (long long)(seconds % 60));
    return G3D::format("%.3f s", double(microseconds) / 1e6);
}

// Polls until done() holds or the seconds run out; true when it held.
template <typename Done>
bool poll(int seconds, Done done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(std::max(seconds, 0));
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(pollInterval);
    }
    return true;
}

// The line of a refusal, ending in "\n", and whether it is one for the user.
std::string refusalLine(const G3D::ClipAnswer::Answer& answer, const std::string& path, bool& forUser) {
    forUser = false;
    switch (answer.refusal) {
    case Refusal::None:
        return {};
    case Refusal::NotOpened:
        return "LIBAV: Could not open input file." + path + "\n";
    case Refusal::NoStreamInfo:
        return "LIBAV: Could not find file info. " + path + "\n";
    case Refusal::NoAudioStream:
        return "LIBAV: Expected audio input stream in " + path + "\n";
    case Refusal::NoDecoder:
        return "LIBAV: Could not find input codec. " + path + "\n";
    case Refusal::NoDecoderContext:
        return "LIBAV: Could not generate codec context.\n";
    case Refusal::DecoderNotOpened:
        return "LIBAV: Could not open input codec. " + path + "\n";
    case Refusal::RateOutside:
        forUser = true;
        return G3D::format("The audio's sample rate of %d Hz is outside the %d Hz to %d Hz that can be read: ",
                           answer.refusalValue, ClipData::minInputSampleRate, ClipData::maxInputSampleRate) +
               path + "\n";
    case Refusal::ChannelsOutside:
        forUser = true;
        if (answer.refusalValue < 1)
            return "The audio has no channels: " + path + "\n";
        return G3D::format("The audio's %d channels are more than the %d that can be mixed: ", answer.refusalValue,
                           ClipData::maxInputChannels) +
               path + "\n";
    case Refusal::NoResampler:
        return "LIBAV: Could not set up the resampler. " + path + "\n";
    case Refusal::NoMemory:
    case Refusal::AnswerNotWritten:
        return "LIBAV: Could not allocate audio buffer.\n";
    }
    return {};
}

} // namespace

ClipData::ClipData(const std::string& path) : m_filePath(path) {
    std::replace(m_filePath.begin(), m_filePath.end(), '\\', '/');
}

ClipData::~ClipData() {
    clearBuffer(20);
    // Failed data keeps its samples through clearBuffer, but nothing
    // decodes into them any more.
    if (m_failed.load())
        freeBuffer();
}

void ClipData::loadClip() {
    logStream() << "ClipData::loadClip " << m_filePath << "\n";
    if (m_filePath.empty()) {
        m_failed.exchange(true);
        return;
    }
    // Opened once only.
    if (m_opened || m_loaded.load() || m_failed.load())
        return;
    m_loading.exchange(true);

    G3D::ClipAnswer::Request request;
    request.kind = G3D::ClipAnswer::Kind::Probe;
    request.measureUnstated = true;
    G3D::ClipAnswer::Answer answer;
    G3D::ClipReader::MappedSamples none;
    std::string why;
    switch (G3D::ClipReader::readFile(m_filePath, request, answer, none, why)) {
    case G3D::ClipReader::Outcome::NotOpened:
        logStream() << "LIBAV: Could not open input file." << m_filePath << "\n";
        m_failureText = "The media file " + m_filePath + " cannot be opened: " + why + ".\n";
        return failLoading(m_failureText);
    case G3D::ClipReader::Outcome::NoAnswer:
        m_failureText = "The media file " + m_filePath + " could not be read: " + why + ".\n";
        return failLoading(m_failureText);
    case G3D::ClipReader::Outcome::Answered:
        break;
    }

    if (answer.refusal != Refusal::NotOpened && answer.refusal != Refusal::NoStreamInfo &&
        answer.refusal != Refusal::NoMemory) {
        logStream() << "m_audioContext->nb_streams " << answer.streamCount << "\n";
        for (size_t i = 0; i < answer.streamTypes.size(); ++i) {
            const char* typeName = av_get_media_type_string(AVMediaType(answer.streamTypes[i]));
            logStream() << "stream " << i << " " << (typeName ? typeName : "unknown") << "\n";
        }
    }
    bool forUser = false;
    const std::string refused = refusalLine(answer, m_filePath, forUser);
    if (!refused.empty()) {
        if (forUser)
            m_failureText = refused;
        return failLoading((forUser ? "LIBAV: " : "") + refused);
    }
    m_duration = answer.lengthMicroseconds;
    m_opened = true;
    m_loading.exchange(false);
}

bool ClipData::bufferClipMaxBytes(size_t maxBytes) {
    if (m_failed.load() || !m_opened) {
        logStream() << "LIBAV: Invalid Clip Source.\n";
        return false;
    }
    m_opened = false;
    m_buffering.exchange(true);
    auto fail = [this](uint64_t reserved) {
        releaseHeld(reserved);
        m_buffering.exchange(false);
        m_failed.exchange(true);
        return false;
    };

    uint64_t bound = maxBufferBytes;
    if (maxBytes != 0 && maxBytes < bound)
        bound = maxBytes;
    bound -= bound % frameBytes;
    const uint64_t reserved = reserveHeld(bound);
    const std::string overBound = G3D::format("LIBAV: The decoded sound of the project is at its bound of %llu MB: ",
                                              (unsigned long long)(maxHeld() >> 20)) +
                                  m_filePath + " is not kept.\n";
    if (reserved < bound && reserved < frameBytes) {
        logStream() << overBound;
        return fail(reserved);
    }

    G3D::ClipAnswer::Request request;
    request.kind = G3D::ClipAnswer::Kind::Decode;
    request.maxSampleBytes = reserved;
    G3D::ClipAnswer::Answer answer;
    G3D::ClipReader::MappedSamples samples;
    std::string why;
    switch (G3D::ClipReader::readFile(m_filePath, request, answer, samples, why)) {
    case G3D::ClipReader::Outcome::NotOpened:
        logStream() << "LIBAV: Could not open input file." << m_filePath << "\n";
        return fail(reserved);
    case G3D::ClipReader::Outcome::NoAnswer:
        logStream() << "LIBAV: The media file " << m_filePath << " could not be decoded: " << why << ".\n";
        return fail(reserved);
    case G3D::ClipReader::Outcome::Answered:
        break;
    }
    bool forUser = false;
    const std::string refused = refusalLine(answer, m_filePath, forUser);
    if (!refused.empty()) {
        logStream() << (forUser ? "LIBAV: " : "") << refused;
        G3D::ClipReader::unmapSamples(samples);
        return fail(reserved);
    }
    logDecoding(answer);
    // Cut by what all clips may hold rather than by its own bound: the
    // clip would be shorter than the user's file and is not kept.
    if (answer.cut && reserved < bound) {
        logStream() << overBound;
        G3D::ClipReader::unmapSamples(samples);
        return fail(reserved);
    }
    if (answer.cut)
        logStream() << "LIBAV: the clip is cut at " << clipTime(answer.lengthMicroseconds) << ": " << m_filePath
                    << "\n";

    const uint64_t kept = samples.values * sizeof(int16_t);
    releaseHeld(reserved - std::min(reserved, kept));
    // The length is what was decoded, so that it matches the samples.
    m_duration = answer.lengthMicroseconds;
    m_mappedBytes = samples.mappedBytes;
    m_buffer.exchange(const_cast<int16_t*>(samples.data));
    m_bufferSize.exchange(samples.values);
    m_buffering.exchange(false);
    m_loaded.exchange(true);
    return true;
}

void ClipData::logDecoding(const G3D::ClipAnswer::Answer& answer) const {
    for (const G3D::ClipAnswer::Skip& skip : answer.skips)
        logStream() << "LIBAV: Skipped a packet the decoder refused at " << clipTime(skip.atMicroseconds) << " of "
                    << m_filePath << " (" << errorText(skip.error) << ").\n";
    if (answer.skippedCount > answer.skips.size())
        logStream() << "LIBAV: Skipped " << answer.skippedCount - answer.skips.size()
                    << " more packets the decoder refused in " << m_filePath << ".\n";
    if (answer.changedLayoutFrames > 0)
        logStream() << "LIBAV: Skipped " << answer.changedLayoutFrames << " frames whose sample layout changed in "
                    << m_filePath << ".\n";
    if (answer.endedEarly)
        logStream() << "LIBAV: The media file ended early at " << clipTime(answer.lengthMicroseconds)
                    << ", what decoded is kept: " << m_filePath
                    << (answer.endError != 0 ? " (" + errorText(answer.endError) + ")" : std::string()) << "\n";
}

const int16_t* ClipData::buffer(bool wait, int seconds) const {
    if (m_failed.load())
        return nullptr;
    if (wait && !poll(seconds, [this] { return m_loaded.load() || m_failed.load(); }))
        logStream() << "ClipData::buffer timeout! \"" << m_filePath << "\"\n";
    return m_failed.load() ? nullptr : m_buffer.load();
}

uint64_t ClipData::bufferSize(bool wait, int seconds) const {
    if (m_failed.load())
        return 0;
    if (wait && !poll(seconds, [this] { return m_loaded.load() || m_failed.load(); }))
        logStream() << "ClipData::bufferSize timeout! \"" << m_filePath << "\"\n";
    return m_failed.load() ? 0 : m_bufferSize.load();
}

uint64_t ClipData::bufferSize(int seconds, const std::function<bool()>& giveUp) const {
    const bool done =
        poll(seconds, [&] { return (giveUp && giveUp()) || m_loaded.load() || m_failed.load(); });
    if (!done)
        logStream() << "ClipData::bufferSize timeout! \"" << m_filePath << "\"\n";
    return m_failed.load() ? 0 : m_bufferSize.load();
}

void ClipData::clearBuffer(int seconds) {
    if (m_failed.load())
        return;
    if (!poll(seconds, [this] { return m_failed.load() || (!m_loading.load() && !m_buffering.load()); })) {
        logStream() << "ClipData::clearBuffer timeout! \"" << m_filePath << "\"\n";
        return;
    }
    freeBuffer();
}

uint64_t ClipData::heldBytes() { return heldAll.load(); }

void ClipData::setMaxHeldBytesForTests(uint64_t bytes) { heldBound.store(bytes); }

void ClipData::failLoading(const std::string& line) {
    logStream() << line;
    m_failed.exchange(true);
    m_loading.exchange(false);
}

void ClipData::freeBuffer() {
    const uint64_t values = m_bufferSize.exchange(0);
    G3D::ClipReader::MappedSamples samples;
    samples.data = m_buffer.exchange(nullptr);
    samples.values = values;
    samples.mappedBytes = m_mappedBytes;
    m_mappedBytes = 0;
    if (samples.data)
        releaseHeld(values * sizeof(int16_t));
    G3D::ClipReader::unmapSamples(samples);
}
