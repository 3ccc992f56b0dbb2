// The Help menu: its entries, the addresses it opens, the information
// windows and the Maya tools folder.

#include "UI/Workspaces/QWorkspaceHelpMenu.h"

#include "../TestWorkspaceWidget.h"
#include "App/App/Preferences/ApplicationPreferences.h"
#include "Base/MacUtils.h"
#include "MenuTestSupport.h"
#include "MenuUsageCapture.h"
#include "UI/MacQtUtils.h"
#include "UI/QCustomApplication.h"
#include "UI/QtUtils.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QRegularExpression>
#include <QSettings>
#include <QTextBrowser>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

#include <memory>
#include <string>
#include <vector>

namespace QWorkspaceHelpMenuTestCases {

namespace {

// Catches the addresses handed to the desktop for one scheme.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    // Qt calls the handler by slot name at run time, so the text "open" has to match the slot
    // below; a rename of one alone still compiles but no address arrives.
    explicit UrlCatcher(const QString& scheme) : m_scheme(scheme) {
        QDesktopServices::setUrlHandler(scheme, this, "open");
    }
    // The handler is registered for the whole process, so it is given back here and links of this
    // scheme reach the desktop again after the test.
    ~UrlCatcher() override { QDesktopServices::unsetUrlHandler(m_scheme); }
    QList<QUrl> opened;

public slots:
    void open(const QUrl& url) { opened << url; }

private:
    QString m_scheme;
};

class QWorkspaceHelpMenuTest : public ::testing::Test {
protected:
    // Both saved values are read before the assertion. GoogleTest runs TearDown even after a fatal
    // failure here, so it must already have the true values to put back.
    void SetUp() override {
        prefs = g_customApplication->preferences();
        savedDevelopment = prefs->showDevelopmentFeatures();
        savedResources = MacUtils::getResourcePath();
        ASSERT_TRUE(resources.isValid());
        MacUtils::setResourcePathOverride(resources.path().toStdString());
    }
    void TearDown() override {
        prefs->setShowDevelopmentFeatures(savedDevelopment);
        MacUtils::setResourcePathOverride(savedResources);
    }
    // The preference is written before the menu is constructed, because the development entry is
    // present or absent from construction on. The menu points at the fixture's workspace, which
    // outlives it since the caller's local pointer dies first.
    std::unique_ptr<QWorkspaceHelpMenu> build(bool development) {
        prefs->setShowDevelopmentFeatures(development);
        return std::make_unique<QWorkspaceHelpMenu>(nullptr, &workspace);
    }
    static QAction* entry(QMenu& menu, const QString& text) { return menutest::find(&menu, text); }

    QWorkspaceWindow window;
    // Declared after the window because members are constructed in declaration order and the
    // workspace takes the window's address.
    TestWorkspaceWidget workspace{&window};
    ApplicationPreferences* prefs = nullptr;
    bool savedDevelopment = false;
    std::string savedResources;
    // An empty folder that stands in for the program's resources, so a tool folder exists in it
    // only once a test makes one. It is deleted with the fixture.
    QTemporaryDir resources;
    MenuUsageCapture usage;
};

// Separators become "-", which lets one list comparison check the texts, their order and the
// grouping together.
QStringList texts(const QMenu& menu) {
    QStringList out;
    for (QAction* action : menu.actions())
        out << (action->isSeparator() ? QStringLiteral("-") : action->text());
    return out;
}

} // namespace

TEST_F(QWorkspaceHelpMenuTest, DevelopmentModeAddsTheCrashEntryAtTheEnd) {
    const QStringList common = {"About Quarvel",
                                "Quarvel Documentation...",
                                "-",
                                "Quarvel Tutorials...",
                                "Quarvel Example Project...",
                                "-",
                                "Quarvel Forum...",
                                "-",
                                "Quarvel Bug Submission...",
                                "-",
                                "Introduction Window...",
                                "Quick Start Hints Window...",
                                "-",
                                "Version History...",
                                "Known Issues...",
                                "System Information...",
                                "-",
                                "Show Maya Tools in File Manager..."};
    auto off = build(false);
    EXPECT_EQ(texts(*off), common);
    // The accessor gives null when the entry was not built, so callers have to test it outside
    // development mode.
    EXPECT_EQ(off->forceCrashAction(), nullptr);
    EXPECT_EQ(off->aboutAction()->menuRole(), QAction::AboutRole);
    auto on = build(true);
    EXPECT_EQ(texts(*on), (common + QStringList{"-", "Force Crash (debug)"}));
    // Usable without a project.
    Q_EMIT on->aboutToShow();
    EXPECT_TRUE(on->isEnabled());
}

TEST_F(QWorkspaceHelpMenuTest, LinksOpenTheirAddressesAndRecordTheirEvents) {
    auto menu = build(false);
    const QString base = QString::fromLatin1(QtUtils::documentationBaseAddress);
    // The rows below append page names straight to the base; without the closing slash the
    // expected addresses would run together.
    ASSERT_TRUE(base.endsWith('/'));
    const struct {
        const char* entry;
        QString address;
        const char* event;
    } rows[] = {
        {"Quarvel Documentation...", base, "Documentation"},
        {"Quarvel Tutorials...", base + "Getting_Started_Tutorial", "Tutorials"},
        {"Quarvel Example Project...", base + "Example_Projects_Downloads", "Example"},
        {"Quarvel Forum...", QString::fromLatin1(QtUtils::forumAddress), "Forum"},
        {"Quarvel Bug Submission...", QString::fromLatin1(QtUtils::bugSubmissionAddress), "Bugs"},
    };
    // Just the https scheme is caught. An address with another scheme would go past the catcher
    // and show up as a size of 0 in the loop.
    UrlCatcher catcher("https");
    for (const auto& row : rows) {
        catcher.opened.clear();
        // Drains what was recorded so far, so the comparison after the click sees this link's
        // event alone. For the first row that is "Usage event: MenuHelp {WebLink=Documentation}
        // x1".
        usage.take();
        entry(*menu, row.entry)->trigger();
        ASSERT_EQ(catcher.opened.size(), 1) << row.entry;
        EXPECT_EQ(catcher.opened[0].toString(), row.address) << row.entry;
        EXPECT_EQ(usage.take(), std::string("Usage event: MenuHelp {WebLink=") + row.event + "} x1\n");
    }
    // Links that opened must not bring up a message box; the next test covers the one that appears
    // on failure.
    EXPECT_TRUE(workspace.boxes.empty());
}

TEST_F(QWorkspaceHelpMenuTest, ALinkThatCannotOpenSaysSoNamingTheAddress) {
    auto menu = build(false);
    QList<QUrl> asked;
    // Takes the place of the desktop call. Returning false reports that nothing could open the
    // address, which is the path that has to end in a warning box.
    menu->setLinkOpener([&asked](const QUrl& url) {
        asked << url;
        return false;
    });
    entry(*menu, "Quarvel Forum...")->trigger();
    ASSERT_EQ(asked.size(), 1);
    ASSERT_EQ(workspace.boxes.size(), 1u);
    EXPECT_TRUE(workspace.boxes[0].text.contains(QString::fromLatin1(QtUtils::forumAddress)))
        << workspace.boxes[0].text.toStdString();
    EXPECT_EQ(workspace.boxes[0].icon, QMessageBox::Warning);
}

TEST_F(QWorkspaceHelpMenuTest, AboutWindowIsTitledWithTheNameAndShowsIconAndVersion) {
    auto menu = build(false);
    QString title;
    bool icon = false;
    QString version;
    // Runs in place of showing the dialog modally, so the test does not wait for a user. What is
    // checked later is copied out here, while the dialog is sure to exist.
    menu->setDialogRunner([&](QDialog& dialog) {
        title = dialog.windowTitle();
        // Children are found by object name. A missing label leaves the flag false or the version
        // empty, so the test fails on an expectation instead of a null pointer.
        const QLabel* picture = dialog.findChild<QLabel*>("iconLabel");
        icon = picture && !picture->pixmap().isNull();
        if (const QLabel* label = dialog.findChild<QLabel*>("versionLabel"))
            version = label->text();
        return int(QDialog::Accepted);
    });
    usage.take();
    menu->aboutAction()->trigger();
    EXPECT_EQ(title, "About Quarvel");
    EXPECT_TRUE(icon) << "the app icon resource";
    std::string build;
    MacQtUtils::buildVersion(build);
    EXPECT_TRUE(version.contains("Version " + QString::fromStdString(build))) << version.toStdString();
    EXPECT_EQ(usage.take(), "Usage event: MenuHelp {Info=About} x1\n");
}

TEST_F(QWorkspaceHelpMenuTest, MayaToolsOpenTheFolderOrSayItIsMissing) {
    auto menu = build(false);
    UrlCatcher catcher("file");
    QAction* maya = entry(*menu, "Show Maya Tools in File Manager...");
    ASSERT_NE(maya, nullptr);
    // SetUp's resource folder starts empty, so this path does not exist at the first click.
    const QString folder = resources.path() + "/Tools/MayaTools";
    maya->trigger();
    EXPECT_TRUE(catcher.opened.isEmpty());
    ASSERT_EQ(workspace.boxes.size(), 1u);
    EXPECT_TRUE(workspace.boxes[0].text.contains(folder)) << workspace.boxes[0].text.toStdString();

    // Creates both missing levels. The same action is then triggered again, which shows that the
    // folder is looked for at the click and not when the menu is built.
    ASSERT_TRUE(QDir().mkpath(folder));
    usage.take();
    maya->trigger();
    ASSERT_EQ(catcher.opened.size(), 1);
    // The file manager opens on the tools folder with "MayaTools" in it.
    EXPECT_EQ(catcher.opened[0].toLocalFile(), resources.path() + "/Tools");
    // Still the one box from the first click: success adds none.
    EXPECT_EQ(workspace.boxes.size(), 1u);
    EXPECT_EQ(usage.take(), "Usage event: MenuHelp {FileLink=MayaSDK} x1\n");
}

TEST_F(QWorkspaceHelpMenuTest, ForceCrashAsksFirstAndAnsweringNoKeepsRunning) {
    auto menu = build(true);
    // This answerer replaces the usual one, so it records the box itself before choosing No;
    // without the push the size check below would find nothing.
    workspace.setMessageBoxAnswerer([this](QMessageBox& box) -> QAbstractButton* {
        workspace.boxes.push_back(
            {box.windowTitle(), box.text(), box.informativeText(), box.detailedText(), box.icon()});
        return box.button(QMessageBox::No);
    });
    usage.take();
    // If the answer were ignored, the process would end here and take the whole test run with it.
    menu->forceCrashAction()->trigger();
    ASSERT_EQ(workspace.boxes.size(), 1u);
    EXPECT_EQ(workspace.boxes[0].icon, QMessageBox::Question);
    EXPECT_EQ(usage.take(), "") << "the crash entry records no event";
}

TEST_F(QWorkspaceHelpMenuTest, NotesEntriesShowTheirViewersEvenWhenAskedNotTo) {
    auto menu = build(false);
    QSettings settings;
    // Both keys are set as if the user had asked not to see these viewers again; choosing the menu
    // entry must show them regardless.
    settings.setValue(QCustomApplication::knownIssuesKey(), true);
    settings.setValue(QCustomApplication::versionHistoryKey(), true);
    std::vector<std::string> titles;
    // Closes each modal viewer as soon as it shows.
    QTimer answer;
    answer.setInterval(5);
    // The viewer runs its own event loop inside trigger(), and the timer keeps firing in that
    // loop. Between viewers there is no active modal widget, so the cast gives null and the tick
    // does nothing.
    QObject::connect(&answer, &QTimer::timeout, [&titles] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            titles.push_back(dialog->windowTitle().toStdString());
            dialog->reject();
        }
    });
    answer.start();
    usage.take();
    // Returns once the timer has rejected the viewer, so the two titles are collected in click
    // order.
    entry(*menu, "Known Issues...")->trigger();
    entry(*menu, "Version History...")->trigger();
    answer.stop();
    EXPECT_EQ(titles, (std::vector<std::string>{"Quarvel Known Issues", "Quarvel Version History Information"}));
    EXPECT_EQ(usage.take(), "Usage event: MenuHelp {Info=KnownIssues} x1\nUsage event: MenuHelp {Info=History} x1\n");
    // Settings outlast the test, so the keys are removed for whatever runs next.
    settings.remove(QCustomApplication::knownIssuesKey());
    settings.remove(QCustomApplication::versionHistoryKey());
}

// The items of a list of "- " lines, each with the indented lines that
// continue it, as plain words: Markdown's code marks dropped, spaces folded.
QStringList listItems(const QString& text) {
    // An indented line before the first item is dropped, as there is nothing to continue.
    QStringList items;
    for (const QString& line : text.split('\n')) {
        if (line.startsWith("- "))
            items << line.mid(2);
        else if (line.startsWith("  ") && !items.isEmpty())
            items.back() += " " + line.trimmed();
    }
    // Folding comes after joining, so where a line was wrapped makes no difference: "- Reads `a`"
    // followed by "  and b" gives "Reads a and b".
    for (QString& item : items)
        item = item.remove('`').simplified();
    return items;
}

// Help > Known Issues shows, from the build's resources, the list of what
// this version does not do that the README gives, and claims no part of the
// program missing.
TEST_F(QWorkspaceHelpMenuTest, KnownIssuesListsWhatTheReadmeSaysThisVersionDoesNotDo) {
    // Undoes SetUp's override, as the viewer has to read the real list and not the empty temporary
    // folder.
    MacUtils::setResourcePathOverride(savedResources);
    QSettings settings;
    auto menu = build(false);
    QString shown;
    QTimer answer;
    answer.setInterval(5);
    QObject::connect(&answer, &QTimer::timeout, [&shown] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            if (auto* text = dialog->findChild<QTextBrowser*>("textBrowser"))
                shown = text->toPlainText();
            dialog->reject();
        }
    });
    answer.start();
    entry(*menu, "Known Issues...")->trigger();
    answer.stop();
    settings.remove(QCustomApplication::knownIssuesKey());

    QFile readme(QStringLiteral(QUARVEL_SOURCE_DIR) + "/README.md");
    ASSERT_TRUE(readme.open(QIODevice::ReadOnly));
    const QString whole = QString::fromUtf8(readme.readAll());
    const qsizetype from = whole.indexOf("## What the system does not do yet");
    ASSERT_GE(from, 0);
    // The space after the two marks keeps deeper headings such as "### " inside the section; the
    // next heading of the same level ends it.
    const qsizetype to = whole.indexOf("\n## ", from + 1);
    // When no heading follows, the length -1 takes everything to the end of the text. With from
    // 100 and to 400 it takes 300 characters.
    const QStringList expected = listItems(whole.mid(from, to < 0 ? -1 : to - from));
    // Two empty lists would compare equal, so an empty section has to fail before the comparison.
    ASSERT_FALSE(expected.isEmpty());
    const QStringList items = listItems(shown);
    EXPECT_EQ(items, expected) << shown.toStdString();
    // Wordings that would call a part of the program absent, in either case; "Not built yet"
    // matches through the last alternative.
    const QRegularExpression missing("not (a )?part of|not in this version|not (built|written|made) yet",
                                     QRegularExpression::CaseInsensitiveOption);
    for (const QString& item : items)
        EXPECT_FALSE(missing.match(item).hasMatch()) << item.toStdString();
}

} // namespace QWorkspaceHelpMenuTestCases

#include "QWorkspaceHelpMenuTest.moc"
