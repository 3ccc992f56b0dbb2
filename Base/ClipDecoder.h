#pragma once
// FFmpeg's reading of a media file the program opened: the probe and the
// decode of its first audio stream that the clip reader program runs
// (ClipReader/main.cpp). The file is read through a descriptor only, never
// opened by a name or a protocol, and what is found goes into the answer
// (Base/ClipAnswer.h). A packet the decoder refuses is skipped, a file that
// ends early keeps what decoded, and the decode stops at the request's
// bound.

#include "Base/ClipAnswer.h"

namespace G3D {
namespace ClipDecoder {

// Does what request asks with the media file open at file, read from its
// start with positioned reads (the descriptor's offset is left as it is),
// and writes the answer to the start of the descriptor answer: the samples
// from kSamplesOffset on, then the header. False when the answer could not
// be written.
bool answerOf(const ClipAnswer::Request& request, int file, int answer);

} // namespace ClipDecoder
} // namespace G3D
