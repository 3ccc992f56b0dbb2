#pragma once
// The undo point of a direct edit of a stage material's values (label,
// amounts, colour and the three maps): a run of edits of one kind on one
// material is one step. It acts on the material it was recorded for, in the
// panel it was recorded in, and does nothing once that material is gone.

#include "Base/Color3.h"
#include "Commands-Qt/Legacy/StageValueUndoTarget.h"
#include "Commands/Command.h"

#include <memory>
#include <string>

class Panel;
class StageMaterial;

class SetStageMaterialValueCommand : public Command {
public:
    explicit SetStageMaterialValueCommand(StageValueUndoTarget target);

    void exec() override {}
    void undo() override;
    void redo() override;
    void label(std::string& out) override { out = "Set Stage Material Value"; }
    void captureUndo(QWorkspaceWidget* workspace) override;
    void captureRedo() override;

    const StageValueUndoTarget& target() const { return target_; }

private:
    struct Map {
        std::string library;
        std::string filename;
    };
    struct Snapshot {
        std::string label;
        float diffuseAmount = 0;
        G3D::Color3 diffuseColor;
        Map diffuse;
        float specularAmount = 0;
        float specularRoughness = 0;
        float specularSharpness = 0;
        Map specular;
        float normalAmount = 0;
        Map normal;
        float reflectAmount = 0;
    };
    // The target material; marks its panel changed when the panel is found.
    std::shared_ptr<StageMaterial> findMaterial(std::shared_ptr<Panel>& panel) const;
    bool capture(Snapshot& snapshot) const;
    void restore(const Snapshot& snapshot, bool normalMapFirst);

    QWorkspaceWidget* workspace_ = nullptr;
    StageValueUndoTarget target_;
    bool undoCaptured_ = false;
    bool redoCaptured_ = false;
    Snapshot undo_;
    Snapshot redo_;
};
