#pragma once
// The warm readers of one reader program (the picture reader, the clip
// reader) and the one way a request is served by one of them. A reader
// serves one request after another; one that crashes, meets a limit or
// sends an answer that does not read is replaced, and one that ends while
// it idles is reaped then. A reader that did no work on a request (it
// ended or was stopped from outside before it said it took it) is the
// reader's fault: the request is tried once more, on a fresh reader. One
// that ended on the request (a crash, a limit, the readers' filter, the
// user's Cancel) is the request's: it is refused and not retried.

#include "Base/ReaderProcess.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

namespace G3D {

class ReaderPool {
public:
    struct Program {
        // Its file name, beside the program's executable.
        const char* name = nullptr;
        // What the user is told once, before why it cannot be started
        // ("Pictures cannot be read: ").
        const char* cannotStartSaid = nullptr;
        // What a request asks about, in a refusal's line ("picture").
        const char* requested = nullptr;
        // The name of the answer's shared memory.
        const char* answerName = nullptr;
        // A warm reader's processor time in all, across its requests; it is
        // replaced before a request that might not find its own time left.
        unsigned warmProcessorSeconds = 0;
        // A warm reader is replaced after this many requests, so that what
        // its library keeps between files cannot add up.
        unsigned warmRequests = 0;
        // The idle readers kept of each memory limit.
        size_t idleReaders = 0;
    };

    struct Request {
        std::string bytes;
        // The file the reader reads, which the program opened and checked.
        int file = -1;
        // Whether the answer's memory goes before the file among the two
        // descriptors the request carries, as the reader takes them.
        bool answerFirst = true;
        // The reader's own limits: warm readers of one memory limit serve
        // each other's requests.
        ReaderProcess::Limits limits;
        // The request's: its time, and its refusal's line.
        ReaderProcess::Limits own;
        // Served by a warm reader, kept for the next request; otherwise by
        // a reader of its own, whose time in all is the request's.
        bool warm = true;
    };

    struct Reader {
        ReaderProcess::Child child;
        ReaderProcess::FileDescriptor socket;
        unsigned served = 0;
        // Warm: kept for the next request.
        bool lasting = false;
        ~Reader() { ReaderProcess::stop(child); }
    };

    // A reader that said it wrote its answer, and the answer's memory.
    struct Answered {
        std::unique_ptr<Reader> reader;
        ReaderProcess::FileDescriptor answer;
    };

    explicit ReaderPool(const Program& program) : m_program(program) {}
    ReaderPool(const ReaderPool&) = delete;
    ReaderPool& operator=(const ReaderPool&) = delete;

    // Has a reader answer request into fresh shared memory. False, with why
    // there is no answer ("took longer than 10 s"), otherwise. Waits on the
    // calling thread for no longer than the request's time once a reader
    // serves it; the calling thread's CancelScope stops the reader.
    bool serve(const Request& request, Answered& answered, std::string& why);

    // The answer read: a warm reader serves the next request. A reader not
    // given back goes with its Answered.
    void keep(Answered& answered);

    // The program is ending: readers at work are stopped, and their
    // requests and every later one end at once without an answer.
    void stopAll();

private:
    class Idle;
    // The idle readers of the calling process: a process forked from the
    // one that started them shares their sockets, so it leaves them be and
    // starts readers of its own.
    Idle& idle();
    std::unique_ptr<Reader> started(const ReaderProcess::Limits& limits, bool lasting, std::string& why);

    const Program m_program;
    // Guards m_idle and m_owner, the process m_idle belongs to. Idle sets
    // are never destroyed: the readers go with the program's end.
    std::mutex m_mutex;
    Idle* m_idle = nullptr;
    pid_t m_owner = 0;
};

} // namespace G3D
