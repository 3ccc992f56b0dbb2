#include "Base/AnyTableReader.h"

#include "Base/Color3.h"
#include "Base/CoordinateFrame.h"
#include "Base/Vector2.h"
#include "Base/Vector3.h"

#include <cmath>
#include <limits>

namespace G3D {

namespace {

// The numbers of an array named name with count elements.
void numbers(const Any& value, const char* name, int count, float* out) {
    value.verifyType(Any::ARRAY);
    value.verify(value.name() == name, std::string("Expected ") + name + "(...), found " +
                                           (value.name().empty() ? std::string("an unnamed array") : value.name()));
    value.verifySize(count);
    for (int i = 0; i < count; ++i)
        out[i] = static_cast<float>(value[i].number());
}

} // namespace

AnyTableReader::AnyTableReader(const Any& table) : m_table(table) { table.verifyType(Any::TABLE); }

void AnyTableReader::read(const Any& value, bool& out) { out = value.boolean(); }

void AnyTableReader::read(const Any& value, int& out) {
    const double n = value.number();
    value.verify(std::isfinite(n) && n == std::floor(n) && n >= double(std::numeric_limits<int>::min()) &&
                     n <= double(std::numeric_limits<int>::max()),
                 "Expected an integer");
    out = static_cast<int>(n);
}

void AnyTableReader::read(const Any& value, float& out) { out = static_cast<float>(value.number()); }

void AnyTableReader::read(const Any& value, double& out) { out = value.number(); }

void AnyTableReader::read(const Any& value, std::string& out) { out = value.string(); }

void AnyTableReader::read(const Any& value, Vector2& out) {
    float v[2];
    numbers(value, "Vector2", 2, v);
    out = Vector2(v[0], v[1]);
}

void AnyTableReader::read(const Any& value, Vector3& out) {
    float v[3];
    numbers(value, "Vector3", 3, v);
    out = Vector3(v[0], v[1], v[2]);
}

void AnyTableReader::read(const Any& value, Color3& out) {
    float v[3];
    numbers(value, "Color3", 3, v);
    out = Color3(v[0], v[1], v[2]);
}

void AnyTableReader::read(const Any& value, CoordinateFrame& out) {
    value.verifyType(Any::ARRAY);
    value.verify(value.name() == "CFrame", "Expected CFrame(...)");
    value.verifySize(2);
    float m[9];
    numbers(value[0], "Matrix3", 9, m);
    Vector3 t;
    read(value[1], t);
    out = CoordinateFrame(Matrix3(m[0], m[1], m[2], m[3], m[4], m[5], m[6], m[7], m[8]), t);
}

Any AnyTableReader::toAny(const Vector2& v) {
    Any any(Any::ARRAY, "Vector2");
    any.append(v.x);
    any.append(v.y);
    return any;
}

Any AnyTableReader::toAny(const Vector3& v) {
    Any any(Any::ARRAY, "Vector3");
    any.append(v.x);
    any.append(v.y);
    any.append(v.z);
    return any;
}

Any AnyTableReader::toAny(const Color3& c) {
    Any any(Any::ARRAY, "Color3");
    any.append(c.r);
    any.append(c.g);
    any.append(c.b);
    return any;
}

Any AnyTableReader::toAny(const CoordinateFrame& frame) {
    Any rotation(Any::ARRAY, "Matrix3");
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            rotation.append(frame.rotation[r][c]);
    Any any(Any::ARRAY, "CFrame");
    any.append(rotation);
    any.append(toAny(frame.translation));
    return any;
}

} // namespace G3D
