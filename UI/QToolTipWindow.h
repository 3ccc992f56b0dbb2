#pragma once
// The one application tool-tip window: shows a control's rich help text at
// the pointer, keeps itself on the screen and hides a quarter second after
// the pointer moves away (or at once when the application is deactivated).

#include <QPoint>
#include <QRect>
#include <QWidget>

class QLabel;

class QToolTipWindow : public QWidget {
    Q_OBJECT
public:
    explicit QToolTipWindow(QWidget* parent);

    // Grows the window to the wrapped text, 277 wide, at most 500 high.
    void setText(const QString& text);
    QString text() const;

    // Where a window of the given size at position goes on a screen whose
    // available area is available: right of the pointer and below it, flipped
    // left or above when it would leave the area, and kept inside it.
    static QPoint placement(const QPoint& position, const QSize& size, const QRect& available);
    // Whether the pointer still counts as resting where it was at show().
    static bool pointerRests(const QPoint& shownAt, const QPoint& now);

public slots:
    void show();
    void checkHide();

protected:
    bool event(QEvent* event) override;

private:
    QLabel* m_label = nullptr;
    QPoint m_shownAt;
};
