/*
 * Paints an HSV picker and turns mouse positions back into hue, saturation and value. draw goes
 * from values to pixels: it refreshes the two cached images where needed, paints them, then places
 * the markers through hueMarkerCentre and discMarkerCentre. The hit tests go the other way and
 * read no cached image, so they need no earlier draw, but they must be given the same width and
 * height as draw. In the square behind the disc, x stands for saturation and y for 1 - value.
 */
#include "App/Drawing/DrawSkiaColorDiscPicker.h"

#include "Base/Color3.h"

#include <QConicalGradient>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;
// The disc image and the press test share this mapping parameter; the
// markers use a different one on the way back, so the two are close but not
// exact inverses.
constexpr double kDiscToSquareParameter = 0.25;
constexpr double kSquareToDiscParameter = 0.45;
// In pixels of the double-size image: 36 there shows as 18 logical pixels on screen.
constexpr int kWheelThickness = 36;
// Saturation and value reach 0 and 1 a little inside the disc's edge.
constexpr double kEdgeStretch = 1.05;

// The top byte is alpha, here 0x28 = 40 of 255, so these must go through QColor::fromRgba; the
// QColor constructor taking a QRgb ignores alpha.
const QRgb kShadowColor = 0x28000000;
const QRgb kRimColor = 0xdcffffff;

// The elliptical mapping with its square roots' arguments held at 0 or
// above. Near the disc's edge at some angles an argument dips just below 0;
// held at 0 the point maps onto the square's edge instead of to no number.
void ellipticalDiscToSquareOnEdge(double u, double v, double c, double& x, double& y) {
    const double m = c + 2.0;
    const double k = std::sqrt(2.0) * m;
    auto root = [](double a) { return std::sqrt(std::max(0.0, a)); };
    x = 0.5 * root(m + u * u - v * v + k * u) - 0.5 * root(m + u * u - v * v - k * u);
    y = 0.5 * root(m - u * u + v * v + k * v) - 0.5 * root(m - u * u + v * v - k * v);
}

// NaN fails both comparisons, so a point outside the mapping is rejected here without a test of
// its own.
bool inUnitRange(double s) { return s >= 0.0 && s <= 1.0; }

float clampUnit(double x) {
    // Written as a negated test so that NaN ends as 0 too, along with 0 and negative numbers.
    if (!(x > 0.0))
        return 0.0f;
    return float(std::min(1.0, x));
}

void drawMarker(QPainter* canvas, double x, double y, float radius, QRgb fill) {
    canvas->setPen(Qt::NoPen);
    canvas->setBrush(QColor::fromRgba(kShadowColor));
    canvas->drawEllipse(QPointF(x + 0.5, y + 0.5), radius + 2.0, radius + 2.0);
    canvas->setBrush(QColor::fromRgba(fill));
    canvas->drawEllipse(QPointF(x, y), radius, radius);
    QPen rim(QColor::fromRgba(kRimColor));
    rim.setWidthF(2.0);
    canvas->setPen(rim);
    canvas->setBrush(Qt::NoBrush);
    canvas->drawEllipse(QPointF(x, y), radius - 1.0, radius - 1.0);
}

} // namespace

DrawSkiaColorDiscPicker::DrawSkiaColorDiscPicker() = default;

DrawSkiaColorDiscPicker::~DrawSkiaColorDiscPicker() = default;

unsigned DrawSkiaColorDiscPicker::packedColor(float hue, float saturation, float value) {
    return argb(G3D::Color3::fromHSV(G3D::Vector3(hue, saturation, value)));
}

QImage DrawSkiaColorDiscPicker::generateWheelImage(int width, int height, int thickness) {
    QImage image(width, height, QImage::Format_RGBA8888_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::NoPen);
    // Qt's conical gradient runs counter-clockwise on screen, the way the hue
    // grows, so the stops follow the hue: stop p is the colour of hue p.
    QConicalGradient sweep(QPointF(float(width / 2), float(height / 2)), 0.0);
    const QRgb stops[] = {0xffff0000, 0xffffff00, 0xff00ff00, 0xff00ffff, 0xff0000ff, 0xffff00ff, 0xffff0000};
    for (int i = 0; i < 7; ++i)
        sweep.setColorAt(double(i) / 6.0, QColor::fromRgba(stops[i]));
    painter.setBrush(sweep);
    const QPointF centre(width * 0.5, height * 0.5);
    const double radius = double(width / 2);
    painter.drawEllipse(centre, radius, radius);
    // Clear makes the covered pixels transparent whatever the brush's colour, which cuts the hole
    // that turns the filled circle into a ring.
    painter.setCompositionMode(QPainter::CompositionMode_Clear);
    painter.setBrush(Qt::black);
    painter.drawEllipse(centre, radius - thickness, radius - thickness);
    painter.end();
    return image;
}

QImage DrawSkiaColorDiscPicker::generateCircleImage(int width, int height, float hue) {
    QImage image(width, height, QImage::Format_RGBA8888);
    image.fill(0);
    for (int j = 0; j < height; ++j) {
        uchar* row = image.scanLine(j);
        const double v = double(j) / double(height) * 2.0 - 1.0;
        for (int i = 0; i < width; ++i) {
            const double u = double(i) / double(width) * 2.0 - 1.0;
            double x, y;
            ellipticalDiscToSquare(u, v, kDiscToSquareParameter, x, y);
            const double s = (x + 1.0) / 2.0;
            const double t = (y + 1.0) / 2.0;
            // Pixels skipped here keep the transparent fill. On the middle row u = 0.9 gives x of
            // about 0.996 and is painted, while u = 0.95 gives about 1.06 and is skipped.
            if (!inUnitRange(s) || !inUnitRange(t))
                continue;
            const G3D::Color3 c = G3D::Color3::fromHSV(G3D::Vector3(hue, float(s), float(1.0 - t)));
            uchar* p = row + 4 * i;
            p[0] = uchar(std::floor(c.r * 255.0f));
            p[1] = uchar(std::floor(c.g * 255.0f));
            p[2] = uchar(std::floor(c.b * 255.0f));
            p[3] = 255;
        }
    }
    return image;
}

void DrawSkiaColorDiscPicker::hueMarkerCentre(int width, int height, float hue, double& x, double& y) {
    // For width 200 the ring spans radius 77 to 95 and rho is 86.5, close to its middle. Hue 0.25
    // is a quarter turn, so the marker lands 86.5 above the centre; the sine is subtracted because
    // y points down.
    const float rho = float((width - 10) - 17) * 0.5f;
    const float a = 2.0f * hue * float(kPi);
    x = width * 0.5 + rho * std::cos(a);
    y = height * 0.5 - rho * std::sin(a);
}

void DrawSkiaColorDiscPicker::discMarkerCentre(int width, int height, float saturation, float value, double& x,
                                               double& y) {
    // Saturation 1 and value 0.5 give (u, v) = (1, 0), which the squash brings to about (0.816,
    // 0). In a 200 x 200 area that is x = 140 * 1.816 / 2 + 30, about 157, and y = 100.
    const double u = 2.0 * saturation - 1.0;
    const double v = 2.0 * (1.0 - value) - 1.0;
    double du, dv;
    ellipticalSquareToDisc(u, v, kSquareToDiscParameter, du, dv);
    x = (width - 60) * (du + 1.0) / 2.0 + 30.0;
    y = (height - 60) * (dv + 1.0) / 2.0 + 30.0;
}

void DrawSkiaColorDiscPicker::draw(QPainter* canvas, int width, int height, float hue, float saturation, float value,
                                   bool discActive, bool wheelActive) {
    const QRgb discColor = packedColor(hue, saturation, value);
    const QRgb ringColor = packedColor(hue, 1.0f, 1.0f);

    const QSize wheelSize(2 * width - 20, 2 * height - 20);
    if (m_wheelImage.isNull() || m_wheelImage.size() != wheelSize)
        m_wheelImage = generateWheelImage(wheelSize.width(), wheelSize.height(), kWheelThickness);
    canvas->drawImage(QRectF(5, 5, width - 10, height - 10), m_wheelImage);

    const QSize discSize(2 * (width - 60), 2 * (height - 60));
    // The image depends on the hue but not on saturation or value, so a drag inside the disc
    // reuses it and just moves the marker.
    if (m_discImage.isNull() || m_discImage.size() != discSize || m_discHue != hue) {
        m_discImage = generateCircleImage(discSize.width(), discSize.height(), hue);
        m_discHue = hue;
    }
    canvas->drawImage(QRectF(30, 30, width - 60, height - 60), m_discImage);

    // drawMarker leaves its own pen and brush behind; the save and restore keep them and the
    // render hint from reaching the caller's later drawing.
    canvas->save();
    canvas->setRenderHint(QPainter::Antialiasing, true);
    double x, y;
    hueMarkerCentre(width, height, hue, x, y);
    drawMarker(canvas, x, y, wheelActive ? 14.0f : 8.0f, ringColor);
    discMarkerCentre(width, height, saturation, value, x, y);
    drawMarker(canvas, x, y, discActive ? 12.0f : 6.0f, discColor);
    canvas->restore();
}

bool DrawSkiaColorDiscPicker::hueFromWheelPos(int x, int y, int width, int height, float& hue, bool anyDistance) const {
    const double dx = x - width / 2;
    const double dy = y - height / 2;
    const int length = int(std::sqrt(dx * dx + dy * dy));
    if (!anyDistance) {
        const int c = (width - 10) / 2;
        // For width 200, c is 95 and the truncated distances 76 to 94 hit.
        if (!(c - 20 < length && length < c))
            return false;
    }
    // Screen y points down; the hue grows counter-clockwise as seen.
    double angle = std::atan2(-dy, dx);
    // atan2 gives -pi to pi. Straight below the centre it gives -pi / 2, which becomes 3 pi / 2
    // and hue 0.75. The centre itself gives hue 0.
    if (angle < 0.0)
        angle += 2.0 * kPi;
    hue = std::clamp(float(angle / (2.0 * kPi)), 0.0f, 1.0f);
    return true;
}

bool DrawSkiaColorDiscPicker::satValFromDiscPos(int x, int y, int width, int height, float& saturation, float& value,
                                                bool clampToDisc) const {
    double dx = x - width / 2;
    double dy = y - height / 2;
    const double distance = std::sqrt(dx * dx + dy * dy);
    const int length = int(distance);
    // 5 less than half the disc image's logical width: 65 against 70 for width 200. Widths up to
    // 71 give 0 or less, and then nothing hits, even with clampToDisc.
    const int radius = (width - 70) / 2;
    if (radius <= 0)
        return false;
    if (length >= radius) {
        if (!clampToDisc)
            return false;
        // distance is at least radius here, hence above 0, so the division holds. With radius 65 a
        // point 130 to the right moves to 64, just inside the edge.
        dx = dx / distance * (radius - 1);
        dy = dy / distance * (radius - 1);
    }
    const double u = std::clamp(dx / radius, -1.0, 1.0);
    const double v = std::clamp(dy / radius, -1.0, 1.0);
    double sx, sy;
    // A press needs the NaN of the plain mapping to tell a miss, whereas a drag needs a number at
    // every angle.
    if (clampToDisc)
        ellipticalDiscToSquareOnEdge(u, v, kDiscToSquareParameter, sx, sy);
    else
        ellipticalDiscToSquare(u, v, kDiscToSquareParameter, sx, sy);
    const double s = (sx + 1.0) / 2.0;
    const double t = (sy + 1.0) / 2.0;
    if (!clampToDisc && (!inUnitRange(s) || !inUnitRange(t)))
        return false;
    // The stretch is about the middle: s = 0.98 gives 0.48 * 1.05 + 0.5 = 1.004, cut to 1. For
    // value, 0.5 - t also flips the downward axis so that value grows upwards.
    saturation = clampUnit((s - 0.5) * kEdgeStretch + 0.5);
    value = clampUnit((0.5 - t) * kEdgeStretch + 0.5);
    return true;
}

// ---------------------------------------------------------------- mappings

void ellipticalDiscToSquare(double u, double v, double c, double& x, double& y) {
    const double m = c + 2.0;
    const double k = std::sqrt(2.0) * m;
    x = 0.5 * std::sqrt(m + u * u - v * v + k * u) - 0.5 * std::sqrt(m + u * u - v * v - k * u);
    y = 0.5 * std::sqrt(m - u * u + v * v + k * v) - 0.5 * std::sqrt(m - u * u + v * v - k * v);
}

void ellipticalSquareToDisc(double x, double y, double b, double& u, double& v) {
    // The centre needs no special case: atan2(0, 0) is 0 and so is squashed. With b = 0.45 the
    // corner (1, 1) ends at radius 1.414 / 1.45, about 0.975, still within the unit disc.
    const double r = std::sqrt(x * x + y * y);
    const double phi = std::atan2(y, x);
    const double squashed = r / (b / 2.0 * r * r + 1.0);
    u = squashed * std::cos(phi);
    v = squashed * std::sin(phi);
}

void squareToConcentricDisk(float a, float b, double& u, double& v) {
    const float pa = 2.0f * a - 1.0f;
    const float pb = 2.0f * b - 1.0f;
    const float quarter = float(kPi) / 4.0f;
    float r, phi;
    // The diagonals cut the square into four wedges, and r is the coordinate of larger magnitude,
    // made positive. a = 0.5, b = 1 gives pa = 0, pb = 1, r = 1 and phi = pi / 2, the point (0,
    // 1).
    if (pa > -pb) {
        if (pa > pb) {
            r = pa;
            phi = quarter * (pb / pa);
        } else {
            r = pb;
            phi = pb == 0.0f ? 0.0f : quarter * (2.0f - pa / pb);
        }
    } else if (pa < pb) {
        r = -pa;
        phi = quarter * (4.0f + pb / pa);
    } else {
        r = -pb;
        // pb is 0 here only at the centre, where pa is 0 too and the quotient would be 0 / 0; phi
        // is free there because r is 0.
        phi = pb == 0.0f ? 0.0f : quarter * (6.0f - pa / pb);
    }
    u = r * std::cos(phi);
    v = r * std::sin(phi);
}

void discToSquare(float a, float b, double& x, double& y) {
    const float p = 2.0f * a;
    const float q = 2.0f * b;
    if (p == 0.0f && q == 0.0f) {
        x = 0.0;
        y = 0.0;
        return;
    }
    const float quarter = float(kPi) / 4.0f;
    float r, phi;
    if (p * p > q * q) {
        r = p;
        phi = quarter * (q / p);
    } else {
        r = q;
        phi = float(kPi) / 2.0f - quarter * (p / q);
    }
    x = r * std::cos(phi);
    y = r * std::sin(phi);
}

void squareToDisc(double x, double y, double& a, double& b) {
    const double c = std::sqrt(x * x + y * y);
    const double t = std::atan2(y, x);
    // Each quarter multiplies by the tangent or divides by it so that the result stays finite. (3,
    // 4) has length 5 and falls in the second quarter, giving (3.75, 5) on the same ray.
    if (t >= -kPi / 4.0 && t <= kPi / 4.0) {
        a = c;
        b = c * std::tan(t);
    } else if (t > kPi / 4.0 && t <= 3.0 * kPi / 4.0) {
        a = c / std::tan(t);
        b = c;
    } else if (t >= -3.0 * kPi / 4.0 && t < -kPi / 4.0) {
        a = -c / std::tan(t);
        b = -c;
    } else {
        a = -c;
        b = -c * std::tan(t);
    }
}

void concentricDiskToSquare(double u, double v, double& x, double& y) {
    const double r = std::sqrt(u * u + v * v);
    const double phi = std::atan2(v, u);
    x = r * std::sin(phi);
    y = r * std::cos(phi);
}

void fgsDiscToSquare(double u, double v, double& x, double& y) {
    const double g = u * u + v * v;
    const double q = std::sqrt((g - std::sqrt(g * (g - 4.0 * u * u * v * v))) * 0.5);
    const double s = u * v < 0.0 ? -1.0 : 1.0;
    // Close to an axis the quotient would divide by nearly 0, so the coordinate is passed through.
    // u = v = 0.5 gives x of about 0.541, which fgsSquareToDisc takes back to 0.5.
    x = std::fabs(v) > 1e-7 ? s * q / v : u;
    y = std::fabs(u) > 1e-7 ? s * q / u : v;
}

void fgsSquareToDisc(double x, double y, double& u, double& v) {
    const double g = x * x + y * y;
    if (g < 1e-7) {
        u = x;
        v = y;
        return;
    }
    const double f = std::sqrt(g - x * x * y * y);
    u = x * f / std::sqrt(g);
    v = y * f / std::sqrt(g);
}
