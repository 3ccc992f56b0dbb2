#include "UI/Workspaces/QWorkspaceCanvasMenu.h"

#include "App/App/Application.h"
#include "App/App/ProjectPanelManager.h"
#include "Commands/Canvas/EffectCommands.h"
#include "Commands/Canvas/FillLayerCommands.h"
#include "Commands/Canvas/LayerPropertyCommands.h"
#include "Commands/Canvas/LayerTreeCommands.h"
#include "Commands/Canvas/MergeLayersCommands.h"
#include "Commands/Canvas/SelectionMaskCommands.h"
#include "Commands/Canvas/SmartFillLayerCommand.h"
#include "Commands/Canvas/TextLayerCommands.h"
#include "Commands/Command.h"
#include "Core/Canvas.h"
#include "Core/CanvasToolsSettings.h"
#include "Core/Layer.h"
#include "Core/Panel.h"
#include "Core/Project.h"
#include "UI/CurrentApplication.h"
#include "UI/Dialogs/QEffectDialogs.h"
#include "UI/Dialogs/QFillDialog.h"
#include "UI/QCustomApplication.h"
#include "UI/Workspaces/QGenerateStageLayerProgressBarThread.h"
#include "UI/Workspaces/QWorkspaceWidget.h"

#include <QAction>
#include <QApplication>
#include <QInputDialog>

#include <memory>

namespace {

constexpr const char* kCanvasMenuEvent = "MenuCanvas";
constexpr const char* kSelect = "CanvasSelect";
constexpr const char* kLayers = "CanvasLayers";
constexpr const char* kCanvas = "Canvas";
constexpr const char* kEffects = "CanvasEffects";
// A compound opacity fill of more layers than this shows a progress sheet.
constexpr size_t kOpacityFillSheetAbove = 5;
// The classic quick matte fill closes gaps of up to twice this.
constexpr int kClassicMaxExpand = 20;

std::vector<std::string> listOf(const Canvas& canvas, Canvas::SelectLayerChildrenMode mode, bool groups) {
    std::deque<std::string> list;
    canvas.currentSelectedtLayerUuids(list, true, mode, groups);
    return std::vector<std::string>(list.begin(), list.end());
}

// The project's current panel when its canvas is in memory.
Canvas* projectCanvas(std::shared_ptr<Panel>* panelOut = nullptr) {
    Project* project = openProject();
    std::shared_ptr<Panel> panel = project ? project->currentPanel() : nullptr;
    if (!panel || !panel->canvasLoaded())
        return nullptr;
    if (panelOut)
        *panelOut = panel;
    return panel->canvas();
}

// Every dialog of the menu takes the application's look, not the menu's.
void plainLook(QDialog& dialog) {
    dialog.setStyle(QApplication::style());
    dialog.setStyleSheet(QString());
}

} // namespace

std::vector<std::string> QWorkspaceCanvasMenu::asSelected(const Canvas& canvas) {
    return listOf(canvas, Canvas::SelectLayerChildrenModeSelected, true);
}

std::vector<std::string> QWorkspaceCanvasMenu::withChildren(const Canvas& canvas) {
    return listOf(canvas, Canvas::SelectLayerChildrenModeIncludeChildren, false);
}

std::vector<std::string> QWorkspaceCanvasMenu::topMost(const Canvas& canvas) {
    return listOf(canvas, Canvas::SelectLayerChildrenModeOutermost, true);
}

QWorkspaceCanvasMenu::QWorkspaceCanvasMenu(QWidget* parent, QWorkspaceWidget* workspace)
    : QWorkspaceMenu(tr("&Canvas"), parent, workspace) {
    connect(this, &QMenu::aboutToShow, this, &QWorkspaceCanvasMenu::updateMenuShow);
    connect(this, &QMenu::aboutToHide, this, &QWorkspaceCanvasMenu::updateMenuHide);
    const auto add = [this](QMenu* menu, const QString& text, const QString& keys,
                            void (QWorkspaceCanvasMenu::*slot)()) {
        QAction* action = menu->addAction(text);
        if (!keys.isEmpty())
            action->setShortcut(nativeKeys(keys));
        connect(action, &QAction::triggered, this, slot);
        return action;
    };
    const QString none;

    m_selectCanvasArea =
        add(this, tr("Select Canvas Area"), tr("Ctrl+a"), &QWorkspaceCanvasMenu::setSelectCanvasAreaAction);
    m_selectLayersArea =
        add(this, tr("Select Layers Area"), tr("Ctrl+alt+a"), &QWorkspaceCanvasMenu::setSelectLayersAreaAction);
    m_selectLayersOpacity = add(this, tr("Select Layers Opacity"), tr("Ctrl+alt+shift+a"),
                                &QWorkspaceCanvasMenu::setSelectLayersOpacityAction);
    addSeparator();
    m_inverseCanvasArea = add(this, tr("Selection Inverse Canvas Area"), none,
                              &QWorkspaceCanvasMenu::setSelectionInverseCanvasAreaAction);
    m_inverseLayerArea =
        add(this, tr("Selection Inverse Layer Area"), none, &QWorkspaceCanvasMenu::setSelectionInverseLayersAreaAction);
    addSeparator();
    m_selectNone = add(this, tr("Deselect All"), tr("Ctrl+d"), &QWorkspaceCanvasMenu::setSelectNoneAction);
    addSeparator();

    m_newLayerMenu = addMenu(tr("New Layer"));
    m_newLayer = add(m_newLayerMenu, tr("Blank"), tr("Ctrl+Shift+n"), &QWorkspaceCanvasMenu::setnewLayerAction);
    m_newTextLayer = add(m_newLayerMenu, tr("Text"), none, &QWorkspaceCanvasMenu::setNewTextLayerAction);
    m_newGroupLayer = add(m_newLayerMenu, tr("Group"), none, &QWorkspaceCanvasMenu::setNewGroupLayerAction);
    m_newLayerMenu->addSeparator();
    m_viaCopy = add(m_newLayerMenu, tr("Via Copy"), tr("Ctrl+j"), &QWorkspaceCanvasMenu::setNewLayerViaCopyAction);
    m_viaCut = add(m_newLayerMenu, tr("Via Cut"), tr("Ctrl+Shift+j"), &QWorkspaceCanvasMenu::setNewLayerViaCutAction);
    m_duplicateLayers = add(this, tr("Duplicate Layers"), none, &QWorkspaceCanvasMenu::setCopyLayerAction);
    m_deleteLayersMenu = addMenu(tr("Delete Layers"));
    m_deleteLayers = add(m_deleteLayersMenu, tr("Selected Layers"), none, &QWorkspaceCanvasMenu::setDeleteLayersAction);
    m_deleteHiddenLayers =
        add(m_deleteLayersMenu, tr("Hidden Layers"), none, &QWorkspaceCanvasMenu::setLayerDeleteHiddenAction);
    addSeparator();
    m_renameLayer = add(this, tr("Rename Layer..."), none, &QWorkspaceCanvasMenu::setRenameLayerAction);
    m_hideLayers = add(this, tr("Hide Layers"), tr("Ctrl+,"), &QWorkspaceCanvasMenu::setHideLayersAction);
    m_lockLayers = add(this, tr("Lock Layers"), tr("Ctrl+/"), &QWorkspaceCanvasMenu::setLockLayersAction);
    m_rasteriseLayers = add(this, tr("Rasterise Layers"), none, &QWorkspaceCanvasMenu::setRasteriseLayersAction);
    addSeparator();
    m_mergeSelected =
        add(this, tr("&Merge Selected Layers"), tr("Ctrl+e"), &QWorkspaceCanvasMenu::setMergeLayerSelectedAction);
    m_mergeDown =
        add(this, tr("Merge Layer Down"), tr("Ctrl+alt+e"), &QWorkspaceCanvasMenu::setMergeLayerWithBelowAction);
    m_mergeVisible =
        add(this, tr("Merge Visible Layers"), tr("Ctrl+Shift+e"), &QWorkspaceCanvasMenu::setMergeLayerVisibleAction);
    m_flatten = add(this, tr("&Flatten Image"), none, &QWorkspaceCanvasMenu::setFlattenImageAction);
    addSeparator();
    m_groupLayers = add(this, tr("Group Layers"), tr("Ctrl+G"), &QWorkspaceCanvasMenu::setGroupLayersAction);
    m_ungroupLayers =
        add(this, tr("Ungroup Layers"), tr("Ctrl+Shift+G"), &QWorkspaceCanvasMenu::setUngroupLayersAction);
    addSeparator();
    m_fill = add(this, tr("Fill..."), tr("Shift+F5"), &QWorkspaceCanvasMenu::setFillLayerAction);
    m_opacityFill = add(this, tr("Opactiy Fill"), none, &QWorkspaceCanvasMenu::setOpacityFillLayerAction);
    m_smartFill =
        add(this, tr("Quick Matte Fill..."), tr("Ctrl+Shift+f"), &QWorkspaceCanvasMenu::setSmartFillLayerAction);
    addSeparator();
    m_effectsMenu = addMenu(tr("Effects"));
    m_invert = add(m_effectsMenu, tr("Invert"), none, &QWorkspaceCanvasMenu::setInvertAction);
    m_brightnessContrast =
        add(m_effectsMenu, tr("Brightness && Contrast..."), none, &QWorkspaceCanvasMenu::setBrightnessContrastAction);
    m_hueSaturation =
        add(m_effectsMenu, tr("Hue && Saturation..."), none, &QWorkspaceCanvasMenu::setHueAndSaturationAction);
    m_effectsMenu->addSeparator();
    m_gaussianBlur = add(m_effectsMenu, tr("Gaussian Blur..."), none, &QWorkspaceCanvasMenu::setGaussianBlurAction);
    m_motionBlur = add(m_effectsMenu, tr("Motion Blur..."), none, &QWorkspaceCanvasMenu::setMotionBlurAction);
    m_radialBlur = add(m_effectsMenu, tr("Radial Blur..."), none, &QWorkspaceCanvasMenu::setZoomBlurAction);
    addSeparator();
    m_regenerateMenu = addMenu(tr("Force Stage Layer Regeneration"));
    m_regenerateCurrent = add(m_regenerateMenu, tr("Current Panel"), none,
                              &QWorkspaceCanvasMenu::setRegenerateCurrentStageLayersPushButton);
    m_regenerateMenu->addSeparator();
    m_regenerateSelected = add(m_regenerateMenu, tr("Selected Panels..."), none,
                               &QWorkspaceCanvasMenu::setRegenerateSelectedStageLayersPushButton);
    m_regenerateAll =
        add(m_regenerateMenu, tr("All Panels..."), none, &QWorkspaceCanvasMenu::setRegenerateAllStageLayersPushButton);
}

QWorkspaceCanvasMenu::~QWorkspaceCanvasMenu() = default;

Canvas* QWorkspaceCanvasMenu::canvas() const {
    QWorkspaceWidget* w = workspace();
    return w ? w->canvas() : nullptr;
}

void QWorkspaceCanvasMenu::updateMenuShow() {
    QWorkspaceWidget* w = workspace();
    setEnabled(usable() && w && w->panel());
    const bool canvasMode = w && w->viewportMode() == ViewportModeCanvas;
    Canvas* c = canvas();
    std::shared_ptr<Layer> layer = c ? c->getCurrentLayer() : nullptr;
    std::shared_ptr<Layer> mask = c ? c->getQuickMaskLayer() : nullptr;
    const bool selection = mask && !mask->boundingBox().isEmpty();
    const bool editable = layer && layer->worldEditable();
    const bool visibleEditable = editable && layer->worldVisible();
    const bool group = layer && layer->type() == LayerType::Group;

    for (QAction* action : {m_selectCanvasArea, m_selectLayersArea, m_selectLayersOpacity, m_inverseCanvasArea,
                            m_inverseLayerArea, m_selectNone, m_newLayerMenu->menuAction(), m_newTextLayer,
                            m_newGroupLayer, m_flatten, m_regenerateCurrent, m_regenerateSelected, m_regenerateAll})
        action->setEnabled(canvasMode);
    for (QAction* action : {m_viaCopy, m_duplicateLayers, m_groupLayers})
        action->setEnabled(canvasMode && layer);
    m_viaCut->setEnabled(canvasMode && layer && selection);
    for (QAction* action : {m_deleteLayersMenu->menuAction(), m_renameLayer, m_hideLayers, m_lockLayers})
        action->setEnabled(canvasMode && editable);
    m_rasteriseLayers->setEnabled(canvasMode && editable && layer->type() == LayerType::Text);
    m_mergeSelected->setEnabled(canvasMode && c && c->currentSelectedtLayerUuids().size() >= 2);
    for (QAction* action : {m_mergeDown, m_mergeVisible, m_fill, m_opacityFill, m_smartFill, m_invert,
                            m_brightnessContrast, m_hueSaturation, m_gaussianBlur, m_motionBlur, m_radialBlur})
        action->setEnabled(canvasMode && visibleEditable);
    m_ungroupLayers->setEnabled(canvasMode && group);
}

void QWorkspaceCanvasMenu::updateMenuHide() {
    QWorkspaceWidget* w = workspace();
    const bool canvasMode = w && w->viewportMode() == ViewportModeCanvas;
    // "Via Copy" and "Via Cut" keep what the last opening decided.
    for (QAction* action : {m_selectCanvasArea,
                            m_selectLayersArea,
                            m_selectLayersOpacity,
                            m_inverseCanvasArea,
                            m_inverseLayerArea,
                            m_selectNone,
                            m_newLayerMenu->menuAction(),
                            m_newTextLayer,
                            m_newGroupLayer,
                            m_flatten,
                            m_regenerateCurrent,
                            m_regenerateSelected,
                            m_regenerateAll,
                            m_duplicateLayers,
                            m_groupLayers,
                            m_deleteLayersMenu->menuAction(),
                            m_renameLayer,
                            m_hideLayers,
                            m_lockLayers,
                            m_rasteriseLayers,
                            m_mergeSelected,
                            m_mergeDown,
                            m_mergeVisible,
                            m_fill,
                            m_opacityFill,
                            m_smartFill,
                            m_invert,
                            m_brightnessContrast,
                            m_hueSaturation,
                            m_gaussianBlur,
                            m_motionBlur,
                            m_radialBlur,
                            m_ungroupLayers})
        action->setEnabled(canvasMode);
}

// ---- Selections ---------------------------------------------------------------------

void QWorkspaceCanvasMenu::setSelectCanvasAreaAction() {
    recordUsage(kCanvasMenuEvent, kSelect, "CanvasArea");
    QWorkspaceWidget* w = workspace();
    if (!w)
        return;
    w->completeTool(true);
    Canvas* c = canvas();
    if (!openProject() || !c || !w->panel())
        return;
    w->execAndAddUndoPoint(new RectangleSelectionCommand(w->panel()->uuid(), G3D::Vector2(0, 0),
                                                         G3D::Vector2(float(c->width()), float(c->height())),
                                                         RectangleSelectionCommand::Replace),
                           "");
}

void QWorkspaceCanvasMenu::setSelectLayersAreaAction() {
    recordUsage(kCanvasMenuEvent, kSelect, "LayersArea");
    QWorkspaceWidget* w = workspace();
    if (!w)
        return;
    w->completeTool(true);
    Canvas* c = canvas();
    std::shared_ptr<Layer> current = c ? c->getCurrentLayer() : nullptr;
    if (!openProject() || !current || !w->panel())
        return;
    G3D::Rect2D area = current->boundingBox();
    const SelectedLayerMap& selected = c->currentSelectedtLayerUuids();
    for (const std::shared_ptr<Layer>& layer : c->getLayers()) {
        if (layer && selected.count(layer->uuid()))
            area.merge(layer->boundingBox());
    }
    w->execAndAddUndoPoint(
        new RectangleSelectionCommand(w->panel()->uuid(), area.x0y0(), area.x1y1(), RectangleSelectionCommand::Replace),
        "");
}

void QWorkspaceCanvasMenu::setSelectLayersOpacityAction() {
    recordUsage(kCanvasMenuEvent, kSelect, "LayersOpacity");
    QWorkspaceWidget* w = workspace();
    if (!w)
        return;
    w->completeTool(true);
    std::shared_ptr<Panel> panel;
    Canvas* c = projectCanvas(&panel);
    if (!c)
        return;
    const std::vector<std::string> list = asSelected(*c);
    if (list.empty())
        return;
    w->execAndAddUndoPoint(new OpacityFillLayerCommand(panel->uuid(), list), "");
}

void QWorkspaceCanvasMenu::setSelectionInverseCanvasAreaAction() {
    recordUsage(kCanvasMenuEvent, kSelect, "InverseCanvasArea");
    QWorkspaceWidget* w = workspace();
    if (!w)
        return;
    w->completeTool(true);
    std::shared_ptr<Panel> panel;
    Canvas* c = projectCanvas(&panel);
    if (!c)
        return;
    w->execAndAddUndoPoint(
        new InverseSelectionCommand(panel->uuid(), G3D::Rect2D::xyxy(0, 0, float(c->width()), float(c->height()))), "");
}

void QWorkspaceCanvasMenu::setSelectionInverseLayersAreaAction() {
    recordUsage(kCanvasMenuEvent, kSelect, "InverseLayerArea");
    QWorkspaceWidget* w = workspace();
    if (!w)
        return;
    w->completeTool(true);
    std::shared_ptr<Panel> panel;
    Canvas* c = projectCanvas(&panel);
    std::shared_ptr<Layer> current = c ? c->getCurrentLayer() : nullptr;
    if (!current)
        return;
    w->execAndAddUndoPoint(new InverseSelectionCommand(panel->uuid(), current->boundingBox()), "");
}

void QWorkspaceCanvasMenu::setSelectNoneAction() {
    recordUsage(kCanvasMenuEvent, kSelect, "None");
    QWorkspaceWidget* w = workspace();
    if (!w)
        return;
    w->completeTool(true);
    if (!openProject() || !w->panel())
        return;
    w->execAndAddUndoPoint(new DeselectSelectionCommand(w->panel()->uuid()), "");
}

// ---- New layers ---------------------------------------------------------------------

void QWorkspaceCanvasMenu::setnewLayerAction() {
    recordUsage(kCanvasMenuEvent, kLayers, "New");
    if (QWorkspaceWidget* w = workspace())
        w->newLayer(LayerType::Bitmap);
}

void QWorkspaceCanvasMenu::setNewTextLayerAction() {
    recordUsage(kCanvasMenuEvent, kLayers, "NewText");
    if (QWorkspaceWidget* w = workspace())
        w->newLayer(LayerType::Text);
}

void QWorkspaceCanvasMenu::setNewGroupLayerAction() {
    recordUsage(kCanvasMenuEvent, kLayers, "NewGroup");
    if (QWorkspaceWidget* w = workspace())
        w->newLayerGroup({});
}

void QWorkspaceCanvasMenu::setNewLayerViaCopyAction() {
    recordUsage(kCanvasMenuEvent, kLayers, "NewViaCopy");
    QWorkspaceWidget* w = workspace();
    Canvas* c = canvas();
    std::shared_ptr<Layer> current = c ? c->getCurrentLayer() : nullptr;
    if (!w || !w->panel() || !current)
        return;
    if (c->selectionMode() != CanvasSelectionMode::None)
        w->newLayerViaCopy(current);
    else
        w->duplicateLayer(asSelected(*c), w->panel());
}

void QWorkspaceCanvasMenu::setNewLayerViaCutAction() {
    recordUsage(kCanvasMenuEvent, kLayers, "NewViaCut");
    QWorkspaceWidget* w = workspace();
    Canvas* c = canvas();
    std::shared_ptr<Layer> current = c ? c->getCurrentLayer() : nullptr;
    if (!w || !current)
        return;
    w->newLayerViaCut(current);
}

void QWorkspaceCanvasMenu::setCopyLayerAction() {
    recordUsage(kCanvasMenuEvent, kLayers, "Copy");
    QWorkspaceWidget* w = workspace();
    Canvas* c = canvas();
    if (!w || !c || !c->getCurrentLayer())
        return;
    w->duplicateLayer(asSelected(*c), nullptr);
}

// ---- Deleting, renaming, hiding, locking, rasterising -------------------------------

void QWorkspaceCanvasMenu::setDeleteLayersAction() {
    recordUsage(kCanvasMenuEvent, kLayers, "Delete");
    QWorkspaceWidget* w = workspace();
    Canvas* c = canvas();
    if (!w || !c || c->currentSelectedtLayerUuids().empty())
        return;
    std::vector<std::string> list;
    for (const auto& [uuid, selected] : c->currentSelectedtLayerUuids())
        if (selected)
            list.push_back(uuid);
    w->deleteLayers(list);
}

void QWorkspaceCanvasMenu::setLayerDeleteHiddenAction() {
    recordUsage(kCanvasMenuEvent, kLayers, "DeleteHidden");
    QWorkspaceWidget* w = workspace();
    Canvas* c = canvas();
    if (!w || !c || !c->getCurrentLayer())
        return;
    w->deleteHiddenLayers();
}

void QWorkspaceCanvasMenu::setRenameLayerAction() {
    recordUsage(kCanvasMenuEvent, kLayers, "Rename");
    QWorkspaceWidget* w = workspace();
    Canvas* c = canvas();
    std::shared_ptr<Layer> current = c ? c->getCurrentLayer() : nullptr;
    if (!w || !current)
        return;
    QInputDialog input;
    input.setWindowTitle(tr("Set Layer Name"));
    input.setLabelText(tr("Layer Name:"));
    input.setTextEchoMode(QLineEdit::Normal);
    input.setTextValue(QString::fromStdString(current->label()));
    plainLook(input);
    if (runDialog(input) != QDialog::Accepted)
        return;
    w->renameLayer(current, input.textValue(), true);
}

void QWorkspaceCanvasMenu::setHideLayersAction() {
    recordUsage(kCanvasMenuEvent, kLayers, "Hide");
    QWorkspaceWidget* w = workspace();
    Canvas* c = canvas();
    std::shared_ptr<Layer> current = c ? c->getCurrentLayer() : nullptr;
    if (!w || !w->panel() || !current)
        return;
    const std::vector<std::string> list = asSelected(*c);
    if (list.empty())
        return;
    // A toggle that follows the current layer.
    const std::vector<bool> states(list.size(), !current->visible());
    w->execAndAddUndoPoint(new SetLayerVisibilityCommand(w->panel()->uuid(), list, states), "");
}

void QWorkspaceCanvasMenu::setLockLayersAction() {
    recordUsage(kCanvasMenuEvent, kLayers, "Lock");
    QWorkspaceWidget* w = workspace();
    Canvas* c = canvas();
    std::shared_ptr<Layer> current = c ? c->getCurrentLayer() : nullptr;
    if (!w || !w->panel() || !current)
        return;
    const std::vector<std::string> list = asSelected(*c);
    if (list.empty())
        return;
    const std::vector<bool> states(list.size(), !current->editable());
    w->execAndAddUndoPoint(new SetLayerLockedCommand(w->panel()->uuid(), list, states), "");
}

void QWorkspaceCanvasMenu::setRasteriseLayersAction() {
    recordUsage(kCanvasMenuEvent, kLayers, "Rasterise");
    QWorkspaceWidget* w = workspace();
    Canvas* c = canvas();
    if (!w || !w->panel() || !c || !c->getCurrentLayer())
        return;
    const std::vector<std::string> list = asSelected(*c);
    if (list.empty())
        return;
    w->execAndAddUndoPoint(new RasterizeLayerCommand(w->panel()->uuid(), list), "");
}

// ---- Merging, flattening, grouping --------------------------------------------------

void QWorkspaceCanvasMenu::setMergeLayerSelectedAction() {
    recordUsage(kCanvasMenuEvent, kLayers, "MergeSelected");
    QWorkspaceWidget* w = workspace();
    Canvas* c = canvas();
    std::shared_ptr<Layer> current = c ? c->getCurrentLayer() : nullptr;
    if (!w || !w->panel() || !current)
        return;
    const std::vector<std::string> list = asSelected(*c);
    if (list.empty())
        return;
    w->execAndAddUndoPoint(new MergeLayersCommand(w->panel()->uuid(), list, current->uuid()), "");
}

void QWorkspaceCanvasMenu::runOnVisibleCurrentLayer(Command* command) {
    std::unique_ptr<Command> owned(command);
    QWorkspaceWidget* w = workspace();
    Canvas* c = canvas();
    std::shared_ptr<Layer> current = c ? c->getCurrentLayer() : nullptr;
    if (!w || !w->panel() || !current || !current->worldVisible())
        return;
    w->execAndAddUndoPoint(owned.release(), "");
}

void QWorkspaceCanvasMenu::setMergeLayerWithBelowAction() {
    recordUsage(kCanvasMenuEvent, kLayers, "MergeWithBelow");
    QWorkspaceWidget* w = workspace();
    Canvas* c = canvas();
    std::shared_ptr<Layer> current = c ? c->getCurrentLayer() : nullptr;
    if (!w || !w->panel() || !current)
        return;
    runOnVisibleCurrentLayer(new MergeLayersCommand(w->panel()->uuid(), current->uuid()));
}

void QWorkspaceCanvasMenu::setMergeLayerVisibleAction() {
    recordUsage(kCanvasMenuEvent, kLayers, "MergeVisible");
    QWorkspaceWidget* w = workspace();
    if (w && w->panel())
        runOnVisibleCurrentLayer(new FlattenImageCommand(w->panel()->uuid(), false));
}

void QWorkspaceCanvasMenu::setFlattenImageAction() {
    recordUsage(kCanvasMenuEvent, kLayers, "Flatten");
    QWorkspaceWidget* w = workspace();
    if (w && w->panel())
        runOnVisibleCurrentLayer(new FlattenImageCommand(w->panel()->uuid(), true));
}

void QWorkspaceCanvasMenu::setGroupLayersAction() {
    recordUsage(kCanvasMenuEvent, kLayers, "GroupLayers");
    QWorkspaceWidget* w = workspace();
    Canvas* c = projectCanvas();
    if (!w || !c)
        return;
    w->newLayerGroup(topMost(*c));
}

void QWorkspaceCanvasMenu::setUngroupLayersAction() {
    recordUsage(kCanvasMenuEvent, kLayers, "UngroupLayers");
    QWorkspaceWidget* w = workspace();
    std::shared_ptr<Panel> panel;
    Canvas* c = projectCanvas(&panel);
    std::shared_ptr<Layer> current = c ? c->getCurrentLayer() : nullptr;
    if (!w || !current || current->type() != LayerType::Group)
        return;
    w->execAndAddUndoPoint(new UngroupLayers(panel->uuid(), current->uuid()), "");
}

// ---- Fills --------------------------------------------------------------------------

Canvas* QWorkspaceCanvasMenu::loadedCanvasWithLayer() const {
    Application* app = Application::current();
    ProjectPanelManager* manager = app ? app->projectPanelManager() : nullptr;
    QWorkspaceWidget* w = workspace();
    if (!manager || !openProject() || !w || !w->panel())
        return nullptr;
    std::string errors;
    manager->loadPanel(w->panel()->uuid(), true, false, errors);
    Canvas* c = w->panel()->canvas(true);
    return c && c->getCurrentLayer() ? c : nullptr;
}

void QWorkspaceCanvasMenu::setFillLayerAction() {
    recordUsage(kCanvasMenuEvent, kCanvas, "FillLayer");
    Canvas* c = loadedCanvasWithLayer();
    if (!c)
        return;
    QFillDialog dialog(nullptr);
    plainLook(dialog);
    if (runDialog(dialog) != QDialog::Accepted)
        return;
    Application* app = Application::current();
    Workspace* target = app ? app->currentWorkspace() : nullptr;
    if (!target)
        return;
    target->execAndAddUndoPoint(std::make_shared<FillLayerCommand>(workspace()->panel()->uuid(),
                                                                   c->getCurrentLayerUuid(), dialog.color(),
                                                                   dialog.behind(), dialog.newLayer()),
                                "");
}

void QWorkspaceCanvasMenu::setOpacityFillLayerAction() {
    recordUsage(kCanvasMenuEvent, kCanvas, "OpacityFillLayer");
    Canvas* c = loadedCanvasWithLayer();
    Application* app = Application::current();
    if (!c || !app || !app->canvasToolsSettings())
        return;
    const std::vector<std::string> list = withChildren(*c);
    if (list.empty())
        return;
    const G3D::Color3 colour = app->canvasToolsSettings()->currentToolColorRGB();
    const std::string panelUuid = workspace()->panel()->uuid();
    std::deque<std::shared_ptr<Command>> children;
    for (const std::string& uuid : list)
        children.push_back(
            std::make_shared<OpacityFillLayerCommand>(panelUuid, uuid, colour, OpacityFillLayerCommandTargetLayer));
    const bool sheet = children.size() > kOpacityFillSheetAbove;
    auto compound = std::make_shared<CompoundCommand>(children, "Opacity Fill Layers", sheet);
    if (Workspace* target = app->currentWorkspace())
        target->execAndAddUndoPoint(compound, "");
}

void QWorkspaceCanvasMenu::setSmartFillLayerAction() {
    recordUsage(kCanvasMenuEvent, kCanvas, "SmartFillLayer");
    Canvas* c = loadedCanvasWithLayer();
    if (!c)
        return;
    QWorkspaceWidget* w = workspace();
    const std::string currentPanelUuid = w->panel()->uuid();
    std::shared_ptr<Layer> currentLayer = c->getCurrentLayer();
    QSmartFillDialog dialog(nullptr);
    plainLook(dialog);
    if (runDialog(dialog) != QDialog::Accepted)
        return;
    if (dialog.mode() == 1 && dialog.expandAmount() > kClassicMaxExpand) {
        w->showMsgBox(WorkspaceMsgBoxCritical, tr("Quick Matte Fill:").toStdString(),
                      tr("Matte Fill 'Classic' mode only supports below '40' pixel gap closing.").toStdString());
        return;
    }
    std::vector<std::string> panels;
    std::vector<std::string> layers;
    const int target = dialog.targetPanels();
    if (target == 0) {
        panels.push_back(currentPanelUuid);
        layers.push_back(currentLayer->uuid());
    } else {
        Project* project = openProject();
        ProjectPanelManager* manager = Application::current()->projectPanelManager();
        const std::string label = currentLayer->label();
        int enclosed = 0;
        for (const std::shared_ptr<Panel>& panel : project->selectedPanels()) {
            if (!panel)
                continue;
            std::string errors;
            manager->loadPanel(panel->uuid(), true, false, errors);
            Canvas* pc = panel->canvas(true);
            if (!pc)
                continue;
            std::shared_ptr<Layer> layer = target == 1 ? pc->getLayerViaLabel(label) : pc->getCurrentLayer();
            if (!layer)
                continue;
            panels.push_back(panel->uuid());
            layers.push_back(layer->uuid());
            if (dialog.useCanvasBoundary() &&
                SmartFillLayerCommand::checkEnclosed(pc->width(), pc->height(), layer->boundingBox(), false))
                ++enclosed;
        }
        if (enclosed > 0)
            w->showMsgBox(WorkspaceMsgBoxWarning, tr("Quick Matte Fill:").toStdString(),
                          tr("Unable to fill using 'Use Canvas Boundary' Option with '%1' panels.\n"
                             "Layer overlaps all Canvas Boundaries Edges in Panel.")
                              .arg(enclosed)
                              .toStdString());
    }
    if (panels.empty())
        return;
    const auto make = [&dialog](const std::string& panel, const std::string& layer) {
        return std::make_shared<SmartFillLayerCommand>(
            panel, layer, dialog.expandAmount(), dialog.color(),
            dialog.newLayer() ? SmartFillLayerCommandTarget(1) : SmartFillLayerCommandTarget(0),
            dialog.useCanvasBoundary(), CanvasToolFillSmartMode(dialog.mode()));
    };
    if (panels.size() == 1) {
        w->execAndAddUndoPoint(make(panels[0], layers[0]), "");
        return;
    }
    std::deque<std::shared_ptr<Command>> children;
    for (size_t i = 0; i < panels.size(); ++i)
        children.push_back(make(panels[i], layers[i]));
    w->execAndAddUndoPoint(std::make_shared<CompoundCommand>(children, "Quick Matte Fill Layers", true), "");
}

// ---- Effects ------------------------------------------------------------------------

void QWorkspaceCanvasMenu::setInvertAction() {
    recordUsage(kCanvasMenuEvent, kEffects, "Invert");
    QWorkspaceWidget* w = workspace();
    Canvas* c = canvas();
    if (!w || !c)
        return;
    w->execAndAddUndoPoint(new EffectInvertCommand(w->panel()->uuid(), withChildren(*c)), "");
}

namespace {

// Opens an effect dialog as the effect items do and, when it is accepted,
// runs the command made from it on the selected layers.
template <typename Dialog, typename Make>
void runEffectDialog(QWorkspaceCanvasMenu& menu, const QString& title, Make make) {
    QWorkspaceWidget* w = menu.workspace();
    Canvas* c = w ? w->canvas() : nullptr;
    if (!c)
        return;
    Dialog dialog(nullptr);
    dialog.setWindowTitle(title);
    plainLook(dialog);
    if (menu.runDialog(dialog) != QDialog::Accepted)
        return;
    w->execAndAddUndoPoint(make(dialog, w->panel()->uuid(), QWorkspaceCanvasMenu::withChildren(*c)), "");
}

} // namespace

void QWorkspaceCanvasMenu::setBrightnessContrastAction() {
    recordUsage(kCanvasMenuEvent, kEffects, "BrightnessContrast");
    runEffectDialog<QEffectBrightnessContrastDialog>(
        *this, tr("Effect: Brightness & Contrast"), [](auto& d, const std::string& panel, const auto& list) {
            return new EffectBrightnessContrastCommand(panel, list, d.brightness(), d.contrast());
        });
}

void QWorkspaceCanvasMenu::setHueAndSaturationAction() {
    recordUsage(kCanvasMenuEvent, kEffects, "HueAndSaturation");
    runEffectDialog<QEffectHueSaturationDialog>(
        *this, tr("Effect: Hue & Saturation"), [](auto& d, const std::string& panel, const auto& list) {
            return new EffectHueSaturationCommand(panel, list, d.hue(), d.saturation(), d.lightness());
        });
}

void QWorkspaceCanvasMenu::setGaussianBlurAction() {
    recordUsage(kCanvasMenuEvent, kEffects, "GaussianBlur");
    runEffectDialog<QEffectGaussianBlurDialog>(*this, tr("Effect: Gaussian Blur"),
                                               [](auto& d, const std::string& panel, const auto& list) {
                                                   return new EffectGaussianBlurCommand(panel, list, d.radius());
                                               });
}

void QWorkspaceCanvasMenu::setMotionBlurAction() {
    recordUsage(kCanvasMenuEvent, kEffects, "MotionBlur");
    runEffectDialog<QEffectMotionBlurDialog>(*this, tr("Effect: Motion Blur"),
                                             [](auto& d, const std::string& panel, const auto& list) {
                                                 return new EffectMotionBlurCommand(panel, list, d.radius(), d.angle());
                                             });
}

void QWorkspaceCanvasMenu::setZoomBlurAction() {
    recordUsage(kCanvasMenuEvent, kEffects, "ZoomBlur");
    runEffectDialog<QEffectRadialBlurDialog>(
        *this, tr("Effect: Radial Blur"), [](auto& d, const std::string& panel, const auto& list) {
            return new EffectRadialBlurCommand(panel, list, d.zoom(), d.rotation(), d.offsetX(), d.offsetY());
        });
}

// ---- Stage-layer regeneration -------------------------------------------------------

void QWorkspaceCanvasMenu::setRegenerateCurrentStageLayersPushButton() {
    recordUsage(kCanvasMenuEvent, kLayers, "ForceStageLayerRegenerationCurrent");
    QWorkspaceWidget* w = g_customApplication ? g_customApplication->currentWorkSpaceWidget() : nullptr;
    if (!w || !w->panel())
        return;
    std::vector<std::shared_ptr<Panel>> panels{w->panel()};
    QGenerateStageLayerProgressBarThread::run(w, panels, false);
}

void QWorkspaceCanvasMenu::setRegenerateSelectedStageLayersPushButton() {
    recordUsage(kCanvasMenuEvent, kLayers, "ForceStageLayerRegenerationSelected");
    QWorkspaceWidget* w = g_customApplication ? g_customApplication->currentWorkSpaceWidget() : nullptr;
    Project* project = openProject();
    if (!w || !project)
        return;
    std::vector<std::shared_ptr<Panel>> panels = project->selectedPanels();
    QGenerateStageLayerProgressBarThread::run(w, panels, true);
}

void QWorkspaceCanvasMenu::setRegenerateAllStageLayersPushButton() {
    recordUsage(kCanvasMenuEvent, kLayers, "ForceStageLayerRegenerationAll");
    QWorkspaceWidget* w = g_customApplication ? g_customApplication->currentWorkSpaceWidget() : nullptr;
    Project* project = openProject();
    if (!w || !project)
        return;
    std::vector<std::shared_ptr<Panel>> panels = project->allPanels();
    QGenerateStageLayerProgressBarThread::run(w, panels, true);
}
