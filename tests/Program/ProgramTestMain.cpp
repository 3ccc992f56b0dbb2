// The program tests' own main: one QCoreApplication for QProcess, then the tests.

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv)
{
    // The program is driven from outside with typed keys and clicks: on a
    // display of its own (scripts/with-display), no window of another test
    // can take the keyboard from it. The program and every tool this process
    // starts inherit the variable.
    if (const char* display = std::getenv("QUARVEL_PROGRAM_DISPLAY"); display && *display)
        setenv("DISPLAY", display, 1);
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
