/*
 * Keeps the modifiers of the pointer event in delivery in one global, which a PointerEventDelivery
 * sets for its lifetime and deliveredPointerModifiers reads.
 */
#include "UI/PointerEventModifiers.h"

#include <QEvent>
#include <QInputEvent>

namespace {

// Only the GUI thread delivers input events.
std::optional<Qt::KeyboardModifiers> g_delivered;

bool isPointerEvent(QEvent::Type type) {
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
        return true;
    default:
        return false;
    }
}

} // namespace

std::optional<Qt::KeyboardModifiers> deliveredPointerModifiers() {
    return g_delivered;
}

PointerEventDelivery::PointerEventDelivery(const QEvent* event) {
    // Other events leave an outer delivery's modifiers in place; the type test also makes the cast
    // to QInputEvent valid.
    if (!event || !isPointerEvent(event->type()))
        return;
    m_set = true;
    m_saved = g_delivered;
    g_delivered = static_cast<const QInputEvent*>(event)->modifiers();
}

PointerEventDelivery::~PointerEventDelivery() {
    if (m_set)
        g_delivered = m_saved;
}
