#pragma once
// Pointer and pen state of one view: buttons down, where the current press
// began and in which direction, previous and current pointer positions, and
// tablet pressure, rotation and tilt with their previous values. The views
// fill it from their events, in their own device pixels; the canvas tools and
// the stroke sampling read it.

#include "Base/Vector2.h"

class ViewportInputBase {
public:
    ViewportInputBase() = default;
    virtual ~ViewportInputBase() = default;

    void setMouseLeft(bool down) { m_mouseLeft = down; }
    void setMouseMiddle(bool down) { m_mouseMiddle = down; }
    void setMouseRight(bool down) { m_mouseRight = down; }
    bool mouseLeft() const { return m_mouseLeft; }
    bool mouseMiddle() const { return m_mouseMiddle; }
    bool mouseRight() const { return m_mouseRight; }
    bool mouseAnyButton() const { return m_mouseLeft || m_mouseMiddle || m_mouseRight; }

    // Also sets the press direction: the unit vector from the previous
    // position to the press, zero when they coincide.
    void setPressMousePos(const float& x, const float& y);
    // With shiftPrevious the current position first becomes the previous one.
    void setCurentMousePos(const float& x, const float& y, bool shiftPrevious);
    // Each keeps the value it replaces as the previous one.
    void setTabletPressure(const float& pressure);
    void setTabletRotation(const float& rotation);
    void setTabletTilt(const float& x, const float& y);

    const G3D::Vector2& pressMousePos() const { return m_pressMousePos; }
    const G3D::Vector2& pressMouseDir() const { return m_pressMouseDir; }
    const G3D::Vector2& prevMousePos() const { return m_prevMousePos; }
    const G3D::Vector2& curentMousePos() const { return m_curentMousePos; }
    const G3D::Vector2& tabletTilt() const { return m_tabletTilt; }
    const G3D::Vector2& prevTabletTilt() const { return m_prevTabletTilt; }
    float tabletPressure() const { return m_tabletPressure; }
    float prevTabletPressure() const { return m_prevTabletPressure; }
    float tabletRotation() const { return m_tabletRotation; }
    float prevTabletRotation() const { return m_prevTabletRotation; }
    void pressMousePos(float& x, float& y) const;
    void curentMousePos(float& x, float& y) const;

private:
    bool m_mouseLeft = false;
    bool m_mouseMiddle = false;
    bool m_mouseRight = false;
    G3D::Vector2 m_pressMousePos;
    G3D::Vector2 m_pressMouseDir;
    G3D::Vector2 m_prevMousePos;
    G3D::Vector2 m_curentMousePos;
    float m_tabletPressure = 0.0f;
    float m_prevTabletPressure = 0.0f;
    float m_tabletRotation = 0.0f;
    float m_prevTabletRotation = 0.0f;
    G3D::Vector2 m_tabletTilt;
    G3D::Vector2 m_prevTabletTilt;
};
