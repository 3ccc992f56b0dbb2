#pragma once
// The decoder's input shared by the picture formats: the opened file passed
// to FreeImage through a filter of the format's own, in bounded reads.

#include "Base/BoundedFile.h"

#include <FreeImage.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace G3D {
namespace PictureFormats {

// The decoder's input: a FreeImageIO over the opened file, whose bytes a
// filter may leave out or put in as it passes them on, so that nothing of
// the file is held whole. The decoders read it in order; a seek back starts
// the filter again from the file's start.
class DecoderInput {
public:
    explicit DecoderInput(const BoundedFile& file) : file(file) { buffer.resize(kBufferBytes); }
    virtual ~DecoderInput() = default;
    DecoderInput(const DecoderInput&) = delete;
    DecoderInput& operator=(const DecoderInput&) = delete;

    // FreeImage's decode of the file as format, through this input.
    FIBITMAP* load(FREE_IMAGE_FORMAT format, int flags);
    // Why the filter stopped the file short; empty when it did not.
    const std::string& refusal() const { return stopped; }

protected:
    // One step of the filter at the input's position: set copyLeft,
    // skipLeft or inserted, or false at the end of what is passed on.
    virtual bool step() = 0;
    // Back to the file's start.
    virtual void restart() {}
    // The total length of what is passed on, when the filter knows it.
    virtual bool length(uint64_t& total) const {
        total = 0;
        return false;
    }
    // Whether what is passed on is the file itself, so that a seek moves
    // the input at once.
    virtual bool whole() const { return false; }

    // At least count bytes at the input's position, false when the file
    // ends first (what there is stays available).
    bool ensure(size_t count);
    size_t available() const { return end - pos; }
    unsigned char peek(size_t at) const { return buffer[pos + at]; }
    uint32_t peekBe16(size_t at) const { return (uint32_t(peek(at)) << 8) | peek(at + 1); }
    uint64_t peekBe32(size_t at) const { return (uint64_t(peekBe16(at)) << 16) | peekBe16(at + 2); }
    uint32_t peekLe16(size_t at) const { return (uint32_t(peek(at + 1)) << 8) | peek(at); }
    uint64_t peekLe32(size_t at) const { return (uint64_t(peekLe16(at + 2)) << 16) | peekLe16(at); }
    // The file offset of the input's position.
    uint64_t inputAt() const { return bufferAt + pos; }
    const unsigned char* inputBytes() const { return buffer.data() + pos; }
    // Ends what is passed on, with the line that refuses the file.
    bool stop(const std::string& line) {
        stopped = line;
        return false;
    }

    const BoundedFile& file;
    uint64_t copyLeft = 0;
    uint64_t skipLeft = 0;
    std::vector<unsigned char> inserted;

private:
    static constexpr size_t kBufferBytes = 256 * 1024;

    // What the decoder reads and seeks: up to count bytes of what the
    // filter passes on, and a move within it.
    size_t read(unsigned char* out, size_t count);
    bool seek(uint64_t target);

    static unsigned DLL_CALLCONV readProc(void* out, unsigned size, unsigned count, fi_handle handle);
    static int DLL_CALLCONV seekProc(fi_handle handle, long offset, int origin);
    static long DLL_CALLCONV tellProc(fi_handle handle);

    std::vector<unsigned char> buffer;
    size_t pos = 0;
    size_t end = 0;
    uint64_t bufferAt = 0;
    size_t insertedAt = 0;
    unsigned idleSteps = 0;
    uint64_t outAt = 0;
    bool ended = false;
    std::string stopped;
};

// The file as it is, with seeks where the decoder asks (TIFF, TGA, GIF, DDS
// and the BMPs FreeImage reads).
class WholeInput : public DecoderInput {
public:
    using DecoderInput::DecoderInput;

protected:
    bool step() override;
    bool length(uint64_t& total) const override;
    bool whole() const override { return true; }
};

} // namespace PictureFormats
} // namespace G3D
