#include "UI/AudioPreview.h"

#include "Core/ClipData.h"
#include "Core/Log.h"
#include "UI/QCustomApplication.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <mutex>
#include <sstream>
#include <vector>

namespace AudioPreviewTestCases {

namespace {

// The log as both the test's thread and the preview's thread write it: one
// write at a time, as the program's own log takes them.
class LockedLog : public std::stringbuf {
public:
    std::string text() {
        const std::lock_guard<std::recursive_mutex> lock(m_mutex);
        return str();
    }

protected:
    std::streamsize xsputn(const char* data, std::streamsize count) override {
        const std::lock_guard<std::recursive_mutex> lock(m_mutex);
        return std::stringbuf::xsputn(data, count);
    }
    int_type overflow(int_type c) override {
        const std::lock_guard<std::recursive_mutex> lock(m_mutex);
        return std::stringbuf::overflow(c);
    }

private:
    // Recursive: a write that fills the buffer calls overflow within it.
    std::recursive_mutex m_mutex;
};

// A decoded stereo clip of the given length, made with sox.
std::shared_ptr<ClipData> makeClip(const QTemporaryDir& folder, const char* seconds)
{
    const std::string path = folder.path().toStdString() + "/tone.wav";
    QProcess sox;
    sox.start("sox", {"-n", "-r", "44100", "-b", "16", "-c", "2", QString::fromStdString(path), "synth", seconds,
                      "sine", "440"});
    EXPECT_TRUE(sox.waitForFinished(60000));
    EXPECT_EQ(sox.exitCode(), 0);
    auto clip = std::make_shared<ClipData>(path);
    std::lock_guard<std::mutex> lock(*g_customApplication->libAVMutex());
    clip->loadClip();
    clip->bufferClip();
    return clip;
}

} // namespace

TEST(AudioPreviewTest, TheCallbackCopiesTheSamplesUnchangedThenEnds)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    auto clip = makeClip(folder, "0.01");
    const uint64_t size = clip->bufferSize(false, 0);
    ASSERT_EQ(size, 441u * 2);
    AudioPreview preview(clip);
    std::vector<int16_t> out(400 * 2, int16_t(0x7777));
    EXPECT_EQ(AudioPreview::DataCallback(nullptr, &preview, nullptr, out.data(), 400), 400);
    EXPECT_TRUE(std::equal(out.begin(), out.end(), clip->buffer(false, 0)));
    // The last 41 frames, then silence and a short count: the stream ends.
    std::fill(out.begin(), out.end(), int16_t(0x7777));
    EXPECT_EQ(AudioPreview::DataCallback(nullptr, &preview, nullptr, out.data(), 400), 41);
    EXPECT_TRUE(std::equal(out.begin(), out.begin() + 82, clip->buffer(false, 0) + 800));
    EXPECT_TRUE(std::all_of(out.begin() + 82, out.end(), [](int16_t v) { return v == 0; }));
    EXPECT_EQ(AudioPreview::DataCallback(nullptr, &preview, nullptr, out.data(), 400), 0);
}

TEST(AudioPreviewTest, PlayingEndsWithTheFlagClearedWithOrWithoutADevice)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    auto clip = makeClip(folder, "0.05");
    AudioPreview preview(clip);
    // Played to its end, or refused for want of an audio device: either way
    // the preview is idle again and can be started once more.
    for (int round = 0; round < 2; ++round) {
        preview.playAudio();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !preview.isAudioPlaying(); }, 30000)) << round;
    }
    preview.playAudio();
    preview.stopAudio();
    EXPECT_FALSE(preview.isAudioPlaying());
}

TEST(AudioPreviewTest, StoppingAPreviewWhoseClipIsStillDecodingEndsItsWaitAtOnce)
{
    // Media queued behind another file that stalls: neither opened nor
    // decoded, and it will not be while the preview waits for it.
    auto clip = std::make_shared<ClipData>("/nowhere/queued.wav");
    LockedLog buffer;
    std::ostream log(&buffer);
    std::ostream* previous = out;
    out = &log;
    {
        AudioPreview preview(clip);
        preview.playAudio();
        // The window's stop joins the preview thread: the stop must end the
        // thread's wait for the samples rather than its time running out.
        preview.stopAudio();
        EXPECT_FALSE(preview.isAudioPlaying());
    }
    out = previous;
    const std::string text = buffer.text();
    EXPECT_NE(text.find("AudioPreview::playAudioAsync"), std::string::npos) << text;
    EXPECT_EQ(text.find("timeout"), std::string::npos) << text;
}

} // namespace AudioPreviewTestCases
