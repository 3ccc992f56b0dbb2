/*
 * Holds the canvas menu as one table of rows, together with the slots behind them. The constructor
 * turns rows() into actions and keeps those with a rule in m_ruled; updateMenuShow enables them by
 * testing the rules against the current layer and selection, and updateMenuHide loosens that again
 * while the menu is closed. Slots therefore test their own preconditions. They usually fetch the
 * workspace, canvas and current layer, build a list of layer ids and hand a command to
 * execAndAddUndoPoint, or leave the work to the workspace widget. Fills load the panel first, and
 * stage-layer regeneration runs through QGenerateStageLayerProgressBarThread.
 */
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

// The canvas fills a deque while the commands here take vectors, hence the copy. The three public
// list builders differ only in mode and groups.
std::vector<std::string> listOf(const Canvas& canvas, Canvas::SelectLayerChildrenMode mode, bool groups) {
    std::deque<std::string> list;
    canvas.currentSelectedtLayerUuids(list, true, mode, groups);
    return std::vector<std::string>(list.begin(), list.end());
}

// The project's current panel when its canvas is in memory.
Canvas* projectCanvas(std::shared_ptr<Panel>* panelOut = nullptr) {
    // Follows the project's current panel, whereas canvas() asks the menu's workspace widget. A
    // panel whose canvas is not loaded counts as none, and nothing is loaded from here. panelOut
    // is written only on success, so a caller with a canvas also has the panel it belongs to.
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

// The list for commands that act on the layers themselves: hiding, locking, rasterising, merging
// and duplicating.
std::vector<std::string> QWorkspaceCanvasMenu::asSelected(const Canvas& canvas) {
    return listOf(canvas, Canvas::SelectLayerChildrenModeSelected, true);
}

// The opacity fill and the effects use this list. It asks for children as well and turns the
// groups flag off, which the other two lists leave on.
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
    // The callback gets an action together with its row. Rows with RuleNone stay out of m_ruled,
    // so opening and closing the menu never touches their actions; "Blank" and the two delete
    // items lean on the rule of the submenu row above them.
    addRows(this, kCanvasMenuEvent, rows(), [this](QAction* action, const Row& row) {
        if (row.rule != RuleNone)
            m_ruled.push_back({action, Rule(row.rule)});
    });
}

QWorkspaceCanvasMenu::~QWorkspaceCanvasMenu() = default;

const std::vector<QWorkspaceCanvasMenu::Row>& QWorkspaceCanvasMenu::rows() {
    using M = QWorkspaceCanvasMenu;
    const auto item = [](const char* text, const char* keys, const char* group, const char* value, void (M::*slot)(),
                         Rule rule) { return Row::entry(text, keys, group, value, slot, rule); };
    // Built on the first call and shared by every menu of this class. Each submenu row needs a
    // matching submenuEnd row, since the rows between the two belong to it. QT_TR_NOOP only marks
    // a text for translation and leaves the string as it is. Qt shows a doubled "&&" in menu text
    // as one ampersand.
    static const std::vector<Row> table = {
        item(QT_TR_NOOP("Select Canvas Area"), QT_TR_NOOP("Ctrl+a"), kSelect, "CanvasArea",
             &M::setSelectCanvasAreaAction, RuleCanvas),
        item(QT_TR_NOOP("Select Layers Area"), QT_TR_NOOP("Ctrl+alt+a"), kSelect, "LayersArea",
             &M::setSelectLayersAreaAction, RuleCanvas),
        item(QT_TR_NOOP("Select Layers Opacity"), QT_TR_NOOP("Ctrl+alt+shift+a"), kSelect, "LayersOpacity",
             &M::setSelectLayersOpacityAction, RuleCanvas),
        Row::separator(),
        item(QT_TR_NOOP("Selection Inverse Canvas Area"), nullptr, kSelect, "InverseCanvasArea",
             &M::setSelectionInverseCanvasAreaAction, RuleCanvas),
        item(QT_TR_NOOP("Selection Inverse Layer Area"), nullptr, kSelect, "InverseLayerArea",
             &M::setSelectionInverseLayersAreaAction, RuleCanvas),
        Row::separator(),
        item(QT_TR_NOOP("Deselect All"), QT_TR_NOOP("Ctrl+d"), kSelect, "None", &M::setSelectNoneAction, RuleCanvas),
        Row::separator(),
        Row::submenu(QT_TR_NOOP("New Layer"), RuleCanvas),
        item(QT_TR_NOOP("Blank"), QT_TR_NOOP("Ctrl+Shift+n"), kLayers, "New", &M::setnewLayerAction, RuleNone),
        item(QT_TR_NOOP("Text"), nullptr, kLayers, "NewText", &M::setNewTextLayerAction, RuleCanvas),
        item(QT_TR_NOOP("Group"), nullptr, kLayers, "NewGroup", &M::setNewGroupLayerAction, RuleCanvas),
        Row::separator(),
        item(QT_TR_NOOP("Via Copy"), QT_TR_NOOP("Ctrl+j"), kLayers, "NewViaCopy", &M::setNewLayerViaCopyAction,
             RuleViaCopy),
        item(QT_TR_NOOP("Via Cut"), QT_TR_NOOP("Ctrl+Shift+j"), kLayers, "NewViaCut", &M::setNewLayerViaCutAction,
             RuleViaCut),
        Row::submenuEnd(),
        item(QT_TR_NOOP("Duplicate Layers"), nullptr, kLayers, "Copy", &M::setCopyLayerAction, RuleLayer),
        Row::submenu(QT_TR_NOOP("Delete Layers"), RuleEditable),
        item(QT_TR_NOOP("Selected Layers"), nullptr, kLayers, "Delete", &M::setDeleteLayersAction, RuleNone),
        item(QT_TR_NOOP("Hidden Layers"), nullptr, kLayers, "DeleteHidden", &M::setLayerDeleteHiddenAction, RuleNone),
        Row::submenuEnd(),
        Row::separator(),
        item(QT_TR_NOOP("Rename Layer..."), nullptr, kLayers, "Rename", &M::setRenameLayerAction, RuleEditable),
        item(QT_TR_NOOP("Hide Layers"), QT_TR_NOOP("Ctrl+,"), kLayers, "Hide", &M::setHideLayersAction, RuleEditable),
        item(QT_TR_NOOP("Lock Layers"), QT_TR_NOOP("Ctrl+/"), kLayers, "Lock", &M::setLockLayersAction, RuleEditable),
        item(QT_TR_NOOP("Rasterise Layers"), nullptr, kLayers, "Rasterise", &M::setRasteriseLayersAction,
             RuleEditableText),
        Row::separator(),
        item(QT_TR_NOOP("&Merge Selected Layers"), QT_TR_NOOP("Ctrl+e"), kLayers, "MergeSelected",
             &M::setMergeLayerSelectedAction, RuleTwoSelected),
        item(QT_TR_NOOP("Merge Layer Down"), QT_TR_NOOP("Ctrl+alt+e"), kLayers, "MergeWithBelow",
             &M::setMergeLayerWithBelowAction, RuleVisibleEditable),
        item(QT_TR_NOOP("Merge Visible Layers"), QT_TR_NOOP("Ctrl+Shift+e"), kLayers, "MergeVisible",
             &M::setMergeLayerVisibleAction, RuleVisibleEditable),
        item(QT_TR_NOOP("&Flatten Image"), nullptr, kLayers, "Flatten", &M::setFlattenImageAction, RuleCanvas),
        Row::separator(),
        item(QT_TR_NOOP("Group Layers"), QT_TR_NOOP("Ctrl+G"), kLayers, "GroupLayers", &M::setGroupLayersAction,
             RuleLayer),
        item(QT_TR_NOOP("Ungroup Layers"), QT_TR_NOOP("Ctrl+Shift+G"), kLayers, "UngroupLayers",
             &M::setUngroupLayersAction, RuleGroup),
        Row::separator(),
        item(QT_TR_NOOP("Fill..."), QT_TR_NOOP("Shift+F5"), kCanvas, "FillLayer", &M::setFillLayerAction,
             RuleVisibleEditable),
        item(QT_TR_NOOP("Opactiy Fill"), nullptr, kCanvas, "OpacityFillLayer", &M::setOpacityFillLayerAction,
             RuleVisibleEditable),
        item(QT_TR_NOOP("Quick Matte Fill..."), QT_TR_NOOP("Ctrl+Shift+f"), kCanvas, "SmartFillLayer",
             &M::setSmartFillLayerAction, RuleVisibleEditable),
        Row::separator(),
        Row::submenu(QT_TR_NOOP("Effects")),
        item(QT_TR_NOOP("Invert"), nullptr, kEffects, "Invert", &M::setInvertAction, RuleVisibleEditable),
        item(QT_TR_NOOP("Brightness && Contrast..."), nullptr, kEffects, "BrightnessContrast",
             &M::setBrightnessContrastAction, RuleVisibleEditable),
        item(QT_TR_NOOP("Hue && Saturation..."), nullptr, kEffects, "HueAndSaturation", &M::setHueAndSaturationAction,
             RuleVisibleEditable),
        Row::separator(),
        item(QT_TR_NOOP("Gaussian Blur..."), nullptr, kEffects, "GaussianBlur", &M::setGaussianBlurAction,
             RuleVisibleEditable),
        item(QT_TR_NOOP("Motion Blur..."), nullptr, kEffects, "MotionBlur", &M::setMotionBlurAction,
             RuleVisibleEditable),
        item(QT_TR_NOOP("Radial Blur..."), nullptr, kEffects, "ZoomBlur", &M::setZoomBlurAction, RuleVisibleEditable),
        Row::submenuEnd(),
        Row::separator(),
        Row::submenu(QT_TR_NOOP("Force Stage Layer Regeneration")),
        item(QT_TR_NOOP("Current Panel"), nullptr, kLayers, "ForceStageLayerRegenerationCurrent",
             &M::setRegenerateCurrentStageLayersPushButton, RuleCanvas),
        Row::separator(),
        item(QT_TR_NOOP("Selected Panels..."), nullptr, kLayers, "ForceStageLayerRegenerationSelected",
             &M::setRegenerateSelectedStageLayersPushButton, RuleCanvas),
        item(QT_TR_NOOP("All Panels..."), nullptr, kLayers, "ForceStageLayerRegenerationAll",
             &M::setRegenerateAllStageLayersPushButton, RuleCanvas),
        Row::submenuEnd(),
    };
    return table;
}

// Null without a workspace widget. Fetch it anew in each slot, as it follows whatever canvas the
// widget has at that time.
Canvas* QWorkspaceCanvasMenu::canvas() const {
    QWorkspaceWidget* w = workspace();
    return w ? w->canvas() : nullptr;
}

void QWorkspaceCanvasMenu::updateMenuShow() {
    QWorkspaceWidget* w = workspace();
    // Without a panel the whole menu is off. The rules below work on single actions and also need
    // canvas mode.
    setEnabled(usable() && w && w->panel());
    const bool canvasMode = w && w->viewportMode() == ViewportModeCanvas;
    Canvas* c = canvas();
    std::shared_ptr<Layer> layer = c ? c->getCurrentLayer() : nullptr;
    std::shared_ptr<Layer> mask = c ? c->getQuickMaskLayer() : nullptr;
    // A quick mask layer that exists but has an empty box does not count as a selection.
    const bool selection = mask && !mask->boundingBox().isEmpty();
    // editable is true only with a current layer, so the rules built on it can use layer without
    // testing it again.
    const bool editable = layer && layer->worldEditable();
    const bool visibleEditable = editable && layer->worldVisible();
    const auto holds = [&](Rule rule) {
        switch (rule) {
        case RuleNone:
        case RuleCanvas: return true;
        // RuleViaCopy has the same condition as RuleLayer but is a rule of its own, so that
        // updateMenuHide can tell its action apart and leave it alone.
        case RuleLayer:
        case RuleViaCopy: return bool(layer);
        case RuleViaCut: return layer && selection;
        case RuleEditable: return editable;
        case RuleEditableText: return editable && layer->type() == LayerType::Text;
        case RuleTwoSelected: return c && c->currentSelectedtLayerUuids().size() >= 2;
        case RuleVisibleEditable: return visibleEditable;
        case RuleGroup: return layer && layer->type() == LayerType::Group;
        }
        // Reached only by a value the switch does not list; such a rule turns its action off.
        return false;
    };
    // Canvas mode comes on top of each rule. With an editable but hidden text layer as the current
    // one, Rename and Rasterise are on while Fill, Merge Layer Down and the effects are off.
    for (const auto& [action, rule] : m_ruled)
        action->setEnabled(canvasMode && holds(rule));
}

// The rules are tested only when the menu opens, so the answers would go stale while it is closed.
// In canvas mode the actions are therefore switched on, and a shortcut can reach a slot even when,
// say, no layer is current. This is why the slots repeat the tests that the rules make.
void QWorkspaceCanvasMenu::updateMenuHide() {
    QWorkspaceWidget* w = workspace();
    const bool canvasMode = w && w->viewportMode() == ViewportModeCanvas;
    // "Via Copy" and "Via Cut" keep what the last opening decided.
    for (const auto& [action, rule] : m_ruled)
        if (rule != RuleViaCopy && rule != RuleViaCut)
            action->setEnabled(canvasMode);
}

// ---- Selections ---------------------------------------------------------------------

QWorkspaceWidget* QWorkspaceCanvasMenu::toolCompleted() const {
    QWorkspaceWidget* w = workspace();
    // Finishes the tool in use before a selection item reads the canvas, so callers must fetch the
    // canvas and layers after this call. The tool stays completed even if the slot then finds
    // nothing to select.
    if (w)
        w->completeTool(true);
    return w;
}

void QWorkspaceCanvasMenu::setSelectCanvasAreaAction() {
    QWorkspaceWidget* w = toolCompleted();
    if (!w)
        return;
    Canvas* c = canvas();
    if (!openProject() || !c || !w->panel())
        return;
    // The rectangle runs from the origin to the canvas size, for example (0, 0) to (1920, 1080),
    // and replaces the selection in place.
    w->execAndAddUndoPoint(new RectangleSelectionCommand(w->panel()->uuid(), G3D::Vector2(0, 0),
                                                         G3D::Vector2(float(c->width()), float(c->height())),
                                                         RectangleSelectionCommand::Replace),
                           "");
}

void QWorkspaceCanvasMenu::setSelectLayersAreaAction() {
    QWorkspaceWidget* w = toolCompleted();
    if (!w)
        return;
    Canvas* c = canvas();
    std::shared_ptr<Layer> current = c ? c->getCurrentLayer() : nullptr;
    if (!openProject() || !current || !w->panel())
        return;
    // Starts from the current layer's box and grows to take in the selected layers. A current box
    // from (10, 10) to (50, 50) and a selected one from (40, 0) to (90, 30) give (10, 0) to (90,
    // 50), so the area also covers the space between the layers.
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
    QWorkspaceWidget* w = toolCompleted();
    if (!w)
        return;
    std::shared_ptr<Panel> panel;
    Canvas* c = projectCanvas(&panel);
    if (!c)
        return;
    const std::vector<std::string> list = asSelected(*c);
    if (list.empty())
        return;
    // This form of the command takes the whole list and no colour. setOpacityFillLayerAction uses
    // the other form, with one layer, a colour and a target.
    w->execAndAddUndoPoint(new OpacityFillLayerCommand(panel->uuid(), list), "");
}

void QWorkspaceCanvasMenu::setSelectionInverseCanvasAreaAction() {
    QWorkspaceWidget* w = toolCompleted();
    if (!w)
        return;
    std::shared_ptr<Panel> panel;
    Canvas* c = projectCanvas(&panel);
    if (!c)
        return;
    // The rectangle passed along is the full canvas here and the current layer's box in
    // setSelectionInverseLayersAreaAction; otherwise the two items work alike.
    w->execAndAddUndoPoint(
        new InverseSelectionCommand(panel->uuid(), G3D::Rect2D::xyxy(0, 0, float(c->width()), float(c->height()))), "");
}

void QWorkspaceCanvasMenu::setSelectionInverseLayersAreaAction() {
    QWorkspaceWidget* w = toolCompleted();
    if (!w)
        return;
    std::shared_ptr<Panel> panel;
    Canvas* c = projectCanvas(&panel);
    std::shared_ptr<Layer> current = c ? c->getCurrentLayer() : nullptr;
    // Covers a missing project, panel or canvas too, because current stays null without a canvas.
    // Past this test panel is set.
    if (!current)
        return;
    // Other selected layers do not widen the box, as they would in setSelectLayersAreaAction.
    w->execAndAddUndoPoint(new InverseSelectionCommand(panel->uuid(), current->boundingBox()), "");
}

void QWorkspaceCanvasMenu::setSelectNoneAction() {
    QWorkspaceWidget* w = toolCompleted();
    if (!w)
        return;
    if (!openProject() || !w->panel())
        return;
    w->execAndAddUndoPoint(new DeselectSelectionCommand(w->panel()->uuid()), "");
}

// ---- New layers ---------------------------------------------------------------------

void QWorkspaceCanvasMenu::setnewLayerAction() {
    if (QWorkspaceWidget* w = workspace())
        w->newLayer(LayerType::Bitmap);
}

void QWorkspaceCanvasMenu::setNewTextLayerAction() {
    if (QWorkspaceWidget* w = workspace())
        w->newLayer(LayerType::Text);
}

void QWorkspaceCanvasMenu::setNewGroupLayerAction() {
    // The empty list means that no existing layers are handed over, in contrast to
    // setGroupLayersAction.
    if (QWorkspaceWidget* w = workspace())
        w->newLayerGroup({});
}

void QWorkspaceCanvasMenu::setNewLayerViaCopyAction() {
    QWorkspaceWidget* w = workspace();
    Canvas* c = canvas();
    std::shared_ptr<Layer> current = c ? c->getCurrentLayer() : nullptr;
    if (!w || !w->panel() || !current)
        return;
    // With an active selection mode only the current layer is passed on. Without one, all selected
    // layers are duplicated, and the panel is named explicitly; setCopyLayerAction ignores the
    // selection mode and passes no panel.
    if (c->selectionMode() != CanvasSelectionMode::None)
        w->newLayerViaCopy(current);
    else
        w->duplicateLayer(asSelected(*c), w->panel());
}

void QWorkspaceCanvasMenu::setNewLayerViaCutAction() {
    QWorkspaceWidget* w = workspace();
    Canvas* c = canvas();
    std::shared_ptr<Layer> current = c ? c->getCurrentLayer() : nullptr;
    if (!w || !current)
        return;
    w->newLayerViaCut(current);
}

void QWorkspaceCanvasMenu::setCopyLayerAction() {
    QWorkspaceWidget* w = workspace();
    Canvas* c = canvas();
    if (!w || !c || !c->getCurrentLayer())
        return;
    w->duplicateLayer(asSelected(*c), nullptr);
}

// ---- Deleting, renaming, hiding, locking, rasterising -------------------------------

void QWorkspaceCanvasMenu::setDeleteLayersAction() {
    QWorkspaceWidget* w = workspace();
    Canvas* c = canvas();
    if (!w || !c || c->currentSelectedtLayerUuids().empty())
        return;
    // The map holds a flag for each layer, so being listed is not enough: only ids flagged true
    // are deleted. Copying them out first also means that deleteLayers does not run while the map
    // is being walked.
    std::vector<std::string> list;
    for (const auto& [uuid, selected] : c->currentSelectedtLayerUuids())
        if (selected)
            list.push_back(uuid);
    w->deleteLayers(list);
}

void QWorkspaceCanvasMenu::setLayerDeleteHiddenAction() {
    QWorkspaceWidget* w = workspace();
    Canvas* c = canvas();
    // The current layer does not have to be hidden or selected; it only shows that there is a
    // layer to work from.
    if (!w || !c || !c->getCurrentLayer())
        return;
    w->deleteHiddenLayers();
}

void QWorkspaceCanvasMenu::setRenameLayerAction() {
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
    // current is a shared pointer, so the layer stays alive while the dialog is open. Cancelling
    // leaves the name alone; an accepted text is passed on as typed.
    if (runDialog(input) != QDialog::Accepted)
        return;
    w->renameLayer(current, input.textValue(), true);
}

// All selected layers get one value instead of being flipped one by one. If the current layer is
// visible and another selected one is hidden, both get false and end up hidden; the next use shows
// both.
void QWorkspaceCanvasMenu::setHideLayersAction() {
    runOnSelectedLayers([](const std::string& panel, const Layer& current, const std::vector<std::string>& list) {
        // A toggle that follows the current layer.
        return new SetLayerVisibilityCommand(panel, list, std::vector<bool>(list.size(), !current.visible()));
    });
}

// Follows the same pattern as the visibility toggle: the inverse of the current layer's editable()
// is sent for every selected layer, so a mixed selection ends up alike.
void QWorkspaceCanvasMenu::setLockLayersAction() {
    runOnSelectedLayers([](const std::string& panel, const Layer& current, const std::vector<std::string>& list) {
        return new SetLayerLockedCommand(panel, list, std::vector<bool>(list.size(), !current.editable()));
    });
}

// RuleEditableText looks at the current layer alone, whereas the command gets the ids of all
// selected layers.
void QWorkspaceCanvasMenu::setRasteriseLayersAction() {
    runOnSelectedLayers([](const std::string& panel, const Layer&, const std::vector<std::string>& list) {
        return new RasterizeLayerCommand(panel, list);
    });
}

// ---- Merging, flattening, grouping --------------------------------------------------

template <class Make>
void QWorkspaceCanvasMenu::runOnSelectedLayers(Make make) {
    // The common path for commands on the selected layers. make gets the panel id, the current
    // layer and the id list and returns a new command. It is called only once all tests have
    // passed, so an early return has nothing to free. The template's body is in this file, so it
    // can be used only from here.
    QWorkspaceWidget* w = workspace();
    Canvas* c = canvas();
    std::shared_ptr<Layer> current = c ? c->getCurrentLayer() : nullptr;
    if (!w || !w->panel() || !current)
        return;
    const std::vector<std::string> list = asSelected(*c);
    if (!list.empty())
        w->execAndAddUndoPoint(make(w->panel()->uuid(), *current, list), "");
}

void QWorkspaceCanvasMenu::setMergeLayerSelectedAction() {
    runOnSelectedLayers([](const std::string& panel, const Layer& current, const std::vector<std::string>& list) {
        return new MergeLayersCommand(panel, list, current.uuid());
    });
}

void QWorkspaceCanvasMenu::runOnVisibleCurrentLayer(Command* command) {
    // Takes ownership at once, so each early return deletes the command and callers can pass a
    // fresh pointer without cleaning up. release gives the command away only when it is really
    // run.
    std::unique_ptr<Command> owned(command);
    QWorkspaceWidget* w = workspace();
    Canvas* c = canvas();
    std::shared_ptr<Layer> current = c ? c->getCurrentLayer() : nullptr;
    if (!w || !w->panel() || !current || !current->worldVisible())
        return;
    w->execAndAddUndoPoint(owned.release(), "");
}

void QWorkspaceCanvasMenu::setMergeLayerWithBelowAction() {
    QWorkspaceWidget* w = workspace();
    Canvas* c = canvas();
    std::shared_ptr<Layer> current = c ? c->getCurrentLayer() : nullptr;
    // Tested here as well as in runOnVisibleCurrentLayer, because the panel and layer ids are
    // needed to build the command before that method is entered.
    if (!w || !w->panel() || !current)
        return;
    runOnVisibleCurrentLayer(new MergeLayersCommand(w->panel()->uuid(), current->uuid()));
}

void QWorkspaceCanvasMenu::setMergeLayerVisibleAction() {
    QWorkspaceWidget* w = workspace();
    // The false is the only difference from setFlattenImageAction, which passes true. Both need a
    // current layer that is visible.
    if (w && w->panel())
        runOnVisibleCurrentLayer(new FlattenImageCommand(w->panel()->uuid(), false));
}

void QWorkspaceCanvasMenu::setFlattenImageAction() {
    QWorkspaceWidget* w = workspace();
    if (w && w->panel())
        runOnVisibleCurrentLayer(new FlattenImageCommand(w->panel()->uuid(), true));
}

void QWorkspaceCanvasMenu::setGroupLayersAction() {
    QWorkspaceWidget* w = workspace();
    Canvas* c = projectCanvas();
    if (!w || !c)
        return;
    // Grouping is the one item that uses the outermost mode, not the plain selected list.
    w->newLayerGroup(topMost(*c));
}

void QWorkspaceCanvasMenu::setUngroupLayersAction() {
    QWorkspaceWidget* w = workspace();
    std::shared_ptr<Panel> panel;
    Canvas* c = projectCanvas(&panel);
    std::shared_ptr<Layer> current = c ? c->getCurrentLayer() : nullptr;
    // The type is tested again because updateMenuHide leaves the action enabled whatever kind of
    // layer is current.
    if (!w || !current || current->type() != LayerType::Group)
        return;
    w->execAndAddUndoPoint(new UngroupLayers(panel->uuid(), current->uuid()), "");
}

// ---- Fills --------------------------------------------------------------------------

Canvas* QWorkspaceCanvasMenu::loadedCanvasWithLayer() const {
    // Loads the workspace's panel and returns its canvas if that has a current layer. A result
    // that is not null also tells the caller that the application, its panel manager, an open
    // project and the workspace's panel were all there, which the fill slots build on.
    Application* app = Application::current();
    ProjectPanelManager* manager = app ? app->projectPanelManager() : nullptr;
    QWorkspaceWidget* w = workspace();
    if (!manager || !openProject() || !w || !w->panel())
        return nullptr;
    std::string errors;
    // Loading has to come before the canvas is asked for. The text in errors is not used; the
    // outcome is judged by the canvas and its current layer.
    manager->loadPanel(w->panel()->uuid(), true, false, errors);
    Canvas* c = w->panel()->canvas(true);
    return c && c->getCurrentLayer() ? c : nullptr;
}

void QWorkspaceCanvasMenu::setFillLayerAction() {
    Canvas* c = loadedCanvasWithLayer();
    if (!c)
        return;
    QFillDialog dialog(nullptr);
    plainLook(dialog);
    if (runDialog(dialog) != QDialog::Accepted)
        return;
    // The command goes to the application's current workspace, looked up once the dialog has
    // closed, while the panel id comes from the menu's own widget.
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
    Canvas* c = loadedCanvasWithLayer();
    Application* app = Application::current();
    if (!c || !app || !app->canvasToolsSettings())
        return;
    const std::vector<std::string> list = withChildren(*c);
    if (list.empty())
        return;
    // Read once, before the loop, so every layer is filled with the same colour.
    const G3D::Color3 colour = app->canvasToolsSettings()->currentToolColorRGB();
    const std::string panelUuid = workspace()->panel()->uuid();
    // One command per layer, wrapped in a compound below so that they make up a single undo point.
    std::deque<std::shared_ptr<Command>> children;
    for (const std::string& uuid : list)
        children.push_back(
            std::make_shared<OpacityFillLayerCommand>(panelUuid, uuid, colour, OpacityFillLayerCommandTargetLayer));
    // Five layers run without the sheet, six bring it up.
    const bool sheet = children.size() > kOpacityFillSheetAbove;
    auto compound = std::make_shared<CompoundCommand>(children, "Opacity Fill Layers", sheet);
    if (Workspace* target = app->currentWorkspace())
        target->execAndAddUndoPoint(compound, "");
}

void QWorkspaceCanvasMenu::setSmartFillLayerAction() {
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
    // Mode 1 is the 'Classic' mode named in the message. An amount of 20 passes and 21 is refused;
    // the 40 pixels in the text are twice the amount, as a gap closes from both sides.
    if (dialog.mode() == 1 && dialog.expandAmount() > kClassicMaxExpand) {
        w->showMsgBox(WorkspaceMsgBoxCritical, tr("Quick Matte Fill:").toStdString(),
                      tr("Matte Fill 'Classic' mode only supports below '40' pixel gap closing.").toStdString());
        return;
    }
    // Parallel lists: panels[i] and layers[i] describe one fill, so an entry must be pushed to
    // both or to neither.
    std::vector<std::string> panels;
    std::vector<std::string> layers;
    // Target 0 fills the current layer of the current panel. Other values go through the selected
    // panels: 1 looks in each for a layer with the current layer's label, and the rest take each
    // panel's own current layer.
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
            // A selected panel may not be in memory yet, so it is loaded before its canvas is
            // asked for. Panels without a canvas or a suitable layer are skipped without a
            // message.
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
            // Only counted here, so the user gets one message for all such panels after the loop
            // and not one for each.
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
    // Empty when no panel is selected or each selected one was skipped.
    if (panels.empty())
        return;
    // Reads the dialog by reference, so every command has to be built before this function
    // returns. All panels get the same settings; only the panel and layer ids vary.
    const auto make = [&dialog](const std::string& panel, const std::string& layer) {
        return std::make_shared<SmartFillLayerCommand>(
            panel, layer, dialog.expandAmount(), dialog.color(),
            dialog.newLayer() ? SmartFillLayerCommandTarget(1) : SmartFillLayerCommandTarget(0),
            dialog.useCanvasBoundary(), CanvasToolFillSmartMode(dialog.mode()));
    };
    // A single fill is run as it is, with no compound around it.
    if (panels.size() == 1) {
        w->execAndAddUndoPoint(make(panels[0], layers[0]), "");
        return;
    }
    std::deque<std::shared_ptr<Command>> children;
    for (size_t i = 0; i < panels.size(); ++i)
        children.push_back(make(panels[i], layers[i]));
    // Several fills form one undo point. The last argument turns the progress sheet on for any
    // number of them, without the threshold that the opacity fill applies.
    w->execAndAddUndoPoint(std::make_shared<CompoundCommand>(children, "Quick Matte Fill Layers", true), "");
}

// ---- Effects ------------------------------------------------------------------------

void QWorkspaceCanvasMenu::setInvertAction() {
    QWorkspaceWidget* w = workspace();
    Canvas* c = canvas();
    if (!w || !c)
        return;
    // Inverting has no settings, so it is the one effect that runs at once and not through
    // runEffectDialog.
    w->execAndAddUndoPoint(new EffectInvertCommand(w->panel()->uuid(), withChildren(*c)), "");
}

namespace {

// Opens an effect dialog as the effect items do and, when it is accepted,
// runs the command made from it on the selected layers.
template <typename Dialog, typename Make>
void runEffectDialog(QWorkspaceCanvasMenu& menu, const QString& title, Make make) {
    // Dialog names the type to open, and make reads the settings from it and returns a new
    // command. The tests stay here, so each effect slot only supplies its title and its command.
    QWorkspaceWidget* w = menu.workspace();
    Canvas* c = w ? w->canvas() : nullptr;
    if (!c)
        return;
    Dialog dialog(nullptr);
    dialog.setWindowTitle(title);
    plainLook(dialog);
    if (menu.runDialog(dialog) != QDialog::Accepted)
        return;
    // The layer list is built after the dialog is accepted, so it holds what is selected at that
    // moment; a cancelled dialog never gets as far as making a command.
    w->execAndAddUndoPoint(make(dialog, w->panel()->uuid(), QWorkspaceCanvasMenu::withChildren(*c)), "");
}

} // namespace

// The title has one ampersand where the menu text has two, because a lone "&" in menu text would
// mark the next character as a mnemonic.
void QWorkspaceCanvasMenu::setBrightnessContrastAction() {
    runEffectDialog<QEffectBrightnessContrastDialog>(
        *this, tr("Effect: Brightness & Contrast"), [](auto& d, const std::string& panel, const auto& list) {
            return new EffectBrightnessContrastCommand(panel, list, d.brightness(), d.contrast());
        });
}

void QWorkspaceCanvasMenu::setHueAndSaturationAction() {
    runEffectDialog<QEffectHueSaturationDialog>(
        *this, tr("Effect: Hue & Saturation"), [](auto& d, const std::string& panel, const auto& list) {
            return new EffectHueSaturationCommand(panel, list, d.hue(), d.saturation(), d.lightness());
        });
}

void QWorkspaceCanvasMenu::setGaussianBlurAction() {
    runEffectDialog<QEffectGaussianBlurDialog>(*this, tr("Effect: Gaussian Blur"),
                                               [](auto& d, const std::string& panel, const auto& list) {
                                                   return new EffectGaussianBlurCommand(panel, list, d.radius());
                                               });
}

void QWorkspaceCanvasMenu::setMotionBlurAction() {
    runEffectDialog<QEffectMotionBlurDialog>(*this, tr("Effect: Motion Blur"),
                                             [](auto& d, const std::string& panel, const auto& list) {
                                                 return new EffectMotionBlurCommand(panel, list, d.radius(), d.angle());
                                             });
}

// The slot and its usage value say zoom, but the menu text, the dialog and the command say radial;
// all of them belong to the same effect.
void QWorkspaceCanvasMenu::setZoomBlurAction() {
    runEffectDialog<QEffectRadialBlurDialog>(
        *this, tr("Effect: Radial Blur"), [](auto& d, const std::string& panel, const auto& list) {
            return new EffectRadialBlurCommand(panel, list, d.zoom(), d.rotation(), d.offsetX(), d.offsetY());
        });
}

// ---- Stage-layer regeneration -------------------------------------------------------

namespace {

// The widget that the application holds as current, which need not be the one this menu was made
// for. The three regeneration items use it in place of workspace().
QWorkspaceWidget* applicationWorkspace() {
    return g_customApplication ? g_customApplication->currentWorkSpaceWidget() : nullptr;
}

using PanelList = std::vector<std::shared_ptr<Panel>> (Project::*)() const;

// Regenerates the stage layers of the open project's panels that list gives,
// asking first.
void regenerateProjectStageLayers(PanelList list) {
    QWorkspaceWidget* w = applicationWorkspace();
    Project* project = openProject();
    if (!w || !project)
        return;
    // list points to a const member function of Project, so the caller chooses the set of panels
    // while the tests stay in one place. The true passed to run is what makes it ask first.
    std::vector<std::shared_ptr<Panel>> panels = (project->*list)();
    QGenerateStageLayerProgressBarThread::run(w, panels, true);
}

} // namespace

void QWorkspaceCanvasMenu::setRegenerateCurrentStageLayersPushButton() {
    QWorkspaceWidget* w = applicationWorkspace();
    if (!w || !w->panel())
        return;
    // A list of one, since run works on a vector of panels. The false lets the current panel go
    // ahead without the question that the other two items ask.
    std::vector<std::shared_ptr<Panel>> panels{w->panel()};
    QGenerateStageLayerProgressBarThread::run(w, panels, false);
}

void QWorkspaceCanvasMenu::setRegenerateSelectedStageLayersPushButton() {
    // The cast spells out the exact signature, which picks the matching function where a name is
    // overloaded; allPanels is passed without one.
    regenerateProjectStageLayers(static_cast<PanelList>(&Project::selectedPanels));
}

void QWorkspaceCanvasMenu::setRegenerateAllStageLayersPushButton() {
    regenerateProjectStageLayers(&Project::allPanels);
}
