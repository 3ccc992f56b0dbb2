/*
 * Paints a live linear gradient while the pointer is dragged and records the final one as an undo
 * step on release. A move builds 256-entry colour and opacity tables, projects each pixel onto the
 * drag line to pick a table entry, and writes the result into the panel's overlay layer, which is
 * queued for rendering, drawn and then cleared. The current layer's own pixels are not touched by
 * a move. A release passes the same two points, in canvas space, to a command together with the
 * colours and options. Both paths get their mask and their coordinates from the two helpers below,
 * so preview and result agree on them.
 */
#include "Commands/Tools/CanvasGradientTool.h"

#include <cmath>
#include <unordered_set>
#include <vector>

#include "App/App/Application.h"
#include "App/App/Workspace.h"
#include "App/Viewport/ViewportInputBase.h"
#include "Base/Dispatch.h"
#include "Commands/Canvas/GradientFillCommand.h"
#include "Commands/Tools/CanvasFillTool.h"
#include "Core/Canvas.h"
#include "Core/CanvasToolsSettings.h"
#include "Core/Panel.h"
#include "Core/Project.h"
#include "Viewport/CanvasGLSettings.h"

namespace {

// The selection that limits the gradient: none while the view shows the
// quick mask itself.
std::shared_ptr<Layer> gradientMask(const Canvas& canvas, const CanvasGLSettings& settings) {
    // A null result means no limit, and callers then cover the whole canvas. The mask counts only
    // in quick mask mode with its display turned off.
    if (canvas.selectionMode() == CanvasSelectionMode::QuickMask && !settings.showQuickMask())
        return canvas.getQuickMaskLayer();
    return nullptr;
}

// Takes the point by value because the settings convert it in place.
G3D::Vector2 toCanvas(const CanvasGLSettings& settings, const Canvas& canvas, G3D::Vector2 point) {
    settings.viewportSpaceToCanvasSpace(static_cast<unsigned>(canvas.width()), static_cast<unsigned>(canvas.height()),
                                        point);
    return point;
}

} // namespace

CanvasGradientTool::CanvasGradientTool() = default;

CanvasGradientTool::~CanvasGradientTool() = default;

void CanvasGradientTool::mouseMoveEvent(const std::unique_ptr<ViewportInputBase>& input,
                                        const CanvasGLSettings& settings, const std::shared_ptr<Panel>& panel) {
    Application* app = Application::current();
    Workspace* workspace = app ? app->currentWorkspace() : nullptr;
    Project* project = app ? app->project() : nullptr;
    if (!workspace || !project || !input || !panel) return;
    Canvas* canvas = panel->canvas(true);
    const std::shared_ptr<CanvasToolsSettings>& tools = app->canvasToolsSettings();
    std::shared_ptr<Layer> layer = canvas ? canvas->getCurrentLayer() : nullptr;
    // Refuses silently, unlike the release, because a move can arrive many times in one drag.
    // Writing the opacity test as a negated comparison also turns away a NaN.
    if (!layer || !tools || !layer->worldVisible() || !layer->worldEditable() || !(layer->opacity() > 0)) return;
    if (!tools->gradientInteractivePreview()) {
        workspace->updateViewport(true);
        return;
    }

    const G3D::Color3& A = tools->gradientColorA();
    const G3D::Color3& B = tools->gradientColorB();
    const float opacityA = tools->gradientOpacityA();
    const float opacityB = tools->gradientOpacityB();
    // The tables are built once per move so that the pixel loop only looks values up. Entry 255 is
    // pure A and entry 0 pure B, so B lies at the press point and A at the pointer.
    std::vector<uint8_t> red(256), green(256), blue(256), alpha(256);
    for (int i = 0; i < 256; ++i) {
        const float f = i * 0.003921569f;
        const float g = 1 - f;
        red[i] = static_cast<uint8_t>(static_cast<int>((A.r * f + B.r * g) * 255));
        green[i] = static_cast<uint8_t>(static_cast<int>((A.g * f + B.g * g) * 255));
        blue[i] = static_cast<uint8_t>(static_cast<int>((A.b * f + B.b * g) * 255));
        alpha[i] = static_cast<uint8_t>(static_cast<int>((f * opacityA + g * opacityB) * 255));
    }

    std::shared_ptr<Layer>& overlay = project->getDrawOverlayLayer(panel->uuid(), true);
    if (!overlay) return;
    std::shared_ptr<Layer> mask = gradientMask(*canvas, settings);
    const G3D::Vector2 press = toCanvas(settings, *canvas, input->pressMousePos());
    const G3D::Vector2 current = toCanvas(settings, *canvas, input->curentMousePos());
    const G3D::Vector2 d = current - press;
    // A drag of no length makes ux and uy NaN (0 / 0). Nothing stops here for that case; the index
    // choice in the pixel loop absorbs it.
    const float length = d.length();
    const float ux = d.x / length;
    const float uy = d.y / length;
    const float inverseLength = 1.0f / length;
    const int W = canvas->width();
    const int H = canvas->height();

    std::unordered_set<int> keySet;
    if (mask) {
        // With a mask only the tiles it holds are visited, since pixels elsewhere would end up
        // with zero alpha anyway.
        mask->getTiles(keySet);
    } else {
        // Tiles are counted by their starting edge, so a partly covered last tile is included: a
        // width of 2.5 tiles gives columns 0, 1 and 2.
        for (int column = 0; column * Tile::kSize < W; ++column)
            for (int row = 0; row * Tile::kSize < H; ++row) keySet.insert(Tile::key(column, row));
    }
    // The set is copied to a vector because the parallel loop needs indexing. keys[i] and tiles[i]
    // must stay in step, as the loop reads the position from one and the pixels from the other.
    std::vector<int> keys(keySet.begin(), keySet.end());
    std::vector<std::shared_ptr<Tile>> tiles;
    // Overlay tiles are fetched or created here, one after another, so that the parallel loop does
    // not add tiles itself.
    for (int key : keys) tiles.push_back(overlay->getTileCreateIfNull(Tile::keyX(key), Tile::keyY(key)));

    Dispatch::apply(keys.size(), [&](size_t i) {
        const std::shared_ptr<Tile>& tile = tiles[i];
        if (!tile || !tile->pixels) return;
        tile->empty = false;
        overlay->updateTile(tile);
        const int column = Tile::keyX(keys[i]);
        const int row = Tile::keyY(keys[i]);
        std::shared_ptr<Tile> maskTile = mask ? mask->getTile(column, row) : nullptr;
        for (int y = 0; y < Tile::kSize; ++y) {
            const int py = row * Tile::kSize + y;
            for (int x = 0; x < Tile::kSize; ++x) {
                const int px = column * Tile::kSize + x;
                if (!mask && (px >= W || py >= H)) continue;
                // Distance along the drag as a fraction of its length, scaled to 255. With a press
                // at (100, 100) and the pointer at (300, 100), a pixel at x = 200 gives 100 / 200
                // * 255 = 127.5, so entry 127.
                const float t = ((px - press.x) * ux + (py - press.y) * uy) * inverseLength * 255;
                // Pixels before the press or past the pointer take the end entries. NaN goes to
                // entry 0, so a drag of no length shows plain B. Only values from 1 to 254 reach
                // the cast, which keeps it in range.
                const int index = t > 254 ? 255 : (t < 1 || std::isnan(t) ? 0 : static_cast<int>(t));
                uint8_t* p = tile->pixels + Tile::pixelOffset(x, y);
                p[0] = red[index];
                p[1] = green[index];
                p[2] = blue[index];
                p[3] = alpha[index];
                if (mask) {
                    const uint8_t maskAlpha =
                        maskTile && maskTile->pixels ? maskTile->pixels[Tile::pixelOffset(x, y) + 3] : 0;
                    // The shift divides by 256 instead of 255, so full alpha under a full mask
                    // gives 255 * 255 >> 8 = 254. A missing mask tile counts as 0 and hides the
                    // pixel.
                    p[3] = static_cast<uint8_t>((p[3] * maskAlpha) >> 8);
                }
            }
        }
    });

    overlay->setOpacity(1.0f);
    // The overlay must still hold its pixels when updateGL runs, so clearing comes last; it also
    // keeps one move's gradient from staying under the next.
    workspace->canvasRendererAddToQueue(canvas, overlay);
    workspace->updateGL();
    overlay->clearLayer();
}

void CanvasGradientTool::mouseReleaseEvent(const std::unique_ptr<ViewportInputBase>& input,
                                           const CanvasGLSettings& settings, const std::shared_ptr<Panel>& panel) {
    Application* app = Application::current();
    Workspace* workspace = app ? app->currentWorkspace() : nullptr;
    if (!workspace || !input || !panel) return;
    const std::shared_ptr<CanvasToolsSettings>& tools = app->canvasToolsSettings();
    Canvas* canvas = panel->canvas(true);
    if (!canvas || !tools) return;
    // The layer is used only as a permission check, and fillableLayer has already told the user
    // about a refusal. The command is given the current layer's uuid, not this pointer.
    std::shared_ptr<Layer> layer = CanvasFillToolCheck::fillableLayer(*workspace, *canvas, tools->gradientNewLayer());
    if (!layer) return;
    const G3D::Vector2 start = toCanvas(settings, *canvas, input->pressMousePos());
    const G3D::Vector2 end = toCanvas(settings, *canvas, input->curentMousePos());
    workspace->execAndAddUndoPoint(
        std::make_shared<GradientFillCommand>(panel->uuid(), canvas->getCurrentLayerUuid(),
                                              gradientMask(*canvas, settings), tools->gradientColorA(),
                                              tools->gradientColorB(), tools->gradientOpacityA(),
                                              tools->gradientOpacityB(), start, end, tools->gradientBehind(),
                                              tools->gradientNewLayer()),
        "");
}
