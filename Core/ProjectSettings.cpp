#include "Core/ProjectSettings.h"

#include "Base/BinaryInput.h"
#include "Base/BinaryOutput.h"
#include "Base/StringUtils.h"
#include "Core/Panel.h"
#include "Core/Project.h"
#include "Core/ProjectOverlaysGuidesSettings.h"

#include <algorithm>
#include <climits>
#include <cstdint>

namespace {
// Constants of the block that older readers expected; written, and skipped
// when read.
constexpr G3D::uint8 kStageMarkerByte = 1;
constexpr G3D::uint8 kCanvasMarkerByte = 1;
constexpr float kCanvasMarkerFloat = 0.5f;
constexpr G3D::uint8 kCanvasMarkerZero = 0;
constexpr G3D::int32 kTimelineMarker = 0;

// Project file versions from which the block carries a field.
constexpr int kStageViewVersion = 8;
constexpr int kStageGridVersion = 24;
constexpr int kStageBloomVersion = 23;
constexpr int kAmbientOcclusionVersion = 11;
constexpr int kLastPaddedStageVersion = 200;
constexpr int kFocalLengthVersion = 10;
constexpr int kStageTagColorVersion = 203;
constexpr int kStageCanvasOverlayVersion = 27;
constexpr int kStageShowEntriesVersion = 201;
constexpr int kPanelTagsVersion = 20;
constexpr int kCanvasBackgroundVersion = 3;
constexpr int kCanvasMarkerVersion = 4;
constexpr int kPanelActionCameraVersion = 2;
constexpr int kPanelTagColorVersion = 21;
constexpr int kTimelineSizesVersion = 202;
constexpr int kSkipZeroVersion = 16;
constexpr int kPlaybackVersion = 6;
constexpr int kCustomTimingVersion = 7;
constexpr int kPlaybackLoopVersion = 12;

// A duration read from a file: below 0 only in a damaged file, where the
// panel then lasts no frames rather than running the timeline backwards.
int32_t storedDuration(int32_t frames) { return frames < 0 ? 0 : frames; }

void writeTagMap(G3D::BinaryOutput& output, const std::map<std::string, PanelTagColor>& map) {
    output.writeInt32(static_cast<G3D::int32>(map.size()));
    for (const auto& entry : map) {
        output.writeString(entry.first);
        output.writeInt32(entry.second);
    }
}
} // namespace

ProjectSettings::ProjectSettings(Project* project)
    : m_project(project), m_overlaysGuidesSettings(std::make_shared<ProjectOverlaysGuidesSettings>(project)) {}

void ProjectSettings::setProject(Project* project) {
    m_project = project;
    if (m_overlaysGuidesSettings)
        m_overlaysGuidesSettings->setProject(project);
}

void ProjectSettings::setChangedSinceSave() {
    if (m_project)
        m_project->setChangedSinceSave(true);
}

void ProjectSettings::setOverlaysGuidesSettings(std::shared_ptr<ProjectOverlaysGuidesSettings> settings) {
    m_overlaysGuidesSettings = std::move(settings);
}

void ProjectSettings::setCurrentFrame(int32_t frame) {
    // Where the playhead stands is saved with the project, but moving it
    // (playing, scrubbing, stepping) is watching, not a change to save.
    m_currentFrame.store(frame);
}

void ProjectSettings::setPanelTagColor(const std::string& uuid, PanelTagColor color) {
    auto found = d.panelTagColors.find(uuid);
    if (found == d.panelTagColors.end()) {
        if (color == PanelTagColorNone)
            return;
        d.panelTagColors[uuid] = color;
    } else {
        if (found->second == color)
            return;
        if (color == PanelTagColorNone)
            d.panelTagColors.erase(found);
        else
            found->second = color;
    }
    setChangedSinceSave();
}

bool ProjectSettings::panelTagColor(const std::string& uuid, PanelTagColor& color) const {
    auto found = d.panelTagColors.find(uuid);
    if (found == d.panelTagColors.end()) {
        color = PanelTagColorNone;
        return false;
    }
    color = found->second;
    return true;
}

void ProjectSettings::setCustomTimingPanelDuration(const std::string& uuid, int frames) {
    d.customTimingPanelDurations[uuid] = frames;
}

int ProjectSettings::customTimingPanelDuration(const std::string& uuid) const {
    auto found = d.customTimingPanelDurations.find(uuid);
    return found == d.customTimingPanelDurations.end() ? d.customTimingDefaultDuration : found->second;
}

int32_t ProjectSettings::panelFrames(const std::string& uuid, ProjectPlaybackType type) const {
    return type == ProjectPlaybackTypeCustom ? customTimingPanelDuration(uuid) : d.fixedPlaybackFrameInterval;
}

int32_t ProjectSettings::advancePastPanel(int64_t& total, const std::string& uuid, ProjectPlaybackType type) const {
    const int64_t before = total;
    total = std::clamp<int64_t>(total + panelFrames(uuid, type), INT32_MIN, INT32_MAX);
    return int32_t(total - before);
}

void ProjectSettings::updateTimingPanelDurationsList() {
    // Both derived fields are rebuilt from scratch, so a removed panel leaves
    // no position behind that would point past the end of the list.
    d.timingPanelDurationsList.clear();
    d.timingPanelOrderMap.clear();
    if (!m_project)
        return;
    if (d.playbackType != ProjectPlaybackTypeFixed && d.playbackType != ProjectPlaybackTypeCustom)
        return;
    int64_t total = 0;
    for (const std::shared_ptr<Panel>& panel : m_project->panels()) {
        if (panel) {
            const std::string& uuid = panel->uuid();
            if (!uuid.empty()) {
                advancePastPanel(total, uuid, d.playbackType);
            }
            d.timingPanelOrderMap[uuid] = d.timingPanelDurationsList.size();
        }
        d.timingPanelDurationsList.push_back(int32_t(total));
    }
}

// Mirrors load field by field at the current version.
bool ProjectSettings::save(G3D::BinaryOutput& output, std::string& errors) const {
    output.writeInt32(d.stageGridSubdivisions);
    output.writeFloat32(d.stageGridSize);
    output.writeColor3(d.StageBackgroundColor);
    output.writeFloat32(d.stageCameraGamma);
    output.writeFloat32(d.stageCameraSensitivity);
    output.writeColor3(d.stageCameraLightColor);
    output.writeFloat32(d.stageCameraLightIntensity);
    output.writeFloat32(d.stageEnvironmentLightIntensity);
    output.writeFloat32(d.stageAmbientOcclusionIntensity);
    output.writeFloat32(d.stageAmbientOcclusionRadius);
    output.writeFloat32(d.stageAmbientOcclusionBias);
    output.writeFloat32(d.stageBloom);
    output.writeBool8(d.stageLayerPreview);
    output.writeFloat32(d.stageLayerBrightness);
    output.writeFloat32(d.stageLayerContrast);
    for (bool flag : {d.showStageActionSafeRegion, d.showStageTitleSafeRegion, d.showStageCanvasOrigin,
                      d.showStagePanelName, d.showStagePanelTimeCode, d.showStagePanelFocalLength,
                      d.showStagePanelDialogue, d.showStagePanelAction, d.showStagePanelCamera,
                      d.showStagePanelTagColor, d.showStageCanvasBackgroundOverlay, d.showStageCanvasForgroundOverlay,
                      d.showStageCameras, d.showStageLights, d.showStageLocators, d.showStageDecals})
        output.writeBool8(flag);
    output.writeUInt8(kStageMarkerByte);
    output.writeBool8(d.showStageInfoOverlay);
    output.writeBool8(d.showStageAxisOverlay);
    output.writeBool8(d.showStageGrid);
    output.writeInt32(d.showStageHighQualityPass);
    writeTagMap(output, d.panelTagColors);

    output.writeUInt8(kCanvasMarkerByte);
    output.writeFloat32(kCanvasMarkerFloat);
    output.writeColor3(d.canvasBackgroundColor);
    output.writeUInt8(kCanvasMarkerZero);
    output.writeBool8(d.showActionSafeRegion);
    output.writeBool8(d.showTitleSafeRegion);
    output.writeBool8(d.showCanvasOrigin);
    if (!m_overlaysGuidesSettings->streamOutGuides(output, errors))
        return false;
    for (bool flag : {d.showPanelName, d.showPanelDialogue, d.showPanelAction, d.showPanelCamera, d.showPanelTimeCode,
                      d.showPanelFocalLength, d.showPanelTagColor})
        output.writeBool8(flag);
    if (!m_overlaysGuidesSettings->streamOutOverlays(output, errors))
        return false;
    output.writeInt32(kTimelineMarker);
    output.writeInt32(d.panelTimelinePaletteSiderBarSize);
    output.writeInt32(d.panelTimelinePaletteHeaderSize);
    output.writeInt32(d.panelTimelinePalettePanelSize);
    output.writeInt32(d.panelTimelinePaletteAudioSize);
    output.writeBool8(d.skipZeroDurationPanels);
    output.writeInt32(d.playbackType);
    output.writeInt32(m_currentFrame.load());
    output.writeInt32(d.framesPerSecond);
    output.writeBool8(d.playbackLoop);
    output.writeInt32(d.fixedPlaybackFrameInterval);
    output.writeInt32(d.customTimingDefaultDuration);
    output.writeInt32(static_cast<G3D::int32>(d.customTimingPanelDurations.size()));
    for (const auto& entry : d.customTimingPanelDurations) {
        output.writeString(entry.first);
        output.writeInt32(entry.second);
    }
    return true;
}

bool ProjectSettings::load(G3D::BinaryInput& in, int version, std::string& errors) {
    if (version > fileVersion) {
        errors += G3D::format("Project settings version %d is newer than this program can read.\n", version);
        return false;
    }
    // Everything is read into copies and taken over only when the whole
    // block was read, so a short block leaves the settings as they were.
    ProjectSettingsData r = d;
    int32_t frame = m_currentFrame.load();
    ProjectOverlaysGuidesSettings overlays(*m_overlaysGuidesSettings);
    bool complete = true;
    try {
        if (version >= kStageViewVersion) {
            if (version >= kStageGridVersion) {
                r.stageGridSubdivisions = in.readInt32();
                r.stageGridSize = in.readFloat32();
            }
            r.StageBackgroundColor = in.readColor3();
            r.stageCameraGamma = in.readFloat32();
            if (version >= kStageBloomVersion)
                r.stageCameraSensitivity = in.readFloat32();
            r.stageCameraLightColor = in.readColor3();
            r.stageCameraLightIntensity = in.readFloat32();
            r.stageEnvironmentLightIntensity = in.readFloat32();
            r.stageAmbientOcclusionIntensity = in.readFloat32();
            if (version < kAmbientOcclusionVersion) {
                in.skip(4);
                in.skip(4);
            } else {
                r.stageAmbientOcclusionRadius = in.readFloat32();
                r.stageAmbientOcclusionBias = in.readFloat32();
                if (version >= kStageBloomVersion)
                    r.stageBloom = in.readFloat32();
                r.stageLayerPreview = in.readBool8();
                r.stageLayerBrightness = in.readFloat32();
                r.stageLayerContrast = in.readFloat32();
                if (version <= kLastPaddedStageVersion) {
                    // Retired stage fields of those versions.
                    in.skip(4);
                    if (version >= 14)
                        in.skip(2);
                    if (version >= 15)
                        in.skip(2);
                    in.skip(4);
                    if (version == 26)
                        in.skip(2 + 4);
                    else if (version >= 22)
                        in.skip(4);
                }
            }
            r.showStageActionSafeRegion = in.readBool8();
            r.showStageTitleSafeRegion = in.readBool8();
            r.showStageCanvasOrigin = in.readBool8();
            r.showStagePanelName = in.readBool8();
            r.showStagePanelTimeCode = in.readBool8();
            if (version >= kFocalLengthVersion)
                r.showStagePanelFocalLength = in.readBool8();
            r.showStagePanelDialogue = in.readBool8();
            r.showStagePanelAction = in.readBool8();
            r.showStagePanelCamera = in.readBool8();
            if (version >= kStageTagColorVersion)
                r.showStagePanelTagColor = in.readBool8();
            if (version >= kStageCanvasOverlayVersion) {
                r.showStageCanvasBackgroundOverlay = in.readBool8();
                r.showStageCanvasForgroundOverlay = in.readBool8();
            }
            if (version >= kStageShowEntriesVersion) {
                r.showStageCameras = in.readBool8();
                r.showStageLights = in.readBool8();
                r.showStageLocators = in.readBool8();
                r.showStageDecals = in.readBool8();
                in.skip(1);
                r.showStageInfoOverlay = in.readBool8();
                r.showStageAxisOverlay = in.readBool8();
                r.showStageGrid = in.readBool8();
                r.showStageHighQualityPass = static_cast<StageHighQualityPass>(in.readInt32());
            }
        }

        r.panelTagColors.clear();
        if (version >= kPanelTagsVersion) {
            // Entries are read one by one against the bytes left, so a lying
            // count costs nothing before the data runs out.
            const int32_t count = in.readInt32();
            for (int32_t i = 0; i < count; ++i) {
                std::string uuid = in.readString();
                r.panelTagColors[uuid] = static_cast<PanelTagColor>(in.readInt32());
            }
        }

        in.skip(1);
        in.skip(4);
        if (version >= kCanvasBackgroundVersion)
            r.canvasBackgroundColor = in.readColor3();
        if (version >= kCanvasMarkerVersion)
            in.skip(1);
        r.showActionSafeRegion = in.readBool8();
        r.showTitleSafeRegion = in.readBool8();
        r.showCanvasOrigin = in.readBool8();
        if (!overlays.streamInGuides(in, version, errors))
            return false;
        r.showPanelName = in.readBool8();
        r.showPanelDialogue = in.readBool8();
        if (version >= kPanelActionCameraVersion) {
            r.showPanelAction = in.readBool8();
            r.showPanelCamera = in.readBool8();
        }
        r.showPanelTimeCode = in.readBool8();
        if (version >= kFocalLengthVersion)
            r.showPanelFocalLength = in.readBool8();
        if (version >= kPanelTagColorVersion)
            r.showPanelTagColor = in.readBool8();
        if (!overlays.streamInOverlays(in, version, errors))
            return false;

        if (version >= kTimelineSizesVersion) {
            in.skip(4);
            r.panelTimelinePaletteSiderBarSize = in.readInt32();
            r.panelTimelinePaletteHeaderSize = in.readInt32();
            r.panelTimelinePalettePanelSize = in.readInt32();
            r.panelTimelinePaletteAudioSize = in.readInt32();
            r.skipZeroDurationPanels = in.readBool8();
        } else if (version >= kSkipZeroVersion) {
            r.skipZeroDurationPanels = in.readBool8();
        }
        if (version >= kPlaybackVersion) {
            r.playbackType = static_cast<ProjectPlaybackType>(in.readInt32());
            frame = in.readInt32();
            r.framesPerSecond = in.readInt32();
            if (version >= kPlaybackLoopVersion)
                r.playbackLoop = in.readBool8();
            r.fixedPlaybackFrameInterval = storedDuration(in.readInt32());
            if (version >= kCustomTimingVersion) {
                r.customTimingDefaultDuration = storedDuration(in.readInt32());
                const int32_t count = in.readInt32();
                for (int32_t i = 0; i < count; ++i) {
                    std::string uuid = in.readString();
                    r.customTimingPanelDurations[uuid] = storedDuration(in.readInt32());
                }
            } else {
                complete = false;
            }
        } else {
            complete = false;
        }
    } catch (const G3D::BinaryInput::EndOfData&) {
        errors += "Project settings block is truncated.\n";
        return false;
    }
    d = std::move(r);
    m_currentFrame.store(frame);
    m_overlaysGuidesSettings->assignValues(overlays);
    // Files that stop before the custom timing keep the lists as they were.
    if (complete)
        updateTimingPanelDurationsList();
    return true;
}
