#include "UI/Palettes/QPanelControlPaletteWidget.h"

#include "../PanelProjectFixture.h"
#include "Core/ProjectSettings.h"
#include "UI/Palettes/PanelPlaybackControls.h"

#include <QAction>
#include <QDoubleSpinBox>
#include <QTest>
#include <QToolButton>

namespace {

class QPanelControlPaletteWidgetTest : public PanelProjectFixture {
protected:
    void SetUp() override
    {
        PanelProjectFixture::SetUp();
        makeProject(3);
        palette.show();
        palette.updateUI();
        workspace.heard.clear();
    }
    std::shared_ptr<ProjectSettings> settings() { return project()->settings(); }
    QPanelControlPaletteWidget palette;
};

} // namespace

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
    settings()->setCurrentFrame(12);
    QTest::mouseClick(palette.rewindButton(), Qt::LeftButton);
    EXPECT_EQ(settings()->currentFrame(), 0);
    EXPECT_EQ(workspace.undoQueue().size(), 1u);
}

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
    EXPECT_EQ(settings()->playbackLoop(), palette.loopButton()->isChecked());
}
