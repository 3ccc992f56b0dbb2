/* Linked into the executables of the thread-sanitizer build only.
 *
 * QProcess starts a child with clone(CLONE_VM | CLONE_VFORK): the child runs
 * on the parent's memory and thread storage until it calls exec. The
 * run-time's clone interceptor does its after-fork bookkeeping in the child,
 * and so in the parent's own records: from then on the thread that started
 * the child has its lock, unlock and wait calls ignored and its reports
 * muted, which shows its locked reads as races with other threads and hides
 * races of its own. Without those two flags the child is an ordinary fork
 * with memory of its own, which the run-time handles; it still only sets up
 * its descriptors and calls exec, so QProcess behaves the same. Thread
 * creation (CLONE_THREAD) is passed on untouched. The executable's
 * definition comes first in the dynamic linker's lookup; the next one is the
 * run-time's interceptor. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <sched.h>
#include <stdarg.h>
#include <sys/types.h>

typedef int (*CloneFunction)(int (*)(void*), void*, int, void*, ...);

int clone(int (*fn)(void*), void* stack, int flags, void* arg, ...) {
    va_list extra;
    va_start(extra, arg);
    pid_t* parentTid = va_arg(extra, pid_t*);
    void* tls = va_arg(extra, void*);
    pid_t* childTid = va_arg(extra, pid_t*);
    va_end(extra);
    static CloneFunction next;
    if (!next)
        next = (CloneFunction)dlsym(RTLD_NEXT, "clone");
    if ((flags & CLONE_VM) && !(flags & CLONE_THREAD))
        flags &= ~(CLONE_VM | CLONE_VFORK);
    return next(fn, stack, flags, arg, parentTid, tls, childTid);
}
