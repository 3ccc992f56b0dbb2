#pragma once
// The project's timeline as the timeline view shows it: the time ruler, the
// corner box with the current time, the side bar with track names and icons,
// the panel track (one cell per panel, as wide as its duration, with a
// thumbnail and the name) and one row per audio track with its clips and
// their waveforms. Thumbnails and waveforms are made on the drawer's own pool
// and cached; draw says whether any is still being made, so that the view
// paints again later. The drawer only paints: hit tests, dragging and the
// playhead belong to the view, which uses the same position rules.
//
// Painting and the caches belong to one thread. A job touches only its own
// flag and image (and reads its panel or clip data) and sets the flag last.

#include "App/Drawing/DrawSkiaBase.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class ClipData;
class DrawSkiaStyle;
class Project;
class QPainter;
class SimpleImage;

class DrawSkiaTimeline : public DrawSkiaBase {
public:
    class Data;

    static constexpr int kDefaultHeaderSize = 25;
    static constexpr int kDefaultSideBarSize = 100;
    static constexpr int kDefaultPanelSize = 60;
    static constexpr int kDefaultAudioSize = 40;
    // How long a waveform job waits for a clip's audio to finish decoding.
    static constexpr long long kWaveformWaitMicroseconds = 20000000;

    DrawSkiaTimeline();
    // Waits for the jobs still running.
    ~DrawSkiaTimeline() override;
    DrawSkiaTimeline(const DrawSkiaTimeline&) = delete;
    DrawSkiaTimeline& operator=(const DrawSkiaTimeline&) = delete;

    // Layout sizes in logical pixels; the view sets all four before a paint.
    void setYHeaderSize(int size);
    void setXSiderBarSize(int size);
    void setYPanelSize(int size);
    void setYAudioSize(int size);
    int yHeaderSize() const;
    int xSiderBarSize() const;
    int yPanelSize() const;
    int yAudioSize() const;

    // The panel track and, when asked, the audio tracks. The time origin lies
    // at the side bar's right edge plus xOffset; zoom is pixels per frame.
    // Audio rows wholly outside 0..height are skipped. True while a
    // thumbnail or waveform is being made.
    bool draw(const DrawSkiaStyle& style, QPainter* painter, const Project* project, int width, int height,
              int xOffset, int yOffset, float zoom, float pixelRatio, bool drawAudioTracks);
    // The ruler; the last argument (the current time) is not read.
    void drawHeader(const DrawSkiaStyle& style, QPainter* painter, const Project* project, int width, int xOffset,
                    float zoom, long long);
    void drawSideBar(const DrawSkiaStyle& style, QPainter* painter, const Project* project, int height, int yOffset,
                     float pixelRatio, bool drawAudioTracks);
    // The top-left corner box with a time.
    void drawCorner(const DrawSkiaStyle& style, QPainter* painter, long long timeMicroseconds, int framesPerSecond);

    // Called when the panel track height changes.
    void clearPanelThumbanailPreviews();
    // Called when the audio track height changes; draw calls it itself when
    // the zoom changes.
    void clearAudioWaveformPreviews();
    // Blocks until every queued job has finished.
    void waitForJobs();

    // One tick of the ruler, as drawHeader paints it.
    struct RulerTick {
        int x = 0;
        int length = 0;
        int lineWidth = 1;
        uint32_t colour = 0;
        bool labelled = false;
        long long frame = 0;
    };
    // The ruler's ticks across a view width wide, in painting order.
    static std::vector<RulerTick> rulerTicks(int width, int sideBarWidth, int xOffset, int framesPerSecond,
                                             float zoom);
    // The frame a ruler tick marks, from the tick's exact position before it
    // is truncated to a pixel: a label read back from the pixel would name
    // the frame before a whole second at most zooms.
    static long long rulerTickFrame(double position, int sideBarWidth, int xOffset, float zoom);
    // "%02d : %02d : %02d" of minutes, seconds and the frame in the second.
    static std::string rulerFrameText(long long frame, int framesPerSecond);
    // The same of a time; the corner rounds the frame up.
    static std::string cornerTimeText(long long microseconds, int framesPerSecond);

    // The waveform job: waits for the clip's audio (at most 20 s, logging
    // while it waits), draws the waveform into image, then sets done.
    static void generateAudioWaveform(std::shared_ptr<std::atomic<bool>> done, std::shared_ptr<SimpleImage> image,
                                      std::shared_ptr<ClipData> clipData, double microsecondsPerColumn, int height,
                                      unsigned char r1, unsigned char g1, unsigned char b1, unsigned char r2,
                                      unsigned char g2, unsigned char b2);

private:
    int m_headerSize = kDefaultHeaderSize;
    int m_sideBarSize = kDefaultSideBarSize;
    int m_panelSize = kDefaultPanelSize;
    int m_audioSize = kDefaultAudioSize;
    Data* d = nullptr;
};
