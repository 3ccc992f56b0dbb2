#pragma once
// The tile texture compositor of one canvas view: code that changes pixels
// queues tile keys; once per frame, with the view's context current, the
// queued tiles that are in view are composited on the GPU (background,
// layers with opacity and blend mode, onion and light-box layers, the live
// draw layer) into one 128 x 128 texture per tile position, kept by tile key
// for the canvas area drawer.
//
// Batches: every tile of a pass carries one entry per layer-list entry (L).
// A layer buffer holds tilesPerBuffer tiles of entriesPerChunk entries each,
// at most `capacity` slots (and what the GL array textures can hold). When a
// tile's L entries do not fit, they are composited in chunks, bottom chunk
// first, each chunk over the previous result, so every layer is drawn.
// One draw composites all tiles of a buffer side by side into a wide render
// target; their textures are copied from it only after the next buffer has
// been filled and uploaded, so a software renderer spreads each draw over
// its threads while this thread prepares the next one. The entries' blend
// modes and types are compile-time constants of the shader variant and the
// opacities uniforms, as they are the same for every tile of a pass.
//
// On a software renderer the shader runs on the same cores as the CPU
// compositing kernels, several times slower: there, passes are composited on
// the worker threads with Layer::compositeLayer (the drawing joined to the
// current layer, onion tiles tinted and light-box tiles desaturated first, in
// the shader's float operations), which gives the same bytes, and only the
// finished tiles are uploaded from the calling thread.
//
// GLCanvasTileTextures keeps the same queue without any GL work.

#include "Viewport/CanvasBaseSettings.h"
#include "Base/Color3.h"
#include "Base/Color4.h"
#include "Base/GL/VertexBuffer.h"
#include "Base/Rect2D.h"
#include "Core/Layer.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class Canvas;
class CanvasGLLayersSettings;
class CanvasGLSettings;
struct CanvasLayersView;

namespace G3D {
namespace Core {
class RenderDevice;
class Shader;
class Texture;
} // namespace Core
} // namespace G3D

class GenerateGLCanvasTileTextures {
public:
    // The kind of a layer entry, read by the shader.
    enum TilesInfoType { TileOrdinary = 0, TileCurrent = 1, TileOnionPrev = 2, TileOnionNext = 3, TileLightBox = 4 };

    // One entry per layer-list entry, in the list's order.
    struct TilesInfo {
        std::vector<std::shared_ptr<Tile>> tiles;
        std::vector<TilesInfoType> types;
        std::vector<float> opacities;
        std::vector<int> blends;
        void resize(size_t n);
    };

    explicit GenerateGLCanvasTileTextures(int capacity);
    virtual ~GenerateGLCanvasTileTextures();
    GenerateGLCanvasTileTextures(const GenerateGLCanvasTileTextures&) = delete;
    GenerateGLCanvasTileTextures& operator=(const GenerateGLCanvasTileTextures&) = delete;

    void initGL();
    void deleteGL();
    void setBackgroundColors(const G3D::Color3& background, const G3D::Color4& exterior);
    // The shader's conversion of the background colour: truncation of
    // c x 255 + 0.5.
    static uint8_t backgroundByte(float c);
    // GL's conversion of the exterior colour it writes to an 8-bit target.
    static uint8_t exteriorByte(float c);
    void setNeedsRebuild();

    void addToQueue(std::shared_ptr<Layer> layer);
    // Every listed layer but the stage layer (unless includeStageLayer).
    void addToQueue(const Canvas* canvas, bool includeStageLayer);
    void addToQueue(const CanvasLayersView* canvas, bool includeStageLayer);
    void addToQueue(const std::unordered_set<int>& keys);
    void addToQueue(int key);

    void updateDrawQueue(const CanvasGLLayersSettings& layers, const CanvasGLSettings& settings);
    void rebuild(const CanvasGLLayersSettings& layers, const CanvasGLSettings& settings);
    // updatedArea must come in empty; it grows by every tile written.
    bool generateDrawTextures(const CanvasGLLayersSettings& layers, const CanvasGLSettings& settings,
                              G3D::Rect2D& updatedArea, G3D::Core::RenderDevice* device);

    const std::unordered_map<int, unsigned>& glTiles() const { return m_tileTextures; }

    // Whether passes of plain layers are composited on the CPU; initGL
    // chooses it from the renderer (on for software renderers). Setting it
    // after initGL keeps the choice, so both roads can be compared.
    bool cpuCompositing() const;
    void setCpuCompositing(bool on);

    // Whether an earlier canvas's tile textures are deleted rather than
    // reused for the next canvas: a draw still queued on them is then never
    // waited for, as when many canvases are drawn before any is read back.
    void setFreshTextures(bool on);

    // Bytes of GPU memory the compositor holds now: its textures (render
    // targets, arrays, tile textures) and pixel-unpack buffers.
    size_t gpuMemoryBytes() const;

private:
    // How the slots of one layer buffer are laid out for L entries per tile.
    struct Layout {
        int entriesPerChunk = 0;
        int tilesPerBuffer = 0;
        int chunks = 0;
        int slotCount() const { return entriesPerChunk * tilesPerBuffer; }
    };
    Layout layoutFor(int layerCount) const;
    void specifyArrays(const Layout& layout);
    // What a pass's entries look like beyond their tiles: how the live
    // drawing joins the current layer (the pass's draw-layer mode, 0 with
    // the quick mask shown, the draw layer or null and its opacity), the
    // onion tints and the light box's desaturation and opacity.
    struct CpuDrawing {
        int mode = 0;
        const Layer* layer = nullptr;
        float opacity = 0.0f;
        G3D::Color4 previousTint;
        G3D::Color4 nextTint;
        float desaturate = 0.0f;
        float lightBoxOpacity = 1.0f;
    };
    // Whether every entry of a pass can be composited on the CPU with the
    // same bytes as the shader.
    static bool suitsCpu(const TilesInfo& values, const CpuDrawing& drawing);
    // Composites the tiles of keys on the CPU into their textures.
    void compositeOnCpu(const std::vector<int>& keys, const std::vector<const TilesInfo*>& entries,
                        const CpuDrawing& drawing, int canvasWidth, int canvasHeight,
                        const std::function<unsigned(int)>& textureFor);

    // Guards the dirty queue, the tiles to draw, the colours, the flags and
    // the whole GPU pass; queue insertions from other threads wait for a
    // running pass. Never taken twice by one thread.
    mutable std::mutex m_lock;
    bool m_initialised = false;
    std::unordered_map<int, TilesInfo> m_tilesToDraw;
    std::unordered_set<int> m_dirtyQueue;
    std::shared_ptr<G3D::Core::Shader> m_shader;
    unsigned m_framebuffer = 0;
    static constexpr int kBufferCount = 2;
    // The shader's tile positions and entry list are sized to these two.
    static constexpr int kTilesPerBuffer = 8;
    // Entries one draw composites at most: the shader unrolls them.
    static constexpr int kMaxEntriesPerDraw = 16;
    // Two wide render targets (tilesPerBuffer tiles side by side): a later
    // chunk reads the other one's result as its backdrop.
    unsigned m_renderTargets[2] = {};
    // Per layer buffer: its tile array and drawing tile array, so one can be
    // uploaded while a draw still reads the other.
    unsigned m_tileArrays[kBufferCount] = {};
    unsigned m_drawingTileArrays[kBufferCount] = {};
    unsigned m_layerBuffers[kBufferCount] = {};
    unsigned m_drawingBuffers[kBufferCount] = {};
    std::unordered_map<int, unsigned> m_tileTextures;
    std::shared_ptr<G3D::Core::Texture> m_tileArrayTextures[kBufferCount];
    std::shared_ptr<G3D::Core::Texture> m_drawingTileArrayTextures[kBufferCount];
    std::shared_ptr<G3D::Core::Texture> m_backdropTextures[2];
    std::shared_ptr<G3D::Core::VertexBuffer> m_quadBuffer;
    G3D::Core::AttributeArray m_quad;
    int m_tileSize = 128;
    int m_capacity = 0;
    // The layer count of the last pass (logged when it changes); -1 before.
    int m_currentLayers = -1;
    // The layer count the shader's arrays were last specified for; -1 when
    // not (passes on the CPU never need them).
    int m_arrayLayers = -1;
    Layout m_layout;
    // What the GL limits allow per array, read at initGL.
    int m_maxSlots = 0;
    // Current sizes of the pixel-unpack buffers, for gpuMemoryBytes.
    size_t m_layerBufferBytes = 0;
    size_t m_drawingBufferBytes = 0;
    G3D::Color3 m_background = G3D::Color3(1.0f, 1.0f, 1.0f);
    G3D::Color4 m_exterior = G3D::Color4(1.0f, 1.0f, 1.0f, 1.0f);
    std::string m_canvasUuid;
    bool m_needsRebuild = true;
    bool m_recycleTextures = true;
    bool m_freshTextures = false;
    // Unset until initGL or setCpuCompositing decides.
    int m_cpuCompositing = -1;
    // The CPU road's slots, one per tile of the largest pass, each layer
    // keeping its one tile from pass to pass (a rebuild writes into pages it
    // already has): the result, the current layer's tile as the drawing
    // leaves it, and a layer that lends one entry's tile at a time to
    // Layer::compositeLayer.
    struct CpuSlot {
        std::shared_ptr<Layer> result;
        std::shared_ptr<Layer> current;
        std::shared_ptr<Layer> lender;
    };
    std::vector<CpuSlot> m_cpuSlots;
};

// The compositor's queue alone, with no GL work and no lock.
class GLCanvasTileTextures {
public:
    GLCanvasTileTextures() = default;
    virtual ~GLCanvasTileTextures() = default;

    void setNeedsRebuild();
    const std::unordered_map<int, unsigned>& glTiles() const { return m_tileTextures; }
    void addToQueue(std::shared_ptr<Layer> layer);
    void addToQueue(const Canvas* canvas, bool includeStageLayer);
    void addToQueue(const CanvasLayersView* canvas, bool includeStageLayer);
    void addToQueue(const std::unordered_set<int>& keys);
    void addToQueue(int key);

private:
    std::unordered_map<int, std::shared_ptr<Tile>> m_tiles;
    std::unordered_set<int> m_dirtyQueue;
    std::unordered_map<int, unsigned> m_tileTextures;
    std::string m_canvasUuid;
    bool m_needsRebuild = true;
    bool m_recycleTextures = true;
    bool m_freshTextures = false;
};
