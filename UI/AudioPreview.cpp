#include "UI/AudioPreview.h"

#include "Core/ClipData.h"
#include "Core/CubebContext.h"
#include "Core/Log.h"

#include <algorithm>
#include <chrono>
#include <cstring>

namespace {
const char* const kPreviewStreamName = "Quarvel Audio Output";
// How long the clip's decoding may still take before the preview plays what
// it has.
constexpr int kDecodeWaitSeconds = 20;
} // namespace

AudioPreview::AudioPreview(std::shared_ptr<ClipData>& clipData) : m_clipData(clipData) {}

AudioPreview::~AudioPreview()
{
    stopAudio();
}

void AudioPreview::playAudio()
{
    stopAudio();
    logStream() << "AudioPreview: Start\n";
    m_playing.exchange(true);
    m_stopRequested.exchange(false);
    m_thread = std::thread(&AudioPreview::playAudioAsync, this);
}

void AudioPreview::stopAudio()
{
    logStream() << "AudioPreview::stopAudio\n";
    m_stopRequested.exchange(true);
    if (m_thread.joinable()) {
        m_thread.join();
        logStream() << "  Joined\n";
    }
    logStream() << "  Done.\n";
}

void AudioPreview::finish()
{
    m_readPosition = 0;
    m_playing.exchange(false);
    m_stopRequested.exchange(false);
}

void AudioPreview::playAudioAsync(AudioPreview* preview)
{
    logStream() << "AudioPreview::playAudioAsync\n";
    // The window joins this thread to stop it, and decoding may wait behind
    // a file that stalls: a stop ends the wait too.
    const uint64_t size =
        preview->m_clipData
            ? preview->m_clipData->bufferSize(kDecodeWaitSeconds, [preview] { return preview->m_stopRequested.load(); })
            : 0;
    preview->m_readPosition = 0;
    if (preview->m_stopRequested.load()) {
        preview->finish();
        return;
    }

    // Every way out clears the playing flag, so the owner's button can start
    // the preview again instead of only stopping it.
    cubeb* context = CubebContext::Context();
    if (!context) {
        // The context is never retried, so saying it once is enough.
        static std::atomic<bool> told{false};
        if (!told.exchange(true))
            logStream() << "  Error getting Cubeb Context.\n";
        preview->finish();
        return;
    }
    cubeb_stream_params params{};
    params.format = CUBEB_SAMPLE_S16LE;
    params.rate = ClipData::outputSampleRate;
    params.channels = ClipData::outputChannels;
    params.layout = CUBEB_LAYOUT_STEREO;
    uint32_t latency = 0;
    if (cubeb_get_min_latency(context, &params, &latency) != CUBEB_OK) {
        logStream() << "  Error getting minimum latency.\n";
        preview->finish();
        return;
    }
    logStream() << "  Minimum latency: " << latency << " frames.\n";
    latency = std::max(latency, kMinimumLatencyFrames);
    cubeb_stream* stream = nullptr;
    if (cubeb_stream_init(context, &stream, kPreviewStreamName, nullptr, nullptr, nullptr, &params, latency,
                          DataCallback, StateCallback, preview) != CUBEB_OK ||
        !stream) {
        logStream() << "  Error init stream.\n";
        preview->finish();
        return;
    }
    if (cubeb_stream_start(stream) != CUBEB_OK) {
        logStream() << "  Error Starting stream.\n";
        cubeb_stream_destroy(stream);
        preview->finish();
        return;
    }
    if (!preview->m_stopRequested.load()) {
        uint64_t position = 0;
        while (position < size / 2) {
            if (cubeb_stream_get_position(stream, &position) != CUBEB_OK)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            if (preview->m_stopRequested.load())
                break;
        }
    }
    if (cubeb_stream_stop(stream) != CUBEB_OK)
        logStream() << "  Error Stoping stream.\n";
    cubeb_stream_destroy(stream);
    preview->finish();
    logStream() << "  Done.\n";
}

long AudioPreview::DataCallback(cubeb_stream*, void* user, const void*, void* output, long frames)
{
    auto* preview = static_cast<AudioPreview*>(user);
    if (!preview || !output || frames <= 0)
        return 0;
    std::memset(output, 0, size_t(frames) * 4);
    if (!preview->m_clipData)
        return 0;
    // The preview thread has waited for the decoding before it started the
    // stream; waiting here again would hold cubeb's thread, and with it the
    // stream's stop, while the samples go on being decoded.
    const uint64_t size = preview->m_clipData->bufferSize(false, 0);
    const int16_t* samples = preview->m_clipData->buffer(false, 0);
    if (!samples || uint64_t(preview->m_readPosition) >= size)
        return 0;
    const uint64_t count = std::min<uint64_t>(uint64_t(frames) * 2, size - uint64_t(preview->m_readPosition));
    std::memcpy(output, samples + preview->m_readPosition, size_t(count) * sizeof(int16_t));
    preview->m_readPosition += int64_t(count);
    return long(count / 2);
}

void AudioPreview::StateCallback(cubeb_stream*, void*, cubeb_state) {}
