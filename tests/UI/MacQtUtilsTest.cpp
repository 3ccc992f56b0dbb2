// Showing a file in the desktop's file manager: the freedesktop request on a
// session bus of the test's own, answered by a file manager double.

#include "UI/MacQtUtils.h"

#include "tests/UI/TestWorkspaceWidget.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDBusConnection>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>

namespace MacQtUtilsTestCases {

class FileManagerDouble : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")
public:
    QStringList shown;
    QString startupId;
    int calls = 0;

public slots:
    void ShowItems(const QStringList& uris, const QString& id)
    {
        shown = uris;
        startupId = id;
        ++calls;
    }
};

namespace {

class PrivateBus {
public:
    ~PrivateBus()
    {
        QDBusConnection::disconnectFromBus("quarvel-test-manager");
        QDBusConnection::disconnectFromBus("quarvel-test-program");
        m_daemon.kill();
        m_daemon.waitForFinished(2000);
    }

    QString start()
    {
        m_daemon.start("dbus-daemon", {"--session", "--nofork", "--print-address=1"});
        if (!m_daemon.waitForStarted(10000))
            return QString();
        QByteArray address;
        QElapsedTimer clock;
        clock.start();
        while (!address.contains('\n') && clock.elapsed() < 10000) {
            m_daemon.waitForReadyRead(200);
            address += m_daemon.readAllStandardOutput();
        }
        return QString::fromUtf8(address).trimmed();
    }

private:
    QProcess m_daemon;
};

} // namespace

TEST(MacQtUtilsTest, ShowInFileManagerAsksTheFileManagerToShowTheItemItself)
{
    if (QStandardPaths::findExecutable("dbus-daemon").isEmpty())
        GTEST_SKIP() << "dbus-daemon is not installed (scripts/install-deps installs it)";
    PrivateBus bus;
    const QString address = bus.start();
    ASSERT_FALSE(address.isEmpty()) << "the test's session bus did not start";

    QDBusConnection manager = QDBusConnection::connectToBus(address, "quarvel-test-manager");
    ASSERT_TRUE(manager.isConnected());
    FileManagerDouble fileManager;
    ASSERT_TRUE(manager.registerObject("/org/freedesktop/FileManager1", &fileManager,
                                       QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(manager.registerService("org.freedesktop.FileManager1"));

    QTemporaryDir folder;
    const QString item = folder.path() + "/Panel 1 #2.zqn";
    QFile(item).open(QIODevice::WriteOnly);
    QDBusConnection program = QDBusConnection::connectToBus(address, "quarvel-test-program");
    ASSERT_TRUE(program.isConnected());
    MacQtUtils::highlightInFileManager(item.toStdString(), program);

    QElapsedTimer clock;
    clock.start();
    while (fileManager.calls == 0 && clock.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    ASSERT_EQ(fileManager.calls, 1);
    // The item's own address, not its folder's; characters a path may hold
    // are percent-encoded as file URLs are.
    EXPECT_EQ(fileManager.shown, QStringList{QString::fromLatin1(QUrl::fromLocalFile(item).toEncoded())});
    EXPECT_TRUE(fileManager.shown.value(0).endsWith("/Panel%201%20%232.zqn")) << fileManager.shown.value(0).toStdString();
    EXPECT_TRUE(fileManager.startupId.isEmpty());
}

// Takes what the desktop's opener is given, as a desktop that opens folders.
class FolderOpenerDouble : public QObject {
    Q_OBJECT
public:
    FolderOpenerDouble() { QDesktopServices::setUrlHandler("file", this, "open"); }
    ~FolderOpenerDouble() override { QDesktopServices::unsetUrlHandler("file"); }
    QList<QUrl> opened;

public slots:
    void open(const QUrl& url) { opened << url; }
};

// Without a file manager on the bus the folder goes to the desktop's opener;
// on a desktop with no opener at all the user is told where the folder is.
TEST(MacQtUtilsTest, WithoutAFileManagerTheOpenerShowsTheFolderOrTheUserIsToldItsPath)
{
    QTemporaryDir folder;
    const QString item = folder.path() + "/Shot 1.png";
    QFile(item).open(QIODevice::WriteOnly);
    const QDBusConnection noBus(QStringLiteral("none"));
    QWorkspaceWindow window;
    TestWorkspaceWidget workspace(&window);
    {
        FolderOpenerDouble opener;
        MacQtUtils::highlightInFileManager(item.toStdString(), noBus);
        ASSERT_EQ(opener.opened.size(), 1);
        EXPECT_EQ(opener.opened[0].toLocalFile(), folder.path());
        EXPECT_TRUE(workspace.boxes.empty());
    }
    // No launcher can be found on an empty search path.
    QTemporaryDir nothing;
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", nothing.path().toLocal8Bit());
    MacQtUtils::highlightInFileManager(item.toStdString(), noBus);
    qputenv("PATH", path);
    ASSERT_EQ(workspace.boxes.size(), 1u);
    EXPECT_TRUE(workspace.boxes[0].text.contains(folder.path())) << workspace.boxes[0].text.toStdString();
}

} // namespace MacQtUtilsTestCases

#include "MacQtUtilsTest.moc"
