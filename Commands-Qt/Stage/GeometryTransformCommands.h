#pragma once
// Undoable moves of stage entries of one panel, built by the stage views and
// the Stage menu once the edit is complete: translate and scale the selected
// entries, move the pivots of listed entries, move the look-at point of
// listed cameras, reset one entry's transform, and a panel camera move.
// Uuids resolve through the entry map and then the five cameras; one that
// resolves to nothing is skipped. Without ignoreWorldLock, entries that are
// world-locked (themselves or an ancestor) are left alone.

#include "Base/Matrix3.h"
#include "Base/Vector3.h"
#include "Commands/PanelCommand.h"

#include <deque>
#include <map>
#include <string>

// Moves the stage's selection. The entries are the selection when the
// command first runs; undo and redo move those same entries, whatever is
// selected by then.
class TranslateGeometryCommand : public PanelCommand {
public:
    TranslateGeometryCommand(const std::string& panelUuid, const G3D::Vector3& offset, bool worldSpace,
                             bool ignoreWorldLock);

    void exec() override;
    void undo() override;
    void redo() override;
    void label(std::string& out) override;
    void captureUndo(QWorkspaceWidget*) override {}
    void captureRedo() override {}

    void translate(const G3D::Vector3& offset);
    const std::deque<std::string>& entryUuids() const { return entryUuids_; }

private:
    G3D::Vector3 offset_;
    bool worldSpace_;
    bool ignoreWorldLock_;
    bool recorded_ = false;
    std::deque<std::string> entryUuids_;
};

// Scales the stage's selection by a factor; like the translation, the
// entries are those selected when it first runs.
class ScaleGeometryCommand : public PanelCommand {
public:
    ScaleGeometryCommand(const std::string& panelUuid, const G3D::Vector3& factor, bool worldSpace,
                         bool ignoreWorldLock);

    void exec() override;
    void undo() override;
    void redo() override;
    void label(std::string& out) override;
    void captureUndo(QWorkspaceWidget*) override {}
    void captureRedo() override {}

private:
    G3D::Vector3 factor_;
    bool worldSpace_;
    bool ignoreWorldLock_;
    bool recorded_ = false;
    std::deque<std::string> entryUuids_;
    std::map<std::string, G3D::Vector3> scales_;
};

class MovePivotGeometryCommand : public PanelCommand {
public:
    MovePivotGeometryCommand(const std::string& panelUuid, const std::deque<std::string>& entryUuids,
                             const G3D::Vector3& offset, bool ignoreWorldLock);

    void exec() override;
    void undo() override;
    void redo() override;
    void label(std::string& out) override;
    void captureUndo(QWorkspaceWidget*) override {}
    void captureRedo() override {}

    void movePivot(const G3D::Vector3& offset);

private:
    std::deque<std::string> entryUuids_;
    G3D::Vector3 offset_;
    bool ignoreWorldLock_;
};

class MoveLookAtPointObjectCommand : public PanelCommand {
public:
    MoveLookAtPointObjectCommand(const std::string& panelUuid, const std::deque<std::string>& entryUuids,
                                 const G3D::Vector3& offset, bool ignoreWorldLock);

    void exec() override;
    void undo() override;
    void redo() override;
    void label(std::string& out) override;
    void captureUndo(QWorkspaceWidget*) override {}
    void captureRedo() override {}

    void moveLookAtPoint(const G3D::Vector3& offset);

private:
    std::deque<std::string> entryUuids_;
    G3D::Vector3 offset_;
    bool ignoreWorldLock_;
};

class ResetTransformGeometryCommand : public PanelCommand {
public:
    ResetTransformGeometryCommand(const std::string& panelUuid, const std::string& entryUuid);

    void exec() override;
    void undo() override;
    void redo() override;
    void label(std::string& out) override;
    void captureUndo(QWorkspaceWidget*) override {}
    void captureRedo() override {}

private:
    void finish();

    std::string entryUuid_;
    G3D::Vector3 translation_;
    G3D::Vector3 rotation_;
    G3D::Vector3 scale_;
    G3D::Vector3 scalePivotPoint_;
    G3D::Vector3 rotationPivotPoint_;
    G3D::Vector3 scalePivotTranslation_;
    G3D::Vector3 rotationPivotTranslation_;
};

// The view puts the camera back to where it was before building this, so
// exec records the old placement and applies the new one.
class PanelCameraTransformCommand : public PanelCommand {
public:
    PanelCameraTransformCommand(const std::string& panelUuid, const std::string& cameraUuid,
                                const G3D::Vector3& lookAt, const G3D::Vector3& translation,
                                const G3D::Matrix3& rotation, bool reaim, bool lookAtFlag, const G3D::Vector3& up);

    void exec() override;
    void undo() override;
    void redo() override;
    void label(std::string& out) override;
    void captureUndo(QWorkspaceWidget*) override {}
    void captureRedo() override {}

private:
    std::string cameraUuid_;
    G3D::Vector3 lookAt_;
    G3D::Vector3 translation_;
    G3D::Matrix3 rotation_;
    bool reaim_;
    bool lookAtFlag_;
    G3D::Vector3 up_;
    G3D::Vector3 oldLookAt_;
    G3D::Vector3 oldTranslation_;
    G3D::Matrix3 oldRotation_;
};
