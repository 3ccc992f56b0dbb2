/*
 * Checks the main window apart from a project: the default rectangle it computes for a screen, its
 * limits, the place it stores and restores, and what it passes on to its workspace. The window is
 * built first and the workspace is attached to it, so state events sent to the window can be
 * counted in the workspace's list of viewport updates. No window is shown; state changes are sent
 * as events by hand.
 */
#include "UI/Workspaces/QWorkspaceWindow.h"

#include "../TestWorkspaceWidget.h"
#include "UI/Workspaces/QWorkspaceSplitter.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QWindowStateChangeEvent>

namespace QWorkspaceWindowTestCases {

// Both expected rectangles are 900 by 500, since QRect's corners are inclusive: 1088 - 189 + 1 =
// 900. For the 1280 by 800 screen the centre is x = 639, and 639 - 450 = 189. Centred in height it
// would start at 399 - 250 = 149, but 80 is expected.
TEST(QWorkspaceWindowTest, DefaultRectangleSitsAboveTheMiddle) {
    struct Row {
        QRect available;
        QRect expected;
    };
    const Row rows[] = {
        {QRect(0, 25, 2560, 1415), QRect(QPoint(829, 335), QPoint(1728, 834))},
        {QRect(0, 0, 1280, 800), QRect(QPoint(189, 80), QPoint(1088, 579))},
    };
    for (const Row& row : rows)
        EXPECT_EQ(QWorkspaceWindow::defaultWindowRect(row.available), row.expected);
}

TEST(QWorkspaceWindowTest, BuildsWithItsLimitsAndTitle) {
    QWorkspaceWindow window;
    EXPECT_EQ(window.minimumSize(), QSize(900, 500));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Quarvel"));
    EXPECT_TRUE(window.acceptDrops());
    EXPECT_EQ(window.sizeCorrected(), QSize(900, 500));
}

TEST(QWorkspaceWindowTest, AStoredPlaceComesBackWhereItWas) {
    QWorkspaceWindow window;
    window.setWindowSize(QRect(QPoint(120, 90), QSize(1100, 760)), false, false);
    EXPECT_EQ(window.posCorrected(), QPoint(120, 90));
    // Every project that opens restores what the last close stored.
    for (int open = 0; open < 3; ++open)
        window.setWindowSize(QRect(window.posCorrected(), window.sizeCorrected()), false, false);
    EXPECT_EQ(window.posCorrected(), QPoint(120, 90));
    EXPECT_EQ(window.sizeCorrected(), QSize(1100, 760));
}

TEST(QWorkspaceWindowTest, OnlyUnMinimisingRefreshesTheViews) {
    QWorkspaceWindow window;
    TestWorkspaceWidget workspace(&window);
    window.setWindowState(Qt::WindowNoState);
    // The event carries the old state; the new one is read from the window, set to normal above.
    // This makes it a return from minimised.
    QWindowStateChangeEvent restored(Qt::WindowMinimized);
    QCoreApplication::sendEvent(&window, &restored);
    ASSERT_EQ(workspace.viewportUpdates.size(), 1u);
    EXPECT_FALSE(workspace.viewportUpdates[0]);

    QWindowStateChangeEvent maximised(Qt::WindowNoState);
    QCoreApplication::sendEvent(&window, &maximised);
    EXPECT_EQ(workspace.viewportUpdates.size(), 1u);
}

TEST(QWorkspaceWindowTest, WorkspaceSplittersUseTheirOwnHandles) {
    QWorkspaceWindow window;
    TestWorkspaceWidget workspace(&window);
    QWorkspaceSplitter* splitter = workspace.horizontalSplitter();
    ASSERT_NE(splitter, nullptr);
    EXPECT_EQ(splitter->orientation(), Qt::Horizontal);
    EXPECT_EQ(workspace.verticalSplitter()->orientation(), Qt::Vertical);
    splitter->addWidget(new QWidget);
    splitter->addWidget(new QWidget);
    // Handle 0 is the hidden one before the first widget, so handle 1, between the two widgets, is
    // the one looked at.
    EXPECT_NE(qobject_cast<QWorkspaceSplitterHandle*>(splitter->handle(1)), nullptr);
    EXPECT_EQ(workspace.getQtMainWindowPtr(), &window);
    EXPECT_EQ(workspace.getQtWidgetPtr(), &workspace);
}

} // namespace QWorkspaceWindowTestCases
