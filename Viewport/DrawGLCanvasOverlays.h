#pragma once
// Draws the project's six panel text overlays (dialogue, camera, action,
// time code, focal length, name) on the canvas, in canvas pixels. Each text
// is rasterised once into a cached texture and re-made only when it changes
// or the drawer is set dirty; overlays sharing an anchor stack.

#include "Base/Rect2D.h"
#include "Base/Vector2int.h"
#include "Viewport/DrawGLTextOverlays.h"

#include <array>
#include <deque>
#include <map>
#include <memory>
#include <string>

class DrawGLFastRect2D;
class Panel;
class ProjectSettings;

namespace G3D {
namespace Core {
class RenderDevice;
class Texture;
} // namespace Core
} // namespace G3D

// The cache of one overlay item.
class TextCanvasOverlayInfoGL {
public:
    TextCanvasOverlayInfoGL() = default;
    virtual ~TextCanvasOverlayInfoGL();
    TextCanvasOverlayInfoGL(const TextCanvasOverlayInfoGL&) = delete;
    TextCanvasOverlayInfoGL& operator=(const TextCanvasOverlayInfoGL&) = delete;

    void genGLTextures();
    void removeGLTextures();

    std::string value;
    unsigned int valueTexture = 0;
    G3D::Vector2int32 valueSize;
    unsigned int labelTexture = 0;
    G3D::Vector2int32 labelSize;
    bool dirty = true;
};

// Running vertical offsets of the nine anchor positions in one pass.
struct TextOverlayOffsets {
    std::array<int, 9> offsets{};

    // The slot of a vertical anchor (0 top, 1 middle, 2 bottom) and
    // horizontal alignment (0 left, 1 centre, 2 right); -1 for other values.
    static int slot(int verticalAnchor, int horizontalAlignment);
};

// "--:--:-- - --:--:--" for a panel outside the timing order, otherwise its
// start and end as minutes:seconds:frames.
std::string panelTimeCodeText(const std::map<std::string, uint64_t>& orderMap, const std::deque<int32_t>& durationsList,
                              int32_t framesPerSecond, const std::string& panelUuid);
// " -- mm" for a missing or absurd focal length, otherwise "%.2fmm".
std::string panelFocalLengthText(float focalLength);

// Where one text texture lands on the canvas; advances offsets for values.
// False when the texture takes no place (never for a named texture).
G3D::Rect2D placeTextTexture(const OverlayText& overlay, bool isLabel, int dx, int dy, TextOverlayOffsets& offsets,
                             int canvasWidth, int canvasHeight, const G3D::Vector2int32& size);

// Horizontal shifts of label and value and the label's vertical shift.
struct TextOverlayLabelShift {
    int labelX = 0;
    int labelY = 0;
    int valueX = 0;
};
TextOverlayLabelShift labelShift(const OverlayText& overlay, const G3D::Vector2int32& valueSize,
                                 const G3D::Vector2int32& labelSize);

class DrawGLCanvasOverlays : public DrawGLTextOverlays {
public:
    // The items, in drawing order.
    enum Item { Dialogue, Camera, Action, TimeCode, FocalLength, Name, ItemCount };

    DrawGLCanvasOverlays();
    ~DrawGLCanvasOverlays() override;

    void initGL();
    void deleteGL();
    bool initialised() const { return m_initialised; }
    void setDrawOverlaysDirty(bool dirty) { m_dirty = dirty; }

    void drawOverlays(G3D::Core::RenderDevice* device, const CanvasBaseSettings& view,
                      std::shared_ptr<ProjectSettings> settings, const std::shared_ptr<Panel>& panel);
    void drawTextOverlays(G3D::Core::RenderDevice* device, const CanvasBaseSettings& view,
                          std::shared_ptr<ProjectSettings> settings, const std::shared_ptr<Panel>& panel);
    void drawText(G3D::Core::RenderDevice* device, std::shared_ptr<OverlayText> overlay, const std::string& value,
                  TextCanvasOverlayInfoGL& item, const CanvasBaseSettings& view, int canvasWidth, int canvasHeight,
                  TextOverlayOffsets& offsets);
    void drawTextTexture(G3D::Core::RenderDevice* device, const OverlayText& overlay, bool isLabel, int dx, int dy,
                         const CanvasBaseSettings& view, TextOverlayOffsets& offsets, int canvasWidth, int canvasHeight,
                         unsigned int texture, const G3D::Vector2int32& size);

    const TextCanvasOverlayInfoGL& item(Item i) const { return *m_items[i]; }

private:
    bool m_initialised = false;
    bool m_dirty = true;
    std::unique_ptr<DrawGLFastRect2D> m_rect;
    std::array<std::unique_ptr<TextCanvasOverlayInfoGL>, ItemCount> m_items;
    // Pointed at each text texture in turn just before it is drawn.
    std::shared_ptr<G3D::Core::Texture> m_wrapper;
};
