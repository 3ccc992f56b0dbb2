/*
 * Supplies what the workspace menus share: the usable flag, palette toggling, entry creation,
 * shortcut bookkeeping, dialog running and usage events. Shortcut state lives in dynamic
 * properties on the actions themselves, so the static helpers work on an action of any menu. An
 * action is either live, with its keys in shortcuts(), or yielding, with its keys in a property
 * and shortcuts() empty; code that changes or stores keys should go through ownShortcuts and
 * setOwnShortcut, which handle both states.
 */
#include "UI/Workspaces/QWorkspaceMenu.h"

#include "Base/UsageStatistics.h"
#include "UI/QCustomApplication.h"
#include "UI/QtUtils.h"
#include "UI/Workspaces/QWorkspacePaletteDocks.h"

#include <QAction>
#include <QDialog>
#include <QKeySequence>
#include <QVariant>

namespace {
// Property that holds an action's own text when its shown text may change.
constexpr const char* kShortcutKeyProperty = "quarvelShortcutKey";
// Property that holds the shortcuts of an action while it yields them.
constexpr const char* kWithheldShortcutProperty = "quarvelWithheldShortcut";
} // namespace

QWorkspaceMenu::QWorkspaceMenu(const QString& title, QWidget* parent, QWorkspaceWidget* workspace)
    : QMenu(title, parent), m_workspace(workspace) {}

// Stores the flag as well as applying it, so that a later show step can set the enabled state
// again from usable(), as the Help menu does.
void QWorkspaceMenu::setUsable(bool usable) {
    m_usable = usable;
    setEnabled(usable);
}

void QWorkspaceMenu::updatePaletteShowActionChecked(const QString& name, QAction* action) {
    if (!action || !g_customApplication)
        return;
    QPaletteWidget* palette = g_customApplication->paletteWidget(name);
    if (!palette)
        return;
    QtUtils::set(action, g_customApplication->paletteWidgetVisible(palette), true);
}

// Visibility is asked of the application but changed through the current docks object, so both
// must exist. The workspace is refreshed last, once the palette has its new state.
void QWorkspaceMenu::togglePaletteShow(const QString& name) {
    if (!g_customApplication)
        return;
    QPaletteWidget* palette = g_customApplication->paletteWidget(name);
    QWorkspacePaletteDocks* docks = QWorkspacePaletteDocks::current();
    if (!palette || !docks)
        return;
    if (g_customApplication->paletteWidgetVisible(palette))
        docks->paletteHide(palette);
    else
        docks->paletteShow(palette, false);
    if (workspace())
        workspace()->updateUI();
}

// The connection has this menu as its context, so it ends with the menu even if the action sits in
// a submenu. slot must not be empty: calling an empty std::function throws when the entry is
// triggered.
QAction* QWorkspaceMenu::addEntry(QMenu* menu, const QString& text, const QString& keys, bool checkable,
                                  std::function<void()> slot) {
    QAction* action = menu->addAction(text);
    if (!keys.isEmpty())
        action->setShortcut(nativeKeys(keys));
    action->setCheckable(checkable);
    connect(action, &QAction::triggered, this, [slot = std::move(slot)] { slot(); });
    return action;
}

QAction* QWorkspaceMenu::addUnavailable(QMenu* menu, const QString& text, const QKeySequence& keys) {
    QAction* action = menu->addAction(text);
    action->setShortcut(keys);
    action->setEnabled(false);
    return action;
}

void QWorkspaceMenu::setShortcutWithheld(QAction* action, bool withheld) {
    // Repeating the same state must do nothing. A second withhold would otherwise save the already
    // emptied list over the kept keys, and Ctrl+K could not come back.
    if (!action || shortcutWithheld(action) == withheld)
        return;
    if (withheld) {
        action->setProperty(kWithheldShortcutProperty, QVariant::fromValue(action->shortcuts()));
        action->setShortcuts(QList<QKeySequence>());
    } else {
        // Read the kept keys before clearing the property; afterwards ownShortcuts would return
        // the live list, which is empty while yielding.
        const QList<QKeySequence> keys = ownShortcuts(action);
        action->setProperty(kWithheldShortcutProperty, QVariant());
        action->setShortcuts(keys);
    }
}

bool QWorkspaceMenu::shortcutWithheld(const QAction* action) {
    // The property's validity is the mark, not its content. An action without any keys can yield
    // too, because an empty list in a QVariant is still valid.
    return action && action->property(kWithheldShortcutProperty).isValid();
}

QList<QKeySequence> QWorkspaceMenu::ownShortcuts(const QAction* action) {
    if (!action)
        return {};
    if (shortcutWithheld(action))
        return action->property(kWithheldShortcutProperty).value<QList<QKeySequence>>();
    return action->shortcuts();
}

// Changes the keys without ending the yielding: a withheld action gets the new keys when it is
// restored. Either way the single sequence replaces the whole list, and an empty one leaves the
// action without a shortcut.
void QWorkspaceMenu::setOwnShortcut(QAction* action, const QKeySequence& keys) {
    if (!action)
        return;
    if (shortcutWithheld(action))
        action->setProperty(kWithheldShortcutProperty, QVariant::fromValue(keys.isEmpty() ? QList<QKeySequence>() : QList<QKeySequence>{keys}));
    else
        action->setShortcut(keys);
}

int QWorkspaceMenu::runDialog(QDialog& dialog) {
    return m_dialogRunner ? m_dialogRunner(dialog) : dialog.exec();
}

QString QWorkspaceMenu::shortcutKeyText(const QAction* action) {
    if (!action)
        return QString();
    // A stored text wins even if it is empty, since only validity is tested. Without one, the text
    // shown at the moment serves as the key.
    const QVariant own = action->property(kShortcutKeyProperty);
    if (own.isValid())
        return own.toString();
    return action->text();
}

void QWorkspaceMenu::setShortcutKeyText(QAction* action, const QString& text) {
    if (action)
        action->setProperty(kShortcutKeyProperty, text);
}

QKeySequence QWorkspaceMenu::nativeKeys(const QString& text) {
    return QKeySequence::fromString(text, QKeySequence::NativeText);
}

QList<QKeySequence> QWorkspaceMenu::standardKeys(QKeySequence::StandardKey key) {
    // The platform's bindings win whenever there are any. The table is a fallback that also covers
    // Quit with Ctrl+Q, and a key found in neither gives an empty list.
    const QList<QKeySequence> platform = QKeySequence::keyBindings(key);
    if (!platform.isEmpty())
        return platform;
    static const std::pair<QKeySequence::StandardKey, QKeyCombination> kLinux[] = {
        {QKeySequence::Open, Qt::CTRL | Qt::Key_O},  {QKeySequence::Save, Qt::CTRL | Qt::Key_S},
        {QKeySequence::SaveAs, Qt::CTRL | Qt::SHIFT | Qt::Key_S},
        {QKeySequence::Undo, Qt::CTRL | Qt::Key_Z},  {QKeySequence::Cut, Qt::CTRL | Qt::Key_X},
        {QKeySequence::Copy, Qt::CTRL | Qt::Key_C},  {QKeySequence::Paste, Qt::CTRL | Qt::Key_V},
        {QKeySequence::Quit, Qt::CTRL | Qt::Key_Q},
    };
    for (const auto& [standard, keys] : kLinux)
        if (standard == key)
            return {QKeySequence(keys)};
    return {};
}

void QWorkspaceMenu::recordUsage(const std::string& key, const std::string& name, const std::string& value) {
    cly::Countly::getInstance().RecordEvent(key, cly::Countly::Segmentation{{name, value}}, 1);
}
