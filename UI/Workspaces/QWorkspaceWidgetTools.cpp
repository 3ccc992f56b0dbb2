// QWorkspaceWidget: tool switches, the progress jobs' preview requests and
// the playback glue between the canvas views and the project's timing.

#include "UI/Workspaces/QWorkspaceWidget.h"

#include "App/App/Application.h"
#include "Core/CanvasToolsSettings.h"
#include "Core/Layer.h"
#include "Core/Log.h"
#include "Core/Panel.h"
#include "Core/Project.h"
#include "Core/ProjectSettings.h"
#include "Core/StageToolsSettings.h"
#include "UI/Palettes/QPaletteWidget.h"
#include "UI/Palettes/QPanelTimelineArea.h"
#include "UI/QCustomApplication.h"
#include "UI/TimeLinePlaybackCubeb.h"
#include "UI/Workspaces/CanvasPlaybackFrames.h"
#include "UI/Workspaces/QCanvasGLWidget.h"
#include "UI/Workspaces/QCanvasViewWidget.h"
#include "UI/Workspaces/QWorkspaceMenuBar.h"
#include "UI/Workspaces/QWorkspaceToolbarWidget.h"
#include "UI/Workspaces/SemaphoreRelease.h"
#include "UI/Workspaces/WorkspaceGL.h"

#include <QApplication>

// ---------------------------------------------------------------- tools

void QWorkspaceWidget::setCurrentCanvasTool(CanvasToolMode tool) {
    completeTool(true);
    Application* application = Application::current();
    if (application && application->canvasToolsSettings())
        application->canvasToolsSettings()->setCurrentTool(tool);
    updateViewport(false);
    if (application)
        application->updateUI_toolsChanged();
    // Typing into a text layer must not trigger the menus' single keys.
    if (QWorkspaceMenuBar* menuBar = workspaceMenuBar())
        menuBar->setViewportToolContextMode(tool == CanvasToolText ? ViewportToolContextModeText
                                                                   : ViewportToolContextModeNone);
}

void QWorkspaceWidget::setCurrentStageTool(StageToolMode tool) {
    completeTool(true);
    Application* application = Application::current();
    if (application && application->stageToolsSettings())
        application->stageToolsSettings()->setCurrentTool(tool);
    updateViewport(false);
    if (application)
        application->updateUI_toolsChanged();
}

// ---------------------------------------------------------------- previews

void QWorkspaceWidget::generatePanelPreviewSlot(std::shared_ptr<Panel>* panel) {
    SemaphoreRelease release(mainThreadSemaphore);
    logStream() << "QWorkspaceWidget::generatePanelPreviewSlot " << (panel && *panel ? (*panel)->name() : std::string())
                << "\n";
    if (m_gl && panel && *panel)
        m_gl->generatePanelPreview(*panel, false);
}

void QWorkspaceWidget::generateLayerPreviewSlot(std::shared_ptr<Layer>* layer) {
    SemaphoreRelease release(mainThreadSemaphore);
    logStream() << "QWorkspaceWidget::generateLayerPreviewSlot " << (layer && *layer ? (*layer)->label() : std::string())
                << "\n";
    if (layer && *layer)
        generateLayerPreview(*layer);
}

// ---------------------------------------------------------------- playback

QWorkspaceWidget::PlaybackTimes QWorkspaceWidget::playbackTimes(ProjectSettings& settings, size_t panelCount) {
    PlaybackTimes times;
    // A zero rate in a damaged project file would divide by zero.
    const int64_t fps = std::max<int64_t>(1, settings.framesPerSecond());
    times.currentTime = int64_t(settings.currentFrame()) * 1000000 / fps;
    times.loop = settings.playbackLoop();
    if (settings.playbackType() != ProjectPlaybackTypeFixed) {
        times.audio = !settings.audioMute();
        settings.updateTimingPanelDurationsList();
        const auto& list = settings.timingPanelDurationsList();
        times.endTime = list.empty() ? 0 : int64_t(list.back()) * 1000000 / fps;
    } else {
        times.endTime = int64_t(panelCount) * settings.fixedPlaybackFrameInterval() * 1000000 / fps;
    }
    // At or past the end, a play starts over: the clock runs from the
    // project's frame, and from the end it would show nothing.
    if (times.currentTime >= times.endTime) {
        settings.setCurrentFrame(0);
        times.currentTime = 0;
    }
    return times;
}

void QWorkspaceWidget::updateTimeLinePlayback() {
    Application* application = Application::current();
    Project* project = application ? application->project() : nullptr;
    if (!project || !project->settings())
        return;
    m_playbackTimes = playbackTimes(*project->settings(), project->panelCount());
    logStream() << "currentTime " << m_playbackTimes.currentTime << "\n";
    m_timeLinePlayback->setCurrentTime(m_playbackTimes.currentTime);
    m_timeLinePlayback->setEndTime(m_playbackTimes.endTime);
    m_timeLinePlayback->setLoop(m_playbackTimes.loop);
    m_timeLinePlayback->setPlayAudio(m_playbackTimes.audio);
}

void QWorkspaceWidget::playbackFrameMoved(int frame) {
    QCanvasViewWidget* canvasView = m_gl ? m_gl->canvasViewWidget() : nullptr;
    QCanvasGLWidget* view = canvasView ? canvasView->activeGLWidget() : nullptr;
    if (frame < 0) {
        // A run that reached its end: the views leave playback mode, on the
        // panel the run ended on.
        if (playbackActive() && !m_timeLinePlayback->playing()) {
            if (view)
                view->settlePlaybackPanel();
            endPlayback();
        }
        return;
    }
    if (view && view->playback())
        view->updateGL();
    followPlayingPanel(frame);
    // The timeline's playhead: its palette may float in a window of its own.
    for (QWidget* top : QApplication::topLevelWidgets())
        for (QPanelTimelineArea* area : top->findChildren<QPanelTimelineArea*>())
            if (area->isVisible())
                area->update();
}

void QWorkspaceWidget::followPlayingPanel(int frame) {
    if (!playbackActive())
        return;
    Application* application = Application::current();
    Project* project = application ? application->project() : nullptr;
    if (!project || !project->settings())
        return;
    QCanvasViewWidget* canvasView = m_gl ? m_gl->canvasViewWidget() : nullptr;
    QCanvasGLWidget* view = canvasView ? canvasView->activeGLWidget() : nullptr;
    // The view chose what it painted; hidden (the stage shown), it paints
    // nothing and the frame says which panel plays.
    int shown = view && view->isVisible() ? view->playbackCurrentPanelIdx() : -1;
    if (shown < 0) {
        int f = frame;
        CanvasPlaybackFrames::choose(CanvasPlaybackFrames::timingOf(*project), f, shown);
    }
    if (shown < 0 || shown == m_playbackShownIndex)
        return;
    m_playbackShownIndex = shown;
    updateWindowTitle();
    // The palettes that mark the current panel mark the one that plays.
    if (g_customApplication)
        for (const char* name : {"Panel Control", "Panel Timeline", "Panel Organiser"})
            if (QPaletteWidget* palette = g_customApplication->paletteWidget(QString::fromLatin1(name)))
                palette->updateUI_projectChanged();
}

void QWorkspaceWidget::endPlayback() {
    Application* application = Application::current();
    Project* project = application ? application->project() : nullptr;
    const int frame = project && project->settings() ? project->settings()->currentFrame() : -1;
    if (playbackActive())
        setPlaybackActive(false);
    m_playbackEndFrame = frame;
}

bool QWorkspaceWidget::playbackActive() const {
    QCanvasViewWidget* canvasView = m_gl ? m_gl->canvasViewWidget() : nullptr;
    QCanvasGLWidget* active = canvasView ? canvasView->activeGLWidget() : nullptr;
    return active && active->playback();
}

void QWorkspaceWidget::setPlaybackActive(bool active) {
    Application* application = Application::current();
    Project* project = application ? application->project() : nullptr;
    if (!project || !m_gl)
        return;
    QCanvasViewWidget* canvasView = m_gl->canvasViewWidget();
    QCanvasGLWidget* view = canvasView ? canvasView->activeGLWidget() : nullptr;
    if (active) {
        // Where the last run ended by itself, with the frame left there, a
        // play starts over rather than showing the end again.
        if (project->settings() && m_playbackEndFrame >= 0 &&
            project->settings()->currentFrame() == m_playbackEndFrame)
            project->settings()->setCurrentFrame(0);
        m_playbackEndFrame = -1;
        m_playbackShownIndex = -1;
        if (canvasView && canvasView->mode() != QCanvasViewWidgetModePlayback)
            canvasView->setMode(QCanvasViewWidgetModePlayback, false);
        if (project->settings())
            project->settings()->updateTimingPanelDurationsList();
        if (view)
            view->setPlayback(true, true);
        updateTimeLinePlayback();
        m_timeLinePlayback->play();
        application->updateUI_projectChanged();
        emit playbackActiveChanged();
    } else {
        stopPlayback(true);
    }
}

void QWorkspaceWidget::stopPlayback(bool selectShownPanel) {
    Application* application = Application::current();
    Project* project = application ? application->project() : nullptr;
    if (!project || !m_gl)
        return;
    QCanvasViewWidget* canvasView = m_gl->canvasViewWidget();
    QCanvasGLWidget* view = canvasView ? canvasView->activeGLWidget() : nullptr;
    m_timeLinePlayback->stop();
    if (m_toolbarWidget)
        m_toolbarWidget->setNotice(QString());
    m_playbackEndFrame = -1;
    // The view gets back the mode the user had before the panel the play
    // stopped on is shown: a panel shown in the playback mode leaves the
    // tools that the mode locks disabled.
    if (canvasView && canvasView->mode() == QCanvasViewWidgetModePlayback)
        canvasView->setMode(canvasView->modePrevious(), false);
    if (view)
        view->setPlayback(false, selectShownPanel);
    m_playbackShownIndex = -1;
    updateWindowTitle();
    application->updateUI_projectChanged();
    // The tool palettes follow the view's mode, and only this notice
    // refreshes them when no panel change did.
    application->updateUI_toolsChanged();
    emit playbackActiveChanged();
}
