#include "Core/Log.h"

#include "Base/WriteAll.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <new>
#include <streambuf>
#include <string>
#include <system_error>
#include <thread>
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

// A thread's last message, as a hash, a length and its beginning, and how
// often it came again since, with when it last did.
constexpr size_t kRepeatQuote = 80;
struct Fold {
    uint64_t hash = 0;
    size_t size = 0;
    char start[kRepeatQuote] = {};
    uint64_t repeats = 0;
    std::chrono::steady_clock::time_point lastRepeat;
    ~Fold();
};

// Every thread's fold, so that a count is written a second after its last
// repeat even when its thread says nothing more. Never destroyed: messages
// come while statics are being destroyed.
struct Folds {
    std::mutex lock;
    std::condition_variable wake;
    std::vector<Fold*> all;
    bool writerStarted = false;
};
Folds& folds() {
    static Folds* const state = new Folds;
    return *state;
}

constexpr std::chrono::seconds kFoldWait{1};

// Set once the thread's Fold is gone; plain thread storage, so that a
// message from a destructor running after it is still written, unfolded.
thread_local bool foldGone = false;

// The thread's fold, registered on first use; null once it is gone. Called
// with the folds' lock held.
Fold* threadFold(Folds& state) {
    if (foldGone)
        return nullptr;
    thread_local Fold fold;
    thread_local bool registered = false;
    if (!registered) {
        state.all.push_back(&fold);
        registered = true;
    }
    return &fold;
}

// The count of the fold's repeats as a line, and the fold emptied, so that
// the same message after it is written again. Called with the folds' lock.
std::string takeCount(Fold& fold) {
    std::string record;
    if (fold.repeats > 0) {
        const size_t quoted = std::min(fold.size, kRepeatQuote);
        record.append(fold.start, quoted);
        record += quoted < fold.size ? "... came " : " came ";
        record += std::to_string(fold.repeats) + " more times\n";
    }
    fold.repeats = 0;
    fold.hash = 0;
    fold.size = 0;
    return record;
}

void writeCount(Fold& fold) {
    const std::string record = takeCount(fold);
    const int fd = messageFd.load();
    if (!record.empty() && fd >= 0)
        writeLogRecord(fd, record.data(), record.size());
}

Fold::~Fold() {
    Folds& state = folds();
    std::lock_guard<std::mutex> guard(state.lock);
    foldGone = true;
    writeCount(*this);
    state.all.erase(std::remove(state.all.begin(), state.all.end(), this), state.all.end());
}

// Writes each count whose last repeat is a second old; sleeps until the
// next one is due, or until a repeat is counted.
void writeDueCounts() {
    Folds& state = folds();
    std::unique_lock<std::mutex> guard(state.lock);
    for (;;) {
        const auto now = std::chrono::steady_clock::now();
        auto next = std::chrono::steady_clock::time_point::max();
        for (Fold* fold : state.all) {
            if (fold->repeats == 0)
                continue;
            if (fold->lastRepeat + kFoldWait <= now)
                writeCount(*fold);
            else
                next = std::min(next, fold->lastRepeat + kFoldWait);
        }
        if (next == std::chrono::steady_clock::time_point::max())
            state.wake.wait(guard);
        else
            state.wake.wait_until(guard, next);
    }
}

uint64_t messageHash(const char* text, size_t size) {
    uint64_t hash = 14695981039346656037ull;
    for (size_t i = 0; i < size; ++i)
        hash = (hash ^ uint8_t(text[i])) * 1099511628211ull;
    return hash;
}

} // namespace

void setLogMessageFd(int fd) {
    Folds& state = folds();
    std::lock_guard<std::mutex> guard(state.lock);
    // What was counted for the old descriptor is written there first.
    for (Fold* fold : state.all)
        writeCount(*fold);
    messageFd.store(fd);
}

void writeLogMessageRepeats() {
    Folds& state = folds();
    std::lock_guard<std::mutex> guard(state.lock);
    if (Fold* fold = threadFold(state))
        writeCount(*fold);
}

void writeLogMessage(const char* text, size_t size) {
    const int fd = messageFd.load();
    if (fd < 0 || !text)
        return;
    // A message's own line ends count once: the line break is ours to add.
    while (size > 0 && (text[size - 1] == '\n' || text[size - 1] == '\r'))
        --size;
    const uint64_t hash = messageHash(text, size);
    Folds& state = folds();
    // Held while the record is written, so that a count the writer thread
    // writes never lands after the message that follows it.
    std::lock_guard<std::mutex> guard(state.lock);
    Fold* fold = threadFold(state);
    if (!fold) {
        std::string record(text, size);
        record += '\n';
        writeLogRecord(fd, record.data(), record.size());
        return;
    }
    if (size == fold->size && hash == fold->hash && fold->repeats < UINT64_MAX) {
        ++fold->repeats;
        fold->lastRepeat = std::chrono::steady_clock::now();
        if (!state.writerStarted) {
            // Without a thread of its own (none could be made) a count still
            // comes before the next message or at the thread's end.
            state.writerStarted = true;
            try {
                std::thread(writeDueCounts).detach();
            } catch (const std::system_error&) {
            }
        } else if (fold->repeats == 1) {
            state.wake.notify_one();
        }
        return;
    }
    std::string record = takeCount(*fold);
    record.append(text, size);
    record += '\n';
    fold->hash = hash;
    fold->size = size;
    std::memcpy(fold->start, text, std::min(size, kRepeatQuote));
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
