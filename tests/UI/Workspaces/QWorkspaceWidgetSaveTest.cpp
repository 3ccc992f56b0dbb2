// The roads that save the user's work, in a real workspace on its window:
// each writes a change made to a panel alone, with the project unchanged.

#include "UI/Workspaces/QWorkspaceWidget.h"

#include "App/App/Preferences/ApplicationPreferences.h"
#include "App/App/ProjectPanelManager.h"
#include "Commands/Canvas/ApplyBrushStrokeCommand.h"
#include "Core/Canvas.h"
#include "Core/Layer.h"
#include "Core/Panel.h"
#include "Core/Project.h"
#include "UI/QCustomApplication.h"
#include "UI/Workspaces/QWorkspaceFileMenu.h"
#include "UI/Workspaces/QWorkspaceMenuBar.h"
#include "UI/Workspaces/QWorkspaceToolbarWidget.h"
#include "UI/Workspaces/QWorkspaceWindow.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>

#include <algorithm>
#include <array>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace QWorkspaceWidgetSaveTestCases {

namespace {

using Rgba = std::array<uint8_t, 4>;

// Builds a real window and workspace for the test and points the application at them. The test
// starts with no project open, with message boxes and dialogs answered by callbacks so that
// nothing waits for a user. The auto-save preferences belong to the application, not to the
// fixture, so SetUp keeps their values and TearDown writes them back.
class WorkspaceSaveRoadsTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "the workspace's views need the X display (run under xvfb-run -a)";
        ASSERT_TRUE(folder.isValid());
        g_customApplication->setWorkspace(&window, &workspace);
        // Picks Save wherever a box offers it, which is how the export and close roads come to
        // save. A box without Save gets its default button.
        workspace.setMessageBoxAnswerer([this](QMessageBox& box) -> QAbstractButton* {
            boxes.push_back(box.text().toStdString());
            QAbstractButton* save = box.button(QMessageBox::Save);
            return save ? save : box.defaultButton();
        });
        // Fills in the new project dialog as a 64 x 32 project at 24 frames per second inside the
        // temporary folder. The fields are found by object name and used without a null check, so
        // this runner fits that dialog only.
        workspace.setDialogRunner([&](QDialog& dialog) {
            dialog.findChild<QLineEdit*>("projectNameLineEdit")->setText("Work");
            dialog.findChild<QLineEdit*>("parentDirectoryLineEdit")->setText(folder.path());
            dialog.findChild<QLineEdit*>("resolutionXLineEdit")->setText("64");
            dialog.findChild<QLineEdit*>("resolutionYLineEdit")->setText("32");
            dialog.findChild<QDoubleSpinBox*>("framesPerSecondsDoubleSpinBox")->setValue(24.0);
            return int(QDialog::Accepted);
        });
        window.resize(900, 700);
        window.setCentralWidget(&workspace);
        window.show();
        prefs = g_customApplication->preferences();
        // Both values must be read before they are overwritten below, or TearDown would restore
        // the test's 0 and false.
        savedSeconds = prefs->autoSaveSeconds();
        savedConfirm = prefs->autoSaveConfirm();
        prefs->setAutoSaveSeconds(0);
        prefs->setAutoSaveConfirm(false);
    }
    void TearDown() override {
        // TearDown also runs after a skipped or failed SetUp, and then prefs may still be null.
        if (prefs) {
            prefs->setAutoSaveSeconds(savedSeconds);
            prefs->setAutoSaveConfirm(savedConfirm);
        }
        // The close road may already have closed the project, so this closes it only while there
        // is a panel manager.
        if (g_customApplication->projectPanelManager())
            workspace.closeProject(false, false);
        g_customApplication->setWorkspace(nullptr, nullptr);
        // setCentralWidget gave the window ownership of the workspace, which is a member of this
        // fixture. Taking it back leaves the fixture as its one owner.
        window.takeCentralWidget();
    }

    Project* project() const { return g_customApplication->project(); }

    // A dab on the first layer through the command road the brush takes.
    void paint(const std::shared_ptr<Panel>& panel, int x, int y, const Rgba& colour) {
        // The canvas must be loaded already, since nothing here loads it.
        Canvas* canvas = panel->canvas();
        ASSERT_NE(canvas, nullptr);
        std::shared_ptr<Layer> layer = canvas->getLayers().front();
        // This is a reference to the project's own overlay slot, so the assignment at the end of
        // the method replaces the layer held there.
        std::shared_ptr<Layer>& overlay = project()->getDrawOverlayLayer(panel->uuid(), true);
        std::copy(colour.begin(), colour.end(), overlay->getPixel(x, y, true, true));
        workspace.execAndAddUndoPoint(
            std::make_shared<ApplyBrushStrokeCommand>(panel->uuid(), layer->uuid(), overlay, CanvasToolMode(3)), "");
        // Sets the four bytes in the layer directly as well, so the saved pixel can be compared
        // exactly, whatever the stroke's blending gives.
        std::copy(colour.begin(), colour.end(), layer->getPixel(x, y, true, true));
        // The next dab starts on a fresh overlay instead of one that still holds this pixel.
        overlay = std::make_shared<Layer>(Project::kDrawOverlayLabel);
    }
    // A null toolbar ends in the same failed assertion as an absent button. The assertion leaves
    // only this helper, so the calling road goes on to its own checks.
    void clickSave(QWidget* toolbar) {
        QToolButton* button = toolbar ? toolbar->findChild<QToolButton*>("saveProjectToolButton") : nullptr;
        ASSERT_TRUE(button);
        button->click();
    }

    // The order of these members matters: the workspace is built with the window's address and is
    // destroyed before the window, and the folder outlives both.
    QTemporaryDir folder;
    QWorkspaceWindow window;
    QWorkspaceWidget workspace{&window};
    ApplicationPreferences* prefs = nullptr;
    int savedSeconds = 0;
    bool savedConfirm = false;
    std::vector<std::string> boxes;
};

} // namespace

TEST_F(WorkspaceSaveRoadsTest, APanelOnlyChangeIsWrittenByEveryRoadThatSavesTheWork) {
    ASSERT_TRUE(workspace.newProject());
    const std::string projectFile = project()->currentFilePath();
    auto* bar = qobject_cast<QWorkspaceMenuBar*>(window.menuBar());
    ASSERT_TRUE(bar);
    ASSERT_TRUE(workspace.toolbarWidget());
    const std::vector<std::pair<const char*, std::function<void()>>> roads = {
        {"File > Save", [&] { bar->fileMenu()->saveAllAction()->trigger(); }},
        {"canvas toolbar", [&] { clickSave(workspace.toolbarWidget()->canvasToolbarWidget()); }},
        {"stage toolbar", [&] { clickSave(workspace.toolbarWidget()->stageToolbarWidget()); }},
        {"auto-save",
         [&] {
             // Ticks sent by hand; no timer is left to run into the next road.
             prefs->setAutoSaveSeconds(1);
             // The preference stays at 1 for the start and both ticks, and is back at 0 before the
             // stop.
             workspace.startAutoSaveTimer();
             workspace.setAutoSaveTimer();
             workspace.setAutoSaveTimer();
             prefs->setAutoSaveSeconds(0);
             workspace.stopAutoSaveTimer();
         }},
        {"export, answering Save", [&] {
             // Rejects the dialogs that follow, so the write has to come from the box answered
             // with Save. This runner stays in place for the close road too.
             workspace.setDialogRunner([](QDialog&) { return int(QDialog::Rejected); });
             workspace.exportProject();
         }},
        {"close, answering Save", [&] { EXPECT_TRUE(workspace.closeProject(true, false)); }},
    };
    // Serves as both pixel column and colour step: the first road writes green 0 at column 0, the
    // sixth green 100 at column 5. Pixels saved by an earlier road therefore can't satisfy a later
    // one.
    int x = 0;
    for (const auto& [road, save] : roads) {
        SCOPED_TRACE(road);
        if (!project()) {
            ASSERT_TRUE(workspace.openProject(projectFile, true));
        }
        ProjectPanelManager* manager = g_customApplication->projectPanelManager();
        manager->waitForLoads();
        // This shared pointer keeps the panel alive through the close road, after which its flag
        // and file path are still read.
        std::shared_ptr<Panel> panel = workspace.panel();
        ASSERT_TRUE(panel);
        std::string errors;
        manager->loadPanel(panel->uuid(), true, false, errors);
        ASSERT_TRUE(panel->canvasLoaded()) << errors;
        const Rgba colour{200, uint8_t(20 * x), 30, 255};
        paint(panel, x, 5, colour);
        ASSERT_TRUE(panel->changedSinceSave());
        ASSERT_FALSE(project()->changedSinceSave()) << "the change must be the panel's alone";
        save();
        EXPECT_FALSE(panel->changedSinceSave());
        // A separate panel reads the file back from disk, so the comparison is with what was
        // written and not with the canvas in memory.
        Panel saved;
        saved.setCurrentFilePath(panel->currentFilePath());
        ASSERT_TRUE(saved.loadHeader(errors) && saved.loadCanvas(errors)) << errors;
        const uint8_t* p = saved.canvas()->getLayers().front()->getPixel(x, 5);
        ASSERT_TRUE(p);
        // The parentheses around the array keep the macro from splitting its braces at the commas.
        EXPECT_EQ((Rgba{p[0], p[1], p[2], p[3]}), colour);
        ++x;
    }
}

} // namespace QWorkspaceWidgetSaveTestCases
