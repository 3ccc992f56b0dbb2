/*
 * Maps points, rectangles and geometry between a view's framebuffer and the canvas from one set of
 * values: area size and offset, zoom, rotation, pan and pivot. The zoom steps and the fit
 * calculation write zoom and pan; the mappings and the matrix only read them, so a fit must be
 * recomputed before mapping whenever the area, the canvas size or the rotation changes. The point
 * mappings and the matrix repeat the same formula in separate code and have to be changed
 * together. The preset list is the only state shared between instances.
 */
#include "Viewport/CanvasBaseSettings.h"

#include <algorithm>
#include <cmath>
#include <mutex>

// Empty until the first settings object is constructed, then read without a lock by the zoom
// steps.
std::vector<float> g_zoomLevels;

namespace {

// Zoom factors, whereas the presets are percentages: 0.01 is 1 % and 99 is 9900 %.
const float kMinZoom = 0.01f;
const float kMaxZoom = 99.0f;
// The two thirds are kept as these float values, not as 100/3 and 200/3.
const float kZoomPresets[] = {8.0f,  12.5f, 16.0f, 25.0f,  33.333328f, 50.0f,  66.666656f,
                              100.0f, 150.0f, 200.0f, 300.0f, 400.0f,    800.0f, 1600.0f};
const size_t kZoomPresetsReserve = 19;

// The list is the same for every instance; filling it once keeps views
// made on worker threads (exports) from racing on the shared vector.
void fillZoomLevels() {
    static std::once_flag once;
    std::call_once(once, [] {
        g_zoomLevels.clear();
        g_zoomLevels.reserve(kZoomPresetsReserve);
        for (float z : kZoomPresets)
            g_zoomLevels.push_back(z);
    });
}

// Keeps a stored zoom above zero, which the viewport-to-canvas mapping relies on when it divides
// by it.
float clampZoom(float zoom) { return zoom <= kMinZoom ? kMinZoom : std::min(zoom, kMaxZoom); }

// With y pointing down, a positive angle turns clockwise on screen: (1, 0) by 90 degrees gives (0,
// 1), which is below the origin.
G3D::Vector2 rotate(const G3D::Vector2& v, float angle) {
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    return G3D::Vector2(v.x * c - v.y * s, v.x * s + v.y * c);
}

} // namespace

CanvasBaseSettings::CanvasBaseSettings() { fillZoomLevels(); }

bool CanvasBaseSettings::operator==(const CanvasBaseSettings& o) const {
    return m_includeCanvasLayers == o.m_includeCanvasLayers && m_includeStageLayer == o.m_includeStageLayer &&
           m_transparentBackground == o.m_transparentBackground && m_showGrids == o.m_showGrids &&
           m_grids == o.m_grids && m_showActionSafeRegion == o.m_showActionSafeRegion &&
           m_showTitleSafeRegion == o.m_showTitleSafeRegion && m_showCanvasOrigin == o.m_showCanvasOrigin &&
           m_showPanelName == o.m_showPanelName && m_showPanelTimeCode == o.m_showPanelTimeCode &&
           m_showPanelFocalLength == o.m_showPanelFocalLength && m_showPanelDialogue == o.m_showPanelDialogue &&
           m_showPanelAction == o.m_showPanelAction && m_showPanelCamera == o.m_showPanelCamera &&
           m_showPanelTagColor == o.m_showPanelTagColor && m_width == o.m_width && m_height == o.m_height &&
           m_viewOffsetX == o.m_viewOffsetX && m_viewOffsetY == o.m_viewOffsetY && m_viewSizeX == o.m_viewSizeX &&
           m_viewSizeY == o.m_viewSizeY && m_fitView == o.m_fitView && m_fitViewRatio == o.m_fitViewRatio &&
           m_zoom == o.m_zoom && m_rotation == o.m_rotation && m_pan == o.m_pan && m_pivot == o.m_pivot;
}

// The area's size and offset, the view size, the fit margin, the pivot, both include switches and
// the tag colour switch keep their values.
void CanvasBaseSettings::resetSettings() {
    m_fitView = false;
    m_letterboxFit = false;
    m_zoom = 1.0f;
    m_rotation = 0.0f;
    m_pan = G3D::Vector2(0.0f, 0.0f);
    m_transparentBackground = false;
    m_showGrids = false;
    m_grids = CanvasGridsGLSettings();
    m_showActionSafeRegion = false;
    m_showTitleSafeRegion = false;
    m_showCanvasOrigin = false;
    m_showPanelName = false;
    m_showPanelTimeCode = false;
    m_showPanelFocalLength = false;
    m_showPanelDialogue = false;
    m_showPanelAction = false;
    m_showPanelCamera = false;
}

// With leaveFitView false and fitting on, the value lasts only until the next updateFitView, which
// computes its own zoom.
void CanvasBaseSettings::setZoom(float zoom, bool leaveFitView) {
    m_zoom = clampZoom(zoom);
    if (leaveFitView)
        m_fitView = false;
}

void CanvasBaseSettings::zoomIn() {
    m_fitView = false;
    const float percent = m_zoom * 100.0f;
    for (float preset : g_zoomLevels) {
        if (preset > percent) {
            m_zoom = clampZoom(preset / 100.0f);
            return;
        }
    }
}

// Walks the ascending list backwards to the nearest lower preset: a zoom of 20 drops to 16. At 8 %
// or less the zoom stays as it is.
void CanvasBaseSettings::zoomOut() {
    m_fitView = false;
    const float percent = m_zoom * 100.0f;
    for (auto it = g_zoomLevels.rbegin(); it != g_zoomLevels.rend(); ++it) {
        if (*it < percent) {
            m_zoom = clampZoom(*it / 100.0f);
            return;
        }
    }
}

void CanvasBaseSettings::updateFitView(unsigned canvasWidth, unsigned canvasHeight) {
    if (!m_fitView)
        return;
    const G3D::Vector2 canvasSize{float(canvasWidth), float(canvasHeight)};
    G3D::Vector2 size = canvasSize;
    // The sizes go in by value, so the same variables can serve as input and output.
    if (m_rotation != 0.0f)
        canvasAxisAlignedSize(size.x, size.y, size.x, size.y);
    // The margin is added on both sides. With a ratio of 0.1, a 1920 x 1080 canvas is padded to
    // 2304 x 1296; in a 1200 x 900 area the factors are 0.52 and 0.69, and the smaller one shows
    // the whole canvas.
    const G3D::Vector2 padded = size + size * (2.0f * m_fitViewRatio);
    m_zoom = clampZoom(std::min(float(m_width) / padded.x, float(m_height) / padded.y));
    m_pan = G3D::Vector2(0.0f, 0.0f);
}

void CanvasBaseSettings::canvasSpaceToViewportSpace(unsigned canvasWidth, unsigned canvasHeight,
                                                    G3D::Vector2& point) const {
    const float w = float(m_width);
    const float h = float(m_height);
    const float cw = float(canvasWidth);
    const float ch = float(canvasHeight);
    // Uses the smaller scale and centres the other axis; offset, zoom, rotation and pan play no
    // part. A 1000 x 500 canvas in an 800 x 600 area has scales 0.8 and 1.2, so canvas (0, 0)
    // lands at (0, 100), below a band of 100 pixels.
    if (m_letterboxFit) {
        const float sx = w / cw;
        const float sy = h / ch;
        if (sx <= sy)
            point = G3D::Vector2(sx * point.x, (point.y - ch * m_pivot.y) * sx + h * m_pivot.y);
        else
            point = G3D::Vector2((point.x - cw * m_pivot.x) * sy + w * m_pivot.x, sy * point.y);
        return;
    }
    const G3D::Vector2 vc(w * m_pivot.x, h * m_pivot.y);
    const G3D::Vector2 cc(cw * m_pivot.x, ch * m_pivot.y);
    const G3D::Vector2 off{float(m_viewOffsetX), float(m_viewOffsetY)};
    // Pan is subtracted after the rotation and before the zoom, so it is measured in canvas pixels
    // along the viewport's axes.
    point = off + vc + (rotate(point - cc, m_rotation) - m_pan) * m_zoom;
}

void CanvasBaseSettings::viewportSpaceToCanvasSpace(unsigned canvasWidth, unsigned canvasHeight,
                                                    G3D::Vector2& point) const {
    const float w = float(m_width);
    const float h = float(m_height);
    const float cw = float(canvasWidth);
    const float ch = float(canvasHeight);
    if (m_letterboxFit) {
        point = G3D::Vector2(cw / w * point.x, ch / h * point.y);
        return;
    }
    const G3D::Vector2 vc(w * m_pivot.x, h * m_pivot.y);
    const G3D::Vector2 cc(cw * m_pivot.x, ch * m_pivot.y);
    const G3D::Vector2 off{float(m_viewOffsetX), float(m_viewOffsetY)};
    // Undoes the forward steps in reverse order: offset and centre, zoom, pan, then rotation.
    point = cc + rotate((point - vc - off) / m_zoom + m_pan, -m_rotation);
}

namespace {

template <typename Map> G3D::Rect2D mapRect(const G3D::Rect2D& rect, bool rotated, Map map) {
    G3D::Rect2D out;
    // An empty rectangle gives a default-constructed one, without mapping its corners.
    if (rect.isEmpty())
        return out;
    out.add(map(rect.x0y0()));
    out.add(map(rect.x1y1()));
    // Unrotated, two opposite corners fix the box; once turned, any of the four may be the
    // outermost.
    if (rotated) {
        out.add(map(rect.x1y0()));
        out.add(map(rect.x0y1()));
    }
    return out;
}

} // namespace

void CanvasBaseSettings::viewportSpaceToCanvasSpace(unsigned canvasWidth, unsigned canvasHeight,
                                                    G3D::Rect2D& rect) const {
    // The lambda's parameter is a Vector2, so this calls the point overload and does not recurse.
    rect = mapRect(rect, m_rotation != 0.0f, [&](G3D::Vector2 p) {
        viewportSpaceToCanvasSpace(canvasWidth, canvasHeight, p);
        return p;
    });
}

void CanvasBaseSettings::canvasSpaceToViewportSpace(unsigned canvasWidth, unsigned canvasHeight,
                                                    G3D::Rect2D& rect) const {
    rect = mapRect(rect, m_rotation != 0.0f, [&](G3D::Vector2 p) {
        canvasSpaceToViewportSpace(canvasWidth, canvasHeight, p);
        return p;
    });
}

void CanvasBaseSettings::generateTransformMatrix(unsigned canvasWidth, unsigned canvasHeight,
                                                 G3D::Matrix4& out) const {
    const G3D::Vector3 vc(float(m_width) * m_pivot.x, float(m_height) * m_pivot.y, 0.0f);
    const G3D::Vector3 cc(float(canvasWidth) * m_pivot.x, float(canvasHeight) * m_pivot.y, 0.0f);
    const G3D::Vector3 off(float(m_viewOffsetX), float(m_viewOffsetY), 0.0f);
    const G3D::Vector3 pan(m_pan.x, m_pan.y, 0.0f);
    // The rotation goes through degrees as the engine's rotation takes them.
    const float degrees = m_rotation / float(M_PI) * 180.0f;
    const float radians = degrees * float(M_PI) / 180.0f;
    const float c = std::cos(radians);
    const float s = std::sin(radians);
    const G3D::Matrix4 rotationZ(c, -s, 0, 0, s, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
    // The rightmost factor acts first on a point: move the canvas centre to the origin, rotate,
    // pan, zoom, then move to the area's centre plus offset. The translations by cc and -cc around
    // the pan cancel out, which leaves the formula of canvasSpaceToViewportSpace.
    out = G3D::Matrix4::identity();
    out = out * G3D::Matrix4::translation(vc);
    out = out * G3D::Matrix4::translation(off);
    out = out * G3D::Matrix4::scale(G3D::Vector3(m_zoom, m_zoom, 1.0f));
    out = out * G3D::Matrix4::translation(-cc);
    out = out * G3D::Matrix4::translation(-pan);
    out = out * G3D::Matrix4::translation(cc);
    out = out * rotationZ;
    out = out * G3D::Matrix4::translation(-cc);
}

void CanvasBaseSettings::canvasAxisAlignedSize(float width, float height, float& outWidth, float& outHeight) const {
    if (m_rotation == 0.0f) {
        outWidth = width;
        outHeight = height;
        return;
    }
    // The corners lie symmetrically about the origin with the pivot at 0.5, so doubling the
    // largest coordinates gives the full size. 400 x 200 turned by 90 degrees has maxima 100 and
    // 200, hence 200 x 400.
    const float hx = width * m_pivot.x;
    const float hy = height * m_pivot.y;
    const G3D::Vector2 corners[4] = {G3D::Vector2(-hx, -hy), G3D::Vector2(hx, -hy), G3D::Vector2(hx, hy),
                                     G3D::Vector2(-hx, hy)};
    float maxX = -INFINITY;
    float maxY = -INFINITY;
    for (const G3D::Vector2& corner : corners) {
        const G3D::Vector2 r = rotate(corner, m_rotation);
        maxX = std::max(maxX, r.x);
        maxY = std::max(maxY, r.y);
    }
    outWidth = 2.0f * maxX;
    outHeight = 2.0f * maxY;
}
