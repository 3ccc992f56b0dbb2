// libFuzzer target for the update service's reply body read by the update
// check. Built by tests/fuzz/run-update-reply-fuzz.

#include "UI/UpdateReply.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray body(reinterpret_cast<const char*>(data), qsizetype(size));
    const UpdateReply::Parsed parsed = UpdateReply::parse(body);
    // The id holds at most one line end, and only as its last character.
    const qsizetype lineEnd = parsed.id.indexOf(QLatin1Char('\n'));
    if (lineEnd >= 0 && lineEnd != parsed.id.size() - 1)
        std::abort();
    // No message without a line end ending the id.
    if (!parsed.message.isEmpty() && lineEnd < 0)
        std::abort();
    return 0;
}
