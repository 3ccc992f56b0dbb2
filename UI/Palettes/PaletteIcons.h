#pragma once
// Icons of the palettes by resource name: on a display whose pixel ratio is
// above 1 the image of the same name with "@2x" appended, at ratio 2.

#include <QIcon>
#include <QString>

class QAbstractButton;
class QWidget;

namespace PaletteIcons {
QIcon icon(QWidget* owner, const QString& name);
void setIcon(QAbstractButton* button, QWidget* owner, const QString& name);
} // namespace PaletteIcons
