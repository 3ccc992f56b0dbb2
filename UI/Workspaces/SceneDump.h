#pragma once
// A scene dump: one Any table whose "materials" name material files and
// whose "entities" describe models, decals, lights and nulls, with a data
// folder of material, model and texture files beside it.
//
// read parses everything before anything is built, so that a fault leaves
// the stage as it was: invalid Any text (the scene's or a material file's)
// or a model entity without one of "visible", "modelSpec" and
// "meshMaterials" makes it fail with the file and line. Names inside the
// dump (material files, model files, textures) are resolved only inside the
// data folder: an absolute name or one that climbs out with ".." is refused
// with a line in notes and left out, as is a material or texture file that
// is not there (a model file that is not there is left to the model's own
// loading, which leaves the entry empty).

#include "Base/Color3.h"
#include "Base/CoordinateFrame.h"
#include "Base/Vector2.h"
#include "Base/Vector3.h"

#include <string>
#include <utility>
#include <vector>

namespace G3D {
class Any;
}

namespace SceneDump {

inline constexpr const char* kDefaultDecalMaterialUuid = "defaultDecal";
inline constexpr const char* kDefaultDecalMaterialLabel = "Default Decal Material";

struct Material {
    std::string name;
    G3D::Color3 diffuse = G3D::Color3(1, 1, 1);
    float specularAmount = 0.0f;
    float specularRoughness = 0.1f;
    float specularSharpness = 0.0f;
    float reflectAmount = 0.0f;
    float normalAmount = 1.0f;
    // Resolved paths inside the data folder; empty when none.
    std::string diffuseTexture;
    std::string specularTexture;
    std::string normalTexture;
};

enum class Kind { Model, Decal, Light, Null };

struct Entity {
    std::string name;
    Kind kind = Kind::Null;
    std::string parent;
    std::string label;
    std::string secondaryLabel;
    G3D::CoordinateFrame frame;
    // Models.
    bool visible = true;
    std::string modelFile;
    std::vector<std::pair<std::string, std::string>> meshMaterials;
    // Decals.
    G3D::Vector3 scale = G3D::Vector3(0, 0, 0);
    G3D::Vector2 uvOffsetStart = G3D::Vector2(0, 0);
    G3D::Vector2 uvOffsetEnd = G3D::Vector2(1, 1);
    // Decals and lights.
    bool enabled = false;
    // Lights.
    bool spot = false;
    bool spotSquare = false;
    G3D::Color3 color = G3D::Color3(1, 1, 1);
    float spotHalfAngle = 1.0f;
    float penumbra = 1.0f;
    G3D::Vector3 attenuation = G3D::Vector3(0.01f, 0.0f, 0.0f);
    bool castsShadows = false;
    int shadowMapRes = 1024;
    float nearPlaneZLimit = -0.01f;
    float farPlaneZLimit = -1000.0f;
};

struct Contents {
    std::vector<Material> materials;
    std::vector<Entity> entities;
    bool hasEntities = false;
};

// The path of name inside dataFolder; false, with a line appended to
// notes, for an empty, absolute or climbing name.
bool resolveInside(const std::string& dataFolder, const std::string& name, std::string& path, std::string& notes);

// Reads the scene's keys and the material files they name. False, with
// "\n"-ended lines appended to errors, for the faults above; notes gets a
// line for every name left out.
bool read(const G3D::Any& scene, const std::string& dataFolder, Contents& contents, std::string& errors,
          std::string& notes);

} // namespace SceneDump
