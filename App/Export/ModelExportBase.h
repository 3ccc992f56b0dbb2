#pragma once
// The 3-D scene exporters of the Alembic and USD plug-ins, loaded at run time
// through the entry points allocateExport and deleterExport, and the loading
// of a panel's models before an export.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class Panel;
class ProgressIndicator;
class StageEntry;

// The base of the settings objects the export dialog hands to the plug-ins.
class ModelExportBaseSettings {
public:
    virtual ~ModelExportBaseSettings();
};

// What the model-export plug-ins read, in this field order; beside the
// interface, since the plug-ins read them too.
class ModelUSDExportSettings : public ModelExportBaseSettings {
public:
    ~ModelUSDExportSettings() override = default;
    int32_t type = 0;
    bool exportPanelCamera = true;
    bool exportStageObjects = true;
    bool addStepKeyframes = true;
    bool visibilityAsZeroScale = false;
};

class ModelAlembicExportSettings : public ModelExportBaseSettings {
public:
    ~ModelAlembicExportSettings() override = default;
    // 1 for an Ogawa archive, 0 for HDF5.
    int32_t archiveType = 1;
    bool exportPanelCamera = true;
    bool exportStageObjects = true;
    bool visibilityAsZeroScale = false;
};

class ModelExportBase {
public:
    virtual ~ModelExportBase();

    // Writes the stage entries to a file; the base does nothing.
    virtual void save(const std::string& path, const std::vector<std::shared_ptr<StageEntry>>& entries,
                      const ModelExportBaseSettings& settings);
    // Writes the scenes of several panels (uuid to name) to one file; the
    // base does nothing.
    virtual void save(const std::string& path, const std::map<std::string, std::string>& items,
                      const ModelExportBaseSettings& settings, ProgressIndicator* progress);

    // Loads the panel's stage on the calling thread and every model of it
    // that is not loaded yet. Failures are left to the model entries.
    void preloadModelReferences(std::shared_ptr<Panel> panel);
};
