// The "Brush Editor" palette (offscreen): the controls' scales, which preset
// it edits per tool, greying the hardness rows under a tip texture, the stroke
// preview, and texture import and export through real picture files.

#include "ToolPalettesFixture.h"

#include "../TestFileAccessUtils.h"

#include "Base/Image.h"
#include "Core/BrushFolder.h"
#include "Core/BrushPreview.h"
#include "Core/BrushTextures.h"
#include "Core/SimpleImage.h"
#include "UI/Palettes/BrushTextureImage.h"
#include "UI/Palettes/BrushesDragPayload.h"
#include "tests/Support/BoundedChild.h"
#include "tests/Support/HostilePictures.h"
#include "UI/Palettes/QBrushPresetsPaletteWidget.h"
#include "UI/Palettes/QBrushPresetsScrollArea.h"
#include "UI/Palettes/QCanvasBrushEditorWidget.h"
#include "UI/Palettes/QCanvasBrushPreviewWidget.h"
#include "UI/Palettes/QCanvasToolsBrushToolWidget.h"
#include "UI/Palettes/QCanvasToolsOptionPage.h"
#include "UI/Palettes/QCanvasToolsPaletteWidget.h"
#include "UI/Palettes/QPaletteWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDrag>
#include <QMimeData>
#include <QDoubleSpinBox>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QProcess>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <cmath>
#include <cstring>
#include <functional>

namespace QCanvasBrushEditorWidgetTestCases {

namespace {

class QCanvasBrushEditorWidgetTest : public ToolPalettesFixture {
protected:
    // Swaps in an empty texture store, so textures left by other tests cannot be found by content
    // or counted as already present. The tool is set before the editor is built, so it opens on
    // the paint brush. Waiting for the window to be exposed gives the preview label its laid out
    // size, which the preview tests compare against.
    void SetUp() override {
        ToolPalettesFixture::SetUp();
        previousTextures = app->brushTextures();
        app->brushTextures() = std::make_shared<BrushTextures>();
        access = std::make_shared<TestFileAccessUtils>();
        app->setFileAccess(access);
        tools->setCurrentTool(CanvasToolPaint);
        editor = std::make_unique<QCanvasBrushEditorWidget>(nullptr);
        editor->resize(270, 600);
        editor->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(editor.get()));
    }
    // The drag runner is static and outlives the test, and the one installed below holds
    // references to a test's local variables, so it is cleared first. The editor goes before the
    // file access and texture store it worked with are taken away.
    void TearDown() override {
        QCanvasBrushPreviewWidget::setDragRunner(nullptr);
        editor.reset();
        app->setFileAccess(nullptr);
        app->brushTextures() = previousTextures;
        ToolPalettesFixture::TearDown();
    }

    // Looks a control up by its object name, so renaming a widget in the editor has to be followed
    // in the strings of these tests.
    template <class T>
    T* find(const char* name) {
        return child<T>(editor.get(), name);
    }

    // Imports the file as tip texture through the Import button.
    void importTip(const QString& path) {
        // The answer is queued before the click because the click asks for the file name and
        // finishes the import before it returns. With nothing queued the file dialog counts as
        // cancelled.
        access->answers.push_back(path.toStdString());
        find<QToolButton>("sampleTextureImportToolButton")->click();
    }

    std::unique_ptr<QCanvasBrushEditorWidget> editor;
    std::shared_ptr<TestFileAccessUtils> access;
    std::shared_ptr<BrushTextures> previousTextures;
    QTemporaryDir dir;
};

TEST_F(QCanvasBrushEditorWidgetTest, ControlsStoreTheirValuesWithTheirScales) {
    // The editor changes the tool's preset in place, so this one pointer sees each edit.
    const auto paint = tools->paintBrush();
    // All stored values are read as float so that numbers, enums and flags fit one table. The size
    // spin box holds a diameter, so 30 stores radius 15. Hardness is the fall-off reversed: 100
    // stores 0 and 0 stores 1. Angles are degrees shown and radians stored, percentages are stored
    // as fractions, and a spacing of 0 is held at 0.01.
    const struct Case {
        const char* what;
        std::function<void()> act;
        std::function<float()> stored;
        float expected;
    } cases[] = {
        {"spacing spin 0", [&] { find<QDoubleSpinBox>("spacingDoubleSpinBox")->setValue(0); },
         [&] { return paint->spacing(); }, 0.01f},
        {"spacing slider 40", [&] { find<QSlider>("spacingHorizontalSlider")->setValue(40); },
         [&] { return paint->spacing(); }, 0.4f},
        {"size slider 100", [&] { find<QSlider>("radiusHorizontalSlider")->setValue(100); },
         [&] { return paint->radius(); }, 350.0f},
        {"size spin 30", [&] { find<QDoubleSpinBox>("radiusDoubleSpinBox")->setValue(30); },
         [&] { return paint->radius(); }, 15.0f},
        {"hardness 100", [&] { find<QSlider>("fallOffHorizontalSlider")->setValue(100); },
         [&] { return paint->fallOff(); }, 0.0f},
        {"hardness 0", [&] { find<QDoubleSpinBox>("fallOffDoubleSpinBox")->setValue(0); },
         [&] { return paint->fallOff(); }, 1.0f},
        {"angle -180", [&] { find<QDoubleSpinBox>("angleDoubleSpinBox")->setValue(-180); },
         [&] { return paint->rotation(); }, -3.1415927f},
        {"angle 180", [&] { find<QSlider>("angleHorizontalSlider")->setValue(180); },
         [&] { return paint->rotation(); }, 3.1415927f},
        {"flow 25", [&] { find<QSlider>("flowHorizontalSlider")->setValue(25); },
         [&] { return paint->flow(); }, 0.25f},
        {"paper scale 150", [&] { find<QDoubleSpinBox>("patternTextureScaleDoubleSpinBox")->setValue(150); },
         [&] { return paint->patternTextureScale(); }, 1.5f},
        {"stabilisation High", [&] { find<QComboBox>("stabilisationComboBox")->setCurrentIndex(3); },
         [&] { return static_cast<float>(paint->stabilisation()); }, 50.0f},
        {"stabilisation Off", [&] { find<QComboBox>("stabilisationComboBox")->setCurrentIndex(0); },
         [&] { return static_cast<float>(paint->stabilisation()); }, 0.0f},
        {"rotation dynamics Direction", [&] { find<QComboBox>("rotationDynamicsComboBox")->setCurrentIndex(4); },
         [&] { return static_cast<float>(paint->rotationDynamics()); }, 4.0f},
        {"blend mode HardMix", [&] { find<QComboBox>("patternTextureBlendModeComboBox")->setCurrentIndex(7); },
         [&] { return static_cast<float>(paint->patternTextureMode()); }, 7.0f},
        {"behind", [&] { find<QCheckBox>("behindCheckBox")->setChecked(!paint->behind()); },
         [&] { return paint->behind() ? 1.0f : 0.0f; }, 1.0f},
    };
    for (const Case& c : cases) {
        c.act();
        EXPECT_NEAR(c.stored(), c.expected, 1e-5f) << c.what;
    }
    // The refresh shows the clamped spacing, and the size spin box the diameter.
    find<QDoubleSpinBox>("spacingDoubleSpinBox")->setValue(0);
    // The value typed was 0; the box shows 1.0 because it is refreshed from the stored 0.01, not
    // left with the user's entry.
    EXPECT_DOUBLE_EQ(find<QDoubleSpinBox>("spacingDoubleSpinBox")->value(), 1.0);
    find<QSlider>("radiusHorizontalSlider")->setValue(60);
    // The tolerance allows for the spin box rounding to its number of decimals.
    EXPECT_NEAR(find<QDoubleSpinBox>("radiusDoubleSpinBox")->value(), 2.0 * paint->radius(), 0.05);
}

TEST_F(QCanvasBrushEditorWidgetTest, AStoredMaximumStabilisationShowsItsEntry) {
    // Setting a value on the preset directly does not tell the editor, so the refresh has to be
    // asked for.
    tools->paintBrush()->setStabilisation(100);
    editor->updateUI_toolsChanged();
    EXPECT_EQ(find<QComboBox>("stabilisationComboBox")->currentText(), QStringLiteral("Maximum"));
    // 33 belongs to no entry, so the combo box shows none. The last check matters most: showing a
    // preset must not write the nearest entry back into it.
    tools->paintBrush()->setStabilisation(33);
    editor->updateUI_toolsChanged();
    EXPECT_EQ(find<QComboBox>("stabilisationComboBox")->currentIndex(), -1);
    EXPECT_EQ(tools->paintBrush()->stabilisation(), 33);
}

TEST_F(QCanvasBrushEditorWidgetTest, EditsTheCurrentToolsPresetAndIsDisabledForOtherTools) {
    // Different opacities tell the two presets apart: 30 on show means the paint brush, 70 the
    // eraser. The slider edit then has to reach the eraser and leave the paint brush at 0.3.
    tools->paintBrush()->setOpacity(0.3f);
    tools->eraseBrush()->setOpacity(0.7f);
    editor->updateUI_toolsChanged();
    EXPECT_TRUE(editor->isEnabled());
    EXPECT_NEAR(find<QDoubleSpinBox>("opacityDoubleSpinBox")->value(), 30.0, 1e-4);

    tools->setCurrentTool(CanvasToolEraser);
    editor->updateUI_toolsChanged();
    EXPECT_NEAR(find<QDoubleSpinBox>("opacityDoubleSpinBox")->value(), 70.0, 1e-4);
    find<QSlider>("opacityHorizontalSlider")->setValue(50);
    EXPECT_FLOAT_EQ(tools->eraseBrush()->opacity(), 0.5f);
    EXPECT_FLOAT_EQ(tools->paintBrush()->opacity(), 0.3f);

    tools->setCurrentTool(CanvasToolFill);
    editor->updateUI_toolsChanged();
    EXPECT_FALSE(editor->isEnabled());
    // With such a tool there is no preset at all, so code that asks the editor for one has to
    // expect null.
    EXPECT_EQ(editor->brushPreset(), nullptr);
}

TEST_F(QCanvasBrushEditorWidgetTest, AnEditShowsOnTheCanvasToolsPage) {
    QCanvasToolsPaletteWidget toolsPalette(nullptr);
    // Registering the palette is what lets an edit made elsewhere reach it. No refresh is called
    // after the slider moves, so the page must follow from the edit alone.
    app->addPaletteWidget(&toolsPalette);
    toolsPalette.resize(300, 500);
    toolsPalette.show();
    toolsPalette.updateUI_toolsChanged();
    auto* pageFlow = child<QDoubleSpinBox>(toolsPalette.page(CanvasToolPaint), "flowDoubleSpinBox");
    ASSERT_NE(pageFlow, nullptr);
    find<QSlider>("flowHorizontalSlider")->setValue(37);
    EXPECT_NEAR(pageFlow->value(), 37.0, 1e-4);
}

TEST_F(QCanvasBrushEditorWidgetTest, TheStrokePreviewArrivesAtTheLabelsSize) {
    QElapsedTimer clock;
    clock.start();
    // A preview first waits to be started and then runs, so both states have to be over. qWait()
    // keeps the event loop turning, without which neither the start nor the finished image would
    // arrive. The limit of ten seconds ends the loop on a hang, and the assertion after it tells
    // that apart from success.
    while ((editor->previewPending() || editor->previewLabel()->busy()) && clock.elapsed() < 10000)
        QTest::qWait(5);
    ASSERT_FALSE(editor->previewLabel()->busy());
    const QPixmap shown = editor->previewLabel()->pixmap();
    const float ratio = QCustomApplication::devicePixelRatio(editor.get());
    // The pixmap is measured in device pixels, the label in logical ones: at ratio 2 a label 200
    // wide shows an image 400 wide.
    EXPECT_EQ(shown.width(), static_cast<int>(editor->previewLabel()->width() * ratio));
    // A black stroke on a transparent background: some pixel is opaque.
    const QImage image = shown.toImage().convertToFormat(QImage::Format_RGBA8888);
    bool inked = false;
    for (int y = 0; y < image.height() && !inked; ++y)
        for (int x = 0; x < image.width() && !inked; ++x)
            inked = qAlpha(image.pixel(x, y)) > 128;
    EXPECT_TRUE(inked);
}

// Shown in a palette window of the workspace, as its button shows it: the
// preview is drawn at the label's width and asks the layout for none of its
// own. A preview that widened the palette would start the next one, and the
// window would grow by the margins, preview after preview, up to the
// palette's widest.
TEST_F(QCanvasBrushEditorWidgetTest, APreviewShownInItsWindowLeavesTheWindowsWidthAlone) {
    editor->hide();
    app->addPaletteWidget(editor.get());
    QPaletteWindow* window = workspace->paletteShow(editor.get(), false);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    QElapsedTimer clock;
    clock.start();
    while ((editor->previewPending() || editor->previewLabel()->busy()) && clock.elapsed() < 10000)
        QTest::qWait(5);
    // Taken once the first preview is on show, so the comparison below sees only what a second
    // preview adds.
    const int width = window->width();
    // Another preview at the width the first one was drawn at.
    editor->updateUI();
    clock.restart();
    while ((editor->previewPending() || editor->previewLabel()->busy()) && clock.elapsed() < 10000)
        QTest::qWait(5);
    ASSERT_FALSE(editor->previewLabel()->busy());
    ASSERT_FALSE(editor->previewLabel()->pixmap().isNull());
    // Lets a layout change that the new image may have asked for take effect before the width is
    // read.
    QCoreApplication::processEvents();
    EXPECT_EQ(window->width(), width);
    // A window already grown to the widest before the first measurement would keep its width too,
    // so this rules that case out.
    EXPECT_LT(editor->width(), editor->maxSize().width());
    EXPECT_LE(editor->fittedMinSize().width(), editor->width());
    workspace->paletteHide(editor.get());
}

TEST_F(QCanvasBrushEditorWidgetTest, ASliderDragEndsOnThePreviewOfItsLastValue) {
    // Each step queues a job while earlier ones still run on the pool; only
    // the last one's image may be shown.
    QSlider* size = find<QSlider>("radiusHorizontalSlider");
    // Puts the handle at the left end, where the press at x = 2 can take hold of it.
    size->setValue(1);
    QTest::mousePress(size, Qt::LeftButton, {}, QPoint(2, size->height() / 2));
    for (int x = 2; x < size->width() - 2; x += 4)
        QTest::mouseMove(size, QPoint(x, size->height() / 2));
    QTest::mouseRelease(size, Qt::LeftButton, {}, QPoint(size->width() - 3, size->height() / 2));
    // Confirms that the drag moved the handle far along. If it had not, the comparison below would
    // match a thin stroke and prove nothing about late images.
    ASSERT_GT(size->value(), 60);
    EXPECT_FLOAT_EQ(tools->paintBrush()->radius(), brushRadiusFromSlider(size->value()));

    QElapsedTimer clock;
    clock.start();
    while ((editor->previewPending() || editor->previewLabel()->busy()) && clock.elapsed() < 10000)
        QTest::qWait(5);
    ASSERT_FALSE(editor->previewLabel()->busy());
    // The shown stroke is as thick as the last radius draws it, not a thin early one.
    auto expected = std::make_shared<SimpleImage>();
    const float ratio = QCustomApplication::devicePixelRatio(editor.get());
    // Draws the stroke again with the arguments the editor's preview is expected to use: a copy of
    // the brush, the label's size, the screen ratio, black, and the last flag set below ratio 1.5.
    // If the editor draws with other arguments, this call has to change with it, as the images are
    // compared byte for byte.
    BrushPreview::strokePreview(expected, std::make_shared<BrushPreset>(*tools->paintBrush(), false),
                                editor->previewLabel()->width(), editor->previewLabel()->height(), ratio,
                                G3D::Color3::black(), ratio < 1.5f);
    const QImage shown = editor->previewLabel()->pixmap().toImage().convertToFormat(QImage::Format_RGBA8888);
    // The sizes are asserted first because memcmp() reads as many bytes as the expected image has.
    // Four bytes per pixel leave no padding at the end of QImage's rows, so one comparison covers
    // the whole picture.
    ASSERT_EQ(shown.width(), expected->width);
    ASSERT_EQ(shown.height(), expected->height);
    EXPECT_EQ(std::memcmp(shown.constBits(), expected->data, size_t(expected->width) * expected->height * 4), 0);
}

TEST_F(QCanvasBrushEditorWidgetTest, AnActiveTipTextureGreysTheHardnessRows) {
    auto grey = std::make_shared<SimpleImage>(8, 8, 1);
    // 8 x 8 pixels of one channel make 64 bytes.
    std::memset(grey->data, 128, 64);
    const std::string uuid = app->brushTextures()->add(grey, "tip", true);
    // The preset takes the store's uuid along with the image, and a separate flag says whether the
    // texture is used.
    tools->paintBrush()->setSampleTexture(uuid, grey);
    tools->paintBrush()->setSampleTextureActive(true);
    editor->updateUI_toolsChanged();
    EXPECT_FALSE(find<QWidget>("hardnessWidget")->isEnabled());
    EXPECT_FALSE(find<QWidget>("hardnessJitterWidget")->isEnabled());
    EXPECT_TRUE(find<QWidget>("sampleTextureButtonsWidget")->isEnabled());

    // The texture is still there, only inactive: the hardness rows are greyed when there is a
    // texture and it is active, not by either alone.
    find<QCheckBox>("sampleTextureActiveCheckBox")->setChecked(false);
    EXPECT_TRUE(find<QWidget>("hardnessWidget")->isEnabled());

    // Made active again first, so that it is the clearing, not the check box, that frees the
    // hardness rows this time.
    find<QCheckBox>("sampleTextureActiveCheckBox")->setChecked(true);
    find<QToolButton>("sampleTextureClearToolButton")->click();
    EXPECT_EQ(tools->paintBrush()->sampleTexture(), nullptr);
    EXPECT_TRUE(find<QWidget>("hardnessWidget")->isEnabled());
    EXPECT_FALSE(find<QWidget>("sampleTextureButtonsWidget")->isEnabled());
}

TEST_F(QCanvasBrushEditorWidgetTest, ImportedPicturesBecomeGreyTextures) {
    // Opaque white left half, fully transparent white right half.
    QImage rgba(4, 2, QImage::Format_ARGB32);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            rgba.setPixel(x, y, x < 2 ? qRgba(255, 255, 255, 255) : qRgba(255, 255, 255, 0));
    const QString alphaPath = dir.filePath("alpha.png");
    ASSERT_TRUE(rgba.save(alphaPath));
    importTip(alphaPath);
    auto tip = tools->paintBrush()->sampleTexture();
    ASSERT_TRUE(tip);
    ASSERT_EQ(tip->width, 4);
    ASSERT_EQ(tip->height, 2);
    EXPECT_GT(tip->data[0], 240);
    EXPECT_EQ(tip->data[3], 0) << "transparent areas come in black";
    EXPECT_EQ(tip->data[7], 0);

    // A palette picture's indices are its grey levels, rows top first.
    QImage indexed(3, 2, QImage::Format_Indexed8);
    indexed.setColorCount(256);
    // The colours are chosen so that their brightness differs from the index. An import that went
    // through the colours would not give back the indices in the table below.
    for (int i = 0; i < 256; ++i)
        indexed.setColor(i, qRgb(255 - i, i, 0));
    const unsigned char levels[2][3] = {{5, 100, 250}, {17, 0, 42}};
    for (int y = 0; y < 2; ++y)
        std::memcpy(indexed.scanLine(y), levels[y], 3);
    const QString indexedPath = dir.filePath("indexed.png");
    ASSERT_TRUE(indexed.save(indexedPath));
    importTip(indexedPath);
    tip = tools->paintBrush()->sampleTexture();
    ASSERT_TRUE(tip);
    ASSERT_EQ(tip->width, 3);
    ASSERT_EQ(tip->height, 2);
    EXPECT_EQ(std::memcmp(tip->data, levels, 6), 0);
    const std::string firstUuid = tools->paintBrush()->sampleTextureUuid();
    std::string label;
    EXPECT_TRUE(app->brushTextures()->getLabel(firstUuid, label));
    // The label is the file's name without folder and extension.
    EXPECT_EQ(label, "indexed");

    // The same file for the eraser: one texture in the store.
    tools->setCurrentTool(CanvasToolEraser);
    editor->updateUI_toolsChanged();
    importTip(indexedPath);
    // The store recognises the same picture and hands back the uuid it already has, so two presets
    // can share one texture.
    EXPECT_EQ(tools->eraseBrush()->sampleTextureUuid(), firstUuid);
    EXPECT_TRUE(workspace->boxes.empty());
}

TEST_F(QCanvasBrushEditorWidgetTest, AThumbnailWithNoHeightShowsTextureError) {
    // The width is 500 times the height, so scaled to fit a thumbnail less than 500 pixels wide
    // the height falls below one pixel. The import itself succeeds at full size; only the
    // thumbnail label turns to text.
    QImage wide(1000, 2, QImage::Format_Grayscale8);
    wide.fill(200);
    const QString path = dir.filePath("wide.png");
    ASSERT_TRUE(wide.save(path));
    importTip(path);
    ASSERT_TRUE(tools->paintBrush()->sampleTexture());
    EXPECT_EQ(tools->paintBrush()->sampleTexture()->width, 1000);
    EXPECT_EQ(find<QLabel>("sampleTextureThumbnailLabel")->text(), QStringLiteral("Texture Error."));
}

TEST_F(QCanvasBrushEditorWidgetTest, AnUnreadableFileIsReportedAndKeepsTheOldTexture) {
    QImage grey(2, 2, QImage::Format_Grayscale8);
    grey.fill(90);
    const QString good = dir.filePath("good.png");
    ASSERT_TRUE(grey.save(good));
    importTip(good);
    const auto before = tools->paintBrush()->sampleTexture();
    ASSERT_TRUE(before);

    // The name ends in .png, so the refusal has to come from the bytes. The message names just the
    // file, without its folder.
    const QString text = dir.filePath("notes.png");
    QFile file(text);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a picture at all\n");
    file.close();
    importTip(text);
    ASSERT_EQ(workspace->boxes.size(), 1u);
    EXPECT_EQ(workspace->boxes[0].title, QStringLiteral("Error"));
    EXPECT_EQ(workspace->boxes[0].text, QStringLiteral("notes.png is not a PNG picture; it was not read."));
    // Compares the pointer, so even reading the old texture in again would be noticed.
    EXPECT_EQ(tools->paintBrush()->sampleTexture(), before);

    // A cancelled dialog changes nothing either.
    find<QToolButton>("sampleTextureImportToolButton")->click();
    // No answer was queued, which makes this click a cancelled dialog. The count staying at one
    // shows that cancelling is not reported as an error.
    EXPECT_EQ(tools->paintBrush()->sampleTexture(), before);
    EXPECT_EQ(workspace->boxes.size(), 1u);
}

TEST_F(QCanvasBrushEditorWidgetTest, APictureLargerThanTheLargestCanvasIsRefusedBeforeItIsDecoded) {
    const auto before = tools->paintBrush()->sampleTexture();
    // A one-bit picture of a few kilobytes that declares 67 million pixels.
    QImage huge(8193, 8192, QImage::Format_Mono);
    huge.fill(0);
    const QString path = dir.filePath("huge.png");
    ASSERT_TRUE(huge.save(path));
    importTip(path);
    ASSERT_EQ(workspace->boxes.size(), 1u);
    EXPECT_EQ(workspace->boxes[0].title, QStringLiteral("Error"));
    EXPECT_EQ(workspace->boxes[0].text, QStringLiteral("Image larger than 8192 x 8192 pixels: ") + path);
    EXPECT_EQ(tools->paintBrush()->sampleTexture(), before);
}

TEST_F(QCanvasBrushEditorWidgetTest, HostilePicturesAreRefusedWithTheirReasonOrImportedSmall) {
    // A nonzero width in a case means that the picture is to be imported at that width; zero means
    // that it is to be refused.
    for (const HostilePictures::Case& c : HostilePictures::cases()) {
        SCOPED_TRACE(c.file);
        const QString path = QString::fromStdString(HostilePictures::path(c.file));
        // The import's reading and conversion, in a child bounded to 256 MB
        // and two seconds of processor time.
        const BoundedChild::Outcome outcome = BoundedChild::run(256u << 20, 2, [&] {
            std::shared_ptr<SimpleImage> texture;
            return BrushTextureImage::readTexture(path.toStdString(), texture) == (c.width != 0) ? 0 : 1;
        });
        EXPECT_TRUE(outcome.exited) << "stopped by signal " << outcome.signal;
        EXPECT_EQ(outcome.code, 0);

        // Fetched anew for each case, because an imported picture replaces the texture that the
        // next refusal must leave in place.
        const auto before = tools->paintBrush()->sampleTexture();
        workspace->boxes.clear();
        importTip(path);
        if (c.width != 0) {
            EXPECT_TRUE(workspace->boxes.empty());
            ASSERT_TRUE(tools->paintBrush()->sampleTexture());
            EXPECT_EQ(tools->paintBrush()->sampleTexture()->width, int(c.width));
            continue;
        }
        ASSERT_EQ(workspace->boxes.size(), 1u);
        // A picture past a texture's size is said so (the float one passes
        // by name and bytes, and is too large); every other with its own line.
        unsigned long long width = 0, height = 0;
        // The sides are tested before the product, so the multiplication happens only with both at
        // 8192 or less and cannot overflow, whatever sizes the file declares.
        const bool larger = G3D::Image::declaredSize(path.toStdString(), width, height) &&
                            (width > 8192 || height > 8192 || width * height > BrushTextureImage::kMaxPixels);
        // Refused before the read at a texture's bound: the check's line;
        // else the reader's, which the layer bound's table gives.
        const std::string checked = G3D::Image::refusalWithin(path.toStdString(), BrushTextureImage::kMaxPixels);
        // The order follows the import's: the size message wins over the format check, and the
        // case's own message is expected only when neither applies. That one is searched for
        // within the text, while the first two must match in full.
        if (larger)
            EXPECT_EQ(workspace->boxes[0].text, QStringLiteral("Image larger than 8192 x 8192 pixels: ") + path);
        else if (!checked.empty())
            EXPECT_EQ(workspace->boxes[0].text, QString::fromStdString(checked));
        else
            EXPECT_TRUE(workspace->boxes[0].text.contains(QString::fromStdString(c.message)))
                << workspace->boxes[0].text.toStdString();
        EXPECT_EQ(tools->paintBrush()->sampleTexture(), before);
    }
}

TEST_F(QCanvasBrushEditorWidgetTest, ExportWritesTheTextureUpright) {
    QImage grey(3, 2, QImage::Format_Grayscale8);
    // The rows differ from each other and rise from left to right, so a picture written upside
    // down or mirrored would not match.
    const unsigned char rows[2][3] = {{10, 20, 30}, {200, 210, 220}};
    for (int y = 0; y < 2; ++y)
        std::memcpy(grey.scanLine(y), rows[y], 3);
    const QString in = dir.filePath("in.png");
    ASSERT_TRUE(grey.save(in));
    importTip(in);
    ASSERT_TRUE(tools->paintBrush()->sampleTexture());

    const QString out = dir.filePath("out.png");
    // The export asks for its target through the same queue of answers as the import.
    access->answers.push_back(out.toStdString());
    find<QToolButton>("sampleTextureExportToolButton")->click();
    EXPECT_TRUE(workspace->boxes.empty());

    // The file is read back by separate programs, so an error shared by this program's reading and
    // writing cannot cancel itself out. Both identify and convert have to be installed where the
    // tests run; if one cannot start, the wait returns false and the test fails.
    QProcess identify;
    identify.start(QStringLiteral("identify"), {QStringLiteral("-format"), QStringLiteral("%m %w %h"), out});
    ASSERT_TRUE(identify.waitForFinished(30000));
    EXPECT_EQ(identify.readAllStandardOutput().trimmed(), QByteArray("PNG 3 2"));
    QProcess convert;
    // Writes the bare grey bytes to standard output, top row first, which gives 3 x 2 = 6 bytes to
    // compare with the table.
    convert.start(QStringLiteral("convert"), {out, QStringLiteral("-depth"), QStringLiteral("8"), QStringLiteral("gray:-")});
    ASSERT_TRUE(convert.waitForFinished(30000));
    EXPECT_EQ(convert.readAllStandardOutput(), QByteArray(reinterpret_cast<const char*>(rows), 6));
}

TEST_F(QCanvasBrushEditorWidgetTest, AFailedExportWriteIsReportedAndLeavesNoFile) {
    QImage grey(2, 2, QImage::Format_Grayscale8);
    grey.fill(50);
    const QString in = dir.filePath("in.png");
    ASSERT_TRUE(grey.save(in));
    importTip(in);
    ASSERT_TRUE(tools->paintBrush()->sampleTexture());

    // A folder that cannot take a file, whoever runs the test: its name is a file's.
    const QString blocker = dir.filePath("blocker");
    QFile file(blocker);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    const QString out = blocker + "/out.png";
    access->answers.push_back(out.toStdString());
    find<QToolButton>("sampleTextureExportToolButton")->click();
    ASSERT_EQ(workspace->boxes.size(), 1u);
    EXPECT_TRUE(workspace->boxes[0].text.contains(out));
    EXPECT_FALSE(QFile::exists(out));
    // Hidden files are listed too, so a temporary file left behind by the failed write would be
    // counted.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2) << "only in.png and blocker";
}

TEST_F(QCanvasBrushEditorWidgetTest, DraggingThePreviewIntoTheLibraryKeepsTheBrushUnderANewUuid) {
    auto kept = std::make_shared<BrushPreset>("Kept");
    app->brushPresets()->append(kept);
    // The tool gets a copy of Kept, and only the copy's radius is changed. Radius 33 later
    // identifies the dropped brush as the edited one.
    tools->setPaintBrush(std::make_shared<BrushPreset>(*kept));
    tools->paintBrush()->setRadius(33.0f);
    editor->updateUI_toolsChanged();

    QBrushPresetsPaletteWidget presets(nullptr);
    app->addPaletteWidget(&presets);
    presets.resize(270, 570);
    presets.show();
    QBrushPresetsScrollArea* list = presets.list();

    int drags = 0;
    // Stands in for running the drag, which would wait for a real pointer. It plays the list's
    // side at once: enter, move, drop, with the preview label as source, since a payload without a
    // source is ignored. The move goes to 5 pixels above the list's lower edge, below the single
    // row, so the brush lands at the end of the root.
    QCanvasBrushPreviewWidget::setDragRunner([&](QDrag& drag) {
        ++drags;
        const auto entries = BrushesDragPayload::read(drag.mimeData(), editor->previewLabel());
        EXPECT_EQ(entries.count(BrushesDragPayload::kCurrentBrush), 1u);
        EXPECT_EQ(drag.hotSpot(), QPoint(5, 5));
        EXPECT_TRUE(list->dragEnterWith(drag.mimeData(), editor->previewLabel()));
        EXPECT_TRUE(list->dragMoveAt(drag.mimeData(), editor->previewLabel(), QPoint(30, list->height() - 5)));
        list->dropWith(drag.mimeData(), editor->previewLabel());
        return Qt::MoveAction;
    });
    QWidget* label = editor->previewLabel();
    const QPoint press = label->rect().center();
    QTest::mousePress(label, Qt::LeftButton, {}, press);
    // The distance is measured in a straight line: (6, 5) is about 7.8 pixels away and starts
    // nothing, while (7, 6) is about 9.2 and does.
    QTest::mouseMove(label, press + QPoint(6, 5));
    EXPECT_EQ(drags, 0) << "8 pixels or less is no drag";
    QTest::mouseMove(label, press + QPoint(7, 6));
    QTest::mouseRelease(label, Qt::LeftButton, {}, press + QPoint(7, 6));
    // Exactly one drag for the whole gesture; the release must not start a second.
    ASSERT_EQ(drags, 1);

    const auto& root = app->brushPresets()->rootFolder();
    ASSERT_EQ(root->sizeBrushPresetBase(), 2);
    std::shared_ptr<BrushPreset> added;
    // Picks the item that is not Kept, so the check does not depend on where the drop put it.
    for (int i = 0; i < 2; ++i)
        if (root->getBrushPresetBase(i) != kept)
            added = std::dynamic_pointer_cast<BrushPreset>(root->getBrushPresetBase(i));
    ASSERT_TRUE(added);
    EXPECT_NE(added->uuid(), kept->uuid());
    EXPECT_FLOAT_EQ(added->radius(), 33.0f);
    EXPECT_TRUE(app->brushPresets()->needSave());
    // Marking the library for saving is not enough: the drop must also be announced to the
    // workspace.
    EXPECT_NE(std::find(workspace->heard.begin(), workspace->heard.end(), "workspace project"), workspace->heard.end());
}

} // namespace

} // namespace QCanvasBrushEditorWidgetTestCases
