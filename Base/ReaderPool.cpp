#include "Base/ReaderPool.h"

#include <signal.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <thread>
#include <vector>

namespace G3D {

namespace {

using ReaderProcess::FileDescriptor;

// The process this library was loaded in: one forked from it makes no
// thread of its own (see ReaderProcess::startLasting).
const pid_t kLoadedIn = getpid();

// One byte the reader said, or -1 when it said none.
int said(const ReaderPool::Reader& reader) {
    char byte = 0;
    ssize_t got;
    do
        got = recv(reader.socket.get(), &byte, 1, MSG_DONTWAIT);
    while (got < 0 && errno == EINTR);
    return got == 1 ? byte : -1;
}

// Signals that end a reader on its request (its own crash, a limit, the
// filter) rather than from outside.
bool endsOnTheRequest(const ReaderProcess::Finished& finished) {
    if (finished.ending != ReaderProcess::Ending::Signalled)
        return true;
    switch (finished.value) {
    case SIGSEGV:
    case SIGBUS:
    case SIGILL:
    case SIGFPE:
    case SIGABRT:
    case SIGTRAP:
    case SIGSYS: return true;
    default: return false;
    }
}

// How one reader served a request.
enum class Served {
    // It answered: the answer is in the request's memory.
    Answered,
    // It ended or stopped before it took the request: the reader's fault,
    // and the request is worth another reader.
    NotTaken,
    // It ended on the request, or gave no answer: refused with why.
    Failed,
};

std::string reasonOrStopped(const ReaderProcess::Finished& finished, const ReaderProcess::Limits& limits) {
    const std::string why = ReaderProcess::reasonOf(finished, limits);
    return why.empty() ? "the reader stopped before its answer" : why;
}

} // namespace

// The idle readers of each memory limit, and the sockets of the requests
// being served, which stopAll shuts so that their waits end at once.
class ReaderPool::Idle {
public:
    explicit Idle(size_t most) : m_most(most) {}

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
        if (!m_stopping && idle.size() < m_most)
            idle.push_back(std::move(reader));
        // Idle readers' ends are seen while they idle, so that none is left
        // a zombie until its next request.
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

    bool stopping() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_stopping;
    }

    void stopAll() {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
        for (int socket : m_serving)
            shutdown(socket, SHUT_RDWR);
        m_idle.clear();
    }

private:
    // Drops the idle readers that have ended, reaping them. m_mutex held.
    void sweep() {
        for (auto& [bytes, idle] : m_idle)
            idle.erase(
                std::remove_if(idle.begin(), idle.end(),
                               [](const std::unique_ptr<Reader>& r) { return ReaderProcess::hasEnded(r->child); }),
                idle.end());
    }

    const size_t m_most;
    // Guards everything below; the watching thread takes it for each look.
    std::mutex m_mutex;
    std::map<uint64_t, std::vector<std::unique_ptr<Reader>>> m_idle;
    std::set<int> m_serving;
    bool m_stopping = false;
    bool m_watching = false;
};

namespace {

// Sends the request and waits for the reader's answer to it: first that
// it took the request, looked at every 100 ms, so that a reader stopped
// from outside is not waited on for the request's whole time; then that it
// wrote its answer.
Served serveOne(ReaderPool::Reader& reader, const std::string& bytes, int first, int second,
                const ReaderProcess::Limits& own, const std::function<bool()>& stopping, std::string& why) {
    using ReaderProcess::Wait;
    if (!ReaderProcess::sendWithDescriptors(reader.socket.get(), bytes, first, second))
        return Served::NotTaken;
    const auto deadline = ReaderProcess::Clock::now() + std::chrono::seconds(own.seconds);
    ReaderProcess::Finished finished;
    // The socket closed as the reader ended, or the program shut it as it
    // ends: the reader's end tells why, unless the program is ending.
    const auto unsaid = [&] {
        reader.socket.reset();
        if (stopping()) {
            ReaderProcess::stop(reader.child);
            why = "the program is ending";
            return false;
        }
        ReaderProcess::await(reader.child, -1, ReaderProcess::Clock::now() + std::chrono::seconds(1), finished);
        return true;
    };
    for (;;) {
        const auto step = std::min(deadline, ReaderProcess::Clock::now() + std::chrono::milliseconds(100));
        Wait waited = ReaderProcess::waitUntil(reader.child, reader.socket.get(), step, finished);
        if (waited == Wait::Also) {
            const int byte = said(reader);
            if (byte == ReaderProcess::kTaken)
                break;
            if (byte >= 0) {
                reader.socket.reset();
                ReaderProcess::stop(reader.child);
                why = "the reader's answer is damaged";
                return Served::Failed;
            }
            if (!unsaid())
                return Served::Failed;
            waited = Wait::Ended;
        }
        if (waited == Wait::Ended) {
            if (!endsOnTheRequest(finished))
                return Served::NotTaken;
            why = reasonOrStopped(finished, own);
            return Served::Failed;
        }
        if (ReaderProcess::Clock::now() >= deadline || ReaderProcess::isStopped(reader.child)) {
            ReaderProcess::stop(reader.child);
            return Served::NotTaken;
        }
    }
    bool answered = ReaderProcess::await(reader.child, reader.socket.get(), deadline, finished);
    int outcome = ReaderProcess::kNotWritten;
    if (answered) {
        outcome = said(reader);
        if (outcome < 0) {
            if (!unsaid())
                return Served::Failed;
            answered = false;
        }
    }
    if (!answered) {
        why = reasonOrStopped(finished, own);
        return Served::Failed;
    }
    if (outcome != ReaderProcess::kWritten) {
        why = "the reader's answer is damaged";
        return Served::Failed;
    }
    return Served::Answered;
}

} // namespace

ReaderPool::Idle& ReaderPool::idle() {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_idle || m_owner != getpid()) {
        m_idle = new Idle(m_program.idleReaders);
        m_owner = getpid();
    }
    return *m_idle;
}

std::unique_ptr<ReaderPool::Reader> ReaderPool::started(const ReaderProcess::Limits& limits, bool lasting,
                                                        std::string& why) {
    const std::string program = ReaderProcess::programPath(m_program.name);
    // A reader that cannot be started is said to the user once, and its
    // line ends the refusal.
    const auto cannot = [&](const std::string& line) {
        ReaderProcess::sayCannotStart(program, m_program.cannotStartSaid + line + ".");
        why = line;
        return nullptr;
    };
    const std::string refused = ReaderProcess::cannotStart(program);
    if (!refused.empty())
        return cannot(refused);
    int pair[2];
    if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, pair) != 0) {
        why = "the reader program could not be started";
        return nullptr;
    }
    auto reader = std::make_unique<Reader>();
    reader->lasting = lasting;
    reader->socket.reset(pair[0]);
    FileDescriptor theirs(pair[1]);
    // The processor time of all its requests, each held to its own by the
    // clock and by the count before it.
    ReaderProcess::Limits processLimits = limits;
    if (lasting)
        processLimits.seconds = m_program.warmProcessorSeconds;
    const bool ok = lasting ? ReaderProcess::startLasting({program}, processLimits, theirs.get(), reader->child)
                            : ReaderProcess::start({program}, processLimits, theirs.get(), reader->child);
    if (!ok) {
        why = "the reader program could not be started";
        return nullptr;
    }
    if (reader->child.startError != 0)
        return cannot("the reader program " + program +
                      " cannot be started: " + std::strerror(reader->child.startError));
    return reader;
}

bool ReaderPool::serve(const Request& request, Answered& answered, std::string& why) {
    Idle& readers = idle();
    Served served = Served::NotTaken;
    for (int attempt = 0; attempt < 2 && served == Served::NotTaken; ++attempt) {
        answered.answer.reset(memfd_create(m_program.answerName, MFD_CLOEXEC | MFD_ALLOW_SEALING));
        if (answered.answer.get() < 0) {
            why = "no room for the reader's answer";
            return false;
        }
        answered.reader.reset();
        if (request.warm && attempt == 0) {
            answered.reader = readers.take(request.limits.memoryBytes);
            // One without the processor time this request may need is let go.
            if (answered.reader && ReaderProcess::processorSeconds(answered.reader->child) + request.own.seconds + 1 >
                                       double(m_program.warmProcessorSeconds))
                answered.reader.reset();
        }
        if (!answered.reader)
            answered.reader = started(request.limits, request.warm, why);
        if (!answered.reader)
            return false;
        Reader& reader = *answered.reader;
        const int socket = reader.socket.get();
        if (!readers.serving(socket)) {
            why = "the program is ending";
            return false;
        }
        const int answer = answered.answer.get();
        const int first = request.answerFirst ? answer : request.file;
        const int second = request.answerFirst ? request.file : answer;
        served = serveOne(
            reader, request.bytes, first, second, request.own, [&readers] { return readers.stopping(); }, why);
        readers.served(socket);
    }
    if (served == Served::NotTaken)
        why = std::string("the reader stopped before it took the ") + m_program.requested + ", twice";
    if (served != Served::Answered) {
        answered.reader.reset();
        return false;
    }
    return true;
}

void ReaderPool::keep(Answered& answered) {
    std::unique_ptr<Reader> reader = std::move(answered.reader);
    if (reader && reader->lasting && ++reader->served < m_program.warmRequests) {
        const uint64_t memoryBytes = reader->child.limits.memoryBytes;
        idle().give(memoryBytes, std::move(reader));
    }
}

void ReaderPool::stopAll() { idle().stopAll(); }

} // namespace G3D
