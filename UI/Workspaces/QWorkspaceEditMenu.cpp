#include "UI/Workspaces/QWorkspaceEditMenu.h"

#include "Core/Log.h"
#include "Commands/Command.h"
#include "UI/Workspaces/QWorkspaceWidget.h"

#include <QAction>
#include <QKeySequence>

QWorkspaceEditMenu::QWorkspaceEditMenu(QWidget* parent, QWorkspaceWidget* workspace)
    : QWorkspaceMenu(tr("&Edit"), parent, workspace) {
    connect(this, &QMenu::aboutToShow, this, &QWorkspaceEditMenu::updateMenuShow);
    connect(this, &QMenu::aboutToHide, this, &QWorkspaceEditMenu::updateMenuHide);

    // The two entries are retitled with the step they would take; their
    // shortcut overrides stay under their own texts.
    m_undo = addAction(tr("&Undo"));
    setShortcutKeyText(m_undo, m_undo->text());
    m_undo->setShortcut(QKeySequence::Undo);
    connect(m_undo, &QAction::triggered, this, &QWorkspaceEditMenu::setUndoMenuAction);
    m_redo = addAction(tr("&Redo"));
    setShortcutKeyText(m_redo, m_redo->text());
    m_redo->setShortcut(nativeKeys(tr("Ctrl+Shift+z")));
    connect(m_redo, &QAction::triggered, this, &QWorkspaceEditMenu::setRedoMenuAction);
    addSeparator();

    addUnavailable(this, tr("Cut"), QKeySequence::Cut);
    addUnavailable(this, tr("Copy"), QKeySequence::Copy);
    QMenu* copySpecial = addMenu(tr("Copy Special"));
    addUnavailable(copySpecial, tr("Object Transform and Attributes"));
    copySpecial->addSeparator();
    addUnavailable(copySpecial, tr("Object Transform"), nativeKeys(tr("Ctrl+Shift+c")));
    addUnavailable(copySpecial, tr("Object Attributes"), nativeKeys(tr("Ctrl+Alt+c")));
    addUnavailable(copySpecial, tr("None"));
    addUnavailable(this, tr("Paste"), QKeySequence::Paste);
    QMenu* pasteSpecial = addMenu(tr("Paste Special"));
    addUnavailable(pasteSpecial, tr("In Place"), nativeKeys(tr("Ctrl+Shift+v")));
    pasteSpecial->addSeparator();
    addUnavailable(pasteSpecial, tr("To Selected Panels..."), nativeKeys(tr("Ctrl+Shift+p")));
    addSeparator();
    QMenu* find = addMenu(tr("Find"));
    addUnavailable(find, tr("Find and Replace Panels Name..."), nativeKeys(tr("Ctrl+f")));
    QAction* preferences = addUnavailable(this, tr("Preferences..."));
    preferences->setMenuRole(QAction::PreferencesRole);
}

void QWorkspaceEditMenu::updateMenuShow() {
    setEnabled(usable());
    QWorkspaceWidget* w = workspace();
    const auto retitle = [](QAction* action, const Workspace::CommandQueue* queue, const QString& word,
                            const QString& prefix) {
        if (!queue || queue->empty() || !queue->back()) {
            action->setText(word);
            action->setEnabled(false);
            return;
        }
        std::string label;
        queue->back()->label(label);
        action->setText(prefix + QString::fromStdString(label) + QStringLiteral("\""));
        action->setEnabled(true);
    };
    retitle(m_undo, w ? &w->undoQueue() : nullptr, tr("Undo"), tr("Undo \""));
    retitle(m_redo, w ? &w->redoQueue() : nullptr, tr("Redo"), tr("Redo \""));
}

void QWorkspaceEditMenu::updateMenuHide() {
    m_undo->setEnabled(true);
    m_redo->setEnabled(true);
}

void QWorkspaceEditMenu::setUndoMenuAction() {
    logStream() << "QWorkspaceEditMenu::setUndoMenuAction\n";
    if (workspace())
        workspace()->undoCommand();
}

void QWorkspaceEditMenu::setRedoMenuAction() {
    if (workspace())
        workspace()->redoCommand();
}
