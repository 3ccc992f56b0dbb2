#include "Base/ModelImportLog.h"

#include <assimp/DefaultLogger.hpp>
#include <assimp/Logger.hpp>

#include <atomic>
#include <cstring>
#include <string>

namespace ModelImportLog {

namespace {

std::atomic<Writer> routedWriter{nullptr};
std::atomic<ReadEnd> routedReadEnd{nullptr};

// Holds no state of its own once made, so imports on several threads may
// log at once.
class Logger final : public Assimp::Logger {
public:
    explicit Logger(Writer write) : Assimp::Logger(NORMAL), m_write(write) {}

    // The importer's own streams are not used: every line goes to the writer.
    bool attachStream(Assimp::LogStream*, unsigned int) override { return false; }
    bool detachStream(Assimp::LogStream*, unsigned int) override { return false; }

protected:
    void OnDebug(const char*) override {}
    void OnVerboseDebug(const char*) override {}
    void OnInfo(const char*) override {}
    void OnWarn(const char* message) override { write("assimp warning: ", message); }
    void OnError(const char* message) override { write("assimp error: ", message); }

private:
    void write(const char* kind, const char* message) const {
        std::string line(kind);
        if (message)
            line += message;
        m_write(line.data(), line.size());
    }

    const Writer m_write;
};

} // namespace

void route(Writer write, ReadEnd readEnded) {
    routedReadEnd.store(write ? readEnded : nullptr);
    routedWriter.store(write);
    // The importer owns its logger and deletes the one it replaces.
    if (write)
        Assimp::DefaultLogger::set(new Logger(write));
    else
        Assimp::DefaultLogger::kill();
}

} // namespace ModelImportLog

void ModelImportLog::write(const char* text, size_t size) {
    if (const Writer writer = routedWriter.load())
        writer(text, size);
}

void ModelImportLog::readEnded() {
    if (const ReadEnd ended = routedReadEnd.load())
        ended();
}
