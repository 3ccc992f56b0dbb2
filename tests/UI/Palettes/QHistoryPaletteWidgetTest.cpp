// The undo history palette rebuilds its rows from the workspace's queues and
// jumps through the history when a row is clicked.

#include "UI/Palettes/QHistoryPaletteWidget.h"

#include "../TestWorkspaceWidget.h"
#include "Commands/Command.h"
#include "UI/Palettes/QHistoryScrollArea.h"
#include "UI/Palettes/QHistoryWidget.h"

#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <string>

namespace QHistoryPaletteWidgetTestCases {

namespace {

// Does nothing but count its undo and redo calls. exec is not counted, so both counters are still
// zero once the command has run.
class StepCommand : public Command {
public:
    StepCommand(std::string label, bool undoable) : m_label(std::move(label)), m_undoable(undoable) {}
    void exec() override {}
    void undo() override { ++undos; }
    void redo() override { ++redos; }
    void label(std::string& out) override { out = m_label; }
    bool undoable() const override { return m_undoable; }
    void captureUndo(QWorkspaceWidget*) override {}
    void captureRedo() override {}
    int undos = 0;
    int redos = 0;

private:
    std::string m_label;
    bool m_undoable;
};

class QHistoryPaletteWidgetTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Registered under its name, so that the workspace refreshes this one.
        registry()[QStringLiteral("Undo History")] = palette;
        // Small enough that a dozen 25 pixel rows overflow the view, which the scrolling tests
        // depend on.
        palette->resize(220, 200);
        palette->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(palette));
    }
    // The palette has no parent, so the fixture deletes it. Its registry entry goes first, or the
    // application's map would be left with a dangling pointer that a later refresh could follow.
    void TearDown() override {
        palette->hide();
        registry().erase(QStringLiteral("Undo History"));
        delete palette;
    }
    static std::map<QString, QPaletteWidget*>& registry() {
        return const_cast<std::map<QString, QPaletteWidget*>&>(g_customApplication->paletteWidgets());
    }

    // The tests do not delete the returned command. They read its counters only while it still
    // sits in one of the queues.
    StepCommand* run(const std::string& label, bool undoable = true) {
        auto* command = new StepCommand(label, undoable);
        workspace.execAndAddUndoPoint(command, "");
        return command;
    }
    QWidget* content() const { return palette->scrollArea()->contentWidget(); }
    QScrollBar* bar() const { return palette->scrollArea()->scrollBar(); }
    QToolButton* button(const char* name) const { return palette->findChild<QToolButton*>(name); }
    QStringList texts() const {
        QStringList out;
        for (const auto& row : palette->rows())
            out << row->text();
        return out;
    }
    // Looks a row up by its place in the history, 0 being the base row, and not by its position in
    // rows(), whose first entry need not be index 0. Null if no row was made for the index.
    const QHistoryWidget* row(int index) const {
        for (const auto& row : palette->rows())
            if (row->index() == index)
                return row.get();
        return nullptr;
    }
    // A press at a point of the content widget and a release at a palette
    // point, as the palette sees them while it holds the mouse.
    void click(QPoint inContent, QPoint releaseAt) {
        // Goes through global coordinates because the content widget sits deeper inside the
        // palette; both events are then sent to the palette itself.
        const QPoint pressAt = palette->mapFromGlobal(content()->mapToGlobal(inContent));
        QTest::mousePress(palette, Qt::LeftButton, Qt::NoModifier, pressAt);
        QTest::mouseRelease(palette, Qt::LeftButton, Qt::NoModifier, releaseAt);
    }
    void clickRow(int index) {
        const QHistoryWidget* target = row(index);
        // A failed ASSERT leaves only this helper, so the test that called it runs on to its own
        // checks.
        ASSERT_NE(target, nullptr) << index;
        const QPoint centre = target->geometry().center();
        click(centre, palette->mapFromGlobal(content()->mapToGlobal(centre)));
    }
    size_t undoCount() { return workspace.undoQueue().size(); }
    size_t redoCount() { return workspace.redoQueue().size(); }

    QWorkspaceWindow window;
    TestWorkspaceWidget workspace{&window};
    QHistoryPaletteWidget* palette = new QHistoryPaletteWidget(nullptr);
};

} // namespace

TEST_F(QHistoryPaletteWidgetTest, EmptyHistoryShowsOnlyTheCurrentBaseRow) {
    palette->updateUI();
    EXPECT_TRUE(palette->isEnabled());
    EXPECT_EQ(texts(), QStringList{"Undo Limit"});
    // With no commands, the base row is also the current one: it stands for the state before the
    // first command.
    EXPECT_EQ(palette->rows().front()->type(), QHistoryWidget::HistoryWidgetTypeCurrent);
    EXPECT_EQ(palette->rows().front()->highlightWidget()->styleSheet(),
              "background-color: rgb(150, 150, 150); color: rgb(0, 0, 0)");
    EXPECT_FALSE(button("undoToolButton")->isEnabled());
    EXPECT_FALSE(button("redoToolButton")->isEnabled());
}

TEST_F(QHistoryPaletteWidgetTest, RowsFollowTheQueuesAndButtonsStepOnce) {
    run("One");
    run("Two");
    run("Three");
    workspace.undoCommand();
    EXPECT_EQ(texts(), (QStringList{"Undo Limit", "One", "Two", "Three"}));
    // One of three commands is undone, so two are left in the undo queue and index 2 is current.
    // Index 0 is the base, the indices between are undo rows and higher ones redo rows.
    const QHistoryWidget::HistoryWidgetType expected[] = {
        QHistoryWidget::HistoryWidgetTypeBase, QHistoryWidget::HistoryWidgetTypeUndo,
        QHistoryWidget::HistoryWidgetTypeCurrent, QHistoryWidget::HistoryWidgetTypeRedo};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(row(i)->type(), expected[i]) << i;
    EXPECT_TRUE(button("undoToolButton")->isEnabled());
    EXPECT_TRUE(button("redoToolButton")->isEnabled());

    QTest::mouseClick(button("redoToolButton"), Qt::LeftButton);
    EXPECT_EQ(undoCount(), 3u);
    EXPECT_FALSE(button("redoToolButton")->isEnabled());
    QTest::mouseClick(button("undoToolButton"), Qt::LeftButton);
    EXPECT_EQ(undoCount(), 2u);
    EXPECT_EQ(redoCount(), 1u);
}

TEST_F(QHistoryPaletteWidgetTest, ClickingARowUndoesOrRedoesToIt) {
    struct Case {
        int undone;
        int clicked;
        size_t undo;
        size_t redo;
    };
    // A jump takes as many steps as lie between the current index and the clicked one. With two of
    // three undone the current index is 1, so clicking row 3 redoes two and leaves the queues at 3
    // and 0.
    const Case cases[] = {
        {0, 0, 0, 3}, // "Undo Limit" undoes all three
        {0, 1, 1, 2}, // the first command's row undoes two
        {2, 3, 3, 0}, // the last row redoes both undone commands
        {2, 1, 1, 2}, // the current row does nothing
    };
    for (const Case& c : cases) {
        workspace.undoQueue().clear();
        workspace.redoQueue().clear();
        StepCommand* first = run("One");
        run("Two");
        StepCommand* third = run("Three");
        for (int i = 0; i < c.undone; ++i)
            workspace.undoCommand();
        clickRow(c.clicked);
        EXPECT_EQ(undoCount(), c.undo) << "clicked " << c.clicked;
        EXPECT_EQ(redoCount(), c.redo) << "clicked " << c.clicked;
        EXPECT_EQ(row(int(c.undo))->type(), QHistoryWidget::HistoryWidgetTypeCurrent) << c.clicked;
        if (c.clicked == 0) {
            EXPECT_EQ(first->undos, 1);
        }
        if (c.clicked == 3) {
            EXPECT_EQ(third->redos, 1);
        }
    }
}

TEST_F(QHistoryPaletteWidgetTest, ReleaseOutsideThePaletteStillJumps) {
    run("One");
    run("Two");
    const QPoint centre = row(0)->geometry().center();
    // The release point lies left of and below the palette; the row under the press decides the
    // jump.
    click(centre, QPoint(-50, palette->height() + 80));
    EXPECT_EQ(undoCount(), 0u);
    EXPECT_EQ(redoCount(), 2u);
}

TEST_F(QHistoryPaletteWidgetTest, PressBelowTheListOverARowCutOffDoesNothing) {
    for (int i = 0; i < 30; ++i)
        run("Step " + std::to_string(i));
    bar()->setValue(0);
    const int bottom = content()->height();
    // Just below the list, inside the part of a row hidden past the edge.
    const QPoint below(content()->width() / 2, bottom + 2);
    // Without a made row under the point, the click would do nothing for the wrong reason and the
    // test would prove little.
    bool overHiddenRow = false;
    for (const auto& made : palette->rows())
        overHiddenRow = overHiddenRow || made->geometry().contains(below);
    ASSERT_TRUE(overHiddenRow) << "a row made must reach past the view";
    const QPoint inPalette = palette->mapFromGlobal(content()->mapToGlobal(below));
    ASSERT_TRUE(palette->rect().contains(inPalette));
    click(below, inPalette);
    // Thirty commands were run, but the undo queue keeps only twenty, so an untouched history
    // counts 20.
    EXPECT_EQ(undoCount(), 20u);
    EXPECT_EQ(redoCount(), 0u);
}

TEST_F(QHistoryPaletteWidgetTest, JumpOverACommandThatCannotBeUndoneReportsOnce) {
    run("One");
    run("Two");
    run("Locked", false);
    const size_t boxesBefore = workspace.boxes.size();
    // The locked command is the newest, so the jump of three steps fails at its first. It must
    // stop there, as going on could raise a further box for the same click.
    clickRow(0);
    EXPECT_EQ(workspace.boxes.size(), boxesBefore + 1);
    EXPECT_EQ(undoCount(), 3u);
    EXPECT_EQ(redoCount(), 0u);
}

TEST_F(QHistoryPaletteWidgetTest, ScrollingAloneNeverSnapsBackToTheCurrentRow) {
    for (int i = 0; i < 12; ++i)
        run("Step " + std::to_string(i));
    const int h = content()->height();
    // The current row's bottom edge sits at the bottom of the view.
    EXPECT_EQ(bar()->value(), 25 * 12 + 25 - h);
    // Thirteen rows of 25 pixels make 325, and with the last row current, value and maximum
    // coincide. A view 150 high would give 175.
    EXPECT_EQ(bar()->maximum(), 25 * 12 + 25 - h);
    bar()->setValue(0);
    // A refresh with an unchanged history must keep the user's position; only the new command
    // below moves the view again.
    palette->updateUI();
    EXPECT_EQ(bar()->value(), 0);
    EXPECT_EQ(palette->rows().front()->index(), 0);
    EXPECT_EQ(palette->rows().front()->geometry().top(), 0);
    run("Again");
    EXPECT_EQ(bar()->value(), 25 * 13 + 25 - h);
}

TEST_F(QHistoryPaletteWidgetTest, WheelNotchMovesOnePixelAndPixelDeltaItsPixels) {
    for (int i = 0; i < 12; ++i)
        run("Step " + std::to_string(i));
    const int start = bar()->value();
    // Leaves room for the eight pixels scrolled up below, so the bar is not stopped at 0.
    ASSERT_GT(start, 20);
    const QPointF at(content()->rect().center());
    const QPointF global(content()->mapToGlobal(at.toPoint()));
    QWheelEvent notch(at, global, QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(palette->scrollArea(), &notch);
    EXPECT_TRUE(notch.isAccepted());
    EXPECT_EQ(bar()->value(), start - 1);
    // Carries both deltas. The 7 pixels win over the full notch and add to the pixel moved before:
    // 1 + 7 = 8.
    QWheelEvent pad(at, global, QPoint(0, 7), QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(palette->scrollArea(), &pad);
    EXPECT_EQ(bar()->value(), start - 8);
    // The rows follow the scroll.
    EXPECT_EQ(palette->rows().front()->geometry().top(), 25 * palette->rows().front()->index() - (start - 8));
}

} // namespace QHistoryPaletteWidgetTestCases
