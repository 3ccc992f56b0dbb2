// The App tests make their GL context exactly as the viewport tests do: one
// source serves both executables.
#include "tests/Viewport/GLTestContext.cpp"
