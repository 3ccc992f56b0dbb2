/*
 * Drives the thumbnails palette with mouse clicks, keys and drag payloads, and checks the outcome
 * in the project and in the undo queue. A shared fixture owns the palette and offers lookups of
 * cells and of the selection, while the project, manager, workspace and temporary folder come from
 * its base. Tests aim at pixel positions taken from the grid's cell rectangles, so the grid is
 * repainted before those are read. Drops skip the window system: a point is first turned into a
 * drop zone, then the payload goes straight to the dropping code.
 */
#include "UI/Palettes/QPanelThumbnailsPaletteWidget.h"

#include "../PanelProjectFixture.h"
#include "App/App/Application.h"
#include "Commands/Command.h"
#include "Core/AssetEntry.h"
#include "Core/Canvas.h"
#include "Core/Panel.h"
#include "Core/ProjectSettings.h"
#include "UI/Palettes/PanelDragPayload.h"
#include "UI/Dialogs/QFindReplacePanelsNameDialog.h"
#include "UI/Dialogs/QSetPanelsNameDialog.h"
#include "UI/Palettes/QPanelThumbnailsScrollArea.h"
#include "UI/QCustomApplication.h"
#include "UI/Palettes/TimelineDragPayload.h"
#include "UI/Workspaces/CanvasAssetsPayload.h"

#include <QDrag>
#include <QImage>
#include <QLineEdit>
#include <QTextEdit>
#include <QMimeData>
#include <QScrollBar>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <QToolButton>

namespace QPanelThumbnailsPaletteWidgetTestCases {

namespace {

// The helpers with ASSERT macros return void, because a failed ASSERT leaves the function it
// stands in by a plain return. The palette is a member, so each test gets a fresh one.
class QPanelThumbnailsPaletteWidgetTest : public PanelProjectFixture {
protected:
    // 40 panels in four scenes of ten.
    void makeStoryboard()
    {
        makeProject(1);
        for (int i = 1; i < 40; ++i) {
            // A new scene starts at i = 10, 20 and 30; together with the first panel's scene that
            // makes panels 0 to 9, 10 to 19, 20 to 29 and 30 to 39.
            const PanelIncrement increment = i % 10 == 0 ? PanelIncrementScene : PanelIncrementPanel;
            ASSERT_TRUE(manager()->newPanel(project()->panel(size_t(i - 1)), increment, false, false, false));
        }
        ASSERT_EQ(project()->panelCount(), 40u);
        // Building the project must not count, since the tests compare the size of the undo queue
        // with exact numbers.
        workspace.undoQueue().clear();
        palette.resize(1000, 600);
        palette.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&palette));
        palette.updateUI(true);
        // repaint() paints at once instead of queueing a paint event, so the cell rectangles can
        // be read on the next line of a test.
        grid()->repaint();
    }
    QPanelThumbnailsScrollArea* grid() { return palette.gridView(); }
    QPoint centre(int index) { return grid()->cellRect(index).center(); }
    void click(int index, Qt::KeyboardModifiers modifiers = {})
    {
        // A cell scrolled out of view has its centre outside the visible grid, so the click would
        // miss it; the index is checked first.
        ASSERT_GE(index, grid()->firstVisibleIndex());
        ASSERT_LE(index, grid()->lastVisibleIndex());
        QTest::mouseClick(grid(), Qt::LeftButton, modifiers, centre(index));
    }
    std::set<std::string> selected()
    {
        std::set<std::string> out;
        // The map can hold panels whose flag is false, so the flag decides and not the presence of
        // the key. The result is a set, which makes comparisons independent of the order of
        // selection.
        for (const auto& [uuid, on] : project()->currentSelectedPanelsUuids())
            if (on)
                out.insert(uuid);
        return out;
    }

    QPanelThumbnailsPaletteWidget palette;
};

} // namespace

// The sections of this test build on each other: selection, undo count and panel order carry over
// from one to the next. The queue holds one step after all the selecting and two after the drop.
TEST_F(QPanelThumbnailsPaletteWidgetTest, StoryboardRoad)
{
    makeStoryboard();
    // Group by scene: four groups, each starting a row under its header.
    QTest::mouseClick(palette.groupingButton(2), Qt::LeftButton);
    EXPECT_EQ(palette.grouping(), 2);
    grid()->repaint();
    ASSERT_EQ(grid()->cellLayout().groupTitles.size(), 4u);
    // Panel 10 is the first of the second scene. Its x of 10 is the left margin, which shows that
    // the group began a new row instead of following panel 9.
    EXPECT_EQ(grid()->cellLayout().x[10], 10);
    EXPECT_EQ(grid()->cellLayout().groupTitles[1], "Scene: '020' Episode: '010'");

    // Click, then Shift-click: one undo step.
    click(2);
    EXPECT_EQ(project()->currentPanelUuid(), uuid(2));
    EXPECT_EQ(selected(), std::set<std::string>{uuid(2)});
    click(5, Qt::ShiftModifier);
    // Shift extends from the current panel and leaves it current: from 2 to 5 gives 2, 3, 4, 5,
    // and the second click folds into the first one's undo step.
    EXPECT_EQ(project()->currentPanelUuid(), uuid(2));
    EXPECT_EQ(selected(), (std::set<std::string>{uuid(2), uuid(3), uuid(4), uuid(5)}));
    EXPECT_EQ(workspace.undoQueue().size(), 1u);

    // Rubber band from the gap left of panel 1 across panels 1 to 3.
    grid()->repaint();
    const QRect first = grid()->cellRect(1);
    const QRect second = grid()->cellRect(2);
    // Both cells have to share a row, or the band drawn below would cross other cells too.
    ASSERT_EQ(first.top(), second.top());
    // Four pixels outside the cell on both axes, so that the press lands in the gap and begins a
    // band instead of pressing panel 1. The band ends at the centre of panel 2, so it takes in 1
    // and 2, and panel 3 joins by the Shift-click.
    const QPoint from(first.left() - 4, first.top() - 4);
    QTest::mousePress(grid(), Qt::LeftButton, {}, from);
    QTest::mouseMove(grid(), second.center());
    QTest::mouseRelease(grid(), Qt::LeftButton, {}, second.center());
    EXPECT_EQ(selected(), (std::set<std::string>{uuid(1), uuid(2)}));
    click(3, Qt::ShiftModifier);
    EXPECT_EQ(selected(), (std::set<std::string>{uuid(1), uuid(2), uuid(3)}));
    EXPECT_EQ(workspace.undoQueue().size(), 1u);

    // Drag the selection of three onto the gap before panel 8.
    const std::vector<std::string> before = order();
    const std::vector<std::string> names0 = names();
    grid()->repaint();
    const QRect target = grid()->cellRect(8);
    const QPoint drop(target.left() - 5, target.center().y());
    // The drag of panel 2 carries the selection; it is let go on the gap
    // before panel 8. (The window system's drag loop does not run on the
    // offscreen platform: the payload and zone go to the view's drop.)
    const std::vector<std::string> dragged = QPanelScrollAreaBase::dragUuids(*project(), uuid(2));
    ASSERT_EQ(dragged, (std::vector<std::string>{uuid(1), uuid(2), uuid(3)}));
    // With the flags true and false a point in a gap is a target, and the drop index is that of
    // the cell after the gap.
    EXPECT_EQ(grid()->updateDropZone(drop, true, false), Qt::MoveAction);
    EXPECT_EQ(grid()->dropIndex(), 8);
    EXPECT_TRUE(grid()->dropPanels(PanelDragPayload::write(dragged), drop, true));
    std::vector<std::string> expected = before;
    // The drop index counts the panels before the removal. Taking out 1, 2 and 3 shifts the gap
    // before 8 to 8 - 3 = 5, so the order becomes 0, 4, 5, 6, 7, 1, 2, 3, 8 and so on.
    expected.erase(expected.begin() + 1, expected.begin() + 4);
    expected.insert(expected.begin() + 5, before.begin() + 1, before.begin() + 4);
    EXPECT_EQ(order(), expected);
    ASSERT_EQ(workspace.undoQueue().size(), 2u);
    std::string label;
    workspace.undoQueue().back()->label(label);
    EXPECT_EQ(label, "Reorder Panels");
    workspace.undoCommand();
    EXPECT_EQ(order(), before);
    // One undo has to bring back the names along with the order.
    EXPECT_EQ(names(), names0);

    // Edit a title in place.
    grid()->repaint();
    const QRect cell = grid()->cellRect(0);
    // The title row lies under the picture, so the point is the thumbnail height plus 16 pixels
    // below the top of the cell.
    const QPoint titleRow(cell.center().x(), cell.top() + palette.thumbnailHeight() + 8 + 8);
    QTest::mouseDClick(grid(), Qt::LeftButton, {}, titleRow);
    ASSERT_TRUE(grid()->titleLineEdit()->isVisible());
    grid()->titleLineEdit()->setText("Opening");
    QTest::keyClick(grid()->titleLineEdit(), Qt::Key_Return);
    EXPECT_EQ(project()->panel(size_t(0))->name(), "Opening");
    EXPECT_FALSE(grid()->titleLineEdit()->isVisible());

    // Save all: nothing left unsaved.
    ASSERT_TRUE(workspace.saveAll(false, false));
    // Saving has to clear the mark on each panel as well as the project's own.
    for (const auto& panel : project()->panels())
        EXPECT_FALSE(panel->changedSinceSave());
    EXPECT_FALSE(project()->changedSinceSave());
}

TEST_F(QPanelThumbnailsPaletteWidgetTest, SortGathersTheSelectionByName)
{
    makeProject(6);
    palette.resize(1000, 600);
    palette.show();
    // Panels 1, 3 and 4 renamed b, a, c and selected.
    const char* renames[3][2] = {{"b", nullptr}, {"a", nullptr}, {"c", nullptr}};
    const size_t at[3] = {1, 3, 4};
    for (int i = 0; i < 3; ++i) {
        manager()->renamePanel(uuid(at[i]), renames[i][0], true);
        // The selection is written straight into the map, without clicks.
        project()->currentSelectedPanelsUuids()[uuid(at[i])] = true;
    }
    const std::vector<std::string> before = order();
    QTest::mouseClick(palette.sortButton(), Qt::LeftButton);
    // The selected panels gather where the first of them stood, at 1, sorted by name: a (3), b
    // (1), c (4). The unselected 2 and 5 follow in their old order.
    EXPECT_EQ(order(), (std::vector<std::string>{before[0], before[3], before[1], before[4], before[2], before[5]}));
}

TEST_F(QPanelThumbnailsPaletteWidgetTest, TextEditorsTabToTheNextPanelAndFoldRepeatedEdits)
{
    makeProject(6);
    // With the title hidden, action is the first text field of a cell and notes the last, so Tab
    // from the notes of panel 3 has to go on to the action of panel 4.
    palette.setShowFlag(QPanelPaletteWidgetBase::ShowTitle, false);
    palette.setShowFlag(QPanelPaletteWidgetBase::ShowAction, true);
    palette.setShowFlag(QPanelPaletteWidgetBase::ShowNotes, true);
    palette.resize(1000, 900);
    palette.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&palette));
    palette.updateUI(true);
    grid()->repaint();
    workspace.undoQueue().clear();

    // Double-click on the notes row of panel 3: the cell's last 70 pixels.
    const QRect cell = grid()->cellRect(3);
    QTest::mouseDClick(grid(), Qt::LeftButton, {}, QPoint(cell.center().x(), cell.bottom() - 20));
    QTextEdit* notes = grid()->textEdit(QPanelScrollAreaBase::FieldNotes);
    ASSERT_TRUE(notes->isVisible());
    notes->setPlainText("first");
    QTest::keyClick(notes, Qt::Key_Tab);
    EXPECT_EQ(project()->panel(size_t(3))->notesText(), "first");
    QTextEdit* action = grid()->textEdit(QPanelScrollAreaBase::FieldAction);
    EXPECT_TRUE(action->isVisible());
    EXPECT_EQ(grid()->editingField(), int(QPanelScrollAreaBase::FieldAction));

    // Return alone is a new line; Shift+Return writes and closes.
    action->setPlainText("a");
    // setPlainText() leaves the cursor at the start; without this move the Return would give a
    // line break before the "a" instead of after it.
    action->moveCursor(QTextCursor::End);
    QTest::keyClick(action, Qt::Key_Return);
    EXPECT_TRUE(action->isVisible());
    QTest::keyClick(action, Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_FALSE(action->isVisible());
    EXPECT_EQ(project()->panel(size_t(4))->actionText(), "a\n");
    // Editing the same field again folds into its step.
    const QRect next = grid()->cellRect(4);
    // The notes take the last 70 pixels, so 90 above the bottom is 20 pixels into the action row.
    // The same editor object serves this second edit, which is why the pointer from before is
    // still used.
    QTest::mouseDClick(grid(), Qt::LeftButton, {}, QPoint(next.center().x(), next.bottom() - 90));
    ASSERT_TRUE(action->isVisible());
    action->setPlainText("a\nb");
    QTest::keyClick(action, Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(project()->panel(size_t(4))->actionText(), "a\nb");
    // One step for the notes of panel 3 and one for both edits of panel 4. The first undo
    // therefore goes back to the empty text and not to the "a" with its line break.
    ASSERT_EQ(workspace.undoQueue().size(), 2u);
    workspace.undoCommand();
    EXPECT_EQ(project()->panel(size_t(4))->actionText(), "");
    workspace.undoCommand();
    EXPECT_EQ(project()->panel(size_t(3))->notesText(), "");
    workspace.redoCommand();
    EXPECT_EQ(project()->panel(size_t(3))->notesText(), "first");
}

TEST_F(QPanelThumbnailsPaletteWidgetTest, NamingRowOpensTheNamingWindows)
{
    makeProject(2);
    palette.resize(1100, 600);
    palette.show();
    palette.updateUI(true);
    EXPECT_NE(palette.autoRenamingButton()->menu(), nullptr);
    // A doubled ampersand is Qt's way to show one; a single one would mark a shortcut letter.
    EXPECT_EQ(palette.findReplaceButton()->text(), " Find && Replace...");
    const struct {
        QToolButton* button;
        QWidget* window;
    } cases[] = {
        {palette.setNamesButton(), g_customApplication->setPanelsNameDialog()},
        {palette.findReplaceButton(), g_customApplication->findReplacePanelsNameDialog()},
    };
    for (const auto& c : cases) {
        ASSERT_NE(c.window, nullptr);
        EXPECT_FALSE(c.button->icon().isNull());
        EXPECT_EQ(c.button->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
        // The windows come from the application object and not from the palette, so each is hidden
        // first to prove that the click is what shows it.
        c.window->hide();
        QTest::mouseClick(c.button, Qt::LeftButton);
        EXPECT_TRUE(c.window->isVisible()) << c.button->objectName().toStdString();
        c.window->hide();
    }
    // Every button of the palette shows its picture or its text.
    for (QToolButton* button : palette.findChildren<QToolButton*>())
        EXPECT_TRUE(!button->icon().isNull() || !button->text().trimmed().isEmpty())
            << button->objectName().toStdString();
}

TEST_F(QPanelThumbnailsPaletteWidgetTest, AssetLibraryDropsAddPanelsBetweenCellsAndLayersIntoACell)
{
    makeStoryboard();
    // Entries of the application's asset table, gone again at the end.
    std::vector<std::string> keys;
    // Registers an entry under a key made from the number of keys so far, which keeps the keys of
    // this test apart. The key serves as the entry's file path, while the real file goes into the
    // relative path.
    const auto add = [&](AssetEntryType type, const std::string& path) {
        auto entry = std::make_shared<AssetEntry>();
        entry->type = type;
        entry->relativePath = path;
        const std::string key = "{organiser-asset-" + std::to_string(keys.size()) + "}";
        entry->filePath = key;
        Application::current()->assets()[key] = entry;
        keys.push_back(key);
        return key;
    };
    // The stored file of panel 0 serves as the panel asset, so the drop has a real panel to copy.
    const std::string stored = project()->panel(size_t(0))->currentFilePath();
    ASSERT_FALSE(stored.empty());
    const std::string panelKey = add(AssetEntryTypePanel, stored);
    const QString file = folder.path() + "/image.png";
    QImage image(8, 8, QImage::Format_RGBA8888);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(file));
    const std::string imageKey = add(AssetEntryTypeImage, file.toStdString());

    struct Case {
        const char* name;
        const char* type;
        QByteArray payload;
    };
    const Case panels[] = {
        {"one panel asset", TimelineDragPayload::kAssetPanelMimeType, TimelineDragPayload::writeAssetKey(panelKey)},
        {"a list of assets", CanvasAssetsPayload::kMimeType, CanvasAssetsPayload::write({{"Panel", panelKey}})},
    };
    // The second round drops at 6, behind the panel that the first round added at 3.
    int at = 3;
    for (const Case& c : panels) {
        SCOPED_TRACE(c.name);
        QMimeData data;
        data.setData(c.type, c.payload);
        const size_t count = project()->panelCount();
        grid()->repaint();
        const QRect target = grid()->cellRect(at);
        const QPoint gap(target.left() - 5, target.center().y());
        EXPECT_EQ(grid()->updateDropZone(gap, true, false), Qt::MoveAction);
        ASSERT_EQ(grid()->dropIndex(), at);
        EXPECT_TRUE(QPanelScrollAreaBase::addAssetPanels(*project(), workspace, data, grid()->dropIndex()));
        ASSERT_EQ(project()->panelCount(), count + 1);
        // The copy stands at the drop and is current.
        EXPECT_EQ(project()->panelIdx(project()->currentPanelUuid()), at);
        at += 3;
    }
    const Case layers[] = {
        {"one image asset", TimelineDragPayload::kAssetImageMimeType, TimelineDragPayload::writeAssetKey(imageKey)},
        {"a list of assets", CanvasAssetsPayload::kMimeType, CanvasAssetsPayload::write({{"Image", imageKey}})},
    };
    for (const Case& c : layers) {
        SCOPED_TRACE(c.name);
        QMimeData data;
        data.setData(c.type, c.payload);
        grid()->repaint();
        // With the flags false and true the cell itself is the target and the action is a copy;
        // the drop index is then the cell's own.
        EXPECT_EQ(grid()->updateDropZone(centre(5), false, true), Qt::CopyAction);
        ASSERT_EQ(grid()->dropIndex(), 5);
        Canvas* canvas = project()->panel(size_t(5))->canvas(true);
        ASSERT_NE(canvas, nullptr);
        const int before = canvas->layerCount();
        const size_t steps = workspace.undoQueue().size();
        EXPECT_TRUE(QPanelScrollAreaBase::addAssetImageLayers(*project(), workspace, data, grid()->dropIndex()));
        EXPECT_EQ(canvas->layerCount(), before + 1);
        EXPECT_EQ(workspace.undoQueue().size(), steps + 1);
    }
    // The asset table belongs to the application and outlives the test, so the entries are taken
    // out by key.
    for (const std::string& key : keys)
        Application::current()->assets().erase(key);
}

} // namespace QPanelThumbnailsPaletteWidgetTestCases
