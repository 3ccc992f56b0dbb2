#pragma once
// Copies of stage entries, each with all its descendants, under new uuids:
// DuplicateStageObjectsCommand copies listed entries of one panel's stage
// into another's (or the same), PasteStageEntryCommand re-creates the
// entries of a stage-model record (StageEntryRecord). The new uuids are made
// once and kept, so a redo makes the copies under the uuids that later undo
// steps name.

#include "Commands-Qt/Stage/StageCommand.h"

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

class StageCopyCommand : public StageCommand {
protected:
    StageCopyCommand(const std::string& panelUuid, bool uniqueLabels);

    // Reads the record into the stage: copies under the new uuids, linked
    // under their copied parents or the root, with materials by the paste
    // rule (pasteMaterials) or the duplicate rule. False, with the stage
    // untouched and a message in error, when the record is refused.
    bool readRecord(Stage& stage, const uint8_t* data, size_t length, bool pasteMaterials, std::string& error);
    // Takes the copies out of the stage for good (redo reads the record
    // again) and cuts their parent and child links, which own each other
    // and would keep them alive. True when one of them was a decal.
    bool removeCreatedEntries(Stage& stage, bool removeFromSelection);

    bool uniqueLabels_;
    std::vector<std::string> newUuids_;
    std::vector<std::string> createdUuids_;
    // The copies whose parent was not copied, in the order they were linked.
    std::deque<std::string> topLevelUuids_;
    std::deque<std::string> previousSelection_;
    std::vector<std::string> addedMaterials_;
};

class DuplicateStageObjectsCommand : public StageCopyCommand {
public:
    DuplicateStageObjectsCommand(const std::deque<std::string>& entryUuids, const std::string& sourcePanelUuid,
                                 const std::string& targetPanelUuid, bool select, bool uniqueLabels);

    void exec() override;
    void undo() override;
    void redo() override;
    void label(std::string& out) override;

private:
    std::deque<std::string> entryUuids_;
    std::string sourcePanelUuid_;
    bool select_;
};

class PasteStageEntryCommand : public StageCopyCommand {
public:
    // Keeps its own copy of the bytes.
    PasteStageEntryCommand(const std::string& panelUuid, const unsigned char* data, size_t length, bool uniqueLabels);

    // A record the reader refuses changes nothing and fails the step with
    // the reader's message.
    void exec() override;
    void undo() override;
    void redo() override;
    void label(std::string& out) override;

    const std::vector<std::string>& createdUuids() const { return createdUuids_; }

private:
    std::vector<uint8_t> data_;
};
