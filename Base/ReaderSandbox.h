#pragma once
// What a reader program may still do once it has loaded its decoders: read,
// seek and map the descriptors it holds, answer on the ones it was given,
// use its memory, clocks and threads, and end. Anything else (opening a
// path, a socket, running or starting a program, a signal to another
// process, tracing) ends it with SIGSYS, so that a file that takes over a
// decoder can reach nothing but what it was given.

#include <vector>

namespace G3D {
namespace ReaderSandbox {

// What one reader needs beyond the common list.
struct Allowance {
    // New threads in this process (FFmpeg decodes on several).
    bool threads = false;
    // Further system calls by number, for a decoder that needs them.
    std::vector<int> calls;
};

// The line a picture or model read is refused with when its reader was
// ended by the filter.
inline constexpr const char* kRefusal = "the reader tried to do something a reader may not do";

// Gives up every right the filter does not allow: no new privileges, then
// the filter, for this process and every thread it starts from now on.
// Called by a reader's main after its decoders are loaded and before its
// first request. False when the kernel refused the filter: the reader then
// runs as before, and says so to the program once on its end descriptor
// (ReaderProcess reads it there and logs it).
bool enter(const Allowance& allowance = {});

} // namespace ReaderSandbox
} // namespace G3D
