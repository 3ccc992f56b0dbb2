#include "Base/ClipReader.h"

#include "Base/ClipDecoder.h"
#include "Base/ReaderPool.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>

namespace G3D {
namespace ClipReader {

namespace {

using ReaderProcess::FileDescriptor;

// Every reader has the limits of the largest clip, so that any reader
// serves any request; a request is held to its own time by the clock.
constexpr uint64_t kLargestSampleBytes = uint64_t(1) << 31;

std::atomic<bool> inThisProcess{false};

ReaderPool& readers() {
    // Never destroyed: the readers go with the program's end.
    static ReaderPool* pool = new ReaderPool({.name = kProgramName,
                                              .cannotStartSaid = "Clips cannot be read: ",
                                              .requested = "file",
                                              .answerName = "quarvel-clip-answer",
                                              .warmProcessorSeconds = 1200,
                                              .warmRequests = 500,
                                              .idleReaders = 4});
    return *pool;
}

} // namespace

FileDescriptor openMediaFile(const std::string& path, uint64_t& fileBytes, std::string& why) {
    fileBytes = 0;
    // Without O_NONBLOCK a FIFO without a writer blocks the open itself.
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    struct stat info {};
    if (file.get() < 0) {
        why = std::strerror(errno);
    } else if (fstat(file.get(), &info) != 0) {
        why = std::strerror(errno);
        file.reset();
    } else if (!S_ISREG(info.st_mode)) {
        why = "it is not a regular file";
        file.reset();
    } else {
        fileBytes = uint64_t(info.st_size);
    }
    return file;
}

ReaderProcess::Limits limitsFor(uint64_t maxSampleBytes, uint64_t fileBytes) {
    const uint64_t samples = std::min(maxSampleBytes, kLargestSampleBytes);
    ReaderProcess::Limits limits;
    limits.memoryBytes = (uint64_t(512) << 20) + samples / 2 + ClipAnswer::kSamplesOffset;
    const uint64_t seconds = 20 + (samples >> 25) + (std::min<uint64_t>(fileBytes, uint64_t(1) << 40) >> 22);
    limits.seconds = unsigned(std::min<uint64_t>(seconds, 1u << 20));
    if (ReaderProcess::kSanitizerBuild) {
        limits.memoryBytes *= 2;
        limits.seconds *= 4;
    }
    return limits;
}

void unmapSamples(MappedSamples& samples) {
    if (samples.data && samples.mappedBytes > 0)
        munmap(const_cast<int16_t*>(samples.data), samples.mappedBytes);
    samples = MappedSamples();
}

bool read(const ClipAnswer::Request& request, int file, uint64_t fileBytes, ClipAnswer::Answer& answer,
          MappedSamples& samples, std::string& why) {
    samples = MappedSamples();
    FileDescriptor memory;
    ReaderPool::Answered answered;
    if (inThisProcess) {
        memory.reset(memfd_create("quarvel-clip-answer", MFD_CLOEXEC | MFD_ALLOW_SEALING));
        if (memory.get() < 0 || !ClipDecoder::answerOf(request, file, memory.get())) {
            why = "no room for the reader's answer";
            return false;
        }
    } else {
        ReaderPool::Request asked;
        asked.bytes = ClipAnswer::requestBytes(request);
        asked.file = file;
        asked.answerFirst = false;
        asked.limits = ReaderProcess::withinOwnLimits(limitsFor(kLargestSampleBytes, 0));
        asked.own = asked.limits;
        asked.own.seconds = limitsFor(request.maxSampleBytes, fileBytes).seconds;
        asked.warm = true;
        {
            // The samples stay mapped as long as the clip keeps them: the
            // slot counts the reader's memory only while it works.
            const ReaderProcess::Slot slot(asked.limits.memoryBytes);
            if (!readers().serve(asked, answered, why))
                return false;
        }
        memory = std::move(answered.answer);
    }
    // A reader that kept the answer can no longer change its size under
    // the mappings below.
    struct stat info {};
    if (fcntl(memory.get(), F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_SEAL) != 0 ||
        fstat(memory.get(), &info) != 0 || info.st_size <= 0) {
        why = "the reader's answer is damaged";
        return false;
    }
    const size_t size = size_t(info.st_size);
    const size_t headerBytes = std::min<size_t>(size, ClipAnswer::kSamplesOffset);
    void* header = mmap(nullptr, headerBytes, PROT_READ, MAP_SHARED, memory.get(), 0);
    if (header == MAP_FAILED) {
        why = "no room for the reader's answer";
        return false;
    }
    const bool ok = ClipAnswer::readAnswer(static_cast<const uint8_t*>(header), size, request, answer, why);
    munmap(header, headerBytes);
    // A reader whose answer does not read serves no other file.
    if (ok)
        readers().keep(answered);
    if (!ok || answer.sampleValues == 0)
        return ok;
    const size_t sampleBytes = size_t(answer.sampleValues * sizeof(int16_t));
    void* mapped = mmap(nullptr, sampleBytes, PROT_READ, MAP_SHARED | MAP_POPULATE, memory.get(),
                        off_t(ClipAnswer::kSamplesOffset));
    if (mapped == MAP_FAILED) {
        why = "no room for the reader's answer";
        return false;
    }
    samples.data = static_cast<const int16_t*>(mapped);
    samples.values = answer.sampleValues;
    samples.mappedBytes = sampleBytes;
    return true;
}

Outcome readFile(const std::string& path, ClipAnswer::Request request, ClipAnswer::Answer& answer,
                 MappedSamples& samples, std::string& why) {
    uint64_t fileBytes = 0;
    const FileDescriptor file = openMediaFile(path, fileBytes, why);
    if (file.get() < 0)
        return Outcome::NotOpened;
    request.name = std::filesystem::path(path).filename().string().substr(0, ClipAnswer::kMaxNameBytes);
    return read(request, file.get(), fileBytes, answer, samples, why) ? Outcome::Answered : Outcome::NoAnswer;
}

void stopAll() { readers().stopAll(); }

void decodeInThisProcess(bool here) { inThisProcess = here; }

} // namespace ClipReader
} // namespace G3D
