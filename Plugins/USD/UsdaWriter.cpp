#include "Plugins/USD/UsdaWriter.h"

#include "Base/ArticulatedModel.h"
#include "Core/Stage.h"
#include "Core/StageEntryCamera.h"
#include "Core/StageEntryLight.h"
#include "Core/StageEntryModel.h"
#include "Core/StageMaterial.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <numbers>

namespace {

constexpr float kDegreesPerRadian = 180.0f / std::numbers::pi_v<float>;

// The transform of a model part in model space: its chain of parents.
G3D::Matrix4 partMatrix(const G3D::ArticulatedModel::Part* part) {
    G3D::Matrix4 m;
    for (int guard = 0; part && guard < 1024; part = part->parent, ++guard)
        m = G3D::Matrix4(part->cframe) * m;
    return m;
}

G3D::Vector3 transformPoint(const G3D::Matrix4& m, const G3D::Vector3& p) {
    const G3D::Vector4 r = m * G3D::Vector4(p, 1.0f);
    return G3D::Vector3(r.x, r.y, r.z);
}

G3D::Vector3 transformNormal(const G3D::Matrix4& m, const G3D::Vector3& n) {
    // The inverse transpose keeps normals upright under uneven scale.
    const G3D::Matrix4 t = m.inverse().transpose();
    const G3D::Vector4 r = t * G3D::Vector4(n, 0.0f);
    const float length = std::sqrt(r.x * r.x + r.y * r.y + r.z * r.z);
    return length > 0.0f ? G3D::Vector3(r.x / length, r.y / length, r.z / length) : n;
}

// A coordinate as number() writes it: what is not finite is written as 0.
float finite(float value) { return std::isfinite(value) ? value : 0.0f; }

// A label inside a quoted USD string.
std::string escaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '"' || c == '\\')
            out += '\\';
        if (c == '\n' || c == '\r')
            c = ' ';
        out += c;
    }
    return out;
}

} // namespace

std::string UsdaWriter::number(float value) {
    if (!std::isfinite(value))
        value = 0.0f;
    char buffer[32];
    // to_chars ignores the locale and gives the shortest text that reads
    // back as the same float.
    const auto result = std::to_chars(buffer, buffer + sizeof(buffer), value);
    return std::string(buffer, result.ptr);
}

std::string UsdaWriter::matrix(const G3D::Matrix4& m) {
    // USD multiplies row vectors: its rows are our columns.
    std::string text = "( ";
    for (int c = 0; c < 4; ++c) {
        text += "(";
        for (int r = 0; r < 4; ++r)
            text += number(m[r][c]) + (r < 3 ? ", " : "");
        text += c < 3 ? "), " : ")";
    }
    return text + " )";
}

std::string UsdaWriter::primName(const std::string& label, std::set<std::string>& taken) {
    std::string name;
    for (unsigned char c : label)
        name += (std::isalnum(c) && c < 128) ? char(c) : '_';
    if (name.empty() || std::isdigit(static_cast<unsigned char>(name.front())))
        name = "_" + name;
    std::string unique = name;
    for (int n = 2; taken.count(unique); ++n)
        unique = name + "_" + std::to_string(n);
    taken.insert(unique);
    return unique;
}

UsdaWriter::UsdaWriter(std::ostream& out, TexturePlacer placer) : m_out(out), m_placer(std::move(placer)) {
    // The root's other child: a panel of the same name would make a second
    // prim at the same path.
    m_takenPanelNames = {kAnimationName};
}

void UsdaWriter::writeHeader(double framesPerSecond, std::optional<UsdaPanelTime> sceneTime) {
    m_sceneTime = sceneTime;
    // A scene of panels that last no frames still spans one frame; frames
    // come from project files, so the last possible one is kept clear of.
    if (m_sceneTime && m_sceneTime->end <= m_sceneTime->start) {
        if (m_sceneTime->start == std::numeric_limits<int>::max())
            --m_sceneTime->start;
        m_sceneTime->end = m_sceneTime->start + 1;
    }
    m_out << kHeader << "\n";
    m_out << "(\n";
    m_out << "    doc = \"Quarvel stage export\"\n";
    m_out << "    defaultPrim = \"" << kRootName << "\"\n";
    m_out << "    upAxis = \"Y\"\n";
    m_out << "    metersPerUnit = 0.01\n";
    m_out << "    timeCodesPerSecond = " << number(float(framesPerSecond)) << "\n";
    m_out << "    framesPerSecond = " << number(float(framesPerSecond)) << "\n";
    if (m_sceneTime) {
        // Time codes are frames; the end is the last frame shown.
        m_out << "    startTimeCode = " << m_sceneTime->start << "\n";
        m_out << "    endTimeCode = " << m_sceneTime->end - 1 << "\n";
    }
    m_out << ")\n\n";
    m_out << "def Xform \"" << kRootName << "\"\n{\n";
}

void UsdaWriter::writeTransform(const G3D::Matrix4& local, int depth) {
    m_out << indent(depth) << "matrix4d xformOp:transform = " << matrix(local) << "\n";
    m_out << indent(depth) << "uniform token[] xformOpOrder = [\"xformOp:transform\"]\n";
}

void UsdaWriter::writeShownDuring(const UsdaPanelTime& time, const UsdaWriteOptions& options) {
    const UsdaPanelTime& scene = *m_sceneTime;
    // Samples at both ends of each step: scale samples interpolate, so the
    // frame before the panel and the panel's last frame are keyed too.
    // Visibility tokens hold their value until the next sample anyway.
    std::vector<std::pair<int, bool>> keys;
    if (time.end <= time.start) {
        keys.emplace_back(scene.start, false);
    } else {
        if (time.start > scene.start)
            keys.emplace_back(time.start - 1, false);
        keys.emplace_back(time.start, true);
        if (time.end - 1 > time.start)
            keys.emplace_back(time.end - 1, true);
        if (time.end < scene.end)
            keys.emplace_back(time.end, false);
    }
    const std::string in = indent(2);
    if (options.visibilityAsZeroScale) {
        m_out << in << "float3 xformOp:scale.timeSamples = {\n";
        for (const auto& [frame, shown] : keys)
            m_out << in << "    " << frame << ": " << (shown ? "(1, 1, 1)" : "(0, 0, 0)") << ",\n";
        m_out << in << "}\n";
        m_out << in << "uniform token[] xformOpOrder = [\"xformOp:scale\"]\n";
    } else {
        m_out << in << "token visibility.timeSamples = {\n";
        for (const auto& [frame, shown] : keys)
            m_out << in << "    " << frame << ": " << (shown ? "\"inherited\"" : "\"invisible\"") << ",\n";
        m_out << in << "}\n";
    }
}

void UsdaWriter::writeStage(const std::string& panelName, Stage& stage, const UsdaWriteOptions& options,
                            const UsdaPanelTime& time) {
    m_panelName = panelName;
    const std::string name = primName(panelName, m_takenPanelNames);
    const std::string path = std::string("/") + kRootName + "/" + name;
    m_out << indent(1) << "def Xform \"" << name << "\"\n" << indent(1) << "{\n";
    if (m_sceneTime)
        writeShownDuring(time, options);
    std::set<std::string> siblings;
    if (options.panelCamera && stage.panelCamera()) {
        siblings.insert(kPanelCameraName);
        writeCamera(*stage.panelCamera(), kPanelCameraName, 2);
        m_tracks[std::string("\n") + kPanelCameraName].push_back(
            {time, stage.panelCamera()->matrix(), path + "/" + kPanelCameraName});
    }
    if (options.stageObjects && stage.root())
        for (const std::shared_ptr<StageEntry>& child : stage.root()->children())
            if (child) {
                const std::string childName = writeEntry(*child, &stage, options, 2, siblings);
                m_tracks[child->label()].push_back({time, child->matrix(), path + "/" + childName});
            }
    m_out << indent(1) << "}\n\n";
}

void UsdaWriter::writeAnimation(bool stepKeys) {
    std::set<std::string> names;
    bool opened = false;
    for (const auto& [label, poses] : m_tracks) {
        bool moves = false;
        for (const Pose& pose : poses)
            for (int r = 0; r < 4 && !moves; ++r)
                for (int c = 0; c < 4 && !moves; ++c)
                    moves = pose.local[r][c] != poses.front().local[r][c];
        if (poses.size() < 2 || !moves)
            continue;
        if (!opened) {
            m_out << indent(1) << "def Xform \"" << kAnimationName << "\"\n" << indent(1) << "{\n";
            opened = true;
        }
        const std::string name = primName(label.empty() || label[0] != '\n' ? label : label.substr(1), names);
        const std::string in = indent(2);
        m_out << in << "def \"" << name << "\" (\n";
        m_out << in << "    references = <" << poses.front().path << ">\n";
        m_out << in << ")\n" << in << "{\n";
        m_out << in << "    matrix4d xformOp:transform.timeSamples = {\n";
        int last = -1;
        for (const Pose& pose : poses) {
            // Samples rise in time; a panel that starts before the last
            // sample (panels exported out of order) is left out, and so is
            // one that lasts no frames, whose pose is never seen.
            if (pose.time.start <= last || pose.time.end <= pose.time.start)
                continue;
            m_out << in << "        " << pose.time.start << ": " << matrix(pose.local) << ",\n";
            last = pose.time.start;
            if (stepKeys && pose.time.end - 1 > last) {
                m_out << in << "        " << pose.time.end - 1 << ": " << matrix(pose.local) << ",\n";
                last = pose.time.end - 1;
            }
        }
        m_out << in << "    }\n";
        m_out << in << "    uniform token[] xformOpOrder = [\"xformOp:transform\"]\n";
        m_out << in << "}\n";
    }
    if (opened)
        m_out << indent(1) << "}\n\n";
}

void UsdaWriter::writeEntries(const std::string& groupName, const std::vector<std::shared_ptr<StageEntry>>& entries,
                              const UsdaWriteOptions& options) {
    m_panelName = groupName;
    m_out << indent(1) << "def Xform \"" << primName(groupName, m_takenPanelNames) << "\"\n" << indent(1) << "{\n";
    std::set<std::string> siblings;
    for (const std::shared_ptr<StageEntry>& entry : entries)
        if (entry)
            writeEntry(*entry, nullptr, options, 2, siblings);
    m_out << indent(1) << "}\n\n";
}

std::string UsdaWriter::writeEntry(const StageEntry& entry, Stage* stage, const UsdaWriteOptions& options, int depth,
                                   std::set<std::string>& siblings) {
    const std::string name = primName(entry.label(), siblings);
    if (depth > 256)
        return name;
    if (entry.type() == StageEntryTypeCamera) {
        writeCamera(entry, name, depth);
        return name;
    }
    if (entry.type() == StageEntryTypeLight) {
        writeLight(entry, name, depth);
        return name;
    }
    std::string binding;
    if (entry.type() == StageEntryTypeModel)
        binding = materialPath(stage, static_cast<const StageEntryModel&>(entry).material);
    const std::string& in = indent(depth);
    m_out << in << "def Xform \"" << name << "\" (\n";
    m_out << in << "    customData = { string quarvelLabel = \"" << escaped(entry.label()) << "\" }\n";
    if (!binding.empty())
        m_out << in << "    prepend apiSchemas = [\"MaterialBindingAPI\"]\n";
    m_out << in << ")\n" << in << "{\n";
    G3D::Matrix4 local = entry.matrix();
    if (!entry.visibility() && options.visibilityAsZeroScale)
        local = local * G3D::Matrix4::scale(0.0f);
    writeTransform(local, depth + 1);
    if (!entry.visibility() && !options.visibilityAsZeroScale)
        m_out << in << "    token visibility = \"invisible\"\n";
    if (!binding.empty())
        m_out << in << "    rel material:binding = <" << binding << ">\n";
    if (entry.type() == StageEntryTypeModel)
        writeModelGeometry(entry, depth + 1);
    std::set<std::string> childNames;
    for (const std::shared_ptr<StageEntry>& child : entry.children())
        if (child)
            writeEntry(*child, stage, options, depth + 1, childNames);
    m_out << in << "}\n";
    return name;
}

std::string UsdaWriter::materialPath(Stage* stage, const std::string& uuid) {
    if (!stage)
        return std::string();
    std::shared_ptr<StageMaterial> material = stage->stageMaterial(uuid);
    if (!material)
        material = stage->stageMaterial(Stage::defaultMaterialUuid);
    if (!material)
        return std::string();
    const std::string key = m_panelName + "\n" + material->uuid();
    auto found = m_materialNames.find(key);
    if (found == m_materialNames.end()) {
        Material written;
        written.name = primName(material->label(), m_takenMaterialNames);
        written.diffuse = material->diffuseColor() * material->diffuseAmount();
        written.roughness = material->specularRoughness();
        if (m_placer && !material->diffuseFilename().empty())
            written.texture = m_placer(material->diffuseLibrary(), material->diffuseFilename());
        m_materials.push_back(written);
        found = m_materialNames.emplace(key, written.name).first;
    }
    return std::string("/") + kMaterialsScope + "/" + found->second;
}

void UsdaWriter::finish() {
    m_out << "}\n\n";
    // The materials stay beside the root: readers that take a binding's
    // material by the second name of its path (three's loader) find them.
    writeMaterials();
}

void UsdaWriter::writeMaterials() {
    if (m_materials.empty())
        return;
    m_out << "def Scope \"" << kMaterialsScope << "\"\n{\n";
    for (const Material& material : m_materials) {
        const std::string path = std::string("/") + kMaterialsScope + "/" + material.name;
        m_out << "    def Material \"" << material.name << "\"\n    {\n";
        m_out << "        token outputs:surface.connect = <" << path << "/PreviewSurface.outputs:surface>\n";
        m_out << "        def Shader \"PreviewSurface\"\n        {\n";
        m_out << "            uniform token info:id = \"UsdPreviewSurface\"\n";
        m_out << "            color3f inputs:diffuseColor = (" << number(material.diffuse.r) << ", "
              << number(material.diffuse.g) << ", " << number(material.diffuse.b) << ")\n";
        if (!material.texture.empty())
            m_out << "            color3f inputs:diffuseColor.connect = <" << path << "/DiffuseTexture.outputs:rgb>\n";
        m_out << "            float inputs:opacity = 1\n";
        m_out << "            float inputs:roughness = " << number(material.roughness) << "\n";
        m_out << "            token outputs:surface\n";
        m_out << "        }\n";
        if (!material.texture.empty()) {
            m_out << "        def Shader \"TextureCoordinates\"\n        {\n";
            m_out << "            uniform token info:id = \"UsdPrimvarReader_float2\"\n";
            m_out << "            string inputs:varname = \"st\"\n";
            m_out << "            float2 outputs:result\n";
            m_out << "        }\n";
            m_out << "        def Shader \"DiffuseTexture\"\n        {\n";
            m_out << "            uniform token info:id = \"UsdUVTexture\"\n";
            m_out << "            asset inputs:file = @" << material.texture << "@\n";
            m_out << "            float2 inputs:st.connect = <" << path << "/TextureCoordinates.outputs:result>\n";
            m_out << "            float3 outputs:rgb\n";
            m_out << "        }\n";
        }
        m_out << "    }\n";
    }
    m_out << "}\n";
}

void UsdaWriter::writeModelGeometry(const StageEntry& entry, int depth) {
    std::shared_ptr<G3D::ArticulatedModel> model = static_cast<const StageEntryModel&>(entry).articulatedModel();
    if (!model)
        return;
    std::set<std::string> names;
    const std::string& in = indent(depth);
    for (const std::unique_ptr<G3D::ArticulatedModel::Mesh>& mesh : model->meshArray()) {
        if (!mesh || !mesh->geometry || mesh->primitive != G3D::ArticulatedModel::PrimitiveTriangles)
            continue;
        const G3D::Array<G3D::ArticulatedModel::Vertex>& vertices = mesh->geometry->vertexArray;
        const G3D::Array<int>& indices = mesh->indexArray;
        const int triangles = indices.size() / 3;
        if (triangles == 0)
            continue;
        const G3D::Matrix4 part = partMatrix(mesh->logicalPart);
        m_out << in << "def Mesh \"" << primName(std::string(kMeshPrefix) + "_" + mesh->name, names) << "\"\n";
        m_out << in << "{\n";
        m_out << in << "    uniform token subdivisionScheme = \"none\"\n";
        m_out << in << "    uniform token orientation = \"rightHanded\"\n";
        if (mesh->twoSided)
            m_out << in << "    uniform bool doubleSided = 1\n";
        m_out << in << "    int[] faceVertexCounts = [";
        for (int t = 0; t < triangles; ++t)
            m_out << (t ? ", 3" : "3");
        m_out << "]\n";
        m_out << in << "    int[] faceVertexIndices = [";
        for (int i = 0; i < triangles * 3; ++i) {
            const int index = indices[i];
            m_out << (i ? ", " : "") << ((index >= 0 && index < vertices.size()) ? index : 0);
        }
        m_out << "]\n";
        std::vector<G3D::Vector3> points;
        points.reserve(size_t(vertices.size()));
        for (int v = 0; v < vertices.size(); ++v)
            points.push_back(transformPoint(part, vertices[v].position));
        // The bounds of the points as written (no transform of the mesh's
        // own), which viewers use to frame and cull without reading them.
        if (!points.empty()) {
            G3D::Vector3 low = points.front(), high = points.front();
            for (const G3D::Vector3& p : points)
                for (int axis = 0; axis < 3; ++axis) {
                    low[axis] = std::min(low[axis], finite(p[axis]));
                    high[axis] = std::max(high[axis], finite(p[axis]));
                }
            m_out << in << "    float3[] extent = [(" << number(low.x) << ", " << number(low.y) << ", " << number(low.z)
                  << "), (" << number(high.x) << ", " << number(high.y) << ", " << number(high.z) << ")]\n";
        }
        m_out << in << "    point3f[] points = [";
        for (size_t v = 0; v < points.size(); ++v) {
            const G3D::Vector3& p = points[v];
            m_out << (v ? ", (" : "(") << number(p.x) << ", " << number(p.y) << ", " << number(p.z) << ")";
        }
        m_out << "]\n";
        m_out << in << "    normal3f[] normals = [";
        for (int v = 0; v < vertices.size(); ++v) {
            const G3D::Vector3 n = transformNormal(part, vertices[v].normal);
            m_out << (v ? ", (" : "(") << number(n.x) << ", " << number(n.y) << ", " << number(n.z) << ")";
        }
        // The metadata's closing bracket shares its line, which line-based
        // readers need to keep their nesting.
        m_out << "] (\n" << in << "        interpolation = \"vertex\" )\n";
        m_out << in << "    texCoord2f[] primvars:st = [";
        for (int v = 0; v < vertices.size(); ++v) {
            const G3D::Vector2& st = vertices[v].texCoord0;
            // Our images run top down, USD's texture space bottom up.
            m_out << (v ? ", (" : "(") << number(st.x) << ", " << number(1.0f - st.y) << ")";
        }
        m_out << "] (\n" << in << "        interpolation = \"vertex\" )\n";
        m_out << in << "}\n";
    }
}

void UsdaWriter::writeCamera(const StageEntry& entry, const std::string& name, int depth) {
    const StageEntryCamera& camera = static_cast<const StageEntryCamera&>(entry);
    const std::string& in = indent(depth);
    m_out << in << "def Camera \"" << name << "\"\n" << in << "{\n";
    writeTransform(entry.matrix(), depth + 1);
    const bool ortho = camera.cameraType == StageEntryCameraTypeOrthographic;
    m_out << in << "    token projection = \"" << (ortho ? "orthographic" : "perspective") << "\"\n";
    m_out << in << "    float focalLength = " << number(camera.cameraFocalLength) << "\n";
    if (ortho) {
        // Orthographic apertures are in tenths of a scene unit.
        const float aspect = camera.cameraAperture.x > 0 ? camera.cameraAperture.y / camera.cameraAperture.x : 1.0f;
        m_out << in << "    float horizontalAperture = " << number(camera.cameraOrthographicWidth * 10.0f) << "\n";
        m_out << in << "    float verticalAperture = " << number(camera.cameraOrthographicWidth * 10.0f * aspect)
              << "\n";
    } else {
        m_out << in << "    float horizontalAperture = " << number(camera.cameraAperture.x) << "\n";
        m_out << in << "    float verticalAperture = " << number(camera.cameraAperture.y) << "\n";
    }
    m_out << in << "    float2 clippingRange = (" << number(camera.cameraNearClip) << ", "
          << number(camera.cameraFarClip) << ")\n";
    m_out << in << "}\n";
}

void UsdaWriter::writeLight(const StageEntry& entry, const std::string& name, int depth) {
    const StageEntryLight& light = static_cast<const StageEntryLight&>(entry);
    const std::string& in = indent(depth);
    const bool spot = light.lightType == 0;
    const bool directional = light.lightType == 2;
    m_out << in << "def " << (directional ? "DistantLight" : "SphereLight") << " \"" << name << "\"";
    if (spot)
        m_out << " (\n" << in << "    prepend apiSchemas = [\"ShapingAPI\"]\n" << in << ")";
    m_out << "\n" << in << "{\n";
    writeTransform(entry.matrix(), depth + 1);
    m_out << in << "    color3f inputs:color = (" << number(light.lightColor.r) << ", " << number(light.lightColor.g)
          << ", " << number(light.lightColor.b) << ")\n";
    m_out << in << "    float inputs:intensity = " << number(light.lightIntensity) << "\n";
    if (!directional)
        m_out << in << "    bool treatAsPoint = 1\n";
    if (spot) {
        // Our angle spans the whole cone, USD's from the axis to the edge.
        m_out << in << "    float inputs:shaping:cone:angle = " << number(light.lightAngle * 0.5f * kDegreesPerRadian)
              << "\n";
        m_out << in << "    float inputs:shaping:cone:softness = " << number(light.lightPenumbra) << "\n";
    }
    if (!light.lightActive)
        m_out << in << "    token visibility = \"invisible\"\n";
    m_out << in << "}\n";
}
