#pragma once
// The common base of the canvas tools (fill, gradient, text, brush). The
// canvas widget owns one object of each tool and calls the handlers of the
// tool in use directly; the tools declare their own handlers.

class CanvasToolBase {
public:
    CanvasToolBase();
    virtual ~CanvasToolBase();

    CanvasToolBase(const CanvasToolBase&) = delete;
    CanvasToolBase& operator=(const CanvasToolBase&) = delete;
};
