/*
 * Turns mouse and key events into caret moves, selections and edits of a layer's text. Each
 * handler first gathers its surroundings through contextOf, and the mouse handlers map the pointer
 * to canvas space and then, through hitTest, to a byte offset. A press that hits text starts a
 * selecting drag, which moves extend and the release ends; a press that misses leaves the release
 * to make a new text layer. Keys work on the project's temporary copy of the layer, and the mouse
 * handlers prefer that copy where they look it up. Caret, selection and current styles are shared
 * through CanvasToolsSettings, with -1 standing for none, so a handler that changes them also asks
 * for a redraw.
 */
#include "Commands/Tools/CanvasTextTool.h"

#include "App/App/Application.h"
#include "App/App/ProjectPanelManager.h"
#include "App/App/Workspace.h"
#include "App/Drawing/TextOffsetMap.h"
#include "App/Viewport/ViewportInputBase.h"
#include "Commands/Canvas/LayerPropertyCommands.h"
#include "Commands/Canvas/TextLayerCommands.h"
#include "Core/Canvas.h"
#include "Core/CanvasToolsSettings.h"
#include "Core/Layer.h"
#include "Core/LayerText.h"
#include "Core/LayerTextTypes.h"
#include "Core/Matrix2D.h"
#include "Core/Panel.h"
#include "Core/Project.h"
#include "Viewport/CanvasGLSettings.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr const char* kNewTextLayerText = "New Text Layer";
constexpr float kInverseTolerance = 1e-6f;
// A line break inside a paragraph.
constexpr char kLineBreak = 3;

// The text without C0 controls, DEL and the C1 controls (U+0080 to U+009F,
// two bytes in UTF-8).
std::string withoutControlCharacters(const std::string& text) {
    std::string kept;
    kept.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // The cast matters where char is signed: bytes of multi-byte characters would be negative
        // there, compare below 0x20 and be dropped.
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x20 || byte == 0x7f)
            continue;
        if (byte == 0xc2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
            static_cast<unsigned char>(text[i + 1]) <= 0x9f) {
            ++i;
            continue;
        }
        kept.push_back(text[i]);
    }
    return kept;
}

// What every handler works on; canvas is null without a project or panel.
struct Context {
    Application* app = nullptr;
    // May be null even when canvas is set, so it is tested before each use.
    Workspace* workspace = nullptr;
    Project* project = nullptr;
    Canvas* canvas = nullptr;
    std::shared_ptr<CanvasToolsSettings> tools;
};

// The canvas is filled in last, after project and tools have been checked. A non-null canvas
// therefore tells a handler that app, project and tools can be used too.
Context contextOf(const std::shared_ptr<Panel>& panel) {
    Context context;
    context.app = Application::current();
    if (!context.app || !panel)
        return context;
    context.workspace = context.app->currentWorkspace();
    context.project = context.app->project();
    context.tools = context.app->canvasToolsSettings();
    if (!context.project || !context.tools)
        return context;
    if (panel->canvasLoaded()) {
        context.canvas = panel->canvas(true);
    } else if (ProjectPanelManager* manager = context.app->projectPanelManager()) {
        // Loads the panel on demand. The error text is not passed on; success is judged by
        // canvasLoaded alone, and a failure leaves canvas null so that the handler does nothing.
        std::string errors;
        manager->loadPanel(panel->uuid(), true, false, errors);
        context.canvas = panel->canvasLoaded() ? panel->canvas(true) : nullptr;
    }
    return context;
}

// Requires the text object as well as the type, so callers may dereference layerText() once this
// returns true.
bool isTextLayer(const std::shared_ptr<Layer>& layer) {
    return layer && layer->type() == LayerType::Text && layer->layerText();
}

// The layer the tool edits: the project's working copy of the current
// layer when there is one, else the layer itself.
std::shared_ptr<Layer> editedLayer(const Context& context, const std::shared_ptr<Panel>& panel,
                                   const std::shared_ptr<Layer>& current) {
    if (!current)
        return nullptr;
    // The copy can hold typed text that the layer itself does not have yet, so offsets have to be
    // measured against the copy.
    std::shared_ptr<Layer> copy = context.project->getTempReplaceLayer(panel->uuid(), current->uuid());
    return copy ? copy : current;
}

G3D::Vector2 canvasPoint(const Canvas& canvas, const CanvasGLSettings& settings, const G3D::Vector2& viewport) {
    G3D::Vector2 point = viewport;
    // Negative sizes are raised to 0 before the cast; -1 would otherwise become 4294967295.
    settings.viewportSpaceToCanvasSpace(static_cast<unsigned>(std::max(canvas.width(), 0)),
                                        static_cast<unsigned>(std::max(canvas.height(), 0)), point);
    return point;
}

void updateGL(const Context& context) {
    if (context.workspace)
        context.workspace->updateGL();
}

void toolsChanged(const Context& context) {
    if (context.app)
        context.app->updateUI_toolsChanged();
}

// Both ends must be set. The two may be in either order, which is why users of the range take the
// min and max themselves.
bool hasSelection(const CanvasToolsSettings& tools) {
    return tools.textSelectionStart() != -1 && tools.textSelectionEnd() != -1;
}

void clearSelection(CanvasToolsSettings& tools) {
    tools.setTextSelectionStart(-1);
    tools.setTextSelectionEnd(-1);
}

// The length is in bytes, as offsets are: a text of one "é" is selected as 0 to 2. The caret goes
// to the end of the text.
void selectAll(CanvasToolsSettings& tools, const LayerText& text) {
    const int length = static_cast<int>(text.text().size());
    tools.setTextCursorPos(length);
    tools.setTextSelectionStart(0);
    tools.setTextSelectionEnd(length);
}

} // namespace

CanvasTextTool::CanvasTextTool() = default;

CanvasTextTool::~CanvasTextTool() = default;

// Undoes the text's transform to bring the canvas point into layout coordinates, then asks the
// layout for the offset there. With closest false, a point away from the text can give -1, which
// callers treat as a miss.
int CanvasTextTool::hitTest(const LayerText& text, const std::shared_ptr<DrawSkiaCanvasLayerTextParagraphs>& paragraphs,
                            const G3D::Vector2& point, bool closest) {
    G3D::Matrix2D inverse;
    // A placement that collapses the text to a line or a point has nothing to hit.
    if (!paragraphs || !text.transform().inverse(inverse, kInverseTolerance))
        return -1;
    const G3D::Vector2 local = inverse * point;
    // Has to come before the clamp, which lets NaN through; converting NaN to int is undefined.
    if (!std::isfinite(local.x) || !std::isfinite(local.y))
        return -1;
    const auto clampToInt = [](float v) {
        // 2147483520 is the largest float below 2^31. Clamping to it keeps the conversion to int
        // defined for far-away points. The cast drops the fraction, so 12.7 becomes 12.
        return static_cast<int>(std::clamp(v, -2147483520.0f, 2147483520.0f));
    };
    const int x = clampToInt(local.x);
    const int y = clampToInt(local.y);
    return closest ? m_layout.cursorLocationClosestAtPos(paragraphs, x, y) : m_layout.cursorLocationAtPos(paragraphs, x, y);
}

void CanvasTextTool::updateCurrentStyleSheetsFromLocation(const std::shared_ptr<LayerText>& text,
                                                          std::shared_ptr<CanvasToolsSettings> settings, int offset) {
    if (!text || !settings)
        return;
    // The style index is checked against the list and for a null entry before use, so an offset
    // without a style leaves the settings as they were.
    const int style = text->characterStyleAtLocation(offset);
    const LayerTextTypes::CharacterStyleSheetList& styles = text->characterStyleSheets();
    if (style >= 0 && style < static_cast<int>(styles.size()) && styles[size_t(style)]) {
        const LayerTextTypes::CharacterStyleSheet& sheet = *styles[size_t(style)];
        // A copy is stored, not the text's own sheet, so that later changes to the tool's current
        // style do not alter the text. The font and the paragraph style are copied for the same
        // reason.
        settings->setTextCurrentCharacterStyleSheet(std::make_shared<LayerTextTypes::CharacterStyleSheet>(sheet));
        const LayerTextTypes::FontList& fonts = text->fontSet();
        const int font = sheet.fontIndex();
        if (font >= 0 && font < static_cast<int>(fonts.size()) && fonts[size_t(font)])
            settings->setTextCurrentFont(std::make_shared<LayerTextTypes::Font>(*fonts[size_t(font)]));
    }
    const int paragraph = text->paragraphStyleAtLocation(offset);
    const LayerTextTypes::ParagraphStyleSheetList& paragraphs = text->paragraphStyleSheets();
    if (paragraph >= 0 && paragraph < static_cast<int>(paragraphs.size()) && paragraphs[size_t(paragraph)]) {
        settings->setTextCurrentParagraphStyleSheet(
            std::make_shared<LayerTextTypes::ParagraphStyleSheet>(*paragraphs[size_t(paragraph)]));
    }
}

void CanvasTextTool::mousePressEvent(const std::unique_ptr<ViewportInputBase>& input, const CanvasGLSettings& settings,
                                     const std::shared_ptr<Panel>& panel) {
    const Context context = contextOf(panel);
    if (!context.canvas || !input)
        return;
    // Set before looking for a layer or a hit. The release reads it to tell a click that began
    // here from a release that had no press of its own.
    m_pressed = true;
    Canvas& canvas = *context.canvas;
    CanvasToolsSettings& tools = *context.tools;
    std::shared_ptr<Layer> current = canvas.getCurrentLayer();
    if (!current)
        return;
    const G3D::Vector2 point = canvasPoint(canvas, settings, input->curentMousePos());

    // The edited layer is tried before the others, in its working copy, so that a click inside
    // text being typed moves the caret there and does not switch layers.
    std::shared_ptr<Layer> edited = editedLayer(context, panel, current);
    if (isTextLayer(edited) && edited->worldVisible()) {
        const std::shared_ptr<LayerText>& text = edited->layerText();
        const int hit = hitTest(*text, m_layout.generateParagraphs(text, -1, -1), point, false);
        if (hit != -1) {
            m_selecting = true;
            // The old selection is dropped even when the caret stays where it is, hence a redraw
            // separate from the one for a moved caret.
            if (hasSelection(tools)) {
                clearSelection(tools);
                text->setNeedsRedraw(true);
                updateGL(context);
            }
            if (hit != tools.textCursorPos()) {
                tools.setTextCursorPos(hit);
                updateCurrentStyleSheetsFromLocation(text, context.tools, hit);
                text->setNeedsRedraw(true);
                updateGL(context);
            }
            // Returning with m_selecting set keeps the release from making a new layer.
            return;
        }
    }

    // Takes the first layer in list order whose text is really hit. The bounding box is a cheap
    // filter that avoids laying out every text; a point inside the box but off the text goes on to
    // the next layer.
    for (const std::shared_ptr<Layer>& layer : canvas.getLayers()) {
        if (!isTextLayer(layer) || !layer->worldVisible() || !layer->boundingBox().contains(point))
            continue;
        const std::shared_ptr<LayerText>& text = layer->layerText();
        const std::shared_ptr<DrawSkiaCanvasLayerTextParagraphs> paragraphs = m_layout.generateParagraphs(text, -1, -1);
        if (!paragraphs)
            return;
        const int hit = hitTest(*text, paragraphs, point, false);
        if (hit == -1)
            continue;
        // The text being left is redrawn too, since its caret or selection may still be showing.
        if (isTextLayer(edited))
            edited->layerText()->setNeedsRedraw(true);
        // Changing the current layer is an undo step of its own. It runs before the caret is set,
        // so the new offset is stored once the hit layer has been made current.
        if (context.workspace)
            context.workspace->execAndAddUndoPoint(std::make_shared<SetCurrentLayerCommand>(panel->uuid(), layer->uuid()),
                                                   "");
        clearSelection(tools);
        tools.setTextCursorPos(hit);
        updateCurrentStyleSheetsFromLocation(text, context.tools, hit);
        text->setNeedsRedraw(true);
        updateGL(context);
        m_selecting = true;
        return;
    }
}

void CanvasTextTool::mouseMoveEvent(const std::unique_ptr<ViewportInputBase>& input, const CanvasGLSettings& settings,
                                    const std::shared_ptr<Panel>& panel) {
    // Moves count only after a press that hit text; others leave caret and selection alone.
    if (!m_selecting || !input)
        return;
    const Context context = contextOf(panel);
    if (!context.canvas)
        return;
    std::shared_ptr<Layer> edited = editedLayer(context, panel, context.canvas->getCurrentLayer());
    if (!isTextLayer(edited))
        return;
    const std::shared_ptr<LayerText>& text = edited->layerText();
    const G3D::Vector2 point = canvasPoint(*context.canvas, settings, input->curentMousePos());
    // Asks for the closest offset, so a drag can run past the edge of the text and still extend
    // the selection.
    const int closest = hitTest(*text, m_layout.generateParagraphs(text, -1, -1), point, true);
    CanvasToolsSettings& tools = *context.tools;
    const int caret = tools.textCursorPos();
    if (closest == -1 || closest == caret)
        return;
    // The caret is the fixed end of the drag and is not moved here. With the caret at 5, dragging
    // to 2 selects 2 to 5, and going on to 9 selects 5 to 9.
    tools.setTextSelectionStart(std::min(caret, closest));
    tools.setTextSelectionEnd(std::max(caret, closest));
    text->setNeedsRedraw(true);
    updateGL(context);
}

void CanvasTextTool::mouseReleaseEvent(const std::unique_ptr<ViewportInputBase>& input,
                                       const CanvasGLSettings& settings, const std::shared_ptr<Panel>& panel) {
    // Ends a drag that began on text and refreshes the tool UI once, not on each move. No layer is
    // made on this path.
    if (m_selecting) {
        m_selecting = false;
        if (Application* app = Application::current())
            app->updateUI_toolsChanged();
        m_pressed = false;
        return;
    }
    const Context context = contextOf(panel);
    if (context.canvas && input) {
        Canvas& canvas = *context.canvas;
        std::shared_ptr<Layer> current = canvas.getCurrentLayer();
        bool create = true;
        if (isTextLayer(current)) {
            current->layerText()->setNeedsRedraw(true);
            // While a text layer is current, a new layer needs a press of its own. A double click
            // does not set m_pressed, so the release that follows it adds no layer then.
            create = m_pressed;
        }
        if (create && context.workspace) {
            // Uses the press position, so a small slip of the pointer before release does not
            // shift the new text.
            const G3D::Vector2 point = canvasPoint(canvas, settings, input->pressMousePos());
            auto command = std::make_shared<NewLayerTextCommand>(panel->uuid(), point, kNewTextLayerText);
            context.workspace->execAndAddUndoPoint(command, "");
            std::string uuid;
            // The command is kept after it has run because it supplies the uuid of the layer it
            // made. The layer is then looked up in the canvas, and a failed lookup simply selects
            // nothing.
            command->layerUuid(uuid);
            std::shared_ptr<Layer> layer = canvas.getLayer(uuid);
            if (isTextLayer(layer)) {
                // The whole text is selected, so that typing replaces it.
                selectAll(*context.tools, *layer->layerText());
                layer->layerText()->setNeedsRedraw(true);
                updateGL(context);
            }
        }
    }
    m_pressed = false;
}

void CanvasTextTool::mouseDoubleClickEvent(const std::unique_ptr<ViewportInputBase>& input,
                                           const CanvasGLSettings& settings, const std::shared_ptr<Panel>& panel) {
    const Context context = contextOf(panel);
    if (!context.canvas || !input)
        return;
    const G3D::Vector2 point = canvasPoint(*context.canvas, settings, input->curentMousePos());
    for (const std::shared_ptr<Layer>& layer : context.canvas->getLayers()) {
        if (!isTextLayer(layer) || !layer->worldVisible() || !layer->boundingBox().contains(point))
            continue;
        const std::shared_ptr<LayerText>& text = layer->layerText();
        const std::shared_ptr<DrawSkiaCanvasLayerTextParagraphs> paragraphs = m_layout.generateParagraphs(text, -1, -1);
        // A miss inside the first matching box ends the search, whereas a press would go on to the
        // next layer.
        if (!paragraphs || hitTest(*text, paragraphs, point, false) == -1)
            return;
        // The selection length is taken from the working copy when there is one, as its text may
        // be longer or shorter than the layer's.
        std::shared_ptr<Layer> copy = context.project->getTempReplaceLayer(panel->uuid(), layer->uuid());
        std::shared_ptr<Layer> target = isTextLayer(copy) ? copy : layer;
        selectAll(*context.tools, *target->layerText());
        target->layerText()->setNeedsRedraw(true);
        updateGL(context);
        toolsChanged(context);
        return;
    }
}

bool CanvasTextTool::keyPressEvent(ViewportInputSpecialKeys key, const std::string& keyText,
                                   const std::shared_ptr<Panel>& panel) {
    const Context context = contextOf(panel);
    if (!context.canvas)
        return false;
    std::shared_ptr<Layer> current = context.canvas->getCurrentLayer();
    // Visibility and editability are tested on the real layer before a working copy is requested,
    // so a locked or hidden layer refuses keys. Returning false leaves the key unused.
    if (!isTextLayer(current) || !current->worldVisible() || !current->worldEditable())
        return false;
    CanvasToolsSettings& tools = *context.tools;
    // Without a caret or a selection there is no place to edit, so the key is left for others.
    if (tools.textCursorPos() == -1 && tools.textSelectionEnd() == -1)
        return false;
    std::shared_ptr<Layer> edited = context.project->getTempReplaceLayer(panel->uuid(), current->uuid(), true);
    if (!isTextLayer(edited))
        return false;
    const std::shared_ptr<LayerText>& text = edited->layerText();

    const auto takeStyles = [&](int offset) { updateCurrentStyleSheetsFromLocation(text, context.tools, offset); };
    // Deletes the selected range and leaves the caret at its lower end. That end is computed first
    // because clearSelection resets both offsets to -1.
    const auto replaceSelection = [&]() {
        const int start = std::min(tools.textSelectionStart(), tools.textSelectionEnd());
        text->deleteText(tools.textSelectionStart(), tools.textSelectionEnd());
        tools.setTextCursorPos(start);
        clearSelection(tools);
        takeStyles(start);
    };
    // Both are read before any edit. After replaceSelection this caret is out of date, so the
    // inserting cases read textCursorPos again.
    const int caret = tools.textCursorPos();
    const bool selection = hasSelection(tools);

    switch (key) {
    case KeyDelete:
    case KeyBackspace:
        if (selection) {
            replaceSelection();
        } else if (caret != -1) {
            // Steps by whole characters, not bytes. In "aé" with the caret at 3, Backspace goes
            // back to 1 and deletes bytes 1 to 3.
            const TextOffsetMap offsets(text->text());
            if (key == KeyDelete) {
                // The caret stays put, because the text after the deleted character moves up to
                // it.
                text->deleteText(caret, offsets.nextCharacter(caret));
            } else {
                const int previous = offsets.previousCharacter(caret);
                text->deleteText(previous, caret);
                tools.setTextCursorPos(previous);
                takeStyles(previous);
            }
        } else {
            return false;
        }
        updateGL(context);
        return true;

    case KeyMoveToNextChar:
    case KeyMoveToPreviousChar: {
        const bool next = key == KeyMoveToNextChar;
        // An arrow key first collapses a selection to the edge on its side and does not step
        // further: 2 to 5 becomes 5 for next and 2 for previous.
        if (selection) {
            const int start = std::min(tools.textSelectionStart(), tools.textSelectionEnd());
            const int end = std::max(tools.textSelectionStart(), tools.textSelectionEnd());
            tools.setTextCursorPos(next ? end : start);
            clearSelection(tools);
            takeStyles(tools.textCursorPos());
            text->setNeedsRedraw(true);
            updateGL(context);
            return true;
        }
        if (caret == -1)
            return false;
        const TextOffsetMap offsets(text->text());
        tools.setTextCursorPos(next ? offsets.nextCharacter(caret) : offsets.previousCharacter(caret));
        takeStyles(tools.textCursorPos());
        text->setNeedsRedraw(true);
        updateGL(context);
        toolsChanged(context);
        return true;
    }

    case KeyInsertParagraphSeparator: {
        if (selection)
            replaceSelection();
        // Read after the selection is replaced, so a selection without a caret works too:
        // replaceSelection has put the caret at its start.
        const int at = tools.textCursorPos();
        if (at == -1)
            return false;
        const int run = text->paragraphStyleAtLocation(at);
        text->insertText("\r", at);
        if (run != -1) {
            // The part from the break to the end of the paragraph run gets a style entry of its
            // own, holding a copy of the tool's current paragraph style. The run's end is asked
            // for after the insertion, so that it counts the new byte.
            const int index = text->paragraphStyleGetOrCreateAtSelection(at, text->paragraphStyleEndLocation(run));
            if (index != -1 && tools.textCurrentParagraphStyleSheet()) {
                text->setParagraphStyleSheet(index,
                                             std::make_shared<LayerTextTypes::ParagraphStyleSheet>(
                                                 *tools.textCurrentParagraphStyleSheet()),
                                             std::make_shared<LayerTextTypes::Adjustments>());
            }
            takeStyles(at + 1);
        }
        // The separator is a single byte, so the caret after it is at + 1.
        tools.setTextCursorPos(at + 1);
        text->setNeedsRedraw(true);
        updateGL(context);
        return true;
    }

    default: {
        // Escape, Tab and the text of Ctrl chords are control characters:
        // they never become text, and the key goes on to the view.
        const std::string typed = key == KeyInsertLineSeparator ? keyText : withoutControlCharacters(keyText);
        if (caret == -1 || (typed.empty() && key != KeyInsertLineSeparator))
            return false;
        if (selection)
            replaceSelection();
        const int at = tools.textCursorPos();
        const int run = text->characterStyleAtLocation(at);
        // The line break is written directly because its code, 3, is below 0x20 and the
        // control-character filter would drop it. The key's own text is not inserted in this case.
        const std::string inserted = key == KeyInsertLineSeparator ? std::string(1, kLineBreak) : typed;
        text->insertText(inserted, at);
        // Counts bytes: typing "é" at 4 puts the end at 6.
        const int end = at + static_cast<int>(inserted.size());
        const LayerTextTypes::CharacterStyleSheetList& styles = text->characterStyleSheets();
        const std::shared_ptr<LayerTextTypes::CharacterStyleSheet> toolSheet = tools.textCurrentCharacterStyleSheet();
        // New text needs a style of its own only when the tool's style differs in content from the
        // run it was typed into, for example after a size change with no text selected. Otherwise
        // it is left in that run, which avoids splitting it on every key.
        if (run >= 0 && run < static_cast<int>(styles.size()) && toolSheet &&
            (!styles[size_t(run)] || *toolSheet != *styles[size_t(run)])) {
            const int index = text->characterStyleGetOrCreateAtSelection(at, end);
            if (index != -1)
                text->setCharacterStyleSheet(index, std::make_shared<LayerTextTypes::CharacterStyleSheet>(*toolSheet));
            // Reads the styles back from the text, so the settings show what is now stored at the
            // new caret.
            takeStyles(end);
        }
        tools.setTextCursorPos(end);
        text->setNeedsRedraw(true);
        updateGL(context);
        return true;
    }
    }
}
