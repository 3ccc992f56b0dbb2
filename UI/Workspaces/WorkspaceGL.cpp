#include "UI/Workspaces/WorkspaceGL.h"

#include "App/App/Application.h"
#include "App/App/Preferences/ApplicationPreferences.h"
#include "App/App/Preferences/CanvasPreferences.h"
#include "App/App/ProjectPanelManager.h"
#include "Base/GL/RenderDevice.h"
#include "Base/GL/StageRenderDevice.h"
#include "Base/Rect2D.h"
#include "Base/System.h"
#include "Core/Canvas.h"
#include "Core/Layer.h"
#include "Core/Log.h"
#include "Core/Panel.h"
#include "Core/Project.h"
#include "Core/ProjectSettings.h"
#include "Core/SimpleImage.h"
#include "UI/Workspaces/QCanvasGLWidget.h"
#include "UI/Workspaces/QCanvasViewWidget.h"
#include "Viewport/CanvasGLLayersSettings.h"
#include "Viewport/DrawGL2FastRect2D.h"
#include "Viewport/DrawGLCanvas.h"
#include "Viewport/DrawGLLayer.h"
#include "Viewport/GenerateGLCanvasTileTextures.h"

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QOpenGLFunctions_3_3_Core>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Slots of the compositor's layer buffers.
constexpr int kCompositorCapacity = 1028;

const CanvasPreferences* canvasPreferences() {
    Application* app = Application::current();
    const ApplicationPreferences* prefs = app ? app->preferences() : nullptr;
    return prefs ? prefs->canvas().get() : nullptr;
}

} // namespace

WorkspaceGLContextScope::WorkspaceGLContextScope(QOpenGLContext* context, QSurface* surface) : m_context(context) {
    m_previous = QOpenGLContext::currentContext();
    m_previousSurface = m_previous ? m_previous->surface() : nullptr;
    if (!context || !surface)
        return;
    if (m_previous == context && m_previousSurface == surface) {
        m_current = true;
        return;
    }
    m_current = context->makeCurrent(surface);
}

WorkspaceGLContextScope::~WorkspaceGLContextScope() {
    if (!m_context)
        return;
    if (m_previous && m_previousSurface) {
        if (QOpenGLContext::currentContext() != m_previous || m_previous->surface() != m_previousSurface)
            m_previous->makeCurrent(m_previousSurface);
    } else if (m_current) {
        m_context->doneCurrent();
    }
}

QSurfaceFormat WorkspaceGL::canvasSurfaceFormat(int antialiasing, int doubleBuffer, int gpuType) {
    QSurfaceFormat format;
    switch (antialiasing) {
    case 0:
        format.setSamples(0);
        break;
    case 1:
        format.setSamples(2);
        break;
    case 2:
        format.setSamples(4);
        break;
    case 3:
        format.setSamples(8);
        break;
    default:
        break;
    }
    format.setVersion(3, 3);
    format.setProfile(QSurfaceFormat::CoreProfile);
    std::ostream& log = logStream();
    if (doubleBuffer == 1) {
        log << "canvasDoubleBuffer: "
            << "Off -"
            << "SingleBuffer"
            << "\n";
        format.setSwapBehavior(QSurfaceFormat::SingleBuffer);
    } else if (doubleBuffer == 2) {
        log << "canvasDoubleBuffer: "
            << "On -"
            << "DoubleBuffer"
            << "\n";
        format.setSwapBehavior(QSurfaceFormat::DoubleBuffer);
    } else if (doubleBuffer == 0) {
        struct Row {
            const char* head;
            const char* family;
            const char* buffering;
            bool single;
        };
        static const Row rows[] = {{"canvasBuffer: ", "WinIntel -", "SingleBuffer", true},
                                   {"canvasBuffer ", "WinNvidia -", "SingleBuffer", true},
                                   {"canvasBuffer ", "WinNvidiaOptimus -", "DoubleBuffer.", false},
                                   {"canvasBuffer: ", "WinAMD -", "DoubleBuffer", false},
                                   {"canvasBuffer: ", "macOS -", "SingleBuffer", true},
                                   {"canvasBuffer: ", "Unknown -", "DoubleBuffer", false}};
        const Row& r = rows[(gpuType >= 0 && gpuType <= 4) ? gpuType : 5];
        log << r.head << r.family << r.buffering << "\n";
        format.setSwapBehavior(r.single ? QSurfaceFormat::SingleBuffer : QSurfaceFormat::DoubleBuffer);
    }
    format.setSwapInterval(0);
    format.setRedBufferSize(8);
    format.setGreenBufferSize(8);
    format.setBlueBufferSize(8);
    format.setAlphaBufferSize(0);
    format.setDepthBufferSize(0);
    format.setStencilBufferSize(0);
    return format;
}

QSurfaceFormat WorkspaceGL::stageSurfaceFormat() {
    QSurfaceFormat format = QSurfaceFormat::defaultFormat();
    format.setRenderableType(QSurfaceFormat::OpenGL);
    format.setProfile(QSurfaceFormat::CompatibilityProfile);
    format.setSwapBehavior(QSurfaceFormat::DefaultSwapBehavior);
    format.setSwapInterval(0);
    format.setVersion(2, 1);
    format.setOption(QSurfaceFormat::DeprecatedFunctions, true);
    format.setSamples(0);
    format.setRedBufferSize(8);
    format.setGreenBufferSize(8);
    format.setBlueBufferSize(8);
    format.setAlphaBufferSize(0);
    format.setDepthBufferSize(24);
    format.setStencilBufferSize(8);
    return format;
}

void WorkspaceGL::previewDimensions(int W, int H, float previewSize, int previewUnits, int& pw, int& ph) {
    pw = ph = 0;
    if (W <= 0 || H <= 0)
        return;
    const int L = previewUnits == 0 ? int(std::floor(previewSize))
                                    : int(std::floor(previewSize / 100.0f * float(std::max(W, H))));
    if (W > H) {
        pw = L;
        ph = int(float(L) * float(H) / float(W));
    } else {
        ph = L;
        pw = int(float(L) * float(W) / float(H));
    }
}

WorkspaceGL::WorkspaceGL(int gpuType, QWidget* parent, QWorkspaceWidget* workspace)
    : m_workspace(workspace), m_gpuType(gpuType) {
    m_canvasRenderer = std::make_shared<DrawGLCanvas>();
    m_tileTextures = std::make_shared<GenerateGLCanvasTileTextures>(kCompositorCapacity);
    m_rect2 = std::make_unique<DrawGL2FastRect2D>("unlit2.*");
    m_layerDrawer = std::make_unique<DrawGLLayer>();
    logStream() << "WorkspaceGL::WorkspaceGL " << gpuType << "\n";

    const CanvasPreferences* prefs = canvasPreferences();
    const bool vsync = prefs ? prefs->VSync() : true;

    m_stageContext = std::make_unique<QOpenGLContext>();
    m_stageContext->setFormat(stageSurfaceFormat());
    logStream() << "A stageGLContextValid: " << (m_stageContext->create() ? 1 : 0) << "\n";
    m_stageRenderDevice = std::make_shared<G3D::RenderDevice>();
    m_stageOffscreen = std::make_unique<QOffscreenSurface>();
    m_stageOffscreen->setFormat(m_stageContext->format());
    m_stageOffscreen->create();

    m_canvasContext = std::make_unique<QOpenGLContext>();
    m_canvasContext->setFormat(
        canvasSurfaceFormat(prefs ? int(prefs->antialiasing()) : 0, prefs ? int(prefs->doubleBuffer()) : 0, gpuType));
    logStream() << "canvasGLContextValid: " << (m_canvasContext->create() ? 1 : 0) << "\n";
    m_canvasOffscreen = std::make_unique<QOffscreenSurface>();
    m_canvasOffscreen->setFormat(m_canvasContext->format());
    m_canvasOffscreen->create();

    m_canvasViewWidget = new QCanvasViewWidget(workspace, m_canvasContext.get(), parent);
    m_canvasViewWidget->activeGLWidget()->setHub(this);
    m_canvasViewWidget->setSwapInterval(vsync ? VerticalSyncronization : NoVerticalSyncronization);
    m_canvasViewWidget->hide();
}

WorkspaceGL::~WorkspaceGL() {
    logStream() << "WorkspaceGL::~WorkspaceGL \n";
    cleanup();
    if (m_canvasViewWidget) {
        m_canvasViewWidget->closeAll();
        delete m_canvasViewWidget;
        m_canvasViewWidget = nullptr;
    }
    m_stageRenderDevice.reset();
}

QSurface* WorkspaceGL::canvasSurface() const {
    if (m_canvasViewWidget && m_canvasViewWidget->activeGLWidget() && m_canvasViewWidget->activeGLWidget()->handle())
        return m_canvasViewWidget->activeGLWidget();
    return m_canvasOffscreen && m_canvasOffscreen->isValid() ? m_canvasOffscreen.get() : nullptr;
}

QSurface* WorkspaceGL::stageSurface() const {
    return m_stageOffscreen && m_stageOffscreen->isValid() ? m_stageOffscreen.get() : nullptr;
}

bool WorkspaceGL::makeCanvasCurrent(std::unique_ptr<WorkspaceGLContextScope>& scope) {
    scope = std::make_unique<WorkspaceGLContextScope>(m_canvasContext.get(), canvasSurface());
    return scope->current();
}

CanvasGLSettings& WorkspaceGL::glWidgetCanvasGLSettings(const std::string& name) {
    auto it = m_canvasSettings.find(name);
    if (it == m_canvasSettings.end()) {
        CanvasGLSettings settings;
        settings.setFitView(true);
        it = m_canvasSettings.emplace(name, settings).first;
        logStream() << "WorkspaceGL::glWidgetCanvasGLSettings NEW: \"" << name << "\".\n";
    }
    return it->second;
}

void WorkspaceGL::setDrawOverlaysDirty(bool dirty) {
    if (m_canvasViewWidget && m_canvasViewWidget->activeGLWidget())
        m_canvasViewWidget->activeGLWidget()->setDrawOverlaysDirty(dirty);
}

bool WorkspaceGL::generatePanelPreview(std::shared_ptr<Panel> panel, bool rebuild) {
    if (!panel)
        return false;
    logStream() << "QWorkspaceWidget::generatePanelPreview " << panel->name() << "\n";
    Application* app = Application::current();
    Project* project = app ? app->project() : nullptr;
    Canvas* canvas = panel->canvas(true);
    if (!canvas || !project || !m_canvasViewWidget || !m_canvasContext || !m_canvasRenderer || !m_tileTextures)
        return false;
    const int W = canvas->width(), H = canvas->height();
    int pw = 0, ph = 0;
    previewDimensions(W, H, project->previewSize(), int(project->previewUnits()), pw, ph);
    if (pw <= 0 || ph <= 0)
        return false;

    CanvasGLSettings& temp = m_tempCanvasSettings;
    temp.resetSettings();
    temp.setShowGrids(false);
    temp.setShowOnionPrev(false);
    temp.setShowOnionNext(false);
    temp.setShowLightBox(false);
    temp.setFitView(false);
    // The view is exactly the preview: the canvas fills it at pw / W.
    temp.setWidth(pw);
    temp.setHeight(ph);
    temp.setViewSizeX(pw);
    temp.setViewSizeY(ph);
    temp.setZoom(float(pw) / float(W), false);

    std::unique_ptr<WorkspaceGLContextScope> scope;
    if (!makeCanvasCurrent(scope))
        return false;
    QCanvasGLWidget* view = m_canvasViewWidget->activeGLWidget();
    G3D::Core::RenderDevice* device = view ? view->renderDevice() : nullptr;
    if (!device)
        return false;
    if (!device->initialized())
        device->initGL();
    QOpenGLFunctions_3_3_Core* gl = device->gl();
    if (!gl)
        return false;

    const CanvasGLSettings& live = glWidgetCanvasGLSettings("Canvas");
    const bool rebuilt = rebuild || live.showLightBox() || live.showOnionPrev() || live.showOnionNext();
    if (rebuilt) {
        m_tileTextures->setNeedsRebuild();
        m_tileTextures->addToQueue(canvas, true);
    }
    CanvasGLLayersSettings layers(true);
    layers.setCanvas(canvas, CanvasGLLayersSettings::LightBoxOff, false, canvas->getCurrentLayerUuid());
    const G3D::Color3 background = project->settings()->canvasBackgroundColor();
    m_tileTextures->setBackgroundColors(background, G3D::Color4(background, 1.0f));
    m_tileTextures->updateDrawQueue(layers, temp);
    G3D::Rect2D area;
    if (m_tileTextures->generateDrawTextures(layers, temp, area, device))
        m_canvasRenderer->expandUpdateCanvasArea(area);

    if (!m_previewBuffer)
        m_previewBuffer = std::make_unique<OpenGLOffscreenTextureBuffer>();
    if (m_previewBuffer->empty() || m_previewBuffer->width() != pw || m_previewBuffer->height() != ph) {
        if (!m_previewBuffer->empty())
            m_previewBuffer->remove();
        m_previewBuffer->create(pw, ph, OpenGLOffscreenBuffer::DefaultPixels, OpenGLOffscreenBuffer::RGBA8, true);
    }
    m_previewBuffer->bind(OpenGLOffscreenBuffer::ReadDraw);
    gl->glViewport(0, 0, pw, ph);
    gl->glClearColor(background.r, background.g, background.b, 1.0f);
    gl->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    device->push2D(G3D::Rect2D::xywh(0, 0, float(pw), float(ph)), ph);
    G3D::Matrix4 toView;
    temp.generateTransformMatrix(unsigned(W), unsigned(H), toView);
    const G3D::Matrix4 savedObject = device->objectToWorldMatrix();
    device->setObjectToWorldMatrix(toView);
    gl->glEnable(GL_BLEND);
    gl->glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    m_canvasRenderer->setNeedsRefresh();
    m_canvasRenderer->drawCanvasAreas(temp, W, H, m_tileTextures->glTiles(), device);
    Application* a = Application::current();
    if (a && a->preferences() && a->preferences()->strictGLFinish())
        gl->glFinish();
    const size_t rowBytes = size_t(pw) * 4;
    unsigned char* pixels = static_cast<unsigned char*>(G3D::System::malloc(rowBytes * size_t(ph)));
    std::vector<unsigned char> bottomUp(rowBytes * size_t(ph));
    gl->glPixelStorei(GL_PACK_ALIGNMENT, 1);
    gl->glReadPixels(0, 0, pw, ph, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    // GL rows come bottom first; the image is stored top row first.
    for (int y = 0; y < ph; ++y)
        std::memcpy(pixels + size_t(y) * rowBytes, bottomUp.data() + size_t(ph - 1 - y) * rowBytes, rowBytes);
    device->setObjectToWorldMatrix(savedObject);
    device->pop2D();
    m_previewBuffer->unbind();
    // The live view shows its own onion skins and light box again.
    if (rebuilt)
        m_tileTextures->setNeedsRebuild();
    m_canvasRenderer->setNeedsRefresh();
    scope.reset();

    SimpleImage image(pixels, rowBytes * size_t(ph), pw, ph, false);
    std::shared_ptr<SimpleImage> jpeg = image.compressJPEG(90);
    if (!jpeg || !jpeg->data || jpeg->size == 0)
        return false;
    panel->setPreviewImageCompressed(jpeg);
    return true;
}

void WorkspaceGL::clearCanvasStageOverlays() {
    WorkspaceGLContextScope scope(m_stageContext.get(), stageSurface());
    if (!scope.current())
        return;
    QOpenGLFunctions* f = m_stageContext->functions();
    for (unsigned* t : {&m_belowTexture, &m_aboveTexture}) {
        if (*t)
            f->glDeleteTextures(1, t);
        *t = 0;
    }
}

void WorkspaceGL::generateCanvasStageOverlays(std::shared_ptr<Panel> panel, int width, int height) {
    clearCanvasStageOverlays();
    if (!panel || width <= 0 || height <= 0)
        return;
    Application* app = Application::current();
    if (app && app->projectPanelManager()) {
        std::string error;
        app->projectPanelManager()->loadPanel(panel->uuid(), true, false, error);
    }
    Canvas* canvas = panel->canvas();
    if (!canvas)
        return;
    std::vector<std::shared_ptr<Layer>> below, above;
    const std::shared_ptr<Layer> stage = canvas->getStageLayer();
    bool afterStage = false;
    const LayerList& layers = canvas->getLayers();
    // The flat list runs top first; the walk goes bottom first.
    for (auto it = layers.rbegin(); it != layers.rend(); ++it) {
        const std::shared_ptr<Layer>& layer = *it;
        if (layer == stage) {
            afterStage = true;
            continue;
        }
        if (!layer->worldVisible() || layer->worldOpacity() <= 0.0f)
            continue;
        (afterStage ? above : below).push_back(layer);
    }
    logStream() << "QWorkspaceWidget::generateCanvasStageOverlays " << panel->name() << " below: " << below.size()
                << " above: " << above.size() << "\n";
    const G3D::Rect2D rect = G3D::Rect2D::xywh(0, 0, float(width), float(height));
    auto flatten = [&](const std::vector<std::shared_ptr<Layer>>& group) -> std::unique_ptr<SimpleImage> {
        if (group.empty())
            return nullptr;
        auto flat = std::make_shared<Layer>("flatten");
        for (const auto& layer : group)
            flat->compositeLayer(layer, rect, false, layer->worldOpacity(), layer->blendType());
        auto image = std::make_unique<SimpleImage>();
        flat->copyToImage(rect, image.get());
        return image;
    };
    std::unique_ptr<SimpleImage> belowImage = flatten(below), aboveImage = flatten(above);
    WorkspaceGLContextScope scope(m_stageContext.get(), stageSurface());
    if (!scope.current())
        return;
    QOpenGLFunctions* f = m_stageContext->functions();
    auto upload = [&](const SimpleImage* image, unsigned& texture) {
        if (!image || !image->data || image->width < width || image->height < height)
            return;
        f->glGenTextures(1, &texture);
        f->glBindTexture(GL_TEXTURE_2D, texture);
        f->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        f->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        f->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        f->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        f->glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        // Rows of the copy may be wider than the overlay.
        std::vector<unsigned char> rows(size_t(width) * size_t(height) * 4);
        for (int y = 0; y < height; ++y)
            std::memcpy(rows.data() + size_t(y) * size_t(width) * 4, image->data + size_t(y) * size_t(image->width) * 4,
                        size_t(width) * 4);
        f->glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
        f->glBindTexture(GL_TEXTURE_2D, 0);
    };
    upload(belowImage.get(), m_belowTexture);
    upload(aboveImage.get(), m_aboveTexture);
}

void WorkspaceGL::cleanup() {
    std::unique_ptr<WorkspaceGLContextScope> scope;
    if (makeCanvasCurrent(scope)) {
        if (m_previewBuffer) {
            if (!m_previewBuffer->empty())
                m_previewBuffer->remove();
            m_previewBuffer.reset();
        }
        if (m_canvasRenderer)
            m_canvasRenderer->deleteGL();
        for (auto& r : m_splitRenderers)
            r.second->deleteGL();
        if (m_tileTextures)
            m_tileTextures->deleteGL();
        for (auto& t : m_splitTileTextures)
            t.second->deleteGL();
        m_layerDrawer->deleteGL();
        scope.reset();
        if (m_canvasViewWidget && m_canvasViewWidget->activeGLWidget())
            m_canvasViewWidget->activeGLWidget()->deleteGL();
    }
    clearCanvasStageOverlays();
    for (auto& s : m_canvasSettings) {
        s.second.resetSettings();
        s.second.setFitView(true);
    }
    m_stageCanvasSettings.resetSettings();
    m_tempCanvasSettings.resetSettings();
    m_tempStageSettings.resetSettings();
}
