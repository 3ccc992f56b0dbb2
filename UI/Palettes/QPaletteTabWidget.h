#pragma once
// A palette window's tab group: its pages are palettes.

#include <QTabWidget>

class QPaletteWidget;
class QPaletteWindow;

class QPaletteTabWidget : public QTabWidget {
    Q_OBJECT
public:
    explicit QPaletteTabWidget(QWidget* parent = nullptr);
    ~QPaletteTabWidget() override;

    // Adds the palette as a page and tells it its group; a palette already
    // in another group leaves that group first, so it is a page of one only.
    void addPage(QPaletteWidget* palette);
    void removePage(QPaletteWidget* palette);
    bool containsPage(const QPaletteWidget* palette) const;

    QPaletteWindow* parentPaletteWindow() const { return m_window; }
    void setParentPaletteWindow(QPaletteWindow* window) { m_window = window; }

private:
    QPaletteWindow* m_window = nullptr;
};
