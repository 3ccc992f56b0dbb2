#include "Viewport/DrawGLCanvasRulers.h"

#include "Viewport/CanvasBaseSettings.h"
#include "Base/Array.h"
#include "Base/GL/GLFunctions.h"
#include "Base/GL/Texture.h"
#include "Base/StringUtils.h"
#include "Viewport/DrawGLFastLine.h"
#include "Viewport/DrawGLFastRect2D.h"

#include <QFontMetricsF>
#include <QOpenGLFunctions_3_3_Core>
#include <QPainter>

#include <cmath>

namespace {

constexpr float kBandThickness = 20.0f;
constexpr float kFontSize = 10.0f;
constexpr float kNumberedDepth = 10.0f;
constexpr float kMiddleDepth = 14.0f;
constexpr float kSmallDepth = 17.0f;
constexpr float kFineDepth = 18.0f;
constexpr float kFineTickZoom = 5.0f;
constexpr float kCornerGrey = 0.13333334f;
constexpr int kBandGrey = 34;
constexpr int kTickAlpha = 170;
// A view this long in pixels would need more ticks than any screen shows.
constexpr float kMaxViewLength = 65536.0f;

struct StepRow {
    float belowZoom;
    RulerSteps steps;
};
constexpr StepRow kSteps[] = {
    {0.0625f, {3200, 320, 160, false}}, {0.125f, {1600, 160, 80, false}}, {0.25f, {800, 80, 40, false}},
    {0.5f, {400, 40, 20, false}},       {1.0f, {200, 20, 10, false}},     {3.0f, {100, 10, 5, false}},
    {6.0f, {50, 10, 5, false}},
};
constexpr RulerSteps kFinestSteps = {25, 10, 5, false};

// Paints the ticks of one band into painter's frame: along x, depth along y.
void paintTicks(QPainter& painter, const QFont& font, const std::vector<RulerTick>& ticks, float r, float band) {
    const QFontMetricsF metrics(font, painter.device());
    for (const RulerTick& tick : ticks) {
        const QPointF from(tick.position, tick.depth * r);
        painter.drawLine(from, QPointF(tick.position, band));
        if (tick.numbered) {
            const QString number = QString::fromStdString(G3D::format("%d", tick.index));
            const double advance = metrics.horizontalAdvance(number);
            painter.drawText(QPointF(tick.position - advance / 2.0, kNumberedDepth * r), number);
        }
    }
}

} // namespace

RulerSteps RulerSteps::forZoom(float zoom) {
    RulerSteps steps = kFinestSteps;
    for (const StepRow& row : kSteps) {
        if (zoom < row.belowZoom) {
            steps = row.steps;
            break;
        }
    }
    steps.everyPixel = zoom >= kFineTickZoom;
    return steps;
}

float rulerStart(float viewLength, float zoom, float pan, float canvasLength, float rotation) {
    float origin = pan;
    if (rotation != 0.0f)
        origin = pan - canvasLength / 2.0f + std::cos(rotation) * canvasLength / 2.0f;
    return -0.5f * viewLength / zoom + origin + canvasLength / 2.0f;
}

std::vector<RulerTick> rulerTicks(float viewLength, float zoom, float t, float band) {
    std::vector<RulerTick> ticks;
    // A zero, negative or non-finite zoom or length has no tick positions.
    if (!(zoom > 0.0f) || !(viewLength > 0.0f) || viewLength > kMaxViewLength || !std::isfinite(t))
        return ticks;
    const RulerSteps steps = RulerSteps::forZoom(zoom);
    const double first = std::ceil(double(t));
    const double last = std::ceil(double(viewLength / zoom + t + band));
    // More canvas pixels than the view can show ticks for means a zoom so
    // small that only the numbered step matters; cap the walk regardless.
    if (last - first > 4.0e6)
        return ticks;
    for (double d = first; d < last; d += 1.0) {
        const int i = int(d);
        const float position = (float(i) - t) * zoom;
        if (i % steps.numbered == 0)
            ticks.push_back({i, position, kNumberedDepth, true});
        else if (i % steps.middle == 0)
            ticks.push_back({i, position, kMiddleDepth, false});
        else if (i % steps.small == 0)
            ticks.push_back({i, position, kSmallDepth, false});
        if (steps.everyPixel)
            ticks.push_back({i, position, kFineDepth, false});
    }
    return ticks;
}

DrawGLCanvasRulers::DrawGLCanvasRulers() = default;

DrawGLCanvasRulers::~DrawGLCanvasRulers() = default;

void DrawGLCanvasRulers::initGL() {
    if (m_initialised)
        return;
    m_line = std::make_unique<DrawGLFastLine>();
    m_line->initGL();
    m_rect = std::make_unique<DrawGLFastRect2D>();
    m_rect->initGL();
    m_wrapper = G3D::Core::Texture::fromGLTexture("textureMap", 0, G3D::Core::Texture::Dimension::DIM_2D,
                                                  G3D::Core::Texture::Format::RGBA8);
    if (QOpenGLFunctions_3_3_Core* gl = G3D::Core::glFunctions()) {
        gl->glGenTextures(1, &m_horizontalTexture);
        gl->glGenTextures(1, &m_verticalTexture);
    }
    m_initialised = true;
}

void DrawGLCanvasRulers::deleteGL() {
    if (!m_initialised)
        return;
    m_line->deleteGL();
    m_line.reset();
    m_rect->deleteGL();
    m_rect.reset();
    m_wrapper.reset();
    QOpenGLFunctions_3_3_Core* gl = G3D::Core::glFunctions();
    for (unsigned int* texture : {&m_horizontalTexture, &m_verticalTexture}) {
        if (*texture != 0 && gl)
            gl->glDeleteTextures(1, texture);
        *texture = 0;
    }
    m_initialised = false;
}

bool DrawGLCanvasRulers::paintHorizontal(QImage& image) {
    const float r = m_state.pixelRatio;
    const float band = kBandThickness * r;
    if (float(m_state.viewWidth) > kMaxViewLength || band > kMaxViewLength)
        return false;
    QImage surface = makeImage(m_state.viewWidth, int(band));
    if (surface.isNull() || surface.width() == 0 || surface.height() == 0)
        return false;
    surface.fill(QColor(kBandGrey, kBandGrey, kBandGrey, 255));
    QPainter painter;
    if (!painter.begin(&surface))
        return false;
    painter.setRenderHint(QPainter::Antialiasing, true);
    QFont rulerFont = font();
    rulerFont.setPointSizeF(kFontSize * r);
    painter.setFont(rulerFont);
    painter.setPen(QPen(QColor(255, 255, 255, kTickAlpha), 0));
    const float t =
        rulerStart(float(m_state.viewWidth), m_state.zoom, m_state.panX, float(m_state.canvasWidth), m_state.rotation);
    paintTicks(painter, rulerFont, rulerTicks(float(m_state.viewWidth), m_state.zoom, t, band), r, band);
    painter.end();
    image = surface;
    return true;
}

bool DrawGLCanvasRulers::paintVertical(QImage& image) {
    const float r = m_state.pixelRatio;
    const float band = kBandThickness * r;
    if (float(m_state.viewHeight) > kMaxViewLength || band > kMaxViewLength)
        return false;
    QImage surface = makeImage(int(band), m_state.viewHeight);
    if (surface.isNull() || surface.width() == 0 || surface.height() == 0)
        return false;
    surface.fill(QColor(kBandGrey, kBandGrey, kBandGrey, 255));
    QPainter painter;
    if (!painter.begin(&surface))
        return false;
    painter.setRenderHint(QPainter::Antialiasing, true);
    QFont rulerFont = font();
    rulerFont.setPointSizeF(kFontSize * r);
    painter.setFont(rulerFont);
    painter.setPen(QPen(QColor(255, 255, 255, kTickAlpha), 0));
    // Along the ruler u lands at row viewHeight - u, depth v at column v,
    // so the numbers read upward.
    painter.translate(0.0, double(m_state.viewHeight));
    painter.rotate(270.0);
    const float length = float(m_state.viewHeight);
    const float t = rulerStart(length, m_state.zoom, m_state.panY, float(m_state.canvasHeight), m_state.rotation);
    std::vector<RulerTick> ticks = rulerTicks(length, m_state.zoom, t, band);
    for (RulerTick& tick : ticks)
        tick.position = length - tick.position;
    paintTicks(painter, rulerFont, ticks, r, band);
    painter.end();
    image = surface;
    return true;
}

void DrawGLCanvasRulers::rebuildTextures() {
    ++m_rebuildCount;
    QImage image;
    if (!paintHorizontal(image) || !uploadImage(image, m_horizontalTexture))
        return;
    if (!paintVertical(image))
        return;
    uploadImage(image, m_verticalTexture);
}

void DrawGLCanvasRulers::draw(G3D::Core::RenderDevice* device, const CanvasBaseSettings& view, const float& pixelRatio,
                              int canvasWidth, int canvasHeight, const float& mouseX, const float& mouseY) {
    initGL();
    PrevState now;
    now.viewWidth = view.width();
    now.viewHeight = view.height();
    now.canvasWidth = canvasWidth;
    now.canvasHeight = canvasHeight;
    now.panX = view.pan().x;
    now.panY = view.pan().y;
    now.zoom = view.zoom();
    now.rotation = view.rotation();
    now.pixelRatio = pixelRatio;
    const PrevState& was = m_state;
    if (now.viewWidth != was.viewWidth || now.viewHeight != was.viewHeight || now.canvasWidth != was.canvasWidth ||
        now.canvasHeight != was.canvasHeight || now.panX != was.panX || now.panY != was.panY || now.zoom != was.zoom ||
        now.rotation != was.rotation || now.pixelRatio != was.pixelRatio) {
        m_state = now;
        rebuildTextures();
    }
    if (!m_rect || !m_line || !m_wrapper)
        return;

    const float band = kBandThickness * pixelRatio;
    const float W = float(now.viewWidth), H = float(now.viewHeight);
    const G3D::Color4 white(1, 1, 1, 1);
    m_wrapper->setGLTextureID(m_horizontalTexture);
    m_rect->drawFill(device, G3D::Rect2D::xyxy(0, 0, W, band), 0.0f, white, m_wrapper);
    m_wrapper->setGLTextureID(m_verticalTexture);
    m_rect->drawFill(device, G3D::Rect2D::xyxy(0, 0, band, H), 0.0f, white, m_wrapper);
    m_rect->drawFill(device, G3D::Rect2D::xyxy(0, 0, band, band), 0.0f,
                     G3D::Color4(kCornerGrey, kCornerGrey, kCornerGrey, 1.0f), nullptr);

    const G3D::Color4 marker(1, 1, 1, 0.8f);
    if (band < mouseX && mouseX <= W) {
        G3D::Array<G3D::Vector2> points;
        points.append(G3D::Vector2(mouseX, 0));
        points.append(G3D::Vector2(mouseX, band));
        m_line->draw(device, points, DrawGLFastLine::Segments, marker, pixelRatio);
    }
    if (band < mouseY && mouseY <= H) {
        G3D::Array<G3D::Vector2> points;
        points.append(G3D::Vector2(0, mouseY));
        points.append(G3D::Vector2(band, mouseY));
        m_line->draw(device, points, DrawGLFastLine::Segments, marker, pixelRatio);
    }
}
