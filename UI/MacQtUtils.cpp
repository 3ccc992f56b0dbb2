#include "UI/MacQtUtils.h"

#include "Base/MacUtils.h"
#include "Core/Log.h"
#include "UI/QCustomApplication.h"
#include "UI/Workspaces/QWorkspaceWidget.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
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
    highlightInFileManager(path, QDBusConnection::sessionBus());
}

namespace {

// Said when nothing on the desktop could show the folder, with its path so
// the user can go there.
void tellFolderNotShown(const QString& folder) {
    logStream() << "MacQtUtils::highlightInFinder: nothing could open \"" << folder.toStdString() << "\"\n";
    QWorkspaceWidget* workspace = g_customApplication ? g_customApplication->currentWorkSpaceWidget() : nullptr;
    if (workspace)
        workspace->showMsgBox(WorkspaceMsgBoxWarning, "Show in File Manager",
                              "No file manager could be opened on this desktop. The folder is:\n\n" +
                                  folder.toStdString());
}

// Opens the folder with the desktop's opener (Qt's, which starts xdg-open
// or the desktop's own launcher); when there is none, the user is told.
void openFolder(const QString& folder) {
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(folder)))
        tellFolderNotShown(folder);
}

} // namespace

void MacQtUtils::highlightInFileManager(const std::string& path, const QDBusConnection& bus) {
    logStream() << "MacQtUtils::highlightInFinder: \"" << path << "\"\n";
    const QFileInfo item(QString::fromStdString(path));
    const QString folder = item.absolutePath();
    // The freedesktop file manager interface opens the folder with the item
    // selected; without a file manager that offers it, the folder opens.
    if (!bus.isConnected()) {
        openFolder(folder);
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.FileManager1"),
                                                       QStringLiteral("/org/freedesktop/FileManager1"),
                                                       QStringLiteral("org.freedesktop.FileManager1"),
                                                       QStringLiteral("ShowItems"));
    call << QStringList{QString::fromLatin1(QUrl::fromLocalFile(item.absoluteFilePath()).toEncoded())} << QString();
    // Asynchronous: a file manager that is slow to start never holds the window.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, 5000));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, [folder](QDBusPendingCallWatcher* done) {
        if (done->isError()) {
            logStream() << "MacQtUtils::highlightInFinder: no file manager showed the item ("
                        << done->error().message().toStdString() << "): opening its folder\n";
            openFolder(folder);
        }
        done->deleteLater();
    });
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
