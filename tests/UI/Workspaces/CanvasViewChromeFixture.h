#pragma once
// The canvas view of a test workspace with an open project of a few panels,
// for the tests of the view toolbar, the options menu and the mini map. They
// never paint the GL window, so they run offscreen as well as on a display.

#include "MenuTestSupport.h"

#include "App/App/ProjectPanelManager.h"
#include "Core/Panel.h"
#include "Core/Project.h"
#include "UI/Workspaces/QCanvasGLWidget.h"
#include "UI/Workspaces/QCanvasViewWidget.h"
#include "UI/Workspaces/WorkspaceGL.h"
#include "Viewport/CanvasGLSettings.h"

#include <gtest/gtest.h>

class CanvasViewChromeFixture : public ::testing::Test, protected menutest::MenuFixture {
protected:
    // A project of panelCount panels shown in the canvas viewport.
    bool openCanvas(int panelCount) {
        if (!newProject())
            return false;
        ProjectPanelManager* manager = g_customApplication->projectPanelManager();
        Project* project = g_customApplication->project();
        while (int(project->panelCount()) < panelCount)
            manager->newPanel(project->panels().back()->uuid(), PanelIncrementPanel, "", false);
        workspace.QWorkspaceWidget::setViewportMode(ViewportModeCanvas);
        return workspace.gl() && workspace.gl()->canvasViewWidget();
    }
    QCanvasViewWidget* view() { return workspace.gl()->canvasViewWidget(); }
    QCanvasGLWidget* glWindow() { return view()->activeGLWidget(); }
    CanvasGLSettings& settings() {
        return workspace.gl()->glWidgetCanvasGLSettings(g_customApplication->currentWorkspaceUI());
    }
    Project* project() { return g_customApplication->project(); }
};

#define QUARVEL_REQUIRE_CANVAS(count)                                                                                  \
    do {                                                                                                               \
        ASSERT_TRUE(openCanvas(count));                                                                                \
    } while (0)
