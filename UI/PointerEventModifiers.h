#pragma once
// The keyboard modifiers a pointer event carries, kept while the event is
// delivered. A modifier asked for while handling a press, move, release,
// wheel or pen event is the one held when that event happened, not the one
// the keyboard shows by the time a busy program gets to it: an Alt released
// right after an Alt-drag began must still orbit.

#include <QtCore/qnamespace.h>

#include <optional>

class QEvent;

// The modifiers of the pointer event being delivered on the GUI thread, if
// one is.
std::optional<Qt::KeyboardModifiers> deliveredPointerModifiers();

// Marks the delivery of one event; nests.
class PointerEventDelivery {
public:
    explicit PointerEventDelivery(const QEvent* event);
    ~PointerEventDelivery();
    PointerEventDelivery(const PointerEventDelivery&) = delete;
    PointerEventDelivery& operator=(const PointerEventDelivery&) = delete;

private:
    bool m_set = false;
    std::optional<Qt::KeyboardModifiers> m_saved;
};
