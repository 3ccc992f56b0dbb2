/*
 * Builds a throwaway home folder, project and application state for each test, then shows a real
 * canvas window whose painted pixels can be compared. Tests add panels first, call showView(), and
 * only then use the settings or paintAndRead(), since both go through the hub that showView()
 * makes. SetUp() replaces process-wide state, namely environment variables, tool settings and the
 * panel manager, and TearDown() puts back or detaches each of them before destroying what it
 * pointed to.
 */
#include "tests/UI/Workspaces/CanvasViewFixture.h"

#include "Core/BrushPreset.h"
#include "Core/ProjectSettings.h"
#include "Core/Tile.h"
#include "UI/Workspaces/QCanvasGLWidget.h"
#include "UI/Workspaces/QCanvasViewWidget.h"
#include "UI/Workspaces/QWindowContainerWidget.h"
#include "UI/Workspaces/WorkspaceGL.h"

#include <QGuiApplication>
#include <QOpenGLContext>
#include <QOpenGLExtraFunctions>
#include <QOpenGLFunctions>
#include <QTest>

#include <cstdlib>
#include <random>

// Fills the half-open rectangle from (x0, y0) up to but not including (x1, y1), so 0, 0, 10, 10
// writes 100 pixels. An empty or reversed range writes none.
std::shared_ptr<Layer> filledLayer(const std::string& label, int x0, int y0, int x1, int y1, uint8_t r, uint8_t g,
                                   uint8_t b, uint8_t a) {
    auto layer = std::make_shared<Layer>(label, LayerType::Bitmap);
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            uint8_t* p = layer->getPixel(x, y, true, true);
            p[0] = r;
            p[1] = g;
            p[2] = b;
            p[3] = a;
        }
    // The pixels were written through raw pointers, so the box is computed once, after the last
    // write.
    layer->generateBoundingBox();
    return layer;
}

namespace {

// Tool settings kept in memory only.
class MemoryToolsSettings : public CanvasToolsSettings {
public:
    void load(const std::string&) override {}
    void save(const std::string&) override {}
};

} // namespace

void CanvasViewFixture::SetUp() {
    std::random_device random;
    // The random suffix keeps test processes running at the same time out of each other's folders.
    tempDir = std::filesystem::temp_directory_path() / ("quarvel-canvasview-" + std::to_string(random()));
    std::filesystem::create_directories(tempDir / "home");
    // A variable that was not set leaves its optional empty, which TearDown() tells apart from one
    // set to an empty string.
    if (const char* home = getenv("HOME"))
        previousHome = home;
    if (const char* configHome = getenv("XDG_CONFIG_HOME"))
        previousConfigHome = configHome;
    // The environment has to change before the workspace or application below is made, so that
    // anything they look up under the home folder lands in tempDir.
    setenv("HOME", (tempDir / "home").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (tempDir / "home").c_str(), 1);
    // Null means that the process has no interface application, and only then does the fixture
    // make its own. Both branches leave application and ws as plain pointers to objects owned
    // elsewhere.
    interfaceWorkspace = makeInterfaceWorkspace();
    if (interfaceWorkspace) {
        application = Application::current();
        ws = interfaceWorkspace->workspace();
    } else {
        app = std::make_unique<TestApplication>();
        testWorkspace = std::make_unique<TestWorkspace>();
        app->setWorkspace(testWorkspace.get());
        application = app.get();
        ws = testWorkspace.get();
    }
    // The shared pointer keeps the earlier settings alive while the in-memory ones take their
    // place.
    previousTools = application->canvasToolsSettings();
    application->canvasToolsSettings() = std::make_shared<MemoryToolsSettings>();
    project = std::make_unique<Project>(256, 256);
    project->setCurrentFilePath((tempDir / "Test.zqp").string());
    std::filesystem::create_directories(tempDir / "Panels");
    // No guides or texts over the canvas: the frames are compared with the bare composite.
    ProjectSettings& ps = *project->settings();
    ps.setShowActionSafeRegion(false);
    ps.setShowPanelDialogue(false);
    ps.setShowPanelAction(false);
    ps.setShowPanelCamera(false);
    manager = std::make_unique<TestPanelManager>(project.get(), nullptr, ws);
    application->setProjectPanelManager(manager.get(), false);
}

// The order matters: the view goes first, then the undo entries, then the manager and project, and
// the workspace and application last, because each was given pointers to the later ones.
void CanvasViewFixture::TearDown() {
    // Null when the test never called showView() or was skipped before the host was made.
    if (host)
        host->hide();
    hub.reset();
    host.reset();
    // In interface mode the queues are emptied while the project still exists, so no undo entry
    // outlives the panels it was recorded for.
    ws->undoQueue().clear();
    ws->redoQueue().clear();
    // Detached before manager.reset(), or the application would be left with a pointer to a
    // destroyed manager.
    application->setProjectPanelManager(nullptr, false);
    application->canvasToolsSettings() = previousTools;
    manager.reset();
    project.reset();
    interfaceWorkspace.reset();
    testWorkspace.reset();
    app.reset();
    for (const auto& [name, value] : {std::pair{"HOME", &previousHome}, {"XDG_CONFIG_HOME", &previousConfigHome}}) {
        if (*value)
            setenv(name, (*value)->c_str(), 1);
        else
            unsetenv(name);
    }
    // The error_code overload reports a failed removal without throwing, so leftovers on disk do
    // not fail the test.
    std::error_code ignored;
    std::filesystem::remove_all(tempDir, ignored);
}

// Replaces whatever layers the new canvas starts with by the given ones, keeping its stage layer
// at the bottom of the stack.
std::shared_ptr<Panel> CanvasViewFixture::addPanel(const std::string& name,
                                                   const std::vector<std::shared_ptr<Layer>>& layers, int w, int h) {
    auto panel = std::make_shared<Panel>(name, w, h, project->defaults());
    project->panels().push_back(panel);
    Canvas* canvas = panel->canvas(true);
    std::shared_ptr<Layer> root = canvas->getRootLayerGroup();
    // Taken before the children are cleared: the shared pointer keeps the layer alive until it is
    // pushed back.
    std::shared_ptr<Layer> stage = canvas->getStageLayer();
    root->children().clear();
    for (const auto& layer : layers)
        root->children().push_back(layer);
    if (stage)
        root->children().push_back(stage);
    // The child list was edited directly, so the parent links and then the canvas's layer order
    // have to be rebuilt from it.
    Layer::updateParents(root);
    canvas->updateLayersOrderFromHierarchy();
    canvas->setCurrentLayer(layers.empty() ? std::string() : layers.front()->uuid(), true);
    // Only the first panel added becomes current; later ones leave the selection alone.
    if (project->panels().size() == 1)
        project->setCurrentPanelUuid(panel->uuid(), false, true);
    return panel;
}

// Each early return sets skipReason for the macro that calls GTEST_SKIP. A wrong window size is
// also recorded as a failure, so it cannot pass as a mere skip.
bool CanvasViewFixture::showView(int width, int height) {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        skipReason = "needs the X display (run under xvfb-run -a)";
        return false;
    }
    host = std::make_unique<QWidget>();
    host->resize(width, height + 47);
    hub = std::make_unique<WorkspaceGL>(5, host.get(), nullptr);
    if (!hub->canvasGLContext() || !hub->canvasGLContext()->isValid() ||
        hub->canvasGLContext()->format().majorVersion() < 3) {
        skipReason = "no OpenGL 3.3 core context";
        return false;
    }
    view = hub->canvasViewWidget();
    gl = view->activeGLWidget();
    host->show();
    // The view is larger than the canvas window it holds: for 400 x 320 it gets 415 x 367, and the
    // loop below waits for the window itself to reach 400 x 320.
    view->setGeometry(0, 0, width + 15, height + 47);
    view->showAll();
    view->updateUI();
    if (!QTest::qWaitForWindowExposed(gl, 5000)) {
        skipReason = "the canvas window was never exposed";
        return false;
    }
    // The canvas window takes its size from the view's layout through the
    // display server, whose configure events can come late and out of date on
    // a busy machine: a round trip to the server delivers every event of the
    // requests made so far. The size must also hold over a second round
    // trip: a layout pass still queued can ask for another one.
    int held = 0;
    const bool settled = QTest::qWaitFor(
        [&] {
            QGuiApplication::sync();
            QCoreApplication::processEvents();
            // Any mismatch starts the count again, so the two matching rounds have to be
            // consecutive.
            held = gl->geometry().size() == QSize(width, height) ? held + 1 : 0;
            return held >= 2;
        },
        10000);
    if (!settled) {
        // Hit tests at set points would land in other cells: say so.
        ADD_FAILURE() << "the canvas window is " << gl->geometry().width() << " x " << gl->geometry().height()
                      << ", not " << width << " x " << height;
        skipReason = "the canvas window never took its size";
        return false;
    }
    gl->resizeGL(gl->geometry().width(), gl->geometry().height());
    return true;
}

CanvasGLSettings& CanvasViewFixture::settings() {
    return hub->glWidgetCanvasGLSettings("Canvas");
}

// Finds the offset by sending the canvas origin through the settings' own transform, so tests
// follow the mapping the view uses. It needs showView() and a current panel first.
void CanvasViewFixture::viewAtZoomOne(int& dx, int& dy) {
    CanvasGLSettings& s = settings();
    s.setFitView(false);
    s.setZoom(1.0f, true);
    s.setRotation(0.0f);
    s.setPan(G3D::Vector2(0, 0));
    std::shared_ptr<Panel> panel = project->currentPanel();
    G3D::Vector2 origin(0.0f, 0.0f);
    s.canvasSpaceToViewportSpace(unsigned(panel->canvas()->width()), unsigned(panel->canvas()->height()), origin);
    dx = int(std::lround(origin.x));
    dy = int(std::lround(origin.y));
}

std::vector<uint8_t> CanvasViewFixture::paintAndRead() {
    // The frame body paints into the back buffer; it is read before any swap.
    QOpenGLContext* ctx = hub->canvasGLContext();
    ctx->makeCurrent(gl);
    gl->paintCoreGL();
    const int w = gl->viewWidth(), h = gl->viewHeight();
    std::vector<uint8_t> bottomUp(size_t(w) * size_t(h) * 4), topDown(bottomUp.size());
    QOpenGLFunctions* f = ctx->functions();
    // Painting may leave another framebuffer bound, and the read has to come from the window's
    // own.
    f->glBindFramebuffer(GL_FRAMEBUFFER, 0);
    f->glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // A single-buffered context has no back buffer to read, so the front one is chosen there.
    ctx->extraFunctions()->glReadBuffer(ctx->format().swapBehavior() == QSurfaceFormat::SingleBuffer ? GL_FRONT
                                                                                                     : GL_BACK);
    f->glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    ctx->doneCurrent();
    const size_t row = size_t(w) * 4;
    // GL returns the bottom row first: with h = 320, output row 0 is copied from row 319.
    for (int y = 0; y < h; ++y)
        std::copy_n(&bottomUp[size_t(h - 1 - y) * row], row, &topDown[size_t(y) * row]);
    return topDown;
}
