// The brush preset menu: built from the library at each opening, nested groups
// as submenus, a chosen preset copied into the current tool's brush, and a
// usage event that carries no user-typed label.

#include "../Palettes/ToolPalettesFixture.h"
#include "../TestFileAccessUtils.h"

#include "Core/BrushFolder.h"
#include "UI/Palettes/QCanvasToolsOptionPage.h"
#include "UI/Palettes/QCanvasToolsPaletteWidget.h"
#include "UI/Workspaces/QBrushPresetMenu.h"

#include <QAction>
#include <QMenu>
#include <QTest>
#include <QToolButton>

namespace QBrushPresetMenuTestCases {

namespace {

// Drives the brush preset menu without a pointer: a test fills the application's preset library,
// calls menuShow to build the entries, then triggers an action found by its text and looks at the
// library, the current tool's brush or the usage events. The entries date from the last menuShow,
// so a library change shows only after another call. The menu is constructed with the fixture,
// before SetUp runs, and gets its content later.
class QBrushPresetMenuTest : public ToolPalettesFixture {
protected:
    // Usage events left over from the base set-up are taken out here, so a test can compare the
    // whole text of takeUsage with its own events.
    void SetUp() override {
        ToolPalettesFixture::SetUp();
        takeUsage();
    }

    // The menu's entries as text, submenus in brackets, separators as "-".
    static QString describe(QMenu* menu) {
        QStringList parts;
        for (QAction* action : menu->actions()) {
            if (action->isSeparator())
                parts << QStringLiteral("-");
            else if (action->menu())
                parts << action->text() + "[" + describe(action->menu()) + "]";
            else
                parts << action->text() + (action->isEnabled() ? "" : "(off)");
        }
        return parts.join(QLatin1Char(','));
    }

    // Searches depth first for the exact text, including any "&" and trailing dots. A submenu's
    // own title is compared before its contents, the first match wins, and nullptr means no entry
    // has that text.
    static QAction* entry(QMenu* menu, const QString& text) {
        for (QAction* action : menu->actions()) {
            if (action->text() == text)
                return action;
            if (action->menu())
                if (QAction* inner = entry(action->menu(), text))
                    return inner;
        }
        return nullptr;
    }

    QBrushPresetMenu menu{nullptr};
};

TEST_F(QBrushPresetMenuTest, AnEmptyLibraryOffersOnlyANewPreset) {
    menu.menuShow();
    // With no presets the heading stays as a disabled entry, and the reset, clear, import and
    // export entries are left out.
    EXPECT_EQ(describe(&menu), QStringLiteral("&New Brush Preset...,-,Brush Presets:(off)"));
}

TEST_F(QBrushPresetMenuTest, NestedGroupsBecomeSubmenusAndAChoiceSetsTheToolsBrush) {
    auto library = app->brushPresets();
    auto ink = std::make_shared<BrushPreset>("Ink");
    ink->setRadius(12.0f);
    library->append(ink);
    auto outer = std::make_shared<BrushFolder>("Outer");
    auto inner = std::make_shared<BrushFolder>("Inner");
    // Collapsed state must not hide a group's contents from the menu: the expected text still
    // lists the chalk inside Inner.
    inner->setCollapsed(true);
    auto chalk = std::make_shared<BrushPreset>("My secret chalk");
    chalk->setRadius(40.0f);
    // The preset is added to the library and then placed in a group; the menu must list it once,
    // under Inner, and not at the top level as well.
    library->add(chalk);
    inner->add(chalk);
    outer->add(inner);
    outer->add(std::make_shared<BrushFolder>("Empty"));
    library->append(outer);

    // Opened twice: rebuilt, not appended to.
    menu.menuShow();
    menu.menuShow();
    EXPECT_EQ(describe(&menu), QStringLiteral("&New Brush Preset...,-,Brush Presets:(off),Ink,Outer[Inner[My secret "
                                              "chalk],Empty[]],-,&Reset Brush Presets,&Clear Brush Presets,-,&Import "
                                              "Brush Presets...,&Export Brush Presets..."));

    // The tool current at the moment of the trigger decides which brush receives the preset, so it
    // is set first.
    tools->setCurrentTool(CanvasToolPaint);
    QAction* choice = entry(&menu, QStringLiteral("My secret chalk"));
    ASSERT_NE(choice, nullptr);
    choice->trigger();
    ASSERT_NE(tools->paintBrush(), chalk) << "the tool gets a copy";
    EXPECT_EQ(tools->paintBrush()->uuid(), chalk->uuid());
    EXPECT_FLOAT_EQ(tools->paintBrush()->radius(), 40.0f);
    // Changing the tool's radius to 3 must leave the library's preset at 40; the shared uuid is
    // what ties the copy to its source.
    tools->paintBrush()->setRadius(3.0f);
    EXPECT_FLOAT_EQ(chalk->radius(), 40.0f);
    // The label contains "secret" so that a leak can be searched for; the event names the choice
    // only as "Preset".
    const std::string event = takeUsage();
    EXPECT_EQ(event, "Usage event: BrushPresetMenu {PaintBrushPreset=Preset} x1\n");
    EXPECT_EQ(event.find("secret"), std::string::npos);

    // Any tool but the paint brush gives the preset to the eraser.
    tools->setCurrentTool(CanvasToolFill);
    // The menu is not opened again: actions from the last build still work after the tool changes.
    // The paint brush must keep the chalk.
    entry(&menu, QStringLiteral("Ink"))->trigger();
    EXPECT_EQ(tools->eraseBrush()->uuid(), ink->uuid());
    EXPECT_EQ(tools->paintBrush()->uuid(), chalk->uuid());
    EXPECT_EQ(takeUsage(), "Usage event: BrushPresetMenu {EraseBrushPreset=Preset} x1\n");
}

TEST_F(QBrushPresetMenuTest, ClearEmptiesTheLibraryAndMarksItForSaving) {
    app->brushPresets()->append(std::make_shared<BrushPreset>("Ink"));
    menu.menuShow();
    entry(&menu, QStringLiteral("&Clear Brush Presets"))->trigger();
    EXPECT_EQ(app->brushPresets()->rootFolder()->sizeBrushPresetBase(), 0);
    EXPECT_TRUE(app->brushPresets()->needSave());
    // Reopening rebuilds the entries from the emptied library, giving the same short menu as one
    // that never had presets.
    menu.menuShow();
    EXPECT_EQ(describe(&menu), QStringLiteral("&New Brush Preset...,-,Brush Presets:(off)"));
}

TEST_F(QBrushPresetMenuTest, ImportAndExportAskForTheirFilesOnlyOnceTheMenuHasClosed) {
    auto access = std::make_shared<TestFileAccessUtils>();
    app->setFileAccess(access);
    app->brushPresets()->append(std::make_shared<BrushPreset>("Ink"));
    menu.menuShow();
    entry(&menu, QStringLiteral("&Import Brush Presets..."))->trigger();
    entry(&menu, QStringLiteral("&Export Brush Presets..."))->trigger();
    EXPECT_TRUE(access->requests.empty()) << "no dialog while the menu's trigger runs";
    // Running the event loop lets the postponed requests happen. The wait ends once two have
    // arrived, or after 5 seconds, and the exact count is asserted before the list is indexed.
    EXPECT_TRUE(QTest::qWaitFor([&] { return access->requests.size() >= 2; }, 5000));
    ASSERT_EQ(access->requests.size(), 2u) << "each runs once";
    EXPECT_EQ(access->requests[0].kind, "openFile");
    EXPECT_EQ(access->requests[1].kind, "saveFile");
    app->setFileAccess(nullptr);
}

TEST_F(QBrushPresetMenuTest, TheBrushToolPagesOfferIt) {
    QCanvasToolsPaletteWidget palette(nullptr);
    for (CanvasToolMode tool : {CanvasToolPaint, CanvasToolEraser}) {
        auto* button = child<QToolButton>(palette.page(tool), "brushPresetsMenuToolButton");
        ASSERT_NE(button, nullptr);
        // The cast gives null both for a button without a menu and for a menu of another class, so
        // this one check covers both.
        EXPECT_NE(qobject_cast<QBrushPresetMenu*>(button->menu()), nullptr) << tool;
    }
}

} // namespace

} // namespace QBrushPresetMenuTestCases
