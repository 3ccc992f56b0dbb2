#include "UI/QExportProgressBarThread.h"

#include "PanelProjectFixture.h"
#include "App/App/Workspace.h"
#include "Core/Canvas.h"
#include "Core/Layer.h"
#include "Base/BinaryInput.h"
#include "Base/BinaryOutput.h"
#include "Core/ProjectSettings.h"
#include "Core/SimpleImage.h"
#include "UI/FinalCutPro7Utils.h"
#include "UI/QCustomApplication.h"
#include "UI/QXmlStreamReaderPlus.h"
#include "Viewport/CanvasBaseSettings.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QUrl>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include <sys/stat.h>

namespace QExportProgressBarThreadTestCases {

namespace fs = std::filesystem;

namespace {

// The standard output of a shell command.
std::string run(const std::string& command) {
    std::string output;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[512];
        size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
            output.append(buffer, n);
        pclose(pipe);
    }
    return output;
}

std::string shellQuoted(const std::string& path) { return "'" + path + "'"; }

// A video clip of an edit as the Edit XML import reads it: the local path of
// its file and its start and end frames.
struct EditClip {
    std::string path;
    std::string start;
    std::string end;
};

std::vector<EditClip> editVideoClips(const std::string& edit) {
    std::vector<EditClip> clips;
    QFile file(QString::fromStdString(edit));
    if (!file.open(QIODevice::ReadOnly))
        return clips;
    FinalCut7XML xml;
    QXmlStreamReaderPlus reader(file.readAll());
    FinalCutPro7Utils::readFinalCut7XMLData(reader, xml, [] { return false; });
    const QString host = "file://localhost";
    for (const auto& track : xml.tracks) {
        if (!track || track->type != 1)
            continue;
        for (const QString& uuid : track->clipUuids) {
            auto clip = xml.clips.find(uuid);
            if (clip == xml.clips.end())
                continue;
            const QString url = clip->second->pathurl;
            const QString path = url.startsWith(host) ? QUrl::fromPercentEncoding(url.mid(host.size()).toUtf8()) : url;
            clips.push_back({path.toStdString(), clip->second->timeStart.toStdString(),
                             clip->second->timeEnd.toStdString()});
        }
    }
    return clips;
}

class QExportProgressBarThreadTest : public PanelProjectFixture {
protected:
    void SetUp() override {
        PanelProjectFixture::SetUp();
        makeProject(3);
        out = folder.path().toStdString() + "/out";
        fs::create_directories(out);
        settings.parentDirectory = out;
        settings.directoryName = "Export";
    }

    // Runs the job's body here and returns it for its results.
    std::unique_ptr<QExportProgressBarThread> exportWith(const ExportSettings& s) {
        auto job = std::make_unique<QExportProgressBarThread>(&workspace, s);
        job->exec();
        return job;
    }

    std::string exported(const std::string& name) const { return out + "/Export/" + name; }

    // Paints one opaque pixel into the panel's top layer.
    void paint(size_t index, int x, int y, std::array<uint8_t, 4> rgba) {
        std::string errors;
        std::shared_ptr<Panel> panel = project()->panel(index);
        manager()->loadPanel(panel->uuid(), true, false, errors);
        Canvas* canvas = panel->canvas();
        ASSERT_NE(canvas, nullptr) << errors;
        uint8_t* p = canvas->getLayers().front()->getPixel(x, y, true, true);
        std::copy(rgba.begin(), rgba.end(), p);
    }

    std::string out;
    ExportSettings settings;
};

} // namespace

TEST_F(QExportProgressBarThreadTest, ImageNamesCarryPositionPrefixKindAndSuffix) {
    ExportSettings s;
    s.fileNameSuffix = "_image";
    using Kind = QExportProgressBarThread::ImageKind;
    const struct {
        bool numbered;
        const char* prefix;
        int position;
        const char* panel;
        Kind kind;
        const char* name;
    } cases[] = {
        {false, "", 0, "PN010", Kind::Full, "PN010_image.png"},
        {true, "", 0, "PN010", Kind::Full, "001-PN010_image.png"},
        {true, "Pitch", 2, "PN030", Kind::CanvasOnly, "003-Pitch_PN030_canvas_image.png"},
        {true, "Pitch", 11, "PN:1/2", Kind::StageOnly, "012-Pitch_PN_1_2_stage_image.png"},
    };
    for (const auto& c : cases) {
        s.prefixSequencePosition = c.numbered;
        s.fileNamePrefix = c.prefix;
        EXPECT_EQ(QExportProgressBarThread::imageFileName(s, c.position, c.panel, c.kind, "png"), c.name);
    }
    // A name beyond what one file name can hold is shortened, with room
    // for the ".temp" it is first written as.
    s.fileNamePrefix.clear();
    const std::string longName =
        QExportProgressBarThread::imageFileName(s, 0, std::string(400, 'a'), Kind::Full, "png");
    EXPECT_EQ(longName.size(), QExportProgressBarThread::kMaxFileNameBytes);
    EXPECT_EQ(longName.substr(longName.size() - 13), "aaa_image.png");
    s.fileNameSuffix = std::string(300, 's');
    EXPECT_EQ(QExportProgressBarThread::imageFileName(s, 0, "PN010", Kind::Full, "png"), "");
}

TEST_F(QExportProgressBarThreadTest, NumbersKeepTheGapsOfSkippedAndUnselectedPanels) {
    // Three panels, the second lasting no frames.
    std::shared_ptr<ProjectSettings> projectSettings = project()->settings();
    projectSettings->setPlaybackType(ProjectPlaybackTypeCustom);
    projectSettings->setCustomTimingPanelDuration(uuid(1), 0);
    project()->currentSelectedPanelsUuids() = {{uuid(0), true}, {uuid(1), true}, {uuid(2), true}};
    settings.exportImages = true;
    settings.prefixSequencePosition = true;
    settings.fileNamePrefix = "Pitch";
    settings.canvasImage = true;
    settings.panelRange = ExportPanelRange::Selected;
    auto job = exportWith(settings);
    EXPECT_TRUE(job->success()) << job->errors();
    EXPECT_EQ(job->errors(), "");
    const std::string first = "001-Pitch_" + project()->panel(size_t(0))->name();
    const std::string third = "003-Pitch_" + project()->panel(size_t(2))->name();
    std::vector<std::string> files;
    for (const auto& entry : fs::directory_iterator(out + "/Export"))
        files.push_back(entry.path().filename().string());
    std::sort(files.begin(), files.end());
    const std::vector<std::string> expected = {first + "_canvas_image.png", first + "_image.png",
                                               third + "_canvas_image.png", third + "_image.png"};
    EXPECT_EQ(files, expected);
    EXPECT_EQ(job->value(), 2) << "one step per written panel";
    EXPECT_EQ(job->max(), 3);

    // The Edit XML links the files the image export writes: the same
    // names, the same extension, and no clip for the panel of no duration.
    const struct {
        ExportSettings::ImageFileType type;
        const char* extension;
    } types[] = {{ExportSettings::ImagePNG, "png"}, {ExportSettings::ImageJPEG, "jpg"}, {ExportSettings::ImagePSD, "psd"}};
    for (const auto& type : types) {
        settings.imageFileType = type.type;
        QExportProgressBarThread edit(&workspace, settings);
        std::map<std::string, std::string> names;
        edit.editXMLImageNames(names);
        const std::map<std::string, std::string> expectedNames = {{uuid(0), first + "_image." + type.extension},
                                                                  {uuid(2), third + "_image." + type.extension}};
        EXPECT_EQ(names, expectedNames) << type.extension;
    }
}

// Durations as a project file stores them, read back the way the file is
// read, then exported: the timing list, the images skipped for no frames,
// the movie's frames and the edit's clips all count each panel alike. The
// edit's clips name only images that were written, and a panel of no frames
// moves no other clip.
TEST_F(QExportProgressBarThreadTest, TheExportsCountEachPanelsFramesAlike) {
    const struct {
        std::vector<int32_t> stored;
        std::vector<int32_t> frames;
        bool movie;
    } rows[] = {
        {{5, -3, 3}, {5, 0, 3}, true},
        {{5, 0, 3}, {5, 0, 3}, true},
        {{5, 4, 3}, {5, 4, 3}, true},
        // Past the largest frame number the total stays there: the later
        // panels span no frames.
        {{INT32_MAX, 4, 3}, {INT32_MAX, 0, 0}, false},
    };
    ProjectSettings& timing = *project()->settings();
    settings.exportImages = true;
    settings.exportFinalCutProXML = true;
    settings.finalCutFileName = "Story_edit";
    settings.finalCutEditAudio = false;
    settings.finalCutEditPlaybackType = 1;
    settings.videoName = "Story_movie";
    settings.videoFileType = ExportSettings::VideoAnimation;
    settings.videoWidth = 64;
    settings.videoHeight = 36;
    settings.videoAudioExport = false;
    for (const auto& row : rows) {
        SCOPED_TRACE(::testing::PrintToString(row.stored));
        fs::remove_all(exported(""));
        timing.setPlaybackType(ProjectPlaybackTypeCustom);
        for (size_t i = 0; i < 3; ++i)
            timing.setCustomTimingPanelDuration(uuid(i), row.stored[i]);
        G3D::BinaryOutput block;
        std::string errors;
        ASSERT_TRUE(timing.save(block, errors));
        const std::vector<G3D::uint8> bytes = block.buffer();
        G3D::BinaryInput input(bytes.data(), bytes.size(), G3D::G3D_LITTLE_ENDIAN);
        ASSERT_TRUE(timing.load(input, Project::fileVersion, errors)) << errors;

        settings.exportVideo = row.movie;
        auto job = exportWith(settings);
        EXPECT_TRUE(job->success()) << job->errors();

        std::deque<int32_t> ends;
        std::vector<EditClip> expectedClips;
        int64_t total = 0;
        for (size_t i = 0; i < 3; ++i) {
            const std::string image = exported(QExportProgressBarThread::imageFileName(
                settings, int(i), project()->panel(i)->name(), QExportProgressBarThread::ImageKind::Full, "png"));
            EXPECT_EQ(fs::exists(image), row.frames[i] != 0) << image;
            if (row.frames[i] != 0)
                expectedClips.push_back({image, std::to_string(total), std::to_string(total + row.frames[i])});
            total += row.frames[i];
            ends.push_back(int32_t(total));
        }
        EXPECT_EQ(timing.timingPanelDurationsList(), ends);
        const std::vector<EditClip> clips = editVideoClips(exported("Story_edit.xml"));
        ASSERT_EQ(clips.size(), expectedClips.size());
        for (size_t c = 0; c < clips.size(); ++c) {
            EXPECT_EQ(clips[c].path, expectedClips[c].path);
            EXPECT_TRUE(fs::exists(clips[c].path)) << clips[c].path;
            EXPECT_EQ(clips[c].start, expectedClips[c].start) << c;
            EXPECT_EQ(clips[c].end, expectedClips[c].end) << c;
        }
        if (row.movie) {
            const std::string probe =
                run("ffprobe -v error -select_streams v:0 -count_frames -show_entries stream=nb_read_frames -of "
                    "csv=p=0 " +
                    shellQuoted(exported("Story_movie.mov")));
            EXPECT_EQ(probe, std::to_string(total) + "\n");
        }
    }
}

// The edit may time its clips otherwise than the project plays: a panel of
// no frames as played that lasts frames in the edit has its image written,
// so its clip is online and the later clips keep their places.
TEST_F(QExportProgressBarThreadTest, APanelWithFramesOnlyInTheEditIsWrittenForIt) {
    ProjectSettings& timing = *project()->settings();
    timing.setPlaybackType(ProjectPlaybackTypeCustom);
    timing.setFixedPlaybackFrameInterval(25);
    timing.setCustomTimingPanelDuration(uuid(1), 0);
    settings.exportImages = true;
    settings.exportFinalCutProXML = true;
    settings.finalCutFileName = "Story_edit";
    settings.finalCutEditAudio = false;
    settings.finalCutEditPlaybackType = 0;
    auto job = exportWith(settings);
    EXPECT_TRUE(job->success()) << job->errors();
    const std::vector<EditClip> clips = editVideoClips(exported("Story_edit.xml"));
    ASSERT_EQ(clips.size(), 3u);
    for (size_t c = 0; c < clips.size(); ++c) {
        EXPECT_TRUE(fs::exists(clips[c].path)) << clips[c].path;
        EXPECT_EQ(clips[c].start, std::to_string(25 * c));
        EXPECT_EQ(clips[c].end, std::to_string(25 * (c + 1)));
    }
}

TEST_F(QExportProgressBarThreadTest, PngAndJpegFilesReadBackAsTheRenderedPanel) {
    paint(0, 3, 2, {200, 10, 40, 255});
    settings.exportImages = true;
    settings.panelRange = ExportPanelRange::Current;
    const std::string name = project()->panel(size_t(0))->name();
    for (bool alpha : {false, true}) {
        settings.pngSaveAlphaChannel = alpha;
        settings.fileNameSuffix = alpha ? "_alpha" : "_plain";
        auto job = exportWith(settings);
        ASSERT_TRUE(job->success()) << job->errors();
        const std::string file = exported(name + settings.fileNameSuffix + ".png");
        EXPECT_EQ(run("identify -format '%w %h %[channels]' " + shellQuoted(file)), alpha ? "32 16 srgba" : "32 16 srgb")
            << file;

        CanvasBaseSettings render;
        render.setTransparentBackground(alpha);
        std::shared_ptr<Panel> panel = project()->panel(size_t(0));
        std::shared_ptr<SimpleImage> expected = Workspace::generatePanelImage(render, project(), panel);
        ASSERT_NE(expected, nullptr);
        const QImage read = QImage(QString::fromStdString(file)).convertToFormat(QImage::Format_RGBA8888);
        ASSERT_EQ(read.size(), QSize(32, 16));
        const int channels = expected->channels();
        int worst = 0;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 32; ++x)
                for (int c = 0; c < channels; ++c)
                    worst = std::max(worst, std::abs(int(read.constScanLine(y)[4 * x + c]) -
                                                     int(expected->data[(y * 32 + x) * channels + c])));
        EXPECT_LE(worst, 1) << file;
        EXPECT_EQ(read.pixelColor(3, 2).red(), 200);
    }
    settings.imageFileType = ExportSettings::ImageJPEG;
    settings.fileNameSuffix = "_jpeg";
    auto job = exportWith(settings);
    ASSERT_TRUE(job->success()) << job->errors();
    EXPECT_EQ(run("identify -format '%m %w %h %Q' " + shellQuoted(exported(name + "_jpeg.jpg"))), "JPEG 32 16 100");
    EXPECT_FALSE(fs::exists(exported(name + "_jpeg.jpg.temp")));
}

TEST_F(QExportProgressBarThreadTest, PsdFilesListTheLayersWithTheOverlaysOnTop) {
    if (std::system("/usr/bin/python3 -c 'import psd_tools' >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "python3-psd-tools is not installed for /usr/bin/python3";
    paint(0, 1, 1, {0, 0, 255, 255});
    settings.exportImages = true;
    settings.imageFileType = ExportSettings::ImagePSD;
    settings.panelRange = ExportPanelRange::Current;
    settings.imageOverlays.actionSafeRegion = true;
    settings.stageImage = true;
    auto job = exportWith(settings);
    const std::string name = project()->panel(size_t(0))->name();
    const std::string file = exported(name + "_image.psd");
    auto layers = [](const std::string& file) {
        return run("/usr/bin/python3 -c \"import sys; from psd_tools import PSDImage; "
                   "p = PSDImage.open(sys.argv[1]); print(p.width, p.height); "
                   "[print(l.name) for l in reversed(list(p))]\" " +
                   shellQuoted(file) + " 2>&1");
    };
    EXPECT_TRUE(job->success()) << job->errors();
    const std::string full = layers(exported(name + "_image.psd"));
    const std::string top = "32 16\nOverlays & Guides Layer\n";
    EXPECT_EQ(full.substr(0, top.size()), top) << full;
    EXPECT_NE(full.find("Background Color Layer"), std::string::npos) << full;
    // The panel's own canvas did not get the overlay layer.
    const Canvas* canvas = project()->panel(size_t(0))->canvas();
    for (const auto& layer : canvas->getLayers())
        EXPECT_NE(layer->label(), QExportProgressBarThread::kOverlaysLayerName);
    // The stage file holds the stage layer alone, without a background.
    ASSERT_NE(canvas->getStageLayer(), nullptr);
    EXPECT_EQ(layers(exported(name + "_stage_image.psd")), "32 16\n" + canvas->getStageLayer()->label() + "\n");
}

TEST_F(QExportProgressBarThreadTest, FailedWritesAreReportedAndTheLaterKindsStillRun) {
    const std::string name = project()->panel(size_t(0))->name();
    // A folder where each file should go makes every write fail.
    fs::create_directories(exported(name + "_image.png"));
    fs::create_directories(exported("Story_projectXML.xml.temp"));
    settings.exportImages = true;
    settings.panelRange = ExportPanelRange::Current;
    settings.exportProjectXML = true;
    settings.projectXMLName = "Story_projectXML";
    settings.exportScene3D = true;
    settings.scene3DName = "Story_scene";
    settings.exportProjectCopy = true;
    settings.projectExportName = "Story_project";
    // A folder where the 3D scene is first written.
    fs::create_directories(exported("Story_scene.usd.temp"));
    // A file where the copy's panel folder should go.
    fs::create_directories(exported("Story_project"));
    std::ofstream(exported("Story_project/Panels")) << "x";
    auto job = exportWith(settings);
    EXPECT_FALSE(job->success());
    const std::string& errors = job->errors();
    EXPECT_NE(errors.find("Could not save the image file \"" + exported(name + "_image.png") + "\": Is a directory."),
              std::string::npos)
        << errors;
    EXPECT_NE(errors.find("Could not open the project XML file \"" + exported("Story_projectXML.xml") +
                          "\" for writing: Is a directory."),
              std::string::npos)
        << errors;
    EXPECT_NE(errors.find("Could not write the USD file"), std::string::npos) << errors;
    EXPECT_NE(errors.find("Could not create the folder"), std::string::npos) << errors;
    // The rest of the copy, last, was still made.
    EXPECT_TRUE(fs::exists(exported("Story_project/Story.zqz")));
    EXPECT_FALSE(fs::exists(exported("Story_scene.usd")));
}

// A link or a FIFO planted at the ".temp" name of each kind of file the job
// writes (the images, project XML, 3D scene, movie, storyboard, edit and the
// project copy's files) is replaced, never written through or opened: the
// job succeeds without waiting, the link's target stays as it was, each file
// is in place and no ".temp" is left.
TEST_F(QExportProgressBarThreadTest, LinksAndFifosAtTheTemporaryNamesAreReplacedNeverWrittenThrough) {
    const std::string name = project()->panel(size_t(0))->name();
    const std::string outside = out + "/outside.txt";
    const std::vector<std::string> written = {name + "_image.png", "Story_projectXML.xml", "Story_scene.usd",
                                              "Story_movie.mov",   "Story_pdf.pdf",        "Story_project/Story.zqz",
                                              "Story_edit.xml"};
    settings.exportImages = true;
    settings.panelRange = ExportPanelRange::Current;
    settings.exportProjectXML = true;
    settings.projectXMLName = "Story_projectXML";
    settings.exportScene3D = true;
    settings.scene3DName = "Story_scene";
    settings.exportVideo = true;
    settings.videoName = "Story_movie";
    settings.videoFileType = ExportSettings::VideoAnimation;
    settings.videoWidth = 32;
    settings.videoHeight = 18;
    settings.videoAudioExport = false;
    settings.exportPDF = true;
    settings.pdfFileName = "Story_pdf";
    settings.exportProjectCopy = true;
    settings.projectExportName = "Story_project";
    settings.exportFinalCutProXML = true;
    settings.finalCutFileName = "Story_edit";
    settings.finalCutEditAudio = false;
    for (const bool fifo : {false, true}) {
        SCOPED_TRACE(fifo ? "FIFOs" : "links");
        fs::remove_all(out + "/Export");
        fs::create_directories(exported("Story_project"));
        std::ofstream(outside) << "outside";
        for (const std::string& file : written) {
            const std::string temp = exported(file + ".temp");
            if (fifo)
                ASSERT_EQ(::mkfifo(temp.c_str(), 0600), 0) << std::strerror(errno);
            else
                fs::create_symlink(outside, temp);
        }
        auto job = exportWith(settings);
        EXPECT_TRUE(job->success()) << job->errors();
        std::ifstream kept(outside);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "outside");
        for (const std::string& file : written) {
            EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(exported(file)))) << file;
            EXPECT_GT(fs::file_size(exported(file)), 0u) << file;
            EXPECT_FALSE(fs::exists(fs::symlink_status(exported(file + ".temp")))) << file;
        }
    }
}

TEST_F(QExportProgressBarThreadTest, TheSceneOfEachChosenPanelGoesIntoOneUsdTextFile) {
    settings.exportScene3D = true;
    settings.scene3DName = "Story_scene";
    auto job = exportWith(settings);
    EXPECT_TRUE(job->success()) << job->errors();
    std::ifstream file(exported("Story_scene.usd"));
    ASSERT_TRUE(file) << "no scene file was written";
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text.rfind("#usda 1.0\n", 0), 0u) << text.substr(0, 40);
    // Every panel as an Xform holding its panel camera.
    size_t panels = 0;
    for (size_t at = text.find("def Camera \"PanelCamera\""); at != std::string::npos;
         at = text.find("def Camera \"PanelCamera\"", at + 1))
        ++panels;
    EXPECT_EQ(panels, project()->panels().size());
    EXPECT_NE(text.find("timeCodesPerSecond = " + std::to_string(project()->settings()->framesPerSecond())),
              std::string::npos);
    EXPECT_FALSE(fs::exists(exported("Story_scene.usd.temp")));
}

TEST_F(QExportProgressBarThreadTest, AnUnwritableFolderExportsNothing) {
    // A file where the parent folder should be.
    std::ofstream(out + "/file") << "x";
    settings.parentDirectory = out + "/file";
    settings.exportProjectXML = true;
    auto job = exportWith(settings);
    EXPECT_FALSE(job->success());
    // The folder that failed and the system's reason follow, on one line.
    EXPECT_EQ(job->errors(), std::string(QExportProgressBarThread::kCouldNotWrite) + " \"" + out + "/file\": " +
                                 std::strerror(ENOTDIR) + ".\n");
    // A folder that cannot be made in a folder that is there.
    settings.parentDirectory = out;
    settings.directoryName = "file/Export";
    job = exportWith(settings);
    EXPECT_FALSE(job->success());
    EXPECT_EQ(job->errors(), std::string(QExportProgressBarThread::kCouldNotWrite) + " \"" + out +
                                 "/file/Export\": " + std::strerror(ENOTDIR) + ".\n");
}

TEST_F(QExportProgressBarThreadTest, ProjectCopyLeavesOutItsOwnOutputAndLinks) {
    const std::string projectFolder = folder.path().toStdString() + "/Story";
    // An export folder inside the project folder, and links out of it.
    settings.parentDirectory = projectFolder;
    settings.directoryName = "Exports";
    settings.exportProjectCopy = true;
    settings.projectExportName = "Copy";
    fs::create_directories(out + "/outside");
    std::ofstream(out + "/outside/secret.txt") << "outside";
    fs::create_directory_symlink(out + "/outside", projectFolder + "/linked");
    fs::create_symlink(out + "/outside/secret.txt", projectFolder + "/secret.txt");
    std::ofstream(projectFolder + "/.hidden") << "h";
    // A file of the target that the project does not have is left alone.
    fs::create_directories(projectFolder + "/Exports/Copy");
    std::ofstream(projectFolder + "/Exports/Copy/DefaultPanel.keep") << "mine";

    auto job = exportWith(settings);
    EXPECT_TRUE(job->success()) << job->errors();
    const std::string copy = projectFolder + "/Exports/Copy";
    EXPECT_TRUE(fs::exists(copy + "/Story.zqz"));
    EXPECT_TRUE(fs::exists(copy + "/Panels/" + project()->panel(size_t(0))->name() + ".zqn"));
    EXPECT_FALSE(fs::exists(copy + "/Exports"));
    EXPECT_FALSE(fs::exists(fs::symlink_status(copy + "/linked")));
    EXPECT_FALSE(fs::exists(fs::symlink_status(copy + "/secret.txt")));
    EXPECT_FALSE(fs::exists(copy + "/.hidden"));
    std::ifstream kept(copy + "/DefaultPanel.keep");
    std::string text;
    kept >> text;
    EXPECT_EQ(text, "mine");
    EXPECT_EQ(job->value(), 1);
}

// A second copy into the folder of the first is the project as it is then:
// each of its files is written again over the first copy's, through a fresh
// ".temp", so a link planted at a file's or a folder's name is replaced and
// what it leads to left as it was; a file of the first copy that the project
// no longer has stays.
TEST_F(QExportProgressBarThreadTest, ASecondProjectCopyIsTheProjectAsItIsThen) {
    const std::string projectFolder = folder.path().toStdString() + "/Story";
    settings.exportProjectCopy = true;
    settings.projectExportName = "Copy";
    const std::string copy = exported("Copy");
    auto first = exportWith(settings);
    ASSERT_TRUE(first->success()) << first->errors();
    const std::string changedName = project()->panel(size_t(0))->name() + ".zqn";
    const std::string linkedName = project()->panel(size_t(1))->name() + ".zqn";
    ASSERT_TRUE(fs::is_regular_file(copy + "/Panels/" + changedName));

    paint(0, 1, 1, {255, 0, 0, 255});
    paint(1, 2, 2, {0, 0, 255, 255});
    project()->panel(size_t(0))->setChangedSinceSave(true);
    project()->panel(size_t(1))->setChangedSinceSave(true);
    project()->setChangedSinceSave(true);
    ASSERT_TRUE(workspace.saveAll(false, true));
    std::ofstream(copy + "/Panels/Gone.zqn") << "old";
    const std::string outside = out + "/outside.zqn";
    std::ofstream(outside) << "outside";
    fs::remove(copy + "/Panels/" + linkedName);
    fs::create_symlink(outside, copy + "/Panels/" + linkedName);
    // A link at a folder's name too, with a file of the project to go there.
    fs::create_directories(projectFolder + "/Assets");
    std::ofstream(projectFolder + "/Assets/note.txt") << "note";
    fs::create_directories(out + "/elsewhere");
    fs::remove_all(copy + "/Assets");
    fs::create_directory_symlink(out + "/elsewhere", copy + "/Assets");

    auto second = exportWith(settings);
    EXPECT_TRUE(second->success()) << second->errors();
    auto bytes = [](const fs::path& path) {
        std::ifstream file(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), {});
    };
    size_t compared = 0;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(projectFolder)) {
        if (!entry.is_regular_file())
            continue;
        const fs::path relative = fs::relative(entry.path(), projectFolder);
        const fs::path copied = fs::path(copy) / relative;
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(copied))) << relative;
        EXPECT_EQ(bytes(copied), bytes(entry.path())) << relative;
        ++compared;
    }
    // The project file and the three panels at least.
    EXPECT_GE(compared, 4u);
    EXPECT_EQ(bytes(outside), "outside");
    EXPECT_EQ(bytes(copy + "/Panels/Gone.zqn"), "old");
    EXPECT_FALSE(fs::is_symlink(copy + "/Assets"));
    EXPECT_TRUE(fs::is_empty(out + "/elsewhere"));
    EXPECT_FALSE(fs::exists(fs::symlink_status(copy + "/Panels/" + linkedName + ".temp")));
}

TEST_F(QExportProgressBarThreadTest, ProjectCopyIntoTheProjectFolderItselfEnds) {
    const std::string projectFolder = folder.path().toStdString() + "/Story";
    settings.parentDirectory = projectFolder;
    settings.directoryName.clear();
    settings.exportProjectCopy = true;
    settings.projectExportName = "Copy";
    auto job = exportWith(settings);
    EXPECT_TRUE(job->success()) << job->errors();
    EXPECT_TRUE(fs::exists(projectFolder + "/Copy/Story.zqz"));
    EXPECT_FALSE(fs::exists(projectFolder + "/Copy/Copy"));
}

TEST_F(QExportProgressBarThreadTest, MoviePdfAndEditXmlAreWrittenAndReadByOutsideReaders) {
    ProjectSettings& timing = *project()->settings();
    timing.setPlaybackType(ProjectPlaybackTypeCustom);
    const int durations[] = {5, 3, 4};
    for (size_t i = 0; i < 3; ++i)
        timing.setCustomTimingPanelDuration(project()->panel(i)->uuid(), durations[i]);
    timing.updateTimingPanelDurationsList();
    settings.exportVideo = true;
    settings.videoName = "Story_movie";
    settings.videoFileType = ExportSettings::VideoAnimation;
    settings.videoWidth = 64;
    settings.videoHeight = 36;
    settings.videoAudioExport = false;
    settings.exportPDF = true;
    settings.pdfFileName = "Story_pdf";
    settings.exportFinalCutProXML = true;
    settings.finalCutFileName = "Story_edit";
    auto job = exportWith(settings);
    EXPECT_TRUE(job->success()) << job->errors();

    std::map<std::string, std::string> files;  // by extension
    for (const auto& entry : fs::recursive_directory_iterator(out))
        files[entry.path().extension().string()] = entry.path().string();
    ASSERT_TRUE(files.count(".mov")) << "no movie";
    ASSERT_TRUE(files.count(".pdf")) << "no storyboard";
    ASSERT_TRUE(files.count(".xml")) << "no edit";
    // Custom timing of 5, 3 and 4 frames: each panel's frames, end to end.
    const int frames = 5 + 3 + 4;
    const std::string movie = files[".mov"], storyboard = files[".pdf"], edit = files[".xml"];
    const std::string probe = run("ffprobe -v error -select_streams v:0 -count_frames -show_entries "
                                  "stream=codec_name,width,height,nb_read_frames -of csv=p=0 " +
                                  shellQuoted(movie));
    EXPECT_EQ(probe, "qtrle,64,36," + std::to_string(frames) + "\n");
    const std::string info = run("pdfinfo " + shellQuoted(storyboard) + " 2>&1");
    EXPECT_NE(info.find("Pages:           1"), std::string::npos) << info;
    EXPECT_EQ(std::system(("xmllint --noout " + shellQuoted(edit) + " 2>/dev/null").c_str()), 0);
    EXPECT_NE(run("cat " + shellQuoted(edit)).find("<!DOCTYPE xmeml>"), std::string::npos);
}

// A storyboard of 24 panels, none loaded, with room for two loaded at a
// time: the export loads each panel it renders and keeps it until drawn, so
// every frame holds its picture.
TEST_F(QExportProgressBarThreadTest, APdfOfUnloadedPanelsDrawsEveryPanel) {
    for (size_t i = 3; i < 24; ++i)
        ASSERT_TRUE(manager()->newPanel(project()->panel(i - 1), PanelIncrementPanel, false, false, true));
    manager()->setMaximumLoadedPanels(2);
    for (size_t i = 0; i < project()->panelCount(); ++i)
        manager()->unloadPanel(uuid(i));
    settings.exportPDF = true;
    settings.pdfFileName = "Story_pdf";
    settings.pdfDPI = 0;
    auto job = exportWith(settings);
    EXPECT_TRUE(job->success()) << job->errors();
    EXPECT_EQ(job->errors().find("Could not render"), std::string::npos) << job->errors();
    std::string storyboard;
    for (const auto& entry : fs::recursive_directory_iterator(out))
        if (entry.path().extension() == ".pdf")
            storyboard = entry.path().string();
    ASSERT_FALSE(storyboard.empty());
    EXPECT_NE(run("pdfinfo " + shellQuoted(storyboard) + " 2>&1").find("Pages:           3"), std::string::npos);
    // Two heading lines, then a row per picture drawn: 24 panels and a logo on each of 3 pages.
    std::istringstream rows(run("pdfimages -list " + shellQuoted(storyboard)));
    std::string row;
    int pictures = 0;
    while (std::getline(rows, row))
        ++pictures;
    EXPECT_EQ(pictures - 2, 24 + 3);
}

} // namespace QExportProgressBarThreadTestCases
