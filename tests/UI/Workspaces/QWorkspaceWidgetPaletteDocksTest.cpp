// The workspace widget's palette docks: made and nested by the workspace,
// arranged by the prominence flag, and in the real window a palette shown
// from the windows toolbar floats and docks beside the canvas.

#include "UI/Workspaces/QWorkspaceWidget.h"

#include "../Palettes/StubPalette.h"
#include "UI/Palettes/QPaletteTabWidget.h"
#include "UI/Palettes/QPaletteWindow.h"
#include "UI/QApplicationPreferences.h"
#include "UI/QCustomApplication.h"
#include "UI/Workspaces/QCanvasViewWidget.h"
#include "UI/Workspaces/QWindowsToolbarWidget.h"
#include "UI/Workspaces/QWorkspacePaletteDockSimpleWidget.h"
#include "UI/Workspaces/QWorkspacePaletteDockWidget.h"
#include "UI/Workspaces/QWorkspacePaletteDocks.h"
#include "UI/Workspaces/QWorkspaceSplitter.h"
#include "UI/Workspaces/QWorkspaceWindow.h"
#include "UI/Workspaces/WorkspaceGL.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>

namespace QWorkspaceWidgetPaletteDocksTestCases {

namespace {

// A workspace is registered with the global application, and the tests check how its splitters and
// docks are nested, sized and hidden. A stub palette with fixed sizes is shown as a floating
// window, dropped into the right dock's zone, and followed through closing the project and being
// toggled off. The application's palette registry, its current workspace and the stored settings
// are shared between tests, so the fixture resets them around each one. Tests that open a project
// need GL views and are skipped on the offscreen platform.
class DockTestPalette : public StubPalette {
public:
    explicit DockTestPalette(QString name) : StubPalette(std::move(name)) {}
    QSize minSize() const override { return QSize(100, 80); }
    QSize maxSize() const override { return QSize(600, 500); }
    QSize defaultSize() const override { return QSize(300, 200); }
    QPoint defaultPosition() const override { return QPoint(100, 100); }
};

class WorkspacePaletteDocksTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        // Stored settings are wiped so that values kept by an earlier run cannot change the
        // starting arrangement the tests expect.
        QSettings().clear();
        g_customApplication->setWorkspace(&window, &workspace);
        // Message boxes are answered with their default button, so none of them waits for a user.
        workspace.setMessageBoxAnswerer([](QMessageBox& box) -> QAbstractButton* { return box.defaultButton(); });
    }
    void TearDown() override {
        g_customApplication->closeAllPaletteWindows();
        // The palettes are locals of the test bodies and are already destroyed when TearDown runs,
        // so the registry must not carry their pointers into closeProject or the next test. The
        // accessor returns a const reference, hence the cast.
        auto& registry = const_cast<std::map<QString, QPaletteWidget*>&>(g_customApplication->paletteWidgets());
        registry.clear();
        if (g_customApplication->projectPanelManager())
            workspace.closeProject(false, false);
        g_customApplication->setWorkspace(nullptr, nullptr);
        // setCentralWidget gives the window ownership of the widget, but the workspace is a member
        // of this fixture, so it is taken back before either is destroyed. The first test never
        // installs it, hence the condition.
        if (window.centralWidget() == &workspace)
            window.takeCentralWidget();
    }

    // This goes by the platform plugin's name alone and creates no GL context.
    static bool hasGL() { return QGuiApplication::platformName() != QLatin1String("offscreen"); }

    bool newProject() {
        // The runner stands in for the user: it fills the fields by object name and accepts, so
        // newProject returns without waiting for input.
        workspace.setDialogRunner([&](QDialog& dialog) {
            dialog.findChild<QLineEdit*>("projectNameLineEdit")->setText("Docks");
            dialog.findChild<QLineEdit*>("parentDirectoryLineEdit")->setText(folder.path());
            dialog.findChild<QLineEdit*>("resolutionXLineEdit")->setText("64");
            dialog.findChild<QLineEdit*>("resolutionYLineEdit")->setText("32");
            dialog.findChild<QDoubleSpinBox*>("framesPerSecondsDoubleSpinBox")->setValue(24.0);
            return int(QDialog::Accepted);
        });
        return workspace.newProject();
    }

    QTemporaryDir folder;
    QWorkspaceWindow window;
    QWorkspaceWidget workspace{&window};
};

TEST_F(WorkspacePaletteDocksTest, WorkspaceNestsItsDocksAndRenestsThemByTheArrangementFlag) {
    QWorkspacePaletteDocks* docks = workspace.paletteDocks();
    ASSERT_NE(docks, nullptr);
    EXPECT_EQ(QWorkspacePaletteDocks::current(), docks);
    EXPECT_EQ(docks->leftDock()->objectName(), "leftPaletteDockWidget");
    EXPECT_EQ(docks->bottomDock()->objectName(), "bottomPaletteDockWidget");
    // Left and right prominent at start: the vertical splitter sits between the side docks.
    EXPECT_FALSE(workspace.paletteDocksHorizontalProminent());
    EXPECT_EQ(workspace.outerSplitter(), workspace.horizontalSplitter());
    // Index 1 is the middle slot of both splitters and the docks sit at 0 and 2: left and right in
    // the horizontal one, top and bottom in the vertical one.
    EXPECT_EQ(workspace.horizontalSplitter()->widget(1), workspace.verticalSplitter());
    EXPECT_EQ(workspace.verticalSplitter()->widget(1), workspace.centralWidget());
    EXPECT_EQ(workspace.horizontalSplitter()->widget(0), docks->leftDock());
    EXPECT_EQ(workspace.verticalSplitter()->widget(2), docks->bottomDock());
    for (bool collapsed : {workspace.leftWidgetIsCollapsed(), workspace.rightWidgetIsCollapsed(),
                           workspace.topWidgetIsCollapsed(), workspace.bottomWidgetIsCollapsed()})
        EXPECT_TRUE(collapsed);

    // After the update the splitters swap roles: the vertical one becomes the outer, holds the
    // horizontal one in its middle slot, and the central widget moves to the middle of the
    // horizontal one.
    workspace.setPaletteDocksHorizontalProminent(true);
    workspace.updatePaletteDocksHorizontalProminent();
    EXPECT_EQ(workspace.outerSplitter(), workspace.verticalSplitter());
    EXPECT_EQ(workspace.verticalSplitter()->widget(1), workspace.horizontalSplitter());
    EXPECT_EQ(workspace.horizontalSplitter()->widget(1), workspace.centralWidget());
    EXPECT_EQ(workspace.verticalSplitter()->widget(0), docks->topDock());
    EXPECT_EQ(workspace.horizontalSplitter()->widget(2), docks->rightDock());
}

TEST_F(WorkspacePaletteDocksTest, ToolbarShownPaletteDocksBesideTheCanvasInTheWindow) {
    if (!hasGL())
        GTEST_SKIP() << "canvas mode builds GL views; run under a display";
    DockTestPalette palette("Panel Organiser");
    g_customApplication->addPaletteWidget(&palette);
    window.resize(1200, 840);
    window.setCentralWidget(&workspace);
    window.show();
    ASSERT_TRUE(newProject());
    // Pending layout events have to be handled before any geometry is read.
    QApplication::processEvents();
    ASSERT_NE(workspace.gl(), nullptr);
    QWorkspacePaletteDocks* docks = workspace.paletteDocks();

    // The canvas fills the area below the toolbar while every dock is collapsed.
    const QRect below(0, 41, workspace.width(), workspace.height() - 41);
    // The top 41 pixels are left to the toolbar, so in a workspace 800 pixels high the splitter
    // starts at y 41 and is 759 high.
    EXPECT_EQ(workspace.outerSplitter()->geometry(), below);
    EXPECT_TRUE(workspace.outerSplitter()->isVisibleTo(&workspace));
    EXPECT_EQ(workspace.horizontalSplitter()->sizes().value(2), 0);

    // The windows toolbar's toggle shows it floating...
    QWindowsToolbarWidget toolbar(nullptr);
    toolbar.togglePaletteShow("Panel Organiser");
    ASSERT_TRUE(g_customApplication->paletteWidgetVisible(&palette));
    // A palette that is in no group has a null tabWidget, so the lookup is guarded and a failure
    // shows up in the ASSERT below.
    QPaletteWindow* floating = palette.tabWidget() ? palette.tabWidget()->parentPaletteWindow() : nullptr;
    ASSERT_NE(floating, nullptr);
    EXPECT_EQ(floating->parentDock(), nullptr);
    EXPECT_TRUE(floating->isWindow());

    // ...and a drop in the right zone docks it at the window's width.
    const QRect zone = docks->collapsedZone(docks->rightDock());
    // The width is read before the drop because docking may resize the window; it is the upper
    // bound for the dock's width below.
    const int width = floating->width();
    workspace.paletteDrop(workspace.mapToGlobal(zone.center()), floating);
    QApplication::processEvents();
    EXPECT_EQ(floating->parentDock(), docks->rightDock());
    EXPECT_FALSE(workspace.rightWidgetIsCollapsed());
    EXPECT_TRUE(workspace.leftWidgetIsCollapsed());
    EXPECT_EQ(workspace.horizontalSplitter()->sizes().value(0), 0);
    EXPECT_GT(docks->rightDock()->width(), 0);
    EXPECT_LE(docks->rightDock()->width(), width);
    // A dock's own geometry is relative to its splitter, so positions are mapped to the workspace
    // before they are compared.
    const QRect dock(docks->rightDock()->mapTo(&workspace, QPoint(0, 0)), docks->rightDock()->size());
    // At the right edge of the splitter's area (inside its frame).
    QWorkspaceSplitter* outer = workspace.outerSplitter();
    // QRect::right() and topRight() both give the last pixel inside, x + width - 1, so the two
    // sides can be compared without an offset.
    EXPECT_EQ(dock.right(), outer->mapTo(&workspace, outer->contentsRect().topRight()).x());
    const QRect central(workspace.centralWidget()->mapTo(&workspace, QPoint(0, 0)),
                        workspace.centralWidget()->size());
    EXPECT_LT(central.right(), dock.left());
    // The canvas views follow the narrower central widget.
    EXPECT_EQ(workspace.gl()->canvasViewWidget()->geometry(), QRect(QPoint(0, 0), central.size()));

    // Back to the welcome page: floating windows close, docked ones stay in
    // their (hidden) docks.
    DockTestPalette script("Script Editor");
    g_customApplication->addPaletteWidget(&script);
    QPaletteWindow* loose = workspace.paletteShow(&script, false);
    ASSERT_NE(loose, nullptr);
    // The uuid is copied now because closing the project closes this window, and the pointer must
    // not be used after that.
    const QString looseUuid = loose->uuid();
    ASSERT_TRUE(workspace.closeProject(false, false));
    EXPECT_EQ(g_customApplication->paletteWindows().count(looseUuid), 0u);
    EXPECT_FALSE(g_customApplication->paletteWidgetVisible(&script));
    EXPECT_EQ(floating->parentDock(), docks->rightDock());
    EXPECT_FALSE(docks->rightDock()->isVisibleTo(&workspace));

    // The toggle hides it again: the page leaves its group.
    toolbar.togglePaletteShow("Panel Organiser");
    // The toggle hid the palette instead of showing it, so a docked palette still counts as shown
    // while its dock is hidden on the welcome page.
    EXPECT_FALSE(g_customApplication->paletteWidgetVisible(&palette));
    EXPECT_EQ(palette.tabWidget(), nullptr);
}

TEST_F(WorkspacePaletteDocksTest, DockPreferencesLockTheHandlesAndTheToolbarButtonHidesTheDocks) {
    if (!hasGL())
        GTEST_SKIP() << "canvas mode builds GL views; run under a display";
    QApplicationPreferences* preferences = QWorkspaceWidget::interfacePreferences();
    ASSERT_NE(preferences, nullptr);
    window.resize(1200, 840);
    window.setCentralWidget(&workspace);
    window.show();
    ASSERT_TRUE(newProject());
    struct Case {
        bool locked;
        int width;
    };
    // The unlocked case comes last, so the rest of the test runs with handles that can be dragged.
    for (const Case c : {Case{true, 1}, Case{false, 4}}) {
        SCOPED_TRACE(c.locked);
        preferences->setPaletteDocksLockSize(c.locked);
        workspace.updateViewportUI();
        for (QWorkspaceSplitter* splitter : {workspace.horizontalSplitter(), workspace.verticalSplitter()}) {
            EXPECT_EQ(splitter->handleWidth(), c.width);
            // In a QSplitter, handle(1) is the one between widgets 0 and 1; handle 0 is always
            // hidden and would tell nothing.
            EXPECT_EQ(splitter->handle(1)->isEnabled(), !c.locked);
        }
    }

    QWorkspacePaletteDocks* docks = workspace.paletteDocks();
    QWindowsToolbarWidget toolbar(nullptr);
    ASSERT_TRUE(preferences->paletteDocksVisible());
    toolbar.setHidePalettesToolButton();
    EXPECT_FALSE(preferences->paletteDocksVisible());
    // No palette is docked here, and a collapsed dock is merely of size 0. isHidden() is true only
    // for a widget that was itself hidden, so it tells the button's effect from a plain collapse.
    for (QWidget* dock : std::initializer_list<QWidget*>{docks->leftDock(), docks->rightDock(), docks->topDock(),
                                                         docks->bottomDock()})
        EXPECT_TRUE(dock->isHidden());
    EXPECT_TRUE(workspace.centralWidget()->isVisibleTo(&workspace));
    // The second press must undo the first: the preference returns to visible and the docks are no
    // longer hidden, though still empty.
    toolbar.setHidePalettesToolButton();
    EXPECT_TRUE(preferences->paletteDocksVisible());
    EXPECT_FALSE(docks->rightDock()->isHidden());
    EXPECT_FALSE(docks->topDock()->isHidden());
}

} // namespace

} // namespace QWorkspaceWidgetPaletteDocksTestCases
