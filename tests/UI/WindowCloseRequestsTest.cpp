// The window manager's close request is told apart from every other X event
// the application sees, by its message type, its protocol atom and its form.

#include "UI/WindowCloseRequests.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QTest>
#include <QWidget>

#include <xcb/xcb.h>

#include <cstring>

namespace WindowCloseRequestsTestCases {

namespace {

// Arbitrary distinct atom numbers will do, because isCloseRequest takes both atoms as arguments.
// The table's near misses, kDelete + 1 = 303 and kProtocols + 5 = 306, match neither.
constexpr uint32_t kProtocols = 301;
constexpr uint32_t kDelete = 302;

xcb_client_message_event_t clientMessage(uint8_t type, uint8_t format, uint32_t messageType, uint32_t first) {
    xcb_client_message_event_t event;
    // Zeroed first, so the fields and data words not set below hold known values.
    std::memset(&event, 0, sizeof event);
    event.response_type = type;
    event.format = format;
    event.window = 0x2a00007;
    event.type = messageType;
    event.data.data32[0] = first;
    return event;
}

} // namespace

TEST(WindowCloseRequestsTest, OnlyTheDeleteProtocolMessageIsACloseRequest) {
    const struct {
        const char* name;
        const char* eventType;
        xcb_client_message_event_t event;
        bool want;
    } cases[] = {
        {"close request", "xcb_generic_event_t", clientMessage(XCB_CLIENT_MESSAGE, 32, kProtocols, kDelete), true},
        // Sent by another client, as a window manager's is.
        {"sent close request", "xcb_generic_event_t",
         clientMessage(XCB_CLIENT_MESSAGE | 0x80, 32, kProtocols, kDelete), true},
        // A window manager's ping uses the same message type.
        {"ping", "xcb_generic_event_t", clientMessage(XCB_CLIENT_MESSAGE, 32, kProtocols, kDelete + 1), false},
        {"other message type", "xcb_generic_event_t", clientMessage(XCB_CLIENT_MESSAGE, 32, kProtocols + 5, kDelete),
         false},
        {"8-bit data", "xcb_generic_event_t", clientMessage(XCB_CLIENT_MESSAGE, 8, kProtocols, kDelete), false},
        {"not a client message", "xcb_generic_event_t", clientMessage(XCB_KEY_PRESS, 32, kProtocols, kDelete), false},
        {"other platform", "windows_generic_MSG", clientMessage(XCB_CLIENT_MESSAGE, 32, kProtocols, kDelete), false},
    };
    // Each row starts with window at 0, so the second check shows that a refused event leaves it
    // alone, while an accepted one hands back the id 0x2a00007 set by clientMessage.
    for (const auto& c : cases) {
        WId window = 0;
        EXPECT_EQ(WindowCloseRequests::isCloseRequest(c.eventType, &c.event, kProtocols, kDelete, window), c.want)
            << c.name;
        EXPECT_EQ(window, c.want ? WId(0x2a00007) : WId(0)) << c.name;
    }
    // A null message is refused even though the event type name matches.
    WId window = 0;
    EXPECT_FALSE(WindowCloseRequests::isCloseRequest("xcb_generic_event_t", nullptr, kProtocols, kDelete, window));
}

TEST(WindowCloseRequestsTest, AWindowAskedToCloseUnderAModalSheetClosesOnceTheSheetHasGone) {
    QWidget window;
    window.resize(200, 100);
    window.show();
    // Application modality makes the sheet block the other window; the assertion on
    // activeModalWidget confirms that before any request is kept.
    QDialog sheet;
    sheet.setWindowModality(Qt::ApplicationModal);
    sheet.show();
    QCoreApplication::processEvents();
    ASSERT_EQ(QApplication::activeModalWidget(), &sheet);

    KeptCloseRequests kept;
    EXPECT_FALSE(kept.keep(sheet.winId())) << "the sheet itself is not kept";
    EXPECT_TRUE(kept.keep(window.winId()));
    EXPECT_TRUE(kept.keep(window.winId()));
    EXPECT_EQ(kept.kept(), 1u) << "a second request keeps the window once";
    // Kept through the pointer and then destroyed, this widget must drop out of the list by
    // itself. The count stays at 1 because the first window is still waiting.
    auto* deleted = new QWidget;
    kept.keep(deleted);
    delete deleted;
    EXPECT_EQ(kept.kept(), 1u) << "a deleted window is forgotten";

    // Gives a close that came too early the chance to run, so the visibility check means
    // something.
    QCoreApplication::processEvents();
    EXPECT_TRUE(window.isVisible()) << "closed while the sheet still blocks it";
    sheet.hide();
    // The close may arrive through the event loop after the sheet hides, so this keeps processing
    // events until the window is gone, for at most 5000 ms. The kept list must then be empty.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window.isVisible(); }, 5000));
    EXPECT_EQ(kept.kept(), 0u);
}

} // namespace WindowCloseRequestsTestCases
