#pragma once
// What the move, free transform and distort option pages share: the owning
// palette, the folding "Target Panels" section with its target panel
// settings sub-widget, and the section's shown state, kept under
// "showTargetPanelSettings" in the palette's settings group (the key the
// brush pages use too).

#include "UI/Palettes/QCanvasToolsOptionPage.h"

#include <QString>

#include <string>

class QCanvasTargetPanelSettingsWidget;
class QPaletteWidget;

class QCanvasToolsTargetSectionPage : public QCanvasToolsOptionPage {
    Q_OBJECT
public:
    // className names the page in the log lines of load and save.
    QCanvasToolsTargetSectionPage(QPaletteWidget* palette, const char* className);

    void resetUISettings(const std::string&) override {}
    // Keeps the current flag when the key is absent.
    void loadUISettings(const std::string& workspaceUi) override;
    void saveUISettings(const std::string& workspaceUi) override;

    bool showTargetPanel() const { return m_showTargetPanel; }
    QCanvasTargetPanelSettingsWidget* targetPanelWidget() const { return m_targetPanelWidget; }

public slots:
    // Folds or unfolds the section; the palette then sizes itself anew and
    // refreshes the page.
    void setTargetPanelVisibilityToolButton();

protected:
    // Creates the sub-widget as a child of the page inside frame's layout.
    void addTargetPanelWidget(QWidget* frame);
    QString settingsGroup(const std::string& workspaceUi) const;
    // The palette's own refresh, which recomputes its size from minSize.
    void updatePalette();

    QPaletteWidget* m_palette = nullptr;
    QCanvasTargetPanelSettingsWidget* m_targetPanelWidget = nullptr;
    bool m_showTargetPanel = false;

private:
    const char* m_className;
};

// Asks the current workspace to redraw the canvas view; nothing without one.
void updateCanvasToolsViewport();
