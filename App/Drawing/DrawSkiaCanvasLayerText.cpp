/*
 * Turns a styled text into laid-out paragraphs, and these into layer tiles, bounding boxes and
 * caret positions. generateParagraphs cuts the UTF-8 text into paragraphs and those into segments
 * of one style; a paragraph then builds a QTextLayout and restacks its lines by its own line
 * heights. Measuring, painting and hit testing all go through walk, which hands out the
 * paragraphs' origins and byte offsets, so they agree on positions. Callers count in UTF-8 bytes
 * while Qt counts in UTF-16 units; TextOffsetMap converts, and the code that replaces characters
 * for display keeps the counts unchanged. Caret and hit-test coordinates are those before the
 * text's transform, which rasterizeToLayer applies.
 */
#include "App/Drawing/DrawSkiaCanvasLayerText.h"

#include "Core/Matrix2D.h"
#include "Core/Layer.h"
#include "Core/LayerText.h"
#include "Core/LayerTextTypes.h"
#include "Core/Tile.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPainter>
#include <QPainterPath>
#include <QRawFont>
#include <QTextLine>
#include <QTransform>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <set>

using LayerTextTypes::CharacterStyleSheet;
using LayerTextTypes::ParagraphStyleSheet;
using LayerTextTypes::RunLengthList;

namespace {

// Fonts are sized and measured against one device, so that a layout made on
// any thread measures the same; its resolution turns pixel sizes into points.
const QPaintDevice& layoutDevice() {
    // A function-local static is built once, even when several threads arrive together, and is
    // only read afterwards.
    static const QImage device(1, 1, QImage::Format_RGBA8888_Premultiplied);
    return device;
}

constexpr const char* kFallbackFamily = "Arial";
constexpr const char* kSecondFallbackFamily = "Times New Roman";
constexpr float kSmallCapsScale = 0.7f;
constexpr float kScriptScale = 0.59f;
// Shifts are fractions of the unscaled font size and are added to y, which grows downwards: the
// positive one lowers a subscript, the negative one raises a superscript.
constexpr float kSubscriptShift = 0.35f;
constexpr float kSuperscriptShift = -0.34f;
constexpr float kSelectionOpacity = 0.85f;
// Larger surfaces are refused rather than allocated: the tile keys hold
// columns and rows of 16 bits, and QPainter draws no wider raster.
constexpr int kMaxSurfaceEdge = 32767;

// Works byte by byte, so the result has the same length and a position found in it is valid in the
// original; removeStyleWord relies on that. The unsigned char parameter is needed because tolower
// is undefined for negative values, which bytes of non-ASCII text can be.
std::string lowerCase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// Erases the word's first occurrence (found case-blind), then trailing space.
bool removeStyleWord(std::string& style, const std::string& word) {
    // word has to be given in lower case, since only the style is folded. "Bold Italic" with
    // "italic" becomes "Bold " and, once the trailing space is dropped, "Bold".
    const size_t found = lowerCase(style).find(word);
    if (found == std::string::npos)
        return false;
    style.erase(found, word.size());
    while (!style.empty() && std::isspace(static_cast<unsigned char>(style.back())))
        style.pop_back();
    return true;
}

// The spans [start, end) that a run list cuts the text into, each with its
// run. Runs of length 0 or less are skipped; past the runs' total the last
// run is used again (for the rest of the text when its own length is not
// positive). Ends inside a character move back to its start.
struct RunSpan {
    int start = 0;
    int end = 0;
    int run = 0;
};

// lengths must not be empty, because its last entry is read whatever the position;
// generateParagraphs checks this first. For 10 bytes and the runs 4, 0, 3 the spans are 0 to 4
// with run 0, 4 to 7 with run 2, and 7 to 10 with run 2 again. The spans join without gaps and
// cover the whole text.
std::vector<RunSpan> runSpans(const RunLengthList& lengths, const TextOffsetMap& offsets) {
    std::vector<RunSpan> spans;
    const int total = offsets.byteCount();
    const int last = static_cast<int>(lengths.size()) - 1;
    int position = 0;
    size_t next = 0;
    while (position < total) {
        while (next < lengths.size() && lengths[next] <= 0)
            ++next;
        int run = last;
        int length = lengths[size_t(last)] > 0 ? lengths[size_t(last)] : total - position;
        if (next < lengths.size()) {
            run = static_cast<int>(next);
            length = lengths[next];
            ++next;
        }
        // The sum is made in long long because a stored run length may be close to the int limit.
        // The next line then moves an end that falls inside a multi-byte character back to that
        // character's start.
        int end = static_cast<int>(std::min<long long>(total, static_cast<long long>(position) + length));
        end = offsets.byteFromUnit(offsets.unitFromByte(end));
        if (end > position) {
            spans.push_back({position, end, run});
            position = end;
        } else {
            // A run ending inside the first character: the character goes
            // to the run after it.
            if (next >= lengths.size() && run == last) {
                // No later run is left to move the position on, for example when a last run of 1
                // byte meets a character of 3 bytes. Giving it the rest of the text is what ends
                // the loop.
                spans.push_back({position, total, run});
                position = total;
            }
        }
    }
    return spans;
}

template <class Sheet>
Sheet sheetOfRun(const std::deque<std::shared_ptr<Sheet>>& sheets, int run) {
    // A run without a sheet of its own takes the nearest existing one, so run 5 of 3 sheets uses
    // sheet 2. An empty list or a null entry gives a default sheet, so callers get a usable copy
    // in each case.
    if (sheets.empty())
        return Sheet();
    const size_t index = static_cast<size_t>(std::clamp(run, 0, static_cast<int>(sheets.size()) - 1));
    return sheets[index] ? *sheets[index] : Sheet();
}

char32_t codePointAt(const QString& text, int unit) {
    // unit has to lie inside the text. A high surrogate with nothing after it is returned as it
    // stands.
    return text.at(unit).isHighSurrogate() && unit + 1 < text.size()
               ? QChar::surrogateToUcs4(text.at(unit), text.at(unit + 1))
               : text.at(unit).unicode();
}

// The font of a character sheet: families with fallback, weight, width,
// slant and size in pixels of the layout device.
struct FontChoice {
    QStringList families;
    int weight = 400;
    bool condensed = false;
    bool italic = false;
};

class FamilyMatcher {
public:
    FamilyMatcher() : m_families(QFontDatabase::families()) {}
    // Caches failed searches too, as empty strings, so a missing family is looked up once per
    // matcher. The returned reference stays valid while more families are added, because std::map
    // does not move its entries.
    const std::string& closest(const std::string& family) {
        auto found = m_cache.find(family);
        if (found == m_cache.end())
            found = m_cache.emplace(family, findInstalledFontFamily(m_families, family)).first;
        return found->second;
    }

private:
    QStringList m_families;
    std::map<std::string, std::string> m_cache;
};

FontChoice fontChoice(const LayerText& text, const CharacterStyleSheet& sheet, FamilyMatcher& matcher) {
    FontChoice choice;
    const LayerTextTypes::FontList& fonts = text.fontSet();
    const int index = sheet.fontIndex();
    // A sheet whose font index leads nowhere still gets a drawable font: the fallback family at
    // weight 400, upright.
    if (index < 0 || index >= static_cast<int>(fonts.size()) || !fonts[size_t(index)]) {
        choice.families = {QString::fromLatin1(kFallbackFamily)};
        return choice;
    }
    auto [family, style] = fonts[size_t(index)]->splitToFamilyStyle();
    // Order matters: the width and slant words are cut out of the style first, because the weight
    // lookup matches the whole remaining string. "Bold Italic" has to shrink to "Bold" to give
    // 700; looked up uncut it would give 400.
    if (!style.empty()) {
        choice.condensed = isStyleCondensedAndModifyStyle(style);
        choice.italic = isStyleItalicAndModifyStyle(style);
        choice.weight = fontWeightFromString(style);
    }
    const std::string& closest = matcher.closest(family);
    choice.families = {closest.empty() ? QString::fromLatin1(kFallbackFamily) : QString::fromStdString(closest),
                       QString::fromLatin1(kSecondFallbackFamily)};
    return choice;
}

// Turns one character sheet into everything a paragraph needs for a stretch of text: font, pixel
// size, vertical shift, colour and line height. The byte range is relative to the paragraph. The
// caller cuts segments so that one sheet and one selection state hold for the whole range.
DrawSkiaCanvasLayerTextParagraph::Segment makeSegment(const LayerText& text, const CharacterStyleSheet& sheet,
                                                      FamilyMatcher& matcher, bool selected, bool startsLower,
                                                      float autoLeading, int byteStart, int byteEnd) {
    DrawSkiaCanvasLayerTextParagraph::Segment segment;
    segment.byteStart = byteStart;
    segment.byteEnd = byteEnd;
    const FontChoice choice = fontChoice(text, sheet, matcher);
    const float size = sheet.fontSize();

    // size stays the nominal size, while pixelSize is what is drawn. A subscript or superscript
    // replaces a small-caps scale rather than multiplying with it: at size 100, small caps alone
    // give 70, and a small-caps subscript gives 59 with a shift of 35 downwards.
    float pixelSize = size;
    if (sheet.fontCaps() == LayerTextTypes::FontCapsSmall && startsLower) {
        segment.upperCase = true;
        pixelSize = kSmallCapsScale * size;
    } else if (sheet.fontCaps() == LayerTextTypes::FontCapsAll) {
        segment.upperCase = true;
    }
    if (sheet.fontBaseline() == LayerTextTypes::FontBaselineSubscript) {
        pixelSize = kScriptScale * size;
        segment.baselineShift = kSubscriptShift * size;
    } else if (sheet.fontBaseline() == LayerTextTypes::FontBaselineSuperscript) {
        pixelSize = kScriptScale * size;
        segment.baselineShift = kSuperscriptShift * size;
    }
    // Positive model values raise the text.
    if (sheet.baselineShift() != 0.0f)
        segment.baselineShift += -0.5f * sheet.baselineShift();

    QFont font;
    font.setFamilies(choice.families);
    // Faux bold adds 200 to the weight the style name gave, so 400 becomes 600, and the clamp
    // holds 900 + 200 at 1000.
    const int weight = std::clamp(choice.weight + (sheet.fauxBold() ? 200 : 0), 0, 1000);
    // Qt takes weights from 1 up.
    font.setWeight(static_cast<QFont::Weight>(std::max(weight, 1)));
    font.setStretch(choice.condensed ? QFont::Condensed : QFont::Unstretched);
    // Either source of slant alone gives italic. When the face is italic and faux italic is set as
    // well, oblique is asked for instead; with neither, the font is upright.
    if (choice.italic != sheet.fauxItalic())
        font.setStyle(QFont::StyleItalic);
    else if (choice.italic)
        font.setStyle(QFont::StyleOblique);
    else
        font.setStyle(QFont::StyleNormal);
    font = DrawSkiaBase::sizedFont(font, pixelSize, &layoutDevice());
    // Unhinted outlines keep advances proportional to the size.
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setUnderline(sheet.underline());
    font.setStrikeOut(sheet.strikethrough());
    // Tracking is in thousandths of the nominal size: 50 at size 40 adds 2 pixels after each
    // character. Scaled caps and scripts use the nominal size here too.
    if (sheet.tracking() != 0)
        font.setLetterSpacing(QFont::AbsoluteSpacing, sheet.tracking() / 1000.0 * size);
    if (!sheet.autoKerning() && sheet.kerning() == 0)
        font.setKerning(false);
    segment.font = font;
    segment.pixelSize = pixelSize;

    // The stored order is alpha, red, green, blue. Values are cut, not rounded, so 0.5 gives 127,
    // and values outside 0 to 1 are clamped.
    const float* fill = sheet.fillColor();
    const auto channel = [](float value) { return std::clamp(static_cast<int>(value * 255.0f), 0, 255); };
    int alpha = channel(fill[0]);
    int red = channel(fill[1]);
    int green = channel(fill[2]);
    int blue = channel(fill[3]);
    // Selected text is inverted so that it stands out from the dark highlight painted behind it:
    // 255, 0, 64 becomes 0, 255, 191. Alpha stays as it was.
    if (selected) {
        red ^= 255;
        green ^= 255;
        blue ^= 255;
    }
    segment.colour = QColor(red, green, blue, alpha);
    // lineHeight is a multiple of the font size: a leading of 60 at size 48 gives 1.25. Zero means
    // that layOut keeps the font's own ascent and descent, and a font size of 0 leads there
    // instead of dividing by zero.
    segment.lineHeight = sheet.autoLeading() ? autoLeading
                                             : (size != 0.0f ? sheet.leading() / size : 0.0f);
    return segment;
}

// AlignAbsolute keeps left and right as they are for right-to-left text, which Qt would otherwise
// mirror. Values other than the three named ones are justified.
Qt::Alignment qtAlignment(LayerTextTypes::TextAlignment alignment) {
    switch (alignment) {
    case LayerTextTypes::TextAlignmentLeft:
        return Qt::AlignLeft | Qt::AlignAbsolute;
    case LayerTextTypes::TextAlignmentCenter:
        return Qt::AlignHCenter;
    case LayerTextTypes::TextAlignmentRight:
        return Qt::AlignRight | Qt::AlignAbsolute;
    default:
        return Qt::AlignJustify;
    }
}

QTransform qtTransform(const G3D::Matrix2D& m) {
    // Qt maps row vectors: x' = m11 x + m21 y + dx.
    return QTransform(m(0, 0), m(1, 0), m(0, 1), m(1, 1), m(0, 2), m(1, 2));
}

double squaredDistance(const QPointF& a, const QPointF& b) {
    const double dx = a.x() - b.x();
    const double dy = a.y() - b.y();
    return dx * dx + dy * dy;
}

} // namespace

// --- Style words and fonts ---

int fontWeightFromString(const std::string& style) {
    // The whole string has to match, apart from case: "SemiBold" gives 600, while "semi bold" with
    // a space is unknown and gives 400, as an empty style does.
    static const std::map<std::string, int> weights = {
        {"thin", 100},      {"hairline", 100},   {"extralight", 200}, {"ultralight", 200}, {"light", 300},
        {"normal", 400},    {"regular", 400},    {"medium", 500},     {"semibold", 600},   {"demibold", 600},
        {"bold", 700},      {"extrabold", 800},  {"heavy", 800},      {"black", 900},      {"ultrabold", 900},
        {"extrablack", 1000},
    };
    const auto found = weights.find(lowerCase(style));
    return found == weights.end() ? 400 : found->second;
}

bool isStyleItalicAndModifyStyle(std::string& style) { return removeStyleWord(style, "italic"); }

bool isStyleCondensedAndModifyStyle(std::string& style) { return removeStyleWord(style, "condensed"); }

// Lets spellings such as "Times New-Roman" and "TimesNewRoman" meet. Case is kept; callers that
// compare fold it themselves.
std::string normalizeFontFamily(const std::string& family) {
    std::string out;
    out.reserve(family.size());
    for (char c : family) {
        if (c != ' ' && c != '-' && c != '_')
            out += c;
    }
    return out;
}

std::string findClosestFontFamily(const QStringList& families, const std::string& family) {
    const std::string wanted = lowerCase(normalizeFontFamily(family));
    // Every name contains the empty one: an empty request matches nothing
    // rather than whichever family happens to come first.
    if (wanted.empty())
        return {};
    for (const QString& candidate : families) {
        const std::string name = candidate.toStdString();
        // The candidate has to contain the request, not the other way round: "Times" finds "Times
        // New Roman", but "Times New Roman" does not find "Times". The first hit in list order
        // wins, and its name is returned with its original spelling.
        if (lowerCase(normalizeFontFamily(name)).find(wanted) != std::string::npos)
            return name;
    }
    return {};
}

// Asks Qt which family it would really use, which brings in the system's substitution rules. An
// empty result means there was no specific substitute. A substitute that happens to be the generic
// default cannot be told apart from an unknown name and is reported as empty too.
std::string substitutedFontFamily(const std::string& family) {
    if (family.empty())
        return {};
    const QString resolved = QFontInfo(QFont(QString::fromStdString(family))).family();
    // A family the system knows nothing of falls to its generic default, the
    // family an unlikely name resolves to.
    const QString fallback = QFontInfo(QFont(QStringLiteral("QuarvelNoSuchFamily"))).family();
    if (resolved.isEmpty() || resolved == fallback)
        return {};
    return resolved.toStdString();
}

std::string findInstalledFontFamily(const QStringList& families, const std::string& family) {
    std::string found = findClosestFontFamily(families, family);
    return found.empty() ? substitutedFontFamily(family) : found;
}

std::string normalizeLineBreaks(const std::string& text) {
    std::string out(text);
    // Replaces one byte by one byte, so offsets computed on the original text stay valid. Bytes of
    // multi-byte UTF-8 characters are 128 or above and cannot be hit.
    for (char& c : out) {
        if (c == 3)
            c = '\n';
    }
    return out;
}

// --- One paragraph ---

DrawSkiaCanvasLayerTextParagraph::DrawSkiaCanvasLayerTextParagraph(const std::string& utf8,
                                                                   std::vector<Segment> segments,
                                                                   Qt::Alignment alignment, float layoutWidth)
    : m_utf8(utf8), m_offsets(utf8), m_segments(std::move(segments)) {
    // Qt breaks lines only at U+2028; a line feed or a return inside the
    // paragraph becomes one (a unit for a byte, so no offset moves). A
    // return at either end only separates paragraphs and is not drawn.
    QString display = m_offsets.text();
    const int units = static_cast<int>(display.size());
    for (int u = 0; u < units; ++u) {
        const QChar c = display.at(u);
        if (c == u'\n' || (c == u'\r' && u != 0 && u != units - 1))
            display[u] = QChar(QChar::LineSeparator);
    }
    for (const Segment& segment : m_segments) {
        if (!segment.upperCase)
            continue;
        // Upper-casing changes only the display string; m_utf8 and the offset map keep the
        // original text. It therefore has to keep the number of UTF-16 units, and a character
        // whose capital would need a different number is left as it is.
        const int end = m_offsets.unitFromByte(segment.byteEnd);
        for (int u = m_offsets.unitFromByte(segment.byteStart); u < end; ++u) {
            const QChar c = display.at(u);
            if (c.isHighSurrogate() && u + 1 < end) {
                const char32_t upper = QChar::toUpper(QChar::surrogateToUcs4(c, display.at(u + 1)));
                if (QChar::requiresSurrogates(upper)) {
                    display[u] = QChar(QChar::highSurrogate(upper));
                    display[u + 1] = QChar(QChar::lowSurrogate(upper));
                }
                // Steps over the low half of the pair, which has been dealt with together with the
                // high half.
                ++u;
            } else if (!c.isSurrogate()) {
                const char32_t upper = QChar::toUpper(c.unicode());
                if (!QChar::requiresSurrogates(upper))
                    display[u] = QChar(static_cast<char16_t>(upper));
            }
        }
    }

    const QFont base = m_segments.empty() ? QFont() : m_segments.front().font;
    m_layout = std::make_unique<QTextLayout>(display, base, &layoutDevice());
    QTextOption option;
    option.setAlignment(alignment);
    // Lines end only at separators, so layoutWidth does not wrap text; it is the width within
    // which Qt aligns each line.
    option.setWrapMode(QTextOption::NoWrap);
    m_layout->setTextOption(option);
    QList<QTextLayout::FormatRange> formats;
    for (const Segment& segment : m_segments) {
        QTextLayout::FormatRange range;
        range.start = m_offsets.unitFromByte(segment.byteStart);
        range.length = m_offsets.unitFromByte(segment.byteEnd) - range.start;
        if (range.length <= 0)
            continue;
        range.format.setFont(segment.font);
        range.format.setForeground(segment.colour);
        formats.append(range);
    }
    m_layout->setFormats(formats);
    layOut(layoutWidth);
}

void DrawSkiaCanvasLayerTextParagraph::layOut(float layoutWidth) {
    // Without the cache Qt may drop the shaped glyphs at endLayout and shape them again for each
    // later request; glyphBoxes and paint both ask for glyph runs afterwards.
    m_layout->setCacheEnabled(true);
    m_layout->beginLayout();
    for (QTextLine line = m_layout->createLine(); line.isValid(); line = m_layout->createLine()) {
        line.setLineWidth(layoutWidth);
        Line entry;
        entry.unitStart = line.textStart();
        entry.unitEnd = line.textStart() + line.textLength();
        m_lines.push_back(entry);
    }
    m_layout->endLayout();

    // Qt knows no line height per run: each line is as high as its tallest
    // run asks, the run's ascent and descent scaled to its line height.
    double top = 0.0;
    for (size_t i = 0; i < m_lines.size(); ++i) {
        Line& entry = m_lines[i];
        double ascent = 0.0;
        double descent = 0.0;
        bool any = false;
        const Segment* fallback = nullptr;
        const auto measure = [&](const Segment& segment) {
            const QFontMetricsF metrics(segment.font, &layoutDevice());
            double a = metrics.ascent();
            double d = metrics.descent();
            // Scales ascent and descent together, so the baseline keeps its relative place. With a
            // line height of 1.25, a pixel size of 48 and metrics of 44 and 11, the scale is 60 /
            // 55 and the run asks for 48 above and 12 below the baseline. Ascent and descent are
            // then maximised separately, so that runs of different sizes share one baseline.
            if (segment.lineHeight > 0.0f && a + d > 0.0) {
                const double scale = segment.lineHeight * segment.pixelSize / (a + d);
                a *= scale;
                d *= scale;
            }
            ascent = std::max(ascent, a);
            descent = std::max(descent, d);
            any = true;
        };
        for (const Segment& segment : m_segments) {
            const int start = m_offsets.unitFromByte(segment.byteStart);
            const int end = m_offsets.unitFromByte(segment.byteEnd);
            if (start < entry.unitEnd && end > entry.unitStart)
                measure(segment);
            if (start <= entry.unitStart)
                fallback = &segment;
        }
        // A line without characters (after a final line break) takes the
        // style of the text before it.
        if (!any && fallback)
            measure(*fallback);
        QTextLine line = m_layout->lineAt(static_cast<int>(i));
        entry.top = top;
        entry.baseline = top + ascent;
        entry.bottom = top + ascent + descent;
        // Qt places its own ascent below the line's top. Subtracting it puts Qt's baseline on the
        // computed one, and the glyph runs fetched later carry this position. Tops and bottoms of
        // neighbouring lines meet without a gap.
        line.setPosition(QPointF(0.0, entry.baseline - line.ascent()));
        top = entry.bottom;
    }
}

// Gives the last line that starts at or before the unit, so a unit past the end falls on the last
// line. The result is 0 even without lines, which is why characterBox tests for that first.
int DrawSkiaCanvasLayerTextParagraph::lineOfUnit(int unit) const {
    int found = 0;
    for (size_t i = 0; i < m_lines.size(); ++i) {
        if (m_lines[i].unitStart <= unit)
            found = static_cast<int>(i);
    }
    return found;
}

// from and to are byte offsets within the paragraph. On false, box is left untouched. The box has
// the line's full height rather than the glyph's, and may be zero wide.
bool DrawSkiaCanvasLayerTextParagraph::characterBox(int from, int to, QRectF& box) const {
    if (from < 0 || to > byteLength() || from >= to || m_lines.empty())
        return false;
    const int unitFrom = m_offsets.unitFromByte(from);
    const int unitTo = m_offsets.unitFromByte(to);
    const int index = lineOfUnit(unitFrom);
    const Line& entry = m_lines[size_t(index)];
    const QTextLine line = m_layout->lineAt(index);
    const double x0 = line.cursorToX(unitFrom);
    // The right edge stops at the end of the line the character starts on. Sorting the two edges
    // keeps the box upright where text runs right to left and the later caret position lies
    // further left.
    const double x1 = line.cursorToX(std::min(unitTo, std::max(entry.unitEnd, unitFrom)));
    box = QRectF(QPointF(std::min(x0, x1), entry.top), QPointF(std::max(x0, x1), entry.bottom));
    return true;
}

void DrawSkiaCanvasLayerTextParagraph::lineSpans(
    int unitFrom, int unitTo, const std::function<void(const Line&, double, double)>& span) const {
    for (size_t i = 0; i < m_lines.size(); ++i) {
        const Line& entry = m_lines[i];
        // The range is cut to each line in turn, and lines it misses are passed over without a
        // call. A span can be zero wide, for example when it holds nothing but a line break, so
        // callers that care have to check.
        const int a = std::max(unitFrom, entry.unitStart);
        const int b = std::min(unitTo, entry.unitEnd);
        if (a >= b)
            continue;
        const QTextLine line = m_layout->lineAt(static_cast<int>(i));
        const double x0 = line.cursorToX(a);
        const double x1 = line.cursorToX(b);
        span(entry, std::min(x0, x1), std::max(x0, x1));
    }
}

void DrawSkiaCanvasLayerTextParagraph::rangeBoxes(int from, int to, std::vector<QRectF>& boxes) const {
    lineSpans(m_offsets.unitFromByte(from), m_offsets.unitFromByte(to), [&](const Line& entry, double x0, double x1) {
        boxes.emplace_back(QPointF(x0, entry.top), QPointF(x1, entry.bottom));
    });
}

void DrawSkiaCanvasLayerTextParagraph::glyphBoxes(std::vector<QRectF>& boxes) const {
    for (const Segment& segment : m_segments) {
        const int start = m_offsets.unitFromByte(segment.byteStart);
        const int length = m_offsets.unitFromByte(segment.byteEnd) - start;
        if (length <= 0)
            continue;
        const QFontMetricsF metrics(segment.font, &layoutDevice());
        // Antialiased edges reach a pixel past the outline; a slanted face
        // leans out of its upright boxes by up to a fifth of its ascent.
        const double margin = 1.0;
        const double lean = segment.font.style() == QFont::StyleNormal ? 0.0 : 0.2 * metrics.ascent();
        const QList<QGlyphRun> runs = m_layout->glyphRuns(start, length);
        for (const QGlyphRun& run : runs) {
            const QRawFont raw = run.rawFont();
            const QList<quint32> glyphs = run.glyphIndexes();
            const QList<QPointF> positions = run.positions();
            for (qsizetype g = 0; g < glyphs.size() && g < positions.size(); ++g) {
                QRectF ink = raw.boundingRect(glyphs[g]);
                // Glyphs without ink, such as spaces, add nothing, so trailing spaces do not widen
                // the bounds unless the text is underlined or struck out.
                if (ink.width() <= 0.0 || ink.height() <= 0.0)
                    continue;
                ink.translate(positions[g] + QPointF(0.0, segment.baselineShift));
                boxes.push_back(ink.adjusted(-margin - lean, -margin, margin + lean, margin));
            }
        }
        if (!segment.font.underline() && !segment.font.strikeOut())
            continue;
        // A line under or through the text spans spaces too.
        lineSpans(start, start + length, [&](const Line& entry, double x0, double x1) {
            if (x0 == x1)
                return;
            const double baseline = entry.baseline + segment.baselineShift;
            boxes.emplace_back(QPointF(x0 - margin, baseline - metrics.ascent() - margin),
                               QPointF(x1 + margin, baseline + metrics.descent() + margin));
        });
    }
}

void DrawSkiaCanvasLayerTextParagraph::paint(QPainter& painter, const QPointF& origin) const {
    for (const Segment& segment : m_segments) {
        const int start = m_offsets.unitFromByte(segment.byteStart);
        const int length = m_offsets.unitFromByte(segment.byteEnd) - start;
        if (length <= 0)
            continue;
        // The segment's shift moves its glyphs and lines but not the layout: line heights and
        // caret boxes stay as if the text were on the baseline. glyphBoxes adds the same shift,
        // and the two have to match or raised text would be clipped.
        const QPointF shifted = origin + QPointF(0.0, segment.baselineShift);
        painter.setPen(segment.colour);
        for (const QGlyphRun& run : m_layout->glyphRuns(start, length))
            painter.drawGlyphRun(shifted, run);
        if (!segment.font.underline() && !segment.font.strikeOut())
            continue;
        // The lines are drawn here, across the segment's caret range on each
        // line, so that they cover spaces and match the glyph boxes.
        const QFontMetricsF metrics(segment.font, &layoutDevice());
        // At least one pixel thick, so that small fonts keep a visible line. An underline starts
        // below the baseline and extends downwards, while a strike-out line is centred on its
        // position.
        const double thickness = std::max(1.0, metrics.lineWidth());
        lineSpans(start, start + length, [&](const Line& entry, double x0, double x1) {
            const double baseline = shifted.y() + entry.baseline;
            if (segment.font.underline())
                painter.fillRect(QRectF(shifted.x() + x0, baseline + metrics.underlinePos(), x1 - x0, thickness),
                                 segment.colour);
            if (segment.font.strikeOut())
                painter.fillRect(QRectF(shifted.x() + x0, baseline - metrics.strikeOutPos() - thickness / 2.0,
                                        x1 - x0, thickness),
                                 segment.colour);
        });
    }
}

// --- The engine ---

DrawSkiaCanvasLayerText::DrawSkiaCanvasLayerText() = default;

DrawSkiaCanvasLayerText::~DrawSkiaCanvasLayerText() = default;

std::shared_ptr<DrawSkiaCanvasLayerTextParagraphs>
DrawSkiaCanvasLayerText::generateParagraphs(std::shared_ptr<LayerText> text, int selectionStart, int selectionEnd) {
    // Null means that nothing can be laid out; the empty run lists have to be caught here because
    // runSpans reads their last entry. An empty text is not a failure: it gives a result with the
    // selection set and no paragraphs.
    if (!text || text->characterStyleRunLengths().empty() || text->paragraphStyleRunLengths().empty())
        return nullptr;
    auto result = std::make_shared<DrawSkiaCanvasLayerTextParagraphs>();
    result->selectionStart = selectionStart;
    result->selectionEnd = selectionEnd;
    const std::string& content = text->text();
    if (content.empty())
        return result;

    const TextOffsetMap offsets(content);
    const std::vector<RunSpan> styleSpans = runSpans(text->characterStyleRunLengths(), offsets);
    const std::vector<RunSpan> paragraphSpans = runSpans(text->paragraphStyleRunLengths(), offsets);
    const bool hasSelection = selectionStart >= 0 && selectionEnd > selectionStart;

    // Where segments end: run and paragraph ends, the selection's ends and,
    // in small caps, every change between upper-case and other characters.
    std::set<int> cuts;
    for (const RunSpan& span : styleSpans) {
        cuts.insert(span.end);
        const CharacterStyleSheet sheet = sheetOfRun(text->characterStyleSheets(), span.run);
        if (sheet.fontCaps() != LayerTextTypes::FontCapsSmall)
            continue;
        const QString& units = offsets.text();
        const int end = offsets.unitFromByte(span.end);
        int previous = -1;
        // Small caps need these cuts because makeSegment decides from the first character whether
        // a whole segment is enlarged and scaled down. "McLeod" is cut after M, c and L, so "c"
        // and "eod" become small capitals beside full-size ones. The step of 2 keeps surrogate
        // pairs whole.
        for (int u = offsets.unitFromByte(span.start); u < end; u += units.at(u).isHighSurrogate() ? 2 : 1) {
            const int upper = QChar::isUpper(codePointAt(units, u)) ? 1 : 0;
            if (previous >= 0 && upper != previous)
                cuts.insert(offsets.byteFromUnit(u));
            previous = upper;
        }
    }
    for (const RunSpan& span : paragraphSpans)
        cuts.insert(span.end);
    if (hasSelection) {
        // The selection's ends become cuts so that no segment is half selected, since inversion
        // applies to whole segments. Ends at 0 or at the text's end need no cut.
        for (int end : {selectionStart, selectionEnd}) {
            if (end > 0 && end < offsets.byteCount())
                cuts.insert(offsets.byteFromUnit(offsets.unitFromByte(end)));
        }
    }

    FamilyMatcher matcher;
    for (const RunSpan& paragraph : paragraphSpans) {
        const ParagraphStyleSheet sheet = sheetOfRun(text->paragraphStyleSheets(), paragraph.run);
        std::vector<DrawSkiaCanvasLayerTextParagraph::Segment> segments;
        for (int start = paragraph.start; start < paragraph.end;) {
            // The nearest cut after start ends the segment, but not beyond the paragraph.
            // upper_bound is strictly greater than start, so the loop moves forward each time.
            const auto cut = cuts.upper_bound(start);
            const int end = cut == cuts.end() ? paragraph.end : std::min(*cut, paragraph.end);
            const auto style = std::find_if(styleSpans.begin(), styleSpans.end(),
                                            [&](const RunSpan& s) { return s.start <= start && start < s.end; });
            const CharacterStyleSheet characterSheet =
                sheetOfRun(text->characterStyleSheets(), style == styleSpans.end() ? 0 : style->run);
            const bool selected = hasSelection && selectionStart <= start && start < selectionEnd;
            const bool startsLower = QChar::isLower(codePointAt(offsets.text(), offsets.unitFromByte(start)));
            segments.push_back(makeSegment(*text, characterSheet, matcher, selected, startsLower,
                                           sheet.autoLeadingValue(), start - paragraph.start,
                                           end - paragraph.start));
            start = end;
        }
        // The segments were cut from the unchanged content; their offsets still fit because the
        // line-break replacement keeps the byte count.
        const std::string bytes = normalizeLineBreaks(content.substr(size_t(paragraph.start),
                                                                     size_t(paragraph.end - paragraph.start)));
        result->texts.push_back(bytes);
        // The lists in the result run parallel, one entry per paragraph, and walk reads them by
        // the paragraph's index. A new per-paragraph value has to be appended in this loop as
        // well.
        result->paragraphs.push_back(std::make_unique<DrawSkiaCanvasLayerTextParagraph>(
            bytes, std::move(segments), qtAlignment(sheet.justification()), layoutWidth));
        result->alignments.push_back(sheet.justification());
        result->startIndents.push_back(sheet.startIndent());
        result->endIndents.push_back(sheet.endIndent());
        result->spacesBefore.push_back(sheet.spaceBefore());
        result->spacesAfter.push_back(sheet.spaceAfter());
        result->autoLeadings.push_back(sheet.autoLeadingValue());
    }
    return result;
}

bool DrawSkiaCanvasLayerText::missingFontsCheck(std::shared_ptr<LayerText> text,
                                                std::deque<std::string>& missing) const {
    // A missing text is reported as true although nothing is added to the list, so a caller cannot
    // take true to mean that missing has entries.
    if (!text)
        return true;
    const QStringList families = QFontDatabase::families();
    const LayerTextTypes::FontList& fonts = text->fontSet();
    bool appended = false;
    for (const std::shared_ptr<CharacterStyleSheet>& sheet : text->characterStyleSheets()) {
        if (!sheet)
            continue;
        const int index = sheet->fontIndex();
        if (index < 0 || index >= static_cast<int>(fonts.size()) || !fonts[size_t(index)])
            continue;
        const std::string family = fonts[size_t(index)]->splitToFamilyStyle().first;
        // Uses the same search as the layout, so a family counts as missing exactly when drawing
        // would fall back. missing is appended to, not cleared, and a family named by two sheets
        // is added twice.
        if (findInstalledFontFamily(families, family).empty()) {
            missing.push_back(family);
            appended = true;
        }
    }
    return appended;
}

// Visits the non-empty paragraphs in order until visit returns false. Origins are built so that
// the first line's baseline lies at y = 0 and the alignment point at x = 0, which makes the text's
// anchor the origin of its transform.
void DrawSkiaCanvasLayerText::walk(const DrawSkiaCanvasLayerTextParagraphs& paragraphs,
                                   const std::function<bool(const Placement&)>& visit) {
    double y = 0.0;
    bool first = true;
    int offset = 0;
    const size_t count = paragraphs.paragraphs.size();
    for (size_t i = 0; i < count; ++i) {
        const DrawSkiaCanvasLayerTextParagraph* paragraph = paragraphs.paragraphs[i].get();
        if (!paragraph || paragraph->byteLength() == 0)
            continue;
        const int length = paragraph->byteLength();
        const bool hasLines = paragraph->lineCount() > 0;
        if (y == 0.0 && first) {
            if (hasLines) {
                y -= paragraph->lineBaseline(0);
                first = false;
            }
        } else if (hasLines) {
            const double firstHeight = paragraph->lineBottom(0) - paragraph->lineTop(0);
            y += (i < paragraphs.autoLeadings.size() ? paragraphs.autoLeadings[i] - 1.0 : 0.0) * firstHeight;
        }
        const LayerTextTypes::TextAlignment alignment =
            i < paragraphs.alignments.size() ? paragraphs.alignments[i] : LayerTextTypes::TextAlignmentLeft;
        // Moves the layout's box so that its left edge, middle or right edge falls on x = 0. Qt
        // has already aligned the lines within the same width, so the text grows away from the
        // anchor on the correct side. Justified text starts at 0 like left-aligned text.
        double x = 0.0;
        if (alignment == LayerTextTypes::TextAlignmentRight)
            x = -layoutWidth;
        else if (alignment == LayerTextTypes::TextAlignmentCenter)
            x = -layoutWidth / 2.0;
        if (i < paragraphs.spacesBefore.size())
            y -= paragraphs.spacesBefore[i];

        Placement placement;
        placement.index = i;
        placement.paragraph = paragraph;
        placement.origin = QPointF(x, y);
        placement.offset = offset;
        placement.last = i + 1 == count;
        if (!visit(placement))
            return;

        if (hasLines)
            y += paragraph->lineBaseline(paragraph->lineCount() - 1);
        if (i < paragraphs.spacesAfter.size())
            y += paragraphs.spacesAfter[i];
        // Counts bytes of the paragraphs passed, which turns a paragraph's own offsets into
        // offsets in the whole text.
        offset += length;
    }
}

void DrawSkiaCanvasLayerText::generateBoundingBox(std::shared_ptr<LayerText> text,
                                                  const std::shared_ptr<DrawSkiaCanvasLayerTextParagraphs>& paragraphs,
                                                  bool transformed, G3D::Rect2D& box) {
    // box is extended, not reset: the caller passes an empty one to get just the text's bounds. It
    // is left as it is when there are no paragraphs or no inked glyphs.
    if (!paragraphs)
        return;
    const G3D::Matrix2D matrix = text ? text->transform() : G3D::Matrix2D::identity();
    walk(*paragraphs, [&](const Placement& placement) {
        std::vector<QRectF> boxes;
        placement.paragraph->glyphBoxes(boxes);
        for (const QRectF& glyph : boxes) {
            const QRectF placed = glyph.translated(placement.origin);
            if (transformed) {
                // Under rotation or shear a different corner may become the outermost one, so all
                // four are mapped. Without a transform two opposite corners are enough.
                for (const QPointF& corner : {placed.topLeft(), placed.topRight(), placed.bottomRight(),
                                              placed.bottomLeft()}) {
                    box.add(matrix * G3D::Vector2(static_cast<float>(corner.x()), static_cast<float>(corner.y())));
                }
            } else {
                box.add(G3D::Vector2(static_cast<float>(placed.left()), static_cast<float>(placed.top())));
                box.add(G3D::Vector2(static_cast<float>(placed.right()), static_cast<float>(placed.bottom())));
            }
        }
        return true;
    });
}

void DrawSkiaCanvasLayerText::selectionBoxes(const DrawSkiaCanvasLayerTextParagraphs& paragraphs,
                                             const Placement& placement, std::vector<QRectF>& boxes) {
    const int start = paragraphs.selectionStart;
    const int end = paragraphs.selectionEnd;
    const int length = placement.paragraph->byteLength();
    if (start < 0 || end <= start || start - placement.offset >= length || end - placement.offset < 0)
        return;
    std::vector<QRectF> local;
    // Cuts the selection to this paragraph and makes it relative. A selection from 3 to 12 meets a
    // paragraph of 8 bytes at offset 10 as the range 0 to 2.
    placement.paragraph->rangeBoxes(std::max(start - placement.offset, 0), std::min(end - placement.offset, length),
                                    local);
    for (const QRectF& box : local)
        boxes.push_back(box.translated(placement.origin));
}

void DrawSkiaCanvasLayerText::rasterizeToLayer(std::shared_ptr<LayerText> text,
                                               const std::shared_ptr<DrawSkiaCanvasLayerTextParagraphs>& paragraphs,
                                               std::shared_ptr<Layer> layer) {
    if (!paragraphs || !layer)
        return;
    const G3D::Matrix2D matrix = text ? text->transform() : G3D::Matrix2D::identity();
    G3D::Rect2D box;
    generateBoundingBox(text, paragraphs, true, box);
    // The highlight reaches the line's full height, past the glyphs' ink,
    // and covers selected spaces that have none: the surface holds it too.
    walk(*paragraphs, [&](const Placement& placement) {
        std::vector<QRectF> highlight;
        selectionBoxes(*paragraphs, placement, highlight);
        for (const QRectF& b : highlight) {
            for (const QPointF& corner : {b.topLeft(), b.topRight(), b.bottomRight(), b.bottomLeft()})
                box.add(matrix * G3D::Vector2(static_cast<float>(corner.x()), static_cast<float>(corner.y())));
        }
        return true;
    });
    if (box.isEmpty()) {
        // Text without ink or highlight clears the layer. The failure exits below behave
        // differently: they come before the clearLayer that precedes the copy, so a refused or
        // unallocated surface leaves the layer's earlier pixels in place.
        layer->clearLayer();
        return;
    }
    if (!box.isFinite())
        return;
    // Rounded outward, so that glyph edges on the right and bottom are kept.
    const double left = std::floor(box.x0());
    const double top = std::floor(box.y0());
    const double right = std::ceil(box.x1());
    const double bottom = std::ceil(box.y1());
    // Compared as doubles, before the casts below, because converting an out-of-range double to
    // int is undefined. The position limits keep the tile columns and rows within the range of
    // their keys.
    if (right - left > kMaxSurfaceEdge || bottom - top > kMaxSurfaceEdge ||
        std::max(std::fabs(left), std::fabs(right)) > double(kMaxSurfaceEdge) * Tile::kSize ||
        std::max(std::fabs(top), std::fabs(bottom)) > double(kMaxSurfaceEdge) * Tile::kSize)
        return;
    // For bounds from -3.2 to 10.4, x0 is -4, the right edge is 11 and the width 15. The minimum
    // of 1 keeps a box without extent from asking for an empty image.
    const int x0 = static_cast<int>(left);
    const int y0 = static_cast<int>(top);
    const int width = std::max(1, static_cast<int>(right) - x0);
    const int height = std::max(1, static_cast<int>(bottom) - y0);

    QImage surface(width, height, QImage::Format_RGBA8888_Premultiplied);
    if (surface.isNull())
        return;
    surface.fill(Qt::transparent);
    {
        QPainter painter(&surface);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
        // Qt applies the left factor first: points go through the text's transform and are then
        // moved so that (x0, y0) lands on the surface's first pixel. Swapping the factors would
        // rotate and scale the offset as well.
        painter.setTransform(qtTransform(matrix) * QTransform::fromTranslate(-x0, -y0));
        walk(*paragraphs, [&](const Placement& placement) {
            std::vector<QRectF> highlight;
            selectionBoxes(*paragraphs, placement, highlight);
            if (!highlight.empty()) {
                // One path, so that boxes that touch are not darkened twice.
                QPainterPath path;
                path.setFillRule(Qt::WindingFill);
                for (const QRectF& b : highlight)
                    path.addRect(b);
                // The highlight goes down before the paragraph's glyphs, and the opacity is put
                // back to 1 so that the text itself is not faded.
                painter.setOpacity(kSelectionOpacity);
                painter.fillPath(path, Qt::black);
                painter.setOpacity(1.0);
            }
            placement.paragraph->paint(painter, placement.origin);
            return true;
        });
    }
    // The tiles hold straight colour, as the layer's other pixels do.
    const QImage pixels = surface.convertToFormat(QImage::Format_RGBA8888);
    if (pixels.isNull())
        return;

    // The old tiles go only once the new pixels are ready. The layer is given the exact bounds,
    // while the copy below uses the ones rounded outward.
    layer->clearLayer();
    layer->setBoundingBox(box);
    const int x1 = x0 + width;
    const int y1 = y0 + height;
    // The shift rounds towards minus infinity, so pixel -1 belongs to tile -1, where a division
    // would give tile 0. x1 and y1 are one past the last pixel, hence the -1 in the upper limits.
    for (int column = x0 >> Tile::kShift; column <= (x1 - 1) >> Tile::kShift; ++column) {
        for (int row = y0 >> Tile::kShift; row <= (y1 - 1) >> Tile::kShift; ++row) {
            std::shared_ptr<Tile> tile = layer->getTileCreateIfNull(column, row);
            if (!tile || !tile->pixels)
                continue;
            tile->empty = false;
            const int tileX = column * Tile::kSize;
            const int tileY = row * Tile::kSize;
            // The part of the tile the surface covers, in tile coordinates. With x0 = -4 and x1 =
            // 11, and a tile size S of at least 11, tile -1 takes columns S - 4 to S and tile 0
            // takes 0 to 11: 4 + 11 pixels, the full width of 15.
            const int c0 = std::max(0, x0 - tileX);
            const int c1 = std::min(Tile::kSize, x1 - tileX);
            for (int r = std::max(0, y0 - tileY); r < std::min(Tile::kSize, y1 - tileY); ++r) {
                // Rows are copied one at a time because the surface and the tile have different
                // row strides. The single memcpy relies on both holding 4 bytes per pixel, with
                // the pixels of a row side by side.
                const uchar* source = pixels.constScanLine(tileY + r - y0) + size_t(tileX + c0 - x0) * 4;
                std::memcpy(tile->pixels + Tile::pixelOffset(tileX + c0, tileY + r), source, size_t(c1 - c0) * 4);
            }
        }
    }
}

// Finds where to draw the caret for a byte offset in the whole text. x, top and bottom are set
// only when the result is true; an offset that is negative or past the end gives false.
bool DrawSkiaCanvasLayerText::cursorAtLocation(const std::shared_ptr<DrawSkiaCanvasLayerTextParagraphs>& paragraphs,
                                               int offset, int& x, int& bottom, int& top) {
    if (!paragraphs || paragraphs->paragraphs.empty())
        return false;
    bool found = false;
    walk(*paragraphs, [&](const Placement& placement) {
        const DrawSkiaCanvasLayerTextParagraph& paragraph = *placement.paragraph;
        const int d = offset - placement.offset;
        const int length = paragraph.byteLength();
        QRectF box;
        double caretX = 0.0;
        // The caret stands at the left edge of the character that begins at the offset, so an
        // offset on the boundary of two paragraphs belongs to the second. Only in the last
        // paragraph does the offset equal to its length count, and there the right edge of the
        // character before it is used.
        if (d >= 0 && d < length && paragraph.characterBox(d, paragraph.offsets().nextCharacter(d), box)) {
            caretX = box.left();
            found = true;
        } else if (d > 0 && d <= length && placement.last &&
                   paragraph.characterBox(paragraph.offsets().previousCharacter(d), d, box)) {
            caretX = box.right();
            found = true;
        }
        if (!found)
            return true;
        x = static_cast<int>(placement.origin.x() + caretX);
        top = static_cast<int>(placement.origin.y() + box.top());
        bottom = static_cast<int>(placement.origin.y() + box.bottom());
        return false;
    });
    return found;
}

// Exact hit test: gives the byte offset nearest the point inside the character box it falls in, or
// -1 when it hits none. Use cursorLocationClosestAtPos where a point outside the text should still
// give an offset.
int DrawSkiaCanvasLayerText::cursorLocationAtPos(const std::shared_ptr<DrawSkiaCanvasLayerTextParagraphs>& paragraphs,
                                                 int x, int y) {
    if (!paragraphs)
        return -1;
    int result = -1;
    walk(*paragraphs, [&](const Placement& placement) {
        const DrawSkiaCanvasLayerTextParagraph& paragraph = *placement.paragraph;
        const double px = x - placement.origin.x();
        const double py = y - placement.origin.y();
        for (int i = 0; i < paragraph.byteLength();) {
            const int next = paragraph.offsets().nextCharacter(i);
            QRectF box;
            // The boxes are half open, so a point on a shared edge belongs to one character only,
            // and a box of zero width is not hit.
            if (paragraph.characterBox(i, next, box) && box.left() <= px && px < box.right() && box.top() <= py &&
                py < box.bottom()) {
                // The nearer side of the character wins. For a one-byte character at offset 4 with
                // a box from 100 to 120, x = 108 gives 4 and x = 112 gives 5; the exact middle
                // gives 4.
                result = placement.offset + (px - box.left() > box.width() / 2.0 ? next : i);
                return false;
            }
            i = next;
        }
        return true;
    });
    return result;
}

// Compares the point with the middle of the left and right edge of each character box, over the
// paragraphs walked, and keeps the nearest. The result is -1 only when there is no character to
// compare with, as for an empty text.
int DrawSkiaCanvasLayerText::cursorLocationClosestAtPos(
    const std::shared_ptr<DrawSkiaCanvasLayerTextParagraphs>& paragraphs, int x, int y) {
    if (!paragraphs)
        return -1;
    int result = -1;
    double best = std::numeric_limits<double>::max();
    walk(*paragraphs, [&](const Placement& placement) {
        const DrawSkiaCanvasLayerTextParagraph& paragraph = *placement.paragraph;
        const QPointF point(x - placement.origin.x(), y - placement.origin.y());
        for (int i = 0; i < paragraph.byteLength();) {
            const int next = paragraph.offsets().nextCharacter(i);
            QRectF box;
            if (paragraph.characterBox(i, next, box)) {
                const double middle = (box.top() + box.bottom()) / 2.0;
                const double left = squaredDistance(point, QPointF(box.left(), middle));
                const double right = squaredDistance(point, QPointF(box.right(), middle));
                // The right edge stands for the offset after the character, the left edge for the
                // offset before it. The strict comparisons with best keep the earlier candidate on
                // a tie, and best is updated after the choice so that both tests see the old
                // value.
                if (right < best && right < left)
                    result = placement.offset + next;
                else if (left < best)
                    result = placement.offset + i;
                best = std::min({best, left, right});
            }
            i = next;
        }
        return true;
    });
    return result;
}
