#pragma once
// The process-wide diagnostic stream. Null until the program (or a test)
// points it somewhere; logStream() then returns a stream that discards everything.
// Set it once at start-up, before any worker thread runs.

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <streambuf>

extern std::ostream* out;

// The stream to write diagnostic lines to; never null, and usable at any
// point of a thread's life, its end and the process's exit included.
std::ostream& logStream();

// While one lives, logStream() on its thread discards everything: for work
// done on the side whose lines would only cloud the log, or race with a
// stream that one thread owns.
class LogSilence {
public:
    LogSilence();
    ~LogSilence();
    LogSilence(const LogSilence&) = delete;
    LogSilence& operator=(const LogSilence&) = delete;
};

// Writes all size bytes to fd as one record: after a signal or a short
// write the rest follows, and no other record (a line of a
// WholeLineBuffer, another call) is written meanwhile, so that none lands
// inside it and it lands inside no line. Waits only while another record is
// being written. Gives up on an error other than an interruption.
void writeLogRecord(int fd, const char* data, size_t size);

// Where the messages of other writers (Qt's, the libraries') go: a file
// descriptor, or -1, the default, to drop them. Set it before those writers
// are pointed at writeLogMessage. Counts of repeats not yet written go to
// the descriptor set before.
void setLogMessageFd(int fd);

// One message of another writer as a whole line of the log: one record of
// writeLogRecord, ended by a line break where the text has none, never
// joined to a line a thread has begun on a WholeLineBuffer, and written at
// once, so that a crash loses none of it. A message the same as the
// thread's last one is counted instead, and the count written before the
// next different one, so that a library repeating itself does not flood the
// log. The count is written before the next different message, when
// writeLogMessageRepeats is called on the thread, or a second after the last
// repeat, whichever comes first. Safe from any thread.
void writeLogMessage(const char* text, size_t size);

// Writes the count of the calling thread's repeated message now, if any: at
// the end of the work that made its messages (a model's read), so that the
// count lands beside them.
void writeLogMessageRepeats();

// The buffer of a stream that many threads write to at once: each thread's
// text is gathered apart until its line ends and its whole lines are then
// written as one record, so that the pieces of a line written with several
// insertions stay together however the threads run. Flushing writes nothing
// (the stream may be unit-buffered); text whose line a thread never ends is
// written when that thread ends or the buffer goes. Lives until no thread
// writes to it.
class WholeLineBuffer : public std::streambuf {
public:
    explicit WholeLineBuffer(int fd);
    ~WholeLineBuffer() override;
    WholeLineBuffer(const WholeLineBuffer&) = delete;
    WholeLineBuffer& operator=(const WholeLineBuffer&) = delete;

protected:
    int overflow(int c) override;
    std::streamsize xsputn(const char* text, std::streamsize size) override;

private:
    void add(const char* text, size_t size);

    const int m_fd;
    // Tells this buffer's text apart in a thread's storage from that of a
    // buffer that stood at the same address before.
    const uint64_t m_serial;
};
