/*
 * Composites a canvas's layers into one GL texture per tile, redoing the tiles whose keys were
 * queued. addToQueue collects keys, updateDrawQueue moves the visible ones to m_tilesToDraw with
 * each layer's tile, opacity, type and blend, and generateDrawTextures composites those entries
 * and clears them. It goes through a shader over array textures or through compositeOnCpu, and
 * both end in the textures of m_tileTextures. m_lock guards the shared state and is not recursive,
 * so helpers called while it is held do not take it. GLCanvasTileTextures keeps a similar queue
 * without a lock.
 */
#include "Viewport/GenerateGLCanvasTileTextures.h"

#include "Base/Dispatch.h"
#include "Base/GL/Args.h"
#include "Base/GL/GLFunctions.h"
#include "Base/GL/RenderDevice.h"
#include "Base/GL/Shader.h"
#include "Base/GL/Texture.h"
#include "Base/Vector2int.h"
#include "Base/Vector3.h"
#include "Core/Canvas.h"
#include "Core/Log.h"
#include "Viewport/CanvasGLLayersSettings.h"
#include "Viewport/CanvasGLSettings.h"

#include <QOpenGLFunctions_3_3_Core>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstring>
#include <deque>

namespace {

const char* const kRenderAreaShader = "Canvas/renderArea.*";

G3D::Rect2D textureTileRect(int key) {
    return G3D::Rect2D::xywh(float(Tile::keyX(key) * Tile::kSize), float(Tile::keyY(key) * Tile::kSize),
                             float(Tile::kSize), float(Tile::kSize));
}

// Always writes kBytes, with zeros for a tile that cannot be used, because the target holds old or
// undefined contents. With requireNonEmpty false, pixels are copied even from a tile flagged
// empty, as a drawing that replaces the current layer needs.
void copyTile(uint8_t* dst, const std::shared_ptr<Tile>& tile, bool requireNonEmpty) {
    const bool usable = tile && tile->pixels && tile->size == Tile::kSize && (!requireNonEmpty || !tile->empty);
    if (usable)
        std::memcpy(dst, tile->pixels, Tile::kBytes);
    else
        std::memset(dst, 0, Tile::kBytes);
}

// Renderers that run shaders on the CPU, by the names Mesa and others give them.
bool isSoftwareRenderer(QOpenGLFunctions_3_3_Core* gl) {
    // glGetString returns null on an error, which counts as not being a software renderer.
    const auto* text = reinterpret_cast<const char*>(gl->glGetString(GL_RENDERER));
    if (!text)
        return false;
    std::string name(text);
    // tolower is undefined for negative values other than EOF, hence the unsigned char parameter.
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    for (const char* known : {"llvmpipe", "softpipe", "swiftshader", "software rasterizer"})
        if (name.find(known) != std::string::npos)
            return true;
    return false;
}

void setNearest(QOpenGLFunctions_3_3_Core* gl, GLenum target) {
    gl->glTexParameteri(target, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl->glTexParameteri(target, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    // These textures have one level; a maximum level of 0 tells GL not to expect more. The texture
    // to change must be bound to target.
    gl->glTexParameteri(target, GL_TEXTURE_MAX_LEVEL, 0);
}

} // namespace

// Rounds by adding 0.5 and clamps the integer afterwards: 0.5 gives 128, and 1.2 gives 306, which
// is held at 255.
uint8_t GenerateGLCanvasTileTextures::backgroundByte(float c) {
    return uint8_t(std::clamp(int(c * 255.0f + 0.5f), 0, 255));
}

// Clamps first and rounds afterwards, so 0.5 gives lround(127.5) = 128 and anything above 1 gives
// 255.
uint8_t GenerateGLCanvasTileTextures::exteriorByte(float c) {
    return uint8_t(std::lround(std::clamp(c, 0.0f, 1.0f) * 255.0f));
}

// The four arrays stay parallel: index i stands for layer i in each. Entries already present are
// kept, and new ones start with opacity 0, which the CPU path skips.
void GenerateGLCanvasTileTextures::TilesInfo::resize(size_t n) {
    tiles.resize(n);
    types.resize(n, TileOrdinary);
    opacities.resize(n, 0.0f);
    blends.resize(n, 0);
}

GenerateGLCanvasTileTextures::GenerateGLCanvasTileTextures(int capacity) : m_capacity(std::max(1, capacity)) {}

GenerateGLCanvasTileTextures::~GenerateGLCanvasTileTextures() = default;

void GenerateGLCanvasTileTextures::initGL() {
    std::lock_guard<std::mutex> guard(m_lock);
    QOpenGLFunctions_3_3_Core* gl = G3D::Core::glFunctions();
    // The flag is read under the lock, so a repeated call returns without making a second set of
    // objects.
    if (!gl || m_initialised)
        return;
    std::string errors;
    m_shader = G3D::Core::Shader::fromPattern(kRenderAreaShader, &errors);
    if (!errors.empty())
        logStream() << errors;

    // The slots of one batch are bounded by the capacity and by what one
    // array texture can hold on this GL.
    GLint maxLayers = 0;
    gl->glGetIntegerv(GL_MAX_ARRAY_TEXTURE_LAYERS, &maxLayers);
    // A capacity of 4096 on a GL that allows 2048 array layers gives 2048 slots; the result is
    // never below 1, which layoutFor relies on when it divides.
    m_maxSlots = std::max(1, std::min(m_capacity, int(maxLayers)));
    // A negative value means no choice has been made. One made earlier through setCpuCompositing
    // is kept.
    if (m_cpuCompositing < 0)
        m_cpuCompositing = isSoftwareRenderer(gl) ? 1 : 0;

    // Render targets, arrays and their storage are specified per layer count.
    using G3D::Core::Texture;
    // Only names are made here; specifyArrays gives them storage once a shader pass knows the
    // layer count.
    gl->glGenTextures(2, m_renderTargets);
    gl->glGenFramebuffers(1, &m_framebuffer);
    gl->glGenBuffers(kBufferCount, m_layerBuffers);
    gl->glGenBuffers(kBufferCount, m_drawingBuffers);
    gl->glGenTextures(kBufferCount, m_tileArrays);
    gl->glGenTextures(kBufferCount, m_drawingTileArrays);
    // The wrappers carry the uniform names under which the shader reads each array, one pair for
    // each buffer set.
    for (int j = 0; j < kBufferCount; ++j) {
        m_tileArrayTextures[j] = Texture::fromGLTexture("tileTextures", m_tileArrays[j],
                                                        Texture::Dimension::DIM_2D_ARRAY, Texture::Format::RGBA8);
        m_drawingTileArrayTextures[j] = Texture::fromGLTexture(
            "drawingTileTextures", m_drawingTileArrays[j], Texture::Dimension::DIM_2D_ARRAY, Texture::Format::RGBA8);
    }
    for (int t = 0; t < 2; ++t)
        m_backdropTextures[t] = Texture::fromGLTexture("backdropTexture", m_renderTargets[t],
                                                       Texture::Dimension::DIM_2D, Texture::Format::RGBA8);

    // Two triangles over the whole of clip space; the viewport of each draw limits them to the
    // tiles in use.
    const G3D::Vector3 quad[6] = {G3D::Vector3(-1, -1, 0), G3D::Vector3(1, -1, 0), G3D::Vector3(1, 1, 0),
                                  G3D::Vector3(-1, -1, 0), G3D::Vector3(1, 1, 0),  G3D::Vector3(-1, 1, 0)};
    m_quadBuffer = G3D::Core::VertexBuffer::create(sizeof(quad), G3D::Core::VertexBuffer::WRITE_ONCE);
    m_quad = G3D::Core::AttributeArray(quad, 6, m_quadBuffer);
    m_initialised = true;
}

void GenerateGLCanvasTileTextures::deleteGL() {
    std::lock_guard<std::mutex> guard(m_lock);
    // This bookkeeping is reset even when GL was never set up, so the next updateDrawQueue queues
    // the canvas again from its layers.
    m_needsRebuild = true;
    m_recycleTextures = true;
    // -1 differs from every layer count, so the next shader pass specifies its arrays anew.
    m_currentLayers = -1;
    m_arrayLayers = -1;
    m_layout = Layout();
    m_layerBufferBytes = 0;
    m_drawingBufferBytes = 0;
    m_dirtyQueue.clear();
    m_tilesToDraw.clear();
    m_cpuSlots.clear();
    if (!m_initialised)
        return;
    m_shader.reset();
    // Deleting needs GL functions; the names are forgotten in either case, so initGL can start
    // over.
    if (QOpenGLFunctions_3_3_Core* gl = G3D::Core::glFunctions()) {
        for (const auto& [key, texture] : m_tileTextures)
            gl->glDeleteTextures(1, &texture);
        gl->glDeleteFramebuffers(1, &m_framebuffer);
        gl->glDeleteTextures(2, m_renderTargets);
        gl->glDeleteTextures(kBufferCount, m_tileArrays);
        gl->glDeleteTextures(kBufferCount, m_drawingTileArrays);
        gl->glDeleteBuffers(kBufferCount, m_layerBuffers);
        gl->glDeleteBuffers(kBufferCount, m_drawingBuffers);
    }
    m_tileTextures.clear();
    m_framebuffer = 0;
    for (int t = 0; t < 2; ++t) {
        m_renderTargets[t] = 0;
        m_backdropTextures[t].reset();
    }
    for (int j = 0; j < kBufferCount; ++j) {
        m_layerBuffers[j] = m_drawingBuffers[j] = m_tileArrays[j] = m_drawingTileArrays[j] = 0;
        m_tileArrayTextures[j].reset();
        m_drawingTileArrayTextures[j].reset();
    }
    m_quad = G3D::Core::AttributeArray();
    m_quadBuffer.reset();
    m_initialised = false;
}

void GenerateGLCanvasTileTextures::setBackgroundColors(const G3D::Color3& background, const G3D::Color4& exterior) {
    std::lock_guard<std::mutex> guard(m_lock);
    // Takes effect for tiles composited from now on. Nothing is queued here, so finished tiles
    // keep the old colours until they are queued again.
    m_background = background;
    m_exterior = exterior;
}

bool GenerateGLCanvasTileTextures::cpuCompositing() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_cpuCompositing > 0;
}

void GenerateGLCanvasTileTextures::setCpuCompositing(bool on) {
    std::lock_guard<std::mutex> guard(m_lock);
    // Overrides the choice made from the renderer's name, whether initGL has run or not.
    m_cpuCompositing = on ? 1 : 0;
}

void GenerateGLCanvasTileTextures::setFreshTextures(bool on) {
    std::lock_guard<std::mutex> guard(m_lock);
    // While on, a tile without a texture gets a new one, and the recycled textures are only
    // deleted.
    m_freshTextures = on;
}

// Only sets flags: the keys are queued by the next updateDrawQueue, and the old tile textures are
// taken out of use by the next generateDrawTextures.
void GenerateGLCanvasTileTextures::setNeedsRebuild() {
    std::lock_guard<std::mutex> guard(m_lock);
    m_needsRebuild = true;
    m_recycleTextures = true;
}

void GenerateGLCanvasTileTextures::addToQueue(std::shared_ptr<Layer> layer) {
    if (!layer)
        return;
    std::lock_guard<std::mutex> guard(m_lock);
    // The key is built from the tile's own position, and tiles without pixels are left out.
    for (const auto& [key, tile] : layer->tiles())
        if (Tile::hasPixels(tile))
            m_dirtyQueue.insert(Tile::key(tile->x, tile->y));
}

void GenerateGLCanvasTileTextures::addToQueue(const Canvas* canvas, bool includeStageLayer) {
    if (!canvas)
        return;
    const CanvasLayersView view = CanvasLayersView::of(*canvas);
    addToQueue(&view, includeStageLayer);
}

void GenerateGLCanvasTileTextures::addToQueue(const CanvasLayersView* canvas, bool includeStageLayer) {
    if (!canvas)
        return;
    // No lock is taken here, because the overload for one layer takes it for each layer and
    // locking a std::mutex twice in one thread is undefined.
    for (const auto& layer : canvas->layers) {
        if (!layer || (!includeStageLayer && layer == canvas->stageLayer))
            continue;
        addToQueue(layer);
    }
}

void GenerateGLCanvasTileTextures::addToQueue(const std::unordered_set<int>& keys) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_dirtyQueue.insert(keys.begin(), keys.end());
}

void GenerateGLCanvasTileTextures::addToQueue(int key) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_dirtyQueue.insert(key);
}

// Takes the visible keys out of the queue and refreshes every waiting entry from the layers as
// they are now, including entries left from an earlier call. Keys out of view stay queued until
// the view reaches them.
void GenerateGLCanvasTileTextures::updateDrawQueue(const CanvasGLLayersSettings& layers,
                                                   const CanvasGLSettings& settings) {
    bool needsRebuild = false;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        // A different canvas makes all finished tiles outdated, just as an explicit request does.
        // The block ends before rebuild is called, since rebuild takes the lock itself.
        needsRebuild = m_needsRebuild || layers.canvasUuid() != m_canvasUuid;
        if (needsRebuild) {
            m_needsRebuild = true;
            m_recycleTextures = true;
        }
    }
    if (needsRebuild) {
        logStream() << "rebuild!" << std::endl;
        rebuild(layers, settings);
    }

    std::lock_guard<std::mutex> guard(m_lock);
    const auto& list = layers.layers();
    const size_t L = list.size();

    // Negative sizes become 0; converted directly to unsigned they would turn into huge values.
    const unsigned cw = unsigned(std::max(0, layers.canvasWidth()));
    const unsigned ch = unsigned(std::max(0, layers.canvasHeight()));
    const float x0 = float(settings.viewOffsetX());
    const float y0 = float(settings.viewOffsetY());
    const float x1 = x0 + float(settings.width());
    const float y1 = y0 + float(settings.height());
    // The bounding box of all four converted corners also covers a view that is turned or
    // mirrored, where two corners would not do.
    G3D::Rect2D visible;
    for (G3D::Vector2 corner :
         {G3D::Vector2(x0, y0), G3D::Vector2(x1, y0), G3D::Vector2(x0, y1), G3D::Vector2(x1, y1)}) {
        settings.viewportSpaceToCanvasSpace(cw, ch, corner);
        visible.add(corner);
    }

    std::unordered_set<int> kept;
    for (int key : m_dirtyQueue) {
        if (!textureTileRect(key).intersects(visible, true)) {
            kept.insert(key);
            continue;
        }
        auto it = m_tilesToDraw.find(key);
        // A key that is still waiting from an earlier call keeps its entry; the loop further down
        // refreshes old and new ones alike.
        if (it == m_tilesToDraw.end())
            m_tilesToDraw[key].resize(L);
    }
    // The visible keys now live in m_tilesToDraw, so the queue keeps only those out of view.
    m_dirtyQueue.swap(kept);

    for (auto& [key, entry] : m_tilesToDraw) {
        // Every entry of a pass carries exactly L entries, so a slot's values
        // depend only on the layer entry.
        entry.resize(L);
        const int column = Tile::keyX(key);
        const int row = Tile::keyY(key);
        for (size_t i = 0; i < L; ++i) {
            const auto& layer = list[i];
            if (!layer)
                continue;
            const float worldOpacity = layer->worldOpacity();
            // The negated comparison treats a NaN opacity as hidden.
            if (!layer->worldVisible() || !(worldOpacity > 0.0f)) {
                // Hidden now: nothing of it may stay from an earlier update.
                entry.tiles[i].reset();
                entry.types[i] = TileOrdinary;
                entry.opacities[i] = 0.0f;
                entry.blends[i] = 0;
                continue;
            }
            float opacity = worldOpacity;
            int blend = int(layer->blendType());
            TilesInfoType type = TileOrdinary;
            // The sign picks the onion settings, above 0 the next and below 0 the previous; 0
            // means the layer is no onion layer.
            int level = layers.layersOnionLevel()[i];
            if (level != 0) {
                const CanvasOnionskinGLSettings& onion =
                    level > 0 ? settings.onionNextSettings() : settings.onionPrevSettings();
                type = level > 0 ? TileOnionNext : TileOnionPrev;
                // Depth counts alike on both sides: with a starting opacity of 0.5 and a reduction
                // of 0.2, level -2 gives a factor of 0.5 - 0.4 = 0.1, and level 3 gives 0.
                level = std::abs(level);
                // Deep levels can push the factor below 0: they show nothing.
                opacity = opacity * std::max(0.0f, onion.opacityStarting - float(level) * onion.opacityReduction);
                // Any other mode keeps the layer's own blend type.
                if (onion.mode == 0 || onion.mode == 1)
                    blend = int(LayerBlendType::Normal);
                else if (onion.mode == 10 || onion.mode == 11)
                    blend = int(LayerBlendType::Multiply);
            }
            // The order of these tests sets the precedence: current wins over onion, and light box
            // wins over both. An opacity or blend already changed for an onion level stays
            // changed.
            if (layer->uuid() == layers.currentLayerUuid())
                type = TileCurrent;
            if (layers.layersLightBox()[i])
                type = TileLightBox;
            entry.opacities[i] = opacity;
            entry.types[i] = type;
            entry.blends[i] = blend;
            // A replacement supplies only the tiles; opacity, type and blend remain those of the
            // listed layer. A null replacement counts as none here.
            const auto replacement = layers.replaceLayers().find(layer->uuid());
            const Layer& source =
                replacement != layers.replaceLayers().end() && replacement->second ? *replacement->second : *layer;
            entry.tiles[i] = source.getTile(column, row);
        }
    }
    // Remembered so that the next call can notice a change of canvas.
    m_canvasUuid = layers.canvasUuid();
}

// Drops the waiting entries and queues the tiles of the layers as they are to be drawn, with the
// draw layer standing in for the current one in replace mode. Must be called without m_lock held,
// since addToQueue takes it.
void GenerateGLCanvasTileTextures::rebuild(const CanvasGLLayersSettings& layers, const CanvasGLSettings& settings) {
    // Without a draw layer there is nothing to substitute: the current
    // layer's own tiles are queued, as its own pixels are then drawn.
    const bool substitute = settings.drawLayerMode() == CanvasGLSettings::DrawLayerReplace &&
                            !settings.showQuickMask() && layers.drawLayer();
    {
        // Held only for the clearing; it has to be free again before the addToQueue calls below.
        std::lock_guard<std::mutex> guard(m_lock);
        m_tilesToDraw.clear();
    }
    for (const auto& layer : layers.layers()) {
        if (!layer)
            continue;
        if (substitute && layer->uuid() == layers.currentLayerUuid()) {
            addToQueue(layers.drawLayer());
            continue;
        }
        const auto replacement = layers.replaceLayers().find(layer->uuid());
        addToQueue(replacement != layers.replaceLayers().end() ? replacement->second : layer);
    }
    std::lock_guard<std::mutex> guard(m_lock);
    // m_recycleTextures stays set, as generateDrawTextures still has to collect the old textures.
    m_needsRebuild = false;
}

// Splits the layers into chunks that fit one draw, then gives each batch as many tiles as the
// slots allow. If the limits were 8 entries and 16 tiles, 10 layers and 64 slots would give 8
// entries per chunk, 64 / 8 = 8 tiles per buffer and (10 + 7) / 8 = 2 chunks. The lower bound of 1
// keeps the divisions valid for 0 layers, which gives 0 chunks.
GenerateGLCanvasTileTextures::Layout GenerateGLCanvasTileTextures::layoutFor(int layerCount) const {
    Layout layout;
    layout.entriesPerChunk = std::max(1, std::min({layerCount, m_maxSlots, kMaxEntriesPerDraw}));
    layout.tilesPerBuffer = std::clamp(m_maxSlots / layout.entriesPerChunk, 1, kTilesPerBuffer);
    layout.chunks = (layerCount + layout.entriesPerChunk - 1) / layout.entriesPerChunk;
    return layout;
}

// Gives every array, render target and unpack buffer storage for this layout. Contents are
// undefined until the first upload or draw. No unpack buffer may be bound on entry, or the null
// pointers would be read as offset 0 in it.
void GenerateGLCanvasTileTextures::specifyArrays(const Layout& layout) {
    QOpenGLFunctions_3_3_Core* gl = G3D::Core::glFunctions();
    const int slotCount = layout.slotCount();
    for (int j = 0; j < kBufferCount; ++j) {
        gl->glBindTexture(GL_TEXTURE_2D_ARRAY, m_tileArrays[j]);
        gl->glTexImage3D(GL_TEXTURE_2D_ARRAY, 0, GL_RGBA8, Tile::kSize, Tile::kSize, slotCount, 0, GL_RGBA,
                         GL_UNSIGNED_BYTE, nullptr);
        setNearest(gl, GL_TEXTURE_2D_ARRAY);
        // The drawing array only ever holds one slice per tile of a buffer.
        gl->glBindTexture(GL_TEXTURE_2D_ARRAY, m_drawingTileArrays[j]);
        gl->glTexImage3D(GL_TEXTURE_2D_ARRAY, 0, GL_RGBA8, Tile::kSize, Tile::kSize, layout.tilesPerBuffer, 0, GL_RGBA,
                         GL_UNSIGNED_BYTE, nullptr);
        setNearest(gl, GL_TEXTURE_2D_ARRAY);
    }
    gl->glBindTexture(GL_TEXTURE_2D_ARRAY, 0);
    for (int t = 0; t < 2; ++t) {
        gl->glBindTexture(GL_TEXTURE_2D, m_renderTargets[t]);
        // A target is a single row of tiles, so tile k of a batch starts at x = k * kSize. There
        // are two so that a chunk can read the previous chunk's result while writing its own.
        gl->glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, Tile::kSize * layout.tilesPerBuffer, Tile::kSize, 0, GL_RGBA,
                         GL_UNSIGNED_BYTE, nullptr);
        setNearest(gl, GL_TEXTURE_2D);
    }
    gl->glBindTexture(GL_TEXTURE_2D, 0);
    // generateDrawTextures maps exactly these sizes, so they must change together with the storage
    // below.
    m_layerBufferBytes = size_t(slotCount) * Tile::kBytes;
    m_drawingBufferBytes = size_t(layout.tilesPerBuffer) * Tile::kBytes;
    for (int j = 0; j < kBufferCount; ++j) {
        gl->glBindBuffer(GL_PIXEL_UNPACK_BUFFER, m_layerBuffers[j]);
        gl->glBufferData(GL_PIXEL_UNPACK_BUFFER, GLsizeiptr(m_layerBufferBytes), nullptr, GL_STREAM_DRAW);
        gl->glBindBuffer(GL_PIXEL_UNPACK_BUFFER, m_drawingBuffers[j]);
        gl->glBufferData(GL_PIXEL_UNPACK_BUFFER, GLsizeiptr(m_drawingBufferBytes), nullptr, GL_STREAM_DRAW);
    }
    gl->glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
}

// Tells whether compositeOnCpu can stand in for the shader in this pass; a single entry that does
// not fit sends the whole pass to the shader. One tile's entry is enough to decide, since types
// and opacities are the same for all tiles.
bool GenerateGLCanvasTileTextures::suitsCpu(const TilesInfo& values, const CpuDrawing& drawing) {
    for (size_t l = 0; l < values.types.size(); ++l) {
        // An entry without opacity adds nothing, whatever its type.
        if (!(values.opacities[l] > 0.0f))
            continue;
        const TilesInfoType type = values.types[l];
        if (type == TileOrdinary)
            continue;
        // Tints and desaturation within 0 to 1 keep every channel a byte, as
        // the CPU's tiles hold it; the shader would carry larger values on.
        auto unit = [](float v) { return v >= 0.0f && v <= 1.0f; };
        // A NaN component fails both comparisons in unit, so such a tint goes to the shader.
        if (type == TileOnionPrev || type == TileOnionNext) {
            const G3D::Color4& t = type == TileOnionPrev ? drawing.previousTint : drawing.nextTint;
            if (unit(t.r) && unit(t.g) && unit(t.b) && unit(t.a))
                continue;
            return false;
        }
        if (type == TileLightBox) {
            if (unit(drawing.desaturate) && !std::isnan(drawing.lightBoxOpacity))
                continue;
            return false;
        }
        if (type != TileCurrent)
            return false;
        // The drawing joins the current layer. Without a draw layer its
        // opacity is 0, so over and erase leave the current layer's pixels
        // as they are, whatever the shader's stale drawing slices hold; but
        // behind still runs its float division on them (and takes the
        // opacity unclamped), so that stays the shader's.
        const float o = drawing.opacity;
        // Modes 0 and 4 do not use the opacity, so any value will do. Over (1) and erase (3) rule
        // out only NaN, while behind (2) needs a drawing layer and an opacity above 0 and at most
        // 1.
        switch (drawing.mode) {
        case 0:
        case 4: continue;
        case 1:
        case 3:
            if (!std::isnan(o))
                continue;
            return false;
        case 2:
            if (drawing.layer && o > 0.0f && o <= 1.0f)
                continue;
            return false;
        default: return false;
        }
    }
    return true;
}

// Composites each tile in main memory, one task per tile, then uploads the results. A task writes
// only to its own slot and its own place in results, so tasks do not disturb each other. GL calls
// wait until all tasks are done, because they belong to the thread that holds the context. entries
// must not be empty, and the caller holds m_lock.
void GenerateGLCanvasTileTextures::compositeOnCpu(const std::vector<int>& keys,
                                                  const std::vector<const TilesInfo*>& entries,
                                                  const CpuDrawing& drawing, int canvasWidth, int canvasHeight,
                                                  const std::function<unsigned(int)>& textureFor) {
    const size_t N = keys.size();
    // Slots are kept from pass to pass so that their layers and tiles can be reused. The container
    // must have its full size before the tasks start, since they hold references into it.
    while (m_cpuSlots.size() < N) {
        CpuSlot slot;
        slot.result = std::make_shared<Layer>("composite", LayerType::Bitmap);
        slot.current = std::make_shared<Layer>("current", LayerType::Bitmap);
        slot.lender = std::make_shared<Layer>("entry", LayerType::Bitmap);
        m_cpuSlots.push_back(std::move(slot));
    }
    // Red sits in the lowest byte, which on a little-endian machine gives the memory order R, G,
    // B, A. A pure red background becomes 0xff0000ff.
    const uint32_t background = uint32_t(backgroundByte(m_background.r)) |
                                uint32_t(backgroundByte(m_background.g)) << 8 |
                                uint32_t(backgroundByte(m_background.b)) << 16 | 0xff000000u;
    const uint32_t exterior = uint32_t(exteriorByte(m_exterior.r)) | uint32_t(exteriorByte(m_exterior.g)) << 8 |
                              uint32_t(exteriorByte(m_exterior.b)) << 16 |
                              uint32_t(exteriorByte(m_exterior.a)) << 24;
    // Bottom entry first, as the shader stacks them; the values of an entry
    // are the same for every tile of a pass.
    const TilesInfo& values = *entries.front();
    const int L = int(values.types.size());
    // When false, a current-layer entry matches none of the special cases in the loop below and is
    // composited from its own tile.
    const bool joinsCurrent = drawing.mode != 0 && drawing.layer;
    // A null left here marks a tile that could not be made; the upload loop passes over it.
    std::vector<Tile*> results(N, nullptr);
    // Each onion direction's tint of every channel byte: x (1 - a) + y a
    // rounded by floor(v + 0.5), y the tint's channel x 255.
    using TintTable = std::array<std::array<uint8_t, 256>, 3>;
    auto tintTable = [](const G3D::Color4& tint) {
        // A byte of 100 under a full red tint of alpha 0.5 becomes floor(50 + 127.5 + 0.5) = 178.
        // For tints that are used, suitsCpu has ensured components of 0 to 1, so the value fits a
        // byte.
        TintTable table{};
        const float a = tint.a;
        const float target[3] = {tint.r * 255.0f, tint.g * 255.0f, tint.b * 255.0f};
        for (int c = 0; c < 3; ++c)
            for (int x = 0; x < 256; ++x)
                table[size_t(c)][size_t(x)] =
                    uint8_t(int(std::floor(float(x) * (1.0f - a) + target[c] * a + 0.5f)));
        return table;
    };
    const TintTable previousTable = tintTable(drawing.previousTint);
    const TintTable nextTable = tintTable(drawing.nextTint);

    // The one tile a slot's layer keeps from pass to pass, filed under key.
    auto slotTile = [](Layer& layer, int key) -> std::shared_ptr<Tile> {
        // Reuses the layer's single tile, or makes it on first use, and files it under the new
        // key. Its pixels are left from the last use, so callers must overwrite all of them.
        // Returns null when the tile has no pixels or another size.
        TileMap& own = layer.tiles();
        std::shared_ptr<Tile> tile =
            own.empty() ? std::make_shared<Tile>(Tile::kSize, Tile::keyX(key), Tile::keyY(key)) : own.begin()->second;
        // The local pointer keeps the tile alive while the map lets go of it.
        own.clear();
        if (!tile->pixels || tile->size != Tile::kSize)
            return nullptr;
        own[key] = tile;
        return tile;
    };
    auto usable = [](const std::shared_ptr<Tile>& tile) { return Tile::hasPixels(tile) && tile->size == Tile::kSize; };

    // One task per tile runs every entry over it while it stays in the
    // core's cache.
    Dispatch::apply(N, [&](size_t k) {
        const int key = keys[k];
        CpuSlot& slot = m_cpuSlots[k];
        const std::shared_ptr<Tile> tile = slotTile(*slot.result, key);
        if (!tile)
            return;
        auto* pixels = reinterpret_cast<uint32_t*>(tile->pixels);
        // Covers every pixel of the reused tile, so nothing of the slot's former tile can show
        // through.
        std::fill(pixels, pixels + Tile::kSize * Tile::kSize, background);
        tile->empty = false;
        // Holds one source tile at a time for a compositeLayer call; sharing the pointer avoids
        // copying the pixels.
        TileMap& lent = slot.lender->tiles();

        // The current layer's tile as the drawing leaves it: replaced by the
        // drawing's pixels (whatever its empty flag), or the drawing over,
        // behind or erasing it.
        auto joined = [&](const std::shared_ptr<Tile>& own) -> std::shared_ptr<Tile> {
            // The drawing is joined in the slot's own tile, so the layer's tile is never changed.
            std::shared_ptr<Tile> result = slotTile(*slot.current, key);
            if (!result)
                return nullptr;
            const std::shared_ptr<Tile> stroke = drawing.layer->getTile(Tile::keyX(key), Tile::keyY(key));
            const size_t bytes = Tile::kBytes;
            if (drawing.mode == 4) {
                if (stroke && stroke->pixels && stroke->size == Tile::kSize)
                    std::memcpy(result->pixels, stroke->pixels, bytes);
                else
                    std::memset(result->pixels, 0, bytes);
                result->empty = false;
                return result;
            }
            // A missing tile of the current layer counts as transparent, so a stroke over blank
            // canvas still appears.
            if (usable(own))
                std::memcpy(result->pixels, own->pixels, bytes);
            else
                std::memset(result->pixels, 0, bytes);
            result->empty = false;
            if (!usable(stroke))
                return result;
            // Erasing lowers alpha and leaves the colour bytes. A stroke alpha of 128 at strength
            // 0.5 keeps 1 - 0.502 * 0.5 = 0.749, so an alpha of 200 becomes int(149.8) = 149.
            if (drawing.mode == 3) {
                const float strength = std::clamp(drawing.opacity, 0.0f, 1.0f);
                for (int p = 0; p < Tile::kSize * Tile::kSize; ++p) {
                    uint8_t& alpha = result->pixels[p * 4 + 3];
                    const float keep = 1.0f - (float(stroke->pixels[p * 4 + 3]) / 255.0f) * strength;
                    alpha = uint8_t(int(float(alpha) * keep));
                }
                return result;
            }
            lent[key] = stroke;
            // Over and behind differ only in this flag. The drawing's opacity is applied here, and
            // the layer's own opacity follows when the joined tile is composited.
            slot.current->compositeLayer(slot.lender, drawing.mode == 2, drawing.opacity, LayerBlendType::Normal);
            // Must be empty again, because the entry loop lends its source through the same map.
            lent.clear();
            return result;
        };

        // An onion tile tinted, or a light-box tile desaturated, as the
        // shader does: x (1 - a) + y a rounded by floor(v + 0.5), the
        // luminance r 0.299 + (g 0.587 + b 0.114); alpha stays.
        auto looked = [&](const std::shared_ptr<Tile>& own, TilesInfoType type) -> std::shared_ptr<Tile> {
            if (!usable(own))
                return nullptr;
            // Uses the same tile as joined does. That works because each entry's result is
            // composited before the next entry writes to it.
            std::shared_ptr<Tile> result = slotTile(*slot.current, key);
            if (!result)
                return nullptr;
            const uint8_t* in = own->pixels;
            uint8_t* out = result->pixels;
            if (type == TileLightBox) {
                // A pixel of (200, 100, 50) has luminance 59.8 + 58.7 + 5.7 = 124.2; at 0.5 its
                // red becomes floor(100 + 62.1 + 0.5) = 162.
                const float a = drawing.desaturate;
                for (int p = 0; p < Tile::kSize * Tile::kSize * 4; p += 4) {
                    const float r = float(in[p]), g = float(in[p + 1]), b = float(in[p + 2]);
                    const float luminance = r * 0.299f + (g * 0.587f + b * 0.114f);
                    for (int c = 0; c < 3; ++c)
                        out[p + c] =
                            uint8_t(int(std::floor(float(in[p + c]) * (1.0f - a) + luminance * a + 0.5f)));
                    out[p + 3] = in[p + 3];
                }
            } else {
                // A tinted channel depends on its own byte alone: looked up.
                const auto& table = type == TileOnionPrev ? previousTable : nextTable;
                for (int p = 0; p < Tile::kSize * Tile::kSize * 4; p += 4) {
                    for (int c = 0; c < 3; ++c)
                        out[p + c] = table[size_t(c)][in[p + c]];
                    out[p + 3] = in[p + 3];
                }
            }
            result->empty = false;
            return result;
        };

        // The last index is the bottom layer, so counting down paints from the bottom up.
        for (int l = L - 1; l >= 0; --l) {
            const float opacity = values.opacities[size_t(l)];
            // The blend mode is in the low byte. Modes above 17 are passed over, as are entries
            // whose opacity is not above 0.
            const int mode = values.blends[size_t(l)] & 0xff;
            if (!(opacity > 0.0f) || mode > 17)
                continue;
            std::shared_ptr<Tile> source = entries[k]->tiles[size_t(l)];
            const TilesInfoType type = values.types[size_t(l)];
            // Differs from opacity only for light-box entries, which are also scaled by the light
            // box's own opacity.
            float shown = opacity;
            if (joinsCurrent && type == TileCurrent)
                source = joined(source);
            else if (type == TileOnionPrev || type == TileOnionNext)
                source = looked(source, type);
            else if (type == TileLightBox) {
                source = looked(source, type);
                shown = opacity * drawing.lightBoxOpacity;
            }
            // Covers layers without a tile here as well as a joined or tinted tile that came back
            // null.
            if (!usable(source))
                continue;
            // The map takes over the pointer, so source must not be used after this.
            lent[key] = std::move(source);
            slot.result->compositeLayer(slot.lender, false, shown, LayerBlendType(mode));
            lent.clear();
        }
        // Outside the canvas only the exterior colour shows.
        const int x0 = Tile::keyX(key) * Tile::kSize;
        const int y0 = Tile::keyY(key) * Tile::kSize;
        // Tiles wholly inside the canvas skip this. It runs after all layers, since their tiles
        // may hold pixels beyond the canvas edge.
        if (x0 < 0 || y0 < 0 || x0 + Tile::kSize > canvasWidth || y0 + Tile::kSize > canvasHeight) {
            // The tile's columns inside the canvas: [inside0, inside1).
            const int inside0 = std::clamp(-x0, 0, Tile::kSize);
            // On a canvas 300 wide, the tile at x 256 has inside0 = 0 and inside1 = 44, so columns
            // 44 to 127 take the exterior colour. Using inside0 as lower bound keeps the range
            // from running backwards for a tile wholly outside.
            const int inside1 = std::clamp(canvasWidth - x0, inside0, Tile::kSize);
            for (int y = 0; y < Tile::kSize; ++y) {
                uint32_t* row = pixels + y * Tile::kSize;
                if (y0 + y < 0 || y0 + y >= canvasHeight) {
                    std::fill(row, row + Tile::kSize, exterior);
                    continue;
                }
                std::fill(row, row + inside0, exterior);
                std::fill(row + inside1, row + Tile::kSize, exterior);
            }
        }
        // The raw pointer stays valid because the slot's layer goes on holding the tile.
        results[k] = tile.get();
    });

    QOpenGLFunctions_3_3_Core* gl = G3D::Core::glFunctions();
    // The uploads below read main memory; with a buffer bound, their pointers would be taken as
    // offsets.
    gl->glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
    for (size_t k = 0; k < N; ++k) {
        if (!results[k])
            continue;
        // textureFor may bind a texture it has just made, so its result is bound only after it
        // returns.
        gl->glBindTexture(GL_TEXTURE_2D, textureFor(keys[k]));
        gl->glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, Tile::kSize, Tile::kSize, GL_RGBA, GL_UNSIGNED_BYTE,
                            results[k]->pixels);
    }
    gl->glBindTexture(GL_TEXTURE_2D, 0);
}

// Composites all entries of m_tilesToDraw into tile textures and widens updatedArea by the tiles
// done. It needs a current GL context, and returns true once a batch has been finished.
// Framebuffer, viewport and the blend, scissor and depth switches are put back as they were found.
bool GenerateGLCanvasTileTextures::generateDrawTextures(const CanvasGLLayersSettings& layers,
                                                        const CanvasGLSettings& settings, G3D::Rect2D& updatedArea,
                                                        G3D::Core::RenderDevice* device) {
    bool initialised = false;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        // A pending recycle goes on even without tiles, so that outdated textures are released.
        if (m_tilesToDraw.empty() && !m_recycleTextures)
            return false;
        initialised = m_initialised;
    }
    // initGL takes the lock itself, so the flag was copied out and the lock let go first.
    if (!initialised)
        initGL();
    QOpenGLFunctions_3_3_Core* gl = G3D::Core::glFunctions();
    if (!gl)
        return false;

    // Textures of tiles that no longer count. textureFor hands them out again, and those left over
    // are deleted at the end.
    std::deque<unsigned> recycle;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (!m_initialised)
            return false;
        if (m_recycleTextures) {
            // Moved out of the map, so that a lookup by key cannot return a texture with outdated
            // contents.
            for (const auto& [key, texture] : m_tileTextures)
                recycle.push_back(texture);
            m_tileTextures.clear();
            m_recycleTextures = false;
        }
    }
    const int L = int(layers.layers().size());
    const std::shared_ptr<Layer>& drawLayer = layers.drawLayer();
    auto deleteRecycled = [&] {
        for (unsigned texture : recycle)
            gl->glDeleteTextures(1, &texture);
        recycle.clear();
    };
    // The recycled names are no longer in m_tileTextures, so they must be deleted before this
    // early return or they would be lost.
    if (L == 0) {
        deleteRecycled();
        return false;
    }

    // Held to the end, because entries points into m_tilesToDraw and no other thread may change
    // the queue meanwhile.
    std::lock_guard<std::mutex> guard(m_lock);
    // Showing the quick mask switches the drawing off: in mode 0 the current layer is composited
    // as an ordinary one.
    const int mode = settings.showQuickMask() ? 0 : int(settings.drawLayerMode());
    // The caller's state is read before anything is changed, so that the end of the method can
    // restore it.
    GLint previousFramebuffer = 0;
    gl->glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previousFramebuffer);
    GLint previousViewport[4] = {};
    gl->glGetIntegerv(GL_VIEWPORT, previousViewport);
    const GLboolean blendWasOn = gl->glIsEnabled(GL_BLEND);
    const GLboolean scissorWasOn = gl->glIsEnabled(GL_SCISSOR_TEST);
    const GLboolean depthWasOn = gl->glIsEnabled(GL_DEPTH_TEST);
    // The shader writes the final pixel; nothing may blend it with the target.
    gl->glDisable(GL_BLEND);
    gl->glDisable(GL_SCISSOR_TEST);
    gl->glDisable(GL_DEPTH_TEST);
    gl->glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);

    G3D::Core::Args args;
    // Values fixed for the whole pass go in as macros; opacities and tile positions are uniforms
    // and can change without another program variant.
    args.setMacro("DRAWLAYER_MODE", mode);
    args.setMacro("BACKGROUND_COLOR", G3D::Color4(m_background, 1.0f));
    args.setMacro("EXTERIOR_COLOR", m_exterior);
    args.setMacro("TILE_SIZE", m_tileSize);
    args.setMacro("CANVAS_SIZE", G3D::Vector2int32(layers.canvasWidth(), layers.canvasHeight()));
    args.setMacro("PREV_COLORIZATION", settings.onionPrevSettings().colorisation);
    args.setMacro("NEXT_COLORIZATION", settings.onionNextSettings().colorisation);
    args.setMacro("LIGHT_BOX_DESATURATE", settings.lightBoxSettings().desaturate);
    args.setMacro("LIGHT_BOX_OPACITY", settings.lightBoxSettings().opacity);
    args.setAttributeArray("positions", m_quad);

    std::vector<int> keys;
    std::vector<const TilesInfo*> entries;
    keys.reserve(m_tilesToDraw.size());
    entries.reserve(m_tilesToDraw.size());
    // Fixes one order for the whole pass: entries[k] belongs to keys[k], and batches are index
    // ranges over both.
    for (const auto& [key, entry] : m_tilesToDraw) {
        keys.push_back(key);
        entries.push_back(&entry);
    }
    const int N = int(keys.size());
    // Mode 4 needs no drawing array, since the drawing's pixels go straight into the current
    // layer's slices. drawingUniforms also holds without a drawing layer, in which case the
    // opacity passed on is 0.
    const bool fillDrawing = mode != 0 && mode != 4 && drawLayer;
    const bool drawingUniforms = mode != 0 && mode != 4;
    // Invalidating the whole buffer lets the driver orphan it when the GPU
    // still reads its old contents, so the CPU never waits; storage made
    // anew every pass instead costs a software renderer a zeroed allocation.
    const GLbitfield mapFlags = GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_BUFFER_BIT;

    // A tile's texture: its own, else a recycled one, else a new one.
    auto textureFor = [&](int key) -> unsigned {
        auto it = m_tileTextures.find(key);
        if (it != m_tileTextures.end())
            return it->second;
        unsigned texture = 0;
        // A recycled texture already has storage for one tile and its filtering set, so only its
        // contents need replacing.
        if (!recycle.empty() && !m_freshTextures) {
            texture = recycle.front();
            recycle.pop_front();
        } else {
            gl->glGenTextures(1, &texture);
            gl->glBindTexture(GL_TEXTURE_2D, texture);
            gl->glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, Tile::kSize, Tile::kSize, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                             nullptr);
            setNearest(gl, GL_TEXTURE_2D);
        }
        m_tileTextures[key] = texture;
        return texture;
    };

    // The finished buffer whose tiles still wait to be copied out of the
    // render target attached to the framebuffer.
    int pendingFirst = 0;
    // A count of 0 means nothing is waiting, as before the first batch and after each copy.
    int pendingCount = 0;
    auto copyPending = [&] {
        // Reads from the render target attached at the moment, so it has to run before another one
        // is attached. Tile k of the batch lies k * kSize pixels from the left.
        for (int k = 0; k < pendingCount; ++k) {
            gl->glBindTexture(GL_TEXTURE_2D, textureFor(keys[size_t(pendingFirst + k)]));
            gl->glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, k * Tile::kSize, 0, Tile::kSize, Tile::kSize);
        }
        gl->glBindTexture(GL_TEXTURE_2D, 0);
        pendingCount = 0;
    };

    bool result = false;
    int passes = 0;
    std::string errors;
    const CpuDrawing cpuDrawing{mode,
                                drawLayer.get(),
                                drawLayer ? drawLayer->opacity() : 0.0f,
                                settings.onionPrevSettings().colorisation,
                                settings.onionNextSettings().colorisation,
                                settings.lightBoxSettings().desaturate,
                                settings.lightBoxSettings().opacity};
    // N is tested first because front() of an empty vector is undefined. The answer holds for
    // every batch of the pass.
    const bool onCpu = N > 0 && m_cpuCompositing > 0 && suitsCpu(*entries.front(), cpuDrawing);
    if (m_currentLayers != L) {
        logStream() << "layerCount " << L << std::endl;
        logStream() << "m_currentLayers " << m_currentLayers << std::endl;
        m_currentLayers = L;
    }
    // The shader's arrays and buffers are made only once a pass needs them.
    if (!onCpu && m_arrayLayers != L) {
        // The split into chunks depends on the layer count, so a new count needs new storage; with
        // the same count the arrays are reused.
        m_layout = layoutFor(L);
        specifyArrays(m_layout);
        m_arrayLayers = L;
    }
    const Layout layout = m_layout;
    const int E = layout.entriesPerChunk;
    const int T = layout.tilesPerBuffer;
    if (onCpu) {
        compositeOnCpu(keys, entries, cpuDrawing, layers.canvasWidth(), layers.canvasHeight(), textureFor);
        for (int key : keys) {
            const G3D::Rect2D rect = textureTileRect(key);
            // Two opposite corners span an axis-aligned tile completely.
            updatedArea.add(rect.x0y0());
            updatedArea.add(rect.x1y1());
        }
        result = true;
    }
    // With 10 tiles and 4 per buffer, batches start at 0, 4 and 8 and hold 4, 4 and 2 tiles.
    for (int first = 0; first < N && m_shader && !onCpu; first += T) {
        const int count = std::min(T, N - first);
        // Types, opacities and blends of the first tile hold for the whole batch; the tiles differ
        // only in their pixels.
        const TilesInfo& values = *entries[size_t(first)];
        // Chunk 0 holds the bottom entries; each later chunk goes over it.
        for (int chunk = 0; chunk < layout.chunks; ++chunk, ++passes) {
            // With 10 layers and 8 entries per chunk, chunk 0 takes layers 2 to 9 and chunk 1
            // takes layers 0 and 1.
            const int hi = L - chunk * E;
            const int lo = std::max(0, hi - E);
            const int amount = hi - lo;
            // passes runs on across batches and chunks, so the buffer sets are used in turn and
            // one can be filled while the GPU reads another.
            const int j = passes % kBufferCount;

            gl->glBindBuffer(GL_PIXEL_UNPACK_BUFFER, m_layerBuffers[j]);
            auto* mapped = static_cast<uint8_t*>(
                gl->glMapBufferRange(GL_PIXEL_UNPACK_BUFFER, 0, GLsizeiptr(m_layerBufferBytes), mapFlags));
            for (int i = 0; i < count && mapped; ++i) {
                const int key = keys[size_t(first + i)];
                const TilesInfo& entry = *entries[size_t(first + i)];
                for (int l = lo; l < hi; ++l) {
                    // Slices are grouped by tile, with the chunk's topmost layer first. With 8
                    // layers in the chunk, layer lo + 3 of tile 2 goes to slice 2 * 8 + 3 = 19.
                    uint8_t* slice = mapped + size_t(i * amount + (l - lo)) * Tile::kBytes;
                    // In replace mode the drawing's tile is used even when flagged empty or
                    // absent, so blank drawing areas hide the layer's own pixels.
                    if (entry.types[size_t(l)] == TileCurrent && mode == 4 && drawLayer)
                        copyTile(slice, drawLayer->getTile(Tile::keyX(key), Tile::keyY(key)), false);
                    else
                        copyTile(slice, entry.tiles[size_t(l)], true);
                }
            }
            // GL may not read from a buffer that is still mapped, so this has to precede the
            // upload.
            if (mapped)
                gl->glUnmapBuffer(GL_PIXEL_UNPACK_BUFFER);
            gl->glBindTexture(GL_TEXTURE_2D_ARRAY, m_tileArrays[j]);
            // The null pointer is offset 0 in the bound buffer. The packed type takes each pixel
            // as a 32-bit word with red in the low byte, which on a little-endian machine matches
            // the tiles' R, G, B, A bytes.
            gl->glTexSubImage3D(GL_TEXTURE_2D_ARRAY, 0, 0, 0, 0, Tile::kSize, Tile::kSize, count * amount, GL_RGBA,
                                GL_UNSIGNED_INT_8_8_8_8_REV, nullptr);
            if (fillDrawing) {
                // The drawing has one slice per tile, whatever the number of layers, and slice i
                // belongs to tile i of the batch.
                gl->glBindBuffer(GL_PIXEL_UNPACK_BUFFER, m_drawingBuffers[j]);
                auto* drawing = static_cast<uint8_t*>(
                    gl->glMapBufferRange(GL_PIXEL_UNPACK_BUFFER, 0, GLsizeiptr(m_drawingBufferBytes), mapFlags));
                for (int i = 0; i < count && drawing; ++i) {
                    const int key = keys[size_t(first + i)];
                    copyTile(drawing + size_t(i) * Tile::kBytes, drawLayer->getTile(Tile::keyX(key), Tile::keyY(key)),
                             true);
                }
                if (drawing)
                    gl->glUnmapBuffer(GL_PIXEL_UNPACK_BUFFER);
                gl->glBindTexture(GL_TEXTURE_2D_ARRAY, m_drawingTileArrays[j]);
                gl->glTexSubImage3D(GL_TEXTURE_2D_ARRAY, 0, 0, 0, 0, Tile::kSize, Tile::kSize, count, GL_RGBA,
                                    GL_UNSIGNED_INT_8_8_8_8_REV, nullptr);
            }
            // Has to come before copyPending: textureFor may allocate a texture with a null
            // pointer, which would mean offset 0 in a buffer still bound.
            gl->glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
            gl->glBindTexture(GL_TEXTURE_2D_ARRAY, 0);

            // The previous buffer's draw has run while this one was filled.
            copyPending();

            // The chunk's entries, from the bottom up: blend and type pick
            // the program variant, the opacities are uniforms.
            args.setMacro("ENTRY_COUNT", amount);
            // Only chunks after the first have an earlier result to go over.
            args.setMacro("HAS_BACKDROP", chunk > 0);
            for (int i = 0; i < amount; ++i) {
                // Entry 0 is the chunk's bottom layer: with hi = 10 it is layer 9, and entry 1 is
                // layer 8.
                const size_t l = size_t(hi - 1 - i);
                // Without a drawing to combine, the current layer is drawn as any other.
                const int type =
                    !drawingUniforms && values.types[l] == TileCurrent ? int(TileOrdinary) : int(values.types[l]);
                // Packs two numbers into one macro, the blend in the low byte and the type above
                // it: a blend of 2 with a type of 3 gives 2 + 768 = 770.
                args.setMacro("ENTRY_" + std::to_string(i), (values.blends[l] & 0xff) | (type << 8));
                args.setUniform("entryOpacity[" + std::to_string(i) + "]", values.opacities[l]);
            }
            std::shared_ptr<G3D::Core::ShaderProgram> program = m_shader->compileAndBind(args, &errors);
            if (!program)
                continue;
            int textureUnit = -1;
            program->bindStandardArgs(device, textureUnit);
            args.setUniform("tileTextures", m_tileArrayTextures[j], G3D::Core::Sampler::buffer());
            if (drawingUniforms) {
                // The drawing keeps its own opacity here, apart from entryOpacity, which is the
                // current layer's.
                args.setUniform("drawingOpacity", drawLayer ? drawLayer->opacity() : 0.0f);
                args.setUniform("drawingTileTextures", m_drawingTileArrayTextures[j], G3D::Core::Sampler::buffer());
            }
            // A later chunk composites over what the earlier ones left.
            if (chunk > 0)
                args.setUniform("backdropTexture", m_backdropTextures[(chunk - 1) % 2], G3D::Core::Sampler::buffer());
            for (int k = 0; k < count; ++k) {
                const int key = keys[size_t(first + k)];
                // Where the tile lies on the canvas, in pixels; k is also its place in the render
                // target's row.
                args.setUniform("tilePos[" + std::to_string(k) + "]",
                                G3D::Vector2int32(Tile::keyX(key) * Tile::kSize, Tile::keyY(key) * Tile::kSize));
                const G3D::Rect2D rect = textureTileRect(key);
                updatedArea.add(rect.x0y0());
                updatedArea.add(rect.x1y0());
                updatedArea.add(rect.x0y1());
                updatedArea.add(rect.x1y1());
            }
            // Chunks alternate between the targets, because sampling the texture being drawn into
            // is undefined. Chunk 2 writes target 0 and reads chunk 1's result from target 1.
            gl->glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                                       m_renderTargets[chunk % 2], 0);
            const GLenum drawBuffer = GL_COLOR_ATTACHMENT0;
            gl->glDrawBuffers(1, &drawBuffer);
            // Limits the quad to the tiles in use: a batch of 2 tiles draws 256 by 128 pixels.
            gl->glViewport(0, 0, count * Tile::kSize, Tile::kSize);
            program->drawArrays(args, textureUnit, GL_TRIANGLES, 0, 6);
            // Start the draw now; its tiles are copied once the next buffer is ready.
            gl->glFlush();
            // Only the last chunk's target holds every layer. It stays attached until copyPending
            // has taken the tiles from it.
            if (chunk == layout.chunks - 1) {
                pendingFirst = first;
                pendingCount = count;
                result = true;
            }
        }
    }
    // No further pass follows the last batch, so its tiles are copied here, before the target is
    // detached. After the CPU path nothing is pending.
    copyPending();
    if (!errors.empty())
        logStream() << errors;

    // Deletes whatever textureFor did not hand out again.
    deleteRecycled();
    gl->glUseProgram(0);
    // Leaves no texture of this pass bound on these units, where later drawing could pick it up.
    for (int unit = 0; unit < 8; ++unit) {
        gl->glActiveTexture(GLenum(GL_TEXTURE0 + unit));
        gl->glBindTexture(GL_TEXTURE_2D_ARRAY, 0);
        gl->glBindTexture(GL_TEXTURE_2D, 0);
    }
    gl->glActiveTexture(GL_TEXTURE0);
    // Acts on the framebuffer bound at the moment, so it must come before the caller's is bound
    // again.
    gl->glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
    gl->glBindFramebuffer(GL_FRAMEBUFFER, GLuint(previousFramebuffer));
    gl->glViewport(previousViewport[0], previousViewport[1], previousViewport[2], previousViewport[3]);
    // All three switches were turned off above, so only those that were on need a call.
    if (blendWasOn)
        gl->glEnable(GL_BLEND);
    if (scissorWasOn)
        gl->glEnable(GL_SCISSOR_TEST);
    if (depthWasOn)
        gl->glEnable(GL_DEPTH_TEST);
    // Also lets go of the shared tile pointers that the entries held.
    m_tilesToDraw.clear();
    return result;
}

// Worked out from the layout and the number of tile textures rather than asked of GL. Arrays,
// targets and buffers count only once specifyArrays has run for a shader pass, so a canvas
// composited on the CPU alone reports just its tile textures.
size_t GenerateGLCanvasTileTextures::gpuMemoryBytes() const {
    std::lock_guard<std::mutex> guard(m_lock);
    if (!m_initialised)
        return 0;
    size_t bytes = 0;
    if (m_arrayLayers >= 0) {
        const size_t slotCount = size_t(m_layout.slotCount());
        const size_t tiles = size_t(m_layout.tilesPerBuffer);
        bytes += 2 * tiles * Tile::kBytes;                // the two render targets
        bytes += kBufferCount * slotCount * Tile::kBytes; // tile arrays
        bytes += kBufferCount * tiles * Tile::kBytes;     // drawing tile arrays
        bytes += size_t(kBufferCount) * (m_layerBufferBytes + m_drawingBufferBytes);
    }
    bytes += m_tileTextures.size() * Tile::kBytes;
    return bytes;
}

// This class takes no lock, so its callers have to keep concurrent calls apart. As above, this
// only sets flags and queues nothing.
void GLCanvasTileTextures::setNeedsRebuild() {
    m_needsRebuild = true;
    m_recycleTextures = true;
}

void GLCanvasTileTextures::addToQueue(std::shared_ptr<Layer> layer) {
    if (!layer)
        return;
    // The queue is a set, so layers with a tile at the same position queue that position once.
    for (const auto& [key, tile] : layer->tiles())
        if (Tile::hasPixels(tile))
            m_dirtyQueue.insert(Tile::key(tile->x, tile->y));
}

void GLCanvasTileTextures::addToQueue(const Canvas* canvas, bool includeStageLayer) {
    if (!canvas)
        return;
    const CanvasLayersView view = CanvasLayersView::of(*canvas);
    addToQueue(&view, includeStageLayer);
}

void GLCanvasTileTextures::addToQueue(const CanvasLayersView* canvas, bool includeStageLayer) {
    if (!canvas)
        return;
    // The stage layer is recognised by its pointer and left out unless asked for; null layers are
    // passed over.
    for (const auto& layer : canvas->layers)
        if (layer && (includeStageLayer || layer != canvas->stageLayer))
            addToQueue(layer);
}

void GLCanvasTileTextures::addToQueue(const std::unordered_set<int>& keys) {
    m_dirtyQueue.insert(keys.begin(), keys.end());
}

void GLCanvasTileTextures::addToQueue(int key) { m_dirtyQueue.insert(key); }
