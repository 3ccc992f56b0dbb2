/*
 * Checks the processor speed parsed from cpuinfo text and the record kept of the running machine.
 */
#include "Base/System.h"

#include <gtest/gtest.h>

#include <thread>

namespace SystemTestCases {

TEST(SystemTest, SpeedComesFromTheFirstCpuMHzLine) {
    // The value is rounded, not cut: 2394.455 gives 2394 and 2399.5 gives 2400. A missing,
    // unreadable or negative speed gives 0.
    const struct {
        const char* text;
        int mhz;
    } cases[] = {
        {"processor\t: 0\ncpu MHz\t\t: 2394.455\ncache size\t: 512 KB\ncpu MHz\t\t: 3000.0\n", 2394},
        {"cpu MHz\t\t: 2399.5\n", 2400},
        {"processor\t: 0\nmodel name\t: Some CPU\n", 0},
        {"cpu MHz\t\t: fast\n", 0},
        {"cpu MHz\t\t\n", 0},
        {"cpu MHz\t\t: -5\n", 0},
        {"", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(G3D::System::speedFromCpuInfo(c.text), c.mhz) << c.text;
}

TEST(SystemTest, ProcessorRecordOfThisMachine) {
    const G3D::System& system = G3D::System::instance();
    EXPECT_EQ(&system, &G3D::System::instance());
    EXPECT_EQ(system.numCores(), int(std::thread::hardware_concurrency()));
    // Zero is allowed, because a machine's cpuinfo may have no MHz line.
    EXPECT_GE(system.cpuSpeedMHz(), 0);
    // Linux always names the machine.
    EXPECT_FALSE(system.cpuArchitecture().empty());
}

} // namespace SystemTestCases
