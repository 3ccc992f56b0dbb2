/*
 * Exercises the Save As dialog on its own and through the workspace's saveAllAs, on real folders
 * inside a temporary directory. The fixture replaces the application's file access with a
 * recording double that answers the folder chooser and grants or refuses access. Dialogs opened by
 * the workspace are answered by a runner the test installs, which has to be in place before the
 * call that opens them. The remembered parent folder lives in QSettings and links the tests to the
 * dialog: it is set before each test and removed after it.
 */
#include "UI/Dialogs/QSaveAsProjectDialog.h"

#include "../TestFileAccessUtils.h"
#include "../TestWorkspaceWidget.h"
#include "App/App/ProjectPanelManager.h"
#include "Core/Canvas.h"
#include "Core/Layer.h"
#include "Core/Panel.h"
#include "Core/Project.h"

#include <gtest/gtest.h>

#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <filesystem>

namespace QSaveAsProjectDialogTestCases {

namespace {

namespace fs = std::filesystem;

// A name that finds nothing is reported here, as the null goes straight back to callers that use
// it unchecked.
template <class T>
T* child(QObject& owner, const char* name) {
    T* found = owner.findChild<T*>(name);
    EXPECT_NE(found, nullptr) << name;
    return found;
}

class QSaveAsProjectDialogTest : public ::testing::Test {
protected:
    // Both folders must exist before a dialog is built, and the setting makes each dialog start in
    // the first one. The second stays empty until a test chooses it.
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        first = folder.path().toStdString() + "/first";
        second = folder.path().toStdString() + "/second";
        fs::create_directory(first);
        fs::create_directory(second);
        access = std::make_shared<TestFileAccessUtils>();
        g_customApplication->setFileAccess(access);
        QSettings().setValue(QSaveAsProjectDialog::kParentDirectoryKey, QString::fromStdString(first));
    }
    // The runner is dropped first because it may hold references to locals of a test body that has
    // already ended. The project is closed while the file access double is still installed, and
    // only then is the double taken away.
    void TearDown() override {
        workspace.setDialogRunner({});
        if (g_customApplication->projectPanelManager())
            workspace.closeProject(false, false);
        g_customApplication->setFileAccess(nullptr);
        QSettings().remove(QSaveAsProjectDialog::kParentDirectoryKey);
    }

    // Clicks the real button instead of calling accept(), so the dialog's own checks on name and
    // access run.
    static void pressOk(QDialog& dialog) {
        QTest::mouseClick(child<QDialogButtonBox>(dialog, "buttonBox")->button(QDialogButtonBox::Ok), Qt::LeftButton);
    }
    static void pressCancel(QDialog& dialog) {
        QTest::mouseClick(child<QDialogButtonBox>(dialog, "buttonBox")->button(QDialogButtonBox::Cancel),
                          Qt::LeftButton);
    }
    QString remembered() const { return QSettings().value(QSaveAsProjectDialog::kParentDirectoryKey).toString(); }
    // Counts the access requests alone. The folder chooser is logged in the same list as
    // "openFolder" and must not be counted.
    size_t accessRequests() const {
        size_t n = 0;
        for (const auto& request : access->requests)
            n += request.kind == "allowFolder";
        return n;
    }

    // A new project "Story" in the first folder, through the new-project road.
    void newProject() {
        // This runner stays installed after the helper returns, so a test that opens another
        // dialog has to replace it first.
        workspace.setDialogRunner([&](QDialog& dialog) {
            dialog.findChild<QLineEdit*>("projectNameLineEdit")->setText("Story");
            dialog.findChild<QLineEdit*>("parentDirectoryLineEdit")->setText(QString::fromStdString(first));
            // 32 by 16 pixels is small but still contains the pixel at 3, 4 that the copy test
            // marks.
            dialog.findChild<QLineEdit*>("resolutionXLineEdit")->setText("32");
            dialog.findChild<QLineEdit*>("resolutionYLineEdit")->setText("16");
            dialog.findChild<QDoubleSpinBox*>("framesPerSecondsDoubleSpinBox")->setValue(24.0);
            return int(QDialog::Accepted);
        });
        ASSERT_TRUE(workspace.newProject());
        ASSERT_NE(g_customApplication->project(), nullptr);
    }

    // Members are destroyed in reverse order, so the workspace goes before the window it was built
    // on, and the temporary folder is deleted last.
    QTemporaryDir folder;
    std::string first;
    std::string second;
    std::shared_ptr<TestFileAccessUtils> access;
    QWorkspaceWindow window;
    TestWorkspaceWidget workspace{&window};
};

} // namespace

TEST_F(QSaveAsProjectDialogTest, SaveAsWritesTheCopyUnderTheLegalNameAndItReopens) {
    newProject();
    std::shared_ptr<Panel> panel = workspace.panel();
    ASSERT_TRUE(panel && panel->canvasLoaded());
    uint8_t* pixel = panel->canvas()->getLayers().front()->getPixel(3, 4, true, true);
    // Four different values, so a lost or swapped channel would show after reopening.
    pixel[0] = 9, pixel[1] = 99, pixel[2] = 199, pixel[3] = 255;
    // The pixel was written straight through the pointer and not by an edit command, so the change
    // is flagged by hand.
    panel->setChangedSinceSave(true);

    QString shownName, shownTitle;
    // Creating the project may have logged requests of its own; the checks below read the front of
    // the list.
    access->requests.clear();
    // Queued as the chooser's answer: the click on the select button gets the second folder back.
    access->answers.push_back(second);
    workspace.setDialogRunner([&](QDialog& dialog) {
        shownTitle = dialog.windowTitle();
        shownName = child<QLineEdit>(dialog, "projectNameLineEdit")->text();
        // The remembered folder is where the chooser starts.
        QTest::mouseClick(child<QPushButton>(dialog, "parentDirectorySelectPushButton"), Qt::LeftButton);
        child<QLineEdit>(dialog, "projectNameLineEdit")->setText("Copy/Two:x");
        pressOk(dialog);
        // Returns what the dialog decided itself, so a refused OK would reach the workspace as a
        // refusal.
        return dialog.result();
    });
    workspace.saveAllAs();
    EXPECT_EQ(shownTitle, "Quarvel: Save As All");
    EXPECT_EQ(shownName, "Story");
    ASSERT_FALSE(access->requests.empty());
    EXPECT_EQ(access->requests.front().kind, "openFolder");
    EXPECT_EQ(access->requests.front().startPath, first);
    EXPECT_EQ(access->requests.front().message, "Select Parent Folder");
    // The chosen parent is remembered once the dialog is accepted; the cancelling test below shows
    // the other case.
    EXPECT_EQ(remembered().toStdString(), second);

    // "/" and ":" cannot leave the chosen folder.
    const std::string copy = second + "/Copy_Two_x/Copy_Two_x.zqz";
    // With the "/" kept, "Copy/Two:x" would have made a folder "Copy". Each illegal character
    // becomes "_", giving "Copy_Two_x" for both the folder and the file.
    EXPECT_FALSE(fs::exists(second + "/Copy"));
    ASSERT_NE(g_customApplication->project(), nullptr);
    // After Save As the open project is the copy, so later saves go there and not to the original.
    EXPECT_EQ(g_customApplication->project()->currentFilePath(), copy);
    EXPECT_TRUE(fs::exists(copy));
    EXPECT_EQ(g_customApplication->recentProjects().front().second, copy);
    EXPECT_EQ(workspace.panel(), g_customApplication->project()->currentPanel());
    // The original stays where it was.
    EXPECT_TRUE(fs::exists(first + "/Story/Story.zqz"));

    // The project is closed first so that the pixel checked below comes from the written file and
    // not from memory.
    ASSERT_TRUE(workspace.closeProject(false, false));
    workspace.setDialogRunner({});
    ASSERT_TRUE(workspace.openProject(copy, true));
    ASSERT_NE(g_customApplication->project(), nullptr);
    std::shared_ptr<Panel> reopened = workspace.panel();
    ASSERT_TRUE(reopened);
    // Loads already under way are waited for before the panel is asked for directly; errors then
    // explains a canvas that is still missing.
    g_customApplication->projectPanelManager()->waitForLoads();
    std::string errors;
    g_customApplication->projectPanelManager()->loadPanel(reopened->uuid(), true, false, errors);
    ASSERT_TRUE(reopened->canvasLoaded()) << errors;
    const uint8_t* kept = reopened->canvas()->getLayers().front()->getPixel(3, 4);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept[0], 9);
    EXPECT_EQ(kept[1], 99);
    EXPECT_EQ(kept[2], 199);
    EXPECT_EQ(kept[3], 255);
}

TEST_F(QSaveAsProjectDialogTest, NameChecksComeBeforeTheAccessRequest) {
    // Both folders lie in the remembered parent, where the dialogs below start, so these two names
    // are taken.
    fs::create_directory(first + "/Story");
    fs::create_directory(first + "/a_b");
    const QString noName = "No Project Name Specified.";
    const QString exists = "'Project Folder' Name Exists in this parent Folder already.";
    // Each row gives the typed name, whether OK closes the dialog, and the message expected when
    // it does not.
    const struct {
        const char* name;
        bool accepted;
        QString message;
    } cases[] = {
        {"New", true, ""},
        {"   ", true, ""},  // blanks are a name
        {"", false, noName},
        {"Story", false, exists},  // the opener's preset name in the same folder
        {"a/b", false, exists},    // written as "a_b", which is taken
    };
    for (const auto& c : cases) {
        // Boxes and requests pile up across rows, so both are emptied to let the counts below
        // stand for one press of OK.
        workspace.boxes.clear();
        access->requests.clear();
        QSaveAsProjectDialog dialog(nullptr);
        child<QLineEdit>(dialog, "projectNameLineEdit")->setText(c.name);
        pressOk(dialog);
        EXPECT_EQ(dialog.result() == QDialog::Accepted, c.accepted) << c.name;
        if (c.accepted) {
            EXPECT_TRUE(workspace.boxes.empty()) << c.name;
            // A name that passes leads to exactly one access request; a refused one must stop
            // before any is made.
            EXPECT_EQ(accessRequests(), 1u) << c.name;
        } else {
            ASSERT_EQ(workspace.boxes.size(), 1u) << c.name;
            EXPECT_EQ(workspace.boxes[0].title, QString()) << c.name;
            EXPECT_EQ(workspace.boxes[0].text, c.message) << c.name;
            EXPECT_EQ(accessRequests(), 0u) << c.name;
        }
    }
}

TEST_F(QSaveAsProjectDialogTest, RefusedAccessAndCancelKeepTheRememberedFolder) {
    {
        // The name is valid here, so the refused access is what keeps the dialog open, and no
        // message box is expected for it.
        access->allow = false;
        QSaveAsProjectDialog dialog(nullptr);
        child<QLineEdit>(dialog, "projectNameLineEdit")->setText("New");
        pressOk(dialog);
        EXPECT_NE(dialog.result(), QDialog::Accepted);
        EXPECT_TRUE(workspace.boxes.empty());
        access->allow = true;
    }
    {
        access->answers.push_back(second);
        QSaveAsProjectDialog dialog(nullptr);
        EXPECT_EQ(child<QLineEdit>(dialog, "parentDirectoryLineEdit")->text().toStdString(), first);
        EXPECT_EQ(child<QPushButton>(dialog, "parentDirectorySelectPushButton")->text(), "Selected Folder: 'first'");
        // The line edit holds the full path but is hidden; the user sees the button, which shows
        // just the last part of the path.
        EXPECT_TRUE(child<QWidget>(dialog, "parentDirectoryLineEditWidget")->isHidden());
        QTest::mouseClick(child<QPushButton>(dialog, "parentDirectorySelectPushButton"), Qt::LeftButton);
        EXPECT_EQ(child<QLineEdit>(dialog, "parentDirectoryLineEdit")->text().toStdString(), second);
        EXPECT_EQ(child<QPushButton>(dialog, "parentDirectorySelectPushButton")->text(), "Selected Folder: 'second'");
        // The choice has already reached the line edit, so Cancel is what must keep it out of the
        // settings.
        pressCancel(dialog);
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
    }
    EXPECT_EQ(remembered().toStdString(), first);
    // A cancelled chooser changes nothing.
    QSaveAsProjectDialog dialog(nullptr);
    // The one queued answer was used above, so this chooser has nothing to return and counts as
    // cancelled.
    QTest::mouseClick(child<QPushButton>(dialog, "parentDirectorySelectPushButton"), Qt::LeftButton);
    EXPECT_EQ(child<QLineEdit>(dialog, "parentDirectoryLineEdit")->text().toStdString(), first);
}

TEST_F(QSaveAsProjectDialogTest, CancelledSaveAsWritesNothing) {
    newProject();
    const std::string path = g_customApplication->project()->currentFilePath();
    // Replaces the runner left by newProject, which would have accepted the dialog.
    workspace.setDialogRunner([](QDialog&) { return int(QDialog::Rejected); });
    workspace.saveAllAs();
    EXPECT_EQ(g_customApplication->project()->currentFilePath(), path);
    EXPECT_TRUE(fs::is_empty(second));
}

} // namespace QSaveAsProjectDialogTestCases
