/*
 * Drives a four-page hints dialog through its real widgets, which are looked up by object name.
 * One test steps through the pages with nextTab and compares the counter, picture and buttons with
 * a table. The other closes the dialog by Escape and by Done and reads the result from QSettings
 * under the key given to the constructor. That key is shared state, so it is removed before and
 * after use.
 */
#include "UI/Dialogs/QQuickStartWizardBasicDialog.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QStackedWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace QQuickStartWizardBasicDialogTestCases {

namespace {

const char* const kKey = "UI/quickStartHintsTest";

} // namespace

TEST(QQuickStartWizardBasicDialogTest, DoneIsAlwaysThereAndBecomesTheDefaultOnTheLastPage)
{
    QQuickStartWizardBasicDialog hints(nullptr, kKey);
    hints.show();
    EXPECT_FALSE(hints.dontShowAgain()) << "the box starts unticked";
    EXPECT_FALSE(hints.findChild<QLabel*>("backgroundLabel")->pixmap().isNull()) << "its picture file loads";
    auto* previous = hints.findChild<QPushButton*>("previousPushButton");
    auto* next = hints.findChild<QPushButton*>("nextPushButton");
    auto* done = hints.findChild<QPushButton*>("donePushButton");
    auto* counter = hints.findChild<QLabel*>("pageNumberLabel");
    struct Row {
        const char* counter;
        bool previous, next, nextDefault;
        const char* picture;
    };
    // Previous is off on the first page and Next on the last, where the default button moves from
    // Next to Done.
    const Row rows[] = {{"1 / 4", false, true, true, "welcomeWizardElement0101Label"},
                        {"2 / 4", true, true, true, "welcomeWizardElement0201Label"},
                        {"3 / 4", true, true, true, "welcomeWizardElement0301Label"},
                        {"4 / 4", true, false, false, "welcomeWizardElement0401Label"}};
    for (int page = 0; page < 4; ++page) {
        SCOPED_TRACE(page);
        EXPECT_EQ(counter->text(), rows[page].counter);
        EXPECT_FALSE(hints.findChild<QLabel*>(rows[page].picture)->pixmap().isNull())
            << "the shown page has its picture";
        EXPECT_EQ(previous->isEnabled(), rows[page].previous);
        EXPECT_EQ(next->isEnabled(), rows[page].next);
        EXPECT_EQ(next->isDefault(), rows[page].nextDefault);
        EXPECT_TRUE(done->isEnabled());
        EXPECT_EQ(done->isDefault(), !rows[page].nextDefault);
        // The lighter border marks whichever of the two buttons is the default, so the two styles
        // swap on page four.
        EXPECT_EQ(next->styleSheet(), rows[page].nextDefault ? "border: 1px solid #888;" : "border: 1px solid #4d4d4d;");
        EXPECT_EQ(done->styleSheet(), rows[page].nextDefault ? "border: 1px solid #4d4d4d;" : "border: 1px solid #888;");
        // The fourth call is made on the last page and must change nothing, which the check after
        // the loop confirms.
        hints.nextTab();
    }
    EXPECT_EQ(counter->text(), "4 / 4") << "nothing beyond the last page";
}

TEST(QQuickStartWizardBasicDialogTest, DoneStoresTheBoxOnAnyPageAndEscapeStoresNothing)
{
    // A value left by an interrupted run would break the check that Escape stores nothing.
    QSettings().remove(kKey);
    QQuickStartWizardBasicDialog hints(nullptr, kKey);
    auto* box = hints.findChild<QCheckBox*>("dontShowCheckBox");
    auto* done = hints.findChild<QPushButton*>("donePushButton");

    hints.show();
    QTest::keyClick(&hints, Qt::Key_Escape);
    EXPECT_FALSE(hints.isVisible());
    EXPECT_FALSE(QSettings().contains(kKey));

    hints.show();
    QTest::mouseClick(done, Qt::LeftButton);
    EXPECT_FALSE(hints.isVisible());
    // A missing key also reads as false, so its presence is checked before its value.
    ASSERT_TRUE(QSettings().contains(kKey)) << "unticked is stored too";
    EXPECT_FALSE(QSettings().value(kKey).toBool());

    // The same dialog object is shown a third time and moved to its second page, index 1, where it
    // must still be after Done has closed it.
    hints.show();
    hints.nextTab();
    box->setChecked(true);
    QTest::mouseClick(done, Qt::LeftButton);
    EXPECT_TRUE(QSettings().value(kKey).toBool());
    EXPECT_EQ(hints.findChild<QStackedWidget*>("stackedWidget")->currentIndex(), 1) << "the page is kept";
    QSettings().remove(kKey);
}

} // namespace QQuickStartWizardBasicDialogTestCases
