#include "Core/ProjectDefaults.h"

#include "Base/BinaryInput.h"
#include "Base/BinaryOutput.h"

namespace {
// The three presets differ only by a power of ten in every length.
void applyScale(ProjectDefaults& d, float scale) {
    d.lightDisplayScale = 1.0f * scale;
    d.lightShadow = false;
    d.lightShadowResolution = 1024;
    d.lightNearClip = 1.0f * scale;
    d.lightFarClip = 1000.0f * scale;
    d.nullDisplaySize = 1.0f * scale;
    d.cameraPositionOffset = 20.0f * scale;
    d.cameraDisplayScale = 1.0f * scale;
    d.cameraFocalLength = 35.0f;
    // A 1.417 by 0.797 inch film back, as single-precision products.
    d.cameraAperture = G3D::Vector2(1.417f * 25.4f, 0.797f * 25.4f);
    d.presetFlag = true;
    d.cameraNearClip = 1.0f * scale;
    d.cameraFarClip = 10000.0f * scale;
}
} // namespace

ProjectDefaults::ProjectDefaults(Project* project) : m_project(project) { setMeterScale(); }

void ProjectDefaults::setMeterScale() { applyScale(*this, 1.0f); }
void ProjectDefaults::setCentimeterScale() { applyScale(*this, 10.0f); }
void ProjectDefaults::setMillimeterScale() { applyScale(*this, 100.0f); }

// Mirrors streamIn field by field.
bool ProjectDefaults::streamOut(G3D::BinaryOutput& output, std::string&) const {
    output.writeUInt32(fileVersion);
    output.writeFloat32(lightDisplayScale);
    output.writeBool8(lightShadow);
    output.writeInt32(lightShadowResolution);
    output.writeFloat32(lightNearClip);
    output.writeFloat32(lightFarClip);
    output.writeFloat32(nullDisplaySize);
    output.writeFloat32(cameraDisplayScale);
    output.writeFloat32(cameraFocalLength);
    output.writeFloat32(cameraAperture.x);
    output.writeFloat32(cameraAperture.y);
    output.writeBool8(presetFlag);
    output.writeFloat32(cameraNearClip);
    output.writeFloat32(cameraFarClip);
    return true;
}

bool ProjectDefaults::streamIn(G3D::BinaryInput& input, std::string& errors) {
    // Read into a copy so that a short block changes nothing.
    ProjectDefaults read(*this);
    try {
        // Every version so far has the same layout.
        input.readUInt32();
        read.lightDisplayScale = input.readFloat32();
        read.lightShadow = input.readBool8();
        read.lightShadowResolution = input.readInt32();
        read.lightNearClip = input.readFloat32();
        read.lightFarClip = input.readFloat32();
        read.nullDisplaySize = input.readFloat32();
        read.cameraDisplayScale = input.readFloat32();
        read.cameraFocalLength = input.readFloat32();
        read.cameraAperture.x = input.readFloat32();
        read.cameraAperture.y = input.readFloat32();
        read.presetFlag = input.readBool8();
        read.cameraNearClip = input.readFloat32();
        read.cameraFarClip = input.readFloat32();
    } catch (const G3D::BinaryInput::EndOfData&) {
        errors += "Project defaults block is truncated.\n";
        return false;
    }
    *this = read;
    return true;
}
