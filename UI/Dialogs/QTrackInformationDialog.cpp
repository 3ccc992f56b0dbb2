/*
 * Fills a small form from a track and turns the user's edits into commands. editTrack is the whole
 * path: it fills the form, runs it, compares each widget with the track and executes the
 * differences together. The track itself is not written to here; changes go through the commands.
 */
#include "UI/Dialogs/QTrackInformationDialog.h"

#include "ui_QTrackInformationDialog.h"

#include "Commands-Qt/AudioTrackCommands.h"
#include "Commands/Command.h"
#include "Core/Track.h"
#include "UI/QCustomApplication.h"
#include "UI/Workspaces/QWorkspaceWidget.h"

#include <deque>

QTrackInformationDialog::QTrackInformationDialog(QWidget* parent)
    : QDialog(parent), m_ui(std::make_unique<Ui_TrackInformationDialog>())
{
    m_ui->setupUi(this);
}

QTrackInformationDialog::~QTrackInformationDialog() = default;

void QTrackInformationDialog::updateUI(const std::shared_ptr<Track>& track)
{
    if (!track)
        return;
    m_ui->labelLineEdit->setText(QString::fromStdString(track->label()));
    m_ui->enableCheckBox->setChecked(track->enabled());
    m_ui->lockedCheckBox->setChecked(track->locked());
}

QLineEdit* QTrackInformationDialog::labelLineEdit() const
{
    return m_ui->labelLineEdit;
}

QCheckBox* QTrackInformationDialog::enableCheckBox() const
{
    return m_ui->enableCheckBox;
}

QCheckBox* QTrackInformationDialog::lockedCheckBox() const
{
    return m_ui->lockedCheckBox;
}

bool QTrackInformationDialog::editTrack(QWorkspaceWidget& workspace, const std::shared_ptr<Track>& track)
{
    if (!track)
        return false;
    // The parent may be null when there is no application object; the dialog is then a top-level
    // window.
    QTrackInformationDialog dialog(g_customApplication ? g_customApplication->currentWorkSpaceWindow() : nullptr);
    dialog.setWindowTitle(tr("Edit Track Information:"));
    dialog.updateUI(track);
    if (workspace.runDialog(dialog) != QDialog::Accepted)
        return false;
    std::deque<Command*> commands;
    const std::string label = dialog.labelLineEdit()->text().toUtf8().toStdString();
    // Each value is compared with the track as it is after the dialog closes, and only a
    // difference makes a command. Changing just the lock yields one command.
    if (label != track->label())
        commands.push_back(new RenameTrackCommand(track->uuid(), label));
    if (dialog.enableCheckBox()->isChecked() != track->enabled())
        commands.push_back(new SetEnableTrackCommand(track->uuid(), dialog.enableCheckBox()->isChecked()));
    if (dialog.lockedCheckBox()->isChecked() != track->locked())
        commands.push_back(new SetLockTrackCommand(track->uuid(), dialog.lockedCheckBox()->isChecked()));
    // Accepting without a change stops here, so no undo step that does nothing is added.
    if (commands.empty())
        return false;
    workspace.execAndAddUndoPoint(new CompoundCommand(commands, "Edit Track Information", false), "");
    return true;
}
