#include "Viewport/DrawGL2StageViewOverlays.h"

#include "Viewport/CanvasBaseSettings.h"
#include "Base/Camera.h"
#include "Base/GL/StageRenderDevice.h"
#include "Base/GL/StageTexture.h"
#include "Base/Image.h"
#include "Base/MacUtils.h"
#include "Core/StageEntryCamera.h"
#include "Viewport/DrawGL2FastLine.h"
#include "Viewport/DrawGL2FastRect2D.h"

#include <FreeImagePlus.h>
#include <QOpenGLFunctions_2_1>

#include <cstring>
#include <vector>

namespace {

const char* const kPictureFolder = "/Pixmaps-Qt/";
const char* const kPictures[DrawGL2StageViewOverlays::kPictureCount] = {
    "overlays/navigationOverlay",
    "overlays/navigationOverlayPan",
    "overlays/navigationOverlayMove",
    "overlays/navigationOverlayDolly",
    "overlays/navigationOverlayPanHorizontal",
    "overlays/navigationOverlayPanVertical",
    "overlays/navigationOverlayMoveHorizontal",
    "overlays/navigationOverlayMoveVertical",
    "overlays/translateOverlay",
    "overlays/rotationOverlay",
};
const int kNavigationSlot = 0;
const int kTranslateSlot = 8;
const int kRotateSlot = 9;

// Pad sizes in points (times the pixel ratio), their margin and the gaps
// that stack the translate and rotate pads below the navigation pad.
const int kNavigationWidth = 48, kNavigationHeight = 199;
const int kTransformWidth = 36, kTransformHeight = 115;
const int kPadMargin = 15;
const int kPadGap = 10;
const int kTranslateOffset = 200;
const int kRotateOffset = 315;

const G3D::Color4 kPadColour(1, 1, 1, 0.5f);
const G3D::Color4 kPadHighlightColour(1, 1, 1, 0.75f);

void blendOver(QOpenGLFunctions_2_1* gl) {
    gl->glEnable(GL_BLEND);
    gl->glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    gl->glBlendEquation(GL_FUNC_ADD);
}

// The canvas-pixel point in view pixels.
G3D::Vector2 toView(const CanvasBaseSettings& view, const G3D::Vector2& canvasSize, G3D::Vector2 p) {
    view.canvasSpaceToViewportSpace(unsigned(int(canvasSize.x)), unsigned(int(canvasSize.y)), p);
    return p;
}

} // namespace

DrawGL2StageViewOverlays::DrawGL2StageViewOverlays() = default;

DrawGL2StageViewOverlays::~DrawGL2StageViewOverlays() = default;

std::string DrawGL2StageViewOverlays::pictureName(int slot) {
    if (slot < 0 || slot >= 2 * kPictureCount)
        return std::string();
    return std::string(kPictures[slot % kPictureCount]) + (slot >= kPictureCount ? "@2x" : "") + ".png";
}

int DrawGL2StageViewOverlays::navigationPictureSlot(StageNavigationOverlayMode mode) {
    switch (mode) {
    case StageNavigationOverlayMode::Pan: return 1;
    case StageNavigationOverlayMode::Move: return 2;
    case StageNavigationOverlayMode::Dolly: return 3;
    case StageNavigationOverlayMode::PanHorizontal: return 4;
    case StageNavigationOverlayMode::PanVertical: return 5;
    case StageNavigationOverlayMode::MoveHorizontal: return 6;
    case StageNavigationOverlayMode::MoveVertical: return 7;
    case StageNavigationOverlayMode::None:
    case StageNavigationOverlayMode::Hover: break;
    }
    return kNavigationSlot;
}

void DrawGL2StageViewOverlays::initGL() {
    if (m_initialised)
        return;
    m_overscanLine = std::make_shared<DrawGL2FastLine>();
    m_rect = std::make_shared<DrawGL2FastRect2D>("unlit2.*");
    m_imageRect = std::make_shared<DrawGL2FastRect2D>("invGamma.*");
    for (auto& line : m_axisLines)
        line = std::make_shared<DrawGL2FastLine>();
    m_overscanLine->initGL();
    m_rect->initGL();
    m_imageRect->initGL();
    for (auto& line : m_axisLines)
        line->initGL();
    const std::string folder = MacUtils::getResourcePath() + kPictureFolder;
    for (int slot = 0; slot < 2 * kPictureCount; ++slot)
        loadTexture(folder + pictureName(slot), m_textures[size_t(slot)]);
    m_initialised = true;
}

void DrawGL2StageViewOverlays::deleteGL() {
    if (!m_initialised)
        return;
    m_overscanLine->deleteGL();
    m_rect->deleteGL();
    m_imageRect->deleteGL();
    for (auto& line : m_axisLines)
        line->deleteGL();
    if (QOpenGLFunctions_2_1* gl = G3D::gl2Functions()) {
        for (unsigned int& t : m_textures)
            if (t != 0) {
                gl->glDeleteTextures(1, &t);
                t = 0;
            }
    }
    m_textures.fill(0);
    m_initialised = false;
}

bool DrawGL2StageViewOverlays::loadTexture(const std::string& path, unsigned int& texture) {
    QOpenGLFunctions_2_1* gl = G3D::gl2Functions();
    if (!gl)
        return false;
    G3D::Image::initFreeImage();
    fipImage image;
    if (!image.load(path.c_str()) || !image.convertTo32Bits())
        return false;
    const unsigned width = image.getWidth();
    const unsigned height = image.getHeight();
    if (width == 0 || height == 0)
        return false;
    const size_t rowBytes = size_t(width) * 4;
    std::vector<unsigned char> pixels(rowBytes * height);
    // FreeImage keeps the bottom row first; the texture takes the top row first.
    for (unsigned y = 0; y < height; ++y)
        std::memcpy(&pixels[size_t(y) * rowBytes], image.getScanLine(height - 1 - y), rowBytes);
    GLuint name = 0;
    gl->glGenTextures(1, &name);
    gl->glBindTexture(GL_TEXTURE_2D, name);
    gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    gl->glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    gl->glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, GLsizei(width), GLsizei(height), 0, GL_BGRA, GL_UNSIGNED_BYTE,
                     pixels.data());
    gl->glBindTexture(GL_TEXTURE_2D, 0);
    texture = name;
    return true;
}

std::array<G3D::Array<G3D::Vector3>, 3>
DrawGL2StageViewOverlays::axisGizmoLines(const G3D::Matrix4& R, const G3D::RenderDevice& device, float s, float H) {
    const G3D::Vector3 origin(50 * s, H - 50 * s, 0);
    const float q = 0.8f * s;
    G3D::Vector3 end[3], label[3];
    for (int k = 0; k < 3; ++k) {
        const G3D::Vector4 c = R.column(k);
        G3D::Vector3 axis(c.x, c.y, c.z);
        const float length = axis.length();
        axis = length > 0 ? axis * (2 * 8 * s / length) : G3D::Vector3(0, 0, 0);
        const G3D::Vector4 e = device.project(axis);
        const G3D::Vector4 l = device.project(axis * 1.3f);
        end[k] = origin + G3D::Vector3(e.x, -e.y, 0);
        label[k] = origin + G3D::Vector3(l.x, -l.y, 0);
    }
    auto at = [q](const G3D::Vector3& p, float dx, float dy) { return p + G3D::Vector3(q * dx, q * dy, 0); };
    std::array<G3D::Array<G3D::Vector3>, 3> lines;
    const G3D::Vector3& x = label[0];
    lines[0] = {origin, end[0], at(x, 3, -4.2f), at(x, -3, 4.2f), at(x, -3, -4.2f), at(x, 3, 4.2f)};
    const G3D::Vector3& y = label[1];
    lines[1] = {origin, end[1], at(y, 3, -4.2f), y, y, at(y, 0, 4.2f), at(y, -3, -4.2f), y};
    const G3D::Vector3& z = label[2];
    lines[2] = {origin,          end[2],          at(z, -3, -4.2f), at(z, 3, -4.2f),
                at(z, 3, -4.2f), at(z, -3, 4.2f), at(z, -3, 4.2f),  at(z, 3, 4.2f)};
    return lines;
}

void DrawGL2StageViewOverlays::renderAxisOverlay(G3D::RenderDevice* device, std::shared_ptr<StageEntryCamera> camera,
                                                 const float& pixelRatio) {
    initGL();
    QOpenGLFunctions_2_1* gl = G3D::gl2Functions();
    if (!gl || !device || !camera || !camera->camera())
        return;
    const float W = float(device->width());
    const float H = float(device->height());
    device->push2D(G3D::Rect2D::xywh(0, 0, W, H), false);
    blendOver(gl);
    G3D::Matrix4 R = camera->camera()->frame().inverse().toMatrix4();
    for (int r = 0; r < 3; ++r)
        R.elt[r][3] = 0;
    const auto lines = axisGizmoLines(R, *device, pixelRatio, H);
    const G3D::Color4 colours[3] = {G3D::Color4(1, 0, 0, 1), G3D::Color4(0, 1, 0, 1), G3D::Color4(0, 0, 1, 1)};
    for (int k = 0; k < 3; ++k)
        m_axisLines[size_t(k)]->draw(device, lines[size_t(k)], DrawGL2FastLine::Segments, colours[k], 2.0f,
                                     lines[size_t(k)].size());
    device->pop2D();
}

void DrawGL2StageViewOverlays::renderTextureOverlay(G3D::RenderDevice* device, CanvasBaseSettings& view,
                                                    unsigned int texture, const G3D::Vector2& canvasSize, float value,
                                                    bool flip) {
    initGL();
    QOpenGLFunctions_2_1* gl = G3D::gl2Functions();
    if (!gl || !device)
        return;
    const G3D::Vector2 a = toView(view, canvasSize, G3D::Vector2(-1, -1));
    const G3D::Vector2 b = toView(view, canvasSize, canvasSize + G3D::Vector2(1, 1));
    device->push2D(G3D::Rect2D::xywh(0, 0, float(view.width()), float(view.height())), false);
    blendOver(gl);
    auto wrapper = G3D::Texture::createGLWrapper("canvas image", texture, 1, 1);
    m_imageRect->drawFill(device, G3D::Rect2D::xyxy(a, b), 0.0f, G3D::Color4(value, 0, 0, 0), wrapper, flip);
    device->pop2D();
}

void DrawGL2StageViewOverlays::renderAlphaBetaOverlay(G3D::RenderDevice*, const G3D::Color4&, bool) { initGL(); }

void DrawGL2StageViewOverlays::renderOverscanOverlay(G3D::RenderDevice* device, CanvasBaseSettings& view,
                                                     const G3D::Color4& colour, const G3D::Vector2& canvasSize) {
    initGL();
    QOpenGLFunctions_2_1* gl = G3D::gl2Functions();
    if (!gl || !device)
        return;
    const float cw = canvasSize.x, ch = canvasSize.y;
    const G3D::Vector2 p0 = toView(view, canvasSize, G3D::Vector2(-1, -1));
    const G3D::Vector2 p1 = toView(view, canvasSize, G3D::Vector2(cw + 1, -1));
    const G3D::Vector2 p2 = toView(view, canvasSize, G3D::Vector2(cw + 1, ch + 1));
    const G3D::Vector2 p3 = toView(view, canvasSize, G3D::Vector2(-1, ch + 1));
    device->push2D(G3D::Rect2D::xywh(0, 0, float(view.width()), float(view.height())), false);
    gl->glDisable(GL_DEPTH_TEST);
    gl->glDisable(GL_CULL_FACE);
    const float W = float(device->width());
    const float H = float(device->height());
    const G3D::Color4 black(0, 0, 0, 1);
    G3D::Array<G3D::Vector3> edges;
    auto lift = [](const G3D::Vector2& p) { return G3D::Vector3(p.x, p.y, 0); };
    if (ch > 0 && H > 0 && W / H > cw / ch) {
        m_rect->drawFill(device, G3D::Rect2D::xyxy(p0, p3 - G3D::Vector2(W / 2, 0)), 0.0f, colour, nullptr, false);
        m_rect->drawFill(device, G3D::Rect2D::xyxy(p1, p2 + G3D::Vector2(W / 2, 0)), 0.0f, colour, nullptr, false);
        edges = {lift(p0), lift(p3), lift(p1), lift(p2)};
    } else {
        m_rect->drawFill(device, G3D::Rect2D::xyxy(p0, p1 - G3D::Vector2(0, H / 2)), 0.0f, colour, nullptr, false);
        m_rect->drawFill(device, G3D::Rect2D::xyxy(p3, p2 + G3D::Vector2(0, H / 2)), 0.0f, colour, nullptr, false);
        edges = {lift(p0), lift(p1), lift(p3), lift(p2)};
    }
    m_overscanLine->draw(device, edges, DrawGL2FastLine::Segments, black, 1.0f, -1);
    device->pop2D();
}

G3D::Rect2D DrawGL2StageViewOverlays::padRect(Pad pad, int W, int H, float s) {
    const int m = int(kPadMargin * s);
    const int gap = int(kPadGap * s);
    int w = 0, h = 0, y = 0;
    switch (pad) {
    case Pad::Navigation:
        w = int(kNavigationWidth * s);
        h = int(kNavigationHeight * s);
        y = H - h - m;
        break;
    case Pad::Translate:
        w = int(kTransformWidth * s);
        h = int(kTransformHeight * s);
        y = H - h - m - int(kTranslateOffset * s) - gap;
        break;
    case Pad::Rotate:
        w = int(kTransformWidth * s);
        h = int(kTransformHeight * s);
        y = H - h - m - int(kRotateOffset * s) - 2 * gap;
        break;
    }
    const int x = W - w - m;
    return G3D::Rect2D::xywh(float(x), float(y), float(w), float(h));
}

G3D::Rect2D DrawGL2StageViewOverlays::padHitRect(Pad pad, int W, int H, float s) {
    const G3D::Rect2D r = padRect(pad, W, H, s);
    return G3D::Rect2D::xyxy(r.x0(), float(H) - r.y1(), r.x1(), float(H) - r.y0());
}

bool DrawGL2StageViewOverlays::padHit(Pad pad, int W, int H, float s, const G3D::Vector2& p) {
    const G3D::Rect2D r = padHitRect(pad, W, H, s);
    return p.x >= r.x0() && p.x < r.x1() && p.y >= r.y0() && p.y < r.y1();
}

void DrawGL2StageViewOverlays::renderPad(G3D::RenderDevice* device, Pad pad, const float& pixelRatio) {
    initGL();
    QOpenGLFunctions_2_1* gl = G3D::gl2Functions();
    if (!gl || !device)
        return;
    const int plainSlot = pad == Pad::Navigation  ? kNavigationSlot
                          : pad == Pad::Translate ? kTranslateSlot
                                                  : kRotateSlot;
    if (m_textures[size_t(plainSlot)] == 0)
        return;
    gl->glDisable(GL_DEPTH_TEST);
    gl->glDisable(GL_CULL_FACE);
    const bool highlighted = pad == Pad::Navigation  ? m_navigationMode != StageNavigationOverlayMode::None
                             : pad == Pad::Translate ? m_translateHighlighted
                                                     : m_rotateHighlighted;
    blendOver(gl);
    int slot = pad == Pad::Navigation ? navigationPictureSlot(m_navigationMode) : plainSlot;
    if (pixelRatio > 1.0f)
        slot += kPictureCount;
    auto wrapper = G3D::Texture::createGLWrapper(pictureName(slot), m_textures[size_t(slot)], 1, 1);
    m_rect->drawFill(device, padRect(pad, device->width(), device->height(), pixelRatio), 0.0f,
                     highlighted ? kPadHighlightColour : kPadColour, wrapper, true);
}

void DrawGL2StageViewOverlays::renderNavigationOverlay(G3D::RenderDevice* device, const float& pixelRatio) {
    renderPad(device, Pad::Navigation, pixelRatio);
}

void DrawGL2StageViewOverlays::renderTranslateOverlay(G3D::RenderDevice* device, const float& pixelRatio) {
    renderPad(device, Pad::Translate, pixelRatio);
}

void DrawGL2StageViewOverlays::renderRotateOverlay(G3D::RenderDevice* device, const float& pixelRatio) {
    renderPad(device, Pad::Rotate, pixelRatio);
}
