#pragma once
// Qt's own semaphores, wait conditions and thread joins are compiled without
// ThreadSanitizer, so the ordering they give is invisible to it. These hints
// name that ordering where our hand-offs rely on it: release on the side that
// hands over, acquire on the side that takes over. They cost nothing in
// ordinary builds.

#if defined(__SANITIZE_THREAD__)
extern "C" void __tsan_acquire(void* address);
extern "C" void __tsan_release(void* address);
inline void threadSanitizerAcquire(void* address) { __tsan_acquire(address); }
inline void threadSanitizerRelease(void* address) { __tsan_release(address); }
// Releases the address once more as the calling QThread ends: after its
// finished() signal has gone out (Qt still reads the thread object then, its
// meta-object for the queued connections) and before wait() returns to the
// owner, who may then reuse the object's memory.
void threadSanitizerReleaseAtQThreadEnd(void* address);
#else
inline void threadSanitizerAcquire(void*) {}
inline void threadSanitizerRelease(void*) {}
inline void threadSanitizerReleaseAtQThreadEnd(void*) {}
#endif
