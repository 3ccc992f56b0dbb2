#pragma once
// The engine base's growable array: a std::vector with the engine's names.

#include <algorithm>
#include <map>
#include <vector>

namespace G3D {

template <typename T>
class Array : public std::vector<T> {
public:
    using std::vector<T>::vector;

    int size() const { return static_cast<int>(std::vector<T>::size()); }
    int length() const { return size(); }
    void append(const T& v) { this->push_back(v); }
    void append(const T& a, const T& b) {
        append(a);
        append(b);
    }
    void fastClear() { this->clear(); }
    const T& last() const { return this->back(); }
    T& last() { return this->back(); }
    bool contains(const T& v) const { return std::find(this->begin(), this->end(), v) != this->end(); }
    int findIndex(const T& v) const {
        const auto it = std::find(this->begin(), this->end(), v);
        return it == this->end() ? -1 : static_cast<int>(it - this->begin());
    }
    // Removes element i by moving the last one into its place (order not kept).
    void fastRemove(int i) {
        (*this)[static_cast<size_t>(i)] = std::move(this->back());
        this->pop_back();
    }
};

// An ordered key-value table.
template <typename K, typename V>
class Table : public std::map<K, V> {
public:
    bool containsKey(const K& k) const { return this->find(k) != this->end(); }
    void set(const K& k, const V& v) { (*this)[k] = v; }
    int size() const { return static_cast<int>(std::map<K, V>::size()); }
};

} // namespace G3D
