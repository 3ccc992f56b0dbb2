/*
 * Turns a request into bytes and back, decodes the requested file into an answer, and checks and
 * rebuilds that answer as a bitmap. A request goes through requestBytes, readRequest and answerOf;
 * a picture or refusal is then written by writePicture or writeRefusal and taken back by
 * readAnswer, while layers travel in the form of PsdLayersAnswer. The fields have no names in the
 * bytes, so writer and reader must keep the same order and widths. The decoding side shares one
 * global, firstTiffError, so requests have to be answered one after another.
 */
#include "Base/PictureAnswer.h"

#include "Base/AnswerStream.h"
#include "Base/Image.h"
#include "Base/PictureFile.h"
#include "Base/PsdLayerRecords.h"
#include "Base/PsdLayersAnswer.h"
#include "Base/PsdMergedImage.h"

#include <FreeImage.h>
#include <FreeImagePlus.h>

#include <algorithm>
#include <tiffio.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

namespace G3D {
namespace PictureAnswer {

namespace {

constexpr uint32_t kRequestMagic = 0x31525051; // "QPR1"
constexpr uint32_t kAnswerMagic = 0x31415051;  // "QPA1"
constexpr uint32_t kAnswerEnd = 0x444E4551;    // "QEND"
// The longest refusal line an answer may hold.
constexpr uint32_t kMaxTextBytes = 1 << 16;

// The bits a pixel of each of FreeImage's image types takes; 0 for a type
// the answer does not carry.
unsigned bitsOfType(uint32_t type, uint32_t bitmapBits) {
    switch (type) {
    // The one type whose depth varies, so the stated depth is tested against the possible ones;
    // the other types have a fixed depth. readPicture compares the result with the stated depth
    // and also refuses 0, so an unknown type cannot match.
    case FIT_BITMAP:
        switch (bitmapBits) {
        case 1: case 4: case 8: case 16: case 24: case 32:
            return bitmapBits;
        default:
            return 0;
        }
    case FIT_UINT16: case FIT_INT16:
        return 16;
    case FIT_UINT32: case FIT_INT32: case FIT_FLOAT:
        return 32;
    case FIT_DOUBLE: case FIT_RGBA16:
        return 64;
    case FIT_RGB16:
        return 48;
    case FIT_RGBF:
        return 96;
    case FIT_COMPLEX: case FIT_RGBAF:
        return 128;
    default:
        return 0;
    }
}

using AnswerStream::Writer;
using Input = AnswerStream::Reader;

// libtiff's first error of the current request, when keepDecoderLines
// routes its lines here.
std::string firstTiffError;

void tiffError(const char* module, const char* format, va_list arguments) {
    char line[512];
    // A longer line is cut to the 511 characters that fit, and still ends in a zero.
    std::vsnprintf(line, sizeof line, format, arguments);
    if (!firstTiffError.empty() || std::strstr(line, "unknown tag"))
        return;
    firstTiffError = (module && *module ? std::string(module) + ": " : std::string()) + line;
}

void tiffWarning(const char*, const char*, va_list) {}

// The refusal with libtiff's error, when it gave one, before its line end.
std::string withTiffError(std::string refusal) {
    if (firstTiffError.empty())
        return refusal;
    // The line end is taken off and put back so that the addition stays on the same line:
    // "Unreadable.\n" with the error "x: bad" becomes "Unreadable. (x: bad)\n".
    const bool ended = !refusal.empty() && refusal.back() == '\n';
    if (ended)
        refusal.pop_back();
    return refusal + " (" + firstTiffError + ")" + (ended ? "\n" : "");
}

// The one line for every failed check of an answer's form. In readAnswer the parameter of the same
// name hides this function.
std::string damaged(const std::string& path) {
    return "Picture file " + path + " could not be read: the reader's answer is damaged.\n";
}

} // namespace

namespace {
// Declared ahead because readAnswer calls it before its definition.
bool readPicture(const uint8_t* data, size_t size, const Request& request, fipImage& image, std::string& error,
                 bool& refused);
} // namespace

uint64_t maxAnswerBytes(const Request& request) {
    // Magic, outcome, the picture's fields, background, dots, pixel count
    // and end; a refusal's are fewer.
    constexpr uint64_t kFields = 4 + 1 + 9 * 4 + 4 + 2 + sizeof(RGBQUAD) + 2 * 4 + 8 + 4;
    // A row's bytes are at most 16 a pixel (128 bits) plus the 4 its
    // rounding to 32 bits adds, and there are no more rows than pixels.
    const uint64_t pixels = std::min<uint64_t>(request.maxPixels, UINT64_MAX / 64);
    // The cap on pixels above keeps 20 * pixels from overflowing. With maxPixels 1000000 this is
    // 71 + 1024 + 256 + 20000000 = 20001351 bytes. For a very small bound the refusal's 65549
    // bytes are the larger number and are returned instead.
    const uint64_t picture = kFields + 256 * sizeof(RGBQUAD) + 256 + 20 * pixels;
    return std::max<uint64_t>(picture, 4 + 1 + 4 + kMaxTextBytes + 4);
}

std::string requestBytes(const Request& request) {
    std::string bytes;
    Writer out(bytes);
    out.u32(kRequestMagic);
    out.u32(uint32_t(request.kind));
    out.u64(request.maxPixels);
    // One byte past the longest, so that a longer path is refused.
    out.text(request.path, uint32_t(kMaxPathBytes + 1));
    return bytes;
}

bool readRequest(const void* data, size_t size, Request& request) {
    Input in(static_cast<const uint8_t*>(data), size);
    uint32_t magic = 0, kind = 0;
    uint64_t maxPixels = 0;
    std::string path;
    // The tests run from left to right, so a field is read only after those before it were good.
    // Bytes left over after the path refuse the request as well.
    if (!in.u32(magic) || magic != kRequestMagic || !in.u32(kind) || (kind < uint32_t(Kind::Picture) || kind > uint32_t(Kind::Layers)) ||
        !in.u64(maxPixels) || !in.text(path, uint32_t(kMaxPathBytes)) || path.empty() || in.remaining() != 0)
        return false;
    // The descriptor is not among the bytes, so request.file keeps its value and has to be set by
    // the caller.
    request.kind = Kind(kind);
    request.maxPixels = maxPixels;
    request.path = std::move(path);
    // A zero inside the path would end it early wherever it is used as a C string. The request is
    // already filled at this point, so a caller has to go by the result and not by the fields.
    return request.path.find('\0') == std::string::npos;
}

// The text must not be empty: readPicture takes a refusal without a line for a damaged answer.
bool writeRefusal(const std::string& refusal, const AnswerSink& sink) {
    Writer out(sink);
    out.u32(kAnswerMagic);
    out.u8(0);
    out.text(refusal, kMaxTextBytes);
    out.u32(kAnswerEnd);
    return out.ok();
}

bool writePicture(const fipImage& image, const AnswerSink& sink) {
    // The conversion of fipImage to FIBITMAP* is not const, hence the cast; the bitmap is only
    // read here.
    FIBITMAP* dib = const_cast<fipImage&>(image);
    Writer out(sink);
    out.u32(kAnswerMagic);
    out.u8(1);
    const uint32_t width = FreeImage_GetWidth(dib), height = FreeImage_GetHeight(dib),
                   pitch = FreeImage_GetPitch(dib);
    out.u32(uint32_t(FreeImage_GetImageType(dib)));
    out.u32(width);
    out.u32(height);
    out.u32(FreeImage_GetBPP(dib));
    out.u32(pitch);
    out.u32(FreeImage_GetRedMask(dib));
    out.u32(FreeImage_GetGreenMask(dib));
    out.u32(FreeImage_GetBlueMask(dib));
    // A bitmap without a palette sends 0. For one with a palette readPicture demands the full
    // number for its depth, such as 2 colours at 1 bit or 256 at 8 bits.
    const uint32_t colours = FreeImage_GetPalette(dib) ? FreeImage_GetColorsUsed(dib) : 0;
    out.u32(colours);
    if (colours)
        out.bytes(FreeImage_GetPalette(dib), size_t(colours) * sizeof(RGBQUAD));
    const uint32_t transparent = FreeImage_GetTransparencyCount(dib);
    out.u32(transparent);
    if (transparent)
        out.bytes(FreeImage_GetTransparencyTable(dib), transparent);
    // Sent besides the table because the two are separate: a 32-bit picture can be transparent
    // without having a table.
    out.u8(FreeImage_IsTransparent(dib) ? 1 : 0);
    // Sent as zeros when the picture has no background, so that the fields behind it stay at the
    // same place.
    RGBQUAD background{};
    const bool hasBackground = FreeImage_HasBackgroundColor(dib) && FreeImage_GetBackgroundColor(dib, &background);
    out.u8(hasBackground ? 1 : 0);
    out.bytes(&background, sizeof background);
    out.u32(FreeImage_GetDotsPerMeterX(dib));
    out.u32(FreeImage_GetDotsPerMeterY(dib));
    // Multiplied in 64 bits: 40000 x 40000 pixels at 32 bits take 6400000000 bytes, more than 32
    // bits can hold. The rows go out with their padding, so the reader can copy them as one block.
    const uint64_t pixelBytes = uint64_t(pitch) * height;
    out.u64(pixelBytes);
    out.bytes(FreeImage_GetBits(dib), size_t(pixelBytes));
    out.u32(kAnswerEnd);
    return out.ok();
}

// The handlers are global to libtiff, so one call before the first answerOf is enough. Without it
// firstTiffError stays empty and refusals go out without the library's reason.
void keepDecoderLines() {
    TIFFSetErrorHandler(tiffError);
    TIFFSetWarningHandler(tiffWarning);
}

bool answerOf(const Request& request, const AnswerSink& sink) {
    // An error left from the request before would be added to this one's refusal, and would keep
    // tiffError from storing the new one.
    firstTiffError.clear();
    switch (request.kind) {
    case Kind::Picture: {
        fipImage image;
        std::string error;
        if (!PictureFile::decodeWithin(image, request.file, request.path, request.maxPixels, error))
            return writeRefusal(withTiffError(error), sink);
        return writePicture(image, sink);
    }
    case Kind::LayeredMerged: {
        fipImage image;
        std::string error;
        if (!PsdMergedImage::readImage(request.file, request.path, request.maxPixels, image, error))
            return writeRefusal(error, sink);
        return writePicture(image, sink);
    }
    case Kind::Layers: {
        PsdLayerRecords::Layers layers;
        std::string errors, log;
        PsdFile::FileSource file(request.file);
        // Even this failure is written in the layers' form and not by writeRefusal, as whoever
        // asked for layers reads that form.
        if (!file.ok()) {
            errors = "The file cannot be opened.\n";
            return PsdLayersAnswer::write(false, layers, errors, log, sink);
        }
        const bool read = PsdLayerRecords::read(file, request.maxPixels, layers, errors, log);
        // The errors and the log are handed over whether or not the reading succeeded.
        return PsdLayersAnswer::write(read, layers, errors, log, sink);
    }
    }
    // Reached by a kind without a case above. readRequest lets only the values 1 to 3 through, so
    // this answers a Request that was filled in some other way.
    return writeRefusal("Picture file " + request.path + " could not be read: the reader does not know the request.\n",
                        sink);
}

bool readAnswer(const uint8_t* data, size_t size, const Request& request, fipImage& image, std::string& error,
                bool* damaged) {
    bool refused = false;
    const bool taken = readPicture(data, size, request, image, error, refused);
    // Everything but a well-formed refusal counts as damaged when no picture was taken, including
    // a bitmap that could not be allocated.
    if (damaged)
        *damaged = !taken && !refused;
    return taken;
}

namespace {

// Reads the fields in writePicture's order and tests each size before anything is allocated or
// copied by it. image is assigned in the last step, so it stays as it was on every failure.
bool readPicture(const uint8_t* data, size_t size, const Request& request, fipImage& image, std::string& error,
                 bool& refused) {
    Input in(data, size);
    uint32_t magic = 0, end = 0;
    uint8_t outcome = 0;
    if (!in.u32(magic) || magic != kAnswerMagic || !in.u8(outcome) || outcome > 1) {
        error += damaged(request.path);
        return false;
    }
    if (outcome == 0) {
        std::string refusal;
        if (!in.text(refusal, kMaxTextBytes) || refusal.empty() || !in.u32(end) || end != kAnswerEnd ||
            in.remaining() != 0) {
            error += damaged(request.path);
            return false;
        }
        error += refusal;
        if (refusal.back() != '\n')
            error += "\n";
        // Set only once the refusal's text, end mark and length have all proved right; a broken
        // refusal counts as a damaged answer.
        refused = true;
        return false;
    }
    uint32_t type = 0, width = 0, height = 0, bits = 0, pitch = 0, red = 0, green = 0, blue = 0, colours = 0;
    // The sizes must agree with each other and not just fit. Rows are rounded up to 32 bits: 3
    // pixels of 24 bits are 72 bits, so the pitch must be 12. The pixel count is taken in 64 bits,
    // as 65536 x 65536 would be 0 in 32. Only bitmaps of up to 8 bits have colours, 16 of them at
    // 4 bits.
    if (!in.u32(type) || !in.u32(width) || !in.u32(height) || !in.u32(bits) || !in.u32(pitch) || !in.u32(red) ||
        !in.u32(green) || !in.u32(blue) || !in.count(colours, sizeof(RGBQUAD)) || width == 0 || height == 0 ||
        uint64_t(width) * height > request.maxPixels || bitsOfType(type, bits) != bits || bits == 0 ||
        pitch != ((uint64_t(width) * bits + 31) / 32) * 4 ||
        colours != (type == FIT_BITMAP && bits <= 8 ? (1u << bits) : 0u)) {
        error += damaged(request.path);
        return false;
    }
    std::vector<RGBQUAD> palette(colours);
    uint32_t transparent = 0;
    uint8_t isTransparent = 0, hasBackground = 0;
    RGBQUAD background{};
    uint32_t dotsX = 0, dotsY = 0;
    uint64_t pixelBytes = 0;
    if (!in.bytes(palette.data(), palette.size() * sizeof(RGBQUAD)) || !in.count(transparent, 1) || transparent > 256) {
        error += damaged(request.path);
        return false;
    }
    std::vector<BYTE> table(transparent);
    // The pixels must fill the rest of the answer up to the 4 bytes of the end mark. The test
    // against remaining() comes before the subtraction, which would otherwise wrap.
    if (!in.bytes(table.data(), table.size()) || !in.u8(isTransparent) || isTransparent > 1 ||
        !in.u8(hasBackground) || hasBackground > 1 || !in.bytes(&background, sizeof background) || !in.u32(dotsX) ||
        !in.u32(dotsY) || !in.u64(pixelBytes) || pixelBytes != uint64_t(pitch) * height ||
        pixelBytes > in.remaining() || in.remaining() - pixelBytes != 4) {
        error += damaged(request.path);
        return false;
    }
    const uint8_t* pixels = nullptr;
    if (!in.view(size_t(pixelBytes), pixels) || !in.u32(end) || end != kAnswerEnd) {
        error += damaged(request.path);
        return false;
    }
    Image::initFreeImage();
    FIBITMAP* dib = FreeImage_AllocateT(FREE_IMAGE_TYPE(type), int(width), int(height), int(bits), red, green, blue);
    // The copy below relies on the new bitmap having the very layout the answer states: with a
    // smaller pitch it would write past the pixels, and with a smaller palette past the colours.
    if (!dib || FreeImage_GetPitch(dib) != pitch || FreeImage_GetBPP(dib) != bits ||
        (colours && (!FreeImage_GetPalette(dib) || FreeImage_GetColorsUsed(dib) != colours))) {
        if (dib)
            FreeImage_Unload(dib);
        error += "Picture file " + request.path + " could not be read: no room for the picture.\n";
        return false;
    }
    std::memcpy(FreeImage_GetBits(dib), pixels, size_t(pixelBytes));
    if (colours)
        std::memcpy(FreeImage_GetPalette(dib), palette.data(), palette.size() * sizeof(RGBQUAD));
    if (transparent)
        FreeImage_SetTransparencyTable(dib, table.data(), int(transparent));
    // Comes after the table, because setting a table switches transparency on by itself; the other
    // way round, a picture with a table but the flag off would turn transparent.
    FreeImage_SetTransparent(dib, isTransparent ? TRUE : FALSE);
    if (hasBackground)
        FreeImage_SetBackgroundColor(dib, &background);
    FreeImage_SetDotsPerMeterX(dib, dotsX);
    FreeImage_SetDotsPerMeterY(dib, dotsY);
    // From here on image owns the bitmap and frees it, so it must not be unloaded here.
    image = dib;
    return true;
}

} // namespace

} // namespace PictureAnswer
} // namespace G3D
