#pragma once
// The "&Help" menu, the last of the workspace menu bar, usable without a
// project: the web pages (documentation, tutorials, example projects, forum,
// bug submission) in the system browser, the start-up notes again, the About
// and System Information windows, and the folder of Maya tools in the
// desktop's file manager. In development mode (as the menu is built) it
// ends with "Force Crash (debug)".

#include "UI/Workspaces/QWorkspaceMenu.h"

#include <functional>
#include <string>

class QAction;
class QUrl;

class QWorkspaceHelpMenu : public QWorkspaceMenu {
    Q_OBJECT
public:
    QWorkspaceHelpMenu(QWidget* parent, QWorkspaceWidget* workspace);
    ~QWorkspaceHelpMenu() override = default;

    QAction* aboutAction() const { return m_about; }
    QAction* forceCrashAction() const { return m_forceCrash; }

    // The folder the Maya tools entry reveals.
    static std::string mayaToolsPath();

    // Opens a web address; QDesktopServices::openUrl unless a test installs
    // its own. An empty function restores it.
    using LinkOpener = std::function<bool(const QUrl& url)>;
    void setLinkOpener(LinkOpener opener) { m_linkOpener = std::move(opener); }

public slots:
    void updateMenuShow() override { setEnabled(usable()); }
    void updateMenuHide() override {}

    void setAboutAction();
    void setDocumentationAction();
    void setTutorialsAction();
    void setExampleAction();
    void setForumAction();
    void setBugsAction();
    void setIntroductionWindowAction();
    void setQuickStartWindowAction();
    void setVersionHistoryAction();
    void setKnownIssuesAction();
    void setSystemInfoAction();
    void setShowMayaSDKAction();
    void setForceCrash();

private:
    // Opens address in the browser; says so, naming it, when that fails.
    void openLink(const QString& address);
    void showMessage(const std::string& title, const std::string& text);

    QAction* m_about = nullptr;
    QAction* m_forceCrash = nullptr;
    LinkOpener m_linkOpener;
};
