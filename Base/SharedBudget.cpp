#include "Base/SharedBudget.h"

#include <algorithm>

namespace G3D {

SharedBudget::SharedBudget(size_t total) : m_total(total) {}

void SharedBudget::take(size_t bytes) {
    std::unique_lock<std::mutex> lock(m_lock);
    m_roomMade.wait(lock, [&] { return m_held == 0 || m_held + bytes <= m_total; });
    m_held += bytes;
    m_highest = std::max(m_highest, m_held);
    ++m_taken;
}

void SharedBudget::release(size_t bytes) {
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_held -= std::min(bytes, m_held);
    }
    m_roomMade.notify_all();
}

size_t SharedBudget::held() const {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_held;
}

size_t SharedBudget::highestHeld() const {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_highest;
}

size_t SharedBudget::taken() const {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_taken;
}

void SharedBudget::resetCounts() {
    std::lock_guard<std::mutex> lock(m_lock);
    m_highest = m_held;
    m_taken = 0;
}

} // namespace G3D
