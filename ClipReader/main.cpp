// QuarvelClipReader: probes and decodes the media files of clips for the
// program, one after another, under the limits the program set before
// starting it. Each request comes on descriptor 3 (a local socket of
// packets) with two descriptors: the media file the program opened and the
// shared memory its answer goes in. The reader says it took the request,
// writes the answer there and says so with one byte. It ends when the program closes its end. It writes
// nothing else.

#include "Base/ClipAnswer.h"
#include "Base/ClipDecoder.h"
#include "Base/ReaderProcess.h"
#include "Base/ReaderSandbox.h"

extern "C" {
#include <libavutil/log.h>
}

#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <new>
#include <vector>

namespace {

constexpr int kRequests = 3;

// The next request, the media file and the descriptor its answer goes to;
// false at the program's end, or for a message that is no request.
bool nextRequest(G3D::ClipAnswer::Request& request, int& file, int& answer) {
    std::vector<char> buffer(G3D::ClipAnswer::kMaxRequestBytes + 1);
    int descriptors[2];
    const long got = G3D::ReaderProcess::receiveWithDescriptors(kRequests, buffer.data(), buffer.size(), descriptors);
    if (got < 0)
        return false;
    file = descriptors[0];
    answer = descriptors[1];
    if (!G3D::ClipAnswer::readRequest(buffer.data(), size_t(got), request)) {
        close(file);
        close(answer);
        return false;
    }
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
    av_log_set_level(AV_LOG_QUIET);
    // Memory past the limit is told apart from a crash by the exit code.
    std::set_new_handler([] { _exit(G3D::ReaderProcess::kExitOutOfMemory); });
    // FFmpeg's demuxers and decoders are built in: nothing more is loaded
    // once it runs, and a decoder may use threads of its own.
    G3D::ReaderSandbox::Allowance allowance;
    allowance.threads = true;
    G3D::ReaderSandbox::enter(allowance);
    G3D::ClipAnswer::Request request;
    int file = -1, answer = -1;
    while (nextRequest(request, file, answer)) {
        if (!say(G3D::ReaderProcess::kTaken))
            break;
        const bool written = G3D::ClipDecoder::answerOf(request, file, answer);
        close(file);
        close(answer);
        if (!say(written ? G3D::ReaderProcess::kWritten : G3D::ReaderProcess::kNotWritten))
            break;
    }
    _exit(0);
}
