#include "Core/ClipData.h"

#include "Base/StringUtils.h"
#include "Base/System.h"
#include "Core/Log.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/error.h>
#include <libavutil/mathematics.h>
#include <libavutil/mem.h>
#include <libavutil/samplefmt.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <cmath>
#include <thread>
#include <vector>

namespace {

// Clip paths come from project files: every protocol FFmpeg may open for
// them, nested opens included, is limited to local files.
const char* const protocolWhitelist = "file";
constexpr int errorTextLength = 64;
constexpr std::chrono::milliseconds pollInterval(10);
// First block of a buffer that grows as samples arrive.
constexpr uint64_t initialGrowingBytes = uint64_t(1) << 20;
// The most a growing buffer takes beyond what it holds: 32 MiB, about
// three minutes of sound.
constexpr uint64_t growthBlockBytes = uint64_t(32) << 20;
// Added to a stated length when sizing the first block, so that priming,
// padding and rounding do not make a buffer of known length grow.
constexpr double estimateMarginSeconds = 0.5;

std::string errorText(int code) {
    char text[errorTextLength] = {};
    av_strerror(code, text, sizeof text);
    return text;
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

// Seconds spanned by the packet time stamps of one stream, for files that
// state no length at all (Matroska written to a pipe, for one). Reads the
// demuxer to its end.
double scanStreamSeconds(AVFormatContext* formatContext, int streamIndex) {
    const AVRational timeBase = formatContext->streams[streamIndex]->time_base;
    AVPacket* packet = av_packet_alloc();
    if (!packet)
        return 0.0;
    bool any = false;
    int64_t first = 0;
    int64_t end = 0;
    while (av_read_frame(formatContext, packet) >= 0) {
        const int64_t stamp = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
        if (packet->stream_index == streamIndex && stamp != AV_NOPTS_VALUE) {
            first = any ? std::min(first, stamp) : stamp;
            end = any ? std::max(end, stamp + packet->duration) : stamp + packet->duration;
            any = true;
        }
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    if (!any || end <= first || timeBase.den == 0)
        return 0.0;
    return double(end - first) * (double(timeBase.num) / double(timeBase.den));
}

} // namespace

ClipData::ClipData(const std::string& path) : m_filePath(path) {
    std::replace(m_filePath.begin(), m_filePath.end(), '\\', '/');
}

ClipData::~ClipData() {
    clearBuffer(20);
    // Failed data keeps its samples through clearBuffer, but nothing decodes
    // into them any more.
    if (m_failed.load())
        freeBuffer();
    closeDecoder();
}

void ClipData::loadClip() {
    logStream() << "ClipData::loadClip " << m_filePath << "\n";
    if (m_filePath.empty()) {
        m_failed.exchange(true);
        return;
    }
    // Opened once only; a second call would leak the first decoder.
    if (m_formatContext || m_codecContext || m_loaded.load() || m_failed.load())
        return;
    m_loading.exchange(true);

    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", protocolWhitelist, 0);
    const int opened = avformat_open_input(&m_formatContext, m_filePath.c_str(), nullptr, &options);
    av_dict_free(&options);
    if (opened < 0) {
        logStream() << "LIBAV: Could not open input file." << m_filePath << "\n";
        m_formatContext = nullptr;
        m_failed.exchange(true);
        m_loading.exchange(false);
        return;
    }
    if (avformat_find_stream_info(m_formatContext, nullptr) < 0) {
        logStream() << "LIBAV: Could not find file info. " << m_filePath << "\n";
        return failLoading();
    }

    logStream() << "m_audioContext->nb_streams " << m_formatContext->nb_streams << "\n";
    for (unsigned i = 0; i < m_formatContext->nb_streams; ++i) {
        const AVMediaType type = m_formatContext->streams[i]->codecpar->codec_type;
        const char* typeName = av_get_media_type_string(type);
        logStream() << "stream " << i << " " << (typeName ? typeName : "unknown") << "\n";
        if (m_audioStreamIndex < 0 && type == AVMEDIA_TYPE_AUDIO)
            m_audioStreamIndex = static_cast<int32_t>(i);
    }
    if (m_audioStreamIndex < 0) {
        logStream() << "LIBAV: Expected audio input stream in " << m_filePath << "\n";
        return failLoading();
    }
    AVStream* stream = m_formatContext->streams[m_audioStreamIndex];
    if (!acceptsLayout(stream->codecpar->sample_rate, stream->codecpar->ch_layout.nb_channels))
        return failLoading();

    m_codec = avcodec_find_decoder(stream->codecpar->codec_id);
    if (!m_codec) {
        logStream() << "LIBAV: Could not find input codec. " << m_filePath << "\n";
        return failLoading();
    }
    m_codecContext = avcodec_alloc_context3(m_codec);
    if (!m_codecContext || avcodec_parameters_to_context(m_codecContext, stream->codecpar) < 0) {
        logStream() << "LIBAV: Could not generate codec context.\n";
        return failLoading();
    }
    // The decoder stamps its frames, and trims priming and padding by time,
    // in the stream's time base.
    m_codecContext->pkt_timebase = stream->time_base;
    if (avcodec_open2(m_codecContext, m_codec, nullptr) < 0) {
        logStream() << "LIBAV: Could not open input codec. " << m_filePath << "\n";
        return failLoading();
    }
    // The decoder may settle on other numbers than the container stated.
    if (!acceptsLayout(m_codecContext->sample_rate, m_codecContext->ch_layout.nb_channels))
        return failLoading();

    // Matroska and WebM usually leave the stream's length unknown; the
    // container's length, or else the span of the packets, stands in. This
    // is an estimate: buffering measures what the decoder really gives.
    const AVRational timeBase = stream->time_base;
    if (stream->duration != AV_NOPTS_VALUE && stream->duration > 0 && timeBase.den != 0) {
        m_streamSeconds = double(stream->duration) * (double(timeBase.num) / double(timeBase.den));
    } else if (m_formatContext->duration != AV_NOPTS_VALUE && m_formatContext->duration > 0) {
        m_streamSeconds = double(m_formatContext->duration) / double(AV_TIME_BASE);
    } else {
        m_streamSeconds = scanStreamSeconds(m_formatContext, m_audioStreamIndex);
        // Back to the very first packet. Any bound above the earliest stamp
        // lets a demuxer settle on a later point (Ogg's search over page
        // stamps lands about a second in), and the first packets of Ogg
        // Opus, Matroska Opus and MP4 AAC carry negative stamps.
        avformat_seek_file(m_formatContext, -1, INT64_MIN, INT64_MIN, INT64_MAX, 0);
    }
    m_duration = static_cast<long long>(m_streamSeconds * 1000000.0);
    // Otherwise no seek: the packets that avformat_find_stream_info read stay
    // queued for av_read_frame, so reading starts at the first one.

    // A layout without channel order (common for WAV) is taken as the
    // default order of its channel count.
    AVChannelLayout inputLayout = {};
    if (m_codecContext->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC)
        av_channel_layout_default(&inputLayout, m_codecContext->ch_layout.nb_channels);
    else
        av_channel_layout_copy(&inputLayout, &m_codecContext->ch_layout);
    AVChannelLayout outputLayout = {};
    av_channel_layout_default(&outputLayout, outputChannels);
    const int made = swr_alloc_set_opts2(&m_resampler, &outputLayout, AV_SAMPLE_FMT_S16, outputSampleRate, &inputLayout,
                                         m_codecContext->sample_fmt, m_codecContext->sample_rate, 0, nullptr);
    av_channel_layout_uninit(&inputLayout);
    av_channel_layout_uninit(&outputLayout);
    if (made < 0 || swr_init(m_resampler) < 0) {
        logStream() << "LIBAV: Could not set up the resampler. " << m_filePath << "\n";
        return failLoading();
    }
    m_inputSampleRate = m_codecContext->sample_rate;
    m_inputSampleFormat = m_codecContext->sample_fmt;
    m_inputChannels = m_codecContext->ch_layout.nb_channels;

    m_loading.exchange(false);
}

bool ClipData::acceptsLayout(int sampleRate, int channels) {
    if (sampleRate < minInputSampleRate || sampleRate > maxInputSampleRate) {
        m_failureText = G3D::format("The audio's sample rate of %d Hz is outside the %d Hz to %d Hz that can be read: ",
                                    sampleRate, minInputSampleRate, maxInputSampleRate) +
                        m_filePath + "\n";
    } else if (channels < 1) {
        m_failureText = "The audio has no channels: " + m_filePath + "\n";
    } else if (channels > maxInputChannels) {
        m_failureText = G3D::format("The audio's %d channels are more than the %d that can be mixed: ", channels,
                                    maxInputChannels) +
                        m_filePath + "\n";
    } else {
        return true;
    }
    logStream() << "LIBAV: " << m_failureText;
    return false;
}

bool ClipData::bufferClipMaxBytes(size_t maxBytes) {
    if (m_failed.load() || !m_formatContext || !m_codecContext || !m_codec || !m_resampler || m_audioStreamIndex < 0) {
        logStream() << "LIBAV: Invalid Clip Source.\n";
        return false;
    }
    m_buffering.exchange(true);

    // The most the buffer may hold, and its first size. A container's length
    // is only an estimate (MP4 AAC decodes a frame past it, a VBR MP3
    // without a header may be far off), so a known length sizes the first
    // block with a margin and the buffer still grows when the decoder gives
    // more. A known length publishes the block at once; an unknown one is
    // published with the size at the end.
    uint64_t limitBytes = maxBufferBytes;
    if (maxBytes != 0 && maxBytes < limitBytes)
        limitBytes = maxBytes;
    const bool publishEarly = m_streamSeconds > 0.0;
    uint64_t bytes = std::min(limitBytes, initialGrowingBytes);
    if (publishEarly) {
        const double frames = std::ceil((m_streamSeconds + estimateMarginSeconds) * outputSampleRate);
        const double estimate = frames * outputChannels * sizeof(int16_t);
        bytes = estimate < double(limitBytes) ? uint64_t(estimate) : limitBytes;
        // A stated length is a claim: the first block is no larger than the
        // file could decode to, and grows with the samples that come.
        std::error_code unknown;
        const uintmax_t fileBytes = std::filesystem::file_size(m_filePath, unknown);
        const uint64_t plausible =
            std::max<uint64_t>(initialGrowingBytes, unknown ? 0 : std::min<uint64_t>(fileBytes, limitBytes) * maxExpansion);
        bytes = std::min(bytes, plausible);
    }

    uint8_t* samples = nullptr;
    uint64_t allocated = 0;
    auto fail = [&]() {
        // A published block is the buffer's; it is freed with it.
        if (m_buffer.load() != reinterpret_cast<int16_t*>(samples))
            G3D::System::free(samples);
        m_buffering.exchange(false);
        m_failed.exchange(true);
        return false;
    };
    if (publishEarly) {
        samples = static_cast<uint8_t*>(G3D::System::calloc(1, bytes));
        if (!samples) {
            logStream() << "LIBAV: Could not allocate audio buffer.\n";
            return fail();
        }
        allocated = bytes;
        m_buffer.exchange(reinterpret_cast<int16_t*>(samples));
    }
    uint64_t written = 0; // int16 values
    // Makes room for needed bytes. The block grows in place where it can
    // and is moved otherwise (large blocks are remapped, not copied); no
    // reader reads it before the size is published, at the end, so the
    // old block is not kept. It grows by at most growthBlockBytes at a
    // time: the buffer never holds more than the kept samples and one
    // such block.
    auto reserve = [&](uint64_t needed) {
        if (needed <= allocated)
            return true;
        const uint64_t step = std::min(std::max<uint64_t>(allocated, initialGrowingBytes), growthBlockBytes);
        const uint64_t grown = std::min(limitBytes, std::max(needed, allocated + step));
        void* block = G3D::System::realloc(samples, grown);
        if (!block)
            return false;
        samples = static_cast<uint8_t*>(block);
        allocated = grown;
        if (publishEarly)
            m_buffer.exchange(reinterpret_cast<int16_t*>(samples));
        return true;
    };

    // Stereo frames the decoder and the resampler gave, kept or not.
    uint64_t decodedFrames = 0;
    // Resamples one decoded frame (or, given null, what the resampler still
    // holds) and appends it while it fits; false on an error.
    auto store = [&](const AVFrame* frame) {
        const int inputSamples = frame ? frame->nb_samples : 0;
        const int64_t outputFrames =
            frame ? av_rescale_rnd(inputSamples, outputSampleRate, m_inputSampleRate, AV_ROUND_UP)
                  : swr_get_out_samples(m_resampler, 0);
        if (outputFrames <= 0 || outputFrames > INT32_MAX)
            return true;
        uint8_t* converted = nullptr;
        if (av_samples_alloc(&converted, nullptr, outputChannels, int(outputFrames), AV_SAMPLE_FMT_S16, 0) < 0) {
            logStream() << "LIBAV: Could not allocate converted samples.\n";
            return false;
        }
        const int got = swr_convert(m_resampler, &converted, int(outputFrames),
                                    frame ? const_cast<const uint8_t**>(frame->extended_data) : nullptr, inputSamples);
        bool ok = true;
        if (got != 0) {
            const int length = av_samples_get_buffer_size(nullptr, outputChannels, got, AV_SAMPLE_FMT_S16, 1);
            const uint64_t offset = written * sizeof(int16_t);
            if (length < 0) {
                logStream() << "LIBAV: Could not get sample buffer size\n";
                ok = false;
            } else {
                decodedFrames += uint64_t(got);
                uint64_t take = uint64_t(length);
                if (offset + take > limitBytes) {
                    logStream() << "LIBAV: OVERFLOW! frameSize " << take << " " << limitBytes << " " << offset + take
                                << " " << offset << "\n";
                    take = limitBytes - offset;
                }
                if (!reserve(offset + take)) {
                    logStream() << "LIBAV: Could not allocate audio buffer.\n";
                    ok = false;
                } else if (take > 0) {
                    G3D::System::memcpy(samples + offset, converted, take);
                    written += take / sizeof(int16_t);
                }
            }
        }
        av_freep(&converted);
        return ok;
    };

    AVPacket* packet = av_packet_alloc();
    if (!packet) {
        logStream() << "LIBAV: Could not allocate audio packet.\n";
        return fail();
    }
    AVFrame* frame = av_frame_alloc();
    if (!frame) {
        av_packet_free(&packet);
        logStream() << "LIBAV: Could not allocate audio frame.\n";
        return fail();
    }
    auto receive = [&]() {
        for (;;) {
            const int received = avcodec_receive_frame(m_codecContext, frame);
            if (received == AVERROR(EAGAIN) || received == AVERROR_EOF)
                return true;
            if (received < 0) {
                logStream() << "LIBAV: Error during decoding " << errorText(received) << ".\n";
                return false;
            }
            bool ok = true;
            // The resampler reads as many planes as it was set up for; a
            // frame whose layout changed midway is left out rather than
            // read past its planes.
            const bool matches = frame->sample_rate == m_inputSampleRate && frame->format == m_inputSampleFormat &&
                                 frame->ch_layout.nb_channels == m_inputChannels;
            if (m_codecContext->codec_type == AVMEDIA_TYPE_AUDIO && !matches)
                logStream() << "LIBAV: Skipped a frame whose sample layout changed.\n";
            else if (m_codecContext->codec_type == AVMEDIA_TYPE_AUDIO)
                ok = store(frame);
            av_frame_unref(frame);
            if (!ok)
                return false;
        }
    };

    // Every frame the decoder gives is kept, whatever its packet's stamp: a
    // negative stamp marks encoder priming, which the decoder itself trims
    // by the packet's skip-samples data or discard flag, and what is left of
    // such a packet is the start of the audio.
    bool ok = true;
    while (ok && av_read_frame(m_formatContext, packet) >= 0) {
        if (packet->stream_index == m_audioStreamIndex) {
            const int sent = avcodec_send_packet(m_codecContext, packet);
            if (sent < 0) {
                logStream() << "LIBAV: Error submitting a packet for decoding " << errorText(sent) << ".\n";
                ok = false;
            } else {
                ok = receive();
            }
        }
        av_packet_unref(packet);
    }
    // The last frames still held by the decoder and the resampler.
    if (ok && avcodec_send_packet(m_codecContext, nullptr) >= 0)
        ok = receive();
    if (ok)
        ok = store(nullptr);
    av_frame_free(&frame);
    av_packet_free(&packet);
    if (!ok)
        return fail();

    // The length is what was decoded, so that it matches the samples.
    m_duration = static_cast<long long>(av_rescale(int64_t(decodedFrames), 1000000, outputSampleRate));
    m_buffer.exchange(reinterpret_cast<int16_t*>(samples));
    m_bufferSize.exchange(written);
    // Closing (not only freeing) the demuxer also closes the file.
    avformat_close_input(&m_formatContext);
    swr_free(&m_resampler);
    m_buffering.exchange(false);
    m_loaded.exchange(true);
    return true;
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

void ClipData::failLoading() {
    closeDecoder();
    m_failed.exchange(true);
    m_loading.exchange(false);
}

void ClipData::freeBuffer() {
    m_bufferSize.exchange(0);
    G3D::System::free(m_buffer.exchange(nullptr));
}

void ClipData::closeDecoder() {
    avformat_close_input(&m_formatContext);
    avcodec_free_context(&m_codecContext);
    swr_free(&m_resampler);
    m_codec = nullptr;
}
