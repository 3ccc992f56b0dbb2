#pragma once
// The top and bottom palette docks: at most one docked palette window each,
// filling the dock, whose height limits follow the window's page.

#include "UI/Workspaces/QWorkspacePaletteDockBaseWidget.h"

class QWorkspacePaletteDockSimpleWidget : public QWorkspacePaletteDockBaseWidget {
    Q_OBJECT
public:
    QWorkspacePaletteDockSimpleWidget(QWidget* parent, const std::string& name);
    ~QWorkspacePaletteDockSimpleWidget() override;

    void resetUISettings(const std::string& id) override;
    void loadUISettings(const std::string& id) override;
    void saveUISettings(const std::string& id) override;
    // A window already docked here is floated first, so it stays reachable.
    void paletteAdd(QPaletteWindow* window) override;
    void paletteAdd(int index, QPaletteWindow* window) override;
    void paletteRemove(QPaletteWindow* window) override;
    void paletteDrag(const QPoint& globalPos, QPaletteWindow* window) override;
    void paletteDrop(const QPoint& globalPos, QPaletteWindow* window) override;
    void updateUI() override;

    QPaletteWindow* window() const { return m_window; }
    QWidget* overlay() const { return m_overlay; }

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QPaletteWindow* m_window = nullptr;
    Overlay* m_overlay = nullptr;
};
