/*
 * Connects the fill option form to the stored fill options and turns the two whole-layer buttons
 * into commands. Form controls reach the settings through a binding table handed to the base page,
 * while the new-layer check box is wired here separately. A whole-layer fill first asks
 * applyTarget for the panel, canvas, layers and colour, then builds one command per layer, or a
 * single joint one, and passes the result to run. Nothing is filled directly in these methods.
 */
#include "UI/Palettes/QCanvasToolsBucketFillToolWidget.h"
#include "ui_QCanvasToolsFillFormPage.h"

#include "Commands/Canvas/FillLayerCommands.h"
#include "Commands/Canvas/SmartFillLayerCommand.h"
#include "Commands/Command.h"
#include "Core/Panel.h"
#include "UI/QtUtils.h"

#include <vector>

namespace {

// Getter and setter pairs matched to the binding's fields purely by position. Two entries with the
// same signature could be swapped without a compiler error, and a control would then edit the
// wrong option, so keep this order in step with CanvasToolsFillFormBinding.
const CanvasToolsFillFormBinding kFillBinding = {
    &CanvasToolsSettings::fillMode,
    &CanvasToolsSettings::setFillMode,
    &CanvasToolsSettings::smartFillExpandAmount,
    &CanvasToolsSettings::setSmartFillExpandAmount,
    &CanvasToolsSettings::smartFillUseCanvasBoundary,
    &CanvasToolsSettings::setSmartFillUseCanvasBoundary,
    &CanvasToolsSettings::paintBucketFillTolerance,
    &CanvasToolsSettings::setPaintBucketFillTolerance,
    &CanvasToolsSettings::paintBucketFillMode,
    &CanvasToolsSettings::setPaintBucketFillMode,
    &CanvasToolsSettings::paintBucketFillRangeX,
    &CanvasToolsSettings::setPaintBucketFillRangeX,
    &CanvasToolsSettings::paintBucketFillRangeY,
    &CanvasToolsSettings::setPaintBucketFillRangeY,
};

} // namespace

QCanvasToolsBucketFillToolWidget::QCanvasToolsBucketFillToolWidget(QPaletteWidget* palette)
    : QCanvasToolsFillFormPage(palette, kFillBinding, "paintBucket", tr("Paint Bucket")) {
    // The base constructor must already have built m_ui, since it is dereferenced here.
    connect(m_ui->quickNewLayerCheckBox, &QCheckBox::toggled, this,
            &QCanvasToolsBucketFillToolWidget::setQuickNewLayerCheckBox);
}

void QCanvasToolsBucketFillToolWidget::updateUI() {
    // The inherited update is called even for a hidden page; just the check box below is skipped
    // until an update finds the page visible.
    QCanvasToolsFillFormPage::updateUI();
    if (!isVisible())
        return;
    if (const CanvasToolsSettings* tools = toolSettings())
        QtUtils::set(m_ui->quickNewLayerCheckBox, tools->smartFillNewLayer(), false);
}

void QCanvasToolsBucketFillToolWidget::setQuickNewLayerCheckBox(bool on) {
    if (CanvasToolsSettings* tools = toolSettings())
        tools->setSmartFillNewLayer(on);
}

void QCanvasToolsBucketFillToolWidget::setQuickApplyWholeLayerPushButton() {
    ApplyTarget target;
    const CanvasToolsSettings* tools = toolSettings();
    if (!tools || !applyTarget(target))
        return;
    const std::string& panelUuid = target.panel->uuid();
    const std::vector<std::string> uuids(target.layerUuids.begin(), target.layerUuids.end());
    // The options are read once, before any command is made, so every layer of one press is filled
    // with the same values.
    const int gap = tools->smartFillExpandAmount();
    const bool useBoundary = tools->smartFillUseCanvasBoundary();
    const CanvasToolFillSmartMode variant = tools->smartFillQuickMode();

    // The joint fill needs both the ticked box and at least two layers. The boundary check here
    // covers all the layers together, so a positive result abandons the whole fill rather than one
    // layer. With the boundary option off, the check is not called at all.
    if (m_ui->quickNewLayerCheckBox->isChecked() && uuids.size() >= 2) {
        if (useBoundary && SmartFillLayerCommand::checkEnclosed(target.canvas, uuids, true))
            return;
        run(std::make_shared<SmartFillLayerCommand>(panelUuid, uuids, gap, target.colour,
                                                    SmartFillLayerCommandTargetNewLayer, useBoundary, variant));
        return;
    }
    // Reached with the box unticked or with fewer than two layers. A single layer can therefore
    // still go to a new layer; with the option off the fill goes behind.
    const SmartFillLayerCommandTarget into =
        tools->smartFillNewLayer() ? SmartFillLayerCommandTargetNewLayer : SmartFillLayerCommandTargetBehind;
    std::deque<std::shared_ptr<Command>> commands;
    for (const std::string& uuid : uuids) {
        // Each layer is checked alone, so a skipped one does not stop the others.
        if (useBoundary && SmartFillLayerCommand::checkEnclosed(target.canvas, {uuid}, true))
            continue;
        commands.push_back(
            std::make_shared<SmartFillLayerCommand>(panelUuid, uuid, gap, target.colour, into, useBoundary, variant));
    }
    // Counts the commands kept, not the layers selected: three layers with one skipped give 2 and
    // turn progress on, with two skipped they give 1 and leave it off.
    const bool progress = commands.size() >= kQuickMatteProgressFrom;
    run(std::make_shared<CompoundCommand>(commands, "Quick Matte Fill Layers", progress));
}

void QCanvasToolsBucketFillToolWidget::setOpacityApplyWholeLayerPushButton() {
    ApplyTarget target;
    if (!applyTarget(target))
        return;
    std::deque<std::shared_ptr<Command>> commands;
    for (const std::string& uuid : target.layerUuids)
        commands.push_back(std::make_shared<OpacityFillLayerCommand>(target.panel->uuid(), uuid, target.colour,
                                                                     OpacityFillLayerCommandTargetLayer));
    // Five layers leave progress off, six turn it on. No layer is skipped here, so the count
    // equals the number of selected layers.
    const bool progress = commands.size() >= kOpacityProgressFrom;
    run(std::make_shared<CompoundCommand>(commands, "Opacity Fill Layers", progress));
}

void QCanvasToolsBucketFillToolWidget::initTooltips() {
    // Entries are separated by commas alone, as adjacent literals join into one. Losing a comma
    // would merge two texts, shift the later ones and leave the last pointer null, still without a
    // compiler error.
    static const char* const bodies[8] = {
        "Select Canvas Interactive Fill Tool.\nQuick Matte: Extract Brush Line Areas and Fill.\nOpacity: Fill Areas "
        "Preserving Layer Opacity.\nPaint Bucket: Classic Bucket Fill.\n",
        "Attempt to 'Intelligently’ Close brush line gaps.\nAs the limit is increased undesirable gaps may also be "
        "filled.",
        "Use the Canvas Area Boundary as additional lines to fill gaps with.\nWhen the Current Layer overlaps all the "
        "Canvas Boundary Edges this functionality is Not avalible.",
        "Instead of interactivly selecting areas to fill. Automatically fill all enclosed areas inside brush lines of "
        "the current Layer.",
        "Instead of interactivly selecting areas to fill. Automatically fill 'Non-Transparent' areas of the current "
        "Layer.",
        "Difference of colour shade from the Clicked point in the current Canvas layer which will be filled.",
        "Area filled by the tool will be restricted to the Canvas bounds.",
        "Area filled by the tool will be constrained to the width and height values entered here centring around the "
        "clicked point.",
    };
    static const char* const anchors[8] = {"Canvas_Fill_Tools", "Canvas_Fill_Tools", "Canvas_Fill_Tools",
                                           "Canvas_Fill_Tools", "Canvas_Fill_Tools", "Canvas_Fill_Tools",
                                           "Canvas_Fill_Tools", "Canvas_Fill_Tools"};
    initFormTooltips("QCanvasToolsBucketFillToolWidget", "Paint Fill Mode", bodies, anchors);
}
