#include "UI/ThreadSanitizerHints.h"

#if defined(__SANITIZE_THREAD__)

#include <QThreadStorage>

namespace {

struct ReleaseAtThreadEnd {
    void* address;
    ~ReleaseAtThreadEnd() { threadSanitizerRelease(address); }
};

// A QThread destroys its thread-storage values in its finish code, after
// finished() has been emitted and before the join is signalled.
QThreadStorage<ReleaseAtThreadEnd*>& releasesAtThreadEnd() {
    static QThreadStorage<ReleaseAtThreadEnd*> storage;
    return storage;
}

} // namespace

void threadSanitizerReleaseAtQThreadEnd(void* address) {
    releasesAtThreadEnd().setLocalData(new ReleaseAtThreadEnd{address});
}

#endif
