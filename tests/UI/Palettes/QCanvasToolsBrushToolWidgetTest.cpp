// The paint brush and eraser option pages (offscreen): every control writes
// the tool's preset and the stroke preview is rendered again from it; the
// slider and spin box scales; the stabilisation list; the stroke shapes.

#include "ToolPalettesFixture.h"

#include "App/App/Preferences/ApplicationPreferences.h"
#include "Core/BrushPreview.h"
#include "Core/SimpleImage.h"
#include "UI/Palettes/QBrushPresetsPaletteWidget.h"
#include "UI/Palettes/QCanvasBrushPreviewWidget.h"
#include "UI/Palettes/QCanvasToolsBrushToolWidget.h"
#include "UI/Palettes/QCanvasToolsPaletteWidget.h"

#include <QElapsedTimer>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QSlider>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <functional>

namespace QCanvasToolsBrushToolWidgetTestCases {

namespace {

// Runs the paint brush and eraser pages inside a whole tools palette and compares the controls,
// the presets held by the shared tools object and the rendered stroke preview. A change made
// through a control is read back from the preset at once, while tests that change a preset
// directly call updateUI before they read the controls. The preview arrives later, so tests that
// look at the picture go through settledPreview, which keeps events running until no job is
// outstanding. Expected pictures are rendered with the same BrushPreview function and compared
// pixel by pixel.
class QCanvasToolsBrushToolWidgetTest : public ToolPalettesFixture {
protected:
    void SetUp() override {
        ToolPalettesFixture::SetUp();
        palette = std::make_unique<QCanvasToolsPaletteWidget>(nullptr);
        // Registered by bare pointer: the unique_ptr keeps ownership and deletes the palette in
        // TearDown.
        app->addPaletteWidget(palette.get());
        palette->resize(300, 500);
        palette->show();
        // Both pointers are borrowed from the palette and must not be used after it is reset. The
        // static_cast does no run-time check, so these two pages have to be of this type.
        paint = static_cast<QCanvasToolsBrushToolWidget*>(palette->page(CanvasToolPaint));
        eraser = static_cast<QCanvasToolsBrushToolWidget*>(palette->page(CanvasToolEraser));
    }
    void TearDown() override {
        palette.reset();
        ToolPalettesFixture::TearDown();
    }

    // The preview's picture once no job is outstanding.
    QImage settledPreview(QCanvasToolsBrushToolWidget* page) {
        QElapsedTimer clock;
        clock.start();
        // Both conditions are needed: a preview may be pending on the page before the label is
        // busy with it. QTest::qWait processes events while it waits, and the ten second limit
        // turns a lost job into a failure instead of a hang.
        while ((page->previewPending() || page->previewLabel()->busy()) && clock.elapsed() < 10000)
            QTest::qWait(5);
        // An EXPECT, because the fatal ASSERT macros work only in functions that return void.
        EXPECT_FALSE(page->previewLabel()->busy()) << "the preview never arrived";
        return page->previewLabel()->pixmap().toImage();
    }

    std::unique_ptr<QCanvasToolsPaletteWidget> palette;
    QCanvasToolsBrushToolWidget* paint = nullptr;
    QCanvasToolsBrushToolWidget* eraser = nullptr;
};

} // namespace

TEST_F(QCanvasToolsBrushToolWidgetTest, EachControlWritesThePresetAndRedrawsThePreview) {
    ASSERT_TRUE(paint->isVisible());
    auto preset = tools->paintBrush();
    // Starting values that differ from every target in the table, so that each change is a real
    // one: Qt controls send no change signal when set to the value they already hold.
    preset->setRadius(8.0f);
    preset->setOpacity(1.0f);
    preset->setFlow(1.0f);
    preset->setSpacing(0.1f);
    paint->updateUI();

    // The rows build on each other, as the preset is not reset between them. Percentages are
    // stored as fractions, 40 as 0.4, and the radius box holds the diameter, so 40 is stored as
    // radius 20. A false changesPicture makes no claim about the pixels; it only drops the check
    // that they differ.
    const struct {
        const char* name;
        std::function<void()> change;
        std::function<bool()> stored;
        bool changesPicture;
    } cases[] = {
        {"opacity", [&] { child<QSlider>(paint, "opacityHorizontalSlider")->setValue(40); },
         [&] { return preset->opacity() == 0.4f; }, true},
        {"flow", [&] { child<QDoubleSpinBox>(paint, "flowDoubleSpinBox")->setValue(30.0); }, [&] { return preset->flow() == 0.3f; }, true},
        {"radius", [&] { child<QDoubleSpinBox>(paint, "radiusDoubleSpinBox")->setValue(40.0); }, [&] { return preset->radius() == 20.0f; },
         true},
        {"spacing", [&] { child<QSlider>(paint, "spacingHorizontalSlider")->setValue(60); },
         [&] { return preset->spacing() == 0.6f; }, true},
        {"stabilisation", [&] { child<QComboBox>(paint, "stabilisationComboBox")->setCurrentIndex(3); },
         [&] { return preset->stabilisation() == 50; }, false},
        {"behind", [&] { child<QCheckBox>(paint, "behindCheckBox")->setChecked(true); }, [&] { return preset->behind(); }, false},
        {"lock transparency", [&] { child<QCheckBox>(paint, "lockTransparencyCheckBox")->setChecked(true); },
         [&] { return preset->lockTransparency(); }, false},
    };
    // The first baseline has to be settled, or a preview still due from updateUI could be taken
    // for the result of the opacity row.
    QImage before = settledPreview(paint);
    ASSERT_FALSE(before.isNull());
    for (const auto& c : cases) {
        // The cache key identifies the pixmap's contents, so a new key reveals a new preview even
        // when its pixels equal the old ones, which comparing images could not.
        const qint64 key = paint->previewLabel()->pixmap().cacheKey();
        c.change();
        EXPECT_TRUE(c.stored()) << c.name;
        const QImage after = settledPreview(paint);
        EXPECT_NE(paint->previewLabel()->pixmap().cacheKey(), key) << c.name << ": a new preview was made";
        if (c.changesPicture) {
            EXPECT_NE(after, before) << c.name;
        }
        // Moves the baseline on, so that each row is compared with the picture just before its own
        // change.
        before = after;
    }

    // The preview shows the preset as it now is.
    auto expected = std::make_shared<SimpleImage>();
    const float ratio = QCustomApplication::devicePixelRatio(paint);
    // The reference takes its size and pixel ratio from the live label, since the pictures can
    // only match if both are rendered for the same area. The preset is handed over as a separate
    // object.
    BrushPreview::strokePreview(expected, std::make_shared<BrushPreset>(*preset, false),
                                paint->previewLabel()->width(), paint->previewLabel()->height(), ratio,
                                G3D::Color3::black(), ratio < 1.5f);
    // This QImage wraps the buffer without copying it, so expected must outlive want. Rows are
    // width * 4 bytes, four per RGBA pixel.
    const QImage want(expected->data, expected->width, expected->height, expected->width * 4,
                      QImage::Format_RGBA8888);
    // Images of different formats compare as unequal, and the pixmap's format depends on the
    // platform, hence the conversion.
    EXPECT_EQ(before.convertToFormat(QImage::Format_RGBA8888), want);
}

TEST_F(QCanvasToolsBrushToolWidgetTest, SlidersAndSpinBoxesUseTheirScales) {
    auto preset = tools->paintBrush();
    const struct {
        const char* name;
        std::function<void()> change;
        // A -1 marks a value that the row does not check; the guards in the loop skip it.
        float radius, spacing, opacity;
        // Slider and spin are the expected readings of both controls, whichever of them the row
        // moved, so each row also tests that the other one follows.
        int slider;
        double spin;
        QSlider* sliderWidget;
        QDoubleSpinBox* spinWidget;
    } cases[] = {
        {"radius slider 100", [&] { child<QSlider>(paint, "radiusHorizontalSlider")->setValue(100); }, 350.0f, -1, -1, 100, 700.0,
         child<QSlider>(paint, "radiusHorizontalSlider"), child<QDoubleSpinBox>(paint, "radiusDoubleSpinBox")},
        {"radius slider 1", [&] { child<QSlider>(paint, "radiusHorizontalSlider")->setValue(1); }, (std::pow(2.0f, 0.03f) - 1) * 50,
         -1, -1, 1, 2.1, child<QSlider>(paint, "radiusHorizontalSlider"), child<QDoubleSpinBox>(paint, "radiusDoubleSpinBox")},
        {"radius spin 40", [&] { child<QDoubleSpinBox>(paint, "radiusDoubleSpinBox")->setValue(40.0); }, 20.0f, -1, -1, 16, 40.0,
         child<QSlider>(paint, "radiusHorizontalSlider"), child<QDoubleSpinBox>(paint, "radiusDoubleSpinBox")},
        {"radius spin 1000", [&] { child<QDoubleSpinBox>(paint, "radiusDoubleSpinBox")->setValue(1000.0); }, 500.0f, -1, -1, 100, 1000.0,
         child<QSlider>(paint, "radiusHorizontalSlider"), child<QDoubleSpinBox>(paint, "radiusDoubleSpinBox")},
        {"spacing spin 0.5", [&] { child<QDoubleSpinBox>(paint, "spacingDoubleSpinBox")->setValue(0.5); }, -1, 0.01f, -1, 1, 1.0,
         child<QSlider>(paint, "spacingHorizontalSlider"), child<QDoubleSpinBox>(paint, "spacingDoubleSpinBox")},
        {"spacing slider 0", [&] {
             // The row before leaves the slider at 1, which is also where this row must end. Going
             // through 50 makes the drop to the minimum a real change, stored as 0.01 and not 0.
             child<QSlider>(paint, "spacingHorizontalSlider")->setValue(50);
             child<QSlider>(paint, "spacingHorizontalSlider")->setValue(0);
         }, -1, 0.01f, -1, 1, 1.0, child<QSlider>(paint, "spacingHorizontalSlider"), child<QDoubleSpinBox>(paint, "spacingDoubleSpinBox")},
        {"opacity spin 37.5", [&] { child<QDoubleSpinBox>(paint, "opacityDoubleSpinBox")->setValue(37.5); }, -1, -1, 0.375f, 37, 37.5,
         child<QSlider>(paint, "opacityHorizontalSlider"), child<QDoubleSpinBox>(paint, "opacityDoubleSpinBox")},
    };
    for (const auto& c : cases) {
        c.change();
        if (c.radius >= 0) {
            EXPECT_NEAR(preset->radius(), c.radius, 1e-3f) << c.name;
        }
        if (c.spacing >= 0) {
            EXPECT_NEAR(preset->spacing(), c.spacing, 1e-6f) << c.name;
        }
        if (c.opacity >= 0) {
            EXPECT_NEAR(preset->opacity(), c.opacity, 1e-6f) << c.name;
        }
        EXPECT_EQ(c.sliderWidget->value(), c.slider) << c.name;
        // The tolerance allows for a box that rounds to one decimal: slider 1 gives a diameter of
        // about 2.101, expected as 2.1.
        EXPECT_NEAR(c.spinWidget->value(), c.spin, 0.051) << c.name;
    }
}

TEST_F(QCanvasToolsBrushToolWidgetTest, EveryStabilisationValueHasAnEntry) {
    auto preset = tools->paintBrush();
    const int values[] = {0, 10, 20, 50, 100};
    // First from preset to list, then from list to preset. This loop ends on index 4, so choosing
    // index 0 at the start of the second loop is a real change.
    for (int i = 0; i < 5; ++i) {
        preset->setStabilisation(values[i]);
        paint->updateUI();
        EXPECT_EQ(child<QComboBox>(paint, "stabilisationComboBox")->currentIndex(), i) << values[i];
    }
    for (int i = 0; i < 5; ++i) {
        child<QComboBox>(paint, "stabilisationComboBox")->setCurrentIndex(i);
        EXPECT_EQ(preset->stabilisation(), values[i]);
    }
    // A value without an entry leaves the list as it was.
    preset->setStabilisation(30);
    paint->updateUI();
    // 30 is not among the five values, so the index is still 4 from the last pass of the loop
    // above.
    EXPECT_EQ(child<QComboBox>(paint, "stabilisationComboBox")->currentIndex(), 4);

    // The preference belongs to the application every later test shares.
    const TabletDriverSupport previousSupport = app->preferences()->tabletDriverSupport();
    app->preferences()->setTabletDriverSupport(TabletDriverSupport(1));
    paint->updateUI();
    EXPECT_FALSE(child<QComboBox>(paint, "stabilisationComboBox")->isEnabled());
    EXPECT_FALSE(child<QLabel>(paint, "stabilisationLabel")->isEnabled());
    app->preferences()->setTabletDriverSupport(TabletDriverSupportNone);
    paint->updateUI();
    EXPECT_TRUE(child<QComboBox>(paint, "stabilisationComboBox")->isEnabled());
    // The checks above are EXPECTs, which carry on after a failure, so a failed one does not keep
    // the old value from being restored.
    app->preferences()->setTabletDriverSupport(previousSupport);
}

TEST_F(QCanvasToolsBrushToolWidgetTest, ShapesAreStoredPerToolAndTheShapeInForceStaysChecked) {
    QTest::mouseClick(child<QToolButton>(paint, "typeLineToolButton"), Qt::LeftButton);
    EXPECT_EQ(tools->paintBrushMode(), CanvasToolBrushLine);
    EXPECT_TRUE(child<QToolButton>(paint, "typeLineToolButton")->isChecked());
    EXPECT_FALSE(child<QToolButton>(paint, "typeFreeformToolButton")->isChecked());
    // Choosing a shape also asks the workspace to update its viewport.
    EXPECT_FALSE(workspace->viewportUpdates.empty());

    // A second click on a checkable button would normally uncheck it; here the shape must stay
    // both stored and checked, so that one is always in force.
    QTest::mouseClick(child<QToolButton>(paint, "typeLineToolButton"), Qt::LeftButton);
    EXPECT_EQ(tools->paintBrushMode(), CanvasToolBrushLine);
    EXPECT_TRUE(child<QToolButton>(paint, "typeLineToolButton")->isChecked());

    QTest::mouseClick(palette->toolButton(CanvasToolEraser), Qt::LeftButton);
    ASSERT_TRUE(eraser->isVisible());
    // The line shape chosen for the paint brush has not carried over to the eraser.
    EXPECT_TRUE(child<QToolButton>(eraser, "typeFreeformToolButton")->isChecked());
    QTest::mouseClick(child<QToolButton>(eraser, "typeCircleToolButton"), Qt::LeftButton);
    EXPECT_EQ(tools->eraseBrushMode(), CanvasToolBrushCircle);
    EXPECT_EQ(tools->paintBrushMode(), CanvasToolBrushLine);

    // The eraser cannot paint behind or keep transparency.
    EXPECT_FALSE(child<QCheckBox>(eraser, "behindCheckBox")->isEnabled());
    EXPECT_FALSE(child<QCheckBox>(eraser, "lockTransparencyCheckBox")->isEnabled());
    // Its controls edit the eraser's preset, not the paint brush's.
    child<QSlider>(eraser, "opacityHorizontalSlider")->setValue(12);
    EXPECT_FLOAT_EQ(tools->eraseBrush()->opacity(), 0.12f);
    EXPECT_NE(tools->paintBrush()->opacity(), 0.12f);
}

TEST_F(QCanvasToolsBrushToolWidgetTest, PreviewJobsNeverShareThePresetTheControlsEdit) {
    // Many jobs are queued while the controls keep editing the preset; each
    // job works on its own copy, so the last preview is exactly the final
    // preset's stroke.
    auto preset = tools->paintBrush();
    // Nothing waits between the changes, so the edits do not pause for the previews;
    // settledPreview below is the first wait.
    for (int i = 1; i <= 40; ++i)
        child<QSlider>(paint, "radiusHorizontalSlider")->setValue(i);
    const QImage shown = settledPreview(paint);
    auto expected = std::make_shared<SimpleImage>();
    const float ratio = QCustomApplication::devicePixelRatio(paint);
    BrushPreview::strokePreview(expected, std::make_shared<BrushPreset>(*preset, false),
                                paint->previewLabel()->width(), paint->previewLabel()->height(), ratio,
                                G3D::Color3::black(), ratio < 1.5f);
    EXPECT_EQ(shown.convertToFormat(QImage::Format_RGBA8888),
              QImage(expected->data, expected->width, expected->height, expected->width * 4,
                     QImage::Format_RGBA8888));
    EXPECT_NEAR(preset->radius(), brushRadiusFromSlider(40), 1e-4f) << "previews leave the preset's radius alone";
}

TEST_F(QCanvasToolsBrushToolWidgetTest, ThePresetsButtonShowsAndHidesTheBrushPresetsPalette) {
    QPushButton* editor = child<QPushButton>(paint, "brushEditorPushButton");
    QTest::mouseClick(editor, Qt::LeftButton);
    // No palette of this name is registered, so the click has nothing to open and must cope with
    // that.
    EXPECT_EQ(app->paletteWidget(QStringLiteral("Brush Editor")), nullptr) << "no brush editor: nothing happens";

    QBrushPresetsPaletteWidget presets(nullptr);
    // The application receives the address of a local object, so the palette is usable only until
    // this test returns.
    app->addPaletteWidget(&presets);
    QPushButton* button = child<QPushButton>(paint, "brushPresetsPushButton");
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_TRUE(app->paletteWidgetVisible(&presets));
    // The button's checked state follows the palette's visibility, both when it is shown and when
    // it is hidden.
    EXPECT_TRUE(button->isChecked());
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_FALSE(app->paletteWidgetVisible(&presets));
    EXPECT_FALSE(button->isChecked());
    // Must run while presets still exists, so that no palette window is left open around it when
    // the local is destroyed.
    g_customApplication->closeAllPaletteWindows();
}

} // namespace QCanvasToolsBrushToolWidgetTestCases
