#include "Base/PictureReader.h"

#include <FreeImagePlus.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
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
#include <thread>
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

// The process this library was loaded in: one forked from it makes no
// thread of its own (see ReaderProcess::startLasting).
const pid_t kLoadedIn = getpid();

class Readers {
public:
    std::unique_ptr<Reader> take(uint64_t memoryBytes) {
        std::lock_guard<std::mutex> lock(m_mutex);
        sweep();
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
        // Idle readers' ends are seen while they idle, so that none is left
        // a zombie until its next picture.
        if (!m_watching && getpid() == kLoadedIn) {
            m_watching = true;
            std::thread([this] {
                for (;;) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(200));
                    std::lock_guard<std::mutex> lock(m_mutex);
                    sweep();
                }
            }).detach();
        }
    }

private:
    // Drops the idle readers that have ended, reaping them. m_mutex held.
    void sweep() {
        for (auto& [bytes, idle] : m_idle)
            idle.erase(std::remove_if(idle.begin(), idle.end(),
                                      [](const std::unique_ptr<Reader>& r) { return ReaderProcess::hasEnded(r->child); }),
                       idle.end());
    }

    // Guards m_idle; the watching thread takes it for each look.
    std::mutex m_mutex;
    std::map<uint64_t, std::vector<std::unique_ptr<Reader>>> m_idle;
    bool m_watching = false;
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

// A reader that cannot be started is said to the user once, and its line
// ends the refusal.
std::string saidNotStarted(const std::string& program, const std::string& why) {
    ReaderProcess::sayCannotStart(program, "Pictures cannot be read: " + why + ".");
    return why;
}

std::unique_ptr<Reader> started(const ReaderProcess::Limits& limits, bool lasting, std::string& why) {
    const std::string program = ReaderProcess::programPath(kProgramName);
    const std::string refused = ReaderProcess::cannotStart(program);
    if (!refused.empty()) {
        why = saidNotStarted(program, refused);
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
    if (reader->child.startError != 0) {
        why = saidNotStarted(program, "the reader program " + program +
                                          " cannot be started: " + std::strerror(reader->child.startError));
        return nullptr;
    }
    return reader;
}

// One byte the reader said, or -1 when it said none.
int said(const Reader& reader) {
    char byte = 0;
    ssize_t got;
    do
        got = recv(reader.socket.get(), &byte, 1, MSG_DONTWAIT);
    while (got < 0 && errno == EINTR);
    return got == 1 ? byte : -1;
}

// Signals that end a reader on its picture (its own crash, a limit, the
// filter) rather than from outside.
bool endsOnThePicture(const ReaderProcess::Finished& finished) {
    if (finished.ending != ReaderProcess::Ending::Signalled)
        return true;
    switch (finished.value) {
    case SIGSEGV: case SIGBUS: case SIGILL: case SIGFPE: case SIGABRT: case SIGTRAP: case SIGSYS:
        return true;
    default:
        return false;
    }
}

// How one reader served a request.
enum class Served {
    // It answered: the answer is in the request's memory.
    Answered,
    // It ended or stopped before it took the request: the reader's fault,
    // and the picture is worth another reader.
    NotTaken,
    // It ended on the picture, or gave no answer: refused with why.
    Failed,
};

Served serve(Reader& reader, const std::string& bytes, int answer, int file, unsigned seconds,
             const ReaderProcess::Limits& requestLimits, std::string& why) {
    using ReaderProcess::Wait;
    if (!ReaderProcess::sendWithDescriptors(reader.socket.get(), bytes, answer, file))
        return Served::NotTaken;
    const auto deadline = ReaderProcess::Clock::now() + std::chrono::seconds(seconds);
    ReaderProcess::Finished finished;
    // Until it says it took the request, looked at every 100 ms: a reader
    // stopped from outside is not waited on for the picture's whole time.
    for (;;) {
        const auto step = std::min(deadline, ReaderProcess::Clock::now() + std::chrono::milliseconds(100));
        Wait waited = ReaderProcess::waitUntil(reader.child, reader.socket.get(), step, finished);
        if (waited == Wait::Also) {
            const int byte = said(reader);
            if (byte == PictureAnswer::kTaken)
                break;
            reader.socket.reset();
            if (byte >= 0) {
                ReaderProcess::stop(reader.child);
                why = "the reader's answer is damaged";
                return Served::Failed;
            }
            // Its socket closed as it ended: its end tells why.
            ReaderProcess::await(reader.child, -1, ReaderProcess::Clock::now() + std::chrono::seconds(1), finished);
            waited = Wait::Ended;
        }
        if (waited == Wait::Ended) {
            if (!endsOnThePicture(finished))
                return Served::NotTaken;
            why = ReaderProcess::reasonOf(finished, requestLimits);
            if (why.empty())
                why = "the reader stopped before its answer";
            return Served::Failed;
        }
        if (ReaderProcess::Clock::now() >= deadline || ReaderProcess::isStopped(reader.child)) {
            ReaderProcess::stop(reader.child);
            return Served::NotTaken;
        }
    }
    bool answered = ReaderProcess::await(reader.child, reader.socket.get(), deadline, finished);
    int outcome = PictureAnswer::kNotWritten;
    if (answered) {
        outcome = said(reader);
        if (outcome < 0) {
            // The reader ended with its answer unsaid.
            reader.socket.reset();
            ReaderProcess::await(reader.child, -1, ReaderProcess::Clock::now() + std::chrono::seconds(1), finished);
            answered = false;
        }
    }
    if (!answered) {
        why = ReaderProcess::reasonOf(finished, requestLimits);
        if (why.empty())
            why = "the reader stopped before its answer";
        return Served::Failed;
    }
    if (outcome != PictureAnswer::kWritten) {
        why = "the reader's answer is damaged";
        return Served::Failed;
    }
    return Served::Answered;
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

    const std::string bytes = PictureAnswer::requestBytes(request);
    // The slot is held until the answer has been taken, so that the
    // readers' memory together counts the answer the program maps.
    const ReaderProcess::Slot slot(processLimits.memoryBytes);
    std::unique_ptr<Reader> reader;
    FileDescriptor answer;
    std::string why;
    // A reader that did no work on the picture is the reader's fault: the
    // picture is tried once more, on a fresh reader.
    Served served = Served::NotTaken;
    for (int attempt = 0; attempt < 2 && served == Served::NotTaken; ++attempt) {
        answer.reset(memfd_create("quarvel-picture-answer", MFD_CLOEXEC | MFD_ALLOW_SEALING));
        if (answer.get() < 0) {
            error += failed + "no room for the reader's answer.\n";
            return false;
        }
        reader.reset();
        if (warm && attempt == 0) {
            reader = readers().take(processLimits.memoryBytes);
            // One without the processor time this request may need is let go.
            if (reader && ReaderProcess::processorSeconds(reader->child) + requestLimits.seconds + 1 >
                              double(kWarmProcessorSeconds))
                reader.reset();
        }
        if (!reader)
            reader = started(processLimits, warm, why);
        if (!reader) {
            error += failed + why + ".\n";
            return false;
        }
        served = serve(*reader, bytes, answer.get(), request.file, requestLimits.seconds, requestLimits, why);
    }
    if (served == Served::NotTaken)
        why = "the reader stopped before it took the picture, twice";
    if (served != Served::Answered) {
        error += failed + why + ".\n";
        return false;
    }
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
    if (warm && ok && ++reader->served < kWarmRequests)
        readers().give(processLimits.memoryBytes, std::move(reader));
    return ok;
}

} // namespace PictureReader
} // namespace G3D
