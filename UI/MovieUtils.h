#pragma once
// The animatic movie: every exported panel rendered once and held for its
// duration in frames, with the timeline's enabled clips mixed into one
// stereo track, encoded and muxed with FFmpeg.
//
// The FFmpeg lock (the application's, also taken by clip decoding) is held
// around every encoder and muxer call and never while the writer waits for
// a clip to finish decoding, which needs that same lock.

#include "App/App/ProjectPanelManager.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVStream;
struct SwsContext;
class CanvasBaseSettings;
class Clip;
struct ExportSettings;
class ClipData;
class Panel;
class Project;
class ProgressIndicator;

// Panel canvases for the export writers, which hold at most the panel being
// written and the next one. manager may be null: the panel then loads its
// own canvas, on the calling thread. Load errors are appended to errors.
namespace ExportPanels {
// Now: on this thread; Urgent: queued at the front of the manager's loader.
void requestCanvas(ProjectPanelManager* manager, const std::shared_ptr<Panel>& panel, PanelLoadPriority priority,
                   std::string& errors);
// Waits in 10 ms steps while a load runs; a load that was queued but has
// not started is done here instead.
void awaitCanvas(ProjectPanelManager* manager, const std::shared_ptr<Panel>& panel, std::string& errors);
// Unloads the panel unless it has unsaved changes or is the current one.
void releaseCanvas(ProjectPanelManager* manager, const std::shared_ptr<Panel>& panel, const std::string& currentUuid);
// The path of an exported file: the absolute parent folder, the export
// folder (when not empty), the project name and "_" (when not empty), the
// file name and its extension.
std::string filePath(const std::string& parentFolder, const std::string& exportFolder,
                     const std::string& projectName, const std::string& fileName, const std::string& extension);
} // namespace ExportPanels

class MovieUtilsBase {
public:
    enum VideoType : int {
        VideoTypeQuickTimeAnimation = 0,
        VideoTypeMPEG2 = 1,
        VideoTypeMPEG4 = 2,
        VideoTypeH264 = 3,
        VideoTypeH265 = 4,
        VideoTypeProRes422 = 5,
        VideoTypeProRes4444 = 6,
    };
    enum AudioType : int {
        AudioTypePCM16 = 0,
        AudioTypeMP2 = 1,
        AudioTypeMP3 = 2,
        AudioTypeAAC = 3,
        AudioTypeNone = 4,
    };

    static constexpr int kAudioSampleRate = 44100;
    static constexpr int kGroupOfPictures = 12;

    MovieUtilsBase() = default;

    // Rebuilds the per-track lists from the project: the enabled clips with
    // a volume above 0 whose decoded data the project holds, track by track
    // in the project's track order.
    void cacheClips(const Project& project);

    // Adds every track's audible audio at the 44.1 kHz sample positions
    // [start, start + count) into samples: stereo, packed (left, right) or
    // planar (count left values, then count right values), as float in
    // -1..1 (v x s / 32767, unclamped) or as 16-bit (v x s, clamped to
    // +-32767). Waits for each clip's decoding as the clip data does, without
    // any lock held. Read positions only move forward.
    void mixAudio(int64_t start, int count, bool floatSamples, bool planar, void* samples);

    // The file extension and the progress text of a video type; empty for
    // a type outside the table.
    static std::string extension(VideoType type);
    static std::string progressText(VideoType type);
    // The audio bit rate of the dialog's row, 0 outside the table.
    static int audioBitRateForRow(int row);

protected:
    // Per track: the index of the first clip that has not yet ended.
    std::vector<uint64_t> m_readPositions;
    std::vector<std::vector<std::shared_ptr<Clip>>> m_clips;
    std::vector<std::vector<std::shared_ptr<ClipData>>> m_clipDatas;
    // Per track: the decoded size (in int16 values) of the clip at the read
    // position, fetched once when the mix first reaches it; -1 not yet.
    std::vector<int64_t> m_currentSizes;
    std::vector<const int16_t*> m_currentBuffers;
};

// What one movie export needs besides the project.
struct MovieExportSettings {
    // The movie's path; the file is written beside it as path + ".temp" and
    // moved over it only when the whole movie was written.
    std::string path;
    int videoBitRateKbps = 5000;
    int audioBitRate = 128000;
    bool selectedOnly = false;
    bool currentOnly = false;
};

class MovieUtils : public MovieUtilsBase {
public:
    // One encoded stream and the frame that is filled and sent to it.
    struct OutputStream {
        AVStream* stream = nullptr;
        AVCodecContext* encoder = nullptr;
        int64_t nextPts = 0;
        AVFrame* frame = nullptr;
    };

    // manager may be null: canvases are then loaded by the panels
    // themselves. libAVMutex null takes the application's FFmpeg lock (or
    // none when there is no application).
    MovieUtils(Project* project, ProjectPanelManager* manager, const MovieExportSettings& settings,
               std::mutex* libAVMutex = nullptr);
    ~MovieUtils();
    MovieUtils(const MovieUtils&) = delete;
    MovieUtils& operator=(const MovieUtils&) = delete;

    // The path the export dialog's fields give: parent folder, export
    // folder (when not empty), project name and "_" (when not empty), video
    // name and the type's extension.
    static std::string videoFilePath(const std::string& parentFolder, const std::string& exportFolder,
                                     const std::string& projectName, const std::string& videoName, VideoType type);

    // What the export record asks for: the dialog's rows "MP4 (H.264) / AAC",
    // "ProRes422 / Uncompressed" and "QuickTime (Animation) Lossless /
    // Uncompressed"; no audio stream when audio export is off.
    static VideoType videoTypeFor(const ExportSettings& exportSettings);
    static AudioType audioTypeFor(const ExportSettings& exportSettings);
    static MovieExportSettings settingsFor(const ExportSettings& exportSettings);
    // The movie's resolution, canvas and stage layers over the opaque
    // background, and the movie's guides and overlays.
    static void applyRenderSettings(const ExportSettings& exportSettings, CanvasBaseSettings& render);

    // Writes the movie; true when it was written. Error lines are appended
    // to errors; progress (may be null) gets the type's text and one step
    // per exported panel. A failure keeps whatever file was at the path.
    bool exportVideoFile(const CanvasBaseSettings& renderSettings, std::string& errors, ProgressIndicator* progress,
                         const VideoType& videoType, const AudioType& audioType);

private:
    bool openStreams(const CanvasBaseSettings& renderSettings, std::string& errors, VideoType videoType,
                     AudioType audioType);
    bool fillVideoFrame(const unsigned char* rgb, int width, int height, std::string& errors);
    bool writeVideoFrame(std::string& errors, OutputStream& video, AVFormatContext* context);
    bool writeAudioFrame(std::string& errors, OutputStream& video, OutputStream& audio, AVFormatContext* context,
                         bool floatSamples, bool planarSamples);
    // Sends frame (null drains) and writes every packet the encoder hands out.
    bool encode(OutputStream& stream, AVFrame* frame, std::string& errors, const char* sendError,
                const char* receiveError, const char* writeError);
    bool drainAndFinish(std::string& errors);
    void release();
    std::unique_lock<std::mutex> lockLibAV();
    // Flushes the muxer's output and closes the file; false when a write
    // failed.
    bool closeFile();

    Project* m_project;
    ProjectPanelManager* m_manager;
    MovieExportSettings m_settings;
    std::mutex* m_libAVMutex;

    AVFormatContext* m_context = nullptr;
    OutputStream m_video;
    OutputStream m_audio;
    bool m_hasAudio = false;
    // The capacity of the audio frame and the sample at which the movie's
    // pictures end.
    int m_audioFrameSamples = 0;
    int64_t m_audioEndSample = 0;
    bool m_fileOpen = false;
    // The ".temp" file, made afresh; the muxer writes through it, never
    // reopening the file by name.
    int m_fd = -1;
    // Only a temporary file this writer made is removed after a failure.
    bool m_tempCreated = false;
    SwsContext* m_scaler = nullptr;
    // The frame the scaler reads, padded (fillVideoFrame).
    std::vector<unsigned char> m_scalerSource;
    std::string m_tempPath;
};
