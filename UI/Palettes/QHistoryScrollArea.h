#pragma once
// The list area of the "Undo History" palette: a content widget in which the
// palette places its rows by hand, and a vertical scroll bar whose value is
// the number of pixels the list is scrolled down.

#include <QFrame>

class QHistoryPaletteWidget;
class QScrollBar;
class QWheelEvent;

class QHistoryScrollArea : public QFrame {
    Q_OBJECT
public:
    explicit QHistoryScrollArea(QHistoryPaletteWidget* palette);
    ~QHistoryScrollArea() override = default;

    QWidget* contentWidget() const { return m_content; }
    QScrollBar* scrollBar() const { return m_scrollBar; }

protected:
    // One 15-degree notch moves the list by one pixel; a pixel delta moves
    // it by that many pixels.
    void wheelEvent(QWheelEvent* event) override;

private:
    QWidget* m_content = nullptr;
    QScrollBar* m_scrollBar = nullptr;
};
