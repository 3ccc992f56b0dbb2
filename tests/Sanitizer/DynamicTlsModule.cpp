// A module with thread-local data of its own: every thread that touches it
// gets a block the loader allocates with malloc (dynamic TLS), as the GL
// driver's compiler does for its worker threads.
#include <cstddef>

namespace {
// Sixteen bytes is a size class the address sanitizer's allocator lays out
// at 16 bytes past a page boundary, the offset the check is about.
thread_local char tlsBlock[16] = {1};
}

extern "C" __attribute__((visibility("default"))) char* quarvelTouchTlsBlock() {
    tlsBlock[1] = 2;
    return tlsBlock;
}
