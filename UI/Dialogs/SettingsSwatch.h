#pragma once
// The colour swatch of the small settings dialogs: a tool button painted in
// its colour by a style sheet, and the colour dialog that changes it.

#include <QColor>
#include <QString>

class QAbstractButton;
class QWidget;

namespace G3D {
class Color3;
}

namespace SettingsSwatch {

// Each channel times 255, truncated; invalid when one falls outside 0..255
// (NaN too), which a swatch shows as black.
QColor colourOf(const G3D::Color3& colour);

// The swatch's style sheet with the given corner radius in pixels, for a
// colour or a colour's #rrggbb name.
QString styleSheet(const G3D::Color3& colour, int radius = 1);
QString styleSheet(const QString& colourName, int radius = 1);

void paint(QAbstractButton* swatch, const G3D::Color3& colour, int radius = 1);

// Runs the colour dialog on the colour, through the current workspace's
// dialog seam when there is one. Only on acceptance is the colour replaced,
// by the chosen 8-bit channels / 255, and true returned.
bool pick(QWidget* parent, G3D::Color3& colour);

} // namespace SettingsSwatch
