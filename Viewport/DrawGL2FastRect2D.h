#pragma once
// Fills a rectangle, rotated about its centre, with a colour or a texture,
// or outlines it, on the stage render device through a shader found by name
// ("unlit2.*" by default; the stage view overlays use "invGamma.*"). The
// quad's buffers are made once and rewritten in place for every draw.

#include "Base/Array.h"
#include "Base/Color4.h"
#include "Base/GL/StageVertexBuffer.h"
#include "Base/Rect2D.h"
#include "Base/Vector2.h"
#include "Base/Vector3.h"

#include <memory>
#include <string>

namespace G3D {
class RenderDevice;
class Shader;
class Texture;
} // namespace G3D

class DrawGL2FastRect2D {
public:
    explicit DrawGL2FastRect2D(const std::string& shaderName = "unlit2.*");
    virtual ~DrawGL2FastRect2D();
    DrawGL2FastRect2D(const DrawGL2FastRect2D&) = delete;
    DrawGL2FastRect2D& operator=(const DrawGL2FastRect2D&) = delete;

    void initGL();
    void deleteGL();
    bool initialised() const { return m_initialised; }
    const std::string& shaderName() const { return m_shaderName; }

    // A null texture fills with the colour; flip turns the texture upside down.
    void drawFill(G3D::RenderDevice* device, const G3D::Rect2D& rect, const float& angle, const G3D::Color4& colour,
                  std::shared_ptr<G3D::Texture> texture, bool flip);
    void drawPoly(G3D::RenderDevice* device, const G3D::Rect2D& rect, const float& angle, const G3D::Color4& colour,
                  float width);

    // p turned by angle (radians) about c: x' = cx + cos a dx + sin a dy,
    // y' = cy - sin a dx + cos a dy. An angle of exactly 0 leaves p as it is.
    static G3D::Vector3 rotateAboutCentre(const G3D::Vector3& p, const G3D::Vector2& c, float angle);
    // The two triangles: x0y0, x1y0, x1y1, x0y0, x1y1, x0y1, or with flip
    // x0y1, x1y1, x1y0, x0y1, x1y0, x0y0; turned about the centre, z = 0.
    static void fillPositions(const G3D::Rect2D& rect, float angle, bool flip, G3D::Vector3 out[6]);
    // The outline x0y0, x1y0, x1y1, x0y1, turned about the centre.
    static void outlinePositions(const G3D::Rect2D& rect, float angle, G3D::Vector3 out[4]);

private:
    void drawPositions(G3D::RenderDevice* device, const G3D::Color4& colour,
                       const std::shared_ptr<G3D::Texture>& texture, unsigned mode, int count);

    bool m_initialised = false;
    std::string m_shaderName;
    std::unique_ptr<G3D::Array<G3D::Vector3>> m_positionData;
    std::shared_ptr<G3D::VertexBuffer> m_positionBuffer;
    std::shared_ptr<G3D::AttributeArray> m_positions;
    std::unique_ptr<G3D::Array<G3D::Vector2>> m_texCoordData;
    std::shared_ptr<G3D::VertexBuffer> m_texCoordBuffer;
    std::shared_ptr<G3D::AttributeArray> m_texCoords;
    std::shared_ptr<G3D::Shader> m_shader;
};
