/*
 * Shows the open project's removed panels as rows of a tree, and restores them, deletes their
 * files for good or points to them in the file manager. The project's waste bin holds the data; a
 * row carries only the record's id, and the actions look the record up again through it. A full
 * updateUI rebuilds the rows from the bin, while a change of selection only refreshes the buttons.
 * Deleting and rebuilding the list both ask first, then change the bin, save its restore file and
 * refresh the display.
 */
#include "UI/Palettes/QWasteBinPaletteWidget.h"

#include "Base/FileSystem.h"
#include "Core/Log.h"
#include "Core/PanelWasteBin.h"
#include "Core/Project.h"
#include "UI/CurrentApplication.h"
#include "UI/MacQtUtils.h"
#include "UI/Palettes/PaletteIcons.h"
#include "UI/Palettes/QWasteBinTreeWidget.h"
#include "UI/QCustomApplication.h"
#include "UI/QProjectPanelManager.h"
#include "UI/QtUtils.h"
#include "ui_QWasteBinPaletteWidget.h"

#include <QDateTime>
#include <QHeaderView>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>

#include <map>
#include <set>

namespace {

// Reads back the id that updateUI stores in the name column under Qt::UserRole. A null item gives
// an empty string, so a caller may pass the tree's current item without checking it.
std::string idOf(const QTreeWidgetItem* item)
{
    return item ? item->data(0, Qt::UserRole).toString().toStdString() : std::string();
}

std::shared_ptr<PanelWasteBin> openWasteBin()
{
    Project* project = openProject();
    return project ? project->panelWasteBin() : nullptr;
}

// The position of the record with the id in the bin's list, or -1.
int positionOf(const PanelWasteBin& bin, const std::string& id)
{
    // The position counts in the bin's own order, not in the tree's sorted order, and holds only
    // until the list changes. Null entries are passed over but still counted: with a null entry
    // first, the record after it is at 1.
    const auto& records = bin.wastePanels();
    for (size_t index = 0; index < records.size(); ++index)
        if (records[index] && records[index]->uuid == id)
            return int(index);
    return -1;
}

// Each error collected during deletion ends with one newline, so this count serves as the number
// of messages when choosing between a full list and a summary.
int lineBreaks(const std::string& text) { return int(std::count(text.begin(), text.end(), '\n')); }

// The order must match the header labels set in the constructor. The name column has to stay at 0,
// because idOf reads the id from column 0.
enum WasteBinColumn { WasteBinColumnName, WasteBinColumnTime, WasteBinColumnPath };

} // namespace

QWasteBinPaletteWidget::QWasteBinPaletteWidget(QWidget* parent) : QPaletteWidget(parent), m_ui(std::make_unique<Ui_WasteBinPaletteWidget>())
{
    m_ui->setupUi(this);
    m_ui->showInFinderToolButton->setText(QStringLiteral("Show in File Manager"));
    m_ui->showInFinderToolButton->setFixedWidth(m_ui->showInFinderToolButton->sizeHint().width());
    if (QCustomApplication::devicePixelRatio(this) > 1.0f) {
        PaletteIcons::setIcon(m_ui->restoreToolButton, this, QStringLiteral(":/WorkspaceIcons/workspaceUndo"));
        PaletteIcons::setIcon(m_ui->deleteToolButton, this, QStringLiteral(":/PaletteIcons/PaletteIconMinus"));
        PaletteIcons::setIcon(m_ui->moreToolButton, this, QStringLiteral(":/PaletteIcons/PaletteIconMore"));
        PaletteIcons::setIcon(m_ui->showInFinderToolButton, this, QStringLiteral(":/PaletteIcons/PaletteIconFinder"));
    }

    wasteTreeWidget = new QWasteBinTreeWidget(m_ui->widget, this);
    wasteTreeWidget->setObjectName(QStringLiteral("wasteTreeWidget"));
    m_ui->horizontalLayout_3->addWidget(wasteTreeWidget);
    wasteTreeWidget->setColumnCount(3);
    wasteTreeWidget->setHeaderLabels(
        {QStringLiteral("Panel Name"), QStringLiteral("Removed Time"), QStringLiteral("File Path")});
    wasteTreeWidget->setColumnWidth(WasteBinColumnName, 300);
    wasteTreeWidget->setColumnWidth(WasteBinColumnTime, 120);
    wasteTreeWidget->setColumnWidth(WasteBinColumnPath, 10);
    // With sorting on, a row's place in the tree says nothing about its record's place in the bin,
    // which is why rows are matched to records by id.
    wasteTreeWidget->setSortingEnabled(true);
    wasteTreeWidget->sortByColumn(WasteBinColumnName, Qt::AscendingOrder);
    wasteTreeWidget->setSelectionMode(QAbstractItemView::ExtendedSelection);
    wasteTreeWidget->setLineWidth(0);
    wasteTreeWidget->setStyleSheet(QStringLiteral(
        "QHeaderView::section { color: rgb(200, 200, 200); padding: 3px; padding-left: 8px; }"
        "QHeaderView::section:disabled { color: rgb(100, 100, 100); }"
        "QTreeWidget:disabled { background: rgb(70, 70, 70); }"
        "QTreeView::item, QTreeView::branch { border-bottom: 1px solid #444444; height: 16px; padding: 4px; }"
        "QTreeView::item:selected, QTreeView::branch:selected { background: rgb(150, 150, 150); }"
        "QTreeView::branch:has-children:closed { image: url(:/PaletteIcons/collapseSymbolTree); }"
        "QTreeView::branch:has-children:open { image: url(:/PaletteIcons/expandSymbolTree); }"
        "QScrollBar:vertical { width: 15px; }"));

    // The menu has no parent, and setMenu does not take ownership of it, so the destructor has to
    // delete it. Its actions belong to the menu and go with it.
    moreMenu = new QMenu();
    rebuildListAction = moreMenu->addAction(QStringLiteral("Rebuild List..."));
    moreMenu->addSeparator();
    showPathColumnAction = moreMenu->addAction(QStringLiteral("Show Panel Path Column"));
    showPathColumnAction->setCheckable(true);
    m_ui->moreToolButton->setMenu(moreMenu);

    initTooltips();

    connect(m_ui->restoreToolButton, &QToolButton::released, this, &QWasteBinPaletteWidget::setRestoreToolButton);
    connect(m_ui->deleteToolButton, &QToolButton::released, this, &QWasteBinPaletteWidget::setDeleteToolButton);
    connect(m_ui->emptyToolButton, &QToolButton::released, this, &QWasteBinPaletteWidget::setEmptyToolButton);
    connect(m_ui->showInFinderToolButton, &QToolButton::released, this,
            &QWasteBinPaletteWidget::setShowInFinderToolButton);
    connect(moreMenu, &QMenu::aboutToShow, this, &QWasteBinPaletteWidget::showMoreButtonMenu);
    connect(rebuildListAction, &QAction::triggered, this, &QWasteBinPaletteWidget::setRebuildListAction);
    connect(showPathColumnAction, &QAction::triggered, this, &QWasteBinPaletteWidget::setShowPathColumnAction);
    // Connected to the handler that leaves the rows alone; a rebuild in answer to a selection
    // change would delete the very items being selected.
    connect(wasteTreeWidget, &QTreeWidget::itemSelectionChanged, this,
            &QWasteBinPaletteWidget::itemSelectionChanged);
    // Stays disabled until updateUI runs on the visible palette and finds an open project.
    setEnabled(false);
}

QWasteBinPaletteWidget::~QWasteBinPaletteWidget() { delete moreMenu; }

QString QWasteBinPaletteWidget::paletteName() const { return QStringLiteral("Panel Waste Bin"); }
QString QWasteBinPaletteWidget::paletteInfo() const { return QStringLiteral("Waste Bin containing Removed Panels."); }
QSize QWasteBinPaletteWidget::minSize() const { return QSize(450, 200); }
QSize QWasteBinPaletteWidget::maxSize() const { return QSize(2000, 2000); }
QSize QWasteBinPaletteWidget::defaultSize() const { return QSize(450, 500); }
QPoint QWasteBinPaletteWidget::defaultPosition() const { return QPoint(200, 300); }
bool QWasteBinPaletteWidget::dockable() const { return false; }
int QWasteBinPaletteWidget::orientationType() const { return 2; }
void QWasteBinPaletteWidget::selectWidget() {}
// Ends in updateUI(true) by way of updateUI_panelChanged, so a change of project and a change of
// its panels both rebuild the rows.
void QWasteBinPaletteWidget::updateUI_projectChanged() { updateUI_panelChanged(); }
void QWasteBinPaletteWidget::updateUI_assetsChanged() {}
void QWasteBinPaletteWidget::updateUI_panelChanged() { updateUI(); }
void QWasteBinPaletteWidget::updateUI_canvasChanged() {}
void QWasteBinPaletteWidget::updateUI_stageChanged() {}
void QWasteBinPaletteWidget::updateUI_stageSelectionChanged() {}
void QWasteBinPaletteWidget::updateUI_toolsChanged() {}
void QWasteBinPaletteWidget::updateUI() { updateUI(true); }
void QWasteBinPaletteWidget::resetUISettings(const std::string&) {}

void QWasteBinPaletteWidget::loadUISettings(const std::string& ui)
{
    logStream() << "QWasteBinPaletteWidget::loadUISettings\n";
    QPaletteWidget::loadUISettings(ui);
}

void QWasteBinPaletteWidget::saveUISettings(const std::string& ui)
{
    logStream() << "QWasteBinPaletteWidget::saveUISettings " << settingsGroup(ui).toStdString() << "\n";
    QPaletteWidget::saveUISettings(ui);
}

void QWasteBinPaletteWidget::initTooltips() { logStream() << "QWasteBinTreeWidget::initTooltips\n"; }

// Builds the folder path with a trailing slash, so that callers can append a file name directly.
// With a parent of "/work/", a panel path of "Panels" and a bin path of "Waste" the result is
// "/work/Panels/Waste/". An empty result means there is no folder, and deleting and rebuilding
// stop on it.
std::string QWasteBinPaletteWidget::wasteBinFolder()
{
    const Project* project = openProject();
    // A project never written has no waste bin on disk.
    if (!project || project->projectFolder().empty())
        return std::string();
    return G3D::FilePath::parent(project->currentFilePath()) + project->panelFilePath() + "/" +
           project->wasteBinFilePath() + "/";
}

void QWasteBinPaletteWidget::updateUI(bool rebuild)
{
    // Nothing is refreshed while the palette is hidden, so its rows can lag behind the bin until a
    // later call finds it visible.
    if (!g_customApplication || !g_customApplication->currentWorkSpaceWidget() || !isVisible())
        return;
    Project* project = openProject();
    if (!project) {
        setEnabled(false);
        wasteTreeWidget->clear();
        return;
    }
    setEnabled(true);

    if (rebuild) {
        QHeaderView* header = wasteTreeWidget->header();
        // Without the path column the name column takes up the spare width. With it, the user can
        // drag the name column's width and the path, as the last section, stretches over the rest.
        header->setSectionResizeMode(WasteBinColumnName,
                                     showPathColumn ? QHeaderView::Interactive : QHeaderView::Stretch);
        header->setSectionResizeMode(WasteBinColumnTime, QHeaderView::ResizeToContents);
        header->setSectionResizeMode(WasteBinColumnPath, QHeaderView::Fixed);
        wasteTreeWidget->setColumnHidden(WasteBinColumnPath, !showPathColumn);
        header->setStretchLastSection(showPathColumn);

        // Clearing the tree and selecting rows would otherwise emit itemSelectionChanged and
        // re-enter updateUI in the middle of the rebuild. The earlier blocking state is put back
        // at the end, and the button states are then set directly below, as no signal announces
        // the new selection.
        const bool wasBlocked = wasteTreeWidget->blockSignals(true);
        const int scroll = wasteTreeWidget->verticalScrollBar()->value();
        // The selection is kept as ids because clear() deletes the items themselves. A selected
        // panel that has since left the bin simply finds no row to select again.
        std::set<std::string> selected;
        for (QTreeWidgetItem* item : wasteTreeWidget->selectedItems())
            selected.insert(idOf(item));

        wasteTreeWidget->clear();
        const bool retina = QCustomApplication::devicePixelRatio(this) > 1.0f;
        QPixmap iconPixmap(retina ? QStringLiteral(":/AssetIcons/assetPanelIcon@2x")
                                  : QStringLiteral(":/AssetIcons/assetPanelIcon"));
        // The ratio tells Qt that the larger image holds two pixels per logical pixel, so it is
        // drawn at half its pixel size.
        if (retina)
            iconPixmap.setDevicePixelRatio(2.0);
        const QIcon icon(iconPixmap);
        // Looked up once for all rows. For a project without a folder on disk it is empty, and the
        // path column then shows the bare file name.
        const std::string folder = wasteBinFolder();
        if (const std::shared_ptr<PanelWasteBin> bin = project->panelWasteBin()) {
            for (const std::shared_ptr<WastePanel>& record : bin->wastePanels()) {
                if (!record)
                    continue;
                auto* item = new QTreeWidgetItem(wasteTreeWidget);
                item->setText(WasteBinColumnName, toQ(record->panelName));
                item->setSizeHint(WasteBinColumnName, QSize(item->sizeHint(WasteBinColumnName).width(), 24));
                item->setIcon(WasteBinColumnName, icon);
                // This is the link from the row back to its record; without it idOf returns an
                // empty string and deletion skips the row.
                item->setData(WasteBinColumnName, Qt::UserRole, toQ(record->uuid));
                // The stored seconds since the epoch are shown in local time: in a UTC zone, 0
                // reads "00:00  01/01/1970".
                item->setText(
                    WasteBinColumnTime,
                    QDateTime::fromSecsSinceEpoch(record->dateTime).toString(QStringLiteral("hh:mm  dd/MM/yyyy")));
                // The text is filled in only while the column shows, so switching the column on
                // needs a full rebuild and not just unhiding it.
                if (showPathColumn)
                    item->setText(WasteBinColumnPath, toQ(folder + record->filenameInWasteBin));
                if (selected.count(record->uuid))
                    item->setSelected(true);
            }
        }
        // The scroll range follows the new rows only once they are laid out.
        wasteTreeWidget->doItemsLayout();
        // The scroll bar limits the value to its range, so if the list has become shorter the view
        // ends up at the bottom.
        wasteTreeWidget->verticalScrollBar()->setValue(scroll);
        wasteTreeWidget->blockSignals(wasBlocked);
    }

    // Reached with and without a rebuild, so the buttons follow the selection either way. Emptying
    // the bin needs only rows, not a selection.
    const bool anySelected = !wasteTreeWidget->selectedItems().isEmpty();
    m_ui->restoreToolButton->setEnabled(anySelected);
    m_ui->deleteToolButton->setEnabled(anySelected);
    m_ui->showInFinderToolButton->setEnabled(anySelected);
    m_ui->emptyToolButton->setEnabled(wasteTreeWidget->topLevelItemCount() > 0);
}

void QWasteBinPaletteWidget::itemSelectionChanged() { updateUI(false); }

void QWasteBinPaletteWidget::setRestoreToolButton()
{
    if (!openProject())
        return;
    // The ids are copied out before the manager is called, so the restore does not depend on tree
    // items, which a refresh would delete.
    std::vector<std::string> ids;
    for (QTreeWidgetItem* item : wasteTreeWidget->selectedItems())
        ids.push_back(idOf(item));
    if (ids.empty())
        return;
    // If the application's manager is not of this type, the cast gives null and nothing is
    // restored.
    if (auto* manager = dynamic_cast<QProjectPanelManager*>(g_customApplication->projectPanelManager()))
        manager->restorePanels(ids, true, true);
}

void QWasteBinPaletteWidget::setDeleteToolButton()
{
    deleteWastePanelTreeWidgetItems(wasteTreeWidget->selectedItems());
}

void QWasteBinPaletteWidget::setEmptyToolButton()
{
    // Takes the rows on show, selected or not, and passes them through the same checks and the
    // same question as a deletion of selected rows.
    QList<QTreeWidgetItem*> items;
    for (int row = 0; row < wasteTreeWidget->topLevelItemCount(); ++row)
        items.push_back(wasteTreeWidget->topLevelItem(row));
    deleteWastePanelTreeWidgetItems(items);
}

// Works in three steps: match the rows to records and existing files, ask once for all of them,
// then remove the files and their records. Problems from the first and last steps gather in one
// text that is shown at the end, so one bad row does not stop the others.
void QWasteBinPaletteWidget::deleteWastePanelTreeWidgetItems(const QList<QTreeWidgetItem*>& items)
{
    const std::shared_ptr<PanelWasteBin> bin = openWasteBin();
    if (items.isEmpty() || !bin)
        return;
    // An empty folder must stop here, or the paths below would be bare file names resolved against
    // the working directory.
    const std::string folder = wasteBinFolder();
    if (folder.empty())
        return;
    const QString appName = g_customApplication->appName();

    std::string errors;
    std::string names;
    // The map keeps the positions unique and in ascending order; the erase loop depends on that
    // order when it walks the map backwards.
    std::map<int, std::string> files; // list position -> file path
    for (QTreeWidgetItem* item : items) {
        const std::string id = idOf(item);
        if (id.empty())
            continue;
        // A row can outlive its record if the bin changed after the last rebuild. Such a row is
        // reported by its visible text, since there is no record left to read a name from.
        const int position = positionOf(*bin, id);
        if (position < 0) {
            errors += "Waste Panel Invalid: '" + item->text(WasteBinColumnName).toStdString() + "'.\n";
            continue;
        }
        const WastePanel& record = *bin->wastePanels()[size_t(position)];
        const std::string path = folder + record.filenameInWasteBin;
        // A record whose file is missing is only reported; it stays in the bin and is not offered
        // for deletion.
        if (G3D::FileSystem::exists(path)) {
            files[position] = path;
            names += record.panelName + "\n";
        } else {
            errors += "File Not Found: '" + record.filenameInWasteBin + "'.\n";
        }
    }

    if (!files.empty()) {
        QMessageBox box(QMessageBox::Question, appName + QStringLiteral(": Delete Panels"), QString(),
                        QMessageBox::Cancel);
        // The same limit as for the errors below: if kListedLines were 10, ten names would stand
        // in the message itself and an eleventh would move them all to the details.
        if (files.size() >= size_t(kListedLines + 1)) {
            box.setText(QStringLiteral("Permanently Delete the following ") + QString::number(files.size()) +
                        QStringLiteral(" Panels:\n"));
            box.setDetailedText(toQ(names));
        } else {
            box.setText(QStringLiteral("Permanently Delete the following Panels:\n\n") + toQ(names));
            box.setInformativeText(QStringLiteral("These actions are not undoable.\n"));
        }
        QPushButton* deleteButton = box.addButton(QStringLiteral("Delete"), QMessageBox::AcceptRole);
        box.setDefaultButton(deleteButton);
        QtUtils::addWidthSpacer(box, 1000);
        // Only the added button deletes. Cancel, or closing the box in another way, returns
        // something else and leaves files and records as they were.
        if (g_customApplication->runMessageBox(box) == deleteButton) {
            bool erased = false;
            // Highest position first, so the lower positions stay valid.
            for (auto it = files.rbegin(); it != files.rend(); ++it) {
                const auto& [position, path] = *it;
                logStream() << "Remove File: " << position << " " << path << "\n";
                // The positions date from before the dialog. One that is now past the end counts
                // as a failure, and because that test comes first its file is not touched.
                auto& records = bin->wastePanels();
                // A record is dropped only with its file: else it would come
                // back as an unknown file, or its file would be lost track of.
                if (size_t(position) >= records.size() || !G3D::FileSystem::removeFile(path)) {
                    errors += "Could not be erased: '" + G3D::FilePath::baseExt(path) + "'.\n";
                    continue;
                }
                // For positions 2 and 5, record 5 goes first and 2 still names the same record;
                // the other way round, the record at 5 would have moved to 4.
                records.erase(records.begin() + position);
                erased = true;
            }
            // The restore file must not list the deleted panels on reopening.
            if (erased)
                openProject()->saveWasteBinInfoFile();
        }
    }

    // Runs after Cancel too, and when no file was found. The items passed in must not be used from
    // here on, as a rebuild of the tree deletes them; the error text below is already a copy.
    g_customApplication->updateUI_projectChanged();

    if (!errors.empty()) {
        QMessageBox box(QMessageBox::Information, appName + QStringLiteral(": Error"),
                        QStringLiteral("Unexpected Errors encountered during 'Waste Panel' deletion:"),
                        QMessageBox::Ok);
        box.setDefaultButton(QMessageBox::Ok);
        const int lines = lineBreaks(errors);
        if (lines > kListedLines) {
            box.setInformativeText(QString::number(lines) + QStringLiteral(" errors were encountered."));
            box.setDetailedText(toQ(errors));
        } else {
            box.setInformativeText(toQ(errors));
        }
        QtUtils::addWidthSpacer(box, 1000);
        g_customApplication->runMessageBox(box);
    }
}

void QWasteBinPaletteWidget::setShowInFinderToolButton()
{
    // Uses the tree's current item, so with several rows selected just one file is shown. The path
    // stays empty when there is no current item or its record is gone, and that case ends in the
    // same message as a missing file.
    std::string path;
    if (const std::shared_ptr<PanelWasteBin> bin = openWasteBin()) {
        if (const std::shared_ptr<WastePanel> record = bin->wastePanel(idOf(wasteTreeWidget->currentItem())))
            path = wasteBinFolder() + record->filenameInWasteBin;
    }
    if (!path.empty() && G3D::FileSystem::isFile(path)) {
        MacQtUtils::highlightInFinder(path);
        return;
    }
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Waste Panel Error"),
                    QStringLiteral("Waste Panel Could not be found:\n\n \"") + toQ(G3D::FilePath::baseExt(path)) +
                        QStringLiteral("\""),
                    QMessageBox::Ok);
    g_customApplication->runMessageBox(box);
}

void QWasteBinPaletteWidget::showMoreButtonMenu()
{
    // Both actions are brought up to date each time the menu opens. The showPathColumn member
    // decides the check mark, whatever state the action was left in.
    rebuildListAction->setEnabled(openProject() != nullptr);
    showPathColumnAction->setChecked(showPathColumn);
}

void QWasteBinPaletteWidget::setShowPathColumnAction()
{
    showPathColumn = !showPathColumn;
    updateUI(true);
}

// Validates twice with one question between. The first pass fills the report that the user judges,
// and the second runs only after consent; the two calls differ in their third argument alone, true
// before the question and false after it.
void QWasteBinPaletteWidget::setRebuildListAction()
{
    Project* project = openProject();
    const std::shared_ptr<PanelWasteBin> bin = openWasteBin();
    if (!project || !bin)
        return;
    const std::string folder = wasteBinFolder();
    if (folder.empty())
        return;
    const QString appName = g_customApplication->appName();
    std::string report;
    // True means that the list and the folder agree; the user is told so and nothing is saved.
    if (bin->validateAgainstDirContents(folder, report, true, true, true)) {
        QMessageBox box(QMessageBox::Information, appName + QStringLiteral(": Waste Panels"),
                        QStringLiteral("No file inconsistencies were found with the 'Panel Waste Bin'."),
                        QMessageBox::Ok);
        g_customApplication->runMessageBox(box);
        return;
    }
    // Inconsistent but with nothing reported leaves no text to ask about, so the action ends
    // without a dialog.
    if (report.empty())
        return;
    QMessageBox box(QMessageBox::Question, appName + QStringLiteral(": Validate 'Panel Waste Bin' contents."),
                    QString(), QMessageBox::Cancel);
    const int lines = lineBreaks(report);
    if (lines > kListedLines) {
        box.setText(QString::number(lines) +
                    QStringLiteral(" inconsistencies were found with the 'Panel Waste Bin'.\n\n"
                                   "Do you wish to rebuild with these changes?\n"));
        box.setDetailedText(toQ(report));
    } else {
        box.setText(QStringLiteral("The following inconsistencies were found with the 'Panel Waste Bin':\n\n") +
                    toQ(report));
        box.setInformativeText(QStringLiteral("Do you wish to rebuild with these changes?\n"));
    }
    QPushButton* rebuildButton = box.addButton(QStringLiteral("Rebuild"), QMessageBox::AcceptRole);
    box.setDefaultButton(rebuildButton);
    QtUtils::addWidthSpacer(box, 1000);
    if (g_customApplication->runMessageBox(box) != rebuildButton)
        return;
    // The report is passed in again, so the text already shown is dropped first. What the second
    // pass writes to it is not displayed.
    report.clear();
    bin->validateAgainstDirContents(folder, report, false, true, true);
    // Saved after the bin has changed, so that the file holds the rebuilt list; the tree is then
    // filled from the same records.
    project->saveWasteBinInfoFile();
    updateUI(true);
}
