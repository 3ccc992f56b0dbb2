#pragma once
// The base of every palette page: registered by the application object under
// its name, a page of one palette tab group, told of every model change.

#include <QString>
#include <QWidget>

class QPaletteTabWidget;

class QPaletteWidget : public QWidget {
    Q_OBJECT
public:
    explicit QPaletteWidget(QWidget* parent = nullptr) : QWidget(parent) {}
    ~QPaletteWidget() override = default;

    // Unique among palettes: registry key, window title, settings group.
    virtual QString paletteName() const = 0;

    virtual void updateUI_projectChanged() = 0;
    virtual void updateUI_assetsChanged() = 0;
    virtual void updateUI_panelChanged() = 0;
    virtual void updateUI_canvasChanged() = 0;
    virtual void updateUI_stageChanged() = 0;
    virtual void updateUI_stageSelectionChanged() = 0;
    virtual void updateUI_toolsChanged() = 0;
    // A full refresh.
    virtual void updateUI() = 0;

    // The tab group whose page this is; null while in none. Set by the group.
    QPaletteTabWidget* tabWidget() const { return m_tabWidget; }
    void setTabWidget(QPaletteTabWidget* tabs) { m_tabWidget = tabs; }

private:
    QPaletteTabWidget* m_tabWidget = nullptr;
};
