// PDFUtils: storyboards read back by pdfinfo, pdftotext and pdfimages.

#include "UI/PDFUtils.h"

#include "Core/Canvas.h"
#include "Core/Layer.h"
#include "Core/Panel.h"
#include "Core/Project.h"
#include "Core/ProjectSettings.h"
#include "Core/SimpleImage.h"
#include "UI/ExportSettings.h"
#include "Viewport/CanvasBaseSettings.h"
#include "tests/Support/TestProgressIndicator.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace PDFUtilsTestCases {

namespace {

// Exports small in-memory projects through PDFUtils, then reads the written PDF back with
// poppler's command-line tools to compare page counts, texts and images. A fixture test first
// fills the project with addPanels, hands the returned uuids to write, and only then asks text,
// infoField or panelImages about the file at path. The project, path and progress are shared by
// these steps, so a test that exports several times clears the panels between rounds and resets
// progress if it counts it. Tests outside the fixture check the settings mapping and the picture
// scaler directly, without writing a PDF. Tool lookup relies on "command -v" exiting with 0 when
// the name is found.
bool haveTool(const std::string& name) {
    return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0;
}

// Returns what the command wrote to standard output. A failing command gives empty or partial text
// rather than an error, so callers notice it through the values they then miss.
std::string capture(const std::string& command) {
    std::string result;
    // The parentheses run the command in a subshell, so the redirection silences everything in it.
    FILE* pipe = popen(("(" + command + ") 2>/dev/null").c_str(), "r");
    if (!pipe)
        return result;
    char chunk[65536];
    size_t got;
    // Only the bytes actually read are appended, so a short last chunk adds no leftovers from the
    // buffer and binary output survives.
    while ((got = fread(chunk, 1, sizeof(chunk), pipe)) > 0)
        result.append(chunk, got);
    pclose(pipe);
    return result;
}

// Single quotes keep spaces and shell characters literal. The path itself must not contain a
// single quote, which would end the quoting early.
std::string shellQuoted(const std::string& path) { return "'" + path + "'"; }

// The value of one "Key:   value" line of pdfinfo.
std::string infoField(const std::string& info, const std::string& key) {
    std::istringstream lines(info);
    std::string line;
    // Searching backwards from position 0 matches only at the start of the line, and the added
    // colon keeps "Page" from matching "Pages:".
    while (std::getline(lines, line))
        if (line.rfind(key + ":", 0) == 0) {
            // Starting at key.size() + 1 steps over the colon, then over the padding: "Pages:
            // 23" gives "23". A key with nothing after it gives "", the same as a missing key.
            const size_t value = line.find_first_not_of(' ', key.size() + 1);
            return value == std::string::npos ? "" : line.substr(value);
        }
    return "";
}

// Counts without overlap, since each search resumes behind the last hit. The word must not be
// empty: the position would then stay put and the loop would not end.
size_t occurrences(const std::string& text, const std::string& word) {
    size_t count = 0;
    for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + word.size()))
        ++count;
    return count;
}

// GoogleTest builds a new fixture object for each test, so every test gets its own temporary
// folder, project and progress record, and the folder is removed with the object.
class PDFUtilsTest : public ::testing::Test {
protected:
    // Both the failed assertion and the skip leave SetUp at once, and GoogleTest then does not run
    // the test body. A body can therefore rely on project being set.
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        if (!haveTool("pdfinfo") || !haveTool("pdftotext") || !haveTool("pdfimages"))
            GTEST_SKIP() << "poppler-utils (pdfinfo, pdftotext, pdfimages) are needed to read the PDFs back";
        project = std::make_unique<Project>(32, 18);
        // The base name "My Story" is what the grid test later looks for on its pages.
        project->setCurrentFilePath(folder.filePath("My Story.zqz").toStdString());
        // Selects the custom playback type that goes with the per-panel durations set in
        // addPanels.
        project->settings()->setPlaybackType(ProjectPlaybackTypeCustom);
    }

    // n panels "Shot 1" ... of 16:9 canvases, each a colour, lasting 10 + i frames.
    std::vector<std::string> addPanels(int n, int width = 32, int height = 18) {
        std::vector<std::string> uuids;
        for (int i = 0; i < n; ++i) {
            auto panel = std::make_shared<Panel>("Shot " + std::to_string(i + 1), width, height, project->defaults());
            // The fill needs a layer labelled "Layer 1" on the new canvas; the pointer is used
            // without a check.
            std::shared_ptr<Layer> layer = panel->canvas(false)->getLayerViaLabel("Layer 1");
            // Red grows by 20 per panel and wraps at 256, so i = 13 gives 4. Only the first two
            // panels' colours, red 0 and 20, are read back from panels made here.
            layer->fillColorLayer(0, 0, width, height, uint8_t(20 * i), 90, 160, 255);
            layer->generateBoundingBox();
            project->panels().push_back(panel);
            project->settings()->setCustomTimingPanelDuration(panel->uuid(), 10 + i);
            uuids.push_back(panel->uuid());
        }
        // Runs once after the loop, when every new panel has its custom duration.
        project->settings()->updateTimingPanelDurationsList();
        return uuids;
    }

    // Exports to the fixture's current path, overridable by assigning path beforehand. The return
    // value and errors are separate results: an export can succeed and still report a panel that
    // failed. Progress keeps adding up over calls.
    bool write(PdfExportSettings::Layout layout, const std::vector<std::string>& uuids, std::string& errors,
               const std::string& logo = "", int dpiRow = 0) {
        PdfExportSettings settings;
        settings.path = path;
        settings.layout = layout;
        settings.dpiRow = dpiRow;
        settings.logoPath = logo;
        settings.panelUuids = uuids;
        PDFUtils writer(project.get(), nullptr, settings);
        return writer.exportPDF(CanvasBaseSettings(), errors, &progress);
    }

    // The final "-" sends the text to standard output, where capture reads it; -layout keeps the
    // text arranged as on the page.
    std::string text() { return capture("pdftotext -layout " + shellQuoted(path) + " -"); }

    // The images pdfimages lists that are not the header's logo.
    int panelImages(int pages) {
        const std::string list = capture("pdfimages -list " + shellQuoted(path));
        std::istringstream lines(list);
        std::string line;
        int images = 0;
        // Two heading lines, then one row per image: page, num, type, width, height, ...
        std::getline(lines, line);
        // Both heading lines are dropped before counting.
        std::getline(lines, line);
        while (std::getline(lines, line)) {
            std::istringstream row(line);
            int page = 0, num = 0, width = 0, height = 0;
            std::string type;
            // A row counts only if all five leading fields parse, so blank or unexpected lines are
            // ignored.
            if (row >> page >> num >> type >> width >> height)
                ++images;
        }
        // Takes off one logo per page: 10 panels on 2 pages list 12 images, and 12 - 2 = 10. A
        // document without a header must be passed as 0 pages.
        return images - pages;
    }

    // Must stay declared before path, whose initialiser asks the folder for a file name; members
    // are initialised in declaration order.
    QTemporaryDir folder;
    std::string path = folder.filePath("board.pdf").toStdString();
    std::unique_ptr<Project> project;
    TestProgressIndicator progress;
};

// The rows sit on the page boundaries: the grid holds 9 panels, the portrait sheet 3 and the full
// page 1. For 200 panels, 22 full grid pages take 198 and the last 2 need page 23. An empty list
// still gives one page.
TEST_F(PDFUtilsTest, PagesFollowThePanelCountOfEachLayoutOnA4) {
    const struct {
        PdfExportSettings::Layout layout;
        int panels;
        int pages;
        const char* size;
    } rows[] = {
        // Qt writes the A4 media box in whole points (841.89 x 595.28 rounded).
        {PdfExportSettings::LayoutGrid, 0, 1, "842 x 595 pts (A4)"},
        {PdfExportSettings::LayoutGrid, 9, 1, "842 x 595 pts (A4)"},
        {PdfExportSettings::LayoutGrid, 10, 2, "842 x 595 pts (A4)"},
        {PdfExportSettings::LayoutGrid, 200, 23, "842 x 595 pts (A4)"},
        {PdfExportSettings::LayoutPortraitDetailed, 3, 1, "595 x 842 pts (A4)"},
        {PdfExportSettings::LayoutPortraitDetailed, 4, 2, "595 x 842 pts (A4)"},
        {PdfExportSettings::LayoutFullPage, 5, 5, "842 x 595 pts (A4)"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.layout) + " with " + std::to_string(row.panels) + " panels");
        // Drops the previous row's panels, so the project holds just the ones this row exports.
        project->panels().clear();
        const std::vector<std::string> uuids = addPanels(row.panels);
        std::string errors;
        // Without this reset the count of progress values below would include the earlier rows.
        progress = TestProgressIndicator();
        ASSERT_TRUE(write(row.layout, uuids, errors)) << errors;
        EXPECT_EQ(errors, "");
        // No file named after the target with ".temp" added may remain once the export has
        // succeeded.
        EXPECT_FALSE(QFile::exists(QString::fromStdString(path + ".temp")));
        const std::string info = capture("pdfinfo " + shellQuoted(path));
        EXPECT_EQ(infoField(info, "Pages"), std::to_string(row.pages));
        EXPECT_EQ(infoField(info, "Page size"), row.size);
        EXPECT_EQ(infoField(info, "Title"), "Quarvel PDF");
        // One progress value is expected per panel, and none for the empty list.
        EXPECT_EQ(int(progress.values.size()), row.panels);
        // The empty document's page carries no logo, so nothing is subtracted for it.
        EXPECT_EQ(panelImages(row.panels == 0 ? 0 : row.pages), row.panels);
        // pdftotext ends a page with a form feed, so a blank page still yields some characters;
        // only spaces, newlines and form feeds are allowed here.
        if (row.panels == 0) {
            EXPECT_EQ(text().find_first_not_of(" \n\f"), std::string::npos);
        }
    }
}

// Ten panels are one more than a grid page holds, so footers and page numbers are checked over two
// pages.
TEST_F(PDFUtilsTest, TheGridNamesEveryPanelWithItsDurationFocalLengthAndFooters) {
    const std::vector<std::string> uuids = addPanels(10);
    project->panel(uuids[0])->setStageCameraFocalLength(35.0f);
    project->panel(uuids[1])->setStageCameraFocalLength(0.0f);
    std::string errors;
    ASSERT_TRUE(write(PdfExportSettings::LayoutGrid, uuids, errors)) << errors;
    const std::string words = text();
    // The trailing space keeps "Shot 1 " from also matching "Shot 10 ", which would raise the
    // count to 2.
    for (int i = 1; i <= 10; ++i)
        EXPECT_EQ(occurrences(words, "Shot " + std::to_string(i) + " "), 1u) << "Shot " << i << "\n" << words;
    EXPECT_NE(words.find("35.00mm"), std::string::npos);
    // The second panel's focal length of 0 is shown as dashes instead of a number.
    EXPECT_NE(words.find("-- mm"), std::string::npos);
    // Durations 10 to 19 frames.
    EXPECT_NE(words.find("19"), std::string::npos);
    // The project name appears once on each of the two pages.
    EXPECT_EQ(occurrences(words, "My Story"), 2u);
    EXPECT_NE(words.find("1/2"), std::string::npos);
    EXPECT_NE(words.find("2/2"), std::string::npos);
    EXPECT_NE(std::find(progress.texts.begin(), progress.texts.end(), "Exporting PDF File, Page 2/2..."),
              progress.texts.end());
}

// Each panel sets two of its four texts, and the two sets do not overlap. Finding "Dialogue:" and
// "Notes:" twice thus shows that a label is printed even where the panel's text was not set.
TEST_F(PDFUtilsTest, ThePortraitSheetCarriesEachPanelsTexts) {
    const std::vector<std::string> uuids = addPanels(2);
    project->panel(uuids[0])->setDialogueText("Where were you");
    project->panel(uuids[0])->setActionText("She turns away");
    project->panel(uuids[1])->setCameraText("Slow push in");
    project->panel(uuids[1])->setNotesText("Rain outside");
    std::string errors;
    ASSERT_TRUE(write(PdfExportSettings::LayoutPortraitDetailed, uuids, errors)) << errors;
    const std::string words = text();
    for (const char* expected : {"Where were you", "She turns away", "Slow push in", "Rain outside", "Shot 1",
                                 "Shot 2", "1/1"})
        EXPECT_NE(words.find(expected), std::string::npos) << expected << "\n" << words;
    EXPECT_EQ(occurrences(words, "Dialogue:"), 2u);
    EXPECT_EQ(occurrences(words, "Notes:"), 2u);
}

TEST_F(PDFUtilsTest, FullPageTellsThePageInTheProgressLabel) {
    const std::vector<std::string> uuids = addPanels(5);
    std::string errors;
    ASSERT_TRUE(write(PdfExportSettings::LayoutFullPage, uuids, errors)) << errors;
    // Has to be a fatal check, because the next lines index the first two texts.
    ASSERT_GE(progress.texts.size(), 2u);
    EXPECT_EQ(progress.texts[0], "Exporting PDF File...");
    EXPECT_EQ(progress.texts[1], "Exporting PDF File, Page 1/5...");
    EXPECT_EQ(progress.texts.back(), "Exporting PDF File, Page 5/5...");
    EXPECT_NE(text().find("5/5"), std::string::npos);
}

TEST_F(PDFUtilsTest, AFileThatCannotBeCreatedFailsAndKeepsNothing) {
    const std::vector<std::string> uuids = addPanels(1);
    // The parent folder does not exist, so opening the file fails with ENOENT. The export must
    // report that reason and must not create the folder.
    path = folder.filePath("missing/board.pdf").toStdString();
    std::string errors;
    EXPECT_FALSE(write(PdfExportSettings::LayoutGrid, uuids, errors));
    EXPECT_NE(errors.find("board.pdf': " + std::string(std::strerror(ENOENT)) + "\n"), std::string::npos) << errors;
    EXPECT_FALSE(QDir(folder.filePath("missing")).exists());

    // The second case compares the whole message, so the first one's text has to go.
    errors.clear();
    path = folder.filePath("board.pdf").toStdString();
    // The path is writable this time, which leaves the layout as the only reason to fail; no file
    // may appear at the target.
    EXPECT_FALSE(write(PdfExportSettings::LayoutNone, uuids, errors));
    EXPECT_EQ(errors, "No PDF layout was chosen\n");
    EXPECT_FALSE(QFile::exists(QString::fromStdString(path)));
}

TEST_F(PDFUtilsTest, AnUnreadableLogoFallsBackToTheBuiltInBanner) {
    const std::string broken = folder.filePath("logo.png").toStdString();
    // The stream is a temporary that closes at the end of this statement, so the bytes are on disk
    // before the logo is loaded.
    std::ofstream(broken) << "not a picture";
    PdfExportSettings settings;
    settings.logoPath = broken;
    const QImage builtIn(PDFUtils::kBuiltInLogo);
    // If the built-in picture failed to load, its empty size could equal that of an equally empty
    // logo and the comparison would prove nothing.
    ASSERT_FALSE(builtIn.isNull());
    EXPECT_EQ(PDFUtils(project.get(), nullptr, settings).logo().size(), builtIn.size());

    const std::string custom = folder.filePath("custom.png").toStdString();
    // The pixels are left unset because only the 40 x 10 size is compared.
    QImage(40, 10, QImage::Format_RGB32).save(QString::fromStdString(custom));
    settings.logoPath = custom;
    EXPECT_EQ(PDFUtils(project.get(), nullptr, settings).logo().size(), QSize(40, 10));

    // The whole storyboard with the broken logo still has its header.
    const std::vector<std::string> uuids = addPanels(1);
    std::string errors;
    ASSERT_TRUE(write(PdfExportSettings::LayoutGrid, uuids, errors, broken)) << errors;
    // One image remains after taking off the logo. Had the header lost its logo, the result would
    // be 0.
    EXPECT_EQ(panelImages(1), 1);
}

TEST_F(PDFUtilsTest, APanelWhoseCanvasFailedKeepsAnEmptyFrameWithItsTexts) {
    const std::vector<std::string> uuids = addPanels(3);
    project->panel(uuids[1])->setDialogueText("Lost line");
    // Closing the canvas makes the second panel's picture unavailable while its name and dialogue
    // remain in the project.
    project->panel(uuids[1])->closeCanvas();
    std::string errors;
    // The export still returns true; the failed panel is reported by name in errors instead.
    ASSERT_TRUE(write(PdfExportSettings::LayoutPortraitDetailed, uuids, errors)) << errors;
    EXPECT_NE(errors.find("\"Shot 2\""), std::string::npos) << errors;
    const std::string words = text();
    EXPECT_NE(words.find("Shot 2"), std::string::npos);
    EXPECT_NE(words.find("Lost line"), std::string::npos);
    // All three panels fit on one portrait page, and two pictures remain because the closed canvas
    // contributes none.
    EXPECT_EQ(panelImages(1), 2);
}

TEST(PDFUtilsExportSettings, TheFirstLayoutCheckedAndThePathWithoutAPrefix) {
    ExportSettings record;
    record.parentDirectory = "/exports";
    record.directoryName = "Monday";
    record.pdfFileName = "board";
    record.pdfDPI = 1;
    record.pdfLogoFilePath = "/logos/studio.png";
    // With the grid off and both other layouts on, the portrait sheet must win over the full page.
    record.pdfLandscapeGrid = false;
    record.pdfPortraitDetailed = true;
    record.pdfFullPage = true;
    const PdfExportSettings settings = PDFUtils::settingsFor(record, {"{a}", "{b}"});
    EXPECT_EQ(settings.path, "/exports/Monday/board.pdf");
    EXPECT_EQ(settings.layout, PdfExportSettings::LayoutPortraitDetailed);
    EXPECT_EQ(settings.dpiRow, 1);
    EXPECT_EQ(settings.logoPath, "/logos/studio.png");
    EXPECT_EQ(settings.panelUuids, (std::vector<std::string>{"{a}", "{b}"}));
    // With all three flags now off, the layout must come out as LayoutNone, which exportPDF
    // refuses.
    record.pdfPortraitDetailed = false;
    record.pdfFullPage = false;
    EXPECT_EQ(PDFUtils::settingsFor(record, {}).layout, PdfExportSettings::LayoutNone);
}

TEST_F(PDFUtilsTest, TextsOfTheNameBandAndTheResolutionRows) {
    EXPECT_EQ(PDFUtils::focalLengthText(35.0f), "35.00mm");
    EXPECT_EQ(PDFUtils::focalLengthText(0.0f), " -- mm");
    // A value just above zero also becomes dashes, while -0.02 below is printed, so being negative
    // is not what hides a number. Too large a value, such as 10001, is hidden again.
    EXPECT_EQ(PDFUtils::focalLengthText(0.005f), " -- mm");
    EXPECT_EQ(PDFUtils::focalLengthText(-0.02f), "-0.02mm");
    EXPECT_EQ(PDFUtils::focalLengthText(10001.0f), " -- mm");
    // The page index counts from 0 and is printed from 1: index 2 of 12 reads "3/12".
    EXPECT_EQ(PDFUtils::pageText(2, 12), "3/12");
    // The sixth entry lies past the five real rows and expects the fallback to 72.
    const int dpis[] = {72, 96, 150, 300, 600, 72};
    for (int row = 0; row < 6; ++row)
        EXPECT_EQ(PDFUtils::dpiForRow(row), dpis[row]);
    const std::vector<std::string> uuids = addPanels(2);
    // addPanels gives panel i 10 + i frames, so the second panel reads "11"; an unknown uuid gives
    // "-".
    EXPECT_EQ(PDFUtils::durationText(*project, uuids[1]), "11");
    EXPECT_EQ(PDFUtils::durationText(*project, "no such panel"), "-");
}

} // namespace

// Each panel's picture is stored once, at the size its box shows it at the
// chosen resolution (so the file holds no more pixels than the page shows),
// whether the canvas is enlarged or reduced to it, and keeps its panel's
// colour (the first panel red 0, the second red 20).
TEST_F(PDFUtilsTest, PanelPicturesAreStoredAtTheSizeThePageShowsThem) {
    // Expected sizes are centimetres / 2.54 * dpi, cut down to whole pixels. At 72 dpi, 8.4 cm
    // gives 238.1 and 4.725 cm gives 133.9, so 238 x 133. At 150 dpi, 11.25 x 6.328 cm gives 664 x
    // 373.
    const struct {
        PdfExportSettings::Layout layout;
        int dpiRow;
        int canvasWidth, canvasHeight;
        int width, height;
    } rows[] = {
        // 16:9 into the grid's 8.4 x 5 cm box: 8.4 x 4.725 cm.
        {PdfExportSettings::LayoutGrid, 0, 32, 18, 238, 133},
        {PdfExportSettings::LayoutGrid, 3, 32, 18, 992, 558},
        {PdfExportSettings::LayoutGrid, 0, 1280, 720, 238, 133},
        // Into the portrait sheet's 11.25 x 6.5 cm box: 11.25 x 6.328 cm.
        {PdfExportSettings::LayoutPortraitDetailed, 2, 32, 18, 664, 373},
    };
    for (const auto& row : rows) {
        const std::string at = std::to_string(row.layout) + " at row " + std::to_string(row.dpiRow) + " from " +
                               std::to_string(row.canvasWidth);
        SCOPED_TRACE(at);
        project->panels().clear();
        const std::vector<std::string> uuids = addPanels(2, row.canvasWidth, row.canvasHeight);
        std::string errors;
        ASSERT_TRUE(write(row.layout, uuids, errors, "", row.dpiRow)) << errors;
        const std::string list = capture("pdfimages -list " + shellQuoted(path));
        std::istringstream lines(list);
        std::string line;
        std::getline(lines, line);
        std::getline(lines, line);
        int pictures = 0;
        while (std::getline(lines, line)) {
            std::istringstream fields(line);
            int page = 0, num = 0, width = 0, height = 0;
            std::string type;
            if (!(fields >> page >> num >> type >> width >> height))
                continue;
            // The logo is the header's 0.8 cm high picture.
            if (height == int(0.8f * float(PDFUtils::dpiForRow(row.dpiRow)) / 2.54f))
                continue;
            // Logo rows were skipped by height, 22 pixels at 72 dpi, so a row that arrives here
            // has to be a panel picture. This only works while no panel picture has the logo's
            // height.
            EXPECT_EQ(width, row.width);
            EXPECT_EQ(height, row.height);
            ++pictures;
        }
        // Guards the checks in the loop, which would pass unnoticed if no row were listed.
        EXPECT_EQ(pictures, 2);

        // The row's index, taken from its address in the array, gives each round its own prefix,
        // so pictures from earlier rounds are not matched below.
        const QString prefix = folder.filePath("picture-" + QString::number(&row - rows));
        capture("pdfimages -png " + shellQuoted(path) + " " + shellQuoted(prefix.toStdString()));
        std::vector<int> reds;
        // entryList sorts by name, and pdfimages pads its numbers with zeros, so the files come in
        // image order and reds follows the panel order.
        for (const QString& name : QDir(folder.path()).entryList({QFileInfo(prefix).fileName() + "-*.png"})) {
            const QImage picture(folder.filePath(name));
            // Skips the extracted logo, which has another width.
            if (picture.width() != row.width)
                continue;
            // The centre lies far from the picture's edges, and the tolerance of 6 leaves room for
            // small colour changes while still telling red 0 from red 20.
            const QColor centre = picture.pixelColor(picture.width() / 2, picture.height() / 2);
            EXPECT_NEAR(centre.green(), 90, 6) << name.toStdString();
            EXPECT_NEAR(centre.blue(), 160, 6) << name.toStdString();
            reds.push_back(centre.red());
        }
        // Fatal, since both entries are indexed next.
        ASSERT_EQ(reds.size(), 2u);
        EXPECT_NEAR(reds[0], 0, 6);
        EXPECT_NEAR(reds[1], 20, 6);
    }
}

// Many more panels than are rendered at once, one listed twice: each frame
// shows its own panel's picture, page after page, in the list's order.
TEST_F(PDFUtilsTest, ALongListKeepsEachPanelsPictureInItsPlace) {
    // At 40 panels the colours stay in range without wrapping: the last has red 6 * 39 = 234 and
    // green 240 - 234 = 6.
    constexpr int kPanels = 40;
    std::vector<std::string> uuids;
    for (int i = 0; i < kPanels; ++i) {
        auto panel = std::make_shared<Panel>("Shot " + std::to_string(i + 1), 32, 18, project->defaults());
        std::shared_ptr<Layer> layer = panel->canvas(false)->getLayerViaLabel("Layer 1");
        layer->fillColorLayer(0, 0, 32, 18, uint8_t(6 * i), uint8_t(240 - 6 * i), 128, 255);
        layer->generateBoundingBox();
        project->panels().push_back(panel);
        uuids.push_back(panel->uuid());
    }
    // Lists the fourth panel again at the end, making 41 frames: four full grid pages of 9 and a
    // fifth with 5.
    uuids.push_back(uuids[3]);
    std::string errors;
    ASSERT_TRUE(write(PdfExportSettings::LayoutGrid, uuids, errors)) << errors;
    EXPECT_EQ(errors, "");
    EXPECT_EQ(infoField(capture("pdfinfo " + shellQuoted(path)), "Pages"), "5");

    const std::string list = capture("pdfimages -list " + shellQuoted(path));
    std::istringstream lines(list);
    std::string line;
    std::getline(lines, line);
    std::getline(lines, line);
    // Parallel lists: entry k holds the page and the pdfimages number of the k-th panel picture.
    std::vector<int> pages, numbers;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        int page = 0, num = 0, width = 0, height = 0;
        std::string type;
        // 238 x 133 is the grid's picture size at the default 72 dpi, which leaves the logos out.
        if (fields >> page >> num >> type >> width >> height && width == 238 && height == 133) {
            pages.push_back(page);
            numbers.push_back(num);
        }
    }
    // The size must match before the loop below indexes both lists up to k = kPanels.
    ASSERT_EQ(int(pages.size()), kPanels + 1) << list;
    const QString prefix = folder.filePath("frame");
    capture("pdfimages -png " + shellQuoted(path) + " " + shellQuoted(prefix.toStdString()));
    for (int k = 0; k <= kPanels; ++k) {
        // Frame 40 is the repeated entry and must show panel 3 again.
        const int panel = k < kPanels ? k : 3;
        // Nine frames fill a page: k = 8 is on page 1, k = 9 on page 2 and k = 40 on page 5.
        EXPECT_EQ(pages[size_t(k)], k / 9 + 1) << k;
        // Listing and extraction number the images alike, so image 7 is found as "frame-007.png".
        const QString name = prefix + QString("-%1.png").arg(numbers[size_t(k)], 3, 10, QChar('0'));
        const QImage picture(name);
        ASSERT_FALSE(picture.isNull()) << name.toStdString();
        const QColor centre = picture.pixelColor(picture.width() / 2, picture.height() / 2);
        // Neighbouring panels differ by 6 in red and green, so a tolerance of 2 cannot accept a
        // neighbour's picture.
        EXPECT_NEAR(centre.red(), 6 * panel, 2) << "frame " << k;
        EXPECT_NEAR(centre.green(), 240 - 6 * panel, 2) << "frame " << k;
    }
    const std::string words = text();
    // The search position only moves forward, so the names must appear in list order. The last
    // "Shot 4 " has to be found after "Shot 40 ", not at its first place.
    size_t at = 0;
    for (int k = 0; k <= kPanels; ++k) {
        const std::string name = "Shot " + std::to_string((k < kPanels ? k : 3) + 1) + " ";
        at = words.find(name, at);
        ASSERT_NE(at, std::string::npos) << name << "\n" << words;
        at += name.size();
    }
}

// An enlarged panel is drawn in strips of rows; its picture is the one a
// single smooth draw of the whole page gives, pixel for pixel.
TEST(PDFPageImageTest, AnEnlargedPictureMatchesOneSmoothDrawOfTheWholePage) {
    SimpleImage source(37, 21, 3);
    ASSERT_NE(source.data, nullptr);
    // Fills all three channels with a pattern that changes from byte to byte, so a row or column
    // sampled from the wrong place alters the result.
    for (int i = 0; i < 37 * 21 * 3; ++i)
        source.data[i] = uint8_t((i * 37) ^ (i >> 3));
    QImage rgb(37, 21, QImage::Format_RGB32);
    for (int y = 0; y < 21; ++y)
        for (int x = 0; x < 37; ++x) {
            // Rows are packed without padding, three bytes per pixel: pixel (2, 1) starts at (37 +
            // 2) * 3 = 117.
            const uint8_t* p = source.data + (y * 37 + x) * 3;
            rgb.setPixel(x, y, qRgb(p[0], p[1], p[2]));
        }
    // One scaler serves all sizes, including a smaller one after a larger one, so anything carried
    // over from an earlier call would show up as a difference.
    PDFPageImage scaler;
    // The last size stretches the width about 32 times but the height only about 2.5 times, which
    // exercises uneven scaling.
    for (const QSize size : {QSize(992, 558), QSize(300, 170), QSize(1187, 53)}) {
        QImage expected(size, QImage::Format_RGB32);
        QPainter painter(&expected);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // Source mode overwrites the target, so the unset pixels of expected cannot blend into the
        // reference picture.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(QRect(QPoint(0, 0), size), rgb);
        // Painting has to be finished before the image is compared.
        painter.end();
        const QImage& picture = scaler.scaled(source, size);
        EXPECT_EQ(picture.format(), QImage::Format_RGB32);
        EXPECT_TRUE(picture == expected) << size.width() << " x " << size.height();
    }
}

} // namespace PDFUtilsTestCases
