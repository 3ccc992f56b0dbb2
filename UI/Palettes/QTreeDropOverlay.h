#pragma once
// The drop marker that a palette tree shows over its viewport while a drag
// it accepts hovers: a filled rounded rectangle over one row, or a frame
// around the whole list. It never takes mouse input from the list below.

#include <QRect>
#include <QWidget>

#include <array>

class QTreeDropOverlay : public QWidget {
public:
    explicit QTreeDropOverlay(QWidget* viewport);

    // True paints a frame around the whole marker, false a filled rounded
    // rectangle.
    bool frameMode = false;

    // The four bars of the frame for a marker of width x height pixels: top,
    // bottom, left, right. The bottom bar ends one row above the last so the
    // side bars close the frame.
    static std::array<QRect, 4> frameRects(int width, int height);
    // The highlight colour with the marker's translucency.
    static QColor markerColor();

protected:
    void paintEvent(QPaintEvent* event) override;
};
