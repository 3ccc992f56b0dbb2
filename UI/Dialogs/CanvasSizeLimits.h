#pragma once
// The canvas sizes a dialog may accept. Below the minimum a panel has no
// room for a stroke; above the maximum the full-size work of a panel (its
// preview at up to 100%, a flattened image for export, one GL texture of the
// preview) would need more memory than a machine holds: 8192 x 8192 RGBA is
// 256 MiB per full-size image, and 8192 is a texture size every GL 3.3
// driver in use today offers.

#include "Core/PanelSizeLimits.h"

#include <QString>

namespace CanvasSizeLimits {

constexpr int kMinimumSide = PanelSizeLimits::kMinimumSide;
constexpr int kMaximumSide = PanelSizeLimits::kMaximumSide;

// A width and height typed as decimal text, each within the limits.
bool acceptsSide(const QString& text, int* side = nullptr);
bool accepts(const QString& width, const QString& height);
// "The panel width and height must each be a whole number from 4 to 8192
// pixels."
QString refusal();

// The long side of a panel preview, in pixels, that the same limit allows.
bool acceptsPreviewSide(int previewLongSide);
QString previewRefusal();
// The largest preview size a project of that panel size may be given in the
// unit (0 pixels, else percent of the long side), no more than `formMaximum`.
double maximumPreviewSize(int canvasWidth, int canvasHeight, int unit, double formMaximum);

} // namespace CanvasSizeLimits
