/*
 * Pastes the stage attributes held on the clipboard onto one object, chosen by label, in each
 * selected panel. The constructor collects the panels and offers the labels they have in common.
 * After the dialog is accepted, applyAttributes builds one command per panel that has the object,
 * runs them as one compound command, and then refreshes the panels' images in a second pass. Both
 * passes share m_selectedPanels and replace its entries with the freshly loaded panels. Messages
 * about panels without the object are gathered on the way and shown together at the end.
 */
#include "UI/Dialogs/QStageObjectPasteAttributesDialog.h"
#include "ui_QStageObjectPasteAttributesDialog.h"

#include "App/App/Application.h"
#include "App/App/ProjectPanelManager.h"
#include "Commands-Qt/Stage/PasteStageEntryAttributesCommand.h"
#include "Commands/Command.h"
#include "Core/Canvas.h"
#include "Core/Layer.h"
#include "Core/Panel.h"
#include "Core/StageEntry.h"
#include "UI/Dialogs/DialogPictures.h"
#include "UI/Dialogs/QProgressBarThread.h"
#include "UI/Dialogs/StageObjectPanels.h"
#include "UI/QCustomApplication.h"
#include "UI/Workspaces/QWorkspaceEditMenu_helpers.h"
#include "UI/Workspaces/QWorkspaceWidget.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace {
constexpr const char* kPasteAttributesErrorsHeading = "The following issues occurred during Paste Objects Attributes:";
} // namespace

QStageObjectPasteAttributesDialog::QStageObjectPasteAttributesDialog(QWidget* parent)
    : QDialog(parent), m_ui(std::make_unique<Ui_StageObjectPasteAttributesDialog>()) {
    Ui_StageObjectPasteAttributesDialog& ui = *m_ui;
    ui.setupUi(this);
    DialogPictures::setHeaderPicture(ui.label_2, QCustomApplication::devicePixelRatio(this));
    connect(ui.buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(ui.buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);

    // Without an application both arguments are null.
    Application* application = Application::current();
    m_selectedPanels = StageObjectPanels::selectedPanels(application ? application->project() : nullptr,
                                                         application ? application->projectPanelManager() : nullptr,
                                                         false);
    // The panels must be collected before this, since the list offers only labels found in all of
    // them. The returned index becomes the first choice.
    ui.objectComboBox->setCurrentIndex(StageObjectPanels::fillObjectLists(
        StageObjectPanels::commonLabelPaths(m_selectedPanels), {ui.objectComboBox}));
}

QStageObjectPasteAttributesDialog::~QStageObjectPasteAttributesDialog() = default;

void QStageObjectPasteAttributesDialog::applyAttributes(QWorkspaceWidget* workspace) {
    if (!workspace)
        return;
    // The object is carried from panel to panel by its label; the uuid each command needs is
    // looked up in the panel's own stage.
    const std::string label = m_ui->objectComboBox->currentText().toStdString();
    Application* application = Application::current();
    ProjectPanelManager* manager = application ? application->projectPanelManager() : nullptr;
    // The clipboard may offer no data at all, so the pointer is tested before it is used below.
    const QMimeData* data = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
    const QString format = QString::fromLatin1(EditMenuClipboard::kStageAttributesMime);
    std::string errors;
    // Our record is taken only from what this process put on the clipboard.
    if (workspace->viewportMode() == ViewportModeStage && data && EditMenuClipboard::isOwnData(data) &&
        data->hasFormat(format)) {
        // record points into this array and is valid only while bytes lives, that is, to the end
        // of this block. The commands are built and run inside it.
        const QByteArray bytes = data->data(format);
        const auto* record = reinterpret_cast<const unsigned char*>(bytes.constData());
        std::deque<Command*> commands;
        // Taken by reference on purpose: a panel that loads replaces the old pointer in
        // m_selectedPanels, so the second pass works on the same object. If loading gives nothing,
        // the panel already held is used.
        for (std::shared_ptr<Panel>& panel : m_selectedPanels) {
            if (!panel)
                continue;
            std::string loadErrors;
            if (manager)
                if (std::shared_ptr<Panel> loaded = manager->loadPanel(panel->uuid(), false, true, loadErrors))
                    panel = loaded;
            const std::shared_ptr<StageEntry> entry = StageObjectPanels::findObject(panel->stage(), label);
            if (!entry) {
                errors += StageObjectPanels::notFoundLine(label, panel->name());
                // A missing object costs only this panel its paste; the others go on. With 5
                // panels and the object gone from one, the compound gets 4 commands and the box
                // one line.
                continue;
            }
            commands.push_back(
                new PasteStageEntryAttributesCommand(panel->uuid(), entry->uuid(), record, size_t(bytes.size())));
        }
        // Without this test a paste that matched nothing would still add an undo step with no
        // effect.
        if (!commands.empty())
            workspace->execAndAddUndoPoint(new CompoundCommand(commands, "Paste Objects Attributes", false), "");
    }
    // A separate pass after the commands have been handed over, so that the images are made from
    // the pasted attributes and not from the old ones.
    for (std::shared_ptr<Panel>& panel : m_selectedPanels) {
        if (!panel)
            continue;
        std::string loadErrors;
        if (manager)
            if (std::shared_ptr<Panel> loaded = manager->loadPanel(panel->uuid(), true, false, loadErrors))
                panel = loaded;
        panel->setChangedSinceSave(true);
        Canvas* canvas = panel->canvas();
        // Stays null when the panel has no canvas, and then the layer preview below is left out.
        std::shared_ptr<Layer> layer = canvas ? canvas->getStageLayer() : nullptr;
        // The direct forms: the request slots would give back a permit of
        // the workspace's semaphore that no job took.
        workspace->generatePanelStageLayer(panel);
        workspace->generatePanelPreview(panel, false);
        if (layer)
            workspace->generateLayerPreview(layer);
    }
    if (!errors.empty()) {
        // Splits the collected lines into the short text, the details and the informative text
        // that the message box takes separately.
        const QProgressBarThread::ErrorSummary summary =
            QProgressBarThread::summariseErrors(kPasteAttributesErrorsHeading, errors);
        const QString app = g_customApplication ? g_customApplication->appName() : QStringLiteral("Quarvel");
        workspace->showMsgBox(WorkspaceMsgBoxWarning, (app + QStringLiteral(": Error")).toStdString(), summary.text,
                              summary.detailedText, summary.informativeText);
    }
}
