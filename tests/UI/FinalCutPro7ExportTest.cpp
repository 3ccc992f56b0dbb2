// FinalCutPro7Export: edits read back by xmllint.

#include "UI/FinalCutPro7Export.h"

#include "Core/Clip.h"
#include "Core/Panel.h"
#include "Core/Project.h"
#include "Core/ProjectSettings.h"
#include "Core/Track.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QUrl>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

bool haveTool(const std::string& name) {
    return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0;
}

std::string capture(const std::string& command) {
    std::string result;
    FILE* pipe = popen(("(" + command + ") 2>/dev/null").c_str(), "r");
    if (!pipe)
        return result;
    char chunk[65536];
    size_t got;
    while ((got = fread(chunk, 1, sizeof(chunk), pipe)) > 0)
        result.append(chunk, got);
    pclose(pipe);
    return result;
}

std::string shellQuoted(const std::string& text) { return "'" + text + "'"; }

class FinalCutPro7ExportTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        if (!haveTool("xmllint"))
            GTEST_SKIP() << "xmllint (libxml2-utils) is needed to read the edits back";
        project.setCurrentFilePath(folder.filePath("Short Film.zqz").toStdString());
        project.settings()->setFramesPerSecond(25);
    }

    // Panels "A", "B", ... with the given custom durations; each gets an image name.
    void addPanels(const std::vector<int>& durations) {
        for (size_t i = 0; i < durations.size(); ++i) {
            auto panel = std::make_shared<Panel>(std::string(1, char('A' + i)), 64, 36, project.defaults());
            project.panels().push_back(panel);
            project.settings()->setCustomTimingPanelDuration(panel->uuid(), durations[i]);
            uuids.push_back(panel->uuid());
        }
        project.settings()->updateTimingPanelDurationsList();
    }

    std::shared_ptr<Clip> addClip(size_t track, const std::string& label, const std::string& file, long long clipIn,
                                  long long in, long long out) {
        while (project.tracks().size() <= track) {
            auto added = std::make_shared<Track>("Track");
            project.addTrack(added, -1);
        }
        auto clip = std::make_shared<Clip>("library", file);
        clip->setFullFilepath(file);
        clip->setLabel(label);
        clip->setClipIn(clipIn);
        clip->setTimelineIn(in);
        clip->setTimelineOut(out);
        clip->setDuration(20000000);
        project.addClip(clip);
        project.tracks()[track]->addClip(clip->uuid());
        return clip;
    }

    bool write(ProjectPlaybackType timing, bool video, bool audio, std::string& errors) {
        return FinalCutPro7Export::exportXMLSequence(project, path, images, timing, video, audio, errors);
    }

    // The value without the line end xmllint adds.
    std::string xpath(const std::string& expression) {
        std::string value = capture("xmllint --xpath " + shellQuoted(expression) + " " + shellQuoted(path));
        if (!value.empty() && value.back() == '\n')
            value.pop_back();
        return value;
    }

    QTemporaryDir folder;
    std::string path = folder.filePath("edit folder/Short Film.xml").toStdString();
    Project project{64, 36};
    std::vector<std::string> uuids;
    std::map<std::string, std::string> images;
};

TEST_F(FinalCutPro7ExportTest, TheDocumentIsWellFormedXmemlWithTheSequenceFormat) {
    ASSERT_TRUE(QDir().mkpath(folder.filePath("edit folder")));
    addPanels({25, 25});
    images[uuids[0]] = "A.png";
    std::string errors;
    ASSERT_TRUE(write(ProjectPlaybackTypeFixed, false, false, errors)) << errors;
    EXPECT_EQ(std::system(("xmllint --noout " + shellQuoted(path)).c_str()), 0);
    const std::string head = capture("head -2 " + shellQuoted(path));
    EXPECT_NE(head.find("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"), std::string::npos) << head;
    EXPECT_NE(head.find("<!DOCTYPE xmeml>"), std::string::npos) << head;
    EXPECT_EQ(xpath("string(/xmeml/@version)"), "5");
    EXPECT_EQ(xpath("string(/xmeml/sequence/@id)"), "Short Film");
    EXPECT_EQ(xpath("string(/xmeml/sequence/duration)"), "50");
    EXPECT_EQ(xpath("string(/xmeml/sequence/uuid)").find_first_of("{}abcdef"), std::string::npos);
    EXPECT_EQ(xpath("string(/xmeml/sequence/media/video/format/samplecharacteristics/width)"), "64");
    EXPECT_EQ(xpath("string(/xmeml/sequence/media/ismasterclip)"), "FALSE");
    // Neither video nor audio asked for.
    EXPECT_EQ(xpath("count(//track)"), "0");
    EXPECT_EQ(xpath("count(//audio)"), "0");
}

TEST_F(FinalCutPro7ExportTest, EachExportedPanelKeepsItsOwnDurationEndToEndFromZero) {
    ASSERT_TRUE(QDir().mkpath(folder.filePath("edit folder")));
    const struct {
        ProjectPlaybackType timing;
        std::vector<int> exported;
        std::vector<std::string> starts, ends;
        const char* duration;
    } rows[] = {
        {ProjectPlaybackTypeFixed, {0, 1, 2, 3}, {"0", "25", "50", "75"}, {"25", "50", "75", "100"}, "100"},
        // Only the second and third panel: their own 20 and 30 frames.
        {ProjectPlaybackTypeCustom, {1, 2}, {"0", "20"}, {"20", "50"}, "100"},
    };
    addPanels({10, 20, 30, 40});
    project.settings()->setFixedPlaybackFrameInterval(25);
    for (const auto& row : rows) {
        images.clear();
        for (int index : row.exported)
            images[uuids[index]] = "panel " + std::to_string(index) + ".png";
        std::string errors;
        ASSERT_TRUE(write(row.timing, true, false, errors)) << errors;
        EXPECT_EQ(xpath("count(//video/track/clipitem)"), std::to_string(row.exported.size()));
        EXPECT_EQ(xpath("string(/xmeml/sequence/duration)"), row.duration);
        for (size_t n = 0; n < row.exported.size(); ++n) {
            const std::string item = "//video/track/clipitem[" + std::to_string(n + 1) + "]";
            EXPECT_EQ(xpath("string(" + item + "/start)"), row.starts[n]);
            EXPECT_EQ(xpath("string(" + item + "/end)"), row.ends[n]);
            EXPECT_EQ(xpath("string(" + item + "/@id)"), std::string(1, char('A' + row.exported[n])));
        }
    }
    // The image beside the edit, its folder's space encoded.
    const std::string url = xpath("string(//video/track/clipitem[1]/file/pathurl)");
    EXPECT_EQ(url, "file://localhost" + QString(QUrl::toPercentEncoding(folder.path(), "/")).toStdString() +
                       "/edit%20folder/panel%201.png");
    EXPECT_EQ(xpath("string(//video/track/clipitem[1]/file/name)"), "panel 1.png");
}

TEST_F(FinalCutPro7ExportTest, AudioClipsInFramesWithTheirMediaAndUses) {
    ASSERT_TRUE(QDir().mkpath(folder.filePath("edit folder")));
    addPanels({25});
    const std::string sound = "/media/My Sound.wav";
    const std::string dialogue = "/media/lines.wav";
    addClip(0, "Music", sound, 2000000, 10000000, 14000000);
    addClip(1, "Dialogue", dialogue, 0, 0, 39999);
    addClip(1, "Dialogue", dialogue, 0, 1000000, 2000000);
    std::string errors;
    ASSERT_TRUE(write(ProjectPlaybackTypeFixed, true, true, errors)) << errors;
    EXPECT_EQ(std::system(("xmllint --noout " + shellQuoted(path)).c_str()), 0);

    const std::string music = "//audio/track[1]/clipitem[1]";
    EXPECT_EQ(xpath("string(" + music + "/in)"), "50");
    EXPECT_EQ(xpath("string(" + music + "/out)"), "150");
    EXPECT_EQ(xpath("string(" + music + "/start)"), "250");
    EXPECT_EQ(xpath("string(" + music + "/end)"), "350");
    EXPECT_EQ(xpath("string(" + music + "/file/name)"), "My Sound.wav");
    EXPECT_EQ(xpath("string(" + music + "/file/pathurl)"), "file://localhost/media/My%20Sound.wav");

    const std::string first = "//audio/track[2]/clipitem[1]";
    const std::string second = "//audio/track[2]/clipitem[2]";
    EXPECT_EQ(xpath("string(" + first + "/@id)"), "Dialogue-1");
    EXPECT_EQ(xpath("string(" + second + "/@id)"), "Dialogue-2");
    EXPECT_EQ(xpath("string(" + second + "/masterclipid)"), "Dialogue-1");
    EXPECT_EQ(xpath("string(" + second + "/file/@id)"), "Dialogue-2");
    // 39,999 microseconds is still frame 0.
    EXPECT_EQ(xpath("string(" + first + "/end)"), "0");
    EXPECT_EQ(xpath("string(//audio/track[2]/outputchannelindex)"), "2");
    EXPECT_EQ(xpath("string(//audio/track[1]/enabled)"), "TRUE");
    EXPECT_EQ(xpath("string(//audio/filter/effect/effect/valuemax)"), "3.98109");
}

TEST_F(FinalCutPro7ExportTest, AFileThatCannotBeCreatedFails) {
    addPanels({25});
    std::string errors;
    // The folder does not exist.
    EXPECT_FALSE(write(ProjectPlaybackTypeFixed, true, false, errors));
    EXPECT_EQ(errors, "Could not create the Final Cut Pro XML file '" + path + "'\n");
    EXPECT_FALSE(QFile::exists(QString::fromStdString(path)));
}

TEST(FinalCutPro7ExportTexts, FramesUrlsAndUuids) {
    EXPECT_EQ(FinalCutPro7Export::frameOfTime(39999, 25), 0);
    EXPECT_EQ(FinalCutPro7Export::frameOfTime(40000, 25), 1);
    EXPECT_EQ(FinalCutPro7Export::frameOfTime(-40000, 25), -1);
    EXPECT_EQ(FinalCutPro7Export::fileURL("/a b/c:d\\e~f.wav"), "file://localhost/a%20b/c:d\\e~f.wav");
    EXPECT_EQ(FinalCutPro7Export::fileURL("/é#%.wav"), "file://localhost/%C3%A9%23%25.wav");
    EXPECT_EQ(FinalCutPro7Export::upperUuid("{ab-cd}"), "AB-CD");
    EXPECT_EQ(FinalCutPro7Export::upperUuid("ab-cd"), "AB-CD");
}

} // namespace
