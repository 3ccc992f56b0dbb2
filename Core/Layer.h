#pragma once
// One node of a canvas's layer tree: a bitmap layer with its pixels in
// 128 x 128 tiles made on demand, a group of child layers, or a text layer
// (a bitmap layer that also carries the LayerText its pixels are drawn from).
//
// Layers are held through shared pointers; a layer refers to its parent
// weakly, so a tree is owned from its root down. Nothing in a layer is
// locked: while one thread makes or removes tiles of a layer, no other thread
// may use its tile map. Tile-parallel operations create every destination
// tile on the calling thread before their tasks run, and the tasks take
// change stamps from the atomic change counter.

#include "Base/Rect2D.h"
#include "Core/BlendModes.h"
#include "Core/Matrix2D.h"
#include "Core/Tile.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class LayerText;
class SimpleImage;
class Layer;
class fipImage;

namespace G3D {
class BinaryInput;
class BinaryOutput;
} // namespace G3D

enum class LayerType : int32_t {
    Bitmap = 0,
    Group = 1,
    Text = 2,
};

using TileMap = std::unordered_map<int32_t, std::shared_ptr<Tile>>;
using LayerList = std::deque<std::shared_ptr<Layer>>;

// The state of a layer, in the order of its fields.
struct LayerData {
    std::string uuid;
    LayerType type = LayerType::Bitmap;
    std::string label;
    bool visible = true;
    float opacity = 1.0f;
    LayerBlendType blendType = LayerBlendType::Normal;
    // False locks the layer against drawing.
    bool editable = true;
    // Whether a group shows unfolded in the layers palette.
    bool groupExpand = true;
    // Present for text layers.
    std::shared_ptr<LayerText> layerText;
    // Covers every pixel whose alpha is not 0, as last set or computed.
    G3D::Rect2D boundingBox;
    // Source of tile change stamps. Atomic because tile-parallel tasks take
    // stamps from several threads at once; it only grows.
    std::atomic<uint32_t> tileChangeCounter{0};
    TileMap tiles;
    // The group that lists this layer; weak so the tree is owned top down.
    std::weak_ptr<Layer> parent;
    // Topmost first: index 0 is drawn last, above its siblings.
    LayerList children;
    // The layers palette's preview.
    std::shared_ptr<SimpleImage> thumbnailImage;
    float thumbnailImagePixelRatio = 1.0f;

    // --- Attribute text of the layer stream (LayerStream.cpp) ---
    // Appends the type's attribute text to text (a text layer first merges
    // its duplicate paragraphs).
    void streamOutAttributes(std::string& text) const;
    // Takes the attribute text off the end of the label and applies it.
    void streamInAttributes();
};

class Layer {
public:
    // The label of a layer made without one.
    static constexpr const char* kUntitledLabel = "Untitled Layer";

    // An empty bitmap layer with a new uuid and the untitled label.
    Layer();
    // A new layer with a new braced uuid; a Text layer gets an empty LayerText.
    explicit Layer(const std::string& label, LayerType type = LayerType::Bitmap);
    // A copy of source: the uuid is kept or renewed; tiles and text are
    // copied, never shared; with deepChildren the subtree is copied with the
    // same two flags, otherwise the copy lists the very same children. The
    // parent reference and the thumbnail image are shared with the source.
    Layer(const Layer& source, bool keepUuid, bool deepChildren);
    Layer(const Layer&) = delete;
    Layer& operator=(const Layer&) = delete;
    virtual ~Layer();

    // Identity.
    const std::string& uuid() const;
    virtual void setUuid(const std::string& uuid);
    void generateNewUuid();

    // Attributes: plain reads and writes, no setter checks or clamps.
    LayerType type() const;
    // Setting Text creates an empty LayerText when there is none; leaving
    // Text keeps the text.
    void setType(LayerType type);
    // "Bitmap", "Group" or "Text"; name unchanged for any other value.
    void type(std::string& name) const;
    // The blend mode's name; name unchanged past the last mode.
    void blendType(std::string& name) const;
    const std::string& label() const;
    void setLabel(const std::string& label);
    bool visible() const;
    void setVisible(bool visible);
    const float& opacity() const;
    void setOpacity(const float& opacity);
    LayerBlendType blendType() const;
    void setBlendType(LayerBlendType blendType);
    bool editable() const;
    void setEditable(bool editable);
    bool groupExpand() const;
    void setGroupExpand(bool groupExpand);
    const std::shared_ptr<LayerText>& layerText() const;
    void setLayerText(std::shared_ptr<LayerText> layerText);
    const G3D::Rect2D& boundingBox() const;
    void setBoundingBox(const G3D::Rect2D& boundingBox);
    const std::shared_ptr<SimpleImage>& thumbnailImage() const;
    void setThumbnailImage(std::shared_ptr<SimpleImage> image);
    const float& thumbnailImagePixelRatio() const;
    void setThumbnailImagePixelRatio(const float& ratio);

    // An estimate of the memory held: record, strings, tiles and thumbnail
    // (the layer text is not counted).
    size_t memSize() const;

    // Attributes through the ancestors, up to the topmost reachable parent.
    bool worldVisible() const;
    float worldOpacity() const;
    bool worldEditable() const;

    // Tree.
    const std::weak_ptr<Layer>& parent() const;
    // Replaces the parent reference only; no children list is touched.
    void setParent(std::shared_ptr<Layer> parent);
    LayerList& children();
    const LayerList& children() const;
    // Makes every child of group, to any depth, point at the group that
    // lists it.
    static void updateParents(std::shared_ptr<Layer> group);
    // Removes the first child with layer's uuid; its parent reference stays.
    void removeChild(std::shared_ptr<Layer> layer);
    // Whether a child (with recursive, any descendant) has layer's uuid.
    bool isChild(std::shared_ptr<Layer> layer, bool recursive) const;
    // Descendants to any depth; groups count only when includeGroups.
    int countChildren(bool includeGroups) const;
    // Merges this layer's bounding box and every descendant's into rect.
    void boundingBoxIncludeChildren(G3D::Rect2D& rect) const;

    // Tiles, by column x and row y.
    std::shared_ptr<Tile> getTile(int x, int y) const;
    std::shared_ptr<Tile> getTileCreateIfNull(int x, int y);
    // Stores tile under the key of (x, y); the tile's own x and y stay.
    void insertTile(int x, int y, std::shared_ptr<Tile> tile);
    void removeTile(int x, int y);
    // Gives the tile the next change stamp. Safe from parallel tasks.
    void updateTile(const std::shared_ptr<Tile>& tile);
    TileMap& tiles();
    const TileMap& tiles() const;
    // Entries of the tile map, empty tiles included.
    size_t tileCount() const;
    // Adds the key of every present, non-empty tile.
    void getTiles(std::unordered_set<int>& keys) const;
    // Adds the key of every tile column floor(x / 128) to floor((x + w) / 128)
    // and row floor(y / 128) to floor((y + h) / 128), ends included, whether
    // or not the tile exists (clipped to the columns and rows a key can hold).
    void getRectTiles(std::unordered_set<int>& keys, int x, int y, int w, int h) const;
    // The columns and rows, ends included, whose keys getRectTiles adds.
    static void rectTileRange(int x, int y, int w, int h, int& firstX, int& firstY, int& lastX, int& lastY);
    // The same from a rectangle (corner rounded down, size rounded up); an
    // empty or infinite rectangle adds nothing.
    void getRectTiles(std::unordered_set<int>& keys, const G3D::Rect2D& rect) const;
    // Column and row range of the present, non-empty tiles. With no map
    // entries all four are 0; with entries of which none counts, the minima
    // are 65535 and the maxima -65535.
    void tileRange(int& minX, int& minY, int& maxX, int& maxY) const;
    // Makes an empty tile here for every tile key that other has.
    void preAllocateTiles(std::shared_ptr<Layer> other);

    // Pixels: the address of pixel (x, y)'s four bytes inside its tile.
    // The read-only form never creates and gives null without a tile.
    const uint8_t* getPixel(int x, int y) const;
    // create makes a missing tile; markChanged stamps the tile found or made
    // and clears its empty flag.
    uint8_t* getPixel(int x, int y, bool create, bool markChanged);
    // Fills addresses (w x h entries, row by row from (x, y)) with pixel
    // addresses or null; create and markChanged act per tile as in getPixel,
    // a tile being stamped every time the walk enters it.
    void getPixelRect(uint8_t** addresses, int x, int y, int w, int h, bool create, bool markChanged);

    // Recomputes the bounding box from the pixels (four parallel scans, one
    // from each side); with parallel false the four run on the calling
    // thread, for callers that already keep every core busy.
    void generateBoundingBox(bool parallel = true);

    // Composites the whole source layer onto this one.
    void compositeLayer(std::shared_ptr<Layer> source, bool behind, float opacity, LayerBlendType blend);
    // Composites the source tiles that meet rect (whole tiles) onto this one:
    // behind puts the source under the existing pixels, otherwise Normal or
    // one of the blend modes applies. Nothing happens for a null source or an
    // opacity of 0 or less; opacities above 1 count as 1. The bounding box
    // grows by the source's box (clipped to a finite rect).
    void compositeLayer(std::shared_ptr<Layer> source, const G3D::Rect2D& rect, bool behind, float opacity,
                        LayerBlendType blend);
    // One layer of compositeLayers.
    struct CompositeStep {
        std::shared_ptr<Layer> source;
        float opacity;
        LayerBlendType blend;
    };
    // The same bytes and box as compositeLayer(step.source, rect, false,
    // step.opacity, step.blend) for each step in turn, each destination tile
    // taking all of its steps in one task while it is in the cache.
    void compositeLayers(const std::vector<CompositeStep>& steps, const G3D::Rect2D& rect);
    // A rectangle of one colour, as fillColorLayer takes it.
    struct ColourFill {
        int left;
        int top;
        int right;
        int bottom;
        uint8_t colour[4];
    };
    // The same with fillColorLayer(under) first, each tile filled in the task
    // that composites it.
    void compositeLayers(const std::vector<CompositeStep>& steps, const G3D::Rect2D& rect, const ColourFill& under);
    // Replaces this layer's pixels by the source's in proportion to the
    // mask's alpha, over the mask's tiles; nothing happens when source or mask
    // is null.
    void blendLayer(std::shared_ptr<Layer> source, std::shared_ptr<Layer> mask);

    // --- Layer stream (LayerStream.cpp) ---
    // Version written; versions 0 to 3 are read field by field.
    static constexpr uint32_t fileVersion = 4;
    // Separator between the labels of a hierarchy label.
    static constexpr const char* kHierarchySeparator = "\\\\";
    // Writes one layer stream with the hierarchy label; always true.
    bool streamOut(G3D::BinaryOutput& output, std::string& error) const;
    // The bytes streamOut writes for the tile map's entries.
    int64_t tileStreamBytes() const;
    // Reads one layer stream into this layer. False, with a line in error,
    // when the data ends early or a tile or tile array stream is refused.
    bool streamIn(G3D::BinaryInput& input, std::string& error);
    // The label preceded by the labels of the ancestors below "root", each
    // followed by kHierarchySeparator.
    void hierarchyLabel(std::string& text) const;

    // --- Layer images, crop and rectangle fill (LayerImage.cpp) ---
    // Rectangles include their left and top pixel, exclude right and bottom.
    // A new Bitmap layer holding a 4-channel image's pixels (no tiles for an
    // image of another layout).
    Layer(const SimpleImage& image, const std::string& label);
    // Replaces the pixels by those of a 32-bit image (clears the layer for
    // other images).
    void fromFreeImage(const fipImage& image);
    // A new image of the bounding box owned by the caller: 32-bit, or 24-bit
    // composited over white.
    std::unique_ptr<fipImage> toFreeImage(bool withAlpha) const;
    // Writes toFreeImage in the format the extension names; false when the
    // format is unknown, cannot write the image or the write fails.
    bool saveImage(const std::string& path, bool withAlpha) const;
    // Clears the pixels outside the rectangle; drops tiles wholly outside.
    void cropLayer(int left, int top, int right, int bottom);
    // Sets every pixel inside the rectangle to the colour.
    void fillColorLayer(int left, int top, int right, int bottom, uint8_t r, uint8_t g, uint8_t b, uint8_t a);

    // --- Erase, masks, cut and copy (LayerErase.cpp) ---
    // A mask is a layer whose alpha is the selection strength. The image
    // operations run one task per tile row; the others run on the caller's
    // thread.
    // Lowers alpha where the source has alpha, by strength 0 to 1.
    void eraseLayer(std::shared_ptr<Layer> source, float strength);
    // Subtracts the source's bytes where the source has alpha.
    void removeLayer(std::shared_ptr<Layer> source);
    // Keeps pixels only under the mask, alpha scaled by it.
    void maskLayer(std::shared_ptr<Layer> mask);
    // Selection algebra on a selection layer (red 255 where selected).
    void addMaskLayer(std::shared_ptr<Layer> mask);
    void subtractMaskLayer(std::shared_ptr<Layer> mask);
    // This layer's tiles become deep copies of the source's non-empty tiles.
    void copyLayer(std::shared_ptr<Layer> source);
    // No tiles, empty bounding box.
    void clearLayer();
    // Clears the pixels under the mask (outside it with invert) and removes
    // tiles left empty.
    void clearLayer(std::shared_ptr<Layer> mask, bool invert, bool updateBoundingBox);
    // Move or copy the masked pixels into target, which is emptied first.
    void cutToLayerWithMask(std::shared_ptr<Layer> target, std::shared_ptr<Layer> mask);
    void copyToLayerWithMask(std::shared_ptr<Layer> target, std::shared_ptr<Layer> mask) const;
    // Move or copy the masked pixels of the mask's box into image.
    void cutToImageWithMask(SimpleImage* image, std::shared_ptr<Layer> mask);
    void copyToImageWithMask(SimpleImage* image, std::shared_ptr<Layer> mask) const;
    // Copies the pixels of the bounding box (of rect) into image, which gets
    // one transparent column and row more than the rectangle.
    void copyToImage(SimpleImage* image) const;
    void copyToImage(const G3D::Rect2D& rect, SimpleImage* image) const;

    // --- Moves and transforms (LayerTransform.cpp) ---
    // Resampling of transformCopy: 0 nearest, 1 bilinear, any other value
    // bicubic.
    enum TransformFilterType : int32_t {
        TransformFilterNearest = 0,
        TransformFilterBilinear = 1,
        TransformFilterBicubic = 2,
    };
    // The hand-off between a copying operation, which may run on a worker
    // thread, and the view that shows the target's tiles as they are
    // finished. The owner sets running before handing the record over, drains
    // tileKeys while running is true and takes the rest once it is false.
    struct TransformUpdatedTiles {
        // Guards running and tileKeys. The operation also holds it while it
        // prepares the target, so no key is seen before the target's tile map
        // is complete.
        std::mutex mutex;
        // True while an operation handed this record still works; the
        // operation sets it false when it finishes or returns early.
        bool running = false;
        // Keys of target tiles whose pixels are final, in finishing order;
        // the consumer pops them from the front.
        std::deque<int> tileKeys;
    };
    // Moves the pixels (only the masked ones with a mask) by offset, rounded
    // down to whole pixels; with keep the originals stay and the moved copy
    // is laid over them. A text layer's placement moves by the exact offset.
    void translate(const G3D::Vector2& offset, bool keep);
    void translate(std::shared_ptr<Layer> mask, const G3D::Vector2& offset, bool keep);
    // Maps the pixels (only the masked ones with a mask) through matrix with
    // bicubic resampling; a text layer's placement is mapped instead.
    void transform(const G3D::Matrix2D& matrix);
    void transform(std::shared_ptr<Layer> mask, const G3D::Matrix2D& matrix);
    // Write the moved or transformed layer into target and report each
    // finished target tile through updated. This layer and the mask must not
    // change while they run; target is read only through the reported keys.
    void translateCopy(std::shared_ptr<Layer> target, TransformUpdatedTiles& updated, const G3D::Vector2& offset,
                       std::shared_ptr<Layer> mask, bool keep, bool updateBoundingBox) const;
    // affine skips the projective division.
    void transformCopy(std::shared_ptr<Layer> target, TransformUpdatedTiles& updated, const G3D::Matrix2D& matrix,
                       std::shared_ptr<Layer> mask, TransformFilterType filter, bool affine,
                       bool updateBoundingBox) const;

private:
    // What a colour fill does to one tile (LayerImage.cpp): the part of its
    // slot to fill, and whether the rest of it is still to be zeroed (a tile
    // the fill made, whose zeroing is left to the task that fills it).
    struct FillPart {
        std::shared_ptr<Tile>* slot;
        int x;
        int y;
        int fromX;
        int toX;
        int fromY;
        int toY;
        bool zeroRest;
    };
    struct FillPlan {
        std::vector<FillPart> parts;
        uint8_t row[Tile::kRowBytes];
    };
    // The parts of a fill, every tile they need made on this thread; the
    // box grows by the rectangle. The tiles made are not written: each is
    // whole only once its part has been done.
    void planFill(const ColourFill& fill, FillPlan& plan);
    // Does one part; parts of different tiles may run at once.
    static void fillPart(const FillPlan& plan, const FillPart& part);
    // compositeLayer and compositeLayers: the steps in turn, behind or not,
    // over the fill when there is one.
    void compositeSteps(const CompositeStep* steps, size_t count, const G3D::Rect2D& rect, bool behind,
                        const ColourFill* under);

    std::unique_ptr<LayerData> d;
};
