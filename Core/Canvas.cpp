#include "Core/Canvas.h"

#include "Core/Guid.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <set>
#include <utility>
#include <vector>

namespace {

// Fixed part of a canvas's memory estimate: the handle and its record.
constexpr size_t kCanvasHandleMemSize = 16;
constexpr size_t kCanvasDataMemSize = 184;

// The position of the first child with uuid, or the list's length.
size_t childPosition(const LayerList& children, const std::string& uuid) {
    for (size_t i = 0; i < children.size(); ++i) {
        if (children[i] && children[i]->uuid() == uuid)
            return i;
    }
    return children.size();
}

bool startsWith(const std::string& text, const std::string& prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

// The rest of a label read as atoi reads it (leading spaces skipped, 0 when
// nothing numeric follows), without atoi's undefined overflow.
int labelNumber(const char* rest) {
    const long value = std::strtol(rest, nullptr, 10);
    return static_cast<int>(std::clamp<long>(value, INT_MIN, INT_MAX));
}

uint8_t colourByte(float component) {
    const float scaled = component * 255.0f;
    if (!(scaled > 0.0f))
        return 0;
    return scaled >= 255.0f ? 255 : static_cast<uint8_t>(scaled);
}

} // namespace

std::shared_ptr<Layer> Canvas::makeStageLayer() {
    auto stage = std::make_shared<Layer>(kStageLabel);
    stage->setEditable(false);
    return stage;
}

// --- Construction ------------------------------------------------------------------------------

Canvas::Canvas() : d(std::make_unique<CanvasData>()) { d->uuid = Guid::createBraced(); }

Canvas::Canvas(int width, int height) : Canvas() {
    d->width = width;
    d->height = height;
    d->root = std::make_shared<Layer>(kRootLabel, LayerType::Group);

    auto first = std::make_shared<Layer>(kFirstLayerLabel);
    first->setParent(d->root);
    d->root->children().push_back(first);
    d->currentLayerUuid = first->uuid();
    d->selectedLayers[first->uuid()] = true;

    d->stageLayer = makeStageLayer();
    d->stageLayer->setParent(d->root);
    d->root->children().push_back(d->stageLayer);

    d->quickMaskLayer = std::make_shared<Layer>(kQuickMaskLabel);
    updateLayersOrderFromHierarchy();
}

Canvas::Canvas(const Canvas& other) : Canvas() {
    const CanvasData& s = *other.d;
    d->selectionMode = s.selectionMode;
    d->width = s.width;
    d->height = s.height;
    if (s.quickMaskLayer)
        d->quickMaskLayer = std::make_shared<Layer>(*s.quickMaskLayer, false, false);
    // A canvas not yet read has no tree to copy.
    if (!s.root)
        return;

    d->root = std::make_shared<Layer>(*s.root, false, true);
    d->root->setParent(nullptr);
    Layer::updateParents(d->root);
    updateLayersOrderFromHierarchy();

    if (d->layers.size() == s.layers.size()) {
        for (size_t i = 0; i < s.layers.size(); ++i) {
            const auto& source = s.layers[i];
            const auto& copy = d->layers[i];
            if (!source || !copy)
                continue;
            if (source->uuid() == s.currentLayerUuid)
                d->currentLayerUuid = copy->uuid();
            if (s.selectedLayers.count(source->uuid()))
                d->selectedLayers[copy->uuid()] = true;
            if (source == s.stageLayer && copy->label() == kStageLabel)
                d->stageLayer = copy;
        }
    } else if (!d->layers.empty()) {
        setCurrentLayer(d->layers.front(), true);
    }

    if (!d->stageLayer)
        d->stageLayer = getLayerViaLabel(kStageLabel);
    if (!d->stageLayer) {
        auto stage = makeStageLayer();
        addLayer(stage, std::string(), false, true);
        d->stageLayer = stage;
    }
}

Canvas::~Canvas() {
    d->root.reset();
    d->layers.clear();
    d.reset();
}

// --- Accessors ---------------------------------------------------------------------------------

const std::string& Canvas::uuid() const { return d->uuid; }
int Canvas::width() const { return d->width; }
void Canvas::setWidth(int width) { d->width = width; }
int Canvas::height() const { return d->height; }
void Canvas::setHeight(int height) { d->height = height; }
CanvasSelectionMode Canvas::selectionMode() const { return d->selectionMode; }
void Canvas::setSelectionMode(CanvasSelectionMode mode) { d->selectionMode = mode; }
std::shared_ptr<Layer> Canvas::getRootLayerGroup() const { return d->root; }
const LayerList& Canvas::getLayers() const { return d->layers; }
int Canvas::layerCount() const { return static_cast<int>(d->layers.size()); }
const std::string& Canvas::getCurrentLayerUuid() const { return d->currentLayerUuid; }
const SelectedLayerMap& Canvas::currentSelectedtLayerUuids() const { return d->selectedLayers; }
SelectedLayerMap& Canvas::currentSelectedtLayerUuids() { return d->selectedLayers; }
std::shared_ptr<Layer> Canvas::getStageLayer() const { return d->stageLayer; }
std::shared_ptr<Layer> Canvas::getQuickMaskLayer() const { return d->quickMaskLayer; }
void Canvas::setQuickMaskLayer(std::shared_ptr<Layer> layer) { d->quickMaskLayer = std::move(layer); }

size_t Canvas::memSize() const {
    size_t size = kCanvasHandleMemSize + kCanvasDataMemSize + d->uuid.size() + d->currentLayerUuid.size();
    for (const auto& entry : d->selectedLayers)
        size += entry.first.size() + 1;
    if (d->quickMaskLayer)
        size += d->quickMaskLayer->memSize();
    for (const auto& layer : d->layers) {
        if (layer)
            size += layer->memSize();
    }
    return size;
}

// --- Lookups -----------------------------------------------------------------------------------

int Canvas::getLayerIdx(const std::string& uuid) const {
    if (uuid.empty())
        return -1;
    for (size_t i = 0; i < d->layers.size(); ++i) {
        if (d->layers[i] && d->layers[i]->uuid() == uuid)
            return static_cast<int>(i);
    }
    return -1;
}

int Canvas::getLayerIdxViaLabel(const std::string& label) const {
    if (label.empty())
        return -1;
    for (size_t i = 0; i < d->layers.size(); ++i) {
        if (d->layers[i] && d->layers[i]->label() == label)
            return static_cast<int>(i);
    }
    return -1;
}

std::shared_ptr<Layer> Canvas::getLayer(const std::string& uuid) const { return getLayer(getLayerIdx(uuid)); }

std::shared_ptr<Layer> Canvas::getLayerViaLabel(const std::string& label) const {
    return getLayer(getLayerIdxViaLabel(label));
}

std::shared_ptr<Layer> Canvas::getLayer(int index) const {
    if (index < 0 || static_cast<size_t>(index) >= d->layers.size())
        return nullptr;
    return d->layers[index];
}

bool Canvas::hasLayer(int index) const { return getLayer(index) != nullptr; }
bool Canvas::hasLayer(const std::string& uuid) const { return getLayer(uuid) != nullptr; }
bool Canvas::hasLayerViaLabel(const std::string& label) const { return getLayerViaLabel(label) != nullptr; }
std::shared_ptr<Layer> Canvas::getCurrentLayer() const { return getLayer(d->currentLayerUuid); }

// --- Tree edits --------------------------------------------------------------------------------

void Canvas::addLayer(std::shared_ptr<Layer> layer, const std::string& referenceUuid, bool below, bool intoGroup) {
    if (!layer || layer->uuid() == referenceUuid || !d->root)
        return;
    const auto reference = getLayer(referenceUuid);
    const auto parent = reference ? reference->parent().lock() : nullptr;
    if (reference && reference->type() == LayerType::Group && intoGroup) {
        reference->children().push_front(layer);
        layer->setParent(reference);
    } else if (parent) {
        LayerList& children = parent->children();
        const size_t position = childPosition(children, reference->uuid());
        const size_t at = std::min(below ? position + 1 : position, children.size());
        children.insert(children.begin() + static_cast<std::ptrdiff_t>(at), layer);
        layer->setParent(parent);
    } else {
        d->root->children().push_front(layer);
        layer->setParent(d->root);
    }
    updateLayersOrderFromHierarchy();
}

void Canvas::replaceLayer(const std::string& uuid, std::shared_ptr<Layer> layer) {
    const auto old = getLayer(uuid);
    const auto parent = old ? old->parent().lock() : nullptr;
    if (parent && layer) {
        LayerList& children = parent->children();
        const size_t position = childPosition(children, uuid);
        if (position < children.size()) {
            children[position] = layer;
            layer->setParent(parent);
            old->setParent(nullptr);
        }
    }
    updateLayersOrderFromHierarchy();
}

void Canvas::removeLayer(const std::string& uuid) {
    const auto old = getLayer(uuid);
    const auto parent = old ? old->parent().lock() : nullptr;
    if (!parent)
        return;
    parent->removeChild(old);
    updateLayersOrderFromHierarchy();
}

void Canvas::updateLayersOrderFromHierarchy() {
    d->layers.clear();
    if (!d->root)
        return;
    // An explicit stack keeps deep trees off the call stack.
    struct Level {
        const LayerList* children;
        size_t next;
    };
    std::vector<Level> stack{{&d->root->children(), 0}};
    while (!stack.empty()) {
        Level& level = stack.back();
        if (level.next >= level.children->size()) {
            stack.pop_back();
            continue;
        }
        const auto layer = (*level.children)[level.next++];
        if (!layer)
            continue;
        d->layers.push_back(layer);
        if (!layer->children().empty())
            stack.push_back({&layer->children(), 0});
    }
}

// --- Selection and naming ----------------------------------------------------------------------

void Canvas::setCurrentLayer(const std::string& uuid, bool clearSelection) {
    d->currentLayerUuid = uuid;
    if (clearSelection)
        d->selectedLayers.clear();
    if (!uuid.empty())
        d->selectedLayers.emplace(uuid, true);
}

void Canvas::setCurrentLayer(std::shared_ptr<Layer> layer, bool clearSelection) {
    if (layer)
        setCurrentLayer(layer->uuid(), clearSelection);
}

void Canvas::currentSelectedtLayerUuids(std::deque<std::string>& list, bool inLayerOrder,
                                        SelectLayerChildrenMode childrenMode, bool includeGroups) const {
    const auto& selected = d->selectedLayers;
    std::deque<std::string> found;
    if (childrenMode == SelectLayerChildrenModeIncludeChildren || inLayerOrder) {
        for (const auto& layer : d->layers) {
            if (!layer || !selected.count(layer->uuid()))
                continue;
            found.push_back(layer->uuid());
            if (childrenMode != SelectLayerChildrenModeIncludeChildren || layer->type() != LayerType::Group)
                continue;
            // The group's descendants breadth first, each generation top down.
            std::deque<std::shared_ptr<Layer>> queue(layer->children().begin(), layer->children().end());
            while (!queue.empty()) {
                const auto descendant = queue.front();
                queue.pop_front();
                if (!descendant)
                    continue;
                const bool group = descendant->type() == LayerType::Group;
                if (!group || includeGroups)
                    found.push_back(descendant->uuid());
                queue.insert(queue.end(), descendant->children().begin(), descendant->children().end());
            }
        }
    } else {
        for (const auto& entry : selected)
            found.push_back(entry.first);
    }

    if (childrenMode == SelectLayerChildrenModeOutermost) {
        const std::set<std::string> listed(found.begin(), found.end());
        found.clear();
        for (const auto& layer : d->layers) {
            if (!layer || !listed.count(layer->uuid()))
                continue;
            bool ancestorListed = false;
            for (auto ancestor = layer->parent().lock(); ancestor && !ancestorListed;
                 ancestor = ancestor->parent().lock())
                ancestorListed = listed.count(ancestor->uuid()) != 0;
            if (!ancestorListed)
                found.push_back(layer->uuid());
        }
    }
    list.insert(list.end(), found.begin(), found.end());
}

void Canvas::vaildateNewLayerName(std::string& name, bool force) const {
    if (!force) {
        const bool taken = std::any_of(d->layers.begin(), d->layers.end(),
                                       [&name](const auto& layer) { return layer && layer->label() == name; });
        if (!taken)
            return;
    }
    std::string base = name;
    while (base.size() > 1 && base.back() >= '0' && base.back() <= '9')
        base.pop_back();
    if (!base.empty() && base.back() == ' ')
        base.pop_back();
    else
        base = name;

    int n = 1;
    for (const auto& layer : d->layers) {
        if (!layer || !startsWith(layer->label(), base))
            continue;
        const int number = labelNumber(layer->label().c_str() + base.size());
        if (number >= n)
            n = number == INT_MAX ? INT_MAX : number + 1;
    }
    name = base + " " + std::to_string(n);
}

// --- Pixels ------------------------------------------------------------------------------------

void Canvas::getPixel(int x, int y, uint8_t colour[4]) const {
    colour[0] = colour[1] = colour[2] = colour[3] = 0;
    for (auto it = d->layers.rbegin(); it != d->layers.rend(); ++it) {
        const Layer* layer = it->get();
        if (!layer || !layer->worldVisible() || !(layer->opacity() > 0.0f))
            continue;
        const uint8_t* pixel = layer->getPixel(x, y);
        if (!pixel || pixel[3] == 0)
            continue;
        const float a = float(pixel[3]) / 255.0f * layer->opacity();
        const float f = (1.0f - a) * (float(colour[3]) / 255.0f);
        for (int c = 0; c < 3; ++c)
            colour[c] = static_cast<uint8_t>((float(pixel[c]) * a + float(colour[c]) * f) / (a + f));
        colour[3] = static_cast<uint8_t>(std::min((a + f) * 255.0f, 255.0f));
    }
}

std::shared_ptr<Layer> Canvas::compositedImage(bool transparentBackground, const G3D::Color3& backgroundColour,
                                               bool includeLayers, bool includeStage, bool clipToCanvas) const {
    const G3D::Rect2D rect =
        clipToCanvas ? G3D::Rect2D::xywh(0.0f, 0.0f, float(d->width), float(d->height)) : G3D::Rect2D::inf();
    auto result = std::make_shared<Layer>(kFlattenedLabel);
    // The background is filled in the tasks that composite onto it.
    const Layer::ColourFill background = {0,
                                          0,
                                          d->width,
                                          d->height,
                                          {colourByte(backgroundColour.r), colourByte(backgroundColour.g),
                                           colourByte(backgroundColour.b), uint8_t(transparentBackground ? 0 : 255)}};
    // With exactly one of the two set only that kind takes part.
    const bool onlyLayers = includeLayers && !includeStage;
    const bool onlyStage = includeStage && !includeLayers;
    std::vector<Layer::CompositeStep> steps;
    for (auto it = d->layers.rbegin(); it != d->layers.rend(); ++it) {
        const auto& layer = *it;
        if (!layer)
            continue;
        const bool isStage = layer == d->stageLayer;
        if ((onlyLayers && isStage) || (onlyStage && !isStage))
            continue;
        const float opacity = layer->worldOpacity();
        if (!layer->worldVisible() || !(opacity > 0.0f))
            continue;
        steps.push_back({layer, opacity, layer->blendType()});
    }
    result->compositeLayers(steps, rect, background);
    return result;
}
