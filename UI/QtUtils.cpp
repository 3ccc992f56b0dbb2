/*
 * Sets control values with or without signals, styles and measures small pieces of interface, and
 * keeps top-level windows inside their screen. For the last, keepInsideScreen installs an event
 * filter on the window; the filter takes the frame from expectedMargins, lets clientPlaceInside
 * work out the rectangle and sets it as the window's geometry. The state of that placing lives in
 * the filter, which belongs to its window.
 */
#include "UI/QtUtils.h"

#include "UI/QCustomApplication.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QElapsedTimer>
#include <QEvent>
#include <QFontMetrics>
#include <QIcon>
#include <QGridLayout>
#include <QLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPixmap>
#include <QScreen>
#include <QSlider>
#include <QSpinBox>
#include <QToolButton>
#include <QTreeWidget>
#include <QWindow>

#include <algorithm>

const char* const QtUtils::documentationBaseAddress = "https://docs.quarvel.app/v8/";
const char* const QtUtils::forumAddress = "https://forum.quarvel.app/";
const char* const QtUtils::bugSubmissionAddress = "https://quarvel.app/support/bugs/";

std::string QtUtils::linkNotOpenedText(const QString& address) {
    return "The address \"" + address.toStdString() + "\" could not be opened.";
}

namespace {

// Holds the null check and the blocking for all the set() overloads. The change comes as a
// callable so that the control is first touched after the null check.
template <class Object, class Change> void setBlocked(Object* object, bool block, Change change) {
    if (!object)
        return;
    if (block)
        object->blockSignals(true);
    change();
    if (block)
        object->blockSignals(false);
}

} // namespace

// Capturing by reference is enough in these overloads, because setBlocked runs the lambda before
// it returns.
void QtUtils::set(QSlider* w, int v, bool block) { setBlocked(w, block, [&] { w->setValue(v); }); }
void QtUtils::set(QSpinBox* w, int v, bool block) { setBlocked(w, block, [&] { w->setValue(v); }); }
void QtUtils::set(QDoubleSpinBox* w, double v, bool block) { setBlocked(w, block, [&] { w->setValue(v); }); }
void QtUtils::set(QCheckBox* w, bool v, bool block) { setBlocked(w, block, [&] { w->setChecked(v); }); }
void QtUtils::set(QComboBox* w, int v, bool block) { setBlocked(w, block, [&] { w->setCurrentIndex(v); }); }
// An editable box takes the text as it is; any other selects the entry with that text and keeps
// its present one when there is none.
void QtUtils::set(QComboBox* w, const QString& v, bool block) {
    setBlocked(w, block, [&] { w->setCurrentText(v); });
}
void QtUtils::set(QAbstractButton* w, bool v, bool block) { setBlocked(w, block, [&] { w->setChecked(v); }); }
void QtUtils::set(QLineEdit* w, const QString& v, bool block) { setBlocked(w, block, [&] { w->setText(v); }); }
void QtUtils::set(QAction* a, bool v, bool block) { setBlocked(a, block, [&] { a->setChecked(v); }); }

void QtUtils::toggleVisibilityToolButton(QWidget* widget, bool expanded, QToolButton* button) {
    if (!button)
        return;
    const QString colour = expanded ? QStringLiteral("#ddd") : QStringLiteral("#ccc");
    button->setStyleSheet(QStringLiteral("margin-left: 5px; color: ") + colour +
                          QStringLiteral("; font-size: 10px; font-weight: bold; border: 0px; "
                                         "background-color: rgba(0,0,0,0);"));
    QString path = expanded ? QStringLiteral(":/PaletteIcons/collapseSymbolExpaned")
                            : QStringLiteral(":/PaletteIcons/collapseSymbolCollapsed");
    QPixmap picture;
    if (QCustomApplication::devicePixelRatio(widget) > 1.0f) {
        picture.load(path + QStringLiteral("@2x"));
        // With a ratio of 2, a picture 20 pixels wide counts as 10, the icon size set below.
        picture.setDevicePixelRatio(2.0);
    } else {
        picture.load(path);
    }
    button->setIcon(QIcon(picture));
    button->setIconSize(QSize(10, 10));
}

void QtUtils::composeToolTip(QString& out, const QString& title, const QString& text, const QString& page) {
    out.clear();
    out = QStringLiteral("<b>") + title + QStringLiteral("</b><br><br>") + text +
          QStringLiteral("<br><br><a href=\"") + QLatin1String(documentationBaseAddress) + page +
          QStringLiteral("\">More Info</a>");
    // Runs last, over the whole composed string, so line breaks inside title and text are replaced
    // too.
    out.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
}

void QtUtils::setFixedWidthForText(QWidget* widget, int width) {
    if (widget)
        widget->setFixedWidth(std::max(width, widget->sizeHint().width()));
}

int QtUtils::widthNeeded(QWidget* row) {
    if (!row)
        return 0;
    const QList<QWidget*> inside = row->findChildren<QWidget*>();
    // findChildren lists a parent before its own children, so walking backwards reaches the nested
    // layouts before those that hold them. An outer size hint is then built from fresh inner ones.
    for (auto it = inside.rbegin(); it != inside.rend(); ++it) {
        if (QLayout* rowLayout = (*it)->layout()) {
            rowLayout->invalidate();
            (*it)->updateGeometry();
        }
    }
    // The row is not among its own children, so its layout is invalidated separately, after
    // theirs.
    if (row->layout())
        row->layout()->invalidate();
    return row->sizeHint().width();
}

int QtUtils::widthForWindowTitle(const QWidget& window) {
    QFont font = QApplication::font();
    font.setBold(true);
    // The application font is measured, not the window's own, as the title is not drawn by the
    // window's contents. A title 200 pixels wide gives 200 + 140 = 340.
    return QFontMetrics(font).horizontalAdvance(window.windowTitle()) + kTitleBarButtonsWidth;
}

void QtUtils::addWidthSpacer(QMessageBox& box, int width) {
    // A box whose layout is not a grid is left unchanged. Row rowCount() is one past the last row,
    // so the spacer covers no existing item; the layout takes ownership of it.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
        grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Expanding), grid->rowCount(), 0, 1,
                      grid->columnCount());
}

QPoint QtUtils::framePlaceInside(const QRect& frame, const QRect& available) {
    // std::clamp needs its lower bound not above its upper one, which the early return ensures.
    // With length 300, first 0 and room 1000, a start of -20 becomes 0 and a start of 900 becomes
    // 700.
    const auto axis = [](int start, int length, int first, int room) {
        if (length >= room)
            return first;
        return std::clamp(start, first, first + room - length);
    };
    return {axis(frame.left(), frame.width(), available.left(), available.width()),
            axis(frame.top(), frame.height(), available.top(), available.height())};
}

QRect QtUtils::clientPlaceInside(const QRect& client, const QMargins& margins, const QSize& minimum,
                                 const QRect& available) {
    // An available area of 1920 x 1040 with kUnknownFrame leaves 1900 x 990 for the client.
    const QSize room = available.size().shrunkBy(margins);
    // The minimum is applied last, so it wins over the room where the two conflict.
    const QSize size = client.size().boundedTo(room).expandedTo(minimum);
    const QRect frame = QRect(client.topLeft(), size).marginsAdded(margins);
    const QPoint corner = framePlaceInside(frame, available);
    // The corner found is the frame's; the left and top margins lead from it to the client. A
    // frame at (0, 0) with kUnknownFrame puts the client at (10, 40).
    return QRect(corner + QPoint(margins.left(), margins.top()), size);
}

namespace {

// The frame margins the window has, or will have once the window manager
// frames it: until it is framed, those of another framed window of the
// program, else a frame wide enough for common window managers.
QMargins expectedMargins(const QWidget& window) {
    if (const QWindow* handle = window.windowHandle(); handle && !handle->frameMargins().isNull())
        return handle->frameMargins();
    for (const QWidget* other : QApplication::topLevelWidgets())
        if (other != &window && other->isVisible() && other->windowHandle() &&
            !other->windowHandle()->frameMargins().isNull())
            return other->windowHandle()->frameMargins();
    return QtUtils::kUnknownFrame;
}

// Places its window inside the screen when it is shown, before the window
// manager sees it, and again in the second after, as the window manager
// frames it and the real frame becomes known: a few times a showing at
// most, so that a window manager that insists wins, and never where the
// user has moved it later. The client's own geometry is set, never the
// frame's corner: before the window is framed Qt cannot tell them apart.
class InsideScreen : public QObject {
public:
    explicit InsideScreen(QWidget* window) : QObject(window), m_window(window) {}

    // Looks on without consuming anything: each path returns the base class's result, so the
    // window still handles its events itself.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != m_window)
            return QObject::eventFilter(watched, event);
        switch (event->type()) {
        case QEvent::Show:
            // A size the user or the program chose since the last placing
            // is the size wanted now.
            if (m_window->size() != m_placedSize)
                m_wanted = m_window->size();
            // Each showing gets its own allowance of moves and its own second.
            m_moves = 0;
            m_shown.start();
            // WA_Moved tells that the window already has a chosen position. place() sets it, so a
            // later showing is not centred again unless the attribute is cleared.
            place(!m_window->testAttribute(Qt::WA_Moved));
            break;
        case QEvent::Hide:
            m_shown.invalidate();
            break;
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Paint:
        case QEvent::WindowActivate:
            // elapsed() means nothing on an invalid timer, so isValid() is asked first. The
            // setGeometry in place() brings Move and Resize events back here; that ends when the
            // geometry matches or the moves are used up.
            if (m_shown.isValid() && m_shown.elapsed() < 1000 && m_window->isVisible())
                place(false);
            break;
        default: break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void place(bool centre) {
        const QScreen* screen = m_window->screen();
        if (!screen || m_moves >= 3)
            return;
        const QRect available = screen->availableGeometry();
        const QMargins margins = expectedMargins(*m_window);
        // Starts from the wanted size, not the present one, so a window shrunk for a small screen
        // can grow back on a larger one.
        QRect client(m_window->geometry().topLeft(), m_wanted);
        if (centre) {
            // As a dialog would centre itself, the frame counted in.
            const QWidget* parent = m_window->parentWidget() ? m_window->parentWidget()->window() : nullptr;
            const QRect over = parent && parent->isVisible() ? parent->frameGeometry() : available;
            // The client's centre is shifted by half the difference of opposite margins, which
            // centres the frame. With margins 10, 40, 10, 10 the client goes (0, 30) / 2 = (0, 15)
            // lower.
            client.moveCenter(over.center() +
                              QPoint(margins.left() - margins.right(), margins.top() - margins.bottom()) / 2);
        }
        const QRect placed = QtUtils::clientPlaceInside(client, margins, m_window->minimumSize(), available);
        // Placed by this, the window is not centred again by QDialog's own
        // guess at its frame.
        m_window->setAttribute(Qt::WA_Moved);
        if (placed == m_window->geometry())
            return;
        // The count and the size are stored before setGeometry, since its events can re-enter the
        // filter at once.
        ++m_moves;
        m_placedSize = placed.size();
        m_window->setGeometry(placed);
    }

    QWidget* m_window;
    QElapsedTimer m_shown;
    QSize m_wanted;
    // Invalid until the first placing, so the first Show takes the window's own size as the wanted
    // one.
    QSize m_placedSize;
    int m_moves = 0;
};

} // namespace

void QtUtils::keepInsideScreen(QWidget* window) {
    if (!window)
        return;
    // The window is the filter's parent and deletes it. A second call for the same window would
    // add a second filter.
    window->installEventFilter(new InsideScreen(window));
}

void QtUtils::selectPressedRow(QTreeWidget& tree, const QMouseEvent& press) {
    // itemAt expects viewport coordinates, so the press must be one sent to the tree's viewport.
    QTreeWidgetItem* pressed = tree.itemAt(press.position().toPoint());
    // A press on a selected row keeps the whole selection, so several rows can be dragged
    // together. Shift and Control presses are left to the tree's own handling.
    if (!pressed || pressed->isSelected() || press.button() != Qt::LeftButton ||
        (press.modifiers() & (Qt::ShiftModifier | Qt::ControlModifier)))
        return;
    tree.clearSelection();
    pressed->setSelected(true);
    // NoUpdate moves the current item alone; the selection has just been made above.
    tree.setCurrentItem(pressed, 0, QItemSelectionModel::NoUpdate);
}
