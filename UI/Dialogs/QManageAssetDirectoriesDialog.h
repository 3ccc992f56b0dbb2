#pragma once
// The manager of the open project's external asset libraries: lists them
// with whether their folder is there and granted, and adds, relabels,
// relocates, merges and removes them. Every action changes the project's
// list at once; there is nothing to confirm or cancel.

#include <QColor>
#include <QDialog>

#include <memory>
#include <string>

class QTreeWidgetItem;
class Ui_manageAssetDirectoriesDialog;

class QManageAssetDirectoriesDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr const char* kAddFolderKey = "UI/FileDialogPaths/addAssetDirectories";

    // What the dialog knows of a library's folder.
    enum LibraryState : int { LibraryExists = 0, LibraryPermissionRequired = 1, LibraryNotFound = 2 };
    static LibraryState libraryState(const std::string& folder);
    static QColor stateColor(LibraryState state);

    explicit QManageAssetDirectoriesDialog(QWidget* parent);
    ~QManageAssetDirectoriesDialog() override;

    // With rebuild the tree is filled again from the project; the buttons
    // are enabled by the current item either way.
    void updateUI(bool rebuild);
    // Asks for the library's new folder.
    void updateItemPath(QTreeWidgetItem* item);

public slots:
    void setEditLabelToolButton();
    void setEditPathToolButton();
    void setMergeToolButton();
    void setRemoveToolButton();
    void setAddToolButton();
    void setCurrentItemChanged();
    void setItemDoubleClicked(QTreeWidgetItem* item, int column);
    void setHelpRequested();

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::unique_ptr<Ui_manageAssetDirectoriesDialog> m_ui;
};
