/*
 * Checks when the welcome wizard, the version history, the known issues and the quick start hints
 * appear, what they leave in QSettings and where they stand on the screen. The first three block
 * their caller until they are closed, so a ModalAnswerer is started before the call and answers
 * from a timer inside the dialog's event loop. The hints do not block and are looked up with
 * shownHints. The tests share one application object and one settings store, so the fixture clears
 * the keys before each test and puts the old values back after it.
 */
#include "UI/QCustomApplication.h"

#include "UI/Dialogs/QManageFinalCutPro7Dialog.h"
#include "UI/Dialogs/QNewProjectDialog.h"
#include "UI/Dialogs/QQuickStartWizardBasicDialog.h"
#include "UI/Dialogs/QTextInfoDialog.h"
#include "UI/Dialogs/QWelcomeWizardDialog.h"
#include "UI/FinalCutPro7Utils.h"
#include "UI/QtUtils.h"

#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QStackedWidget>
#include <QTimer>

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace QCustomApplicationInfoWindowsTestCases {

namespace {

// Answers the next modal window as a user would, and remembers what was
// shown; a window that never comes leaves the list empty.
class ModalAnswerer {
public:
    using Answer = std::function<void(QDialog&)>;
    // Construct it before the call that opens the dialog: that call returns only when the dialog
    // is closed, so nothing after it could give the answer.
    explicit ModalAnswerer(Answer answer) : m_answer(std::move(answer))
    {
        m_timer.setInterval(5);
        // The lambda holds this. The timer is a member, so the connection ends together with the
        // object.
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            // Stopped before answering, so one answerer serves one window and shown gets at most
            // one entry.
            m_timer.stop();
            // Name and title are copied before the answer, which closes the dialog.
            shown.push_back(dialog->metaObject()->className());
            titles.push_back(dialog->windowTitle().toStdString());
            m_answer(*dialog);
        });
        m_timer.start();
    }
    std::vector<std::string> shown;
    std::vector<std::string> titles;

private:
    Answer m_answer;
    QTimer m_timer;
};

// Turns to the wizard's last page, sets the box and presses Done.
ModalAnswerer::Answer doneWithBox(bool ticked)
{
    // ticked is captured by value because the returned function runs after doneWithBox has
    // returned.
    return [ticked](QDialog& dialog) {
        dialog.findChild<QStackedWidget*>("stackedWidget")->setCurrentIndex(2);
        // The box is set before the click, since the click ends the dialog and the state of the
        // box decides what is stored.
        dialog.findChild<QCheckBox*>("dontShowCheckBox")->setChecked(ticked);
        dialog.findChild<QPushButton*>("donePushButton")->click();
    };
}

// Accepts the dialog directly and presses no button, so it suits any dialog with a
// dontShowCheckBox.
ModalAnswerer::Answer okWithBox(bool ticked)
{
    return [ticked](QDialog& dialog) {
        dialog.findChild<QCheckBox*>("dontShowCheckBox")->setChecked(ticked);
        dialog.accept();
    };
}

void reject(QDialog& dialog) { dialog.reject(); }

QQuickStartWizardBasicDialog* shownHints()
{
    // The list holds hidden windows too, hence the test for visibility: hints that exist but are
    // hidden give nullptr.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* hints = qobject_cast<QQuickStartWizardBasicDialog*>(w); hints && hints->isVisible())
            return hints;
    return nullptr;
}

// An empty settings file as after installation, put back afterwards.
class InfoWindowsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QSettings settings;
        for (const QString& key : keys()) {
            // Only keys that exist are remembered, so TearDown does not create one that was absent
            // before.
            if (settings.contains(key))
                saved.emplace_back(key, settings.value(key));
            settings.remove(key);
        }
    }
    void TearDown() override
    {
        // The hints window outlives the test that opened it. Left visible, it would be found by
        // shownHints in the next one.
        if (QQuickStartWizardBasicDialog* hints = shownHints())
            hints->hide();
        QSettings settings;
        // Everything is removed first, so a key that the test wrote and that did not exist before
        // does not stay behind.
        for (const QString& key : keys())
            settings.remove(key);
        for (const auto& [key, value] : saved)
            settings.setValue(key, value);
    }
    static std::vector<QString> keys()
    {
        // App/buildNumber is in the list because it tells a known installation from a new one:
        // without it the version history stays closed, with it the history is shown.
        return {QCustomApplication::kWelcomeWizardViewedKey, QCustomApplication::kQuickStartHintsViewedKey,
                QCustomApplication::knownIssuesKey(), QCustomApplication::versionHistoryKey(), "App/buildNumber"};
    }
    static QCustomApplication& app() { return *g_customApplication; }
    std::vector<std::pair<QString, QVariant>> saved;
};

} // namespace

TEST_F(InfoWindowsTest, FirstStartShowsTheWizardAndStoresEveryOneTimeKey)
{
    {
        // Each step has its own block, so one answerer's timer is gone before the next begins.
        ModalAnswerer user(doneWithBox(true));
        EXPECT_TRUE(app().welecomeWizardGUI(false));
        ASSERT_EQ(user.shown, std::vector<std::string>{"QWelcomeWizardDialog"});
        EXPECT_EQ(user.titles[0], "Welcome to 'Quarvel'");
    }
    {
        ModalAnswerer user(okWithBox(true));
        // True although no window came up. The key is stored all the same, as the check further
        // down shows.
        EXPECT_TRUE(app().versionHistoryGUI(false));
        EXPECT_TRUE(user.shown.empty()) << "a new installation has no history to show";
    }
    {
        ModalAnswerer user(okWithBox(true));
        EXPECT_TRUE(app().knownIssuesGUI(false));
        ASSERT_EQ(user.shown, std::vector<std::string>{"QTextInfoDialog"});
        EXPECT_EQ(user.titles[0], "Quarvel Known Issues");
    }
    // Returns while the hints are still open, so the test works the window itself and needs no
    // answerer.
    EXPECT_TRUE(app().quickStartHintsGUI(false));
    QQuickStartWizardBasicDialog* hints = shownHints();
    ASSERT_NE(hints, nullptr);
    EXPECT_EQ(hints->windowTitle(), "'Quarvel' Quick Start Hints");
    EXPECT_TRUE(hints->windowFlags() & Qt::WindowStaysOnTopHint);
    hints->findChild<QCheckBox*>("dontShowCheckBox")->setChecked(true);
    hints->findChild<QPushButton*>("donePushButton")->click();

    // QSettings objects for the same file share their data within a process, so this one sees what
    // the dialogs stored.
    QSettings settings;
    EXPECT_TRUE(settings.value(QCustomApplication::kWelcomeWizardViewedKey).toBool());
    EXPECT_TRUE(settings.value(QCustomApplication::versionHistoryKey()).toBool());
    EXPECT_TRUE(settings.value(QCustomApplication::knownIssuesKey()).toBool());
    EXPECT_TRUE(settings.value(QCustomApplication::kQuickStartHintsViewedKey).toBool());

    // The next start shows none of them.
    ModalAnswerer user(reject);
    EXPECT_TRUE(app().welecomeWizardGUI(false));
    EXPECT_TRUE(app().versionHistoryGUI(false));
    EXPECT_TRUE(app().knownIssuesGUI(false));
    // The hints answer false when their key keeps them away, while the other three answer true.
    EXPECT_FALSE(app().quickStartHintsGUI(false));
    EXPECT_EQ(shownHints(), nullptr);
    // Gives a show that was only queued the chance to happen before the check.
    QCoreApplication::processEvents();
    EXPECT_TRUE(user.shown.empty());
}

TEST_F(InfoWindowsTest, WizardKeepsComingBackUntilAcceptedWithTheBoxTicked)
{
    {
        ModalAnswerer user(reject);
        EXPECT_FALSE(app().welecomeWizardGUI(false));
        EXPECT_EQ(user.shown.size(), 1u);
        EXPECT_FALSE(QSettings().contains(QCustomApplication::kWelcomeWizardViewedKey)) << "rejected stores nothing";
    }
    {
        ModalAnswerer user(doneWithBox(false));
        EXPECT_TRUE(app().welecomeWizardGUI(false));
        // The default is true, so a missing key would fail here: the false was really written.
        EXPECT_FALSE(QSettings().value(QCustomApplication::kWelcomeWizardViewedKey, true).toBool());
    }
    {
        ModalAnswerer user(doneWithBox(true));
        EXPECT_TRUE(app().welecomeWizardGUI(false));
        EXPECT_EQ(user.shown.size(), 1u) << "a stored false shows it again";
    }
    ModalAnswerer forced(reject);
    EXPECT_FALSE(app().welecomeWizardGUI(true));
    EXPECT_EQ(forced.shown.size(), 1u) << "forced, it shows whatever is stored";
    EXPECT_TRUE(QSettings().value(QCustomApplication::kWelcomeWizardViewedKey).toBool()) << "and a reject keeps the key";
}

TEST_F(InfoWindowsTest, NotesStayQuietOnceTheirKeyExistsEvenWhenFalse)
{
    QSettings settings;
    settings.setValue("App/buildNumber", 1);
    // The notes ask only whether their key exists. The wizard reads the value instead, and a
    // stored false brings it back.
    settings.setValue(QCustomApplication::knownIssuesKey(), false);
    {
        ModalAnswerer user(okWithBox(true));
        EXPECT_TRUE(app().knownIssuesGUI(false));
        EXPECT_TRUE(user.shown.empty());
        // Staying quiet must not rewrite the key, so the false put there above is still found.
        EXPECT_FALSE(settings.value(QCustomApplication::knownIssuesKey()).toBool());
    }
    {
        // A known installation sees the history of a new build once.
        ModalAnswerer user(okWithBox(false));
        EXPECT_TRUE(app().versionHistoryGUI(false));
        ASSERT_EQ(user.shown.size(), 1u);
        EXPECT_EQ(user.titles[0], "Quarvel Version History Information");
        EXPECT_FALSE(settings.contains(QCustomApplication::versionHistoryKey())) << "accepted unticked stores nothing";
    }
    {
        ModalAnswerer user(reject);
        // Forcing passes over the existing key, and the return value then tells that the dialog
        // was rejected.
        EXPECT_FALSE(app().knownIssuesGUI(true));
        EXPECT_EQ(user.shown.size(), 1u) << "forced, it shows";
    }
    EXPECT_TRUE(QCustomApplication::knownIssuesKey().startsWith("UI/DontShowDialog/KnownIssues-"));
}

TEST_F(InfoWindowsTest, QuickStartHintsAreOneWindowForTheRun)
{
    EXPECT_TRUE(app().quickStartHintsGUI(false));
    QQuickStartWizardBasicDialog* first = shownHints();
    ASSERT_NE(first, nullptr);
    // Moves from page 0 to page 1, so the index checked at the end tells a kept window from one
    // that was built or reset anew.
    first->nextTab();
    first->hide();
    // Hiding the window is not pressing Done. The same object must come back, with its page
    // unchanged.
    EXPECT_TRUE(app().quickStartHintsGUI(true));
    EXPECT_EQ(shownHints(), first);
    EXPECT_EQ(first->findChild<QStackedWidget*>("stackedWidget")->currentIndex(), 1) << "where it was left";
}

// The introduction windows, the new project dialog and the clip mapping
// dialog stand inside the screen's available area, their frame counted in
// (on this display no window manager frames them, so the frame a window
// manager would add is counted): shown for the first time, put where their
// top would be above the screen or their side past it, and, where they can
// be resized, made larger than the screen.
TEST_F(InfoWindowsTest, TheIntroductionAndProjectWindowsShowInsideTheScreen)
{
    QWelcomeWizardDialog welcome(nullptr);
    QQuickStartWizardBasicDialog hints(nullptr, QCustomApplication::kQuickStartHintsViewedKey);
    QNewProjectDialog newProject(nullptr, nullptr);
    // One default clip gives the mapping dialog something to list. The deque is declared before
    // the dialog and outlives it.
    std::deque<std::shared_ptr<FinalCut7XMLClip>> clips{std::make_shared<FinalCut7XMLClip>()};
    QManageFinalCutPro7Dialog mapping(nullptr, clips);
    for (QDialog* window : {static_cast<QDialog*>(&welcome), static_cast<QDialog*>(&hints),
                            static_cast<QDialog*>(&newProject), static_cast<QDialog*>(&mapping)}) {
        SCOPED_TRACE(window->metaObject()->className());
        const QRect available = window->screen()->availableGeometry();
        const auto expectInside = [&] {
            // geometry() leaves the window frame out, so the assumed margins are added on every
            // side before the comparison.
            const QRect frame = window->geometry().marginsAdded(QtUtils::kUnknownFrame);
            EXPECT_TRUE(available.contains(frame)) << frame.x() << "," << frame.y() << " " << frame.width() << "x"
                                                   << frame.height();
        };
        window->show();
        QApplication::processEvents();
        expectInside();
        window->hide();
        // The first point puts the top 300 pixels above the area. The second leaves about 100
        // pixels to its right edge, so a wider window sticks out.
        for (const QPoint at : {QPoint(available.left() + 40, available.top() - 300),
                                QPoint(available.right() - 100, available.top() + 10)}) {
            window->move(at);
            window->show();
            // Lets a correction that follows the show take place before the position is measured.
            QApplication::processEvents();
            expectInside();
            window->hide();
        }
        // A window that takes a size larger than the screen is fitted to it.
        window->resize(available.size() + QSize(200, 200));
        // A window with a size limit does not take the request and stays no higher than the area,
        // so it is skipped. On an area 800 high the request is 1000, and a window that takes it
        // goes on to the check.
        if (window->height() <= available.height())
            continue;
        window->show();
        QApplication::processEvents();
        expectInside();
        // As large as the area leaves.
        EXPECT_EQ(window->height(), available.height() - QtUtils::kUnknownFrame.top() - QtUtils::kUnknownFrame.bottom());
        window->hide();
    }
}

// The hints stay on top: over a modal message they would hide the only window
// that takes clicks. Asked for while one is up, they wait until it closes; up
// when one opens, they step aside until it closes.
TEST_F(InfoWindowsTest, QuickStartHintsNeverShowWhileAModalWindowIsUp)
{
    QDialog message;
    message.setModal(true);
    // show() returns at once even for a modal dialog, so the test can go on while the message is
    // up.
    message.show();
    ASSERT_EQ(QApplication::activeModalWidget(), &message);
    // True means that the request was accepted, not that the window is visible already.
    EXPECT_TRUE(app().quickStartHintsGUI(false)) << "they will show";
    QApplication::processEvents();
    EXPECT_EQ(shownHints(), nullptr) << "not over the modal message";
    message.hide();
    // The hints come back through the event loop, not inside hide(), so events are processed
    // before each look.
    QApplication::processEvents();
    ASSERT_NE(shownHints(), nullptr) << "shown once the message closed";

    QDialog later;
    later.setModal(true);
    later.show();
    QApplication::processEvents();
    EXPECT_EQ(shownHints(), nullptr) << "a message shown later sends them away";
    later.hide();
    QApplication::processEvents();
    EXPECT_NE(shownHints(), nullptr) << "and they come back after it";
}

} // namespace QCustomApplicationInfoWindowsTestCases
