#pragma once
// The 3-D scene exporters of the Alembic and USD plug-ins, loaded at run time
// through the entry points allocateExport and deleterExport, and the loading
// of a panel's models before an export.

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
