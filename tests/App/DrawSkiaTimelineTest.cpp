#include "App/Drawing/DrawSkiaTimeline.h"
#include "App/Drawing/DrawSkiaStyle.h"

#include "Core/Clip.h"
#include "Core/ClipData.h"
#include "Core/Log.h"
#include "Core/Track.h"
#include "tests/App/Drawing/DrawingTestApp.h"
#include "tests/App/Drawing/DrawingTestProject.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>

#include <cstdint>
#include <fstream>
#include <sstream>

namespace DrawSkiaTimelineTestCases {

namespace {

// A stereo 16-bit 44.1 kHz PCM file of a full-scale square wave.
void writeSquareWave(const std::string& path, int frames) {
    std::ofstream file(path, std::ios::binary);
    auto u32 = [&](uint32_t v) { file.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { file.write(reinterpret_cast<const char*>(&v), 2); };
    const uint32_t bytes = static_cast<uint32_t>(frames) * 4;
    file.write("RIFF", 4);
    u32(36 + bytes);
    file.write("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(2);
    u32(44100);
    u32(44100 * 4);
    u16(4);
    u16(16);
    file.write("data", 4);
    u32(bytes);
    for (int i = 0; i < frames; ++i) {
        const int16_t v = (i / 50) % 2 ? 32767 : -32767;
        u16(static_cast<uint16_t>(v));
        u16(static_cast<uint16_t>(v));
    }
}

class DrawSkiaTimelineTest : public ::testing::Test {
protected:
    void SetUp() override {
        DrawingTest::ensureGuiApplication();
        out = &log;
    }
    void TearDown() override {
        // The jobs log; let them finish before the stream goes.
        timeline.waitForJobs();
        out = nullptr;
    }

    bool draw(float zoom = 4.0f, int xOffset = 0, bool audio = true) {
        image.fill(Qt::black);
        QPainter painter(&image);
        return timeline.draw(style, &painter, &project, 400, 300, xOffset, 0, zoom, 1.0f, audio);
    }

    // A one-second clip of the wave at the start of the project's first
    // track, primary in the track's selection.
    void addClip(const std::string& path, bool decoded) {
        if (decoded) {
            auto data = std::make_shared<ClipData>(path);
            data->loadClip();
            data->bufferClip();
            ASSERT_TRUE(data->isLoaded());
            project.addClipData(data);
        }
        auto clip = std::make_shared<Clip>("", path);
        clip->setFullFilepath(path);
        clip->setTimelineIn(0);
        clip->setTimelineOut(1000000);
        clip->setLabel("wave");
        project.addClip(clip);
        ASSERT_FALSE(project.tracks().empty());
        const std::shared_ptr<Track>& track = project.tracks().front();
        track->addClip(clip->uuid());
        track->addSelectedClip(clip->uuid());
    }

    std::ostringstream log;
    Project project{160, 90};
    DrawSkiaTimeline timeline;
    DrawSkiaStyle style;
    QImage image = DrawingTest::surface(400, 300);
};

// The linear gradient's colour at a fraction of the way down.
int between(int top, int bottom, double t) {
    return static_cast<int>(top + (bottom - top) * t + 0.5);
}

TEST_F(DrawSkiaTimelineTest, DefaultLayoutPlacesHeaderSideBarPanelAndAudioTracks) {
    EXPECT_EQ(timeline.yHeaderSize(), 25);
    EXPECT_EQ(timeline.xSiderBarSize(), 100);
    EXPECT_EQ(timeline.yPanelSize(), 60);
    EXPECT_EQ(timeline.yAudioSize(), 40);
    while (project.tracks().size() < 2) {
        auto track = std::make_shared<Track>("A");
        project.addTrack(track, -1);
    }
    EXPECT_FALSE(draw());
    // The panel track from y 25 to 85 right of x 100; tracks at 105 and 155.
    EXPECT_EQ(DrawingTest::at(image, 99, 50), 0xff000000u);
    EXPECT_EQ(DrawingTest::at(image, 150, 24), 0xff000000u);
    EXPECT_EQ(DrawingTest::at(image, 150, 26), 0xff4d4d4du);
    EXPECT_EQ(DrawingTest::at(image, 150, 84), 0xff4d4d4du);
    EXPECT_EQ(DrawingTest::at(image, 150, 90), 0xff000000u);
    EXPECT_EQ(DrawingTest::at(image, 150, 120), 0xff4d4d4du);
    EXPECT_EQ(DrawingTest::at(image, 150, 150), 0xff000000u);
    EXPECT_EQ(DrawingTest::at(image, 150, 170), 0xff4d4d4du);
    EXPECT_EQ(DrawingTest::at(image, 150, 200), 0xff000000u);

    image.fill(Qt::black);
    {
        QPainter painter(&image);
        timeline.drawSideBar(style, &painter, &project, 300, 0, 1.0f, true);
        timeline.drawCorner(style, &painter, 0, 25);
    }
    EXPECT_EQ(DrawingTest::at(image, 99, 95), 0xff373737u);
    EXPECT_EQ(DrawingTest::at(image, 100, 95), 0xff000000u);
    EXPECT_EQ(DrawingTest::at(image, 2, 3), 0xff323232u);
}

TEST_F(DrawSkiaTimelineTest, PanelsOfZeroDurationTakeNoCellAndTheNextStartsInTheirPlace) {
    auto p0 = DrawingTest::addPanel(project, "P0");
    auto p1 = DrawingTest::addPanel(project, "P1");
    auto p2 = DrawingTest::addPanel(project, "P2");
    project.settings()->setPlaybackType(ProjectPlaybackTypeCustom);
    project.settings()->setCustomTimingPanelDuration(p1->uuid(), 0);
    project.settings()->updateTimingPanelDurationsList();
    project.setCurrentPanelUuid(p2->uuid(), false, true);
    EXPECT_FALSE(draw(2.0f));
    // 25 frames at 2 pixels: P0 from 100 to 150, P2 (current) from 150 to 200.
    const double t = 47.0 / 60.0;
    const QRgb plain = DrawingTest::at(image, 130, 25 + 47);
    const QRgb current = DrawingTest::at(image, 180, 25 + 47);
    EXPECT_NEAR(qRed(plain), between(0x59, 0x45, t), 3);
    EXPECT_NEAR(qBlue(plain), between(0x6d, 0x59, t), 3);
    EXPECT_NEAR(qRed(current), between(0xbc, 0x94, t), 3);
    EXPECT_NEAR(qBlue(current), between(0xdf, 0xb7, t), 3);
    EXPECT_EQ(DrawingTest::at(image, 220, 25 + 47), 0xff4d4d4du);
}

TEST_F(DrawSkiaTimelineTest, ThumbnailsArePendingUntilTheirJobIsCollected) {
    auto p0 = DrawingTest::addPanel(project, "P0");
    p0->setPreviewImageCompressed(DrawingTest::jpegPreview(160, 90, 250, 0, 0));
    EXPECT_TRUE(draw(4.0f, 0, false));
    timeline.waitForJobs();
    EXPECT_FALSE(draw(4.0f, 0, false));
    // The thumbnail area: (100, 27), 41 high, 72 wide.
    const QRgb inside = DrawingTest::at(image, 130, 40);
    EXPECT_GT(qRed(inside), 200);
    EXPECT_LT(qGreen(inside), 70);

    // A new panel track height needs new thumbnails once the caller clears.
    timeline.setYPanelSize(80);
    EXPECT_FALSE(draw(4.0f, 0, false));
    EXPECT_LT(qRed(DrawingTest::at(image, 130, 40)), 200);
    timeline.clearPanelThumbanailPreviews();
    EXPECT_TRUE(draw(4.0f, 0, false));
}

TEST_F(DrawSkiaTimelineTest, WaveformBarsAreShadedBottomToTopAndRedoneForANewZoomOnly) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string path = dir.filePath("wave.wav").toStdString();
    writeSquareWave(path, 44100);
    addClip(path, true);

    // 25 fps at 4 pixels per frame: the clip spans x 100 to 200 of the track
    // at y 105; its waveform is 25 rows high from the track's top.
    EXPECT_TRUE(draw());
    timeline.waitForJobs();
    EXPECT_FALSE(draw());
    EXPECT_NE(log.str().find(path + "\n"), std::string::npos);

    // Row k of 25 (k from the top): v = trunc(k / 25 x 255) mixes the top
    // colour (97, 109, 104) into the bottom colour (39, 48, 44); the primary
    // clip is brightened by 30 and drawn opaque.
    struct Row {
        int k;
        int r, g, b;
    };
    for (const Row& row : {Row{24, 41, 50, 46}, Row{1, 94, 105, 100}, Row{12, 68, 79, 75}}) {
        SCOPED_TRACE(row.k);
        const QRgb pixel = DrawingTest::at(image, 150, 105 + row.k);
        EXPECT_NEAR(qRed(pixel), row.r + 30, 1);
        EXPECT_NEAR(qGreen(pixel), row.g + 30, 1);
        EXPECT_NEAR(qBlue(pixel), row.b + 30, 1);
    }

    // Scrolling reuses the waveform; a new zoom makes a new one.
    EXPECT_FALSE(draw(4.0f, -20));
    EXPECT_TRUE(draw(2.0f));
    timeline.waitForJobs();
    EXPECT_FALSE(draw(2.0f));
}

TEST_F(DrawSkiaTimelineTest, AClipWithoutDecodedAudioIsNotPending) {
    addClip("/nonexistent/clip.wav", false);
    EXPECT_FALSE(draw());
    // "Clip File" / "Missing." in red on the clip.
    int red = 0;
    for (int y = 105; y < 130; ++y)
        for (int x = 100; x < 160; ++x)
            red += qRed(image.pixel(x, y)) - qGreen(image.pixel(x, y)) > 60;
    EXPECT_GT(red, 0);
}

TEST_F(DrawSkiaTimelineTest, RulerLabelsNameTheFrameTheirTickMarks) {
    // At 24 fps the minute ticks mark frames 1440 and 4320 (one and three
    // minutes) at zooms where their pixels are not whole: the label is the
    // frame's, not the truncated pixel's. Scrolled by a part of a pixel too.
    struct Case {
        float zoom;
        int xOffset;
    };
    for (const Case& c : {Case{0.083f, 0}, Case{0.35f, 0}, Case{0.35f, -7}, Case{1.3f, 0}, Case{1.3f, -1000}}) {
        const std::vector<DrawSkiaTimeline::RulerTick> ticks =
            DrawSkiaTimeline::rulerTicks(100000, 100, c.xOffset, 24, c.zoom);
        std::map<long long, std::string> labels;
        for (const DrawSkiaTimeline::RulerTick& tick : ticks)
            if (tick.labelled)
                labels[tick.frame] = DrawSkiaTimeline::rulerFrameText(tick.frame, 24);
        for (const auto& [frame, text] : labels)
            EXPECT_EQ(frame % 24, 0) << "zoom " << c.zoom << " frame " << frame << " " << text;
        if (100 + c.xOffset + 4320 * c.zoom < 100000) {
            EXPECT_EQ(labels[4320], "03 : 00 : 00") << "zoom " << c.zoom;
            if (100 + c.xOffset + 1440 * c.zoom > 100) {
                EXPECT_EQ(labels[1440], "01 : 00 : 00") << "zoom " << c.zoom;
            }
        }
    }
    // The label is drawn at the tick's pixel, the frame's position truncated.
    for (const DrawSkiaTimeline::RulerTick& tick : DrawSkiaTimeline::rulerTicks(2000, 100, 0, 24, 0.35f))
        EXPECT_EQ(tick.x, int(100 + tick.frame * double(0.35f))) << tick.frame;

    struct TextCase {
        long long frame;
        int fps;
        const char* ruler;
    };
    for (const TextCase& c : {TextCase{0, 25, "00 : 00 : 00"}, TextCase{1476, 24, "01 : 01 : 12"},
                              TextCase{1439, 24, "00 : 59 : 23"}, TextCase{4320, 24, "03 : 00 : 00"}})
        EXPECT_EQ(DrawSkiaTimeline::rulerFrameText(c.frame, c.fps), c.ruler) << c.frame;
    struct CornerCase {
        long long microseconds;
        int fps;
        const char* corner;
    };
    for (const CornerCase& c : {CornerCase{0, 25, "00 : 00 : 00"}, CornerCase{61500000, 24, "01 : 01 : 12"},
                                CornerCase{1010000, 25, "00 : 01 : 01"}})
        EXPECT_EQ(DrawSkiaTimeline::cornerTimeText(c.microseconds, c.fps), c.corner) << c.microseconds;

    // The ruler draws its ticks from the side bar's edge and nothing left of it.
    image.fill(Qt::black);
    {
        QPainter painter(&image);
        timeline.drawHeader(style, &painter, &project, 400, 0, 4.0f, 0);
        timeline.drawHeader(style, &painter, &project, 400, 0, 0.0f, 0);
    }
    EXPECT_EQ(DrawingTest::at(image, 50, 5), 0xff000000u);
    EXPECT_EQ(DrawingTest::at(image, 150, 5), 0xff3c3c3cu);
}

} // namespace

TEST_F(DrawSkiaTimelineTest, AnAudioRowOutsideTheViewMakesNoWaveform) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string path = dir.filePath("wave.wav").toStdString();
    writeSquareWave(path, 44100);
    addClip(path, true);
    // The first row starts at y 105: below a view 100 high, and above the
    // top once scrolled up by 150.
    const auto drawIn = [&](int height, int yOffset) {
        QPainter painter(&image);
        return timeline.draw(style, &painter, &project, 400, height, 0, yOffset, 4.0f, 1.0f, true);
    };
    // A queued waveform job logs its file.
    const size_t mark = log.str().size();
    EXPECT_FALSE(drawIn(100, 0));
    EXPECT_FALSE(drawIn(300, -150));
    timeline.waitForJobs();
    EXPECT_EQ(log.str().find(path + "\n", mark), std::string::npos);
    EXPECT_TRUE(drawIn(106, 0));
}

} // namespace DrawSkiaTimelineTestCases
