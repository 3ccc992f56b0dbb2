#include "Core/LibavLog.h"

#include "Core/Log.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

extern "C" {
#include <libavutil/log.h>
}

namespace LibavLog {

namespace {

// A line longer than this is cut: a file's metadata can make one of any
// length. The part up to the cut is written as a line of its own.
constexpr size_t kMaxMessage = 64 * 1024;

// A thread's beginning of a line libav has not ended yet, and whether its
// next call begins a line (libav's own prefix state, kept per thread so
// that threads' lines do not change each other's prefixes).
struct HeldLine {
    std::string text;
    int printPrefix = 1;
    ~HeldLine();
};

// Every thread's held line, so that ending the routing writes them all.
// Never destroyed: the routing may end while statics are being destroyed.
struct Holders {
    std::mutex lock;
    std::vector<HeldLine*> lines;
    bool routing = false;
    // The bytes searched for line ends, over the process's life.
    unsigned long long searched = 0;
};
Holders& holders() {
    static Holders* const all = new Holders;
    return *all;
}

// Set once the thread's HeldLine is gone; plain thread storage, so that a
// message from a destructor running after it is still written.
thread_local bool heldLineGone = false;

void writeHeld(HeldLine& held) {
    if (!held.text.empty())
        writeLogMessage(held.text.data(), held.text.size());
    held.text.clear();
}

HeldLine::~HeldLine() {
    Holders& all = holders();
    std::lock_guard<std::mutex> guard(all.lock);
    heldLineGone = true;
    writeHeld(*this);
    all.lines.erase(std::remove(all.lines.begin(), all.lines.end(), this), all.lines.end());
}

// The thread's held line, registered on first use; null once it is gone.
// Called with the holders' lock held.
HeldLine* threadHeldLine(Holders& all) {
    if (heldLineGone)
        return nullptr;
    thread_local HeldLine held;
    thread_local bool registered = false;
    if (!registered) {
        all.lines.push_back(&held);
        registered = true;
    }
    return &held;
}

// One call of libav, formatted with its prefix where a line begins; the
// prefix state is updated as libav's own writer does.
std::string formatPiece(void* component, int level, const char* format, va_list arguments, int& printPrefix) {
    char text[1024];
    va_list again;
    va_copy(again, arguments);
    const int before = printPrefix;
    const int length = av_log_format_line2(component, level, format, arguments, text, int(sizeof text), &printPrefix);
    if (length < 0) {
        va_end(again);
        return {};
    }
    if (size_t(length) < sizeof text) {
        va_end(again);
        return std::string(text, size_t(length));
    }
    // Longer than the stack's buffer: formatted again into one that fits.
    std::vector<char> longer(std::min(size_t(length) + 1, kMaxMessage));
    printPrefix = before;
    const int written =
        av_log_format_line2(component, level, format, again, longer.data(), int(longer.size()), &printPrefix);
    va_end(again);
    if (written < 0)
        return {};
    return std::string(longer.data(), std::min(size_t(written), longer.size() - 1));
}

void writeMessage(void* component, int level, const char* format, va_list arguments) {
    if (level > av_log_get_level())
        return;
    Holders& all = holders();
    std::lock_guard<std::mutex> guard(all.lock);
    HeldLine* held = all.routing ? threadHeldLine(all) : nullptr;
    if (!held) {
        // The thread's storage is going, or the routing has ended under a
        // call already begun: the piece is a line of its own.
        int printPrefix = 1;
        const std::string piece = formatPiece(component, level, format, arguments, printPrefix);
        writeLogMessage(piece.data(), piece.size());
        return;
    }
    std::string& text = held->text;
    // What was held before holds no line end: only the new piece is searched,
    // so a line of many small pieces costs its length, not its square.
    const size_t added = text.size();
    text += formatPiece(component, level, format, arguments, held->printPrefix);
    all.searched += text.size() - added;
    // Every line that ends here is written, each one record; the rest waits
    // for its end, the thread's end or the routing's.
    size_t begin = 0;
    size_t from = added;
    for (;;) {
        const size_t end = text.find_first_of("\r\n", from);
        if (end == std::string::npos)
            break;
        if (end > begin)
            writeLogMessage(text.data() + begin, end - begin);
        begin = end + 1;
        from = begin;
    }
    text.erase(0, begin);
    while (text.size() >= kMaxMessage) {
        writeLogMessage(text.data(), kMaxMessage);
        text.erase(0, kMaxMessage);
    }
}

} // namespace

unsigned long long searchedBytes() {
    Holders& all = holders();
    std::lock_guard<std::mutex> guard(all.lock);
    return all.searched;
}

void route(bool toLog) {
    Holders& all = holders();
    if (toLog) {
        {
            std::lock_guard<std::mutex> guard(all.lock);
            all.routing = true;
        }
        av_log_set_callback(writeMessage);
        return;
    }
    av_log_set_callback(av_log_default_callback);
    std::lock_guard<std::mutex> guard(all.lock);
    all.routing = false;
    for (HeldLine* held : all.lines) {
        writeHeld(*held);
        held->printPrefix = 1;
    }
}

} // namespace LibavLog
