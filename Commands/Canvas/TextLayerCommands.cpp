/*
 * Carries out three commands on text layers, which differ in how they come back. Adding a text
 * layer builds it from the stored string and the text tool's styles. Committing an edit swaps
 * whole layers: replaceWith() serves both directions, with the edited layer for exec() and the
 * snapshot for undo(). Rasterising changes the layers in place and keeps snapshots by list
 * position, which restore() puts back for undo and redo. Snapshots are copied again whenever they
 * go onto the canvas, so later edits there do not reach the stored state.
 */
#include "Commands/Canvas/TextLayerCommands.h"

#include "App/App/Application.h"
#include "App/App/Workspace.h"
#include "App/Drawing/DrawSkiaCanvasLayerText.h"
#include "Commands/Canvas/CanvasCommandSteps.h"
#include "Core/CanvasToolsSettings.h"
#include "Core/Layer.h"
#include "Core/LayerText.h"
#include "Core/LayerTextTypes.h"
#include "Core/Log.h"
#include "Core/Panel.h"

using namespace CanvasCommandSteps;

namespace {

constexpr const char* kTextLayerLabel = "Layer Text";

// Snapshots rest on this copy being independent of its source, which is often changed right
// afterwards.
std::shared_ptr<Layer> copyOf(const std::shared_ptr<Layer>& layer) { return std::make_shared<Layer>(*layer, true, false); }

// The text tool's current styles become the first paragraph and character
// styles of a new text; the paragraph is always centred on its anchor.
void applyToolStyles(LayerText& text) {
    // Without an application or tool settings the text keeps its own styles, and only the centring
    // below applies.
    Application* app = Application::current();
    std::shared_ptr<CanvasToolsSettings> tools = app ? app->canvasToolsSettings() : nullptr;
    if (tools) {
        if (auto sheet = tools->textCurrentParagraphStyleSheet()) {
            // A copy, because the justification, like the font index further down, is written into
            // the text's sheet and must not change the tool's own settings.
            text.setParagraphStyleSheet(0, std::make_shared<LayerTextTypes::ParagraphStyleSheet>(*sheet),
                                        std::make_shared<LayerTextTypes::Adjustments>());
        }
        if (auto sheet = tools->textCurrentCharacterStyleSheet())
            text.setCharacterStyleSheet(0, std::make_shared<LayerTextTypes::CharacterStyleSheet>(*sheet));
        const std::shared_ptr<LayerTextTypes::Font> font = tools->textCurrentFont();
        if (font && !text.characterStyleSheets().empty() && text.characterStyleSheets()[0]) {
            // A font index counts within the text's own font set. The set is therefore emptied and
            // the tool's font entered by name, and the index this yields goes into the character
            // style set just above.
            text.fontSet().clear();
            text.characterStyleSheets()[0]->setFontIndex(text.fontSetGetOrCreateFont(font->name()));
        }
    }
    // Comes after the tool's paragraph style is in place, which would otherwise bring its own
    // justification back.
    if (!text.paragraphStyleSheets().empty() && text.paragraphStyleSheets()[0])
        text.paragraphStyleSheets()[0]->setJustification(LayerTextTypes::TextAlignmentCenter);
}

} // namespace

// --- New text layer ---

NewLayerTextCommand::NewLayerTextCommand(const std::string& panelUuid, const std::string& text)
    : NewLayerCommand(panelUuid), text_(text), defaultPlace_(true) {}

// The default place is only flagged at construction, since the centre depends on the canvas size
// that exec() finds.
NewLayerTextCommand::NewLayerTextCommand(const std::string& panelUuid, const G3D::Vector2& position,
                                         const std::string& text)
    : NewLayerCommand(panelUuid), text_(text), defaultPlace_(false), position_(position) {}

void NewLayerTextCommand::exec() {
    Canvas* canvas = canvasFor(Operation::Exec);
    if (!canvas) return;
    // Finished before the state is captured, so that anything the tool still commits belongs to
    // the state before this command.
    completeTool();
    std::shared_ptr<Layer> reference = canvas->getCurrentLayer();
    // The new layer is placed relative to this one: the current layer or, failing that, layer 0.
    // On a canvas without layers the command does nothing.
    if (!reference && canvas->layerCount() != 0) reference = canvas->getLayer(0);
    if (!reference) return;
    previous_.capture(*canvas);

    std::string name = kTextLayerLabel;
    canvas->vaildateNewLayerName(name, true);
    auto layer = std::make_shared<Layer>(name, LayerType::Text);
    layer->setUuid(newLayerUuid_);
    // A layer of type Text may come without a text object, and the lines below dereference it.
    if (!layer->layerText()) layer->setLayerText(std::make_shared<LayerText>());
    LayerText& text = *layer->layerText();
    applyToolStyles(text);
    text.insertText(text_, 0);
    const G3D::Vector2 anchor =
        defaultPlace_ ? G3D::Vector2(canvas->width() * 0.5f, canvas->height() * 0.5f) : position_;
    // No rotation or scale, only the anchor: on an 800 x 600 canvas the default is (400, 300).
    text.setTransform(G3D::Matrix2D(G3D::Matrix2::identity(), anchor));
    text.setNeedsRedraw(true);

    canvas->addLayer(layer, reference->uuid(), false, true);
    canvas->setCurrentLayer(layer, true);
    setPanelChangedSinceSave();
    setPanelCanvasPreviewChanged();
    thumbnail(layer);
    notifyPanelChanged();
}

void NewLayerTextCommand::label(std::string& out) { out = "New Layer Text"; }

// --- Text edit ---

ApplyTextEditCommand::ApplyTextEditCommand(const std::string& panelUuid, const std::string& layerUuid,
                                           std::shared_ptr<Layer> editedLayer)
    : PanelCommand(panelUuid), layerUuid_(layerUuid), editedLayer_(std::move(editedLayer)) {}

// Expects a loaded canvas that still has the layer; exec() and undo() check both before calling.
void ApplyTextEditCommand::replaceWith(const std::shared_ptr<Layer>& source) {
    Canvas* canvas = this->canvas(false);
    // Held here so that its extent can still be drawn after it has left the canvas.
    std::shared_ptr<Layer> replaced = canvas->getLayer(layerUuid_);
    std::shared_ptr<Layer> replacement = copyOf(source);
    // The edited layer may carry another uuid, and the next undo or redo looks the layer up by
    // this one.
    replacement->setUuid(layerUuid_);
    canvas->replaceLayer(layerUuid_, replacement);
    setPanelChangedSinceSave();
    setPanelCanvasPreviewChanged();
    // Both the old and the new extent are drawn again.
    render(*canvas, replaced);
    render(*canvas, replacement);
    thumbnail(replacement);
    generatePanelPreview();
    notifyCanvasChanged();
}

void ApplyTextEditCommand::exec() {
    if (!editedLayer_ || !CurrentWorkspace()) return;
    Canvas* canvas = this->canvas(false);
    if (!canvas) return;
    std::shared_ptr<Layer> current = canvas->getLayer(layerUuid_);
    if (!current) return;
    previousLayer_ = copyOf(current);
    replaceWith(editedLayer_);
}

void ApplyTextEditCommand::undo() {
    // previousLayer_ is empty until exec() has replaced something, so undoing an edit that was
    // dropped does nothing.
    if (!previousLayer_ || !CurrentWorkspace()) return;
    Canvas* canvas = this->canvas(false);
    if (!canvas || !canvas->getLayer(layerUuid_)) return;
    replaceWith(previousLayer_);
}

void ApplyTextEditCommand::redo() { redoByExec(); }

void ApplyTextEditCommand::label(std::string& out) { out = "Text Edit"; }

// --- Rasterise ---

RasterizeLayerCommand::RasterizeLayerCommand(const std::string& panelUuid, const std::vector<std::string>& layerUuids)
    : PanelCommand(panelUuid), layerUuids_(layerUuids), layersBefore_(layerUuids.size()),
      layersAfter_(layerUuids.size()) {}

void RasterizeLayerCommand::exec() {
    Workspace* workspace = CurrentWorkspace();
    Canvas* canvas = canvasFor(Operation::Exec);
    if (!workspace || !canvas) return;
    completeTool();
    // Entry i of both snapshot lists belongs to layerUuids_[i]. A skipped layer leaves its entry
    // null, and restore() passes over it: for {text A, bitmap B}, layersBefore_ becomes {copy of
    // A, null}. A uuid listed twice is skipped the second time, as the layer is a bitmap by then.
    for (size_t i = 0; i < layerUuids_.size(); ++i) {
        std::shared_ptr<Layer> layer = canvas->getLayer(layerUuids_[i]);
        if (!layer) {
            logStream() << "FAIL: no layer\n";
            continue;
        }
        if (layer->type() != LayerType::Text || !layer->layerText()) {
            logStream() << "FAIL: layer can't be rasterised\n";
            continue;
        }
        layersBefore_[i] = copyOf(layer);
        DrawSkiaCanvasLayerText engine;
        std::shared_ptr<LayerText> text = layer->layerText();
        // The pixels are made from the text, so this comes before the text is dropped, and the
        // bounding box is taken from the result.
        engine.rasterizeToLayer(text, engine.generateParagraphs(text, -1, -1), layer);
        layer->setType(LayerType::Bitmap);
        layer->setLayerText(nullptr);
        layer->generateBoundingBox();
        thumbnail(layer);
        render(*canvas, layer);
    }
    finish();
}

void RasterizeLayerCommand::restore(Canvas& canvas, const std::vector<std::shared_ptr<Layer>>& states,
                                    bool captureAfter) {
    for (size_t i = 0; i < layerUuids_.size(); ++i) {
        std::shared_ptr<Layer> layer = canvas.getLayer(layerUuids_[i]);
        if (!layer || !states[i]) {
            logStream() << "FAIL: no layer\n";
            continue;
        }
        // Marks the old extent before the swap; the replacement may cover a different one.
        render(canvas, layer);
        // The rasterised pixels are kept once, at the first undo, so that
        // every redo brings back exactly those.
        if (captureAfter && !layersAfter_[i]) layersAfter_[i] = copyOf(layer);
        std::shared_ptr<Layer> replacement = copyOf(states[i]);
        canvas.replaceLayer(layerUuids_[i], replacement);
        thumbnail(replacement);
        render(canvas, replacement);
    }
    finish();
}

// Also fills layersAfter_, without which redo() would have nothing to put back.
void RasterizeLayerCommand::undo() {
    Canvas* canvas = canvasFor(Operation::Undo);
    if (!canvas) return;
    restore(*canvas, layersBefore_, true);
}

// Puts back the pixels kept by undo() instead of running the text engine again, so the result does
// not depend on a second rasterisation.
void RasterizeLayerCommand::redo() {
    Canvas* canvas = canvasFor(Operation::Redo);
    if (!canvas) return;
    restore(*canvas, layersAfter_, false);
}

void RasterizeLayerCommand::finish() {
    setPanelChangedSinceSave();
    setPanelCanvasPreviewChanged();
    generatePanelPreview();
    notifyPanelChanged();
}

void RasterizeLayerCommand::label(std::string& out) { out = "Rasterise Layers"; }
