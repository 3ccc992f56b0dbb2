#pragma once
// The HSV disc picker's drawing and hit tests: a hue ring around a disc of
// every saturation and value of the current hue, with a marker on each at
// the current colour. Hue grows counter-clockwise on screen from 3 o'clock.
// The ring and disc images are caches kept between draws (the ring until
// the size changes, the disc until the size or the hue changes).
//
// All geometry is in logical pixels of the width x height area the caller
// passes; both images are made at twice that size, for a painter scaled by
// twice the screen's pixel ratio. Main thread only.

#include "App/Drawing/DrawSkiaBase.h"

#include <QImage>

class QPainter;

class DrawSkiaColorDiscPicker : public DrawSkiaBase {
public:
    DrawSkiaColorDiscPicker();
    ~DrawSkiaColorDiscPicker() override;

    // width and height must be greater than 60. The active flags draw the
    // dragged marker larger.
    void draw(QPainter* canvas, int width, int height, float hue, float saturation, float value, bool discActive,
              bool wheelActive);

    // Without anyDistance only a point on the ring band hits; with it every
    // point does. hue is written only on a hit.
    bool hueFromWheelPos(int x, int y, int width, int height, float& hue, bool anyDistance) const;
    // Without clampToDisc only a point inside the disc hits; with it a point
    // outside is pulled onto the disc's edge and every point hits, always
    // with numbers from 0 to 1. The outputs are written only on a hit.
    bool satValFromDiscPos(int x, int y, int width, int height, float& saturation, float& value,
                           bool clampToDisc) const;

    // RGBA premultiplied: the ring, transparent inside and outside it.
    static QImage generateWheelImage(int width, int height, int thickness);
    // RGBA: the disc of the hue, transparent outside it; saturation grows
    // to the right and value upwards.
    static QImage generateCircleImage(int width, int height, float hue);

    // 0xffRRGGBB of HSV (hue, saturation, value).
    static unsigned packedColor(float hue, float saturation, float value);

    // Where draw puts the markers, in logical pixels.
    static void hueMarkerCentre(int width, int height, float hue, double& x, double& y);
    static void discMarkerCentre(int width, int height, float saturation, float value, double& x, double& y);

    // The caches, empty before the first draw.
    const QImage& wheelImage() const { return m_wheelImage; }
    const QImage& discImage() const { return m_discImage; }

private:
    QImage m_wheelImage;
    QImage m_discImage;
    // The hue the disc image was made for; -1 so the first draw makes it.
    float m_discHue = -1.0f;
};

// Mappings between the unit disc and the square [-1, 1] x [-1, 1] (the
// concentric ones work on [0, 1] x [0, 1] as noted). The picker uses the
// first two with fixed parameters; the rest are kept beside them.
// With m = c + 2 and k = sqrt(2) m; c = 0 is the elliptical grid mapping.
// Points the mapping does not cover give NaN.
void ellipticalDiscToSquare(double u, double v, double c, double& x, double& y);
// The radial squash r / (b/2 r^2 + 1).
void ellipticalSquareToDisc(double x, double y, double b, double& u, double& v);
// Shirley-Chiu: the square [0, 1] x [0, 1] onto the unit disc.
void squareToConcentricDisk(float a, float b, double& u, double& v);
void discToSquare(float a, float b, double& x, double& y);
// Moves the point along its ray onto the square of half-width |(x, y)|.
void squareToDisc(double x, double y, double& a, double& b);
void concentricDiskToSquare(double u, double v, double& x, double& y);
// FG-squircular mappings, each the inverse of the other.
void fgsDiscToSquare(double u, double v, double& x, double& y);
void fgsSquareToDisc(double x, double y, double& u, double& v);
