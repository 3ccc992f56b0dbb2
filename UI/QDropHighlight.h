#pragma once
// The marker a drop target shows over the place a drop would land: the
// application's highlight colour, translucent, with an opaque 2-pixel
// outline. It has no background of its own and lets mouse events through.

#include <QWidget>

class QDropHighlight : public QWidget {
public:
    explicit QDropHighlight(QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
};
