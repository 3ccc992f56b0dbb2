#pragma once
// Reads a Photoshop descriptor (a named object of keyed, typed values that may
// nest further descriptors and lists) from a byte stream into a tree, and
// prints such a tree as indented text for the diagnostic log.
//
// readDescriptor is the boundary: it catches every failure of the stream and
// reports it in the error text. The value readers below it are its building
// blocks and throw G3D::BinaryInput::EndOfData when the data runs out; call
// them directly only on a stream known to hold the value.

#include "Base/Platform.h"

#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

namespace G3D {
class BinaryInput;
}

class PSDLayerText {
public:
    struct PSDDescriptor;
    struct PSDValue;

    struct PSDEnum {
        std::string type;  // the enumeration's type id
        std::string value; // the enumerator
    };

    struct PSDUnitFloat {
        std::string unit; // a four-character unit code such as "#Pxl"
        double value = 0.0;
    };

    // The buffer is shared by the value and its copies and freed with the last.
    struct PSDBytes {
        G3D::uint64 size = 0;
        std::shared_ptr<const std::vector<G3D::uint8>> bytes;
    };

    using PSDList = std::vector<PSDValue>;

    // The alternative's position is part of the interface (index() 0 to 9).
    using PSDValueVariant = std::variant<std::monostate, std::string, G3D::int32, double, bool, PSDEnum, PSDUnitFloat,
                                         PSDBytes, std::shared_ptr<PSDList>, std::shared_ptr<PSDDescriptor>>;

    struct PSDValue : PSDValueVariant {
        using PSDValueVariant::PSDValueVariant;
        PSDValue() = default;
    };

    struct PSDDescriptor {
        std::string name;
        std::string classId;
        std::map<std::string, PSDValue> items; // a repeated key keeps its first value
    };

    class PrettyPrinter {
    public:
        std::ostringstream& print(const PSDDescriptor& descriptor);
        void printValue(const PSDValue& value);

        std::ostringstream stream;
        int indent = 0;

    private:
        void writeIndent();
    };

    // Type keys of the values of a descriptor.
    static inline const std::string typeText = "TEXT";
    static inline const std::string typeLong = "long";
    static inline const std::string typeDouble = "doub";
    static inline const std::string typeBool = "bool";
    static inline const std::string typeEnum = "enum";
    static inline const std::string typeUnitFloat = "UntF";
    static inline const std::string typeRawData = "tdta";
    static inline const std::string typeObject = "Objc";

    // Null on failure, with one "Exception in readDescriptor: " line per open
    // descriptor level appended to errors. Each value read and each
    // descriptor's text form go to log when one is given.
    static std::shared_ptr<PSDDescriptor> readDescriptor(G3D::BinaryInput& input, std::string& errors,
                                                         std::ostream* log = nullptr);
    // key only names the value in the diagnostic line.
    static PSDValue readOSTypeValue(G3D::BinaryInput& input, const std::string& typeKey, const std::string& key,
                                    std::string& errors, std::ostream* log = nullptr);
    static std::string readUnicodeString(G3D::BinaryInput& input);
    static PSDValue readEnum(G3D::BinaryInput& input);
    static PSDValue readUnitFloat(G3D::BinaryInput& input);
    static PSDValue readBytes(G3D::BinaryInput& input);
    static PSDValue readList(G3D::BinaryInput& input, std::string& errors, std::ostream* log = nullptr);
    // Holds a null descriptor when the nested read failed.
    static PSDValue readObject(G3D::BinaryInput& input, std::string& errors, std::ostream* log = nullptr);
    // A uint32 count of 16-bit units, each kept as its low byte (zeros included).
    static void readString16(G3D::BinaryInput& input, std::string& out);

    // Nesting of lists and objects beyond this fails the read: each level costs
    // only a few bytes, so a hostile file could otherwise exhaust the stack.
    static constexpr int maxNesting = 64;
};
