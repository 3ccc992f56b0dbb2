#pragma once
// The one set of manipulators that every stage view of a workspace edits
// with, so a manipulator placed from one view (after a selection change, say)
// is the one every view draws and hits. A plain holder: the views reach the
// two objects through it. Both are made with the holder; users still check
// for null, since a caller may clear one.

#include <memory>

class MagicTransformUtils;
class TransformManipulator;

struct StageManipulators {
    StageManipulators();
    std::shared_ptr<TransformManipulator> transformManipulator;
    std::shared_ptr<MagicTransformUtils> magicTransformUtils;
};
