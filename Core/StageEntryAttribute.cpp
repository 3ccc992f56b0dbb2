#include "Core/StageEntryAttribute.h"

StageEntryAttribute::StageEntryAttribute(StageEntryAttributeType type)
    : d(std::make_unique<StageEntryAttributeData>()) {
    d->type = type;
}

StageEntryAttribute::StageEntryAttribute(const std::vector<bool>& values) : StageEntryAttribute(arrayConstructorType) {
    d->bools = values;
}

StageEntryAttribute::StageEntryAttribute(const std::vector<int>& values) : StageEntryAttribute(arrayConstructorType) {
    d->ints = values;
}

StageEntryAttribute::StageEntryAttribute(const std::vector<float>& values) : StageEntryAttribute(arrayConstructorType) {
    d->floats = values;
}

StageEntryAttribute::StageEntryAttribute(const std::vector<G3D::Vector2>& values)
    : StageEntryAttribute(arrayConstructorType) {
    d->vector2s = values;
}

StageEntryAttribute::StageEntryAttribute(const std::vector<G3D::Vector3>& values)
    : StageEntryAttribute(arrayConstructorType) {
    d->vector3s = values;
}

StageEntryAttribute::StageEntryAttribute(const std::vector<G3D::Vector4>& values)
    : StageEntryAttribute(arrayConstructorType) {
    d->vector4s = values;
}

StageEntryAttribute::StageEntryAttribute(const StageEntryAttribute& other)
    : d(std::make_unique<StageEntryAttributeData>(*other.d)) {}

StageEntryAttribute& StageEntryAttribute::operator=(const StageEntryAttribute& other) {
    *d = *other.d;
    return *this;
}

StageEntryAttribute::~StageEntryAttribute() = default;

bool StageEntryAttribute::streamOut(G3D::BinaryOutput&, std::string&) const { return false; }
bool StageEntryAttribute::streamIn(G3D::BinaryInput&, std::string&) { return false; }

StageEntryAttributeType StageEntryAttribute::type() const { return d->type; }
std::vector<bool>& StageEntryAttribute::asBool() { return d->bools; }
const std::vector<bool>& StageEntryAttribute::asBool() const { return d->bools; }
std::vector<int>& StageEntryAttribute::asInt() { return d->ints; }
const std::vector<int>& StageEntryAttribute::asInt() const { return d->ints; }
std::vector<float>& StageEntryAttribute::asFloat() { return d->floats; }
const std::vector<float>& StageEntryAttribute::asFloat() const { return d->floats; }
std::vector<G3D::Vector2>& StageEntryAttribute::asVector2() { return d->vector2s; }
const std::vector<G3D::Vector2>& StageEntryAttribute::asVector2() const { return d->vector2s; }
std::vector<G3D::Vector3>& StageEntryAttribute::asVector3() { return d->vector3s; }
const std::vector<G3D::Vector3>& StageEntryAttribute::asVector3() const { return d->vector3s; }
std::vector<G3D::Vector4>& StageEntryAttribute::asVector4() { return d->vector4s; }
const std::vector<G3D::Vector4>& StageEntryAttribute::asVector4() const { return d->vector4s; }
