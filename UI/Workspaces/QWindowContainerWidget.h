#pragma once
// Carries a QWindow (an OpenGL view) inside the widget tree: keeps the
// window's geometry in step with the widget, shows and hides it with the
// widget, moves it under the top-level window's native window on the first
// show, and passes focus and drag and drop on to it. The window is never
// owned or deleted here.

#include <QPointer>
#include <QWidget>
#include <QWindow>

class QScreen;

class QWindowContainerWidget : public QWidget {
    Q_OBJECT
public:
    // window must not be null.
    QWindowContainerWidget(QWindow* window, QWidget* parent);
    ~QWindowContainerWidget() override;

    QWindow* containedWindow() const { return m_window.data(); }
    // True while the window still hangs under the holder window.
    bool isStillAnOrphan() const;
    void updateUsesNativeWidgets() {}
    void updateGeometry();
    QWindow* holderWindow() { return &m_holder; }

public slots:
    void focusWindowChanged(QWindow* focusWindow);
    void windowScreenChanged(QScreen* screen);

protected:
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent*) override {}

private:
    QPointer<QWindow> m_window;
    QWindow* m_lastFocusWindow = nullptr;
    // Parent of the window until the first show.
    QWindow m_holder;
    bool m_usesNativeWidgets = false;
};
