#pragma once
// The one set of manipulators that every stage view of a workspace edits
// with, so a manipulator placed from one view (after a selection change, say)
// is the one every view draws and hits. A plain holder: the views reach the
// two objects through it. Either member may be null while the tool it serves
// is not available; every user checks.

#include <memory>

class MagicTransformUtils;
class TransformManipulator;

struct StageManipulators {
    std::shared_ptr<TransformManipulator> transformManipulator;
    std::shared_ptr<MagicTransformUtils> magicTransformUtils;
};
