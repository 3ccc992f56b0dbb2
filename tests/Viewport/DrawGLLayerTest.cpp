#include "Viewport/DrawGLLayer.h"

#include "Base/GL/GLFunctions.h"
#include "Base/GL/RenderDevice.h"
#include "Core/Layer.h"
#include "GLTestContext.h"
#include "Viewport/OpenGLOffscreenBuffer.h"

#include <QOpenGLFunctions_3_3_Core>

#include <functional>
#include <vector>

namespace DrawGLLayerTestCases {

namespace {

constexpr int kT = 128;
constexpr int kW = 256;

void paint(Layer& layer, int column, const std::function<void(int, int, uint8_t*)>& fn) {
    auto tile = layer.getTileCreateIfNull(column, 0);
    for (int y = 0; y < kT; ++y)
        for (int x = 0; x < kT; ++x)
            fn(x, y, tile->pixels + (y * kT + x) * 4);
    tile->empty = false;
}

void pattern(int x, int y, uint8_t* p) {
    p[0] = uint8_t(x * 2);
    p[1] = uint8_t(y * 2);
    p[2] = 77;
    p[3] = uint8_t((x + y) & 255);
}

// A 256 x 128 canvas drawn 1:1 into a texture buffer; rows top first.
struct Target {
    OpenGLOffscreenTextureBuffer buffer;
    G3D::Core::RenderDevice device;
    Target() {
        device.initGL();
        buffer.create(kW, kT, OpenGLOffscreenBuffer::DefaultPixels, OpenGLOffscreenBuffer::RGBA8, false);
    }
    ~Target() {
        buffer.remove();
        device.deleteGL();
    }
    void begin() {
        QOpenGLFunctions_3_3_Core* gl = G3D::Core::glFunctions();
        buffer.bind(OpenGLOffscreenBuffer::ReadDraw);
        gl->glDisable(GL_BLEND);
        gl->glClearColor(0, 0, 0, 0);
        gl->glClear(GL_COLOR_BUFFER_BIT);
        device.push2D(G3D::Rect2D::xywh(0, 0, kW, kT), kT);
    }
    std::vector<uint8_t> end() {
        QOpenGLFunctions_3_3_Core* gl = G3D::Core::glFunctions();
        device.pop2D();
        std::vector<uint8_t> bottomUp(size_t(kW) * kT * 4), topDown(bottomUp.size());
        gl->glPixelStorei(GL_PACK_ALIGNMENT, 1);
        gl->glReadPixels(0, 0, kW, kT, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
        buffer.unbind();
        for (int y = 0; y < kT; ++y)
            std::copy_n(&bottomUp[size_t(kT - 1 - y) * kW * 4], kW * 4, &topDown[size_t(y) * kW * 4]);
        return topDown;
    }
};

const uint8_t* at(const std::vector<uint8_t>& img, int x, int y) { return &img[size_t((y * kW + x) * 4)]; }

} // namespace

TEST(DrawGLLayer, DrawsTilesWithOpacityUnderTheTransform) {
    QUARVEL_REQUIRE_GL();
    auto layer = std::make_shared<Layer>("ink", LayerType::Bitmap);
    paint(*layer, 0, pattern);
    layer->setOpacity(0.5f);
    DrawGLLayer drawer;
    Target target;

    target.begin();
    drawer.drawLayer(&target.device, layer, G3D::Matrix4::identity(), G3D::Rect2D::xywh(0, 0, kW, kT), false, true);
    std::vector<uint8_t> got = target.end();
    int worst = 0;
    for (int y = 0; y < kT; ++y)
        for (int x = 0; x < kT; ++x) {
            uint8_t p[4];
            pattern(x, y, p);
            const uint8_t* g = at(got, x, y);
            for (int c = 0; c < 3; ++c)
                worst = std::max(worst, std::abs(int(g[c]) - int(p[c])));
            worst = std::max(worst, std::abs(int(g[3]) - int(std::lround(p[3] * 0.5f))));
        }
    EXPECT_LE(worst, 1);
    EXPECT_EQ(at(got, 200, 5)[3], 0) << "no tile there";

    // Moved right by one tile; the matrix comes transposed.
    target.begin();
    drawer.drawLayer(&target.device, layer, G3D::Matrix4::translation(128, 0, 0).transpose(),
                     G3D::Rect2D::xywh(0, 0, kW, kT), true, true);
    got = target.end();
    EXPECT_EQ(at(got, 10, 10)[3], 0);
    EXPECT_NEAR(at(got, 128 + 10, 10)[3], std::lround(20 * 0.5f), 1);
    EXPECT_EQ(at(got, 128 + 10, 10)[0], 0) << "black";

    // Hidden, or at opacity 0: nothing.
    for (int variant = 0; variant < 2; ++variant) {
        layer->setVisible(variant != 0);
        layer->setOpacity(variant == 0 ? 1.0f : 0.0f);
        target.begin();
        drawer.drawLayer(&target.device, layer, G3D::Matrix4::identity(), G3D::Rect2D::xywh(0, 0, kW, kT), false, true);
        got = target.end();
        EXPECT_EQ(at(got, 10, 10)[3], 0) << variant;
    }
    drawer.deleteGL();
}

TEST(DrawGLLayer, TilesOnlyTouchingTheAreaAreNotDrawn) {
    QUARVEL_REQUIRE_GL();
    auto layer = std::make_shared<Layer>("ink", LayerType::Bitmap);
    paint(*layer, 0, pattern);
    paint(*layer, 1, pattern);
    DrawGLLayer drawer;
    Target target;
    target.begin();
    drawer.drawLayer(&target.device, layer, G3D::Matrix4::identity(), G3D::Rect2D::xywh(0, 0, 128, 128), false, true);
    const std::vector<uint8_t> got = target.end();
    EXPECT_EQ(at(got, 10, 10)[3], 20);
    EXPECT_EQ(at(got, 138, 10)[3], 0);
    drawer.deleteGL();
}

TEST(DrawGLLayer, MaskTintsByCoverageAndTakesTheStroke) {
    QUARVEL_REQUIRE_GL();
    auto mask = std::make_shared<Layer>("mask", LayerType::Bitmap);
    paint(*mask, 0, [](int x, int, uint8_t* p) {
        p[0] = p[1] = p[2] = 0;
        p[3] = uint8_t(x * 2);
    });
    mask->setVisible(false); // drawn whatever its visibility
    auto stroke = std::make_shared<Layer>("stroke", LayerType::Bitmap);
    paint(*stroke, 1, [](int, int y, uint8_t* p) {
        p[0] = p[1] = p[2] = 9;
        p[3] = uint8_t(y * 2);
    });
    stroke->setOpacity(0.5f);
    DrawGLLayer drawer;
    Target target;
    const G3D::Rect2D area = G3D::Rect2D::xywh(0, 0, kW, kT);

    struct Case {
        bool invert, erase;
    };
    for (const Case c : {Case{false, false}, Case{true, false}, Case{false, true}}) {
        target.begin();
        drawer.drawLayerAsMask(&target.device, mask, stroke, c.invert, G3D::Color3(1, 0, 0), 0.5f, c.erase, area, true);
        const std::vector<uint8_t> got = target.end();
        for (int x : {0, 40, 100}) {
            // Left tile: the mask only; the stroke has no tile there.
            float m = float(x * 2) / 255.0f;
            if (c.invert)
                m = 1.0f - m;
            EXPECT_NEAR(at(got, x, 30)[3], 0.5f * m * 255.0f, 1.0f) << x << " " << c.invert << c.erase;
            EXPECT_EQ(at(got, x, 30)[0], 255);
            EXPECT_EQ(at(got, x, 30)[1], 0);
        }
        for (int y : {0, 50, 120}) {
            // Right tile: a key of the stroke only, over a zero mask.
            const float s = float(y * 2) / 255.0f * 0.5f;
            float m = c.erase ? 0.0f : s;
            if (c.invert)
                m = 1.0f - m;
            EXPECT_NEAR(at(got, 200, y)[3], 0.5f * m * 255.0f, 1.0f) << y << " " << c.invert << c.erase;
        }
    }
    drawer.deleteGL();
}

} // namespace DrawGLLayerTestCases
