// File > Import: each entry asks in its remembered folder, brings the chosen
// files into the open project and reports what went wrong; a cancelled
// dialog changes nothing.

#include "UI/Workspaces/QWorkspaceFileMenu.h"

#include "../PanelProjectFixture.h"
#include "../TestFileAccessUtils.h"
#include "MenuUsageCapture.h"
#include "tests/Support/HostilePsds.h"
#include "Base/FileSystem.h"
#include "Commands/Command.h"
#include "Core/Canvas.h"
#include "Core/Clip.h"
#include "Core/ClipData.h"
#include "Core/Layer.h"
#include "Core/Panel.h"
#include "Core/Stage.h"
#include "Core/ProjectSettings.h"
#include "Core/Track.h"
#include "UI/Palettes/QPanelTimelineArea.h"
#include "UI/Palettes/QPanelTimelinePaletteWidget.h"
#include "UI/QFileAccessUtils.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <sys/stat.h>
#include <unistd.h>

namespace QWorkspaceFileMenuImportsTestCases {

namespace {

// Each test queues the answers the file dialogs are to give, triggers a menu entry and then checks
// the project, the undo queue, the recorded message boxes and the remembered folders. The real
// file access of the application is replaced for the length of one test, so no dialog ever waits
// for a person.
class QWorkspaceFileMenuImportsTest : public PanelProjectFixture {
protected:
    void SetUp() override
    {
        PanelProjectFixture::SetUp();
        // Folders remembered by an earlier test would change where the next dialog starts, so the
        // whole group is dropped before each test.
        QSettings().remove("UI/FileDialogPaths");
        // Only whether there was an access object is kept, not the object itself; TearDown builds
        // a new one, or puts back null, from this flag. It has to be read before the next line
        // replaces the object.
        hadAccess = g_customApplication->fileAccess() != nullptr;
        g_customApplication->setFileAccess(access);
    }
    void TearDown() override
    {
        // The application's own access object holds no state: a fresh one
        // stands for it again.
        g_customApplication->setFileAccess(hadAccess ? std::make_shared<QFileAccessUtils>() : nullptr);
        // The base fixture is taken down last, the reverse of SetUp, after the application has let
        // go of the scripted access.
        PanelProjectFixture::TearDown();
    }
    // Gives a std::string because the answer queues take that type; the project and settings
    // checks use folder.path() directly as a QString.
    std::string path(const QString& name) const { return (folder.path() + "/" + name).toStdString(); }
    // Runs ImageMagick to make real picture files. A program that cannot be started, a run of more
    // than 60 seconds and an exit code other than 0 all give false, so callers assert on it and a
    // missing tool shows up as a failed setup, not as a failed import.
    static bool convert(const QStringList& arguments)
    {
        QProcess process;
        process.start("convert", arguments);
        return process.waitForFinished(60000) && process.exitCode() == 0;
    }
    // The file choosers shown, leaving out the folder-access checks.
    std::vector<TestFileAccessUtils::Request> dialogs() const
    {
        // Counts and indices in the tests refer to this filtered list: dialogs()[1] is the second
        // chooser shown, however many folder checks came between.
        std::vector<TestFileAccessUtils::Request> out;
        for (const auto& request : access->requests)
            if (request.kind != "allowFolder")
                out.push_back(request);
        return out;
    }
    // The box texts joined, for finding a line in any of them.
    std::string boxTexts() const
    {
        // Title, text, informative text and detailed text are joined by bars, one line for each
        // box, so a test can look for a message without depending on which part of the box carries
        // it.
        std::string all;
        for (const auto& box : boxes)
            all += (box.title + "|" + box.text + "|" + box.informativeText + "|" + box.detailedText + "\n")
                       .toStdString();
        return all;
    }

    // Shared with the application, which holds it from SetUp to TearDown, while the test keeps its
    // own hold to queue answers and read requests. Single-file dialogs draw from answers and
    // multi-file ones from listAnswers; with nothing queued a dialog counts as cancelled.
    std::shared_ptr<TestFileAccessUtils> access = std::make_shared<TestFileAccessUtils>();
    bool hadAccess = false;
    // Built together with the fixture, before SetUp swaps the file access. The tests therefore
    // count on the menu using the access that is installed when an entry is triggered.
    QWorkspaceFileMenu menu{nullptr, &workspace};
};

} // namespace

TEST_F(QWorkspaceFileMenuImportsTest, CancelledDialogsChangeNothing)
{
    makeProject(2);
    const std::vector<std::string> before = order();
    const size_t undoSteps = workspace.undoQueue().size();
    // No answer has been queued, so every one of the four choosers comes back cancelled. The order
    // of this list fixes the indices used below: 0 is the project file, 1 the panel files, 2 the
    // images as panels, 3 the image as a layer.
    for (QAction* entry : {menu.importProjectPanelsAction(), menu.importPanelsAction(),
                           menu.importImagesAsPanelsAction(), menu.importImageAsLayerAction()})
        entry->trigger();
    ASSERT_EQ(dialogs().size(), 4u);
    EXPECT_EQ(order(), before);
    EXPECT_EQ(workspace.undoQueue().size(), undoSteps);
    EXPECT_TRUE(boxes.empty());
    // A cancelled dialog must not store a folder either, or the next one would start somewhere the
    // user never chose.
    EXPECT_TRUE(QSettings().value("UI/FileDialogPaths/importPanel").isNull());
    // Each asks in the documents folder, under its own title.
    EXPECT_EQ(dialogs()[1].message, "Open Panel Files:");
    EXPECT_EQ(dialogs()[2].message, "Open Image Files:");
    EXPECT_EQ(dialogs()[1].startPath, g_customApplication->defaultDocumentFilePath().toStdString());
}

TEST_F(QWorkspaceFileMenuImportsTest, AMergedPanelTakesTheFirstFreeSuffixAndTheRenameIsReported)
{
    // Both "P10" and "P10_1" are taken in the open project, so an incoming "P10" has to pass over
    // the first suffix and become "P10_2". With only "P10" taken, a fixed "_1" would pass as well.
    makeProject(2);
    manager()->renamePanel(uuid(0), "P10", true);
    manager()->renamePanel(uuid(1), "P10_1", true);
    // Another project on disk holding one panel "P10".
    const QString otherFolder = folder.path() + "/Other";
    Project other(32, 16);
    other.setCurrentFilePath((otherFolder + "/Other.zqz").toStdString());
    // The panel folder is derived from the project's file path, so that path is set first, and the
    // folder must exist before the panel is saved into it.
    ASSERT_TRUE(QDir().mkpath(otherFolder + "/" + QString::fromStdString(other.panelFilePath())));
    auto panel = std::make_shared<Panel>("P10", 32, 16, other.defaults());
    panel->setCurrentFilePath(
        (otherFolder + "/" + QString::fromStdString(other.panelFilePath()) + "/P10.zqn").toStdString());
    std::string errors;
    ASSERT_TRUE(panel->save(errors, false)) << errors;
    other.panels().push_back(panel);
    // The panel was pushed straight into the list, so the changed flag is set by hand before the
    // project is written.
    other.setChangedSinceSave(true);
    ASSERT_TRUE(other.save(errors, false, false)) << errors;

    // The import reads the other project from its file; the object in memory only serves to make
    // that file and to supply its path.
    access->answers.push_back(other.currentFilePath());
    menu.importProjectPanelsAction()->trigger();
    ASSERT_EQ(project()->panelCount(), 3u);
    EXPECT_EQ(names(), (std::vector<std::string>{"P10", "P10_1", "P10_2"}));
    // Index 2 is the merged panel, behind the two that were there: importing also makes it the
    // current one.
    EXPECT_EQ(project()->currentPanel(), project()->panel(size_t(2)));
    EXPECT_NE(boxTexts().find("Imported Panel \"P10\" has been renamed \"P10_2\"."), std::string::npos)
        << boxTexts();
    EXPECT_NE(boxTexts().find("The Following issues occurred during Importing:"), std::string::npos);
    EXPECT_EQ(QSettings().value("UI/FileDialogPaths/importProjectPanel").toString(), otherFolder + "/");
    ASSERT_EQ(dialogs().size(), 1u);
    EXPECT_EQ(dialogs()[0].message, "Import Project File:");
}

// The merged panels follow the open project's on the panel track, each as
// long as the project's timing makes it: a click with the move tool near
// either end of a cell selects that panel, and past the last cell nothing.
// A merged panel keeps the duration its own project gave it; one without
// takes the open project's default (twice its frame rate), not the other's.
TEST_F(QWorkspaceFileMenuImportsTest, MergedPanelsStandOnThePanelTrackWithTheirDurations)
{
    makeProject(2);
    std::shared_ptr<ProjectSettings> settings = project()->settings();
    settings->setPlaybackType(ProjectPlaybackTypeCustom);
    // The rate decides the expected length of a panel that has no duration of its own: twice 24
    // gives the 48 frames expected of M2 below.
    settings->setFramesPerSecond(24);
    settings->setCustomTimingPanelDuration(uuid(0), 20);
    settings->setCustomTimingPanelDuration(uuid(1), 30);
    // The list of durations is worked out again after the single values are set, so that the track
    // starts from 20 and 30 frames.
    settings->updateTimingPanelDurationsList();
    const QString otherFolder = folder.path() + "/Other";
    Project other(32, 16);
    other.setCurrentFilePath((otherFolder + "/Other.zqz").toStdString());
    ASSERT_TRUE(QDir().mkpath(otherFolder + "/" + QString::fromStdString(other.panelFilePath())));
    for (const char* name : {"M1", "M2"}) {
        auto panel = std::make_shared<Panel>(name, 32, 16, other.defaults());
        panel->setCurrentFilePath((otherFolder + "/" + QString::fromStdString(other.panelFilePath()) + "/" + name +
                                   ".zqn")
                                      .toStdString());
        std::string errors;
        ASSERT_TRUE(panel->save(errors, false)) << errors;
        other.panels().push_back(panel);
    }
    other.settings()->setPlaybackType(ProjectPlaybackTypeCustom);
    // The 7 is there to be ignored. Only M1 gets a duration of its own, 12; if M2 came out 7
    // frames long, the other project's default would have leaked into the open one.
    other.settings()->setCustomTimingDefaultDuration(7);
    other.settings()->setCustomTimingPanelDuration(other.panel(size_t(0))->uuid(), 12);
    other.setChangedSinceSave(true);
    std::string errors;
    ASSERT_TRUE(other.save(errors, false, false)) << errors;

    // The palette's own zoom and sizes as a first start has them.
    QSettings stored;
    // Stored palette state sits one level down, under each child group of "UI". It has to go
    // before the palette is constructed, since the click positions below hold for one zoom and
    // scroll only.
    stored.beginGroup("UI");
    for (const QString& ui : stored.childGroups())
        stored.remove(ui + "/Panel Timeline");
    stored.endGroup();
    QPanelTimelinePaletteWidget palette;
    palette.resize(1100, 420);
    palette.show();
    // The window must really be on screen before clicks and repaints mean anything.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&palette));
    palette.updateUI();
    QTest::mouseClick(palette.findChild<QToolButton*>("timelineToolButton"), Qt::LeftButton);
    QPanelTimelineArea* view = palette.timeline();
    ASSERT_TRUE(view->isVisible());
    palette.setTimelineTool(int(PanelTimelineToolCursor));

    // The palette is already open when the import runs, so the track has to take up the new panels
    // by itself; the test does not call updateUI again.
    access->answers.push_back(other.currentFilePath());
    menu.importProjectPanelsAction()->trigger();
    ASSERT_EQ(project()->panelCount(), 4u);
    // Appended after the project's own panels.
    const std::vector<std::string> order = names();
    EXPECT_EQ(std::vector<std::string>(order.begin() + 2, order.end()), (std::vector<std::string>{"M1", "M2"}));
    view->repaint();
    // Zoom 2 at the start of the track: x = 110 + 2 x frame, the track's
    // middle at y = 60.
    ASSERT_EQ(view->pixelsPerFrame(), 2.0f);
    ASSERT_EQ(view->scrollX, 10);
    // Clicks at a frame and returns the uuid of the panel that is current afterwards. Frame 21,
    // for instance, is clicked at x = 110 + 42 = 152. Both events go through sendEvent, so they
    // are handled before the uuid is read.
    const auto clickAt = [&](int frame) {
        const QPoint at(110 + 2 * frame, 60);
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            // On the release the button is still named as the cause, but the set of held buttons
            // is empty, as Qt reports it for a real mouse.
            QMouseEvent event(type, QPointF(at), QPointF(view->mapToGlobal(at)), Qt::LeftButton,
                              type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            QCoreApplication::sendEvent(view, &event);
        }
        return project()->currentPanelUuid();
    };
    // Laid end to end these give cells from frame 0 to 20, 20 to 50, 50 to 62 and 62 to 110.
    const int durations[] = {20, 30, 12, 48};
    int start = 0;
    for (size_t i = 0; i < project()->panelCount(); ++i) {
        SCOPED_TRACE(order[i]);
        const int frames = durations[i];
        // One frame inside each end is tried. For the second panel that is frames 21 and 49, so a
        // cell that starts late or ends early by more than a frame makes a click miss it.
        EXPECT_EQ(clickAt(start + 1), uuid(i));
        EXPECT_EQ(clickAt(start + frames - 1), uuid(i));
        start += frames;
    }
    // The sum is now 110, so this clicks frame 115. The last panel is still current from the loop,
    // and a click on the empty track must leave it so.
    EXPECT_EQ(clickAt(start + 5), uuid(3)) << "a cell past the project's last panel";
    palette.hide();
}

TEST_F(QWorkspaceFileMenuImportsTest, ADamagedProjectFileIsReportedAndTheOpenProjectIsUntouched)
{
    makeProject(2);
    const std::vector<std::string> before = order();
    QFile broken(folder.path() + "/Broken.zqz");
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("not a project at all");
    broken.close();
    access->answers.push_back(path("Broken.zqz"));
    menu.importProjectPanelsAction()->trigger();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, "Error");
    EXPECT_TRUE(boxes[0].text.startsWith("Project failed to load:\n  ")) << boxes[0].text.toStdString();
    // The text must be longer than its fixed beginning, which means that some reason follows it,
    // whatever its wording.
    EXPECT_GT(boxes[0].text.size(), QString("Project failed to load:\n  ").size());
    EXPECT_EQ(order(), before);
}

TEST_F(QWorkspaceFileMenuImportsTest, PanelFilesStopAtADamagedOneAndTheFirstBecomesCurrent)
{
    makeProject(2);
    // The open project's own second panel file serves as the readable one, so the import also has
    // to cope with a file that already belongs to the project.
    const std::string good = project()->panel(size_t(1))->currentFilePath();
    QFile broken(folder.path() + "/broken.zqn");
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("damaged");
    broken.close();
    // The readable file is listed on both sides of the damaged one. A count of 3 afterwards, 2 +
    // 1, shows that the first was added and that the import stopped before the third entry;
    // skipping the damaged one would give 4.
    access->listAnswers.push_back({good, path("broken.zqn"), good});
    menu.importPanelsAction()->trigger();
    ASSERT_EQ(project()->panelCount(), 3u);
    const std::shared_ptr<Panel> added = project()->panel(size_t(2));
    EXPECT_EQ(project()->currentPanel(), added);
    // The added panel must have a file of its own path on disk, not just a place in the list.
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(added->currentFilePath())));
    EXPECT_NE(boxTexts().find("Panel failed to load:\n  "), std::string::npos) << boxTexts();
    EXPECT_EQ(QSettings().value("UI/FileDialogPaths/importPanel").toString(),
              QString::fromStdString(G3D::FilePath::parent(good)));
}

TEST_F(QWorkspaceFileMenuImportsTest, ImagesAsPanelsRememberTheFolderOfTheFirstFile)
{
    makeProject(1);
    ASSERT_TRUE(QDir().mkpath(folder.path() + "/one"));
    ASSERT_TRUE(QDir().mkpath(folder.path() + "/two"));
    ASSERT_TRUE(convert({"-size", "4x4", "xc:red", folder.path() + "/one/a.png"}));
    ASSERT_TRUE(convert({"-size", "4x4", "xc:blue", folder.path() + "/two/b.png"}));
    // The files lie in different folders, so the remembered folder tells which of them decided it:
    // "one", that of the first file.
    access->listAnswers.push_back({path("one/a.png"), path("two/b.png")});
    menu.importImagesAsPanelsAction()->trigger();
    ASSERT_EQ(project()->panelCount(), 3u);
    // Two pictures make two panels behind the existing one, and the first of them, index 1,
    // becomes current.
    EXPECT_EQ(project()->currentPanel(), project()->panel(size_t(1)));
    EXPECT_TRUE(project()->changedSinceSave());
    EXPECT_TRUE(boxes.empty()) << boxTexts();
    EXPECT_EQ(QSettings().value("UI/FileDialogPaths/importImageAsPanel").toString(), folder.path() + "/one/");
    EXPECT_EQ(access->lastFilters.size(), 8u);
    EXPECT_EQ(access->lastFilters.at("psd"), "'Photo Editor' Layered Image");
}

TEST_F(QWorkspaceFileMenuImportsTest, AFullCanvasShowsTheLimitBoxBeforeAnyDialog)
{
    makeProject(1);
    Canvas* canvas = workspace.canvas();
    ASSERT_NE(canvas, nullptr);
    // Fills the canvas up to the limit however many layers a new panel starts with, so the very
    // next layer would be one too many.
    while (canvas->layerCount() < 128)
        canvas->addLayer(std::make_shared<Layer>("L", LayerType::Bitmap), std::string(), false, false);
    menu.importImageAsLayerAction()->trigger();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, "Error");
    EXPECT_EQ(boxes[0].text, "Panel Maximum Total Layers 128.");
    // The limit is checked before asking, so nobody picks a file only to have it refused.
    EXPECT_TRUE(dialogs().empty());
}

TEST_F(QWorkspaceFileMenuImportsTest, AnUpperCasePsdIsImportedLayerByLayerAsOneStep)
{
    makeProject(1);
    // ImageMagick writes the first picture of a PSD as the merged image and the rest as layers.
    // The 6x4 one is therefore the composite, and the 4x3 and the 2x2 shifted by one pixel are the
    // two layers counted below. The upper-case ending checks that the file type is recognised
    // regardless of case.
    ASSERT_TRUE(convert({"(", "-size", "6x4", "xc:red", ")", "(", "-size", "4x3", "xc:red", ")", "(", "-size", "2x2",
                         "xc:lime", "-set", "page", "+1+1", ")", "-depth", "8", folder.path() + "/X.PSD"}));
    const int before = workspace.canvas()->layerCount();
    access->answers.push_back(path("X.PSD"));
    menu.importImageAsLayerAction()->trigger();
    EXPECT_EQ(workspace.canvas()->layerCount(), before + 2);
    // Both layers must come back out with one undo, so the newest step carries the label for the
    // whole file.
    ASSERT_FALSE(workspace.undoQueue().empty());
    std::string label;
    workspace.undoQueue().back()->label(label);
    EXPECT_EQ(label, "New Layers From Layered Image File");
}

// A ".psd" that is a FIFO is refused at once with its line, and a 3 GiB
// sparse one is read as its one small layer: neither holds the window.
TEST_F(QWorkspaceFileMenuImportsTest, APipeNamedPsdIsRefusedAndASparseOneReadsSmall)
{
    makeProject(1);
    ASSERT_TRUE(HostilePsds::makeFifo(path("pipe.psd")));
    ASSERT_TRUE(HostilePsds::makeSparse(path("sparse.psd")));
    const int before = workspace.canvas()->layerCount();
    access->answers.push_back(path("pipe.psd"));
    menu.importImageAsLayerAction()->trigger();
    EXPECT_EQ(workspace.canvas()->layerCount(), before);
    EXPECT_TRUE(workspace.undoQueue().empty());
    ASSERT_EQ(boxes.size(), 1u) << boxTexts();
    EXPECT_NE(boxTexts().find("PSD File Import Failed: 'pipe.psd'.\npipe.psd is not a regular file; it was not read."),
              std::string::npos)
        << boxTexts();

    // The box of the refused pipe is removed, so that what follows speaks of the sparse file
    // alone.
    boxes.clear();
    access->answers.push_back(path("sparse.psd"));
    menu.importImageAsLayerAction()->trigger();
    EXPECT_TRUE(boxes.empty()) << boxTexts();
    ASSERT_EQ(workspace.canvas()->layerCount(), before + 1);
    // The pipe left no step behind, so this one belongs to the sparse file.
    ASSERT_EQ(workspace.undoQueue().size(), 1u);
    const std::shared_ptr<Layer> layer = workspace.canvas()->getCurrentLayer();
    ASSERT_TRUE(layer);
    EXPECT_EQ(layer->label(), "Background");
    EXPECT_EQ(layer->boundingBox().width(), float(HostilePsds::kSparseSide));
    EXPECT_EQ(layer->boundingBox().height(), float(HostilePsds::kSparseSide));
}

// Pictures that are not read, as a layer or as panels: each gives its line,
// no layer, no panel and no undo step. A file of no picture format runs no
// command; a damaged PNG and a damaged PSD fail in their command.
TEST_F(QWorkspaceFileMenuImportsTest, APictureNotReadIsSaidAndLeavesNothing)
{
    makeProject(1);
    {
        // The inner block matters: the file object is destroyed at its end, which flushes and
        // closes the file before the import reads it.
        QFile words(folder.path() + "/words.png");
        ASSERT_TRUE(words.open(QIODevice::WriteOnly));
        words.write("plain words, not pixels\n");
    }
    ASSERT_TRUE(convert({"-size", "8x8", "xc:red", folder.path() + "/whole.png"}));
    QFile whole(folder.path() + "/whole.png");
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    QByteArray png = whole.readAll();
    whole.close();
    // The pixel data's first bytes spoilt: the header still passes.
    const qsizetype idat = png.indexOf("IDAT");
    ASSERT_GT(idat, 0);
    for (qsizetype i = idat + 4; i < idat + 14 && i < png.size(); ++i)
        png[i] = char(0x55);
    {
        QFile damaged(folder.path() + "/damaged.png");
        ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
        damaged.write(png);
        QFile psd(folder.path() + "/damaged.psd");
        ASSERT_TRUE(psd.open(QIODevice::WriteOnly));
        // The length 6 is given because the literal holds a zero byte that would otherwise end it.
        // Signature and version are valid, and 20 bytes of rubbish fill up the 26 bytes of a PSD
        // header, so the file is recognised as a PSD and fails on its contents.
        psd.write(QByteArray("8BPS\x00\x01", 6) + QByteArray(20, '\x7f'));
    }
    const struct {
        const char* file;
        std::string line;
    } rows[] = {
        {"words.png", "words.png is not a PNG picture; it was not read."},
        {"damaged.png", "The picture cannot be read: " + path("damaged.png")},
        {"damaged.psd", "PSD File Import Failed: 'damaged.psd'."},
    };
    const int layers = workspace.canvas()->layerCount();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.file);
        // Without this the count of exactly one box would include those of the rows before.
        boxes.clear();
        access->answers.push_back(path(row.file));
        menu.importImageAsLayerAction()->trigger();
        EXPECT_EQ(workspace.canvas()->layerCount(), layers);
        EXPECT_TRUE(workspace.undoQueue().empty());
        EXPECT_EQ(boxes.size(), 1u) << boxTexts();
        EXPECT_NE(boxTexts().find(row.line), std::string::npos) << boxTexts();
    }
    // As panels: every file named with its reason, none made a panel.
    boxes.clear();
    // Both names are handed over at once. Unlike the panel files above, a picture that cannot be
    // read does not end the run: the second must be reported too.
    access->listAnswers.push_back({path("words.png"), path("damaged.png")});
    menu.importImagesAsPanelsAction()->trigger();
    EXPECT_EQ(project()->panelCount(), 1u);
    EXPECT_TRUE(workspace.undoQueue().empty());
    // The first text is wrapped in std::string because the entries of a braced list in a range
    // loop must all have the same type.
    for (const std::string& line : {std::string("words.png is not a PNG picture; it was not read."),
                                    "The picture cannot be read: " + path("damaged.png")})
        EXPECT_NE(boxTexts().find(line), std::string::npos) << line << "\n" << boxTexts();
}

TEST_F(QWorkspaceFileMenuImportsTest, AudioClipWithoutATrackDoesNothing)
{
    makeProject(1);
    // Removes the front track until none is left, asking the project again each time because the
    // list changes with every removal.
    while (!project()->tracks().empty())
        project()->removeTrack(project()->tracks().front()->uuid());
    // An answer is ready, so an empty undo queue cannot be put down to a cancelled dialog: the
    // entry must stop before asking at all.
    access->answers.push_back(path("clip.wav"));
    menu.setFileImportAudioClipAction();
    EXPECT_TRUE(dialogs().empty());
    EXPECT_TRUE(workspace.undoQueue().empty());
}

TEST_F(QWorkspaceFileMenuImportsTest, AudioClipIsPlacedOnTheFirstTrackFromZeroToOneSecondInOneStep)
{
    makeProject(1);
    // The clip goes onto the first track, so one is added only if the new project has none.
    if (project()->tracks().empty()) {
        auto track = std::make_shared<Track>("Audio Track 1");
        project()->addTrack(track, 0);
    }
    QProcess sox;
    // Makes two seconds of a 440 Hz tone from no input. The file is longer than the one second
    // expected on the timeline, so the clip's end below is not simply the length of the sound.
    sox.start("sox", {"-n", "-r", "8000", "-c", "1", QString::fromStdString(path("clip.wav")), "synth", "2", "sine",
                      "440"});
    ASSERT_TRUE(sox.waitForFinished(60000) && sox.exitCode() == 0);
    access->answers.push_back(path("clip.wav"));
    menu.setFileImportAudioClipAction();
    // The file is probed off the interface thread; the step follows.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !workspace.undoQueue().empty(); }, 30000));
    ASSERT_EQ(workspace.undoQueue().size(), 1u);
    std::string label;
    workspace.undoQueue().back()->label(label);
    EXPECT_EQ(label, "Import Timeline Clip");
    const auto& clips = project()->tracks().front()->clips();
    ASSERT_EQ(clips.size(), 1u);
    // The track lists only identifiers; the clip itself is looked up in the project.
    const std::shared_ptr<Clip> clip = project()->clip(clips.front());
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->timelineIn(), 0);
    // Timeline positions are counted in microseconds, so 1000000 is one second.
    EXPECT_EQ(clip->timelineOut(), 1000000);
}

TEST_F(QWorkspaceFileMenuImportsTest, AudioClipFromAPipeIsRefusedAtOnceAndAddsNothing)
{
    makeProject(1);
    if (project()->tracks().empty()) {
        auto track = std::make_shared<Track>("Audio Track 1");
        project()->addTrack(track, 0);
    }
    // A pipe nobody writes to: opening it the usual way would wait for ever.
    const std::string pipe = path("stalled.wav");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    access->answers.push_back(pipe);
    menu.setFileImportAudioClipAction();
    // The refusal arrives while events are being handled, so the test lets the event loop run
    // until a box appears. The 30 seconds are only an upper bound for a run in which none comes.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !boxes.empty(); }, 30000));
    EXPECT_NE(boxTexts().find("The media file " + pipe + " cannot be opened: it is not a regular file."),
              std::string::npos)
        << boxTexts();
    EXPECT_TRUE(workspace.undoQueue().empty());
    EXPECT_TRUE(project()->clips().empty());
    ::unlink(pipe.c_str());
}

TEST_F(QWorkspaceFileMenuImportsTest, AudioClipThatDoesNotDecodeIsAnErrorAndAddsNothing)
{
    makeProject(1);
    if (project()->tracks().empty()) {
        auto track = std::make_shared<Track>("Audio Track 1");
        project()->addTrack(track, 0);
    }
    QByteArray noise(4096, 0);
    // The bytes look random but are the same in every run: they start 13, 252, 235. The file has
    // neither a RIFF signature nor any other intended structure.
    for (int i = 0; i < noise.size(); ++i)
        noise[i] = char((i * 7919 + 13) & 0xff);
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"noise.wav", noise},
        {"empty.wav", QByteArray()},
        {"header-only.wav", QByteArray("RIFF\x24\0\0\0WAVEfmt ", 16)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile file(folder.path() + "/" + c.name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.bytes);
        file.close();
        // The wait below ends as soon as any box exists, so one left from the previous case would
        // end it before this import has reported.
        boxes.clear();
        access->answers.push_back(path(c.name));
        menu.setFileImportAudioClipAction();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !boxes.empty(); }, 30000));
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].title, "Error");
        EXPECT_NE(boxes[0].text.indexOf(QString::fromStdString(path(c.name))), -1) << boxTexts();
        EXPECT_TRUE(workspace.undoQueue().empty());
        // Track and project are both checked, because a clip is held by the project and listed on
        // the track, and neither may keep a leftover.
        EXPECT_TRUE(project()->tracks().front()->clips().empty());
        EXPECT_TRUE(project()->clips().empty());
    }
}

TEST_F(QWorkspaceFileMenuImportsTest, ModelGeometryIsOneUndoStepReferencingTheFile)
{
    makeProject(1);
    QFile obj(folder.path() + "/tri.obj");
    ASSERT_TRUE(obj.open(QIODevice::WriteOnly));
    // One triangle, the smallest model with a face; OBJ counts its vertices from 1.
    obj.write("v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
    obj.close();
    access->answers.push_back(path("tri.obj"));
    menu.setFileImportGeometryAction();
    ASSERT_EQ(dialogs().size(), 1u);
    EXPECT_EQ(dialogs()[0].message, "Open 3D Geometry File:");
    ASSERT_EQ(workspace.undoQueue().size(), 1u);
    std::string label;
    workspace.undoQueue().back()->label(label);
    EXPECT_EQ(label, "Import Geometry Files");
    // The step must also have run successfully, as a label alone would be there for a command that
    // failed.
    EXPECT_TRUE(workspace.undoQueue().back()->successExec()) << boxTexts();
    EXPECT_EQ(QSettings().value("UI/FileDialogPaths/importGeometry").toString(), folder.path() + "/");
}

TEST_F(QWorkspaceFileMenuImportsTest, ABrokenModelFileSaysWhichAndWhyAndLeavesNoStep)
{
    makeProject(1);
    Stage* stage = workspace.panel()->stage(true);
    ASSERT_TRUE(stage);
    // The number of entries before the imports is the yardstick, since a new stage may already
    // hold some.
    const size_t entries = stage->stageEntries().size();
    // One file is empty. In the other the vertex lacks a coordinate and the face refers to vertex
    // 9, which does not exist.
    for (const QByteArray& bytes : {QByteArray(""), QByteArray("v 1 2\nf 9 9 9\n")}) {
        QFile obj(folder.path() + "/broken.obj");
        ASSERT_TRUE(obj.open(QIODevice::WriteOnly | QIODevice::Truncate));
        obj.write(bytes);
        obj.close();
        boxes.clear();
        access->answers.push_back(path("broken.obj"));
        menu.setFileImportGeometryAction();
        EXPECT_TRUE(workspace.undoQueue().empty()) << bytes.toStdString();
        EXPECT_EQ(stage->stageEntries().size(), entries);
        ASSERT_EQ(boxes.size(), 1u) << bytes.toStdString();
        EXPECT_EQ(boxes[0].icon, QMessageBox::Critical);
        // Which file and why, the file named once by the message itself.
        EXPECT_NE(boxTexts().find(path("broken.obj")), std::string::npos) << boxTexts();
        // This fragment would appear if the quoted path were put in front of a message that
        // already names the file.
        EXPECT_EQ(boxTexts().find("\": Could not read model file"), std::string::npos) << boxTexts();
    }
}

TEST_F(QWorkspaceFileMenuImportsTest, TheEntriesNeedAnOpenProject)
{
    // No project has been made yet. The enabled state is worked out when the menu is about to
    // show, so updateMenuShow is called by hand here and again after makeProject.
    menu.updateMenuShow();
    EXPECT_FALSE(menu.importPanelsAction()->isEnabled());
    EXPECT_FALSE(menu.importImagesAsPanelsAction()->isEnabled());
    EXPECT_FALSE(menu.importImageAsLayerAction()->isEnabled());
    makeProject(1);
    menu.updateMenuShow();
    for (QAction* entry : {menu.importProjectPanelsAction(), menu.importPanelsAction(),
                           menu.importImagesAsPanelsAction(), menu.importImageAsLayerAction()})
        EXPECT_TRUE(entry->isEnabled()) << entry->text().toStdString();
}

TEST_F(QWorkspaceFileMenuImportsTest, NewImageAddsAnUntitledPanelOfTheChosenSizeAndMakesItCurrent)
{
    makeProject(2);
    const std::string first = uuid(0);
    // Stands in for showing the dialog: it fills in the size and accepts at once. The runner stays
    // in place, so the second trigger below gets the same answers.
    workspace.setDialogRunner([](QDialog& dialog) {
        dialog.findChild<QSpinBox*>("resolutionXSpinBox")->setValue(640);
        dialog.findChild<QSpinBox*>("resolutionYSpinBox")->setValue(360);
        EXPECT_EQ(dialog.windowTitle(), "Quarvel: New Image");
        return int(QDialog::Accepted);
    });
    menu.updateMenuShow();
    ASSERT_TRUE(menu.newImageAction()->isEnabled());
    menu.newImageAction()->trigger();
    ASSERT_EQ(project()->panelCount(), 3u);
    // The new panel stands at index 1, between the two existing ones and not at the end, while the
    // first keeps its place.
    const std::shared_ptr<Panel> added = project()->panel(size_t(1));
    EXPECT_EQ(uuid(0), first);
    EXPECT_EQ(added->name(), "Untitled 1");
    EXPECT_EQ(project()->currentPanel(), added);
    ASSERT_NE(added->canvas(true), nullptr);
    EXPECT_EQ(added->canvas(true)->width(), 640);
    EXPECT_EQ(added->canvas(true)->height(), 360);
    EXPECT_TRUE(project()->changedSinceSave());

    // A second one takes the next free number: one name, one file.
    menu.newImageAction()->trigger();
    ASSERT_EQ(project()->panelCount(), 4u);
    EXPECT_EQ(project()->currentPanel()->name(), "Untitled 2");

    // Cancelled, nothing is added.
    workspace.setDialogRunner([](QDialog&) { return int(QDialog::Rejected); });
    menu.newImageAction()->trigger();
    EXPECT_EQ(project()->panelCount(), 4u);
}

TEST_F(QWorkspaceFileMenuImportsTest, EditXMLEntriesRecordTheirUsageEvents)
{
    makeProject(2);
    MenuUsageCapture usage;
    const struct {
        QAction* entry;
        const char* event;
    } rows[] = {{menu.importXMLSequenceAction(), "File=ImportFinalCutXMLSequence}"},
                {menu.importXMLTimingAction(), "File=ImportFinalCutXMLTiming}"},
                {menu.importXMLAudioAction(), "File=ImportFinalCutXMLAudio}"}};
    for (const auto& row : rows) {
        // Drops whatever was recorded before, so the text taken after the trigger comes from this
        // entry alone.
        usage.take();
        // Cancelled at the file chooser: only the event remains.
        row.entry->trigger();
        const std::string recorded = usage.take();
        EXPECT_NE(recorded.find(row.event), std::string::npos) << recorded;
    }
}

} // namespace QWorkspaceFileMenuImportsTestCases
