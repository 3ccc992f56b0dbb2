/*
 * Converts between a view's pan and scroll bar values, in canvas units: the view size is divided
 * by the zoom, which must not be zero.
 */
#include "UI/Workspaces/CanvasViewScrollMapping.h"

#include <algorithm>

namespace CanvasViewScrollMapping {

namespace {
float exteriorFactor(bool exteriorScroll) {
    return exteriorScroll ? 0.5f : 0.0f;
}
float pageSize(float viewSize, float zoom) {
    return viewSize * (1.0f / zoom);
}
} // namespace

Axis scrollAxis(float a, float viewSize, float zoom, float pan, bool exteriorScroll) {
    const float e = exteriorFactor(exteriorScroll);
    const float page = pageSize(viewSize, zoom);
    Axis axis;
    axis.minimum = int(0.0f - a * e * 0.5f);
    axis.maximum = int(a * e + (a - page));
    axis.pageStep = int(page);
    // For a = 1000, a view of 500, zoom 1 and pan 0, the value is 250, or 375 with exterior
    // scroll; panForValue() turns either back into 0. Truncation loses any fraction of the pan.
    axis.value = int(a * 0.25f * e + ((a * 0.5f + pan) * 2.0f - page) * 0.5f);
    return axis;
}

float panForValue(float a, float viewSize, float zoom, int value, bool exteriorScroll) {
    const float e = exteriorFactor(exteriorScroll);
    const float page = pageSize(viewSize, zoom);
    return a * (-0.25f) * e + ((a - page) * (-0.5f) + float(value));
}

Axis splitAxis(int projectPanelCount, int panelsShown, int splitOffset) {
    Axis axis;
    axis.minimum = 0;
    axis.maximum = std::max(0, projectPanelCount - panelsShown);
    axis.pageStep = 1;
    // The offset is passed on unclamped, even above the maximum.
    axis.value = splitOffset;
    return axis;
}

} // namespace CanvasViewScrollMapping
