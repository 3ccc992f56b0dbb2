#include "UI/MacQtUtils.h"

#include "Base/MacUtils.h"
#include "Core/Log.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPalette>
#include <QScreen>
#include <QUrl>

void MacQtUtils::getResourcePath(std::string& out) {
    out = MacUtils::getResourcePath();
}

void MacQtUtils::buildVersion(std::string& out) {
    const QString version = QCoreApplication::applicationVersion();
    out = version.isEmpty() ? std::string("0") : version.toStdString();
}

int MacQtUtils::buildNumber() {
    std::string version;
    buildVersion(version);
    const QStringList parts = QString::fromStdString(version).split(QLatin1Char('.'));
    bool ok = false;
    const int number = parts.isEmpty() ? 0 : parts.last().toInt(&ok);
    return ok ? number : 0;
}

bool MacQtUtils::isMousePressedLeft() {
    return QGuiApplication::mouseButtons() & Qt::LeftButton;
}

void MacQtUtils::highlightInFinder(const std::string& path) {
    logStream() << "MacQtUtils::highlightInFinder: \"" << path << "\"\n";
    // The desktop's file browser opens the folder; selecting the item in it
    // has no portable request.
    const QString folder = QFileInfo(QString::fromStdString(path)).absolutePath();
    QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}

bool MacQtUtils::cursorHiDpiScale() {
    for (QScreen* screen : QGuiApplication::screens()) {
        const double ratio = screen->devicePixelRatio();
        logStream() << "backingScaleFactor " << ratio << "\n";
        if (ratio > 1.01)
            return true;
    }
    return false;
}

bool MacQtUtils::systemHighlightColor(QColor& color) {
    if (!qGuiApp)
        return false;
    const QColor highlight = QGuiApplication::palette().color(QPalette::Active, QPalette::Highlight);
    if (!highlight.isValid())
        return false;
    color.setRgbF(highlight.redF(), highlight.greenF(), highlight.blueF(), color.alphaF());
    return true;
}
