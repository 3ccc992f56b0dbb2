/*
 * Changes the layer tree of a canvas in two undoable ways: wrapping layers in a new group, and
 * copying layers within a canvas or from another panel's canvas. Both commands create the uuids of
 * their new top layers in the constructor and capture the layer selection before they touch the
 * tree. undo finds layers by those uuids, and a repeated exec brings them back under the same
 * ones, so uuids held elsewhere stay valid.
 */
#include "Commands/Canvas/GroupDuplicateLayerCommands.h"

#include "Commands/Canvas/LayerPlace.h"

#include <deque>
#include <set>

#include "App/App/Application.h"
#include "App/App/Workspace.h"
#include "Core/Guid.h"
#include "Core/Log.h"
#include "Core/Panel.h"
#include "Core/Project.h"

namespace {

constexpr const char* kNewGroupLabel = "Group";

// Gives every descendant of copy, walked alongside the same tree of
// original, the uuid it got the first time original's descendant was copied.
// The key holds the source's position too: a source listed twice gets two
// sets of copies.
void keepDescendantUuids(const std::string& prefix, const Layer& original, Layer& copy,
                         std::map<std::string, std::string>& uuids) {
    // Children are paired by position, so copy must still have the child order of original when
    // this runs.
    const LayerList& from = original.children();
    LayerList& to = copy.children();
    for (size_t i = 0; i < from.size() && i < to.size(); ++i) {
        if (!from[i] || !to[i]) continue;
        // The first run stores the copy's own fresh uuid under a key such as "0:" plus the source
        // uuid. On a later run emplace finds that entry, adds nothing, and the new copy takes the
        // stored uuid.
        auto [entry, added] = uuids.emplace(prefix + from[i]->uuid(), to[i]->uuid());
        if (!added) to[i]->setUuid(entry->second);
        keepDescendantUuids(prefix, *from[i], *to[i], uuids);
    }
}

// An entry whose value is false counts as unselected, just like a missing one.
bool isSelected(const SelectedLayerMap& selection, const std::string& uuid) {
    auto it = selection.find(uuid);
    return it != selection.end() && it->second;
}

} // namespace

// --- New group ---

NewLayerGroupCommand::NewLayerGroupCommand(const std::string& panelUuid)
    : NewLayerGroupCommand(panelUuid, std::vector<std::string>()) {}

NewLayerGroupCommand::NewLayerGroupCommand(const std::string& panelUuid, const std::vector<std::string>& layerUuids)
    : PanelCommand(panelUuid), layerUuids_(layerUuids) {
    Guid::create(newLayerUuid_, true);
}

void NewLayerGroupCommand::exec() {
    Canvas* canvas = canvasFor(Operation::Exec);
    if (!canvas) return;
    completeTool();

    const std::set<std::string> listed(layerUuids_.begin(), layerUuids_.end());
    std::shared_ptr<Layer> anchor = canvas->getCurrentLayer();
    // A listed group that holds the current layer will itself move into the new group. Placing the
    // new group beside the current layer would put it inside its own child, so the anchor climbs
    // out first.
    if (anchor) {
        // The outermost listed group holding the current layer wins.
        for (std::shared_ptr<Layer> p = anchor->parent().lock(); p; p = p->parent().lock())
            if (listed.count(p->uuid())) anchor = p;
    }
    if (!anchor && canvas->layerCount() > 0) anchor = canvas->getLayer(0);
    if (!anchor) return;
    previous_.capture(*canvas);

    std::string name = kNewGroupLabel;
    canvas->vaildateNewLayerName(name, true);
    auto group = std::make_shared<Layer>(name, LayerType::Bitmap);
    group->setUuid(newLayerUuid_);
    group->setType(LayerType::Group);

    // The group goes directly below the nearest unselected sibling above the
    // run of selected layers that holds the current layer, or to the top of
    // the parent when the run reaches it. When the current layer is not
    // among the anchor's siblings the walk starts at the lowest sibling.
    LayerPlace groupPlace;
    if (std::shared_ptr<Layer> parent = anchor->parent().lock()) {
        const LayerList& siblings = parent->children();
        // For siblings A, B, C, D with C current and B and C selected, start is 3. The walk passes
        // C and B, stops at A, and the group goes below A. The place set before the loop stays
        // when no unselected sibling is found.
        size_t start = siblings.size();
        for (size_t i = 0; i < siblings.size(); ++i)
            if (siblings[i] && siblings[i]->uuid() == previous_.currentLayerUuid) start = i + 1;
        groupPlace.referenceUuid = parent->uuid();
        groupPlace.intoGroup = true;
        for (size_t i = start; i-- > 0;) {
            if (siblings[i] && !isSelected(previous_.selection, siblings[i]->uuid())) {
                groupPlace.referenceUuid = siblings[i]->uuid();
                groupPlace.intoGroup = false;
                break;
            }
        }
    }

    std::vector<std::shared_ptr<Layer>> collected;
    // A layer with a listed ancestor travels along inside that ancestor. With a group and its
    // child both listed only the group is collected, and the child keeps its place in it.
    for (const std::string& uuid : layerUuids_) {
        std::shared_ptr<Layer> layer = canvas->getLayer(uuid);
        if (!layer) continue;
        bool insideListed = false;
        for (std::shared_ptr<Layer> p = layer->parent().lock(); p && !insideListed; p = p->parent().lock())
            insideListed = listed.count(p->uuid()) != 0;
        if (!insideListed) collected.push_back(layer);
    }

    // exec can run again for a redo, so the lists of the earlier run are dropped.
    movedLayerUuids_.clear();
    movedLayerPlaces_.clear();
    std::vector<std::shared_ptr<Layer>> moving;
    for (const std::shared_ptr<Layer>& layer : collected) {
        if (layer->parent().expired()) continue;
        movedLayerUuids_.push_back(layer->uuid());
        // Places are noted before the group is inserted or anything moves, so they describe the
        // old tree that undo has to rebuild.
        movedLayerPlaces_.push_back(layerPlaceOf(*layer));
        moving.push_back(layer);
    }

    // The group enters the tree before the layers leave their places, while the sibling it is
    // placed by is still where the walk found it.
    restoreLayerPlace(*canvas, group, groupPlace);
    canvas->setCurrentLayer(group, true);
    for (const std::shared_ptr<Layer>& layer : moving) {
        // The old parent must be read and left before setParent, after which parent() would give
        // the group. Appending keeps the order in which the layers were listed.
        if (std::shared_ptr<Layer> parent = layer->parent().lock()) parent->removeChild(layer);
        layer->setParent(group);
        group->children().push_back(layer);
    }
    // The child lists were edited directly, past the canvas, so its own layer order has to be
    // brought in line with the tree.
    canvas->updateLayersOrderFromHierarchy();

    setPanelChangedSinceSave();
    setPanelCanvasPreviewChanged();
    if (Workspace* workspace = CurrentWorkspace()) workspace->generateLayerPreview(group);
    notifyPanelChanged();
}

void NewLayerGroupCommand::undo() {
    Canvas* canvas = canvasFor(Operation::Undo);
    if (!canvas || !canvas->hasLayer(newLayerUuid_)) return;
    if (Workspace* workspace = CurrentWorkspace()) workspace->canvasRendererAddToQueue(canvas);
    // These pointers keep the layers alive while they are off the canvas. A layer that is gone
    // leaves a null slot, so the indices still match movedLayerPlaces_. All are removed before the
    // first is put back, so none is placed relative to a tree that still holds the others in the
    // group.
    std::vector<std::shared_ptr<Layer>> found(movedLayerUuids_.size());
    for (size_t i = 0; i < movedLayerUuids_.size(); ++i) found[i] = canvas->getLayer(movedLayerUuids_[i]);
    for (const std::string& uuid : movedLayerUuids_) canvas->removeLayer(uuid);
    for (size_t i = 0; i < found.size(); ++i)
        if (found[i]) restoreLayerPlace(*canvas, found[i], movedLayerPlaces_[i]);
    // The moved layers are out of the group by now, so removing it takes none of them along.
    canvas->removeLayer(newLayerUuid_);
    previous_.restore(*canvas);
    setPanelChangedSinceSave();
    setPanelCanvasPreviewChanged();
    notifyPanelChanged();
}

void NewLayerGroupCommand::redo() { redoByExec(); }

void NewLayerGroupCommand::label(std::string& out) { out = "New Group Layer"; }

// --- Duplicate ---

DuplicateLayerCommand::DuplicateLayerCommand(const std::string& layerUuid, const std::string& sourcePanelUuid,
                                             const std::string& targetPanelUuid)
    : DuplicateLayerCommand(std::vector<std::string>{layerUuid}, sourcePanelUuid, targetPanelUuid) {}

DuplicateLayerCommand::DuplicateLayerCommand(const std::vector<std::string>& layerUuids,
                                             const std::string& sourcePanelUuid,
                                             const std::string& targetPanelUuid)
    : PanelCommand(targetPanelUuid), sourcePanelUuid_(sourcePanelUuid), sourceLayerUuids_(layerUuids) {
    // One uuid per list position, not per source layer, so a source listed twice gets two distinct
    // duplicates.
    duplicateLayerUuids_.resize(sourceLayerUuids_.size());
    for (std::string& uuid : duplicateLayerUuids_) Guid::create(uuid, true);
}

void DuplicateLayerCommand::exec() {
    Application* app = Application::current();
    Project* project = app ? app->project() : nullptr;
    if (!project) return;
    std::shared_ptr<Panel> sourcePanel = project->panel(sourcePanelUuid_);
    if (!sourcePanel) return;
    Canvas* target = canvasFor(Operation::Exec);
    if (!target) return;
    Canvas* source = sourcePanel->canvas(true);
    // Nothing in the target has changed yet, so this failure leaves no half-finished copy behind.
    if (!source) {
        successExec_ = false;
        msgExec_ += "The canvas of panel \"" + sourcePanel->name() + "\" could not be loaded.\n";
        return;
    }

    completeTool();
    previous_.capture(*target);
    SelectedLayerMap newSelection;
    Workspace* workspace = CurrentWorkspace();
    // The index i ties a source to its duplicate uuid and to its descendants' key prefix. A
    // missing source is skipped without shifting the others, so its duplicate uuid simply goes
    // unused.
    for (size_t i = 0; i < sourceLayerUuids_.size(); ++i) {
        const std::string& sourceUuid = sourceLayerUuids_[i];
        std::shared_ptr<Layer> original = source->getLayer(sourceUuid);
        if (!original) continue;
        std::string name = original->label();
        target->vaildateNewLayerName(name, false);
        auto copy = std::make_shared<Layer>(*original, false, true);
        Layer::updateParents(copy);
        // This covers the descendants only; the copy's own uuid is set just below. Both happen
        // before addLayer, so the canvas first sees the tree under its final uuids.
        keepDescendantUuids(std::to_string(i) + ":", *original, *copy, descendantUuids_);
        copy->setLabel(name);
        copy->setUuid(duplicateLayerUuids_[i]);
        logStream() << "DUP LAYER: " << i << " " << name << " " << copy->uuid() << '\n';
        // When the target canvas holds the source, the copy is added next to it; otherwise there
        // is no layer to place it by and the reference is empty.
        if (target->hasLayer(sourceUuid))
            target->addLayer(copy, sourceUuid, false, false);
        else
            target->addLayer(copy, "", false, true);
        target->setCurrentLayer(copy, true);

        if (copy->type() == LayerType::Group) {
            // The copy's own label was settled before it was added. Here each descendant's label
            // is checked too, level by level, against a canvas that already holds the copy.
            std::deque<std::shared_ptr<Layer>> work(copy->children().begin(), copy->children().end());
            while (!work.empty()) {
                std::shared_ptr<Layer> descendant = work.front();
                work.pop_front();
                if (!descendant) continue;
                std::string childName = descendant->label();
                target->vaildateNewLayerName(childName, false);
                descendant->setLabel(childName);
                for (const std::shared_ptr<Layer>& child : descendant->children()) work.push_back(child);
            }
        }
        newSelection[copy->uuid()] = true;
        if (workspace) {
            workspace->canvasRendererAddToQueue(target, copy);
            workspace->generateLayerPreview(copy);
        }
    }
    // When no source was found the existing selection stays. The current layer becomes the map's
    // first entry, which need not be the first source listed, and the map is assigned last so that
    // it decides what is selected.
    if (!newSelection.empty()) {
        target->setCurrentLayer(newSelection.begin()->first, true);
        target->currentSelectedtLayerUuids() = newSelection;
    }
    setPanelChangedSinceSave();
    setPanelCanvasPreviewChanged();
    // The change marks above are set either way; updateUI_ holds back only the preview and the
    // notification.
    if (updateUI_) {
        generatePanelPreview();
        notifyPanelChanged();
    }
}

void DuplicateLayerCommand::undo() {
    Application* app = Application::current();
    if (!app || !app->project()) return;
    Canvas* target = canvasFor(Operation::Undo);
    if (!target) return;
    // Sources that exec skipped have no duplicate on the canvas, hence the check before each
    // removal.
    for (const std::string& uuid : duplicateLayerUuids_)
        if (target->hasLayer(uuid)) target->removeLayer(uuid);
    previous_.restore(*target);
    generatePanelPreview();
    notifyPanelChanged();
}

void DuplicateLayerCommand::redo() { redoByExec(); }

void DuplicateLayerCommand::label(std::string& out) { out = "Duplicate Layers"; }
