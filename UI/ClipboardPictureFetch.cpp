/*
 * Drives one clipboard request over a private X connection, as a fixed conversation with the
 * selection's owner. fetch builds an Asker, and fetchOn asks for the list of offered types, picks
 * one and asks for the picture, which arrives whole or in pieces. Every answer lands in the same
 * window property, so each successful ask or nextPiece is followed by a take before more is
 * requested. The waits for the owner go through waitFor, which watches the deadline and the cancel
 * flag.
 */
#include "UI/ClipboardPictureFetch.h"

#include <QGuiApplication>
#include <QString>

#include <xcb/xcb.h>

#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>

namespace ClipboardPictureFetch {
namespace {

using Clock = std::chrono::steady_clock;
// How often a wait looks whether it was cancelled.
constexpr int kCancelLookMs = 50;
// The most types of an owner's list that are read.
constexpr size_t kMaxTargets = 1024;

// xcb hands out replies and events as malloc'd blocks that the caller must free; holding them this
// way covers the many early returns.
struct Freed {
    void operator()(void* pointer) const { std::free(pointer); }
};
template <class T> using Held = std::unique_ptr<T, Freed>;

enum class Taken { Value, Failed, TooLarge };

// One request's conversation with the selection's owner, on a connection
// and a window of its own, both gone with it.
class Asker {
public:
    // Any early return leaves m_window at 0, so ready() is false and no request may follow.
    // xcb_connect never returns null: a failed connection is an object in an error state, which
    // the destructor still has to disconnect.
    explicit Asker(const std::atomic<bool>& cancelled) : m_cancelled(cancelled) {
        int screenNumber = 0;
        m_connection = xcb_connect(nullptr, &screenNumber);
        if (xcb_connection_has_error(m_connection))
            return;
        xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(m_connection));
        for (int i = 0; i < screenNumber && screens.rem > 0; ++i)
            xcb_screen_next(&screens);
        if (screens.rem <= 0)
            return;
        m_window = xcb_generate_id(m_connection);
        // Without this mask the server would not report property changes and nextPiece would time
        // out. The owner's selection answer arrives regardless of the mask.
        const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_window, screens.data->root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &events);
        m_clipboard = atom("CLIPBOARD");
        m_property = atom("QUARVEL_CLIPBOARD_PICTURE");
    }
    ~Asker() {
        if (m_window && !xcb_connection_has_error(m_connection))
            xcb_destroy_window(m_connection, m_window);
        xcb_disconnect(m_connection);
    }
    Asker(const Asker&) = delete;
    Asker& operator=(const Asker&) = delete;

    bool ready() const { return m_window && m_clipboard && m_property; }

    xcb_atom_t atom(const char* name) {
        Held<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
            m_connection, xcb_intern_atom(m_connection, 0, uint16_t(std::strlen(name)), name), nullptr));
        return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    }

    // Asks the owner to put the selection as target on the window's
    // property; false when it refused or did not answer in time.
    bool ask(xcb_atom_t target) {
        xcb_convert_selection(m_connection, m_window, m_clipboard, target, m_property, XCB_CURRENT_TIME);
        xcb_atom_t put = XCB_ATOM_NONE;
        const bool answered = waitFor([&](const xcb_generic_event_t& event) {
            // The top bit marks an event sent by another client, as the owner's answer is: 159 &
            // 0x7f gives 31, XCB_SELECTION_NOTIFY.
            if ((event.response_type & 0x7f) != XCB_SELECTION_NOTIFY)
                return false;
            const auto& notify = reinterpret_cast<const xcb_selection_notify_event_t&>(event);
            if (notify.requestor != m_window || notify.selection != m_clipboard || notify.target != target)
                return false;
            put = notify.property;
            return true;
        });
        // A refusal is also an answer, but it names no property, so put stays XCB_ATOM_NONE and
        // differs from m_property.
        return answered && put == m_property;
    }

    // Waits for the owner's next piece of an incremental transfer.
    bool nextPiece() {
        // Deleting the property in take raises a notify too, with another state, which must not
        // count as a piece. The notify for the incremental announcement itself comes before the
        // selection answer, so ask has already discarded it.
        return waitFor([&](const xcb_generic_event_t& event) {
            if ((event.response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
                return false;
            const auto& notify = reinterpret_cast<const xcb_property_notify_event_t&>(event);
            return notify.window == m_window && notify.atom == m_property && notify.state == XCB_PROPERTY_NEW_VALUE;
        });
    }

    // The property's value, read and deleted (which tells an incremental
    // sender to send on), when it is at most maxBytes.
    Taken take(xcb_atom_t& type, uint8_t& format, QByteArray& value, size_t maxBytes) {
        // A read of length zero returns only the type, the format and, in bytes_after, the full
        // size, so an oversized value is refused before its bytes are transferred.
        Held<xcb_get_property_reply_t> head(xcb_get_property_reply(
            m_connection,
            xcb_get_property(m_connection, 0, m_window, m_property, XCB_GET_PROPERTY_TYPE_ANY, 0, 0), nullptr));
        if (!head || head->type == XCB_ATOM_NONE)
            return Taken::Failed;
        const uint32_t size = head->bytes_after;
        if (size > maxBytes)
            return Taken::TooLarge;
        // The length counts 4-byte units, and the extra one covers a remainder: 10 bytes give 10 /
        // 4 + 1 = 3 units, or 12 bytes. The server deletes the property only when nothing is left
        // unread.
        Held<xcb_get_property_reply_t> body(xcb_get_property_reply(
            m_connection,
            xcb_get_property(m_connection, 1, m_window, m_property, XCB_GET_PROPERTY_TYPE_ANY, 0, size / 4 + 1),
            nullptr));
        // The owner can rewrite the property between the two reads, so the second must agree with
        // the first.
        if (!body || body->type != head->type || body->format != head->format || body->bytes_after != 0)
            return Taken::Failed;
        const int length = xcb_get_property_value_length(body.get());
        if (length < 0 || uint32_t(length) != size)
            return Taken::Failed;
        if (body->format != 8 && body->format != 16 && body->format != 32)
            return Taken::Failed;
        if (uint64_t(body->value_len) * (body->format / 8) != uint64_t(size))
            return Taken::Failed;
        type = body->type;
        format = body->format;
        value = QByteArray(static_cast<const char*>(xcb_get_property_value(body.get())), length);
        return Taken::Value;
    }

private:
    // Handles the connection's events until wanted takes one: false when
    // none came in time, the connection broke or the wait was cancelled.
    bool waitFor(const std::function<bool(const xcb_generic_event_t&)>& wanted) {
        // Set once per wait, so unrelated events do not prolong it; an incremental transfer gets a
        // new deadline for each piece.
        const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(kAnswerWaitMs);
        // Requests are buffered; unflushed, the wait could be for an answer to something never
        // sent.
        xcb_flush(m_connection);
        for (;;) {
            // The queue is drained before polling because xcb may have read events from the socket
            // while fetching a reply, and poll would not report those.
            while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) {
                const Held<xcb_generic_event_t> held(event);
                if (wanted(*event))
                    return true;
            }
            if (xcb_connection_has_error(m_connection) || m_cancelled)
                return false;
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (left <= 0)
                return false;
            pollfd readable = {xcb_get_file_descriptor(m_connection), POLLIN, 0};
            // The result is not needed: after data, a timeout or a signal the loop looks again.
            // With 5000 ms left it sleeps at most 50, with 20 left at most 20.
            poll(&readable, 1, int(std::min<long long>(left, kCancelLookMs)));
        }
    }

    const std::atomic<bool>& m_cancelled;
    xcb_connection_t* m_connection = nullptr;
    xcb_window_t m_window = 0;
    xcb_atom_t m_clipboard = XCB_ATOM_NONE;
    xcb_atom_t m_property = XCB_ATOM_NONE;
};

// The first of types that the owner's list names, or none.
xcb_atom_t firstOffered(Asker& asker, const std::vector<const char*>& types, const QByteArray& list) {
    // The list is packed 32-bit atoms, so 12 bytes hold 3.
    const size_t count = size_t(list.size()) / 4;
    // The caller's types form the outer loop, so their order decides the choice, not the owner's.
    for (const char* type : types) {
        const xcb_atom_t wanted = asker.atom(type);
        for (size_t i = 0; wanted != XCB_ATOM_NONE && i < count; ++i) {
            uint32_t offered = 0;
            std::memcpy(&offered, list.constData() + i * 4, 4);
            if (offered == wanted)
                return wanted;
        }
    }
    return XCB_ATOM_NONE;
}

Fetched refusal(Taken taken) { return taken == Taken::TooLarge ? Fetched::TooLarge : Fetched::Nothing; }

Fetched fetchOn(Asker& asker, const std::vector<const char*>& types, size_t maxBytes, QByteArray& bytes) {
    if (!asker.ready() || !asker.ask(asker.atom("TARGETS")))
        return Fetched::Nothing;
    xcb_atom_t type = XCB_ATOM_NONE;
    uint8_t format = 0;
    QByteArray list;
    // A list above 1024 * 4 = 4096 bytes is refused, not cut short.
    if (asker.take(type, format, list, kMaxTargets * 4) != Taken::Value || format != 32)
        return Fetched::Nothing;
    const xcb_atom_t picture = firstOffered(asker, types, list);
    if (picture == XCB_ATOM_NONE)
        return Fetched::NotOffered;
    // An owner that sends nothing for the type it offered is not asked for
    // another.
    if (!asker.ask(picture))
        return Fetched::Nothing;
    QByteArray value;
    if (const Taken taken = asker.take(type, format, value, maxBytes); taken != Taken::Value)
        return refusal(taken);
    if (type != asker.atom("INCR")) {
        if (format != 8 || value.isEmpty())
            return Fetched::Nothing;
        bytes = value;
        return Fetched::Picture;
    }
    // An incremental transfer: its announced lower bound, then pieces,
    // each read and deleted, until an empty one.
    uint32_t announced = 0;
    if (format != 32 || value.size() != 4)
        return Fetched::Nothing;
    std::memcpy(&announced, value.constData(), 4);
    // The announcement only allows an early refusal; the pieces are still measured as they come.
    if (announced > maxBytes)
        return Fetched::TooLarge;
    QByteArray received;
    for (;;) {
        if (!asker.nextPiece())
            return Fetched::Nothing;
        QByteArray piece;
        // Each piece may use only what remains: with maxBytes 1000 and 600 received, at most 400.
        // The subtraction cannot wrap, as received never exceeds maxBytes.
        if (const Taken taken = asker.take(type, format, piece, maxBytes - size_t(received.size()));
            taken != Taken::Value)
            return refusal(taken);
        if (format != 8)
            return Fetched::Nothing;
        if (piece.isEmpty())
            break;
        received.append(piece);
    }
    if (received.isEmpty())
        return Fetched::Nothing;
    // Assigned only after the closing empty piece, so a broken transfer never hands out part of a
    // picture.
    bytes = received;
    return Fetched::Picture;
}

} // namespace

bool available() { return QGuiApplication::platformName() == QLatin1String("xcb"); }

Fetched fetch(const std::vector<const char*>& types, size_t maxBytes, const std::atomic<bool>& cancelled,
              QByteArray& bytes) {
    bytes.clear();
    Asker asker(cancelled);
    const Fetched fetched = fetchOn(asker, types, maxBytes, bytes);
    // A cancelled wait surfaces as Nothing and is renamed here; a picture that was already
    // complete is still returned.
    if (cancelled && fetched != Fetched::Picture)
        return Fetched::Cancelled;
    return fetched;
}

} // namespace ClipboardPictureFetch
