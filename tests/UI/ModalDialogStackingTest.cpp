#include "UI/ModalDialogStacking.h"

#include "UI/Palettes/QPaletteWindow.h"
#include "Core/Log.h"
#include "UI/QCustomApplication.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QGuiApplication>
#include <QMessageBox>
#include <QTest>
#include <QWindow>

#include <sstream>

namespace {

// A floating palette window as the organiser is: its own flags, shown and
// active, so the user's last click went to it.
class ModalDialogStackingTest : public ::testing::Test {
protected:
    void SetUp() override {
        palette.setWindowFlags(QPaletteWindow::floatingFlags());
        palette.resize(200, 300);
        palette.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&palette));
        makePaletteActive();
    }

    // The user's last click went to the palette. Set in the application
    // itself, and with no event handled before the modal window is shown, so
    // other processes on a shared display cannot move it in between.
    void makePaletteActive() { QApplication::setActiveWindow(&palette); }

    static void expectAbovePalette(QWidget& modal, QWidget& palette) {
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&modal));
        ASSERT_NE(modal.windowHandle(), nullptr);
        EXPECT_EQ(modal.windowHandle()->transientParent(), palette.windowHandle());
        EXPECT_TRUE(modal.windowHandle()->flags() & Qt::WindowStaysOnTopHint);
        // The modal window takes the keyboard from the palette. On a shared X
        // display the keyboard goes to whichever test process asked last, so
        // this is checked where focus belongs to the process alone.
        if (QGuiApplication::platformName() == QLatin1String("offscreen")) {
            EXPECT_TRUE(QTest::qWaitFor([&modal]() { return QApplication::activeWindow() == &modal; }, 5000));
        }
    }

    QWidget palette;
};

} // namespace

TEST_F(ModalDialogStackingTest, AParentlessMessageBoxStacksAboveTheActivePalette) {
    QMessageBox box(QMessageBox::Question, "Remove Panels", "Remove the selected panels?",
                    QMessageBox::Ok | QMessageBox::Cancel);
    makePaletteActive();
    box.open();
    expectAbovePalette(box, palette);
    box.done(QMessageBox::Cancel);
}

TEST_F(ModalDialogStackingTest, ADialogOfTheMainWindowStacksAboveTheActivePalette) {
    QWidget mainWindow;
    mainWindow.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&mainWindow));
    QDialog dialog(&mainWindow);
    dialog.setModal(true);
    makePaletteActive();
    dialog.show();
    expectAbovePalette(dialog, palette);
    dialog.reject();
}

TEST_F(ModalDialogStackingTest, AModelessWindowIsLeftAlone) {
    QDialog tool;
    tool.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tool));
    EXPECT_EQ(tool.windowHandle()->transientParent(), nullptr);
    EXPECT_FALSE(tool.windowHandle()->flags() & Qt::WindowStaysOnTopHint);
}

TEST_F(ModalDialogStackingTest, EveryMessageBoxShownIsWrittenToTheLog) {
    std::ostringstream log;
    std::ostream* previous = out;
    out = &log;
    QMessageBox box(QMessageBox::Critical, "Error", "The project could not be saved.", QMessageBox::Ok);
    box.setInformativeText("'/tmp/x.zqz': Permission denied.");
    box.open();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
    box.done(QMessageBox::Ok);
    out = previous;
    EXPECT_NE(log.str().find("Message box \"Error\": The project could not be saved.\n  '/tmp/x.zqz': Permission denied."),
              std::string::npos)
        << log.str();
}
