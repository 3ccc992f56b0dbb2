#pragma once
// The brush library as the brush-presets palette shows it: the favourites
// strip (one square button per preset of the root folder) and the preset
// list (folder headers and preset cells in four preview modes). Tip
// thumbnails (one dab) are rendered on the drawing thread; stroke thumbnails
// (a sample stroke) on the drawer's own pool, a cell showing a placeholder
// text and the draw answering false until its stroke is ready.
//
// Drawing and the caches belong to the painting thread. A stroke job touches
// only its own image, preset copy and completion flag (set last), all held
// by shared pointers, so emptying the caches never frees what a job uses.
//
// The list and the favourites strip share the cache keys and the tip cache
// (at different tip sizes): give each its own drawer.

#include "App/Drawing/DrawSkiaBase.h"

#include <atomic>
#include <cstdint>
#include <memory>

class BrushFolder;
class BrushPreset;
class BrushPresets;
class DrawSkiaStyle;
class QPainter;
class SimpleImage;

// The palette's preview mode.
enum BrushPresetsStyle : int32_t {
    BrushPresetsStyleList = 1,
    BrushPresetsStyleTip = 2,
    BrushPresetsStyleStroke = 3,
    BrushPresetsStyleTipAndStroke = 4,
};

// Only chooses the corner radius: 0 gives 5 pixels, anything else 8.
enum BrushPresetsDrawStyle : int32_t {
    BrushPresetsDrawStyleDefault = 0,
};

class DrawSkiaBrushPresets : public DrawSkiaBase {
public:
    class Data;

    static constexpr const char* kUpdatingStrokeText = "Updating Stroke Preview...";

    DrawSkiaBrushPresets();
    // Waits for the stroke jobs still running.
    ~DrawSkiaBrushPresets() override;
    DrawSkiaBrushPresets(const DrawSkiaBrushPresets&) = delete;
    DrawSkiaBrushPresets& operator=(const DrawSkiaBrushPresets&) = delete;

    // A preset cell: List 24, Tip 48, Stroke 54, Tip and Stroke 54, other 48.
    static int brushWidgetHeight(BrushPresetsDrawStyle drawStyle, BrushPresetsStyle presetStyle);
    // A folder header: 26.
    static int folderWidgetHeight(BrushPresetsDrawStyle drawStyle);

    // The whole list from y = top; false while a stroke thumbnail is pending.
    // A change of mode, width or scale empties the thumbnail caches.
    bool drawBrushPresets(const DrawSkiaStyle& style, QPainter* painter, BrushPresetsDrawStyle drawStyle,
                          BrushPresetsStyle presetStyle, const std::shared_ptr<BrushPresets>& presets, int top,
                          int width, float scale);
    // A folder (with its header when asked) and, unless collapsed, its
    // children; x is the indent, y advances past what was drawn. The AND of
    // the children's results.
    bool drawBrushFolder(const DrawSkiaStyle& style, QPainter* painter, BrushPresetsDrawStyle drawStyle,
                         BrushPresetsStyle presetStyle, const std::shared_ptr<BrushFolder>& folder, int& x, int& y,
                         int width, float scale, bool header);
    // One cell; y advances by the cell height. False only while its stroke
    // thumbnail is pending. A null preset draws nothing and keeps y.
    bool drawBrushPreset(const DrawSkiaStyle& style, QPainter* painter, BrushPresetsDrawStyle drawStyle,
                         BrushPresetsStyle presetStyle, const std::shared_ptr<BrushPreset>& preset, int& x, int& y,
                         int width, float scale, bool selected);

    // The favourites strip: child i of the root at x = i x (cellWidth + 2);
    // folders leave their place empty. Returns true.
    bool drawBrushFavorites(const DrawSkiaStyle& style, QPainter* painter, const std::shared_ptr<BrushPresets>& presets,
                            int cellWidth, int cellHeight, float scale, int selectedIndex);
    bool drawBrushFavorite(const DrawSkiaStyle& style, QPainter* painter, const std::shared_ptr<BrushPreset>& preset,
                           int x, int y, int width, int height, float scale, bool selected);

    // A height estimate: 54 per preset and 25 per subfolder header, a
    // collapsed folder counting only its header; 0 for an empty library.
    int drawHeight(BrushPresetsDrawStyle drawStyle, BrushPresetsStyle presetStyle,
                   const std::shared_ptr<BrushPresets>& presets);
    int drawBrushFolderHeight(BrushPresetsDrawStyle drawStyle, BrushPresetsStyle presetStyle,
                              const std::shared_ptr<BrushFolder>& folder, bool header);

    // Blocks until every queued stroke job has finished.
    void waitForJobs();

    // The pool job: a sample stroke on white, then done becomes true.
    static void generateStrokeThumbnail(std::shared_ptr<std::atomic<bool>> done, std::shared_ptr<SimpleImage> image,
                                        std::shared_ptr<BrushPreset> preset, int width, int height, float scale);

private:
    // The preset's tip thumbnail from the cache, rendered now when missing.
    QImage tipImage(const std::shared_ptr<BrushPreset>& preset, float size, float scale);

    Data* d = nullptr;
};
