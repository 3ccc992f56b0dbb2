#pragma once
// The application's widget style: the platform style with two hints changed.
// Combo boxes open a plain list instead of a pop-up menu, and a click with
// the left, right or middle button puts a slider straight at the click.

#include <QProxyStyle>

class QCustomProxyStyle : public QProxyStyle {
    Q_OBJECT
public:
    // Takes ownership of the base style (null: the application's default).
    explicit QCustomProxyStyle(QStyle* base = nullptr);

    int styleHint(StyleHint hint, const QStyleOption* option = nullptr, const QWidget* widget = nullptr,
                  QStyleHintReturn* returnData = nullptr) const override;
};
