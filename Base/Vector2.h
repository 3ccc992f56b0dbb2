#pragma once
// A 2-D float vector.

#include <cmath>
#include <string>

namespace G3D {

class Vector2 {
public:
    float x = 0.0f;
    float y = 0.0f;

    constexpr Vector2() = default;
    constexpr Vector2(float x_, float y_) : x(x_), y(y_) {}

    static constexpr Vector2 zero() { return Vector2(0, 0); }
    static constexpr Vector2 one() { return Vector2(1, 1); }
    static constexpr Vector2 unitX() { return Vector2(1, 0); }
    static constexpr Vector2 unitY() { return Vector2(0, 1); }
    static Vector2 inf() { return Vector2(INFINITY, INFINITY); }

    float& operator[](int i) { return i == 0 ? x : y; }
    float operator[](int i) const { return i == 0 ? x : y; }

    constexpr Vector2 operator+(const Vector2& v) const { return Vector2(x + v.x, y + v.y); }
    constexpr Vector2 operator-(const Vector2& v) const { return Vector2(x - v.x, y - v.y); }
    constexpr Vector2 operator*(const Vector2& v) const { return Vector2(x * v.x, y * v.y); }
    constexpr Vector2 operator/(const Vector2& v) const { return Vector2(x / v.x, y / v.y); }
    constexpr Vector2 operator*(float s) const { return Vector2(x * s, y * s); }
    constexpr Vector2 operator/(float s) const { return Vector2(x / s, y / s); }
    constexpr Vector2 operator-() const { return Vector2(-x, -y); }
    Vector2& operator+=(const Vector2& v) {
        x += v.x;
        y += v.y;
        return *this;
    }
    Vector2& operator-=(const Vector2& v) {
        x -= v.x;
        y -= v.y;
        return *this;
    }
    Vector2& operator*=(float s) {
        x *= s;
        y *= s;
        return *this;
    }
    Vector2& operator/=(float s) {
        x /= s;
        y /= s;
        return *this;
    }
    constexpr bool operator==(const Vector2& v) const { return x == v.x && y == v.y; }
    constexpr bool operator!=(const Vector2& v) const { return !(*this == v); }

    float dot(const Vector2& v) const { return x * v.x + y * v.y; }
    float squaredLength() const { return x * x + y * y; }
    float length() const { return std::sqrt(squaredLength()); }
    bool isZero() const { return x == 0.0f && y == 0.0f; }
    bool isFinite() const { return std::isfinite(x) && std::isfinite(y); }

    // The unit vector in this direction; the zero vector gives the zero vector.
    Vector2 direction() const {
        const float l = length();
        return l > 0.0f ? *this / l : Vector2();
    }
    Vector2 directionOrZero() const { return direction(); }
    Vector2 fastDirection() const { return direction(); }
    Vector2 unit() const { return direction(); }

    Vector2 lerp(const Vector2& v, float a) const { return *this + (v - *this) * a; }
    Vector2 min(const Vector2& v) const { return Vector2(std::fmin(x, v.x), std::fmin(y, v.y)); }
    Vector2 max(const Vector2& v) const { return Vector2(std::fmax(x, v.x), std::fmax(y, v.y)); }
    Vector2 abs() const { return Vector2(std::fabs(x), std::fabs(y)); }

    // The angle of the vector against +x, in radians, from -pi to pi.
    float angle() const { return std::atan2(y, x); }
    // The unit vector at angle radians from +x.
    static Vector2 normalFromAngle(float angle) { return Vector2(std::cos(angle), std::sin(angle)); }

    std::string toString() const;
};

inline Vector2 operator*(float s, const Vector2& v) { return v * s; }

} // namespace G3D
