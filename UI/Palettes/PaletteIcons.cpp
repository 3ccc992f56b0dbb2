/*
 * Loads the picture anew on each call, choosing its resource by the owner's pixel ratio; setIcon
 * hands that icon to a button, or loads nothing when the button is null.
 */
#include "UI/Palettes/PaletteIcons.h"

#include "UI/QCustomApplication.h"

#include <QAbstractButton>
#include <QPixmap>

QIcon PaletteIcons::icon(QWidget* owner, const QString& name) {
    QPixmap picture;
    if (QCustomApplication::devicePixelRatio(owner) > 1.0f) {
        picture.load(name + QStringLiteral("@2x"));
        picture.setDevicePixelRatio(2.0);
    } else {
        picture.load(name);
    }
    return QIcon(picture);
}

void PaletteIcons::setIcon(QAbstractButton* button, QWidget* owner, const QString& name) {
    if (button)
        button->setIcon(icon(owner, name));
}
