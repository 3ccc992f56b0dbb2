#include "Connect/TransmitController.h"

#include "Base/Matrix3.h"
#include "Connect/TransmitMessages.h"
#include "Core/Log.h"
#include "Core/SimpleImage.h"
#include "Core/StageEntryCamera.h"
#include "tests/Connect/TransmitTestBytes.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace TransmitControllerTestCases {

using namespace TransmitMessages;

namespace {

using namespace transmittest;

constexpr int kTimeoutMs = 10000;

// A header whose length field says anything, without the payload.
std::vector<char> header(uint32_t tag, uint64_t length) {
    std::vector<char> out(kHeaderSize, 0);
    std::memcpy(out.data(), &tag, 4);
    std::memcpy(out.data() + 8, &length, 8);
    return out;
}

const std::vector<char> kPose = floats({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0.5f, 0.25f, -1, 1});

// A picture whose every pixel differs from its neighbours' by position.
std::shared_ptr<SimpleImage> gradient(int width, int height) {
    auto image = std::make_shared<SimpleImage>(width, height, 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            unsigned char* p = image->data + (size_t(y) * size_t(width) + size_t(x)) * 3;
            p[0] = (unsigned char)(x * 255 / std::max(1, width - 1));
            p[1] = (unsigned char)(y * 255 / std::max(1, height - 1));
            p[2] = 128;
        }
    return image;
}

class TransmitControllerTest : public ::testing::Test {
protected:
    enum class Answer { Allow, Deny, Hold };

    void SetUp() override {
        previousLog = out;
        out = &log;
        camera = std::make_shared<StageEntryCamera>("Panel Camera");
        // A new camera looks down at an angle; start from no turn at all.
        camera->setRotation(G3D::Matrix3(), false);
        camera->setTranslation(G3D::Vector3(1, 2, 3), false);
    }
    void TearDown() override {
        clients.clear();
        controller.reset();
        out = previousLog;
    }

    TransmitController& start() {
        TransmitController::Services services;
        services.panelCamera = [this] { return camera; };
        services.cameraMoved = [this] { ++moves; };
        services.panelImage = [this](int width, int height) -> std::shared_ptr<SimpleImage> {
            requests.emplace_back(width, height);
            return noImage ? nullptr : gradient(width, height);
        };
        services.confirmDevice = [this](const QString& device, std::function<void(bool)> answer) {
            asked.push_back(device);
            if (answer_ == Answer::Hold)
                held = std::move(answer);
            else
                answer(answer_ == Answer::Allow);
        };
        services.withdrawQuestion = [this](const QString& device) { withdrawn.push_back(device); };
        controller = std::make_unique<TransmitController>(services);
        controller->setListenAddress(QHostAddress::LocalHost, 0);
        controller->setPublishing(false);
        controller->setMaxConnections(maxConnections);
        if (idleMilliseconds > 0)
            controller->setIdleMilliseconds(idleMilliseconds);
        if (denialMilliseconds > 0)
            controller->setDenialMilliseconds(denialMilliseconds);
        EXPECT_TRUE(controller->transmit());
        EXPECT_NE(controller->port(), 0);
        return *controller;
    }

    // A client connected and taken by the controller.
    QTcpSocket& connectClient() {
        const int before = controller->connectionCount();
        clients.push_back(std::make_unique<QTcpSocket>());
        QTcpSocket& client = *clients.back();
        client.connectToHost(QHostAddress::LocalHost, controller->port());
        EXPECT_TRUE(client.waitForConnected(kTimeoutMs));
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return controller->connectionCount() > before || client.state() != QAbstractSocket::ConnectedState; },
            kTimeoutMs));
        return client;
    }

    // A client from another loopback address (all of 127/8 reaches us),
    // connected; whether the controller keeps it is the test's to see.
    QTcpSocket& connectFrom(const QString& address) {
        clients.push_back(std::make_unique<QTcpSocket>());
        QTcpSocket& client = *clients.back();
        EXPECT_TRUE(client.bind(QHostAddress(address)));
        client.connectToHost(QHostAddress::LocalHost, controller->port());
        EXPECT_TRUE(client.waitForConnected(kTimeoutMs));
        return client;
    }

    static void send(QTcpSocket& client, const std::vector<char>& bytes) {
        client.write(bytes.data(), qint64(bytes.size()));
        client.flush();
    }

    static bool waitClosed(QTcpSocket& client) {
        return QTest::qWaitFor([&] { return client.state() == QAbstractSocket::UnconnectedState; }, kTimeoutMs);
    }

    // One image reply: the 8-byte length, then that many bytes.
    static QByteArray readImageReply(QTcpSocket& client) {
        if (!QTest::qWaitFor([&] { return client.bytesAvailable() >= 8; }, kTimeoutMs))
            return {};
        uint64_t length = 0;
        const QByteArray head = client.read(8);
        std::memcpy(&length, head.constData(), 8);
        if (length == 0 || length > 100'000'000)
            return {};
        if (!QTest::qWaitFor([&] { return client.bytesAvailable() >= qint64(length); }, kTimeoutMs))
            return {};
        return client.read(qint64(length));
    }

    std::ostringstream log;
    std::ostream* previousLog = nullptr;
    std::shared_ptr<StageEntryCamera> camera;
    int moves = 0;
    bool noImage = false;
    int maxConnections = TransmitController::kDefaultMaxConnections;
    int idleMilliseconds = 0;
    int denialMilliseconds = 0;
    std::vector<std::pair<int, int>> requests;
    Answer answer_ = Answer::Allow;
    std::vector<QString> asked;
    std::function<void(bool)> held;
    std::vector<QString> withdrawn;
    std::unique_ptr<TransmitController> controller;
    std::vector<std::unique_ptr<QTcpSocket>> clients;
};

void expectNear(const G3D::Vector3& actual, const G3D::Vector3& expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-3f);
    EXPECT_NEAR(actual.y, expected.y, 1e-3f);
    EXPECT_NEAR(actual.z, expected.z, 1e-3f);
}

} // namespace

TEST_F(TransmitControllerTest, PoseBeforeAnyFlagLeavesTheCameraAndFlagThenPoseMovesIt) {
    start();
    QTcpSocket& client = connectClient();
    ASSERT_EQ(asked, std::vector<QString>{"127.0.0.1"});
    EXPECT_NE(log.str().find("T Accepted new socket from 127.0.0.1:"), std::string::npos);

    send(client, encode(TagDevicePose, kPose));
    ASSERT_TRUE(QTest::qWaitFor([&] { return controller->devicePosition().x != 0; }, kTimeoutMs));
    expectNear(controller->devicePosition(), G3D::Vector3(50, 25, -100));
    expectNear(camera->translation(), G3D::Vector3(1, 2, 3));
    EXPECT_EQ(moves, 0);

    // The flag anchors the device's present pose onto the camera: only the
    // movement from here on moves the camera.
    send(client, encode(TagCameraActive, {1}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return controller->cameraActive(); }, kTimeoutMs));
    const std::vector<char> moved = floats({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0.75f, 0.25f, -1, 1});
    // 16 extra bytes after the pose are skipped; the next header follows.
    send(client, encode(TagDevicePose, moved + std::vector<char>(16, 7)) + encode(TagCameraActive, {0}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !controller->cameraActive(); }, kTimeoutMs));
    EXPECT_EQ(moves, 1);
    expectNear(camera->translation(), G3D::Vector3(26, 2, 3));
    // The device's upright frame turned a quarter about z onto the camera's.
    G3D::Matrix3 rotation;
    camera->rotation(rotation);
    EXPECT_LT(rotation.maxDifference(G3D::Matrix3::fromEulerAnglesZXY(1.5707964f, 0, 0)), 1e-4f);
    EXPECT_NE(log.str().find("TAG_CAMERAACTIVE 1\n"), std::string::npos);
    EXPECT_NE(log.str().find("TAG_CAMERAACTIVE 0\n"), std::string::npos);

    // Off: poses no longer move the camera.
    send(client, encode(TagDevicePose, kPose));
    ASSERT_TRUE(QTest::qWaitFor([&] { return controller->devicePosition().x < 60; }, kTimeoutMs));
    EXPECT_EQ(moves, 1);
    EXPECT_EQ(client.state(), QAbstractSocket::ConnectedState);
}

TEST_F(TransmitControllerTest, DeviceMovementFollowsTheCamerasHeading) {
    // With the camera turned a quarter about y, a step along the device's x
    // is a step along the camera's own right, which is the stage's -z.
    camera->setRotation(G3D::Matrix3::rotationY(1.5707964f), false);
    start();
    QTcpSocket& client = connectClient();
    send(client, encode(TagCameraActive, {1}) + encode(TagDevicePose, kPose));
    ASSERT_TRUE(QTest::qWaitFor([&] { return moves == 1; }, kTimeoutMs));
    // From the anchor at the device's origin: P = (50, 25, -100) turned by
    // the quarter turn about y.
    expectNear(camera->translation(), G3D::Vector3(1 - 100, 2 + 25, 3 - 50));
}

TEST_F(TransmitControllerTest, ImageRequestAnswersWithLengthAndAJpegOfThePanelImage) {
    start();
    QTcpSocket& client = connectClient();
    send(client, encode(TagImageRequest, ints({90, 640, 480})));
    const QByteArray jpeg = readImageReply(client);
    ASSERT_GT(jpeg.size(), 4);
    EXPECT_EQ(uint8_t(jpeg[0]), 0xFF);
    EXPECT_EQ(uint8_t(jpeg[1]), 0xD8);
    EXPECT_EQ(requests, (std::vector<std::pair<int, int>>{{640, 480}}));

    QImage decoded;
    ASSERT_TRUE(decoded.loadFromData(jpeg, "JPG"));
    ASSERT_EQ(decoded.width(), 640);
    ASSERT_EQ(decoded.height(), 480);
    decoded = decoded.convertToFormat(QImage::Format_RGB888);
    const std::shared_ptr<SimpleImage> expected = gradient(640, 480);
    double sum = 0;
    int largest = 0;
    for (int y = 0; y < 480; ++y) {
        const uchar* line = decoded.constScanLine(y);
        for (int i = 0; i < 640 * 3; ++i) {
            const int d = std::abs(int(line[i]) - int(expected->data[size_t(y) * 640 * 3 + size_t(i)]));
            sum += d;
            largest = std::max(largest, d);
        }
    }
    EXPECT_LT(sum / (640.0 * 480 * 3), 2.0);
    EXPECT_LT(largest, 24);
    // Nothing else was sent: the reply carries no header.
    EXPECT_EQ(client.bytesAvailable(), 0);

    // The connection goes on serving.
    send(client, encode(TagImageRequest, ints({50, 3, 2})));
    EXPECT_GT(readImageReply(client).size(), 0);
}

TEST_F(TransmitControllerTest, NoPanelImageLogsAndClosesTheConnection) {
    noImage = true;
    start();
    QTcpSocket& client = connectClient();
    send(client, encode(TagImageRequest, ints({90, 640, 480})));
    ASSERT_TRUE(waitClosed(client));
    EXPECT_NE(log.str().find("EMPTY IMAGE!\n"), std::string::npos);
    EXPECT_EQ(client.bytesAvailable(), 0);
    EXPECT_EQ(controller->connectionCount(), 0);
}

TEST_F(TransmitControllerTest, AFaultClosesOnlyItsConnection) {
    struct Case {
        const char* name;
        std::vector<char> bytes;
    };
    const Case cases[] = {
        {"length 2^63", header(TagDevicePose, uint64_t(1) << 63)},
        {"width 100000", encode(TagImageRequest, ints({90, 100000, 480}))},
        {"short payload", encode(TagImageRequest, ints({90, 640}))},
        {"tag 9", encode(9, {1})},
    };
    start();
    QTcpSocket& good = connectClient();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTcpSocket& bad = connectClient();
        ASSERT_EQ(controller->connectionCount(), 2);
        send(bad, c.bytes);
        EXPECT_TRUE(waitClosed(bad));
        EXPECT_TRUE(QTest::qWaitFor([&] { return controller->connectionCount() == 1; }, kTimeoutMs));
        EXPECT_EQ(bad.bytesAvailable(), 0);
        // The other device is still served.
        send(good, encode(TagImageRequest, ints({80, 4, 4})));
        EXPECT_GT(readImageReply(good).size(), 0);
        clients.pop_back();
    }
    EXPECT_EQ(moves, 0);
    expectNear(camera->translation(), G3D::Vector3(1, 2, 3));
    EXPECT_NE(log.str().find("T Closing socket from 127.0.0.1:"), std::string::npos);
    // One question for the address while the link runs.
    EXPECT_EQ(asked.size(), 1u);
}

TEST_F(TransmitControllerTest, AnUnconfirmedDeviceIsNotReadUntilAllowed) {
    answer_ = Answer::Hold;
    start();
    QTcpSocket& client = connectClient();
    ASSERT_EQ(asked.size(), 1u);
    ASSERT_TRUE(held);
    const std::vector<char> bytes =
        encode(TagCameraActive, {1}) + encode(TagDevicePose, kPose) + encode(TagImageRequest, ints({90, 8, 8}));
    send(client, bytes);
    // The bytes reached the link and wait there unread.
    ASSERT_TRUE(QTest::qWaitFor([&] { return controller->unconfirmedBytes() == qint64(bytes.size()); }, kTimeoutMs));
    EXPECT_EQ(controller->unconfirmedCount(), 1);
    EXPECT_FALSE(controller->cameraActive());
    expectNear(controller->devicePosition(), G3D::Vector3(0, 0, 0));
    EXPECT_TRUE(requests.empty());
    EXPECT_EQ(client.bytesAvailable(), 0);

    // A waiting device holds one connection: a second one is refused.
    QTcpSocket& refused = connectClient();
    EXPECT_TRUE(waitClosed(refused));
    EXPECT_EQ(asked.size(), 1u);
    EXPECT_EQ(controller->unconfirmedCount(), 1);
    EXPECT_NE(log.str().find(": the device already waits for an answer\n"), std::string::npos) << log.str();

    held(true);
    EXPECT_GT(readImageReply(client).size(), 0);
    EXPECT_TRUE(controller->cameraActive());
    EXPECT_EQ(moves, 1);
    EXPECT_EQ(controller->unconfirmedCount(), 0);
    // Once allowed, more connections are served at once.
    QTcpSocket& second = connectClient();
    send(second, encode(TagImageRequest, ints({90, 8, 8})));
    EXPECT_GT(readImageReply(second).size(), 0);
}

// A denied device is not asked about again for the denial time, however
// often it comes back; after it, it is.
TEST_F(TransmitControllerTest, ADeniedDeviceIsClosedAndNotAskedAgainForAWhile) {
    answer_ = Answer::Hold;
    denialMilliseconds = 1000;
    start();
    QTcpSocket& client = connectClient();
    send(client, encode(TagImageRequest, ints({90, 8, 8})));
    ASSERT_TRUE(held);
    auto answer = std::move(held);
    answer(false);
    ASSERT_TRUE(waitClosed(client));
    EXPECT_EQ(client.bytesAvailable(), 0);
    EXPECT_TRUE(requests.empty());
    EXPECT_EQ(controller->connectionCount(), 0);
    // An answer given twice changes nothing.
    answer(true);

    QDeadlineTimer denialEnds(denialMilliseconds);
    for (int again = 0; again < 20; ++again) {
        QTcpSocket& back = connectClient();
        EXPECT_TRUE(waitClosed(back)) << again;
    }
    EXPECT_EQ(asked.size(), 1u);
    EXPECT_NE(log.str().find(": the device was denied a short while ago\n"), std::string::npos) << log.str();
    // Another device is asked about meanwhile.
    connectFrom("127.0.0.2");
    ASSERT_TRUE(QTest::qWaitFor([&] { return asked.size() == 2u; }, kTimeoutMs));
    EXPECT_EQ(asked.back(), "127.0.0.2");
    held(true);

    QTest::qWait(int(denialEnds.remainingTime()) + 50);
    connectClient();
    EXPECT_EQ(asked.size(), 3u);
    EXPECT_EQ(asked.back(), "127.0.0.1");
    EXPECT_EQ(controller->unconfirmedCount(), 1);
}

TEST_F(TransmitControllerTest, ConnectionsBeyondTheCapAreRefused) {
    maxConnections = 2;
    start();
    QTcpSocket& first = connectClient();
    QTcpSocket& second = connectClient();
    ASSERT_EQ(controller->connectionCount(), 2);
    clients.push_back(std::make_unique<QTcpSocket>());
    QTcpSocket& third = *clients.back();
    third.connectToHost(QHostAddress::LocalHost, controller->port());
    EXPECT_TRUE(waitClosed(third));
    EXPECT_EQ(controller->connectionCount(), 2);
    EXPECT_NE(log.str().find("T Refused socket from 127.0.0.1:"), std::string::npos);
    for (QTcpSocket* client : {&first, &second}) {
        send(*client, encode(TagImageRequest, ints({90, 2, 2})));
        EXPECT_GT(readImageReply(*client).size(), 0);
    }
    // A place freed is taken again.
    first.disconnectFromHost();
    ASSERT_TRUE(QTest::qWaitFor([&] { return controller->connectionCount() == 1; }, kTimeoutMs));
    QTcpSocket& fourth = connectClient();
    EXPECT_EQ(controller->connectionCount(), 2);
    EXPECT_EQ(fourth.state(), QAbstractSocket::ConnectedState);
}

TEST_F(TransmitControllerTest, EndingTheLinkClosesEverySocketAndAPortInUseLeavesALinkInert) {
    start();
    QTcpSocket& client = connectClient();
    const quint16 port = controller->port();

    TransmitController other({});
    other.setListenAddress(QHostAddress::LocalHost, port);
    other.setPublishing(false);
    EXPECT_FALSE(other.transmit());
    EXPECT_FALSE(other.listening());
    EXPECT_NE(log.str().find("T Error in "), std::string::npos);

    controller.reset();
    EXPECT_TRUE(waitClosed(client));
    QTcpSocket late;
    late.connectToHost(QHostAddress::LocalHost, port);
    EXPECT_FALSE(late.waitForConnected(kTimeoutMs));
}

TEST_F(TransmitControllerTest, WithoutTheAnnouncingDaemonTheLinkSaysSoOnceAndStillServes) {
    // Avahi's daemon answers on this socket; where it runs the service is
    // published instead, which this test does not cover.
    if (QFileInfo::exists(QStringLiteral("/run/avahi-daemon/socket")))
        GTEST_SKIP() << "an Avahi daemon runs here";
    TransmitController::Services services;
    services.confirmDevice = [](const QString&, std::function<void(bool)> answer) { answer(true); };
    services.panelImage = [](int width, int height) { return gradient(width, height); };
    int published = 0;
    services.published = [&](const QString&, const QString&, const QString&, int) { ++published; };
    controller = std::make_unique<TransmitController>(services);
    controller->setListenAddress(QHostAddress::LocalHost, 0);
    ASSERT_TRUE(controller->transmit());
    QTcpSocket& client = connectClient();
    send(client, encode(TagImageRequest, ints({90, 8, 8})));
    EXPECT_GT(readImageReply(client).size(), 0);
    const std::string text = log.str();
    const std::string line =
        "T Failed to Publish Service: local. _quarvelConnect._tcp. '' port " + std::to_string(controller->port());
    const size_t at = text.find(line);
    EXPECT_NE(at, std::string::npos) << text;
    EXPECT_EQ(text.find("T Failed to Publish Service: ", at + 1), std::string::npos);
    EXPECT_EQ(published, 0);
}

TEST_F(TransmitControllerTest, AConnectionWithoutCompleteMessagesIsClosedWhenIdle) {
    idleMilliseconds = 300;
    start();
    QTcpSocket& silent = connectClient();
    QTcpSocket& talker = connectClient();
    ASSERT_EQ(controller->connectionCount(), 2);
    // Half a header is no message.
    send(silent, std::vector<char>(kHeaderSize / 2, 0));
    send(talker, encode(TagImageRequest, ints({90, 2, 2})));
    EXPECT_GT(readImageReply(talker).size(), 0);
    ASSERT_TRUE(waitClosed(silent));
    ASSERT_TRUE(waitClosed(talker));
    EXPECT_EQ(controller->connectionCount(), 0);
    EXPECT_NE(log.str().find(": no complete message for 300 ms\n"), std::string::npos) << log.str();
    EXPECT_EQ(TransmitController::kDefaultIdleMilliseconds, 10000);
}

TEST_F(TransmitControllerTest, OneQuestionAtATimeAndWaitingPeersHoldNoPlace) {
    maxConnections = 1;
    start();
    // Allowed at once: it holds the only place.
    QTcpSocket& first = connectClient();
    ASSERT_EQ(controller->connectionCount(), 1);
    answer_ = Answer::Hold;
    // A new device is asked about although every place is taken.
    connectFrom("127.0.0.2");
    ASSERT_TRUE(QTest::qWaitFor([&] { return controller->unconfirmedCount() == 1; }, kTimeoutMs));
    EXPECT_EQ(asked.back(), "127.0.0.2");
    // With one place, one device may wait: the others are refused, and no
    // second box opens while one is.
    for (int host = 3; host <= 12; ++host) {
        QTcpSocket& other = connectFrom("127.0.0." + QString::number(host));
        EXPECT_TRUE(waitClosed(other)) << host;
    }
    EXPECT_EQ(asked.size(), 2u);
    EXPECT_EQ(controller->connectionCount(), 2);
    EXPECT_NE(log.str().find(": already 1 waiting for an answer\n"), std::string::npos) << log.str();
    ASSERT_TRUE(held);
    auto answer = std::move(held);
    answer(false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return controller->connectionCount() == 1; }, kTimeoutMs));
    // The next device gets its question.
    connectFrom("127.0.0.3");
    ASSERT_TRUE(QTest::qWaitFor([&] { return asked.size() == 3u; }, kTimeoutMs));
    EXPECT_EQ(asked.back(), "127.0.0.3");
    EXPECT_EQ(first.state(), QAbstractSocket::ConnectedState);
}

TEST_F(TransmitControllerTest, PosesWithImpossibleNumbersLeaveTheCamera) {
    start();
    QTcpSocket& client = connectClient();
    send(client, encode(TagCameraActive, {1}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return controller->cameraActive(); }, kTimeoutMs));
    const float nan = std::nanf("");
    const float inf = INFINITY;
    const std::vector<std::vector<char>> bad = {
        floats({nan, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0.75f, 0.25f, -1, 1}),
        floats({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, inf, 0.25f, -1, 1}),
        floats({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0.75f, -inf, -1, 1}),
        floats({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1e9f, 0.25f, -1, 1}),
        floats({1e6f, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0.75f, 0.25f, -1, 1}),
    };
    for (const std::vector<char>& pose : bad)
        send(client, encode(TagDevicePose, pose));
    // A good pose after them shows they were all handled.
    send(client, encode(TagImageRequest, ints({90, 2, 2})));
    EXPECT_GT(readImageReply(client).size(), 0);
    EXPECT_EQ(moves, 0);
    expectNear(camera->translation(), G3D::Vector3(1, 2, 3));
    expectNear(controller->devicePosition(), G3D::Vector3(0, 0, 0));
    size_t dropped = 0;
    for (size_t at = log.str().find("T Dropped a pose"); at != std::string::npos;
         at = log.str().find("T Dropped a pose", at + 1))
        ++dropped;
    EXPECT_EQ(dropped, bad.size());
    send(client, encode(TagDevicePose, kPose));
    ASSERT_TRUE(QTest::qWaitFor([&] { return moves == 1; }, kTimeoutMs));
    EXPECT_TRUE(std::isfinite(camera->translation().x));
}

} // namespace TransmitControllerTestCases

namespace TransmitControllerTestCases {

// A device that waits for the user's answer holds one connection and no
// place: an allowed device still gets in, and the next new device is asked
// about once the open question is answered.
TEST_F(TransmitControllerTest, WaitingDevicesHoldOneConnectionEachAndAnAllowedDeviceStillGetsIn) {
    start();
    // Allowed once, then gone: its address stays allowed while the link runs.
    QTcpSocket& first = connectFrom("127.0.0.1");
    ASSERT_TRUE(QTest::qWaitFor([&] { return controller->connectionCount() == 1; }, kTimeoutMs));
    first.disconnectFromHost();
    ASSERT_TRUE(QTest::qWaitFor([&] { return controller->connectionCount() == 0; }, kTimeoutMs));

    answer_ = Answer::Hold;
    std::vector<QTcpSocket*> flood;
    for (int i = 0; i < TransmitController::kDefaultMaxConnections + 2; ++i)
        flood.push_back(&connectFrom("127.0.0.2"));
    const auto closed = [&] {
        return std::count_if(flood.begin(), flood.end(),
                             [](QTcpSocket* s) { return s->state() == QAbstractSocket::UnconnectedState; });
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return closed() == long(flood.size()) - 1; }, kTimeoutMs));
    EXPECT_EQ(controller->unconfirmedCount(), 1);
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked.back(), "127.0.0.2");

    // Another new device waits too, without a second box.
    QTcpSocket& other = connectFrom("127.0.0.3");
    ASSERT_TRUE(QTest::qWaitFor([&] { return controller->unconfirmedCount() == 2; }, kTimeoutMs));
    EXPECT_EQ(asked.size(), 2u);

    // One that leaves before its question is not asked about.
    QTcpSocket& leaving = connectFrom("127.0.0.4");
    ASSERT_TRUE(QTest::qWaitFor([&] { return controller->unconfirmedCount() == 3; }, kTimeoutMs));
    leaving.disconnectFromHost();
    ASSERT_TRUE(QTest::qWaitFor([&] { return controller->unconfirmedCount() == 2; }, kTimeoutMs));

    QTcpSocket& known = connectFrom("127.0.0.1");
    send(known, encode(TagImageRequest, ints({90, 8, 8})));
    EXPECT_GT(readImageReply(known).size(), 0);

    ASSERT_TRUE(held);
    auto answer = std::move(held);
    held = nullptr;
    answer(false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return asked.size() == 3u; }, kTimeoutMs));
    EXPECT_EQ(asked.back(), "127.0.0.3");
    ASSERT_TRUE(held);
    held(true);
    send(other, encode(TagImageRequest, ints({90, 8, 8})));
    EXPECT_GT(readImageReply(other).size(), 0);
    EXPECT_EQ(known.state(), QAbstractSocket::ConnectedState);
    EXPECT_EQ(controller->unconfirmedCount(), 0);
    EXPECT_EQ(asked.size(), 3u);
}

// Where every waiting place is taken, a new device takes the place of the
// latest to come into a free one, and the one it put out cannot take it
// back; the question about a device stands half the idle time before a new
// device may take its place, and a device waits for its own question
// without a clock, so it has the whole idle time to be answered in.
TEST_F(TransmitControllerTest, ANewDeviceTakesAWaitingPlaceAndKeepsItForItsWholeQuestion) {
    maxConnections = 2;
    idleMilliseconds = 2000;
    answer_ = Answer::Hold;
    start();
    connectFrom("127.0.0.2");
    ASSERT_TRUE(QTest::qWaitFor([&] { return asked.size() == 1u; }, kTimeoutMs));
    QElapsedTimer firstAsked;
    firstAsked.start();
    QTcpSocket& second = connectFrom("127.0.0.3");
    ASSERT_TRUE(QTest::qWaitFor([&] { return controller->unconfirmedCount() == 2; }, kTimeoutMs));

    const quint16 secondPort = second.localPort();
    QTcpSocket& newcomer = connectFrom("127.0.0.4");
    ASSERT_TRUE(waitClosed(second));
    EXPECT_NE(log.str().find("T Closing socket from 127.0.0.3:" + std::to_string(secondPort) +
                             ": its waiting place goes to a new device\n"),
              std::string::npos)
        << log.str();
    ASSERT_TRUE(QTest::qWaitFor([&] { return controller->unconfirmedCount() == 2; }, kTimeoutMs));
    // Coming back at once, it finds the place kept and the question too new.
    EXPECT_TRUE(waitClosed(connectFrom("127.0.0.3")));
    ASSERT_LT(firstAsked.elapsed(), idleMilliseconds / 2) << "the machine is too slow for this test's times";
    EXPECT_NE(log.str().find("T Refused socket from 127.0.0.3"), std::string::npos) << log.str();
    EXPECT_EQ(asked.size(), 1u);

    // Half the idle time on, it takes the place of the one asked about, and
    // the next in line is asked about.
    QTest::qWait(int(idleMilliseconds / 2 - firstAsked.elapsed()) + 50);
    QTcpSocket& third = connectFrom("127.0.0.3");
    ASSERT_TRUE(QTest::qWaitFor([&] { return asked.size() == 2u; }, kTimeoutMs));
    QElapsedTimer newcomerAsked;
    newcomerAsked.start();
    EXPECT_EQ(asked.back(), "127.0.0.4");
    EXPECT_EQ(withdrawn, std::vector<QString>{"127.0.0.2"});
    // Both waiting places are kept now.
    EXPECT_TRUE(waitClosed(connectFrom("127.0.0.5")));
    EXPECT_EQ(controller->unconfirmedCount(), 2);

    // The newcomer waited for its question half the idle time, and its
    // question still stands the whole of it.
    ASSERT_TRUE(waitClosed(newcomer));
    EXPECT_GE(newcomerAsked.elapsed(), idleMilliseconds * 8 / 10);
    EXPECT_NE(log.str().find(": no answer for 2000 ms\n"), std::string::npos) << log.str();
    ASSERT_TRUE(QTest::qWaitFor([&] { return asked.size() == 3u; }, kTimeoutMs));
    EXPECT_EQ(asked.back(), "127.0.0.3");
    EXPECT_EQ(withdrawn, (std::vector<QString>{"127.0.0.2", "127.0.0.4"}));
    ASSERT_TRUE(held);
    held(true);
    send(third, encode(TagImageRequest, ints({90, 8, 8})));
    EXPECT_GT(readImageReply(third).size(), 0);
}

// Peers that fill every waiting place and come back at once whenever they
// are closed or refused, whether they wait to be closed for silence or
// leave first, from the same address or a new one each time.
struct RollingPeers {
    const char* name;
    bool leaveFirst;
    bool newAddress;
};

void PrintTo(const RollingPeers& peers, std::ostream* os) { *os << peers.name; }

class TransmitRollingPeersTest : public TransmitControllerTest, public ::testing::WithParamInterface<RollingPeers> {};

// However the waiting peers leave, a new device gets a place, is asked
// about, and once allowed is served.
TEST_P(TransmitRollingPeersTest, ANewDeviceGetsAPlaceAndItsQuestion) {
    const RollingPeers peersKind = GetParam();
    idleMilliseconds = 600;
    answer_ = Answer::Hold;
    start();
    std::vector<std::unique_ptr<QTcpSocket>> peers;
    int closings = 0;
    int leavings = 0;
    int addresses = 0;
    bool coming = true;
    QObject context;
    // The first four addresses stand for the same four peers; a new address
    // is one no peer used before.
    const auto addressOf = [&](int peer) {
        if (!peersKind.newAddress)
            return QString("127.0.0.%1").arg(2 + peer);
        ++addresses;
        return QString("127.1.%1.%2").arg(addresses / 250).arg(addresses % 250 + 1);
    };
    std::function<void(int)> comeAgain = [&](int peerIndex) {
        peers.push_back(std::make_unique<QTcpSocket>());
        QTcpSocket* peer = peers.back().get();
        EXPECT_TRUE(peer->bind(QHostAddress(addressOf(peerIndex))));
        QObject::connect(peer, &QAbstractSocket::stateChanged, &context,
                         [&, peer, peerIndex](QAbstractSocket::SocketState state) {
                             if (!coming)
                                 return;
                             if (state == QAbstractSocket::ConnectedState && peersKind.leaveFirst) {
                                 // Leaves before its question's time is up.
                                 QTimer::singleShot(idleMilliseconds * 9 / 10, &context, [&, peer] {
                                     if (coming && peer->state() == QAbstractSocket::ConnectedState) {
                                         ++leavings;
                                         peer->abort();
                                     }
                                 });
                                 return;
                             }
                             if (state != QAbstractSocket::UnconnectedState)
                                 return;
                             peer->disconnect(&context);
                             ++closings;
                             QTimer::singleShot(10, &context, [&, peerIndex] { comeAgain(peerIndex); });
                         });
        peer->connectToHost(QHostAddress::LocalHost, controller->port());
    };
    for (int peer = 0; peer < TransmitController::kDefaultMaxConnections; ++peer)
        comeAgain(peer);
    // Every peer has been closed or has left, and they hold every waiting
    // place again.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return closings >= TransmitController::kDefaultMaxConnections + 2 &&
                   controller->unconfirmedCount() == TransmitController::kDefaultMaxConnections;
        },
        kTimeoutMs))
        << log.str();
    if (peersKind.leaveFirst)
        ASSERT_GE(leavings, 2);
    else
        ASSERT_NE(log.str().find(": no answer for 600 ms\n"), std::string::npos) << log.str();

    QTcpSocket& newcomer = connectFrom("127.0.0.6");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !asked.empty() && asked.back() == "127.0.0.6"; }, kTimeoutMs))
        << log.str();
    ASSERT_TRUE(held);
    auto answer = std::move(held);
    held = nullptr;
    answer(true);
    send(newcomer, encode(TagImageRequest, ints({90, 8, 8})));
    EXPECT_GT(readImageReply(newcomer).size(), 0);
    EXPECT_EQ(newcomer.state(), QAbstractSocket::ConnectedState);
    EXPECT_EQ(log.str().find("T Refused socket from 127.0.0.6"), std::string::npos) << log.str();
    EXPECT_EQ(log.str().find("T Closing socket from 127.0.0.6"), std::string::npos) << log.str();
    // The peers still come and wait.
    EXPECT_TRUE(QTest::qWaitFor([&] { return controller->unconfirmedCount() >= 1; }, kTimeoutMs));
    coming = false;
}

INSTANTIATE_TEST_SUITE_P(, TransmitRollingPeersTest,
                         ::testing::Values(RollingPeers{"ClosedForSilenceSameAddress", false, false},
                                           RollingPeers{"ClosedForSilenceNewAddress", false, true},
                                           RollingPeers{"LeaveFirstSameAddress", true, false},
                                           RollingPeers{"LeaveFirstNewAddress", true, true}),
                         [](const ::testing::TestParamInfo<RollingPeers>& info) { return info.param.name; });

} // namespace TransmitControllerTestCases
