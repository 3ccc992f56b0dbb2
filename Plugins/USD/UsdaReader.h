#pragma once
// Reads USD text (".usda") into a tree of prims with their properties, and
// turns the tree into an engine model: meshes under their Xform parents
// (transforms baked into the points), UsdPreviewSurface colours, opacity
// and colour textures, and references within the same file. It refuses
// binary crate files, packages and references to other files.
//
// The text is outside input: nesting is bounded, every count is checked
// against the data read, indices against the points, and the output size
// is bounded before anything is allocated for it.

#include "Base/ArticulatedModel.h"
#include "Base/Matrix4.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

struct UsdaValue {
    enum class Kind { None, Number, String, Token, Asset, Path, List, Dictionary };
    Kind kind = Kind::None;
    double number = 0.0;
    // The string, token, asset path or prim path.
    std::string text;
    // The items of a list or tuple; for an asset with a prim path, that path.
    std::vector<UsdaValue> items;
};

struct UsdaProperty {
    std::string typeName;
    std::string name;
    bool hasValue = false;
    UsdaValue value;
    // Targets of a relationship or of an attribute's ".connect".
    std::vector<std::string> targets;
    std::map<std::string, UsdaValue> metadata;
};

struct UsdaPrim {
    std::string specifier;
    std::string typeName;
    std::string name;
    std::map<std::string, std::shared_ptr<const UsdaProperty>> properties;
    std::vector<std::shared_ptr<UsdaPrim>> children;
    // Prims of this file whose contents this one takes in.
    std::vector<std::string> internalReferences;

    const UsdaProperty* property(const std::string& name) const;
    const UsdaPrim* child(const std::string& name) const;
};

struct UsdaLayer {
    std::string upAxis = "Y";
    UsdaPrim root;
    // Prim at an absolute path ("/A/B"), or null.
    const UsdaPrim* find(const std::string& path) const;
};

class UsdaReader {
public:
    static constexpr const char* kHeader = "#usda";
    static constexpr const char* kCrateMagic = "PXR-USDC";
    static constexpr int kMaxDepth = 64;
    static constexpr int kMaxReferenceDepth = 16;
    static constexpr size_t kMaxPrims = 200000;
    // About 1 GiB of engine vertices.
    static constexpr size_t kMaxVertices = 20000000;
    static constexpr size_t kMaxFileBytes = size_t(1) << 30;

    // Parses the text; false with a line of errors when it is not USD text
    // this reader can take.
    static bool parse(const std::string& text, UsdaLayer& layer, std::string& errors);

    // The prim's local transform from its xformOpOrder.
    static G3D::Matrix4 localTransform(const UsdaPrim& prim);

    // The meshes of the layer as one model. folder is where the file lies:
    // texture files are taken only from inside it.
    static std::shared_ptr<G3D::ArticulatedModel> toModel(const UsdaLayer& layer, const std::string& name,
                                                          const std::string& folder, std::string& errors);

    // Reads a file and gives its model, or null with the reason in errors.
    static std::shared_ptr<G3D::ArticulatedModel> readFile(const std::string& path, std::string& errors);
};
