#pragma once
// The text-layer layout engine. It lays the paragraphs of a LayerText out
// with QTextLayout (Qt shapes with HarfBuzz), one layout per paragraph and
// one character format per style segment, places the lines itself (each
// run brings its own line height), rasterises the result into the layer's
// tiles through the text's placement matrix and answers the caret and
// hit-test questions.
//
// Text space: the first line's baseline lies on y = 0 (raised by the first
// paragraph's space before); left-aligned text starts at x = 0, centred text
// is centred on x = 0 and right-aligned text ends at x = 0. The placement
// matrix maps text space into canvas pixels.
//
// Offsets are byte offsets into the model's UTF-8 text, counted over all
// paragraphs. Each paragraph converts them to Qt's UTF-16 units through its
// own TextOffsetMap, and the hit tests step over whole characters.
//
// No lock: every owner (canvas view, text tool, command) keeps its own
// instance and uses it, and the paragraphs it made, on one thread.

#include "App/Drawing/DrawSkiaBase.h"
#include "App/Drawing/TextOffsetMap.h"
#include "Base/Rect2D.h"
#include "Core/LayerTextStyleSheets.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QStringList>
#include <QTextLayout>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class Layer;
class LayerText;
class QPainter;

// One laid-out paragraph: its text, its style segments and its lines, with
// the line boxes in the paragraph's own space (top of the first line at 0).
class DrawSkiaCanvasLayerTextParagraph {
public:
    // A stretch of bytes [byteStart, byteEnd) of the paragraph drawn in one style.
    struct Segment {
        int byteStart = 0;
        int byteEnd = 0;
        QFont font;
        // The font's size in pixels.
        float pixelSize = 0.0f;
        QColor colour;
        // Downwards in pixels.
        float baselineShift = 0.0f;
        // Line height as a multiple of the font size; 0 or less keeps the
        // font's own ascent and descent.
        float lineHeight = 0.0f;
        // Upper-cases the segment's characters (each keeping its length).
        bool upperCase = false;
    };

    // The paragraph's bytes with line breaks already normalised; segments in
    // order, together covering the text.
    DrawSkiaCanvasLayerTextParagraph(const std::string& utf8, std::vector<Segment> segments,
                                     Qt::Alignment alignment, float layoutWidth);

    const std::string& utf8() const { return m_utf8; }
    int byteLength() const { return static_cast<int>(m_utf8.size()); }
    const TextOffsetMap& offsets() const { return m_offsets; }
    const std::vector<Segment>& segments() const { return m_segments; }
    const QTextLayout& layout() const { return *m_layout; }

    int lineCount() const { return static_cast<int>(m_lines.size()); }
    // Of a line: its top, baseline and bottom in paragraph space.
    double lineTop(int line) const { return m_lines[size_t(line)].top; }
    double lineBaseline(int line) const { return m_lines[size_t(line)].baseline; }
    double lineBottom(int line) const { return m_lines[size_t(line)].bottom; }

    // The box of the bytes [from, to) inside the line holding from: the caret
    // positions of both ends across the line's whole height. False when the
    // range is empty or outside the text.
    bool characterBox(int from, int to, QRectF& box) const;
    // One box per line that the byte range [from, to) touches, as above.
    void rangeBoxes(int from, int to, std::vector<QRectF>& boxes) const;
    // The ink boxes of every glyph, with the font's height where a line is
    // drawn under or through the text; none for a text of spaces.
    void glyphBoxes(std::vector<QRectF>& boxes) const;
    // Draws the glyphs with the paragraph's top-left at origin.
    void paint(QPainter& painter, const QPointF& origin) const;

private:
    struct Line {
        int unitStart = 0;
        int unitEnd = 0;
        double top = 0.0;
        double baseline = 0.0;
        double bottom = 0.0;
    };
    int lineOfUnit(int unit) const;
    void layOut(float layoutWidth);
    // Calls span for every line that the units [from, to) touch, with the
    // caret positions of the range's ends on that line, smaller first.
    void lineSpans(int unitFrom, int unitTo, const std::function<void(const Line&, double, double)>& span) const;

    std::string m_utf8;
    TextOffsetMap m_offsets;
    std::vector<Segment> m_segments;
    std::unique_ptr<QTextLayout> m_layout;
    std::vector<Line> m_lines;
};

// The result of one layout: immutable once made, shared by its readers.
// All seven queues hold one entry per paragraph, in text order.
class DrawSkiaCanvasLayerTextParagraphs {
public:
    // The selection the layout was made for; -1 when there is none.
    int selectionStart = -1;
    int selectionEnd = -1;
    // The bytes of each paragraph as they were laid out.
    std::deque<std::string> texts;
    std::deque<std::unique_ptr<DrawSkiaCanvasLayerTextParagraph>> paragraphs;
    // The model's justification, unchanged.
    std::deque<LayerTextTypes::TextAlignment> alignments;
    // Recorded from the paragraph sheets; no layout step uses the indents.
    std::deque<float> startIndents;
    std::deque<float> endIndents;
    std::deque<float> spacesBefore;
    std::deque<float> spacesAfter;
    std::deque<float> autoLeadings;
};

class DrawSkiaCanvasLayerText : public DrawSkiaBase {
public:
    DrawSkiaCanvasLayerText();
    ~DrawSkiaCanvasLayerText() override;

    // Every paragraph is laid out to this width, so lines break only at
    // line feeds, never at a box edge.
    static constexpr float layoutWidth = 32767.0f;

    // Null when either run list is empty; no paragraphs for an empty text.
    // Callers without a selection pass -1, -1.
    std::shared_ptr<DrawSkiaCanvasLayerTextParagraphs> generateParagraphs(std::shared_ptr<LayerText> text,
                                                                          int selectionStart, int selectionEnd);
    // Appends the family of every character sheet whose font is not among
    // QFontDatabase::families() (fontconfig substitutes any name, so asking
    // QFontInfo would never say no); true when it appended any, and for a
    // null text.
    bool missingFontsCheck(std::shared_ptr<LayerText> text, std::deque<std::string>& missing) const;

    // Replaces the layer's pixels with the rasterised text (with the
    // selection highlight the paragraphs were made for).
    void rasterizeToLayer(std::shared_ptr<LayerText> text,
                          const std::shared_ptr<DrawSkiaCanvasLayerTextParagraphs>& paragraphs,
                          std::shared_ptr<Layer> layer);
    // Grows box by the glyph boxes, in canvas space when transformed, else
    // in text space.
    void generateBoundingBox(std::shared_ptr<LayerText> text,
                             const std::shared_ptr<DrawSkiaCanvasLayerTextParagraphs>& paragraphs, bool transformed,
                             G3D::Rect2D& box);

    // The caret of an offset in text space, truncated; false without one.
    bool cursorAtLocation(const std::shared_ptr<DrawSkiaCanvasLayerTextParagraphs>& paragraphs, int offset, int& x,
                          int& bottom, int& top);
    // The offset under a text-space point, or -1.
    int cursorLocationAtPos(const std::shared_ptr<DrawSkiaCanvasLayerTextParagraphs>& paragraphs, int x, int y);
    // The offset closest to a text-space point, or -1.
    int cursorLocationClosestAtPos(const std::shared_ptr<DrawSkiaCanvasLayerTextParagraphs>& paragraphs, int x,
                                   int y);

private:
    // One paragraph as the walk places it: its top-left in text space and
    // the offset of its first byte.
    struct Placement {
        size_t index = 0;
        const DrawSkiaCanvasLayerTextParagraph* paragraph = nullptr;
        QPointF origin;
        int offset = 0;
        bool last = false;
    };
    // The selection highlight's boxes in one placed paragraph, in text space.
    static void selectionBoxes(const DrawSkiaCanvasLayerTextParagraphs& paragraphs, const Placement& placement,
                               std::vector<QRectF>& boxes);
    // Places the paragraphs one below the other; visit returns false to stop.
    static void walk(const DrawSkiaCanvasLayerTextParagraphs& paragraphs,
                     const std::function<bool(const Placement&)>& visit);
};

// Style words and font matching, shared by the layout and the missing-fonts check.
int fontWeightFromString(const std::string& style);
// Each removes the word from the style (then trims trailing white space)
// and says whether it was there.
bool isStyleItalicAndModifyStyle(std::string& style);
bool isStyleCondensedAndModifyStyle(std::string& style);
// Without spaces, hyphens and underscores; case kept.
std::string normalizeFontFamily(const std::string& family);
// The first of the families, in their order, whose normalised lower-case
// name contains the requested one's, spelt as listed; empty when none does
// (and for an empty request).
std::string findClosestFontFamily(const QStringList& families, const std::string& family);
// The installed family the system draws in place of the requested one when it
// substitutes a family it lacks by another (Arial by a metric-compatible face,
// say); empty when it would only fall back to its generic default.
std::string substitutedFontFamily(const std::string& family);
// The closest listed family, else the system's substitute: the family a text
// is drawn with. Empty when the family is missing.
std::string findInstalledFontFamily(const QStringList& families, const std::string& family);
// Bytes 3 (end of text) and 10 become a line feed; every other byte stays.
std::string normalizeLineBreaks(const std::string& text);
