#pragma once
// A 3-D float vector.

#include <cmath>
#include <cstddef>
#include <string>

namespace G3D {

class Vector2;

class Vector3 {
public:
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    constexpr Vector3() = default;
    constexpr Vector3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}

    static constexpr Vector3 zero() { return Vector3(0, 0, 0); }
    static constexpr Vector3 one() { return Vector3(1, 1, 1); }
    static constexpr Vector3 unitX() { return Vector3(1, 0, 0); }
    static constexpr Vector3 unitY() { return Vector3(0, 1, 0); }
    static constexpr Vector3 unitZ() { return Vector3(0, 0, 1); }
    static Vector3 inf() { return Vector3(INFINITY, INFINITY, INFINITY); }

    float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }
    float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }

    constexpr Vector3 operator+(const Vector3& v) const { return Vector3(x + v.x, y + v.y, z + v.z); }
    constexpr Vector3 operator-(const Vector3& v) const { return Vector3(x - v.x, y - v.y, z - v.z); }
    constexpr Vector3 operator*(const Vector3& v) const { return Vector3(x * v.x, y * v.y, z * v.z); }
    constexpr Vector3 operator/(const Vector3& v) const { return Vector3(x / v.x, y / v.y, z / v.z); }
    constexpr Vector3 operator*(float s) const { return Vector3(x * s, y * s, z * s); }
    constexpr Vector3 operator/(float s) const { return Vector3(x / s, y / s, z / s); }
    constexpr Vector3 operator-() const { return Vector3(-x, -y, -z); }
    Vector3& operator+=(const Vector3& v) {
        x += v.x;
        y += v.y;
        z += v.z;
        return *this;
    }
    Vector3& operator-=(const Vector3& v) {
        x -= v.x;
        y -= v.y;
        z -= v.z;
        return *this;
    }
    Vector3& operator*=(float s) {
        x *= s;
        y *= s;
        z *= s;
        return *this;
    }
    Vector3& operator/=(float s) {
        x /= s;
        y /= s;
        z /= s;
        return *this;
    }
    constexpr bool operator==(const Vector3& v) const { return x == v.x && y == v.y && z == v.z; }
    constexpr bool operator!=(const Vector3& v) const { return !(*this == v); }

    float dot(const Vector3& v) const { return x * v.x + y * v.y + z * v.z; }
    Vector3 cross(const Vector3& v) const { return Vector3(y * v.z - z * v.y, z * v.x - x * v.z, x * v.y - y * v.x); }
    float squaredLength() const { return x * x + y * y + z * z; }
    float length() const { return std::sqrt(squaredLength()); }
    float magnitude() const { return length(); }
    bool isZero() const { return x == 0.0f && y == 0.0f && z == 0.0f; }
    bool isFinite() const { return std::isfinite(x) && std::isfinite(y) && std::isfinite(z); }

    // The unit vector in this direction; the zero vector (or one too short to
    // normalise) gives the zero vector, never NaN.
    Vector3 direction() const {
        const float l = length();
        return l > 0.0f ? *this / l : Vector3();
    }
    Vector3 directionOrZero() const { return direction(); }
    Vector3 unit() const { return direction(); }

    // The angle between the two vectors in radians, 0 to pi; 0 when either is zero.
    float angle(const Vector3& v) const;
    Vector3 lerp(const Vector3& v, float a) const { return *this + (v - *this) * a; }
    Vector3 min(const Vector3& v) const { return Vector3(std::fmin(x, v.x), std::fmin(y, v.y), std::fmin(z, v.z)); }
    Vector3 max(const Vector3& v) const { return Vector3(std::fmax(x, v.x), std::fmax(y, v.y), std::fmax(z, v.z)); }
    Vector3 abs() const { return Vector3(std::fabs(x), std::fabs(y), std::fabs(z)); }
    Vector2 xy() const;
    size_t hashCode() const;

    std::string toString() const;
};

inline Vector3 operator*(float s, const Vector3& v) { return v * s; }

} // namespace G3D
