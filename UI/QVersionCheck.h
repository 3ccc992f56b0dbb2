#pragma once
// Asks the update service once per start whether there is news for this
// version and shows the answer, unless the user asked not to see that
// message again. The service's host is a setting, empty unless configured,
// and then no request is made at all. The request carries no machine
// identifier unless the user allows usage sharing, and then only a random
// id made once for this installation; the reply is untrusted text: its
// message is shown as plain text and its id only ever enters a settings key
// hashed. Network and TLS failures are logged, never shown.
//
// Main thread only.

#include <QObject>
#include <QString>
#include <QUrl>
#include <QUrlQuery>

class QNetworkAccessManager;
class QNetworkReply;

class QVersionCheck : public QObject {
    Q_OBJECT
public:
    // The service's host name (HTTPS); empty or absent: no request.
    static constexpr const char* kHostKey = "App/updateCheckHost";
    // The random per-installation id sent when usage sharing is allowed.
    static constexpr const char* kInstallationIdKey = "App/installationID";
    // The usage-sharing preference as the settings file keeps it.
    static constexpr const char* kShareUsageKey = "Preferences/General/privacyShareUsage";
    static constexpr const char* kServicePath = "/getUpdateInfoString01.php";
    static constexpr const char* kDontShowGroup = "UI/DontShowDialog/";

    // The service at the host of the setting, sharing the id as the stored
    // preference says.
    QVersionCheck();
    // The service at base (scheme, host and port); an empty base sends
    // nothing.
    QVersionCheck(const QUrl& base, bool shareUsage);
    ~QVersionCheck() override;

    // The installation's random id (32 lowercase hexadecimal digits), made
    // and stored on first use. Never derived from the hardware.
    static QString getHashedSaltedMachineID();
    // The kernel's major, minor and maintenance numbers joined by "_".
    static QString getOSVersion();
    // "https://" + host, or an empty address for an empty or malformed host.
    static QUrl serviceBase(const QString& host);
    static QUrlQuery updateQuery(bool shareUsage);
    // The setting that suppresses the message of a reply id.
    static QString dontShowKey(const QString& id);

    bool requestSent() const { return m_requestSent; }
    QNetworkAccessManager* networkManager() const { return m_manager; }
    const QString& messageId() const { return m_messageId; }
    const QString& message() const { return m_message; }

public slots:
    void replyFinishedUpdateInfo(QNetworkReply* reply);

private:
    void send(const QUrl& base, bool shareUsage);

    QNetworkAccessManager* m_manager = nullptr;
    bool m_requestSent = false;
    QString m_messageId;
    QString m_message;
};
