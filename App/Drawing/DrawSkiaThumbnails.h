#pragma once
// One panel cell of the panel organiser's grid and of the panel strip: a
// rounded card with the panel's thumbnail, its name, a line of state marks
// and its duration, and up to four titled text blocks; plus the add-panel
// card. The caller lays out the grid and calls drawPanel once per visible
// cell. Thumbnails are made on the drawer's own pool; a cell whose thumbnail
// is not ready shows a refresh icon and says so, and the caller paints again
// later. Painting and the caches belong to the caller's thread.

#include "App/Drawing/DrawSkiaBase.h"

#include <cstdint>
#include <memory>
#include <string>

class DrawSkiaStyle;
class Panel;
class Project;
class QPainter;

class DrawSkiaThumbnails : public DrawSkiaBase {
public:
    class Data;

    // What a cell shows.
    struct Settings {
        int32_t reserved = 0; // not read
        bool showThumbnail = true;
        bool showName = true;
        bool showInfo = true;
        bool showAction = false;
        bool showDialogue = false;
        bool showCamera = false;
        bool showNotes = false;
        // Enables the canvas and stage loaded marks.
        bool showDevelopmentFeatures = false;
    };

    DrawSkiaThumbnails();
    // Waits for the thumbnail jobs still running.
    ~DrawSkiaThumbnails() override;
    DrawSkiaThumbnails(const DrawSkiaThumbnails&) = delete;
    DrawSkiaThumbnails& operator=(const DrawSkiaThumbnails&) = delete;

    // Paints the cell whose top-left corner is (x, y). True when it shows the
    // refresh icon because its thumbnail is not ready; false otherwise, also
    // when nothing was drawn (no project or panel).
    bool drawPanel(QPainter* painter, const std::shared_ptr<Panel>& panel, const Project* project,
                   const Settings& settings, const DrawSkiaStyle& style, bool current, bool selected, float pixelRatio,
                   int x, int y, int cellWidth, int cellHeight, int thumbnailWidth, int thumbnailHeight);
    // One titled text block at (x + dx, y + dy); dy moves past it. font is
    // resized here. The two unnamed sizes are not read.
    void drawPanelText(QPainter* painter, QFont& font, const DrawSkiaStyle& style, int x, int y, int cellWidth, int,
                       int textWidth, int, bool current, bool selected, int& dx, int& dy, const char* title,
                       const char* text);
    // The add-panel card.
    void drawPlusSymbol(QPainter* painter, const DrawSkiaStyle& style, int x, int y, int width, int height);

    // Called when the thumbnail size or the pixel ratio changes.
    void clearPanelThumbanailPreviews();
    // Blocks until every queued thumbnail job has finished.
    void waitForJobs();

    // The name's font size for a cell width: 3 below 70 up to 11 from 181.
    static int nameFontSize(int cellWidth);
    // "%d frames" in cells wider than 89, else "%d fm".
    static std::string durationText(int frames, int cellWidth);
    // 7 below 125, 8 below 135, else 9.
    static int durationFontSize(int cellWidth);

private:
    Data* d = nullptr;
};
