#pragma once
// The page that fills the workspace window while no viewport is shown: new
// and open project, up to eight recent projects as one-click links, and six
// help entries that open the product's web pages in the system browser. It
// refreshes its version, logo and recent list every time it is shown, and
// loads nothing from the network by itself.

#include <QString>
#include <QWidget>

#include <array>
#include <deque>
#include <memory>
#include <string>
#include <utility>

class QPushButton;
class Ui_welcomeWidget;

// The form (Ui_welcomeWidget) is private to the library; its widgets are
// found by their object names ("ContinueLabel", "project1PushButton" ...).
class QWelcomeWidget : public QWidget {
    Q_OBJECT
public:
    enum InfoEntryType : int {
        TutorialVideos = 0,
        ExampleProjects = 1,
        Documentation = 3,
        WhatsNew = 4,
        Forum = 5,
        BugTracker = 6,
    };

    explicit QWelcomeWidget(QWidget* parent);
    ~QWelcomeWidget() override;

    void updateUI();
    QWidget* generateInfoEntry(InfoEntryType type, int lines, const QString& title, const QString& description,
                               const QString& address);

    // One recent-project button: shown or hidden, its text and tool tip.
    struct RecentButton {
        bool visible = false;
        QString text;
        QString toolTip;
    };
    static constexpr int kRecentButtons = 8;
    // The eight buttons for a recent list (name, path), newest first.
    static std::array<RecentButton, kRecentButtons>
    recentButtons(const std::deque<std::pair<std::string, std::string>>& recent);
    // The resource folder's "/Pixmaps-Qt/" with every backslash a slash.
    static QString imageFolder();

    std::array<QPushButton*, kRecentButtons> recentProjectButtons() const;


public slots:
    void setNewProjectPushButton();
    void setOpenProjectPushButton();
    void setNewProject1PushButton() { openRecent(1); }
    void setNewProject2PushButton() { openRecent(2); }
    void setNewProject3PushButton() { openRecent(3); }
    void setNewProject4PushButton() { openRecent(4); }
    void setNewProject5PushButton() { openRecent(5); }
    void setNewProject6PushButton() { openRecent(6); }
    void setNewProject7PushButton() { openRecent(7); }
    void setNewProject8PushButton() { openRecent(8); }
    void setLinkPushButton();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void openRecent(int n);

    std::unique_ptr<Ui_welcomeWidget> ui;
};
