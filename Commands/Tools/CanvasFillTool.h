#pragma once
// The fill tool: on release, by its mode, a quick matte fill, an opacity
// fill or a paint-bucket flood fill at the released point of the current
// layer, handed to the workspace as one undo step. Refusals (a hidden or
// locked current layer, a drawing that defeats the canvas-boundary option)
// go to the workspace's message box. Holds no state; main thread only.

#include <memory>
#include <string>

#include "Commands/Tools/CanvasToolBase.h"

class Canvas;
class CanvasGLSettings;
class Layer;
class Panel;
class ViewportInputBase;
class Workspace;

namespace CanvasFillToolCheck {

constexpr const char* kTitle = "Canvas Fill Tool:";
constexpr const char* kNotVisible = "Selected Layer is not Visible. \nIt can not be filled.";
constexpr const char* kNotEditable = "Selected Layer is not Editable. \nIt can not be filled.";

// The current layer when it may be filled; otherwise shows the refusal and
// gives null. makesNewLayer lifts the editability condition.
std::shared_ptr<Layer> fillableLayer(Workspace& workspace, const Canvas& canvas, bool makesNewLayer);

} // namespace CanvasFillToolCheck

class CanvasFillTool : public CanvasToolBase {
public:
    CanvasFillTool();
    ~CanvasFillTool() override;

    virtual void mouseReleaseEvent(const std::unique_ptr<ViewportInputBase>& input, const CanvasGLSettings& settings,
                                   const std::shared_ptr<Panel>& panel);
};
