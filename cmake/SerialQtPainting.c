/* Linked into the executables of the thread-sanitizer build only.
 *
 * QPainter and QImage split large fills, conversions and scalings into
 * tasks on Qt's global thread pool. Qt is not built with the sanitizer, so
 * the pool's hand-offs are invisible to it: a block one pooled task
 * allocates and another thread frees is reported as a race, with Qt's code
 * on both sides and none of ours. Qt asks QThreadPool::globalInstance() for
 * the pool each time and does the work on the calling thread when there is
 * none. An executable's definition comes first in the dynamic linker's
 * lookup, so this one (the C++ name of that function) makes Qt paint on the
 * calling thread in this build; no report of our own code is hidden. */
void* _ZN11QThreadPool14globalInstanceEv(void) { return 0; }
