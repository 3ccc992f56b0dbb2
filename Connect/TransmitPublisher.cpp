#include "Connect/TransmitPublisher.h"

#include "Core/Log.h"

#include <dns_sd.h>

#include <QSocketNotifier>
#include <QtEndian>

#include <cstdlib>

namespace {

void DNSSD_API registered(DNSServiceRef, DNSServiceFlags, DNSServiceErrorType error, const char* name, const char* type,
                          const char* domain, void* context) {
    auto* publisher = static_cast<TransmitPublisher*>(context);
    if (error != kDNSServiceErr_NoError) {
        logStream() << "T Failed to Publish Service: " << TransmitPublisher::kDomain << " "
                    << TransmitPublisher::kServiceType << " '' port " << publisher->port() << " error " << error
                    << "\n";
        emit publisher->notPublished(QString::number(error));
        return;
    }
    logStream() << "T Bonjour Service Published: domain: '" << (domain ? domain : "") << "' type: '"
                << (type ? type : "") << "' name: '" << (name ? name : "") << "' port: '" << publisher->port() << "'\n";
    emit publisher->published(QString::fromUtf8(domain ? domain : ""), QString::fromUtf8(type ? type : ""),
                              QString::fromUtf8(name ? name : ""), publisher->port());
}

} // namespace

TransmitPublisher::TransmitPublisher(QObject* parent) : QObject(parent) {}

TransmitPublisher::~TransmitPublisher() { stop(); }

bool TransmitPublisher::publish(uint16_t port) {
    stop();
    m_port = port;
    // The compatibility layer otherwise warns on every process that uses it.
    qputenv("AVAHI_COMPAT_NOWARN", "1");
    DNSServiceRef service = nullptr;
    const DNSServiceErrorType error = DNSServiceRegister(&service, 0, 0, "", kServiceType, kDomain, nullptr,
                                                         qToBigEndian(port), 0, nullptr, registered, this);
    if (error != kDNSServiceErr_NoError || !service) {
        logStream() << "T Failed to Publish Service: " << kDomain << " " << kServiceType << " '' port " << port
                    << " error " << error << "\n";
        emit notPublished(QString::number(error));
        return false;
    }
    m_service = service;
    const int fd = DNSServiceRefSockFD(service);
    if (fd >= 0) {
        m_notifier = new QSocketNotifier(qintptr(fd), QSocketNotifier::Read, this);
        connect(m_notifier, &QSocketNotifier::activated, this, &TransmitPublisher::readReply);
    }
    return true;
}

void TransmitPublisher::readReply() {
    if (!m_service)
        return;
    const DNSServiceErrorType error = DNSServiceProcessResult(static_cast<DNSServiceRef>(m_service));
    if (error != kDNSServiceErr_NoError) {
        // The daemon went away: stop watching a socket that will only keep
        // reporting the same failure.
        logStream() << "T Failed to Publish Service: " << kDomain << " " << kServiceType << " '' port " << m_port
                    << " error " << error << "\n";
        emit notPublished(QString::number(error));
        stop();
    }
}

void TransmitPublisher::stop() {
    delete m_notifier;
    m_notifier = nullptr;
    if (m_service)
        DNSServiceRefDeallocate(static_cast<DNSServiceRef>(m_service));
    m_service = nullptr;
}
