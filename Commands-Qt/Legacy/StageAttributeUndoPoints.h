#pragma once
// Undo points of the stage attribute fields: the field writes its value
// straight into the entry, after recording one of these points
// (QWorkspaceWidget::addSetStage...UndoPoint). A point snapshots one group of
// the entry's values when it is recorded (before the edit) and again at each
// undo (after every edit of the step); undo and redo write one snapshot back.
// exec does nothing.
//
// A point remembers the panel and the entry it was recorded for, and its
// undo and redo act on that entry whatever is selected then: a selection
// change without an undo step of its own must not send the values into
// another object. When the panel or the entry is gone they change nothing,
// and the step still moves between the queues.

#include "Base/Color3.h"
#include "Base/Platform.h"
#include "Base/Vector2.h"
#include "Base/Vector3.h"
#include "Commands/Command.h"
#include "Core/StageEntryTransform.h"

#include <memory>
#include <string>

class Panel;
class StageEntry;

// What the three points share: the recorded target and the workspace whose
// stage elements a restore refreshes.
class StageEntryUndoPoint : public Command {
public:
    void exec() override {}
    void undo() override;
    void redo() override;
    void captureUndo(QWorkspaceWidget* workspace) override;
    void captureRedo() override;

    const std::string& panelUuid() const { return panelUuid_; }
    // Empty when nothing of the point's kind was selected when it was recorded.
    const std::string& entryUuid() const { return entryUuid_; }

    // True when a point of this edit type for the workspace's selected entry
    // would continue the newest undo step: same edit type, same panel and entry.
    static bool continuesNewestStep(QWorkspaceWidget& workspace, const std::string& editType);

protected:
    // The entry types the point captures; 0 takes every kind.
    virtual int entryType() const = 0;
    virtual void read(const StageEntry& entry, bool intoUndo) = 0;
    virtual void write(StageEntry& entry, bool fromUndo) = 0;
    // After the values went back, before the stage notification.
    virtual void afterRestore(const std::shared_ptr<Panel>&) {}

    QWorkspaceWidget* workspace_ = nullptr;

private:
    // The recorded entry when it still exists and is of the point's kind;
    // marks the recorded panel changed when it is found.
    std::shared_ptr<StageEntry> findEntry(std::shared_ptr<Panel>& panel) const;
    void restore(bool fromUndo);

    std::string panelUuid_;
    std::string entryUuid_;
};

class SetStageEntryTransformCommand : public StageEntryUndoPoint {
public:
    void label(std::string& out) override { out = "Set Stage Entry Transform"; }

private:
    struct Snapshot {
        G3D::Vector3 scalePivotPoint = G3D::Vector3::zero();
        G3D::Vector3 scale = G3D::Vector3::zero();
        G3D::Vector3 scalePivotTranslation = G3D::Vector3::zero();
        G3D::Vector3 rotationPivotPoint = G3D::Vector3::zero();
        TransformRotationOrder rotationOrder = TransformRotationOrderXYZ;
        G3D::Vector3 rotation = G3D::Vector3::zero();
        G3D::Vector3 rotationPivotTranslation = G3D::Vector3::zero();
        G3D::Vector3 translation = G3D::Vector3::zero();
    };
    int entryType() const override { return 0; }
    void read(const StageEntry& entry, bool intoUndo) override;
    void write(StageEntry& entry, bool fromUndo) override;

    Snapshot undo_;
    Snapshot redo_;
};

class SetStageCameraValueCommand : public StageEntryUndoPoint {
public:
    void label(std::string& out) override { out = "Set Stage Camera Value"; }

private:
    struct Snapshot {
        float displayScale = 0;
        float orthographicWidth = 0;
        G3D::Vector3 lookAt = G3D::Vector3::zero();
        float focalLength = 0;
        G3D::Vector2 aperture = G3D::Vector2(0, 0);
        bool cameraLight = false;
        float nearClip = 0;
        float farClip = 0;
    };
    int entryType() const override;
    void read(const StageEntry& entry, bool intoUndo) override;
    void write(StageEntry& entry, bool fromUndo) override;

    Snapshot undo_;
    Snapshot redo_;
};

class SetStageLightValueCommand : public StageEntryUndoPoint {
public:
    void label(std::string& out) override { out = "Set Stage Light Value"; }

private:
    struct Snapshot {
        float displaySize = 0;
        bool active = false;
        G3D::int32 lightType = 0;
        bool square = false;
        float intensity = 0;
        G3D::Color3 color = G3D::Color3(0, 0, 0);
        float coneAngle = 0;
        float penumbra = 0;
        G3D::Vector3 attenuation = G3D::Vector3::zero();
        bool shadow = false;
        G3D::int32 shadowMapSize = 0;
        float shadowNearClip = 0;
        float shadowFarClip = 0;
    };
    int entryType() const override;
    void read(const StageEntry& entry, bool intoUndo) override;
    void write(StageEntry& entry, bool fromUndo) override;
    void afterRestore(const std::shared_ptr<Panel>& panel) override;

    Snapshot undo_;
    Snapshot redo_;
};
