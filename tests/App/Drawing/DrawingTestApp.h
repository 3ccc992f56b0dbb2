#pragma once
// What the drawer tests share: a QGuiApplication for fonts and painting
// (made once, on the same platform the GL tests of this executable pick, and
// left alive to the end of the process) and small pixel probes.

#include <QColor>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cstdlib>

namespace DrawingTest {

inline void ensureGuiApplication() {
    if (QGuiApplication::instance())
        return;
    static int argc = 3;
    static char arg0[] = "QuarvelAppTests";
    static char arg1[] = "-platform";
    static char xcb[] = "xcb";
    static char offscreen[] = "offscreen";
    const char* display = std::getenv("DISPLAY");
    static char* argv[] = {arg0, arg1, (display && *display) ? xcb : offscreen, nullptr};
    new QGuiApplication(argc, argv);
}

// A premultiplied RGBA surface filled with one colour.
inline QImage surface(int width, int height, QRgb fill = 0x00000000) {
    QImage image(width, height, QImage::Format_RGBA8888_Premultiplied);
    image.fill(QColor::fromRgba(fill));
    return image;
}

inline QRgb at(const QImage& image, int x, int y) {
    return image.pixel(x, y);
}

// Whether any pixel of the rectangle differs from the colour.
inline bool anyPixelDiffers(const QImage& image, int x0, int y0, int x1, int y1, QRgb colour) {
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (x >= 0 && y >= 0 && x < image.width() && y < image.height() && image.pixel(x, y) != colour)
                return true;
    return false;
}

} // namespace DrawingTest
