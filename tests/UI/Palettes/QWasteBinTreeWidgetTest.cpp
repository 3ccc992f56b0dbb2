/*
 * Sends mouse, key and drop input to the waste bin tree and checks which drags it starts, what ids
 * and picture they carry, and what a drop does to the project. The fixture replaces the running of
 * a drag with a callback that counts it, copies its data and returns at once. Rows are added by
 * hand, and their ids match a waste bin record only where a test needs one. Drops are made by
 * calling the tree's drag methods directly, with the tree as source for a drag from this
 * application and null for one from outside.
 */
#include "UI/Palettes/QWasteBinTreeWidget.h"

#include "../PanelProjectFixture.h"
#include "Core/PanelWasteBin.h"
#include "UI/Palettes/PanelDragPayload.h"
#include "UI/QCustomApplication.h"

#include <QDrag>
#include <QImage>
#include <QMimeData>
#include <QMouseEvent>
#include <QTest>

namespace QWasteBinTreeWidgetTestCases {

namespace {

class QWasteBinTreeWidgetTest : public PanelProjectFixture {
protected:
    void SetUp() override
    {
        PanelProjectFixture::SetUp();
        tree.resize(300, 200);
        tree.setColumnCount(1);
        tree.setSelectionMode(QAbstractItemView::ExtendedSelection);
        // A real drag would wait in its own event loop for a drop. The payload and pixmap are
        // copied here because the test reads them after the drag has ended; IgnoreAction reports
        // that nothing accepted it.
        tree.setDragRunner([this](QDrag& drag) {
            ++drags;
            const QMimeData* data = drag.mimeData();
            payload = data ? data->data(QLatin1String(PanelDragPayload::kWastePanelsMimeType)) : QByteArray();
            pixmap = drag.pixmap();
            return Qt::IgnoreAction;
        });
        tree.show();
    }
    // The tree owns the row. The id goes under UserRole as well as into the text, as in the rows
    // the palette fills.
    QTreeWidgetItem* addRow(const QString& id)
    {
        auto* item = new QTreeWidgetItem(&tree);
        item->setText(0, id);
        item->setData(0, Qt::UserRole, id);
        return item;
    }
    // The local position stays the same and only the global one changes, so the distance of a drag
    // has to be measured in global coordinates. The buttons argument is the state after the event:
    // NoButton for a release.
    void mouse(QEvent::Type type, QPoint global, Qt::MouseButtons buttons)
    {
        const QPoint local(20, 10);
        QMouseEvent event(type, QPointF(local), QPointF(global), Qt::LeftButton, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(tree.viewport(), &event);
    }
    std::unique_ptr<QMimeData> panelsData(const QByteArray& bytes)
    {
        auto data = std::make_unique<QMimeData>();
        data->setData(QLatin1String(PanelDragPayload::kPanelsMimeType), bytes);
        return data;
    }

    QWasteBinTreeWidget tree{nullptr, nullptr};
    // These keep the values of the latest drag; a test that starts several has to reset or count
    // on from them.
    int drags = 0;
    QByteArray payload;
    QPixmap pixmap;
};

TEST_F(QWasteBinTreeWidgetTest, DragStartsOnlyBeyondEightPixelsAndCarriesTheSelectedIds)
{
    makeProject(1);
    QTreeWidgetItem* first = addRow("abcdefghij");
    QTreeWidgetItem* second = addRow("klmnopqrst");
    struct Case {
        QPoint moved;
        bool drags;
    };
    // Eight pixels along one axis is still within the limit and nine is beyond it. (6, 6) starts a
    // drag although neither axis alone reaches eight, so the two are combined.
    for (const Case& c : {Case{{8, 0}, false}, Case{{0, -8}, false}, Case{{9, 0}, true}, Case{{6, 6}, true}}) {
        SCOPED_TRACE(testing::Message() << c.moved.x() << "," << c.moved.y());
        drags = 0;
        const QPoint press(200, 200);
        mouse(QEvent::MouseButtonPress, press, Qt::LeftButton);
        // The press can change the selection itself, so the wanted rows are selected after it and
        // before the move that starts the drag.
        tree.setCurrentItem(first);
        first->setSelected(true);
        second->setSelected(true);
        mouse(QEvent::MouseMove, press + c.moved, Qt::LeftButton);
        // Ends the press, so that the next case starts afresh.
        mouse(QEvent::MouseButtonRelease, press + c.moved, Qt::NoButton);
        EXPECT_EQ(drags, c.drags ? 1 : 0);
    }
    // Two entries of 10-character ids: 4 + 12 + 12 bytes, each ending 0, 1.
    ASSERT_EQ(payload.size(), 28);
    // The count comes first, low byte first. The first id then fills bytes 4 to 13 with its two
    // closing bytes at 14 and 15, and the second fills 16 to 25 with its own at 26 and 27. The
    // lengths are passed because a zero byte would end the literal early.
    EXPECT_EQ(payload.left(4), QByteArray("\x02\x00\x00\x00", 4));
    EXPECT_EQ(payload.mid(14, 2), QByteArray("\x00\x01", 2));
    EXPECT_EQ(payload.mid(26, 2), QByteArray("\x00\x01", 2));
    std::vector<PanelDragPayload::Entry> entries;
    ASSERT_TRUE(PanelDragPayload::read(payload, entries));
    ASSERT_EQ(entries.size(), size_t(2));
}

TEST_F(QWasteBinTreeWidgetTest, ASingleRowWithoutARecordStartsNoDrag)
{
    makeProject(1);
    QTreeWidgetItem* row = addRow("no such record");
    tree.setCurrentItem(row);
    row->setSelected(true);
    mouse(QEvent::MouseButtonPress, QPoint(100, 100), Qt::LeftButton);
    tree.setCurrentItem(row);
    row->setSelected(true);
    // Thirty pixels is well beyond the limit, so it is the missing record that prevents the drag.
    // Two such rows do start one, as the test above shows.
    mouse(QEvent::MouseMove, QPoint(130, 100), Qt::LeftButton);
    EXPECT_EQ(drags, 0);
}

TEST_F(QWasteBinTreeWidgetTest, ASingleRowDragsThePanelPictureAndTwoRowsBoth)
{
    makeProject(2);
    manager()->removePanels({uuid(0)}, false, true);
    const auto& records = project()->panelWasteBin()->wastePanels();
    ASSERT_EQ(records.size(), size_t(1));
    // The removal can still be undone, so the record holds the panel in memory and the picture can
    // be made from it.
    ASSERT_NE(records[0]->panel, nullptr);
    QTreeWidgetItem* row = addRow(QString::fromStdString(records[0]->uuid));
    auto drag = [&](QTreeWidgetItem* current, const QList<QTreeWidgetItem*>& selected) {
        mouse(QEvent::MouseButtonPress, QPoint(100, 100), Qt::LeftButton);
        tree.setCurrentItem(current);
        for (QTreeWidgetItem* item : selected)
            item->setSelected(true);
        mouse(QEvent::MouseMove, QPoint(120, 100), Qt::LeftButton);
        mouse(QEvent::MouseButtonRelease, QPoint(120, 100), Qt::NoButton);
    };
    drag(row, {row});
    ASSERT_EQ(drags, 1);
    // Dividing by the pixel ratio gives the logical width, so the check also holds on a scaled
    // screen.
    EXPECT_EQ(qRound(pixmap.width() / pixmap.devicePixelRatio()), 216);
    std::vector<PanelDragPayload::Entry> entries;
    ASSERT_TRUE(PanelDragPayload::read(payload, entries));
    ASSERT_EQ(entries.size(), size_t(1));
    EXPECT_EQ(entries[0].uuid, records[0]->uuid);

    // This row has no record, yet it travels along once a second row is selected.
    QTreeWidgetItem* other = addRow("another");
    drag(row, {row, other});
    ASSERT_EQ(drags, 2);
    EXPECT_FALSE(pixmap.isNull());
    ASSERT_TRUE(PanelDragPayload::read(payload, entries));
    // The vector still held one entry from the first drag; two and not three shows that read()
    // replaces its contents.
    EXPECT_EQ(entries.size(), size_t(2));
}

// The drag takes the button's release (here the runner returns at once and
// no release follows, as after a drop): a press after it on a row outside the
// selection makes that row the selection, and its drag carries it alone.
TEST_F(QWasteBinTreeWidgetTest, ADragAfterADropFromAnUnselectedRowCarriesThatRow)
{
    makeProject(2);
    manager()->removePanels({uuid(0)}, false, true);
    const auto& records = project()->panelWasteBin()->wastePanels();
    ASSERT_EQ(records.size(), size_t(1));
    QTreeWidgetItem* first = addRow("first");
    QTreeWidgetItem* second = addRow("second");
    QTreeWidgetItem* removed = addRow(QString::fromStdString(records[0]->uuid));
    // Unlike mouse(), this aims at the real position of a row, because the test depends on which
    // row is hit. The left button stays down in both events.
    const auto press = [&](QTreeWidgetItem* row, int dx, QEvent::Type type) {
        const QPoint at = tree.visualItemRect(row).center() + QPoint(dx, 0);
        QMouseEvent event(type, QPointF(at), QPointF(tree.viewport()->mapToGlobal(at)), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(tree.viewport(), &event);
    };
    tree.setCurrentItem(first);
    first->setSelected(true);
    second->setSelected(true);
    // The pressed row is already part of the selection, so both rows stay selected and are dragged
    // together.
    press(first, 0, QEvent::MouseButtonPress);
    press(first, 12, QEvent::MouseMove);
    ASSERT_EQ(drags, 1);
    std::vector<PanelDragPayload::Entry> entries;
    ASSERT_TRUE(PanelDragPayload::read(payload, entries));
    EXPECT_EQ(entries.size(), size_t(2));

    press(removed, 0, QEvent::MouseButtonPress);
    // Twelve pixels from the press on this row. Measured from the press of the first drag, or with
    // the old selection kept, the payload would not be this single id.
    press(removed, 12, QEvent::MouseMove);
    ASSERT_EQ(drags, 2);
    ASSERT_TRUE(PanelDragPayload::read(payload, entries));
    ASSERT_EQ(entries.size(), size_t(1));
    EXPECT_EQ(entries[0].uuid, records[0]->uuid);
    EXPECT_EQ(tree.selectedItems(), QList<QTreeWidgetItem*>{removed});
}

TEST_F(QWasteBinTreeWidgetTest, ARemovalPastTheUndoLimitDragsThePictureOfItsFile)
{
    makeProject(2);
    ApplicationPreferences* prefs = g_customApplication->preferences();
    const int limit = prefs->undoLimit();
    // With room for one undo step, the new panel below pushes the removal out of the queue, and
    // the record then no longer holds the panel.
    prefs->setUndoLimit(1);
    manager()->removePanels({uuid(0)}, false, true);
    ASSERT_NE(manager()->newPanel(project()->panel(0), PanelIncrementPanel, false, false, true), nullptr);
    // The preferences are shared by the whole application, so the old limit is put back.
    prefs->setUndoLimit(limit);
    const auto& records = project()->panelWasteBin()->wastePanels();
    ASSERT_EQ(records.size(), size_t(1));
    // With no panel in memory the picture has to come from the file in the bin, and it has the
    // same width as in the test above.
    ASSERT_EQ(records[0]->panel, nullptr);
    QTreeWidgetItem* row = addRow(QString::fromStdString(records[0]->uuid));
    mouse(QEvent::MouseButtonPress, QPoint(100, 100), Qt::LeftButton);
    tree.setCurrentItem(row);
    row->setSelected(true);
    mouse(QEvent::MouseMove, QPoint(120, 100), Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, QPoint(120, 100), Qt::NoButton);
    ASSERT_EQ(drags, 1);
    EXPECT_EQ(qRound(pixmap.width() / pixmap.devicePixelRatio()), 216);
}

TEST_F(QWasteBinTreeWidgetTest, ArrowKeysChangeNeitherCurrentRowNorSelection)
{
    for (const char* id : {"a", "b", "c"})
        addRow(id);
    // The middle row is used so that a step up and a step down would both be noticed. The A key
    // covers the search by typing, which would otherwise jump to the first row.
    tree.setCurrentItem(tree.topLevelItem(1));
    const QList<QTreeWidgetItem*> selected = tree.selectedItems();
    for (Qt::Key key : {Qt::Key_Down, Qt::Key_Up, Qt::Key_End, Qt::Key_Home, Qt::Key_A})
        QTest::keyClick(&tree, key);
    EXPECT_EQ(tree.currentItem(), tree.topLevelItem(1));
    EXPECT_EQ(tree.selectedItems(), selected);
}

TEST_F(QWasteBinTreeWidgetTest, DropRemovesOnlyFlaggedPanelsFromThisApplication)
{
    makeProject(3);
    // Every flag 0: nothing is taken.
    QByteArray unflagged = PanelDragPayload::write({uuid(0), uuid(1)});
    // The flag is the second byte after an id: for a ten-character id that is 4 + 10 + 1, byte 15.
    // The flag of the second entry is the last byte of the data.
    unflagged[4 + int(uuid(0).size()) + 1] = 0;
    unflagged[unflagged.size() - 1] = 0;
    EXPECT_FALSE(tree.panelsDrop(panelsData(unflagged).get(), &tree));
    EXPECT_EQ(project()->panelCount(), size_t(3));
    // From another program (no source): refused.
    const auto good = panelsData(PanelDragPayload::write({uuid(1)}));
    EXPECT_FALSE(tree.panelsDragEnter(good.get(), nullptr));
    EXPECT_FALSE(tree.panelsDrop(good.get(), nullptr));
    EXPECT_EQ(project()->panelCount(), size_t(3));
    // Another kind of data shows no marker.
    QMimeData layers;
    layers.setData("application/x-quarvel-layers", QByteArray(4, '\0'));
    EXPECT_FALSE(tree.panelsDragEnter(&layers, &tree));
    // The overlay does not exist until a drag has been accepted.
    EXPECT_EQ(tree.overlay(), nullptr);

    const std::string removed = uuid(1);
    EXPECT_TRUE(tree.panelsDrop(good.get(), &tree));
    EXPECT_EQ(project()->panelCount(), size_t(2));
    EXPECT_EQ(project()->panel(removed), nullptr);
    ASSERT_EQ(project()->panelWasteBin()->wastePanels().size(), size_t(1));
    ASSERT_FALSE(workspace.undoQueue().empty());
}

TEST_F(QWasteBinTreeWidgetTest, DragMoveFramesTheViewportWithTheMarkerBars)
{
    // The id belongs to no panel, so entering and moving are decided without looking the panel up.
    const auto data = panelsData(PanelDragPayload::write({"{x}"}));
    ASSERT_TRUE(tree.panelsDragEnter(data.get(), &tree));
    ASSERT_TRUE(tree.panelsDragMove(data.get(), &tree));
    QWasteBinTreeWidget::Overlay* overlay = tree.overlay();
    ASSERT_NE(overlay, nullptr);
    EXPECT_TRUE(overlay->isVisible());
    EXPECT_TRUE(overlay->frameMode);
    EXPECT_EQ(overlay->geometry(), tree.viewport()->rect());

    const QImage grabbed = overlay->grab().toImage();
    const int w = grabbed.width();
    const int h = grabbed.height();
    const QColor marker = QWasteBinTreeWidget::Overlay::markerColor();
    // A difference of one is allowed, since storing a translucent colour multiplied by its alpha
    // and converting it back can round.
    auto painted = [&](int x, int y) {
        const QColor pixel = grabbed.pixelColor(x, y);
        return std::abs(pixel.alpha() - marker.alpha()) <= 1 && std::abs(pixel.red() - marker.red()) <= 1;
    };
    EXPECT_TRUE(painted(w / 2, 0));      // top bar
    EXPECT_TRUE(painted(w / 2, 2));
    EXPECT_FALSE(painted(w / 2, 3));     // inside
    EXPECT_TRUE(painted(w / 2, h - 4));  // bottom bar
    EXPECT_TRUE(painted(w / 2, h - 2));
    EXPECT_FALSE(painted(w / 2, h - 1)); // the last row stays clear between the side bars
    EXPECT_TRUE(painted(0, h / 2));      // left bar
    EXPECT_TRUE(painted(2, h / 2));
    EXPECT_FALSE(painted(3, h / 2));
    EXPECT_TRUE(painted(w - 1, h - 1));  // right bar to the last row
    EXPECT_FALSE(painted(w - 4, h / 2));

    // Dropping hides it and clears its geometry.
    tree.panelsDrop(data.get(), &tree);
    EXPECT_FALSE(overlay->isVisible());
    EXPECT_TRUE(overlay->geometry().isEmpty());
}

} // namespace

} // namespace QWasteBinTreeWidgetTestCases
