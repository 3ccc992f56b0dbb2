/*
 * Fires the actions of the Assets menu in a real workspace menu bar and checks what follows: the
 * order and texts of its items, the palette toggle, and the dialog behind its two reference
 * manager actions. Projects are opened through the fixture, and results are read from
 * g_customApplication or from a dialog runner that takes the place of a modal dialog. No menu is
 * opened on screen, so the tests call updateMenuShow() themselves before they read an enabled
 * state or a check mark.
 */
#include "UI/Workspaces/QWorkspaceAssetsMenu.h"

#include "MenuTestSupport.h"

#include "App/App/ProjectPanelManager.h"
#include "Core/Panel.h"
#include "Core/Project.h"
#include "Core/Stage.h"
#include "Core/StageEntryModel.h"
#include "UI/Dialogs/QAssetReferenceManagerDialog.h"
#include "UI/Workspaces/QWorkspaceProjectMenu.h"
#include "UI/Palettes/QPaletteTabWidget.h"
#include "../Palettes/StubPalette.h"

#include <gtest/gtest.h>

#include <QDialog>

namespace QWorkspaceAssetsMenuTestCases {

namespace {

class QWorkspaceAssetsMenuTest : public ::testing::Test, protected menutest::MenuFixture {
protected:
    QWorkspaceAssetsMenu* menu() { return bar()->assetsMenu(); }
};

} // namespace

TEST_F(QWorkspaceAssetsMenuTest, ItemsFollowTheAssetsMenuAfterTheProjectMenu)
{
    ASSERT_NE(menu(), nullptr);
    EXPECT_EQ(menu()->title(), "&Assets");
    const QList<QAction*> menus = bar()->actions();
    const qsizetype project = menus.indexOf(bar()->projectMenu()->menuAction());
    // indexOf() gives -1 for an action that the bar lacks, so these two checks must stop the test
    // before project + 1 is used as an index.
    ASSERT_GE(project, 0);
    ASSERT_LT(project + 1, menus.size());
    EXPECT_EQ(menus[project + 1], menu()->menuAction());

    std::vector<std::pair<QString, QAction*>> all;
    // The collected list has an entry for a sub-menu itself, its path ending in a slash, ahead of
    // the entries for its items.
    menutest::collect(menu(), QString(), all);
    std::vector<QString> paths;
    for (const auto& [path, action] : all)
        paths.push_back(path);
    EXPECT_EQ(paths, (std::vector<QString>{"Asset Library Manager...", "Asset References Manager/",
                                           "Asset References Manager/All Panels...",
                                           "Asset References Manager/Selected Panels...",
                                           "Show 'Assets Libraries' Palette Window"}));
    EXPECT_EQ(menu()->showAssetsPaletteAction()->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_A));

    // Usable only with a project open.
    menu()->updateMenuShow();
    EXPECT_FALSE(menu()->isEnabled());
    ASSERT_TRUE(newProject());
    menu()->updateMenuShow();
    EXPECT_TRUE(menu()->isEnabled());
}

TEST_F(QWorkspaceAssetsMenuTest, ShowPaletteItemTogglesTheAssetLibrariesPalette)
{
    ASSERT_TRUE(newProject());
    // The accessor hands out a const map, and the cast lets the last line of the test write the
    // saved copy back, so that no pointer to the deleted stub stays registered.
    auto& registry = const_cast<std::map<QString, QPaletteWidget*>&>(g_customApplication->paletteWidgets());
    const std::map<QString, QPaletteWidget*> saved = registry;
    auto* palette = new StubPalette(QStringLiteral("Asset Libraries"));
    g_customApplication->addPaletteWidget(palette);

    QAction* show = menu()->showAssetsPaletteAction();
    show->trigger();
    EXPECT_TRUE(g_customApplication->paletteWidgetVisible(palette));
    menu()->updateMenuShow();
    EXPECT_TRUE(show->isChecked());
    show->trigger();
    EXPECT_FALSE(g_customApplication->paletteWidgetVisible(palette));
    menu()->updateMenuShow();
    EXPECT_FALSE(show->isChecked());

    // The stub is taken out of its tab widget, if it has one, and the windows are closed before
    // the delete, so that neither is left holding a dead widget.
    if (palette->tabWidget())
        palette->tabWidget()->removePage(palette);
    g_customApplication->closeAllPaletteWindows();
    delete palette;
    registry = saved;
}

TEST_F(QWorkspaceAssetsMenuTest, ReferenceManagerOpensOverAllOrTheSelectedPanels)
{
    ASSERT_TRUE(newProject());
    Project* project = g_customApplication->project();
    // One model on the only panel; no panel selected.
    std::string errors;
    std::shared_ptr<Panel> panel = project->panel(size_t(0));
    g_customApplication->projectPanelManager()->loadPanel(panel->uuid(), true, true, errors);
    ASSERT_NE(panel->stage(true), nullptr);
    auto model = std::make_shared<StageEntryModel>("chair");
    model->referenceLibrary = "local";
    model->referenceFilename = "chair.obj";
    panel->stage(true)->addEntryToRoot(model);
    // With the selection emptied, the two actions must differ: one reference is found over all
    // panels, none over the selected ones.
    project->currentSelectedPanelsUuids().clear();
    struct Shown {
        QString title;
        size_t panels;
    };
    std::vector<Shown> shown;
    // The runner records the dialog and rejects it without showing it. The cast to a reference
    // throws if another type of dialog arrives. It holds shown by reference, so it may run only
    // during this test.
    menu()->setDialogRunner([&](QDialog& dialog) {
        auto& manager = dynamic_cast<QAssetReferenceManagerDialog&>(dialog);
        shown.push_back({manager.windowTitle(), manager.references().size()});
        return int(QDialog::Rejected);
    });
    menu()->assetRefManagerAllAction()->trigger();
    menu()->assetRefManagerSelectedAction()->trigger();
    ASSERT_EQ(shown.size(), size_t(2));
    for (const Shown& s : shown)
        EXPECT_EQ(s.title, "Asset Reference Manager");
    EXPECT_EQ(shown[0].panels, size_t(1)); // all panels
    EXPECT_EQ(shown[1].panels, size_t(0)); // an empty selection
    // Without a project nothing opens.
    workspace.closeProject(false, false);
    // The count staying at two shows that the runner was not called a third time.
    menu()->assetRefManagerAllAction()->trigger();
    EXPECT_EQ(shown.size(), size_t(2));
}

} // namespace QWorkspaceAssetsMenuTestCases
