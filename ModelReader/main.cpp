// QuarvelModelReader: reads one OBJ or 3DS file with the importer for the
// program, under the limits the program set before starting it, and writes
// the answer to descriptor 3. Usage: QuarvelModelReader FILE SCALE CLEAN
// (CLEAN 1: the importer joins identical vertices). It writes nothing else.

#include "Base/ModelImportLog.h"
#include "Base/ModelReader.h"
#include "Base/WriteAll.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <new>

namespace {

G3D::ModelReader::LogLines importLog;

void keepLine(const char* text, size_t size) { importLog.add(text, size); }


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
    const bool written = G3D::ModelReader::importAnswer(
        argv[1], scale, clean, importLog, [](const void* data, size_t size) { return G3D::writeAll(3, data, size) == 0; });
    // What the importer holds goes with the process: nothing is freed.
    _exit(written ? 0 : 4);
}
