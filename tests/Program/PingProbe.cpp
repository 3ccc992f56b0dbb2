/*
 * Keeps one ping outstanding at a time, on the probe's own thread, and waits for its answer with
 * no time limit until stop() is called. The driver steers the loop through the atomics and reads
 * the results under the mutex. A window that hangs for good therefore shows as one long wait,
 * recorded when the probe stops.
 */
#include "PingProbe.h"

#include <X11/Xlib.h>

#include <poll.h>

void PingProbe::run() {
    // Without a display the thread ends here and the figures stay at zero pings.
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return;
    const Window root = DefaultRootWindow(display);
    const Atom protocols = XInternAtom(display, "WM_PROTOCOLS", False);
    const Atom ping = XInternAtom(display, "_NET_WM_PING", False);
    // The toolkit sends the answer with the structure and substructure
    // masks of the root window; without a window manager the second one
    // reaches nobody.
    XSelectInput(display, root, StructureNotifyMask | SubstructureNotifyMask);
    long serial = 0;
    while (!m_stop) {
        XEvent event = {};
        event.xclient.type = ClientMessage;
        event.xclient.window = Window(m_window);
        event.xclient.message_type = protocols;
        event.xclient.format = 32;
        event.xclient.data.l[0] = long(ping);
        event.xclient.data.l[1] = ++serial;
        event.xclient.data.l[2] = long(m_window);
        XSendEvent(display, Window(m_window), False, NoEventMask, &event);
        XFlush(display);
        const auto sent = std::chrono::steady_clock::now();
        // Read at sending, so a long wait is charged to the action under way then, even if the
        // driver has since set another.
        const char* during = m_action.load();
        bool answered = false;
        while (!m_stop && !answered) {
            // Drain Xlib's own queue before polling: events already read from the socket would not
            // wake poll. The 20 ms limit lets stop() be noticed.
            while (!answered && XPending(display)) {
                XEvent reply;
                XNextEvent(display, &reply);
                answered = reply.type == ClientMessage && reply.xclient.message_type == protocols &&
                           reply.xclient.data.l[0] == long(ping) && reply.xclient.data.l[1] == serial;
            }
            if (!answered) {
                pollfd connection = {ConnectionNumber(display), POLLIN, 0};
                poll(&connection, 1, 20);
            }
        }
        const auto now = std::chrono::steady_clock::now();
        const double waited = std::chrono::duration<double, std::milli>(now - sent).count();
        {
            const std::lock_guard lock(m_mutex);
            if (answered) {
                m_lastAnsweredSent = sent;
                m_lastAnswered = now;
            }
            m_figures.unanswered = !answered;
            if (answered) {
                ++m_figures.pings;
                m_figures.over500Ms += waited > 500.0;
                m_figures.over2000Ms += waited > 2000.0;
            }
            // A ping cut off by stop() counts here too, though not in pings.
            if (waited > m_figures.longestMs) {
                m_figures.longestMs = waited;
                m_figures.longestDuring = during;
            }
        }
        if (waited > 500.0)
            std::fprintf(stderr, "ping: %.0f ms without an answer, during %s\n", waited, during);
        // Sleeps in 5 ms steps, 10 of them for a 50 ms pause, so that stop() and pingSoon() cut it
        // short.
        for (int i = 0; i < m_pauseSteps && !m_stop && !m_soon; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        m_soon = false;
    }
    XCloseDisplay(display);
}
