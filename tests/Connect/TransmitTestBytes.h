#pragma once

// Message bytes for the companion link's tests, built from values the way
// the device sends them: little-endian 32-bit ints and floats, joined by +.

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <vector>

namespace transmittest {

template <typename T>
std::vector<char> words(std::initializer_list<T> values) {
    static_assert(sizeof(T) == 4);
    std::vector<char> out(values.size() * 4);
    size_t at = 0;
    for (T value : values) {
        std::memcpy(out.data() + at, &value, 4);
        at += 4;
    }
    return out;
}

inline std::vector<char> floats(std::initializer_list<float> values) { return words(values); }

inline std::vector<char> ints(std::initializer_list<int32_t> values) { return words(values); }

inline std::vector<char> operator+(std::vector<char> a, const std::vector<char>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

} // namespace transmittest
