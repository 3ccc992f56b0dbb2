#pragma once
// A new empty group, light, locator or decal under the root of a panel's
// stage, made from the project defaults and selected alone. The entry's uuid is made
// once, so a redo re-creates the entry under the uuid later steps name.

#include "Commands-Qt/Stage/StageCommand.h"

#include <deque>
#include <string>

class StageEntry;

class NewStageGroupCommand : public StageCommand {
public:
    // An empty label becomes "Untitled Group".
    NewStageGroupCommand(const std::string& panelUuid, const std::string& label, bool uniqueLabel);

    void exec() override;
    void undo() override;
    void redo() override;
    void label(std::string& out) override;

    const std::string& entryUuid() const { return entryUuid_; }

protected:
    // Adds the made entry under the root, selects it alone, marks and notifies.
    void insert(Stage& stage, const std::shared_ptr<StageEntry>& entry);
    void remove(bool needsProject);

    std::string entryUuid_;
    std::string label_;
    bool uniqueLabel_;
    std::string createdUuid_;
    std::deque<std::string> previousSelection_;
};

class NewStageLightCommand : public NewStageGroupCommand {
public:
    // type: 0 spot, 1 point, 2 directional.
    NewStageLightCommand(const std::string& panelUuid, int type, const std::string& label, bool uniqueLabel);

    void exec() override;
    void undo() override;
    void label(std::string& out) override;

private:
    int type_;
};

// A locator: a null entry marking a point, sized by the project defaults.
class NewStageLocatorCommand : public NewStageGroupCommand {
public:
    // An empty label becomes "Untitled Locator".
    NewStageLocatorCommand(const std::string& panelUuid, const std::string& initialLabel, bool makeLabelsUnique);

    void exec() override;
    void undo() override;
    void label(std::string& out) override;
};

class NewStageDecalCommand : public NewStageGroupCommand {
public:
    // An empty label becomes "Untitled Decal".
    NewStageDecalCommand(const std::string& panelUuid, const std::string& initialLabel, bool makeLabelsUnique);

    void exec() override;
    void undo() override;
    void label(std::string& out) override;
};
