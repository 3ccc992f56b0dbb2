#include "Base/PictureReader.h"

#include <FreeImagePlus.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace G3D {
namespace PictureReader {

namespace {

using ReaderProcess::FileDescriptor;

// A warm reader's processor time in all, across its requests; it is
// replaced before a request that might not find its own time left.
constexpr unsigned kWarmProcessorSeconds = 600;
// A warm reader is replaced after this many pictures, so that what a
// decoder keeps between pictures cannot add up.
constexpr unsigned kWarmRequests = 500;
// Idle readers kept of each limit.
constexpr size_t kIdleReaders = 8;

std::atomic<bool> inThisProcess{false};

struct Reader {
    ReaderProcess::Child child;
    FileDescriptor socket;
    unsigned served = 0;
    ~Reader() { ReaderProcess::stop(child); }
};

class Readers {
public:
    std::unique_ptr<Reader> take(uint64_t memoryBytes) {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::vector<std::unique_ptr<Reader>>& idle = m_idle[memoryBytes];
        if (idle.empty())
            return nullptr;
        std::unique_ptr<Reader> reader = std::move(idle.back());
        idle.pop_back();
        return reader;
    }
    void give(uint64_t memoryBytes, std::unique_ptr<Reader> reader) {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::vector<std::unique_ptr<Reader>>& idle = m_idle[memoryBytes];
        if (idle.size() < kIdleReaders)
            idle.push_back(std::move(reader));
    }

private:
    std::mutex m_mutex;
    std::map<uint64_t, std::vector<std::unique_ptr<Reader>>> m_idle;
};

Readers& readers() {
    // Never destroyed: the readers go with the program's end. A process
    // forked from this one shares the readers' sockets with it, so it
    // leaves them be and starts readers of its own.
    static std::mutex mutex;
    static Readers* all = nullptr;
    static pid_t owner = 0;
    std::lock_guard<std::mutex> lock(mutex);
    if (!all || owner != getpid()) {
        all = new Readers;
        owner = getpid();
    }
    return *all;
}

std::unique_ptr<Reader> started(const ReaderProcess::Limits& limits, bool lasting, std::string& why) {
    const std::string program = ReaderProcess::programPath(kProgramName);
    if (access(program.c_str(), X_OK) != 0) {
        why = "the reader program " + program + " is missing";
        return nullptr;
    }
    int pair[2];
    if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, pair) != 0) {
        why = "the reader program could not be started";
        return nullptr;
    }
    auto reader = std::make_unique<Reader>();
    reader->socket.reset(pair[0]);
    FileDescriptor theirs(pair[1]);
    // The processor time of all its requests, each held to its own by the
    // clock and by the count before it.
    ReaderProcess::Limits processLimits = limits;
    processLimits.seconds = lasting ? kWarmProcessorSeconds : limits.seconds;
    const bool ok = lasting ? ReaderProcess::startLasting({program}, processLimits, theirs.get(), reader->child)
                            : ReaderProcess::start({program}, processLimits, theirs.get(), reader->child);
    if (!ok) {
        why = "the reader program could not be started";
        return nullptr;
    }
    return reader;
}

bool sendRequest(int socket, const std::string& bytes, int answer) {
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
    iovec part{const_cast<char*>(bytes.data()), bytes.size()};
    msghdr message{};
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    cmsghdr* c = CMSG_FIRSTHDR(&message);
    c->cmsg_level = SOL_SOCKET;
    c->cmsg_type = SCM_RIGHTS;
    c->cmsg_len = CMSG_LEN(sizeof(int));
    std::memcpy(CMSG_DATA(c), &answer, sizeof(int));
    ssize_t sent;
    do
        sent = sendmsg(socket, &message, MSG_NOSIGNAL);
    while (sent < 0 && errno == EINTR);
    return sent == ssize_t(bytes.size());
}

} // namespace

ReaderProcess::Limits limitsFor(unsigned long long maxPixels, uint64_t fileBytes) {
    const uint64_t ceiling = uint64_t(64) << 30;
    const uint64_t pixels = std::min<uint64_t>(maxPixels, ceiling / 10);
    const uint64_t file = std::min<uint64_t>(fileBytes, ceiling / 2);
    ReaderProcess::Limits limits;
    limits.memoryBytes = std::min(ceiling, (uint64_t(256) << 20) + pixels * 10 + 2 * file);
    const uint64_t megabytes = (fileBytes + (uint64_t(1) << 20) - 1) >> 20;
    limits.seconds = unsigned(std::min<uint64_t>(10 + megabytes, 1u << 20));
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
    // A warm reader's limits allow for any file up to kWarmFileBytes, so
    // that readers of one bound serve each other's pictures.
    const bool warm = fileBytes <= kWarmFileBytes;
    const ReaderProcess::Limits processLimits =
        ReaderProcess::withinOwnLimits(limitsFor(request.maxPixels, warm ? kWarmFileBytes : fileBytes));
    ReaderProcess::Limits requestLimits = processLimits;
    requestLimits.seconds = limitsFor(request.maxPixels, fileBytes).seconds;

    FileDescriptor answer(memfd_create("quarvel-picture-answer", MFD_CLOEXEC | MFD_ALLOW_SEALING));
    if (answer.get() < 0) {
        error += failed + "no room for the reader's answer.\n";
        return false;
    }
    const std::string bytes = PictureAnswer::requestBytes(request);
    bool answered = false;
    ReaderProcess::Finished finished;
    std::unique_ptr<Reader> reader;
    {
        const ReaderProcess::Slot slot(processLimits.memoryBytes);
        if (warm) {
            reader = readers().take(processLimits.memoryBytes);
            // One without the processor time this request may need is let go.
            if (reader && ReaderProcess::processorSeconds(reader->child) + requestLimits.seconds + 1 >
                              double(kWarmProcessorSeconds))
                reader.reset();
        }
        std::string why;
        if (!reader)
            reader = started(processLimits, warm, why);
        if (!reader) {
            error += failed + why + ".\n";
            return false;
        }
        if (!sendRequest(reader->socket.get(), bytes, answer.get())) {
            // A reader that has ended since its last picture: a fresh one.
            reader = started(processLimits, warm, why);
            if (!reader || !sendRequest(reader->socket.get(), bytes, answer.get())) {
                error += failed + (why.empty() ? "the reader program could not be started" : why) + ".\n";
                return false;
            }
        }
        const auto deadline = ReaderProcess::Clock::now() + std::chrono::seconds(requestLimits.seconds);
        answered = ReaderProcess::await(reader->child, reader->socket.get(), deadline, finished);
    }
    char said = 1;
    if (answered) {
        ssize_t got;
        do
            got = recv(reader->socket.get(), &said, 1, MSG_DONTWAIT);
        while (got < 0 && errno == EINTR);
        if (got != 1) {
            // The reader ended with its answer unsaid.
            reader->socket.reset();
            answered = ReaderProcess::await(reader->child, -1, ReaderProcess::Clock::now() + std::chrono::seconds(1),
                                            finished);
            answered = false;
        }
    }
    if (!answered) {
        std::string reason = ReaderProcess::reasonOf(finished, requestLimits);
        if (reason.empty())
            reason = "the reader stopped before its answer";
        error += failed + reason + ".\n";
        return false;
    }
    if (said != 0) {
        error += failed + "the reader's answer is damaged.\n";
        return false;
    }
    // A reader that kept the answer can no longer change its size under
    // the mapping below.
    struct stat info {};
    if (fcntl(answer.get(), F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_SEAL) != 0 ||
        fstat(answer.get(), &info) != 0 || info.st_size <= 0) {
        error += failed + "the reader's answer is damaged.\n";
        return false;
    }
    const size_t size = size_t(info.st_size);
    void* mapped = mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, answer.get(), 0);
    if (mapped == MAP_FAILED) {
        error += failed + "no room for the reader's answer.\n";
        return false;
    }
    const bool ok = take(static_cast<const uint8_t*>(mapped), size, error);
    munmap(mapped, size);
    // A reader whose answer does not read, or whose decoder gave up on a
    // file (and may have kept what it held), serves no other picture.
    if (warm && ok && ++reader->served < kWarmRequests)
        readers().give(processLimits.memoryBytes, std::move(reader));
    return ok;
}

} // namespace PictureReader
} // namespace G3D
