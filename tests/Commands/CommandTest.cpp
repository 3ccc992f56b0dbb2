// The command framework: a fresh command's state, and compound commands'
// order, progress texts, labels and undoable answer.

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "Commands/Command.h"
#include "Core/Log.h"
#include "tests/Support/TestProgressIndicator.h"

namespace CommandTestCases {

namespace {

// Writes each operation to a journal shared by reference, so one vector holds the order across
// several commands. The journal must outlive the commands that write to it.
class RecordingCommand : public Command {
public:
    RecordingCommand(std::string name, std::vector<std::string>& journal, bool undoable = true)
        : name_(std::move(name)), journal_(journal), undoable_(undoable) {}
    void exec() override { journal_.push_back("exec " + name_); }
    void undo() override { journal_.push_back("undo " + name_); }
    void redo() override { journal_.push_back("redo " + name_); }
    void label(std::string& out) override { out = name_; }
    // Answers with the flag from the constructor, which lets a test mix undoable and other
    // children in one compound.
    bool undoable() const override { return undoable_; }
    void captureUndo(QWorkspaceWidget*) override {}
    void captureRedo() override {}
    // A child that fails must not make its compound report anything.
    void fail() {
        successExec_ = false;
        msgExec_ = "broken";
    }

private:
    std::string name_;
    std::vector<std::string>& journal_;
    bool undoable_;
};

// Points the global log stream at a string buffer for the lifetime of the object. The destructor
// restores the old stream before the buffer member is destroyed, also when a test returns early.
// Nested captures must end in reverse order.
class LogCapture {
public:
    // The old pointer is saved in the initialiser list, before the body overwrites it.
    LogCapture() : previous_(out) { out = &stream_; }
    ~LogCapture() { out = previous_; }
    std::string text() const { return stream_.str(); }

private:
    std::ostream* previous_;
    std::ostringstream stream_;
};

TEST(Command, FreshCommandSucceedsWithEmptyMessagesAndABracedUuid) {
    std::vector<std::string> journal;
    RecordingCommand command("a", journal);
    EXPECT_TRUE(command.successExec());
    EXPECT_TRUE(command.successUndo());
    EXPECT_TRUE(command.successRedo());
    std::string messages;
    command.msgExec(messages);
    command.msgUndo(messages);
    command.msgRedo(messages);
    EXPECT_EQ(messages, "");
    EXPECT_EQ(command.editType(), "");
    EXPECT_FALSE(command.executed());
    EXPECT_FALSE(command.showProgressIndicator());
    // 36 characters of hyphenated uuid plus the two braces.
    ASSERT_EQ(command.uuid().size(), 38u);
    EXPECT_EQ(command.uuid().front(), '{');
    EXPECT_EQ(command.uuid().back(), '}');
    RecordingCommand other("b", journal);
    EXPECT_NE(command.uuid(), other.uuid());
}

TEST(Command, ProgressFormsRunThePlainOperations) {
    std::vector<std::string> journal;
    RecordingCommand command("a", journal);
    TestProgressIndicator progress;
    // RecordingCommand overrides only the forms without arguments, and these hide the overloads of
    // the base class that take a progress indicator. They can be called only through a reference
    // to the base.
    Command& base = command;
    base.exec(&progress);
    base.undo(&progress);
    base.redo(&progress);
    EXPECT_EQ(journal, (std::vector<std::string>{"exec a", "undo a", "redo a"}));
}

TEST(CompoundCommand, RunsChildrenInOrderAndUndoesInReverseSkippingEmptyEntries) {
    std::vector<std::string> journal;
    // The null entry in the middle must be passed over by all three operations, without a journal
    // entry or a log line.
    std::deque<Command*> children{new RecordingCommand("a", journal), nullptr, new RecordingCommand("b", journal)};
    CompoundCommand compound(children, "Both", false);
    LogCapture log;
    compound.exec();
    compound.undo();
    compound.redo();
    EXPECT_EQ(journal, (std::vector<std::string>{"exec a", "exec b", "undo b", "undo a", "redo a", "redo b"}));
    EXPECT_EQ(log.text(), "Exec: \"a\".\nExec: \"b\".\nUndo: \"b\".\nUndo: \"a\".\nRedo: \"a\".\nRedo: \"b\".\n");
    // The compound leaves the caller's deque as it was, null entry included.
    EXPECT_EQ(children.size(), 3u);
}

TEST(CompoundCommand, ProgressTextsCountEveryEntryAndEndAtTheTotal) {
    // One operation with the texts and values it should report. The null entry counts towards the
    // total of 3 but reports nothing itself, so the texts go from 1/3 to 3/3. The values are 0
    // before the first entry, 2 before the third and 3 at the end.
    struct Row {
        const char* operation;
        std::vector<std::string> texts;
        std::vector<int> values;
    };
    const Row rows[] = {
        {"exec",
         {"Fill...\n\nCommand: 1/3 \"a\".", "Fill...\n\nCommand: 3/3 \"b\"."},
         {0, 2, 3}},
        {"undo",
         {"Fill...\n\nUndo Command: 1/3 \"b\".", "Fill...\n\nUndo Command: 3/3 \"a\"."},
         {0, 2, 3}},
        {"redo",
         {"Fill...\n\nRedo Command: 1/3 \"a\".", "Fill...\n\nRedo Command: 3/3 \"b\"."},
         {0, 2, 3}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.operation);
        // Journal, children and indicator are made anew for each row, so no row sees what another
        // recorded.
        std::vector<std::string> journal;
        std::deque<std::shared_ptr<Command>> children{std::make_shared<RecordingCommand>("a", journal), nullptr,
                                                      std::make_shared<RecordingCommand>("b", journal)};
        CompoundCommand compound(children, "Fill", true);
        EXPECT_TRUE(compound.showProgressIndicator());
        TestProgressIndicator progress;
        const std::string op = row.operation;
        if (op == "exec") compound.exec(&progress);
        if (op == "undo") compound.undo(&progress);
        if (op == "redo") compound.redo(&progress);
        EXPECT_EQ(progress.min(), 0);
        EXPECT_EQ(progress.max(), 3);
        EXPECT_EQ(progress.texts, row.texts);
        EXPECT_EQ(progress.values, row.values);
        EXPECT_EQ(journal.size(), 2u);
    }
}

TEST(CompoundCommand, EmptyCompoundSetsARangeOfZeroAndLogsNothing) {
    std::deque<std::shared_ptr<Command>> children;
    CompoundCommand compound(children, "Nothing", true);
    TestProgressIndicator progress;
    // A maximum other than 0 beforehand proves that the empty compound sets the range itself.
    progress.setMax(7);
    LogCapture log;
    compound.exec();
    compound.exec(&progress);
    EXPECT_EQ(log.text(), "");
    EXPECT_EQ(progress.max(), 0);
    // With no entries, just one value is reported, not a separate one for the start and the end.
    EXPECT_EQ(progress.values, (std::vector<int>{0}));
    EXPECT_TRUE(progress.texts.empty());
}

TEST(CompoundCommand, UndoableOnlyWhenEveryChildIsAndAsksEveryChild) {
    std::vector<std::string> journal;
    // The child that answers no comes first. A compound that stopped at the first no would leave
    // out the log line for b.
    std::deque<std::shared_ptr<Command>> children{std::make_shared<RecordingCommand>("a", journal, false),
                                                  std::make_shared<RecordingCommand>("b", journal, true)};
    CompoundCommand compound(children, "Mixed", false);
    LogCapture log;
    EXPECT_FALSE(compound.undoable());
    EXPECT_EQ(log.text(), "Undoable: \"a\"  = 0\nUndoable: \"b\"  = 1\n");

    // RecordingCommand is undoable unless told otherwise, so this compound has only a willing
    // child.
    std::deque<std::shared_ptr<Command>> good{std::make_shared<RecordingCommand>("c", journal)};
    EXPECT_TRUE(CompoundCommand(good, "Good", false).undoable());
}

TEST(CompoundCommand, LabelIsItsOwnAndChildFailuresAreNotGathered) {
    std::vector<std::string> journal;
    auto child = std::make_shared<RecordingCommand>("a", journal);
    // The failure is set before the run, and exec() of RecordingCommand does not clear it, so the
    // child still holds it when the compound is asked.
    child->fail();
    std::deque<std::shared_ptr<Command>> children{child};
    CompoundCommand compound(children, "Outer", false);
    // Filled beforehand to show that label() replaces the string and does not append to it.
    std::string label = "previous text";
    compound.label(label);
    EXPECT_EQ(label, "Outer");
    compound.exec();
    EXPECT_TRUE(compound.successExec());
    std::string message;
    compound.msgExec(message);
    EXPECT_EQ(message, "");
}

} // namespace

} // namespace CommandTestCases
