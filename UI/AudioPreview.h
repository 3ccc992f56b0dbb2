#pragma once
// Plays one decoded audio clip once, from its start, through an output
// stream of its own on the process-wide cubeb context; the Asset Libraries
// palette's preview button starts and stops it. A thread of its own opens
// the stream and waits for the end; cubeb's thread feeds the samples.

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>

#include <cubeb/cubeb.h>

class ClipData;

class AudioPreview {
public:
    explicit AudioPreview(std::shared_ptr<ClipData>& clipData);
    virtual ~AudioPreview();
    AudioPreview(const AudioPreview&) = delete;
    AudioPreview& operator=(const AudioPreview&) = delete;

    std::shared_ptr<ClipData> clipData() const { return m_clipData; }
    // From the beginning; a running preview is stopped first.
    void playAudio();
    // Stops and joins the preview thread; never from that thread.
    void stopAudio();
    // False again once the clip has played, was stopped, or no stream could
    // be opened (no audio device, say).
    bool isAudioPlaying() const { return m_playing.load(); }

    static void playAudioAsync(AudioPreview* preview);
    static long DataCallback(cubeb_stream* stream, void* user, const void* input, void* output, long frames);
    static void StateCallback(cubeb_stream* stream, void* user, cubeb_state state);

    static constexpr uint32_t kMinimumLatencyFrames = 512;

private:
    void finish();

    std::shared_ptr<ClipData> m_clipData;
    std::atomic<bool> m_playing{false};
    std::atomic<bool> m_stopRequested{false};
    // 16-bit values handed to the device so far.
    int64_t m_readPosition = 0;
    std::thread m_thread;
};
