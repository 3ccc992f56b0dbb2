#pragma once
// The header picture of the dialogs' title strip and the "@2x" icons, chosen
// by the device pixel ratio of the dialog's screen.

#include <QString>

class QAbstractButton;
class QLabel;

namespace DialogPictures {

// The header picture for a ratio, with the ratio to give it: exactly 1.25
// and 1.5 have their own, anything else above 1 the "@2x" one; empty at 1
// or below, where the form's own picture stays.
QString headerPictureName(float ratio, double& pictureRatio);
void setHeaderPicture(QLabel* label, float ratio);
// Above 1, the icon's "@2x" file at picture ratio 2.
void setIcon(QAbstractButton* button, const QString& name, float ratio);

} // namespace DialogPictures
