// The brush library's actions that the brush palettes share: adding a
// preset from the current tool's brush and adding a folder.

#include "UI/QCustomApplication.h"

#include "Core/BrushFolder.h"
#include "Core/BrushPreset.h"
#include "Core/BrushPresets.h"
#include "Core/CanvasToolsSettings.h"
#include "UI/Workspaces/QWorkspaceWidget.h"

#include <QInputDialog>

bool QCustomApplication::askText(const QString& title, const QString& label, QString& text) {
    if (!m_workspaceWidget)
        return false;
    QInputDialog dialog(nullptr, Qt::Dialog);
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setWindowTitle(title);
    dialog.setLabelText(label);
    dialog.setTextValue(text);
    if (m_workspaceWidget->runDialog(dialog) != QDialog::Accepted)
        return false;
    text = dialog.textValue();
    return true;
}

void QCustomApplication::brushPresetsAddBrush() {
    const std::shared_ptr<CanvasToolsSettings>& tools = canvasToolsSettings();
    const std::shared_ptr<BrushPresets>& library = brushPresets();
    if (!tools || !library)
        return;
    const CanvasToolMode tool = tools->currentTool();
    if (tool != CanvasToolPaint && tool != CanvasToolEraser)
        return;
    const std::shared_ptr<BrushPreset> brush = tool == CanvasToolPaint ? tools->paintBrush() : tools->eraseBrush();
    if (!brush)
        return;
    QString name = QStringLiteral("Untitled Brush Preset");
    if (!askText(QStringLiteral("Set Brush Preset Name"), QStringLiteral("Brush Preset Name:"), name))
        return;
    auto copy = std::make_shared<BrushPreset>(*brush);
    copy->setLabel(name.toStdString());
    copy->generateNewUuid();
    library->setNeedSave();
    library->append(copy);
    updateUI_toolsChanged();
}

void QCustomApplication::brushPresetsAddGroup() {
    const std::shared_ptr<BrushPresets>& library = brushPresets();
    if (!library)
        return;
    QString name = QStringLiteral("Untitled Brush Group");
    if (!askText(QStringLiteral("Set Brush Group Name"), QStringLiteral("Brush Group Name:"), name))
        return;
    auto folder = std::make_shared<BrushFolder>(name.toStdString());
    folder->generateNewUuid();
    library->setNeedSave();
    library->append(folder);
    updateUI_toolsChanged();
}
