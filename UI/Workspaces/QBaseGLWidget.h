#pragma once
// The common base of the canvas and stage OpenGL views: a GL window that is
// also a viewport (App/Viewport), so every Qt mouse and tablet event is
// turned into the shared input record and then into one of the four
// argument-less handlers the views implement. It carries the GL set-up of
// both flavours (the 3.3 core canvas context and the 2.1 compatibility
// stage context) and the "loading" picture a view paints while it has
// nothing to show.
//
// Main thread only.

#include "UI/Workspaces/BaseTabletWidget.h"
#include "UI/Workspaces/QGLWindow.h"

#include <QPointF>

#include <memory>
#include <string>

class DrawGL2FastRect2D;
class DrawGLFastRect2D;
class QEnterEvent;
class QMouseEvent;
class QTabletEvent;
class QWidget;
class QWorkspaceWidget;

namespace G3D {
class RenderDevice;
} // namespace G3D

class QBaseGLWidget : public QGLWindow, public BaseTabletWidget {
    Q_OBJECT
public:
    QBaseGLWidget(QGLContextPlus* context, QWidget* parent, QWorkspaceWidget* workspace,
                  std::shared_ptr<G3D::RenderDevice> stageDevice);
    ~QBaseGLWidget() override;

    virtual void resetUISettings(const std::string& id) = 0;
    virtual void loadUISettings(const std::string& id) = 0;
    virtual void saveUISettings(const std::string& id) = 0;
    virtual void setPaintEmpty(bool on) { m_paintEmpty = on; }
    bool paintEmpty() const { return m_paintEmpty; }

    QWorkspaceWidget* workspace() const { return m_workspace; }
    QWidget* parentWidget() const { return m_parentWidget; }
    // The device pixel ratio of the window's screen, 1 without a screen.
    float pixelRatio() const;
    bool pixelDoublingActive() const;

    void resizeGL(int width, int height) override;

    // The argument-less handlers of the viewport; empty here.
    void mousePressEvent() override {}
    void mouseMoveEvent() override {}
    void mouseReleaseEvent() override {}
    void mouseDoubleClickEvent() override {}

    virtual void initializeGLCore();
    virtual void deleteGLCore();
    virtual void initializeGLCompatibility();
    virtual void deleteGLCompatibility();
    virtual void glDraw() {}
    virtual void paintEmptyGLCore();
    virtual void paintEmptyGLCompatibility();

    // Loads a picture (a Qt resource or file path) into a new RGBA8 texture;
    // texture stays 0 when the picture cannot be read. Context current.
    bool loadTextureCore(const std::string& path, unsigned& texture);
    bool loadTextureCompatibility(const std::string& path, unsigned& texture);

    // Event position in device pixels: mouse positions are rounded to whole
    // logical pixels first (halves away from zero), tablet positions are not.
    static QPointF mouseDevicePosition(const QPointF& position, float ratio);
    static QPointF tabletDevicePosition(const QPointF& position, float ratio);

    // One pen sample as the input record keeps it: the position in device
    // pixels after the preference's cursor offset (logical pixels), the
    // pressure as reported, the rotation in radians counter-clockwise and
    // the tilt as fractions of full tilt (-1 to 1, y positive away from the
    // user), which is how the platform pen events the brushes were tuned
    // with report them.
    struct TabletSample {
        QPointF position;
        float pressure = 0.0f;
        float rotation = 0.0f;
        float tiltX = 0.0f;
        float tiltY = 0.0f;
    };
    static TabletSample tabletSample(const QPointF& position, qreal pressure, qreal rotationDegrees, qreal xTilt,
                                     qreal yTilt, float ratio, float offsetX, float offsetY);

    G3D::Core::RenderDevice* coreDevice() const { return renderDevice(); }
    const std::shared_ptr<G3D::RenderDevice>& stageDevice() const { return m_stageDevice; }
    const std::shared_ptr<DrawGLFastRect2D>& rectDrawer() const { return m_rect; }

public slots:
    void updateGL() { glDraw(); }

protected:
    virtual void enterEvent(QEnterEvent* event);
    virtual void leaveEvent(QEvent* event);
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void tabletEvent(QTabletEvent* event) override;
    bool nativeEvent(const QByteArray& eventType, void* message, qintptr* result) override;

    // Whether Qt's mouse and tablet events drive the view, from the
    // tablet-driver preference.
    bool mouseEventsAllowed() const;
    bool tabletEventsAllowed() const;
    void writeDriverReport();

    // The window is made current on its context for GL work outside paint.
    bool makeContextCurrent();
    void doneContextCurrent();

    unsigned m_loadingTexture = 0;
    unsigned m_loadingTexture2x = 0;

private:
    void setButtons(Qt::MouseButtons buttons, bool left);

    QWorkspaceWidget* m_workspace = nullptr;
    QWidget* m_parentWidget = nullptr;
    bool m_paintEmpty = false;
    std::shared_ptr<G3D::RenderDevice> m_stageDevice;
    std::shared_ptr<DrawGLFastRect2D> m_rect;
    std::shared_ptr<DrawGL2FastRect2D> m_rect2;
    // The last move came too soon after the one before and was not handed
    // on; the release hands its position on first, so a stroke whose moves
    // all arrived in one burst (a busy main thread) still reaches its end.
    bool m_moveHeldBack = false;
    // A pen is in proximity (set by the application's proximity events).
    bool m_handlerAllowed = true;
};
