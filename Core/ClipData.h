#pragma once
// The decoded audio of one media file: every sample of its first audio stream
// as interleaved stereo signed 16-bit at 44,100 Hz, decoded once with FFmpeg
// in the clip reader program (Base/ClipReader.h) and shared by every clip
// of that file. The samples stay in the reader's answer, mapped.
//
// Life: created, loading (loadClip), ready, buffering (bufferClip), then
// loaded; failed can end any stage and is final. bufferClip usually runs on
// a worker while other threads poll the flags and read the buffer.

#include "Base/ClipReader.h"

#include <atomic>
#include <functional>
#include <cstddef>
#include <cstdint>
#include <string>

class ClipData {
public:
    static constexpr int outputSampleRate = G3D::ClipAnswer::kSampleRate;
    static constexpr int outputChannels = G3D::ClipAnswer::kChannels;
    // No clip keeps more decoded audio than this (3 h 22 min): decoding
    // stops there, and the clip is as long as what it keeps.
    static constexpr uint64_t maxBufferBytes = uint64_t(1) << 31;
    // All the decoded audio held at once, of every clip and preview, is at
    // most this much (four clips at their bound): a clip that does not fit
    // in what is left is refused, so that a few small files cannot take the
    // machine's memory.
    static constexpr uint64_t maxHeldBytes = uint64_t(8) << 30;
    static constexpr int minInputSampleRate = G3D::ClipAnswer::kMinInputSampleRate;
    static constexpr int maxInputSampleRate = G3D::ClipAnswer::kMaxInputSampleRate;
    static constexpr int maxInputChannels = G3D::ClipAnswer::kMaxInputChannels;

    // Backslashes in the path become slashes; nothing is opened yet.
    explicit ClipData(const std::string& path);
    ClipData(const ClipData&) = delete;
    ClipData& operator=(const ClipData&) = delete;
    virtual ~ClipData();

    // Opens the file and finds its first audio stream and decoder; on
    // success only the duration is known, otherwise failed is set. Only
    // regular local files are opened, never a URL, a pipe or a device.
    void loadClip();
    void bufferClip() { bufferClipMaxBytes(0); }
    // Decodes the whole stream into the buffer, keeping at most maxBytes bytes
    // when maxBytes is not 0 (and at most maxBufferBytes). A packet the
    // decoder refuses is skipped, and a file that ends early keeps what
    // decoded; each says so in the log. True when the samples are kept.
    bool bufferClipMaxBytes(size_t maxBytes);

    // The samples and their count of int16 values (two per stereo frame).
    // Failed data gives null and 0. With wait, first poll every 10 ms for at
    // most the given seconds until the data is loaded or failed. Both are
    // published when decoding has finished, the pointer first. A reader
    // takes the size first and then the pointer, and reads nothing while
    // the size is 0.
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

    // The decoded audio all clips hold now, in bytes.
    static uint64_t heldBytes();
    // Lowers maxHeldBytes for the process, so that a test can reach it
    // (0 restores it). Only for tests.
    static void setMaxHeldBytesForTests(uint64_t bytes);

private:
    void failLoading(const std::string& line);
    // Logs what the decoder said of the samples it kept.
    void logDecoding(const G3D::ClipAnswer::Answer& answer) const;
    void freeBuffer();

    std::string m_filePath;
    std::string m_failureText;

    // Set by a loadClip that found the stream; a bufferClip consumes it, so
    // that a second one finds an invalid source. Used by loadClip and
    // bufferClip only, which never run at once.
    bool m_opened = false;

    // Stage flags, set by exchange on the decoding thread and polled by readers.
    std::atomic<bool> m_failed{false};
    std::atomic<bool> m_loaded{false};
    std::atomic<bool> m_loading{false};
    std::atomic<bool> m_buffering{false};

    // The samples, mapped from the reader's answer; published with the
    // size when decoding has finished. The mapping's length is written
    // before either, and read by freeBuffer after buffering.
    std::atomic<int16_t*> m_buffer{nullptr};
    std::atomic<uint64_t> m_bufferSize{0};
    size_t m_mappedBytes = 0;

    std::atomic<long long> m_duration{0};
};
