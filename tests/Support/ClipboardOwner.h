#pragma once
// Another application on the clipboard, as the X server sees one: it owns
// the CLIPBOARD selection from a thread and a connection of its own and
// offers a PNG picture, which it sends when asked, at once or in pieces (an
// incremental transfer, as large pictures come), as told, or never (as an
// application that hangs after its copy). What it sends may be hostile: any
// format, any announced size.
// Xlib defines macros (None, Bool, Status): include this header last.

#include <QByteArray>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <poll.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

class ClipboardOwner {
public:
    struct Sending {
        bool sends = true;
        // 0: the picture in one property; else in pieces of this size.
        int pieceBytes = 0;
        // The property's format (8, 16 or 32 bits an item).
        int format = 8;
        // The size an incremental transfer announces; -1: the picture's.
        long announced = -1;
    };

    // Owns the clipboard once the constructor has returned; false from
    // owning() when there is no display.
    ClipboardOwner(const QByteArray& png, const Sending& sending) : m_png(png), m_sending(sending) {
        m_display = XOpenDisplay(nullptr);
        if (!m_display)
            return;
        // A requestor may be gone before a piece reaches it: Xlib's own
        // handler would end the process for that.
        m_handler = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
        m_window = XCreateSimpleWindow(m_display, DefaultRootWindow(m_display), 0, 0, 1, 1, 0, 0, 0);
        m_clipboard = XInternAtom(m_display, "CLIPBOARD", False);
        m_targets = XInternAtom(m_display, "TARGETS", False);
        m_pngType = XInternAtom(m_display, "image/png", False);
        m_incr = XInternAtom(m_display, "INCR", False);
        XSetSelectionOwner(m_display, m_clipboard, m_window, CurrentTime);
        XSync(m_display, False);
        m_owning = XGetSelectionOwner(m_display, m_clipboard) == m_window;
        m_thread = std::thread([this] { serve(); });
    }
    ~ClipboardOwner() {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        if (m_display) {
            XCloseDisplay(m_display);
            XSetErrorHandler(m_handler);
        }
    }
    ClipboardOwner(const ClipboardOwner&) = delete;
    ClipboardOwner& operator=(const ClipboardOwner&) = delete;

    bool owning() const { return m_owning; }
    // How many times the picture itself was asked for.
    int pictureRequests() const { return m_pictureRequests.load(); }
    // How many pieces of an incremental transfer went, the empty last one
    // among them.
    int piecesSent() const { return m_piecesSent.load(); }
    // Whether the last piece went.
    bool sentAll() const { return m_sentAll.load(); }

private:
    void serve() {
        while (!m_stop) {
            while (XPending(m_display)) {
                XEvent event;
                XNextEvent(m_display, &event);
                if (event.type == SelectionRequest)
                    answer(event.xselectionrequest);
                else if (event.type == PropertyNotify)
                    sendOn(event.xproperty);
            }
            pollfd connection = {ConnectionNumber(m_display), POLLIN, 0};
            poll(&connection, 1, 20);
        }
    }

    // Puts bytes on the requestor's property as items of the format.
    void put(Window requestor, Atom property, const char* bytes, int size) {
        const int item = m_sending.format / 8;
        if (m_sending.format == 32) {
            // Xlib takes 32-bit items as longs.
            std::vector<long> items(size_t(size / 4));
            for (size_t i = 0; i < items.size(); ++i) {
                uint32_t value = 0;
                std::memcpy(&value, bytes + i * 4, 4);
                items[i] = long(value);
            }
            XChangeProperty(m_display, requestor, property, m_pngType, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(items.data()), int(items.size()));
            return;
        }
        XChangeProperty(m_display, requestor, property, m_pngType, m_sending.format, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(bytes), size / item);
    }

    void answer(const XSelectionRequestEvent& request) {
        XSelectionEvent reply = {};
        reply.type = SelectionNotify;
        reply.display = request.display;
        reply.requestor = request.requestor;
        reply.selection = request.selection;
        reply.target = request.target;
        reply.time = request.time;
        reply.property = request.property == 0 ? request.target : request.property;
        if (request.target == m_targets) {
            const Atom offered[] = {m_targets, m_pngType};
            XChangeProperty(m_display, request.requestor, reply.property, XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(offered), 2);
        } else if (request.target == m_pngType) {
            ++m_pictureRequests;
            if (!m_sending.sends)
                return;
            if (m_sending.pieceBytes <= 0) {
                put(request.requestor, reply.property, m_png.constData(), int(m_png.size()));
            } else {
                // The requestor's deletes of the property ask for each piece.
                m_requestor = request.requestor;
                m_property = reply.property;
                m_sentBytes = 0;
                XSelectInput(m_display, m_requestor, PropertyChangeMask);
                const long announced = m_sending.announced >= 0 ? m_sending.announced : long(m_png.size());
                XChangeProperty(m_display, m_requestor, m_property, m_incr, 32, PropModeReplace,
                                reinterpret_cast<const unsigned char*>(&announced), 1);
            }
        } else {
            reply.property = 0;
        }
        XSendEvent(m_display, request.requestor, False, NoEventMask, reinterpret_cast<XEvent*>(&reply));
        XFlush(m_display);
    }

    void sendOn(const XPropertyEvent& event) {
        if (!m_requestor || event.window != m_requestor || event.atom != m_property || event.state != PropertyDelete)
            return;
        const int piece = int(std::min<qsizetype>(m_sending.pieceBytes, m_png.size() - m_sentBytes));
        put(m_requestor, m_property, m_png.constData() + m_sentBytes, piece);
        m_sentBytes += piece;
        ++m_piecesSent;
        if (piece == 0) {
            XSelectInput(m_display, m_requestor, NoEventMask);
            m_requestor = 0;
            m_sentAll = true;
        }
        XFlush(m_display);
    }

    const QByteArray m_png;
    const Sending m_sending;
    Display* m_display = nullptr;
    XErrorHandler m_handler = nullptr;
    Window m_window = 0;
    Atom m_clipboard = 0;
    Atom m_targets = 0;
    Atom m_pngType = 0;
    Atom m_incr = 0;
    bool m_owning = false;
    // The incremental transfer under way, on the serving thread only.
    Window m_requestor = 0;
    Atom m_property = 0;
    qsizetype m_sentBytes = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_pictureRequests{0};
    std::atomic<int> m_piecesSent{0};
    std::atomic<bool> m_sentAll{false};
    std::thread m_thread;
};
