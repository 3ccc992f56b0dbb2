#include "Commands-Qt/SetWorkspaceUICommand.h"

#include "Core/Log.h"
#include "UI/Dialogs/QDocumentViewSettingsDialog.h"
#include "UI/QCustomApplication.h"
#include "UI/SettingsSession.h"
#include "UI/WorkspaceLayoutSettings.h"
#include "UI/Workspaces/QCanvasViewWidget.h"
#include "UI/Workspaces/QStageViewWidget.h"
#include "UI/Workspaces/QWorkspaceWidget.h"
#include "UI/Workspaces/WorkspaceGL.h"

#include <QCoreApplication>
#include <QSettings>

SetWorkspaceUICommand::SetWorkspaceUICommand(const std::string& workspaceUI) : target_(workspaceUI) {}

void SetWorkspaceUICommand::exec()
{
    if (!g_customApplication)
        return;
    previous_ = g_customApplication->currentWorkspaceUI();
    setWorkspaceUI(target_);
}

void SetWorkspaceUICommand::undo()
{
    setWorkspaceUI(previous_);
}

void SetWorkspaceUICommand::redo()
{
    exec();
}

void SetWorkspaceUICommand::setWorkspaceUI(const std::string& id)
{
    QCustomApplication* app = g_customApplication;
    if (!app || id == app->currentWorkspaceUI())
        return;
    QWorkspaceWidget* workspace = app->currentWorkSpaceWidget();
    if (!workspace)
        return;
    const std::string left = app->currentWorkspaceUI();
    // The saves of the layout left, the closing palettes' saves and the
    // loads of the new layout share one settings object: the file is
    // written where they sync, not again by each object that goes.
    const SettingsSession settingsSession;

    // Painting stops while both views change layout under them: the views
    // the docks' re-nesting shows again, and every refresh the closing
    // palette windows send, draw only the empty picture meanwhile.
    WorkspaceGL* gl = workspace->gl();
    QCanvasViewWidget* canvasView = gl ? gl->canvasViewWidget() : nullptr;
    QStageViewWidget* stageView = gl ? gl->stageViewWidget() : nullptr;
    const bool bothViews = canvasView && stageView;
    const auto setPaintEmpty = [&](bool empty) {
        canvasView->setPaintEmpty(empty);
        stageView->setPaintEmpty(empty);
    };
    if (bothViews) {
        setPaintEmpty(true);
        workspace->updateViewport(false);
    }

    // Without a current panel there is no stage to check (the check would
    // report a stage that failed to load).
    const bool assetsAccepted = !workspace->panel() || workspace->checkStageAssetReferences(workspace->panel());
    if (!assetsAccepted && bothViews) {
        setPaintEmpty(false);
        workspace->updateViewport(false);
        return;
    }

    app->saveUISettings(left);
    WorkspaceLayoutSettings::save(*workspace, left);
    QSettings().sync();

    app->closeAllPaletteWindows();
    // The window answers between the closing of the old layout and the
    // building of the new one, as it does between the docks the new layout
    // fills (its pings and paints; the user's input waits until the layout
    // is whole).
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    app->setCurrentWorkspaceUI(id);
    workspace->updateViewportUI();
    app->loadUISettings(id);

    // Whatever waits on the command lock gets its turn now, not after the
    // panel below has been shown again.
    workspace->commandLock.pauseLock();
    workspace->commandLock.continueLock();

    // The layout may have changed the mode, which the view settings
    // window's stage layer buttons follow.
    if (QDocumentViewSettingsDialog* viewSettings = app->documentViewSettingsDialog())
        viewSettings->updateUI();

    if (bothViews)
        setPaintEmpty(false);

    workspace->setPanel(workspace->panel(), true, false, false, false);
    workspace->updateViewport(false);
    workspace->updateViewportUI();
    logStream() << "SetWorkspaceUICommand::setWorkspaceUI done " << id << "\n";
}
