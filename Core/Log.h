#pragma once
// The process-wide diagnostic stream. Null until the program (or a test)
// points it somewhere; logStream() then returns a stream that discards everything.
// Set it once at start-up, before any worker thread runs.

#include <ostream>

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
