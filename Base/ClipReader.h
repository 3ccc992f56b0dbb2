#pragma once
// Media files of clips are probed and decoded by FFmpeg in a reader program
// of our own, QuarvelClipReader, beside the program's executable, under
// limits the clip's bound sets: a file the demuxers or decoders mishandle
// ends, holds or swells only the reader. The program opens the file itself
// (without blocking, a regular file only) and hands the reader the open
// descriptor with the shared memory of its answer (Base/ClipAnswer.h); the
// decoded samples stay in that memory, mapped, for as long as the clip
// keeps them. Readers are kept warm and serve one request after another;
// one that crashes, meets a limit or sends a damaged answer is replaced.

#include "Base/ClipAnswer.h"
#include "Base/ReaderProcess.h"

#include <cstdint>
#include <string>

namespace G3D {
namespace ClipReader {

// The reader program's file name, beside the program's executable.
inline constexpr const char* kProgramName = "QuarvelClipReader";

// Opens the media file at path for reading by a reader: without waiting
// for a writer or a device, and only when it is a regular file. Otherwise
// an invalid descriptor, with why ("it is not a regular file").
ReaderProcess::FileDescriptor openMediaFile(const std::string& path, uint64_t& fileBytes, std::string& why);

// The limits of a reader: 512 MB for FFmpeg's own memory plus half the most
// a clip keeps (its answer may be twice the memory limit); 20 seconds plus
// one for every 32 MB of samples the request may keep and one for every
// 4 MB of the file. Checker builds double the memory and take four times
// the time.
ReaderProcess::Limits limitsFor(uint64_t maxSampleBytes, uint64_t fileBytes);

// Decoded samples mapped from a reader's answer: values int16 values at
// data, until unmapSamples.
struct MappedSamples {
    const int16_t* data = nullptr;
    uint64_t values = 0;
    size_t mappedBytes = 0;
};
void unmapSamples(MappedSamples& samples);

// Does what request asks with the media file open at file (of fileBytes),
// through a reader. answer holds what the reader found (its refusal among
// it); samples, for a decode, what it kept. False, with why the reader gave
// no answer ("took longer than 20 s", "the reader's answer is damaged"),
// when there is no answer to take. Waits on the calling thread for no
// longer than the request's time limit once a reader serves it.
bool read(const ClipAnswer::Request& request, int file, uint64_t fileBytes, ClipAnswer::Answer& answer,
          MappedSamples& samples, std::string& why);

enum class Outcome { Answered, NotOpened, NoAnswer };

// openMediaFile, then read, for the file at path; the request's name is
// the path's file name. why says why the file was not opened or not
// answered.
Outcome readFile(const std::string& path, ClipAnswer::Request request, ClipAnswer::Answer& answer,
                 MappedSamples& samples, std::string& why);

// The program is ending: readers at work are stopped, their requests and
// every later one end at once without an answer.
void stopAll();

// The fuzz target decodes in its own process, where the fuzzer sees the
// decoders, and the bench decodes there to compare. The program never
// calls this.
void decodeInThisProcess(bool here);

} // namespace ClipReader
} // namespace G3D
