#pragma once
// The model kind of stage entry: places an imported 3D model. The entry
// stores where the model file lives, its stage material and two export
// settings; the model itself lives in the project's model cache, shared by
// every entry naming the same file, and the entry draws an instance of it.
//
// A loaded entry holds exactly one share of the cache while referenceLoaded
// is set and loadedReferencePath is not empty; copies take their own share.

#include "Base/ArticulatedModel.h"
#include "Core/DLLoader.h"
#include "Core/ModelBaseParser.h"
#include "Core/StageEntry.h"

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>

class ModelCache;
class Project;

// The answers of the reads of one load of many entries (a stage's update,
// an import, a paste): a path whose reader refused it is read once, and the
// other entries naming it take the same reasons instead of reading it
// again. A later load asks the reader anew. The load's parallel tasks share
// it: the mutex guards the map.
class StageModelReads {
public:
    // True, with the reasons, when this load's read of path was refused.
    bool refused(const std::string& path, std::string& reasons) const;
    void refuse(const std::string& path, const std::string& reasons);

private:
    mutable std::mutex m_mutex;
    std::map<std::string, std::string> m_refused;
};

// The model parser plug-ins, opened by the first model entry of the process.
extern dlloader::DLLoader<ModelBaseParser> modelAbcParserDLLoader;
extern dlloader::DLLoader<ModelBaseParser> modelUSDParserDLLoader;
// Set once both plug-ins have been opened (whether or not they were found).
extern std::atomic<bool> modelParserDLLoader;

class StageEntryModel : public StageEntry {
public:
    static constexpr G3D::uint32 fileVersion = 3;

    // Uuid of the stage material bound to the model.
    std::string material = "default";
    // "" absolute path, "primitive", "local", or an external library's id.
    std::string referenceLibrary;
    std::string referenceFilename;
    std::string exportObjectLabel;
    std::string exportFilePath;

    explicit StageEntryModel(const std::string& label);
    // A copy of a loaded entry takes its own share of the cached model.
    StageEntryModel(const StageEntryModel& other);
    ~StageEntryModel() override;

    std::shared_ptr<StageEntry> copy() const override;
    StageEntryType type() const override { return StageEntryTypeModel; }
    void typeString(std::string& text) const override { text = "Model"; }
    using StageEntry::typeString;
    bool streamOut(G3D::BinaryOutput& output, std::string& errors) const override;
    bool streamIn(G3D::BinaryInput& input, std::string& errors) override;
    void boundingBox(G3D::AABox& box, bool includeChildren, bool accumulate, bool worldSpace) override;

    const bool& reference() const { return m_reference; }
    void setReference(bool reference) { m_reference = reference; }
    const bool& referenceLoaded() const { return m_referenceLoaded; }
    // Why the last loadReference gave the entry no model, one line per
    // reason ending in "\n"; empty when it loaded.
    const std::string& loadErrors() const { return m_loadErrors; }
    // A read the user gave up is no refusal: the next load tries again.
    void forgetLoadErrors() { m_loadErrors.clear(); }
    const std::string& loadedReferencePath() const { return m_loadedReferencePath; }

    // Reads the file by its extension, or shares the cached model of the same
    // path in the project's cache; the entry stays unloaded when nothing
    // could be read. The project must outlive the entry's share. With reads,
    // a path that load refused already is not read again.
    void loadReference(Project* project, const std::string& libraryFolder, const std::string& filePath,
                       const float& unitScale, bool merge, bool preferAlembic, StageModelReads* reads = nullptr);
    // Drops the engine entity and the entry's share (of the cache it was
    // loaded from; project serves only when that is unknown). The flag does
    // not change the behaviour.
    void unloadReference(Project* project, bool flag);
    G3D::int32 referenceCount(Project* project) const;

    // The same on a cache of the caller's.
    void loadReference(const std::shared_ptr<ModelCache>& cache, const std::string& libraryFolder,
                       const std::string& filePath, const float& unitScale, bool merge, bool preferAlembic,
                       StageModelReads* reads = nullptr);
    void unloadReference(const std::shared_ptr<ModelCache>& cache, bool flag);
    G3D::int32 referenceCount(const std::shared_ptr<ModelCache>& cache) const;

    void setArticulatedModel(const std::shared_ptr<G3D::ArticulatedModel>& instance);
    void updateArticulatedModelUuid();
    // The engine model drawn by the entry, when loaded.
    std::shared_ptr<G3D::ArticulatedModel> articulatedModel() const;

    // Reads a file by its lower-cased extension; empty when no reader made a
    // model (lines appended to errors).
    static std::shared_ptr<G3D::ArticulatedModel>
    readModelFile(const std::string& path, const std::string& libraryFolder, float unitScale, std::string& errors);

private:
    bool streamInRecord(G3D::BinaryInput& input);
    void holdShare(const std::shared_ptr<ModelCache>& cache, const std::string& path,
                   const std::shared_ptr<G3D::ArticulatedModel>& model);

    bool m_reference = false;
    bool m_referenceLoaded = false;
    std::string m_loadErrors;
    std::string m_loadedReferencePath;
    // The cache the entry's share belongs to (a view of the project's
    // cache, or one of the caller's); empty while the entry holds no share.
    std::shared_ptr<ModelCache> m_cache;
};
