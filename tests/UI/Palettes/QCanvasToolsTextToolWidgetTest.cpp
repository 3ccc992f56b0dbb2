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
#include "UI/Palettes/QCanvasToolsTextToolWidget.h"
#include "UI/Palettes/QColorSwatchWidget.h"
#include "tests/Support/TestFonts.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFontComboBox>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <cmath>
#include <functional>
#include <limits>

using LayerTextTypes::CharacterStyleSheet;
using LayerTextTypes::ParagraphStyleSheet;

namespace {

// "Hello\rWorld\r": two paragraphs of 6 bytes and two character runs,
// "Hello" (0..5) and "\rWorld\r" (5..12); both runs use font 0 at 12 pt.
const char* const kTwoRuns =
    R"({"engine":{"text":"Hello\rWorld\r","paragraphRunStyleSheet":[{},{}],"paragraphRunLengthArray":[6,6],)"
    R"("styleRunArray":[{},{}],"styleRunLengthArray":[5,7]}})";

class QCanvasToolsTextToolWidgetTest : public CanvasToolPageFixture {
protected:
    void SetUp() override {
        CanvasToolPageFixture::SetUp();
        ASSERT_TRUE(TestFonts::registerAll());
        canvas = project->panels().front()->canvas(true);
        ASSERT_NE(canvas, nullptr);
    }

    // A text layer of kTwoRuns whose font set is exactly fonts, made current.
    std::shared_ptr<Layer> addTextLayer(const std::string& label, const std::vector<std::string>& fonts) {
        auto layer = std::make_shared<Layer>(label, LayerType::Text);
        auto text = std::make_shared<LayerText>();
        text->streamIn(kTwoRuns);
        // A new text starts with a default font of its own.
        text->fontSet().clear();
        for (const std::string& font : fonts)
            text->fontSetGetOrCreateFont(font);
        for (const auto& sheet : text->characterStyleSheets()) {
            sheet->setFontIndex(0);
            sheet->setFontSize(12.0f);
        }
        layer->setLayerText(text);
        canvas->addLayer(layer, std::string(), false, false);
        canvas->setCurrentLayer(layer, true);
        return layer;
    }
    void select(int start, int end) {
        tools->setTextSelectionStart(start);
        tools->setTextSelectionEnd(end);
    }
    // The working copy's runs, which the page shows and edits.
    CharacterStyleSheet& run(const std::shared_ptr<Layer>& layer, int index) {
        auto copy = project->getTempReplaceLayer(project->currentPanelUuid(), layer->uuid(), true);
        return *copy->layerText()->characterStyleSheets()[size_t(index)];
    }
    QCanvasToolsTextToolWidget* showTextPage() { return showPage<QCanvasToolsTextToolWidget>(CanvasToolText); }
    QString text(QCanvasToolsTextToolWidget* page, const char* combo) {
        return child<QComboBox>(page, combo)->currentText();
    }

    Canvas* canvas = nullptr;
};

} // namespace

TEST(QCanvasToolsTextToolWidgetFonts, FindClosestFontStringMatchesNormalisedLowerCaseSubstrings) {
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
    EXPECT_EQ(QCanvasToolsTextToolWidget::normalizeFontString(" Dé-jà_Vu Sans "), "DéjàVuSans");
}

TEST(QCanvasToolsTextToolWidgetFonts, SizeListValues) {
    EXPECT_EQ(QCanvasToolsTextToolWidget::sizeComboBoxValue(0), 24.0f);
    EXPECT_EQ(QCanvasToolsTextToolWidget::sizeComboBoxValue(1), 6.0f);
    EXPECT_EQ(QCanvasToolsTextToolWidget::sizeComboBoxValue(10), 24.0f);
    EXPECT_EQ(QCanvasToolsTextToolWidget::sizeComboBoxValue(17), 300.0f);
    EXPECT_EQ(QCanvasToolsTextToolWidget::sizeComboBoxValue(18), 24.0f);
    EXPECT_EQ(QCanvasToolsTextToolWidget::sizeComboBoxValue(-1), 24.0f);
}

TEST_F(QCanvasToolsTextToolWidgetTest, ASelectionShowsTheFirstRunAndMixedValuesAsEmptyFields) {
    using Sheet = CharacterStyleSheet;
    const float nan = std::numeric_limits<float>::quiet_NaN();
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
             EXPECT_EQ(text(page, "fontComboBox"), "");
             EXPECT_EQ(text(page, "styleComboBox"), "");
         }},
        {"styles differ", [](Sheet&, Sheet& b) { b.setFontIndex(2); },
         [&](QCanvasToolsTextToolWidget* page) {
             EXPECT_EQ(text(page, "fontComboBox"), TestFonts::kSansFamily);
             auto* style = child<QComboBox>(page, "styleComboBox");
             EXPECT_EQ(style->currentText(), "");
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
             EXPECT_EQ(child<QSpinBox>(page, "opacitySpinBox")->value(), 99);
             EXPECT_EQ(*page->colorSwatchWidget()->color(), G3D::Color3(0.2f, 0.4f, 0.6f));
         }},
        {"mixed colour and alpha", [](Sheet& a, Sheet& b) {
             a.setFillColor(G3D::Color4(0.2f, 0.4f, 0.6f, 0.5f));
             b.setFillColor(G3D::Color4(1.0f, 0.4f, 0.6f, 0.25f));
         },
         [&](QCanvasToolsTextToolWidget* page) {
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
             EXPECT_TRUE(child<QToolButton>(page, "smallCapsToolButton")->isChecked());
             EXPECT_FALSE(child<QToolButton>(page, "allCapsToolButton")->isChecked());
             EXPECT_TRUE(child<QToolButton>(page, "superscriptToolButton")->isChecked());
             EXPECT_TRUE(child<QToolButton>(page, "underlineToolButton")->isChecked());
         }},
    };
    QCanvasToolsTextToolWidget* page = showTextPage();
    ASSERT_NE(page, nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        project->clearAllTempReplaceLayers();
        auto layer = addTextLayer(c.name, {TestFonts::kSans, TestFonts::kSerif, TestFonts::kSansBold});
        c.setUp(run(layer, 0), run(layer, 1));
        select(0, 12);
        page->updateUI();
        c.check(page);
        EXPECT_TRUE(page->isEnabled());
    }
}

TEST_F(QCanvasToolsTextToolWidgetTest, WithoutASelectionOrALayerTheToolDefaultsAreShown) {
    QCanvasToolsTextToolWidget* page = showTextPage();
    ASSERT_NE(page, nullptr);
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
            select(-1, 4);
        }
        tabs->setCurrentIndex(0);
        page->updateUI();
        EXPECT_EQ(text(page, "sizeComboBox"), "30 pt");
        // The default sheet's index 0 names the layer's first font when there
        // is a layer, and nothing without one, where the tool's font is shown.
        EXPECT_EQ(text(page, "fontComboBox"), pass == 0 ? TestFonts::kSerifFamily : TestFonts::kSansFamily);
        tabs->setCurrentIndex(1);
        EXPECT_TRUE(child<QToolButton>(page, "alignRightToolButton")->isChecked());
        EXPECT_FALSE(child<QToolButton>(page, "alignLeftToolButton")->isChecked());
        EXPECT_EQ(child<QSpinBox>(page, "autoLeadingSpinBox")->value(), 120);
    }

    tools->setTextCurrentCharacterStyleSheet(nullptr);
    tabs->setCurrentIndex(0);
    page->updateUI();
    EXPECT_FALSE(page->isEnabled()) << "no style sheet at all";
}

TEST_F(QCanvasToolsTextToolWidgetTest, TheTransformTabShowsThePlacementOfTheText) {
    QCanvasToolsTextToolWidget* page = showTextPage();
    ASSERT_NE(page, nullptr);
    child<QTabWidget>(page, "tabWidget")->setCurrentIndex(2);
    auto value = [&](const char* name) { return child<QDoubleSpinBox>(page, name)->value(); };
    EXPECT_EQ(value("positionXDoubleSpinBox"), 0.0);
    EXPECT_EQ(value("scaleXDoubleSpinBox"), 100.0);
    EXPECT_EQ(value("rotateDoubleSpinBox"), 0.0);

    auto layer = addTextLayer("Placed", {TestFonts::kSans});
    // Twice the size, turned by 90 degrees, at (10, 20).
    run(layer, 0); // makes the working copy
    project->getTempReplaceLayer(project->currentPanelUuid(), layer->uuid(), true)
        ->layerText()
        ->setTransform(G3D::Matrix2D(G3D::Matrix2(0.0f, -2.0f, 2.0f, 0.0f), G3D::Vector2(10.0f, 20.0f)));
    page->updateUI();
    EXPECT_EQ(value("positionXDoubleSpinBox"), 10.0);
    EXPECT_EQ(value("positionYDoubleSpinBox"), 20.0);
    EXPECT_NEAR(value("scaleXDoubleSpinBox"), 200.0, 1e-3);
    EXPECT_NEAR(value("scaleYDoubleSpinBox"), 200.0, 1e-3);
    EXPECT_NEAR(value("shearDoubleSpinBox"), 0.0, 1e-3);
    EXPECT_NEAR(value("rotateDoubleSpinBox"), 90.0, 1e-3);
    for (const char* name : {"positionXDoubleSpinBox", "scaleXDoubleSpinBox", "shearDoubleSpinBox", "rotateDoubleSpinBox"})
        EXPECT_FALSE(child<QDoubleSpinBox>(page, name)->isEnabled()) << name;
}
