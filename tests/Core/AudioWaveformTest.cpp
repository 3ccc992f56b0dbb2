/*
 * Draws the waveform of a sine made by sox into an image and checks the pixels and the log lines.
 * SetUp makes the file and points the log stream out at m_log, sine loads the clip and buffers its
 * samples only if asked, and draw fixes the scale at 10,000 microseconds a column. The order
 * matters: the log has to be attached before drawing, and the clip buffered for bars to appear.
 */
#include "Core/AudioWaveform.h"

#include "Core/ClipData.h"
#include "Core/Log.h"
#include "Core/SimpleImage.h"
#include "tests/Core/AudioFixtures.h"

#include <gtest/gtest.h>

#include <sstream>

namespace AudioWaveformTestCases {

namespace {

constexpr int height = 40;
const unsigned char red[3] = {255, 0, 0};
const unsigned char blue[3] = {0, 0, 255};

class AudioWaveformTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!AudioFixtures::haveTool("sox"))
            GTEST_SKIP() << "sox is needed to make the sine fixture";
        m_folder = AudioFixtures::makeFolder();
        ASSERT_FALSE(m_folder.empty());
        // One second at 44,100 Hz: no resampling. A 100 Hz sine gives every
        // 10 ms column one whole period; its peak 0.5125 x 32768 = 16793
        // makes bars of 16793 x 40 / 32767 = 20 (truncated from 20.5).
        m_sine = m_folder + "/sine.wav";
        // -D turns off dither, whose noise could make the bars differ from column to column.
        ASSERT_TRUE(AudioFixtures::run("sox -D -n -r 44100 -c 2 -b 16 " + AudioFixtures::quoted(m_sine) +
                                       " synth 1 sine 100 vol 0.5125"));
        out = &m_log;
    }
    void TearDown() override {
        // gtest calls TearDown even after SetUp has skipped or failed, so the folder may not have
        // been made. The stream is detached because m_log dies with the fixture, and later logging
        // would write to a dead object.
        out = nullptr;
        if (!m_folder.empty())
            std::filesystem::remove_all(m_folder);
    }
    std::shared_ptr<ClipData> sine(bool buffered) {
        auto clip = std::make_shared<ClipData>(m_sine);
        clip->loadClip();
        // Without this step the clip knows its duration but holds no samples: the log then reports
        // width 100 and buffer size 0.
        if (buffered)
            clip->bufferClip();
        return clip;
    }
    static void draw(const std::shared_ptr<SimpleImage>& image, const std::shared_ptr<ClipData>& clip) {
        AudioWaveform::generateFromClip(image, clip, 10000.0, height, red[0], red[1], red[2], blue[0], blue[1],
                                        blue[2]);
    }

    std::string m_folder;
    std::string m_sine;
    std::ostringstream m_log;
};

} // namespace

TEST_F(AudioWaveformTest, ClipWithoutSamplesLeavesTheImage) {
    const unsigned char pixels[6] = {1, 2, 3, 4, 5, 6};
    auto image = std::make_shared<SimpleImage>(pixels, sizeof pixels, 3, 2);
    draw(image, sine(false));
    EXPECT_EQ(image->width, 3);
    EXPECT_EQ(image->height, 2);
    ASSERT_EQ(image->size, 6u);
    EXPECT_EQ(std::vector<unsigned char>(image->data, image->data + 6), std::vector<unsigned char>(pixels, pixels + 6));
    EXPECT_NE(m_log.str().find("AudioWaveform::generateFromClip '" + m_sine + "' width 100 bufferSize 0\n"),
              std::string::npos)
        << m_log.str();
}

TEST_F(AudioWaveformTest, SineDrawsEqualShadedBarsFromTheBottom) {
    auto image = std::make_shared<SimpleImage>();
    draw(image, sine(true));
    ASSERT_EQ(image->width, 100);
    ASSERT_EQ(image->height, height);
    ASSERT_EQ(image->size, size_t(100 * height * 4));
    // 88,200 values are 44,100 frames of two channels.
    EXPECT_NE(m_log.str().find("' width 100 bufferSize 88200\n"), std::string::npos) << m_log.str();
    // A bar of 20 lights the rows k with 40 - k < 20: rows 21 to 39.
    for (int x = 0; x < 100; ++x) {
        // Row 20 stays clear, since 40 - 20 is not below 20, so 19 rows are lit in each column.
        for (int k = 0; k < height; ++k) {
            const unsigned char* pixel = image->data + (k * 100 + x) * 4;
            ASSERT_EQ(pixel[3], k >= 21 ? 255 : 0) << x << "," << k;
            if (k < 21) {
                ASSERT_EQ(pixel[0] | pixel[1] | pixel[2], 0) << x << "," << k;
            }
        }
    }
    // Row 39: v = trunc(39 / 40 x 255) = 248; red (248 x 255) >> 8 = 247,
    // blue (7 x 255) >> 8 = 6. Row 21: v = 133; red 33915 >> 8 = 132, blue
    // (122 x 255) >> 8 = 121.
    const unsigned char* bottom = image->data + (39 * 100 + 50) * 4;
    EXPECT_EQ(std::vector<int>(bottom, bottom + 4), (std::vector<int>{247, 0, 6, 255}));
    const unsigned char* top = image->data + (21 * 100 + 7) * 4;
    EXPECT_EQ(std::vector<int>(top, top + 4), (std::vector<int>{132, 0, 121, 255}));
}

TEST_F(AudioWaveformTest, SamplesPastTheDurationAreReportedOnce) {
    auto clip = sine(true);
    // Half a second in microseconds, while the buffer still holds a whole one. The columns are 0
    // to 49, and 44,100 of the 88,200 values lie past them.
    clip->setDuration(500000);
    auto image = std::make_shared<SimpleImage>();
    draw(image, clip);
    EXPECT_EQ(image->width, 50);
    // Value 44,100 is frame 22,050 at 0.5 s: column 50 of 50.
    const std::string line = "Sample Out of range! 44100 : 50 / 50\n";
    EXPECT_NE(m_log.str().find(line), std::string::npos) << m_log.str();
    // The first and the last match are the same place, so the line appears once although thousands
    // of later values are out of range too.
    EXPECT_EQ(m_log.str().find("Sample Out of range!"), m_log.str().rfind("Sample Out of range!"));
}

} // namespace AudioWaveformTestCases
