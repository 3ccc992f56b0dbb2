/*
 * Owns the undo and redo queues and makes layer thumbnails. A thumbnail goes from the layer's
 * bounding box to a fitted output size, then each output pixel picks one source pixel from the
 * tiles and is blended over a checkerboard, so the stored image is fully opaque. The stage model
 * lookup only passes the model's library and filename on to the current application.
 */
#include "App/App/Workspace.h"

#include "App/App/Application.h"
#include "Base/Rect2D.h"
#include "Core/Layer.h"
#include "Core/SimpleImage.h"
#include "Core/StageEntryModel.h"
#include "Core/Tile.h"

#include <cmath>

class WorkspaceData {
public:
    Workspace::CommandQueue undoQueue;
    Workspace::CommandQueue redoQueue;
};

Workspace::Workspace() : m_data(new WorkspaceData()) {}

Workspace::~Workspace()
{
    delete m_data;
}

Workspace::CommandQueue& Workspace::undoQueue()
{
    return m_data->undoQueue;
}

Workspace::CommandQueue& Workspace::redoQueue()
{
    return m_data->redoQueue;
}

bool Workspace::generateLayerPreview(std::shared_ptr<Layer>& layer, int maxWidth, int maxHeight,
                                     float pixelRatio)
{
    if (!layer)
        return false;
    const G3D::Rect2D box = layer->boundingBox();
    if (box.isEmpty() || maxWidth <= 0 || maxHeight <= 0) {
        layer->setThumbnailImage(nullptr);
        return false;
    }

    // Whole pixels with both edges counted: a box 199 wide gives 200 columns.
    const int w = static_cast<int>(box.width()) + 1;
    const int h = static_cast<int>(box.height()) + 1;
    int outW = w;
    int outH = h;
    // Width is limited first, then height, so a box is shrunk but not enlarged. With limits of 50
    // x 30, 200 x 100 becomes 50 x 25, while 100 x 200 first becomes 50 x 100 and then 15 x 30.
    // The second step starts again from w and h, so the first rounding does not add up.
    if (w >= maxWidth) {
        outW = maxWidth;
        outH = static_cast<int>(static_cast<float>(maxWidth) * (static_cast<float>(h) / static_cast<float>(w)));
    }
    if (outH > maxHeight) {
        outH = maxHeight;
        outW = static_cast<int>(static_cast<float>(maxHeight) * (static_cast<float>(w) / static_cast<float>(h)));
    }
    // A very flat box can round one side down to nothing.
    outW = std::max(outW, 1);
    outH = std::max(outH, 1);

    auto image = std::make_shared<SimpleImage>(outW, outH, 4);
    unsigned char* dst = image->data;
    if (!dst) {
        layer->setThumbnailImage(nullptr);
        return false;
    }
    const int x0 = static_cast<int>(box.x0());
    const int y0 = static_cast<int>(box.y0());
    const float stepX = static_cast<float>(w) / static_cast<float>(outW);
    const float stepY = static_cast<float>(h) / static_cast<float>(outH);
    const int cell = static_cast<int>(std::floor(4.0f * pixelRatio));

    std::shared_ptr<Tile> tile;
    int tileX = 0;
    int tileY = 0;
    bool haveTile = false;
    for (int i = 0; i < outH; ++i) {
        const int y = y0 + static_cast<int>(static_cast<float>(i) * stepY);
        for (int j = 0; j < outW; ++j) {
            const int x = x0 + static_cast<int>(static_cast<float>(j) * stepX);
            const int tx = x >> Tile::kShift;
            const int ty = y >> Tile::kShift;
            // Neighbouring pixels mostly share a tile, so the last lookup is kept, a null result
            // included. The flag is needed because the first tile may be (0, 0), which equals the
            // starting values.
            if (!haveTile || tx != tileX || ty != tileY) {
                tile = layer->getTile(tx, ty);
                tileX = tx;
                tileY = ty;
                haveTile = true;
            }
            unsigned char* p = dst + (static_cast<size_t>(i) * outW + j) * 4;
            if (tile && !tile->empty && tile->pixels && tile->size == Tile::kSize) {
                const uint8_t* src = tile->pixels + Tile::pixelOffset(x, y);
                p[0] = src[0];
                p[1] = src[1];
                p[2] = src[2];
                p[3] = src[3];
            } else {
                p[0] = 255;
                p[1] = 255;
                p[2] = 255;
                p[3] = 0;
            }

            int grey = 255;
            // The cell test keeps a pixel ratio below 0.25 from dividing by zero; the backdrop is
            // then plain white.
            if (cell > 0 && ((j + 1) / cell + (i + 1) / cell) % 2 != 0)
                grey = 200;
            const int a = p[3];
            if (a == 0) {
                p[0] = p[1] = p[2] = static_cast<unsigned char>(grey);
            } else {
                // Straight alpha over the backdrop: colour 255 at alpha 128 over grey 200 gives
                // 127 + 99 = 226. Both parts are rounded down, so the sum stays within a byte.
                const int k = ((255 - a) * grey) >> 8;
                for (int c = 0; c < 3; ++c)
                    p[c] = static_cast<unsigned char>(((p[c] * a) >> 8) + k);
            }
            p[3] = 255;
        }
    }

    layer->setThumbnailImage(image);
    layer->setThumbnailImagePixelRatio(pixelRatio);
    return true;
}

void Workspace::getStageEntryModelReferenceFilePath(const std::shared_ptr<StageEntryModel>& model,
                                                    std::string& libraryPath, std::string& fullPath)
{
    Application* app = Application::current();
    if (!app || !app->project() || !model)
        return;
    app->getAssetFilePath(model->referenceLibrary, model->referenceFilename, libraryPath, fullPath);
}
