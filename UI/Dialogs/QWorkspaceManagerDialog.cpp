/*
 * Edits the list of workspace layouts and moves their settings between the application's store and
 * files. The list widget is the working copy: row order is the layout order, the item text is the
 * label, the user role holds the id and a bold font marks the primary layout. populateList builds
 * the rows from the application object and applyChanges reads them back, so a new row property has
 * to be handled in both. Duplicates get their id at once, but their settings are copied only when
 * the changes are applied. Export and import apply the pending edits as part of their work.
 */
#include "UI/Dialogs/QWorkspaceManagerDialog.h"
#include "ui_QWorkspaceManagerDialog.h"

#include "App/App/FileAccessUtils.h"
#include "Base/FileSystem.h"
#include "Core/Guid.h"
#include "UI/CurrentApplication.h"
#include "UI/Dialogs/DialogPictures.h"
#include "UI/Palettes/PaletteIcons.h"
#include "UI/QCustomApplication.h"
#include "UI/QtUtils.h"
#include "UI/WorkspaceLayoutSettings.h"
#include "UI/Workspaces/QWorkspaceWidget.h"

#include <QDesktopServices>
#include <QInputDialog>
#include <QListWidgetItem>
#include <QPushButton>
#include <QSettings>
#include <QUrl>

namespace {

// Bold and normal must stay on either side of kPrimaryWeight (400 < 500 < 700), because
// applyChanges recognises the primary layout by its font weight alone.
constexpr int kBold = 700;
constexpr int kNormal = 400;
// The weight above which a listed layout counts as the primary one.
constexpr int kPrimaryWeight = 500;

const char* const kExtension = "zqw";
const char* const kTypeName = "Workspace Settings";

void setWeight(QListWidgetItem* item, int weight) {
    QFont font = item->font();
    font.setWeight(QFont::Weight(weight));
    item->setFont(font);
}

QString newId() {
    std::string id;
    Guid::create(id, false);
    return toQ(id);
}

// Falls back to the application's document folder until a folder has been stored, and to an empty
// string when there is no application object.
QString rememberedFolder() {
    const QString documents = g_customApplication ? g_customApplication->defaultDocumentFilePath() : QString();
    return QSettings().value(QWorkspaceManagerDialog::kFolderKey, documents).toString();
}

void rememberFolderOf(const std::string& file) {
    QSettings().setValue(QWorkspaceManagerDialog::kFolderKey, toQ(G3D::FilePath::parent(file)));
}

// Every key of the open group, nested ones included, copied by its path: the
// keys come as one flat list, so a deeply nested file costs no recursion.
void copyOpenGroup(QSettings& source, QSettings& destination) {
    for (const QString& key : source.allKeys())
        destination.setValue(key, source.value(key));
}

} // namespace

QWorkspaceManagerDialog::QWorkspaceManagerDialog(QWidget* parent)
    : QDialog(parent), m_ui(std::make_unique<Ui_WorkspaceManagerDialog>()) {
    m_ui->setupUi(this);
    const QString name = g_customApplication ? g_customApplication->appName() : QStringLiteral("Quarvel");
    setWindowTitle(name + tr(": Workspace Manager"));
    // Dragging a row moves it rather than copying it, so an id keeps a single row; the new order
    // is picked up when applyChanges walks the rows.
    m_ui->listWidget->setDragDropMode(QAbstractItemView::DragDrop);
    m_ui->listWidget->setDefaultDropAction(Qt::MoveAction);
    m_ui->listWidget->setDragEnabled(true);
    populateList();

    const float ratio = QCustomApplication::devicePixelRatio(this);
    DialogPictures::setHeaderPicture(m_ui->label_2, ratio);
    const std::pair<QAbstractButton*, const char*> icons[] = {
        {m_ui->resetToolButton, ":/PaletteIcons/paletteReset"},
        {m_ui->restoreDefaultsToolButton, ":/PaletteIcons/paletteReset"},
        {m_ui->setPrimaryToolButton, ":/PaletteIcons/centrePointIcon"},
        {m_ui->removeToolButton, ":/PaletteIcons/PaletteIconMinusDark"},
        {m_ui->duplicateToolButton, ":/PaletteIcons/PaletteIconDuplicateDark"},
        {m_ui->exportToolButton, ":/PaletteIcons/PaletteIconExportSmall"},
        {m_ui->importToolButton, ":/PaletteIcons/PaletteIconImportSmall"},
    };
    for (const auto& [button, icon] : icons)
        PaletteIcons::setIcon(button, this, icon);

    connect(m_ui->resetToolButton, &QToolButton::clicked, this, &QWorkspaceManagerDialog::setResetToolButton);
    connect(m_ui->setPrimaryToolButton, &QToolButton::clicked, this,
            &QWorkspaceManagerDialog::setsSetPrimaryToolButton);
    connect(m_ui->removeToolButton, &QToolButton::clicked, this, &QWorkspaceManagerDialog::setRemoveToolButton);
    connect(m_ui->duplicateToolButton, &QToolButton::clicked, this, &QWorkspaceManagerDialog::setDuplicateToolButton);
    connect(m_ui->restoreDefaultsToolButton, &QToolButton::clicked, this,
            &QWorkspaceManagerDialog::setRestoreDefaultsToolButton);
    connect(m_ui->exportToolButton, &QToolButton::clicked, this, &QWorkspaceManagerDialog::setExportToolButton);
    connect(m_ui->importToolButton, &QToolButton::clicked, this, &QWorkspaceManagerDialog::setImportToolButton);
    connect(m_ui->buttonBox, &QDialogButtonBox::helpRequested, this, &QWorkspaceManagerDialog::setHelpRequested);
}

// Needs the complete form type included above, which the header only declares.
QWorkspaceManagerDialog::~QWorkspaceManagerDialog() = default;

void QWorkspaceManagerDialog::populateList() {
    // Both collections describe edits to the rows about to be discarded, so they are emptied
    // together with the list.
    m_pendingCopies.clear();
    m_removedIds.clear();
    m_ui->listWidget->clear();
    if (!g_customApplication)
        return;
    const auto& labels = g_customApplication->workspaceUILabels();
    for (const std::string& id : g_customApplication->workspaceUIs()) {
        const auto label = labels.find(id);
        // An id without a label gets no row.
        if (label == labels.end())
            continue;
        auto* item = new QListWidgetItem(toQ(label->second), m_ui->listWidget);
        // The id travels with the item, so a layout is still recognised after its text is edited
        // or its row is moved.
        item->setData(Qt::UserRole, toQ(id));
        item->setFlags(item->flags() | Qt::ItemIsEditable);
        setWeight(item, id == g_customApplication->primaryWorkspaceUI() ? kBold : kNormal);
    }
}

// Rows are gathered first and written afterwards. For rows A, B (bold) and C the application gets
// the ids in that order, three labels and B as primary. Nothing is refilled here, so list items
// stay valid for the caller.
void QWorkspaceManagerDialog::applyChanges() {
    if (!g_customApplication)
        return;
    std::deque<std::string> ids;
    std::map<std::string, std::string> labels;
    std::string primary;
    for (int row = 0; row < m_ui->listWidget->count(); ++row) {
        const QListWidgetItem* item = m_ui->listWidget->item(row);
        const std::string id = item->data(Qt::UserRole).toString().toStdString();
        ids.push_back(id);
        labels[id] = item->text().toStdString();
        if (item->font().weight() > kPrimaryWeight)
            primary = id;
    }
    g_customApplication->setWorkspaceUIs(ids);
    g_customApplication->setWorkspaceUILabels(labels);
    QSettings settings;
    // A duplicate has had only an id and a row so far; this gives it the settings of the layout it
    // was made from.
    for (const auto& [copy, source] : m_pendingCopies)
        duplicateSettingsGroup(settings, QStringLiteral("UI/") + source, QStringLiteral("UI/") + copy);
    // With no bold row, for instance after the primary one was removed, the stored primary id is
    // left as it is.
    if (!primary.empty())
        g_customApplication->setPrimaryWorkspaceUI(primary);
    // The layout on screen is not reloaded: only the stored current id moves
    // off a layout that is gone.
    if (!labels.count(g_customApplication->currentWorkspaceUI())) {
        // The primary layout is preferred. Otherwise the map's first key is taken, which is the
        // lowest id in sort order and not necessarily the top row.
        if (!primary.empty())
            g_customApplication->setCurrentWorkspaceUI(primary);
        else if (!labels.empty())
            g_customApplication->setCurrentWorkspaceUI(labels.begin()->first);
    }
    settings.sync();
}

// The changes are written before the dialog closes with an accepted result.
void QWorkspaceManagerDialog::accept() {
    applyChanges();
    QDialog::accept();
}

// Copying "UI/a" to "UI/b" turns the key "UI/a/dock/width" into "UI/b/dock/width".
void QWorkspaceManagerDialog::duplicateSettingsGroup(QSettings& settings, const QString& source,
                                                     const QString& destination) {
    settings.beginGroup(source);
    const QStringList keys = settings.allKeys();
    // One QSettings object has one open group at a time, so the values are collected while the
    // source group is open and written by full path after it is closed. Writing inside the loop
    // would put the new keys under the source group.
    std::vector<std::pair<QString, QVariant>> values;
    values.reserve(size_t(keys.size()));
    for (const QString& key : keys)
        values.emplace_back(key, settings.value(key));
    settings.endGroup();
    for (const auto& [key, value] : values)
        settings.setValue(destination + QLatin1Char('/') + key, value);
}

void QWorkspaceManagerDialog::exportGroup(QSettings& source, QSettings& destination) {
    copyOpenGroup(source, destination);
}

void QWorkspaceManagerDialog::importGroup(QSettings& source, QSettings& destination) {
    copyOpenGroup(source, destination);
}

// Rebuilding from the application object is the whole reset, since unapplied edits exist only in
// this dialog.
void QWorkspaceManagerDialog::setResetToolButton() { populateList(); }

void QWorkspaceManagerDialog::setsSetPrimaryToolButton() {
    // All rows are set back first, so at most one is bold afterwards. Without a current row none
    // is.
    for (int row = 0; row < m_ui->listWidget->count(); ++row)
        setWeight(m_ui->listWidget->item(row), kNormal);
    if (QListWidgetItem* current = m_ui->listWidget->currentItem())
        setWeight(current, kBold);
}

void QWorkspaceManagerDialog::setRemoveToolButton() {
    QListWidgetItem* current = m_ui->listWidget->currentItem();
    // The last layout stays: the program needs one to start in.
    if (!current || m_ui->listWidget->count() <= 1)
        return;
    m_removedIds.push_back(current->data(Qt::UserRole).toString());
    // takeItem hands ownership of the item to the caller, so it has to be deleted here.
    delete m_ui->listWidget->takeItem(m_ui->listWidget->row(current));
}

void QWorkspaceManagerDialog::setDuplicateToolButton() {
    const QListWidgetItem* current = m_ui->listWidget->currentItem();
    if (!current)
        return;
    const QString id = newId();
    // Only the pair of ids is noted; cancelling the dialog therefore leaves no settings group
    // behind for this copy.
    m_pendingCopies[id] = current->data(Qt::UserRole).toString();
    // Passing the list as parent appends the row at the end, whichever row was duplicated.
    auto* copy = new QListWidgetItem(current->text() + tr(" Copy"), m_ui->listWidget);
    copy->setData(Qt::UserRole, id);
    copy->setFlags(copy->flags() & ~Qt::ItemIsEditable);
    setWeight(copy, kNormal);
}

void QWorkspaceManagerDialog::setRestoreDefaultsToolButton() {
    QWorkspaceWidget* workspace = g_customApplication ? g_customApplication->currentWorkSpaceWidget() : nullptr;
    if (!workspace)
        return;
    // The primary layout becomes the current one before the reset runs. This takes effect at once
    // and does not wait for OK.
    g_customApplication->setCurrentWorkspaceUI(g_customApplication->primaryWorkspaceUI());
    WorkspaceLayoutSettings::resetDefaultWorkspaceUI(*workspace);
    // The reload also drops edits that were not yet applied.
    populateList();
}

void QWorkspaceManagerDialog::setExportToolButton() {
    QWorkspaceWidget* workspace = g_customApplication ? g_customApplication->currentWorkSpaceWidget() : nullptr;
    const QListWidgetItem* current = m_ui->listWidget->currentItem();
    if (!workspace || !current)
        return;
    // Any answer other than 1 ends the export before a change is applied.
    if (workspace->showMsgBox(WorkspaceMsgBoxContinueCancel, tr("Export Workspace Settings:").toStdString(),
                              tr("Any workspaces changes will be applied.\n\nDo you wish to continue?").toStdString()) !=
        1)
        return;
    // Applying refills nothing, so the item still stands for its layout.
    const QString id = current->data(Qt::UserRole).toString();
    const QString label = current->text();
    // Applied before the file is written so that a fresh duplicate already has its settings group;
    // otherwise there would be nothing under its id to export. The changes stay applied even if
    // the file dialog is then cancelled.
    applyChanges();
    FileAccessUtils* access = g_customApplication->fileAccess();
    std::string chosen;
    // For a layout labelled Animation the suggested name is "Animation Workspace Settings.zqw" in
    // the remembered folder.
    const QString start = rememberedFolder() + QLatin1Char('/') + label + tr(" Workspace Settings.zqw");
    if (!access ||
        !access->saveFile(start.toStdString(), chosen, kExtension, tr(kTypeName).toStdString(),
                          tr("Export Workspace Settings:").toStdString()) ||
        chosen.empty())
        return;
    rememberFolderOf(chosen);
    QSettings settings;
    QSettings file(toQ(chosen), QSettings::IniFormat);
    // The prefix is dropped on the way out: the keys of "UI/<id>" land in the file's group "<id>".
    settings.beginGroup(QStringLiteral("UI/") + id);
    file.beginGroup(id);
    exportGroup(settings, file);
    file.endGroup();
    settings.endGroup();
    file.sync();
}

void QWorkspaceManagerDialog::setImportToolButton() {
    FileAccessUtils* access = g_customApplication ? g_customApplication->fileAccess() : nullptr;
    std::string chosen;
    // A non-null access object also proves that the application object exists, which the code
    // below relies on.
    if (!access ||
        !access->openFile(rememberedFolder().toStdString(), chosen, kExtension, tr(kTypeName).toStdString(),
                          tr("Import Workspace Settings:").toStdString()) ||
        chosen.empty())
        return;
    rememberFolderOf(chosen);

    QInputDialog prompt(this, Qt::Sheet);
    prompt.setWindowModality(Qt::WindowModal);
    prompt.setInputMode(QInputDialog::TextInput);
    prompt.setLabelText(tr("Set Imported Workspace Name: "));
    prompt.setTextValue(tr("Imported Workspace"));
    QWorkspaceWidget* workspace = g_customApplication->currentWorkSpaceWidget();
    // The workspace runs the prompt when there is one; otherwise the prompt runs its own modal
    // loop.
    if ((workspace ? workspace->runDialog(prompt) : prompt.exec()) != QDialog::Accepted)
        return;
    const QString name = prompt.textValue();
    // Cancelling or clearing the name ends the import before any layout setting is stored; only
    // the folder has been remembered.
    if (name.isEmpty())
        return;

    QSettings file(toQ(chosen), QSettings::IniFormat);
    const QStringList groups = file.childGroups();
    // A file without a top-level group holds no layout. If there are several groups, only the
    // first is imported.
    if (groups.isEmpty())
        return;
    // The id in the file is not reused, so importing the same file twice gives two separate
    // layouts and overwrites neither.
    const QString id = newId();
    QSettings settings;
    file.beginGroup(groups.first());
    settings.beginGroup(QStringLiteral("UI/") + id);
    importGroup(file, settings);
    settings.endGroup();
    file.endGroup();
    settings.sync();

    auto* item = new QListWidgetItem(name, m_ui->listWidget);
    item->setData(Qt::UserRole, id);
    setWeight(item, kNormal);
    // The order matters: populateList discards the rows, so the imported one must reach the
    // application object first. Other pending edits are applied along with it.
    applyChanges();
    populateList();
}

void QWorkspaceManagerDialog::setHelpRequested() {
    QDesktopServices::openUrl(
        QUrl(QLatin1String(QtUtils::documentationBaseAddress) + QStringLiteral("Workspace_Manager")));
}
