/*
 * Puts a palette tab group into a frame that either floats as a frameless window or sits inside a
 * dock, and gives it a title bar to drag and close it by. Sizes flow through updateSize, which
 * brings the docked look up to date, places bar and group by hand, then applies limits and checks
 * the place on screen. A drag starts in the title bar; pulling a docked window out hands it to a
 * timer in the window, and either path ends in paletteDrop. The window is registered with the
 * application object under its uuid, and its pages must be taken out before it is destroyed.
 */
#include "UI/Palettes/QPaletteWindow.h"

#include "Core/Guid.h"
#include "Core/Log.h"
#include "UI/MacQtUtils.h"
#include "UI/Palettes/PaletteContext.h"
#include "UI/Palettes/PaletteGeometry.h"
#include "UI/Palettes/QPaletteTabWidget.h"
#include "UI/Palettes/QPaletteWidget.h"
#include "UI/QCustomApplication.h"
#include "UI/Workspaces/QWorkspaceMenuBar.h"
#include "UI/Workspaces/QWorkspacePaletteDocks.h"
#include "UI/Workspaces/QWorkspacePaletteDockBaseWidget.h"
#include "UI/Workspaces/QWorkspaceStyleSheet.h"
#include "UI/Workspaces/QWorkspaceWidget.h"
#include "UI/SettingsSession.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QStyle>
#include <QSettings>
#include <QStyleOption>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The free area of each screen, without the strips the system keeps for menu bars and task bars.
// Read afresh on each call, so a screen plugged in or removed counts at once.
QList<QRect> availableScreens() {
    QList<QRect> screens;
    for (QScreen* screen : QGuiApplication::screens())
        screens.append(screen->availableGeometry());
    return screens;
}

// These settings belong to the native window, which Qt makes anew when a widget's parent and flags
// change, so makeFloating applies them again after its setParent.
void giveNativeLook(QWidget* window) {
    MacQtUtils::setWindowApperance(window, MacQtUtils::DarkAqua);
    MacQtUtils::setWindowResizable(window);
    MacQtUtils::setHidesOnDeactivate(window);
}

}  // namespace

// Shared by the constructor and makeFloating, so a window pulled out of a dock gets the same flags
// as one created floating.
Qt::WindowFlags QPaletteWindow::floatingFlags() {
    return Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint;
}

// The constructor has already made a fresh uuid; a non-empty one given here replaces it, an empty
// one leaves it. The uuid is the key that the destructor and closeEvent look the window up by, so
// it should be settled before the window is registered.
QPaletteWindow* QPaletteWindow::create(QPaletteTabWidget* tabs, QWidget* parent, const std::string& uuid) {
    auto* window = new QPaletteWindow(tabs, parent);
    if (!uuid.empty())
        window->m_uuid = QString::fromStdString(uuid);
    giveNativeLook(window);
    return window;
}

QPaletteWindow::QPaletteWindow(QPaletteTabWidget* tabs, QWidget* parent)
    : QFrame(parent, floatingFlags()), m_tabs(tabs) {
    // The border goes while docked (setDockedChanged): chosen by a property,
    // so that docking restyles the frame alone, not every page inside it.
    setStyleSheet(QStringLiteral("QPaletteWindow { border: 1px solid  #191919; } "
                                 "QPaletteWindow[docked=\"true\"] { border: 0px; }"));
    setMouseTracking(true);
    setFrameShape(QFrame::Box);
    setFrameShadow(QFrame::Plain);
    setLineWidth(0);
    std::string uuid;
    Guid::create(uuid, true);
    m_uuid = QString::fromStdString(uuid);

    // The nesting matters: window, inner widget, then title bar and tab group.
    // QPaletteTitleBarWidget::window() climbs exactly these two levels, so another widget in
    // between would make it return null and cut off closing and dragging.
    m_inner = new QWidget(this);
    m_inner->setObjectName(QStringLiteral("styledWidget"));
    m_inner->setStyleSheet(workspaceStyleSheet() +
                           QStringLiteral("QWidget#styledWidget { background-color: #2a2a2a; }"));
    m_inner->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_inner);
    // The group becomes a child of the inner widget but joins no layout; its geometry comes from
    // updateSize and setDockedChanged alone.
    if (m_tabs)
        m_tabs->setParent(m_inner);
    m_titleBar = new QPaletteTitleBarWidget(m_inner, false);
}

// Also runs for windows that never got a closeEvent, so it repeats the unregistering. The entry is
// removed only if it still points to this window, because after a close another window may have
// been registered under the same uuid.
QPaletteWindow::~QPaletteWindow() {
    if (g_customApplication && g_customApplication->paletteWindows().count(m_uuid) &&
        g_customApplication->paletteWindows().at(m_uuid) == this)
        g_customApplication->removePaletteWindow(m_uuid);
    if (QWorkspacePaletteDockBaseWidget* dock = parentDock())
        dock->paletteRemove(this);
    // The pages outlive their window.
    if (m_tabs) {
        // Qt deletes a widget's children with it, so each page is hidden and given no parent
        // first. The group is cleared only after the loop, which walks it by index.
        for (std::size_t i = 0; i < m_tabs->pageCount(); ++i)
            if (QPaletteWidget* page = m_tabs->pageWidget(i)) {
                page->hide();
                page->setParent(nullptr);
            }
        m_tabs->clear();
    }
}

void QPaletteWindow::keyPressEvent(QKeyEvent* event) {
    // Floating, the palette is a window of its own, which the menu bar's
    // shortcuts, tied to the main window, do not reach. A key with a command
    // modifier that no widget here took goes to the bar; single keys stay
    // with the palette's lists and fields.
    constexpr Qt::KeyboardModifiers kCommandModifiers = Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
    QWorkspaceWidget* workspace = g_customApplication ? g_customApplication->currentWorkSpaceWidget() : nullptr;
    QWorkspaceMenuBar* bar = workspace ? workspace->workspaceMenuBar() : nullptr;
    // Shift alone is not a command modifier, so Shift+A stays with the palette while Ctrl+Shift+A
    // is offered to the bar. The keypad flag is dropped so that Ctrl with the keypad's 5 is looked
    // up as plain Ctrl+5. A key the bar does not take falls through to the base class.
    if (bar && !docked() && (event->modifiers() & kCommandModifiers) &&
        bar->triggerShortcut(
            QKeySequence(QKeyCombination(event->modifiers() & ~Qt::KeypadModifier, Qt::Key(event->key()))))) {
        event->accept();
        return;
    }
    QFrame::keyPressEvent(event);
}

QPaletteWidget* QPaletteWindow::curentPageWidget() const { return m_tabs ? m_tabs->curentPageWidget() : nullptr; }

// Looks at the direct parent only: null for a floating window, or for one whose parent is another
// kind of widget.
QWorkspacePaletteDockBaseWidget* QPaletteWindow::parentDock() const {
    return qobject_cast<QWorkspacePaletteDockBaseWidget*>(parentWidget());
}

// Starts following the pointer without mouse events, for a window just pulled out of a dock. The
// offset is where the pointer holds the window, measured from its top left corner.
void QPaletteWindow::setDrag(const QPoint& offset) {
    m_dragOffset = offset;
    QTimer::singleShot(16, this, &QPaletteWindow::updatePosition);
}

void QPaletteWindow::setWindowTitle(const QString& title) {
    QFrame::setWindowTitle(title);
    if (m_titleBar)
        m_titleBar->setTitle(title);
}

// The title bar's minimized flag records which look was last applied, so calls that find no change
// return at once. That makes it cheap to call after anything that may have moved the window into
// or out of a dock.
void QPaletteWindow::setDockedChanged() {
    const bool isDocked = docked();
    if (!m_titleBar || isDocked == m_titleBar->minimized())
        return;
    m_titleBar->setMinimized(isDocked);
    // Docked, the dock draws the edges: the frame's border would take a
    // pixel on each side from a group that the dock sized to the window.
    // A new style sheet here would polish the whole window again, pages and
    // all; the property repolishes the frame only, and the style change
    // lets it measure its border again.
    setProperty("docked", isDocked);
    style()->unpolish(this);
    style()->polish(this);
    QEvent styleChanged(QEvent::StyleChange);
    QCoreApplication::sendEvent(this, &styleChanged);
    const PaletteGeometry::WindowParts parts = PaletteGeometry::windowParts(size(), isDocked);
    m_titleBar->setGeometry(parts.titleBar);
    if (m_tabs)
        m_tabs->setGeometry(groupPlace(parts.tabGroup, size(), isDocked));
}

QRect QPaletteWindow::groupPlace(const QRect& inWindow, const QSize& window, bool isDocked) {
    // The group is a child of the inner widget, which a floating window's
    // one-pixel border insets: place it in that widget's coordinates and
    // within it, so no page reaches under the border and loses a pixel row.
    if (isDocked)
        return inWindow;
    // For a floating window of 252 by 302 the inner area is 250 by 300. A group at (1, 21) of 250
    // by 281 moves to (0, 20) and is cut to 250 by 280, ending on the inner area's last row.
    return inWindow.translated(-1, -1) & QRect(0, 0, window.width() - 2, window.height() - 2);
}

// The docked look comes first, because the title bar has to have its right form before it is given
// a place. The reachability check comes last and only while floating, since a docked window's
// position is relative to its dock.
void QPaletteWindow::updateSize(int w, int h) {
    setDockedChanged();
    if (m_tabs) {
        const PaletteGeometry::WindowParts parts = PaletteGeometry::windowParts(QSize(w, h), docked());
        m_titleBar->setGeometry(parts.titleBar);
        m_titleBar->raise();
        m_tabs->setGeometry(groupPlace(parts.tabGroup, QSize(w, h), docked()));
    }
    applyMinMaxSize();
    if (!docked())
        validateWindowGeometry();
}

// Works only for a floating window with a current page; a docked one keeps whatever limits it has.
// A page also implies a tab group, so m_tabs needs no test of its own below.
void QPaletteWindow::applyMinMaxSize() {
    logStream() << "QPaletteWindow::applyMinMaxSize()\n";
    if (docked())
        return;
    QPaletteWidget* page = curentPageWidget();
    if (!page)
        return;
    PaletteGeometry::SizeLimits limits =
        PaletteGeometry::floatingWindowLimits(page->fittedMinSize(), page->fittedMaxSize(), m_tabs->collapsed());
    // What the page's layout needs beyond the screen it is on scrolls inside
    // the group, so the window never grows past the screen's free area.
    const QScreen* shown = screen();
    if (!shown)
        shown = QGuiApplication::primaryScreen();
    if (shown) {
        const QSize declared = PaletteGeometry::floatingWindowLimits(page->minSize(), page->maxSize(),
                                                                     m_tabs->collapsed()).minimum;
        const QSize free = shown->availableGeometry().size();
        // The order of the two calls decides who wins: the screen caps what the layout asks for,
        // but the declared minimum beats the screen. With a needed height of 900 and 800 free, a
        // declared 200 gives 800, and a declared 850 gives 850.
        limits.minimum = limits.minimum.boundedTo(free).expandedTo(declared);
    }
    setMinimumSize(limits.minimum);
    setMaximumSize(limits.maximum);
    MacQtUtils::setContentMinSize(this, limits.minimum);
    MacQtUtils::setContentMaxSize(this, limits.maximum);
}

// Fits the window around the current page's present size, keeping its top left corner. A collapsed
// group only gets its limits renewed.
void QPaletteWindow::updateUI() {
    logStream() << "QPaletteWindow::updateUI()\n";
    QPaletteWidget* page = curentPageWidget();
    if (page && !m_tabs->collapsed()) {
        // Qt clamps setGeometry to the minimum and maximum size, so the old limits are lifted
        // before the new size is set and put back by applyMinMaxSize afterwards.
        setMinimumSize(0, 0);
        setMaximumSize(PaletteGeometry::kMaxWidgetSize, PaletteGeometry::kMaxWidgetSize);
        const QSize wanted = PaletteGeometry::windowSizeForPage(page->size(), docked());
        setGeometry(QRect(geometry().topLeft(), wanted));
    }
    applyMinMaxSize();
}

// Brings back a window that cannot be reached, for example one whose saved position lay on a
// screen since unplugged. It takes the current page's default place and size; without a page it
// stays where it is.
void QPaletteWindow::validateWindowGeometry() {
    if (PaletteGeometry::windowReachable(geometry(), availableScreens()))
        return;
    logStream() << "Reset Palette's geometry: " << m_uuid.toStdString() << " " << windowTitle().toStdString()
                << "\n";
    if (QPaletteWidget* page = curentPageWidget())
        setGeometry(QRect(page->defaultPosition(), page->defaultSize()));
}

// Turns a docked window into a floating one at the same place on screen. setDockedChanged is
// called on both sides of the reparenting, and whichever call finds the state changed does the
// work.
void QPaletteWindow::makeFloating() {
    if (QWorkspacePaletteDockBaseWidget* dock = parentDock())
        dock->paletteRemove(this);
    setDockedChanged();
    // Taken before setParent, while a position inside the parent can still be mapped to the
    // screen.
    const QRect global(isVisible() && parentWidget() ? mapToGlobal(QPoint(0, 0)) : pos(), size());
    setParent(nullptr, floatingFlags());
    giveNativeLook(this);
    setDockedChanged();
    setGeometry(global);
    // setParent hides the widget, so it must be shown again. That runs showEvent, which moves a
    // floating window to its saved position; a caller that wants another place has to move it
    // after this returns.
    show();
}

// Runs about every 16 ms while the left button is down, asking the system for the button state
// instead of waiting for mouse events. Once the button is up it offers the window to the docks and
// does not start the timer again.
void QPaletteWindow::updatePosition() {
    const Qt::MouseButtons buttons = QGuiApplication::mouseButtons();
    logStream() << "QPaletteWindow::updatePosition " << static_cast<int>(buttons) << "\n";
    const QPoint target = QCursor::pos() - m_dragOffset;
    if (MacQtUtils::isMousePressedLeft()) {
        move(target);
        QTimer::singleShot(16, this, &QPaletteWindow::updatePosition);
        return;
    }
    if (QWorkspacePaletteDocks* docks = QWorkspacePaletteDocks::current())
        docks->paletteDrop(target, this);
}

// Restores a floating window's position from the current page's settings for the present layout.
// The move comes before updateSize so that the reachability check there judges the restored
// position.
void QPaletteWindow::showEvent(QShowEvent* event) {
    logStream() << "QPaletteWindow::showEvent " << m_uuid.toStdString() << "  " << static_cast<void*>(sender())
                << "\n  " << docked() << " " << width() << " " << height() << "\n";
    QPaletteWidget* page = curentPageWidget();
    if (!docked() && page) {
        SessionSettings session;
        QSettings& settings = session.get();
        const QPoint position =
            settings
                .value(page->settingsGroup(PaletteContext::currentUI()) + QStringLiteral("position"),
                       page->defaultPosition())
                .toPoint();
        logStream() << "position " << position.x() << " " << position.y() << "\n";
        move(position);
    }
    updateSize(width(), height());
    QFrame::showEvent(event);
}

void QPaletteWindow::closeEvent(QCloseEvent* event) {
    const bool spontaneous = event->spontaneous();
    logStream() << "QPaletteWindow::closeEvent " << m_uuid.toStdString() << "  " << static_cast<void*>(sender())
                << "  " << spontaneous << "\n";
    QPaletteWidget* page = curentPageWidget();
    // A spontaneous close comes from the window system and saves no position; the close button and
    // calls to close() do. The position is read before the window leaves its registry and dock.
    if (!docked() && !spontaneous && page) {
        SessionSettings session;
        QSettings& settings = session.get();
        settings.setValue(page->settingsGroup(PaletteContext::currentUI()) + QStringLiteral("position"), pos());
    }
    if (g_customApplication)
        g_customApplication->removePaletteWindow(m_uuid);
    if (QWorkspacePaletteDockBaseWidget* dock = parentDock()) {
        dock->paletteRemove(this);
        setDockedChanged();
    }
    event->accept();
    // While all palettes are being closed, the refresh is left out here so that it does not run
    // once per window.
    if (g_customApplication && !g_customApplication->closingAllPaletteWindows()) {
        g_customApplication->updateUI_projectChanged();
        g_customApplication->updateUI_toolsChanged();
    }
    // Nothing opens a closed window again (a palette shown again gets a new
    // one): it goes once control is back in the event loop, its pages taken
    // out first. Kept, every layout switch left a dock one more hidden window
    // per palette, which each later re-nesting of the docks restyled again.
    deleteLater();
}

void QPaletteWindow::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    // A hidden window is not laid out on resize; showEvent calls updateSize with the size it has
    // by then.
    if (isVisible())
        updateSize(width(), height());
}

// ---------------------------------------------------------------- title bar

QPaletteTitleBarWidget::QPaletteTitleBarWidget(QWidget* parent, bool minimized)
    : QWidget(parent), m_minimized(minimized) {
    // With tracking on, moves arrive with no button held too, and mouseMoveEvent uses them to drop
    // a press whose release never came.
    setMouseTracking(true);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Highlight);
    // The style sheet set in updateUI selects the bar by this exact name, so both spellings must
    // change together.
    setObjectName(QStringLiteral("tileBarWidget"));
    updateUI();
}

// The title is kept apart from its label: the docked form has no label, and the next floating form
// is built from m_title.
void QPaletteTitleBarWidget::setTitle(const QString& title) {
    m_title = title;
    if (m_titleLabel)
        m_titleLabel->setText(title);
}

void QPaletteTitleBarWidget::setMinimized(bool minimized) {
    m_minimized = minimized;
    updateUI();
}

// Replaces QWidget::window() with the palette window two levels up, so it is found while docked
// too, when the top-level window is the one around the dock.
QPaletteWindow* QPaletteTitleBarWidget::window() const {
    return parentWidget() ? qobject_cast<QPaletteWindow*>(parentWidget()->parentWidget()) : nullptr;
}

// Builds the bar's contents from nothing for its present form: a small handle while docked, a
// close button and title while floating. It runs again on each setMinimized, so pointers to the
// bar's child widgets must not be kept elsewhere.
void QPaletteTitleBarWidget::updateUI() {
    if (m_closeButton)
        if (QPaletteWindow* w = window())
            disconnect(m_closeButton, nullptr, w, nullptr);
    // A widget holds one layout at a time, and the new one would not be installed while the old
    // one is there.
    delete layout();
    for (QObject* child : children())
        if (child->isWidgetType())
            delete child;
    // The docked form creates neither button nor label, and setTitle relies on a null label to
    // know that.
    m_closeButton = nullptr;
    m_titleLabel = nullptr;
    m_moveHandle = nullptr;
    const bool hiDpi = QCustomApplication::devicePixelRatio(this) > 1.0f;
    if (m_minimized) {
        setStyleSheet(QStringLiteral("background-color: rgba(0,0,0,0); border: 0px solid"));
        auto* column = new QVBoxLayout(this);
        column->setSpacing(0);
        column->setContentsMargins(0, 2, 0, 0);
        m_moveHandle = new QLabel(this);
        QPixmap pixmap(hiDpi ? QStringLiteral(":/PaletteIcons/moveSymbol@2x") : QStringLiteral(":/PaletteIcons/moveSymbol"));
        // Without the ratio the double-size picture would be drawn at twice its size: one 32
        // pixels wide must take 16 to fit the handle.
        if (hiDpi)
            pixmap.setDevicePixelRatio(2.0);
        m_moveHandle->setPixmap(pixmap);
        m_moveHandle->setFixedSize(16, 18);
        column->addWidget(m_moveHandle);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        return;
    }
    setStyleSheet(QStringLiteral("* { background-color: transparent; } QWidget#tileBarWidget { background-color: "
                                 "qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #424242, stop:0.9 #2a2a2a); "
                                 "border: none; border-bottom: 1px solid #191919; }"));
    m_closeButton = new QToolButton(this);
    m_closeButton->setAutoRaise(true);
    m_closeButton->setStyleSheet(QStringLiteral("border: 0px solid"));
    m_closeButton->setFixedSize(14, 14);
    m_closeButton->setIcon(QIcon(hiDpi ? QStringLiteral(":/Ul_Elements/closeButtonInactive@2x")
                                       : QStringLiteral(":/Ul_Elements/closeButtonInactive")));
    m_titleLabel = new QLabel(m_title, this);
    m_titleLabel->setStyleSheet(QStringLiteral("font-weight:bold; font-size:10px; color: rgb(210, 210, 210);"));
    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(0);
    titleRow->setContentsMargins(0, 0, 0, 0);
    titleRow->addWidget(m_titleLabel);
    auto* row = new QHBoxLayout;
    row->setSpacing(0);
    row->setContentsMargins(2, 1, 4, 2);
    row->addWidget(m_closeButton);
    row->addSpacerItem(new QSpacerItem(2, 2, QSizePolicy::Expanding, QSizePolicy::Minimum));
    row->addLayout(titleRow);
    row->addSpacerItem(new QSpacerItem(2, 2, QSizePolicy::Expanding, QSizePolicy::Minimum));
    // Weighs against the close button so that the title sits near the middle. Fixed widths are 2 +
    // 14 = 16 on the left and 20 + 4 = 24 on the right, so its centre lies 4 pixels left of the
    // bar's.
    row->addSpacerItem(new QSpacerItem(20, 2, QSizePolicy::Fixed, QSizePolicy::Minimum));
    auto* column = new QVBoxLayout(this);
    column->setSpacing(0);
    column->setContentsMargins(0, 0, 0, 0);
    column->addLayout(row);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The button is new after each rebuild, so the connection is made again here. close() leads to
    // a closeEvent that is not spontaneous, which saves the position.
    if (QPaletteWindow* w = window())
        connect(m_closeButton, &QToolButton::clicked, w, &QWidget::close);
}

// A plain QWidget subclass does not draw its style sheet background by itself; drawing this
// primitive does it.
void QPaletteTitleBarWidget::paintEvent(QPaintEvent*) {
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}

void QPaletteTitleBarWidget::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    m_pressed = true;
    m_pressPosition = event->globalPosition().toPoint();
    // Measured in the parent, so that pointer minus offset gives the place to move to. Held at
    // (40, 8), with the pointer now at (510, 305), the window goes to (470, 297).
    m_pressOffset = parentWidget() ? mapTo(parentWidget(), event->position().toPoint()) : event->position().toPoint();
}

void QPaletteTitleBarWidget::mouseMoveEvent(QMouseEvent* event) {
    if (!m_pressed || !(event->buttons() & Qt::LeftButton)) {
        m_pressed = false;
        return;
    }
    QPaletteWindow* w = window();
    if (!w)
        return;
    const QPoint pointer = event->globalPosition().toPoint();
    // Up to 2 pixels either way from the press still counts as a click: pressed at x 500, a
    // pointer at 502 moves nothing and one at 503 drags.
    if (std::abs(pointer.x() - m_pressPosition.x()) <= 2 && std::abs(pointer.y() - m_pressPosition.y()) <= 2)
        return;
    const QPoint target = pointer - m_pressOffset;
    // The first real move pulls the window out of its dock. The press is dropped so that later
    // moves here do nothing and the window's own timer leads the drag. The move must follow
    // makeFloating, whose show puts the window at its saved position.
    if (w->docked()) {
        m_pressed = false;
        const QPoint offset = m_pressOffset;
        w->makeFloating();
        w->move(target);
        w->setDrag(offset);
        return;
    }
    // When the pointer's box is off the screens, the window stays where it last was and the docks
    // hear nothing of this move.
    if (PaletteGeometry::pointerBoxOnScreen(pointer, availableScreens())) {
        w->move(target);
        if (QWorkspacePaletteDocks* docks = QWorkspacePaletteDocks::current())
            docks->paletteDrag(pointer, w);
    }
}

// Ends a drag of a floating window by offering it to the docks. A release within 2 pixels of the
// press is a click and drops nothing.
void QPaletteTitleBarWidget::mouseReleaseEvent(QMouseEvent* event) {
    m_pressed = false;
    QPaletteWindow* w = window();
    logStream() << "QPaletteTitleBarWidget::mouseReleaseEvent " << static_cast<void*>(w) << "\n";
    if (!w)
        return;
    const QPoint pointer = event->globalPosition().toPoint();
    if (std::abs(pointer.x() - m_pressPosition.x()) <= 2 && std::abs(pointer.y() - m_pressPosition.y()) <= 2)
        return;
    // A release over a strip the system keeps, such as the menu bar, is no drop either. A pointer
    // on no screen at all passes this test.
    if (QScreen* screen = QGuiApplication::screenAt(pointer))
        if (!screen->availableGeometry().contains(pointer))
            return;
    if (QWorkspacePaletteDocks* docks = QWorkspacePaletteDocks::current())
        docks->paletteDrop(pointer, w);
    // The drop may have put the window into a dock, so its look is brought up to date afterwards.
    w->setDockedChanged();
}
