#pragma once
// Draws one caption, the panel's name, at a pixel position of the view, and
// answers where it was last drawn (for hit tests on the caption).

#include "Base/Color4.h"
#include "Base/Rect2D.h"
#include "Base/Vector2int.h"
#include "Core/OverlayText.h"
#include "Viewport/DrawGLTextOverlays.h"

#include <memory>
#include <string>

class DrawGLFastRect2D;
class Panel;

namespace G3D {
namespace Core {
class RenderDevice;
class Texture;
} // namespace Core
} // namespace G3D

// The cache of the caption.
class TextInfoOverlayInfoGL {
public:
    TextInfoOverlayInfoGL() = default;
    virtual ~TextInfoOverlayInfoGL();
    TextInfoOverlayInfoGL(const TextInfoOverlayInfoGL&) = delete;
    TextInfoOverlayInfoGL& operator=(const TextInfoOverlayInfoGL&) = delete;

    void genGLTextures();
    void removeGLTextures();

    std::string text;
    unsigned int texture = 0;
    G3D::Vector2int32 position;
    G3D::Vector2int32 size;
    bool dirty = true;
};

class DrawGLCanvasInfoOverlays : public DrawGLTextOverlays {
public:
    DrawGLCanvasInfoOverlays();
    ~DrawGLCanvasInfoOverlays() override;

    void initGL();
    void deleteGL();
    bool initialised() const { return m_initialised; }
    void setDrawOverlaysDirty(bool dirty) { m_dirty = dirty; }

    void drawOverlays(G3D::Core::RenderDevice* device, const CanvasBaseSettings& view,
                      const std::shared_ptr<Panel>& panel, const G3D::Color4& background, const G3D::Color4& textColour,
                      int size, const G3D::Vector2int32& position);
    // The caption's last rectangle; false (rect untouched) without a texture.
    bool getOverlaySize(G3D::Rect2D& rect) const;

    const TextInfoOverlayInfoGL& item() const { return m_item; }
    const OverlayText& overlayText() const { return *m_overlay; }

private:
    bool m_initialised = false;
    bool m_dirty = true;
    std::unique_ptr<DrawGLFastRect2D> m_rect;
    std::shared_ptr<G3D::Core::Texture> m_wrapper;
    TextInfoOverlayInfoGL m_item;
    std::shared_ptr<OverlayText> m_overlay;
};
