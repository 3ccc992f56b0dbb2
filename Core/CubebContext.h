#pragma once
// The process-wide cubeb context through which playback and previews open
// their output streams. Made on first use and destroyed at process exit;
// without a usable audio system it stays null and the program runs silent.

struct cubeb;

class CubebContext {
public:
    // The context, or null when it could not be made; a failed start is not
    // retried. The first call is not guarded by a lock: the application makes
    // it on the main thread at start-up, before any audio thread runs.
    static cubeb* Context();

    ~CubebContext();
    CubebContext(const CubebContext&) = delete;
    CubebContext& operator=(const CubebContext&) = delete;

private:
    CubebContext();

    cubeb* m_context = nullptr;
};
