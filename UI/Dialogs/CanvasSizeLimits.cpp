/*
 * Checks panel sides and preview sides against one pair of limits and builds the refusal texts
 * from the same constants, so text and check agree.
 */
#include "UI/Dialogs/CanvasSizeLimits.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>

namespace CanvasSizeLimits {

bool acceptsSide(const QString& text, int* side) {
    bool ok = false;
    const int value = text.trimmed().toInt(&ok, 10);
    if (!ok || value < kMinimumSide || value > kMaximumSide)
        return false;
    // Written on success alone; a refused text leaves the caller's value as it was.
    if (side)
        *side = value;
    return true;
}

bool accepts(const QString& width, const QString& height) { return acceptsSide(width) && acceptsSide(height); }

QString refusal() {
    return QCoreApplication::translate("CanvasSizeLimits",
                                       "The panel width and height must each be a whole number from %1 to %2 pixels.")
        .arg(kMinimumSide)
        .arg(kMaximumSide);
}

bool acceptsPreviewSide(int previewLongSide) { return previewLongSide >= 1 && previewLongSide <= kMaximumSide; }

QString previewRefusal() {
    return QCoreApplication::translate("CanvasSizeLimits",
                                       "The Preview Resolution must give a preview from 1 to %1 pixels on its long side.")
        .arg(kMaximumSide);
}

double maximumPreviewSize(int canvasWidth, int canvasHeight, int unit, double formMaximum) {
    const int longSide = std::max(canvasWidth, canvasHeight);
    // Without a positive long side there is nothing to take a percentage of, and the division
    // below would fail.
    if (unit == 0 || longSide <= 0)
        return std::min(formMaximum, double(kMaximumSide));
    // Rounded down to stay within the limit: a long side of 3000 gives 273 percent, or 8190
    // pixels, where 274 would give 8220.
    return std::min(formMaximum, std::floor(double(kMaximumSide) * 100.0 / double(longSide)));
}

} // namespace CanvasSizeLimits
