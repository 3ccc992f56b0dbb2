// The text tool's page in the running program, driven from outside as a
// user drives it: the text tool, a click on the canvas for a new text, typed
// text, a drag that selects it, 24 pt typed into the "Canvas Tools"
// palette's size field, save. The saved panel is then read back with the
// project's own loaders.

#include "AccessibleWidgets.h"
#include "QuarvelProcess.h"

#include "Core/Canvas.h"
#include "Core/Layer.h"
#include "Core/LayerText.h"
#include "Core/LayerTextStyleSheets.h"
#include "Core/Panel.h"
#include "Core/Project.h"
#include "Core/SimpleImage.h"

#include <QDir>
#include <QProcess>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

namespace TextToolProgramTestCases {

namespace {

const int kTimeoutMs = 60000;
const int kWidgetTimeoutMs = 15000;

// A project folder with one saved panel of one empty layer.
std::string makeProject(const QString& folder, const std::string& name) {
    QDir().mkpath(folder + "/Panels");
    const std::string file = (folder + "/").toStdString() + name + ".zqz";
    Project project(320, 180);
    project.setCurrentFilePath(file);
    auto panel = std::make_shared<Panel>("P1", 320, 180, nullptr);
    SimpleImage white(320, 180, 4);
    std::fill(white.data, white.data + size_t(320) * 180 * 4, static_cast<unsigned char>(255));
    panel->setPreviewImageCompressed(white.compressJPEG(90));
    std::string errors;
    EXPECT_TRUE(panel->saveAs(errors, "P1", (folder + "/Panels/P1.zqn").toStdString(), false)) << errors;
    project.panelPushBack(panel);
    EXPECT_TRUE(project.save(errors, false, false)) << errors;
    return file;
}

} // namespace

TEST(TextToolProgramTest, SelectedTextSetTo24PointsInThePaletteIsSaved) {
    SKIP_WITHOUT_PROGRAM();
    QString reason;
    if (!AccessibleWidgets::canRun(reason))
        GTEST_SKIP() << reason.toStdString();
    QuarvelProcess quarvel;
    const QString folder = quarvel.home() + "/Documents/Story";
    const std::string file = makeProject(folder, "Story");
    AccessibleWidgets widgets;
    ASSERT_TRUE(widgets.start(quarvel.environment(), reason)) << reason.toStdString();
    quarvel.start({QString::fromStdString(file)});
    const QString window = quarvel.waitForWindow("Story.zqz", kTimeoutMs);
    ASSERT_FALSE(window.isEmpty()) << quarvel.standardError().toStdString();
    const auto logged = [&](const QString& line, int count) {
        return quarvel.pollUntil([&] { return quarvel.standardError().count(line) >= count; }, kTimeoutMs);
    };
    ASSERT_TRUE(logged("QWorkspaceWidget::openProject DONE!", 1)) << quarvel.standardError().toStdString();

    // The text tool, and a click on the canvas: a new text, wholly selected,
    // which typing replaces.
    quarvel.pressKey(window, "t");
    const QPoint centre = quarvel.windowGeometry(window).center();
    quarvel.click(centre);
    ASSERT_TRUE(logged("Run Command: \"New Layer Text\"", 1)) << quarvel.standardError().toStdString();
    const qsizetype keysBefore = quarvel.standardError().count("QCanvasGLWidget::keyPressEvent");
    for (const char* key : {"H", "e", "l", "l", "o"})
        quarvel.pressKey(key);
    ASSERT_TRUE(logged("QCanvasGLWidget::keyPressEvent", int(keysBefore) + 5)) << quarvel.standardError().toStdString();

    // A click on the text puts the cursor there and refreshes the palette's
    // text page. The new text's font is the tool's default, Arial, which the
    // font database lists under no family of that name here: fontconfig
    // draws it with Liberation Sans, so the page shows that face and no box
    // calls the font missing (a box would hold the refresh before its log
    // line). The text stands above its anchor, where the canvas was clicked.
    const QPoint onText = centre - QPoint(0, 12);
    const qsizetype familiesBefore = quarvel.standardError().count("Family: ");
    quarvel.click(onText);
    ASSERT_TRUE(logged("Family: ", int(familiesBefore) + 1)) << quarvel.standardError().toStdString();
    EXPECT_TRUE(quarvel.standardError().contains("Family: Arial -> Liberation Sans"))
        << quarvel.standardError().toStdString();
    EXPECT_TRUE(quarvel.visibleWindows("Missing Fonts").isEmpty());
    // A drag across the text from the left edge of its first letter, found
    // on the screen, to beyond its end selects all of it. The screen is read
    // once two frames were drawn after the click: an earlier frame may still
    // show an older text, whose first letter stands elsewhere (the text is
    // centred on its anchor), and a drag from there would select part of
    // the text or make a new one. The caret's blink draws a frame every
    // half second.
    const QString paint = "QCanvasGLWidget::paintGL ";
    const qsizetype paints = quarvel.standardError().count(paint);
    ASSERT_TRUE(logged(paint, int(paints) + 2)) << quarvel.standardError().toStdString();
    const int from = centre.x() - 300;
    const QList<quint32> row = quarvel.screenRow(from, onText.y(), 600);
    const auto dark = [](quint32 c) { return (c >> 16 & 0xff) < 80 && (c >> 8 & 0xff) < 80 && (c & 0xff) < 80; };
    const auto first = std::find_if(row.begin(), row.end(), dark);
    ASSERT_NE(first, row.end()) << "no text on the screen";
    const int left = from + int(first - row.begin());
    const qsizetype refreshes = quarvel.standardError().count("Family: ");
    quarvel.drag({QPoint(left + 2, onText.y()), QPoint(left + 100, onText.y()), QPoint(centre.x() + 280, onText.y())});
    ASSERT_TRUE(logged("Family: ", int(refreshes) + 1)) << "the page shows the selection";

    // The palette's size field, found beside its label as a screen reader finds it.
    QRect size;
    quarvel.pollUntil(
        [&] {
            const QList<AccessibleWidget> showing = widgets.showing(quarvel.pid());
            const int label = findWidget(
                showing, [](const AccessibleWidget& w) { return w.role == "label" && w.name == "Size:"; });
            const int field = label < 0 ? -1
                                        : findWidget(
                                              showing,
                                              [](const AccessibleWidget& w) {
                                                  return w.role == "text" || w.role == "combo box";
                                              },
                                              label);
            if (field >= 0)
                size = showing[field].extents;
            return !size.isEmpty();
        },
        kWidgetTimeoutMs);
    ASSERT_FALSE(size.isEmpty()) << "no size field\n"
                                 << describeWidgets(widgets.showing(quarvel.pid())).toStdString();
    // Into the field's text, then replace it with 24 and confirm. The keys
    // go to the main window once it has the keyboard: the click moves the
    // keyboard there from the canvas view's own window only when the
    // program has taken it, and keys sent before that would go to the text.
    quarvel.click(QPoint(size.left() + 12, size.center().y()));
    for (const char* key : {"ctrl+a", "2", "4", "Return"})
        quarvel.pressKey(window, key);

    // Saving completes the text tool, which records the edit as one step.
    quarvel.pressKey(window, "ctrl+s");
    ASSERT_TRUE(logged("Run Command: \"Text Edit\"", 1)) << quarvel.standardError().toStdString();
    ASSERT_TRUE(logged("QSaveAllProgressBarThread::exec", 1)) << quarvel.standardError().toStdString();
    if (const QString shots = qEnvironmentVariable("QUARVEL_ROAD_SCREENSHOTS"); !shots.isEmpty())
        QProcess::execute("import", {"-window", "root", shots + "/text-tool-24pt.png"});
    ASSERT_TRUE(quarvel.requestClose(window));
    ASSERT_TRUE(quarvel.waitForExit(kTimeoutMs)) << quarvel.standardError().toStdString();
    EXPECT_EQ(quarvel.exitCode(), 0);

    Project project(320, 180);
    project.setCurrentFilePath(file);
    std::string errors;
    ASSERT_TRUE(project.load(errors, nullptr)) << errors;
    ASSERT_EQ(project.panelCount(), 1u);
    std::shared_ptr<Panel> panel = project.panel(0);
    ASSERT_TRUE(panel && panel->loadCanvas(errors)) << errors;
    std::shared_ptr<LayerText> text;
    for (int i = 0; i < panel->canvas()->layerCount(); ++i) {
        std::shared_ptr<Layer> layer = panel->canvas()->getLayer(i);
        if (layer && layer->type() == LayerType::Text)
            text = layer->layerText();
    }
    ASSERT_TRUE(text) << "no text layer was saved";
    EXPECT_EQ(text->text().substr(0, 5), "Hello");
    ASSERT_FALSE(text->characterStyleSheets().empty());
    for (const auto& sheet : text->characterStyleSheets()) {
        ASSERT_TRUE(sheet);
        EXPECT_EQ(sheet->fontSize(), 24.0f);
    }
}

} // namespace TextToolProgramTestCases
