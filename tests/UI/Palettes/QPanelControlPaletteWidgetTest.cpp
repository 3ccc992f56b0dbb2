/*
 * Drives the playback palette through its own buttons, actions and spin box and reads the outcome
 * from the project's settings, its current panel and the undo queue. Each test starts with a
 * project of three panels and a palette already shown and refreshed. Changes travel from a widget
 * into the settings, and updateUI() brings them back the other way without altering them. In fixed
 * timing a panel's place follows from frame and interval, so several tests check that the frame
 * moves along when the interval changes.
 */
#include "UI/Palettes/QPanelControlPaletteWidget.h"

#include "../PanelProjectFixture.h"
#include "Core/ProjectSettings.h"
#include "UI/Palettes/PanelPlaybackControls.h"

#include <QAction>
#include <QDoubleSpinBox>
#include <QTest>
#include <QToolButton>

namespace QPanelControlPaletteWidgetTestCases {

namespace {

// The palette is a member and is built before SetUp() makes the project, so it learns of the
// project only through the refresh there.
class QPanelControlPaletteWidgetTest : public PanelProjectFixture {
protected:
    void SetUp() override
    {
        PanelProjectFixture::SetUp();
        makeProject(3);
        palette.show();
        palette.updateUI();
        // Showing and refreshing may already have been reported to the workspace; clearing leaves
        // each test with its own reports only.
        workspace.heard.clear();
    }
    std::shared_ptr<ProjectSettings> settings() { return project()->settings(); }
    QPanelControlPaletteWidget palette;
};

} // namespace

// Frame 60 at 25 per panel lies in the panel with index 2, ten frames in. At 10 per panel that
// panel starts at 2 * 10 = 20; the offset inside the panel is dropped.
TEST_F(QPanelControlPaletteWidgetTest, FramesPerPanelKeepThePlaybackOnItsPanel)
{
    settings()->setFixedPlaybackFrameInterval(25);
    settings()->setCurrentFrame(60);
    palette.speedSpinBox()->setValue(10);
    EXPECT_EQ(settings()->fixedPlaybackFrameInterval(), 10);
    EXPECT_EQ(settings()->currentFrame(), 20);
    // The interval already set changes nothing and tells nobody.
    settings()->setCurrentFrame(33);
    workspace.heard.clear();
    PanelPlaybackControls::setFramesPerPanel(10.0);
    EXPECT_EQ(settings()->currentFrame(), 33);
    EXPECT_TRUE(workspace.heard.empty());
}

// Fast forward goes from the second panel to the third. Rewind goes straight to the first, not one
// panel back, and sets the frame to 0.
TEST_F(QPanelControlPaletteWidgetTest, RewindAndFastForwardMoveTheCurrentPanel)
{
    project()->setCurrentPanelUuid(uuid(1), false, true);
    settings()->setCurrentFrame(30);
    QTest::mouseClick(palette.fastForwardButton(), Qt::LeftButton);
    EXPECT_EQ(project()->currentPanelUuid(), uuid(2));
    QTest::mouseClick(palette.rewindButton(), Qt::LeftButton);
    EXPECT_EQ(project()->currentPanelUuid(), uuid(0));
    EXPECT_EQ(settings()->currentFrame(), 0);
    // Both moves are one folded selection step; a rewind onto the first panel
    // adds nothing.
    EXPECT_EQ(workspace.undoQueue().size(), 1u);
    // The first panel is current but the frame is inside it: rewind still returns to frame 0
    // without an undo step.
    settings()->setCurrentFrame(12);
    QTest::mouseClick(palette.rewindButton(), Qt::LeftButton);
    EXPECT_EQ(settings()->currentFrame(), 0);
    EXPECT_EQ(workspace.undoQueue().size(), 1u);
}

// Choosing the mode already in force still records a step.
TEST_F(QPanelControlPaletteWidgetTest, TimingModeIsAnUndoStepEvenWhenUnchanged)
{
    settings()->setPlaybackType(ProjectPlaybackTypeFixed);
    palette.fixedAction()->trigger();
    EXPECT_EQ(workspace.undoQueue().size(), 1u);
    palette.customAction()->trigger();
    EXPECT_EQ(settings()->playbackType(), ProjectPlaybackTypeCustom);
    palette.updateUI();
    EXPECT_TRUE(palette.customAction()->isChecked());
    EXPECT_FALSE(palette.speedSpinBox()->isVisible());
    QTest::mouseClick(palette.loopButton(), Qt::LeftButton);
    // Compared with the button and not with a fixed value, so the test holds for either starting
    // state.
    EXPECT_EQ(settings()->playbackLoop(), palette.loopButton()->isChecked());
}

TEST_F(QPanelControlPaletteWidgetTest, ShowsAndEditsTheProjectsOwnDuration)
{
    settings()->setPlaybackType(ProjectPlaybackTypeFixed);
    settings()->setFixedPlaybackFrameInterval(50);
    settings()->setPlaybackLoop(true);
    settings()->setCurrentFrame(100);
    palette.updateUI();
    EXPECT_EQ(palette.speedSpinBox()->text(), "50 frames");
    EXPECT_TRUE(palette.loopButton()->isChecked());
    // A refresh alone re-times nothing.
    EXPECT_EQ(settings()->fixedPlaybackFrameInterval(), 50);
    EXPECT_EQ(settings()->currentFrame(), 100);
    // Typing a new duration starts from the project's: frame 100 of 50 per
    // panel is the third panel, which stays current at 30 per panel.
    palette.speedSpinBox()->selectAll();
    QTest::keyClicks(palette.speedSpinBox(), "30");
    QTest::keyClick(palette.speedSpinBox(), Qt::Key_Return);
    EXPECT_EQ(settings()->fixedPlaybackFrameInterval(), 30);
    EXPECT_EQ(settings()->currentFrame(), 60);
}

// The frames-per-panel box shows whole inside the palette at the widths the
// bottom dock has in the default layouts (1600 and 1280 pixel windows), and
// typing in it re-times the project.
TEST_F(QPanelControlPaletteWidgetTest, TheFixedIntervalBoxShowsAtTheDefaultWidthsAndRetimes)
{
    settings()->setPlaybackType(ProjectPlaybackTypeFixed);
    for (const int width : {1370, 1050}) {
        SCOPED_TRACE(width);
        palette.resize(width, 28);
        palette.updateUI();
        QCoreApplication::processEvents();
        // A layout may force a widget wider than asked; the checks below would then describe
        // another width.
        ASSERT_EQ(palette.width(), width);
        QDoubleSpinBox* box = palette.speedSpinBox();
        ASSERT_TRUE(box->isVisible());
        // The box may sit inside nested widgets, so its corner is mapped into the palette before
        // the two rectangles are compared.
        const QRect place(box->mapTo(&palette, QPoint(0, 0)), box->size());
        EXPECT_TRUE(palette.rect().contains(place)) << place.x() << "," << place.y() << " " << place.width();
        EXPECT_GE(box->width(), box->sizeHint().width()) << "its longest value is cut";

        // Each width gets its own number, so the second round cannot pass on the value left by the
        // first.
        const int frames = width == 1370 ? 36 : 18;
        box->selectAll();
        QTest::keyClicks(box, QString::number(frames));
        QTest::keyClick(box, Qt::Key_Return);
        EXPECT_EQ(settings()->fixedPlaybackFrameInterval(), frames);
    }
}

TEST_F(QPanelControlPaletteWidgetTest, PlaybackButtonsShowTheirPictures)
{
    for (QToolButton* button : palette.findChildren<QToolButton*>()) {
        // Hidden buttons and those that show only text need no picture.
        if (!button->isVisible() || button->toolButtonStyle() == Qt::ToolButtonTextOnly)
            continue;
        EXPECT_FALSE(button->icon().isNull()) << button->objectName().toStdString();
    }
    EXPECT_EQ(palette.findChild<QToolButton*>("playToolButton")->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
}

} // namespace QPanelControlPaletteWidgetTestCases
