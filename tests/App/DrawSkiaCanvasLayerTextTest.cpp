/*
 * Lays out styled text in known fonts and checks the carets, hit tests, segments, bounding boxes
 * and layer pixels that result. makeText builds a text, layOut turns it into paragraphs, and the
 * later engine calls take those paragraphs. Styles and the selection go in before the layout; the
 * placement matrix may be set afterwards, because the box and raster calls take the text as well.
 * Offsets count UTF-8 bytes, and positions are relative to an anchor on the first baseline, with y
 * growing downwards. Many checks compare two layouts, so they do not depend on exact font metrics.
 */
#include "App/Drawing/DrawSkiaCanvasLayerText.h"

#include "Core/Layer.h"
#include "Core/LayerText.h"
#include "Core/LayerTextTypes.h"
#include "Core/Matrix2D.h"
#include "Core/Tile.h"
#include "tests/App/Drawing/DrawingTestApp.h"
#include "tests/Support/TestFonts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>

namespace DrawSkiaCanvasLayerTextTestCases {

using LayerTextTypes::CharacterStyleSheet;
using LayerTextTypes::TextAlignment;

namespace {

using Paragraphs = std::shared_ptr<DrawSkiaCanvasLayerTextParagraphs>;

// One paragraph run and one style run in the given face and size.
std::shared_ptr<LayerText> makeText(const std::string& content, const char* font, float size,
                                    TextAlignment alignment = LayerTextTypes::TextAlignmentLeft) {
    auto text = std::make_shared<LayerText>();
    // Inserted before the sheets are touched: the content forms a single run, so changing the
    // sheets at index 0 styles the whole text.
    text->insertText(content, 0);
    const std::shared_ptr<CharacterStyleSheet>& sheet = text->characterStyleSheets()[0];
    // A font index belongs to the font set of this text, which is why tests that switch fonts ask
    // the same text for the new index.
    sheet->setFontIndex(text->fontSetGetOrCreateFont(font));
    sheet->setFontSize(size);
    text->paragraphStyleSheets()[0]->setJustification(alignment);
    return text;
}

// Gives the bytes [start, end) a run of their own, changed from its style.
void styleRange(LayerText& text, int start, int end, const std::function<void(CharacterStyleSheet&)>& change) {
    const int run = text.characterStyleGetOrCreateAtSelection(start, end);
    // A failed ASSERT leaves only this helper. The calling test goes on with the text unchanged.
    ASSERT_GE(run, 0);
    // The change is made on a copy, so another run that holds the same sheet pointer keeps its
    // style.
    auto sheet = std::make_shared<CharacterStyleSheet>(*text.characterStyleSheets()[size_t(run)]);
    change(*sheet);
    text.setCharacterStyleSheet(run, sheet);
}

// The numbers mean something only when found is true. Otherwise they hold whatever the engine left
// in them, starting from 0.
struct Caret {
    bool found = false;
    int x = 0;
    int bottom = 0;
    int top = 0;
};

class DrawSkiaCanvasLayerTextTest : public ::testing::Test {
protected:
    void SetUp() override {
        DrawingTest::ensureGuiApplication();
        // A fatal failure in SetUp makes googletest skip the test body, so no test measures text
        // in a replacement font.
        ASSERT_TRUE(TestFonts::registerAll()) << "the brought fonts are missing from the build's tests/fonts";
    }

    Paragraphs layOut(const std::shared_ptr<LayerText>& text, int start = -1, int end = -1) {
        // A start and end of -1 mean no selection; other values mark the selected bytes, with the
        // end exclusive.
        Paragraphs paragraphs = engine.generateParagraphs(text, start, end);
        // ASSERT cannot be used in a function that returns a value, so a null layout is reported
        // here and still handed to the caller.
        EXPECT_TRUE(paragraphs);
        return paragraphs;
    }

    Caret caret(const Paragraphs& paragraphs, int offset) {
        Caret c;
        c.found = engine.cursorAtLocation(paragraphs, offset, c.x, c.bottom, c.top);
        return c;
    }

    // Advance from the caret at one offset to the caret at another.
    int advance(const std::shared_ptr<LayerText>& text, int from, int to) {
        const Paragraphs paragraphs = layOut(text);
        // Taking a difference cancels the line's starting position. Both offsets must lie on one
        // line, and since carets are whole pixels, callers allow a small tolerance.
        return caret(paragraphs, to).x - caret(paragraphs, from).x;
    }

    DrawSkiaCanvasLayerText engine;
};

TEST_F(DrawSkiaCanvasLayerTextTest, StyleWordsGiveWeightWidthAndSlant) {
    struct Case {
        std::string style;
        bool italic;
        bool condensed;
        std::string rest;
        int weight;
    };
    const std::vector<Case> cases = {
        {"Bold Italic", true, false, "Bold", 700},
        // Removing the word leaves the leading space, so the weight is unknown.
        {"Condensed Bold", false, true, " Bold", 400},
        {"BoldItalic", true, false, "Bold", 700},
        {"Light Condensed Italic", true, true, "Light", 300},
        {"Black", false, false, "Black", 900},
        {"ExtraBlack", false, false, "ExtraBlack", 1000},
        {"Hairline", false, false, "Hairline", 100},
        {"SemiBold", false, false, "SemiBold", 600},
        {"Book", false, false, "Book", 400},
    };
    for (const Case& c : cases) {
        // A copy, because the first two calls cut their word out of the string. The weight is then
        // looked up in what is left: "Light Condensed Italic" shrinks to "Light" and gives 300.
        // The words are found without spaces around them too, as in "BoldItalic".
        std::string style = c.style;
        EXPECT_EQ(isStyleCondensedAndModifyStyle(style), c.condensed) << c.style;
        EXPECT_EQ(isStyleItalicAndModifyStyle(style), c.italic) << c.style;
        EXPECT_EQ(style, c.rest) << c.style;
        // An unknown word gives 400, so " Bold" with its leading space gets the same weight as
        // "Book".
        EXPECT_EQ(fontWeightFromString(style), c.weight) << c.style;
    }
}

TEST_F(DrawSkiaCanvasLayerTextTest, FamiliesMatchByNormalisedContainmentInListOrder) {
    const QStringList families = {"Liberation Sans", "DejaVu Sans", "DejaVu Sans Mono"};
    // Spaces, underscores and hyphens are dropped but the case is kept. Matching ignores case, as
    // the lower-case name two lines down shows.
    EXPECT_EQ(normalizeFontFamily("DejaVu_Sans-Mono Bold"), "DejaVuSansMonoBold");
    EXPECT_EQ(findClosestFontFamily(families, "DejaVuSans"), "DejaVu Sans");
    // DejaVu Sans stands earlier in the list and its name is part of the wanted one, but that does
    // not make it a match.
    EXPECT_EQ(findClosestFontFamily(families, "dejavu_sans-mono"), "DejaVu Sans Mono");
    // All three families contain "Sans", so the first in the list wins.
    EXPECT_EQ(findClosestFontFamily(families, "Sans"), "Liberation Sans");
    EXPECT_EQ(findClosestFontFamily(families, "Helvetica"), "");
    // An empty name is contained in any string, so it has to be turned down explicitly or it would
    // match the first family.
    EXPECT_EQ(findClosestFontFamily(families, ""), "");
    EXPECT_EQ(findClosestFontFamily({}, "DejaVuSans"), "");
    // The literal is split after \x03 because b is a hex digit and would otherwise be read as part
    // of the escape.
    EXPECT_EQ(normalizeLineBreaks(std::string("a\x03" "b\nc\rd")), "a\nb\nc\rd");
}

TEST_F(DrawSkiaCanvasLayerTextTest, ParagraphsFollowTheRunsAndLineBreaksStayInside) {
    // An empty text gives a layout without paragraphs, not a null one.
    EXPECT_TRUE(layOut(std::make_shared<LayerText>())->paragraphs.empty());

    auto text = makeText("One\rTwo\x03Three", TestFonts::kSans, 20);
    // makeText leaves a single paragraph run. This call cuts it after the \r, while \x03 stays
    // inside the second paragraph as a line break.
    text->splitParagraphsOnBreaks();
    const Paragraphs paragraphs = layOut(text);
    ASSERT_EQ(paragraphs->paragraphs.size(), 2u);
    // The \r stays with the paragraph it ends, and \x03 turns into a \n of the same length, so
    // byte offsets in the layout still match those in the text.
    EXPECT_EQ(paragraphs->texts[0], "One\r");
    EXPECT_EQ(paragraphs->texts[1], "Two\nThree");
    EXPECT_EQ(paragraphs->paragraphs[0]->lineCount(), 1);
    EXPECT_EQ(paragraphs->paragraphs[1]->lineCount(), 2);
    EXPECT_EQ(paragraphs->alignments.size(), 2u);
    EXPECT_EQ(paragraphs->autoLeadings.size(), 2u);

    // Each paragraph starts below the one before; the line break starts a
    // line below within its paragraph.
    const Caret one = caret(paragraphs, 0);
    // Offsets run on across paragraphs: "One\r" fills 0 to 3, so "Two" starts at 4, its break is
    // at 7 and "Three" starts at 8.
    const Caret two = caret(paragraphs, 4);
    const Caret three = caret(paragraphs, 8);
    ASSERT_TRUE(one.found && two.found && three.found);
    EXPECT_GT(two.top, one.top);
    EXPECT_GT(three.top, two.top);
    EXPECT_EQ(two.x, 0);
    EXPECT_EQ(three.x, 0);
    // The first baseline lies on the anchor.
    EXPECT_LT(one.top, 0);
    EXPECT_GT(one.bottom, 0);
}

// A text read from a document whose paragraph runs are replaced.
std::shared_ptr<LayerText> withParagraphRuns(const std::string& content, const std::string& runs) {
    const auto text = makeText(content, TestFonts::kSans, 20);
    std::string document;
    text->streamOut(document);
    // The array is found by its exact serialised form. For "abcde" the single run covers all 5
    // bytes, so the key ends in [5].
    const std::string key = "\"paragraphRunLengthArray\":[" + std::to_string(content.size()) + "]";
    const size_t at = document.find(key);
    EXPECT_NE(at, std::string::npos) << document;
    // EXPECT does not stop the function, and replace throws when the position is npos.
    if (at != std::string::npos)
        document.replace(at, key.size(), "\"paragraphRunLengthArray\":[" + runs + "]");
    auto read = std::make_shared<LayerText>();
    read->streamIn(document);
    return read;
}

TEST_F(DrawSkiaCanvasLayerTextTest, RunsShortOfTheTextRepeatTheLastRunAndNoRunsGiveNoLayout) {
    const auto none = withParagraphRuns("abcde", "");
    ASSERT_TRUE(none->paragraphStyleRunLengths().empty());
    // Called on the engine directly, since layOut would report the null result expected here as a
    // failure.
    EXPECT_FALSE(engine.generateParagraphs(none, -1, -1));

    const auto shortRuns = withParagraphRuns("abcde", "0,2");
    ASSERT_EQ(shortRuns->paragraphStyleRunLengths(), (LayerTextTypes::RunLengthList{0, 2}));
    const Paragraphs paragraphs = layOut(shortRuns);
    // The run of 0 yields no paragraph and the run of 2 takes "ab". The last length then repeats
    // for "cd", and the final piece is cut to the one byte left.
    EXPECT_EQ(paragraphs->texts, (std::deque<std::string>{"ab", "cd", "e"}));
}

TEST_F(DrawSkiaCanvasLayerTextTest, AlignmentPlacesTheLineAgainstTheAnchor) {
    const std::string content = "Ab cd";
    const int end = int(content.size());
    for (TextAlignment alignment :
         {LayerTextTypes::TextAlignmentLeft, LayerTextTypes::TextAlignmentCenter, LayerTextTypes::TextAlignmentRight,
          LayerTextTypes::TextAlignmentJustifyAll}) {
        const Paragraphs paragraphs = layOut(makeText(content, TestFonts::kSans, 30, alignment));
        const Caret first = caret(paragraphs, 0);
        const Caret last = caret(paragraphs, end);
        ASSERT_TRUE(first.found && last.found);
        // The line must be wide enough for left, centre and right placement to lie far apart, or
        // the tolerance of one pixel below could not tell them apart.
        ASSERT_GT(last.x - first.x, 40) << alignment;
        switch (alignment) {
        case LayerTextTypes::TextAlignmentCenter:
            // Centred means the two ends mirror each other: carets at -37 and 38 add up to 1,
            // which rounding may cause.
            EXPECT_LE(std::abs(first.x + last.x), 1) << "centred on the anchor";
            break;
        case LayerTextTypes::TextAlignmentRight:
            EXPECT_LE(std::abs(last.x), 1) << "ends at the anchor";
            break;
        default:
            EXPECT_EQ(first.x, 0) << "starts at the anchor (justified lines end at a break)";
            break;
        }
    }

    // A justified paragraph's lines all end at line breaks: none is stretched.
    const std::string twoLines = "Ab cd\x03x y";
    const Paragraphs justified =
        layOut(makeText(twoLines, TestFonts::kSans, 30, LayerTextTypes::TextAlignmentJustifyAll));
    const Paragraphs left = layOut(makeText(twoLines, TestFonts::kSans, 30));
    // Offset 5 is the end of the first line and 8 lies after the space in the second. A stretched
    // space would move both to the right.
    EXPECT_EQ(caret(justified, 5).x, caret(left, 5).x);
    EXPECT_EQ(caret(justified, 8).x, caret(left, 8).x);
}

TEST_F(DrawSkiaCanvasLayerTextTest, CaretMovesMonotonicallyAndRoundTripsThroughPoints) {
    // Latin, Greek, Cyrillic and Georgian letters, a combining accent and
    // spaces, all in the brought sans face.
    const std::string content = "H\xC3\xA9 \xCE\xA9\xCE\xBC\xCE\xAD\xCE\xB3\xCE\xB1 \xD0\x96\xD1\x83\xD0\xBA "
                                "e\xCC\x81\xE1\x83\x95";
    const auto text = makeText(content, TestFonts::kSans, 32);
    const Paragraphs paragraphs = layOut(text);
    // Steps from one character start to the next in bytes. The second letter takes two bytes, so
    // offset 3 follows offset 1.
    const TextOffsetMap offsets(content);

    int previousX = std::numeric_limits<int>::min();
    Caret start = caret(paragraphs, 0);
    int count = 0;
    // The loop has no condition because the end offset is a caret stop as well. It breaks there,
    // before asking for a character beyond the end.
    for (int p = 0;; p = offsets.nextCharacter(p)) {
        const Caret c = caret(paragraphs, p);
        ASSERT_TRUE(c.found) << "offset " << p;
        EXPECT_GT(c.x, previousX) << "offset " << p;
        EXPECT_EQ(c.top, start.top) << "offset " << p;
        EXPECT_EQ(c.bottom, start.bottom) << "offset " << p;
        const int middle = (c.top + c.bottom) / 2;
        EXPECT_EQ(engine.cursorLocationClosestAtPos(paragraphs, c.x, middle), p) << "offset " << p;
        // One pixel right of the caret lies inside the character that starts there. At the end of
        // the text there is no such character, so only the closest lookup is tried.
        if (p < offsets.byteCount()) {
            EXPECT_EQ(engine.cursorLocationAtPos(paragraphs, c.x + 1, middle), p) << "offset " << p;
        }
        previousX = c.x;
        ++count;
        if (p == offsets.byteCount())
            break;
    }
    // The accented e is one stop, not two.
    EXPECT_EQ(count, 16);
}

TEST_F(DrawSkiaCanvasLayerTextTest, HitTestsSplitCharactersAtTheirMiddle) {
    const auto text = makeText("abcdef", TestFonts::kSans, 40);
    const Paragraphs paragraphs = layOut(text);
    const Caret c2 = caret(paragraphs, 2);
    const Caret c3 = caret(paragraphs, 3);
    const Caret end = caret(paragraphs, 6);
    // Makes sure that one pixel inside either edge falls in a different half of the character: the
    // left half gives its own offset 2, the right half the next one, 3.
    ASSERT_GT(c3.x - c2.x, 6);
    const int y = (c2.top + c2.bottom) / 2;

    EXPECT_EQ(engine.cursorLocationAtPos(paragraphs, c2.x + 1, y), 2);
    EXPECT_EQ(engine.cursorLocationAtPos(paragraphs, c3.x - 1, y), 3);
    // The strict lookup gives -1 for a point off the text, to the left or below. The closest
    // lookup instead settles on 0, on the end offset 6, or on the offset matching x when the point
    // is far below.
    EXPECT_EQ(engine.cursorLocationAtPos(paragraphs, -40, y), -1);
    EXPECT_EQ(engine.cursorLocationAtPos(paragraphs, c2.x + 1, c2.bottom + 50), -1);
    EXPECT_EQ(engine.cursorLocationClosestAtPos(paragraphs, -40, y), 0);
    EXPECT_EQ(engine.cursorLocationClosestAtPos(paragraphs, end.x + 300, y), 6);
    EXPECT_EQ(engine.cursorLocationClosestAtPos(paragraphs, c3.x, c2.bottom + 500), 3);
    // The caret at the end of the text is the last character's right edge.
    EXPECT_TRUE(end.found);
    EXPECT_GT(end.x, caret(paragraphs, 5).x);
    EXPECT_FALSE(caret(paragraphs, 7).found);
    // A layout without paragraphs has no caret, not even at offset 0.
    EXPECT_FALSE(caret(std::make_shared<DrawSkiaCanvasLayerTextParagraphs>(), 0).found);
}

TEST_F(DrawSkiaCanvasLayerTextTest, StyleRunsChangeTheAdvanceInTheirDirection) {
    const std::string content = "mmmmmmmm";
    const auto plain = makeText(content, TestFonts::kSans, 40);
    // The width of the last four letters. The first four keep their style and can show that a
    // change stays within its run.
    const int regular = advance(plain, 4, 8);
    ASSERT_GT(regular, 100);

    const auto bold = makeText(content, TestFonts::kSans, 40);
    styleRange(*bold, 4, 8, [&](CharacterStyleSheet& s) { s.setFontIndex(bold->fontSetGetOrCreateFont(TestFonts::kSansBold)); });
    // The margin of 2 exceeds what rounding two carets to whole pixels could add, so the
    // difference must come from the face.
    EXPECT_GT(advance(bold, 4, 8), regular + 2);
    EXPECT_EQ(advance(bold, 0, 4), advance(plain, 0, 4)) << "the run before is untouched";

    const auto fauxBold = makeText(content, TestFonts::kSans, 40);
    styleRange(*fauxBold, 4, 8, [](CharacterStyleSheet& s) { s.setFauxBold(true); });
    EXPECT_GT(advance(fauxBold, 4, 8), regular + 2);

    const auto larger = makeText(content, TestFonts::kSans, 40);
    styleRange(*larger, 4, 8, [](CharacterStyleSheet& s) { s.setFontSize(80); });
    EXPECT_NEAR(advance(larger, 4, 8), 2 * regular, 3);

    // The serif's italic m is narrower than its upright one.
    const auto upright = makeText(content, TestFonts::kSerif, 40);
    const auto italic = makeText(content, TestFonts::kSerif, 40);
    styleRange(*italic, 4, 8,
               [&](CharacterStyleSheet& s) { s.setFontIndex(italic->fontSetGetOrCreateFont(TestFonts::kSerifItalic)); });
    EXPECT_LT(advance(italic, 4, 8), advance(upright, 4, 8) - 2);

    // Tracking spreads the letters; a leading run raises its line's height.
    const auto tracked = makeText(content, TestFonts::kSans, 40);
    styleRange(*tracked, 4, 8, [](CharacterStyleSheet& s) { s.setTracking(500); });
    // Tracking counts thousandths of the font size: 500 at size 40 adds 20 pixels per letter, or
    // 80 for the four.
    EXPECT_NEAR(advance(tracked, 4, 8), regular + 4 * 20, 3);
}

TEST_F(DrawSkiaCanvasLayerTextTest, EachRunBringsItsOwnLineHeight) {
    const std::string content = "ab\x03" "cd\x03" "ef";
    const auto plain = makeText(content, TestFonts::kSans, 20);
    const auto tall = makeText(content, TestFonts::kSans, 20);
    // Bytes 3 and 4 are "cd", the whole middle line without its break. Auto leading is turned off
    // so that the value of 60 takes effect.
    styleRange(*tall, 3, 5, [](CharacterStyleSheet& s) {
        s.setAutoLeading(false);
        s.setLeading(60);
    });
    const Paragraphs a = layOut(plain);
    const Paragraphs b = layOut(tall);
    EXPECT_EQ(caret(a, 0).top, caret(b, 0).top);
    EXPECT_EQ(caret(a, 3).top, caret(b, 3).top) << "the line above keeps its place";
    const int plainHeight = caret(a, 3).bottom - caret(a, 3).top;
    // A caret spans its line's full height, so its top and bottom measure the leading. The middle
    // line keeps its top and the added height goes below it.
    const int tallHeight = caret(b, 3).bottom - caret(b, 3).top;
    EXPECT_NEAR(tallHeight, 60, 1);
    EXPECT_GT(tallHeight, plainHeight + 20);
    EXPECT_GT(caret(b, 6).top - caret(a, 6).top, 20) << "the line below moves down";
}

TEST_F(DrawSkiaCanvasLayerTextTest, SelectionAndSmallCapsCutSegments) {
    const auto text = makeText("abcdefg", TestFonts::kSans, 20);
    // A copy: the segments outlive the layout they came from.
    const auto segmentsOf = [&](int start, int end) {
        return std::vector<DrawSkiaCanvasLayerTextParagraph::Segment>(
            layOut(text, start, end)->paragraphs[0]->segments());
    };
    // Selecting bytes 2 to 5 of seven cuts the run into 0 to 2, 2 to 5 and 5 to 7. Only the middle
    // part turns white.
    const auto selected = segmentsOf(2, 5);
    ASSERT_EQ(selected.size(), 3u);
    EXPECT_EQ(selected[1].byteStart, 2);
    EXPECT_EQ(selected[1].byteEnd, 5);
    EXPECT_EQ(selected[0].colour, QColor(0, 0, 0, 255));
    EXPECT_EQ(selected[1].colour, QColor(255, 255, 255, 255));
    EXPECT_EQ(selected[2].colour, QColor(0, 0, 0, 255));
    // An empty selection cuts nothing, whether it lies inside the text or at its start.
    EXPECT_EQ(segmentsOf(3, 3).size(), 1u);
    EXPECT_EQ(segmentsOf(0, 0).size(), 1u);

    const auto caps = makeText("Hello", TestFonts::kSans, 40);
    caps->characterStyleSheets()[0]->setFontCaps(LayerTextTypes::FontCapsSmall);
    const Paragraphs paragraphs = layOut(caps);
    const auto& segments = paragraphs->paragraphs[0]->segments();
    // "H" is a capital already and keeps size 40. "ello" becomes a segment of its own, upper-cased
    // at 0.7 x 40 = 28.
    ASSERT_EQ(segments.size(), 2u);
    EXPECT_FLOAT_EQ(segments[0].pixelSize, 40.0f);
    EXPECT_FALSE(segments[0].upperCase);
    EXPECT_FLOAT_EQ(segments[1].pixelSize, 28.0f);
    EXPECT_TRUE(segments[1].upperCase);
    EXPECT_EQ(paragraphs->paragraphs[0]->layout().text(), QStringLiteral("HELLO"));
}

TEST_F(DrawSkiaCanvasLayerTextTest, FamiliesNotInTheDatabaseAreReportedAndFallBack) {
    DrawSkiaCanvasLayerText check;
    std::deque<std::string> missing;
    // A null text gives true, the same result as a missing font.
    EXPECT_TRUE(check.missingFontsCheck(nullptr, missing));

    const auto present = makeText("x", TestFonts::kSans, 20);
    EXPECT_FALSE(check.missingFontsCheck(present, missing));
    EXPECT_TRUE(missing.empty());

    const auto absent = makeText("x", "NoSuchFamilyQv-Regular", 20);
    EXPECT_TRUE(check.missingFontsCheck(absent, missing));
    // The style after the hyphen is cut off, so the family alone is reported.
    EXPECT_EQ(missing, std::deque<std::string>{"NoSuchFamilyQv"});
    const Paragraphs fallback = layOut(absent);
    // The unknown family is replaced by Arial. Times New Roman stays second in the list, as it
    // does for a family that was found.
    EXPECT_EQ(fallback->paragraphs[0]->segments()[0].font.families(), QStringList({"Arial", "Times New Roman"}));
    const Paragraphs found = layOut(present);
    EXPECT_EQ(found->paragraphs[0]->segments()[0].font.families(),
              QStringList({TestFonts::kSansFamily, "Times New Roman"}));
}

// The default text font is not an installed family here; the system draws it
// with a metric-compatible face, so it is neither missing nor drawn with the
// fallback.
TEST_F(DrawSkiaCanvasLayerTextTest, FamiliesTheSystemSubstitutesAreNotMissing) {
    EXPECT_EQ(substitutedFontFamily("Times New Roman"), TestFonts::kSerifFamily);
    EXPECT_EQ(substitutedFontFamily("NoSuchFamilyQv"), "");
    EXPECT_EQ(substitutedFontFamily(""), "");
    // The substitute is returned although the list passed in does not contain it. A family that is
    // in the list, as on the next line, is matched there.
    EXPECT_EQ(findInstalledFontFamily({"DejaVu Sans"}, "Times New Roman"), TestFonts::kSerifFamily);
    EXPECT_EQ(findInstalledFontFamily({"DejaVu Sans"}, "DejaVuSans"), "DejaVu Sans");

    DrawSkiaCanvasLayerText check;
    std::deque<std::string> missing;
    const auto substituted = makeText("x", "Times New Roman-Regular", 20);
    EXPECT_FALSE(check.missingFontsCheck(substituted, missing));
    EXPECT_TRUE(missing.empty());
    const Paragraphs laidOut = layOut(substituted);
    EXPECT_EQ(laidOut->paragraphs[0]->segments()[0].font.families(),
              QStringList({TestFonts::kSerifFamily, "Times New Roman"}));
}

TEST_F(DrawSkiaCanvasLayerTextTest, PlacementMatrixMapsTheGlyphBoxes) {
    const auto text = makeText("Storyboard", TestFonts::kSans, 40);
    const Paragraphs paragraphs = layOut(text);
    G3D::Rect2D local;
    engine.generateBoundingBox(text, paragraphs, false, local);
    // A box that is clearly wider than high lets the quarter turn below show that its sides were
    // swapped.
    ASSERT_GT(local.width(), local.height());

    // A quarter turn keeps every glyph box axis-aligned: the box turns exactly.
    text->setTransform(G3D::Matrix2D(G3D::Matrix2(0, -1, 1, 0), G3D::Vector2(300, 50)));
    G3D::Rect2D turned;
    engine.generateBoundingBox(text, paragraphs, true, turned);
    EXPECT_NEAR(turned.x0(), 300 - local.y1(), 1e-3);
    EXPECT_NEAR(turned.x1(), 300 - local.y0(), 1e-3);
    EXPECT_NEAR(turned.y0(), 50 + local.x0(), 1e-3);
    EXPECT_NEAR(turned.y1(), 50 + local.x1(), 1e-3);

    // An eighth turn grows the box past the line's height, within the box
    // of the turned outline.
    const float c = std::sqrt(0.5f);
    text->setTransform(G3D::Matrix2D(G3D::Matrix2(c, -c, c, c), G3D::Vector2(400, 400)));
    G3D::Rect2D diagonal;
    engine.generateBoundingBox(text, paragraphs, true, diagonal);
    // The turned outline of a w by h box is (w + h) x cos 45° in both directions: 200 by 40 gives
    // about 170. The glyph boxes are turned one by one and lie inside that outline, so their
    // common box can be smaller but not larger.
    const float outline = (local.width() + local.height()) * c;
    EXPECT_GT(diagonal.height(), local.height() * 2);
    EXPECT_GT(diagonal.width(), local.width() * c);
    EXPECT_LE(diagonal.width(), outline + 1e-2f);
    EXPECT_LE(diagonal.height(), outline + 1e-2f);

    auto layer = std::make_shared<Layer>("Text", LayerType::Text);
    engine.rasterizeToLayer(text, paragraphs, layer);
    // With no selection there is no highlight, so the layer's box equals the glyph box exactly.
    EXPECT_EQ(layer->boundingBox(), diagonal);
    std::set<int> expected;
    // Rounding down and up covers the tiles that the box touches. With a tile size of 100, a box
    // from 250 to 430 would take columns 2, 3 and 4. A box that ends exactly on a tile edge does
    // not take the next tile.
    for (int column = int(std::floor(diagonal.x0() / Tile::kSize)); column < std::ceil(diagonal.x1() / Tile::kSize);
         ++column)
        for (int row = int(std::floor(diagonal.y0() / Tile::kSize)); row < std::ceil(diagonal.y1() / Tile::kSize); ++row)
            expected.insert(Tile::key(column, row));
    std::set<int> tiles;
    for (const auto& [key, tile] : layer->tiles()) {
        tiles.insert(key);
        EXPECT_FALSE(tile->empty);
    }
    // Comparing the sets catches both a tile left out and a tile created beyond the box.
    EXPECT_EQ(tiles, expected);
}

TEST_F(DrawSkiaCanvasLayerTextTest, RasterisingReplacesThePixelsAndHighlightsTheSelection) {
    auto layer = std::make_shared<Layer>("Text", LayerType::Text);
    // Red pixels from before, so that the empty result below shows that the old content was
    // removed.
    layer->fillColorLayer(0, 0, 10, 10, 255, 0, 0, 255);
    const auto spaces = makeText("   ", TestFonts::kSans, 40);
    engine.rasterizeToLayer(spaces, layOut(spaces), layer);
    EXPECT_TRUE(layer->tiles().empty()) << "a text without ink clears the layer";
    EXPECT_TRUE(layer->boundingBox().isEmpty());
    engine.rasterizeToLayer(spaces, layOut(spaces, 0, 3), layer);
    EXPECT_FALSE(layer->tiles().empty()) << "selected spaces still show their highlight";

    const auto text = makeText("abcdefg", TestFonts::kSans, 40);
    text->setTransform(G3D::Matrix2D(G3D::Matrix2::identity(), G3D::Vector2(100, 200)));
    const Paragraphs selected = layOut(text, 2, 5);
    engine.rasterizeToLayer(text, selected, layer);
    ASSERT_FALSE(layer->tiles().empty());

    // Just below the line's top the highlight is the only paint: 85% black
    // inside the selection, nothing outside it.
    const Caret c0 = caret(selected, 0);
    const Caret c3 = caret(selected, 3);
    const Caret c4 = caret(selected, 4);
    // The matrix moves the anchor to (100, 200), so layout positions are shifted by that much to
    // find their layer pixels.
    const int y = 200 + c3.top + 2;
    const uint8_t* inside = layer->getPixel(100 + (c3.x + c4.x) / 2, y);
    // getPixel can return null where the layer has no pixel. Inside the highlight that is a
    // failure; outside it, null counts as unpainted.
    ASSERT_NE(inside, nullptr);
    // Index 3 is alpha: 0.85 x 255 = 216.75, rounded to 217. The colour channel read below stays
    // near 0, for black.
    EXPECT_NEAR(inside[3], 217, 2);
    EXPECT_LE(inside[0], 1);
    const uint8_t* outside = layer->getPixel(100 + c0.x + 3, y);
    EXPECT_TRUE(!outside || outside[3] == 0);

    // Ink lands where the glyph boxes say; the layer's box holds them and
    // the highlight.
    G3D::Rect2D box;
    engine.generateBoundingBox(text, selected, true, box);
    // The highlight fills the line's height, so the layer's box may be larger than the glyph box
    // but must contain it.
    EXPECT_TRUE(layer->boundingBox().contains(box));
    EXPECT_LE(layer->boundingBox().y0(), 200 + c3.top);
    int inked = 0;
    for (int x = int(box.x0()); x < int(box.x1()); ++x) {
        // The baseline is at y 200, so this row, ten pixels higher, runs through the bodies of the
        // letters.
        const uint8_t* p = layer->getPixel(x, 200 - 10);
        inked += p && p[3] > 0 ? 1 : 0;
    }
    EXPECT_GT(inked, 20);
}

} // namespace

} // namespace DrawSkiaCanvasLayerTextTestCases
