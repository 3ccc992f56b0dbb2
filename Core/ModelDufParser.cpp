#include "Core/ModelDufParser.h"

#include "Base/StringUtils.h"
#include "Core/Log.h"

#include <rapidjson/error/en.h>
#include <zlib.h>

#include <cstdio>
#include <filesystem>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr size_t kParseStackBytes = 1024;
constexpr unsigned kReadChunkBytes = 1 << 16;
const char* const kJsonTypeNames[] = {"Null", "False", "True", "Object", "Array", "String", "Number"};

std::string stringMember(const rapidjson::Value& object, const char* key) {
    if (!object.IsObject())
        return std::string();
    auto it = object.FindMember(key);
    if (it == object.MemberEnd() || !it->value.IsString())
        return std::string();
    return std::string(it->value.GetString(), it->value.GetStringLength());
}

const rapidjson::Value* member(const rapidjson::Value& object, const char* key, rapidjson::Type type) {
    if (!object.IsObject())
        return nullptr;
    auto it = object.FindMember(key);
    if (it == object.MemberEnd() || it->value.GetType() != type)
        return nullptr;
    return &it->value;
}

void replaceAll(std::string& text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

// The values array of a "vertices" or "polylist" section; the count
// mismatch is logged the way the asset tools report it.
const rapidjson::Value* sectionValues(const rapidjson::Value& geometry, const char* key) {
    const rapidjson::Value* section = member(geometry, key, rapidjson::kObjectType);
    if (!section)
        return nullptr;
    const rapidjson::Value* values = member(*section, "values", rapidjson::kArrayType);
    if (!values)
        return nullptr;
    auto count = section->FindMember("count");
    if (count != section->MemberEnd() && count->value.IsInt64() &&
        count->value.GetInt64() != static_cast<int64_t>(values->Size()))
        logStream() << "Count Missmatch: " << count->value.GetInt64() << " " << values->Size() << "\n";
    return values;
}

bool readText(const std::string& path, std::string& text, std::string& errors) {
    gzFile gz = gzopen(path.c_str(), "r");
    if (!gz) {
        errors += "GZfile open failed\n";
        return false;
    }
    const G3D::uint32 hint = getGZipFileSize(path);
    // The hint comes from the file itself (and a plain-text file has none):
    // it sizes the first reservation only when the file could really expand
    // to it; otherwise the text grows as the data arrives.
    std::error_code sizeError;
    const uintmax_t fileBytes = std::filesystem::file_size(path, sizeError);
    const size_t reservation = sizeError ? 0 : plausibleInflatedBytes(hint, fileBytes);
    text.reserve(std::min<size_t>(reservation, ModelDufParser::maxDocumentBytes));
    std::vector<char> chunk(kReadChunkBytes);
    bool failed = false;
    for (;;) {
        const int n = gzread(gz, chunk.data(), kReadChunkBytes);
        if (n < 0) {
            failed = true;
            break;
        }
        if (n == 0)
            break;
        if (text.size() + static_cast<size_t>(n) > ModelDufParser::maxDocumentBytes) {
            failed = true;
            break;
        }
        text.append(chunk.data(), static_cast<size_t>(n));
    }
    const bool atEnd = gzeof(gz) != 0;
    gzclose(gz);
    logStream() << "GZfile read " << text.size() << " " << (static_cast<G3D::uint64>(hint) + 2) << "\n";
    if (text.empty() || failed || !atEnd) {
        errors += "GZfile read failed \n";
        return false;
    }
    return true;
}

} // namespace

size_t plausibleInflatedBytes(G3D::uint32 hint, uintmax_t fileBytes) {
    // Deflate expands at most about 1032:1; the gzip wrapper adds 18 bytes.
    constexpr uintmax_t kMaxDeflateRatio = 1032;
    constexpr uintmax_t kGzipWrapperBytes = 18;
    if (fileBytes <= kGzipWrapperBytes)
        return 0;
    const uintmax_t limit = (fileBytes - kGzipWrapperBytes) * kMaxDeflateRatio;
    return uintmax_t(hint) <= limit ? size_t(hint) + 2 : 0;
}

G3D::uint32 getGZipFileSize(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return 0;
    unsigned char bytes[4];
    G3D::uint32 size = 0;
    if (std::fseek(f, -4, SEEK_END) == 0 && std::fread(bytes, 1, 4, f) == 4)
        size = G3D::uint32(bytes[0]) | G3D::uint32(bytes[1]) << 8 | G3D::uint32(bytes[2]) << 16 |
               G3D::uint32(bytes[3]) << 24;
    std::fclose(f);
    logStream() << "Uncompressed FileSize: " << size << "\n";
    return size;
}

ModelDufParser::ModelDufParser() {
    G3D::UniversalMaterial::Specification specs;
    specs.lambertianConstant = G3D::Color4(1, 1, 1, 1);
    m_material = G3D::UniversalMaterial::create("diffuse", specs);
}

std::shared_ptr<G3D::ArticulatedModel> ModelDufParser::load(const std::string& libraryFolder, const std::string& path,
                                                            std::string& errors) {
    m_model = G3D::ArticulatedModel::createEmpty(path);
    m_libraryFolder = libraryFolder;
    m_visited.clear();
    m_depth = 0;
    file(path, errors);
    return m_model;
}

std::string ModelDufParser::referencePath(const std::string& url) const {
    std::string path = m_libraryFolder + url;
    logStream() << "filepath: " << path << "\n";
    const size_t hash = path.find('#');
    if (hash != std::string::npos) {
        logStream() << "asset id: " << path.substr(hash + 1) << "\n";
        path.resize(hash);
    }
    replaceAll(path, "%20", " ");
    replaceAll(path, "//", "/");
    logStream() << path << "\n";

    if (m_libraryFolder.empty()) {
        logStream() << "  Reference not followed, no library folder: " << path << "\n";
        return std::string();
    }
    std::error_code ec;
    const fs::path root = fs::weakly_canonical(fs::path(m_libraryFolder), ec);
    if (ec)
        return std::string();
    const fs::path target = fs::weakly_canonical(fs::path(path), ec);
    if (ec)
        return std::string();
    const fs::path relative = target.lexically_relative(root);
    if (relative.empty() || relative.native().rfind("..", 0) == 0 || relative.is_absolute()) {
        logStream() << "  Reference outside the library folder not followed: " << path << "\n";
        return std::string();
    }
    return path;
}

void ModelDufParser::file(const std::string& path, std::string& errors) {
    std::error_code ec;
    fs::path canonical = fs::weakly_canonical(fs::path(path), ec);
    const std::string key = ec ? path : canonical.string();
    if (!m_visited.insert(key).second) {
        logStream() << "  Already imported: " << path << "\n";
        return;
    }
    if (m_depth >= maxReferenceDepth) {
        logStream() << "  References nested too deeply, not followed: " << path << "\n";
        return;
    }

    std::string text;
    if (!readText(path, text, errors))
        return;

    rapidjson::Document document(nullptr, kParseStackBytes);
    // Iterative parsing: a deeply nested document cannot exhaust the stack.
    document.Parse<rapidjson::kParseIterativeFlag>(text.c_str(), text.size());
    text.clear();
    text.shrink_to_fit();
    if (document.HasParseError()) {
        logStream() << "JSON parse error: " << rapidjson::GetParseError_En(document.GetParseError()) << " at "
                    << document.GetErrorOffset() << "\n";
        return;
    }
    printMembers(document);
    if (!document.IsObject())
        return;
    ++m_depth;
    scene(document, errors);
    --m_depth;
    geometry_library(document);
}

void ModelDufParser::printMembers(const rapidjson::Document& document) {
    logStream() << "root is object: " << (document.IsObject() ? "true" : "false") << "\n";
    if (document.IsObject())
        for (auto it = document.MemberBegin(); it != document.MemberEnd(); ++it)
            logStream() << G3D::format("Type of member %s is %s", it->name.GetString(), kJsonTypeNames[it->value.GetType()])
                        << "\n";
    logStream() << "------------\n";
}

void ModelDufParser::scene(const rapidjson::Document& document, std::string& errors) {
    logStream() << "ModelDufParser::scene\n";
    const rapidjson::Value* sceneObject = member(document, "scene", rapidjson::kObjectType);
    if (!sceneObject) {
        logStream() << "scene read failed \n";
        return;
    }
    const rapidjson::Value* nodes = member(*sceneObject, "nodes", rapidjson::kArrayType);
    if (!nodes) {
        logStream() << "nodes read failed \n";
        return;
    }
    logStream() << "nodesArray " << nodes->Size() << "\n";
    for (rapidjson::SizeType n = 0; n < nodes->Size(); ++n) {
        const rapidjson::Value& node = (*nodes)[n];
        const rapidjson::Value* geometries = member(node, "geometries", rapidjson::kArrayType);
        if (!geometries)
            continue;
        const std::string id = stringMember(node, "id");
        const std::string url = stringMember(node, "url");
        const std::string name = stringMember(node, "name");
        const std::string label = stringMember(node, "label");
        logStream() << n << "-------------------------\n"
                    << "Name: " << name << "\n  ID: " << id << "\n  label: " << label << "\n  url: " << url << "\n"
                    << "geometriesArray " << geometries->Size() << "\n";
        for (rapidjson::SizeType g = 0; g < geometries->Size(); ++g) {
            const rapidjson::Value& entry = (*geometries)[g];
            stringMember(entry, "id");
            stringMember(entry, "name");
            stringMember(entry, "type");
        }
        // The url names one file for the whole node, however many geometry
        // entries it lists: read it once.
        if (geometries->Empty())
            continue;
        const std::string path = referencePath(url);
        if (!path.empty())
            file(path, errors);
    }
}

void ModelDufParser::geometry_library(const rapidjson::Document& document) {
    const rapidjson::Value* library = member(document, "geometry_library", rapidjson::kArrayType);
    if (!library) {
        logStream() << "geometry_library read failed \n";
        return;
    }
    for (rapidjson::SizeType e = 0; e < library->Size(); ++e) {
        const rapidjson::Value& entry = (*library)[e];
        const std::string id = stringMember(entry, "id");
        const std::string name = stringMember(entry, "name");
        const std::string type = stringMember(entry, "type");

        // A coordinate that is not a number, or missing, reads as 0 so that
        // the positions keep the numbering the polygons refer to.
        std::vector<G3D::Vector3> positions;
        if (const rapidjson::Value* values = sectionValues(entry, "vertices")) {
            positions.reserve(values->Size());
            for (const auto& value : values->GetArray()) {
                float xyz[3] = {0, 0, 0};
                if (value.IsArray())
                    for (rapidjson::SizeType c = 0; c < 3 && c < value.Size(); ++c)
                        if (value[c].IsNumber())
                            xyz[c] = static_cast<float>(value[c].GetDouble());
                positions.emplace_back(xyz[0], xyz[1], xyz[2]);
            }
        }

        // A polygon with an index that is not an integer or names no
        // position is skipped whole.
        G3D::Array<int> triangles;
        if (const rapidjson::Value* values = sectionValues(entry, "polylist")) {
            for (const auto& polygon : values->GetArray()) {
                if (!polygon.IsArray() || polygon.Size() <= 4)
                    continue;
                const rapidjson::SizeType w = polygon.Size();
                bool valid = true;
                for (rapidjson::SizeType j = 2; j < w && valid; ++j)
                    valid = polygon[j].IsInt64() && polygon[j].GetInt64() >= 0 &&
                            polygon[j].GetInt64() < static_cast<int64_t>(positions.size());
                if (!valid)
                    continue;
                for (rapidjson::SizeType j = 2; j + 3 <= w; ++j) {
                    triangles.append(static_cast<int>(polygon[j].GetInt64()),
                                     static_cast<int>(polygon[j + 1].GetInt64()));
                    triangles.append(static_cast<int>(polygon[w - 1].GetInt64()));
                }
            }
        }

        std::vector<G3D::Vector3> normals(positions.size());
        for (size_t t = 0; t + 2 < static_cast<size_t>(triangles.size()); t += 3) {
            const int a = triangles[t], b = triangles[t + 1], c = triangles[t + 2];
            const G3D::Vector3 e1 = (positions[b] - positions[a]).unit();
            const G3D::Vector3 e2 = (positions[c] - positions[b]).unit();
            const G3D::Vector3 e3 = (positions[a] - positions[c]).unit();
            normals[a] += e3.cross(e1).unit();
            normals[b] += e1.cross(e2).unit();
            normals[c] += e2.cross(e3).unit();
        }
        G3D::AABox bounds;
        for (const auto& p : positions)
            bounds.merge(p);
        logStream() << "Name: " << name << "\n  ID: " << id << "\n  type: " << type << "\n  verts: " << positions.size()
                    << "\n";

        G3D::ArticulatedModel::Part* part = m_model->addPart(id);
        auto geometry = m_model->addGeometry(id);
        G3D::ArticulatedModel::Mesh* mesh = m_model->addMesh(id, part, geometry, m_material);
        mesh->indexArray = std::move(triangles);
        geometry->vertexArray.resize(positions.size());
        for (size_t i = 0; i < positions.size(); ++i) {
            geometry->vertexArray[i].position = positions[i];
            geometry->vertexArray[i].normal = normals[i].unit();
        }
        mesh->twoSided = true;
        mesh->primitive = G3D::ArticulatedModel::PrimitiveTriangles;
        geometry->boundingBox = bounds;
        mesh->boundingBox = bounds;
    }
}
