#pragma once
// The keyboard shortcut editor of the preferences: one tab per menu of the
// menu bar with a tree of its commands, where a double click records a new
// key sequence for a command. New sequences stay pending in the editor until
// applyChanges stores each under "UI/KeyboardShortcuts/" and gives it to its
// command, the keys and the road the menu bar reads back at start.

#include <QKeySequence>
#include <QString>
#include <QWidget>

#include <map>
#include <vector>

class QAction;
class QMenu;
class QSettings;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;

class QShortcutEditorWidget : public QWidget {
    Q_OBJECT
public:
    // Null menus are skipped everywhere. The labels name the tabs and the
    // settings groups only when there is one per menu; otherwise the menus'
    // titles do.
    QShortcutEditorWidget(const std::vector<QMenu*>& menus, const std::vector<QString>& labels, QWidget* parent);
    ~QShortcutEditorWidget() override = default;

    void populateUI();

    // The other command that already answers keys, pending edits taken
    // before current shortcuts; null when none. Every command of the menus
    // counts, disabled ones and those the trees leave out too: two live
    // actions on one sequence are ambiguous and neither fires.
    QAction* isShortcutDuplicate(const QKeySequence& keys, const QAction* edited) const;
    QAction* isShortcutDuplicate(const QKeySequence& keys, const QAction* edited, const QMenu* menu) const;

    // The first-column texts from the top row down to item, joined by "/".
    static QString actionPath(const QTreeWidgetItem* item);

    // Stores and assigns every pending edit; keys are written, never removed.
    void applyChanges();

    // The sequences the user has set in this editor; an empty one means no
    // shortcut.
    const std::map<QAction*, QKeySequence>& pendingEdits() const { return m_pending; }

    static constexpr int kActionRole = Qt::UserRole;

public slots:
    void editShortcut();

private:
    QString menuLabel(size_t index) const;
    void addRows(QTreeWidget* tree, QTreeWidgetItem* parent, const QMenu* menu, const QStringList& excluded);
    void storeMenu(QSettings& settings, const QMenu* menu, const QString& prefix);
    // The sequence a command answers now, in this editor: its pending edit
    // or else its own shortcuts (kept even while it yields them).
    QList<QKeySequence> effectiveKeys(const QAction* action) const;

    std::vector<QMenu*> m_menus;
    std::vector<QString> m_labels;
    QTabWidget* m_tabs = nullptr;
    std::map<QAction*, QKeySequence> m_pending;
};
