/*
 * Creates, duplicates, renames, tags, removes, restores and deletes panels as commands. Nearly all
 * the work is done by the project-panel manager; the tag colours go straight to the project's
 * settings. What a command keeps between calls is what its undo or redo needs: panel uuids, the
 * old name, the old colours, waste-bin uuids or a compressed snapshot of a panel. When the manager
 * or the project is not there, an operation returns without doing anything, and after a change the
 * interface is told that the project changed.
 */
#include "Commands/Project/PanelCommands.h"

#include "App/App/Application.h"
#include "App/App/Preferences/ApplicationPreferences.h"
#include "App/App/ProjectPanelManager.h"
#include "Base/BinaryInput.h"
#include "Base/BinaryOutput.h"
#include "Base/FileSystem.h"
#include "Core/Canvas.h"
#include "Core/Guid.h"
#include "Core/Log.h"
#include "Core/Panel.h"
#include "Core/PanelWasteBin.h"
#include "Core/Project.h"
#include "Core/Stage.h"

namespace {

// Block compression level of the engine base, as in the panel file.
constexpr int kSnapshotCompressionLevel = 6;

ProjectPanelManager* panelManager() {
    Application* app = Application::current();
    return app ? app->projectPanelManager() : nullptr;
}

void notifyProjectChanged() {
    if (Application* app = Application::current()) app->updateUI_projectChanged();
}

// Without an application or preferences the answer is false, and files are written without
// validation.
bool validateSavedFiles() {
    Application* app = Application::current();
    const ApplicationPreferences* preferences = app ? app->preferences() : nullptr;
    return preferences && preferences->validateSavedFiles();
}

std::string newBracedUuid() {
    std::string uuid;
    Guid::create(uuid, true);
    return uuid;
}

// A new panel's file is written on the manager's writer thread: a busy
// disk's sync takes no turn of the interface. A failed write leaves the
// panel changed, for the next save to write.
void savePanel(ProjectPanelManager& manager, const std::string& uuid) {
    // The panel is looked up again by uuid, and if it is not in the project there is nothing to
    // write. A write that cannot be queued is only logged, so the command itself still counts as
    // done.
    std::shared_ptr<Panel> panel = manager.project() ? manager.project()->panel(uuid) : nullptr;
    if (!panel) return;
    std::string errors;
    if (!manager.writePanelLater(panel, validateSavedFiles(), errors))
        logStream() << "New Panel not written: " << errors;
}

// compress false for a writer that compresses its block itself (the panel
// data block does, as in the panel file).
template <typename WriteFn>
std::vector<uint8_t> compressedBlock(WriteFn write, bool compress = true) {
    // An empty vector is the failure signal, whether the writer or the compression failed. A
    // writer that succeeds but produces no bytes therefore counts as failed too.
    G3D::BinaryOutput output;
    std::string errors;
    if (!write(output, errors)) return {};
    if (compress && !output.compress("", kSnapshotCompressionLevel)) return {};
    return std::vector<uint8_t>(output.getCArray(), output.getCArray() + output.size());
}

} // namespace

// --- New panel ---

NewPanelCommand::NewPanelCommand(const std::string& referenceUuid, PanelIncrement increment, bool generatePreview,
                                 bool save)
    : PanelCommand(newBracedUuid()), referenceUuid_(referenceUuid), increment_(increment),
      generatePreview_(generatePreview), save_(save) {}

NewPanelCommand::~NewPanelCommand() = default;

// Shared by exec and redo. The uuid was made in the constructor, so redo brings the panel back
// under the same uuid, and later commands in the history that hold it find their panel again.
void NewPanelCommand::create() {
    ProjectPanelManager* manager = panelManager();
    if (!manager) return;
    const std::string made = manager->newPanel(referenceUuid_, increment_, panelUuid_, true);
    if (!made.empty() && panel()) {
        // Does nothing on the first exec, when no blocks have been kept. On redo it has to come
        // before the preview and the save, or both would be made from the blank panel.
        restoreSnapshot();
        if (generatePreview_) generatePanelPreview();
        if (save_) savePanel(*manager, panelUuid_);
    }
    notifyProjectChanged();
}

void NewPanelCommand::exec() {
    // An earlier new panel's file that could not be written is said by the
    // next New Panel; that panel stays changed, for the next save to write.
    ProjectPanelManager* manager = panelManager();
    // Asked before create() hands over this panel's own file, so what is reported belongs to
    // earlier panels. A failure found here does not stop the new panel from being made.
    if (manager && save_) {
        msgExec_.clear();
        successExec_ = manager->takePanelWriteFailures(msgExec_, false);
    }
    create();
}

void NewPanelCommand::redo() { create(); }

void NewPanelCommand::undo() {
    ProjectPanelManager* manager = panelManager();
    // If the panel is already gone there is nothing to keep or delete, and the status of the last
    // undo stays as it was.
    if (!manager || !panel()) return;
    // The panel is deleted only once its blocks are kept: redo must not
    // bring back a blank panel in place of what was drawn on it.
    if (!takeSnapshot()) {
        successUndo_ = false;
        msgUndo_ = "The panel \"" + panel()->name() + "\" could not be kept for redo; it was not removed.\n";
        return;
    }
    successUndo_ = true;
    msgUndo_.clear();
    std::string errors;
    manager->deletePanels({panelUuid_}, errors);
    notifyProjectChanged();
}

// Writes the panel data, canvas and stage into three separate memory blocks. Both parts must be
// available, because a snapshot without one of them would bring back an incomplete panel.
bool NewPanelCommand::takeSnapshot() {
    std::shared_ptr<Panel> p = panel();
    if (!p) return false;
    Canvas* c = p->canvas(true);
    Stage* s = p->stage(true);
    if (!c || !s) return false;
    panelBlock_ =
        compressedBlock([&](G3D::BinaryOutput& out, std::string&) { return p->streamOutPanelData(out); }, false);
    canvasBlock_ = compressedBlock([&](G3D::BinaryOutput& out, std::string& e) { return c->streamOut(out, e); });
    stageBlock_ = compressedBlock([&](G3D::BinaryOutput& out, std::string& e) { return s->streamOut(out, e); });
    // All or nothing: one failed block discards the other two. restoreSnapshot takes an empty
    // panelBlock_ to mean that there is no snapshot, so a partial set must not stay behind.
    if (panelBlock_.empty() || canvasBlock_.empty() || stageBlock_.empty()) {
        panelBlock_.clear();
        canvasBlock_.clear();
        stageBlock_.clear();
        return false;
    }
    return true;
}

// Reads the blocks back into the panel that create() has just made, starting with the panel data.
// Each block has its own input, so one that cannot be opened does not keep the others from being
// read.
void NewPanelCommand::restoreSnapshot() {
    std::shared_ptr<Panel> p = panel();
    if (!p || panelBlock_.empty()) return;
    std::string errors;
    {
        G3D::BinaryInput input(panelBlock_.data(), static_cast<G3D::int64>(panelBlock_.size()), G3D::G3D_LITTLE_ENDIAN,
                               true);
        if (input.ok()) p->streamInPanelData(input, errors, false);
    }
    if (!canvasBlock_.empty()) {
        G3D::BinaryInput input(canvasBlock_.data(), static_cast<G3D::int64>(canvasBlock_.size()),
                               G3D::G3D_LITTLE_ENDIAN, true);
        if (Canvas* c = p->canvas(true); c && input.ok()) c->streamIn(input, errors);
    }
    if (!stageBlock_.empty()) {
        G3D::BinaryInput input(stageBlock_.data(), static_cast<G3D::int64>(stageBlock_.size()), G3D::G3D_LITTLE_ENDIAN,
                               true);
        if (Stage* s = p->stage(true); s && input.ok()) s->streamIn(input, errors);
    }
    // The panel came back with what was drawn on it: it must be written.
    p->setChangedSinceSave(true);
    p->setCanvasPreviewChanged(true);
    p->setStagePreviewChanged(true);
    // The snapshot is used once. The next undo takes a new one, which then includes whatever was
    // drawn after this redo, and the memory is free until then.
    panelBlock_.clear();
    canvasBlock_.clear();
    stageBlock_.clear();
}

void NewPanelCommand::label(std::string& out) { out = "New Panel"; }

// --- Duplicate panels ---

DuplicatePanelCommand::DuplicatePanelCommand(const std::string& uuid, PanelIncrement increment, bool save)
    : sourceUuids_{uuid}, increment_(increment), save_(save) {}

DuplicatePanelCommand::DuplicatePanelCommand(const std::vector<std::string>& uuids, PanelIncrement increment,
                                             bool save)
    : sourceUuids_(uuids), increment_(increment), save_(save) {
    // One uuid per source, at the same index, made here and not in exec. As redo is exec, a
    // repeated run hands the manager the uuids already chosen, and undo knows which panels to
    // delete.
    for (size_t i = 0; i < sourceUuids_.size(); ++i) newUuids_.push_back(newBracedUuid());
}

void DuplicatePanelCommand::exec() {
    ProjectPanelManager* manager = panelManager();
    if (!manager) return;
    // When duplicating fails, nothing is saved and the interface is not notified.
    if (!manager->duplicatePanels(newUuids_, sourceUuids_, increment_)) return;
    if (save_)
        for (const std::string& uuid : newUuids_) savePanel(*manager, uuid);
    notifyProjectChanged();
}

// Deletes the copies without keeping a snapshot; redo duplicates the source panels again.
void DuplicatePanelCommand::undo() {
    ProjectPanelManager* manager = panelManager();
    if (!manager) return;
    std::string errors;
    manager->deletePanels(newUuids_, errors);
    notifyProjectChanged();
}

void DuplicatePanelCommand::redo() { exec(); }

void DuplicatePanelCommand::label(std::string& out) { out = "Duplicate Panels"; }

// --- Rename ---

RenamePanelsCommand::RenamePanelsCommand(const std::string& uuid, const std::string& newName)
    : uuid_(uuid), newName_(newName) {}

// The old name is read before renaming, since it could not be found afterwards and undo needs it;
// without a panel it is left empty. The uuid_ used here is the panel's and hides the member of the
// same name in Command, which still identifies the command itself.
void RenamePanelsCommand::exec() {
    ProjectPanelManager* manager = panelManager();
    if (!manager) return;
    std::shared_ptr<Panel> panel = manager->project() ? manager->project()->panel(uuid_) : nullptr;
    oldName_ = panel ? panel->name() : std::string();
    msgExec_.clear();
    successExec_ = manager->renamePanel(uuid_, newName_, msgExec_);
    notifyProjectChanged();
}

void RenamePanelsCommand::undo() {
    ProjectPanelManager* manager = panelManager();
    if (!manager) return;
    msgUndo_.clear();
    successUndo_ = manager->renamePanel(uuid_, oldName_, msgUndo_);
    notifyProjectChanged();
}

// Does not call exec(), so oldName_ is not read a second time and a failure is reported as the
// redo's.
void RenamePanelsCommand::redo() {
    ProjectPanelManager* manager = panelManager();
    if (!manager) return;
    msgRedo_.clear();
    successRedo_ = manager->renamePanel(uuid_, newName_, msgRedo_);
    notifyProjectChanged();
}

void RenamePanelsCommand::label(std::string& out) { out = "Rename Panel"; }

// --- Tag colour ---

SetPanelsTagColorCommand::SetPanelsTagColorCommand(const std::map<std::string, bool>& uuids, PanelTagColor color)
    : color_(color) {
    // Only the keys of the map are used, and an empty uuid is dropped.
    for (const auto& entry : uuids)
        if (!entry.first.empty()) uuids_.push_back(entry.first);
}

SetPanelsTagColorCommand::SetPanelsTagColorCommand(const std::vector<std::string>& uuids, PanelTagColor color)
    : uuids_(uuids), color_(color) {}

void SetPanelsTagColorCommand::exec() {
    Application* app = Application::current();
    Project* project = app ? app->project() : nullptr;
    if (!project || !project->settings()) return;
    std::shared_ptr<ProjectSettings> settings = project->settings();
    // Redo is exec, so the colours are collected anew on each run and entries from the last one
    // must not remain.
    previousColors_.clear();
    for (const std::string& uuid : uuids_) {
        PanelTagColor previous{};
        // A panel without a stored colour is remembered with the default PanelTagColor, so undo
        // has a value to set for it as well. The old colour has to be read before setPanelTagColor
        // replaces it.
        if (!settings->panelTagColor(uuid, previous)) previous = PanelTagColor{};
        previousColors_[uuid] = previous;
        settings->setPanelTagColor(uuid, color_);
    }
    app->updateUI_projectChanged();
}

void SetPanelsTagColorCommand::undo() {
    Application* app = Application::current();
    Project* project = app ? app->project() : nullptr;
    if (!project || !project->settings()) return;
    // Goes through the recorded colours, not uuids_, so only panels that exec has really
    // recoloured are touched.
    for (const auto& entry : previousColors_) project->settings()->setPanelTagColor(entry.first, entry.second);
    app->updateUI_projectChanged();
}

void SetPanelsTagColorCommand::redo() { exec(); }

void SetPanelsTagColorCommand::label(std::string& out) { out = "Set Panels Tag Colour"; }

// --- Remove to the waste bin ---

RemovePanelsCommand::RemovePanelsCommand(const std::string& uuid, bool saveRestoreInfo)
    : uuids_{uuid}, saveRestoreInfo_(saveRestoreInfo) {}

RemovePanelsCommand::RemovePanelsCommand(const std::vector<std::string>& uuids, bool saveRestoreInfo)
    : uuids_(uuids), saveRestoreInfo_(saveRestoreInfo) {}

// wasteUuids_ is filled only while the removal stands. A command dropped in that state can no
// longer bring its panels back and releases them in the waste bin; one that was undone has an
// empty list and releases nothing.
RemovePanelsCommand::~RemovePanelsCommand() {
    if (wasteUuids_.empty()) return;
    if (ProjectPanelManager* manager = panelManager()) manager->releaseWastePanels(wasteUuids_);
}

void RemovePanelsCommand::exec() {
    ProjectPanelManager* manager = panelManager();
    if (!manager) return;
    wasteUuids_.clear();
    msgExec_.clear();
    // removePanels hands back the waste-bin uuids through wasteUuids_, which undo, undoable and
    // the destructor rely on. The list is emptied first so that it describes this run alone.
    successExec_ = manager->removePanels(uuids_, wasteUuids_, saveRestoreInfo_, msgExec_);
    notifyProjectChanged();
}

void RemovePanelsCommand::undo() {
    ProjectPanelManager* manager = panelManager();
    if (!manager) return;
    msgUndo_.clear();
    successUndo_ = manager->restorePanels(wasteUuids_, saveRestoreInfo_, msgUndo_);
    // The list no longer stands for removed panels, so the destructor has nothing to release and
    // undoable() answers true without looking at the bin.
    wasteUuids_.clear();
    notifyProjectChanged();
}

// A second removal gives its own waste-bin uuids, so the list is filled again and the next undo
// restores from these. The result goes to the redo fields, which is why exec() is not reused.
void RemovePanelsCommand::redo() {
    ProjectPanelManager* manager = panelManager();
    if (!manager) return;
    wasteUuids_.clear();
    msgRedo_.clear();
    successRedo_ = manager->removePanels(uuids_, wasteUuids_, saveRestoreInfo_, msgRedo_);
    notifyProjectChanged();
}

// Undo needs the panels' files in the waste bin, so this checks that they are still there. Before
// exec and after undo the list is empty and the answer is true, as it is without a project. Once
// panels are removed, one missing record or file is enough to refuse: with three panels and one
// file gone, the whole command cannot be undone.
bool RemovePanelsCommand::undoable() const {
    if (wasteUuids_.empty()) return true;
    Application* app = Application::current();
    const ProjectPanelManager* manager = app ? app->projectPanelManager() : nullptr;
    const Project* project = manager ? manager->project() : nullptr;
    if (!project) return true;
    const std::shared_ptr<PanelWasteBin>& bin = project->panelWasteBin();
    if (!bin) return false;
    const std::string folder = manager->wasteBinFolder();
    for (const std::string& wasteUuid : wasteUuids_) {
        const std::shared_ptr<WastePanel>& record = bin->wastePanel(wasteUuid);
        if (!record) return false;
        if (!G3D::FileSystem::exists(G3D::FilePath::concat(folder, record->filenameInWasteBin))) return false;
    }
    return true;
}

void RemovePanelsCommand::label(std::string& out) { out = "Remove Panels"; }

// --- Restore from the waste bin ---

RestorePanelsCommand::RestorePanelsCommand(const std::string& wasteUuid, bool saveRestoreInfo)
    : wasteUuids_{wasteUuid}, saveRestoreInfo_(saveRestoreInfo) {}

RestorePanelsCommand::RestorePanelsCommand(const std::vector<std::string>& wasteUuids, bool saveRestoreInfo)
    : wasteUuids_(wasteUuids), saveRestoreInfo_(saveRestoreInfo) {}

RestorePanelsCommand::RestorePanelsCommand(const std::string& wasteUuid, const std::string& positionUuid,
                                           bool saveRestoreInfo)
    : wasteUuids_{wasteUuid}, positionUuid_(positionUuid), saveRestoreInfo_(saveRestoreInfo) {}

RestorePanelsCommand::RestorePanelsCommand(const std::vector<std::string>& wasteUuids,
                                           const std::string& positionUuid, bool saveRestoreInfo)
    : wasteUuids_(wasteUuids), positionUuid_(positionUuid), saveRestoreInfo_(saveRestoreInfo) {}

// Shared by exec and redo, which pass different waste uuids and different message strings. Both
// check the manager before calling, as it is used here without a test.
bool RestorePanelsCommand::restore(const std::vector<std::string>& wasteUuids, std::string& errors) {
    ProjectPanelManager* manager = panelManager();
    restoredPanelUuids_.clear();
    // The panel uuids are looked up while the panels are still in the bin, because undo removes
    // them by panel uuid and not by waste uuid. Without utils() the list stays empty and undo has
    // no panels to remove.
    if (manager->utils()) manager->utils()->panelUuidsFromWasteBin(wasteUuids, restoredPanelUuids_);
    // positionUuid_ is empty for the constructors that take no position, and the manager is then
    // called without one.
    if (positionUuid_.empty()) return manager->restorePanels(wasteUuids, saveRestoreInfo_, errors);
    return manager->restorePanels(wasteUuids, positionUuid_, saveRestoreInfo_, errors);
}

void RestorePanelsCommand::exec() {
    if (!panelManager()) return;
    msgExec_.clear();
    successExec_ = restore(wasteUuids_, msgExec_);
    notifyProjectChanged();
}

// Puts the restored panels back into the bin, where they get new waste uuids. If exec restored
// panel P from record W1, undo removes P and notes W2, and redo restores from W2. This is why
// redoWasteUuids_ is kept apart from wasteUuids_, which holds what exec was given.
void RestorePanelsCommand::undo() {
    ProjectPanelManager* manager = panelManager();
    if (!manager) return;
    redoWasteUuids_.clear();
    msgUndo_.clear();
    successUndo_ = manager->removePanels(restoredPanelUuids_, redoWasteUuids_, saveRestoreInfo_, msgUndo_);
    restoredPanelUuids_.clear();
    notifyProjectChanged();
}

void RestorePanelsCommand::redo() {
    if (!panelManager()) return;
    msgRedo_.clear();
    successRedo_ = restore(redoWasteUuids_, msgRedo_);
    // Those records have been used by the restore; the next undo collects new ones.
    redoWasteUuids_.clear();
    notifyProjectChanged();
}

void RestorePanelsCommand::label(std::string& out) { out = "Restore Panels"; }

// --- Delete for good ---

DeletePanelsCommand::DeletePanelsCommand(const std::vector<std::string>& uuids) : uuids_(uuids) {}

// Uses deletePanels, not removePanels, so no waste uuids come back and the command keeps nothing
// from which the panels could be restored.
void DeletePanelsCommand::exec() {
    ProjectPanelManager* manager = panelManager();
    if (!manager) return;
    msgExec_.clear();
    successExec_ = manager->deletePanels(uuids_, msgExec_);
    notifyProjectChanged();
}

void DeletePanelsCommand::label(std::string& out) { out = "Delete Panels"; }
