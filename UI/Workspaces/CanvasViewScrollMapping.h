#pragma once
// The canvas view's scroll bars against its pan: the range, page step and
// position of one scroll bar for a pan along one axis, and the pan that a
// scroll bar position gives back (the inverse formula). Single-precision
// arithmetic, conversions to int truncate toward zero.

namespace CanvasViewScrollMapping {

struct Axis {
    int minimum = 0;
    int maximum = 0;
    int pageStep = 0;
    int value = 0;
};

// alignedSize: the rotated canvas's extent along the axis; viewSize: the
// view's size along it; exteriorScroll lets the pan run past the canvas edges.
Axis scrollAxis(float alignedSize, float viewSize, float zoom, float pan, bool exteriorScroll);
float panForValue(float alignedSize, float viewSize, float zoom, int value, bool exteriorScroll);

// The split grid's vertical scroll bar: 0 .. panels - shown (0 when fewer), at
// the offset.
Axis splitAxis(int projectPanelCount, int panelsShown, int splitOffset);

} // namespace CanvasViewScrollMapping
