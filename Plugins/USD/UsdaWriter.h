#pragma once
// Writes stages as USD text (the ".usda" form): one root Xform, the layer's
// default prim, holding one Xform per panel (the panel's set) with its
// entries as Xforms with their local transforms, model geometry as Mesh
// prims with their extents, cameras and lights as their schema prims; and
// beside it the stage materials as UsdPreviewSurface networks under one
// "Materials" scope.
// Every line holds one whole statement, so that line-based readers follow.

#include "Base/Color3.h"
#include "Base/Matrix4.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <set>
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
    // prims of an "Animation" Xform that reference their first panel's prim
    // and carry transform time samples at each panel's first frame (and,
    // with stepKeys, its last, so that each panel holds its pose). Call
    // after the last stage; nothing is written when nothing moves.
    void writeAnimation(bool stepKeys);
    // Loose entries and their children, without materials (they belong to
    // no stage here).
    void writeEntries(const std::string& groupName, const std::vector<std::shared_ptr<StageEntry>>& entries,
                      const UsdaWriteOptions& options);
    // The materials the stages used and the end of the root prim; call once
    // after the last stage.
    void finish();

    // A prim name from a label: letters, digits and "_", not starting with
    // a digit, unique among the names given in taken.
    static std::string primName(const std::string& label, std::set<std::string>& taken);
    static std::string number(float value);
    static std::string matrix(const G3D::Matrix4& m);

private:
    std::string writeEntry(const StageEntry& entry, Stage* stage, const UsdaWriteOptions& options, int depth,
                           std::set<std::string>& siblings);
    void writeModelGeometry(const StageEntry& entry, int depth);
    void writeCamera(const StageEntry& entry, const std::string& name, int depth);
    void writeLight(const StageEntry& entry, const std::string& name, int depth);
    std::string materialPath(Stage* stage, const std::string& uuid);
    void writeTransform(const G3D::Matrix4& local, int depth);
    void writeMaterials();
    void writeShownDuring(const UsdaPanelTime& time, const UsdaWriteOptions& options);
    std::string indent(int depth) const { return std::string(size_t(depth) * 4, ' '); }

    // A stage material as written; copied, since its panel may be unloaded
    // before the materials are written.
    struct Material {
        std::string name;
        G3D::Color3 diffuse;
        float roughness = 0.5f;
        std::string texture;
    };

    std::ostream& m_out;
    TexturePlacer m_placer;
    std::optional<UsdaPanelTime> m_sceneTime;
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
    };
    // Poses by label, in the order the panels were written.
    std::map<std::string, std::vector<Pose>> m_tracks;
    std::set<std::string> m_takenPanelNames;
};
