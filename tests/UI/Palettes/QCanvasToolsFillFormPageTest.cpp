// The fill and magic wand option pages (offscreen): the shared form bound to
// each page's settings (reset values, tolerance and range scales, the mode
// and area pairs, stored values outside the known ones) and the whole-layer
// apply buttons on the current panel's selected layers: which commands are
// built, how many undo steps, the enclosure warning and the progress sheet.

#include "ToolPalettesFixture.h"

#include "Commands/Command.h"
#include "Core/Canvas.h"
#include "Core/Layer.h"
#include "UI/Dialogs/QProgressBarDialog.h"
#include "UI/Palettes/QCanvasToolsBucketFillToolWidget.h"
#include "UI/Palettes/QCanvasToolsMagicWandSelectionToolWidget.h"
#include "UI/Palettes/QCanvasToolsPaletteWidget.h"

#include <QApplication>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QFrame>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>

#include <functional>

namespace QCanvasToolsFillFormPageTestCases {

namespace {

// Counts the progress sheets shown while it lives.
class ProgressSheetWatch : public QObject {
public:
    // A filter on the application object sees the events of its widgets, so the sheet can be
    // counted without knowing beforehand which object will create it.
    ProgressSheetWatch() { qApp->installEventFilter(this); }
    ~ProgressSheetWatch() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The event type is tested first, so the cast runs only for Show events. A sheet that is
        // hidden and shown again counts twice.
        if (event->type() == QEvent::Show && qobject_cast<QProgressBarDialog*>(watched))
            ++shown;
        // False lets the event go on to its receiver; true would swallow it and change what is
        // being watched.
        return false;
    }
    int shown = 0;
};

// The square outline of a stroke 2 pixels wide, or a filled block.
std::shared_ptr<Layer> inkLayer(const std::string& label, int x0, int y0, int x1, int y1, bool filled) {
    // x1 and y1 are exclusive: a call with 4, 4, 40, 40 draws from 4 up to and including 39.
    auto layer = std::make_shared<Layer>(label, LayerType::Bitmap);
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            // For 4 to 40 the edge columns are 4, 5, 38 and 39, and the rows likewise, which
            // leaves 6 to 37 clear in both directions. Tests that look inside an outline depend on
            // that gap.
            const bool edge = x < x0 + 2 || x >= x1 - 2 || y < y0 + 2 || y >= y1 - 2;
            if (!filled && !edge)
                continue;
            uint8_t* p = layer->getPixel(x, y, true, true);
            // Opaque black ink: a red channel of 0 is what later lets the recolouring show, since
            // the fill colour used there has red at 255.
            p[0] = p[1] = p[2] = 0;
            p[3] = 255;
        }
    // The pixels were written straight through pointers, so the box is worked out once, after the
    // last of them is in place.
    layer->generateBoundingBox();
    return layer;
}

// Holds one palette with both option pages in it, so that a test can move between the fill tool
// and the magic wand on the same settings object. Tests store settings on tools, call choose(),
// click a button of the page and then read the undo queue, the canvas or the message boxes
// recorded by the workspace.
class QCanvasToolsFillFormPageTest : public ToolPalettesFixture {
protected:
    void SetUp() override {
        ToolPalettesFixture::SetUp();
        palette = std::make_unique<QCanvasToolsPaletteWidget>(nullptr);
        app->addPaletteWidget(palette.get());
        palette->show();
        // The cast yields null when the palette has another kind of page for the tool. The two
        // assertions below then end the set-up as a fatal failure, and the test body is not run.
        fill = dynamic_cast<QCanvasToolsBucketFillToolWidget*>(palette->page(CanvasToolFill));
        wand = dynamic_cast<QCanvasToolsMagicWandSelectionToolWidget*>(palette->page(CanvasToolSelectMagicWand));
        ASSERT_NE(fill, nullptr);
        ASSERT_NE(wand, nullptr);
    }
    void TearDown() override {
        // Taken down in the reverse order of SetUp: the palette was built on top of the base
        // fixture, so it goes before the base is torn down.
        palette.reset();
        ToolPalettesFixture::TearDown();
    }
    // updateUI() makes the palette read the settings again, so a mode stored just before this call
    // is the one whose frame is shown. That is why tests set the fill mode first and call choose()
    // after it.
    void choose(CanvasToolMode mode) {
        tools->setCurrentTool(mode);
        palette->updateUI();
    }
    // The current panel's canvas, loaded, holding the layers (top first),
    // all of them selected.
    Canvas* loadLayers(const std::vector<std::shared_ptr<Layer>>& layers) {
        std::shared_ptr<Panel> panel = project->currentPanel();
        Canvas* canvas = panel->canvas(true);
        std::shared_ptr<Layer> root = canvas->getRootLayerGroup();
        // Each layer goes in at the front, so the list is walked backwards to keep its order. For
        // {A, B}, B is inserted first and A then lands ahead of it, with any children the group
        // already had below both.
        for (auto it = layers.rbegin(); it != layers.rend(); ++it)
            root->children().insert(root->children().begin(), *it);
        // The children were changed directly, so the parent links and the canvas's own layer order
        // are brought up to date before a layer is made current by its uuid.
        Layer::updateParents(root);
        canvas->updateLayersOrderFromHierarchy();
        // front() needs at least one layer, so this helper must not be given an empty list. The
        // top layer becomes the current one.
        canvas->setCurrentLayer(layers.front()->uuid(), true);
        // Entries are only added here. A test that wants fewer layers selected has to clear the
        // map itself afterwards.
        for (const auto& layer : layers)
            canvas->currentSelectedtLayerUuids()[layer->uuid()] = true;
        return canvas;
    }
    // Each outline is 36 pixels square and sits 2 pixels further right and down than the one
    // before: number 0 runs from 4 to 40, number 1 from 6 to 42. With a stroke of 2 the top left
    // corners do not cover each other.
    std::vector<std::shared_ptr<Layer>> outlines(int count) {
        std::vector<std::shared_ptr<Layer>> out;
        for (int i = 0; i < count; ++i)
            out.push_back(inkLayer("Ink " + std::to_string(i), 4 + 2 * i, 4 + 2 * i, 40 + 2 * i, 40 + 2 * i, false));
        return out;
    }
    // Gives an empty string when nothing has been done, so a label comparison fails plainly and
    // back() is not called on an empty queue.
    std::string newestLabel() {
        std::string label;
        if (!workspace->undoQueue().empty())
            workspace->undoQueue().back()->label(label);
        return label;
    }
    // Null has two meanings: an empty queue, or a newest command that is not a compound. A test
    // that wants the second must check the queue size first. The pointer is borrowed from the
    // queue and lasts only as long as that command does.
    const CompoundCommand* newestCompound() {
        return workspace->undoQueue().empty()
                   ? nullptr
                   : dynamic_cast<const CompoundCommand*>(workspace->undoQueue().back().get());
    }
    // Looks the button up by object name and requires it to be visible, so a button in the frame
    // of another mode is reported by name. The assertion leaves only this helper; the calling test
    // carries on after it.
    void click(QWidget* page, const char* name) {
        QAbstractButton* button = child<QAbstractButton>(page, name);
        ASSERT_TRUE(button->isVisible()) << name;
        QTest::mouseClick(button, Qt::LeftButton);
    }

    // Owns the palette; fill and wand below are plain pointers to its pages, set in SetUp, and are
    // not to be used once this has been reset.
    std::unique_ptr<QCanvasToolsPaletteWidget> palette;
    QCanvasToolsBucketFillToolWidget* fill = nullptr;
    QCanvasToolsMagicWandSelectionToolWidget* wand = nullptr;
};

// What one twin edits, to run the same form cases on both.
struct Twin {
    // Streamed into the assertions so that a failure tells which of the two pages it came from.
    const char* name;
    CanvasToolMode tool;
    // Start of the object names that differ between the pages: "paintBucket" plus
    // "ToleranceDoubleSpinBox" names the fill page's box. Names without it, such as
    // "modeBucketButton", are the same on both pages.
    const char* prefix;
    // The getters are held as functions because the settings keep separate values for the two
    // tools under different names. Each takes the settings as an argument, so the table needs no
    // fixture to be built.
    std::function<CanvasToolFillMode(const CanvasToolsSettings&)> mode;
    std::function<float(const CanvasToolsSettings&)> tolerance;
    std::function<CanvasToolFillBoundaryMode(const CanvasToolsSettings&)> boundary;
    std::function<int(const CanvasToolsSettings&)> rangeX;
    std::function<int(const CanvasToolsSettings&)> gap;
    // Writes the mode and the area past the controls, which is the way to store values that no
    // button stands for.
    std::function<void(CanvasToolsSettings&, CanvasToolFillMode, CanvasToolFillBoundaryMode)> store;
};

// The entries follow the field order of Twin. The two tolerance getters, like the other pairs,
// must name the settings of their own tool, or the column checks would compare the wrong values.
const Twin kTwins[] = {
    {"fill", CanvasToolFill, "paintBucket", [](const CanvasToolsSettings& t) { return t.fillMode(); },
     [](const CanvasToolsSettings& t) { return t.paintBucketFillTolerance(); },
     [](const CanvasToolsSettings& t) { return t.paintBucketFillMode(); },
     [](const CanvasToolsSettings& t) { return t.paintBucketFillRangeX(); },
     [](const CanvasToolsSettings& t) { return t.smartFillExpandAmount(); },
     [](CanvasToolsSettings& t, CanvasToolFillMode m, CanvasToolFillBoundaryMode b) {
         t.setFillMode(m);
         t.setPaintBucketFillMode(b);
     }},
    {"magic wand", CanvasToolSelectMagicWand, "selectMagicWand",
     [](const CanvasToolsSettings& t) { return t.selectionFillMode(); },
     [](const CanvasToolsSettings& t) { return t.magicWandFillTolerance(); },
     [](const CanvasToolsSettings& t) { return t.magicWandFillMode(); },
     [](const CanvasToolsSettings& t) { return t.magicWandFillRangeX(); },
     [](const CanvasToolsSettings& t) { return t.smartSelectionFillExpandAmount(); },
     [](CanvasToolsSettings& t, CanvasToolFillMode m, CanvasToolFillBoundaryMode b) {
         t.setSelectionFillMode(m);
         t.setMagicWandFillMode(b);
     }},
};

// Returned by value. Callers pass c_str() of the temporary straight into child(), where it stays
// valid until the end of that full expression; the pointer must not be kept for a later statement.
std::string named(const char* prefix, const char* rest) { return std::string(prefix) + rest; }

} // namespace

// Checks the pages before any control is touched. The fill page comes first, and showing it must
// not disturb the magic wand's values read in the second round.
TEST_F(QCanvasToolsFillFormPageTest, AResetPageShowsTheBucketModeAndTheResetValues) {
    for (const Twin& twin : kTwins) {
        choose(twin.tool);
        QWidget* page = palette->page(twin.tool);
        ASSERT_TRUE(page->isVisible()) << twin.name;
        EXPECT_TRUE(child<QToolButton>(page, "modeBucketButton")->isChecked()) << twin.name;
        EXPECT_FALSE(child<QToolButton>(page, "modeQuickButton")->isChecked()) << twin.name;
        EXPECT_FALSE(child<QToolButton>(page, "modeOpacityButton")->isChecked()) << twin.name;
        EXPECT_TRUE(child<QFrame>(page, "bucketFrame")->isVisible()) << twin.name;
        EXPECT_FALSE(child<QFrame>(page, "quickFrame")->isVisible()) << twin.name;
        EXPECT_FALSE(child<QFrame>(page, "opacityFrame")->isVisible()) << twin.name;
        // The box shows percent and the setting holds a fraction, so 0.15 in the settings appears
        // as 15.0 here.
        EXPECT_DOUBLE_EQ(child<QDoubleSpinBox>(page, named(twin.prefix, "ToleranceDoubleSpinBox").c_str())->value(),
                         15.0)
            << twin.name;
        EXPECT_EQ(child<QSlider>(page, named(twin.prefix, "ToleranceHorizontalSlider").c_str())->value(), 15)
            << twin.name;
        EXPECT_TRUE(child<QToolButton>(page, "restrictToCanvasToolButton")->isChecked()) << twin.name;
        EXPECT_FALSE(child<QToolButton>(page, "restrictToRangeToolButton")->isChecked()) << twin.name;
        // The range boxes keep showing their 1000 while the canvas area is chosen; only their
        // frame is disabled.
        EXPECT_FALSE(child<QWidget>(page, named(twin.prefix, "RangeFrame").c_str())->isEnabled()) << twin.name;
        EXPECT_DOUBLE_EQ(child<QDoubleSpinBox>(page, named(twin.prefix, "RangeXDoubleSpinBox").c_str())->value(),
                         1000.0)
            << twin.name;
        EXPECT_DOUBLE_EQ(child<QDoubleSpinBox>(page, named(twin.prefix, "RangeYDoubleSpinBox").c_str())->value(),
                         1000.0)
            << twin.name;
        // The quick matte controls are read although their frame is hidden, so they are filled in
        // whichever mode is shown.
        EXPECT_EQ(child<QSpinBox>(page, "quickGapSpinBox")->value(), 100) << twin.name;
        EXPECT_TRUE(child<QCheckBox>(page, "quickUseCanvasBoundaryCheckBox")->isChecked()) << twin.name;
        EXPECT_FLOAT_EQ(twin.tolerance(*tools), 0.15f) << twin.name << ": showing wrote the same value back";
    }
    EXPECT_TRUE(child<QCheckBox>(fill, "quickNewLayerCheckBox")->isChecked());
    EXPECT_EQ(child<QToolButton>(fill, "modeBucketButton")->text(), "Paint Bucket");
    EXPECT_EQ(child<QToolButton>(wand, "modeBucketButton")->text(), "Magic Wand");
}

// Runs every control of the form in one pass per page: the percent pair, the range, the mode and
// area buttons and the gap. The order matters, since the quick matte box is reached only after the
// mode has been switched.
TEST_F(QCanvasToolsFillFormPageTest, ControlsStoreTheirScaledValuesIntoTheirOwnColumn) {
    for (const Twin& twin : kTwins) {
        // Both rounds share one settings object, so the changes of the first are wiped before the
        // second page is tested.
        tools->reset();
        choose(twin.tool);
        QWidget* page = palette->page(twin.tool);
        auto* spin = child<QDoubleSpinBox>(page, named(twin.prefix, "ToleranceDoubleSpinBox").c_str());
        auto* slider = child<QSlider>(page, named(twin.prefix, "ToleranceHorizontalSlider").c_str());
        // 12.3 percent is stored as 0.123, while the slider has whole steps and shows 12. The
        // slider's move must not be stored in turn, or the setting would drop to 0.12.
        spin->setValue(12.3);
        EXPECT_FLOAT_EQ(twin.tolerance(*tools), 0.123f) << twin.name;
        EXPECT_EQ(slider->value(), 12) << twin.name;
        // The other direction: the slider is the source, and the spin box follows it.
        slider->setValue(40);
        EXPECT_FLOAT_EQ(twin.tolerance(*tools), 0.4f) << twin.name;
        EXPECT_DOUBLE_EQ(spin->value(), 40.0) << twin.name;
        // The slider goes down to 0 but the spin box stops at 1. The 0 becomes 1.0 in the box,
        // 0.01 in the setting, and the slider is put back to 1.
        slider->setValue(0);
        EXPECT_DOUBLE_EQ(spin->value(), 1.0) << twin.name << ": the spin box's minimum";
        EXPECT_FLOAT_EQ(twin.tolerance(*tools), 0.01f) << twin.name;
        EXPECT_EQ(slider->value(), 1) << twin.name;
        // This time the spin box already holds 1.0 and so has no change to announce. The slider
        // has to be put back without relying on the box's change signal.
        slider->setValue(0);
        EXPECT_EQ(slider->value(), 1) << twin.name << ": also when the spin box is already at its minimum";

        auto* rangeX = child<QDoubleSpinBox>(page, named(twin.prefix, "RangeXDoubleSpinBox").c_str());
        // Held to the limits of the box: 20000 ends as 10000, and 0 below ends as 1.
        rangeX->setValue(20000);
        EXPECT_EQ(twin.rangeX(*tools), 10000) << twin.name;
        rangeX->setValue(0);
        EXPECT_EQ(twin.rangeX(*tools), 1) << twin.name;
        // The setting is a whole number, so the fraction is dropped on the way: 250.4 is stored as
        // 250.
        rangeX->setValue(250.4);
        EXPECT_EQ(twin.rangeX(*tools), 250) << twin.name;

        // The pairs: clicking the checked mode keeps it; clicking the
        // checked area button switches to the other one.
        click(page, "modeBucketButton");
        EXPECT_EQ(twin.mode(*tools), CanvasToolFillPaintBucket) << twin.name;
        EXPECT_TRUE(child<QToolButton>(page, "modeBucketButton")->isChecked()) << twin.name;
        // The canvas button is the checked one after a reset, so this click lands on the checked
        // half of the pair and must move the choice to the range.
        click(page, "restrictToCanvasToolButton");
        EXPECT_EQ(twin.boundary(*tools), CanvasToolFillBoundaryRange) << twin.name;
        EXPECT_TRUE(child<QToolButton>(page, "restrictToRangeToolButton")->isChecked()) << twin.name;
        EXPECT_FALSE(child<QToolButton>(page, "restrictToCanvasToolButton")->isChecked()) << twin.name;
        EXPECT_TRUE(child<QWidget>(page, named(twin.prefix, "RangeFrame").c_str())->isEnabled()) << twin.name;
        // The same from the other side: the range button is now the checked one, and clicking it
        // leads back to the canvas area and disables the range frame again.
        click(page, "restrictToRangeToolButton");
        EXPECT_EQ(twin.boundary(*tools), CanvasToolFillBoundaryCanvas) << twin.name;
        EXPECT_FALSE(child<QWidget>(page, named(twin.prefix, "RangeFrame").c_str())->isEnabled()) << twin.name;

        // The gap box sits in the frame of this mode, and the switch must hide the bucket frame as
        // it shows the quick one.
        click(page, "modeQuickButton");
        EXPECT_EQ(twin.mode(*tools), CanvasToolFillQuickMatte) << twin.name;
        EXPECT_TRUE(child<QFrame>(page, "quickFrame")->isVisible()) << twin.name;
        EXPECT_FALSE(child<QFrame>(page, "bucketFrame")->isVisible()) << twin.name;
        auto* gap = child<QSpinBox>(page, "quickGapSpinBox");
        EXPECT_EQ(gap->maximum(), 500);
        EXPECT_EQ(gap->minimum(), 0);
        EXPECT_EQ(gap->singleStep(), 2);
        gap->setValue(42);
        EXPECT_EQ(twin.gap(*tools), 42) << twin.name;
        click(page, "modeOpacityButton");
        EXPECT_EQ(twin.mode(*tools), CanvasToolFillOpacity) << twin.name;
        EXPECT_TRUE(child<QFrame>(page, "opacityFrame")->isVisible()) << twin.name;
        EXPECT_FALSE(child<QToolButton>(page, "modeQuickButton")->isChecked()) << twin.name;
    }
    // The fill page's quick matte values are not the magic wand's.
    EXPECT_EQ(tools->fillMode(), CanvasToolFillPaintBucket) << "reset before the magic wand's turn";
}

// The two groups react differently to an unknown value. The mode buttons all come out unchecked
// and their frames hidden, while the area pair keeps whichever button was checked before.
TEST_F(QCanvasToolsFillFormPageTest, StoredModesOutsideTheKnownValuesLeaveTheButtonsAsTheyAre) {
    for (const Twin& twin : kTwins) {
        tools->reset();
        choose(twin.tool);
        QWidget* page = palette->page(twin.tool);
        click(page, "restrictToCanvasToolButton"); // now the range button is checked
        // No button stands for 9 or 4. They are stored directly, and updateUI() then has to show
        // them.
        twin.store(*tools, CanvasToolFillMode(9), CanvasToolFillBoundaryMode(4));
        palette->updateUI();
        for (const char* name : {"modeQuickButton", "modeOpacityButton", "modeBucketButton"})
            EXPECT_FALSE(child<QToolButton>(page, name)->isChecked()) << twin.name << " " << name;
        for (const char* name : {"quickFrame", "opacityFrame", "bucketFrame"})
            EXPECT_FALSE(child<QFrame>(page, name)->isVisible()) << twin.name << " " << name;
        // The range button was checked by the click above and is not the reset choice, so finding
        // it still checked rules out a fall back to the canvas area.
        EXPECT_TRUE(child<QToolButton>(page, "restrictToRangeToolButton")->isChecked()) << twin.name;
        EXPECT_FALSE(child<QToolButton>(page, "restrictToCanvasToolButton")->isChecked()) << twin.name;
        EXPECT_EQ(twin.mode(*tools), 9) << twin.name << ": showing does not write";
        EXPECT_EQ(twin.boundary(*tools), 4) << twin.name;
    }
}

// The same button takes two routes, told apart by the label: with three layers selected it makes a
// single "Quick Matte Fill", with one layer a "Quick Matte Fill Layers" compound.
TEST_F(QCanvasToolsFillFormPageTest, QuickMatteIntoNewLayersIsOneStepForSeveralLayersAndACompoundForOne) {
    Canvas* canvas = loadLayers(outlines(3));
    // Stored before choose(), so that the quick frame and its apply button are visible when the
    // click comes.
    tools->setFillMode(CanvasToolFillQuickMatte);
    tools->setSmartFillExpandAmount(4);
    choose(CanvasToolFill);
    const int before = canvas->layerCount();
    click(fill, "quickApplyWholeLayerPushButton");
    // Three selected layers lead to one step and one added layer, not to one of each per layer. A
    // single undo therefore takes the whole result back.
    ASSERT_EQ(workspace->undoQueue().size(), 1u);
    EXPECT_EQ(newestLabel(), "Quick Matte Fill");
    EXPECT_EQ(canvas->layerCount(), before + 1);
    workspace->undoCommand();
    EXPECT_EQ(canvas->layerCount(), before);

    // One layer selected: a compound of one, which also adds a layer.
    canvas->currentSelectedtLayerUuids().clear();
    // loadLayers() had selected all three. With the map cleared and only the current layer put
    // back, the second click finds exactly one.
    canvas->currentSelectedtLayerUuids()[canvas->getCurrentLayerUuid()] = true;
    click(fill, "quickApplyWholeLayerPushButton");
    EXPECT_EQ(newestLabel(), "Quick Matte Fill Layers");
    ASSERT_NE(newestCompound(), nullptr);
    EXPECT_EQ(newestCompound()->children().size(), 1u);
    EXPECT_FALSE(newestCompound()->showProgressIndicator());
    EXPECT_EQ(canvas->layerCount(), before + 1);
    EXPECT_TRUE(workspace->boxes.empty());
}

// Two layers are selected and only one can be filled: the block that covers everything gives the
// warning, the outline gives the single child of the compound.
TEST_F(QCanvasToolsFillFormPageTest, QuickMatteSkipsWithAWarningALayerPastAllFourEdges) {
    // Solid ink from -5 to 69 in both directions, so it runs beyond the canvas on every side.
    auto covering = inkLayer("Cover", -5, -5, 70, 70, true);
    auto outline = outlines(1).front();
    Canvas* canvas = loadLayers({covering, outline});
    tools->setFillMode(CanvasToolFillQuickMatte);
    tools->setSmartFillExpandAmount(4);
    choose(CanvasToolFill);
    // The box is checked after a reset, so this click turns the new layer off and the fill goes
    // into the outline's own layer. The unchanged layer count further down depends on it.
    click(fill, "quickNewLayerCheckBox");
    EXPECT_FALSE(tools->smartFillNewLayer());
    // Created just before the click, so sheets shown during the set-up would not be counted.
    ProgressSheetWatch sheets;
    const int before = canvas->layerCount();
    click(fill, "quickApplyWholeLayerPushButton");
    ASSERT_EQ(workspace->boxes.size(), 1u);
    EXPECT_EQ(workspace->boxes[0].title, "Quick Matte Fill:");
    ASSERT_EQ(workspace->undoQueue().size(), 1u);
    ASSERT_NE(newestCompound(), nullptr);
    EXPECT_EQ(newestLabel(), "Quick Matte Fill Layers");
    EXPECT_EQ(newestCompound()->children().size(), 1u);
    EXPECT_EQ(sheets.shown, 0);
    EXPECT_EQ(canvas->layerCount(), before) << "filled in place";
    // The enclosed inside of the outline is filled with the tool colour.
    const uint8_t* inside = canvas->getLayer(outline->uuid())->getPixel(20, 20);
    // (20, 20) lies in the clear part of the outline, which spans 6 to 37, so its alpha was 0
    // before the fill and any ink there comes from the command.
    ASSERT_NE(inside, nullptr);
    EXPECT_GT(inside[3], 0);
}

// Tests both sides of the limit in one run: five layers must show no sheet, six must show one.
TEST_F(QCanvasToolsFillFormPageTest, OpacityFillShowsAProgressSheetFromSixLayers) {
    std::vector<std::shared_ptr<Layer>> layers;
    // Blocks 2 wide and 10 high, side by side without overlap: number 0 covers x 0 and 1, number 5
    // covers x 10 and 11. Each layer can thus be read at a pixel of its own.
    for (int i = 0; i < 6; ++i)
        layers.push_back(inkLayer("Block " + std::to_string(i), 2 * i, 0, 2 * i + 2, 10, true));
    Canvas* canvas = loadLayers(layers);
    tools->setFillMode(CanvasToolFillOpacity);
    tools->setCurrentToolColorRGB(G3D::Color3(1, 0, 0));
    choose(CanvasToolFill);
    for (size_t count : {5u, 6u}) {
        // The selection is rebuilt on each pass, as all six layers were selected by loadLayers().
        canvas->currentSelectedtLayerUuids().clear();
        for (size_t i = 0; i < count; ++i)
            canvas->currentSelectedtLayerUuids()[layers[i]->uuid()] = true;
        // A new watch per pass starts counting at 0, so the first pass cannot add to the second.
        ProgressSheetWatch sheets;
        click(fill, "opacityApplyWholeLayerPushButton");
        EXPECT_EQ(newestLabel(), "Opacity Fill Layers") << count;
        ASSERT_NE(newestCompound(), nullptr);
        EXPECT_EQ(newestCompound()->children().size(), count);
        EXPECT_EQ(sheets.shown, count >= 6 ? 1 : 0) << count;
        // Reads the last selected layer: number 4 at x 8 in the first pass, number 5 at x 10 in
        // the second. Number 5 was not selected the first time, so its red can only come from the
        // second click.
        const uint8_t* p = canvas->getLayer(layers[count - 1]->uuid())->getPixel(2 * int(count - 1), 5);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p[0], 255) << count << ": recoloured";
        EXPECT_EQ(p[3], 255) << count;
    }
    // One step per click, however many layers each compound held.
    EXPECT_EQ(workspace->undoQueue().size(), 2u);
}

// Both layers end up selected, so visibility alone decides which of them reaches the mask.
TEST_F(QCanvasToolsFillFormPageTest, MagicWandOpacityTakesOnlyTheVisibleLayers) {
    auto shown = inkLayer("Shown", 0, 0, 10, 10, true);
    auto hidden = inkLayer("Hidden", 30, 30, 40, 40, true);
    hidden->setVisible(false);
    Canvas* canvas = loadLayers({shown, hidden});
    tools->setSelectionFillMode(CanvasToolFillOpacity);
    choose(CanvasToolSelectMagicWand);
    EXPECT_FALSE(child<QWidget>(wand, "quickNewLayerCheckBox")->isVisible()) << "no new layer for a selection";
    click(wand, "opacityApplyWholeLayerPushButton");
    ASSERT_EQ(workspace->undoQueue().size(), 1u);
    EXPECT_EQ(newestLabel(), "Opacity Fill");
    // A missing pixel counts as alpha 0, so a part of the mask that was never painted reads as not
    // selected.
    const auto maskAt = [&](int x, int y) {
        const uint8_t* p = canvas->getQuickMaskLayer()->getPixel(x, y);
        return p ? int(p[3]) : 0;
    };
    // The two points are inside the two blocks, 0 to 10 and 30 to 40. Only the visible one may
    // have put its shape into the mask.
    EXPECT_EQ(maskAt(5, 5), 255);
    EXPECT_EQ(maskAt(35, 35), 0);
    EXPECT_EQ(shown->getPixel(5, 5)[0], 0) << "no layer is recoloured";
}

// The fill page needs a compound for some selections; here two layers give one plain command that
// changes the selection and adds no layer.
TEST_F(QCanvasToolsFillFormPageTest, MagicWandQuickMatteIsOneSelectionOverAllLayers) {
    Canvas* canvas = loadLayers(outlines(2));
    tools->setSelectionFillMode(CanvasToolFillQuickMatte);
    tools->setSmartSelectionFillExpandAmount(4);
    choose(CanvasToolSelectMagicWand);
    const int before = canvas->layerCount();
    click(wand, "quickApplyWholeLayerPushButton");
    ASSERT_EQ(workspace->undoQueue().size(), 1u);
    EXPECT_EQ(newestLabel(), "Quick Matte Fill");
    // The queue size was asserted above, so null can only mean that the newest command is not a
    // compound.
    EXPECT_EQ(newestCompound(), nullptr);
    EXPECT_EQ(canvas->layerCount(), before);
    EXPECT_NE(canvas->selectionMode(), CanvasSelectionMode::None);
}

// Goes through two separate reasons for doing nothing, first a current panel whose canvas is not
// loaded, then a loaded canvas with an empty selection. The undo queue and the boxes are checked
// once at the end and so cover both.
TEST_F(QCanvasToolsFillFormPageTest, WithoutALoadedCanvasOrSelectedLayersTheButtonsDoNothing) {
    tools->setFillMode(CanvasToolFillOpacity);
    tools->setSelectionFillMode(CanvasToolFillOpacity);
    // Kept so that the second half can return to the panel the fixture started with.
    const std::string first = project->currentPanel()->uuid();
    auto unloaded = std::make_shared<Panel>("P2", 64, 64, project->defaults());
    unloaded->closeCanvas();
    project->panels().push_back(unloaded);
    project->setCurrentPanelUuid(unloaded->uuid(), false, true);
    // Guards the premise: with a loaded canvas the clicks below would test something else.
    ASSERT_FALSE(unloaded->canvasLoaded());
    for (CanvasToolMode mode : {CanvasToolFill, CanvasToolSelectMagicWand}) {
        choose(mode);
        click(palette->page(mode), "opacityApplyWholeLayerPushButton");
    }
    // The buttons must also not load the canvas as a side effect of looking for its layers.
    EXPECT_FALSE(unloaded->canvasLoaded()) << "never loaded here";
    project->setCurrentPanelUuid(first, false, true);
    Canvas* canvas = loadLayers(outlines(1));
    // The layer is still there and still current; only the selection is empty, and that must be
    // enough to stop both buttons.
    canvas->currentSelectedtLayerUuids().clear();
    for (CanvasToolMode mode : {CanvasToolFill, CanvasToolSelectMagicWand}) {
        choose(mode);
        click(palette->page(mode), "opacityApplyWholeLayerPushButton");
    }
    EXPECT_TRUE(workspace->undoQueue().empty());
    EXPECT_TRUE(workspace->boxes.empty());
}

} // namespace QCanvasToolsFillFormPageTestCases
