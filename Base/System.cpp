#include "Base/System.h"

#include "Base/MacUtils.h"

#include <sys/utsname.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <chrono>
#include <cmath>
#include <fstream>
#include <sstream>
#include <thread>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>

namespace G3D {

std::ostream* err = nullptr;

namespace {
std::mutex appDataMutex;
std::string appDataFolder; // guarded by appDataMutex
} // namespace

System::System() {
    std::ifstream cpuInfo("/proc/cpuinfo");
    if (cpuInfo) {
        std::ostringstream text;
        text << cpuInfo.rdbuf();
        m_processor.speedMHz = speedFromCpuInfo(text.str());
    }
    m_processor.cores = int(std::thread::hardware_concurrency());
    utsname names{};
    if (uname(&names) == 0)
        m_processor.architecture = names.machine;
}

const System& System::instance() {
    static const System system;
    return system;
}

int System::speedFromCpuInfo(const std::string& text) {
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.rfind("cpu MHz", 0) != 0)
            continue;
        const size_t colon = line.find(':');
        if (colon == std::string::npos)
            return 0;
        const char* start = line.c_str() + colon + 1;
        char* end = nullptr;
        const double mhz = std::strtod(start, &end);
        if (end == start || !std::isfinite(mhz) || mhz < 0.0 || mhz > 1.0e6)
            return 0;
        return int(std::lround(mhz));
    }
    return 0;
}

void* System::malloc(size_t bytes) { return std::malloc(bytes == 0 ? 1 : bytes); }
void* System::calloc(size_t count, size_t bytes) { return std::calloc(count == 0 ? 1 : count, bytes == 0 ? 1 : bytes); }
void* System::realloc(void* block, size_t bytes) { return std::realloc(block, bytes == 0 ? 1 : bytes); }
void System::free(void* block) { std::free(block); }

void System::returnFreedMemory() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

void* System::alignedMalloc(size_t bytes, size_t alignment) {
    // aligned_alloc asks for a size that is a whole number of alignments.
    const size_t rounded = bytes == 0 ? alignment : (bytes + alignment - 1) / alignment * alignment;
    if (rounded < bytes)
        return nullptr;
    return std::aligned_alloc(alignment, rounded);
}

void System::memcpy(void* dst, const void* src, size_t bytes) {
    if (bytes > 0)
        std::memcpy(dst, src, bytes);
}

void System::memset(void* dst, unsigned char value, size_t bytes) {
    if (bytes > 0)
        std::memset(dst, value, bytes);
}

double System::time() {
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

std::string System::currentProgramFilename() {
    std::error_code ec;
    const auto p = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : p.string();
}

void System::createBufferPool() {
#if defined(__GLIBC__)
    // Blocks of a megabyte and more (layer-sized images, save buffers) are
    // mapped on their own and unmapped when freed. Left to itself the C
    // library raises this threshold to the largest block freed so far (tens
    // of megabytes here), after which such blocks are cut from heaps that
    // fragment and seldom shrink. Fixing it also fixes the trim threshold at
    // its default, which is kept: a higher one is held by every thread's heap,
    // and memory freed by a closed project would stay with the program.
    mallopt(M_MMAP_THRESHOLD, 1 << 20);
#endif
}

void System::setAppDataDir(const std::string& path) {
    std::lock_guard<std::mutex> lock(appDataMutex);
    appDataFolder = path;
}

std::string System::appDataDir() {
    std::lock_guard<std::mutex> lock(appDataMutex);
    return appDataFolder;
}

std::string System::findDataFile(const std::string& name, bool, bool) {
    std::error_code error;
    const std::filesystem::path program = std::filesystem::path(currentProgramFilename()).parent_path();
    for (const std::filesystem::path& candidate :
         {std::filesystem::path(name), std::filesystem::path(MacUtils::getResourcePath()) / name, program / name})
        if (std::filesystem::exists(candidate, error))
            return candidate.string();
    return name;
}

} // namespace G3D
