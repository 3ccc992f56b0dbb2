#pragma once
// What the stage renderer draws: surfaces collected from an engine scene.
// A UniversalSurface is one mesh of an articulated model shown by a visible
// entity: its object-to-world matrix (the entity's whole placement, scale
// included, times the part's frames), its name
// (the owning entity's), its material and its GPU geometry (positions,
// normals, indices) on the OpenGL 2.1 context that was current when it was
// collected. Surfaces of one collection that draw the same geometry share
// its vertex buffers.

#include "Base/AABox.h"
#include "Base/Array.h"
#include "Base/Color3.h"
#include "Base/CoordinateFrame.h"
#include "Base/Matrix4.h"
#include "Base/GL/StageVertexBuffer.h"

#include <memory>
#include <string>

namespace G3D {

class Camera;
class GBuffer;
class Light;
class RenderDevice;
class Scene;
class Shader;
class Texture;
class UniversalMaterial;

// The Blinn-Phong exponent of a material's specular roughness: the usual
// match of a microfacet roughness r, 2 / r^2 - 2, kept within 1 to 2048
// (r below 0.03 counts as 0.03), so roughness 1 spreads the highlight over
// the lit side and 0.1 gives a tight spot.
float blinnPhongExponent(float roughness);

class Surface {
public:
    virtual ~Surface() = default;
    virtual std::string name() const = 0;
    // Object space to world space, with the owning entity's scale and shear.
    virtual Matrix4 objectToWorldMatrix() const = 0;
    // The object-space bounds.
    virtual AABox objectSpaceBounds() const = 0;

    // Appends a UniversalSurface for every mesh of every visible entity of
    // the scene showing an articulated model. Nothing without a current 2.1
    // context; a model without triangles gives no surface.
    static void getSurfaces(const Scene& scene, Array<std::shared_ptr<Surface>>& surfaces);

    // Orders the surfaces by the distance of their bounds' centres along
    // the view direction, nearest first (stable for equal distances).
    static void sortFrontToBack(Array<std::shared_ptr<Surface>>& surfaces, const Vector3& wsLookVector);

    // Depth only (colour writes off) of the universal surfaces, with the
    // face culling given (RenderDevice::CullFace); the trailing arguments
    // are unused.
    static void renderDepthOnly(RenderDevice* rd, const Array<std::shared_ptr<Surface>>& surfaces, int cull,
                                bool unused1 = false, const std::shared_ptr<Texture>& unused2 = nullptr,
                                float unused3 = 0.0f);
    // Fills the G-buffer's fields from the universal surfaces under the
    // device's current camera and projection; material colours are taken
    // as gamma-encoded and decoded with the gamma given. A material's
    // images reach the fields through the vertices' texture coordinates:
    // the Lambertian image multiplies its constant, the glossy image the
    // specular amount, and the normal map (tangent space, scaled in x and y
    // by the normal amount) bends the normal. The specular field holds the
    // specular colour and the Blinn-Phong exponent of the roughness, the
    // coverage field's second channel the reflect amount. Nothing when the
    // "gbuffer.*" shader is missing (its name goes to the log once).
    static void renderIntoGBuffer(RenderDevice* rd, const Array<std::shared_ptr<Surface>>& surfaces,
                                  const std::shared_ptr<GBuffer>& gbuffer, const CoordinateFrame& previousCameraFrame,
                                  bool unused, float gamma);
    // Depth images of the surfaces from each light that casts a shadow
    // (see StageShadowMaps.h), at the light's shadow-map size (16 to 4096),
    // for the deferred pass; the device's state comes back as it was.
    static void renderShadowMaps(RenderDevice* rd, const Array<std::shared_ptr<Light>>& lights,
                                 const Array<std::shared_ptr<Surface>>& surfaces);
};

class UniversalSurface : public Surface {
public:
    struct GPUGeometry {
        std::shared_ptr<VertexBuffer> positionBuffer;
        std::shared_ptr<VertexBuffer> normalBuffer;
        std::shared_ptr<VertexBuffer> texCoordBuffer;
        AttributeArray positions;
        AttributeArray normals;
        AttributeArray texCoords;
    };

    UniversalSurface(const std::string& name, const Matrix4& objectToWorld,
                     const std::shared_ptr<UniversalMaterial>& material, const std::shared_ptr<GPUGeometry>& geometry,
                     unsigned primitive, const IndexStream& indices, const AABox& bounds,
                     const IndexStream& edges = IndexStream());

    std::string name() const override { return m_name; }
    Matrix4 objectToWorldMatrix() const override { return m_objectToWorld; }
    AABox objectSpaceBounds() const override { return m_bounds; }

    const std::shared_ptr<UniversalMaterial>& material() const { return m_material; }
    // The colour the material shows where no image is drawn (the fast
    // pass): the RGB of its Lambertian constant, times the mean of its
    // Lambertian image when it has one; white without a material.
    Color3 materialColor() const;
    const AttributeArray& positions() const { return m_geometry->positions; }
    const AttributeArray& normals() const { return m_geometry->normals; }
    const AttributeArray& texCoords() const { return m_geometry->texCoords; }
    // A GL primitive (GL_TRIANGLES).
    unsigned primitive() const { return m_primitive; }
    const IndexStream& indices() const { return m_indices; }
    // The model's edges as GL_LINES index pairs: the border of the mesh and
    // every edge between triangles that do not lie in one plane, so a
    // wireframe shows a quad as four lines, without its diagonal.
    const IndexStream& edges() const { return m_edges; }
    const std::shared_ptr<GPUGeometry>& gpuGeometry() const { return m_geometry; }

private:
    std::string m_name;
    Matrix4 m_objectToWorld;
    std::shared_ptr<UniversalMaterial> m_material;
    std::shared_ptr<GPUGeometry> m_geometry;
    unsigned m_primitive;
    IndexStream m_indices;
    IndexStream m_edges;
    std::shared_ptr<VertexBuffer> m_indexBuffer;
    AABox m_bounds;
};

} // namespace G3D
