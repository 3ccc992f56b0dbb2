#pragma once
// The base of every menu of the workspace's menu bar: the workspace it acts
// on, a usable flag (false while a tool context locks the menu), and the
// show/hide refresh protocol. A menu recomputes its entries when it opens and
// enables them all again when it closes, so that keyboard shortcuts fire
// while the menu is closed; every slot therefore tests the state it needs.

#include <QMenu>
#include <QPointer>
#include <QString>

#include <functional>
#include <map>
#include <string>

class QAction;
class QDialog;
#include "UI/Workspaces/QWorkspaceWidget.h"

class QWorkspaceMenu : public QMenu {
    Q_OBJECT
public:
    QWorkspaceMenu(const QString& title, QWidget* parent, QWorkspaceWidget* workspace);
    ~QWorkspaceMenu() override = default;

    void setUsable(bool usable);
    bool usable() const { return m_usable; }
    QWorkspaceWidget* workspace() const { return m_workspace; }

    // Sets the action's check mark, signals blocked, to whether the named
    // palette is visible; an unknown name leaves the action alone.
    void updatePaletteShowActionChecked(const QString& name, QAction* action);

    // The text an action's shortcut override is stored under. Menus that
    // retitle an action for the moment (Undo "label") keep its own text here,
    // so the override key never follows the shown text.
    static QString shortcutKeyText(const QAction* action);
    static void setShortcutKeyText(QAction* action, const QString& text);

    // A shortcut given as translatable text, parsed as native key text.
    static QKeySequence nativeKeys(const QString& text);
    // The bindings of a standard key, with the Linux binding where the
    // platform gives none (Save As has none outside the desktops that define
    // it): Open Ctrl+O, Save Ctrl+S, Save As Ctrl+Shift+S, Undo Ctrl+Z, Cut
    // Ctrl+X, Copy Ctrl+C, Paste Ctrl+V.
    static QList<QKeySequence> standardKeys(QKeySequence::StandardKey key);

    // Shows the named palette when it is hidden and hides it when it is
    // shown; an unknown name does nothing.
    void togglePaletteShow(const QString& name);

    // An entry whose operation this program does not have yet: shown, never
    // enabled, no slot.
    static QAction* addUnavailable(QMenu* menu, const QString& text, const QKeySequence& keys = QKeySequence());

    // Lets an action give its shortcut up while another menu's action owns
    // the same keys (two live actions on one key fire neither). The shortcut
    // is kept aside and comes back when the action stops yielding.
    static void setShortcutWithheld(QAction* action, bool withheld);
    static bool shortcutWithheld(const QAction* action);
    // The shortcut the action carries when it does not yield.
    static QList<QKeySequence> ownShortcuts(const QAction* action);
    static void setOwnShortcut(QAction* action, const QKeySequence& keys);

    // Runs a modal dialog of the menu; tests install a runner that fills
    // and answers it, so that no test waits on a modal loop. An empty
    // function restores exec().
    using DialogRunner = std::function<int(QDialog& dialog)>;
    void setDialogRunner(DialogRunner runner) { m_dialogRunner = std::move(runner); }
    int runDialog(QDialog& dialog);

    // Records the usage event of a menu entry: key (such as "MenuFile") and
    // one segmentation pair.
    static void recordUsage(const std::string& key, const std::string& name, const std::string& value);

public slots:
    virtual void updateMenuShow() {}
    virtual void updateMenuHide() {}

private:
    // Guarded: the bar belongs to the window, which may outlive the workspace.
    QPointer<QWorkspaceWidget> m_workspace;
    bool m_usable = true;
    DialogRunner m_dialogRunner;
};
