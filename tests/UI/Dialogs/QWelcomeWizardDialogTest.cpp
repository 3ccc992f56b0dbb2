/*
 * Drives the three-page welcome wizard as a user would, by clicking its buttons and hot spots, and
 * checks which controls each page offers. Widgets are found by object name, so renaming one in the
 * form breaks these tests. Links go through QDesktopServices, where WizardUrlCatcher takes them
 * over so that no browser opens. The catcher must exist before the first press on a hot spot and
 * outlive the last one.
 */
#include "UI/Dialogs/QWelcomeWizardDialog.h"

#include <QCheckBox>
#include <QDesktopServices>
#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include <vector>

namespace QWelcomeWizardDialogTestCases {

namespace {

// Catches what the wizard hands to the system's browser.
class WizardUrlCatcher : public QObject {
    Q_OBJECT
public:
    // The handler is registered for the https scheme alone and is called by name through the
    // meta-object system. That is why open has to be a slot, the class needs Q_OBJECT and the moc
    // output is included at the end.
    WizardUrlCatcher() { QDesktopServices::setUrlHandler("https", this, "open"); }
    // The registration is global and holds a pointer to this object, so it has to go before the
    // object does.
    ~WizardUrlCatcher() override { QDesktopServices::unsetUrlHandler("https"); }
    std::vector<QUrl> opened;
public slots:
    void open(const QUrl& url) { opened.push_back(url); }
};

} // namespace

TEST(QWelcomeWizardDialogTest, PagesShowOnlyTheButtonsThatLeadSomewhere)
{
    QWelcomeWizardDialog wizard(nullptr);
    wizard.show();
    EXPECT_EQ(wizard.size(), QSize(900, 700));
    EXPECT_TRUE(wizard.dontShowAgain()) << "the box starts ticked";
    for (const char* name : {"backgroundLabel", "welcomeWizardElement0101Label", "welcomeWizardElement0201Label",
                             "welcomeWizardElement0301Label"})
        EXPECT_FALSE(wizard.findChild<QLabel*>(name)->pixmap().isNull()) << name << ": its picture file loads";
    auto* pages = wizard.findChild<QStackedWidget*>("stackedWidget");
    auto* previous = wizard.findChild<QPushButton*>("previousPushButton");
    auto* next = wizard.findChild<QPushButton*>("nextPushButton");
    auto* done = wizard.findChild<QPushButton*>("donePushButton");
    auto* counter = wizard.findChild<QLabel*>("pageNumberLabel");
    struct Row {
        const char* counter;
        bool previous, next, done;
    };
    // The first page has no way back, and the last swaps the next button for the done button.
    const Row rows[] = {{"1 / 3", false, true, false}, {"2 / 3", true, true, false}, {"3 / 3", true, false, true}};
    for (int page = 0; page < 3; ++page) {
        SCOPED_TRACE(page);
        EXPECT_EQ(pages->currentIndex(), page);
        EXPECT_EQ(counter->text(), rows[page].counter);
        EXPECT_EQ(previous->isVisible(), rows[page].previous);
        EXPECT_EQ(next->isVisible(), rows[page].next);
        EXPECT_EQ(done->isVisible(), rows[page].done);
        // Clicks happen on pages 0 and 1 only, since the button is hidden on page 2. The loop
        // therefore ends with the last page still open.
        if (next->isVisible())
            QTest::mouseClick(next, Qt::LeftButton);
    }
    // Called directly because the hidden button can't be clicked here. The index must stay at 2
    // and not run past the end or wrap to 0.
    wizard.nextTab();
    EXPECT_EQ(pages->currentIndex(), 2) << "nothing beyond the last page";
    QTest::mouseClick(previous, Qt::LeftButton);
    EXPECT_EQ(pages->currentIndex(), 1);

    // The step back above left page 1, where the table expects no done button, so the last page is
    // opened again first.
    pages->setCurrentIndex(2);
    QTest::mouseClick(done, Qt::LeftButton);
    EXPECT_EQ(wizard.result(), QDialog::Accepted);
}

TEST(QWelcomeWizardDialogTest, HotSpotsHighlightUnderTheMouseAndOpenTheirAddressOnAPress)
{
    // Declared before the wizard and so destroyed after it.
    WizardUrlCatcher catcher;
    QWelcomeWizardDialog wizard(nullptr);
    auto* pages = wizard.findChild<QStackedWidget*>("stackedWidget");
    pages->setCurrentIndex(2);
    wizard.show();
    const char* names[] = {"overlayLink01widget", "overlayLink02widget", "overlayLink03widget", "overlayLink04widget"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        QWidget* hotSpot = wizard.findChild<QWidget*>(name);
        ASSERT_NE(hotSpot, nullptr);
        EXPECT_EQ(hotSpot->cursor().shape(), Qt::PointingHandCursor);
        EXPECT_TRUE(hotSpot->toolTip().startsWith("https://")) << hotSpot->toolTip().toStdString();

        // The events are handed straight to the filter, so the result doesn't depend on where the
        // real pointer is. A true result means the filter has consumed the event.
        QEvent enter(QEvent::Enter);
        EXPECT_TRUE(wizard.eventFilter(hotSpot, &enter));
        EXPECT_EQ(hotSpot->styleSheet(), "QWidget { background-color: rgba(62, 143, 215, 100); }");
        QEvent leave(QEvent::Leave);
        EXPECT_TRUE(wizard.eventFilter(hotSpot, &leave));
        EXPECT_EQ(hotSpot->styleSheet(), "QWidget { background-color: rgba(255, 255, 255, 0); }");

        // Comparing with the count before the press shows that each press opens one address, not
        // none or two. The assertion also guards the call to back() below.
        const std::size_t before = catcher.opened.size();
        QTest::mousePress(hotSpot, Qt::LeftButton);
        ASSERT_EQ(catcher.opened.size(), before + 1);
        // The tooltip doubles as the expected address, so the hint shown to the user and the page
        // opened can't drift apart.
        EXPECT_EQ(catcher.opened.back(), QUrl(hotSpot->toolTip()));
        EXPECT_EQ(pages->currentIndex(), 2) << "the page stays";
    }
    EXPECT_EQ(catcher.opened[0].toString(), "https://docs.quarvel.app/v8/Getting_Started_Tutorial");
    // The same kind of event on an object that is no hot spot must come back unconsumed, or the
    // filter would swallow events meant for other widgets.
    QEvent other(QEvent::Enter);
    EXPECT_FALSE(wizard.eventFilter(pages, &other)) << "other objects go on as usual";
}

} // namespace QWelcomeWizardDialogTestCases

#include "QWelcomeWizardDialogTest.moc"
