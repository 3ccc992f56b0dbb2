/*
 * Shows the asset libraries of the open project in a tree and edits that list directly, with no
 * undo command involved. The tree is only a view: each row carries its library's id in the user
 * data of column 0, and the handlers use that id to find the library in the project again. After a
 * change the tree is rebuilt with updateUI(true), which deletes the rows, so a row pointer must
 * not be used past that call. A mere change of the current row refreshes the buttons alone.
 */
#include "UI/Dialogs/QManageAssetDirectoriesDialog.h"
#include "ui_QManageAssetDirectoriesDialog.h"

#include "App/App/FileAccessUtils.h"
#include "Base/FileSystem.h"
#include "Core/AssetsDirectory.h"
#include "Core/Guid.h"
#include "Core/Panel.h"
#include "Core/Project.h"
#include "Core/Stage.h"
#include "Core/StageEntryModel.h"
#include "UI/CurrentApplication.h"
#include "UI/Dialogs/DialogPictures.h"
#include "UI/Palettes/PaletteIcons.h"
#include "UI/QCustomApplication.h"
#include "UI/QtUtils.h"
#include "UI/Workspaces/QWorkspaceWidget.h"

#include <QDesktopServices>
#include <QInputDialog>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QSettings>
#include <QUrl>

#include <chrono>
#include <map>

namespace {

// Runs a modal dialog of this window through the workspace, so that the
// workspace's dialog runner can answer it.
int runModal(QDialog& dialog) {
    QWorkspaceWidget* w = currentWorkspace();
    return w ? w->runDialog(dialog) : dialog.exec();
}

// A one-line text question of the manager; false when cancelled.
bool askText(QWidget* manager, const QString& title, const QString& label, QString& text) {
    QInputDialog dialog(manager);
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setTextEchoMode(QLineEdit::Normal);
    dialog.setWindowTitle(title);
    dialog.setLabelText(label);
    // The text argument serves both ways: it fills the field and receives the answer. On cancel it
    // stays as it was, and an accepted answer may still be empty, which the callers check.
    dialog.setTextValue(text);
    if (runModal(dialog) != QDialog::Accepted)
        return false;
    text = dialog.textValue();
    return true;
}

// False covers three cases alike: no file access object, a picker that reports failure, and an
// empty result. The chosen path should be read only after true.
bool chooseFolder(const std::string& start, std::string& chosen) {
    FileAccessUtils* access = g_customApplication ? g_customApplication->fileAccess() : nullptr;
    return access &&
           access->openFolder(start, chosen,
                              QManageAssetDirectoriesDialog::tr("Select Asset Library Directory").toStdString(),
                              true) &&
           !chosen.empty();
}

// The library is looked up by id on each use, because a row can outlast changes to the project's
// list. Null entries are skipped. The returned shared pointer keeps the library alive while a
// caller's modal dialog is open, even if the list changes meanwhile.
std::shared_ptr<AssetsDirectory> libraryOf(Project& project, const QString& id) {
    for (const auto& library : project.externalAssetsFilePaths()) {
        if (library && toQ(library->uuid) == id)
            return library;
    }
    return nullptr;
}

QString idOf(const QTreeWidgetItem* item) { return item ? item->data(0, Qt::UserRole).toString() : QString(); }

QPixmap stateSquare(const QColor& colour) {
    QPixmap square(16, 16);
    square.fill(colour);
    return square;
}

} // namespace

// Existence is checked first, so an absent folder is reported as not found and never as lacking
// permission. Without a file access object the permission question is not asked, and an existing
// folder counts as LibraryExists.
QManageAssetDirectoriesDialog::LibraryState QManageAssetDirectoriesDialog::libraryState(const std::string& folder) {
    if (!G3D::FileSystem::exists(folder))
        return LibraryNotFound;
    FileAccessUtils* access = g_customApplication ? g_customApplication->fileAccess() : nullptr;
    if (access && !access->isAllowedFileOrFolder(folder, true))
        return LibraryPermissionRequired;
    return LibraryExists;
}

// The not-found case leaves the switch and shares the final return, which also gives red for a
// value outside the enum, so there is a colour for any input.
QColor QManageAssetDirectoriesDialog::stateColor(LibraryState state) {
    switch (state) {
    case LibraryExists:
        return QColor(123, 255, 111);
    case LibraryPermissionRequired:
        return QColor(255, 177, 51);
    case LibraryNotFound:
        break;
    }
    return QColor(253, 106, 99);
}

QManageAssetDirectoriesDialog::QManageAssetDirectoriesDialog(QWidget* parent)
    : QDialog(parent), m_ui(std::make_unique<Ui_manageAssetDirectoriesDialog>()) {
    m_ui->setupUi(this);
    m_ui->treeWidget->setColumnWidth(0, 250);
    m_ui->treeWidget->sortByColumn(0, Qt::AscendingOrder);

    const float ratio = QCustomApplication::devicePixelRatio(this);
    DialogPictures::setHeaderPicture(m_ui->label_2, ratio);
    const std::pair<QAbstractButton*, const char*> icons[] = {
        {m_ui->editLabelToolButton, ":/PaletteIcons/PaletteIconRenameDark"},
        {m_ui->editPathToolButton, ":/WorkspaceIcons/workspaceFolderDark"},
        {m_ui->mergeToolButton, ":/PaletteIcons/paletteMergeLayerDark"},
        {m_ui->removeToolButton, ":/PaletteIcons/PaletteIconMinusDark"},
        {m_ui->addToolButton, ":/PaletteIcons/PaletteIconAddDark"},
    };
    for (const auto& [button, icon] : icons)
        PaletteIcons::setIcon(button, this, icon);

    // The first fill comes before the connections below, so building the list calls none of the
    // slots connected there.
    updateUI(true);

    connect(m_ui->editLabelToolButton, &QToolButton::released, this,
            &QManageAssetDirectoriesDialog::setEditLabelToolButton);
    connect(m_ui->editPathToolButton, &QToolButton::released, this,
            &QManageAssetDirectoriesDialog::setEditPathToolButton);
    connect(m_ui->mergeToolButton, &QToolButton::released, this, &QManageAssetDirectoriesDialog::setMergeToolButton);
    connect(m_ui->removeToolButton, &QToolButton::released, this, &QManageAssetDirectoriesDialog::setRemoveToolButton);
    connect(m_ui->addToolButton, &QToolButton::released, this, &QManageAssetDirectoriesDialog::setAddToolButton);
    connect(m_ui->treeWidget, &QTreeWidget::currentItemChanged, this,
            &QManageAssetDirectoriesDialog::setCurrentItemChanged);
    connect(m_ui->treeWidget, &QTreeWidget::itemDoubleClicked, this,
            &QManageAssetDirectoriesDialog::setItemDoubleClicked);
    connect(m_ui->buttonBox, &QDialogButtonBox::helpRequested, this, &QManageAssetDirectoriesDialog::setHelpRequested);
}

QManageAssetDirectoriesDialog::~QManageAssetDirectoriesDialog() = default;

// With rebuild the tree is filled afresh and the folder states are checked again; without it only
// the buttons are updated. Clearing the tree also drops the current row, so the buttons that need
// one are disabled until a row becomes current again.
void QManageAssetDirectoriesDialog::updateUI(bool rebuild) {
    QTreeWidget* tree = m_ui->treeWidget;
    if (rebuild) {
        tree->clear();
        if (Project* project = openProject()) {
            const QIcon libraryIcon = PaletteIcons::icon(this, QStringLiteral(":/AssetIcons/assetLibraryIcon"));
            for (const auto& library : project->externalAssetsFilePathsConst()) {
                if (!library)
                    continue;
                const LibraryState state = libraryState(library->path);
                auto* item = new QTreeWidgetItem(tree);
                item->setIcon(0, libraryIcon);
                item->setText(0, toQ(library->label));
                item->setData(0, Qt::UserRole, toQ(library->uuid));
                item->setIcon(1, QIcon(stateSquare(stateColor(state))));
                item->setText(1, toQ(library->path));
                if (state != LibraryExists)
                    item->setForeground(1, stateColor(state));
                item->setFlags(item->flags() & ~Qt::ItemIsEditable);
            }
        }
    }
    const bool current = tree->topLevelItemCount() > 0 && tree->currentItem();
    m_ui->editLabelToolButton->setEnabled(current);
    m_ui->editPathToolButton->setEnabled(current);
    m_ui->removeToolButton->setEnabled(current);
    m_ui->mergeToolButton->setEnabled(current && tree->topLevelItemCount() > 1);
    m_ui->addToolButton->setEnabled(true);
}

// The project's list and the folders on disk can change while the dialog is hidden, so both are
// read again at each show.
void QManageAssetDirectoriesDialog::showEvent(QShowEvent* event) {
    updateUI(true);
    QDialog::showEvent(event);
}

// No rebuild here: it would clear the tree in the middle of its own change of current row and lose
// the row just chosen.
void QManageAssetDirectoriesDialog::setCurrentItemChanged() { updateUI(false); }

void QManageAssetDirectoriesDialog::setEditLabelToolButton() {
    Project* project = openProject();
    QTreeWidgetItem* item = m_ui->treeWidget->currentItem();
    if (!project || !item)
        return;
    if (std::shared_ptr<AssetsDirectory> library = libraryOf(*project, idOf(item))) {
        QString label = toQ(library->label);
        if (askText(this, tr("Asset Library Label:"), tr("New Asset Library Label: "), label) && !label.isEmpty())
            library->label = label.toStdString();
    }
    updateUI(true);
}

void QManageAssetDirectoriesDialog::setEditPathToolButton() { updateItemPath(m_ui->treeWidget->currentItem()); }

// Shared by the path button and a double-click outside the label column. Only the path changes;
// the id stays, so models that refer to the library by id need no update.
void QManageAssetDirectoriesDialog::updateItemPath(QTreeWidgetItem* item) {
    Project* project = openProject();
    if (!project || !item)
        return;
    if (std::shared_ptr<AssetsDirectory> library = libraryOf(*project, idOf(item))) {
        std::string chosen;
        if (chooseFolder(library->path, chosen))
            library->path = chosen;
    }
    updateUI(true);
}

void QManageAssetDirectoriesDialog::setItemDoubleClicked(QTreeWidgetItem* item, int column) {
    if (!item)
        return;
    if (column == 0) {
        // The tree's own double-click editing opens the label in place.
        item->setFlags(item->flags() | Qt::ItemIsEditable);
        return;
    }
    // The editable flag belongs to the whole row. A row made editable by an earlier double-click
    // on its label would also open its path cell for typing, so the flag is cleared before the
    // folder picker takes over.
    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    updateItemPath(item);
}

void QManageAssetDirectoriesDialog::setMergeToolButton() {
    Project* project = openProject();
    QTreeWidgetItem* item = m_ui->treeWidget->currentItem();
    if (!project || !item)
        return;
    const QString merged = idOf(item);
    if (!libraryOf(*project, merged)) {
        updateUI(true);
        return;
    }
    QStringList labels;
    // Of two libraries sharing a label, the later one is the destination.
    std::map<QString, std::string> idByLabel;
    for (const auto& library : project->externalAssetsFilePaths()) {
        if (!library || toQ(library->uuid) == merged)
            continue;
        labels.push_back(toQ(library->label));
        idByLabel[toQ(library->label)] = library->uuid;
    }
    QInputDialog dialog(this);
    dialog.setWindowTitle(tr("Merge Asset Library into:"));
    dialog.setLabelText(tr("Destination Asset Library:"));
    dialog.setComboBoxItems(labels);
    dialog.setComboBoxEditable(false);
    if (!labels.isEmpty())
        dialog.setTextValue(labels.first());
    // The label has to lead back to an id before operator[] is used below, since that would
    // otherwise insert an empty id and make it the destination.
    if (runModal(dialog) != QDialog::Accepted || dialog.textValue().isEmpty() ||
        !idByLabel.count(dialog.textValue())) {
        updateUI(true);
        return;
    }
    const std::string destination = idByLabel[dialog.textValue()];
    const std::string from = merged.toStdString();
    // References are moved while both libraries are still in the list, and the source is erased
    // afterwards. When A is merged into B, a model entry that holds A's id is given B's, and its
    // panel is marked as changed; panels without such an entry keep their saved state.
    for (const std::shared_ptr<Panel>& panel : project->panels()) {
        Stage* stage = panel ? panel->stage(true) : nullptr;
        if (!stage)
            continue;
        for (auto& entry : stage->stageEntries()) {
            auto model = std::dynamic_pointer_cast<StageEntryModel>(entry.second);
            if (model && model->referenceLibrary == from) {
                model->referenceLibrary = destination;
                panel->setChangedSinceSave(true);
            }
        }
    }
    auto& libraries = project->externalAssetsFilePaths();
    for (auto it = libraries.begin(); it != libraries.end(); ++it) {
        if (*it && (*it)->uuid == from) {
            // Erasing invalidates the iterator, so the loop has to end at once. This takes ids to
            // be unique within the project.
            libraries.erase(it);
            break;
        }
    }
    updateUI(true);
}

void QManageAssetDirectoriesDialog::setRemoveToolButton() {
    Project* project = openProject();
    QTreeWidgetItem* item = m_ui->treeWidget->currentItem();
    if (!project || !item)
        return;
    const QString name = g_customApplication->appName();
    QMessageBox box(QMessageBox::Warning, name + tr(": Remove Asset Library"),
                    tr("Removing Asset Libraries is not undoable."), QMessageBox::Ok | QMessageBox::Cancel);
    box.setInformativeText(tr("Do you wish to continue?"));
    box.setDefaultButton(QMessageBox::Ok);
    QWorkspaceWidget* w = currentWorkspace();
    QAbstractButton* clicked = nullptr;
    if (w) {
        clicked = w->runMessageBox(box);
    } else {
        box.exec();
        clicked = box.clickedButton();
    }
    // Anything but OK means no removal; a null pointer, when no button was clicked, fails this
    // comparison too.
    if (clicked != box.button(QMessageBox::Ok))
        return;
    // References that carry the id are left as they are: they stop resolving.
    const std::string removed = idOf(item).toStdString();
    auto& libraries = project->externalAssetsFilePaths();
    for (auto it = libraries.begin(); it != libraries.end(); ++it) {
        if (*it && (*it)->uuid == removed) {
            libraries.erase(it);
            break;
        }
    }
    updateUI(true);
}

void QManageAssetDirectoriesDialog::setAddToolButton() {
    const QString documents = g_customApplication ? g_customApplication->defaultDocumentFilePath() : QString();
    const std::string start = QSettings().value(kAddFolderKey, documents).toString().toStdString();
    std::string chosen;
    if (!chooseFolder(start, chosen))
        chosen.clear();
    QSettings().setValue(kAddFolderKey, toQ(chosen));
    Project* project = openProject();
    if (project && !chosen.empty()) {
        // The folder's base name is offered as the label. The user can change it, but clearing it
        // or cancelling adds no library.
        QString label = toQ(G3D::FilePath::base(chosen));
        if (askText(this, tr("New Asset Library:"), tr("New Asset Library Label: "), label) && !label.isEmpty()) {
            auto library = std::make_shared<AssetsDirectory>();
            // The fresh id, not the label or the path, identifies the library from now on, so both
            // of those can be edited later without breaking references.
            library->uuid = Guid::createBraced();
            library->label = label.toStdString();
            library->path = chosen;
            // The clock is read once, in whole seconds since its epoch, so that a new library
            // starts with equal added and changed times.
            const int64_t now = std::chrono::duration_cast<std::chrono::seconds>(
                                    std::chrono::system_clock::now().time_since_epoch())
                                    .count();
            library->addedTime = now;
            library->changedTime = now;
            project->externalAssetsFilePaths().push_back(library);
        }
    }
    updateUI(true);
}

void QManageAssetDirectoriesDialog::setHelpRequested() {
    QDesktopServices::openUrl(
        QUrl(QLatin1String(QtUtils::documentationBaseAddress) + QStringLiteral("Asset_Library_Manager")));
}
