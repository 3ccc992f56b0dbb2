// Workspace::generatePanelImage: a panel's finished image for export, its
// flattened canvas under the guides and text overlays. It lives with the
// drawers because the overlays are raster drawing; the declaration belongs to
// the workspace interface.

#include "App/App/Workspace.h"

#include "Viewport/CanvasBaseSettings.h"
#include "App/Drawing/DrawSkiaCanvasGuidesOverlays.h"
#include "Core/Canvas.h"
#include "Core/Layer.h"
#include "Core/Log.h"
#include "Core/Panel.h"
#include "Core/Project.h"
#include "Core/ProjectSettings.h"
#include "Core/SimpleImage.h"
#include "Core/Tile.h"

#include <QImage>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

namespace {

bool anyOverlayShown(const CanvasBaseSettings& s) {
    return s.showActionSafeRegion() || s.showTitleSafeRegion() || s.showCanvasOrigin() || s.showPanelName() ||
           s.showPanelTimeCode() || s.showPanelFocalLength() || s.showPanelDialogue() || s.showPanelAction() ||
           s.showPanelCamera() || s.showPanelTagColor();
}

// The guides and overlays as straight-alpha RGBA bytes of W x H, or null.
// They are drawn premultiplied and converted once here, so that the
// composite below works in one convention throughout.
std::shared_ptr<SimpleImage> overlayImage(const CanvasBaseSettings& settings, const std::shared_ptr<ProjectSettings>& projectSettings,
                                          const std::shared_ptr<Panel>& panel, int W, int H) {
    QImage surface(W, H, QImage::Format_RGBA8888_Premultiplied);
    if (surface.width() != W || surface.height() != H) {
        logStream() << "Skia Size missmatch: " << surface.width() << " " << surface.height() << "\n";
        return nullptr;
    }
    DrawSkiaCanvasGuidesOverlays drawer;
    drawer.clear(surface);
    drawer.drawGuides(surface, settings, projectSettings->overlaysGuidesSettings(), panel);
    drawer.drawOverlays(surface, settings, projectSettings, panel);
    const QImage straight = surface.convertToFormat(QImage::Format_RGBA8888);
    auto image = std::make_shared<SimpleImage>(W, H, 4);
    if (!image->data)
        return nullptr;
    const size_t rowBytes = static_cast<size_t>(W) * 4;
    for (int y = 0; y < H; ++y)
        std::memcpy(image->data + static_cast<size_t>(y) * rowBytes, straight.constScanLine(y), rowBytes);
    return image;
}

// Lays the straight-alpha overlay pixel o over the flattened pixel p (null
// where the canvas has no tile), in place.
void compositeOver(unsigned char* o, const unsigned char* p) {
    const unsigned c = o[3];
    const unsigned d = p ? p[3] : 0;
    if (!p || d == 0 || c == 255)
        return;
    if (c == 0) {
        std::memcpy(o, p, 4);
        return;
    }
    const unsigned n = ((255 - c) * d) >> 8;
    const unsigned t = c + n;
    for (int k = 0; k < 3; ++k)
        o[k] = static_cast<unsigned char>((o[k] * c + p[k] * n) / t);
    o[3] = static_cast<unsigned char>(std::min(t, 255u));
}

} // namespace

std::shared_ptr<SimpleImage> Workspace::generatePanelImage(const CanvasBaseSettings& settings, Project* project,
                                                           std::shared_ptr<Panel>& panel) {
    if (!panel)
        return nullptr;
    logStream() << "Workspace::generatePanelImage " << panel->name() << "\n";
    if (!project || !project->settings())
        return nullptr;
    const std::shared_ptr<ProjectSettings> projectSettings = project->settings();

    // Held while the canvas is read, so that no unload frees it meanwhile.
    std::lock_guard<std::mutex> lock(panel->canvasIOMutex());
    const Canvas* canvas = panel->canvasLoaded() ? panel->canvas() : nullptr;
    if (!canvas)
        return nullptr;
    const int W = canvas->width();
    const int H = canvas->height();
    if (W <= 0 || H <= 0)
        return nullptr;

    std::shared_ptr<SimpleImage> image;
    if (anyOverlayShown(settings))
        image = overlayImage(settings, projectSettings, panel, W, H);
    const bool overlaid = image != nullptr;
    if (!image) {
        image = std::make_shared<SimpleImage>(W, H, 4);
        if (!image->data)
            return nullptr;
        std::memset(image->data, 0, static_cast<size_t>(W) * H * 4);
    }

    const bool transparent = settings.transparentBackground();
    const std::shared_ptr<Layer> flattened =
        canvas->compositedImage(transparent, projectSettings->canvasBackgroundColor(), settings.includeCanvasLayers(),
                                settings.includeStageLayer(), true);
    if (flattened) {
        // A tile at a time, each of its rows a contiguous run: no address
        // is looked up (or stored) per pixel.
        for (int y0 = 0; y0 < H; y0 += Tile::kSize) {
            const int y1 = std::min(H, y0 + Tile::kSize);
            for (int x0 = 0; x0 < W; x0 += Tile::kSize) {
                const int x1 = std::min(W, x0 + Tile::kSize);
                const std::shared_ptr<Tile> tile = flattened->getTile(x0 >> Tile::kShift, y0 >> Tile::kShift);
                const uint8_t* pixels = tile ? tile->pixels : nullptr;
                for (int y = y0; y < y1; ++y) {
                    unsigned char* o = image->data + (static_cast<size_t>(y) * W + x0) * 4;
                    const uint8_t* p = pixels ? pixels + Tile::pixelOffset(x0, y) : nullptr;
                    if (!overlaid) {
                        // Over clear pixels the composite is the canvas's
                        // own pixel wherever it has alpha.
                        for (int k = 0; p && k < (x1 - x0) * 4; k += 4)
                            if (p[k + 3])
                                std::memcpy(o + k, p + k, 4);
                        continue;
                    }
                    for (int x = x0; x < x1; ++x, o += 4) {
                        compositeOver(o, p);
                        if (p)
                            p += 4;
                    }
                }
            }
        }
    }

    const int outWidth = settings.width();
    const int outHeight = settings.height();
    if (outWidth != 0 && outHeight != 0 && (outWidth != W || outHeight != H)) {
        std::shared_ptr<SimpleImage> resized = image->resampleImage(outWidth, outHeight, true, true, true);
        if (resized)
            image = resized;
    }
    if (!transparent)
        image->rgbaToRgbSimple();
    return image;
}
