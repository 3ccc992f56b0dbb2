#pragma once
// The modal editor of the workspace layout list: order, labels, the primary
// layout, copies and removals stay in the dialog until OK; restoring the
// defaults, export and import act at once. A workspace settings file (".zqw")
// is an INI file holding one group, named after the workspace's id, with the
// keys of that workspace's "UI/" group.

#include <QDialog>
#include <QString>

#include <map>
#include <memory>
#include <vector>

class QSettings;
class Ui_WorkspaceManagerDialog;

class QWorkspaceManagerDialog : public QDialog {
    Q_OBJECT
public:
    // The folder last used for export and import (a top-level key).
    static constexpr const char* kFolderKey = "FileDialogPaths/workspaceManagerDialog";

    explicit QWorkspaceManagerDialog(QWidget* parent);
    ~QWorkspaceManagerDialog() override;

    // Refills the list from the application object, dropping every edit
    // not yet applied.
    void populateList();
    // Writes the list back to the application object and copies the
    // settings groups of the pending duplicates.
    void applyChanges();
    void accept() override;

    // Copies every key under source, at any depth, to the same relative key
    // under destination; keys only the destination has stay.
    static void duplicateSettingsGroup(QSettings& settings, const QString& source, const QString& destination);
    // Copy the group open in source into the group open in destination.
    static void exportGroup(QSettings& source, QSettings& destination);
    static void importGroup(QSettings& source, QSettings& destination);

    // New id to the id it was copied from.
    const std::map<QString, QString>& pendingCopies() const { return m_pendingCopies; }

public slots:
    void setResetToolButton();
    void setsSetPrimaryToolButton();
    void setRemoveToolButton();
    void setDuplicateToolButton();
    void setRestoreDefaultsToolButton();
    void setExportToolButton();
    void setImportToolButton();
    void setHelpRequested();

private:
    std::unique_ptr<Ui_WorkspaceManagerDialog> m_ui;
    std::map<QString, QString> m_pendingCopies;
    // Gathered by Remove; the settings of removed layouts are kept.
    std::vector<QString> m_removedIds;
};
