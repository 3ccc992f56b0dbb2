/*
 * Holds what the stage attribute pages share: finding the selected entry, filling their controls
 * without sending signals, and announcing a change. An edit such as setCameraDisplayScale adds its
 * undo point, changes the entry and then calls notifyStageChanged, in that order.
 */
#include "UI/Palettes/StageObjectAttributePages.h"

#include "Core/Stage.h"
#include "Core/StageEntryCamera.h"
#include "Core/StageMaterial.h"
#include "UI/CurrentApplication.h"
#include "UI/QCustomApplication.h"
#include "UI/QtUtils.h"
#include "UI/Workspaces/QWorkspaceWidget.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QSignalBlocker>

#include <cmath>

namespace StageObjectAttributePages {

std::shared_ptr<StageEntry> selectedEntry(QWorkspaceWidget* widget) {
    return widget ? widget->selectedStageEntry() : nullptr;
}

QString helpText(const char* context, const char* description) {
    // Only the description is translated; the link is appended as HTML with a fixed text.
    return QCoreApplication::translate(context, description) + QStringLiteral("<br><br><a href=\"") +
           QLatin1String(QtUtils::documentationBaseAddress) +
           QStringLiteral("Stage_Tools#Object_Space\">More Info</a>");
}

void setHelp(const char* context, const char* description, std::initializer_list<QWidget*> controls) {
    const QString text = helpText(context, description);
    for (QWidget* control : controls)
        control->setWhatsThis(text);
}

void fillMaterials(QComboBox* combo, const Stage* stage, const std::string& current) {
    // Blocks signals until the function returns, so neither clearing nor selecting looks like a
    // user's choice. Without a stage the combo is left empty.
    const QSignalBlocker blocker(combo);
    combo->clear();
    if (!stage)
        return;
    for (const auto& [uuid, material] : stage->stageMaterials()) {
        if (!material)
            continue;
        combo->addItem(QString::fromStdString(material->label()), QString::fromStdString(uuid));
        // The row just added is the last one. Null materials get no row, so a position in the map
        // can't serve as the index.
        if (uuid == current)
            combo->setCurrentIndex(combo->count() - 1);
    }
}

void showValue(QDoubleSpinBox* box, double value) {
    // NaN is replaced before it reaches the box, because it compares false with both limits of a
    // range.
    QtUtils::set(box, std::isnan(value) ? box->minimum() : value, true);
}

void notifyStageChanged(bool* flag) {
    if (!g_customApplication)
        return;
    // The flag is true only while the call below runs, and ends false whatever it was before.
    if (flag)
        *flag = true;
    g_customApplication->updateUI_stageChanged();
    if (flag)
        *flag = false;
}

void setCameraDisplayScale(double value, bool* flag) {
    QWorkspaceWidget* widget = currentWorkspace();
    std::shared_ptr<StageEntryCamera> camera = selected<StageEntryCamera>(widget);
    // Returning before the undo point keeps an unchanged value, such as 0.5 over a stored 0.5,
    // from adding a step. A camera also implies a widget, so widget needs no check of its own.
    if (!camera || value == double(camera->cameraDisplayScale))
        return;
    // Added while the camera still holds the old value; the notification comes last, so that a
    // refresh reads the new one.
    widget->addSetStageCameraValueUndoPoint("setDisplayScaleDoubleSpinBox");
    camera->cameraDisplayScale = float(value);
    notifyStageChanged(flag);
}

} // namespace StageObjectAttributePages
