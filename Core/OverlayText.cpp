#include "Core/OverlayText.h"

#include "Base/BinaryInput.h"
#include "Base/BinaryOutput.h"

namespace {
void writeShort(G3D::BinaryOutput& output, int32_t value) { output.writeUInt16(static_cast<uint16_t>(value & 0xFFFF)); }

int32_t readShort(G3D::BinaryInput& input) { return input.readInt16(); }
} // namespace

// Mirrors streamIn field by field.
bool OverlayText::streamOut(G3D::BinaryOutput& output, std::string&) const {
    output.writeUInt32(fileVersion);
    output.writeString(prefix);
    output.writeFloat32(textSize);
    writeShort(output, textSizeUnits);
    output.writeColor4(textColor);
    output.writeColor4(backgroundColor);
    writeShort(output, horizontalAlignment);
    writeShort(output, verticalAlignment);
    output.writeFloat32(horizontalOffset);
    output.writeFloat32(verticalOffset);
    writeShort(output, horizontalOffsetUnits);
    writeShort(output, verticalOffsetUnits);
    return true;
}

bool OverlayText::streamIn(G3D::BinaryInput& input, std::string& errors) {
    OverlayText read(*this);
    try {
        // Version 1 is the only layout.
        input.readUInt32();
        read.prefix = input.readString();
        read.textSize = input.readFloat32();
        read.textSizeUnits = readShort(input);
        read.textColor = input.readColor4();
        read.backgroundColor = input.readColor4();
        read.horizontalAlignment = readShort(input);
        read.verticalAlignment = readShort(input);
        read.horizontalOffset = input.readFloat32();
        read.verticalOffset = input.readFloat32();
        read.horizontalOffsetUnits = readShort(input);
        read.verticalOffsetUnits = readShort(input);
    } catch (const G3D::BinaryInput::EndOfData&) {
        errors += "Overlay text record is truncated.\n";
        return false;
    }
    *this = read;
    return true;
}
