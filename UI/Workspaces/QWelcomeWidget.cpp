/*
 * Builds the welcome page on top of a generated form and turns its clicks into workspace calls or
 * browser links. The constructor does the fixed part once: styles, the six help entries and the
 * connections. What can change between shows (version, logo, recent projects) is left to updateUI,
 * which showEvent calls. The recent buttons are tied together by position: button i shows entry i
 * of the recent list and its slot opens number i + 1. A help link carries its address in its tool
 * tip, which setLinkPushButton reads back from the sender.
 */
#include "UI/Workspaces/QWelcomeWidget.h"

#include "Base/MacUtils.h"
#include "Core/Log.h"
#include "UI/CurrentApplication.h"
#include "UI/MacQtUtils.h"
#include "UI/QCustomApplication.h"
#include "UI/QtUtils.h"
#include "UI/Workspaces/QWorkspaceWidget.h"

#include "ui_QWelcomeWidget.h"

#include <QDesktopServices>
#include <QFrame>
#include <QHBoxLayout>
#include <QPixmap>
#include <QPushButton>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {

const char* const kSideButtonStyle =
    "QPushButton { color: #aaa; height: 24px; background-color: rgba(0,0,0,0); border-width: 0px; "
    "text-align: left; font-size: 13px; font-family: \"Poppins\"; font-weight: 200; } \n"
    "QPushButton:hover { color: #fff; text-decoration: underline; } \n"
    "QPushButton:pressed { color: #fff; text-decoration: underline; } \n";
const char* const kHeadingStyle = "QLabel { color: #eee; font-size: 15px; font-family: \"Helvetica\";   }";
const char* const kTitleStyle =
    "QPushButton { color: #ddd; height: 21px; background-color: rgba(0,0,0,0); border-width: 0px; "
    "text-align: left; font-size: 13px; font-family: \"Helvetica\"; } \n";
// Appended after kTitleStyle for the large entries: both rules have the same selector, so the
// later one wins and the title grows from 13 to 14 pixels.
const char* const kLargeTitleStyle =
    "QPushButton { color: #ddd; height: 21px; background-color: rgba(0,0,0,0); border-width: 0px; "
    "text-align: left; font-size: 14px; font-family: \"Helvetica\"; } \n";
// Kept apart from the two title styles so that it can be appended last for either size.
const char* const kTitleHoverStyle = "QPushButton:hover { color: #eee; text-decoration: underline; } \n"
                                     "QPushButton:pressed { color: #eee; text-decoration: underline; } \n";
const char* const kDescriptionStyle =
    "QPushButton { color: #bbb; height: 21px; background-color: rgba(0,0,0,0); border-width: 0px; "
    "text-align: left; font-size: 11px; font-family: \"Poppins\"; font-weight: 200; } \n";
const char* const kLogoFile = "workspaces/WelcomeLogo@2x.png";

// Page names are appended to this directly, with no slash added, so the base address has to end
// with its own separator.
QString documentationSite() { return QString::fromUtf8(QtUtils::documentationBaseAddress); }

QString buildVersion()
{
    std::string version;
    MacQtUtils::buildVersion(version);
    return QString::fromStdString(version);
}

// Decides between the two shapes of generateInfoEntry: a large entry has a wide picture under its
// title, a small one an icon at its left.
bool isLarge(QWelcomeWidget::InfoEntryType type)
{
    return type == QWelcomeWidget::TutorialVideos || type == QWelcomeWidget::ExampleProjects;
}

} // namespace

// The result ends in a slash. It goes into url("...") in style sheets, where a backslash would
// start an escape sequence.
QString QWelcomeWidget::imageFolder()
{
    QString folder = QString::fromStdString(MacUtils::getResourcePath()) + "/Pixmaps-Qt/";
    folder.replace('\\', '/');
    return folder;
}

QWelcomeWidget::QWelcomeWidget(QWidget* parent) : QWidget(parent), ui(std::make_unique<Ui_welcomeWidget>())
{
    // Creates the form's widgets, so it has to come before any use of a pointer in ui.
    ui->setupUi(this);

    ui->newProjectPushButton->setText(tr("New Project Folder..."));
    ui->openProjectPushButton->setText(tr("Open Project Folder..."));
    ui->newProjectPushButton->setToolTip(tr("Create New Quarvel Project"));
    ui->openProjectPushButton->setToolTip(tr("Open a Quarvel Project"));

    // Applies to the child widgets as well, with alpha 0 so that the frame's background picture
    // shows through them. A sheet set on a child itself takes precedence over this one.
    setStyleSheet("QWidget { background-color: rgba(45,45,45,0); border: 0px; padding: 0px; }");
    // The selector names the frame by its object name: a plain QFrame rule would also paint the
    // picture in nested frames and labels, since QLabel is a QFrame. With border widths of 0 the
    // whole picture is stretched over the frame.
    ui->welcomeFrame->setStyleSheet("QFrame#welcomeFrame { border-image: url(\"" + imageFolder() +
                                "workspaces/WelcomeBackground@2x.png\") 0 0 0 0 stretch stretch; };");
    ui->beginLabel->setStyleSheet(kHeadingStyle);
    ui->ContinueLabel->setStyleSheet(kHeadingStyle);
    ui->newProjectPushButton->setStyleSheet(kSideButtonStyle);
    ui->openProjectPushButton->setStyleSheet(kSideButtonStyle);
    for (QPushButton* b : recentProjectButtons())
        b->setStyleSheet(kSideButtonStyle);

    // Two rows: the two large entries side by side, then two columns of two.
    auto* infoLayout = new QVBoxLayout(ui->infoFrame);
    infoLayout->setContentsMargins(5, 5, 5, 5);
    infoLayout->setSpacing(0);
    auto* topRow = new QFrame(ui->infoFrame);
    // The lowest part of a large two-line entry is its description, which starts at 170 + 13 = 183
    // and is 40 high; it ends at 223 and so fits in the row.
    topRow->setFixedHeight(225);
    auto* topLayout = new QHBoxLayout(topRow);
    topLayout->setContentsMargins(0, 0, 0, 0);
    topLayout->setSpacing(0);
    const QString docs = documentationSite();
    topLayout->addWidget(generateInfoEntry(TutorialVideos, 2, tr("Getting Started Video Tutorials"),
                                           tr("Introducing Quarvel and creating your \nfirst Quarvel Project."),
                                           docs + "Video_Getting_Started_Tutorial"));
    topLayout->addWidget(generateInfoEntry(ExampleProjects, 2, tr("Download Example Projects"),
                                           tr("Learn by example with complete exciting \ndownloadable Projects."),
                                           docs + "Example_Projects_Downloads"));
    infoLayout->addWidget(topRow);

    auto* bottomRow = new QFrame(ui->infoFrame);
    bottomRow->setFixedHeight(125);
    auto* bottomLayout = new QHBoxLayout(bottomRow);
    bottomLayout->setContentsMargins(0, 0, 0, 0);
    bottomLayout->setSpacing(0);
    auto* left = new QWidget(bottomRow);
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 5, 5, 5);
    leftLayout->setSpacing(10);
    leftLayout->addWidget(generateInfoEntry(Documentation, 2, tr("Reference Documentation"),
                                            tr("Detailed documentation of all \nQuarvel's functionality."), docs));
    leftLayout->addWidget(generateInfoEntry(Forum, 2, tr("Community Forum"),
                                            tr("Interact with Quarvel Artists \nand the Quarvel Developers."),
                                            QtUtils::forumAddress));
    auto* right = new QWidget(bottomRow);
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(5, 5, 0, 5);
    rightLayout->setSpacing(10);
    rightLayout->addWidget(generateInfoEntry(BugTracker, 2, tr("Bug Tracker"),
                                             tr("Submit Bugs to Quarvel \nDevelopers to Fix."), QtUtils::bugSubmissionAddress));
    // The version is set between two separately translated pieces, the second being just the
    // closing quote.
    rightLayout->addWidget(generateInfoEntry(WhatsNew, 2, tr("Whats New in '") + buildVersion() + tr("'"),
                                             tr("List of the exciting new features \nin this version of Quarvel."),
                                             docs + "Version_History"));
    bottomLayout->addWidget(left);
    bottomLayout->addWidget(right);
    infoLayout->addWidget(bottomRow);

    connect(ui->newProjectPushButton, &QPushButton::released, this, &QWelcomeWidget::setNewProjectPushButton);
    connect(ui->openProjectPushButton, &QPushButton::released, this, &QWelcomeWidget::setOpenProjectPushButton);
    // The released signal carries no number, so each button gets a slot of its own that passes one
    // to openRecent. The order here must match recentProjectButtons: index 2 is the third button,
    // its slot calls openRecent(3), and that opens the third entry of the list.
    void (QWelcomeWidget::*const recentSlots[kRecentButtons])() = {
        &QWelcomeWidget::setNewProject1PushButton, &QWelcomeWidget::setNewProject2PushButton,
        &QWelcomeWidget::setNewProject3PushButton, &QWelcomeWidget::setNewProject4PushButton,
        &QWelcomeWidget::setNewProject5PushButton, &QWelcomeWidget::setNewProject6PushButton,
        &QWelcomeWidget::setNewProject7PushButton, &QWelcomeWidget::setNewProject8PushButton,
    };
    const auto buttons = recentProjectButtons();
    for (int i = 0; i < kRecentButtons; ++i)
        connect(buttons[i], &QPushButton::released, this, recentSlots[i]);
}

// Defined here because the header only declares Ui_welcomeWidget, and the unique_ptr needs the
// complete type to delete it.
QWelcomeWidget::~QWelcomeWidget() = default;

// The order is what links a button to its place in the recent list; updateUI and the constructor's
// connections both index by it.
std::array<QPushButton*, QWelcomeWidget::kRecentButtons> QWelcomeWidget::recentProjectButtons() const
{
    return {ui->project1PushButton, ui->project2PushButton, ui->project3PushButton, ui->project4PushButton,
            ui->project5PushButton, ui->project6PushButton, ui->project7PushButton, ui->project8PushButton};
}

// Builds one help entry with its parts at fixed positions inside it. The parts are all buttons,
// even the icon and the texts, so a click on any of them opens the address. The number of lines
// must agree with the line breaks in the description, as a push button does not wrap its text.
QWidget* QWelcomeWidget::generateInfoEntry(InfoEntryType type, int lines, const QString& title,
                                           const QString& description, const QString& address)
{
    const bool large = isLarge(type);
    // The page is only the first parent: the layout that the caller adds the entry to moves it
    // under its own widget.
    auto* entry = new QWidget(this);
    // For two lines this gives 115 for a small entry and 290 for a large one.
    entry->setFixedHeight((large ? 250 : 75) + 20 * lines);
    entry->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    const QString folder = imageFolder();
    std::vector<QAbstractButton*> links;

    // Left edge of the texts. A small entry starts at 0 and moves to 65 only if its icon loads,
    // which clears the icon's span from 10 to 50.
    int x = large ? 10 : 0;
    if (!large) {
        // BugTracker has no test of its own and takes the last icon, as would a new small type
        // until it is given a case here.
        const char* iconName = type == Documentation ? "/workspaces/WelcomeHelpPageIcon@2x.png"
                               : type == WhatsNew    ? "/workspaces/WelcomeWhatsNewPageIcon@2x.png"
                               : type == Forum       ? "/workspaces/WelcomeForumIcon@2x.png"
                                                     : "/workspaces/WelcomeBugsIcon@2x.png";
        QPixmap pixmap(folder + iconName);
        logStream() << "QWelcomeWidget::generateInfoEntry " << int(type) << " " << pixmap.height() << std::endl;
        if (!pixmap.isNull()) {
            // At ratio 2 a picture of 80 pixels counts as 40, the size the icon is drawn at, and
            // stays sharp on high-density screens.
            pixmap.setDevicePixelRatio(2.0);
            auto* icon = new QToolButton(entry);
            icon->setGeometry(10, 5, 40, 40);
            icon->setIcon(QIcon(pixmap));
            icon->setIconSize(QSize(40, 40));
            icon->setStyleSheet("QToolButton { border-width: 0px; background-color: rgba(0,0,0,0); }");
            links.push_back(icon);
            x = 65;
        }
    }

    auto* titleButton = new QPushButton(title, entry);
    titleButton->setGeometry(x, large ? 5 : 0, 500, 16);
    // The order matters, since later rules override earlier ones: base, then the large size, then
    // hover and pressed.
    titleButton->setStyleSheet(QString(kTitleStyle) + (large ? kLargeTitleStyle : "") + kTitleHoverStyle);
    links.push_back(titleButton);

    if (large) {
        const QString picture = type == TutorialVideos ? "WelcomeTutorialVideo" : "WelcomeDownloadExample";
        auto* pictureButton = new QToolButton(entry);
        pictureButton->setGeometry(10, 30, 230, 150);
        // The hover picture is a second file with "Over" in its name, swapped in by the style
        // sheet without any event code.
        pictureButton->setStyleSheet("QToolButton { border-width: 0px; image: url(\"" + folder + "/workspaces/" +
                                     picture + "@2x.png\"); }QToolButton:hover { border-width: 0px; image: url(\"" +
                                     folder + "/workspaces/" + picture + "Over@2x.png\"); }");
        links.push_back(pictureButton);
    }

    auto* descriptionButton = new QPushButton(description, entry);
    descriptionButton->setGeometry(x, (large ? 170 : 0) + 13, 500, 20 * lines);
    descriptionButton->setStyleSheet(kDescriptionStyle);
    links.push_back(descriptionButton);

    for (QAbstractButton* link : links) {
        // The tool tip is also the link's data: setLinkPushButton opens whatever text it finds
        // there, so changing it to a friendlier text would break the link.
        link->setToolTip(address);
        link->setCursor(Qt::PointingHandCursor);
        connect(link, &QAbstractButton::released, this, &QWelcomeWidget::setLinkPushButton);
    }
    return entry;
}

// Works on the list alone, without touching a widget. Entries past the end of the list keep their
// defaults, hidden and with no text; those past the eighth are ignored. With 3 recent projects,
// buttons 0 to 2 are visible and 3 to 7 hidden.
std::array<QWelcomeWidget::RecentButton, QWelcomeWidget::kRecentButtons>
QWelcomeWidget::recentButtons(const std::deque<std::pair<std::string, std::string>>& recent)
{
    std::array<RecentButton, kRecentButtons> buttons;
    for (size_t n = 0; n < buttons.size() && n < recent.size(); ++n) {
        buttons[n].visible = true;
        buttons[n].text = QString::fromStdString(recent[n].first) + "...";
        buttons[n].toolTip = QString::fromStdString(recent[n].second);
    }
    return buttons;
}

void QWelcomeWidget::updateUI()
{
    ui->versionNumberLabel->setStyleSheet("QLabel { color: #666; font-size: 12px; font-family: \"Helvetica\"; }");
    ui->versionNumberLabel->setText(buildVersion());

    QPixmap logo(imageFolder() + kLogoFile);
    logo.setDevicePixelRatio(2.0);
    ui->bannerLabel->setPixmap(logo);

    ui->newProjectPushButton->setCursor(Qt::PointingHandCursor);
    ui->openProjectPushButton->setCursor(Qt::PointingHandCursor);
    const auto buttons = recentProjectButtons();
    for (QPushButton* b : buttons)
        b->setCursor(Qt::PointingHandCursor);

    std::deque<std::pair<std::string, std::string>> recent;
    // Without an application object the list stays empty, which hides the heading and all the
    // recent buttons below.
    if (g_customApplication)
        recent = g_customApplication->recentProjects();
    ui->ContinueLabel->setVisible(!recent.empty());
    const auto states = recentButtons(recent);
    // Goes over all eight buttons, hiding as well as showing, because the list may have shrunk or
    // grown since the last show.
    for (int i = 0; i < kRecentButtons; ++i) {
        buttons[i]->setText(states[i].text);
        buttons[i]->setToolTip(states[i].toolTip);
        buttons[i]->setVisible(states[i].visible);
    }
}

// The constructor leaves the version, logo and recent buttons unfilled, so the page relies on this
// call before it is seen.
void QWelcomeWidget::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    updateUI();
}

// With no current workspace the click does nothing; the open button behaves the same way.
void QWelcomeWidget::setNewProjectPushButton()
{
    if (QWorkspaceWidget* workspace = currentWorkspace())
        workspace->newProject();
}

void QWelcomeWidget::setOpenProjectPushButton()
{
    if (QWorkspaceWidget* workspace = currentWorkspace())
        workspace->openProjectFolder(true);
}

// Counts from 1, as the button slots do, so n must be at least 1: openRecent(3) reads recent[2].
void QWelcomeWidget::openRecent(int n)
{
    QWorkspaceWidget* workspace = currentWorkspace();
    if (!workspace || !g_customApplication)
        return;
    const auto& recent = g_customApplication->recentProjects();
    // The buttons show the list as it was at the last updateUI. If it is shorter by now, say 2
    // entries when the third button is clicked, nothing is opened.
    if (static_cast<int>(recent.size()) < n)
        return;
    // A copy: opening rewrites the recent list.
    const std::string path = recent[n - 1].second;
    workspace->openProject(path, true);
}

void QWelcomeWidget::setLinkPushButton()
{
    // The sender is known only while a signal is being delivered; called directly, the slot finds
    // none and returns.
    auto* link = qobject_cast<QWidget*>(sender());
    if (!link)
        return;
    // Offline or without a browser the link says so, as the Help menu's do.
    const QString address = link->toolTip();
    if (QDesktopServices::openUrl(QUrl(address, QUrl::TolerantMode)))
        return;
    // The message box needs a workspace to show it; without one the same text goes to the log.
    if (QWorkspaceWidget* workspace = g_customApplication ? g_customApplication->currentWorkSpaceWidget() : nullptr)
        workspace->showMsgBox(WorkspaceMsgBoxWarning, "Quarvel Help", QtUtils::linkNotOpenedText(address));
    else
        logStream() << QtUtils::linkNotOpenedText(address) << "\n";
}
