#pragma once
// Everything a project remembers about showing and playing its panels: the
// stage view look, the guide and overlay switches, panel tag colours, the
// timeline palette sizes and the playback timing. Owned by its project,
// which it marks changed through a plain back pointer.

#include "Base/Color3.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>

namespace G3D {
class BinaryInput;
class BinaryOutput;
}
class Project;
class ProjectOverlaysGuidesSettings;

// The buffer the high-quality stage renderer shows.
enum StageHighQualityPass : int32_t {
    StageHighQualityPassPrimary = 0,
    StageHighQualityPassWorldSpacePosition = 1,
    StageHighQualityPassWorldSpaceNormal = 2,
    StageHighQualityPassDepth = 3,
    StageHighQualityPassLambertian = 4,
    StageHighQualityPassSpecular = 5,
    StageHighQualityPassMisc = 6,
    StageHighQualityPassColor = 7,
    StageHighQualityPassSSAO = 8,
};

enum ProjectPlaybackType : int32_t {
    // Every panel lasts fixedPlaybackFrameInterval frames.
    ProjectPlaybackTypeFixed = 0,
    // Each panel lasts its custom duration.
    ProjectPlaybackTypeCustom = 1,
};

enum PanelTagColor : int32_t {
    PanelTagColorNone = 0,
    PanelTagColorGreen = 1,
    PanelTagColorYellow = 2,
    PanelTagColorRed = 3,
    PanelTagColorBlue = 4,
    PanelTagColorPurple = 5,
};

// The stored values of the settings (all but the atomic current frame).
struct ProjectSettingsData {
    int32_t stageGridSubdivisions = 10;
    float stageGridSize = 10.0f;
    G3D::Color3 StageBackgroundColor = G3D::Color3(0.6f, 0.6f, 0.6f);
    float stageCameraGamma = 2.2f;
    float stageCameraSensitivity = 1.0f;
    G3D::Color3 stageCameraLightColor = G3D::Color3(1, 1, 1);
    float stageCameraLightIntensity = 1.5f;
    float stageEnvironmentLightIntensity = 0.0f;
    float stageAmbientOcclusionIntensity = 1.5f;
    float stageAmbientOcclusionRadius = 1.5f;
    float stageAmbientOcclusionBias = 0.1f;
    float stageBloom = 0.0f;
    bool stageLayerPreview = false;
    float stageLayerBrightness = 0.0f;
    float stageLayerContrast = 0.0f;
    bool showStageActionSafeRegion = false;
    bool showStageTitleSafeRegion = false;
    bool showStageCanvasOrigin = false;
    bool showStagePanelName = false;
    bool showStagePanelTimeCode = false;
    bool showStagePanelFocalLength = false;
    bool showStagePanelDialogue = false;
    bool showStagePanelAction = false;
    bool showStagePanelCamera = false;
    bool showStagePanelTagColor = false;
    bool showStageCanvasBackgroundOverlay = false;
    bool showStageCanvasForgroundOverlay = false;
    bool showStageCameras = true;
    bool showStageLights = true;
    bool showStageLocators = true;
    bool showStageDecals = true;
    bool showStageInfoOverlay = false;
    bool showStageAxisOverlay = true;
    bool showStageGrid = true;
    StageHighQualityPass showStageHighQualityPass = StageHighQualityPass(0);
    G3D::Color3 canvasBackgroundColor = G3D::Color3(1, 1, 1);
    bool showActionSafeRegion = true;
    bool showTitleSafeRegion = false;
    bool showCanvasOrigin = false;
    bool showPanelName = false;
    bool showPanelTimeCode = false;
    bool showPanelFocalLength = false;
    bool showPanelDialogue = true;
    bool showPanelAction = true;
    bool showPanelCamera = true;
    bool showPanelTagColor = true;
    int32_t panelTimelinePaletteSiderBarSize = 100;
    int32_t panelTimelinePaletteHeaderSize = 25;
    int32_t panelTimelinePalettePanelSize = 70;
    int32_t panelTimelinePaletteAudioSize = 45;
    bool skipZeroDurationPanels = true;
    ProjectPlaybackType playbackType = ProjectPlaybackType(0);
    int32_t framesPerSecond = 25;
    bool audioMute = false;
    bool playbackLoop = true;
    int32_t fixedPlaybackFrameInterval = 25;
    int32_t customTimingDefaultDuration = 25;
    std::map<std::string, PanelTagColor> panelTagColors;
    std::map<std::string, int32_t> customTimingPanelDurations;
    // Derived by updateTimingPanelDurationsList, never stored: entry i is
    // the frame at which panel i ends (exclusive).
    std::deque<int32_t> timingPanelDurationsList;
    // Derived: each panel uuid's position in the list above.
    std::map<std::string, uint64_t> timingPanelOrderMap;
};

class ProjectSettings {
public:
    // Project file format version whose settings block save writes.
    static constexpr int fileVersion = 203;

    explicit ProjectSettings(Project* project);
    ProjectSettings(const ProjectSettings&) = delete;
    ProjectSettings& operator=(const ProjectSettings&) = delete;

    // Replaces the back pointer here and in the overlay and guide settings.
    void setProject(Project* project);
    Project* project() const { return m_project; }
    // Marks the project changed, when there is one.
    void setChangedSinceSave();

    std::shared_ptr<ProjectOverlaysGuidesSettings> overlaysGuidesSettings() const { return m_overlaysGuidesSettings; }
    // Stores only; marks nothing.
    void setOverlaysGuidesSettings(std::shared_ptr<ProjectOverlaysGuidesSettings> settings);

    // Setters store the value and mark the project changed, whether or not
    // the value differed; the exceptions say so.
    int32_t stageGridSubdivisions() const { return d.stageGridSubdivisions; }
    void setStageGridSubdivisions(int32_t value) {
        d.stageGridSubdivisions = value;
        setChangedSinceSave();
    }
    float stageGridSize() const { return d.stageGridSize; }
    void setStageGridSize(float value) {
        d.stageGridSize = value;
        setChangedSinceSave();
    }
    const G3D::Color3& StageBackgroundColor() const { return d.StageBackgroundColor; }
    void setStageBackgroundColor(const G3D::Color3& value) {
        d.StageBackgroundColor = value;
        setChangedSinceSave();
    }
    float stageCameraGamma() const { return d.stageCameraGamma; }
    void setStageCameraGamma(float value) {
        d.stageCameraGamma = value;
        setChangedSinceSave();
    }
    float stageCameraSensitivity() const { return d.stageCameraSensitivity; }
    void setStageCameraSensitivity(float value) {
        d.stageCameraSensitivity = value;
        setChangedSinceSave();
    }
    const G3D::Color3& stageCameraLightColor() const { return d.stageCameraLightColor; }
    void setStageCameraLightColor(const G3D::Color3& value) {
        d.stageCameraLightColor = value;
        setChangedSinceSave();
    }
    float stageCameraLightIntensity() const { return d.stageCameraLightIntensity; }
    void setStageCameraLightIntensity(float value) {
        d.stageCameraLightIntensity = value;
        setChangedSinceSave();
    }
    float stageEnvironmentLightIntensity() const { return d.stageEnvironmentLightIntensity; }
    void setStageEnvironmentLightIntensity(float value) {
        d.stageEnvironmentLightIntensity = value;
        setChangedSinceSave();
    }
    float stageAmbientOcclusionIntensity() const { return d.stageAmbientOcclusionIntensity; }
    void setStageAmbientOcclusionIntensity(float value) {
        d.stageAmbientOcclusionIntensity = value;
        setChangedSinceSave();
    }
    float stageAmbientOcclusionRadius() const { return d.stageAmbientOcclusionRadius; }
    void setStageAmbientOcclusionRadius(float value) {
        d.stageAmbientOcclusionRadius = value;
        setChangedSinceSave();
    }
    float stageAmbientOcclusionBias() const { return d.stageAmbientOcclusionBias; }
    void setStageAmbientOcclusionBias(float value) {
        d.stageAmbientOcclusionBias = value;
        setChangedSinceSave();
    }
    float stageBloom() const { return d.stageBloom; }
    void setStageBloom(float value) {
        d.stageBloom = value;
        setChangedSinceSave();
    }
    bool stageLayerPreview() const { return d.stageLayerPreview; }
    void setStageLayerPreview(bool value) {
        d.stageLayerPreview = value;
        setChangedSinceSave();
    }
    float stageLayerBrightness() const { return d.stageLayerBrightness; }
    void setStageLayerBrightness(float value) {
        d.stageLayerBrightness = value;
        setChangedSinceSave();
    }
    float stageLayerContrast() const { return d.stageLayerContrast; }
    void setStageLayerContrast(float value) {
        d.stageLayerContrast = value;
        setChangedSinceSave();
    }
    bool showStageActionSafeRegion() const { return d.showStageActionSafeRegion; }
    void setShowStageActionSafeRegion(bool value) {
        d.showStageActionSafeRegion = value;
        setChangedSinceSave();
    }
    bool showStageTitleSafeRegion() const { return d.showStageTitleSafeRegion; }
    void setShowStageTitleSafeRegion(bool value) {
        d.showStageTitleSafeRegion = value;
        setChangedSinceSave();
    }
    bool showStageCanvasOrigin() const { return d.showStageCanvasOrigin; }
    void setShowStageCanvasOrigin(bool value) {
        d.showStageCanvasOrigin = value;
        setChangedSinceSave();
    }
    bool showStagePanelName() const { return d.showStagePanelName; }
    void setShowStagePanelName(bool value) {
        d.showStagePanelName = value;
        setChangedSinceSave();
    }
    bool showStagePanelTimeCode() const { return d.showStagePanelTimeCode; }
    void setShowStagePanelTimeCode(bool value) {
        d.showStagePanelTimeCode = value;
        setChangedSinceSave();
    }
    bool showStagePanelFocalLength() const { return d.showStagePanelFocalLength; }
    void setShowStagePanelFocalLength(bool value) {
        d.showStagePanelFocalLength = value;
        setChangedSinceSave();
    }
    bool showStagePanelDialogue() const { return d.showStagePanelDialogue; }
    void setShowStagePanelDialogue(bool value) {
        d.showStagePanelDialogue = value;
        setChangedSinceSave();
    }
    bool showStagePanelAction() const { return d.showStagePanelAction; }
    void setShowStagePanelAction(bool value) {
        d.showStagePanelAction = value;
        setChangedSinceSave();
    }
    bool showStagePanelCamera() const { return d.showStagePanelCamera; }
    void setShowStagePanelCamera(bool value) {
        d.showStagePanelCamera = value;
        setChangedSinceSave();
    }
    bool showStagePanelTagColor() const { return d.showStagePanelTagColor; }
    void setShowStagePanelTagColor(bool value) {
        d.showStagePanelTagColor = value;
        setChangedSinceSave();
    }
    bool showStageCanvasBackgroundOverlay() const { return d.showStageCanvasBackgroundOverlay; }
    void setShowStageCanvasBackgroundOverlay(bool value) {
        d.showStageCanvasBackgroundOverlay = value;
        setChangedSinceSave();
    }
    bool showStageCanvasForgroundOverlay() const { return d.showStageCanvasForgroundOverlay; }
    void setShowStageCanvasForgroundOverlay(bool value) {
        d.showStageCanvasForgroundOverlay = value;
        setChangedSinceSave();
    }
    bool showStageCameras() const { return d.showStageCameras; }
    void setShowStageCameras(bool value) {
        d.showStageCameras = value;
        setChangedSinceSave();
    }
    bool showStageLights() const { return d.showStageLights; }
    void setShowStageLights(bool value) {
        d.showStageLights = value;
        setChangedSinceSave();
    }
    bool showStageLocators() const { return d.showStageLocators; }
    void setShowStageLocators(bool value) {
        d.showStageLocators = value;
        setChangedSinceSave();
    }
    bool showStageDecals() const { return d.showStageDecals; }
    void setShowStageDecals(bool value) {
        d.showStageDecals = value;
        setChangedSinceSave();
    }
    bool showStageInfoOverlay() const { return d.showStageInfoOverlay; }
    void setShowStageInfoOverlay(bool value) {
        d.showStageInfoOverlay = value;
        setChangedSinceSave();
    }
    bool showStageAxisOverlay() const { return d.showStageAxisOverlay; }
    void setShowStageAxisOverlay(bool value) {
        d.showStageAxisOverlay = value;
        setChangedSinceSave();
    }
    bool showStageGrid() const { return d.showStageGrid; }
    void setShowStageGrid(bool value) {
        d.showStageGrid = value;
        setChangedSinceSave();
    }
    StageHighQualityPass showStageHighQualityPass() const { return d.showStageHighQualityPass; }
    void setShowStageHighQualityPass(StageHighQualityPass value) {
        d.showStageHighQualityPass = value;
        setChangedSinceSave();
    }
    const G3D::Color3& canvasBackgroundColor() const { return d.canvasBackgroundColor; }
    // Stores only; marks nothing.
    void setCanvasBackgroundColor(const G3D::Color3& value) { d.canvasBackgroundColor = value; }
    bool showActionSafeRegion() const { return d.showActionSafeRegion; }
    void setShowActionSafeRegion(bool value) {
        d.showActionSafeRegion = value;
        setChangedSinceSave();
    }
    bool showTitleSafeRegion() const { return d.showTitleSafeRegion; }
    void setShowTitleSafeRegion(bool value) {
        d.showTitleSafeRegion = value;
        setChangedSinceSave();
    }
    bool showCanvasOrigin() const { return d.showCanvasOrigin; }
    void setShowCanvasOrigin(bool value) {
        d.showCanvasOrigin = value;
        setChangedSinceSave();
    }
    bool showPanelName() const { return d.showPanelName; }
    void setShowPanelName(bool value) {
        d.showPanelName = value;
        setChangedSinceSave();
    }
    bool showPanelTimeCode() const { return d.showPanelTimeCode; }
    void setShowPanelTimeCode(bool value) {
        d.showPanelTimeCode = value;
        setChangedSinceSave();
    }
    bool showPanelFocalLength() const { return d.showPanelFocalLength; }
    void setShowPanelFocalLength(bool value) {
        d.showPanelFocalLength = value;
        setChangedSinceSave();
    }
    bool showPanelDialogue() const { return d.showPanelDialogue; }
    void setShowPanelDialogue(bool value) {
        d.showPanelDialogue = value;
        setChangedSinceSave();
    }
    bool showPanelAction() const { return d.showPanelAction; }
    void setShowPanelAction(bool value) {
        d.showPanelAction = value;
        setChangedSinceSave();
    }
    bool showPanelCamera() const { return d.showPanelCamera; }
    void setShowPanelCamera(bool value) {
        d.showPanelCamera = value;
        setChangedSinceSave();
    }
    bool showPanelTagColor() const { return d.showPanelTagColor; }
    void setShowPanelTagColor(bool value) {
        d.showPanelTagColor = value;
        setChangedSinceSave();
    }
    int32_t panelTimelinePaletteSiderBarSize() const { return d.panelTimelinePaletteSiderBarSize; }
    void setPanelTimelinePaletteSiderBarSize(int32_t value) {
        d.panelTimelinePaletteSiderBarSize = value;
        setChangedSinceSave();
    }
    int32_t panelTimelinePaletteHeaderSize() const { return d.panelTimelinePaletteHeaderSize; }
    void setPanelTimelinePaletteHeaderSize(int32_t value) {
        d.panelTimelinePaletteHeaderSize = value;
        setChangedSinceSave();
    }
    int32_t panelTimelinePalettePanelSize() const { return d.panelTimelinePalettePanelSize; }
    void setPanelTimelinePalettePanelSize(int32_t value) {
        d.panelTimelinePalettePanelSize = value;
        setChangedSinceSave();
    }
    int32_t panelTimelinePaletteAudioSize() const { return d.panelTimelinePaletteAudioSize; }
    void setPanelTimelinePaletteAudioSize(int32_t value) {
        d.panelTimelinePaletteAudioSize = value;
        setChangedSinceSave();
    }
    bool skipZeroDurationPanels() const { return d.skipZeroDurationPanels; }
    void setSkipZeroDurationPanels(bool value) {
        d.skipZeroDurationPanels = value;
        setChangedSinceSave();
    }
    ProjectPlaybackType playbackType() const { return d.playbackType; }
    void setPlaybackType(ProjectPlaybackType value) {
        d.playbackType = value;
        setChangedSinceSave();
    }
    int32_t framesPerSecond() const { return d.framesPerSecond; }
    void setFramesPerSecond(int32_t value) {
        d.framesPerSecond = value;
        setChangedSinceSave();
    }
    bool audioMute() const { return d.audioMute; }
    void setAudioMute(bool value) {
        d.audioMute = value;
        setChangedSinceSave();
    }
    bool playbackLoop() const { return d.playbackLoop; }
    void setPlaybackLoop(bool value) {
        d.playbackLoop = value;
        setChangedSinceSave();
    }
    int32_t fixedPlaybackFrameInterval() const { return d.fixedPlaybackFrameInterval; }
    void setFixedPlaybackFrameInterval(int32_t value) {
        d.fixedPlaybackFrameInterval = value;
        setChangedSinceSave();
    }
    int32_t customTimingDefaultDuration() const { return d.customTimingDefaultDuration; }
    void setCustomTimingDefaultDuration(int32_t value) {
        d.customTimingDefaultDuration = value;
        setChangedSinceSave();
    }

    int32_t currentFrame() const { return m_currentFrame.load(); }
    // Called from the playback threads too. Stores only: the frame is saved
    // with the project, yet moving the playhead leaves it unchanged.
    void setCurrentFrame(int32_t frame);

    // Panel tags. A panel without an entry has no tag; 0 is never stored.
    // Marks the project changed only when the map changed.
    void setPanelTagColor(const std::string& uuid, PanelTagColor color);
    // True and the tag when the panel has one; false and 0 otherwise.
    bool panelTagColor(const std::string& uuid, PanelTagColor& color) const;
    const std::map<std::string, PanelTagColor>& panelTagColors() const { return d.panelTagColors; }

    // Custom durations. The setter adds or replaces and marks nothing.
    std::map<std::string, int32_t>& customTimingPanelDurations() { return d.customTimingPanelDurations; }
    void setCustomTimingPanelDuration(const std::string& uuid, int frames);
    // The panel's frames, or customTimingDefaultDuration without an entry.
    int customTimingPanelDuration(const std::string& uuid) const;
    // How many frames a panel lasts under a timing: its custom duration, or
    // the fixed interval.
    int32_t panelFrames(const std::string& uuid, ProjectPlaybackType type) const;
    int32_t panelFrames(const std::string& uuid) const { return panelFrames(uuid, d.playbackType); }
    // Moves a running total of frames past the panel and answers the frames
    // the panel spans: its frames, less what the total cannot hold (it
    // saturates rather than wrapping past the range of a frame number). The
    // one rule by which the timing list, the image export's skipping of
    // panels without frames, the movie and the Edit XML count a panel.
    int32_t advancePastPanel(int64_t& total, const std::string& uuid, ProjectPlaybackType type) const;

    // Rebuilds the two derived timing fields from the project's panel order;
    // callers invoke it after every change of order, type or durations.
    void updateTimingPanelDurationsList();
    const std::deque<int32_t>& timingPanelDurationsList() const { return d.timingPanelDurationsList; }
    const std::map<std::string, uint64_t>& timingPanelOrderMap() const { return d.timingPanelOrderMap; }

    // The settings block; version is the project file's format version. A
    // truncated block appends a line to errors, answers false and leaves
    // every setting as it was.
    bool save(G3D::BinaryOutput& output, std::string& errors) const;
    bool load(G3D::BinaryInput& input, int version, std::string& errors);

private:
    // Not owned; may be null.
    Project* m_project = nullptr;
    std::shared_ptr<ProjectOverlaysGuidesSettings> m_overlaysGuidesSettings;
    // Main thread only.
    ProjectSettingsData d;
    // The playback position: set by the playback threads while the interface
    // reads it, hence atomic.
    std::atomic<int32_t> m_currentFrame{0};
};
