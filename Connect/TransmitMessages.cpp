#include "Connect/TransmitMessages.h"

#include <cstring>

namespace TransmitMessages {

namespace {

uint32_t readU32(const unsigned char* at)
{
    return uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24;
}

uint64_t readU64(const unsigned char* at) { return uint64_t(readU32(at)) | uint64_t(readU32(at + 4)) << 32; }

int32_t readI32(const unsigned char* at) { return int32_t(readU32(at)); }

float readF32(const unsigned char* at)
{
    const uint32_t bits = readU32(at);
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// The fewest payload bytes a tag needs; 0 for tags never sent by a device.
uint64_t neededBytes(uint32_t tag)
{
    switch (tag) {
    case TagHeader: return kHeaderSize;
    case TagImageRequest: return 12;
    case TagCameraActive: return 1;
    case TagDevicePose: return 64;
    default: return 0;
    }
}

} // namespace

void Reader::append(const char* data, size_t size)
{
    if (!m_fault.empty() || size == 0)
        return;
    // Consumed bytes are dropped first, so the buffer holds at most what is
    // still to be read.
    if (m_position > 0) {
        m_bytes.erase(m_bytes.begin(), m_bytes.begin() + std::ptrdiff_t(m_position));
        m_position = 0;
    }
    m_bytes.insert(m_bytes.end(), reinterpret_cast<const unsigned char*>(data),
                   reinterpret_cast<const unsigned char*>(data) + size);
}

Result Reader::next(Message& message, std::string& fault)
{
    while (m_fault.empty()) {
        if (pending() < kHeaderSize)
            return Result::NeedMore;
        const unsigned char* header = m_bytes.data() + m_position;
        const uint32_t tag = readU32(header);
        const uint64_t length = readU64(header + 8);
        const uint64_t needed = neededBytes(tag);
        if (needed == 0) {
            m_fault = "unknown tag " + std::to_string(tag);
        } else if (length < needed) {
            m_fault = "payload of tag " + std::to_string(tag) + " too short: " + std::to_string(length);
        } else if (length > kMaxPayload || (tag == TagHeader && length != kHeaderSize)) {
            m_fault = "payload of tag " + std::to_string(tag) + " too long: " + std::to_string(length);
        }
        if (!m_fault.empty())
            break;
        if (tag == TagHeader) {
            // The payload is itself the next header.
            m_position += kHeaderSize;
            continue;
        }
        if (pending() < kHeaderSize + length)
            return Result::NeedMore;
        const unsigned char* payload = header + kHeaderSize;
        Message read;
        read.tag = tag;
        if (tag == TagCameraActive) {
            read.cameraActive = payload[0] != 0;
        } else if (tag == TagDevicePose) {
            for (size_t i = 0; i < 16; ++i)
                read.pose[i] = readF32(payload + 4 * i);
        } else {
            read.quality = readI32(payload);
            read.width = readI32(payload + 4);
            read.height = readI32(payload + 8);
            if (read.quality < 1 || read.quality > 100 || read.width < 1 || read.width > kMaxImageSide ||
                read.height < 1 || read.height > kMaxImageSide) {
                m_fault = "image request out of range: quality " + std::to_string(read.quality) + ", " +
                          std::to_string(read.width) + " x " + std::to_string(read.height);
                break;
            }
        }
        m_position += kHeaderSize + size_t(length);
        message = read;
        return Result::Message;
    }
    fault = m_fault;
    return Result::Fault;
}

std::vector<char> encode(uint32_t tag, const std::vector<char>& payload)
{
    std::vector<char> out(kHeaderSize, 0);
    for (int i = 0; i < 4; ++i)
        out[size_t(i)] = char((tag >> (8 * i)) & 0xff);
    const uint64_t length = payload.size();
    for (int i = 0; i < 8; ++i)
        out[size_t(8 + i)] = char((length >> (8 * i)) & 0xff);
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

} // namespace TransmitMessages
