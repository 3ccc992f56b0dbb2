/*
 * Lists the asset references of the models in the flagged panels and lets the user point them at
 * another library or path. Gathering groups the models by library and file name, the list shows a
 * row per group, and the row slots edit the group alone, finding it by the key in the widget's
 * object name. The models keep their old reference until applyChanges() compares them with their
 * groups, asks, rewrites those that differ and runs a job for the panels. Key and foundLibrary
 * keep the values as gathered, so a row can still be found after edits.
 */
#include "UI/Dialogs/QAssetReferenceManagerDialog.h"

#include "App/App/Application.h"
#include "App/App/ProjectPanelManager.h"
#include "Base/FileSystem.h"
#include "Base/Scene.h"
#include "Core/AssetsDirectory.h"
#include "Core/Log.h"
#include "Core/Panel.h"
#include "Core/Project.h"
#include "Core/Stage.h"
#include "Core/StageEntryModel.h"
#include "UI/CurrentApplication.h"
#include "UI/Dialogs/QProgressBarDialog.h"
#include "UI/QCustomApplication.h"
#include "UI/QtUtils.h"
#include "UI/Workspaces/QUpdateReferencesProgressBarThread.h"
#include "UI/Workspaces/QWorkspaceWidget.h"
#include "UI/Workspaces/WorkspaceGL.h"
#include "ui_QAssetReferenceManagerDialog.h"

#include <QComboBox>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <set>
#include <unordered_set>

namespace {

// Combo box rows: Absolute Path, separator, Primitive, Local, separator, then
// the external libraries.
constexpr int kPrimitiveRow = 2;
constexpr int kLocalRow = 3;
// buildList() must add its combo box items in this order, because setChangeAssetLibaryAction()
// selects them by row number.
constexpr int kFirstExternalRow = 5;

} // namespace

QAssetReferenceManagerDialog::QAssetReferenceManagerDialog(QWidget* parent,
                                                           const std::map<std::string, bool>& panelUuids)
    : QDialog(parent), m_ui(std::make_unique<Ui_AssetReferenceManagerDialog>()), m_panelUuids(panelUuids)
{
    m_ui->setupUi(this);
    m_ui->regenStageLayersCheckBox->setChecked(true);
    m_ui->savePanelsCheckBox->setChecked(true);
    // The slot that locks this box is connected further down, too late for the setChecked() above,
    // so the locked state is set by hand.
    m_ui->savePanelsCheckBox->setEnabled(false);
    updateUI();
    connect(m_ui->regenStageLayersCheckBox, &QCheckBox::toggled, this,
            &QAssetReferenceManagerDialog::setRegenStageLayersCheckBox);
    connect(m_ui->buttonBox, &QDialogButtonBox::helpRequested, this, &QAssetReferenceManagerDialog::setHelpRequested);
}

QAssetReferenceManagerDialog::~QAssetReferenceManagerDialog() = default;

// Gathers first, because the rows are built from m_references. Edits not yet applied are lost,
// since gathering starts from the models again.
void QAssetReferenceManagerDialog::updateUI()
{
    gatherReferences();
    buildList();
}

void QAssetReferenceManagerDialog::gatherReferences()
{
    m_references.clear();
    Project* project = openProject();
    ProjectPanelManager* manager = g_customApplication ? g_customApplication->projectPanelManager() : nullptr;
    if (!project || !manager)
        return;
    for (const std::shared_ptr<Panel>& panel : project->panels()) {
        if (!panel)
            continue;
        // A panel must be in the map and have the value true; one listed with false is passed over
        // like one not listed.
        const auto flagged = m_panelUuids.find(panel->uuid());
        if (flagged == m_panelUuids.end() || !flagged->second)
            continue;
        std::string errors;
        manager->loadPanel(panel->uuid(), false, true, errors);
        Stage* stage = panel->stage(true);
        if (!stage)
            continue;
        for (const auto& [uuid, entry] : stage->stageEntries()) {
            if (!entry || entry->type() != StageEntryTypeModel)
                continue;
            auto model = std::dynamic_pointer_cast<StageEntryModel>(entry);
            if (!model)
                continue;
            // Library and file name are joined directly: "local" and "/props/chair.obj" give
            // "local/props/chair.obj". Models with the same pair share a group and so a row; an
            // absolute path has an empty library, and its key is the path alone.
            const std::string key = model->referenceLibrary + model->referenceFilename;
            std::unique_ptr<AssetReferences>& reference = m_references[key];
            if (!reference) {
                reference = std::make_unique<AssetReferences>();
                // The found values stay as they are, while library and filePath take the user's
                // edits.
                reference->library = reference->foundLibrary = model->referenceLibrary;
                reference->filePath = reference->foundFilePath = model->referenceFilename;
            }
            // Both lists grow together, so models[i] lies in panels[i], and a panel with two
            // models of this group is listed twice. applyChanges() relies on the pairing.
            reference->panels.push_back(panel);
            reference->models.push_back(model);
        }
    }
}

// Builds the bold title line of a library's rows with a menu that moves the whole group to another
// library. The header belongs to the parent, which deletes it when the list is rebuilt.
QWidget* QAssetReferenceManagerDialog::groupHeader(const std::string& library, QWidget* parent)
{
    const Project* project = openProject();
    QString name;
    if (library.empty())
        name = tr("Absolute Path");
    else if (library == "primitive")
        name = tr("'Primitive' - Asset Library");
    else if (library == "daz")
        name = tr("'DAZ' - Asset Library");
    else if (library == "local")
        name = tr("'Local' - Asset Library");
    else if (project) {
        // The remaining ids are looked up among the project's external libraries; one that matches
        // none leaves the title blank.
        for (const auto& external : project->externalAssetsFilePathsConst())
            if (external && external->uuid == library)
                name = QStringLiteral("'") + toQ(external->label) + QStringLiteral("' - Asset Library");
    }

    auto* header = new QWidget(parent);
    auto* layout = new QHBoxLayout(header);
    auto* label = new QLabel(name, header);
    label->setStyleSheet(QStringLiteral("font-weight: bold;"));
    layout->addWidget(label);
    auto* line = new QFrame(header);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    layout->addWidget(line);
    auto* button = new QToolButton(header);
    button->setFixedSize(30, 20);
    button->setIcon(QIcon(QStringLiteral(":/PaletteIcons/PaletteIconMoreDark")));
    button->setIconSize(QSize(18, 18));
    button->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(button);
    QMenu* change = menu->addMenu(tr("Change Asset Libraries"));
    // The action's object name carries both ends of the change, so a single slot serves all
    // entries: "local:primitive" moves the group found under "local" to "primitive", and "local:"
    // moves it to absolute paths.
    const QString group = toQ(library) + QStringLiteral(":");
    auto target = [&](const QString& text, const std::string& id) {
        QAction* action = change->addAction(text);
        action->setObjectName(group + toQ(id));
        connect(action, &QAction::triggered, this, &QAssetReferenceManagerDialog::setChangeAssetLibaryAction);
    };
    target(tr("Absolute Path"), std::string());
    change->addSeparator();
    target(tr("Primitive"), "primitive");
    target(tr("Local"), "local");
    change->addSeparator();
    if (project)
        for (const auto& external : project->externalAssetsFilePathsConst())
            if (external)
                target(toQ(external->label), external->uuid);
    button->setMenu(menu);
    layout->addWidget(button);
    return header;
}

void QAssetReferenceManagerDialog::buildList()
{
    QWidget* contents = m_ui->scrollAreaWidgetContents;
    // A widget that has a layout does not accept another, so the old one goes first. Deleting a
    // layout leaves its widgets alive, hence the loop that follows.
    delete contents->layout();
    // Direct children are enough, because a row takes its combo box and line edit with it. A
    // recursive search would also list those, and they would then be deleted twice.
    for (QWidget* child : contents->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        delete child;
    auto* layout = new QVBoxLayout(contents);
    if (m_references.empty()) {
        auto* label = new QLabel(tr("No Asset References Found."), contents);
        label->setAlignment(Qt::AlignHCenter);
        label->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 16px;"));
        layout->addWidget(label);
    }
    const Project* project = openProject();
    // Differs from the library ids, above all from the empty one, so a list that begins with
    // absolute paths still gets its header.
    std::string previous = "No References Used Yet!";
    for (auto& [key, reference] : m_references) {
        // A header is added where the library differs from the row above, so the references of a
        // library share one header when they follow each other.
        if (reference->library != previous) {
            layout->addWidget(groupHeader(reference->library, contents));
            previous = reference->library;
        }
        auto* row = new QWidget(contents);
        row->setObjectName(QStringLiteral("assetReferenceWidget"));
        row->setAttribute(Qt::WA_StyledBackground, true);
        auto* rowLayout = new QHBoxLayout(row);
        auto* combo = new QComboBox(row);
        // The prefix must be three characters long, as keyOfSender() cuts off that many; "qle"
        // below follows the same rule.
        combo->setObjectName(QStringLiteral("qcb") + toQ(key));
        combo->setFixedWidth(250);
        // The item data is the library id that setReferenceSourceComboBox() stores, empty for an
        // absolute path.
        combo->addItem(tr("Absolute Path"), QString());
        combo->insertSeparator(1);
        combo->addItem(tr("Primitive"), QStringLiteral("primitive"));
        combo->addItem(tr("Local"), QStringLiteral("local"));
        combo->insertSeparator(4);
        if (project)
            for (const auto& external : project->externalAssetsFilePathsConst())
                if (external)
                    combo->addItem(toQ(external->label), toQ(external->uuid));
        for (int index = 0; index < combo->count(); ++index) {
            // Qt marks a combo box separator by this text. It carries no library id and is no
            // candidate.
            if (combo->itemData(index, Qt::AccessibleDescriptionRole).toString() == QLatin1String("separator"))
                continue;
            if (combo->itemData(index).toString() == toQ(reference->library)) {
                combo->setCurrentIndex(index);
                break;
            }
        }
        // Connected after the current row is set, so filling the box does not run the slot as if
        // the user had chosen.
        connect(combo, &QComboBox::currentIndexChanged, this,
                &QAssetReferenceManagerDialog::setReferenceSourceComboBox);
        rowLayout->addWidget(combo);
        rowLayout->addWidget(new QLabel(QStringLiteral(":"), row));
        auto* edit = new QLineEdit(toQ(reference->filePath), row);
        edit->setObjectName(QStringLiteral("qle") + toQ(key));
        // textEdited reports the user's typing and not changes made by setText().
        connect(edit, &QLineEdit::textEdited, this, &QAssetReferenceManagerDialog::setReferencePathLineEdit);
        rowLayout->addWidget(edit);
        rowLayout->addWidget(new QLabel(QStringLiteral(" x ") + QString::number(reference->models.size()), row));
        layout->addWidget(row);
        // The widgets belong to the scroll area's contents. The group just points at them, for
        // updateColor() and the menu slot, until the list is built anew.
        reference->rowWidget = row;
        reference->libraryComboBox = combo;
        reference->filePathLineEdit = edit;
    }
    layout->addStretch();
    // Runs after the rows exist, because updateColor() skips a group without its row widget.
    for (const auto& [key, reference] : m_references)
        updateColor(key);
}

// Resolves the group's edited library and path to a full path and styles the row by whether that
// file exists. It asks the file system on each call, and so with each character typed into the
// path.
void QAssetReferenceManagerDialog::updateColor(const std::string& key)
{
    const auto found = m_references.find(key);
    if (found == m_references.end() || !found->second->rowWidget)
        return;
    const AssetReferences& reference = *found->second;
    std::string libraryPath;
    std::string fullPath;
    Application* application = Application::current();
    // Without an application the full path stays empty, and the row gets the style for a missing
    // file.
    if (application)
        application->getAssetFilePath(reference.library, reference.filePath, libraryPath, fullPath);
    const bool exists = !fullPath.empty() && G3D::FileSystem::exists(fullPath);
    reference.rowWidget->setStyleSheet(QLatin1String(exists ? kExistsStyle : kMissingStyle));
}

// Recovers the group's key from the object name: "qcblocal/props/chair.obj" gives
// "local/props/chair.obj". A null sender gives an empty key.
std::string QAssetReferenceManagerDialog::keyOfSender(const QObject* sender)
{
    return sender ? sender->objectName().mid(3).toStdString() : std::string();
}

// The new library is read from the item data, so the row number in the argument is not needed. The
// group keeps its key although its library changes.
void QAssetReferenceManagerDialog::setReferenceSourceComboBox(int)
{
    auto* combo = qobject_cast<QComboBox*>(sender());
    const std::string key = keyOfSender(combo);
    const auto found = m_references.find(key);
    if (found != m_references.end() && combo)
        found->second->library = combo->currentData().toString().toStdString();
    updateColor(key);
}

void QAssetReferenceManagerDialog::setReferencePathLineEdit(const QString& text)
{
    const std::string key = keyOfSender(sender());
    const auto found = m_references.find(key);
    // The group stays under the key it was gathered with, so the next keystroke finds it again by
    // the unchanged object name.
    if (found != m_references.end())
        found->second->filePath = text.toStdString();
    updateColor(key);
}

// Moves the references found under one library to another, as the triggered menu entry says. The
// part of its name before the first colon is the group and the rest the target; an empty target
// means absolute paths, row 0.
void QAssetReferenceManagerDialog::setChangeAssetLibaryAction()
{
    const QObject* action = sender();
    if (!action)
        return;
    const QString name = action->objectName();
    const qsizetype colon = name.indexOf(QLatin1Char(':'));
    const std::string group = (colon < 0 ? name : name.left(colon)).toStdString();
    const std::string target = colon < 0 ? std::string() : name.mid(colon + 1).toStdString();
    int row = 0;
    if (target == "primitive") {
        row = kPrimitiveRow;
    } else if (target == "local") {
        row = kLocalRow;
    } else if (!target.empty()) {
        // Stays -1 when the library is no longer in the project, and then nothing is changed.
        row = -1;
        if (const Project* project = openProject()) {
            const auto& externals = project->externalAssetsFilePathsConst();
            for (size_t index = 0; index < externals.size(); ++index)
                if (externals[index] && externals[index]->uuid == target)
                    row = kFirstExternalRow + int(index);
        }
        if (row < 0)
            return;
    }
    for (auto& [key, reference] : m_references) {
        // Compared with foundLibrary, the one the header was built for, so a row moved earlier
        // still follows the menu of the header it stands under.
        if (reference->foundLibrary != group || reference->library == target)
            continue;
        reference->library = target;
        if (reference->libraryComboBox) {
            // Otherwise setCurrentIndex() would run setReferenceSourceComboBox(), though library
            // and colour are already handled here. The earlier blocking state is put back
            // afterwards.
            const bool blocked = reference->libraryComboBox->blockSignals(true);
            reference->libraryComboBox->setCurrentIndex(row);
            reference->libraryComboBox->blockSignals(blocked);
        }
        updateColor(key);
    }
}

void QAssetReferenceManagerDialog::setRegenStageLayersCheckBox(bool checked)
{
    // Redrawn stage layers are always saved.
    if (checked)
        m_ui->savePanelsCheckBox->setChecked(true);
    // Unchecking the redraw box merely unlocks the save box, which stays checked until the user
    // clears it.
    m_ui->savePanelsCheckBox->setEnabled(!checked);
}

void QAssetReferenceManagerDialog::setHelpRequested()
{
    QDesktopServices::openUrl(QUrl(QLatin1String(QtUtils::documentationBaseAddress) +
                                   QStringLiteral("Asset_Reference_Manager")));
}

// Writes the edited references into the models, in three steps: collect the models that differ
// from their group, ask the user, then change them and let a job update the panels. A refusal
// returns before a model is touched.
void QAssetReferenceManagerDialog::applyChanges()
{
    Project* project = openProject();
    if (!project || !g_customApplication)
        return;
    // A set, so a panel with several changed models is counted and named once, while the list
    // below has an entry for each model: three models in one panel read "3 Objects in 1 Panels."
    std::unordered_set<std::shared_ptr<Panel>> changedPanels;
    std::vector<std::pair<std::shared_ptr<Panel>, std::pair<std::shared_ptr<StageEntryModel>, AssetReferences*>>>
        changed;
    for (auto& [key, reference] : m_references) {
        for (size_t index = 0; index < reference->models.size() && index < reference->panels.size(); ++index) {
            const std::shared_ptr<StageEntryModel>& model = reference->models[index];
            if (!model)
                continue;
            // The models still hold the old values, so an edit that was typed and taken back
            // counts as no change.
            if (model->referenceLibrary != reference->library || model->referenceFilename != reference->filePath) {
                changedPanels.insert(reference->panels[index]);
                // Holds a bare pointer to the group, so m_references must not be gathered again
                // before the loop over this list has ended.
                changed.push_back({reference->panels[index], {model, reference.get()}});
            }
        }
    }
    if (changedPanels.empty()) {
        QMessageBox box(QMessageBox::Information, tr("No Changes were made."), tr("No Changes were made."),
                        QMessageBox::Ok);
        g_customApplication->runMessageBox(box);
        return;
    }
    std::string names;
    for (const auto& panel : changedPanels)
        names += (panel ? panel->name() : std::string()) + "\n";
    QMessageBox confirm(QMessageBox::Warning, tr("Do you wish to continue?"),
                        tr("This operation is not undoable.\nThe following items will be changed:\n\n") +
                            tr("Do you wish to continue?"),
                        QMessageBox::Yes | QMessageBox::No);
    confirm.setDefaultButton(QMessageBox::Yes);
    confirm.setInformativeText(QString::number(changed.size()) + QStringLiteral(" Objects in ") +
                               QString::number(changedPanels.size()) + QStringLiteral(" Panels."));
    confirm.setDetailedText(QStringLiteral("Changed Panels:\n\n") + toQ(names));
    // Anything but the Yes button ends here.
    if (g_customApplication->runMessageBox(confirm) != confirm.button(QMessageBox::Yes))
        return;

    QWorkspaceWidget* workspace = g_customApplication->currentWorkSpaceWidget();
    {
        // The models' GL resources belong to the stage context.
        std::unique_ptr<WorkspaceGLContextScope> scope;
        // The scope object lives until the end of this block, and so is gone before the job
        // starts.
        if (workspace && workspace->gl())
            workspace->gl()->makeStageCurrent(scope);
        for (auto& [panel, pair] : changed) {
            auto& [model, reference] = pair;
            Stage* stage = panel ? panel->stage(true) : nullptr;
            // Done before the unload, while the model can still be asked for the entity that the
            // scene holds.
            if (stage && stage->scene() && model->entity())
                stage->scene()->remove(model->entity());
            // Runs before the new library and file name are set, so the model unloads under its
            // old reference.
            model->unloadReference(project, true);
            model->referenceLibrary = reference->library;
            model->referenceFilename = reference->filePath;
            if (panel) {
                panel->setChangedSinceSave(true);
                panel->setStagePreviewChanged(true);
            }
        }
    }
    // Without a workspace the models are changed and their panels marked, but no job runs.
    if (!workspace)
        return;

    QUpdateReferencesProgressBarThread job(workspace);
    job.regenerateStageLayers = m_ui->regenStageLayersCheckBox->isChecked();
    job.savePanels = m_ui->savePanelsCheckBox->isChecked();
    job.changedPanels = changedPanels;
    // With a blocking queued connection the emitting thread waits until the slot has run in the
    // workspace's thread. The signals must therefore come from a different thread; emitted from
    // the workspace's own they would deadlock. The same holds for the two connections below.
    connect(&job, &QUpdateReferencesProgressBarThread::generatePanelPreview, workspace,
            &QWorkspaceWidget::generatePanelPreviewSlot, Qt::BlockingQueuedConnection);
    connect(&job, &QUpdateReferencesProgressBarThread::generateLayerPreview, workspace,
            &QWorkspaceWidget::generateLayerPreviewSlot, Qt::BlockingQueuedConnection);
    connect(&job, &QUpdateReferencesProgressBarThread::generatePanelStageLayer, workspace,
            &QWorkspaceWidget::generatePanelStageLayerSlot, Qt::BlockingQueuedConnection);
    {
        QProgressBarDialog dialog(g_customApplication->currentWorkSpaceWindow(), &job, tr("Update References..."));
        // Runs an event loop in this thread, which lets the slots connected above be served while
        // the job waits for them.
        dialog.exec();
    }
    // The block above has already destroyed the progress dialog, so the issues are shown without
    // it.
    job.showErrorDialog(tr("The following issues occurred during Updating References:"));
    workspace->updateUI();
}
