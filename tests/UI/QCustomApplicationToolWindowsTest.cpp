// The application's two panel-name tool windows: made once, hidden, also
// before the interface is built, and each remembering its place and size per
// workspace layout.

#include "UI/QCustomApplication.h"

#include "UI/Dialogs/QFindReplacePanelsNameDialog.h"
#include "UI/Dialogs/QSetPanelsNameDialog.h"

#include <gtest/gtest.h>

#include <QSettings>

#include <string>

namespace QCustomApplicationToolWindowsTestCases {

namespace {

// Shows and hides the window in two layouts, as a user opening and closing
// it would, then resets one layout's memory.
template <class Window>
void checkPlacePerLayout(Window* window, const char* name)
{
    SCOPED_TRACE(name);
    QCustomApplication& app = *g_customApplication;
    // Keys follow UI/<layout>/<window name>/, so the Canvas position of the first dialog sits at
    // UI/Canvas/SetPanelsNameDialog/position.
    const QString canvasGroup = QStringLiteral("UI/Canvas/") + name + QStringLiteral("/");
    const QString stageGroup = QStringLiteral("UI/Stage/") + name + QStringLiteral("/");
    // Values left by an earlier run would replace the default position of (200, 200) that the
    // first show in each layout is checked against.
    QSettings().remove(canvasGroup);
    QSettings().remove(stageGroup);

    app.setCurrentWorkspaceUI("Canvas");
    window->show();
    EXPECT_EQ(window->pos(), QPoint(200, 200));
    // Taken relative to the size at first show, so the stored size is sure to differ from the one
    // the window opened with.
    const QSize canvasSize = window->size() + QSize(40, 30);
    window->move(310, 320);
    window->resize(canvasSize);
    window->hide();
    // Hiding alone has to store the geometry; the window is neither closed nor destroyed before
    // these reads.
    EXPECT_EQ(QSettings().value(canvasGroup + "position").toPoint(), QPoint(310, 320));
    EXPECT_EQ(QSettings().value(canvasGroup + "size").toSize(), canvasSize);

    app.setCurrentWorkspaceUI("Stage");
    window->show();
    // Stage has nothing stored yet, so the window must return to the default instead of keeping
    // the (310, 320) it had in Canvas.
    EXPECT_EQ(window->pos(), QPoint(200, 200));
    window->move(520, 530);
    window->hide();

    app.setCurrentWorkspaceUI("Canvas");
    window->show();
    EXPECT_EQ(window->pos(), QPoint(310, 320));
    EXPECT_EQ(window->size(), canvasSize);
    window->hide();

    // Only the named layout may be forgotten: the Canvas position goes, while Stage keeps (520,
    // 530).
    window->resetUISettings("Canvas");
    EXPECT_FALSE(QSettings().contains(canvasGroup + "position"));
    EXPECT_EQ(QSettings().value(stageGroup + "position").toPoint(), QPoint(520, 530));
    QSettings().remove(stageGroup);
}

} // namespace

TEST(QCustomApplicationToolWindowsTest, EachWindowIsMadeOnceHiddenWithoutParentAndWithItsTitle)
{
    QCustomApplication& app = *g_customApplication;
    // The accessors below must work with no workspace widget built, so the test stops here if one
    // exists.
    ASSERT_EQ(app.currentWorkSpaceWidget(), nullptr);
    QSetPanelsNameDialog* set = app.setPanelsNameDialog();
    QFindReplacePanelsNameDialog* find = app.findReplacePanelsNameDialog();
    ASSERT_NE(set, nullptr);
    ASSERT_NE(find, nullptr);
    EXPECT_EQ(app.setPanelsNameDialog(), set);
    EXPECT_EQ(app.findReplacePanelsNameDialog(), find);
    EXPECT_EQ(set->windowTitle(), "Set Panels Name");
    EXPECT_EQ(find->windowTitle(), "Find and Replace Panels Name");
    // The casts give both pointers the one type that the braced list needs.
    for (QDialog* window : {static_cast<QDialog*>(set), static_cast<QDialog*>(find)}) {
        EXPECT_EQ(window->parentWidget(), nullptr);
        EXPECT_FALSE(window->isVisible());
        EXPECT_TRUE(window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    }
}

TEST(QCustomApplicationToolWindowsTest, PlaceAndSizeAreKeptPerWorkspaceLayout)
{
    QCustomApplication& app = *g_customApplication;
    // Held as copies, since the checks below switch the layout several times.
    const std::string previous = app.previousWorkspaceUI();
    const std::string current = app.currentWorkspaceUI();
    checkPlacePerLayout(app.setPanelsNameDialog(), "SetPanelsNameDialog");
    checkPlacePerLayout(app.findReplacePanelsNameDialog(), "FindReplacePanelsNameDialog");
    // The order matters: the older layout is set first so that it becomes the previous one again
    // when the current one follows.
    app.setCurrentWorkspaceUI(previous);
    app.setCurrentWorkspaceUI(current);
}

} // namespace QCustomApplicationToolWindowsTestCases
