#pragma once
// What picking and object editing read of the stage view that received the
// mouse: the stage views implement it (beside StageRenderView, whose
// same-named operations one override serves), and tests hand in a plain
// object. Sizes and positions are stage-render pixels (device pixels, y from
// the top, halved while pixel doubling is active).

#include "Base/Vector2.h"

class StageEditView {
public:
    virtual ~StageEditView() = default;

    virtual int stageRenderWidth() const = 0;
    virtual int stageRenderHeight() const = 0;
    virtual float stagePixelRatio() const = 0;
    virtual G3D::Vector2 mousePressPosition() const = 0;
    virtual G3D::Vector2 mouseCurrentPosition() const = 0;
};
