#include "UI/Workspaces/QWorkspaceProjectMenu.h"

#include "MenuTestSupport.h"

#include "UI/Dialogs/QSetPanelsNameDialog.h"

#include "App/App/ProjectPanelManager.h"
#include "Base/FileSystem.h"
#include "Core/Panel.h"
#include "Core/Project.h"
#include "Core/ProjectDefaults.h"
#include "Core/ProjectSettings.h"
#include "Core/Stage.h"
#include "Core/StageEntryModel.h"
#include "Core/StageMaterial.h"
#include "Core/Track.h"
#include "Commands/Command.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>

#include <deque>
#include <memory>
#include <string>
#include <utility>

namespace QWorkspaceProjectMenuTestCases {

namespace {

class QWorkspaceProjectMenuTest : public ::testing::Test, protected menutest::MenuFixture {
protected:
    QWorkspaceProjectMenu* menu() { return bar()->projectMenu(); }
    Project* project() { return g_customApplication->project(); }
    std::string templatePath() {
        return G3D::FilePath::concat(g_customApplication->projectPanelManager()->projectFolder(),
                                     project()->defaultPanelFilePath());
    }
    // Answers the next boxes with their default button (true) or by closing
    // them (false), recording their titles.
    void answerBoxes(bool accept) {
        workspace.setMessageBoxAnswerer([this, accept](QMessageBox& box) -> QAbstractButton* {
            workspace.boxes.push_back({box.windowTitle(), box.text(), box.informativeText(), box.detailedText(),
                                       box.icon()});
            return accept ? box.defaultButton() : nullptr;
        });
    }
    static QByteArray contents(const std::string& path) {
        QFile file(QString::fromStdString(path));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

} // namespace

TEST_F(QWorkspaceProjectMenuTest, FramesPerSecondChangesTheProjectOnlyWhenAccepted) {
    ASSERT_TRUE(newProject());
    std::shared_ptr<ProjectSettings> settings = project()->settings();
    const int interval = settings->fixedPlaybackFrameInterval();
    const int duration = settings->customTimingDefaultDuration();
    struct Row {
        int result;
        int value;
        int fps, interval, duration;
    };
    // Cancel first: nothing moves, not even the two durations.
    const Row rows[] = {{QDialog::Rejected, 30, 24, interval, duration},
                        {QDialog::Accepted, 30, 30, 60, 60},
                        {QDialog::Accepted, 900, 500, 1000, 1000}};
    for (const Row& row : rows) {
        const int before = settings->framesPerSecond();
        int shownValue = -1;
        menu()->setDialogRunner([&](QDialog& dialog) {
            auto& input = static_cast<QInputDialog&>(dialog);
            shownValue = input.intValue();
            EXPECT_EQ(input.labelText(), "Frames Per Second:");
            input.setIntValue(row.value);
            return row.result;
        });
        menu()->framesPerSecondAction()->trigger();
        EXPECT_EQ(shownValue, before);
        EXPECT_EQ(settings->framesPerSecond(), row.fps);
        EXPECT_EQ(settings->fixedPlaybackFrameInterval(), row.interval);
        EXPECT_EQ(settings->customTimingDefaultDuration(), row.duration);
    }
}

TEST_F(QWorkspaceProjectMenuTest, StageUnitsEditsTheStageDefaultsButNotTheProjectsGridOrOcclusion) {
    ASSERT_TRUE(newProject());
    std::shared_ptr<ProjectSettings> settings = project()->settings();
    settings->setStageGridSize(10.0f);
    for (int result : {QDialog::Rejected, QDialog::Accepted}) {
        QString title;
        bool sectionHidden = false;
        menu()->setDialogRunner([&](QDialog& dialog) {
            title = dialog.windowTitle();
            QWidget* section = dialog.findChild<QWidget*>("stageSettingsWidget");
            sectionHidden = section && section->isHidden();
            dialog.findChild<QDoubleSpinBox*>("cameraDisplayScaleDoubleSpinBox")->setValue(7.0);
            dialog.findChild<QDoubleSpinBox*>("stageGridSizeSpinBox")->setValue(55.0);
            return result;
        });
        menu()->setStageUnitsAction();
        EXPECT_EQ(title, "Quarvel: Set Project Stage Defaults");
        EXPECT_TRUE(sectionHidden);
        EXPECT_FLOAT_EQ(project()->defaults()->cameraDisplayScale, result == QDialog::Accepted ? 7.0f : 1.0f);
        EXPECT_FLOAT_EQ(settings->stageGridSize(), 10.0f) << "the hidden section writes nothing";
    }
}

TEST_F(QWorkspaceProjectMenuTest, CopyToDefaultPanelReplacesTheTemplateOnlyAfterASuccessfulSave) {
    ASSERT_TRUE(newProject());
    ProjectPanelManager* manager = g_customApplication->projectPanelManager();
    const std::string path = templatePath();
    ASSERT_FALSE(G3D::FileSystem::exists(path));

    // No template yet: written without a question.
    menu()->copyToDefaultPanelAction()->trigger();
    ASSERT_TRUE(G3D::FileSystem::exists(path));
    ASSERT_FALSE(workspace.boxes.empty());
    EXPECT_EQ(workspace.boxes.back().text, "New 'Default Panel' has been set.\n");
    ASSERT_NE(manager->defaultPanel(), nullptr);
    EXPECT_NE(manager->defaultPanel()->uuid(), workspace.panel()->uuid());
    const QByteArray first = contents(path);
    ASSERT_FALSE(first.isEmpty());

    // The overwrite question declined: the old template stays as it was.
    workspace.boxes.clear();
    answerBoxes(false);
    menu()->copyToDefaultPanelAction()->trigger();
    ASSERT_EQ(workspace.boxes.size(), 1u);
    EXPECT_EQ(workspace.boxes[0].title, "Default Panel Exists:");
    EXPECT_EQ(contents(path), first);

    // A save that fails after the overwrite was accepted keeps the old file:
    // the temporary file cannot be made where a folder stands.
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(path + ".temp")));
    workspace.boxes.clear();
    answerBoxes(true);
    menu()->copyToDefaultPanelAction()->trigger();
    ASSERT_EQ(workspace.boxes.size(), 2u);
    EXPECT_EQ(workspace.boxes[1].icon, QMessageBox::Critical);
    EXPECT_TRUE(workspace.boxes[1].text.startsWith("Failed to set new 'Default Panel'.\n\n'"));
    EXPECT_EQ(contents(path), first);
    ASSERT_TRUE(QDir(QString::fromStdString(path + ".temp")).removeRecursively());

    // Accepted and saved: a new template with a new uuid.
    const std::string previousUuid = manager->defaultPanel()->uuid();
    menu()->copyToDefaultPanelAction()->trigger();
    EXPECT_TRUE(G3D::FileSystem::exists(path));
    EXPECT_NE(manager->defaultPanel()->uuid(), previousUuid);
}

TEST_F(QWorkspaceProjectMenuTest, ClearDefaultPanelInformsWithoutTemplateAndAsksBeforeRemoving) {
    ASSERT_TRUE(newProject());
    const std::string path = templatePath();
    menu()->clearDefaultPanelAction()->trigger();
    ASSERT_EQ(workspace.boxes.size(), 1u);
    EXPECT_EQ(workspace.boxes[0].text, "No 'Default Panel' is currently set.\n");

    menu()->copyToDefaultPanelAction()->trigger();
    ASSERT_TRUE(G3D::FileSystem::exists(path));
    answerBoxes(false);
    menu()->clearDefaultPanelAction()->trigger();
    EXPECT_TRUE(G3D::FileSystem::exists(path));
    answerBoxes(true);
    menu()->clearDefaultPanelAction()->trigger();
    EXPECT_FALSE(G3D::FileSystem::exists(path));
}

TEST_F(QWorkspaceProjectMenuTest, TagColourEntriesTagTheSelectedPanelsAsOneUndoStep) {
    ASSERT_TRUE(newProject());
    const std::string uuid = workspace.panel()->uuid();
    project()->currentSelectedPanelsUuids() = {{uuid, true}};
    const size_t steps = workspace.undoQueue().size();
    const std::pair<PanelTagColor, PanelTagColor> rows[] = {
        {PanelTagColorRed, PanelTagColorRed}, {PanelTagColorPurple, PanelTagColorPurple},
        {PanelTagColorNone, PanelTagColorNone}, {PanelTagColorGreen, PanelTagColorGreen}};
    for (const auto& [entry, expected] : rows) {
        menu()->tagColorAction(entry)->trigger();
        // A panel without a tag has no entry: it reads as None.
        PanelTagColor color = PanelTagColorNone;
        project()->settings()->panelTagColor(uuid, color);
        EXPECT_EQ(color, expected);
    }
    EXPECT_EQ(workspace.undoQueue().size(), steps + 4);
    workspace.undoCommand();
    PanelTagColor color = PanelTagColorNone;
    project()->settings()->panelTagColor(uuid, color);
    EXPECT_EQ(color, PanelTagColorNone);
    workspace.redoCommand();
    project()->settings()->panelTagColor(uuid, color);
    EXPECT_EQ(color, PanelTagColorGreen);
}

TEST_F(QWorkspaceProjectMenuTest, WithoutProjectTheMenuIsDisabledAndItsSlotsDoNothing) {
    menu()->updateMenuShow();
    EXPECT_FALSE(menu()->isEnabled());
    menu()->framesPerSecondAction()->trigger();
    menu()->copyToDefaultPanelAction()->trigger();
    menu()->clearDefaultPanelAction()->trigger();
    menu()->tagColorAction(PanelTagColorRed)->trigger();
    EXPECT_TRUE(workspace.boxes.empty());
    EXPECT_TRUE(workspace.undoQueue().empty());
    ASSERT_TRUE(newProject());
    menu()->updateMenuShow();
    EXPECT_TRUE(menu()->isEnabled());
    // The text tool locks the menu through its refreshes.
    bar()->setViewportToolContextMode(ViewportToolContextModeText);
    menu()->updateMenuShow();
    EXPECT_FALSE(menu()->isEnabled());
    bar()->setViewportToolContextMode(ViewportToolContextModeNone);
    menu()->updateMenuShow();
    EXPECT_TRUE(menu()->isEnabled());
}

TEST_F(QWorkspaceProjectMenuTest, DuplicatePanelsYieldsItsKeyToTheStageAndKeepsOverrides) {
    QAction* duplicate = menu()->duplicatePanelAction(PanelIncrementPanel);
    const QKeySequence keys(Qt::CTRL | Qt::SHIFT | Qt::Key_D);
    EXPECT_EQ(duplicate->shortcut(), keys);
    bar()->setViewportMode(ViewportModeStage);
    EXPECT_TRUE(duplicate->shortcut().isEmpty());
    // An override read while the key is withheld is what comes back.
    QSettings().setValue("UI/KeyboardShortcuts/Project/&Duplicate Panels/Increment &Panel Number", "Ctrl+Alt+D");
    bar()->loadKeyboardShortcuts();
    EXPECT_TRUE(duplicate->shortcut().isEmpty());
    bar()->setViewportMode(ViewportModeCanvas);
    EXPECT_EQ(duplicate->shortcut(), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_D));
    bar()->setViewportMode(ViewportModeNone);
    EXPECT_EQ(duplicate->shortcut(), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_D));
}

TEST_F(QWorkspaceProjectMenuTest, DuplicatePanelKeepsEachModelOnItsOwnMaterial) {
    ASSERT_TRUE(newProject());
    PanelSequence& panels = project()->panels();
    ASSERT_EQ(panels.size(), 1u);
    Stage* stage = panels[0]->stage();
    ASSERT_NE(stage, nullptr);
    auto red = std::make_shared<StageMaterial>("Red");
    red->setDiffuseColor(G3D::Color3(1, 0, 0));
    stage->addStageMaterial(red);
    auto model = std::static_pointer_cast<StageEntryModel>(Stage::newEntry(StageEntryTypeModel));
    model->setLabel("box");
    model->material = red->uuid();
    stage->addEntryToRoot(model);

    project()->currentSelectedPanelsUuids() = {{panels[0]->uuid(), true}};
    menu()->duplicatePanelAction(PanelIncrementPanel)->trigger();
    ASSERT_EQ(panels.size(), 2u);
    Stage* copied = panels[1]->stage();
    ASSERT_NE(copied, nullptr);
    auto copiedModel = std::dynamic_pointer_cast<StageEntryModel>(copied->stageEntryFromlabel("box", false));
    ASSERT_TRUE(copiedModel);
    auto material = copied->stageMaterial(copiedModel->material);
    ASSERT_TRUE(material) << "the copy names a material it does not hold: " << copiedModel->material;
    EXPECT_EQ(material->label(), "Red");
    EXPECT_NE(material, red);
}

TEST_F(QWorkspaceProjectMenuTest, PanelEntriesAddDuplicateRemoveAndDeletePanels) {
    ASSERT_TRUE(newProject());
    PanelSequence& panels = project()->panels();
    ASSERT_EQ(panels.size(), 1u);
    const std::string first = panels[0]->uuid();

    menu()->newPanelAction(PanelIncrementPanel)->trigger();
    ASSERT_EQ(panels.size(), 2u);
    EXPECT_EQ(panels[0]->uuid(), first);
    const std::string added = panels[1]->uuid();
    EXPECT_EQ(project()->currentPanel()->uuid(), added);

    // Duplicate the selection (the new panel alone); undo takes it back.
    project()->currentSelectedPanelsUuids() = {{added, true}};
    menu()->duplicatePanelAction(PanelIncrementShot)->trigger();
    ASSERT_EQ(panels.size(), 3u);
    EXPECT_EQ(panels[1]->uuid(), added);
    workspace.undoCommand();
    ASSERT_EQ(panels.size(), 2u);
    menu()->duplicatePanelAction(PanelIncrementPanel)->trigger();
    ASSERT_EQ(panels.size(), 3u);
    const std::string copy = panels[2]->uuid();

    // Remove to the waste bin, then delete for good; a declined question
    // deletes nothing.
    project()->currentSelectedPanelsUuids() = {{copy, true}};
    menu()->removePanelsAction()->trigger();
    ASSERT_EQ(panels.size(), 2u);
    for (const auto& panel : panels)
        EXPECT_NE(panel->uuid(), copy);

    project()->currentSelectedPanelsUuids() = {{added, true}};
    answerBoxes(false);
    menu()->deletePanelsAction()->trigger();
    EXPECT_EQ(panels.size(), 2u);
    ASSERT_FALSE(workspace.boxes.empty());
    answerBoxes(true);
    menu()->deletePanelsAction()->trigger();
    ASSERT_EQ(panels.size(), 1u);
    EXPECT_EQ(panels[0]->uuid(), first);

    // Nothing selected: nothing removed.
    project()->currentSelectedPanelsUuids().clear();
    menu()->removePanelsAction()->trigger();
    EXPECT_EQ(panels.size(), 1u);
}

TEST_F(QWorkspaceProjectMenuTest, RenamePanelAsksWithTheCurrentNameAndRenamesOnlyWhenAccepted) {
    ASSERT_TRUE(newProject());
    std::shared_ptr<Panel> panel = project()->currentPanel();
    ASSERT_TRUE(panel);
    const std::string before = panel->name();
    QAction* rename = menutest::find(menu(), "&Rename Panel...");
    ASSERT_NE(rename, nullptr);
    struct Row {
        int result;
        QString typed;
        std::string expected;
    };
    for (const Row& row : {Row{QDialog::Rejected, "Ignored", before}, Row{QDialog::Accepted, before.c_str(), before},
                           Row{QDialog::Accepted, "Opening", "Opening"}}) {
        QString shown, title;
        workspace.setDialogRunner([&](QDialog& dialog) {
            auto* field = dialog.findChild<QLineEdit*>("panelNameLineEdit");
            EXPECT_NE(field, nullptr);
            if (!field)
                return int(QDialog::Rejected);
            shown = field->text();
            title = dialog.windowTitle();
            field->setText(row.typed);
            return row.result;
        });
        rename->trigger();
        EXPECT_EQ(shown.toStdString(), before);
        EXPECT_EQ(title, "Quarvel: Rename Panel");
        EXPECT_EQ(panel->name(), row.expected) << row.typed.toStdString();
    }
    EXPECT_TRUE(QFile::exists(QString::fromStdString(panel->currentFilePath())));
}

TEST_F(QWorkspaceProjectMenuTest, ProjectNotesEditorWritesTextAndSettingOnlyOnOk) {
    ASSERT_TRUE(newProject());
    project()->projectNotes() = "Old";
    project()->setProjectNotesType(ProjectNotesType(1));
    QAction* notes = menutest::find(menu(), "Project Notes...");
    ASSERT_NE(notes, nullptr);
    for (const bool ok : {false, true}) {
        project()->setChangedSinceSave(false);
        workspace.updateWindowTitle();
        ASSERT_FALSE(window.windowTitle().contains(".zqz*\""));
        QString shown, title;
        int shownMode = -1;
        workspace.setDialogRunner([&](QDialog& dialog) {
            auto* text = dialog.findChild<QPlainTextEdit*>("plainTextEdit");
            auto* mode = dialog.findChild<QComboBox*>("modeComboBox");
            EXPECT_TRUE(text && mode);
            if (!text || !mode)
                return int(QDialog::Rejected);
            shown = text->toPlainText();
            shownMode = mode->currentIndex();
            title = dialog.windowTitle();
            text->setPlainText("New");
            mode->setCurrentIndex(2);
            if (ok)
                dialog.accept();
            else
                dialog.reject();
            return dialog.result();
        });
        notes->trigger();
        EXPECT_EQ(title, "Quarvel: Project Notes");
        EXPECT_EQ(shown, "Old");
        EXPECT_EQ(shownMode, 1);
        // Opening the editor marks the project changed even when cancelled,
        // and the window's title shows it.
        EXPECT_TRUE(project()->changedSinceSave());
        EXPECT_TRUE(window.windowTitle().contains(".zqz*\"")) << window.windowTitle().toStdString();
        if (!ok) {
            EXPECT_EQ(std::as_const(*project()).projectNotes(), "Old");
            EXPECT_EQ(int(project()->projectNotesType()), 1);
        }
    }
    EXPECT_EQ(std::as_const(*project()).projectNotes(), "New");
    EXPECT_EQ(int(project()->projectNotesType()), 2);
}

TEST_F(QWorkspaceProjectMenuTest, SetPanelsNameShowsTheApplicationsWindowAlsoWithoutAProject) {
    QAction* action = menutest::find(menu(), "&Set Panels Name...");
    ASSERT_NE(action, nullptr);
    ASSERT_EQ(project(), nullptr);
    action->trigger();
    QSetPanelsNameDialog* window = g_customApplication->setPanelsNameDialog();
    EXPECT_TRUE(window->isVisible());
    window->hide();
}

TEST_F(QWorkspaceProjectMenuTest, NewAudioTrackAddsATrackWhenAcceptedWithALabelAndRemoveTakesItAway) {
    ASSERT_TRUE(newProject());
    QAction* add = nullptr;
    for (QAction* action : menu()->actions())
        if (action->text() == "New Audio Track...")
            add = action;
    ASSERT_NE(add, nullptr);
    ASSERT_TRUE(add->isEnabled());
    const size_t tracks = project()->tracks().size();
    struct Row {
        int result;
        const char* text;
        size_t tracks;
    };
    const Row rows[] = {{QDialog::Rejected, "Music", tracks},
                        {QDialog::Accepted, "", tracks},
                        {QDialog::Accepted, "Music", tracks + 1}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        QString proposed;
        menu()->setDialogRunner([&](QDialog& dialog) {
            auto& input = static_cast<QInputDialog&>(dialog);
            proposed = input.textValue();
            EXPECT_EQ(input.windowTitle(), "New Audio Track:");
            EXPECT_EQ(input.labelText(), "Label:");
            input.setTextValue(row.text);
            return row.result;
        });
        add->trigger();
        EXPECT_EQ(proposed, QString("Audio Track %1").arg(tracks + 1));
        EXPECT_EQ(project()->tracks().size(), row.tracks);
    }
    ASSERT_EQ(project()->tracks().back()->label(), "Music");
    std::string label;
    workspace.undoQueue().back()->label(label);
    EXPECT_EQ(label, "Add Audio Track");

    emit menu()->aboutToShow();
    QAction* remove = nullptr;
    for (QAction* action : menu()->removeAudioTrackMenu()->actions())
        if (action->text() == "Remove \"Music\"")
            remove = action;
    ASSERT_NE(remove, nullptr);
    ASSERT_TRUE(remove->isEnabled());
    remove->trigger();
    EXPECT_EQ(project()->tracks().size(), tracks);
    workspace.undoQueue().back()->label(label);
    EXPECT_EQ(label, "Remove Audio Track");
}

TEST_F(QWorkspaceProjectMenuTest, EditAudioTrackInformationEditsTheChosenTrackInOneStep) {
    ASSERT_TRUE(newProject());
    auto music = std::make_shared<Track>("Music");
    project()->addTrack(music, -1);
    emit menu()->aboutToShow();
    QAction* edit = nullptr;
    for (QAction* action : menu()->editInfoAudioTrackMenu()->actions())
        if (action->text() == "Edit \"Music\"...")
            edit = action;
    ASSERT_NE(edit, nullptr);
    ASSERT_TRUE(edit->isEnabled());
    const size_t before = workspace.undoQueue().size();
    QString title;
    workspace.setDialogRunner([&](QDialog& dialog) {
        title = dialog.windowTitle();
        auto* label = dialog.findChild<QLineEdit*>("labelLineEdit");
        EXPECT_NE(label, nullptr);
        if (label) {
            EXPECT_EQ(label->text(), "Music");
            label->setText("Score");
        }
        return int(QDialog::Accepted);
    });
    edit->trigger();
    EXPECT_EQ(title, "Edit Track Information:");
    EXPECT_EQ(music->label(), "Score");
    ASSERT_EQ(workspace.undoQueue().size(), before + 1);
    std::string label;
    workspace.undoQueue().back()->label(label);
    EXPECT_EQ(label, "Edit Track Information");
}

} // namespace QWorkspaceProjectMenuTestCases
