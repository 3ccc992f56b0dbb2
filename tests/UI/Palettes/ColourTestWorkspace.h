#pragma once
// A test workspace that stands in for the canvas toolbar: it counts the
// tools-changed and current-colour notifications and refreshes a
// current-colour swatch on each, as the canvas toolbar does with its own.
// Also keeps and restores the tool colour and the quick swatch list.

#include "../TestWorkspaceWidget.h"
#include "Core/CanvasToolsSettings.h"
#include "Core/ColorSwatch.h"
#include "UI/Palettes/QColorSwatchWidget.h"

class ColourTestWorkspace : public TestWorkspaceWidget {
public:
    explicit ColourTestWorkspace(QWorkspaceWindow* window)
        : TestWorkspaceWidget(window), savedColor(tools().currentToolColorRGB()),
          savedQuick(*g_customApplication->quickColorSwatches()) {}
    ~ColourTestWorkspace() override {
        tools().setCurrentToolColorRGB(savedColor);
        *g_customApplication->quickColorSwatches() = savedQuick;
    }

    static CanvasToolsSettings& tools() { return *g_customApplication->canvasToolsSettings(); }

    void updateUI_toolsChanged() override {
        ++toolsChanges;
        if (swatch)
            swatch->updateUI();
    }
    void updateUI_currentColorChanged() override {
        TestWorkspaceWidget::updateUI_currentColorChanged();
        ++colourChanges;
        if (swatch)
            swatch->updateUI();
    }

    QCurrentColorSwatchWidget* swatch = nullptr;
    int toolsChanges = 0;
    int colourChanges = 0;

private:
    G3D::Color3 savedColor;
    ColorSwatches savedQuick;
};
