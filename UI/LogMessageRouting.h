#pragma once
// While one lives, the messages of other writers that share the program's
// log go to it as whole lines: Qt's own (a message handler), the decoding
// libraries' (libav) and the model importer's (assimp). Each message is one
// record of the log's writer, so none lands inside a record of ours, however
// long, and none is held back where a crash could lose it but the unended
// line libav is building in pieces.
//
// Make one at start-up, before any thread that could write runs; the
// program's lives until the process ends. Ending one gives each writer back
// what it had: Qt's handler before it, libav's own writer, assimp's silence.

#include <QtGlobal>

class LogMessageRouting {
public:
    explicit LogMessageRouting(int fd);
    ~LogMessageRouting();
    LogMessageRouting(const LogMessageRouting&) = delete;
    LogMessageRouting& operator=(const LogMessageRouting&) = delete;

private:
    QtMessageHandler m_previousQtHandler;
};
