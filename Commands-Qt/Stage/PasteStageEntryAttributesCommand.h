#pragma once
// Applies a stage attribute record (StageAttributesRecord) to one stage
// entry of a panel, cameras included, writing the values it replaces into a
// record of the same form that undo applies back. The record is read whole
// before anything changes; a record the reader refuses changes nothing.

#include "Commands-Qt/Stage/StageAttributesRecord.h"
#include "Commands/PanelCommand.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace G3D {
class BinaryOutput;
}
class Panel;
class Stage;
class StageEntry;
class StageMaterial;

class PasteStageEntryAttributesCommand : public PanelCommand {
public:
    // The target is the workspace's selected stage entry now; without one
    // the command does nothing. Both keep their own copy of the bytes.
    PasteStageEntryAttributesCommand(const std::string& panelUuid, const unsigned char* data, size_t length);
    PasteStageEntryAttributesCommand(const std::string& panelUuid, const std::string& entryUuid,
                                     const unsigned char* data, size_t length);
    ~PasteStageEntryAttributesCommand() override = default;

    void exec() override;
    void undo() override;
    void redo() override;
    void label(std::string& out) override;
    void captureUndo(QWorkspaceWidget*) override {}
    void captureRedo() override {}

    const std::string& entryUuid() const { return entryUuid_; }
    // The values the last exec replaced, as a record of the same form.
    const std::vector<uint8_t>& undoRecord() const { return undoRecord_; }

    // The material a model or decal uses, when it is one of the stage's own
    // other than "default"; empty otherwise.
    static std::shared_ptr<StageMaterial> getCustomMaterial(Stage* stage, const std::shared_ptr<StageEntry>& entry);

private:
    struct Target {
        std::shared_ptr<Panel> panel;
        Stage* stage = nullptr;
        std::shared_ptr<StageEntry> entry;
    };
    bool findTarget(Target& target);
    // Applies a record to the target; the values it replaced go to undoRecord
    // when given. False, with nothing changed, when the record is refused.
    bool apply(const Target& target, const std::vector<uint8_t>& record, std::vector<uint8_t>* undoRecord,
               std::string& error);
    // One attribute; its current value first goes to the undo body.
    void setAttribute(const Target& target, const StageAttributesRecord::Attribute& attribute,
                      G3D::BinaryOutput& undoBody, bool recordAddedMaterial);
    void setMaterial(const Target& target, const StageAttributesRecord::Attribute& attribute,
                     G3D::BinaryOutput& undoBody, bool recordAddedMaterial);
    void refresh(const Target& target);

    std::vector<uint8_t> recordBytes_;
    std::vector<uint8_t> undoRecord_;
    std::string customMaterialUuid_;
    // Made once, so that a redo adds the pasted material under the uuid the
    // first run gave it.
    std::string addedMaterialUuid_;
    std::string entryUuid_;
};
