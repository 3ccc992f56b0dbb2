#include "Core/Clip.h"

#include "Base/BinaryInput.h"
#include "Base/BinaryOutput.h"
#include "Base/FileSystem.h"
#include "Base/StringUtils.h"
#include "Core/Guid.h"

Clip::Clip(const std::string& referenceLibraryUuid, const std::string& referenceFilename)
    : m_referenceLibraryUuid(referenceLibraryUuid), m_referenceFilename(referenceFilename),
      m_label(G3D::FilePath::baseExt(referenceFilename)) {
    Guid::create(m_uuid, false);
}

Clip::Clip(const Clip& source, bool keepUuid) : Clip(source) {
    if (!keepUuid)
        Guid::create(m_uuid, false);
}

void Clip::setFullFilepath(const std::string& path) {
    m_fullFilepath = path;
    if (m_label.empty())
        m_label = G3D::FilePath::baseExt(path);
}

// Mirrors streamIn field by field.
bool Clip::streamOut(G3D::BinaryOutput& output, std::string&) const {
    output.writeUInt32(fileVersion);
    output.writeString(m_uuid);
    output.writeString(m_referenceLibraryUuid);
    output.writeString(m_referenceFilename);
    output.writeBool8(m_enabled);
    output.writeFloat32(m_volume);
    output.writeString(m_label);
    output.writeBool8(m_stereo);
    output.writeInt64(m_clipIn);
    output.writeInt64(m_timelineIn);
    output.writeInt64(m_timelineOut);
    output.writeInt64(m_duration);
    return true;
}

bool Clip::streamIn(G3D::BinaryInput& input, std::string& errors) {
    // Read into a copy so that a refused block leaves this clip untouched.
    Clip read(*this);
    try {
        const uint32_t version = input.readUInt32();
        if (version > fileVersion) {
            errors += G3D::format("Clip block version %u is newer than this program can read.\n", version);
            return false;
        }
        read.m_uuid = input.readString();
        read.m_referenceLibraryUuid = input.readString();
        read.m_referenceFilename = input.readString();
        read.m_enabled = input.readBool8();
        read.m_volume = input.readFloat32();
        // Version 1 has no label or stereo flag here and no duration at the
        // end; those keep the values they had.
        if (version >= 2) {
            read.m_label = input.readString();
            read.m_stereo = input.readBool8();
        }
        read.m_clipIn = input.readInt64();
        read.m_timelineIn = input.readInt64();
        read.m_timelineOut = input.readInt64();
        if (version >= 2)
            read.m_duration = input.readInt64();
    } catch (const G3D::BinaryInput::EndOfData&) {
        errors += "Clip block is truncated.\n";
        return false;
    }
    *this = read;
    return true;
}
