#pragma once
// Keeps every modal dialog and message box of the application above the
// floating palette windows. Palettes float above the main window; a modal
// window shown without a parent, or with the main window as parent, would
// open beneath them under a stacking window manager, refuse every click
// elsewhere and look like a frozen program. Installed once on the
// application, it sees each modal window as it is shown; it also writes
// every message box the program shows to the log, so that each error a user
// was shown can be found there.

#include <QObject>

class QMessageBox;
class QWidget;

class ModalDialogStacking : public QObject {
    Q_OBJECT
public:
    explicit ModalDialogStacking(QObject* parent = nullptr);

    bool eventFilter(QObject* watched, QEvent* event) override;

    // The window a modal window is stacked over: the modal window that opened
    // it when there is one, else the active window when it is another one,
    // else the application's main window (null without one).
    static QWidget* ownerFor(QWidget* modal);
    // Makes the modal window transient for the owner's window and lets it
    // stay on top as the palettes do, so the window manager keeps it over
    // both; then raises it and gives it the keyboard once it is mapped.
    static void stackAbove(QWidget* modal, QWidget* owner);
    // Widens the modal window so that its title shows whole
    // (QtUtils::widthForWindowTitle), as far as the screen allows; a window
    // that cannot be that wide is left as it is.
    static void fitTitle(QWidget* modal);
        // One log line: the title and the texts of the box.
    static void logMessageBox(const QMessageBox& box);
};
