// libFuzzer target for the companion link's message reader. Built by
// tests/fuzz/run-transmit-messages-fuzz.

#include "Connect/TransmitMessages.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The bytes arrive in two parts split by the first byte, as a socket
    // may hand them over.
    const size_t split = size ? data[0] % (size + 1) : 0;
    TransmitMessages::Reader reader;
    reader.append(reinterpret_cast<const char*>(data), split);
    TransmitMessages::Message message;
    std::string fault;
    size_t taken = 0;
    for (bool second = false;; ) {
        const TransmitMessages::Result result = reader.next(message, fault);
        if (result == TransmitMessages::Result::Message) {
            if (++taken > size / TransmitMessages::kHeaderSize + 1)
                std::abort(); // every message consumes a header at least
            if (message.tag == TransmitMessages::TagImageRequest &&
                (message.width < 1 || message.width > TransmitMessages::kMaxImageSide || message.height < 1 ||
                 message.height > TransmitMessages::kMaxImageSide || message.quality < 1 || message.quality > 100))
                std::abort();
            continue;
        }
        if (result == TransmitMessages::Result::Fault && fault.empty())
            std::abort();
        if (result == TransmitMessages::Result::Fault || second)
            break;
        second = true;
        reader.append(reinterpret_cast<const char*>(data) + split, size - split);
    }
    if (reader.pending() > size)
        std::abort();
    return 0;
}
