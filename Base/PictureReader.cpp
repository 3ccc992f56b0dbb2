#include "Base/PictureReader.h"

#include "Base/ReaderPool.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>

namespace G3D {
namespace PictureReader {

namespace {

using ReaderProcess::FileDescriptor;

std::atomic<bool> inThisProcess{false};

ReaderPool& readers() {
    // Never destroyed: the readers go with the program's end.
    static ReaderPool* pool = new ReaderPool({.name = kProgramName,
                                              .cannotStartSaid = "Pictures cannot be read: ",
                                              .requested = "picture",
                                              .answerName = "quarvel-picture-answer",
                                              .warmProcessorSeconds = 600,
                                              .warmRequests = 500,
                                              .idleReaders = 8});
    return *pool;
}

} // namespace

ReaderProcess::Limits limitsFor(unsigned long long maxPixels, uint64_t fileBytes, unsigned long long declaredPixels) {
    const uint64_t ceiling = uint64_t(64) << 30;
    const uint64_t pixels = std::min<uint64_t>(maxPixels, ceiling / 10);
    const uint64_t file = std::min<uint64_t>(fileBytes, ceiling / 2);
    ReaderProcess::Limits limits;
    limits.memoryBytes = std::min(ceiling, (uint64_t(256) << 20) + pixels * 10 + 2 * file);
    const uint64_t megabytes = (fileBytes + (uint64_t(1) << 20) - 1) >> 20;
    const uint64_t pixelSeconds = std::min<unsigned long long>(declaredPixels, maxPixels) / kPixelsASecond;
    limits.seconds = unsigned(std::min<uint64_t>(10 + megabytes + pixelSeconds, 1u << 20));
    if (ReaderProcess::kSanitizerBuild) {
        limits.memoryBytes *= 2;
        limits.seconds *= 4;
    }
    return limits;
}

void decodeInThisProcess(bool here) { inThisProcess = here; }

bool decodingInThisProcess() { return inThisProcess; }

bool read(const PictureAnswer::Request& request, uint64_t fileBytes, fipImage& image, std::string& error) {
    return exchange(request, fileBytes,
                    [&](const uint8_t* data, size_t size, std::string& why) {
                        return PictureAnswer::readAnswer(data, size, request, image, why);
                    },
                    error);
}

bool exchange(const PictureAnswer::Request& request, uint64_t fileBytes, const AnswerTaker& take, std::string& error) {
    if (inThisProcess) {
        std::string answer;
        PictureAnswer::answerOf(request, [&](const void* data, size_t size) {
            answer.append(static_cast<const char*>(data), size);
            return true;
        });
        return take(reinterpret_cast<const uint8_t*>(answer.data()), answer.size(), error);
    }
    const std::string failed = "Picture file " + request.path + " could not be read: ";
    // A reader reads only a file the program opened.
    if (request.file < 0) {
        error += failed + "the file was not opened.\n";
        return false;
    }
    // A warm reader's limits allow for any file up to kWarmFileBytes, so
    // that readers of one bound serve each other's pictures.
    const bool warm = fileBytes <= kWarmFileBytes;
    const ReaderProcess::Limits processLimits =
        ReaderProcess::withinOwnLimits(limitsFor(request.maxPixels, warm ? kWarmFileBytes : fileBytes));
    ReaderProcess::Limits requestLimits = processLimits;
    requestLimits.seconds = limitsFor(request.maxPixels, fileBytes, request.declaredPixels).seconds;

    ReaderPool::Request asked;
    asked.bytes = PictureAnswer::requestBytes(request);
    asked.file = request.file;
    asked.answerFirst = true;
    asked.limits = processLimits;
    asked.own = requestLimits;
    asked.warm = warm;
    // The slot is held until the answer has been taken, so that the
    // readers' memory together counts the answer the program maps.
    const ReaderProcess::Slot slot(processLimits.memoryBytes);
    ReaderPool::Answered answered;
    std::string why;
    if (!readers().serve(asked, answered, why)) {
        error += failed + why + ".\n";
        return false;
    }
    const FileDescriptor& answer = answered.answer;
    // A reader that kept the answer can no longer change its size under
    // the mapping below, and an answer larger than the request allows is
    // never mapped.
    struct stat info {};
    if (fcntl(answer.get(), F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL) != 0 ||
        fstat(answer.get(), &info) != 0 || info.st_size <= 0 ||
        uint64_t(info.st_size) > PictureAnswer::maxAnswerBytes(request)) {
        error += failed + "the reader's answer is damaged.\n";
        return false;
    }
    const size_t size = size_t(info.st_size);
    void* mapped = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, answer.get(), 0);
    if (mapped == MAP_FAILED) {
        error += failed + "no room for the reader's answer.\n";
        return false;
    }
    const bool ok = take(static_cast<const uint8_t*>(mapped), size, error);
    munmap(mapped, size);
    // A reader whose answer does not read, or whose decoder gave up on a
    // file (and may have kept what it held), serves no other picture.
    if (ok)
        readers().keep(answered);
    return ok;
}

} // namespace PictureReader
} // namespace G3D
