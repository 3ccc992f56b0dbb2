#include "UI/QToolTipWindow.h"

#include "UI/QCustomApplication.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace QToolTipWindowTestCases {

// The application's help text window shows over the window the pointer
// rests on; the next click there goes where it was aimed, not to closing
// the help text (a popup takes the pointer, and on X11 the press that
// closes it reaches nothing else).
TEST(QToolTipWindowTest, AShownHelpTextTakesNoClickMeantForTheWindowBeneath) {
    ASSERT_NE(g_customApplication, nullptr);
    QToolTipWindow* tip = g_customApplication->toolTipWindow();
    ASSERT_NE(tip, nullptr);
    QWidget window;
    window.setGeometry(40, 40, 300, 200);
    auto* button = new QPushButton(QStringLiteral("Aimed at"), &window);
    button->setGeometry(20, 20, 120, 40);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    tip->setText(QStringLiteral("<b>Help</b><br><br>A text."));
    tip->move(window.mapToGlobal(QPoint(200, 100)));
    tip->show();
    ASSERT_TRUE(tip->isVisible());
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "the help text holds no grab";

    // Through the window, as the window system delivers a click.
    QSignalSpy clicked(button, &QPushButton::clicked);
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, button->geometry().center());
    EXPECT_EQ(clicked.count(), 1);
    tip->hide();
}

} // namespace QToolTipWindowTestCases
