#include "Core/ClipData.h"

#include "Base/ClipReader.h"
#include "Base/StringUtils.h"
#include "Core/Log.h"
#include "tests/Core/AudioFixtures.h"
#include "tests/Core/ReaderChildren.h"
#include "tests/Support/BoundedChild.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>
#include <vector>

#include <signal.h>
#include <sys/stat.h>

namespace ClipDataTestCases {

namespace {

using AudioFixtures::quoted;
using AudioFixtures::run;

// Points the log at a string for the test's lifetime.
class CapturedLog {
public:
    CapturedLog() { out = &m_stream; }
    ~CapturedLog() { out = nullptr; }
    std::string text() const { return m_stream.str(); }
    size_t count(const std::string& line) const {
        size_t found = 0;
        const std::string all = text();
        for (size_t at = all.find(line); at != std::string::npos; at = all.find(line, at + 1))
            ++found;
        return found;
    }

private:
    std::ostringstream m_stream;
};

// Standard output of a shell command, or nothing when it fails.
std::string output(const std::string& command) {
    std::string text;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char chunk[4096];
        for (size_t got; (got = fread(chunk, 1, sizeof chunk, pipe)) > 0;)
            text.append(chunk, got);
        if (pclose(pipe) != 0)
            text.clear();
    }
    return text;
}

// Frames of FFmpeg's own decode of the whole file at 44,100 Hz; 0 on failure.
int64_t referenceFrames(const std::string& file) {
    return int64_t(output("ffmpeg -nostdin -v error -i " + quoted(file) + " -f s16le -ar 44100 -ac 1 -").size() /
                   sizeof(int16_t));
}

// Capacity in int16 values that a stream of the given seconds is given.
uint64_t capacityFor(double seconds) { return 2 * uint64_t(std::ceil(seconds * 44100)); }

class ClipDataTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!AudioFixtures::haveSoxAndFfmpeg())
            return;
        s_folder = AudioFixtures::makeFolder();
        if (s_folder.empty())
            return;
        const std::string sine = "-f lavfi -i sine=frequency=440:sample_rate=48000:duration=1";
        const std::string ffmpeg = "ffmpeg -nostdin -v error -y ";
        s_made = run("sox -D -n -r 48000 -c 2 -b 16 " + quoted(path("stereo48k.wav")) + " synth 1 sine 440 vol 0.5") &&
                 run("sox -D -n -r 22050 -c 1 -b 16 " + quoted(path("mono22k.wav")) + " synth 1 sine 440 vol 0.5") &&
                 run(ffmpeg + "-f lavfi -i color=c=red:s=16x16:d=1 " + sine +
                     " -map 0:v -map 1:a -c:v mpeg4 -c:a aac " + quoted(path("movie.mov"))) &&
                 run(ffmpeg + sine + " -ac 2 -c:a libvorbis " + quoted(path("audio.mkv")))
                 // Written to a pipe, the muxer cannot go back to store any length.
                 && run(ffmpeg + sine + " -ac 2 -c:a libvorbis -f matroska - > " + quoted(path("piped.mkv"))) &&
                 run(ffmpeg + "-f lavfi -i color=c=red:s=16x16:d=0.2 -c:v mpeg4 " + quoted(path("video.mp4")));
        std::mt19937 random(7);
        std::ofstream garbage(path("garbage.wav"), std::ios::binary);
        for (int i = 0; i < 4096; ++i)
            garbage.put(char(random() & 0xff));
        s_made = s_made && bool(garbage);
    }
    static void TearDownTestSuite() {
        if (!s_folder.empty())
            std::filesystem::remove_all(s_folder);
        s_folder.clear();
    }
    void SetUp() override {
        if (!AudioFixtures::haveSoxAndFfmpeg())
            GTEST_SKIP() << "sox and ffmpeg are needed to make the media fixtures";
        ASSERT_TRUE(s_made) << "could not make the media fixtures in " << s_folder;
    }
    static std::string path(const std::string& name) { return s_folder + "/" + name; }

    // Loads and buffers one fixture, expecting success.
    static std::shared_ptr<ClipData> decoded(const std::string& name) {
        auto clip = std::make_shared<ClipData>(path(name));
        clip->loadClip();
        EXPECT_FALSE(clip->isFailed()) << name;
        EXPECT_FALSE(clip->isLoading()) << name;
        EXPECT_TRUE(clip->bufferClipMaxBytes(0)) << name;
        EXPECT_TRUE(clip->isLoaded()) << name;
        EXPECT_FALSE(clip->isBuffering()) << name;
        return clip;
    }

    static std::string s_folder;
    static bool s_made;
};

std::string ClipDataTest::s_folder;
bool ClipDataTest::s_made = false;

} // namespace

TEST(ClipDataPathTest, BackslashesBecomeSlashes) {
    ClipData clip("C:\\media\\voice.wav");
    EXPECT_EQ(clip.filePath(), "C:/media/voice.wav");
    EXPECT_FALSE(clip.isFailed());
    EXPECT_FALSE(clip.isLoaded());
}

TEST(ClipDataPathTest, EmptyPathFails) {
    ClipData clip("");
    clip.loadClip();
    EXPECT_TRUE(clip.isFailed());
    EXPECT_FALSE(clip.isLoading());
}

struct DecodedCase {
    const char* name;
    long long minDuration, maxDuration; // microseconds
    uint64_t minValues;                 // int16 values after buffering
    int minPeak, maxPeak;               // of the decoded sine
};

TEST_F(ClipDataTest, DecodesEachFixtureTo44100HzStereo) {
    const DecodedCase cases[] = {
        // WAV lengths are exact: 48,000 or 22,050 frames in a 1/rate time base.
        // sox's sines are at half scale (16384), ffmpeg's at an eighth (4096),
        // lowered a little by the lossy codecs.
        {"stereo48k.wav", 1000000, 1000000, 88200 - 64, 15000, 17500},
        {"mono22k.wav", 1000000, 1000000, 88200 - 64, 10000, 17500},
        // AAC frames hold 1024 samples: the last one may be cut by the edit list.
        {"movie.mov", 1000000, 1025000, 88200 - 2 * 1024, 2000, 6000},
        // Matroska trims no Vorbis padding, so the decoded length may run a
        // Vorbis block (2048 samples) past the second.
        {"audio.mkv", 990000, 1043000, 88200 - 2 * 1024, 2000, 6000},
        {"piped.mkv", 990000, 1043000, 88200 - 2 * 1024, 2000, 6000},
    };
    for (const DecodedCase& c : cases) {
        SCOPED_TRACE(c.name);
        CapturedLog log;
        auto clip = decoded(c.name);
        EXPECT_GE(clip->duration(), c.minDuration);
        EXPECT_LE(clip->duration(), c.maxDuration);
        const uint64_t size = clip->bufferSize(false, 0);
        EXPECT_GE(size, c.minValues);
        EXPECT_LE(size, capacityFor(clip->duration() / 1e6));
        EXPECT_EQ(size % 2, 0u);
        const int16_t* samples = clip->buffer(false, 0);
        ASSERT_NE(samples, nullptr);
        // Every fixture is one sine on all channels: both sides match and
        // the signal is there, well below full scale.
        int peak = 0;
        bool sidesMatch = true;
        for (uint64_t i = 0; i + 1 < size; i += 2) {
            sidesMatch = sidesMatch && samples[i] == samples[i + 1];
            peak = std::max(peak, std::abs(int(samples[i])));
        }
        EXPECT_TRUE(sidesMatch);
        EXPECT_GE(peak, c.minPeak);
        EXPECT_LE(peak, c.maxPeak);
        EXPECT_EQ(log.count("ClipData::loadClip " + path(c.name) + "\n"), 1u);
    }
}

TEST_F(ClipDataTest, DecodesTheFirstAudioStreamOfAMovie) {
    CapturedLog log;
    auto clip = decoded("movie.mov");
    EXPECT_NE(log.text().find("m_audioContext->nb_streams 2\n"), std::string::npos) << log.text();
    EXPECT_NE(log.text().find("stream 0 video\n"), std::string::npos);
    EXPECT_NE(log.text().find("stream 1 audio\n"), std::string::npos);
    EXPECT_GT(clip->bufferSize(false, 0), 0u);
}

TEST_F(ClipDataTest, FilesWithoutUsableAudioFailWithTheirReason) {
    const struct {
        const char* name;
        const char* line;
    } cases[] = {
        {"video.mp4", "LIBAV: Expected audio input stream in "},
        {"garbage.wav", "LIBAV: Could not open input file."},
        {"missing.wav", "LIBAV: Could not open input file."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CapturedLog log;
        ClipData clip(path(c.name));
        clip.loadClip();
        EXPECT_TRUE(clip.isFailed());
        EXPECT_FALSE(clip.isLoading());
        EXPECT_NE(log.text().find(c.line + path(c.name) + "\n"), std::string::npos) << log.text();
        // Failed data is refused by decoding and gives nothing to readers, even when waiting.
        EXPECT_FALSE(clip.bufferClipMaxBytes(0));
        EXPECT_EQ(log.count("LIBAV: Invalid Clip Source.\n"), 1u);
        EXPECT_FALSE(clip.isLoaded());
        EXPECT_EQ(clip.buffer(true, 5), nullptr);
        EXPECT_EQ(clip.bufferSize(true, 5), 0u);
        EXPECT_EQ(log.text().find("timeout"), std::string::npos);
    }
}

TEST_F(ClipDataTest, OpensLocalFilesOnlyNeverAUrl) {
    // A data: URL carries a whole valid WAV inline, so only the protocol
    // limit can make it fail; the others would need the network.
    std::ifstream wav(path("mono22k.wav"), std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(wav)), std::istreambuf_iterator<char>());
    bytes.resize(std::min<size_t>(bytes.size(), 4044)); // header and 2,000 samples
    static const char* const digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string base64;
    for (size_t i = 0; i < bytes.size(); i += 3) {
        uint32_t chunk = uint32_t(uint8_t(bytes[i])) << 16;
        if (i + 1 < bytes.size())
            chunk |= uint32_t(uint8_t(bytes[i + 1])) << 8;
        if (i + 2 < bytes.size())
            chunk |= uint32_t(uint8_t(bytes[i + 2]));
        base64 += digits[(chunk >> 18) & 63];
        base64 += digits[(chunk >> 12) & 63];
        base64 += i + 1 < bytes.size() ? digits[(chunk >> 6) & 63] : '=';
        base64 += i + 2 < bytes.size() ? digits[chunk & 63] : '=';
    }
    for (const std::string& url : {"data:audio/wav;base64," + base64, std::string("http://127.0.0.1:9/clip.wav"),
                                   std::string("tcp://127.0.0.1:9")}) {
        SCOPED_TRACE(url.substr(0, 40));
        CapturedLog log;
        ClipData clip(url);
        clip.loadClip();
        EXPECT_TRUE(clip.isFailed());
        EXPECT_NE(log.text().find("LIBAV: Could not open input file." + url + "\n"), std::string::npos);
    }
    // The same bytes as a local file decode.
    const std::string local = path("short.wav");
    std::ofstream(local, std::ios::binary) << bytes;
    ClipData clip(local);
    clip.loadClip();
    EXPECT_FALSE(clip.isFailed());
}

TEST_F(ClipDataTest, MaxBytesLimitsTheBufferAndStillLoads) {
    CapturedLog log;
    ClipData clip(path("stereo48k.wav"));
    clip.loadClip();
    EXPECT_TRUE(clip.bufferClipMaxBytes(1000));
    EXPECT_TRUE(clip.isLoaded());
    EXPECT_EQ(clip.bufferSize(false, 0), 500u);
    // Decoding stops at the bound, with one line, and the length is what is kept.
    EXPECT_EQ(log.count("LIBAV: the clip is cut at 0.006 s: " + path("stereo48k.wav") + "\n"), 1u) << log.text();
    EXPECT_NEAR(double(clip.duration()), 250 * 1e6 / 44100, 1.0);
}

TEST_F(ClipDataTest, DecodesPastALengthTheFileUnderstates) {
    // A VBR MP3 without its length header: FFmpeg estimates the length from
    // the loud first frames' bit rate, far short of the three seconds.
    const std::string file = path("understated.mp3");
    ASSERT_TRUE(run("ffmpeg -nostdin -v error -y -f lavfi -i anoisesrc=d=0.5:a=0.5:r=44100 -f lavfi -i "
                    "anullsrc=r=44100:cl=mono -filter_complex '[1]atrim=duration=2.5[s];[0][s]concat=n=2:v=0:a=1' "
                    "-c:a libmp3lame -q:a 2 -write_xing 0 " +
                    quoted(file)));
    const int64_t reference = referenceFrames(file);
    ASSERT_GT(reference, 0);
    ClipData clip(file);
    clip.loadClip();
    ASSERT_FALSE(clip.isFailed());
    const long long stated = clip.duration();
    ASSERT_LT(stated, 2700000);
    // A reader takes the size, then the pointer, as playback does: while
    // the buffer grows (and moves) the size is 0, and once it is not the
    // pointer is the last block's, whose last value is readable (a read of
    // a freed or shorter block shows under the address checker).
    volatile int16_t lastValue = 0;
    std::thread worker([&clip] { clip.bufferClip(); });
    while (!clip.isLoaded() && !clip.isFailed()) {
        const uint64_t seen = clip.bufferSize(false, 0);
        const int16_t* block = clip.buffer(false, 0);
        if (seen > 0 && block)
            lastValue = block[seen - 1];
        std::this_thread::yield();
    }
    worker.join();
    ASSERT_TRUE(clip.isLoaded());
    const uint64_t size = clip.bufferSize(false, 0);
    EXPECT_NEAR(double(size / 2), double(reference), 44.1);
    EXPECT_NEAR(double(clip.duration()), double(size / 2) * 1e6 / 44100, 1.0);
    // The file ends in silence.
    ASSERT_NE(clip.buffer(false, 0), nullptr);
    EXPECT_EQ(clip.buffer(false, 0)[size - 1], 0);
    EXPECT_EQ(lastValue, 0);
}

TEST_F(ClipDataTest, SecondBufferingIsRefusedAndKeepsTheFirstBuffer) {
    auto clip = decoded("mono22k.wav");
    const int16_t* first = clip->buffer(false, 0);
    const uint64_t size = clip->bufferSize(false, 0);
    CapturedLog log;
    EXPECT_FALSE(clip->bufferClipMaxBytes(0));
    EXPECT_EQ(log.text(), "LIBAV: Invalid Clip Source.\n");
    EXPECT_TRUE(clip->isLoaded());
    EXPECT_FALSE(clip->isFailed());
    EXPECT_EQ(clip->buffer(false, 0), first);
    EXPECT_EQ(clip->bufferSize(false, 0), size);
}

TEST_F(ClipDataTest, ClearBufferFreesLoadedSamples) {
    auto clip = decoded("stereo48k.wav");
    ASSERT_NE(clip->buffer(false, 0), nullptr);
    CapturedLog log;
    clip->clearBuffer(1);
    EXPECT_EQ(clip->buffer(false, 0), nullptr);
    EXPECT_EQ(clip->bufferSize(false, 0), 0u);
    EXPECT_TRUE(log.text().empty()) << log.text();
}

TEST_F(ClipDataTest, WaitingReadersLogWhenTimeRunsOut) {
    // Opened but never buffered: neither loaded nor failed.
    ClipData clip(path("stereo48k.wav"));
    clip.loadClip();
    CapturedLog log;
    EXPECT_EQ(clip.buffer(true, 0), nullptr);
    EXPECT_EQ(clip.bufferSize(true, 0), 0u);
    EXPECT_EQ(log.text(), "ClipData::buffer timeout! \"" + path("stereo48k.wav") + "\"\n" +
                              "ClipData::bufferSize timeout! \"" + path("stereo48k.wav") + "\"\n");
}

TEST_F(ClipDataTest, ReaderWaitingOnAnotherThreadSeesTheFinishedBuffer) {
    auto clip = std::make_shared<ClipData>(path("stereo48k.wav"));
    clip->loadClip();
    std::thread worker([clip] { clip->bufferClip(); });
    const uint64_t size = clip->bufferSize(true, 60);
    const int16_t* samples = clip->buffer(true, 60);
    worker.join();
    EXPECT_TRUE(clip->isLoaded());
    EXPECT_EQ(size, clip->bufferSize(false, 0));
    EXPECT_GE(size, 88200u - 64);
    EXPECT_EQ(samples, clip->buffer(false, 0));
}

namespace {

// One clip of each container and codec, made by the test run: silence with
// a one-sample click at 0.5 s.
struct WholeClipCase {
    const char* file;
    const char* encoder; // ffmpeg's encoder, or null when sox makes the file
    int sampleRate;
    double seconds;
    bool piped; // written to a pipe: the container states no length
};

void PrintTo(const WholeClipCase& c, std::ostream* os) { *os << c.file; }

constexpr double clickSeconds = 0.5;
// FFmpeg's command line decodes with the same decoders and resampler, so
// lengths and the click agree to the resampler's rounding. A millisecond
// leaves room for that; any lost or extra packet of these codecs (2.7 ms for
// a short Vorbis block, 20 ms or more for the others) is well beyond it.
constexpr double toleranceFrames = 0.001 * 44100;

bool haveEncoder(const std::string& name) {
    static const std::string list = output("ffmpeg -hide_banner -encoders 2>/dev/null");
    return list.find(" " + name + " ") != std::string::npos;
}

class ClipDataWholeTest : public ::testing::TestWithParam<WholeClipCase> {
protected:
    static void SetUpTestSuite() { s_folder = AudioFixtures::makeFolder(); }
    static void TearDownTestSuite() {
        if (!s_folder.empty())
            std::filesystem::remove_all(s_folder);
        s_folder.clear();
    }
    static std::string s_folder;
};

std::string ClipDataWholeTest::s_folder;

} // namespace

TEST_P(ClipDataWholeTest, DecodesTheWholeClipLikeFfmpeg) {
    const WholeClipCase& c = GetParam();
    if (!AudioFixtures::haveSoxAndFfmpeg())
        GTEST_SKIP() << "sox and ffmpeg are needed to make the media fixtures";
    if (c.encoder && !haveEncoder(c.encoder))
        GTEST_SKIP() << "this ffmpeg has no " << c.encoder << " encoder";
    ASSERT_FALSE(s_folder.empty());
    const std::string file = s_folder + "/" + c.file;
    const long clickAt = std::lround(clickSeconds * c.sampleRate);
    const long total = std::lround(c.seconds * c.sampleRate);
    if (c.encoder) {
        const std::string source =
            G3D::format("aevalsrc=exprs=if(eq(n\\,%ld)\\,0.8\\,0):s=%d:d=%g", clickAt, c.sampleRate, c.seconds);
        const std::string command = "ffmpeg -nostdin -v error -y -f lavfi -i '" + source + "' -c:a " + c.encoder;
        ASSERT_TRUE(run(c.piped ? command + " -f matroska - > " + quoted(file) : command + " " + quoted(file)));
    } else {
        // One sample of 0.8, padded with silence to the clip's length.
        ASSERT_TRUE(run(G3D::format("sox -D -r %d -n -c 1 -b 16 %s synth 1s sine 0 dcshift 0.8 pad %lds %lds",
                                    c.sampleRate, quoted(file).c_str(), clickAt, total - clickAt - 1)));
    }
    const int64_t reference = referenceFrames(file);
    ASSERT_GT(reference, 0);

    CapturedLog log;
    ClipData clip(file);
    clip.loadClip();
    ASSERT_FALSE(clip.isFailed()) << log.text();
    ASSERT_TRUE(clip.bufferClipMaxBytes(0)) << log.text();
    const uint64_t size = clip.bufferSize(false, 0);
    const int16_t* samples = clip.buffer(false, 0);
    ASSERT_NE(samples, nullptr);
    const int64_t frames = int64_t(size / 2);

    EXPECT_NEAR(double(frames), double(reference), toleranceFrames) << log.text();
    // The length is the decoded one, whatever the container stated.
    EXPECT_NEAR(double(clip.duration()), double(frames) * 1e6 / 44100, 1.0);

    int64_t loudest = 0;
    for (int64_t i = 1; i < frames; ++i)
        if (std::abs(int(samples[2 * i])) > std::abs(int(samples[2 * loudest])))
            loudest = i;
    EXPECT_GT(std::abs(int(samples[2 * loudest])), 8000);
    EXPECT_NEAR(double(loudest), clickSeconds * 44100, toleranceFrames);
}

INSTANTIATE_TEST_SUITE_P(EachContainerAndCodec, ClipDataWholeTest,
                         // Ogg clips of more than about two seconds lost their first
                         // second to a seek; Opus and AAC start with primed packets.
                         ::testing::Values(WholeClipCase{"vorbis.ogg", "libvorbis", 48000, 3.0, false},
                                           WholeClipCase{"opus.ogg", "libopus", 48000, 2.0, false},
                                           WholeClipCase{"opus.mkv", "libopus", 48000, 2.5, false},
                                           WholeClipCase{"opus-piped.mkv", "libopus", 48000, 1.0, true},
                                           WholeClipCase{"aac.m4a", "aac", 48000, 3.0, false},
                                           WholeClipCase{"lame.mp3", "libmp3lame", 44100, 2.0, false},
                                           WholeClipCase{"flac.flac", "flac", 32000, 1.0, false},
                                           WholeClipCase{"sox.wav", nullptr, 22050, 1.0, false}));

namespace {

// A reproducer as the fuzzer found it; its first byte chose the file type.
std::string hostileClip(const std::string& name, const std::string& as) {
    std::ifstream in(std::string(QUARVEL_SOURCE_DIR) + "/tests/fixtures/hostile/" + name, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_GT(bytes.size(), 1u) << name;
    std::ofstream(as, std::ios::binary) << bytes.substr(std::min<size_t>(1, bytes.size()));
    return as;
}

} // namespace

TEST_F(ClipDataTest, AClaimedLengthReservesOnlyWhatIsDecoded) {
    // 56 bytes claiming hours of sound, holding 0.2 s.
    const std::string file = hostileClip("clip-claims-2gib.flac", path("claims.flac"));
    const BoundedChild::Outcome outcome = BoundedChild::run(64u << 20, 2, [&] {
        ClipData clip(file);
        clip.loadClip();
        if (clip.isFailed() || !clip.bufferClipMaxBytes(0))
            return 1;
        // Every sample it gives, and no more than its bytes could hold.
        return clip.bufferSize(false, 0) <= capacityFor(1.0) ? 0 : 2;
    });
    EXPECT_TRUE(outcome.exited) << "stopped by signal " << outcome.signal;
    EXPECT_EQ(outcome.code, 0);
}

TEST_F(ClipDataTest, UnusualRatesAndChannelCountsAreRefusedWithAMessage) {
    ASSERT_TRUE(run("sox -D -n -r 500 -c 1 -b 16 " + quoted(path("slow.wav")) + " synth 0.1 sine 100"));
    ASSERT_TRUE(run("sox -D -n -r 8000 -c 9 -b 16 " + quoted(path("wide.wav")) + " synth 0.1 sine 100"));
    // A WAV header whose channel count (bytes 22 and 23) is 0.
    ASSERT_TRUE(run("sox -D -n -r 8000 -c 1 -b 16 " + quoted(path("none.wav")) + " synth 0.1 sine 100"));
    {
        std::fstream none(path("none.wav"), std::ios::in | std::ios::out | std::ios::binary);
        none.seekp(22);
        none.write("\0\0", 2);
        ASSERT_TRUE(none.good());
    }
    const struct {
        std::string file;
        std::string message;
    } cases[] = {
        {hostileClip("clip-576mhz.au", path("fast.au")), "sample rate of 576061440 Hz is outside"},
        {path("slow.wav"), "sample rate of 500 Hz is outside"},
        {path("wide.wav"), "9 channels are more than the 8"},
        {path("none.wav"), "The audio has no channels: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        // Refused before the resampler is set up: at once, in little memory.
        const BoundedChild::Outcome outcome = BoundedChild::run(64u << 20, 1, [&] {
            ClipData clip(c.file);
            clip.loadClip();
            return clip.isFailed() && clip.failureText().find(c.message) != std::string::npos &&
                           clip.failureText().back() == '\n'
                       ? 0
                       : 1;
        });
        EXPECT_TRUE(outcome.exited) << "stopped by signal " << outcome.signal;
        EXPECT_EQ(outcome.code, 0);
    }
    // The edges of the range are decoded.
    ASSERT_TRUE(run("sox -D -n -r 1000 -c 8 -b 16 " + quoted(path("edge.wav")) + " synth 0.1 sine 100"));
    auto edge = decoded("edge.wav");
    EXPECT_TRUE(edge->failureText().empty());
}

TEST_F(ClipDataTest, ALongClipTakesNoMoreThanItsSamples) {
    // 20 minutes of silence in a few kilobytes: the program maps what the
    // reader decoded, and holds nothing of it twice.
    const std::string file = path("silence.flac");
    ASSERT_TRUE(run("ffmpeg -nostdin -v error -y -f lavfi -i anullsrc=r=44100:cl=stereo -t 1200 -c:a flac "
                    "-frame_size 65535 " +
                    quoted(file)));
    const uint64_t sampleBytes = capacityFor(1200.0) * sizeof(int16_t);
    // The samples and room for the answer's header and the program's own
    // heap; a second copy would take twice the samples.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    const uint64_t bound = sampleBytes + (512u << 20);
#else
    const uint64_t bound = sampleBytes + (96u << 20);
#endif
    const BoundedChild::Outcome outcome = BoundedChild::run(bound, 2, [&] {
        ClipData clip(file);
        clip.loadClip();
        if (clip.isFailed() || !clip.bufferClipMaxBytes(0))
            return 1;
        return clip.bufferSize(false, 0) * sizeof(int16_t) == sampleBytes ? 0 : 2;
    });
    EXPECT_TRUE(outcome.exited) << "stopped by signal " << outcome.signal;
    EXPECT_EQ(outcome.code, 0);
}

TEST_F(ClipDataTest, DamagedAndCutFilesKeepWhatDecodes) {
    // Two seconds of sound each; ffmpeg's own decode leaves out the same
    // damaged frames.
    const char* const endedEarly = "LIBAV: The media file ended early at ";
    const char* const skipped = "LIBAV: Skipped a packet the decoder refused at ";
    const struct {
        const char* file;
        const char* line;
        const char* notLine;
    } cases[] = {
        {"clip-flac-cut-half-17kb.flac", endedEarly, skipped},
        {"clip-flac-bad-bytes-33kb.flac", skipped, endedEarly},
        {"clip-mp4-bad-bytes-34kb.mp4", skipped, endedEarly},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string file = std::string(QUARVEL_SOURCE_DIR) + "/tests/fixtures/hostile/" + c.file;
        const int64_t reference = referenceFrames(file);
        ASSERT_GT(reference, 0);
        CapturedLog log;
        ClipData clip(file);
        clip.loadClip();
        ASSERT_FALSE(clip.isFailed()) << log.text();
        ASSERT_TRUE(clip.bufferClipMaxBytes(0)) << log.text();
        const int64_t frames = int64_t(clip.bufferSize(false, 0) / 2);
        EXPECT_NEAR(double(frames), double(reference), 4.0) << log.text();
        EXPECT_NEAR(double(clip.duration()), double(frames) * 1e6 / 44100, 1.0);
        // One line, naming the clip.
        EXPECT_EQ(log.count(c.line), 1u) << log.text();
        EXPECT_EQ(log.count(c.notLine), 0u) << log.text();
        const size_t at = log.text().find(c.line);
        ASSERT_NE(at, std::string::npos);
        EXPECT_NE(log.text().substr(at, log.text().find('\n', at) - at).find(file), std::string::npos) << log.text();
    }
}

// Legal silence at 1 kHz in 2.7 MB: more than five times what a clip keeps,
// and seconds of decoding. Made once.
std::string tenHourClip(const std::string& folder) {
    const std::string file = folder + "/ten-1k.flac";
    if (!std::filesystem::exists(file)) {
        EXPECT_TRUE(run("ffmpeg -nostdin -v error -y -f lavfi -i anullsrc=r=1000:cl=mono -t 36000 "
                        "-compression_level 0 " +
                        quoted(file)));
    }
    return file;
}

TEST_F(ClipDataTest, ATenHourClipIsCutAtTheBoundWithOneLineAndHoldsItsLength) {
    const std::string file = tenHourClip(s_folder);
    CapturedLog log;
    ClipData clip(file);
    clip.loadClip();
    ASSERT_FALSE(clip.isFailed()) << log.text();
    EXPECT_EQ(clip.duration(), 36000000000LL);
    ASSERT_TRUE(clip.bufferClipMaxBytes(0)) << log.text();
    const uint64_t size = clip.bufferSize(false, 0);
    EXPECT_EQ(size * sizeof(int16_t), ClipData::maxBufferBytes);
    EXPECT_EQ(log.count("LIBAV: the clip is cut at 3 h 22 min: " + file + "\n"), 1u) << log.text().substr(0, 2000);
    EXPECT_EQ(log.count("\n"), log.count("\nstream ") + 3) << log.text().substr(0, 2000);
    // The length is what it holds: 12,173.96 s, not the file's 36,000 s.
    EXPECT_NEAR(double(clip.duration()), double(size / 2) * 1e6 / 44100, 1.0);
    EXPECT_EQ(clip.buffer(false, 0)[size - 1], 0);
}

TEST_F(ClipDataTest, TheProgramsEndStopsADecodeAtOnce) {
    const std::string file = tenHourClip(s_folder);
    // In a child of its own: the end of the readers is for good.
    const BoundedChild::Outcome outcome = BoundedChild::run(256u << 20, 10, [&] {
        ClipData clip(file);
        clip.loadClip();
        if (clip.isFailed())
            return 1;
        bool decoded = true;
        std::thread worker([&] { decoded = clip.bufferClipMaxBytes(0); });
        while (!clip.isBuffering() && !clip.isFailed() && !clip.isLoaded())
            std::this_thread::yield();
        G3D::ClipReader::stopAll();
        worker.join();
        // A decode left to run keeps its seconds of samples.
        if (decoded || !clip.isFailed())
            return 2;
        // And later requests end at once too.
        ClipData later(file);
        later.loadClip();
        return later.isFailed() ? 0 : 3;
    });
    EXPECT_TRUE(outcome.exited) << "stopped by signal " << outcome.signal;
    EXPECT_EQ(outcome.code, 0);
}

// A warm reader ended or stopped from outside while it idles costs no clip:
// the next clip finds it ended, or not taking the request, and is read by a
// fresh reader, and the old one is reaped.
TEST_F(ClipDataTest, AnIdleReaderEndedOrStoppedFromOutsideCostsNoClip) {
    for (int signal : {SIGKILL, SIGSTOP}) {
        SCOPED_TRACE(signal);
        // In a child of its own, whose readers are its own.
        const BoundedChild::Outcome outcome = BoundedChild::run(1u << 30, 20, [&] {
            ClipData first(path("stereo48k.wav"));
            first.loadClip();
            const std::vector<pid_t> readers = ReaderChildren::named("QuarvelClip");
            if (first.isFailed() || readers.size() != 1)
                return 1;
            if (kill(readers[0], signal) != 0)
                return 2;
            ClipData second(path("mono22k.wav"));
            second.loadClip();
            if (second.isFailed() || !second.bufferClipMaxBytes(0))
                return 3;
            const std::vector<pid_t> after = ReaderChildren::named("QuarvelClip");
            return after.size() == 1 && after[0] != readers[0] ? 0 : 4;
        });
        EXPECT_TRUE(outcome.exited) << "stopped by signal " << outcome.signal;
        EXPECT_EQ(outcome.code, 0);
    }
}

TEST_F(ClipDataTest, APipeOrADeviceIsRefusedAtOnce) {
    const std::string fifo = path("waiting.wav");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& file : {fifo, std::string("/dev/zero")}) {
        SCOPED_TRACE(file);
        CapturedLog log;
        ClipData clip(file);
        // A pipe without a writer would hold the opening for ever.
        const BoundedChild::Outcome outcome = BoundedChild::run(64u << 20, 2, [&] {
            clip.loadClip();
            return clip.isFailed() && clip.failureText() == "The media file " + file +
                                                                " cannot be opened: it is not a regular file.\n"
                       ? 0
                       : 1;
        });
        EXPECT_TRUE(outcome.exited) << "stopped by signal " << outcome.signal;
        EXPECT_EQ(outcome.code, 0);
        clip.loadClip();
        EXPECT_TRUE(clip.isFailed());
        EXPECT_NE(log.text().find("LIBAV: Could not open input file." + file + "\n"), std::string::npos);
    }
}

TEST_F(ClipDataTest, AClipPastTheBoundOfAllHeldSoundIsRefused) {
    ASSERT_TRUE(run("sox -D -n -r 44100 -c 2 -b 16 " + quoted(path("ten.wav")) + " synth 10 sine 440"));
    const uint64_t before = ClipData::heldBytes();
    ClipData::setMaxHeldBytesForTests(before + (uint64_t(1) << 20));
    {
        CapturedLog log;
        ClipData tooLong(path("ten.wav"));
        tooLong.loadClip();
        EXPECT_FALSE(tooLong.bufferClipMaxBytes(0));
        EXPECT_TRUE(tooLong.isFailed());
        EXPECT_EQ(log.count("LIBAV: The decoded sound of the project is at its bound of "), 1u) << log.text();
        EXPECT_EQ(ClipData::heldBytes(), before);
        // A clip that fits is kept, and counted until it is let go.
        auto fits = decoded("stereo48k.wav");
        EXPECT_EQ(ClipData::heldBytes(), before + fits->bufferSize(false, 0) * sizeof(int16_t));
        fits->clearBuffer(1);
        EXPECT_EQ(ClipData::heldBytes(), before);
    }
    ClipData::setMaxHeldBytesForTests(0);
}

} // namespace ClipDataTestCases
