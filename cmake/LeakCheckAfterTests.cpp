// Linked into the test executables of the address-sanitizer build only.
//
// LeakSanitizer's own check at exit stops every thread while the GL driver's
// worker threads are being torn down, and its tracer thread sometimes dies
// of that (signal 11) after every test has passed. The check runs here
// instead, once the last test has ended and while those threads are idle;
// anything a test leaked is reported then, and the check at exit is skipped
// because it has run.
#include <gtest/gtest.h>

#include <sanitizer/lsan_interface.h>

namespace {

class LeakCheckAfterTests : public ::testing::Environment {
public:
    void TearDown() override { __lsan_do_leak_check(); }
};

[[maybe_unused]] ::testing::Environment* const registered =
    ::testing::AddGlobalTestEnvironment(new LeakCheckAfterTests);

} // namespace
