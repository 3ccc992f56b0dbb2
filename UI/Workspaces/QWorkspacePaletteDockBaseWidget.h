#pragma once
// The abstract palette dock of the workspace, and the drop indicator every
// dock and the workspace show while a palette window is dragged.

#include <QWidget>

#include <string>

class QPaletteWindow;

class QWorkspacePaletteDockBaseWidget : public QWidget {
    Q_OBJECT
public:
    // The highlight colour over the area where a window would land.
    class Overlay : public QWidget {
    public:
        explicit Overlay(QWidget* parent);

    protected:
        void paintEvent(QPaintEvent* event) override;
    };

    QWorkspacePaletteDockBaseWidget(QWidget* parent, const std::string& name);

    const std::string& name() const { return m_name; }
    // "UI/" + id + "/PaletteDocks/" + name
    QString settingsGroup(const std::string& id) const;

    virtual void resetUISettings(const std::string& id) = 0;
    virtual void loadUISettings(const std::string& id) = 0;
    virtual void saveUISettings(const std::string& id) = 0;
    virtual void paletteAdd(QPaletteWindow* window) = 0;
    virtual void paletteAdd(int index, QPaletteWindow* window) = 0;
    virtual void paletteRemove(QPaletteWindow* window) = 0;
    virtual void paletteDrag(const QPoint& globalPos, QPaletteWindow* window) = 0;
    virtual void paletteDrop(const QPoint& globalPos, QPaletteWindow* window) = 0;
    virtual void updateUI() = 0;

    // Whether a window may be dragged or dropped on a dock at all: it has a
    // current page and that page is dockable.
    static bool dockableWindow(QPaletteWindow* window);
    // Makes the window a plain child of the dock.
    void adopt(QPaletteWindow* window);

private:
    std::string m_name;
};
