#pragma once
// New placements (rotation, translation, scale) for listed entries of one
// panel's stage, built by the stage views when a manipulator drag ends.
// With carryLookAt a camera's look-at point moves rigidly with it.

#include "Base/CoordinateFrame.h"
#include "Base/Vector3.h"
#include "Commands/PanelCommand.h"

#include <deque>
#include <map>
#include <string>

class TransformObjectCommand : public PanelCommand {
public:
    // The engine's rigid frame carries no scale of its own: a frame given as
    // a CoordinateFrame has scale one.
    struct Frame {
        Frame() = default;
        Frame(const G3D::CoordinateFrame& frame) : rotation(frame.rotation), translation(frame.translation) {}
        Frame(const G3D::Matrix3& r, const G3D::Vector3& t, const G3D::Vector3& s)
            : rotation(r), translation(t), scale(s)
        {
        }
        G3D::Matrix3 rotation;
        G3D::Vector3 translation;
        G3D::Vector3 scale = G3D::Vector3::one();
    };

    // The same frame for every listed entry.
    TransformObjectCommand(const std::string& panelUuid, const std::deque<std::string>& entryUuids,
                           const Frame& frame, bool ignoreWorldLock, bool carryLookAt);
    // One frame per entry; a count that differs from the uuids' makes the
    // command do nothing.
    TransformObjectCommand(const std::string& panelUuid, const std::deque<std::string>& entryUuids,
                           const std::deque<Frame>& frames, bool ignoreWorldLock, bool carryLookAt);

    void exec() override;
    void undo() override;
    void redo() override;
    void label(std::string& out) override;
    void captureUndo(QWorkspaceWidget*) override {}
    void captureRedo() override {}

    const std::deque<std::string>& entryUuids() const { return entryUuids_; }

private:
    std::deque<std::string> entryUuids_;
    std::deque<Frame> frames_;
    bool ignoreWorldLock_;
    bool carryLookAt_;
    std::map<std::string, G3D::Vector3> translations_;
    // The stored Euler angles, so undo gives back the very values (a matrix
    // turned back into angles may differ in sign of zero or branch).
    std::map<std::string, G3D::Vector3> rotations_;
    std::map<std::string, G3D::Vector3> scales_;
    std::map<std::string, G3D::Vector3> lookAts_;
};
