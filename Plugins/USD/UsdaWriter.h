#pragma once
// Writes stages as USD text (the ".usda" form): one root Xform, the layer's
// default prim, holding one Xform per panel (the panel's set) with its
// entries as Xforms with their local transforms, model geometry as Mesh
// prims with their extents, cameras and lights as their schema prims, and
// the objects that move from panel to panel as animated copies under one
// "Animation" Xform; and beside it the stage materials as
// UsdPreviewSurface networks under one "Materials" scope.
// Every line holds one whole statement, so that line-based readers follow.

#include "Base/Color3.h"
#include "Base/Matrix4.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

class Stage;
class StageEntry;

// What the exporter's settings ask for.
struct UsdaWriteOptions {
    bool panelCamera = true;
    bool stageObjects = true;
    bool visibilityAsZeroScale = false;
};

// Where a panel, or the whole scene, lies in the project's time, in
// frames; end is exclusive, and a panel that lasts no frames has end equal
// to start.
struct UsdaPanelTime {
    int start = 0;
    int end = 1;
};

class UsdaWriter {
public:
    // Gives the file name, relative to the scene file, under which a
    // material's texture (library and file as the material keeps them) was
    // placed beside the scene; empty when there is none.
    using TexturePlacer = std::function<std::string(const std::string& library, const std::string& file)>;

    static constexpr const char* kHeader = "#usda 1.0";
    static constexpr const char* kRootName = "Scene";
    static constexpr const char* kMaterialsScope = "Materials";
    static constexpr const char* kPanelCameraName = "PanelCamera";
    static constexpr const char* kMeshPrefix = "Geometry";
    static constexpr const char* kAnimationName = "Animation";

    explicit UsdaWriter(std::ostream& out, TexturePlacer placer = nullptr);

    // The layer's metadata and the opening of the root prim. With a scene
    // time, the layer carries that range and every panel's set is shown
    // only during its own frames.
    void writeHeader(double framesPerSecond, std::optional<UsdaPanelTime> sceneTime = std::nullopt);
    // One panel's stage as an Xform named after the panel.
    void writeStage(const std::string& panelName, Stage& stage, const UsdaWriteOptions& options,
                    const UsdaPanelTime& time = UsdaPanelTime());
    // The objects and the panel camera that move from panel to panel, as
    // prims of an "Animation" Xform that carry transform time samples at
    // each panel's first frame (and, with stepKeys, its last, so that each
    // panel holds its pose). Over each panel's frames a copy shows what
    // that panel has: a camera or light references its first panel's prim
    // and steps its lens or light values panel by panel; any other object
    // holds one child per panel, referencing that panel's prim (its
    // children, geometry and lights as the panel has them) and shown only
    // during that panel's frames. The keyed panels' own prims of the
    // object are hidden, so that a viewer shows each object once. Call
    // after the last stage; nothing is written when nothing moves.
    void writeAnimation(bool stepKeys);
    // Loose entries and their children, without materials (they belong to
    // no stage here).
    void writeEntries(const std::string& groupName, const std::vector<std::shared_ptr<StageEntry>>& entries,
                      const UsdaWriteOptions& options);
    // The materials the stages used and the end of the root prim; call once
    // after the last stage. The file is written to the stream only here,
    // once the animation has said which panel prims it takes over.
    void finish();

    // A prim name from a label: letters, digits and "_", not starting with
    // a digit, unique among the names given in taken.
    static std::string primName(const std::string& label, std::set<std::string>& taken);
    static std::string number(float value);
    static std::string matrix(const G3D::Matrix4& m);

private:
    // A top-level object's pose in one panel: its track (the label) and
    // its place among the track's poses.
    using PoseKey = std::pair<std::string, size_t>;

    std::string writeEntry(const StageEntry& entry, Stage* stage, int depth, std::set<std::string>& siblings,
                           const PoseKey* key = nullptr);
    void writeXform(const StageEntry& entry, const std::string& name, Stage* stage, int depth, const PoseKey* key);
    void writeModelGeometry(const StageEntry& entry, int depth);
    void writeCamera(const StageEntry& entry, const std::string& name, int depth, const PoseKey* key = nullptr);
    void writeLight(const StageEntry& entry, const std::string& name, int depth, const PoseKey* key = nullptr);
    std::string materialPath(Stage* stage, const std::string& uuid);
    struct Pose;
    void writeMovingLeaf(const std::vector<const Pose*>& keyed, const UsdaPanelTime& scene, int depth);
    void writeMovingXform(const std::vector<const Pose*>& keyed, const UsdaPanelTime& scene, int depth);
    // Whether the animation takes a prim over: the prim itself, or the
    // top-level object it lies in.
    enum class Taken { No, Prim, Owner };
    void writeState(const StageEntry& entry, int depth, const PoseKey* key);
    std::string stateText(const StageEntry& entry, int depth, Taken taken) const;
    void writeMaterials();
    void writeShownDuring(const UsdaPanelTime& time);
    struct NestedLight;
    void writeNestedLights(const std::vector<NestedLight>& lights, const std::vector<std::pair<double, bool>>& samples,
                           int depth);
    void flush();
    std::string indent(int depth) const { return std::string(size_t(depth) * 4, ' '); }

    // A stage material as written; copied, since its panel may be unloaded
    // before the materials are written.
    struct Material {
        std::string name;
        G3D::Color3 diffuse;
        float roughness = 0.5f;
        std::string texture;
    };

    // The file goes to m_file at the end; until then it is held in m_out,
    // with the places (slots) where a panel prim's state goes, which
    // depends on whether the animation takes the prim over.
    std::ostream& m_file;
    std::ostringstream m_out;
    struct Slot {
        PoseKey key;
        size_t at = 0;
        std::string still;
        std::string taken;
    };
    std::vector<Slot> m_slots;
    std::set<PoseKey> m_taken;
    TexturePlacer m_placer;
    UsdaWriteOptions m_options;
    std::optional<UsdaPanelTime> m_sceneTime;
    // The frames of the panel being written, when the scene has a time.
    std::optional<UsdaPanelTime> m_panelTime;
    // A light below a top-level object: the prim names from the object
    // down to it, its intensity, and whether it lights as far as the
    // entries between are concerned.
    struct NestedLight {
        std::vector<std::string> path;
        float intensity = 0.0f;
        bool lit = true;
    };
    // While an entry is written: the top-level object's pose it lies in,
    // the prim names from that object down to the entry, whether each
    // entry above it is hidden, and the lights found below the object.
    std::optional<PoseKey> m_owner;
    std::vector<std::string> m_nesting;
    std::vector<bool> m_hiddenAbove;
    std::vector<NestedLight> m_nestedLights;
    // Material prim name by panel name and material uuid.
    std::map<std::string, std::string> m_materialNames;
    std::vector<Material> m_materials;
    std::set<std::string> m_takenMaterialNames;
    std::string m_panelName;
    // One pose of a top-level object or the panel camera in one panel.
    struct Pose {
        UsdaPanelTime time;
        G3D::Matrix4 local;
        std::string path;
        // Whether it shows in that panel (a light: whether it is on).
        bool shown = true;
        bool light = false;
        float intensity = 0.0f;
        std::vector<NestedLight> nestedLights;
        // The prim's schema ("Camera", "SphereLight", "Xform", ...): only
        // poses of one kind make one copy.
        std::string kind;
        // The panel's set prim the pose lies in.
        std::string panelPrim;
        // A camera's or light's values as written, declaration and value.
        std::vector<std::pair<std::string, std::string>> values;
    };
    // Poses by label, in the order the panels were written.
    std::map<std::string, std::vector<Pose>> m_tracks;
    std::set<std::string> m_takenPanelNames;
};
