/*
 * Tests the start page's recent project buttons and its help entries. The button contents are
 * first worked out from plain lists without a page, then read from a page that is shown, and
 * finally a button is clicked to open a project the fixture has made. The page reads its list from
 * the application object, which outlives a single test, so tests that change the list hold a scope
 * object for as long as they run. Links leave through QDesktopServices, where a catcher takes the
 * https ones and keeps them from reaching a browser.
 */
#include "UI/Workspaces/QWelcomeWidget.h"

#include "UI/QCustomApplication.h"

#include "../PanelProjectFixture.h"

#include <QDesktopServices>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QUrl>

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <utility>
#include <vector>

namespace QWelcomeWidgetTestCases {

namespace {

using Recent = std::deque<std::pair<std::string, std::string>>;

// Numbers the entries from 1 with the newest first: recentList(2) holds Story1 with
// /p/Story1/Story1.zqz, then Story2. A count of 0 gives an empty list.
Recent recentList(int count)
{
    Recent recent;
    for (int i = 1; i <= count; ++i)
        recent.emplace_back("Story" + std::to_string(i), "/p/Story" + std::to_string(i) + "/Story" + std::to_string(i) + ".zqz");
    return recent;
}

// Catches what the page hands to the system's browser.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    // Qt calls the handler by the name of the slot, so Q_OBJECT and a slot called open are both
    // needed. Only https addresses arrive here.
    UrlCatcher() { QDesktopServices::setUrlHandler("https", this, "open"); }
    // The handler is registered for the whole process and points to this object, so it has to go
    // when the object does.
    ~UrlCatcher() override { QDesktopServices::unsetUrlHandler("https"); }
    std::vector<QUrl> opened;
public slots:
    void open(const QUrl& url) { opened.push_back(url); }
};

// Puts the recent list back as it was.
class RecentListScope {
public:
    // The copy is taken in the initialiser list, before the body overwrites the application's
    // list.
    explicit RecentListScope(const Recent& list) : saved(g_customApplication->recentProjects())
    {
        g_customApplication->recentProjects() = list;
    }
    ~RecentListScope() { g_customApplication->recentProjects() = saved; }

private:
    Recent saved;
};

} // namespace

TEST(QWelcomeWidgetTest, RecentButtonsShowTheNewestEight)
{
    // Covers an empty list, a partly used row of buttons, and longer lists whose surplus entries
    // get no button.
    for (int count : {0, 3, 8, 10}) {
        const auto buttons = QWelcomeWidget::recentButtons(recentList(count));
        for (int n = 0; n < QWelcomeWidget::kRecentButtons; ++n) {
            SCOPED_TRACE(std::to_string(count) + " projects, button " + std::to_string(n + 1));
            EXPECT_EQ(buttons[n].visible, n < count);
            if (n < count) {
                EXPECT_EQ(buttons[n].text.toStdString(), "Story" + std::to_string(n + 1) + "...");
                // The text shortens the entry to its name and three dots, so the tooltip is where
                // the full path can be read.
                EXPECT_EQ(buttons[n].toolTip.toStdString(), recentList(count)[n].second);
            }
        }
    }
}

TEST(QWelcomeWidgetTest, EveryShowingRefreshesTheRecentList)
{
    RecentListScope scope(recentList(3));
    QWelcomeWidget page(nullptr);
    auto* heading = page.findChild<QLabel*>("ContinueLabel");
    ASSERT_NE(heading, nullptr);
    page.show();
    const auto buttons = page.recentProjectButtons();
    EXPECT_TRUE(heading->isVisible());
    for (int n = 0; n < QWelcomeWidget::kRecentButtons; ++n)
        EXPECT_EQ(buttons[n]->isVisible(), n < 3) << n;
    EXPECT_EQ(buttons[1]->text(), "Story2...");
    EXPECT_EQ(buttons[1]->toolTip(), "/p/Story2/Story2.zqz");

    // The list is emptied while the page is hidden and nobody tells the page, so only the second
    // show can pick the change up. The scope object puts the list back afterwards.
    page.hide();
    g_customApplication->recentProjects().clear();
    page.show();
    EXPECT_FALSE(heading->isVisible());
    for (QPushButton* b : buttons)
        EXPECT_FALSE(b->isVisible());
}

TEST(QWelcomeWidgetTest, EveryPartOfAHelpEntryOpensItsAddress)
{
    UrlCatcher catcher;
    QWelcomeWidget page(nullptr);
    // The invalid top-level domain is reserved and never resolves, so these addresses lead nowhere
    // even if one got past the catcher.
    QWidget* entry = page.generateInfoEntry(QWelcomeWidget::TutorialVideos, 2, "Title", "One\nTwo",
                                            "https://docs.invalid/Video");
    // Asks for the common base class, so that push buttons and tool buttons are found alike.
    const auto links = entry->findChildren<QAbstractButton*>();
    ASSERT_EQ(links.size(), 3) << "title, picture and description";
    for (QAbstractButton* link : links) {
        EXPECT_EQ(link->toolTip(), "https://docs.invalid/Video");
        QTest::mouseClick(link, Qt::LeftButton);
    }
    // Three clicks must give exactly three addresses: a part that opened its link twice would fail
    // here too.
    ASSERT_EQ(catcher.opened.size(), 3u);
    for (const QUrl& url : catcher.opened)
        EXPECT_EQ(url, QUrl("https://docs.invalid/Video"));

    // A small entry: the icon (its picture is a resource file) and the
    // texts; the description gets two 20-pixel lines.
    QWidget* small = page.generateInfoEntry(QWelcomeWidget::Forum, 2, "Forum", "One\nTwo", "https://forum.invalid/");
    EXPECT_EQ(small->height(), 115);
    EXPECT_EQ(small->findChildren<QToolButton*>().size(), 1) << "the forum icon";
    // Children are listed in the order they were added, so the title has to be created before the
    // description for these indexes to hold.
    const auto texts = small->findChildren<QPushButton*>();
    ASSERT_EQ(texts.size(), 2);
    EXPECT_EQ(texts[0]->x(), 65) << "text beside the icon";
    EXPECT_EQ(texts[1]->height(), 40);
}

// Needs a name of its own, because googletest does not allow TEST and TEST_F in one suite.
class QWelcomeWidgetProjectTest : public PanelProjectFixture {};

TEST_F(QWelcomeWidgetProjectTest, ClickingARecentProjectOpensIt)
{
    makeProject(2);
    // Read before closing, because project() is null afterwards.
    const std::string file = project()->currentFilePath();
    ASSERT_TRUE(workspace.closeProject(false, false));
    ASSERT_EQ(project(), nullptr);

    // The real project is the second entry; the first no longer exists.
    RecentListScope scope({{"Gone", folder.path().toStdString() + "/Gone/Gone.zqz"}, {"Story", file}});
    QWelcomeWidget page(nullptr);
    page.show();
    const auto buttons = page.recentProjectButtons();
    EXPECT_FALSE(buttons[2]->isVisible());
    // Calls the third button's slot directly, since the button is hidden with only two entries in
    // the list. Index 2 is past the end, so the slot has to check the length before it reads an
    // entry.
    page.setNewProject3PushButton();
    EXPECT_EQ(project(), nullptr) << "a button beyond the list does nothing";
    EXPECT_TRUE(boxes.empty());

    // Button 1 belongs to the second entry. Opening Story and not Gone shows that the click uses
    // its own index and not simply the newest project.
    QTest::mouseClick(buttons[1], Qt::LeftButton);
    ASSERT_NE(project(), nullptr);
    EXPECT_EQ(project()->currentFilePath(), file);
    EXPECT_EQ(project()->panelCount(), 2u);
    EXPECT_NE(workspace.panel(), nullptr);
}

} // namespace QWelcomeWidgetTestCases

#include "QWelcomeWidgetTest.moc"
