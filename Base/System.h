#pragma once
// Memory and process services of the engine base.

#include <cstddef>
#include <ostream>
#include <string>

namespace G3D {

// The engine base's diagnostic stream; null (silent) until the program points
// it at the same stream as the document model's `out`.
extern std::ostream* err;

class System {
public:
    // The processor, read once: speed in MHz, core count and architecture;
    // a value that cannot be read is 0 or empty.
    struct Processor {
        int speedMHz = 0;
        int cores = 0;
        std::string architecture;
    };
    static const System& instance();
    const Processor& processor() const { return m_processor; }
    int cpuSpeedMHz() const { return m_processor.speedMHz; }
    int numCores() const { return m_processor.cores; }
    const std::string& cpuArchitecture() const { return m_processor.architecture; }
    // The speed named by the first "cpu MHz" line of a /proc/cpuinfo text,
    // rounded; 0 when there is none or it does not read as a number.
    static int speedFromCpuInfo(const std::string& text);

    // Plain heap blocks; malloc returns null when the block cannot be had.
    static void* malloc(size_t bytes);
    static void* calloc(size_t count, size_t bytes);
    static void* realloc(void* block, size_t bytes);
    static void free(void* block);
    // A heap block starting at a multiple of alignment (a power of two), freed
    // with free; null when it cannot be had.
    static void* alignedMalloc(size_t bytes, size_t alignment);
    static void memcpy(void* dst, const void* src, size_t bytes);
    static void memset(void* dst, unsigned char value, size_t bytes);
    static void memzero(void* dst, size_t bytes) { memset(dst, 0, bytes); }
    // Gives the free pages of the heap back to the system. The C library
    // keeps freed blocks for reuse in arenas that seldom shrink, so after a
    // large release (a closed project, unloaded canvases) the memory would
    // stay resident. Takes a few milliseconds on a large heap.
    static void returnFreedMemory();

    // Seconds since the epoch, with sub-second resolution.
    static double time();
    // The absolute path of the running executable.
    static std::string currentProgramFilename();
    // The first existing path of name as it is, in the resource folder
    // (MacUtils::getResourcePath) and beside the executable; name itself
    // when none exists (nothing is thrown: the two flags are kept for
    // callers of the original signature).
    static std::string findDataFile(const std::string& name, bool exceptionIfNotFound = true,
                                    bool caseSensitive = true);

    // Start-up hook of the engine base. Our heap blocks come straight from
    // malloc; this sets how the C library places large ones.
    static void createBufferPool();
    // The folder where the engine looks up its data files (the resource folder).
    static void setAppDataDir(const std::string& path);
    static std::string appDataDir();

private:
    System();
    Processor m_processor;
};

} // namespace G3D
