#include "Core/Guid.h"

#include <uuid/uuid.h>

void Guid::create(std::string& out, bool braces) {
    uuid_t bytes;
    uuid_generate_random(bytes);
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
