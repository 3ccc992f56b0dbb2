/* Linked into the executables of the address-sanitizer build only.
 *
 * LeakSanitizer looks for leaks when the process exits. By then the system's
 * GL library has already closed its driver module (Mesa's swrast_dri.so):
 * the blocks that module's globals still pointed to then look leaked, and
 * their stacks cannot even be named ("<unknown module>"). Keeping every
 * library mapped until the end lets LeakSanitizer see those pointers, so only
 * real leaks are reported. The executable's definition comes first in the
 * loader's lookup, before the C library's. */
int dlclose(void* handle) {
    (void)handle;
    return 0;
}

#include <dlfcn.h>
#include <stdlib.h>

/* CPython keeps its small objects in arenas it maps itself, which
 * LeakSanitizer does not scan: every block that only such an object points
 * to (a dictionary's table, a list's items) then looks leaked, thousands of
 * them with frames in libpython, although the interpreter, never finalised,
 * still holds them all. Through the C library's allocator every object is in
 * scanned memory and only real leaks are reported. Set before main, so the
 * embedded interpreter of every executable of this build, and the program
 * the program tests start, read it; an allocator chosen by hand is kept. */
__attribute__((constructor)) static void usePlainAllocatorForPython(void) {
    setenv("PYTHONMALLOC", "malloc", 0);
}

/* fontconfig keeps its configuration and font caches until FcFini(), which
 * Qt never calls; some of those blocks are held only through offsets, so
 * LeakSanitizer takes them for leaks in every process that lays out text.
 * The leak check runs in an exit handler registered before any constructor,
 * so a handler registered here runs before it, after main has destroyed the
 * application. The library is looked up, not linked: most executables never
 * load it. */
static void finishFontconfig(void) {
    void (*fini)(void) = (void (*)(void))dlsym(RTLD_DEFAULT, "FcFini");
    if (fini)
        fini();
}

__attribute__((constructor)) static void finishFontconfigAtExit(void) {
    atexit(finishFontconfig);
}

/* The sanitizers' settings, read by their run-time before main. They live
 * here rather than in the tests' environment so the program the program
 * tests start gets them too. No UBSan suppressions: every finding stops the
 * process with its stack. */
const char* __lsan_default_options(void) {
    return "suppressions=" QUARVEL_LSAN_SUPPRESSIONS;
}

const char* __ubsan_default_options(void) {
    return "print_stacktrace=1:halt_on_error=1";
}

/* GCC 12's run-time takes any dynamic TLS block that starts 16 bytes into a
 * page for one with a glibc 2.19 header, and records the range the 16 bytes
 * before it seem to give. LeakSanitizer's tracer then scans that garbage
 * range and dies with signal 11 (the GL driver's threads make such blocks
 * now and then). Since glibc 2.25 there is no such header, and without it
 * the run-time records no range for a dynamic TLS block at all, so turning
 * the interception off loses nothing the leak check saw.
 *
 * Every other address check stays on. */
const char* __asan_default_options(void) {
    return "intercept_tls_get_addr=0";
}
