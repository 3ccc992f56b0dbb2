// The text tool's page (offscreen) on text layers made here with the fonts
// the test tree brings: font matching, what the tabs show for a selection
// and for the defaults, the edits and their limits, and the warnings.

#include "CanvasToolPageFixture.h"

#include "Base/Color3.h"
#include "Base/Color4.h"
#include "Core/Canvas.h"
#include "Core/Layer.h"
#include "Core/LayerText.h"
#include "Core/LayerTextStyleSheets.h"
#include "Core/LayerTextTypes.h"
#include "Core/Matrix2D.h"
#include "Base/PSDTextEngine.h"
#include "UI/Palettes/QCanvasToolsTextToolWidget.h"
#include "UI/Palettes/QColorSwatchWidget.h"
#include "tests/Support/TestFonts.h"
#include "tests/UI/Workspaces/CanvasViewFixture.h"
#include "Commands/Command.h"
#include "UI/Workspaces/QCanvasGLWidget.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QDoubleSpinBox>
#include <QFontComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <cmath>
#include <functional>
#include <limits>

namespace QCanvasToolsTextToolWidgetTestCases {

using LayerTextTypes::CharacterStyleSheet;
using LayerTextTypes::ParagraphStyleSheet;

namespace {

// "Hello\rWorld\r": two paragraphs of 6 bytes and two character runs,
// "Hello" (0..5) and "\rWorld\r" (5..12); both runs use font 0 at 12 pt.
const char* const kTwoRuns =
    R"({"engine":{"text":"Hello\rWorld\r","paragraphRunStyleSheet":[{},{}],"paragraphRunLengthArray":[6,6],)"
    R"("styleRunArray":[{},{}],"styleRunLengthArray":[5,7]}})";

// Adds text layers with known runs and fonts to the page fixture. The page edits a working copy of
// the current layer kept by the project, so most tests set up and read that copy through run() and
// use the canvas for the untouched original.
class QCanvasToolsTextToolWidgetTest : public CanvasToolPageFixture {
protected:
    void SetUp() override {
        CanvasToolPageFixture::SetUp();
        // The tests expect exact family and style names, so the test fonts must be registered
        // before a page lists them.
        ASSERT_TRUE(TestFonts::registerAll());
        canvas = project->panels().front()->canvas(true);
        ASSERT_NE(canvas, nullptr);
    }

    // A text layer of kTwoRuns whose font set is exactly fonts, made current.
    std::shared_ptr<Layer> addTextLayer(const std::string& label, const std::vector<std::string>& fonts) {
        auto layer = std::make_shared<Layer>(label, LayerType::Text);
        auto text = std::make_shared<LayerText>();
        // Gives the text, the two paragraphs and the two runs; the fonts and sizes are set
        // separately below.
        text->streamIn(kTwoRuns);
        // A new text starts with a default font of its own.
        text->fontSet().clear();
        // The order of the names decides the indices: the first font becomes 0, the second 1.
        // Tests that call setFontIndex() count on this.
        for (const std::string& font : fonts)
            text->fontSetGetOrCreateFont(font);
        // Clearing the font set leaves no old index to rely on, so every run is pointed at the
        // first font and given the same size. Tests can then change one run and know what the
        // other holds.
        for (const auto& sheet : text->characterStyleSheets()) {
            sheet->setFontIndex(0);
            sheet->setFontSize(12.0f);
        }
        layer->setLayerText(text);
        canvas->addLayer(layer, std::string(), false, false);
        // Becoming current makes this the layer whose working copy the page reads.
        canvas->setCurrentLayer(layer, true);
        return layer;
    }
    // Both ends are byte offsets into the text. Equal ends mean a cursor, a negative start means
    // no selection, and the range may cover several runs. The page takes up the new range when it
    // is refreshed or edited.
    void select(int start, int end) {
        tools->setTextSelectionStart(start);
        tools->setTextSelectionEnd(end);
    }
    // The working copy's runs, which the page shows and edits.
    CharacterStyleSheet& run(const std::shared_ptr<Layer>& layer, int index) {
        // The last argument asks for a copy to be made if there is none, so calling run() just to
        // read can also create one. The index is not checked, and it may name another run after a
        // cursor has split one.
        auto copy = project->getTempReplaceLayer(project->currentPanelUuid(), layer->uuid(), true);
        return *copy->layerText()->characterStyleSheets()[size_t(index)];
    }
    QCanvasToolsTextToolWidget* showTextPage() { return showPage<QCanvasToolsTextToolWidget>(CanvasToolText); }
    QString text(QCanvasToolsTextToolWidget* page, const char* combo) {
        return child<QComboBox>(page, combo)->currentText();
    }

    // Borrowed from the project's first panel.
    Canvas* canvas = nullptr;
};

} // namespace

TEST(QCanvasToolsTextToolWidgetFonts, FindClosestFontStringMatchesNormalisedLowerCaseSubstrings) {
    // Both sides are stripped of separators and put in lower case before the search, so
    // "Liberation_Serif" and "liberation-serif" both become "liberationserif". The result is the
    // candidate in its original spelling.
    const struct {
        QList<QString> candidates;
        std::string wanted;
        std::string found;
    } cases[] = {
        {{"Liberation Sans"}, "LiberationSans", "Liberation Sans"},
        {{"DejaVu Sans", "DejaVu Sans Condensed"}, "DejaVuSans", "DejaVu Sans"},
        // The first that contains the key wins, also before an exact match.
        {{"DejaVu Sans Condensed", "DejaVu Sans"}, "DejaVuSans", "DejaVu Sans Condensed"},
        {{}, "DejaVuSans", ""},
        {{}, "", ""},
        {{"A", "B"}, "", "A"},
        {{"Liberation_Serif"}, "liberation-serif", "Liberation_Serif"},
        {{"Liberation Sans", "Liberation Serif"}, "LIBERATIONSERIF", "Liberation Serif"},
        {{"Liberation Sans"}, "NoSuchFont", ""},
        // Only ASCII letters change case; other bytes compare as they are.
        {{QString::fromUtf8("\xC3\x89toile")}, "\xC3\x89toile", "\xC3\x89toile"},
        {{QString::fromUtf8("\xC3\xA9toile")}, "\xC3\x89toile", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(QCanvasToolsTextToolWidget::findClosestFontString(c.candidates, c.wanted), c.found) << c.wanted;
    // Spaces, hyphens and underscores go, while capitals and accented letters stay; the
    // lower-casing belongs to the search and not to this function.
    EXPECT_EQ(QCanvasToolsTextToolWidget::normalizeFontString(" Dé-jà_Vu Sans "), "DéjàVuSans");
}

TEST(QCanvasToolsTextToolWidgetFonts, SizeListValues) {
    // Entry 0 is "Other" and carries no size of its own, so it gives 24. The entries 1 to 17 run
    // from 6 to 300, and an index on either side of the list gives 24 as well.
    EXPECT_EQ(QCanvasToolsTextToolWidget::sizeComboBoxValue(0), 24.0f);
    EXPECT_EQ(QCanvasToolsTextToolWidget::sizeComboBoxValue(1), 6.0f);
    EXPECT_EQ(QCanvasToolsTextToolWidget::sizeComboBoxValue(10), 24.0f);
    EXPECT_EQ(QCanvasToolsTextToolWidget::sizeComboBoxValue(17), 300.0f);
    EXPECT_EQ(QCanvasToolsTextToolWidget::sizeComboBoxValue(18), 24.0f);
    EXPECT_EQ(QCanvasToolsTextToolWidget::sizeComboBoxValue(-1), 24.0f);
}

TEST_F(QCanvasToolsTextToolWidgetTest, ASelectionShowsTheFirstRunAndMixedValuesAsEmptyFields) {
    using Sheet = CharacterStyleSheet;
    // NaN does not compare equal even to itself, so a run of this size counts as mixed and leaves
    // the size field empty.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // setUp gets the two runs of the working copy, a for "Hello" and b for the rest. Size, font,
    // leading, tracking and colour are compared across the runs, while kerning and the option
    // buttons follow the first: in the second kerning case b's 9 does not empty the field.
    const struct {
        const char* name;
        std::function<void(Sheet&, Sheet&)> setUp;
        std::function<void(QCanvasToolsTextToolWidget*)> check;
    } cases[] = {
        {"equal runs", [](Sheet&, Sheet&) {},
         [&](QCanvasToolsTextToolWidget* page) {
             EXPECT_EQ(text(page, "sizeComboBox"), "12 pt");
             EXPECT_EQ(text(page, "fontComboBox"), TestFonts::kSansFamily);
             EXPECT_EQ(text(page, "styleComboBox"), "Book");
         }},
        {"12 pt and 14 pt", [](Sheet&, Sheet& b) { b.setFontSize(14.0f); },
         [&](QCanvasToolsTextToolWidget* page) { EXPECT_EQ(text(page, "sizeComboBox"), ""); }},
        {"a NaN size", [&](Sheet&, Sheet& b) { b.setFontSize(nan); },
         [&](QCanvasToolsTextToolWidget* page) { EXPECT_EQ(text(page, "sizeComboBox"), ""); }},
        {"10.5 pt", [](Sheet& a, Sheet& b) { a.setFontSize(10.5f); b.setFontSize(10.5f); },
         [&](QCanvasToolsTextToolWidget* page) { EXPECT_EQ(text(page, "sizeComboBox"), "10.5 pt"); }},
        {"families differ", [](Sheet&, Sheet& b) { b.setFontIndex(1); },
         [&](QCanvasToolsTextToolWidget* page) {
             // Without a common family there is no common list of styles either, so both fields go
             // empty.
             EXPECT_EQ(text(page, "fontComboBox"), "");
             EXPECT_EQ(text(page, "styleComboBox"), "");
         }},
        {"styles differ", [](Sheet&, Sheet& b) { b.setFontIndex(2); },
         [&](QCanvasToolsTextToolWidget* page) {
             // Fonts 0 and 2 are the regular and bold faces of one family, so the family can still
             // be shown although the styles differ.
             EXPECT_EQ(text(page, "fontComboBox"), TestFonts::kSansFamily);
             auto* style = child<QComboBox>(page, "styleComboBox");
             EXPECT_EQ(style->currentText(), "");
             // An empty entry at the end of the list stands for the mixed state, and the real
             // styles stay there to be chosen.
             EXPECT_EQ(style->currentIndex(), style->count() - 1) << "an empty entry is appended";
             EXPECT_GE(style->findText("Bold"), 0);
         }},
        {"a font index outside the font set", [](Sheet&, Sheet& b) { b.setFontIndex(7); },
         [&](QCanvasToolsTextToolWidget* page) { EXPECT_EQ(text(page, "fontComboBox"), ""); }},
        {"kerning off at 25", [](Sheet& a, Sheet&) { a.setAutoKerning(false); a.setKerning(25); },
         [&](QCanvasToolsTextToolWidget* page) { EXPECT_EQ(text(page, "kerningComboBox"), "Metrics"); }},
        {"kerning off at 0", [](Sheet& a, Sheet& b) { a.setAutoKerning(false); a.setKerning(0); b.setKerning(9); },
         [&](QCanvasToolsTextToolWidget* page) { EXPECT_EQ(text(page, "kerningComboBox"), "0"); }},
        {"alpha 0.999", [](Sheet& a, Sheet& b) {
             a.setFillColor(G3D::Color4(0.2f, 0.4f, 0.6f, 0.999f));
             b.setFillColor(G3D::Color4(0.2f, 0.4f, 0.6f, 0.999f));
         },
         [&](QCanvasToolsTextToolWidget* page) {
             // 0.999 is 99.9 percent and is cut to 99, as on the gradient page's slider.
             EXPECT_EQ(child<QSpinBox>(page, "opacitySpinBox")->value(), 99);
             EXPECT_EQ(*page->colorSwatchWidget()->color(), G3D::Color3(0.2f, 0.4f, 0.6f));
         }},
        {"mixed colour and alpha", [](Sheet& a, Sheet& b) {
             a.setFillColor(G3D::Color4(0.2f, 0.4f, 0.6f, 0.5f));
             b.setFillColor(G3D::Color4(1.0f, 0.4f, 0.6f, 0.25f));
         },
         [&](QCanvasToolsTextToolWidget* page) {
             // A spin box and a swatch have no empty state. Mixed values therefore fall back to
             // 100 percent and black, which neither run holds.
             EXPECT_EQ(child<QSpinBox>(page, "opacitySpinBox")->value(), 100);
             EXPECT_EQ(*page->colorSwatchWidget()->color(), G3D::Color3(0.0f, 0.0f, 0.0f));
         }},
        {"auto leading in every run", [](Sheet& a, Sheet& b) { a.setAutoLeading(true); b.setAutoLeading(true); b.setLeading(50.0f); },
         [&](QCanvasToolsTextToolWidget* page) { EXPECT_EQ(text(page, "leadingComboBox"), "Auto"); }},
        {"auto leading in some runs", [](Sheet& a, Sheet& b) { a.setAutoLeading(true); b.setAutoLeading(false); },
         [&](QCanvasToolsTextToolWidget* page) { EXPECT_EQ(text(page, "leadingComboBox"), ""); }},
        {"leadings differ", [](Sheet& a, Sheet& b) {
             a.setAutoLeading(false); b.setAutoLeading(false); a.setLeading(20.0f); b.setLeading(30.0f);
         },
         [&](QCanvasToolsTextToolWidget* page) { EXPECT_EQ(text(page, "leadingComboBox"), ""); }},
        {"trackings differ", [](Sheet& a, Sheet& b) { a.setTracking(10); b.setTracking(20); },
         [&](QCanvasToolsTextToolWidget* page) { EXPECT_EQ(text(page, "trackingComboBox"), ""); }},
        {"faux bold and caps of the first run only", [](Sheet&, Sheet& b) {
             b.setFauxBold(true); b.setFontCaps(LayerTextTypes::FontCapsAll); b.setFontBaseline(LayerTextTypes::FontBaselineSubscript);
         },
         [&](QCanvasToolsTextToolWidget* page) {
             // The second run has these options and the first does not, so the buttons stay
             // unchecked; the size, equal in both, is still shown.
             EXPECT_FALSE(child<QToolButton>(page, "fauxBoldToolButton")->isChecked());
             EXPECT_FALSE(child<QToolButton>(page, "allCapsToolButton")->isChecked());
             EXPECT_FALSE(child<QToolButton>(page, "subscriptToolButton")->isChecked());
             EXPECT_EQ(text(page, "sizeComboBox"), "12 pt");
         }},
        {"small caps and superscript", [](Sheet& a, Sheet&) {
             a.setFontCaps(LayerTextTypes::FontCapsSmall); a.setFontBaseline(LayerTextTypes::FontBaselineSuperscript);
             a.setUnderline(true);
         },
         [&](QCanvasToolsTextToolWidget* page) {
             // Small caps and all caps are two values of one property, so at most one of the
             // buttons can be checked.
             EXPECT_TRUE(child<QToolButton>(page, "smallCapsToolButton")->isChecked());
             EXPECT_FALSE(child<QToolButton>(page, "allCapsToolButton")->isChecked());
             EXPECT_TRUE(child<QToolButton>(page, "superscriptToolButton")->isChecked());
             EXPECT_TRUE(child<QToolButton>(page, "underlineToolButton")->isChecked());
         }},
    };
    // One page serves all the cases, so anything a case leaves in the fields has to be overwritten
    // by the next refresh.
    QCanvasToolsTextToolWidget* page = showTextPage();
    ASSERT_NE(page, nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Drops the copies of the case before, so that each case begins with a copy of its own new
        // layer.
        project->clearAllTempReplaceLayers();
        // The three fonts get the indices 0, 1 and 2, which makes the 7 used by one case an index
        // outside the set.
        auto layer = addTextLayer(c.name, {TestFonts::kSans, TestFonts::kSerif, TestFonts::kSansBold});
        c.setUp(run(layer, 0), run(layer, 1));
        // 0 to 12 covers both runs, 5 bytes and 7 bytes.
        select(0, 12);
        page->updateUI();
        c.check(page);
        EXPECT_TRUE(page->isEnabled());
    }
}

TEST_F(QCanvasToolsTextToolWidgetTest, WithoutASelectionOrALayerTheToolDefaultsAreShown) {
    QCanvasToolsTextToolWidget* page = showTextPage();
    ASSERT_NE(page, nullptr);
    // These values differ from the layer's 12 pt, so a field showing 30 pt must have come from the
    // tool defaults.
    tools->textCurrentCharacterStyleSheet()->setFontSize(30.0f);
    tools->textCurrentParagraphStyleSheet()->setJustification(LayerTextTypes::TextAlignmentRight);
    tools->textCurrentParagraphStyleSheet()->setAutoLeadingValue(1.2f);
    tools->setTextCurrentFont(std::make_shared<LayerTextTypes::Font>(TestFonts::kSerif));
    auto* tabs = child<QTabWidget>(page, "tabWidget");

    // No text layer current, then a text layer without a selection.
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        if (pass == 1) {
            addTextLayer("Words", {TestFonts::kSans});
            // The negative start alone makes this no selection, although the end of 4 lies within
            // the text.
            select(-1, 4);
        }
        tabs->setCurrentIndex(0);
        page->updateUI();
        EXPECT_EQ(text(page, "sizeComboBox"), "30 pt");
        // The default sheet's index 0 names the layer's first font when there
        // is a layer, and nothing without one, where the tool's font is shown.
        EXPECT_EQ(text(page, "fontComboBox"), pass == 0 ? TestFonts::kSerifFamily : TestFonts::kSansFamily);
        // No updateUI() follows, so the paragraph tab must show the defaults as soon as it is
        // opened.
        tabs->setCurrentIndex(1);
        EXPECT_TRUE(child<QToolButton>(page, "alignRightToolButton")->isChecked());
        EXPECT_FALSE(child<QToolButton>(page, "alignLeftToolButton")->isChecked());
        // The factor 1.2 is shown in percent.
        EXPECT_EQ(child<QSpinBox>(page, "autoLeadingSpinBox")->value(), 120);
    }

    // With neither a selected run nor a default sheet there is nothing to show or edit, so the
    // page turns itself off instead of reading through a null pointer.
    tools->setTextCurrentCharacterStyleSheet(nullptr);
    tabs->setCurrentIndex(0);
    page->updateUI();
    EXPECT_FALSE(page->isEnabled()) << "no style sheet at all";
}

TEST_F(QCanvasToolsTextToolWidgetTest, TheTransformTabShowsThePlacementOfTheText) {
    QCanvasToolsTextToolWidget* page = showTextPage();
    ASSERT_NE(page, nullptr);
    // The third tab, index 2. Its values are first read without a text layer, where the page shows
    // position 0, scale 100 percent and no rotation.
    child<QTabWidget>(page, "tabWidget")->setCurrentIndex(2);
    auto value = [&](const char* name) { return child<QDoubleSpinBox>(page, name)->value(); };
    EXPECT_EQ(value("positionXDoubleSpinBox"), 0.0);
    EXPECT_EQ(value("scaleXDoubleSpinBox"), 100.0);
    EXPECT_EQ(value("rotateDoubleSpinBox"), 0.0);

    auto layer = addTextLayer("Placed", {TestFonts::kSans});
    // Twice the size, turned by 90 degrees, at (10, 20).
    run(layer, 0); // makes the working copy
    // A turn by 90 degrees has the rows (0, -1) and (1, 0); doubled they become (0, -2) and (2,
    // 0), with the position held apart in the vector.
    project->getTempReplaceLayer(project->currentPanelUuid(), layer->uuid(), true)
        ->layerText()
        ->setTransform(G3D::Matrix2D(G3D::Matrix2(0.0f, -2.0f, 2.0f, 0.0f), G3D::Vector2(10.0f, 20.0f)));
    page->updateUI();
    EXPECT_EQ(value("positionXDoubleSpinBox"), 10.0);
    EXPECT_EQ(value("positionYDoubleSpinBox"), 20.0);
    // Scale, shear and angle are worked out of the matrix, so they are compared with a tolerance;
    // the position is taken over as it is and compared exactly.
    EXPECT_NEAR(value("scaleXDoubleSpinBox"), 200.0, 1e-3);
    EXPECT_NEAR(value("scaleYDoubleSpinBox"), 200.0, 1e-3);
    EXPECT_NEAR(value("shearDoubleSpinBox"), 0.0, 1e-3);
    EXPECT_NEAR(value("rotateDoubleSpinBox"), 90.0, 1e-3);
    // The tab just reports the placement: the fields are disabled and cannot change it.
    for (const char* name : {"positionXDoubleSpinBox", "scaleXDoubleSpinBox", "shearDoubleSpinBox", "rotateDoubleSpinBox"})
        EXPECT_FALSE(child<QDoubleSpinBox>(page, name)->isEnabled()) << name;
}

TEST_F(QCanvasToolsTextToolWidgetTest, TypedAndChosenValuesApplyWithinTheirLimitsToTheSelectedRunOnly) {
    QCanvasToolsTextToolWidget* page = showTextPage();
    ASSERT_NE(page, nullptr);
    auto layer = addTextLayer("Limits", {TestFonts::kSans});
    // 0 to 5 is exactly the first run, so the edits need no split and run 1 can serve as the
    // untouched neighbour.
    select(0, 5);
    // An explicit leading gives the steps a number to keep while the field switches to automatic
    // and back.
    run(layer, 0).setAutoLeading(false);
    run(layer, 0).setLeading(30.0f);
    page->updateUI();
    auto* size = child<QComboBox>(page, "sizeComboBox");
    auto* leading = child<QComboBox>(page, "leadingComboBox");
    auto* tracking = child<QComboBox>(page, "trackingComboBox");

    // Each entry is typed as one change of the field's text.
    const struct {
        QComboBox* field;
        const char* typed;
        float size;
        float leading;
        bool autoLeading;
        int tracking;
    } steps[] = {
        {size, "0.5", 12.0f, 30.0f, false, 0},       {size, "9999", 12.0f, 30.0f, false, 0},
        {size, "0.6", 0.6f, 30.0f, false, 0},        {size, "9998", 9998.0f, 30.0f, false, 0},
        {size, "12 pt", 9998.0f, 30.0f, false, 0},   {leading, "0.1", 9998.0f, 30.0f, false, 0},
        {leading, "aUtO", 9998.0f, 30.0f, true, 0},  {leading, "14", 9998.0f, 14.0f, false, 0},
        {tracking, "201", 9998.0f, 14.0f, false, 0}, {tracking, "200", 9998.0f, 14.0f, false, 200},
        {tracking, "-200", 9998.0f, 14.0f, false, -200}, {tracking, "-", 9998.0f, 14.0f, false, 0},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.typed);
        // Sets the whole text in one change. Typed key by key, "9998" would also apply 9, 99 and
        // 999 on the way.
        step.field->setEditText(QString::fromLatin1(step.typed));
        // Fetched again after the edit, so that the check reads the run the working copy holds
        // now.
        const CharacterStyleSheet& edited = run(layer, 0);
        EXPECT_EQ(edited.fontSize(), step.size);
        EXPECT_EQ(edited.leading(), step.leading);
        EXPECT_EQ(edited.autoLeading(), step.autoLeading);
        EXPECT_EQ(edited.tracking(), step.tracking);
    }
    EXPECT_EQ(run(layer, 1).fontSize(), 12.0f) << "the run outside the selection";
    EXPECT_EQ(run(layer, 1).tracking(), 0);

    // Choosing "Other" applies 24 pt and shows it.
    size->setCurrentIndex(0);
    // Entry 0 has no size of its own and so takes the fallback of sizeComboBoxValue(0). The field
    // then shows that number with its unit, not the word "Other".
    EXPECT_EQ(run(layer, 0).fontSize(), 24.0f);
    EXPECT_EQ(size->currentText(), "24 pt");
    // Choosing "Auto" keeps the stored leading.
    leading->setCurrentIndex(3);
    // The entry at index 3 is 9 pt. This replaces the 14 typed before and gives the choice of
    // "Auto" below a value to keep.
    EXPECT_EQ(run(layer, 0).leading(), 9.0f);
    leading->setCurrentIndex(0);
    EXPECT_TRUE(run(layer, 0).autoLeading());
    EXPECT_EQ(run(layer, 0).leading(), 9.0f);
    EXPECT_EQ(leading->currentText(), "Auto");

    // Return after a typed size keeps it: the list does not grow, and no
    // list entry is applied instead.
    size->lineEdit()->clear();
    // Here the keys do arrive one at a time: "1" is already a valid size and is applied before
    // "13" replaces it.
    QTest::keyClicks(size->lineEdit(), "13");
    // By default an editable combo box adds the typed text to its list on Return. The count of 18,
    // "Other" and the 17 sizes, shows that this does not happen.
    QTest::keyClick(size->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(run(layer, 0).fontSize(), 13.0f);
    EXPECT_EQ(size->count(), 18);

    EXPECT_EQ(canvas->getLayer(layer->uuid())->layerText()->characterStyleSheets()[0]->fontSize(), 12.0f)
        << "the layer itself waits for the text tool to complete";
}

TEST_F(QCanvasToolsTextToolWidgetTest, KerningOptionsColourAndOpacityEditTheSelection) {
    QCanvasToolsTextToolWidget* page = showTextPage();
    ASSERT_NE(page, nullptr);
    auto layer = addTextLayer("Options", {TestFonts::kSans});
    select(0, 5);
    // Starts from an explicit kerning of 30, so that both choices below change something.
    run(layer, 0).setAutoKerning(false);
    run(layer, 0).setKerning(30);
    page->updateUI();

    // Entry 0 turns automatic kerning on and leaves the 30 in store; entry 1 turns it off and sets
    // the kerning to 0.
    page->setKerningComboBox(0);
    EXPECT_TRUE(run(layer, 0).autoKerning());
    EXPECT_EQ(run(layer, 0).kerning(), 30);
    page->setKerningComboBox(1);
    EXPECT_FALSE(run(layer, 0).autoKerning());
    EXPECT_EQ(run(layer, 0).kerning(), 0);

    auto* allCaps = child<QToolButton>(page, "allCapsToolButton");
    auto* smallCaps = child<QToolButton>(page, "smallCapsToolButton");
    QTest::mouseClick(allCaps, Qt::LeftButton);
    EXPECT_EQ(run(layer, 0).fontCaps(), LayerTextTypes::FontCapsAll);
    // Replaces all caps directly, without it being switched off first, since both buttons write
    // the same property.
    QTest::mouseClick(smallCaps, Qt::LeftButton);
    EXPECT_EQ(run(layer, 0).fontCaps(), LayerTextTypes::FontCapsSmall);
    EXPECT_FALSE(allCaps->isChecked()) << "the page refreshed";
    // Switching a button off may reset the property only while it holds that button's own value.
    // Otherwise the all caps button, unchecked by the refresh, could wipe out the small caps just
    // chosen.
    page->setAllCapsToolButton(false);
    EXPECT_EQ(run(layer, 0).fontCaps(), LayerTextTypes::FontCapsSmall) << "all caps off leaves small caps";
    // Superscript and subscript share one baseline property in the same way, so the second click
    // wins.
    QTest::mouseClick(child<QToolButton>(page, "superscriptToolButton"), Qt::LeftButton);
    QTest::mouseClick(child<QToolButton>(page, "subscriptToolButton"), Qt::LeftButton);
    EXPECT_EQ(run(layer, 0).fontBaseline(), LayerTextTypes::FontBaselineSubscript);
    EXPECT_FALSE(child<QToolButton>(page, "superscriptToolButton")->isChecked());
    QTest::mouseClick(child<QToolButton>(page, "fauxBoldToolButton"), Qt::LeftButton);
    QTest::mouseClick(child<QToolButton>(page, "strikethroughToolButton"), Qt::LeftButton);
    EXPECT_TRUE(run(layer, 0).fauxBold());
    EXPECT_TRUE(run(layer, 0).strikethrough());
    // The second run lies outside the selection of 0 to 5 and keeps its options.
    EXPECT_FALSE(run(layer, 1).fauxBold());

    // An alpha other than 1 lets the checks below notice a colour edit that overwrites it.
    run(layer, 0).setFillColor(G3D::Color4(0.0f, 0.0f, 0.0f, 0.5f));
    tools->setCurrentToolColorRGB(G3D::Color3(0.25f, 0.5f, 0.75f));
    workspace->heard.clear();
    QTest::mouseClick(child<QToolButton>(page, "fromCurrentColorToolButton"), Qt::LeftButton);
    // fillColor() writes into its argument, so the same variable is filled anew before each group
    // of checks.
    G3D::Color4 fill;
    run(layer, 0).fillColor(fill);
    EXPECT_EQ(fill.r, 0.25f);
    EXPECT_EQ(fill.g, 0.5f);
    EXPECT_EQ(fill.b, 0.75f);
    EXPECT_EQ(fill.a, 0.5f) << "alpha is kept";
    EXPECT_EQ(*page->colorSwatchWidget()->color(), G3D::Color3(0.25f, 0.5f, 0.75f)) << "the tools change refreshed";
    EXPECT_EQ(child<QSpinBox>(page, "opacitySpinBox")->value(), 50);

    // A colour chosen through the swatch.
    QCurrentColorSwatchWidget::setColorChooser([](const QColor&, QColor& chosen) {
        // Stands in for the colour dialog: green is put in chosen, and returning true accepts it.
        chosen = QColor(0, 255, 0);
        return true;
    });
    page->colorSwatchWidget()->click();
    // The chooser is static and outlives this test, so it is taken out again before another swatch
    // is clicked.
    QCurrentColorSwatchWidget::setColorChooser(nullptr);
    run(layer, 0).fillColor(fill);
    EXPECT_EQ(fill.r, 0.0f);
    EXPECT_EQ(fill.g, 1.0f);
    EXPECT_EQ(fill.b, 0.0f);
    EXPECT_EQ(fill.a, 0.5f);

    child<QSpinBox>(page, "opacitySpinBox")->setValue(40);
    run(layer, 0).fillColor(fill);
    // The comparison is exact, so the expected value is written as the same product the page
    // computes; 0.4f could differ from it in the last bit.
    EXPECT_EQ(fill.a, 40 * 0.01f);
    EXPECT_EQ(fill.g, 1.0f) << "the colour is kept";
    // The edits mark the working copy's text for redrawing. The lookup leaves out the last
    // argument, as the copy already exists.
    EXPECT_TRUE(project->getTempReplaceLayer(project->currentPanelUuid(), layer->uuid())->layerText()->needsRedraw());
}

TEST_F(QCanvasToolsTextToolWidgetTest, ParagraphEditsAndTheAutoLeadingFactorOfTheWholeLayer) {
    QCanvasToolsTextToolWidget* page = showTextPage();
    ASSERT_NE(page, nullptr);
    auto layer = addTextLayer("Paragraphs", {TestFonts::kSans});
    // 0 to 3 lies within the first paragraph, which is 6 bytes long, so the second one shows
    // whether an edit spreads too far.
    select(0, 3);
    child<QTabWidget>(page, "tabWidget")->setCurrentIndex(1);
    // Holds the working copy's text for the whole test; the lambda below looks a paragraph up
    // again on each call.
    auto copy = project->getTempReplaceLayer(project->currentPanelUuid(), layer->uuid(), true)->layerText();
    auto paragraph = [&](int i) { return copy->paragraphStyleSheets()[size_t(i)]; };

    auto* right = child<QToolButton>(page, "alignRightToolButton");
    QTest::mouseClick(right, Qt::LeftButton);
    EXPECT_EQ(paragraph(0)->justification(), LayerTextTypes::TextAlignmentRight);
    EXPECT_NE(paragraph(1)->justification(), LayerTextTypes::TextAlignmentRight);
    EXPECT_TRUE(right->isChecked());
    EXPECT_FALSE(child<QToolButton>(page, "alignLeftToolButton")->isChecked());
    // Clicking the checked button unchecks it and changes nothing.
    QTest::mouseClick(right, Qt::LeftButton);
    // Unlike the hand and lasso pairs, a second click does not move on to another alignment; it
    // leaves the stored one alone.
    EXPECT_EQ(paragraph(0)->justification(), LayerTextTypes::TextAlignmentRight);

    // A justified paragraph checks none of the three.
    paragraph(0)->setJustification(LayerTextTypes::TextAlignmentJustifyAll);
    page->updateUI();
    for (const char* name : {"alignLeftToolButton", "alignCenterToolButton", "alignRightToolButton"})
        EXPECT_FALSE(child<QToolButton>(page, name)->isChecked()) << name;

    // The spacing goes to the paragraph touched by the selection and to no other.
    child<QDoubleSpinBox>(page, "topDoubleSpinBox")->setValue(4.5);
    EXPECT_EQ(paragraph(0)->spaceBefore(), 4.5f);
    EXPECT_EQ(paragraph(1)->spaceBefore(), 0.0f);

    // 150 percent is stored as the factor 1.5. Although the selection lies in the first paragraph,
    // this field writes to all of them.
    child<QSpinBox>(page, "autoLeadingSpinBox")->setValue(150);
    EXPECT_EQ(paragraph(0)->autoLeadingValue(), 1.5f);
    EXPECT_EQ(paragraph(1)->autoLeadingValue(), 1.5f) << "every paragraph of the layer";
}

TEST_F(QCanvasToolsTextToolWidgetTest, AnInstalledFontIsAddedToTheFontSetOnceWithAnInstalledStyle) {
    QCanvasToolsTextToolWidget* page = showTextPage();
    ASSERT_NE(page, nullptr);
    auto layer = addTextLayer("Fonts", {TestFonts::kSans});
    select(0, 5);
    page->updateUI();
    auto copy = project->getTempReplaceLayer(project->currentPanelUuid(), layer->uuid(), true)->layerText();

    // "Book" is no style of the serif family: its "Regular" is taken.
    page->setFont(TestFonts::kSerifFamily, QStringLiteral("Book"));
    // The layer began with one font, so the new one is appended at index 1. Just the selected run
    // is pointed at it, and the other keeps index 0.
    ASSERT_EQ(copy->fontSet().size(), 2u);
    EXPECT_EQ(copy->fontSet()[1]->name(), TestFonts::kSerif);
    EXPECT_EQ(run(layer, 0).fontIndex(), 1);
    EXPECT_EQ(run(layer, 1).fontIndex(), 0);
    EXPECT_EQ(text(page, "fontComboBox"), TestFonts::kSerifFamily);
    EXPECT_EQ(text(page, "styleComboBox"), "Regular");

    // Choosing a style looks up the matching face of the family shown. The italic is a third entry
    // in the set, and the run moves on to index 2.
    child<QComboBox>(page, "styleComboBox")->setCurrentText(QStringLiteral("Italic"));
    EXPECT_EQ(copy->fontSet().size(), 3u);
    EXPECT_EQ(run(layer, 0).fontIndex(), 2);
    // The serif regular is already in the set, so the run goes back to index 1 and the italic
    // stays behind unused.
    page->setFont(TestFonts::kSerifFamily, QStringLiteral("Regular"));
    EXPECT_EQ(copy->fontSet().size(), 3u) << "the font is found again";
    EXPECT_EQ(run(layer, 0).fontIndex(), 1);

    // A family that is not installed changes neither the font set nor the run.
    page->setFont(QStringLiteral("No Such Family"), QStringLiteral("Regular"));
    EXPECT_EQ(copy->fontSet().size(), 3u);
    EXPECT_EQ(run(layer, 0).fontIndex(), 1);
}

TEST_F(QCanvasToolsTextToolWidgetTest, WithoutASelectedRunEditsGoToTheToolDefaults) {
    QCanvasToolsTextToolWidget* page = showTextPage();
    ASSERT_NE(page, nullptr);
    // Points to the very sheet the tool uses, so edits made through the page can be read from it
    // directly.
    const auto defaults = tools->textCurrentCharacterStyleSheet();

    // No text layer at all.
    child<QComboBox>(page, "sizeComboBox")->setEditText(QStringLiteral("30"));
    // With no text layer there is no run to edit, and the typed size goes to the sheet used for
    // text written next.
    EXPECT_EQ(defaults->fontSize(), 30.0f);
    child<QDoubleSpinBox>(page, "baselineDoubleSpinBox")->setValue(3.0);
    EXPECT_EQ(defaults->baselineShift(), 3.0f);
    page->setFont(TestFonts::kSansFamily, QStringLiteral("Bold"));
    // There is no layer whose font set could take the bold face, so it is kept as the tool's own
    // font.
    ASSERT_TRUE(tools->textCurrentFont());
    EXPECT_EQ(tools->textCurrentFont()->name(), TestFonts::kSansBold);

    // A text cursor and no selected characters.
    auto layer = addTextLayer("Cursor", {TestFonts::kSans});
    // Equal ends put a cursor after "Hel" and select nothing. The edits still go to the defaults,
    // although a text layer is now current.
    select(3, 3);
    page->updateUI();
    child<QComboBox>(page, "sizeComboBox")->setEditText(QStringLiteral("40"));
    child<QDoubleSpinBox>(page, "baselineDoubleSpinBox")->setValue(-2.0);
    QTest::mouseClick(child<QToolButton>(page, "underlineToolButton"), Qt::LeftButton);
    EXPECT_EQ(defaults->fontSize(), 40.0f);
    EXPECT_EQ(defaults->baselineShift(), -2.0f);
    EXPECT_TRUE(defaults->underline());
    // The first two runs of the working copy must keep their values; the cursor alone does not
    // make them targets.
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(run(layer, i).fontSize(), 12.0f) << i;
        EXPECT_EQ(run(layer, i).baselineShift(), 0.0f) << i;
        EXPECT_FALSE(run(layer, i).underline()) << i;
    }

    // With a selection the baseline goes to the runs. The cursor split
    // "Hello" at 3, so the selection now covers two runs before the last.
    select(0, 5);
    page->updateUI();
    child<QDoubleSpinBox>(page, "baselineDoubleSpinBox")->setValue(5.5);
    const auto& runs = project->getTempReplaceLayer(project->currentPanelUuid(), layer->uuid())
                           ->layerText()
                           ->characterStyleSheets();
    // The runs are now 0 to 3, 3 to 5 and 5 to 12. The selection of 0 to 5 covers the first two,
    // so both take the new baseline.
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[0]->baselineShift(), 5.5f);
    EXPECT_EQ(runs[1]->baselineShift(), 5.5f);
    EXPECT_EQ(runs[2]->baselineShift(), 0.0f);
    // Once runs are selected the defaults are left alone, here with the -2 set before.
    EXPECT_EQ(defaults->baselineShift(), -2.0f);
}

namespace {

// Answers every box like the test workspace does, but first refreshes the
// page and the palette from inside the box, as the box's own event loop can.
void answerAndRefresh(TestWorkspaceWidget& workspace, QCanvasToolsPaletteWidget& palette,
                      QCanvasToolsTextToolWidget& page) {
    // The lambda keeps references to the workspace, the palette and the page, so none of them may
    // be gone when a later box is answered.
    workspace.setMessageBoxAnswerer([&](QMessageBox& box) -> QAbstractButton* {
        // Noted before the refreshes, so that the outer box comes first in the list if a refresh
        // should open another.
        workspace.boxes.push_back({box.windowTitle(), box.text(), box.informativeText(), box.detailedText(), box.icon()});
        // The page is still inside the call that opened the box. It must already have marked the
        // layer as warned about, or this refresh would open the same box again, and so on without
        // end.
        page.updateUI();
        palette.updateUI();
        // Gives the box its default button as the answer, so no test waits for a user.
        return box.defaultButton();
    });
}

} // namespace

TEST_F(QCanvasToolsTextToolWidgetTest, AFamilyTheSystemSubstitutesShowsTheFaceItIsDrawnWith) {
    QCanvasToolsTextToolWidget* page = showTextPage();
    ASSERT_NE(page, nullptr);
    answerAndRefresh(*workspace, *palette, *page);
    // The name is a family and a style joined by a hyphen. The family is not among the test fonts,
    // but the system is expected to offer a serif in its place.
    auto layer = addTextLayer("Substituted", {"Times New Roman-Regular"});
    canvas->setCurrentLayer(layer, true);
    page->updateUI();
    EXPECT_TRUE(workspace->boxes.empty()) << "a substituted family is not missing";
    // The field names the family the text is really drawn with, not the name stored in the font
    // set.
    EXPECT_EQ(text(page, "fontComboBox"), TestFonts::kSerifFamily);
}

TEST_F(QCanvasToolsTextToolWidgetTest, AMissingFontWarnsOncePerLayerEvenWhenTheBoxRefreshesThePage) {
    QCanvasToolsTextToolWidget* page = showTextPage();
    ASSERT_NE(page, nullptr);
    answerAndRefresh(*workspace, *palette, *page);
    // Two layers, so that the test can leave the one with the unknown font and come back to it.
    auto missing = addTextLayer("Missing", {"NoSuchFont-Bold"});
    auto fine = addTextLayer("Fine", {TestFonts::kSans});

    canvas->setCurrentLayer(missing, true);
    page->updateUI();
    ASSERT_EQ(workspace->boxes.size(), 1u);
    // The box names the layer and the font's family; the style part, "-Bold", does not appear in
    // the list.
    EXPECT_EQ(workspace->boxes[0].title, "Quarvel: Missing Fonts");
    EXPECT_EQ(workspace->boxes[0].text,
              "The following 'Fonts' use by this 'Layer Text' are not avalible.\nA substitute 'Font' will be used.\n\n"
              "Layer:\n\"Missing\"\n\nFonts:\n\"NoSuchFont\"\n\"NoSuchFont\"\n");
    EXPECT_EQ(workspace->boxes[0].icon, QMessageBox::Warning);
    EXPECT_EQ(text(page, "fontComboBox"), "") << "no installed family matches";

    // Going to a layer with good fonts and back must not make the page forget that it has warned
    // about the first one.
    canvas->setCurrentLayer(fine, true);
    page->updateUI();
    canvas->setCurrentLayer(missing, true);
    page->updateUI();
    EXPECT_EQ(workspace->boxes.size(), 1u) << "switching layers does not warn again";

    // A layer whose fonts were all present is checked again on each refresh.
    canvas->setCurrentLayer(fine, true);
    // Swaps the font in the working copy of a layer that has passed the check before. A page that
    // remembered the pass would stay silent here.
    project->getTempReplaceLayer(project->currentPanelUuid(), fine->uuid(), true)->layerText()->fontSet()[0] =
        std::make_shared<LayerTextTypes::Font>("GoneFont-Regular");
    page->updateUI();
    ASSERT_EQ(workspace->boxes.size(), 2u);
    // Looks for a part of the message, enough to tie the layer to its lost font.
    EXPECT_NE(workspace->boxes[1].text.indexOf("\"Fine\"\n\nFonts:\n\"GoneFont\"\n"), -1) << workspace->boxes[1].text.toStdString();

    // A hidden page warns about nothing, and warns once shown.
    auto hidden = addTextLayer("Hidden", {"NoSuchFont-Bold"});
    palette->hide();
    // The hidden page must not open a box, and must not note the layer as warned about either;
    // otherwise the box expected once it is shown again would not come.
    page->updateUI();
    EXPECT_EQ(workspace->boxes.size(), 2u);
    palette->show();
    palette->updateUI();
    EXPECT_EQ(workspace->boxes.size(), 3u);
}

TEST_F(QCanvasToolsTextToolWidgetTest, TextImportedFromPsdWarnsOncePerLayer) {
    QCanvasToolsTextToolWidget* page = showTextPage();
    ASSERT_NE(page, nullptr);
    answerAndRefresh(*workspace, *palette, *page);
    // The versions on both sides of the limit: 100 and 101 are treated as imported, 99 and 0 are
    // not.
    const struct {
        int apiVersion;
        size_t boxes;
    } cases[] = {{100, 1}, {99, 0}, {0, 0}, {101, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.apiVersion);
        workspace->boxes.clear();
        // The layers share one name, yet 100 and 101 each bring a box, so the page must tell
        // layers apart by something other than the name.
        auto layer = addTextLayer("Imported", {TestFonts::kSans});
        layer->layerText()->setApiVersion(LayerTextAPIVersion(c.apiVersion));
        page->updateUI();
        // The second refresh, like those made from inside the box, must add no further box for the
        // same layer.
        page->updateUI();
        ASSERT_EQ(workspace->boxes.size(), c.boxes);
        if (c.boxes) {
            EXPECT_EQ(workspace->boxes[0].title, "Quarvel: Imported 'Text Layer'");
            EXPECT_EQ(workspace->boxes[0].text, "The 'Layer Text' was imported from a 'PSD' file'.\nAdvanced text options "
                                                "may not render as expected.\n\nLayer:\n\"Imported\"");
        }
    }
}

namespace {

// The text layers the text-layer fuzz corpus's inputs give: PSD engine data
// and layer documents, as the two readers accept them.
std::vector<std::pair<std::string, std::shared_ptr<LayerText>>> corpusLayers() {
    // Each entry pairs the input's name, which labels failures, with the text read from it.
    std::vector<std::pair<std::string, std::shared_ptr<LayerText>>> out;
    const QDir folder(QStringLiteral(QUARVEL_SOURCE_DIR "/tests/fuzz/text-layer-corpus"));
    // Sorted by name, so the layers come in the same order on every run.
    for (const QString& name : folder.entryList(QDir::Files, QDir::Name)) {
        QFile file(folder.absoluteFilePath(name));
        // An unreadable input is passed over here; the minimum count in the test below notices if
        // the corpus as a whole is not found.
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QByteArray bytes = file.readAll();
        FMPSDTextEngineParser parser;
        // Each input is offered to both readers, so it can give two entries, one or none.
        if (parser.parseData(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size()))) {
            const PTValue::Dict& root = parser.rootDictionary();
            // Either dictionary is enough to make a layer, so texts with resources and no engine
            // data, or the reverse, are tried as well.
            if (root.count("EngineDict") || root.count("ResourceDict")) {
                auto text = std::make_shared<LayerText>();
                if (root.count("ResourceDict"))
                    text->setResourcesData(root.at("ResourceDict"));
                if (root.count("EngineDict"))
                    text->setEngineData(root.at("EngineDict"));
                // Marks the text as imported, as a text read from such a document would be, which
                // also takes the page through its import warning.
                text->setApiVersion(LayerTextAPIVersionPSD);
                out.emplace_back(name.toStdString() + " (PSD)", text);
            }
        }
        auto text = std::make_shared<LayerText>();
        text->streamIn(bytes.toStdString());
        // A text still equal to a new one took nothing from the input and would add no case.
        if (*text != LayerText())
            out.emplace_back(name.toStdString(), text);
    }
    return out;
}

} // namespace

TEST_F(QCanvasToolsTextToolWidgetTest, EveryLayerOfTheFuzzCorpusIsShownAndEditedWithoutHarm) {
    QCanvasToolsTextToolWidget* page = showTextPage();
    ASSERT_NE(page, nullptr);
    const auto layers = corpusLayers();
    // Guards against passing with nothing tested when the folder is empty or not found.
    ASSERT_GE(layers.size(), 100u) << "the corpus is read";
    auto* tabs = child<QTabWidget>(page, "tabWidget");
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (const auto& [name, read] : layers) {
        // Each text runs twice: as read, and with NaN in its sizes, colours and transform, which
        // the page must also bear.
        for (const bool withNaNs : {false, true}) {
            SCOPED_TRACE(name + (withNaNs ? " with NaNs" : ""));
            // A copy, so that the text as read stays unchanged for the second variant and for the
            // comparison at the end.
            auto edited = std::make_shared<LayerText>(*read);
            if (withNaNs) {
                for (const auto& sheet : edited->characterStyleSheets()) {
                    // A text read from the corpus can hold null sheets, so they are skipped here
                    // and the page has to cope with them too.
                    if (!sheet)
                        continue;
                    sheet->setFontSize(nan);
                    sheet->setLeading(nan);
                    sheet->setBaselineShift(nan);
                    sheet->setFillColor(G3D::Color4(nan, nan, nan, nan));
                }
                for (const auto& sheet : edited->paragraphStyleSheets()) {
                    if (sheet)
                        sheet->setAutoLeadingValue(nan);
                }
                // The second row is all zeros and the position huge, so the transform tab gets a
                // matrix that cannot be inverted, besides the NaNs.
                edited->setTransform(G3D::Matrix2D(G3D::Matrix2(nan, 0.0f, 0.0f, 0.0f), G3D::Vector2(nan, 1e30f)));
            }
            auto layer = std::make_shared<Layer>(name, LayerType::Text);
            layer->setLayerText(edited);
            canvas->addLayer(layer, std::string(), false, false);
            canvas->setCurrentLayer(layer, true);
            const int length = int(edited->text().size());
            // No selection, the whole text, a cursor in the middle, and a range that ends 7 bytes
            // past the text. With an empty text the second is a cursor at 0 and the last begins
            // beyond the end.
            for (const auto& [start, end] : {std::pair{-1, -1}, {0, length}, {length / 2, length / 2}, {1, length + 7}}) {
                select(start, end);
                // Every tab is opened and refreshed with this selection before anything is edited.
                for (int tab = 0; tab < 3; ++tab) {
                    tabs->setCurrentIndex(tab);
                    page->updateUI();
                }
                tabs->setCurrentIndex(0);
                // One edit of each kind, made through the page's own functions: size, font,
                // option, baseline, alignment, spacing and auto leading. They run on whatever the
                // selection yields, be it runs or the tool defaults.
                page->setSize(18.0f);
                page->setFont(TestFonts::kSansFamily, QStringLiteral("Bold"));
                page->setTextOptionMode(QCanvasToolsTextToolWidget::SmallCaps, true);
                page->setBaselineDoubleSpinBox(2.0);
                page->setTextAlignMode(LayerTextTypes::TextAlignmentCenter);
                page->setParagraphValue(QCanvasToolsTextToolWidget::SpaceAfter, 3.0f);
                page->setAutoLeadingSpinBox(130);
                page->updateUI();
                // Every target of an edit took the size, and the field shows
                // a size (or the empty mixed state).
                std::deque<std::shared_ptr<CharacterStyleSheet>> targets;
                // Asks the page which sheets its edits go to. The list must not be empty even
                // without a selection, as the tool's default sheet is then the target.
                page->getCharacterStyleSheets(targets);
                ASSERT_FALSE(targets.empty());
                for (const auto& sheet : targets)
                    EXPECT_EQ(sheet->fontSize(), 18.0f);
                const QString shown = text(page, "sizeComboBox");
                EXPECT_TRUE(shown.isEmpty() || shown.endsWith(" pt")) << shown.toStdString();
                EXPECT_TRUE(page->isEnabled());
            }
            // NaN equals nothing, so only the plain variant compares.
            if (!withNaNs) {
                // All the edits went to the working copy, so the layer in the canvas still equals
                // what was read.
                EXPECT_EQ(*canvas->getLayer(layer->uuid())->layerText(), *read) << "the layer itself is untouched";
            }
            // Drops the edited copies, so that they do not pile up over the whole corpus.
            project->clearAllTempReplaceLayers();
        }
    }
}

namespace {

// Gives the test a name of its own on the canvas view fixture, which supplies the workspace and
// the view that the palette tests above do without.
class QCanvasToolsTextToolWidgetViewTest : public CanvasViewFixture {};

} // namespace

// On a real canvas view: the page edits only the working copy, and the text
// tool's completion turns every edit into one undo step.
TEST_F(QCanvasToolsTextToolWidgetViewTest, CompletingTheTextToolMakesTheEditsOneUndoStep) {
    ASSERT_TRUE(TestFonts::registerAll());
    auto layer = std::make_shared<Layer>("Words", LayerType::Text);
    auto words = std::make_shared<LayerText>();
    words->streamIn(kTwoRuns);
    words->fontSet().clear();
    words->fontSetGetOrCreateFont(TestFonts::kSans);
    layer->setLayerText(words);
    std::shared_ptr<Panel> panel = addPanel("P1", {layer});
    QUARVEL_REQUIRE_CANVAS_VIEW();
    // A snapshot by value, compared with the layer both before completion and after undo.
    const LayerText before(*words);

    CanvasToolsSettings& tools = *application->canvasToolsSettings();
    tools.setCurrentTool(CanvasToolText);
    tools.setTextSelectionStart(0);
    tools.setTextSelectionEnd(5);
    // The page stands alone here, with no palette around it, so the test refreshes it itself.
    QCanvasToolsTextToolWidget page(nullptr);
    page.show();
    page.updateUI();
    // Three edits on two tabs: size and faux bold for the first run, then the alignment of its
    // paragraph. Each could have become a step of its own.
    child<QComboBox>(&page, "sizeComboBox")->setEditText(QStringLiteral("20"));
    QTest::mouseClick(child<QToolButton>(&page, "fauxBoldToolButton"), Qt::LeftButton);
    child<QTabWidget>(&page, "tabWidget")->setCurrentIndex(1);
    QTest::mouseClick(child<QToolButton>(&page, "alignRightToolButton"), Qt::LeftButton);

    Canvas* canvas = panel->canvas();
    EXPECT_EQ(*canvas->getLayer(layer->uuid())->layerText(), before) << "only the working copy changed";
    // Counted after the edits, so the difference below is what completing the tool adds.
    const size_t steps = ws->undoQueue().size();
    // Ends the text editing and carries the working copy over to the layer as a command.
    gl->completeTextTool();
    ASSERT_EQ(ws->undoQueue().size(), steps + 1);
    std::string label;
    ws->undoQueue().back()->label(label);
    EXPECT_EQ(label, "Text Edit");
    const std::shared_ptr<LayerText> done = canvas->getLayer(layer->uuid())->layerText();
    ASSERT_TRUE(done);
    EXPECT_EQ(done->characterStyleSheets()[0]->fontSize(), 20.0f);
    EXPECT_TRUE(done->characterStyleSheets()[0]->fauxBold());
    // The second run lay outside the selection and comes through completion with its old size.
    EXPECT_EQ(done->characterStyleSheets()[1]->fontSize(), before.characterStyleSheets()[1]->fontSize());
    EXPECT_EQ(done->paragraphStyleSheets()[0]->justification(), LayerTextTypes::TextAlignmentRight);

    ws->undoCommand();
    EXPECT_EQ(*canvas->getLayer(layer->uuid())->layerText(), before) << "one undo takes back every edit";
}

} // namespace QCanvasToolsTextToolWidgetTestCases
