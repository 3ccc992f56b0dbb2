// Another application's clipboard picture asked for on a connection of its
// own, from an owner on the test's display that answers honestly or not.

#include "UI/ClipboardPictureFetch.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <atomic>
#include <thread>

#include "tests/Support/ClipboardOwner.h"

using ClipboardPictureFetch::Fetched;

namespace {

// The i / 251 term keeps the pattern from repeating every 256 bytes: byte 0 is 0, but byte 256 is
// 1792 + 1, which narrows to 1. A piece lost, repeated or put in the wrong place therefore shows
// up when the pictures are compared.
QByteArray bytesOf(int size) {
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i)
        bytes[i] = char(i * 7 + i / 251);
    return bytes;
}

const std::vector<const char*> kPictureTypes = {"image/png", "image/tiff"};

struct Case {
    const char* name;
    int pictureBytes;
    ClipboardOwner::Sending sending;
    // Inclusive: 4000 bytes pass a bound of 4000, while 3000 bytes fail one of 2999.
    size_t maxBytes;
    Fetched expected;
};

TEST(ClipboardPictureFetchTest, TakesWhatTheOwnerSendsWithinTheBoundAndNothingElse) {
    // The bound is tested against both the announced size and the bytes that arrive. 3000 bytes
    // would fit in 4000, but an announcement of 1 << 20 is refused; an announcement of 10 passes,
    // and the 5000 bytes that follow are still too many.
    const Case cases[] = {
        {"at once", 3000, {}, 1 << 20, Fetched::Picture},
        {"in pieces", 40000, {.pieceBytes = 4096}, 1 << 20, Fetched::Picture},
        {"in pieces up to the bound", 4000, {.pieceBytes = 1000}, 4000, Fetched::Picture},
        {"at once beyond the bound", 3000, {}, 2999, Fetched::TooLarge},
        {"announced beyond the bound", 3000, {.pieceBytes = 1000, .announced = 1 << 20}, 4000, Fetched::TooLarge},
        {"pieces beyond the bound", 5000, {.pieceBytes = 1000, .announced = 10}, 4000, Fetched::TooLarge},
        {"at once as 16-bit items", 4000, {.format = 16}, 1 << 20, Fetched::Nothing},
        {"pieces as 32-bit items", 4000, {.pieceBytes = 1000, .format = 32}, 1 << 20, Fetched::Nothing},
        {"an empty picture", 0, {}, 1 << 20, Fetched::Nothing},
        {"an empty transfer", 0, {.pieceBytes = 1000}, 1 << 20, Fetched::Nothing},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        const QByteArray picture = bytesOf(row.pictureBytes);
        ClipboardOwner owner(picture, row.sending);
        if (!owner.owning())
            GTEST_SKIP() << "no X display";
        const std::atomic<bool> cancelled{false};
        // Filled beforehand, so that the check for an empty result proves that fetch clears the
        // array when it returns no picture.
        QByteArray bytes("left over");
        EXPECT_EQ(ClipboardPictureFetch::fetch(kPictureTypes, row.maxBytes, cancelled, bytes), row.expected);
        // One request whatever the outcome: a refused or malformed answer is not asked for again.
        EXPECT_EQ(owner.pictureRequests(), 1);
        if (row.expected == Fetched::Picture)
            EXPECT_EQ(bytes, picture);
        else
            EXPECT_TRUE(bytes.isEmpty());
    }
}

TEST(ClipboardPictureFetchTest, AsksForNoTypeTheOwnerDoesNotOffer) {
    ClipboardOwner owner(bytesOf(100), {});
    if (!owner.owning())
        GTEST_SKIP() << "no X display";
    const std::atomic<bool> cancelled{false};
    QByteArray bytes;
    EXPECT_EQ(ClipboardPictureFetch::fetch({"image/tiff", "image/bmp"}, 1 << 20, cancelled, bytes),
              Fetched::NotOffered);
    // The offered types are compared first, so no picture request reaches the owner.
    EXPECT_EQ(owner.pictureRequests(), 0);
}

// An owner that never sends: the wait ends soon after it is cancelled, well
// before the answer's time is up.
TEST(ClipboardPictureFetchTest, ACancelEndsTheWaitForAnOwnerThatNeverSends) {
    ClipboardOwner owner(QByteArray(), {.sends = false});
    if (!owner.owning())
        GTEST_SKIP() << "no X display";
    std::atomic<bool> cancelled{false};
    QElapsedTimer clock;
    clock.start();
    // Sets the flag from a second thread because fetch blocks this one.
    std::thread cancel([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        cancelled = true;
    });
    QByteArray bytes;
    const Fetched fetched = ClipboardPictureFetch::fetch(kPictureTypes, 1 << 20, cancelled, bytes);
    // Joined before the checks: the thread refers to a local flag, and destroying a joinable
    // std::thread would terminate the program.
    cancel.join();
    EXPECT_EQ(fetched, Fetched::Cancelled);
    EXPECT_LT(clock.elapsed(), ClipboardPictureFetch::kAnswerWaitMs - 1000);
    // The request did reach the owner, so the cancel ended a real wait for its answer.
    EXPECT_EQ(owner.pictureRequests(), 1);
}

} // namespace
