/*
 * Builds one tab per menu with a tree of its commands, and lets the user record new key sequences
 * for them. Edits collect in m_pending, keyed by the action, and effectiveKeys puts them before
 * the actions' own shortcuts, so the trees and the duplicate check both see the state as it would
 * be after applying. editShortcut adds to that map, and applyChanges walks the menus again to
 * write the edits to the settings and hand them to the actions. Rows and map hold plain action
 * pointers, so the menus' actions must outlive their use here.
 */
#include "UI/Dialogs/QShortcutEditorWidget.h"

#include "UI/QCustomApplication.h"
#include "UI/Workspaces/QWorkspaceMenu.h"
#include "UI/Workspaces/QWorkspaceMenuBar.h"
#include "UI/Workspaces/QWorkspaceWidget.h"

#include <QAction>
#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QKeySequenceEdit>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// For display only: storeMenu writes the portable form, which reads the same on every platform.
QString nativeText(const QKeySequence& keys) { return keys.toString(QKeySequence::NativeText); }

// The modal dialogs of the editor run through the workspace's seam, so that
// tests answer them; without a workspace they run their own loop.
int runDialog(QDialog& dialog) {
    QWorkspaceWidget* workspace = g_customApplication ? g_customApplication->currentWorkSpaceWidget() : nullptr;
    return workspace ? workspace->runDialog(dialog) : dialog.exec();
}

} // namespace

QShortcutEditorWidget::QShortcutEditorWidget(const std::vector<QMenu*>& menus, const std::vector<QString>& labels,
                                             QWidget* parent)
    : QWidget(parent), m_menus(menus), m_labels(labels) {
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(20);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new QLabel(tr("Double click 'Menu Item' in list to adjust its keyboard shortcut:"), this));
    m_tabs = new QTabWidget(this);
    layout->addWidget(m_tabs);
    // Needs m_tabs, so it comes last.
    populateUI();
}

QString QShortcutEditorWidget::menuLabel(size_t index) const {
    // With 5 menus and 4 labels every name comes from the titles, not just the fifth. The menu is
    // dereferenced without a check, so callers skip null menus first. Tab names and settings keys
    // both come from here and so stay alike.
    return m_labels.size() == m_menus.size() ? m_labels[index] : m_menus[index]->title();
}

// A pending edit replaces the whole list of the action's shortcuts, even when the edit is empty.
// If a command moves from Ctrl+G to Ctrl+H, Ctrl+G is free for another command at once, before
// anything is applied.
QList<QKeySequence> QShortcutEditorWidget::effectiveKeys(const QAction* action) const {
    const auto pending = m_pending.find(const_cast<QAction*>(action));
    if (pending != m_pending.end())
        return {pending->second};
    return QWorkspaceMenu::ownShortcuts(action);
}

// May be called again to rebuild the trees: m_pending is left alone, and the new rows show the
// pending sequences through effectiveKeys.
void QShortcutEditorWidget::populateUI() {
    // The recent files change with every opened project: no shortcut of
    // theirs would mean the same file twice.
    const QStringList excluded{QCoreApplication::translate("QWorkspaceFileMenu", "Open Recent")};
    while (m_tabs->count() > 0) {
        // removeTab only takes the page out of the tab widget and does not delete it, so the
        // pointer is fetched first and the page deleted by hand.
        QWidget* page = m_tabs->widget(0);
        m_tabs->removeTab(0);
        delete page;
    }
    for (size_t i = 0; i < m_menus.size(); ++i) {
        const QMenu* menu = m_menus[i];
        // A skipped menu gets no tab, so tab numbers can differ from menu numbers. editShortcut
        // therefore starts from the current page and never uses a tab number as an index into
        // m_menus.
        if (!menu)
            continue;
        auto* page = new QWidget(m_tabs);
        auto* layout = new QVBoxLayout(page);
        layout->setSpacing(10);
        layout->setContentsMargins(12, 12, 12, 12);
        m_tabs->addTab(page, menuLabel(i));

        auto* tree = new QTreeWidget(page);
        tree->setColumnCount(2);
        tree->setHeaderLabels({tr("Menu Item"), tr("Shortcut")});
        tree->header()->setSectionResizeMode(0, QHeaderView::Stretch);
        tree->header()->setStretchLastSection(false);
        // Long sequences (Ctrl+Alt+Shift+N) stay readable.
        tree->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
        layout->addWidget(tree);
        connect(tree, &QTreeWidget::itemDoubleClicked, this, &QShortcutEditorWidget::editShortcut);
        addRows(tree, nullptr, menu, excluded);
    }
}

// Adds a row for each action and calls itself for submenus; a null parent means the top level of
// the tree. An excluded entry is dropped together with everything below it, and the comparison
// uses the translated text, so the exclusion must be translated just as the menu's own text is.
void QShortcutEditorWidget::addRows(QTreeWidget* tree, QTreeWidgetItem* parent, const QMenu* menu,
                                    const QStringList& excluded) {
    for (QAction* action : menu->actions()) {
        if (action->isSeparator() || excluded.contains(action->iconText()))
            continue;
        QTreeWidgetItem* row = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree);
        const QMenu* sub = action->menu();
        if (sub && parent) {
            // Below the top level a submenu row only groups its commands.
            row->setText(0, sub->title());
        } else {
            row->setText(0, action->iconText());
            // value(0) gives an empty sequence when the action has no shortcut, which leaves the
            // cell blank. Only the first of several shortcuts is shown.
            row->setText(1, nativeText(effectiveKeys(action).value(0)));
            row->setData(0, kActionRole, QVariant::fromValue(action));
        }
        if (sub) {
            row->setExpanded(true);
            addRows(tree, row, sub, excluded);
        }
    }
}

QString QShortcutEditorWidget::actionPath(const QTreeWidgetItem* item) {
    QStringList parts;
    for (const QTreeWidgetItem* row = item; row; row = row->parent())
        parts.prepend(row->text(0));
    return parts.join(QLatin1Char('/'));
}

// Works on the current row of the visible tree, which a double click has just set, and so needs no
// arguments from the signal.
void QShortcutEditorWidget::editShortcut() {
    QWidget* page = m_tabs->currentWidget();
    QTreeWidget* tree = page ? page->findChild<QTreeWidget*>() : nullptr;
    QTreeWidgetItem* row = tree ? tree->currentItem() : nullptr;
    QAction* action = row ? row->data(0, kActionRole).value<QAction*>() : nullptr;
    // Grouping rows carry no action, and a top-level submenu row carries one that only opens its
    // menu; neither can be given a shortcut.
    if (!action || action->menu())
        return;

    QDialog dialog(this);
    dialog.setWindowTitle(tr("Edit Shortcut"));
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel(tr("Press keyboard keys to set shortcut:"), &dialog));
    auto* edit = new QKeySequenceEdit(effectiveKeys(action).value(0), &dialog);
    layout->addWidget(edit);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    // Released comes before the click that accepts: the dialog ends with an
    // empty sequence.
    QPushButton* clear = buttons->addButton(tr("Clear"), QDialogButtonBox::AcceptRole);
    connect(clear, &QAbstractButton::released, edit, &QKeySequenceEdit::clear);
    layout->addWidget(buttons);
    if (runDialog(dialog) != QDialog::Accepted)
        return;

    const QKeySequence keys = edit->keySequence();
    // An empty sequence skips the duplicate check, since any number of commands may be without a
    // shortcut. It is still recorded below, as the wish to remove the present one.
    if (!keys.isEmpty()) {
        if (const QAction* other = isShortcutDuplicate(keys, action)) {
            QMessageBox box(QMessageBox::Warning, tr("Duplicate Shortcut"),
                            tr("This shortcut is already in use as:\n") + QStringLiteral("\n\"") + other->iconText() +
                                QStringLiteral("\"\n") + QStringLiteral("\n") + tr("Please choose a different one."),
                            QMessageBox::Ok, this);
            if (g_customApplication)
                g_customApplication->runMessageBox(box);
            else
                box.exec();
            // The refused sequence is dropped: the pending edit and the row stay as they were
            // before the dialog.
            return;
        }
    }
    m_pending[action] = keys;
    row->setText(1, nativeText(keys));
}

QAction* QShortcutEditorWidget::isShortcutDuplicate(const QKeySequence& keys, const QAction* edited) const {
    for (const QMenu* menu : m_menus)
        if (menu)
            if (QAction* found = isShortcutDuplicate(keys, edited, menu))
                return found;
    return nullptr;
}

// Searches depth first and returns the first match. An action that opens a submenu is not compared
// itself, only its contents are.
QAction* QShortcutEditorWidget::isShortcutDuplicate(const QKeySequence& keys, const QAction* edited,
                                                    const QMenu* menu) const {
    for (QAction* action : menu->actions()) {
        if (action->isSeparator())
            continue;
        if (const QMenu* sub = action->menu()) {
            if (QAction* found = isShortcutDuplicate(keys, edited, sub))
                return found;
            continue;
        }
        // The edited command is left out, so giving it its present keys again is no conflict.
        // contains compares whole sequences: Ctrl+K does not match the two-step Ctrl+K, Ctrl+C.
        if (action != edited && effectiveKeys(action).contains(keys))
            return action;
    }
    return nullptr;
}

// The pending edits stay in the map afterwards, so a second call writes the same values again.
void QShortcutEditorWidget::applyChanges() {
    QSettings settings;
    settings.beginGroup(QString::fromLatin1(QWorkspaceMenuBar::kShortcutsGroup));
    for (size_t i = 0; i < m_menus.size(); ++i)
        if (m_menus[i])
            storeMenu(settings, m_menus[i], menuLabel(i) + QStringLiteral("/"));
    settings.endGroup();
}

// Builds the key along the way down: a menu labelled File with a submenu titled Export gives the
// prefix File/Export/, to which the command's key text is added. Renaming a label or a title
// therefore changes where the shortcut is stored.
void QShortcutEditorWidget::storeMenu(QSettings& settings, const QMenu* menu, const QString& prefix) {
    for (QAction* action : menu->actions()) {
        if (action->isSeparator())
            continue;
        if (const QMenu* sub = action->menu()) {
            storeMenu(settings, sub, prefix + sub->title() + QStringLiteral("/"));
            continue;
        }
        const auto pending = m_pending.find(action);
        // Commands without an edit are not written, so their stored values, if there are any, stay
        // untouched.
        if (pending == m_pending.end())
            continue;
        // Keyed by the action's own text, not the shown one: Undo and Redo
        // show the step they would take, and start-up reads the own text.
        settings.setValue(prefix + QWorkspaceMenu::shortcutKeyText(action),
                          pending->second.toString(QKeySequence::PortableText));
        // The settings alone would count only from the next start; this makes the new keys work in
        // the running session.
        QWorkspaceMenu::setOwnShortcut(action, pending->second);
    }
}
