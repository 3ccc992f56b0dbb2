// QWorkspaceWidget: the stage side of the current panel: the selected entry
// and material, the check that the stage's model files exist, and bringing
// a stage's model references in for drawing.

#include "UI/Workspaces/QWorkspaceWidget.h"

#include "App/App/Application.h"
#include "App/App/Preferences/ApplicationPreferences.h"
#include "App/App/ProjectPanelManager.h"
#include "Base/Dispatch.h"
#include "Base/FileSystem.h"
#include "Base/StringUtils.h"
#include "Core/Canvas.h"
#include "Core/Layer.h"
#include "Core/Log.h"
#include "Core/Panel.h"
#include "Core/Project.h"
#include "Core/Stage.h"
#include "Core/StageEntryCamera.h"
#include "Core/StageEntryLight.h"
#include "Core/StageEntryModel.h"
#include "Core/StageMaterial.h"
#include "Core/ThreadPool.h"
#include "Base/GL/StageTexture.h"
#include "Commands/Command.h"
#include "Commands-Qt/Stage/ImportGeometryCommand.h"
#include "UI/QCustomApplication.h"
#include "UI/Dialogs/QProgressBarDialog.h"
#include "UI/Dialogs/QReadProgressSheet.h"
#include "UI/Workspaces/ModelRefusalReport.h"
#include "UI/Workspaces/QLoadStageModelReferencesProgressBarThread.h"
#include "UI/Workspaces/QStageViewWidget.h"
#include "UI/Workspaces/QWorkspaceWindow.h"
#include "UI/Workspaces/SemaphoreRelease.h"
#include "UI/Workspaces/WorkspaceGL.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

#include <algorithm>
#include <map>
#include <mutex>
#include <set>

Stage* QWorkspaceWidget::stage() const {
    return m_panel && m_panel->stageLoaded() ? m_panel->stage() : nullptr;
}

std::shared_ptr<StageEntry> QWorkspaceWidget::selectedStageEntry() const {
    Stage* current = stage();
    if (!current || current->stageEntriesSelected().empty())
        return nullptr;
    const std::string& uuid = current->stageEntriesSelected().front();
    if (std::shared_ptr<StageEntry> entry = current->stageEntry(uuid, false))
        return entry;
    for (const std::shared_ptr<StageEntryCamera>& camera : {current->panelCamera(), current->editCamera(),
                                                            current->topCamera(), current->leftCamera(),
                                                            current->frontCamera()})
        if (camera && camera->uuid() == uuid)
            return camera;
    return nullptr;
}

std::shared_ptr<StageMaterial> QWorkspaceWidget::selectedStageMaterial() const {
    Stage* current = stage();
    if (!current || current->stageMaterialSelected().empty())
        return nullptr;
    return current->stageMaterial(current->stageMaterialSelected());
}

// ---------------------------------------------------------------- asset check

QString QWorkspaceWidget::missingStageAssetLines(Stage& stage) {
    QString lines;
    for (const auto& [uuid, entry] : stage.stageEntries()) {
        auto model = std::dynamic_pointer_cast<StageEntryModel>(entry);
        if (!model)
            continue;
        std::string libraryPath;
        std::string filePath;
        getStageEntryModelReferenceFilePath(model, libraryPath, filePath);
        if (filePath.empty() || !G3D::FileSystem::exists(filePath))
            lines += tr("Stage Asset \"") + QString::fromStdString(model->label()) +
                     tr("\" reference file can not be found.\n");
    }
    return lines;
}

bool QWorkspaceWidget::checkStageAssetReferences(std::shared_ptr<Panel> panel) {
    std::string errors;
    ProjectPanelManager* manager = Application::current() ? Application::current()->projectPanelManager() : nullptr;
    if (panel && manager)
        manager->loadPanel(panel->uuid(), false, true, errors);
    Stage* loaded = panel ? panel->stage() : nullptr;
    if (!loaded) {
        showMsgBox(WorkspaceMsgBoxCritical, tr("Error").toStdString(),
                   (tr("Panel stage failed to load:\n") + QString::fromStdString(errors)).toStdString());
        return false;
    }
    const QString lines = missingStageAssetLines(*loaded);
    if (lines.isEmpty())
        return true;

    QMessageBox box;
    box.setIcon(QMessageBox::Question);
    const QString app = g_customApplication ? g_customApplication->appName() : QStringLiteral("Quarvel");
    box.setWindowTitle(app + tr(": Stage Assets"));
    if (lines.count(QLatin1Char('\n')) > 19) {
        box.setText(tr("Panel stage has ") + QString::number(lines.count(QLatin1Char('\n'))) +
                    tr(" missing file references.\nDo you wish to continue?\n"));
        box.setDetailedText(lines);
    } else {
        box.setText(tr("Panel stage has the following issues:"));
        box.setInformativeText(lines + tr("\n\nDo you wish to continue?\n"));
    }
    QPushButton* cancel = box.addButton(tr("Cancel"), QMessageBox::RejectRole);
    QPushButton* manage = box.addButton(tr("Manage Asset Libraries"), QMessageBox::YesRole);
    QPushButton* proceed = box.addButton(tr("Continue"), QMessageBox::YesRole);
    box.setDefaultButton(cancel);
    QAbstractButton* clicked = runMessageBox(box);
    if (clicked == proceed)
        return true;
    if (clicked == manage) {
        // The check runs again so that the libraries fixed are seen.
        mangeAssetLibraries(false);
        return checkStageAssetReferences(panel);
    }
    return false;
}

// ---------------------------------------------------------------- model loads

namespace {

std::set<std::string> cachedStageModelPaths(Project& project) {
    std::set<std::string> cached;
    std::lock_guard<std::mutex> lock(project.cachedStageModelsMutex());
    for (const auto& [path, share] : project.cachedStageModels())
        cached.insert(path);
    return cached;
}

std::vector<std::shared_ptr<StageEntryModel>> stageModels(Stage& stage) {
    std::vector<std::shared_ptr<StageEntryModel>> models;
    for (const auto& [uuid, entry] : stage.stageEntries())
        if (auto model = std::dynamic_pointer_cast<StageEntryModel>(entry))
            models.push_back(model);
    return models;
}

} // namespace

QWorkspaceWidget::StageModelLoadPlan QWorkspaceWidget::planStageModelLoads(Stage& stage, const PathOf& pathOf,
                                                                           const std::set<std::string>& cached) {
    return planStageModelLoads(stageModels(stage), pathOf, cached);
}

QWorkspaceWidget::StageModelLoadPlan
QWorkspaceWidget::planStageModelLoads(const std::vector<std::shared_ptr<StageEntryModel>>& models,
                                      const PathOf& pathOf, const std::set<std::string>& cached) {
    StageModelLoadPlan plan;
    std::set<std::string> planned;
    for (const auto& model : models) {
        if (!model || model->referenceLoaded())
            continue;
        const std::string path = pathOf(model);
        // A file its reader refused stays empty: it is not read, nor its
        // reason shown, again at every update.
        if (!model->loadErrors().empty() && !path.empty() && G3D::FileSystem::exists(path))
            continue;
        plan.all.push_back(model);
        // One reader per file: a path already cached or already planned is
        // loaded after the parallel step, from the cache.
        if (cached.count(path) == 0 && planned.insert(path).second)
            plan.unique.push_back(model);
        else
            plan.waiting.push_back(model);
    }
    return plan;
}

void QWorkspaceWidget::loadStageModelReference(Project* project, const std::shared_ptr<StageEntryModel>& model,
                                               StageModelReads* reads) {
    std::string libraryPath;
    std::string filePath;
    getStageEntryModelReferenceFilePath(model, libraryPath, filePath);
    const Application* application = Application::current();
    const ApplicationPreferences* preferences = application ? application->preferences() : nullptr;
    model->loadReference(project, libraryPath, filePath, stageModelUnitScale(filePath),
                         preferences && preferences->assetsMergeGeometry(),
                         preferences && preferences->assetsUseAlembic(), reads);
}

float QWorkspaceWidget::stageModelUnitScale(const std::string& filePath) {
    const Application* application = Application::current();
    const ApplicationPreferences* preferences = application ? application->preferences() : nullptr;
    const std::string extension = G3D::toLower(G3D::FilePath::ext(filePath));
    if (preferences && extension == "obj")
        return preferences->assetsObjUnitScale();
    if (preferences && extension == "3ds")
        return preferences->assets3dsUnitScale();
    return 1.0f;
}

std::vector<std::shared_ptr<StageEntryModel>> QWorkspaceWidget::loadStageModelReferences(Stage& stage,
                                                                                         bool withProgress) {
    return loadStageModelReferences(stageModels(stage), withProgress, true);
}

std::vector<std::shared_ptr<StageEntryModel>>
QWorkspaceWidget::loadStageModelReferences(const std::vector<std::shared_ptr<StageEntryModel>>& models,
                                           bool withProgress, bool reportRefusals) {
    Application* application = Application::current();
    Project* project = application ? application->project() : nullptr;
    if (!project)
        return {};
    StageModelLoadPlan plan = planStageModelLoads(
        models,
        [this](const std::shared_ptr<StageEntryModel>& model) {
            std::string libraryPath;
            std::string filePath;
            getStageEntryModelReferenceFilePath(model, libraryPath, filePath);
            return filePath;
        },
        cachedStageModelPaths(*project));
    // The entries a sheet reads already (this may run in its event loop)
    // are that sheet's to load and to add.
    if (!m_stageModelsReading.empty())
        for (auto* list : {&plan.all, &plan.unique, &plan.waiting})
            list->erase(std::remove_if(list->begin(), list->end(),
                                       [this](const auto& model) { return m_stageModelsReading.count(model) > 0; }),
                        list->end());
    logStream() << "QWorkspaceWidget::loadStageModelReferences " << plan.unique.size() << " unique of "
                << plan.all.size() << "\n";
    // Files are read in parallel, one task per distinct file; the entries
    // sharing a file then take it from the project's cache, or its
    // refusal from this load's reads.
    StageModelReads reads;
    bool cancelled = false;
    if (withProgress) {
        // The entries waiting for a file are this sheet's too.
        m_stageModelsReading.insert(plan.all.begin(), plan.all.end());
        cancelled = !readStageModels(plan.unique, &reads);
        for (const auto& model : plan.all)
            m_stageModelsReading.erase(model);
    } else {
        Dispatch::apply(plan.unique.size(),
                        [&](size_t i) { loadStageModelReference(project, plan.unique[i], &reads); });
    }
    for (const auto& model : plan.waiting)
        loadStageModelReference(project, model, &reads);
    // The files that are there but could not be read, shown once, as the
    // missing ones are: their entries stay empty.
    std::vector<ModelRefusal> refusals;
    for (const auto& model : plan.all) {
        std::string libraryPath, filePath;
        getStageEntryModelReferenceFilePath(model, libraryPath, filePath);
        if (!model->referenceLoaded() && !model->loadErrors().empty() && !filePath.empty() &&
            G3D::FileSystem::exists(filePath))
            refusals.push_back({QString::fromStdString(model->label()), filePath, model->loadErrors()});
    }
    if (!refusals.empty() && !cancelled && reportRefusals)
        showStageModelRefusals(refusals);
    // Cancelled, the entries not read stay empty, their refusals ("the read
    // was cancelled") unsaid and forgotten: the user asked for it, and the
    // next show of the stage reads them again.
    if (cancelled)
        for (const auto& model : plan.all)
            if (!model->referenceLoaded())
                model->forgetLoadErrors();
    return plan.all;
}

bool QWorkspaceWidget::readStageModels(std::vector<std::shared_ptr<StageEntryModel>>& models, StageModelReads* reads,
                                       const StageModelLoad& load) {
    if (models.empty())
        return true;
    QLoadStageModelReferencesProgressBarThread job(&models, reads, load);
    job.setCancellable(true);
    QProgressBarDialog dialog(workspaceWindow(), &job, tr("Loading Stage Model References..."));
    ++m_stageModelReferencesLoading;
    m_stageModelsReading.insert(models.begin(), models.end());
    dialog.exec();
    for (const auto& model : models)
        m_stageModelsReading.erase(model);
    --m_stageModelReferencesLoading;
    return !job.cancelled();
}

bool QWorkspaceWidget::readStageModelFiles(const std::vector<StageModelFile>& files, StageModelReads* reads) {
    Application* application = Application::current();
    Project* project = application ? application->project() : nullptr;
    const ApplicationPreferences* preferences = application ? application->preferences() : nullptr;
    if (!project || !preferences)
        return false;
    StageModelReads own;
    if (!reads)
        reads = &own;
    std::set<std::string> planned = cachedStageModelPaths(*project);
    std::map<const StageEntryModel*, const StageModelFile*> places;
    std::vector<std::shared_ptr<StageEntryModel>> unique;
    std::vector<std::shared_ptr<StageEntryModel>> waiting;
    for (const StageModelFile& file : files) {
        if (!file.model || !places.emplace(file.model.get(), &file).second)
            continue;
        (planned.insert(file.path).second ? unique : waiting).push_back(file.model);
    }
    const bool merge = preferences->assetsMergeGeometry();
    const bool alembic = preferences->assetsUseAlembic();
    const StageModelLoad load = [&places, merge, alembic](Project* into, const std::shared_ptr<StageEntryModel>& model,
                                                          StageModelReads* shared) {
        const StageModelFile& file = *places.at(model.get());
        model->loadReference(into, file.folder, file.path, file.unitScale, merge, alembic, shared);
    };
    const bool answered = readStageModels(unique, reads, load);
    // Every file of the sheet is cached or refused now, cancelled or not:
    // these read nothing.
    for (const auto& model : waiting)
        load(project, model, reads);
    return answered;
}

void QWorkspaceWidget::showStageModelRefusals(const std::vector<ModelRefusal>& refusals) {
    ModelRefusalWording wording;
    wording.single = [](const ModelRefusal& refusal) {
        return tr("Stage Asset \"") + refusal.name + tr("\" reference file could not be read: ") +
               QString::fromStdString(refusal.reasons);
    };
    wording.several = [](size_t count, const QString& reasons) {
        return QString::number(count) + tr(" Stage Assets' reference files could not be read: ") + reasons;
    };
    const ModelRefusalText text = modelRefusalText(groupModelRefusals(refusals), wording);
    const QString app = g_customApplication ? g_customApplication->appName() : QStringLiteral("Quarvel");
    showMsgBox(WorkspaceMsgBoxWarning, (app + tr(": Stage Assets")).toStdString(),
               tr("Panel stage has the following issues:").toStdString(), text.details.toStdString(),
               text.lines.toStdString());
}

void QWorkspaceWidget::execAndReportModelImports(std::shared_ptr<CompoundCommand> command,
                                                 const std::string& editType) {
    if (!command)
        return;
    // The stage draws once, after every file of the batch was read.
    {
        QStageViewWidget* views = m_gl ? m_gl->stageViewWidget() : nullptr;
        const std::unique_ptr<QStageViewWidget, void (*)(QStageViewWidget*)> held(
            views, [](QStageViewWidget* v) { v->releaseFrames(); });
        if (views)
            views->holdFrames();
        execAndAddUndoPoint(command, editType);
    }

    std::vector<ModelRefusal> refusals;
    std::string others;
    for (const auto& child : command->children()) {
        if (!child || child->successExec())
            continue;
        const auto import = std::dynamic_pointer_cast<ImportGeometryCommand>(child);
        if (import && !import->refusals().empty()) {
            for (const ImportGeometryCommand::Refusal& refusal : import->refusals())
                refusals.push_back({QString::fromStdString(refusal.path), refusal.path, refusal.line});
        } else {
            child->msgExec(others);
        }
    }
    if (refusals.empty() && others.empty())
        return;
    ModelRefusalWording wording;
    wording.single = [](const ModelRefusal& refusal) { return QString::fromStdString(refusal.reasons); };
    wording.several = [](size_t count, const QString& reasons) {
        return QString::number(count) + tr(" model files: ") + reasons;
    };
    const ModelRefusalText text = modelRefusalText(groupModelRefusals(refusals), wording);
    std::string label;
    command->label(label);
    showMsgBox(WorkspaceMsgBoxCritical, "Quarvel Command: \"" + label + "\".",
               "The following Errors occurred during \"" + label + "\":", text.details.toStdString(),
               text.lines.toStdString() + others);
}

void QWorkspaceWidget::execModelImports(const std::shared_ptr<Command>& command, const std::string& editType) {
    Application* application = Application::current();
    Project* project = application ? application->project() : nullptr;
    if (!command || !project || !application->preferences())
        return;
    const auto compound = std::dynamic_pointer_cast<CompoundCommand>(command);
    std::vector<std::shared_ptr<ImportGeometryCommand>> imports;
    if (const auto import = std::dynamic_pointer_cast<ImportGeometryCommand>(command))
        imports.push_back(import);
    else if (compound)
        for (const auto& child : compound->children())
            if (const auto import = std::dynamic_pointer_cast<ImportGeometryCommand>(child))
                imports.push_back(import);
    // One entry a file, read as the import reads it: the import's library
    // folder and full path, no library of its own yet.
    std::vector<StageModelFile> files;
    for (const auto& import : imports)
        for (const auto& [library, fileName, groupPath] : import->files()) {
            std::string folder, path;
            application->getAssetFilePath(library, fileName, folder, path);
            if (path.empty() || !G3D::FileSystem::exists(path))
                continue;
            files.push_back({std::make_shared<StageEntryModel>(G3D::FilePath::base(path)), folder, path,
                             stageModelUnitScale(path)});
        }
    const auto reads = std::make_shared<StageModelReads>();
    for (const auto& import : imports)
        import->shareReads(reads);
    const auto release = [&] {
        for (const StageModelFile& file : files)
            file.model->unloadReference(project, false);
    };
    if (!readStageModelFiles(files, reads.get())) {
        logStream() << "QWorkspaceWidget::execModelImports cancelled\n";
        release();
        return;
    }
    if (compound)
        execAndReportModelImports(compound, editType);
    else
        execAndAddUndoPoint(command, editType);
    // The imported entries hold their own shares now.
    release();
}

// ---------------------------------------------------------------- material maps

// One map's read: whose (the material and its panel, held weakly: either
// may go before the answer), which map, the path and the ticket its begin
// gave, and the answer once the picture is decoded.
struct StageMapRead {
    std::weak_ptr<Panel> panel;
    std::weak_ptr<StageMaterial> material;
    StageMaterial::Map map = StageMaterial::Map::Diffuse;
    std::string path;
    std::uint64_t ticket = 0;
    G3D::UniversalMaterial::TextureUpload answer;
};

namespace {

void decodeStageMapRead(StageMapRead& read) {
    read.answer = G3D::UniversalMaterial::decodeMap(read.path, StageMaterial::mapKind(read.map));
}

} // namespace

int QWorkspaceWidget::readStageMaterialMaps(const std::shared_ptr<Panel>& panel, Stage& stage, StageMapReads how) {
    const auto reads = std::make_shared<std::vector<StageMapRead>>();
    int textureLoads = 0;
    for (const auto& [uuid, material] : stage.stageMaterials()) {
        if (!material)
            continue;
        struct Map {
            const std::string& library;
            const std::string& file;
            StageMaterial::Map map;
            const char* name;
        };
        const Map maps[] = {
            {material->diffuseLibrary(), material->diffuseFilename(), StageMaterial::Map::Diffuse, " loadDiffuse"},
            {material->specularLibrary(), material->specularFilename(), StageMaterial::Map::Specular,
             " loadedSpecular"},
            {material->normalLibrary(), material->normalFilename(), StageMaterial::Map::Normal, " loadedNormal"},
        };
        for (const Map& map : maps) {
            if (map.file.empty())
                continue;
            std::string libraryPath, path;
            if (Application::current())
                Application::current()->getAssetFilePath(map.library, map.file, libraryPath, path);
            // A read under way, or one answered already (a refusal among
            // them), is not begun again: an awaited update waits for it anew.
            if (path.empty() || material->loadedMap(map.map, path) ||
                (how == StageMapReads::InBackground && material->mapReadOf(map.map, path)))
                continue;
            logStream() << "   " << material->label() << map.name << "\n";
            ++textureLoads;
            if (const std::uint64_t ticket = material->beginMapRead(map.map, path))
                reads->push_back({panel, material, map.map, path, ticket, {}});
        }
    }
    if (reads->empty())
        return textureLoads;
    ThreadPool* pool = g_customApplication ? g_customApplication->pictureReadingPool() : nullptr;
    if (how == StageMapReads::Awaited || !pool) {
        // The reads own what they write, as a cancel leaves them running.
        const bool answered = QReadProgressSheet::run(tr("Loading Stage Model References..."), reads.get(), [reads] {
            for (StageMapRead& read : *reads)
                decodeStageMapRead(read);
        });
        if (answered) {
            applyStageMapReads(*reads, false);
        } else {
            // Cancelled: the maps stay unread, and the next update reads them.
            for (const StageMapRead& read : *reads)
                if (const auto material = read.material.lock())
                    material->abandonMapRead(read.map, read.ticket);
        }
        return textureLoads;
    }
    // Each answer comes back through the interface thread's event queue,
    // where a workspace already gone is seen as gone; a material gone, or
    // read again since, drops it.
    const QPointer<QWorkspaceWidget> workspace(this);
    for (StageMapRead& each : *reads)
        pool->AddJob([workspace, read = std::move(each)]() mutable {
            decodeStageMapRead(read);
            QMetaObject::invokeMethod(
                qApp,
                [workspace, read = std::move(read)]() mutable {
                    std::vector<StageMapRead> answered{std::move(read)};
                    if (workspace)
                        workspace->applyStageMapReads(answered, true);
                },
                Qt::QueuedConnection);
        });
    return textureLoads;
}

void QWorkspaceWidget::applyStageMapReads(std::vector<StageMapRead>& reads, bool late) {
    std::unique_ptr<WorkspaceGLContextScope> scope;
    const bool current = m_gl && m_gl->makeStageCurrent(scope);
    std::set<std::shared_ptr<Panel>> redrawn;
    for (StageMapRead& read : reads) {
        const std::shared_ptr<StageMaterial> material = read.material.lock();
        if (!material)
            continue;
        // Without the stage context no texture can be made: the map is read
        // again by the next update, not taken as refused.
        if (!current) {
            material->abandonMapRead(read.map, read.ticket);
            continue;
        }
        if (!material->finishMapRead(read.map, read.ticket, read.answer)) {
            logStream() << "Material map read replaced: " << material->label() << " " << read.path << "\n";
            continue;
        }
        const std::shared_ptr<G3D::Texture>& texture =
            read.map == StageMaterial::Map::Diffuse    ? material->diffuseTexture()
            : read.map == StageMaterial::Map::Specular ? material->specularTexture()
                                                       : material->normalTexture();
        logStream() << "Material map read: " << material->label() << " " << read.path;
        if (texture)
            logStream() << " " << texture->width() << " x " << texture->height() << "\n";
        else
            logStream() << " refused\n";
        if (const std::shared_ptr<Panel> panel = read.panel.lock())
            redrawn.insert(panel);
    }
    // The stage layer drawn before the map came no longer shows the stage:
    // the Stage view draws it again when it is left, and a panel the view
    // does not show has it drawn again now, as a panel left there has.
    bool queued = false;
    for (const std::shared_ptr<Panel>& panel : redrawn) {
        panel->setStagePreviewChanged(true);
        const bool shown = m_viewportMode == ViewportModeStage && panel == m_panel;
        Canvas* canvas = panel->canvasLoaded() ? panel->canvas(false) : nullptr;
        if (late && !shown && canvas && canvas->getStageLayer()) {
            queueStageLayer(panel);
            queued = true;
        }
    }
    if (queued)
        queuePendingStageLayersDrawing();
    if (!redrawn.empty() && m_gl && m_gl->stageViewWidget())
        m_gl->stageViewWidget()->updateGL();
}

void QWorkspaceWidget::updateStageElements(std::shared_ptr<Panel> panel, bool withProgress) {
    updateStageElements(std::move(panel), withProgress, StageMapReads::InBackground);
}

void QWorkspaceWidget::updateStageElements(std::shared_ptr<Panel> panel, bool withProgress, StageMapReads mapReads) {
    Stage* target = panel ? panel->stage(true) : nullptr;
    // The hub's stage renderer draws the stage layer with or without views.
    if (!target || !m_gl)
        return;
    logStream() << "QWorkspaceWidget::updateStageElements " << panel->name() << " " << withProgress << "\n";
    // Textures and the engine scene's GPU side are made with the stage
    // context current; the model files and the material maps are read on
    // other threads.
    std::unique_ptr<WorkspaceGLContextScope> scope;
    m_gl->makeStageCurrent(scope);
    target->addStagetoLumbrelScene();
    const int textureLoads = readStageMaterialMaps(panel, *target, mapReads);
    logStream() << "materialTextureToLoadCount " << textureLoads << "\n";
    for (const auto& [uuid, entry] : target->stageEntries())
        if (auto light = std::dynamic_pointer_cast<StageEntryLight>(entry)) {
            light->updateLight();
            light->updateShadowMap();
        }
    // The engine scene takes the models on this thread, after every read
    // has finished.
    for (const auto& model : loadStageModelReferences(*target, withProgress))
        target->addStageEntrytoLumbrelScene(model);
}

void QWorkspaceWidget::generatePanelStageLayerSlot(std::shared_ptr<Panel>* panel, std::shared_ptr<Layer>* layer) {
    SemaphoreRelease release(mainThreadSemaphore);
    logStream() << "QWorkspaceWidget::generatePanelStageLayerSlot " << (panel && *panel ? (*panel)->name() : "")
                << " " << (layer && *layer ? (*layer)->label() : "") << "\n";
    Stage* loaded = panel && *panel ? (*panel)->stage(true) : nullptr;
    if (!m_gl || !loaded)
        return;
    // A stage layer a job asks for: its models and maps are read behind
    // their own sheet, as the Stage view's models are, while the job waits.
    updateStageElements(*panel, true, StageMapReads::Awaited);
    if (layer && *layer)
        m_gl->generateStageLayer(*panel, *layer);
    updateUI();
}
