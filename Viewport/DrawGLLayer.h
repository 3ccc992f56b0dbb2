#pragma once
// Draws one raster layer straight from its tiles, without the compositor:
// each 128 x 128 tile is uploaded into a reused scratch texture and drawn as
// a quad at its canvas position. drawLayer draws under a 4 x 4 transform
// (handed in transposed, as row-vector matrices are); drawLayerAsMask tints
// the canvas by the quick-mask layer, optionally with the live stroke.

#include "Base/Color3.h"
#include "Base/GL/Texture.h"
#include "Base/GL/VertexBuffer.h"
#include "Base/Matrix4.h"
#include "Base/Rect2D.h"
#include "Base/Vector2.h"
#include "Base/Vector3.h"

#include <memory>

class Layer;

namespace G3D {
namespace Core {
class Args;
class RenderDevice;
class Shader;
} // namespace Core
} // namespace G3D

class DrawGLLayer {
public:
    DrawGLLayer();
    virtual ~DrawGLLayer() = default;
    DrawGLLayer(const DrawGLLayer&) = delete;
    DrawGLLayer& operator=(const DrawGLLayer&) = delete;

    void initGL();
    void deleteGL();

    // Nothing for a layer hidden with its parents or of world opacity 0.
    // viewportArea is the canvas-space area to cover before transform.
    void drawLayer(G3D::Core::RenderDevice* device, const std::shared_ptr<Layer>& layer, const G3D::Matrix4& transform,
                   const G3D::Rect2D& viewportArea, bool black, bool bufferSampler);
    // Draws whatever the mask layer's visibility.
    void drawLayerAsMask(G3D::Core::RenderDevice* device, const std::shared_ptr<Layer>& maskLayer,
                         const std::shared_ptr<Layer>& drawLayer, bool invert, const G3D::Color3& color, float opacity,
                         bool erase, const G3D::Rect2D& canvasArea, bool bufferSampler);

private:
    void drawTiles(G3D::Core::RenderDevice* device, const Layer& layer, const Layer* drawingLayer,
                   G3D::Core::Shader& shader, G3D::Core::Args& args, const G3D::Rect2D& canvasArea, bool bufferSampler);

    bool m_initialised = false;
    unsigned m_layerTexture = 0;
    unsigned m_drawingTexture = 0;
    unsigned m_layerBuffer = 0;
    unsigned m_drawingBuffer = 0;
    std::shared_ptr<G3D::Core::VertexBuffer> m_positionsBuffer;
    G3D::Core::AttributeArray m_positions;
    std::shared_ptr<G3D::Core::VertexBuffer> m_texCoordsBuffer;
    G3D::Core::AttributeArray m_texCoords;
    std::shared_ptr<G3D::Core::Texture> m_layerTextureWrapper;
    std::shared_ptr<G3D::Core::Texture> m_drawingTextureWrapper;
    G3D::Vector3 m_positionsData[6];
    G3D::Vector2 m_texCoordsData[6];
    std::shared_ptr<G3D::Core::Shader> m_transformedShader;
    std::shared_ptr<G3D::Core::Shader> m_quickMaskShader;
};
