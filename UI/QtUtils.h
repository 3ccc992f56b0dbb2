#pragma once
// Small helpers for controls: set a value with or without its signals,
// style a collapsible section's header button, compose a rich help text.

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include <string>

class QAbstractButton;
class QAction;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLineEdit;
class QMessageBox;
class QMouseEvent;
class QSlider;
class QSpinBox;
class QToolButton;
class QTreeWidget;
class QWidget;

class QtUtils {
public:
    // With block, the control's signals are blocked for the change and
    // unblocked afterwards (also when they had been blocked before).
    static void set(QSlider* widget, int value, bool block);
    static void set(QSpinBox* widget, int value, bool block);
    static void set(QDoubleSpinBox* widget, double value, bool block);
    static void set(QCheckBox* widget, bool value, bool block);
    static void set(QComboBox* widget, int index, bool block);
    static void set(QComboBox* widget, const QString& text, bool block);
    static void set(QAbstractButton* widget, bool checked, bool block);
    static void set(QLineEdit* widget, const QString& text, bool block);
    static void set(QAction* action, bool checked, bool block);

    static void toggleVisibilityToolButton(QWidget* widget, bool expanded, QToolButton* button);

    // "<b>title</b><br><br>text<br><br><a href=...page>More Info</a>" with
    // every line break as "<br>".
    static void composeToolTip(QString& out, const QString& title, const QString& text, const QString& page);

    // A last row spanning the box's grid, width pixels wide and 0 high,
    // which keeps the box at least that wide.
    static void addWidthSpacer(QMessageBox& box, int width);

    // Gives the widget a fixed width of at least width pixels, wider where
    // its text needs more in its font (its size hint), so no text is cut.
    static void setFixedWidthForText(QWidget* widget, int width);
    // The width the row asks for now, its texts whole. Nested rows measure
    // themselves again only when their layouts next run; asked here, each is
    // made to measure afresh, the deepest first.
    static int widthNeeded(QWidget* row);
    // The width a window needs for its title to show whole in a title bar:
    // the title in the bold application font, with room for the window
    // manager's buttons.
    static int widthForWindowTitle(const QWidget& window);
    static constexpr int kTitleBarButtonsWidth = 140;

    // The top-left corner for a window's frame (title bar and borders
    // included) that stands it wholly inside available where it fits; a
    // frame wider or taller than available starts at available's left or top
    // edge, so its title bar stays on the screen.
    static QPoint framePlaceInside(const QRect& frame, const QRect& available);
    // The client rectangle of a top-level window whose frame (the client
    // with margins around it) stands inside available: the client made no
    // larger than the area leaves once the margins are counted, though never
    // below minimum, then its frame placed by framePlaceInside.
    static QRect clientPlaceInside(const QRect& client, const QMargins& margins, const QSize& minimum,
                                   const QRect& available);
    // The frame counted around a window the window manager has not framed
    // yet, when no other window of the program shows its frame: at least as
    // wide as the title bars and borders of common window managers, so the
    // real frame fits where this one did.
    static constexpr QMargins kUnknownFrame{10, 40, 10, 10};
    // Keeps the top-level window's frame inside its screen's available area
    // (clientPlaceInside) each time it is shown, and again once the window
    // manager has framed it: a window shown for the first time is centred
    // over its parent window, or on the screen, and a window larger than the
    // area is made to fit it where its minimum size allows.
    static void keepInsideScreen(QWidget* window);

    // A tree whose drags take its selected rows: a plain press on a row
    // outside the selection makes that row the selection. After a drop the
    // tree never saw its button's release (the drag took it), and its own
    // press handling then leaves the row unselected, so that the drag the
    // press starts would carry the selection of the drag before. Called
    // before the tree's own press handling.
    static void selectPressedRow(QTreeWidget& tree, const QMouseEvent& press);

    static const char* const documentationBaseAddress;
    // The user forum and the bug-submission page, opened from the Help menu.
    static const char* const forumAddress;
    static const char* const bugSubmissionAddress;
    // What the program says when no browser opened a link.
    static std::string linkNotOpenedText(const QString& address);
};
