// QuarvelSandboxProbe: a program of the tests that gives up its rights as a
// reader does (ReaderSandbox::enter) and then tries one thing. Usage:
// QuarvelSandboxProbe ACTION [PICTURE]. "decode" decodes PICTURE, opened
// before, and prints its size; "thread" runs a thread under the allowance
// for threads; every other action is one a reader may not take (open,
// stat, socket, exec, fork, kill, ptrace) and, when the filter lets it
// through, exits with 10. "checker-report" reads a freed block, which the
// address checker reports.

#include "Base/Image.h"
#include "Base/PictureFile.h"
#include "Base/ReaderSandbox.h"

#include <FreeImagePlus.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/ptrace.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

extern char** environ;

int main(int argc, char** argv) {
    if (argc < 2)
        return 2;
    const std::string action = argv[1];
    const int picture = argc > 2 ? ::open(argv[2], O_RDONLY | O_CLOEXEC) : -1;
    G3D::Image::initFreeImage();
    G3D::ReaderSandbox::Allowance allowance;
    allowance.threads = action == "thread";
    // Where the kernel refuses the filter the probe goes on, as a reader.
    if (!G3D::ReaderSandbox::enter(allowance))
        std::printf("unfiltered\n");
    if (action == "decode") {
        fipImage image;
        std::string error;
        if (!G3D::PictureFile::decodeWithin(image, picture, argv[2], 1ull << 24, error))
            _exit(4);
        std::printf("%ux%u\n", image.getWidth(), image.getHeight());
        std::fflush(stdout);
        _exit(0);
    }
    if (action == "thread") {
        int ran = 0;
        std::thread([&] { ran = 1; }).join();
        _exit(ran ? 0 : 5);
    }
    if (action == "checker-report") {
        // A read of a freed block, which the address checker reports (its
        // report and frames then on standard error).
        char* volatile block = new char[8];
        char* const freed = block;
        delete[] freed;
        const char byte = block[argc > 99];
        _exit(byte == 1 ? 12 : 11);
    }
    if (action == "open")
        ::open("/etc/hostname", O_RDONLY);
    else if (action == "stat") {
        struct stat info {};
        ::stat("/etc/hostname", &info);
    } else if (action == "socket")
        ::socket(AF_INET, SOCK_STREAM, 0);
    else if (action == "exec") {
        char* const arguments[] = {const_cast<char*>("/bin/true"), nullptr};
        execve("/bin/true", arguments, environ);
    } else if (action == "fork") {
        if (fork() == 0)
            _exit(0);
    } else if (action == "kill")
        ::kill(getppid(), 0);
    else if (action == "ptrace")
        ::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
    else
        _exit(2);
    // As a reader, it ends without the checkers' leak check, which the
    // filter forbids.
    _exit(10);
}
