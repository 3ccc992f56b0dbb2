#pragma once
// The undo point of a direct edit of a stage null's display size or type: a
// run of edits of one kind on one null is one step. It acts on the null it
// was recorded for, in the panel it was recorded in, and does nothing once
// that null is gone.

#include "Commands-Qt/Legacy/StageValueUndoTarget.h"
#include "Commands/Command.h"

#include <cstdint>
#include <memory>
#include <string>

class Panel;
class StageEntryNull;

class SetStageNullValueCommand : public Command {
public:
    explicit SetStageNullValueCommand(StageValueUndoTarget target);

    void exec() override {}
    void undo() override;
    void redo() override;
    void label(std::string& out) override { out = "Set Stage Null Value"; }
    void captureUndo(QWorkspaceWidget* workspace) override;
    void captureRedo() override;

    const StageValueUndoTarget& target() const { return target_; }

private:
    struct Snapshot {
        float displaySize = 0;
        std::int32_t nullType = 0;
    };
    std::shared_ptr<StageEntryNull> findNull(std::shared_ptr<Panel>& panel) const;
    bool capture(Snapshot& snapshot) const;
    void restore(const Snapshot& snapshot);

    StageValueUndoTarget target_;
    bool undoCaptured_ = false;
    bool redoCaptured_ = false;
    Snapshot undo_;
    Snapshot redo_;
};
