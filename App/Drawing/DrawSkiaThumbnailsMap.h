#pragma once
// Two overviews of the project's panels in a narrow strip:
// - DrawSkiaThumbnailsMap, the vertical panel map beside the canvas view:
//   one card per panel stacked top to bottom, an add-panel card at the end
//   and a translucent window over the run of panels the canvas view shows,
//   with the map's hit tests and window moves. Its thumbnails are made on
//   its own pool, as the grid's are.
// - DrawSkiaThumbnailsMiniMap, the mini map of the panel organiser's grid:
//   the grid scaled down into a column, with tag-coloured cells, group bands
//   and the window of the grid's scroll position, and the mapping of mouse
//   positions back to scroll positions.
// Both run on the caller's (main) thread; the widgets pass the geometry.

#include "App/Drawing/DrawSkiaBase.h"

#include <memory>
#include <vector>

class Project;
class QPainter;

class DrawSkiaThumbnailsMap : public DrawSkiaBase {
public:
    class Data;

    DrawSkiaThumbnailsMap();
    // Waits for the thumbnail jobs still running.
    ~DrawSkiaThumbnailsMap() override;
    DrawSkiaThumbnailsMap(const DrawSkiaThumbnailsMap&) = delete;
    DrawSkiaThumbnailsMap& operator=(const DrawSkiaThumbnailsMap&) = delete;

    // Paints the map into a width x height area; startPanelIndex and
    // visiblePanelCount are the canvas view's run of panels. True while a
    // thumbnail is not ready.
    bool drawVerticalMap(QPainter* painter, const Project* project, int startPanelIndex, int visiblePanelCount,
                         int width, int height, float pixelRatio);
    // startPanelIndex moved by the whole cells between fromY and toY.
    int moveViewNewStartPanelIdx(const Project* project, int startPanelIndex, int, int width, int, float, int fromY,
                                 int toY);
    // Whether y lies in the view window, both ends included.
    bool insideViewWindow(const Project* project, int startPanelIndex, int visiblePanelCount, int width, int height,
                          float, int y);
    // (panels + 1) cells when fewer panels than visiblePanelCount, else
    // visiblePanelCount cells.
    int viewWindowSize(const Project* project, int, int visiblePanelCount, int width);
    // The project index of the panel whose card row holds y (ends included,
    // the upper row winning on a border), or -1.
    int insidePanel(const Project* project, int startPanelIndex, int visiblePanelCount, int width, int height, float,
                    int y);

    // The card's thumbnail height for a map width: the default canvas aspect
    // over width - 16, rounded up.
    static int thumbnailHeight(const Project* project, int width);
    // A card row: the thumbnail height plus 8.
    static int cellHeight(const Project* project, int width);
    // How far the map is scrolled so that the view window is centred; limited
    // to the content only when the content is taller than the map.
    static int mapScroll(const Project* project, int startPanelIndex, int visiblePanelCount, int width, int height);

    // Blocks until every queued thumbnail job has finished.
    void waitForJobs();

private:
    Data* d = nullptr;
};

class DrawSkiaThumbnailsMiniMap : public DrawSkiaBase {
public:
    class Data;

    // The scale and scroll every mini-map operation shares.
    struct Geometry {
        // Mini-map pixels per grid pixel: mapWidth / gridWidth x 0.9.
        float k = 0.0f;
        // The grid's content height: the last cell's top + cellHeight + 10.
        int total = 0;
        // The mini map's own scroll, in proportion with the grid's.
        int scroll = 0;
    };

    DrawSkiaThumbnailsMiniMap();
    ~DrawSkiaThumbnailsMiniMap() override;
    DrawSkiaThumbnailsMiniMap(const DrawSkiaThumbnailsMiniMap&) = delete;
    DrawSkiaThumbnailsMiniMap& operator=(const DrawSkiaThumbnailsMiniMap&) = delete;

    // cellX and cellY give each panel's cell in the grid (project order, grid
    // pixels); groups gives per cell the group it starts (-1 for none).
    void drawMiniMap(QPainter* painter, const Project* project, const std::vector<int>& cellX,
                     const std::vector<int>& cellY, const std::vector<int>& groups, int gridWidth, int viewportHeight,
                     int scrollY, int mapX, int mapY, int mapWidth, int mapHeight, int cellWidth, int cellHeight);
    // The mouse's distance below the view window's top, in grid pixels.
    int mapToViewY(const std::vector<int>& cellY, int gridWidth, int viewportHeight, int scrollY, int mapY,
                   int mapWidth, int mapHeight, int cellHeight, int mouseY, bool fitContent);
    bool insideViewWindowY(const std::vector<int>& cellY, int gridWidth, int viewportHeight, int scrollY, int mapY,
                           int mapWidth, int mapHeight, int cellHeight, int mouseY);

    // A grid without cells has only its margin; a grid that fits its
    // viewport does not scroll the mini map.
    static Geometry geometry(const std::vector<int>& cellY, int gridWidth, int viewportHeight, int scrollY,
                             int mapWidth, int cellHeight);

private:
    Data* d = nullptr;
};
