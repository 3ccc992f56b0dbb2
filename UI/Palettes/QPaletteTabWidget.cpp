#include "UI/Palettes/QPaletteTabWidget.h"

#include "UI/Palettes/QPaletteWidget.h"

QPaletteTabWidget::QPaletteTabWidget(QWidget* parent) : QTabWidget(parent) {}

QPaletteTabWidget::~QPaletteTabWidget() {
    for (int i = 0; i < count(); ++i)
        if (auto* palette = qobject_cast<QPaletteWidget*>(widget(i)))
            palette->setTabWidget(nullptr);
}

void QPaletteTabWidget::addPage(QPaletteWidget* palette) {
    if (!palette || containsPage(palette))
        return;
    if (QPaletteTabWidget* other = palette->tabWidget())
        other->removePage(palette);
    addTab(palette, palette->paletteName());
    palette->setTabWidget(this);
}

void QPaletteTabWidget::removePage(QPaletteWidget* palette) {
    const int index = palette ? indexOf(palette) : -1;
    if (index < 0)
        return;
    removeTab(index);
    palette->setParent(nullptr);
    palette->setTabWidget(nullptr);
}

bool QPaletteTabWidget::containsPage(const QPaletteWidget* palette) const {
    return palette && indexOf(const_cast<QPaletteWidget*>(palette)) >= 0;
}
