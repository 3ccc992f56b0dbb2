/*
 * Creates the input record and render device that a view owns, and passes pointer and tablet
 * values straight through to the record, which does all the bookkeeping of previous values.
 */
#include "App/Viewport/ViewportBase.h"

#include "Base/GL/RenderDevice.h"

// The forwarders below use m_input without a null check, so code that reaches the pointer through
// input() must not leave it empty.
ViewportBase::ViewportBase()
    : m_input(std::make_unique<ViewportInputBase>()),
      m_renderDevice(std::make_unique<G3D::Core::RenderDevice>())
{
}

// Defined here because the header only declares RenderDevice, and unique_ptr needs the complete
// type to delete it.
ViewportBase::~ViewportBase() = default;

void ViewportBase::setMouseLeft(bool down) { m_input->setMouseLeft(down); }
void ViewportBase::setMouseMiddle(bool down) { m_input->setMouseMiddle(down); }
void ViewportBase::setMouseRight(bool down) { m_input->setMouseRight(down); }
void ViewportBase::setPressMousePos(const float& x, const float& y) { m_input->setPressMousePos(x, y); }

void ViewportBase::setCurentMousePos(const float& x, const float& y, bool shiftPrevious)
{
    m_input->setCurentMousePos(x, y, shiftPrevious);
}

void ViewportBase::setTabletPressure(const float& pressure) { m_input->setTabletPressure(pressure); }
void ViewportBase::setTabletRotation(const float& rotation) { m_input->setTabletRotation(rotation); }
void ViewportBase::setTabletTilt(const float& x, const float& y) { m_input->setTabletTilt(x, y); }
void ViewportBase::pressMousePos(float& x, float& y) const { m_input->pressMousePos(x, y); }
void ViewportBase::curentMousePos(float& x, float& y) const { m_input->curentMousePos(x, y); }
