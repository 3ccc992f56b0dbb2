#pragma once
// Transforms of stage entries that leave the tree alone: the magic
// transform's placement of listed entries at surface frames, a rotation of
// the selection, and moving entries' pivots to the centre of their bounds.
// Uuids resolve through the entry map, then the five cameras. Without
// includeLocked, world-locked entries are left alone.

#include "Base/CoordinateFrame.h"
#include "Base/Matrix3.h"
#include "Base/Vector3.h"
#include "Commands/PanelCommand.h"

#include <deque>
#include <map>
#include <string>
#include <vector>

class MagicTransformObjectCommand : public PanelCommand {
public:
    // The one frame is used for every entry.
    MagicTransformObjectCommand(const std::string& panelUuid, const std::deque<std::string>& entryUuids,
                                const G3D::CoordinateFrame& frame, bool includeLocked);
    // One frame per entry; a count that differs from the uuids' makes the
    // command do nothing.
    MagicTransformObjectCommand(const std::string& panelUuid, const std::deque<std::string>& entryUuids,
                                const std::deque<G3D::CoordinateFrame>& frames, bool includeLocked);
    ~MagicTransformObjectCommand() override = default;

    // Also empties the selection; undo gives it back.
    void exec() override;
    void undo() override;
    void redo() override;
    void label(std::string& out) override;
    void captureUndo(QWorkspaceWidget*) override {}
    void captureRedo() override {}

private:
    std::deque<std::string> entryUuids_;
    std::deque<G3D::CoordinateFrame> frames_;
    bool includeLocked_;
    std::map<std::string, G3D::Vector3> savedTranslations_;
    std::map<std::string, G3D::Matrix3> savedRotations_;
    std::map<std::string, G3D::Vector3> savedScales_;
    std::deque<std::string> selectionBefore_;
};

// Rotates the entries selected at each run; a camera's look-at point turns
// with it about the camera's position.
class RotateGeometryCommand : public PanelCommand {
public:
    RotateGeometryCommand(const std::string& panelUuid, const G3D::Matrix3& rotation, bool worldSpace,
                          bool includeLocked);
    ~RotateGeometryCommand() override = default;

    void exec() override;
    // Rotates by the inverse.
    void undo() override;
    void redo() override;
    void label(std::string& out) override;
    void captureUndo(QWorkspaceWidget*) override {}
    void captureRedo() override {}

    // In world space about the world axes, with the parent's rotation only
    // (its scale and shear taken out); else about the entry's own axes.
    void rotate(const G3D::Matrix3& rotation);

private:
    G3D::Matrix3 rotation_;
    bool worldSpace_;
    bool includeLocked_;
};

// Moves the scale and rotation pivots of each entry to the centre of its
// world bounds (descendants included) without moving the entry. On an axis
// where the entry's scale is zero the scale pivot stays where it is.
class CenterPivotGeometryCommand : public PanelCommand {
public:
    CenterPivotGeometryCommand(const std::string& panelUuid, const std::vector<std::string>& entryUuids);
    CenterPivotGeometryCommand(const std::string& panelUuid, const std::deque<std::string>& entryUuids);
    ~CenterPivotGeometryCommand() override = default;

    void exec() override;
    void undo() override;
    void redo() override;
    void label(std::string& out) override;
    void captureUndo(QWorkspaceWidget*) override {}
    void captureRedo() override {}

private:
    void finish();

    std::vector<std::string> entryUuids_;
    // One element per listed uuid; zero where it named nothing.
    std::vector<G3D::Vector3> savedScalePivotPoints_;
    std::vector<G3D::Vector3> savedRotationPivotPoints_;
    std::vector<G3D::Vector3> savedScalePivotTranslations_;
    std::vector<G3D::Vector3> savedRotationPivotTranslations_;
};
