#pragma once
// A window manager's question "do you still answer?", asked of the program's
// main window from outside all the time: how long the interface thread left
// its event loop unturned. The benches and the program tests share it.

#include <QString>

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
    // The longest wait a test allows for ms in a plain build: the checker
    // builds slow the program's interface thread as they slow everything.
#if defined(__SANITIZE_THREAD__)
    static constexpr double allowed(double ms) { return ms * 20; }
#elif defined(__SANITIZE_ADDRESS__)
    static constexpr double allowed(double ms) { return ms * 8; }
#else
    static constexpr double allowed(double ms) { return ms; }
#endif

    struct Figures {
        double longestMs = 0.0;
        std::string longestDuring;
        int pings = 0;
        int over500Ms = 0;
        int over2000Ms = 0;
        bool unanswered = false; // the last ping had no answer when stopped
    };

    explicit PingProbe(const QString& window, int pauseMs = 100)
        : m_window(window.toULong()), m_pauseSteps(std::max(1, pauseMs / 5)) {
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
    void run();

    // The X window pinged (Xlib's Window).
    const unsigned long m_window;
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
