#include "Base/ByteStorage.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace ByteStorageTestCases {

using namespace G3D;

namespace {

// Resident and lazily freed kibibytes of the mapping that holds address,
// from /proc/self/smaps; false when no mapping holds it.
bool mappingPages(const void* address, long& residentKiB, long& lazyFreeKiB) {
    const auto at = reinterpret_cast<uintptr_t>(address);
    std::ifstream smaps("/proc/self/smaps");
    std::string line;
    bool inside = false;
    bool found = false;
    while (std::getline(smaps, line)) {
        unsigned long first = 0, last = 0;
        char dash = 0;
        std::istringstream head(line);
        if (head >> std::hex >> first >> dash >> last && dash == '-' && line.find(':') > line.find(' ')) {
            inside = first <= at && at < last;
            found = found || inside;
            continue;
        }
        if (!inside)
            continue;
        std::istringstream field(line);
        std::string name;
        long kib = 0;
        field >> name >> kib;
        if (name == "Rss:")
            residentKiB = kib;
        else if (name == "LazyFree:")
            lazyFreeKiB = kib;
    }
    return found;
}

} // namespace

// A mapping given back stays as it is for a while, for the next stream to
// write into without faults, and is then left to the kernel to take back
// under memory pressure: its pages turn lazily freed, or are gone.
TEST(ByteStorageTest, AKeptMappingIsLeftToTheKernelAfterAWhile) {
    // A size no other test keeps, so that the same mapping is taken again.
    size_t capacity = (size_t(6) << 20) + (size_t(1) << 16);
    uint8_t* block = ByteStorage::allocate(capacity, ByteStorage::Pages::Small);
    ASSERT_NE(block, nullptr);
    ASSERT_GE(capacity, size_t(6) << 20);
    std::memset(block, 0xA5, capacity);
    long resident = 0, lazyFree = 0;
    ASSERT_TRUE(mappingPages(block, resident, lazyFree));
    const long written = long(capacity >> 10);
    ASSERT_GE(resident, written);
    ByteStorage::release(block, capacity);

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    bool left = false;
    while (!left && std::chrono::steady_clock::now() < deadline) {
        resident = 0;
        lazyFree = 0;
        ASSERT_TRUE(mappingPages(block, resident, lazyFree)) << "a kept mapping was unmapped";
        left = lazyFree >= written || resident < written;
        if (!left)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_TRUE(left) << "resident " << resident << " KiB, lazily freed " << lazyFree << " KiB";

    // Taken again, the mapping holds what is written into it.
    size_t again = capacity;
    uint8_t* reused = ByteStorage::allocate(again, ByteStorage::Pages::Small);
    ASSERT_EQ(reused, block);
    for (size_t i = 0; i < again; i += 4096)
        reused[i] = uint8_t(i >> 12);
    for (size_t i = 0; i < again; i += 4096)
        ASSERT_EQ(reused[i], uint8_t(i >> 12)) << i;
    ByteStorage::release(reused, again);
}

} // namespace ByteStorageTestCases
