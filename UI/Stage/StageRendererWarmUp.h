#pragma once
// Gets the stage renderer's shader code made before the stage views need it,
// on a worker thread.
//
// A software OpenGL driver (Mesa's llvmpipe) turns a program into machine
// code at its first draw in each new pipeline state (target formats,
// blending, textures), for each context anew, not when it is linked: on a
// cold shader cache the first high-quality stage frame held the interface
// thread for over a second and a half, almost all of it in the occlusion,
// deferred lighting and film draws. The driver keeps that code in its shader
// cache on disk, keyed by the program and the state, where any context of
// any process finds it. So a worker renders a default stage once through
// each render mode, with a renderer, a render device and a context of its
// own, at a size that is not a power of two, as the views' sizes are, and
// the views' first frame reads the code from the cache instead of making it.
//
// While a warm-up runs the stage views draw a plain frame (running()) rather
// than making the code themselves; whenDone then runs on the thread that made
// the warm-up, to draw them again.

#include <QSurfaceFormat>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

class QObject;
class QWindow;

class StageRendererWarmUp {
public:
    // Starts the worker; format is the stage context's. Interface thread.
    StageRendererWarmUp(const QSurfaceFormat& format, std::function<void()> whenDone);
    // Asks the worker to stop after the pass it is in and waits for it;
    // whenDone does not run after this.
    ~StageRendererWarmUp();
    StageRendererWarmUp(const StageRendererWarmUp&) = delete;
    StageRendererWarmUp& operator=(const StageRendererWarmUp&) = delete;

    // True while any warm-up's worker has not finished.
    static bool running();

    // The size the worker renders at.
    static constexpr int kWidth = 150;
    static constexpr int kHeight = 90;

private:
    void run();
    void render();

    QSurfaceFormat m_format;
    std::unique_ptr<QWindow> m_surface;
    // Receives the call of whenDone on the interface thread; a call still
    // queued when the warm-up goes is dropped with it.
    std::unique_ptr<QObject> m_receiver;
    std::function<void()> m_whenDone;
    std::atomic<bool> m_stop{false};
    std::thread m_worker;
};
