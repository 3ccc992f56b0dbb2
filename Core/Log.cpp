#include "Core/Log.h"

#include "Base/WriteAll.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <new>
#include <streambuf>
#include <string>
#include <vector>

#include <unistd.h>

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

// ---------------------------------------------------------------- whole lines

namespace {

// Held for the whole of one record's writing, and only then: threads build
// their lines apart, so a thread that stands still in the middle of a line
// keeps nobody waiting.
std::mutex recordLock;

std::atomic<uint64_t> nextSerial{1};

// A thread's text of one buffer whose line has not ended yet.
struct PendingText {
    uint64_t serial;
    int fd;
    std::string text;
};

// A thread's unfinished lines, one entry for each buffer it has begun a
// line on. Whatever remains when the thread ends is written then.
struct ThreadLines {
    std::vector<PendingText> pending;
    ~ThreadLines();
};

// Set once the thread's ThreadLines is gone; plain thread storage, so it can
// still be read by the destructors that run after it.
thread_local bool threadLinesGone = false;

ThreadLines::~ThreadLines() {
    threadLinesGone = true;
    for (const PendingText& rest : pending)
        if (!rest.text.empty())
            writeLogRecord(rest.fd, rest.text.data(), rest.text.size());
}

// Null once the thread's storage is going: its text is then written as it
// comes.
ThreadLines* threadLines() {
    if (threadLinesGone)
        return nullptr;
    thread_local ThreadLines lines;
    return &lines;
}

} // namespace

void writeLogRecord(int fd, const char* data, size_t size) {
    std::lock_guard<std::mutex> lock(recordLock);
    // A record the descriptor does not take is lost: there is nowhere to
    // say so.
    G3D::writeAll(fd, data, size);
}

// ------------------------------------------------------ other writers' lines

namespace {

std::atomic<int> messageFd{-1};

// The thread's last message, as a hash, a length and its beginning, and how
// often it came again since: plain values, so that they can be used at any
// point of the thread's end.
constexpr size_t kRepeatQuote = 80;
thread_local uint64_t lastMessageHash = 0;
thread_local size_t lastMessageSize = 0;
thread_local char lastMessageStart[kRepeatQuote];
thread_local uint64_t lastMessageRepeats = 0;

uint64_t messageHash(const char* text, size_t size) {
    uint64_t hash = 14695981039346656037ull;
    for (size_t i = 0; i < size; ++i)
        hash = (hash ^ uint8_t(text[i])) * 1099511628211ull;
    return hash;
}

} // namespace

void setLogMessageFd(int fd) { messageFd.store(fd); }

void writeLogMessage(const char* text, size_t size) {
    const int fd = messageFd.load();
    if (fd < 0 || !text)
        return;
    // A message's own line ends count once: the line break is ours to add.
    while (size > 0 && (text[size - 1] == '\n' || text[size - 1] == '\r'))
        --size;
    const uint64_t hash = messageHash(text, size);
    if (size == lastMessageSize && hash == lastMessageHash && lastMessageRepeats < UINT64_MAX) {
        ++lastMessageRepeats;
        return;
    }
    std::string record;
    if (lastMessageRepeats > 0) {
        const size_t quoted = std::min(lastMessageSize, kRepeatQuote);
        record.append(lastMessageStart, quoted);
        record += quoted < lastMessageSize ? "... came " : " came ";
        record += std::to_string(lastMessageRepeats) + " more times\n";
    }
    record.append(text, size);
    record += '\n';
    lastMessageHash = hash;
    lastMessageSize = size;
    std::memcpy(lastMessageStart, text, std::min(size, kRepeatQuote));
    lastMessageRepeats = 0;
    writeLogRecord(fd, record.data(), record.size());
}

WholeLineBuffer::WholeLineBuffer(int fd) : m_fd(fd), m_serial(nextSerial.fetch_add(1)) {}

WholeLineBuffer::~WholeLineBuffer() {
    ThreadLines* lines = threadLines();
    if (!lines)
        return;
    auto& pending = lines->pending;
    for (auto at = pending.begin(); at != pending.end(); ++at)
        if (at->serial == m_serial) {
            if (!at->text.empty())
                writeLogRecord(m_fd, at->text.data(), at->text.size());
            pending.erase(at);
            return;
        }
}

int WholeLineBuffer::overflow(int c) {
    if (traits_type::eq_int_type(c, traits_type::eof()))
        return traits_type::not_eof(c);
    const char character = traits_type::to_char_type(c);
    add(&character, 1);
    return c;
}

std::streamsize WholeLineBuffer::xsputn(const char* text, std::streamsize size) {
    if (size > 0)
        add(text, size_t(size));
    return size;
}

void WholeLineBuffer::add(const char* text, size_t size) {
    ThreadLines* lines = threadLines();
    if (!lines)
        return writeLogRecord(m_fd, text, size);
    auto& pending = lines->pending;
    auto mine = std::find_if(pending.begin(), pending.end(),
                             [&](const PendingText& p) { return p.serial == m_serial; });
    const void* newline = memrchr(text, '\n', size);
    if (!newline) {
        if (mine == pending.end())
            pending.push_back({m_serial, m_fd, std::string(text, size)});
        else
            mine->text.append(text, size);
        return;
    }
    // Every line that ends here goes out in one record, the thread's
    // beginning of the first one in front; the rest waits for its end.
    const size_t ended = size_t(static_cast<const char*>(newline) - text) + 1;
    if (mine == pending.end()) {
        writeLogRecord(m_fd, text, ended);
    } else {
        mine->text.append(text, ended);
        writeLogRecord(m_fd, mine->text.data(), mine->text.size());
        mine->text.clear();
    }
    if (ended < size) {
        if (mine == pending.end())
            pending.push_back({m_serial, m_fd, std::string(text + ended, size - ended)});
        else
            mine->text.assign(text + ended, size - ended);
    } else if (mine != pending.end()) {
        pending.erase(mine);
    }
}
