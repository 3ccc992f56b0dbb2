#pragma once
// What the welcome wizard and the quick-start hints share: their pictures
// from the resource folder, the page counter and the dark button bar.

#include <QString>

class QLabel;
class QStackedWidget;

namespace WizardPages {

// The picture folder followed by name, loaded at picture ratio 2; a picture
// that does not load leaves the label empty.
void setPicture(QLabel* label, const QString& name);
// Shows the page delta pages away; beyond the first or last page nothing
// changes.
void turnPage(QStackedWidget* pages, int delta);
// "n / count" for the page at index (from 0).
QString pageCounter(int index, int count);
// The button bar of the welcome wizard; the quick-start hints put one rule
// for disabled widgets in front of it.
extern const char* const kButtonBarStyle;
extern const char* const kDisabledStyle;

} // namespace WizardPages
