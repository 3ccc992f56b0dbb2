/*
 * Exports a project of three panels as an XML description and checks the result, mostly by
 * querying the file with the xmllint command, which has to be installed. SetUp gives the panels
 * different durations, from which the expected starts and ends follow. A test may alter the shared
 * settings before it runs the export job, and then reads values back through xpath. The last test
 * skips the job and calls the writing functions on a string, in the order that makes a whole
 * document.
 */
#include "UI/ProjectXMLUtils.h"

#include "PanelProjectFixture.h"
#include "Core/ProjectSettings.h"
#include "Core/Stage.h"
#include "Core/StageEntryCamera.h"
#include "UI/QExportProgressBarThread.h"
#include "UI/QXmlStreamWriterPlus.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

namespace ProjectXMLUtilsTestCases {

namespace fs = std::filesystem;

namespace {

// Returns what the command prints to standard output, or an empty string if it cannot be started.
// Error text arrives only if the command redirects it, and the exit status is dropped, so callers
// that want either ask for it in the command line.
std::string run(const std::string& command) {
    std::string output;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[512];
        size_t n;
        // The buffer has no terminator, hence the append by length; a count of 0 ends the loop.
        while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
            output.append(buffer, n);
        pclose(pipe);
    }
    return output;
}

class ProjectXMLUtilsTest : public PanelProjectFixture {
protected:
    void SetUp() override {
        PanelProjectFixture::SetUp();
        makeProject(3);
        std::shared_ptr<ProjectSettings> s = project()->settings();
        // Under this type the durations below place the panels end to end: the first runs from 0
        // to 25 and the second from 25 to 37. An end is the frame after the last, 25 + 12 = 37.
        s->setPlaybackType(ProjectPlaybackTypeCustom);
        s->setCustomTimingPanelDuration(uuid(0), 25);
        s->setCustomTimingPanelDuration(uuid(1), 12);
        s->setCustomTimingPanelDuration(uuid(2), 5);
        // The settings above are changes too. Without this, a test could not tell whether the
        // export itself marked the project as changed.
        project()->setChangedSinceSave(false);
        settings.parentDirectory = folder.path().toStdString();
        settings.directoryName = "out";
        settings.exportProjectXML = true;
        settings.projectXMLName = "description";
    }

    // Exports through the job and returns the file's path.
    std::string exportXML() {
        QExportProgressBarThread job(&workspace, settings);
        job.exec();
        // An ASSERT needs a void function, so a failed export is recorded here and the path is
        // returned regardless.
        EXPECT_TRUE(job.success()) << job.errors();
        return settings.exportFolder() + "/description.xml";
    }

    // The value of an XPath expression, without xmllint's line end.
    std::string xpath(const std::string& file, const std::string& path) {
        // Both parts stand in single quotes for the shell, so an expression must use double quotes
        // inside, as the material test does. Errors are merged into the output, so a failing
        // comparison shows xmllint's own message.
        std::string value = run("xmllint --xpath '" + path + "' '" + file + "' 2>&1");
        // Takes off one line end at most; an empty result must not reach back().
        if (!value.empty() && value.back() == '\n')
            value.pop_back();
        return value;
    }

    ExportSettings settings;
};

} // namespace

TEST_F(ProjectXMLUtilsTest, DescriptionIsWellFormedWithTimingsAndIds) {
    const std::string file = exportXML();
    // The echo prints the exit status after any complaint, so exactly "0" means both a zero status
    // and silence.
    EXPECT_EQ(run("xmllint --noout '" + file + "' 2>&1; echo $?"), "0\n");
    EXPECT_EQ(xpath(file, "string(/zqpxml/@version)"), "2");
    EXPECT_EQ(xpath(file, "string(/zqpxml/document/@id)"), "Story");
    // The second panel of 25 and 12 frames.
    EXPECT_EQ(xpath(file, "string(//panelTimings/panel[2]/start)"), "25");
    EXPECT_EQ(xpath(file, "string(//panelTimings/panel[2]/end)"), "37");
    EXPECT_EQ(xpath(file, "string(//panelTimings/panel[2]/duration)"), "12");
    EXPECT_EQ(xpath(file, "string(//animationSettings/playbackType)"), "Custom");
    // Ids without braces, in upper case; the stage has its cameras and the
    // default material.
    const std::string id = uuid(1).substr(1, uuid(1).size() - 2);
    // The first and last characters are cut off: "{ab-cd}" has 7 characters, and the 5 from index
    // 1 are "ab-cd".
    std::string upper = id;
    for (char& c : upper)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    // Makes sure that the id holds lower-case letters; otherwise the comparisons below would pass
    // without any conversion.
    EXPECT_NE(id, upper);
    EXPECT_EQ(xpath(file, "string(//panels/panel[2]/@id)"), upper);
    EXPECT_EQ(xpath(file, "string(//panelTimings/panel[2]/@id)"), upper);
    EXPECT_EQ(xpath(file, "count(//panels/panel)"), "3");
    EXPECT_EQ(xpath(file, "string(//panels/panel[1]/stage/entries/entry[1]/type)"), "Camera");
    // Five entries with 16 matrix elements each give 80. With another number of entries the
    // expected value becomes a text that no count can equal, so the failure names the cause.
    EXPECT_EQ(xpath(file, "count(//panels/panel[1]/stage/entries/entry/worldMatrix/*)"),
              xpath(file, "count(//panels/panel[1]/stage/entries/entry)") == "5" ? "80" : "not five cameras");
    EXPECT_EQ(xpath(file, "string(//panels/panel[1]/stage/materials/material[@id=\"default\"]/@id)"), "default");
    EXPECT_EQ(xpath(file, "string(//panels/panel[1]/canvas/width)"), "32");
    // Writing it changed nothing in the project.
    EXPECT_FALSE(project()->changedSinceSave());
    // The .temp neighbour of the file must not outlast the export.
    EXPECT_FALSE(fs::exists(file + ".temp"));
}

TEST_F(ProjectXMLUtilsTest, ExportingOnePanelStartsItWhereThePanelBeforeItEnds) {
    // Has to be set before the job is made from these settings.
    settings.panelRange = ExportPanelRange::Current;
    project()->setCurrentPanelUuid(uuid(1), false, true);
    project()->setChangedSinceSave(false);
    QExportProgressBarThread job(&workspace, settings);
    job.exec();
    const std::string file = settings.exportFolder() + "/description.xml";
    EXPECT_EQ(xpath(file, "count(//panelTimings/panel)"), "1");
    // The start is counted over the whole project, not over the exported range: the first panel's
    // 25 frames count though it is not in the file.
    EXPECT_EQ(xpath(file, "string(//panelTimings/panel/start)"), "25");
    EXPECT_EQ(xpath(file, "count(//panels/panel)"), "1");
    // Durations of every panel, exported or not.
    EXPECT_EQ(xpath(file, "count(//customTimingPanelDurations/panel)"), "3");
}

TEST_F(ProjectXMLUtilsTest, IdAndLibraryForms) {
    // idForm strips the braces and raises the case. libraryForm does the same to a braced id but
    // passes a plain word or an empty text through unchanged.
    EXPECT_EQ(ProjectXMLUtils::idForm("{ab-cd}"), "AB-CD");
    EXPECT_EQ(ProjectXMLUtils::libraryForm("{ab-cd}"), "AB-CD");
    EXPECT_EQ(ProjectXMLUtils::libraryForm("local"), "local");
    EXPECT_EQ(ProjectXMLUtils::libraryForm(""), "");
}

TEST_F(ProjectXMLUtilsTest, UnloadedStageAndMissingCurrentPanelWriteEmptyElements) {
    QString text;
    QXmlStreamWriterPlus writer(&text);
    std::shared_ptr<Panel> panel = project()->panel(size_t(2));
    manager()->unloadPanel(panel->uuid());
    // Stops the test if the panel kept its stage, since the check for an empty stage element would
    // then mean nothing.
    ASSERT_FALSE(panel->stageLoaded());
    // An empty uuid leaves the project without a current panel.
    project()->setCurrentPanelUuid(std::string(), false, true);
    // The calls share one writer and must run in this order for the text to begin with the
    // declaration and end with the closing root element.
    ProjectXMLUtils::exportProjectXMLPre(&workspace, writer, {});
    ProjectXMLUtils::exportProjectXMLPanel(&workspace, writer, panel);
    ProjectXMLUtils::exportProjectXMLPanel(&workspace, writer, nullptr);
    ProjectXMLUtils::exportProjectXMLPost(&workspace, writer);
    // Two forms of empty: a value that is an empty text has a start and an end tag, while the
    // absent stage is one self-closing element.
    EXPECT_TRUE(text.contains("<currentPanel></currentPanel>")) << text.toStdString();
    EXPECT_TRUE(text.contains("<stage/>")) << text.toStdString();
    EXPECT_TRUE(text.startsWith("<?xml version=\"1.0\"")) << text.left(60).toStdString();
    EXPECT_TRUE(text.contains("<!DOCTYPE zqpxml>"));
    EXPECT_TRUE(text.trimmed().endsWith("</zqpxml>"));
    // Seven in all. A null panel that still wrote its element would make it eight.
    EXPECT_EQ(text.count("<panel id="), 3 + 3 + 1) << "three timings, three durations, one panel";
}

} // namespace ProjectXMLUtilsTestCases
