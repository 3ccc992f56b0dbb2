/*
 * Draws one layer, or a mask layer paired with a drawing layer, as textured quads in canvas
 * coordinates. Both draw methods create the GL objects on demand through initGL, put their
 * shader's macros and uniforms into an Args and hand over to drawTiles. There the tiles that meet
 * the wanted area are packed into a pixel-unpack buffer in key order, then copied one by one into
 * a scratch texture and drawn, so key and buffer offset advance together. Textures, buffers and
 * the position array are reused from draw to draw, and a current GL context is needed.
 */
#include "Viewport/DrawGLLayer.h"

#include "Base/GL/Args.h"
#include "Base/GL/GLFunctions.h"
#include "Base/GL/RenderDevice.h"
#include "Base/GL/Shader.h"
#include "Base/Vector4.h"
#include "Core/Layer.h"
#include "Core/Log.h"

#include <QOpenGLFunctions_3_3_Core>

#include <cmath>
#include <cstring>
#include <set>

namespace {

const char* const kTransformedShader = "unlitTransformed.*";
const char* const kQuickMaskShader = "Canvas/quickMaskLayer.*";

// The rectangle is in canvas pixels: with 128-pixel tiles, column 2 and row 1 give x 256 to 384
// and y 128 to 256.
G3D::Rect2D layerTileRect(int key) {
    return G3D::Rect2D::xywh(float(Tile::keyX(key) * Tile::kSize), float(Tile::keyY(key) * Tile::kSize),
                             float(Tile::kSize), float(Tile::kSize));
}

// A tile that fails this test is uploaded as zeros. The size test matters because fillBuffer
// copies kBytes from pixels whatever size the tile reports.
bool usable(const std::shared_ptr<Tile>& tile) {
    return tile && tile->pixels && !tile->empty && tile->size == Tile::kSize;
}

// Fills an orphaned, mapped pixel-unpack buffer with one tile per key.
void fillBuffer(QOpenGLFunctions_3_3_Core* gl, unsigned buffer, const std::set<int>& keys, const Layer& layer) {
    // One block of kBytes per key, in the set's ascending order, which drawTiles follows again
    // when it draws. keys must not be empty, since mapping a range of length 0 is a GL error;
    // drawTiles returns early in that case.
    const size_t bytes = keys.size() * Tile::kBytes;
    gl->glBindBuffer(GL_PIXEL_UNPACK_BUFFER, buffer);
    // Null asks for new storage, so the driver need not wait for draws that still read the former
    // contents.
    gl->glBufferData(GL_PIXEL_UNPACK_BUFFER, GLsizeiptr(bytes), nullptr, GL_STREAM_DRAW);
    auto* mapped = static_cast<uint8_t*>(gl->glMapBufferRange(GL_PIXEL_UNPACK_BUFFER, 0, GLsizeiptr(bytes),
                                                              GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_RANGE_BIT));
    if (mapped) {
        size_t offset = 0;
        for (int key : keys) {
            const auto it = layer.tiles().find(key);
            // A key may come from the other layer of a pair and be absent here. Its block still
            // has to be zeroed, because new buffer storage has undefined contents.
            if (it != layer.tiles().end() && usable(it->second))
                std::memcpy(mapped + offset, it->second->pixels, Tile::kBytes);
            else
                std::memset(mapped + offset, 0, Tile::kBytes);
            offset += Tile::kBytes;
        }
        gl->glUnmapBuffer(GL_PIXEL_UNPACK_BUFFER);
    }
    // While a buffer stays bound to this target, texture uploads take their pointer argument as an
    // offset into it, so an upload from main memory would go wrong.
    gl->glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
}

} // namespace

DrawGLLayer::DrawGLLayer() {
    // Two triangles that make up the unit square. drawTiles lists a tile's corners in the same
    // order, so vertex i here belongs to vertex i there.
    const G3D::Vector2 texCoords[6] = {G3D::Vector2(0, 0), G3D::Vector2(1, 0), G3D::Vector2(1, 1),
                                       G3D::Vector2(0, 0), G3D::Vector2(1, 1), G3D::Vector2(0, 1)};
    for (int i = 0; i < 6; ++i)
        m_texCoordsData[i] = texCoords[i];
}

void DrawGLLayer::initGL() {
    QOpenGLFunctions_3_3_Core* gl = G3D::Core::glFunctions();
    // A second call returns at once. Without GL functions nothing is marked as done, so a later
    // call can try again.
    if (m_initialised || !gl)
        return;
    gl->glGenBuffers(1, &m_layerBuffer);
    gl->glGenBuffers(1, &m_drawingBuffer);
    for (unsigned* texture : {&m_layerTexture, &m_drawingTexture}) {
        gl->glGenTextures(1, texture);
        gl->glBindTexture(GL_TEXTURE_2D, *texture);
        // Storage is fixed at one tile; drawTiles later replaces only the contents.
        gl->glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, Tile::kSize, Tile::kSize, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    }
    gl->glBindTexture(GL_TEXTURE_2D, 0);
    using G3D::Core::Texture;
    m_layerTextureWrapper =
        Texture::fromGLTexture("textureMap", m_layerTexture, Texture::Dimension::DIM_2D, Texture::Format::RGBA8);
    m_drawingTextureWrapper =
        Texture::fromGLTexture("textureMapDraw", m_drawingTexture, Texture::Dimension::DIM_2D, Texture::Format::RGBA8);
    // Positions are rewritten for each tile, while the texture coordinates never change after
    // this, hence the two usage hints.
    m_positionsBuffer =
        G3D::Core::VertexBuffer::create(sizeof(m_positionsData), G3D::Core::VertexBuffer::WRITE_EVERY_FRAME);
    m_positions = G3D::Core::AttributeArray(m_positionsData, 6, m_positionsBuffer);
    m_texCoordsBuffer = G3D::Core::VertexBuffer::create(sizeof(m_texCoordsData), G3D::Core::VertexBuffer::WRITE_ONCE);
    m_texCoords = G3D::Core::AttributeArray(m_texCoordsData, 6, m_texCoordsBuffer);
    std::string errors;
    m_transformedShader = G3D::Core::Shader::fromPattern(kTransformedShader, &errors);
    m_quickMaskShader = G3D::Core::Shader::fromPattern(kQuickMaskShader, &errors);
    // A shader that did not load is logged but does not undo the set-up; the draw methods test
    // their own shader pointer. Loading is not tried again until deleteGL has cleared
    // m_initialised.
    if (!errors.empty())
        logStream() << errors;
    m_initialised = true;
}

void DrawGLLayer::deleteGL() {
    // The GL names need GL functions to be freed. The members are cleared in either case, so a
    // later initGL starts afresh.
    if (QOpenGLFunctions_3_3_Core* gl = G3D::Core::glFunctions(); gl && m_initialised) {
        const GLuint textures[2] = {m_layerTexture, m_drawingTexture};
        gl->glDeleteTextures(2, textures);
        const GLuint buffers[2] = {m_layerBuffer, m_drawingBuffer};
        gl->glDeleteBuffers(2, buffers);
    }
    m_layerTexture = m_drawingTexture = m_layerBuffer = m_drawingBuffer = 0;
    m_positions = G3D::Core::AttributeArray();
    m_texCoords = G3D::Core::AttributeArray();
    m_positionsBuffer.reset();
    m_texCoordsBuffer.reset();
    m_layerTextureWrapper.reset();
    m_drawingTextureWrapper.reset();
    m_transformedShader.reset();
    m_quickMaskShader.reset();
    m_initialised = false;
}

void DrawGLLayer::drawLayer(G3D::Core::RenderDevice* device, const std::shared_ptr<Layer>& layer,
                            const G3D::Matrix4& transform, const G3D::Rect2D& viewportArea, bool black,
                            bool bufferSampler) {
    // Written as "not greater than 0" so that a NaN opacity returns here too.
    if (!layer || !layer->worldVisible() || !(layer->worldOpacity() > 0.0f))
        return;
    initGL();
    if (!m_initialised || !m_transformedShader)
        return;
    const float opacity = layer->worldOpacity();
    G3D::Core::Args args;
    args.setUniform("color", black ? G3D::Color4(0, 0, 0, opacity) : G3D::Color4(1, 1, 1, opacity));
    args.setMacro("HAS_TEXTURE", 1);
    args.setUniform("transform", transform);

    // The corners as row vectors times the inverse; a projective transform
    // also divides by w so the area is the one the quads land in.
    const G3D::Matrix4 inverse = transform.inverse().transpose();
    G3D::Rect2D canvasArea;
    // All four corners are needed: a square turned by 45 degrees has two opposite corners on one
    // vertical line, and those two alone would give an area of width 0.
    for (const G3D::Vector2& c : {viewportArea.x0y0(), viewportArea.x1y0(), viewportArea.x0y1(), viewportArea.x1y1()}) {
        const G3D::Vector4 v = inverse * G3D::Vector4(c.x, c.y, 0.0f, 1.0f);
        // A corner mapped to infinity has w 0; dividing by 1 instead keeps the area free of
        // infinities and NaN.
        const float w = v.w != 0.0f ? v.w : 1.0f;
        canvasArea.add(G3D::Vector2(v.x / w, v.y / w));
    }
    drawTiles(device, *layer, nullptr, *m_transformedShader, args, canvasArea, bufferSampler);
}

void DrawGLLayer::drawLayerAsMask(G3D::Core::RenderDevice* device, const std::shared_ptr<Layer>& maskLayer,
                                  const std::shared_ptr<Layer>& drawLayer, bool invert, const G3D::Color3& color,
                                  float opacity, bool erase, const G3D::Rect2D& canvasArea, bool bufferSampler) {
    if (!maskLayer)
        return;
    initGL();
    if (!m_initialised || !m_quickMaskShader)
        return;
    G3D::Core::Args args;
    args.setUniform("opacity", opacity);
    args.setUniform("color", color);
    args.setMacro("INVERT", invert);
    args.setMacro("ERASE", erase);
    // HAS_DRAWLAYER must agree with the drawing layer passed to drawTiles, since its texture and
    // opacity are supplied only when there is one.
    args.setMacro("HAS_DRAWLAYER", drawLayer != nullptr);
    if (drawLayer)
        args.setUniform("textureMapDrawOpacity", drawLayer->opacity());
    drawTiles(device, *maskLayer, drawLayer.get(), *m_quickMaskShader, args, canvasArea, bufferSampler);
}

void DrawGLLayer::drawTiles(G3D::Core::RenderDevice* device, const Layer& layer, const Layer* drawingLayer,
                            G3D::Core::Shader& shader, G3D::Core::Args& args, const G3D::Rect2D& canvasArea,
                            bool bufferSampler) {
    QOpenGLFunctions_3_3_Core* gl = G3D::Core::glFunctions();
    // Tiles of the main layer count even when empty and are then drawn from a zeroed block; the
    // drawing layer adds a key only for a tile not marked empty. A key found in both layers is
    // held once, so its quad is drawn once.
    std::set<int> keys;
    for (const auto& [key, tile] : layer.tiles())
        if (layerTileRect(key).intersects(canvasArea, false))
            keys.insert(key);
    if (drawingLayer)
        for (const auto& [key, tile] : drawingLayer->tiles())
            if (tile && !tile->empty && layerTileRect(key).intersects(canvasArea, false))
                keys.insert(key);
    if (keys.empty())
        return;

    // Both buffers are filled from the same key set, so one offset serves both layers in the loop
    // below.
    if (drawingLayer)
        fillBuffer(gl, m_drawingBuffer, keys, *drawingLayer);
    fillBuffer(gl, m_layerBuffer, keys, layer);

    std::string errors;
    // The macros set by the calling method take effect here, so they must be in args before this
    // point.
    const auto program = shader.compileAndBind(args, &errors);
    if (!errors.empty())
        logStream() << errors;
    if (!program)
        return;
    const G3D::Core::Sampler sampler = bufferSampler ? G3D::Core::Sampler::buffer() : G3D::Core::Sampler::video();
    args.setAttributeArray("texCoords", m_texCoords);
    args.setUniform("textureMap", m_layerTextureWrapper, sampler);
    if (drawingLayer)
        args.setUniform("textureMapDraw", m_drawingTextureWrapper, sampler);
    int textureUnit = -1;
    program->bindStandardArgs(device, textureUnit);

    // Advances by one block per key, so the third key reads from 2 * kBytes.
    size_t offset = 0;
    for (int key : keys) {
        const float x0 = std::floor(float(Tile::keyX(key) * Tile::kSize));
        const float y0 = std::floor(float(Tile::keyY(key) * Tile::kSize));
        const float x1 = std::floor(x0 + float(Tile::kSize));
        const float y1 = std::floor(y0 + float(Tile::kSize));
        m_positionsData[0] = G3D::Vector3(x0, y0, 0);
        m_positionsData[1] = G3D::Vector3(x1, y0, 0);
        m_positionsData[2] = G3D::Vector3(x1, y1, 0);
        m_positionsData[3] = G3D::Vector3(x0, y0, 0);
        m_positionsData[4] = G3D::Vector3(x1, y1, 0);
        m_positionsData[5] = G3D::Vector3(x0, y1, 0);
        // With an unpack buffer bound, GL takes this pointer as a byte offset into the buffer.
        const void* bufferOffset = reinterpret_cast<const void*>(offset);
        // The scratch texture is overwritten for each tile, so every upload has to sit between the
        // previous tile's draw and its own.
        gl->glBindBuffer(GL_PIXEL_UNPACK_BUFFER, m_layerBuffer);
        gl->glBindTexture(GL_TEXTURE_2D, m_layerTexture);
        gl->glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, Tile::kSize, Tile::kSize, GL_RGBA, GL_UNSIGNED_BYTE, bufferOffset);
        if (drawingLayer) {
            gl->glBindBuffer(GL_PIXEL_UNPACK_BUFFER, m_drawingBuffer);
            gl->glBindTexture(GL_TEXTURE_2D, m_drawingTexture);
            gl->glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, Tile::kSize, Tile::kSize, GL_RGBA, GL_UNSIGNED_BYTE,
                                bufferOffset);
        }
        gl->glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
        // The one vertex buffer is refilled for each quad, and the array is handed to args again
        // before the draw.
        m_positions.update(m_positionsData, 6);
        args.setAttributeArray("positions", m_positions);
        program->drawArrays(args, textureUnit, GL_TRIANGLES, 0, 6);
        offset += Tile::kBytes;
    }
    gl->glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
    gl->glBindTexture(GL_TEXTURE_2D, 0);
    gl->glUseProgram(0);
}
