/*
 * Turns the visible triangle meshes of a scene into surfaces with GPU buffers and draws those
 * surfaces into depth images and a G-buffer. getSurfaces makes the list that sortFrontToBack
 * reorders and the render functions take. renderShadowMaps fits a view to each light and draws it
 * through renderDepthOnly, leaving the matrices for later lookup in the light's LightShadowImage.
 * The passes set the device's matrices first and then have the shader read them from the device,
 * and each brackets its state changes with pushState and popState. Shaders are cached per context
 * in a table that a mutex guards.
 */
#include "Base/GL/StageSurface.h"

#include "Base/ArticulatedModel.h"
#include "Base/GL/StageArgs.h"
#include "Base/GL/StageFramebuffer.h"
#include "Base/GL/StageGBuffer.h"
#include "Base/GL/StageRenderDevice.h"
#include "Base/GL/StageShader.h"
#include "Base/GL/StageShadowMaps.h"
#include "Base/GL/StageTexture.h"
#include "Base/Light.h"
#include "Base/Projection.h"
#include "Base/Scene.h"
#include "Base/UniversalMaterial.h"
#include "Base/VisibleEntity.h"

#include <QOpenGLContext>
#include <QOpenGLFunctions_2_1>

#include <algorithm>
#include <cmath>
#include <array>
#include <tuple>
#include <iostream>
#include <map>
#include <mutex>
#include <vector>

namespace G3D {

namespace {

// The part's frame in model space: its own frame after its parents'.
CoordinateFrame partFrame(const ArticulatedModel::Part* part) {
    // Each parent's frame is multiplied on the left, so a part P under Q gives Q * P and a point
    // goes through P first. The limit of 1024 steps ends the walk even if the parent links form a
    // loop.
    CoordinateFrame frame;
    for (int depth = 0; part && depth < 1024; part = part->parent, ++depth)
        frame = part->cframe * frame;
    return frame;
}

// Splits the interleaved vertices into three tightly packed arrays, each in a buffer of its own,
// so that a pass can bind positions alone. Null when there are no vertices or when a buffer or
// array cannot be made; a partly filled result is never returned.
std::shared_ptr<UniversalSurface::GPUGeometry> upload(const ArticulatedModel::Geometry& geometry) {
    const int n = geometry.vertexArray.size();
    if (n <= 0)
        return nullptr;
    std::vector<Vector3> positions(static_cast<size_t>(n));
    std::vector<Vector3> normals(static_cast<size_t>(n));
    std::vector<Vector2> texCoords(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        positions[size_t(i)] = geometry.vertexArray[size_t(i)].position;
        normals[size_t(i)] = geometry.vertexArray[size_t(i)].normal;
        texCoords[size_t(i)] = geometry.vertexArray[size_t(i)].texCoord0;
    }
    auto gpu = std::make_shared<UniversalSurface::GPUGeometry>();
    gpu->positionBuffer = VertexBuffer::create(positions.size() * sizeof(Vector3), VertexBuffer::WRITE_ONCE);
    gpu->normalBuffer = VertexBuffer::create(normals.size() * sizeof(Vector3), VertexBuffer::WRITE_ONCE);
    gpu->texCoordBuffer = VertexBuffer::create(texCoords.size() * sizeof(Vector2), VertexBuffer::WRITE_ONCE);
    if (!gpu->positionBuffer || !gpu->normalBuffer || !gpu->texCoordBuffer)
        return nullptr;
    gpu->positions = AttributeArray(positions.data(), n, gpu->positionBuffer);
    gpu->normals = AttributeArray(normals.data(), n, gpu->normalBuffer);
    gpu->texCoords = AttributeArray(texCoords.data(), n, gpu->texCoordBuffer);
    if (!gpu->positions.valid() || !gpu->normals.valid() || !gpu->texCoords.valid())
        return nullptr;
    return gpu;
}

// Edges of the triangles welded by position: kept when only one triangle
// has them or their triangles' planes differ.
std::vector<unsigned> featureEdges(const ArticulatedModel::Geometry& geometry, const std::vector<unsigned>& indices) {
    using Key = std::array<float, 6>;
    // a and b are vertex indices as the first triangle with this edge had them; normals holds one
    // entry for each triangle that shares it.
    struct Edge {
        unsigned a, b;
        std::vector<Vector3> normals;
    };
    // Keyed by the coordinates of both ends, not by index: vertices duplicated for different
    // normals or texture coordinates still count as one point. The match is exact, so ends that
    // differ in the last bit stay separate edges.
    std::map<Key, Edge> edges;
    auto position = [&](unsigned i) { return geometry.vertexArray[i].position; };
    for (size_t t = 0; t + 2 < indices.size(); t += 3) {
        const unsigned v[3] = {indices[t], indices[t + 1], indices[t + 2]};
        // The plane's normal comes from the corner positions, as the stored vertex normals may be
        // smoothed across an edge. The indices must already lie inside the vertex array;
        // getSurfaces filters them beforehand.
        const Vector3 n = (position(v[1]) - position(v[0])).cross(position(v[2]) - position(v[0])).direction();
        for (int e = 0; e < 3; ++e) {
            unsigned a = v[e], b = v[(e + 1) % 3];
            Vector3 pa = position(a), pb = position(b);
            // Two neighbouring triangles usually run along their common edge in opposite
            // directions. Putting the smaller end first, by x, then y, then z, gives both the same
            // key.
            if (std::tie(pb.x, pb.y, pb.z) < std::tie(pa.x, pa.y, pa.z)) {
                std::swap(a, b);
                std::swap(pa, pb);
            }
            // try_emplace leaves an existing edge as it is, so only the normal is added for the
            // second and later triangles.
            Edge& edge = edges.try_emplace(Key{pa.x, pa.y, pa.z, pb.x, pb.y, pb.z}, Edge{a, b, {}}).first->second;
            edge.normals.push_back(n);
        }
    }
    std::vector<unsigned> lines;
    for (const auto& [key, edge] : edges) {
        // An edge with a single triangle is an open border and is kept whatever its normal.
        bool feature = edge.normals.size() < 2;
        // Each normal is compared with the first; a dot product below 0.9999 means more than about
        // 0.8 degrees between them. On a cube the two triangles of a face give 1 across their
        // diagonal, which is dropped, while two faces give 0 at their shared edge, which is kept.
        for (size_t i = 1; i < edge.normals.size() && !feature; ++i)
            feature = edge.normals[i].dot(edge.normals[0]) < 0.9999f;
        if (feature)
            lines.insert(lines.end(), {edge.a, edge.b});
    }
    return lines;
}

} // namespace

UniversalSurface::UniversalSurface(const std::string& name, const Matrix4& objectToWorld,
                                   const std::shared_ptr<UniversalMaterial>& material,
                                   const std::shared_ptr<GPUGeometry>& geometry, unsigned primitive,
                                   const IndexStream& indices, const AABox& bounds, const IndexStream& edges)
    : m_name(name), m_objectToWorld(objectToWorld), m_material(material), m_geometry(geometry), m_primitive(primitive),
      m_indices(indices), m_edges(edges), m_bounds(bounds) {}

// One flat colour to stand for the material: the constant times the texture's mean, channel by
// channel, without alpha. A constant of 0.5 with a mean of 0.4 gives 0.2. White when there is no
// material.
Color3 UniversalSurface::materialColor() const {
    if (!m_material)
        return Color3::white();
    const UniversalMaterial::Specification& m = m_material->materialSpecification();
    const Color4& c = m.lambertianConstant;
    Color3 colour(c.r, c.g, c.b);
    if (m.lambertianTexture) {
        const Color4& mean = m.lambertianTexture->meanColor();
        colour = Color3(colour.r * mean.r, colour.g * mean.g, colour.b * mean.b);
    }
    return colour;
}

// Appends to the array and leaves what is already in it. The buffers are made here, so a context
// must be current; without one nothing is added.
void Surface::getSurfaces(const Scene& scene, Array<std::shared_ptr<Surface>>& surfaces) {
    if (!gl2Functions())
        return;
    // Meshes that share a geometry within this call share its vertex buffers. The map lasts for
    // this call only, so a further call uploads again.
    std::map<const ArticulatedModel::Geometry*, std::shared_ptr<UniversalSurface::GPUGeometry>> uploaded;
    for (const auto& entity : scene.entities()) {
        auto visible = std::dynamic_pointer_cast<VisibleEntity>(entity);
        if (!visible || !visible->visible())
            continue;
        auto model = std::dynamic_pointer_cast<ArticulatedModel>(visible->model());
        if (!model)
            continue;
        for (const auto& mesh : model->meshArray()) {
            if (!mesh->geometry || mesh->primitive != ArticulatedModel::PrimitiveTriangles)
                continue;
            const ArticulatedModel::Geometry& geometry = *mesh->geometry;
            const int vertexCount = geometry.vertexArray.size();
            // Only whole triangles of indices inside the vertex array are drawn.
            std::vector<unsigned> indices;
            indices.reserve(size_t(mesh->indexArray.size()));
            // The bound t + 2 drops one or two leftover indices at the end: with 8 indices, t
            // takes 0 and 3, and the last two are ignored.
            for (int t = 0; t + 2 < mesh->indexArray.size(); t += 3) {
                const int a = mesh->indexArray[size_t(t)];
                const int b = mesh->indexArray[size_t(t + 1)];
                const int c = mesh->indexArray[size_t(t + 2)];
                // One bad index drops its whole triangle; removing just the index would shift the
                // grouping of all that follow. The check is made on the signed values, before the
                // cast would turn a negative one into a large number.
                if (a < 0 || b < 0 || c < 0 || a >= vertexCount || b >= vertexCount || c >= vertexCount)
                    continue;
                indices.insert(indices.end(), {unsigned(a), unsigned(b), unsigned(c)});
            }
            if (indices.empty())
                continue;
            auto& gpu = uploaded[&geometry];
            if (!gpu)
                gpu = upload(geometry);
            if (!gpu)
                continue;
            // Index buffers are made per mesh, since meshes over the same geometry may use
            // different triangles of it.
            auto indexBuffer = VertexBuffer::create(indices.size() * sizeof(unsigned), VertexBuffer::WRITE_ONCE);
            IndexStream stream(indices.data(), int(indices.size()), indexBuffer);
            if (!stream.valid())
                continue;
            const std::vector<unsigned> edgeList = featureEdges(geometry, indices);
            // Stays an empty stream when the mesh has no feature edges, as on a closed surface
            // that is flat across every edge it shares.
            IndexStream edges;
            if (!edgeList.empty())
                edges = IndexStream(edgeList.data(), int(edgeList.size()),
                                    VertexBuffer::create(edgeList.size() * sizeof(unsigned), VertexBuffer::WRITE_ONCE));
            // An empty stored box is replaced by one around the vertices that the kept triangles
            // use, so vertices that are not drawn do not widen it.
            AABox bounds = mesh->boundingBox;
            if (bounds.isEmpty())
                for (unsigned i : indices)
                    bounds.merge(geometry.vertexArray[i].position);
            // The part's frame is applied before the entity's matrix, so the surface's object
            // space is that of the part, and its positions and bounds are used as stored.
            surfaces.append(
                std::make_shared<UniversalSurface>(entity->name(),
                                                   entity->objectToWorldMatrix() * Matrix4(partFrame(mesh->logicalPart)),
                                                   mesh->material, gpu, GL_TRIANGLES, stream, bounds, edges));
        }
    }
}

// Orders by the distance of each box centre along the look vector. Looking along (0, 0, -1),
// centres at z = -2 and z = -5 get the keys 2 and 5, so the first is drawn first. The eye's
// position is not needed, as it would shift every key by the same amount. Large or overlapping
// surfaces are ordered by their centres alone.
void Surface::sortFrontToBack(Array<std::shared_ptr<Surface>>& surfaces, const Vector3& wsLookVector) {
    std::vector<std::pair<float, std::shared_ptr<Surface>>> keyed;
    keyed.reserve(size_t(surfaces.size()));
    for (const auto& s : surfaces) {
        const AABox b = s->objectSpaceBounds();
        // A surface with empty bounds is placed by its object-space origin.
        const Vector3 centre = b.isEmpty() ? Vector3() : (b.low() + b.high()) * 0.5f;
        keyed.emplace_back(s->objectToWorldMatrix().transformPoint(centre).dot(wsLookVector), s);
    }
    // Stable, so surfaces with equal keys keep their order and do not swap from one frame to the
    // next.
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (size_t i = 0; i < keyed.size(); ++i)
        surfaces[i] = keyed[i].second;
}

namespace {

// Shaders of the two surface passes, found once per context (programs
// belong to the context that compiled them); a missing one is looked up
// and reported once per context. A context's entries go with it, so a new
// context made at the same address starts afresh. Each context is used by
// one thread at a time; the table is shared by all.
std::shared_ptr<Shader> surfaceShader(const char* pattern) {
    using Key = std::pair<const QOpenGLContext*, std::string>;
    static std::map<Key, std::shared_ptr<Shader>> shaders;
    static std::mutex mutex;
    const std::lock_guard<std::mutex> lock(mutex);
    QOpenGLContext* context = QOpenGLContext::currentContext();
    const Key key(context, pattern);
    auto it = shaders.find(key);
    if (it == shaders.end()) {
        // Tested before the new entry goes in, so that the cleanup below is connected once per
        // context and not once per shader.
        const bool firstOfContext =
            std::none_of(shaders.begin(), shaders.end(), [&](const auto& e) { return e.first.first == context; });
        if (firstOfContext && context)
            QObject::connect(context, &QOpenGLContext::aboutToBeDestroyed, [context]() {
                // The handler runs later, when the lock taken above is long released, so it takes
                // its own. The mutex and the table are static and need no capture.
                const std::lock_guard<std::mutex> lock(mutex);
                std::erase_if(shaders, [context](const auto& e) { return e.first.first == context; });
            });
        // A null result is stored as well, which is what keeps a missing shader from being
        // searched for again.
        it = shaders.emplace(key, Shader::getShaderFromPattern(pattern, true)).first;
    }
    return it->second;
}

} // namespace

// Maps roughness to an exponent by 2 / r^2 - 2: 0.5 gives 6. The floor of 0.03 avoids a division
// by zero, and the clamp bounds both ends: roughness 1 would give 0 and becomes 1, and 0.03 would
// give about 2220 and becomes 2048.
float blinnPhongExponent(float roughness) {
    const float r = std::max(roughness, 0.03f);
    return std::clamp(2.0f / (r * r) - 2.0f, 1.0f, 2048.0f);
}

// Draws positions only, with the target, projection and camera that the caller has set. The
// unnamed parameters have no effect, so textures do not cut holes in what is drawn.
void Surface::renderDepthOnly(RenderDevice* rd, const Array<std::shared_ptr<Surface>>& surfaces, int cull, bool,
                              const std::shared_ptr<Texture>&, float) {
    QOpenGLFunctions_2_1* gl = rd ? rd->gl() : nullptr;
    std::shared_ptr<Shader> shader = surfaceShader("unlit2.*");
    if (!gl || !shader)
        return;
    Args pass;
    pass.setMacro("HAS_TEXTURE", 0);
    rd->pushState();
    // Has to come after pushState, so that popState brings the caller's colour mask back.
    gl->glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    rd->setDepthWrite(true);
    rd->setDepthTest(RenderDevice::DEPTH_LEQUAL);
    rd->setCullFace(RenderDevice::CullFace(cull));
    // All surfaces use this one variant, so it is bound once outside the loop. If it fails, the
    // drawing is skipped but the state is still popped.
    if (shader->compileAndBindProgram(pass, true)) {
        rd->beginIndexedPrimitives();
        for (const auto& surface : surfaces) {
            auto u = std::dynamic_pointer_cast<UniversalSurface>(surface);
            if (!u)
                continue;
            // Must come before bindStandardArgs, which reads the matrix from the device.
            rd->setObjectToWorldMatrix(u->objectToWorldMatrix());
            // Carries the vertex stream only; the program was already chosen by the macros of
            // pass.
            Args args;
            args.setAttributeArray("positions", u->positions());
            shader->bindStandardArgs(rd);
            shader->bindStreamArgs(args);
            rd->sendIndices(u->primitive(), u->indices());
            shader->unbindStreamArgs(args);
        }
        rd->endIndexedPrimitives();
        gl->glUseProgram(0);
    }
    rd->popState();
}

// Each surface is drawn with the program variant that fits its material's images. Nothing is
// cleared here, so depth already in the target still hides what lies behind it, and face culling
// stays as the caller set it.
void Surface::renderIntoGBuffer(RenderDevice* rd, const Array<std::shared_ptr<Surface>>& surfaces,
                                const std::shared_ptr<GBuffer>& gbuffer, const CoordinateFrame&, bool, float gamma) {
    QOpenGLFunctions_2_1* gl = rd ? rd->gl() : nullptr;
    std::shared_ptr<Shader> shader = surfaceShader("gbuffer.*");
    if (!gl || !shader || !gbuffer)
        return;
    // The G-buffer's own declarations go into the preamble, so the shader's outputs match its
    // layout and a different layout gets a different program.
    Args pass;
    pass.preambleText() = gbuffer->writeDeclarations();
    rd->pushState(gbuffer->framebuffer());
    rd->setDepthWrite(true);
    // With less-or-equal, a surface drawn at exactly the depth already stored still passes.
    rd->setDepthTest(RenderDevice::DEPTH_LEQUAL);
    // The targets hold data for shading, so a nearer surface has to replace the stored values, not
    // mix with them.
    rd->setBlendFunc(RenderDevice::BLEND_ONE, RenderDevice::BLEND_ZERO);
    // A first test with the declarations alone: if even this does not build, no surface is tried.
    // The loop then binds a variant for each surface.
    if (shader->compileAndBindProgram(pass, true)) {
        rd->beginIndexedPrimitives();
        for (const auto& surface : surfaces) {
            auto u = std::dynamic_pointer_cast<UniversalSurface>(surface);
            if (!u)
                continue;
            rd->setObjectToWorldMatrix(u->objectToWorldMatrix());
            Args args;
            args.preambleText() = pass.preambleText();
            Color3 colour = Color3::white();
            float specular = 0.0f;
            float exponent = 1.0f;
            float reflect = 0.0f;
            // Set to 0 first, so that the macros are defined for a surface without a material too.
            for (const char* macro : {"HAS_LAMBERTIAN_MAP", "HAS_GLOSSY_MAP", "HAS_NORMAL_MAP"})
                args.setMacro(macro, 0);
            if (const auto& material = u->material()) {
                const UniversalMaterial::Specification& m = material->materialSpecification();
                colour = Color3(m.lambertianConstant.r, m.lambertianConstant.g, m.lambertianConstant.b);
                specular = m.specularAmount;
                exponent = blinnPhongExponent(m.specularRoughness);
                reflect = std::clamp(m.reflectionAmount, 0.0f, 1.0f);
                // Each image present picks its own variant of the program.
                args.setMacro("HAS_LAMBERTIAN_MAP", m.lambertianTexture ? 1 : 0);
                args.setMacro("HAS_GLOSSY_MAP", m.glossyTexture ? 1 : 0);
                // A normal map with an amount of 0 would change nothing, so the cheaper variant
                // without it is used. The condition has to match the one that sets the normalMap
                // uniform below.
                args.setMacro("HAS_NORMAL_MAP", m.normalMapTexture && m.normalAmount != 0.0f ? 1 : 0);
                if (m.lambertianTexture)
                    args.setUniform("lambertianMap", m.lambertianTexture);
                if (m.glossyTexture)
                    args.setUniform("glossyMap", m.glossyTexture);
                if (m.normalMapTexture && m.normalAmount != 0.0f) {
                    args.setUniform("normalMap", m.normalMapTexture);
                    args.setUniform("normalAmount", m.normalAmount);
                }
            }
            // The variant must be bound before the bind calls below, as they look up locations in
            // it. A surface whose variant fails is left out and the others are still drawn.
            if (!shader->compileAndBindProgram(args, true))
                continue;
            args.setUniform("color", colour);
            args.setUniform("specular", Vector3(specular, specular, specular));
            args.setUniform("specularExponent", exponent);
            args.setUniform("reflectAmount", reflect);
            args.setUniform("gamma", gamma);
            args.setAttributeArray("vertex", u->positions());
            args.setAttributeArray("normal", u->normals());
            args.setAttributeArray("texCoord", u->texCoords());
            shader->bindStandardArgs(rd);
            shader->bindUniformArgs(args);
            shader->bindStreamArgs(args);
            rd->sendIndices(u->primitive(), u->indices());
            shader->unbindStreamArgs(args);
        }
        rd->endIndexedPrimitives();
        gl->glUseProgram(0);
    }
    rd->popState();
}

namespace {

// Pushes the stored depth back by about a texel's slope, so a lit surface
// does not shadow itself.
void drawShadowDepth(RenderDevice* rd, const Array<std::shared_ptr<Surface>>& surfaces) {
    // The offset is not switched off here; the popState of the calling function does that, so this
    // must run between a push and a pop. renderDepthOnly leaves the offset as it finds it.
    rd->gl()->glEnable(GL_POLYGON_OFFSET_FILL);
    // The first number scales with the polygon's depth slope and the second is a constant count of
    // smallest depth steps, which also covers polygons that face the light squarely and have no
    // slope.
    rd->gl()->glPolygonOffset(2.0f, 4.0f);
    Surface::renderDepthOnly(rd, surfaces, RenderDevice::CULL_NONE);
}

// The six 90-degree views from a point light, each into its part of the
// image: face f at column f % 3 and row f / 3 from the image's bottom. They
// reach from the light's near shadow clip to just beyond the farthest
// corner of what can cast a shadow (within its far clip).
void renderCubeShadow(RenderDevice* rd, const Light& light, LightShadowImage& image, int size,
                      const std::vector<Vector3>& corners, const Array<std::shared_ptr<Surface>>& surfaces) {
    // Corners are in world space. The distance is taken straight from the light, so it is no less
    // than the depth of that corner in any of the six views.
    const Vector3 P = light.frame().translation;
    float farthest = 1e-3f;
    for (const Vector3& corner : corners)
        farthest = std::max(farthest, (corner - P).length());
    // The light gives its clip planes as negative z values, so the signs are turned to get
    // distances. The far one is kept just beyond the near one, which std::clamp below needs for
    // its limits.
    const float userNear = std::max(-light.nearPlaneZLimit(), 1e-4f);
    const float userFar = std::max(-light.farPlaneZLimit(), userNear * 1.001f);
    // With the farthest corner at 10 and clip distances of 0.1 and 100 the far plane lies at
    // 10.101, so depth precision is not spent on empty space beyond the scene.
    const float farPlane = std::clamp(farthest * 1.01f + 1e-3f, userNear * 1.001f, userFar);
    const float nearPlane = std::min(userNear, farPlane / 1.001f);
    Projection p;
    p.setNearPlaneZ(-nearPlane);
    p.setFarPlaneZ(-farPlane);
    // A quarter turn in radians over a square, so neighbouring faces meet at their borders without
    // a gap.
    p.setFieldOfView(1.57079633f, Projection::HORIZONTAL);
    const Matrix4 projection = p.getProjectUnitMatrix(Rect2D::xywh(0, 0, 1, 1));
    // Maps -1 to 0 and 1 to 1 on all three axes. The offsets sit in the w column, so the result is
    // right after the division by w.
    const Matrix4 toUnit(0.5f, 0, 0, 0.5f, 0, 0.5f, 0, 0.5f, 0, 0, 0.5f, 0.5f, 0, 0, 0, 1);
    const Vector3 axes[6] = {Vector3(1, 0, 0), Vector3(-1, 0, 0), Vector3(0, 1, 0),
                             Vector3(0, -1, 0), Vector3(0, 0, 1), Vector3(0, 0, -1)};
    rd->pushState(image.framebuffer);
    // Depth writing must be on before the clear, because glClear leaves the depth buffer alone
    // while it is masked.
    rd->setDepthWrite(true);
    // Cleared once, before the loop: glClear ignores the viewport, so clearing for each face would
    // wipe the faces already drawn.
    rd->clear(false, true, false);
    rd->setProjectionMatrix(projection);
    for (int f = 0; f < 6; ++f) {
        CoordinateFrame view(P);
        // The up vector must not be parallel to the view direction, so the two views along y use z
        // as up.
        view.lookAt(P + axes[f], std::fabs(axes[f].y) > 0.5f ? Vector3::unitZ() : Vector3::unitY());
        const int column = f % 3, row = f / 3;
        // Shrinks the unit square to a third by a half and moves it to the face's place. For f =
        // 5, column 2 and row 1, the centre (0.5, 0.5) lands at about (0.833, 0.75).
        const Matrix4 tile(1.0f / 3.0f, 0, 0, float(column) / 3.0f, 0, 0.5f, 0, float(row) * 0.5f, 0, 0, 1, 0, 0, 0, 0,
                           1);
        // Read from right to left: world to the face's camera, to clip space, to 0..1, to the
        // face's part of the image. It must use the same view and projection that the face is
        // drawn with, or lookups miss their depth.
        image.faceToShadow[f] = tile * toUnit * projection * Matrix4(view.inverse());
        rd->setCameraToWorldMatrix(view);
        // Set directly in GL, counted from the bottom as the texture rows are. With a size of 256,
        // face 5 starts at (512, 256).
        rd->gl()->glViewport(column * size, row * size, size, size);
        drawShadowDepth(rd, surfaces);
    }
    image.worldToShadow = image.faceToShadow[0];
    rd->popState();
}

} // namespace

// Renders one light after another, reusing the image kept for each light. Lights that cast no
// drawn shadow, or whose image cannot be made, are skipped and the rest go on.
void Surface::renderShadowMaps(RenderDevice* rd, const Array<std::shared_ptr<Light>>& lights,
                               const Array<std::shared_ptr<Surface>>& surfaces) {
    QOpenGLFunctions_2_1* gl = rd ? rd->gl() : nullptr;
    if (!gl)
        return;
    // The world-space corners of everything that can cast a shadow.
    std::vector<Vector3> corners;
    // Takes the same surfaces that renderDepthOnly draws, so the views are fitted to what is
    // really in the image.
    for (const auto& surface : surfaces) {
        if (!std::dynamic_pointer_cast<UniversalSurface>(surface))
            continue;
        const AABox b = surface->objectSpaceBounds();
        if (b.isEmpty())
            continue;
        const Matrix4 toWorld = surface->objectToWorldMatrix();
        // The low three bits of c choose high or low for x, y and z: c = 5 is high x, low y, high
        // z. All eight corners are needed because a rotated box can reach farthest at any of them.
        for (int c = 0; c < 8; ++c)
            corners.push_back(toWorld.transformPoint(Vector3(
                (c & 1) ? b.high().x : b.low().x, (c & 2) ? b.high().y : b.low().y, (c & 4) ? b.high().z : b.low().z)));
    }
    GLint largest = 4096;
    gl->glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
    for (const auto& light : lights) {
        if (!light || !castsDrawnShadow(*light))
            continue;
        const int asked = light->shadowMap() ? light->shadowMap()->depthTextureWidth() : light->shadowMapSize();
        // A cube face may take at most a third of the largest image: with a limit of 4096 that is
        // 1365, so asking for 2048 gives an image of 4095 by 2730.
        const bool cube = light->type() == Light::POINT;
        // A point light's six faces lie three abreast in one image.
        const int size = std::clamp(asked, 16, cube ? std::max(16, std::min(4096, int(largest)) / 3) : 4096);
        LightShadowImage* image = makeShadowImage(light, size);
        if (!image)
            continue;
        if (cube) {
            renderCubeShadow(rd, *light, *image, size, corners, surfaces);
            continue;
        }
        CoordinateFrame view = light->frame();
        // The bounds in the light's space: depth runs along -z.
        float x0 = 1e30f, x1 = -1e30f, y0 = 1e30f, y1 = -1e30f, z0 = 1e30f, z1 = -1e30f;
        for (const Vector3& corner : corners) {
            const Vector3 p = view.pointToObjectSpace(corner);
            x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
            y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
            z0 = std::min(z0, p.z), z1 = std::max(z1, p.z);
        }
        Matrix4 projection;
        // Without corners the bounds are still inside out, so a fixed small box stands in. The
        // image is cleared all the same, which removes the depths of an earlier call.
        if (corners.empty()) {
            projection = Matrix4::orthogonalProjection(-1, 1, -1, 1, 0.1f, 1.0f, 1.0f);
        } else if (light->type() == Light::SPOT) {
            // The cone from just before the nearest surface to beyond the
            // farthest, inside the light's own shadow clip planes.
            const float userNear = std::max(-light->nearPlaneZLimit(), 1e-4f);
            const float userFar = std::max(-light->farPlaneZLimit(), userNear * 1.001f);
            // z0 is the most negative z and so the farthest. With surfaces from z = -2 to z = -10
            // and clip distances of 0.1 and 100, farthest becomes 10.101 and nearest 1.98.
            const float farthest = std::clamp(std::max(-z0, 1e-3f) * 1.01f + 1e-3f, userNear * 1.001f, userFar);
            // If a corner lies level with the light or behind it, z1 is 0 or more and the light's
            // own near distance is used.
            const float nearest = std::clamp(-z1 > 0.0f ? -z1 * 0.99f : 0.0f, userNear, farthest / 1.001f);
            Projection p;
            // The near plane is held to at least a ten-thousandth of the far distance, since a
            // smaller ratio would use up nearly all depth precision close to the light.
            p.setNearPlaneZ(-std::max(nearest, farthest * 1e-4f));
            p.setFarPlaneZ(-farthest);
            // The half angle is capped at 1.55, about 88.8 degrees, because a perspective view has
            // to stay below 180 degrees in full.
            p.setFieldOfView(2.0f * std::min(light->spotHalfAngle(), 1.55f), Projection::HORIZONTAL);
            projection = p.getProjectUnitMatrix(Rect2D::xywh(0, 0, 1, 1));
        } else {
            // Parallel light: a box around the surfaces, seen from beyond them.
            const float margin = std::max({x1 - x0, y1 - y0, z1 - z0, 1e-3f}) * 0.01f;
            // Distances are the negated z values, so z1 gives the near side and z0 the far one.
            // For bounds of x 0 to 10, y 0 to 4 and z -12 to -2 the margin is 0.1 and the depth
            // runs from 1.9 to 12.1. The margin also gives a perfectly flat scene some thickness.
            projection = Matrix4::orthogonalProjection(x0 - margin, x1 + margin, y0 - margin, y1 + margin, -z1 - margin,
                                                       -z0 + margin, 1.0f);
        }
        const Matrix4 toUnit(0.5f, 0, 0, 0.5f, 0, 0.5f, 0, 0.5f, 0, 0, 0.5f, 0.5f, 0, 0, 0, 1);
        image->worldToShadow = toUnit * projection * Matrix4(view.inverse());
        // Binds the image and sets the viewport to its bounds. The matrices are set after this
        // push, so the pop gives the caller's back before the next light.
        rd->pushState(image->framebuffer);
        rd->setProjectionMatrix(projection);
        rd->setCameraToWorldMatrix(view);
        rd->setDepthWrite(true);
        rd->clear(false, true, false);
        drawShadowDepth(rd, surfaces);
        rd->popState();
    }
}

} // namespace G3D
