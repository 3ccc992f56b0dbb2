#pragma once
// Integer 2-D vectors of 16 and 32 bits.

#include "Base/Platform.h"
#include "Base/Vector2.h"

namespace G3D {

template <typename T>
class Vector2intT {
public:
    T x = 0;
    T y = 0;

    constexpr Vector2intT() = default;
    constexpr Vector2intT(T x_, T y_) : x(x_), y(y_) {}
    // Rounds each component towards negative infinity.
    explicit Vector2intT(const Vector2& v) : x(static_cast<T>(std::floor(v.x))), y(static_cast<T>(std::floor(v.y))) {}

    constexpr Vector2intT operator+(const Vector2intT& v) const { return Vector2intT(T(x + v.x), T(y + v.y)); }
    constexpr Vector2intT operator-(const Vector2intT& v) const { return Vector2intT(T(x - v.x), T(y - v.y)); }
    constexpr bool operator==(const Vector2intT& v) const { return x == v.x && y == v.y; }
    constexpr bool operator!=(const Vector2intT& v) const { return !(*this == v); }
    constexpr bool operator<(const Vector2intT& v) const { return x < v.x || (x == v.x && y < v.y); }
    Vector2 toVector2() const { return Vector2(float(x), float(y)); }
};

using Vector2int16 = Vector2intT<int16>;
using Vector2int32 = Vector2intT<int32>;

} // namespace G3D
