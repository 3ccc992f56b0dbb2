#pragma once
// Another application on the clipboard, as the X server sees one: it owns
// the CLIPBOARD selection from a thread and a connection of its own and
// offers a PNG picture, which it sends when asked in pieces of pieceBytes
// (an incremental transfer, as large pictures come), or never (as an
// application that hangs after its copy).
// Xlib defines macros (None, Bool, Status): include this header last.

#include <QByteArray>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <poll.h>

#include <algorithm>
#include <atomic>
#include <thread>

class ClipboardOwner {
public:
    // Owns the clipboard once the constructor has returned; false from
    // owning() when there is no display.
    ClipboardOwner(const QByteArray& png, bool sends, int pieceBytes = 16384)
        : m_png(png), m_sends(sends), m_pieceBytes(pieceBytes) {
        m_display = XOpenDisplay(nullptr);
        if (!m_display)
            return;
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
        if (m_display)
            XCloseDisplay(m_display);
    }
    ClipboardOwner(const ClipboardOwner&) = delete;
    ClipboardOwner& operator=(const ClipboardOwner&) = delete;

    bool owning() const { return m_owning; }
    // How many times the picture itself was asked for.
    int pictureRequests() const { return m_pictureRequests.load(); }
    // How many pieces of the picture went, the empty last one among them.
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
            if (!m_sends)
                return;
            // The requestor's deletes of the property ask for each piece.
            m_requestor = request.requestor;
            m_property = reply.property;
            m_sentBytes = 0;
            XSelectInput(m_display, m_requestor, PropertyChangeMask);
            const long announced = long(m_png.size());
            XChangeProperty(m_display, m_requestor, m_property, m_incr, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(&announced), 1);
        } else {
            reply.property = 0;
        }
        XSendEvent(m_display, request.requestor, False, NoEventMask, reinterpret_cast<XEvent*>(&reply));
        XFlush(m_display);
    }

    void sendOn(const XPropertyEvent& event) {
        if (!m_requestor || event.window != m_requestor || event.atom != m_property || event.state != PropertyDelete)
            return;
        const int piece = int(std::min<qsizetype>(m_pieceBytes, m_png.size() - m_sentBytes));
        XChangeProperty(m_display, m_requestor, m_property, m_pngType, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(m_png.constData() + m_sentBytes), piece);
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
    const bool m_sends;
    const int m_pieceBytes;
    Atom m_incr = 0;
    Window m_requestor = 0;
    Atom m_property = 0;
    qsizetype m_sentBytes = 0;
    std::atomic<int> m_piecesSent{0};
    std::atomic<bool> m_sentAll{false};
    Display* m_display = nullptr;
    Window m_window = 0;
    Atom m_clipboard = 0;
    Atom m_targets = 0;
    Atom m_pngType = 0;
    bool m_owning = false;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_pictureRequests{0};
    std::thread m_thread;
};
