#include "Core/LibavLog.h"

#include "Core/Log.h"

#include <cstdarg>
#include <algorithm>
#include <cstdio>
#include <vector>

extern "C" {
#include <libavutil/log.h>
}

namespace LibavLog {

namespace {

// A message longer than this is cut: a file's metadata can make one of any
// length.
constexpr size_t kMaxMessage = 64 * 1024;

void writeMessage(void* component, int level, const char* format, va_list arguments) {
    if (level > av_log_get_level())
        return;
    // Each call is a message of its own: a line libav builds in pieces
    // comes out as a line per piece, and none waits for a crash to lose it.
    int printPrefix = 1;
    char text[1024];
    va_list again;
    va_copy(again, arguments);
    const int length = av_log_format_line2(component, level, format, arguments, text, int(sizeof text), &printPrefix);
    if (length < 0) {
        va_end(again);
        return;
    }
    if (size_t(length) < sizeof text) {
        va_end(again);
        writeLogMessage(text, size_t(length));
        return;
    }
    // Longer than the stack's buffer: formatted again into one that fits.
    std::vector<char> longer(std::min(size_t(length) + 1, kMaxMessage));
    printPrefix = 1;
    const int written =
        av_log_format_line2(component, level, format, again, longer.data(), int(longer.size()), &printPrefix);
    va_end(again);
    if (written >= 0)
        writeLogMessage(longer.data(), std::min(size_t(written), longer.size() - 1));
}

} // namespace

void route(bool toLog) { av_log_set_callback(toLog ? writeMessage : av_log_default_callback); }

} // namespace LibavLog
