#pragma once
// A quaternion x i + y j + z k + w; unit quaternions stand for rotations.

#include "Base/Matrix3.h"

namespace G3D {

class Quat {
public:
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 1.0f;

    // The identity rotation.
    constexpr Quat() = default;
    constexpr Quat(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
    // The unit quaternion of a rotation matrix (assumed orthonormal).
    explicit Quat(const Matrix3& m) {
        const float trace = m[0][0] + m[1][1] + m[2][2];
        if (trace > 0.0f) {
            const float s = 0.5f / std::sqrt(trace + 1.0f);
            w = 0.25f / s;
            x = (m[2][1] - m[1][2]) * s;
            y = (m[0][2] - m[2][0]) * s;
            z = (m[1][0] - m[0][1]) * s;
        } else if (m[0][0] > m[1][1] && m[0][0] > m[2][2]) {
            const float s = 2.0f * std::sqrt(1.0f + m[0][0] - m[1][1] - m[2][2]);
            w = (m[2][1] - m[1][2]) / s;
            x = 0.25f * s;
            y = (m[0][1] + m[1][0]) / s;
            z = (m[0][2] + m[2][0]) / s;
        } else if (m[1][1] > m[2][2]) {
            const float s = 2.0f * std::sqrt(1.0f + m[1][1] - m[0][0] - m[2][2]);
            w = (m[0][2] - m[2][0]) / s;
            x = (m[0][1] + m[1][0]) / s;
            y = 0.25f * s;
            z = (m[1][2] + m[2][1]) / s;
        } else {
            const float s = 2.0f * std::sqrt(1.0f + m[2][2] - m[0][0] - m[1][1]);
            w = (m[1][0] - m[0][1]) / s;
            x = (m[0][2] + m[2][0]) / s;
            y = (m[1][2] + m[2][1]) / s;
            z = 0.25f * s;
        }
        *this = unitize();
    }

    Quat operator+(const Quat& q) const { return Quat(x + q.x, y + q.y, z + q.z, w + q.w); }
    Quat operator*(float s) const { return Quat(x * s, y * s, z * s, w * s); }
    Quat operator-() const { return Quat(-x, -y, -z, -w); }
    float dot(const Quat& q) const { return x * q.x + y * q.y + z * q.z + w * q.w; }
    float magnitude() const { return std::sqrt(dot(*this)); }
    // The zero quaternion stays zero.
    Quat unitize() const {
        const float m = magnitude();
        return m > 0.0f ? *this * (1.0f / m) : *this;
    }

    // The rotation matrix of this (unit) quaternion.
    Matrix3 toRotationMatrix() const {
        return Matrix3(1 - 2 * (y * y + z * z), 2 * (x * y - w * z), 2 * (x * z + w * y), 2 * (x * y + w * z),
                       1 - 2 * (x * x + z * z), 2 * (y * z - w * x), 2 * (x * z - w * y), 2 * (y * z + w * x),
                       1 - 2 * (x * x + y * y));
    }

    // Spherical interpolation from this (t = 0) to q1 (t = 1) along the
    // shorter arc; below threshold radians apart, the normalised linear blend.
    Quat slerp(const Quat& q1, float t, float threshold = 0.05f) const {
        Quat other = q1;
        float c = dot(other);
        if (c < 0.0f) {
            other = -other;
            c = -c;
        }
        const float phi = std::acos(std::fmin(1.0f, c));
        if (phi < threshold)
            return (*this * (1.0f - t) + other * t).unitize();
        const float s = std::sin(phi);
        return (*this * std::sin((1.0f - t) * phi) + other * std::sin(t * phi)) * (1.0f / s);
    }
};

} // namespace G3D
