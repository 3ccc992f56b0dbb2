#pragma once
// One OpenGL 3.3 core context for the GL tests of this executable: a
// QGuiApplication on the xcb platform, an offscreen surface and a context
// made current on the test thread. Without an X display or without GL 3.3
// the tests skip with the reason, they never pass silently.

#include <gtest/gtest.h>

#include <string>

namespace GLTest {

// True when the context is current; otherwise reason says why not.
bool makeCurrent(std::string& reason);

} // namespace GLTest

#define QUARVEL_REQUIRE_GL()                                                                                           \
    do {                                                                                                               \
        std::string glReason_;                                                                                         \
        if (!GLTest::makeCurrent(glReason_))                                                                           \
            GTEST_SKIP() << "OpenGL 3.3 core unavailable: " << glReason_;                                              \
    } while (0)
