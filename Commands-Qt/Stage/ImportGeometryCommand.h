#pragma once
// Adds 3D model files (OBJ, 3DS, ...) to a panel's stage, one model entry
// per file, optionally inside a "/"-separated path of groups made where
// missing. The model uuids are made once, so undo and redo move the same
// entry objects out and back in. A file that cannot be found or read adds
// nothing, not even its groups, and the command's message names the file
// and says why; when no file was added the command changed nothing. A
// model whose file brings its own material is bound to a stage material
// made from it (or to an equal one the stage holds), so that its colour
// survives scene builds, saves and copies; undo takes out the materials it
// made.

#include "Base/Matrix3.h"
#include "Base/Vector3.h"
#include "Commands-Qt/Stage/StageCommand.h"

#include <memory>
#include <string>
#include <tuple>
#include <vector>

class StageEntryModel;
class StageMaterial;
class StageModelReads;

class ImportGeometryCommand : public StageCommand {
public:
    // (asset library, file name in it or a full path for an empty library,
    // group path).
    using File = std::tuple<std::string, std::string, std::string>;

    ImportGeometryCommand(const std::string& panelUuid, const std::vector<File>& files,
                          const G3D::Vector3& translation, const G3D::Matrix3& rotation, const G3D::Vector3& scale,
                          bool makeLabelsUnique);
    ImportGeometryCommand(const std::string& panelUuid, const std::string& library, const std::string& fileName,
                          const G3D::Vector3& translation, const G3D::Matrix3& rotation, const G3D::Vector3& scale,
                          bool makeLabelsUnique);
    ~ImportGeometryCommand() override = default;

    void exec() override;
    void undo() override;
    void redo() override;
    void label(std::string& out) override;
    void captureUndo(QWorkspaceWidget*) override {}
    void captureRedo() override {}
    bool madeChanges() const override { return !createdModelUuids_.empty() || !createdGroupUuids_.empty(); }

    const std::vector<File>& files() const { return files_; }
    const std::vector<std::string>& createdModelUuids() const { return createdModelUuids_; }
    const std::vector<std::string>& createdGroupUuids() const { return createdGroupUuids_; }
    // A file that added nothing: its path and the message's line for it.
    struct Refusal {
        std::string path;
        std::string line;
    };
    // The files of the last exec that added nothing, in the order of the
    // message; a file named twice is read once and named twice.
    const std::vector<Refusal>& refusals() const { return refusals_; }
    // The reads of a batch of imports run together (a drop of several
    // assets), so that a file two of them name is read once; without it
    // each exec keeps its own.
    void shareReads(const std::shared_ptr<StageModelReads>& reads) { sharedReads_ = reads; }

private:
    void finish();
    void adoptFileMaterial(Stage& stage, StageEntryModel& model);

    std::vector<std::string> modelUuids_;
    std::vector<File> files_;
    G3D::Vector3 translation_;
    G3D::Matrix3 rotation_;
    G3D::Vector3 scale_;
    bool makeLabelsUnique_;
    std::vector<std::string> createdGroupUuids_;
    std::vector<std::string> createdModelUuids_;
    std::vector<std::shared_ptr<StageEntry>> removedModels_;
    std::vector<std::shared_ptr<StageEntry>> removedGroups_;
    // Stage materials this import made from the files' own materials.
    std::vector<std::shared_ptr<StageMaterial>> createdMaterials_;
    std::vector<Refusal> refusals_;
    std::shared_ptr<StageModelReads> sharedReads_;
};
