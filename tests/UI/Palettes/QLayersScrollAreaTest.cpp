// The layer list: its geometry rules from tables, then presses, sweeps,
// clicks, drags, drops, the in-place rename and the wheel on a real canvas.

#include "LayersPaletteFixture.h"

#include "Commands/Command.h"
#include "Core/CanvasToolsSettings.h"
#include "Core/LayerText.h"
#include "Core/SimpleImage.h"
#include "UI/Palettes/LayersDragPayload.h"
#include "UI/QCustomApplication.h"

#include <QApplication>
#include <QDrag>
#include <QDropEvent>
#include <QMimeData>
#include <QScrollBar>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QWheelEvent>

namespace QLayersScrollAreaTestCases {

namespace {

// Rows from the top: Ink, Group 1, Sky and Shade (indented), Paper, Stage.
enum Row { InkRow = 0, GroupRow = 1, SkyRow = 2, ShadeRow = 3, PaperRow = 4, StageRow = 5 };

// Sends a move with the left button held, straight to the widget and without returning until it is
// handled. As in any Qt move event the changed button is NoButton; the held one is in the buttons
// mask, which is how a widget tells a drag from a hover.
void move(QWidget* widget, const QPoint& point) {
    QMouseEvent event(QEvent::MouseMove, QPointF(point), QPointF(widget->mapToGlobal(point)), Qt::NoButton,
                      Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &event);
}

} // namespace

// The scrolling zone is 26 pixels deep at both ends: in a list of 300, y 26 gives -1 and y 274
// gives 1, while 27 and 273 give 0. The step grows to 7 toward the edge. The two ends differ
// outside the zone: y 0 gives no step at the top, but 340, past the bottom, still gives the full
// 7. A list of height 0 never scrolls.
TEST(QLayersScrollAreaRulesTest, AutoScrollStepsNearTheEdges) {
    struct Case {
        int y, h, step;
    };
    const Case cases[] = {
        {1, 300, -7}, {4, 300, -6}, {26, 300, -1}, {27, 300, 0}, {0, 300, 0}, {150, 300, 0},
        {299, 300, 7}, {273, 300, 0}, {274, 300, 1}, {340, 300, 7}, {10, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QLayersScrollArea::autoScrollStepFor(c.y, c.h), c.step) << "y " << c.y << " h " << c.h;
}

// Arguments are the present scroll value, the row's top in content pixels and the height of the
// view. With rows of 40 the second case gives 400 + 40 - 200 = 240. In the last case 260 + 40 -
// 200 = 100 equals the present value, so nothing moves. A row that shows whole must leave the
// value alone, or each click would make the list jump.
TEST(QLayersScrollAreaRulesTest, NewCurrentRowIsScrolledIntoView) {
    struct Case {
        int value, rowTop, h, expected;
    };
    const Case cases[] = {
        {0, 80, 200, 0},     // shown
        {0, 400, 200, 240},  // below: its bottom meets the list's bottom
        {300, 120, 200, 120}, // above: to the top edge
        {100, 260, 200, 100}, // the last row that still shows whole
    };
    for (const Case& c : cases)
        EXPECT_EQ(QLayersScrollArea::scrollValueToShow(c.value, c.rowTop, c.h), c.expected) << c.rowTop;
}

TEST(QLayersScrollAreaRulesTest, DragDistanceAndWheelSteps) {
    // The distance is the straight line and must exceed 8 pixels. Exactly 8 is still a click, 9 is
    // a drag.
    EXPECT_FALSE(QLayersScrollArea::dragStarts(QPoint(10, 10), QPoint(18, 10)));
    EXPECT_TRUE(QLayersScrollArea::dragStarts(QPoint(10, 10), QPoint(19, 10)));
    // Offsets of 6 and 7 give 36 + 49 = 85, more than 64, so the drag starts though neither axis
    // reaches 8.
    EXPECT_TRUE(QLayersScrollArea::dragStarts(QPoint(10, 10), QPoint(16, 17)));
    // Offsets of 5 and 6 give 25 + 36 = 61, less than 64. Their plain sum is 11, so a rule that
    // added the axes would wrongly start a drag here.
    EXPECT_FALSE(QLayersScrollArea::dragStarts(QPoint(10, 10), QPoint(15, 16)));

    // A trackpad's pixels as they come; a wheel notch is three rows of 40.
    EXPECT_EQ(QLayersScrollArea::wheelScrollPixels(QPoint(0, 30), QPoint(0, 360)), 30);
    // A pixel delta that is purely horizontal still counts as present: the result is 0 and the
    // angle of 120 is not used in its place.
    EXPECT_EQ(QLayersScrollArea::wheelScrollPixels(QPoint(5, 0), QPoint(0, 120)), 0);
    // One notch is an angle of 120 and three rows are 120 pixels, so angle and pixels match one to
    // one; the sign is kept as well.
    EXPECT_EQ(QLayersScrollArea::wheelScrollPixels(QPoint(), QPoint(0, 120)), 3 * QLayersScrollArea::kRowHeight);
    EXPECT_EQ(QLayersScrollArea::wheelScrollPixels(QPoint(), QPoint(0, -240)), -6 * QLayersScrollArea::kRowHeight);
    // A high-resolution wheel's eighth of a notch is an eighth of the step.
    EXPECT_EQ(QLayersScrollArea::wheelScrollPixels(QPoint(), QPoint(0, 15)), 15);
}

// The entries follow the canvas's layer order from the bottom up, not the order of the map's keys.
// The map's value travels along as the third member of the entry: Bottom is stored with false and
// is still dragged, so the key alone makes a layer selected. Middle has no key and stays out.
TEST(QLayersScrollAreaRulesTest, SelectionDragLeavesOutKeysOfMissingLayersBottomFirst) {
    Canvas canvas(64, 64);
    auto top = std::make_shared<Layer>("Top");
    auto middle = std::make_shared<Layer>("Middle");
    auto bottom = std::make_shared<Layer>("Bottom");
    std::shared_ptr<Layer> root = canvas.getRootLayerGroup();
    root->children().clear();
    for (const auto& layer : {top, middle, bottom})
        root->children().push_back(layer);
    // The children were replaced by hand, so the parent links and the flat layer order have to be
    // rebuilt before the canvas can be asked for entries.
    Layer::updateParents(root);
    canvas.updateLayersOrderFromHierarchy();
    SelectedLayerMap& selection = canvas.currentSelectedtLayerUuids();
    selection.clear();
    selection[top->uuid()] = true;
    selection[bottom->uuid()] = false;
    // A key that no layer of this canvas bears; it must not become an entry.
    selection["{gone}"] = true;

    const std::vector<LayersDragPayload::Entry> entries = QLayersScrollArea::selectionDragEntries(canvas, "{p}");
    const std::vector<LayersDragPayload::Entry> expected = {{"{p}", bottom->uuid(), false},
                                                            {"{p}", top->uuid(), true}};
    EXPECT_EQ(entries, expected);
    // Writing and reading back must keep the order and the flag of each entry, since the drop sees
    // nothing but these bytes.
    std::vector<LayersDragPayload::Entry> read;
    ASSERT_TRUE(LayersDragPayload::read(LayersDragPayload::write(entries), read));
    EXPECT_EQ(read, expected);
}

// The press inverts the first layer and each move inverts the layer under the pointer, but only in
// the column where the sweep began and only once per layer. Everything between press and release
// becomes a single undo step.
TEST_F(LayersPaletteTest, VisibilitySweepInvertsEachLayerOnceInOneStep) {
    // Shade starts hidden to tell inverting from copying: if the sweep gave each layer Ink's new
    // state, Shade would stay hidden instead of turning visible. The snapshot is taken after this,
    // so undo must hide Shade again.
    shade->setVisible(false);
    const CanvasState before = canvasState(canvas());
    QTest::mousePress(&list(), Qt::LeftButton, Qt::NoModifier, rowPoint(InkRow, CanvasLayerElementVisibility));
    // Hidden at once, before the release.
    EXPECT_FALSE(ink->visible());
    move(&list(), rowPoint(GroupRow, CanvasLayerElementVisibility));
    // The pointer strays into the lock column on Sky's row. A visibility sweep must not touch the
    // lock there. The 20 shifts the point by the indent of a layer inside the group.
    move(&list(), rowPoint(SkyRow, CanvasLayerElementLock, 20));
    EXPECT_TRUE(sky->editable());
    move(&list(), rowPoint(SkyRow, CanvasLayerElementVisibility, 20));
    move(&list(), rowPoint(ShadeRow, CanvasLayerElementVisibility, 20));
    // Back over Ink, which the press has already inverted; a second inversion would show it again.
    move(&list(), rowPoint(InkRow, CanvasLayerElementVisibility));
    // Paper is reached only in the label column, also for the release, so it stays visible.
    move(&list(), rowPoint(PaperRow, CanvasLayerElementLabel));
    QTest::mouseRelease(&list(), Qt::LeftButton, Qt::NoModifier, rowPoint(PaperRow, CanvasLayerElementLabel));

    EXPECT_FALSE(ink->visible());
    EXPECT_FALSE(group->visible());
    EXPECT_FALSE(sky->visible());
    EXPECT_TRUE(shade->visible());
    EXPECT_TRUE(paper->visible());
    // Fatal on failure, because the undo below only makes sense if exactly one step holds the
    // whole sweep.
    ASSERT_EQ(workspace->undoQueue().size(), 1u);
    EXPECT_EQ(newestUndoLabel(), "Change Layers Visibility");
    workspace->undoCommand();
    EXPECT_EQ(canvasState(canvas()), before) << canvasState(canvas()).describe();
}

// The stage layer's lock cannot be changed from the list, neither by a click nor by a sweep, but
// its visibility toggles like that of other layers.
TEST_F(LayersPaletteTest, StageLockStaysWhileItsVisibilityToggles) {
    const std::shared_ptr<Layer> stage = canvas().getStageLayer();
    ASSERT_TRUE(stage);
    // The lock state is only remembered, so the test holds whichever state the stage layer starts
    // in.
    const bool editable = stage->editable();
    QTest::mouseClick(&list(), Qt::LeftButton, Qt::NoModifier, rowPoint(StageRow, CanvasLayerElementLock));
    EXPECT_EQ(stage->editable(), editable);
    // A refused click must not leave an empty step behind in the undo queue.
    EXPECT_TRUE(workspace->undoQueue().empty());

    // A lock sweep passes over the stage layer without changing it.
    QTest::mousePress(&list(), Qt::LeftButton, Qt::NoModifier, rowPoint(PaperRow, CanvasLayerElementLock));
    move(&list(), rowPoint(StageRow, CanvasLayerElementLock));
    QTest::mouseRelease(&list(), Qt::LeftButton, Qt::NoModifier, rowPoint(StageRow, CanvasLayerElementLock));
    EXPECT_FALSE(paper->editable());
    EXPECT_EQ(stage->editable(), editable);
    EXPECT_EQ(newestUndoLabel(), "Change Layer Locked");

    // The same row reacts in the visibility column, so the refusal above belongs to the lock and
    // not to the row.
    QTest::mouseClick(&list(), Qt::LeftButton, Qt::NoModifier, rowPoint(StageRow, CanvasLayerElementVisibility));
    EXPECT_FALSE(stage->visible());
    EXPECT_EQ(newestUndoLabel(), "Change Layers Visibility");
}

// Rows are hit by position, so folding the group changes what a point means: row 2 is Sky while
// the group is open and Paper once Sky and Shade are gone. The second click checks that the list
// follows without an explicit refresh.
TEST_F(LayersPaletteTest, ExpandArrowCollapsesTheGroupInOneStep) {
    QTest::mouseClick(&list(), Qt::LeftButton, Qt::NoModifier, rowPoint(GroupRow, CanvasLayerElementExpand));
    EXPECT_FALSE(group->groupExpand());
    ASSERT_EQ(workspace->undoQueue().size(), 1u);
    EXPECT_EQ(newestUndoLabel(), "Change Group Layers Expand");
    // Collapsed, Paper moved up into the row Sky had.
    QTest::mouseClick(&list(), Qt::LeftButton, Qt::NoModifier, rowPoint(SkyRow, CanvasLayerElementRow));
    EXPECT_EQ(canvas().getCurrentLayerUuid(), paper->uuid());
}

// A plain click replaces the selection and makes the layer current. Shift and Control change only
// the selection, so Ink stays current through all the later clicks.
TEST_F(LayersPaletteTest, ClicksSelectWithShiftAndControl) {
    QTest::mouseClick(&list(), Qt::LeftButton, Qt::NoModifier, rowPoint(PaperRow, CanvasLayerElementRow));
    EXPECT_EQ(canvas().getCurrentLayerUuid(), paper->uuid());
    // The extra parentheses around the map are needed: the preprocessor does not treat braces as
    // grouping, so the comma inside would split the macro's arguments.
    EXPECT_EQ(canvas().currentSelectedtLayerUuids(), (SelectedLayerMap{{paper->uuid(), true}}));
    EXPECT_EQ(newestUndoLabel(), "Select Layers");

    // Back to Ink, then Shift-click Shade: Ink to Shade in the flat list.
    QTest::mouseClick(&list(), Qt::LeftButton, Qt::NoModifier, rowPoint(InkRow, CanvasLayerElementLabel));
    // The range covers rows 0 to 3, so the group itself is selected along with the two layers
    // inside it.
    QTest::mouseClick(&list(), Qt::LeftButton, Qt::ShiftModifier, rowPoint(ShadeRow, CanvasLayerElementRow, 20));
    EXPECT_EQ(canvas().getCurrentLayerUuid(), ink->uuid());
    EXPECT_EQ(canvas().currentSelectedtLayerUuids(),
              (SelectedLayerMap{{ink->uuid(), true}, {group->uuid(), true}, {sky->uuid(), true}, {shade->uuid(), true}}));

    // Control takes a selected layer out and puts an unselected one in; on
    // the current layer it does nothing.
    const size_t steps = workspace->undoQueue().size();
    // Three Control clicks but two undo steps: Sky goes out, Paper comes in, and the click on the
    // current Ink records nothing. Of the four selected layers Ink, Group 1 and Shade remain,
    // joined by Paper.
    QTest::mouseClick(&list(), Qt::LeftButton, Qt::ControlModifier, rowPoint(SkyRow, CanvasLayerElementRow, 20));
    QTest::mouseClick(&list(), Qt::LeftButton, Qt::ControlModifier, rowPoint(PaperRow, CanvasLayerElementRow));
    QTest::mouseClick(&list(), Qt::LeftButton, Qt::ControlModifier, rowPoint(InkRow, CanvasLayerElementRow));
    EXPECT_EQ(workspace->undoQueue().size(), steps + 2);
    EXPECT_EQ(canvas().getCurrentLayerUuid(), ink->uuid());
    EXPECT_EQ(canvas().currentSelectedtLayerUuids(), (SelectedLayerMap{{ink->uuid(), true},
                                                                       {group->uuid(), true},
                                                                       {shade->uuid(), true},
                                                                       {paper->uuid(), true}}));
}

// The drag runs twice over the same row, first too short and then long enough. The runner takes
// the place of the system's drag loop, so the whole drop happens inside the move event that starts
// the drag.
TEST_F(LayersPaletteTest, DraggingARowAndDroppingItAboveInkReordersInOneStep) {
    const CanvasState before = canvasState(canvas());
    QByteArray payload;
    int drags = 0;
    // The lambda refers to the locals of this test, so it may only be called while the test body
    // runs. The count shows whether a drag began at all.
    list().setDragRunner([&](QDrag& drag) {
        ++drags;
        const QMimeData* data = drag.mimeData();
        payload = data->data(QString::fromLatin1(LayersDragPayload::kMimeType));
        // The drop onto the list itself, as the drag's own loop delivers it.
        EXPECT_TRUE(list().layersDragEnter(data, &list()));
        // Thirty pixels above the usual point of Ink's row, the target is Ink with below and
        // into-group both false, which is checked after the drag.
        EXPECT_TRUE(list().layersDragMove(data, &list(), rowPoint(InkRow, CanvasLayerElementRow) - QPoint(0, 30)));
        EXPECT_TRUE(list().layersDrop(data, &list()));
        return Qt::MoveAction;
    });
    // Within 8 pixels a press is a click.
    const QPoint press = rowPoint(PaperRow, CanvasLayerElementRow);
    QTest::mousePress(&list(), Qt::LeftButton, Qt::NoModifier, press);
    move(&list(), press + QPoint(8, 0));
    QTest::mouseRelease(&list(), Qt::LeftButton, Qt::NoModifier, press + QPoint(8, 0));
    EXPECT_EQ(drags, 0);
    EXPECT_EQ(canvas().getCurrentLayerUuid(), paper->uuid());
    // The short press selected Paper as a click does. That step is undone to make Ink current
    // again, and both queues are emptied so that the drag's step can be counted from zero.
    workspace->undoCommand();
    workspace->undoQueue().clear();
    workspace->redoQueue().clear();

    QTest::mousePress(&list(), Qt::LeftButton, Qt::NoModifier, press);
    // Nine pixels is the first whole distance that counts as a drag.
    move(&list(), press + QPoint(0, 9));
    QTest::mouseRelease(&list(), Qt::LeftButton, Qt::NoModifier, press + QPoint(0, 9));
    ASSERT_EQ(drags, 1);
    std::vector<LayersDragPayload::Entry> entries;
    ASSERT_TRUE(LayersDragPayload::read(payload, entries));
    // Paper was not selected when it was pressed, so it travels alone; the selected Ink is not
    // carried along.
    EXPECT_EQ(entries, (std::vector<LayersDragPayload::Entry>{{panel->uuid(), paper->uuid(), true}}));
    EXPECT_EQ(palette->dropTargetUuid(), ink->uuid());
    EXPECT_FALSE(palette->dropBelow());
    EXPECT_FALSE(palette->dropIntoGroup());

    ASSERT_EQ(workspace->undoQueue().size(), 1u);
    EXPECT_EQ(newestUndoLabel(), "Reorder Layers");
    EXPECT_EQ(canvas().getRootLayerGroup()->children().front(), paper);
    // The release after the drag selects nothing.
    EXPECT_EQ(canvas().getCurrentLayerUuid(), ink->uuid());
    // One undo must restore the order and everything else the snapshot holds, taken before either
    // press.
    workspace->undoCommand();
    EXPECT_EQ(canvasState(canvas()), before) << canvasState(canvas()).describe();
}

// A press on a selected row drags the whole selection. Ink is selected from the start, so adding
// Sky and Paper makes three, carried from the bottom up: Paper, Sky, Ink. The row that was pressed
// gets no special place.
TEST_F(LayersPaletteTest, DraggingOneOfSeveralSelectedLayersCarriesAllBottomFirst) {
    SelectedLayerMap& selection = canvas().currentSelectedtLayerUuids();
    selection[sky->uuid()] = true;
    selection[paper->uuid()] = true;
    QByteArray payload;
    list().setDragRunner([&](QDrag& drag) {
        payload = drag.mimeData()->data(QString::fromLatin1(LayersDragPayload::kMimeType));
        // The drag ends without a drop, so it must leave no undo step.
        return Qt::IgnoreAction;
    });
    const QPoint press = rowPoint(SkyRow, CanvasLayerElementRow, 20);
    QTest::mousePress(&list(), Qt::LeftButton, Qt::NoModifier, press);
    move(&list(), press + QPoint(0, 12));
    QTest::mouseRelease(&list(), Qt::LeftButton, Qt::NoModifier, press + QPoint(0, 12));
    std::vector<LayersDragPayload::Entry> entries;
    ASSERT_TRUE(LayersDragPayload::read(payload, entries));
    const std::string p = panel->uuid();
    EXPECT_EQ(entries, (std::vector<LayersDragPayload::Entry>{
                           {p, paper->uuid(), true}, {p, sky->uuid(), true}, {p, ink->uuid(), true}}));
    EXPECT_TRUE(workspace->undoQueue().empty());
}

// Drops are refused for two separate reasons, a source outside this application and a payload that
// does not fit. In both cases neither the canvas nor the undo queue may change.
TEST_F(LayersPaletteTest, ForeignOrMalformedDropsChangeNothing) {
    const CanvasState before = canvasState(canvas());
    auto dataOf = [](const QByteArray& payload) {
        auto data = std::make_unique<QMimeData>();
        data->setData(QString::fromLatin1(LayersDragPayload::kMimeType), payload);
        return data;
    };
    const auto good = dataOf(LayersDragPayload::write({{panel->uuid(), paper->uuid(), true}}));
    // A valid drop target is set beforehand, so the refusals below come from the missing source
    // and not from a missing place to drop.
    palette->setDropTarget(ink->uuid(), false, false);

    // From outside this application: refused on entering, moving and dropping.
    EXPECT_FALSE(list().layersDragEnter(good.get(), nullptr));
    EXPECT_FALSE(list().layersDragMove(good.get(), nullptr, rowPoint(InkRow, CanvasLayerElementRow)));
    EXPECT_FALSE(list().layersDrop(good.get(), nullptr));
    // The list's own drop handler sees no source for a drag of another program.
    QDropEvent drop(QPointF(rowPoint(InkRow, CanvasLayerElementRow)), Qt::MoveAction, good.get(), Qt::LeftButton,
                    Qt::NoModifier);
    QCoreApplication::sendEvent(&list(), &drop);

    // In turn: the first four bytes replaced with the length kept, the last three bytes cut off, a
    // panel other than the shown one, and an entry whose flag is false.
    const QByteArray hostile[] = {
        QByteArray("\xff\xff\xff\x7f", 4) + LayersDragPayload::write({{panel->uuid(), paper->uuid(), true}}).mid(4),
        LayersDragPayload::write({{panel->uuid(), paper->uuid(), true}}).chopped(3),
        LayersDragPayload::write({{"{another panel}", paper->uuid(), true}}),
        LayersDragPayload::write({{panel->uuid(), paper->uuid(), false}}),
    };
    for (const QByteArray& payload : hostile) {
        const auto data = dataOf(payload);
        // The target is set anew each round, so every payload meets a valid one whatever the drop
        // before did to it.
        palette->setDropTarget(ink->uuid(), false, false);
        list().layersDrop(data.get(), &list());
    }
    // One comparison after the loop covers all the payloads, and the drops before them too, since
    // the snapshot dates from the start.
    EXPECT_EQ(canvasState(canvas()), before);
    EXPECT_TRUE(workspace->undoQueue().empty());
}

// One editor serves all renames. Return, Enter and the loss of focus commit the text, Escape drops
// it, and a name already taken is refused. The cases run in sequence, and Sky must be called Sky
// again before each of the first three goes on.
TEST_F(LayersPaletteTest, DoubleClickOnANameRenamesInPlace) {
    // Focus moves only inside the active window, also on a display without
    // a window manager.
    QApplication::setActiveWindow(palette.get());
    QTextEdit* editor = list().nameEditor();
    QTest::mouseDClick(&list(), Qt::LeftButton, Qt::NoModifier, rowPoint(SkyRow, CanvasLayerElementLabel, 20));
    ASSERT_TRUE(editor->isVisible());
    EXPECT_EQ(editor->toPlainText(), QStringLiteral("Sky"));
    EXPECT_EQ(editor->geometry().left(), 85);
    // QRect's right edge is left + width - 1, so width - 21 leaves 20 pixels free on the right.
    EXPECT_EQ(editor->geometry().right(), list().width() - 21);
    // The whole name is selected on opening, so that typing replaces it.
    EXPECT_EQ(editor->textCursor().selectedText(), QStringLiteral("Sky"));

    editor->setPlainText(QStringLiteral("Evening Sky"));
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_FALSE(editor->isVisible());
    EXPECT_EQ(sky->label(), "Evening Sky");
    EXPECT_EQ(newestUndoLabel(), "Rename Layer");
    workspace->undoCommand();
    EXPECT_EQ(sky->label(), "Sky");

    // A name another layer bears leaves the old one.
    QTest::mouseDClick(&list(), Qt::LeftButton, Qt::NoModifier, rowPoint(SkyRow, CanvasLayerElementLabel, 20));
    editor->setPlainText(QStringLiteral("Paper"));
    // Enter is the keypad's key and differs from Return for Qt, so both have to commit.
    QTest::keyClick(editor, Qt::Key_Enter);
    EXPECT_EQ(sky->label(), "Sky");
    EXPECT_FALSE(editor->isVisible());

    // Escape cancels the rename, also when the focus then leaves the editor.
    QTest::mouseDClick(&list(), Qt::LeftButton, Qt::NoModifier, rowPoint(SkyRow, CanvasLayerElementLabel, 20));
    editor->setPlainText(QStringLiteral("Night"));
    QTest::keyClick(editor, Qt::Key_Escape);
    EXPECT_FALSE(editor->isVisible());
    // This click takes the focus away from the list's editor. If Escape only hid the editor, the
    // loss of focus could still commit "Night".
    QTest::mouseClick(&list(), Qt::LeftButton, Qt::NoModifier, rowPoint(PaperRow, CanvasLayerElementRow));
    EXPECT_EQ(sky->label(), "Sky");
    EXPECT_NE(newestUndoLabel(), "Rename Layer");

    // A press elsewhere in the list takes the focus and commits too.
    QTest::mouseDClick(&list(), Qt::LeftButton, Qt::NoModifier, rowPoint(SkyRow, CanvasLayerElementLabel, 20));
    editor->setPlainText(QStringLiteral("Dusk"));
    QTest::mouseClick(&list(), Qt::LeftButton, Qt::NoModifier, rowPoint(PaperRow, CanvasLayerElementRow));
    EXPECT_EQ(sky->label(), "Dusk");
    EXPECT_FALSE(editor->isVisible());

    // The stage layer cannot be renamed, so its label opens no editor.
    QTest::mouseDClick(&list(), Qt::LeftButton, Qt::NoModifier, rowPoint(StageRow, CanvasLayerElementLabel));
    EXPECT_FALSE(editor->isVisible());
}

// The wheel turned up lowers the scroll value, turned down it raises it, and a pixel delta takes
// precedence over the angle.
TEST_F(LayersPaletteTest, WheelScrollsThePixelDeltaOrThreeRowsPerNotch) {
    std::shared_ptr<Layer> root = canvas().getRootLayerGroup();
    // Twenty more rows make the content taller than the view; otherwise the bar would have no
    // range to scroll.
    for (int i = 0; i < 20; ++i)
        root->children().push_front(std::make_shared<Layer>("Extra " + std::to_string(i)));
    Layer::updateParents(root);
    canvas().updateLayersOrderFromHierarchy();
    palette->updateUI();
    QScrollBar* bar = list().layersScrollBar();
    ASSERT_GT(bar->maximum(), 300);
    // The start of 150 leaves room for 120 upward, so the result of 30 is a true step and not the
    // bar stopping at 0.
    bar->setValue(150);

    const QPointF at(20, 20);
    QWheelEvent step(at, list().mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                     Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&list(), &step);
    EXPECT_EQ(bar->value(), 150 - 3 * QLayersScrollArea::kRowHeight);
    // From 30 the pixel delta adds 30 and gives 60. The angle of -360 would have added nine rows,
    // 360 pixels.
    QWheelEvent pixels(at, list().mapToGlobal(at), QPoint(0, -30), QPoint(0, -360), Qt::NoButton, Qt::NoModifier,
                       Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&list(), &pixels);
    EXPECT_EQ(bar->value(), 60);
}

// Painting only leaves the work to a timer, so a list with many missing thumbnails does not stall
// its own paint event.
TEST_F(LayersPaletteTest, MissingThumbnailsAreMadeOnTheTickNotWhilePainting) {
    // grab() paints even before the window is exposed; repaint() would not.
    list().grab();
    EXPECT_EQ(workspace->previews, 0);
    const QTimer* timer = list().findChild<QTimer*>();
    ASSERT_NE(timer, nullptr);
    EXPECT_TRUE(timer->isActive());
    EXPECT_EQ(timer->interval(), 250);

    ink->setThumbnailImage(std::make_shared<SimpleImage>(50, 30, 4));
    // The tick is called directly, so the test need not wait for the 250 milliseconds to pass.
    list().updateMissingLayerPreviewsTimer();
    // Every layer of the flat list but Ink, the stage layer included.
    EXPECT_EQ(workspace->previews, canvas().layerCount() - 1);
    // A second tick finds nothing left to do, so the count stands still.
    list().updateMissingLayerPreviewsTimer();
    EXPECT_EQ(workspace->previews, canvas().layerCount() - 1);
}

// A double click on the badge does three things at once: it makes the layer the only selected one,
// switches to the text tool and selects the text from end to end. It must not open the name
// editor, which belongs to the label.
TEST_F(LayersPaletteTest, DoubleClickOnTheTextBadgeEditsTheWholeText) {
    auto title = std::make_shared<Layer>("Title", LayerType::Text);
    auto text = std::make_shared<LayerText>();
    text->insertText("Hello", 0);
    title->setLayerText(text);
    std::shared_ptr<Layer> root = canvas().getRootLayerGroup();
    root->children().push_front(title);
    Layer::updateParents(root);
    canvas().updateLayersOrderFromHierarchy();
    palette->updateUI();
    const std::shared_ptr<CanvasToolsSettings>& tools = g_customApplication->canvasToolsSettings();
    const CanvasToolMode previousTool = tools->currentTool();

    // The "T" box of the top row.
    QMouseEvent press(QEvent::MouseButtonDblClick, QPointF(30, 2 + 20), QPointF(list().mapToGlobal(QPoint(30, 22))),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&list(), &press);
    EXPECT_EQ(canvas().getCurrentLayerUuid(), title->uuid());
    EXPECT_EQ(canvas().currentSelectedtLayerUuids(), (SelectedLayerMap{{title->uuid(), true}}));
    EXPECT_EQ(tools->currentTool(), CanvasToolText);
    // "Hello" has five characters, so the selection runs from 0 to 5 with the cursor at its end.
    EXPECT_EQ(tools->textSelectionStart(), 0);
    EXPECT_EQ(tools->textSelectionEnd(), 5);
    EXPECT_EQ(tools->textCursorPos(), 5);
    EXPECT_FALSE(list().nameEditor()->isVisible());
    // The tool settings belong to the application and outlive this test, so they are put back for
    // the tests that follow. The checks above are not fatal, so these lines run even when one of
    // them fails.
    tools->setCurrentTool(previousTool);
    tools->setTextSelectionStart(-1);
    tools->setTextSelectionEnd(-1);
}

} // namespace QLayersScrollAreaTestCases
