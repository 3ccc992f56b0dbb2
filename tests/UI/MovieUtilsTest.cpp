// MovieUtils: movies read back by ffprobe and ffmpeg, the audio mix's levels,
// and the writer's behaviour around undecoded clips, unrenderable panels and
// failures.

#include "UI/MovieUtils.h"

#include "App/App/Workspace.h"
#include "Core/Canvas.h"
#include "Core/Clip.h"
#include "Core/ClipData.h"
#include "Core/Layer.h"
#include "Core/Panel.h"
#include "Core/Project.h"
#include "Core/ProjectSettings.h"
#include "Core/SimpleImage.h"
#include "Core/ThreadPool.h"
#include "Core/Track.h"
#include "UI/ExportSettings.h"
#include "UI/QCustomApplication.h"
#include "Viewport/CanvasBaseSettings.h"
#include "tests/Support/TestProgressIndicator.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <array>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <sys/resource.h>

namespace MovieUtilsTestCases {

namespace {

// Asks the shell's own "command -v", which ends with status 0 only when the name can be run. The
// name goes into the command line unquoted, so it has to be a plain program name.
bool haveTool(const std::string& name) {
    return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0;
}

// The command's standard output; stderr is dropped.
std::string capture(const std::string& command) {
    std::string result;
    // The parentheses make the redirection cover a whole command line. A "2>&1" inside the command
    // is nearer to the program and still wins, which rmsAmplitude relies on. A pipe that cannot be
    // opened gives the same empty string as a silent command, and the exit status is dropped, so
    // callers judge by the content alone.
    FILE* pipe = popen(("(" + command + ") 2>/dev/null").c_str(), "r");
    if (!pipe)
        return result;
    char chunk[65536];
    size_t got;
    // Appending by count rather than as a C string keeps zero bytes, which the raw video read
    // through here is full of.
    while ((got = fread(chunk, 1, sizeof(chunk), pipe)) > 0)
        result.append(chunk, got);
    pclose(pipe);
    return result;
}

// Single quotes keep spaces and dollar signs in a path from the shell. The path itself must hold
// no single quote, since that would end the quoting early.
std::string shellQuoted(const std::string& path) { return "'" + path + "'"; }

// A 16-bit stereo 44.1 kHz WAV whose every value is `value`.
void writeConstantWav(const std::string& path, int16_t value, int frames) {
    std::ofstream file(path, std::ios::binary);
    // The integers are written in the machine's own byte order, and WAV wants little-endian, so
    // the helper counts on a little-endian machine.
    auto u32 = [&](uint32_t v) { file.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { file.write(reinterpret_cast<const char*>(&v), 2); };
    // One frame is two channels of two bytes, so 4410 frames make 17640 bytes of samples.
    const uint32_t bytes = uint32_t(frames) * 4;
    file.write("RIFF", 4);
    // The RIFF size counts what follows its own eight bytes: 4 for "WAVE", 24 for the format chunk
    // and 8 for the data chunk's header, 36 in all, plus the samples. With 4410 frames that is
    // 17676.
    u32(36 + bytes);
    file.write("WAVEfmt ", 8);
    // The format chunk's fields have a fixed order: its length of 16, PCM as type 1, two channels,
    // the sample rate, the bytes per second (176400), the bytes per frame and the bits per sample.
    // A swapped or missing field would make readers take the samples for something else.
    u32(16);
    u16(1);
    u16(2);
    u32(44100);
    u32(44100 * 4);
    u16(4);
    u16(16);
    file.write("data", 4);
    u32(bytes);
    std::vector<int16_t> samples(size_t(frames) * 2, value);
    file.write(reinterpret_cast<const char*>(samples.data()), std::streamsize(bytes));
}

// A panel to draw and how long it stays on screen. The frame counts in the table below add up to
// 50, which is 2 seconds at 25 fps, and the tests' expected frame numbers, durations and clip
// times are worked out from them. Changing a count means changing those too.
struct PanelColour {
    const char* name;
    int frames;
    uint8_t r, g, b;
};

// Three panels of 25, 12 and 13 frames at 25 fps, each a colour with a
// darker block in its upper left quarter, so that frames differ in content.
const PanelColour kPanels[] = {
    {"P1", 25, 200, 40, 40},
    {"P2", 12, 40, 200, 40},
    {"P3", 13, 40, 40, 200},
};

// Builds a small project, exports it and reads the movie back with command line tools. makeProject
// has to come first in a test, because addClip, exportMovie and panelImage all work on the project
// and render settings it fills in. The colour and mix fixtures further down derive from this one
// and so share its set-up, including the skip.
class MovieUtilsTest : public ::testing::Test {
protected:
    // A skip or a fatal failure raised here keeps the test body from running, so the bodies need
    // not look for the tools again.
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        if (!haveTool("ffprobe") || !haveTool("ffmpeg") || !haveTool("sox"))
            GTEST_SKIP() << "ffmpeg, ffprobe and sox are needed to read the movies back";
    }

    // Replaces the whole project, so a test that loops over rows starts each row without the
    // clips, tracks and panels of the row before. The assertions inside leave only this function,
    // not the test that called it.
    void makeProject(int width, int height) {
        project = std::make_unique<Project>(width, height);
        project->settings()->setFramesPerSecond(25);
        // Custom playback goes with the duration set for each panel below; the colour tests use
        // the fixed kind with one interval for all panels.
        project->settings()->setPlaybackType(ProjectPlaybackTypeCustom);
        project->settings()->setCanvasBackgroundColor(G3D::Color3(1, 1, 1));
        for (const PanelColour& colour : kPanels) {
            auto panel = std::make_shared<Panel>(colour.name, width, height, project->defaults());
            Canvas* canvas = panel->canvas(false);
            ASSERT_NE(canvas, nullptr);
            std::shared_ptr<Layer> layer = canvas->getLayerViaLabel("Layer 1");
            ASSERT_TRUE(layer);
            layer->fillColorLayer(0, 0, width, height, colour.r, colour.g, colour.b, 255);
            // Painted after the full fill, so it covers that fill's corner. The halves are whole
            // numbers: P1's 200, 40, 40 becomes 100, 20, 20.
            layer->fillColorLayer(0, 0, width / 2, height / 2, colour.r / 2, colour.g / 2, colour.b / 2, 255);
            layer->generateBoundingBox();
            project->panels().push_back(panel);
            project->settings()->setCustomTimingPanelDuration(panel->uuid(), colour.frames);
        }
        // Comes after the loop, when all panels are in the project and have their durations.
        project->settings()->updateTimingPanelDurationsList();
        // The render size equals the project's size, so a decoded frame and the image from
        // panelImage have the same number of bytes and can be compared one by one.
        render.setWidth(width);
        render.setHeight(height);
    }

    // A clip of the file on the first track from timeline-in to timeline-out
    // (microseconds), with its decoded data in the project.
    std::shared_ptr<ClipData> addClip(const std::string& path, long long in, long long out, float volume,
                                      size_t trackIndex = 0, bool decode = true) {
        // Adds as many tracks as the index needs: index 2 in a project without tracks makes three.
        // Each added track must lengthen the list, or the loop would not end.
        while (project->tracks().size() <= trackIndex) {
            auto track = std::make_shared<Track>("Track");
            project->addTrack(track, -1);
        }
        auto clip = std::make_shared<Clip>("library", path);
        clip->setFullFilepath(path);
        clip->setTimelineIn(in);
        clip->setTimelineOut(out);
        clip->setVolume(volume);
        project->addClip(clip);
        project->tracks()[trackIndex]->addClip(clip->uuid());
        // Decoded data is kept per path, so a second clip of the same file shares the first one's
        // data. In that case the decode argument has no effect, because only new data is loaded
        // here.
        std::shared_ptr<ClipData> data = project->clipData(path);
        if (!data) {
            data = std::make_shared<ClipData>(path);
            data->loadClip();
            // With decode false the data is registered in the project but its samples are not
            // buffered yet, which leaves that work to a test that wants it done on the worker
            // thread.
            if (decode)
                data->bufferClip();
            project->addClipData(data);
        }
        return data;
    }

    // Writes a 440 Hz stereo sine of half the full level. Its RMS is 0.5 / sqrt(2), about 0.35, so
    // the limits of 0.1 and 0.05 in the tests leave room for lossy codecs and for stretches of
    // silence, yet a silent movie fails them. Using a name again overwrites the earlier file.
    std::string tone(const std::string& name, double seconds) {
        const std::string path = folder.filePath(QString::fromStdString(name)).toStdString();
        // A fatal assertion needs a function returning void, so a failing sox is noted here and
        // the path is returned all the same.
        EXPECT_EQ(std::system(("sox -n -r 44100 -c 2 -b 16 " + shellQuoted(path) + " synth " + std::to_string(seconds) +
                               " sine 440 vol 0.5 >/dev/null 2>&1")
                                  .c_str()),
                  0);
        return path;
    }

    // The settings are taken by value, so filling in the path leaves the caller's copy as it was.
    // Each call makes a new writer but reports to the fixture's one progress object, which a test
    // must reset first if it checks the values of a single export.
    bool exportMovie(const std::string& path, MovieUtilsBase::VideoType video, MovieUtilsBase::AudioType audio,
                     std::string& errors, MovieExportSettings settings = {}) {
        settings.path = path;
        MovieUtils writer(project.get(), nullptr, settings);
        return writer.exportVideoFile(render, errors, &progress, video, audio);
    }

    // Counting frames makes ffprobe decode the stream, so nb_read_frames is what can really be
    // read and not what the header claims. ffprobe writes that count, the sample rate and the
    // durations as JSON strings but width, height and channels as numbers, which is why the tests
    // read some with toString and others with toInt. If ffprobe fails the object is empty and the
    // expectations on its fields fail.
    QJsonObject probe(const std::string& path) {
        const std::string json =
            capture("ffprobe -v error -count_frames -show_entries "
                    "stream=codec_type,codec_name,pix_fmt,width,height,nb_read_frames,sample_rate,channels,duration"
                    ":format=duration -of json " +
                    shellQuoted(path));
        return QJsonDocument::fromJson(QByteArray::fromStdString(json)).object();
    }

    // Gives the first stream of the type, or an empty object when there is none; the test of a
    // movie without sound checks for exactly that.
    static QJsonObject streamOf(const QJsonObject& probed, const char* type) {
        for (const QJsonValue& stream : probed["streams"].toArray())
            if (stream.toObject()["codec_type"].toString() == type)
                return stream.toObject();
        return {};
    }

    // The listed frames of the movie decoded to packed RGB.
    std::vector<std::string> decodeFrames(const std::string& path, const std::vector<int>& frames, int width,
                                          int height) {
        // Frames 0 and 24 become eq(n\,0)+eq(n\,24), where the sum acts as "or" and n counts from
        // zero. The comma is escaped because a bare one would end the filter. The frames come out
        // in the movie's order whatever the order of the list, so the list has to be ascending to
        // match the results by index.
        std::string select;
        for (int frame : frames)
            select += (select.empty() ? "" : "+") + std::string("eq(n\\,") + std::to_string(frame) + ")";
        // The option -vsync 0 passes the chosen frames on as they are. Otherwise ffmpeg could
        // repeat frames to fill the gaps in time between them, and the results would no longer
        // line up with the list.
        const std::string raw = capture("ffmpeg -v error -i " + shellQuoted(path) + " -vf \"select=" + select +
                                        "\" -vsync 0 -f rawvideo -pix_fmt rgb24 -");
        const size_t frameBytes = size_t(width) * height * 3;
        std::vector<std::string> result;
        // A trailing piece shorter than a frame is dropped and a failed decode gives no frames, so
        // callers check the number of frames before they index into them.
        for (size_t offset = 0; offset + frameBytes <= raw.size(); offset += frameBytes)
            result.push_back(raw.substr(offset, frameBytes));
        return result;
    }

    // The image the export renders for the panel, as the image export writes it.
    std::string panelImage(size_t index) {
        // The index is not checked and must be below the number of panels.
        std::shared_ptr<Panel> panel = project->panels()[index];
        std::shared_ptr<SimpleImage> image = Workspace::generatePanelImage(render, project.get(), panel);
        // An empty string stands for a panel that did not render or is not packed RGB. Comparing
        // its size with the decoded frame's turns that into a test failure.
        if (!image || image->channels() != 3)
            return {};
        return std::string(reinterpret_cast<const char*>(image->data), image->size);
    }

    // Largest and mean absolute difference per channel value.
    static void difference(const std::string& a, const std::string& b, int& largest, double& mean) {
        // Runs over the length of a and reads b at the same places, so b must be at least as long;
        // the caller checks that the sizes are equal first.
        largest = 0;
        double sum = 0;
        for (size_t i = 0; i < a.size(); ++i) {
            // The bytes go through uint8_t because char may be signed: a value of 200 would
            // otherwise read as -56 and its distance from 40 would come out as 96 instead of 160.
            const int d = std::abs(int(uint8_t(a[i])) - int(uint8_t(b[i])));
            largest = std::max(largest, d);
            sum += d;
        }
        mean = a.empty() ? 0 : sum / double(a.size());
    }

    // Decodes the sound to a WAV file and takes the level from sox's report. The file name is the
    // same for each call, hence the -y to overwrite it. A report without the line gives -1, which
    // fails any lower limit the tests set.
    double rmsAmplitude(const std::string& movie) {
        const std::string wav = folder.filePath("decoded.wav").toStdString();
        capture("ffmpeg -v error -y -i " + shellQuoted(movie) + " -vn " + shellQuoted(wav));
        // sox writes its statistics to stderr, so they are turned to standard output inside the
        // command, before capture drops the rest.
        const std::string stat = capture("sox " + shellQuoted(wav) + " -n stat 2>&1");
        const size_t at = stat.find("RMS     amplitude:");
        // The label is 18 characters long, so this points just past its colon; atof skips the
        // blanks before the number.
        return at == std::string::npos ? -1.0 : std::atof(stat.c_str() + at + 18);
    }

    std::string moviePath(const char* name) { return folder.filePath(name).toStdString(); }

    // The folder and what the tests put in it are deleted when this object goes. Members are
    // destroyed in reverse order, so the project goes before the folder its clips' files are in.
    QTemporaryDir folder;
    std::unique_ptr<Project> project;
    CanvasBaseSettings render;
    TestProgressIndicator progress;
};

// One export and what the tools should report about it. A null audioCodec means that the movie
// must have no audio stream at all.
struct MovieRow {
    MovieUtilsBase::VideoType video;
    MovieUtilsBase::AudioType audio;
    int width, height;
    const char* file;
    const char* codec;
    const char* pixelFormat;
    const char* audioCodec;
    const char* progressText;
};

// Exports the three panels once per row, then checks the result from the outside in: the progress
// reports, the container and streams, and last the pictures themselves.
TEST_F(MovieUtilsTest, EachMovieTypeReadsBackWithItsCodecSizeFramesDurationAndAudio) {
    const MovieRow rows[] = {
        {MovieUtilsBase::VideoTypeH264, MovieUtilsBase::AudioTypeAAC, 1920, 1080, "h264.mp4", "h264", "yuv420p",
         "aac", "Exporting H264 Video File..."},
        {MovieUtilsBase::VideoTypeProRes422, MovieUtilsBase::AudioTypePCM16, 1920, 1080, "prores.mov", "prores",
         "yuv422p10le", "pcm_s16le", "Exporting ProRes Video File..."},
        {MovieUtilsBase::VideoTypeQuickTimeAnimation, MovieUtilsBase::AudioTypeNone, 1280, 720, "qtrle.mov", "qtrle",
         "rgb24", nullptr, "Exporting QuickTime Video File..."},
    };
    for (const MovieRow& row : rows) {
        SCOPED_TRACE(row.file);
        makeProject(row.width, row.height);
        // The tone lasts 3 seconds but the clip ends at 2, as the pictures do, so the duration
        // checks also show that the sound is cut at the clip's end.
        if (row.audio != MovieUtilsBase::AudioTypeNone)
            addClip(tone("tone.wav", 3.0), 0, 2000000, 1.0f);
        const std::string path = moviePath(row.file);
        std::string errors;
        // Progress values pile up over exports. Without the reset the second row would still hold
        // the first row's 1, 2, 3 in front of its own.
        progress = TestProgressIndicator();
        ASSERT_TRUE(exportMovie(path, row.video, row.audio, errors)) << errors;
        EXPECT_EQ(errors, "");
        ASSERT_FALSE(progress.texts.empty());
        EXPECT_EQ(progress.texts.front(), row.progressText);
        EXPECT_EQ(progress.values, (std::vector<int>{1, 2, 3}));
        // The movie is written under a temporary name beside the final one, and after a success
        // nothing may be left under that name.
        EXPECT_FALSE(QFile::exists(QString::fromStdString(path + ".temp")));

        const QJsonObject probed = probe(path);
        const QJsonObject video = streamOf(probed, "video");
        EXPECT_EQ(video["codec_name"].toString().toStdString(), row.codec);
        EXPECT_EQ(video["pix_fmt"].toString().toStdString(), row.pixelFormat);
        EXPECT_EQ(video["width"].toInt(), row.width);
        EXPECT_EQ(video["height"].toInt(), row.height);
        EXPECT_EQ(video["nb_read_frames"].toString(), "50");
        EXPECT_NEAR(video["duration"].toString().toDouble(), 2.0, 0.001);
        // The container's duration has more leeway than the video's because sound comes in whole
        // packets: one AAC packet of 1024 samples at 44.1 kHz lasts about 23 ms and may reach past
        // the last picture.
        EXPECT_NEAR(probed["format"].toObject()["duration"].toString().toDouble(), 2.0, 0.05);
        const QJsonObject audio = streamOf(probed, "audio");
        if (row.audioCodec) {
            EXPECT_EQ(audio["codec_name"].toString().toStdString(), row.audioCodec);
            EXPECT_EQ(audio["sample_rate"].toString(), "44100");
            EXPECT_EQ(audio["channels"].toInt(), 2);
            EXPECT_GT(rmsAmplitude(path), 0.1);
        } else {
            EXPECT_TRUE(audio.isEmpty());
        }

        // ProRes pictures are not compared here; the colour tests further down do that.
        if (row.video == MovieUtilsBase::VideoTypeQuickTimeAnimation || row.video == MovieUtilsBase::VideoTypeH264) {
            // First and last frame of every panel.
            const std::vector<int> frames = {0, 24, 25, 36, 37, 49};
            // P1 covers frames 0 to 24, P2 25 to 36 and P3 37 to 49. Looking at both ends of each
            // panel catches a change that comes one frame early or late.
            const std::vector<size_t> panelOf = {0, 0, 1, 1, 2, 2};
            const std::vector<std::string> decoded = decodeFrames(path, frames, row.width, row.height);
            ASSERT_EQ(decoded.size(), frames.size());
            for (size_t i = 0; i < frames.size(); ++i) {
                const std::string expected = panelImage(panelOf[i]);
                ASSERT_EQ(expected.size(), decoded[i].size());
                int largest = 0;
                double mean = 0;
                difference(decoded[i], expected, largest, mean);
                // QuickTime Animation stores RGB without loss, so each value may be off by 1 at
                // most. H.264 is lossy and can be far off at the edge of the dark block, so only
                // its mean difference is limited.
                if (row.video == MovieUtilsBase::VideoTypeQuickTimeAnimation)
                    EXPECT_LE(largest, 1) << "frame " << frames[i];
                else
                    EXPECT_LE(mean, 3.0) << "frame " << frames[i];
            }
        }
    }
}

// These types get a small picture and no comparison of frames; what counts is the codec, pixel
// format, frame count and audible sound.
TEST_F(MovieUtilsTest, TheOtherVideoTypesWriteTheirCodecsAndContainers) {
    const struct {
        MovieUtilsBase::VideoType video;
        MovieUtilsBase::AudioType audio;
        const char* file;
        const char* codec;
        const char* pixelFormat;
        const char* audioCodec;
    } rows[] = {
        {MovieUtilsBase::VideoTypeMPEG2, MovieUtilsBase::AudioTypeMP2, "clip.mpg", "mpeg2video", "yuv420p", "mp2"},
        // The mp4 container's default video codec, which is H.264 where FFmpeg has libx264.
        {MovieUtilsBase::VideoTypeMPEG4, MovieUtilsBase::AudioTypeMP3, "clip.mp4",
         capture("ffmpeg -hide_banner -encoders").find(" libx264 ") != std::string::npos ? "h264" : "mpeg4", "yuv420p", "mp3"},
        {MovieUtilsBase::VideoTypeH265, MovieUtilsBase::AudioTypeAAC, "clip.mp4", "hevc", "yuv420p", "aac"},
        // Encoded from 10-bit 4:4:4; FFmpeg's ProRes 4444 decoder reports 12 bits.
        {MovieUtilsBase::VideoTypeProRes4444, MovieUtilsBase::AudioTypePCM16, "clip.mov", "prores", "yuv444p12le",
         "pcm_s16le"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.codec);
        makeProject(160, 96);
        addClip(tone("tone.wav", 2.0), 0, 2000000, 1.0f);
        // The extension includes its dot: "clip.mpg" from position 4 on is ".mpg".
        EXPECT_EQ(MovieUtilsBase::extension(row.video), std::string(row.file).substr(4));
        const std::string path = moviePath(row.file);
        std::string errors;
        ASSERT_TRUE(exportMovie(path, row.video, row.audio, errors)) << errors;
        const QJsonObject probed = probe(path);
        const QJsonObject video = streamOf(probed, "video");
        EXPECT_EQ(video["codec_name"].toString().toStdString(), row.codec);
        EXPECT_EQ(video["pix_fmt"].toString().toStdString(), row.pixelFormat);
        EXPECT_EQ(video["nb_read_frames"].toString(), "50");
        EXPECT_EQ(streamOf(probed, "audio")["codec_name"].toString().toStdString(), row.audioCodec);
        EXPECT_GT(rmsAmplitude(path), 0.1);
    }
}

// The colour tests' panels, 2 frames each: a drawn one (paper, colour fills
// and pencil strokes) and flat red, green, blue and grey.
class MovieColourTest : public MovieUtilsTest {
protected:
    // Five panels of two frames make a movie of 10 frames, and frame f belongs to panel f / 2.
    static constexpr int kWidth = 1280, kHeight = 720, kFramesEach = 2;
    static constexpr uint8_t kFlats[4][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {128, 128, 128}};

    void makeColourProject() {
        project = std::make_unique<Project>(kWidth, kHeight);
        project->settings()->setFramesPerSecond(25);
        // Fixed playback gives each panel the same interval, so no duration per panel is needed
        // here.
        project->settings()->setPlaybackType(ProjectPlaybackTypeFixed);
        project->settings()->setFixedPlaybackFrameInterval(kFramesEach);
        project->settings()->setCanvasBackgroundColor(G3D::Color3(1, 1, 1));
        for (int p = 0; p < 5; ++p) {
            auto panel = std::make_shared<Panel>("C" + std::to_string(p), kWidth, kHeight, project->defaults());
            std::shared_ptr<Layer> layer = panel->canvas(false)->getLayerViaLabel("Layer 1");
            ASSERT_TRUE(layer);
            if (p == 0) {
                // As a drawn panel is: paper, a few fills of moderate colour
                // and grey pencil strokes of 2 to 4 pixels.
                layer->fillColorLayer(0, 0, kWidth, kHeight, 235, 228, 215, 255);
                // The remainders scatter the fills while keeping them inside the picture: x stays
                // below 1000 and y below 540, so x + 280 and y + 180 never pass 1280 and 720. For
                // k = 3, x is 1038 % 1000 = 38 and y is 534. Plain arithmetic in place of random
                // numbers draws the same panel on each run.
                for (int k = 0; k < 8; ++k) {
                    const int x = (k * 346) % (kWidth - 280), y = (k * 178) % (kHeight - 180);
                    layer->fillColorLayer(x, y, x + 280, y + 180, uint8_t(90 + (k * 41) % 120),
                                          uint8_t(100 + (k * 67) % 110), uint8_t(110 + (k * 29) % 100), 255);
                }
                // Each turn draws a horizontal and a vertical stroke in one grey between 30 and
                // 119. The thickness goes 2, 3, 4 and round again, and the remainders leave room
                // for the longest and thickest stroke inside the picture.
                for (int k = 0; k < 40; ++k) {
                    const uint8_t grey = uint8_t(30 + (k * 13) % 90);
                    const int thickness = 2 + k % 3;
                    const int x = (k * 194) % (kWidth - 400), y = (k * 122) % (kHeight - 12);
                    layer->fillColorLayer(x, y, x + 400, y + thickness, grey, grey, grey, 255);
                    const int top = (k * 74) % (kHeight - 300), left = (k * 106) % (kWidth - 4);
                    layer->fillColorLayer(left, top, left + thickness, top + 300, grey, grey, grey, 255);
                }
            } else {
                // Panel 0 is the drawn one, so panels 1 to 4 take the flat colours 0 to 3.
                const uint8_t* c = kFlats[p - 1];
                layer->fillColorLayer(0, 0, kWidth, kHeight, c[0], c[1], c[2], 255);
            }
            layer->generateBoundingBox();
            project->panels().push_back(panel);
        }
        project->settings()->updateTimingPanelDurationsList();
        render.setWidth(kWidth);
        render.setHeight(kHeight);
    }

    // Every frame of the movie as packed RGB, converted by ffmpeg's scaler
    // with the given input options (empty: as the file's tags say). The
    // scaler is asked for its exact path: its fast one turns the 10-bit
    // samples of a grey of 128 (Y 504 exactly) into 126.
    std::vector<std::string> decodeAll(const std::string& path, const std::string& scaleOptions) {
        // Options of the caller go in front of the flags, joined by the colon that separates
        // filter options; with none the colon is left out too.
        const std::string filter = " -vf scale=" + (scaleOptions.empty() ? "" : scaleOptions + ":") +
                                   "flags=bicubic+accurate_rnd+full_chroma_int";
        const std::string raw =
            capture("ffmpeg -v error -i " + shellQuoted(path) + filter + " -vsync 0 -f rawvideo -pix_fmt rgb24 -");
        const size_t frameBytes = size_t(kWidth) * kHeight * 3;
        std::vector<std::string> frames;
        for (size_t offset = 0; offset + frameBytes <= raw.size(); offset += frameBytes)
            frames.push_back(raw.substr(offset, frameBytes));
        return frames;
    }

    // Peak signal-to-noise ratio in decibels, higher being closer. The limit of 40 used below
    // stands for a mean squared error of about 6.5, since 65025 / 6.5 is close to 10000. Both
    // images must have the same size and not be empty.
    static double psnr(const std::string& a, const std::string& b) {
        double sum = 0;
        for (size_t i = 0; i < a.size(); ++i) {
            const double d = double(uint8_t(a[i])) - double(uint8_t(b[i]));
            sum += d * d;
        }
        const double mse = sum / double(a.size());
        // Identical images have no error to divide by, so they get a value above any limit a test
        // would set.
        return mse == 0 ? 1000.0 : 10.0 * std::log10(255.0 * 255.0 / mse);
    }

    // The mean absolute difference of each of R, G and B.
    static std::array<double, 3> channelMeans(const std::string& a, const std::string& b) {
        std::array<double, 3> sums = {0, 0, 0};
        // The bytes run R, G, B, R and so on, so the position modulo 3 picks the channel, and each
        // sum is then divided by the number of pixels.
        for (size_t i = 0; i < a.size(); ++i)
            sums[i % 3] += std::abs(int(uint8_t(a[i])) - int(uint8_t(b[i])));
        for (double& sum : sums)
            sum /= double(a.size() / 3);
        return sums;
    }
};

// The names ffprobe should give for a movie's colour tags, and whether its decoded frames must
// equal the panels byte for byte. An empty range means that ffprobe reports none: a missing JSON
// field reads as an empty string.
struct ColourRow {
    MovieUtilsBase::VideoType video;
    const char* file;
    const char* range;
    const char* matrix;
    const char* transfer;
    const char* primaries;
    bool exact;
};

const ColourRow kColourRows[] = {
    {MovieUtilsBase::VideoTypeH264, "colour.mp4", "tv", "bt709", "bt709", "bt709", false},
    {MovieUtilsBase::VideoTypeProRes422, "colour422.mov", "tv", "bt709", "bt709", "bt709", false},
    {MovieUtilsBase::VideoTypeProRes4444, "colour4444.mov", "tv", "bt709", "bt709", "bt709", false},
    // The QuickTime colour atom has no range: RGB is full range by definition.
    {MovieUtilsBase::VideoTypeQuickTimeAnimation, "colour-rle.mov", "", "gbr", "bt709", "bt709", true},
};

TEST_F(MovieColourTest, EachMovieTypeDeclaresItsColours) {
    makeColourProject();
    for (const ColourRow& row : kColourRows) {
        SCOPED_TRACE(row.file);
        const std::string path = moviePath(row.file);
        std::string errors;
        ASSERT_TRUE(exportMovie(path, row.video, MovieUtilsBase::AudioTypeNone, errors)) << errors;
        const std::string json = capture(
            "ffprobe -v error -select_streams v:0 -show_entries "
            "stream=color_range,color_space,color_transfer,color_primaries -of json " +
            shellQuoted(path));
        const QJsonObject video =
            QJsonDocument::fromJson(QByteArray::fromStdString(json)).object()["streams"].toArray()[0].toObject();
        EXPECT_EQ(video["color_range"].toString().toStdString(), row.range);
        EXPECT_EQ(video["color_space"].toString().toStdString(), row.matrix);
        EXPECT_EQ(video["color_transfer"].toString().toStdString(), row.transfer);
        EXPECT_EQ(video["color_primaries"].toString().toStdString(), row.primaries);
    }
}

TEST_F(MovieColourTest, DecodedFramesMatchThePanelsInTheDeclaredColours) {
    makeColourProject();
    // The panels are rendered once, before the exports, and serve as the reference for all the
    // movie types.
    std::vector<std::string> expected;
    for (size_t p = 0; p < project->panels().size(); ++p) {
        expected.push_back(panelImage(p));
        ASSERT_EQ(expected.back().size(), size_t(kWidth) * kHeight * 3);
    }
    for (const ColourRow& row : kColourRows) {
        SCOPED_TRACE(row.file);
        const std::string path = moviePath(row.file);
        std::string errors;
        ASSERT_TRUE(exportMovie(path, row.video, MovieUtilsBase::AudioTypeNone, errors)) << errors;
        // As the tags say, and as a decoder that is told BT.709 in the video
        // range (the QuickTime Animation frames need no conversion).
        std::vector<std::string> decodings = {""};
        // Decoding both ways shows that tags and samples agree. Samples made with another matrix
        // fail when BT.709 is forced, and wrong tags fail when the tags are followed.
        if (!row.exact)
            decodings.push_back("in_color_matrix=bt709:in_range=tv");
        for (const std::string& options : decodings) {
            SCOPED_TRACE(options.empty() ? "tags" : options);
            const std::vector<std::string> frames = decodeAll(path, options);
            ASSERT_EQ(frames.size(), expected.size() * kFramesEach);
            for (size_t f = 0; f < frames.size(); ++f) {
                const std::string& panel = expected[f / kFramesEach];
                if (row.exact) {
                    // Compared outside the macro, because EXPECT_EQ would print both strings on a
                    // failure and each frame is over 2.7 million bytes.
                    EXPECT_TRUE(frames[f] == panel) << "frame " << f;
                    continue;
                }
                // The drawn panel is full of thin edges that lossy coding and halved colour
                // resolution blur a little, so it is judged by its overall error.
                if (f / kFramesEach == 0) {
                    EXPECT_GT(psnr(frames[f], panel), 40.0) << "frame " << f;
                    continue;
                }
                // On a flat panel a wrong conversion shifts whole channels. They are measured one
                // by one, because an error of 3 in blue alone would average to 1 over all three
                // and pass the limit of 1.5.
                const std::array<double, 3> means = channelMeans(frames[f], panel);
                for (int c = 0; c < 3; ++c)
                    EXPECT_LT(means[c], 1.5) << "frame " << f << " channel " << c;
            }
        }
    }
}

TEST_F(MovieUtilsTest, AnExistingMovieIsReplacedOnlyWhenTheNewOneIsWritten) {
    makeProject(64, 48);
    const std::string path = moviePath("story.mov");
    {
        // Plain text in place of a movie is enough here: the test only needs content it can
        // recognise afterwards.
        std::ofstream old(path);
        old << "old movie";
    }
    // The folder of the temporary file is taken by a directory: nothing can be written.
    ASSERT_TRUE(QDir().mkdir(QString::fromStdString(path + ".temp")));
    std::string errors;
    EXPECT_FALSE(exportMovie(path, MovieUtilsBase::VideoTypeQuickTimeAnimation, MovieUtilsBase::AudioTypeNone,
                             errors));
    // The message names the movie the user asked for, not the temporary file, and EISDIR is what
    // opening a directory for writing gives.
    EXPECT_EQ(errors, "Could not open '" + path + "': " + std::strerror(EISDIR) + "\n");
    EXPECT_EQ(capture("cat " + shellQuoted(path)), "old movie");
    EXPECT_TRUE(QFileInfo(QString::fromStdString(path + ".temp")).isDir());

    // With the directory gone the same export works, so it was only the taken name that stopped
    // the first one.
    ASSERT_TRUE(QDir().rmdir(QString::fromStdString(path + ".temp")));
    errors.clear();
    ASSERT_TRUE(exportMovie(path, MovieUtilsBase::VideoTypeQuickTimeAnimation, MovieUtilsBase::AudioTypeNone,
                            errors))
        << errors;
    EXPECT_EQ(streamOf(probe(path), "video")["nb_read_frames"].toString(), "50");
    EXPECT_FALSE(QFile::exists(QString::fromStdString(path + ".temp")));
}

// The file is open and its temporary name taken when the write fails: the
// writer's release (which every later failure goes through as well) must
// close it and remove what it made. A file size limit of nothing makes
// every write to the temporary file fail, as on a full disk.
TEST_F(MovieUtilsTest, AFailedWriteReleasesTheFileAndKeepsTheOldMovie) {
    makeProject(640, 360);
    const std::string path = moviePath("full.mov");
    {
        // The old movie has to be written before the limit is lowered, as the limit holds for the
        // whole process and this write would fail as well.
        std::ofstream old(path);
        old << "old movie";
    }
    struct rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    struct rlimit none = saved;
    // Only the soft limit is lowered. The hard one stays as it was, so the process may raise the
    // soft limit again without special rights.
    none.rlim_cur = 0;
    // A write past the limit fails with EFBIG, and the signal it raises too
    // is not to end the tests.
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &none), 0);
    std::string errors;
    // The result is kept and checked after the limit and signal handler are restored. An assertion
    // that returned from the test in between would leave all later tests unable to write a file.
    const bool exported = exportMovie(path, MovieUtilsBase::VideoTypeProRes422, MovieUtilsBase::AudioTypePCM16, errors);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);
    EXPECT_FALSE(exported);
    // The header is the first thing whose write fails, so its message is the only one expected.
    EXPECT_EQ(errors, "Could not write the header of '" + path + "'\n");
    EXPECT_EQ(capture("cat " + shellQuoted(path)), "old movie");
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(path + ".temp")));
}

// The type number is made by a cast, so no row describes it. The export has to stop with a message
// and create no movie file.
TEST_F(MovieUtilsTest, AVideoTypeOutsideTheTableFails) {
    makeProject(64, 48);
    std::string errors;
    EXPECT_FALSE(exportMovie(moviePath("none.mov"), MovieUtilsBase::VideoType(7), MovieUtilsBase::AudioTypeNone,
                             errors));
    EXPECT_EQ(errors, "Could not find suitable Video output format\n");
    EXPECT_FALSE(QFile::exists(QString::fromStdString(moviePath("none.mov"))));
}

TEST_F(MovieUtilsTest, APanelThatCannotBeRenderedKeepsItsFramesInTheBackgroundColour) {
    makeProject(64, 48);
    // Pure blue differs from all panel colours, P3's 40, 40, 200 included, so a frame in the
    // background colour cannot be taken for a drawn one.
    project->settings()->setCanvasBackgroundColor(G3D::Color3(0, 0, 1));
    // No canvas in memory and no file to load it from.
    project->panels()[1]->closeCanvas();
    const std::string path = moviePath("missing.mov");
    std::string errors;
    // A panel that does not render is reported in the error text, yet the export still succeeds
    // and keeps the full 50 frames, so the later panels and the sound stay in time.
    ASSERT_TRUE(exportMovie(path, MovieUtilsBase::VideoTypeQuickTimeAnimation, MovieUtilsBase::AudioTypeNone,
                            errors));
    EXPECT_NE(errors.find("Could not render panel \"P2\""), std::string::npos) << errors;
    EXPECT_EQ(streamOf(probe(path), "video")["nb_read_frames"].toString(), "50");

    // P2 covers frames 25 to 36. Both of its ends must be background, while the neighbours 24 and
    // 37 still show P1 and P3.
    const std::vector<std::string> decoded = decodeFrames(path, {24, 25, 36, 37}, 64, 48);
    ASSERT_EQ(decoded.size(), 4u);
    std::string blue;
    // The length is given because the text starts with a zero byte and would otherwise be taken as
    // empty.
    for (int i = 0; i < 64 * 48; ++i)
        blue += std::string("\x00\x00\xff", 3);
    EXPECT_NE(decoded[0], blue);
    EXPECT_EQ(decoded[1], blue);
    EXPECT_EQ(decoded[2], blue);
    EXPECT_NE(decoded[3], blue);
}

TEST_F(MovieUtilsTest, SelectedOnlyWritesTheSelectedPanelWithAudioFromTheStart) {
    makeProject(64, 48);
    // The selection is emptied first, so that P2 is the only selected panel whatever the project
    // started with.
    project->currentSelectedPanelsUuids().clear();
    project->currentSelectedPanelsUuids()[project->panels()[1]->uuid()] = true;
    // Sound only in the first half second.
    addClip(tone("short.wav", 0.5), 0, 500000, 1.0f);
    MovieExportSettings settings;
    settings.selectedOnly = true;
    const std::string path = moviePath("selected.mov");
    std::string errors;
    ASSERT_TRUE(exportMovie(path, MovieUtilsBase::VideoTypeQuickTimeAnimation, MovieUtilsBase::AudioTypePCM16,
                            errors, settings))
        << errors;
    const QJsonObject probed = probe(path);
    EXPECT_EQ(streamOf(probed, "video")["nb_read_frames"].toString(), "12");
    // P2 starts at 1 second on the timeline, after the tone has ended. Sound taken from the
    // panel's own place would be silent, so a level above the limit shows that the audio runs from
    // the timeline's start.
    EXPECT_GT(rmsAmplitude(path), 0.05);
    const std::vector<std::string> decoded = decodeFrames(path, {0}, 64, 48);
    ASSERT_EQ(decoded.size(), 1u);
    EXPECT_EQ(decoded[0], panelImage(1));
}

// The clips' decoding waits on the worker behind a gate that opens once the
// first panel is written; the writer reaches the clips during the second
// panel and must wait for them without holding the FFmpeg lock that decoding
// takes.
class GateProgress : public TestProgressIndicator {
public:
    std::function<void()> onFirstValue;
    // The base class records the value first. The callback runs once and is cleared only after it
    // has returned, so it is not destroyed while it is still running.
    void setValue(int value) override {
        TestProgressIndicator::setValue(value);
        if (onFirstValue) {
            onFirstValue();
            onFirstValue = nullptr;
        }
    }
};

TEST_F(MovieUtilsTest, ClipsStillDecodingAreWaitedForWithoutHoldingTheFFmpegLock) {
    ASSERT_NE(g_customApplication, nullptr);
    makeProject(64, 48);
    std::mutex gateLock;
    std::condition_variable gateOpened;
    bool open = false;
    g_customApplication->threadPool()->AddJob([&] {
        std::unique_lock<std::mutex> lock(gateLock);
        // The condition is checked before sleeping and after each wake-up, so the job also gets
        // through if the gate was opened before it started to wait. It holds references to the
        // test's locals, which have to live until it is done.
        gateOpened.wait(lock, [&] { return open; });
    });
    // Past the audio that the first panel's frames bring with them.
    std::shared_ptr<ClipData> first = addClip(tone("a.wav", 0.6), 1400000, 2000000, 1.0f, 0, false);
    // Both clips start at 1.4 seconds, which is frame 35 and so inside the second panel (frames 25
    // to 36), after the gate has been opened.
    std::shared_ptr<ClipData> second = addClip(tone("b.wav", 0.6), 1400000, 2000000, 1.0f, 1, false);
    g_customApplication->asyncBufferClipData(first);
    g_customApplication->asyncBufferClipData(second);
    // Makes sure the worker is really held up; with the clips already decoded the export would
    // have nothing to wait for.
    ASSERT_FALSE(first->isLoaded());

    GateProgress gate;
    gate.onFirstValue = [&] {
        std::lock_guard<std::mutex> lock(gateLock);
        open = true;
        gateOpened.notify_all();
    };
    MovieExportSettings settings;
    settings.path = moviePath("waiting.mov");
    // The writer is made here and not through exportMovie, which would hand it the fixture's
    // progress object instead of the one that opens the gate.
    MovieUtils writer(project.get(), nullptr, settings);
    std::string errors;
    const auto started = std::chrono::steady_clock::now();
    ASSERT_TRUE(writer.exportVideoFile(render, errors, &gate, MovieUtilsBase::VideoTypeQuickTimeAnimation,
                                       MovieUtilsBase::AudioTypePCM16))
        << errors;
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    g_customApplication->threadPool()->WaitAll();
    EXPECT_LT(seconds, 10.0);
    EXPECT_TRUE(first->isLoaded());
    // Leaving out the clips still being decoded would give silence. A single tone over 0.6 of the
    // 2 seconds already gives about 0.35 * sqrt(0.3) = 0.19.
    EXPECT_GT(rmsAmplitude(settings.path), 0.1);
}

// Checks how an export record turns into writer settings. It writes no movie, so it needs neither
// the fixture nor the tools.
TEST(MovieUtilsExportSettings, TheRecordsRowsGiveTheTypesPathRatesAndRange) {
    const struct {
        int row;
        bool audio;
        MovieUtilsBase::VideoType video;
        MovieUtilsBase::AudioType audioType;
        const char* file;
    } rows[] = {
        {ExportSettings::VideoH264, true, MovieUtilsBase::VideoTypeH264, MovieUtilsBase::AudioTypeAAC, "Story_cut.mp4"},
        {ExportSettings::VideoProRes, true, MovieUtilsBase::VideoTypeProRes422, MovieUtilsBase::AudioTypePCM16,
         "Story_cut.mov"},
        {ExportSettings::VideoAnimation, true, MovieUtilsBase::VideoTypeQuickTimeAnimation,
         MovieUtilsBase::AudioTypePCM16, "Story_cut.mov"},
        {ExportSettings::VideoH264, false, MovieUtilsBase::VideoTypeH264, MovieUtilsBase::AudioTypeNone,
         "Story_cut.mp4"},
    };
    for (const auto& row : rows) {
        ExportSettings record;
        // The slash at the end checks that joining the folders does not double it: the expected
        // path has a single one before "Monday".
        record.parentDirectory = "/exports/";
        record.directoryName = "Monday";
        record.fileNamePrefix = "Story";
        record.videoName = "cut";
        record.videoFileType = row.row;
        record.videoAudioExport = row.audio;
        // This is a row number and not a rate; row 1 has to come out as 128000 bits per second.
        record.videoAudioBitrate = 1;
        record.videoBitrateKbps = 2048;
        record.panelRange = ExportPanelRange::Selected;
        EXPECT_EQ(MovieUtils::videoTypeFor(record), row.video);
        EXPECT_EQ(MovieUtils::audioTypeFor(record), row.audioType);
        const MovieExportSettings settings = MovieUtils::settingsFor(record);
        EXPECT_EQ(settings.path, std::string("/exports/Monday/") + row.file);
        EXPECT_EQ(settings.audioBitRate, 128000);
        EXPECT_EQ(settings.videoBitRateKbps, 2048);
        EXPECT_TRUE(settings.selectedOnly);
        EXPECT_FALSE(settings.currentOnly);
    }
    // An empty folder name and an empty prefix take their separators with them, so neither a
    // double slash nor a leading underscore is left.
    EXPECT_EQ(MovieUtils::videoFilePath("/exports", "", "", "cut", MovieUtilsBase::VideoTypeMPEG2),
              "/exports/cut.mpg");
}

// ---------------------------------------------------------------- the mix

class MovieMixTest : public MovieUtilsTest {
protected:
    // The file lasts 4410 / 44100 = 0.1 seconds. As all its samples are equal, the expected mix
    // does not depend on which of them is read.
    std::string constantWav(const char* name, int16_t value) {
        const std::string path = folder.filePath(name).toStdString();
        writeConstantWav(path, value, 4410);
        return path;
    }

    // The left and right values of the first mixed sample at 0.05 s.
    std::vector<double> mixAt(bool floatSamples, bool planar) {
        MovieUtilsBase mix;
        // The clips are cached when this runs, so a test has to add its clips and set their
        // volumes before it calls mixAt.
        mix.cacheClips(*project);
        const int count = 16;
        // Sample 2205 at 44.1 kHz is 0.05 seconds, the middle of the constant file, well away from
        // both of its ends.
        const int64_t start = 2205;
        std::vector<float> floats(2 * count, 0.0f);
        std::vector<int16_t> shorts(2 * count, 0);
        mix.mixAudio(start, count, floatSamples, planar,
                     floatSamples ? static_cast<void*>(floats.data()) : static_cast<void*>(shorts.data()));
        // Planar output holds all 16 left samples and then the right ones, so the first right
        // sample is at 16; interleaved output has it directly after the left one, at 1.
        const size_t right = planar ? count : 1;
        if (floatSamples)
            return {floats[0], floats[right]};
        return {double(shorts[0]), double(shorts[right])};
    }
};

TEST_F(MovieMixTest, SixteenBitLevelsFollowTheVolume) {
    const struct {
        // The expected values are 16000 times the volume, for example 16000 * 0.99 = 15840. The
        // tolerance of 1 below allows for rounding to whole numbers.
        float volume;
        double expected;
    } rows[] = {{1.0f, 16000}, {0.99f, 15840}, {0.5f, 8000}, {0.25f, 4000}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.volume);
        makeProject(16, 16);
        addClip(constantWav("c.wav", 16000), 0, 100000, row.volume);
        for (bool planar : {false, true}) {
            const std::vector<double> mixed = mixAt(false, planar);
            EXPECT_NEAR(mixed[0], row.expected, 1.0);
            EXPECT_NEAR(mixed[1], row.expected, 1.0);
        }
    }
}

TEST_F(MovieMixTest, TwoLoudTracksSaturateIn16BitButNotInFloat) {
    for (int16_t value : {int16_t(30000), int16_t(-30000)}) {
        makeProject(16, 16);
        const std::string path = constantWav(value > 0 ? "loud.wav" : "low.wav", value);
        addClip(path, 0, 100000, 1.0f, 0);
        addClip(path, 0, 100000, 1.0f, 1);
        // The sum of 60000 does not fit 16 bits and has to stop at the limit instead of wrapping
        // round to the other sign. The lower limit is -32767, the mirror of the upper one, and not
        // -32768.
        EXPECT_EQ(mixAt(false, false)[0], value > 0 ? 32767 : -32767);
        // Float samples are scaled by 32767 and not limited, so two tracks of 30000 give 60000 /
        // 32767, about 1.83.
        EXPECT_NEAR(mixAt(true, true)[0], 2.0 * value / 32767.0, 1e-5);
    }
}

TEST_F(MovieMixTest, SilenceBeforeAClipAfterItAndBeyondItsDecodedLength) {
    makeProject(16, 16);
    const std::string path = constantWav("c.wav", 16000);
    // Starts after the mixed range.
    addClip(path, 100000, 200000, 1.0f, 0);
    // Ended before it.
    addClip(path, 0, 40000, 1.0f, 1);
    // Clip-in 1 s into a file of 0.1 s.
    addClip(path, 0, 100000, 1.0f, 2);
    // addClip returns the file's data and not the clip, so the clip is found through the third
    // track. At 0.05 seconds it would read 1.05 seconds into the file, far past the 0.1 seconds
    // that were decoded.
    project->clip(project->tracks()[2]->clips().front())->setClipIn(1000000);
    // Each of the three clips must add nothing, in both sample formats. The comparison is exact,
    // since silence leaves no rounding to allow for.
    EXPECT_EQ(mixAt(false, false), (std::vector<double>{0, 0}));
    EXPECT_EQ(mixAt(true, false), (std::vector<double>{0, 0}));
}

} // namespace

} // namespace MovieUtilsTestCases
