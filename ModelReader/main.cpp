// QuarvelModelReader: reads one OBJ or 3DS file with the importer for the
// program, under the limits the program set before starting it, and writes
// the answer to descriptor 3. Usage: QuarvelModelReader SCALE CLEAN MODEL
// [NAME...] (CLEAN 1: the importer joins identical vertices): the files it
// reads are the descriptors the program placed from 5 on, each NAME naming
// the next, MODEL among them when the program could open it. Once its
// importer is ready it can do nothing else (Base/ReaderSandbox.h). It
// writes nothing else.

#include "Base/ModelImportLog.h"
#include "Base/ModelReader.h"
#include "Base/ReaderSandbox.h"
#include "Base/WriteAll.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <new>
#include <vector>

namespace {

G3D::ModelReader::LogLines importLog;

void keepLine(const char* text, size_t size) { importLog.add(text, size); }

} // namespace

int main(int argc, char** argv) {
    // The program held every signal back while it started the reader.
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    if (argc < 4)
        return 2;
    // Memory past the limit is told apart from a crash by the exit code.
    std::set_new_handler([] { _exit(G3D::ModelReader::kExitOutOfMemory); });
    ModelImportLog::route(keepLine);
    const float scale = std::strtof(argv[1], nullptr);
    const bool clean = argv[2][0] == '1';
    const std::string model = argv[3];
    std::vector<G3D::ModelReader::GivenFile> files;
    for (int i = 4; i < argc; ++i)
        files.push_back({argv[i], G3D::ReaderProcess::kFirstFileDescriptor + (i - 4)});
    G3D::ModelReader::prepareImporter();
    G3D::ReaderSandbox::enter();
    const bool written = G3D::ModelReader::importAnswer(
        files, model, scale, clean, importLog, [](const void* data, size_t size) { return G3D::writeAll(3, data, size) == 0; });
    // What the importer holds goes with the process: nothing is freed.
    _exit(written ? 0 : 4);
}
