/*
 * Gives assistive tools one child interface for each tab that the bar paints itself. The factory
 * hands Qt a page tab list for the bar, and that list creates tab interfaces on demand in child(),
 * keeping their registered ids by index. A tab interface holds a guarded bar pointer and an index
 * and reads name, rectangle and state from the bar at each query. Ids are dropped when the page at
 * their index changes or the list itself is destroyed.
 */
#include "UI/Palettes/QPaletteTabBarAccessible.h"

#include "UI/Palettes/QPaletteTabWidget.h"
#include "UI/Palettes/QPaletteWidget.h"

namespace {

// One tab of the bar; asks the bar for everything, so it never goes stale
// while the bar lives.
class PaletteTabAccessible : public QAccessibleInterface {
public:
    PaletteTabAccessible(QPaletteTabButtonBarWidget* bar, int index) : m_bar(bar), m_index(index) {}

    // False once the bar is gone, since the guarded pointer turns null, or once pages were removed
    // and this index is past the end.
    bool isValid() const override { return m_bar && tabs() && m_index < int(tabs()->pageCount()); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override {
        QAccessibleInterface* p = parent();
        return p ? p->window() : nullptr;
    }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override { return m_bar ? QAccessible::queryAccessibleInterface(m_bar) : nullptr; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }

    QString text(QAccessible::Text t) const override {
        if (t != QAccessible::Name || !isValid())
            return QString();
        return tabs()->pageString(std::size_t(m_index));
    }
    void setText(QAccessible::Text, const QString&) override {}

    QRect rect() const override {
        if (!isValid())
            return QRect();
        // The layout is computed afresh rather than taken from the last paint, so it also answers
        // before the bar was painted. The rectangles are in bar coordinates, while accessibility
        // wants screen coordinates.
        const QList<QRect> rects = m_bar->layoutTabs();
        if (m_index >= rects.size())
            return QRect();
        const QRect local = rects[m_index];
        return QRect(m_bar->mapToGlobal(local.topLeft()), local.size());
    }
    QAccessible::Role role() const override { return QAccessible::PageTab; }
    QAccessible::State state() const override {
        QAccessible::State s;
        if (!isValid()) {
            s.invalid = true;
            return s;
        }
        s.invisible = !m_bar->isVisible();
        s.selectable = true;
        s.selected = std::size_t(m_index) == tabs()->currentPage();
        return s;
    }

private:
    QPaletteTabWidget* tabs() const { return m_bar ? m_bar->tabs() : nullptr; }

    QPointer<QPaletteTabButtonBarWidget> m_bar;
    int m_index;
};

// Null means "not mine" and lets Qt ask its other factories.
QAccessibleInterface* paletteTabBarFactory(const QString& className, QObject* object) {
    if (className == QLatin1String("QPaletteTabButtonBarWidget") && object && object->isWidgetType())
        return new QPaletteTabBarAccessible(static_cast<QWidget*>(object));
    return nullptr;
}

}  // namespace

QPaletteTabBarAccessible::QPaletteTabBarAccessible(QWidget* bar) : QAccessibleWidget(bar, QAccessible::PageTabList) {}

QPaletteTabBarAccessible::~QPaletteTabBarAccessible() { forgetChildren(); }

void QPaletteTabBarAccessible::installFactory() {
    // A function-local static runs its initializer once; the comma supplies a value because
    // installFactory returns void.
    static const bool installed = (QAccessible::installFactory(&paletteTabBarFactory), true);
    (void)installed;
}

QPaletteTabButtonBarWidget* QPaletteTabBarAccessible::bar() const {
    return qobject_cast<QPaletteTabButtonBarWidget*>(widget());
}

void QPaletteTabBarAccessible::forgetChildren() const {
    for (const Tab& tab : m_tabs)
        if (tab.id)
            QAccessible::deleteAccessibleInterface(tab.id);
    m_tabs.clear();
}

int QPaletteTabBarAccessible::childCount() const {
    QPaletteTabButtonBarWidget* b = bar();
    return b && b->tabs() ? int(b->tabs()->pageCount()) : 0;
}

QAccessibleInterface* QPaletteTabBarAccessible::child(int index) const {
    QPaletteTabButtonBarWidget* b = bar();
    if (!b || !b->tabs() || index < 0 || index >= childCount())
        return nullptr;
    QPaletteWidget* page = b->tabs()->pageWidget(std::size_t(index));
    if (m_tabs.size() < std::size_t(childCount()))
        m_tabs.resize(std::size_t(childCount()));
    Tab& tab = m_tabs[std::size_t(index)];
    // The entry is tied to a page, not just to a position: with pages A and B, removing A puts B
    // at index 0, where the entry still names A, so a new interface with a new id is registered
    // for B.
    if (tab.id && tab.page != page) {
        QAccessible::deleteAccessibleInterface(tab.id);
        tab.id = 0;
    }
    if (!tab.id) {
        tab.id = QAccessible::registerAccessibleInterface(new PaletteTabAccessible(b, index));
        tab.page = page;
    }
    return QAccessible::accessibleInterface(tab.id);
}

int QPaletteTabBarAccessible::indexOfChild(const QAccessibleInterface* child) const {
    // Goes through child(), which may register interfaces still missing; comparing pointers works
    // because a registered tab gives the same interface until its page changes.
    for (int i = 0; i < childCount(); ++i)
        if (this->child(i) == child)
            return i;
    return -1;
}

QAccessibleInterface* QPaletteTabBarAccessible::childAt(int x, int y) const {
    for (int i = 0; i < childCount(); ++i)
        if (QAccessibleInterface* tab = child(i); tab && tab->rect().contains(x, y))
            return tab;
    return nullptr;
}
