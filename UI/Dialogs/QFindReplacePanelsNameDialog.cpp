/*
 * Finds panels by name and renames them from a tool window, acting on whatever project and
 * workspace are open when a button is pressed. The handlers first ask searchableProject() or
 * replaceableProject() whether they may run and leave quietly if not. A search ends in a change of
 * the current panel or selection, sent through the workspace. A bulk replacement builds a plan of
 * renamings, has it confirmed, saves the panels and runs one compound command; the single
 * replacement goes through the panel manager and then continues with Find Next.
 */
#include "UI/Dialogs/QFindReplacePanelsNameDialog.h"
#include "ui_QFindReplacePanelsNameDialog.h"

#include "Commands-Qt/PanelSelectionCommands.h"
#include "Commands/Command.h"
#include "Core/Log.h"
#include "Core/Panel.h"
#include "Core/Project.h"
#include "UI/CurrentApplication.h"
#include "UI/Dialogs/ToolWindowSettings.h"
#include "UI/QCustomApplication.h"
#include "UI/QProjectPanelManager.h"
#include "UI/QtUtils.h"
#include "UI/Workspaces/QWorkspaceWidget.h"

#include <QEvent>
#include <QMessageBox>
#include <QRegExp>

#include <deque>

namespace {

// Every press needs at least this many panels: with one there is nothing
// else to find or rename.
constexpr size_t kMinPanels = 2;
// Wide enough for the "old" to "new" lines of long names.
constexpr int kConfirmationWidth = 1000;

void inform(QWorkspaceWidget& workspace, const char* title, const char* text) {
    workspace.showMsgBox(WorkspaceMsgBoxInformation, title, text);
}

} // namespace

QFindReplacePanelsNameDialog::QFindReplacePanelsNameDialog(QWidget* parent)
    : QToolWindowDialog(parent, "QFindReplacePanelsNameDialog", kSettingsName), m_ui(std::make_unique<Ui_FindReplacePanelsNameDialog>()) {
    m_ui->setupUi(this);
    ToolWindowSettings::applyLook(this, false);
    adjustSize();
    connect(m_ui->findAllPushButton, &QPushButton::released, this,
            &QFindReplacePanelsNameDialog::setFindAllPushButton);
    connect(m_ui->findNextPushButton, &QPushButton::released, this,
            &QFindReplacePanelsNameDialog::setFindNextPushButton);
    connect(m_ui->replacePushButton, &QPushButton::released, this,
            &QFindReplacePanelsNameDialog::setReplacePushButton);
    connect(m_ui->replaceAllPushButton, &QPushButton::released, this,
            &QFindReplacePanelsNameDialog::setReplaceAllPushButton);
    connect(m_ui->replaceFindPushButton, &QPushButton::released, this,
            &QFindReplacePanelsNameDialog::setReplaceFindPushButton);
}

// Defined here, where the generated form class is complete; the header only forward-declares it,
// and unique_ptr needs the full type to delete it.
QFindReplacePanelsNameDialog::~QFindReplacePanelsNameDialog() = default;

// The wildcard branch has to cover the whole name: the pattern "shot*" matches "shot 12" but not
// "big shot", while the plain branch finds "shot" in both.
bool QFindReplacePanelsNameDialog::findMatches(const QString& name, const QString& find, bool wildcards,
                                               Qt::CaseSensitivity cs) {
    if (wildcards)
        return QRegExp(find, cs, QRegExp::Wildcard).exactMatch(name);
    return name.contains(find, cs);
}

QString QFindReplacePanelsNameDialog::renamingList(const std::vector<Renaming>& renamings) {
    QString list;
    for (const Renaming& r : renamings)
        list += QStringLiteral("\"") + toQ(r.oldName) + QStringLiteral("\" to \"") + toQ(r.newName) +
                QStringLiteral("\".\n");
    return list;
}

QString QFindReplacePanelsNameDialog::renamingCount(const std::vector<Renaming>& renamings) {
    return QString::number(renamings.size()) +
           QStringLiteral(" panels will be renamed. Are you sure you wish to make these changes?");
}

Qt::CaseSensitivity QFindReplacePanelsNameDialog::caseSensitivity() const {
    return m_ui->caseSensitiveCheckBox->isChecked() ? Qt::CaseSensitive : Qt::CaseInsensitive;
}

bool QFindReplacePanelsNameDialog::findMatches(const std::string& name) const {
    return findMatches(toQ(name), m_ui->findLineEdit->text(), m_ui->wildcardsCheckBox->isChecked(),
                       caseSensitivity());
}

// The workspace is written even when null is returned, so callers test the project before using
// it. An empty search text has to stop here, since plain matching would find it in every name.
Project* QFindReplacePanelsNameDialog::searchableProject(QWorkspaceWidget*& workspace) const {
    Project* project = openProject();
    workspace = currentWorkspace();
    if (!project || !workspace || project->panelCount() < kMinPanels || m_ui->findLineEdit->text().isEmpty() ||
        !project->currentPanel())
        return nullptr;
    return project;
}

void QFindReplacePanelsNameDialog::setFindAllPushButton() {
    QWorkspaceWidget* workspace = nullptr;
    Project* project = searchableProject(workspace);
    if (!project)
        return;
    std::vector<std::string> matches;
    for (const std::shared_ptr<Panel>& panel : project->panels())
        if (panel && findMatches(panel->name()))
            matches.push_back(panel->uuid());
    if (matches.empty()) {
        inform(*workspace, "Find All", "No Panel found.");
        return;
    }
    // A single match uses the one-panel form of the command; with several, the whole list is
    // passed along with its first id in project order.
    Command* select = matches.size() == 1
                          ? new SetCurrentPanelCommand(matches.front(), true, true, true, false)
                          : new SetCurrentPanelCommand(matches, matches.front(), true, true, true, false);
    workspace->execAndAddUndoPoint(select, "");
}

void QFindReplacePanelsNameDialog::setFindNextPushButton() {
    QWorkspaceWidget* workspace = nullptr;
    Project* project = searchableProject(workspace);
    if (!project)
        return;
    const int current = project->panelIdx(project->currentPanelUuid());
    const auto& panels = project->panels();
    // The current panel itself is never a result.
    const auto firstMatch = [&](int begin, int end) -> std::string {
        for (int i = begin; i < end; ++i)
            if (panels[size_t(i)] && findMatches(panels[size_t(i)]->name()))
                return panels[size_t(i)]->uuid();
        return std::string();
    };
    // The ranges are half open and leave out the current index. With five panels and the third one
    // current (index 2), indices 3 and 4 are searched first, then 0 and 1 if wrapping is on. At
    // index 0 the first pass has already covered all the others.
    std::string found = firstMatch(current + 1, int(panels.size()));
    if (found.empty() && current > 0 && m_ui->wrapAroundCheckBox->isChecked())
        found = firstMatch(0, current);
    if (found.empty()) {
        inform(*workspace, "Find Next", "No Panel found.");
        return;
    }
    workspace->setPanelUndoable(found, false, true, false, false);
}

void QFindReplacePanelsNameDialog::setReplacePushButton() { replace(true); }

void QFindReplacePanelsNameDialog::setReplaceAllPushButton() { replace(false); }

// Unlike the search check, this one does not require a current panel, so replace() and
// setReplaceFindPushButton() test for it themselves where they need it. An empty replacement is
// refused, so these buttons cannot be used to delete text from names.
Project* QFindReplacePanelsNameDialog::replaceableProject(QWorkspaceWidget*& workspace,
                                                          QProjectPanelManager*& manager) const {
    Project* project = openProject();
    workspace = currentWorkspace();
    manager = qManager();
    if (!project || !workspace || !manager || project->panelCount() < kMinPanels ||
        m_ui->findLineEdit->text().isEmpty() || m_ui->replaceLineEdit->text().isEmpty())
        return nullptr;
    return project;
}

// No name is changed until the plan is confirmed and the panels are saved; every earlier exit
// leaves the names as they were. The search text is taken literally here, whatever the wildcards
// box says.
void QFindReplacePanelsNameDialog::replace(bool selectedOnly) {
    QWorkspaceWidget* workspace = nullptr;
    QProjectPanelManager* manager = nullptr;
    Project* project = replaceableProject(workspace, manager);
    const QString find = m_ui->findLineEdit->text();
    const QString replacement = m_ui->replaceLineEdit->text();
    // This comparison is exact even when the search ignores case, so a change of case alone, such
    // as "shot" to "Shot", still goes through.
    if (!project || find == replacement)
        return;
    if (!selectedOnly && !project->currentPanel())
        return;

    const Qt::CaseSensitivity cs = caseSensitivity();
    const std::map<std::string, bool>& selection = project->currentSelectedPanelsUuids();
    const std::string& currentUuid = project->currentPanelUuid();
    std::vector<Renaming> renamings;
    for (const std::shared_ptr<Panel>& panel : project->panels()) {
        if (!panel)
            continue;
        // The current panel counts as selected even when the selection map lacks it. For the
        // others an entry in the map is not enough: its flag must be true as well.
        if (selectedOnly && panel->uuid() != currentUuid) {
            const auto selected = selection.find(panel->uuid());
            if (selected == selection.end() || !selected->second)
                continue;
        }
        const QString name = toQ(panel->name());
        if (!name.contains(find, cs))
            continue;
        // Every occurrence in the name is replaced: with "-" to "_", "a-b-c" becomes "a_b_c".
        // QString::replace() edits in place, so it is given a copy of the name.
        renamings.push_back({panel->uuid(), panel->name(), QString(name).replace(find, replacement, cs).toStdString()});
    }
    if (renamings.empty()) {
        if (selectedOnly)
            inform(*workspace, "Replace Selected", "Text not found in any selected Panel.");
        else
            inform(*workspace, "Replace All", "Text not found in any Panel.");
        return;
    }
    if (!confirm(renamings))
        return;

    std::vector<std::string> uuids, names;
    for (const Renaming& r : renamings) {
        uuids.push_back(r.uuid);
        names.push_back(r.newName);
    }
    // Saving comes after the confirmation and before any command is created, so a save that
    // reports failure ends here with nothing renamed.
    if (!manager->savePanels(uuids, true))
        return;
    // One step: undo gives back the names and the selection from before.
    std::deque<Command*> steps;
    steps.push_back(new QRenamePanelsCommand(uuids, names));
    if (uuids.size() == 1)
        steps.push_back(new SetCurrentPanelCommand(uuids.front(), true, true, true, true));
    else
        steps.push_back(new SetCurrentPanelCommand(uuids, uuids.front(), true, true, true, true));
    // No progress sheet of its own: the rename shows its own job's sheet,
    // and that job's requests to this thread could not be served while a
    // command job held the workspace's request permit.
    workspace->execAndAddUndoPoint(new CompoundCommand(steps, "Rename Panels", false), "");
}

bool QFindReplacePanelsNameDialog::confirm(const std::vector<Renaming>& renamings) {
    QWorkspaceWidget* workspace = currentWorkspace();
    if (!workspace)
        return false;
    const QString list = renamingList(renamings);
    const QString count = renamingCount(renamings);
    QMessageBox box;
    box.setWindowTitle((g_customApplication ? g_customApplication->appName() : QString()) +
                       QStringLiteral(": Panel Renaming:"));
    if (renamings.size() >= kListedInDetails) {
        box.setText(QStringLiteral("Panel Renaming:"));
        box.setInformativeText(count);
        box.setDetailedText(list);
    } else {
        box.setText(QStringLiteral("Panel Renaming:\n\n") + count);
        box.setInformativeText(list);
    }
    box.setIcon(QMessageBox::Question);
    box.addButton(QMessageBox::Ok);
    box.addButton(QMessageBox::Cancel);
    box.setDefaultButton(QMessageBox::Ok);
    QtUtils::addWidthSpacer(box, kConfirmationWidth);
    QAbstractButton* clicked = workspace->runMessageBox(box);
    // A null button counts as a refusal. The buttons belong to the box, so the comparison has to
    // happen while the box still exists.
    return clicked && clicked == box.button(QMessageBox::Ok);
}

void QFindReplacePanelsNameDialog::setReplaceFindPushButton() {
    QWorkspaceWidget* workspace = nullptr;
    QProjectPanelManager* manager = nullptr;
    Project* project = replaceableProject(workspace, manager);
    if (!project)
        return;
    const QString find = m_ui->findLineEdit->text();
    const QString replacement = m_ui->replaceLineEdit->text();
    std::shared_ptr<Panel> current = project->currentPanel();
    if (!current)
        return;
    const QString oldName = toQ(current->name());
    const QString newName = QString(oldName).replace(find, replacement, caseSensitivity());
    // Equal names mean that nothing was replaced or that the replacement gave back the same text;
    // in both cases the search does not move on.
    if (newName == oldName) {
        inform(*workspace, "Replace & Find", "Text not found in current Panel.");
        return;
    }
    // The panel manager refuses a taken name and asks before saving; the
    // search goes on either way.
    manager->renamePanel(current->uuid(), newName.toStdString(), false);
    if (g_customApplication)
        g_customApplication->updateUI_projectChanged();
    // The search begins after the current panel, so while the renamed panel is still current, a
    // new name that still contains the search text is not found again at once.
    setFindNextPushButton();
}
