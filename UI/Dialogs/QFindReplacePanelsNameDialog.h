#pragma once
// The modeless tool window that finds panels by name and replaces text in
// panel names. Finding changes the current panel and the selection, as an
// undo step (Find Next folds into the newest step when that one already is a
// selection change); replacing renames panels as one undo step that also
// selects them. One window per run, hidden rather than destroyed when
// closed; its fields live as long as the run, its place and size are kept per
// workspace layout.

#include "UI/Dialogs/ToolWindowSettings.h"

#include <QString>

#include <memory>
#include <string>
#include <vector>

class Project;
class QProjectPanelManager;
class QWorkspaceWidget;
class Ui_FindReplacePanelsNameDialog;

class QFindReplacePanelsNameDialog : public QToolWindowDialog {
    Q_OBJECT
public:
    static constexpr const char* kSettingsName = "FindReplacePanelsNameDialog";
    // From this many renamed panels on, the confirmation moves the list into
    // its detailed text.
    static constexpr size_t kListedInDetails = 20;

    explicit QFindReplacePanelsNameDialog(QWidget* parent);
    ~QFindReplacePanelsNameDialog() override;

    // Nothing here depends on the project: the fields keep their text.
    void updateUI() {}

    // Find: with wildcards the whole name must match the pattern ("*", "?"
    // and bracketed sets), otherwise the name must contain the text.
    static bool findMatches(const QString& name, const QString& find, bool wildcards, Qt::CaseSensitivity cs);

    // One planned renaming, and the confirmation's texts for a plan: the
    // list of "old" to "new" lines and the count line.
    struct Renaming {
        std::string uuid;
        std::string oldName;
        std::string newName;
    };
    static QString renamingList(const std::vector<Renaming>& renamings);
    static QString renamingCount(const std::vector<Renaming>& renamings);

public slots:
    void setFindAllPushButton();
    void setFindNextPushButton();
    void setReplacePushButton();
    void setReplaceAllPushButton();
    void setReplaceFindPushButton();

private:
    // The open project when a search can run (two panels or more, a text to
    // find, a current panel), with the workspace; null otherwise.
    Project* searchableProject(QWorkspaceWidget*& workspace) const;
    // The open project when a replacement can run (two panels or more, a
    // text to find and one to put in), with the workspace and the panel
    // manager; null otherwise.
    Project* replaceableProject(QWorkspaceWidget*& workspace, QProjectPanelManager*& manager) const;
    Qt::CaseSensitivity caseSensitivity() const;
    bool findMatches(const std::string& name) const;
    // Replace In Selected (selectedOnly) and Replace All.
    void replace(bool selectedOnly);
    // False when the user did not confirm with OK.
    bool confirm(const std::vector<Renaming>& renamings);

    std::unique_ptr<Ui_FindReplacePanelsNameDialog> m_ui;
};
