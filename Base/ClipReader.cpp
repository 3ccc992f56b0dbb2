#include "Base/ClipReader.h"

#include "Base/ClipDecoder.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

namespace G3D {
namespace ClipReader {

namespace {

using ReaderProcess::FileDescriptor;

// Every reader has the limits of the largest clip, so that any reader
// serves any request; a request is held to its own time by the clock.
constexpr uint64_t kLargestSampleBytes = uint64_t(1) << 31;
// A warm reader's processor time in all; it is replaced before a request
// that might not find its own time left.
constexpr unsigned kWarmProcessorSeconds = 1200;
// A warm reader is replaced after this many requests, so that what a
// decoder keeps between files cannot add up.
constexpr unsigned kWarmRequests = 500;
constexpr size_t kIdleReaders = 4;

std::atomic<bool> inThisProcess{false};

struct Reader {
    ReaderProcess::Child child;
    FileDescriptor socket;
    unsigned served = 0;
    ~Reader() { ReaderProcess::stop(child); }
};

// The warm readers, and the sockets of the requests being served, which
// stopAll shuts so that their waits end at once.
class Readers {
public:
    std::unique_ptr<Reader> take() {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_idle.empty())
            return nullptr;
        std::unique_ptr<Reader> reader = std::move(m_idle.back());
        m_idle.pop_back();
        return reader;
    }
    void give(std::unique_ptr<Reader> reader) {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_stopping && m_idle.size() < kIdleReaders)
            m_idle.push_back(std::move(reader));
    }
    // False once the program is ending.
    bool serving(int socket) {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_stopping)
            return false;
        m_serving.insert(socket);
        return true;
    }
    void served(int socket) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_serving.erase(socket);
    }
    void stopAll() {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
        for (int socket : m_serving)
            shutdown(socket, SHUT_RDWR);
    }

private:
    std::mutex m_mutex;
    std::vector<std::unique_ptr<Reader>> m_idle;
    std::set<int> m_serving;
    bool m_stopping = false;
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

std::unique_ptr<Reader> started(const ReaderProcess::Limits& limits, std::string& why) {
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
    ReaderProcess::Limits processLimits = limits;
    processLimits.seconds = kWarmProcessorSeconds;
    if (!ReaderProcess::startLasting({program}, processLimits, theirs.get(), reader->child)) {
        why = "the reader program could not be started";
        return nullptr;
    }
    return reader;
}

// Has a reader write the answer to request into answer; false with why.
bool askReader(const ClipAnswer::Request& request, int file, uint64_t fileBytes, int answer, std::string& why) {
    const ReaderProcess::Limits processLimits =
        ReaderProcess::withinOwnLimits(limitsFor(kLargestSampleBytes, 0));
    ReaderProcess::Limits requestLimits = processLimits;
    requestLimits.seconds = limitsFor(request.maxSampleBytes, fileBytes).seconds;
    const std::string bytes = ClipAnswer::requestBytes(request);
    Readers& all = readers();
    bool answered = false;
    ReaderProcess::Finished finished;
    std::unique_ptr<Reader> reader;
    {
        const ReaderProcess::Slot slot(processLimits.memoryBytes);
        reader = all.take();
        if (reader && ReaderProcess::processorSeconds(reader->child) + requestLimits.seconds + 1 >
                          double(kWarmProcessorSeconds))
            reader.reset();
        if (!reader)
            reader = started(processLimits, why);
        if (!reader)
            return false;
        if (!ReaderProcess::sendWithDescriptors(reader->socket.get(), bytes, file, answer)) {
            // A reader that has ended since its last request: a fresh one.
            reader = started(processLimits, why);
            if (!reader || !ReaderProcess::sendWithDescriptors(reader->socket.get(), bytes, file, answer)) {
                if (why.empty())
                    why = "the reader program could not be started";
                return false;
            }
        }
        if (!all.serving(reader->socket.get())) {
            why = "the program is ending";
            return false;
        }
        const auto deadline = ReaderProcess::Clock::now() + std::chrono::seconds(requestLimits.seconds);
        answered = ReaderProcess::await(reader->child, reader->socket.get(), deadline, finished);
        all.served(reader->socket.get());
    }
    char said = 1;
    if (answered) {
        ssize_t got;
        do
            got = recv(reader->socket.get(), &said, 1, MSG_DONTWAIT);
        while (got < 0 && errno == EINTR);
        // None: the reader ended with its answer unsaid, or the program is
        // ending and shut the socket; the reader goes with this one.
        if (got != 1) {
            why = "the reader stopped before its answer";
            return false;
        }
    }
    if (!answered) {
        why = ReaderProcess::reasonOf(finished, requestLimits);
        if (why.empty())
            why = "the reader stopped before its answer";
        return false;
    }
    if (said != 0) {
        why = "the reader's answer is damaged";
        return false;
    }
    if (++reader->served < kWarmRequests)
        all.give(std::move(reader));
    return true;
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
    FileDescriptor memory(memfd_create("quarvel-clip-answer", MFD_CLOEXEC | MFD_ALLOW_SEALING));
    if (memory.get() < 0) {
        why = "no room for the reader's answer";
        return false;
    }
    if (inThisProcess) {
        if (!ClipDecoder::answerOf(request, file, memory.get())) {
            why = "no room for the reader's answer";
            return false;
        }
    } else if (!askReader(request, file, fileBytes, memory.get(), why)) {
        return false;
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
