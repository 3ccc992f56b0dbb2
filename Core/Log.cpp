#include "Core/Log.h"

#include <streambuf>

std::ostream* out = nullptr;

namespace {

class NullBuffer : public std::streambuf {
protected:
    int overflow(int c) override { return traits_type::not_eof(c); }
    std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

thread_local int silences = 0;

} // namespace

std::ostream& logStream() {
    if (out && silences == 0)
        return *out;
    // One per thread: a stream's state changes as it is written to.
    thread_local NullBuffer buffer;
    thread_local std::ostream discard(&buffer);
    return discard;
}

LogSilence::LogSilence() { ++silences; }

LogSilence::~LogSilence() { --silences; }
