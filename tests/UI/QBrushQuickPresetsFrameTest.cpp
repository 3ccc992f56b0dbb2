// The quick brush presets strip (offscreen): its cell hit tests, a click
// giving the tool a copy, a double-click renaming, a dragged cell swapping
// places, and drops of the current brush and of library presets, which
// replace only the cell under the pointer and always with a preset of a new
// uuid. Drops are driven through the strip's drop gestures with an explicit
// drag source, since Qt's synthetic drop events carry none.

#include "Palettes/ToolPalettesFixture.h"

#include "Core/BrushFolder.h"
#include "UI/Palettes/BrushesDragPayload.h"
#include "UI/QBrushQuickPresetsFrame.h"

#include <QDrag>
#include <QInputDialog>
#include <QMimeData>
#include <QTest>

namespace QBrushQuickPresetsFrameTestCases {

namespace {

// Puts a strip over four known presets, A to D, in place of the application's quick presets. The
// cells member keeps the presets first put in, while cell(i) and order() read what the strip holds
// now; comparing the two shows whether a preset was changed, moved or replaced.
class QBrushQuickPresetsFrameTest : public ToolPalettesFixture {
protected:
    void SetUp() override {
        ToolPalettesFixture::SetUp();
        previousQuick = app->quickBrushPresets();
        quick = std::make_shared<BrushPresets>();
        // Assigns through the returned reference, so the application itself holds the test's set
        // before the strip is made.
        app->quickBrushPresets() = quick;
        for (const char* label : {"A", "B", "C", "D"}) {
            auto p = std::make_shared<BrushPreset>(label);
            p->setAbbreviatedLabel(std::string(label) + "b");
            quick->append(p);
            cells.push_back(p);
        }
        strip = std::make_unique<QBrushQuickPresetsFrame>(nullptr, 34, 34);
        // Cells start 36 pixels apart, so the fourth covers x 108 to 141. The width of 216 leaves
        // room inside the strip that belongs to no cell.
        strip->resize(216, 34);
        strip->show();
        // Drops the usage text gathered during set-up, so a test finds just its own.
        takeUsage();
    }
    void TearDown() override {
        // The runner is static and would outlast the test, along with the references to local
        // variables it may hold. The strip goes next, while the presets it shows are still the
        // application's.
        QBrushQuickPresetsFrame::setDragRunner(nullptr);
        strip.reset();
        app->quickBrushPresets() = previousQuick;
        ToolPalettesFixture::TearDown();
    }

    // The labels of the strip's cells in order.
    std::string order() const {
        // Labels are joined without a separator, so the untouched strip reads "ABCD".
        std::string out;
        const BrushFolder& root = *quick->rootFolder();
        for (int i = 0; i < root.sizeBrushPresetBase(); ++i)
            out += root.getBrushPresetBase(i)->label();
        return out;
    }

    // Null if the place holds a folder instead of a preset.
    std::shared_ptr<BrushPreset> cell(int i) const {
        return std::dynamic_pointer_cast<BrushPreset>(quick->rootFolder()->getBrushPresetBase(i));
    }

    // Answers every dialog with text (or cancels), remembering what each
    // one was prefilled with.
    void answerDialogsWith(const QString& text, bool accept = true) {
        // Copies text and accept, as the runner is called long after this function has returned. A
        // second call replaces the runner, but asked and titles go on growing over the whole test.
        workspace->setDialogRunner([this, text, accept](QDialog& dialog) {
            if (auto* input = qobject_cast<QInputDialog*>(&dialog)) {
                asked.push_back(input->textValue());
                titles.push_back(input->windowTitle());
                // The text is entered even when the dialog is then cancelled, so a test can show
                // that a cancelled text is ignored.
                input->setTextValue(text);
            }
            return accept ? int(QDialog::Accepted) : int(QDialog::Rejected);
        });
    }

    // Takes the uuid of a preset, or kCurrentBrush for whatever brush the current tool has at the
    // drop.
    static std::unique_ptr<QMimeData> payload(const std::string& uuid) {
        auto data = std::make_unique<QMimeData>();
        data->setData(QLatin1String(BrushesDragPayload::kMimeType), BrushesDragPayload::write(uuid));
        return data;
    }

    // A drag from this application entering the strip and moving to at.
    bool hover(const QMimeData& data, const QPoint& at) {
        EXPECT_TRUE(strip->dragEnterWith(&data, strip.get()));
        // Tells whether there is a cell to drop on at this point. It does not judge the payload: a
        // damaged one hovers just as well and is turned down at the drop.
        return strip->dragMoveAt(&data, strip.get(), at);
    }

    // Cell 1 covers x 36 to 69 and y 0 to 33, which gives (52, 16) in whole pixels.
    static QPoint centreOf(int index) { return QBrushQuickPresetsFrame::cellRect(index, 34, 34).center(); }

    std::shared_ptr<BrushPresets> quick;
    std::shared_ptr<BrushPresets> previousQuick;
    std::vector<std::shared_ptr<BrushPreset>> cells;
    std::unique_ptr<QBrushQuickPresetsFrame> strip;
    std::vector<QString> asked;
    std::vector<QString> titles;
};

} // namespace

// Needs no strip or application set-up, since the geometry functions are static and take the
// folder and cell size as arguments.
TEST(QBrushQuickPresetsFrameRules, CellsAndHighlightsFollowTheCellSizeAndSpacing) {
    BrushFolder root;
    for (int i = 0; i < 3; ++i)
        root.add(std::make_shared<BrushPreset>("p"));
    // Inserted at index 1, so the cells hold a preset, the folder and two more presets. The folder
    // takes up a cell but is never a hit.
    root.insert(std::make_shared<BrushFolder>("folder"), 1);
    // A press counts on the whole cell, a drop just on the smaller highlight. For (80, 33), 80 /
    // 36 gives cell 2; its rows 0 to 33 include the point, but its highlight covers rows 1 to 31.
    const struct {
        QPoint at;
        int press;
        int drop;
    } rows[] = {
        {{0, 0}, 0, -1},    // the corner is outside the highlight
        {{33, 20}, 0, -1},  // the cell's last column; the highlight ends at 32
        {{35, 10}, -1, -1}, // the gap between cells
        {{37, 10}, -1, -1}, // cell 1 holds a folder
        {{80, 10}, 2, 2},
        {{80, 33}, 2, -1},  // the highlight is 3 pixels shorter
        {{120, 10}, 3, 3},
        {{150, 10}, -1, -1}, // beyond the last cell
    };
    for (const auto& r : rows) {
        EXPECT_EQ(QBrushQuickPresetsFrame::presetAt(&root, r.at, 34, 34, false), r.press) << r.at.x() << "," << r.at.y();
        EXPECT_EQ(QBrushQuickPresetsFrame::presetAt(&root, r.at, 34, 34, true), r.drop) << r.at.x() << "," << r.at.y();
    }
    // Cell 2 starts at 2 * 36 = 72. The highlight is inset by 1 and measures 34 - 2 by 34 - 3
    // pixels.
    EXPECT_EQ(QBrushQuickPresetsFrame::highlightRect(2, 34, 34), QRect(73, 1, 32, 31));
    EXPECT_EQ(QBrushQuickPresetsFrame::cellRect(1, 34, 34), QRect(36, 0, 34, 34));
    EXPECT_EQ(QBrushQuickPresetsFrame::presetAt(nullptr, QPoint(5, 5), 34, 34, false), -1);
}

// The paint tool gets the copy as its paint brush. The fill tool stands for the others: its click
// goes to the erase brush, just as the eraser's does.
TEST_F(QBrushQuickPresetsFrameTest, AClickGivesThePaintOrEraserToolACopy) {
    const struct {
        CanvasToolMode tool;
        bool paint;
        const char* event;
    } rows[] = {
        {CanvasToolPaint, true, "PaintBrushPreset=B"},
        {CanvasToolEraser, false, "EraseBrushPreset=B"},
        {CanvasToolFill, false, "EraseBrushPreset=B"},
    };
    for (const auto& r : rows) {
        tools->setCurrentTool(r.tool);
        // Both are emptied in each round, so the brush that stays null proves that the click set
        // one alone.
        tools->setPaintBrush(nullptr);
        tools->setEraseBrush(nullptr);
        // Cell 1 starts at x 36, so this point near its left edge belongs to B.
        QTest::mouseClick(strip.get(), Qt::LeftButton, {}, QPoint(37, 10));
        const std::shared_ptr<BrushPreset> given = r.paint ? tools->paintBrush() : tools->eraseBrush();
        ASSERT_TRUE(given) << r.event;
        EXPECT_NE(given, cells[1]) << "a copy, not the strip's preset";
        EXPECT_EQ(given->label(), "B");
        EXPECT_FALSE(r.paint ? tools->eraseBrush() : tools->paintBrush()) << r.event;
        // The second and third rows expect the same text, so the usage has to be taken in each
        // round or the third could pass on the second's.
        EXPECT_NE(takeUsage().find(r.event), std::string::npos) << r.event;
    }
    // The gap between two cells is no cell.
    tools->setPaintBrush(nullptr);
    tools->setCurrentTool(CanvasToolPaint);
    // Cell 0 ends at x 33 and cell 1 starts at 36, which leaves 34 and 35 to neither.
    QTest::mouseClick(strip.get(), Qt::LeftButton, {}, QPoint(35, 10));
    EXPECT_FALSE(tools->paintBrush());
}

TEST_F(QBrushQuickPresetsFrameTest, ADoubleClickRenamesTheAbbreviatedLabel) {
    answerDialogsWith("New");
    QTest::mouseDClick(strip.get(), Qt::LeftButton, {}, centreOf(2));
    // Read through the first pointer: the preset is renamed in place, not replaced by a renamed
    // copy.
    EXPECT_EQ(cells[2]->abbreviatedLabel(), "New");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], "Cb") << "prefilled with the present label";
    EXPECT_EQ(titles[0], "Quarvel: New Brush abbreviated name");

    // One round cancels with a usable text, the other accepts an empty one.
    for (const auto& [text, accept] : {std::pair<QString, bool>{"Other", false}, {"", true}}) {
        answerDialogsWith(text, accept);
        QTest::mouseDClick(strip.get(), Qt::LeftButton, {}, centreOf(2));
        EXPECT_EQ(cells[2]->abbreviatedLabel(), "New") << "cancelled or empty: unchanged";
    }
}

TEST_F(QBrushQuickPresetsFrameTest, DraggingACellOntoAnotherSwapsThemWithoutADialog) {
    // No dialog is expected. The answer is there so that one would be recorded in asked instead of
    // waiting for a user.
    answerDialogsWith("unused");
    int drags = 0;
    // Stands in for the blocking drag loop. It is called from within the mouse move below, so the
    // drop has already happened when that move returns.
    QBrushQuickPresetsFrame::setDragRunner([&](QDrag& drag) {
        ++drags;
        EXPECT_EQ(BrushesDragPayload::read(drag.mimeData(), strip.get()).count(cells[3]->uuid()), 1u);
        EXPECT_TRUE(hover(*drag.mimeData(), centreOf(1)));
        strip->dropWith(drag.mimeData(), strip.get());
        return Qt::MoveAction;
    });
    tools->setCurrentTool(CanvasToolPaint);
    tools->setPaintBrush(nullptr);
    const QPoint press = centreOf(3);
    QTest::mousePress(strip.get(), Qt::LeftButton, {}, press);
    QTest::mouseMove(strip.get(), press + QPoint(5, 0));
    EXPECT_EQ(drags, 0) << "8 pixels or less is no drag";
    // Nine pixels from the press, one more than the limit. The pointer is still over cell 3, so
    // the target comes from the hover in the runner and not from the mouse.
    QTest::mouseMove(strip.get(), press + QPoint(-9, 0));
    QTest::mouseRelease(strip.get(), Qt::LeftButton, {}, press + QPoint(-9, 0));
    EXPECT_EQ(drags, 1);
    // The cells at 1 and 3 change places. Moving D in front of B would give "ADBC" instead.
    EXPECT_EQ(order(), "ADCB");
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(quick->brushes().size(), 4u);
    EXPECT_NE(std::find(workspace->heard.begin(), workspace->heard.end(), "workspace project"), workspace->heard.end());
    // A release taken for a click would have given the paint tool a copy of the pressed cell.
    EXPECT_FALSE(tools->paintBrush()) << "the drag's release is no click";
}

TEST_F(QBrushQuickPresetsFrameTest, TheCurrentBrushReplacesTheCellAsACopyOfItsOwn) {
    tools->setCurrentTool(CanvasToolPaint);
    auto brush = std::make_shared<BrushPreset>("Ink");
    tools->setPaintBrush(brush);
    // Noted before the drop, after which the strip no longer holds that preset.
    const std::string replaced = cells[0]->uuid();
    answerDialogsWith("Ik");
    // The payload names no preset; the brush is looked up from the current tool when the drop is
    // made.
    const auto data = payload(BrushesDragPayload::kCurrentBrush);
    ASSERT_TRUE(hover(*data, centreOf(0)));
    EXPECT_TRUE(strip->dropHighlight()->isVisible());
    strip->dropWith(data.get(), strip.get());

    ASSERT_EQ(asked.size(), 1u);
    // The dropped brush was made without an abbreviation, so the dialog offers that of cell A,
    // which it replaces.
    EXPECT_EQ(asked[0], "Ab") << "an empty abbreviation takes the replaced cell's";
    EXPECT_EQ(order(), "InkBCD");
    EXPECT_EQ(cell(0)->abbreviatedLabel(), "Ik");
    EXPECT_NE(cell(0), brush);
    EXPECT_NE(cell(0)->uuid(), brush->uuid()) << "a preset of its own";
    // The lookup by uuid must follow the cells: the replaced preset is gone from it and the copy
    // is found under its new uuid.
    EXPECT_EQ(quick->brushes().count(replaced), 0u);
    EXPECT_EQ(quick->brushes().count(cell(0)->uuid()), 1u);
    EXPECT_FALSE(strip->dropHighlight()->isVisible());

    // "CURRENT" with a tool that has no brush changes nothing.
    tools->setCurrentTool(CanvasToolFill);
    // The hover still succeeds, as there is a cell here. Whether the tool has a brush is settled
    // at the drop.
    ASSERT_TRUE(hover(*data, centreOf(1)));
    strip->dropWith(data.get(), strip.get());
    EXPECT_EQ(order(), "InkBCD");
}

TEST_F(QBrushQuickPresetsFrameTest, EveryCopyFromTheLibraryGetsANewUuid) {
    auto library = std::make_shared<BrushPreset>("Lib");
    library->setAbbreviatedLabel("L");
    // The payload carries just a uuid, so the preset must be in the application's library for the
    // drop to find it.
    app->brushPresets()->append(library);
    answerDialogsWith("L");
    const auto data = payload(library->uuid());
    // The same payload is dropped on B and then on C. Reusing the library's uuid, or one new uuid
    // for both, would fail the checks below.
    for (int target : {1, 2}) {
        ASSERT_TRUE(hover(*data, centreOf(target)));
        strip->dropWith(data.get(), strip.get());
    }
    EXPECT_EQ(order(), "ALibLibD");
    EXPECT_NE(cell(1)->uuid(), library->uuid());
    EXPECT_NE(cell(2)->uuid(), library->uuid());
    EXPECT_NE(cell(1)->uuid(), cell(2)->uuid()) << "two drops, two presets";
    EXPECT_EQ(quick->brushes().count(library->uuid()), 0u);
    EXPECT_EQ(quick->brushes().size(), 4u);
    EXPECT_EQ(app->brushPresets()->brushes().size(), 1u) << "the library keeps its own";

    // A cancelled name dialog leaves the strip as it was.
    answerDialogsWith("L", false);
    // Aimed at cell 0, so an ignored cancel would show as a missing A.
    ASSERT_TRUE(hover(*data, centreOf(0)));
    strip->dropWith(data.get(), strip.get());
    EXPECT_EQ(order(), "ALibLibD");
}

TEST_F(QBrushQuickPresetsFrameTest, ADropAwayFromTheCellsReplacesNothing) {
    auto library = std::make_shared<BrushPreset>("Lib");
    app->brushPresets()->append(library);
    answerDialogsWith("L");
    const auto data = payload(library->uuid());

    // Hovered cell 1, then moved on past the last cell.
    ASSERT_TRUE(hover(*data, centreOf(1)));
    // x 200 is inside the strip's 216 pixels but past the last cell, which ends at 141. Such a
    // move must also forget the cell hovered before.
    EXPECT_FALSE(strip->dragMoveAt(data.get(), strip.get(), QPoint(200, 10)));
    EXPECT_EQ(strip->dropCell(), -1);
    EXPECT_FALSE(strip->dropHighlight()->isVisible());
    // dropWith is given no position and relies on the cell remembered from the last move. A stale
    // one would be replaced here.
    strip->dropWith(data.get(), strip.get());
    EXPECT_EQ(order(), "ABCD");

    // Hovered cell 2, then left the strip before the drop.
    ASSERT_TRUE(hover(*data, centreOf(2)));
    // Leaving forgets the target just as moving off the cells does.
    strip->dragLeave();
    EXPECT_EQ(strip->dropCell(), -1);
    strip->dropWith(data.get(), strip.get());
    EXPECT_EQ(order(), "ABCD");
    // A name is asked for once there is a cell to replace, so neither drop may have opened a
    // dialog.
    EXPECT_TRUE(asked.empty());
}

TEST_F(QBrushQuickPresetsFrameTest, DropsFromElsewhereOrWithBadPayloadsChangeNothing) {
    answerDialogsWith("x");
    auto library = std::make_shared<BrushPreset>("Lib");
    app->brushPresets()->append(library);
    const auto good = payload(library->uuid());
    // Qt reports a null source for a drag that began in another application.
    EXPECT_FALSE(strip->dragEnterWith(good.get(), nullptr)) << "a drag from another program";

    // Both start from a valid payload: one loses its last byte, the other has a single byte
    // changed, so reading has to check beyond the first bytes.
    QByteArray truncated = BrushesDragPayload::write(library->uuid());
    truncated.chop(1);
    QByteArray hugeCount = BrushesDragPayload::write(library->uuid());
    hugeCount[3] = char(0x7f);
    // The one-byte array and the empty one cover data that ends before anything useful can be
    // read.
    for (const QByteArray& bytes : {truncated, hugeCount, QByteArray("\x01", 1), QByteArray()}) {
        QMimeData data;
        data.setData(QLatin1String(BrushesDragPayload::kMimeType), bytes);
        // Damaged data may enter and hover; the refusal is expected at the drop, so the order is
        // checked after that.
        ASSERT_TRUE(hover(data, centreOf(1)));
        strip->dropWith(&data, strip.get());
        EXPECT_EQ(order(), "ABCD") << bytes.toHex().toStdString();
    }
    // An unknown uuid names no preset.
    const auto unknown = payload("no-such-uuid");
    // Well formed this time, but the uuid is in no set of presets.
    ASSERT_TRUE(hover(*unknown, centreOf(1)));
    strip->dropWith(unknown.get(), strip.get());
    EXPECT_EQ(order(), "ABCD");
    // Covers all the drops above, since asked is not cleared between them.
    EXPECT_TRUE(asked.empty());
}

TEST_F(QBrushQuickPresetsFrameTest, AnEmptyStripIgnoresPresses) {
    // Empties the set the strip is already showing, instead of making a new strip.
    quick->clear();
    tools->setCurrentTool(CanvasToolPaint);
    tools->setPaintBrush(nullptr);
    QTest::mouseClick(strip.get(), Qt::LeftButton, {}, centreOf(0));
    EXPECT_FALSE(tools->paintBrush());
    EXPECT_EQ(strip->pressedCell(), -1);
    const auto data = payload(BrushesDragPayload::kCurrentBrush);
    // Entering depends on the drag and not on the cells, so it is accepted. The move is then
    // refused: a drop replaces a cell and cannot add the first one.
    EXPECT_TRUE(strip->dragEnterWith(data.get(), strip.get()));
    EXPECT_FALSE(strip->dragMoveAt(data.get(), strip.get(), centreOf(0)));
}

} // namespace QBrushQuickPresetsFrameTestCases
