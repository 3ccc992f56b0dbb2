#include "Core/Guid.h"

#include <cerrno>
#include <sys/random.h>
#include <uuid/uuid.h>

namespace {

// Sixteen bytes from the kernel's generator, marked as a random (version 4)
// uuid the way libuuid marks its own. libuuid also reseeds a generator of
// its own from the time and the process's ids on every call: five system
// calls a uuid, which a load paid for each panel and layer it built.
void randomUuid(uuid_t bytes) {
    size_t filled = 0;
    while (filled < sizeof(uuid_t)) {
        const ssize_t n = ::getrandom(bytes + filled, sizeof(uuid_t) - filled, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            uuid_generate_random(bytes);
            return;
        }
        filled += size_t(n);
    }
    bytes[6] = uint8_t((bytes[6] & 0x0f) | 0x40);
    bytes[8] = uint8_t((bytes[8] & 0x3f) | 0x80);
}

} // namespace

void Guid::create(std::string& out, bool braces) {
    uuid_t bytes;
    randomUuid(bytes);
    static const char digits[] = "0123456789abcdef";
    out.clear();
    out.reserve(38);
    if (braces)
        out.push_back('{');
    for (int i = 0; i < 16; ++i) {
        out.push_back(digits[bytes[i] >> 4]);
        out.push_back(digits[bytes[i] & 15]);
        if (i == 3 || i == 5 || i == 7 || i == 9)
            out.push_back('-');
    }
    if (braces)
        out.push_back('}');
}

std::string Guid::createBraced() {
    std::string uuid;
    create(uuid, true);
    return uuid;
}
