// A modifier asked for while a pointer event is handled is the one that
// event carries, whatever the keyboard shows by then.

#include "UI/PointerEventModifiers.h"

#include "UI/QCustomApplication.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QWidget>

namespace PointerEventModifiersTestCases {

namespace {

// Notes what the application answers while one of its handlers runs. The handlers ignore the event
// they are given, so what is seen can only come from the application's own queries.
class Probe : public QWidget {
public:
    Qt::KeyboardModifiers seen;
    void record() {
        // Starts empty, or a modifier of the previous event would remain set.
        seen = {};
        if (g_customApplication->altModifier())
            seen |= Qt::AltModifier;
        if (g_customApplication->shiftModifier())
            seen |= Qt::ShiftModifier;
        if (g_customApplication->controlModifier())
            seen |= Qt::ControlModifier;
    }

protected:
    void mousePressEvent(QMouseEvent*) override { record(); }
    void wheelEvent(QWheelEvent*) override { record(); }
};

} // namespace

TEST(PointerEventModifiersTest, AModifierAskedDuringAPointerEventIsTheOneTheEventCarried) {
    ASSERT_NE(g_customApplication, nullptr);
    // An override left in place could answer instead of the event.
    g_customApplication->setKeyboardModifiersOverride(std::nullopt);
    Probe probe;
    // Each round expects modifiers that the other leaves out, so a fixed or stale answer fails in
    // one of them.
    for (const Qt::KeyboardModifiers modifiers :
         {Qt::KeyboardModifiers(Qt::AltModifier), Qt::KeyboardModifiers(Qt::ShiftModifier | Qt::ControlModifier)}) {
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton,
                          modifiers);
        // sendEvent returns after the handler has run, so the result can be read at once.
        QApplication::sendEvent(&probe, &press);
        EXPECT_EQ(probe.seen, modifiers);
        QWheelEvent wheel(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, 120), Qt::NoButton, modifiers,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(&probe, &wheel);
        EXPECT_EQ(probe.seen, modifiers);
    }
    // Outside a delivery there must be no value, or later queries would repeat an old event's
    // modifiers.
    EXPECT_FALSE(deliveredPointerModifiers().has_value()) << "kept after the delivery";
}

} // namespace PointerEventModifiersTestCases
