#pragma once
// Every undoable edit is a Command: it executes, undoes and redoes one change,
// names itself with a label and reports success and a message for each of the
// three operations. CompoundCommand joins several commands into one undo step.
//
// Commands run on the main thread and take no locks of their own (readFiles
// alone may run on a worker, before exec and never beside it); the
// workspace holds its command lock around each run.

#include <deque>
#include <memory>
#include <string>

class ProgressIndicator;
class QWorkspaceWidget;

class Command {
public:
    // Makes a fresh braced uuid; all success flags true, messages empty.
    Command();
    virtual ~Command();

    Command(const Command&) = delete;
    Command& operator=(const Command&) = delete;

    virtual void exec() = 0;
    virtual void undo() = 0;
    virtual void redo() = 0;

    // True asks the workspace to run the command under a progress sheet and
    // to call the variants below instead of the plain operations.
    virtual bool showProgressIndicator() const;
    virtual void exec(ProgressIndicator* progress);
    virtual void undo(ProgressIndicator* progress);
    virtual void redo(ProgressIndicator* progress);

    // Replaces the contents of out with the text shown in the undo history.
    virtual void label(std::string& out) = 0;
    virtual bool undoable() const;
    // False when exec changed nothing (every part of it failed): the
    // workspace then reports the messages and records no undo step.
    virtual bool madeChanges() const;

    // Whether the command brings in outside files it can read ahead of exec.
    virtual bool readsFiles() const;
    // Reads those files into the command itself and touches nothing else, so
    // that it can run on a worker while the window goes on answering: exec
    // then applies what was read. Without it, exec reads them itself.
    virtual void readFiles();

    // For commands recorded with Workspace::addUndoPoint: the state before the
    // edit, captured by the workspace widget, and the state after it.
    virtual void captureUndo(QWorkspaceWidget* workspace) = 0;
    virtual void captureRedo() = 0;

    const std::string& uuid() const { return uuid_; }
    bool successExec() const { return successExec_; }
    bool successUndo() const { return successUndo_; }
    bool successRedo() const { return successRedo_; }
    // Each appends the message to out.
    void msgExec(std::string& out) const { out += msgExec_; }
    void msgUndo(std::string& out) const { out += msgUndo_; }
    void msgRedo(std::string& out) const { out += msgRedo_; }
    const std::string& editType() const { return editType_; }
    void setEditType(const std::string& editType) { editType_ = editType; }
    bool executed() const { return executed_; }
    void setExecuted(bool executed) { executed_ = executed; }

protected:
    // Derived commands report through these directly: a failure sets the
    // failing operation's flag false and writes a readable message; a notice
    // is a message alone.
    std::string uuid_;
    bool successExec_ = true;
    bool successUndo_ = true;
    bool successRedo_ = true;
    std::string msgExec_;
    std::string msgUndo_;
    std::string msgRedo_;
    std::string editType_;
    bool executed_ = false;
};

// Runs its children in order and undoes them in reverse order as one step.
// It owns its children for its whole life and reports nothing of theirs: its
// own flags stay true and its messages empty.
class CompoundCommand : public Command {
public:
    // Takes ownership of each raw pointer; the caller's queue keeps its
    // entries and must not delete them. Entries may be null.
    CompoundCommand(std::deque<Command*>& children, std::string label, bool showProgress);
    CompoundCommand(std::deque<std::shared_ptr<Command>>& children, std::string label,
                    bool showProgress);
    ~CompoundCommand() override;

    void exec() override;
    void undo() override;
    void redo() override;
    bool showProgressIndicator() const override;
    void exec(ProgressIndicator* progress) override;
    void undo(ProgressIndicator* progress) override;
    void redo(ProgressIndicator* progress) override;
    void label(std::string& out) override;
    bool undoable() const override;
    // True when any child made a change.
    bool madeChanges() const override;
    bool readsFiles() const override;
    void readFiles() override;
    void captureUndo(QWorkspaceWidget* workspace) override;
    void captureRedo() override;

    const std::deque<std::shared_ptr<Command>>& children() const { return children_; }

private:
    enum class Step { Exec, Undo, Redo };
    void runPlain(Step step);
    void runWithProgress(Step step, ProgressIndicator* progress);

    std::deque<std::shared_ptr<Command>> children_;
    std::string label_;
    bool showProgress_;
};
