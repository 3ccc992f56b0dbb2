#pragma once
// The application's one top-level window, holding the workspace widget. Its
// geometry is stored as the frame's corner and the client area's size, and
// setWindowSize restores such a pair to the same placement.

#include <QMainWindow>
#include <QRect>

class QWorkspaceWindow : public QMainWindow {
    Q_OBJECT
public:
    QWorkspaceWindow();
    ~QWorkspaceWindow() override = default;

    // The frame's top-left corner.
    QPoint posCorrected() const { return pos(); }
    // The client area's size.
    QSize sizeCorrected() const { return geometry().size(); }

    // 900 x 500 centred on the primary screen's available area, a little
    // above the middle.
    void setDefaultWindowSize(bool);
    // Places the window for a stored rectangle (frame corner, client size).
    void setWindowSize(const QRect& rect, bool, bool);

    // The default rectangle for a screen's available area, before the
    // title-bar shift.
    static QRect defaultWindowRect(const QRect& available);

protected:
    void changeEvent(QEvent* event) override;
};
