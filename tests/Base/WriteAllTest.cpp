#include "Base/WriteAll.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <string>
#include <thread>

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

namespace WriteAllTestCases {

namespace {

void ignoreSignal(int) {}

} // namespace

// A buffer far larger than a small pipe takes at once, written while the
// writing thread's writes are cut short by signals without SA_RESTART:
// every byte arrives, in order.
TEST(WriteAllTest, AWholeBufferArrivesThroughShortAndInterruptedWrites) {
    struct sigaction action {};
    struct sigaction previous {};
    action.sa_handler = ignoreSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;
    ASSERT_EQ(sigaction(SIGUSR1, &action, &previous), 0);
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    fcntl(ends[1], F_SETPIPE_SZ, 4096);
    std::string data(1 << 20, '\0');
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = char('a' + i % 26);
    int error = -1;
    size_t written = 0;
    std::atomic<bool> done{false};
    std::thread writer([&] {
        error = G3D::writeAll(ends[1], data.data(), data.size(), &written);
        done = true;
        ::close(ends[1]);
    });
    std::string received;
    char chunk[512];
    for (ssize_t got; (got = ::read(ends[0], chunk, sizeof chunk)) > 0;) {
        received.append(chunk, size_t(got));
        if (!done)
            pthread_kill(writer.native_handle(), SIGUSR1);
    }
    writer.join();
    ::close(ends[0]);
    sigaction(SIGUSR1, &previous, nullptr);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(written, data.size());
    EXPECT_TRUE(received == data) << received.size() << " bytes of " << data.size();
}

// A descriptor that takes nothing more gives the system's reason and the
// count that went out.
TEST(WriteAllTest, AFullDeviceGivesItsErrorAndNothingWritten) {
    const int fd = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    size_t written = 99;
    EXPECT_EQ(G3D::writeAll(fd, "bytes", 5, &written), ENOSPC);
    EXPECT_EQ(written, 0u);
    ::close(fd);
    EXPECT_EQ(G3D::writeAll(-1, "bytes", 5), EBADF);
}

} // namespace WriteAllTestCases
