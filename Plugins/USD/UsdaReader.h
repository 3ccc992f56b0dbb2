#pragma once
// Reads USD text (".usda") into a tree of prims with their properties, and
// turns the tree into an engine model: meshes under their Xform parents
// (transforms baked into the points), UsdPreviewSurface colours, opacity
// and colour textures, and references within the same file. It refuses
// binary crate files, packages and references to other files.
//
// The text is outside input: nesting is bounded, every count is checked
// against the data read, indices against the points, and the output size
// is bounded before anything is allocated for it. A number that is
// infinite, not a number or beyond a float's range is never taken for
// another value: the file is refused, or, in points, the mesh left out.
// Beside those bounds, every loop whose count the file sets charges one
// work meter per read, whose limit grows with the file's size: however the
// file combines its prims, a read costs at most a fixed multiple of its
// bytes.

#include "Base/ArticulatedModel.h"
#include "Base/Matrix4.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

// The numbers of an array of numbers or of equal-sized tuples of numbers,
// kept as numbers rather than one value per element: as floats while every
// number read is one exactly, as doubles from the first that is not.
class UsdaNumbers {
public:
    size_t size() const { return m_wide ? m_doubles.size() : m_floats.size(); }
    double operator[](size_t i) const { return m_wide ? m_doubles[i] : double(m_floats[i]); }
    void push_back(double value);
    // Room for count numbers in the present width.
    void reserve(size_t count);
    // Some number was written as one that is not whole although it reads as
    // a whole double (1e-400 as 0, 2.00000000000000000001 as 2): no count
    // or index may be taken from the array.
    bool roundedToWhole() const { return m_roundedToWhole; }
    void setRoundedToWhole() { m_roundedToWhole = true; }
    // What the numbers take in memory, room reserved included.
    size_t bytes() const { return m_floats.capacity() * sizeof(float) + m_doubles.capacity() * sizeof(double); }

private:
    bool m_wide = false;
    bool m_roundedToWhole = false;
    std::vector<float> m_floats;
    std::vector<double> m_doubles;
};

struct UsdaValue {
    enum class Kind { None, Number, String, Token, Asset, Path, List, Dictionary, Numbers };
    Kind kind = Kind::None;
    double number = 0.0;
    // The string, token, asset path or prim path.
    std::string text;
    // The items of a list or tuple; for an asset with a prim path, that path.
    std::vector<UsdaValue> items;
    // Kind::Numbers: an array ("[...]") of numbers (width 1) or of tuples of
    // width numbers each, the tuples one after the other.
    UsdaNumbers numbers;
    size_t width = 0;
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
    // Filled while the prim is read; shared, unchanged, once the layer is
    // composed.
    std::map<std::string, std::shared_ptr<UsdaProperty>> properties;
    // Composition may share a child between the prims that take it in, so
    // the layer is a graph whose expanded tree is bounded by kMaxPrims.
    std::vector<std::shared_ptr<UsdaPrim>> children;
    // Prims of this file whose contents this one takes in.
    std::vector<std::string> internalReferences;

    const UsdaProperty* property(const std::string& name) const;
    const UsdaPrim* child(const std::string& name) const;
};

struct UsdaLayer {
    std::string upAxis = "Y";
    // The bytes of the text the layer was read from, and the work its
    // reading took (steps, see UsdaReader::kWorkPerByte): building its model
    // goes on charging the same meter.
    size_t textBytes = 0;
    size_t work = 0;
    UsdaPrim root;
    // Prim at an absolute path ("/A/B"), or null.
    const UsdaPrim* find(const std::string& path) const;
};

class UsdaReader {
public:
    static constexpr const char* kHeader = "#usda";
    static constexpr const char* kCrateMagic = "PXR-USDC";
    // Prims and values nest at most this deep in the text.
    static constexpr int kMaxDepth = 64;
    // The longest chain of references (a prim that references one that
    // references ...), counted apart from plain nesting.
    static constexpr int kMaxReferenceDepth = 16;
    // Prims once references are composed, each referenced copy counted.
    static constexpr size_t kMaxPrims = 200000;
    // The properties references take in, counted at each reference whether
    // the prim already has one of that name or not: what composing them
    // costs.
    static constexpr size_t kMaxReferencedProperties = size_t(1) << 22;
    // The characters of all those prims' paths together: what naming them
    // costs, however long the names that references repeat. A mesh keeps
    // its path as its name.
    static constexpr size_t kMaxPathCharacters = size_t(16) << 20;
    // What the read layer may keep in memory: prims, properties, values,
    // names and numbers, each counted at its size in memory, and what
    // references take in. Room for the arrays of the largest mesh a model
    // may hold (kMaxVertices), read as doubles.
    static constexpr size_t kMaxLayerBytes = size_t(128) << 20;
    // What a storyboard stage draws of one model: 500,000 triangles (72 MB
    // of engine vertices) in at most 40,000 meshes (each a draw call and
    // about a kilobyte of part, geometry and mesh with the entry's
    // instance). Meshes beyond either bound are left out, with a line
    // saying so.
    static constexpr size_t kMaxVertices = 1500000;
    static constexpr size_t kMaxMeshes = G3D::ArticulatedModel::kMaxMeshes;
    // The transform operations the prims of a file may name in all (each
    // prim's xformOpOrder entries, those it shares through references
    // counted once per set of operations they read): far above any real
    // model's few per prim.
    static constexpr size_t kMaxOperations = size_t(1) << 22;
    // The texture file names one file may give: each is looked for on the
    // file system once.
    static constexpr size_t kMaxTextureNames = 4096;
    // The work one read may do, in steps: kWorkPerByte for each byte of the
    // text and kWorkFloor more. A step is one turn of a loop whose count the
    // file sets: a token parsed; a reference followed, a name of its path
    // looked up, a child or property it takes in, a child composed; a prim
    // walked; a transform operation; a mesh's property looked up at each
    // place it is taken in; a face walked and a vertex built, checked and
    // indexed there; a count, index or number checked; a material's child;
    // a line said of a mesh left out; and every kCharactersPerStep
    // characters of a path or name built or looked up. A texture file
    // resolved on the file system costs kStepsPerTextureFile, and
    // kStepsPerTextureFolder for each folder of its path from the root,
    // times those folders again: the path is walked from its start once for
    // each of them. The bounds
    // above keep their own messages; the meter bounds the rest. The floor
    // holds the most the other bounds let a small file build (kMaxVertices
    // vertices in kMaxMeshes meshes, each built, checked and indexed).
    static constexpr size_t kWorkPerByte = 16;
    static constexpr size_t kWorkFloor = size_t(1) << 24;
    static constexpr size_t kCharactersPerStep = 16;
    static constexpr size_t kStepsPerTextureFile = 1024;
    static constexpr size_t kStepsPerTextureFolder = 32;
    // The work a text of that many bytes may ask for.
    static constexpr size_t workLimit(size_t bytes) {
        return bytes > (SIZE_MAX - kWorkFloor) / kWorkPerByte ? SIZE_MAX : kWorkFloor + kWorkPerByte * bytes;
    }
    // What a storyboard's model plausibly needs; larger text files are not
    // read at all.
    static constexpr size_t kMaxFileBytes = size_t(256) << 20;

    // Parses the text and composes its references; false with a line of
    // errors when it is not USD text this reader can take. Throws nothing.
    static bool parse(const std::string& text, UsdaLayer& layer, std::string& errors);

    // The prim's local transform from its xformOpOrder.
    static G3D::Matrix4 localTransform(const UsdaPrim& prim);

    // The meshes of the layer as one model. folder is where the file lies:
    // texture files are taken only from inside it. Throws nothing.
    // work, when given, is set to the steps the read took in all, parsing
    // included, whether the model was built or refused.
    static std::shared_ptr<G3D::ArticulatedModel> toModel(const UsdaLayer& layer, const std::string& name,
                                                          const std::string& folder, std::string& errors,
                                                          size_t* work = nullptr);

    // Reads a file and gives its model, or null with the reason in errors.
    // work, when given, is set as toModel sets it once the text is parsed;
    // a text refused while parsing leaves it as it was. Throws nothing.
    static std::shared_ptr<G3D::ArticulatedModel> readFile(const std::string& path, std::string& errors,
                                                           size_t* work = nullptr);
};
