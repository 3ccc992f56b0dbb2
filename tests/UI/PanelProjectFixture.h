/*
 * Gives a test a scratch folder, a workspace and, once makeProject has run, a real project in that
 * folder. SetUp prepares only the surroundings: it installs the box answerer, notes the
 * preferences and sets three of them to fixed values. The project comes from the new-project
 * dialog, filled in by a dialog runner, and is then reached through project() and manager(), which
 * ask the global application anew at each call. TearDown clears the changed marks before it closes
 * the project, and puts the preferences back last.
 */
#pragma once
// A saved project of n panels on disk, opened in a test workspace with the
// interface's panel manager: the ground for the panel manager, the panel
// commands and the panel views. Boxes are recorded and answered with the
// standard button asked for next (the default once the list is used up).

#include "TestWorkspaceWidget.h"

#include "App/App/Preferences/ApplicationPreferences.h"
#include "Core/Panel.h"
#include "Core/Project.h"
#include "UI/QProjectPanelManager.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QSettings>
#include <QTemporaryDir>

#include <string>
#include <vector>

class PanelProjectFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        QSettings().setValue(QProjectPanelManager::kWasteBinInfoKey, true);
        // Works through the answers from the front, one entry per box. With {Yes, No}, the first
        // box gets Yes, the second No and the third its default button.
        workspace.setMessageBoxAnswerer([this](QMessageBox& box) -> QAbstractButton* {
            boxes.push_back({box.windowTitle(), box.text(), box.informativeText(), box.detailedText(), box.icon()});
            if (!answers.empty()) {
                const QMessageBox::StandardButton wanted = answers.front();
                answers.erase(answers.begin());
                // A listed NoButton answers with no button at all, which differs from an empty
                // list.
                if (wanted == QMessageBox::NoButton)
                    return nullptr;
                if (QAbstractButton* button = box.button(wanted))
                    return button;
            }
            // Also reached when the box lacks the wanted button; the entry is used up all the
            // same, so later answers keep their places.
            return box.defaultButton();
        });
        ApplicationPreferences* prefs = g_customApplication->preferences();
        // Filled by position, so the values must follow the member order of SavedPreferences. Two
        // swapped bools would compile without a word and be restored to the wrong preference.
        saved = {prefs->maximumOpenPanels(), prefs->autoRenamingActive(), prefs->autoRenamingPanels(),
                 prefs->autoRenamingActionsNew(), prefs->autoRenamingActionsReorder(),
                 prefs->autoRenamingWarningThreshold(), prefs->autoSaveOnPanelChange()};
        // Fixed values keep a test independent of the preferences it happens to start with. A test
        // about one of them sets it again after SetUp.
        prefs->setMaximumOpenPanels(1000);
        prefs->setAutoRenamingActive(false);
        prefs->setAutoSaveOnPanelChange(false);
    }
    void TearDown() override
    {
        // Unused answers must not reach a box raised while the project closes.
        answers.clear();
        // A test may leave panels that cannot be saved; nothing is kept.
        if (Project* open = project()) {
            for (const auto& panel : open->panels())
                if (panel)
                    panel->setChangedSinceSave(false);
            open->setChangedSinceSave(false);
        }
        // A test that never called makeProject may have no manager, and then there is nothing to
        // close.
        if (g_customApplication->projectPanelManager())
            workspace.closeProject(false, false);
        ApplicationPreferences* prefs = g_customApplication->preferences();
        prefs->setMaximumOpenPanels(saved.maximumOpenPanels);
        prefs->setAutoRenamingActive(saved.autoRenamingActive);
        prefs->setAutoRenamingPanels(saved.autoRenamingPanels);
        prefs->setAutoRenamingActionsNew(saved.autoRenamingActionsNew);
        prefs->setAutoRenamingActionsReorder(saved.autoRenamingActionsReorder);
        prefs->setAutoRenamingWarningThreshold(saved.autoRenamingWarningThreshold);
        prefs->setAutoSaveOnPanelChange(saved.autoSaveOnPanelChange);
    }

    // New project "Story" with n panels, all saved.
    void makeProject(int n)
    {
        // The object names must match the dialog's, since findChild returns null for a name it
        // does not find. The runner stays installed afterwards, so a test that opens other dialogs
        // sets its own.
        workspace.setDialogRunner([&](QDialog& dialog) {
            dialog.findChild<QLineEdit*>("projectNameLineEdit")->setText("Story");
            dialog.findChild<QLineEdit*>("parentDirectoryLineEdit")->setText(folder.path());
            dialog.findChild<QLineEdit*>("resolutionXLineEdit")->setText("32");
            dialog.findChild<QLineEdit*>("resolutionYLineEdit")->setText("16");
            dialog.findChild<QDoubleSpinBox*>("framesPerSecondsDoubleSpinBox")->setValue(24.0);
            return int(QDialog::Accepted);
        });
        ASSERT_TRUE(workspace.newProject());
        ASSERT_NE(manager(), nullptr);
        // The new project already has one panel, so n must be at least 1 and the loop adds n - 1.
        // For n = 3 it adds a panel after index 0 and then one after index 1.
        for (int i = 1; i < n; ++i)
            ASSERT_TRUE(manager()->newPanel(project()->panel(size_t(i - 1)), PanelIncrementPanel, false, false, true));
        // The new panels' files are the writer thread's: on disk from here.
        manager()->settlePanelWrites();
        // A failed ASSERT leaves only makeProject, not the test that called it.
        ASSERT_EQ(project()->panelCount(), size_t(n));
        // Tests count undo steps and boxes from zero, without those of the set-up.
        workspace.undoQueue().clear();
        boxes.clear();
    }

    Project* project() const { return g_customApplication->project(); }
    QProjectPanelManager* manager() const
    {
        // Null when the application has no manager, or one of another type.
        return dynamic_cast<QProjectPanelManager*>(g_customApplication->projectPanelManager());
    }
    // Needs an open project and a valid index; nothing is checked here.
    std::string uuid(size_t index) const { return project()->panel(index)->uuid(); }
    // Reads the order of the moment. To check a move, take the expected list before it and compare
    // that with order() afterwards.
    std::vector<std::string> uuids(std::initializer_list<size_t> indices) const
    {
        std::vector<std::string> out;
        for (size_t i : indices)
            out.push_back(uuid(i));
        return out;
    }
    // The panel names in project order.
    std::vector<std::string> names() const
    {
        // A null panel gives an empty string, so the positions still match the project's indices.
        std::vector<std::string> out;
        for (const auto& panel : project()->panels())
            out.push_back(panel ? panel->name() : std::string());
        return out;
    }
    // Unlike names(), this still tells the panels apart when a change of order renames them.
    std::vector<std::string> order() const
    {
        std::vector<std::string> out;
        for (const auto& panel : project()->panels())
            out.push_back(panel ? panel->uuid() : std::string());
        return out;
    }

    // Members are destroyed in reverse order, so the folder is removed from disk after the
    // workspace and window are gone. The window likewise has to stand before the workspace built
    // on it.
    QTemporaryDir folder;
    QWorkspaceWindow window;
    TestWorkspaceWidget workspace{&window};
    std::vector<TestWorkspaceWidget::Box> boxes;
    std::vector<QMessageBox::StandardButton> answers;
    // The preferences the tests change, put back afterwards.
    struct SavedPreferences {
        int maximumOpenPanels;
        bool autoRenamingActive;
        bool autoRenamingPanels;
        bool autoRenamingActionsNew;
        bool autoRenamingActionsReorder;
        int autoRenamingWarningThreshold;
        bool autoSaveOnPanelChange;
    } saved{};
};
