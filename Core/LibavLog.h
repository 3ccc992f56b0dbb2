#pragma once
// The decoding and encoding libraries' (libav's) messages as whole lines of
// the log. libav keeps one callback for the whole process: set it at
// start-up, before any decoder or encoder runs.

namespace LibavLog {

// Each message libav lets through its own level (av_log_get_level) goes to
// writeLogMessage, with the prefix naming the component it comes from.
// libav builds some lines in several calls: a thread's pieces are held until
// the line ends and written as one line, or at the 64 KiB cut, the thread's
// end or the routing's end, whichever comes first. false gives libav back
// its own writer to standard error, after writing every thread's held piece.
void route(bool toLog);

// The bytes of held lines searched for a line end so far: each byte a piece
// adds is searched once, however many pieces its line takes.
unsigned long long searchedBytes();

} // namespace LibavLog
