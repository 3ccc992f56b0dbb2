/*
 * Builds a menu of brush presets afresh each time it is about to open, so it follows the current
 * presets without being told of changes. Folders become submenus, and m_presetActions links each
 * preset's action to its preset for the one slot that serves them all. Choosing a preset hands a
 * copy to the current tool, while the other entries go to the application or its presets. Import
 * and export are put off through flags that runPending picks up from the event loop.
 */
#include "UI/Workspaces/QBrushPresetMenu.h"

#include "Base/UsageStatistics.h"
#include "Core/BrushFolder.h"
#include "Core/BrushPreset.h"
#include "Core/BrushPresets.h"
#include "Core/CanvasToolsSettings.h"
#include "UI/QCustomApplication.h"

#include <QTimer>

QBrushPresetMenu::QBrushPresetMenu(QWidget* parent) : QBrushPresetMenu(QString(), parent) {}

QBrushPresetMenu::QBrushPresetMenu(const QString& title, QWidget* parent) : QMenu(title, parent) {
    connect(this, &QMenu::aboutToShow, this, &QBrushPresetMenu::menuShow);
}

void QBrushPresetMenu::menuShow() {
    clear();
    // The keys are pointers to actions of the previous build, some of which clear() has just
    // deleted, so the map has to be emptied along with the menu.
    m_presetActions.clear();
    addAction(tr("&New Brush Preset..."), this, &QBrushPresetMenu::setAddPushButton);
    addSeparator();
    addAction(tr("Brush Presets:"))->setEnabled(false);

    if (!g_customApplication || !g_customApplication->brushPresets())
        return;
    const std::shared_ptr<BrushFolder>& root = g_customApplication->brushPresets()->rootFolder();
    // With no presets the menu ends after its heading; the entries below need at least one preset
    // or folder in the root.
    if (!root || root->sizeBrushPresetBase() == 0)
        return;
    addBrushFolder(root, this);
    addSeparator();
    addAction(tr("&Reset Brush Presets"), this, &QBrushPresetMenu::setResetAction);
    addAction(tr("&Clear Brush Presets"), this, &QBrushPresetMenu::setClearAction);
    addSeparator();
    addAction(tr("&Import Brush Presets..."), this, &QBrushPresetMenu::setImportAction);
    addAction(tr("&Export Brush Presets..."), this, &QBrushPresetMenu::setExportAction);
}

// Calls itself for each folder with the new submenu as target, so the nesting of the menus follows
// that of the folders. An empty folder still gets a submenu, and a child that is neither folder
// nor preset is skipped.
void QBrushPresetMenu::addBrushFolder(const std::shared_ptr<BrushFolder>& folder, QMenu* menu) {
    if (!folder || !menu)
        return;
    for (int i = 0; i < folder->sizeBrushPresetBase(); ++i) {
        const std::shared_ptr<BrushPresetBase> child = folder->getBrushPresetBase(i);
        if (auto group = std::dynamic_pointer_cast<BrushFolder>(child)) {
            addBrushFolder(group, menu->addMenu(QString::fromStdString(group->label())));
        } else if (auto preset = std::dynamic_pointer_cast<BrushPreset>(child)) {
            QAction* action = menu->addAction(QString::fromStdString(preset->label()));
            m_presetActions[action] = preset;
            connect(action, &QAction::triggered, this, &QBrushPresetMenu::setBrushPresetAction);
        }
    }
}

void QBrushPresetMenu::setBrushPresetAction() {
    // sender() is set only while a signal is being delivered. Called directly, the slot would look
    // up null, find nothing and return.
    const auto found = m_presetActions.find(qobject_cast<QAction*>(sender()));
    if (found == m_presetActions.end() || !found->second || !g_customApplication)
        return;
    const std::shared_ptr<CanvasToolsSettings>& tools = g_customApplication->canvasToolsSettings();
    if (!tools)
        return;
    // The tool gets an object of its own, so replacing or changing its brush does not swap the
    // preset held in the folder.
    auto copy = std::make_shared<BrushPreset>(*found->second);
    // The event says which tool took a preset, never the preset's own name,
    // which the user typed.
    if (tools->currentTool() == CanvasToolPaint) {
        cly::Countly::getInstance().RecordEvent("BrushPresetMenu", {{"PaintBrushPreset", "Preset"}}, 1);
        tools->setPaintBrush(copy);
    } else {
        // Every tool other than paint ends up here and sets the erase brush.
        cly::Countly::getInstance().RecordEvent("BrushPresetMenu", {{"EraseBrushPreset", "Preset"}}, 1);
        tools->setEraseBrush(copy);
    }
    g_customApplication->updateUI_toolsChanged();
}

void QBrushPresetMenu::setAddPushButton() {
    if (g_customApplication)
        g_customApplication->brushPresetsAddBrush();
}

void QBrushPresetMenu::setClearAction() {
    if (!g_customApplication || !g_customApplication->brushPresets())
        return;
    g_customApplication->brushPresets()->setNeedSave();
    g_customApplication->brushPresets()->clear();
    g_customApplication->updateUI_toolsChanged();
}

void QBrushPresetMenu::setResetAction() {
    if (!g_customApplication)
        return;
    g_customApplication->resetBrushPresets();
    g_customApplication->updateUI_toolsChanged();
}

// The menu has closed by the time an action's trigger is delivered; the queued
// call opens the file dialog once the popup's own event handling is over.
void QBrushPresetMenu::setImportAction() {
    m_pendingImport = true;
    QTimer::singleShot(0, this, &QBrushPresetMenu::runPending);
}

void QBrushPresetMenu::setExportAction() {
    m_pendingExport = true;
    QTimer::singleShot(0, this, &QBrushPresetMenu::runPending);
}

// Each flag is cleared before its call, because a dialog can run its own event loop and let a
// second queued runPending in, which would otherwise open it again. If both are set, one call
// handles import and then export, and the other finds nothing to do.
void QBrushPresetMenu::runPending() {
    if (!g_customApplication)
        return;
    if (m_pendingImport) {
        m_pendingImport = false;
        g_customApplication->brushPresetsImport();
    }
    if (m_pendingExport) {
        m_pendingExport = false;
        g_customApplication->brushPresetsExport();
    }
}
