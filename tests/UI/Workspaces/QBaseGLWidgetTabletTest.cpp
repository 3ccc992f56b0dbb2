// Pen input through Qt's tablet events: the sample mapping (position with
// the cursor offset, pressure as reported, rotation and tilt in the
// platform pen form the brushes expect), and a real tablet event reaching
// the canvas view's input record.

#include "tests/UI/Workspaces/CanvasViewFixture.h"

#include "App/App/Preferences/ApplicationPreferences.h"
#include "UI/Workspaces/QCanvasGLWidget.h"

#include <QCoreApplication>
#include <QPointingDevice>
#include <QTabletEvent>

#include <cmath>

namespace QBaseGLWidgetTabletTestCases {

namespace {

// Checks pen input at two levels: raw values go straight through the static mapping
// QBaseGLWidget::tabletSample, then whole QTabletEvents are sent to a shown canvas view and read
// back from its input record. Both tests expect the same conversion, so the numbers in the second
// follow from the rules in the table. The second skips when no view can be shown, and changes the
// tablet support preference while it runs.
constexpr float kPi = 3.1415927f;

} // namespace

TEST(QBaseGLWidgetTabletRules, SamplesTakeThePlatformPenForm) {
    // Rotation is mirrored within one turn: 90 gives 360 - 90 = 270, -90 gives 90 and 360 gives 0.
    // Tilt is degrees over 60 kept within -1 to 1, with the sign of y turned: 30 and -30 both give
    // 0.5, while 90 would be 1.5 and gives 1. Position is scaled by ratio, so 10.5 at 2 becomes
    // 21, and the cursor offset is added, so 10 and 3 make 13.
    const struct {
        QPointF at;
        qreal pressure, rotation, xTilt, yTilt;
        float ratio, offsetX, offsetY;
        QPointF position;
        float rotationRadians, tiltX, tiltY;
    } rows[] = {
        {{10, 20}, 0.5, 0, 0, 0, 1, 0, 0, {10, 20}, 0, 0, 0},
        {{10.5, 20.25}, 1.0, 90, 30, -30, 2, 0, 0, {21, 40.5}, 270 * kPi / 180, 0.5f, 0.5f},
        {{10, 20}, 0.25, -90, 60, 60, 1, 3, -4, {13, 16}, 90 * kPi / 180, 1, -1},
        {{0, 0}, 0.0, 360, 90, -90, 1, 0, 0, {0, 0}, 0, 1, 1}, // tilt is clamped to full
    };
    for (const auto& r : rows) {
        const auto s = QBaseGLWidget::tabletSample(r.at, r.pressure, r.rotation, r.xTilt, r.yTilt, r.ratio, r.offsetX,
                                                   r.offsetY);
        EXPECT_EQ(s.position, r.position) << r.rotation;
        EXPECT_FLOAT_EQ(s.pressure, float(r.pressure));
        EXPECT_NEAR(s.rotation, r.rotationRadians, 1e-5) << r.rotation;
        EXPECT_FLOAT_EQ(s.tiltX, r.tiltX) << r.xTilt;
        EXPECT_FLOAT_EQ(s.tiltY, r.tiltY) << r.yTilt;
    }
}

TEST_F(CanvasViewFixture, TabletPressureTiltAndRotationReachTheInputRecord) {
    auto layer = std::make_shared<Layer>("Ink", LayerType::Bitmap);
    addPanel("P1", {layer});
    if (!showView())
        GTEST_SKIP() << skipReason;
    ApplicationPreferences* prefs = application->preferences();
    ASSERT_TRUE(prefs);
    const TabletDriverSupport support = prefs->tabletDriverSupport();
    // Set before the first press, because the preference decides whether the view takes pen
    // events. The earlier value waits in support and is put back as the last step.
    prefs->setTabletDriverSupport(TabletDriverSupportQt);
    application->canvasToolsSettings()->setCurrentTool(CanvasToolHand);

    QPointingDevice pen(QStringLiteral("pen"), 8, QInputDevice::DeviceType::Stylus, QPointingDevice::PointerType::Pen,
                        QInputDevice::Capability::Position | QInputDevice::Capability::Pressure |
                            QInputDevice::Capability::XTilt | QInputDevice::Capability::YTilt |
                            QInputDevice::Capability::Rotation,
                        1, 3);
    const QPointF at(50, 60);
    // By the table's rules x tilt 30 gives 0.5, y tilt -15 gives 15 / 60 = 0.25 and rotation 90
    // gives 270 degrees.
    QTabletEvent press(QEvent::TabletPress, &pen, at, gl->mapToGlobal(at), 0.5, 30, -15, 0, 90, 0, Qt::NoModifier,
                       Qt::LeftButton, Qt::LeftButton);
    QCoreApplication::sendEvent(gl, &press);
    EXPECT_FLOAT_EQ(gl->input()->tabletPressure(), 0.5f);
    EXPECT_FLOAT_EQ(gl->input()->tabletTilt().x, 0.5f);
    EXPECT_FLOAT_EQ(gl->input()->tabletTilt().y, 0.25f);
    EXPECT_NEAR(gl->input()->tabletRotation(), 270 * kPi / 180, 1e-5);
    QTabletEvent release(QEvent::TabletRelease, &pen, at, gl->mapToGlobal(at), 0.0, 0, 0, 0, 0, 0, Qt::NoModifier,
                         Qt::LeftButton, Qt::NoButton);
    QCoreApplication::sendEvent(gl, &release);

    // With tablet support off the view leaves the record to the mouse.
    prefs->setTabletDriverSupport(TabletDriverSupportNone);
    // A pressure of 0.8 matches neither the first press nor the release, so a record that took
    // this event would show it.
    QTabletEvent ignored(QEvent::TabletPress, &pen, at, gl->mapToGlobal(at), 0.8, 0, 0, 0, 0, 0, Qt::NoModifier,
                         Qt::LeftButton, Qt::LeftButton);
    QCoreApplication::sendEvent(gl, &ignored);
    EXPECT_FLOAT_EQ(gl->input()->tabletPressure(), 0.0f);
    prefs->setTabletDriverSupport(support);
}

} // namespace QBaseGLWidgetTabletTestCases
