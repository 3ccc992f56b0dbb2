#include "Connect/TransmitController.h"

#include "Connect/TransmitPublisher.h"
#include "Core/Log.h"
#include "Core/SimpleImage.h"
#include "Core/StageEntryCamera.h"

#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <turbojpeg.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace {

// The quarter turn between the device's camera axis and the stage camera's,
// as the device app expects it.
constexpr float kQuarterTurn = 1.5707964f;

// One address per device, whether it came over IPv4 or as an IPv4-mapped
// IPv6 address of a dual-stack server.
QString deviceAddress(const QHostAddress& address) {
    bool ipv4 = false;
    const quint32 v4 = address.toIPv4Address(&ipv4);
    return ipv4 ? QHostAddress(v4).toString() : address.toString();
}

std::string peerText(const QTcpSocket* socket) {
    return deviceAddress(socket->peerAddress()).toStdString() + ":" + std::to_string(socket->peerPort());
}

} // namespace

TransmitController::TransmitController(Services services, QObject* parent)
    : QObject(parent), m_services(std::move(services)) {}

TransmitController::~TransmitController() {
    m_publisher.reset();
    // Nobody is asked about while the link ends; an open question is closed.
    m_toAsk.clear();
    if (!m_asking.isEmpty()) {
        const QString device = m_asking;
        m_asking.clear();
        if (m_services.withdrawQuestion)
            m_services.withdrawQuestion(device);
    }
    while (!m_connections.empty())
        closeConnection(m_connections.back()->socket, "the link ends");
    if (m_server)
        m_server->close();
    if (m_jpegHandle)
        tjDestroy(static_cast<tjhandle>(m_jpegHandle));
}

void TransmitController::setListenAddress(const QHostAddress& address, quint16 port) {
    m_listenAddress = address;
    m_listenPort = port;
}

bool TransmitController::transmit() {
    if (m_server)
        return m_server->isListening();
    if (!m_jpegHandle)
        m_jpegHandle = tjInitCompress();
    m_cameraActive = false;
    m_server = new QTcpServer(this);
    // Connections beyond the cap are refused as they come; Qt's own backlog
    // holds the ones not yet taken.
    m_server->setMaxPendingConnections(std::max(1, m_maxConnections));
    connect(m_server, &QTcpServer::newConnection, this, &TransmitController::acceptConnections);
    if (!m_server->listen(m_listenAddress, m_listenPort)) {
        logStream() << "T Error in " << m_server->errorString().toStdString() << "\n";
        return false;
    }
    if (m_publish) {
        m_publisher = std::make_unique<TransmitPublisher>();
        if (m_services.published)
            connect(m_publisher.get(), &TransmitPublisher::published, this,
                    [this](const QString& domain, const QString& type, const QString& name, int port) {
                        m_services.published(domain, type, name, port);
                    });
        m_publisher->publish(m_server->serverPort());
    }
    return true;
}

bool TransmitController::listening() const { return m_server && m_server->isListening(); }

quint16 TransmitController::port() const { return m_server ? m_server->serverPort() : 0; }

int TransmitController::unconfirmedCount() const {
    return int(std::count_if(m_connections.begin(), m_connections.end(),
                             [](const std::unique_ptr<Connection>& c) { return !c->allowed; }));
}

qint64 TransmitController::unconfirmedBytes() const {
    qint64 bytes = 0;
    for (const std::unique_ptr<Connection>& c : m_connections)
        if (!c->allowed)
            bytes += c->socket->bytesAvailable();
    return bytes;
}

G3D::Vector3 TransmitController::devicePosition() const {
    const G3D::Vector4 position = m_cameraMatrix.column(3);
    return G3D::Vector3(position.x, position.y, position.z) * 100.0f;
}

TransmitController::Connection* TransmitController::find(QTcpSocket* socket) {
    for (const std::unique_ptr<Connection>& c : m_connections)
        if (c->socket == socket)
            return c.get();
    return nullptr;
}

void TransmitController::acceptConnections() {
    while (m_server && m_server->hasPendingConnections()) {
        QTcpSocket* socket = m_server->nextPendingConnection();
        if (!socket)
            break;
        const QString device = deviceAddress(socket->peerAddress());
        const bool known = m_allowed.count(device) != 0;
        const int waiting = unconfirmedCount();
        const int placed = int(m_connections.size()) - waiting;
        std::string refusal;
        Connection* yielding = nullptr;
        if (!known && m_denied.contains(device))
            refusal = "the device was denied a short while ago";
        else if (known && placed >= m_maxConnections)
            refusal = "already " + std::to_string(placed) + " connections";
        // One connection per waiting device: it waits for its own answer.
        else if (!known && waits(device))
            refusal = "the device already waits for an answer";
        else if (!known && waiting >= std::max(1, m_maxConnections)) {
            yielding = yieldingConnection();
            if (!yielding)
                refusal = "already " + std::to_string(waiting) + " waiting for an answer";
        }
        if (!refusal.empty()) {
            logStream() << "T Refused socket from " << peerText(socket) << ": " << refusal << "\n";
            socket->abort();
            socket->deleteLater();
            continue;
        }
        logStream() << "T Accepted new socket from " << peerText(socket) << "\n";
        // Unread input stays small in Qt's buffer: an unconfirmed device
        // cannot fill memory, and an allowed one is drained as it comes.
        socket->setReadBufferSize(kReadBufferSize);
        auto connection = std::make_unique<Connection>();
        connection->socket = socket;
        connection->device = device;
        connection->tookPlace = yielding != nullptr;
        m_connections.push_back(std::move(connection));
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readConnection(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] { forgetConnection(socket); });
        connect(socket, &QTcpSocket::errorOccurred, this, [this, socket] { forgetConnection(socket); });
        // One timer for the whole life of the connection: first the time its
        // question stands, then the idle time between messages.
        Connection& added = *find(socket);
        added.idle = new QTimer(socket);
        added.idle->setSingleShot(true);
        connect(added.idle, &QTimer::timeout, this, [this, socket] {
            const Connection* timed = find(socket);
            if (!timed)
                return;
            closeConnection(socket, (timed->allowed ? "no complete message for " : "no answer for ") +
                                        std::to_string(m_idleMilliseconds) + " ms");
        });

        if (known) {
            allow(*find(socket));
            readConnection(socket);
        } else {
            m_toAsk.push_back(device);
            // Closed once the new device is queued, so that a question the
            // closing opens finds the queue as it now stands.
            if (yielding)
                closeConnection(yielding->socket, "its waiting place goes to a new device");
            askNext();
        }
    }
}

TransmitController::Connection* TransmitController::yieldingConnection() {
    // The latest to come into a free place loses least by giving it up: it
    // has waited least. The one asked about has had some time to be answered.
    Connection* asked = nullptr;
    for (auto it = m_connections.rbegin(); it != m_connections.rend(); ++it) {
        Connection& c = **it;
        if (c.allowed || c.tookPlace)
            continue;
        if (c.device != m_asking)
            return &c;
        asked = &c;
    }
    if (asked && m_askedFor.isValid() && m_askedFor.elapsed() >= m_idleMilliseconds / 2)
        return asked;
    return nullptr;
}

bool TransmitController::TimedAddresses::contains(const QString& device) {
    // Every address of a list is kept as long, so the first ones end first.
    while (!m_entries.empty() && m_entries.front().second.hasExpired())
        m_entries.pop_front();
    return std::any_of(m_entries.begin(), m_entries.end(),
                       [&](const std::pair<QString, QDeadlineTimer>& d) { return d.first == device; });
}

void TransmitController::TimedAddresses::add(const QString& device, int milliseconds) {
    m_entries.erase(std::remove_if(m_entries.begin(), m_entries.end(),
                                   [&](const std::pair<QString, QDeadlineTimer>& d) { return d.first == device; }),
                    m_entries.end());
    if (m_entries.size() >= m_bound)
        m_entries.pop_front();
    m_entries.emplace_back(device, QDeadlineTimer(milliseconds));
}

bool TransmitController::waits(const QString& device) const {
    return std::any_of(m_connections.begin(), m_connections.end(),
                       [&](const std::unique_ptr<Connection>& c) { return !c->allowed && c->device == device; });
}

TransmitController::Connection* TransmitController::waitingConnection(const QString& device) {
    for (const std::unique_ptr<Connection>& c : m_connections)
        if (!c->allowed && c->device == device)
            return c.get();
    return nullptr;
}

void TransmitController::askNext() {
    while (m_asking.isEmpty() && !m_toAsk.empty()) {
        const QString device = m_toAsk.front();
        m_toAsk.pop_front();
        // A device that left while it waited is not asked about.
        Connection* waiting = waitingConnection(device);
        if (!waiting)
            continue;
        m_asking = device;
        m_askedFor.start();
        // The question stands the idle time from now, however long the
        // device waited for it.
        waiting->idle->start(m_idleMilliseconds);
        if (!m_services.confirmDevice) {
            answerDevice(device, false);
            continue;
        }
        QPointer<TransmitController> self(this);
        m_services.confirmDevice(device, [self, device](bool allow) {
            if (self)
                self->answerDevice(device, allow);
        });
    }
}

void TransmitController::allow(Connection& connection) {
    connection.allowed = true;
    connection.idle->start(m_idleMilliseconds);
}

void TransmitController::answerDevice(const QString& device, bool allow) {
    if (m_asking.isEmpty() || m_asking != device)
        return;
    m_asking.clear();
    if (allow) {
        m_allowed.insert(device);
    } else {
        logStream() << "T Denied device " << device.toStdString() << "\n";
        if (!m_denied.contains(device))
            m_denied.add(device, m_denialMilliseconds);
    }
    // Reading or closing changes the list: work on the sockets as they are now.
    std::vector<QTcpSocket*> waiting;
    for (const std::unique_ptr<Connection>& c : m_connections)
        if (!c->allowed && c->device == device)
            waiting.push_back(c->socket);
    for (QTcpSocket* socket : waiting) {
        Connection* connection = find(socket);
        if (!connection)
            continue;
        if (!allow) {
            closeConnection(socket, "the device was denied");
            continue;
        }
        this->allow(*connection);
        readConnection(socket);
    }
    askNext();
}

void TransmitController::readConnection(QTcpSocket* socket) {
    char chunk[kReadBufferSize];
    while (true) {
        Connection* connection = find(socket);
        if (!connection || !connection->allowed)
            return;
        const qint64 got = socket->read(chunk, sizeof chunk);
        if (got <= 0)
            return;
        connection->reader.append(chunk, size_t(got));
        TransmitMessages::Message message;
        std::string fault;
        while (true) {
            const TransmitMessages::Result result = connection->reader.next(message, fault);
            if (result == TransmitMessages::Result::NeedMore)
                break;
            if (result == TransmitMessages::Result::Fault) {
                closeConnection(socket, fault);
                return;
            }
            connection->idle->start(m_idleMilliseconds);
            if (!handle(*connection, message))
                return;
            // Handling may have closed other connections, never this one
            // without saying so; look it up again all the same.
            connection = find(socket);
            if (!connection)
                return;
        }
    }
}

bool TransmitController::handle(Connection& connection, const TransmitMessages::Message& message) {
    switch (message.tag) {
    case TransmitMessages::TagCameraActive: cameraActiveMessage(message.cameraActive); return true;
    case TransmitMessages::TagDevicePose: devicePoseMessage(message.pose); return true;
    case TransmitMessages::TagImageRequest:
        return imageRequest(connection, message.quality, message.width, message.height);
    default: closeConnection(connection.socket, "unexpected tag " + std::to_string(message.tag)); return false;
    }
}

void TransmitController::cameraActiveMessage(bool active) {
    m_cameraActive = active;
    logStream() << "TAG_CAMERAACTIVE " << (active ? 1 : 0) << "\n";
    // Whatever the flag, the device's heading and position from now on map
    // onto the camera's present heading and position.
    std::shared_ptr<StageEntryCamera> camera = m_services.panelCamera ? m_services.panelCamera() : nullptr;
    if (!camera)
        return;
    G3D::Matrix3 cameraRotation;
    camera->rotation(cameraRotation);
    float cameraYaw = 0, deviceYaw = 0, x = 0, z = 0;
    cameraRotation.toEulerAnglesYXZ(cameraYaw, x, z);
    m_cameraMatrix.upper3x3().toEulerAnglesYXZ(deviceYaw, x, z);
    m_cameraRotationOffset = G3D::Matrix3::fromEulerAnglesYXZ(cameraYaw - deviceYaw, 0, 0);
    const G3D::Vector3 moved = devicePosition() * m_cameraRotationOffset.inverse(1e-6f);
    m_cameraTranslationOffset = camera->translation() - moved;
}

bool TransmitController::plausiblePose(const std::array<float, 16>& pose) {
    for (int column = 0; column < 4; ++column)
        for (int row = 0; row < 4; ++row) {
            const float value = pose[size_t(column * 4 + row)];
            const float bound = column == 3 ? kMaxPoseMetres : kMaxPoseRotationEntry;
            if (!std::isfinite(value) || std::fabs(value) > bound)
                return false;
        }
    return true;
}

void TransmitController::devicePoseMessage(const std::array<float, 16>& pose) {
    if (!plausiblePose(pose)) {
        logStream() << "T Dropped a pose with numbers no device sends\n";
        return;
    }
    // The floats come column by column.
    G3D::Matrix4 matrix;
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            matrix.elt[row][column] = pose[size_t(column * 4 + row)];
    m_cameraMatrix = matrix;
    if (!m_cameraActive)
        return;
    std::shared_ptr<StageEntryCamera> camera = m_services.panelCamera ? m_services.panelCamera() : nullptr;
    if (!camera)
        return;
    const G3D::Vector3 moved = devicePosition() * m_cameraRotationOffset.inverse(1e-6f);
    camera->setTranslation(m_cameraTranslationOffset + moved, false);
    camera->setRotation(m_cameraRotationOffset *
                            (m_cameraMatrix.upper3x3() * G3D::Matrix3::fromEulerAnglesZXY(kQuarterTurn, 0, 0)),
                        false);
    if (m_services.cameraMoved)
        m_services.cameraMoved();
}

bool TransmitController::imageRequest(Connection& connection, int quality, int width, int height) {
    QTcpSocket* socket = connection.socket;
    std::shared_ptr<SimpleImage> image = m_services.panelImage ? m_services.panelImage(width, height) : nullptr;
    // Drawing the stage may run events, in which the device can go away.
    if (&connection != find(socket))
        return false;
    const int channels = image && image->data ? image->channels() : 0;
    if (!image || !image->data || image->width != width || image->height != height ||
        (channels != 3 && channels != 4)) {
        logStream() << "EMPTY IMAGE!\n";
        closeConnection(socket, "no panel image");
        return false;
    }
    if (socket->bytesToWrite() > kMaxUnsentBytes) {
        closeConnection(socket, "the device does not read its images");
        return false;
    }
    // Sized for the worst case, so the compressor never needs more.
    const unsigned long capacity = tjBufSize(width, height, TJSAMP_444);
    if (m_jpegBuffer.size() < capacity)
        m_jpegBuffer.resize(capacity);
    unsigned char* out = m_jpegBuffer.data();
    unsigned long size = capacity;
    const int format = channels == 4 ? TJPF_RGBX : TJPF_RGB;
    if (!m_jpegHandle || tjCompress2(static_cast<tjhandle>(m_jpegHandle), image->data, width, 0, height, format, &out,
                                     &size, TJSAMP_444, quality, TJFLAG_NOREALLOC) != 0) {
        logStream() << "EMPTY IMAGE!\n";
        closeConnection(socket, std::string("JPEG compression failed: ") +
                                    (m_jpegHandle ? tjGetErrorStr2(static_cast<tjhandle>(m_jpegHandle)) : ""));
        return false;
    }
    char length[8];
    for (int i = 0; i < 8; ++i)
        length[i] = char((uint64_t(size) >> (8 * i)) & 0xff);
    socket->write(length, sizeof length);
    socket->write(reinterpret_cast<const char*>(out), qint64(size));
    return true;
}

void TransmitController::closeConnection(QTcpSocket* socket, const std::string& reason) {
    if (!find(socket))
        return;
    logStream() << "T Closing socket from " << peerText(socket) << ": " << reason << "\n";
    forgetConnection(socket);
    socket->abort();
}

void TransmitController::forgetConnection(QTcpSocket* socket) {
    const auto at = std::find_if(m_connections.begin(), m_connections.end(),
                                 [socket](const std::unique_ptr<Connection>& c) { return c->socket == socket; });
    if (at == m_connections.end())
        return;
    // A waiting device holds one connection: gone, it waits no more, and
    // the queue never holds more devices than wait.
    const bool waited = !(*at)->allowed;
    const QString device = (*at)->device;
    if (waited)
        m_toAsk.erase(std::remove(m_toAsk.begin(), m_toAsk.end(), device), m_toAsk.end());
    m_connections.erase(at);
    socket->disconnect(this);
    socket->deleteLater();
    // The question about a device that has gone is withdrawn, and the next
    // waiting device asked about.
    if (waited && m_asking == device && !waits(device)) {
        m_asking.clear();
        if (m_services.withdrawQuestion)
            m_services.withdrawQuestion(device);
        askNext();
    }
}
