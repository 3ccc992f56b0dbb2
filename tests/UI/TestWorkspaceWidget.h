#pragma once
// A workspace widget for interface tests: the view glue (previews, refresh,
// render queue, tools) records what it is asked instead of drawing, and
// message boxes are answered by a script instead of a modal loop. Installs
// itself as the application's workspace for its lifetime.

#include "UI/QCustomApplication.h"
#include "UI/Workspaces/QWorkspaceWidget.h"
#include "UI/Workspaces/QWorkspaceWindow.h"

#include <QAbstractButton>
#include <QPushButton>
#include <QMessageBox>

#include <memory>
#include <string>
#include <vector>

class TestWorkspaceWidget : public QWorkspaceWidget {
public:
    // What a box looked like when it was answered.
    struct Box {
        QString title;
        QString text;
        QString informativeText;
        QString detailedText;
        QMessageBox::Icon icon;
    };

    explicit TestWorkspaceWidget(QWorkspaceWindow* window) : QWorkspaceWidget(window) {
        setMessageBoxAnswerer([this](QMessageBox& box) -> QAbstractButton* {
            boxes.push_back({box.windowTitle(), box.text(), box.informativeText(), box.detailedText(), box.icon()});
            return box.defaultButton();
        });
        g_customApplication->setWorkspace(window, this);
    }
    ~TestWorkspaceWidget() override { g_customApplication->setWorkspace(nullptr, nullptr); }

    void setViewportMode(ViewportMode mode) { m_viewportMode = mode; }

    bool generateLayerPreview(std::shared_ptr<Layer>&) override { return false; }
    bool generatePanelPreview(std::shared_ptr<Panel>&, bool) override { return false; }
    void generatePanelStageLayer(std::shared_ptr<Panel>&) override {}
    void updateGL() override {}
    void updateViewport(bool keepTextures) override { viewportUpdates.push_back(keepTextures); }
    void updateViewportUI() override { ++viewportUIUpdates; }
    void canvasRendererAddToQueue(const Canvas*) override {}
    void canvasRendererAddToQueue(const Canvas*, std::shared_ptr<Layer>) override {}
    void canvasRendererAddToQueue(const Canvas*, const std::unordered_set<int>&) override {}
    void canvasRendererAddToQueue(const Canvas*, int) override {}
    void completeTool(bool) override {}
    void cancelTool() override { ++toolCancels; }

    void updateUI_projectChanged() override { heard.push_back("workspace project"); }
    void updateUI_panelChanged() override { heard.push_back("workspace panel"); }
    void updateUI_currentColorChanged() override { heard.push_back("workspace colour"); }

    std::vector<Box> boxes;
    std::vector<bool> viewportUpdates;
    int viewportUIUpdates = 0;
    int toolCancels = 0;
    // Notifications in the order they arrived; shared with test palettes.
    std::vector<std::string> heard;
};
