/*
 * Replaces dialog pictures with denser ones on screens above ratio 1 and otherwise leaves what is
 * already set.
 */
#include "UI/Dialogs/DialogPictures.h"

#include <QAbstractButton>
#include <QIcon>
#include <QLabel>
#include <QPixmap>

namespace DialogPictures {

QString headerPictureName(float ratio, double& pictureRatio) {
    if (ratio == 1.25f) {
        pictureRatio = 1.25;
        return QStringLiteral(":/Media/SmallTitle@1_25x");
    }
    if (ratio == 1.5f) {
        pictureRatio = 1.5;
        return QStringLiteral(":/Media/SmallTitle@1_5x");
    }
    // Ratios such as 1.75 or 3 end here, since 1.25 and 1.5 were taken above.
    if (ratio > 1.0f) {
        pictureRatio = 2.0;
        return QStringLiteral(":/Media/SmallTitle@2x");
    }
    pictureRatio = 1.0;
    return QString();
}

void setHeaderPicture(QLabel* label, float ratio) {
    double pictureRatio = 1.0;
    const QString name = headerPictureName(ratio, pictureRatio);
    if (name.isEmpty())
        return;
    QPixmap picture(name);
    // Without the ratio the label would show the picture at its full pixel count, too large for
    // the strip.
    picture.setDevicePixelRatio(pictureRatio);
    label->setPixmap(picture);
}

void setIcon(QAbstractButton* button, const QString& name, float ratio) {
    if (!(ratio > 1.0f))
        return;
    QPixmap picture(name + QStringLiteral("@2x"));
    picture.setDevicePixelRatio(2.0);
    button->setIcon(QIcon(picture));
}

} // namespace DialogPictures
