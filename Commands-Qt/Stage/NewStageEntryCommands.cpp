/*
 * Creates an entry under the root of a panel's stage and takes it away again on undo.
 * NewStageGroupCommand holds the shared work: insert() labels, adds and selects an entry, and
 * remove() deletes it by uuid and puts the earlier selection back. The light, locator and decal
 * commands build their own entry type in exec(), pass it to insert(), then refresh the
 * manipulators and notify. remove() relies on the uuid and selection that insert() saved, so an
 * undo belongs after an exec that reached insert().
 */
#include "Commands-Qt/Stage/NewStageEntryCommands.h"

#include "Core/Guid.h"
#include "Core/Panel.h"
#include "Core/Project.h"
#include "Core/ProjectDefaults.h"
#include "Core/Stage.h"
#include "Core/StageEntryDecal.h"
#include "Core/StageEntryLight.h"
#include "Core/StageEntryNull.h"
#include "UI/Workspaces/QWorkspaceWidget.h"

using namespace StageCommandSupport;

NewStageGroupCommand::NewStageGroupCommand(const std::string& panelUuid, const std::string& label, bool uniqueLabel)
    : StageCommand(panelUuid), entryUuid_(Guid::createBraced()), label_(label.empty() ? "Untitled Group" : label),
      uniqueLabel_(uniqueLabel)
{
}

void NewStageGroupCommand::insert(Stage& stage, const std::shared_ptr<StageEntry>& entry)
{
    if (uniqueLabel_) {
        // Only the entry's label changes; label_ stays as given, so a redo works out a unique
        // label again from the same starting text.
        std::string unique;
        generateUniqueEntryLabel(entry->label(), unique);
        entry->setLabel(unique);
    }
    stage.addEntryToRoot(entry, true);
    createdUuid_ = entry->uuid();
    // The old selection must be copied before the next line overwrites it, because remove()
    // restores from this copy.
    previousSelection_ = stage.stageEntriesSelected();
    stage.stageEntriesSelected() = {entry->uuid()};
    setPanelChangedSinceSave();
    setPanelStagePreviewChanged();
}

void NewStageGroupCommand::exec()
{
    Stage* target = editableStage();
    if (!target)
        return;
    // The defaults are read on each run, so a redo takes the values the project has by then.
    // Without defaults the entry keeps the display size it was constructed with.
    std::shared_ptr<const ProjectDefaults> defaults = project()->defaults();
    auto group = std::make_shared<StageEntryNull>(label_);
    group->setUuid(entryUuid_);
    group->nullType = StageEntryNullTypeGroup;
    if (defaults)
        group->nullDisplaySize = defaults->nullDisplaySize;
    insert(*target, group);
    refreshManipulators(workspace());
    notifyStageChanged();
}

// With needsProject set, an open project is required as well as a workspace; the group's undo
// passes false, the other three pass true.
void NewStageGroupCommand::remove(bool needsProject)
{
    if (!workspace() || (needsProject && !project()))
        return;
    Stage* target = stage(true);
    if (!target)
        return;
    // An entry that can no longer be found is skipped, but the selection is still restored.
    if (std::shared_ptr<StageEntry> entry = target->stageEntry(createdUuid_, false))
        target->removeEntry(entry, true, true);
    target->stageEntriesSelected() = previousSelection_;
    setPanelChangedSinceSave();
    setPanelStagePreviewChanged();
    refreshManipulators(workspace());
    notifyStageChanged();
    createdUuid_.clear();
    previousSelection_.clear();
}

void NewStageGroupCommand::undo()
{
    remove(false);
}

void NewStageGroupCommand::redo()
{
    // exec() is virtual and the derived commands leave redo() alone, so this call rebuilds a
    // light, locator or decal through its own exec().
    exec();
}

void NewStageGroupCommand::label(std::string& out)
{
    out = "New Stage Group";
}

// The base constructor turns an empty label into "Untitled Group", which is why the body assigns
// label_ a second time.
NewStageLightCommand::NewStageLightCommand(const std::string& panelUuid, int type, const std::string& label,
                                           bool uniqueLabel)
    : NewStageGroupCommand(panelUuid, label, uniqueLabel), type_(type)
{
    // The light keeps the label it is given, an empty one too.
    label_ = label;
}

void NewStageLightCommand::exec()
{
    Stage* target = editableStage();
    std::shared_ptr<Panel> lightPanel = panel();
    if (!target || !lightPanel)
        return;
    std::shared_ptr<const ProjectDefaults> defaults = project()->defaults();
    auto light = std::make_shared<StageEntryLight>(label_);
    light->setUuid(entryUuid_);
    if (defaults) {
        light->lightDisplaySize = defaults->lightDisplayScale;
        // For type 0 this value stays; for type 1 or 2 it is set to false further down, even when
        // the default is true.
        light->lightShadow = defaults->lightShadow;
        light->lightShadowResolution = defaults->lightShadowResolution;
        light->lightShadowNearClip = defaults->lightNearClip;
        light->lightShadowFarClip = defaults->lightFarClip;
    }
    light->lightType = type_;
    light->updateLight();
    // Only spot lights start with the defaults' shadow setting.
    if (type_ != 0)
        light->lightShadow = false;
    insert(*target, light);
    QWorkspaceWidget* widget = workspace();
    if (hasStageViews(widget))
        widget->updateStageElements(lightPanel, true);
    refreshManipulators(widget);
    notifyStageChanged();
}

void NewStageLightCommand::undo()
{
    remove(true);
}

void NewStageLightCommand::label(std::string& out)
{
    out = "New Stage Light";
}

// The fallback is chosen before the base constructor sees the label, so "Untitled Group" cannot
// appear on a locator.
NewStageLocatorCommand::NewStageLocatorCommand(const std::string& panelUuid, const std::string& initialLabel,
                                               bool makeLabelsUnique)
    : NewStageGroupCommand(panelUuid, initialLabel.empty() ? "Untitled Locator" : initialLabel, makeLabelsUnique)
{
}

void NewStageLocatorCommand::exec()
{
    Stage* target = editableStage();
    if (!target)
        return;
    auto locator = std::make_shared<StageEntryNull>(label_);
    locator->setUuid(entryUuid_);
    locator->nullType = StageEntryNullTypeLocator;
    if (std::shared_ptr<const ProjectDefaults> defaults = project()->defaults())
        locator->nullDisplaySize = defaults->nullDisplaySize;
    insert(*target, locator);
    refreshManipulators(workspace());
    notifyStageChanged();
}

void NewStageLocatorCommand::undo()
{
    remove(true);
}

void NewStageLocatorCommand::label(std::string& out)
{
    out = "New Stage Locator";
}

NewStageDecalCommand::NewStageDecalCommand(const std::string& panelUuid, const std::string& initialLabel,
                                           bool makeLabelsUnique)
    : NewStageGroupCommand(panelUuid, initialLabel.empty() ? "Untitled Decal" : initialLabel, makeLabelsUnique)
{
}

void NewStageDecalCommand::exec()
{
    Stage* target = editableStage();
    if (!target)
        return;
    auto decal = std::make_shared<StageEntryDecal>(label_);
    decal->setUuid(entryUuid_);
    insert(*target, decal);
    refreshManipulators(workspace());
    notifyStageChanged();
}

void NewStageDecalCommand::undo()
{
    // remove() does not report an early return, so the workspace and project are tested again
    // before the stage is used. The rebuild has to follow the removal, or the collection would be
    // built with the decal still in the stage.
    remove(true);
    // The removed decal leaves the decal collection the renderer draws.
    if (workspace() && project())
        if (Stage* target = stage(true))
            target->rebuildDecalCollection();
}

void NewStageDecalCommand::label(std::string& out)
{
    out = "New Stage Decal";
}
