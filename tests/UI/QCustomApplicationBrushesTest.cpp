// Importing a brush file into the library and exporting the library
// (offscreen): the merge question and its modes, the issues box for a
// failed or troubled import, and an export that writes a readable file and
// reports a failed write.

#include "Palettes/ToolPalettesFixture.h"
#include "TestFileAccessUtils.h"
#include "UI/Palettes/QBrushPresetsPaletteWidget.h"

#include <QMessageBox>
#include <QTemporaryDir>

namespace QCustomApplicationBrushesTestCases {

namespace {

// Runs the application's import and export without a user: access supplies the chosen paths and
// records the requests, and the answerer presses the button whose text equals choice. The library
// under test is the application's own brushPresets().
class QCustomApplicationBrushesTest : public ToolPalettesFixture {
protected:
    void SetUp() override {
        ToolPalettesFixture::SetUp();
        ASSERT_TRUE(folder.isValid());
        access = std::make_shared<TestFileAccessUtils>();
        app->setFileAccess(access);
        workspace->setMessageBoxAnswerer([this](QMessageBox& box) -> QAbstractButton* {
            QStringList buttons;
            // The default button stays the pick when choice is empty or names no button of this
            // box. A test can so answer "Append" to the merge question and still close the issues
            // box that follows.
            QAbstractButton* pick = box.defaultButton();
            for (QAbstractButton* button : box.buttons()) {
                buttons << button->text();
                if (!choice.isEmpty() && button->text() == choice)
                    pick = button;
            }
            // Filled by position, in the member order of Box. Button texts are copied because the
            // box itself does not outlive the question.
            boxes.push_back({box.windowTitle(), box.text(), box.informativeText(), box.detailedText(), box.icon(),
                             buttons, box.defaultButton() ? box.defaultButton()->text() : QString()});
            return pick;
        });
    }
    void TearDown() override {
        // The application must let go of the test's file access before the next test.
        app->setFileAccess(nullptr);
        ToolPalettesFixture::TearDown();
    }

    // A brush file of the given presets.
    std::string brushFile(const std::vector<std::string>& labels) {
        // The name is fixed, so a second call overwrites the first file. Its base name matters as
        // well: imported as a new group, the presets go into a folder called "import".
        BrushPresets file;
        for (const std::string& label : labels)
            file.append(std::make_shared<BrushPreset>(label));
        const std::string path = folder.filePath(QStringLiteral("import.zqb")).toStdString();
        EXPECT_TRUE(file.save(path, false));
        return path;
    }

    // Lists the top level alone. A folder appears under its own label and its contents are left
    // out.
    std::string rootLabels() {
        std::string out;
        const BrushFolder& root = *app->brushPresets()->rootFolder();
        for (int i = 0; i < root.sizeBrushPresetBase(); ++i)
            out += (out.empty() ? "" : ",") + root.getBrushPresetBase(i)->label();
        return out;
    }

    struct Box {
        QString title, text, informative, detailed;
        QMessageBox::Icon icon;
        QStringList buttons;
        QString defaultButton;
    };

    QTemporaryDir folder;
    std::shared_ptr<TestFileAccessUtils> access;
    std::vector<Box> boxes;
    QString choice;
};

} // namespace

TEST_F(QCustomApplicationBrushesTest, ImportAsksHowToMergeAndLoadsWithThatMode) {
    app->brushPresets()->append(std::make_shared<BrushPreset>("Mine"));
    const std::string path = brushFile({"One", "Two"});
    // The rows build on one another. Appending to "Mine" gives "Mine,One,Two", replacing leaves
    // "One,Two", and the new group then goes in front of those two. Another row order would need
    // other expected labels.
    const struct {
        const char* choice;
        const char* labels;
    } rows[] = {
        {"Append", "Mine,One,Two"},
        {"Replace All", "One,Two"},
        {"As New Group", "import,One,Two"},
    };
    for (const auto& r : rows) {
        boxes.clear();
        access->answers = {path};
        choice = r.choice;
        app->brushPresetsImport();
        // One box in each round: the question itself, and no issues box after a clean import.
        ASSERT_EQ(boxes.size(), 1u) << r.choice;
        EXPECT_EQ(boxes[0].title, "Quarvel: Import Brush Presets");
        EXPECT_EQ(boxes[0].text, "How do you wish to merge the 'Imported Brushes' with existing 'Brush Presets'?");
        EXPECT_EQ(boxes[0].defaultButton, "As New Group");
        EXPECT_EQ(rootLabels(), r.labels) << r.choice;
    }
    EXPECT_EQ(access->requests.back().kind, "openFile");
    EXPECT_EQ(access->requests.back().message, "Open Brush Presets File:");
    // The folder is stored with a slash at its end.
    EXPECT_EQ(QSettings().value("UI/FileDialogPaths/importBrushPresets").toString(), folder.path() + "/")
        << "the chosen file's folder";
    EXPECT_TRUE(app->brushPresets()->needSave());
}

TEST_F(QCustomApplicationBrushesTest, AnEmptyLibraryOffersNoReplaceAndCancelLoadsNothing) {
    const std::string path = brushFile({"One"});
    access->answers = {path};
    choice = "Cancel";
    app->brushPresetsImport();
    // Cancelling must not count as a failed import, which would add the issues box.
    ASSERT_EQ(boxes.size(), 1u) << "no further box";
    // With nothing in the library there is nothing to replace, so this button is left out while
    // appending is still offered.
    EXPECT_FALSE(boxes[0].buttons.contains("Replace All"));
    EXPECT_TRUE(boxes[0].buttons.contains("Append"));
    EXPECT_EQ(rootLabels(), "");

    // Without an answer no file is chosen, and the import has to end before the merge question.
    // The count of 1 is the box from the first part.
    access->answers.clear();
    app->brushPresetsImport();
    EXPECT_EQ(boxes.size(), 1u) << "nothing chosen: no question";
}

TEST_F(QCustomApplicationBrushesTest, AFailedImportIsReportedInTheIssuesBox) {
    access->answers = {folder.filePath(QStringLiteral("missing.zqb")).toStdString()};
    choice = "Append";
    app->brushPresetsImport();
    // The question comes before the file is read, so a missing file shows up in the second box.
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].title, "Quarvel: Import Brushes");
    EXPECT_EQ(boxes[1].text, "The Following issues occurred during importing:");
    EXPECT_EQ(boxes[1].icon, QMessageBox::Critical);
    EXPECT_FALSE(boxes[1].informative.isEmpty());
    EXPECT_EQ(boxes[1].buttons.size(), 1) << "OK only";
}

// Twenty lines still go into the box in full. From the twenty-first on, the box shows a summary
// and the list moves to the detailed text, which stays empty for short lists.
TEST(QCustomApplicationBrushesRules, LongIssueListsAreSummarised) {
    // Each line ends in a line feed, the last one too: lines(1) is "issue 0" and a line end.
    const auto lines = [](int n) {
        std::string text;
        for (int i = 0; i < n; ++i)
            text += "issue " + std::to_string(i) + "\n";
        return text;
    };
    const struct {
        int lines;
        QString informative;
        bool detailed;
    } rows[] = {
        {1, QString::fromStdString(lines(1)), false},
        {20, QString::fromStdString(lines(20)), false},
        {21, "20 issues were encountered.", true},
        {25, "24 issues were encountered.", true},
    };
    for (const auto& r : rows) {
        const auto report = QCustomApplication::brushIssuesReport(lines(r.lines));
        EXPECT_EQ(report.informativeText, r.informative) << r.lines;
        EXPECT_EQ(report.detailedText, r.detailed ? QString::fromStdString(lines(r.lines)) : QString()) << r.lines;
    }
}

TEST_F(QCustomApplicationBrushesTest, ExportWritesALibraryThatReadsBackAndReportsAFailedWrite) {
    app->brushPresets()->append(std::make_shared<BrushPreset>("Mine"));
    // Taken before the export, which must neither set nor clear the mark.
    const bool needSave = app->brushPresets()->needSave();
    const std::string path = folder.filePath(QStringLiteral("out.zqb")).toStdString();
    access->answers = {path};
    app->brushPresetsExport();
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(access->requests.back().kind, "saveFile");
    EXPECT_EQ(app->brushPresets()->needSave(), needSave) << "the settings save still writes the library";
    BrushPresets back;
    std::string errors;
    // Appending to an empty set yields just the file's content, so the count below is that of the
    // exported presets.
    ASSERT_TRUE(back.load(path, errors, BrushPresetsLoadAppend)) << errors;
    // Has to hold before index 0 is read.
    ASSERT_EQ(back.rootFolder()->sizeBrushPresetBase(), 1);
    EXPECT_EQ(back.rootFolder()->getBrushPresetBase(0)->label(), "Mine");

    // The folders in this path do not exist, so the file cannot be created.
    access->answers = {folder.filePath(QStringLiteral("no/such/folder/out.zqb")).toStdString()};
    app->brushPresetsExport();
    ASSERT_EQ(boxes.size(), 1u) << "a failed write is not a success";
    EXPECT_EQ(boxes[0].icon, QMessageBox::Critical);
    EXPECT_TRUE(boxes[0].informative.endsWith("out.zqb"));
}

TEST_F(QCustomApplicationBrushesTest, ThePresetsMoreMenuImportsAndExportsOnceItHasClosed) {
    QBrushPresetsPaletteWidget palette(nullptr);
    QAction* importAction = nullptr;
    QAction* exportAction = nullptr;
    // Found by their full text, including the ampersand that marks the shortcut letter. A changed
    // menu text leaves a null pointer, which the assertions below catch.
    for (QAction* action : palette.moreMenu()->actions()) {
        if (action->text() == "&Import Brush Presets...")
            importAction = action;
        if (action->text() == "&Export Brush Presets...")
            exportAction = action;
    }
    ASSERT_NE(importAction, nullptr);
    ASSERT_NE(exportAction, nullptr);

    app->brushPresets()->append(std::make_shared<BrushPreset>("Mine"));
    const std::string path = folder.filePath(QStringLiteral("menu.zqb")).toStdString();
    access->answers = {path};
    // The later counts are relative to this, whatever was requested before.
    const size_t asked = access->requests.size();
    exportAction->trigger();
    // The file chooser waits for the menu to have gone.
    EXPECT_EQ(access->requests.size(), asked);
    // The trigger has merely queued the export; it runs once the event loop gets a turn. Without
    // this call no request would be made.
    QCoreApplication::processEvents();
    ASSERT_EQ(access->requests.size(), asked + 1);
    EXPECT_EQ(access->requests.back().kind, "saveFile");
    BrushPresets back;
    std::string errors;
    ASSERT_TRUE(back.load(path, errors, BrushPresetsLoadAppend)) << errors;
    EXPECT_EQ(back.rootFolder()->getBrushPresetBase(0)->label(), "Mine");

    // brushFile writes import.zqb, so the menu.zqb exported above is left alone.
    access->answers = {brushFile({"Imported"})};
    // The library still holds "Mine", so the import asks how to merge and needs a choice that
    // keeps the flow going.
    choice = "Append";
    importAction->trigger();
    QCoreApplication::processEvents();
    // One more request than after the export, so the import opened the chooser once.
    ASSERT_EQ(access->requests.size(), asked + 2);
    EXPECT_EQ(access->requests.back().kind, "openFile");
    EXPECT_NE(rootLabels().find("Imported"), std::string::npos) << rootLabels();
}

} // namespace QCustomApplicationBrushesTestCases
