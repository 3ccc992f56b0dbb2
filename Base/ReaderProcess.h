#pragma once
// The one way the program starts, limits, waits for and hears a reader
// program of its own (the model reader, the picture reader): a process that
// reads an outside file under limits the program sets, so that whatever the
// file does to the library that reads it ends, holds or swells only the
// reader. Each reader's answer format lives in a file of its own; this
// file knows nothing of what the readers read.

#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace G3D {
namespace ReaderProcess {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// The checkers reserve terabytes of address space: a reader's resident
// memory is watched instead of its address space limited.
inline constexpr bool kSanitizerBuild = true;
#else
inline constexpr bool kSanitizerBuild = false;
#endif

// The descriptor a reader holds until it ends (the program sees its end
// there); a reader whose filter the kernel refused writes kUnfilteredNote
// on it once.
inline constexpr int kEndDescriptor = 4;
inline constexpr char kUnfilteredNote = 'U';
// The first of the files a reader is given at its start (start's files),
// in their order.
inline constexpr int kFirstFileDescriptor = 5;

// A reader's exit code when its memory ran out.
inline constexpr int kExitOutOfMemory = 3;
// The exit code of a reader that could not run its program.
inline constexpr int kExitNotStarted = 127;

struct Limits {
    uint64_t memoryBytes = 0;
    // Wall-clock seconds, with processor time one second past it.
    unsigned seconds = 0;
};

// The limits a reader may have: never more memory than the program itself
// may take.
Limits withinOwnLimits(Limits limits);

enum class Ending { Exited, Signalled, TimedOut, OverMemory, NotStarted, Filtered, Cancelled };

struct Finished {
    Ending ending = Ending::NotStarted;
    int value = 0; // exit code or signal
    // NotStarted: the system's reason the program could not be run (errno).
    int error = 0;
};

// Why a reader program cannot be started, in the system's words ("the
// reader program /x/QuarvelPictureReader cannot be started: Permission
// denied"); empty when it can be, as far as the program can tell before
// starting it.
std::string cannotStart(const std::string& program);

// Where the user is told, once in the program's life, that a reader cannot
// be started: the interface installs it; without one the line goes to the
// log. Each reader program's first such line is said and logged; the
// refusals that follow carry the reason themselves.
using StartFailureNotice = void (*)(const std::string& line);
void setStartFailureNotice(StartFailureNotice notice);
// Says line through the notice and the log, once for each program name.
void sayCannotStart(const std::string& program, const std::string& line);

// Why a reader that finished so did not give its answer, as the end of a
// refusal line ("took longer than 10 s", "the reader stopped with signal
// 11"); empty for a reader that exited with 0.
std::string reasonOf(const Finished& finished, const Limits& limits);

class FileDescriptor {
public:
    explicit FileDescriptor(int fd = -1) : m_fd(fd) {}
    ~FileDescriptor() { reset(); }
    FileDescriptor(FileDescriptor&& other) noexcept : m_fd(other.release()) {}
    FileDescriptor& operator=(FileDescriptor&& other) noexcept;
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return m_fd; }
    int release() {
        const int fd = m_fd;
        m_fd = -1;
        return fd;
    }
    void reset(int fd = -1);

private:
    int m_fd;
};

// Opens path once, without waiting, so that a pipe or a device is refused
// rather than waited on: every check and the reader then read this open
// file, whatever the path names meanwhile. size gets its size. False, with
// the line in error ("a.png is not a regular file; it was not read."), for
// a file that cannot be opened or is not regular.
bool openRegularFile(const std::string& path, FileDescriptor& file, uint64_t& size, std::string& error);

// A request and the two descriptors it carries (the file to read and the
// answer's memory, in the reader's own order) over a reader's socket: sent
// whole or not at all (false).
bool sendWithDescriptors(int socket, const std::string& bytes, int first, int second);

// What a reader says on its socket for each request: that it took it
// (before it reads the file), then whether it wrote the answer.
inline constexpr char kTaken = 2;
inline constexpr char kWritten = 0;
inline constexpr char kNotWritten = 1;

// The next such message, as a reader takes it: its bytes (at most size) and
// its two descriptors; its length, or -1 at the socket's end or for a
// message that is not one (cut short, or carrying other than two
// descriptors, which are then closed).
long receiveWithDescriptors(int socket, char* data, size_t size, int (&descriptors)[2]);

// A reader program beside the running executable.
std::string programPath(const char* name);

// At most kMaxReadersAtOnce readers run at once, and their memory limits
// together stay within kMemoryBudget (a reader whose limit alone passes it
// runs alone); other reads wait for their turn. A warm reader holds its
// slot while it serves a request, until its answer has been taken.
inline constexpr unsigned kMaxReadersAtOnce = 8;
inline constexpr uint64_t kMemoryBudget = uint64_t(8) << 30;

class Slot {
public:
    explicit Slot(uint64_t memoryBytes);
    ~Slot();
    Slot(const Slot&) = delete;
    Slot& operator=(const Slot&) = delete;

private:
    uint64_t m_bytes;
};

// A running reader.
struct Child {
    pid_t pid = -1;
    // Readable (at its end) once the reader has ended.
    FileDescriptor ended;
    Limits limits;
    // Reaped: the reader's end is known and its pid is no longer ours.
    bool reaped = false;
    // It said that it runs without its filter.
    bool noted = false;
    // Why the program could not be run (errno), when it could not.
    int startError = 0;
};

// Starts program (arguments[0] is its path) under limits, with descriptor
// answer as its descriptor 3, its end as kEndDescriptor and nothing else of
// the program's open; its
// standard streams are /dev/null, but for standard error in checker builds,
// which is the program's, so that a checker's report is seen. The reader is
// killed when the thread that starts it ends (the parent-death signal
// follows that thread): a reader that outlives one read is started from a
// thread that lives as long as the program (startLasting).
bool start(const std::vector<std::string>& arguments, const Limits& limits, int answer, Child& child);

// The same, with files placed at kFirstFileDescriptor on in their order:
// the outside files the program opened and checked, which the reader
// reads instead of any path.
bool start(const std::vector<std::string>& arguments, const Limits& limits, int answer,
           const std::vector<int>& files, Child& child);

// start, from the one thread of the program that lives as long as it; the
// calling thread waits for the start only.
bool startLasting(const std::vector<std::string>& arguments, const Limits& limits, int answer, Child& child);

// Whether the reader has ended, reaping it when it has; never waits. For a
// reader that idles between requests, so that its end leaves no zombie.
bool hasEnded(Child& child);

using Clock = std::chrono::steady_clock;

// Waits until the reader ends, or until also becomes readable (when it is
// not -1), or until deadline, when the reader is killed. Memory past the
// limit in checker builds kills it too. Returns true when also became
// readable with the reader still running; otherwise false with how it
// finished (reaped).
bool await(Child& child, int also, Clock::time_point deadline, Finished& finished);

// How waitUntil ended.
enum class Wait { Also, Ended, Passed };

// As await, but a reader still running at until is left running (Passed).
Wait waitUntil(Child& child, int also, Clock::time_point until, Finished& finished);

// Whether the reader is stopped (by a signal or a tracer).
bool isStopped(const Child& child);

// While a scope lives on a thread, the readers that thread waits for are
// stopped, and their waits end as Cancelled, once the flag is set (by the
// user's Cancel, on another thread). Scopes nest; the flag outlives them.
class CancelScope {
public:
    explicit CancelScope(const std::atomic<bool>* flag);
    ~CancelScope();
    CancelScope(const CancelScope&) = delete;
    CancelScope& operator=(const CancelScope&) = delete;

private:
    const std::atomic<bool>* m_outer;
};

// Whether the calling thread's reads were cancelled.
bool cancelled();

// Kills the reader if it runs, and reaps it.
void stop(Child& child);

// The reader's processor time so far, in seconds.
double processorSeconds(const Child& child);

// start, then await the reader's end for no longer than its time limit.
Finished run(const std::vector<std::string>& arguments, const Limits& limits, int answer,
             const std::vector<int>& files = {});

} // namespace ReaderProcess
} // namespace G3D
