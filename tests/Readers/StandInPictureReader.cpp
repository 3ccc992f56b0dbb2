// A stand-in for the picture reader program, copied beside a copy of the
// client as QuarvelPictureReader: it speaks the reader's protocol, gives up
// its rights as the reader does, and then misbehaves as
// QUARVEL_STAND_IN_MODE says. "grow": its answer is a picture's header
// grown to 1 GB. "exec": it tries to run a program once it took the
// picture. Each start is recorded first in QUARVEL_STAND_IN_RECORD.

#include "Base/PictureAnswer.h"
#include "Base/ReaderProcess.h"
#include "Base/ReaderSandbox.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

extern char** environ;

int main() {
    const char* mode = std::getenv("QUARVEL_STAND_IN_MODE");
    const std::string what = mode ? mode : "";
    if (const char* record = std::getenv("QUARVEL_STAND_IN_RECORD")) {
        const int file = ::open(record, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
        if (file >= 0 && ::write(file, "start\n", 6) == 6)
            ::close(file);
    }
    G3D::ReaderSandbox::enter();
    char request[G3D::PictureAnswer::kMaxRequestBytes + 1];
    int given[2] = {-1, -1};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof given)];
    iovec part{request, sizeof request};
    msghdr message{};
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    while (recvmsg(3, &message, 0) > 0) {
        if (cmsghdr* c = CMSG_FIRSTHDR(&message))
            std::memcpy(given, CMSG_DATA(c), sizeof given);
        const char taken = G3D::ReaderProcess::kTaken;
        if (send(3, &taken, 1, MSG_NOSIGNAL) != 1)
            break;
        if (what == "exec") {
            char* const arguments[] = {const_cast<char*>("/bin/true"), nullptr};
            execve("/bin/true", arguments, environ);
        }
        if (what == "grow") {
            // A 1 x 1 picture's header, then a gigabyte more.
            const unsigned char header[] = {'Q', 'P', 'A', '1', 1};
            if (::write(given[0], header, sizeof header) != ssize_t(sizeof header) ||
                ::ftruncate(given[0], off_t(1) << 30) != 0)
                break;
        }
        ::close(given[0]);
        ::close(given[1]);
        const char written = G3D::ReaderProcess::kWritten;
        if (send(3, &written, 1, MSG_NOSIGNAL) != 1)
            break;
        message.msg_controllen = sizeof control;
    }
    _exit(0);
}
