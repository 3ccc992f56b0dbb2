/*
 * Lists the stage materials of the current panel as tree rows and turns clicks on the rows and
 * buttons into commands. Data flows one way: updateUI reads the stage and rebuilds the rows, while
 * the slots read the stage or the clicked row and send a command through the workspace without
 * editing rows themselves. The workspace and panel are looked up again on each call, so nothing
 * here depends on which panel was current before. The rebuild sets off the same signals as the
 * user does, which is why m_refreshing and the order of steps in updateUI matter.
 */
#include "UI/Palettes/QStageMaterialsPaletteWidget.h"
#include "ui_QStageMaterialsPaletteWidget.h"

#include "App/App/Application.h"
#include "Commands-Qt/Stage/StageMaterialCommands.h"
#include "Core/Log.h"
#include "Core/Panel.h"
#include "Core/Project.h"
#include "Core/Stage.h"
#include "Core/StageMaterial.h"
#include "UI/CurrentApplication.h"
#include "UI/Palettes/PaletteIcons.h"
#include "UI/Palettes/StageMaterialActions.h"
#include "UI/QCustomApplication.h"
#include "UI/QtUtils.h"
#include "UI/Workspaces/QWorkspaceWidget.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QScrollBar>

#include <algorithm>
#include <vector>

namespace {

const char* const kMaterialsToolBarStyle = "QToolButton { border: 0px; background-color: rgba(255, 255, 255, 0); }";

const char* const kListStyle =
    "QHeaderView::section { color: rgb(200, 200, 200); size: 6px; height: 8px; padding: 3px; padding-left: 8px; }\n"
    "QHeaderView::section::disabled { color: rgb(100, 100, 100); }\n"
    "QTreeWidget::disabled { background-color: rgb(70, 70, 70); }\n"
    "QTreeWidget::item { border-bottom: 1px solid #303030; size: 7px; height: 20px; padding: 4px; padding-top: 2px; "
    "padding-bottom: 2px; }\n"
    "QTreeWidget::branch { border-bottom: 1px solid #303030; size: 7px; height: 20px; padding: 4px; padding-top: 2px; "
    "padding-bottom: 2px; }\n"
    "QTreeWidget::item::selected, QTreeWidget::branch::selected { background-color: rgb(150, 150, 150); }\n"
    "QTreeView::branch:has-children:!has-siblings:closed, QTreeView::branch:closed:has-children:has-siblings { "
    "border-image: none; image: url(:/PaletteIcons/collapseSymbolTree); }\n"
    "QTreeView::branch:open:has-children:!has-siblings, QTreeView::branch:open:has-children:has-siblings { "
    "border-image: none; image: url(:/PaletteIcons/expandSymbolTree); }\n";

} // namespace

// The palette is passed apart from the parent because the parent is an inner widget of the form,
// not the palette itself.
QStageMaterialsTreeWidget::QStageMaterialsTreeWidget(QWidget* parent, QStageMaterialsPaletteWidget* palette)
    : QTreeWidget(parent), m_palette(palette) {}

void QStageMaterialsTreeWidget::mousePressEvent(QMouseEvent* event) {
    if (!isVisible())
        return;
    QTreeWidget::mousePressEvent(event);
}

void QStageMaterialsTreeWidget::mouseReleaseEvent(QMouseEvent* event) { QTreeWidget::mouseReleaseEvent(event); }

void QStageMaterialsTreeWidget::mouseMoveEvent(QMouseEvent* event) { QTreeWidget::mouseMoveEvent(event); }

// The signals are connected last, after the form and the tree are set up, so that building the
// palette runs no slot.
QStageMaterialsPaletteWidget::QStageMaterialsPaletteWidget(QWidget* parent) : QPaletteWidget(parent) {
    m_ui = std::make_unique<Ui_StageMaterialsPaletteWidget>();
    m_ui->setupUi(this);
    // Disabled until updateUI finds a panel with a loaded stage shown in stage mode.
    setEnabled(false);

    m_ui->toolBarWidget->setStyleSheet(QLatin1String(kMaterialsToolBarStyle));
    m_ui->moreToolButton->hide();

    // The form's widget becomes the Qt parent and deletes the tree; m_tree is only a borrowed
    // pointer.
    m_tree = new QStageMaterialsTreeWidget(m_ui->widget, this);
    m_ui->verticalLayout_2->addWidget(m_tree);
    m_tree->setHeaderLabels({tr("Label")});
    m_tree->header()->hide();
    m_tree->setSortingEnabled(false);
    m_tree->setSelectionMode(QAbstractItemView::SingleSelection);
    m_tree->setStyleSheet(QLatin1String(kListStyle));
    m_tree->setLineWidth(0);

    const std::pair<QToolButton*, const char*> icons[] = {
        {m_ui->moreToolButton, ":/PaletteIcons/PaletteIconMore"},
        {m_ui->deleteToolButton, ":/PaletteIcons/PaletteIconMinus"},
        {m_ui->addToolButton, ":/PaletteIcons/PaletteIconAdd"},
        {m_ui->getToolButton, ":/PaletteIcons/PaletteIconGetMaterial"},
        {m_ui->assignToolButton, ":/PaletteIcons/PaletteIconApplyMaterial"}};
    for (const auto& [button, name] : icons)
        PaletteIcons::setIcon(button, this, QString::fromLatin1(name));

    initTooltips();

    using Palette = QStageMaterialsPaletteWidget;
    // Qt emits this for selections made by code as well as by the user, so setTreeWidget has to
    // test m_refreshing.
    connect(m_tree, &QTreeWidget::itemSelectionChanged, this, &Palette::setTreeWidget);
    // This also fires when a rebuild moves the bar, and the slot then overwrites the remembered
    // position; updateUI makes up for that by reading the position first and setting it again at
    // the end.
    connect(m_tree->verticalScrollBar(), &QScrollBar::valueChanged, this, &Palette::setTreeWidgetVerticalScrollBar);
    connect(m_ui->assignToolButton, &QToolButton::released, this, &Palette::setAssignToolButton);
    connect(m_ui->getToolButton, &QToolButton::released, this, &Palette::setGetToolButton);
    connect(m_ui->deleteToolButton, &QToolButton::released, this, &Palette::setDeleteToolButton);
    connect(m_ui->addToolButton, &QToolButton::released, this, &Palette::setAddToolButton);
}

// Defined here, where the Ui_ class is complete; the header only declares it, and unique_ptr needs
// the full type to delete it.
QStageMaterialsPaletteWidget::~QStageMaterialsPaletteWidget() = default;

// Fills the "What's This" text of the buttons, adding the same documentation link to each
// sentence. It uses the form's buttons, so setupUi must have run.
void QStageMaterialsPaletteWidget::initTooltips() {
    logStream() << "QStageMaterialsPaletteWidget::initTooltips" << std::endl;
    const QString link = QStringLiteral("<br><br> <a href=\"") + QLatin1String(QtUtils::documentationBaseAddress) +
                         QStringLiteral("Colour_Swatches#Quick_Colour_Swatches\">More Info</a>");
    const std::pair<QWidget*, QString> texts[] = {
        {m_ui->getToolButton,
         tr("Get Material: Select the Stage Material applied to the currently selected Stage Object.")},
        {m_ui->assignToolButton,
         tr("Assign Material: Apply the current Stage Material to the currently selected Stage Object.")},
        {m_ui->deleteToolButton, tr("Delete: Remove the currently selected Stage Material.")},
        {m_ui->addToolButton, tr("Add: Create a new Stage Material.")}};
    for (const auto& [widget, sentence] : texts)
        widget->setWhatsThis(sentence + link);
}

// updateUI does nothing while the palette is hidden, so the changes missed in that time are caught
// up with here.
void QStageMaterialsPaletteWidget::showEvent(QShowEvent* event) {
    QPaletteWidget::showEvent(event);
    updateUI();
}

void QStageMaterialsPaletteWidget::updateUI() {
    if (!isVisible())
        return;
    QWorkspaceWidget* workspace = currentWorkspace();
    Application* application = Application::current();
    const std::shared_ptr<Panel> panel = workspace ? workspace->panel() : nullptr;
    // The tests run left to right, so the panel is asked about its stage only once it is known to
    // exist.
    if (!workspace || !application || !application->project() || !panel || !panel->stageLoaded() ||
        workspace->viewportMode() != ViewportModeStage) {
        // The rows stay as the last rebuild left them.
        setEnabled(false);
        return;
    }
    setEnabled(true);
    logStream() << "QStageMaterialsPaletteWidget: Update Material List." << std::endl;
    Stage* stage = panel->stage(true);

    // From here until the flag is cleared, setTreeWidget ignores selection changes. Without it,
    // clearing the list would send a command that deselects the material in the stage.
    m_refreshing = true;
    // Read before the list is cleared, which scrolls it to the top.
    const auto remembered = m_scrollPositions.find(panel->uuid());
    // A panel whose list has never been scrolled has no entry and starts at the top.
    const int scroll = remembered == m_scrollPositions.end() ? 0 : remembered->second;
    // Clearing the tree deletes its items, so the map of raw row pointers is emptied first and
    // never holds dangling ones.
    m_rows.clear();
    m_tree->clear();

    // The materials are copied into a vector because they come keyed by uuid and must be ordered
    // by label. Null entries are dropped, and materials with equal labels keep the order in which
    // the stage lists them. "Wood" comes before "brick", since 'W' is 0x57 and 'b' is 0x62.
    std::vector<std::shared_ptr<StageMaterial>> materials;
    for (const auto& [uuid, material] : stage->stageMaterials())
        if (material)
            materials.push_back(material);
    // Byte order of the UTF-8 labels, no locale: upper case first.
    std::stable_sort(materials.begin(), materials.end(),
                     [](const auto& a, const auto& b) { return a->label() < b->label(); });
    const QIcon icon = PaletteIcons::icon(this, QStringLiteral(":/AssetIcons/assetMaterialIcon"));
    for (const std::shared_ptr<StageMaterial>& material : materials) {
        // Giving the tree as parent appends the row to it and makes the tree its owner.
        auto* row = new QTreeWidgetItem(m_tree);
        row->setText(0, QString::fromStdString(material->label()));
        row->setIcon(0, icon);
        // The uuid travels with the row because labels need not be unique; setTreeWidget reads it
        // back to name the material.
        row->setData(0, kUuidRole, QString::fromStdString(material->uuid()));
        m_rows[material->uuid()] = row;
    }
    // When the stage's selected uuid is empty or unknown, no row is selected.
    const auto selected = m_rows.find(stage->stageMaterialSelected());
    if (selected != m_rows.end())
        selected->second->setSelected(true);

    // The scroll range follows the new rows only once they are laid out.
    m_tree->doItemsLayout();
    // The scroll bar clamps to its range: a remembered 300 in a list that now ends at 120 lands on
    // 120, and the slot then records 120 for the panel.
    m_tree->verticalScrollBar()->setValue(scroll);
    m_refreshing = false;
}

// Makes the clicked row the stage's selected material, then announces the new selection to the
// rest of the interface.
void QStageMaterialsPaletteWidget::setTreeWidget() {
    if (m_refreshing)
        return;
    logStream() << "QStageMaterialsPaletteWidget::setTreeWidget" << std::endl;
    QWorkspaceWidget* workspace = currentWorkspace();
    const std::shared_ptr<Panel> panel = workspace ? workspace->panel() : nullptr;
    if (!panel)
        return;
    // Single selection gives at most one row; with none, the empty uuid is sent and clears the
    // stage's selection.
    const QList<QTreeWidgetItem*> rows = m_tree->selectedItems();
    const std::string uuid = rows.isEmpty() ? std::string() : rows.front()->data(0, kUuidRole).toString().toStdString();
    workspace->execAndAddUndoPoint(new SelectStageMaterialCommand(panel->uuid(), uuid), "");
    if (Application* application = Application::current())
        application->updateUI_stageSelectionChanged();
}

// Files the position under the panel that is current when the bar moves, whether the user or a
// rebuild moved it.
void QStageMaterialsPaletteWidget::setTreeWidgetVerticalScrollBar(int value) {
    QWorkspaceWidget* workspace = currentWorkspace();
    if (workspace && workspace->panel())
        m_scrollPositions[workspace->panel()->uuid()] = value;
}

void QStageMaterialsPaletteWidget::setAssignToolButton() {
    StageMaterialActions::assignSelectedMaterial(currentWorkspace());
}

void QStageMaterialsPaletteWidget::setGetToolButton() {
    StageMaterialActions::getSelectedEntryMaterial(currentWorkspace());
}

void QStageMaterialsPaletteWidget::setDeleteToolButton() {
    QWorkspaceWidget* workspace = currentWorkspace();
    const std::shared_ptr<Panel> panel = workspace ? workspace->panel() : nullptr;
    Stage* stage = workspace ? workspace->stage() : nullptr;
    if (!panel || !stage)
        return;
    // The choice comes from the stage rather than from the highlighted row. With nothing selected,
    // or with the default material selected, the button does nothing and leaves no undo point.
    const std::string selected = stage->stageMaterialSelected();
    if (selected.empty() || selected == Stage::defaultMaterialUuid)
        return;
    workspace->execAndAddUndoPoint(new DeleteStageMaterialCommand(panel->uuid(), selected), "");
}

void QStageMaterialsPaletteWidget::setAddToolButton() {
    QWorkspaceWidget* workspace = currentWorkspace();
    const std::shared_ptr<Panel> panel = workspace ? workspace->panel() : nullptr;
    if (!panel || !workspace->stage())
        return;
    workspace->execAndAddUndoPoint(new NewStageMaterialCommand(panel->uuid(), "Untitled Material", true), "");
}
