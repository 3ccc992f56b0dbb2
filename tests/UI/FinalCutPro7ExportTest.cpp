// FinalCutPro7Export: edits read back by xmllint.

#include "UI/FinalCutPro7Export.h"

#include "FileSizeLimit.h"

#include "Core/Clip.h"
#include "Core/Panel.h"
#include "Core/Project.h"
#include "Core/ProjectSettings.h"
#include "Core/Track.h"
#include "UI/Palettes/TimelineEditRules.h"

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

namespace FinalCutPro7ExportTestCases {

namespace {

// The answer is the exit status of the shell's "command -v", whose output is thrown away. The name
// goes into the command unquoted, so it has to be one plain word such as xmllint.
bool haveTool(const std::string& name) {
    return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0;
}

// Runs a command and gives back what it prints. The parentheses make the redirection cover the
// whole command, so error messages never mix with the result. The exit status is not passed on: a
// command that fails and one that prints nothing both give an empty string.
std::string capture(const std::string& command) {
    std::string result;
    FILE* pipe = popen(("(" + command + ") 2>/dev/null").c_str(), "r");
    if (!pipe)
        return result;
    char chunk[65536];
    size_t got;
    // A read may fill just part of the buffer, so the count fread returns is what gets appended; 0
    // ends the loop at the end of the output.
    while ((got = fread(chunk, 1, sizeof(chunk), pipe)) > 0)
        result.append(chunk, got);
    // pclose also waits for the command to finish.
    pclose(pipe);
    return result;
}

// Keeps the shell from splitting a path at its spaces, as in "edit folder/Short Film.xml", and
// from acting on the brackets and parentheses of an XPath expression. The text must hold no single
// quote of its own.
std::string shellQuoted(const std::string& text) { return "'" + text + "'"; }

// Each test gets a fresh folder, project and image map. A test makes the edit's folder, adds
// panels and clips, picks the panels to export by giving their uuids an image name, calls write,
// and then questions the written file through xpath. Each question is a separate run of xmllint
// over the file on disk.
class FinalCutPro7ExportTest : public ::testing::Test {
protected:
    // A failed assertion or a skip in SetUp keeps the test's body from running, so the tests need
    // not check for the folder or the tool again.
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        if (!haveTool("xmllint"))
            GTEST_SKIP() << "xmllint (libxml2-utils) is needed to read the edits back";
        // The project's file name without its extension is what the tests expect as the sequence's
        // id.
        project.setCurrentFilePath(folder.filePath("Short Film.zqz").toStdString());
        // At 25 frames per second a frame is 40,000 microseconds; the clip times given in
        // microseconds below are worked out from this, for example 2,000,000 for frame 50.
        project.settings()->setFramesPerSecond(25);
    }

    // Panels "A", "B", ... with the given custom durations; each gets an image name.
    void addPanels(const std::vector<int>& durations) {
        // Names are a single letter counted from 'A', and the tests compare clip ids with them. A
        // second call would start at 'A' again.
        for (size_t i = 0; i < durations.size(); ++i) {
            auto panel = std::make_shared<Panel>(std::string(1, char('A' + i)), 64, 36, project.defaults());
            project.panels().push_back(panel);
            project.settings()->setCustomTimingPanelDuration(panel->uuid(), durations[i]);
            // uuids[i] belongs to the i-th panel added, which lets a test pick panels by index.
            // The image map is left alone here.
            uuids.push_back(panel->uuid());
        }
        // Called once after the loop, when the panels and their durations are in place.
        project.settings()->updateTimingPanelDurationsList();
    }

    // Places a clip on the track with the given index. The times are in microseconds: clipIn
    // counts from the start of the media, in and out from the start of the timeline.
    std::shared_ptr<Clip> addClip(size_t track, const std::string& label, const std::string& file, long long clipIn,
                                  long long in, long long out) {
        // Adds tracks until the index exists: asking for track 1 of a project without tracks makes
        // tracks 0 and 1.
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
        // Twenty seconds of media, 500 frames at 25 per second. The ranges the tests use end
        // within the first 6 seconds.
        clip->setDuration(20000000);
        // The project holds the clip itself; the track is given just its uuid.
        project.addClip(clip);
        project.tracks()[track]->addClip(clip->uuid());
        return clip;
    }

    // Writes to the same path each time, so in a test that exports in a loop xpath sees the latest
    // edit. The parent folder has to exist already.
    bool write(ProjectPlaybackType timing, bool video, bool audio, std::string& errors) {
        return FinalCutPro7Export::exportXMLSequence(project, path, images, timing, video, audio, errors);
    }

    // The value without the line end xmllint adds.
    std::string xpath(const std::string& expression) {
        // An expression that finds nothing, a missing file and a failed xmllint all come back as
        // an empty string, which then fails a comparison with an expected value.
        std::string value = capture("xmllint --xpath " + shellQuoted(expression) + " " + shellQuoted(path));
        if (!value.empty() && value.back() == '\n')
            value.pop_back();
        return value;
    }

    // QTemporaryDir deletes the folder and the edits in it when the test ends.
    QTemporaryDir folder;
    // Has to stay below folder: members are initialised in the order they are declared, and this
    // one is built from folder's path.
    std::string path = folder.filePath("edit folder/Short Film.xml").toStdString();
    Project project{64, 36};
    std::vector<std::string> uuids;
    // Panel uuid to image file name. A panel without an entry is left out of the exported video
    // track.
    std::map<std::string, std::string> images;
};

TEST_F(FinalCutPro7ExportTest, TheDocumentIsWellFormedXmemlWithTheSequenceFormat) {
    ASSERT_TRUE(QDir().mkpath(folder.filePath("edit folder")));
    addPanels({25, 25});
    // One of the two panels gets an image, so the sequence is expected to last 25 frames and not
    // 50.
    images[uuids[0]] = "A.png";
    std::string errors;
    ASSERT_TRUE(write(ProjectPlaybackTypeFixed, false, false, errors)) << errors;
    EXPECT_EQ(std::system(("xmllint --noout " + shellQuoted(path)).c_str()), 0);
    // The XML declaration and the document type are out of reach of an XPath expression, so the
    // first two lines are read as text.
    const std::string head = capture("head -2 " + shellQuoted(path));
    EXPECT_NE(head.find("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"), std::string::npos) << head;
    EXPECT_NE(head.find("<!DOCTYPE xmeml>"), std::string::npos) << head;
    EXPECT_EQ(xpath("string(/xmeml/@version)"), "5");
    EXPECT_EQ(xpath("string(/xmeml/sequence/@id)"), "Short Film");
    // The one exported panel's frames.
    EXPECT_EQ(xpath("string(/xmeml/sequence/duration)"), "25");
    // Fails if a brace or a lower-case hexadecimal letter is left in the uuid.
    EXPECT_EQ(xpath("string(/xmeml/sequence/uuid)").find_first_of("{}abcdef"), std::string::npos);
    EXPECT_EQ(xpath("string(/xmeml/sequence/media/video/format/samplecharacteristics/width)"), "64");
    EXPECT_EQ(xpath("string(/xmeml/sequence/media/ismasterclip)"), "FALSE");
    // Neither video nor audio asked for.
    EXPECT_EQ(xpath("count(//track)"), "0");
    EXPECT_EQ(xpath("count(//audio)"), "0");
}

TEST_F(FinalCutPro7ExportTest, EachExportedPanelKeepsItsOwnDurationEndToEndFromZero) {
    ASSERT_TRUE(QDir().mkpath(folder.filePath("edit folder")));
    // One row per export; starts and ends run parallel to exported. Taking panels 1 and 2 with
    // custom timing, panel 1 lasts 20 frames and stands at 0 to 20, panel 2 lasts 30 and stands at
    // 20 to 50. The values are strings because xpath returns text.
    const struct {
        ProjectPlaybackType timing;
        std::vector<int> exported;
        std::vector<std::string> starts, ends;
        const char* duration;
    } rows[] = {
        // The whole project: the sequence lasts every panel's frames.
        {ProjectPlaybackTypeFixed, {0, 1, 2, 3}, {"0", "25", "50", "75"}, {"25", "50", "75", "100"}, "100"},
        {ProjectPlaybackTypeCustom, {0, 1, 2, 3}, {"0", "10", "30", "60"}, {"10", "30", "60", "100"}, "100"},
        // A selection: its own panels' frames, and the sequence ends with
        // its last clip.
        {ProjectPlaybackTypeCustom, {1, 2}, {"0", "20"}, {"20", "50"}, "50"},
        {ProjectPlaybackTypeCustom, {0, 3}, {"0", "10"}, {"10", "50"}, "50"},
        {ProjectPlaybackTypeFixed, {2}, {"0"}, {"25"}, "25"},
        {ProjectPlaybackTypeFixed, {1, 3}, {"0", "25"}, {"25", "50"}, "50"},
    };
    addPanels({10, 20, 30, 40});
    // Fixed timing then gives each panel 25 frames whatever its custom duration. Four of them make
    // 100 frames, the same as 10 + 20 + 30 + 40, so the two whole-project rows differ in their cut
    // points and not in their length.
    project.settings()->setFixedPlaybackFrameInterval(25);
    for (const auto& row : rows) {
        // The map outlives the round: without this, panels of earlier rows would be exported
        // again.
        images.clear();
        for (int index : row.exported)
            images[uuids[index]] = "panel " + std::to_string(index) + ".png";
        std::string errors;
        ASSERT_TRUE(write(row.timing, true, false, errors)) << errors;
        EXPECT_EQ(xpath("count(//video/track/clipitem)"), std::to_string(row.exported.size()));
        EXPECT_EQ(xpath("string(/xmeml/sequence/duration)"), row.duration);
        for (size_t n = 0; n < row.exported.size(); ++n) {
            // XPath counts positions from 1, the rows from 0.
            const std::string item = "//video/track/clipitem[" + std::to_string(n + 1) + "]";
            EXPECT_EQ(xpath("string(" + item + "/start)"), row.starts[n]);
            EXPECT_EQ(xpath("string(" + item + "/end)"), row.ends[n]);
            EXPECT_EQ(xpath("string(" + item + "/@id)"), std::string(1, char('A' + row.exported[n])));
        }
    }
    // The image beside the edit, its folder's space encoded.
    const std::string url = xpath("string(//video/track/clipitem[1]/file/pathurl)");
    // The file is still the last row's, panels 1 and 3, so its first clip is panel 1. The
    // temporary folder's own path is encoded as well, with its slashes kept, since it may hold
    // characters that need it.
    EXPECT_EQ(url, "file://localhost" + QString(QUrl::toPercentEncoding(folder.path(), "/")).toStdString() +
                       "/edit%20folder/panel%201.png");
    EXPECT_EQ(xpath("string(//video/track/clipitem[1]/file/name)"), "panel 1.png");
}

// A selection's panels stand at the start of the sequence while its sounds
// keep their project frames: the sequence lasts to whichever clip ends last.
TEST_F(FinalCutPro7ExportTest, ASelectionWithSoundLastsToItsLastClip) {
    ASSERT_TRUE(QDir().mkpath(folder.filePath("edit folder")));
    // No fixed interval is set in this test, and the panels are expected to keep these lengths
    // under fixed timing.
    addPanels({25, 12, 37});
    // Frames 50 to 70 at 25 fps.
    addClip(0, "Sound", "/media/sound.wav", 0, 2000000, 2800000);
    // The duration is the larger of the panels' total and the sound's end. Panels 0 and 2 make 25
    // + 37 = 62 frames, so the sound's 70 counts; with panel 1 they make 74, which passes it.
    const struct {
        std::vector<int> exported;
        std::vector<std::string> starts, ends;
        const char* duration;
    } rows[] = {
        {{0}, {"0"}, {"25"}, "70"},
        {{2}, {"0"}, {"37"}, "70"},
        {{0, 2}, {"0", "25"}, {"25", "62"}, "70"},
        // Every panel: they outlast the sound.
        {{0, 1, 2}, {"0", "25", "37"}, {"25", "37", "74"}, "74"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.duration + std::string(" frames, ") + std::to_string(row.exported.size()) + " panels");
        images.clear();
        for (int index : row.exported)
            images[uuids[index]] = "panel " + std::to_string(index) + ".png";
        std::string errors;
        ASSERT_TRUE(write(ProjectPlaybackTypeFixed, true, true, errors)) << errors;
        ASSERT_EQ(std::system(("xmllint --noout " + shellQuoted(path)).c_str()), 0);
        EXPECT_EQ(xpath("string(/xmeml/sequence/duration)"), row.duration);
        ASSERT_EQ(xpath("count(//video/track/clipitem)"), std::to_string(row.exported.size()));
        for (size_t n = 0; n < row.exported.size(); ++n) {
            const std::string item = "//video/track/clipitem[" + std::to_string(n + 1) + "]";
            EXPECT_EQ(xpath("string(" + item + "/start)"), row.starts[n]);
            EXPECT_EQ(xpath("string(" + item + "/end)"), row.ends[n]);
        }
        // The sound where the project has it, whichever panels went out.
        EXPECT_EQ(xpath("string(//audio/track[1]/clipitem[1]/start)"), "50");
        EXPECT_EQ(xpath("string(//audio/track[1]/clipitem[1]/end)"), "70");
        // No clip ends after the sequence does.
        EXPECT_EQ(xpath("count(//clipitem[number(end) > number(/xmeml/sequence/duration)])"), "0");
    }
}

TEST_F(FinalCutPro7ExportTest, AudioClipsInFramesWithTheirMediaAndUses) {
    ASSERT_TRUE(QDir().mkpath(folder.filePath("edit folder")));
    addPanels({25});
    const std::string sound = "/media/My Sound.wav";
    const std::string dialogue = "/media/lines.wav";
    // In frames: the media is entered at 50, and 4,000,000 microseconds are 100 frames, so out is
    // 150. On the timeline the clip runs from 250 to 350.
    addClip(0, "Music", sound, 2000000, 10000000, 14000000);
    addClip(1, "Dialogue", dialogue, 0, 0, 39999);
    // The same label and media file a second time: the ids must be told apart by a number, and the
    // second clip must name the first as its master.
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
    // The media file is described once and referred to by its id after.
    EXPECT_EQ(xpath("string(" + first + "/file/@id)"), "Dialogue file");
    EXPECT_EQ(xpath("string(" + first + "/file/pathurl)"), "file://localhost/media/lines.wav");
    EXPECT_EQ(xpath("string(" + second + "/file/@id)"), "Dialogue file");
    // A reference is a file element with an id and no children.
    EXPECT_EQ(xpath("count(" + second + "/file/*)"), "0");
    // 39,999 microseconds is nearest to frame 1.
    EXPECT_EQ(xpath("string(" + first + "/end)"), "1");
    EXPECT_EQ(xpath("string(//audio/track[2]/outputchannelindex)"), "2");
    EXPECT_EQ(xpath("string(//audio/track[1]/enabled)"), "TRUE");
    EXPECT_EQ(xpath("string(//audio/filter/effect/effect/valuemax)"), "3.98109");
}

// Readers look elements up by id and stop at an empty filter: every id in
// the file is unique, each media file is described once, and no filter is
// written without its effect.
TEST_F(FinalCutPro7ExportTest, IdsAreUniqueAndNoFilterIsEmpty) {
    ASSERT_TRUE(QDir().mkpath(folder.filePath("edit folder")));
    addPanels({10, 20, 30});
    // A panel named like the project (the sequence's id), and two alike.
    project.panels()[0]->setName("Short Film");
    // The second panel is already called "B" by addPanels.
    project.panels()[2]->setName("B");
    images[uuids[0]] = "a.png";
    images[uuids[1]] = "b.png";
    // Two panels share one image, so the second clip must refer to the first one's file element.
    images[uuids[2]] = "b.png";
    addClip(0, "Dialogue", "/media/one.wav", 0, 0, 1000000);
    addClip(0, "Dialogue", "/media/two.wav", 0, 1000000, 2000000);
    // one.wav again, on another track: the reuse has to be noticed across tracks, while two.wav,
    // which has the same label, must stay a file of its own.
    addClip(1, "Dialogue", "/media/one.wav", 0, 2000000, 3000000);
    // A label that already looks like a numbered one, to collide with ids made by adding a number.
    addClip(1, "Dialogue 1", "/media/three.wav", 0, 3000000, 4000000);
    std::string errors;
    ASSERT_TRUE(write(ProjectPlaybackTypeCustom, true, true, errors)) << errors;
    EXPECT_EQ(std::system(("xmllint --noout " + shellQuoted(path)).c_str()), 0);

    EXPECT_EQ(xpath("count(//filter[not(effect)])"), "0");
    EXPECT_EQ(xpath("count(//filter)"), "1");
    const int withId = std::stoi(xpath("count(//*[@id])"));
    // The sequence, three panel clips with a file element each, and four sounds with a file
    // element each: 15.
    EXPECT_EQ(withId, 1 + 3 + 3 + 4 + 4);
    // No element shares its id with an element before it.
    EXPECT_EQ(xpath("count(//*[@id][@id = preceding::*/@id or @id = ancestor::*/@id])"),
              // The referring file elements repeat their file's id, nothing else does.
              xpath("count(//file[not(*)])"));
    // The second use of b.png and the second use of one.wav.
    EXPECT_EQ(xpath("count(//file[not(*)])"), "2");
    // The preceding axis leaves out ancestors, and the sequence is an ancestor of each clip, so a
    // clip repeating the sequence's id is found just through the ancestor axis.
    for (const char* element : {"sequence", "clipitem"})
        EXPECT_EQ(xpath(std::string("count(//") + element + "[@id = preceding::" + element + "/@id or @id = ancestor::*/@id])"),
                  "0")
            << element;
    EXPECT_EQ(xpath("count(//file[*][@id = preceding::file/@id])"), "0");
    // Every referring file element names a file described before it.
    EXPECT_EQ(xpath("count(//file[not(*)][not(@id = preceding::file[*]/@id)])"), "0");
    // The sequence keeps the plain name, so the panel of the same name gets the number.
    EXPECT_EQ(xpath("string(//video/track/clipitem[1]/@id)"), "Short Film-2");
    EXPECT_EQ(xpath("string(//video/track/clipitem[3]/file/@id)"), xpath("string(//video/track/clipitem[2]/file/@id)"));
    // The second use of one.wav names the first as its master clip.
    EXPECT_EQ(xpath("string(//audio/track[2]/clipitem[1]/masterclipid)"),
              xpath("string(//audio/track[1]/clipitem[1]/@id)"));
    EXPECT_NE(xpath("string(//audio/track[1]/clipitem[2]/masterclipid)"),
              xpath("string(//audio/track[1]/clipitem[1]/@id)"));
}

// A still's source range is its panel's length, as its place in the
// sequence is.
TEST_F(FinalCutPro7ExportTest, StillInAndOutSpanThePanel) {
    ASSERT_TRUE(QDir().mkpath(folder.filePath("edit folder")));
    // An ordinary length, one of 80 seconds and the shortest, a single frame.
    addPanels({10, 2000, 1});
    for (size_t i = 0; i < uuids.size(); ++i)
        images[uuids[i]] = "p" + std::to_string(i) + ".png";
    std::string errors;
    ASSERT_TRUE(write(ProjectPlaybackTypeCustom, true, false, errors)) << errors;
    for (int n = 1; n <= 3; ++n) {
        const std::string item = "//video/track/clipitem[" + std::to_string(n) + "]";
        const long long in = std::stoll(xpath("string(" + item + "/in)"));
        const long long out = std::stoll(xpath("string(" + item + "/out)"));
        const long long start = std::stoll(xpath("string(" + item + "/start)"));
        const long long end = std::stoll(xpath("string(" + item + "/end)"));
        EXPECT_EQ(out - in, end - start) << n;
        EXPECT_EQ(out - in, std::vector<int>({10, 2000, 1})[size_t(n - 1)]) << n;
        // The stated length of the media must reach at least as far as the range taken from it.
        EXPECT_LE(out, std::stoll(xpath("string(" + item + "/duration)"))) << n;
    }
}

// Audio dropped at a frame on the timeline is stored in truncated
// microseconds; the edit gives back the frame it was dropped at.
TEST_F(FinalCutPro7ExportTest, AudioDroppedAtEveryFrameIsWrittenAtThatFrame) {
    ASSERT_TRUE(QDir().mkpath(folder.filePath("edit folder")));
    addPanels({25});
    for (int fps : {24, 25, 30}) {
        SCOPED_TRACE(fps);
        project.settings()->setFramesPerSecond(fps);
        // Walks a copy of the list, because removeTrack changes the one in the project.
        for (const auto& track : std::vector<std::shared_ptr<Track>>(project.tracks().begin(), project.tracks().end()))
            project.removeTrack(track->uuid());
        for (int frame = 0; frame < 100; ++frame) {
            // A trim of (frame % 7) frames into the media, lasting 5 + frame % 11.
            const long long clipIn = TimelineEditRules::frameTime(frame % 7, fps);
            // At 24 frames per second frame 1 is stored as 41,666 microseconds, slightly less than
            // a whole frame. Rounding to the nearest frame gives 1 back; cutting off would give 0.
            const long long in = TimelineEditRules::frameTime(frame, fps);
            const long long out = TimelineEditRules::frameTime(frame + 5 + frame % 11, fps);
            addClip(0, "c" + std::to_string(frame), "/media/c.wav", clipIn, in, out);
        }
        std::string errors;
        ASSERT_TRUE(write(ProjectPlaybackTypeFixed, false, true, errors)) << errors;
        // One run of xmllint fetches the four values of all 100 clips, in document order and one
        // to a line. capture is used and not xpath, because the expected text keeps its last line
        // end.
        const std::string text =
            capture("xmllint --xpath " +
                    shellQuoted("//audio/track/clipitem/*[self::in or self::out or self::start or self::end]") + " " +
                    shellQuoted(path));
        std::string expected;
        for (int frame = 0; frame < 100; ++frame) {
            const int length = 5 + frame % 11;
            // For frame 12 the trim is 12 % 7 = 5 and the length 5 + 12 % 11 = 6, so the clip
            // reads in 5, out 11, start 12, end 18.
            expected += "<in>" + std::to_string(frame % 7) + "</in>\n<out>" + std::to_string(frame % 7 + length) +
                        "</out>\n<start>" + std::to_string(frame) + "</start>\n<end>" +
                        std::to_string(frame + length) + "</end>\n";
        }
        EXPECT_EQ(text, expected);
    }
}

TEST_F(FinalCutPro7ExportTest, AFileThatCannotBeCreatedFailsWithTheSystemsReason) {
    addPanels({25});
    // The order matters: the first row needs the edit's folder to be missing, and the second
    // creates it as the parent of the folder it makes at the temporary name.
    const struct {
        const char* name;
        // A folder made before the export, or none.
        std::string made;
        const char* reason;
    } rows[] = {
        {"no export folder", "", "No such file or directory"},
        {"a folder at the temporary name", path + ".temp", "Is a directory"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        if (!row.made.empty()) {
            ASSERT_TRUE(QDir().mkpath(QString::fromStdString(row.made)));
        }
        std::string errors;
        EXPECT_FALSE(write(ProjectPlaybackTypeFixed, true, false, errors));
        // The message names the edit's final path even when it is the temporary file that could
        // not be made.
        EXPECT_EQ(errors, "Could not create the Final Cut Pro XML file '" + path + "': " + row.reason + "\n");
        EXPECT_FALSE(QFile::exists(QString::fromStdString(path)));
    }
}

// A full disk (here: a file size limit) fails the edit with the system's
// reason, and neither the edit nor its temporary file is left behind.
TEST_F(FinalCutPro7ExportTest, AWriteThatFailsGivesTheSystemsReason) {
    ASSERT_TRUE(QDir().mkpath(folder.filePath("edit folder")));
    addPanels({25, 25, 25});
    for (const std::string& uuid : uuids)
        images[uuid] = "panel.png";
    std::string errors;
    {
        // 512 bytes are too few for this edit. The block ends the limit before the checks below,
        // so that it does not also cut short files the test program itself writes.
        FileSizeLimit limit(512);
        // Without the limit the export would succeed, and the failure expected next would say
        // nothing about a full disk.
        ASSERT_TRUE(limit.set());
        EXPECT_FALSE(write(ProjectPlaybackTypeCustom, true, true, errors));
    }
    EXPECT_EQ(errors, "Could not write the Final Cut Pro XML file '" + path + "': File too large\n");
    EXPECT_FALSE(QFile::exists(QString::fromStdString(path)));
    EXPECT_FALSE(QFile::exists(QString::fromStdString(path + ".temp")));
}

// Needs neither a project nor xmllint, so it stays outside the fixture and runs where the others
// are skipped.
TEST(FinalCutPro7ExportTexts, FramesUrlsAndUuids) {
    // Half a frame at 25 per second is 20,000 microseconds: just below it the time belongs to
    // frame 0, from there on to frame 1. Negative times also go to the nearest frame, as -39,999
    // does to -1.
    EXPECT_EQ(FinalCutPro7Export::frameOfTime(19999, 25), 0);
    EXPECT_EQ(FinalCutPro7Export::frameOfTime(20000, 25), 1);
    EXPECT_EQ(FinalCutPro7Export::frameOfTime(39999, 25), 1);
    EXPECT_EQ(FinalCutPro7Export::frameOfTime(-40000, 25), -1);
    EXPECT_EQ(FinalCutPro7Export::frameOfTime(-39999, 25), -1);
    // Multiplying this time by the rate would overflow 64 bits. At 1000 frames per second a frame
    // is 1000 microseconds, and 9223372036854775.807 rounds up to the value expected.
    EXPECT_EQ(FinalCutPro7Export::frameOfTime(INT64_MAX, 1000), 9223372036854776LL);
    // A rate of 0 gives frame 0 and no division by zero.
    EXPECT_EQ(FinalCutPro7Export::frameOfTime(1000000, 0), 0);
    EXPECT_EQ(FinalCutPro7Export::fileURL("/a b/c:d\\e~f.wav"), "file://localhost/a%20b/c:d\\e~f.wav");
    // A letter outside ASCII is written as its UTF-8 bytes, here two. "#" and "%" must be encoded,
    // or a reader would take them for the start of a fragment or of an escape.
    EXPECT_EQ(FinalCutPro7Export::fileURL("/é#%.wav"), "file://localhost/%C3%A9%23%25.wav");
    EXPECT_EQ(FinalCutPro7Export::upperUuid("{ab-cd}"), "AB-CD");
    EXPECT_EQ(FinalCutPro7Export::upperUuid("ab-cd"), "AB-CD");
}

} // namespace

} // namespace FinalCutPro7ExportTestCases
