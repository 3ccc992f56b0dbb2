/*
 * Keeps the latest pointer and pen values along with the ones before them, so the order of the
 * setter calls decides what counts as previous.
 */
#include "App/Viewport/ViewportInputBase.h"

void ViewportInputBase::setPressMousePos(const float& x, const float& y)
{
    m_pressMousePos = G3D::Vector2(x, y);
    // Measured from the previous position, not the current one: from 0, 0 to a press at 3, 4 the
    // length is 5 and the direction 0.6, 0.8. The length test avoids dividing by zero.
    const G3D::Vector2 d = m_pressMousePos - m_prevMousePos;
    const float length = d.length();
    m_pressMouseDir = length > 0.0f ? d / length : G3D::Vector2::zero();
}

void ViewportInputBase::setCurentMousePos(const float& x, const float& y, bool shiftPrevious)
{
    // Without the shift, the previous position stays put over several updates.
    if (shiftPrevious)
        m_prevMousePos = m_curentMousePos;
    m_curentMousePos = G3D::Vector2(x, y);
}

void ViewportInputBase::setTabletPressure(const float& pressure)
{
    m_prevTabletPressure = m_tabletPressure;
    m_tabletPressure = pressure;
}

void ViewportInputBase::setTabletRotation(const float& rotation)
{
    m_prevTabletRotation = m_tabletRotation;
    m_tabletRotation = rotation;
}

void ViewportInputBase::setTabletTilt(const float& x, const float& y)
{
    m_prevTabletTilt = m_tabletTilt;
    m_tabletTilt = G3D::Vector2(x, y);
}

void ViewportInputBase::pressMousePos(float& x, float& y) const
{
    x = m_pressMousePos.x;
    y = m_pressMousePos.y;
}

void ViewportInputBase::curentMousePos(float& x, float& y) const
{
    x = m_curentMousePos.x;
    y = m_curentMousePos.y;
}
