#pragma once
// Bytes that work running at once on several threads may hold together:
// each piece takes what it will hold before it starts and gives it back
// when done, waiting while the rest hold too much. A piece larger than the
// whole runs alone, so that nothing waits for ever.

#include <condition_variable>
#include <cstddef>
#include <mutex>

namespace G3D {

class SharedBudget {
public:
    explicit SharedBudget(size_t total);
    SharedBudget(const SharedBudget&) = delete;
    SharedBudget& operator=(const SharedBudget&) = delete;

    // Waits until bytes fit beside those held (always when none are held),
    // and holds them.
    void take(size_t bytes);
    void release(size_t bytes);
    size_t total() const { return m_total; }
    size_t held() const;
    // The most held at once, and the takes, since the counts were reset.
    size_t highestHeld() const;
    size_t taken() const;
    void resetCounts();

    // Holds bytes of a budget for as long as it lives.
    class Hold {
    public:
        Hold(SharedBudget& budget, size_t bytes) : m_budget(budget), m_bytes(bytes) { m_budget.take(m_bytes); }
        ~Hold() { m_budget.release(m_bytes); }
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;

    private:
        SharedBudget& m_budget;
        const size_t m_bytes;
    };

private:
    const size_t m_total;
    // Guards the counts; roomMade is told at every release.
    mutable std::mutex m_lock;
    std::condition_variable m_roomMade;
    size_t m_held = 0;
    size_t m_highest = 0;
    size_t m_taken = 0;
};

} // namespace G3D
