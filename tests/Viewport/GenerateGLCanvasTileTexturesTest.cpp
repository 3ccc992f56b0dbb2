#include "Viewport/GenerateGLCanvasTileTextures.h"

#include "Base/GL/GLFunctions.h"
#include "Base/GL/RenderDevice.h"
#include "Core/Log.h"
#include "GLTestContext.h"
#include "Viewport/CanvasGLLayersSettings.h"
#include "Viewport/CanvasGLSettings.h"

#include <QOpenGLFunctions_3_3_Core>

#include <algorithm>
#include <cmath>
#include <functional>
#include <sstream>

namespace GenerateGLCanvasTileTexturesTestCases {

namespace {

constexpr int kT = Tile::kSize;

using PixelFn = std::function<void(int x, int y, uint8_t* p)>;

// Fills the tile at (column, row) with fn's pixels, in canvas coordinates.
void paintTile(Layer& layer, int column, int row, const PixelFn& fn) {
    auto tile = layer.getTileCreateIfNull(column, row);
    for (int y = 0; y < kT; ++y)
        for (int x = 0; x < kT; ++x)
            fn(column * kT + x, row * kT + y, tile->pixels + (y * kT + x) * 4);
    tile->empty = false;
    G3D::Rect2D box = layer.boundingBox();
    box.merge(G3D::Rect2D::xywh(float(column * kT), float(row * kT), float(kT), float(kT)));
    layer.setBoundingBox(box);
}

std::shared_ptr<Layer> makeLayer(const std::string& label, int columns, int rows, const PixelFn& fn) {
    auto layer = std::make_shared<Layer>(label, LayerType::Bitmap);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            paintTile(*layer, c, r, fn);
    return layer;
}

// Varied colours and alphas, with transparent and opaque pixels in every tile.
PixelFn pattern(int seed) {
    return [seed](int x, int y, uint8_t* p) {
        p[0] = uint8_t((x * 3 + seed * 41) & 255);
        p[1] = uint8_t((y * 5 + seed * 17) & 255);
        p[2] = uint8_t((x * y + seed * 7) & 255);
        const int a = (x + 2 * y + seed * 29) % 97;
        p[3] = a < 10 ? 0 : (a > 80 ? 255 : uint8_t(a * 3 - 20));
    };
}

// A view exactly over the canvas at zoom 1.
CanvasGLSettings viewOver(int width, int height) {
    CanvasGLSettings s;
    s.setWidth(width);
    s.setHeight(height);
    return s;
}

CanvasLayersView canvasOf(const LayerList& layers, int width, int height, const std::string& uuid = "{canvas}") {
    CanvasLayersView view;
    view.uuid = uuid;
    view.width = width;
    view.height = height;
    view.layers = layers;
    return view;
}

std::vector<uint8_t> readTexture(unsigned texture) {
    QOpenGLFunctions_3_3_Core* gl = G3D::Core::glFunctions();
    GLuint fb = 0;
    gl->glGenFramebuffers(1, &fb);
    gl->glBindFramebuffer(GL_FRAMEBUFFER, fb);
    gl->glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    std::vector<uint8_t> pixels(size_t(kT) * kT * 4);
    gl->glPixelStorei(GL_PACK_ALIGNMENT, 1);
    gl->glReadPixels(0, 0, kT, kT, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    gl->glBindFramebuffer(GL_FRAMEBUFFER, 0);
    gl->glDeleteFramebuffers(1, &fb);
    return pixels;
}

// The CPU composite: the background, then every layer bottom first with the
// given opacity and blend mode, through Layer::compositeLayer.
struct Step {
    std::shared_ptr<Layer> layer;
    float opacity;
    LayerBlendType blend;
};

std::shared_ptr<Layer> cpuComposite(const std::vector<Step>& bottomFirst, int columns, int rows,
                                    const uint8_t background[3]) {
    auto result = makeLayer("reference", columns, rows, [&](int, int, uint8_t* p) {
        p[0] = background[0];
        p[1] = background[1];
        p[2] = background[2];
        p[3] = 255;
    });
    for (const Step& s : bottomFirst)
        result->compositeLayer(s.layer, false, s.opacity, s.blend);
    return result;
}

struct Frame {
    GenerateGLCanvasTileTextures compositor;
    G3D::Core::RenderDevice device;
    G3D::Rect2D area;
    bool result = false;

    explicit Frame(int capacity = 1028) : compositor(capacity) { device.initGL(); }
    ~Frame() {
        compositor.deleteGL();
        device.deleteGL();
    }
    bool run(const CanvasGLLayersSettings& list, const CanvasGLSettings& settings,
             const G3D::Color3& background = G3D::Color3(1, 1, 1),
             const G3D::Color4& exterior = G3D::Color4(0.2f, 0.4f, 0.6f, 1.0f)) {
        compositor.updateDrawQueue(list, settings);
        compositor.setBackgroundColors(background, exterior);
        area = G3D::Rect2D();
        result = compositor.generateDrawTextures(list, settings, area, &device);
        return result;
    }
};

// Largest channel difference between a tile texture and the CPU layer,
// over the canvas pixels of the tile.
int maxDifference(unsigned texture, const Layer& expected, int column, int row, int canvasW, int canvasH,
                  std::string& where) {
    const std::vector<uint8_t> got = readTexture(texture);
    const auto tile = expected.getTile(column, row);
    int worst = 0;
    for (int y = 0; y < kT; ++y) {
        for (int x = 0; x < kT; ++x) {
            if (column * kT + x >= canvasW || row * kT + y >= canvasH)
                continue;
            for (int c = 0; c < 4; ++c) {
                const int a = got[size_t((y * kT + x) * 4 + c)];
                const int b = tile->pixels[(y * kT + x) * 4 + c];
                if (std::abs(a - b) > worst) {
                    worst = std::abs(a - b);
                    std::ostringstream s;
                    s << "tile (" << column << "," << row << ") pixel (" << x << "," << y << ") channel " << c
                      << ": GPU " << a << " CPU " << b;
                    where = s.str();
                }
            }
        }
    }
    return worst;
}

void expectAgreement(GenerateGLCanvasTileTextures& compositor, const Layer& expected, int columns, int rows,
                     int canvasW, int canvasH) {
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            const auto it = compositor.glTiles().find(Tile::key(c, r));
            ASSERT_NE(it, compositor.glTiles().end()) << "tile " << c << "," << r << " not composited";
            std::string where;
            EXPECT_LE(maxDifference(it->second, expected, c, r, canvasW, canvasH, where), 1) << where;
        }
    }
}

const uint8_t kWhite[3] = {255, 255, 255};

} // namespace

class GenerateGLCanvasTileTexturesBlend : public ::testing::TestWithParam<int> {};

TEST_P(GenerateGLCanvasTileTexturesBlend, GpuAgreesWithCpuCompositing) {
    QUARVEL_REQUIRE_GL();
    const LayerBlendType mode = LayerBlendType(GetParam());
    // Canvas 200 x 150: four tiles, the right and bottom ones partly outside.
    const int W = 200, H = 150;
    auto bottom = makeLayer("bottom", 2, 2, pattern(1));
    auto middle = makeLayer("middle", 2, 2, pattern(2));
    auto top = makeLayer("top", 2, 2, pattern(3));
    middle->setBlendType(mode);
    middle->setOpacity(0.8f);
    top->setBlendType(mode);
    const LayerList topFirst = {top, middle, bottom};
    CanvasGLLayersSettings list(false);
    list.setCanvas(canvasOf(topFirst, W, H), CanvasGLLayersSettings::LightBoxOff, false, "");
    const CanvasGLSettings settings = viewOver(W, H);

    Frame frame;
    ASSERT_TRUE(frame.run(list, settings));
    const auto expected =
        cpuComposite({{bottom, 1.0f, LayerBlendType::Normal}, {middle, 0.8f, mode}, {top, 1.0f, mode}}, 2, 2, kWhite);
    expectAgreement(frame.compositor, *expected, 2, 2, W, H);
    EXPECT_EQ(frame.area, G3D::Rect2D::xyxy(0, 0, 256, 256));

    // Outside the canvas the exterior colour shows.
    const std::vector<uint8_t> corner = readTexture(frame.compositor.glTiles().at(Tile::key(1, 1)));
    const uint8_t* p = &corner[size_t((127 * kT + 127) * 4)];
    EXPECT_EQ(int(p[0]), 51);
    EXPECT_EQ(int(p[1]), 102);
    EXPECT_EQ(int(p[2]), 153);
    EXPECT_EQ(int(p[3]), 255);
}

INSTANTIATE_TEST_SUITE_P(AllModes, GenerateGLCanvasTileTexturesBlend, ::testing::Range(0, 18));

// Passes go to the CPU kernels where the compositor chooses so (software
// renderers) and to the shader elsewhere: both roads give the same bytes, for
// every blend mode, every way a drawing joins the current layer, tinted onion
// layers and desaturated light-box layers, edge tiles' exterior and a
// coloured background included.
TEST(GenerateGLCanvasTileTextures, CpuAndShaderRoadsGiveTheSameBytes) {
    QUARVEL_REQUIRE_GL();
    const int W = 200, H = 150;
    const G3D::Color3 background(51 / 255.0f, 153 / 255.0f, 204 / 255.0f);
    const G3D::Color4 exterior(10 / 255.0f, 20 / 255.0f, 30 / 255.0f, 1.0f);
    const CanvasGLSettings::DrawLayerMode drawModes[] = {
        CanvasGLSettings::DrawLayerNone, CanvasGLSettings::DrawLayerOver, CanvasGLSettings::DrawLayerBehind,
        CanvasGLSettings::DrawLayerErase, CanvasGLSettings::DrawLayerReplace};
    for (int mode = 0; mode < 18; ++mode) {
        const CanvasGLSettings::DrawLayerMode drawMode = drawModes[mode % 5];
        SCOPED_TRACE(testing::Message() << "blend " << mode << " drawing " << drawMode);
        auto bottom = makeLayer("bottom", 2, 2, pattern(mode + 1));
        bottom->setOpacity(0.7f);
        auto hidden = makeLayer("hidden", 2, 2, pattern(mode + 2));
        hidden->setVisible(false);
        // Only the top row of tiles: the bottom row has no tile of it.
        auto top = makeLayer("top", 2, 1, pattern(mode + 3));
        top->setBlendType(LayerBlendType(mode));
        top->setOpacity(0.6f);
        auto current = makeLayer("current", 2, 2, pattern(mode + 4));
        current->setBlendType(LayerBlendType((mode + 7) % 18));
        // Every other pass shows all but the current layer in the light box.
        const bool lightBox = mode % 2 == 1;
        CanvasGLLayersSettings list(false);
        list.setCanvas(canvasOf({current, top, hidden, bottom}, W, H),
                       lightBox ? CanvasGLLayersSettings::LightBoxCurrentLayer : CanvasGLLayersSettings::LightBoxOff,
                       false, current->uuid());
        list.addOnionLayer(makeLayer("ink", 2, 2, pattern(mode + 6)), -1, false);
        list.addOnionLayer(makeLayer("ink", 2, 2, pattern(mode + 7)), 1, false);
        // A stroke over the left column of tiles only.
        auto stroke = makeLayer("stroke", 1, 2, pattern(mode + 5));
        stroke->setOpacity(0.75f);
        list.setDrawLayer(stroke);
        CanvasGLSettings settings = viewOver(W, H);
        settings.setDrawLayerMode(drawMode);
        settings.onionPrevSettings().colorisation = G3D::Color4(0.13f, 0.57f, 0.91f, 0.37f);
        settings.onionNextSettings().colorisation = G3D::Color4(0.77f, 0.01f, 0.5f, 0.123f);
        settings.onionNextSettings().mode = 10;
        settings.lightBoxSettings().desaturate = 0.37f;
        settings.lightBoxSettings().opacity = 0.8f;

        Frame cpu;
        Frame shader;
        cpu.compositor.setCpuCompositing(true);
        shader.compositor.setCpuCompositing(false);
        ASSERT_TRUE(cpu.run(list, settings, background, exterior));
        ASSERT_TRUE(shader.run(list, settings, background, exterior));
        EXPECT_EQ(cpu.area, shader.area);
        ASSERT_EQ(shader.compositor.glTiles().size(), 4u);
        for (const auto& [key, texture] : shader.compositor.glTiles()) {
            const auto mine = cpu.compositor.glTiles().find(key);
            ASSERT_NE(mine, cpu.compositor.glTiles().end());
            const std::vector<uint8_t> a = readTexture(mine->second);
            const std::vector<uint8_t> b = readTexture(texture);
            const auto differ = std::mismatch(a.begin(), a.end(), b.begin());
            EXPECT_TRUE(differ.first == a.end())
                << "tile (" << Tile::keyX(key) << "," << Tile::keyY(key) << ") byte " << (differ.first - a.begin())
                << ": CPU " << int(*differ.first) << " shader " << int(*differ.second);
        }
    }
}

// The light box's luminance on the CPU sums its terms in the shader's order:
// over every red, green and blue level one pixel of this tile rounds the
// other way when the sum runs left to right.
TEST(GenerateGLCanvasTileTextures, LightBoxLuminanceRoundsAsOnTheShader) {
    QUARVEL_REQUIRE_GL();
    auto levels = [](int x, int y, uint8_t* p) {
        p[0] = uint8_t((x + 128 * (y & 1)) & 255);
        p[1] = uint8_t((x * 7 + y * 3) & 255);
        p[2] = uint8_t((x * 13 + y * 5 + 11) & 255);
        p[3] = 255;
    };
    auto current = makeLayer("current", 1, 1, [](int, int, uint8_t* p) { p[0] = p[1] = p[2] = p[3] = 0; });
    CanvasGLLayersSettings list(false);
    list.setCanvas(canvasOf({current, makeLayer("other", 1, 1, levels)}, 128, 128),
                   CanvasGLLayersSettings::LightBoxCurrentLayer, false, current->uuid());
    CanvasGLSettings settings = viewOver(128, 128);
    settings.lightBoxSettings().desaturate = 0.8f;
    settings.lightBoxSettings().opacity = 1.0f;
    Frame cpu;
    Frame shader;
    cpu.compositor.setCpuCompositing(true);
    shader.compositor.setCpuCompositing(false);
    ASSERT_TRUE(cpu.run(list, settings));
    ASSERT_TRUE(shader.run(list, settings));
    const int key = Tile::key(0, 0);
    EXPECT_EQ(readTexture(cpu.compositor.glTiles().at(key)), readTexture(shader.compositor.glTiles().at(key)));
}

TEST(GenerateGLCanvasTileTextures, EveryLayerIsDrawnWhenTheStackExceedsTheArrays) {
    QUARVEL_REQUIRE_GL();
    // 40 layer entries against a capacity of 16 slots: three chunks per tile.
    const int W = 256, H = 128;
    LayerList topFirst;
    std::vector<Step> bottomFirst;
    for (int i = 0; i < 40; ++i) {
        auto layer = makeLayer("layer " + std::to_string(i), 2, 1, [i](int x, int y, uint8_t* p) {
            p[0] = uint8_t((i * 37 + x) & 255);
            p[1] = uint8_t((i * 11 + y) & 255);
            p[2] = uint8_t(i * 6);
            p[3] = uint8_t(30 + (i % 5) * 10);
        });
        layer->setBlendType(i % 3 == 0 ? LayerBlendType::Multiply : LayerBlendType::Normal);
        topFirst.push_front(layer);
        bottomFirst.push_back({layer, 1.0f, layer->blendType()});
    }
    CanvasGLLayersSettings list(false);
    list.setCanvas(canvasOf(topFirst, W, H), CanvasGLLayersSettings::LightBoxOff, false, "");
    Frame frame(16);
    ASSERT_TRUE(frame.run(list, viewOver(W, H)));
    const auto expected = cpuComposite(bottomFirst, 2, 1, kWhite);
    expectAgreement(frame.compositor, *expected, 2, 1, W, H);
}

TEST(GenerateGLCanvasTileTextures, TallStackOverSeveralTilesCompositesChunkOverChunk) {
    QUARVEL_REQUIRE_GL();
    // 37 entries are more than one draw takes: chunks of 16, 16 and 5, each
    // drawn for the three tiles side by side over the previous chunk's result.
    const int W = 300, H = 128;
    LayerList topFirst;
    std::vector<Step> bottomFirst;
    for (int i = 0; i < 37; ++i) {
        auto layer = makeLayer("layer " + std::to_string(i), 3, 1, pattern(i));
        layer->setBlendType(LayerBlendType(i % 18));
        layer->setOpacity(0.4f + 0.015f * float(i));
        topFirst.push_front(layer);
        bottomFirst.push_back({layer, layer->opacity(), layer->blendType()});
    }
    CanvasGLLayersSettings list(false);
    list.setCanvas(canvasOf(topFirst, W, H), CanvasGLLayersSettings::LightBoxOff, false, "");
    Frame frame;
    ASSERT_TRUE(frame.run(list, viewOver(W, H)));
    const auto expected = cpuComposite(bottomFirst, 3, 1, kWhite);
    expectAgreement(frame.compositor, *expected, 3, 1, W, H);
}

TEST(GenerateGLCanvasTileTextures, FewerTilesPerBufferWhenEightDoNotFit) {
    QUARVEL_REQUIRE_GL();
    // 5 entries and 16 slots: three tiles per buffer; 8 tiles need two groups.
    const int W = 512, H = 256;
    LayerList topFirst;
    std::vector<Step> bottomFirst;
    for (int i = 0; i < 5; ++i) {
        auto layer = makeLayer("l" + std::to_string(i), 4, 2, pattern(i + 4));
        layer->setOpacity(0.5f + 0.1f * float(i));
        topFirst.push_front(layer);
        bottomFirst.push_back({layer, layer->opacity(), LayerBlendType::Normal});
    }
    CanvasGLLayersSettings list(false);
    list.setCanvas(canvasOf(topFirst, W, H), CanvasGLLayersSettings::LightBoxOff, false, "");
    Frame frame(16);
    ASSERT_TRUE(frame.run(list, viewOver(W, H)));
    const auto expected = cpuComposite(bottomFirst, 4, 2, kWhite);
    expectAgreement(frame.compositor, *expected, 4, 2, W, H);
}

TEST(GenerateGLCanvasTileTextures, OnionLayersAreTintedAndFaded) {
    QUARVEL_REQUIRE_GL();
    const int W = 128, H = 128;
    auto own = makeLayer("ink", 1, 1, [](int x, int, uint8_t* p) {
        p[0] = 20;
        p[1] = 30;
        p[2] = 40;
        p[3] = x < 64 ? 0 : 200; // the left half lets the onion show
    });
    auto previous = makeLayer("ink", 1, 1, pattern(9));
    CanvasGLLayersSettings list(false);
    list.setCanvas(canvasOf({own}, W, H), CanvasGLLayersSettings::LightBoxOff, false, own->uuid());
    list.addOnionLayer(previous, -1, false);
    ASSERT_EQ(list.layers().size(), 2u);

    CanvasGLSettings settings = viewOver(W, H);
    CanvasOnionskinGLSettings& onion = settings.onionPrevSettings();
    onion.colorisation = G3D::Color4(0.0f, 0.0f, 1.0f, 0.5f);
    Frame frame;
    // The road a software renderer takes, whatever this GL is.
    frame.compositor.setCpuCompositing(true);
    ASSERT_TRUE(frame.run(list, settings));

    // The onion layer's colour moves halfway to blue; its opacity is
    // 0.7 - 1 x 0.15; it composites Normal under the canvas layer.
    auto tinted = makeLayer("tinted", 1, 1, [&](int x, int y, uint8_t* p) {
        uint8_t src[4];
        pattern(9)(x, y, src);
        const float tint[3] = {0.0f, 0.0f, 255.0f};
        for (int c = 0; c < 3; ++c)
            p[c] = uint8_t(std::floor(float(src[c]) + (tint[c] - float(src[c])) * 0.5f + 0.5f));
        p[3] = src[3];
    });
    const float onionOpacity = 1.0f * (0.7f - 1.0f * 0.15f);
    const auto expected = cpuComposite(
        {{tinted, onionOpacity, LayerBlendType::Normal}, {own, 1.0f, LayerBlendType::Normal}}, 1, 1, kWhite);
    expectAgreement(frame.compositor, *expected, 1, 1, W, H);
}

TEST(GenerateGLCanvasTileTextures, LightBoxLayersAreDesaturatedAndFaded) {
    QUARVEL_REQUIRE_GL();
    const int W = 128, H = 128;
    auto current = makeLayer("current", 1, 1, [](int x, int, uint8_t* p) {
        p[0] = 250;
        p[1] = 10;
        p[2] = 10;
        p[3] = x < 32 ? 255 : 0;
    });
    auto other = makeLayer("other", 1, 1, pattern(5));
    CanvasGLLayersSettings list(false);
    list.setCanvas(canvasOf({current, other}, W, H), CanvasGLLayersSettings::LightBoxCurrentLayer, false,
                   current->uuid());
    ASSERT_FALSE(list.layersLightBox()[0]);
    ASSERT_TRUE(list.layersLightBox()[1]);
    CanvasGLSettings settings = viewOver(W, H);
    settings.lightBoxSettings().desaturate = 0.75f;
    settings.lightBoxSettings().opacity = 0.4f;
    Frame frame;
    // The road a software renderer takes, whatever this GL is.
    frame.compositor.setCpuCompositing(true);
    ASSERT_TRUE(frame.run(list, settings));

    auto faded = makeLayer("faded", 1, 1, [&](int x, int y, uint8_t* p) {
        uint8_t src[4];
        pattern(5)(x, y, src);
        const float lum = 0.299f * src[0] + 0.587f * src[1] + 0.114f * src[2];
        for (int c = 0; c < 3; ++c)
            p[c] = uint8_t(std::floor(float(src[c]) + (lum - float(src[c])) * 0.75f + 0.5f));
        p[3] = src[3];
    });
    const auto expected =
        cpuComposite({{faded, 0.4f, LayerBlendType::Normal}, {current, 1.0f, LayerBlendType::Normal}}, 1, 1, kWhite);
    expectAgreement(frame.compositor, *expected, 1, 1, W, H);
}

TEST(GenerateGLCanvasTileTextures, DrawLayerOverBehindAndReplacingTheCurrentLayer) {
    QUARVEL_REQUIRE_GL();
    const int W = 128, H = 128;
    struct Case {
        CanvasGLSettings::DrawLayerMode mode;
        bool behind;
    };
    const Case cases[] = {{CanvasGLSettings::DrawLayerOver, false},
                          {CanvasGLSettings::DrawLayerBehind, true},
                          {CanvasGLSettings::DrawLayerReplace, false}};
    for (const Case& c : cases) {
        auto current = makeLayer("current", 1, 1, pattern(11));
        auto below = makeLayer("below", 1, 1, pattern(12));
        auto stroke = makeLayer("stroke", 1, 1, pattern(13));
        stroke->setOpacity(0.6f);
        CanvasGLLayersSettings list(false);
        list.setCanvas(canvasOf({current, below}, W, H), CanvasGLLayersSettings::LightBoxOff, false, current->uuid());
        list.setDrawLayer(stroke);
        CanvasGLSettings settings = viewOver(W, H);
        settings.setDrawLayerMode(c.mode);
        Frame frame;
        frame.compositor.setCpuCompositing(true);
        ASSERT_TRUE(frame.run(list, settings)) << c.mode;

        std::shared_ptr<Layer> shown;
        if (c.mode == CanvasGLSettings::DrawLayerReplace) {
            shown = stroke;
        } else {
            shown = std::make_shared<Layer>(*current, false, false);
            shown->compositeLayer(stroke, c.behind, 0.6f, LayerBlendType::Normal);
        }
        const auto expected =
            cpuComposite({{below, 1.0f, LayerBlendType::Normal}, {shown, 1.0f, LayerBlendType::Normal}}, 1, 1, kWhite);
        SCOPED_TRACE(c.mode);
        expectAgreement(frame.compositor, *expected, 1, 1, W, H);
    }
}

TEST(GenerateGLCanvasTileTextures, TilesOutOfViewWaitUntilTheyComeIntoView) {
    QUARVEL_REQUIRE_GL();
    const int W = 512, H = 128;
    auto layer = makeLayer("wide", 4, 1, pattern(3));
    CanvasGLLayersSettings list(false);
    list.setCanvas(canvasOf({layer}, W, H), CanvasGLLayersSettings::LightBoxOff, false, "");
    // A 128 x 128 view over canvas x 0..128 (it touches the second column).
    CanvasGLSettings settings = viewOver(128, 128);
    settings.setPan(G3D::Vector2(-192, 0));
    std::ostringstream log;
    std::ostream* saved = out;
    out = &log;
    Frame frame;
    EXPECT_TRUE(frame.run(list, settings));
    EXPECT_EQ(frame.compositor.glTiles().size(), 2u);
    EXPECT_EQ(frame.compositor.glTiles().count(Tile::key(0, 0)), 1u);
    EXPECT_EQ(frame.compositor.glTiles().count(Tile::key(1, 0)), 1u);
    EXPECT_EQ(frame.area, G3D::Rect2D::xyxy(0, 0, 256, 128));
    EXPECT_NE(log.str().find("rebuild!\n"), std::string::npos);
    EXPECT_NE(log.str().find("layerCount 1\nm_currentLayers -1\n"), std::string::npos);

    // Panned onto the right half, the two waiting tiles are composited.
    settings.setPan(G3D::Vector2(192, 0));
    EXPECT_TRUE(frame.run(list, settings));
    EXPECT_EQ(frame.compositor.glTiles().size(), 4u);
    EXPECT_EQ(frame.area, G3D::Rect2D::xyxy(256, 0, 512, 128));
    // Nothing left: the next pass does nothing.
    EXPECT_FALSE(frame.run(list, settings));
    out = saved;
}

TEST(GenerateGLCanvasTileTextures, HiddenLayersContributeNothing) {
    QUARVEL_REQUIRE_GL();
    const int W = 128, H = 128;
    auto group = std::make_shared<Layer>("group", LayerType::Group);
    auto hiddenByParent = makeLayer("child", 1, 1, pattern(1));
    hiddenByParent->setParent(group);
    group->setVisible(false);
    auto transparent = makeLayer("zero", 1, 1, pattern(2));
    transparent->setOpacity(0.0f);
    auto shown = makeLayer("shown", 1, 1, pattern(3));
    CanvasGLLayersSettings list(false);
    list.setCanvas(canvasOf({hiddenByParent, transparent, shown}, W, H), CanvasGLLayersSettings::LightBoxOff, false,
                   "");
    Frame frame;
    ASSERT_TRUE(frame.run(list, viewOver(W, H)));
    const auto expected = cpuComposite({{shown, 1.0f, LayerBlendType::Normal}}, 1, 1, kWhite);
    expectAgreement(frame.compositor, *expected, 1, 1, W, H);
}

TEST(GenerateGLCanvasTileTextures, ArraysAreSizedToTheBatch) {
    QUARVEL_REQUIRE_GL();
    const int W = 256, H = 128;
    LayerList topFirst;
    for (int i = 0; i < 10; ++i)
        topFirst.push_back(makeLayer("l" + std::to_string(i), 2, 1, pattern(i)));
    CanvasGLLayersSettings list(false);
    list.setCanvas(canvasOf(topFirst, W, H), CanvasGLLayersSettings::LightBoxOff, false, "");
    // On the shader: 8 tiles x 10 entries = 80 slots: per buffer an array of
    // 80 slices, a drawing array of 8, a layer buffer of 80 slices and a
    // drawing buffer of 8; two render targets 8 tiles wide and the two tile
    // textures. On the CPU the shader's arrays are never made.
    const size_t tile = 65536;
    const struct {
        bool cpu;
        size_t bytes;
    } cases[] = {{false, 2 * (80 * tile + 8 * tile) + 2 * (80 * tile + 8 * tile) + 2 * 8 * tile + 2 * tile},
                 {true, 2 * tile}};
    for (const auto& c : cases) {
        Frame frame;
        frame.compositor.setCpuCompositing(c.cpu);
        ASSERT_TRUE(frame.run(list, viewOver(W, H)));
        EXPECT_EQ(frame.compositor.gpuMemoryBytes(), c.bytes) << (c.cpu ? "CPU" : "shader");
    }
}

TEST(GenerateGLCanvasTileTextures, SwitchingCanvasRebuildsAndReusesTextures) {
    QUARVEL_REQUIRE_GL();
    auto wide = makeLayer("a", 4, 1, pattern(1));
    CanvasGLLayersSettings first(false);
    first.setCanvas(canvasOf({wide}, 512, 128, "{first}"), CanvasGLLayersSettings::LightBoxOff, false, "");
    Frame frame;
    ASSERT_TRUE(frame.run(first, viewOver(512, 128)));
    std::vector<unsigned> old;
    for (const auto& [key, texture] : frame.compositor.glTiles())
        old.push_back(texture);
    ASSERT_EQ(old.size(), 4u);

    auto one = makeLayer("b", 1, 1, pattern(2));
    auto two = makeLayer("c", 1, 1, pattern(3));
    CanvasGLLayersSettings second(false);
    second.setCanvas(canvasOf({one, two}, 128, 128, "{second}"), CanvasGLLayersSettings::LightBoxOff, false, "");
    std::ostringstream log;
    std::ostream* saved = out;
    out = &log;
    ASSERT_TRUE(frame.run(second, viewOver(128, 128)));
    out = saved;
    EXPECT_NE(log.str().find("rebuild!\n"), std::string::npos);
    EXPECT_NE(log.str().find("layerCount 2\nm_currentLayers 1\n"), std::string::npos);
    ASSERT_EQ(frame.compositor.glTiles().size(), 1u);
    const unsigned reused = frame.compositor.glTiles().begin()->second;
    EXPECT_EQ(reused, old.front()) << "the first recycled texture serves the new tile";
    QOpenGLFunctions_3_3_Core* gl = G3D::Core::glFunctions();
    for (size_t i = 1; i < old.size(); ++i)
        EXPECT_FALSE(gl->glIsTexture(old[i])) << "left-over textures are deleted";
    const auto expected =
        cpuComposite({{two, 1.0f, LayerBlendType::Normal}, {one, 1.0f, LayerBlendType::Normal}}, 1, 1, kWhite);
    expectAgreement(frame.compositor, *expected, 1, 1, 128, 128);
}

TEST(GenerateGLCanvasTileTextures, QuickMaskAndMissingDrawLayerFallBackToTheLayersOwnPixels) {
    QUARVEL_REQUIRE_GL();
    auto current = makeLayer("current", 1, 1, pattern(4));
    auto stroke = makeLayer("stroke", 1, 1, pattern(5));
    struct Case {
        CanvasGLSettings::DrawLayerMode mode;
        bool quickMask;
        bool withStroke;
    };
    for (const Case c :
         {Case{CanvasGLSettings::DrawLayerOver, true, true}, Case{CanvasGLSettings::DrawLayerReplace, false, false},
          Case{CanvasGLSettings::DrawLayerErase, false, false}, Case{CanvasGLSettings::DrawLayerOver, false, false}}) {
        CanvasGLLayersSettings list(false);
        list.setCanvas(canvasOf({current}, 128, 128), CanvasGLLayersSettings::LightBoxOff, false, current->uuid());
        if (c.withStroke)
            list.setDrawLayer(stroke);
        CanvasGLSettings settings = viewOver(128, 128);
        settings.setDrawLayerMode(c.mode);
        settings.setShowQuickMask(c.quickMask);
        Frame frame;
        ASSERT_TRUE(frame.run(list, settings));
        const auto expected = cpuComposite({{current, 1.0f, LayerBlendType::Normal}}, 1, 1, kWhite);
        SCOPED_TRACE(c.mode);
        expectAgreement(frame.compositor, *expected, 1, 1, 128, 128);
    }
}

TEST(GenerateGLCanvasTileTextures, ErasingPreviewLowersTheCurrentLayersAlpha) {
    QUARVEL_REQUIRE_GL();
    auto current = makeLayer("current", 1, 1, pattern(6));
    auto stroke = makeLayer("stroke", 1, 1, pattern(7));
    stroke->setOpacity(0.5f);
    CanvasGLLayersSettings list(false);
    list.setCanvas(canvasOf({current}, 128, 128), CanvasGLLayersSettings::LightBoxOff, false, current->uuid());
    list.setDrawLayer(stroke);
    CanvasGLSettings settings = viewOver(128, 128);
    settings.setDrawLayerMode(CanvasGLSettings::DrawLayerErase);
    Frame frame;
    ASSERT_TRUE(frame.run(list, settings));
    // Alpha keeps the part the stroke does not cover: a x (1 - s / 255 x 0.5).
    auto erased = makeLayer("erased", 1, 1, [](int x, int y, uint8_t* p) {
        uint8_t s[4];
        pattern(6)(x, y, p);
        pattern(7)(x, y, s);
        p[3] = uint8_t(float(p[3]) * (1.0f - float(s[3]) / 255.0f * 0.5f));
    });
    const auto expected = cpuComposite({{erased, 1.0f, LayerBlendType::Normal}}, 1, 1, kWhite);
    expectAgreement(frame.compositor, *expected, 1, 1, 128, 128);
}

} // namespace GenerateGLCanvasTileTexturesTestCases
