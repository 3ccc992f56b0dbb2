/*
 * Runs the panel operations of a project with their user interface: creating, duplicating, saving,
 * removing, restoring, deleting and renaming. The operations that change the panel list first have
 * the workspace complete the current tool, then ask the user where needed, build commands and hand
 * them to the workspace to execute. The base class works out rename plans and writes panel files,
 * while this code adds the dialogs, preferences and commands around it. A rename plan is a pair of
 * parallel lists, uuids and new names, which is validated, confirmed and saved before a rename
 * command runs. Automatic renaming follows the preferences and makes room for numbers before an
 * insertion, or closes the gaps after a removal.
 */
#include "UI/QProjectPanelManager.h"

#include "App/App/FileAccessUtils.h"
#include "App/App/Preferences/ApplicationPreferences.h"
#include "Base/FileSystem.h"
#include "Commands-Qt/PanelSelectionCommands.h"
#include "Commands/Project/PanelCommands.h"
#include "Core/Log.h"
#include "Core/Panel.h"
#include "Core/Project.h"
#include "Core/ProjectSettings.h"
#include "UI/CurrentApplication.h"
#include "UI/Dialogs/QProgressBarDialog.h"
#include "UI/QCustomApplication.h"
#include "UI/QFilesProgressBarThread.h"
#include "UI/Workspaces/QWorkspaceWidget.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QSpacerItem>

#include <deque>
#include <map>
#include <set>

namespace {

// Null as long as there is no application object, so each caller tests the result before reading a
// setting.
const ApplicationPreferences* prefs()
{
    return g_customApplication ? g_customApplication->preferences() : nullptr;
}

// Without preferences the answer is false, and the planned names are then used as generated, with
// no prefix or suffix copied back.
bool keepPrefixSuffix()
{
    const ApplicationPreferences* p = prefs();
    return p && p->autoRenamingSettingsPrefixSuffix();
}

// The subject follows the name directly, so callers pass their own separator: ": Delete Panels"
// gives "Quarvel: Delete Panels" when no application is there to supply a name.
QString appTitle(const char* subject)
{
    return (g_customApplication ? g_customApplication->appName() : QStringLiteral("Quarvel")) + subject;
}

// The wide last row that keeps long panel lists readable.
void addWideSpacer(QMessageBox& box)
{
    // QMessageBox lays itself out in a grid and takes its width from the content, so a plain
    // resize has no lasting effect. A 1000 pixel wide spacer spanning the columns of a new last
    // row forces the width instead. If the layout is not a grid, the cast gives null and the box
    // keeps its normal size.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
        grid->addItem(new QSpacerItem(1000, 0, QSizePolicy::Minimum, QSizePolicy::Expanding), grid->rowCount(), 0, 1,
                      grid->columnCount());
}

void notifyProjectChanged()
{
    if (g_customApplication)
        g_customApplication->updateUI_projectChanged();
}

// Drops every planned rename of the listed uuids.
void dropFromPlan(std::vector<std::string>& uuids, std::vector<std::string>& names, const std::set<std::string>& drop)
{
    // Index i in both lists belongs to the same panel, so an entry is kept or dropped in both at
    // once. With uuids a, b, c, names 1, 2, 3 and b to drop, the result is a, c and 1, 3. Entries
    // beyond the shorter list are lost.
    std::vector<std::string> keptUuids;
    std::vector<std::string> keptNames;
    for (size_t i = 0; i < uuids.size() && i < names.size(); ++i) {
        if (drop.count(uuids[i]) == 0) {
            keptUuids.push_back(uuids[i]);
            keptNames.push_back(names[i]);
        }
    }
    uuids.swap(keptUuids);
    names.swap(keptNames);
}

} // namespace

QProjectPanelManager::QProjectPanelManager(QWorkspaceWidget* workspace, Project* project)
    : ProjectPanelManager(workspace, project), m_workspaceWidget(workspace)
{
    // A new panel's written file is taken in on the interface thread, where
    // its panel is then shown saved.
    std::weak_ptr<int> alive = m_alive;
    // The listener may be called away from the interface thread, so it does no work itself and
    // posts the rest to the application object. It holds the life token weakly: a strong copy
    // would keep the token from expiring when the manager goes.
    setPanelFileWrittenListener([this, alive]() {
        QMetaObject::invokeMethod(
            qApp,
            [this, alive]() {
                // The manager can be destroyed between the posting and the run of this call. The
                // token has then expired, and nothing may be reached through the captured pointer.
                if (alive.expired())
                    return;
                // The files are taken in before the interface is refreshed, otherwise the refresh
                // would still show the panel as unsaved.
                takeWrittenPanelFiles();
                if (g_customApplication)
                    g_customApplication->updateUI_panelChanged();
            },
            Qt::QueuedConnection);
    });
}

QProjectPanelManager::~QProjectPanelManager() = default;

// Automatic renaming applies when the general switch, the panels switch and the switch of the
// particular action are all on. The caller names the last one by a member function pointer, so a
// new kind of action needs no new method here. Missing preferences count as off.
bool QProjectPanelManager::autoRenaming(bool (ApplicationPreferences::*action)() const) const
{
    const ApplicationPreferences* p = prefs();
    return p && p->autoRenamingActive() && p->autoRenamingPanels() && (p->*action)();
}

// ---------------------------------------------------------------- new and duplicate

std::shared_ptr<Panel> QProjectPanelManager::newPanel(const std::shared_ptr<Panel>& anchor, PanelIncrement increment,
                                                      bool generatePreview, bool makeCurrent, bool saveAtOnce)
{
    // A null result means that nothing was created: there is no project or workspace, or the names
    // after the anchor could not be advanced.
    if (!project() || !m_workspaceWidget)
        return nullptr;
    m_workspaceWidget->completeTool(true);
    // A null anchor is passed on as an empty uuid, both to the gap query and to the command.
    const std::string anchorUuid = anchor ? anchor->uuid() : std::string();
    // A gap of 0 means that no number is free right after the anchor, so the following names have
    // to move up by one before the panel is made. A larger gap already has room, and -1 needs no
    // advance either.
    if (autoRenaming(&ApplicationPreferences::autoRenamingActionsNew) &&
        utils()->availableGapAfterPanel(anchorUuid, PanelIncrementPanel) == 0) {
        if (!advancePanelNames(anchorUuid, 1, PanelIncrementPanel, true, keepPrefixSuffix()))
            return nullptr;
    }
    // The command knows the uuid of its panel from construction. It is read here, before the
    // command is handed over, so that the selection command and the final lookup can name a panel
    // that does not exist yet.
    auto* create = new NewPanelCommand(anchorUuid, increment, generatePreview, saveAtOnce);
    const std::string uuid = create->panelUuid();
    // Creation stands first in the compound because the selection that may follow refers to the
    // new panel.
    std::deque<Command*> commands{create};
    if (makeCurrent)
        commands.push_back(new SetCurrentPanelCommand(uuid, true, true, true, false));
    // A new panel's file that could not be written before is said here.
    m_workspaceWidget->execAndReportChildren(std::make_shared<CompoundCommand>(commands, "New Panel", false), "");
    return project()->panel(uuid);
}

std::shared_ptr<Panel> QProjectPanelManager::duplicatePanel(const std::shared_ptr<Panel>& panel,
                                                            PanelIncrement increment, bool makeCurrent, bool,
                                                            const DuplicateExtension& extend)
{
    // A single panel goes through the list version, so the checks and the renaming are the same
    // for one panel and for many. The new uuid comes back in a list, and an empty list counts as a
    // failure.
    if (!panel)
        return nullptr;
    std::vector<std::string> newUuids;
    if (!duplicatePanels(newUuids, {panel->uuid()}, increment, makeCurrent, true, extend) || newUuids.empty())
        return nullptr;
    return project() ? project()->panel(newUuids.front()) : nullptr;
}

bool QProjectPanelManager::duplicatePanels(const std::vector<std::string>& uuids, PanelIncrement increment,
                                           bool makeCurrent, bool saveAtOnce)
{
    // For callers that don't need the uuids of the copies; the list is dropped on return.
    std::vector<std::string> newUuids;
    return duplicatePanels(newUuids, uuids, increment, makeCurrent, saveAtOnce);
}

bool QProjectPanelManager::duplicatePanels(std::vector<std::string>& newUuids, const std::vector<std::string>& uuids,
                                           PanelIncrement increment, bool makeCurrent, bool saveAtOnce,
                                           const DuplicateExtension& extend)
{
    // An empty request succeeds before the project is looked at, and leaves the caller's list of
    // new uuids as it was.
    if (uuids.empty())
        return true;
    if (!project() || !m_workspaceWidget)
        return false;
    m_workspaceWidget->completeTool(true);
    // Each panel must stand directly behind the one named before it. Positions 4, 5, 6 pass; 4, 6
    // fail because 6 is not 4 + 1, and 5, 4 fail too, so the list has to be in project order. A
    // single uuid has no pair to compare and skips the loop.
    for (size_t i = 1; i < uuids.size(); ++i) {
        const int before = project()->panelIdx(uuids[i - 1]);
        // The test for -1 is needed on its own: for an unknown panel followed by the project's
        // first one, the comparison alone would read 0 against -1 + 1 and accept the pair.
        if (before == -1 || project()->panelIdx(uuids[i]) != before + 1) {
            m_workspaceWidget->showMsgBox(WorkspaceMsgBoxCritical, "Duplicate Panels Error",
                                          "Multiple 'nonconsecutive' Panels can not be duplicated.");
            return false;
        }
    }
    if (autoRenaming(&ApplicationPreferences::autoRenamingActionsDuplication)) {
        // The room is measured behind the last panel of the run, since the copies need numbers
        // from there on.
        const int gap = utils()->availableGapAfterPanel(uuids.back(), PanelIncrementPanel);
        // Free numbers are used up first and the following names move by the shortfall alone:
        // three copies with a gap of 1 need an advance of 2, and with a gap of 3 or more nothing
        // moves. A gap of -1 is excluded below, as the subtraction would otherwise turn it into a
        // need of 4.
        const int need = int(uuids.size()) - gap;
        if (gap != -1 && need > 0 &&
            !advancePanelNames(uuids.back(), need, PanelIncrementPanel, true, keepPrefixSuffix()))
            return false;
    }
    // The copies carry the stage as it is shown now.
    std::shared_ptr<Panel> first = project()->panel(uuids.front());
    if (first == m_workspaceWidget->panel() && m_workspaceWidget->stageLayerStale(first))
        m_workspaceWidget->generatePanelStageLayer(first);

    auto* duplicate = new DuplicatePanelCommand(uuids, increment, saveAtOnce);
    // The uuids of the copies are fixed once the command is constructed, so the caller, the
    // selection and the extension can use them before anything has run.
    newUuids = duplicate->panelUuids();
    std::deque<Command*> commands{duplicate};
    if (makeCurrent && !newUuids.empty())
        commands.push_back(new SetCurrentPanelCommand(newUuids, newUuids.front(), true, true, true, false));
    // The extension may add to or rearrange the commands here, the last moment before the compound
    // takes them. What it adds runs with the duplication and shares its undo point.
    if (extend)
        extend(newUuids, commands);
    m_workspaceWidget->execAndAddUndoPoint(new CompoundCommand(commands, "Duplicate Panels", false), "");
    for (const std::string& uuid : newUuids) {
        if (std::shared_ptr<Panel> copy = project()->panel(uuid))
            recordPanelLoaded(copy);
    }
    notifyProjectChanged();
    return true;
}

// ---------------------------------------------------------------- saving

bool QProjectPanelManager::savePanel(const std::string& uuid, bool ask)
{
    // True tells the caller that it may go on, not that a file was written: a missing project, an
    // unknown panel, an unchanged panel and a discard all give true. False stands for a cancel or
    // a failed save.
    if (!g_customApplication || !g_customApplication->project() || !project() || !m_workspaceWidget)
        return true;
    std::shared_ptr<Panel> panel = project()->panel(uuid);
    if (!panel || !panel->changedSinceSave())
        return true;
    m_workspaceWidget->completeTool(true);
    if (ask) {
        QMessageBox box;
        box.setWindowTitle(appTitle(": Save changes"));
        box.setIcon(QMessageBox::Warning);
        box.setText(QObject::tr("The Panel has been modified."));
        box.setInformativeText(QObject::tr("Do you want to save changes?"));
        // The button pointers are kept because the answer comes back as the button that was
        // clicked, and it is compared with them below.
        QAbstractButton* save = box.addButton(QMessageBox::Save);
        QAbstractButton* discard = box.addButton(QMessageBox::Discard);
        box.addButton(QMessageBox::Cancel);
        box.setDefaultButton(QMessageBox::Save);
        QAbstractButton* clicked = m_workspaceWidget->runMessageBox(box);
        // Discarding writes nothing and leaves the panel marked as changed; the caller simply
        // carries on.
        if (clicked == discard)
            return true;
        // Whatever is neither Discard nor Save counts as a cancel, including a box closed without
        // a choice.
        if (clicked != save)
            return false;
    }
    // A project never written has no folder for the panel's file: the save
    // asks where the project goes, as Save All As does, and writes it all.
    if (project()->projectFolder().empty())
        return m_workspaceWidget->saveAllAs();
    // A failed preview is reported but doesn't stop the save, since the panel's own data matters
    // more than its picture.
    if (!m_workspaceWidget->generatePanelPreview(panel, false)) {
        QMessageBox box;
        box.setWindowTitle(appTitle(": Save changes"));
        box.setIcon(QMessageBox::Warning);
        box.setInformativeText(QObject::tr("The Panel Preview failed to be created."));
        box.addButton(QMessageBox::Ok);
        box.setDefaultButton(QMessageBox::Ok);
        m_workspaceWidget->runMessageBox(box);
    }
    g_customApplication->updateUI_panelChanged();
    if (!allowProjectFolder(*project()))
        return false;
    std::string errors;
    // The qualified name selects the base class's version, which takes the panel itself and
    // reports through the error text. This method adds the questions and messages around it.
    if (!ProjectPanelManager::savePanel(panel, validateSaves(), true, errors)) {
        m_workspaceWidget->showMsgBox(WorkspaceMsgBoxCritical, "Error", errors);
        return false;
    }
    return true;
}

bool QProjectPanelManager::savePanels(const std::vector<std::string>& uuids, bool ask)
{
    if (!project() || !m_workspaceWidget)
        return false;
    // Unknown and unchanged panels are filtered out first, so the question, the count and the save
    // job deal with the same list.
    std::vector<std::string> changed;
    std::string list;
    for (const std::string& uuid : uuids) {
        std::shared_ptr<Panel> panel = project()->panel(uuid);
        if (panel && panel->changedSinceSave()) {
            changed.push_back(uuid);
            list += "\"" + panel->name() + "\".\n";
        }
    }
    // Nothing to save is a success and raises no question, which lets the rename methods call this
    // for each plan without checking first.
    if (changed.empty())
        return true;
    if (ask) {
        const std::string count = std::to_string(changed.size()) + " panels will be saved.";
        const int answer =
            changed.size() < kDetailedListFrom
                ? m_workspaceWidget->showMsgBox(WorkspaceMsgBoxSaveCancel, "Quarvel: Save changes",
                                                "The following unsaved panels will be saved:\n\n" + count, "", list)
                : m_workspaceWidget->showMsgBox(WorkspaceMsgBoxSaveCancel, "Quarvel: Save changes",
                                                "The following unsaved panels will be saved:", list, count);
        // The value 1 is the answer to go on. Any other result leaves the files alone and gives
        // false.
        if (answer != 1)
            return false;
    }
    // No folder for the panels' files yet: the whole project is saved where
    // the user says, as a single panel's save does.
    if (project()->projectFolder().empty())
        return m_workspaceWidget->saveAllAs();
    // The job gets the filtered list and outlives the dialog that shows its progress, because its
    // result is read afterwards.
    QSavePanelsProgressBarThread job(m_workspaceWidget, changed);
    {
        // The inner block ends the dialog's life before the messages below open, so no progress
        // bar is left standing behind them.
        QProgressBarDialog dialog(m_workspaceWidget, &job, QObject::tr("Save Panels..."));
        dialog.exec();
    }
    m_workspaceWidget->setPanel(project()->currentPanel(), true, false, false, false);
    // The error text has two meanings: after a failure it tells why, and after a success it holds
    // warnings that don't change the result.
    if (!job.success())
        m_workspaceWidget->showMsgBox(WorkspaceMsgBoxCritical, "Save Error:", job.errors());
    else if (!job.errors().empty())
        m_workspaceWidget->showMsgBox(WorkspaceMsgBoxWarning, "Save Warning:", job.errors());
    notifyProjectChanged();
    // A failed save must stop the caller: renaming panels whose files were
    // not written would leave names and files apart.
    return job.success();
}

// ---------------------------------------------------------------- removal

void QProjectPanelManager::selectionAfterRemoval(const Project& project, const std::vector<std::string>& removed,
                                                 std::vector<std::string>& selection, std::string& current)
{
    // Works out what is to be selected while the project still contains the panels about to go,
    // because their neighbours are found by their position. It changes nothing in the project and
    // returns its answer through the last two arguments.
    const std::set<std::string> gone(removed.begin(), removed.end());
    selection.clear();
    // Panels that are selected now and stay in the project keep their selection. The two fallbacks
    // below apply if none of them is left.
    for (const auto& [uuid, selected] : project.currentSelectedPanelsUuids()) {
        if (selected && gone.count(uuid) == 0 && project.panelIdx(uuid) != -1)
            selection.push_back(uuid);
    }
    if (selection.empty()) {
        // Finds the panel just before the first removed one. With A, B, C, D in the project and C,
        // the sole selected panel, removed, the walk notes A and B, stops at C and selects B.
        std::string before;
        for (const std::shared_ptr<Panel>& panel : project.panels()) {
            if (!panel)
                continue;
            if (gone.count(panel->uuid()) != 0)
                break;
            before = panel->uuid();
        }
        if (!before.empty())
            selection.push_back(before);
    }
    // The removed run starts the project: the first panel that stays, so
    // the selection never names a removed panel.
    if (selection.empty()) {
        // With A and B removed from A, B, C the walk above stops at once and finds nothing, so C
        // is chosen here. If every panel goes, the selection stays empty.
        for (const std::shared_ptr<Panel>& panel : project.panels()) {
            if (panel && gone.count(panel->uuid()) == 0) {
                selection.push_back(panel->uuid());
                break;
            }
        }
    }
    // The current panel is kept if it stays in the project. Otherwise the first selected panel
    // takes over, or an empty uuid if there is none.
    const std::string& now = project.currentPanelUuid();
    if (!now.empty() && gone.count(now) == 0 && project.panelIdx(now) != -1)
        current = now;
    else
        current = selection.empty() ? std::string() : selection.front();
}

void QProjectPanelManager::removePanel(const std::string& uuid, bool saveFirst, bool writeRestoreInfo)
{
    if (!uuid.empty())
        removePanels(std::vector<std::string>{uuid}, saveFirst, writeRestoreInfo);
}

void QProjectPanelManager::removePanels(const std::vector<std::string>& uuids, bool saveFirst, bool writeRestoreInfo)
{
    if (!project() || !m_workspaceWidget)
        return;
    m_workspaceWidget->completeTool(true);
    // One panel has to stay. With three panels in the project a list of two passes and a list of
    // three is refused, before any question is asked or anything is saved.
    if (uuids.size() >= project()->panelCount()) {
        m_workspaceWidget->showMsgBox(WorkspaceMsgBoxCritical, "Quarvel: Remove Panels.",
                                      "At least 'One' Panel is required in a Quarvel Project.");
        return;
    }
    if (uuids.empty())
        return;
    // A project never written has no waste bin to move the panels into:
    // it is saved where the user says first, or nothing is removed.
    if (project()->projectFolder().empty() && !m_workspaceWidget->saveAllAs())
        return;
    QSettings settings;
    // A setting that was never stored reads as false, so the explanation appears the first time.
    if (!settings.value(kWasteBinInfoKey, false).toBool()) {
        QMessageBox box;
        box.setWindowTitle("Quarvel: Remove Panels.");
        box.setIcon(QMessageBox::Information);
        box.setText("The Panels will be removed to the \n'Panel Waste Bin'.\n\nThe Panels will be retained until the "
                    "\n'Panel Waste Bin' is emptied.\n");
        auto* check = new QCheckBox(QObject::tr("Do not show again."));
        // The box starts ticked, so a plain OK shows the explanation once. Clearing the tick
        // stores false below, and it comes up again at the next removal.
        check->setChecked(true);
        box.setCheckBox(check);
        QPushButton* ok = box.addButton(QObject::tr("OK"), QMessageBox::YesRole);
        box.setDefaultButton(ok);
        m_workspaceWidget->runMessageBox(box);
        settings.setValue(kWasteBinInfoKey, check->isChecked());
    }
    if (saveFirst) {
        std::string errors;
        ProjectPanelManager::savePanels(uuids, validateSaves(), errors);
    }
    // This has to come before the command runs, as the neighbour of a removed panel is found from
    // the project's present order.
    std::vector<std::string> selection;
    std::string current;
    selectionAfterRemoval(*project(), uuids, selection, current);
    // The selection moves to the remaining panels first, so no panel is current or selected at the
    // moment it is removed.
    std::deque<Command*> commands{new SetCurrentPanelCommand(selection, current, true, true, true, false),
                                  new RemovePanelsCommand(uuids, writeRestoreInfo)};
    m_workspaceWidget->execAndAddUndoPoint(new CompoundCommand(commands, "Remove Panels", false), "");

    if (autoRenaming(&ApplicationPreferences::autoRenamingActionsDelete)) {
        // The names close up after the panels have gone. The renaming is a step of its own with
        // its own undo point, so declining it leaves the removal in place.
        std::vector<std::string> planUuids;
        std::vector<std::string> planNames;
        if (removePanelNames(planUuids, planNames, uuids, false)) {
            // The plan can still list the removed panels themselves. They have left the project
            // and must not be saved or renamed with the others.
            dropFromPlan(planUuids, planNames, std::set<std::string>(uuids.begin(), uuids.end()));
            if (!planUuids.empty())
                applyPlan(planUuids, planNames, PlanKind::Delete, true);
        }
    }
    notifyProjectChanged();
}

void QProjectPanelManager::restorePanel(const std::string& wasteUuid, bool select, bool load)
{
    if (!wasteUuid.empty())
        restorePanels(std::vector<std::string>{wasteUuid}, std::string(), select, load);
}

void QProjectPanelManager::restorePanels(const std::vector<std::string>& wasteUuids, bool select, bool load)
{
    restorePanels(wasteUuids, std::string(), select, load);
}

void QProjectPanelManager::restorePanel(const std::string& wasteUuid, const std::string& beforeUuid, bool select,
                                        bool load)
{
    if (!wasteUuid.empty())
        restorePanels(std::vector<std::string>{wasteUuid}, beforeUuid, select, load);
}

void QProjectPanelManager::restorePanels(const std::vector<std::string>& wasteUuids, const std::string& beforeUuid,
                                         bool select, bool load)
{
    // The other restore methods end here; they pass an empty uuid where the caller gives no
    // position.
    if (!project() || !m_workspaceWidget)
        return;
    m_workspaceWidget->completeTool(true);
    if (wasteUuids.empty())
        return;
    std::deque<Command*> commands;
    if (select) {
        std::vector<std::string> panelUuids;
        // The waste bin knows its entries by their own uuids, while a selection needs those of the
        // panels. They are translated now, before the restore command takes the entries up.
        utils()->panelUuidsFromWasteBin(wasteUuids, panelUuids);
        if (!panelUuids.empty())
            commands.push_back(new SetCurrentPanelCommand(panelUuids, panelUuids.front(), true, true, true, false));
    }
    // The restored panels must exist before the selection names them.
    commands.push_front(beforeUuid.empty() ? new RestorePanelsCommand(wasteUuids, load)
                                           : new RestorePanelsCommand(wasteUuids, beforeUuid, load));
    // Restoring and selecting run as one compound and share an undo point.
    m_workspaceWidget->execAndAddUndoPoint(new CompoundCommand(commands, "Restore Panels", false), "");
}

void QProjectPanelManager::deletePanel(const std::string& uuid, bool dontAsk)
{
    if (!uuid.empty())
        deletePanels(std::vector<std::string>{uuid}, dontAsk);
}

void QProjectPanelManager::deletePanels(const std::vector<std::string>& uuids, bool dontAsk)
{
    if (!project() || !m_workspaceWidget)
        return;
    m_workspaceWidget->completeTool(true);
    // The panels are looked up before the deletion and held by shared pointers, because their
    // names are needed for the question and their file paths after they have left the project.
    // Uuids the project doesn't know are skipped.
    std::map<std::string, std::shared_ptr<Panel>> found;
    for (const std::string& uuid : uuids) {
        if (std::shared_ptr<Panel> panel = project()->panel(uuid))
            found[uuid] = panel;
    }
    if (!dontAsk) {
        std::string lines;
        for (const auto& entry : found)
            lines += "  \"" + entry.second->name() + "\".\n";
        lines += "\n";
        QMessageBox box;
        box.setWindowTitle(appTitle(": Delete Panels"));
        box.setIcon(QMessageBox::Question);
        box.addButton(QMessageBox::Cancel);
        QPushButton* remove = box.addButton(QObject::tr("Delete"), QMessageBox::YesRole);
        box.setDefaultButton(remove);
        // A short list goes straight into the message. From the threshold on, the message gives
        // just the count, and the names move to the expandable details so the box stays within the
        // screen.
        if (uuids.size() < kDetailedListFrom) {
            box.setText(QString::fromStdString("Permanently Delete the following Panels from the Current Project:\n\n" +
                                               lines));
            box.setInformativeText("These actions are not undoable.\n");
        } else {
            box.setText(QString::fromStdString("Permanently Delete the following " + std::to_string(uuids.size()) +
                                               " Panels from the Current Project:\n"));
            box.setDetailedText(QString::fromStdString(lines));
        }
        addWideSpacer(box);
        // Any outcome other than the Delete button leaves the project as it was.
        if (m_workspaceWidget->runMessageBox(box) != remove)
            return;
    }
    std::vector<std::string> selection;
    std::string current;
    selectionAfterRemoval(*project(), uuids, selection, current);
    std::deque<Command*> commands{new SetCurrentPanelCommand(selection, current, true, true, true, false),
                                  new DeletePanelsCommand(uuids)};
    m_workspaceWidget->execAndAddUndoPoint(new CompoundCommand(commands, "Delete Panels", false), "");

    if (autoRenaming(&ApplicationPreferences::autoRenamingActionsDelete)) {
        std::vector<std::string> planUuids;
        std::vector<std::string> planNames;
        if (removePanelNames(planUuids, planNames, uuids, false)) {
            std::set<std::string> drop;
            // A panel whose file has disappeared from the disk is taken out of the plan, since
            // there is nothing left to rename for it. The path is still readable because the map
            // above keeps the panel alive.
            for (const auto& [uuid, panel] : found) {
                const std::string& path = panel->currentFilePath();
                if (!path.empty() && !G3D::FileSystem::exists(path))
                    drop.insert(uuid);
            }
            dropFromPlan(planUuids, planNames, drop);
            if (!planUuids.empty())
                applyPlan(planUuids, planNames, PlanKind::Delete, true);
        }
    }
    // The list of panel durations in the settings is brought up to date once the panels have gone.
    if (std::shared_ptr<ProjectSettings> settings = project()->settings())
        settings->updateTimingPanelDurationsList();
    notifyProjectChanged();
}

// ---------------------------------------------------------------- renaming

void QProjectPanelManager::renamePanel(const std::string& uuid, const std::string& newName, bool dontAsk)
{
    if (!project() || !m_workspaceWidget)
        return;
    m_workspaceWidget->completeTool(true);
    std::shared_ptr<Panel> panel = project()->panel(uuid);
    // An unknown panel or an unchanged name ends the call without a message.
    if (!panel || panel->name() == newName)
        return;
    const ApplicationPreferences* p = prefs();
    // This comes before the test for a name already taken: automatic renaming resolves such a
    // clash by moving other panels' names, whereas the plain rename below refuses it.
    if (p && p->autoRenamingActive() && p->autoRenamingActionsRename() && p->autoRenamingPanels()) {
        renamePanelName(uuid, newName, PanelIncrementPanel, p->autoRenamingSettingsPrefixSuffix());
        return;
    }
    // An index of -1 means that no panel carries the name. Two panels must not end up with the
    // same one.
    if (project()->panelNameIdx(newName) != -1) {
        QCoreApplication::processEvents();
        QMessageBox box;
        box.setIcon(QMessageBox::Critical);
        box.setText(QString::fromStdString("Panel Rename Failed.\n\nA Panel already exists named \"" + newName +
                                           "\". "));
        box.addButton(QMessageBox::Ok);
        box.setDefaultButton(QMessageBox::Ok);
        m_workspaceWidget->runMessageBox(box);
        return;
    }
    if (panel->changedSinceSave()) {
        // With the question suppressed, the changes are saved without asking; they are not
        // skipped.
        if (!dontAsk) {
            QMessageBox box;
            box.setIcon(QMessageBox::Question);
            box.addButton(QMessageBox::Cancel);
            QPushButton* save = box.addButton(QObject::tr("Save and Rename"), QMessageBox::YesRole);
            box.setDefaultButton(save);
            box.setText(QString::fromStdString("Panel has unsaved changes.\n\n Save and rename panel \"" +
                                               panel->name() + "\" to \"" + newName + "\"?\n"));
            if (m_workspaceWidget->runMessageBox(box) != save)
                return;
        }
        if (project()->projectFolder().empty()) {
            // No folder for the panel's file yet: the project is saved where
            // the user says, the panel with it.
            if (!m_workspaceWidget->saveAllAs())
                return;
        } else {
            if (!allowProjectFolder(*project()))
                return;
            std::string errors;
            // The changes have to reach the disk before the rename, so a failed save gives up the
            // rename as well.
            if (!ProjectPanelManager::savePanel(panel, validateSaves(), true, errors)) {
                m_workspaceWidget->showMsgBox(WorkspaceMsgBoxCritical, "Save Error", errors);
                return;
            }
        }
        m_workspaceWidget->execAndAddUndoPoint(new RenamePanelsCommand(uuid, newName), "");
        project()->setChangedSinceSave(true);
        return;
    }
    m_workspaceWidget->execAndAddUndoPoint(new RenamePanelsCommand(uuid, newName), "");
}

void QProjectPanelManager::showInconsistency(PlanKind kind)
{
    // The kind affects just the last line of the message; whatever is not Delete, Advance or
    // Reorder is shown as a rename.
    const char* type = kind == PlanKind::Delete    ? "(Type: Delete.)"
                       : kind == PlanKind::Advance ? "(Type: Advance.)"
                       : kind == PlanKind::Reorder ? "(Type: Reorder.)"
                                                   : "(Type: Rename.)";
    m_workspaceWidget->showMsgBox(WorkspaceMsgBoxCritical, "Auto Panel Renaming Error",
                                  std::string("An inconsistency occurred when generating the Panel 'Auto Renaming' "
                                              "solution.\n\nTry a less complex renaming or report this issue.\n\n") +
                                      type);
}

bool QProjectPanelManager::confirmPlan(const std::vector<std::string>& uuids, const std::vector<std::string>& names)
{
    const ApplicationPreferences* p = prefs();
    // Small plans go through without a question. With a threshold of 10, nine renames pass
    // silently and ten bring up the box. Without preferences there is no threshold, and the plan
    // is accepted.
    if (!p || int(uuids.size()) < p->autoRenamingWarningThreshold())
        return true;
    std::string lines;
    // Pairs the present name of each panel with its planned one for the details. Uuids the project
    // doesn't know get no line, though the count in the message includes them.
    for (size_t i = 0; i < uuids.size() && i < names.size(); ++i) {
        if (std::shared_ptr<Panel> panel = project()->panel(uuids[i]))
            lines += "  \"" + panel->name() + "\" to \"" + names[i] + "\".\n";
    }
    lines += "\n";
    QMessageBox box;
    box.setWindowTitle(appTitle(": 'Auto Rename' Panels Warning"));
    box.setIcon(QMessageBox::Question);
    box.setText(QString::fromStdString("Permanently Rename '" + std::to_string(uuids.size()) +
                                       "' Panels from the Current Project:\n"));
    box.setInformativeText("These actions are not undoable.\n");
    box.setDetailedText(QString::fromStdString(lines));
    box.addButton(QMessageBox::Cancel);
    QPushButton* go = box.addButton(QObject::tr("Continue"), QMessageBox::YesRole);
    box.setDefaultButton(go);
    addWideSpacer(box);
    return m_workspaceWidget->runMessageBox(box) == go;
}

bool QProjectPanelManager::applyPlan(std::vector<std::string>& uuids, std::vector<std::string>& names, PlanKind kind,
                                     bool compound)
{
    // The order matters: an invalid plan is rejected before the user is bothered with it, and the
    // files are saved after the user has agreed but before the names change. A false result at any
    // step means that no name was changed.
    if (!utils()->validateRenaming(uuids, names)) {
        showInconsistency(kind);
        return false;
    }
    if (!confirmPlan(uuids, names))
        return false;
    if (!savePanels(uuids, true))
        return false;
    auto* rename = new QRenamePanelsCommand(uuids, names);
    // The compound holds a single command; it serves to give the step the title "Auto-Rename
    // Panels".
    if (compound) {
        std::deque<Command*> commands{rename};
        m_workspaceWidget->execAndAddUndoPoint(new CompoundCommand(commands, "Auto-Rename Panels", false), "");
    } else {
        m_workspaceWidget->execAndAddUndoPoint(rename, "");
    }
    return true;
}

bool QProjectPanelManager::renamePanelName(const std::string& uuid, const std::string& newName, PanelIncrement,
                                           bool keepPrefixSuffix)
{
    if (!project() || !m_workspaceWidget)
        return false;
    std::vector<std::string> uuids;
    std::vector<std::string> names;
    // The base class fills the two lists with the requested rename and those that follow from it.
    // Nothing in the project has changed at this point.
    if (!ProjectPanelManager::renamePanelName(uuids, names, uuid, newName, PanelIncrementPanel)) {
        showInconsistency(PlanKind::Rename);
        return false;
    }
    // An empty plan means that there is nothing to rename, which counts as success.
    if (uuids.empty())
        return true;
    // The prefixes and suffixes go back in before the validation, so that the check sees the names
    // the panels will really get.
    if (keepPrefixSuffix)
        copyBackOriginalPrefixSuffix(uuids, names);
    if (!utils()->validateRenaming(uuids, names)) {
        m_workspaceWidget->showMsgBox(WorkspaceMsgBoxCritical, "Auto Panel Renaming Error",
                                      "A Panel 'Auto Renaming' solution was not possible.\n\nTry a less complex "
                                      "renaming or deactivate 'Auto Renaming'.");
        return false;
    }
    // Declining the plan or a failed save both end here, before the rename command is created.
    if (!confirmPlan(uuids, names) || !savePanels(uuids, true))
        return false;
    m_workspaceWidget->execAndAddUndoPoint(new QRenamePanelsCommand(uuids, names), "");
    return true;
}

bool QProjectPanelManager::advancePanelNames(const std::string& uuid, int count, PanelIncrement increment, bool,
                                             bool keepPrefixSuffix)
{
    // The result tells the caller whether to go on with its insertion, not whether names were
    // changed: callers give up their own work on false.
    if (!project() || !m_workspaceWidget)
        return false;
    std::vector<std::string> uuids;
    std::vector<std::string> names;
    // No plan, or an empty one, means that no name stands in the way, so the caller may continue.
    if (!ProjectPanelManager::advancePanelNames(uuids, names, uuid, count, increment, true) || uuids.empty())
        return true;
    if (keepPrefixSuffix)
        copyBackOriginalPrefixSuffix(uuids, names);
    if (!utils()->validateRenaming(uuids, names)) {
        // Inserting next to names that could not be resolved would cause clashes, so the caller is
        // stopped.
        showInconsistency(PlanKind::Advance);
        return false;
    }
    // A user who declines the renaming also calls off the insertion that needed it.
    if (!confirmPlan(uuids, names))
        return false;
    if (!savePanels(uuids, true))
        return true;
    std::deque<Command*> commands{new QRenamePanelsCommand(uuids, names)};
    m_workspaceWidget->execAndAddUndoPoint(new CompoundCommand(commands, "Auto-Rename Panels", false), "");
    return true;
}

bool QProjectPanelManager::reorderPanelsNames(const std::string& uuid, const std::vector<std::string>& moved,
                                              bool keepPrefixSuffix)
{
    // Gives the moved panels the numbers that follow the target panel, or those from the project's
    // first number on if the target uuid is empty. The plan is built in stages: close the gaps the
    // moved panels leave, open room behind the target, then number the moved panels.
    if (!project() || !m_workspaceWidget)
        return false;
    std::vector<std::string> planUuids;
    std::vector<std::string> planNames;
    if (!removePanelNames(planUuids, planNames, moved, true))
        return true;
    // This version of the query takes the plan into account, because closing the gaps may already
    // have changed the numbers around the target.
    const int gap = utils()->availableGapAfterPanel(planUuids, planNames, uuid, PanelIncrementPanel);
    // Three moved panels with a gap of 1 leave a need of 2, and the plan is extended by that many
    // numbers. With a need of 0 or less the room is sufficient.
    const int need = int(moved.size()) - gap;
    if (gap != -1 && need >= 1 &&
        !ProjectPanelManager::advancePanelNames(planUuids, planNames, uuid, need, PanelIncrementPanel, true))
        return true;

    // Collects one final name per panel, so a name set later for a moved panel replaces the one
    // from the earlier stages.
    std::map<std::string, std::string> finalNames;
    std::string baseName;
    if (std::shared_ptr<Panel> target = project()->panel(uuid))
        baseName = target->name();
    for (size_t i = 0; i < planUuids.size() && i < planNames.size(); ++i) {
        // If the plan renames the target itself, the moved panels have to follow its new number,
        // not the one it still carries.
        if (planUuids[i] == uuid)
            baseName = planNames[i];
        if (project()->panel(planUuids[i]))
            finalNames[planUuids[i]] = planNames[i];
    }
    int episode = -1, scene = -1, shot = -1, number = -1;
    // In front of all others, the moved panels start at the first panel's number itself. Behind a
    // target they start one step after it: with a target at 20 and a step of 10, two moved panels
    // get 30 and 40.
    if (uuid.empty()) {
        utils()->getNameNumbering(utils()->firstPanelName(), episode, scene, shot, number);
    } else if (!baseName.empty()) {
        utils()->getNameNumbering(baseName, episode, scene, shot, number);
        number += project()->numSchemeIncreament();
    }
    if (number != -1) {
        for (const std::string& movedUuid : moved) {
            if (std::shared_ptr<Panel> panel = project()->panel(movedUuid)) {
                const std::string name = utils()->generateName(episode, scene, shot, number);
                // A panel that already carries its new name leaves the plan
                // instead of keeping an empty place holder.
                if (name != panel->name())
                    finalNames[movedUuid] = name;
                else
                    finalNames.erase(movedUuid);
            }
            // The number goes on even if the panel kept its name or was not found, so each place
            // in the moved list has a fixed number and the later ones don't shift.
            number += project()->numSchemeIncreament();
        }
    }
    std::vector<std::string> uuids;
    std::vector<std::string> names;
    // The map is sorted by uuid, so the plan is rebuilt by walking the project, which puts both
    // lists in panel order. Panels without a final name are left out.
    for (const std::shared_ptr<Panel>& panel : project()->panels()) {
        if (!panel)
            continue;
        auto it = finalNames.find(panel->uuid());
        if (it == finalNames.end())
            continue;
        logStream() << "o" << panel->name() << " -> " << it->second << "\n";
        uuids.push_back(it->first);
        names.push_back(it->second);
    }
    // The final lists decide: moved panels that take new names are renamed
    // even when no gap had to be closed or opened.
    if (uuids.empty())
        return true;
    if (keepPrefixSuffix)
        copyBackOriginalPrefixSuffix(uuids, names);
    if (!utils()->validateRenaming(uuids, names)) {
        showInconsistency(PlanKind::Reorder);
        return false;
    }
    // Declining gives false, unlike the cases above in which no renaming was needed and the result
    // is true.
    if (!confirmPlan(uuids, names))
        return false;
    // Panels that could not be saved keep their names; the move goes on.
    if (!savePanels(uuids, true))
        return true;
    std::deque<Command*> commands{new QRenamePanelsCommand(uuids, names)};
    m_workspaceWidget->execAndAddUndoPoint(new CompoundCommand(commands, "Auto-Rename Panels", false), "");
    return true;
}
