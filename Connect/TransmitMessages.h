#pragma once
// The messages a companion device sends over the link, read from the bytes
// of one connection as they arrive. Every message is a 16-byte little-endian
// header (32-bit tag, 4 unread bytes, 64-bit payload length) and a payload.
// The bytes come from the network and are untrusted: a payload longer than
// its tag allows, shorter than its tag needs, an unknown tag, or values out
// of range are a fault, after which the connection is to be closed. A longer
// payload within the cap is read and its extra bytes ignored. No sockets
// here: the reader is a pure function of the bytes given.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace TransmitMessages {

enum Tag : uint32_t {
    TagHeader = 0,
    TagImageRequest = 1,
    TagImageSize = 2,
    TagImageData = 3,
    TagCameraActive = 4,
    TagDevicePose = 5,
};

inline constexpr size_t kHeaderSize = 16;
// The most payload any message may carry; the needed sizes are 16, 12, 1
// and 64 bytes.
inline constexpr uint64_t kMaxPayload = 256;
inline constexpr int kMaxImageSide = 4096;

struct Message {
    uint32_t tag = TagHeader;
    // TagCameraActive
    bool cameraActive = false;
    // TagDevicePose: sixteen floats as sent, column-major.
    std::array<float, 16> pose{};
    // TagImageRequest
    int quality = 0;
    int width = 0;
    int height = 0;
};

enum class Result {
    NeedMore, // no whole message yet
    Message,  // one message was taken
    Fault,    // the bytes break the protocol; nothing more is read
};

// The bytes of one connection, consumed message by message.
class Reader {
public:
    void append(const char* data, size_t size);
    // The next message of the bytes appended so far. After a fault every
    // call answers Fault with the same text.
    Result next(Message& message, std::string& fault);
    // Bytes appended but not yet consumed.
    size_t pending() const { return m_bytes.size() - m_position; }

private:
    std::vector<unsigned char> m_bytes;
    size_t m_position = 0;
    std::string m_fault;
};

// The bytes of a message as a device sends it, for tests and tools.
std::vector<char> encode(uint32_t tag, const std::vector<char>& payload);

} // namespace TransmitMessages
