/*
 * Recognises a window manager's close request among the raw xcb events and reports its window id,
 * and separately keeps windows whose close has to wait until no modal dialog blocks them.
 * KeptCloseRequests finds a window by such an id, watches it with an event filter and closes it
 * once it is unblocked.
 */
#include "UI/WindowCloseRequests.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

#include <xcb/xcb.h>

#include <cstdlib>
#include <algorithm>
#include <cstring>

namespace {

// The 1 asks for existing atoms only, so an unknown name gives 0, as does a failed reply. The
// reply is the caller's to free, and free accepts null.
uint32_t internAtom(xcb_connection_t* connection, const char* name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 1, uint16_t(std::strlen(name)), name), nullptr);
    const uint32_t atom = reply ? reply->atom : 0;
    std::free(reply);
    return atom;
}

} // namespace

WindowCloseRequests::WindowCloseRequests(std::function<void(WId)> onRequest) : m_onRequest(std::move(onRequest)) {}

// The first call decides for good: m_looked is set before the lookup, so a failed one is not
// repeated. On a platform other than X11 both atoms stay 0.
bool WindowCloseRequests::atoms() {
    if (!m_looked) {
        m_looked = true;
        auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
        if (xcb_connection_t* connection = x11 ? x11->connection() : nullptr) {
            m_protocols = internAtom(connection, "WM_PROTOCOLS");
            m_delete = internAtom(connection, "WM_DELETE_WINDOW");
        }
    }
    return m_protocols != 0 && m_delete != 0;
}

// Writes window only when it returns true.
bool WindowCloseRequests::isCloseRequest(const QByteArray& eventType, const void* message, uint32_t protocolsAtom,
                                         uint32_t deleteAtom, WId& window) {
    if (eventType != "xcb_generic_event_t" || !message)
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The top bit marks an event sent by another client, as these are.
    if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE)
        return false;
    const auto* client = static_cast<const xcb_client_message_event_t*>(message);
    // The format comes first because data32 is meaningful only at 32 bits. The first value names
    // the protocol, which tells a close from other WM_PROTOCOLS messages.
    if (client->format != 32 || client->type != protocolsAtom || client->data.data32[0] != deleteAtom)
        return false;
    window = WId(client->window);
    return true;
}

bool WindowCloseRequests::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    WId window = 0;
    if (eventType == "xcb_generic_event_t" && atoms() &&
        isCloseRequest(eventType, message, m_protocols, m_delete, window) && m_onRequest)
        m_onRequest(window);
    // Returns false even for a reported request, so Qt still handles the event itself.
    return false;
}

bool KeptCloseRequests::keep(WId window) {
    QWidget* modal = QApplication::activeModalWidget();
    for (QWidget* top : QApplication::topLevelWidgets()) {
        // internalWinId only reads the id, whereas winId would create a native window for a widget
        // without one. The active modal window is passed over, since it is not the one being
        // blocked.
        if (top != modal && top->isVisible() && top->internalWinId() == window) {
            keep(top);
            return true;
        }
    }
    return false;
}

// A window already in the list is not added again, so repeated requests end in one close.
void KeptCloseRequests::keep(QWidget* window) {
    if (!window || std::find(m_windows.begin(), m_windows.end(), window) != m_windows.end())
        return;
    m_windows.emplace_back(window);
    window->installEventFilter(this);
}

// Entries of destroyed windows turn null and may linger until the next filtered event, hence the
// count of live ones.
size_t KeptCloseRequests::kept() const {
    return size_t(std::count_if(m_windows.begin(), m_windows.end(), [](const QPointer<QWidget>& w) { return !w.isNull(); }));
}

bool KeptCloseRequests::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::WindowUnblocked) {
        const auto found = std::find(m_windows.begin(), m_windows.end(), watched);
        if (found != m_windows.end()) {
            QWidget* window = found->data();
            // The entry and the filter go before the close, so one request closes once. Queuing
            // lets the unblocking event finish first, and Qt drops the call if the window is
            // destroyed meanwhile.
            m_windows.erase(found);
            window->removeEventFilter(this);
            QMetaObject::invokeMethod(window, &QWidget::close, Qt::QueuedConnection);
        }
    }
    m_windows.erase(std::remove_if(m_windows.begin(), m_windows.end(), [](const QPointer<QWidget>& w) { return w.isNull(); }),
                    m_windows.end());
    return QObject::eventFilter(watched, event);
}
