/*
 * Gives wizard-like dialogs their style sheets, pictures, page turning and page counter. The
 * functions keep no state: the current page lives in the stacked widget, and the counter text is
 * made from the numbers passed in. The style strings are plain text that the caller joins and sets
 * on its own widgets.
 */
#include "UI/Dialogs/WizardPages.h"

#include "UI/Workspaces/QWelcomeWidget.h"

#include <QLabel>
#include <QPixmap>
#include <QStackedWidget>

namespace WizardPages {

const char* const kButtonBarStyle =
    "QLabel, QCheckBox { color: #e6e6e6; font-size: 12px; background-color: rgba(0, 0, 0, 0); }\n"
    "QPushButton { color: #e6e6e6; font-size: 13px; border: 1px solid #4d4d4d; border-radius: 5px; padding: 2px;"
    " background-color: qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1, stop: 0 #3f3f3f, stop: 1 #343434); }\n"
    "QPushButton:pressed { background-color: qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1, stop: 0 #252525, stop: 1 #232323); }\n"
    "QCheckBox::indicator { width: 14px; height: 14px; border: 1px solid #474747; border-radius: 3px;"
    " background-color: qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1, stop: 0 #3f3f3f, stop: 1 #363636); }\n"
    "QCheckBox::indicator:checked, QCheckBox::indicator:pressed { image: url(:/Ul_Elements/checkboxTick); }\n"
    "QCheckBox::indicator:checked:disabled { image: url(:/Ul_Elements/checkboxTickDisabled); }\n";

// The :disabled state makes this selector more specific than the bare QLabel or QPushButton ones,
// so its colours win even when the rule stands first.
const char* const kDisabledStyle = "*:disabled { color: #404040; background-color: #323232; }\n";

void setPicture(QLabel* label, const QString& name) {
    QPixmap picture(QWelcomeWidget::imageFolder() + name);
    if (picture.isNull()) {
        label->clear();
        return;
    }
    // At ratio 2 a picture 400 pixels wide takes up 200 units of the layout and stays sharp on
    // high-density screens.
    picture.setDevicePixelRatio(2.0);
    label->setPixmap(picture);
}

void turnPage(QStackedWidget* pages, int delta) {
    // An empty stack has index -1, so a delta of 1 gives 0, which the count of 0 then rejects.
    const int index = pages->currentIndex() + delta;
    if (index >= 0 && index < pages->count())
        pages->setCurrentIndex(index);
}

QString pageCounter(int index, int count) {
    return QString::number(index + 1) + QStringLiteral(" / ") + QString::number(count);
}

} // namespace WizardPages
