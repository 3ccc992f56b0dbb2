/*
 * Carries a lasso from view points into quick-mask pixels and takes it back on undo. The
 * constructors convert the points to canvas space once and settle whether the gesture was a click,
 * so a redo doesn't depend on how the view is zoomed or scrolled by then. exec saves what undo
 * will need and then calls doSelection; redo calls doSelection again without saving anew. undo
 * chooses how to go back from the selection mode that exec found.
 */
#include "Commands-Qt/LassoSelectionCommand.h"

#include <algorithm>
#include <cmath>

#include "App/App/Application.h"
#include "Viewport/CanvasBaseSettings.h"
#include "Commands/Canvas/LayerPlace.h"
#include "Core/Tile.h"
#include "UI/QCustomApplication.h"
#include "UI/Workspaces/QWorkspaceWidget.h"
#include "UI/Workspaces/WorkspaceGL.h"
#include "Viewport/CanvasGLSettings.h"

using CanvasCommandSteps::copyLayer;

LassoSelectionCommand::LassoSelectionCommand(const std::string& panelUuid, const std::vector<G3D::Vector2>& points,
                                             SelectionMode mode)
    : PanelCommand(panelUuid), mode_(mode), points_(points) {
    const CanvasBaseSettings* view = nullptr;
    if (g_customApplication)
        if (QWorkspaceWidget* w = g_customApplication->currentWorkSpaceWidget())
            if (WorkspaceGL* gl = w->gl())
                view = &gl->glWidgetCanvasGLSettings(g_customApplication->currentWorkspaceUI());
    convert(view);
}

LassoSelectionCommand::LassoSelectionCommand(const std::string& panelUuid, const std::vector<G3D::Vector2>& points,
                                             SelectionMode mode, const CanvasBaseSettings* view)
    : PanelCommand(panelUuid), mode_(mode), points_(points) {
    convert(view);
}

LassoSelectionCommand::~LassoSelectionCommand() = default;

void LassoSelectionCommand::convert(const CanvasBaseSettings* view) {
    Canvas* c = canvas(true);
    if (!c)
        return;
    // Bounds of the raw points, taken before the conversion below so that the click threshold
    // doesn't vary with zoom.
    float minX = 999999.0f, minY = 999999.0f, maxX = -999999.0f, maxY = -999999.0f;
    for (const G3D::Vector2& p : points_) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    if (view)
        for (G3D::Vector2& p : points_)
            view->viewportSpaceToCanvasSpace(unsigned(c->width()), unsigned(c->height()), p);
    // The test is on the diagonal: (10,10) to (12,12) is about 2.8 long and a click, (10,10) to
    // (13,10) is exactly 3 and a lasso. An empty list leaves the start values, whose distance is
    // huge, so it needs its own test.
    if (points_.empty() || (G3D::Vector2(maxX, maxY) - G3D::Vector2(minX, minY)).length() < 3.0f) {
        click_ = true;
        return;
    }
    click_ = false;
    float cx0 = 999999.0f, cy0 = 999999.0f, cx1 = -999999.0f, cy1 = -999999.0f;
    for (const G3D::Vector2& p : points_) {
        cx0 = std::min(cx0, p.x);
        cx1 = std::max(cx1, p.x);
        cy0 = std::min(cy0, p.y);
        cy1 = std::max(cy1, p.y);
    }
    // floor rather than a plain cast, which would round toward zero: -0.5 has to become -1, not 0.
    x0_ = int(std::floor(cx0));
    x1_ = int(std::floor(cx1));
    y0_ = int(std::floor(cy0));
    y1_ = int(std::floor(cy1));
}

void LassoSelectionCommand::exec() {
    Canvas* c = canvasFor(Operation::Exec);
    if (!c)
        return;
    std::shared_ptr<Layer> mask = c->getQuickMaskLayer();
    if (!mask)
        return;
    // Read before doSelection, which overwrites the canvas's mode.
    previousSelectionMode_ = c->selectionMode();
    savedTiles_.clear();
    // undo takes the presence of savedMask_ as the sign of a whole-mask restore, so one from an
    // earlier exec must not linger.
    savedMask_.reset();
    if (previousSelectionMode_ == CanvasSelectionMode::QuickMask) {
        // Replace clears the whole mask and needs a full copy; an added or subtracted polygon
        // writes only within its own bounds, so the tiles under those are recorded.
        if (mode_ == Replace) {
            savedMask_ = copyLayer(*mask);
        } else {
            const float s = 1.0f / float(Tile::kSize);
            CanvasCommandSteps::TileRange range;
            range.column0 = int(std::floor(float(x0_) * s));
            range.column1 = int(std::ceil(float(x1_) * s));
            range.row0 = int(std::floor(float(y0_) * s));
            range.row1 = int(std::ceil(float(y1_) * s));
            savedTiles_.record(*mask, range);
        }
    }
    doSelection(c);
    finish();
}

void LassoSelectionCommand::doSelection(Canvas* c) {
    std::shared_ptr<Layer> mask = c ? c->getQuickMaskLayer() : nullptr;
    if (!mask)
        return;
    // Fewer than three points enclose no area and deselect like a click, whatever the mode.
    if (click_ || points_.size() < 3) {
        mask->clearLayer();
        c->setSelectionMode(CanvasSelectionMode::None);
        return;
    }
    if (mode_ == Replace)
        mask->clearLayer();
    float minX = 999999.0f, maxX = -999999.0f, minY = 999999.0f, maxY = -999999.0f;
    for (const G3D::Vector2& p : points_) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    const size_t n = points_.size();
    std::vector<int> nodes;
    nodes.reserve(n);
    const uint8_t v = mode_ == Subtract ? 0 : 255;
    for (int y = int(minY); float(y) < maxY; ++y) {
        nodes.clear();
        const float fy = float(y);
        // j trails i by one and starts at the last point, which gives the closing edge.
        for (size_t i = 0, j = n - 1; i < n; j = i++) {
            const G3D::Vector2& a = points_[i];
            const G3D::Vector2& b = points_[j];
            // One end of the edge is exclusive and the other inclusive, so a corner lying on the
            // row where the outline passes through counts once, not twice. Horizontal edges match
            // neither case, which keeps the division from hitting zero. For a=(0,0), b=(10,10) and
            // row 5 the crossing is x = 5.
            if ((a.y < fy && fy <= b.y) || (b.y < fy && fy <= a.y))
                nodes.push_back(int(a.x + (fy - a.y) / (b.y - a.y) * (b.x - a.x)));
        }
        // Crossings arrive in outline order; pairing them into inside spans needs them left to
        // right. Sorted 2, 6, 9, 12 fills x 2 to 5 and 9 to 11.
        std::sort(nodes.begin(), nodes.end());
        for (size_t k = 0; k + 1 < nodes.size(); k += 2) {
            int start = nodes[k], end = nodes[k + 1];
            if (float(start) >= maxX)
                break;
            if (float(end) <= minX)
                continue;
            start = std::max(start, int(minX));
            end = std::min(end, int(maxX));
            for (int x = start; x < end; ++x) {
                uint8_t* px = mask->getPixel(x, y, true, true);
                if (!px)
                    continue;
                px[0] = v;
                px[1] = 0;
                px[2] = 0;
                px[3] = v;
            }
        }
    }
    mask->generateBoundingBox();
    c->setSelectionMode(CanvasSelectionMode::QuickMask);
}

void LassoSelectionCommand::undo() {
    Canvas* c = canvasFor(Operation::Undo);
    if (!c)
        return;
    std::shared_ptr<Layer> mask = c->getQuickMaskLayer();
    if (!mask)
        return;
    c->setSelectionMode(previousSelectionMode_);
    if (previousSelectionMode_ != CanvasSelectionMode::QuickMask) {
        mask->clearLayer();
    } else if (savedMask_) {
        // A copy goes in, so later edits to the canvas's mask leave savedMask_ intact for another
        // undo.
        c->setQuickMaskLayer(copyLayer(*savedMask_));
    } else {
        savedTiles_.restore(*mask);
        mask->generateBoundingBox();
    }
    finish();
}

void LassoSelectionCommand::redo() {
    Canvas* c = canvasFor(Operation::Redo);
    if (!c)
        return;
    doSelection(c);
    finish();
}

void LassoSelectionCommand::finish() {
    setPanelChangedSinceSave();
    notifyPanelChanged();
}

void LassoSelectionCommand::label(std::string& out) {
    out = "Lasso Selection";
}
