/*
 * Runs the Edit menu's Copy, Cut, Paste and Find actions against a real project and the system
 * clipboard, mostly in canvas mode. A test fills the clipboard, through the menu or with hand-made
 * data, triggers an action, and compares the layer count, the undo queue and the message boxes
 * with their earlier state. Opening the menu works out which actions are enabled, and closing it
 * enables them again for shortcuts. The tests therefore close it before triggering an action that
 * was disabled, since a disabled action ignores the trigger. The application also remembers
 * whether its last copy was an image.
 */
#include "UI/Workspaces/QWorkspaceEditMenu.h"

#include "CanvasViewFixture.h"
#include "MenuTestSupport.h"

#include "UI/Dialogs/QFindReplacePanelsNameDialog.h"

#include "Commands/Command.h"
#include "Core/Canvas.h"
#include "Core/CanvasToolsSettings.h"
#include "Core/Layer.h"
#include "Core/LayerText.h"
#include "Core/Panel.h"
#include "Core/Project.h"
#include "UI/Palettes/LayersDragPayload.h"
#include "UI/Workspaces/QWorkspaceEditMenu_helpers.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QBuffer>
#include <QMimeData>
#include <QUrl>

#include <memory>
#include <string>

namespace QWorkspaceEditMenuTestCases {

namespace {

// Canvas-mode fixture that replaces the application's tool settings with a set of its own, so that
// a test choosing a tool or a text selection doesn't affect the tests after it.
class QWorkspaceEditMenuTest : public ::testing::Test, protected menutest::MenuFixture {
protected:
    void SetUp() override {
        // Saved before anything can fail: TearDown runs even when SetUp stops at an assertion, and
        // it puts this pointer back.
        savedTools = g_customApplication->canvasToolsSettings();
        g_customApplication->canvasToolsSettings() = std::make_shared<menutest::MemoryToolsSettings>();
        QGuiApplication::clipboard()->clear();
        ASSERT_TRUE(newProject());
        workspace.setViewportMode(ViewportModeCanvas);
        canvas = workspace.panel()->canvas(true);
        ASSERT_NE(canvas, nullptr);
    }
    void TearDown() override { g_customApplication->canvasToolsSettings() = savedTools; }
    QWorkspaceEditMenu* menu() { return bar()->editMenu(); }
    CanvasToolsSettings& tools() { return *g_customApplication->canvasToolsSettings(); }
    // Puts the layer in relative to the current one and makes it current, so Copy takes the layer
    // added last when no others are selected.
    std::shared_ptr<Layer> add(std::shared_ptr<Layer> layer) {
        canvas->addLayer(layer, canvas->getCurrentLayerUuid(), false, false);
        canvas->setCurrentLayer(layer, true);
        return layer;
    }
    std::string newestLabel() {
        std::string label;
        if (!workspace.undoQueue().empty())
            workspace.undoQueue().back()->label(label);
        return label;
    }

    std::shared_ptr<CanvasToolsSettings> savedTools;
    Canvas* canvas = nullptr;
};

} // namespace

// Copying one layer puts an image on the clipboard and keeps its position and size in the
// application. Paste In Place trusts that position only while the clipboard's image still has the
// remembered size.
TEST_F(QWorkspaceEditMenuTest, CopyOfOneLayerIsAnImageThatPastesInPlaceWhileItsSizeHolds) {
    std::shared_ptr<Layer> ink = add(filledLayer("Ink", 4, 2, 10, 6, 200, 10, 20, 255));
    menu()->copyAction()->trigger();
    const QImage image = QGuiApplication::clipboard()->image();
    ASSERT_FALSE(image.isNull());
    EXPECT_TRUE(g_customApplication->clipboardLastCopyIsImage());
    // An image has no place of its own on the canvas, so the layer's corner, (4, 2), is kept in
    // the application.
    EXPECT_EQ(g_customApplication->clipboardImageOffset(), QPoint(4, 2));
    EXPECT_EQ(g_customApplication->clipboardExpectedImageDimensions(), image.size());
    // Pixel (0, 0) already has the layer's red of 200, so the image begins at the layer's corner
    // and not at the canvas origin.
    EXPECT_EQ(QColor(image.pixel(0, 0)).red(), 200);

    menu()->pasteSpecialMenuShowAction();
    EXPECT_TRUE(menu()->pasteInPlaceAction()->isEnabled());
    EXPECT_EQ(menu()->pasteToSelectedPanelsAction()->text(), "To Selected Panels");
    menu()->updateMenuHide();

    const int layers = canvas->layerCount();
    menu()->pasteInPlaceAction()->trigger();
    ASSERT_EQ(canvas->layerCount(), layers + 1);
    EXPECT_EQ(newestLabel(), "Paste Image");
    // The pasted layer becomes the current one, which is how the test gets hold of it.
    const std::shared_ptr<Layer> pasted = canvas->getCurrentLayer();
    ASSERT_NE(pasted, ink);
    EXPECT_EQ(pasted->boundingBox().x0y0(), ink->boundingBox().x0y0());

    // Another application's image of another size: not in place any more.
    QImage other(3, 3, QImage::Format_RGBA8888);
    // This image is put on the clipboard without going through the menu, so the remembered offset
    // and size are still those of the ink layer. Its 3 x 3 size doesn't match them, and that turns
    // Paste In Place off.
    other.fill(Qt::blue);
    QGuiApplication::clipboard()->setImage(other);
    menu()->pasteSpecialMenuShowAction();
    EXPECT_FALSE(menu()->pasteInPlaceAction()->isEnabled());
    menu()->updateMenuHide();
    // With the menu closed the action can be triggered again, and it still has to refuse by
    // itself.
    menu()->pasteInPlaceAction()->trigger();
    EXPECT_EQ(canvas->layerCount(), layers + 1);
    // Plain Paste still takes it, as a layer of its own.
    menu()->pasteAction()->trigger();
    // Two more than at the start: one from the paste in place and one from this plain paste.
    EXPECT_EQ(canvas->layerCount(), layers + 2);
}

// Several selected layers are copied as a list of panel and layer uuids, not as pixels. Pasting
// looks the layers up in the open project and duplicates them, which is why the step is labelled
// Duplicate Layers.
TEST_F(QWorkspaceEditMenuTest, CopyOfTwoLayersWritesTheLayerListAndPasteDuplicatesThem) {
    std::shared_ptr<Layer> a = add(filledLayer("A", 0, 0, 4, 4, 255, 0, 0, 255));
    std::shared_ptr<Layer> b = add(filledLayer("B", 0, 0, 4, 4, 0, 255, 0, 255));
    canvas->currentSelectedtLayerUuids() = {{a->uuid(), true}, {b->uuid(), true}};
    // Set by hand so that the check after the copy shows the copy resetting it; otherwise it might
    // simply never have been set.
    g_customApplication->setClipboardLastCopyIsImage(true);
    menu()->copyAction()->trigger();
    EXPECT_FALSE(g_customApplication->clipboardLastCopyIsImage());
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_TRUE(data->hasFormat(LayersDragPayload::kMimeType));
    std::vector<LayersDragPayload::Entry> entries;
    ASSERT_TRUE(LayersDragPayload::read(data->data(LayersDragPayload::kMimeType), entries));
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].panelUuid, workspace.panel()->uuid());

    const int layers = canvas->layerCount();
    menu()->pasteAction()->trigger();
    EXPECT_EQ(canvas->layerCount(), layers + 2);
    EXPECT_EQ(newestLabel(), "Duplicate Layers");
}

// Covers three reasons for pasting nothing: a damaged record, a missing or foreign owner mark, and
// uuids the project doesn't have. A good list at the end shows that the same route works once none
// of them applies.
TEST_F(QWorkspaceEditMenuTest, MalformedOrForeignClipboardRecordsPasteNothing) {
    add(filledLayer("A", 0, 0, 4, 4, 255, 0, 0, 255));
    const int layers = canvas->layerCount();
    const size_t steps = workspace.undoQueue().size();
    for (const char* mime : {LayersDragPayload::kMimeType, EditMenuClipboard::kLayersDataMime}) {
        auto* data = new QMimeData;
        // The count says five entries, but only "{p}" and its zero byte follow: 4 + 4 = 8 bytes.
        // The length is given because the literal contains zeros.
        data->setData(mime, QByteArray("\x05\x00\x00\x00{p}\0", 8));
        // Marked as our own, so that the paste is refused for its contents and not for where it
        // came from.
        EditMenuClipboard::markOwnData(*data);
        QGuiApplication::clipboard()->setMimeData(data);
        menu()->pasteAction()->trigger();
        EXPECT_EQ(canvas->layerCount(), layers) << mime;
        EXPECT_EQ(workspace.undoQueue().size(), steps) << mime;
    }
    // A well-formed layer list from another program (no mark, or another
    // program's) is not taken.
    std::shared_ptr<Layer> a = canvas->getCurrentLayer();
    const QByteArray list = LayersDragPayload::write({{workspace.panel()->uuid(), a->uuid(), true}});
    const auto pasteList = [&](const QByteArray& record, const QByteArray& mark) {
        auto* data = new QMimeData;
        data->setData(LayersDragPayload::kMimeType, record);
        // An empty mark leaves the owner format out altogether, which is a different case from a
        // mark with another program's text.
        if (!mark.isEmpty())
            data->setData(EditMenuClipboard::kOwnerMime, mark);
        QGuiApplication::clipboard()->setMimeData(data);
        menu()->pasteAction()->trigger();
    };
    for (const QByteArray& mark : {QByteArray(), QByteArray("{another-program}")}) {
        pasteList(list, mark);
        EXPECT_EQ(canvas->layerCount(), layers);
    }
    // Marked by another copy of this program, a list naming a panel or a
    // layer this project does not hold pastes nothing and records no step.
    const QByteArray mark(EditMenuClipboard::kOwnerMark);
    // Each list has one wrong uuid and is otherwise valid, so the panel lookup and the layer
    // lookup are tested apart.
    for (const QByteArray& elsewhere :
         {LayersDragPayload::write({{"{no-such-panel}", a->uuid(), true}}),
          LayersDragPayload::write({{workspace.panel()->uuid(), "{no-such-layer}", true}})}) {
        pasteList(elsewhere, mark);
        EXPECT_EQ(canvas->layerCount(), layers);
        EXPECT_EQ(workspace.undoQueue().size(), steps);
    }
    // The list naming this project's layer pastes, whichever copy marked it.
    pasteList(list, mark);
    // This is the very list refused above under other marks, so the mark alone made the
    // difference.
    EXPECT_EQ(canvas->layerCount(), layers + 1);
    EXPECT_EQ(workspace.undoQueue().size(), steps + 1);
}

// Pastes file lists the way a file manager would supply them. Refused files are gathered into one
// message, and they don't hold back the pictures beside them.
TEST_F(QWorkspaceEditMenuTest, APastedFileListImportsItsImagesAndNamesEachRefusedFile) {
    const QString notes = folder.filePath("notes.txt");
    const QString fake = folder.filePath("fake.png");
    // Both files hold the same words. One is refused for its extension, the other for its
    // contents, since its name claims to be a PNG.
    for (const QString& path : {notes, fake}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("plain words, not pixels\n");
    }
    // This path is never written to, so it stands for a file that was deleted after being copied.
    const QString gone = folder.filePath("gone.png");
    const int layers = canvas->layerCount();
    const size_t steps = workspace.undoQueue().size();
    const auto pasteFiles = [&](const QStringList& paths) {
        auto* data = new QMimeData;
        QList<QUrl> urls;
        for (const QString& path : paths)
            urls.append(QUrl::fromLocalFile(path));
        data->setUrls(urls);
        QGuiApplication::clipboard()->setMimeData(data);
        // Cleared for each paste, so the number of boxes counted afterwards belongs to that paste
        // alone.
        workspace.boxes.clear();
        menu()->pasteAction()->trigger();
    };

    // Nothing imports: one message names each file and why, and no step is recorded.
    pasteFiles({notes, fake, gone});
    EXPECT_EQ(canvas->layerCount(), layers);
    EXPECT_EQ(workspace.undoQueue().size(), steps);
    ASSERT_EQ(workspace.boxes.size(), 1u);
    // The reference is good only until the next paste clears the boxes, so the second half of the
    // test reads boxes[0] afresh.
    const QString& text = workspace.boxes[0].text;
    EXPECT_TRUE(text.contains("notes.txt: not an image file type.")) << text.toStdString();
    EXPECT_TRUE(text.contains("fake.png is not a PNG picture; it was not read.")) << text.toStdString();
    EXPECT_TRUE(text.contains("gone.png: the file does not exist.")) << text.toStdString();

    // A real picture beside a refused file imports as one layer, one step.
    const QString picture = folder.filePath("dot.png");
    QImage dot(4, 4, QImage::Format_RGBA8888);
    dot.fill(Qt::red);
    ASSERT_TRUE(dot.save(picture));
    pasteFiles({notes, picture});
    EXPECT_EQ(canvas->layerCount(), layers + 1);
    EXPECT_EQ(workspace.undoQueue().size(), steps + 1);
    ASSERT_EQ(workspace.boxes.size(), 1u);
    EXPECT_TRUE(workspace.boxes[0].text.contains("notes.txt")) << workspace.boxes[0].text.toStdString();
    // The message lists the refused files only; the imported picture isn't mentioned.
    EXPECT_FALSE(workspace.boxes[0].text.contains("dot.png")) << workspace.boxes[0].text.toStdString();
}

// Picture bytes another application put on the clipboard are decoded by
// the picture reader, as a picture file is: a picture pastes as a layer, one
// that is refused says why and records no step.
TEST_F(QWorkspaceEditMenuTest, AnOutsidePictureOnTheClipboardIsReadAsAPictureFileIs) {
    const int layers = canvas->layerCount();
    const size_t steps = workspace.undoQueue().size();
    // Puts raw bytes on the clipboard under the given type, with no owner mark, and pastes them.
    const auto pasteBytes = [&](const char* type, const QByteArray& bytes) {
        auto* data = new QMimeData;
        data->setData(type, bytes);
        QGuiApplication::clipboard()->setMimeData(data);
        workspace.boxes.clear();
        menu()->pasteAction()->trigger();
    };

    QImage dot(5, 3, QImage::Format_RGBA8888);
    dot.fill(QColor(10, 200, 30));
    QByteArray png;
    QBuffer buffer(&png);
    ASSERT_TRUE(buffer.open(QIODevice::WriteOnly) && dot.save(&buffer, "PNG"));
    pasteBytes("image/png", png);
    ASSERT_EQ(canvas->layerCount(), layers + 1);
    EXPECT_EQ(workspace.undoQueue().size(), steps + 1);
    EXPECT_TRUE(workspace.boxes.empty());
    // The width of 5 comes from the encoded picture, so the bytes really were decoded.
    EXPECT_EQ(canvas->getCurrentLayer()->boundingBox().width(), 5);

    // A PNG header declaring 65535 x 65535 pixels, and nothing after it.
    QByteArray huge = png.left(33);
    // Width is stored in bytes 16 to 19 and height in 20 to 23, most significant byte first.
    // Setting both to 00 00 FF FF gives 65535 each.
    huge[16] = huge[17] = huge[20] = huge[21] = 0;
    huge[18] = huge[19] = huge[22] = huge[23] = char(0xFF);
    pasteBytes("image/png", huge);
    EXPECT_EQ(canvas->layerCount(), layers + 1);
    EXPECT_EQ(workspace.undoQueue().size(), steps + 1);
    ASSERT_EQ(workspace.boxes.size(), 1u);
    const QString& text = workspace.boxes[0].text;
    // The message quotes the declared size, which can only come from the header as no pixels
    // follow it.
    EXPECT_TRUE(text.contains("65535 x 65535")) << text.toStdString();
    EXPECT_TRUE(text.contains("the clipboard's picture")) << text.toStdString();
    // The user never chose a file here, so a file name from inside the program would mean nothing
    // in the message.
    EXPECT_FALSE(text.contains("quarvel-paste")) << text.toStdString();

    // Bytes of no picture at all: the line names the clipboard's picture, not
    // the file they were kept in.
    workspace.boxes.clear();
    pasteBytes("image/png", QByteArray("no picture here"));
    EXPECT_EQ(canvas->layerCount(), layers + 1);
    ASSERT_EQ(workspace.boxes.size(), 1u);
    const QString& none = workspace.boxes[0].text;
    EXPECT_TRUE(none.contains("the clipboard's picture")) << none.toStdString();
    EXPECT_FALSE(none.contains("quarvel-paste")) << none.toStdString();
}

// With the text tool active and a range selected, Copy, Cut and Paste work on characters instead
// of layers. They change the layer that is being edited, so the test reads the text from the
// project's temporary replacement layer and not from the one it added.
TEST_F(QWorkspaceEditMenuTest, TextToolCopyCutAndPasteWorkOnTheSelectedText) {
    std::shared_ptr<Layer> text = add(std::make_shared<Layer>("Caption", LayerType::Text));
    text->layerText()->insertText("Hello world", 0);
    tools().setCurrentTool(CanvasToolText);
    // The end is exclusive: 0 to 5 takes the five characters of Hello and leaves the space.
    tools().setTextSelectionStart(0);
    tools().setTextSelectionEnd(5);
    tools().setTextCursorPos(5);
    menu()->updateMenuShow();
    EXPECT_TRUE(menu()->cutAction()->isEnabled());
    menu()->updateMenuHide();

    menu()->copyAction()->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "Hello");
    EXPECT_FALSE(g_customApplication->clipboardLastCopyIsImage());

    const size_t steps = workspace.undoQueue().size();
    menu()->cutAction()->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "Hello");
    // The cut edits the layer being edited and records no step.
    const std::string edited = g_customApplication->project()
                                   ->getTempReplaceLayer(workspace.panel()->uuid(), text->uuid(), true)
                                   ->layerText()
                                   ->text();
    EXPECT_EQ(edited, " world");
    // The cursor moves to where the cut text began, and a selection start of -1 means that nothing
    // is selected.
    EXPECT_EQ(tools().textCursorPos(), 0);
    EXPECT_EQ(tools().textSelectionStart(), -1);
    EXPECT_EQ(workspace.undoQueue().size(), steps);

    // Position 6 is the end of " world", so the pasted mark is appended and the cursor moves on to
    // 7.
    tools().setTextCursorPos(6);
    QGuiApplication::clipboard()->setText("!");
    menu()->pasteAction()->trigger();
    EXPECT_EQ(g_customApplication->project()
                  ->getTempReplaceLayer(workspace.panel()->uuid(), text->uuid(), true)
                  ->layerText()
                  ->text(),
              " world!");
    EXPECT_EQ(tools().textCursorPos(), 7);

    // Without a selection Cut and Copy take the layer itself.
    tools().setTextSelectionStart(-1);
    menu()->updateMenuShow();
    EXPECT_TRUE(menu()->cutAction()->isEnabled());
    menu()->updateMenuHide();
}

// Plain Copy in stage mode with nothing selected: disabled while the menu is open, but available
// once it is closed. It then replaces the clipboard with an empty record and clears the image
// flag.
TEST_F(QWorkspaceEditMenuTest, WithNoStageEntrySelectedCopyResetsTheImageAndWritesAnEmptyStageRecord) {
    add(filledLayer("A", 0, 0, 4, 4, 255, 0, 0, 255));
    QGuiApplication::clipboard()->setText("keep");
    g_customApplication->setClipboardLastCopyIsImage(true);
    workspace.setViewportMode(ViewportModeStage);
    ASSERT_NE(workspace.panel()->stage(true), nullptr);
    menu()->updateMenuShow();
    EXPECT_FALSE(menu()->copyAction()->isEnabled());
    EXPECT_FALSE(menu()->pasteAction()->isEnabled());
    menu()->updateMenuHide();
    // Closing the menu enables Copy again although the selection is still empty, so the handler
    // itself has to cope with that case.
    EXPECT_TRUE(menu()->copyAction()->isEnabled());
    menu()->copyAction()->trigger();
    EXPECT_FALSE(g_customApplication->clipboardLastCopyIsImage());
    const QByteArray record = QGuiApplication::clipboard()->mimeData()->data(EditMenuClipboard::kStageModelMime);
    // Four zero bytes are a 32-bit count of zero with no entries after it.
    EXPECT_EQ(record, QByteArray(4, '\0'));
}

// The action is available only while a project is open, and it shows a window that belongs to the
// application, not to the menu.
TEST_F(QWorkspaceEditMenuTest, FindAndReplaceShowsTheApplicationsWindowWhileAProjectIsOpen) {
    QAction* action = menu()->findReplacePanelsNameAction();
    // Finding the action by its menu path and comparing pointers shows that the accessor returns
    // the entry placed under Find.
    ASSERT_EQ(action, menutest::find(menu(), "Find/Find and Replace Panels Name..."));
    menu()->updateMenuShow();
    EXPECT_TRUE(action->isEnabled());
    action->trigger();
    QFindReplacePanelsNameDialog* window = g_customApplication->findReplacePanelsNameDialog();
    EXPECT_TRUE(window->isVisible());
    // Hidden again because the application keeps the window, which would otherwise stay open into
    // later tests.
    window->hide();

    // With the project closed, the open menu must disable the action; the check after closing the
    // menu shows that this lasts only while it is open.
    workspace.closeProject(false, false);
    menu()->updateMenuShow();
    EXPECT_FALSE(action->isEnabled());
    // Closed, the menu gives its keys back.
    menu()->updateMenuHide();
    EXPECT_TRUE(action->isEnabled());
}

} // namespace QWorkspaceEditMenuTestCases
