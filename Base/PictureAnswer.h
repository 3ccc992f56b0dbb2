#pragma once
// The picture reader's request and answer: what the program asks the
// picture reader program (QuarvelPictureReader) to decode, and the decoded
// bitmap it sends back through shared memory, in a form of our own. The
// program reads the answer as outside input: every size and length is
// checked against what remains and against the request's bound.

#include "Base/AnswerStream.h"

#include <cstddef>
#include <cstdint>
#include <string>

class fipImage;

namespace G3D {
namespace PictureAnswer {

// What a request asks for. A new kind is one more value here and one more
// case in answerOf.
enum class Kind : uint32_t {
    // A picture of one of the admitted formats, as Image::loadWithin reads it.
    Picture = 1,
    // The merged picture of a layered (PSD) file, as 32-bit RGBA.
    LayeredMerged = 2,
    // The layer records and pixels of a layered (PSD) file, answered in
    // the form of Base/PsdLayersAnswer.h; maxPixels bounds all layers
    // together.
    Layers = 3,
};

struct Request {
    Kind kind = Kind::Picture;
    unsigned long long maxPixels = 0;
    // Names the file in the lines only: the reader reads file, the
    // descriptor the program opened and checked, which travels beside the
    // request's bytes whatever its kind.
    std::string path;
    int file = -1;
    // The pixels the file's header declares, as the program read them: its
    // reader's time allows for them. Not sent to the reader.
    unsigned long long declaredPixels = 0;
};

// The longest path a request carries.
inline constexpr size_t kMaxPathBytes = 4096;
// The longest request, its path included.
inline constexpr size_t kMaxRequestBytes = 24 + kMaxPathBytes;

// The largest answer a request allows: the refusal's longest line, or a
// picture within its bound with its palette and transparency table. An
// answer larger than this is no answer to it, and is never mapped.
uint64_t maxAnswerBytes(const Request& request);

// A request as its bytes, and back; false for bytes that are no request.
std::string requestBytes(const Request& request);
bool readRequest(const void* data, size_t size, Request& request);

// Where the answer goes.
using AnswerSink = AnswerStream::Sink;

// The reading function of the reader program: decodes what the request
// asks for and writes the answer, the picture or the refusal's line, to
// sink. False when the sink refused a write.
bool answerOf(const Request& request, const AnswerSink& sink);

// In the reader program: libtiff's lines go to the answer, not to standard
// error. Of a request's errors the first that says something of the file
// ends its refusal's line; warnings and the library's own noise (tags it
// does not know) are dropped.
void keepDecoderLines();

// Writes a decoded picture, or a refusal, as an answer.
bool writePicture(const fipImage& image, const AnswerSink& sink);
bool writeRefusal(const std::string& refusal, const AnswerSink& sink);

// Reads an answer to request into image. A refusal's line, or the reason
// the answer cannot be taken ("the reader's answer is damaged"), is
// appended to error, ending in "\n". True when image holds the picture.
// damaged, when given, is set when the answer could not be taken (as
// against a refusal the reader sent).
bool readAnswer(const uint8_t* data, size_t size, const Request& request, fipImage& image, std::string& error,
                bool* damaged = nullptr);

} // namespace PictureAnswer
} // namespace G3D
