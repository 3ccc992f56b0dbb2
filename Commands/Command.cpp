/*
 * Gives Command its default answers and implements CompoundCommand, which runs several commands as
 * one. By default a command shows no progress sheet, can be undone, counts as a change and reads
 * no files. A compound's operations end in runPlain or runWithProgress, which walk the children
 * forward for exec and redo and backward for undo. Its undoable, madeChanges and readsFiles are
 * worked out from the children, with null entries skipped.
 */
#include "Commands/Command.h"

#include <algorithm>

#include "Base/StringUtils.h"
#include "Core/Guid.h"
#include "Core/Log.h"
#include "Core/ProgressIndicator.h"

Command::Command() { Guid::create(uuid_, true); }

Command::~Command() = default;

bool Command::showProgressIndicator() const { return false; }

// The progress variants fall back to the plain operation through the virtual call, so a derived
// command that implements only exec() also runs when it is started with an indicator.
void Command::exec(ProgressIndicator*) { exec(); }

void Command::undo(ProgressIndicator*) { undo(); }

void Command::redo(ProgressIndicator*) { redo(); }

bool Command::undoable() const { return true; }

bool Command::madeChanges() const { return true; }

bool Command::readsFiles() const { return false; }

void Command::readFiles() {}

CompoundCommand::CompoundCommand(std::deque<Command*>& children, std::string label,
                                 bool showProgress)
    : label_(std::move(label)), showProgress_(showProgress) {
    // Each entry gets a shared_ptr with its own count, so a pointer may appear only once in the
    // queue; listed twice, it would be deleted twice.
    for (Command* child : children) children_.emplace_back(child);
}

CompoundCommand::CompoundCommand(std::deque<std::shared_ptr<Command>>& children,
                                 std::string label, bool showProgress)
    : children_(children), label_(std::move(label)), showProgress_(showProgress) {}

CompoundCommand::~CompoundCommand() = default;

namespace {

// The step is the numeric value of CompoundCommand::Step, which is private and so cannot be named
// by these free functions. Exec is 0, Undo 1 and anything else counts as Redo; reordering the enum
// would mix up the operations here, in progressKind and in runChild.
const char* logPrefix(int step) {
    switch (step) {
    case 0: return "Exec: ";
    case 1: return "Undo: ";
    default: return "Redo: ";
    }
}

const char* progressKind(int step) {
    switch (step) {
    case 0: return "Command: ";
    case 1: return "Undo Command: ";
    default: return "Redo Command: ";
    }
}

void runChild(Command& child, int step) {
    switch (step) {
    case 0: child.exec(); break;
    case 1: child.undo(); break;
    default: child.redo(); break;
    }
}

} // namespace

void CompoundCommand::runPlain(Step step) {
    const int kind = static_cast<int>(step);
    std::string childLabel;
    auto runOne = [&](const std::shared_ptr<Command>& child) {
        if (!child) return;
        child->label(childLabel);
        logStream() << logPrefix(kind) << '"' << childLabel << "\".\n";
        runChild(*child, kind);
    };
    // Children A, B, C are undone as C, B, A, so each one meets the state it left behind, before
    // later children had built on it.
    if (step == Step::Undo) {
        for (auto it = children_.rbegin(); it != children_.rend(); ++it) runOne(*it);
    } else {
        for (const auto& child : children_) runOne(child);
    }
}

// Children are run through their plain operations and never see the indicator, so progress
// advances by whole children. Without an indicator this is the same as runPlain.
void CompoundCommand::runWithProgress(Step step, ProgressIndicator* progress) {
    if (!progress) {
        runPlain(step);
        return;
    }
    const int kind = static_cast<int>(step);
    std::string ownLabel;
    label(ownLabel);
    const int n = static_cast<int>(children_.size());
    progress->setMin(0);
    progress->setMax(n);

    std::string childLabel;
    // Here i is the position in the run, not in children_: with three children, undo shows the
    // last one as 1/3 while the bar stands at 0. A null child shows nothing but still uses up its
    // position.
    auto runOne = [&](const std::shared_ptr<Command>& child, int i) {
        if (!child) return;
        child->label(childLabel);
        logStream() << logPrefix(kind) << '"' << childLabel << "\".\n";
        progress->setText(ownLabel + "...\n\n" + progressKind(kind) +
                          G3D::format("%d/%d", i + 1, progress->max()) + " \"" + childLabel +
                          "\".");
        progress->setValue(i);
        runChild(*child, kind);
    };
    int i = 0;
    if (step == Step::Undo) {
        for (auto it = children_.rbegin(); it != children_.rend(); ++it, ++i) runOne(*it, i);
    } else {
        for (const auto& child : children_) runOne(child, i++);
    }
    // The last child set the bar to n - 1 before it ran, so the full value is set here, once it
    // has finished.
    progress->setValue(n);
}

void CompoundCommand::exec() { runPlain(Step::Exec); }

void CompoundCommand::undo() { runPlain(Step::Undo); }

void CompoundCommand::redo() { runPlain(Step::Redo); }

bool CompoundCommand::showProgressIndicator() const { return showProgress_; }

void CompoundCommand::exec(ProgressIndicator* progress) { runWithProgress(Step::Exec, progress); }

void CompoundCommand::undo(ProgressIndicator* progress) { runWithProgress(Step::Undo, progress); }

void CompoundCommand::redo(ProgressIndicator* progress) { runWithProgress(Step::Redo, progress); }

void CompoundCommand::label(std::string& out) { out = label_; }

// Does not stop at the first child that refuses, so the log gets an answer from every non-null
// child. A compound without children is undoable.
bool CompoundCommand::undoable() const {
    bool result = true;
    std::string childLabel;
    for (const auto& child : children_) {
        if (!child) continue;
        child->label(childLabel);
        const bool childUndoable = child->undoable();
        logStream() << "Undoable: \"" << childLabel << "\"  = " << (childUndoable ? 1 : 0) << '\n';
        result = result && childUndoable;
    }
    return result;
}

// False for a compound that is empty or holds only null entries.
bool CompoundCommand::madeChanges() const {
    return std::any_of(children_.begin(), children_.end(),
                       [](const auto& child) { return child && child->madeChanges(); });
}

bool CompoundCommand::readsFiles() const {
    return std::any_of(children_.begin(), children_.end(),
                       [](const auto& child) { return child && child->readsFiles(); });
}

// Calls children whose readsFiles() is false as well; the default readFiles() does nothing.
void CompoundCommand::readFiles() {
    for (const std::shared_ptr<Command>& child : children_)
        if (child)
            child->readFiles();
}

void CompoundCommand::captureUndo(QWorkspaceWidget*) {}

void CompoundCommand::captureRedo() {}
