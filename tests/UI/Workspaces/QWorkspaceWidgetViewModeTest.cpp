/*
 * Runs the real workspace widget through its mode switches and checks which page, toolbar,
 * splitter or view is visible and where it sits. The fixture registers its window and widget with
 * the application and answers dialogs and message boxes itself, so a project can be created and
 * closed without a user. Tests that need GL views skip themselves on the offscreen platform. The
 * last test swaps in a second widget that can hold back drawing, to see which model notifications
 * mark the canvas for redraw.
 */
#include "UI/Workspaces/QWorkspaceWidget.h"

#include "App/App/ProjectPanelManager.h"
#include "Core/Layer.h"
#include "Core/Panel.h"
#include "Core/Project.h"
#include "UI/QCustomApplication.h"
#include "UI/Workspaces/QCanvasViewWidget.h"
#include "UI/Workspaces/QWelcomeWidget.h"
#include "UI/Workspaces/QWorkspaceSplitter.h"
#include "UI/Workspaces/QWorkspaceToolbarWidget.h"
#include "UI/Workspaces/QWorkspaceWindow.h"
#include "UI/Workspaces/WorkspaceGL.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QThread>

#include "Viewport/DrawGLCanvas.h"

namespace QWorkspaceWidgetViewModeTestCases {

namespace {

// The workspace widget itself (not the recording test double), so the real
// mode switch, layout and view glue run.
class ViewModeTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        // The application keeps these addresses, so TearDown clears them before the two members
        // are destroyed.
        g_customApplication->setWorkspace(&window, &workspace);
        // Picks the default button on the spot, so a box raised during a test does not wait for a
        // click.
        workspace.setMessageBoxAnswerer([](QMessageBox& box) -> QAbstractButton* { return box.defaultButton(); });
        workspace.resize(1200, 800);
    }
    // Runs even when an assertion ended the test early, so a project may still be open. It is
    // closed first, while the workspace is still registered.
    void TearDown() override {
        if (g_customApplication->projectPanelManager())
            workspace.closeProject(false, false);
        g_customApplication->setWorkspace(nullptr, nullptr);
    }

    // Judges by the platform name alone and creates no context, so it can be asked before any view
    // exists.
    static bool hasGL() { return QGuiApplication::platformName() != QLatin1String("offscreen"); }

    bool newProject(const QString& name) { return newProject(name, workspace); }
    // The parameter hides the fixture's member of the same name, so the same steps can drive
    // another widget.
    bool newProject(const QString& name, QWorkspaceWidget& workspace) {
        // Takes the place of the user in the new-project dialog: it fills in the fields and
        // reports acceptance. The fields are found by object name and used without a null check,
        // so renaming one in the dialog means renaming it here.
        workspace.setDialogRunner([&](QDialog& dialog) {
            dialog.findChild<QLineEdit*>("projectNameLineEdit")->setText(name);
            dialog.findChild<QLineEdit*>("parentDirectoryLineEdit")->setText(folder.path());
            dialog.findChild<QLineEdit*>("resolutionXLineEdit")->setText("64");
            dialog.findChild<QLineEdit*>("resolutionYLineEdit")->setText("32");
            dialog.findChild<QDoubleSpinBox*>("framesPerSecondsDoubleSpinBox")->setValue(24.0);
            return int(QDialog::Accepted);
        });
        return workspace.newProject();
    }

    // Declared first and so destroyed last: the folder holding the created projects outlasts the
    // widgets that work with them.
    QTemporaryDir folder;
    QWorkspaceWindow window;
    QWorkspaceWidget workspace{&window};
};

TEST_F(ViewModeTest, WelcomePageFillsTheWidgetAtStart) {
    workspace.updateViewportUI();
    ASSERT_NE(workspace.welcomeWidget(), nullptr);
    ASSERT_NE(workspace.toolbarWidget(), nullptr);
    EXPECT_EQ(workspace.viewportMode(), ViewportModeNone);
    EXPECT_FALSE(workspace.welcomeWidget()->isHidden());
    // The full size given in SetUp, with no strip left out for the toolbar, which is hidden in
    // this mode.
    EXPECT_EQ(workspace.welcomeWidget()->geometry(), QRect(0, 0, 1200, 800));
    EXPECT_TRUE(workspace.toolbarWidget()->isHidden());
    // The window is not shown in this test, so isVisible() would be false for any child.
    // isVisibleTo asks whether the splitter would appear if the workspace did.
    EXPECT_FALSE(workspace.horizontalSplitter()->isVisibleTo(&workspace));
    EXPECT_FALSE(workspace.verticalSplitter()->isVisibleTo(&workspace));
    // No GL is made for the welcome page.
    EXPECT_EQ(workspace.gl(), nullptr);
}

TEST_F(ViewModeTest, CanvasModeWithoutPanelShowsOnlyTheToolbarStrip) {
    if (!hasGL())
        GTEST_SKIP() << "canvas mode builds GL views; run under a display";
    workspace.setViewportMode(ViewportModeCanvas);
    ASSERT_NE(workspace.gl(), nullptr);
    EXPECT_TRUE(workspace.welcomeWidget()->isHidden());
    EXPECT_FALSE(workspace.toolbarWidget()->isHidden());
    EXPECT_FALSE(workspace.horizontalSplitter()->isVisibleTo(&workspace));
    EXPECT_FALSE(workspace.verticalSplitter()->isVisibleTo(&workspace));
    ASSERT_NE(workspace.gl()->canvasViewWidget(), nullptr);
    // Entering canvas mode builds the view, but without a panel to show it stays hidden.
    EXPECT_TRUE(workspace.gl()->canvasViewWidget()->isHidden());
    // Back to the welcome page: the hub stays, its views are hidden.
    WorkspaceGL* hub = workspace.gl();
    workspace.setViewportMode(ViewportModeNone);
    EXPECT_EQ(workspace.gl(), hub);
    EXPECT_FALSE(workspace.welcomeWidget()->isHidden());
    EXPECT_TRUE(workspace.toolbarWidget()->isHidden());
}

TEST_F(ViewModeTest, NewProjectShowsThePanelCanvasAndClosingReturnsToWelcome) {
    if (!hasGL())
        GTEST_SKIP() << "canvas mode builds GL views; run under a display";
    window.resize(1200, 840);
    window.setCentralWidget(&workspace);
    // The window is really shown here, so the geometry checks below see sizes that the layout has
    // applied.
    window.show();
    ASSERT_TRUE(newProject("Board"));
    ASSERT_NE(workspace.panel(), nullptr);
    EXPECT_EQ(workspace.viewportMode(), ViewportModeCanvas);
    ASSERT_NE(workspace.gl(), nullptr);
    QCanvasViewWidget* view = workspace.gl()->canvasViewWidget();
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(workspace.welcomeWidget()->isHidden());
    EXPECT_TRUE(view->isVisibleTo(&workspace));
    EXPECT_TRUE(workspace.centralWidget()->isVisibleTo(&workspace));
    // The docks and views sit below the 40 pixel toolbar and one pixel of gap.
    EXPECT_EQ(workspace.toolbarWidget()->geometry(), QRect(0, 0, workspace.width(), 40));
    // The toolbar covers rows 0 to 39 and row 40 is the gap, so the first free row is 41.
    EXPECT_EQ(workspace.outerSplitter()->geometry().top(), 41);
    // The central widget is nested below the splitters, so its origin is mapped into workspace
    // coordinates before comparing.
    EXPECT_GE(workspace.centralWidget()->mapTo(&workspace, QPoint(0, 0)).y(), 41);
    // Relative to its parent: the view starts at the origin and fills the central widget
    // completely.
    EXPECT_EQ(view->geometry(), QRect(QPoint(0, 0), workspace.centralWidget()->size()));

    ASSERT_TRUE(workspace.closeProject(false, false));
    EXPECT_EQ(workspace.viewportMode(), ViewportModeNone);
    EXPECT_FALSE(workspace.welcomeWidget()->isHidden());
    EXPECT_FALSE(view->isVisibleTo(&workspace));
    // Takes the widget back from the window, since it is a member of the fixture and not an object
    // for the window to delete.
    window.takeCentralWidget();
}

} // namespace

namespace {

// The real view glue; while held, the draw itself is left out so that the
// marks set on the renderer stay visible.
class UndrawnWorkspace : public QWorkspaceWidget {
public:
    explicit UndrawnWorkspace(QWorkspaceWindow* window) : QWorkspaceWidget(window) {}
    // While held, a request is counted and goes no further, so nothing gets drawn that would clear
    // the renderer's refresh mark before the test reads it.
    void updateGL() override {
        if (hold)
            ++draws;
        else
            QWorkspaceWidget::updateGL();
    }
    bool hold = false;
    int draws = 0;
};

TEST_F(ViewModeTest, ModelNotificationsMarkTheCanvasForRedrawAndAssetsDoNot) {
    if (!hasGL())
        GTEST_SKIP() << "the canvas renderer needs GL; run under a display";
    QWorkspaceWindow otherWindow;
    UndrawnWorkspace undrawn(&otherWindow);
    // Replaces the fixture's pair as the application's workspace for this test; the pair is put
    // back at the end so that TearDown finds its own widget registered.
    g_customApplication->setWorkspace(&otherWindow, &undrawn);
    undrawn.setMessageBoxAnswerer([](QMessageBox& box) -> QAbstractButton* { return box.defaultButton(); });
    otherWindow.resize(1200, 840);
    otherWindow.setCentralWidget(&undrawn);
    otherWindow.show();
    ASSERT_TRUE(newProject("Redraw", undrawn));
    ASSERT_NE(undrawn.gl(), nullptr);
    std::shared_ptr<DrawGLCanvas>& renderer = undrawn.gl()->canvasGLRenderer();
    ASSERT_NE(renderer, nullptr);
    using Notify = void (QWorkspaceWidget::*)();
    // The flag in each row covers two effects, the mark on the renderer and the request for a
    // frame; a row with false expects neither.
    const std::vector<std::tuple<const char*, Notify, bool>> cases = {
        {"project", &QWorkspaceWidget::updateUI_projectChanged, true},
        {"panel", &QWorkspaceWidget::updateUI_panelChanged, true},
        {"canvas", &QWorkspaceWidget::updateUI_canvasChanged, true},
        {"stage", &QWorkspaceWidget::updateUI_stageChanged, true},
        {"stage selection", &QWorkspaceWidget::updateUI_stageSelectionChanged, true},
        {"assets", &QWorkspaceWidget::updateUI_assetsChanged, false},
        {"colour", &QWorkspaceWidget::updateUI_currentColorChanged, false},
    };
    for (const auto& [name, notify, redraws] : cases) {
        SCOPED_TRACE(name);
        // A drawn canvas wants no refresh until something marks it.
        undrawn.hold = false;
        // The workspace asks for a frame; the view draws it now.
        undrawn.updateGL();
        // Draws for real, so the mark from the previous row is gone. Without this, a row could
        // pass on what an earlier notification left behind.
        undrawn.gl()->canvasViewWidget()->updateGL();
        ASSERT_FALSE(renderer->needsRefresh());
        // Held from here on, and the counter reset, so that what is read below comes from this one
        // notification.
        undrawn.hold = true;
        undrawn.draws = 0;
        (undrawn.*notify)();
        EXPECT_EQ(renderer->needsRefresh(), redraws);
        EXPECT_EQ(undrawn.draws > 0, redraws);
    }
    // Drawing is let through again before the project is closed, and closing comes while this
    // widget is still the registered one.
    undrawn.hold = false;
    undrawn.closeProject(false, false);
    otherWindow.takeCentralWidget();
    g_customApplication->setWorkspace(&window, &workspace);
}

} // namespace

} // namespace QWorkspaceWidgetViewModeTestCases
