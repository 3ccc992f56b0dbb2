#include "Base/AnswerStream.h"

#include <algorithm>
#include <cstring>

namespace G3D {
namespace AnswerStream {

Writer::Writer(std::string& out)
    : m_sink([&out](const void* data, size_t size) {
          out.append(static_cast<const char*>(data), size);
          return true;
      }) {}

void Writer::bytes(const void* data, size_t size) {
    if (m_ok && size > 0)
        m_ok = m_sink(data, size);
}

void Writer::text(const std::string& value, uint32_t most) {
    const uint32_t size = uint32_t(std::min<size_t>(value.size(), most));
    u32(size);
    bytes(value.data(), size);
}

void Writer::terminated(const std::string& value, size_t most) {
    const size_t size = std::min({value.find('\0'), value.size(), most});
    bytes(value.data(), size);
    u8(0);
}

bool Reader::bytes(void* out, size_t size) {
    const uint8_t* at = nullptr;
    if (!view(size, at))
        return false;
    if (size > 0)
        std::memcpy(out, at, size);
    return true;
}

bool Reader::flag(bool& value) {
    if (m_left < 1 || m_at[0] > 1)
        return false;
    value = m_at[0] == 1;
    return skip(1);
}

bool Reader::count(uint32_t& value, size_t leastBytes) {
    uint32_t read = 0;
    if (m_left < 4)
        return false;
    std::memcpy(&read, m_at, 4);
    if (leastBytes > 0 && read > (m_left - 4) / leastBytes)
        return false;
    value = read;
    return skip(4);
}

bool Reader::text(std::string& out, uint32_t most) {
    uint32_t size = 0;
    if (m_left < 4)
        return false;
    std::memcpy(&size, m_at, 4);
    if (size > most || size > m_left - 4)
        return false;
    out.assign(reinterpret_cast<const char*>(m_at + 4), size);
    return skip(4 + size_t(size));
}

bool Reader::terminated(std::string& out, size_t most) {
    const size_t looked = std::min(m_left, most == SIZE_MAX ? most : most + 1);
    const void* end = looked > 0 ? std::memchr(m_at, 0, looked) : nullptr;
    if (!end)
        return false;
    const size_t size = size_t(static_cast<const uint8_t*>(end) - m_at);
    out.assign(reinterpret_cast<const char*>(m_at), size);
    return skip(size + 1);
}

bool Reader::view(size_t size, const uint8_t*& at) {
    if (size > m_left)
        return false;
    at = m_at;
    m_at += size;
    m_left -= size;
    return true;
}

bool Reader::skip(size_t size) {
    const uint8_t* at = nullptr;
    return view(size, at);
}

} // namespace AnswerStream
} // namespace G3D
