// QuarvelModelReader: reads one OBJ or 3DS file with the importer for the
// program, under the limits the program set before starting it, and writes
// the answer to descriptor 3. Usage: QuarvelModelReader FILE SCALE CLEAN
// (CLEAN 1: the importer joins identical vertices). It writes nothing else.

#include "Base/ModelImportLog.h"
#include "Base/ModelReader.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <new>

namespace {

G3D::ModelReader::LogLines importLog;

void keepLine(const char* text, size_t size) { importLog.add(text, size); }

bool writeAll(const void* data, size_t size) {
    const char* from = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t written = ::write(3, from, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        from += written;
        size -= size_t(written);
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    // The program held every signal back while it started the reader.
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    if (argc != 4)
        return 2;
    // Memory past the limit is told apart from a crash by the exit code.
    std::set_new_handler([] { _exit(G3D::ModelReader::kExitOutOfMemory); });
    ModelImportLog::route(keepLine);
    const float scale = std::strtof(argv[2], nullptr);
    const bool clean = argv[3][0] == '1';
    const bool written = G3D::ModelReader::importAnswer(argv[1], scale, clean, importLog, writeAll);
    // What the importer holds goes with the process: nothing is freed.
    _exit(written ? 0 : 4);
}
