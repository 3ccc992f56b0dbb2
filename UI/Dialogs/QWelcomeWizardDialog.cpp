/*
 * Fills in the form of the introduction dialog, turns its pages and opens the learning resources.
 * The constructor drives titles, descriptions and hot spots from one table, and the hot spots are
 * transparent widgets laid over the page. A hot spot carries its address in its tooltip, which the
 * event filter reads back on a press. The counter and the buttons are refreshed from the stacked
 * widget's own signal, so they follow a page change whatever caused it.
 */
#include "UI/Dialogs/QWelcomeWizardDialog.h"
#include "ui_QWelcomeWizardDialog.h"

#include "UI/Dialogs/WizardPages.h"
#include "UI/QtUtils.h"
#include "UI/Workspaces/QWelcomeWidget.h"

#include <QDesktopServices>
#include <QEvent>
#include <QUrl>

namespace {

// The documentation site without a version folder: the titles lead to the
// older pages, the hot spots to the current ones.
const char* const kDocumentationSite = "https://docs.quarvel.app/";

const char* const kHighlightStyle = "QWidget { background-color: rgba(62, 143, 215, 100); }";
// Alpha 0 makes the hot spot invisible, yet the widget still receives the mouse.
const char* const kPlainStyle = "QWidget { background-color: rgba(255, 255, 255, 0); }";

// Address and text are both escaped, so an ampersand or angle bracket in a translated title shows
// as text and cannot break the markup.
QString titleLink(const QString& text, const QString& address) {
    return "<html><head/><body><p><a href=\"" + address.toHtmlEscaped() +
           "\"><span style=\" font-size:17px; font-weight:400; text-decoration: underline; color:#66daf3;\">" +
           text.toHtmlEscaped() + "</span></a></p></body></html>";
}

} // namespace

QWelcomeWizardDialog::QWelcomeWizardDialog(QWidget* parent)
    : QDialog(parent), m_ui(std::make_unique<Ui_WelcomeWizardDialog>()) {
    m_ui->setupUi(this);
    m_ui->dontShowCheckBox->setChecked(true);
    // 900 x 700: on a small screen its title bar must not start above it.
    QtUtils::keepInsideScreen(this);
    m_ui->buttonBarFrame->setStyleSheet(WizardPages::kButtonBarStyle);
    m_ui->buttonBarFrame->raise();

    WizardPages::setPicture(m_ui->backgroundLabel, "dialogs/LargeWizardBackground@2x.png");
    WizardPages::setPicture(m_ui->welcomeWizardElement0101Label, "dialogs/welcomeWizardElement0101@2x.png");
    WizardPages::setPicture(m_ui->welcomeWizardElement0201Label, "dialogs/welcomeWizardElement0201@2x.png");
    WizardPages::setPicture(m_ui->welcomeWizardElement0301Label, "dialogs/welcomeWizardElement0301@2x.png");

    const QString site = QString::fromUtf8(kDocumentationSite);
    const QString forum = QString::fromUtf8(QtUtils::forumAddress);
    struct Resource {
        QLabel* title;
        QString text;
        QString titleTarget;
        QWidget* hotSpot;
        QString hotSpotTarget;
        QLabel* description;
    };
    // A row's two targets may differ: the first title leads to the v6 tutorial page and its hot
    // spot to the v8 one, while the forum row uses one address for both.
    const Resource resources[] = {
        {m_ui->label_35, tr("1) First Steps \u2018Video Tutorial\u2019"), site + "v6/Getting_Started_Tutorial",
         m_ui->overlayLink01widget, site + "v8/" + "Getting_Started_Tutorial", m_ui->label_36},
        {m_ui->label_40, tr("2) Explore the \u2018Example Project\u2019"), site + "v6/Example_Projects_Downloads",
         m_ui->overlayLink02widget, site + "v8/" + "Example_Projects_Downloads", m_ui->label_43},
        {m_ui->label_42, tr("3) In depth \u2018Online Documentaion\u2019"), site + "v6", m_ui->overlayLink03widget,
         site + "v8/", m_ui->label_45},
        {m_ui->label_41, tr("4) User \u2018Community Forum\u2019"), forum, m_ui->overlayLink04widget, forum, m_ui->label_44},
    };
    for (const Resource& r : resources) {
        r.title->setText(titleLink(r.text, r.titleTarget));
        // The raise calls set the stacking order. The hot spot comes last, so it lies above the
        // title and description and gets the mouse where they overlap.
        r.title->raise();
        r.description->raise();
        r.hotSpot->setStyleSheet(kPlainStyle);
        // The tooltip is also the store for the address: eventFilter opens whatever text stands
        // here, so changing the tooltip changes the target.
        r.hotSpot->setToolTip(r.hotSpotTarget);
        r.hotSpot->setCursor(Qt::PointingHandCursor);
        r.hotSpot->raise();
        r.hotSpot->installEventFilter(this);
    }

    m_ui->stackedWidget->setCurrentIndex(0);
    // Called directly because the signal is connected only below; without this the first page
    // would keep the form's own counter and buttons.
    tabChanged(0);

    connect(m_ui->donePushButton, &QPushButton::released, this, &QWelcomeWizardDialog::comfirmAccept);
    connect(m_ui->previousPushButton, &QPushButton::released, this, &QWelcomeWizardDialog::previousTab);
    connect(m_ui->nextPushButton, &QPushButton::released, this, &QWelcomeWizardDialog::nextTab);
    connect(m_ui->stackedWidget, &QStackedWidget::currentChanged, this, &QWelcomeWizardDialog::tabChanged);
}

// Defined here, where Ui_WelcomeWizardDialog is a complete type, as the unique_ptr needs that to
// delete it.
QWelcomeWizardDialog::~QWelcomeWizardDialog() = default;

bool QWelcomeWizardDialog::dontShowAgain() const { return m_ui->dontShowCheckBox->isChecked(); }

void QWelcomeWizardDialog::comfirmAccept() { accept(); }

void QWelcomeWizardDialog::previousTab() { WizardPages::turnPage(m_ui->stackedWidget, -1); }

void QWelcomeWizardDialog::nextTab() { WizardPages::turnPage(m_ui->stackedWidget, 1); }

// With three pages, index 0 shows only Next, index 1 shows Previous and Next, and index 2 shows
// Previous and Done.
void QWelcomeWizardDialog::tabChanged(int index) {
    const int count = m_ui->stackedWidget->count();
    m_ui->pageNumberLabel->setText(WizardPages::pageCounter(index, count));
    m_ui->previousPushButton->setVisible(index > 0);
    m_ui->nextPushButton->setVisible(index + 1 < count);
    m_ui->donePushButton->setVisible(index + 1 == count);
}

bool QWelcomeWizardDialog::eventFilter(QObject* watched, QEvent* event) {
    QWidget* hotSpots[] = {m_ui->overlayLink01widget, m_ui->overlayLink02widget, m_ui->overlayLink03widget,
                           m_ui->overlayLink04widget};
    for (QWidget* hotSpot : hotSpots) {
        if (watched != hotSpot)
            continue;
        switch (event->type()) {
        case QEvent::Enter:
            hotSpot->setStyleSheet(kHighlightStyle);
            // Returning true ends the handling here: the hot spot itself does not see the event.
            return true;
        case QEvent::Leave:
            hotSpot->setStyleSheet(kPlainStyle);
            return true;
        case QEvent::MouseButtonPress:
            // The button is not checked, so a press of any mouse button opens the address.
            QDesktopServices::openUrl(QUrl(hotSpot->toolTip(), QUrl::TolerantMode));
            return true;
        default:
            break;
        }
    }
    // Other events of the hot spots, and events of other watched objects, take the normal path.
    return QDialog::eventFilter(watched, event);
}
