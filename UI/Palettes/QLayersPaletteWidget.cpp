/*
 * Shows the current layer's opacity and blend type in the controls, and turns changes to them,
 * menu entries, buttons and drops into layer operations on the workspace. updateUI does the
 * reading: it goes from project to panel to canvas, and disables the palette when one is missing
 * or the canvas is not being edited. The slots do the writing and look up workspace, canvas and
 * selection afresh; property changes and merges run as undoable commands. m_currentLayerUuid lets
 * a refresh tell a new current layer from a mere redraw. Drags over the add and delete buttons
 * arrive through the event filter.
 */
#include "UI/Palettes/QLayersPaletteWidget.h"

#include "Commands/Canvas/LayerPropertyCommands.h"
#include "Commands/Canvas/MergeLayersCommands.h"
#include "Core/Canvas.h"
#include "Core/Log.h"
#include "Core/Panel.h"
#include "Core/Project.h"
#include "UI/CurrentApplication.h"
#include "UI/Palettes/LayersDragPayload.h"
#include "UI/Palettes/QLayersScrollArea.h"
#include "UI/QCustomApplication.h"
#include "UI/QtUtils.h"
#include "UI/Workspaces/QCanvasViewWidget.h"
#include "UI/Workspaces/QWorkspaceWidget.h"
#include "UI/Workspaces/WorkspaceGL.h"
#include "ui_QLayersPaletteWidget.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QInputDialog>
#include <QMimeData>
#include <QMenu>
#include <QScrollBar>

#include <algorithm>

namespace {

// The caller's text is what the field starts with and is replaced only on OK, so a cancelled
// dialog leaves it untouched. The constructor stores this function in m_textAsker, which
// setRenameLayerAction calls.
bool askText(const QString& title, const QString& label, QString& text) {
    bool ok = false;
    const QString answer = QInputDialog::getText(nullptr, title, label, QLineEdit::Normal, text, &ok);
    if (ok)
        text = answer;
    return ok;
}

const char* const kDropHighlightStyle = "border: 1px solid #777;";
const char* const kDropPlainStyle = "border: 0px solid #777;";

} // namespace

// The palette stays disabled until updateUI finds a canvas to edit. The signals are connected
// after the widgets have their first values, so setting those up cannot run a slot.
QLayersPaletteWidget::QLayersPaletteWidget(QWidget* parent)
    : QPaletteWidget(parent), m_ui(std::make_unique<Ui_LayersPaletteWidget>()), m_textAsker(askText) {
    m_ui->setupUi(this);
    setEnabled(false);
    // Qt sends drag events only to widgets that accept drops, so without this the event filter
    // would see none for the two buttons.
    m_ui->addToolButton->setAcceptDrops(true);
    m_ui->deleteToolButton->setAcceptDrops(true);
    m_ui->newGroupToolButton->hide();

    m_layers = new QLayersScrollArea(this);
    m_layers->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_ui->layerViewFrame->layout()->addWidget(m_layers);
    // However short its column, the list keeps one whole row in view.
    m_layers->setMinimumHeight(QLayersScrollArea::kRowHeight);
    QScrollBar* bar = m_layers->layersScrollBar();
    {
        const QSignalBlocker blocker(bar);
        bar->setRange(0, 0);
        bar->setPageStep(0);
        bar->setValue(0);
    }

    // The two blend type boxes take turns: updateUI shows this one for a group and typeComboBox
    // for other layers.
    m_ui->typePassThroughComboBox->hide();
    m_ui->deleteToolButton->installEventFilter(this);
    m_ui->addToolButton->installEventFilter(this);
    m_ui->opacityHorizontalSlider->setAttribute(Qt::WA_MacMiniSize);

    applyRetinaIcons();
    buildMoreMenu();
    initTooltips();

    connect(bar, &QScrollBar::valueChanged, this, &QLayersPaletteWidget::setLayersScrollBar);
    connect(m_ui->opacityDoubleSpinBox, &QDoubleSpinBox::valueChanged, this,
            &QLayersPaletteWidget::setOpacityDoubleSpinBox);
    connect(m_ui->opacityHorizontalSlider, &QSlider::valueChanged, this,
            &QLayersPaletteWidget::setOpacityHorizontalSlider);
    connect(m_ui->typeComboBox, &QComboBox::currentIndexChanged, this, &QLayersPaletteWidget::setTypeComboBox);
    connect(m_ui->typeComboBox, &QComboBox::highlighted, this, &QLayersPaletteWidget::setTypeComboBoxHighlighted);
    connect(m_ui->mergeDownToolButton, &QToolButton::released, this,
            &QLayersPaletteWidget::setMergeSelectedOrWithBelowAction);
    connect(m_ui->duplicateToolButton, &QToolButton::released, this,
            &QLayersPaletteWidget::setPaintLayerCopyPushButton);
    connect(m_ui->newGroupToolButton, &QToolButton::released, this, &QLayersPaletteWidget::setNewGroupAction);
    connect(m_ui->addToGroupToolButton, &QToolButton::released, this, &QLayersPaletteWidget::setAddToGroupAction);
    connect(m_ui->addToolButton, &QToolButton::released, this, &QLayersPaletteWidget::setPaintLayerNewPushButton);
    connect(m_ui->deleteToolButton, &QToolButton::released, this,
            &QLayersPaletteWidget::setPaintLayerDeletePushButton);
}

QLayersPaletteWidget::~QLayersPaletteWidget() = default;

// On a high-density screen the @2x image is loaded by name and given ratio 2, so 48 pixels, say,
// are drawn as 24 points. Each resource listed here therefore needs an @2x twin.
void QLayersPaletteWidget::applyRetinaIcons() {
    struct ButtonIcon {
        QToolButton* button;
        const char* resource;
    };
    const ButtonIcon icons[] = {
        {m_ui->moreToolButton, ":/PaletteIcons/PaletteIconMore"},
        {m_ui->mergeDownToolButton, ":/PaletteIcons/paletteMergeLayer"},
        {m_ui->newGroupToolButton, ":/PaletteIcons/PaletteIconNewGroup"},
        {m_ui->addToGroupToolButton, ":/PaletteIcons/PaletteIconAddGroup"},
        {m_ui->duplicateToolButton, ":/PaletteIcons/PaletteIconDuplicate"},
        {m_ui->deleteToolButton, ":/PaletteIcons/PaletteIconMinus"},
        {m_ui->addToolButton, ":/PaletteIcons/PaletteIconAdd"},
    };
    const bool retina = QCustomApplication::devicePixelRatio(this) > 1.0f;
    for (const ButtonIcon& icon : icons) {
        if (retina) {
            QPixmap pixmap(QString::fromLatin1(icon.resource) + QStringLiteral("@2x"));
            pixmap.setDevicePixelRatio(2.0);
            icon.button->setIcon(QIcon(pixmap));
        } else {
            icon.button->setIcon(QIcon(QString::fromLatin1(icon.resource)));
        }
    }
}

// One table drives the menu. Several of its slots also serve the tool buttons, so a change to one
// of those affects both ways in.
void QLayersPaletteWidget::buildMoreMenu() {
    m_moreMenu = new QMenu(this);
    struct Entry {
        const char* text;
        void (QLayersPaletteWidget::*slot)();
    };
    // A null text is a separator.
    const Entry entries[] = {
        {"&New Layer", &QLayersPaletteWidget::setPaintLayerNewPushButton},
        {"&New Text Layer", &QLayersPaletteWidget::setNewTextAction},
        {"New Layer Via Copy", &QLayersPaletteWidget::setNewLayerViaCopyAction},
        {"New Layer Via Cut", &QLayersPaletteWidget::setNewLayerViaCutAction},
        {nullptr, nullptr},
        {"&Duplicate Layers", &QLayersPaletteWidget::setPaintLayerCopyPushButton},
        {nullptr, nullptr},
        {"New Group", &QLayersPaletteWidget::setNewGroupAction},
        {"Add To New Group", &QLayersPaletteWidget::setAddToGroupAction},
        {nullptr, nullptr},
        {"&Delete Layers", &QLayersPaletteWidget::setPaintLayerDeletePushButton},
        {"&Delete Hidden Layers", &QLayersPaletteWidget::setLayerDeleteHiddenAction},
        {nullptr, nullptr},
        {"Rename Layer...", &QLayersPaletteWidget::setRenameLayerAction},
        {"Hide Layers", &QLayersPaletteWidget::setHideLayersAction},
        {"Lock Layers", &QLayersPaletteWidget::setLockLayersAction},
        {"Rasterise Layers", &QLayersPaletteWidget::setRasteriseLayersAction},
        {nullptr, nullptr},
        {"&Merge Selected", &QLayersPaletteWidget::setMergeSelectedAction},
        {"Merge Down", &QLayersPaletteWidget::setMergeWithBelowAction},
        {"&Merge Visible", &QLayersPaletteWidget::setMergeVisibleAction},
        {nullptr, nullptr},
        {"&Flatten Image", &QLayersPaletteWidget::setFlattenImageAction},
    };
    for (const Entry& entry : entries) {
        if (!entry.text) {
            m_moreMenu->addSeparator();
            continue;
        }
        QAction* action = m_moreMenu->addAction(tr(entry.text));
        connect(action, &QAction::triggered, this, entry.slot);
        // Text layers and their rasterising come with the text layer
        // commands; until then these two entries cannot run.
        if (entry.slot == &QLayersPaletteWidget::setNewTextAction ||
            entry.slot == &QLayersPaletteWidget::setRasteriseLayersAction)
            action->setEnabled(false);
    }
    m_ui->moreToolButton->setMenu(m_moreMenu);
}

QString QLayersPaletteWidget::paletteName() const { return QStringLiteral("Canvas Layers"); }

QString QLayersPaletteWidget::paletteInfo() const {
    return tr("Organise and adjust the image layers which are composited together to form the current Panel's "
              "Canvas.");
}

QSize QLayersPaletteWidget::minSize() const { return QSize(220, 200); }
QSize QLayersPaletteWidget::maxSize() const { return QSize(500, 1500); }
QSize QLayersPaletteWidget::defaultSize() const { return QSize(220, 300); }
QPoint QLayersPaletteWidget::defaultPosition() const { return QPoint(200, 300); }
bool QLayersPaletteWidget::dockable() const { return true; }
int QLayersPaletteWidget::orientationType() const { return 0; }
void QLayersPaletteWidget::selectWidget() { updateUI(); }
void QLayersPaletteWidget::updateUI_projectChanged() { updateUI_panelChanged(); }
void QLayersPaletteWidget::updateUI_assetsChanged() {}
void QLayersPaletteWidget::updateUI_panelChanged() { updateUI(); }
void QLayersPaletteWidget::updateUI_canvasChanged() { updateUI(); }
void QLayersPaletteWidget::updateUI_stageChanged() {}
void QLayersPaletteWidget::updateUI_stageSelectionChanged() {}
void QLayersPaletteWidget::updateUI_toolsChanged() {}

void QLayersPaletteWidget::setDropTarget(const std::string& uuid, bool intoGroup, bool below) {
    m_dropTargetUuid = uuid;
    m_dropIntoGroup = intoGroup;
    m_dropBelow = below;
}

void QLayersPaletteWidget::updateUI() {
    // Asked for before the early returns, so the list is repainted whichever way this ends.
    m_layers->update();
    Project* project = openProject();
    QWorkspaceWidget* workspace = currentWorkspace();
    QCanvasViewWidget* view = workspace && workspace->gl() ? workspace->gl()->canvasViewWidget() : nullptr;
    std::shared_ptr<Panel> panel = project ? project->currentPanel() : nullptr;
    Canvas* canvas = panel && panel->canvasLoaded() ? panel->canvas(false) : nullptr;
    // A workspace without its GL views (never shown in canvas mode yet) is
    // taken as not playing back.
    const bool active = isVisible() && canvas && workspace && workspace->viewportMode() == ViewportModeCanvas &&
                        !(view && view->mode() == QCanvasViewWidgetModePlayback);
    // With nothing to edit, the controls fall back to 100 percent and the first blend type.
    // m_currentLayerUuid is kept, so coming back to the same layer does not scroll the list.
    if (!active) {
        setEnabled(false);
        m_layers->hide();
        QtUtils::set(m_ui->opacityHorizontalSlider, 100, true);
        QtUtils::set(m_ui->opacityDoubleSpinBox, 100.0, true);
        QtUtils::set(m_ui->typeComboBox, 0, true);
        return;
    }
    setEnabled(true);
    m_layers->show();
    QScrollBar* bar = m_layers->layersScrollBar();
    int value = bar->value();
    if (canvas->layerCount() == 0)
        return;

    const std::shared_ptr<Layer> current = canvas->getCurrentLayer();
    const std::shared_ptr<Layer> stage = canvas->getStageLayer();
    // The stage layer cannot be deleted with the button, and without a current layer the button is
    // off too.
    m_ui->deleteToolButton->setEnabled(current && current != stage);

    const int h = m_layers->height();
    // The list scrolls to the current layer only when that layer has changed. The scroll bar's own
    // signal ends up here too, and without the test each scroll would jump back to the current
    // row.
    if (current && current->uuid() != m_currentLayerUuid) {
        const int y = m_layers->layerRowTop(*canvas, current->uuid());
        m_currentLayerUuid = current->uuid();
        value = QLayersScrollArea::scrollValueToShow(value, y, h);
    }
    const int rows = m_layers->rowCount(*canvas);
    {
        // Unblocked, setValue would emit valueChanged and run this method again through
        // setLayersScrollBar. The range is set first because the bar clamps values to it; when the
        // rows are shorter than the view, the maximum comes out negative and is raised to 0.
        const QSignalBlocker blocker(bar);
        const int maximum = int(double(rows) * QLayersScrollArea::kRowHeight - double(h));
        bar->setRange(0, std::max(0, maximum));
        bar->setPageStep(h);
        bar->setValue(value);
    }

    if (current) {
        const bool group = current->type() == LayerType::Group;
        m_ui->typePassThroughComboBox->setVisible(group);
        m_ui->typeComboBox->setVisible(!group);
        // Opacity is a fraction in the layer and a percentage in the controls. The cast drops
        // decimals, so 0.755 puts the slider at 75 while the spin box is given 75.5.
        QtUtils::set(m_ui->opacityHorizontalSlider, int(current->opacity() * 100.0f), true);
        QtUtils::set(m_ui->opacityDoubleSpinBox, double(current->opacity()) * 100.0, true);
        // The blend type's number is used as the list index, and setTypeComboBox casts it back, so
        // the order of the entries must match LayerBlendType.
        QtUtils::set(m_ui->typeComboBox, int(current->blendType()), true);
    } else {
        m_ui->typePassThroughComboBox->hide();
        m_ui->typeComboBox->show();
        QtUtils::set(m_ui->opacityHorizontalSlider, 100, true);
        QtUtils::set(m_ui->opacityDoubleSpinBox, 100.0, true);
        QtUtils::set(m_ui->typeComboBox, 0, true);
    }
}

void QLayersPaletteWidget::initTooltips() {
    logStream() << "QLayersPaletteWidget::initTooltips" << std::endl;
    struct Tip {
        const char* title;
        const char* text;
        const char* anchor;
        std::vector<QWidget*> controls;
    };
    const Tip tips[] = {
        {"Layer Opacity Value", "Adjust the current Layer transparency (As Percentage).",
         "Canvas_Layers#Opacity_setting",
         {m_ui->label_14, m_ui->opacityHorizontalSlider, m_ui->opacityDoubleSpinBox}},
        {"Layer Blending Mode Menu",
         "Adjust the current Layer\u2019s Blending Mode used to overlay with the below layers.",
         "Canvas_Layers#Blending_setting", {m_ui->typeLabel, m_ui->typePassThroughComboBox, m_ui->typeComboBox}},
        {"Canvas Layer List", "List of the Layers contained in the current Panel\u2019s Canvas.",
         "Canvas_Layers#Layer_List", {m_ui->layerViewFrame}},
        {"More Tools Button", "(Popup Menu Button) Additional Layer related functionality.",
         "Canvas_Layers#More Tools", {m_ui->moreToolButton}},
        {"Merge Selected/Down Layer Button",
         "Combines the Seleced Layers or the Current && Below Layers when one Layer is Selected.",
         "Canvas_Layers#Merge_Down_Layer_Button", {m_ui->mergeDownToolButton}},
        {"Group Layers Button", "Create New 'Layer Group' containing the Current Selected Layers.",
         "Canvas_Layers#Group_Layers_Button", {m_ui->newGroupToolButton}},
        {"Duplicate Layer Button", "Creates a New Layer with contents copied from the Current Layer.",
         "Canvas_Layers#Duplicate_Layer_Button", {m_ui->duplicateToolButton}},
        {"Delete Layer Button", "Remove the Selected Layers from the Canvas.", "Canvas_Layers#Remove_Layer_Button",
         {m_ui->deleteToolButton}},
        {"New Layer Button", "Create a New Blank Layer in the Canvas.", "Canvas_Layers#Add_Layer_Button",
         {m_ui->addToolButton}},
    };
    for (const Tip& tip : tips) {
        QString text;
        QtUtils::composeToolTip(text, tr(tip.title), tr(tip.text), QString::fromLatin1(tip.anchor));
        for (QWidget* control : tip.controls)
            control->setWhatsThis(text);
    }
}

// On true, the workspace, its panel and its canvas all exist, and callers rely on that to use them
// without further tests. panelUuid is written only then; on false it keeps the caller's value.
bool QLayersPaletteWidget::currentPanelCanvas(std::string& panelUuid) const {
    QWorkspaceWidget* workspace = currentWorkspace();
    if (!workspace || !workspace->panel() || !workspace->canvas())
        return false;
    panelUuid = workspace->panel()->uuid();
    return true;
}

// Empty without a workspace or canvas, or when the canvas reports no selected layers. The canvas
// fills a deque, which is copied because the commands take vectors.
std::vector<std::string> QLayersPaletteWidget::selectedUuids() const {
    std::deque<std::string> list;
    if (QWorkspaceWidget* workspace = currentWorkspace())
        if (Canvas* canvas = workspace->canvas())
            canvas->currentSelectedtLayerUuids(list, true, Canvas::SelectLayerChildrenModeSelected, false);
    return std::vector<std::string>(list.begin(), list.end());
}

// Takes a percentage and applies one value to the whole selection. Slider and spin box both end
// here, and a run of changes can stay a single undo step because the newest command is offered the
// value before a new one is made.
void QLayersPaletteWidget::setOpacity(float percent) {
    std::string panelUuid;
    if (!currentPanelCanvas(panelUuid))
        return;
    QWorkspaceWidget* workspace = currentWorkspace();
    // Done before the selection and the undo queue are read, so that both are seen as the finished
    // tool leaves them.
    workspace->completeTool(true);
    const std::vector<std::string> uuids = selectedUuids();
    if (uuids.empty())
        return;
    // A false return means the newest command has dealt with the value and nothing is left to do;
    // true means a separate command is needed. An empty queue or another kind of command at its
    // back also leads to a new one.
    if (!workspace->undoQueue().empty())
        if (auto* newest = dynamic_cast<SetLayerOpacityCommand*>(workspace->undoQueue().back().get()))
            if (!newest->updateOpacity(uuids, percent))
                return;
    workspace->execAndAddUndoPoint(
        new SetLayerOpacityCommand(panelUuid, uuids, std::vector<float>(uuids.size(), percent / 100.0f)), "");
}

// Works like setOpacity: while the newest command is a blend type change, it gets the first chance
// to take the new type. This matters for the highlighted signal, which can fire for many entries
// in one pass through the list.
void QLayersPaletteWidget::setBlendType(LayerBlendType type) {
    std::string panelUuid;
    if (!currentPanelCanvas(panelUuid))
        return;
    QWorkspaceWidget* workspace = currentWorkspace();
    workspace->completeTool(true);
    const std::vector<std::string> uuids = selectedUuids();
    if (uuids.empty())
        return;
    if (!workspace->undoQueue().empty())
        if (auto* newest = dynamic_cast<SetLayerBlendTypeCommand*>(workspace->undoQueue().back().get()))
            if (!newest->updateBlendType(uuids, type))
                return;
    workspace->execAndAddUndoPoint(
        new SetLayerBlendTypeCommand(panelUuid, uuids, std::vector<LayerBlendType>(uuids.size(), type)), "");
}

void QLayersPaletteWidget::setLayersScrollBar(int) { updateUI(); }

void QLayersPaletteWidget::setOpacityDoubleSpinBox(double value) { setOpacity(float(value)); }

void QLayersPaletteWidget::setOpacityHorizontalSlider(int value) { setOpacity(float(value)); }

void QLayersPaletteWidget::setTypeComboBox(int index) {
    logStream() << "setTypeComboBox " << index << std::endl;
    // Qt reports -1 when the box has no current entry; the test keeps such an index from being
    // cast to a blend type.
    if (index >= 0 && index < m_ui->typeComboBox->count())
        setBlendType(LayerBlendType(index));
}

// Applies the type while the list is still open, before the user has picked an entry.
void QLayersPaletteWidget::setTypeComboBoxHighlighted(int index) {
    logStream() << "setTypeComboBoxHighlighted " << index << std::endl;
    if (index >= 0 && index < m_ui->typeComboBox->count())
        setBlendType(LayerBlendType(index));
}

void QLayersPaletteWidget::setPaintLayerNewPushButton() {
    if (QWorkspaceWidget* workspace = currentWorkspace())
        workspace->newLayer(LayerType::Bitmap);
}

void QLayersPaletteWidget::setNewTextAction() {
    if (QWorkspaceWidget* workspace = currentWorkspace())
        workspace->newLayer(LayerType::Text);
}

void QLayersPaletteWidget::setNewLayerViaCopyAction() {
    QWorkspaceWidget* workspace = currentWorkspace();
    Canvas* canvas = workspace ? workspace->canvas() : nullptr;
    if (canvas && canvas->getCurrentLayer())
        workspace->newLayerViaCopy(canvas->getCurrentLayer());
}

void QLayersPaletteWidget::setNewLayerViaCutAction() {
    QWorkspaceWidget* workspace = currentWorkspace();
    Canvas* canvas = workspace ? workspace->canvas() : nullptr;
    if (canvas && canvas->getCurrentLayer())
        workspace->newLayerViaCut(canvas->getCurrentLayer());
}

// The empty list names no layers for the new group; setAddToGroupAction passes the selection
// instead.
void QLayersPaletteWidget::setNewGroupAction() {
    if (QWorkspaceWidget* workspace = currentWorkspace())
        workspace->newLayerGroup({});
}

void QLayersPaletteWidget::setAddToGroupAction() {
    std::string panelUuid;
    if (!openProject() || !currentPanelCanvas(panelUuid))
        return;
    QWorkspaceWidget* workspace = currentWorkspace();
    std::deque<std::string> list;
    // The Outermost mode differs from the one in selectedUuids, so the two can give different
    // lists for the same selection.
    workspace->canvas()->currentSelectedtLayerUuids(list, true, Canvas::SelectLayerChildrenModeOutermost, true);
    workspace->newLayerGroup(std::vector<std::string>(list.begin(), list.end()));
}

void QLayersPaletteWidget::setPaintLayerCopyPushButton() {
    QWorkspaceWidget* workspace = currentWorkspace();
    if (workspace && workspace->canvas())
        workspace->duplicateLayer(selectedUuids(), nullptr);
}

// Reads the selection map itself and not selectedUuids. An entry counts only if its flag is set:
// of a = true and b = false, only a is deleted. The ids are copied out first, so the map is no
// longer being walked when the layers go.
void QLayersPaletteWidget::setPaintLayerDeletePushButton() {
    QWorkspaceWidget* workspace = currentWorkspace();
    Canvas* canvas = workspace ? workspace->canvas() : nullptr;
    if (!canvas || canvas->currentSelectedtLayerUuids().empty())
        return;
    std::vector<std::string> uuids;
    for (const auto& [uuid, flag] : canvas->currentSelectedtLayerUuids())
        if (flag)
            uuids.push_back(uuid);
    workspace->deleteLayers(uuids);
}

void QLayersPaletteWidget::setLayerDeleteHiddenAction() {
    QWorkspaceWidget* workspace = currentWorkspace();
    if (workspace && workspace->canvas())
        workspace->deleteHiddenLayers();
}

// The shared pointer keeps the layer alive while the dialog is open. text goes in holding the
// present label and comes back holding the answer; after a cancel, or with no asker set, the name
// stays.
void QLayersPaletteWidget::setRenameLayerAction() {
    QWorkspaceWidget* workspace = currentWorkspace();
    Canvas* canvas = workspace ? workspace->canvas() : nullptr;
    const std::shared_ptr<Layer> current = canvas ? canvas->getCurrentLayer() : nullptr;
    if (!current)
        return;
    QString text = QString::fromStdString(current->label());
    if (m_textAsker && m_textAsker(tr("Set Layer Name"), tr("Layer Name:"), text))
        workspace->renameLayer(current, text, true);
}

// True promises a panel, a current layer and at least one selected id. On false the outputs may
// already be partly filled, so callers leave without using them.
bool QLayersPaletteWidget::selectionActionReady(std::string& panelUuid, std::shared_ptr<Layer>& current,
                                                std::vector<std::string>& uuids) const {
    if (!currentPanelCanvas(panelUuid))
        return false;
    current = currentWorkspace()->canvas()->getCurrentLayer();
    uuids = selectedUuids();
    return current && !uuids.empty();
}

// The new state is the opposite of the current layer's and goes to the whole selection; it is not
// a toggle for each layer. With three layers selected and the current one visible, all three get
// false, whatever they were.
void QLayersPaletteWidget::setHideLayersAction() {
    std::string panelUuid;
    std::shared_ptr<Layer> current;
    std::vector<std::string> uuids;
    if (!selectionActionReady(panelUuid, current, uuids))
        return;
    currentWorkspace()->execAndAddUndoPoint(
        new SetLayerVisibilityCommand(panelUuid, uuids, std::vector<bool>(uuids.size(), !current->visible())), "");
}

// As in setHideLayersAction, one value read from the current layer is used for the whole
// selection, so mixed layers end up alike.
void QLayersPaletteWidget::setLockLayersAction() {
    std::string panelUuid;
    std::shared_ptr<Layer> current;
    std::vector<std::string> uuids;
    if (!selectionActionReady(panelUuid, current, uuids))
        return;
    currentWorkspace()->execAndAddUndoPoint(
        new SetLayerLockedCommand(panelUuid, uuids, std::vector<bool>(uuids.size(), !current->editable())), "");
}

// Rasterising needs the text layer commands, which are not there yet; the
// menu entry stays disabled until they are.
void QLayersPaletteWidget::setRasteriseLayersAction() {}

// What the button does depends on the selection: several layers are merged together, a lone group
// goes the same way, and any other lone layer is merged with the one below. With nothing selected
// it does nothing.
void QLayersPaletteWidget::setMergeSelectedOrWithBelowAction() {
    std::string panelUuid;
    if (!currentPanelCanvas(panelUuid))
        return;
    Canvas* canvas = currentWorkspace()->canvas();
    const SelectedLayerMap& selection = canvas->currentSelectedtLayerUuids();
    if (selection.size() > 1) {
        setMergeSelectedAction();
    } else if (selection.size() == 1) {
        const std::shared_ptr<Layer> layer = canvas->getLayer(selection.begin()->first);
        if (!layer)
            return;
        if (layer->type() == LayerType::Group)
            setMergeSelectedAction();
        else
            setMergeWithBelowAction();
    }
}

void QLayersPaletteWidget::setMergeSelectedAction() {
    std::string panelUuid;
    std::shared_ptr<Layer> current;
    std::vector<std::string> uuids;
    if (!selectionActionReady(panelUuid, current, uuids))
        return;
    currentWorkspace()->execAndAddUndoPoint(new MergeLayersCommand(panelUuid, uuids, current->uuid()), "");
}

// The common test of merge down, merge visible and flatten: there must be a current layer and
// worldVisible must hold for it. The selection is not looked at.
bool QLayersPaletteWidget::mergeDownReady(std::string& panelUuid) const {
    if (!currentPanelCanvas(panelUuid))
        return false;
    const std::shared_ptr<Layer> current = currentWorkspace()->canvas()->getCurrentLayer();
    return current && current->worldVisible();
}

void QLayersPaletteWidget::setMergeWithBelowAction() {
    std::string panelUuid;
    if (mergeDownReady(panelUuid))
        currentWorkspace()->execAndAddUndoPoint(
            new MergeLayersCommand(panelUuid, currentWorkspace()->canvas()->getCurrentLayerUuid()), "");
}

// Shares FlattenImageCommand with setFlattenImageAction; only the flag differs, false here and
// true there.
void QLayersPaletteWidget::setMergeVisibleAction() {
    std::string panelUuid;
    if (mergeDownReady(panelUuid))
        currentWorkspace()->execAndAddUndoPoint(new FlattenImageCommand(panelUuid, false), "");
}

void QLayersPaletteWidget::setFlattenImageAction() {
    std::string panelUuid;
    if (mergeDownReady(panelUuid))
        currentWorkspace()->execAndAddUndoPoint(new FlattenImageCommand(panelUuid, true), "");
}

// Undoes the look given on drag enter. The button must end up not checkable, or a later ordinary
// click would leave it pressed in.
void QLayersPaletteWidget::resetDropButton(QToolButton* button) {
    button->setChecked(false);
    button->setCheckable(false);
    button->setStyleSheet(QString::fromLatin1(kDropPlainStyle));
}

// True means the event is used up and the button never sees it; false passes it on to the base
// filter. Enter highlights the button, leave restores it, and a drop is handed to
// dropOnToolButton.
bool QLayersPaletteWidget::toolButtonDragEvent(QToolButton* button, QEvent* event) {
    const bool isDelete = button == m_ui->deleteToolButton;
    switch (event->type()) {
    case QEvent::DragEnter: {
        auto* drag = static_cast<QDragEnterEvent*>(event);
        if (!LayersDragPayload::accepts(drag->mimeData(), drag->source()))
            return false;
        if (isDelete)
            logStream() << " DragEnter" << std::endl;
        // Qt sends the later drop only to a widget that has accepted the enter event.
        drag->acceptProposedAction();
        // This has to come first, since a button that is not checkable ignores setChecked.
        button->setCheckable(true);
        button->setChecked(true);
        button->setStyleSheet(QString::fromLatin1(kDropHighlightStyle));
        return true;
    }
    case QEvent::DragLeave:
        if (isDelete)
            logStream() << " DragLeave" << std::endl;
        resetDropButton(button);
        return true;
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        if (isDelete)
            logStream() << " Drop" << std::endl;
        if (!drop->mimeData() || !drop->mimeData()->hasFormat(QString::fromLatin1(LayersDragPayload::kMimeType)))
            return true;
        if (dropOnToolButton(button, drop->mimeData(), drop->source())) {
            // acceptProposedAction also sets the drop action to the proposed one, so
            // Qt::MoveAction has to be set after it to stand.
            drop->acceptProposedAction();
            drop->setDropAction(Qt::MoveAction);
        }
        return true;
    }
    default:
        return false;
    }
}

// The highlight goes first, whether or not the drop succeeds. The delete button removes the
// dragged layers, the add button duplicates them. False, for no flagged layers or no workspace,
// tells the caller not to accept the drop.
bool QLayersPaletteWidget::dropOnToolButton(QToolButton* button, const QMimeData* data, const QObject* source) {
    resetDropButton(button);
    const std::vector<std::string> uuids = LayersDragPayload::flaggedLayerUuids(data, source, std::string());
    QWorkspaceWidget* workspace = currentWorkspace();
    if (uuids.empty() || !workspace)
        return false;
    if (button == m_ui->deleteToolButton) {
        workspace->deleteLayers(uuids);
        logStream() << "  accept" << std::endl;
    } else {
        workspace->duplicateLayer(uuids, nullptr);
    }
    return true;
}

// The cast holds because only the two tool buttons get that far. Unused events, and those of other
// objects, go to the base class.
bool QLayersPaletteWidget::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_ui->deleteToolButton || watched == m_ui->addToolButton)
        if (toolButtonDragEvent(static_cast<QToolButton*>(watched), event))
            return true;
    return QPaletteWidget::eventFilter(watched, event);
}

// updateUI treats a hidden palette as inactive, so showing it must refresh it; by the time of the
// show event isVisible is already true.
void QLayersPaletteWidget::showEvent(QShowEvent* event) {
    QPaletteWidget::showEvent(event);
    updateUI();
}

// The scroll range and page step depend on the list's height, so a new size calls for a refresh.
void QLayersPaletteWidget::resizeEvent(QResizeEvent* event) {
    updateUI();
    QPaletteWidget::resizeEvent(event);
}
