#pragma once
// The USD exporter of the plug-in: the stages of the chosen panels, or a
// list of stage entries, written as one USD text file.

#include "App/Export/ModelExportBase.h"

class ModelUSDExport : public ModelExportBase {
public:
    void save(const std::string& path, const std::vector<std::shared_ptr<StageEntry>>& entries,
              const ModelExportBaseSettings& settings) override;
    void save(const std::string& path, const std::map<std::string, std::string>& items,
              const ModelExportBaseSettings& settings, ProgressIndicator* progress) override;
};
