/*
 * Turns model colours into Qt colours, hex names and button styles, and asks the user for a new
 * colour. The name and initialColor functions share colorBytes, so one channel out of range makes
 * the whole colour fall back, to black in the first and to an invalid QColor in the second.
 */
#include "UI/Palettes/StageColorName.h"

#include "Base/Color3.h"
#include "UI/Dialogs/SettingsSwatch.h"

#include <QColorDialog>

namespace {

// False when the truncated channel would fall outside 0 to 255; compared
// before the conversion so that NaN and huge values never reach the cast.
bool channelByte(float channel, int& out) {
    const float scaled = channel * 255.0f;
    // The open limits match truncation toward zero: -0.5 becomes 0 and 255.255 becomes 255, while
    // 256.02 is refused.
    if (!(scaled > -1.0f && scaled < 256.0f))
        return false;
    out = static_cast<int>(scaled);
    return out >= 0 && out <= 255;
}

bool colorBytes(const G3D::Color3& color, int& r, int& g, int& b) {
    // Stops at the first bad channel and leaves the later outputs unset, so callers use none of
    // them on false.
    return channelByte(color.r, r) && channelByte(color.g, g) && channelByte(color.b, b);
}

StageColorName::ColorChooser& chooser() {
    // Built on first use, so setting a chooser doesn't depend on the order of static
    // initialisation.
    static StageColorName::ColorChooser current;
    return current;
}

} // namespace

namespace StageColorName {

QString name(const G3D::Color3& color) {
    int r = 0, g = 0, b = 0;
    if (!colorBytes(color, r, g, b))
        return QStringLiteral("#000000");
    return QStringLiteral("#%1%2%3")
        .arg(r, 2, 16, QLatin1Char('0'))
        .arg(g, 2, 16, QLatin1Char('0'))
        .arg(b, 2, 16, QLatin1Char('0'));
}

QColor initialColor(const G3D::Color3& color) {
    int r = 0, g = 0, b = 0;
    if (!colorBytes(color, r, g, b))
        return QColor();
    return QColor(r, g, b);
}

QString buttonStyleSheet(const QString& colorName) {
    return SettingsSwatch::styleSheet(colorName);
}

void setColorChooser(ColorChooser replacement) { chooser() = std::move(replacement); }

bool choose(QWidget* parent, const QColor& initial, QColor& chosen) {
    if (chooser())
        return chooser()(initial, chosen);
    QColorDialog dialog(initial, parent);
    // On cancel, chosen keeps the value the caller gave it.
    if (dialog.exec() != QDialog::Accepted)
        return false;
    chosen = dialog.currentColor();
    return true;
}

} // namespace StageColorName
