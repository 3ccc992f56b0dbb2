// FinalCutPro7Import: new projects from an edit's still-image track and
// audio tracks from an edit, driven through the real dialogs with answers
// given by the test.

#include "UI/FinalCutPro7Import.h"
#include "Base/ReaderProcess.h"
#include "UI/FinalCutPro7SequenceStages.h"
#include "UI/FinalCutPro7Export.h"
#include "UI/FinalCutPro7Utils.h"
#include "UI/QExportProgressBarThread.h"
#include "UI/QXmlStreamReaderPlus.h"
#include "UI/Dialogs/QProgressBarDialog.h"

#include "FileSizeLimit.h"
#include "PanelProjectFixture.h"
#include "StalledFile.h"
#include "TestFileAccessUtils.h"
#include "tests/Support/BoundedChild.h"
#include "tests/Support/HostilePictures.h"
#include "Core/ClipData.h"
#include "Core/Log.h"

#include "Core/Canvas.h"
#include "Core/Clip.h"
#include "Core/Layer.h"
#include "Core/Panel.h"
#include "Core/Project.h"
#include "Core/SimpleImage.h"
#include "Core/ProjectSettings.h"
#include "Core/Track.h"
#include "UI/Dialogs/QClipImportLocationsDialog.h"
#include "UI/Dialogs/QManageFinalCutPro7Dialog.h"
#include "UI/Dialogs/QNewProjectDialog.h"
#include "UI/Dialogs/QSaveAsProjectDialog.h"
#include "UI/Palettes/TimelineEditRules.h"

#include <QBuffer>
#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QInputDialog>
#include <QRegularExpression>
#include <QStringEncoder>
#include <QTest>
#include <QTextStream>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace FinalCutPro7ImportTestCases {

namespace {

struct XmlClip {
    std::string name;
    int start;
    int end;
    std::string file;
    std::string scale;
    // Frames of the media as the edit states them; none when negative.
    int duration = -1;
};

std::string clipXml(const XmlClip& clip, const std::string& folder, int index) {
    std::string xml = "<clipitem id=\"c" + std::to_string(index) + "\"><name>" + clip.name + "</name><start>" +
                      std::to_string(clip.start) + "</start><end>" + std::to_string(clip.end) + "</end>";
    if (clip.duration >= 0)
        xml += "<duration>" + std::to_string(clip.duration) + "</duration>";
    if (!clip.file.empty())
        xml += "<file id=\"f" + std::to_string(index) + "\"><pathurl>file://localhost" + folder + "/" + clip.file +
               "</pathurl></file>";
    if (!clip.scale.empty())
        xml += "<filter><effect><parameter>\n<name>Scale</name>\n<value>" + clip.scale +
               "</value></parameter></effect></filter>";
    return xml + "</clipitem>";
}

} // namespace

// Allows the first refuseAfter folder requests, refuses the rest.
class CountingFileAccess : public TestFileAccessUtils {
public:
    bool allowFolder(const std::string& path, const std::string& message, bool ask) override {
        const bool allowed = TestFileAccessUtils::allowFolder(path, message, ask);
        return allowed && (refuseAfter < 0 || folderRequests++ < refuseAfter);
    }
    int refuseAfter = -1;
    int folderRequests = 0;
};

class FinalCutPro7ImportTest : public PanelProjectFixture {
protected:
    void SetUp() override {
        PanelProjectFixture::SetUp();
        access = std::make_shared<CountingFileAccess>();
        g_customApplication->setFileAccess(access);
        media = folder.path().toStdString() + "/media";
        QDir().mkpath(QString::fromStdString(media));
        workspace.setDialogRunner([this](QDialog& dialog) { return runDialog(dialog); });
        // The dialog offers the remembered parent folder first.
        QSettings().setValue(QNewProjectDialog::kParentDirectoryKey, folder.path());
    }
    void TearDown() override {
        PanelProjectFixture::TearDown();
        workspace.setDialogRunner({});
        g_customApplication->setFileAccess(nullptr);
    }

    int runDialog(QDialog& dialog) {
        if (auto* input = dynamic_cast<QInputDialog*>(&dialog)) {
            if (input->comboBoxItems().isEmpty())
                return int(QDialog::Rejected);
            input->setTextValue(input->comboBoxItems().front());
            return int(QDialog::Accepted);
        }
        if (auto* newProject = dynamic_cast<QNewProjectDialog*>(&dialog)) {
            if (rejectNewProject)
                return int(QDialog::Rejected);
            newProjectTitle = newProject->windowTitle();
            shownName = newProject->findChild<QLineEdit*>("projectNameLineEdit")->text();
            shownWidth = newProject->findChild<QLineEdit*>("resolutionXLineEdit")->text();
            if (!projectName.isEmpty())
                newProject->findChild<QLineEdit*>("projectNameLineEdit")->setText(projectName);
            newProject->findChild<QLineEdit*>("parentDirectoryLineEdit")->setText(folder.path());
            newProject->accept();
            return newProject->result();
        }
        if (auto* mapping = dynamic_cast<QManageFinalCutPro7Dialog*>(&dialog)) {
            mappingTitle = mapping->windowTitle();
            mappedKinds.clear();
            for (const auto& clip : mapping->clips())
                mappedKinds.push_back(clip ? clip->targetType : -1);
            return int(QDialog::Accepted);
        }
        if (auto* saveAs = dynamic_cast<QSaveAsProjectDialog*>(&dialog); saveAs && !saveAsName.isEmpty()) {
            saveAs->findChild<QLineEdit*>("projectNameLineEdit")->setText(saveAsName);
            saveAs->findChild<QLineEdit*>("parentDirectoryLineEdit")->setText(folder.path());
            saveAs->accept();
            return saveAs->result();
        }
        if (auto* locations = dynamic_cast<QClipImportLocationsDialog*>(&dialog)) {
            locations->enternalCheckBox()->setChecked(searchExternal);
            return int(QDialog::Accepted);
        }
        return int(QDialog::Rejected);
    }

    // An edit at timebase with one video track of clips (and an audio track
    // of audio clips), written to the media folder and queued as the file
    // the import asks for.
    void writeEdit(const std::vector<XmlClip>& clips, const std::string& timebase = "25",
                   const std::vector<XmlClip>& audio = {}) {
        std::string xml = "<?xml version=\"1.0\"?>\n<xmeml version=\"5\"><sequence id=\"s\"><name>Cut</name><media>"
                          "<video><format><samplecharacteristics><width>32</width><height>16</height><rate><timebase>" +
                          timebase + "</timebase></rate></samplecharacteristics></format><track>";
        int index = 0;
        for (const XmlClip& clip : clips)
            xml += clipXml(clip, "/elsewhere", index++);
        xml += "</track></video><audio><track>";
        for (const XmlClip& clip : audio)
            xml += clipXml(clip, "/elsewhere", index++);
        xml += "</track></audio></media></sequence></xmeml>\n";
        const std::string path = media + "/edit.xml";
        QFile file(QString::fromStdString(path));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(xml.c_str());
        access->answers.push_back(path);
    }

    void writeImage(const std::string& name, int width, int height) {
        QImage image(width, height, QImage::Format_ARGB32);
        image.fill(Qt::white);
        ASSERT_TRUE(image.save(QString::fromStdString(media + "/" + name)));
    }

    void touch(const std::string& name) {
        QFile file(QString::fromStdString(media + "/" + name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }

    // Each panel's name and custom duration, in project order.
    std::vector<std::pair<std::string, int>> timing() const {
        std::vector<std::pair<std::string, int>> out;
        for (const auto& panel : project()->panels())
            out.emplace_back(panel->name(), project()->settings()->customTimingPanelDuration(panel->uuid()));
        return out;
    }

    QString errorText() const {
        QString text;
        for (const auto& box : boxes)
            text += box.text + "|" + box.informativeText + "|" + box.detailedText + "\n";
        return text;
    }

    std::shared_ptr<CountingFileAccess> access;
    std::string media;
    QString projectName;
    bool rejectNewProject = false;
    // The name a Save As dialog is given; empty rejects it.
    QString saveAsName;
    QString newProjectTitle;
    QString shownName;
    QString shownWidth;
    bool searchExternal = true;
    QString mappingTitle;
    std::vector<int> mappedKinds;

    // The open project exported as an edit beside its panel images (one
    // colour each), with its custom durations; the edit's path.
    std::string exportOpenProject(const std::vector<int>& durations) {
        std::map<std::string, std::string> images;
        for (size_t i = 0; i < project()->panelCount(); ++i) {
            std::shared_ptr<Panel> panel = project()->panel(i);
            project()->settings()->setCustomTimingPanelDuration(panel->uuid(), durations[i]);
            const std::string image = panel->name() + ".png";
            QImage pixels(32, 16, QImage::Format_ARGB32);
            pixels.fill(QColor(int(40 * i), 100, 200));
            pixels.save(QString::fromStdString(media + "/" + image));
            images[panel->uuid()] = image;
        }
        project()->settings()->setPlaybackType(ProjectPlaybackTypeCustom);
        project()->settings()->updateTimingPanelDurationsList();
        const std::string path = media + "/Retime.xml";
        std::string errors;
        EXPECT_TRUE(FinalCutPro7Export::exportXMLSequence(*project(), path, images, ProjectPlaybackTypeCustom, true,
                                                          false, errors))
            << errors;
        workspace.saveAll(false, true);
        return path;
    }

    static void replaceAll(std::string& text, const std::string& from, const std::string& to) {
        for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
            text.replace(at, from.size(), to);
    }

    // The file names in the project's panel folder.
    QStringList panelFiles() const {
        return QDir(QString::fromStdString(manager()->panelFolder())).entryList(QDir::Files, QDir::Name);
    }

    // text as the media folder's edit.xml, queued as the file the import asks for.
    void writeRaw(const QByteArray& text, const std::string& name = "edit.xml") {
        const std::string path = media + "/" + name;
        QFile file(QString::fromStdString(path));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
        access->answers.push_back(path);
    }

    // A one-sequence edit whose video track holds items (clip and
    // transition elements as text); rate is the sequence's own rate
    // element, format its format element.
    static QByteArray sequenceXml(const std::string& rate, const std::string& format, const std::string& items) {
        return QByteArray::fromStdString("<?xml version=\"1.0\"?>\n<xmeml version=\"5\"><sequence id=\"s\">"
                                         "<name>Reel</name>" +
                                         rate + "<media><video>" + format + "<track>" + items +
                                         "</track></video></media></sequence></xmeml>\n");
    }

    std::string still(const std::string& name, const std::string& start, const std::string& end) const {
        return "<clipitem><name>" + name + "</name><start>" + start + "</start><end>" + end +
               "</end><file><pathurl>file://localhost" + media + "/" + name + "</pathurl></file></clipitem>";
    }
};

TEST_F(FinalCutPro7ImportTest, sequenceCutPointsGiveThePanelDurations) {
    using Timing = std::vector<std::pair<std::string, int>>;
    struct Case {
        const char* what;
        std::vector<XmlClip> clips;
        Timing expected;
    };
    const std::vector<Case> cases = {
        {"gap before the first clip", {{"a.png", 50, 80, "a.png", ""}}, {{"Blank Panel 1", 50}, {"a", 30}}},
        {"end -1, next start 120",
         {{"a.png", 0, -1, "a.png", ""}, {"b.png", 120, 150, "b.png", ""}},
         {{"a", 120}, {"b", 30}}},
        {"end -1, next start -1 and end 200",
         {{"a.png", 100, -1, "a.png", ""}, {"b.png", -1, 200, "b.png", ""}},
         {{"Blank Panel 1", 100}, {"a", 50}, {"b", 50}}},
        {"same names and an end before the start",
         {{"a.png", 0, 10, "a.png", ""}, {"a.png", 10, 5, "a.png", ""}, {"a.tiff", 10, 20, "a.png", ""}},
         {{"a", 10}, {"a_2", 0}, {"a_3", 10}}},
    };
    writeImage("a.png", 8, 4);
    writeImage("b.png", 8, 4);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        boxes.clear();
        if (g_customApplication->projectPanelManager())
            workspace.closeProject(false, false);
        projectName = QString::fromLatin1(c.what).replace(' ', '_').replace(',', '_');
        writeEdit(c.clips);
        FinalCutPro7Import::importXMLPanelSequence(&workspace);
        ASSERT_NE(project(), nullptr);
        EXPECT_EQ(timing(), c.expected);
        EXPECT_TRUE(errorText().isEmpty()) << errorText().toStdString();
        EXPECT_EQ(project()->settings()->playbackType(), ProjectPlaybackTypeCustom);
        EXPECT_FALSE(project()->changedSinceSave());
    }
    EXPECT_EQ(newProjectTitle, "New Project from 'Final Cut Pro 7' XML");
    EXPECT_EQ(shownName, "Cut");
    EXPECT_EQ(shownWidth, "32");
}

TEST_F(FinalCutPro7ImportTest, missingImageKeepsTheClipLength) {
    writeImage("a.png", 8, 4);
    writeEdit({{"gone.png", 0, 30, "gone.png", ""}, {"a.png", 30, 40, "a.png", ""}});
    // The media search's default, Add Location..., finds no folder chosen:
    // the clip is skipped.
    FinalCutPro7Import::importXMLPanelSequence(&workspace);
    ASSERT_NE(project(), nullptr);
    EXPECT_EQ(timing(), (std::vector<std::pair<std::string, int>>{{"gone", 30}, {"a", 10}}));
    EXPECT_TRUE(errorText().contains("The following issues occurred during media importing:"))
        << errorText().toStdString();
    EXPECT_TRUE(errorText().contains("Image not found: \"gone\"\n\"/elsewhere/gone.png\" -> \"\"."))
        << errorText().toStdString();
}

TEST_F(FinalCutPro7ImportTest, unreadableImageIsReported) {
    touch("bad.png");
    writeEdit({{"bad.png", 0, 12, "bad.png", ""}});
    FinalCutPro7Import::importXMLPanelSequence(&workspace);
    ASSERT_NE(project(), nullptr);
    EXPECT_EQ(timing(), (std::vector<std::pair<std::string, int>>{{"bad", 12}}));
    EXPECT_TRUE(errorText().contains("bad.png is not a PNG picture; it was not read.")) << errorText().toStdString();
}

TEST_F(FinalCutPro7ImportTest, scaleShrinksTheImageAboutTheCanvasCentre) {
    writeImage("a.png", 16, 8);
    writeEdit({{"full.png", 0, 5, "a.png", ""}, {"half.png", 5, 10, "a.png", "50"}});
    FinalCutPro7Import::importXMLPanelSequence(&workspace);
    ASSERT_NE(project(), nullptr);
    ASSERT_EQ(project()->panelCount(), 2u);
    // On the 32 x 16 canvas the image covers x 8..23, y 4..11; at half size
    // x 12..19, y 6..9.
    auto alphaAt = [&](size_t index, int x, int y) {
        std::shared_ptr<Panel> panel = project()->panel(index);
        std::string errors;
        EXPECT_NE(manager()->loadPanel(panel->uuid(), true, false, errors), nullptr) << errors;
        Canvas* canvas = panel->canvas();
        std::shared_ptr<Layer> layer = canvas ? canvas->getLayer(0) : nullptr;
        const uint8_t* pixel = layer ? layer->getPixel(x, y) : nullptr;
        return pixel ? int(pixel[3]) : 0;
    };
    EXPECT_NEAR(alphaAt(0, 16, 8), 255, 1);
    EXPECT_NEAR(alphaAt(0, 9, 5), 255, 1);
    EXPECT_NEAR(alphaAt(0, 5, 2), 0, 1);
    EXPECT_NEAR(alphaAt(1, 16, 8), 255, 1);
    EXPECT_NEAR(alphaAt(1, 13, 7), 255, 1);
    EXPECT_NEAR(alphaAt(1, 9, 5), 0, 1);
}

TEST_F(FinalCutPro7ImportTest, refusesAZeroTimebaseAndANameThatIsNoFolderName) {
    writeImage("a.png", 8, 4);
    writeEdit({{"a.png", 0, 10, "a.png", ""}}, "0");
    FinalCutPro7Import::importXMLPanelSequence(&workspace);
    EXPECT_EQ(project(), nullptr);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0].text.contains("frame rate")) << boxes[0].text.toStdString();

    // The sequence's name is the project folder's: one that leads out of
    // the chosen folder is refused.
    boxes.clear();
    projectName = "../outside";
    writeEdit({{"a.png", 0, 10, "a.png", ""}});
    FinalCutPro7Import::importXMLPanelSequence(&workspace);
    EXPECT_FALSE(boxes.empty());
    ASSERT_NE(project(), nullptr);
    EXPECT_EQ(project()->panelCount(), 0u);
    EXPECT_FALSE(QFileInfo::exists(folder.path() + "/../outside"));
}

// Every cancel after the project is made leaves it open and shown, with no
// file yet: its save asks where and writes it there.
TEST_F(FinalCutPro7ImportTest, aCancelAfterTheProjectIsMadeLeavesItShownAndItsSaveAsksWhere) {
    struct Case {
        const char* what;
        bool rejectDialog;
        QString name;
        std::string file;
        std::vector<QMessageBox::StandardButton> answers;
        // The one box the import shows; none when empty.
        QString box;
    };
    writeImage("a.png", 8, 4);
    const Case cases[] = {
        {"the new-project dialog rejected", true, "", "a.png", {}, ""},
        // The dialog lets a backslash through; the import does not.
        {"a name that is no folder name", false, "Back\\slash", "a.png", {QMessageBox::Ok},
         "is not a usable project name"},
        // No button: the media search's Cancel.
        {"the media search cancelled", false, "", "gone.png", {QMessageBox::NoButton}, "could not be found"},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString name = QString("Kept%1").arg(++index);
        rejectNewProject = c.rejectDialog;
        projectName = c.name;
        answers = c.answers;
        boxes.clear();
        writeEdit({{"a", 0, 10, c.file, ""}});
        FinalCutPro7Import::importXMLPanelSequence(&workspace);
        if (c.box.isEmpty())
            EXPECT_TRUE(boxes.empty()) << errorText().toStdString();
        else
            EXPECT_TRUE(boxes.size() == 1 && boxes[0].text.contains(c.box)) << errorText().toStdString();
        ASSERT_NE(project(), nullptr);
        EXPECT_EQ(project()->panelCount(), 0u);
        EXPECT_TRUE(project()->currentFilePath().empty());
        EXPECT_NE(workspace.viewportMode(), ViewportModeNone);

        // Cancelling where to save keeps the project as it is.
        boxes.clear();
        saveAsName.clear();
        answers = {QMessageBox::Save};
        EXPECT_FALSE(workspace.saveAll(true, true));
        EXPECT_TRUE(project()->currentFilePath().empty());
        EXPECT_TRUE(project()->changedSinceSave());

        boxes.clear();
        saveAsName = name;
        answers = {QMessageBox::Save};
        EXPECT_TRUE(workspace.saveAll(true, true)) << errorText().toStdString();
        const QString file = folder.path() + "/" + name + "/" + name + ".zqz";
        EXPECT_EQ(project()->currentFilePath(), file.toStdString());
        EXPECT_FALSE(project()->changedSinceSave());
        EXPECT_TRUE(QFileInfo(file).isFile());
        ASSERT_EQ(boxes.size(), 2u) << errorText().toStdString();
        EXPECT_EQ(boxes[1].icon, QMessageBox::Warning) << errorText().toStdString();
        EXPECT_TRUE(boxes[1].text.startsWith("Project has no Panels (Saved Project will not be valid)."))
            << errorText().toStdString();
    }
    // A project without panels reads back.
    Project reread(1920, 1080);
    reread.setCurrentFilePath(project()->currentFilePath());
    std::string errors;
    EXPECT_TRUE(reread.load(errors, nullptr)) << errors;
}

TEST_F(FinalCutPro7ImportTest, refusedFolderAccessIsReported) {
    writeImage("a.png", 8, 4);
    writeEdit({{"a.png", 0, 10, "a.png", ""}});
    // The dialog's own check passes; the job's is refused.
    access->refuseAfter = 1;
    FinalCutPro7Import::importXMLPanelSequence(&workspace);
    EXPECT_TRUE(errorText().contains("was refused")) << errorText().toStdString();
}

TEST_F(FinalCutPro7ImportTest, audioTracksTakeTheirTimesInMicroseconds) {
    makeProject(1);
    workspace.setDialogRunner([this](QDialog& dialog) { return runDialog(dialog); });
    boxes.clear();
    touch("voice.wav");
    writeEdit({}, "25", {{"voice", 50, 125, "voice.wav", ""}, {"lost", 1, 2, "lost.wav", ""}});
    FinalCutPro7Import::importXMLAudioTracks(&workspace);
    ASSERT_EQ(project()->tracks().size(), 1u);
    const std::shared_ptr<Track> track = project()->tracks().front();
    EXPECT_EQ(track->label(), "FCP Audio Track 1");
    ASSERT_EQ(track->clips().size(), 2u);
    std::shared_ptr<const Clip> voice = project()->clip(track->clips()[0]);
    ASSERT_NE(voice, nullptr);
    EXPECT_EQ(voice->label(), "voice");
    EXPECT_EQ(voice->timelineIn(), 2000000);
    EXPECT_EQ(voice->timelineOut(), 5000000);
    EXPECT_EQ(voice->fullFilepath(), media + "/voice.wav");
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back().text, "Import Complete, 1 clips could not be found.");

    EXPECT_EQ(FinalCutPro7Import::microseconds(1, 24), 41666);
    EXPECT_EQ(FinalCutPro7Import::microseconds(50, 25), 2000000);

    boxes.clear();
    writeEdit({}, "0", {{"voice", 50, 125, "voice.wav", ""}});
    FinalCutPro7Import::importXMLAudioTracks(&workspace);
    EXPECT_EQ(project()->tracks().size(), 1u);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0].text.contains("frame rate"));
}

TEST_F(FinalCutPro7ImportTest, audioFromAPipeOrARefusedFileIsImportedWithTheEditsLengths) {
    makeProject(1);
    workspace.setDialogRunner([this](QDialog& dialog) { return runDialog(dialog); });
    // A pipe nobody writes to, named like a sound file.
    const std::string pipe = media + "/stalled.wav";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    // A rate of 576,061,440 Hz, which took seconds and hundreds of
    // megabytes to set up for.
    {
        const std::string bytes = hostileFixtureBytes("clip-576mhz.au");
        ASSERT_FALSE(bytes.empty());
        std::ofstream(media + "/fast.au", std::ios::binary) << bytes;
    }
    boxes.clear();
    writeEdit({}, "25", {{"stalled", 0, 50, "stalled.wav", "", 50}, {"fast", 50, 75, "fast.au", "", 25}});
    FinalCutPro7Import::importXMLAudioTracks(&workspace);
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back().text, "Import Successful.");
    ASSERT_EQ(project()->tracks().size(), 1u);
    const std::shared_ptr<Track> track = project()->tracks().front();
    ASSERT_EQ(track->clips().size(), 2u);
    std::shared_ptr<const Clip> piped = project()->clip(track->clips()[0]);
    std::shared_ptr<const Clip> fast = project()->clip(track->clips()[1]);
    ASSERT_TRUE(piped && fast);
    std::shared_ptr<ClipData> pipedData = project()->clipData(pipe);
    std::shared_ptr<ClipData> fastData = project()->clipData(media + "/fast.au");
    ASSERT_TRUE(pipedData && fastData);
    ASSERT_TRUE(QTest::qWaitFor([&] { return pipedData->isFailed() && fastData->isFailed(); }, 30000));
    EXPECT_NE(pipedData->failureText().find("it is not a regular file"), std::string::npos)
        << pipedData->failureText();
    EXPECT_NE(fastData->failureText().find("576061440 Hz"), std::string::npos) << fastData->failureText();
    QCoreApplication::processEvents();
    // Refused audio has no length of its own: the edit's stays (50 and 25
    // frames at 25 per second).
    EXPECT_EQ(piped->duration(), 2000000);
    EXPECT_EQ(fast->duration(), 1000000);
    ::unlink(pipe.c_str());
}

TEST_F(FinalCutPro7ImportTest, anExportedEditComesBackAsTheSameProject) {
    if (std::system("command -v xmllint >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "xmllint (libxml2-utils) is needed to read the edit";
    // The project as the export leaves it: one image per panel beside the edit.
    Project source(32, 16);
    source.setCurrentFilePath(media + "/Story.zqz");
    source.settings()->setFramesPerSecond(24);
    // The first panel is named like the project, whose sequence shares the name.
    const std::vector<std::pair<std::string, int>> expected = {{"Story", 10}, {"Shot 2", 20}, {"Shot 3", 30}};
    const QColor colours[] = {QColor(200, 10, 20), QColor(10, 200, 30), QColor(40, 50, 210)};
    std::map<std::string, std::string> images;
    std::vector<std::string> uuids;
    for (size_t i = 0; i < expected.size(); ++i) {
        auto panel = std::make_shared<Panel>(expected[i].first, 32, 16, source.defaults());
        source.panels().push_back(panel);
        source.settings()->setCustomTimingPanelDuration(panel->uuid(), expected[i].second);
        const std::string image = expected[i].first + ".png";
        QImage pixels(32, 16, QImage::Format_ARGB32);
        pixels.fill(colours[i]);
        ASSERT_TRUE(pixels.save(QString::fromStdString(media + "/" + image)));
        images[panel->uuid()] = image;
        uuids.push_back(panel->uuid());
    }
    source.settings()->updateTimingPanelDurationsList();
    // Audio dropped at frame 13 for 5 frames, 2 frames into its media, as
    // the timeline stores a drop.
    touch("voice.wav");
    auto track = std::make_shared<Track>("Voices");
    source.addTrack(track, -1);
    auto voice = std::make_shared<Clip>("", "voice.wav");
    voice->setFullFilepath(media + "/voice.wav");
    voice->setLabel("voice");
    voice->setTimelineIn(TimelineEditRules::frameTime(13, 24));
    voice->setTimelineOut(TimelineEditRules::frameTime(18, 24));
    voice->setClipIn(TimelineEditRules::frameTime(2, 24));
    voice->setDuration(TimelineEditRules::frameTime(100, 24));
    source.addClip(voice);
    track->addClip(voice->uuid());
    const std::string path = media + "/Story.xml";
    std::string errors;
    ASSERT_TRUE(
        FinalCutPro7Export::exportXMLSequence(source, path, images, ProjectPlaybackTypeCustom, true, true, errors))
        << errors;
    EXPECT_EQ(std::system(("xmllint --noout '" + path + "'").c_str()), 0);

    access->answers.push_back(path);
    projectName.clear();
    FinalCutPro7Import::importXMLPanelSequence(&workspace);
    ASSERT_NE(project(), nullptr);
    EXPECT_EQ(shownName, "Story");
    EXPECT_TRUE(errorText().isEmpty()) << errorText().toStdString();
    EXPECT_EQ(timing(), expected);
    EXPECT_EQ(project()->settings()->framesPerSecond(), 24);
    ASSERT_EQ(project()->panelCount(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        std::shared_ptr<Panel> panel = project()->panel(i);
        // The exported uuid restores the panel's identity.
        EXPECT_EQ(panel->uuid(), uuids[i]);
        ASSERT_NE(manager()->loadPanel(panel->uuid(), true, false, errors), nullptr) << errors;
        std::shared_ptr<Layer> layer = panel->canvas()->getLayer(0);
        for (const auto& [x, y] : {std::pair{0, 0}, std::pair{31, 15}, std::pair{16, 8}}) {
            const uint8_t* pixel = layer->getPixel(x, y);
            ASSERT_NE(pixel, nullptr);
            EXPECT_NEAR(pixel[0], colours[i].red(), 1);
            EXPECT_NEAR(pixel[1], colours[i].green(), 1);
            EXPECT_NEAR(pixel[2], colours[i].blue(), 1);
            EXPECT_NEAR(pixel[3], 255, 1);
        }
    }

    // The audio comes back at the frames it was dropped at.
    boxes.clear();
    access->answers.push_back(path);
    FinalCutPro7Import::importXMLAudioTracks(&workspace);
    // The source project's own empty track comes back too, as the first.
    ASSERT_EQ(source.tracks().size(), 2u);
    std::shared_ptr<Track> imported;
    for (const auto& candidate : project()->tracks())
        if (candidate && candidate->label() == "FCP Audio Track 2")
            imported = candidate;
    ASSERT_NE(imported, nullptr) << errorText().toStdString();
    ASSERT_EQ(imported->clips().size(), 1u);
    std::shared_ptr<const Clip> back = project()->clip(imported->clips().front());
    EXPECT_EQ(back->label(), "voice");
    EXPECT_EQ(back->timelineIn(), voice->timelineIn());
    EXPECT_EQ(back->timelineOut(), voice->timelineOut());
    EXPECT_EQ(back->clipIn(), voice->clipIn());
    EXPECT_EQ(back->fullFilepath(), media + "/voice.wav");
}

// The export job's images and edit, for each kind of image: every clip of
// the edit, as our reader reads it, names a file the export wrote, and the
// import of that edit paints every panel with its exported picture.
TEST_F(FinalCutPro7ImportTest, everyKindOfExportedImageSequenceComesBackOnline) {
    const struct {
        ExportSettings::ImageFileType type;
        const char* extension;
        int tolerance;
    } kinds[] = {{ExportSettings::ImagePNG, ".png", 1},
                 {ExportSettings::ImageJPEG, ".jpg", 8},
                 {ExportSettings::ImagePSD, ".psd", 1}};
    const QColor colours[] = {QColor(200, 10, 20), QColor(10, 200, 30), QColor(40, 50, 210)};
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind.extension);
        makeProject(3);
        workspace.setDialogRunner([this](QDialog& dialog) { return runDialog(dialog); });
        for (size_t i = 0; i < 3; ++i) {
            std::string errors;
            std::shared_ptr<Panel> panel = project()->panel(i);
            ASSERT_NE(manager()->loadPanel(panel->uuid(), true, false, errors), nullptr) << errors;
            std::shared_ptr<Layer> layer = panel->canvas()->getLayers().front();
            for (int y = 0; y < 16; ++y)
                for (int x = 0; x < 32; ++x) {
                    uint8_t* pixel = layer->getPixel(x, y, true, true);
                    const uint8_t rgba[] = {uint8_t(colours[i].red()), uint8_t(colours[i].green()),
                                            uint8_t(colours[i].blue()), 255};
                    std::copy(std::begin(rgba), std::end(rgba), pixel);
                }
        }
        const std::string out = media + "/out" + kind.extension;
        QDir().mkpath(QString::fromStdString(out));
        ExportSettings settings;
        settings.parentDirectory = out;
        settings.directoryName = "Export";
        settings.exportImages = true;
        settings.imageFileType = kind.type;
        settings.exportFinalCutProXML = true;
        settings.finalCutFileName = "Story_edit";
        {
            QExportProgressBarThread job(&workspace, settings);
            QProgressBarDialog sheet(&workspace, &job, "Exporting Panels...");
            sheet.exec();
            ASSERT_TRUE(job.success()) << job.errors();
        }
        const std::string edit = out + "/Export/Story_edit.xml";
        if (std::system("command -v xmllint >/dev/null 2>&1") == 0) {
            EXPECT_EQ(std::system(("xmllint --noout '" + edit + "'").c_str()), 0);
        }

        QFile file(QString::fromStdString(edit));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        QXmlStreamReaderPlus reader(file.readAll());
        FinalCut7XML xml;
        FinalCutPro7Utils::getFinalCut7XMLData(reader, xml);
        ASSERT_EQ(xml.clips.size(), 3u);
        for (const auto& [uuid, clip] : xml.clips) {
            const std::string path = clip->pathurl.toStdString();
            EXPECT_EQ(path.rfind(out + "/Export/", 0), 0u) << path;
            EXPECT_TRUE(QFileInfo(QString::fromStdString(path)).isFile()) << path;
            EXPECT_EQ(path.substr(path.size() - 4), kind.extension) << path;
            EXPECT_EQ(clip->stillframe, "TRUE");
        }

        ASSERT_TRUE(workspace.saveAll(false, false));
        boxes.clear();
        projectName = QString("Back") + (kind.extension + 1);
        access->answers.push_back(edit);
        FinalCutPro7Import::importXMLPanelSequence(&workspace);
        EXPECT_TRUE(errorText().isEmpty()) << errorText().toStdString();
        ASSERT_NE(project(), nullptr);
        ASSERT_EQ(project()->panelCount(), 3u);
        for (size_t i = 0; i < 3; ++i) {
            SCOPED_TRACE(i);
            std::string errors;
            std::shared_ptr<Panel> panel = project()->panel(i);
            ASSERT_NE(manager()->loadPanel(panel->uuid(), true, false, errors), nullptr) << errors;
            std::shared_ptr<Layer> layer = panel->canvas()->getLayer(0);
            for (const auto& [x, y] : {std::pair{0, 0}, std::pair{31, 15}, std::pair{16, 8}}) {
                const uint8_t* pixel = layer->getPixel(x, y);
                ASSERT_NE(pixel, nullptr);
                EXPECT_NEAR(pixel[0], colours[i].red(), kind.tolerance);
                EXPECT_NEAR(pixel[1], colours[i].green(), kind.tolerance);
                EXPECT_NEAR(pixel[2], colours[i].blue(), kind.tolerance);
                EXPECT_EQ(pixel[3], 255);
            }
        }
        workspace.closeProject(false, false);
    }
}

TEST_F(FinalCutPro7ImportTest, anUnchangedEditKeepsTheTimingAndAnEditedOneChangesIt) {
    makeProject(3);
    workspace.setDialogRunner([this](QDialog& dialog) { return runDialog(dialog); });
    const std::string path = exportOpenProject({10, 20, 30});
    const std::vector<std::string> before = order();
    const std::vector<std::string> panelNames = names();
    boxes.clear();

    access->answers.push_back(path);
    FinalCutPro7Import::importXMLPanelTiming(&workspace);
    EXPECT_EQ(mappingTitle, "Manage Final Cut Pro 7 XML file Import");
    EXPECT_EQ(mappedKinds, (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(order(), before);
    EXPECT_EQ(timing(), (std::vector<std::pair<std::string, int>>{
                            {panelNames[0], 10}, {panelNames[1], 20}, {panelNames[2], 30}}));
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.front().text, "The updating of a project timing is not undoable.\n\nDo you wish to continue?");
    EXPECT_EQ(boxes.back().text, "Timing updated successfully.");
    for (const auto& box : boxes)
        EXPECT_FALSE(box.text.startsWith("Unused Panels")) << box.informativeText.toStdString();

    // The editor lengthened the first clip by 5 frames and shortened the
    // last by as much.
    QFile file(QString::fromStdString(path));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    std::string text = file.readAll().toStdString();
    file.close();
    replaceAll(text, "<end>10</end>", "<end>15</end>");
    replaceAll(text, "<start>10</start>", "<start>15</start>");
    replaceAll(text, "<end>30</end>", "<end>35</end>");
    replaceAll(text, "<start>30</start>", "<start>35</start>");
    const std::string edited = media + "/Edited.xml";
    QFile out(QString::fromStdString(edited));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(text.c_str());
    out.close();
    boxes.clear();
    access->answers.push_back(edited);
    FinalCutPro7Import::importXMLPanelTiming(&workspace);
    EXPECT_EQ(order(), before);
    EXPECT_EQ(timing(), (std::vector<std::pair<std::string, int>>{
                            {panelNames[0], 15}, {panelNames[1], 20}, {panelNames[2], 25}}));
    EXPECT_FALSE(project()->changedSinceSave());
    for (const QString& name : panelFiles())
        EXPECT_TRUE(name.endsWith(".zqn")) << name.toStdString();

    // A timebase of 0 is refused before anything changes.
    replaceAll(text, "<timebase>24</timebase>", "<timebase>0</timebase>");
    ASSERT_NE(text.find("<timebase>0</timebase>"), std::string::npos);
    QFile zero(QString::fromStdString(edited));
    ASSERT_TRUE(zero.open(QIODevice::WriteOnly | QIODevice::Truncate));
    zero.write(text.c_str());
    zero.close();
    boxes.clear();
    access->answers.push_back(edited);
    FinalCutPro7Import::importXMLPanelTiming(&workspace);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_TRUE(boxes[1].text.contains("frame rate")) << boxes[1].text.toStdString();
    EXPECT_EQ(order(), before);
    EXPECT_EQ(project()->settings()->customTimingPanelDuration(before[0]), 15);
}

TEST_F(FinalCutPro7ImportTest, aPanelUsedTwiceIsCopiedAndOneCutOutIsKeptAsUnused) {
    makeProject(3);
    workspace.setDialogRunner([this](QDialog& dialog) { return runDialog(dialog); });
    const std::string path = exportOpenProject({10, 20, 30});
    const std::vector<std::string> panelNames = names();
    const std::vector<std::string> before = order();
    // The edit: the first panel twice (a second clip of 5 frames), the
    // second cut out.
    QFile file(QString::fromStdString(path));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    std::string text = file.readAll().toStdString();
    file.close();
    const size_t first = text.find("<clipitem");
    const size_t second = text.find("<clipitem", first + 1);
    const size_t third = text.find("<clipitem", second + 1);
    ASSERT_NE(third, std::string::npos);
    std::string repeat = text.substr(first, second - first);
    replaceAll(repeat, "<start>0</start>", "<start>10</start>");
    replaceAll(repeat, "<end>10</end>", "<end>15</end>");
    std::string last = text.substr(third, text.find("</clipitem>", third) + 11 - third);
    replaceAll(last, "<start>30</start>", "<start>15</start>");
    replaceAll(last, "<end>60</end>", "<end>45</end>");
    text = text.substr(0, second) + repeat + last + text.substr(text.find("</clipitem>", third) + 11);
    QFile out(QString::fromStdString(path));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    out.write(text.c_str());
    out.close();
    boxes.clear();

    access->answers.push_back(path);
    FinalCutPro7Import::importXMLPanelTiming(&workspace);
    EXPECT_EQ(
        timing(),
        (std::vector<std::pair<std::string, int>>{
            {"unused_" + panelNames[1], 0}, {panelNames[0], 10}, {panelNames[0] + "_2", 5}, {panelNames[2], 30}}));
    ASSERT_EQ(project()->panelCount(), 4u);
    EXPECT_EQ(project()->panel(0)->uuid(), before[1]);
    EXPECT_EQ(project()->panel(1)->uuid(), before[0]);
    EXPECT_NE(project()->panel(2)->uuid(), before[0]);
    bool asked = false;
    for (const auto& box : boxes)
        if (box.text == "Unused Panels exist. Do you wish to retain the following unused panels:") {
            asked = true;
            EXPECT_EQ(box.informativeText.toStdString(), "\"" + panelNames[1] + "\".\n");
        }
    EXPECT_TRUE(asked);
    EXPECT_EQ(panelFiles().size(), 4);
    for (const QString& name : panelFiles())
        EXPECT_TRUE(name.endsWith(".zqn")) << name.toStdString();
}

using Timing = std::vector<std::pair<std::string, int>>;

// Editors write the rate in the format's sample characteristics or, with an
// empty format, as the sequence's own rate: both are the sequence's.
TEST_F(FinalCutPro7ImportTest, theRateIsReadFromEitherLayout) {
    writeImage("a.png", 8, 4);
    const std::string clips = still("a.png", "0", "30");
    const struct {
        const char* what;
        std::string rate, format;
    } rows[] = {
        {"sample characteristics", "",
         "<format><samplecharacteristics><width>32</width><height>16</height><rate><timebase>30</timebase></rate>"
         "</samplecharacteristics></format>"},
        {"sequence rate, empty format", "<rate><timebase>30</timebase><ntsc>FALSE</ntsc></rate>", "<format/>"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        boxes.clear();
        if (g_customApplication->projectPanelManager())
            workspace.closeProject(false, false);
        projectName = QString::fromLatin1(row.what).replace(' ', '_').replace(',', '_');
        writeRaw(sequenceXml(row.rate, row.format, clips));
        FinalCutPro7Import::importXMLPanelSequence(&workspace);
        ASSERT_NE(project(), nullptr) << errorText().toStdString();
        EXPECT_EQ(project()->settings()->framesPerSecond(), 30);
        EXPECT_EQ(timing(), (Timing{{"a", 30}}));
        EXPECT_EQ(shownName, "Reel");
    }
}

// A transition gives -1 for the clip times inside it: the clips meet at the
// transition's cut point, which for a centred dissolve is its middle.
TEST_F(FinalCutPro7ImportTest, clipsMeetAtTheTransitionsCutPoint) {
    writeImage("a.png", 8, 4);
    writeImage("b.png", 8, 4);
    const std::string rate = "<rate><timebase>25</timebase></rate>";
    auto transition = [](const char* alignment, int start, int end) {
        return std::string("<transitionitem><start>") + std::to_string(start) + "</start><end>" + std::to_string(end) +
               "</end><alignment>" + alignment +
               "</alignment><effect><name>Cross Dissolve</name><start>99</start></effect></transitionitem>";
    };
    const struct {
        const char* alignment;
        int start, end;
        Timing expected;
    } rows[] = {
        {"center", 18, 30, {{"a", 24}, {"b", 37}}},
        {"start", 24, 36, {{"a", 24}, {"b", 37}}},
        {"end", 12, 24, {{"a", 24}, {"b", 37}}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.alignment);
        if (g_customApplication->projectPanelManager())
            workspace.closeProject(false, false);
        projectName = QString::fromLatin1(row.alignment);
        writeRaw(sequenceXml(rate, "<format/>",
                             still("a.png", "0", "-1") + transition(row.alignment, row.start, row.end) +
                                 still("b.png", "-1", "61")));
        FinalCutPro7Import::importXMLPanelSequence(&workspace);
        ASSERT_NE(project(), nullptr);
        EXPECT_EQ(timing(), row.expected);
    }
}

// A nested sequence is one clip of the nest's length; its inner clips are
// not the outer track's, and nothing after it is lost.
TEST_F(FinalCutPro7ImportTest, aNestedSequenceIsOnePanelOfItsLength) {
    writeImage("a.png", 8, 4);
    writeImage("b.png", 8, 4);
    writeImage("c.png", 8, 4);
    const std::string nest = "<clipitem id=\"n\"><name>nest</name><duration>30</duration><start>25</start>"
                             "<end>55</end><in>0</in><out>30</out><sequence id=\"inner\"><name>Inner</name>"
                             "<rate><timebase>25</timebase></rate><media><video><track>" +
                             still("b.png", "0", "20") + still("b.png", "20", "30") +
                             "</track></video></media></sequence></clipitem>";
    writeRaw(sequenceXml("<rate><timebase>25</timebase></rate>", "<format/>",
                         still("a.png", "0", "25") + nest + still("c.png", "55", "70")));
    FinalCutPro7Import::importXMLPanelSequence(&workspace);
    ASSERT_NE(project(), nullptr);
    EXPECT_EQ(timing(), (Timing{{"a", 25}, {"nest", 30}, {"c", 15}}));
    EXPECT_EQ(shownName, "Reel");
}

// Clips that name no media file are never put to the locate question: each
// becomes a panel of its length without an image, reported as not found.
TEST_F(FinalCutPro7ImportTest, clipsWithoutMediaAreNotLookedForAndAreReportedAsNotFound) {
    writeImage("a.png", 8, 4);
    const struct {
        const char* what;
        std::string clip;
    } rows[] = {
        {"nested sequence",
         "<clipitem id=\"n\"><name>nest</name><start>10</start><end>25</end><sequence id=\"inner\"><name>Inner"
         "</name><media><video><track>" +
             still("a.png", "0", "15") + "</track></video></media></sequence></clipitem>"},
        {"generator",
         "<clipitem id=\"g\"><name>nest</name><start>10</start><end>25</end><file id=\"slug\"><name>Slug</name>"
         "<mediaSource>Slug</mediaSource></file></clipitem>"},
        {"file id known to none", "<clipitem id=\"u\"><name>nest</name><start>10</start><end>25</end>"
                                  "<file id=\"unknown\"/></clipitem>"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        boxes.clear();
        if (g_customApplication->projectPanelManager())
            workspace.closeProject(false, false);
        projectName = QString::fromLatin1(row.what).replace(' ', '_');
        writeRaw(sequenceXml("<rate><timebase>25</timebase></rate>", "<format/>",
                             still("a.png", "0", "10") + row.clip + still("a.png", "25", "30")));
        FinalCutPro7Import::importXMLPanelSequence(&workspace);
        ASSERT_NE(project(), nullptr);
        EXPECT_FALSE(errorText().contains("could not be found")) << errorText().toStdString();
        EXPECT_TRUE(errorText().contains("Image not found: \"nest\"\n\"\" -> \"\".")) << errorText().toStdString();
        EXPECT_EQ(timing(), (Timing{{"a", 10}, {"nest", 15}, {"a_2", 5}}));
    }
}

// The project keeps whole frame rates, but audio from an NTSC edit lands
// where the edit means it: frame 24,000 at 24 NTSC is 1,001 seconds in.
TEST_F(FinalCutPro7ImportTest, ntscAudioLandsWhereTheEditMeansIt) {
    makeProject(1);
    workspace.setDialogRunner([this](QDialog& dialog) { return runDialog(dialog); });
    touch("voice.wav");
    const std::string audio = "<audio><track><clipitem><name>voice</name><start>24000</start><end>24048</end>"
                              "<in>24</in><out>72</out><file><pathurl>file://localhost" +
                              media + "/voice.wav</pathurl></file></clipitem></track></audio>";
    for (const char* ntsc : {"TRUE", "FALSE"}) {
        SCOPED_TRACE(ntsc);
        for (const auto& track :
             std::vector<std::shared_ptr<Track>>(project()->tracks().begin(), project()->tracks().end()))
            project()->removeTrack(track->uuid());
        writeRaw(QByteArray::fromStdString(
            std::string("<?xml version=\"1.0\"?><xmeml version=\"5\"><sequence><name>N</name><rate><timebase>24"
                        "</timebase><ntsc>") +
            ntsc + "</ntsc></rate><media><video><format/></video>" + audio + "</media></sequence></xmeml>"));
        FinalCutPro7Import::importXMLAudioTracks(&workspace);
        ASSERT_EQ(project()->tracks().size(), 1u);
        ASSERT_EQ(project()->tracks().front()->clips().size(), 1u);
        std::shared_ptr<const Clip> clip = project()->clip(project()->tracks().front()->clips().front());
        const bool isNtsc = std::string(ntsc) == "TRUE";
        EXPECT_EQ(clip->timelineIn(), isNtsc ? 1001000000 : 1000000000);
        EXPECT_EQ(clip->timelineOut(), isNtsc ? 1003002000 : 1002000000);
        EXPECT_EQ(clip->clipIn(), isNtsc ? 1001000 : 1000000);
    }
    EXPECT_EQ(project()->settings()->framesPerSecond(), 24);
}

namespace {

// An edit of one clip item whose name is body, after a document type of
// declarations.
QByteArray oneClipEdit(const QByteArray& declarations, const QByteArray& body) {
    return "<?xml version=\"1.0\"?>\n<!DOCTYPE xmeml [\n" + declarations +
           "]>\n<xmeml version=\"5\"><sequence><media><video><track><clipitem id=\"c\"><name>" + body +
           "</name></clipitem></track></video></media></sequence></xmeml>\n";
}

// links entities each naming the next, then one that is "x": a name
// that opens links + 1 levels.
QByteArray entityChain(int links) {
    QByteArray declarations;
    for (int i = 0; i < links; ++i)
        declarations += QByteArray("<!ENTITY n") + QByteArray::number(i) + " \"&n" + QByteArray::number(i + 1) +
                        ";\">\n";
    declarations += "<!ENTITY n" + QByteArray::number(links) + " \"x\">\n";
    return oneClipEdit(declarations, "&n0;");
}

// count entities declared and none used.
QByteArray manyEntities(int count) {
    QByteArray declarations;
    for (int i = 0; i < count; ++i)
        declarations += "<!ENTITY a" + QByteArray::number(i) + " \"x\">\n";
    return oneClipEdit(declarations, "clip");
}

// clips clip items without an id, and a document type that gives each
// the default id of references to a 47-character entity.
QByteArray defaultNames(int references, int clips) {
    return "<?xml version=\"1.0\"?>\n<!DOCTYPE xmeml [\n<!ENTITY a \"" + QByteArray(47, 'a') +
           "\">\n<!ATTLIST clipitem id CDATA \"" + QByteArray("&a;").repeated(references) +
           "\">\n]>\n<xmeml version=\"5\"><sequence><media><video><track>" +
           QByteArray("<clipitem/>").repeated(clips) + "</track></video></media></sequence></xmeml>\n";
}

// A 47-character entity, within the growth of its 3-character reference,
// used references times in one clip name.
QByteArray oneLongName(int references) {
    return oneClipEdit("<!ENTITY a \"" + QByteArray(47, 'a') + "\">\n", QByteArray("&a;").repeated(references));
}

// text written in encoding, with a byte order mark when asked.
QByteArray encoded(const QString& text, QStringConverter::Encoding encoding, bool mark) {
    QStringEncoder encoder(encoding, mark ? QStringConverter::Flag::WriteBom : QStringConverter::Flag::Default);
    return encoder.encode(text);
}

// One clip whose name holds a 47-character entity named name 22,400
// times: past the longest text value by a little, within every other
// bound. encoding is the declared one, if any.
QString longNameIn(const QString& encoding, const QString& name) {
    const QString declaration = encoding.isEmpty() ? QString("<?xml version=\"1.0\"?>")
                                                   : "<?xml version=\"1.0\" encoding=\"" + encoding + "\"?>";
    return declaration + "\n<!DOCTYPE xmeml [\n<!ENTITY " + name + " \"" + QString(47, 'a') +
           "\">\n]>\n<xmeml version=\"5\"><sequence><media><video><track><clipitem id=\"c\"><name>" +
           QString("&" + name + ";").repeated(22400) +
           "</name></clipitem></track></video></media></sequence></xmeml>\n";
}

// A document declared UTF-7 whose one clip name is references references
// to a 47-character entity, written as UTF-7 writes "&a;": a byte walk sees
// no reference in it.
QByteArray utf7References(int references) {
    return "<?xml version=\"1.0\" encoding=\"UTF-7\"?>\n<!DOCTYPE xmeml [\n<!ENTITY a \"" + QByteArray(47, 'b') +
           "\">\n]>\n<xmeml version=\"5\"><sequence><media><video><track><clipitem id=\"c\"><name>+" +
           QByteArray("ACYAYQA7").repeated(references) +
           "-</name></clipitem></track></video></media></sequence></xmeml>\n";
}

// The forms of the hostile files' generators, written as they write them.
// A parameter entity holding decls declarations, referenced refs times.
QByteArray parameterEntities(int decls, int refs) {
    QByteArray declarations;
    for (int i = 0; i < decls; ++i)
        declarations += "<!ENTITY a" + QByteArray::number(i) + " 'x'>";
    return "<?xml version=\"1.0\"?>\n<!DOCTYPE xmeml [\n<!ENTITY % p \"" + declarations + "\">\n" +
           QByteArray("%p;\n").repeated(refs) +
           "]>\n<xmeml version=\"5\"><sequence><media><video><track><clipitem id=\"c\"><name>&a1;</name></clipitem>"
           "</track></video></media></sequence></xmeml>\n";
}

// lists attribute-list declarations, then tags empty elements in a clip.
QByteArray attributeLists(int lists, int tags) {
    QByteArray declarations;
    for (int i = 0; i < lists; ++i)
        declarations += "<!ATTLIST a" + QByteArray::number(i) + " x CDATA \"v\">\n";
    return "<?xml version=\"1.0\"?>\n<!DOCTYPE xmeml [\n" + declarations +
           "]>\n<xmeml version=\"5\"><sequence><media><video><track><clipitem id=\"c\"><name>c</name><labels>" +
           QByteArray("<b/>").repeated(tags) + "</labels></clipitem></track></video></media></sequence></xmeml>\n";
}

// count attributes of distinct names, their values in quote.
QByteArray attributes(int count, char quote = '"') {
    QByteArray written;
    for (int i = 0; i < count; ++i)
        written += " a" + QByteArray::number(i) + "=" + quote + quote;
    return written;
}

// One element of a clip with count attributes.
QByteArray manyAttributes(int count) {
    return "<?xml version=\"1.0\"?>\n<xmeml version=\"5\"><sequence><media><video><track><clipitem id=\"c\">"
           "<name>c</name><b" +
           attributes(count) + "/></clipitem></track></video></media></sequence></xmeml>\n";
}

// count notation declarations, then one clip.
QByteArray notations(int count) {
    QByteArray declarations;
    for (int i = 0; i < count; ++i)
        declarations += "<!NOTATION n" + QByteArray::number(i) + " SYSTEM \"x\">\n";
    return oneClipEdit(declarations, "c");
}

// One clip in the first of a sequence's tracks, then tracks empty tracks;
// or one clip item holding uuids uuid elements.
QByteArray emptyTracks(int tracks) {
    return "<?xml version=\"1.0\"?>\n<xmeml version=\"5\"><sequence><rate><timebase>24</timebase></rate><media>"
           "<video><track><clipitem id=\"c\"><name>c</name><start>0</start><end>1</end></clipitem></track>" +
           QByteArray("<track/>").repeated(tracks) + "</video></media></sequence></xmeml>\n";
}
QByteArray manyUuids(int uuids) {
    return "<?xml version=\"1.0\"?>\n<xmeml version=\"5\"><sequence><rate><timebase>24</timebase></rate><media>"
           "<video><track><clipitem id=\"c\"><name>c</name><start>0</start><end>10</end>" +
           QByteArray("<uuid>u</uuid>").repeated(uuids) + "</clipitem></track></video></media></sequence></xmeml>\n";
}

// One clip holding empty elements, elements in all.
QByteArray manyElements(int elements) {
    return "<?xml version=\"1.0\"?>\n<xmeml version=\"5\"><sequence><rate><timebase>24</timebase></rate><media>"
           "<video><track><clipitem id=\"c\"><name>c</name><start>0</start><end>10</end>" +
           QByteArray("<a/>").repeated(elements - 11) + "</clipitem></track></video></media></sequence></xmeml>\n";
}

// declarations namespace declarations, perElement to an element, on
// elements nested in the clip, then prefixed elements naming the first.
QByteArray namespaces(int declarations, int prefixed, int perElement = 100) {
    QByteArray open;
    QByteArray close;
    for (int i = 0; i < declarations; ++i) {
        if (i % perElement == 0) {
            open += i ? "><n" : "<n";
            close += "</n>";
        }
        open += " xmlns:p" + QByteArray::number(i) + "=\"urn:" + QByteArray::number(i) + "\"";
    }
    if (!open.isEmpty())
        open += ">";
    return "<?xml version=\"1.0\"?>\n<xmeml version=\"5\"><sequence><media><video><track><clipitem id=\"c\">"
           "<name>c</name>" +
           open + QByteArray("<p0:b/>").repeated(prefixed) + close +
           "</clipitem></track></video></media></sequence></xmeml>\n";
}

// A clip whose name sits inside levels nested elements.
QByteArray nested(int levels) {
    return "<?xml version=\"1.0\"?>\n<xmeml version=\"5\"><sequence><media><video><track><clipitem id=\"c\"><name>c" +
           QByteArray("<a>").repeated(levels) + QByteArray("</a>").repeated(levels) +
           "</name></clipitem></track></video></media></sequence></xmeml>\n";
}

// One clip named name, declared in encoding and written in it.
QByteArray namedIn(const char* encoding, const QString& name, QStringConverter::Encoding writer, bool mark = false) {
    return encoded("<?xml version=\"1.0\" encoding=\"" + QString::fromLatin1(encoding) +
                       "\"?>\n<xmeml version=\"5\"><sequence><media><video><track><clipitem id=\"c\"><name>" + name +
                       "</name></clipitem></track></video></media></sequence></xmeml>\n",
                   writer, mark);
}

// An edit of clips clip items, each written as item.
QByteArray manyClips(int clips, const QByteArray& item = "<clipitem/>") {
    return "<?xml version=\"1.0\"?>\n<xmeml version=\"5\"><sequence><media><video><track>" + item.repeated(clips) +
           "</track></video></media></sequence></xmeml>\n";
}

// The hostile files' generators' forms, written as they write them. A
// document type of declarations entities, then repeats more document
// types, then a one-clip edit; long: the first entity's value instead
// holds 1,000,000 references to a one-character entity.
QByteArray documentTypeRepeats(int declarations, int repeats, bool longForm = false) {
    QByteArray text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE xmeml [\n";
    if (longForm) {
        const int references = 1000000;
        text += "<!ENTITY b \"x\">\n<!ENTITY e" + QByteArray(references * 3 / 16 + 16, 'n') + " \"" +
                QByteArray("&b;").repeated(references) + "\">\n";
    } else {
        for (int i = 0; i < declarations; ++i)
            text += "<!ENTITY e" + QByteArray::number(i) + " \"v" + QByteArray::number(i) + "\">\n";
    }
    return text + "]>\n" + QByteArray("<!DOCTYPE x>").repeated(repeats) +
           "\n<xmeml version=\"5\"><sequence id=\"s\"><name>Cut</name><media><video><track><clipitem id=\"c0\">"
           "<name>A</name><start>0</start><end>25</end></clipitem></track></video></media></sequence></xmeml>\n";
}

// A chain of depth entities (e0 names e1, ..., the last is "x"), then
// references to e0 in clip names, at most 500,000 a name.
QByteArray chainReferences(int depth, int references) {
    QByteArray text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE xmeml [\n";
    for (int i = 0; i + 1 < depth; ++i)
        text += "<!ENTITY e" + QByteArray::number(i) + " \"&e" + QByteArray::number(i + 1) + ";\">\n";
    text += "<!ENTITY e" + QByteArray::number(depth - 1) + " \"x\">\n]>\n<xmeml version=\"5\"><sequence id=\"s\">"
            "<name>Cut</name><media><video><track>";
    for (int k = 0, left = references; left > 0 || k == 0; ++k) {
        const int here = std::min(500000, left);
        text += "<clipitem id=\"c" + QByteArray::number(k) + "\"><name>" + QByteArray("&e0;").repeated(here) +
                "</name><start>" + QByteArray::number(25 * k) + "</start><end>" + QByteArray::number(25 * k + 25) +
                "</end></clipitem>";
        left -= here;
    }
    return text + "</track></video></media></sequence></xmeml>\n";
}

// One clip holding count copies of markup.
QByteArray manyOf(const QByteArray& markup, int count) {
    return "<?xml version=\"1.0\"?>\n<xmeml version=\"5\"><sequence><media><video><track><clipitem id=\"c\">"
           "<name>c</name>" +
           markup.repeated(count) + "</clipitem></track></video></media></sequence></xmeml>\n";
}

// The slowest document within the bounds, 64 MB at all that cost Qt's
// reader time at once: a chain of entities as deep as their bound, opened
// as often as the bound on openings lets, in the name of one clip; the
// largest edit's clips, four uuids each, and tracks; 64 namespace
// declarations in scope over elements of 128 prefixed attributes up to the
// prefixed names' bound, elements of 128 attributes up to the attributes'
// bound, empty elements up to the elements' bound; the rest of the file
// one sequence name. Its clip named by the references has the first uuid.
QByteArray everyBoundAtOnce() {
    using U = FinalCutPro7Utils;
    const int depth = U::kMaxEntityDepth - 1;
    QByteArray text = "<?xml version=\"1.0\"?>\n<!DOCTYPE xmeml [\n";
    for (int i = 0; i + 1 < depth; ++i)
        text += "<!ENTITY e" + QByteArray::number(i) + " \"&e" + QByteArray::number(i + 1) + ";\">\n";
    text += "<!ENTITY e" + QByteArray::number(depth - 1) + " \"x\">\n]>\n";
    text += "<xmeml version=\"5\"><sequence><name>@</name><media><video><track>";
    qint64 elements = 6;
    qint64 attributes = 1;
    for (int i = 0; i + 1 < U::kMaxClips; ++i) {
        const QByteArray n = QByteArray::number(i);
        text += "<clipitem id=\"c" + n + "\"><name>c</name><uuid>u" + n + "</uuid><uuid>v" + n + "</uuid><uuid>w" + n +
                "</uuid><uuid>z" + n + "</uuid></clipitem>";
        elements += 6;
        attributes += 1;
    }
    text += "<clipitem id=\"x\"><name>" + QByteArray("&e0;").repeated(int(U::kMaxEntityExpansions / depth)) +
            "</name><n";
    for (int i = 0; i < U::kMaxNamespaceDeclarations; ++i)
        text += " xmlns:p" + QByteArray::number(i) + "=\"u\"";
    text += ">";
    elements += 3;
    attributes += 1 + U::kMaxNamespaceDeclarations;
    qint64 prefixed = U::kMaxNamespaceDeclarations;
    QByteArray prefixedElement = "<p0:b";
    QByteArray element = "<b";
    for (int i = 0; i < U::kMaxAttributes; ++i) {
        char attribute[16];
        std::snprintf(attribute, sizeof(attribute), "a%03d=\"\"", i);
        prefixedElement += QByteArray(" p0:") + attribute;
        element += QByteArray(" ") + attribute;
    }
    prefixedElement += "/>";
    element += "/>";
    const qint64 margin = 100;
    const qint64 prefixedElements = std::min((U::kMaxPrefixedNames - prefixed) / (U::kMaxAttributes + 1),
                                             (U::kMaxDocumentAttributes - attributes - margin) / U::kMaxAttributes);
    text += prefixedElement.repeated(prefixedElements);
    elements += prefixedElements;
    attributes += prefixedElements * U::kMaxAttributes;
    const qint64 plainElements = (U::kMaxDocumentAttributes - attributes - margin) / U::kMaxAttributes;
    text += element.repeated(plainElements);
    elements += plainElements;
    const int tracks = U::kMaxTracks - 1;
    text += QByteArray("<a/>").repeated(U::kMaxElements - elements - tracks - margin) + "</n></clipitem></track>" +
            QByteArray("<track/>").repeated(tracks) + "</video></media></sequence></xmeml>\n";
    return text.replace("<name>@</name>", "<name>" + QByteArray(U::kMaxDocumentBytes - text.size() - 100, 's') +
                                              "</name>");
}

} // namespace

// A damaged file says what is wrong and where, and imports nothing.
TEST_F(FinalCutPro7ImportTest, aDamagedFileIsReportedWithItsLineAndImportsNothing) {
    writeImage("a.png", 8, 4);
    const QByteArray whole = sequenceXml("<rate><timebase>25</timebase></rate>", "<format/>",
                                         still("a.png", "0", "10") + still("a.png", "10", "20"));
    QByteArray laughs = "<?xml version=\"1.0\"?>\n<!DOCTYPE xmeml [\n<!ENTITY a \"aaaaaaaaaa\">\n";
    for (char level = 'b'; level <= 'j'; ++level)
        laughs += QByteArray("<!ENTITY ") + level + " \"" +
                  QByteArray(10, '&').replace("&", QByteArray("&") + char(level - 1) + ";") + "\">\n";
    laughs += "]>\n<xmeml version=\"5\"><sequence><name>&j;</name></sequence></xmeml>\n";
    // Each reference within the growth, each name short, the whole past
    // the document's bound (in fewer references than Qt's reader may open
    // entities).
    const QByteArray wide(30, 'w');
    QByteArray spread = "<?xml version=\"1.0\"?>\n<!DOCTYPE xmeml [\n<!ENTITY " + wide + " \"" +
                        QByteArray(470, 'w') + "\">\n]>\n<xmeml version=\"5\"><sequence><media><video><track>";
    const QByteArray hundred = "<clipitem><name>" + ("&" + wide + ";").repeated(100) + "</name></clipitem>";
    for (qint64 i = 0; i * 100 * 470 <= FinalCutPro7Utils::kMaxDocumentBytes; ++i)
        spread += hundred;
    spread += "</track></video></media></sequence></xmeml>\n";
    // Within our bounds (its long name makes a long reference), past Qt's
    // own for one entity.
    const QByteArray longName(400, 'q');
    const QByteArray pastQt = "<?xml version=\"1.0\"?>\n<!DOCTYPE xmeml [\n<!ENTITY " + longName + " \"" +
                              QByteArray(5000, 'q') + "\">\n]>\n<xmeml version=\"5\"><sequence><name>&" + longName +
                              ";</name></sequence></xmeml>\n";
    const auto hostile = [](const char* name) {
        QFile file(QStringLiteral(QUARVEL_SOURCE_DIR "/tests/fixtures/hostile/") + name);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const struct {
        const char* what;
        QByteArray text;
        QString message;
        unsigned seconds = 1;
    } rows[] = {
        {"not XML", "this is no XML at all", "Start tag expected."},
        {"truncated", whole.left(whole.size() - 40), "Premature end of document."},
        {"billion laughs", laughs, "entit"},
        {"entities spread over many names", spread, "expand it beyond"},
        {"past Qt's limit", pastQt, "Qt's XML reader refused the file: "},
        // Declared long, then short: Qt binds the long one.
        {"entity declared twice", hostile("edit-dup-entity-7kb.xml"), "times the length of its reference"},
        // Within the document's bound, past the bound of each reference.
        {"entity used often", hostile("edit-entity-expands-first-199kb.xml"), "times the length of its reference"},
        // 5,000 entities each naming the next.
        {"chain of entities", entityChain(5000), "nests other entities more than 1000 levels deep"},
        // 60,000 of them (1.8 MB) are too many to be declared at all.
        {"long chain of entities", entityChain(60000), "declares more than 10000 entities"},
        {"one declaration too many", manyEntities(10001), "declares more than 10000 entities"},
        // 100,000 declared, none used (2.3 MB); 1,000,000 (23 MB).
        {"declarations by the hundred thousand", manyEntities(100000), "declares more than 10000 entities"},
        {"declarations by the million", manyEntities(1000000), "declares more than 10000 entities"},
        // References that only a decoder shows: UTF-7 (a 240 KB name that
        // hides 30,000 of them) and ISO-2022-JP are decoded as Qt's reader
        // decodes them, and measured.
        {"declared UTF-7", utf7References(30000), "text values expands to more than 1048576 characters"},
        {"declared ISO-2022-JP", longNameIn("ISO-2022-JP", "a").toLatin1(),
         "text values expands to more than 1048576 characters"},
        {"an encoding Qt's reader does not decode", longNameIn("x-no-such-encoding", "a").toLatin1(),
         "The document is written in the encoding \"x-no-such-encoding\", and Qt's reader does not decode it; the "
         "document was not read."},
        // Encodings that are read are measured in their own characters.
        {"UTF-16 with a byte order mark", encoded(longNameIn("UTF-16", "a"), QStringConverter::Utf16LE, true),
         "text values expands to more than 1048576 characters"},
        {"UTF-16BE named, no mark", encoded(longNameIn("UTF-16BE", "a"), QStringConverter::Utf16BE, false),
         "text values expands to more than 1048576 characters"},
        {"UTF-32 with a byte order mark", encoded(longNameIn("", "a"), QStringConverter::Utf32LE, true),
         "text values expands to more than 1048576 characters"},
        {"ISO-8859-1 entity name", longNameIn("ISO-8859-1", QString::fromUtf8("\u00e9t\u00e9")).toLatin1(),
         "text values expands to more than 1048576 characters"},
        {"UTF-8 with a byte order mark",
         encoded(longNameIn("UTF-8", QString::fromUtf8("\u00e9")), QStringConverter::Utf8, true),
         "text values expands to more than 1048576 characters"},
        // A mark of UTF-16 before a declaration of another encoding: the
        // reader would read on in the other.
        {"UTF-16 declared ISO-8859-1", encoded(longNameIn("ISO-8859-1", "a"), QStringConverter::Utf16LE, true),
         "declares the encoding \"ISO-8859-1\", but its first bytes are written in UTF-16LE;"},
        {"a UTF-8 mark declared windows-1252", encoded(longNameIn("windows-1252", "a"), QStringConverter::Utf8, true),
         "declares the encoding \"windows-1252\", but its first bytes are written in UTF-8;"},
        // Without a mark "UTF-16" is read in this machine's order, as Qt's
        // reader reads it.
        {"UTF-16BE declared UTF-16, no mark", encoded(longNameIn("UTF-16", "a"), QStringConverter::Utf16BE, false),
         "declares the encoding \"UTF-16\", but its first bytes are written in UTF-16BE;"},
        // One clip past the bound; 1,360,000 clips in 15 MB.
        {"one clip too many", manyClips(FinalCutPro7Utils::kMaxClips + 1), "holds more than 50000 clips"},
        {"clips by the million", manyClips(1360000), "holds more than 50000 clips"},
        // Clip items an entity brings in are counted as they are read.
        {"clips from an entity",
         "<?xml version=\"1.0\"?>\n<!DOCTYPE xmeml [\n<!ENTITY c \"<clipitem/><clipitem/><clipitem/><clipitem/>\">\n"
         "]>\n<xmeml version=\"5\"><sequence><media><video><track>" +
             QByteArray("&c;").repeated(FinalCutPro7Utils::kMaxClips / 4 + 1) +
             "</track></video></media></sequence></xmeml>\n",
         "holds more than 50000 clips"},
        // One 47-character entity throughout one clip name (15 MB): within
        // the growth, 235 million characters in one name.
        {"one entity throughout one clip name", oneLongName(5000000),
         "text values expands to more than 1048576 characters"},
        // A document type holds what an edit uses, internal entities, and
        // nothing else: each of the rest is refused before Qt's reader
        // keeps it. A default name of 20,000 references (60 KB) for each of
        // 2,000 clip items that name none, 1.9 billion characters.
        {"a default attribute value for every clip", defaultNames(20000, 2000),
         "The document declares attribute lists, which an edit does not use; the document was not read."},
        {"a default id", defaultNames(2, 1), "declares attribute lists"},
        {"attribute lists on every tag", attributeLists(20000, 200000), "declares attribute lists"},
        // 10,000 references to a parameter entity of declarations; 200 of
        // them referenced 100,000 times (404 KB).
        {"parameter entities", hostile("edit-parameter-entities-43kb.xml"),
         "The document declares parameter entities, which an edit does not use; the document was not read."},
        {"parameter entities by the hundred thousand", parameterEntities(200, 100000),
         "declares parameter entities"},
        {"a parameter entity's reference", oneClipEdit("%p;\n", "c"), "declares parameter entities"},
        {"a parameter entity in an entity's value", oneClipEdit("<!ENTITY a \"%p;\">\n", "&a;"),
         "declares parameter entities"},
        {"notations", notations(100000), "The document declares notations, which an edit does not use;"},
        {"element types", oneClipEdit("<!ELEMENT xmeml ANY>\n", "c"), "declares element types"},
        {"external entities", oneClipEdit("<!ENTITY a SYSTEM \"a.xml\">\n", "&a;"), "declares external entities"},
        {"a processing instruction in the document type", oneClipEdit("<?x y?>\n", "c"),
         "declares processing instructions in its document type"},
        // The body's shape, each bound passed before Qt's reader keeps or
        // compares more than it.
        {"attributes by the twenty thousand", hostile("edit-attributes-20000-189kb.xml"),
         "An element of the document carries more than 128 attributes; the document was not read."},
        {"attributes by the hundred thousand", manyAttributes(100000), "carries more than 128 attributes"},
        {"one attribute too many", manyAttributes(FinalCutPro7Utils::kMaxAttributes + 1),
         "carries more than 128 attributes"},
        {"attributes in an entity",
         oneClipEdit("<!ENTITY a \"<b" + attributes(FinalCutPro7Utils::kMaxAttributes + 1, '\'') + "/>\">\n", "&a;"),
         "carries more than 128 attributes"},
        {"namespace declarations", namespaces(10000, 100000),
         "The document has more than 64 namespace declarations in scope at once; the document was not read."},
        // All on one element: too many attributes first.
        {"namespace declarations on one element", namespaces(10000, 400000, 10000),
         "carries more than 128 attributes"},
        {"one namespace declaration too many", namespaces(FinalCutPro7Utils::kMaxNamespaceDeclarations + 1, 1),
         "more than 64 namespace declarations in scope"},
        {"nesting by the million", nested(1000000),
         "The document's elements nest more than 1000 levels deep; the document was not read."},
        {"one level too deep", nested(FinalCutPro7Utils::kMaxElementDepth), "nest more than 1000 levels deep"},
        {"empty tracks by the million", emptyTracks(1000000),
         "The edit holds more than 10000 tracks; the document was not read."},
        {"one track too many", emptyTracks(FinalCutPro7Utils::kMaxTracks), "holds more than 10000 tracks"},
        {"uuids by the million", manyUuids(1000000),
         "The edit holds more than 200000 uuids; the document was not read."},
        {"one uuid too many", manyUuids(FinalCutPro7Utils::kMaxUuids + 1), "holds more than 200000 uuids"},
        // Qt's reader reads every element once, in the scan: those written
        // are counted before it reads any, those an entity brings as it
        // reads them.
        {"one element too many", manyElements(FinalCutPro7Utils::kMaxElements + 1),
         "The document holds more than 2500000 elements; the document was not read."},
        {"elements from an entity",
         "<?xml version=\"1.0\"?>\n<!DOCTYPE xmeml [\n<!ENTITY e \"" + QByteArray("<a/>").repeated(12) +
             "\">\n]>\n<xmeml version=\"5\"><sequence><media><video><track><clipitem id=\"c\">" +
             QByteArray("<x>&e;</x>").repeated(FinalCutPro7Utils::kMaxElements / 13 + 1) +
             "</clipitem></track></video></media></sequence></xmeml>\n",
         "holds more than 2500000 elements", 3},
        // Qt's reader's cost is per attribute and per prefixed name.
        {"one attribute too many in the document",
         // Two on the edit and the clip, then 100 each and 99: one over.
         "<?xml version=\"1.0\"?>\n<xmeml version=\"5\"><sequence><media><video><track><clipitem id=\"c\">"
         "<name>c</name>" +
             ("<a" + attributes(100) + "/>").repeated(FinalCutPro7Utils::kMaxDocumentAttributes / 100 - 1) + "<a" +
             attributes(99) + "/></clipitem></track></video></media></sequence></xmeml>\n",
         "The document holds more than 500000 attributes; the document was not read."},
        // The declaration's name, then the elements: one over.
        {"one prefixed name too many", namespaces(1, FinalCutPro7Utils::kMaxPrefixedNames),
         "The document holds more than 250000 prefixed names; the document was not read."},
        // One document type, measured once: the generators' forms, and a
        // second that would bind nothing new.
        {"document types by the ten thousand", documentTypeRepeats(10000, 10000),
         "The document has more than one document type; the document was not read."},
        {"document types after a long entity", documentTypeRepeats(0, 10000, true), "more than one document type"},
        {"a second document type", documentTypeRepeats(1, 1), "more than one document type"},
        // Qt's reader opens every level of a chain at each reference: the
        // openings are counted over the whole document, within the depth.
        {"a deep chain referenced often", chainReferences(999, 100000),
         "The document's references expand more than 250000 entities in all; the document was not read."},
        {"a deep chain in 64 KB", hostile("edit-entity-chain-999-64kb.xml"), "expand more than 250000 entities"},
        {"one entity opened too many", chainReferences(999, int(FinalCutPro7Utils::kMaxEntityExpansions / 999) + 1),
         "expand more than 250000 entities"},
        // Tokens of their own, and references Qt's reader replaces itself,
        // written and brought by entities.
        {"processing instructions by the million", manyOf("<?a?>", 1000000),
         "The document holds more than 100000 comments, processing instructions and CDATA sections; the document "
         "was not read."},
        {"comments", manyOf("<!---->", FinalCutPro7Utils::kMaxOtherMarkup), "comments, processing instructions"},
        {"CDATA sections", manyOf("<![CDATA[]]>", FinalCutPro7Utils::kMaxOtherMarkup), "CDATA sections"},
        {"processing instructions from an entity",
         oneClipEdit("<!ENTITY pppp \"" + QByteArray("<?a?>").repeated(10) + "\">\n",
                     QByteArray("<x>&pppp;</x>").repeated(FinalCutPro7Utils::kMaxOtherMarkup / 10 + 1)),
         "comments, processing instructions and CDATA sections"},
        {"character references by the million", manyOf("&#65;", 2000000),
         "The document holds more than 1000000 character references; the document was not read."},
        {"predefined entities", manyOf("&amp;", int(FinalCutPro7Utils::kMaxCharacterReferences) + 1),
         "more than 1000000 character references"},
        {"character references from an entity",
         oneClipEdit("<!ENTITY " + QByteArray(30, 'a') + " \"" + QByteArray("&amp;").repeated(100) + "\">\n",
                     ("&" + QByteArray(30, 'a') + ";</name><name>").repeated(10001) + "c"),
         "more than 1000000 character references"},
        {"uuids from an entity",
         "<?xml version=\"1.0\"?>\n<!DOCTYPE xmeml [\n<!ENTITY u \"<uuid>u</uuid><uuid>u</uuid>\">\n]>\n"
         "<xmeml version=\"5\"><sequence><media><video><track><clipitem id=\"c\">" +
             QByteArray("<x>&u;</x>").repeated(FinalCutPro7Utils::kMaxUuids / 2 + 1) +
             "</clipitem></track></video></media></sequence></xmeml>\n",
         "holds more than 200000 uuids"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        ASSERT_FALSE(row.text.isEmpty());
        boxes.clear();
        if (g_customApplication->projectPanelManager())
            workspace.closeProject(false, false);
        writeRaw(row.text);
        // The import's reading of the file, in a child bounded to 64 MB
        // more than the test holds and to its seconds, refuses it with the
        // same message (the child keeps off the display the test shares).
        const BoundedChild::Outcome outcome = BoundedChild::run(64u << 20, row.seconds, [&] {
            QFile file(QString::fromStdString(media + "/edit.xml"));
            FinalCut7XML xml;
            if (!file.open(QIODevice::ReadOnly))
                return 2;
            const QString problem = FinalCutPro7Import::readEditXML(file, xml);
            // What Qt's reader read before its own fault stays in the model
            // (the import uses none of it); nothing of a bound's is kept.
            const bool qtsOwn = problem.startsWith("Qt's XML reader refused the file: ");
            return problem.contains(row.message) && (qtsOwn || xml.clips.empty()) ? 0 : 1;
        });
        EXPECT_TRUE(outcome.exited) << "stopped by signal " << outcome.signal;
        EXPECT_EQ(outcome.code, 0);
        FinalCutPro7Import::importXMLPanelSequence(&workspace);
        EXPECT_EQ(project(), nullptr);
        ASSERT_EQ(boxes.size(), 1u) << errorText().toStdString();
        EXPECT_TRUE(boxes[0].text.contains(row.message)) << boxes[0].text.toStdString();
        EXPECT_TRUE(boxes[0].text.contains("nothing was imported")) << boxes[0].text.toStdString();
        EXPECT_TRUE(boxes[0].text.contains(QRegularExpression("line [0-9]+, column [0-9]+")))
            << boxes[0].text.toStdString();
    }
    // Into an open project: the timing import changes nothing either.
    makeProject(2);
    workspace.setDialogRunner([this](QDialog& dialog) { return runDialog(dialog); });
    const std::vector<std::string> before = order();
    boxes.clear();
    writeRaw(whole.left(whole.size() - 40));
    answers = {QMessageBox::Yes};
    FinalCutPro7Import::importXMLPanelTiming(&workspace);
    EXPECT_EQ(order(), before);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_TRUE(boxes[1].text.contains("Premature end of document.")) << boxes[1].text.toStdString();
}

// Documents within every bound are read, and reading them costs little:
// no name is counted over the whole document, a chain as deep as the bound
// is measured without recursion, entities are measured in the document's
// own encoding, and an edit of 20,000 clips reads.
TEST_F(FinalCutPro7ImportTest, documentsWithinEveryBoundAreReadQuickly) {
    const QByteArray shot = "<clipitem id=\"c\"><name>shot.png</name><start>0</start><end>10</end><file id=\"f\">"
                            "<pathurl>file://localhost/m/shot.png</pathurl></file></clipitem>";
    const struct {
        const char* what;
        QByteArray text;
        QString name;
        size_t clips = 1;
        unsigned seconds = 1;
        size_t memory = 64u << 20;
    } rows[] = {
        {"10,000 entities declared", manyEntities(10000), "clip"},
        {"a chain 1000 levels deep", entityChain(999), "x"},
        {"one entity throughout a long name", oneLongName(20000), QString(20000 * 47, 'a')},
        {"an entity named in ISO-8859-1",
         longNameIn("ISO-8859-1", QString::fromUtf8("\u00e9"))
             .toLatin1()
             .replace(QByteArray("&\xe9;").repeated(22400), "&\xe9;&\xe9;"),
         QString(2 * 47, 'a')},
        {"UTF-16",
         encoded(longNameIn("UTF-16", "a").replace(QString("&a;").repeated(22400), "&a;"), QStringConverter::Utf16BE,
                 true),
         QString(47, 'a')},
        {"20,000 clips", manyClips(20000, shot), "shot.png", 20000, 2},
        // Encodings Qt's reader decodes itself: windows-1252 in any case,
        // UTF-16 without a mark in this machine's order, UTF-7 and
        // ISO-2022-JP as their decoders read them.
        {"windows-1252", namedIn("windows-1252", "Caf# % 1", QStringConverter::Latin1).replace('#', '\xe9').replace('%', '\x80'),
         QString::fromUtf8("Caf\u00e9 \u20ac 1")},
        {"WINDOWS-1252", namedIn("WINDOWS-1252", QString::fromUtf8("\u00e9t\u00e9"), QStringConverter::Latin1),
         QString::fromUtf8("\u00e9t\u00e9")},
        {"UTF-16 without a mark", namedIn("UTF-16", QString::fromUtf8("\u00e9t\u00e9 \u20ac"), QStringConverter::Utf16LE),
         QString::fromUtf8("\u00e9t\u00e9 \u20ac")},
        {"US-ASCII", namedIn("US-ASCII", "plain", QStringConverter::Utf8), "plain"},
        {"UTF-7", utf7References(2), QString(2 * 47, 'b')},
        {"one element at every bound",
         namespaces(FinalCutPro7Utils::kMaxNamespaceDeclarations, 1000)
             .replace("<p0:b/>", "<p0:b" + attributes(FinalCutPro7Utils::kMaxAttributes) + "/>"),
         "c"},
        // The document type as editors write it, with its external
        // identifier (not fetched), and a subset of entities and comments.
        {"a document type as editors write it",
         QByteArray("<?xml version=\"1.0\"?>\n<!DOCTYPE xmeml SYSTEM \"http://example.com/xmeml.dtd\">\n") +
             manyClips(1, "<clipitem><name>x</name></clipitem>").mid(22),
         "x"},
        {"entities with comments and markup",
         oneClipEdit("<!-- names -->\n<!ENTITY a \"&#233;t&#233;\">\n<!ENTITY b '&a;]>'>\n"
                     "<!ENTITY m \"&#60;b c='1'/>\">\n",
                     "&b;&m;"),
         QString::fromUtf8("\u00e9t\u00e9]>")},
        {"as deep as the bound", nested(FinalCutPro7Utils::kMaxElementDepth - 7), "c"},
        {"as many tracks as the bound", emptyTracks(FinalCutPro7Utils::kMaxTracks - 1), "c"},
        {"as many uuids as the bound", manyUuids(FinalCutPro7Utils::kMaxUuids), "c"},
        // The slowest kinds within the bounds (their times are the bench's
        // to measure; the limits here leave room for shared cores).
        {"as many elements as the bound", manyElements(FinalCutPro7Utils::kMaxElements), "c", 1, 3},
        {"as many entity openings as the bound",
         chainReferences(999, int(FinalCutPro7Utils::kMaxEntityExpansions / 999)),
         QString(int(FinalCutPro7Utils::kMaxEntityExpansions / 999), 'x')},
        {"as many character references as the bound",
         manyOf("&amp;", int(FinalCutPro7Utils::kMaxCharacterReferences)), "c"},
        {"as many processing instructions as the bound", manyOf("<?a?>", FinalCutPro7Utils::kMaxOtherMarkup - 1),
         "c"},
        {"a document type without a second", documentTypeRepeats(10000, 0), "A"},
        // Reading it holds the file, Qt's reader's copy of the long name
        // and the model's at once.
        {"every bound at once", everyBoundAtOnce(),
         QString(int(FinalCutPro7Utils::kMaxEntityExpansions / (FinalCutPro7Utils::kMaxEntityDepth - 1)), 'x'),
         size_t(FinalCutPro7Utils::kMaxClips), 4, 512u << 20},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        writeRaw(row.text);
        const BoundedChild::Outcome outcome = BoundedChild::run(row.memory, row.seconds, [&] {
            QFile file(QString::fromStdString(media + "/edit.xml"));
            FinalCut7XML xml;
            if (!file.open(QIODevice::ReadOnly))
                return 2;
            const QString problem = FinalCutPro7Import::readEditXML(file, xml);
            if (!problem.isEmpty()) {
                std::fprintf(stderr, "%s\n", qPrintable(problem));
                return 3;
            }
            return xml.clips.size() == row.clips && xml.clips.begin()->second->name == row.name ? 0 : 4;
        });
        EXPECT_TRUE(outcome.exited) << "stopped by signal " << outcome.signal;
        EXPECT_EQ(outcome.code, 0);
    }
}

// A read whose job was cancelled stops in its walks: the document check
// and the scan each look at the job's cancel flag as they go, so a large
// edit is not read to its end once the user gave it up.
TEST_F(FinalCutPro7ImportTest, aCancelledReadStopsInTheCheckAndInTheScan) {
    std::string items;
    for (int i = 0; i < 3000; ++i)
        items += still("s" + std::to_string(i) + ".png", std::to_string(i * 2), std::to_string(i * 2 + 2));
    const std::string text = "<?xml version=\"1.0\"?>\n<xmeml version=\"5\"><sequence id=\"s\"><name>Cut</name>"
                             "<media><video><track>" +
                             items + "</track></video></media></sequence></xmeml>\n";
    writeRaw(QByteArray::fromStdString(text));
    const QString path = QString::fromStdString(media + "/edit.xml");
    struct Row {
        const char* what;
        bool cancelled;
        bool scanOnly;
    };
    const Row rows[] = {
        {"read whole", false, false},
        {"cancelled, the whole read", true, false},
        {"cancelled, the scan alone", true, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        std::atomic<bool> flag{row.cancelled};
        const G3D::ReaderProcess::CancelScope scope(&flag);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        FinalCut7XML xml;
        QString problem;
        if (row.scanOnly) {
            QXmlStreamReaderPlus reader(&file);
            FinalCutPro7Utils::readFinalCut7XMLData(reader, xml, [] { return true; });
            problem = reader.errorString();
        } else {
            problem = FinalCutPro7Import::readEditXML(file, xml);
        }
        if (!row.cancelled) {
            EXPECT_TRUE(problem.isEmpty()) << problem.toStdString();
            EXPECT_EQ(xml.clips.size(), 3000u);
        } else {
            EXPECT_TRUE(problem.startsWith("The read was cancelled.")) << problem.toStdString();
            EXPECT_LT(xml.clips.size(), 3000u);
        }
    }
}

// One still used many times: short names with a number, and every panel
// saved with its image.
TEST_F(FinalCutPro7ImportTest, aStillUsedManyTimesGivesShortUniqueNamesAndEveryPanelIsSaved) {
    QImage slate(32, 16, QImage::Format_ARGB32);
    slate.fill(QColor(200, 10, 20));
    ASSERT_TRUE(slate.save(QString::fromStdString(media + "/slate.png")));
    std::string items;
    for (int i = 0; i < 60; ++i)
        items += still("slate.png", std::to_string(i * 2), std::to_string(i * 2 + 2));
    writeRaw(sequenceXml("<rate><timebase>25</timebase></rate>",
                         "<format><samplecharacteristics><width>32</width><height>16</height>"
                         "</samplecharacteristics></format>",
                         items));
    FinalCutPro7Import::importXMLPanelSequence(&workspace);
    ASSERT_NE(project(), nullptr);
    EXPECT_TRUE(errorText().isEmpty()) << errorText().toStdString();
    ASSERT_EQ(project()->panelCount(), 60u);
    EXPECT_EQ(project()->panel(size_t(0))->name(), "slate");
    EXPECT_EQ(project()->panel(size_t(1))->name(), "slate_2");
    EXPECT_EQ(project()->panel(size_t(59))->name(), "slate_60");
    EXPECT_EQ(panelFiles().size(), 60);
    std::string errors;
    for (size_t i = 0; i < 60; i += 19) {
        SCOPED_TRACE(i);
        std::shared_ptr<Panel> panel = project()->panel(i);
        ASSERT_NE(manager()->loadPanel(panel->uuid(), true, false, errors), nullptr) << errors;
        const uint8_t* pixel = panel->canvas()->getLayer(0)->getPixel(16, 8);
        ASSERT_NE(pixel, nullptr);
        EXPECT_NEAR(pixel[0], 200, 1);
        // Its preview, drawn during the import, shows the slate.
        const std::shared_ptr<SimpleImage> preview = panel->previewImageCompressed();
        ASSERT_TRUE(preview && preview->data);
        SimpleImage decoded(preview->data, size_t(preview->size), preview->width, preview->height);
        ASSERT_TRUE(decoded.decompressJPEG());
        const uint8_t* centre = decoded.data + (size_t(decoded.height / 2) * size_t(decoded.width) +
                                                size_t(decoded.width / 2)) * 4;
        EXPECT_NEAR(centre[0], 200, 6);
        EXPECT_NEAR(centre[1], 10, 6);
        EXPECT_NEAR(centre[2], 20, 6);
    }

    FinalCutPro7Import::PanelNames names;
    EXPECT_EQ(names.take("a"), "a");
    EXPECT_EQ(names.take("a"), "a_2");
    EXPECT_EQ(names.take("a_2"), "a_2_2");
    EXPECT_EQ(names.take("a"), "a_3");
    // Names that make one file name are told apart.
    EXPECT_EQ(names.take("b/c"), "b/c");
    EXPECT_NE(names.take("b_c"), "b_c");
    const std::string longName(300, 'x');
    EXPECT_EQ(names.take(longName).size(), FinalCutPro7Import::PanelNames::kMaxBaseBytes);
    EXPECT_EQ(names.take(longName), std::string(FinalCutPro7Import::PanelNames::kMaxBaseBytes, 'x') + "_2");
}

// An edit of several batches: every panel in its place with its length,
// every image saved, and the issues of later batches reported in clip order.
TEST_F(FinalCutPro7ImportTest, anEditOfManyBatchesKeepsItsOrderAndReportsInClipOrder) {
    QImage slate(32, 16, QImage::Format_ARGB32);
    slate.fill(QColor(10, 200, 20));
    ASSERT_TRUE(slate.save(QString::fromStdString(media + "/slate.png")));
    // More clips than a batch of small canvases takes, twice over.
    constexpr int kClips = 600;
    std::string items;
    std::vector<std::pair<std::string, int>> expected;
    for (int i = 0; i < kClips; ++i) {
        const bool gone = i == 100 || i == 540;
        const std::string name = gone ? "gone" + std::to_string(i) + ".png" : "slate.png";
        items += still(name, std::to_string(i * 2), std::to_string(i * 2 + 1 + i % 3));
        expected.emplace_back(gone     ? "gone" + std::to_string(i)
                              : i == 0 ? "slate"
                                       : "slate_" + std::to_string(i + 1 - (i > 100) - (i > 540)),
                              1 + i % 3);
    }
    writeRaw(sequenceXml("<rate><timebase>25</timebase></rate>",
                         "<format><samplecharacteristics><width>32</width><height>16</height>"
                         "</samplecharacteristics></format>",
                         items));
    FinalCutPro7Import::importXMLPanelSequence(&workspace);
    ASSERT_NE(project(), nullptr);
    // The panels saved and closed on the way are not left in the list of
    // loaded panels, which the manager trims by walking it.
    size_t listedClosed = 0;
    for (const auto& panel : manager()->openPanels())
        if (!panel->canvasLoaded() && !panel->stageLoaded())
            ++listedClosed;
    EXPECT_EQ(listedClosed, 0u) << "of " << manager()->openPanels().size() << " listed as loaded";
    const std::string text = errorText().toStdString();
    const size_t first = text.find("Image not found: \"gone100\"");
    const size_t second = text.find("Image not found: \"gone540\"");
    ASSERT_NE(first, std::string::npos) << text;
    ASSERT_NE(second, std::string::npos) << text;
    EXPECT_LT(first, second);
    EXPECT_EQ(text.find("Save issue"), std::string::npos) << text;
    // A clip that ends before the next starts leaves a blank between them.
    std::vector<std::pair<std::string, int>> names;
    for (const auto& [name, frames] : timing())
        if (name.rfind("Blank Panel", 0) != 0)
            names.emplace_back(name, frames);
    EXPECT_EQ(names, expected);
    std::string errors;
    for (size_t i = 0; i < project()->panelCount(); i += 97) {
        SCOPED_TRACE(i);
        std::shared_ptr<Panel> panel = project()->panel(i);
        if (panel->name().rfind("slate", 0) != 0)
            continue;
        ASSERT_NE(manager()->loadPanel(panel->uuid(), true, false, errors), nullptr) << errors;
        const uint8_t* pixel = panel->canvas()->getLayer(0)->getPixel(16, 8);
        ASSERT_NE(pixel, nullptr);
        EXPECT_NEAR(pixel[1], 200, 1);
    }
    EXPECT_EQ(panelFiles().filter(QRegularExpression("^slate")).size(), kClips - 2);
}

// A full disk stops every panel file as it is written: each failure is one
// line naming its file and the system's reason, so the count the message
// gives is the count of panels, and nothing half-written is left.
TEST_F(FinalCutPro7ImportTest, anImportOntoAFullDiskNamesEachPanelFileAndItsReasonOnce) {
    // A still of noise: its panel file is far larger than the new project's.
    QImage noise(256, 256, QImage::Format_ARGB32);
    unsigned seed = 7;
    for (int y = 0; y < noise.height(); ++y)
        for (int x = 0; x < noise.width(); ++x)
            noise.setPixel(x, y, 0xff000000u | ((seed = seed * 1103515245u + 12345u) >> 8));
    ASSERT_TRUE(noise.save(QString::fromStdString(media + "/noise.png")));
    constexpr int kClips = 24;
    std::string items;
    for (int i = 0; i < kClips; ++i)
        items += still("noise.png", std::to_string(i * 2), std::to_string(i * 2 + 2));
    writeRaw(sequenceXml("<rate><timebase>25</timebase></rate>",
                         "<format><samplecharacteristics><width>512</width><height>512</height>"
                         "</samplecharacteristics></format>",
                         items));
    {
        FileSizeLimit full(64 << 10);
        ASSERT_TRUE(full.set());
        FinalCutPro7Import::importXMLPanelSequence(&workspace);
    }
    ASSERT_NE(project(), nullptr);
    const auto box = std::find_if(boxes.begin(), boxes.end(), [](const TestWorkspaceWidget::Box& shown) {
        return shown.text == "The following issues occurred during media importing:";
    });
    ASSERT_NE(box, boxes.end()) << errorText().toStdString();
    EXPECT_EQ(box->informativeText, QStringLiteral("%1 errors were encountered.").arg(kClips));
    const std::string start = "Save issue: \"Error occurred saving Panel file to disk. '" + manager()->panelFolder();
    const std::string end = "': File too large.\".";
    const QStringList lines = box->detailedText.split('\n', Qt::SkipEmptyParts);
    EXPECT_EQ(lines.size(), kClips) << box->detailedText.toStdString();
    for (const QString& shown : lines) {
        const std::string line = shown.toStdString();
        EXPECT_EQ(line.rfind(start, 0), 0u) << line;
        EXPECT_GT(line.size(), start.size() + end.size()) << line;
        EXPECT_EQ(line.substr(line.size() - std::min(line.size(), end.size())), end) << line;
    }
    EXPECT_TRUE(panelFiles().filter(QRegularExpression("^noise")).isEmpty()) << panelFiles().join(' ').toStdString();
}

namespace {

uint32_t crc32Of(const QByteArray& bytes) {
    uint32_t crc = 0xFFFFFFFFu;
    for (char c : bytes) {
        crc ^= uint8_t(c);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

QByteArray bigEndian(uint32_t value) {
    const char bytes[4] = {char(value >> 24), char(value >> 16), char(value >> 8), char(value)};
    return QByteArray(bytes, 4);
}

QByteArray chunk(const char* type, const QByteArray& data) {
    const QByteArray body = QByteArray(type) + data;
    return bigEndian(uint32_t(data.size())) + body + bigEndian(crc32Of(body));
}

} // namespace

// An image beyond what the canvas takes is refused from its header, with
// the canvas import's words, and its clip keeps its place; an image where
// the edit says it is needs no search.
TEST_F(FinalCutPro7ImportTest, imageSizeIsCheckedBeforeDecodingAndThePathurlComesFirst) {
    // A PNG header declaring 20,000 x 20,000 pixels and no pixel data.
    const QByteArray header = bigEndian(20000) + bigEndian(20000) + QByteArray("\x08\x06\x00\x00\x00", 5);
    const QByteArray png = QByteArray("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header) + chunk("IEND", {});
    QFile file(QString::fromStdString(media + "/huge.png"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(png);
    file.close();
    // Away from the edit's folder, where only its pathurl finds it.
    const std::string away = folder.path().toStdString() + "/away";
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(away)));
    QImage pixels(8, 4, QImage::Format_ARGB32);
    pixels.fill(Qt::white);
    ASSERT_TRUE(pixels.save(QString::fromStdString(away + "/there.png")));
    const std::string there = "<clipitem><name>there.png</name><start>7</start><end>12</end><file><pathurl>"
                              "file://localhost" +
                              away + "/there.png</pathurl></file></clipitem>";
    writeRaw(sequenceXml("<rate><timebase>25</timebase></rate>", "<format/>", still("huge.png", "0", "7") + there));
    FinalCutPro7Import::importXMLPanelSequence(&workspace);
    ASSERT_NE(project(), nullptr);
    EXPECT_EQ(timing(), (Timing{{"huge", 7}, {"there", 5}}));
    EXPECT_TRUE(errorText().contains(
        QString::fromStdString("The picture declares 20000 x 20000 pixels, more than the 268435456 that can be read: " +
                               media + "/huge.png")))
        << errorText().toStdString();
    EXPECT_FALSE(errorText().contains("could not be found")) << errorText().toStdString();
    EXPECT_FALSE(errorText().contains("there")) << errorText().toStdString();
}

// The hostile pictures as stills: each refused with its reason, its clip
// keeping its place as a plain panel, and the small one placed. (A .j2k
// file is no still of an edit, whatever it holds.)
TEST_F(FinalCutPro7ImportTest, hostileStillsAreRefusedWithTheirReasonOrPlacedSmall) {
    std::string items;
    int at = 0;
    size_t stills = 0;
    for (const HostilePictures::Case& c : HostilePictures::cases()) {
        if (c.file.ends_with(".j2k"))
            continue;
        ++stills;
        ASSERT_TRUE(QFile::copy(QString::fromStdString(HostilePictures::path(c.file)),
                                QString::fromStdString(media + "/" + c.file)));
        items += still(c.file, std::to_string(at), std::to_string(at + 5));
        at += 5;
    }
    writeRaw(sequenceXml("<rate><timebase>25</timebase></rate>", "<format/>", items));
    FinalCutPro7Import::importXMLPanelSequence(&workspace);
    ASSERT_NE(project(), nullptr);
    ASSERT_EQ(project()->panelCount(), stills);
    const QString text = errorText();
    for (const HostilePictures::Case& c : HostilePictures::cases()) {
        if (c.file.ends_with(".j2k") || c.width != 0)
            continue;
        // Each refused with its own line.
        EXPECT_TRUE(text.contains(QString::fromStdString(c.message))) << c.message << "\n" << text.toStdString();
    }
    // The 8 x 8 picture is the first panel's layer.
    std::shared_ptr<Panel> first = project()->panel(0);
    std::string errors;
    ASSERT_NE(manager()->loadPanel(first->uuid(), true, false, errors), nullptr) << errors;
    std::shared_ptr<Layer> layer = first->canvas() ? first->canvas()->getLayer(0) : nullptr;
    ASSERT_NE(layer, nullptr);
    EXPECT_FALSE(layer->boundingBox().isEmpty());
}

// Damaged PSD stills, each made from the bytes that broke FreeImage's PSD
// decoder or cut short, leave plain panels with a message; the hostile PSD
// under its own name is read from its merged picture, its thumbnail unread.
TEST_F(FinalCutPro7ImportTest, damagedPsdStillsLeavePlainPanels) {
    auto fixture = [](const std::string& file, qsizetype skip) {
        QFile in(QString::fromStdString(file));
        return in.open(QIODevice::ReadOnly) ? in.readAll().mid(skip) : QByteArray();
    };
    const std::string seeds = std::string(QUARVEL_SOURCE_DIR) + "/tests/fuzz/seeds/ImageDecodeFuzz/";
    const QByteArray thumbnail = fixture(HostilePictures::path("picture-psd-named-png-thumbnail-243b.png"), 0);
    ASSERT_FALSE(thumbnail.isEmpty());
    const std::vector<std::pair<std::string, QByteArray>> stills = {
        {"thumbnail.psd", thumbnail},
        {"channels.psd", fixture(seeds + "psd-channels-overflow", 1)},
        {"layers.psd", fixture(seeds + "psd-layers-negative-memset", 1)},
        {"cut.psd", thumbnail.left(40)},
    };
    std::string items;
    int at = 0;
    for (const auto& [name, bytes] : stills) {
        ASSERT_FALSE(bytes.isEmpty()) << name;
        QFile out(QString::fromStdString(media + "/" + name));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
        out.close();
        items += still(name, std::to_string(at), std::to_string(at + 5));
        at += 5;
    }
    writeRaw(sequenceXml("<rate><timebase>25</timebase></rate>", "<format/>", items));
    FinalCutPro7Import::importXMLPanelSequence(&workspace);
    ASSERT_NE(project(), nullptr);
    ASSERT_EQ(project()->panelCount(), 4u);
    const QString text = errorText();
    EXPECT_FALSE(text.contains("\"thumbnail\"")) << text.toStdString();
    // Each says why, with its file.
    for (const std::string why : {"channels.psd: it is a PSD picture of 256 bits per channel; only 8-bit PSD "
                                  "pictures are read; it was not read.",
                                  "layers.psd: its merged picture is damaged; it was not read.",
                                  "cut.psd: it is cut short; it was not read."})
        EXPECT_TRUE(text.contains(QString::fromStdString(media + "/" + why))) << why << "\n" << text.toStdString();
    EXPECT_FALSE(text.contains("Image not in recognisable format")) << text.toStdString();
}

// Times from outside are bounded before any arithmetic: a sum of clip
// lengths past 32 bits and a timebase whose double overflows.
TEST_F(FinalCutPro7ImportTest, outsideTimesAreBoundedBeforeArithmetic) {
    writeImage("a.png", 8, 4);
    writeImage("b.png", 8, 4);
    writeRaw(sequenceXml("<rate><timebase>25</timebase></rate>", "<format/>",
                         still("a.png", "0", "2000000000") + still("b.png", "2000000000", "2147483647")));
    FinalCutPro7Import::importXMLPanelSequence(&workspace);
    ASSERT_NE(project(), nullptr);
    ASSERT_EQ(project()->panelCount(), 2u);
    const std::deque<int32_t>& ends = project()->settings()->timingPanelDurationsList();
    ASSERT_EQ(ends.size(), 2u);
    EXPECT_GE(ends[1], ends[0]);
    EXPECT_GT(ends[0], 0);

    makeProject(2);
    workspace.setDialogRunner([this](QDialog& dialog) { return runDialog(dialog); });
    const std::vector<std::string> before = order();
    boxes.clear();
    writeRaw(sequenceXml("",
                         "<format><samplecharacteristics><rate><timebase>2000000000</timebase></rate>"
                         "</samplecharacteristics></format>",
                         still("a.png", "0", "10")));
    FinalCutPro7Import::importXMLPanelTiming(&workspace);
    EXPECT_EQ(order(), before);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_TRUE(boxes[1].text.contains("frame rate")) << boxes[1].text.toStdString();
    EXPECT_EQ(project()->settings()->framesPerSecond(), 24);

    EXPECT_EQ(FinalCutPro7Utils::toFrames("99999999999999999999999"), FinalCutPro7Utils::kMaxFrames);
    EXPECT_EQ(FinalCutPro7Utils::toFrames("-99999999999999999999999"), -FinalCutPro7Utils::kMaxFrames);
    EXPECT_EQ(FinalCutPro7Utils::toFrames("-1"), -1);
    EXPECT_EQ(FinalCutPro7Utils::toFrames("12x"), 0);
    EXPECT_EQ(FinalCutPro7Utils::toTimebase("2000000000"), 0);
    EXPECT_EQ(FinalCutPro7Utils::toTimebase("30"), 30);
}


namespace {

// A PNG whose header is sound and whose pixel data are no zlib stream: it
// passes every check before the decoder, which refuses it.
QByteArray damagedPng() {
    const QByteArray header = bigEndian(8) + bigEndian(8) + QByteArray("\x08\x06\x00\x00\x00", 5);
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header) +
           chunk("IDAT", QByteArray("not a zlib stream at all")) + chunk("IEND", {});
}

// Writes the PSD stills and psd-tools' composite of each as raw RGBA
// (<name>.rgba): a saved selection beside the colours, named by its alpha
// identifier as the editor writes it; the transparent form (a negative
// layer count, the merged colours blended with white); ImageMagick's
// transparent picture.
const char* const kPsdStills = R"PY(
import struct, subprocess, sys
from psd_tools import PSDImage
out = sys.argv[1]
W, H = 8, 6
def be(fmt, *v): return struct.pack('>' + fmt, *v)
def header(channels): return b'8BPS' + be('H', 1) + b'\0' * 6 + be('HIIHH', channels, H, W, 8, 3)
def section(b): return be('I', len(b)) + b
def resource(rid, data):
    return b'8BIM' + be('H', rid) + b'\0\0' + be('I', len(data)) + data + (b'\0' if len(data) % 2 else b'')
def plane(f): return bytes(f(x, y) % 256 for y in range(H) for x in range(W))
red = plane(lambda x, y: x * 30 + y * 5)
green = plane(lambda x, y: 200 - x * 20)
blue = plane(lambda x, y: y * 40 + 10)
selection = plane(lambda x, y: 0 if x < 4 else 255)
rows = [bytes([W - 1]) + p[y * W:(y + 1) * W] for p in (red, green, blue, selection) for y in range(H)]
packed = be('H', 1) + b''.join(be('H', len(r)) for r in rows) + b''.join(rows)
names = resource(1006, b'\x05Alpha') + resource(1053, be('I', 7))
open(out + '/selection.psd', 'wb').write(header(4) + section(b'') + section(names) + section(b'') + packed)
alpha = plane(lambda x, y: (x * 255) // (W - 1) if y % 2 == 0 else 255 - y * 30)
def over_white(c): return bytes((c[i] * alpha[i] + 255 * (255 - alpha[i]) + 127) // 255 for i in range(W * H))
record = (be('iiii', 0, 0, 0, 0) + be('H', 4) + b''.join(be('hI', c, 2) for c in (-1, 0, 1, 2)) +
          b'8BIMnorm' + bytes([255, 0, 8, 0]) + section(be('I', 0) + be('I', 0) + b'\0\0\0\0'))
info = be('h', -1) + record + be('H', 0) * 4
info += b'\0' * (len(info) % 2)
merged = be('H', 0) + over_white(red) + over_white(green) + over_white(blue) + alpha
open(out + '/transparent.psd', 'wb').write(header(4) + section(b'') + section(b'') +
                                           section(section(info) + be('I', 0)) + merged)
subprocess.run(['convert', '-size', '%dx%d' % (W, H), 'gradient:rgba(255,0,0,0.2)-rgba(0,0,255,0.9)', '-depth', '8',
                out + '/imagemagick.psd'], check=True)
for name in ('selection', 'transparent', 'imagemagick'):
    image = PSDImage.open(out + '/' + name + '.psd').composite().convert('RGBA')
    open(out + '/' + name + '.rgba', 'wb').write(image.tobytes())
)PY";

} // namespace

// PSD stills through the sequence import read as psd-tools reads them: a
// saved selection leaves the picture opaque, and the transparent form's
// colours come back from the white they were blended with.
TEST_F(FinalCutPro7ImportTest, psdStillsReadAsAnOutsideReaderReadsThem) {
    if (std::system("/usr/bin/python3 -c 'import psd_tools' >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "psd-tools is not installed";
    const std::string script = media + "/stills.py";
    {
        std::ofstream(script) << kPsdStills;
    }
    ASSERT_EQ(std::system(("/usr/bin/python3 '" + script + "' '" + media + "'").c_str()), 0);
    const std::vector<std::string> stills = {"selection", "transparent", "imagemagick"};
    std::vector<XmlClip> clips;
    int at = 0;
    for (const std::string& name : stills) {
        clips.push_back({name + ".psd", at, at + 5, name + ".psd", ""});
        at += 5;
    }
    writeEdit(clips);
    FinalCutPro7Import::importXMLPanelSequence(&workspace);
    ASSERT_NE(project(), nullptr);
    ASSERT_EQ(project()->panelCount(), stills.size());
    EXPECT_TRUE(errorText().isEmpty()) << errorText().toStdString();
    for (size_t i = 0; i < stills.size(); ++i) {
        SCOPED_TRACE(stills[i]);
        std::ifstream in(media + "/" + stills[i] + ".rgba", std::ios::binary);
        const std::vector<unsigned char> expected((std::istreambuf_iterator<char>(in)),
                                                  std::istreambuf_iterator<char>());
        ASSERT_EQ(expected.size(), 8u * 6u * 4u);
        std::shared_ptr<Panel> panel = project()->panel(i);
        std::string errors;
        ASSERT_NE(manager()->loadPanel(panel->uuid(), true, false, errors), nullptr) << errors;
        std::shared_ptr<Layer> layer = panel->canvas()->getLayer(0);
        ASSERT_NE(layer, nullptr);
        int opaque = 0;
        // Centred on the 32 x 16 canvas: x 12..19, y 5..10.
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 8; ++x) {
                const unsigned char* want = &expected[size_t(y * 8 + x) * 4];
                const uint8_t* got = layer->getPixel(12 + x, 5 + y);
                const int alpha = got ? got[3] : 0;
                EXPECT_NEAR(alpha, want[3], 1) << x << ", " << y;
                opaque += alpha == 255;
                if (!got || want[3] == 0)
                    continue;
                for (int c = 0; c < 3; ++c)
                    EXPECT_NEAR(int(got[c]), int(want[c]), 1) << x << ", " << y << " channel " << c;
            }
        // The selection's half is no transparency.
        if (stills[i] == "selection") {
            EXPECT_EQ(opaque, 48);
        }
    }
}

// A still of the sequence import that fails to decode keeps the import's
// line and gives the decoder's reason after it.
TEST_F(FinalCutPro7ImportTest, aSequenceStillThatFailsToDecodeSaysWhy) {
    QFile file(QString::fromStdString(media + "/damaged.png"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(damagedPng());
    file.close();
    writeEdit({{"damaged.png", 0, 5, "damaged.png", ""}});
    FinalCutPro7Import::importXMLPanelSequence(&workspace);
    ASSERT_NE(project(), nullptr);
    EXPECT_EQ(project()->panelCount(), 1u);
    const std::string path = media + "/damaged.png";
    EXPECT_TRUE(errorText().contains(QString::fromStdString("Image not in recognisable format: \"damaged\"")))
        << errorText().toStdString();
    const std::string lines = "\" -> \"" + path + "\".\nThe picture cannot be read: " + path;
    EXPECT_TRUE(errorText().contains(QString::fromStdString(lines))) << errorText().toStdString();
}

// The timing import's stills that are not read say why, each with its
// file, and their clips keep their place as plain panels.
TEST_F(FinalCutPro7ImportTest, theTimingImportSaysWhyAStillIsNotRead) {
    makeProject(2);
    workspace.setDialogRunner([this](QDialog& dialog) { return runDialog(dialog); });
    for (const auto& [name, bytes] : {std::pair{"damaged.png", damagedPng()},
                                      std::pair{"words.png", QByteArray("plain words, not pixels\n")}}) {
        QFile file(QString::fromStdString(media + "/" + name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    boxes.clear();
    writeRaw(sequenceXml("<rate><timebase>25</timebase></rate>", "<format/>",
                         still("damaged.png", "0", "5") + still("words.png", "5", "10")));
    FinalCutPro7Import::importXMLPanelTiming(&workspace);
    const QString text = errorText();
    // The import's own line, then the decoder's reason.
    EXPECT_TRUE(text.contains(QString::fromStdString("Image not in recognisable format: \"" + media +
                                                     "/damaged.png\".\nThe picture cannot be read: " + media +
                                                     "/damaged.png")))
        << text.toStdString();
    EXPECT_TRUE(text.contains("words.png is not a PNG picture; it was not read.")) << text.toStdString();
    EXPECT_FALSE(text.contains(QString::fromStdString("Image not in recognisable format: \"" + media + "/words.png")))
        << text.toStdString();
}

// The model a document reads into is dumped to the log within a stated
// bound: a track of many clips whose names are long (and one made of
// characters outside the basic plane) writes its first clips, every value
// cut, and the counts of what it leaves out.
TEST(FinalCutPro7ImportDump, AManyClipDocumentIsDumpedWithinItsBound) {
    const int clips = 300;
    const QString longName(3000, QChar(0x00e9));
    // One letter, then pairs: the cut falls between the halves of a pair.
    QString longest = "x";
    for (int i = 0; i < 2000; ++i)
        longest += QString::fromUcs4(U"\U0001F3AC");
    QString document = "<?xml version=\"1.0\"?><xmeml version=\"5\"><sequence id=\"seq\"><name>" + longName +
                       "</name><media><video><track>";
    for (int i = 0; i < clips; ++i)
        document += QString("<clipitem id=\"c%1\"><name>%2</name><start>%3</start><end>%4</end>"
                            "<itemhistory><uuid>U%5</uuid></itemhistory></clipitem>")
                        .arg(i)
                        .arg(i == 0 ? longest : longName)
                        .arg(i * 10)
                        .arg(i * 10 + 10)
                        .arg(i, 5, 10, QChar('0'));
    document += "</track></video></media></sequence></xmeml>";
    QBuffer file;
    file.setData(document.toUtf8());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));

    std::ostringstream log;
    std::ostream* const kept = out;
    out = &log;
    FinalCut7XML xml;
    const QString problem = FinalCutPro7Import::readEditXML(file, xml);
    out = kept;
    ASSERT_TRUE(problem.isEmpty()) << problem.toStdString();
    ASSERT_EQ(xml.clips.size(), size_t(clips));

    const std::string text = log.str();
    EXPECT_LE(text.size(), FinalCutPro7Utils::kDumpMaxBytes);
    // The read's full dump would be some 2.7 MB: the bound is what keeps it small.
    EXPECT_GT(size_t(clips) * longName.toUtf8().size(), 10 * FinalCutPro7Utils::kDumpMaxBytes);
    const std::string cut = QString(FinalCutPro7Utils::kDumpValueChars, QChar(0x00e9)).toStdString();
    EXPECT_NE(text.find("Project:\nseq\n" + cut + "... (3000 characters)\n"), std::string::npos);
    EXPECT_NE(text.find("0    U00000\n"), std::string::npos);
    EXPECT_NE(text.find("... 290 more clip uuids of 300\n"), std::string::npos);
    EXPECT_NE(text.find("... 290 more clips of 300\n"), std::string::npos);
    // Clips in uuid order: the first is dumped whole but its name, which is
    // cut before the pair that the cut would split.
    const std::string first = "name       " + longest.left(FinalCutPro7Utils::kDumpValueChars - 1).toStdString() +
                              "... (4001 characters)\ntimeStart  0\ntimeEnd    10\n";
    EXPECT_NE(text.find(first), std::string::npos);
    EXPECT_EQ(text.find("uuid       U00010\n"), std::string::npos) << "the eleventh clip is left out";
    EXPECT_NE(text.find("uuid       U00009\n"), std::string::npos);
    EXPECT_TRUE(QString::fromStdString(text).toUtf8() == QByteArray::fromStdString(text)) << "valid UTF-8 throughout";
}

} // namespace FinalCutPro7ImportTestCases
