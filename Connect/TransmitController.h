#pragma once
// The companion-device link: a TCP server that lets a phone or tablet steer
// the panel camera of the current panel's stage with its own pose and fetch
// JPEG pictures of the panel. Sockets live on the main thread and are read
// from readyRead into each connection's bounded message reader, never with a
// blocking wait.
//
// Nobody on the network is trusted: a new device is served only after the
// user allows its address (the connection stays unread until then). A
// device waiting for that answer holds one connection and no place of the
// allowed ones, so an allowed device always finds its place while places
// are free; devices are asked about one at a time, in the order they came,
// and only so many may wait. A question stays open for the idle time at
// most (withdrawn at once when its device goes); a device not asked about
// yet waits without a clock, so the devices before it cannot use up its
// time. Where every waiting place is taken, a new device takes the place of
// the latest device that came into a free one, or else of the one asked
// about once its question has stood for half the idle time; a device that
// took a place so keeps it until its own question ends. Waiting peers can
// then leave however they like and come back from any address: each time a
// new device comes it gets a place, and the peers it put out, coming back,
// cannot take it in turn. A denied device is not asked about again for the
// denial time. The number of allowed connections is capped, an allowed
// connection without a complete message for the idle time is closed, a pose
// with a number that is not finite or beyond any room is dropped, and a
// connection that breaks the protocol or asks for what cannot be made is
// closed; the others go on.

#include "Base/Matrix3.h"
#include "Base/Matrix4.h"
#include "Base/Vector3.h"
#include "Connect/TransmitMessages.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QObject>
#include <QString>

#include <array>
#include <deque>
#include <functional>
#include <memory>
#include <set>
#include <utility>
#include <vector>

class QTcpServer;
class QTcpSocket;
class QTimer;
class SimpleImage;
class StageEntryCamera;
class TransmitPublisher;

class TransmitController : public QObject {
    Q_OBJECT
public:
    // What the link acts on, so that tests can stand in for the workspace.
    struct Services {
        // The camera device poses drive; null while there is none.
        std::function<std::shared_ptr<StageEntryCamera>()> panelCamera;
        // After the camera moved: redraw the views.
        std::function<void()> cameraMoved;
        // The current panel's picture at width x height, 3 or 4 channels;
        // null or empty when none can be made.
        std::function<std::shared_ptr<SimpleImage>(int width, int height)> panelImage;
        // Asks the user whether the device at the address may use the link
        // and calls answer once with the choice (possibly later).
        std::function<void(const QString& device, std::function<void(bool allow)> answer)> confirmDevice;
        // The device asked about has gone before the answer: the question
        // is to be closed; its answer, if one still comes, is not used.
        std::function<void(const QString& device)> withdrawQuestion;
        // The announcement went live under that name.
        std::function<void(const QString& domain, const QString& type, const QString& name, int port)> published;
    };

    static constexpr int kDefaultMaxConnections = 4;
    // Qt buffers at most this much of a connection's input; the rest waits
    // in the system until read.
    static constexpr qint64 kReadBufferSize = 4096;
    // A peer that leaves this much of our replies unread is closed rather
    // than let the replies pile up in memory.
    static constexpr qint64 kMaxUnsentBytes = 64 * 1024 * 1024;
    // An allowed connection that sends no complete message for this long,
    // or a question that stands this long without an answer, is closed, so
    // that silent peers do not keep the places.
    static constexpr int kDefaultIdleMilliseconds = 10000;
    // A device the user denied is refused without a question for this long.
    static constexpr int kDefaultDenialMilliseconds = 60000;
    // The denied devices remembered at once; the oldest denial is dropped
    // beyond it.
    static constexpr size_t kMaxDeniedDevices = 256;
    // Pose numbers beyond these are no device's pose: a rotation's entries
    // lie within [-1, 1] (with room for rounding and scale), and a position
    // within a few kilometres of where tracking began.
    static constexpr float kMaxPoseRotationEntry = 2.0f;
    static constexpr float kMaxPoseMetres = 10000.0f;

    explicit TransmitController(Services services, QObject* parent = nullptr);
    // Ends the link: the service is withdrawn and every socket closed.
    ~TransmitController() override;

    // Where to listen; any address and a free port unless set before
    // transmit().
    void setListenAddress(const QHostAddress& address, quint16 port);
    // The most allowed connections at once; as many devices more may wait,
    // one connection each, for their question.
    void setMaxConnections(int count) { m_maxConnections = count; }
    void setIdleMilliseconds(int milliseconds) { m_idleMilliseconds = milliseconds; }
    // Tests shorten it to see a denial end.
    void setDenialMilliseconds(int milliseconds) { m_denialMilliseconds = milliseconds; }
    // Announces the link on the local network while it listens; off when
    // false (tests).
    void setPublishing(bool publish) { m_publish = publish; }

    // Starts listening and publishing. False, logging "T Error in ...", when
    // listening fails; the link then stays inert.
    bool transmit();

    bool listening() const;
    quint16 port() const;
    int connectionCount() const { return int(m_connections.size()); }
    // Connections waiting for the user's answer, and the bytes they sent
    // that are held unread meanwhile.
    int unconfirmedCount() const;
    qint64 unconfirmedBytes() const;

    bool cameraActive() const { return m_cameraActive; }
    const G3D::Matrix4& cameraMatrix() const { return m_cameraMatrix; }
    // The last pose's position in stage units (metres times 100).
    G3D::Vector3 devicePosition() const;

private:
    struct Connection {
        QTcpSocket* socket = nullptr;
        QString device;
        bool allowed = false;
        // Came into the waiting place of another device: kept until its own
        // question ends.
        bool tookPlace = false;
        TransmitMessages::Reader reader;
        // Runs while the connection's question stands, then restarted by
        // every complete message once allowed; owned by the socket.
        QTimer* idle = nullptr;
    };

    // Addresses remembered for a time each, at most bound of them, the
    // oldest dropped first.
    class TimedAddresses {
    public:
        explicit TimedAddresses(size_t bound) : m_bound(bound) {}
        // Whether the address is remembered and its time has not ended.
        bool contains(const QString& device);
        // Remembers the address for milliseconds from now.
        void add(const QString& device, int milliseconds);

    private:
        size_t m_bound;
        std::deque<std::pair<QString, QDeadlineTimer>> m_entries;
    };

    // Whether the pose holds only numbers a device sends.
    static bool plausiblePose(const std::array<float, 16>& pose);

    void acceptConnections();
    void allow(Connection& connection);
    void answerDevice(const QString& device, bool allow);
    // Asks about the next waiting device when no question is open.
    void askNext();
    bool waits(const QString& device) const;
    Connection* waitingConnection(const QString& device);
    // The waiting connection a new device takes the place of when every
    // waiting place is taken, or null.
    Connection* yieldingConnection();
    void readConnection(QTcpSocket* socket);
    // False when the connection was closed while handling the message.
    bool handle(Connection& connection, const TransmitMessages::Message& message);
    void cameraActiveMessage(bool active);
    void devicePoseMessage(const std::array<float, 16>& pose);
    bool imageRequest(Connection& connection, int quality, int width, int height);
    void closeConnection(QTcpSocket* socket, const std::string& reason);
    void forgetConnection(QTcpSocket* socket);
    Connection* find(QTcpSocket* socket);

    Services m_services;
    QHostAddress m_listenAddress = QHostAddress::Any;
    quint16 m_listenPort = 0;
    int m_maxConnections = kDefaultMaxConnections;
    int m_idleMilliseconds = kDefaultIdleMilliseconds;
    int m_denialMilliseconds = kDefaultDenialMilliseconds;
    bool m_publish = true;

    std::unique_ptr<TransmitPublisher> m_publisher;
    QTcpServer* m_server = nullptr;
    std::vector<std::unique_ptr<Connection>> m_connections;
    // Addresses allowed while the link runs, the one being asked about, and
    // those waiting for their question, in the order they came.
    std::set<QString> m_allowed;
    QString m_asking;
    QElapsedTimer m_askedFor;
    std::deque<QString> m_toAsk;
    // Denied addresses with the end of their denial, oldest first.
    TimedAddresses m_denied{kMaxDeniedDevices};

    void* m_jpegHandle = nullptr;
    std::vector<unsigned char> m_jpegBuffer;

    bool m_cameraActive = false;
    G3D::Matrix4 m_cameraMatrix;
    G3D::Vector3 m_cameraTranslationOffset;
    G3D::Matrix3 m_cameraRotationOffset;
};
