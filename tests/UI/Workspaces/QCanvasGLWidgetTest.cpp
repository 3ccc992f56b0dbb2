/*
 * Sends mouse, tablet, wheel, pinch and drag-and-drop events to the canvas view and checks what
 * they leave in the layers, the undo queue, the view settings and the message boxes. Most tests
 * share CanvasInput, whose setUpPanel() makes one panel with an empty layer, shows the view at
 * zoom one and chooses a red round brush; a test is skipped when the view cannot be shown. Canvas
 * points are turned into view points by a fixed offset, so the layer can be read at the very
 * coordinates the events were aimed at. The last tests leave input aside and look at which OpenGL
 * context is current after painting, at what is drawn around the page and at panel previews.
 */
#include "tests/UI/Workspaces/CanvasViewFixture.h"

#include "App/App/Application.h"
#include "App/App/Preferences/ApplicationPreferences.h"
#include "Commands/Command.h"
#include "Core/AssetEntry.h"
#include "Core/BrushPreset.h"
#include "Core/Panel.h"
#include "Core/SimpleImage.h"
#include "Core/Tile.h"
#include "UI/Workspaces/CanvasAssetsPayload.h"
#include "UI/Workspaces/QCanvasGLWidget.h"
#include "UI/Workspaces/QCanvasViewWidget.h"
#include "UI/Workspaces/WorkspaceGL.h"
#include "tests/Support/HostilePictures.h"
#include "tests/Support/HostilePsds.h"
#include "tests/UI/TestWorkspaceWidget.h"
#include "Viewport/CanvasGLSettings.h"
#include "Viewport/DrawGLCanvas.h"
#include "Viewport/GenerateGLCanvasTileTextures.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QMimeData>
#include <QNativeGestureEvent>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QPointingDevice>
#include <QTabletEvent>
#include <QTest>
#include <QUrl>

#include <cmath>
#include <map>

namespace QCanvasGLWidgetTestCases {

namespace {

using TileBytes = std::map<int, std::vector<uint8_t>>;

// Every non-empty tile of the layer, by key.
TileBytes tileBytes(const Layer& layer) {
    // The bytes are copied, so a snapshot stays as it was while undo and redo change the layer's
    // own tiles.
    TileBytes out;
    for (const auto& [key, tile] : layer.tiles()) {
        // Tiles that are null, flagged empty or without pixels are left out, so a layer whose
        // stroke was undone compares equal to one never painted, even if emptied tiles stay in its
        // map.
        if (!tile || tile->empty || !tile->pixels)
            continue;
        out[key].assign(tile->pixels, tile->pixels + Tile::kSize * Tile::kSize * 4);
    }
    return out;
}

int alphaAt(const Layer& layer, int x, int y) {
    // A null pointer counts as alpha 0, so a point where the layer holds no pixels reads as
    // transparent.
    const uint8_t* p = layer.getPixel(x, y);
    return p ? p[3] : 0;
}

// Spacing is small and opacity full, so a stroke leaves a solid band; the tests look for alpha
// above 200 on the path and 0 well outside the radius of 6.
std::shared_ptr<BrushPreset> roundPreset() {
    auto preset = std::make_shared<BrushPreset>("Round");
    preset->setRadius(6.0f);
    preset->setSpacing(0.1f);
    preset->setOpacity(1.0f);
    return preset;
}

// Fixture for input on a single panel. setUpPanel() has to be called first in each test, and the
// members hold nothing useful when it returns false.
class CanvasInput : public CanvasViewFixture {
protected:
    std::shared_ptr<Layer> layer;
    std::shared_ptr<Panel> panel;
    // Offset of the page's top left corner in the view. It holds for zoom one only, so viewPoint()
    // no longer names the same canvas pixel once a test has changed the zoom or the rotation.
    int dx = 0, dy = 0;

    // Returns false when the view cannot be shown, and the caller then skips with skipReason. The
    // panel is added before the view is shown, and the offset is measured only after that.
    bool setUpPanel() {
        layer = std::make_shared<Layer>("Ink", LayerType::Bitmap);
        panel = addPanel("P1", {layer});
        if (!showView())
            return false;
        viewAtZoomOne(dx, dy);
        CanvasToolsSettings& t = *application->canvasToolsSettings();
        t.setPaintBrush(roundPreset());
        // Paint and erase get equal brushes, so a test can change the tool and expect a stroke of
        // the same width.
        t.setEraseBrush(roundPreset());
        t.setCurrentToolColorRGB(G3D::Color3(1.0f, 0.0f, 0.0f));
        t.setCurrentTool(CanvasToolPaint);
        // One paint with the finished settings, before the first event is sent.
        gl->updateGL();
        return true;
    }
    QPoint viewPoint(int x, int y) const { return QPoint(x + dx, y + dy); }
};

} // namespace

// A press, sixteen moves and a release must give a single step. The layer's tiles are kept before
// the undo, so the redo can be compared with them byte by byte.
TEST_F(CanvasInput, MouseStrokeIsOneUndoStepAndRedoIsByteForByte) {
    if (!setUpPanel())
        GTEST_SKIP() << skipReason;
    QTest::mousePress(gl, Qt::LeftButton, {}, viewPoint(40, 100));
    for (int x = 50; x <= 200; x += 10)
        QTest::mouseMove(gl, viewPoint(x, 100));
    QTest::mouseRelease(gl, Qt::LeftButton, {}, viewPoint(200, 100));

    // Painted under the path, nothing far from it.
    for (int x : {40, 100, 150, 190})
        EXPECT_GT(alphaAt(*layer, x, 100), 200) << x;
    // Forty pixels below the path, far outside the brush's radius of 6.
    EXPECT_EQ(alphaAt(*layer, 100, 140), 0);
    EXPECT_EQ(layer->getPixel(120, 100)[0], 255);
    ASSERT_EQ(ws->undoQueue().size(), 1u);
    std::string label;
    ws->undoQueue().back()->label(label);
    EXPECT_EQ(label, "Paint Brush Stroke");
    EXPECT_TRUE(gl->brushUpdatePending()) << "the preview refresh waits a second";
    // The overlay is cleared once the stroke is in the layer.
    EXPECT_TRUE(tileBytes(*project->getDrawOverlayLayer(panel->uuid(), true)).empty());

    const TileBytes painted = tileBytes(*layer);
    ws->undoCommand();
    EXPECT_TRUE(tileBytes(*layer).empty());
    ws->redoCommand();
    EXPECT_EQ(tileBytes(*layer), painted);
}

// Three refused strokes run on the same layer one after another. As none may leave a step or a
// tile, nothing needs to be reset between them except the panel's changed flag.
TEST_F(CanvasInput, AStrokeOnALockedOrHiddenLayerIsNoStepAndChangesNothing) {
    if (!setUpPanel())
        GTEST_SKIP() << skipReason;
    const struct {
        const char* name;
        bool visible, editable;
        CanvasToolMode tool;
    } rows[] = {
        {"locked, brush", true, false, CanvasToolPaint},
        {"hidden, brush", false, true, CanvasToolPaint},
        {"locked, eraser", true, false, CanvasToolEraser},
    };
    for (const auto& row : rows) {
        layer->setVisible(row.visible);
        layer->setEditable(row.editable);
        application->canvasToolsSettings()->setCurrentTool(row.tool);
        // Cleared after the layer's flags are set, so the check below sees only what the stroke
        // did and not what setting up the row did.
        panel->setChangedSinceSave(false);
        QTest::mousePress(gl, Qt::LeftButton, {}, viewPoint(40, 100));
        for (int x = 50; x <= 120; x += 10)
            QTest::mouseMove(gl, viewPoint(x, 100));
        QTest::mouseRelease(gl, Qt::LeftButton, {}, viewPoint(120, 100));
        EXPECT_TRUE(ws->undoQueue().empty()) << row.name;
        EXPECT_FALSE(panel->changedSinceSave()) << row.name;
        EXPECT_TRUE(tileBytes(*layer).empty()) << row.name;
    }
}

TEST_F(CanvasInput, TabletStrokeWithPressurePaints) {
    if (!setUpPanel())
        GTEST_SKIP() << skipReason;
    // The device declares pressure among its capabilities, as a real pen does; the events below
    // are tied to it.
    QPointingDevice pen(QStringLiteral("pen"), 7, QInputDevice::DeviceType::Stylus, QPointingDevice::PointerType::Pen,
                        QInputDevice::Capability::Position | QInputDevice::Capability::Pressure, 1, 3);
    // A move carries no button of its own but still lists the left one as held, while press and
    // release name the button that changed. The view's notion of a held button is checked against
    // this after the press and after the release.
    auto send = [&](QEvent::Type type, QPointF at, qreal pressure, Qt::MouseButtons buttons) {
        QTabletEvent e(type, &pen, at, gl->mapToGlobal(at), pressure, 0, 0, 0, 0, 0, Qt::NoModifier,
                       type == QEvent::TabletMove ? Qt::NoButton : Qt::LeftButton, buttons);
        QCoreApplication::sendEvent(gl, &e);
    };
    send(QEvent::TabletPress, viewPoint(60, 60), 0.5, Qt::LeftButton);
    EXPECT_FLOAT_EQ(gl->input()->tabletPressure(), 0.5f);
    EXPECT_TRUE(gl->input()->mouseLeft());
    for (int y = 70; y <= 180; y += 10)
        send(QEvent::TabletMove, viewPoint(60, y), 0.5, Qt::LeftButton);
    // The release comes with pressure 0 and no buttons held, as when a pen leaves the surface. The
    // stroke painted at pressure 0.5 has to survive it.
    send(QEvent::TabletRelease, viewPoint(60, 180), 0.0, Qt::NoButton);

    EXPECT_GT(alphaAt(*layer, 60, 120), 0);
    EXPECT_EQ(alphaAt(*layer, 120, 120), 0);
    EXPECT_FALSE(gl->input()->mouseLeft());
    ASSERT_EQ(ws->undoQueue().size(), 1u);
    ws->undoCommand();
    EXPECT_EQ(alphaAt(*layer, 60, 120), 0);
}

// The paint tool stays selected throughout; only the stylus type says that the eraser end is in
// use, and that alone must turn the stroke into an erasing one.
TEST_F(CanvasInput, EraserEndOfThePenErasesWithThePaintTool) {
    if (!setUpPanel())
        GTEST_SKIP() << skipReason;
    auto full = filledLayer("Full", 0, 0, 256, 256, 0, 200, 0, 255);
    std::vector<std::shared_ptr<Layer>> layers = {full};
    Canvas* canvas = panel->canvas();
    // The layer is put into the group's child list directly, so the parent links and the canvas's
    // flat layer order are rebuilt before the layer is made current by its uuid.
    canvas->getRootLayerGroup()->children().push_front(full);
    Layer::updateParents(canvas->getRootLayerGroup());
    canvas->updateLayersOrderFromHierarchy();
    canvas->setCurrentLayer(full->uuid(), true);
    gl->setStylusType(QBaseGLWidget::StylusEraser);
    QTest::mousePress(gl, Qt::LeftButton, {}, viewPoint(100, 50));
    QTest::mouseMove(gl, viewPoint(100, 80));
    QTest::mouseRelease(gl, Qt::LeftButton, {}, viewPoint(100, 80));
    // The stroke runs from y 50 to y 80 at x 100, so y 65 is its middle. The other point lies far
    // from it and keeps full alpha.
    EXPECT_LT(alphaAt(*full, 100, 65), 30);
    EXPECT_EQ(alphaAt(*full, 30, 200), 255);
}

// Picks the same half-transparent pixel with and without the canvas background, then tries a pick
// where there is no colour to take.
TEST_F(CanvasInput, EyedropperPicksTheCompositeColour) {
    if (!setUpPanel())
        GTEST_SKIP() << skipReason;
    Canvas* canvas = panel->canvas();
    auto half = filledLayer("Half", 0, 0, 256, 256, 0, 0, 255, 128);
    canvas->getRootLayerGroup()->children().push_front(half);
    Layer::updateParents(canvas->getRootLayerGroup());
    canvas->updateLayersOrderFromHierarchy();
    CanvasToolsSettings& t = *application->canvasToolsSettings();
    t.setCurrentTool(CanvasToolEyedropper);
    t.setEyedropperAllVisibleLayers(true);
    uint8_t p[4];
    // The expected colours are worked out from the canvas's own composite, so the picker is
    // compared with what the canvas holds at that point.
    canvas->getPixel(30, 40, p);
    ASSERT_EQ(p[3], 128);
    const float a = 128.0f / 255.0f;
    // The pixel's own colour, or the pixel over the white canvas background.
    for (const bool overBackground : {false, true}) {
        t.setEyedropperCompositeBackgroundColor(overBackground);
        // The colour is set to grey before each click, so a click that picks nothing fails instead
        // of passing on the colour picked before.
        t.setCurrentToolColorRGB(G3D::Color3(0.3f, 0.3f, 0.3f));
        QTest::mouseClick(gl, Qt::LeftButton, {}, viewPoint(30, 40));
        const G3D::Color3 picked = t.currentToolColorRGB();
        const float c[3] = {float(p[0]), float(p[1]), float(p[2])};
        const float got[3] = {picked.r, picked.g, picked.b};
        for (int i = 0; i < 3; ++i) {
            // For blue at alpha 128 over white, red and green come out as 255 x (1 - 128/255) =
            // 127 and blue as 127 + 128 = 255. Without the background the pixel's 0, 0, 255 is
            // expected unchanged.
            const float expected = overBackground ? 255.0f * (1.0f - a) + c[i] * a : c[i];
            EXPECT_NEAR(got[i] * 255.0f, expected, 0.5f) << overBackground << " channel " << i;
        }
    }
    if (app) {
        // One notification for each of the two picks; setting the tool and the colour from the
        // test adds none.
        EXPECT_EQ(app->notificationCount("toolsChanged"), 2);
    }
    // The empty current layer without the background: nothing is picked.
    t.setEyedropperAllVisibleLayers(false);
    t.setEyedropperCompositeBackgroundColor(false);
    t.setCurrentToolColorRGB(G3D::Color3(0.3f, 0.3f, 0.3f));
    QTest::mouseClick(gl, Qt::LeftButton, {}, viewPoint(30, 40));
    // The grey set just before is still there, so an empty pixel does not turn the colour black.
    EXPECT_FLOAT_EQ(t.currentToolColorRGB().r, 0.3f);
}

TEST_F(CanvasInput, WheelZoomKeepsThePointUnderThePointer) {
    if (!setUpPanel())
        GTEST_SKIP() << skipReason;
    CanvasGLSettings& s = settings();
    const QPoint at = viewPoint(50, 70);
    for (int notches : {1, -1, 5}) {
        const float zoomBefore = s.zoom();
        // The canvas point under the pointer is worked out before and after the event.
        // viewportSpaceToCanvasSpace() changes its argument in place, so each conversion starts
        // from a fresh vector holding the view position.
        G3D::Vector2 before(float(at.x()), float(at.y()));
        s.viewportSpaceToCanvasSpace(256, 256, before);
        QWheelEvent wheel(QPointF(at), gl->mapToGlobal(QPointF(at)), QPoint(), QPoint(0, 120 * notches), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(gl, &wheel);
        EXPECT_NE(s.zoom(), zoomBefore) << notches;
        G3D::Vector2 after(float(at.x()), float(at.y()));
        s.viewportSpaceToCanvasSpace(256, 256, after);
        EXPECT_NEAR(after.x, before.x, 0.01f) << notches;
        EXPECT_NEAR(after.y, before.y, 0.01f) << notches;
    }
    // A notch is 120 angle units of 0.1% each, wheel-up zooming in; a
    // trackpad's pixel delta keeps 0.1% per pixel; the limits hold.
    const struct {
        float start;
        QPoint pixels, angle;
        float expected;
    } rows[] = {
        {1.0f, {}, {0, 120}, float(std::pow(0.999, -120.0))},
        {1.0f, {}, {0, -120}, float(std::pow(0.999, 120.0))},
        {0.7407f, {}, {0, 1200}, 0.7407f * float(std::pow(0.999, -1200.0))},
        {1.0f, {0, 10}, {0, 120}, 1.01f},
        {15.0f, {}, {0, 240}, 16.0f},
        {0.05f, {}, {0, -240}, 0.04f},
    };
    // In numbers, 0.999 to the power of -120 is about 1.127, so one notch up from 1 gives 1.127
    // and one notch down 0.887. A pixel delta of 10 gives 1.01 and takes precedence over the angle
    // sent with it. From 15, two notches would reach about 19.1 and are held at 16; from 0.05, two
    // notches down would reach about 0.039 and are held at 0.04.
    for (const auto& row : rows) {
        s.setZoom(row.start, true);
        QWheelEvent wheel(QPointF(at), gl->mapToGlobal(QPointF(at)), row.pixels, row.angle, Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(gl, &wheel);
        // The tolerance grows with the expected zoom, so small and large zooms are held to the
        // same relative accuracy.
        EXPECT_NEAR(s.zoom(), row.expected, row.expected * 1e-4f) << row.start << " " << row.angle.y();
    }
}

// A touchpad pinch reaches the view as the window system's zoom and rotate
// steps: zoom steps multiply the zoom (held to 0.01 ... 8) while the pinch has
// turned less than 3 degrees; from 3 degrees on it rotates from the rotation
// it began with and leaves the zoom alone. Off with touch gestures off.
TEST_F(CanvasInput, TouchpadPinchZoomsAndRotatesTheView) {
    if (!setUpPanel())
        GTEST_SKIP() << skipReason;
    ApplicationPreferences& preferences = *application->preferences();
    // The preference belongs to the application and outlives this test, so its value is kept here
    // and put back at the end.
    const bool previous = preferences.touchGestures();
    CanvasGLSettings& s = settings();
    const QPointF at(viewPoint(50, 70));
    // Value is the change since the last step: a zoom step multiplies the zoom by 1 + value, and a
    // rotate step is in degrees.
    auto send = [&](Qt::NativeGestureType type, double value) {
        QNativeGestureEvent event(type, QPointingDevice::primaryPointingDevice(), 2, at, at, gl->mapToGlobal(at),
                                  value, QPointF());
        QCoreApplication::sendEvent(gl, &event);
    };

    preferences.setTouchGestures(false);
    s.setZoom(1.0f, true);
    send(Qt::BeginNativeGesture, 0);
    send(Qt::ZoomNativeGesture, 0.5);
    send(Qt::EndNativeGesture, 0);
    EXPECT_FLOAT_EQ(s.zoom(), 1.0f) << "touch gestures off";

    preferences.setTouchGestures(true);
    s.setRotation(0.25f);
    send(Qt::BeginNativeGesture, 0);
    send(Qt::ZoomNativeGesture, 0.5);
    EXPECT_FLOAT_EQ(s.zoom(), 1.5f);
    send(Qt::RotateNativeGesture, 2.0);
    send(Qt::ZoomNativeGesture, 1.0);
    // 1.5 x (1 + 1) = 3, since the 2 degrees turned so far are below the threshold.
    EXPECT_FLOAT_EQ(s.zoom(), 3.0f) << "2 degrees turned: still a zoom";
    EXPECT_FLOAT_EQ(s.rotation(), 0.25f);
    // The turn adds up over the pinch: 2 + 1.5 = 3.5 degrees passes the threshold, and all 3.5 are
    // then applied to the starting rotation, not only the part beyond 3.
    send(Qt::RotateNativeGesture, 1.5);
    EXPECT_NEAR(s.rotation(), 0.25f + 3.5f * 3.1415926535898f / 180.0f, 1e-5f);
    send(Qt::ZoomNativeGesture, 1.0);
    EXPECT_FLOAT_EQ(s.zoom(), 3.0f) << "a rotating pinch does not zoom";
    send(Qt::EndNativeGesture, 0);

    // The next pinch starts from the rotation of the moment; the zoom limit.
    const float rotation = s.rotation();
    send(Qt::BeginNativeGesture, 0);
    // A single step of -4 degrees passes the threshold at once, so the limit works on the size of
    // the turn whichever way it goes.
    send(Qt::RotateNativeGesture, -4.0);
    EXPECT_NEAR(s.rotation(), rotation - 4.0f * 3.1415926535898f / 180.0f, 1e-5f);
    send(Qt::EndNativeGesture, 0);
    send(Qt::BeginNativeGesture, 0);
    // The zoom is still 3 here. The first step makes it 6, the second would make it 12 and is held
    // at 8, and the last two must leave it there.
    for (int i = 0; i < 4; ++i)
        send(Qt::ZoomNativeGesture, 1.0);
    EXPECT_FLOAT_EQ(s.zoom(), 8.0f);
    send(Qt::EndNativeGesture, 0);
    preferences.setTouchGestures(previous);
}

TEST_F(CanvasInput, HostileAssetsPayloadIsRefusedWithoutACrash) {
    if (!setUpPanel())
        GTEST_SKIP() << skipReason;
    // Puts 0x80000000 at the front, least significant byte first: a 32-bit value that does not fit
    // a signed int.
    QByteArray hostile;
    for (int shift = 0; shift < 32; shift += 8)
        hostile.append(char((0x80000000u >> shift) & 0xff));
    // The length is given because the text has a zero byte inside it, at which a plain C string
    // would end.
    hostile.append("Image\0{trunc", 12);
    QMimeData data;
    data.setData(QString::fromLatin1(CanvasAssetsPayload::kMimeType), hostile);
    std::vector<std::string> uuids;
    int ignored = 0;
    // Even from this application the payload is refused whole.
    EXPECT_FALSE(QCanvasGLWidget::dropAssetUuids(&data, true, uuids, ignored));
    EXPECT_TRUE(uuids.empty());
    // A drag from outside never has its internal formats read.
    EXPECT_TRUE(QCanvasGLWidget::dropAssetUuids(&data, false, uuids, ignored));
    EXPECT_TRUE(uuids.empty());
    // The same payload now goes through the real drop event, which has to clear the highlight and
    // leave the canvas as setUpPanel() made it, with a layer count of 2.
    QDropEvent drop(QPointF(viewPoint(20, 20)), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(gl, &drop);
    EXPECT_FALSE(gl->dropHighlight());
    EXPECT_EQ(panel->canvas()->layerCount(), 2) << "nothing imported";
}

// The image is red with one blue pixel in its bottom right corner, so a flipped, mirrored or
// channel-swapped import shows up in the two pixels read back.
TEST_F(CanvasInput, DroppingAnImageFileMakesALayerNamedAfterTheFile) {
    if (!setUpPanel())
        GTEST_SKIP() << skipReason;
    QImage image(20, 10, QImage::Format_ARGB32);
    image.fill(QColor(255, 0, 0));
    image.setPixelColor(19, 9, QColor(0, 0, 255));
    const std::string path = (tempDir / "Dropped Frame.png").string();
    ASSERT_TRUE(image.save(QString::fromStdString(path)));
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString(path))});
    QDropEvent drop(QPointF(viewPoint(20, 20)), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(gl, &drop);
    Canvas* canvas = panel->canvas();
    ASSERT_EQ(canvas->layerCount(), 3);
    // The label is the file name without its extension, with the space kept.
    std::shared_ptr<Layer> dropped = canvas->getLayerViaLabel("Dropped Frame");
    ASSERT_TRUE(dropped);
    EXPECT_EQ(canvas->getCurrentLayerUuid(), dropped->uuid());
    // Centred on the 256 x 256 canvas, upright and in its own colours.
    const uint8_t* topLeft = dropped->getPixel(118, 123);
    // The 20 x 10 image starts at ((256 - 20) / 2, (256 - 10) / 2) = (118, 123), so its last pixel
    // is at (118 + 19, 123 + 9) = (137, 132). The drop position plays no part in it.
    const uint8_t* bottomRight = dropped->getPixel(137, 132);
    ASSERT_TRUE(topLeft && bottomRight);
    EXPECT_EQ((std::vector<int>{topLeft[0], topLeft[1], topLeft[2], topLeft[3]}), (std::vector<int>{255, 0, 0, 255}));
    EXPECT_EQ((std::vector<int>{bottomRight[0], bottomRight[1], bottomRight[2], bottomRight[3]}),
              (std::vector<int>{0, 0, 255, 255}));
}

TEST_F(CanvasInput, DropLayerCountIncludesEveryLayerOfALayeredFile) {
    // A PSD whose layer section declares 130 layers, and a flat image.
    const std::string psd = (tempDir / "many.psd").string();
    {
        QByteArray bytes("8BPS", 4);
        const char header[] = {0, 1, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0, 16, 0, 0, 0, 16, 0, 8, 0, 3};
        bytes.append(header, sizeof(header));
        bytes.append(QByteArray(4, '\0'));                                            // colour mode data
        bytes.append(QByteArray(4, '\0'));                                            // image resources
        // A PSD may store its layer count as a negative number, and its absolute value is then the
        // count. No layer records follow here, so 130 can only come from the declared number.
        const char layerSection[] = {0, 0, 0, 6, 0, 0, 0, 2, char(0xff), char(0x7e)}; // -130
        bytes.append(layerSection, sizeof(layerSection));
        // The file object ends with this block, which flushes and closes the file before the
        // counts below read it.
        QFile f(QString::fromStdString(psd));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    EXPECT_EQ(QCanvasGLWidget::dropLayerCount({}, {psd}), 130);
    // 130 + 1 + 1. The two flat images do not exist on disk, so a flat file counts as one layer by
    // its name alone.
    EXPECT_EQ(QCanvasGLWidget::dropLayerCount({}, {psd, "/a/b.png", "/a/c.png"}), 132);
    // The extension's case does not make a layered file flat.
    const std::string upper = (tempDir / "MANY.PSD").string();
    ASSERT_TRUE(QFile::copy(QString::fromStdString(psd), QString::fromStdString(upper)));
    EXPECT_EQ(QCanvasGLWidget::dropLayerCount({}, {upper}), 130);
    // An unreadable layered file counts as one layer; its import reports its own failure.
    EXPECT_EQ(QCanvasGLWidget::dropLayerCount({}, {(tempDir / "missing.psd").string()}), 1);
}

// These are static functions, tested without a view. The zoom clamp is tried above its range, on
// its lower limit and below it: 40 becomes 16, 0.04 stays and 0.001 becomes 0.04.
TEST(QCanvasGLWidget, DropExtensionsIgnoreCaseAndQuickMaskBehindDefaultsToFalse) {
    for (const char* ext : {"png", "psd", "tiff", "jpeg", "dds", "PNG", "Psd", "JPG"})
        EXPECT_TRUE(QCanvasGLWidget::isImageFileExtension(ext)) << ext;
    for (const char* ext : {"webp", "obj", "zqn", ""})
        EXPECT_FALSE(QCanvasGLWidget::isImageFileExtension(ext)) << ext;
    EXPECT_FALSE(QCanvasGLWidget::quickMaskCompositeBehind(nullptr));
    auto behind = std::make_shared<BrushPreset>("Behind");
    behind->setBehind(true);
    EXPECT_TRUE(QCanvasGLWidget::quickMaskCompositeBehind(behind));
    EXPECT_FLOAT_EQ(QCanvasGLWidget::clampWheelZoom(40.0f), 16.0f);
    EXPECT_FLOAT_EQ(QCanvasGLWidget::clampWheelZoom(0.04f), 0.04f);
    EXPECT_FLOAT_EQ(QCanvasGLWidget::clampWheelZoom(0.001f), 0.04f);
}

TEST_F(CanvasInput, ImageFilesAreAcceptedOnEntryByTheirExtensionInAnyCase) {
    if (!setUpPanel())
        GTEST_SKIP() << skipReason;
    struct Row {
        const char* name;
        bool accepted;
    };
    for (const Row& r : {Row{"ink.png", true}, Row{"ink.PNG", true}, Row{"notes.txt", false}}) {
        const std::string path = (tempDir / r.name).string();
        QFile f(QString::fromStdString(path));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The content is a single letter even for the files called PNG: entering the view is
        // decided by the name alone, and the content is looked at only on the drop.
        f.write("x");
        f.close();
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(QString::fromStdString(path))});
        QDragEnterEvent enter(viewPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(gl, &enter);
        EXPECT_EQ(gl->dropHighlight(), r.accepted) << r.name;
        // Leaving takes the highlight away again, so each row starts without one and a stale
        // highlight cannot pass for an accepted file.
        QDragLeaveEvent leave;
        QCoreApplication::sendEvent(gl, &leave);
        EXPECT_FALSE(gl->dropHighlight());
    }
}

TEST_F(CanvasInput, ShapeStrokesStampTheShapeOnReleaseAsOneStep) {
    if (!setUpPanel())
        GTEST_SKIP() << skipReason;
    const struct {
        const char* name;
        CanvasToolBrushMode mode;
        // One point that the shape's outline covers and one it must leave empty. For the rectangle
        // and the circle the empty point is their centre, which shows that they are drawn as
        // outlines and not filled.
        QPoint onShape, offShape;
    } rows[] = {
        {"line", CanvasToolBrushLine, {100, 100}, {100, 60}},
        {"rectangle", CanvasToolBrushRectangle, {60, 100}, {100, 100}},
        {"circle", CanvasToolBrushCircle, {140, 100}, {100, 100}},
    };
    CanvasToolsSettings& t = *application->canvasToolsSettings();
    // As the default presets do, size and flow follow the pen's pressure,
    // which is 0 once the button is up.
    std::shared_ptr<BrushPreset> pressured = roundPreset();
    // A shape stamped with the pressure read at release would therefore be faint or missing, and
    // the alpha check on the outline would fail.
    pressured->setRadiusDynamics(BrushDynamicsPressure);
    pressured->setFlowDynamics(BrushDynamicsPressure);
    t.setPaintBrush(pressured);
    for (const auto& row : rows) {
        t.setPaintBrushMode(row.mode);
        // A line from (60, 100) to (140, 100); the rectangle and circle span
        // the box from (60, 60) to (140, 140).
        const QPoint start = row.mode == CanvasToolBrushLine ? viewPoint(60, 100) : viewPoint(60, 60);
        // The drag box is 80 pixels wide and high, so the circle is centred on (100, 100) with
        // radius 40 and passes through (140, 100), while the rectangle's left edge passes through
        // (60, 100).
        const QPoint end = row.mode == CanvasToolBrushLine ? viewPoint(140, 100) : viewPoint(140, 140);
        QTest::mousePress(gl, Qt::LeftButton, {}, start);
        // Eight equal moves of 10 pixels along each axis used; the last one lands exactly on the
        // end point.
        for (int i = 1; i <= 8; ++i)
            QTest::mouseMove(gl, start + (end - start) * i / 8);
        // Nothing is in the layer before the release.
        EXPECT_TRUE(tileBytes(*layer).empty()) << row.name;
        QTest::mouseRelease(gl, Qt::LeftButton, {}, end);
        EXPECT_GT(alphaAt(*layer, row.onShape.x(), row.onShape.y()), 200) << row.name;
        EXPECT_EQ(alphaAt(*layer, row.offShape.x(), row.offShape.y()), 0) << row.name;
        ASSERT_EQ(ws->undoQueue().size(), 1u) << row.name;
        ws->undoCommand();
        EXPECT_TRUE(tileBytes(*layer).empty()) << row.name;
        // The undo has moved the step to the redo queue, so both queues are emptied and the next
        // row counts its steps from zero.
        ws->undoQueue().clear();
        ws->redoQueue().clear();
    }
}

TEST_F(CanvasInput, AShapeStrokeShowsItsOutlineWhileDragged) {
    if (!setUpPanel())
        GTEST_SKIP() << skipReason;
    application->canvasToolsSettings()->setPaintBrushMode(CanvasToolBrushLine);
    const int width = gl->width();
    // Gives the three colour bytes of one pixel without its alpha. The image holds four bytes per
    // pixel in rows as wide as the widget.
    auto pixel = [width](const std::vector<uint8_t>& image, QPoint p) {
        const size_t at = (size_t(p.y()) * size_t(width) + size_t(p.x())) * 4;
        return std::vector<uint8_t>(image.begin() + long(at), image.begin() + long(at) + 3);
    };
    // A frame from before the press is the reference, so the test needs no knowledge of the
    // outline's colour.
    const std::vector<uint8_t> before = paintAndRead();
    QTest::mousePress(gl, Qt::LeftButton, {}, viewPoint(60, 100));
    QTest::mouseMove(gl, viewPoint(100, 100));
    QTest::mouseMove(gl, viewPoint(140, 100));
    const std::vector<uint8_t> dragged = paintAndRead();
    int changedOnLine = 0;
    // Sixty points along the drag are compared, keeping clear of both ends. Only more than 20 need
    // to differ, so the outline does not have to change every pixel.
    for (int x = 70; x < 130; ++x)
        if (pixel(dragged, viewPoint(x, 100)) != pixel(before, viewPoint(x, 100)))
            ++changedOnLine;
    EXPECT_GT(changedOnLine, 20) << "the outline is drawn along the drag";
    // Thirty pixels below the line nothing may have changed, which rules out a change of the whole
    // frame.
    EXPECT_EQ(pixel(dragged, viewPoint(100, 130)), pixel(before, viewPoint(100, 130)));
    QTest::mouseRelease(gl, Qt::LeftButton, {}, viewPoint(140, 100));
    // After the release the outline is gone and the stroke is in the layer.
    EXPECT_GT(alphaAt(*layer, 100, 100), 200);
}

TEST_F(CanvasInput, ADropThatImportsNothingNamesEachFileAndRecordsNoStep) {
    if (!setUpPanel())
        GTEST_SKIP() << skipReason;
    // The test workspace keeps the message boxes it is asked to show in a list, so they can be
    // read here instead of waiting for an answer.
    auto* workspace = dynamic_cast<TestWorkspaceWidget*>(ws);
    ASSERT_NE(workspace, nullptr);
    const std::string notes = (tempDir / "notes.txt").string();
    const std::string fake = (tempDir / "fake.png").string();
    // Both files hold the same words. The first is refused for its extension, the second for its
    // content, so the two reasons can be told apart in the text.
    for (const std::string& path : {notes, fake}) {
        QFile file(QString::fromStdString(path));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("plain words, not pixels\n");
    }
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString(notes)), QUrl::fromLocalFile(QString::fromStdString(fake))});
    const int layersBefore = panel->canvas()->layerCount();
    workspace->boxes.clear();
    QDropEvent drop(QPointF(viewPoint(20, 20)), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(gl, &drop);
    EXPECT_TRUE(ws->undoQueue().empty());
    EXPECT_EQ(panel->canvas()->layerCount(), layersBefore);
    // Two refused files share one box; a box for each would stop the user once per file.
    ASSERT_EQ(workspace->boxes.size(), 1u);
    const QString& text = workspace->boxes[0].text;
    EXPECT_TRUE(text.contains("notes.txt: not an image file type.")) << text.toStdString();
    EXPECT_TRUE(text.contains("fake.png is not a PNG picture; it was not read.")) << text.toStdString();
}

// A FIFO named ".psd" and a 3 GiB sparse PSD dropped together: the FIFO is
// named in the drop's list at once (not waited on, by the layer count
// either), the sparse one becomes its one small layer in one step.
TEST_F(CanvasInput, ADroppedPipeNamedPsdIsRefusedAndASparseOneReadsSmall) {
    if (!setUpPanel())
        GTEST_SKIP() << skipReason;
    auto* workspace = dynamic_cast<TestWorkspaceWidget*>(ws);
    ASSERT_NE(workspace, nullptr);
    const std::string pipe = (tempDir / "pipe.psd").string();
    const std::string sparse = (tempDir / "sparse.psd").string();
    // Opening a FIFO for reading normally waits until something opens it for writing. Nothing does
    // so here, so code that opened it would hang the test rather than fail it.
    ASSERT_TRUE(HostilePsds::makeFifo(pipe));
    ASSERT_TRUE(HostilePsds::makeSparse(sparse));
    // One for the pipe, which cannot be read, and one for the sparse file's single layer.
    EXPECT_EQ(QCanvasGLWidget::dropLayerCount({}, {pipe, sparse}), 2);
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString(pipe)), QUrl::fromLocalFile(QString::fromStdString(sparse))});
    const int layersBefore = panel->canvas()->layerCount();
    workspace->boxes.clear();
    QDropEvent drop(QPointF(viewPoint(20, 20)), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(gl, &drop);
    EXPECT_EQ(ws->undoQueue().size(), 1u);
    ASSERT_EQ(panel->canvas()->layerCount(), layersBefore + 1);
    // This local hides the fixture's member of the same name: it is the layer made by the drop,
    // which has also become the current one.
    const std::shared_ptr<Layer> layer = panel->canvas()->getCurrentLayer();
    ASSERT_TRUE(layer);
    EXPECT_EQ(layer->label(), "Background");
    EXPECT_EQ(layer->boundingBox().width(), float(HostilePsds::kSparseSide));
    ASSERT_EQ(workspace->boxes.size(), 1u);
    const QString& text = workspace->boxes[0].text;
    EXPECT_TRUE(text.contains("pipe.psd is not a regular file; it was not read.")) << text.toStdString();
}

// The hostile pictures dropped together: each refused picture is named
// with its reason, the small ones become layers of one step.
TEST_F(CanvasInput, ADropOfHostilePicturesNamesTheRefusedAndImportsTheSmallOne) {
    if (!setUpPanel())
        GTEST_SKIP() << skipReason;
    auto* workspace = dynamic_cast<TestWorkspaceWidget*>(ws);
    ASSERT_NE(workspace, nullptr);
    QMimeData data;
    QList<QUrl> urls;
    int small = 0;
    for (const HostilePictures::Case& c : HostilePictures::cases()) {
        urls.append(QUrl::fromLocalFile(QString::fromStdString(HostilePictures::path(c.file))));
        // A case with a width is one expected to import, and a width of 0 marks a refused one, so
        // this counts the layers the drop has to add.
        small += c.width != 0 ? 1 : 0;
    }
    data.setUrls(urls);
    const int layersBefore = panel->canvas()->layerCount();
    workspace->boxes.clear();
    QDropEvent drop(QPointF(viewPoint(20, 20)), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(gl, &drop);
    // However many pictures are imported, the whole drop is undone as one step.
    EXPECT_EQ(ws->undoQueue().size(), 1u);
    EXPECT_EQ(panel->canvas()->layerCount(), layersBefore + small);
    ASSERT_EQ(workspace->boxes.size(), 1u);
    const QString& text = workspace->boxes[0].text;
    for (const char* line : {"picture-psd-named-png-thumbnail-243b.png is not a PNG picture; it was not read.",
                             "picture-ppm-named-png-83b.png is not a PNG picture; it was not read.",
                             "picture-j2k-65535-tiles-87b.j2k: not an image file type.",
                             // Refused by the decode itself, in the same list.
                             "16384 x 16384 pixels of 16 bytes each"})
        EXPECT_TRUE(text.contains(line)) << text.toStdString();
    EXPECT_FALSE(text.contains("exif")) << text.toStdString();
}

// Library assets dropped onto the canvas: a file of no picture format runs
// no command and a picture that fails to decode adds no layer; both are
// named in the drop's one list and no undo step is left.
TEST_F(CanvasInput, RefusedLibraryAssetsDroppedAreNamedAndLeaveNoStep) {
    if (!setUpPanel())
        GTEST_SKIP() << skipReason;
    auto* workspace = dynamic_cast<TestWorkspaceWidget*>(ws);
    ASSERT_NE(workspace, nullptr);
    const std::string words = (tempDir / "words.png").string();
    const std::string damaged = (tempDir / "damaged.png").string();
    {
        QFile file(QString::fromStdString(words));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("plain words, not pixels\n");
    }
    {
        // A sound header, then pixel data that are no zlib stream.
        QFile file(QString::fromStdString(damaged));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        QImage image(8, 8, QImage::Format_ARGB32);
        image.fill(Qt::red);
        QByteArray png;
        QBuffer buffer(&png);
        ASSERT_TRUE(buffer.open(QIODevice::WriteOnly) && image.save(&buffer, "PNG"));
        // The chunk's data start four bytes after its name, so the ten bytes overwritten below lie
        // inside the pixel data. The signature and the header before them stay as written, which
        // lets the file pass as a PNG and fail only in the decode.
        const qsizetype idat = png.indexOf("IDAT");
        ASSERT_GT(idat, 0);
        for (qsizetype i = idat + 4; i < idat + 14 && i < png.size(); ++i)
            png[i] = char(0x55);
        file.write(png);
    }
    std::vector<std::string> keys;
    for (const std::string& path : {words, damaged}) {
        auto entry = std::make_shared<AssetEntry>();
        entry->relativePath = path;
        entry->filePath = path;
        entry->type = AssetEntryTypeImage;
        // The number of keys so far serves as the index, which gives {asset-0} for the file of
        // words and {asset-1} for the damaged picture.
        const std::string key = "{asset-" + std::to_string(keys.size()) + "}";
        Application::current()->assets()[key] = entry;
        keys.push_back(key);
    }
    const int layersBefore = panel->canvas()->layerCount();
    struct Case {
        const char* what;
        std::vector<std::string> assets;
        std::vector<std::string> lines;
    };
    const std::vector<Case> cases = {
        {"no picture", {keys[0]}, {"words.png is not a PNG picture; it was not read."}},
        {"a damaged picture", {keys[1]}, {"The picture cannot be read: " + damaged}},
        {"both", keys, {"words.png is not a PNG picture; it was not read.", "The picture cannot be read: " + damaged}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<CanvasAssetsPayload::Entry> entries;
        for (const std::string& key : c.assets)
            entries.push_back({"Image", key});
        QMimeData data;
        data.setData(QString::fromLatin1(CanvasAssetsPayload::kMimeType), CanvasAssetsPayload::write(entries));
        workspace->boxes.clear();
        // The import is called directly, with the drop marked as coming from this application,
        // since the asset payload is not read otherwise. It returns true even though every asset
        // in it is refused.
        EXPECT_TRUE(gl->importDrop(&data, true, QPointF(viewPoint(20, 20))));
        EXPECT_TRUE(ws->undoQueue().empty());
        EXPECT_EQ(panel->canvas()->layerCount(), layersBefore);
        // The three texts of each box are joined, so a reason is found in whichever of them it
        // appears.
        QString text;
        for (const auto& box : workspace->boxes)
            text += box.text + "|" + box.informativeText + "|" + box.detailedText + "\n";
        EXPECT_EQ(workspace->boxes.size(), 1u) << text.toStdString();
        for (const std::string& line : c.lines)
            EXPECT_TRUE(text.contains(QString::fromStdString(line))) << line << "\n" << text.toStdString();
    }
    // The asset table belongs to the application and outlives the test, so the entries made here
    // are taken out again.
    for (const std::string& key : keys)
        Application::current()->assets().erase(key);
}

// Whatever context another part of the program has current (a preview
// renderer of its own, a dialog's probe) is current again after the canvas
// view paints and after the hub draws previews on the canvas context.
TEST_F(CanvasInput, TheCanvasRoadsPutBackAContextThatWasCurrentBefore) {
    if (!setUpPanel())
        GTEST_SKIP() << skipReason;
    QOffscreenSurface surface;
    // The surface takes the canvas context's format. The third context is created on its own,
    // without a share context being set.
    surface.setFormat(hub->canvasGLContext()->format());
    surface.create();
    QOpenGLContext third;
    ASSERT_TRUE(surface.isValid() && third.create());
    ASSERT_TRUE(third.makeCurrent(&surface));
    // Both the context and its surface are compared, since a context can be made current again on
    // a different surface.
    const auto thirdIsCurrent = [&] {
        return QOpenGLContext::currentContext() == &third && third.surface() == &surface;
    };

    const uint64_t frames = gl->paintedFrames();
    gl->updateGL();
    // The frame counter proves that a paint took place; without it the next check would also pass
    // if updateGL() had done nothing.
    EXPECT_GT(gl->paintedFrames(), frames);
    EXPECT_TRUE(thirdIsCurrent()) << "after the view's paint";

    const auto previews = hub->drawPanelPreviews({panel}, true);
    ASSERT_EQ(previews.size(), 1u);
    EXPECT_TRUE(previews[0]) << "the preview was drawn on the canvas context";
    EXPECT_TRUE(thirdIsCurrent()) << "after the hub's previews";

    {
        // The scope holds the canvas context until the end of this block, and its destruction is
        // what brings the third context back.
        std::unique_ptr<WorkspaceGLContextScope> scope;
        ASSERT_TRUE(hub->makeCanvasCurrent(scope));
        EXPECT_EQ(QOpenGLContext::currentContext(), hub->canvasGLContext());
        gl->updateGL(); // a paint nested in the hub's own use of the context
        // The nested paint has to return to the canvas context, which the hub is still using, and
        // not to the third one from outside the scope.
        EXPECT_EQ(QOpenGLContext::currentContext(), hub->canvasGLContext());
    }
    EXPECT_TRUE(thirdIsCurrent()) << "after a scope with a paint inside it";
    // Released before the context and its surface are destroyed at the end of the test.
    third.doneCurrent();
}

TEST_F(CanvasViewFixture, NothingOfTheLayersIsDrawnOutsideThePage) {
    // A page 200 high ends inside its second tile row; the layer's pixels
    // cover the page and go on to its left, as after a move.
    auto ink = std::make_shared<Layer>("Ink", LayerType::Bitmap);
    for (int y = 0; y < 200; ++y)
        for (int x = -40; x < 256; ++x) {
            // The layer starts without pixels and the result is written to without a null check,
            // so this form of the call has to create the storage that is missing.
            uint8_t* p = ink->getPixel(x, y, true, true);
            p[0] = 200, p[1] = 30, p[2] = 10, p[3] = 255;
        }
    // Worked out again by hand, because the pixels were written directly and not through a stroke.
    ink->generateBoundingBox();
    addPanel("P1", {ink}, 256, 200);
    if (!showView())
        GTEST_SKIP() << skipReason;
    int dx = 0, dy = 0;
    viewAtZoomOne(dx, dy);
    paintAndRead();
    // A command changes the tiles at the page's edges and makes the panel
    // preview at once, as a fill does: the preview composites the queued
    // tiles with the page colour around the page, and the view then shows
    // those tiles.
    hub->generateGLCanvasTileTextures()->addToQueue(std::unordered_set<int>{Tile::key(0, 1), Tile::key(-1, 0)});
    ASSERT_TRUE(hub->generatePanelPreview(project->currentPanel(), false));
    hub->canvasGLRenderer()->setNeedsRefresh();
    const std::vector<uint8_t> image = paintAndRead();
    const int width = gl->viewWidth();
    auto rgb = [&](int x, int y) {
        const size_t at = (size_t(y) * size_t(width) + size_t(x)) * 4;
        return std::vector<int>{image[at], image[at + 1], image[at + 2]};
    };
    // A pixel near the view's corner, outside the page, gives the surround's colour, so the test
    // needs no fixed value for it.
    const std::vector<int> surround = rgb(2, 2);
    EXPECT_EQ(rgb(dx + 100, dy + 100), (std::vector<int>{200, 30, 10})) << "inside the page";
    // The points below the page hold no ink, so page colour spilling out would show there; the
    // point at x -20 lies where the layer does have ink.
    for (const QPoint& outside : {QPoint(100, 205), QPoint(100, 240), QPoint(-20, 100)})
        EXPECT_EQ(rgb(dx + outside.x(), dy + outside.y()), surround) << outside.x() << "," << outside.y();
}

// Many panels previewed in one round store, each, the preview it gets when
// previewed alone.
TEST_F(CanvasViewFixture, PanelsPreviewedTogetherGetThePreviewsTheyGetAlone) {
    std::vector<std::shared_ptr<Panel>> panels;
    for (int i = 0; i < 4; ++i) {
        // Each panel gets its own area and colour: panel 0 fills 160 x 120 pixels from the top,
        // panel 3 is 100 wide and covers rows 30 to 119. A preview stored with the wrong panel
        // therefore differs in its bytes.
        auto ink = std::make_shared<Layer>("Ink", LayerType::Bitmap);
        for (int y = 10 * i; y < 120; ++y)
            for (int x = 0; x < 160 - 20 * i; ++x) {
                uint8_t* p = ink->getPixel(x, y, true, true);
                p[0] = uint8_t(60 * i), p[1] = uint8_t(200 - 40 * i), p[2] = 90, p[3] = 255;
            }
        ink->generateBoundingBox();
        panels.push_back(addPanel("P" + std::to_string(i), {ink}, 256, 200));
    }
    if (!showView())
        GTEST_SKIP() << skipReason;
    // Copies the stored bytes, so they outlive the image when it is replaced. A panel without a
    // preview gives an empty list, which the loop below refuses.
    auto bytesOf = [](const std::shared_ptr<Panel>& panel) {
        std::shared_ptr<SimpleImage> image = panel->previewImageCompressed();
        return image && image->data ? std::vector<uint8_t>(image->data, image->data + image->size)
                                    : std::vector<uint8_t>();
    };
    std::vector<std::vector<uint8_t>> alone;
    for (const auto& panel : panels) {
        ASSERT_TRUE(hub->generatePanelPreview(panel, false));
        alone.push_back(bytesOf(panel));
        // The stored preview is dropped, so the joint round has to make each one afresh and cannot
        // pass on what was left from the first round.
        panel->setPreviewImageCompressed(nullptr);
    }
    EXPECT_EQ(hub->generatePanelPreviews(panels, false), panels.size());
    for (size_t i = 0; i < panels.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_FALSE(alone[i].empty());
        EXPECT_EQ(bytesOf(panels[i]), alone[i]);
        // Neighbouring previews must differ, or the comparison above could not tell a mix-up
        // between panels.
        if (i > 0) {
            EXPECT_NE(alone[i], alone[i - 1]);
        }
    }
}

} // namespace QCanvasGLWidgetTestCases
