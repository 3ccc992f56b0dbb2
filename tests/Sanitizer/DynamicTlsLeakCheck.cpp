// Ends with threads alive whose dynamic TLS blocks sit 16 bytes into a page,
// so the leak check at exit has to stop and scan them. The address
// sanitizer's run-time of GCC up to 13 takes the 16 bytes before such a
// block for an old glibc header, reads a start and size from them and
// scans there; its tracer then dies with signal 11 and the process fails
// although nothing leaked. The settings in KeepLibrariesLoaded.c turn that
// guess off; this process exits 0 only while they do.
#include <dlfcn.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <thread>

namespace {
constexpr int threadCount = 8;
constexpr std::uintptr_t pageSize = 4096;
constexpr std::uintptr_t guessedHeaderOffset = 16;
}

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <module>\n", argv[0]);
        return 2;
    }
    void* module = dlopen(argv[1], RTLD_NOW);
    if (!module) {
        std::fprintf(stderr, "%s\n", dlerror());
        return 2;
    }
    auto touch = reinterpret_cast<char* (*)()>(dlsym(module, "quarvelTouchTlsBlock"));
    if (!touch) {
        std::fprintf(stderr, "the module has no quarvelTouchTlsBlock\n");
        return 2;
    }
    std::atomic<int> touched{0};
    std::atomic<int> atOffset{0};
    for (int i = 0; i < threadCount; ++i) {
        // Detached and parked: they must still be running when exit's leak
        // check stops the threads.
        std::thread([&touched, &atOffset, touch] {
            auto address = reinterpret_cast<std::uintptr_t>(touch());
            if (address % pageSize == guessedHeaderOffset)
                ++atOffset;
            ++touched;
            for (;;)
                std::this_thread::sleep_for(std::chrono::hours(1));
        }).detach();
    }
    while (touched.load() < threadCount)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (atOffset.load() == 0) {
        // Without a block at that offset this run would prove nothing.
        std::fprintf(stderr, "no thread's TLS block is 16 bytes into a page\n");
        return 3;
    }
    std::printf("%d of %d TLS blocks are 16 bytes into a page\n", atOffset.load(), threadCount);
    return 0;
}
