#pragma once
// The canvas tool for text: a click on a text layer places the caret, a drag
// selects, a double click selects a layer's whole text, a click elsewhere
// makes a new text layer, and keys edit the text at the caret. The tool
// keeps no text state of its own: caret, selection and current styles live
// in the application's CanvasToolsSettings, where the canvas view reads them
// to draw the caret. Key edits change the project's temporary replacement
// copy of the current layer, which the canvas view commits with
// ApplyTextEditCommand when the tool completes.
//
// Carets and selections are byte offsets into the UTF-8 text; the tool
// moves and deletes by whole characters (grapheme clusters), never into
// the middle of one. Main thread only.

#include "App/Drawing/DrawSkiaCanvasLayerText.h"
#include "Base/Vector2.h"
#include "Commands/Tools/CanvasToolBase.h"

#include <memory>
#include <string>

class CanvasGLSettings;
class CanvasToolsSettings;
class LayerText;
class Panel;
class ViewportInputBase;

// The key given to the text tool. The canvas view maps each key event to the
// first value it matches (numbered like the toolkit's standard key
// sequences), else KeyNone.
enum ViewportInputSpecialKeys : int {
    // A plain key: its text is inserted.
    KeyNone = 0,
    KeyDelete = 7,
    KeyMoveToNextChar = 30,
    KeyMoveToPreviousChar = 31,
    KeyInsertParagraphSeparator = 61,
    KeyInsertLineSeparator = 62,
    KeyBackspace = 69,
};

class CanvasTextTool : public CanvasToolBase {
public:
    CanvasTextTool();
    ~CanvasTextTool() override;

    // The pointer is the input's current position (the press position for
    // the release), in viewport pixels; the view settings map it onto the
    // panel's canvas.
    virtual void mousePressEvent(const std::unique_ptr<ViewportInputBase>& input, const CanvasGLSettings& settings,
                                 const std::shared_ptr<Panel>& panel);
    virtual void mouseMoveEvent(const std::unique_ptr<ViewportInputBase>& input, const CanvasGLSettings& settings,
                                const std::shared_ptr<Panel>& panel);
    virtual void mouseReleaseEvent(const std::unique_ptr<ViewportInputBase>& input, const CanvasGLSettings& settings,
                                   const std::shared_ptr<Panel>& panel);
    virtual void mouseDoubleClickEvent(const std::unique_ptr<ViewportInputBase>& input,
                                       const CanvasGLSettings& settings, const std::shared_ptr<Panel>& panel);
    // text is the key event's text in UTF-8; true when the key was used.
    virtual bool keyPressEvent(ViewportInputSpecialKeys key, const std::string& text,
                               const std::shared_ptr<Panel>& panel);

    // Copies the character style, its font and the paragraph style at an
    // offset into the settings; runs that do not exist change nothing.
    static void updateCurrentStyleSheetsFromLocation(const std::shared_ptr<LayerText>& text,
                                                     std::shared_ptr<CanvasToolsSettings> settings, int offset);

private:
    // The offset under (closest: nearest to) a canvas point in a text laid
    // out without a selection; -1 when there is none.
    int hitTest(const LayerText& text, const std::shared_ptr<DrawSkiaCanvasLayerTextParagraphs>& paragraphs,
                const G3D::Vector2& point, bool closest);

    bool m_pressed = false;
    // Set while a press that placed the caret in a text is held: moves
    // extend the selection.
    bool m_selecting = false;
    DrawSkiaCanvasLayerText m_layout;
};
