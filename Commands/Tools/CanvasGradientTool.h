#pragma once
// The gradient tool: while the button is held it previews the gradient from
// the press point to the pointer in the panel's draw-overlay layer (256-step
// lookup tables, no dither, cleared again after each repaint); on release it
// hands a GradientFillCommand to the workspace. The selection limits both
// unless the view shows the quick mask. Holds no state; main thread only.

#include <memory>

#include "Commands/Tools/CanvasToolBase.h"

class CanvasGLSettings;
class Panel;
class ViewportInputBase;

class CanvasGradientTool : public CanvasToolBase {
public:
    CanvasGradientTool();
    ~CanvasGradientTool() override;

    virtual void mouseMoveEvent(const std::unique_ptr<ViewportInputBase>& input, const CanvasGLSettings& settings,
                                const std::shared_ptr<Panel>& panel);
    virtual void mouseReleaseEvent(const std::unique_ptr<ViewportInputBase>& input, const CanvasGLSettings& settings,
                                   const std::shared_ptr<Panel>& panel);
};
