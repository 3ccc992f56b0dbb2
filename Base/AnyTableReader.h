#pragma once
// Reads the keys of an Any table into typed values. get is for keys that
// must be there; getIfPresent leaves the value as it was when the key is
// absent. A key of the wrong type, or a missing required key, raises
// Any::ParseError with the source and line of the table (or of the value).
//
// Typed forms in the text: a Vector2 as "Vector2(x, y)", a Vector3 as
// "Vector3(x, y, z)", a Color3 as "Color3(r, g, b)", a CoordinateFrame as
// "CFrame(Matrix3(9 numbers, row by row), Vector3(x, y, z))"; integers are
// numbers with no fraction; the toAny functions write the same forms.

#include "Base/Any.h"

#include <string>

namespace G3D {

class Color3;
class CoordinateFrame;
class Vector2;
class Vector3;

class AnyTableReader {
public:
    // Raises Any::ParseError when the value is no table.
    explicit AnyTableReader(const Any& table);

    const Any& any() const { return m_table; }

    template <class T>
    void get(const std::string& key, T& out) const {
        read(m_table[key], out);
    }
    template <class T>
    bool getIfPresent(const std::string& key, T& out) const {
        if (!m_table.containsKey(key))
            return false;
        read(m_table[key], out);
        return true;
    }

    static void read(const Any& value, bool& out);
    static void read(const Any& value, int& out);
    static void read(const Any& value, float& out);
    static void read(const Any& value, double& out);
    static void read(const Any& value, std::string& out);
    static void read(const Any& value, Vector2& out);
    static void read(const Any& value, Vector3& out);
    static void read(const Any& value, Color3& out);
    static void read(const Any& value, CoordinateFrame& out);
    static void read(const Any& value, Any& out) { out = value; }

    static Any toAny(const Vector2& v);
    static Any toAny(const Vector3& v);
    static Any toAny(const Color3& c);
    static Any toAny(const CoordinateFrame& frame);

private:
    const Any& m_table;
};

} // namespace G3D
