// The update check against a local HTTP server on 127.0.0.1: the query it
// sends (with the installation id only when usage sharing is allowed), and
// the replies it handles: a message shown once per id as plain text, empty
// and one-line replies and network errors showing nothing. No host
// configured, no request.

#include "TestWorkspaceWidget.h"

#include "Core/Log.h"
#include "UI/QVersionCheck.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QNetworkAccessManager>
#include <QRegularExpression>
#include <QSettings>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>

#include <sstream>

namespace QVersionCheckTestCases {

namespace {

// Answers every request with the same response, or closes the connection
// without one; remembers the request target of the last request.
class LocalServer : public QTcpServer {
public:
    LocalServer() {
        // Port 0 lets the system pick a free one, so test runs do not collide; base() reads the
        // real port back and is meaningful only while the server listens.
        listen(QHostAddress::LocalHost, 0);
        connect(this, &QTcpServer::newConnection, this, [this] {
            // One signal may stand for several waiting connections, so all of them are taken.
            while (QTcpSocket* socket = nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    // A request can arrive in pieces, so bytes are gathered until the blank line
                    // that ends the headers. The buffer is shared by all connections, which works
                    // because the tests send one request at a time.
                    m_request += socket->readAll();
                    if (!m_request.contains("\r\n\r\n"))
                        return;
                    // The second word of the request line: for "GET /a?b=1 HTTP/1.1" it is
                    // "/a?b=1". A line without one gives an empty target.
                    target = QString::fromLatin1(m_request.split(' ').value(1));
                    m_request.clear();
                    // With hangUp nothing is written and the connection just closes, which the
                    // client sees as a network error.
                    if (!hangUp)
                        socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nConnection: close\r\n"
                                      "Content-Length: " +
                                      QByteArray::number(body.size()) + "\r\n\r\n" + body);
                    // Closes only after the bytes still waiting have been sent, so the reply is
                    // not cut off.
                    socket->disconnectFromHost();
                });
                // The sockets are children of the server and would otherwise pile up until it is
                // destroyed.
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    QUrl base() const { return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(serverPort())); }

    QByteArray body;
    bool hangUp = false;
    QString target;

private:
    QByteArray m_request;
};

class QVersionCheckTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The installation id and the suppressed messages are kept in QSettings and would carry
        // over from one test to the next, so they are cleared here and again at the end.
        QSettings().clear();
        workspace = std::make_unique<TestWorkspaceWidget>(&window);
        // Stands in for the user: it notes what the box shows, sets the check box as tick says and
        // presses OK. The tick has to come before the button is returned, because the state is
        // read once the box has closed.
        workspace->setMessageBoxAnswerer([this](QMessageBox& box) -> QAbstractButton* {
            shown.push_back({box.windowTitle(), box.text(), box.textFormat(), box.icon(),
                             box.checkBox() ? box.checkBox()->text() : QString()});
            if (box.checkBox())
                box.checkBox()->setChecked(tick);
            return box.button(QMessageBox::Ok);
        });
        // The log goes through a global stream pointer; it is turned to a buffer that the tests
        // can search.
        previousOut = out;
        out = &log;
    }
    void TearDown() override {
        // Put back before the fixture goes, since the buffer is a member and the pointer would
        // otherwise be left dangling.
        out = previousOut;
        workspace.reset();
        QSettings().clear();
    }

    // Runs one check against the server and waits for its reply.
    std::unique_ptr<QVersionCheck> check(bool shareUsage = false) {
        // The constructor sends the request itself, so requestSent() can be asked right away. The
        // reply needs the event loop, which starts to run only in the wait, so the spy attached in
        // between does not miss it.
        auto versionCheck = std::make_unique<QVersionCheck>(server.base(), shareUsage);
        EXPECT_TRUE(versionCheck->requestSent());
        QSignalSpy finished(versionCheck->networkManager(), &QNetworkAccessManager::finished);
        EXPECT_TRUE(finished.wait(5000));
        // Handed to the caller so that its message can still be read; a caller that ignores it
        // destroys the check at once.
        return versionCheck;
    }

    // What a message box showed, copied out because the box itself does not last beyond the call.
    struct Shown {
        QString title;
        QString text;
        Qt::TextFormat format;
        QMessageBox::Icon icon;
        QString checkBox;
    };

    LocalServer server;
    QWorkspaceWindow window;
    std::unique_ptr<TestWorkspaceWidget> workspace;
    std::vector<Shown> shown;
    bool tick = false;
    std::ostringstream log;
    std::ostream* previousOut = nullptr;
};

} // namespace

TEST_F(QVersionCheckTest, TheQueryCarriesTheInstallationIdOnlyWhenSharingIsAllowed) {
    ASSERT_TRUE(server.isListening());
    server.body = "";
    // Without sharing goes first: the second round stores an id in the settings, after which the
    // check that none exists could no longer hold.
    for (bool share : {false, true}) {
        check(share);
        // The server sees only path and query, so a made-up host is put in front to let QUrl split
        // them.
        const QUrl sent(QStringLiteral("http://host") + server.target);
        EXPECT_EQ(sent.path(), "/getUpdateInfoString01.php");
        const QUrlQuery query(sent);
        QStringList keys;
        for (const auto& item : query.queryItems())
            keys << item.first;
        // Compared as a list, so the order counts too, and the id has to come last when it is
        // sent.
        QStringList expected = {"appType", "appVersion", "appBuildWidth", "osType", "osVersion", "osBuildWidth"};
        if (share)
            expected << "machineID";
        EXPECT_EQ(keys, expected) << share;
        EXPECT_EQ(query.queryItemValue("appType"), "1");
        EXPECT_TRUE(QRegularExpression("^\\d+_\\d+_\\d+$").match(query.queryItemValue("osVersion")).hasMatch());
        if (share) {
            const QString id = query.queryItemValue("machineID");
            // The id is 32 lowercase hex digits. It must equal the stored one and the one computed
            // again, so it cannot be a fresh value for each request.
            EXPECT_TRUE(QRegularExpression("^[0-9a-f]{32}$").match(id).hasMatch()) << id.toStdString();
            EXPECT_EQ(id, QSettings().value(QVersionCheck::kInstallationIdKey).toString()) << "kept for this installation";
            EXPECT_EQ(QVersionCheck::getHashedSaltedMachineID(), id) << "the same on every call";
        } else {
            EXPECT_FALSE(QSettings().contains(QVersionCheck::kInstallationIdKey)) << "no id is even made";
        }
    }
    EXPECT_TRUE(shown.empty());
}

TEST_F(QVersionCheckTest, AMessageIsShownAsPlainTextUntilTheUserSuppressesIt) {
    // The first line of a reply is the id of the message and the rest is its text, so "id-7" must
    // not appear in the box.
    server.body = "id-7\n<b>Version 2</b> is <a href=\"https://example.invalid\">here</a>";
    tick = false;
    check();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].title, "Quarvel: Update is Available.");
    EXPECT_EQ(shown[0].text, "<b>Version 2</b> is <a href=\"https://example.invalid\">here</a>");
    EXPECT_EQ(shown[0].format, Qt::PlainText) << "markup from the network is shown as text";
    EXPECT_EQ(shown[0].icon, QMessageBox::Information);
    EXPECT_EQ(shown[0].checkBox, "Do not show this message again.");
    // The key is made from the id with its line break still attached; leaving that out would give
    // another key and find nothing.
    const QString key = QVersionCheck::dontShowKey("id-7\n");
    EXPECT_EQ(QSettings().value(key).toBool(), false) << "closed unticked: shown again next time";

    // The message still appears this second time, because the tick takes effect only when the box
    // closes. The third check then leaves the count at 2.
    tick = true;
    check();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_TRUE(QSettings().value(key).toBool());

    check();
    EXPECT_EQ(shown.size(), 2u) << "suppressed for this id";
    // Suppression belongs to the id and not to the dialog, so a reply with another id is shown
    // although the last one was ticked away.
    server.body = "id-8\nAnother";
    check();
    EXPECT_EQ(shown.size(), 3u) << "a new id shows again";
}

TEST_F(QVersionCheckTest, TheReplyIdNamesOnlyAHashedSetting) {
    // A slash separates groups in a QSettings key, so an id used as it came could reach into other
    // settings. Hashed, even an empty id ends in 64 hex digits.
    for (const QString& id : {QStringLiteral("../App/installationID\n"), QStringLiteral("a/b\\c=d\n"), QString()}) {
        const QString key = QVersionCheck::dontShowKey(id);
        EXPECT_TRUE(QRegularExpression("^UI/DontShowDialog/UpdateMessage-[0-9a-f]{64}$").match(key).hasMatch())
            << key.toStdString();
    }
    // A fixed key would pass the pattern above, so two different ids must also give two different
    // keys.
    EXPECT_NE(QVersionCheck::dontShowKey("a\n"), QVersionCheck::dontShowKey("b\n"));
}

TEST_F(QVersionCheckTest, EmptyOneLineAndFailedRepliesShowNothing) {
    // Nothing at all, an id without a line break, an id with an empty message, and a connection
    // closed without a reply. The body of the last row is never sent; it would be a valid message
    // if it were.
    const struct {
        QByteArray body;
        bool hangUp;
        const char* logged;
    } rows[] = {
        {"", false, "GetUpdateStringDone: "},
        {"only-an-id", false, "GetUpdateStringDone:   only-an-id"},
        {"id\n", false, "GetUpdateStringDone:   id\n"},
        {"id\nunused", true, "Error Retrieving Quarvel Update Info: "},
    };
    for (const auto& r : rows) {
        // Empties the log for each row, or a line from an earlier row could satisfy the search.
        log.str("");
        server.body = r.body;
        server.hangUp = r.hangUp;
        const auto versionCheck = check();
        EXPECT_TRUE(shown.empty()) << r.body.toStdString();
        EXPECT_TRUE(versionCheck->message().isEmpty());
        EXPECT_NE(log.str().find(r.logged), std::string::npos) << log.str();
    }
}

TEST_F(QVersionCheckTest, NoHostNoRequest) {
    // The settings were cleared in SetUp, so no host is stored and the constructor has nowhere to
    // send to.
    EXPECT_FALSE(QVersionCheck().requestSent()) << "empty by default";
    // A stored host is not enough either: one with a space and a path is turned down before any
    // request.
    QSettings().setValue(QVersionCheck::kHostKey, "bad host/with path");
    EXPECT_FALSE(QVersionCheck().requestSent());
    // A plain host name becomes an https address, while a blank one gives an empty URL, the same
    // as having none.
    EXPECT_EQ(QVersionCheck::serviceBase("updates.example.invalid"), QUrl("https://updates.example.invalid"));
    EXPECT_TRUE(QVersionCheck::serviceBase(" ").isEmpty());
}

} // namespace QVersionCheckTestCases
