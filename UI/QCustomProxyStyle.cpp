/*
 * Overrides two hints and passes the others to QProxyStyle, so the base style decides them.
 */
#include "UI/QCustomProxyStyle.h"

QCustomProxyStyle::QCustomProxyStyle(QStyle* base) : QProxyStyle(base) {}

int QCustomProxyStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                                 QStyleHintReturn* returnData) const
{
    switch (hint) {
    case QStyle::SH_ComboBox_Popup:
        return 0;
    case QStyle::SH_Slider_AbsoluteSetButtons:
        // A mask of buttons: the slider tests the pressed button against it.
        return Qt::LeftButton | Qt::RightButton | Qt::MiddleButton;
    default:
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
}
