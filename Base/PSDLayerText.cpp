/*
 * Turns descriptor bytes into a tree by recursion and prints such a tree as text. A descriptor
 * reads its items in turn, readValueAt picks a reader by the type key, and lists and objects lead
 * back into the same functions at a greater depth. The public functions that can nest start this
 * at depth 0. They share one BinaryInput whose position runs on from reader to reader, so fields
 * must be read in their stored order, and one error string that is only appended to.
 */
#include "Base/PSDLayerText.h"

#include "Base/BinaryInput.h"

#include <bit>
#include <ostream>
#include <stdexcept>

namespace {

using G3D::BinaryInput;
using PSDValue = PSDLayerText::PSDValue;
using PSDDescriptor = PSDLayerText::PSDDescriptor;

// Type keys of the descriptor's values that only text layers use.
const std::string typeList = "VlLs";
// The trailing space belongs to the key: readCode cuts at a zero byte but leaves spaces, and keys
// must match exactly.
const std::string typeObjectAlt = "obj ";
const std::string typeGlobalObject = "GlbO";

// An item count above this is taken as no items.
constexpr G3D::uint32 maxItemCount = 2147483647u;

// A four-byte code, ending at its first zero byte.
std::string readCode(BinaryInput& input) {
    // All four bytes are read even when the code is shorter, so the next field starts in the right
    // place: "ab", zero, "c" gives "ab".
    std::string code = input.readFixedLengthString(4);
    const size_t zero = code.find('\0');
    if (zero != std::string::npos)
        code.resize(zero);
    return code;
}

// A uint32 length and that many bytes kept whole, or a four-byte code when
// the length is 0.
std::string readLengthOrCode(BinaryInput& input) {
    // A length of 5 takes 4 + 5 bytes; a length of 0 takes 4 + 4, the second four being the code.
    // Unlike a code, text with a length isn't cut at a zero byte.
    const G3D::uint32 length = input.readUInt32();
    if (length == 0)
        return readCode(input);
    return input.readFixedLengthString(length);
}

// Depth 64 passes and 65 throws. Each function that recurses must come through here before it
// reads, or the limit has a gap.
void checkNesting(int depth) {
    if (depth > PSDLayerText::maxNesting)
        throw std::runtime_error("descriptor nesting deeper than " + std::to_string(PSDLayerText::maxNesting) +
                                 " levels");
}

// Declared ahead because the readers call each other in a circle: descriptor, value, list or
// object, descriptor.
std::shared_ptr<PSDDescriptor> readDescriptorAt(BinaryInput& input, std::string& errors, std::ostream* log, int depth);
PSDValue readValueAt(BinaryInput& input, const std::string& typeKey, const std::string& key, std::string& errors,
                     std::ostream* log, int depth);

// Elements carry a type key but no name, so a fixed label stands in for the log. In a descriptor
// at depth 0, a list is checked at 0, its elements are read at 1, and an object among them opens
// its descriptor at 2: a list of objects uses up two levels. A throw here ends the enclosing
// descriptor, not just the list.
PSDValue readListAt(BinaryInput& input, std::string& errors, std::ostream* log, int depth) {
    checkNesting(depth);
    const G3D::uint32 count = input.readUInt32();
    // No reserve from the count: every element costs at least its type key,
    // so the end of the data stops a lying count before memory does.
    auto list = std::make_shared<PSDLayerText::PSDList>();
    for (G3D::uint32 i = 0; i < count; ++i) {
        const std::string elementType = readCode(input);
        list->push_back(readValueAt(input, elementType, "'readList'", errors, log, depth + 1));
    }
    return PSDValue(std::move(list));
}

PSDValue readObjectAt(BinaryInput& input, std::string& errors, std::ostream* log, int depth) {
    return PSDValue(readDescriptorAt(input, errors, log, depth + 1));
}

PSDValue readValueAt(BinaryInput& input, const std::string& typeKey, const std::string& key, std::string& errors,
                     std::ostream* log, int depth) {
    if (log)
        *log << "readOSTypeValue " << typeKey << " " << key << "\n";
    if (typeKey == PSDLayerText::typeText)
        return PSDValue(PSDLayerText::readUnicodeString(input));
    // The 32 bits are taken as signed, so 0xFFFFFFFF becomes -1.
    if (typeKey == PSDLayerText::typeLong)
        return PSDValue(static_cast<G3D::int32>(input.readUInt32()));
    if (typeKey == PSDLayerText::typeDouble)
        return PSDValue(std::bit_cast<double>(input.readUInt64()));
    if (typeKey == PSDLayerText::typeBool) {
        input.prepareToRead(1);
        return PSDValue(input.readUInt8() != 0);
    }
    if (typeKey == PSDLayerText::typeEnum)
        return PSDLayerText::readEnum(input);
    if (typeKey == PSDLayerText::typeUnitFloat)
        return PSDLayerText::readUnitFloat(input);
    if (typeKey == PSDLayerText::typeRawData)
        return PSDLayerText::readBytes(input);
    if (typeKey == typeList)
        return readListAt(input, errors, log, depth);
    if (typeKey == PSDLayerText::typeObject || typeKey == typeObjectAlt || typeKey == typeGlobalObject)
        return readObjectAt(input, errors, log, depth);
    // The format gives no length for an unknown value, so nothing can be
    // skipped: the reads that follow start inside its bytes.
    errors += "Unsupported OSType: " + typeKey + "\n";
    // The empty value has index 0. It is still stored under its key and prints as null.
    return PSDValue();
}

// A failure ends only this level: the partly filled descriptor is released, null is returned, and
// an enclosing descriptor stores that null and goes on to its next item. The input isn't moved
// back, so that item is read from where the failed read stopped.
std::shared_ptr<PSDDescriptor> readDescriptorAt(BinaryInput& input, std::string& errors, std::ostream* log, int depth) {
    try {
        checkNesting(depth);
        auto descriptor = std::make_shared<PSDDescriptor>();
        descriptor->name = PSDLayerText::readUnicodeString(input);
        descriptor->classId = readLengthOrCode(input);
        G3D::uint32 count = input.readUInt32();
        // 2147483647 is still accepted as a count; 2147483648, the first with the top bit set,
        // becomes 0.
        if (count > maxItemCount)
            count = 0;
        for (G3D::uint32 i = 0; i < count; ++i) {
            const std::string key = readLengthOrCode(input);
            const std::string typeKey = readCode(input);
            PSDValue value = readValueAt(input, typeKey, key, errors, log, depth);
            // The value has been read before emplace can turn down a repeated key, so the input
            // stays in step with the items.
            descriptor->items.emplace(key, std::move(value));
        }
        // A nested descriptor is logged when it is finished and again inside the text of each
        // descriptor around it.
        if (log) {
            PSDLayerText::PrettyPrinter printer;
            *log << printer.print(*descriptor).str() << "\n";
        }
        return descriptor;
    } catch (const std::exception& e) {
        errors += std::string("Exception in readDescriptor: ") + e.what() + "\n";
        return nullptr;
    }
}

} // namespace

std::shared_ptr<PSDLayerText::PSDDescriptor> PSDLayerText::readDescriptor(G3D::BinaryInput& input, std::string& errors,
                                                                          std::ostream* log) {
    return readDescriptorAt(input, errors, log, 0);
}

PSDLayerText::PSDValue PSDLayerText::readOSTypeValue(G3D::BinaryInput& input, const std::string& typeKey,
                                                     const std::string& key, std::string& errors,
                                                     std::ostream* log) {
    return readValueAt(input, typeKey, key, errors, log, 0);
}

std::string PSDLayerText::readUnicodeString(G3D::BinaryInput& input) {
    const G3D::int64 count = input.readUInt32();
    // The bytes are asked for before memory is reserved for them; keep this order. The count is 64
    // bits wide so that doubling the largest uint32 can't overflow.
    input.prepareToRead(count * 2);
    std::string text;
    text.reserve(static_cast<size_t>(count));
    for (G3D::int64 i = 0; i < count; ++i) {
        const G3D::uint16 unit = input.readUInt16();
        text.push_back(unit < 128 ? static_cast<char>(unit) : '?');
    }
    return text;
}

PSDLayerText::PSDValue PSDLayerText::readEnum(G3D::BinaryInput& input) {
    PSDEnum value;
    value.type = readLengthOrCode(input);
    value.value = readLengthOrCode(input);
    return PSDValue(std::move(value));
}

PSDLayerText::PSDValue PSDLayerText::readUnitFloat(G3D::BinaryInput& input) {
    PSDUnitFloat value;
    value.unit = readCode(input);
    value.value = std::bit_cast<double>(input.readUInt64());
    return PSDValue(std::move(value));
}

PSDLayerText::PSDValue PSDLayerText::readBytes(G3D::BinaryInput& input) {
    PSDBytes value;
    value.size = input.readUInt32();
    input.prepareToRead(static_cast<G3D::int64>(value.size));
    // Filled while still writable, then handed over as a pointer to const, so copies of the value
    // can share it.
    auto bytes = std::make_shared<std::vector<G3D::uint8>>(static_cast<size_t>(value.size));
    input.readBytes(bytes->data(), static_cast<G3D::int64>(value.size));
    value.bytes = std::move(bytes);
    return PSDValue(std::move(value));
}

PSDLayerText::PSDValue PSDLayerText::readList(G3D::BinaryInput& input, std::string& errors, std::ostream* log) {
    return readListAt(input, errors, log, 0);
}

// The object's descriptor is read at depth 1, not 0, which leaves one level less than
// readDescriptor has.
PSDLayerText::PSDValue PSDLayerText::readObject(G3D::BinaryInput& input, std::string& errors, std::ostream* log) {
    return readObjectAt(input, errors, log, 0);
}

void PSDLayerText::readString16(G3D::BinaryInput& input, std::string& out) {
    const G3D::int64 count = input.readUInt32();
    input.prepareToRead(count * 2);
    out.clear();
    out.reserve(static_cast<size_t>(count));
    // Here 0xE9 stays byte 0xE9, where readUnicodeString gives '?'; 0x20AC becomes 0xAC.
    for (G3D::int64 i = 0; i < count; ++i)
        out.push_back(static_cast<char>(input.readUInt16() & 0xFF));
}

void PSDLayerText::PrettyPrinter::writeIndent() {
    for (int i = 0; i < indent; ++i)
        stream << "  ";
}

// The opening line gets no indent because a nested descriptor continues the line after its key;
// only the items and the closing brace are indented. The indent is restored at the end, but the
// text stays in the stream, so a second call on the same printer appends to the first.
std::ostringstream& PSDLayerText::PrettyPrinter::print(const PSDDescriptor& descriptor) {
    stream << "Descriptor(name=\"" << descriptor.name << "\", classId=\"" << descriptor.classId << "\") {\n";
    ++indent;
    for (const auto& [key, value] : descriptor.items) {
        writeIndent();
        stream << key << ": ";
        printValue(value);
        stream << "\n";
    }
    --indent;
    writeIndent();
    stream << "}";
    return stream;
}

// The case numbers follow the order of the alternatives in PSDValueVariant and must change with
// it. Strings are written without escaping and doubles at the stream's default six digits, so
// 0.123456789 prints as 0.123457: the text is for reading, not for parsing back.
void PSDLayerText::PrettyPrinter::printValue(const PSDValue& value) {
    switch (value.index()) {
    case 0: stream << "null"; break;
    case 1: stream << "\"" << std::get<1>(value) << "\""; break;
    case 2: stream << std::get<2>(value); break;
    case 3: stream << std::get<3>(value); break;
    case 4: stream << (std::get<4>(value) ? "true" : "false"); break;
    case 5: {
        const PSDEnum& e = std::get<5>(value);
        stream << "enum(" << e.type << ":" << e.value << ")";
        break;
    }
    case 6: {
        const PSDUnitFloat& f = std::get<6>(value);
        stream << f.value << " [" << f.unit << "]";
        break;
    }
    case 7:
        // Raw bytes have no text form.
        break;
    case 8: {
        const auto& list = std::get<8>(value);
        if (!list) {
            stream << "null";
            break;
        }
        stream << "[\n";
        ++indent;
        // The last element gets a comma too.
        for (const PSDValue& element : *list) {
            writeIndent();
            printValue(element);
            stream << ",\n";
        }
        --indent;
        writeIndent();
        stream << "]";
        break;
    }
    case 9: {
        // An object whose nested read failed holds no descriptor.
        const auto& descriptor = std::get<9>(value);
        if (descriptor)
            print(*descriptor);
        else
            stream << "null";
        break;
    }
    default: break;
    }
}
