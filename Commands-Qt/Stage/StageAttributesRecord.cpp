/*
 * Turns a block of clipboard bytes into a list of typed attributes, and writes single attributes
 * in the same layout. Key tables decide how a value is read: a key the target's kind knows uses
 * the table's type, and another key falls back on the type name stored beside it. Reading fills a
 * Contents object and applies nothing to a stage entry, so a caller sees either a usable result or
 * an emptied one with a reason. The type names used for writing and for recognizing are the same
 * strings.
 */
#include "Commands-Qt/Stage/StageAttributesRecord.h"

#include "Base/BinaryInput.h"
#include "Base/BinaryOutput.h"
#include "Core/StageMaterial.h"

#include <cstring>

namespace StageAttributesRecord {

namespace {

struct KeyType {
    const char* key;
    ValueType type;
};

// Keys valid for each kind, cameras and lights included. The type given here sets how many bytes
// the reader consumes, so a wrong one would shift everything after that value.
constexpr KeyType kEveryEntry[] = {
    {"visibility", ValueType::Bool},
    {"locked", ValueType::Bool},
    {"scalePivotPoint", ValueType::Vector3},
    {"scale", ValueType::Vector3},
    {"scalePivotTranslation", ValueType::Vector3},
    {"rotationPivotPoint", ValueType::Vector3},
    {"rotationOrder", ValueType::Int},
    {"rotation", ValueType::Vector3},
    {"rotationPivotTranslation", ValueType::Vector3},
    {"translation", ValueType::Vector3},
};
constexpr KeyType kModel[] = {
    {"material", ValueType::String},          {"reference", ValueType::Bool},
    {"referenceLibrary", ValueType::String},  {"referenceFilename", ValueType::String},
    {"exportObjectLabel", ValueType::String}, {"exportFilePath", ValueType::String},
};
constexpr KeyType kCamera[] = {
    {"cameraDisplayScale", ValueType::Float},
    {"cameraType", ValueType::Int},
    {"cameraRenderMode", ValueType::Int},
    {"cameraOrthographicWidth", ValueType::Float},
    {"cameraLookAtPos", ValueType::Vector3},
    {"cameraFocalLength", ValueType::Float},
    {"cameraAperture", ValueType::Vector2},
    {"cameraLight", ValueType::Bool},
    {"cameraNearClip", ValueType::Float},
    {"cameraFarClip", ValueType::Float},
};
constexpr KeyType kLight[] = {
    {"lightDisplaySize", ValueType::Float},
    {"lightActive", ValueType::Bool},
    {"lightType", ValueType::Int},
    {"lightSquare", ValueType::Bool},
    {"lightIntensity", ValueType::Float},
    {"lightColor", ValueType::Vector3},
    {"lightAngle", ValueType::Float},
    {"lightPenumbra", ValueType::Float},
    {"lightAttenuation", ValueType::Vector3},
    {"lightShadow", ValueType::Bool},
    {"lightShadowResolution", ValueType::Int},
    {"lightShadowNearClip", ValueType::Float},
    {"lightShadowFarClip", ValueType::Float},
};
constexpr KeyType kDecal[] = {
    {"decalMaterial", ValueType::String},
    {"decalUvOffsetStart", ValueType::Vector2},
    {"decalUvOffsetEnd", ValueType::Vector2},
};
constexpr KeyType kNull[] = {
    {"nullType", ValueType::Int},
    {"nullDisplaySize", ValueType::Float},
};

// The array size is deduced, so a table can grow without a count to maintain. type is written only
// on a match, and the caller's value survives a miss.
template <size_t N>
bool find(const KeyType (&table)[N], const std::string& key, ValueType& type)
{
    for (const KeyType& entry : table) {
        if (key == entry.key) {
            type = entry.type;
            return true;
        }
    }
    return false;
}

// Fills just the member that belongs to type and leaves the others at their defaults. Running out
// of bytes throws EndOfData, which read catches.
Value readValue(G3D::BinaryInput& input, ValueType type)
{
    Value value;
    switch (type) {
    case ValueType::Bool:
        value.b = input.readBool8();
        break;
    case ValueType::Int:
        value.i = input.readInt32();
        break;
    case ValueType::Float:
        value.f = input.readFloat32();
        break;
    case ValueType::String:
        value.s = input.readString();
        break;
    case ValueType::Vector2:
        value.v2 = input.readVector2();
        break;
    case ValueType::Vector3:
        value.v3 = input.readVector3();
        break;
    }
    return value;
}

// Returns false so that a caller can refuse the record in one statement. Emptying contents keeps
// attributes read before the damage from being used.
bool fail(Contents& contents, std::string& error, const std::string& why)
{
    contents = Contents();
    error = "The stage attributes on the clipboard are damaged: " + why;
    return false;
}

} // namespace

const char* typeName(ValueType type)
{
    switch (type) {
    case ValueType::Bool:
        return "bool";
    case ValueType::Int:
        return "int";
    case ValueType::Float:
        return "float";
    case ValueType::String:
        return "string";
    case ValueType::Vector2:
        return "vector2";
    case ValueType::Vector3:
        return "vector3";
    }
    // Reached only with a value outside the enumeration.
    return "";
}

// Compares with the output of typeName, so each spelling exists once. The match is exact: "Bool"
// is not "bool".
bool typeFromName(const std::string& name, ValueType& type)
{
    for (ValueType candidate : {ValueType::Bool, ValueType::Int, ValueType::Float, ValueType::String,
                                ValueType::Vector2, ValueType::Vector3}) {
        if (name == typeName(candidate)) {
            type = candidate;
            return true;
        }
    }
    return false;
}

// The shared table is searched first, so a shared key has the same type whatever the kind. A kind
// without a table of its own has the shared keys only.
bool keyType(const std::string& key, StageEntryType kind, ValueType& type)
{
    if (find(kEveryEntry, key, type))
        return true;
    switch (kind) {
    case StageEntryTypeModel:
        return find(kModel, key, type);
    case StageEntryTypeCamera:
        return find(kCamera, key, type);
    case StageEntryTypeLight:
        return find(kLight, key, type);
    case StageEntryTypeDecal:
        return find(kDecal, key, type);
    case StageEntryTypeNull:
        return find(kNull, key, type);
    default:
        return false;
    }
}

bool read(const uint8_t* data, size_t length, StageEntryType kind, Contents& contents, std::string& error)
{
    contents = Contents();
    error.clear();
    if (!data || length == 0)
        return fail(contents, error, "they are empty.");
    G3D::BinaryInput input(data, static_cast<G3D::int64>(length), G3D::G3D_LITTLE_ENDIAN, false, false);
    try {
        const G3D::uint32 count = input.readUInt32();
        // The check comes before the loop, so a false count costs no work. With 12 bytes in all, 8
        // remain after the count: 4 attributes pass (4 * 2 = 8), 5 are refused (10 > 8). A count
        // that passes can still be too high, because real attributes are longer; the reads then
        // run out and the catch below refuses the record.
        if (count > kMaxAttributes || uint64_t(count) * kMinAttributeBytes > uint64_t(input.remaining()))
            return fail(contents, error, "they announce more attributes than they hold.");
        contents.count = count;
        for (G3D::uint32 k = 0; k < count; ++k) {
            Attribute attribute;
            attribute.key = input.readString();
            attribute.typeName = input.readString();
            // Has to be tested before the type name. The key is in no table and its type is
            // "string", so the last resort below would read the uuid alone and take the material's
            // bytes for the next attribute.
            if (attribute.key == kMaterialStreamKey) {
                attribute.known = true;
                attribute.type = ValueType::String;
                attribute.value.s = input.readString();
                auto material = std::make_shared<StageMaterial>("");
                std::string materialErrors;
                if (!material->streamIn(input, materialErrors))
                    return fail(contents, error, "a material can not be read.\n" + materialErrors);
                attribute.material = material;
            } else if (keyType(attribute.key, kind, attribute.type)) {
                // The stored type name has no say for a known key: "visibility" labelled "int" is
                // still read as one byte.
                attribute.known = true;
                attribute.value = readValue(input, attribute.type);
            } else if (typeFromName(attribute.typeName, attribute.type)) {
                // known stays false, but the value must be read all the same to reach the next
                // attribute.
                attribute.value = readValue(input, attribute.type);
            } else {
                // Nothing tells how long the value is: the record ends here.
                contents.stopped = true;
                // This counts as success. contents.count keeps the announced number and may exceed
                // the attributes kept: when the third of five has a foreign type, count is 5 and
                // two attributes are there. The test for left-over bytes is not reached.
                contents.stopKey = attribute.key;
                contents.stopType = attribute.typeName;
                return true;
            }
            contents.attributes.push_back(std::move(attribute));
        }
        // Here each announced attribute has been read, so bytes left over mean that the count and
        // the data disagree.
        if (input.hasMore())
            return fail(contents, error, "bytes follow the last attribute.");
        return true;
    } catch (const G3D::BinaryInput::EndOfData&) {
        // Any read above may end up here, even after several good attributes; fail drops those
        // too.
        return fail(contents, error, "they end too early.");
    }
}

// Writes in the order read expects: key, type name, value. No attribute count is written, and no
// material stream follows, so both are up to the caller.
void writeValue(G3D::BinaryOutput& output, const std::string& key, ValueType type, const Value& value)
{
    output.writeString(key);
    output.writeString(typeName(type));
    switch (type) {
    case ValueType::Bool:
        output.writeBool8(value.b);
        break;
    case ValueType::Int:
        output.writeInt32(value.i);
        break;
    case ValueType::Float:
        output.writeFloat32(value.f);
        break;
    case ValueType::String:
        output.writeString(value.s);
        break;
    case ValueType::Vector2:
        output.writeVector2(value.v2);
        break;
    case ValueType::Vector3:
        output.writeVector3(value.v3);
        break;
    }
}

} // namespace StageAttributesRecord
