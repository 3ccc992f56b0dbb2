// The project information dialog: shot and scene counts from the panel
// names, the two running times, and that reading them leaves the project as
// it was.

#include "UI/Dialogs/QProjectInfoDialog.h"

#include "../PanelProjectFixture.h"
#include "Core/ProjectSettings.h"
#include "UI/Workspaces/QWorkspaceMenuBar.h"
#include "UI/Workspaces/QWorkspaceProjectMenu.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QMenu>

#include <string>
#include <vector>

namespace QProjectInfoDialogTestCases {

namespace {

// A missing child is recorded as a failure with its name, yet null is still returned, because a
// gtest ASSERT needs a void function. Callers that use the result at once would then crash, and
// the logged name tells which widget is gone.
template <class T>
T* child(QObject& owner, const QString& name) {
    T* found = owner.findChild<T*>(name);
    EXPECT_NE(found, nullptr) << name.toStdString();
    return found;
}

class ProjectInfoDialogTest : public PanelProjectFixture {
protected:
    // Each name goes to the panel at its own index, so the list must not be longer than the
    // project has panels.
    void name(const std::string& scheme, const std::vector<std::string>& names) {
        project()->setNamingScheme(scheme);
        for (size_t i = 0; i < names.size(); ++i)
            project()->panel(i)->setName(names[i]);
    }
    QString shown(QProjectInfoDialog& dialog, const char* label) { return child<QLabel>(dialog, label)->text(); }
};

} // namespace

TEST(ProjectInfoDurationText, FramesThenMinutesAndSeconds) {
    const struct {
        // Frames are divided by the rate and cut to whole seconds: 59 / 25 = 2.36 gives 2 sec.
        // Minutes do not roll over into hours: 90000 / 24 = 3750 seconds gives 62 min 30 sec.
        long long frames;
        int fps;
        const char* text;
    } cases[] = {
        {1500, 25, "1500 frames /\n1 min 0 sec "},
        {59, 25, "59 frames /\n0 min 2 sec "},
        {0, 25, "0 frames /\n0 min 0 sec "},
        {90000, 24, "90000 frames /\n62 min 30 sec "},
        // No frame rate: no time can be given.
        {1500, 0, "1500 frames"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(QProjectInfoDialog::durationText(c.frames, c.fps).toStdString(), c.text) << c.frames;
}

TEST_F(ProjectInfoDialogTest, ShotsAndScenesAreDistinctNumbersOfTheNames) {
    makeProject(4);
    ASSERT_FALSE(HasFatalFailure());
    const struct {
        const char* what;
        std::string scheme;
        std::vector<std::string> names;
        // A shot number counts together with its scene and episode, and a scene with its episode.
        // In "two scenes", SH010 under SC010 and under SC020 are two shots, and SC020 under EP010
        // and under EP020 are two scenes. A scheme with neither number puts all panels into one
        // shot of one scene.
        int shots, scenes;
    } cases[] = {
        {"three of one shot, one of another",
         "EP%ep_SC%sc_SH%sh_PN%pn",
         {"EP010_SC010_SH010_PN010", "EP010_SC010_SH010_PN020", "EP010_SC010_SH010_PN030", "EP010_SC010_SH020_PN010"},
         2,
         1},
        {"two scenes",
         "EP%ep_SC%sc_SH%sh_PN%pn",
         {"EP010_SC010_SH010_PN010", "EP010_SC020_SH010_PN010", "EP010_SC020_SH020_PN010", "EP020_SC020_SH020_PN010"},
         4,
         3},
        {"panel numbers only", "PN%pn", {"PN1", "PN2", "PN3", "PN4"}, 1, 1},
    };
    // The rows rename the same four panels, so a row with fewer than four names would leave names
    // of the row before in the count.
    for (const auto& c : cases) {
        name(c.scheme, c.names);
        // No count can be -1, so an output left unwritten fails the checks.
        int shots = -1, scenes = -1;
        QProjectInfoDialog::countShotsAndScenes(*project(), shots, scenes);
        EXPECT_EQ(shots, c.shots) << c.what;
        EXPECT_EQ(scenes, c.scenes) << c.what;
    }
}

TEST_F(ProjectInfoDialogTest, TheMenuEntryShowsTheFiguresAndLeavesTheProjectUnmarked) {
    makeProject(30);
    ASSERT_FALSE(HasFatalFailure());
    ProjectSettings& settings = *project()->settings();
    settings.setFramesPerSecond(25);
    // 30 panels of 50 frames make the fixed time of 1500 frames, which is 60 seconds at 25 frames
    // per second.
    settings.setFixedPlaybackFrameInterval(50);
    settings.setCustomTimingDefaultDuration(25);
    settings.setCustomTimingPanelDuration(project()->panel(0)->uuid(), 59);
    settings.setPlaybackType(ProjectPlaybackTypeFixed);
    // Cleared after the setup, so that a mark found at the end comes from opening the dialog.
    project()->setChangedSinceSave(false);

    auto* bar = qobject_cast<QWorkspaceMenuBar*>(window.menuBar());
    ASSERT_NE(bar, nullptr);
    QAction* entry = nullptr;
    for (QAction* action : bar->projectMenu()->actions())
        if (action->text() == "Project Information...")
            entry = action;
    ASSERT_NE(entry, nullptr);
    EXPECT_TRUE(entry->isEnabled());
    // The checks sit inside the runner and would be skipped silently if no dialog came up; the
    // count shows that they ran once.
    int opened = 0;
    workspace.setDialogRunner([&](QDialog& d) {
        auto* dialog = qobject_cast<QProjectInfoDialog*>(&d);
        EXPECT_NE(dialog, nullptr);
        if (!dialog)
            return int(QDialog::Rejected);
        ++opened;
        EXPECT_EQ(dialog->windowTitle(), g_customApplication->appName() + ": Project Information");
        EXPECT_EQ(shown(*dialog, "panelCountLabel"), "30");
        EXPECT_EQ(shown(*dialog, "shotCountLabel"), "1");
        EXPECT_EQ(shown(*dialog, "sceneCountLabel"), "1");
        EXPECT_EQ(shown(*dialog, "panelResolutionLabel"), "32x16");
        EXPECT_EQ(shown(*dialog, "totalDurationFixedLabel"), "1500 frames /\n1 min 0 sec ");
        // 59 + 29 x 25 frames.
        EXPECT_EQ(shown(*dialog, "totalDurationBasicLabel"), "784 frames /\n0 min 31 sec ");
        return int(QDialog::Rejected);
    });
    entry->trigger();
    EXPECT_EQ(opened, 1);
    // The dialog gives the custom timing total too, and must do so without leaving the project on
    // another playback type.
    EXPECT_EQ(settings.playbackType(), ProjectPlaybackTypeFixed);
    EXPECT_FALSE(project()->changedSinceSave());
}

} // namespace QProjectInfoDialogTestCases
