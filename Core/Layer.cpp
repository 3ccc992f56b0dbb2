/*
 * Implements the layer node: its attributes, its place in the tree, its map of pixel tiles and the
 * bounding box worked out from them. The methods work on the one LayerData behind d, and several
 * reach directly into the d of a child or of another layer. Pixel coordinates are shifted down to
 * a tile column and row, packed into a map key, and the pixel is then addressed inside the tile
 * found. Writers stamp a tile and clear its empty flag; getTiles, tileRange and through it
 * generateBoundingBox depend on that flag, so pixels have to be marked before the box is
 * recomputed.
 */
#include "Core/Layer.h"

#include "Base/Dispatch.h"
#include "Core/Guid.h"
#include "Core/LayerText.h"
#include "Core/SimpleImage.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

namespace {

// Indexed by the numeric value of LayerType, so the order here must follow the enum.
constexpr const char* kLayerTypeNames[] = {"Bitmap", "Group", "Text"};
constexpr const char* kBlendTypeNames[] = {
    "Normal",      "Darken",     "Multiply", "ColorBurn",  "LinearBurn", "Lighten",
    "Screen",      "ColorDodge", "Overlay",  "SoftLight",  "HardLight",  "VividLight",
    "LinearLight", "PinLight",   "HardMix",  "Difference", "Exclusion",  "Substract",
};
// Names are looked up by the mode's numeric value. The assertion catches a missing or surplus
// entry up to Substract, but not two entries in the wrong order.
static_assert(sizeof(kBlendTypeNames) / sizeof(kBlendTypeNames[0]) ==
              static_cast<size_t>(LayerBlendType::Substract) + 1);

// Fixed part of a layer's memory estimate: the handle and its record.
constexpr size_t kLayerHandleMemSize = 16;
constexpr size_t kLayerDataMemSize = 240;
// A tile map entry, and the whole cost of an entry without a tile.
constexpr size_t kTileEntryMemSize = 4;

// tileRange's starting values, kept when no tile counts.
constexpr int kTileRangeMinStart = 65535;
constexpr int kTileRangeMaxStart = -65535;

// Alpha is the top byte of each pixel's word: or-ing words and testing the
// top byte of the result tells whether any of them has alpha, where a test
// of every alpha byte would go a byte at a time.
constexpr int kAlphaChunk = 16;

// Four pixels' words; the vector type keeps the running ors in registers,
// where an array of 64-bit words went through the stack on every step and
// made this search the larger part of the bounding box a loaded layer needs.
using PixelWords = uint32_t __attribute__((vector_size(16)));
// Alpha is byte 3 of a pixel, which is the top byte of the word only when it is loaded on a
// little-endian machine.
constexpr uint32_t kAlphaBits = 0xff000000u;

// Whether a pixel in columns first..last-1 of a row has alpha: sixteen
// pixels a step into four running ors, then four, then one at a time.
bool anyAlpha(const uint8_t* pixels, int first, int last) {
    const uint8_t* at = pixels + static_cast<size_t>(first) * 4;
    int count = last - first;
    PixelWords any0{}, any1{}, any2{}, any3{};
    // A range of 39 pixels takes two steps here, one step of four below and three single pixels.
    // An empty range falls through all three loops and gives false.
    for (; count >= 16; count -= 16, at += 64) {
        PixelWords words[4];
        // Copied rather than read through a cast pointer: a range may start at any column, so the
        // address need not have the 16-byte alignment the vector type expects.
        std::memcpy(words, at, sizeof(words));
        any0 |= words[0];
        any1 |= words[1];
        any2 |= words[2];
        any3 |= words[3];
    }
    PixelWords any = (any0 | any1) | (any2 | any3);
    for (; count >= 4; count -= 4, at += 16) {
        PixelWords words;
        std::memcpy(&words, at, sizeof(words));
        any |= words;
    }
    // The colour bytes are or-ed along with alpha and may hold anything; only the mask in the
    // return statement drops them.
    uint32_t rest = any[0] | any[1] | any[2] | any[3];
    for (; count > 0; --count, at += 4) {
        uint32_t word;
        std::memcpy(&word, at, sizeof(word));
        rest |= word;
    }
    return (rest & kAlphaBits) != 0;
}

bool hasAlpha(const uint8_t* pixels, int px) { return pixels[static_cast<size_t>(px) * 4 + 3] != 0; }

// The first row of a tile from the top (fromTop) or from the bottom that
// holds a pixel with alpha, or -1. Stops at that row.
int alphaRow(const Tile& tile, bool fromTop) {
    const int size = tile.size;
    for (int i = 0; i < size; ++i) {
        // From the bottom, i = 0 is row size - 1, so the first hit is the lowest row with alpha.
        const int py = fromTop ? i : size - 1 - i;
        if (anyAlpha(tile.pixels + static_cast<size_t>(py) * size * 4, 0, size))
            return py;
    }
    return -1;
}

// The first column of a tile from the left (fromLeft) or from the right that
// holds a pixel with alpha, or -1. Each row is searched only up to the best
// column so far, a chunk of words at a time, and the search ends once the
// tile's own edge column is reached: a tile filled to its edge costs one
// chunk a row.
int alphaColumn(const Tile& tile, bool fromLeft) {
    const int size = tile.size;
    // Columns still worth a look: [0, bound) from the left, (bound, size)
    // from the right.
    int bound = fromLeft ? size : -1;
    // Column 0 from the left, or size - 1 from the right, cannot be improved on, so the remaining
    // rows are skipped.
    for (int py = 0; py < size && bound != (fromLeft ? 0 : size - 1); ++py) {
        const uint8_t* row = tile.pixels + static_cast<size_t>(py) * size * 4;
        if (fromLeft) {
            // If row 0 has its first alpha at column 40, it is found in the chunk 32 to 47 and
            // bound becomes 40. Row 1 then looks at 0 to 15, 16 to 31 and 32 to 39 only, since a
            // hit at 40 or beyond would change nothing.
            for (int first = 0; first < bound; first += kAlphaChunk) {
                const int last = std::min(first + kAlphaChunk, bound);
                if (!anyAlpha(row, first, last))
                    continue;
                for (int px = first; px < last; ++px) {
                    if (hasAlpha(row, px)) {
                        bound = px;
                        break;
                    }
                }
                // Later chunks hold only larger columns, so the row is finished at its first chunk
                // with alpha.
                break;
            }
        } else {
            // The mirror image, with last exclusive: at size 128 and bound 100 the chunks are 112
            // to 127 and then 101 to 111, the lower end being cut off at bound + 1.
            for (int last = size; last > bound + 1; last -= kAlphaChunk) {
                const int first = std::max(last - kAlphaChunk, bound + 1);
                if (!anyAlpha(row, first, last))
                    continue;
                for (int px = last - 1; px >= first; --px) {
                    if (hasAlpha(row, px)) {
                        bound = px;
                        break;
                    }
                }
                break;
            }
        }
    }
    // A bound still at its starting value means no row had alpha. The starting value differs by
    // side: size from the left, -1 from the right.
    return bound == (fromLeft ? size : -1) ? -1 : bound;
}

// Floor division by the tile size, for any sign.
int tileIndex(long long pixel) {
    // The shift rounds towards minus infinity where a division would round towards zero: pixel -1
    // belongs to tile -1, not to tile 0.
    const long long index = pixel >> Tile::kShift;
    // Clamped while still wide, so that the narrowing to int cannot change the value.
    return static_cast<int>(std::clamp<long long>(index, Tile::kMinIndex, Tile::kMaxIndex));
}

} // namespace

Layer::Layer() : Layer(kUntitledLabel, LayerType::Bitmap) {}

Layer::Layer(const std::string& label, LayerType type) : d(std::make_unique<LayerData>()) {
    d->uuid = Guid::createBraced();
    d->type = type;
    d->label = label;
    if (type == LayerType::Text)
        d->layerText = std::make_shared<LayerText>();
}

Layer::Layer(const Layer& source, bool keepUuid, bool deepChildren) : d(std::make_unique<LayerData>()) {
    const LayerData& s = *source.d;
    d->uuid = keepUuid ? s.uuid : Guid::createBraced();
    d->type = s.type;
    d->label = s.label;
    d->visible = s.visible;
    d->opacity = s.opacity;
    d->blendType = s.blendType;
    d->editable = s.editable;
    d->groupExpand = s.groupExpand;
    if (s.layerText)
        d->layerText = std::make_shared<LayerText>(*s.layerText);
    d->boundingBox = s.boundingBox;
    // The copy goes on numbering from the source's counter instead of starting again at 0.
    d->tileChangeCounter.store(s.tileChangeCounter.load());
    // Set before reserve, which works out its bucket count from the load factor; the loop below
    // then fills the map without rehashing.
    d->tiles.max_load_factor(1.0f);
    d->tiles.reserve(s.tiles.size());
    // An entry without a tile is copied as such, so both maps have the same keys.
    for (const auto& [key, tile] : s.tiles)
        d->tiles.emplace(key, tile ? std::make_shared<Tile>(*tile) : nullptr);
    // The copy names the source's parent, but that parent's children list does not gain the copy.
    d->parent = s.parent;
    // Copied children also take over their source's parent reference, because no shared pointer to
    // the layer under construction exists yet. Calling updateParents on the finished copy points
    // them at it. After a copy without deepChildren, that call would redirect the very children
    // the source still lists.
    for (const auto& child : s.children) {
        if (deepChildren && child)
            d->children.push_back(std::make_shared<Layer>(*child, keepUuid, deepChildren));
        else
            d->children.push_back(child);
    }
    d->thumbnailImage = s.thumbnailImage;
    d->thumbnailImagePixelRatio = s.thumbnailImagePixelRatio;
}

Layer::~Layer() = default;

const std::string& Layer::uuid() const { return d->uuid; }
void Layer::setUuid(const std::string& uuid) { d->uuid = uuid; }
void Layer::generateNewUuid() { d->uuid = Guid::createBraced(); }

LayerType Layer::type() const { return d->type; }

void Layer::setType(LayerType type) {
    d->type = type;
    if (type == LayerType::Text && !d->layerText)
        d->layerText = std::make_shared<LayerText>();
}

void Layer::type(std::string& name) const {
    // As an unsigned number a negative type becomes very large, so the single comparison below
    // rejects values on both sides of the table.
    const auto index = static_cast<uint32_t>(d->type);
    if (index < sizeof(kLayerTypeNames) / sizeof(kLayerTypeNames[0]))
        name = kLayerTypeNames[index];
}

void Layer::blendType(std::string& name) const {
    const auto index = static_cast<uint32_t>(d->blendType);
    if (index < sizeof(kBlendTypeNames) / sizeof(kBlendTypeNames[0]))
        name = kBlendTypeNames[index];
}

const std::string& Layer::label() const { return d->label; }
void Layer::setLabel(const std::string& label) { d->label = label; }
bool Layer::visible() const { return d->visible; }
void Layer::setVisible(bool visible) { d->visible = visible; }
const float& Layer::opacity() const { return d->opacity; }
void Layer::setOpacity(const float& opacity) { d->opacity = opacity; }
LayerBlendType Layer::blendType() const { return d->blendType; }
void Layer::setBlendType(LayerBlendType blendType) { d->blendType = blendType; }
bool Layer::editable() const { return d->editable; }
void Layer::setEditable(bool editable) { d->editable = editable; }
bool Layer::groupExpand() const { return d->groupExpand; }
void Layer::setGroupExpand(bool groupExpand) { d->groupExpand = groupExpand; }
const std::shared_ptr<LayerText>& Layer::layerText() const { return d->layerText; }
void Layer::setLayerText(std::shared_ptr<LayerText> layerText) { d->layerText = std::move(layerText); }
const G3D::Rect2D& Layer::boundingBox() const { return d->boundingBox; }
void Layer::setBoundingBox(const G3D::Rect2D& boundingBox) { d->boundingBox = boundingBox; }
const std::shared_ptr<SimpleImage>& Layer::thumbnailImage() const { return d->thumbnailImage; }
void Layer::setThumbnailImage(std::shared_ptr<SimpleImage> image) { d->thumbnailImage = std::move(image); }
const float& Layer::thumbnailImagePixelRatio() const { return d->thumbnailImagePixelRatio; }
void Layer::setThumbnailImagePixelRatio(const float& ratio) { d->thumbnailImagePixelRatio = ratio; }

// Children are not included, so the size of a group is that of its own record, strings, tiles and
// thumbnail.
size_t Layer::memSize() const {
    size_t size = kLayerHandleMemSize + kLayerDataMemSize + d->uuid.size() + d->label.size();
    for (const auto& entry : d->tiles)
        size += kTileEntryMemSize + (entry.second ? entry.second->memSize() : 0);
    if (d->thumbnailImage)
        size += d->thumbnailImage->memSize();
    return size;
}

bool Layer::worldVisible() const {
    if (!d->visible)
        return false;
    // The parent is held weakly: one that no longer exists ends the walk just as having no parent
    // does.
    const auto parent = d->parent.lock();
    return parent ? parent->worldVisible() : true;
}

// Opacities multiply up the tree: a layer at 0.5 in a group at 0.5 under a root at 1 gives 0.25.
float Layer::worldOpacity() const {
    const auto parent = d->parent.lock();
    return parent ? d->opacity * parent->worldOpacity() : d->opacity;
}

bool Layer::worldEditable() const {
    if (!d->editable)
        return false;
    const auto parent = d->parent.lock();
    return parent ? parent->worldEditable() : true;
}

const std::weak_ptr<Layer>& Layer::parent() const { return d->parent; }
void Layer::setParent(std::shared_ptr<Layer> parent) { d->parent = parent; }
LayerList& Layer::children() { return d->children; }
const LayerList& Layer::children() const { return d->children; }

// Static and given a shared pointer, because the children's weak references can only be made from
// one, not from a plain this.
void Layer::updateParents(std::shared_ptr<Layer> group) {
    if (!group)
        return;
    for (const auto& child : group->d->children) {
        if (!child)
            continue;
        child->d->parent = group;
        // Only children of type Group are descended into; a child of another type has its own
        // parent set, but its children list is left alone.
        if (child->d->type == LayerType::Group)
            updateParents(child);
    }
}

void Layer::removeChild(std::shared_ptr<Layer> layer) {
    if (!layer)
        return;
    auto& children = d->children;
    // Matched by uuid, not by address, so a copy made with keepUuid also identifies the child.
    // Erasing invalidates iterators into the children list, so a caller must not call this while
    // looping over it.
    const auto found = std::find_if(children.begin(), children.end(), [&](const std::shared_ptr<Layer>& child) {
        return child && child->d->uuid == layer->d->uuid;
    });
    if (found != children.end())
        children.erase(found);
}

bool Layer::isChild(std::shared_ptr<Layer> layer, bool recursive) const {
    if (!layer)
        return false;
    for (const auto& child : d->children) {
        if (!child)
            continue;
        if (child->d->uuid == layer->d->uuid)
            return true;
        // Each child is compared before its own subtree is searched, and only groups are searched.
        // As in removeChild, the uuid decides.
        if (recursive && child->d->type == LayerType::Group && child->isChild(layer, true))
            return true;
    }
    return false;
}

// For a group holding one bitmap and one subgroup of two bitmaps the result is 3 without groups
// and 4 with them. The layer it is called on is not counted.
int Layer::countChildren(bool includeGroups) const {
    int count = 0;
    for (const auto& child : d->children) {
        if (!child)
            continue;
        if (child->d->type == LayerType::Group)
            count += (includeGroups ? 1 : 0) + child->countChildren(includeGroups);
        else
            count += 1;
    }
    return count;
}

void Layer::boundingBoxIncludeChildren(G3D::Rect2D& rect) const {
    // rect is not reset first, so the caller's starting value is part of the result. Hidden layers
    // are merged too.
    rect.merge(d->boundingBox);
    for (const auto& child : d->children) {
        if (child)
            child->boundingBoxIncludeChildren(rect);
    }
}

std::shared_ptr<Tile> Layer::getTile(int x, int y) const {
    // A key that is absent and a key stored with a null tile both give null; only tileCount and
    // the map itself tell them apart.
    const auto found = d->tiles.find(Tile::key(x, y));
    return found != d->tiles.end() ? found->second : nullptr;
}

namespace {

// The map slot of (x, y), holding a new empty tile when it held none.
std::shared_ptr<Tile>& slotCreateIfNull(TileMap& tiles, int x, int y) {
    // The index operator adds a null entry for a missing key, so one lookup serves both cases. The
    // returned reference survives later insertions, even when the map rehashes, and ends only when
    // this entry is erased.
    auto& tile = tiles[Tile::key(x, y)];
    if (!tile)
        tile = std::make_shared<Tile>(Tile::kSize, x, y);
    return tile;
}

} // namespace

// Does not stamp the tile or touch its empty flag. A caller that writes pixels has to call
// updateTile and clear the flag itself, or getTiles and tileRange pass the tile over while the
// flag is set.
std::shared_ptr<Tile> Layer::getTileCreateIfNull(int x, int y) { return slotCreateIfNull(d->tiles, x, y); }

// Replaces whatever the slot held. A null tile still leaves an entry behind, which tileCount
// counts.
void Layer::insertTile(int x, int y, std::shared_ptr<Tile> tile) { d->tiles[Tile::key(x, y)] = std::move(tile); }

void Layer::removeTile(int x, int y) { d->tiles.erase(Tile::key(x, y)); }

void Layer::updateTile(const std::shared_ptr<Tile>& tile) {
    // The stamp is the counter's value before the increment, so the first one in a new layer is 0.
    // The empty flag is not changed here.
    if (tile)
        tile->changeStamp = d->tileChangeCounter.fetch_add(1);
}

TileMap& Layer::tiles() { return d->tiles; }
const TileMap& Layer::tiles() const { return d->tiles; }
size_t Layer::tileCount() const { return d->tiles.size(); }

void Layer::getTiles(std::unordered_set<int>& keys) const {
    for (const auto& [key, tile] : d->tiles) {
        if (tile && !tile->empty)
            keys.insert(key);
    }
}

void Layer::rectTileRange(int x, int y, int w, int h, int& firstX, int& firstY, int& lastX, int& lastY) {
    firstX = tileIndex(x);
    // The far edge x + w itself is included: x = 100 and w = 28 end at pixel 127, yet 128 lies in
    // column 1, so columns 0 and 1 are given. The sum is formed in long long because it may pass
    // the range of int.
    lastX = tileIndex(static_cast<long long>(x) + w);
    firstY = tileIndex(y);
    lastY = tileIndex(static_cast<long long>(y) + h);
}

void Layer::getRectTiles(std::unordered_set<int>& keys, int x, int y, int w, int h) const {
    int firstX, firstY, lastX, lastY;
    rectTileRange(x, y, w, h, firstX, firstY, lastX, lastY);
    // A negative size can put the last index below the first, in which case no key is added.
    for (int tx = firstX; tx <= lastX; ++tx) {
        for (int ty = firstY; ty <= lastY; ++ty)
            keys.insert(Tile::key(tx, ty));
    }
}

void Layer::getRectTiles(std::unordered_set<int>& keys, const G3D::Rect2D& rect) const {
    if (!rect.isFinite())
        return;
    // Beyond these no tile can be keyed, and the conversions below stay defined.
    constexpr float kLimit = 1.0e9f;
    const float x0 = std::clamp(std::floor(rect.x0()), -kLimit, kLimit);
    const float y0 = std::clamp(std::floor(rect.y0()), -kLimit, kLimit);
    // Rounding the corner down and the size up separately still reaches the tile of the far edge,
    // because the range includes its end. With x0 = 0.9 and width 127.5 the edge is 128.4; 0 + 128
    // gives 128, which is column 1 as needed.
    const float w = std::clamp(std::ceil(rect.width()), 0.0f, kLimit);
    const float h = std::clamp(std::ceil(rect.height()), 0.0f, kLimit);
    getRectTiles(keys, static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(w), static_cast<int>(h));
}

void Layer::tileRange(int& minX, int& minY, int& maxX, int& maxY) const {
    if (d->tiles.empty()) {
        minX = minY = maxX = maxY = 0;
        return;
    }
    // When no tile counts, these values leave each minimum above its maximum, so a loop from
    // minimum to maximum runs zero times. generateBoundingBox relies on this.
    minX = minY = kTileRangeMinStart;
    maxX = maxY = kTileRangeMaxStart;
    for (const auto& [key, tile] : d->tiles) {
        if (!tile || tile->empty)
            continue;
        const int x = Tile::keyX(key);
        const int y = Tile::keyY(key);
        minX = std::min(minX, x);
        minY = std::min(minY, y);
        maxX = std::max(maxX, x);
        maxY = std::max(maxY, y);
    }
}

void Layer::preAllocateTiles(std::shared_ptr<Layer> other) {
    if (!other || other.get() == this)
        return;
    // Only the keys matter: an entry of other that is null or empty also gets a tile here. Done
    // before parallel work, this lets the tasks look tiles up without inserting into the map.
    for (const auto& entry : other->d->tiles)
        getTileCreateIfNull(Tile::keyX(entry.first), Tile::keyY(entry.first));
}

const uint8_t* Layer::getPixel(int x, int y) const {
    // The address returned does not keep the tile alive; it is valid only while the tile and its
    // pixels stay in place.
    const auto found = d->tiles.find(Tile::key(x >> Tile::kShift, y >> Tile::kShift));
    if (found == d->tiles.end() || !found->second || !found->second->pixels)
        return nullptr;
    return found->second->pixels + Tile::pixelOffset(x, y);
}

uint8_t* Layer::getPixel(int x, int y, bool create, bool markChanged) {
    const int tx = x >> Tile::kShift;
    const int ty = y >> Tile::kShift;
    Tile* tile = nullptr;
    if (create) {
        // A plain pointer is enough, since the map entry owns the tile for the whole call.
        tile = slotCreateIfNull(d->tiles, tx, ty).get();
    } else {
        const auto found = d->tiles.find(Tile::key(tx, ty));
        if (found != d->tiles.end())
            tile = found->second.get();
    }
    if (!tile || !tile->pixels)
        return nullptr;
    // Marking happens before the caller writes anything, so the tile counts as changed and not
    // empty even if no byte is then altered. Asking with markChanged false and writing anyway
    // leaves both marks stale.
    if (markChanged) {
        tile->changeStamp = d->tileChangeCounter.fetch_add(1);
        tile->empty = false;
    }
    return tile->pixels + Tile::pixelOffset(x, y);
}

void Layer::getPixelRect(uint8_t** addresses, int x, int y, int w, int h, bool create, bool markChanged) {
    if (!addresses || w <= 0 || h <= 0)
        return;
    // Every entry starts as null, so the walk only has to write those whose tile has pixels. The
    // product is formed in size_t because w * h could overflow an int.
    std::fill(addresses, addresses + static_cast<size_t>(w) * static_cast<size_t>(h), nullptr);
    // The tile of the previous pixel (null when it had none), reused while
    // the walk stays inside it.
    bool looked = false;
    // Tile (0, 0) is a real tile, so the zeros below cannot mean "none yet"; looked forces a
    // lookup for the first pixel.
    Tile* current = nullptr;
    int currentX = 0;
    int currentY = 0;
    size_t index = 0;
    for (int py = y; py < y + h; ++py) {
        for (int px = x; px < x + w; ++px, ++index) {
            const int tx = px >> Tile::kShift;
            const int ty = py >> Tile::kShift;
            // A missing tile is remembered as null too, so it is not looked up again for each
            // pixel. A rectangle 130 wide and 2 high from (0, 0) enters columns 0 and 1 in each
            // row: four lookups, and with markChanged two stamps for each tile.
            if (!looked || tx != currentX || ty != currentY) {
                looked = true;
                std::shared_ptr<Tile> tile = create ? getTileCreateIfNull(tx, ty) : getTile(tx, ty);
                if (tile && markChanged) {
                    updateTile(tile);
                    tile->empty = false;
                }
                // The local shared pointer ends with this block; current stays valid because the
                // map still holds the tile.
                current = tile.get();
                currentX = tx;
                currentY = ty;
            }
            if (current && current->pixels)
                addresses[index] = current->pixels + Tile::pixelOffset(px, py);
        }
    }
}

void Layer::generateBoundingBox(bool parallel) {
    // Reset first, so a layer in which no pixel has alpha ends with the empty box and not its old
    // one.
    d->boundingBox = G3D::Rect2D::empty();
    int minTileX = 0, minTileY = 0, maxTileX = 0, maxTileY = 0;
    // Tiles flagged empty do not widen the range, so pixels written without clearing the flag may
    // be left out of the box.
    tileRange(minTileX, minTileY, maxTileX, maxTileY);

    // Each task owns one result: 0 smallest x, 1 smallest y, 2 largest x,
    // 3 largest y. A task stops after the first tile column (or row) from its
    // side that holds a pixel with alpha.
    int results[4] = {INT_MAX, INT_MAX, INT_MIN, INT_MIN};
    // All four tasks search this map at once, which is allowed only while no thread inserts or
    // erases.
    const TileMap& tiles = d->tiles;
    auto scanTile = [&tiles](int tx, int ty, int& result, bool wantX, bool wantMin) {
        const auto found = tiles.find(Tile::key(tx, ty));
        if (found == tiles.end() || !Tile::hasPixels(found->second))
            return false;
        const Tile& tile = *found->second;
        const int edge = wantX ? alphaColumn(tile, wantMin) : alphaRow(tile, wantMin);
        if (edge < 0)
            return false;
        // Turns a place inside a tile into a layer coordinate: column 5 of tile 2 is 2 * 128 + 5 =
        // 261, and column 127 of tile -1 is -1.
        const int value = (wantX ? tx : ty) * Tile::kSize + edge;
        result = wantMin ? std::min(result, value) : std::max(result, value);
        return true;
    };
    auto searchSide = [&](size_t task) {
        const bool wantX = task == 0 || task == 2;
        const bool wantMin = task < 2;
        // The outer loop walks lines of tiles inwards from the task's own side, and the inner loop
        // covers each line. Task 2, the largest x, goes from maxTileX down to minTileX and looks
        // at every row of each column.
        const int outerFirst = wantX ? (wantMin ? minTileX : maxTileX) : (wantMin ? minTileY : maxTileY);
        const int outerLast = wantX ? (wantMin ? maxTileX : minTileX) : (wantMin ? maxTileY : minTileY);
        const int step = wantMin ? 1 : -1;
        const int innerFirst = wantX ? minTileY : minTileX;
        const int innerLast = wantX ? maxTileY : maxTileX;
        // Each task writes only its own element, so the results need no lock.
        int& result = results[task];
        for (int outer = outerFirst; wantMin ? outer <= outerLast : outer >= outerLast; outer += step) {
            bool found = false;
            for (int inner = innerFirst; inner <= innerLast; ++inner) {
                const int tx = wantX ? outer : inner;
                const int ty = wantX ? inner : outer;
                // scanTile stands before the || so that it runs for every tile of the line. With
                // found first, the rest would be skipped after one hit: if the upper tile begins
                // at column 90 and the lower at 12, the answer must be 12.
                found = scanTile(tx, ty, result, wantX, wantMin) || found;
            }
            // Lines further in lie wholly behind this one and cannot give a better edge.
            if (found)
                break;
        }
    };
    if (parallel) {
        // searchSide refers to locals of this call and the results are read straight afterwards,
        // so apply must not return before all four tasks are done.
        Dispatch::apply(4, searchSide);
    } else {
        for (size_t task = 0; task < 4; ++task)
            searchSide(task);
    }
    // The right and bottom edges are exclusive, hence the + 1: a single pixel at (261, 3) gives a
    // box from (261, 3) to (262, 4). If any side found nothing, the box stays empty.
    if (results[0] != INT_MAX && results[1] != INT_MAX && results[2] != INT_MIN && results[3] != INT_MIN)
        d->boundingBox =
            G3D::Rect2D::xyxy(float(results[0]), float(results[1]), float(results[2] + 1), float(results[3] + 1));
}
