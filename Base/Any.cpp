#include "Base/Any.h"

#include "Base/StringUtils.h"

namespace G3D {

namespace {

const char* typeName(Any::Type type) {
    switch (type) {
    case Any::NIL: return "nil";
    case Any::NUMBER: return "number";
    case Any::ARRAY: return "array";
    }
    return "unknown";
}

} // namespace

Any::Any(double number) : m_type(NUMBER), m_number(number) {}

Any::Any(Type type, const std::string& name) : m_type(type), m_name(name) {}

void Any::append(const Any& value) {
    verifyType(ARRAY);
    m_elements.push_back(value);
}

const Any& Any::operator[](int i) const {
    verifyType(ARRAY);
    verify(i >= 0 && i < size(), format("Index %d out of bounds for an array of %d elements", i, size()));
    return m_elements[static_cast<size_t>(i)];
}

double Any::number() const {
    verifyType(NUMBER);
    return m_number;
}

void Any::verify(bool condition, const std::string& message) const {
    if (!condition)
        throw ParseError(message);
}

void Any::verifyType(Type type) const {
    verify(m_type == type, format("Expected a value of type %s, found %s", typeName(type), typeName(m_type)));
}

void Any::verifyNameBeginsWith(const std::string& prefix) const {
    verify(beginsWith(m_name, prefix), "Name must begin with " + prefix);
}

void Any::verifySize(int expected) const {
    verify(size() == expected, format("Expected %d elements, found %d", expected, size()));
}

} // namespace G3D
