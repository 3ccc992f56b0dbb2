#pragma once
// The decoded audio of one media file: every sample of its first audio stream
// as interleaved stereo signed 16-bit at 44,100 Hz, decoded once with FFmpeg
// and shared by every clip of that file.
//
// Life: created, loading (loadClip), ready, buffering (bufferClip), then
// loaded; failed can end any stage and is final. The caller serialises the
// FFmpeg work of loadClip and bufferClip; bufferClip usually runs on a worker
// while other threads poll the flags and read the buffer.

#include <atomic>
#include <functional>
#include <cstddef>
#include <cstdint>
#include <string>

struct AVCodec;
struct AVCodecContext;
struct AVFormatContext;
struct SwrContext;

class ClipData {
public:
    static constexpr int outputSampleRate = 44100;
    static constexpr int outputChannels = 2;
    // No clip keeps more decoded audio than this (about 3 h 20 min); it also
    // bounds what a file's declared duration can make us allocate.
    static constexpr uint64_t maxBufferBytes = uint64_t(1) << 31;
    // The sample rates and channel counts of audio files that are decoded;
    // beyond them a file is refused before the resampler is set up (a rate
    // in the hundreds of megahertz makes its filter bank take seconds and
    // hundreds of megabytes). Eight channels (7.1) is the most that is mixed
    // down to stereo whatever layout the file states.
    static constexpr int minInputSampleRate = 1000;
    static constexpr int maxInputSampleRate = 768000;
    static constexpr int maxInputChannels = 8;
    // A first buffer for a stated length is at most this many times the
    // file's size (decoded stereo 16-bit at 44.1 kHz is 1411 kbit/s, 44
    // times a 32 kbit/s stream); a longer stated length is believed only as
    // far as samples are decoded.
    static constexpr uint64_t maxExpansion = 64;

    // Backslashes in the path become slashes; nothing is opened yet.
    explicit ClipData(const std::string& path);
    ClipData(const ClipData&) = delete;
    ClipData& operator=(const ClipData&) = delete;
    virtual ~ClipData();

    // Opens the file and prepares its first audio stream for decoding; on
    // success only the duration is known, otherwise failed is set. Only local
    // files are opened, never a URL.
    void loadClip();
    void bufferClip() { bufferClipMaxBytes(0); }
    // Decodes the whole stream into the buffer, keeping at most maxBytes bytes
    // when maxBytes is not 0. True when the end of the file was reached.
    bool bufferClipMaxBytes(size_t maxBytes);

    // The samples and their count of int16 values (two per stereo frame).
    // Failed data gives null and 0. With wait, first poll every 10 ms for at
    // most the given seconds until the data is loaded or failed. While
    // buffering runs the pointer may already be set, and may still move
    // while the buffer grows; the size is published at the end, after the
    // last pointer. A reader takes the size first and then the pointer, and
    // reads nothing while the size is 0.
    const int16_t* buffer(bool wait, int seconds) const;
    uint64_t bufferSize(bool wait, int seconds) const;
    // bufferSize(true, seconds), whose wait also ends, without the timeout's
    // log line, once giveUp() holds: for a waiter that is asked to stop
    // while decoding waits behind another file.
    uint64_t bufferSize(int seconds, const std::function<bool()>& giveUp) const;
    // Frees the samples once no loading or buffering runs, waiting for at most
    // the given seconds; keeps them when the time runs out.
    void clearBuffer(int seconds);

    const std::string& filePath() const { return m_filePath; }
    // Length of the audio stream in microseconds: as the file states it
    // after loadClip, and as decoded (matching the buffer) after buffering.
    // The buffering thread replaces the stated length with the decoded one
    // while the interface reads it.
    long long duration() const { return m_duration.load(); }
    void setDuration(long long duration) { m_duration.store(duration); }

    bool isFailed() const { return m_failed.load(); }
    // Why loadClip refused the file, as one line ending in "\n" for the
    // user; empty when it did not, or when FFmpeg gave no reason of ours.
    // Written by loadClip only, read after it.
    const std::string& failureText() const { return m_failureText; }
    bool isLoaded() const { return m_loaded.load(); }
    bool isLoading() const { return m_loading.load(); }
    bool isBuffering() const { return m_buffering.load(); }

private:
    void failLoading();
    // Whether a stream of this rate and channel count is decoded; when not,
    // the reason goes to m_failureText.
    bool acceptsLayout(int sampleRate, int channels);
    void freeBuffer();
    void closeDecoder();

    std::string m_filePath;
    std::string m_failureText;

    // FFmpeg state, used by loadClip and bufferClip only (never concurrently:
    // the caller serialises them). The demuxer and the resampler are freed at
    // the end of buffering, so a second bufferClip finds an invalid source.
    AVFormatContext* m_formatContext = nullptr;
    AVCodecContext* m_codecContext = nullptr;
    const AVCodec* m_codec = nullptr;
    SwrContext* m_resampler = nullptr;
    int32_t m_audioStreamIndex = -1;
    // Length of the stream in seconds as loadClip estimated it; 0 when no
    // length could be found, and the buffer is then published at the end.
    double m_streamSeconds = 0.0;
    // What the resampler was set up for; frames that differ are not fed to it.
    int m_inputSampleRate = 0;
    int m_inputSampleFormat = -1;
    int m_inputChannels = 0;

    // Stage flags, set by exchange on the decoding thread and polled by readers.
    std::atomic<bool> m_failed{false};
    std::atomic<bool> m_loaded{false};
    std::atomic<bool> m_loading{false};
    std::atomic<bool> m_buffering{false};

    // The samples (from G3D::System). With a known length the block is
    // allocated and published before decoding fills it, and published again
    // where it moves as it grows; readers must go by m_bufferSize, which is
    // stored only when decoding has finished, after the last block.
    std::atomic<int16_t*> m_buffer{nullptr};
    std::atomic<uint64_t> m_bufferSize{0};

    std::atomic<long long> m_duration{0};
};
