#include "UI/QVersionCheck.h"

#include "Core/Log.h"
#include "UI/MacQtUtils.h"
#include "UI/QCustomApplication.h"
#include "UI/QtUtils.h"
#include "UI/UpdateReply.h"

#include <QCheckBox>
#include <QCryptographicHash>
#include <QMessageBox>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QSettings>
#include <QUuid>

#if QT_CONFIG(ssl)
#include <QSslConfiguration>
#endif

#include <sys/utsname.h>

QVersionCheck::QVersionCheck() : QVersionCheck(QUrl(), false) {
    QSettings settings;
    send(serviceBase(settings.value(kHostKey).toString()), settings.value(kShareUsageKey, false).toBool());
}

QVersionCheck::QVersionCheck(const QUrl& base, bool shareUsage) : QObject(nullptr) {
    m_manager = new QNetworkAccessManager(this);
    connect(m_manager, &QNetworkAccessManager::finished, this, &QVersionCheck::replyFinishedUpdateInfo);
    send(base, shareUsage);
}

QVersionCheck::~QVersionCheck() = default;

QString QVersionCheck::getHashedSaltedMachineID() {
    QSettings settings;
    static const QRegularExpression valid(QStringLiteral("^[0-9a-f]{32}$"));
    QString id = settings.value(kInstallationIdKey).toString();
    if (!valid.match(id).hasMatch()) {
        id = QUuid::createUuid().toString(QUuid::Id128);
        settings.setValue(kInstallationIdKey, id);
    }
    return id;
}

QString QVersionCheck::getOSVersion() {
    int numbers[3] = {0, 0, 0};
    utsname name{};
    if (uname(&name) == 0) {
        // "6.1.0-18-amd64": the leading dotted numbers.
        const QStringList parts = QString::fromLatin1(name.release).split(QLatin1Char('.'));
        for (int i = 0; i < 3 && i < parts.size(); ++i) {
            static const QRegularExpression digits(QStringLiteral("^\\d+"));
            numbers[i] = digits.match(parts[i]).captured(0).toInt();
        }
    }
    return QStringLiteral("%1_%2_%3").arg(numbers[0]).arg(numbers[1]).arg(numbers[2]);
}

QUrl QVersionCheck::serviceBase(const QString& host) {
    if (host.trimmed().isEmpty())
        return QUrl();
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setHost(host.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return QUrl();
    return url;
}

QUrlQuery QVersionCheck::updateQuery(bool shareUsage) {
    std::string version;
    MacQtUtils::buildVersion(version);
    utsname name{};
    const bool wide = uname(&name) == 0 && std::string(name.machine) == "x86_64";
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("appType"), QStringLiteral("1"));
    query.addQueryItem(QStringLiteral("appVersion"), QString::fromStdString(version));
    query.addQueryItem(QStringLiteral("appBuildWidth"), QStringLiteral("64"));
    query.addQueryItem(QStringLiteral("osType"), QStringLiteral("1"));
    query.addQueryItem(QStringLiteral("osVersion"), getOSVersion());
    query.addQueryItem(QStringLiteral("osBuildWidth"), wide ? QStringLiteral("64") : QStringLiteral("32"));
    if (shareUsage)
        query.addQueryItem(QStringLiteral("machineID"), getHashedSaltedMachineID());
    return query;
}

QString QVersionCheck::dontShowKey(const QString& id) {
    // The id comes from the network: hashed, it can name no other setting.
    const QByteArray digest = QCryptographicHash::hash(id.toUtf8(), QCryptographicHash::Sha256).toHex();
    return QLatin1String(kDontShowGroup) + QStringLiteral("UpdateMessage-") + QString::fromLatin1(digest);
}

void QVersionCheck::send(const QUrl& base, bool shareUsage) {
    if (base.isEmpty() || !base.isValid() || base.host().isEmpty())
        return;
    QUrl url = base;
    url.setPath(QLatin1String(kServicePath));
    url.setQuery(updateQuery(shareUsage));
    logStream() << "\n\n" << url.toString().toStdString() << "\n\n";
    QNetworkRequest request(url);
#if QT_CONFIG(ssl)
    request.setSslConfiguration(QSslConfiguration::defaultConfiguration());
#endif
    m_manager->get(request);
    m_requestSent = true;
}

void QVersionCheck::replyFinishedUpdateInfo(QNetworkReply* reply) {
    if (!reply)
        return;
    reply->deleteLater();
    if (reply->error() != QNetworkReply::NoError) {
        logStream() << "Error Retrieving Quarvel Update Info: " << reply->errorString().toStdString() << "\n";
        return;
    }
    UpdateReply::Parsed parsed = UpdateReply::parse(reply->read(UpdateReply::kMaxBytes));
    m_messageId = std::move(parsed.id);
    m_message = std::move(parsed.message);
    logStream() << "GetUpdateStringDone: " << "  " << m_messageId.toStdString() << m_message.toStdString() << "\n";
    if (m_message.isEmpty() || !g_customApplication)
        return;
    const QString key = dontShowKey(m_messageId);
    if (QSettings().value(key, false).toBool())
        return;

    QMessageBox box(QMessageBox::Information, g_customApplication->appName() + tr(": Update is Available."),
                    QString(), QMessageBox::Ok, nullptr);
    // Whatever the service sends is shown as it reads, never as markup.
    box.setTextFormat(Qt::PlainText);
    box.setText(m_message);
    box.setDefaultButton(QMessageBox::Ok);
    auto* dontShow = new QCheckBox(tr("Do not show this message again."), &box);
    box.setCheckBox(dontShow);
    QtUtils::addWidthSpacer(box, 400);
    g_customApplication->runMessageBox(box);
    QSettings().setValue(key, dontShow->isChecked());
}
