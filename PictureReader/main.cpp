// QuarvelPictureReader: decodes outside pictures for the program, one after
// another, under the limits the program set before starting it. Each
// request comes on descriptor 3 (a local socket of packets) with the shared
// memory its answer goes in and the file it reads, which the program opened
// and checked; the reader says it took the request, writes the answer there
// and says so with one byte. Once its decoders are loaded it can do nothing
// else (Base/ReaderSandbox.h). It ends when the program closes its end. It
// writes nothing else.

#include "Base/Image.h"
#include "Base/PictureAnswer.h"
#include "Base/ReaderProcess.h"
#include "Base/ReaderSandbox.h"
#include "Base/WriteAll.h"

#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <new>
#include <vector>

namespace {

constexpr int kRequests = 3;

// The next request, the descriptor its answer goes to and the file it
// reads; false at the program's end, or for a message that is no request.
bool nextRequest(G3D::PictureAnswer::Request& request, int& answer) {
    std::vector<char> buffer(G3D::PictureAnswer::kMaxRequestBytes + 1);
    int given[2];
    const long got = G3D::ReaderProcess::receiveWithDescriptors(kRequests, buffer.data(), buffer.size(), given);
    if (got < 0)
        return false;
    if (!G3D::PictureAnswer::readRequest(buffer.data(), size_t(got), request)) {
        close(given[0]);
        close(given[1]);
        return false;
    }
    answer = given[0];
    request.file = given[1];
    return true;
}

bool say(char byte) { return send(kRequests, &byte, 1, MSG_NOSIGNAL) == 1; }

} // namespace

int main(int argc, char**) {
    // The program held every signal back while it started the reader.
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    if (argc != 1)
        return 2;
    // Memory past the limit is told apart from a crash by the exit code.
    std::set_new_handler([] { _exit(G3D::ReaderProcess::kExitOutOfMemory); });
    G3D::Image::initFreeImage();
    G3D::PictureAnswer::keepDecoderLines();
    G3D::ReaderSandbox::enter();
    G3D::PictureAnswer::Request request;
    int answer = -1;
    while (nextRequest(request, answer)) {
        if (!say(G3D::ReaderProcess::kTaken))
            break;
        const bool written = G3D::PictureAnswer::answerOf(
            request, [&](const void* data, size_t size) { return G3D::writeAll(answer, data, size) == 0; });
        close(answer);
        close(request.file);
        if (!say(written ? G3D::ReaderProcess::kWritten : G3D::ReaderProcess::kNotWritten))
            break;
    }
    _exit(0);
}
