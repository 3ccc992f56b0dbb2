#include "UI/QMutexPlus.h"

#include <gtest/gtest.h>

#include <QSemaphore>

#include <atomic>
#include <thread>

namespace QMutexPlusTestCases {

TEST(QMutexPlusTest, ProbeAnswersWithoutTakingOrBlocking) {
    QMutexPlus mutex;
    EXPECT_FALSE(mutex.isLocked());
    EXPECT_TRUE(mutex.tryLock()); // the probe left it free
    // The holder's own probe answers true and does not block.
    EXPECT_TRUE(mutex.isLocked());
    EXPECT_TRUE(mutex.heldByCurrentThread());
    mutex.unlock();
    EXPECT_FALSE(mutex.isLocked());
    EXPECT_FALSE(mutex.heldByCurrentThread());
}

TEST(QMutexPlusTest, SecondPauseOfTheHolderIsRefusedAndOneContinueRetakes) {
    QMutexPlus mutex;
    mutex.lock();
    EXPECT_TRUE(mutex.pauseLock());
    EXPECT_FALSE(mutex.isLocked());
    EXPECT_FALSE(mutex.pauseLock()); // free now: not counted
    EXPECT_EQ(mutex.pauseCount(), 1);
    mutex.continueLock();
    EXPECT_TRUE(mutex.heldByCurrentThread());
    EXPECT_EQ(mutex.pauseCount(), 0);
    mutex.continueLock(); // nothing outstanding: takes nothing (would deadlock otherwise)
    EXPECT_TRUE(mutex.heldByCurrentThread());
    mutex.unlock();
    EXPECT_FALSE(mutex.isLocked());
}

TEST(QMutexPlusTest, PauseDoesNotReleaseALockAnotherThreadHolds) {
    QMutexPlus mutex;
    QSemaphore held(0), done(0);
    std::thread holder([&] {
        mutex.lock();
        held.release();
        done.acquire();
        mutex.unlock();
    });
    held.acquire();
    EXPECT_TRUE(mutex.isLocked());
    EXPECT_FALSE(mutex.pauseLock());
    EXPECT_EQ(mutex.pauseCount(), 0);
    // Still the other thread's: this thread cannot take it.
    EXPECT_FALSE(mutex.tryLock());
    done.release();
    holder.join();
    EXPECT_FALSE(mutex.isLocked());
}

TEST(QMutexPlusTest, ContinueWaitsUntilAnotherHolderReleases) {
    QMutexPlus mutex;
    mutex.lock();
    ASSERT_TRUE(mutex.pauseLock());
    QSemaphore taken(0), release(0);
    std::atomic<bool> continued{false};
    std::thread other([&] {
        mutex.lock();
        taken.release();
        release.acquire();
        // The pausing thread must still be waiting while this one holds it.
        EXPECT_FALSE(continued.load());
        mutex.unlock();
    });
    taken.acquire();
    release.release();
    mutex.continueLock(); // the pausing thread takes it back once the other lets go
    continued = true;
    EXPECT_TRUE(mutex.heldByCurrentThread());
    mutex.unlock();
    other.join();
    EXPECT_FALSE(mutex.isLocked());
}

} // namespace QMutexPlusTestCases
