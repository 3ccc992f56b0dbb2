#pragma once
// The PDF storyboard: the exported panels on A4 pages in one of three
// layouts (a landscape grid of nine, a portrait sheet of three with their
// texts, or one panel a landscape page), each page with the logo and the
// project's name at the top and the page number at the bottom.

#include <QImage>
#include <QSize>
#include <QSizeF>

#include <cstdint>
#include <string>
#include <vector>

class CanvasBaseSettings;
struct ExportSettings;
class Panel;
class Project;
class ProjectPanelManager;
class ProgressIndicator;
class QFont;
class QPainter;
class QPdfWriter;
struct SimpleImage;

struct PdfExportSettings {
    enum Layout : int {
        LayoutNone = -1,
        LayoutGrid = 0,
        LayoutPortraitDetailed = 1,
        LayoutFullPage = 2,
    };
    // The storyboard's path; it is written beside it as path + ".temp" and
    // moved over it once complete.
    std::string path;
    Layout layout = LayoutGrid;
    // The DPI combo box's row: 0 72, 1 96, 2 150, 3 300, 4 600 dots per inch.
    int dpiRow = 3;
    // An image file for the header; empty (or unreadable) takes the built-in banner.
    std::string logoPath;
    // The panels to export, in order.
    std::vector<std::string> panelUuids;
};

// A panel's picture scaled once to the size the page shows it at, in the
// 32-bit RGB the PDF writer takes without converting. The panel's pixels
// are copied into a 32-bit buffer kept from one panel to the next (a fresh
// full-size image for every panel costs more in page faults than the
// copy), and scaled from there.
class PDFPageImage {
public:
    // Null when the image has no pixels or is neither RGB nor RGBA (whose
    // alpha is dropped: panels are rendered over their background).
    const QImage& scaled(const SimpleImage& image, QSize size);

private:
    QImage m_source;
    QImage m_page;
    QImage m_none;
};

class PDFUtils {
public:
    static constexpr const char* kDocumentTitle = "Quarvel PDF";
    static constexpr const char* kBuiltInLogo = ":/Media/highResBanner";

    // The page geometry of one document: the first four measured from the
    // writer, lengths below in centimetres.
    struct LayoutInfo {
        float pageWidth = 0;
        float pageHeight = 0;
        float pixelsPerCmX = 0;
        float pixelsPerCmY = 0;
        float rowSpacing = 0;
        float columnSpacing = 0;
        float imageWidth = 0;
        float imageHeight = 0;
        float marginLeft = 0;
        float marginRight = 0;
        float marginTop = 0;
        float marginBottom = 0;
    };

    // The geometry of a layout on the writer's pages, at its resolution.
    static LayoutInfo layoutInfo(const QPdfWriter& writer, PdfExportSettings::Layout layout);
    // The size in pixels at which a canvas of the given size fills the
    // layout's image box, keeping its shape; the picture is the whole
    // pixels of it.
    static QSizeF panelDrawnSize(const LayoutInfo& info, int canvasWidth, int canvasHeight);
    static QSize panelImageSize(const QSizeF& drawn);

    // The storyboard the export record asks for, of the given panels: the
    // first layout button checked of grid, portrait detailed and full page.
    static PdfExportSettings settingsFor(const ExportSettings& exportSettings,
                                         const std::vector<std::string>& panelUuids);

    // manager may be null: canvases then load on this thread.
    PDFUtils(Project* project, ProjectPanelManager* manager, const PdfExportSettings& settings);
    virtual ~PDFUtils() = default;

    // Writes the storyboard. False, with a line in errors, when no layout is
    // chosen or the file cannot be written; panel load errors are appended
    // and writing goes on. progress may be null.
    bool exportPDF(const CanvasBaseSettings& canvasSettings, std::string& errors, ProgressIndicator* progress);

    static int dpiForRow(int row);
    // "-" without a timing entry for the panel.
    static std::string durationText(const Project& project, const std::string& uuid);
    // "%.2fmm", or " -- mm" for a value near 0 or beyond +-10000.
    static std::string focalLengthText(float focalLength);
    // "3/12" on the third of twelve pages.
    static std::string pageText(int pageIndex, int pageCount);

    const QImage& logo() const { return m_logo; }

private:
    bool exportLayout(const CanvasBaseSettings& canvasSettings, std::string& errors, ProgressIndicator* progress);
    void setupWriter(QPdfWriter& writer, bool portrait) const;
    void drawHeaderFooter(QPainter& painter, QFont& font, const LayoutInfo& info, const QImage& scaledLogo,
                          const std::string& projectName, int pageIndex, int pageCount) const;
    void drawNameBand(QPainter& painter, QFont& font, const LayoutInfo& info, const Panel& panel, int x, int y,
                      float w, float h, float bandHeightCm) const;
    void drawSections(QPainter& painter, QFont& font, const LayoutInfo& info, const Panel& panel, int x,
                      int y) const;

    Project* m_project;
    ProjectPanelManager* m_manager;
    PdfExportSettings m_settings;
    QImage m_logo;
};
