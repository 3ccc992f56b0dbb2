/*
 * Shows a project's asset libraries as a tree with an info pane, and places, drags, renames or
 * deletes the assets behind the rows. The application object owns the map from path to AssetEntry;
 * a row stores that path as its key, and m_assetItems leads from the path back to the row.
 * updateUI is the hub: it scans the libraries into the map, adds missing rows and starts the
 * thumbnails thread. Clearing the map before calling it asks for a full rebuild. An entry's mutex
 * is not recursive, so it must be released before calling code that locks the same entry.
 */
#include "UI/Palettes/QAssetsPaletteWidget.h"

#include "App/App/Preferences/ApplicationPreferences.h"
#include "Base/FileSystem.h"
#include "Base/Matrix3.h"
#include "Base/Vector3.h"
#include "Commands/Canvas/LayerImportCommands.h"
#include "Commands/Command.h"
#include "Commands-Qt/Stage/ImportGeometryCommand.h"
#include "Core/Panel.h"
#include "Core/SimpleImage.h"
#include "Core/StageEntry.h"
#include "Core/ThreadPool.h"
#include "UI/CurrentApplication.h"
#include "UI/Workspaces/CanvasAssetsPayload.h"
#include "Base/StringUtils.h"
#include "Core/AssetsDirectory.h"
#include "Core/ClipData.h"
#include "Core/Log.h"
#include "Core/Project.h"
#include "UI/AssetLibraryScan.h"
#include "UI/AssetEntryPreview.h"
#include "UI/AudioPreview.h"
#include "UI/ClipDataOpening.h"
#include "UI/GuiThread.h"
#include "UI/MacQtUtils.h"
#include "UI/Palettes/PaletteIcons.h"
#include "UI/Palettes/QAssetsTreeWidget.h"
#include "UI/Palettes/QPaletteTabWidget.h"
#include "UI/Palettes/QPaletteWindow.h"
#include "UI/QCustomApplication.h"
#include "UI/QPreviewImageLabel.h"
#include "UI/QUpdateAssetThumbnailsThread.h"
#include "UI/QtUtils.h"
#include "UI/Workspaces/QWorkspaceWidget.h"
#include "ui_QAssetsPaletteWidget.h"

#include <QDateTime>
#include <QDrag>
#include <QHBoxLayout>
#include <QMimeData>
#include <QPointer>
#include <QVBoxLayout>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QInputDialog>
#include <QMenu>
#include <QMessageBox>
#include <QShowEvent>

#include <deque>

namespace {

// The path kept under UserRole ties a row to its entry. A null item, or a row whose data has not
// been set yet, gives an empty string.
std::string keyOf(const QTreeWidgetItem* item)
{
    return item ? item->data(0, Qt::UserRole).toString().toStdString() : std::string();
}

// An empty extension adds no dot, so a folder "Props" stays "Props" while "tree" with "png"
// becomes "tree.png".
QString fileNameText(const AssetEntry& entry)
{
    return toQ(entry.extension.empty() ? entry.name : entry.name + "." + entry.extension);
}

// Stands in the info pane for a value that is absent, and is what typeText answers for a type it
// has no words for.
const char* const kNoValue = "---";

// The values are column indexes, so their order has to match the header labels and widths in
// buildTree, and ColumnCount has to stay last. updateUI loops from ColumnLibrary to ColumnSize,
// which relies on the columns between them being the ones sized to their contents.
enum Column { ColumnName, ColumnLibrary, ColumnType, ColumnModified, ColumnSize, ColumnPath, ColumnCount };

} // namespace

// The palette starts disabled and updateUI enables it once there is a project. setupUi has to run
// first, because the build methods add to its frames and layouts, and buildMoreMenu attaches its
// menu to one of its buttons.
QAssetsPaletteWidget::QAssetsPaletteWidget(QWidget* parent)
    : QPaletteWidget(parent), m_ui(std::make_unique<Ui_AssetsPaletteWidget>())
{
    m_ui->setupUi(this);
    setEnabled(false);

    m_ui->showInFinderToolButton->setText(QStringLiteral("Show in File Manager"));
    // The size hint depends on the text, so it is read after setText; from then on the width is
    // fixed and does not follow the content.
    m_ui->showInFinderToolButton->setFixedWidth(m_ui->showInFinderToolButton->sizeHint().width());
    m_ui->showInFinderToolButton->setIcon(QIcon(QPixmap(QStringLiteral(":/PaletteIcons/PaletteIconFinder"))));

    m_ui->progressBar->hide();
    // No row is current yet, so the buttons that act on the current one start disabled.
    // updateButtonBarUI sets them once a row with an entry becomes current.
    m_ui->addToolButton->setEnabled(false);
    m_ui->showInFinderToolButton->setEnabled(false);
    m_ui->deleteToolButton->setEnabled(false);
    m_ui->renameToolButton->setEnabled(false);
    m_ui->addInPlaceToolButton->hide();
    m_ui->generatePreviewToolButton->hide();
    m_ui->previewLabel->hide();

    m_previewImageLabel = new QPreviewImageLabel(m_ui->previewFrame, this);
    m_previewImageLabel->hide();
    m_previewImageLabel->setAlignment(Qt::AlignCenter);
    m_ui->verticalLayout_3->addWidget(m_previewImageLabel);
    m_ui->previewFrame->setStyleSheet(QStringLiteral("background: rgb(60, 60, 60);"));
    buildTree();
    buildInfoPane();
    buildMoreMenu();
    if (QCustomApplication::devicePixelRatio(this) > 1.0f)
        applyRetinaIcons();
    initTooltips();

    connect(m_ui->refreshToolButton, &QToolButton::released, this, &QAssetsPaletteWidget::setRefreshToolButton);
    connect(m_ui->manageToolButton, &QToolButton::released, this, &QAssetsPaletteWidget::setManageToolButton);
    connect(m_ui->addGroupToolButton, &QToolButton::released, this, &QAssetsPaletteWidget::setAddGroupToolButton);
    connect(m_ui->renameToolButton, &QToolButton::released, this, &QAssetsPaletteWidget::setRenameToolButton);
    connect(m_ui->deleteToolButton, &QToolButton::released, this, &QAssetsPaletteWidget::setDeleteToolButton);
    connect(m_ui->addToolButton, &QToolButton::released, this, &QAssetsPaletteWidget::setAddToolButton);
    connect(m_ui->addInPlaceToolButton, &QToolButton::released, this, &QAssetsPaletteWidget::setAddInPlaceToolButton);
    connect(m_ui->showInFinderToolButton, &QToolButton::released, this,
            &QAssetsPaletteWidget::setShowInFinderToolButton);
    // These need m_assetTree, which buildTree has made by now. The expand and collapse signals
    // also arrive when updateAssetTree expands a row itself, and setWidgetExpanded has to tell
    // that case apart.
    connect(m_assetTree, &QTreeWidget::currentItemChanged, this, &QAssetsPaletteWidget::setCurrentItemChanged);
    connect(m_assetTree, &QTreeWidget::itemExpanded, this, &QAssetsPaletteWidget::setItemExpanded);
    connect(m_assetTree, &QTreeWidget::itemCollapsed, this, &QAssetsPaletteWidget::setItemCollapsed);
    connect(m_ui->generatePreviewToolButton, &QToolButton::released, this,
            &QAssetsPaletteWidget::setGeneratePreviewToolButton);
}

QAssetsPaletteWidget::~QAssetsPaletteWidget()
{
    logStream() << "~QAssetsPaletteWidget " << paletteName().toStdString() << "\n";
    // The thread works on entries this palette shows; it must not outlive it.
    if (m_thumbnailsThread) {
        // requestInterruption merely raises a flag that the thread's own code has to look at, so
        // wait can block for as long as the step in progress takes. Destroying a QThread that is
        // still running aborts the program, hence the order: interrupt, wait, delete.
        m_thumbnailsThread->requestInterruption();
        m_thumbnailsThread->wait();
        delete m_thumbnailsThread;
    }
    // The menu was made without a parent, and QToolButton::setMenu does not take ownership, so it
    // is deleted by hand. Its actions and the columns submenu are its children and go with it.
    delete m_moreMenu;
}

QString QAssetsPaletteWidget::paletteName() const { return QStringLiteral("Asset Libraries"); }
QString QAssetsPaletteWidget::paletteInfo() const
{
    return QStringLiteral("Import and Organise assets from Assets Libraries.");
}
QSize QAssetsPaletteWidget::minSize() const { return QSize(550, 200); }
QSize QAssetsPaletteWidget::maxSize() const { return QSize(2000, 2000); }
QSize QAssetsPaletteWidget::defaultSize() const { return QSize(600, 500); }
QPoint QAssetsPaletteWidget::defaultPosition() const { return QPoint(200, 300); }
bool QAssetsPaletteWidget::dockable() const { return true; }
int QAssetsPaletteWidget::orientationType() const { return 0; }
void QAssetsPaletteWidget::selectWidget() { updateUI(); }
void QAssetsPaletteWidget::updateUI_projectChanged()
{
    // A project that has just been given its file (an import's new project,
    // a first Save As) has its own library now, its folder made: it is
    // listed then, with that folder's time and count.
    Project* project = g_customApplication ? g_customApplication->project() : nullptr;
    // The uuid differs when another project is open; the folder differs when the same project has
    // moved its local library. Other project changes cause no rescan. A hidden palette is passed
    // over here because showEvent refreshes it later.
    if (project && isVisible() &&
        (project->uuid() != m_assetsProjectUuid ||
         AssetLibraryScan::localLibraryFolder(*project) != m_listedLocalLibrary))
        updateUI();
}
void QAssetsPaletteWidget::updateUI_assetsChanged() { updateUI(); }
// The rows do not depend on the panel, canvas, stage or tools, so these notifications need no
// work.
void QAssetsPaletteWidget::updateUI_panelChanged() {}
void QAssetsPaletteWidget::updateUI_canvasChanged() {}
void QAssetsPaletteWidget::updateUI_stageChanged() {}
void QAssetsPaletteWidget::updateUI_stageSelectionChanged() {}
void QAssetsPaletteWidget::updateUI_toolsChanged() {}

// updateUI returns early while the palette is hidden, so whatever changed in the meantime is
// caught up here. Qt already reports the widget as visible when this event arrives.
void QAssetsPaletteWidget::showEvent(QShowEvent* event)
{
    QPaletteWidget::showEvent(event);
    updateUI();
}

void QAssetsPaletteWidget::buildTree()
{
    m_assetTree = new QAssetsTreeWidget(m_ui->widget, this);
    m_assetTree->setObjectName(QStringLiteral("assetTree"));
    m_ui->horizontalLayout_3->addWidget(m_assetTree);
    m_assetTree->setColumnCount(ColumnCount);
    m_assetTree->setHeaderLabels({QStringLiteral("Asset Name"), QStringLiteral("Library"), QStringLiteral("Type"),
                                  QStringLiteral("Last Modified"), QStringLiteral("File Size"),
                                  QStringLiteral("File Path")});
    // Five widths for six columns: the path column is last and takes the remaining space when
    // shown, through setStretchLastSection in updateUI.
    const int widths[] = {280, 90, 90, 120, 75};
    for (int column = 0; column < 5; ++column)
        m_assetTree->setColumnWidth(column, widths[column]);
    // The view keeps the rows in order itself, so updateAssetTree can insert them in whatever
    // order the scan left the entries.
    m_assetTree->setSortingEnabled(true);
    m_assetTree->sortByColumn(ColumnName, Qt::AscendingOrder);
    // Several rows can be selected for adding, while rename, delete and the info pane work on the
    // current row alone.
    m_assetTree->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_assetTree->setLineWidth(0);
    m_assetTree->setStyleSheet(QStringLiteral(
        "QHeaderView::section { color: rgb(200, 200, 200); }"
        "QHeaderView::section:disabled { color: rgb(100, 100, 100); }"
        "QTreeWidget:disabled { background: rgb(70, 70, 70); }"
        "QTreeView::item, QTreeView::branch { border-bottom: 1px solid #303030; height: 16px; padding: 4px; }"
        "QTreeView::item:selected, QTreeView::branch:selected { background: rgb(150, 150, 150); }"
        "QTreeView::branch:has-children:closed { image: url(:/PaletteIcons/collapseSymbolTree); }"
        "QTreeView::branch:has-children:open { image: url(:/PaletteIcons/expandSymbolTree); }"
        "QScrollBar:vertical { width: 15px; }"));
}

void QAssetsPaletteWidget::buildInfoPane()
{
    // The position of a caption is also the index in m_values that updateInfoUI writes to, for
    // example 6 for Dimensions and 8 for Path. Adding or moving a caption means changing the loop
    // count and those indexes together.
    static const char* const captions[9] = {"Label: ",      "Filename: ", "Library: ", "Type: ", "Modified: ",
                                            "Created: ",    "Dimensions: ", "Size: ",  "Path: "};
    auto* pane = new QVBoxLayout(m_ui->infoFrame);
    pane->setSpacing(0);
    pane->setContentsMargins(10, 3, 10, 3);
    QHBoxLayout* row = nullptr;
    for (int index = 0; index < 9; ++index) {
        // Two captions share a row: an even index opens a new one. Nine captions give five rows,
        // with index 8, the path, alone on the last.
        if (index % 2 == 0) {
            row = new QHBoxLayout();
            pane->addLayout(row);
        }
        auto* caption = new QLabel(QString::fromLatin1(captions[index]), m_ui->infoFrame);
        caption->setFixedWidth(70);
        caption->setStyleSheet(QStringLiteral("font-weight: bold;"));
        auto* value = new QLabel(QString::fromLatin1(kNoValue), m_ui->infoFrame);
        value->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        row->addWidget(caption);
        row->addWidget(value);
        m_values[index] = value;
    }
    m_ui->infoFrame->setStyleSheet(QStringLiteral("font-size: 10px; background: rgb(70, 70, 70);"));
}

void QAssetsPaletteWidget::buildMoreMenu()
{
    m_moreMenu = new QMenu();
    m_groupLibrariesAction = m_moreMenu->addAction(tr("Group Asset Libraries"));
    m_groupLibrariesAction->setCheckable(true);
    const ApplicationPreferences* prefs = g_customApplication ? g_customApplication->preferences() : nullptr;
    m_groupLibrariesAction->setChecked(prefs && prefs->viewAssetLibrariesGroupedSettings());
    m_showColumnsMenu = m_moreMenu->addMenu(tr("Show Columns"));
    // Builds a checkable action for one column. The slot is passed as a pointer to member, and the
    // action is returned so that showMoreButtonMenu can set its tick later.
    auto column = [this](const QString& text, void (QAssetsPaletteWidget::*slot)()) {
        QAction* action = m_showColumnsMenu->addAction(text);
        action->setCheckable(true);
        // triggered is sent for a user's choice but not for setChecked, so showMoreButtonMenu can
        // correct the ticks without toggling the columns.
        connect(action, &QAction::triggered, this, slot);
        return action;
    };
    m_showLibraryColumnAction = column(tr("Asset Library"), &QAssetsPaletteWidget::setShowLibraryColumnAction);
    m_showTypeColumnAction = column(tr("Type"), &QAssetsPaletteWidget::setShowTypeColumnAction);
    m_showModifiedColumnAction = column(tr("Last Modified"), &QAssetsPaletteWidget::setShowModifiedColumnAction);
    m_showSizeColumnAction = column(tr("File Size"), &QAssetsPaletteWidget::setShowSizeColumnAction);
    m_showPathColumnAction = column(tr("File Path"), &QAssetsPaletteWidget::setShowPathColumnAction);
    m_moreMenu->addSeparator();
    m_rebuildAction = m_moreMenu->addAction(tr("Rebuild List"));
    connect(m_groupLibrariesAction, &QAction::triggered, this, &QAssetsPaletteWidget::setGroupLibrariesAction);
    connect(m_rebuildAction, &QAction::triggered, this, &QAssetsPaletteWidget::setRebuildAction);
    m_ui->moreToolButton->setMenu(m_moreMenu);
    // Ticks and enabled states are brought up to date when the menu opens, so no other code has to
    // keep them in step.
    connect(m_moreMenu, &QMenu::aboutToShow, this, &QAssetsPaletteWidget::showMoreButtonMenu);
}

void QAssetsPaletteWidget::applyRetinaIcons()
{
    const std::pair<QToolButton*, const char*> icons[] = {
        {m_ui->refreshToolButton, ":/PaletteIcons/PaletteIconRefresh"},
        {m_ui->manageToolButton, ":/PaletteIcons/PaletteIconManage"},
        {m_ui->addGroupToolButton, ":/PaletteIcons/PaletteIconNewFolder"},
        {m_ui->renameToolButton, ":/PaletteIcons/PaletteIconRename"},
        {m_ui->deleteToolButton, ":/PaletteIcons/PaletteIconMinus"},
        {m_ui->moreToolButton, ":/PaletteIcons/PaletteIconMore"},
        {m_ui->showInFinderToolButton, ":/PaletteIcons/PaletteIconFinder"},
        {m_ui->addInPlaceToolButton, ":/PaletteIcons/PaletteIconAdd"},
        {m_ui->addToolButton, ":/PaletteIcons/PaletteIconAdd"}};
    for (const auto& [button, name] : icons)
        PaletteIcons::setIcon(button, this, QString::fromLatin1(name));
}

void QAssetsPaletteWidget::initTooltips()
{
    logStream() << "QAssetsPaletteWidget::initTooltips\n";
    const QString link = QStringLiteral("<br><br> <a href=\"") + QLatin1String(QtUtils::documentationBaseAddress) +
                         QStringLiteral("v8/Colour_Swatches#Quick_Colour_Swatches\">More Info</a>");
    const std::pair<QWidget*, QString> texts[] = {
        {m_ui->refreshToolButton, tr("Refresh Asset List View.")},
        {m_ui->manageToolButton, tr("Show Manage Asset Library Window: Manage external Asset Libraries.")},
        {m_ui->addGroupToolButton, tr("Add New Folder in selected location of Asset List.")},
        {m_ui->renameToolButton, tr("Rename Currently selected Asset file in list and on disk.")},
        {m_ui->deleteToolButton, tr("Delete the currently selected Asset file in list and on disk.")},
        {m_ui->progressBar, tr("Currently Generating Asset Thumbnails.")},
        {m_ui->moreToolButton, tr("Popup Menu. Additional Asset Palette tools.")},
        {m_ui->showInFinderToolButton, tr("Show the currently selected Asset file in the desktop's file manager.")},
        {m_ui->addInPlaceToolButton, tr("Place currently selected Asset Geometry at same location as the "
                                        "currently selected object in the Stage.")},
        {m_ui->addToolButton, tr("Add the currently selected Asset to the Active Workspace.")},
        {m_ui->generatePreviewToolButton, tr("Current Selected Asset Preview Preview Thumbnail. Drag and Drop to "
                                             "place Asset in supported areas")}};
    // The text goes into the What's This property, not the tooltip. The link is appended outside
    // tr, so a translation holds the sentence alone.
    for (const auto& [widget, sentence] : texts)
        widget->setWhatsThis(sentence + link);
}

// The name column has no action because it cannot be hidden; for it, and for an index out of
// range, the result is null and the caller has to check.
QAction* QAssetsPaletteWidget::showColumnAction(int column) const
{
    switch (column) {
    case ColumnLibrary: return m_showLibraryColumnAction;
    case ColumnType: return m_showTypeColumnAction;
    case ColumnModified: return m_showModifiedColumnAction;
    case ColumnSize: return m_showSizeColumnAction;
    case ColumnPath: return m_showPathColumnAction;
    default: return nullptr;
    }
}

// Null when the path has no row, as for a hidden entry.
QTreeWidgetItem* QAssetsPaletteWidget::itemOf(const std::string& path) const
{
    auto found = m_assetItems.find(path);
    return found == m_assetItems.end() ? nullptr : found->second;
}

// Looks the entry up by path on each call instead of keeping a pointer in the row, so a row that
// outlives its entry yields null and the handlers stop there. The shared pointer returned keeps
// the entry and its mutex alive even if the map is cleared while the caller works.
std::shared_ptr<AssetEntry> QAssetsPaletteWidget::entryOf(const QTreeWidgetItem* item) const
{
    if (!item || !g_customApplication)
        return nullptr;
    auto& assets = g_customApplication->assets();
    auto found = assets.find(keyOf(item));
    return found == assets.end() ? nullptr : found->second;
}

// ---- texts

QString QAssetsPaletteWidget::sizeText(AssetEntryType type, int64_t size)
{
    // For a library or group the size is a number of items, not of bytes.
    if (type == AssetEntryTypeLibrary || type == AssetEntryTypeGroup)
        return QString::number(size) + QStringLiteral(" Items");
    const float bytes = static_cast<float>(size);
    // The comparisons are strict, so a value moves to the next unit just above the limit: 1536
    // gives "1.5 KB", but exactly 1024 gives "1024.0 Bytes" and exactly 1048576 gives "1024.0 KB".
    if (bytes / 1048576.0f > 1.0f)
        return QString::number(bytes / 1048576.0f, 'f', 1) + QStringLiteral(" MB");
    if (bytes / 1024.0f > 1.0f)
        return QString::number(bytes / 1024.0f, 'f', 1) + QStringLiteral(" KB");
    return QString::number(bytes, 'f', 1) + QStringLiteral(" Bytes");
}

QString QAssetsPaletteWidget::durationText(int64_t duration)
{
    // The duration is in microseconds. Whole hours are dropped by the remainder, leaving minutes,
    // seconds and milliseconds: 83456000 becomes 83456 ms and prints as 01:23:456, while exactly
    // one hour prints as 00:00:000.
    const int64_t milliseconds = (duration / 1000) % 3600000;
    return QStringLiteral("%1:%2:%3")
        .arg(milliseconds / 60000, 2, 10, QLatin1Char('0'))
        .arg((milliseconds / 1000) % 60, 2, 10, QLatin1Char('0'))
        .arg(milliseconds % 1000, 3, 10, QLatin1Char('0'));
}

QString QAssetsPaletteWidget::typeText(AssetEntryType type, const std::string& extension, const std::string& codec)
{
    // Extensions are compared in upper case, so "jpg" and "JPG" both give "JPEG Image", and "png"
    // gives "PNG Image". This wording is for the info pane; the tree's type column uses
    // AssetEntry::typeToString.
    const QString upper = toQ(G3D::toUpper(extension));
    switch (type) {
    case AssetEntryTypeLibrary: return QStringLiteral("Library");
    case AssetEntryTypeGroup: return QStringLiteral("Group");
    case AssetEntryTypePanel: return QStringLiteral("Panel");
    case AssetEntryTypeImage:
        return (upper == QLatin1String("JPG") ? QStringLiteral("JPEG") : upper) + QStringLiteral(" Image");
    case AssetEntryTypeLayeredImage: return upper + QStringLiteral(" Layered Image");
    case AssetEntryTypeGeometry:
        if (upper == QLatin1String("ABC"))
            return QStringLiteral("Alembic Geometry");
        if (upper == QLatin1String("ZQE"))
            return QStringLiteral("Quarvel Geometry");
        return upper + QStringLiteral(" Geometry");
    case AssetEntryTypeAudio:
        // The codec name comes from the entry's preview, so a sound without one reads plain
        // "Audio", and one with the codec "aac" reads "AAC Audio".
        return codec.empty() ? QStringLiteral("Audio") : toQ(G3D::toUpper(codec)) + QStringLiteral(" Audio");
    default: return QString::fromLatin1(kNoValue);
    }
}

QString QAssetsPaletteWidget::timeText(int64_t seconds)
{
    // The seconds count from the Unix epoch and are shown in local time on a 24 hour clock, with
    // the day before the month.
    return QDateTime::fromSecsSinceEpoch(seconds).toString(QStringLiteral("hh:mm  dd/MM/yyyy"));
}

QString QAssetsPaletteWidget::libraryText(const std::string& libraryId) const
{
    // Three ids have fixed words; others are looked up as uuids of the project's external
    // libraries. An unknown id gives an empty string, which leaves the tree cell blank and which
    // updateInfoUI turns into the placeholder.
    if (libraryId == "local")
        return QStringLiteral("Local");
    if (libraryId == "primitive")
        return QStringLiteral("Primitive");
    if (libraryId == "daz")
        return QStringLiteral("DAZ");
    auto found = m_libraryLabels.find(libraryId);
    return found == m_libraryLabels.end() ? QString() : toQ(found->second);
}

QIcon QAssetsPaletteWidget::typeIcon(AssetEntryType type)
{
    // Indexed by the numeric value of AssetEntryType, so a type added to or moved within the enum
    // needs this table and the upper bound of 7 changed with it. Value 0 has no icon.
    static const char* const names[] = {nullptr,          "assetLibraryIcon",      "assetFolderIcon",
                                        "assetPanelIcon", "assetImageIcon",        "assetLayeredImageIcon",
                                        "assetGeometryIcon", "assetAudioIcon"};
    const int index = static_cast<int>(type);
    if (index < 1 || index > 7)
        return QIcon();
    // An icon is made on first use and kept by type, since updateAssetTree asks for one with each
    // row it inserts.
    auto cached = m_icons.find(index);
    if (cached == m_icons.end())
        cached = m_icons
                     .emplace(index, PaletteIcons::icon(this, QStringLiteral(":/AssetIcons/") +
                                                                  QString::fromLatin1(names[index])))
                     .first;
    return cached->second;
}

// ---- the list

void QAssetsPaletteWidget::clearTree()
{
    // Clearing the tree deletes its items, which leaves the pointers in m_assetItems dangling, so
    // the two are emptied together.
    m_assetTree->clear();
    m_assetItems.clear();
}

void QAssetsPaletteWidget::updateUI()
{
    QWorkspaceWidget* workspace = g_customApplication ? g_customApplication->currentWorkSpaceWidget() : nullptr;
    logStream() << "QAssetsPaletteWidget::updateUI " << workspace << " " << isVisible() << "\n";
    if (!workspace || !isVisible())
        return;
    Project* project = g_customApplication->project();
    // With no project the rows and entries go. m_assetsProjectUuid keeps its value, but the empty
    // map is enough to make the next project start with a rebuild.
    if (!project) {
        setEnabled(false);
        g_customApplication->assets().clear();
        clearTree();
        return;
    }
    setEnabled(true);

    QHeaderView* header = m_assetTree->header();
    // Without the path column the name takes the free space. With it, the user can resize the
    // name, and the path, as the last section, is stretched instead.
    header->setSectionResizeMode(ColumnName, m_showPathColumn ? QHeaderView::Interactive : QHeaderView::Stretch);
    for (int column = ColumnLibrary; column <= ColumnSize; ++column)
        header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    header->setSectionResizeMode(ColumnPath, QHeaderView::Fixed);
    header->setStretchLastSection(m_showPathColumn);
    m_assetTree->setColumnHidden(ColumnLibrary, !m_showLibraryColumn);
    m_assetTree->setColumnHidden(ColumnType, !m_showTypeColumn);
    m_assetTree->setColumnHidden(ColumnModified, !m_showModifiedColumn);
    m_assetTree->setColumnHidden(ColumnSize, !m_showSizeColumn);
    m_assetTree->setColumnHidden(ColumnPath, !m_showPathColumn);

    // libraryText reads these labels while rows are being inserted, so they are gathered before
    // updateAssetTree runs.
    m_libraryLabels.clear();
    for (const auto& directory : project->externalAssetsFilePathsConst())
        if (directory)
            m_libraryLabels[directory->uuid] = directory->label;

    auto& assets = g_customApplication->assets();
    // The same project with a filled map is refreshed in place, which keeps the rows already
    // there. An empty map or another project's uuid leads to a rebuild, which is how the handlers
    // that clear the map get one.
    if (!assets.empty() && project->uuid() == m_assetsProjectUuid) {
        logStream() << "Update Asset List.\n";
        // The order matters: entries whose files are gone leave first, the scan then brings in
        // what is new, and rows are made last because they are made from the entries.
        removeVanishedEntries();
        updateLibraryPaths();
        updateAssetTree(g_customApplication->assetRoot());
    } else {
        logStream() << "Rebuild Asset List.\n";
        assets.clear();
        clearTree();
        // updateAssetTree walks down from the root's children and not through the map, so clearing
        // the map is not enough: the old root would still lead to the former entries.
        g_customApplication->setAssetRoot(std::make_shared<AssetEntry>());
        updateLibraryPaths();
        updateAssetTree(g_customApplication->assetRoot());
        m_assetsProjectUuid = project->uuid();
    }
    // One thread at a time: while the pointer is set, further updates start no other.
    // finishProgressBarSlot clears it.
    if (!m_thumbnailsThread) {
        logStream() << "Update Asset Thumbnails.\n";
        // With minimum and maximum both 0 a QProgressBar shows a busy indicator without a
        // percentage.
        m_ui->progressBar->setRange(0, 0);
        m_ui->progressBar->setValue(0);
        m_ui->progressBar->show();
        // The copy is taken here, on the thread that changes the map.
        m_thumbnailsThread =
            new QUpdateAssetThumbnailsThread(QCustomApplication::devicePixelRatio(this), assets);
        // Connected before start, so that a thread that ends at once is not missed. The signal is
        // emitted on the worker, and the automatic connection therefore queues the slot to this
        // widget's own thread.
        connect(m_thumbnailsThread, &QThread::finished, this, &QAssetsPaletteWidget::finishProgressBarSlot);
        m_thumbnailsThread->start(QThread::InheritPriority);
    }
    updateButtonBarUI();
    updateInfoUI();
}

void QAssetsPaletteWidget::updateLibraryPaths()
{
    const ApplicationPreferences* prefs = g_customApplication->preferences();
    AssetLibraryScan::Options options;
    // Without preferences the three options are false: ungrouped, no Alembic and no image
    // previews.
    options.grouped = prefs && prefs->viewAssetLibrariesGroupedSettings();
    options.useAlembic = prefs && prefs->assetsUseAlembic();
    options.imagePreviews = prefs && prefs->assetsImagePreviews();
    std::shared_ptr<AssetEntry> root = g_customApplication->assetRoot();
    if (!root) {
        root = std::make_shared<AssetEntry>();
        g_customApplication->setAssetRoot(root);
    }
    // Remembered for updateUI_projectChanged, which compares it with the project's current folder
    // to decide whether the list is out of date.
    if (Project* project = g_customApplication->project())
        m_listedLocalLibrary = AssetLibraryScan::localLibraryFolder(*project);
    AssetLibraryScan scan(g_customApplication->assets(), root, options);
    // Lets the scan drop a path from the row lookup. The row itself is not deleted here; from then
    // on updateAssetTree takes the path as one that has no row.
    scan.forgetItem = [this](const std::string& path) { m_assetItems.erase(path); };
    scan.scanLibraries(AssetLibraryScan::librariesOf(*g_customApplication));
    if (!scan.limitMessage().empty() && !m_scanLimitTold) {
        // Set before the box opens, so that an updateUI running while the box is up does not open
        // a second one. Later scans that reach the limit stay quiet.
        m_scanLimitTold = true;
        QMessageBox box(QMessageBox::Warning, tr("Asset Libraries"),
                        QString::fromStdString(scan.limitMessage()).trimmed(), QMessageBox::Ok);
        g_customApplication->runMessageBox(box);
    }
}

void QAssetsPaletteWidget::removeVanishedEntries()
{
    auto& assets = g_customApplication->assets();
    // Descending key order, so that a folder's contents go before the folder.
    std::deque<std::shared_ptr<AssetEntry>> vanished;
    // The vanished entries are collected here and erased in a second loop, because erasing from
    // the map inside this loop would invalidate the iterator it stands on.
    for (const auto& [path, entry] : assets) {
        std::lock_guard<std::mutex> lock(entry->mutex);
        // QFileInfo::exists follows links, so a link whose target is gone counts as vanished too.
        if (!QFileInfo::exists(toQ(entry->filePath)))
            vanished.push_front(entry);
    }
    // If /lib/a and /lib/a/x.png are both gone, x.png is handled first. The folder's row then has
    // no such child left when it is deleted; otherwise deleting it would delete the child's row as
    // well and leave its pointer in m_assetItems.
    for (const auto& entry : vanished) {
        std::shared_ptr<AssetEntry> parent;
        {
            std::lock_guard<std::mutex> lock(entry->mutex);
            logStream() << "  Remove: " << entry->filePath << "\n";
            auto item = m_assetItems.find(entry->filePath);
            if (item == m_assetItems.end()) {
                logStream() << "Broken!\n";
            } else {
                // Detaching an item from its parent or from the tree hands it to the caller, hence
                // the delete that follows. A top-level row has no parent item and has to be taken
                // out by its index.
                QTreeWidgetItem* widget = item->second;
                if (QTreeWidgetItem* above = widget->parent())
                    above->removeChild(widget);
                else
                    m_assetTree->takeTopLevelItem(m_assetTree->indexOfTopLevelItem(widget));
                delete widget;
                m_assetItems.erase(item);
            }
            // The list of vanished entries still holds this one, so neither it nor its locked
            // mutex is destroyed when the map lets go of it.
            assets.erase(entry->filePath);
            parent = entry->parent.lock();
            entry->children.clear();
        }
        if (parent) {
            // Done after the entry's lock is released. The search compares pointers, so it removes
            // this very entry and not another with the same path.
            auto& siblings = parent->children;
            auto found = std::find(siblings.begin(), siblings.end(), entry);
            if (found != siblings.end())
                siblings.erase(found);
        }
    }
}

void QAssetsPaletteWidget::updateAssetTree(std::shared_ptr<AssetEntry> entry)
{
    // Inserts the rows that are missing below the entry, parents before children. A row that
    // exists is left as it is, so a change in what rows show needs the map cleared first.
    if (!entry)
        return;
    for (const std::shared_ptr<AssetEntry>& child : entry->children) {
        bool descend = false;
        {
            // The lock covers one child at a time. Whether to descend is noted in a local so that
            // the recursion runs after the lock is released.
            std::lock_guard<std::mutex> lock(child->mutex);
            // Skipping a hidden child also skips what lies below it, since the recursion is not
            // reached.
            if (child->hidden)
                continue;
            if (!m_assetItems.count(child->filePath)) {
                if (child->type == AssetEntryTypeUnknown)
                    continue;
                logStream() << " Insert: " << child->filePath << "\n";
                QTreeWidgetItem* parentItem = nullptr;
                const std::shared_ptr<AssetEntry> above = child->parent.lock();
                // The root has neither a parent nor a row, so its children, whose parent is the
                // root, become top-level items. Deeper entries find their parent's row because it
                // was inserted before the descent. If that row is missing, the item is put at the
                // top level too.
                if (above && !above->parent.expired())
                    parentItem = itemOf(above->filePath);
                auto* item = parentItem ? new QTreeWidgetItem(parentItem) : new QTreeWidgetItem(m_assetTree);
                m_assetItems[child->filePath] = item;
                item->setText(ColumnName, fileNameText(*child));
                // A column that is hidden now gets no text. That works because toggleColumn clears
                // the map, so the rows are made again, with the text, when the column is shown.
                // The size is filled in either way.
                if (m_showLibraryColumn)
                    item->setText(ColumnLibrary, libraryText(child->libraryId));
                if (m_showTypeColumn) {
                    std::string type;
                    AssetEntry::typeToString(child->type, type);
                    item->setText(ColumnType, toQ(type));
                }
                if (m_showModifiedColumn)
                    item->setText(ColumnModified, timeText(child->modifiedTime));
                item->setText(ColumnSize, sizeText(child->type, child->size));
                if (m_showPathColumn)
                    item->setText(ColumnPath, toQ(child->filePath));
                item->setIcon(ColumnName, typeIcon(child->type));
                if (child->type == AssetEntryTypeLibrary || child->type == AssetEntryTypeGroup)
                    item->setExpanded(child->expanded);
                // Last: the expansion above raises itemExpanded, which must
                // not find the entry (its lock is held here) nor store the
                // state it was just given.
                item->setData(ColumnName, Qt::UserRole, toQ(child->filePath));
            }
            descend = child->type == AssetEntryTypeLibrary || child->type == AssetEntryTypeGroup;
        }
        if (descend)
            updateAssetTree(child);
    }
}

void QAssetsPaletteWidget::finishProgressBarSlot()
{
    m_ui->progressBar->hide();
    if (m_thumbnailsThread) {
        // finished is emitted shortly before the thread has really ended, so it is waited for
        // before the delete. Setting the pointer to null lets the next updateUI start another
        // thread.
        m_thumbnailsThread->wait();
        delete m_thumbnailsThread;
        m_thumbnailsThread = nullptr;
    }
    // The thread may have given the current entry its preview, so the pane is filled again.
    updateInfoUI();
}

std::shared_ptr<ClipData> QAssetsPaletteWidget::previewClip(const std::string& path)
{
    // The same path returns the same clip, even one that failed to open. updateInfoUI calls this
    // method and is itself called when the decoding ends, so a new clip on each call would open
    // the file over and over.
    if (m_previewClip && m_previewClip->filePath() == path)
        return m_previewClip;
    // The clip is returned before it is open, so callers have to check isLoaded before using its
    // length. Callers hold the entry's lock here, so this method must not take it. One clip is
    // kept; a new path lets go of the former one.
    m_previewClip = std::make_shared<ClipData>(path);
    // Opened on the media-opening pool and decoded on the clip worker, under
    // the decoding lock: the playback thread waits for the samples, the
    // window does not. Decoding runs to the end of the stream, keeping only
    // the first seconds, so the length the pane shows is that of the
    // samples, not what the file states. A clip no longer wanted by the time
    // its decoding's turn comes is not decoded.
    std::weak_ptr<ClipData> wanted = m_previewClip;
    // The deleter does nothing, so the mutex is not destroyed with the last copy of the job. The
    // pointer may be null, in which case the decoding runs without the lock.
    std::shared_ptr<std::mutex> libAV(g_customApplication->libAVMutex(), [](std::mutex*) {});
    // The job carries this pointer across threads but does not look at it there. It is tested in
    // the function posted to the application object's thread, where it reads as null if the
    // palette has gone.
    QPointer<QAssetsPaletteWidget> palette(this);
    auto decode = [wanted, libAV, palette] {
        std::shared_ptr<ClipData> clip = wanted.lock();
        if (!clip)
            return;
        // A clip that failed to open is not decoded, but the pane is still refreshed afterwards.
        if (!clip->isFailed()) {
            // Declared empty so that it can be locked conditionally and still hold to the end of
            // this block. It is released before the refresh is posted.
            std::unique_lock<std::mutex> decoding;
            if (libAV)
                decoding = std::unique_lock<std::mutex>(*libAV);
            clip->bufferClipMaxBytes(kPreviewClipBytes);
        }
        // By way of the application object, which outlives the palette.
        postToThreadOf(g_customApplication, [palette] {
            if (palette)
                palette->updateInfoUI();
        });
    };
    ClipDataOpening::openOnPool(m_previewClip, [decode] {
        // Runs once the clip has been opened. With no thread pool the decoding happens right where
        // this callback runs.
        if (ThreadPool* pool = g_customApplication ? g_customApplication->threadPool() : nullptr)
            pool->AddJob(decode);
        else
            decode();
    });
    return m_previewClip;
}

void QAssetsPaletteWidget::setGeneratePreviewToolButton()
{
    QTreeWidgetItem* current = m_assetTree->currentItem();
    m_ui->infoFrame->setEnabled(current != nullptr);
    const std::shared_ptr<AssetEntry> entry = entryOf(current);
    if (!entry)
        return;
    {
        std::lock_guard<std::mutex> lock(entry->mutex);
        // A new preview is made when there is none, when it has no clip or when it belongs to
        // another file, and a sound still playing is stopped first. For the same file the object
        // is reused, which is what lets the test below turn a second press into a stop.
        if (!m_audioPreview || !m_audioPreview->clipData() ||
            m_audioPreview->clipData()->filePath() != entry->filePath) {
            if (m_audioPreview && m_audioPreview->isAudioPlaying())
                m_audioPreview->stopAudio();
            // The clip is shared with the info pane, so selecting a sound and then playing it
            // opens the file once.
            std::shared_ptr<ClipData> clip = previewClip(entry->filePath);
            m_audioPreview = std::make_shared<AudioPreview>(clip);
        }
        if (m_audioPreview->isAudioPlaying())
            m_audioPreview->stopAudio();
        else
            m_audioPreview->playAudio();
    }
    // Called after the block above has released the lock, because updateInfoUI locks the same
    // entry and would otherwise block forever.
    updateInfoUI();
}

// ---- current item

void QAssetsPaletteWidget::setCurrentItemChanged(QTreeWidgetItem*, QTreeWidgetItem*)
{
    // The signal's arguments are not used: both methods ask the tree for its current item, so they
    // can equally be called after a refresh.
    updateButtonBarUI();
    updateInfoUI();
}

// Takes the current entry's lock and holds it to the end, so it must not be called by code that
// already holds it.
void QAssetsPaletteWidget::updateInfoUI()
{
    QTreeWidgetItem* current = m_assetTree->currentItem();
    m_ui->infoFrame->setEnabled(current != nullptr);
    const std::shared_ptr<AssetEntry> entry = entryOf(current);
    if (!entry) {
        for (QLabel* value : m_values)
            value->setText(QString::fromLatin1(kNoValue));
        return;
    }
    std::lock_guard<std::mutex> lock(entry->mutex);
    m_ui->renameToolButton->show();
    m_ui->deleteToolButton->show();
    // A plain pointer into the entry, valid while the lock is held; it must not be kept beyond
    // this method.
    const AssetEntryPreview* preview = entry->preview.get();
    // One of three widgets ends up visible in the preview area: the picture when there is one, the
    // play button for a sound without a picture, and previewLabel for the rest.
    if (preview && preview->image) {
        m_ui->generatePreviewToolButton->hide();
        m_ui->previewLabel->hide();
        m_previewImageLabel->show();
        m_previewImageLabel->setAsset(entry, keyOf(current));
    } else {
        m_ui->generatePreviewToolButton->setVisible(entry->type == AssetEntryTypeAudio);
        if (entry->type == AssetEntryTypeAudio)
            m_ui->generatePreviewToolButton->setText(tr("Play/Stop Audio Preview"));
        m_ui->previewLabel->setVisible(entry->type != AssetEntryTypeAudio);
        m_previewImageLabel->hide();
    }

    const QString noValue = QString::fromLatin1(kNoValue);
    auto orNone = [&](const QString& text) { return text.isEmpty() ? noValue : text; };
    m_values[0]->setText(orNone(toQ(entry->name)));
    m_values[1]->setText(orNone(fileNameText(*entry)));
    m_values[2]->setText(orNone(libraryText(entry->libraryId)));
    m_values[3]->setText(orNone(typeText(entry->type, entry->extension,
                                         preview ? preview->codecName : std::string())));
    m_values[4]->setText(timeText(entry->modifiedTime));
    m_values[5]->setText(timeText(entry->createdTime));
    // An audio file may state any length: the pane shows that of the
    // decoded samples, and nothing until they are decoded.
    const std::shared_ptr<ClipData> audio =
        entry->type == AssetEntryTypeAudio ? previewClip(entry->filePath) : std::shared_ptr<ClipData>();
    // The Dimensions value serves pictures and sounds. A picture's size comes first; otherwise a
    // loaded sound shows its length. While the clip is still opening the placeholder stands, and
    // the refresh posted by previewClip replaces it.
    if (preview && preview->image)
        m_values[6]->setText(QStringLiteral("%1 x %2 pixels").arg(preview->width).arg(preview->height));
    else if (audio && audio->isLoaded() && audio->duration() > 0)
        m_values[6]->setText(durationText(audio->duration()));
    else
        m_values[6]->setText(noValue);
    m_values[7]->setText(sizeText(entry->type, entry->size));
    m_values[8]->setText(orNone(toQ(entry->filePath)));
}

void QAssetsPaletteWidget::updateButtonBarUI()
{
    const std::shared_ptr<AssetEntry> entry = entryOf(m_assetTree->currentItem());
    if (!entry)
        return;
    // The type is copied out so that the lock is not held during the calls into the workspace.
    AssetEntryType type;
    {
        std::lock_guard<std::mutex> lock(entry->mutex);
        type = entry->type;
    }
    m_ui->showInFinderToolButton->setEnabled(true);
    // A library itself cannot be renamed or deleted from here. setRenameToolButton and
    // setDeleteToolButton check the type again themselves.
    m_ui->renameToolButton->setEnabled(type != AssetEntryTypeLibrary);
    m_ui->deleteToolButton->setEnabled(type != AssetEntryTypeLibrary);
    QWorkspaceWidget* workspace = g_customApplication->currentWorkSpaceWidget();
    const int mode = workspace ? static_cast<int>(workspace->viewportMode()) : 0;
    const bool canvasAsset = type == AssetEntryTypePanel || type == AssetEntryTypeImage ||
                             type == AssetEntryTypeLayeredImage;
    const bool stageAsset = type == AssetEntryTypeGroup || type == AssetEntryTypeGeometry;
    // The kind of the current row has to suit the viewport: panels and images go to the canvas,
    // groups and geometry to the stage. This looks at the current row, while addAsset works on the
    // whole selection and sorts it entry by entry.
    m_ui->addToolButton->setEnabled((canvasAsset && mode == ViewportModeCanvas) ||
                                    (stageAsset && mode == ViewportModeStage));
    // Placing in place takes its position, rotation and scale from the selected stage entry, so
    // without one the button is hidden as well as disabled.
    const bool inPlace = stageAsset && mode == ViewportModeStage && workspace && workspace->selectedStageEntry();
    m_ui->addInPlaceToolButton->setEnabled(inPlace);
    m_ui->addInPlaceToolButton->setVisible(inPlace);
}

void QAssetsPaletteWidget::setItemExpanded(QTreeWidgetItem* item)
{
    logStream() << "QAssetsPaletteWidget::setItemExpanded\n";
    setWidgetExpanded(item, true);
}

void QAssetsPaletteWidget::setItemCollapsed(QTreeWidgetItem* item)
{
    logStream() << "QAssetsPaletteWidget::setItemCollapsed\n";
    setWidgetExpanded(item, false);
}

void QAssetsPaletteWidget::setWidgetExpanded(QTreeWidgetItem* item, bool expanded)
{
    const std::shared_ptr<AssetEntry> entry = entryOf(item);
    Project* project = g_customApplication ? g_customApplication->project() : nullptr;
    // A row that updateAssetTree is just inserting has no key yet, so it finds no entry and
    // returns here. Going on would lock a mutex that updateAssetTree already holds on this same
    // thread.
    if (!entry)
        return;
    std::lock_guard<std::mutex> lock(entry->mutex);
    // Kept in the entry, where updateAssetTree reads it when it makes a row, and below also in the
    // project under the path relative to the library. For "daz" the entry is the sole place.
    entry->expanded = expanded;
    if (!project || entry->libraryId == "daz")
        return;
    if (entry->libraryId == "local" || entry->libraryId == "primitive") {
        logStream() << "Set expand " << entry->filePath << " " << expanded << "\n";
        // Local and primitive libraries have a map each in the project. An external library keeps
        // its own, found below by uuid; if none matches, the state stays in the entry alone.
        auto& saved = entry->libraryId == "local" ? project->localAssetsExpandedDirectories()
                                                  : project->primitiveAssetsExpandedDirectories();
        saved[entry->relativePath] = expanded;
        return;
    }
    for (const auto& directory : project->externalAssetsFilePaths()) {
        if (directory && directory->uuid == entry->libraryId) {
            logStream() << "Set expand " << entry->filePath << " " << expanded << "\n";
            directory->expandedFolders[entry->relativePath] = expanded;
            break;
        }
    }
}

// ---- tool buttons

std::string QAssetsPaletteWidget::projectLibraryFolder() const
{
    Project* project = g_customApplication ? g_customApplication->project() : nullptr;
    if (!project)
        return std::string();
    // The parts are joined without a slash between the first two, so parent has to return its
    // trailing one: "/work/film.prj" with "Assets" gives "/work/Assets/". The slash at the end
    // lets callers append a name directly.
    return G3D::FilePath::parent(project->currentFilePath()) + project->localAssetsFilePath() + "/";
}

bool QAssetsPaletteWidget::askName(const QString& label, const QString& initial, QString& text)
{
    QWidget* window = tabWidget() ? tabWidget()->parentPaletteWindow() : nullptr;
    QInputDialog dialog(window, Qt::Sheet);
    dialog.setWindowModality(Qt::WindowModal);
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setLabelText(label);
    dialog.setTextValue(initial);
    QWorkspaceWidget* workspace = g_customApplication->currentWorkSpaceWidget();
    // On cancel the result is false and text is left untouched. True can come with an empty text,
    // so the callers test for that themselves.
    if ((workspace ? workspace->runDialog(dialog) : dialog.exec()) != QDialog::Accepted)
        return false;
    text = dialog.textValue();
    return true;
}

void QAssetsPaletteWidget::refuseName(const QString& title, const QString& text)
{
    QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::Ok);
    g_customApplication->runMessageBox(box);
}

void QAssetsPaletteWidget::setRefreshToolButton() { updateUI(); }

void QAssetsPaletteWidget::setManageToolButton()
{
    if (QWorkspaceWidget* workspace = g_customApplication->currentWorkSpaceWidget())
        workspace->mangeAssetLibraries(true);
}

void QAssetsPaletteWidget::setAddGroupToolButton()
{
    std::string target;
    if (QTreeWidgetItem* current = m_assetTree->currentItem()) {
        const std::shared_ptr<AssetEntry> entry = entryOf(current);
        // A current row whose entry is gone stops here and does not fall back to the project's
        // library.
        if (!entry)
            return;
        std::lock_guard<std::mutex> lock(entry->mutex);
        // With a folder current the new one goes inside it, with a file current beside it, and
        // with nothing current into the project's own library. The lock ends with this block,
        // before the dialog opens.
        if (entry->type == AssetEntryTypeLibrary || entry->type == AssetEntryTypeGroup)
            target = G3D::FilePath::removeTrailingSlash(entry->filePath) + "/";
        else
            target = G3D::FilePath::parent(entry->filePath);
    } else {
        target = projectLibraryFolder();
    }
    if (target.empty())
        return;
    QString name;
    if (!askName(tr("New Group Name: "), tr("Untitled Group"), name) || name.isEmpty())
        return;
    // The name is joined to a folder: one plain name only.
    if (!G3D::FilePath::isSingleName(name.toStdString())) {
        refuseName(tr("Add Folder"), tr("\"%1\" is not a folder name.").arg(name));
        return;
    }
    QDir().mkdir(toQ(target) + name);
    // No row is inserted by hand: the scan finds the new folder on disk and updateAssetTree adds
    // it.
    updateUI();
}

void QAssetsPaletteWidget::setRenameToolButton()
{
    const std::shared_ptr<AssetEntry> entry = entryOf(m_assetTree->currentItem());
    if (!entry)
        return;
    std::string oldPath;
    {
        std::lock_guard<std::mutex> lock(entry->mutex);
        if (entry->type == AssetEntryTypeLibrary)
            return;
        oldPath = entry->filePath;
    }
    // The lock is not held across the dialog: its event loop may deliver the
    // thumbnails thread's end, whose pane refresh takes this entry's lock.
    QString name;
    if (!askName(tr("New File/Group Name:  "), toQ(G3D::FilePath::baseExt(oldPath)), name) || name.isEmpty())
        return;
    // The text replaces the whole last part of the path, extension included, which is why the
    // dialog starts with the name and extension: "oak.png" for /lib/tree.png gives /lib/oak.png,
    // and "oak" gives /lib/oak.
    const std::string newPath = G3D::FilePath::parent(oldPath) + name.toStdString();
    if (!G3D::FilePath::isSingleName(name.toStdString())) {
        refuseName(tr("Rename File/Group"), tr("\"%1\" is not a file or folder name.").arg(name));
        return;
    }
    // The first test keeps an unchanged name from being refused as a clash with itself.
    if (newPath != oldPath && QFileInfo(toQ(newPath)).exists()) {
        // A move over an existing name would lose that file.
        refuseName(tr("Rename File/Group"), tr("\"%1\" already exists.").arg(name));
        return;
    }
    {
        std::lock_guard<std::mutex> lock(entry->mutex);
        logStream() << "MV " << oldPath << "  ->  " << newPath << "\n";
        // Renaming a folder changes the paths of everything below it, and those are the map's
        // keys, so the map is cleared and the list rebuilt. For a file a refresh is enough: the
        // old path has vanished and the scan adds the new one.
        if (G3D::FileSystem::isDirectory(oldPath)) {
            QDir().rename(toQ(oldPath), toQ(newPath));
            // This may drop the map's pointer to the entry whose mutex is locked here; the local
            // shared pointer keeps it alive until the lock is released.
            g_customApplication->assets().clear();
        } else {
            G3D::FileSystem::moveFile(oldPath, newPath);
            G3D::FileSystem::exists(newPath);
        }
    }
    // Outside the locked block, because a refresh locks the entries one after another, this one
    // included.
    updateUI();
}

void QAssetsPaletteWidget::setDeleteToolButton()
{
    const std::shared_ptr<AssetEntry> entry = entryOf(m_assetTree->currentItem());
    if (!entry)
        return;
    // Copied under the lock, so that it is not held while the question is open and the path stays
    // usable whatever happens to the entry meanwhile.
    AssetEntryType type;
    std::string path;
    std::string name;
    {
        std::lock_guard<std::mutex> lock(entry->mutex);
        type = entry->type;
        path = entry->filePath;
        name = entry->name;
    }
    if (type == AssetEntryTypeLibrary)
        return;
    QMessageBox box(QMessageBox::Warning, tr("Delete File/Group"),
                    tr("Are you sure you wish to permently delete ") + QStringLiteral("\"") + toQ(name) +
                        QStringLiteral("\"?"),
                    QMessageBox::Yes | QMessageBox::No);
    box.setDefaultButton(static_cast<QPushButton*>(nullptr));
    // Anything but Yes leaves the file alone, closing the box included.
    if (g_customApplication->runMessageBox(box) != box.button(QMessageBox::Yes))
        return;
    logStream() << "RM " << path << "\n";
    const QFileInfo info(toQ(path));
    // Tested before isDir, which follows links: a link to a folder would count as a folder, and
    // removeRecursively would then delete the contents of the folder behind it.
    if (info.isSymLink())
        QFile::remove(toQ(path)); // the link itself, never what it points at
    else if (info.isDir())
        QDir(toQ(path)).removeRecursively();
    else
        G3D::FileSystem::removeFile(path);
    // The rows are removed by the refresh, which finds that the path, and for a folder the paths
    // below it, no longer exist.
    updateUI();
}

void QAssetsPaletteWidget::setShowInFinderToolButton()
{
    std::string path;
    // The current entry's own path is shown. With no current row it is the project's library
    // folder, and a current row without an entry leaves the path empty, so nothing is opened.
    if (const std::shared_ptr<AssetEntry> entry = entryOf(m_assetTree->currentItem())) {
        std::lock_guard<std::mutex> lock(entry->mutex);
        path = entry->filePath;
    } else if (!m_assetTree->currentItem()) {
        path = projectLibraryFolder();
    }
    if (!path.empty())
        MacQtUtils::highlightInFinder(path);
}

// ---- More menu

void QAssetsPaletteWidget::showMoreButtonMenu()
{
    // Grouping is kept in the preferences and the column flags in this widget, so the ticks are
    // read from both places.
    const ApplicationPreferences* prefs = g_customApplication->preferences();
    m_groupLibrariesAction->setChecked(prefs && prefs->viewAssetLibrariesGroupedSettings());
    m_showLibraryColumnAction->setChecked(m_showLibraryColumn);
    m_showTypeColumnAction->setChecked(m_showTypeColumn);
    m_showModifiedColumnAction->setChecked(m_showModifiedColumn);
    m_showSizeColumnAction->setChecked(m_showSizeColumn);
    m_showPathColumnAction->setChecked(m_showPathColumn);
    m_rebuildAction->setEnabled(g_customApplication->project() != nullptr);
}

void QAssetsPaletteWidget::setRebuildAction()
{
    // The empty map sends updateUI to its rebuild branch, with a new root and new rows.
    g_customApplication->assets().clear();
    updateUI();
}

void QAssetsPaletteWidget::setGroupLibrariesAction()
{
    // The action has already changed its tick when this runs. It is stored before updateUI, since
    // the scan reads the grouping from the preferences, and the map is cleared because existing
    // rows would otherwise stay as they are.
    if (ApplicationPreferences* prefs = g_customApplication->preferences())
        prefs->setViewAssetLibrariesGroupedSettings(m_groupLibrariesAction->isChecked());
    g_customApplication->assets().clear();
    updateUI();
}

void QAssetsPaletteWidget::toggleColumn(bool& flag)
{
    // The reference is to one of the column flags of this widget. It is flipped before updateUI,
    // which reads it for the header and for the texts of the new rows.
    flag = !flag;
    g_customApplication->assets().clear();
    updateUI();
}

void QAssetsPaletteWidget::setShowLibraryColumnAction() { toggleColumn(m_showLibraryColumn); }
void QAssetsPaletteWidget::setShowTypeColumnAction() { toggleColumn(m_showTypeColumn); }
void QAssetsPaletteWidget::setShowModifiedColumnAction() { toggleColumn(m_showModifiedColumn); }
void QAssetsPaletteWidget::setShowSizeColumnAction() { toggleColumn(m_showSizeColumn); }
void QAssetsPaletteWidget::setShowPathColumnAction() { toggleColumn(m_showPathColumn); }

// ---------------------------------------------------------------- placing

void QAssetsPaletteWidget::setAddToolButton() { addAsset(false); }

void QAssetsPaletteWidget::setAddInPlaceToolButton() { addAsset(true); }

QAssetsPaletteWidget::Placement QAssetsPaletteWidget::sortForPlacement(
    const std::vector<std::shared_ptr<AssetEntry>>& selected, int viewportMode)
{
    const bool canvas = viewportMode == ViewportModeCanvas;
    const bool stage = viewportMode == ViewportModeStage;
    // A selected file that does not suit the viewport is reported in skipped. Panels are accepted
    // in both modes, and the contents of selected folders are handled in the second loop.
    Placement placement;
    std::deque<std::pair<std::shared_ptr<AssetEntry>, std::string>> groups;
    for (const std::shared_ptr<AssetEntry>& entry : selected) {
        if (!entry)
            continue;
        switch (entry->type) {
        case AssetEntryTypeImage:
            canvas ? placement.images.push_back(entry) : placement.skipped.push_back(entry->relativePath);
            break;
        case AssetEntryTypeLayeredImage:
            canvas ? placement.layeredImages.push_back(entry) : placement.skipped.push_back(entry->relativePath);
            break;
        case AssetEntryTypePanel:
            placement.panels.push_back(entry);
            break;
        case AssetEntryTypeGeometry:
            if (stage)
                placement.geometry.emplace_back(entry->libraryId, entry->relativePath, std::string());
            else
                placement.skipped.push_back(entry->relativePath);
            break;
        case AssetEntryTypeGroup:
            // Each child waits in the queue with the path of the folder it came from. If "Props"
            // is selected and holds "Chairs" with a stool inside, geometry directly in Props gets
            // the path "Props" and the stool gets "Props/Chairs".
            for (const std::shared_ptr<AssetEntry>& child : entry->children)
                groups.emplace_back(child, entry->name);
            break;
        default:
            placement.skipped.push_back(entry->relativePath);
            break;
        }
    }
    // Breadth first: a folder's own files before those of its subfolders.
    while (!groups.empty()) {
        // Copied and not bound by reference, because pop_front destroys the front element and the
        // loop adds to the same queue.
        const auto [entry, groupPath] = groups.front();
        groups.pop_front();
        // Entries a rescan dropped or another entry consumed are not assets
        // of the folder any more.
        if (!entry || entry->removed || entry->hidden)
            continue;
        // A file inside a folder that does not suit the viewport matches none of these branches
        // and is left out without being reported, unlike a file selected directly.
        if (entry->type == AssetEntryTypeImage && canvas)
            placement.images.push_back(entry);
        else if (entry->type == AssetEntryTypeLayeredImage && canvas)
            placement.layeredImages.push_back(entry);
        else if (entry->type == AssetEntryTypePanel)
            placement.panels.push_back(entry);
        else if (entry->type == AssetEntryTypeGeometry && stage)
            placement.geometry.emplace_back(entry->libraryId, entry->relativePath, groupPath);
        else if (entry->type == AssetEntryTypeGroup)
            for (const std::shared_ptr<AssetEntry>& child : entry->children)
                groups.emplace_back(child, groupPath + "/" + entry->name);
    }
    return placement;
}

void QAssetsPaletteWidget::addAsset(bool inPlace)
{
    QWorkspaceWidget* workspace = g_customApplication ? g_customApplication->currentWorkSpaceWidget() : nullptr;
    Project* project = g_customApplication ? g_customApplication->project() : nullptr;
    if (!workspace || !project)
        return;
    workspace->completeTool(true);
    std::vector<std::shared_ptr<AssetEntry>> selected;
    // The copies, not the map's own objects, are passed on for sorting. Rows whose entry is gone
    // are left out.
    for (QTreeWidgetItem* item : m_assetTree->selectedItems())
        if (const std::shared_ptr<AssetEntry> entry = entryOf(item))
            selected.push_back(std::make_shared<AssetEntry>(*entry));
    const Placement placement = sortForPlacement(selected, int(workspace->viewportMode()));

    // The message does not stop the import: what did suit the viewport is placed after the box is
    // closed.
    if (!placement.skipped.empty()) {
        QString text = QStringLiteral("Unkown Supported Assets Skipped:\n\n");
        for (const std::string& path : placement.skipped)
            text += "\"" + QString::fromStdString(path) + "\"\n";
        QMessageBox box(QMessageBox::Critical, QStringLiteral("Asset Import Error"), text, QMessageBox::Ok, nullptr);
        g_customApplication->runMessageBox(box);
    }

    const std::string panelUuid = project->currentPanelUuid();
    std::deque<Command*> commands;
    if (!placement.geometry.empty()) {
        // A plain add puts the geometry at the origin, unrotated and at scale one. In place it
        // takes those values from the selected stage entry, and if nothing is selected any more no
        // geometry command is made.
        if (!inPlace) {
            commands.push_back(new ImportGeometryCommand(panelUuid, placement.geometry, G3D::Vector3::zero(),
                                                         G3D::Matrix3::identity(), G3D::Vector3::one(), true));
        } else if (const std::shared_ptr<StageEntry> target = workspace->selectedStageEntry()) {
            G3D::Matrix3 rotation;
            target->rotation(rotation);
            commands.push_back(new ImportGeometryCommand(panelUuid, placement.geometry, target->translation(),
                                                         rotation, target->scale(), true));
        }
    }
    // Image layers go into the current panel, so without one no image commands are made.
    if (!panelUuid.empty()) {
        for (const std::shared_ptr<AssetEntry>& image : placement.images)
            commands.push_back(new NewLayerFromImageFileCommand(panelUuid, image->filePath, true, false, 0, 0));
        for (const std::shared_ptr<AssetEntry>& layered : placement.layeredImages)
            commands.push_back(new NewLayersFromLayeredImageFileCommand(panelUuid, layered->filePath, true, false, 0,
                                                                        0, true, true));
    }
    // Geometry and images of one press are executed as a single compound command. A selection of
    // panels alone leaves the list empty, and then none is made.
    if (!commands.empty())
        workspace->execModelImports(std::make_shared<CompoundCommand>(commands, "Add Assets", false), "");

    if (placement.panels.empty())
        return;
    std::vector<std::shared_ptr<Panel>> panels;
    for (const std::shared_ptr<AssetEntry>& entry : placement.panels) {
        auto panel = std::make_shared<Panel>();
        panel->setCurrentFilePath(entry->filePath);
        logStream() << "  LOAD PANEL: " << entry->filePath << "\n";
        std::string errors;
        // The parts load in the order header, canvas, stage, and the first that fails ends the
        // test with its text in errors. Returning here leaves the images and geometry already
        // executed above in place.
        if (!panel->loadHeader(errors) || !panel->loadCanvas(errors) || !panel->loadStage(errors)) {
            // All or nothing: the panels loaded before stay out as well.
            QMessageBox box(QMessageBox::Critical, tr("Error"),
                            QStringLiteral("Panel failed to load:\n  ") + QString::fromStdString(errors),
                            QMessageBox::Ok, nullptr);
            g_customApplication->runMessageBox(box);
            return;
        }
        panel->setName("TEMP");
        // The path was needed for loading. A new uuid keeps two additions of the same asset apart,
        // and the empty path means the panel no longer refers to the library's file.
        panel->generateNewUuid();
        panel->setCurrentFilePath(std::string());
        panels.push_back(panel);
    }
    workspace->addPanels(panels, project->currentPanelUuid(), true, true, true, false);
    g_customApplication->updateUI_projectChanged();
}

// ---------------------------------------------------------------- dragging

QMimeData* QAssetsPaletteWidget::assetMimeData(const AssetEntry& entry, const std::string& key)
{
    // An entry type with no single-asset MIME type gives null, which dragAsset takes as not
    // draggable. Otherwise the caller owns the returned data.
    const QString type = QAssetsTreeWidget::singleAssetMimeType(entry.type);
    if (type.isEmpty())
        return nullptr;
    auto* data = new QMimeData();
    // The key's bytes up to its first NUL, with no terminator.
    data->setData(type, QByteArray(key.c_str()));
    return data;
}

QMimeData* QAssetsPaletteWidget::assetsMimeData(const std::vector<std::shared_ptr<AssetEntry>>& entries)
{
    std::vector<CanvasAssetsPayload::Entry> records;
    for (const std::shared_ptr<AssetEntry>& entry : entries) {
        CanvasAssetsPayload::Entry record;
        // A null entry still adds an empty record, so the payload has as many records as there are
        // entries.
        if (entry) {
            AssetEntry::typeToString(entry->type, record.typeName);
            record.path = entry->filePath;
        }
        records.push_back(std::move(record));
    }
    auto* data = new QMimeData();
    data->setData(QLatin1String(CanvasAssetsPayload::kMimeType), CanvasAssetsPayload::write(records));
    return data;
}

namespace {

// The picture under the pointer: the text, and below it the preview at its
// logical size when there is one.
QPixmap dragPixmap(const QString& text, const std::shared_ptr<AssetEntryPreview>& preview, float ratio)
{
    // The widget is not shown; it is used to lay out the text and picture and is then drawn into a
    // pixmap. Its labels are its children and are destroyed with it.
    QWidget widget;
    widget.setStyleSheet(
        QStringLiteral("color: rgb(200, 200, 200); background: rgb(80, 80, 80); font-size: 10px;"));
    auto* column = new QVBoxLayout(&widget);
    column->setSpacing(8);
    column->setContentsMargins(8, 8, 8, 8);
    auto* row = new QHBoxLayout();
    row->setSpacing(8);
    row->setContentsMargins(8, 0, 6, 0);
    row->addWidget(new QLabel(text, &widget));
    column->addLayout(row);
    if (preview && preview->image) {
        const SimpleImage& image = *preview->image;
        // QImage reads the buffer without knowing its length, so at least width times height times
        // 4 bytes must be there. The product is taken in 64 bits: 40000 by 40000 needs 6400000000
        // bytes, which 32 bits cannot hold.
        if (image.data && image.width > 0 && image.height > 0 &&
            image.size >= uint64_t(image.width) * uint64_t(image.height) * 4) {
            // A ratio of zero or below counts as 1. A picture 400 pixels wide with ratio 2 gets a
            // label 200 wide and is still drawn with its full detail.
            const float pixelRatio = preview->pixelRatio > 0.0f ? preview->pixelRatio : 1.0f;
            auto* picture = new QLabel(&widget);
            picture->setFixedSize(int(float(image.width) / pixelRatio), int(float(image.height) / pixelRatio));
            // QImage borrows the buffer, and the pixmap made from it has its own pixels, so the
            // preview has to live just until this call is done. The format ignores the fourth
            // byte, so the picture is drawn opaque.
            QPixmap pixels = QPixmap::fromImage(
                QImage(image.data, image.width, image.height, image.width * 4, QImage::Format_RGBX8888));
            if (pixelRatio > 1.0f)
                pixels.setDevicePixelRatio(pixelRatio);
            picture->setPixmap(pixels);
            column->addWidget(picture);
        }
    }
    widget.adjustSize();
    QPixmap pixmap = widget.grab();
    pixmap.setDevicePixelRatio(ratio);
    return pixmap;
}

// The point of the picture that sits under the pointer, counted from its top left corner, so the
// picture extends mostly to the right of the pointer and below it.
constexpr QPoint kDragHotSpot(4, 6);

} // namespace

void QAssetsPaletteWidget::dragAsset(std::shared_ptr<AssetEntry> entry, const std::string& key)
{
    if (!entry)
        return;
    // Made before the drag, so that an asset that cannot be dragged ends here without one being
    // started.
    QMimeData* data = assetMimeData(*entry, key);
    if (!data)
        return;
    QDrag drag(this);
    // The drag takes ownership of the data, so it is not deleted here, and it can still be read
    // for the log line below.
    drag.setMimeData(data);
    drag.setPixmap(dragPixmap(QString::fromStdString(entry->name), entry->preview,
                              QCustomApplication::devicePixelRatio(this)));
    drag.setHotSpot(kDragHotSpot);
    logStream() << "DRAG  " << data->formats().value(0).toStdString() << "\n";
    // A runner, when set, receives the finished drag in place of exec, which runs its own loop
    // until the drop. The data and picture are therefore set before this point.
    if (m_dragRunner)
        m_dragRunner(drag);
    else
        drag.exec(Qt::MoveAction, Qt::MoveAction);
}

void QAssetsPaletteWidget::dragAssets(std::vector<std::shared_ptr<AssetEntry>>& entries)
{
    // Unlike the single-asset form this does not return null: types are not filtered, and each
    // record carries its type name.
    QMimeData* data = assetsMimeData(entries);
    QDrag drag(this);
    drag.setMimeData(data);
    // The null preview leaves the picture with the text alone, such as "3 Assets".
    drag.setPixmap(dragPixmap(QString::number(entries.size()) + tr(" Assets"), nullptr,
                              QCustomApplication::devicePixelRatio(this)));
    drag.setHotSpot(kDragHotSpot);
    logStream() << "DRAG  " << data->formats().value(0).toStdString() << "\n";
    if (m_dragRunner)
        m_dragRunner(drag);
    else
        drag.exec(Qt::MoveAction, Qt::MoveAction);
}
