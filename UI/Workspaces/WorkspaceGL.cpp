/*
 * Owns the workspace's two GL contexts, one for the canvas and one for the stage, and does the
 * drawing that ends in images or queries: panel previews, overlays of the layers around the stage,
 * stage renders and stage picking. Each job makes its context current through a
 * WorkspaceGLContextScope and gives up when that fails. Stage jobs share renderer and device with
 * the stage views, so sizes and buffers are swapped in and put back. For a stage layer,
 * renderStage fills colour and coverage buffers, generateStageLayer writes them into the layer's
 * tiles, and the workspace then refreshes the previews.
 */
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
#include "UI/Workspaces/QStageGLWidget.h"
#include "UI/Workspaces/QStageViewWidget.h"
#include "UI/Workspaces/QWorkspaceWidget.h"
#include "UI/Workspaces/WorkspaceCurrentSettings.h"
#include "Viewport/CanvasGLLayersSettings.h"
#include "Viewport/DrawGL2FastRect2D.h"
#include "Viewport/DrawGLCanvas.h"
#include "Viewport/DrawGLLayer.h"
#include "Viewport/GenerateGLCanvasTileTextures.h"
#include "App/App/Preferences/StagePreferences.h"
#include "Base/GL/StageAmbientOcclusion.h"
#include "Base/GL/StageFilm.h"
#include "Base/GL/StageFramebuffer.h"
#include "Base/GL/StageGBuffer.h"
#include "Base/GL/StageSurface.h"
#include "Base/GL/StageTexture.h"
#include "Base/Scene.h"
#include "Core/Stage.h"
#include "Core/StageEntryCamera.h"
#include "UI/Stage/StageLumbrelApp.h"
#include "UI/Stage/SelectionManipulator.h"
#include "UI/Stage/StageEditView.h"
#include "UI/Stage/StageRenderView.h"
#include "UI/Workspaces/QWorkspaceWidget.h"

#include <QOpenGLFunctions_2_1>

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QOpenGLFunctions_3_3_Core>

#include <algorithm>
#include <cmath>
#include <cstring>

// A null context, a null surface or a failed makeCurrent leaves current() false. The object exists
// all the same, so callers have to test current() before their first GL call.
WorkspaceGLContextScope::WorkspaceGLContextScope(QGLContextPlus* context, QSurface* surface)
    : m_context(context), m_surface(surface) {
    m_current = context && surface && context->makeCurrent(surface);
}

// Releases the context only if this scope made it current. It does not note what was current
// before, so code that goes on with GL after an inner scope has ended must make its own context
// current again.
WorkspaceGLContextScope::~WorkspaceGLContextScope() {
    if (m_current)
        m_context->doneCurrent(m_surface);
}

// Asks for a 3.3 core context without alpha, depth or stencil, since the canvas is drawn flat.
// Codes outside the known ranges are no error: an unknown antialiasing code leaves the sample
// count unset, and an unknown doubleBuffer code leaves the swap behaviour unset.
QSurfaceFormat WorkspaceGL::canvasSurfaceFormat(int antialiasing, int doubleBuffer, int gpuType) {
    QSurfaceFormat format;
    // The code is an index, not a sample count: 0, 1, 2 and 3 ask for 0, 2, 4 and 8 samples.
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
        // doubleBuffer 0 lets the graphics hardware decide. Codes 0 to 4 pick their own row and
        // any other value the last one: gpuType 1 gives a single buffer, gpuType 9 falls to
        // "Unknown" and a double buffer.
        const Row& r = rows[(gpuType >= 0 && gpuType <= 4) ? gpuType : 5];
        log << r.head << r.family << r.buffering << "\n";
        format.setSwapBehavior(r.single ? QSurfaceFormat::SingleBuffer : QSurfaceFormat::DoubleBuffer);
    }
    // No waiting for the display by default; the constructor applies the VSync preference to the
    // view widgets instead.
    format.setSwapInterval(0);
    format.setRedBufferSize(8);
    format.setGreenBufferSize(8);
    format.setBlueBufferSize(8);
    format.setAlphaBufferSize(0);
    format.setDepthBufferSize(0);
    format.setStencilBufferSize(0);
    return format;
}

// Asks for a 2.1 compatibility context with deprecated functions, as the stage code draws through
// QOpenGLFunctions_2_1. It starts from the application's default format, so options not named here
// keep the application's values, unlike the canvas format, which starts blank.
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

// The longer side gets the length L, the shorter one follows the canvas ratio. Units 0 take
// previewSize as pixels, other units as a percentage of the longer side: 25 on a 3000 x 2000
// canvas gives 750 x 500. An empty canvas gives 0 x 0, which callers treat as nothing to draw.
void WorkspaceGL::previewDimensions(int W, int H, float previewSize, int previewUnits, int& pw, int& ph) {
    pw = ph = 0;
    if (W <= 0 || H <= 0)
        return;
    const int L = previewUnits == 0 ? int(std::floor(previewSize))
                                    : int(std::floor(previewSize / 100.0f * float(std::max(W, H))));
    if (W > H) {
        pw = L;
        // The cast cuts the fraction off: 3000 x 2000 at 256 pixels gives 256 x 170, from 170.67.
        // A very long canvas can come out as 0 here, for example 10000 x 10 at 256.
        ph = int(float(L) * float(H) / float(W));
    } else {
        ph = L;
        pw = int(float(L) * float(W) / float(H));
    }
}

// Makes the preview on the processor, without GL, for a canvas that shows at most one plain bitmap
// layer over the background. Null means that the canvas is not that simple, or the size is zero or
// memory ran short. It has to follow the GL drawing step by step, so a change in the compositor's
// colours or filtering needs its counterpart here.
std::shared_ptr<SimpleImage> WorkspaceGL::plainCanvasPreview(const Canvas& canvas, const G3D::Color3& background,
                                                             float previewSize, int previewUnits) {
    const int W = canvas.width(), H = canvas.height();
    int pw = 0, ph = 0;
    previewDimensions(W, H, previewSize, previewUnits, pw, ph);
    if (pw <= 0 || ph <= 0)
        return nullptr;
    std::shared_ptr<Layer> shown;
    // Layers without tiles draw nothing and are passed over. A second layer with tiles ends the
    // attempt, as blending layers with each other is left to the GL road.
    for (int i = 0; i < canvas.layerCount(); ++i) {
        std::shared_ptr<Layer> layer = canvas.getLayer(i);
        if (!layer || layer->tileCount() == 0)
            continue;
        if (shown)
            return nullptr;
        shown = layer;
    }
    // The stage layer is asked for separately and counts as a second layer when it holds tiles,
    // unless it is the one already found.
    if (const std::shared_ptr<Layer> stage = canvas.getStageLayer(); stage && stage != shown && stage->tileCount() > 0)
        return nullptr;
    // A hidden layer also returns null here, although its preview would be bare background. With
    // no layer found at all the function goes on and gives the background alone.
    if (shown && (shown->type() != LayerType::Bitmap || !shown->visible() ||
                  shown->blendType() != LayerBlendType::Normal))
        return nullptr;

    // The tiles as the compositor uploads them: the background, the layer
    // over it, the exterior colour (the background, opaque) past the page.
    constexpr int T = Tile::kSize;
    using Compositor = GenerateGLCanvasTileTextures;
    const uint8_t inside[4] = {Compositor::backgroundByte(background.r), Compositor::backgroundByte(background.g),
                               Compositor::backgroundByte(background.b), 255};
    const uint8_t outside[4] = {Compositor::exteriorByte(background.r), Compositor::exteriorByte(background.g),
                                Compositor::exteriorByte(background.b), 255};
    auto composite = std::make_shared<Layer>("composite", LayerType::Bitmap);
    if (shown) {
        for (const auto& [key, tile] : shown->tiles()) {
            // A tile skipped here leaves a hole in the composite, and the hole shows the
            // background that the image is filled with further down.
            if (!tile || !tile->pixels || tile->empty || tile->size != T)
                continue;
            auto made = std::make_shared<Tile>(T, Tile::keyX(key), Tile::keyY(key));
            if (!made->pixels)
                return nullptr;
            // The tile starts as opaque background, so that compositing a half transparent layer
            // over it ends in opaque pixels. The sampling below relies on that when it writes
            // alpha 255.
            for (int p = 0; p < T * T; ++p)
                std::memcpy(made->pixels + size_t(p) * 4, inside, 4);
            made->empty = false;
            composite->tiles()[key] = made;
        }
        composite->compositeLayer(shown, false, shown->opacity(), LayerBlendType::Normal);
        // Texels past the page are overwritten after compositing, so layer pixels beyond the edge
        // cannot bleed in when the filter reads one texel too far. On a page T + 10 wide, texels 0
        // to 9 of the second tile stay and those from 10 on turn to the exterior colour.
        for (auto& [key, tile] : composite->tiles()) {
            const int x0 = Tile::keyX(key) * T, y0 = Tile::keyY(key) * T;
            for (int y = 0; y < T; ++y)
                for (int x = 0; x < T; ++x)
                    if (x0 + x < 0 || y0 + y < 0 || x0 + x >= W || y0 + y >= H)
                        std::memcpy(tile->pixels + Tile::pixelOffset(x0 + x, y0 + y), outside, 4);
        }
    }

    // The view of the GL road: the canvas at pw / W about the view's centre.
    CanvasGLSettings view;
    view.resetSettings();
    view.setFitView(false);
    view.setWidth(pw);
    view.setHeight(ph);
    view.setViewSizeX(pw);
    view.setViewSizeY(ph);
    // The zoom comes from the width alone. At 256 x 170 for a 3000 x 2000 canvas the page is
    // 170.67 rows high, so its edges are cut by a fraction of a row.
    const float zoom = float(pw) / float(W);
    view.setZoom(zoom, false);
    G3D::Matrix4 toView;
    view.generateTransformMatrix(unsigned(W), unsigned(H), toView);
    // No rotation: each axis maps on its own.
    const double sx = toView[0][0], tx = toView[0][3];
    const double sy = toView[1][1], ty = toView[1][3];
    // The sampling treats x and y apart, which is right only without rotation or shear. Writing
    // the scale test as !(abs > 0) rejects a NaN as well as zero, either of which would spoil the
    // division in axis.
    if (toView[0][1] != 0.0f || toView[1][0] != 0.0f || !(std::abs(sx) > 0.0) || !(std::abs(sy) > 0.0))
        return nullptr;
    const bool nearest = zoom >= DrawGLCanvas::kNearestNeighbourZoom;

    // Where a view column or row samples its tile: the tile, the texels and
    // the weight of the second; the tile is -1 off the page.
    struct Axis {
        int tile = -1;
        int first = 0;
        int second = 0;
        double weight = 0.0;
    };
    // Precomputes for one axis where each view pixel reads, so the pixel loop needs no divisions.
    // With scale 0.5 and offset 0, view pixel 0 has its centre at canvas position 1.0. Half a
    // texel less is 0.5, so texels 0 and 1 are mixed with weight 0.5 each.
    auto axis = [&](int count, double scale, double offset, int size) {
        std::vector<Axis> samples(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i) {
            // The fragment's centre back in canvas space.
            const double at = (i + 0.5 - offset) / scale;
            // Positions off the page keep tile -1, which the span and row loops skip, so the
            // background stays there.
            if (at < 0.0 || at >= size)
                continue;
            Axis& a = samples[size_t(i)];
            a.tile = int(std::floor(at / T));
            const double within = at - double(a.tile) * T;
            if (nearest) {
                a.first = a.second = std::clamp(int(std::floor(within)), 0, T - 1);
                continue;
            }
            const double from = within - 0.5;
            // Both texels are clamped to the same tile, as a texture with clamped edges would do.
            // At 0.2 into a tile, low is -1 and the weight 0.7, but both indices become 0, so the
            // edge texel is taken unmixed instead of one from the neighbouring tile.
            const int low = int(std::floor(from));
            a.weight = from - low;
            a.first = std::clamp(low, 0, T - 1);
            a.second = std::clamp(low + 1, 0, T - 1);
        }
        return samples;
    };
    const std::vector<Axis> columns = axis(pw, sx, tx, W);
    const std::vector<Axis> rows = axis(ph, sy, ty, H);

    auto image = std::make_shared<SimpleImage>(pw, ph, 4);
    if (!image->data)
        return nullptr;
    const TileMap& tiles = composite->tiles();
    // The background first, row 0 by pixel and the others copied from it;
    // then, for each tile row, the tiles by tile column are looked up once
    // and only the view columns over a tile are sampled: most of a preview
    // is background.
    for (int i = 0; i < pw; ++i)
        std::memcpy(image->data + size_t(i) * 4, inside, 4);
    const size_t rowBytes = size_t(pw) * 4;
    for (int j = 1; j < ph; ++j)
        std::memcpy(image->data + size_t(j) * rowBytes, image->data, rowBytes);
    // The view columns of each tile column, [begin, end): the columns run
    // across the page in order.
    struct Span {
        int begin = 0;
        int end = 0;
    };
    std::vector<Span> spans;
    for (int i = 0; i < pw; ++i) {
        const int t = columns[size_t(i)].tile;
        if (t < 0)
            continue;
        // At a small zoom whole tile columns can fall between two view columns. If column 0 hits
        // tile 0 and column 1 hits tile 2, the resize adds spans 1 and 2 as {1, 1}: span 2 then
        // becomes [1, 2), while span 1 stays empty and is never sampled.
        if (size_t(t) >= spans.size())
            spans.resize(size_t(t) + 1, Span{i, i});
        if (spans[size_t(t)].begin == spans[size_t(t)].end)
            spans[size_t(t)].begin = i;
        spans[size_t(t)].end = i + 1;
    }
    // Holds the texels of the current tile row by tile column, null where there is no tile.
    // bandRow starts at -1, which no row on the page has, so the first such row fills it; the map
    // is searched again only when the tile row changes.
    std::vector<const uint8_t*> band(spans.size(), nullptr);
    int bandRow = -1;
    for (int j = 0; j < ph; ++j) {
        const Axis& row = rows[size_t(j)];
        if (row.tile < 0 || tiles.empty())
            continue;
        if (row.tile != bandRow) {
            bandRow = row.tile;
            for (size_t t = 0; t < spans.size(); ++t) {
                const auto found = tiles.find(Tile::key(int(t), row.tile));
                band[t] = found == tiles.end() ? nullptr : found->second->pixels;
            }
        }
        for (size_t t = 0; t < spans.size(); ++t) {
            const uint8_t* texels = band[t];
            if (!texels)
                continue;
            // Points at the first view column of the span; out moves on by one pixel together with
            // i, so the two must advance in step.
            uint8_t* out = image->data + size_t(j) * rowBytes + size_t(spans[t].begin) * 4;
            for (int i = spans[t].begin; i < spans[t].end; ++i, out += 4) {
                const Axis& column = columns[size_t(i)];
                const uint8_t* p00 = texels + (size_t(row.first) * T + size_t(column.first)) * 4;
                const uint8_t* p10 = texels + (size_t(row.first) * T + size_t(column.second)) * 4;
                const uint8_t* p01 = texels + (size_t(row.second) * T + size_t(column.first)) * 4;
                const uint8_t* p11 = texels + (size_t(row.second) * T + size_t(column.second)) * 4;
                // The tiles are opaque: blending leaves the sampled colour.
                for (int k = 0; k < 3; ++k) {
                    // Mixes across first, then down. Adding 0.5 before the cast rounds to the
                    // nearest byte: 99.6 becomes 100, where a bare cast gives 99. With nearest
                    // sampling the weights are 0 and p00 comes through unchanged.
                    const double top = p00[k] + (p10[k] - p00[k]) * column.weight;
                    const double bottom = p01[k] + (p11[k] - p01[k]) * column.weight;
                    out[k] = uint8_t(std::clamp(int(top + (bottom - top) * row.weight + 0.5), 0, 255));
                }
                out[3] = 255;
            }
        }
    }
    return image;
}

// Contexts and device come before the view widgets, which are handed bare pointers to the contexts
// and have to be gone before them. A failed create() is logged and does not stop the construction;
// later GL work finds out through the scope's current(). Without preferences the canvas gets code
// 0 for both settings, and VSync is on.
WorkspaceGL::WorkspaceGL(int gpuType, QWidget* parent, QWorkspaceWidget* workspace)
    : m_workspace(workspace), m_gpuType(gpuType) {
    m_canvasRenderer = std::make_shared<DrawGLCanvas>();
    m_tileTextures = std::make_shared<GenerateGLCanvasTileTextures>(kCanvasCompositorCapacity);
    m_rect2 = std::make_unique<DrawGL2FastRect2D>("unlit2.*");
    m_layerDrawer = std::make_unique<DrawGLLayer>();
    logStream() << "WorkspaceGL::WorkspaceGL " << gpuType << "\n";

    const CanvasPreferences* prefs = appCanvasPreferences();
    const bool vsync = prefs ? prefs->VSync() : true;

    m_stageContext = std::make_unique<QGLContextPlus>(stageSurfaceFormat());
    logStream() << "A stageGLContextValid: " << (m_stageContext->create() ? 1 : 0) << "\n";
    m_stageRenderDevice = std::make_shared<G3D::RenderDevice>();
    m_stageOffscreen = std::make_unique<QOffscreenSurface>();
    // The surface takes the format the context ended up with rather than the one asked for,
    // because a context can only be made current on a surface with a compatible format.
    m_stageOffscreen->setFormat(m_stageContext->format());
    m_stageOffscreen->create();

    m_canvasContext = std::make_unique<QGLContextPlus>(
        canvasSurfaceFormat(prefs ? int(prefs->antialiasing()) : 0, prefs ? int(prefs->doubleBuffer()) : 0, gpuType));
    logStream() << "canvasGLContextValid: " << (m_canvasContext->create() ? 1 : 0) << "\n";
    m_canvasOffscreen = std::make_unique<QOffscreenSurface>();
    m_canvasOffscreen->setFormat(m_canvasContext->format());
    m_canvasOffscreen->create();

    m_canvasViewWidget = new QCanvasViewWidget(workspace, m_canvasContext.get(), parent);
    m_canvasViewWidget->activeGLWidget()->setHub(this);
    m_canvasViewWidget->setSwapInterval(vsync ? VerticalSyncronization : NoVerticalSyncronization);
    m_canvasViewWidget->hide();

    m_stageViewWidget = new QStageViewWidget(workspace, m_stageContext.get(), m_stageRenderDevice, parent);
    m_stageViewWidget->setObjectName(QStringLiteral("stageViewWidget"));
    m_stageViewWidget->setSwapInterval(vsync ? VerticalSyncronization : NoVerticalSyncronization);
    m_stageViewWidget->hide();
    // Offscreen stage renders reuse the views' renderer. That is why renderStage saves and
    // restores the renderer's buffers and why cleanup leaves it to the view widget.
    m_stageRenderer = m_stageViewWidget->lumbrelApp();
}

// cleanup runs first, while the contexts exist and the view widgets can still serve as surfaces.
// The widgets are deleted next, and the contexts go last, as members, after this body.
WorkspaceGL::~WorkspaceGL() {
    logStream() << "WorkspaceGL::~WorkspaceGL \n";
    cleanup();
    if (m_canvasViewWidget) {
        m_canvasViewWidget->closeAll();
        delete m_canvasViewWidget;
        m_canvasViewWidget = nullptr;
    }
    if (m_stageViewWidget) {
        m_stageViewWidget->closeAll();
        delete m_stageViewWidget;
        m_stageViewWidget = nullptr;
    }
    // The renderer goes before the view it may point to, and the device after both.
    m_stageRenderer.reset();
    m_stageLayerView.reset();
    m_stageRenderDevice.reset();
}

// Prefers the active widget, but only once it has a native window; before that its handle is null
// and the offscreen surface stands in. Null when neither can be used, which makes the context
// scope fail.
QSurface* WorkspaceGL::canvasSurface() const {
    if (m_canvasViewWidget && m_canvasViewWidget->activeGLWidget() && m_canvasViewWidget->activeGLWidget()->handle())
        return m_canvasViewWidget->activeGLWidget();
    return m_canvasOffscreen && m_canvasOffscreen->isValid() ? m_canvasOffscreen.get() : nullptr;
}

// Gives the offscreen surface alone, so stage renders and picking do not depend on a visible stage
// view. makeStageCurrent is the one that prefers the widget.
QSurface* WorkspaceGL::stageSurface() const {
    return m_stageOffscreen && m_stageOffscreen->isValid() ? m_stageOffscreen.get() : nullptr;
}

// The scope is handed out even when this returns false. The context stays current as long as the
// caller keeps the scope, so resetting it early ends the right to call GL.
bool WorkspaceGL::makeCanvasCurrent(std::unique_ptr<WorkspaceGLContextScope>& scope) {
    scope = std::make_unique<WorkspaceGLContextScope>(m_canvasContext.get(), canvasSurface());
    return scope->current();
}

bool WorkspaceGL::makeStageCurrent(std::unique_ptr<WorkspaceGLContextScope>& scope) {
    QSurface* surface = stageSurface();
    if (m_stageViewWidget && m_stageViewWidget->primaryGLWidget() && m_stageViewWidget->primaryGLWidget()->handle())
        surface = m_stageViewWidget->primaryGLWidget();
    scope = std::make_unique<WorkspaceGLContextScope>(m_stageContext.get(), surface);
    return scope->current();
}

// Makes the settings on first use, fitted to the view, and returns a reference into the map.
// cleanup resets the entries in place instead of erasing them, so such a reference goes on
// pointing at a live entry.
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
    return generatePanelPreviews({std::move(panel)}, rebuild) == 1;
}

// Returns how many panels got a new preview. A panel whose drawing or compression failed keeps the
// preview it had, so callers who need all of them compare the result with panels.size().
size_t WorkspaceGL::generatePanelPreviews(const std::vector<std::shared_ptr<Panel>>& panels, bool rebuild) {
    const std::vector<std::shared_ptr<SimpleImage>> images = drawPanelPreviews(panels, rebuild);
    size_t stored = 0;
    for (size_t i = 0; i < images.size(); ++i) {
        if (!images[i])
            continue;
        std::shared_ptr<SimpleImage> jpeg = images[i]->compressJPEG(kPreviewJPEGQuality);
        if (!jpeg || !jpeg->data || jpeg->size == 0)
            continue;
        // images runs parallel to panels, and a null panel leaves its slot empty, so panels[i] is
        // not null here.
        panels[i]->setPreviewImageCompressed(jpeg);
        ++stored;
    }
    return stored;
}

// Returns one slot per panel in the order given, null where nothing could be drawn. If project,
// context or device is missing, all slots are null. Needs the canvas context and makes it current
// itself for the whole run.
std::vector<std::shared_ptr<SimpleImage>> WorkspaceGL::drawPanelPreviews(
    const std::vector<std::shared_ptr<Panel>>& panels, bool rebuild) {
    std::vector<std::shared_ptr<SimpleImage>> images(panels.size());
    Application* app = Application::current();
    Project* project = app ? app->project() : nullptr;
    if (!project || !m_canvasViewWidget || !m_canvasContext || !m_canvasRenderer || !m_tileTextures)
        return images;
    std::unique_ptr<WorkspaceGLContextScope> scope;
    if (!makeCanvasCurrent(scope))
        return images;
    QCanvasGLWidget* view = m_canvasViewWidget->activeGLWidget();
    G3D::Core::RenderDevice* device = view ? view->renderDevice() : nullptr;
    if (!device)
        return images;
    if (!device->initialized())
        device->initGL();
    QOpenGLFunctions_3_3_Core* gl = device->gl();
    if (!gl)
        return images;
    // Every panel is drawn into a buffer of its own before any is read back:
    // a read waits for the drawing to finish, and one wait then serves all.
    struct Drawn {
        size_t index = 0;
        OpenGLOffscreenTextureBuffer* buffer = nullptr;
        int width = 0;
        int height = 0;
    };
    std::vector<Drawn> drawn;
    drawn.reserve(panels.size());
    // Switched on for more than one panel and off again after the loop. The loop body therefore
    // leaves a panel with continue; a return in between would leave the switch on for the live
    // view.
    m_tileTextures->setFreshTextures(panels.size() > 1);
    for (size_t index = 0; index < panels.size(); ++index) {
        const std::shared_ptr<Panel>& panel = panels[index];
        if (!panel)
            continue;
        logStream() << "QWorkspaceWidget::generatePanelPreview " << panel->name() << "\n";
        Canvas* canvas = panel->canvas(true);
        if (!canvas)
            continue;
        const int W = canvas->width(), H = canvas->height();
        int pw = 0, ph = 0;
        previewDimensions(W, H, project->previewSize(), int(project->previewUnits()), pw, ph);
        if (pw <= 0 || ph <= 0)
            continue;

        // Settings apart from those of the live view, reset for each panel, so neither the user's
        // zoom nor the grids reach the preview, and drawing it does not move the live view.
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

        const CanvasGLSettings& live = glWidgetCanvasGLSettings("Canvas");
        // The tile textures are shared with the live view. If that shows a light box or onion
        // skins, its tiles may contain them, so they are made anew for the preview even when the
        // caller did not ask for a rebuild.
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
        // The next buffer is counted by drawn, not by index, so skipped panels use none. Of panels
        // 0, 1 and 2 with 1 null, panel 2 gets buffer 1.
        if (m_previewBuffers.size() <= drawn.size())
            m_previewBuffers.push_back(std::make_unique<OpenGLOffscreenTextureBuffer>());
        OpenGLOffscreenTextureBuffer& buffer = *m_previewBuffers[drawn.size()];
        // Buffers of the right size are used again. One of another size is removed before create,
        // which also covers the buffer left from an earlier call.
        if (buffer.empty() || buffer.width() != pw || buffer.height() != ph) {
            if (!buffer.empty())
                buffer.remove();
            buffer.create(pw, ph, OpenGLOffscreenBuffer::DefaultPixels, OpenGLOffscreenBuffer::RGBA8, true);
        }
        buffer.bind(OpenGLOffscreenBuffer::ReadDraw);
        gl->glViewport(0, 0, pw, ph);
        // Cleared to the background colour, because rounding can leave the page short of the view:
        // a 2000 x 3000 canvas at 170 x 256 is drawn 255 rows high, and the remaining row shows
        // this colour.
        gl->glClearColor(background.r, background.g, background.b, 1.0f);
        gl->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        device->push2D(G3D::Rect2D::xywh(0, 0, float(pw), float(ph)), ph);
        G3D::Matrix4 toView;
        temp.generateTransformMatrix(unsigned(W), unsigned(H), toView);
        // The device is shared, so its object matrix is kept here and set back before pop2D closes
        // the matching push2D.
        const G3D::Matrix4 savedObject = device->objectToWorldMatrix();
        device->setObjectToWorldMatrix(toView);
        gl->glEnable(GL_BLEND);
        gl->glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        m_canvasRenderer->setNeedsRefresh();
        m_canvasRenderer->drawCanvasAreas(temp, W, H, m_tileTextures->glTiles(), device);
        if (app->preferences() && app->preferences()->strictGLFinish())
            gl->glFinish();
        device->setObjectToWorldMatrix(savedObject);
        device->pop2D();
        buffer.unbind();
        // The live view shows its own onion skins and light box again.
        if (rebuilt)
            m_tileTextures->setNeedsRebuild();
        m_canvasRenderer->setNeedsRefresh();
        // The address stays good while m_previewBuffers grows, as the vector holds pointers and
        // the buffer itself does not move.
        drawn.push_back({index, &buffer, pw, ph});
    }
    m_tileTextures->setFreshTextures(false);

    for (const Drawn& d : drawn) {
        auto image = std::make_shared<SimpleImage>(d.width, d.height, 4);
        if (!image->data)
            continue;
        const size_t rowBytes = size_t(d.width) * 4;
        std::vector<unsigned char> bottomUp(rowBytes * size_t(d.height));
        d.buffer->bind(OpenGLOffscreenBuffer::ReadDraw);
        // Rows are packed without padding, which is the layout that the size of bottomUp and the
        // copy below assume.
        gl->glPixelStorei(GL_PACK_ALIGNMENT, 1);
        gl->glReadPixels(0, 0, d.width, d.height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
        d.buffer->unbind();
        // GL rows come bottom first; the image is stored top row first.
        for (int y = 0; y < d.height; ++y)
            std::memcpy(image->data + size_t(y) * rowBytes, bottomUp.data() + size_t(d.height - 1 - y) * rowBytes,
                        rowBytes);
        // Stored under the panel's own index; drawn is shorter than panels when some were skipped.
        images[d.index] = std::move(image);
    }
    // At rest one buffer is kept, as for a single preview.
    for (size_t i = 1; i < m_previewBuffers.size(); ++i)
        if (m_previewBuffers[i] && !m_previewBuffers[i]->empty())
            m_previewBuffers[i]->remove();
    m_previewBuffers.resize(std::min<size_t>(m_previewBuffers.size(), 1));
    return images;
}

// Both names are set to 0 after deletion, so a second call deletes nothing. If the context cannot
// be made current the names are kept, and a later call can still free the textures.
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

// Flattens the layers under the stage layer and those over it into one texture each. The old pair
// is dropped first, so after any early return, or for a side without visible layers, the texture
// is 0 and there is nothing to draw.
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
    // Turns true at the stage layer itself, which goes into neither group. On a canvas without a
    // stage layer it stays false and the visible layers all count as below.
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
    // Works in memory and needs no context, which is why the scope is opened only after both
    // groups are flat. The groups run from bottom to top, the order in which compositeLayer has to
    // stack them.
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
        // An image smaller than the overlay is refused, because the row copy below would read past
        // its end; the texture then stays 0.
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
        // The rows are repacked to the overlay's width. For an image 1000 wide and an overlay 998
        // wide, 3992 bytes are copied out of each 4000, and the two spare pixels are left behind.
        for (int y = 0; y < height; ++y)
            std::memcpy(rows.data() + size_t(y) * size_t(width) * 4, image->data + size_t(y) * size_t(image->width) * 4,
                        size_t(width) * 4);
        f->glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
        f->glBindTexture(GL_TEXTURE_2D, 0);
    };
    upload(belowImage.get(), m_belowTexture);
    upload(aboveImage.get(), m_aboveTexture);
}

// Frees the GL objects of both contexts, each under its own scope, since a name can only be
// deleted in a context that knows it. If one context cannot be made current its part is skipped
// and the other still runs. Preview and selection buffers are made again on demand.
void WorkspaceGL::cleanup() {
    std::unique_ptr<WorkspaceGLContextScope> scope;
    if (makeCanvasCurrent(scope)) {
        for (std::unique_ptr<OpenGLOffscreenTextureBuffer>& buffer : m_previewBuffers)
            if (buffer && !buffer->empty())
                buffer->remove();
        m_previewBuffers.clear();
        if (m_canvasRenderer)
            m_canvasRenderer->deleteGL();
        for (auto& r : m_splitRenderers)
            r.second->deleteGL();
        if (m_tileTextures)
            m_tileTextures->deleteGL();
        for (auto& t : m_splitTileTextures)
            t.second->deleteGL();
        m_layerDrawer->deleteGL();
        // The scope is left before the widget is asked to delete its own objects, so this scope's
        // end cannot take away a context the widget has made current.
        scope.reset();
        if (m_canvasViewWidget && m_canvasViewWidget->activeGLWidget())
            m_canvasViewWidget->activeGLWidget()->deleteGL();
    }
    {
        WorkspaceGLContextScope stageScope(m_stageContext.get(), stageSurface());
        if (stageScope.current()) {
            if (m_selectionBuffer) {
                if (!m_selectionBuffer->empty())
                    m_selectionBuffer->remove();
                m_selectionBuffer.reset();
            }
            m_rect2->deleteGL();
            m_stageLayerBuffers.cleanup();
            m_stageImageBuffers.cleanup();
            // Swapping with an empty vector gives the memory back; clear() would keep the
            // capacity.
            std::vector<uint8_t>().swap(m_stageLayerAlpha);
            std::vector<uint8_t*>().swap(m_stageLayerRow);
            if (m_stageViewWidget) {
                // The views' renderer stays theirs; its GL objects go now.
                m_stageViewWidget->deleteGL();
            } else {
                if (m_stageRenderer)
                    m_stageRenderer->deleteGL();
                // The renderer's GL objects go with it while the context is current.
                m_stageRenderer.reset();
            }
        }
    }
    clearCanvasStageOverlays();
    // The entries are reset rather than erased, then set to fit the view, the same state in which
    // glWidgetCanvasGLSettings creates them.
    for (auto& s : m_canvasSettings) {
        s.second.resetSettings();
        s.second.setFitView(true);
    }
    m_stageCanvasSettings.resetSettings();
    m_tempCanvasSettings.resetSettings();
    m_tempStageSettings.resetSettings();
}

// The hub's own view for offscreen stage renders: one render pixel a
// pixel, no doubling, no marquee, the hub's stage canvas settings.
class WorkspaceGL::StageLayerView : public StageRenderView {
public:
    // The settings are not owned. They are the hub's m_stageCanvasSettings, into which renderStage
    // writes the render size before each frame.
    explicit StageLayerView(CanvasBaseSettings* settings) : m_settings(settings) {}
    float stagePixelRatio() const override { return 1.0f; }
    bool pixelDoublingActive() const override { return false; }
    unsigned viewFramebuffer() const override { return 0; }
    std::shared_ptr<G3D::Texture> exposureTexture() const override { return nullptr; }
    CanvasBaseSettings* stageCanvasSettings() const override { return m_settings; }
    int marqueeState() const override { return 0; }
    G3D::Vector2 mousePressPosition() const override { return {}; }
    G3D::Vector2 mouseCurrentPosition() const override { return {}; }

private:
    CanvasBaseSettings* m_settings;
};

WorkspaceGL::StageOffscreenBuffers::~StageOffscreenBuffers() = default;

// Needs the stage context current, because the objects dropped here hold GL names; the callers in
// this file run it inside a scope. Afterwards the set is empty, and renderStage builds it again
// piece by piece.
void WorkspaceGL::StageOffscreenBuffers::cleanup() {
    if (offscreenTextureBuffer) {
        if (!offscreenTextureBuffer->empty())
            offscreenTextureBuffer->remove();
        offscreenTextureBuffer.reset();
    }
    film.reset();
    gbuffer.reset();
    ambientOcclusion.reset();
    frameBuffer.reset();
    colorTexture.reset();
    // Given back to the system, not only emptied.
    std::vector<uint8_t>().swap(rgba);
    std::vector<uint8_t>().swap(coverage);
    std::vector<float>().swap(depth);
    std::vector<uint8_t>().swap(row);
}

// Brings a buffer to exactly count elements and counts the change. An equal size returns at once,
// so repeated renders of one size allocate nothing and the counter stands still. The old contents
// are not cleared, so the caller must overwrite them in full.
template <typename T> void WorkspaceGL::sizeStageBuffer(std::vector<T>& buffer, size_t count) {
    if (buffer.size() == count)
        return;
    // Every element is written by the render: nothing is filled here but
    // what resize must.
    buffer.resize(count);
    ++m_stageBufferCreations;
}

// The view is made even when a renderer from the stage widget is already there, since renderStage
// sets it as the renderer's parent. It is also made first, because a renderer created here takes
// the pointer in its constructor.
std::shared_ptr<StageLumbrelApp> WorkspaceGL::stageRenderer() {
    if (!m_stageLayerView)
        m_stageLayerView = std::make_unique<StageLayerView>(&m_stageCanvasSettings);
    if (!m_stageRenderer)
        m_stageRenderer = std::make_shared<StageLumbrelApp>(m_stageLayerView.get());
    return m_stageRenderer;
}

namespace {

// Turns rows of rowBytes upside down in place (GL reads bottom row first);
// row is the scratch of one row.
void flipRows(uint8_t* pixels, size_t rowBytes, int height, std::vector<uint8_t>& row) {
    row.resize(rowBytes);
    // Swaps from the outside in and stops at the middle. With height 5, rows 0 and 4 and rows 1
    // and 3 change places and row 2 stays; heights 0 and 1 do nothing.
    for (int top = 0, bottom = height - 1; top < bottom; ++top, --bottom) {
        uint8_t* a = pixels + size_t(top) * rowBytes;
        uint8_t* b = pixels + size_t(bottom) * rowBytes;
        std::memcpy(row.data(), a, rowBytes);
        std::memcpy(a, b, rowBytes);
        std::memcpy(b, row.data(), rowBytes);
    }
}

} // namespace

// Turns hard coverage into soft edges. stride is the width of the rendered rows and may exceed
// width; the extra columns are not read. Neighbours outside the area are replaced by the pixel
// itself, so the picture's border does not fade. alpha must be another buffer than coverage, or
// softened values would feed the next pixels.
void WorkspaceGL::softenStageAlpha(const uint8_t* coverage, int stride, int width, int height,
                                   std::vector<uint8_t>& alpha) {
    // Every pixel is written below.
    alpha.resize(size_t(width) * size_t(height));
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = coverage + size_t(y) * size_t(stride);
        const uint8_t* up = y > 0 ? row - stride : row;
        const uint8_t* down = y + 1 < height ? row + stride : row;
        for (int x = 0; x < width; ++x) {
            const int centre = row[x];
            const int left = x > 0 ? row[x - 1] : centre;
            const int right = x + 1 < width ? row[x + 1] : centre;
            // Half the pixel, half the mean of its four neighbours, in whole numbers. A covered
            // pixel with one bare neighbour gives (765 / 4 + 255) / 2 = 223, a bare one with one
            // covered neighbour (255 / 4 + 0) / 2 = 31. Flat areas keep 0 or 255.
            alpha[size_t(y) * size_t(width) + size_t(x)] = uint8_t(((up[x] + left + right + down[x]) / 4 + centre) / 2);
        }
    }
}

// Renders the panel's stage offscreen at the given size and leaves colour and coverage in set, top
// row first. Callers have checked that the panel has a stage with a scene; it is not tested again
// here. From the swap of the renderer's buffers down to their return there must be no early exit,
// or the stage views would go on drawing into this set.
bool WorkspaceGL::renderStage(StageOffscreenBuffers& set, const std::shared_ptr<Panel>& panel, int width, int height) {
    Stage* stage = panel->stage(false);
    WorkspaceGLContextScope scope(m_stageContext.get(), stageSurface());
    if (!scope.current() || !m_stageRenderDevice || !m_stageRenderDevice->initGL()) {
        logStream() << "WorkspaceGL::renderStage: no stage context\n";
        return false;
    }
    G3D::RenderDevice* rd = m_stageRenderDevice.get();
    Application* app = Application::current();
    Project* project = app ? app->project() : nullptr;
    if (!project)
        return false;
    std::shared_ptr<StageLumbrelApp> renderer = stageRenderer();
    // The device is the stage views' too: their size comes back after.
    const int savedWidth = rd->width();
    const int savedHeight = rd->height();
    rd->setWindowSize(width, height);
    renderer->initializeGL(rd);
    std::shared_ptr<StageEntryCamera> camera = stage->panelCamera();
    logStream() << "WorkspaceGL::generateStageGL \n";

    // Counts and logs a creation. It runs after the attempt whatever came of it, so the counter
    // tells how often a buffer was asked for.
    auto created = [this](const char* what) {
        ++m_stageBufferCreations;
        logStream() << what << "\n------------------------------ \n";
    };
    if (!set.offscreenTextureBuffer)
        set.offscreenTextureBuffer = std::make_unique<OpenGLOffscreenTextureBuffer>();
    if (set.offscreenTextureBuffer->empty() || set.offscreenTextureBuffer->width() != width ||
        set.offscreenTextureBuffer->height() != height) {
        set.offscreenTextureBuffer->create(width, height, OpenGLOffscreenBuffer::DefaultPixels,
                                           OpenGLOffscreenBuffer::RGBA8, true);
        ++m_stageBufferCreations;
    }
    // G-buffer and colour texture depend on the size and are made anew when it changes. Occlusion,
    // film and framebuffer below are made once per set and kept through size changes.
    if (!set.gbuffer || set.gbuffer->width() != width || set.gbuffer->height() != height) {
        set.gbuffer = G3D::GBuffer::create(StageLumbrelApp::gbufferLayout(), "GBuffer");
        if (set.gbuffer)
            set.gbuffer->resize(width, height);
        created("Create gbuffer: ----- ");
    }
    if (!set.colorTexture || set.colorTexture->width() != width || set.colorTexture->height() != height) {
        set.colorTexture = G3D::Texture::createEmpty("GApp::m_colorBuffer0", width, height, G3D::ImageFormat::RGB16F,
                                                     G3D::Texture::Dimension::DIM_2D, G3D::Texture::Settings::buffer());
        created("Create OffscreenBufferTexture: ----- ");
    }
    if (!set.ambientOcclusion) {
        set.ambientOcclusion = G3D::AmbientOcclusion::create();
        created("Create AmbientOcclusion: ----- ");
    }
    if (!set.film) {
        set.film =
            G3D::Film::create(G3D::GLCaps::firstSupportedTexture(
                                  {G3D::ImageFormat::R11G11B10F, G3D::ImageFormat::RGB16F, G3D::ImageFormat::RGBA8}),
                              G3D::ImageFormat::RGBA8);
        created("Create film: ----- ");
    }
    if (!set.frameBuffer) {
        set.frameBuffer = G3D::Framebuffer::create("stageLayerFrameBuffer");
        created("Create stageLayerFrameBuffer: ----- ");
    }
    // The one exit after the window size was changed, so it has to put the size back itself. The
    // renderer's buffers are still its own at this point.
    if (!set.gbuffer || !set.colorTexture) {
        rd->setWindowSize(savedWidth, savedHeight);
        return false;
    }
    // Attached anew for each render, since a change of size replaces the textures. The depth
    // texture is the G-buffer's own, so colour pass and G-buffer share one depth.
    set.frameBuffer->set(G3D::Framebuffer::COLOR0, set.colorTexture);
    set.frameBuffer->set(G3D::Framebuffer::DEPTH, set.gbuffer->texture(G3D::GBuffer::DEPTH_AND_STENCIL));

    // The renderer's own buffers serve the stage views; they come back after.
    const auto savedGBuffer = renderer->gbuffer();
    // These are copies, as plain auto drops the reference. With auto& they would follow the
    // assignments below, and putting them back would change nothing.
    const auto savedFrameBuffer = renderer->frameBuffer();
    const auto savedColor = renderer->colorBuffer();
    const auto savedDepth = renderer->depthTexture();
    const auto savedOcclusion = renderer->ambientOcclusion();
    const auto savedFilm = renderer->film();
    StageRenderView* savedView = renderer->parentWidget();
    renderer->gbuffer() = set.gbuffer;
    renderer->frameBuffer() = set.frameBuffer;
    renderer->colorBuffer() = set.colorTexture;
    renderer->depthTexture() = set.gbuffer->texture(G3D::GBuffer::DEPTH_AND_STENCIL);
    renderer->ambientOcclusion() = set.ambientOcclusion;
    renderer->film() = set.film;
    renderer->releaseOffscreenBuffer();
    renderer->setParentWidget(m_stageLayerView.get());
    renderer->setProject(project);
    renderer->setPanel(panel);
    renderer->setScene(stage->scene());
    renderer->setCamera(camera);
    // The scene keeps its own pointer to the occlusion, apart from the renderer's. Both are set
    // here and both are set back after the frame.
    stage->scene()->lightingEnvironment().ambientOcclusion = set.ambientOcclusion;

    G3D::Array<std::shared_ptr<G3D::Surface>> surfaces;
    G3D::Surface::getSurfaces(*stage->scene(), surfaces);

    m_stageCanvasSettings.setWidth(width);
    m_stageCanvasSettings.setHeight(height);
    m_stageCanvasSettings.setShowGrids(false);

    // Bind, sizes and viewport follow inside the pushed state; popState comes after the reads and
    // the unbind.
    rd->pushState();
    set.offscreenTextureBuffer->bind(OpenGLOffscreenBuffer::ReadDraw);
    rd->setWindowSize(width, height);
    rd->setViewport(G3D::Rect2D::xywh(0, 0, float(width), float(height)));
    renderer->setupCameraProjection(rd, camera, panel->canvasWidth(), panel->canvasHeight(), false);
    // Only the deferred road updates the occlusion and the shadow maps.
    if (camera && camera->cameraRenderMode == StageEntryCameraRenderModeHigh)
        logStream() << "computeShadows: ----- \n";
    renderer->renderFrame(rd, surfaces, false);

    QOpenGLFunctions_2_1* gl = rd->gl();
    const ApplicationPreferences* prefs = app->preferences();
    if (prefs && prefs->strictGLFinish())
        gl->glFinish();
    // Read straight into the kept buffers, then turned upright in place.
    const size_t pixels = size_t(width) * size_t(height);
    sizeStageBuffer(set.rgba, pixels * 4);
    sizeStageBuffer(set.coverage, pixels);
    // Needed for the coverage reads at one byte a pixel. With GL's default alignment of 4 a row of
    // 5 pixels would take 8 bytes, and the read would run past the end of the buffer.
    gl->glPixelStorei(GL_PACK_ALIGNMENT, 1);
    gl->glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, set.rgba.data());
    flipRows(set.rgba.data(), size_t(width) * 4, height, set.row);
    // Coverage: what the passes drew wrote depth; the deferred road keeps
    // it in the G-buffer, upside down while the projection was flipped.
    const bool deferred = camera && camera->cameraRenderMode == StageEntryCameraRenderModeHigh;
    bool flipped = false;
    // If the G-buffer cannot be bound, the deferred road falls back to the depth test in the else
    // branch.
    if (deferred && set.gbuffer->framebuffer()->bind()) {
        gl->glReadBuffer(GLenum(GL_COLOR_ATTACHMENT0 + set.gbuffer->attachmentIndex(G3D::GBuffer::MISC)));
        // The coverage flag is the field's red byte: one byte a pixel.
        gl->glReadPixels(0, 0, width, height, GL_RED, GL_UNSIGNED_BYTE, set.coverage.data());
        flipped = renderer->projectionFlipped();
        // The offscreen buffer is bound again, because the G-buffer took its place for the read
        // and the unbind below belongs to the offscreen one.
        set.offscreenTextureBuffer->bind(OpenGLOffscreenBuffer::ReadDraw);
    } else {
        sizeStageBuffer(set.depth, pixels);
        gl->glReadPixels(0, 0, width, height, GL_DEPTH_COMPONENT, GL_FLOAT, set.depth.data());
        // Depth 1.0 is the far plane, where nothing was drawn. A pixel at 0.98 counts as covered
        // and gets 255, one still at 1.0 gets 0.
        for (size_t i = 0; i < pixels; ++i)
            set.coverage[i] = set.depth[i] < 1.0f ? 255 : 0;
    }
    // Coverage read from a G-buffer that was drawn flipped already has its top row first. In the
    // other cases, the depth fallback included, GL's bottom row comes first and the rows are
    // turned, so that coverage lines up with rgba.
    if (!flipped)
        flipRows(set.coverage.data(), size_t(width), height, set.row);
    set.offscreenTextureBuffer->unbind();
    rd->popState();

    renderer->releaseOffscreenBuffer();
    renderer->gbuffer() = savedGBuffer;
    renderer->frameBuffer() = savedFrameBuffer;
    renderer->colorBuffer() = savedColor;
    renderer->depthTexture() = savedDepth;
    renderer->ambientOcclusion() = savedOcclusion;
    renderer->film() = savedFilm;
    renderer->setParentWidget(savedView);
    stage->scene()->lightingEnvironment().ambientOcclusion = savedOcclusion;
    surfaces.clear();

    // Gives the shared device the size it had on entry, after popState and after the renderer has
    // its own buffers and view back.
    rd->setWindowSize(savedWidth, savedHeight);

    // The stage layer's buffers stay for the next render (every panel step
    // in the stage views, every View Mode switch back to the canvas after a
    // stage change); the stage image's go unless kept.
    if (&set != &m_stageLayerBuffers && !stageBuffersKept())
        set.cleanup();
    // A GL error is logged and does not change the result: true means that the frame was run and
    // read back.
    const GLenum error = gl->glGetError();
    if (error != GL_NO_ERROR)
        logStream() << "WorkspaceGL::renderStage: GL error " << error << "\n";
    return true;
}

// True when the user asked for persistent buffers or the workspace is in stage mode. Without
// preferences and without a workspace the answer is false.
bool WorkspaceGL::stageBuffersKept() const {
    const Application* app = Application::current();
    const ApplicationPreferences* prefs = app ? app->preferences() : nullptr;
    const StagePreferences* stagePrefs = prefs ? prefs->stage().get() : nullptr;
    if (stagePrefs && stagePrefs->persistentStageLayerBuffer())
        return true;
    return m_workspace && m_workspace->viewportMode() == ViewportModeStage;
}

// Concerns the buffers for stage images; those of the stage layer are left alone.
void WorkspaceGL::releaseStageBuffers() {
    if (stageBuffersKept())
        return;
    // Holding nothing ends the call before a context is made current for no purpose.
    if (!m_stageImageBuffers.offscreenTextureBuffer && !m_stageImageBuffers.gbuffer && m_stageImageBuffers.rgba.empty())
        return;
    WorkspaceGLContextScope scope(m_stageContext.get(), stageSurface());
    if (!scope.current())
        return;
    m_stageImageBuffers.cleanup();
}

// Renders the stage and writes it into the layer's pixels: colour from the render, alpha from the
// softened coverage. Returns false with the layer untouched when stage or scene is missing, the
// canvas is empty or the render fails.
bool WorkspaceGL::generateStageLayer(std::shared_ptr<Panel> panel, std::shared_ptr<Layer> layer) {
    logStream() << "WorkspaceGL::generateStageLayer " << panel.get() << " " << layer.get() << "\n";
    if (!panel || !layer || !panel->stageLoaded())
        return false;
    Stage* stage = panel->stage(false);
    if (!stage || !stage->scene())
        return false;
    logStream() << "generateStageLayer " << panel->name() << " " << layer->label() << "\n";
    const int W = panel->canvasWidth();
    const int H = panel->canvasHeight();
    if (W <= 0 || H <= 0)
        return false;
    // The render size comes from stageRenderSize and can differ from the canvas, so W4 is the row
    // length of the render's buffers and W that of the alpha and the layer. Mixing them up would
    // slant the picture.
    const int W4 = stageRenderSize(W);
    const int H4 = stageRenderSize(H);
    logStream() << "drawStageToFramebuffer " << W4 << " x " << H4 << "\n";
    StageOffscreenBuffers& set = m_stageLayerBuffers;
    if (!renderStage(set, panel, W4, H4))
        return false;
    sizeStageBuffer(m_stageLayerAlpha, size_t(W) * size_t(H));
    softenStageAlpha(set.coverage.data(), W4, W, H, m_stageLayerAlpha);
    // The layer's pixels a row at a time: its tiles, made once, are written
    // in place.
    sizeStageBuffer(m_stageLayerRow, size_t(W));
    for (int y = 0; y < H; ++y) {
        // Fills the row with a pointer to each of the layer's pixels at height y, so the loop
        // below writes straight into the tiles. A null pointer means no pixel to write and is
        // skipped.
        layer->getPixelRect(m_stageLayerRow.data(), 0, y, W, 1, true, true);
        const uint8_t* source = &set.rgba[size_t(y) * size_t(W4) * 4];
        const uint8_t* alpha = &m_stageLayerAlpha[size_t(y) * size_t(W)];
        for (int x = 0; x < W; ++x) {
            uint8_t* p = m_stageLayerRow[size_t(x)];
            if (!p)
                continue;
            // Three bytes of colour only: the render's own alpha is not used, the fourth byte
            // comes from the softened coverage.
            std::memcpy(p, source + size_t(x) * 4, 3);
            p[3] = alpha[x];
        }
    }
    panel->setChangedSinceSave(true);
    // The layer now shows the stage as it is: the next road to the canvas
    // need not render it again until the stage changes.
    panel->setStagePreviewChanged(false);
    layer->generateBoundingBox();
    if (m_workspace) {
        // renderStage's scope has ended by now, so the stage context is not held while the
        // workspace works. The bounding box and pixels are finished first, since the previews are
        // drawn from them.
        m_workspace->generateLayerPreview(layer);
        if (Canvas* canvas = panel->canvas(false))
            m_workspace->canvasRendererAddToQueue(canvas, layer);
        m_workspace->generatePanelPreview(panel, false);
    }
    return true;
}

// Null when the panel has no loaded stage, the stage no scene or a side is not positive. The image
// is given the render size W4 x H4, not the size asked for, so callers read its width and height
// from the image.
std::shared_ptr<SimpleImage> WorkspaceGL::generateStageImage(std::shared_ptr<Panel> panel, int width, int height) {
    logStream() << "WorkspaceGL::generateStageImage " << panel.get() << "\n";
    if (!panel || !panel->stageLoaded() || width <= 0 || height <= 0)
        return nullptr;
    Stage* stage = panel->stage(false);
    if (!stage || !stage->scene())
        return nullptr;
    const int W4 = stageRenderSize(width);
    const int H4 = stageRenderSize(height);
    logStream() << "drawStageToFramebuffer " << W4 << " x " << H4 << "\n";
    if (!renderStage(m_stageImageBuffers, panel, W4, H4))
        return nullptr;
    const std::vector<uint8_t>& rgba = m_stageImageBuffers.rgba;
    auto image = std::make_shared<SimpleImage>(rgba.data(), rgba.size(), W4, H4);
    releaseStageBuffers();
    return image;
}

// Stage picking.

bool WorkspaceGL::performStageSelection(StageEditView* view, const std::shared_ptr<StageEntryCamera>& camera) {
    // Finds what lies under the mouse, or inside the dragged area, by an offscreen query render
    // and hands the hits to the stage's selection. Works on the project's current panel, whose
    // stage must be loaded.
    Application* app = Application::current();
    Project* project = app ? app->project() : nullptr;
    std::shared_ptr<Panel> panel = project ? project->currentPanel() : nullptr;
    Stage* stage = panel && panel->stageLoaded() ? panel->stage(false) : nullptr;
    // Everything used below is tested before the context is made current, so a refused pick
    // changes no GL state.
    if (!view || !camera || !camera->camera() || !stage || !stage->scene() || !m_stageRenderDevice)
        return false;
    const int width = view->stageRenderWidth();
    const int height = view->stageRenderHeight();
    if (width <= 0 || height <= 0)
        return false;
    WorkspaceGLContextScope scope(m_stageContext.get(), stageSurface());
    G3D::RenderDevice* rd = m_stageRenderDevice.get();
    if (!scope.current() || !rd->initGL())
        return false;
    logStream() << "performStageSelection \n";
    G3D::Array<std::shared_ptr<G3D::Surface>> surfaces;
    G3D::Surface::getSurfaces(*stage->scene(), surfaces);
    // Sorted along the camera's line of sight, with the nearest surfaces first.
    G3D::Surface::sortFrontToBack(surfaces, camera->camera()->frame().lookVector());

    std::shared_ptr<StageLumbrelApp> renderer = stageRenderer();
    rd->pushState();
    rd->setFramebufferSize(width, height);
    rd->setViewport(G3D::Rect2D::xywh(0, 0, float(width), float(height)));
    renderer->initializeGL(rd);
    // The view's own camera draws no glyph, so it cannot be picked.
    const std::shared_ptr<StageEntryCamera> rendererCamera = renderer->camera();
    // The renderer is shared, so its former camera was noted above and is set back once the query
    // is done.
    renderer->setCamera(camera);
    renderer->setupCameraProjection(rd, camera, panel->canvasWidth(), panel->canvasHeight(), false);
    // Takes the view's render mode: in wireframe the query draws lines too, so a click between the
    // lines goes through to what lies behind, as the user sees it.
    SelectionManipulator manipulator(project, stage, surfaces,
                                     camera->cameraRenderMode == StageEntryCameraRenderModeWireframe
                                         ? G3D::RenderDevice::RENDER_WIREFRAME
                                         : G3D::RenderDevice::RENDER_SOLID,
                                     view->mousePressPosition(), view->mouseCurrentPosition());
    manipulator.setRenderer(renderer.get());
    if (!m_selectionBuffer)
        m_selectionBuffer = std::make_unique<OpenGLOffscreenTextureBuffer>();
    if (m_selectionBuffer->empty() || m_selectionBuffer->width() != width || m_selectionBuffer->height() != height)
        m_selectionBuffer->create(width, height, OpenGLOffscreenBuffer::DefaultPixels, OpenGLOffscreenBuffer::RGBA8,
                                  true);
    m_selectionBuffer->bind(OpenGLOffscreenBuffer::ReadDraw);
    std::deque<std::string> uuids;
    // The query is drawn first and then evaluated from the colour texture, which fills uuids. Both
    // need the selection buffer bound and the camera still in place.
    manipulator.renderSelectionQuery(rd, camera);
    manipulator.selectionQuery(m_selectionBuffer->colorTexture(), uuids);
    m_selectionBuffer->unbind();
    renderer->setCamera(rendererCamera);
    rd->popState();
    // Selecting comes last, after camera and device state are back, as it needs just the uuids and
    // the stage.
    manipulator.performSelection(uuids, stage);
    // True says that the query ran, not that it hit something; an empty uuids list ends here as
    // well.
    return true;
}
