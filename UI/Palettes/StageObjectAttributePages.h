#pragma once
// What the object attribute pages of the stage share: the entry they edit
// (always the first selected entry of the current workspace, of the page's
// kind), the help texts of their rows, the material row of models and decals,
// and the stage-changed notification sent around a page's refresh guard.

#include <QString>

#include <initializer_list>
#include <memory>
#include <string>

class QComboBox;
class QDoubleSpinBox;
class QWidget;
class QWorkspaceWidget;
class Stage;
class StageEntry;

namespace StageObjectAttributePages {

// The widget's selected stage entry; null without a widget or a selection.
std::shared_ptr<StageEntry> selectedEntry(QWorkspaceWidget* widget);

// The widget's selected entry when it is an Entry; null otherwise.
template <class Entry>
std::shared_ptr<Entry> selected(QWorkspaceWidget* widget) {
    return std::dynamic_pointer_cast<Entry>(selectedEntry(widget));
}

// The description translated in context, then the "More Info" link of the
// object attributes help page, set as the What's This text of each control.
void setHelp(const char* context, const char* description, std::initializer_list<QWidget*> controls);
QString helpText(const char* context, const char* description);

// One row per material of the stage in the order of its material map, text
// the label and data the uuid; the row of current is made current. Signals
// are blocked while the combo is filled.
void fillMaterials(QComboBox* combo, const Stage* stage, const std::string& current);

// Sets a field with its signals blocked; a value that is not a number shows
// the field's minimum, anything else is clamped by the field itself.
void showValue(QDoubleSpinBox* box, double value);

// Sends the stage-changed notification; with guard, sets *flag around it so
// that the page's own refresh leaves the field being typed in alone.
void notifyStageChanged(bool* flag);

// The display scale of the selected camera, shared by both camera pages: an
// equal value does nothing at all; otherwise an undo point, the value, and
// the notification with *flag set.
void setCameraDisplayScale(double value, bool* flag);

} // namespace StageObjectAttributePages
