/*
 * Keeps three structures in step: the deque that holds the order, a map from uuid to its first
 * listed panel with a count, and a map from uuid to position that is built on demand. A change
 * edits the deque first and the uuid map after it, because repeated uuids are settled by scanning
 * the deque as it then stands. Changes that may shift positions mark the position map stale, and
 * indexOf builds it again after enough scans. The uuid map has no lock of its own, so lookups must
 * not overlap a change.
 */
#include "Core/PanelSequence.h"

#include "Core/Panel.h"

#include <algorithm>
#include <vector>

namespace {
// Scans answered since the order changed before the position index is built.
constexpr int kScansBeforeIndex = 4;
} // namespace

// Only the order is taken over: the mutex cannot be copied, so the uuid map is built again here
// and the position map on demand.
PanelSequence& PanelSequence::operator=(const PanelSequence& other) {
    if (this != &other)
        assign(other.m_panels);
    return *this;
}

PanelSequence& PanelSequence::operator=(const Container& panels) {
    assign(panels);
    return *this;
}

void PanelSequence::push_back(const value_type& panel) {
    m_panels.push_back(panel);
    addToIndex(panel);
    if (!panel)
        return;
    // Appending moves no one: the position index stays valid.
    std::lock_guard<std::mutex> lock(m_positionsMutex);
    // emplace keeps an existing entry, so for a repeated uuid the earlier position stands. While
    // the index is stale nothing is added, as the next build covers the whole deque.
    if (!m_positionsStale)
        m_positions.emplace(panel->uuid(), m_panels.size() - 1);
}

void PanelSequence::push_front(const value_type& panel) {
    m_panels.push_front(panel);
    addToIndex(panel);
    positionsChanged();
}

void PanelSequence::pop_back() {
    if (m_panels.empty())
        return;
    // Copied before the pop, which destroys the list's own pointer; the uuid is still needed to
    // find the map entry.
    const value_type panel = m_panels.back();
    m_panels.pop_back();
    removeFromIndex(panel);
    positionsChanged();
}

void PanelSequence::pop_front() {
    if (m_panels.empty())
        return;
    const value_type panel = m_panels.front();
    m_panels.pop_front();
    removeFromIndex(panel);
    positionsChanged();
}

PanelSequence::const_iterator PanelSequence::insert(const_iterator position, const value_type& panel) {
    const_iterator inserted = m_panels.insert(position, panel);
    const size_type index = size_type(inserted - m_panels.cbegin());
    addToIndex(panel);
    positionsChanged();
    return m_panels.cbegin() + std::ptrdiff_t(index);
}

PanelSequence::const_iterator PanelSequence::erase(const_iterator position) { return erase(position, position + 1); }

PanelSequence::const_iterator PanelSequence::erase(const_iterator first, const_iterator last) {
    // The iterators are dead after the erase, so the panels are copied out first. Erasing
    // positions 2 and 3 of 6 returns an iterator to position 2, which then holds what stood at 4.
    const std::vector<value_type> removed(first, last);
    const size_type index = size_type(first - m_panels.cbegin());
    m_panels.erase(first, last);
    for (const value_type& panel : removed)
        removeFromIndex(panel);
    positionsChanged();
    return m_panels.cbegin() + std::ptrdiff_t(index);
}

void PanelSequence::eraseIf(const std::function<bool(const value_type&)>& remove) {
    std::vector<value_type> removed;
    Container kept;
    for (const value_type& panel : m_panels) {
        if (remove(panel))
            removed.push_back(panel);
        else
            kept.push_back(panel);
    }
    if (removed.empty())
        return;
    m_panels.swap(kept);
    for (const value_type& panel : removed)
        removeFromIndex(panel);
    positionsChanged();
}

void PanelSequence::set(size_type index, const value_type& panel) {
    // at throws for an index out of range, before anything has been changed.
    const value_type old = m_panels.at(index);
    m_panels[index] = panel;
    removeFromIndex(old);
    addToIndex(panel);
    positionsChanged();
}

void PanelSequence::resize(size_type count) {
    std::vector<value_type> removed;
    if (count < m_panels.size())
        removed.assign(m_panels.begin() + std::ptrdiff_t(count), m_panels.end());
    m_panels.resize(count);
    for (const value_type& panel : removed)
        removeFromIndex(panel);
    positionsChanged();
}

void PanelSequence::assign(const Container& panels) {
    m_panels = panels;
    reindex();
}

void PanelSequence::clear() {
    m_panels.clear();
    m_byUuid.clear();
    std::lock_guard<std::mutex> lock(m_positionsMutex);
    m_positions.clear();
    // An empty map is exact for an empty list, so appends after a clear extend it directly: three
    // panels get 0, 1 and 2 without a build.
    m_positionsStale = false;
    m_scansSinceChange = 0;
}

PanelSequence::value_type PanelSequence::find(const std::string& uuid) const {
    auto found = m_byUuid.find(uuid);
    if (found == m_byUuid.end())
        return nullptr;
    const value_type& first = found->second.first;
    // The stored panel may be null or may have been given another uuid in place; the scan then
    // looks for one that still matches.
    if (first && first->uuid() == uuid)
        return first;
    const int index = scanFor(uuid);
    return index < 0 ? nullptr : m_panels[size_type(index)];
}

int PanelSequence::indexOf(const std::string& uuid) const {
    if (m_byUuid.find(uuid) == m_byUuid.end())
        return -1;
    {
        std::lock_guard<std::mutex> lock(m_positionsMutex);
        // After a change, four lookups of known uuids scan, taking the count from 0 to 4; the
        // fifth builds the map. Unknown uuids return earlier and do not count.
        if (m_positionsStale && m_scansSinceChange >= kScansBeforeIndex) {
            m_positions.clear();
            for (size_type i = 0; i < m_panels.size(); ++i)
                if (m_panels[i])
                    m_positions.emplace(m_panels[i]->uuid(), i);
            m_positionsStale = false;
        }
        if (!m_positionsStale) {
            auto found = m_positions.find(uuid);
            if (found != m_positions.end() && found->second < m_panels.size() && m_panels[found->second] &&
                m_panels[found->second]->uuid() == uuid)
                return int(found->second);
        } else {
            ++m_scansSinceChange;
        }
    }
    return scanFor(uuid);
}

void PanelSequence::reindex() {
    m_byUuid.clear();
    for (const value_type& panel : m_panels)
        addToIndex(panel);
    positionsChanged();
}

void PanelSequence::addToIndex(const value_type& panel) {
    if (!panel)
        return;
    Entry& entry = m_byUuid[panel->uuid()];
    if (entry.count++ == 0) {
        entry.first = panel;
    } else {
        // A repeated uuid: the first in the order answers for it.
        const int index = scanFor(panel->uuid());
        entry.first = index < 0 ? panel : m_panels[size_type(index)];
    }
}

void PanelSequence::removeFromIndex(const value_type& panel) {
    if (!panel)
        return;
    auto found = m_byUuid.find(panel->uuid());
    if (found == m_byUuid.end())
        return;
    Entry& entry = found->second;
    // Removing both copies of a uuid in one batch: the first step goes from 2 to 1, finds none
    // left in the deque and stores null; the second reaches 0 and drops the entry.
    if (--entry.count == 0) {
        m_byUuid.erase(found);
    } else if (entry.first == panel) {
        const int index = scanFor(panel->uuid());
        entry.first = index < 0 ? nullptr : m_panels[size_type(index)];
    }
}

void PanelSequence::positionsChanged() {
    std::lock_guard<std::mutex> lock(m_positionsMutex);
    m_positionsStale = true;
    m_scansSinceChange = 0;
}

int PanelSequence::scanFor(const std::string& uuid) const {
    for (size_type i = 0; i < m_panels.size(); ++i)
        if (m_panels[i] && m_panels[i]->uuid() == uuid)
            return int(i);
    return -1;
}
