/*
 * Keeps the project's state in one ProjectData behind d and gives access to its panels, tracks,
 * clips, decoded audio, settings and working layers. Panels are found by uuid through the panel
 * list's own lookup, tracks by a linear search, clips and their data through maps. The current
 * panel and the selection are stored as uuids and matched against the panel list on each use, so
 * they hold no panel alive. Setters store the value and then call markChanged, while accessors
 * that hand out an editable reference to saved state mark the project before the caller writes.
 */
#include "Core/Project.h"

#include "Core/AssetsDirectory.h"
#include "Core/Canvas.h"
#include "Core/Clip.h"
#include "Core/ClipData.h"
#include "Core/Guid.h"
#include "Core/Layer.h"
#include "Core/Panel.h"
#include "Core/PanelWasteBin.h"
#include "Core/ProjectDefaults.h"
#include "Core/ProjectSettings.h"
#include "Core/Track.h"

#include <algorithm>
#include <set>

namespace {
// A miss gives a default-made value, null for the pointer maps here, and adds no key, which
// operator[] would do.
template <typename Map>
auto findValue(const Map& map, const std::string& key) -> typename Map::mapped_type {
    auto found = map.find(key);
    return found == map.end() ? typename Map::mapped_type() : found->second;
}

template <typename Queue>
auto findByUuid(const Queue& queue, const std::string& uuid) {
    return std::find_if(queue.begin(), queue.end(), [&uuid](const auto& item) { return item && item->uuid() == uuid; });
}

// Counts one more byte per key for its terminator: the keys "ab" and "abc" give 3 + 4 = 7. The
// map's nodes are not counted.
size_t keysMemSize(const std::map<std::string, bool>& map) {
    size_t size = 0;
    for (const auto& entry : map)
        size += entry.first.size() + 1;
    return size;
}
} // namespace

Project::Project(int defaultCanvasWidth, int defaultCanvasheight) : d(std::make_unique<ProjectData>()) {
    d->headerVersion = headerVersion;
    Guid::create(d->uuid, true);
    d->tracks.push_back(std::make_shared<Track>(kFirstTrackLabel));
    // Settings and defaults get a raw pointer back to this project, which the destructor takes
    // away again.
    d->settings = std::make_shared<ProjectSettings>(this);
    d->defaults = std::make_shared<ProjectDefaults>(this);
    d->panelWasteBin = std::make_shared<PanelWasteBin>();
    d->defaultCanvasWidth = defaultCanvasWidth;
    d->defaultCanvasheight = defaultCanvasheight;
}

Project::~Project() {
    // Commands or views may still hold the settings and defaults; they must
    // not reach a destroyed project through their back pointers.
    if (d->settings)
        d->settings->setProject(nullptr);
    if (d->defaults)
        d->defaults->setProject(nullptr);
}

size_t Project::memSize() const {
    // An estimate: object sizes, path lengths and keys, plus what directories and panels report of
    // themselves. Tracks, clips and decoded audio are not part of it.
    size_t size = sizeof(Project) + sizeof(ProjectData);
    size += d->currentFilePath.size() + d->panelFilePath.size() + d->primitiveAssetsFilePath.size() +
            d->localAssetsFilePath.size() + d->currentPanelUuid.size() + d->wasteBinFilePath.size();
    size += keysMemSize(d->primitiveAssetsExpandedDirectories);
    size += keysMemSize(d->localAssetsExpandedDirectories);
    size += keysMemSize(d->currentSelectedPanelsUuids);
    for (const auto& directory : d->externalAssetsFilePaths) {
        if (directory)
            size += directory->memSize();
    }
    for (const auto& panel : d->panels) {
        if (panel)
            size += panel->memSize();
    }
    return size;
}

// --- Panels --------------------------------------------------------------------

std::shared_ptr<Panel> Project::panel(size_t index) { return index < d->panels.size() ? d->panels[index] : nullptr; }

std::shared_ptr<const Panel> Project::panel(size_t index) const {
    return index < d->panels.size() ? d->panels[index] : nullptr;
}

std::shared_ptr<Panel> Project::panel(const std::string& uuid) { return d->panels.find(uuid); }

std::shared_ptr<const Panel> Project::panel(const std::string& uuid) const { return d->panels.find(uuid); }

int Project::panelIdx(const std::string& uuid) const { return d->panels.indexOf(uuid); }

// Names have no index, so this walks the list and gives the first match; of two panels with one
// name the later is not reached.
int Project::panelNameIdx(const std::string& name) const {
    for (size_t index = 0; index < d->panels.size(); ++index) {
        if (d->panels[index] && d->panels[index]->name() == name)
            return static_cast<int>(index);
    }
    return -1;
}

std::shared_ptr<Panel> Project::panelName(const std::string& name) {
    const int index = panelNameIdx(name);
    return index < 0 ? nullptr : d->panels[index];
}

std::shared_ptr<const Panel> Project::panelName(const std::string& name) const {
    const int index = panelNameIdx(name);
    return index < 0 ? nullptr : d->panels[index];
}

void Project::panelPushBack(std::shared_ptr<Panel>& panel) {
    if (!panel)
        return;
    markChanged();
    // The new panel becomes the current one and the whole selection. The playback frame stays,
    // unlike with setCurrentPanelUuid when moveToPanel is set.
    d->currentPanelUuid = panel->uuid();
    d->currentSelectedPanelsUuids.clear();
    d->currentSelectedPanelsUuids[panel->uuid()] = true;
    d->panels.push_back(panel);
}

void Project::panelPushFront(std::shared_ptr<Panel>& panel) {
    if (!panel)
        return;
    markChanged();
    d->currentPanelUuid = panel->uuid();
    d->currentSelectedPanelsUuids.clear();
    d->currentSelectedPanelsUuids[panel->uuid()] = true;
    d->panels.push_front(panel);
}

std::vector<std::shared_ptr<Panel>> Project::allPanels() const {
    return std::vector<std::shared_ptr<Panel>>(d->panels.begin(), d->panels.end());
}

std::vector<std::string> Project::allPanelsUuids() const {
    std::vector<std::string> uuids;
    allPanelsUuids(uuids);
    return uuids;
}

void Project::allPanelsUuids(std::vector<std::string>& uuids) const {
    for (const auto& panel : d->panels)
        uuids.push_back(panel->uuid());
}

void Project::allPanelsUuids(std::map<std::string, bool>& uuids) const {
    for (const auto& panel : d->panels)
        uuids[panel->uuid()] = true;
}

std::shared_ptr<Panel> Project::currentPanel() { return panel(d->currentPanelUuid); }

std::shared_ptr<const Panel> Project::currentPanel() const { return panel(d->currentPanelUuid); }

void Project::setCurrentPanelUuid(const std::string& uuid, bool moveToPanel, bool clearSelection) {
    if (moveToPanel) {
        ProjectSettings& settings = *d->settings;
        if (settings.playbackType() == ProjectPlaybackTypeCustom) {
            const auto& order = settings.timingPanelOrderMap();
            // Read as running end frames, not as lengths: with {24, 60, 90} the panel at position
            // 2 starts at ends[1] = 60.
            const auto& ends = settings.timingPanelDurationsList();
            auto found = order.find(uuid);
            if (found != order.end()) {
                // The panel starts where the one before it ends. A list not
                // rebuilt since the panels changed may be shorter than the
                // position: the frame is then left as it is.
                const uint64_t position = found->second;
                // Handled apart because position is unsigned: 0 - 1 would wrap round, fail the
                // bounds test and leave the frame unmoved.
                if (position == 0)
                    settings.setCurrentFrame(0);
                else if (position - 1 < ends.size())
                    settings.setCurrentFrame(ends[position - 1]);
            }
        } else if (settings.playbackType() == ProjectPlaybackTypeFixed) {
            const int index = panelIdx(uuid);
            // An unlisted uuid counts as the place after the last panel. With an interval of 24,
            // position 3 gives frame 72, and an unlisted uuid beside 5 panels gives 120.
            const int before = index < 0 ? static_cast<int>(d->panels.size()) : index;
            settings.setCurrentFrame(before * settings.fixedPlaybackFrameInterval());
        }
    }
    d->currentPanelUuid = uuid;
    if (clearSelection)
        d->currentSelectedPanelsUuids.clear();
    // The current panel is selected in either case; without clearSelection it joins those selected
    // before.
    d->currentSelectedPanelsUuids[uuid] = true;
    markChanged();
}

void Project::selectedPanels(std::vector<std::shared_ptr<Panel>>& panels) const {
    for (const auto& panel : d->panels) {
        // Walking the panels rather than the selection map gives list order and leaves out
        // selected uuids whose panel is not listed. A key with the value false counts as not
        // selected.
        auto found = d->currentSelectedPanelsUuids.find(panel->uuid());
        if (found != d->currentSelectedPanelsUuids.end() && found->second)
            panels.push_back(panel);
    }
}

void Project::selectedPanels(std::vector<std::string>& uuids) const {
    for (const auto& panel : d->panels) {
        auto found = d->currentSelectedPanelsUuids.find(panel->uuid());
        if (found != d->currentSelectedPanelsUuids.end() && found->second)
            uuids.push_back(panel->uuid());
    }
}

std::vector<std::shared_ptr<Panel>> Project::selectedPanels() const {
    std::vector<std::shared_ptr<Panel>> panels;
    selectedPanels(panels);
    return panels;
}

std::vector<std::string> Project::selectedPanelsUuids() const {
    std::vector<std::string> uuids;
    selectedPanels(uuids);
    return uuids;
}

// --- Tracks, clips and decoded audio --------------------------------------------

void Project::addTrack(std::shared_ptr<Track>& track, int index) {
    // Positions out of range append: with 3 tracks, -1 and 3 both add at the end, while 1 inserts
    // before the second track.
    if (index < 0 || static_cast<size_t>(index) >= d->tracks.size())
        d->tracks.push_back(track);
    else
        d->tracks.insert(d->tracks.begin() + index, track);
}

bool Project::removeTrack(const std::string& uuid) {
    auto found = findByUuid(d->tracks, uuid);
    if (found == d->tracks.end())
        return false;
    d->tracks.erase(found);
    return true;
}

std::shared_ptr<Track> Project::track(const std::string& uuid) {
    auto found = findByUuid(d->tracks, uuid);
    return found == d->tracks.end() ? nullptr : *found;
}

std::shared_ptr<const Track> Project::track(const std::string& uuid) const {
    auto found = findByUuid(d->tracks, uuid);
    return found == d->tracks.end() ? nullptr : *found;
}

std::shared_ptr<Clip> Project::clip(const std::string& uuid) { return findValue(d->clips, uuid); }

std::shared_ptr<const Clip> Project::clip(const std::string& uuid) const { return findValue(d->clips, uuid); }

void Project::addClip(std::shared_ptr<Clip>& clip) {
    // The key is the uuid at this moment: a clip with the same uuid is replaced, and a later
    // change of uuid does not move the entry.
    if (clip)
        d->clips[clip->uuid()] = clip;
}

void Project::removeClip(const std::string& uuid) { d->clips.erase(uuid); }

std::shared_ptr<ClipData> Project::clipData(const std::string& path) { return findValue(d->clipDatas, path); }

std::shared_ptr<const ClipData> Project::clipData(const std::string& path) const {
    return findValue(d->clipDatas, path);
}

void Project::addClipData(std::shared_ptr<ClipData>& clipData) {
    if (clipData)
        d->clipDatas[clipData->filePath()] = clipData;
}

void Project::removeClipData(const std::string& path) { d->clipDatas.erase(path); }

void Project::cleanupUnusedClipData() {
    // Collected as a set because several clips may use one file. The paths are compared as text,
    // so a key spelled differently counts as unused.
    std::set<std::string> used;
    for (const auto& entry : d->clips) {
        if (entry.second)
            used.insert(entry.second->fullFilepath());
    }
    for (auto& entry : d->clipDatas) {
        // The data is released but its key stays with a null value: clipData then answers null as
        // for an unknown path, while code walking the map must expect nulls.
        if (used.count(entry.first) == 0)
            entry.second.reset();
    }
}

// --- Folders, assets, settings and naming -----------------------------------------

void Project::setPanelFilePath(const std::string& path) {
    d->panelFilePath = path;
    markChanged();
}

void Project::setLocalAssetsFilePath(const std::string& path) {
    d->localAssetsFilePath = path;
    markChanged();
}

std::deque<std::shared_ptr<AssetsDirectory>>& Project::externalAssetsFilePaths() {
    // Marked on every call, even one that only reads, since writes through the returned reference
    // cannot be seen here. Fetch the reference anew for each edit, or a change made after the mark
    // was cleared goes unnoticed.
    markChanged();
    return d->externalAssetsFilePaths;
}

// The old value is not compared: storing the same width still marks the project as changed, as
// with the other setters here.
void Project::setDefaultCanvasWidth(int width) {
    d->defaultCanvasWidth = width;
    markChanged();
}

void Project::setDefaultCanvasheight(int height) {
    d->defaultCanvasheight = height;
    markChanged();
}

void Project::setProjectNotesType(ProjectNotesType type) {
    d->projectNotesType = type;
    markChanged();
}

// Marks ahead of the edit, for the same reason as externalAssetsFilePaths.
std::string& Project::projectNotes() {
    markChanged();
    return d->projectNotes;
}

void Project::setPreviewUnits(PreviewUnit units) {
    d->previewUnits = units;
    markChanged();
}

void Project::setPreviewSize(const float& size) {
    d->previewSize = size;
    markChanged();
}

void Project::setNamingScheme(const std::string& scheme) {
    d->namingScheme = scheme;
    markChanged();
}

void Project::setNumSchemeStart(int start) {
    d->numSchemeStart = start;
    markChanged();
}

void Project::setNumSchemeIncreament(int step) {
    d->numSchemeIncreament = step;
    markChanged();
}

void Project::setNumSchemeInbetweenIncreament(bool inbetween) {
    d->numSchemeInbetweenIncreament = inbetween;
    markChanged();
}

void Project::setNumSchemePadding(int padding) {
    d->numSchemePadding = padding;
    markChanged();
}

// --- Working layers ---------------------------------------------------------------

std::shared_ptr<Layer>& Project::getDrawOverlayLayer(const std::string& panelUuid, bool create) {
    // operator[] adds a null slot for an unknown panel even without create, so there is something
    // to return by reference; the caller may fill or reset the layer through it.
    std::shared_ptr<Layer>& layer = d->drawOverlayLayers[panelUuid];
    if (create && !layer)
        layer = std::make_shared<Layer>(kDrawOverlayLabel, LayerType::Bitmap);
    return layer;
}

std::shared_ptr<Layer> Project::getDrawOverlayLayer(const std::string& panelUuid) const {
    return d->drawOverlayLayers[panelUuid];
}

PanelLayerMap& Project::getTempReplaceLayers(const std::string& panelUuid, bool) {
    return d->tempReplaceLayers[panelUuid];
}

// A returned reference needs a stored map to point to, so an unknown panel gets an empty one, in
// spite of const.
const PanelLayerMap& Project::getTempReplaceLayers(const std::string& panelUuid) const {
    return d->tempReplaceLayers[panelUuid];
}

std::shared_ptr<Layer> Project::getTempReplaceLayer(const std::string& panelUuid, const std::string& layerUuid,
                                                    bool create) {
    PanelLayerMap& copies = getTempReplaceLayers(panelUuid, create);
    auto found = copies.find(layerUuid);
    if (found != copies.end())
        return found->second;
    if (!create)
        return nullptr;
    std::shared_ptr<Panel> owner = panel(panelUuid);
    if (!owner)
        return nullptr;
    Canvas* canvas = owner->canvas(false);
    if (!canvas)
        return nullptr;
    std::shared_ptr<Layer> source = canvas->getLayer(layerUuid);
    if (!source)
        return nullptr;
    auto copy = std::make_shared<Layer>(*source, true, false);
    // Filed under the source layer's uuid, and only after every lookup succeeded: a failed call
    // leaves no null entry behind, and a later one tries again. While the entry stays, further
    // calls return this same copy.
    copies[layerUuid] = copy;
    return copy;
}

std::shared_ptr<Layer> Project::getTempReplaceLayer(const std::string& panelUuid, const std::string& layerUuid) const {
    // Uses find at both levels, so a miss adds nothing to the maps, unlike the overload that can
    // create.
    auto panelCopies = d->tempReplaceLayers.find(panelUuid);
    if (panelCopies == d->tempReplaceLayers.end())
        return nullptr;
    return findValue(panelCopies->second, layerUuid);
}
