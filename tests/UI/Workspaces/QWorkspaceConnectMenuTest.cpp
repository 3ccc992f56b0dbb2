/*
 * Checks the Connect menu and the link that it starts: its place in the bar, its items, switching
 * the link on and off, and what a connected device can do to the current panel. The fixture gives
 * the menu a factory whose links listen on the loopback address; tests then connect a plain
 * QTcpSocket and send encoded messages. Replies, disconnections and boxes arrive through the event
 * loop, so the tests wait with QTest::qWaitFor(), which keeps handling events. The log stream is
 * captured as well, because some outcomes are checked by their log text.
 */
#include "UI/Workspaces/QWorkspaceConnectMenu.h"

#include "MenuTestSupport.h"

#include "App/App/Preferences/ApplicationPreferences.h"
#include "Connect/Transmit.h"
#include "Connect/TransmitMessages.h"
#include "Core/Canvas.h"
#include "Core/Layer.h"
#include "Core/Log.h"
#include "Core/Panel.h"
#include "Core/Stage.h"
#include "Core/StageEntryCamera.h"
#include "UI/Workspaces/QWorkspaceViewportStageMenu.h"
#include "UI/Workspaces/QWorkspaceWindowMenu.h"
#include "tests/Connect/TransmitTestBytes.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QMessageBox>
#include <QPointer>
#include <QTcpSocket>
#include <QTest>

#include <cstring>
#include <sstream>

namespace QWorkspaceConnectMenuTestCases {

using namespace TransmitMessages;

namespace {

using namespace transmittest;

// An upper limit and not a delay: a wait ends as soon as its condition holds, so only a failing
// test takes this long.
constexpr int kTimeoutMs = 10000;

// Development features as the bar is built, restored afterwards; comes
// before the window so that the bar sees it.
struct DevelopmentFeatures {
    explicit DevelopmentFeatures(bool on)
        : preferences(g_customApplication->preferences()), saved(preferences->showDevelopmentFeatures()) {
        preferences->setShowDevelopmentFeatures(on);
    }
    ~DevelopmentFeatures() { preferences->setShowDevelopmentFeatures(saved); }
    // Must be declared before saved, because members are initialised in the order of declaration
    // and saved is read through this pointer.
    ApplicationPreferences* preferences;
    bool saved;
};

// The workspace's own link services, on the loopback address, unannounced,
// with every device allowed.
std::unique_ptr<Transmit> loopbackLink() {
    // Starting from the workspace's services keeps the real handling of camera and pictures. Only
    // the confirmation and the publishing callback are replaced.
    TransmitController::Services services = Transmit::workspaceServices();
    // Answers at once, so no confirmation box opens while a test waits for its connection.
    services.confirmDevice = [](const QString&, std::function<void(bool)> answer) { answer(true); };
    services.published = nullptr;
    auto link = std::make_unique<Transmit>(services);
    // Port 0 lets the system pick a free port, so that runs side by side do not collide. Tests
    // read the actual number from the controller.
    link->controller()->setListenAddress(QHostAddress::LocalHost, 0);
    link->controller()->setPublishing(false);
    return link;
}

class QWorkspaceConnectMenuTest : public ::testing::Test {
protected:
    void SetUp() override {
        // out is the program's log stream. It points into this object during a test, so TearDown()
        // has to restore it before log is destroyed.
        previousLog = out;
        out = &log;
        ASSERT_NE(menu(), nullptr);
        // Set before a test can start transmitting, since the menu calls the factory when it needs
        // a link.
        menu()->setLinkFactory(loopbackLink);
    }
    void TearDown() override { out = previousLog; }

    QWorkspaceConnectMenu* menu() { return fixture.bar()->connectMenu(); }

    // Needs a running link. The client counts as connected before the application has taken the
    // connection, so the second wait runs events until the controller has it too. Without it a
    // test could go on too early.
    bool connectTo(QTcpSocket& client, quint16 port) {
        client.connectToHost(QHostAddress::LocalHost, port);
        return client.waitForConnected(kTimeoutMs) &&
               QTest::qWaitFor([&] { return menu()->transmit()->controller()->connectionCount() > 0; }, kTimeoutMs);
    }

    // flush() hands the bytes to the system at once instead of leaving them for the event loop.
    static void send(QTcpSocket& client, const std::vector<char>& bytes) {
        client.write(bytes.data(), qint64(bytes.size()));
        client.flush();
    }

    std::ostringstream log;
    std::ostream* previousLog = nullptr;
    // Members are destroyed in reverse order, so the bar is gone before the preference gets its
    // former value back.
    DevelopmentFeatures development{true};
    menutest::MenuFixture fixture;
};

} // namespace

TEST(QWorkspaceConnectMenuBarTest, TheBarHoldsConnectAfterTheViewMenusOnlyWithDevelopmentFeatures) {
    {
        // The inner block ends the life of this bar and restores the preference before the second
        // bar is built with the opposite setting.
        DevelopmentFeatures off(false);
        menutest::MenuFixture plain;
        EXPECT_EQ(plain.bar()->connectMenu(), nullptr);
        for (QAction* top : plain.bar()->actions())
            EXPECT_NE(top->text(), "Connec&t");
    }
    DevelopmentFeatures on(true);
    menutest::MenuFixture fixture;
    QWorkspaceMenuBar* bar = fixture.bar();
    ASSERT_NE(bar->connectMenu(), nullptr);
    const QList<QAction*> tops = bar->actions();
    const qsizetype at = tops.indexOf(bar->connectMenu()->menuAction());
    // Together with the upper check below, this keeps at - 1 and at + 1 inside the list; a menu
    // missing from the bar would give -1 and stop here.
    ASSERT_GT(at, 0);
    EXPECT_EQ(tops[at - 1], bar->viewportStageMenu()->menuAction());
    ASSERT_LT(at + 1, tops.size());
    EXPECT_EQ(tops[at + 1], bar->windowMenu()->menuAction());
    EXPECT_EQ(tops[at]->text(), "Connec&t");
    // The menu is present but off, because no project is open yet.
    EXPECT_FALSE(bar->connectMenu()->isEnabled());
    EXPECT_TRUE(bar->connectMenu()->isTearOffEnabled());

    // The refresh and the text tool's lock reach it like the other menus.
    ASSERT_TRUE(fixture.newProject());
    bar->refreshEnabled();
    EXPECT_TRUE(bar->connectMenu()->isEnabled());
    // Setting the mode is followed by refreshEnabled() each time, and the enabled state is read
    // only after it.
    bar->setViewportToolContextMode(ViewportToolContextModeText);
    bar->refreshEnabled();
    EXPECT_FALSE(bar->connectMenu()->isEnabled());
    bar->setViewportToolContextMode(ViewportToolContextModeNone);
    bar->refreshEnabled();
    EXPECT_TRUE(bar->connectMenu()->isEnabled());
}

TEST_F(QWorkspaceConnectMenuTest, ItemsAndTheAboutBox) {
    EXPECT_EQ(menu()->title(), "Connec&t");
    // Separators are written as "-", so a single comparison covers texts, order and grouping.
    QStringList texts;
    for (QAction* action : menu()->actions())
        texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
    EXPECT_EQ(texts, (QStringList{"About 'Quarvel Connect'...", "-", "Start Transmitting"}));
    for (QAction* action : {menu()->aboutAction(), menu()->transmitAction()}) {
        EXPECT_TRUE(action->isCheckable());
        EXPECT_TRUE(action->shortcut().isEmpty());
    }

    menu()->aboutAction()->trigger();
    ASSERT_EQ(fixture.workspace.boxes.size(), 1u);
    EXPECT_EQ(fixture.workspace.boxes[0].title, "About 'Quarvel Connect':");
    EXPECT_EQ(fixture.workspace.boxes[0].text,
              "Use the 'Quarvel Connect' App for iPad or iPhone to add extra controls to Quarvel.");
    // Nothing resets its check mark: each use flips it.
    EXPECT_TRUE(menu()->aboutAction()->isChecked());
    menu()->aboutAction()->trigger();
    EXPECT_FALSE(menu()->aboutAction()->isChecked());
    // Using the About item twice must not have started a link.
    EXPECT_EQ(menu()->transmit(), nullptr);
}

TEST_F(QWorkspaceConnectMenuTest, StartTransmittingTogglesTheLinkAndAThirdUseStartsAFreshOne) {
    ASSERT_TRUE(fixture.newProject());
    menu()->updateMenuShow();
    EXPECT_TRUE(menu()->isEnabled());
    EXPECT_FALSE(menu()->transmitAction()->isChecked());

    menu()->transmitAction()->trigger();
    // This pointer is good only until the next use of the item, which ends the link; later checks
    // ask the menu again.
    Transmit* first = menu()->transmit();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->controller()->listening());
    EXPECT_TRUE(menu()->transmitAction()->isChecked());
    QTcpSocket client;
    ASSERT_TRUE(connectTo(client, first->controller()->port()));
    EXPECT_NE(log.str().find("QWorkspaceConnectMenu::setTransmitConnect\n"), std::string::npos);

    menu()->transmitAction()->trigger();
    EXPECT_EQ(menu()->transmit(), nullptr);
    EXPECT_FALSE(menu()->transmitAction()->isChecked());
    // The socket learns of the closed link only while events are handled, hence the wait instead
    // of a direct check.
    EXPECT_TRUE(QTest::qWaitFor([&] { return client.state() == QAbstractSocket::UnconnectedState; }, kTimeoutMs));

    menu()->transmitAction()->trigger();
    ASSERT_NE(menu()->transmit(), nullptr);
    EXPECT_TRUE(menu()->transmit()->controller()->listening());
    // The new link starts with no connections, so nothing has been carried over from the first.
    EXPECT_EQ(menu()->transmit()->controller()->connectionCount(), 0);
    EXPECT_TRUE(menu()->transmitAction()->isChecked());
    // The check mark follows the link when the menu opens.
    menu()->transmitAction()->setChecked(false);
    menu()->updateMenuShow();
    EXPECT_TRUE(menu()->transmitAction()->isChecked());
    menu()->transmitAction()->trigger();
    EXPECT_EQ(menu()->transmit(), nullptr);

    // Without a current panel the menu is off.
    fixture.workspace.closeProject(false, false);
    menu()->updateMenuShow();
    EXPECT_FALSE(menu()->isEnabled());
}

TEST_F(QWorkspaceConnectMenuTest, TheLinkSteersTheCurrentPanelCameraAndSendsItsPicture) {
    ASSERT_TRUE(fixture.newProject());
    std::shared_ptr<Panel> panel = fixture.workspace.panel();
    ASSERT_TRUE(panel);
    ASSERT_NE(panel->stage(true), nullptr);
    ASSERT_NE(fixture.workspace.stage(), nullptr);
    std::shared_ptr<StageEntryCamera> camera = panel->stage()->panelCamera();
    ASSERT_TRUE(camera);
    camera->setRotation(G3D::Matrix3(), false);
    // The camera starts at the origin and the changed flag is cleared, so that the position and
    // the flag seen later can only come from the message sent by the client.
    camera->setTranslation(G3D::Vector3(0, 0, 0), false);
    panel->setChangedSinceSave(false);
    Canvas* canvas = panel->canvas(false);
    ASSERT_NE(canvas, nullptr);
    std::shared_ptr<Layer> layer = canvas->getLayerViaLabel("Layer 1");
    ASSERT_TRUE(layer);
    layer->fillColorLayer(0, 0, 32, 16, 200, 40, 90, 255);
    // The box is worked out after the pixels are written, so that it covers the filled area.
    layer->generateBoundingBox();

    menu()->transmitAction()->trigger();
    ASSERT_NE(menu()->transmit(), nullptr);
    QTcpSocket client;
    ASSERT_TRUE(connectTo(client, menu()->transmit()->controller()->port()));

    fixture.workspace.viewportUpdates.clear();
    // Both messages go out in one write. The stream keeps their order, so camera control is
    // switched on before the pose arrives.
    send(client, encode(TagCameraActive, {1}) +
                     encode(TagDevicePose, floats({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0.5f, 0.25f, -1, 1})));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !fixture.workspace.viewportUpdates.empty(); }, kTimeoutMs));
    EXPECT_EQ(fixture.workspace.viewportUpdates, std::vector<bool>{false});
    // The last four floats of the pose hold the position, which is scaled by 100 on its way to the
    // camera: 0.5 becomes 50, 0.25 becomes 25 and -1 becomes -100.
    EXPECT_NEAR(camera->translation().x, 50, 1e-3);
    EXPECT_NEAR(camera->translation().y, 25, 1e-3);
    EXPECT_NEAR(camera->translation().z, -100, 1e-3);
    EXPECT_TRUE(panel->changedSinceSave());

    send(client, encode(TagImageRequest, ints({90, 32, 16})));
    // The reply starts with a length of 8 bytes, followed by that many bytes of JPEG data. TCP may
    // deliver them in pieces, so each part is waited for before it is read.
    ASSERT_TRUE(QTest::qWaitFor([&] { return client.bytesAvailable() >= 8; }, kTimeoutMs));
    uint64_t length = 0;
    std::memcpy(&length, client.read(8).constData(), 8);
    ASSERT_GT(length, 0u);
    // A bound far above the size of so small a picture catches a misread length here, before the
    // test waits for bytes that won't come.
    ASSERT_LT(length, 1'000'000u);
    ASSERT_TRUE(QTest::qWaitFor([&] { return client.bytesAvailable() >= qint64(length); }, kTimeoutMs));
    QImage picture;
    ASSERT_TRUE(picture.loadFromData(client.read(qint64(length)), "JPG"));
    ASSERT_EQ(picture.size(), QSize(32, 16));
    // The panel's colour, not a black picture.
    const QColor middle = picture.pixelColor(16, 8);
    // JPEG is lossy, so each channel may be off by 8: red, for example, may lie between 192 and
    // 208.
    EXPECT_NEAR(middle.red(), 200, 8);
    EXPECT_NEAR(middle.green(), 40, 8);
    EXPECT_NEAR(middle.blue(), 90, 8);

    // No current panel: nothing to send, the connection closes.
    fixture.workspace.closeProject(false, false);
    // The link is still running after the project is closed, so the request does reach it. The
    // last trigger of the test then stops the link.
    send(client, encode(TagImageRequest, ints({90, 32, 16})));
    EXPECT_TRUE(QTest::qWaitFor([&] { return client.state() == QAbstractSocket::UnconnectedState; }, kTimeoutMs));
    EXPECT_NE(log.str().find("EMPTY IMAGE!\n"), std::string::npos);
    menu()->transmitAction()->trigger();
}

TEST_F(QWorkspaceConnectMenuTest, TheConfirmationBoxNamesTheDeviceAndAnswersWithTheButtonPressed) {
    // Taken directly and not through loopbackLink(), whose replacement would answer without
    // showing a box.
    const TransmitController::Services services = Transmit::workspaceServices();
    ASSERT_TRUE(services.confirmDevice);
    for (const bool allow : {true, false}) {
        SCOPED_TRACE(allow ? "Allow" : "Deny");
        std::vector<bool> answers;
        services.confirmDevice("192.0.2.7", [&](bool answer) { answers.push_back(answer); });
        QMessageBox* box = nullptr;
        // The box is not there when confirmDevice() returns, so events are handled until one is
        // visible among the top-level widgets.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                for (QWidget* widget : QApplication::topLevelWidgets())
                    if (auto* found = qobject_cast<QMessageBox*>(widget); found && found->isVisible())
                        box = found;
                return box != nullptr;
            },
            kTimeoutMs));
        EXPECT_TRUE(box->text().contains("'192.0.2.7'"));
        // Nothing is answered while the box waits.
        EXPECT_TRUE(answers.empty());
        QAbstractButton* button = nullptr;
        for (QAbstractButton* b : box->buttons())
            if (b->text() == (allow ? "Allow" : "Deny"))
                button = b;
        ASSERT_NE(button, nullptr);
        button->click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !answers.empty(); }, kTimeoutMs));
        // Comparing the whole list checks the value and also that the callback ran only once.
        EXPECT_EQ(answers, std::vector<bool>{allow});
    }
    // A question withdrawn (its device left) closes without an answer.
    ASSERT_TRUE(services.withdrawQuestion);
    std::vector<bool> answers;
    services.confirmDevice("192.0.2.8", [&](bool answer) { answers.push_back(answer); });
    // A QPointer becomes null when its object is destroyed, so the wait after the withdrawal
    // proves that the box is deleted and not just hidden. Matching on the device's address rules
    // out a box from the loop above.
    QPointer<QMessageBox> box;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            for (QWidget* widget : QApplication::topLevelWidgets())
                if (auto* found = qobject_cast<QMessageBox*>(widget);
                    found && found->isVisible() && found->text().contains("'192.0.2.8'"))
                    box = found;
            return box != nullptr;
        },
        kTimeoutMs));
    services.withdrawQuestion("192.0.2.8");
    ASSERT_TRUE(QTest::qWaitFor([&] { return box.isNull(); }, kTimeoutMs));
    EXPECT_TRUE(answers.empty());
}

} // namespace QWorkspaceConnectMenuTestCases
