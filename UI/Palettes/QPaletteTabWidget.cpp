/*
 * Keeps a group of palette pages, shows the current one under a strip of self-painted tabs and
 * lets tabs be clicked, collapsed or dragged to another group or a new window. Changes to the page
 * list, the current index or the collapsed flag mostly end in rebuildUI(), which shows and hides
 * pages, informs the window and dock, and calls layoutPage() to size the page and its scroll bars.
 * The tab bar holds the painting and mouse code but keeps its press state in the group. Pages are
 * borrowed: a page leaving the group is unparented, not deleted. Closing an emptied window may
 * delete the group and its bar, so code after such a call must not touch members.
 */
#include "UI/Palettes/QPaletteTabWidget.h"

#include "Core/Log.h"
#include "UI/Palettes/PaletteGeometry.h"
#include "UI/Palettes/QPaletteTabBarAccessible.h"
#include "UI/Palettes/QPaletteWidget.h"
#include "UI/Palettes/QPaletteWindow.h"
#include "UI/QCustomApplication.h"
#include "UI/QtUtils.h"
#include "UI/Workspaces/QWorkspacePaletteDockBaseWidget.h"
#include "UI/Workspaces/QWorkspaceWidget.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QHelpEvent>
#include <QLinearGradient>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollBar>
#include <QToolButton>
#include <QWheelEvent>

#include <algorithm>

namespace {

QIcon iconFor(QWidget* widget, const char* base) {
    const bool hiDpi = QCustomApplication::devicePixelRatio(widget) > 1.0f;
    QPixmap pixmap(QString::fromLatin1(base) + (hiDpi ? QStringLiteral("@2x") : QString()));
    // Both pictures are drawn at half their pixel size: one 16 pixels wide covers 8 logical
    // pixels, the button's icon size.
    pixmap.setDevicePixelRatio(2.0);
    return QIcon(pixmap);
}

QColor highlight() {
    return g_customApplication ? g_customApplication->highlightColor() : QColor(255, 157, 0);
}

}  // namespace

QPaletteTabWidget::Overlay::Overlay(QWidget* parent) : QWidget(parent) {
    // The overlay covers the whole group during a drag, so the pointer must pass through it to the
    // widgets below.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
}

void QPaletteTabWidget::Overlay::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QColor fill = highlight();
    fill.setAlpha(170);
    painter.fillRect(rect(), fill);
    QColor line = highlight();
    line.setAlpha(255);
    painter.setPen(QPen(line, 2));
    // The 2-pixel pen is centred on the rectangle's edge, so the 1-pixel inset keeps the full line
    // inside: at width 100 the right edge lies at 99 and the line covers 98 to 100.
    painter.drawRect(1, 1, width() - 2, height() - 2);
}

QPaletteTabWidget::QPaletteTabWidget(QWidget* parent) : QWidget(parent) {
    setAcceptDrops(true);
    m_strip = new QWidget(this);
    m_strip->setStyleSheet(QStringLiteral("border-bottom: 1px; border-bottom-style: solid; "
                                          "border-bottom-color: #464646; background-color: #262626;"));
    m_collapseButton = new QToolButton(this);
    m_collapseButton->setCheckable(true);
    m_collapseButton->setIconSize(QSize(8, 8));
    m_collapseButton->setStyleSheet(QStringLiteral("border: 0px; background-color: rgba(255, 255, 255, 0);"));
    m_collapseButton->setFixedSize(20, 20);
    m_collapseButton->setIcon(iconFor(this, ":/PaletteIcons/collapseSymbolExpaned"));
    m_tabBar = new QPaletteTabButtonBarWidget(this);
    m_pageContainer = new QWidget(this);
    // A page that needs more room than a floating window or a top or bottom
    // dock gives it keeps its size and scrolls inside the group.
    const QString barStyle = QStringLiteral(
        "QScrollBar { background: #262626; border: 0px; }"
        "QScrollBar::handle { background: #444444; min-width: 4px; min-height: 4px; border-radius: 3px; }"
        "QScrollBar::add-line, QScrollBar::sub-line { width: 0px; height: 0px; }");
    for (QScrollBar** bar : {&m_verticalScroll, &m_horizontalScroll}) {
        *bar = new QScrollBar(bar == &m_verticalScroll ? Qt::Vertical : Qt::Horizontal, this);
        (*bar)->setStyleSheet(barStyle);
        (*bar)->setRange(0, 0);
        (*bar)->hide();
        // Both bars share one slot, which reads both values, so it doesn't matter which of them
        // moved.
        connect(*bar, &QScrollBar::valueChanged, this, &QPaletteTabWidget::placePage);
    }
    connect(m_collapseButton, &QToolButton::toggled, this, &QPaletteTabWidget::setTabBarCollapseButton);
}

QPaletteTabWidget::~QPaletteTabWidget() {
    clear();
}

void QPaletteTabWidget::releasePages() {
    // The pages outlive the group: none may be deleted with the container.
    for (QPaletteWidget* page : m_pageContainer->findChildren<QPaletteWidget*>(Qt::FindDirectChildrenOnly)) {
        page->hide();
        page->setParent(nullptr);
    }
}

// Moves a palette into this group, leaving its former group first; a null palette or one already
// here changes nothing. m_currentPage stays as it is, so with index 0 a page added at the front
// becomes the one shown.
void QPaletteTabWidget::insertPage(QPaletteWidget* palette, bool front) {
    if (!palette)
        return;
    if (QPaletteTabWidget* other = palette->tabWidget()) {
        if (other == this)
            return;
        // One group only; the other group's window stays open.
        other->removePage(palette);
    }
    if (front)
        m_pages.push_front(palette);
    else
        m_pages.push_back(palette);
    palette->setTabWidget(this);
    // removePage() and clear() undo this connection, so a page that left and is deleted later
    // doesn't reach this group.
    connect(palette, &QObject::destroyed, this, &QPaletteTabWidget::pageDestroyed, Qt::UniqueConnection);
    rebuildUI();
}

void QPaletteTabWidget::pageDestroyed(QObject* page) {
    // The signal comes from the QObject destructor, when the palette part of the object no longer
    // exists. The pointer therefore serves for an address comparison and nothing else.
    const auto gone = std::find_if(m_pages.begin(), m_pages.end(),
                                   [page](const QPaletteWidget* listed) { return listed == page; });
    if (gone == m_pages.end())
        return;
    const std::size_t index = std::size_t(gone - m_pages.begin());
    m_pages.erase(gone);
    m_currentPage = PaletteGeometry::currentAfterRemove(m_currentPage, index);
}

void QPaletteTabWidget::addPage(QPaletteWidget* palette) { insertPage(palette, true); }
void QPaletteTabWidget::addPageBack(QPaletteWidget* palette) { insertPage(palette, false); }

// Takes the page out of the list and hands it back without a parent. Returns false when the index
// is past the end. With rebuild false the caller has to refresh the group itself.
bool QPaletteTabWidget::removePage(std::size_t index, bool closeWindowIfEmpty, bool rebuild) {
    logStream() << "QPaletteTabWidget::removePage " << index << " "
                << (m_window ? m_window->uuid().toStdString() : std::string()) << "\n";
    if (index >= m_pages.size())
        return false;
    QPaletteWidget* page = m_pages[index];
    logStream() << "   \"" << (page ? page->paletteName().toStdString() : std::string())
                << "\" close and set tabWidget NULL\n";
    if (page) {
        disconnect(page, &QObject::destroyed, this, &QPaletteTabWidget::pageDestroyed);
        page->setTabWidget(nullptr);
        // A page gets its parent in rebuildUI() when it is first shown expanded, so one that was
        // not shown yet, or that has another parent by now, is left where it is.
        if (page->parentWidget() == m_pageContainer) {
            page->hide();
            page->setParent(nullptr);
        }
    }
    m_pages.erase(m_pages.begin() + static_cast<std::ptrdiff_t>(index));
    // The index is corrected after the erase and before any rebuild, because rebuildUI() picks the
    // visible page by comparing positions with m_currentPage.
    m_currentPage = PaletteGeometry::currentAfterRemove(m_currentPage, index);
    if (closeWindowIfEmpty && m_window && m_pages.empty()) {
        // Closing may take this group with it, so the function returns at once and skips the
        // rebuild.
        m_window->close();
        return true;
    }
    if (rebuild)
        rebuildUI();
    return true;
}

bool QPaletteTabWidget::removePage(const QString& name, bool closeWindowIfEmpty, bool rebuild) {
    logStream() << "QPaletteTabWidget::removePage " << name.toStdString() << "\n";
    for (std::size_t i = 0; i < m_pages.size(); ++i)
        if (m_pages[i] && m_pages[i]->paletteName() == name)
            return removePage(i, closeWindowIfEmpty, rebuild);
    return false;
}

void QPaletteTabWidget::removePage(QPaletteWidget* palette) {
    for (std::size_t i = 0; i < m_pages.size(); ++i)
        if (palette && m_pages[i] == palette) {
            removePage(i, false, true);
            return;
        }
}

// Detaches the pages from the group without a rebuild, as the destructor calls it too. There it
// must run before QWidget's destructor, which would delete pages still parented to the container.
void QPaletteTabWidget::clear() {
    for (QPaletteWidget* page : m_pages)
        if (page) {
            disconnect(page, &QObject::destroyed, this, &QPaletteTabWidget::pageDestroyed);
            page->setTabWidget(nullptr);
        }
    m_pages.clear();
    releasePages();
}

bool QPaletteTabWidget::containsPage(const QPaletteWidget* palette) const {
    if (!palette)
        return false;
    for (const QPaletteWidget* page : m_pages)
        if (page == palette)
            return true;
    return false;
}

QPaletteWidget* QPaletteTabWidget::pageWidget(std::size_t index) const {
    return index < m_pages.size() ? m_pages[index] : nullptr;
}

QString QPaletteTabWidget::pageString(std::size_t index) const {
    QPaletteWidget* page = pageWidget(index);
    return page ? page->paletteName() : QString();
}

void QPaletteTabWidget::setCurrentPage(std::size_t index) {
    m_currentPage = index;
    rebuildUI();
}

void QPaletteTabWidget::setCollapsed(bool collapsed) {
    logStream() << "QPaletteTabWidget::setCollapsed " << collapsed << " prev: " << m_collapsed << "\n";
    m_collapsed = collapsed;
    rebuildUI();
}

// The button's checked state is ignored and m_collapsed is flipped instead, since a click on the
// current tab collapses the group as well and leaves the button's state unchanged.
void QPaletteTabWidget::setTabBarCollapseButton(bool) {
    logStream() << "QPaletteTabWidget::setTabBarCollapseButton " << !m_collapsed << "\n";
    setCollapsed(!collapsed());
}

void QPaletteTabWidget::setParentPaletteWindow(QPaletteWindow* window) {
    m_window = window;
    if (m_window && curentPageWidget())
        m_window->setWindowTitle(curentPageWidget()->paletteName());
}

bool QPaletteTabWidget::docked() const { return m_window && m_window->docked(); }

void QPaletteTabWidget::setCollapseIcon() {
    m_collapseButton->setIcon(iconFor(this, m_collapsed ? ":/PaletteIcons/collapseSymbolCollapsed"
                                                        : ":/PaletteIcons/collapseSymbolExpaned"));
}

// Brings the widgets in line with m_pages, m_currentPage and m_collapsed. It can be called
// repeatedly: a page already in the container isn't parented again.
void QPaletteTabWidget::rebuildUI() {
    QString title;
    for (std::size_t i = 0; i < m_pages.size(); ++i) {
        QPaletteWidget* page = m_pages[i];
        if (!page)
            continue;
        if (i == m_currentPage) {
            // Parenting comes before setVisible() because setParent() hides a widget. A collapsed
            // group leaves the page's parent alone, and the page moves in when the group is
            // expanded.
            if (!m_collapsed && page->parentWidget() != m_pageContainer)
                page->setParent(m_pageContainer);
            page->setVisible(!m_collapsed);
            title = page->paletteName();
        } else {
            page->hide();
        }
    }
    if (m_window) {
        if (QPaletteWidget* current = curentPageWidget())
            current->selectWidget();
        m_window->setWindowTitle(title);
    }
    setCollapseIcon();
    m_tabBar->update();
    // Another page starts at its top-left corner.
    for (QScrollBar* bar : {m_verticalScroll, m_horizontalScroll}) {
        // Blocked so that resetting the bars doesn't move the page before the window and dock had
        // their say; layoutPage() places it at the end.
        const QSignalBlocker blocker(bar);
        bar->setValue(0);
    }
    if (m_window) {
        // The window is updated before its dock, and both before layoutPage(), since either may
        // resize this group and the page has to be fitted to the resulting size.
        m_window->updateUI();
        if (QWorkspacePaletteDockBaseWidget* dock = m_window->parentDock())
            dock->updateUI();
    }
    // The group may keep its size: place the page (and its bars) in it now.
    if (m_collapsed) {
        m_verticalScroll->hide();
        m_horizontalScroll->hide();
    } else {
        layoutPage();
    }
}

void QPaletteTabWidget::updateUI() { logStream() << "QPaletteTabWidget::updateUI()\n"; }

void QPaletteTabWidget::resizeEvent(QResizeEvent* event) {
    const int W = width(), H = height();
    logStream() << "QPaletteTabWidget::resizeUI() " << W << " " << H << "\n"
                << event->size().width() << " " << event->size().height() << "\n";
    m_strip->setGeometry(0, 0, W, 23);
    m_collapseButton->setGeometry(0, 1, 20, 20);
    // The bar starts right of the 20-pixel button and is 25 pixels high, 2 more than the strip
    // behind it, so the current tab reaches below the strip's edge.
    m_tabBar->setGeometry(20, 0, PaletteGeometry::tabBarWidth(W, docked()), 25);
    layoutPage();
    // The page updates itself after layoutPage() has given it its new size.
    if (QPaletteWidget* page = curentPageWidget())
        page->updateUI();
    QWidget::resizeEvent(event);
}

// Fits the current page into the area below the 23-pixel strip: it works out the page's limits,
// decides on scroll bars, sizes the container to what they leave, then sizes and places the page.
// Without a current page the container takes the whole area and both bars are hidden.
void QPaletteTabWidget::layoutPage() {
    const int W = width(), H = height();
    QPaletteWidget* page = curentPageWidget();
    if (!page) {
        m_pageContainer->setGeometry(0, 23, W, std::max(0, H - 23));
        m_verticalScroll->hide();
        m_horizontalScroll->hide();
        return;
    }
    const QSize max = page->fittedMaxSize();
    // A docked page may be given less than its minimum height by a dock
    // that has no more, down to what its controls need.
    const PaletteGeometry::PageHeights heights = page->heights();
    const QSize min(page->fittedMinSize().width(), docked() ? heights.least : heights.minimum);
    const QSize area(W, std::max(0, H - 23));
    // A page overflows only where even that does not fit; elsewhere it
    // takes what the bars leave.
    const PaletteGeometry::PageScroll scroll = PaletteGeometry::pageScrollInGroup(area, min);
    // The viewport height already lacks the 23-pixel strip, which is added back here for a size
    // measured like the whole group.
    const QSize size =
        PaletteGeometry::pageSizeInGroup(QSize(scroll.viewport.width(), scroll.viewport.height() + 23), min, max);
    m_pageContainer->setGeometry(0, 23, scroll.viewport.width(), scroll.viewport.height());
    const struct {
        QScrollBar* bar;
        bool shown;
        int page;
        int view;
        QRect place;
    } bars[] = {
        {m_verticalScroll, scroll.vertical, size.height(), scroll.viewport.height(),
         QRect(W - PaletteGeometry::kScrollBarWidth, 23, PaletteGeometry::kScrollBarWidth, scroll.viewport.height())},
        {m_horizontalScroll, scroll.horizontal, size.width(), scroll.viewport.width(),
         QRect(0, 23 + scroll.viewport.height(), scroll.viewport.width(), PaletteGeometry::kScrollBarWidth)},
    };
    for (const auto& b : bars) {
        // Changing the range can clamp the value and emit valueChanged while the page still has
        // its old size. With signals blocked, the page is placed once, by the call at the end.
        const QSignalBlocker blocker(b.bar);
        // The range is the part that doesn't fit: a page 500 high in a view of 300 scrolls from 0
        // to 200. A hidden bar gets 0 to 0, which also pulls its value back to 0 so that no old
        // offset remains.
        b.bar->setRange(0, b.shown ? std::max(0, b.page - b.view) : 0);
        // A group no higher than its strip leaves a view of 0, and the step is kept at 1 or more.
        b.bar->setPageStep(std::max(1, b.view));
        b.bar->setSingleStep(20);
        b.bar->setGeometry(b.place);
        b.bar->setVisible(b.shown);
        if (b.shown)
            b.bar->raise();
    }
    page->resize(size);
    placePage();
}

void QPaletteTabWidget::placePage() {
    // Scrolling moves the page to a negative position inside the container, which clips it: at a
    // value of 200 the page sits at y -200 and its row 200 is the first one visible.
    if (QPaletteWidget* page = curentPageWidget())
        page->move(-m_horizontalScroll->value(), -m_verticalScroll->value());
}

void QPaletteTabWidget::wheelEvent(QWheelEvent* event) {
    // With both bars showing, the wheel drives the vertical one.
    QScrollBar* bar = m_verticalScroll->isVisible() ? m_verticalScroll
                      : m_horizontalScroll->isVisible() ? m_horizontalScroll : nullptr;
    if (!bar) {
        // Nothing to scroll here: a scrolling dock around the group may.
        event->ignore();
        return;
    }
    // A sideways bar takes a sideways turn, else the plain wheel's.
    const auto along = [bar, this](QPoint d) {
        // The chosen distance is returned as y whichever bar moves. On the horizontal bar a delta
        // of (30, 4) becomes (0, 30), and a plain wheel's (0, -120) stays as it is; on the
        // vertical bar (30, 4) becomes (0, 4).
        return bar == m_verticalScroll || d.x() == 0 ? QPoint(0, d.y()) : QPoint(0, d.x());
    };
    // Subtracted because turning the wheel up gives a positive delta and has to lower the value;
    // setValue() clamps the result to the range.
    bar->setValue(bar->value() - PaletteGeometry::wheelScrollPixels(along(event->pixelDelta()),
                                                                    along(event->angleDelta()), 20,
                                                                    PaletteGeometry::wheelScrollLines()));
    event->accept();
}

void QPaletteTabWidget::dragEnterEvent(QDragEnterEvent* event) {
    logStream() << "PdragEnterEvent\n";
    QPaletteWidget* dropped = QPaletteWidget::paletteFromDrag(event->mimeData(), event->source());
    QPaletteWidget* current = curentPageWidget();
    // A group takes palettes of its current page's orientation type, so an empty group, having no
    // current page, refuses the drag.
    if (dropped && current && dropped->orientationType() == current->orientationType()) {
        event->acceptProposedAction();
        // Made at the first accepted drag and reused after that. It is raised each time because
        // the scroll bars may have been raised above it since.
        if (!m_dropHighlight)
            m_dropHighlight = new Overlay(this);
        m_dropHighlight->setGeometry(rect());
        m_dropHighlight->raise();
        m_dropHighlight->show();
        return;
    }
    event->ignore();
    QWidget::dragEnterEvent(event);
}

void QPaletteTabWidget::dragMoveEvent(QDragMoveEvent* event) {
    logStream() << "PdragMoveEvent\n";
    // Orientation was checked on entry; a move just keeps the action at the one dropEvent()
    // reports.
    event->setDropAction(Qt::MoveAction);
}

void QPaletteTabWidget::dragLeaveEvent(QDragLeaveEvent*) {
    logStream() << "PdragLeaveEvent\n";
    if (m_dropHighlight)
        m_dropHighlight->hide();
}

void QPaletteTabWidget::dropEvent(QDropEvent* event) {
    logStream() << "PdropEvent\n";
    if (QPaletteWidget::isPaletteDrag(event->mimeData(), event->source())) {
        // The move action is what dragTab() gets back from its drag in the source group, telling
        // it that the palette found a place and needs no new window.
        event->setDropAction(Qt::MoveAction);
        event->accept();
        QPaletteWidget* dropped = QPaletteWidget::paletteFromDrag(event->mimeData(), event->source());
        QCoreApplication::processEvents();
        // A palette dragged by its tab has already left its old group, so this adds it at the
        // front here; one still listed in another group is removed from that group by
        // insertPage().
        if (dropped)
            addPage(dropped);
    }
    if (m_dropHighlight)
        m_dropHighlight->hide();
}

// ---------------------------------------------------------------- tab bar

namespace {

std::shared_ptr<QPaletteTabButtonBarWidget::PainterSettings> makeStyle(QColor from, QColor to, QColor border,
                                                                    QColor text, int textTop, int top, int bottom) {
    auto s = std::make_shared<QPaletteTabButtonBarWidget::PainterSettings>();
    QLinearGradient gradient(0, 0, 0, 1);
    // The gradient runs from 0 to 1 over the shape being filled, so one brush serves tabs of any
    // height.
    gradient.setCoordinateMode(QGradient::ObjectBoundingMode);
    gradient.setColorAt(0, from);
    gradient.setColorAt(1, to);
    s->fill = QBrush(gradient);
    s->border = QPen(border, 1.0);
    s->text = QPen(text);
    s->textTop = textTop;
    s->top = top;
    s->bottom = bottom;
    return s;
}

}  // namespace

QPaletteTabButtonBarWidget::QPaletteTabButtonBarWidget(QPaletteTabWidget* tabs) : QWidget(tabs), m_tabs(tabs) {
    // The last two numbers are the margins above and below the tab. In a bar 25 pixels high the
    // current tab covers rows 3 to 24 and the others rows 4 to 21, which makes the current one
    // stand out.
    m_current = makeStyle(QColor(67, 67, 67), QColor(52, 52, 52), QColor(80, 80, 80), QColor(230, 230, 230), 2, 3, 0);
    m_pressed = makeStyle(QColor(38, 38, 38), QColor(35, 35, 45), QColor(14, 14, 14), QColor(200, 200, 200), 1, 4, 3);
    m_normal = makeStyle(QColor(48, 48, 48), QColor(45, 45, 45), QColor(34, 34, 34), QColor(175, 175, 175), 1, 4, 3);
    QPaletteTabBarAccessible::installFactory();
}

// Measuring and painting both use this font; if they differed, the tab widths would no longer
// match their labels.
QFont QPaletteTabButtonBarWidget::tabFont() {
    QFont font = QApplication::font("QPushButton");
    font.setPixelSize(11);
    font.setWeight(QFont::Bold);
    return font;
}

const QPaletteTabButtonBarWidget::PainterSettings& QPaletteTabButtonBarWidget::settingsFor(std::size_t index) const {
    // The current tab keeps its look while pressed, because its index is tested first.
    return index == m_tabs->currentPage()                            ? *m_current
           : (m_tabs->m_tabPressed && index == m_tabs->m_pressedTab) ? *m_pressed
                                                                     : *m_normal;
}

// The group width at which the tiny labels fit uncut. The tiny names are the last resort of
// layoutTabs(), so this is the narrowest width to ask for.
int QPaletteTabWidget::wholeLabelsWidth() const {
    const QFontMetrics metrics(QPaletteTabButtonBarWidget::tabFont());
    std::vector<int> tiny;
    for (std::size_t i = 0; i < pageCount(); ++i)
        if (QPaletteWidget* page = pageWidget(i))
            tiny.push_back(metrics.horizontalAdvance(page->paletteNameTiny()));
    return PaletteGeometry::groupWidthForLabels(tiny, docked());
}

// Computes the tab rectangles in bar coordinates without changing anything, so painting and the
// accessibility code can share it. When labels is given, it receives one entry for each rectangle,
// in the same order.
QList<QRect> QPaletteTabButtonBarWidget::layoutTabs(QStringList* labels) const {
    QList<QRect> rects;
    if (!m_tabs)
        return rects;
    const QFontMetrics metrics(tabFont());
    const std::size_t count = m_tabs->pageCount();
    std::vector<int> full, shorter, tiny;
    for (std::size_t i = 0; i < count; ++i) {
        QPaletteWidget* page = m_tabs->pageWidget(i);
        // A missing page counts as width 0 rather than being skipped, which keeps all lists
        // indexed by page.
        full.push_back(page ? metrics.horizontalAdvance(page->paletteName()) : 0);
        shorter.push_back(page ? metrics.horizontalAdvance(page->paletteNameShort()) : 0);
        tiny.push_back(page ? metrics.horizontalAdvance(page->paletteNameTiny()) : 0);
    }
    // One label length is chosen for the whole row, so full and short names don't mix.
    const PaletteGeometry::TabLabel choice = PaletteGeometry::chooseTabLabels(full, shorter, width());
    int x = 0;
    for (std::size_t i = 0; i < count; ++i) {
        QPaletteWidget* page = m_tabs->pageWidget(i);
        const PainterSettings& s = settingsFor(i);
        QString label;
        int advance = 0;
        if (page) {
            switch (choice) {
            case PaletteGeometry::TabLabel::Full: label = page->paletteName(); advance = full[i]; break;
            case PaletteGeometry::TabLabel::Short: label = page->paletteNameShort(); advance = shorter[i]; break;
            case PaletteGeometry::TabLabel::Tiny: label = page->paletteNameTiny(); advance = tiny[i]; break;
            }
        }
        const int tabWidth = advance + s.left + s.right;
        // Both corners are inclusive, hence the -1. With a text of 40 and margins of 20 in total
        // the tab is 60 wide and covers x 0 to 59; the next one starts at 61, leaving one pixel
        // between them.
        rects.append(QRect(QPoint(x, s.top), QPoint(x + tabWidth - 1, height() - 1 - s.bottom)));
        if (labels)
            labels->append(label);
        x += tabWidth + 1;
    }
    return rects;
}

void QPaletteTabButtonBarWidget::paintEvent(QPaintEvent*) {
    if (!m_tabs || !isVisible())
        return;
    QStringList labels;
    // The rectangles are kept for the mouse and tooltip handlers, which thus test against what was
    // last painted.
    m_tabRects = layoutTabs(&labels);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBackground(Qt::transparent);
    painter.setFont(tabFont());
    for (int i = 0; i < m_tabRects.size(); ++i) {
        const std::size_t index = static_cast<std::size_t>(i);
        const PainterSettings& s = settingsFor(index);
        const QRect& tab = m_tabRects[i];
        const int tabWidth = tab.width();
        QPainterPath path;
        // The two squares added below fill the rounded bottom corners, so just the top stays
        // round. Winding fill counts the overlaps as inside, and simplified() merges the shapes so
        // that no inner edges are stroked.
        path.setFillRule(Qt::WindingFill);
        path.addRoundedRect(tab, s.radius, s.radius);
        path.addRect(tab.left(), tab.bottom() - s.radius + 1, s.radius, s.radius);
        path.addRect(tab.right() - s.radius + 1, tab.bottom() - s.radius + 1, s.radius, s.radius);
        painter.fillPath(path.simplified(), s.fill);
        painter.strokePath(path.simplified(), s.border);
        painter.setPen(s.text);
        painter.drawText(QRect(tab.x(), tab.top() + s.textTop, tabWidth, tab.height() - s.textTop - s.textBottom),
                         Qt::AlignHCenter | Qt::AlignTop, labels[i]);
        if (index != m_tabs->currentPage()) {
            painter.setPen(m_current->border);
            painter.drawLine(tab.left(), tab.bottom() + 2, tab.right() + 1, tab.bottom() + 2);
        }
    }
}

// Only notes the press. The release decides whether it was a click, and a move beyond the click
// distance turns it into a drag. The position is kept in screen coordinates, as the later events
// compare theirs.
void QPaletteTabButtonBarWidget::mousePressEvent(QMouseEvent* event) {
    for (int i = 0; i < m_tabRects.size(); ++i) {
        if (m_tabs && m_tabRects[i].contains(event->position().toPoint())) {
            m_tabs->m_tabPressed = true;
            m_tabs->m_pressPosition = event->globalPosition().toPoint();
            m_tabs->m_pressedTab = static_cast<std::size_t>(i);
            update();
            break;
        }
    }
    QWidget::mousePressEvent(event);
}

void QPaletteTabButtonBarWidget::mouseReleaseEvent(QMouseEvent* event) {
    if (m_tabs) {
        if (m_tabs->m_tabPressed && m_tabs->pageCount() > 0 &&
            PaletteGeometry::withinClickDistance(m_tabs->m_pressPosition, event->globalPosition().toPoint())) {
            // A click on the current tab collapses or expands the group; a click on another tab
            // switches to it and leaves the collapsed state alone.
            if (m_tabs->m_pressedTab == m_tabs->currentPage()) {
                m_tabs->setCollapsed(!m_tabs->collapsed());
            } else {
                m_tabs->setCurrentPage(m_tabs->m_pressedTab);
                if (m_tabs->parentPaletteWindow())
                    if (QWorkspacePaletteDockBaseWidget* dock = m_tabs->parentPaletteWindow()->parentDock())
                        dock->updateUI();
            }
        }
        // Cleared after a click and after a press that ended elsewhere, so later moves can't start
        // a drag from an old press.
        m_tabs->m_tabPressed = false;
    }
    update();
    QWidget::mouseReleaseEvent(event);
}

void QPaletteTabButtonBarWidget::mouseMoveEvent(QMouseEvent* event) {
    if (m_tabs && m_tabs->m_tabPressed && m_tabs->pageCount() > 0 &&
        !PaletteGeometry::withinClickDistance(m_tabs->m_pressPosition, event->globalPosition().toPoint())) {
        dragTab(event->position().toPoint(), event->globalPosition().toPoint());
        // Returns without the base handler, because dragTab() may have led to this bar's deletion.
        return;
    }
    QWidget::mouseMoveEvent(event);
}

// Takes the page out of the group, runs the drag in its own event loop and, if no group adopted
// the page, opens a floating window for it. The group pointer and tab index are copied to locals
// first, and after the removal the code works with locals, the page and globals.
void QPaletteTabButtonBarWidget::dragTab(const QPoint& hotSpot, const QPoint& globalPos) {
    QPaletteTabWidget* tabs = m_tabs;
    const std::size_t index = tabs->m_pressedTab;
    // Cleared before the drag runs, so neither a further move nor the release acts on this press
    // again.
    tabs->m_tabPressed = false;
    logStream() << "Drag tab " << index << "\n";
    QPaletteWidget* page = tabs->pageWidget(index);
    if (!page)
        return;
    auto* data = new QMimeData;
    data->setData(QString::fromLatin1(QPaletteWidget::kDragMimeType), QPaletteWidget::dragData(page->paletteName()));
    auto* drag = new QDrag(tabs);
    drag->setMimeData(data);
    // The picture and the geometry are taken before removePage(), which hides the page and may
    // close the window.
    QPixmap pixmap = page->grab();
    pixmap.setDevicePixelRatio(devicePixelRatioF());
    drag->setPixmap(pixmap);
    drag->setHotSpot(hotSpot);
    const QRect geometry = tabs->parentPaletteWindow() ? tabs->parentPaletteWindow()->geometry() : page->geometry();
    // This bar may be deleted with its window when the group empties.
    tabs->removePage(index, true, true);
    // The page sees the application's events for as long as exec() runs, and the filter is removed
    // right after it.
    qApp->installEventFilter(page);
    logStream() << "DRAG  application/x-quarvel-palette\n";
    const Qt::DropAction action = drag->exec(Qt::MoveAction | Qt::LinkAction, Qt::MoveAction);
    qApp->removeEventFilter(page);
    logStream() << static_cast<int>(action) << "\n";
    // An ignored or linked drop means no group took the page as a move; tabWidget() confirms it is
    // still without a group. A page that was adopted in the meantime is left there.
    if ((action == Qt::IgnoreAction || action == Qt::LinkAction) && !page->tabWidget() && g_customApplication) {
        auto* group = new QPaletteTabWidget(static_cast<QWidget*>(g_customApplication->currentWorkSpaceWidget()));
        group->addPage(page);
        if (QPaletteWindow* window = g_customApplication->createPaletteWindow(group)) {
            // The new window opens at the pointer with the old window's size: 220 by 400 dropped
            // at (900, 300) gives a window at (900, 300) of 220 by 400.
            const QRect placed(globalPos, geometry.size());
            window->setGeometry(placed);
            window->show();
            group->updateUI();
            page->updateUI();
            // Showing and updating may have resized the window, so the placement is applied once
            // more.
            window->setGeometry(placed);
        }
    }
}

bool QPaletteTabButtonBarWidget::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip && m_tabs) {
        const QPoint at = static_cast<QHelpEvent*>(event)->pos();
        for (int i = 0; i < m_tabRects.size(); ++i) {
            QPaletteWidget* page = m_tabs->pageWidget(static_cast<std::size_t>(i));
            if (page && m_tabRects[i].contains(at)) {
                QString text;
                QString key = page->paletteName();
                // The key is the name with underscores for spaces, so "Two Words" becomes
                // "Two_Words".
                key.replace(QLatin1Char(' '), QLatin1Char('_'));
                QtUtils::composeToolTip(text, page->paletteName(), page->paletteInfo(), key);
                setWhatsThis(text);
                break;
            }
        }
    }
    // The event goes on to the base class whether or not a tab was found, so the standard handling
    // still takes place.
    return QWidget::event(event);
}
