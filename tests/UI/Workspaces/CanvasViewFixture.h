#pragma once
// A canvas view on a real panel for the GL widget tests: a test application
// and workspace, a project of panels in memory, the workspace GL hub with
// its canvas view shown in a top-level widget on the X display, and helpers
// that paint a frame and read the window back. Without a display or GL 3.3
// the tests skip.

#include "App/App/ProjectPanelManager.h"
#include "Core/Canvas.h"
#include "Core/CanvasToolsSettings.h"
#include "Core/Layer.h"
#include "Core/Panel.h"
#include "Core/Project.h"
#include "UI/Workspaces/WorkspaceGL.h"
#include "tests/Support/TestApplication.h"
#include "tests/Support/TestPanelManager.h"
#include "tests/Support/TestWorkspace.h"

#include <gtest/gtest.h>

#include <optional>

#include <QWidget>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

class CanvasGLSettings;
class QCanvasGLWidget;
class QCanvasViewWidget;

// The interface's own workspace widget when the test runs inside the
// interface's application object (QuarvelQtTests), made by
// CanvasViewFixtureWorkspace.cpp; null otherwise.
class InterfaceWorkspace {
public:
    virtual ~InterfaceWorkspace() = default;
    virtual Workspace* workspace() = 0;
};
std::unique_ptr<InterfaceWorkspace> makeInterfaceWorkspace();

class CanvasViewFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A panel of w x h with the given root layers (top first) and its canvas loaded.
    std::shared_ptr<Panel> addPanel(const std::string& name, const std::vector<std::shared_ptr<Layer>>& layers,
                                    int w = 256, int h = 256);
    // Makes the hub and shows the view at view size; false (and a skip
    // reason) without a display or GL.
    bool showView(int width = 400, int height = 320);
    // Paints one frame and returns the window's pixels, rows top first, RGBA.
    std::vector<uint8_t> paintAndRead();
    CanvasGLSettings& settings();
    // Zoom 1, no rotation, the canvas centred: canvas pixel (x, y) is at view
    // pixel (x + dx, y + dy).
    void viewAtZoomOne(int& dx, int& dy);

    std::filesystem::path tempDir;
    // The home and settings folders before the test's own, put back at the
    // end: later tests of the process save the settings there.
    std::optional<std::string> previousHome, previousConfigHome;
    // A test application and workspace, unless the process already has the
    // interface's application object, whose workspace widget is used then.
    std::unique_ptr<TestApplication> app;
    std::unique_ptr<TestWorkspace> testWorkspace;
    std::unique_ptr<InterfaceWorkspace> interfaceWorkspace;
    Application* application = nullptr;
    Workspace* ws = nullptr;
    std::shared_ptr<CanvasToolsSettings> previousTools;
    std::unique_ptr<Project> project;
    std::unique_ptr<TestPanelManager> manager;
    std::unique_ptr<QWidget> host;
    std::unique_ptr<WorkspaceGL> hub;
    QCanvasViewWidget* view = nullptr;
    QCanvasGLWidget* gl = nullptr;
    std::string skipReason;
};

std::shared_ptr<Layer> filledLayer(const std::string& label, int x0, int y0, int x1, int y1, uint8_t r, uint8_t g,
                                   uint8_t b, uint8_t a);

#define QUARVEL_REQUIRE_CANVAS_VIEW(...)                                                                               \
    do {                                                                                                               \
        if (!showView(__VA_ARGS__))                                                                                    \
            GTEST_SKIP() << skipReason;                                                                                \
    } while (0)
