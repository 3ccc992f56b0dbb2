#pragma once
// How the stage palettes show and choose a colour: the name of a model
// colour as "#rrggbb", the style sheet of a colour button, and the colour
// dialog behind a chooser that tests replace.

#include "UI/Palettes/QColorSwatchWidget.h"

#include <QColor>
#include <QString>

class QWidget;

namespace G3D {
class Color3;
}

namespace StageColorName {

// Each channel times 255, truncated toward zero, as "#" and six lower-case
// hex digits; "#000000" when any channel falls outside 0 to 255 (NaN
// included).
QString name(const G3D::Color3& color);

// The dialog's start colour: the same channels; invalid when any falls
// outside 0 to 255.
QColor initialColor(const G3D::Color3& color);

// The settings dialogs' swatch style sheet for the colour of that name.
QString buttonStyleSheet(const QString& colorName);

// The chooser has the colour swatches' shape: a start colour in, true and
// the chosen colour out. Without one set, a modal QColorDialog on parent runs.
using ColorChooser = QCurrentColorSwatchWidget::ColorChooser;
void setColorChooser(ColorChooser chooser);
bool choose(QWidget* parent, const QColor& initial, QColor& chosen);

} // namespace StageColorName
