// QuarvelPictureReader: decodes outside pictures for the program, one after
// another, under the limits the program set before starting it. Each
// request comes on descriptor 3 (a local socket of packets) with the shared
// memory its answer goes in; the reader writes the answer there and says
// so with one byte. It ends when the program closes its end. It writes
// nothing else.

#include "Base/PictureAnswer.h"
#include "Base/ReaderProcess.h"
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


// The next request and the descriptor its answer goes to; false at the
// program's end, or for a message that is no request.
bool nextRequest(G3D::PictureAnswer::Request& request, int& answer) {
    std::vector<char> buffer(G3D::PictureAnswer::kMaxRequestBytes + 1);
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))];
    iovec part{buffer.data(), buffer.size()};
    msghdr message{};
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    ssize_t got;
    do
        got = recvmsg(kRequests, &message, MSG_CMSG_CLOEXEC);
    while (got < 0 && errno == EINTR);
    answer = -1;
    for (cmsghdr* c = CMSG_FIRSTHDR(&message); c; c = CMSG_NXTHDR(&message, c))
        if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_RIGHTS && c->cmsg_len == CMSG_LEN(sizeof(int)))
            std::memcpy(&answer, CMSG_DATA(c), sizeof(int));
    if (got <= 0 || answer < 0 || (message.msg_flags & (MSG_TRUNC | MSG_CTRUNC)) ||
        !G3D::PictureAnswer::readRequest(buffer.data(), size_t(got), request)) {
        if (answer >= 0)
            close(answer);
        return false;
    }
    return true;
}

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
    G3D::PictureAnswer::Request request;
    int answer = -1;
    while (nextRequest(request, answer)) {
        const bool written = G3D::PictureAnswer::answerOf(
            request, [&](const void* data, size_t size) { return G3D::writeAll(answer, data, size) == 0; });
        close(answer);
        const char said = written ? 0 : 1;
        if (send(kRequests, &said, 1, MSG_NOSIGNAL) != 1)
            break;
    }
    _exit(0);
}
