#pragma once
// What the stage renderer reads of the view it currently paints for: the
// stage views implement it, and tests hand in a plain object. Sizes and
// positions are stage-render pixels (device pixels, y from the top, halved
// while pixel doubling is active).

#include "Base/Vector2.h"

#include <memory>

class CanvasBaseSettings;
class MagicTransformUtils;
class TransformManipulator;

namespace G3D {
class Texture;
} // namespace G3D

class StageRenderView {
public:
    virtual ~StageRenderView() = default;

    virtual float stagePixelRatio() const = 0;
    virtual bool pixelDoublingActive() const = 0;
    // The view's own framebuffer object, bound again after offscreen steps
    // while pixel doubling is active; 0 for the window's.
    virtual unsigned viewFramebuffer() const = 0;
    // The texture the exposed image goes to while pixel doubling is active;
    // null for the bound framebuffer.
    virtual std::shared_ptr<G3D::Texture> exposureTexture() const = 0;
    // The stage canvas settings of the workspace's GL hub; null when there
    // is none.
    virtual CanvasBaseSettings* stageCanvasSettings() const = 0;

    // The GL names of the workspace hub's pictures of the canvas below and
    // above the stage layer, drawn over the panel camera's view; 0 for none.
    virtual unsigned stageCanvasBelowTexture() const { return 0; }
    virtual unsigned stageCanvasAboveTexture() const { return 0; }

    // 1 while a selection marquee is dragged.
    virtual int marqueeState() const = 0;
    virtual G3D::Vector2 mousePressPosition() const = 0;
    virtual G3D::Vector2 mouseCurrentPosition() const = 0;
    // True while an importable asset is dragged over the view.
    virtual bool dropHover() const { return false; }

    // The editing overlays drawn over the frame; null draws none.
    virtual std::shared_ptr<TransformManipulator> transformManipulator() const { return nullptr; }
    virtual std::shared_ptr<MagicTransformUtils> magicTransformUtils() const { return nullptr; }
};

// A view with nothing of a workspace: no pixel doubling, the bound
// framebuffer, no canvas pictures or settings, no marquee. What the
// renderer's warm-up draws for, and a stage drawn away from any window.
struct PlainStageRenderView : StageRenderView {
    float stagePixelRatio() const override { return 1.0f; }
    bool pixelDoublingActive() const override { return false; }
    unsigned viewFramebuffer() const override { return 0; }
    std::shared_ptr<G3D::Texture> exposureTexture() const override { return nullptr; }
    CanvasBaseSettings* stageCanvasSettings() const override { return nullptr; }
    int marqueeState() const override { return 0; }
    G3D::Vector2 mousePressPosition() const override { return {}; }
    G3D::Vector2 mouseCurrentPosition() const override { return {}; }
};
