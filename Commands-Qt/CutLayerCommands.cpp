/*
 * Cuts layers, or the masked pixels of one layer, from a canvas to the system clipboard and can
 * put them back. Each exec finishes the active tool, copies to the clipboard, changes the canvas
 * and ends with endCanvasEdit. Removed layers are held by shared_ptr together with an anchor, the
 * neighbour or group that tells undo where they belong, while the masked cut keeps a copy of the
 * whole layer instead. What undo needs is gathered before the canvas changes, and undo drops it
 * again so that redo, which is exec, collects it anew.
 */
#include "Commands-Qt/CutLayerCommands.h"

#include "App/App/Application.h"
#include "App/App/Workspace.h"
#include "Base/BinaryOutput.h"
#include "Commands/Canvas/CanvasCommandSteps.h"
#include "Core/Layer.h"
#include "Core/SimpleImage.h"
#include "UI/Workspaces/QWorkspaceEditMenu_helpers.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>

#include <algorithm>
#include <unordered_set>

using namespace CanvasCommandSteps;

namespace {

Workspace* applicationWorkspace() {
    Application* app = Application::current();
    return app ? app->currentWorkspace() : nullptr;
}

// Called by each exec before it copies any pixels, so that a tool still at work is completed
// first.
void completeTool() {
    if (Workspace* w = applicationWorkspace())
        w->completeTool(true);
}

// False, with the clipboard untouched, for an image without pixels.
bool putImage(const SimpleImage& image) {
    // The product is taken in 64 bits so that large sizes cannot wrap round in int. An image of
    // 100 by 50 pixels needs at least 20000 bytes, at four bytes a pixel.
    if (!image.data || image.width <= 0 || image.height <= 0 ||
        image.size < G3D::uint64(image.width) * G3D::uint64(image.height) * 4)
        return false;
    // The clipboard keeps its own copy of the pixels.
    const QImage pixels =
        QImage(image.data, image.width, image.height, image.width * 4, QImage::Format_RGBA8888).copy();
    QGuiApplication::clipboard()->setImage(pixels, QClipboard::Clipboard);
    return true;
}

// The link to the parent is weak, so the result is null for a layer without a parent or whose
// parent is gone.
std::shared_ptr<Layer> parentOf(const Layer& layer) { return layer.parent().lock(); }

// Climbs from parent to parent, so a selected group counts at any depth above the layer. The
// layer's own selection is not looked at.
bool insideSelectedGroup(const Layer& layer, const SelectedLayerMap& selected) {
    for (std::shared_ptr<Layer> ancestor = parentOf(layer); ancestor; ancestor = parentOf(*ancestor))
        if (selected.count(ancestor->uuid()))
            return true;
    return false;
}

// Where a removed layer goes back: below the child above it, or at the top
// of its group when it is the first child.
void anchorOf(const std::shared_ptr<Layer>& layer, std::string& anchor, bool& asFirstChild) {
    std::shared_ptr<Layer> parent = parentOf(*layer);
    anchor.clear();
    asFirstChild = false;
    if (!parent)
        return;
    const LayerList& children = parent->children();
    const auto it = std::find(children.begin(), children.end(), layer);
    // Among children A B C, B gets A as its anchor, while A gets the group's uuid and
    // asFirstChild. A layer missing from the list is treated like a first child.
    if (it == children.begin() || it == children.end()) {
        anchor = parent->uuid();
        asFirstChild = true;
        return;
    }
    anchor = (*std::prev(it))->uuid();
}

} // namespace

// ---- One layer ----------------------------------------------------------------------

CutLayerCommand::CutLayerCommand(const std::string& panelUuid, const std::string& cutLayerUuid)
    : PanelCommand(panelUuid), cutLayerUuid_(cutLayerUuid) {}
CutLayerCommand::~CutLayerCommand() = default;

void CutLayerCommand::exec() {
    Canvas* c = canvas(true);
    if (!c)
        return;
    completeTool();
    std::shared_ptr<Layer> layer = c->getLayer(cutLayerUuid_);
    std::shared_ptr<Layer> parent = layer ? parentOf(*layer) : nullptr;
    // Groups are not cut by this command, and a layer without a parent has no place to which undo
    // could return it.
    if (!layer || layer->type() == LayerType::Group || !parent)
        return;
    SimpleImage image;
    layer->copyToImage(&image);
    putImage(image);
    // Both are recorded before setCurrentLayer below can change them.
    previousCurrentLayer_ = c->getCurrentLayerUuid();
    previousSelectedLayers_ = c->currentSelectedtLayerUuids();

    // Picks the layer to make current while the cut one is still among its siblings. In A B C,
    // cutting B picks C, and cutting C picks A. An only child hands over to its group, or to
    // nothing when that group is the root.
    const LayerList& siblings = parent->children();
    const auto it = std::find(siblings.begin(), siblings.end(), layer);
    std::string next;
    if (it != siblings.end() && std::next(it) != siblings.end())
        next = (*std::next(it))->uuid();
    else if (siblings.size() == 1)
        next = parent == c->getRootLayerGroup() ? std::string() : parent->uuid();
    else if (!siblings.empty())
        next = siblings.front()->uuid();
    if (!next.empty())
        c->setCurrentLayer(next, true);

    removedLayer_ = layer;
    // Has to run before removeLayer, because the anchor is read from the layer's place among its
    // parent's children.
    anchorOf(layer, anchorUuid_, asFirstChild_);
    c->removeLayer(cutLayerUuid_);
    thumbnail(layer);
    render(*c, layer);
    endCanvasEdit(*this);
}

void CutLayerCommand::undo() {
    Canvas* c = canvas(true);
    if (!c || !removedLayer_)
        return;
    c->addLayer(removedLayer_, anchorUuid_, true, asFirstChild_);
    removedLayer_.reset();
    // The selection is assigned after this call, so whatever the call does to the selection is
    // overwritten by the recorded one.
    c->setCurrentLayer(previousCurrentLayer_, true);
    c->currentSelectedtLayerUuids() = previousSelectedLayers_;
    renderAll(*c);
    endCanvasEdit(*this);
}

void CutLayerCommand::redo() { exec(); }
void CutLayerCommand::label(std::string& out) { out = "Cut Layer"; }

// ---- Several layers -----------------------------------------------------------------

CutLayersCommand::CutLayersCommand(const std::string& panelUuid, const std::vector<std::string>& selectedLayerUuids)
    : PanelCommand(panelUuid), selectedLayerUuids_(selectedLayerUuids) {}
CutLayersCommand::~CutLayersCommand() = default;

QByteArray CutLayersCommand::layersData(const Canvas& canvas, const std::string& panelUuid,
                                        std::vector<std::shared_ptr<Layer>>* cut) {
    const SelectedLayerMap& selected = canvas.currentSelectedtLayerUuids();
    G3D::BinaryOutput output;
    // Holds the place of the count, which is known only after the loop. Each layer then follows as
    // panel uuid, layer uuid, one flag byte and the layer's own stream.
    output.writeUInt32(0);
    uint32_t written = 0;
    const LayerList& layers = canvas.getLayers();
    // Walks the list from back to front, which sets the order both of the stream and of cut.
    for (auto it = layers.rbegin(); it != layers.rend(); ++it) {
        const std::shared_ptr<Layer>& layer = *it;
        if (!layer)
            continue;
        const auto found = selected.find(layer->uuid());
        // A selected group goes with its contents, selected or not: a group
        // stream holds no children, and its paste would come back empty.
        if (found == selected.end() && !insideSelectedGroup(*layer, selected))
            continue;
        output.writeString(panelUuid);
        output.writeString(layer->uuid());
        // The flag is the value stored in the selection map; a layer that is here only because of
        // its group gets 0.
        output.writeUInt8(found != selected.end() && found->second ? 1 : 0);
        std::string ignored;
        layer->streamOut(output, ignored);
        ++written;
        // Removing a group takes its contents with it.
        if (cut && found != selected.end())
            cut->push_back(layer);
    }
    // The count of what was written, not of the selection: a stale uuid in
    // the set would otherwise make a reader take the next bytes as a layer.
    output.setPosition(0);
    output.writeUInt32(written);
    // This constructor copies the bytes, so the result outlives output.
    return QByteArray(reinterpret_cast<const char*>(output.getCArray()), qsizetype(output.size()));
}

void CutLayersCommand::exec() {
    Canvas* c = canvas(true);
    if (!c)
        return;
    completeTool();
    previousCurrentLayer_ = c->getCurrentLayerUuid();
    previousSelectedLayers_ = c->currentSelectedtLayerUuids();
    std::vector<std::shared_ptr<Layer>> cut;
    // The layers are written to the stream before any is removed. cut receives only the layers
    // selected themselves, not those that merely lie in a selected group.
    const QByteArray record = layersData(*c, panelUuid(), &cut);
    std::unordered_set<std::string> cutUuids;
    for (const std::shared_ptr<Layer>& layer : cut) {
        cutUuids.insert(layer->uuid());
        render(*c, layer);
    }
    auto* data = new QMimeData;
    data->setData(QString::fromLatin1(EditMenuClipboard::kLayersDataMime), record);
    EditMenuClipboard::markOwnData(*data);
    // The clipboard takes ownership of data, so it must not be deleted here.
    QGuiApplication::clipboard()->setMimeData(data, QClipboard::Clipboard);

    std::shared_ptr<Layer> start = c->getCurrentLayer();
    if (!start && !selectedLayerUuids_.empty())
        start = c->getLayer(selectedLayerUuids_.front());
    std::shared_ptr<Layer> parent = start ? parentOf(*start) : nullptr;
    if (start && parent) {
        const LayerList& siblings = parent->children();
        auto it = std::find(siblings.begin(), siblings.end(), start);
        std::string next;
        // Looks below the start layer for the nearest sibling that stays. In A B C D with B and C
        // cut and B current, this is D.
        if (it != siblings.end())
            for (auto below = std::next(it); below != siblings.end(); ++below)
                if (!cutUuids.count((*below)->uuid())) {
                    next = (*below)->uuid();
                    break;
                }
        if (next.empty()) {
            if (siblings.size() == 1)
                next = parent == c->getRootLayerGroup() ? std::string() : parent->uuid();
            else if (!siblings.empty())
                next = siblings.front()->uuid();
        }
        if (!next.empty())
            c->setCurrentLayer(next, true);
    }

    removedLayers_.clear();
    anchorUuids_.clear();
    asFirstChildFlags_.clear();
    // Each anchor is taken just before its own removal, so it describes the list as it is at that
    // moment. Removing C and then B from A B C records B and A as anchors. push_front turns the
    // order round, so undo adds B below A first and then finds B in place as the anchor for C.
    for (const std::shared_ptr<Layer>& layer : cut) {
        std::string anchor;
        bool first = false;
        anchorOf(layer, anchor, first);
        removedLayers_.push_front(layer);
        anchorUuids_.push_front(anchor);
        asFirstChildFlags_.push_front(first);
        c->removeLayer(layer->uuid());
    }
    endCanvasEdit(*this);
}

void CutLayersCommand::undo() {
    Canvas* c = canvas(true);
    if (!c)
        return;
    // The three lists run in parallel and must be walked from the front, since a later entry may
    // be anchored to an earlier one.
    for (size_t i = 0; i < removedLayers_.size(); ++i)
        c->addLayer(removedLayers_[i], anchorUuids_[i], true, asFirstChildFlags_[i]);
    c->setCurrentLayer(previousCurrentLayer_, true);
    c->currentSelectedtLayerUuids() = previousSelectedLayers_;
    removedLayers_.clear();
    anchorUuids_.clear();
    asFirstChildFlags_.clear();
    renderAll(*c);
    endCanvasEdit(*this);
}

void CutLayersCommand::redo() { exec(); }
void CutLayersCommand::label(std::string& out) { out = "Cut Layers"; }

// ---- The masked area of one layer ---------------------------------------------------

CutLayerMaskedAreaCommand::CutLayerMaskedAreaCommand(const std::string& panelUuid, const std::string& cutLayerUuid,
                                                     std::shared_ptr<Layer> quickMaskLayer)
    : PanelCommand(panelUuid), cutLayerUuid_(cutLayerUuid), quickMaskLayer_(std::move(quickMaskLayer)) {}
CutLayerMaskedAreaCommand::~CutLayerMaskedAreaCommand() = default;

void CutLayerMaskedAreaCommand::exec() {
    Canvas* c = canvas(true);
    // This also holds for redo, which needs the canvas in quick mask mode. The mask layer is kept
    // by the command, so redo cuts with the same mask object.
    if (!c || c->selectionMode() != CanvasSelectionMode::QuickMask || !quickMaskLayer_)
        return;
    std::shared_ptr<Layer> layer = c->getLayer(cutLayerUuid_);
    if (!layer || layer->type() == LayerType::Group)
        return;
    completeTool();
    // The copy has to be made before the cut, since it is all that undo has to restore the layer
    // from.
    layerCopy_ = std::make_shared<Layer>(*layer, true, false);
    SimpleImage image;
    layer->cutToImageWithMask(&image, quickMaskLayer_);
    putImage(image);
    thumbnail(layer);
    render(*c, layer);
    endCanvasEdit(*this);
}

void CutLayerMaskedAreaCommand::undo() {
    Canvas* c = canvas(true);
    if (!c || !layerCopy_)
        return;
    // Puts the copy in the place of the cut layer and then lets go of it; the next exec makes a
    // new one.
    c->replaceLayer(cutLayerUuid_, layerCopy_);
    layerCopy_.reset();
    renderAll(*c);
    endCanvasEdit(*this);
}

void CutLayerMaskedAreaCommand::redo() { exec(); }
void CutLayerMaskedAreaCommand::label(std::string& out) { out = "Cut Layer Masked Area"; }
