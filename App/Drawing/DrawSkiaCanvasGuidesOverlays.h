#pragma once
// The guides (action-safe and title-safe frames, the canvas-origin cross)
// and the panel overlays (the tag-colour band and the text overlays:
// dialogue, camera, action, time code, focal length, name) drawn into a
// surface of the panel's canvas size, to be laid over the panel's flattened
// image when a panel image is made. Coordinates are canvas pixels.
//
// The surface is a QImage of Format_RGBA8888_Premultiplied (what QPainter
// draws fastest); the caller converts it once to straight alpha before it
// composites. A drawer lives for one image on one thread:
// construct, clear, drawGuides, drawOverlays, destroy.

#include "App/Drawing/DrawSkiaBase.h"

#include "Base/Vector2int.h"

#include <QFont>

#include <cstdint>
#include <memory>
#include <string>

namespace G3D {
class Color4;
}
class CanvasBaseSettings;
class OverlayText;
class Panel;
class ProjectOverlaysGuidesSettings;
class ProjectSettings;
class QImage;
class QPainter;

// How far the texts already placed at each anchor reach, so that the next
// text at the same anchor stacks beside them.
struct GuidesTextOffsets {
    int32_t bottomRight = 0;
    int32_t bottomCenter = 0;
    int32_t bottomLeft = 0;
    int32_t middleRight = 0;
    int32_t middleCenter = 0;
    int32_t middleLeft = 0;
    int32_t topRight = 0;
    int32_t topCenter = 0;
    int32_t topLeft = 0;

    // The slot of an anchor (horizontal 0 left, 1 centre, 2 right; vertical
    // 0 top, 1 middle, 2 bottom), null for other values.
    int32_t* slot(int horizontal, int vertical);
};

class DrawSkiaCanvasGuidesOverlays : public DrawSkiaBase {
public:
    static constexpr const char* kNoTimeCode = "--:--:-- - --:--:--";
    static constexpr const char* kNoFocalLength = " -- mm";

    DrawSkiaCanvasGuidesOverlays();
    ~DrawSkiaCanvasGuidesOverlays() override;

    // Transparent black everywhere, replacing the pixels.
    void clear(QImage& surface);
    void flush(QImage& surface);

    void drawGuides(QImage& surface, const CanvasBaseSettings& settings,
                    std::shared_ptr<ProjectOverlaysGuidesSettings> guides, const std::shared_ptr<Panel>& panel);
    // The tag band (when shown and the panel has a tag), then the texts.
    void drawOverlays(QImage& surface, const CanvasBaseSettings& settings,
                      std::shared_ptr<ProjectSettings> projectSettings, const std::shared_ptr<Panel>& panel);

    // A black frame at the canvas edge.
    void drawBorder(QImage& surface, const CanvasBaseSettings& settings, const std::shared_ptr<Panel>& panel);
    // A frame around the centred fraction of the canvas.
    void drawBorder(QImage& surface, const CanvasBaseSettings& settings, const std::shared_ptr<Panel>& panel,
                    float fraction, const G3D::Color4& colour);
    // A centred cross with arms of fraction x the canvas height; on whole
    // pixels when the view is not rotated.
    void drawOrigin(QImage& surface, const CanvasBaseSettings& settings, const std::shared_ptr<Panel>& panel,
                    float fraction, const G3D::Color4& colour);
    // A band along the four edges, H x width / 2 thick at the top and bottom
    // and W x width / 2 at the sides, reaching one pixel past each edge.
    void drawThickBorder(QImage& surface, const CanvasBaseSettings& settings, const std::shared_ptr<Panel>& panel,
                         float width, const G3D::Color4& colour);

    void drawTextOverlays(QImage& surface, const CanvasBaseSettings& settings,
                          std::shared_ptr<ProjectSettings> projectSettings, const std::shared_ptr<Panel>& panel);
    // One overlay: placed at its anchor and stacked by offsets; an empty
    // text draws nothing.
    void drawText(QImage& surface, const std::shared_ptr<OverlayText>& overlay, const std::string& text,
                  int canvasWidth, int canvasHeight, GuidesTextOffsets& offsets);
    // Places and draws the label and the text as one block; size is the
    // block's size. Nothing when the block is empty.
    void generateText(QImage& surface, std::shared_ptr<OverlayText> overlay, int canvasWidth, int canvasHeight,
                      const std::string& text, GuidesTextOffsets& offsets, G3D::Vector2int32& size);
    // Draws text line by line at (x, y) on its background, aligned by the
    // overlay's horizontal anchor.
    void generateText(QPainter* painter, std::shared_ptr<OverlayText> overlay, int x, int y, const std::string& text);

    // The overlay's font size: its size, or that per cent of the canvas
    // height in size mode 2.
    static float overlayFontSize(const OverlayText& overlay, int canvasHeight);
    // The panel's start and end in the timing order, or kNoTimeCode.
    static std::string timeCodeText(const ProjectSettings& settings, const std::string& panelUuid);
    // "%.2fmm", or kNoFocalLength within 0.01 of 0.
    static std::string focalLengthText(float focalLength);

private:
    // Sizes the font for the overlay on the surface; the painting overload of
    // generateText draws with the size last set.
    void setFontSize(const OverlayText& overlay, int canvasHeight, const QPaintDevice* device);

    // "Arial" at weight 400, upright.
    QFont m_face;
    QFont m_font;
};
