#pragma once
// Imports DAZ scene and asset files (".duf", ".dsf"): JSON, usually gzip
// compressed. The polygon meshes of a file's geometry library become triangle
// meshes with computed normals, all with one white diffuse material; the
// scene's node references to other asset files are followed and their
// geometry added to the same model.
//
// A reference is followed only when it resolves to a file inside the library
// folder, and every file is read at most once per load, so a document cannot
// reach files elsewhere on the machine or make the import loop.

#include "Core/ModelBaseParser.h"

#include <rapidjson/document.h>

#include <cstdint>
#include <set>
#include <string>

// The uncompressed size stored in the last 4 bytes of a gzip file; 0 when the
// file cannot be opened or is shorter than 4 bytes.
G3D::uint32 getGZipFileSize(const std::string& path);
// The bytes to reserve for the text of a gzip file of fileBytes whose stored
// size is hint: hint + 2 when deflate could expand the file to it, else 0.
size_t plausibleInflatedBytes(G3D::uint32 hint, uintmax_t fileBytes);

class ModelDufParser : public ModelBaseParser {
public:
    // Decompressed documents larger than this are refused.
    static constexpr size_t maxDocumentBytes = size_t(1) << 30;
    // Chains of references deeper than this are cut off.
    static constexpr int maxReferenceDepth = 64;

    ModelDufParser();

    // Always a model named with path; without parts when nothing could be read.
    std::shared_ptr<G3D::ArticulatedModel> load(const std::string& libraryFolder, const std::string& path,
                                                std::string& errors);
    using ModelBaseParser::load;

    // Imports one document into the model, following its references.
    void file(const std::string& path, std::string& errors);
    void scene(const rapidjson::Document& document, std::string& errors);
    void geometry_library(const rapidjson::Document& document);
    void printMembers(const rapidjson::Document& document);

    // The path a node's url names below the library folder, or empty when it
    // would leave the folder (logged).
    std::string referencePath(const std::string& url) const;

private:
    std::shared_ptr<G3D::ArticulatedModel> m_model;
    std::shared_ptr<G3D::UniversalMaterial> m_material;
    std::string m_libraryFolder;
    // Canonical paths of the documents already imported by this load.
    std::set<std::string> m_visited;
    int m_depth = 0;
};
