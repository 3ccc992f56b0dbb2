#include "UI/Workspaces/QWorkspaceAssetsMenu.h"

#include "MenuTestSupport.h"

#include "Core/Project.h"
#include "UI/Workspaces/QWorkspaceProjectMenu.h"
#include "UI/Palettes/QPaletteTabWidget.h"
#include "../Palettes/StubPalette.h"

#include <gtest/gtest.h>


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
    ASSERT_GE(project, 0);
    ASSERT_LT(project + 1, menus.size());
    EXPECT_EQ(menus[project + 1], menu()->menuAction());

    std::vector<std::pair<QString, QAction*>> all;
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

    if (palette->tabWidget())
        palette->tabWidget()->removePage(palette);
    g_customApplication->closeAllPaletteWindows();
    delete palette;
    registry = saved;
}
