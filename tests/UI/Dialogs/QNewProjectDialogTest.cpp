/*
 * Tests the new project dialog in two ways: built alone, to check its fields, presets and what OK
 * accepts, and through the workspace's newProject, to check what reaches the disk. In the second
 * way a runner lambda fills in the dialog, presses its real OK button and returns dialog.result(),
 * so the dialog's own checks decide whether a project is made. Refusal messages are collected in
 * workspace.boxes. The parent folder reaches the dialog through QSettings, which the fixture sets
 * before each test and clears afterwards.
 */
#include "UI/Dialogs/QNewProjectDialog.h"

#include "../TestFileAccessUtils.h"
#include "../TestWorkspaceWidget.h"
#include "App/App/ProjectPanelManager.h"
#include "Core/Project.h"
#include "Core/ProjectSettings.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <filesystem>

namespace QNewProjectDialogTestCases {

namespace {

// Finds a widget by object name, where T may also be a base class such as QWidget. A fatal ASSERT
// cannot be used in a function that returns a value, so a missing widget is reported by name and
// null is still returned, which the callers then dereference.
template <class T>
T* child(QObject& owner, const char* name) {
    T* found = owner.findChild<T*>(name);
    EXPECT_NE(found, nullptr) << name;
    return found;
}

namespace fs = std::filesystem;

class QNewProjectDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        // One level below the temporary folder, so that a name such as "../escape" would still
        // land inside the folder that is deleted at the end.
        parent = folder.path().toStdString() + "/parent";
        fs::create_directory(parent);
        access = std::make_shared<TestFileAccessUtils>();
        g_customApplication->setFileAccess(access);
        // Has to be stored before a dialog is built, as this is where the dialog gets its parent
        // folder from.
        QSettings().setValue(QNewProjectDialog::kParentDirectoryKey, QString::fromStdString(parent));
    }
    // Many tests here never open a project, hence the check before closing. The setting would
    // otherwise outlive the test.
    void TearDown() override {
        if (g_customApplication->projectPanelManager())
            workspace.closeProject(false, false);
        g_customApplication->setFileAccess(nullptr);
        QSettings().remove(QNewProjectDialog::kParentDirectoryKey);
    }

    // Clicks the real button, so the dialog's checks run. A QDialog starts with result 0, which is
    // Rejected, so after a refused press the result still reads as not accepted.
    static void pressOk(QNewProjectDialog& dialog) {
        QTest::mouseClick(child<QDialogButtonBox>(dialog, "buttonBox")->button(QDialogButtonBox::Ok), Qt::LeftButton);
    }

    QTemporaryDir folder;
    std::string parent;
    std::shared_ptr<TestFileAccessUtils> access;
    QWorkspaceWindow window;
    // Holds the window's address, so it has to be declared after it.
    TestWorkspaceWidget workspace{&window};
};

} // namespace

TEST_F(QNewProjectDialogTest, NewProjectThroughTheDialogMakesTheFoldersAndTheProjectFile) {
    // Different from the parent folder in the settings, so the checks below can tell the two
    // apart.
    const std::string chosen = folder.path().toStdString() + "/chosen";
    fs::create_directory(chosen);
    // Must be waiting before the folder button is clicked, since the click asks for it at once.
    access->answers.push_back(chosen);
    workspace.setDialogRunner([&](QDialog& base) {
        auto& dialog = dynamic_cast<QNewProjectDialog&>(base);
        QTest::mouseClick(child<QPushButton>(dialog, "parentDirectorySelectPushButton"), Qt::LeftButton);
        child<QLineEdit>(dialog, "projectNameLineEdit")->setText("Storyboard");
        // Index 4 is the 1280 by 720 preset, which the canvas size below confirms.
        child<QComboBox>(dialog, "resolutionComboBox")->setCurrentIndex(4);
        child<QDoubleSpinBox>(dialog, "framesPerSecondsDoubleSpinBox")->setValue(24.0);
        pressOk(dialog);
        // Passes on what the dialog decided, instead of a fixed Accepted that would hide a
        // refusal.
        return dialog.result();
    });
    ASSERT_TRUE(workspace.newProject());
    EXPECT_TRUE(workspace.boxes.empty());

    const std::string projectFolder = chosen + "/Storyboard";
    EXPECT_TRUE(fs::is_directory(projectFolder + "/Panels"));
    EXPECT_TRUE(fs::is_directory(projectFolder + "/Assets"));
    EXPECT_TRUE(fs::is_regular_file(projectFolder + "/Storyboard.zqz"));
    Project* project = g_customApplication->project();
    ASSERT_NE(project, nullptr);
    EXPECT_EQ(project->currentFilePath(), projectFolder + "/Storyboard.zqz");
    EXPECT_EQ(project->defaultCanvasWidth(), 1280);
    EXPECT_EQ(project->defaultCanvasheight(), 720);
    EXPECT_EQ(project->settings()->framesPerSecond(), 24);
    EXPECT_EQ(project->settings()->fixedPlaybackFrameInterval(), 48);
    // Both files were just written: the title marks no unsaved work.
    EXPECT_TRUE(window.windowTitle().contains("Storyboard.zqz")) << window.windowTitle().toStdString();
    EXPECT_FALSE(window.windowTitle().contains('*')) << window.windowTitle().toStdString();
    // The folder chosen is remembered for the next new project.
    EXPECT_EQ(QSettings().value(QNewProjectDialog::kParentDirectoryKey).toString().toStdString(), chosen);
    ASSERT_FALSE(access->requests.empty());
    EXPECT_EQ(access->requests.front().kind, "openFolder");
    // The chooser opened at the folder from the settings, before the new choice replaced it.
    EXPECT_EQ(access->requests.front().startPath, parent);
}

TEST_F(QNewProjectDialogTest, NamesThatLeaveTheParentFolderAreRefused) {
    // Has to exist before OK is pressed, for the last row of the table.
    fs::create_directory(parent + "/Existing");
    const QString noName = "No Project Name Specified.";
    const QString exists = "'Project Folder' Name Exists in this parent Directory already.";
    const QString unsafe = "The Project Name cannot hold \"/\", nor be \".\" or \"..\".";
    // Dots are refused only when they are the whole name, so "a..b" passes while ".." does not.
    // Any slash is refused, even a leading one as in "/tmp". Names are not trimmed, so three
    // spaces pass as a name.
    const struct {
        const char* name;
        bool accepted;
        QString message;
    } cases[] = {
        {"Story", true, ""},          {"a..b", true, ""},     {"   ", true, ""},
        {"", false, noName},          {"a/b", false, unsafe}, {"..", false, unsafe},
        {"../escape", false, unsafe}, {".", false, unsafe},   {"/tmp", false, unsafe},
        {"Existing", false, exists},
    };
    for (const auto& c : cases) {
        // The boxes build up in the workspace across rows, so they are emptied before each one.
        workspace.boxes.clear();
        // A new dialog for each row, so that neither the text nor the result carries over.
        QNewProjectDialog dialog(nullptr, nullptr);
        child<QLineEdit>(dialog, "projectNameLineEdit")->setText(QString::fromUtf8(c.name));
        pressOk(dialog);
        EXPECT_EQ(dialog.result() == QDialog::Accepted, c.accepted) << c.name;
        if (c.accepted) {
            EXPECT_TRUE(workspace.boxes.empty()) << c.name;
            // The folder the opener makes is a direct child of the parent.
            const fs::path made = fs::path(QNewProjectDialog::projectFolderPath(parent, c.name)).lexically_normal();
            // lexically_normal folds ".." without looking at the disk, where this folder does not
            // exist yet. A name like "../escape" would fold to a sibling of the parent and fail
            // here.
            EXPECT_EQ(made.parent_path(), fs::path(parent)) << c.name;
        } else {
            // Fatal, because the next lines read the first box.
            ASSERT_EQ(workspace.boxes.size(), 1u) << c.name;
            EXPECT_EQ(workspace.boxes[0].text, c.message) << c.name;
            EXPECT_EQ(workspace.boxes[0].title, QString()) << c.name;
        }
        // Every press of OK remembers the parent folder.
        EXPECT_EQ(QSettings().value(QNewProjectDialog::kParentDirectoryKey).toString().toStdString(), parent);
    }
}

TEST_F(QNewProjectDialogTest, ARefusedNameMakesNothingOutsideTheParent) {
    workspace.setDialogRunner([&](QDialog& base) {
        auto& dialog = dynamic_cast<QNewProjectDialog&>(base);
        child<QLineEdit>(dialog, "projectNameLineEdit")->setText("../escape");
        pressOk(dialog);
        return dialog.result();
    });
    // True comes back although the dialog refused the name, so the return value does not say
    // whether a project was made; the null project below does.
    EXPECT_TRUE(workspace.newProject());
    EXPECT_EQ(g_customApplication->project(), nullptr);
    // The place "../escape" would lead to from the parent folder.
    EXPECT_FALSE(fs::exists(folder.path().toStdString() + "/escape"));
    EXPECT_EQ(workspace.boxes.size(), 1u);
}

TEST_F(QNewProjectDialogTest, RefusedFolderAccessKeepsTheDialogOpenWithoutAMessage) {
    // The name used is valid, so the refused access is all that stops the dialog here.
    access->allow = false;
    QNewProjectDialog dialog(nullptr, nullptr);
    child<QLineEdit>(dialog, "projectNameLineEdit")->setText("Story");
    pressOk(dialog);
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(workspace.boxes.empty());
}

TEST_F(QNewProjectDialogTest, FrameRateStaysAboveZero) {
    QNewProjectDialog dialog(nullptr, nullptr);
    EXPECT_EQ(child<QDoubleSpinBox>(dialog, "framesPerSecondsDoubleSpinBox")->value(), 25.0);
    child<QDoubleSpinBox>(dialog, "framesPerSecondsDoubleSpinBox")->setValue(0.0);
    // The spin box raises 0 to its own minimum. The test fixes only that this lies above zero, not
    // its exact value.
    EXPECT_GT(child<QDoubleSpinBox>(dialog, "framesPerSecondsDoubleSpinBox")->value(), 0.0);
    EXPECT_EQ(child<QDoubleSpinBox>(dialog, "framesPerSecondsDoubleSpinBox")->maximum(), 500.0);
}

TEST_F(QNewProjectDialogTest, PresetsFillTheSizeAndCustomUnlocksIt) {
    QNewProjectDialog dialog(nullptr, nullptr);
    // Other tests pick presets by number, so the order matters to them too: 4 for 1280 by 720 and
    // 7 for Custom.
    ASSERT_EQ(child<QComboBox>(dialog, "resolutionComboBox")->count(), 8);
    EXPECT_EQ(child<QComboBox>(dialog, "resolutionComboBox")->currentIndex(), 3);
    EXPECT_EQ(child<QComboBox>(dialog, "resolutionComboBox")->itemText(5), "788x576 - PAL Square Pixel");
    EXPECT_EQ(child<QComboBox>(dialog, "resolutionComboBox")->itemText(7), "Custom");
    EXPECT_FALSE(child<QLineEdit>(dialog, "resolutionXLineEdit")->isEnabled());

    // Passing through preset 0 shows that Custom keeps the numbers of the preset before it, 4096
    // by 3112, and merely unlocks the fields.
    child<QComboBox>(dialog, "resolutionComboBox")->setCurrentIndex(0);
    child<QComboBox>(dialog, "resolutionComboBox")->setCurrentIndex(7);
    EXPECT_TRUE(child<QLineEdit>(dialog, "resolutionXLineEdit")->isEnabled());
    EXPECT_TRUE(child<QLabel>(dialog, "resolutionLabel")->isEnabled());
    EXPECT_EQ(child<QLineEdit>(dialog, "resolutionXLineEdit")->text(), "4096");
    EXPECT_EQ(child<QLineEdit>(dialog, "resolutionYLineEdit")->text(), "3112");

    child<QLineEdit>(dialog, "resolutionXLineEdit")->setText("640");
    // Choosing a preset overwrites the typed 640 with its own 720 and locks the fields again.
    child<QComboBox>(dialog, "resolutionComboBox")->setCurrentIndex(6);
    EXPECT_EQ(child<QLineEdit>(dialog, "resolutionXLineEdit")->text(), "720");
    EXPECT_EQ(child<QLineEdit>(dialog, "resolutionYLineEdit")->text(), "534");
    EXPECT_FALSE(child<QLineEdit>(dialog, "resolutionYLineEdit")->isEnabled());
}

TEST_F(QNewProjectDialogTest, FolderButtonShowsTheFolderName) {
    EXPECT_EQ(QNewProjectDialog::folderButtonText("/home/user/My Films"), "Selected Folder: 'My Films'");
    QNewProjectDialog dialog(nullptr, nullptr);
    EXPECT_EQ(child<QPushButton>(dialog, "parentDirectorySelectPushButton")->text(), "Selected Folder: 'parent'");
    // The dialog is never shown, so isVisible would be false for all its widgets. isHidden is true
    // here only because these were hidden explicitly.
    EXPECT_TRUE(child<QWidget>(dialog, "detailsWidget")->isHidden());
    EXPECT_TRUE(child<QWidget>(dialog, "parentDirectoryLineEditWidget")->isHidden());
}

TEST_F(QNewProjectDialogTest, SizesOutsideWhatTheCanvasHoldsAreRefusedWithTheRange) {
    const QString range = "The panel width and height must each be a whole number from 4 to 8192 pixels.";
    const QString preview = "The Preview Resolution must give a preview from 1 to 8192 pixels on its long side.";
    // Both limits are included: 4 and 8192 pass, while 3 and 8193 are refused. An empty or
    // negative field gets the same range message as a size that is too large. The last three rows
    // keep a valid 1920 by 1080, so only the preview can be at fault.
    const struct {
        const char* width;
        const char* height;
        double previewSize;
        int previewUnit;
        QString message;
    } cases[] = {
        {"4", "4", 50, 1, ""},         {"8192", "8192", 100, 1, ""}, {"8192", "16", 8192, 0, ""},
        {"0", "0", 50, 1, range},      {"3", "1080", 50, 1, range},  {"1920", "8193", 50, 1, range},
        {"99999", "99999", 50, 1, range}, {"", "1080", 50, 1, range}, {"1920", "-5", 50, 1, range},
        {"1920", "1080", 10000, 1, preview}, {"1920", "1080", 9000, 0, preview}, {"1920", "1080", 0, 1, preview},
    };
    for (const auto& c : cases) {
        workspace.boxes.clear();
        QNewProjectDialog dialog(nullptr, nullptr);
        child<QLineEdit>(dialog, "projectNameLineEdit")->setText("Story");
        // Custom has to be chosen before the sizes are typed, because it unlocks the fields and a
        // preset would overwrite them.
        child<QComboBox>(dialog, "resolutionComboBox")->setCurrentIndex(7);
        child<QLineEdit>(dialog, "resolutionXLineEdit")->setText(c.width);
        child<QLineEdit>(dialog, "resolutionYLineEdit")->setText(c.height);
        child<QDoubleSpinBox>(dialog, "previewResolutionDoubleSpinBox")->setValue(c.previewSize);
        child<QComboBox>(dialog, "previewResolutionUnitTypeComboBox")->setCurrentIndex(c.previewUnit);
        pressOk(dialog);
        // Names the failing row in the test output, as the loop gives no other hint of it.
        const std::string row = std::string(c.width) + " x " + c.height + " preview " + std::to_string(c.previewSize);
        EXPECT_EQ(dialog.result() == QDialog::Accepted, c.message.isEmpty()) << row;
        if (c.message.isEmpty()) {
            EXPECT_TRUE(workspace.boxes.empty()) << row;
        } else {
            ASSERT_EQ(workspace.boxes.size(), 1u) << row;
            EXPECT_EQ(workspace.boxes[0].text, c.message) << row;
        }
    }
}

TEST_F(QNewProjectDialogTest, AnImpossibleSizeMakesNoProject) {
    workspace.setDialogRunner([&](QDialog& base) {
        auto& dialog = dynamic_cast<QNewProjectDialog&>(base);
        child<QLineEdit>(dialog, "projectNameLineEdit")->setText("Huge");
        child<QComboBox>(dialog, "resolutionComboBox")->setCurrentIndex(7);
        child<QLineEdit>(dialog, "resolutionXLineEdit")->setText("99999");
        child<QLineEdit>(dialog, "resolutionYLineEdit")->setText("99999");
        pressOk(dialog);
        return dialog.result();
    });
    // As with a refused name, newProject still returns true when no project was made.
    EXPECT_TRUE(workspace.newProject());
    EXPECT_EQ(g_customApplication->project(), nullptr);
    // The size is refused before anything is written, so not even the project's folder is left
    // behind.
    EXPECT_FALSE(fs::exists(parent + "/Huge"));
    EXPECT_EQ(workspace.boxes.size(), 1u);
}

} // namespace QNewProjectDialogTestCases
