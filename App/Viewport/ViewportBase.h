#pragma once
// The base of every view that owns an input record and a render device. It
// forwards the input setters to its record and declares the pointer
// handlers, which read the record.

#include "App/Viewport/ViewportInputBase.h"

#include <memory>

namespace G3D {
namespace Core {
class RenderDevice;
} // namespace Core
} // namespace G3D

class ViewportBase {
public:
    ViewportBase();
    virtual ~ViewportBase();

    ViewportBase(const ViewportBase&) = delete;
    ViewportBase& operator=(const ViewportBase&) = delete;

    virtual void mousePressEvent() = 0;
    virtual void mouseMoveEvent() = 0;
    virtual void mouseReleaseEvent() = 0;
    virtual void mouseDoubleClickEvent() = 0;

    std::unique_ptr<ViewportInputBase>& input() { return m_input; }
    const std::unique_ptr<ViewportInputBase>& input() const { return m_input; }

    // Set by the interface's tablet view base.
    bool enableTablet() const { return m_enableTablet; }
    void setEnableTablet(bool enable) { m_enableTablet = enable; }
    // Kept for the interface's views; 1.0 at construction.
    float scaleFactor() const { return m_scaleFactor; }
    void setScaleFactor(float factor) { m_scaleFactor = factor; }
    G3D::Core::RenderDevice* renderDevice() const { return m_renderDevice.get(); }

    void setMouseLeft(bool down);
    void setMouseMiddle(bool down);
    void setMouseRight(bool down);
    void setPressMousePos(const float& x, const float& y);
    void setCurentMousePos(const float& x, const float& y, bool shiftPrevious);
    void setTabletPressure(const float& pressure);
    void setTabletRotation(const float& rotation);
    void setTabletTilt(const float& x, const float& y);
    void pressMousePos(float& x, float& y) const;
    void curentMousePos(float& x, float& y) const;

private:
    bool m_enableTablet = false;
    std::unique_ptr<ViewportInputBase> m_input;
    float m_scaleFactor = 1.0f;
    std::unique_ptr<G3D::Core::RenderDevice> m_renderDevice;
};
