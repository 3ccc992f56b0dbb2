#include "Base/ClipDecoder.h"

#include "Base/WriteAll.h"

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

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <vector>

namespace G3D {
namespace ClipDecoder {

namespace {

using ClipAnswer::Answer;
using ClipAnswer::Refusal;

constexpr int kReadBlockBytes = 64 << 10;
// Samples are written to the answer in runs of about this size.
constexpr size_t kStagingBytes = size_t(1) << 20;
constexpr size_t kFrameBytes = ClipAnswer::kChannels * sizeof(int16_t);
// A decoded length this much short of the stated one means the file ended
// early (priming, padding and edit lists differ by far less).
constexpr double kShortfallSeconds = 0.1;
constexpr double kShortfallShare = 0.02;

// The file, read at a position of our own.
struct Source {
    int fd = -1;
    int64_t position = 0;
    int64_t size = 0;
};

int readSource(void* opaque, uint8_t* data, int size) {
    Source& source = *static_cast<Source*>(opaque);
    for (;;) {
        const ssize_t got = pread(source.fd, data, size_t(size), source.position);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return AVERROR(errno);
        if (got == 0)
            return AVERROR_EOF;
        source.position += got;
        return int(got);
    }
}

int64_t seekSource(void* opaque, int64_t offset, int whence) {
    Source& source = *static_cast<Source*>(opaque);
    whence &= ~AVSEEK_FORCE;
    if (whence == AVSEEK_SIZE)
        return source.size;
    int64_t to = offset;
    if (whence == SEEK_CUR)
        to = source.position + offset;
    else if (whence == SEEK_END)
        to = source.size + offset;
    else if (whence != SEEK_SET)
        return AVERROR(EINVAL);
    if (to < 0)
        return AVERROR(EINVAL);
    source.position = to;
    return to;
}

// A demuxer that names another file (a playlist, a reference movie) is
// given nothing: only the file the program opened is read.
int refuseOpen(AVFormatContext*, AVIOContext**, const char*, int, AVDictionary**) { return AVERROR(EPERM); }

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

// The FFmpeg state of one request.
class Decoding {
public:
    Decoding(const ClipAnswer::Request& request, int file, int answer)
        : m_request(request), m_answerFd(answer) {
        m_source.fd = file;
    }
    ~Decoding() {
        avcodec_free_context(&m_codecContext);
        swr_free(&m_resampler);
        avformat_close_input(&m_formatContext);
        if (m_io)
            av_freep(&m_io->buffer);
        avio_context_free(&m_io);
    }

    bool run() {
        if (probe() && m_request.kind == ClipAnswer::Kind::Decode)
            decode();
        const std::string header = ClipAnswer::headerBytes(m_answer);
        return pwrite(m_answerFd, header.data(), header.size(), 0) == ssize_t(header.size());
    }

private:
    // Records why the file is refused; false, for the caller to return.
    bool refuse(Refusal why, int32_t value = 0) {
        m_answer.refusal = why;
        m_answer.refusalValue = value;
        return false;
    }

    bool probe() {
        struct stat info {};
        if (fstat(m_source.fd, &info) != 0 || !S_ISREG(info.st_mode))
            return refuse(Refusal::NotOpened);
        m_source.size = int64_t(info.st_size);
        uint8_t* block = static_cast<uint8_t*>(av_malloc(kReadBlockBytes));
        m_io = block ? avio_alloc_context(block, kReadBlockBytes, 0, &m_source, readSource, nullptr, seekSource)
                     : nullptr;
        m_formatContext = m_io ? avformat_alloc_context() : nullptr;
        if (!m_io || !m_formatContext) {
            if (!m_io)
                av_free(block);
            return refuse(Refusal::NoMemory);
        }
        m_formatContext->pb = m_io;
        m_formatContext->flags |= AVFMT_FLAG_CUSTOM_IO;
        m_formatContext->io_open = refuseOpen;
        // The name is only the demuxer's guess by extension.
        if (avformat_open_input(&m_formatContext, m_request.name.c_str(), nullptr, nullptr) < 0) {
            m_formatContext = nullptr;
            return refuse(Refusal::NotOpened);
        }
        if (avformat_find_stream_info(m_formatContext, nullptr) < 0)
            return refuse(Refusal::NoStreamInfo);

        m_answer.streamCount = m_formatContext->nb_streams;
        for (unsigned i = 0; i < m_formatContext->nb_streams; ++i) {
            const AVMediaType type = m_formatContext->streams[i]->codecpar->codec_type;
            if (i < ClipAnswer::kMaxListedStreams)
                m_answer.streamTypes.push_back(int32_t(type));
            if (m_audioStream < 0 && type == AVMEDIA_TYPE_AUDIO)
                m_audioStream = int(i);
        }
        if (m_audioStream < 0)
            return refuse(Refusal::NoAudioStream);
        AVStream* stream = m_formatContext->streams[m_audioStream];
        if (!acceptsLayout(stream->codecpar->sample_rate, stream->codecpar->ch_layout.nb_channels))
            return false;
        const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
        if (!codec)
            return refuse(Refusal::NoDecoder);
        m_codecContext = avcodec_alloc_context3(codec);
        if (!m_codecContext || avcodec_parameters_to_context(m_codecContext, stream->codecpar) < 0)
            return refuse(Refusal::NoDecoderContext);
        // The decoder stamps its frames, and trims priming and padding by
        // time, in the stream's time base.
        m_codecContext->pkt_timebase = stream->time_base;
        if (avcodec_open2(m_codecContext, codec, nullptr) < 0)
            return refuse(Refusal::DecoderNotOpened);
        // The decoder may settle on other numbers than the container stated.
        if (!acceptsLayout(m_codecContext->sample_rate, m_codecContext->ch_layout.nb_channels))
            return false;
        m_answer.audioStream = m_audioStream;
        m_answer.codecName = codec->name ? codec->name : "";
        m_answer.sampleRate = m_codecContext->sample_rate;
        m_answer.channels = m_codecContext->ch_layout.nb_channels;

        // Matroska and WebM usually leave the stream's length unknown; the
        // container's length, or else the span of the packets, stands in.
        const AVRational timeBase = stream->time_base;
        double seconds = 0.0;
        if (stream->duration != AV_NOPTS_VALUE && stream->duration > 0 && timeBase.den != 0)
            seconds = double(stream->duration) * (double(timeBase.num) / double(timeBase.den));
        else if (m_formatContext->duration != AV_NOPTS_VALUE && m_formatContext->duration > 0)
            seconds = double(m_formatContext->duration) / double(AV_TIME_BASE);
        if (seconds > 0.0) {
            m_answer.statedMicroseconds = int64_t(seconds * 1000000.0);
            m_statedSeconds = m_formatContext->duration_estimation_method == AVFMT_DURATION_FROM_BITRATE ? 0.0 : seconds;
        } else if (m_request.measureUnstated && m_request.kind == ClipAnswer::Kind::Probe) {
            seconds = scanStreamSeconds(m_formatContext, m_audioStream);
        }
        m_answer.lengthMicroseconds = int64_t(seconds * 1000000.0);
        return setUpResampler();
    }

    bool acceptsLayout(int sampleRate, int channels) {
        if (sampleRate < ClipAnswer::kMinInputSampleRate || sampleRate > ClipAnswer::kMaxInputSampleRate)
            return refuse(Refusal::RateOutside, sampleRate);
        if (channels < 1 || channels > ClipAnswer::kMaxInputChannels)
            return refuse(Refusal::ChannelsOutside, channels);
        return true;
    }

    bool setUpResampler() {
        // A layout without channel order (common for WAV) is taken as the
        // default order of its channel count.
        AVChannelLayout inputLayout = {};
        if (m_codecContext->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC)
            av_channel_layout_default(&inputLayout, m_codecContext->ch_layout.nb_channels);
        else
            av_channel_layout_copy(&inputLayout, &m_codecContext->ch_layout);
        AVChannelLayout outputLayout = {};
        av_channel_layout_default(&outputLayout, ClipAnswer::kChannels);
        const int made =
            swr_alloc_set_opts2(&m_resampler, &outputLayout, AV_SAMPLE_FMT_S16, ClipAnswer::kSampleRate, &inputLayout,
                                m_codecContext->sample_fmt, m_codecContext->sample_rate, 0, nullptr);
        av_channel_layout_uninit(&inputLayout);
        av_channel_layout_uninit(&outputLayout);
        if (made < 0 || swr_init(m_resampler) < 0)
            return refuse(Refusal::NoResampler);
        return true;
    }

    double packetSeconds(const AVPacket* packet) const {
        const AVRational timeBase = m_formatContext->streams[m_audioStream]->time_base;
        if (packet->duration <= 0 || timeBase.den == 0)
            return 0.0;
        return double(packet->duration) * (double(timeBase.num) / double(timeBase.den));
    }

    // The clip time the samples kept so far reach.
    int64_t keptMicroseconds() const {
        return av_rescale(int64_t(m_keptBytes / kFrameBytes), 1000000, ClipAnswer::kSampleRate);
    }

    void skipped(int error) {
        if (m_answer.skips.size() < ClipAnswer::kMaxListedSkips)
            m_answer.skips.push_back({keptMicroseconds(), error});
        ++m_answer.skippedCount;
    }

    bool flush() {
        if (m_staged == 0)
            return true;
        if (writeAll(m_answerFd, m_staging.data(), m_staged) != 0) {
            refuse(Refusal::AnswerNotWritten);
            return false;
        }
        m_staged = 0;
        return true;
    }

    // Resamples one decoded frame (or, given null, what the resampler still
    // holds) and keeps what fits within the bound; false when no more is
    // to be kept or the answer could not take it.
    bool store(const AVFrame* frame) {
        const int inputSamples = frame ? frame->nb_samples : 0;
        const int64_t outputFrames =
            frame ? av_rescale_rnd(inputSamples, ClipAnswer::kSampleRate, m_codecContext->sample_rate, AV_ROUND_UP)
                  : swr_get_out_samples(m_resampler, 0);
        if (outputFrames <= 0 || outputFrames > INT32_MAX / int64_t(kFrameBytes))
            return true;
        const size_t room = size_t(outputFrames) * kFrameBytes;
        if (m_staged + room > m_staging.size()) {
            if (!flush())
                return false;
            if (room > m_staging.size())
                m_staging.resize(room);
        }
        uint8_t* into = m_staging.data() + m_staged;
        const int got = swr_convert(m_resampler, &into, int(outputFrames),
                                    frame ? const_cast<const uint8_t**>(frame->extended_data) : nullptr, inputSamples);
        if (got <= 0)
            return true;
        uint64_t take = uint64_t(got) * kFrameBytes;
        const uint64_t bound = m_request.maxSampleBytes - m_request.maxSampleBytes % kFrameBytes;
        if (m_keptBytes + take > bound) {
            take = bound - m_keptBytes;
            m_answer.cut = true;
        }
        m_staged += size_t(take);
        m_keptBytes += take;
        if (m_staged >= kStagingBytes && !flush())
            return false;
        return !m_answer.cut;
    }

    // Receives the frames of what was sent; false when decoding is to stop.
    bool receive(AVFrame* frame) {
        for (;;) {
            const int received = avcodec_receive_frame(m_codecContext, frame);
            if (received == AVERROR(EAGAIN) || received == AVERROR_EOF)
                return true;
            if (received < 0) {
                skipped(received);
                m_lastRefused = received;
                m_skippedSeconds += m_packetSeconds;
                return true;
            }
            // The resampler reads as many planes as it was set up for; a
            // frame whose layout changed midway is left out rather than
            // read past its planes.
            const bool matches = frame->sample_rate == m_codecContext->sample_rate &&
                                 frame->format == m_sampleFormat &&
                                 frame->ch_layout.nb_channels == m_answer.channels;
            bool more = true;
            if (!matches)
                ++m_answer.changedLayoutFrames;
            else
                more = store(frame);
            av_frame_unref(frame);
            if (!more)
                return false;
        }
    }

    void decode() {
        if (m_answerFd < 0 || lseek(m_answerFd, off_t(ClipAnswer::kSamplesOffset), SEEK_SET) < 0) {
            refuse(Refusal::AnswerNotWritten);
            return;
        }
        m_sampleFormat = m_codecContext->sample_fmt;
        m_staging.resize(kStagingBytes);
        AVPacket* packet = av_packet_alloc();
        AVFrame* frame = av_frame_alloc();
        if (!packet || !frame) {
            av_packet_free(&packet);
            av_frame_free(&frame);
            refuse(Refusal::NoMemory);
            return;
        }
        // Every frame the decoder gives is kept, whatever its packet's
        // stamp: a negative stamp marks encoder priming, which the decoder
        // itself trims, and what is left of such a packet is the start of
        // the audio. A packet the decoder refuses is skipped.
        bool more = m_request.maxSampleBytes >= kFrameBytes;
        m_answer.cut = !more;
        int read = 0;
        while (more && (read = av_read_frame(m_formatContext, packet)) >= 0) {
            if (packet->stream_index == m_audioStream) {
                m_lastRefused = 0;
                const int sent = avcodec_send_packet(m_codecContext, packet);
                if (sent < 0) {
                    skipped(sent);
                    m_lastRefused = sent;
                    m_skippedSeconds += packetSeconds(packet);
                } else {
                    m_packetSeconds = packetSeconds(packet);
                    more = receive(frame);
                }
            }
            av_packet_unref(packet);
        }
        // The last frames still held by the decoder and the resampler.
        if (more && avcodec_send_packet(m_codecContext, nullptr) >= 0)
            more = receive(frame);
        if (more)
            store(nullptr);
        av_frame_free(&frame);
        av_packet_free(&packet);
        if (!flush())
            return;
        m_answer.sampleValues = m_keptBytes / sizeof(int16_t);
        m_answer.lengthMicroseconds = keptMicroseconds();
        if (!m_answer.cut) {
            // What the skipped packets held is missing from the middle,
            // not from the end.
            const double keptSeconds =
                double(m_keptBytes / kFrameBytes) / ClipAnswer::kSampleRate + m_skippedSeconds;
            const bool shortOfStated =
                m_statedSeconds > 0.0 &&
                m_statedSeconds - keptSeconds > std::max(kShortfallSeconds, kShortfallShare * m_statedSeconds);
            if (m_lastRefused != 0) {
                // The last packet is the file's broken end, not a skip.
                if (m_answer.skips.size() == m_answer.skippedCount)
                    m_answer.skips.pop_back();
                --m_answer.skippedCount;
            }
            if (read < 0 && read != AVERROR_EOF) {
                m_answer.endedEarly = true;
                m_answer.endError = read;
            } else if (m_lastRefused != 0 || shortOfStated) {
                m_answer.endedEarly = true;
                m_answer.endError = m_lastRefused;
            }
        }
    }

    const ClipAnswer::Request& m_request;
    int m_answerFd;
    Source m_source;
    AVIOContext* m_io = nullptr;
    AVFormatContext* m_formatContext = nullptr;
    AVCodecContext* m_codecContext = nullptr;
    SwrContext* m_resampler = nullptr;
    int m_audioStream = -1;
    int m_sampleFormat = -1;
    // The length the file states, when it is not a guess from the bit rate.
    double m_statedSeconds = 0.0;
    Answer m_answer;

    std::vector<uint8_t> m_staging;
    size_t m_staged = 0;
    uint64_t m_keptBytes = 0;
    // The error of the last audio packet when the decoder refused it.
    int m_lastRefused = 0;
    // The length of the packet being decoded, and of all that were skipped.
    double m_packetSeconds = 0.0;
    double m_skippedSeconds = 0.0;
};

} // namespace

bool answerOf(const ClipAnswer::Request& request, int file, int answer) {
    Decoding decoding(request, file, answer);
    return decoding.run();
}

} // namespace ClipDecoder
} // namespace G3D
