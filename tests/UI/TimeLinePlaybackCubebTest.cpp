// The playback clock on its own: time units, the silent clock's deadlines,
// ending and looping, and the mix of the audio callback over decoded clips
// made from small WAV files.

#include "UI/TimeLinePlaybackCubeb.h"

#include "Core/Clip.h"
#include "Core/ClipData.h"
#include "Core/Project.h"
#include "Core/ProjectSettings.h"
#include "Core/Track.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <fstream>
#include <functional>
#include <algorithm>
#include <mutex>
#include <thread>
#include <vector>

namespace TimeLinePlaybackCubebTestCases {

namespace {

using Clock = std::chrono::steady_clock;

// Frames the clock reported, with when, in the order it reported them.
struct FrameLog {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::pair<int, Clock::time_point>> frames;

    TimeLinePlayback::FrameListener listener() {
        return [this](int frame) {
            std::lock_guard<std::mutex> lock(mutex);
            frames.emplace_back(frame, Clock::now());
            changed.notify_all();
        };
    }
    // Waits (up to a generous bound) until the predicate holds over frames.
    template <class Pred>
    bool waitFor(Pred pred) {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(20), [&] { return pred(frames); });
    }
    std::vector<int> numbers() {
        std::lock_guard<std::mutex> lock(mutex);
        std::vector<int> result;
        for (const auto& f : frames)
            result.push_back(f.first);
        return result;
    }
};

bool endedByItself(const std::vector<std::pair<int, Clock::time_point>>& frames) {
    return !frames.empty() && frames.back().first == -1;
}

class TimeLinePlaybackClockTest : public ::testing::Test {
protected:
    void SetUp() override {
        project.settings()->setFramesPerSecond(25);
        project.settings()->setCurrentFrame(0);
    }
    TimeLinePlayback makePlayback() { return TimeLinePlayback([this]() { return &project; }); }

    Project project{32, 32};
    FrameLog log;
};

// Interleaved stereo s16 at 44,100 Hz in a plain PCM WAV file.
void writeWav(const std::string& path, const std::vector<int16_t>& samples) {
    auto u32 = [](std::ofstream& f, uint32_t v) { f.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [](std::ofstream& f, uint16_t v) { f.write(reinterpret_cast<const char*>(&v), 2); };
    std::ofstream f(path, std::ios::binary);
    const uint32_t bytes = uint32_t(samples.size() * 2);
    f.write("RIFF", 4);
    u32(f, 36 + bytes);
    f.write("WAVEfmt ", 8);
    u32(f, 16);
    u16(f, 1);
    u16(f, 2);
    u32(f, 44100);
    u32(f, 44100 * 4);
    u16(f, 4);
    u16(f, 16);
    f.write("data", 4);
    u32(f, bytes);
    f.write(reinterpret_cast<const char*>(samples.data()), std::streamsize(bytes));
}

} // namespace

TEST(TimeLinePlaybackUnits, SamplesAndMicrosecondsPerFrame) {
    struct Row {
        int fps, samples, micros;
    };
    // A rate of 0 from a damaged project is taken as 1 rather than divided by.
    for (const Row& r : {Row{25, 1764, 40000}, Row{24, 1837, 41666}, Row{30, 1470, 33333}, Row{0, 44100, 1000000}}) {
        EXPECT_EQ(TimeLinePlayback::samplesPerFrame(r.fps), r.samples) << r.fps;
        EXPECT_EQ(TimeLinePlayback::microsecondsPerFrame(r.fps), r.micros) << r.fps;
    }
    // Whole stereo frames, doubled: 1.5 s is 66,150 frames.
    EXPECT_EQ(TimeLinePlayback::samplePosition(1500000), 132300);
    EXPECT_EQ(TimeLinePlayback::samplePosition(22), 0);
    EXPECT_EQ(TimeLinePlayback::samplePosition(23), 2);
}

TEST_F(TimeLinePlaybackClockTest, SilentRunOfThreePanelsEndsByItself) {
    TimeLinePlayback playback = makePlayback();
    playback.setFrameListener(log.listener());
    // Three panels of two frames at 25 fps.
    playback.setEndTime(6 * 40000);
    playback.setLoop(false);
    playback.setPlayAudio(false);
    EXPECT_FALSE(playback.wasPlaying());
    const Clock::time_point started = Clock::now();
    playback.play();
    EXPECT_TRUE(playback.wasPlaying());
    ASSERT_TRUE(log.waitFor(endedByItself));
    EXPECT_FALSE(playback.playing());
    EXPECT_TRUE(playback.wasPlaying());
    EXPECT_EQ(log.numbers(), (std::vector<int>{1, 2, 3, 4, 5, 6, -1}));
    EXPECT_EQ(project.settings()->currentFrame(), 6);
    // The start frame stays up for a whole frame, and frame n is not shown
    // before its deadline.
    for (size_t i = 0; i + 1 < log.frames.size(); ++i)
        EXPECT_GE(log.frames[i].second - started, std::chrono::microseconds(40000 * (i + 1))) << i;
    playback.stop();
}

TEST_F(TimeLinePlaybackClockTest, StalledRunShowsEveryFrameAndEndsOnTheLast) {
    // A busy machine holds the playback thread up for several periods at
    // frame 2 (here the listener does, so the stall is certain): the frames
    // after it still come one by one, none skipped and none in a burst.
    TimeLinePlayback playback = makePlayback();
    TimeLinePlayback::FrameListener record = log.listener();
    playback.setFrameListener([&record](int frame) {
        record(frame);
        if (frame == 2)
            std::this_thread::sleep_for(std::chrono::milliseconds(150));
    });
    playback.setEndTime(6 * 40000);
    playback.setLoop(false);
    playback.setPlayAudio(false);
    playback.play();
    ASSERT_TRUE(log.waitFor(endedByItself));
    ASSERT_EQ(log.numbers(), (std::vector<int>{1, 2, 3, 4, 5, 6, -1}));
    EXPECT_EQ(project.settings()->currentFrame(), 6);
    // Frame 3 comes when the stall ends, and each later one a whole period
    // after the one before it, not at once to catch up.
    for (size_t i = 2; i < 6; ++i)
        EXPECT_GE(log.frames[i].second - log.frames[1].second,
                  std::chrono::milliseconds(150) + std::chrono::microseconds(40000 * (i - 2)))
            << i;
    playback.stop();
}

TEST_F(TimeLinePlaybackClockTest, AudioRunWithoutClipsStillMovesAndEnds) {
    // With a device the stream clocks it; without one the silent clock does.
    TimeLinePlayback playback = makePlayback();
    playback.setFrameListener(log.listener());
    project.settings()->setCurrentFrame(3);
    playback.setEndTime(5 * 40000);
    playback.setPlayAudio(true);
    playback.play();
    ASSERT_TRUE(log.waitFor(endedByItself));
    EXPECT_FALSE(playback.playing());
    const std::vector<int> frames = log.numbers();
    ASSERT_GE(frames.size(), 2u);
    EXPECT_EQ(frames[frames.size() - 2], 5);
    EXPECT_EQ(playback.mixPosition(), 0);
    playback.stop();
}

TEST_F(TimeLinePlaybackClockTest, LoopingReturnsToFrameZeroUntilStopped) {
    TimeLinePlayback playback = makePlayback();
    playback.setFrameListener(log.listener());
    project.settings()->setCurrentFrame(1);
    playback.setEndTime(2 * 40000);
    playback.setLoop(true);
    playback.setPlayAudio(false);
    playback.play();
    // 2, then back to 0, then 1, 2, 0 again.
    ASSERT_TRUE(log.waitFor([](const auto& f) {
        int zeros = 0;
        for (const auto& e : f)
            zeros += e.first == 0;
        return zeros >= 2;
    }));
    playback.stop();
    EXPECT_FALSE(playback.playing());
    const std::vector<int> frames = log.numbers();
    ASSERT_GE(frames.size(), 5u);
    EXPECT_EQ(std::vector<int>(frames.begin(), frames.begin() + 5), (std::vector<int>{2, 0, 1, 2, 0}));
    // A stopped run is ended by its caller and does not report an end.
    EXPECT_EQ(std::count(frames.begin(), frames.end(), -1), 0);
}

TEST_F(TimeLinePlaybackClockTest, ZeroRateRunsAtOneFramePerSecond) {
    project.settings()->setFramesPerSecond(0);
    TimeLinePlayback playback = makePlayback();
    playback.setFrameListener(log.listener());
    playback.setEndTime(0);
    playback.setPlayAudio(false);
    playback.play();
    ASSERT_TRUE(log.waitFor(endedByItself));
    EXPECT_EQ(log.numbers(), (std::vector<int>{-1}));
    EXPECT_EQ(project.settings()->currentFrame(), 0);
    playback.stop();
}

TEST_F(TimeLinePlaybackClockTest, StopWithoutPlayAndStopTwiceReturn) {
    TimeLinePlayback playback = makePlayback();
    playback.stop();
    playback.setPlayAudio(false);
    playback.setEndTime(1000000000);
    playback.play();
    EXPECT_TRUE(playback.playing());
    playback.stop();
    playback.stop();
    EXPECT_FALSE(playback.playing());
    EXPECT_TRUE(playback.wasPlaying());
}

class TimeLinePlaybackMixTest : public ::testing::Test {
protected:
    struct Added {
        std::shared_ptr<Clip> clip;
        std::shared_ptr<Track> track;
    };
    // A clip of the given samples on its own track, decoded unless asked not
    // to (then only opened, as while its decoding still runs).
    Added addClip(const std::vector<int16_t>& samples, float trackVolume, float clipVolume, bool decode = true) {
        const std::string path = folder.filePath(QString("clip%1.wav").arg(++count)).toStdString();
        writeWav(path, samples);
        auto data = std::make_shared<ClipData>(path);
        data->loadClip();
        if (decode) {
            EXPECT_TRUE(data->bufferClipMaxBytes(0)) << path;
        }
        auto clip = std::make_shared<Clip>("", path);
        clip->setFullFilepath(path);
        clip->setVolume(clipVolume);
        clip->setTimelineIn(0);
        clip->setTimelineOut(1000000);
        auto track = std::make_shared<Track>("Audio");
        track->setVolume(trackVolume);
        track->addClip(clip->uuid());
        project->addClip(clip);
        project->addClipData(data);
        project->addTrack(track, int(project->tracks().size()));
        return {clip, track};
    }
    // One callback of n frames; change runs between setup and the callback,
    // as an edit during playback does.
    std::vector<int16_t> mix(long frames, const std::function<void()>& change = {}) {
        TimeLinePlayback playback([this]() { return project.get(); });
        playback.setup();
        if (change)
            change();
        std::vector<int16_t> out(size_t(frames) * 2, int16_t(123));
        EXPECT_EQ(TimeLinePlayback::DataCallback(nullptr, &playback, nullptr, out.data(), frames), frames);
        EXPECT_EQ(playback.mixPosition(), frames * 2);
        return out;
    }

    QTemporaryDir folder;
    std::unique_ptr<Project> project = std::make_unique<Project>(32, 32);
    int count = 0;
};

TEST_F(TimeLinePlaybackMixTest, OneClipAtFullVolumeIsScaledBy32767Over65536) {
    const std::vector<int16_t> samples = {1000, -1000, 32767, -32768, 7, -7, 0, 20000};
    addClip(samples, 1.0f, 1.0f);
    const std::vector<int16_t> out = mix(4);
    ASSERT_EQ(out.size(), samples.size());
    for (size_t i = 0; i < samples.size(); ++i)
        EXPECT_EQ(out[i], int16_t((32767 * int32_t(samples[i])) >> 16)) << i;
    EXPECT_EQ(out[2], 16383);
    EXPECT_EQ(out[3], -16384);
}

TEST_F(TimeLinePlaybackMixTest, TwoLoudClipsSaturateInsteadOfWrapping) {
    addClip({32767, -32768, 32767, -32768}, 1.0f, 2.0f);
    addClip({32767, -32768, 1000, -1000}, 2.0f, 2.0f);
    const std::vector<int16_t> out = mix(2);
    EXPECT_EQ(out, (std::vector<int16_t>{32767, -32768, 32767, -32768}));
}

TEST_F(TimeLinePlaybackMixTest, SilentCasesAddNothingAndNeverWait) {
    struct Row {
        const char* name;
        bool disableTrack;
        bool muteClip;
        bool decode;
    };
    for (const Row& r : {Row{"track disabled while playing", true, false, true},
                         Row{"clip at volume 0 while playing", false, true, true},
                         Row{"clip still decoding", false, false, false}}) {
        SCOPED_TRACE(r.name);
        project = std::make_unique<Project>(32, 32);
        const Added added = addClip({20000, -20000, 20000, -20000}, 1.0f, 1.0f, r.decode);
        const Clock::time_point before = Clock::now();
        const std::vector<int16_t> out = mix(2, [&]() {
            if (r.disableTrack)
                added.track->setEnabled(false);
            if (r.muteClip)
                added.clip->setVolume(0.0f);
        });
        EXPECT_EQ(out, (std::vector<int16_t>{0, 0, 0, 0}));
        // Waiting for the decoder would take seconds; the callback must not.
        EXPECT_LT(Clock::now() - before, std::chrono::seconds(5));
    }
}

} // namespace TimeLinePlaybackCubebTestCases
