#pragma once
// The stage attribute record: the transform and attributes of one stage
// entry, in the engine's little-endian binary stream, as the Edit menu puts
// it on the clipboard under kMime and as the attribute paste writes the
// values it replaced.
//
//   UInt32 attribute count
//   per attribute: String key, String value type, the value:
//     "bool" UInt8, "int" Int32, "float" Float32, "string" String,
//     "vector2" two Float32, "vector3" three Float32
//   "material-stream": type "string", then the material uuid (String) and a
//     whole StageMaterial stream
//
// A key known for the target's kind is read as its own type says; any other
// key is read by its value type and kept as unknown. A value type none of
// the six ends the record there: what came before stays.
//
// The clipboard is outside input. The reader reads the whole record before
// anything is applied and refuses all of it when the count is beyond what
// the bytes can hold, a value or string runs past the end, a material
// stream is refused, or bytes follow the last attribute.

#include "Base/Vector2.h"
#include "Base/Vector3.h"
#include "Core/StageEntry.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace G3D {
class BinaryOutput;
}
class StageMaterial;

namespace StageAttributesRecord {

inline constexpr const char* kMime = "application/x-quarvel-stage-attibutes";
inline constexpr const char* kMaterialStreamKey = "material-stream";
inline constexpr const char* kUnknownKey = "unknown";
// Far more than the attributes of any entry; a larger count is not ours.
inline constexpr uint32_t kMaxAttributes = 4096;
// The smallest attribute: an empty key and an empty type, each a NUL.
inline constexpr uint64_t kMinAttributeBytes = 2;

enum class ValueType { Bool, Int, Float, String, Vector2, Vector3 };

struct Value {
    bool b = false;
    int32_t i = 0;
    float f = 0.0f;
    std::string s;
    G3D::Vector2 v2;
    G3D::Vector3 v3;
};

struct Attribute {
    std::string key;
    // As read; for a known key the key's own type is in type.
    std::string typeName;
    ValueType type = ValueType::Bool;
    // Known for the kind the record was read for.
    bool known = false;
    Value value;
    // "material-stream" only: value.s is the uuid read before it.
    std::shared_ptr<StageMaterial> material;
};

struct Contents {
    uint32_t count = 0;
    std::vector<Attribute> attributes;
    // Set when a value type none of the six ended the record.
    bool stopped = false;
    std::string stopKey;
    std::string stopType;
};

// The type name and back; false for a name none of the six.
const char* typeName(ValueType type);
bool typeFromName(const std::string& name, ValueType& type);

// The type of a key for an entry of that kind: the keys of every entry,
// then those of the kind. False for a key the kind does not have
// ("material-stream" is handled by the reader itself).
bool keyType(const std::string& key, StageEntryType kind, ValueType& type);

// Reads the whole record for a target of that kind. False, with contents
// emptied and the reason in error, when the record is refused.
bool read(const uint8_t* data, size_t length, StageEntryType kind, Contents& contents, std::string& error);

// One attribute, as read writes it.
void writeValue(G3D::BinaryOutput& output, const std::string& key, ValueType type, const Value& value);

} // namespace StageAttributesRecord
