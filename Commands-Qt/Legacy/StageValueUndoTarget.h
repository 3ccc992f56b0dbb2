#pragma once
// The target of a stage value undo point: the panel and the material or
// entry that were selected when the point was recorded. Undo and redo act
// on that target whichever is selected later, and a new point continues the
// newest step only when both its edit type and its target match.

#include "Commands-Qt/Legacy/LegacyUndoPoints.h"
#include "App/App/Workspace.h"

#include <string>

struct StageValueUndoTarget {
    std::string panelUuid;
    std::string objectUuid;

    bool operator==(const StageValueUndoTarget& other) const = default;

    // True when the newest undo entry is a Point of this edit type and target.
    template <class Point>
    static bool continuesNewestStep(Workspace& workspace, const std::string& editType,
                                    const StageValueUndoTarget& target)
    {
        if (!LegacyUndoPoints::continuesNewestStep(workspace, editType))
            return false;
        const auto* newest = dynamic_cast<const Point*>(workspace.undoQueue().back().get());
        return newest && newest->target() == target;
    }
};
