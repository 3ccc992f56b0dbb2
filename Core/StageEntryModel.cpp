#include "Core/StageEntryModel.h"

#include "Base/Dispatch.h"
#include "Base/FileSystem.h"
#include "Base/MacUtils.h"
#include "Base/StringUtils.h"
#include "Base/VisibleEntity.h"
#include "Core/Log.h"
#include "Core/ModelCache.h"
#include "Core/ModelDufParser.h"
#include "Core/ModelZqeParser.h"
#include "Core/Project.h"

#include <algorithm>
#include <exception>
#include <mutex>
#include <new>

dlloader::DLLoader<ModelBaseParser> modelAbcParserDLLoader;
dlloader::DLLoader<ModelBaseParser> modelUSDParserDLLoader;
std::atomic<bool> modelParserDLLoader{false};

namespace {

const char* const kAllocatorSymbol = "allocateParser";
const char* const kDeleterSymbol = "deleterParser";
const char* const kAlembicPlugin = "QuarvelPluginAlembic";
const char* const kUsdPlugin = "QuarvelPluginUSD";

// Stages are read on background threads too: the plug-ins open once.
std::once_flag pluginsOpened;

void openModelPlugins() {
    std::call_once(pluginsOpened, [] {
        const std::string folder = MacUtils::getFrameworksPath();
        modelAbcParserDLLoader.setLibrary(folder + "/lib" + kAlembicPlugin + ".so", kAllocatorSymbol, kDeleterSymbol);
        modelAbcParserDLLoader.DLOpenLib();
        modelUSDParserDLLoader.setLibrary(folder + "/lib" + kUsdPlugin + ".so", kAllocatorSymbol, kDeleterSymbol);
        modelUSDParserDLLoader.DLOpenLib();
        modelParserDLLoader = true;
    });
}

std::shared_ptr<G3D::ArticulatedModel> loadWithPlugin(dlloader::DLLoader<ModelBaseParser>& loader,
                                                      const char* pluginName, const std::string& path,
                                                      std::string& errors) {
    auto parser = loader.DLGetInstance();
    if (!parser) {
        errors +=
            std::string("The model parser plug-in ") + pluginName + " is not available; " + path + " was not read.\n";
        return nullptr;
    }
    return parser->load(path, errors);
}

// Clean-up of geometry read by the engine base: vertex merging on, normals
// kept where present, tangents computed, weld and smoothing angles.
G3D::ArticulatedModel::Geometry::CleanGeometrySettings engineCleanSettings() {
    G3D::ArticulatedModel::Geometry::CleanGeometrySettings s;
    s.forceVertexMerging = true;
    s.allowVertexMerging = true;
    s.forceComputeNormals = false;
    s.forceComputeTangents = true;
    s.maxNormalWeldAngle = 0.13962634f;
    s.maxSmoothAngle = 1.1344640f;
    return s;
}

// The reasons a load gives its caller, short enough for a message box: the
// first lines, whole, up to a bound; the log keeps them all.
std::string shortReasons(const std::string& errors) {
    constexpr size_t kMaxLines = 8;
    constexpr size_t kMaxCharacters = 1200;
    size_t end = 0;
    size_t lines = 0;
    while (end < errors.size() && lines < kMaxLines) {
        size_t next = errors.find('\n', end);
        next = next == std::string::npos ? errors.size() : next + 1;
        if (next > kMaxCharacters && lines > 0)
            break;
        end = std::min(next, kMaxCharacters);
        ++lines;
    }
    if (end >= errors.size())
        return errors;
    size_t rest = 0;
    for (size_t i = end; i < errors.size(); ++i)
        rest += errors[i] == '\n';
    std::string out = errors.substr(0, end);
    if (out.back() != '\n')
        out += "...\n";
    return out + "(" + std::to_string(std::max<size_t>(rest, 1)) + " more lines are in the log.)\n";
}

std::shared_ptr<ModelCache> cacheOf(Project* project) {
    if (!project)
        return nullptr;
    return std::make_shared<ModelCache>(project->cachedStageModels(), project->cachedStageModelsMutex());
}

} // namespace

bool StageModelReads::refused(const std::string& path, std::string& reasons) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto found = m_refused.find(path);
    if (found == m_refused.end())
        return false;
    reasons = found->second;
    return true;
}

void StageModelReads::refuse(const std::string& path, const std::string& reasons) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_refused[path] = reasons;
}

StageEntryModel::StageEntryModel(const std::string& label) : StageEntry(label) { openModelPlugins(); }

StageEntryModel::StageEntryModel(const StageEntryModel& other)
    : StageEntry(other), material(other.material), referenceLibrary(other.referenceLibrary),
      referenceFilename(other.referenceFilename), exportObjectLabel(other.exportObjectLabel),
      exportFilePath(other.exportFilePath), m_reference(other.m_reference), m_referenceLoaded(other.m_referenceLoaded) {
    if (auto source = std::dynamic_pointer_cast<G3D::VisibleEntity>(other.entity()))
        setEntity(std::make_shared<G3D::VisibleEntity>(*source));
    // The copy draws the same cached model, so it must keep it alive in the
    // cache too: unloading the source must not free what the copy shows.
    if (other.m_referenceLoaded && !other.m_loadedReferencePath.empty()) {
        if (other.m_cache && other.m_cache->acquire(other.m_loadedReferencePath)) {
            m_cache = other.m_cache;
            m_loadedReferencePath = other.m_loadedReferencePath;
        }
    }
}

StageEntryModel::~StageEntryModel() {
    if (m_referenceLoaded)
        logStream() << "StageEntryModel: deleted with existing reference: " << label() << " " << m_loadedReferencePath
                    << "\n";
    else
        logStream() << "StageEntryModel: deleted clean: " << label() << "\n";
}

std::shared_ptr<StageEntry> StageEntryModel::copy() const { return std::make_shared<StageEntryModel>(*this); }

bool StageEntryModel::streamOut(G3D::BinaryOutput& output, std::string& errors) const {
    if (!StageEntry::streamOut(output, errors))
        return false;
    output.writeUInt32(fileVersion);
    output.writeString(material);
    output.writeBool8(m_reference);
    output.writeString(referenceLibrary);
    output.writeString(referenceFilename);
    output.writeString(exportObjectLabel);
    output.writeString(exportFilePath);
    return true;
}

bool StageEntryModel::streamIn(G3D::BinaryInput& input, std::string& errors) {
    if (!StageEntry::streamIn(input, errors))
        return false;
    // The header was read; a short model record still leaves the entry
    // usable with the fields read so far.
    guardedRead(errors, "Model", [&] { return streamInRecord(input); });
    return true;
}

bool StageEntryModel::streamInRecord(G3D::BinaryInput& input) {
    // Newer versions only appended fields: read them as the newest we know.
    const G3D::int32 v = input.readInt32();
    if (v >= 3)
        material = input.readString();
    m_reference = input.readBool8();
    if (v >= 2)
        referenceLibrary = input.readString();
    referenceFilename = input.readString();
    if (v >= 2) {
        exportObjectLabel = input.readString();
        exportFilePath = input.readString();
    }
    return true;
}

std::shared_ptr<G3D::ArticulatedModel> StageEntryModel::articulatedModel() const {
    auto visible = std::dynamic_pointer_cast<G3D::VisibleEntity>(entity());
    return visible ? std::dynamic_pointer_cast<G3D::ArticulatedModel>(visible->model()) : nullptr;
}

void StageEntryModel::boundingBox(G3D::AABox& box, bool includeChildren, bool accumulate, bool worldSpace) {
    StageEntry::boundingBox(box, includeChildren, accumulate, worldSpace);
    auto model = articulatedModel();
    if (!model)
        return;
    const G3D::Matrix4 world = worldSpace ? worldMatrix() : G3D::Matrix4();
    for (const auto& geometry : model->geometryArray()) {
        if (geometry->boundingBox.isEmpty())
            continue;
        if (!worldSpace) {
            box.merge(geometry->boundingBox);
            continue;
        }
        G3D::AABox corners;
        for (int i = 0; i < 8; ++i)
            corners.merge(world.transformPoint(geometry->boundingBox.corner(i)));
        box.merge(corners);
    }
}

std::shared_ptr<G3D::ArticulatedModel> StageEntryModel::readModelFile(const std::string& path,
                                                                      const std::string& libraryFolder, float unitScale,
                                                                      std::string& errors) {
    const std::string ext = G3D::toLower(G3D::FilePath::ext(path));
    const std::string base = G3D::FilePath::base(path);
    if (ext == "obj" || ext == "3ds" || ext == "lbg") {
        G3D::ArticulatedModel::Specification specs;
        specs.filename = path;
        specs.scale = unitScale;
        specs.cleanGeometry = false;
        auto model = G3D::ArticulatedModel::create(specs, base, errors);
        if (!model)
            return nullptr;
        // Each geometry is cleaned with its own meshes: the work grows with
        // the meshes, not with their square.
        const auto own = model->meshesOfGeometries();
        const auto& geometries = model->geometryArray();
        const auto settings = engineCleanSettings();
        // The clean-up's sums, a normal a vertex, and the indices it keeps,
        // held within what the models read at once share.
        size_t cleaning = 0;
        for (const auto& geometry : geometries)
            cleaning += geometry->vertexArray.size() * sizeof(G3D::Vector3);
        for (const auto& mesh : model->meshArray())
            cleaning += size_t(mesh->indexArray.size()) * sizeof(int);
        const G3D::SharedBudget::Hold hold(G3D::ArticulatedModel::readingBudget(), cleaning);
        Dispatch::apply(geometries.size(), [&](size_t i) { geometries[i]->cleanGeometry(settings, own[i]); });
        return model;
    }
    if (ext == "zqe") {
        ModelZqeParser parser;
        return parser.load(path, errors);
    }
    if (ext == "abc") {
        openModelPlugins();
        return loadWithPlugin(modelAbcParserDLLoader, kAlembicPlugin, path, errors);
    }
    if (ext == "usd" || ext == "usda" || ext == "usdc" || ext == "usdz") {
        openModelPlugins();
        return loadWithPlugin(modelUSDParserDLLoader, kUsdPlugin, path, errors);
    }
    if (ext == "duf" || ext == "dsf") {
        ModelDufParser parser;
        return parser.load(libraryFolder, path, errors);
    }
    return nullptr;
}

void StageEntryModel::holdShare(const std::shared_ptr<ModelCache>& cache, const std::string& path,
                                const std::shared_ptr<G3D::ArticulatedModel>& model) {
    setArticulatedModel(G3D::ArticulatedModel::createInstance(model, "", false));
    m_reference = true;
    m_referenceLoaded = true;
    m_loadedReferencePath = path;
    m_cache = cache;
}

void StageEntryModel::loadReference(Project* project, const std::string& libraryFolder, const std::string& filePath,
                                    const float& unitScale, bool merge, bool preferAlembic, StageModelReads* reads) {
    if (m_referenceLoaded) {
        logStream() << "StageEntryModel::loadReference: " << filePath << "\n  Already Loaded.\n";
        return;
    }
    loadReference(cacheOf(project), libraryFolder, filePath, unitScale, merge, preferAlembic, reads);
}

void StageEntryModel::unloadReference(Project* project, bool flag) {
    unloadReference(m_cache ? m_cache : cacheOf(project), flag);
}

G3D::int32 StageEntryModel::referenceCount(Project* project) const {
    return referenceCount(m_cache ? m_cache : cacheOf(project));
}

void StageEntryModel::loadReference(const std::shared_ptr<ModelCache>& cache, const std::string& libraryFolder,
                                    const std::string& filePath, const float& unitScale, bool merge,
                                    bool preferAlembic, StageModelReads* reads) {
    logStream() << "StageEntryModel::loadReference: " << filePath << "\n";
    if (m_referenceLoaded) {
        logStream() << "  Already Loaded.\n";
        return;
    }
    m_loadErrors.clear();
    if (!cache) {
        m_loadErrors = "No project holds the model.\n";
        return;
    }
    std::string path = filePath;
    if (preferAlembic && referenceLibrary == "primitive") {
        const std::string alembic = G3D::FilePath::noExt(path) + ".abc";
        if (G3D::FileSystem::exists(alembic)) {
            logStream() << "  REPLACE WITH ABC FILE!\n";
            path = alembic;
        }
    }

    if (auto model = cache->acquire(path)) {
        logStream() << "  Ref Increase: " << path << "\n";
        holdShare(cache, path, model);
        return;
    }
    // Its reader's answer stands for every entry of this load that names it.
    if (reads && reads->refused(path, m_loadErrors)) {
        logStream() << "  Refused in this load: " << path << "\n";
        return;
    }
    if (!G3D::FileSystem::exists(path)) {
        logStream() << "  DOES NOT EXIST! " << path << "\n";
        m_loadErrors = "The file \"" + path + "\" does not exist.\n";
        return;
    }

    logStream() << "  Load Ref: " << path << "\n";
    std::string errors;
    std::shared_ptr<G3D::ArticulatedModel> model;
    // The readers take outside files, some through plug-ins: whatever one
    // throws ends this load with its reason, not the program.
    try {
        model = readModelFile(path, libraryFolder, unitScale, errors);
    } catch (const std::bad_alloc&) {
        model = nullptr;
        errors += "The model file \"" + path + "\" could not be read: there is not enough memory to hold it.\n";
    } catch (const std::exception& error) {
        model = nullptr;
        errors += "The model file \"" + path + "\" could not be read: " + error.what() + "\n";
    } catch (...) {
        model = nullptr;
        errors += "The model file \"" + path + "\" could not be read: its reader failed.\n";
    }
    if (!errors.empty())
        logStream() << "-- Geo Import Error: -------------------------------\n"
                    << errors << "\n"
                    << std::string(52, '-') << "\n";
    if (!model) {
        m_loadErrors = errors.empty() ? std::string("The file holds no model.\n") : shortReasons(errors);
        if (reads)
            reads->refuse(path, m_loadErrors);
        return;
    }
    if (merge) {
        // A merge too large to hold gives nothing: keep the model as read.
        if (auto merged = ModelBaseParser::mergeGeometry(model))
            model = merged;
        else
            logStream() << "  Merge too large, geometry kept unmerged: " << path << "\n";
    }
    // Another entry may have loaded the same path meanwhile: share its model.
    model = cache->insert(path, model);
    holdShare(cache, path, model);
}

void StageEntryModel::unloadReference(const std::shared_ptr<ModelCache>& cache, bool) {
    if (!m_referenceLoaded)
        return;
    setEntity(nullptr);
    m_referenceLoaded = false;
    const std::shared_ptr<ModelCache> owner = m_cache ? m_cache : cache;
    if (owner && !m_loadedReferencePath.empty())
        owner->release(m_loadedReferencePath);
    m_loadedReferencePath.clear();
    m_cache.reset();
}

G3D::int32 StageEntryModel::referenceCount(const std::shared_ptr<ModelCache>& cache) const {
    if (!m_referenceLoaded || m_loadedReferencePath.empty())
        return 0;
    const std::shared_ptr<ModelCache> owner = m_cache ? m_cache : cache;
    return owner ? owner->count(m_loadedReferencePath) : 0;
}

void StageEntryModel::setArticulatedModel(const std::shared_ptr<G3D::ArticulatedModel>& instance) {
    setEntity(G3D::VisibleEntity::create(uuid(), instance, G3D::CoordinateFrame()));
}

void StageEntryModel::updateArticulatedModelUuid() {
    logStream() << "StageEntryModel::updateArticulatedModelUuid " << uuid() << "\n";
    if (!entity())
        return;
    entity()->setName(uuid());
    if (auto model = articulatedModel())
        model->setName(uuid());
}
