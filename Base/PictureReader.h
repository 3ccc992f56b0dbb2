#pragma once
// Outside pictures are decoded by FreeImage in a reader program of our own,
// QuarvelPictureReader, beside the program's executable, under limits the
// program sets from the road's bound: a file the decoders mishandle ends,
// holds or swells only the reader. Readers are kept warm and serve one
// request after another; one that crashes, meets a limit or sends a
// damaged answer is replaced. The decoded bitmap comes back through shared
// memory in the picture answer (Base/PictureAnswer.h).

#include "Base/PictureAnswer.h"
#include "Base/ReaderProcess.h"

#include <cstdint>
#include <functional>
#include <string>

class fipImage;

namespace G3D {
namespace PictureReader {

// The reader program's file name, beside the program's executable.
inline constexpr const char* kProgramName = "QuarvelPictureReader";

// Files up to this size go to a warm reader, whose limits allow for it;
// a larger file has a reader of its own, with limits of its own.
inline constexpr uint64_t kWarmFileBytes = uint64_t(64) << 20;

// The limits of a decode of a file of fileBytes within maxPixels: 256 MB,
// plus two and a half times the bytes of maxPixels 32-bit pixels, plus
// twice the file (room for what the decoders keep of it);
// 10 seconds plus one a megabyte of the file, as a model's, plus one for
// every kPixelsASecond of the pixels the file declares (a small file may
// declare a large picture, whose decode takes its time whatever the
// file's size). Checker builds double the memory and take four times the
// time.
inline constexpr unsigned long long kPixelsASecond = 1ull << 24;
ReaderProcess::Limits limitsFor(unsigned long long maxPixels, uint64_t fileBytes,
                                unsigned long long declaredPixels = 0);

// Decodes what request asks for through a reader, for a file of fileBytes
// (request.file, which the reader is given and reads: the caller opened and
// checked it), into image. A refusal's line, or why the reader gave no picture
// ("Picture file a.png could not be read: took longer than 10 s."), is
// appended to error, ending in "\n". Waits on the calling thread for no
// longer than the request's time limit once a reader serves it.
bool read(const PictureAnswer::Request& request, uint64_t fileBytes, fipImage& image, std::string& error);

// Takes a reader's answer while its bytes are mapped; false with the line
// appended to error when it does not read or refuses.
using AnswerTaker = std::function<bool(const uint8_t* data, size_t size, std::string& error)>;

// What read does, for any request kind: the answer is handed to take. In a
// process that decodes pictures itself, the answer is made there and taken
// the same way.
bool exchange(const PictureAnswer::Request& request, uint64_t fileBytes, const AnswerTaker& take, std::string& error);

// The fuzz targets decode in their own process, where the fuzzer sees the
// decoders, and the bench decodes there to compare: Image::loadWithin is
// then the decode alone. The program never calls this.
void decodeInThisProcess(bool here);
bool decodingInThisProcess();

} // namespace PictureReader
} // namespace G3D
