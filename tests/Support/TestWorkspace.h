#pragma once
// The test workspace that runs commands as the interface's workspace does:
// execAndAddUndoPoint runs the command (with the progress sink when it asks
// for one), marks it executed, gives it the edit type, records it on the
// undo queue unless it changed nothing (trimmed to the undoLimit preference of the current
// application) and clears the redo queue; undo and redo run the command and
// move it across; failures and messages go to reports. For the tests that
// link the commands library.

#include "Commands/Command.h"
#include "tests/Support/TestWorkspaceBase.h"

#include <memory>
#include <string>
#include <utility>

class TestWorkspace : public TestWorkspaceBase {
public:
    void undoCommand() override
    {
        cancelTool();
        if (undoQueue().empty())
            return;
        std::shared_ptr<Command> command = undoQueue().back();
        if (!command)
            return;
        if (!command->undoable()) {
            CommandReport report;
            command->label(report.label);
            report.success = false;
            report.message = "Unable to undo \"" + report.label + "\".";
            reports.push_back(std::move(report));
            return;
        }
        if (command->showProgressIndicator())
            command->undo(&progress);
        else
            command->undo();
        undoQueue().pop_back();
        redoQueue().push_back(command);
        std::string message;
        command->msgUndo(message);
        report(*command, command->successUndo(), message);
    }

    void redoCommand() override
    {
        if (redoQueue().empty())
            return;
        std::shared_ptr<Command> command = redoQueue().back();
        if (!command)
            return;
        if (command->showProgressIndicator())
            command->redo(&progress);
        else
            command->redo();
        redoQueue().pop_back();
        undoQueue().push_back(command);
        std::string message;
        command->msgRedo(message);
        report(*command, command->successRedo(), message);
    }

    void addUndoPoint(std::shared_ptr<Command> command, std::string editType) override
    {
        if (!command)
            return;
        command->captureUndo(nullptr);
        command->setEditType(editType);
        editTypes.push_back(editType);
        record(std::move(command));
    }

    void execAndAddUndoPoint(std::shared_ptr<Command> command, const std::string& editType) override
    {
        if (!command)
            return;
        if (command->showProgressIndicator())
            command->exec(&progress);
        else
            command->exec();
        command->setExecuted(true);
        command->setEditType(editType);
        editTypes.push_back(editType);
        if (command->madeChanges())
            record(command);
        std::string message;
        command->msgExec(message);
        report(*command, command->successExec(), message);
    }

private:
    void report(Command& command, bool success, const std::string& message)
    {
        if (success && message.empty())
            return;
        CommandReport entry;
        command.label(entry.label);
        entry.success = success;
        entry.message = message;
        reports.push_back(std::move(entry));
    }
};
