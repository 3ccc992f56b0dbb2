#pragma once
// The palette tab bar paints its tabs itself, so screen readers (and the
// program tests, which find widgets as they do) see no tabs unless the bar
// tells them: a page tab list with one page tab per palette, named with the
// palette's full name.

#include <QAccessibleWidget>
#include <QPointer>

#include <vector>

class QPaletteTabButtonBarWidget;
class QPaletteWidget;

class QPaletteTabBarAccessible : public QAccessibleWidget {
public:
    explicit QPaletteTabBarAccessible(QWidget* bar);
    ~QPaletteTabBarAccessible() override;

    // Installed once, from the first tab bar made.
    static void installFactory();

    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;

private:
    QPaletteTabButtonBarWidget* bar() const;
    void forgetChildren() const;

    // The registered tab interfaces, by index, with the page each stands for;
    // a tab whose page moved is made again.
    struct Tab {
        QAccessible::Id id = 0;
        QPointer<QPaletteWidget> page;
    };
    mutable std::vector<Tab> m_tabs;
};
