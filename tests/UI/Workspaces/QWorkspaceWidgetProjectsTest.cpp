/*
 * Runs a workspace widget through the life of a project: creating, painting, saving, closing,
 * reopening, exporting, renumbering panels and merging asset libraries, checking files on disk as
 * well as objects in memory. Nothing waits for a user, because a message box answerer and a dialog
 * runner installed on the widget fill in and answer what it would show. Most tests share a fixture
 * that owns a temporary folder, a window and a widget, and reach the open project through the
 * global application object. That object and the stored settings outlive a test, so what a test
 * changes there is put back or cleared. The last test instead uses the window and layout the
 * application prepares itself.
 */
#include "UI/Workspaces/QWorkspaceWidget.h"

#include "../TestWorkspaceWidget.h"
#include "App/App/Preferences/ApplicationPreferences.h"
#include "App/App/ProjectPanelManager.h"
#include "Commands/Canvas/ApplyBrushStrokeCommand.h"
#include "Core/AssetsDirectory.h"
#include "Core/Canvas.h"
#include "Core/Clip.h"
#include "Core/ClipData.h"
#include "Core/Layer.h"
#include "Core/Panel.h"
#include "Core/Project.h"
#include "Core/ProjectSettings.h"
#include "Core/Stage.h"
#include "Core/StageEntryModel.h"
#include "UI/Dialogs/QExportDialog.h"
#include "UI/Dialogs/QProgressBarDialog.h"
#include "UI/Palettes/QPanelTimelinePaletteWidget.h"
#include "UI/Palettes/QPanelTimelineScrollArea.h"
#include "UI/QCustomApplication.h"
#include "UI/Workspaces/QWorkspaceWindow.h"
#include "UI/Toolbars/QCanvasToolbarWidget.h"
#include "UI/QFileAccessUtils.h"
#include "UI/WorkspaceLayoutSettings.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <QTimer>
#include <QEventLoop>
#include <QToolButton>
#include <QTemporaryDir>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <map>

namespace QWorkspaceWidgetProjectsTestCases {

namespace {
namespace fs = std::filesystem;

using Rgba = std::array<uint8_t, 4>;

// Reads one pixel as a value. A null pointer from the layer reads as transparent black, so a check
// against {0, 0, 0, 0} passes both for a pixel stored as zero and for one that has no storage.
Rgba pixelOf(const Layer& layer, int x, int y)
{
    const uint8_t* p = layer.getPixel(x, y);
    return p ? Rgba{p[0], p[1], p[2], p[3]} : Rgba{0, 0, 0, 0};
}

// Holds what a project test needs and steers it by script. A test pushes replies into answers,
// calls the workspace and then reads boxes. Both lists grow or shrink as boxes come up, so a test
// clears boxes just before the step it wants to judge.
class QWorkspaceWidgetProjectsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        // The recent list belongs to the application, not to the fixture; entries left by an
        // earlier test would break the checks on its front entry and its size.
        g_customApplication->recentProjects().clear();
        // Record every box and answer with the standard button asked for
        // next (the default button once the list is used up).
        workspace.setMessageBoxAnswerer([this](QMessageBox& box) -> QAbstractButton* {
            // The fields go in the order title, text, informative text, detailed text, icon. The
            // box is recorded before an answer is chosen, so it is seen even when it is closed
            // without a button.
            boxes.push_back({box.windowTitle(), box.text(), box.informativeText(), box.detailedText(), box.icon()});
            if (!answers.empty()) {
                const QMessageBox::StandardButton wanted = answers.front();
                // The answer is used up before it is tried. If the box has no such button, the
                // default button is taken and the next box gets the next answer.
                answers.erase(answers.begin());
                // NoButton: closed without a button (or the custom Continue).
                if (wanted == QMessageBox::NoButton)
                    return nullptr;
                if (QAbstractButton* button = box.button(wanted))
                    return button;
            }
            return box.defaultButton();
        });
        ApplicationPreferences* prefs = g_customApplication->preferences();
        // Kept so that TearDown can restore it, since the preferences are shared by the tests in
        // this process. A test that needs another limit sets it before it makes its project, as
        // the open panel test does with 3.
        savedMaximum = prefs->maximumOpenPanels();
        prefs->setMaximumOpenPanels(20);
    }
    void TearDown() override
    {
        // Answers a test did not use must not reach a box that comes up while the project is being
        // closed.
        answers.clear();
        // A manager exists while a project is open, so tests that closed their project, or never
        // got one, pass by here.
        if (g_customApplication->projectPanelManager())
            workspace.closeProject(false, false);
        g_customApplication->preferences()->setMaximumOpenPanels(savedMaximum);
    }

    // New project through the dialog, filled as a user would.
    bool newProject(const QString& name, double fps, const QString& parent = QString())
    {
        // Takes the place of running the dialog: the fields are filled and the result is returned
        // as if OK had been pressed. The fields are looked up by object name, so these strings
        // must match the names the dialog gives its widgets.
        workspace.setDialogRunner([&](QDialog& dialog) {
            dialog.findChild<QLineEdit*>("projectNameLineEdit")->setText(name);
            // Without a parent argument the project lands in the temporary folder, so "Story"
            // becomes Story/Story.zqz inside it.
            dialog.findChild<QLineEdit*>("parentDirectoryLineEdit")->setText(parent.isEmpty() ? folder.path() : parent);
            // The canvas is 64 by 32. The coordinates painted by the tests, such as (5, 7) and (3,
            // 4), lie within it.
            dialog.findChild<QLineEdit*>("resolutionXLineEdit")->setText("64");
            dialog.findChild<QLineEdit*>("resolutionYLineEdit")->setText("32");
            dialog.findChild<QDoubleSpinBox*>("framesPerSecondsDoubleSpinBox")->setValue(fps);
            return int(QDialog::Accepted);
        });
        return workspace.newProject();
    }

    // Asked anew at each use because opening and closing replace the project; null when none is
    // open.
    Project* project() const { return g_customApplication->project(); }
    ProjectPanelManager* manager() const { return g_customApplication->projectPanelManager(); }

    // A stroke painted into the draw overlay and committed through the
    // command road, then composited as the canvas view does on release.
    void paintStroke(std::shared_ptr<Panel>& panel, int x, int y, const Rgba& colour)
    {
        Canvas* canvas = panel->canvas();
        // A failed ASSERT inside this helper leaves the helper only. The calling test runs on and
        // fails at its own checks.
        ASSERT_NE(canvas, nullptr);
        std::shared_ptr<Layer> layer = canvas->getLayers().front();
        // This is a reference to the shared pointer the project hands out for this panel, not a
        // copy of it. The assignment at the end of the function depends on that.
        std::shared_ptr<Layer>& overlay = project()->getDrawOverlayLayer(panel->uuid(), true);
        uint8_t* p = overlay->getPixel(x, y, true, true);
        std::copy(colour.begin(), colour.end(), p);
        workspace.execAndAddUndoPoint(
            std::make_shared<ApplyBrushStrokeCommand>(panel->uuid(), layer->uuid(), overlay, CanvasToolMode(3)), "");
        // A plain copy stands for compositing. For an opaque colour laid over the layer the two
        // give the same pixel, and the callers here pass an alpha of 255; a translucent colour
        // would need real blending.
        std::copy(colour.begin(), colour.end(), layer->getPixel(x, y, true, true));
        // Assigning through the reference swaps the project's overlay for an empty one, so the
        // next stroke does not carry this one's pixels along.
        overlay = std::make_shared<Layer>(Project::kDrawOverlayLabel);
    }

    // Members are destroyed from the last to the first. The folder comes first so that its files
    // outlast the widget, and the window comes before the workspace that is built with its
    // address.
    QTemporaryDir folder;
    QWorkspaceWindow window;
    TestWorkspaceWidget workspace{&window};
    std::vector<TestWorkspaceWidget::Box> boxes;
    std::vector<QMessageBox::StandardButton> answers;
    int savedMaximum = 0;
};

} // namespace

// The full round trip: what is painted must come back from disk, not from memory. The project is
// closed and checked to be null before it is opened again, so the pixels read at the end can only
// have come through the files.
TEST_F(QWorkspaceWidgetProjectsTest, NewProjectPaintSaveCloseReopenKeepsThePixels)
{
    ASSERT_TRUE(newProject("Story", 24.0));
    const std::string projectFile = folder.path().toStdString() + "/Story/Story.zqz";
    ASSERT_NE(project(), nullptr);
    EXPECT_EQ(project()->currentFilePath(), projectFile);
    // Two seconds at 24 frames per second: 2 * 24 = 48.
    EXPECT_EQ(project()->settings()->fixedPlaybackFrameInterval(), 48);
    EXPECT_EQ(project()->settings()->customTimingDefaultDuration(), 48);
    ASSERT_EQ(project()->panelCount(), 1u);
    std::shared_ptr<Panel> panel = project()->panel(size_t(0));
    EXPECT_EQ(panel->name(), "EP010_SC010_SH010_PN010");
    EXPECT_EQ(workspace.panel(), panel);
    EXPECT_EQ(project()->currentPanelUuid(), panel->uuid());
    EXPECT_TRUE(fs::exists(projectFile));
    EXPECT_TRUE(fs::exists(folder.path().toStdString() + "/Story/Panels/EP010_SC010_SH010_PN010.zqn"));
    EXPECT_TRUE(boxes.empty());

    // Colour and position are picked so that the stroke is told apart from an untouched pixel; (6,
    // 7) beside it is read at the end to show that the stroke did not spread.
    paintStroke(panel, 5, 7, Rgba{200, 10, 20, 255});
    EXPECT_TRUE(panel->changedSinceSave());
    // With the first argument false the save goes ahead without the save question; the question
    // test below passes true to get it.
    ASSERT_TRUE(workspace.saveAll(false, true));
    EXPECT_FALSE(panel->changedSinceSave());
    ASSERT_TRUE(workspace.closeProject(true, false));
    EXPECT_EQ(project(), nullptr);
    EXPECT_EQ(workspace.panel(), nullptr);

    ASSERT_TRUE(workspace.openProject(projectFile, true));
    ASSERT_NE(project(), nullptr);
    std::shared_ptr<Panel> reopened = workspace.panel();
    ASSERT_TRUE(reopened);
    // Opening may still be loading canvases in the background. Those loads are let finish first,
    // then the panel is loaded explicitly, so the canvas is there whichever way it was fetched.
    manager()->waitForLoads();
    std::string errors;
    manager()->loadPanel(reopened->uuid(), true, false, errors);
    ASSERT_TRUE(reopened->canvasLoaded()) << errors;
    EXPECT_EQ(pixelOf(*reopened->canvas()->getLayers().front(), 5, 7), (Rgba{200, 10, 20, 255}));
    EXPECT_EQ(pixelOf(*reopened->canvas()->getLayers().front(), 6, 7), (Rgba{0, 0, 0, 0}));
    // The first save of the project file put it on the recent list.
    ASSERT_FALSE(g_customApplication->recentProjects().empty());
    EXPECT_EQ(g_customApplication->recentProjects().front().second, projectFile);
}

// The ticks are made by calling the timer's handler directly, so the test does not wait for real
// seconds. With an interval of 3, three ticks leave the panel unsaved, the fourth is due but finds
// the command lock taken, and the fifth saves.
TEST_F(QWorkspaceWidgetProjectsTest, AutoSaveTickAtTheIntervalSavesThePaintedPanelToDisk)
{
    ApplicationPreferences* prefs = g_customApplication->preferences();
    prefs->setShowDevelopmentFeatures(true);
    prefs->setAutoSaveSeconds(3);
    prefs->setAutoSaveConfirm(false);
    ASSERT_TRUE(newProject("Auto", 24.0));
    ASSERT_TRUE(workspace.autoSaveTimerRunning());
    std::shared_ptr<Panel> panel = project()->panel(size_t(0));
    paintStroke(panel, 3, 4, Rgba{10, 200, 30, 255});
    ASSERT_TRUE(panel->changedSinceSave());
    // Taken now so that a separate Panel object can read the same file later.
    const std::string panelFile = panel->currentFilePath();

    // Starts the count afresh, so the ticks below are counted from a known point and not from when
    // the project was made.
    workspace.startAutoSaveTimer();
    for (int tick = 0; tick < 3; ++tick)
        workspace.setAutoSaveTimer();
    EXPECT_TRUE(panel->changedSinceSave());
    // A command holding the lock puts the save off to the next tick.
    workspace.commandLock.lock();
    workspace.setAutoSaveTimer();
    workspace.commandLock.unlock();
    EXPECT_TRUE(panel->changedSinceSave());
    EXPECT_TRUE(workspace.autoSaveTimerRunning());
    // Emptied here so that the check two lines after the tick proves that saving without
    // confirmation shows nothing.
    boxes.clear();
    workspace.setAutoSaveTimer();
    EXPECT_FALSE(panel->changedSinceSave());
    EXPECT_TRUE(boxes.empty());
    // The save must give the lock back; otherwise later commands and ticks would find it taken.
    EXPECT_FALSE(workspace.commandLock.isLocked());
    EXPECT_TRUE(workspace.autoSaveTimerRunning());
    EXPECT_EQ(workspace.autoSaveCounter(), -1);

    // The file on disk holds the stroke.
    Panel saved;
    // A new Panel that knows only the path, so that its pixels come from the file and not from the
    // panel still open in the project.
    saved.setCurrentFilePath(panelFile);
    std::string errors;
    // The && keeps the order: the canvas is read only after the header has loaded, and errors then
    // holds the message of the step that failed.
    ASSERT_TRUE(saved.loadHeader(errors) && saved.loadCanvas(errors)) << errors;
    EXPECT_EQ(pixelOf(*saved.canvas()->getLayers().front(), 3, 4), (Rgba{10, 200, 30, 255}));

    // With confirmation on, the tick asks first with Save and Continue.
    prefs->setAutoSaveConfirm(true);
    paintStroke(panel, 5, 4, Rgba{10, 200, 30, 255});
    answers = {QMessageBox::Save};
    // Four ticks, because the first round showed that three do not save and the fourth is the one
    // that is due. Exactly one box must come out of them.
    for (int tick = 0; tick < 4; ++tick)
        workspace.setAutoSaveTimer();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes.back().text.contains("EP010_SC010_SH010_PN010")) << boxes.back().text.toStdString();
    EXPECT_FALSE(panel->changedSinceSave());

    // These preferences belong to the application and TearDown restores only the panel limit, so
    // they are set back here for the tests that follow.
    prefs->setAutoSaveConfirm(false);
    prefs->setAutoSaveSeconds(0);
    prefs->setShowDevelopmentFeatures(false);
}

TEST_F(QWorkspaceWidgetProjectsTest, FrameRatesGiveTwoSecondPanels)
{
    // The dialog's frame rate is whole frames: 23.976 is held as 24.
    for (const auto& [fps, frames] : std::vector<std::pair<double, int>>{{24.0, 48}, {23.976, 48}, {30.0, 60}}) {
        // The name comes from the frame count, so 24.0 and 23.976 both ask for "Rate48" and the
        // second meets the folder of the first. Each pass also starts with the project of the pass
        // before still open, so newProject has to replace it.
        ASSERT_TRUE(newProject(QString("Rate%1").arg(frames), fps));
        EXPECT_EQ(project()->settings()->fixedPlaybackFrameInterval(), frames) << fps;
        EXPECT_EQ(project()->settings()->customTimingDefaultDuration(), frames) << fps;
        // The frame count covers two seconds, so half of it is the whole-number rate: 48 gives 24
        // and 60 gives 30.
        EXPECT_EQ(project()->settings()->framesPerSecond(), frames / 2) << fps;
    }
}

TEST_F(QWorkspaceWidgetProjectsTest, ProjectNamesCannotLeaveTheChosenFolder)
{
    ASSERT_TRUE(newProject("../a/b:c", 24.0));
    // Each slash and the colon become an underscore, so "../a/b:c" turns into ".._a_b_c". The two
    // dots stay, but without a slash after them they are part of a plain name and do not climb to
    // the parent folder.
    const std::string expected = folder.path().toStdString() + "/.._a_b_c/.._a_b_c.zqz";
    EXPECT_EQ(project()->currentFilePath(), expected);
    EXPECT_TRUE(fs::exists(expected));
    // This is where the name would have led had its slashes been kept.
    EXPECT_FALSE(fs::exists(folder.path().toStdString() + "/../a"));
}

TEST_F(QWorkspaceWidgetProjectsTest, NewProjectMakesAMissingParentAndSaysAFolderThatCannotBeMade)
{
    // A home without its Documents folder yet.
    const QString missing = folder.path() + "/Documents/Stories";
    ASSERT_TRUE(newProject("Story", 24.0, missing));
    const std::string expected = missing.toStdString() + "/Story/Story.zqz";
    EXPECT_EQ(project()->currentFilePath(), expected);
    EXPECT_TRUE(fs::exists(expected));
    // The project's panel path is relative to the project folder, so it is joined to that folder
    // before the check.
    EXPECT_TRUE(fs::is_directory(missing.toStdString() + "/Story/" + project()->panelFilePath()));
    // Closed first, so that finding no project after the failed attempt below means that none was
    // made.
    ASSERT_TRUE(workspace.closeProject(false, false));

    // A parent that is a file.
    const std::string file = folder.path().toStdString() + "/plain";
    // The unnamed stream is closed at the end of this statement, so the file is on disk before the
    // project asks for a folder beneath it. A folder cannot be made inside a plain file, which
    // forces the error.
    std::ofstream(file) << "not a folder";
    boxes.clear();
    EXPECT_FALSE(newProject("Story", 24.0, QString::fromStdString(file)));
    EXPECT_EQ(project(), nullptr);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes.back().title, "Error");
    EXPECT_TRUE(boxes.back().text.contains(
        QString::fromStdString("The Project Folder could not be made: \"" + file + "/Story\"")))
        << boxes.back().text.toStdString();
}

TEST_F(QWorkspaceWidgetProjectsTest, ProjectWithoutPanelsIsRefused)
{
    const std::string path = folder.path().toStdString() + "/Empty.zqz";
    {
        // Built directly and not through the dialog, because a project from the dialog comes with
        // a first panel. The inner scope ends the object before its file is opened.
        Project empty(64, 32);
        empty.setCurrentFilePath(path);
        std::string errors;
        ASSERT_TRUE(empty.save(errors, false, false)) << errors;
    }
    EXPECT_FALSE(workspace.openProject(path, true));
    EXPECT_EQ(project(), nullptr);
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back().title, "Error");
    EXPECT_EQ(boxes.back().text, "Quarvel Error:\n\nThis Project can not be loaded. \nIt contains no Panels.\n");
    // A refused project must not enter the recent list, which SetUp emptied.
    EXPECT_TRUE(g_customApplication->recentProjects().empty());
    EXPECT_FALSE(workspace.openProject("", true));
}

TEST_F(QWorkspaceWidgetProjectsTest, SaveQuestionListsTheChangedPanels)
{
    ASSERT_TRUE(newProject("Many", 24.0));
    std::string errors;
    // The new project has one panel and 19 are added, which makes the 20 the last row needs.
    for (int i = 0; i < 19; ++i)
        manager()->newPanel(project()->panels().back()->uuid(), PanelIncrementPanel, "", false);
    // The flags are set by hand from here on. Clearing them all first means that a row's question
    // names only the panels that row marks.
    project()->setChangedSinceSave(false);
    for (const auto& panel : project()->panels())
        panel->setChangedSinceSave(false);

    // One case of the save question: how many panels are marked from the front of the project,
    // whether the project itself is marked, and the texts that must follow.
    struct Row {
        int changed;
        bool projectChanged;
        QString text;
        QString informative;
        bool listInDetails;
    };
    // Builds one line of the list from the panel's current name. The box texts are compared whole,
    // with their blanks and line breaks, so a change of wording in the program needs the same
    // change here.
    auto nameLine = [this](int i) { return "  \"" + QString::fromStdString(project()->panels()[size_t(i)]->name()) + "\".\n"; };
    const QString one = "The Following Panels has been modified:\n" + nameLine(0) + "\n";
    const QString two = "The Current Project has been modified.\n\nThe Following Panels has been modified:\n" +
                        nameLine(0) + nameLine(1) + "\n";
    // One and two panels are listed in the text itself; with 20 the text gives only the number and
    // the list moves to the details. The rows do not fix the count at which that switch happens.
    const std::vector<Row> rows = {
        {1, false, one, "Do you want to save changes?\n", false},
        {2, true, two, "Do you want to save changes?\n", false},
        {20, false, "20 files have been editied do you want to save changes?\n", "", true},
    };
    for (const Row& row : rows) {
        // Marks the first row.changed panels and clears the rest, so no mark is left over from the
        // row before.
        for (int i = 0; i < 20; ++i)
            project()->panels()[size_t(i)]->setChangedSinceSave(i < row.changed);
        project()->setChangedSinceSave(row.projectChanged);
        boxes.clear();
        answers = {QMessageBox::Cancel};
        // Cancel must give false, which tells the caller to stop what it was about to do.
        EXPECT_FALSE(workspace.saveAll(true, true)) << row.changed;
        ASSERT_EQ(boxes.size(), 1u) << row.changed;
        EXPECT_EQ(boxes[0].title, "Quarvel: Save changes");
        EXPECT_EQ(boxes[0].text, row.text) << row.changed;
        EXPECT_EQ(boxes[0].informativeText, row.informative) << row.changed;
        if (row.listInDetails) {
            QString list = "The Following Panels has been modified:\n";
            for (int i = 0; i < 20; ++i)
                list += nameLine(i);
            EXPECT_EQ(boxes[0].detailedText, list + "\n");
        } else {
            EXPECT_EQ(boxes[0].detailedText, "");
        }
        // Cancelled: nothing written.
        EXPECT_TRUE(project()->panels()[0]->changedSinceSave());
    }

    // Without cancel: save or continue; continue writes nothing either.
    boxes.clear();
    answers = {QMessageBox::NoButton};
    for (int i = 0; i < 20; ++i)
        project()->panels()[size_t(i)]->setChangedSinceSave(i < 1);
    // Here false means that nothing was saved, not that the caller must stop: the export test
    // below gives the same answer and the export still goes on. Discard in the cancellable form
    // returns true instead.
    EXPECT_FALSE(workspace.saveAll(true, false));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].informativeText, "Do you want to save changes (recommended) or continue without saving?\n");
    EXPECT_TRUE(project()->panels()[0]->changedSinceSave());

    // Discard: true, nothing written.
    answers = {QMessageBox::Discard};
    EXPECT_TRUE(workspace.saveAll(true, true));
    // Discarding leaves the mark in place, which is why the next call has something to ask about
    // and to save.
    EXPECT_TRUE(project()->panels()[0]->changedSinceSave());
    // Save: written.
    answers = {QMessageBox::Save};
    EXPECT_TRUE(workspace.saveAll(true, true));
    EXPECT_FALSE(project()->panels()[0]->changedSinceSave());
}

// A save that cannot write must leave three things as they were: the old file byte for byte, the
// changed mark, and the open project when a close was asked for.
TEST_F(QWorkspaceWidgetProjectsTest, FailedSaveIsReportedAndKeepsTheProjectChanged)
{
    ASSERT_TRUE(newProject("Locked", 24.0));
    const std::string projectFile = project()->currentFilePath();
    std::ifstream before(projectFile, std::ios::binary);
    // The extra parentheses around the first argument make this a variable; without them the line
    // could be read as the declaration of a function.
    const std::string oldBytes((std::istreambuf_iterator<char>(before)), std::istreambuf_iterator<char>());
    // A folder where the temporary file must go makes the write fail.
    fs::create_directory(projectFile + ".temp");
    project()->setChangedSinceSave(true);
    boxes.clear();
    EXPECT_FALSE(workspace.saveAll(false, true));
    EXPECT_TRUE(project()->changedSinceSave());
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back().title, "Error");
    std::ifstream after(projectFile, std::ios::binary);
    const std::string newBytes((std::istreambuf_iterator<char>(after)), std::istreambuf_iterator<char>());
    // The new content goes to the temporary file first, so a failure there has not touched the
    // project file.
    EXPECT_EQ(newBytes, oldBytes);
    // Closing then stays open.
    answers = {QMessageBox::Save};
    // The failed save has to stop the close, or the unsaved work would be lost with the project.
    EXPECT_FALSE(workspace.closeProject(true, false));
    EXPECT_NE(project(), nullptr);
    // The blocking folder is empty, so a plain remove is enough.
    fs::remove(projectFile + ".temp");
}

namespace {

// Counts the close events a window receives.
class CloseCounter : public QObject {
public:
    int closes = 0;
    bool eventFilter(QObject*, QEvent* e) override
    {
        // The comparison adds 1 for a close event and 0 for any other. Returning false passes the
        // event on, so counting does not change what the window does with it.
        closes += e->type() == QEvent::Close;
        return false;
    }
};

} // namespace

// A close that arrives while saveAll is still running must be held back and asked again later. A
// zero-interval timer asks for it from inside whatever events the save processes, once before the
// job starts and once while the progress dialog is up.
TEST_F(QWorkspaceWidgetProjectsTest, CloseAskedDuringTheSaveWaitsUntilTheSaveHasReturned)
{
    const struct {
        const char* name;
        bool underTheSheet;
    } cases[] = {
        // While the save passes over the pending events before its job.
        {"before the job", false},
        // While the progress sheet's own loop runs.
        {"under the sheet", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(newProject(QString("Closing") + (c.underTheSheet ? "Sheet" : "Early"), 24.0));
        project()->setChangedSinceSave(true);
        // The main window's close road, as the program installs it.
        window.installEventFilter(g_customApplication);
        bool closeAsked = false;
        QTimer closer;
        closer.setInterval(0);
        QObject::connect(&closer, &QTimer::timeout, [&] {
            // In the second case the timer keeps firing without effect until the progress dialog
            // is the active modal widget, so the close really falls inside that dialog's loop.
            if (c.underTheSheet && !qobject_cast<QProgressBarDialog*>(QApplication::activeModalWidget()))
                return;
            // Stopped before the close, so that each case asks exactly once and the count below
            // can be exactly 1.
            closer.stop();
            closeAsked = true;
            window.close();
        });
        closer.start();
        EXPECT_TRUE(workspace.saveAll(false, false));
        // No event loop runs here between starting the timer and the return of saveAll, so this
        // also shows that the close came in during the save.
        ASSERT_TRUE(closeAsked);
        // The save returned with its project still there: the close did not
        // pull it away while the save still used it.
        ASSERT_NE(project(), nullptr);
        EXPECT_FALSE(project()->changedSinceSave());
        // Once the loop is idle the close is asked again. Here it only reaches
        // the window: the close road would end this test process's loops.
        window.removeEventFilter(g_customApplication);
        // Takes the place of the application's filter, which has been removed just before, to see
        // the repeated close without acting on it.
        CloseCounter counter;
        window.installEventFilter(&counter);
        QEventLoop idle;
        // Ends the wait after 20 seconds even if no close ever comes; the count is then 0 and the
        // check below fails instead of hanging.
        QTimer::singleShot(20000, &idle, &QEventLoop::quit);
        // The counter sends no signal, so it is polled every 10 milliseconds.
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (counter.closes > 0)
                idle.quit();
        });
        watch.start(10);
        idle.exec();
        window.removeEventFilter(&counter);
        EXPECT_EQ(counter.closes, 1);
        EXPECT_NE(project(), nullptr);
    }
}

// The writable check is replaced, so no folder permissions need changing. The writable pass comes
// first as a control: it shows that the warning depends on the answer and does not appear at every
// opening.
TEST_F(QWorkspaceWidgetProjectsTest, OpeningFromAReadOnlyFolderSaysSoAtOnce)
{
    ASSERT_TRUE(newProject("Shelf", 24.0));
    const std::string projectFile = project()->currentFilePath();
    const std::string projectFolder = folder.path().toStdString() + "/Shelf";
    ASSERT_TRUE(workspace.closeProject(false, false));
    std::vector<std::string> asked;
    for (const bool writable : {true, false}) {
        workspace.setFolderWritableCheck([&](const std::string& path) {
            asked.push_back(path);
            return writable;
        });
        boxes.clear();
        ASSERT_TRUE(workspace.openProject(projectFile, true));
        // Looked for by its text, since opening may show other boxes too and their number is not
        // what is tested.
        const auto readOnlyBox = std::find_if(boxes.begin(), boxes.end(), [](const TestWorkspaceWidget::Box& box) {
            return box.text.contains("read-only");
        });
        if (writable) {
            EXPECT_EQ(readOnlyBox, boxes.end());
        } else {
            ASSERT_NE(readOnlyBox, boxes.end());
            EXPECT_EQ(readOnlyBox->icon, QMessageBox::Warning);
            EXPECT_TRUE(readOnlyBox->text.contains(QString::fromStdString(projectFolder)))
                << readOnlyBox->text.toStdString();
            EXPECT_TRUE(readOnlyBox->informativeText.contains("Save As")) << readOnlyBox->informativeText.toStdString();
            // The project is open all the same; only its saves are at risk.
            EXPECT_NE(project(), nullptr);
        }
        ASSERT_TRUE(workspace.closeProject(false, false));
    }
    // One question for each opening, put for the folder that holds the project file and not for
    // the file itself.
    EXPECT_EQ(asked, (std::vector<std::string>{projectFolder, projectFolder}));
    // The check refers to the local list above, which ends with this test body while the workspace
    // lives on into TearDown, so it is taken out here.
    workspace.setFolderWritableCheck({});
}

// Follows an export through its save question, the dialog and the job, then through the toolbar
// button, and last without a current panel. The runner is replaced before each part, so each can
// tell whether and how the dialog ran.
TEST_F(QWorkspaceWidgetProjectsTest, ExportOffersToSaveThenRunsTheExportDialog)
{
    EXPECT_FALSE(workspace.exportProject()) << "no project";
    EXPECT_TRUE(boxes.empty());

    ASSERT_TRUE(newProject("Exported", 24.0));
    const std::shared_ptr<Panel> first = workspace.panel();
    ASSERT_NE(first, nullptr);
    first->setChangedSinceSave(true);
    boxes.clear();
    answers = {QMessageBox::NoButton}; // continue without saving
    QString title;
    workspace.setDialogRunner([&title](QDialog& dialog) {
        EXPECT_NE(qobject_cast<QExportDialog*>(&dialog), nullptr);
        title = dialog.windowTitle();
        return int(QDialog::Rejected);
    });
    // True although the dialog is rejected: cancelling is not reported as a failure.
    EXPECT_TRUE(workspace.exportProject());
    EXPECT_EQ(title, "Quarvel: Export Panels");
    // Cancelled: only the save question, no error.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, "Quarvel: Save changes");
    EXPECT_EQ(boxes[0].informativeText, "Do you want to save changes (recommended) or continue without saving?\n");
    EXPECT_TRUE(first->changedSinceSave()) << "continued without saving";
    EXPECT_EQ(workspace.panel(), first) << "the panel is current again";

    // Accepted with the project XML ticked: the job writes it and reports
    // nothing.
    first->setChangedSinceSave(false);
    boxes.clear();
    // Points the dialog's stored parent folder at the temporary folder, so that filling in "Out"
    // is enough to place the export there.
    QSettings().setValue(QExportDialog::kParentDirectoryKey, folder.path());
    workspace.setDialogRunner([](QDialog& dialog) {
        auto* exportDialog = qobject_cast<QExportDialog*>(&dialog);
        exportDialog->findChild<QLineEdit*>("exportDirectoryLineEdit")->setText("Out");
        exportDialog->findChild<QGroupBox*>("exportProjectXMLGroupBox")->setChecked(true);
        return int(QDialog::Accepted);
    });
    EXPECT_TRUE(workspace.exportProject());
    EXPECT_TRUE(boxes.empty()) << (boxes.empty() ? "" : boxes[0].text.toStdString());
    // The file name is the project's name followed by _projectXML.xml, inside the export folder.
    EXPECT_TRUE(fs::exists(folder.path().toStdString() + "/Out/Exported_projectXML.xml"));
    // Stored settings remain after the program ends, so the entry is removed.
    QSettings().remove(QExportDialog::kParentDirectoryKey);

    // The canvas toolbar's export button takes the same road.
    QCanvasToolbarWidget toolbar(nullptr);
    auto* exportButton = toolbar.findChild<QToolButton*>("exportProjectToolButton");
    ASSERT_NE(exportButton, nullptr);
    ASSERT_TRUE(exportButton->isEnabled());
    // The earlier run left the same title here; emptied, it can only be filled again by the click.
    title.clear();
    workspace.setDialogRunner([&title](QDialog& dialog) {
        title = dialog.windowTitle();
        return int(QDialog::Rejected);
    });
    toolbar.show();
    QTest::mouseClick(exportButton, Qt::LeftButton);
    EXPECT_EQ(title, "Quarvel: Export Panels");

    // Without a current panel only the save question comes.
    workspace.setPanel(nullptr, true, false, false, false);
    // Something has to be unsaved for the question to come up, and the question shows that the
    // export got that far before it stopped for want of a panel.
    first->setChangedSinceSave(true);
    boxes.clear();
    answers = {QMessageBox::NoButton};
    bool dialogRan = false;
    workspace.setDialogRunner([&dialogRan](QDialog&) {
        dialogRan = true;
        return int(QDialog::Rejected);
    });
    EXPECT_FALSE(workspace.exportProject());
    EXPECT_FALSE(dialogRan);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, "Quarvel: Save changes");
}

// The question comes when the changed open panels reach the maximum less one and the panel to be
// shown is itself unchanged. With a maximum of 3 that is 2: one changed panel passes quietly, and
// two bring the box when moving to the unchanged third panel but not when moving to the changed
// second one.
TEST_F(QWorkspaceWidgetProjectsTest, OpenPanelLimitAsksAtItsCounts)
{
    // Set before the project is made, so that its manager works with this maximum, which is
    // checked right after.
    g_customApplication->preferences()->setMaximumOpenPanels(3);
    ASSERT_TRUE(newProject("Limit", 24.0));
    ASSERT_EQ(manager()->maximumLoadedPanels(), 3);
    // Three more panels make four in all: two to change and two unchanged ones to move to.
    for (int i = 0; i < 3; ++i)
        manager()->newPanel(project()->panels().back()->uuid(), PanelIncrementPanel, "", false);
    auto panels = project()->panels();
    // Saving first leaves no panel marked, so the changed ones counted later are exactly those
    // marked by the helper below.
    ASSERT_TRUE(workspace.saveAll(false, true));
    for (auto& panel : panels)
        ASSERT_FALSE(panel->changedSinceSave());
    const QString title = "Maximum Open Panels Reached:";
    // An edit needs the canvas in memory: changed panels are open panels.
    auto change = [&](size_t i) {
        std::string errors;
        manager()->loadPanel(panels[i]->uuid(), true, false, errors);
        panels[i]->setChangedSinceSave(true);
    };

    // One changed open panel: max - 1 = 2 not reached.
    change(0);
    boxes.clear();
    workspace.setPanel(panels[1], true, false, false, false);
    EXPECT_TRUE(boxes.empty());

    // Two changed: reached for an unchanged panel, not for a changed one.
    change(1);
    answers = {QMessageBox::NoButton};
    workspace.setPanel(panels[2], true, false, false, false);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, title);
    EXPECT_EQ(boxes[0].text, "The Maximum '3' currently open Panels has been Reached.\n\n"
                             "Save 'Unsaved Panels' so they can be unloaded?\n");
    // One line per changed open panel, in the open-panel list's order.
    const QString detailed = boxes[0].detailedText;
    EXPECT_TRUE(detailed.startsWith("The Following modified Panels will be saved:\n")) << detailed.toStdString();
    EXPECT_TRUE(detailed.endsWith("\".\n\n")) << detailed.toStdString();
    // Each listed panel starts a new line with two blanks and a quote, so counting that start
    // gives the number of panels without fixing their order.
    EXPECT_EQ(detailed.count("\n  \""), 2) << detailed.toStdString();
    for (int i : {0, 1})
        EXPECT_TRUE(detailed.contains("  \"" + QString::fromStdString(panels[size_t(i)]->name()) + "\".\n")) << i;
    EXPECT_FALSE(detailed.contains(QString::fromStdString(panels[2]->name())));
    EXPECT_EQ(boxes[0].informativeText,
              "The 'Maximum Open Panels' can be adjusted in the \n'Quarvel Settings/Preferences'.\n\n");
    EXPECT_TRUE(panels[0]->changedSinceSave());
    boxes.clear();
    workspace.setPanel(panels[1], true, false, false, false);
    EXPECT_TRUE(boxes.empty());

    // Saving from the question unloads nothing changed any more.
    answers = {QMessageBox::Save};
    // Two panels are still changed, so moving to the fourth, unchanged panel asks again. The
    // answer Save must clear both marks.
    workspace.setPanel(panels[3], true, false, false, false);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_FALSE(panels[0]->changedSinceSave());
    EXPECT_FALSE(panels[1]->changedSinceSave());
}

// Tests the limit on both sides: 129 layers are refused and 128 are accepted. The refused panel
// must leave the workspace and the project on the panel that was current before.
TEST_F(QWorkspaceWidgetProjectsTest, CanvasBeyondTheLayerLimitIsRefused)
{
    ASSERT_TRUE(newProject("Layers", 24.0));
    std::shared_ptr<Panel> first = workspace.panel();
    manager()->newPanel(first->uuid(), PanelIncrementPanel, "", false);
    std::shared_ptr<Panel> heavy = project()->panels().back();
    Canvas* canvas = heavy->canvas();
    // A new canvas holds a first layer and the stage layer.
    while (canvas->getLayers().size() < 129)
        canvas->addLayer(std::make_shared<Layer>("extra"), "", false, false);
    // One more than the limit named in the message.
    ASSERT_EQ(canvas->getLayers().size(), 129u);
    std::string errors;
    // The layers are saved and the canvas closed, so that showing the panel has to read it from
    // disk. The manager is told of the closing as well, to keep its record of open panels right.
    ASSERT_TRUE(manager()->savePanel(heavy, false, true, errors)) << errors;
    heavy->closeCanvas();
    manager()->recordPanelClosed(heavy);

    boxes.clear();
    workspace.setPanel(heavy, true, false, false, false);
    manager()->waitForLoads();
    // Runs the loading timer's step by hand once the load is done. That step is where the finished
    // canvas is examined and the panel refused.
    workspace.setCanvasLoadingTimer();
    EXPECT_EQ(workspace.panel(), first);
    EXPECT_EQ(project()->currentPanelUuid(), first->uuid());
    EXPECT_FALSE(heavy->canvasLoaded());
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back().title, "Error");
    EXPECT_EQ(boxes.back().text, "Panel Maximum Total Layers 128.");

    // 128 layers are fine.
    heavy->loadCanvas();
    // Taking one of the 129 layers away gives 128. The canvas is asked for again because the
    // pointer from before was taken ahead of the closing. It is now in memory, so the switch below
    // needs no waiting.
    heavy->canvas()->removeLayer(heavy->canvas()->getLayers().front()->uuid());
    ASSERT_EQ(heavy->canvas()->getLayers().size(), 128u);
    boxes.clear();
    workspace.setPanel(heavy, true, false, false, false);
    EXPECT_EQ(workspace.panel(), heavy);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(QWorkspaceWidgetProjectsTest, RecentListHoldsTenNewestFirstByWholePath)
{
    // A reference to the application's own list, so each addition below shows up in it.
    auto& recent = g_customApplication->recentProjects();
    QWorkspaceWidget::addToRecentLoadedProjects("a/Story/Story.zqz");
    QWorkspaceWidget::addToRecentLoadedProjects("a/Story/Story.zqz");
    // Adding the same path twice leaves one entry; the path decides, not the number of calls.
    ASSERT_EQ(recent.size(), 1u);
    EXPECT_EQ(recent.front(), (std::pair<std::string, std::string>{"Story", "a/Story/Story.zqz"}));
    // The same name in another folder is another project.
    QWorkspaceWidget::addToRecentLoadedProjects("b/Story/Story.zqz");
    ASSERT_EQ(recent.size(), 2u);
    EXPECT_EQ(recent[0].second, "b/Story/Story.zqz");
    EXPECT_EQ(recent[1].second, "a/Story/Story.zqz");
    for (int i = 0; i < 10; ++i)
        QWorkspaceWidget::addToRecentLoadedProjects("c/P" + std::to_string(i) + "/P" + std::to_string(i) + ".zqz");
    ASSERT_EQ(recent.size(), 10u);
    // The ten new entries push out both Story projects. The last one added, P9, is at the front
    // and the first one, P0, is at the end.
    EXPECT_EQ(recent.front().first, "P9");
    EXPECT_EQ(recent.back().first, "P0");
    // Opening an old entry again moves it to the front.
    QWorkspaceWidget::addToRecentLoadedProjects("c/P3/P3.zqz");
    EXPECT_EQ(recent.size(), 10u);
    EXPECT_EQ(recent.front().second, "c/P3/P3.zqz");
    // The entry moved and was not copied: the size is still 10 and P9, the former front, is now
    // second.
    EXPECT_EQ(recent[1].second, "c/P9/P9.zqz");
}

// Needs no project, so it does without the fixture. Several types get a first line that joins
// their extensions, followed by one line each in the order given; a single type gets just its own
// line.
TEST(QFileAccessUtilsTest, FilterListsAllSupportedFirstForSeveralTypes)
{
    EXPECT_EQ(QFileAccessUtils::generateFileTypesString(
                  {{"abr", "Brush Presets"}, {"zqb", "Quarvel Brushes"}, {"zqh", "Quarvel Brush"}}),
              "All Supported (*.abr,*.zqb,*.zqh)\nBrush Presets (*.abr)\nQuarvel Brushes (*.zqb)\nQuarvel Brush (*.zqh)");
    EXPECT_EQ(QFileAccessUtils::generateFileTypesString({{"zqz", "Quarvel Project"}}), "Quarvel Project (*.zqz)");
    QFileAccessUtils access;
    EXPECT_TRUE(access.allowFolder("/anywhere", "", true));
    EXPECT_TRUE(access.isAllowedFileOrFolder("/anywhere", true));
    EXPECT_FALSE(access.pathInSandbox("/anywhere"));
}

TEST_F(QWorkspaceWidgetProjectsTest, OpeningWithUnreachableLibrariesOffersTheManager)
{
    ASSERT_TRUE(newProject("Far", 24.0));
    const std::string projectFile = project()->currentFilePath();
    auto far = std::make_shared<AssetsDirectory>();
    far->uuid = "{far}";
    far->label = "Far";
    // Nothing creates this folder, so the library cannot be reached when the project is opened.
    far->path = folder.path().toStdString() + "/nowhere";
    project()->externalAssetsFilePaths().push_back(far);
    // The library was pushed straight into the list, so the project is marked by hand before the
    // save that puts it into the file.
    project()->setChangedSinceSave(true);
    ASSERT_TRUE(workspace.saveAll(false, true));
    std::vector<QString> managers;
    workspace.setDialogRunner([&](QDialog& dialog) {
        managers.push_back(dialog.windowTitle());
        return int(QDialog::Rejected);
    });
    // No comes before Yes because the list of managers keeps growing: it must still be empty after
    // No and hold one title after Yes. In both cases the project opens.
    for (const QMessageBox::StandardButton answer : {QMessageBox::No, QMessageBox::Yes}) {
        ASSERT_TRUE(workspace.closeProject(false, false));
        boxes.clear();
        answers = {answer};
        ASSERT_TRUE(workspace.openProject(projectFile, true));
        ASSERT_FALSE(boxes.empty());
        EXPECT_EQ(boxes[0].title, "Quarvel: Open Project");
        EXPECT_EQ(boxes[0].text, "External Asset Libraries used by this Project could not be found or accessed.");
        EXPECT_EQ(managers.size(), answer == QMessageBox::Yes ? 1u : 0u);
    }
    EXPECT_EQ(managers, std::vector<QString>{"Quarvel: Manage Asset Libraries"});
}

// Takes libraries that come in with panels through each way they can meet the project's own: same
// uuid and label, same uuid with another label, same path under another uuid, wholly new, and a
// built-in uuid. Each step builds on the library list the one before left behind.
TEST_F(QWorkspaceWidgetProjectsTest, IncomingAssetLibrariesAreMergedOrAdded)
{
    ASSERT_TRUE(newProject("Assets", 24.0));
    // The manager the user checks added libraries in, closed at once.
    std::vector<QString> managers;
    workspace.setDialogRunner([&](QDialog& dialog) {
        managers.push_back(dialog.windowTitle());
        return int(QDialog::Rejected);
    });
    auto existing = std::make_shared<AssetsDirectory>();
    existing->uuid = "{e}";
    existing->label = "Props";
    existing->path = "/lib/props";
    project()->externalAssetsFilePaths().push_back(existing);
    std::shared_ptr<Panel> panel = workspace.panel();
    Stage* stage = panel->stage();
    ASSERT_NE(stage, nullptr);
    auto model = std::make_shared<StageEntryModel>("chair");
    // Gives the incoming panel a model whose library reference can be followed: whenever a library
    // ends up under another uuid, this reference must change with it.
    stage->stageEntries()["{model}"] = model;
    std::deque<std::shared_ptr<Panel>> panels{panel};

    std::vector<QString> clicked;
    QString press;
    // The buttons here have texts of their own, so they are found by text and not by standard
    // button. The lambda refers to press, so setting that variable before a call decides the next
    // answer.
    workspace.setMessageBoxAnswerer([&](QMessageBox& box) -> QAbstractButton* {
        boxes.push_back({box.windowTitle(), box.text(), box.informativeText(), box.detailedText(), box.icon()});
        for (QAbstractButton* button : box.buttons()) {
            if (button->text() == press)
                return button;
        }
        return box.defaultButton();
    });
    auto library = [](const char* uuid, const char* label, const char* path) {
        auto l = std::make_shared<AssetsDirectory>();
        l->uuid = uuid;
        l->label = label;
        l->path = path;
        return l;
    };
    // A reference to the project's list, so its size and entries are current after each merge.
    const auto& libraries = project()->externalAssetsFilePathsConst();

    // Same uuid and label: merged without a question.
    model->referenceLibrary = "{e}";
    boxes.clear();
    // The different path raises no question when uuid and label both match; the model's reference
    // needs no change either.
    workspace.mergeAssetLibraries({library("{e}", "Props", "/moved")}, panels);
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(libraries.size(), 1u);
    EXPECT_EQ(model->referenceLibrary, "{e}");

    // Same uuid, other label, "Add New": a second library with its own uuid,
    // and the incoming models follow it.
    panel->setChangedSinceSave(false);
    press = "Add New";
    workspace.mergeAssetLibraries({library("{e}", "Other", "/other")}, panels);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, "Quarvel: Merge Projects:");
    EXPECT_EQ(boxes[0].text, "Panel/Project contains unknown Asset Library \"Other\".\nThis Asset shares the same "
                             "internal ID with the existing library \"Props\".\nDo you wish to merge the library with "
                             "the existing or add as new to the project.\n\nPath: \"/other\".");
    ASSERT_EQ(libraries.size(), 2u);
    EXPECT_NE(libraries[1]->uuid, "{e}");
    EXPECT_EQ(libraries[1]->label, "Other");
    EXPECT_EQ(model->referenceLibrary, libraries[1]->uuid);
    // The mark was cleared before the merge, so it can only come from the model having been given
    // the new uuid.
    EXPECT_TRUE(panel->changedSinceSave());
    EXPECT_EQ(managers, std::vector<QString>{"Quarvel: Manage Asset Libraries"}) << "an added library is shown";

    // New uuid, known path, "Merge": the models point at the project's library.
    model->referenceLibrary = "{n}";
    boxes.clear();
    press = "Merge";
    // The uuid is unknown but the path /lib/props is that of "Props", so the two are taken for the
    // same library. Merging turns the model's reference from {n} into {e} and adds nothing.
    workspace.mergeAssetLibraries({library("{n}", "Renamed", "/lib/props")}, panels);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, "Quarvel: Merge Projects");
    EXPECT_EQ(model->referenceLibrary, "{e}");
    EXPECT_EQ(libraries.size(), 2u);

    // All new: the notice, then added as it came.
    boxes.clear();
    workspace.mergeAssetLibraries({library("{z}", "Zed", "/z")}, panels);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Panel/Project contains unknown Asset Library \"Zed\".\nThis Asset Library will be added "
                             "to the current Project.\n\nPath: \"/z\".");
    ASSERT_EQ(libraries.size(), 3u);
    EXPECT_EQ(libraries[2]->uuid, "{z}");
    // One manager for "Add New" and one for this new library; the two merges in between and before
    // added none.
    EXPECT_EQ(managers.size(), 2u) << "a merge shows no manager, an addition does";
    // A project library with a built-in uuid is never merged into nor doubled.
    project()->externalAssetsFilePaths().push_back(library("local", "Local", "/l"));
    boxes.clear();
    workspace.mergeAssetLibraries({library("local", "Mine", "/m")}, panels);
    EXPECT_TRUE(boxes.empty());
    // The three libraries from before and the one pushed in just above; the incoming one is
    // neither added nor asked about.
    EXPECT_EQ(libraries.size(), 4u);
}

namespace {

// A PCM WAV file of silence: stereo, 16-bit, 44,100 Hz.
void writeWav(const std::string& path, uint32_t frames)
{
    std::ofstream out(path, std::ios::binary);
    // Lowest byte first, as the format wants: 44100 is 0xAC44 and is written as 44 AC 00 00.
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            out.put(char((v >> (8 * i)) & 0xff));
    };
    auto u16 = [&](uint16_t v) {
        out.put(char(v & 0xff));
        out.put(char(v >> 8));
    };
    // Two channels of two bytes make four bytes a frame, so 22050 frames take 88200 bytes.
    const uint32_t bytes = frames * 4;
    out.write("RIFF", 4);
    // The size counts what follows the first eight bytes: the other 36 bytes of the header and the
    // samples.
    u32(36 + bytes);
    out.write("WAVEfmt ", 8);
    u32(16);
    // The format chunk: 1 for PCM, two channels, the sample rate, bytes per second, bytes per
    // frame and bits per sample. These have to agree with each other and with the byte count
    // above.
    u16(1);
    u16(2);
    u32(44100);
    u32(44100 * 4);
    u16(4);
    u16(16);
    out.write("data", 4);
    u32(bytes);
    out << std::string(bytes, '\0');
}

} // namespace

TEST_F(QWorkspaceWidgetProjectsTest, OpeningGivesClipsTheirMediaPathAndDuration)
{
    ASSERT_TRUE(newProject("Clips", 24.0));
    const std::string path = project()->currentFilePath();
    const std::string tone = folder.path().toStdString() + "/tone.wav";
    const std::string gone = folder.path().toStdString() + "/gone.wav";
    // 22050 frames at 44,100 a second last half a second. The second path is never written, so its
    // clip stands for a lost file.
    writeWav(tone, 22050);
    auto present = std::make_shared<Clip>("", tone);
    auto missing = std::make_shared<Clip>("", gone);
    project()->addClip(present);
    project()->addClip(missing);
    // Noted before the save, as this is the value the lost clip must still have after reopening.
    const long long missingDuration = missing->duration();
    project()->setChangedSinceSave(true);
    ASSERT_TRUE(workspace.saveAll(false, true));
    ASSERT_TRUE(workspace.closeProject(false, false));

    ASSERT_TRUE(workspace.openProject(path, true));
    // Reopening makes new objects, so the clips are found again by uuid and not through the old
    // pointers.
    std::shared_ptr<Clip> opened = project()->clip(present->uuid());
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->fullFilepath(), tone);
    // Half a second of audio, in microseconds, once the media has been
    // opened off the interface thread.
    ASSERT_TRUE(QTest::qWaitFor([&] { return opened->duration() != 0; }, 30000));
    // The tolerance is five per cent either way, from 475,000 to 525,000 microseconds.
    EXPECT_NEAR(double(opened->duration()), 500000.0, 25000.0);
    ASSERT_NE(project()->clipData(tone), nullptr);
    // A clip whose file is gone keeps its duration and gets no audio.
    std::shared_ptr<Clip> lost = project()->clip(missing->uuid());
    ASSERT_NE(lost, nullptr);
    EXPECT_EQ(lost->fullFilepath(), gone);
    EXPECT_EQ(lost->duration(), missingDuration);
    EXPECT_EQ(project()->clipData(gone), nullptr);
}

// Reopens the same project with different notes and settings and records what greets the user.
// Setting 1 shows the notes at each opening, 2 keeps them back, and 0 shows them until they are
// dismissed with the tick box.
TEST_F(QWorkspaceWidgetProjectsTest, ProjectNotesGreetOnOpenAsTheirSettingSays)
{
    ASSERT_TRUE(newProject("Notes", 24.0));
    const std::string path = project()->currentFilePath();
    // A dismissal is kept in the stored settings, so one left by an earlier run would hide the
    // notes here.
    QSettings().remove("UI/ShowProjectNotesHash");
    struct Shown {
        QString title;
        QString text;
        bool boxVisible;
    };
    std::vector<Shown> shown;
    bool tick = false;
    // Sets the notes, saves, closes and opens the project again.
    auto reopen = [&](const std::string& notes, int type) {
        if (project()->projectNotes() != notes)
            project()->projectNotes() = notes;
        project()->setProjectNotesType(ProjectNotesType(type));
        ASSERT_TRUE(workspace.saveAll(false, true));
        ASSERT_TRUE(workspace.closeProject(false, false));
        shown.clear();
        // Installed after the old project is closed and the record cleared, so what is recorded
        // belongs to this opening alone.
        workspace.setDialogRunner([&](QDialog& dialog) {
            auto* box = dialog.findChild<QCheckBox*>("dontShowCheckBox");
            auto* text = dialog.findChild<QPlainTextEdit*>("plainTextEdit");
            // An ASSERT cannot be used here because the lambda returns a value, so the failure is
            // noted and the dialog rejected by hand.
            EXPECT_TRUE(box && text);
            if (!box || !text)
                return int(QDialog::Rejected);
            EXPECT_TRUE(text->isReadOnly());
            // isHidden tells whether the box was hidden explicitly. isVisible would also be false
            // merely because the dialog around it is not on the screen.
            shown.push_back({dialog.windowTitle(), text->toPlainText(), !box->isHidden()});
            box->setChecked(tick);
            return int(QDialog::Accepted);
        });
        ASSERT_TRUE(workspace.openProject(path, true));
    };

    reopen("", 1);
    EXPECT_TRUE(shown.empty());
    // Always: every open, without the dismissal box.
    for (int i = 0; i < 2; ++i) {
        reopen("Hello", 1);
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].title, "Quarvel: Project Notes");
        EXPECT_EQ(shown[0].text, "Hello");
        EXPECT_FALSE(shown[0].boxVisible);
    }
    reopen("Hello", 2);
    EXPECT_TRUE(shown.empty());
    // Until dismissed: closing without the tick keeps it coming.
    reopen("Hello", 0);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(shown[0].boxVisible);
    tick = true;
    // The notes appear here because the last opening was closed without the tick. This time the
    // tick is set, and the next opening with the same text must stay quiet.
    reopen("Hello", 0);
    EXPECT_EQ(shown.size(), 1u);
    tick = false;
    reopen("Hello", 0);
    EXPECT_TRUE(shown.empty());
    // The dismissal belongs to that text.
    reopen("Hello again", 0);
    EXPECT_EQ(shown.size(), 1u);
    QSettings().remove("UI/ShowProjectNotesHash");
}

namespace {

// The names in project order, which is what the numbering tests compare.
std::vector<std::string> panelNames(const Project& project)
{
    std::vector<std::string> names;
    for (const auto& panel : project.panels())
        names.push_back(panel->name());
    return names;
}

// Builds the selection the renaming calls take. It is a template because it is given both plain
// vectors and the project's own panel container. The map is sorted by uuid, so it says which
// panels are meant but nothing about their order.
template <class Panels>
std::map<std::string, bool> selectionOf(const Panels& panels)
{
    std::map<std::string, bool> selection;
    for (const auto& panel : panels)
        selection[panel->uuid()] = true;
    return selection;
}

} // namespace

TEST_F(QWorkspaceWidgetProjectsTest, ShiftingPanelNumbersMovesIntoReleasedNamesAsOneStep)
{
    ASSERT_TRUE(newProject("Shift", 24.0));
    manager()->newPanel(project()->panels().back()->uuid(), PanelIncrementPanel, "", false);
    ASSERT_TRUE(workspace.saveAll(false, true));
    const std::vector<std::shared_ptr<Panel>> panels(project()->panels().begin(), project()->panels().end());
    // The panels are numbered in steps of ten, which is also how far one shift moves them.
    ASSERT_EQ(panelNames(*project()), (std::vector<std::string>{"EP010_SC010_SH010_PN010", "EP010_SC010_SH010_PN020"}));
    // The first panel is made current while only the second is selected below. Both are renamed
    // all the same, so the current panel is handled along with the selection.
    project()->setCurrentPanelUuid(panels[0]->uuid(), false, true);
    workspace.undoQueue().clear();

    // 20 goes to 30 first; 10 then takes the 20 it left.
    workspace.adjustNamePanels(selectionOf(std::vector<std::shared_ptr<Panel>>{panels[1]}), PanelIncrementPanel, true);
    // Taken in the other order, the first panel would have met the name PN020 while the second
    // still held it.
    EXPECT_EQ(panels[0]->name(), "EP010_SC010_SH010_PN020");
    EXPECT_EQ(panels[1]->name(), "EP010_SC010_SH010_PN030");
    // The queue was emptied before, so one entry means that both renames are undone together.
    ASSERT_EQ(workspace.undoQueue().size(), 1u);
    // Each panel must have a file under its present path, so the files followed the names.
    for (const auto& panel : panels)
        EXPECT_TRUE(fs::exists(panel->currentFilePath())) << panel->name();
    workspace.undoCommand();
    EXPECT_EQ(panels[0]->name(), "EP010_SC010_SH010_PN010");
    EXPECT_EQ(panels[1]->name(), "EP010_SC010_SH010_PN020");

    // Lowering the shot handles the lowest name first.
    workspace.adjustNamePanels(selectionOf(std::vector<std::shared_ptr<Panel>>{panels[1]}), PanelIncrementShot, false);
    // The shot goes from 10 to 0, and 0 is accepted as a number. The undo before this brought back
    // the names this step starts from.
    EXPECT_EQ(panels[0]->name(), "EP010_SC010_SH000_PN010");
    EXPECT_EQ(panels[1]->name(), "EP010_SC010_SH000_PN020");

    // Setting the scene keeps the other numbers.
    workspace.setPanelsName(selectionOf(std::vector<std::shared_ptr<Panel>>{panels[1]}), PanelNumberingTypeScene, 50);
    EXPECT_EQ(panels[0]->name(), "EP010_SC050_SH000_PN010");
    EXPECT_EQ(panels[1]->name(), "EP010_SC050_SH000_PN020");
}

// Without restarting, the panel numbers run on through the shots: 10, 20, 30, 40. With restarting
// they begin again at 10 in the second shot. The shot numbers themselves stay as they are.
TEST_F(QWorkspaceWidgetProjectsTest, IncrementalRenumberingCountsByTheStepAndRestartsPerShot)
{
    ASSERT_TRUE(newProject("Count", 24.0));
    manager()->newPanel(project()->panels().back()->uuid(), PanelIncrementPanel, "", false);
    manager()->newPanel(project()->panels().back()->uuid(), PanelIncrementShot, "", false);
    manager()->newPanel(project()->panels().back()->uuid(), PanelIncrementPanel, "", false);
    ASSERT_TRUE(workspace.saveAll(false, true));
    ASSERT_EQ(panelNames(*project()),
              (std::vector<std::string>{"EP010_SC010_SH010_PN010", "EP010_SC010_SH010_PN020",
                                        "EP010_SC010_SH020_PN010", "EP010_SC010_SH020_PN020"}));
    // Keyed by uuid, so the same selection serves for each call although the names change in
    // between.
    const std::map<std::string, bool> all = selectionOf(project()->panels());

    workspace.setPanelsNameIncremental(all, 10, false);
    EXPECT_EQ(panelNames(*project()),
              (std::vector<std::string>{"EP010_SC010_SH010_PN010", "EP010_SC010_SH010_PN020",
                                        "EP010_SC010_SH020_PN030", "EP010_SC010_SH020_PN040"}));
    workspace.setPanelsNameIncremental(all, 10, true);
    EXPECT_EQ(panelNames(*project()),
              (std::vector<std::string>{"EP010_SC010_SH010_PN010", "EP010_SC010_SH010_PN020",
                                        "EP010_SC010_SH020_PN010", "EP010_SC010_SH020_PN020"}));

    // Shots 10, 20, 10 in project order: restarting gives the third panel the
    // first one's name, so it gets a suffix.
    std::vector<std::shared_ptr<Panel>> three = {project()->panels()[0], project()->panels()[2],
                                                 project()->panels()[1]};
    {
        // Holds the second panel while its slot is overwritten; without this the swap would lose
        // it. Afterwards the project order matches the order of the list above.
        const std::shared_ptr<Panel> second = project()->panels()[1];
        project()->panels().set(1, project()->panels()[2]);
        project()->panels().set(2, second);
    }
    workspace.setPanelsNameIncremental(selectionOf(three), 10, true);
    EXPECT_EQ(three[0]->name(), "EP010_SC010_SH010_PN010");
    EXPECT_EQ(three[1]->name(), "EP010_SC010_SH020_PN010");
    // The count restarts whenever the shot differs from that of the panel before, so coming back
    // to shot 10 starts at 10 again instead of going on with 20. The name is then already taken.
    EXPECT_EQ(three[2]->name(), "EP010_SC010_SH010_PN010_1");
}

TEST_F(QWorkspaceWidgetProjectsTest, AddedPanelsFollowTheAnchorAndTheLastBecomesCurrent)
{
    ASSERT_TRUE(newProject("Add", 24.0));
    std::shared_ptr<Panel> first = project()->panel(size_t(0));
    // An empty list and a list with nothing but a null panel both give false, and the count of 3
    // checked below shows that neither left a panel behind.
    EXPECT_FALSE(workspace.addPanels({}, first->uuid(), false, false, true, true));
    EXPECT_FALSE(workspace.addPanels({nullptr}, first->uuid(), false, false, true, true));
    // Both come in under the same name, so adding them has to rename at least one to keep the
    // names apart.
    auto a = std::make_shared<Panel>("Incoming", 32, 16, project()->defaults());
    auto b = std::make_shared<Panel>("Incoming", 32, 16, project()->defaults());
    ASSERT_TRUE(workspace.addPanels({a, b}, first->uuid(), false, false, true, true));
    ASSERT_EQ(project()->panelCount(), 3u);
    EXPECT_EQ(project()->panel(size_t(0)), first);
    EXPECT_NE(a->name(), b->name());
    EXPECT_EQ(workspace.panel(), b);
    EXPECT_EQ(project()->currentPanelUuid(), b->uuid());
    // The selection is compared as a set, so both lists are sorted first.
    std::vector<std::string> selected = project()->selectedPanelsUuids();
    std::sort(selected.begin(), selected.end());
    std::vector<std::string> expected{a->uuid(), b->uuid()};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(selected, expected);
    // The one-panel form answers with the panel.
    auto c = std::make_shared<Panel>("One", 32, 16, project()->defaults());
    EXPECT_EQ(workspace.addPanel(c, first, false, false, false, true), c);
    EXPECT_EQ(project()->panelCount(), 4u);
    // This call leaves the current panel alone, unlike the one that added two panels.
    EXPECT_EQ(workspace.panel(), b);
}

// New Project in the interface the program prepares: after its saves the
// first panel holds no unsaved work, and the strip's cell and the window
// title both say so.
TEST(QWorkspaceWidgetNewProjectTest, TheFirstCellAndTheTitleShowTheSavedPanelWithoutAMark)
{
    if (QGuiApplication::platformName() == QLatin1String("offscreen"))
        GTEST_SKIP() << "the canvas layout builds GL views; run under a display";
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // The new project opens in the built-in canvas layout, which shows the
    // strip, whatever layout an earlier test of the process chose or stored:
    // the layouts are restored to their defaults as the workspace manager
    // does.
    const std::string previousLayout = g_customApplication->currentWorkspaceUI();
    g_customApplication->setCurrentWorkspaceUI("Canvas");
    g_customApplication->prepareGUI();
    QWorkspaceWindow* window = g_customApplication->workspaceWindow();
    QWorkspaceWidget* workspace = g_customApplication->currentWorkSpaceWidget();
    if (workspace)
        WorkspaceLayoutSettings::resetDefaultWorkspaceUI(*workspace);
    // Cleans up when the test ends, also when an ASSERT leaves it early. It is declared after the
    // temporary folder and so runs before that is removed. The project is closed first, while the
    // interface it is shown in still exists.
    struct Close {
        QWorkspaceWidget* workspace;
        std::string previousLayout;
        ~Close()
        {
            // The guard is set up before the pointers are checked, so the workspace may still be
            // null here.
            if (workspace && g_customApplication->projectPanelManager())
                workspace->closeProject(false, false);
            g_customApplication->closeGUI();
            g_customApplication->setCurrentWorkspaceUI(previousLayout);
        }
    } close{workspace, previousLayout};
    ASSERT_NE(window, nullptr);
    ASSERT_NE(workspace, nullptr);
    window->show();
    window->resize(1600, 1000);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    workspace->setMessageBoxAnswerer([](QMessageBox& box) -> QAbstractButton* { return box.defaultButton(); });
    // Only the name and the folder are filled in; the resolution and frame rate stay as the dialog
    // offers them.
    workspace->setDialogRunner([&](QDialog& dialog) {
        dialog.findChild<QLineEdit*>("projectNameLineEdit")->setText("Fresh");
        dialog.findChild<QLineEdit*>("parentDirectoryLineEdit")->setText(folder.path());
        return int(QDialog::Accepted);
    });
    ASSERT_TRUE(workspace->newProject());
    auto* timeline = dynamic_cast<QPanelTimelinePaletteWidget*>(g_customApplication->paletteWidget("Panel Timeline"));
    ASSERT_NE(timeline, nullptr);
    QPanelTimelineScrollArea* strip = timeline->strip();
    ASSERT_NE(strip, nullptr);
    // Whatever the new project asked to be drawn is drawn.
    for (int i = 0; i < 10; ++i)
        QApplication::processEvents();
    ASSERT_TRUE(strip->isVisible());
    ASSERT_NE(strip->surface(), nullptr);

    std::shared_ptr<Panel> panel = workspace->panel();
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(panel->changedSinceSave());
    EXPECT_FALSE(g_customApplication->project()->changedSinceSave());
    EXPECT_TRUE(window->windowTitle().contains("Fresh.zqz")) << window->windowTitle().toStdString();
    EXPECT_FALSE(window->windowTitle().contains('*')) << window->windowTitle().toStdString();

    // The cell on the screen is the cell of the panel as it is now, once its
    // thumbnail is made (a loaded machine makes it after several passes) ...
    QTRY_VERIFY_WITH_TIMEOUT(!strip->thumbnailsPending(), 20000);
    // Taken before any repaint is forced. If the picture after a repaint is the same, the strip
    // had already drawn the panel's present state.
    const QImage shown = strip->surface()->copy();
    strip->repaint();
    const QImage now = strip->surface()->copy();
    EXPECT_TRUE(shown == now) << "the strip still shows the panel as it was before the save";
    // ... and the cell of a changed panel differs from it by its mark.
    panel->setChangedSinceSave(true);
    strip->repaint();
    // Without this check the comparison above would also pass on a strip that draws no mark at
    // all.
    EXPECT_FALSE(strip->surface()->copy() == now) << "the strip draws no mark for unsaved work";
    panel->setChangedSinceSave(false);
}

} // namespace QWorkspaceWidgetProjectsTestCases
