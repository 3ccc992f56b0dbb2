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
