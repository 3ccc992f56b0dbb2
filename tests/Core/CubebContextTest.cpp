#include "Core/CubebContext.h"

#include "Core/Log.h"

#include <gtest/gtest.h>

#include <sstream>

namespace CubebContextTestCases {

// Test machines have no sound server, so either outcome is possible; what
// holds in both is one context (or none) for the process, reported once.
TEST(CubebContextTest, MadeOnceAndReportedOnce) {
    std::ostringstream log;
    out = &log;
    cubeb* first = CubebContext::Context();
    cubeb* second = CubebContext::Context();
    out = nullptr;
    EXPECT_EQ(first, second);
    const std::string text = log.str();
    if (first) {
        EXPECT_EQ(text.rfind("Cubeb initialised using '", 0), 0u) << text;
        EXPECT_EQ(text.find('\n'), text.size() - 1) << text;
        EXPECT_EQ(text.substr(text.size() - 11), "' backend.\n");
    } else {
        EXPECT_EQ(text, "Cubeb Audio Context initialise failed.\n");
    }
}

} // namespace CubebContextTestCases
