#pragma once
// The log sink of a program started outside its build folder: every
// character is reported as written and dropped.

#include <ostream>
#include <streambuf>

class null_streambuf : public std::streambuf {
protected:
    // No put area, so every character arrives here; it is accepted and lost.
    int overflow(int c) override { return c; }
};

class null_ostream : public std::ostream {
public:
    null_ostream() : std::ostream(&buffer) {}

private:
    null_streambuf buffer;
};
