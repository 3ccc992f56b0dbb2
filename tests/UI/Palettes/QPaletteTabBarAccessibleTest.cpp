// The palette tab bar as a screen reader sees it: one page tab per palette,
// named in full even when the bar paints short labels, in the bar's places,
// the current one selected, following pages that come and go.

#include "StubPalette.h"
#include "UI/Palettes/QPaletteTabWidget.h"

#include <gtest/gtest.h>

#include <QAccessible>

#include <memory>

namespace QPaletteTabBarAccessibleTestCases {

namespace {

// A palette whose full and short names differ, so a test can tell which of the two was reported.
class ShortNamedPalette : public StubPalette {
public:
    ShortNamedPalette(QString name, QString shortName) : StubPalette(std::move(name)), m_short(std::move(shortName)) {}
    QString paletteNameShort() const override { return m_short; }

private:
    QString m_short;
};

}  // namespace

// Each tab is checked from both sides: the bar hands out the child, and the child leads back to
// the bar, its index and its place on screen.
TEST(QPaletteTabBarAccessibleTest, TabsAreNamedPlacedAndSelectedAsTheBarShowsThem) {
    ShortNamedPalette objects("Stage Object Attributes", "St Obj Attr");
    ShortNamedPalette materials("Stage Material Attributes", "St Mat Attr");
    QPaletteTabWidget tabs;
    tabs.addPageBack(&objects);
    tabs.addPageBack(&materials);
    // The accessible names must be the full ones, whatever labels fit into 180 pixels.
    tabs.resize(180, 200);
    tabs.show();

    QAccessibleInterface* bar = QAccessible::queryAccessibleInterface(tabs.tabBar());
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->role(), QAccessible::PageTabList);
    ASSERT_EQ(bar->childCount(), 2);
    const QList<QRect> rects = tabs.tabBar()->layoutTabs();
    ASSERT_EQ(rects.size(), 2);
    const QString names[] = {"Stage Object Attributes", "Stage Material Attributes"};
    for (int i = 0; i < 2; ++i) {
        QAccessibleInterface* tab = bar->child(i);
        ASSERT_TRUE(tab);
        EXPECT_EQ(tab->role(), QAccessible::PageTab);
        EXPECT_EQ(tab->text(QAccessible::Name), names[i]);
        EXPECT_EQ(tab->parent(), bar);
        EXPECT_EQ(bar->indexOfChild(tab), i);
        EXPECT_EQ(bar->child(i), tab) << "asked twice, the same registered tab";
        // The bar lays out its tabs in its own coordinates, while accessibility rectangles are in
        // screen coordinates, so the corner is mapped and the size kept.
        const QRect onScreen(tabs.tabBar()->mapToGlobal(rects[i].topLeft()), rects[i].size());
        EXPECT_EQ(tab->rect(), onScreen);
        EXPECT_EQ(bar->childAt(onScreen.center().x(), onScreen.center().y()), tab);
        EXPECT_FALSE(tab->state().invisible);
    }
    EXPECT_LT(rects[0].right(), rects[1].left());
    EXPECT_TRUE(bar->child(0)->state().selected);
    EXPECT_FALSE(bar->child(1)->state().selected);

    // The interfaces are not refreshed here; the state is worked out when asked for.
    tabs.setCurrentPage(1);
    EXPECT_FALSE(bar->child(0)->state().selected);
    EXPECT_TRUE(bar->child(1)->state().selected);

    // A tab counts as invisible once the widget around its bar is hidden.
    tabs.hide();
    EXPECT_TRUE(bar->child(0)->state().invisible);
}

// Lifetimes are followed by id and not by pointer. A pointer to a deleted interface must not be
// used, whereas looking up the id of a deleted one gives null.
TEST(QPaletteTabBarAccessibleTest, TabsFollowPagesThatGoAndAreDeletedWithTheBar) {
    StubPalette a("A"), b("B"), c("C");
    auto tabs = std::make_unique<QPaletteTabWidget>();
    tabs->addPageBack(&a);
    tabs->addPageBack(&b);
    tabs->addPageBack(&c);
    tabs->resize(300, 200);
    tabs->show();
    QAccessibleInterface* bar = QAccessible::queryAccessibleInterface(tabs->tabBar());
    ASSERT_TRUE(bar);
    ASSERT_EQ(bar->childCount(), 3);
    const QAccessible::Id first = QAccessible::uniqueId(bar->child(0));

    // The first page goes: what was the second tab is now the first.
    tabs->removePage(&a);
    ASSERT_EQ(bar->childCount(), 2);
    EXPECT_EQ(bar->child(0)->text(QAccessible::Name), "B");
    EXPECT_EQ(bar->child(1)->text(QAccessible::Name), "C");
    // With two tabs left, index 2 is one past the end; it and a negative index give null.
    EXPECT_EQ(bar->child(2), nullptr);
    EXPECT_EQ(bar->child(-1), nullptr);
    EXPECT_EQ(QAccessible::accessibleInterface(first), nullptr) << "the tab of the page that went is gone";

    // After the removal this is the tab of C, still alive when the whole widget is deleted. From
    // then on the bar pointer is dangling too, and only the id may be used.
    const QAccessible::Id kept = QAccessible::uniqueId(bar->child(1));
    tabs.reset();
    EXPECT_EQ(QAccessible::accessibleInterface(kept), nullptr);
}

} // namespace QPaletteTabBarAccessibleTestCases
