#pragma once
// The canvas and stage tool settings of the interface. Each workspace layout
// keeps its own copy of the canvas tool options in the settings file, under
// "UI/" + layout id + "/ToolSettings/CanvasTools/"; the canvas tools palette
// loads and saves them with the layout. The paint and eraser presets are
// not among them (they live in the current-brushes file beside the settings)
// and survive a load unchanged. The stage tool options are not persisted.
//
// Main thread only.

#include "Core/CanvasToolsSettings.h"
#include "Core/StageToolsSettings.h"

#include <QString>

#include <string>

class QCanvasToolsSettings : public CanvasToolsSettings {
public:
    QCanvasToolsSettings();
    ~QCanvasToolsSettings() override;

    void reset() override;
    // Every option to its default, then the stored values of the layout;
    // the previous tool equals the loaded tool afterwards.
    void load(const std::string& ui) override;
    void save(const std::string& ui) override;

    static QString group(const std::string& ui);
};

class QStageToolsSettings : public StageToolsSettings {
public:
    QStageToolsSettings();

    void reset() override;
    // Nothing is stored: every load returns the options to their defaults.
    void load(const std::string& ui) override;
    void save(const std::string& ui) override;
};
