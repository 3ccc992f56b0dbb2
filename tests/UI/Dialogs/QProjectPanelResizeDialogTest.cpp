// The panel resize dialog and its job on a small saved project: presets and
// custom sizes, the sizes it refuses, the job's scaling checked on pixels,
// its progress, and a refused project folder that resizes nothing.

#include "UI/Dialogs/QProjectPanelResizeDialog.h"

#include "../PanelProjectFixture.h"
#include "../TestFileAccessUtils.h"
#include "Core/Canvas.h"
#include "Core/Layer.h"
#include "UI/Dialogs/QProgressBarDialog.h"
#include "UI/Workspaces/QWorkspaceMenuBar.h"
#include "UI/Workspaces/QWorkspaceProjectMenu.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

#include <memory>
#include <string>
#include <vector>

namespace QProjectPanelResizeDialogTestCases {

namespace {

// Template over the widget type, so a child with the right name but another class counts as
// missing too.
template <class T>
T* child(QObject& owner, const QString& name) {
    T* found = owner.findChild<T*>(name);
    EXPECT_NE(found, nullptr) << name.toStdString();
    return found;
}

// Four bytes per pixel with alpha last, here fully opaque. It is both what is painted and what the
// scaled pixels are compared with.
constexpr uint8_t kRed[4] = {200, 10, 20, 255};

class PanelResizeTest : public PanelProjectFixture {
protected:
    // The test keeps its own pointer to the file access it installs, so that it can later make the
    // access refuse a folder.
    void SetUp() override {
        PanelProjectFixture::SetUp();
        access = std::make_shared<TestFileAccessUtils>();
        g_customApplication->setFileAccess(access);
    }
    // The base class goes first, while the installed file access is still in place. Only then is
    // the application's pointer cleared, so that the next test does not inherit this one's object.
    void TearDown() override {
        PanelProjectFixture::TearDown();
        g_customApplication->setFileAccess(nullptr);
    }
    // A block of red, x 6 to 13 and y 2 to 11, on each panel's first layer,
    // saved.
    void paintBlocks() {
        // Works on the panels as the manager loads them and saves each before going on. The
        // ASSERTs leave only this function, so callers have to check for a fatal failure
        // afterwards.
        for (const auto& panel : project()->panels()) {
            std::string errors;
            std::shared_ptr<Panel> loaded = manager()->loadPanel(panel->uuid(), true, false, errors);
            ASSERT_TRUE(loaded && loaded->canvasLoaded()) << errors;
            Layer& layer = *loaded->canvas()->getLayer(0);
            for (int y = 2; y < 12; ++y)
                for (int x = 6; x < 14; ++x)
                    std::copy(kRed, kRed + 4, layer.getPixel(x, y, true, true));
            // The pixels were written straight into the layer's memory, so the bounding box is
            // worked out anew before the panel is saved.
            layer.generateBoundingBox();
            ASSERT_TRUE(manager()->savePanel(loaded, false, true, errors)) << errors;
        }
        project()->setChangedSinceSave(false);
    }
    // Gives null when the menu bar or the entry is missing and leaves the failure to the caller.
    // The ampersand marks the shortcut letter and belongs to the text that is compared.
    QAction* resizeEntry() {
        auto* bar = qobject_cast<QWorkspaceMenuBar*>(window.menuBar());
        if (!bar)
            return nullptr;
        for (QAction* action : bar->projectMenu()->actions())
            if (QMenu* sub = action->menu())
                for (QAction* inner : sub->actions())
                    if (inner->text() == "Panel Resolution &Resize...")
                        return inner;
        return nullptr;
    }
    // Runs the Project menu entry with the size typed as a custom one and
    // the question answered.
    void resizeThroughTheMenu(const QString& width, const QString& height, QMessageBox::StandardButton answer) {
        QAction* entry = resizeEntry();
        ASSERT_NE(entry, nullptr);
        ASSERT_TRUE(entry->isEnabled());
        workspace.setDialogRunner([&](QDialog& dialog) {
            EXPECT_EQ(dialog.windowTitle(), g_customApplication->appName() + ": Set Project Panel Resolution");
            // Custom has to be chosen before the numbers are typed, because choosing a preset
            // fills both fields with its own size.
            dialog.findChild<QComboBox*>("resolutionComboBox")->setCurrentIndex(7);
            dialog.findChild<QLineEdit*>("resolutionXLineEdit")->setText(width);
            dialog.findChild<QLineEdit*>("resolutionYLineEdit")->setText(height);
            dialog.findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok)->click();
            // Clicking OK sets the result, which is accepted only if the size passed the dialog's
            // check. Handing it on lets the menu entry carry on as after a real run.
            return dialog.result();
        });
        // Set before the trigger, since the question comes up while the trigger is still running.
        answers = {answer};
        entry->trigger();
        // The runner refers to this call's width and height, so it must not outlive the call.
        workspace.setDialogRunner({});
    }
    std::shared_ptr<TestFileAccessUtils> access;
};

} // namespace

TEST(PanelResizeProgress, StepsInSinglePrecision) {
    const struct {
        // Thirds are cut down to 33 and 66, and the third step reaches 100. A 97th, rounded in
        // single precision and taken 97 times, falls just short of the whole and is cut to 99. No
        // panels at all gives 0.
        int n, count, progress;
    } cases[] = {{1, 3, 33}, {2, 3, 66}, {3, 3, 100}, {97, 97, 99}, {1, 1, 100}, {0, 0, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(QProjectPanelResizeProgressBarThread::progressAfter(c.n, c.count), c.progress)
            << c.n << " of " << c.count;
}

TEST_F(PanelResizeTest, PresetsAndCustomSizes) {
    makeProject(1);
    ASSERT_FALSE(HasFatalFailure());
    {
        // 32 x 16 is no preset.
        QProjectPanelResizeDialog dialog(nullptr, project());
        QComboBox* list = child<QComboBox>(dialog, "resolutionComboBox");
        // Seven presets with Custom after them. Index 7 is also what the menu helper and the other
        // tests select, so a new preset moves it for all of them.
        ASSERT_EQ(list->count(), 8);
        EXPECT_EQ(list->itemText(0), "4096x3112 - 4k Film");
        EXPECT_EQ(list->itemText(3), "1920x1080 - Full HD TV");
        EXPECT_EQ(list->itemText(7), "Custom");
        EXPECT_EQ(list->currentIndex(), 7);
        EXPECT_TRUE(child<QLabel>(dialog, "resolutionLabel")->isEnabled());
        EXPECT_TRUE(child<QLineEdit>(dialog, "resolutionXLineEdit")->isEnabled());
        // Here width and height give the panel size held in the fields, not the size of the dialog
        // window as on a plain QWidget.
        EXPECT_EQ(dialog.width(), 32);
        EXPECT_EQ(dialog.height(), 16);
        // A preset writes its numbers into the fields and closes them for typing.
        list->setCurrentIndex(4);
        EXPECT_EQ(child<QLineEdit>(dialog, "resolutionXLineEdit")->text(), "1280");
        EXPECT_EQ(child<QLineEdit>(dialog, "resolutionYLineEdit")->text(), "720");
        EXPECT_FALSE(child<QLineEdit>(dialog, "resolutionYLineEdit")->isEnabled());
        // Custom keeps the preset's numbers in the now open fields.
        list->setCurrentIndex(7);
        EXPECT_EQ(dialog.width(), 1280);
        EXPECT_TRUE(child<QLineEdit>(dialog, "resolutionYLineEdit")->isEnabled());
    }
    // Only the project's default size changes; the panel itself is still 32 x 16. The next dialog
    // selects Full HD, so the opening choice follows the default size.
    project()->setDefaultCanvasWidth(1920);
    project()->setDefaultCanvasheight(1080);
    QProjectPanelResizeDialog dialog(nullptr, project());
    EXPECT_EQ(child<QComboBox>(dialog, "resolutionComboBox")->currentIndex(), 3);
    EXPECT_FALSE(child<QLabel>(dialog, "resolutionLabel")->isEnabled());
    EXPECT_FALSE(child<QLineEdit>(dialog, "resolutionXLineEdit")->isEnabled());
}

TEST_F(PanelResizeTest, ASizeThatIsNoWholeNumberWithinTheLimitsIsRefused) {
    makeProject(1);
    ASSERT_FALSE(HasFatalFailure());
    const struct {
        // "1e3" is refused although it could be read as 1000: only plain whole numbers pass. On
        // the upper side 8192 is accepted and 9000 is not, and a height of 4 is still allowed.
        const char* width;
        const char* height;
        bool accepted;
    } cases[] = {{"abc", "16", false}, {"0", "16", false},    {"32", "", false},  {"-8", "16", false},
                 {"32", "1e3", false}, {"9000", "16", false}, {"64", "32", true}, {"8192", "4", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.width) + " x " + c.height);
        boxes.clear();
        QProjectPanelResizeDialog dialog(nullptr, project());
        // Shown first, so that staying visible can stand for a refusal and hiding for acceptance.
        dialog.show();
        child<QComboBox>(dialog, "resolutionComboBox")->setCurrentIndex(7);
        child<QLineEdit>(dialog, "resolutionXLineEdit")->setText(c.width);
        child<QLineEdit>(dialog, "resolutionYLineEdit")->setText(c.height);
        child<QDialogButtonBox>(dialog, "buttonBox")->button(QDialogButtonBox::Ok)->click();
        EXPECT_EQ(dialog.result() == QDialog::Accepted, c.accepted);
        EXPECT_EQ(dialog.isVisible(), !c.accepted);
        // A refusal gives one message box, even though the dialog stays open; an accepted size
        // gives none.
        EXPECT_EQ(boxes.size(), c.accepted ? 0u : 1u);
    }
    // Nothing was resized by a refusal.
    EXPECT_EQ(project()->panel(0)->canvasWidth(), 32);
}

// Scales of 2 by 2, 2 by 1 and 1 by 0.5 of 32 x 16 panels, checked on the
// red block's pixels: the block keeps its place relative to the canvas (no
// crop, no padding, no aspect lock).
TEST_F(PanelResizeTest, TheJobScalesEveryLayerAndSavesPanelsAndProject) {
    makeProject(2);
    ASSERT_FALSE(HasFatalFailure());
    paintBlocks();
    ASSERT_FALSE(HasFatalFailure());
    const struct {
        const char* width;
        const char* height;
        // The painted block covers x 6 to 13 and y 2 to 11. At 64 x 32 it covers x 12 to 27 and y
        // 4 to 23, so (20, 14) is inside and (4, 14) outside. At 32 x 8 it covers x 6 to 13 and
        // about y 1 to 5, so (10, 3) is inside and (2, 3) outside.
        int inX, inY;   // inside the scaled block
        int outX, outY; // outside it
    } cases[] = {{"64", "32", 20, 14, 4, 14}, {"64", "16", 20, 7, 4, 7}, {"32", "8", 10, 3, 2, 3}};
    // The rows run on the same panels, so each starts from the size the last one left: 32 x 16 to
    // 64 x 32, then to 64 x 16, then to 32 x 8. The expected places still follow from the first
    // painting, as the scales multiply.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.width) + " x " + c.height);
        const int width = QString(c.width).toInt(), height = QString(c.height).toInt();
        boxes.clear();
        // The saved project is recorded among the recent ones, once the job
        // has ended, by the interface thread.
        g_customApplication->recentProjects().clear();
        resizeThroughTheMenu(c.width, c.height, QMessageBox::Yes);
        ASSERT_FALSE(g_customApplication->recentProjects().empty());
        EXPECT_EQ(g_customApplication->recentProjects().front().second, project()->currentFilePath());
        ASSERT_FALSE(boxes.empty());
        EXPECT_EQ(boxes.front().text, "This operation is not undoable.\nDo you wish to continue?");
        // The question is the only box expected. A problem in the job would add a second, whose
        // text is printed on failure.
        EXPECT_EQ(boxes.size(), 1u) << boxes.back().text.toStdString();
        EXPECT_EQ(project()->defaultCanvasWidth(), width);
        EXPECT_EQ(project()->defaultCanvasheight(), height);
        EXPECT_FALSE(project()->changedSinceSave());
        for (const auto& panel : project()->panels()) {
            EXPECT_EQ(panel->canvasWidth(), width);
            EXPECT_EQ(panel->canvasHeight(), height);
            EXPECT_FALSE(panel->changedSinceSave());
            ASSERT_TRUE(panel->canvasLoaded());
            EXPECT_EQ(panel->canvas()->width(), width);
            const Layer& layer = *panel->canvas()->getLayer(0);
            const uint8_t* inside = layer.getPixel(c.inX, c.inY);
            ASSERT_NE(inside, nullptr);
            // Resampling may shift a channel slightly, hence the tolerance of 2. The sample points
            // lie away from the block's edges, where red would blend with the empty surroundings.
            for (int k = 0; k < 4; ++k)
                EXPECT_NEAR(inside[k], kRed[k], 2) << k;
            const uint8_t* outside = layer.getPixel(c.outX, c.outY);
            // A null pointer and a pixel with zero alpha both count as empty here.
            EXPECT_TRUE(outside == nullptr || outside[3] == 0);
        }
    }
}

// What was saved is what a reopened project holds. (Opening a project is
// apart from the job: under ThreadSanitizer the project-opening road has
// reports of its own.)
TEST_F(PanelResizeTest, AReopenedProjectHoldsTheResizedPanels) {
    makeProject(2);
    ASSERT_FALSE(HasFatalFailure());
    paintBlocks();
    ASSERT_FALSE(HasFatalFailure());
    resizeThroughTheMenu("32", "8", QMessageBox::Yes);
    // Taken before closing, since the path is read from the project that is about to go.
    const std::string path = project()->currentFilePath();
    ASSERT_TRUE(workspace.closeProject(false, false));
    ASSERT_TRUE(workspace.openProject(path, true));
    EXPECT_EQ(project()->defaultCanvasWidth(), 32);
    EXPECT_EQ(project()->defaultCanvasheight(), 8);
    std::string errors;
    // The second panel is loaded from the reopened project, so a job that saved only the first
    // would be noticed.
    std::shared_ptr<Panel> reopened = manager()->loadPanel(uuid(1), true, false, errors);
    ASSERT_TRUE(reopened && reopened->canvasLoaded()) << errors;
    EXPECT_EQ(reopened->canvas()->height(), 8);
    // The width is unchanged and the height halved, so the block covers about y 1 to 5 and (10, 3)
    // lies inside it.
    const uint8_t* kept = reopened->canvas()->getLayer(0)->getPixel(10, 3);
    ASSERT_NE(kept, nullptr);
    EXPECT_NEAR(kept[0], kRed[0], 2);
    EXPECT_NEAR(kept[3], kRed[3], 2);
}

TEST_F(PanelResizeTest, NoOrARefusedFolderLeavesEveryPanelAndTheDefaultSize) {
    makeProject(2);
    ASSERT_FALSE(HasFatalFailure());
    resizeThroughTheMenu("64", "32", QMessageBox::No);
    EXPECT_EQ(project()->defaultCanvasWidth(), 32);
    EXPECT_EQ(project()->panel(0)->canvasWidth(), 32);

    // From here the file access refuses. The question is answered with Yes this time, so that only
    // the refusal can stop the job.
    access->allow = false;
    boxes.clear();
    resizeThroughTheMenu("64", "32", QMessageBox::Yes);
    for (const auto& panel : project()->panels())
        EXPECT_EQ(panel->canvasWidth(), 32);
    EXPECT_EQ(project()->defaultCanvasWidth(), 32);
    // The refusal is said, after the question.
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_TRUE(boxes.back().text.contains("The Following issues occurred during Resizing:"));
    EXPECT_TRUE(boxes.back().informativeText.contains("refused")) << boxes.back().informativeText.toStdString();
}

TEST_F(PanelResizeTest, TheJobReportsProgressPerPanelAndSkipsPanelsOfTheSize) {
    makeProject(3);
    ASSERT_FALSE(HasFatalFailure());
    std::string errors;
    std::shared_ptr<Panel> first = manager()->loadPanel(uuid(0), true, false, errors);
    ASSERT_TRUE(first);
    // The first panel is brought to the target size and saved beforehand, which leaves two of the
    // three panels for the job.
    first->setImageSize(64, 32);
    ASSERT_TRUE(manager()->savePanel(first, false, true, errors)) << errors;
    // A panel of the size is neither loaded nor saved again.
    first->setChangedSinceSave(true);

    QProjectPanelResizeProgressBarThread job(&workspace, project(), 64, 32);
    // The job's thread waits until the interface thread has made the preview. That needs an event
    // loop running here, which the sheet supplies; a direct run of the job on this thread would
    // wait for itself.
    QObject::connect(&job, &QProjectPanelResizeProgressBarThread::generatePanelPreview, &workspace,
                     &QWorkspaceWidget::generatePanelPreviewSlot, Qt::BlockingQueuedConnection);
    std::vector<int> progress;
    // Lives in the interface thread, so the queued calls append to the list there and not in the
    // job's thread. Declared after the list, it is destroyed first.
    QObject receiver;
    QObject::connect(
        &job, &QProgressBarThread::updateProgress, &receiver, [&progress](int value) { progress.push_back(value); },
        Qt::QueuedConnection);
    {
        // The sheet starts the job and ends once it has finished.
        QProgressBarDialog sheet(nullptr, &job, "Resize Panels...");
        sheet.exec();
    }
    // Progress calls may still be queued when the sheet closes; they are delivered here, before
    // the list is compared.
    QCoreApplication::processEvents();
    EXPECT_TRUE(job.success()) << job.errors();
    // The skipped panel counts as a step as well, so three values arrive and not two.
    EXPECT_EQ(progress, (std::vector<int>{33, 66, 100}));
    for (const auto& panel : project()->panels())
        EXPECT_EQ(panel->canvasWidth(), 64);
    EXPECT_TRUE(first->changedSinceSave());
    EXPECT_FALSE(project()->panel(1)->changedSinceSave());
    EXPECT_EQ(project()->defaultCanvasWidth(), 64);
}

} // namespace QProjectPanelResizeDialogTestCases
