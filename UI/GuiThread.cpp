#include "GuiThread.h"

#include "UI/ThreadSanitizerHints.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <atomic>
#include <thread>
#include <utility>

namespace {

std::atomic<std::thread::id> guiThread;

// Called by Qt in the thread that constructs the application object, or at
// once when this library is loaded after it.
void recordGuiThread() { guiThread.store(std::this_thread::get_id()); }

// The functor Qt's queued call holds. Being moved into the call is the last
// thing the sending thread writes of it, so each move ends with a release
// at the new place; the receiving thread takes over at the place the call
// holds it before it reads the work, and before it destroys a call that
// never ran.
class QueuedCall {
public:
    explicit QueuedCall(std::function<void()> work) : m_work(std::move(work)) {}
    QueuedCall(QueuedCall&& other) noexcept : m_work(std::move(other.m_work)) { threadSanitizerRelease(this); }
    QueuedCall(const QueuedCall&) = delete;
    QueuedCall& operator=(const QueuedCall&) = delete;
    QueuedCall& operator=(QueuedCall&&) = delete;
    // The work itself is destroyed after this body, once taken over.
    ~QueuedCall() { threadSanitizerAcquire(this); }

    void operator()() {
        threadSanitizerAcquire(this);
        if (m_work)
            m_work();
    }

private:
    std::function<void()> m_work;
};

} // namespace

Q_COREAPP_STARTUP_FUNCTION(recordGuiThread)

bool onGuiThread() { return std::this_thread::get_id() == guiThread.load(); }

void postToThreadOf(QObject* context, std::function<void()> work) {
    if (!context)
        return;
    QMetaObject::invokeMethod(context, QueuedCall(std::move(work)), Qt::QueuedConnection);
}
