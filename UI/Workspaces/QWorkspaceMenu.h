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

#include <QAction>

#include <vector>

// One row of a menu's entry table, in menu order. An entry has its text and
// shortcut (both translated in the menu's context; no keys, no shortcut),
// the usage event it records when triggered (group and value under the
// menu's event key) before its slot runs, and the rule that enables it (the
// menu's own numbering; 0 for none). A submenu takes the rows up to its end
// row and may have a rule of its own.
template <class Menu>
struct QWorkspaceMenuRow {
    enum Kind { Entry, Separator, Submenu, SubmenuEnd };
    Kind kind = Entry;
    const char* text = nullptr;
    const char* keys = nullptr;
    const char* usageGroup = nullptr;
    const char* usageValue = nullptr;
    void (Menu::*slot)() = nullptr;
    int rule = 0;

    static constexpr QWorkspaceMenuRow entry(const char* text, const char* keys, const char* usageGroup,
                                             const char* usageValue, void (Menu::*slot)(), int rule = 0) {
        return {Entry, text, keys, usageGroup, usageValue, slot, rule};
    }
    static constexpr QWorkspaceMenuRow separator() { return {Separator}; }
    static constexpr QWorkspaceMenuRow submenu(const char* text, int rule = 0) {
        return {Submenu, text, nullptr, nullptr, nullptr, nullptr, rule};
    }
    static constexpr QWorkspaceMenuRow submenuEnd() { return {SubmenuEnd}; }
};

// A row of a choice that the menus list from a table: its text, shortcut,
// usage event value and the value chosen.
template <class Value>
struct QWorkspaceMenuChoiceRow {
    const char* text;
    const char* keys;
    const char* event;
    Value value;
};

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

protected:
    // An entry of menu (this menu or one of its submenus) with its shortcut
    // text (none when empty) and check mark, running slot when triggered.
    QAction* addEntry(QMenu* menu, const QString& text, const QString& keys, bool checkable,
                      std::function<void()> slot);

    // Builds the table into this menu, submenus nested. Each entry's action
    // and each submenu's menu action is handed with its row to placed, which
    // keeps what the menu's rules need.
    template <class Menu, class Placed>
    void addRows(Menu* self, const char* usageEvent, const std::vector<QWorkspaceMenuRow<Menu>>& rows, Placed placed) {
        using Row = QWorkspaceMenuRow<Menu>;
        std::vector<QMenu*> open{this};
        for (const Row& row : rows) {
            switch (row.kind) {
            case Row::Separator: open.back()->addSeparator(); break;
            case Row::Submenu: {
                QMenu* submenu = open.back()->addMenu(Menu::tr(row.text));
                placed(submenu->menuAction(), row);
                open.push_back(submenu);
                break;
            }
            case Row::SubmenuEnd: open.pop_back(); break;
            case Row::Entry: {
                QAction* action = addEntry(open.back(), Menu::tr(row.text), row.keys ? Menu::tr(row.keys) : QString(),
                                           false, [self, usageEvent, row] {
                                               recordUsage(usageEvent, row.usageGroup, row.usageValue);
                                               (self->*row.slot)();
                                           });
                placed(action, row);
                break;
            }
            }
        }
    }

private:
    // Guarded: the bar belongs to the window, which may outlive the workspace.
    QPointer<QWorkspaceWidget> m_workspace;
    bool m_usable = true;
    DialogRunner m_dialogRunner;
};
