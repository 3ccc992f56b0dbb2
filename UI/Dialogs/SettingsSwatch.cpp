#include "UI/Dialogs/SettingsSwatch.h"

#include "Base/Color3.h"
#include "UI/QCustomApplication.h"
#include "UI/Workspaces/QWorkspaceWidget.h"

#include <QAbstractButton>
#include <QColorDialog>

namespace SettingsSwatch {

namespace {

int byteOf(float channel) {
    const double scaled = double(channel) * 255.0;
    if (!(scaled > -1.0 && scaled < 256.0))
        return -1;
    return int(scaled);
}

} // namespace

QColor colourOf(const G3D::Color3& colour) {
    const int r = byteOf(colour.r);
    const int g = byteOf(colour.g);
    const int b = byteOf(colour.b);
    if (r < 0 || g < 0 || b < 0)
        return QColor();
    return QColor(r, g, b);
}

QString styleSheet(const QString& colourName, int radius) {
    // The colour sits inside a ring of the dialog's own background and a
    // grey frame: a light colour reads as a swatch, not as an empty field.
    return QStringLiteral("QToolButton { border: 1px solid #808080; border-radius: %1px; padding: 2px; "
                          "background-color : %2; background-clip: content; }")
        .arg(radius)
        .arg(colourName);
}

QString styleSheet(const G3D::Color3& colour, int radius) {
    // An invalid QColor names itself "#000000".
    return styleSheet(colourOf(colour).name(), radius);
}

void paint(QAbstractButton* swatch, const G3D::Color3& colour, int radius) {
    swatch->setStyleSheet(styleSheet(colour, radius));
}

bool pick(QWidget* parent, G3D::Color3& colour) {
    QColorDialog dialog(colourOf(colour), parent);
    QWorkspaceWidget* workspace = g_customApplication ? g_customApplication->currentWorkSpaceWidget() : nullptr;
    const int result = workspace ? workspace->runDialog(dialog) : dialog.exec();
    if (result != QDialog::Accepted)
        return false;
    const QColor chosen = dialog.currentColor();
    colour = G3D::Color3(float(chosen.red()) / 255.0f, float(chosen.green()) / 255.0f, float(chosen.blue()) / 255.0f);
    return true;
}

} // namespace SettingsSwatch
