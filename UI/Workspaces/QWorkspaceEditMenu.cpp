/*
 * Builds the Edit menu, keeps its entries in step with the current panel and carries them out on
 * canvas layers, text being edited or stage entries. Cut, copy and paste try the stage first,
 * whose helpers return false unless the stage is shown, and then turn to the canvas. Changes to
 * layers and entries run through the workspace as undoable commands, while text is changed
 * directly on the layer being edited. Copying an image also notes its size and origin on the
 * application, which paste in place compares and uses later. Pictures from other programs pass
 * through a temporary file.
 */
#include "UI/Workspaces/QWorkspaceEditMenu.h"

#include "App/App/Preferences/ApplicationPreferences.h"
#include "App/App/Preferences/CanvasPreferences.h"
#include "App/App/ProjectPanelManager.h"
#include "Base/BinaryOutput.h"
#include "Commands-Qt/CutLayerCommands.h"
#include "Commands/Canvas/GroupDuplicateLayerCommands.h"
#include "Commands/Canvas/LayerCreationCommands.h"
#include "Commands-Qt/Stage/CutStageEntryCommand.h"
#include "Commands-Qt/Stage/PasteStageEntryAttributesCommand.h"
#include "Commands-Qt/Stage/StageAttributesRecord.h"
#include "Commands-Qt/Stage/StageCopyCommands.h"
#include "Commands-Qt/Stage/StageEntryRecord.h"
#include "Commands/Command.h"
#include "Core/Canvas.h"
#include "Core/CanvasToolsSettings.h"
#include "Core/Layer.h"
#include "Core/LayerText.h"
#include "Core/LayerTextStyleSheets.h"
#include "Core/Log.h"
#include "Core/Panel.h"
#include "Core/Project.h"
#include "Core/SimpleImage.h"
#include "Core/Stage.h"
#include "Core/StageEntryCamera.h"
#include "Core/StageEntryDecal.h"
#include "Core/StageEntryLight.h"
#include "Core/StageEntryModel.h"
#include "Core/StageEntryNull.h"
#include "Core/StageMaterial.h"
#include "UI/ClipboardPictureFetch.h"
#include "UI/CurrentApplication.h"
#include "UI/Dialogs/QFindReplacePanelsNameDialog.h"
#include "UI/Dialogs/QPreferencesDialog.h"
#include "UI/Dialogs/QReadProgressSheet.h"
#include "UI/Dialogs/QStageObjectPasteAttributesDialog.h"
#include "UI/Palettes/LayersDragPayload.h"
#include "UI/QCustomApplication.h"
#include "UI/Workspaces/QCanvasGLWidget.h"
#include "UI/Workspaces/QWorkspaceEditMenu_helpers.h"
#include "UI/Workspaces/QWorkspaceWidget.h"
#include "UI/Workspaces/WorkspaceGL.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QKeySequence>
#include <QMimeData>
#include <QTemporaryFile>
#include <QUrl>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <deque>
#include <map>

using namespace EditMenuClipboard;

namespace {
constexpr const char* kEditMenuEvent = "MenuEdit";

// The clipboard, when it holds data. Our own record formats are taken only
// from this program (any running copy of it): another program's data offers
// images and text.
const QMimeData* clipboardData() { return QGuiApplication::clipboard()->mimeData(); }
// Null data gives false, so callers can pass clipboardData() straight in, as updateMenuShow does
// in stage mode.
bool hasOwnFormat(const QMimeData* data, const char* mime) {
    return data && data->hasFormat(QString::fromLatin1(mime)) && isOwnData(data);
}
constexpr const char* kLayersMime = LayersDragPayload::kMimeType;

// The text layer being edited: the panel's replacement of the layer while
// the text tool edits it, else the layer itself.
std::shared_ptr<Layer> editedTextLayer(Project& project, const std::string& panelUuid,
                                       const std::shared_ptr<Layer>& layer) {
    // The layer must not be null, since its uuid is read before anything is tested. The callers
    // have made sure of that through isEditableText(), either directly or by way of
    // textSelected().
    std::shared_ptr<Layer> replacement = project.getTempReplaceLayer(panelUuid, layer->uuid(), true);
    return replacement ? replacement : layer;
}

// The test covers visibility, type and the presence of text data. It does not ask worldEditable(),
// which pasteText checks for itself.
bool isEditableText(const std::shared_ptr<Layer>& layer) {
    return layer && layer->worldVisible() && layer->type() == LayerType::Text && layer->layerText();
}

// The clipboard image as non-premultiplied RGBA, rows top first.
bool hasLocalFiles(const QMimeData* data) {
    if (!data || !data->hasUrls())
        return false;
    const QList<QUrl> urls = data->urls();
    // One local file among the URLs is enough: a list of a web link and a file path counts as
    // files. Sorting out the ones that cannot be imported is left to pasteFiles.
    return std::any_of(urls.begin(), urls.end(), [](const QUrl& url) { return url.isLocalFile(); });
}

// A file list's path is only typed into a text that is being edited.
bool editingText(const CanvasToolsSettings* tools) {
    // A cursor position of -1 means no text is being edited, so having the text tool chosen is not
    // enough.
    return tools && tools->currentTool() == CanvasToolText && tools->textCursorPos() != -1;
}

// The picture types a copying application offers that the picture reader
// reads, in the order they are tried.
const char* const kClipboardPictureTypes[] = {"image/png", "image/tiff", "image/bmp", "image/x-bmp", "image/jpeg",
                                              "image/gif"};

// Whether the clipboard holds a picture: this application's own, or bytes
// of a type the picture reader reads.
bool hasPicture(const QMimeData* data) {
    // Types are only looked up by name here and no picture is decoded, so the menu can ask this
    // each time it opens. Whether the bytes really arrive and can be read shows in clipboardImage.
    return data && (data->hasImage() || std::any_of(std::begin(kClipboardPictureTypes), std::end(kClipboardPictureTypes),
                                                    [data](const char* type) { return data->hasFormat(type); }));
}

// Said when the clipboard offers a picture that its owner then never sends.
const char* const kClipboardGaveNothing =
    "The clipboard's picture could not be had from the application that copied it.\n";

std::string notKept(const QFile& file) {
    return "The clipboard's picture could not be kept for reading: " + file.errorString().toStdString() + "\n";
}

// A picture this application put on the clipboard is its own pixels; any
// other is outside bytes, decoded only by the picture reader, as a picture
// file is: they are kept in a temporary file for it, which is read off the
// interface thread under a sheet with Cancel, as the bytes are asked for
// where the platform allows it. Null when the clipboard holds no picture or
// the read was cancelled, with why when it holds one that is refused or
// never came.
std::shared_ptr<SimpleImage> clipboardImage(std::string& why) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    const QMimeData* data = clipboard->mimeData();
    if (!data)
        return nullptr;
    // imageData() is asked for only while this process owns the clipboard. For another owner Qt
    // would decode the foreign bytes itself, past the picture reader.
    const QVariant own = clipboard->ownsClipboard() ? data->imageData() : QVariant();
    if (own.canConvert<QImage>()) {
        const QImage image = qvariant_cast<QImage>(own).convertToFormat(QImage::Format_RGBA8888);
        if (image.isNull() || image.width() <= 0 || image.height() <= 0)
            return nullptr;
        auto pixels = std::make_shared<SimpleImage>(image.width(), image.height(), 4);
        // Rows are copied one by one because constScanLine() follows the QImage's own stride,
        // while the target is filled as packed rows of width * 4 bytes. With a width of 3, row is
        // 12 and the third line starts at byte 24. The widening to size_t comes before the
        // multiplication so that a large image does not overflow an int.
        const size_t row = size_t(image.width()) * 4;
        for (int y = 0; y < image.height(); ++y)
            std::memcpy(pixels->data + size_t(y) * row, image.constScanLine(y), row);
        return pixels;
    }
    const std::vector<const char*> types(std::begin(kClipboardPictureTypes), std::end(kClipboardPictureTypes));
    // On X11 the copying application is asked for the bytes off this thread,
    // under the sheet; elsewhere Qt asks it and waits for them here, for at
    // most its own clipboard time limit. Either way an application that sent
    // nothing for the first type it offers is not asked for another.
    const bool fetchedAside = ClipboardPictureFetch::available();
    QByteArray given;
    if (!fetchedAside) {
        // The first type in the list that the clipboard offers is taken. With image/jpeg and
        // image/bmp both on offer the BMP bytes are read, because image/bmp stands earlier in the
        // list.
        const auto type =
            std::find_if(types.begin(), types.end(), [data](const char* t) { return data->hasFormat(t); });
        if (type == types.end())
            return nullptr;
        given = data->data(*type);
        if (given.isEmpty()) {
            why = kClipboardGaveNothing;
            return nullptr;
        }
    }
    // QTemporaryFile removes its file from disk when the object is destroyed. Sharing the object
    // with the task below keeps the file there for as long as either this function or the task
    // still holds it.
    auto file = std::make_shared<QTemporaryFile>(QDir::tempPath() + "/quarvel-paste-XXXXXX");
    if (!file->open()) {
        why = notKept(*file);
        return nullptr;
    }
    // What the task and this function exchange. Both hold it by shared_ptr, so a task still
    // running after a cancel writes to live memory. Only the cancelled flag is atomic, because it
    // is the one field touched from here while the task may be running; the others are read only
    // after run() has reported the end.
    struct Read {
        std::shared_ptr<SimpleImage> image;
        std::string error;
        // Starts as Picture so that bytes already obtained on this thread pass the task's test and
        // the switch below without any fetch having set it.
        ClipboardPictureFetch::Fetched fetched = ClipboardPictureFetch::Fetched::Picture;
        std::atomic<bool> cancelled{false};
    };
    auto read = std::make_shared<Read>();
    const std::string kept = file->fileName().toStdString();
    const bool ended = QReadProgressSheet::run(QObject::tr("Paste..."), read.get(), [file, read, kept, types, given,
                                                                                     fetchedAside] {
        QByteArray bytes = given;
        // The fetch gets the cancel flag itself, not a copy of its value, so a cancel set later
        // can reach it while it waits. It also gets the reader's size limit, and a picture beyond
        // that comes back as TooLarge instead of being written to disk.
        if (fetchedAside)
            read->fetched = ClipboardPictureFetch::fetch(types, SimpleImage::kMaxDecodedBytes, read->cancelled, bytes);
        if (read->fetched != ClipboardPictureFetch::Fetched::Picture)
            return;
        // All bytes must be accepted and flushed before the picture reader opens the file by its
        // path. Bytes still waiting in the QFile buffer would be missing for it and the picture
        // would be cut short. Closing afterwards leaves the file on disk, since its removal waits
        // for the QTemporaryFile object to go.
        if (file->write(bytes) != bytes.size() || !file->flush()) {
            read->error = notKept(*file);
            return;
        }
        file->close();
        read->image = std::make_shared<SimpleImage>(kept, &read->error);
    });
    if (!ended) {
        // Tells a fetch that may still be going on to stop. Nothing else in the shared record is
        // looked at on this path, as the task may still be writing to it. The reason stays empty,
        // so the callers show no message.
        read->cancelled = true;
        return nullptr;
    }
    switch (read->fetched) {
    case ClipboardPictureFetch::Fetched::Picture:
        break;
    case ClipboardPictureFetch::Fetched::Nothing:
        why = kClipboardGaveNothing;
        return nullptr;
    case ClipboardPictureFetch::Fetched::TooLarge:
        why = std::string(SimpleImage::kUnsupportedSizeText) + "the clipboard's picture\n";
        return nullptr;
    // These two outcomes return without a reason: there was nothing to paste or the user gave up,
    // and neither calls for a message box.
    case ClipboardPictureFetch::Fetched::NotOffered:
    case ClipboardPictureFetch::Fetched::Cancelled:
        return nullptr;
    }
    // The image object exists even when decoding failed, so success is judged by its pixels and
    // the cause is taken from the error text.
    if (read->image && read->image->data)
        return read->image;
    // The temporary file's path and name say nothing to the user.
    std::string& error = read->error;
    const std::string keptName = QFileInfo(file->fileName()).fileName().toStdString();
    // The full path is replaced before the bare name. The name is the tail of the path, so
    // replacing it first would leave the directory in the message and the path could no longer be
    // found. With both steps, "cannot read /tmp/quarvel-paste-Ab12Cd" becomes "cannot read the
    // clipboard's picture".
    for (const std::string& said : {kept, keptName})
        for (size_t at = error.find(said); at != std::string::npos; at = error.find(said, at))
            error.replace(at, said.size(), "the clipboard's picture");
    why = error;
    return nullptr;
}
} // namespace

QWorkspaceEditMenu::QWorkspaceEditMenu(QWidget* parent, QWorkspaceWidget* workspace)
    : QWorkspaceMenu(tr("&Edit"), parent, workspace) {
    connect(this, &QMenu::aboutToShow, this, &QWorkspaceEditMenu::updateMenuShow);
    connect(this, &QMenu::aboutToHide, this, &QWorkspaceEditMenu::updateMenuHide);
    // Creates an entry with its text, shortcut and slot together and returns it, so that the
    // member can be used later to enable, hide or retitle it. An empty QKeySequence leaves the
    // entry without a shortcut.
    const auto add = [this](QMenu* menu, const QString& text, const QKeySequence& keys,
                            void (QWorkspaceEditMenu::*slot)()) {
        QAction* action = menu->addAction(text);
        action->setShortcut(keys);
        connect(action, &QAction::triggered, this, slot);
        return action;
    };

    // The two entries are retitled with the step they would take; their
    // shortcut overrides stay under their own texts.
    m_undo = add(this, tr("&Undo"), standardKeys(QKeySequence::Undo).value(0), &QWorkspaceEditMenu::setUndoMenuAction);
    setShortcutKeyText(m_undo, m_undo->text());
    m_redo = add(this, tr("&Redo"), nativeKeys(tr("Ctrl+Shift+z")), &QWorkspaceEditMenu::setRedoMenuAction);
    setShortcutKeyText(m_redo, m_redo->text());
    addSeparator();

    m_cut = add(this, tr("Cut"), standardKeys(QKeySequence::Cut).value(0), &QWorkspaceEditMenu::setCutMenuAction);
    m_copy = add(this, tr("Copy"), standardKeys(QKeySequence::Copy).value(0), &QWorkspaceEditMenu::setCopyMenuAction);
    m_copySpecial = addMenu(tr("Copy Special"));
    connect(m_copySpecial, &QMenu::aboutToShow, this, &QWorkspaceEditMenu::copySpecialMenuShowAction);
    m_copyTransformAttributes = add(m_copySpecial, tr("Object Transform and Attributes"), QKeySequence(),
                                    &QWorkspaceEditMenu::copySpecialTransformAttributesAction);
    m_copySpecial->addSeparator();
    m_copyTransform = add(m_copySpecial, tr("Object Transform"), nativeKeys(tr("Ctrl+Shift+c")),
                          &QWorkspaceEditMenu::copySpecialTransformAction);
    m_copyAttributes = add(m_copySpecial, tr("Object Attributes"), nativeKeys(tr("Ctrl+Alt+c")),
                           &QWorkspaceEditMenu::copySpecialAttributesAction);
    m_copyNone = addUnavailable(m_copySpecial, tr("None"));
    m_paste = add(this, tr("Paste"), standardKeys(QKeySequence::Paste).value(0), &QWorkspaceEditMenu::setPasteMenuAction);
    m_pasteSpecial = addMenu(tr("Paste Special"));
    connect(m_pasteSpecial, &QMenu::aboutToShow, this, &QWorkspaceEditMenu::pasteSpecialMenuShowAction);
    m_inPlace = add(m_pasteSpecial, tr("In Place"), nativeKeys(tr("Ctrl+Shift+v")),
                    &QWorkspaceEditMenu::setPasteInPlaceMenuAction);
    m_pasteSpecial->addSeparator();
    m_toSelectedPanels = add(m_pasteSpecial, tr("To Selected Panels..."), nativeKeys(tr("Ctrl+Shift+p")),
                             &QWorkspaceEditMenu::setPasteToSelectedPanelsMenuAction);
    // Retitled without the dots in canvas mode; the override key stays.
    setShortcutKeyText(m_toSelectedPanels, m_toSelectedPanels->text());
    addSeparator();
    QMenu* find = addMenu(tr("Find"));
    m_findReplacePanelsName = add(find, tr("Find and Replace Panels Name..."), nativeKeys(tr("Ctrl+f")),
                                  &QWorkspaceEditMenu::setFindReplacePanelsNameMenuAction);
    m_preferences = add(this, tr("Preferences..."), QKeySequence(), &QWorkspaceEditMenu::setPreferencesAction);
    // On macOS this role moves the entry into the application menu, where users of that platform
    // look for it; elsewhere it stays in this menu.
    m_preferences->setMenuRole(QAction::PreferencesRole);
}

// Gives the canvas that menu entries act on, or null when the workspace, the panel, canvas mode or
// the loaded canvas is lacking. It does not start a load; the paste helpers use targetCanvas()
// when a panel's canvas has to be brought in first.
Canvas* QWorkspaceEditMenu::shownCanvas() const {
    QWorkspaceWidget* w = workspace();
    if (!w || w->viewportMode() != ViewportModeCanvas || !w->panel())
        return nullptr;
    // A canvas still loading on the panel manager's threads is not shown
    // yet: its pointer is only read once the load has published it.
    const std::shared_ptr<Panel>& panel = w->panel();
    return panel->canvasLoaded() ? panel->canvas() : nullptr;
}

// A true result also promises that toolSettings() and the current layer's text are not null, which
// the cut and copy slots rely on when they use them without a test. The two ends may stand in
// either order and may be equal, so users of the range sort and check them.
bool QWorkspaceEditMenu::textSelected(const Canvas& canvas) const {
    const CanvasToolsSettings* tools = toolSettings();
    return tools && tools->currentTool() == CanvasToolText && tools->textSelectionStart() != -1 &&
           tools->textSelectionEnd() != -1 && isEditableText(canvas.getCurrentLayer());
}

// Sets the entries from the state at the moment of opening. The result holds only while the menu
// is open, since updateMenuHide enables the entries again; the slots therefore test their own
// conditions and must not rely on what was decided here.
void QWorkspaceEditMenu::updateMenuShow() {
    setEnabled(usable());
    QWorkspaceWidget* w = workspace();
    // Each names the step it will take: Undo first records a pending move,
    // then takes that back.
    const auto retitle = [](QAction* action, const Workspace::CommandQueue* queue, const QString& word,
                            const QString& prefix, const std::string* pending) {
        // The label comes from the pending step if there is one, else from the last command of the
        // queue. A pending label of Move gives the title Undo "Move". An empty or absent queue, or
        // a null last command, falls back to the bare word and disables the entry.
        std::string label;
        if (pending) {
            label = *pending;
        } else if (queue && !queue->empty() && queue->back()) {
            queue->back()->label(label);
        } else {
            action->setText(word);
            action->setEnabled(false);
            return;
        }
        action->setText(prefix + QString::fromStdString(label) + QStringLiteral("\""));
        action->setEnabled(true);
    };
    std::string pending;
    const bool movePending = w && w->pendingToolStepLabel(pending);
    retitle(m_undo, w ? &w->undoQueue() : nullptr, tr("Undo"), tr("Undo \""), movePending ? &pending : nullptr);
    retitle(m_redo, w ? &w->redoQueue() : nullptr, tr("Redo"), tr("Redo \""), nullptr);

    // The stage's clipboard is not in this program yet: in stage mode there
    // is nothing to cut, copy or paste.
    Canvas* canvas = shownCanvas();
    const bool layer = canvas && canvas->getCurrentLayer();
    // Selected text, else the selected layers or the current one.
    m_cut->setEnabled(canvas && (textSelected(*canvas) || layer));
    m_copy->setEnabled(layer);
    m_copySpecial->setEnabled(layer);
    const QMimeData* data = clipboardData();
    const CanvasToolsSettings* tools = toolSettings();
    // Plain text counts only under the text tool, because pasteText needs a cursor or a selection
    // in a text layer to put it in.
    m_paste->setEnabled(canvas && data &&
                        (hasPicture(data) || (data->hasText() && tools && tools->currentTool() == CanvasToolText) ||
                         hasOwnFormat(data, kLayersMime) || hasOwnFormat(data, kLayersDataMime)));
    // In stage mode the selected entries are cut and copied.
    if (Stage* stage = shownStage()) {
        // These values replace the ones set above. In stage mode shownCanvas() gave null, so the
        // canvas rules had turned the entries off, and the entry selection and the stage record
        // formats decide instead.
        const bool selected = !stage->stageEntriesSelected().empty();
        m_cut->setEnabled(selected);
        m_copy->setEnabled(selected);
        m_copySpecial->setEnabled(selected);
        m_paste->setEnabled(hasOwnFormat(data, kStageModelMime) || hasOwnFormat(data, kStageAttributesMime));
    }
    m_findReplacePanelsName->setEnabled(openProject() != nullptr);
}

// The stage counterpart of shownCanvas(). Each asks for its own viewport mode, so at most one of
// the two gives a result and a slot can try the stage first without hiding canvas work.
Stage* QWorkspaceEditMenu::shownStage() const {
    QWorkspaceWidget* w = workspace();
    if (!w || w->viewportMode() != ViewportModeStage || !w->panel())
        return nullptr;
    return w->stage();
}

// The result says whether the stage is shown, not whether anything was cut. With an empty
// selection it is still true, so setCutMenuAction stops there and does not go on to the canvas.
// copyStageEntries and pasteStageEntries keep the same rule.
bool QWorkspaceEditMenu::cutStageEntries() {
    Stage* stage = shownStage();
    if (!stage)
        return false;
    // The second argument is the edit type; left empty, it keeps this step from merging with a
    // neighbouring one, so one undo takes back exactly this cut.
    if (openProject() && !stage->stageEntriesSelected().empty())
        workspace()->execAndAddUndoPoint(
            new CutStageEntryCommand(workspace()->panel()->uuid(), stage->stageEntriesSelected()), "");
    return true;
}

bool QWorkspaceEditMenu::copyStageEntries() {
    Stage* stage = shownStage();
    if (!stage)
        return false;
    const std::deque<std::string>& selection = stage->stageEntriesSelected();
    const std::vector<std::shared_ptr<StageEntry>> ordered =
        StageEntryRecord::collect(*stage, std::vector<std::string>(selection.begin(), selection.end()));
    // The models' own materials, each once, by uuid.
    std::map<std::string, std::shared_ptr<StageMaterial>> materials;
    for (const auto& entry : ordered) {
        auto model = std::dynamic_pointer_cast<StageEntryModel>(entry);
        if (!model || model->material.empty() || model->material == Stage::defaultMaterialUuid)
            continue;
        // Two models that share a material give one map entry, as emplace leaves an existing key
        // alone. A uuid for which the stage gives no material is passed over. Since the map is
        // sorted, the materials are later written in the order of their uuids.
        if (std::shared_ptr<StageMaterial> material = stage->stageMaterial(model->material))
            materials.emplace(material->uuid(), material);
    }
    G3D::BinaryOutput output;
    std::string errors;
    StageEntryRecord::write(output, ordered, errors);
    // The materials follow the entries in the same record and are written only when there are
    // some. A reader must therefore accept a record that ends right after the entries.
    if (!materials.empty()) {
        std::vector<std::shared_ptr<StageMaterial>> custom;
        for (const auto& [uuid, material] : materials)
            custom.push_back(material);
        StageEntryRecord::writeMaterials(output, custom, errors);
    }
    if (!errors.empty())
        logStream() << errors;
    // The clipboard takes ownership of this object in setMimeData(), so it is not deleted here.
    // The QByteArray makes its own copy of the bytes, because the output buffer is gone when this
    // function returns.
    auto* data = new QMimeData;
    data->setData(QString::fromLatin1(kStageModelMime),
                  QByteArray(reinterpret_cast<const char*>(output.getCArray()), qsizetype(output.size())));
    // The data has to be marked before it is handed over: hasOwnFormat() asks isOwnData() as well
    // as the format name, and would turn an unmarked record away at the paste.
    markOwnData(*data);
    QGuiApplication::clipboard()->setMimeData(data);
    return true;
}

bool QWorkspaceEditMenu::pasteStageEntries() {
    Stage* stage = shownStage();
    if (!stage)
        return false;
    QWorkspaceWidget* w = workspace();
    const QMimeData* data = clipboardData();
    if (!data)
        return true;
    const std::string panelUuid = w->panel()->uuid();
    // A record that does not read is refused here, before it becomes a step
    // that does nothing.
    if (hasOwnFormat(data, kStageModelMime)) {
        const QByteArray bytes = data->data(QString::fromLatin1(kStageModelMime));
        const auto* record = reinterpret_cast<const unsigned char*>(bytes.constData());
        StageEntryRecord::Contents contents;
        std::string error;
        if (StageEntryRecord::read(record, size_t(bytes.size()), true, contents, error))
            w->execAndAddUndoPoint(new PasteStageEntryCommand(panelUuid, record, size_t(bytes.size()), true), "");
        else
            logStream() << error << "\n";
    }
    // Tested separately from the model record, not as its alternative: a clipboard offering both
    // formats would give two steps, entries first and attributes second.
    if (hasOwnFormat(data, kStageAttributesMime)) {
        const QByteArray bytes = data->data(QString::fromLatin1(kStageAttributesMime));
        const auto* record = reinterpret_cast<const unsigned char*>(bytes.constData());
        const std::shared_ptr<StageEntry> target = w->selectedStageEntry();
        StageAttributesRecord::Contents contents;
        std::string error;
        // The record is read against the type of the selected entry before it becomes a step. With
        // no entry selected nothing happens and nothing is logged; a record that does not read for
        // that type is logged and leaves the entry as it is.
        if (target &&
            StageAttributesRecord::read(record, size_t(bytes.size()), target->type(), contents, error))
            w->execAndAddUndoPoint(new PasteStageEntryAttributesCommand(panelUuid, record, size_t(bytes.size())), "");
        else if (target)
            logStream() << error << "\n";
    }
    return true;
}

// A disabled or hidden QAction does not answer its shortcut, so what the openings of this menu and
// its submenus switched off is switched on again on closing. Without this, opening the menu with
// an empty clipboard would leave Ctrl+V dead after something had been copied. An entry that gets a
// new enabling or hiding rule has to be restored here too.
void QWorkspaceEditMenu::updateMenuHide() {
    for (QAction* action : {m_undo, m_redo, m_cut, m_copy, m_paste, m_inPlace, m_toSelectedPanels}) {
        action->setEnabled(true);
        action->setVisible(true);
    }
    m_findReplacePanelsName->setEnabled(true);
    m_copySpecial->setEnabled(true);
    for (QAction* action : {m_copyTransformAttributes, m_copyTransform, m_copyAttributes}) {
        action->setEnabled(true);
        action->setVisible(true);
    }
    m_copyNone->setVisible(true);
    m_pasteSpecial->setEnabled(true);
}

// Works out three flags and enables the two entries from them. In canvas mode an unchanged own
// image allows both entries, and layers allow only the paste to selected panels; in stage mode a
// copied attribute record does that instead. In Place is hidden outside canvas mode until the menu
// is closed or this submenu opens over a canvas.
void QWorkspaceEditMenu::pasteSpecialMenuShowAction() {
    const QMimeData* data = clipboardData();
    bool inPlace = false;
    bool layers = false;
    bool attributes = false;
    if (shownCanvas()) {
        m_inPlace->setVisible(true);
        // Only this application's own copy is placed where it was: its size
        // is read from its pixels, nothing outside decoded to learn it.
        inPlace = data && data->hasImage() && g_customApplication->clipboardLastCopyIsImage() &&
                  QGuiApplication::clipboard()->ownsClipboard() &&
                  qvariant_cast<QImage>(data->imageData()).size() ==
                      g_customApplication->clipboardExpectedImageDimensions();
        layers = data && (hasOwnFormat(data, kLayersMime) || hasOwnFormat(data, kLayersDataMime));
        m_toSelectedPanels->setText(tr("To Selected Panels"));
    } else {
        m_inPlace->setVisible(false);
        m_toSelectedPanels->setText(tr("To Selected Panels..."));
        // The stage pastes a copied attribute record to the selected panels.
        attributes = shownStage() && data && hasOwnFormat(data, kStageAttributesMime);
    }
    m_inPlace->setEnabled(inPlace);
    m_toSelectedPanels->setEnabled(inPlace || layers || attributes);
}

void QWorkspaceEditMenu::setUndoMenuAction() {
    logStream() << "QWorkspaceEditMenu::setUndoMenuAction\n";
    if (workspace())
        workspace()->undoCommand();
}

void QWorkspaceEditMenu::setRedoMenuAction() {
    if (workspace())
        workspace()->redoCommand();
}

// Tries stage entries, then selected text, then layers, and stops at the first that applies. The
// usage event is recorded before any test, so it also counts a cut that finds nothing to do.
void QWorkspaceEditMenu::setCutMenuAction() {
    recordUsage(kEditMenuEvent, "Clipboard", "Cut");
    if (cutStageEntries())
        return;
    Project* project = openProject();
    Canvas* canvas = shownCanvas();
    CanvasToolsSettings* tools = toolSettings();
    if (!project || !canvas)
        return;
    if (!textSelected(*canvas)) {
        cutLayers(*canvas);
        return;
    }
    const std::string panelUuid = workspace()->panel()->uuid();
    std::shared_ptr<Layer> layer = editedTextLayer(*project, panelUuid, canvas->getCurrentLayer());
    LayerText* text = layer->layerText().get();
    if (!text)
        return;
    // A selection dragged backwards has its start behind its end, so the two are put in order
    // first. A stored start of 9 and end of 4 cut the five bytes 4 to 8.
    const int start = std::min(tools->textSelectionStart(), tools->textSelectionEnd());
    const int end = std::max(tools->textSelectionStart(), tools->textSelectionEnd());
    const std::string& all = text->text();
    // A range that is empty or reaches outside the string is refused before the clipboard is
    // touched, so what was copied earlier stays available.
    if (all.empty() || start < 0 || size_t(end) > all.size() || start == end)
        return;
    QGuiApplication::clipboard()->setText(QString::fromStdString(all.substr(size_t(start), size_t(end - start))));
    // The old cursor could lie beyond the shortened text, so it moves to where the cut began.
    // Setting both selection ends to -1 below makes textSelected() false again; otherwise the next
    // cut would use offsets of text that is gone.
    tools->setTextCursorPos(start);
    text->deleteText(start, end);
    tools->setTextSelectionStart(-1);
    tools->setTextSelectionEnd(-1);
    text->setNeedsRedraw(true);
    workspace()->updateGL();
}

void QWorkspaceEditMenu::cutLayers(Canvas& canvas) {
    QWorkspaceWidget* w = workspace();
    std::shared_ptr<Layer> current = canvas.getCurrentLayer();
    if (!w || !w->panel() || !current)
        return;
    const std::string panelUuid = w->panel()->uuid();
    std::deque<std::string> selected;
    canvas.currentSelectedtLayerUuids(selected, true, Canvas::SelectLayerChildrenModeSelected, true);
    if (selected.empty())
        return;
    // Chooses between three commands. Several selected layers, or a current group, are cut whole
    // by CutLayersCommand. A single ordinary layer loses only the masked area when a quick mask
    // with a non-empty box is active, and is cut whole when there is none.
    if (selected.size() > 1 || current->type() == LayerType::Group) {
        w->execAndAddUndoPoint(
            new CutLayersCommand(panelUuid, std::vector<std::string>(selected.begin(), selected.end())), "");
        return;
    }
    const std::shared_ptr<Layer> mask = canvas.getQuickMaskLayer();
    if (canvas.selectionMode() == CanvasSelectionMode::QuickMask && mask && !mask->boundingBox().isEmpty())
        w->execAndAddUndoPoint(new CutLayerMaskedAreaCommand(panelUuid, current->uuid(), mask), "");
    else
        w->execAndAddUndoPoint(new CutLayerCommand(panelUuid, current->uuid()), "");
}

void QWorkspaceEditMenu::setCopyMenuAction() {
    recordUsage(kEditMenuEvent, "Clipboard", "Copy");
    // The note of an earlier image copy is cleared before it is known what this copy will yield.
    // If it puts text, layers or stage entries on the clipboard, or nothing at all, paste in place
    // cannot pick up a stale offset and size. The note is made anew only after the image has been
    // set.
    g_customApplication->setClipboardLastCopyIsImage(false);
    g_customApplication->setClipboardImageOffset(QPoint(0, 0));
    g_customApplication->setClipboardExpectedImageDimensions(QSize(0, 0));
    if (copyStageEntries())
        return;
    Canvas* canvas = shownCanvas();
    if (!canvas)
        return;
    const std::shared_ptr<Layer> current = canvas->getCurrentLayer();
    if (textSelected(*canvas)) {
        // The stored text, not the one being edited.
        const CanvasToolsSettings* tools = toolSettings();
        const int start = std::min(tools->textSelectionStart(), tools->textSelectionEnd());
        const int end = std::max(tools->textSelectionStart(), tools->textSelectionEnd());
        const std::string& all = current->layerText()->text();
        if (!all.empty() && start >= 0 && size_t(end) <= all.size() && start < end)
            QGuiApplication::clipboard()->setText(
                QString::fromStdString(all.substr(size_t(start), size_t(end - start))));
        return;
    }
    std::deque<std::string> selected;
    canvas->currentSelectedtLayerUuids(selected, true, Canvas::SelectLayerChildrenModeSelected, true);
    // A single layer that is not a group is copied as pixels, which other programs can paste too.
    // A group or several layers are copied as a list of uuids that only this program understands.
    if (selected.size() <= 1 && current && current->type() != LayerType::Group) {
        SimpleImage image;
        G3D::Vector2 origin;
        const std::shared_ptr<Layer> mask = canvas->getQuickMaskLayer();
        // The origin comes from the same box as the pixels, because paste in place puts the
        // picture back at that point. With a mask whose box starts at (40, 25), the offset noted
        // is (40, 25), wherever the layer itself begins.
        if (canvas->selectionMode() == CanvasSelectionMode::QuickMask && mask) {
            current->copyToImageWithMask(&image, mask);
            origin = mask->boundingBox().x0y0();
        } else {
            current->copyToImage(&image);
            origin = current->boundingBox().x0y0();
        }
        // QImage reads height rows of width * 4 bytes straight from this buffer, so a shorter one
        // must be refused: 100 x 50 pixels need 20000 bytes. The product is formed in 64 bits so
        // that large sizes do not wrap round and pass the test.
        if (!image.data || image.width <= 0 || image.height <= 0 ||
            image.size < G3D::uint64(image.width) * G3D::uint64(image.height) * 4)
            return;
        // The clipboard keeps its own copy of the pixels.
        const QImage pixels = QImage(image.data, image.width, image.height, image.width * 4, QImage::Format_RGBA8888).copy();
        QGuiApplication::clipboard()->setImage(pixels);
        g_customApplication->setClipboardLastCopyIsImage(true);
        g_customApplication->setClipboardImageOffset(QPoint(int(origin.x), int(origin.y)));
        g_customApplication->setClipboardExpectedImageDimensions(pixels.size());
        return;
    }
    // Bottom to top through the flat list, each selected layer once.
    const std::string panelUuid = workspace()->panel()->uuid();
    const SelectedLayerMap& selection = canvas->currentSelectedtLayerUuids();
    const LayerList& layers = canvas->getLayers();
    std::vector<LayersDragPayload::Entry> entries;
    for (auto it = layers.rbegin(); it != layers.rend(); ++it) {
        // The flag stored with the uuid travels along in the entry, and pasteLayers takes only
        // entries that are marked as selected.
        const auto found = selection.find((*it)->uuid());
        if (found != selection.end())
            entries.push_back({panelUuid, (*it)->uuid(), found->second});
    }
    // Only uuids go on the clipboard. The paste looks the layers up in the project and duplicates
    // them as they are at that time, not as they were when copied.
    auto* data = new QMimeData;
    data->setData(QString::fromLatin1(kLayersMime), LayersDragPayload::write(entries));
    markOwnData(*data);
    QGuiApplication::clipboard()->setMimeData(data);
}

void QWorkspaceEditMenu::setPasteMenuAction() {
    recordUsage(kEditMenuEvent, "Clipboard", "Paste");
    if (pasteStageEntries())
        return;
    QWorkspaceWidget* w = workspace();
    const QMimeData* data = clipboardData();
    if (!shownCanvas() || !data)
        return;
    // The workspace and its panel need no test of their own here, because shownCanvas() is null
    // without either. The paste helpers take a list of panels, and the plain paste gives them just
    // the current one.
    const std::vector<std::string> targets = {w->panel()->uuid()};
    if (hasOwnFormat(data, kLayersMime))
        pasteLayers(targets);
    // From here on the formats are alternatives and the first that fits is used, so a clipboard
    // offering both a picture and text gives the picture. Copied files come before text, except
    // while text is being edited, when their paths are typed in instead.
    if (hasOwnFormat(data, kLayersDataMime))
        pasteLayersData(targets);
    else if (hasPicture(data))
        pasteImage(targets);
    else if (hasLocalFiles(data) && !editingText(toolSettings()))
        pasteFiles(targets);
    else if (data->hasText())
        pasteText(targets);
}

void QWorkspaceEditMenu::setPasteInPlaceMenuAction() {
    recordUsage(kEditMenuEvent, "Clipboard", "PasteInPlace");
    QWorkspaceWidget* w = workspace();
    const QMimeData* data = clipboardData();
    if (!w || !w->panel() || !data)
        return;
    const std::vector<std::string> targets = {w->panel()->uuid()};
    if (hasOwnFormat(data, kLayersMime))
        pasteLayers(targets);
    if (hasOwnFormat(data, kLayersDataMime))
        pasteLayersData(targets);
    else if (data->hasImage())
        pasteImageInPlace(targets);
}

void QWorkspaceEditMenu::setPasteToSelectedPanelsMenuAction() {
    recordUsage(kEditMenuEvent, "Clipboard", "PasteSpecialPanels");
    QWorkspaceWidget* w = workspace();
    Project* project = openProject();
    const QMimeData* data = clipboardData();
    // In stage mode the dialog takes over: it is run first and its choices are applied only when
    // it is accepted. This branch comes before the test for clipboard data, so the dialog opens
    // even when there is none.
    if (w && project && w->viewportMode() == ViewportModeStage && w->panel()) {
        QStageObjectPasteAttributesDialog dialog(nullptr);
        dialog.setWindowTitle(g_customApplication->appName() + ": Paste Attribute/Transform to Object");
        dialog.setWindowFlags(Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
        dialog.setStyle(QApplication::style());
        dialog.setStyleSheet(QString());
        if (runDialog(dialog) == QDialog::Accepted)
            dialog.applyAttributes(w);
        return;
    }
    if (!w || w->viewportMode() != ViewportModeCanvas || !project || !data)
        return;
    std::vector<std::shared_ptr<Panel>> panels;
    project->selectedPanels(panels);
    std::vector<std::string> targets;
    for (const std::shared_ptr<Panel>& panel : panels)
        targets.push_back(panel->uuid());
    if (hasOwnFormat(data, kLayersMime))
        pasteLayers(targets);
    if (hasOwnFormat(data, kLayersDataMime)) {
        pasteLayersData(targets);
    } else if (hasPicture(data)) {
        // Uses the same test as the menu's In Place entry. An image that is still this program's
        // last copy goes back to its noted position on each selected panel; any other picture is
        // centred by pasteImage.
        const bool inPlace = g_customApplication->clipboardLastCopyIsImage() &&
                             QGuiApplication::clipboard()->ownsClipboard() &&
                             qvariant_cast<QImage>(data->imageData()).size() ==
                                 g_customApplication->clipboardExpectedImageDimensions();
        if (inPlace)
            pasteImageInPlace(targets);
        else
            pasteImage(targets);
    }
}

void QWorkspaceEditMenu::setFindReplacePanelsNameMenuAction() {
    recordUsage(kEditMenuEvent, "Special", "FindReplacePanelsName");
    if (!g_customApplication)
        return;
    // The window belongs to the application and is used again each time. It is shown and not run
    // through runDialog(), so this slot has no result to wait for.
    if (QFindReplacePanelsNameDialog* window = g_customApplication->findReplacePanelsNameDialog()) {
        window->raise();
        window->show();
    }
}

// Has the panel manager load the panel at urgent priority before asking for its canvas, so that
// panels not yet loaded can take a paste as well. An unknown uuid or no open project gives null.
// pasteImageInPlace and pasteLayers ignore the result and call this for the load alone.
Canvas* QWorkspaceEditMenu::targetCanvas(const std::string& uuid) {
    Project* project = openProject();
    ProjectPanelManager* manager = g_customApplication->projectPanelManager();
    if (!project)
        return nullptr;
    std::shared_ptr<Panel> panel = project->panel(uuid);
    if (!panel)
        return nullptr;
    if (manager) {
        std::string errors;
        manager->loadPanel(uuid, true, false, PanelLoadPriorityUrgent, errors);
    }
    return panel->canvas(true);
}

// Takes the commands over: each is either handed to the workspace or deleted, and the list is left
// empty, so a caller must not use the pointers afterwards. A single command runs as it is and
// keeps its own label. Several are wrapped in one CompoundCommand, so a paste to five panels is
// taken back by one undo.
void QWorkspaceEditMenu::runJoined(std::vector<Command*>& commands, const std::string& joinedLabel) {
    QWorkspaceWidget* w = workspace();
    if (commands.empty() || !w) {
        for (Command* command : commands)
            delete command;
        commands.clear();
        return;
    }
    if (commands.size() == 1) {
        w->execAndAddUndoPoint(commands.front(), "");
    } else {
        std::deque<Command*> children(commands.begin(), commands.end());
        w->execAndAddUndoPoint(new CompoundCommand(children, joinedLabel, true), "");
    }
    commands.clear();
}

void QWorkspaceEditMenu::pasteImage(const std::vector<std::string>& targets) {
    QWorkspaceWidget* w = workspace();
    if (!openProject() || !w)
        return;
    std::string why;
    const std::shared_ptr<SimpleImage> image = clipboardImage(why);
    // No image with an empty reason means there was nothing to paste or the read was cancelled,
    // and this ends silently. Otherwise the reason is a text meant for the user.
    if (!image) {
        if (!why.empty())
            w->showMsgBox(WorkspaceMsgBoxCritical, tr("Error").toStdString(), why);
        return;
    }
    const ApplicationPreferences* prefs = g_customApplication->preferences();
    const int limit = prefs && prefs->canvas() ? prefs->canvas()->maxLayers() : CanvasPreferences::kMaxLayers;
    const CanvasBaseSettings* view =
        w->gl() ? &w->gl()->glWidgetCanvasGLSettings(g_customApplication->currentWorkspaceUI()) : nullptr;
    std::vector<Command*> commands;
    for (const std::string& uuid : targets) {
        Canvas* canvas = targetCanvas(uuid);
        // A target that gives no canvas ends the loop, and the pastes already prepared for the
        // panels before it still run. The layer limit below behaves differently and drops them
        // all.
        if (!canvas) {
            runJoined(commands, std::string());
            return;
        }
        // The commands are prepared for all targets before any of them runs. A full panel met as
        // the third target therefore leaves the first two unchanged as well, and their prepared
        // commands have no other owner yet, so they are deleted here.
        if (canvas->layerCount() + 1 >= limit) {
            w->showMsgBox(WorkspaceMsgBoxCritical, tr("Error").toStdString(),
                          (tr("Panel Maximum Total Layers ") + QString::number(limit) + QStringLiteral("."))
                              .toStdString());
            for (Command* command : commands)
                delete command;
            return;
        }
        // The view's centre on this canvas; the canvas centre without views.
        G3D::Vector2 centre(float(canvas->width() / 2), float(canvas->height() / 2));
        if (view) {
            centre = G3D::Vector2(float(view->width() / 2), float(view->height() / 2));
            view->viewportSpaceToCanvasSpace(unsigned(canvas->width()), unsigned(canvas->height()), centre);
        }
        // Half of the picture's size is taken off the centre to get its position: a 200 x 100
        // picture centred on (500, 400) goes to (400, 350). A picture larger than the space around
        // the centre gets a negative position, such as -100 for a width of 1200 centred on 500.
        const int x = int(centre.x - float(image->width) * 0.5f);
        const int y = int(centre.y - float(image->height) * 0.5f);
        commands.push_back(new PasteImageAsLayerCommand(uuid, image, x, y));
    }
    runJoined(commands, "Paste Image to Panels");
}

void QWorkspaceEditMenu::pasteFiles(const std::vector<std::string>& targets) {
    QWorkspaceWidget* w = workspace();
    if (!openProject() || !w || targets.empty())
        return;
    QStringList refused;
    const std::vector<std::string> files = QCanvasGLWidget::importableImageFiles(clipboardData(), refused);
    // Refused files are reported before the import starts, and they do not hold back the others:
    // the paste goes on with whatever can be imported. Only the first target panel receives the
    // files.
    QCanvasGLWidget::reportRefusedFiles(w, refused);
    if (files.empty())
        return;
    Canvas* canvas = targetCanvas(targets.front());
    if (!canvas)
        return;
    const ApplicationPreferences* prefs = g_customApplication->preferences();
    const int limit = prefs && prefs->canvas() ? prefs->canvas()->maxLayers() : CanvasPreferences::kMaxLayers;
    // The layers of all files are counted together, so the import happens entirely or not at all.
    // With a limit of 100 and 98 layers present, files adding two layers pass, while files adding
    // three are refused as a whole.
    if (canvas->layerCount() + QCanvasGLWidget::dropLayerCount({}, files) > limit) {
        w->showMsgBox(WorkspaceMsgBoxCritical, tr("Error").toStdString(),
                      (tr("Panel Maximum Total Layers ") + QString::number(limit) + QStringLiteral(".")).toStdString());
        return;
    }
    std::deque<std::shared_ptr<Command>> commands;
    // A file for which no import command can be made is left out and the rest go ahead. Two or
    // more commands become one compound step, so a single undo removes everything that was pasted.
    for (const std::string& file : files)
        if (auto command = QCanvasGLWidget::imageFileImportCommand(targets.front(), file))
            commands.push_back(command);
    if (commands.size() == 1)
        w->execAndAddUndoPoint(commands.front(), "");
    else if (!commands.empty())
        w->execAndAddUndoPoint(std::make_shared<CompoundCommand>(commands, "Import Image Assets", true), "");
}

void QWorkspaceEditMenu::pasteImageInPlace(const std::vector<std::string>& targets) {
    QWorkspaceWidget* w = workspace();
    const QMimeData* data = clipboardData();
    // The conditions are tested again here, since the entry stays enabled while the menu is closed
    // and its shortcut can arrive at any time.
    if (!w || w->viewportMode() != ViewportModeCanvas || !data || !data->hasImage() ||
        !g_customApplication->clipboardLastCopyIsImage())
        return;
    std::string why;
    const std::shared_ptr<SimpleImage> image = clipboardImage(why);
    if (!image) {
        if (!why.empty())
            w->showMsgBox(WorkspaceMsgBoxCritical, tr("Error").toStdString(), why);
        return;
    }
    // The noted offset belongs to one particular image. If 200 x 100 was noted and the clipboard
    // now holds 64 x 64, the picture is not the one that was copied from the canvas, and the
    // offset would put it in a place that means nothing for it.
    if (QSize(image->width, image->height) != g_customApplication->clipboardExpectedImageDimensions())
        return;
    const QPoint offset = g_customApplication->clipboardImageOffset();
    std::vector<Command*> commands;
    for (const std::string& uuid : targets) {
        targetCanvas(uuid);
        commands.push_back(new PasteImageAsLayerCommand(uuid, image, offset.x(), offset.y()));
    }
    runJoined(commands, "Paste Image to Panels");
}

void QWorkspaceEditMenu::pasteLayers(const std::vector<std::string>& targets) {
    const QMimeData* data = clipboardData();
    if (!data || !hasOwnFormat(data, kLayersMime))
        return;
    std::vector<LayersDragPayload::Entry> entries;
    if (!LayersDragPayload::read(data->data(QString::fromLatin1(kLayersMime)), entries) || entries.empty())
        return;
    // The list names a panel and its layers by uuid, and may come from
    // another copy of the program: only what this project holds is taken,
    // and a list naming nothing of it pastes nothing. A canvas not held here
    // is not loaded for the check: the duplicate loads it and skips a layer
    // it does not hold.
    const std::string source = entries.front().panelUuid;
    Project* project = openProject();
    const std::shared_ptr<Panel> sourcePanel = project ? project->panel(source) : nullptr;
    if (!sourcePanel)
        return;
    const Canvas* sourceCanvas = sourcePanel->canvas();
    // The duplicate command takes one source panel, so the panel of the first entry decides and
    // entries naming another are dropped.
    std::vector<std::string> layers;
    for (const LayersDragPayload::Entry& entry : entries)
        if (entry.panelUuid == source && entry.selected && (!sourceCanvas || sourceCanvas->hasLayer(entry.layerUuid)))
            layers.push_back(entry.layerUuid);
    if (layers.empty())
        return;
    std::vector<Command*> commands;
    // Each target gets its own duplicate command. The source panel may be among the targets, in
    // which case its layers are duplicated within it.
    for (const std::string& uuid : targets) {
        targetCanvas(uuid);
        commands.push_back(new DuplicateLayerCommand(layers, source, uuid));
    }
    runJoined(commands, "Paste Layers to Panels");
}

void QWorkspaceEditMenu::pasteLayersData(const std::vector<std::string>&) {
    const QMimeData* data = clipboardData();
    Project* project = openProject();
    QWorkspaceWidget* w = workspace();
    if (!data || !hasOwnFormat(data, kLayersDataMime) || !project || !w)
        return;
    // Unlike the uuid list of pasteLayers, this format holds the layers themselves, so nothing has
    // to be found in the open project. Data that does not read, or holds no layer, pastes nothing.
    std::vector<std::shared_ptr<Layer>> layers;
    if (!readLayersData(data->data(QString::fromLatin1(kLayersDataMime)), layers) || layers.empty())
        return;
    // Always into the current panel, whatever the targets.
    std::shared_ptr<Panel> panel = project->currentPanel();
    Canvas* canvas = panel ? panel->canvas(true) : nullptr;
    if (!canvas)
        return;
    const LayerList& flat = canvas->getLayers();
    // placePastedLayers works out the placement from the canvas's present layers and the current
    // one, and fills these two lists. The command then takes them together with the layers, so
    // they must be passed on unchanged and in the same order.
    std::vector<std::string> references;
    std::vector<bool> intoGroup;
    placePastedLayers(std::vector<std::shared_ptr<Layer>>(flat.begin(), flat.end()), layers,
                      canvas->getCurrentLayerUuid(), references, intoGroup);
    w->execAndAddUndoPoint(new AddLayersCommand(panel->uuid(), layers, references, intoGroup), "");
}

void QWorkspaceEditMenu::pasteText(const std::vector<std::string>& targets) {
    Project* project = openProject();
    CanvasToolsSettings* tools = toolSettings();
    if (!project || !tools)
        return;
    const std::string text = QGuiApplication::clipboard()->text().toStdString();
    if (text.empty())
        return;
    // The cursor and selection belong to the text tool and not to a panel, so they are applied to
    // each target's current text layer in turn. A target whose current layer is not visible,
    // editable text is skipped, while one without a canvas ends the paste.
    for (const std::string& uuid : targets) {
        Canvas* canvas = targetCanvas(uuid);
        if (!canvas)
            return;
        const std::shared_ptr<Layer> current = canvas->getCurrentLayer();
        if (!isEditableText(current) || !current->worldEditable() ||
            (tools->textCursorPos() == -1 && tools->textSelectionEnd() == -1))
            continue;
        std::shared_ptr<Layer> edited = editedTextLayer(*project, uuid, current);
        LayerText* layerText = edited->layerText().get();
        if (!layerText || tools->textCursorPos() == -1)
            continue;
        const int size = int(layerText->text().size());
        // Pasted text replaces a selection. The ends are clamped because the tool's offsets may
        // not fit this layer's text: with 10 bytes of text, a selection from 4 to 25 removes 4 to
        // 10. The cursor is set to the start first, since the insertion below happens there.
        if (tools->textSelectionStart() != -1 && tools->textSelectionEnd() != -1) {
            const int start = std::clamp(std::min(tools->textSelectionStart(), tools->textSelectionEnd()), 0, size);
            const int end = std::clamp(std::max(tools->textSelectionStart(), tools->textSelectionEnd()), 0, size);
            tools->setTextCursorPos(start);
            layerText->deleteText(start, end);
            tools->setTextSelectionStart(-1);
            tools->setTextSelectionEnd(-1);
        }
        // The size is read again because the deletion above may have shortened the text; the
        // earlier value could let the cursor point past its end.
        const int cursor = std::clamp(tools->textCursorPos(), 0, int(layerText->text().size()));
        // The style run at the cursor and the number of sheets are taken before the insertion, so
        // they describe the text as it was and not the pasted part.
        const int run = layerText->characterStyleAtLocation(cursor);
        const int sheets = int(layerText->characterStyleSheets().size());
        layerText->insertText(text, cursor);
        // The length is counted in UTF-8 bytes, not characters: pasting one "é" at position 3
        // gives 5.
        const int after = cursor + int(text.size());
        // When the run at the cursor already has the tool's current style nothing is added.
        // Otherwise the range from cursor to after gets a style of its own, holding a copy of the
        // tool's sheet, so later changes to the tool do not restyle text already pasted.
        const auto sheet = tools->textCurrentCharacterStyleSheet();
        if (sheet && run >= 0 && run < sheets && layerText->characterStyleSheets()[size_t(run)] &&
            !(*layerText->characterStyleSheets()[size_t(run)] == *sheet)) {
            const int inserted = layerText->characterStyleGetOrCreateAtSelection(cursor, after);
            if (inserted >= 0)
                layerText->setCharacterStyleSheet(inserted,
                                                  std::make_shared<LayerTextTypes::CharacterStyleSheet>(*sheet));
        }
        tools->setTextCursorPos(after);
        layerText->setNeedsRedraw(true);
        if (workspace())
            workspace()->updateGL();
    }
}

void QWorkspaceEditMenu::setPreferencesAction() {
    recordUsage(kEditMenuEvent, "Special", "Preferences");
    ApplicationPreferences* preferences = g_customApplication ? g_customApplication->preferences() : nullptr;
    if (!preferences)
        return;
    QPreferencesDialog dialog(nullptr);
    dialog.setWindowTitle(g_customApplication->appName() + tr(": Preferences"));
    dialog.setWindowFlags(Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    dialog.setStyle(QApplication::style());
    dialog.setStyleSheet(QString());
    if (runDialog(dialog) != QDialog::Accepted)
        return;
    // The results are written only after the dialog was accepted, and before everything below: the
    // auto-save timer, the saving of the preferences and the two interface updates all have to see
    // the new values. The timer is started only when a project is open.
    dialog.setResults(*preferences);
    if (workspace() && g_customApplication->project())
        workspace()->startAutoSaveTimer();
    preferences->save();
    g_customApplication->updateUI_projectChanged();
    g_customApplication->updateUI_toolsChanged();
}
