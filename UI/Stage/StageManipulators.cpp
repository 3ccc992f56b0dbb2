/*
 * Gives a workspace its two manipulators, both created together with the holder and shared from
 * there.
 */
#include "UI/Stage/StageManipulators.h"

#include "UI/Stage/MagicTransformUtils.h"
#include "UI/Stage/TransformManipulator.h"

StageManipulators::StageManipulators()
    : transformManipulator(std::make_shared<TransformManipulator>()),
      magicTransformUtils(std::make_shared<MagicTransformUtils>()) {}
