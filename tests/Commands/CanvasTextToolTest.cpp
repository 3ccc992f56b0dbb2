// The text tool driven as the canvas view drives it: clicks and drags in
// viewport pixels, keys with their UTF-8 text, and the commit of the edited
// copy through the text edit command.

#include "tests/Commands/TextLayerTestFixture.h"

#include "App/Viewport/ViewportInputBase.h"
#include "Commands/Canvas/TextLayerCommands.h"
#include "Commands/Tools/CanvasTextTool.h"
#include "Core/Matrix2D.h"
#include "Viewport/CanvasGLSettings.h"

namespace CanvasTextToolTestCases {

using G3D::Vector2;

namespace {

// The tests check caret positions as byte offsets, so the lengths matter: kAcute is one character
// of 2 bytes, kNihon two characters of 3 bytes each, and kGrin one character of 4 bytes.
const std::string kAcute = "\xC3\xA9";
const std::string kNihon = "\xE6\x97\xA5\xE6\x9C\xAC";
const std::string kGrin = "\xF0\x9F\x98\x80";

// Tests name points in canvas pixels; the helpers turn them into the viewport pixels the tool
// expects, send the event, and read results back from the tool settings, the canvas or the working
// copy held by the project.
class CanvasTextToolTest : public TextLayerTest {
protected:
    void SetUp() override {
        TextLayerTest::SetUp();
        // Viewport and canvas pixels differ in scale, origin and direction.
        settings.setWidth(800);
        settings.setHeight(600);
        settings.setFitView(false);
        // With zoom, rotation and pan all set, a tool that used event positions as canvas
        // positions would miss the points the tests expect.
        settings.setZoom(2.0f, true);
        settings.setRotation(0.2f);
        settings.setPan(Vector2(15, -30));
    }

    // Converts the point in place from canvas to viewport pixels. The press position changes only
    // with pressToo, so during a drag the input still carries where the button went down while the
    // current position moves on.
    void pointAt(const Vector2& canvasPoint, bool pressToo) {
        Vector2 p = canvasPoint;
        settings.canvasSpaceToViewportSpace(canvas->width(), canvas->height(), p);
        if (pressToo)
            input->setPressMousePos(p.x, p.y);
        input->setCurentMousePos(p.x, p.y, true);
    }
    void press(const Vector2& p) {
        pointAt(p, true);
        tool.mousePressEvent(input, settings, panel);
    }
    void drag(const Vector2& p) {
        pointAt(p, false);
        tool.mouseMoveEvent(input, settings, panel);
    }
    void release() { tool.mouseReleaseEvent(input, settings, panel); }
    void click(const Vector2& p) {
        press(p);
        release();
    }
    // Returns the tool's own answer, true when it consumed the key. Keys that act by their code
    // alone leave the text empty.
    bool key(ViewportInputSpecialKeys k, const std::string& text = std::string()) {
        return tool.keyPressEvent(k, text, panel);
    }

    // A new text layer made by a click, rasterised as the canvas view would.
    std::shared_ptr<Layer> clickNewLayer(const Vector2& at) {
        // The point must lie clear of existing text, since a click on a text layer selects that
        // layer and makes no new one. The check below is an EXPECT because gtest's ASSERT macros
        // work only in functions returning void.
        click(at);
        std::shared_ptr<Layer> layer = canvas->getCurrentLayer();
        EXPECT_TRUE(layer && layer->layerText());
        rasterise(layer);
        return layer;
    }
    void rasterise(const std::shared_ptr<Layer>& layer) {
        layout.rasterizeToLayer(layer->layerText(), layout.generateParagraphs(layer->layerText(), -1, -1), layer);
    }
    // Just right of the caret of an offset, halfway down its line, in canvas pixels.
    Vector2 pointOf(const std::shared_ptr<Layer>& layer, int offset) {
        // The caret is measured in the text's own space, and the transform carries it to the
        // canvas. The one unit added to x happens before that transform and puts the point past
        // the boundary, so a press there is expected to resolve to this same offset.
        const Caret c = caret(layer->layerText(), offset);
        return layer->layerText()->transform() * Vector2(c.x + 1.0f, (c.top + c.bottom) / 2.0f);
    }
    // Gives null until a key has made a working copy for this panel and layer; the layer on the
    // canvas stays as it was.
    std::shared_ptr<Layer> edited(const std::shared_ptr<Layer>& layer) {
        return project->getTempReplaceLayer(panel->uuid(), layer->uuid());
    }
    // The marker text keeps a missing copy apart from a copy whose text has been emptied, which
    // gives "".
    std::string editedText(const std::shared_ptr<Layer>& layer) {
        std::shared_ptr<Layer> copy = edited(layer);
        return copy ? copy->layerText()->text() : std::string("<no copy>");
    }

    CanvasGLSettings settings;
    std::unique_ptr<ViewportInputBase> input = std::make_unique<ViewportInputBase>();
    // The same tool object receives the press, the moves and the release, so state it keeps
    // between events lasts for a test. gtest builds a new fixture for each test, so none of it
    // carries over.
    CanvasTextTool tool;
};

TEST_F(CanvasTextToolTest, ClickOnEmptyCanvasMakesTheFirstTextLayerSelectedWhole) {
    click(Vector2(70, 110));
    std::shared_ptr<Layer> layer = canvas->getCurrentLayer();
    ASSERT_TRUE(layer && layer->layerText());
    EXPECT_EQ(layer->label(), "Layer Text 1");
    EXPECT_EQ(layer->layerText()->text(), "New Text Layer");
    Vector2 anchor;
    layer->layerText()->transform().translate(anchor);
    EXPECT_NEAR(anchor.x, 70, 1e-3);
    EXPECT_NEAR(anchor.y, 110, 1e-3);
    // Caret positions are relative to the anchor, so the two ends of a centred line cancel out:
    // -60 and 60 would sum to 0. The tolerance of 1 leaves room for rounding.
    EXPECT_LE(std::abs(caret(layer->layerText(), 0).x + caret(layer->layerText(), 14).x), 1);
    // "New Text Layer" is 14 bytes long, so the caret stands at its end while the selection covers
    // 0 to 14.
    EXPECT_EQ(tools->textCursorPos(), 14);
    EXPECT_EQ(tools->textSelectionStart(), 0);
    EXPECT_EQ(tools->textSelectionEnd(), 14);
    ASSERT_EQ(workspace.undoQueue().size(), 1u);
    EXPECT_EQ(workspace.editTypes.back(), "");

    // Typing replaces the whole text.
    EXPECT_TRUE(key(KeyNone, "W"));
    EXPECT_EQ(editedText(layer), "W");
    EXPECT_EQ(layer->layerText()->text(), "New Text Layer") << "keys edit the working copy";
    EXPECT_EQ(tools->textCursorPos(), 1);
    // A start of -1 means that there is no selection.
    EXPECT_EQ(tools->textSelectionStart(), -1);
}

TEST_F(CanvasTextToolTest, CaretAndDeletionStepOverWholeCharacters) {
    std::shared_ptr<Layer> layer = clickNewLayer(Vector2(100, 100));
    // The click left the whole placeholder selected, so a single backspace empties the text.
    ASSERT_TRUE(key(KeyBackspace));
    EXPECT_EQ(editedText(layer), "");
    for (const std::string& typed : {std::string("a"), kAcute, kNihon, kGrin, std::string("b")})
        ASSERT_TRUE(key(KeyNone, typed));
    const std::string full = "a" + kAcute + kNihon + kGrin + "b";
    ASSERT_EQ(editedText(layer), full);
    // The bytes add up as 1 + 2 + 6 + 4 + 1 = 14.
    ASSERT_EQ(tools->textCursorPos(), int(full.size()));

    // Left over b, the emoji, 本, 日, é and a; then right again; never inside a character.
    const std::vector<int> stops = {14, 13, 9, 6, 3, 1, 0};
    // Starts at index 1 because stops[0] is where the caret already stands. The steps are 1, 4, 3,
    // 3, 2 and 1 bytes, which take 14 down to 0.
    for (size_t i = 1; i < stops.size(); ++i) {
        ASSERT_TRUE(key(KeyMoveToPreviousChar));
        EXPECT_EQ(tools->textCursorPos(), stops[i]);
    }
    // A key that can move nothing at either end of the text still counts as consumed.
    EXPECT_TRUE(key(KeyMoveToPreviousChar));
    EXPECT_EQ(tools->textCursorPos(), 0) << "stays at the start";
    EXPECT_TRUE(key(KeyBackspace));
    EXPECT_EQ(editedText(layer), full) << "backspace at the start changes nothing";
    for (size_t i = stops.size() - 1; i > 0; --i) {
        ASSERT_TRUE(key(KeyMoveToNextChar));
        EXPECT_EQ(tools->textCursorPos(), stops[i - 1]);
    }
    EXPECT_TRUE(key(KeyMoveToNextChar));
    EXPECT_EQ(tools->textCursorPos(), 14) << "stays at the end";

    // Backspace before b removes the emoji whole; Delete at é removes é whole.
    ASSERT_TRUE(key(KeyMoveToPreviousChar));
    ASSERT_TRUE(key(KeyBackspace));
    EXPECT_EQ(editedText(layer), "a" + kAcute + kNihon + "b");
    // The caret stood at 13, before b, and the emoji took 4 bytes: 13 - 4 = 9.
    EXPECT_EQ(tools->textCursorPos(), 9);
    // Three steps over 本, 日 and é take the caret from 9 to 6, 3 and 1.
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(key(KeyMoveToPreviousChar));
    ASSERT_EQ(tools->textCursorPos(), 1);
    ASSERT_TRUE(key(KeyDelete));
    EXPECT_EQ(editedText(layer), "a" + kNihon + "b");
    ASSERT_TRUE(key(KeyDelete));
    // Dropping the first 3 bytes of kNihon leaves its second character. Delete works forwards, so
    // the caret remains at 1 both times.
    EXPECT_EQ(editedText(layer), "a" + kNihon.substr(3) + "b");
    EXPECT_EQ(tools->textCursorPos(), 1);
}

TEST_F(CanvasTextToolTest, TypingDeletingAndUndoingRoundTripTheLayersJson) {
    std::shared_ptr<Layer> layer = clickNewLayer(Vector2(120, 90));
    // Taken before any key, as the state that undo must bring back.
    const std::string created = json(*layer);
    ASSERT_TRUE(key(KeyNone, "Hi " + kNihon));
    ASSERT_TRUE(key(KeyBackspace));
    ASSERT_TRUE(key(KeyInsertLineSeparator, "\r"));
    ASSERT_TRUE(key(KeyNone, kGrin));
    std::shared_ptr<Layer> copy = edited(layer);
    // Backspace took 本 off whole, and the line separator is stored as \x03 although the key came
    // with "\r". A "\r" in the text is what Return inserts to split a paragraph.
    ASSERT_EQ(copy->layerText()->text(), "Hi \xE6\x97\xA5\x03" + kGrin);
    const std::string typed = json(*copy);

    workspace.execAndAddUndoPoint(std::make_shared<ApplyTextEditCommand>(panel->uuid(), layer->uuid(), copy), "");
    // The layer is looked up by uuid for each comparison, so the check holds whether the command
    // swaps the layer object or changes it in place.
    EXPECT_EQ(json(*canvas->getLayer(layer->uuid())), typed);
    workspace.undoCommand();
    EXPECT_EQ(json(*canvas->getLayer(layer->uuid())), created);
    workspace.redoCommand();
    EXPECT_EQ(json(*canvas->getLayer(layer->uuid())), typed);
}

TEST_F(CanvasTextToolTest, ClicksAndDragsOnTextPlaceTheCaretAndSelect) {
    std::shared_ptr<Layer> layer = clickNewLayer(Vector2(128, 100));
    // Counted after the click that made the layer, whose command is already in the queue.
    const size_t commands = workspace.undoQueue().size();

    press(pointOf(layer, 3));
    EXPECT_EQ(tools->textCursorPos(), 3);
    EXPECT_EQ(tools->textSelectionStart(), -1) << "the press clears the selection";
    drag(pointOf(layer, 7));
    EXPECT_EQ(tools->textSelectionStart(), 3);
    EXPECT_EQ(tools->textSelectionEnd(), 7);
    // The caret stays at the pressed offset while the other end follows the pointer. The selection
    // is reported in ascending order, so dragging back past the press to 1 gives 1 to 3, not 3 to
    // 1.
    EXPECT_EQ(tools->textCursorPos(), 3);
    drag(pointOf(layer, 1));
    EXPECT_EQ(tools->textSelectionStart(), 1);
    EXPECT_EQ(tools->textSelectionEnd(), 3);
    // Clears what the press and drags sent, so that the count below belongs to the release alone.
    app->clearNotifications();
    release();
    EXPECT_EQ(app->notificationCount("toolsChanged"), 1);
    EXPECT_EQ(workspace.undoQueue().size(), commands) << "no command for a caret move";
    EXPECT_EQ(canvas->getCurrentLayer(), layer);

    // A double click selects the whole text.
    pointAt(pointOf(layer, 5), true);
    tool.mouseDoubleClickEvent(input, settings, panel);
    EXPECT_EQ(tools->textSelectionStart(), 0);
    EXPECT_EQ(tools->textSelectionEnd(), 14);
    EXPECT_EQ(tools->textCursorPos(), 14);
}

TEST_F(CanvasTextToolTest, ClickOnAnotherTextLayerMakesItCurrentThroughACommand) {
    std::shared_ptr<Layer> first = clickNewLayer(Vector2(128, 60));
    // Placed 140 canvas pixels below the first, so that this click makes a layer and does not land
    // on the first text.
    std::shared_ptr<Layer> second = clickNewLayer(Vector2(128, 200));
    ASSERT_EQ(canvas->getCurrentLayer(), second);
    const size_t commands = workspace.undoQueue().size();
    click(pointOf(first, 4));
    EXPECT_EQ(canvas->getCurrentLayer(), first);
    EXPECT_EQ(tools->textCursorPos(), 4);
    // Exactly one command is added for the change of layer, and undoing it makes the second layer
    // current again.
    EXPECT_EQ(workspace.undoQueue().size(), commands + 1);
    workspace.undoCommand();
    EXPECT_EQ(canvas->getCurrentLayer(), second);
}

TEST_F(CanvasTextToolTest, ReturnSplitsTheParagraphAndStyledTypingMakesARun) {
    std::shared_ptr<Layer> layer = clickNewLayer(Vector2(128, 128));
    ASSERT_TRUE(key(KeyNone, "abcd"));
    ASSERT_TRUE(key(KeyMoveToPreviousChar));
    ASSERT_TRUE(key(KeyMoveToPreviousChar));
    ASSERT_TRUE(key(KeyInsertParagraphSeparator));
    // The checks after the next typed key read through this same reference, so they rely on later
    // keys editing the working copy already made.
    const std::shared_ptr<LayerText>& text = edited(layer)->layerText();
    EXPECT_EQ(text->text(), "ab\rcd");
    // Run lengths are in bytes and cover the text in order. The split at offset 2 turns the 5
    // bytes into "ab" and "\rcd", so the separator counts towards the second run.
    EXPECT_EQ(text->paragraphStyleRunLengths(), (LayerTextTypes::RunLengthList{2, 3}));
    EXPECT_EQ(tools->textCursorPos(), 3);
    EXPECT_EQ(layout.generateParagraphs(text, -1, -1)->paragraphs.size(), 2u);

    // Changes the style for text typed next, not the text already there. The X typed at offset 3
    // gets a run of its own: "ab\r", "X" and "cd" give 3, 1 and 2, and the last run keeps size 40.
    tools->textCurrentCharacterStyleSheet()->setFontSize(20);
    ASSERT_TRUE(key(KeyNone, "X"));
    EXPECT_EQ(text->text(), "ab\rXcd");
    EXPECT_EQ(text->characterStyleRunLengths(), (LayerTextTypes::RunLengthList{3, 1, 2}));
    EXPECT_FLOAT_EQ(text->characterStyleSheets()[1]->fontSize(), 20.0f);
    EXPECT_FLOAT_EQ(text->characterStyleSheets()[2]->fontSize(), 40.0f);
}

TEST_F(CanvasTextToolTest, KeysDoNothingOnHiddenOrLockedTextLayers) {
    std::shared_ptr<Layer> layer = clickNewLayer(Vector2(128, 128));
    layer->setVisible(false);
    EXPECT_FALSE(key(KeyNone, "x"));
    layer->setVisible(true);
    layer->setEditable(false);
    EXPECT_FALSE(key(KeyNone, "x"));
    EXPECT_FALSE(key(KeyBackspace));
    // Refused keys must leave no trace, so the check is that no copy exists, not that its text is
    // unchanged.
    EXPECT_FALSE(edited(layer)) << "no working copy was made";
    layer->setEditable(true);
    canvas->setCurrentLayer(canvas->getLayerViaLabel("Ink"), true);
    EXPECT_FALSE(key(KeyNone, "x")) << "a bitmap layer takes no text";
}

} // namespace

TEST_F(CanvasTextToolTest, ControlCharactersNeverEnterTheText) {
    std::shared_ptr<Layer> layer = clickNewLayer(Vector2(100, 100));
    ASSERT_TRUE(key(KeyNone, "a"));
    // Escape, Tab, Ctrl+A's text, DEL and a C1 control: not typed, not
    // consumed, so the view can act on the key.
    for (const std::string& control :
         {std::string("\x1b"), std::string("\t"), std::string("\x01"), std::string("\x7f"), std::string("\xC2\x85")})
        EXPECT_FALSE(key(KeyNone, control)) << int(static_cast<unsigned char>(control[0]));
    // Printable text around a control keeps the printable part.
    EXPECT_TRUE(key(KeyNone, "b\x1b" + kAcute));
    // Also shows that the refused keys above added nothing after the "a".
    EXPECT_EQ(editedText(layer), "ab" + kAcute);
}

} // namespace CanvasTextToolTestCases
