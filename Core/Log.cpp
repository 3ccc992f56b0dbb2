#include "Core/Log.h"

#include <new>
#include <streambuf>

std::ostream* out = nullptr;

namespace {

class NullBuffer : public std::streambuf {
protected:
    int overflow(int c) override { return traits_type::not_eof(c); }
    std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

struct DiscardingStream {
    NullBuffer buffer;
    std::ostream stream{&buffer};
};

thread_local int silences = 0;

// One per thread, since a stream's state changes as it is written to; built
// in plain thread storage on first use and never destroyed, so that the
// destructors of statics at exit and of thread_locals at a thread's end,
// which run after a destroyed stream would be gone, still find it. It holds
// nothing that needs freeing.
std::ostream& discardingStream() {
    alignas(DiscardingStream) thread_local unsigned char storage[sizeof(DiscardingStream)];
    thread_local DiscardingStream* discard = nullptr;
    if (!discard)
        discard = ::new (static_cast<void*>(storage)) DiscardingStream();
    return discard->stream;
}

} // namespace

std::ostream& logStream() {
    if (out && silences == 0)
        return *out;
    return discardingStream();
}

LogSilence::LogSilence() { ++silences; }

LogSilence::~LogSilence() { --silences; }
