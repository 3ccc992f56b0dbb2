#pragma once
// The bytes of the readers' requests and answers (Base/PictureAnswer.h,
// Base/PsdLayersAnswer.h, Base/ClipAnswer.h): values written in the
// machine's own byte order (the reader runs beside the program), and read
// back from outside input by a reader that checks every value, length and
// count against the bytes that remain before it takes a byte. Each
// answer's layout stays in its own file; this one knows none of them.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace G3D {
namespace AnswerStream {

// Where written bytes go: called with each run of bytes in order; false
// stops the writing.
using Sink = std::function<bool(const void* data, size_t size)>;

class Writer {
public:
    explicit Writer(Sink sink) : m_sink(std::move(sink)) {}
    // Appends to out.
    explicit Writer(std::string& out);

    void bytes(const void* data, size_t size);
    void u8(uint8_t value) { bytes(&value, 1); }
    void u16(uint16_t value) { bytes(&value, 2); }
    void u32(uint32_t value) { bytes(&value, 4); }
    void i32(int32_t value) { bytes(&value, 4); }
    void u64(uint64_t value) { bytes(&value, 8); }
    void i64(int64_t value) { bytes(&value, 8); }
    void f64(double value) { bytes(&value, 8); }
    void flag(bool value) { u8(value ? 1 : 0); }
    // Its length as a u32, then its bytes; cut to most bytes.
    void text(const std::string& value, uint32_t most);
    // Its bytes up to the first zero, cut to most, then a zero.
    void terminated(const std::string& value, size_t most);
    // False once the sink refused a write; nothing is written after it.
    bool ok() const { return m_ok; }

private:
    Sink m_sink;
    bool m_ok = true;
};

// Every read is false, taking nothing, when the bytes that remain do not
// hold what it reads.
class Reader {
public:
    Reader(const uint8_t* data, size_t size) : m_at(data), m_left(size) {}

    bool bytes(void* out, size_t size);
    bool u8(uint8_t& value) { return bytes(&value, 1); }
    bool u16(uint16_t& value) { return bytes(&value, 2); }
    bool u32(uint32_t& value) { return bytes(&value, 4); }
    bool i32(int32_t& value) { return bytes(&value, 4); }
    bool u64(uint64_t& value) { return bytes(&value, 8); }
    bool i64(int64_t& value) { return bytes(&value, 8); }
    bool f64(double& value) { return bytes(&value, 8); }
    // A byte of 0 or 1; any other is no flag.
    bool flag(bool& value);
    // A count of things each at least leastBytes long: false for more than
    // the bytes that remain after it could hold.
    bool count(uint32_t& value, size_t leastBytes);
    // A string as Writer::text writes it, of no more than most bytes.
    bool text(std::string& out, uint32_t most);
    // A string as Writer::terminated writes it, of no more than most bytes
    // before its zero.
    bool terminated(std::string& out, size_t most);
    // size bytes left where they are, at at.
    bool view(size_t size, const uint8_t*& at);
    bool skip(size_t size);

    size_t remaining() const { return m_left; }

private:
    const uint8_t* m_at;
    size_t m_left;
};

} // namespace AnswerStream
} // namespace G3D
