/*
 * Turns the panels picked for export into a movie, with the sound of the project's clips mixed
 * underneath, through FFmpeg. exportVideoFile drives it: openStreams sets up encoders and the
 * ".temp" file, cacheClips gathers the sound, then each panel is rendered once, put into the video
 * frame and sent as often as it has frames, with audio catching up after every picture.
 * drainAndFinish ends the file, which is then renamed into place. The streams, the muxer context,
 * the scaler and the descriptor are members shared by these steps, and release() frees them after
 * success and failure alike. FFmpeg work runs under one mutex, but mixing the sound stays outside
 * it.
 */
#include "UI/MovieUtils.h"

#include "App/App/ProjectPanelManager.h"
#include "App/App/Workspace.h"
#include "Base/Color3.h"
#include "Base/SaveFile.h"
#include "Base/WriteAll.h"
#include "Core/Clip.h"
#include "Core/ClipData.h"
#include "Core/Log.h"
#include "Core/Panel.h"
#include "Core/ProgressIndicator.h"
#include "Core/Project.h"
#include "Core/ProjectSettings.h"
#include "Core/SimpleImage.h"
#include "Core/Track.h"
#include "UI/ExportSettings.h"
#include "UI/QCustomApplication.h"
#include "Viewport/CanvasBaseSettings.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// The muxer's output callbacks over the descriptor of the movie's ".temp"
// file; opaque points at the descriptor. Seeking is needed: a QuickTime
// movie's index is written at its end and its offsets patched back in.
int writeToFile(void* opaque, uint8_t* data, int size) {
    const int fd = *static_cast<const int*>(opaque);
    // Checked before the cast below, which would turn a negative size into a huge one.
    if (size < 0)
        return AVERROR(EINVAL);
    // writeAll gives 0 on success, else an errno value, which AVERROR turns into the negative code
    // FFmpeg expects.
    if (const int error = G3D::writeAll(fd, data, size_t(size)))
        return AVERROR(error);
    return size;
}

int64_t seekInFile(void* opaque, int64_t offset, int whence) {
    const int fd = *static_cast<const int*>(opaque);
    // AVSEEK_SIZE asks for the file's size and must not move the position, so it is answered from
    // fstat before lseek is reached.
    if (whence & AVSEEK_SIZE) {
        struct stat info {};
        return ::fstat(fd, &info) == 0 ? int64_t(info.st_size) : AVERROR(errno);
    }
    // AVSEEK_FORCE is a hint of FFmpeg's own that lseek does not know; masked out, it leaves the
    // plain SEEK_SET, SEEK_CUR or SEEK_END.
    const off_t at = ::lseek(fd, off_t(offset), whence & ~AVSEEK_FORCE);
    return at < 0 ? AVERROR(errno) : int64_t(at);
}

// What depends on the video type alone. The container is FFmpeg's short name for the muxer, and
// the pixel format is what the encoder is fed: anything but RGB24 makes openStreams set up a
// scaler.
struct VideoTypeRow {
    const char* container;
    const char* extension;
    const char* progressText;
    AVPixelFormat pixelFormat;
};

// Indexed by MovieUtilsBase::VideoType.
const VideoTypeRow kVideoTypes[] = {
    {"mov", ".mov", "Exporting QuickTime Video File...", AV_PIX_FMT_RGB24},
    {"mpeg", ".mpg", "Exporting MPEG2 Video File...", AV_PIX_FMT_YUV420P},
    {"mp4", ".mp4", "Exporting MPEG4 Video File...", AV_PIX_FMT_YUV420P},
    {"mp4", ".mp4", "Exporting H264 Video File...", AV_PIX_FMT_YUV420P},
    {"mp4", ".mp4", "Exporting H265 Video File...", AV_PIX_FMT_YUV420P},
    {"mov", ".mov", "Exporting ProRes Video File...", AV_PIX_FMT_YUV422P10LE},
    {"mov", ".mov", "Exporting ProRes Video File...", AV_PIX_FMT_YUV444P10LE},
};
// Taken from the table, so the range check in videoTypeRow follows when a row is added. The rows
// must stay in the order of the enum, because the type's value is the index.
constexpr int kVideoTypeCount = int(sizeof(kVideoTypes) / sizeof(kVideoTypes[0]));

// What a movie declares about its pictures. Players that are told nothing
// guess BT.709 for HD and BT.601 below it, so an undeclared movie shows
// different colours in different players; every type therefore states
// BT.709, and the YUV types are converted with that same matrix in the
// video range, as H.264 and both ProRes profiles define it. QuickTime
// Animation keeps the panel's RGB values exactly, in the full range.
struct ColourDescription {
    AVColorPrimaries primaries;
    AVColorTransferCharacteristic transfer;
    AVColorSpace matrix;
    AVColorRange range;
};

// RGB24 is told apart by its pixel format, not by the video type. The result goes to the encoder
// and the frame, and its range also steers the scaler, so the three cannot disagree.
ColourDescription colourDescription(AVPixelFormat pixelFormat) {
    if (pixelFormat == AV_PIX_FMT_RGB24)
        return {AVCOL_PRI_BT709, AVCOL_TRC_BT709, AVCOL_SPC_RGB, AVCOL_RANGE_JPEG};
    return {AVCOL_PRI_BT709, AVCOL_TRC_BT709, AVCOL_SPC_BT709, AVCOL_RANGE_MPEG};
}

// A stream's audio never reaches this many seconds; beyond it the time
// stamps are taken to have run away.
constexpr int64_t kMaxAudioSeconds = 99999;

// Null for a value outside the table. extension and progressText then give an empty text, and
// openStreams refuses the export.
const VideoTypeRow* videoTypeRow(MovieUtilsBase::VideoType type) {
    return type >= 0 && type < kVideoTypeCount ? &kVideoTypes[type] : nullptr;
}

// The encoder for a video type: libx264 and prores_ks by name, the rest by
// codec id (the container's default for the MPEG-4 row).
const AVCodec* findVideoEncoder(MovieUtilsBase::VideoType type, const AVOutputFormat* format) {
    switch (type) {
    case MovieUtilsBase::VideoTypeQuickTimeAnimation:
        return avcodec_find_encoder(AV_CODEC_ID_QTRLE);
    case MovieUtilsBase::VideoTypeMPEG2:
        return avcodec_find_encoder(AV_CODEC_ID_MPEG2VIDEO);
    case MovieUtilsBase::VideoTypeMPEG4:
        // The one case that reads format, so the caller must pass a real one; openStreams takes it
        // from the context it has just allocated.
        return avcodec_find_encoder(format->video_codec);
    case MovieUtilsBase::VideoTypeH264:
        // An FFmpeg built without libx264 may still have another H.264 encoder, which is then
        // taken.
        if (const AVCodec* codec = avcodec_find_encoder_by_name("libx264"))
            return codec;
        return avcodec_find_encoder(AV_CODEC_ID_H264);
    case MovieUtilsBase::VideoTypeH265:
        return avcodec_find_encoder(AV_CODEC_ID_HEVC);
    case MovieUtilsBase::VideoTypeProRes422:
    case MovieUtilsBase::VideoTypeProRes4444:
        if (const AVCodec* codec = avcodec_find_encoder_by_name("prores_ks"))
            return codec;
        return avcodec_find_encoder(AV_CODEC_ID_PRORES);
    }
    return nullptr;
}

// The codec id and the sample format of an audio type; false outside the table.
bool audioTypeCodec(MovieUtilsBase::AudioType type, AVCodecID& id, AVSampleFormat& format) {
    // The sample format decides how mixAudio lays out its output: packed 16-bit for PCM and MP2,
    // planar 16-bit for MP3, planar float for AAC. When the result is false, id and format are
    // left as they were.
    switch (type) {
    case MovieUtilsBase::AudioTypePCM16:
        id = AV_CODEC_ID_PCM_S16LE;
        format = AV_SAMPLE_FMT_S16;
        return true;
    case MovieUtilsBase::AudioTypeMP2:
        id = AV_CODEC_ID_MP2;
        format = AV_SAMPLE_FMT_S16;
        return true;
    case MovieUtilsBase::AudioTypeMP3:
        id = AV_CODEC_ID_MP3;
        format = AV_SAMPLE_FMT_S16P;
        return true;
    case MovieUtilsBase::AudioTypeAAC:
        id = AV_CODEC_ID_AAC;
        format = AV_SAMPLE_FMT_FLTP;
        return true;
    default:
        return false;
    }
}

int16_t clampedSum16(int16_t current, int32_t contribution) {
    // The sum is made in 32 bits so that it cannot wrap: 30000 + 5000 gives 35000 and is cut to
    // 32767, where 16 bits would turn it into a loud negative value. The lower limit is -32767,
    // the mirror of the upper one.
    return int16_t(std::clamp<int32_t>(int32_t(current) + contribution, -32767, 32767));
}

} // namespace

// ---------------------------------------------------------------- panels and paths

void ExportPanels::requestCanvas(ProjectPanelManager* manager, const std::shared_ptr<Panel>& panel,
                                 PanelLoadPriority priority, std::string& errors) {
    if (!panel)
        return;
    // With a manager, requests of every priority go through it. Without one, a request below
    // PanelLoadPriorityNow does nothing, so there is no reading ahead and each panel is loaded
    // when its turn comes.
    if (manager)
        manager->loadPanel(panel->uuid(), true, false, priority, errors);
    else if (priority == PanelLoadPriorityNow && !panel->needCanvas())
        panel->loadCanvas(errors);
}

void ExportPanels::awaitCanvas(ProjectPanelManager* manager, const std::shared_ptr<Panel>& panel,
                               std::string& errors) {
    if (!panel)
        return;
    // Polls every 10 ms for as long as the panel says it is loading; there is no time limit.
    while (panel->canvasLoading())
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // Neither loaded nor failed means that no earlier request brought the canvas in, so it is
    // asked for now. A load that failed is not tried again; the export carries on with whatever
    // the renderer gives.
    if (!panel->canvasLoaded() && !panel->canvasLoadFailed())
        requestCanvas(manager, panel, PanelLoadPriorityNow, errors);
}

void ExportPanels::releaseCanvas(ProjectPanelManager* manager, const std::shared_ptr<Panel>& panel,
                                 const std::string& currentUuid) {
    // Frees the memory of a panel the export is done with. A panel with unsaved changes keeps its
    // canvas, since unloading could lose them, and so does the project's current panel.
    if (manager && panel && !panel->changedSinceSave() && panel->uuid() != currentUuid)
        manager->unloadPanel(panel->uuid());
}

// Joins the parts of an export path, leaving out empty ones. "/tmp/out/", "Film", "Show", "Cut1"
// and ".mov" give "/tmp/out/Film/Show_Cut1.mov"; without the export folder and project name the
// result is "/tmp/out/Cut1.mov". No folder is created here.
std::string ExportPanels::filePath(const std::string& parentFolder, const std::string& exportFolder,
                                   const std::string& projectName, const std::string& fileName,
                                   const std::string& extension) {
    std::string path = std::filesystem::absolute(parentFolder).lexically_normal().string();
    // lexically_normal keeps a trailing slash, which would be doubled by the ones added below. The
    // size check keeps the root folder from becoming an empty path.
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    if (!exportFolder.empty())
        path += "/" + exportFolder;
    path += "/";
    if (!projectName.empty())
        path += projectName + "_";
    return path + fileName + extension;
}

// ---------------------------------------------------------------- clips and the mix

void MovieUtilsBase::cacheClips(const Project& project) {
    // Five lists run in parallel, one entry per track. Setting them all afresh also rewinds the
    // read positions, so this must run before the first mixAudio of each export.
    const size_t tracks = project.tracks().size();
    m_readPositions.assign(tracks, 0);
    m_clips.assign(tracks, {});
    m_clipDatas.assign(tracks, {});
    m_currentSizes.assign(tracks, -1);
    m_currentBuffers.assign(tracks, nullptr);
    for (size_t k = 0; k < tracks; ++k) {
        const std::shared_ptr<Track>& track = project.tracks()[k];
        // A track that is off still keeps its empty entry, so the index k means the same track in
        // every list.
        if (!track || !track->enabled())
            continue;
        // The track's order is kept. mixAudio walks it forwards without turning back, so it counts
        // on the clips following each other in time.
        for (const std::string& uuid : track->clips()) {
            std::shared_ptr<const Clip> found = project.clip(uuid);
            // Written as a negated comparison so that a volume that is not a number is refused as
            // well as zero and negative ones.
            if (!found || !found->enabled() || !(found->volume() > 0.0f))
                continue;
            // Sound data is looked up by the clip's file path. A clip without any is left out of
            // both lists, so that m_clips[k][n] and m_clipDatas[k][n] stay a pair.
            auto data = project.clipDatas().find(found->fullFilepath());
            if (data == project.clipDatas().end() || !data->second)
                continue;
            m_clips[k].push_back(std::const_pointer_cast<Clip>(found));
            m_clipDatas[k].push_back(data->second);
        }
    }
}

// Adds the sound of every track for count stereo samples beginning at sample number start. It adds
// to what is in the buffer, so the caller must zero it first. Successive calls must move forward
// in time, because the read position of a track does not go back.
void MovieUtilsBase::mixAudio(int64_t start, int count, bool floatSamples, bool planar, void* samples) {
    float* floats = static_cast<float*>(samples);
    int16_t* shorts = static_cast<int16_t*>(samples);
    for (size_t k = 0; k < m_clips.size(); ++k) {
        const std::vector<std::shared_ptr<Clip>>& clips = m_clips[k];
        for (int j = 0; j < count; ++j) {
            // Sample number to microseconds, the unit of the clips' times. At a rate of 48000,
            // sample 24000 would fall at 500000. It is worked out from the absolute sample number
            // each time, so rounding does not add up over a long movie.
            const int64_t t = (start + j) * 1000000 / kAudioSampleRate;
            uint64_t& position = m_readPositions[k];
            // Passes every clip that has ended, several at once if they are short. The out time is
            // exclusive: a sample exactly on it belongs to the next clip. The remembered buffer
            // belongs to the clip just left and is dropped with it.
            while (position < clips.size() && clips[position]->timelineOut() <= t) {
                ++position;
                m_currentSizes[k] = -1;
                m_currentBuffers[k] = nullptr;
            }
            // This track has no clips left, so the rest of its samples stay as they are; the other
            // tracks still get their turn.
            if (position >= clips.size())
                break;
            const Clip& clip = *clips[position];
            // A gap before the next clip. A later sample of the same call may reach it, so the
            // loop goes on.
            if (t < clip.timelineIn())
                continue;
            // The frame to read in the clip's sound: the time since the clip began on the
            // timeline, plus the part trimmed off its start. At a rate of 48000, t = 1500000 with
            // timelineIn 1000000 and clipIn 250000 gives 24000 + 12000 = 36000.
            uint64_t frame = uint64_t(t - clip.timelineIn()) * kAudioSampleRate / 1000000;
            if (clip.clipIn() > 0)
                frame += uint64_t(clip.clipIn()) * kAudioSampleRate / 1000000;
            // A negative size means the sound of this clip has not been fetched yet. It is fetched
            // once, at the first sample that needs it, and a size of 0 counts as fetched, so an
            // empty clip is not asked again for each sample.
            if (m_currentSizes[k] < 0) {
                // Decoding runs under the FFmpeg lock, so this wait must not hold it.
                const ClipData& data = *m_clipDatas[k][position];
                m_currentSizes[k] = int64_t(data.bufferSize(true, 20));
                m_currentBuffers[k] = data.buffer(false, 0);
            }
            const int16_t* buffer = m_currentBuffers[k];
            // The size counts single 16-bit values, two to a frame: frame 10 reads values 20 and
            // 21 and needs a size of at least 22. Where the sound is shorter than its place on the
            // timeline, the rest is silent.
            if (!buffer || 2 * frame + 1 >= uint64_t(m_currentSizes[k]))
                continue;
            const int16_t values[2] = {buffer[2 * frame], buffer[2 * frame + 1]};
            // Packed samples alternate left and right; planar ones hold all of the left channel,
            // then all of the right. With count 4, sample 1 goes to places 2 and 3 when packed,
            // and to 1 and 5 when planar.
            const size_t places[2] = {planar ? size_t(j) : size_t(2 * j),
                                      planar ? size_t(count) + size_t(j) : size_t(2 * j + 1)};
            const float volume = clip.volume();
            for (int channel = 0; channel < 2; ++channel) {
                const int16_t s = values[channel];
                if (s == 0)
                    continue;
                // Float sums are not limited here, so loud tracks together can pass 1.0. The
                // 16-bit sum is limited at each addition, which means a later track starts from
                // the already limited value.
                if (floatSamples)
                    floats[places[channel]] += float((s / 32767.0) * volume);
                else
                    shorts[places[channel]] =
                        clampedSum16(shorts[places[channel]], int32_t(std::lround(double(volume) * s)));
            }
        }
    }
}

std::string MovieUtilsBase::extension(VideoType type) {
    const VideoTypeRow* row = videoTypeRow(type);
    return row ? row->extension : "";
}

std::string MovieUtilsBase::progressText(VideoType type) {
    const VideoTypeRow* row = videoTypeRow(type);
    return row ? row->progressText : "";
}

int MovieUtilsBase::audioBitRateForRow(int row) {
    static const int kRates[] = {96000, 128000, 160000, 192000};
    // Bits per second for a row of the bit rate choice: row 1 gives 128000. A row outside the
    // table gives 0.
    return row >= 0 && row < 4 ? kRates[row] : 0;
}

// ---------------------------------------------------------------- the writer

MovieUtils::MovieUtils(Project* project, ProjectPanelManager* manager, const MovieExportSettings& settings,
                       std::mutex* libAVMutex)
    : m_project(project), m_manager(manager), m_settings(settings), m_libAVMutex(libAVMutex) {
    // A mutex passed in wins over the application's. With neither, the pointer stays null and
    // lockLibAV locks nothing.
    if (!m_libAVMutex && g_customApplication)
        m_libAVMutex = g_customApplication->libAVMutex();
}

// Also covers an export left by an exception, whose encoders and unfinished ".temp" file would
// otherwise stay behind.
MovieUtils::~MovieUtils() { release(); }

std::string MovieUtils::videoFilePath(const std::string& parentFolder, const std::string& exportFolder,
                                      const std::string& projectName, const std::string& videoName,
                                      VideoType type) {
    return ExportPanels::filePath(parentFolder, exportFolder, projectName, videoName, extension(type));
}

MovieUtilsBase::VideoType MovieUtils::videoTypeFor(const ExportSettings& exportSettings) {
    // Only three of the table's video types can come from the export settings; any choice other
    // than ProRes and Animation becomes H.264.
    switch (exportSettings.videoFileType) {
    case ExportSettings::VideoProRes:
        return VideoTypeProRes422;
    case ExportSettings::VideoAnimation:
        return VideoTypeQuickTimeAnimation;
    default:
        return VideoTypeH264;
    }
}

MovieUtilsBase::AudioType MovieUtils::audioTypeFor(const ExportSettings& exportSettings) {
    if (!exportSettings.videoAudioExport)
        return AudioTypeNone;
    // H.264 goes into an mp4 file, with AAC sound; the two QuickTime types carry uncompressed
    // 16-bit sound, for which the audio bit rate has no bearing.
    return videoTypeFor(exportSettings) == VideoTypeH264 ? AudioTypeAAC : AudioTypePCM16;
}

MovieExportSettings MovieUtils::settingsFor(const ExportSettings& exportSettings) {
    MovieExportSettings settings;
    // The extension comes from videoTypeFor, so the export must be run with that same type or the
    // file's name will not match its container.
    settings.path = videoFilePath(exportSettings.parentDirectory, exportSettings.directoryName,
                                  exportSettings.fileNamePrefix, exportSettings.videoName,
                                  videoTypeFor(exportSettings));
    settings.videoBitRateKbps = exportSettings.videoBitrateKbps;
    settings.audioBitRate = audioBitRateForRow(exportSettings.videoAudioBitrate);
    // At most one of these two is set. For any other range both stay false, and exportVideoFile
    // takes every panel.
    settings.selectedOnly = exportSettings.panelRange == ExportPanelRange::Selected;
    settings.currentOnly = exportSettings.panelRange == ExportPanelRange::Current;
    return settings;
}

void MovieUtils::applyRenderSettings(const ExportSettings& exportSettings, CanvasBaseSettings& render) {
    render.setWidth(exportSettings.videoWidth);
    render.setHeight(exportSettings.videoHeight);
    render.setIncludeCanvasLayers(true);
    render.setIncludeStageLayer(true);
    // The movie's frames have no alpha, and exportVideoFile drops a fourth channel without
    // blending it, so the picture must come opaque from the renderer.
    render.setTransparentBackground(false);
    exportSettings.videoOverlays.applyTo(render);
}

std::unique_lock<std::mutex> MovieUtils::lockLibAV() {
    // Without a mutex the returned lock owns nothing. The mutex is not recursive: encode and
    // closeFile take no lock and rely on their callers holding it, and release, which does take
    // it, must not be called by a thread that already has it.
    return m_libAVMutex ? std::unique_lock<std::mutex>(*m_libAVMutex) : std::unique_lock<std::mutex>();
}

// Builds everything up to the written header. On failure it returns at once and leaves what it has
// made so far to the caller, which must call release(); it cannot do so itself while it holds the
// lock.
bool MovieUtils::openStreams(const CanvasBaseSettings& renderSettings, std::string& errors, VideoType videoType,
                             AudioType audioType) {
    const VideoTypeRow* row = videoTypeRow(videoType);
    if (!row) {
        errors += "Could not find suitable Video output format\n";
        return false;
    }
    // The frame rate becomes the denominator of the video time base and a divisor in the sound's
    // timing, so zero must be stopped here.
    const int fps = m_project->settings()->framesPerSecond();
    if (fps <= 0) {
        errors += "Could not find suitable Video output format\n";
        return false;
    }
    const AVOutputFormat* format = av_guess_format(row->container, nullptr, nullptr);
    AVCodecID audioId = AV_CODEC_ID_NONE;
    AVSampleFormat sampleFormat = AV_SAMPLE_FMT_S16;
    m_hasAudio = audioType != AudioTypeNone;
    if (m_hasAudio && !audioTypeCodec(audioType, audioId, sampleFormat)) {
        // An audio type outside the table falls back to the container's own default codec.
        // AV_SAMPLE_FMT_NONE then marks the sample format as open, to be chosen once the encoder
        // is known.
        audioId = format ? format->audio_codec : AV_CODEC_ID_NONE;
        if (audioId == AV_CODEC_ID_NONE) {
            errors += "Could not find suitable Audio output format\n";
            return false;
        }
        sampleFormat = AV_SAMPLE_FMT_NONE;
    }

    // Held until the function returns, whichever way it leaves.
    auto lock = lockLibAV();
    if (avformat_alloc_output_context2(&m_context, nullptr, row->container, m_tempPath.c_str()) < 0 || !m_context) {
        errors += "Could not find suitable Context output format\n";
        return false;
    }
    // Containers with this flag want the codec's setup data once in the file's header and not in
    // the packets. An encoder must be told before it is opened, so both encoders get the flag
    // ahead of avcodec_open2.
    const bool globalHeader = m_context->oformat->flags & AVFMT_GLOBALHEADER;

    const AVCodec* videoCodec = findVideoEncoder(videoType, m_context->oformat);
    if (!videoCodec) {
        errors += "Video Codec not found\n";
        return false;
    }
    m_video.stream = avformat_new_stream(m_context, nullptr);
    if (!m_video.stream) {
        errors += "Could not alloc Video stream\n";
        return false;
    }
    m_video.stream->id = int(m_context->nb_streams) - 1;
    m_video.encoder = avcodec_alloc_context3(videoCodec);
    if (!m_video.encoder) {
        errors += "Could not alloc Video encoding context\n";
        return false;
    }
    AVCodecContext* video = m_video.encoder;
    video->codec_id = videoCodec->id;
    video->bit_rate = int64_t(m_settings.videoBitRateKbps) * 1000;
    video->width = renderSettings.width();
    video->height = renderSettings.height();
    // One tick is one frame, so a video time stamp is simply the frame's number.
    video->time_base = AVRational{1, fps};
    video->framerate = AVRational{fps, 1};
    // A wish only: the muxer may pick another time base when the header is written, which is why
    // encode rescales every packet.
    m_video.stream->time_base = video->time_base;
    video->gop_size = kGroupOfPictures;
    video->pix_fmt = row->pixelFormat;
    // B-frames make the encoder hold pictures back and give packets out of order, so a frame sent
    // does not mean a packet received.
    if (videoType == VideoTypeMPEG2)
        video->max_b_frames = 2;
    // prores_ks takes its profile as an option of its own: 2 standard 4:2:2, 4 is 4:4:4:4.
    if (videoType == VideoTypeProRes422 || videoType == VideoTypeProRes4444) {
        video->profile = videoType == VideoTypeProRes422 ? 2 : 4;
        if (video->priv_data)
            av_opt_set_int(video->priv_data, "profile", video->profile, 0);
    }
    // Set before the encoder is opened, so that it can write the description into its stream and
    // avcodec_parameters_from_context can pass it on to the container.
    const ColourDescription colour = colourDescription(video->pix_fmt);
    video->color_primaries = colour.primaries;
    video->color_trc = colour.transfer;
    video->colorspace = colour.matrix;
    video->color_range = colour.range;
    // 0 lets each encoder pick its own thread count (one per core); the
    // encoder uses frame or slice threads, whichever it supports.
    video->thread_count = 0;
    video->thread_type = FF_THREAD_FRAME | FF_THREAD_SLICE;
    if (globalHeader)
        video->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (avcodec_open2(video, videoCodec, nullptr) < 0) {
        errors += "Could not open Video codec\n";
        return false;
    }
    m_video.frame = av_frame_alloc();
    if (!m_video.frame) {
        errors += "Could not allocate video frame data\n";
        return false;
    }
    // av_frame_get_buffer works out its planes from the format and size, so these must be set
    // first.
    m_video.frame->format = video->pix_fmt;
    m_video.frame->width = video->width;
    m_video.frame->height = video->height;
    m_video.frame->color_primaries = colour.primaries;
    m_video.frame->color_trc = colour.transfer;
    m_video.frame->colorspace = colour.matrix;
    m_video.frame->color_range = colour.range;
    // Rows are padded for alignment, so linesize can be larger than width times 3; fillVideoFrame
    // copies row by row for that reason.
    if (av_frame_get_buffer(m_video.frame, 32) < 0) {
        errors += "Could not allocate video frame buffer data\n";
        return false;
    }
    // Must follow avcodec_open2, because opening is what produces the setup data copied here.
    if (avcodec_parameters_from_context(m_video.stream->codecpar, video) < 0) {
        errors += "Could not copy the stream parameters\n";
        return false;
    }
    // RGB24 goes to the encoder unchanged. m_scaler then stays null, and that is how
    // fillVideoFrame knows to copy and not convert.
    if (video->pix_fmt != AV_PIX_FMT_RGB24) {
        m_scaler = sws_getContext(video->width, video->height, AV_PIX_FMT_RGB24, video->width, video->height,
                                  video->pix_fmt, 0, nullptr, nullptr, nullptr);
        if (!m_scaler) {
            errors += "Could not allocate video frame data\n";
            return false;
        }
        // The scaler's default is BT.601; the movie declares BT.709 in the
        // video range, so it must be converted with that matrix.
        const int* bt709 = sws_getCoefficients(SWS_CS_ITU709);
        // The source is full-range RGB, hence the first 1; the target range is 0, the video range,
        // for the YUV types. The last three values are neutral: no brightness shift, and contrast
        // and saturation of 1.0 in 16.16 fixed point.
        if (sws_setColorspaceDetails(m_scaler, bt709, 1, bt709, colour.range == AVCOL_RANGE_JPEG ? 1 : 0, 0,
                                     1 << 16, 1 << 16) < 0) {
            errors += "Could not allocate video frame data\n";
            return false;
        }
    }

    if (m_hasAudio) {
        // libmp3lame is preferred for MP3. Other types, and an FFmpeg without that library, find
        // their encoder by codec id.
        const AVCodec* audioCodec = audioType == AudioTypeMP3 ? avcodec_find_encoder_by_name("libmp3lame") : nullptr;
        if (!audioCodec)
            audioCodec = avcodec_find_encoder(audioId);
        if (!audioCodec) {
            errors += "Audio Codec not found\n";
            return false;
        }
        m_audio.stream = avformat_new_stream(m_context, nullptr);
        if (!m_audio.stream) {
            errors += "Could not alloc Audio stream\n";
            return false;
        }
        m_audio.stream->id = int(m_context->nb_streams) - 1;
        m_audio.encoder = avcodec_alloc_context3(audioCodec);
        if (!m_audio.encoder) {
            errors += "Could not alloc Audio encoding context\n";
            return false;
        }
        AVCodecContext* audio = m_audio.encoder;
        // The container's default codec was taken, so the first sample format its encoder lists is
        // used, or packed 16-bit if it lists none.
        if (sampleFormat == AV_SAMPLE_FMT_NONE)
            sampleFormat = audioCodec->sample_fmts ? audioCodec->sample_fmts[0] : AV_SAMPLE_FMT_S16;
        audio->sample_fmt = sampleFormat;
        audio->sample_rate = kAudioSampleRate;
        // Two channels, because mixAudio writes exactly a left and a right value for each sample.
        av_channel_layout_default(&audio->ch_layout, 2);
        // One tick is one sample, so audio time stamps are sample counts.
        audio->time_base = AVRational{1, kAudioSampleRate};
        m_audio.stream->time_base = audio->time_base;
        audio->bit_rate = m_settings.audioBitRate;
        if (globalHeader)
            audio->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        logStream() << "sample_rate " << audio->sample_rate << "\n";
        if (avcodec_open2(audio, audioCodec, nullptr) < 0) {
            errors += "Could not open Audio codec\n";
            return false;
        }
        m_audio.frame = av_frame_alloc();
        if (!m_audio.frame) {
            errors += "Could not allocate audio frame data\n";
            return false;
        }
        m_audio.frame->format = audio->sample_fmt;
        av_channel_layout_copy(&m_audio.frame->ch_layout, &audio->ch_layout);
        m_audio.frame->sample_rate = audio->sample_rate;
        // An encoder that takes frames of any length, as PCM does, gets 10000 samples at a time;
        // one with a fixed length, such as AAC, names it in frame_size once opened.
        m_audio.frame->nb_samples =
            (audioCodec->capabilities & AV_CODEC_CAP_VARIABLE_FRAME_SIZE) ? 10000 : audio->frame_size;
        // Kept apart from the frame, whose nb_samples is lowered when the last, shorter piece of
        // sound is written.
        m_audioFrameSamples = m_audio.frame->nb_samples;
        if (m_audio.frame->nb_samples <= 0 || av_frame_get_buffer(m_audio.frame, 0) < 0) {
            errors += "Could not allocate Audio frame buffer data\n";
            return false;
        }
        // No audio frame was sent yet: the first call always mixes one.
        m_audio.frame->pts = -1;
        if (avcodec_parameters_from_context(m_audio.stream->codecpar, audio) < 0) {
            errors += "Could not copy the stream parameters\n";
            return false;
        }
    }

    av_dump_format(m_context, 0, m_tempPath.c_str(), 1);
    std::string failure;
    // The file is created only after both encoders are open, so a codec that fails leaves nothing
    // on the disk.
    m_fd = G3D::SaveFile::createFresh(m_tempPath, failure);
    if (m_fd < 0) {
        errors += "Could not open '" + m_settings.path + "': " + failure + "\n";
        return false;
    }
    // From here on release() may delete the ".temp" file; without this mark it leaves a file of
    // that name alone.
    m_tempCreated = true;
    constexpr int kOutputBufferSize = 1 << 16;
    // Comes from FFmpeg's allocator because the output context may replace or free the buffer with
    // its own functions.
    auto* buffer = static_cast<unsigned char*>(av_malloc(kOutputBufferSize));
    // The callbacks get the address of m_fd, not its value, so this object must stay where it is
    // while the context is in use.
    m_context->pb =
        buffer ? avio_alloc_context(buffer, kOutputBufferSize, 1, &m_fd, nullptr, writeToFile, seekInFile) : nullptr;
    if (!m_context->pb) {
        // m_fileOpen is still false, so closeFile would do nothing: buffer and descriptor are
        // given back here. av_free accepts null, which covers a failed av_malloc.
        av_free(buffer);
        ::close(m_fd);
        m_fd = -1;
        errors += "Could not open '" + m_settings.path + "': " + std::strerror(ENOMEM) + "\n";
        return false;
    }
    // Tells libavformat that the output context is the caller's; closeFile frees it.
    m_context->flags |= AVFMT_FLAG_CUSTOM_IO;
    m_fileOpen = true;
    if (avformat_write_header(m_context, nullptr) < 0) {
        errors += "Could not write the header of '" + m_settings.path + "'\n";
        return false;
    }
    return true;
}

// Puts one panel's picture into the video frame, which writeVideoFrame then sends as often as
// needed. The rows of rgb must be packed without padding, and width and height must be the
// encoder's, as neither is checked here.
bool MovieUtils::fillVideoFrame(const unsigned char* rgb, int width, int height, std::string& errors) {
    auto lock = lockLibAV();
    // The encoder may still hold references to the picture sent last. This gives the frame a
    // buffer of its own in that case, so that frames already queued keep their picture.
    if (av_frame_make_writable(m_video.frame) < 0) {
        errors += "Error making frame writable\n";
        return false;
    }
    const size_t rowBytes = size_t(width) * 3;
    if (!m_scaler) {
        for (int y = 0; y < height; ++y)
            std::memcpy(m_video.frame->data[0] + size_t(y) * m_video.frame->linesize[0], rgb + y * rowBytes,
                        rowBytes);
        return true;
    }
    // The scaler's vector loops read past the last pixel they convert; the
    // caller's rows end where its buffer does, so the last read could cross
    // into an unmapped page. A copy with FFmpeg's input padding behind it
    // is read instead (once a panel, not once a frame).
    const size_t frameBytes = rowBytes * size_t(height);
    // The buffer is a member, so after the first panel the same memory is used again.
    m_scalerSource.resize(frameBytes + AV_INPUT_BUFFER_PADDING_SIZE);
    std::memcpy(m_scalerSource.data(), rgb, frameBytes);
    const uint8_t* source[1] = {m_scalerSource.data()};
    const int sourceStride[1] = {int(rowBytes)};
    sws_scale(m_scaler, source, sourceStride, 0, height, m_video.frame->data, m_video.frame->linesize);
    return true;
}

// Sends one frame and writes every packet that is ready; a null frame tells the encoder that the
// stream has ended and makes it give up what it holds. The caller must hold the FFmpeg lock. The
// three texts are the errors for each stage.
bool MovieUtils::encode(OutputStream& stream, AVFrame* frame, std::string& errors, const char* sendError,
                        const char* receiveError, const char* writeError) {
    if (avcodec_send_frame(stream.encoder, frame) < 0) {
        errors += sendError;
        return false;
    }
    AVPacket* packet = av_packet_alloc();
    if (!packet) {
        errors += receiveError;
        return false;
    }
    bool ok = true;
    while (true) {
        const int received = avcodec_receive_packet(stream.encoder, packet);
        // Both are normal ends: EAGAIN means the encoder wants another frame first, EOF that it is
        // empty after the null frame. One frame can yield no packet or several, and emptying the
        // encoder each time lets it accept the next frame.
        if (received == AVERROR(EAGAIN) || received == AVERROR_EOF)
            break;
        if (received < 0) {
            errors += receiveError;
            ok = false;
            break;
        }
        // Every video packet is one frame; without a duration the muxer's
        // edit list would end before the last frame.
        if (packet->duration == 0 && stream.encoder->codec_type == AVMEDIA_TYPE_VIDEO)
            packet->duration = 1;
        // Done after the duration is set, so that it is converted too. Frame 12 at 24 frames a
        // second, in a stream of 12288 ticks a second, becomes 6144.
        av_packet_rescale_ts(packet, stream.encoder->time_base, stream.stream->time_base);
        packet->stream_index = stream.stream->index;
        // Takes over the packet's data and leaves the packet blank, so the same one can receive
        // the next. The muxer may hold packets back to order sound and picture by time.
        if (av_interleaved_write_frame(m_context, packet) < 0) {
            errors += writeError;
            ok = false;
            break;
        }
    }
    av_packet_free(&packet);
    return ok;
}

bool MovieUtils::writeVideoFrame(std::string& errors, OutputStream& video, AVFormatContext*) {
    auto lock = lockLibAV();
    // The picture stays as fillVideoFrame left it and only the time stamp moves on.
    // writeAudioFrame reads this stamp, so the video frame must be written first.
    video.frame->pts = video.nextPts++;
    return encode(video, video.frame, errors, "Error sending a frame for encoding\n", "Error during encoding\n",
                  "Error while writing video frame\n");
}

bool MovieUtils::writeAudioFrame(std::string& errors, OutputStream& video, OutputStream& audio, AVFormatContext*,
                                 bool floatSamples, bool planarSamples) {
    // The sample at which the picture just written begins: with 48000 samples and 24 frames a
    // second, frame 12 gives 48000 * 12 / 24 = 24000.
    const int64_t target =
        int64_t(audio.encoder->time_base.den) * video.frame->pts / int64_t(video.encoder->time_base.den);
    // The last audio frame already begins after this picture, so the sound is far enough ahead.
    // With 1024 samples a frame at those rates, picture 0 sends the sound at 0 and 1024; picture
    // 1, at 2000, adds the one at 2048.
    if (audio.frame->pts > target)
        return true;
    const int bytesPerSample = av_get_bytes_per_sample(audio.encoder->sample_fmt);
    std::vector<uint8_t> mixed;
    do {
        if (audio.nextPts >= kMaxAudioSeconds * kAudioSampleRate) {
            errors += "Audio Frame out of range.\n";
            return false;
        }
        // The sound ends with the last picture: the last frame is cut short.
        const int64_t remaining = m_audioEndSample - audio.nextPts;
        // All the sound has been sent. This is a success, as pictures may still follow after the
        // last audio frame.
        if (remaining <= 0)
            return true;
        // With 2000 samples in all and 1024 to a frame, the frames hold 1024 and then 976.
        // Encoders of a fixed frame length accept a short frame only as the last one, which holds
        // here because nothing follows it.
        const int n = int(std::min<int64_t>(m_audioFrameSamples, remaining));
        const int64_t pts = audio.nextPts;
        audio.nextPts += n;
        // Zeroed each time because mixAudio adds to the buffer; stretches without a clip come out
        // as silence.
        mixed.assign(size_t(n) * 2 * size_t(bytesPerSample), 0);
        mixAudio(pts, n, floatSamples, planarSamples, mixed.data());

        // Taken only after the mix, which can wait for a clip to be decoded by work that needs
        // this same lock. Holding it earlier could leave both waiting forever.
        auto lock = lockLibAV();
        if (av_frame_make_writable(audio.frame) < 0) {
            errors += "Error making frame writable\n";
            return false;
        }
        audio.frame->pts = pts;
        audio.frame->nb_samples = n;
        // mixAudio was given n as its count, so the right channel begins n samples in, also for a
        // short last frame. FFmpeg keeps the two planes apart, hence two copies.
        if (planarSamples) {
            const size_t plane = size_t(n) * size_t(bytesPerSample);
            std::memcpy(audio.frame->data[0], mixed.data(), plane);
            std::memcpy(audio.frame->data[1], mixed.data() + plane, plane);
        } else {
            std::memcpy(audio.frame->data[0], mixed.data(), mixed.size());
        }
        if (!encode(audio, audio.frame, errors, "Error sending the frame to the encoder\n",
                    "Error encoding audio frame\n", "Error while writing audio frame\n"))
            return false;
    } while (audio.frame->pts <= target);
    return true;
}

bool MovieUtils::drainAndFinish(std::string& errors) {
    auto lock = lockLibAV();
    // Encoders that reorder or look ahead hold frames back until the end of
    // the stream: without this their last packets would be lost.
    if (!encode(m_video, nullptr, errors, "Error sending a frame for encoding\n", "Error during encoding\n",
                "Error while writing video frame\n"))
        return false;
    if (m_hasAudio && !encode(m_audio, nullptr, errors, "Error sending the frame to the encoder\n",
                              "Error encoding audio frame\n", "Error while writing audio frame\n"))
        return false;
    // Completes the file, going back to patch it where the container needs that, so it must come
    // after the last packet and before the file is closed.
    if (av_write_trailer(m_context) < 0) {
        errors += "Could not write the trailer of '" + m_settings.path + "'\n";
        return false;
    }
    // The last bytes reach the disk only now, so a full disk may show up here; the export must not
    // count as done before this has succeeded.
    if (!closeFile()) {
        errors += "Could not close '" + m_settings.path + "'\n";
        return false;
    }
    return true;
}

bool MovieUtils::closeFile() {
    // Lets drainAndFinish close the file and release() call this again afterwards without closing
    // twice.
    if (!m_fileOpen)
        return true;
    m_fileOpen = false;
    bool closed = true;
    if (m_context && m_context->pb) {
        // Sends the bytes still buffered through writeToFile, so it must come before the
        // descriptor is closed.
        avio_flush(m_context->pb);
        // The context remembers a failed write, including one whose result was not looked at when
        // it happened.
        closed = m_context->pb->error == 0;
        // Freed through the context, since FFmpeg may have swapped the buffer for another, and
        // avio_context_free leaves the buffer alone.
        av_freep(&m_context->pb->buffer);
        avio_context_free(&m_context->pb);
    }
    if (m_fd >= 0 && ::close(m_fd) != 0)
        closed = false;
    m_fd = -1;
    return closed;
}

// Brings the object back to its state before an export, from whatever point it had reached. It may
// be called repeatedly: each pointer is null and each flag false after the first time.
void MovieUtils::release() {
    auto lock = lockLibAV();
    if (m_scaler)
        sws_freeContext(m_scaler);
    m_scaler = nullptr;
    // Resetting the whole record also starts the time stamps over for the next export. The
    // AVStream pointers are just dropped, as those belong to m_context.
    for (OutputStream* stream : {&m_video, &m_audio}) {
        avcodec_free_context(&stream->encoder);
        av_frame_free(&stream->frame);
        *stream = OutputStream();
    }
    // Must come before the context is freed, because the output context with its unwritten bytes
    // hangs on it.
    closeFile();
    if (m_context) {
        avformat_free_context(m_context);
        m_context = nullptr;
    }
    if (m_tempCreated && !m_tempPath.empty()) {
        // A file that cannot be removed is let go; the export's own result is not changed by it.
        std::error_code ignored;
        std::filesystem::remove(m_tempPath, ignored);
    }
    m_tempCreated = false;
}

// Returns true once the finished movie stands at its path. Errors may hold text even then, as a
// panel that could not be rendered is reported without stopping the export.
bool MovieUtils::exportVideoFile(const CanvasBaseSettings& renderSettings, std::string& errors,
                                 ProgressIndicator* progress, const VideoType& videoType,
                                 const AudioType& audioType) {
    if (!m_project || m_settings.path.empty()) {
        errors += "Could not find suitable Context output format\n";
        return false;
    }
    if (progress)
        progress->setText(progressText(videoType));
    // Comes before m_tempPath is set, because release() deletes the file under the old name if an
    // earlier export left one.
    release();
    m_tempPath = m_settings.path + ".temp";

    CanvasBaseSettings render = renderSettings;
    // If either side is missing, both are replaced by the project's size, so the two always belong
    // together.
    if (render.width() <= 0 || render.height() <= 0) {
        render.setWidth(m_project->defaultCanvasWidth());
        render.setHeight(m_project->defaultCanvasheight());
    }
    if (!openStreams(render, errors, videoType, audioType)) {
        release();
        return false;
    }
    cacheClips(*m_project);

    const int width = render.width();
    const int height = render.height();
    std::vector<unsigned char> background(size_t(width) * height * 3);
    const G3D::Color3& colour = m_project->settings()->canvasBackgroundColor();
    // Colour parts go from 0..1 to bytes: 0.5 * 255 is 127.5 and rounds to 128. Values outside
    // that range are held at 0 or 255 and do not wrap.
    const unsigned char fill[3] = {
        (unsigned char)std::clamp<long>(std::lround(colour.r * 255.0f), 0, 255),
        (unsigned char)std::clamp<long>(std::lround(colour.g * 255.0f), 0, 255),
        (unsigned char)std::clamp<long>(std::lround(colour.b * 255.0f), 0, 255)};
    for (size_t i = 0; i < background.size(); i += 3)
        std::memcpy(&background[i], fill, 3);
    std::vector<unsigned char> stripped;
    // The mix writes 16-bit or float samples, packed or planar, as the
    // encoder takes them.
    const bool floatSamples = m_hasAudio && (m_audio.encoder->sample_fmt == AV_SAMPLE_FMT_FLT ||
                                             m_audio.encoder->sample_fmt == AV_SAMPLE_FMT_FLTP);
    const bool planarSamples = m_hasAudio && av_sample_fmt_is_planar(m_audio.encoder->sample_fmt);

    const std::string currentUuid = m_project->currentPanelUuid();
    const std::map<std::string, bool>& selected = m_project->currentSelectedPanelsUuids();
    // Decides whether a panel belongs in the movie. It is asked in the count, in the main loop and
    // in the search for the next panel, which must all agree.
    auto exported = [&](const std::shared_ptr<Panel>& panel) {
        if (!panel)
            return false;
        if (m_settings.currentOnly && panel->uuid() != currentUuid)
            return false;
        if (m_settings.selectedOnly) {
            auto found = selected.find(panel->uuid());
            // The map holds a flag for each panel, so an entry set to false counts as not
            // selected.
            if (found == selected.end() || !found->second)
                return false;
        }
        return true;
    };
    // This list holds shared pointers, so the panels stay alive for the whole export.
    const std::vector<std::shared_ptr<Panel>> panels = m_project->allPanels();
    const ProjectSettings& timing = *m_project->settings();
    // The length must be known before the first sample is written, as writeAudioFrame cuts the
    // sound at m_audioEndSample. The count makes the same advancePastPanel calls in the same order
    // as the main loop, so both reach the same total.
    int64_t totalFrames = 0;
    for (const std::shared_ptr<Panel>& panel : panels)
        if (exported(panel))
            timing.advancePastPanel(totalFrames, panel->uuid(), timing.playbackType());
    // The exported panels end to end, as many frames each as they span.
    int64_t writtenFrames = 0;
    // 48 frames at 24 a second with 48000 samples a second end the sound at sample 96000, just
    // where the last picture ends.
    m_audioEndSample = totalFrames * kAudioSampleRate / m_project->settings()->framesPerSecond();
    bool first = true;
    for (size_t i = 0; i < panels.size(); ++i) {
        std::shared_ptr<Panel> panel = panels[i];
        if (!exported(panel))
            continue;
        // Only the first panel is asked for here; the others were requested ahead while the panel
        // before them was handled.
        if (first) {
            ExportPanels::requestCanvas(m_manager, panel, PanelLoadPriorityNow, errors);
            first = false;
        }
        for (size_t next = i + 1; next < panels.size(); ++next)
            if (exported(panels[next])) {
                // Asks for the next panel of the movie, passing over those left out, so that it
                // can load while this one is rendered and encoded.
                ExportPanels::requestCanvas(m_manager, panels[next], PanelLoadPriorityUrgent, errors);
                break;
            }
        ExportPanels::awaitCanvas(m_manager, panel, errors);

        std::shared_ptr<SimpleImage> image = Workspace::generatePanelImage(render, m_project, panel);
        const unsigned char* pixels = nullptr;
        // fillVideoFrame reads exactly width * height * 3 bytes, so a picture of any other size is
        // refused and not scaled.
        if (image && image->data && image->width == width && image->height == height) {
            if (image->channels() == 3) {
                pixels = image->data;
            } else if (image->channels() == 4) {
                // Four channels are packed down to three: pixel p moves from byte 4 * p to byte 3
                // * p, and its fourth byte is dropped.
                stripped.resize(background.size());
                for (size_t p = 0; p < size_t(width) * height; ++p)
                    std::memcpy(&stripped[3 * p], image->data + 4 * p, 3);
                pixels = stripped.data();
            }
        }
        if (!pixels) {
            // Keeps the picture in step with the sound.
            errors += "Could not render panel \"" + panel->name() + "\"; its frames show the background colour\n";
            pixels = background.data();
        }
        if (!fillVideoFrame(pixels, width, height, errors)) {
            release();
            return false;
        }
        // Moves writtenFrames past this panel and gives the number of frames it spans. A panel
        // that spans none is rendered but adds nothing to the movie.
        const int32_t frames = timing.advancePastPanel(writtenFrames, panel->uuid(), timing.playbackType());
        for (int32_t f = 0; f < frames; ++f) {
            // The picture goes first, because the sound is written up to the time stamp it leaves
            // in the video frame.
            if (!writeVideoFrame(errors, m_video, m_context) ||
                (m_hasAudio && !writeAudioFrame(errors, m_video, m_audio, m_context, floatSamples, planarSamples))) {
                release();
                return false;
            }
        }
        ExportPanels::releaseCanvas(m_manager, panel, currentUuid);
        // One step for each exported panel, whatever its length.
        if (progress)
            progress->setValue(progress->value() + 1);
    }

    if (!drainAndFinish(errors)) {
        release();
        return false;
    }
    std::error_code renamed;
    // The ".temp" file lies in the same folder, so this is a plain rename that replaces an older
    // movie in one step. Until here, a failed export leaves that older movie untouched.
    std::filesystem::rename(m_tempPath, m_settings.path, renamed);
    if (renamed) {
        errors += "Could not move the movie into place at '" + m_settings.path + "': " + renamed.message() + "\n";
        release();
        return false;
    }
    // The temporary name no longer stands for a file of this export, so release() is left with
    // nothing to delete.
    m_tempPath.clear();
    release();
    return true;
}
