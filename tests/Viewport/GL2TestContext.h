#pragma once
// One OpenGL 2.1 compatibility context (depth 24, stencil 8) for the stage
// drawers' GL tests, beside the core context of GLTestContext: the same
// QGuiApplication, its own offscreen surface and context. Without an X
// display or without GL 2.1 compatibility the tests skip with the reason.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace GL2Test {

// True when the compatibility context is current; otherwise reason says why.
bool makeCurrent(std::string& reason);

} // namespace GL2Test

#define QUARVEL_REQUIRE_GL2()                                                                                          \
    do {                                                                                                               \
        std::string gl2Reason_;                                                                                        \
        if (!GL2Test::makeCurrent(gl2Reason_))                                                                         \
            GTEST_SKIP() << "OpenGL 2.1 compatibility unavailable: " << gl2Reason_;                                    \
    } while (0)
