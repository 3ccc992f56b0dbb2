#include "Core/StageEntryCamera.h"

#include <cmath>

StageEntryCamera::StageEntryCamera(const std::string& label) : StageEntry(label) {
    auto engineCamera = G3D::Camera::create(uuid());
    engineCamera->setPosition(G3D::Vector3(20, 20, 20));
    engineCamera->lookAt(G3D::Vector3(0, 0, 0), G3D::Vector3(0, 1, 0));
    setLookAtPoint(G3D::Vector3(0, 0, 0));
    setTranslation(engineCamera->frame().translation, false);
    setRotation(engineCamera->frame().rotation, false);
    setEntity(engineCamera);
}

StageEntryCamera::StageEntryCamera(const StageEntryCamera& other)
    : StageEntry(other), cameraDisplayScale(other.cameraDisplayScale), cameraType(other.cameraType),
      cameraRenderMode(other.cameraRenderMode), cameraOrthographicWidth(other.cameraOrthographicWidth),
      cameraFocalLength(other.cameraFocalLength), cameraAperture(other.cameraAperture), cameraLight(other.cameraLight),
      cameraNearClip(other.cameraNearClip), cameraFarClip(other.cameraFarClip) {
    if (auto source = other.camera())
        setEntity(std::make_shared<G3D::Camera>(*source));
}

std::shared_ptr<StageEntry> StageEntryCamera::copy() const { return std::make_shared<StageEntryCamera>(*this); }

std::shared_ptr<G3D::Camera> StageEntryCamera::camera() const {
    return std::dynamic_pointer_cast<G3D::Camera>(entity());
}

void StageEntryCamera::setTranslation(const G3D::Vector3& t, bool keepLookAt) {
    if (keepLookAt)
        setLookAtPoint(lookAtPoint() + (t - translation()));
    StageEntry::setTranslation(t);
}

// The point stays where it was relative to the camera's view: it is turned
// about the camera's position by Rnew * Rold^-1, so an aimed camera stays aimed.
void StageEntryCamera::carryLookAt(const G3D::Matrix3& before, const G3D::Matrix3& after) {
    const G3D::Vector3 t = translation();
    setLookAtPoint(t + (after * before.inverse(1e-6f)) * (lookAtPoint() - t));
}

void StageEntryCamera::setRotation(const G3D::Vector3& angles, bool keepLookAt) {
    G3D::Matrix3 before, after;
    rotation(before);
    StageEntry::setRotation(angles);
    rotation(after);
    if (keepLookAt) {
        carryLookAt(before, after);
        updateEntryFrame();
    }
}

void StageEntryCamera::setRotation(const G3D::Matrix3& r, bool keepLookAt) {
    G3D::Matrix3 before, after;
    rotation(before);
    StageEntry::setRotation(r);
    rotation(after);
    if (keepLookAt) {
        carryLookAt(before, after);
        updateEntryFrame();
    }
}

void StageEntryCamera::setCameraLookAtPos(const G3D::Vector3& point, bool reaim, bool keepRoll,
                                          const G3D::Vector3& up) {
    setLookAtPoint(point);
    if (!reaim)
        return;
    G3D::Matrix3 r;
    rotation(r);
    G3D::CoordinateFrame frame(r, translation());
    frame.lookAt(point, up, keepRoll);
    setRotation(frame.rotation, false);
}

float StageEntryCamera::cameraAngleOfView() const {
    return 2.0f * std::atan(cameraAperture.x * 0.5f / cameraFocalLength);
}

void StageEntryCamera::setCameraAngleOfView(float angle) {
    cameraFocalLength = cameraAperture.x * 0.5f / std::tan(angle * 0.5f);
}

float StageEntryCamera::cameraAspectRatio() const { return cameraAperture.x / cameraAperture.y; }

void StageEntryCamera::setCameraAspectRatio(float ratio) { cameraAperture.y = cameraAperture.x / ratio; }

void StageEntryCamera::boundingBox(G3D::AABox& box, bool includeChildren, bool accumulate, bool worldSpace) {
    StageEntry::boundingBox(box, includeChildren, accumulate, worldSpace);
    mergePosition(box, worldSpace);
}

bool StageEntryCamera::streamOut(G3D::BinaryOutput& output, std::string& errors) const {
    if (!StageEntry::streamOut(output, errors))
        return false;
    output.writeUInt32(fileVersion);
    output.writeFloat32(cameraDisplayScale);
    output.writeUInt32(static_cast<G3D::uint32>(cameraType));
    output.writeUInt32(static_cast<G3D::uint32>(cameraRenderMode));
    output.writeFloat32(cameraOrthographicWidth);
    output.writeVector3(lookAtPoint());
    output.writeFloat32(cameraFocalLength);
    output.writeVector2(cameraAperture);
    output.writeBool8(cameraLight);
    output.writeFloat32(cameraNearClip);
    output.writeFloat32(cameraFarClip);
    return true;
}

bool StageEntryCamera::streamIn(G3D::BinaryInput& input, std::string& errors) {
    if (!StageEntry::streamIn(input, errors))
        return false;
    return guardedRead(errors, "Camera", [&] { return streamInRecord(input, errors); });
}

bool StageEntryCamera::streamInRecord(G3D::BinaryInput& input, std::string& errors) {
    const G3D::int32 v = input.readInt32();
    if (!checkVersion(v, fileVersion, "Camera", errors))
        return false;
    if (v >= 7) {
        cameraDisplayScale = input.readFloat32();
    } else if (v == 6) {
        input.skip(1);
        cameraDisplayScale = 1.0f;
    }
    cameraType = static_cast<StageEntryCameraType>(input.readInt32());
    if (v >= 2) {
        cameraRenderMode = static_cast<StageEntryCameraRenderMode>(input.readInt32());
        cameraOrthographicWidth = input.readFloat32();
    }
    setLookAtPoint(input.readVector3());
    if (v >= 4) {
        cameraFocalLength = input.readFloat32();
        cameraAperture = input.readVector2();
        if (v != 4)
            cameraLight = input.readBool8();
    }
    if (v >= 3) {
        cameraNearClip = input.readFloat32();
        cameraFarClip = input.readFloat32();
    }
    // Older orthographic cameras kept the perspective near plane, which clips
    // everything behind the view plane.
    if (cameraType == StageEntryCameraTypeOrthographic && cameraNearClip == 1.0f) {
        cameraNearClip = -100000.0f;
        cameraFarClip = 100000.0f;
    }
    return true;
}
