#pragma once
// Announces the companion link on the local network as the Bonjour service
// "_quarvelConnect._tcp." in "local.", through Avahi's dns_sd compatibility
// library. The daemon's replies are read on the main thread when its socket
// has data. Without a running daemon the link still serves on its port; the
// failure is logged once.

#include <QObject>
#include <QString>

#include <cstdint>

class QSocketNotifier;

class TransmitPublisher : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kServiceType = "_quarvelConnect._tcp.";
    static constexpr const char* kDomain = "local.";

    explicit TransmitPublisher(QObject* parent = nullptr);
    // Withdraws the service.
    ~TransmitPublisher() override;

    // False, after logging "T Failed to Publish Service: ...", when the
    // registration cannot be sent.
    bool publish(uint16_t port);

signals:
    // The daemon confirmed the service under that name.
    void published(const QString& domain, const QString& type, const QString& name, int port);
    void notPublished(const QString& error);

private:
    void readReply();
    void stop();

    void* m_service = nullptr;
    QSocketNotifier* m_notifier = nullptr;

public:
    // The port being announced (read by the daemon's reply).
    uint16_t port() const { return m_port; }

private:
    uint16_t m_port = 0;
};
