/*
 * Fills the Help menu on construction and binds each entry to a slot that takes no arguments.
 * Except for the forced crash, every slot records a usage event first and then acts, so the event
 * counts the choice of an entry and not its success. Web entries go through openLink, the About
 * and System Information windows through runDialog, and the start-up windows through
 * g_customApplication, which may be null. A link that does not open or a missing Maya tools folder
 * ends in showMessage, which uses the workspace's message box or, without a workspace, the log.
 */
#include "UI/Workspaces/QWorkspaceHelpMenu.h"

#include "App/App/Preferences/ApplicationPreferences.h"
#include "Base/MacUtils.h"
#include "Core/Log.h"
#include "UI/Dialogs/QAboutDialog.h"
#include "UI/Dialogs/QSystemInfoDialog.h"
#include "UI/MacQtUtils.h"
#include "UI/QCustomApplication.h"
#include "UI/QtUtils.h"
#include "UI/Workspaces/QWorkspaceWidget.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QStyle>
#include <QUrl>

#include <cstdlib>

QWorkspaceHelpMenu::QWorkspaceHelpMenu(QWidget* parent, QWorkspaceWidget* workspace)
    : QWorkspaceMenu(tr("&Help"), parent, workspace) {
    // QMenu emits these two signals around each opening. They are wired here to the overrides of
    // this class, so opening the menu sets its enabled state again from usable().
    connect(this, &QMenu::aboutToShow, this, &QWorkspaceHelpMenu::updateMenuShow);
    connect(this, &QMenu::aboutToHide, this, &QWorkspaceHelpMenu::updateMenuHide);
    // Takes a pointer to a member slot, so an entry and its handler are named together. The slots
    // have no parameter, and the checked flag that triggered() carries is dropped.
    const auto add = [this](const QString& text, void (QWorkspaceHelpMenu::*slot)()) {
        QAction* action = addAction(text);
        connect(action, &QAction::triggered, this, slot);
        return action;
    };
    m_about = add(QStringLiteral("About Quarvel"), &QWorkspaceHelpMenu::setAboutAction);
    // Names the role outright, so Qt need not derive it from the entry's text. On macOS an action
    // with this role moves to the application menu.
    m_about->setMenuRole(QAction::AboutRole);
    add(tr("Quarvel Documentation..."), &QWorkspaceHelpMenu::setDocumentationAction);
    addSeparator();
    add(tr("Quarvel Tutorials..."), &QWorkspaceHelpMenu::setTutorialsAction);
    add(tr("Quarvel Example Project..."), &QWorkspaceHelpMenu::setExampleAction);
    addSeparator();
    add(tr("Quarvel Forum..."), &QWorkspaceHelpMenu::setForumAction);
    addSeparator();
    add(tr("Quarvel Bug Submission..."), &QWorkspaceHelpMenu::setBugsAction);
    addSeparator();
    add(tr("Introduction Window..."), &QWorkspaceHelpMenu::setIntroductionWindowAction);
    add(tr("Quick Start Hints Window..."), &QWorkspaceHelpMenu::setQuickStartWindowAction);
    addSeparator();
    add(tr("Version History..."), &QWorkspaceHelpMenu::setVersionHistoryAction);
    add(tr("Known Issues..."), &QWorkspaceHelpMenu::setKnownIssuesAction);
    add(tr("System Information..."), &QWorkspaceHelpMenu::setSystemInfoAction);
    addSeparator();
    add(tr("Show Maya Tools in File Manager..."), &QWorkspaceHelpMenu::setShowMayaSDKAction);
    // The preference is read once, here. Changing it later neither adds nor removes the crash
    // entry, and m_forceCrash stays null when the entry is not built, so users of
    // forceCrashAction() must test it.
    const ApplicationPreferences* prefs = g_customApplication ? g_customApplication->preferences() : nullptr;
    if (prefs && prefs->showDevelopmentFeatures()) {
        addSeparator();
        m_forceCrash = add(tr("Force Crash (debug)"), &QWorkspaceHelpMenu::setForceCrash);
    }
}

// The result ends in "/.", so tools in /opt/q give /opt/q/MayaTools/. and the caller has to clean
// the path before testing or showing it.
std::string QWorkspaceHelpMenu::mayaToolsPath() { return MacUtils::getToolsPath() + "/MayaTools/."; }

// workspace() becomes null once the workspace is destroyed, while the menu may live on. The text
// then goes to the log and is not lost.
void QWorkspaceHelpMenu::showMessage(const std::string& title, const std::string& text) {
    if (QWorkspaceWidget* ws = workspace())
        ws->showMsgBox(WorkspaceMsgBoxWarning, title, text);
    else
        logStream() << title << ": " << text << "\n";
}

// Both openers report success as a bool, and only false leads to the message. An empty
// m_linkOpener tests false, which selects QDesktopServices.
void QWorkspaceHelpMenu::openLink(const QString& address) {
    const QUrl url(address, QUrl::TolerantMode);
    if (!(m_linkOpener ? m_linkOpener(url) : QDesktopServices::openUrl(url)))
        showMessage("Quarvel Help", QtUtils::linkNotOpenedText(address));
}

void QWorkspaceHelpMenu::setAboutAction() {
    recordUsage("MenuHelp", "Info", "About");
    // The dialog lives on the stack, which works because runDialog returns only after the dialog
    // has been answered. It has no parent, unlike the System Information dialog, which is a child
    // of this menu.
    QAboutDialog dialog(nullptr);
    const QString name = g_customApplication ? g_customApplication->appName() : QStringLiteral("Quarvel");
    dialog.setWindowTitle(tr("About ") + name);
    dialog.setStyle(QApplication::style());
    dialog.setStyleSheet(QString());
    runDialog(dialog);
}

void QWorkspaceHelpMenu::setDocumentationAction() {
    recordUsage("MenuHelp", "WebLink", "Documentation");
    openLink(QString::fromLatin1(QtUtils::documentationBaseAddress));
}

void QWorkspaceHelpMenu::setTutorialsAction() {
    recordUsage("MenuHelp", "WebLink", "Tutorials");
    // The page name is appended to the base as it stands, so whatever separates the two must
    // already be at the end of documentationBaseAddress. The example projects entry relies on the
    // same rule.
    openLink(QString::fromLatin1(QtUtils::documentationBaseAddress) + QStringLiteral("Getting_Started_Tutorial"));
}

void QWorkspaceHelpMenu::setExampleAction() {
    recordUsage("MenuHelp", "WebLink", "Example");
    openLink(QString::fromLatin1(QtUtils::documentationBaseAddress) + QStringLiteral("Example_Projects_Downloads"));
}

void QWorkspaceHelpMenu::setForumAction() {
    recordUsage("MenuHelp", "WebLink", "Forum");
    openLink(QString::fromLatin1(QtUtils::forumAddress));
}

void QWorkspaceHelpMenu::setBugsAction() {
    recordUsage("MenuHelp", "WebLink", "Bugs");
    openLink(QString::fromLatin1(QtUtils::bugSubmissionAddress));
}

void QWorkspaceHelpMenu::setIntroductionWindowAction() {
    recordUsage("MenuHelp", "Info", "Introduction");
    // Without an application object the entry does nothing beyond recording its event. The three
    // entries after this one that open application windows behave the same way.
    if (g_customApplication)
        g_customApplication->welecomeWizardGUI(true);
}

void QWorkspaceHelpMenu::setQuickStartWindowAction() {
    recordUsage("MenuHelp", "Info", "QuickStart");
    if (g_customApplication)
        g_customApplication->quickStartHintsGUI(true);
}

void QWorkspaceHelpMenu::setVersionHistoryAction() {
    recordUsage("MenuHelp", "Info", "History");
    if (g_customApplication)
        g_customApplication->versionHistoryGUI(true);
}

void QWorkspaceHelpMenu::setKnownIssuesAction() {
    recordUsage("MenuHelp", "Info", "KnownIssues");
    if (g_customApplication)
        g_customApplication->knownIssuesGUI(true);
}

void QWorkspaceHelpMenu::setSystemInfoAction() {
    recordUsage("MenuHelp", "Info", "SystemInfo");
    QSystemInfoDialog dialog(this);
    const QString name = g_customApplication ? g_customApplication->appName() : QStringLiteral("Quarvel");
    dialog.setWindowTitle(name + tr(": System Information"));
    dialog.setStyle(QApplication::style());
    dialog.setStyleSheet(QString());
    runDialog(dialog);
}

void QWorkspaceHelpMenu::setShowMayaSDKAction() {
    recordUsage("MenuHelp", "FileLink", "MayaSDK");
    const std::string path = mayaToolsPath();
    // cleanPath drops the trailing "/.", so the test and the message use the plain folder name,
    // while the reveal call below is given the path in its original form.
    const QString folder = QDir::cleanPath(QString::fromStdString(path));
    if (!QFileInfo(folder).isDir()) {
        showMessage("Quarvel Help", "The Maya tools folder \"" + folder.toStdString() + "\" does not exist.");
        return;
    }
    MacQtUtils::highlightInFinder(path);
}

void QWorkspaceHelpMenu::setForceCrash() {
    QWorkspaceWidget* ws = workspace();
    // Only an answer of 1 goes on to the crash. Any other result returns, and so does a missing
    // workspace, since nobody could then be asked.
    if (!ws || ws->showMsgBox(WorkspaceMsgBoxYesNo, "Quarvel: Force Crash (debug)",
                              "Quit the program now with a crash? Unsaved work is lost.") != 1)
        return;
    // std::endl flushes the line before the abort. std::abort() flushes no streams and runs no
    // destructors, so a buffered line could be lost.
    logStream() << "Force Crash (debug)" << std::endl;
    std::abort();
}
