/*
 * Serves FreeImage's read, seek and tell callbacks from a sliding buffer over the file, with a
 * subclass's edits applied on the way. read drains what the last step queued, in the order
 * inserted, skipLeft, copyLeft, and calls step again once all three are spent. Two positions run
 * side by side, bufferAt + pos in the file and outAt in the bytes passed on, and they part as soon
 * as a filter adds or drops bytes.
 */
#include "Base/PictureFormats/DecoderInput.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace G3D {
namespace PictureFormats {

FIBITMAP* DecoderInput::load(FREE_IMAGE_FORMAT format, int flags) {
    FreeImageIO io{};
    io.read_proc = &DecoderInput::readProc;
    io.write_proc = nullptr;
    io.seek_proc = &DecoderInput::seekProc;
    io.tell_proc = &DecoderInput::tellProc;
    return FreeImage_LoadFromHandle(format, &io, static_cast<fi_handle>(this), flags);
}

// Moves the unread bytes to the buffer's front before refilling, so a pointer from inputBytes must
// not be kept across a call. A count above the buffer's size fails even when the file has more.
bool DecoderInput::ensure(size_t count) {
    if (end - pos >= count)
        return true;
    std::memmove(buffer.data(), buffer.data() + pos, end - pos);
    bufferAt += pos;
    end -= pos;
    pos = 0;
    while (end < count && end < buffer.size()) {
        const size_t got = file.readInto(bufferAt + end, buffer.data() + end, buffer.size() - end);
        if (got == 0)
            break;
        end += got;
    }
    return end - pos >= count;
}

size_t DecoderInput::read(unsigned char* out, size_t count) {
    size_t got = 0;
    while (got < count) {
        if (insertedAt < inserted.size()) {
            const size_t n = std::min(count - got, inserted.size() - insertedAt);
            std::memcpy(out + got, inserted.data() + insertedAt, n);
            insertedAt += n;
            got += n;
            continue;
        }
        if (skipLeft) {
            // A skip of 1,000,000 with 262,144 bytes buffered uses those up, then moves the file
            // position on by the other 737,856, or to the file's end if that is nearer.
            const uint64_t n = std::min<uint64_t>(skipLeft, available());
            pos += size_t(n);
            skipLeft -= n;
            if (skipLeft) {
                // Past the buffer: move the input on without reading.
                bufferAt = std::min(file.size(), inputAt() + skipLeft);
                pos = end = 0;
                skipLeft = 0;
            }
            continue;
        }
        if (copyLeft) {
            if (!ensure(1)) {
                copyLeft = 0;
                ended = true;
                break;
            }
            const size_t n = size_t(std::min<uint64_t>({copyLeft, available(), count - got}));
            std::memcpy(out + got, buffer.data() + pos, n);
            pos += n;
            copyLeft -= n;
            got += n;
            continue;
        }
        // Tested after the three sources, so what a step queued before returning false is still
        // passed on.
        if (ended)
            break;
        inserted.clear();
        insertedAt = 0;
        if (!step())
            ended = true;
        // A step that passes nothing on only changes the filter's mode;
        // more than two in a row would never end.
        idleSteps = copyLeft || skipLeft || !inserted.empty() ? 0 : idleSteps + 1;
        if (idleSteps > 2)
            ended = true;
    }
    outAt += got;
    return got;
}

bool DecoderInput::seek(uint64_t target) {
    if (whole()) {
        pos = end = 0;
        bufferAt = std::min(target, file.size());
        // With copyLeft at 0 the next read calls step, which measures the rest from the new
        // position.
        copyLeft = 0;
        ended = false;
        idleSteps = 0;
        outAt = target;
        return true;
    }
    if (target < outAt) {
        pos = end = 0;
        bufferAt = 0;
        copyLeft = skipLeft = 0;
        inserted.clear();
        insertedAt = 0;
        ended = false;
        idleSteps = 0;
        stopped.clear();
        outAt = 0;
        // A filter with a mode of its own must reset it here, or its next step would treat the
        // file's start as the middle.
        restart();
    }
    unsigned char scratch[4096];
    while (outAt < target)
        if (read(scratch, size_t(std::min<uint64_t>(sizeof scratch, target - outAt))) == 0)
            return outAt == target;
    return true;
}

unsigned DLL_CALLCONV DecoderInput::readProc(void* out, unsigned size, unsigned count, fi_handle handle) {
    if (size == 0 || count == 0)
        return 0;
    auto* self = static_cast<DecoderInput*>(handle);
    const size_t wanted = size_t(size) * count;
    const size_t got = self->read(static_cast<unsigned char*>(out), wanted);
    // Whole items only: 7 bytes read as items of 4 count as 1, though outAt has moved by 7.
    return unsigned(got / size);
}

int DLL_CALLCONV DecoderInput::seekProc(fi_handle handle, long offset, int origin) {
    auto* self = static_cast<DecoderInput*>(handle);
    int64_t target = 0;
    if (origin == SEEK_SET) {
        target = offset;
    } else if (origin == SEEK_CUR) {
        target = int64_t(self->outAt) + offset;
    } else {
        uint64_t total = 0;
        // BmpInput knows its length only once its first step has run, so a seek from the end
        // before any read fails there.
        if (!self->length(total))
            return -1;
        target = int64_t(total) + offset;
    }
    if (target < 0)
        return -1;
    return self->seek(uint64_t(target)) ? 0 : -1;
}

long DLL_CALLCONV DecoderInput::tellProc(fi_handle handle) { return long(static_cast<DecoderInput*>(handle)->outAt); }

bool WholeInput::step() {
    if (!ensure(1))
        return false;
    copyLeft = file.size() - inputAt();
    return true;
}

bool WholeInput::length(uint64_t& total) const {
    total = file.size();
    return true;
}

} // namespace PictureFormats
} // namespace G3D
