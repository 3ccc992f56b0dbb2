// The "Stage Objects" palette and its tree on a real project's stage
// (offscreen), driven with Qt Test: the rows, their order and markers, the
// selection, rename and fold slots, the toggle sweeps, the delete keys, the
// drag payload and drops, the buttons and the add menu.

#include "UI/Palettes/QStageOutlinerPaletteWidget.h"

#include "../Workspaces/MenuTestSupport.h"

#include "App/App/Preferences/ApplicationPreferences.h"
#include "Commands-Qt/Stage/SelectStageEntryCommand.h"
#include "Commands/Command.h"
#include "Core/Panel.h"
#include "Core/Project.h"
#include "Core/Stage.h"
#include "Core/StageEntryCamera.h"
#include "Core/StageEntryModel.h"
#include "Core/StageEntryNull.h"
#include "UI/Palettes/QStageOutlinerTreeItemDelegate.h"
#include "UI/Palettes/QStageOutlinerTreeWidget.h"
#include "UI/Palettes/StageEntriesDragPayload.h"
#include "UI/QProjectPanelManager.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

#include <memory>
#include <string>
#include <vector>

namespace QStageOutlinerPaletteWidgetTestCases {

namespace {

using Zone = QStageOutlinerTreeWidget::ToggleZone;

// Runs the outliner palette on the stage of a new project's first panel. The tests add entries
// straight to the stage, call updateUI to get rows for them, and then send mouse, key and drag
// input to the tree. Results are read in three places: the stage's entries and its selection, the
// rows, and the undo queue. Rows are found by entry uuid. The palette does not follow the stage on
// its own, so a test that adds an entry has to refresh before it asks for the row.
class QStageOutlinerPaletteWidgetTest : public ::testing::Test, protected menutest::MenuFixture {
protected:
    void SetUp() override {
        ASSERT_TRUE(newProject());
        panel = g_customApplication->project()->panel(size_t(0));
        workspace.setViewportMode(ViewportModeStage);
        // The stage mode and the panel are in place before the palette is made, because the
        // palette is enabled and fills its rows only in that mode.
        workspace.setPanel(panel, false, false, false, false);
        stage = panel->stage(true);
        ASSERT_NE(stage, nullptr);
        makePalette();
        // Emptied last, so that the tests can count steps from zero.
        workspace.undoQueue().clear();
    }
    void TearDown() override {
        // The accessor gives a const map, hence the cast. The registry holds a plain pointer, so
        // the entry is taken out before the palette is destroyed; otherwise a dangling pointer
        // would stay behind for the next test.
        auto& registry = const_cast<std::map<QString, QPaletteWidget*>&>(g_customApplication->paletteWidgets());
        registry.erase(QStringLiteral("Stage Objects"));
        palette.reset();
        // The preferences belong to the application and outlive the test, so the flag that the add
        // menu test sets is put back here.
        g_customApplication->preferences()->setShowDevelopmentFeatures(false);
    }
    // Also called in the middle of a test to get a palette built under changed preferences; the
    // assignment destroys the one before.
    void makePalette() {
        palette = std::make_unique<QStageOutlinerPaletteWidget>(nullptr);
        palette->resize(240, 600);
        g_customApplication->addPaletteWidget(palette.get());
        palette->show();
    }
    // Adds under the given parent, or under the root if there is none. This bypasses commands, so
    // it leaves no undo step and no row until the palette is refreshed.
    template <class T = StageEntryNull>
    std::shared_ptr<T> add(const std::string& label, const std::shared_ptr<StageEntry>& parent = nullptr) {
        auto entry = std::make_shared<T>(label);
        if (parent)
            stage->addEntryToParent(parent, entry);
        else
            stage->addEntryToRoot(entry);
        return entry;
    }
    QStageOutlinerTreeWidget* tree() const { return palette->treeWidget(); }
    // Item views take their mouse input on the viewport, so events are sent there and positions
    // are in its coordinates.
    QWidget* view() const { return tree()->viewport(); }
    // Labels of every shown row, depth first.
    std::vector<std::string> rowLabels() const {
        std::vector<std::string> labels;
        for (QTreeWidgetItemIterator it(tree()); *it; ++it)
            labels.push_back((*it)->text(0).toStdString());
        return labels;
    }
    // A point in the entry's row at a chosen x, which decides the toggle zone. The row must exist
    // already.
    QPoint at(const std::shared_ptr<StageEntry>& entry, int x) const {
        return QPoint(x, tree()->visualItemRect(palette->row(entry->uuid())).center().y());
    }
    QPoint onLabel(const std::shared_ptr<StageEntry>& entry) const {
        return tree()->visualItemRect(palette->row(entry->uuid())).center();
    }
    // Builds the move by hand so that it reports the left button as held while no button changes,
    // as happens in a drag. The tree needs this to see a sweep.
    void moveWithButton(const QPoint& position) {
        QMouseEvent move(QEvent::MouseMove, QPointF(position), QPointF(view()->mapToGlobal(position)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(view(), &move);
    }
    // The label comes back through an out parameter. An empty result means that there is no step.
    std::string newestLabel() {
        std::string label;
        if (!workspace.undoQueue().empty())
            workspace.undoQueue().back()->label(label);
        return label;
    }
    // Takes the bytes as they are, so that malformed payloads can be built as well.
    std::unique_ptr<QMimeData> payload(const QByteArray& bytes) {
        auto data = std::make_unique<QMimeData>();
        data->setData(StageEntriesDragPayload::kMimeType, bytes);
        return data;
    }
    // Icons cannot be compared directly, so both sides become images; these are equal only if size
    // and pixels match.
    static QImage image(const QIcon& icon) { return icon.pixmap(QSize(12, 12)).toImage(); }
    static QImage resource(const char* name) { return QPixmap(QString::fromLatin1(name)).toImage(); }

    std::shared_ptr<Panel> panel;
    // A plain pointer to the panel's stage; the shared pointer above keeps the panel for the
    // length of the test.
    Stage* stage = nullptr;
    std::unique_ptr<QStageOutlinerPaletteWidget> palette;
};

} // namespace

TEST(QStageOutlinerToggleZoneTest, ZonesByRoundedPosition) {
    // For a width of 200 the visibility zone is 163 to 199 and the locked zone 141 to 161, with
    // 162 as a gap between them. Positions are rounded first: 162.5 becomes 163 and hits
    // visibility, 161.5 becomes 162 and hits nothing, 140.5 becomes 141 and hits locked.
    const struct {
        double x;
        Zone zone;
    } cases[] = {
        {162, Zone::None},        {163, Zone::Visibility}, {199, Zone::Visibility}, {200, Zone::None},
        {161, Zone::Locked},      {141, Zone::Locked},     {140, Zone::None},       {162.5, Zone::Visibility},
        {162.4, Zone::None},      {161.5, Zone::None},     {161.4, Zone::Locked},   {140.5, Zone::Locked},
        {-0.5, Zone::None},       {0, Zone::None},
    };
    for (const auto& c : cases)
        EXPECT_EQ(QStageOutlinerTreeWidget::toggleZone(200, c.x), c.zone) << c.x;
}

TEST_F(QStageOutlinerPaletteWidgetTest, AnEmptyStageShowsTheFiveCamerasInOrder) {
    EXPECT_TRUE(palette->isEnabled());
    EXPECT_EQ(rowLabels(),
              (std::vector<std::string>{"panelCamera", "editCamera", "frontCamera", "topCamera", "leftCamera"}));
    QTreeWidgetItem* camera = tree()->topLevelItem(0);
    // Column 0 carries the entry's uuid as user data, which ties a row to its entry.
    EXPECT_EQ(camera->data(0, Qt::UserRole).toString().toStdString(), stage->panelCamera()->uuid());
    // Camera rows can be selected, but not renamed or dragged.
    EXPECT_EQ(camera->flags(), Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    // Column 2 holds the visibility tick; a hidden entry has no icon there.
    EXPECT_EQ(image(camera->icon(2)), resource(":/PaletteIcons/tickSymbolLight"));
    // The front camera starts hidden.
    EXPECT_TRUE(tree()->topLevelItem(2)->icon(2).isNull());
}

TEST_F(QStageOutlinerPaletteWidgetTest, ChildrenFollowTheCamerasSortedByLabelBytes) {
    auto group = add("Group");
    // Added out of order on purpose, at the root and in the group, so that each level has to be
    // sorted by itself.
    for (const char* label : {"b", "A", "a"}) {
        add(label);
        add(label, group);
    }
    palette->updateUI();
    // By bytes, capitals come before small letters: "A", "Group", "a", "b" at the root, with the
    // group's own "A", "a", "b" right below it. The cameras stay in front and take no part in the
    // sorting.
    EXPECT_EQ(rowLabels(), (std::vector<std::string>{"panelCamera", "editCamera", "frontCamera", "topCamera",
                                                     "leftCamera", "A", "Group", "A", "a", "b", "a", "b"}));
    QTreeWidgetItem* row = palette->row(group->uuid());
    EXPECT_EQ(row->childCount(), 3);
    EXPECT_TRUE(row->isExpanded());
    EXPECT_EQ(row->flags(), Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsDragEnabled | Qt::ItemIsEnabled);
}

TEST_F(QStageOutlinerPaletteWidgetTest, MarkersShowOwnAndInheritedStates) {
    auto hiddenGroup = add("Hidden");
    hiddenGroup->setVisibility(false);
    auto underHidden = add("UnderHidden", hiddenGroup);
    auto lockedGroup = add("Locked");
    lockedGroup->setLocked(true);
    auto underLocked = add("UnderLocked", lockedGroup);
    palette->updateUI();
    EXPECT_TRUE(palette->row(hiddenGroup->uuid())->icon(2).isNull());
    // The entry is visible itself but its parent is not, so the tick is greyed instead of missing.
    EXPECT_EQ(image(palette->row(underHidden->uuid())->icon(2)), resource(":/PaletteIcons/tickSymbolLightGreyed"));
    EXPECT_TRUE(palette->row(underHidden->uuid())->icon(1).isNull());
    EXPECT_EQ(image(palette->row(lockedGroup->uuid())->icon(1)), resource(":/PaletteIcons/lockSymbolLight"));
    // The same for locks in column 1: a lock of its own is drawn in full, an inherited one greyed.
    // Locking leaves the tick as it was.
    EXPECT_EQ(image(palette->row(underLocked->uuid())->icon(1)), resource(":/PaletteIcons/lockSymbolLightGreyed"));
    EXPECT_EQ(image(palette->row(underLocked->uuid())->icon(2)), resource(":/PaletteIcons/tickSymbolLight"));
}

TEST_F(QStageOutlinerPaletteWidgetTest, APressSelectsOrFlipsByZone) {
    auto box = add("Box");
    palette->updateUI();
    const int w = tree()->width();

    // The gap between the zones: for a width of 200 this is 162. A press here selects the row and
    // flips nothing.
    QTest::mouseClick(view(), Qt::LeftButton, Qt::NoModifier, at(box, w - 38));
    EXPECT_EQ(newestLabel(), "Select Stage Entrys");
    EXPECT_EQ(stage->stageEntriesSelected(), std::deque<std::string>{box->uuid()});
    EXPECT_TRUE(box->visibility());
    EXPECT_FALSE(box->locked());

    // One pixel to the right is the first of the visibility zone.
    QTest::mouseClick(view(), Qt::LeftButton, Qt::NoModifier, at(box, w - 37));
    EXPECT_FALSE(box->visibility());
    EXPECT_FALSE(box->locked());
    EXPECT_EQ(newestLabel(), "Set Stage Entry Visibility/Locked");

    // One pixel to the left of the gap is the last of the locked zone.
    QTest::mouseClick(view(), Qt::LeftButton, Qt::NoModifier, at(box, w - 39));
    EXPECT_TRUE(box->locked());
    EXPECT_FALSE(box->visibility());
    // The two toggles stay separate steps although they share a label; only one press and its
    // sweep are joined.
    EXPECT_EQ(workspace.undoQueue().size(), 3u);
}

TEST_F(QStageOutlinerPaletteWidgetTest, ASweepDownTheVisibilityColumnIsOneStep) {
    std::vector<std::shared_ptr<StageEntryNull>> boxes;
    for (const char* label : {"b1", "b2", "b3", "b4", "b5"})
        boxes.push_back(add(label));
    palette->updateUI();
    const int x = tree()->width() - 20;
    QTest::mousePress(view(), Qt::LeftButton, Qt::NoModifier, at(boxes[0], x));
    // The first row flips on the press itself, before any move or release.
    EXPECT_FALSE(boxes[0]->visibility()) << "flipped at once";
    for (size_t i = 1; i < boxes.size(); ++i)
        moveWithButton(at(boxes[i], x));
    // Crossing rows again flips nothing twice.
    moveWithButton(at(boxes[2], x));
    moveWithButton(at(boxes[0], x));
    QTest::mouseRelease(view(), Qt::LeftButton, Qt::NoModifier, at(boxes[0], x));

    // Five rows flipped in one sweep make one step, so the single undo below brings all of them
    // back.
    ASSERT_EQ(workspace.undoQueue().size(), 1u);
    EXPECT_EQ(newestLabel(), "Set Stage Entry Visibility/Locked");
    for (const auto& box : boxes)
        EXPECT_FALSE(box->visibility()) << box->label();
    // The marker in the row follows too, not only the entry.
    EXPECT_TRUE(palette->row(boxes[3]->uuid())->icon(2).isNull());
    workspace.undoCommand();
    for (const auto& box : boxes)
        EXPECT_TRUE(box->visibility()) << box->label();
}

TEST_F(QStageOutlinerPaletteWidgetTest, ASweepThatStraysIntoTheOtherZoneFlipsNothingThere) {
    auto first = add("First");
    auto second = add("Second");
    palette->updateUI();
    const int w = tree()->width();
    QTest::mousePress(view(), Qt::LeftButton, Qt::NoModifier, at(first, w - 20));
    // Here w - 50 lies in the locked zone, while the press was in the visibility zone. The zone of
    // the press holds for the whole sweep, so the second entry gets neither change.
    moveWithButton(at(second, w - 50));
    QTest::mouseRelease(view(), Qt::LeftButton, Qt::NoModifier, at(second, w - 50));
    EXPECT_FALSE(first->visibility());
    EXPECT_TRUE(second->visibility());
    EXPECT_FALSE(second->locked());

    QTest::mousePress(view(), Qt::LeftButton, Qt::NoModifier, at(first, w - 50));
    moveWithButton(at(second, w - 20));
    QTest::mouseRelease(view(), Qt::LeftButton, Qt::NoModifier, at(second, w - 20));
    EXPECT_TRUE(first->locked());
    EXPECT_TRUE(second->visibility());
    EXPECT_FALSE(second->locked());
    // Each sweep is one step, for the one row that it did flip.
    EXPECT_EQ(workspace.undoQueue().size(), 2u);
}

TEST_F(QStageOutlinerPaletteWidgetTest, ReleasingOffAnyRowAfterAToggleAddsNoStep) {
    palette->updateUI();
    const int w = tree()->width();
    // Below the last row: no entry to flip.
    const QPoint below(w - 20, tree()->visualItemRect(tree()->topLevelItem(4)).bottom() + 30);
    QTest::mousePress(view(), Qt::LeftButton, Qt::NoModifier, below);
    QTest::mouseRelease(view(), Qt::LeftButton, Qt::NoModifier, below);
    // A press on a camera's marker flips it.
    QTest::mousePress(view(), Qt::LeftButton, Qt::NoModifier, at(stage->panelCamera(), w - 20));
    EXPECT_FALSE(stage->panelCamera()->visibility());
    QTest::mouseRelease(view(), Qt::LeftButton, Qt::NoModifier, at(stage->panelCamera(), w - 20));
    // The single step is the camera's. The press below the rows and both releases added none.
    ASSERT_EQ(workspace.undoQueue().size(), 1u);
    EXPECT_EQ(newestLabel(), "Set Stage Entry Visibility/Locked");
}

TEST_F(QStageOutlinerPaletteWidgetTest, DeleteStillWorksAfterAToggle) {
    auto box = add("Box");
    auto other = add("Other");
    palette->updateUI();
    // Widgets get keyboard focus only in the active window, and the delete keys depend on that
    // focus.
    QApplication::setActiveWindow(palette.get());
    const Qt::FocusPolicy policy = tree()->focusPolicy();
    ASSERT_NE(policy & Qt::ClickFocus, 0);
    const int w = tree()->width();
    QTest::mouseClick(view(), Qt::LeftButton, Qt::NoModifier, at(other, w - 20));
    EXPECT_FALSE(other->visibility());
    // A toggle must leave the tree's focus policy and selection mode as they were, or later clicks
    // would not focus it or select as before.
    EXPECT_EQ(tree()->focusPolicy(), policy);
    EXPECT_EQ(tree()->selectionMode(), QAbstractItemView::ExtendedSelection);

    // Focus went elsewhere meanwhile; a click on a row must bring it back.
    palette->findChild<QToolButton*>("deleteToolButton")->setFocus();
    ASSERT_NE(QApplication::focusWidget(), tree());
    QTest::mouseClick(view(), Qt::LeftButton, Qt::NoModifier, onLabel(box));
    EXPECT_EQ(stage->stageEntriesSelected(), std::deque<std::string>{box->uuid()});
    ASSERT_EQ(QApplication::focusWidget(), tree());
    // Sent to whichever widget has the focus, as a real key press would be, not to the tree by
    // name.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete);
    EXPECT_EQ(newestLabel(), "Delete Stage Entrys");
    EXPECT_EQ(stage->stageEntry(box->uuid(), false), nullptr);
    EXPECT_EQ(palette->row(box->uuid()), nullptr);

    // Other keys do nothing, Backspace deletes too.
    const size_t steps = workspace.undoQueue().size();
    QTest::keyClick(tree(), Qt::Key_Down);
    QTest::keyClick(tree(), Qt::Key_F2);
    EXPECT_EQ(workspace.undoQueue().size(), steps);
    // Set on the stage alone, without clicking a row: the delete keys act on the stage's
    // selection.
    stage->stageEntriesSelected() = {other->uuid()};
    QTest::keyClick(tree(), Qt::Key_Backspace);
    EXPECT_EQ(stage->stageEntry(other->uuid(), false), nullptr);
}

TEST_F(QStageOutlinerPaletteWidgetTest, RenamingSendsAStepOnlyForANewText) {
    auto zed = add("Zed");
    add("Mid");
    palette->updateUI();
    // Sets the text that is there already, which must not count as a rename.
    palette->row(zed->uuid())->setText(0, "Zed");
    EXPECT_TRUE(workspace.undoQueue().empty());

    // Through the tree's own line editor.
    QApplication::setActiveWindow(palette.get());
    QTest::mouseClick(view(), Qt::LeftButton, Qt::NoModifier, onLabel(zed));
    // The click before selects the row; the double click then opens the editor in it.
    QTest::mouseDClick(view(), Qt::LeftButton, Qt::NoModifier, onLabel(zed));
    auto* editor = tree()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->width(), QStageOutlinerTreeItemDelegate::kEditorWidth);
    editor->selectAll();
    QTest::keyClicks(editor, "Able");
    QTest::keyClick(editor, Qt::Key_Return);
    // The delegate commits from the event loop.
    EXPECT_TRUE(QTest::qWaitFor([&] { return zed->label() == "Able"; }, 5000));
    EXPECT_EQ(newestLabel(), "Set Stage Entry Label");
    EXPECT_EQ(zed->label(), "Able");
    // The first five rows are cameras, so 5 is the first place after them. "Zed" stood behind
    // "Mid"; as "Able" it moves in front, which shows that the rows were sorted again.
    EXPECT_EQ(rowLabels().at(5), "Able");
    EXPECT_EQ(rowLabels().at(6), "Mid");
}

TEST_F(QStageOutlinerPaletteWidgetTest, TwoRowsWithTheModifierAreOneCommandWithoutARebuild) {
    auto a = add("A");
    auto b = add("B");
    palette->updateUI();
    // The row pointers are kept to compare later: a rebuild would have made new items.
    QTreeWidgetItem* rowA = palette->row(a->uuid());
    QTreeWidgetItem* rowB = palette->row(b->uuid());
    QTest::mouseClick(view(), Qt::LeftButton, Qt::NoModifier, onLabel(a));
    QTest::mouseClick(view(), Qt::LeftButton, Qt::ControlModifier, onLabel(b));
    ASSERT_EQ(workspace.undoQueue().size(), 2u);
    // The uuids stand in the order in which the rows were clicked.
    EXPECT_EQ(stage->stageEntriesSelected(), (std::deque<std::string>{a->uuid(), b->uuid()}));
    EXPECT_EQ(palette->row(a->uuid()), rowA);
    EXPECT_EQ(palette->row(b->uuid()), rowB);
    EXPECT_TRUE(rowA->isSelected());
    EXPECT_TRUE(rowB->isSelected());

    // A camera row's uuid goes into the selection too.
    QTest::mouseClick(view(), Qt::LeftButton, Qt::NoModifier, onLabel(stage->topCamera()));
    EXPECT_EQ(stage->stageEntriesSelected(), std::deque<std::string>{stage->topCamera()->uuid()});
}

TEST_F(QStageOutlinerPaletteWidgetTest, CollapsingIsNoStepAndSurvivesAPanelSwitch) {
    auto group = add("Group");
    add("Child", group);
    palette->updateUI();
    // Goes through the tree's fold signal, which writes the state to the entry without a command.
    palette->row(group->uuid())->setExpanded(false);
    EXPECT_FALSE(group->displayChildren());
    EXPECT_TRUE(workspace.undoQueue().empty());

    auto* manager = dynamic_cast<QProjectPanelManager*>(g_customApplication->projectPanelManager());
    ASSERT_TRUE(manager->newPanel(panel, PanelIncrementPanel, false, false, true));
    std::shared_ptr<Panel> other = g_customApplication->project()->panel(size_t(1));
    workspace.setPanel(other, false, false, false, false);
    ASSERT_NE(other->stage(true), nullptr);
    palette->updateUI_panelChanged();
    // The other panel has a stage of its own, so the group has no row there.
    EXPECT_EQ(palette->row(group->uuid()), nullptr);
    workspace.setPanel(panel, false, false, false, false);
    palette->updateUI_panelChanged();
    ASSERT_NE(palette->row(group->uuid()), nullptr);
    // The rows were made anew for this panel; the fold comes back from the entry's
    // displayChildren.
    EXPECT_FALSE(palette->row(group->uuid())->isExpanded());
    palette->row(group->uuid())->setExpanded(true);
    EXPECT_TRUE(group->displayChildren());
}

TEST_F(QStageOutlinerPaletteWidgetTest, TheDragCarriesTheStageSelectionNotTheDraggedRows) {
    auto a = add("A");
    auto b = add("B");
    palette->updateUI();
    // In the reverse of the row order, and with one entry more than the row passed below, so that
    // the payload's source and order both show.
    stage->stageEntriesSelected() = {b->uuid(), a->uuid()};
    // The caller owns what mimeData returns, hence the unique_ptr.
    std::unique_ptr<QMimeData> data(tree()->mimeData({palette->row(a->uuid())}));
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(tree()->mimeTypes(), QStringList{StageEntriesDragPayload::kMimeType});
    EXPECT_EQ(data->data(StageEntriesDragPayload::kMimeType), StageEntriesDragPayload::write({b->uuid(), a->uuid()}));
}

TEST_F(QStageOutlinerPaletteWidgetTest, DropsReparentIntoTheRowUnderTheLabelOrToTheRoot) {
    auto group = add("Group");
    auto nested = add("Nested", group);
    auto loose = add("Loose");
    palette->updateUI();
    const auto data = payload(StageEntriesDragPayload::write({loose->uuid()}));

    ASSERT_TRUE(tree()->entriesDragEnter(data.get(), tree()));
    // Over the label the target is the row itself, so the drop goes into the group.
    ASSERT_TRUE(tree()->entriesDragMove(data.get(), tree(), onLabel(group)));
    EXPECT_EQ(tree()->dropTargetUuid(), group->uuid());
    EXPECT_FALSE(tree()->overlay()->framesWholeTree);
    ASSERT_TRUE(tree()->entriesDrop(data.get(), tree()));
    EXPECT_EQ(newestLabel(), "Reparent Stage objects");
    EXPECT_EQ(loose->parent(), group);
    // Looked up again after the drop, since the rows may have been replaced.
    ASSERT_NE(palette->row(loose->uuid()), nullptr);
    EXPECT_EQ(palette->row(loose->uuid())->parent(), palette->row(group->uuid()));

    // Over a nested row's indentation: beside it, under its parent.
    const auto nestedData = payload(StageEntriesDragPayload::write({nested->uuid()}));
    tree()->entriesDragEnter(nestedData.get(), tree());
    // Loose is inside Group by now, and x = 2 lies left of its label, so the target is its parent
    // Group and not Loose.
    tree()->entriesDragMove(nestedData.get(), tree(), at(loose, 2));
    EXPECT_EQ(tree()->dropTargetUuid(), group->uuid());

    // Below the last row: the root, with the whole tree framed.
    const QRect last = tree()->visualItemRect(palette->row(nested->uuid()));
    tree()->entriesDragMove(nestedData.get(), tree(), QPoint(last.center().x(), last.bottom() + 40));
    EXPECT_EQ(tree()->dropTargetUuid(), "");
    EXPECT_TRUE(tree()->overlay()->framesWholeTree);
    ASSERT_TRUE(tree()->entriesDrop(nestedData.get(), tree()));
    EXPECT_EQ(nested->parent(), stage->root());

    // A camera row means the root as well.
    tree()->entriesDragMove(data.get(), tree(), onLabel(stage->panelCamera()));
    EXPECT_EQ(tree()->dropTargetUuid(), "");
    ASSERT_TRUE(tree()->entriesDrop(data.get(), tree()));
    EXPECT_EQ(loose->parent(), stage->root());
    // The undo returns the entry to the parent it had before this drop, the group, and not to
    // where it started.
    workspace.undoCommand();
    EXPECT_EQ(loose->parent(), group);
}

TEST_F(QStageOutlinerPaletteWidgetTest, ForeignOrMalformedDropsRunNothing) {
    auto group = add("Group");
    auto loose = add("Loose");
    palette->updateUI();
    const auto good = payload(StageEntriesDragPayload::write({loose->uuid()}));
    // Another program's drag has no source in this one.
    EXPECT_FALSE(tree()->entriesDragEnter(good.get(), nullptr));
    ASSERT_TRUE(tree()->entriesDragEnter(good.get(), tree()));
    ASSERT_TRUE(tree()->entriesDragMove(good.get(), tree(), onLabel(group)));
    // The source is checked at the drop too, even after an accepted enter and move.
    EXPECT_FALSE(tree()->entriesDrop(good.get(), nullptr));

    const std::string u = loose->uuid();
    QByteArray countThreeTwoUuids = StageEntriesDragPayload::write({u, u});
    // The payload starts with its count: this one now claims three uuids while two follow.
    countThreeTwoUuids[0] = 3;
    // A count too high, a last byte missing, a byte too many, a count with nothing behind it, and
    // no bytes at all. The length has to match the count exactly.
    const QByteArray hostile[] = {
        countThreeTwoUuids,
        StageEntriesDragPayload::write({u}).chopped(1),
        StageEntriesDragPayload::write({u}) + QByteArray(1, 'x'),
        QByteArray("\xff\xff\xff\xff", 4),
        QByteArray(),
    };
    for (const QByteArray& bytes : hostile) {
        const auto data = payload(bytes);
        // Moves over the group with each payload, as a real drag would, before the drop is tried.
        tree()->entriesDragMove(data.get(), tree(), onLabel(group));
        EXPECT_FALSE(tree()->entriesDrop(data.get(), tree())) << bytes.toHex().toStdString();
    }
    // Data of another format is refused at enter and ignored at drop.
    QMimeData text;
    text.setText("hello");
    EXPECT_FALSE(tree()->entriesDragEnter(&text, tree()));
    EXPECT_FALSE(tree()->entriesDrop(&text, tree()));
    EXPECT_TRUE(workspace.undoQueue().empty());
    EXPECT_EQ(loose->parent(), stage->root());

    // Uuids naming nothing here are passed over by the command.
    const auto stranger = payload(StageEntriesDragPayload::write({"{not-an-entry}"}));
    tree()->entriesDragMove(stranger.get(), tree(), onLabel(group));
    // Well formed, so the drop is accepted, though it moves nothing.
    EXPECT_TRUE(tree()->entriesDrop(stranger.get(), tree()));
    EXPECT_EQ(group->children().size(), 0u);
}

TEST_F(QStageOutlinerPaletteWidgetTest, ButtonsMakeGroupsDuplicatesAndDeletions) {
    auto box = add<StageEntryModel>("Box");
    palette->updateUI();
    // Finds the buttons by object name, so renaming one breaks these tests.
    auto click = [&](const char* name) { QTest::mouseClick(palette->findChild<QToolButton*>(name), Qt::LeftButton); };

    // Nothing selected: still a step.
    click("deleteToolButton");
    EXPECT_EQ(newestLabel(), "Delete Stage Entrys");
    EXPECT_NE(stage->stageEntry(box->uuid(), false), nullptr);

    click("newGroupToolButton");
    EXPECT_EQ(newestLabel(), "New Stage Group");
    // The cameras take rows 0 to 4 and "Box" row 5, so the new group is at 6.
    EXPECT_EQ(rowLabels().at(6), "Untitled Group");
    ASSERT_EQ(tree()->selectedItems().size(), 1);
    EXPECT_EQ(tree()->selectedItems().front()->text(0), "Untitled Group");

    stage->stageEntriesSelected() = {box->uuid()};
    click("duplicateToolButton");
    EXPECT_EQ(newestLabel(), "Duplicate Stage objects");
    // Box, the new group and the copy of Box; the cameras are not in this count.
    EXPECT_EQ(stage->entryCount(false), 3);

    // Selected again, so that the grouping takes Box and nothing else.
    stage->stageEntriesSelected() = {box->uuid()};
    click("addToGroupToolButton");
    EXPECT_EQ(newestLabel(), "Group Stage objects");
    // "Untitled Group" is taken by the group made above, so a number is added to keep the labels
    // apart.
    EXPECT_EQ(box->parent()->label(), "Untitled Group 1");
}

TEST_F(QStageOutlinerPaletteWidgetTest, TheAddMenuMakesLocatorsAndLights) {
    std::vector<QString> texts;
    for (QAction* action : palette->addMenu()->actions())
        if (!action->isSeparator())
            texts.push_back(action->text());
    EXPECT_EQ(texts, (std::vector<QString>{"New Locator", "New Spotlight", "New Directional Light"}));
    EXPECT_EQ(palette->findChild<QToolButton*>("addToolButton")->menu(), palette->addMenu());

    // These indices count separators, which the list of texts leaves out. One stands at 1, so the
    // lights below are at 2 and 3.
    palette->addMenu()->actions().at(0)->trigger();
    EXPECT_EQ(newestLabel(), "New Stage Locator");
    EXPECT_EQ(rowLabels().at(5), "Untitled Locator");
    palette->addMenu()->actions().at(0)->trigger();
    EXPECT_EQ(rowLabels().at(6), "Untitled Locator 1");
    ASSERT_EQ(tree()->selectedItems().size(), 1);
    EXPECT_EQ(tree()->selectedItems().front()->text(0), "Untitled Locator 1");
    palette->addMenu()->actions().at(2)->trigger();
    palette->addMenu()->actions().at(3)->trigger();
    EXPECT_EQ(rowLabels(), (std::vector<std::string>{"panelCamera", "editCamera", "frontCamera", "topCamera",
                                                     "leftCamera", "Untitled Directional Light", "Untitled Locator",
                                                     "Untitled Locator 1", "Untitled Spot Light"}));

    g_customApplication->preferences()->setShowDevelopmentFeatures(true);
    // The menu is built with the palette, so a new one is needed for the preference to show.
    makePalette();
    texts.clear();
    for (QAction* action : palette->addMenu()->actions())
        if (!action->isSeparator())
            texts.push_back(action->text());
    EXPECT_EQ(texts,
              (std::vector<QString>{"New Locator", "New Spotlight", "New Point Light", "New Directional Light",
                                    "New Decal"}));
    EXPECT_FALSE(palette->addMenu()->actions().at(3)->isEnabled());
    // The last action is the decal, whatever separators stand before it.
    palette->addMenu()->actions().back()->trigger();
    EXPECT_EQ(newestLabel(), "New Stage Decal");
}

TEST_F(QStageOutlinerPaletteWidgetTest, OutsideStageModeThePaletteIsDisabledAndKeepsItsRows) {
    add("Box");
    palette->updateUI();
    workspace.setViewportMode(ViewportModeCanvas);
    add("Later");
    palette->updateUI_stageChanged();
    EXPECT_FALSE(palette->isEnabled());
    // Five cameras and "Box". "Later" is on the stage already, but a refresh outside the stage
    // mode leaves the rows alone; it gets its row once the mode is back, which makes 7.
    EXPECT_EQ(rowLabels().size(), 6u);
    workspace.setViewportMode(ViewportModeStage);
    palette->updateUI_stageChanged();
    EXPECT_TRUE(palette->isEnabled());
    EXPECT_EQ(rowLabels().size(), 7u);
}

TEST_F(QStageOutlinerPaletteWidgetTest, EachPanelKeepsItsScrollPosition) {
    // Labels run from "e100" to "e159", all of one length, so sorting by bytes keeps them in
    // number order. Sixty rows are enough to need scrolling.
    for (int i = 0; i < 60; ++i)
        add("e" + std::to_string(100 + i));
    palette->updateUI();
    QScrollBar* bar = tree()->verticalScrollBar();
    // The bar clamps to its maximum, so without this room the 5 set next would not hold and the
    // test would prove nothing.
    ASSERT_GT(bar->maximum(), 5);
    bar->setValue(5);
    auto* manager = dynamic_cast<QProjectPanelManager*>(g_customApplication->projectPanelManager());
    ASSERT_TRUE(manager->newPanel(panel, PanelIncrementPanel, false, false, true));
    std::shared_ptr<Panel> other = g_customApplication->project()->panel(size_t(1));
    workspace.setPanel(other, false, false, false, false);
    ASSERT_NE(other->stage(true), nullptr);
    palette->updateUI_panelChanged();
    // A panel shown for the first time starts at the top and does not inherit the position of the
    // one before.
    EXPECT_EQ(bar->value(), 0);
    workspace.setPanel(panel, false, false, false, false);
    palette->updateUI_panelChanged();
    EXPECT_EQ(bar->value(), 5);
}

} // namespace QStageOutlinerPaletteWidgetTestCases
