/*
 * Turns the shared fill form into the magic wand's page by giving it the selection options to edit
 * and two apply actions that make a selection. Both actions first ask applyTarget for the panel,
 * canvas and layers to work on, stop if there is none, and otherwise hand a command object to run.
 * The quick action also reads the form's stored options from the tool settings, while the opacity
 * action needs only the panel and the layers.
 */
#include "UI/Palettes/QCanvasToolsMagicWandSelectionToolWidget.h"
#include "ui_QCanvasToolsFillFormPage.h"

#include "Commands/Canvas/FillLayerCommands.h"
#include "Commands/Canvas/SmartFillLayerCommand.h"
#include "Core/Panel.h"

#include <vector>

namespace {

// Getter and setter pairs through which the form reads and writes its options. The entries are
// matched to the binding's fields by position alone, so a swapped pair of the same type would
// compile and edit the wrong option.
const CanvasToolsFillFormBinding kSelectionBinding = {
    &CanvasToolsSettings::selectionFillMode,
    &CanvasToolsSettings::setSelectionFillMode,
    &CanvasToolsSettings::smartSelectionFillExpandAmount,
    &CanvasToolsSettings::setSmartSelectionFillExpandAmount,
    &CanvasToolsSettings::smartSelectionFillUseCanvasBoundary,
    &CanvasToolsSettings::setSmartSelectionFillUseCanvasBoundary,
    &CanvasToolsSettings::magicWandFillTolerance,
    &CanvasToolsSettings::setMagicWandFillTolerance,
    &CanvasToolsSettings::magicWandFillMode,
    &CanvasToolsSettings::setMagicWandFillMode,
    &CanvasToolsSettings::magicWandFillRangeX,
    &CanvasToolsSettings::setMagicWandFillRangeX,
    &CanvasToolsSettings::magicWandFillRangeY,
    &CanvasToolsSettings::setMagicWandFillRangeY,
};

} // namespace

QCanvasToolsMagicWandSelectionToolWidget::QCanvasToolsMagicWandSelectionToolWidget(QPaletteWidget* palette)
    : QCanvasToolsFillFormPage(palette, kSelectionBinding, "selectMagicWand", tr("Magic Wand")) {
    // A selection has no layer to fill into.
    m_ui->quickNewLayerWidget->hide();
}

// Builds a selection from the whole of the target layers with the stored expand amount, boundary
// choice and quick mode, without a click in the canvas.
void QCanvasToolsMagicWandSelectionToolWidget::setQuickApplyWholeLayerPushButton() {
    ApplyTarget target;
    const CanvasToolsSettings* tools = toolSettings();
    if (!tools || !applyTarget(target))
        return;
    // The command and the check take a vector, so the target's identifiers are copied into one, in
    // the order the target holds them.
    const std::vector<std::string> uuids(target.layerUuids.begin(), target.layerUuids.end());
    const bool useBoundary = tools->smartSelectionFillUseCanvasBoundary();
    // The check runs only when the canvas boundary is to count as a line; if it returns true, no
    // command is run and the selection stays as it was.
    if (useBoundary && SmartFillLayerCommand::checkEnclosed(target.canvas, uuids, true))
        return;
    // The target constant asks for a new selection; the colour is still passed because the
    // constructor takes one for its other targets too.
    run(std::make_shared<SmartFillLayerCommand>(target.panel->uuid(), uuids, tools->smartSelectionFillExpandAmount(),
                                                target.colour, SmartFillLayerCommandTargetNewSelection, useBoundary,
                                                tools->smartSelectionFillQuickMode()));
}

void QCanvasToolsMagicWandSelectionToolWidget::setOpacityApplyWholeLayerPushButton() {
    ApplyTarget target;
    if (!applyTarget(target))
        return;
    const std::vector<std::string> uuids(target.layerUuids.begin(), target.layerUuids.end());
    run(std::make_shared<OpacityFillLayerCommand>(target.panel->uuid(), uuids));
}

void QCanvasToolsMagicWandSelectionToolWidget::initTooltips() {
    // Eight texts, matched by index with the eight anchors below: the sixth text, on tolerance,
    // goes with the sixth anchor. An entry added or moved in one array needs the same change in
    // the other.
    static const char* const bodies[8] = {
        "Select Canvas Interactive 'Magic Selection' Tool.\nQuick Matte: Extract Brush Line Areas and Select the "
        "Inside Area.\nOpacity: Select Areas Preserving Layer Opacity.\nMagix Wand: Classic 'Magic Wand' Selection.\n",
        "Attempt to 'Intelligently’ Close brush line gaps.\nAs the limit is increased undesirable gaps may also be "
        "selected.",
        "Use the Canvas Area Boundary as additional lines to fill gaps with.\nWhen the Current Layer overlaps all the "
        "Canvas Boundary Edges this functionality is Not avalible.",
        "Instead of interactivly selecting areas to fill. Automatically select all enclosed areas inside brush lines "
        "of the current Layer.",
        "Instead of interactivly selecting areas to fill. Automatically fill 'Non-Transparent' areas of the current "
        "Layer.",
        "Variance from the Clicked point in the current Canvas layer which will be flooded.",
        "Area flooded by the tool will be restricted to the Canvas bounds.",
        "Area flooded by the tool will be constrained to the width and height values entered here centring around "
        "the clicked point.",
    };
    static const char* const anchors[8] = {"Canvas_Fill_Tools",
                                           "Canvas_Fill_Tools",
                                           "Canvas_Fill_Tools",
                                           "Canvas_Fill_Tools",
                                           "Canvas_Fill_Tools",
                                           "Canvas_Tools#Tolerance_2",
                                           "Canvas_Tools#Restrict_to_Canvas_2",
                                           "Canvas_Tools#Restrict_to_Canvas_2"};
    initFormTooltips("QCanvasToolsMagicWandSelectionToolWidget", "Magic Selection Mode", bodies, anchors);
}
