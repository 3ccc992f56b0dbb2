/*
 * Shows the current panel's stage as a tree with one row per entry, and turns selection, renaming
 * and button presses into workspace commands. Data goes one way through updateUI, which throws the
 * rows away and builds them again from the stage; the slots go the other way, reading an entry's
 * uuid back from the row and handing it to a command. Folding a row is the exception: it is
 * written straight into the entry. The two directions are kept from feeding each other by
 * m_rebuilding, by blocked tree signals and by m_runningCommand. m_rows maps uuids to the rows of
 * the latest rebuild and must be cleared together with the tree.
 */
#include "UI/Palettes/QStageOutlinerPaletteWidget.h"
#include "ui_QStageOutlinerPaletteWidget.h"

#include "App/App/Application.h"
#include "App/App/Preferences/ApplicationPreferences.h"
#include "App/App/ProjectPanelManager.h"
#include "Commands-Qt/Stage/NewStageEntryCommands.h"
#include "Commands-Qt/Stage/SelectStageEntryCommand.h"
#include "Commands-Qt/Stage/StageCopyCommands.h"
#include "Commands-Qt/Stage/StageEntryCommands.h"
#include "Commands-Qt/Stage/StageEntryPropertyCommands.h"
#include "Commands-Qt/Stage/StageParentingCommands.h"
#include "Core/Log.h"
#include "Core/Panel.h"
#include "Core/Project.h"
#include "Core/Stage.h"
#include "Core/StageEntryCamera.h"
#include "Core/StageEntryNull.h"
#include "UI/CurrentApplication.h"
#include "UI/Palettes/PaletteIcons.h"
#include "UI/Palettes/QStageOutlinerTreeItemDelegate.h"
#include "UI/Palettes/QStageOutlinerTreeWidget.h"
#include "UI/QCustomApplication.h"
#include "UI/QtUtils.h"
#include "UI/Workspaces/QWorkspaceWidget.h"

#include <QHeaderView>
#include <QMenu>
#include <QPixmap>
#include <QScrollBar>

#include <algorithm>
#include <deque>
#include <vector>

namespace {

const char* const kOutlinerToolBarStyle = "QToolButton { border: 0px; background-color: rgba(255, 255, 255, 0); }";

// Selected rows get a light grey background with black text, which is why markerIcon supplies a
// separate dark image for the selected state.
const char* const kTreeStyle =
    "QHeaderView::section { color: rgb(200, 200, 200); size: 6px; height: 8px; padding: 3px; padding-left: 8px; }\n"
    "QHeaderView::section::disabled { color: rgb(140, 140, 140); }\n"
    "QTreeWidget::disabled { background-color: rgb(60, 60, 60); }\n"
    "QTreeWidget::item { border-bottom: 1px solid #303030; border-right: 1px solid #303030; size: 7px; height: 20px; "
    "padding: 1px; padding-top: 2px; padding-bottom: 2px; }\n"
    "QTreeWidget::branch { border-bottom: 1px solid #303030; size: 7px; height: 20px; padding: 4px; padding-top: 2px; "
    "padding-bottom: 2px; }\n"
    "QTreeWidget::item::selected, QTreeWidget::branch::selected { background-color: rgb(150, 150, 150); color: black; }\n"
    "QTreeView::branch:has-children:!has-siblings:closed, QTreeView::branch:closed:has-children:has-siblings { "
    "border-image: none; image: url(:/PaletteIcons/collapseSymbolTree); }\n"
    "QTreeView::branch:open:has-children:!has-siblings, QTreeView::branch:open:has-children:has-siblings { "
    "border-image: none; image: url(:/PaletteIcons/expandSymbolTree); }\n";

// The columns of a row.
constexpr int kLabelColumn = 0;
// The three column indexes must agree with the column count and the order of the header labels set
// in the constructor.
constexpr int kLockedColumn = 1;
constexpr int kVisibilityColumn = 2;
constexpr int kMarkerColumnWidth = 26;
// Two marker columns of 26 make 52, and 2 more are left as margin. A change of kMarkerColumnWidth
// or of the number of marker columns has to be carried over here by hand.
constexpr int kMarkerColumnsAndMargin = 54;

// A marker: the light image on normal rows, the dark one on selected rows.
QIcon markerIcon(QWidget* owner, const char* light, const char* dark) {
    QIcon icon;
    // On a dense screen the "@2x" picture is loaded and marked with ratio 2, so a picture 32
    // pixels wide still takes up 16 logical units. Without the mark it would be laid out at twice
    // the size.
    const bool large = QCustomApplication::devicePixelRatio(owner) > 1.0f;
    for (const auto& [name, mode] : {std::pair{light, QIcon::Normal}, std::pair{dark, QIcon::Selected}}) {
        QPixmap picture(QString::fromLatin1(name) + (large ? QStringLiteral("@2x") : QString()));
        if (large)
            picture.setDevicePixelRatio(2.0);
        // Both pictures go into one icon under different modes, so the view swaps them when a row
        // is selected and no rebuild is needed for it.
        icon.addPixmap(picture, mode);
    }
    return icon;
}

QIcon typeIcon(QWidget* owner, const StageEntry& entry) {
    const char* name = nullptr;
    switch (entry.type()) {
    case StageEntryTypeNull: {
        // The cast gives null if the entry reports the null type but is of another class. The test
        // then fails as it does for any null type other than the locator, and the folder icon is
        // used.
        const auto* null = dynamic_cast<const StageEntryNull*>(&entry);
        name = null && null->nullType == StageEntryNullTypeLocator ? ":/AssetIcons/assetLocatorIcon"
                                                                    : ":/AssetIcons/assetFolderIcon";
        break;
    }
    case StageEntryTypeModel:
        name = ":/AssetIcons/assetGeometryIcon";
        break;
    case StageEntryTypeLight:
        name = ":/AssetIcons/assetLightIcon";
        break;
    case StageEntryTypeDecal:
        name = ":/AssetIcons/assetDecalIcon";
        break;
    case StageEntryTypeCamera:
        name = ":/AssetIcons/assetCameraIcon";
        break;
    default:
        // Types without a picture leave here with an empty icon, so name is never null when it
        // reaches the conversion below.
        return QIcon();
    }
    return PaletteIcons::icon(owner, QString::fromLatin1(name));
}

} // namespace

QStageOutlinerPaletteWidget::QStageOutlinerPaletteWidget(QWidget* parent) : QPaletteWidget(parent) {
    m_ui = std::make_unique<Ui_StageOutlinerPaletteWidget>();
    m_ui->setupUi(this);
    // Stays disabled until updateUI finds a loaded stage shown in stage mode.
    setEnabled(false);
    m_ui->toolBarWidget->setStyleSheet(QLatin1String(kOutlinerToolBarStyle));

    m_tree = new QStageOutlinerTreeWidget(m_ui->widget, this);
    m_ui->verticalLayout_2->addWidget(m_tree);
    m_tree->setColumnCount(3);
    m_tree->setHeaderLabels({tr("Label"), tr("Locked"), tr("Visibility")});
    m_tree->header()->hide();
    m_tree->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The bar is permanently shown so that its width can be taken off the label column in
    // updateColumnWidths, whatever the number of rows.
    m_tree->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The rows must keep the order in which updateUI inserts them: preset cameras first, then the
    // entries sorted by label within each parent. Sorting by the view would mix the two groups.
    m_tree->setSortingEnabled(false);
    m_tree->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_tree->setItemDelegateForColumn(kLabelColumn, new QStageOutlinerTreeItemDelegate(m_tree));
    // Lets the header accept the narrow widths that updateColumnWidths asks for, 26 for a marker
    // and down to 1 for the label; a style's own minimum could be larger.
    m_tree->header()->setMinimumSectionSize(1);
    // A stretched last section would give the visibility column the spare space and override the
    // fixed width set for it.
    m_tree->header()->setStretchLastSection(false);
    m_tree->setLineWidth(0);
    m_tree->setStyleSheet(QLatin1String(kTreeStyle));

    const std::pair<QToolButton*, const char*> icons[] = {
        {m_ui->deleteToolButton, ":/PaletteIcons/PaletteIconMinus"},
        {m_ui->addToolButton, ":/PaletteIcons/PaletteIconAdd"},
        {m_ui->duplicateToolButton, ":/PaletteIcons/PaletteIconDuplicate"},
        {m_ui->newGroupToolButton, ":/PaletteIcons/PaletteIconNewGroup"},
        {m_ui->addToGroupToolButton, ":/PaletteIcons/PaletteIconAddGroup"}};
    for (const auto& [button, name] : icons)
        PaletteIcons::setIcon(button, this, QString::fromLatin1(name));

    initTooltips();

    using Palette = QStageOutlinerPaletteWidget;
    connect(m_tree, &QTreeWidget::itemSelectionChanged, this, &Palette::setItemSelectionChanged);
    connect(m_tree->verticalScrollBar(), &QScrollBar::valueChanged, this, &Palette::setTreeWidgetVerticalScrollBar);
    // itemChanged fires for changes of text, icon and data made by code as well as for edits by
    // the user, so code that fills rows must block the tree's signals first.
    connect(m_tree, &QTreeWidget::itemChanged, this, &Palette::setItemChanged);
    connect(m_tree, &QTreeWidget::itemExpanded, this, &Palette::setItemExpanded);
    connect(m_tree, &QTreeWidget::itemCollapsed, this, &Palette::setItemCollapsed);
    connect(m_ui->newGroupToolButton, &QToolButton::released, this, &Palette::setNewGroupToolButton);
    connect(m_ui->addToGroupToolButton, &QToolButton::released, this, &Palette::setAddToGroupToolButton);
    connect(m_ui->deleteToolButton, &QToolButton::released, this, &Palette::setDeleteToolButton);
    connect(m_ui->duplicateToolButton, &QToolButton::released, this, &Palette::setDuplicateToolButtonButton);

    buildAddMenu();
}

QStageOutlinerPaletteWidget::~QStageOutlinerPaletteWidget() = default;

// The preference for development features is read when the menu is built, so the choice of items
// is fixed from then on. With no application or no preferences the development items are left out.
void QStageOutlinerPaletteWidget::buildAddMenu() {
    const Application* application = Application::current();
    const bool development =
        application && application->preferences() && application->preferences()->showDevelopmentFeatures();
    // The menu has no parent widget and QToolButton::setMenu does not take ownership, so m_addMenu
    // must hold it for as long as the button may open it.
    m_addMenu = std::make_unique<QMenu>();
    using Palette = QStageOutlinerPaletteWidget;
    m_addMenu->addAction(tr("New Locator"), this, &Palette::setStageAddLocatorAction);
    m_addMenu->addSeparator();
    m_addMenu->addAction(tr("New Spotlight"), this, &Palette::setStageAddSpotLightAction);
    if (development)
        m_addMenu->addAction(tr("New Point Light"), this, &Palette::setStageAddPointLightAction)->setEnabled(false);
    m_addMenu->addAction(tr("New Directional Light"), this, &Palette::setStageAddDirectionalLightAction);
    if (development) {
        m_addMenu->addSeparator();
        m_addMenu->addAction(tr("New Decal"), this, &Palette::setStageAddDecalAction);
    }
    m_ui->addToolButton->setMenu(m_addMenu.get());
    // A press opens the menu at once, so the add button needs no connection of its own in the
    // constructor.
    m_ui->addToolButton->setPopupMode(QToolButton::InstantPopup);
}

void QStageOutlinerPaletteWidget::initTooltips() {
    logStream() << "QStageOutlinerPaletteWidget::initTooltips" << std::endl;
    const QString link = QStringLiteral("<br><br> <a href=\"") + QLatin1String(QtUtils::documentationBaseAddress) +
                         QStringLiteral("Colour_Swatches#Quick_Colour_Swatches\">More Info</a>");
    const std::pair<QWidget*, QString> texts[] = {
        {m_ui->newGroupToolButton, tr("New Group: Add new empty Group Object to Stage.")},
        {m_ui->addToGroupToolButton, tr("Add To Group: Add new Group Object to Stage containing Selected Stage "
                                        "Objects.")},
        {m_ui->deleteToolButton, tr("Delete: Remove selected Stage Objects from Stage.")},
        {m_ui->duplicateToolButton, tr("Duplicated: Duplicated selected Stage Objects in Stage.")},
        {m_ui->addToolButton, tr("Add: Popup Menu. Items to add various new objects to Stage.")}};
    for (const auto& [widget, sentence] : texts)
        widget->setWhatsThis(sentence + link);
}

void QStageOutlinerPaletteWidget::showEvent(QShowEvent* event) {
    updateColumnWidths();
    QPaletteWidget::showEvent(event);
    // updateUI returns early while the palette is hidden, so changes made in that time are caught
    // up here. The widget already counts as visible when its show event arrives.
    updateUI();
}

void QStageOutlinerPaletteWidget::resizeEvent(QResizeEvent* event) {
    updateColumnWidths();
    QPaletteWidget::resizeEvent(event);
}

// The label column takes what the scroll bar and the markers leave over. With a tree 300 wide and
// a bar of 15 that is 300 - 15 - 54 = 231. A very narrow tree would give zero or less, so the
// result is held at 1 or more.
void QStageOutlinerPaletteWidget::updateColumnWidths() {
    m_tree->setColumnWidth(kLabelColumn,
                           std::max(1, m_tree->width() - m_tree->verticalScrollBar()->width() - kMarkerColumnsAndMargin));
    m_tree->setColumnWidth(kLockedColumn, kMarkerColumnWidth);
    m_tree->setColumnWidth(kVisibilityColumn, kMarkerColumnWidth);
}

// The pointer belongs to the tree and is good only until the next rebuild deletes the rows. A uuid
// without a row gives null.
QTreeWidgetItem* QStageOutlinerPaletteWidget::row(const std::string& uuid) const {
    const auto found = m_rows.find(uuid);
    return found == m_rows.end() ? nullptr : found->second;
}

// ------------------------------------------------------------------ rebuild

void QStageOutlinerPaletteWidget::updateUI() {
    // While the selection slot runs its command, a refresh caused by that command must not delete
    // the rows, since the tree is still in the middle of emitting its signal. The selection in the
    // tree is already the new one, so nothing is lost by skipping it.
    if (m_runningCommand || !isVisible())
        return;
    QWorkspaceWidget* workspace = currentWorkspace();
    Application* application = Application::current();
    const std::shared_ptr<Panel> panel = workspace ? workspace->panel() : nullptr;
    if (!workspace || !application || !application->project() || !panel || !panel->stageLoaded() ||
        workspace->viewportMode() != ViewportModeStage) {
        // The rows stay as the last rebuild left them.
        setEnabled(false);
        return;
    }
    setEnabled(true);
    Stage* stage = panel->stage(true);
    // Read before clearing, which scrolls the tree to the top.
    const auto remembered = m_scrollPositions.find(panel->uuid());
    const int scroll = remembered == m_scrollPositions.end() ? 0 : remembered->second;

    // Two guards are needed. Blocking the tree stops its own signals, so filling, expanding and
    // selecting rows starts no commands; the scroll bar is a separate object whose signal still
    // arrives, and m_rebuilding makes its slot ignore it.
    m_rebuilding = true;
    const bool wasBlocked = m_tree->blockSignals(true);
    // Clearing the tree deletes its items, so the map has to be emptied with it or row() would
    // hand out dangling pointers.
    m_rows.clear();
    m_tree->clear();
    // The cameras are added in this fixed order above the entries, and one that is null is
    // skipped.
    for (const auto& camera :
         {stage->panelCamera(), stage->editCamera(), stage->frontCamera(), stage->topCamera(), stage->leftCamera()})
        if (camera)
            addPresetCamera(camera);
    // The root gets no row of its own; its children become the top level of the tree.
    updateObjectTree(stage->root());
    // The selection is restored from the stage, not from the old rows. A selected uuid that has no
    // row is passed over.
    for (const std::string& uuid : stage->stageEntriesSelected())
        if (QTreeWidgetItem* selected = row(uuid))
            selected->setSelected(true);
    // Puts back the earlier state instead of plainly unblocking, so a caller that had blocked the
    // tree itself keeps it blocked.
    m_tree->blockSignals(wasBlocked);
    m_rebuilding = false;

    // The scroll range follows the new rows only once they are laid out.
    m_tree->doItemsLayout();
    // The bar clamps the value to its new range: a remembered 400 with a range ending at 250
    // becomes 250. m_rebuilding is false again by now, so a change of value here is stored for the
    // panel like a scroll by the user.
    m_tree->verticalScrollBar()->setValue(scroll);
}

void QStageOutlinerPaletteWidget::addPresetCamera(const std::shared_ptr<StageEntryCamera>& camera) {
    auto* item = new QTreeWidgetItem(m_tree);
    // Without the editable and drag flags a preset camera can be selected, but not renamed in
    // place or dragged as the object rows can.
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    item->setText(kLabelColumn, QString::fromStdString(camera->label()));
    item->setIcon(kLabelColumn, PaletteIcons::icon(this, QStringLiteral(":/AssetIcons/assetCameraIcon")));
    // The hidden uuid is the link from a row back to its entry. The slots look entries up by it
    // and not by label, since labels may repeat.
    item->setData(kLabelColumn, Qt::UserRole, QString::fromStdString(camera->uuid()));
    // A preset camera has no parent to inherit from: never greyed.
    if (camera->locked())
        item->setIcon(kLockedColumn, markerIcon(this, ":/PaletteIcons/lockSymbolLight", ":/PaletteIcons/lockSymbolDark"));
    if (camera->visibility())
        item->setIcon(kVisibilityColumn,
                      markerIcon(this, ":/PaletteIcons/tickSymbolLight", ":/PaletteIcons/tickSymbolDark"));
    m_rows[camera->uuid()] = item;
}

// Adds rows for everything below the entry, depth first. A child is registered in m_rows before
// the recursion into it, so its own children find their parent row there.
void QStageOutlinerPaletteWidget::updateObjectTree(const std::shared_ptr<StageEntry>& entry) {
    if (!entry)
        return;
    // The sort works on a copy and leaves the order of the children in the stage alone. Being
    // stable, it keeps two children both labelled "Box" in their stage order, so they do not swap
    // places between rebuilds.
    std::vector<std::shared_ptr<StageEntry>> children;
    for (const std::shared_ptr<StageEntry>& child : entry->children())
        if (child)
            children.push_back(child);
    // Byte order of the UTF-8 labels, no locale: upper case first.
    std::stable_sort(children.begin(), children.end(),
                     [](const auto& a, const auto& b) { return a->label() < b->label(); });
    for (const std::shared_ptr<StageEntry>& child : children) {
        const std::shared_ptr<StageEntry>& parent = child->parent();
        // A parent that itself has no parent is the root, which has no row. In root > Group > Box,
        // Group therefore goes to the top level, while Box finds Group's row. A parent missing
        // from m_rows also puts the child at the top level.
        QTreeWidgetItem* parentRow = parent && parent->parent() ? row(parent->uuid()) : nullptr;
        auto* item = parentRow ? new QTreeWidgetItem(parentRow) : new QTreeWidgetItem(m_tree);
        m_rows[child->uuid()] = item;
        item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsDragEnabled | Qt::ItemIsEnabled);
        item->setText(kLabelColumn, QString::fromStdString(child->label()));
        item->setIcon(kLabelColumn, typeIcon(this, *child));
        item->setData(kLabelColumn, Qt::UserRole, QString::fromStdString(child->uuid()));
        // The entry's own lock wins and shows the bright symbol; a lock that only comes from above
        // shows the greyed one, and an unlocked entry shows nothing.
        if (child->locked())
            item->setIcon(kLockedColumn,
                          markerIcon(this, ":/PaletteIcons/lockSymbolLight", ":/PaletteIcons/lockSymbolDark"));
        else if (child->worldLocked())
            item->setIcon(kLockedColumn, markerIcon(this, ":/PaletteIcons/lockSymbolLightGreyed",
                                                    ":/PaletteIcons/lockSymbolDarkGreyed"));
        // The tick follows the entry's own setting and is greyed when the entry is switched on but
        // its world visibility is off. An entry switched off itself shows no tick, whatever its
        // parents say.
        if (child->visibility())
            item->setIcon(kVisibilityColumn,
                          child->worldVisibility()
                              ? markerIcon(this, ":/PaletteIcons/tickSymbolLight", ":/PaletteIcons/tickSymbolDark")
                              : markerIcon(this, ":/PaletteIcons/tickSymbolLightGreyed",
                                           ":/PaletteIcons/tickSymbolDarkGreyed"));
        if (!child->children().empty()) {
            // Expansion is kept by the view, so it can be set only because the item was created
            // inside the tree. The blocked signals keep this from calling setItemExpanded.
            item->setExpanded(child->displayChildren());
            updateObjectTree(child);
        }
    }
}

// -------------------------------------------------------------- tree slots

void QStageOutlinerPaletteWidget::setItemSelectionChanged() {
    QWorkspaceWidget* workspace = currentWorkspace();
    if (m_rebuilding || !workspace || !workspace->panel())
        return;
    // The command runs in replace mode, so it needs the whole selection and not just the rows that
    // changed. With nothing selected the list is empty.
    std::deque<std::string> uuids;
    for (const QTreeWidgetItem* item : m_tree->selectedItems())
        uuids.push_back(item->data(kLabelColumn, Qt::UserRole).toString().toStdString());
    // Must be set before the command runs and reset after it, because updateUI stays off while it
    // is true; left set, the palette would stop refreshing.
    m_runningCommand = true;
    workspace->execAndAddUndoPoint(new SelectStageEntryCommand(workspace->panel()->uuid(), uuids,
                                                               SelectStageEntryCommand::SelectStageEntryCommandModeReplace,
                                                               false),
                                   "");
    m_runningCommand = false;
}

// Positions are kept per panel uuid, so going back to a panel brings back its own scroll position
// through updateUI.
void QStageOutlinerPaletteWidget::setTreeWidgetVerticalScrollBar(int value) {
    QWorkspaceWidget* workspace = currentWorkspace();
    // A rebuild's own scrolling is not the user's.
    if (!m_rebuilding && workspace && workspace->panel())
        m_scrollPositions[workspace->panel()->uuid()] = value;
}

// Handles a label edited in place. It has no m_rebuilding check of its own and relies on updateUI
// blocking the tree's signals while the rows are filled.
void QStageOutlinerPaletteWidget::setItemChanged(QTreeWidgetItem* item, int column) {
    QWorkspaceWidget* workspace = currentWorkspace();
    if (column != kLabelColumn || !item || !workspace || !workspace->panel() || !workspace->stage())
        return;
    const std::string uuid = item->data(kLabelColumn, Qt::UserRole).toString().toStdString();
    const StageEntries& entries = workspace->stage()->stageEntries();
    const auto found = entries.find(uuid);
    if (found == entries.end() || !found->second)
        return;
    const std::string text = item->text(kLabelColumn).toStdString();
    // The signal also comes when the text is the same as the label, for example after a change of
    // icon or data on this column. The comparison keeps those from adding an undo point that
    // changes nothing.
    if (text != found->second->label())
        workspace->execAndAddUndoPoint(new SetEntryLabelCommand(workspace->panel()->uuid(), uuid, text), "");
}

void QStageOutlinerPaletteWidget::setItemExpanded(QTreeWidgetItem* item) {
    QWorkspaceWidget* workspace = currentWorkspace();
    if (!item || !workspace || !workspace->stage())
        return;
    const StageEntries& entries = workspace->stage()->stageEntries();
    const auto found = entries.find(item->data(kLabelColumn, Qt::UserRole).toString().toStdString());
    // Written directly into the entry without a command, so folding adds no undo point here. The
    // next rebuild reads the flag back through displayChildren.
    if (found != entries.end() && found->second)
        found->second->setDisplayChildren(true);
}

void QStageOutlinerPaletteWidget::setItemCollapsed(QTreeWidgetItem* item) {
    QWorkspaceWidget* workspace = currentWorkspace();
    if (!item || !workspace || !workspace->stage())
        return;
    const StageEntries& entries = workspace->stage()->stageEntries();
    const auto found = entries.find(item->data(kLabelColumn, Qt::UserRole).toString().toStdString());
    // The counterpart of setItemExpanded; without it a row closed by the user would open again at
    // the next rebuild.
    if (found != entries.end() && found->second)
        found->second->setDisplayChildren(false);
}

// ---------------------------------------------------------------- buttons

void QStageOutlinerPaletteWidget::setNewGroupToolButton() {
    // Unlike the selection slot, this and the other button slots leave m_runningCommand alone, so
    // a refresh that their commands cause can rebuild the rows.
    QWorkspaceWidget* workspace = currentWorkspace();
    if (workspace && workspace->panel())
        workspace->execAndAddUndoPoint(new NewStageGroupCommand(workspace->panel()->uuid(), "Untitled Group", true),
                                       "");
}

void QStageOutlinerPaletteWidget::setAddToGroupToolButton() {
    QWorkspaceWidget* workspace = currentWorkspace();
    if (!workspace || !workspace->panel() || !workspace->stage())
        return;
    // The selection is read from the stage and not from the rows; setItemSelectionChanged keeps
    // the stage in step with what the user picks in the tree.
    workspace->execAndAddUndoPoint(new GroupStageObjectsCommand(workspace->panel()->uuid(),
                                                                workspace->stage()->stageEntriesSelected(),
                                                                "Untitled Group", true, true, true),
                                   "");
}

void QStageOutlinerPaletteWidget::setDeleteToolButton() {
    QWorkspaceWidget* workspace = currentWorkspace();
    if (!workspace || !workspace->panel() || !workspace->stage())
        return;
    workspace->execAndAddUndoPoint(
        new DeleteGeometryCommand(workspace->panel()->uuid(), workspace->stage()->stageEntriesSelected()), "");
}

void QStageOutlinerPaletteWidget::setDuplicateToolButtonButton() {
    QWorkspaceWidget* workspace = currentWorkspace();
    Application* application = Application::current();
    ProjectPanelManager* manager = application ? application->projectPanelManager() : nullptr;
    Project* project = application ? application->project() : nullptr;
    // The panel comes from the project here, and the workspace serves only to run the command.
    // Each null along the way leads to the return below.
    const std::shared_ptr<Panel> current = project ? project->currentPanel() : nullptr;
    if (!workspace || !manager || !current)
        return;
    // The copies are made from the stage itself, so it must be loaded; load
    // errors leave it unloaded and the button does nothing.
    std::string errors;
    const std::string uuid = current->uuid();
    const std::shared_ptr<Panel> panel = manager->loadPanel(uuid, false, true, errors);
    if (!panel || !panel->stageLoaded())
        return;
    // The same uuid is passed twice because the copies stay in the panel they are taken from.
    workspace->execAndAddUndoPoint(
        new DuplicateStageObjectsCommand(panel->stage(true)->stageEntriesSelected(), uuid, uuid, true, true), "");
}

void QStageOutlinerPaletteWidget::setStageAddLocatorAction() {
    QWorkspaceWidget* workspace = currentWorkspace();
    if (workspace && workspace->panel() && workspace->stage())
        workspace->execAndAddUndoPoint(new NewStageLocatorCommand(workspace->panel()->uuid(), "Untitled Locator", true),
                                       "");
}

void QStageOutlinerPaletteWidget::setStageAddSpotLightAction() {
    QWorkspaceWidget* workspace = currentWorkspace();
    if (workspace && workspace->panel() && workspace->stage())
        workspace->execAndAddUndoPoint(
            new NewStageLightCommand(workspace->panel()->uuid(), 0, "Untitled Spot Light", true), "");
}

// The slot has to exist because buildAddMenu connects an action to it. That action is disabled and
// so does not trigger it.
void QStageOutlinerPaletteWidget::setStageAddPointLightAction() {
    // Point lights are not offered yet; the entry shows disabled.
}

void QStageOutlinerPaletteWidget::setStageAddDirectionalLightAction() {
    QWorkspaceWidget* workspace = currentWorkspace();
    if (workspace && workspace->panel() && workspace->stage())
        workspace->execAndAddUndoPoint(
            new NewStageLightCommand(workspace->panel()->uuid(), 2, "Untitled Directional Light", true), "");
}

// buildAddMenu offers this one only when development features are switched on.
void QStageOutlinerPaletteWidget::setStageAddDecalAction() {
    QWorkspaceWidget* workspace = currentWorkspace();
    if (workspace && workspace->panel() && workspace->stage())
        workspace->execAndAddUndoPoint(new NewStageDecalCommand(workspace->panel()->uuid(), "Untitled Decal", true),
                                       "");
}
