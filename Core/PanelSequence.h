#pragma once
// The storyboard's ordered panels, and beside them an index of the panels by
// uuid, so that finding a panel costs the same in a project of 20,000 panels
// as in one of 20. The order is a plain deque that every reader may read; it
// changes only through this class's operations, which keep the index in step
// (that is why elements are handed out read-only; the panels themselves stay
// open to change).
//
// Threads: changed on the main thread only, as the project's panel list
// always was; const lookups may run on worker threads while it does not
// change. The position index is built on demand by those lookups, under
// m_positionsMutex.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

class Panel;

class PanelSequence {
public:
    using value_type = std::shared_ptr<Panel>;
    using Container = std::deque<value_type>;
    using size_type = Container::size_type;
    using const_iterator = Container::const_iterator;
    using iterator = const_iterator;
    using const_reverse_iterator = Container::const_reverse_iterator;

    PanelSequence() = default;
    PanelSequence(const Container& panels) { assign(panels); }
    PanelSequence(const PanelSequence& other) { assign(other.m_panels); }
    PanelSequence& operator=(const PanelSequence& other);
    PanelSequence& operator=(const Container& panels);

    // The order itself, for reading and copying.
    operator const Container&() const { return m_panels; }
    const Container& deque() const { return m_panels; }

    size_type size() const { return m_panels.size(); }
    bool empty() const { return m_panels.empty(); }
    const value_type& operator[](size_type index) const { return m_panels[index]; }
    const value_type& at(size_type index) const { return m_panels.at(index); }
    const value_type& front() const { return m_panels.front(); }
    const value_type& back() const { return m_panels.back(); }
    const_iterator begin() const { return m_panels.begin(); }
    const_iterator end() const { return m_panels.end(); }
    const_iterator cbegin() const { return m_panels.cbegin(); }
    const_iterator cend() const { return m_panels.cend(); }
    const_reverse_iterator rbegin() const { return m_panels.rbegin(); }
    const_reverse_iterator rend() const { return m_panels.rend(); }

    void push_back(const value_type& panel);
    void push_front(const value_type& panel);
    void pop_back();
    void pop_front();
    const_iterator insert(const_iterator position, const value_type& panel);
    template <typename InputIt>
    const_iterator insert(const_iterator position, InputIt first, InputIt last) {
        const size_type index = size_type(position - m_panels.cbegin());
        const size_type before = m_panels.size();
        m_panels.insert(position, first, last);
        for (size_type i = index; i < index + (m_panels.size() - before); ++i)
            addToIndex(m_panels[i]);
        positionsChanged();
        return m_panels.cbegin() + std::ptrdiff_t(index);
    }
    const_iterator erase(const_iterator position);
    const_iterator erase(const_iterator first, const_iterator last);
    // Removes every panel the predicate picks, keeping the others' order.
    void eraseIf(const std::function<bool(const value_type&)>& remove);
    // Puts the panel at index in place of the one there.
    void set(size_type index, const value_type& panel);
    // Cuts the list to count panels, or pads it with null entries.
    void resize(size_type count);
    void assign(const Container& panels);
    void clear();

    // The first panel with that uuid, or null.
    value_type find(const std::string& uuid) const;
    // The position of the first panel with that uuid, or -1.
    int indexOf(const std::string& uuid) const;
    // For a listed panel whose uuid was changed in place.
    void reindex();

private:
    struct Entry {
        value_type first;
        // Listed panels with this uuid; more than one only in damaged input.
        size_t count = 0;
    };
    void addToIndex(const value_type& panel);
    void removeFromIndex(const value_type& panel);
    // Later positions moved: the position index is built again when asked.
    void positionsChanged();
    int scanFor(const std::string& uuid) const;

    Container m_panels;
    std::unordered_map<std::string, Entry> m_byUuid;

    // Guards the three fields below, which const lookups fill.
    mutable std::mutex m_positionsMutex;
    // Uuid to position of its first panel; valid unless m_positionsStale.
    mutable std::unordered_map<std::string, size_t> m_positions;
    mutable bool m_positionsStale = false;
    // Lookups answered by a scan since the order last changed: building the
    // index pays only once lookups outnumber changes, so a loop that moves a
    // panel and looks one up by turns costs a scan each, no more.
    mutable int m_scansSinceChange = 0;
};
