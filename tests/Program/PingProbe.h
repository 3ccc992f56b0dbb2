#pragma once
// A window manager's question "do you still answer?", asked of the program's
// main window from outside all the time: how long the interface thread left
// its event loop unturned. The benches and the program tests share it.
// Xlib defines macros (None, Bool, Status): include this header last.

#include <QString>

#include <X11/Xlib.h>

#include <poll.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

// Pings a window again and again from a thread of its own, over a
// connection of its own, as a window manager asks whether a window still
// answers: a _NET_WM_PING client message, which the toolkit sends back to
// the root window from the interface thread's event loop. The next ping goes
// a pause after the answer (100 ms unless given), so a wait is never hidden
// behind an earlier one.
class PingProbe {
public:
    struct Figures {
        double longestMs = 0.0;
        std::string longestDuring;
        int pings = 0;
        int over500Ms = 0;
        int over2000Ms = 0;
        bool unanswered = false; // the last ping had no answer when stopped
    };

    explicit PingProbe(const QString& window, int pauseMs = 100)
        : m_window(Window(window.toULong())), m_pauseSteps(std::max(1, pauseMs / 5)) {
        m_thread = std::thread([this] { run(); });
    }
    ~PingProbe() { stop(); }
    PingProbe(const PingProbe&) = delete;
    PingProbe& operator=(const PingProbe&) = delete;

    using Clock = std::chrono::steady_clock;

    // What the driver does now, named with the longest wait; a literal.
    void setAction(const char* name) { m_action.store(name); }
    // The next ping goes now, not after the pause.
    void pingSoon() { m_soon = true; }
    // When the window answered the last ping it answered, if that ping was
    // sent at or after `since`.
    std::optional<Clock::time_point> answeredSince(Clock::time_point since) const {
        const std::lock_guard lock(m_mutex);
        if (m_lastAnsweredSent < since || m_lastAnswered < m_lastAnsweredSent)
            return std::nullopt;
        return m_lastAnswered;
    }
    void stop() {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
    }
    Figures figures() const {
        const std::lock_guard lock(m_mutex);
        return m_figures;
    }

private:
    void run() {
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
            event.xclient.window = m_window;
            event.xclient.message_type = protocols;
            event.xclient.format = 32;
            event.xclient.data.l[0] = long(ping);
            event.xclient.data.l[1] = ++serial;
            event.xclient.data.l[2] = long(m_window);
            XSendEvent(display, m_window, False, NoEventMask, &event);
            XFlush(display);
            const auto sent = std::chrono::steady_clock::now();
            const char* during = m_action.load();
            bool answered = false;
            while (!m_stop && !answered) {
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
                if (waited > m_figures.longestMs) {
                    m_figures.longestMs = waited;
                    m_figures.longestDuring = during;
                }
            }
            if (waited > 500.0)
                std::fprintf(stderr, "ping: %.0f ms without an answer, during %s\n", waited, during);
            for (int i = 0; i < m_pauseSteps && !m_stop && !m_soon; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            m_soon = false;
        }
        XCloseDisplay(display);
    }

    const Window m_window;
    const int m_pauseSteps;
    std::atomic<bool> m_stop{false};
    std::atomic<const char*> m_action{"opening"};
    std::atomic<bool> m_soon{false};
    mutable std::mutex m_mutex;
    Figures m_figures;
    Clock::time_point m_lastAnsweredSent;
    Clock::time_point m_lastAnswered;
    std::thread m_thread;
};
