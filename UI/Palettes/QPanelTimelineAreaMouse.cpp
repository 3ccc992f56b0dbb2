/*
 * Turns the mouse state kept on the timeline view into edits of the project. mouseUpdate offers
 * the state to the layout edges, then to the ruler and the sidebar, and then to the panel and clip
 * handlers of the current tool. A gesture spans several calls, so what it grabbed stays in fields
 * of the view from the press until the release. The retiming tools write trial values straight
 * into the project while the button is held, put the old values back on release and then run
 * commands with the result. Moves of panels, clips and tracks leave as drags that carry ids.
 * Handlers report a cursor number and a marker position, which mouseUpdate compares with those of
 * the previous call.
 */
#include "UI/Palettes/QPanelTimelineAreaMouse.h"

#include "App/App/ProjectPanelManagerUtils.h"
#include "App/Drawing/DrawSkiaTimeline.h"
#include "Commands-Qt/AudioTrackCommands.h"
#include "Commands-Qt/PanelSelectionCommands.h"
#include "Commands/Command.h"
#include "Core/Clip.h"
#include "Core/Guid.h"
#include "Core/Log.h"
#include "Core/Panel.h"
#include "Core/Project.h"
#include "Core/ProjectSettings.h"
#include "Core/Track.h"
#include "UI/CurrentApplication.h"
#include "UI/Dialogs/QTrackInformationDialog.h"
#include "UI/Palettes/PaletteContext.h"
#include "UI/Palettes/PanelDragPayload.h"
#include "UI/Palettes/QPanelTimelineArea.h"
#include "UI/Palettes/QPanelTimelinePaletteWidget.h"
#include "UI/Palettes/TimelineDragPayload.h"
#include "UI/Palettes/TimelineEditRules.h"
#include "UI/QCustomApplication.h"
#include "UI/QPanelUtils.h"
#include "UI/QProjectPanelManager.h"
#include "UI/TimeLinePlaybackCubeb.h"
#include "UI/Workspaces/QCanvasGLWidget.h"
#include "UI/Workspaces/QCanvasViewWidget.h"
#include "UI/Workspaces/QWorkspaceWidget.h"
#include "UI/Workspaces/WorkspaceGL.h"

#include <QDrag>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QMimeData>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <deque>
#include <set>

namespace {

// Hands the list over as a single command, so that a gesture which touches several clips or panels
// reaches PaletteContext in one piece.
void runCompound(std::deque<Command*>& commands, const char* label)
{
    PaletteContext::run(new CompoundCommand(commands, label, false));
}

// The application pointer is tested here, so callers can use this after an edit without testing it
// themselves.
void projectChanged()
{
    if (g_customApplication)
        g_customApplication->updateUI_projectChanged();
}

// A drag image of one line of text on the timeline's dark label.
QPixmap labelPixmap(const QString& text, int left, int top, const QString& style, float ratio)
{
    // This widget lives on the stack and is not shown; it serves just to be rendered. The label
    // becomes its child through the layout and is deleted with it.
    QWidget widget;
    auto* layout = new QVBoxLayout(&widget);
    layout->setSpacing(8);
    layout->setContentsMargins(left, top, left, top);
    widget.setStyleSheet(style);
    layout->addWidget(new QLabel(text));
    // Nothing has laid the widget out yet, so it must be sized to its text before it is grabbed.
    widget.adjustSize();
    QPixmap pixmap = widget.grab();
    // Changes how many logical points the grabbed pixels stand for; nothing is rendered again. At
    // ratio 2, 60 pixels count as 30 points.
    pixmap.setDevicePixelRatio(ratio);
    return pixmap;
}

const QString kTrackLabelStyle = QStringLiteral(
    "color: rgb(200, 200, 200);\t\t\t  background-color: rgb(80, 80, 80);\t\t\t  font-size: 10px;");
const QString kListLabelStyle = QStringLiteral(
    "color: rgb(200, 200, 200);\t\t\t\t\t\t\t\t\t\t   background-color: rgb(80, 80, 80);\t\t\t\t\t\t\t\t\t\t"
    "   font-size: 10px;\t\t\t\t\t\t\t\t\t\t   ");

// One panel's cell on the panel track.
struct PanelCell {
    // Position in the timing list, which the handlers also use as the panel's index in the
    // project.
    int index = 0;
    int start = 0;  // first frame
    // Exclusive: with an end of 24 the cell covers frames 0 to 23, and frame 24 belongs to the
    // next one.
    int end = 0;    // the timing list's entry
    int left = 0;   // L
    int right = 0;  // R
    // The left edge moved right to the sidebar's border when the cell is scrolled partly beneath
    // it, so that hit tests leave out the covered part.
    int visibleLeft = 0;
};

// Works the cells out anew from the cumulative end frames. With ends 24, 24, 60, two pixels per
// frame, a sidebar of 100 and no scroll, index 0 spans x 100 to 148 and index 2 spans 148 to 220;
// index 1 has no frames and gets no cell.
std::vector<PanelCell> panelCells(const QPanelTimelineArea& view, const Project& project)
{
    std::vector<PanelCell> cells;
    const float w = view.pixelsPerFrame();
    int previous = 0;
    int index = 0;
    for (int end : project.settings()->timingPanelDurationsList()) {
        if (end > previous) {
            PanelCell cell;
            cell.index = index;
            cell.start = previous;
            cell.end = end;
            // The left edge is truncated from the whole sum, the width on its own, so neighbours
            // can be a pixel apart. With ends 1, 2, 3 at half a pixel per frame and a sidebar of
            // 100, the second cell ends at 100 and the third starts at 101.
            cell.left = int(float(view.sideBarWidth) + (float(previous) * w + float(view.scrollX)));
            cell.right = cell.left + int(float(end - previous) * w);
            cell.visibleLeft = std::max(cell.left, view.sideBarWidth);
            cells.push_back(cell);
        }
        // Keeps the running start from moving back if an entry is smaller than the one before it.
        previous = std::max(previous, end);
        // Counts panels without a cell too; otherwise the later cells would point at the wrong
        // panels.
        ++index;
    }
    return cells;
}

// A cell scrolled wholly beneath the sidebar has its right edge left of the border and fails the
// first test; one beyond the right side of the view fails the second.
bool onScreen(const QPanelTimelineArea& view, const PanelCell& cell)
{
    return cell.right >= view.sideBarWidth && cell.visibleLeft < view.width();
}

// A clip's cell on its track's row.
struct ClipCell {
    int left = 0;   // M
    int right = 0;  // N
    int visibleLeft = 0;
    bool onScreen = false;
};

// Clip times are microseconds, so they go through frames to pixels. At 24 frames per second and
// two pixels per frame, a clip from 2,000,000 to 3,500,000 starts 96 pixels after the scrolled
// origin and is 72 pixels wide.
ClipCell clipCell(const QPanelTimelineArea& view, const Clip& clip, int fps)
{
    const float w = view.pixelsPerFrame();
    ClipCell cell;
    cell.left = view.sideBarWidth + view.scrollX + int(float(clip.timelineIn() * fps) * w / 1000000.0f);
    cell.right = cell.left + int(float((clip.timelineOut() - clip.timelineIn()) * fps) * w / 1000000.0f);
    cell.visibleLeft = std::max(cell.left, view.sideBarWidth);
    cell.onScreen = cell.right >= view.sideBarWidth && cell.visibleLeft < view.width();
    return cell;
}

// Both bounds are inclusive: a row at 100 with height 40 takes y 100 to 139. A pointer in the gap
// between two rows matches no track.
bool inTrackRow(const QPanelTimelineArea& view, size_t i, int y)
{
    const int top = view.trackRowTop(i);
    return y >= top && y <= top + view.audioTrackHeight - 1;
}

// The bound lies 10 pixels below the panel track, halfway to the first audio row, so clip tools
// stay idle while the pointer is on the panels.
bool inClipArea(const QPanelTimelineArea& view)
{
    return view.mouseY > view.headerHeight + view.panelTrackHeight + view.scrollY + 10;
}

// Tests x alone, so the caller must have matched the row already. The right edge is left out
// because the next clip may start on that pixel.
bool inCell(const QPanelTimelineArea& view, const ClipCell& cell)
{
    return view.mouseX >= cell.visibleLeft && view.mouseX <= cell.right - 1;
}

// The microseconds of dx pixels, and the pixels of a time difference.
long long timeOfPixels(int dx, float w, int fps)
{
    // 48 pixels at two pixels per frame and 24 frames per second are 24 frames, so 1,000,000. A
    // movement to the left gives a negative time.
    return (long long)(float(dx) / w / float(fps) * 1000000.0f);
}

// Inverse of timeOfPixels apart from the fraction that the cast cuts off: 1,000,000 gives 48
// pixels under the same scale.
int pixelsOfTime(long long d, float w, int fps)
{
    return int(float(d) * w * float(fps) / 1000000.0f);
}

} // namespace

// The handlers dereference the view without a test, so it must not be null and must outlive this
// object.
QPanelTimelineAreaMouse::QPanelTimelineAreaMouse(QPanelTimelineArea* view) : m_view(view) {}

// Meant to run once per change of the mouse state. The first handler that returns true among the
// edges, ruler and sidebar ends the call; the tool handlers return nothing and each checks for
// itself whether the pointer is on its rows.
void QPanelTimelineAreaMouse::mouseUpdate()
{
    // Runs before the cursor number and marker are reset, so both keep their values while an edge
    // is hovered or dragged. The edges use Qt's override cursor instead of the cursor number.
    if (mouseUpdateResizeSidebar() || mouseUpdateResizePanelTrack() || mouseUpdateResizeAudioTracks())
        return;
    // The old values are saved and the fields reset, so a handler that does not apply needs to do
    // nothing for its marker and cursor to disappear.
    const int cursorType = m_view->cursorType;
    const int markerLineX = m_view->markerLineX;
    m_view->cursorType = 0;
    m_view->markerLineX = -1;
    if (mouseUpdateHeader() || mouseUpdateSidebar())
        return;
    // The ruler returns false during a scrub when the frame has not changed, so the flags have to
    // be tested here as well. Without that, a tool would react when a scrub wanders over the
    // tracks.
    if (!m_view->scrubbing && !m_view->resumePlaybackAfterScrub) {
        // Read again before each test instead of once, since a handler may run a whole drag or a
        // message box before the next test is reached.
        const auto tool = [this] { return m_view->palette->timelineTool(); };
        if (tool() == PanelTimelineToolHand)
            mouseUpdateHandTool();
        if (tool() == PanelTimelineToolCursor)
            mouseUpdateMovePanelTool();
        if (tool() == PanelTimelineToolRipple)
            mouseUpdateRRPanelTool(true);
        if (tool() == PanelTimelineToolRoll)
            mouseUpdateRRPanelTool(false);
        if (tool() == PanelTimelineToolRazor)
            mouseUpdateRazerPanelTool();
        if (tool() == PanelTimelineToolCursor)
            mouseUpdateMoveClipTool();
        if (tool() == PanelTimelineToolRipple)
            mouseUpdateRRClipTool(true);
        if (tool() == PanelTimelineToolRoll)
            mouseUpdateRRClipTool(false);
        if (tool() == PanelTimelineToolRazor)
            mouseUpdateRazerClipTool();
    }
    if (m_view->markerLineX != markerLineX)
        m_view->update();
    // The cursor is applied on a change only, not on each mouse move.
    if (m_view->cursorType != cursorType)
        applyCursor(m_view->cursorType);
}

// ---------------------------------------------------------------- layout edges

bool QPanelTimelineAreaMouse::mouseUpdateResizeSidebar()
{
    QPanelTimelineArea& v = *m_view;
    // The comparisons are strict, so a sidebar of 200 is caught from x 197 to 203. The ruler's
    // height is left out, which keeps its presses for scrubbing.
    const bool inZone =
        v.mouseY > v.headerHeight && v.sideBarWidth - 4 < v.mouseX && v.mouseX < v.sideBarWidth + 4;
    // Within the zone the width is left as it is, even with the button held. It is stored below,
    // once the pointer has moved four pixels or more from the edge.
    if (inZone) {
        // Override cursors form a stack in Qt. The flag makes sure that one is pushed however many
        // moves arrive, so that the single restore below brings the old cursor back.
        if (!v.sideBarResizeCursorShown) {
            QGuiApplication::setOverrideCursor(Qt::SplitHCursor);
            v.sideBarResizeCursorShown = true;
        }
        if (v.mouseJustPressed)
            v.resizingSideBar = true;
        return true;
    }
    if (v.mouseHeld) {
        // The button went down somewhere else and the pointer is merely passing, so the event is
        // left to the other handlers.
        if (!v.resizingSideBar)
            return false;
        if (Project* project = openProjectWithSettings())
            project->settings()->setPanelTimelinePaletteSiderBarSize(TimelineEditRules::clampSize(
                v.mouseX, TimelineEditRules::kMinSideBarWidth, TimelineEditRules::kMaxSideBarWidth));
        v.update();
        return true;
    }
    // Reached with the button up and the pointer off the edge: the resize ends here, together with
    // its cursor.
    if (v.sideBarResizeCursorShown) {
        v.resizingSideBar = false;
        v.sideBarResizeCursorShown = false;
        QGuiApplication::restoreOverrideCursor();
    }
    return false;
}

namespace {

// The panel track and audio track edges share their steps: the edge, its
// flags, the stored size and the drawer cache to drop afterwards.
bool resizeEdge(QPanelTimelineArea& v, int edge, int origin, bool& cursorShown, bool& resizing, int low, int high,
                void (ProjectSettings::*store)(int32_t), void (DrawSkiaTimeline::*clearPreviews)())
{
    // Covers three pixels, 99 to 101 for an edge at 100. There is no test on x, so the edge can be
    // grabbed along the full width, sidebar included.
    const bool inZone = edge - 2 < v.mouseY && v.mouseY < edge + 2;
    // Plain hovering: the cursor is switched and nothing is resized. A press or a release skips
    // this block.
    if (!v.mouseHeld && !v.mouseJustReleased) {
        if (inZone) {
            if (!cursorShown) {
                QGuiApplication::setOverrideCursor(Qt::SplitVCursor);
                cursorShown = true;
            }
            return true;
        }
        if (cursorShown) {
            cursorShown = false;
            QGuiApplication::restoreOverrideCursor();
        }
    }
    if (v.mouseJustPressed && inZone)
        resizing = true;
    // The release is handled like a move, so the last pointer position is stored too. It needs a
    // press that began in the zone, which is what the flag records.
    if ((v.mouseHeld || v.mouseJustReleased) && resizing) {
        // The new height is the distance from the track's top: a pointer at 200 with the top at 60
        // asks for 140, which is then clamped. The raw pointer is fetched because shared pointers
        // have no operator for member pointers.
        if (Project* project = openProjectWithSettings())
            (project->settings().get()->*store)(TimelineEditRules::clampSize(v.mouseY - origin, low, high));
        // The cached previews are dropped once, at the end of the gesture, and not on each move,
        // so the drag itself does not force them to be made again.
        if (v.mouseJustReleased) {
            (v.drawTimeline.get()->*clearPreviews)();
            resizing = false;
            if (cursorShown) {
                cursorShown = false;
                QGuiApplication::restoreOverrideCursor();
            }
        }
        v.update();
        return true;
    }
    return false;
}

} // namespace

bool QPanelTimelineAreaMouse::mouseUpdateResizePanelTrack()
{
    QPanelTimelineArea& v = *m_view;
    // Top of the panel track on screen. The edge to grab lies one track height below it.
    const int origin = v.headerHeight + v.scrollY;
    return resizeEdge(v, origin + v.panelTrackHeight, origin, v.panelTrackResizeCursorShown, v.resizingPanelTrack,
                      TimelineEditRules::kMinPanelTrackHeight, TimelineEditRules::kMaxPanelTrackHeight,
                      &ProjectSettings::setPanelTimelinePalettePanelSize,
                      &DrawSkiaTimeline::clearPanelThumbanailPreviews);
}

bool QPanelTimelineAreaMouse::mouseUpdateResizeAudioTracks()
{
    QPanelTimelineArea& v = *m_view;
    // Top of the first audio row, 20 pixels below the panel track. Only this row's lower edge can
    // be grabbed, but the size it stores is the one height shared by the rows.
    const int origin = v.headerHeight + v.scrollY + v.panelTrackHeight + 20;
    return resizeEdge(v, origin + v.audioTrackHeight, origin, v.audioTrackResizeCursorShown, v.resizingAudioTracks,
                      TimelineEditRules::kMinAudioTrackHeight, TimelineEditRules::kMaxAudioTrackHeight,
                      &ProjectSettings::setPanelTimelinePaletteAudioSize, &DrawSkiaTimeline::clearAudioWaveformPreviews);
}

// ---------------------------------------------------------------- ruler

bool QPanelTimelineAreaMouse::mouseUpdateHeader()
{
    QPanelTimelineArea& v = *m_view;
    Project* project = openProjectWithSettings();
    QWorkspaceWidget* workspace = currentWorkspace();
    // The frame lookup below reads the last entry of the list, so an empty list has to be refused
    // first.
    if (!project || project->settings()->timingPanelDurationsList().empty() || !workspace || !workspace->gl())
        return false;
    ProjectSettings& settings = *project->settings();
    QCanvasViewWidget* canvasView = workspace->gl()->canvasViewWidget();
    QCanvasGLWidget* canvas = canvasView ? canvasView->activeGLWidget() : nullptr;
    // The last entry is the cumulative end, hence the total number of frames.
    const auto frameAt = [&] {
        return TimelineEditRules::frameAt(v.mouseX, v.sideBarWidth, v.scrollX, v.pixelsPerFrame(),
                                          settings.timingPanelDurationsList().back());
    };
    const auto notify = [] {
        g_customApplication->updateUI_canvasChanged();
        g_customApplication->updateUI_toolsChanged();
    };
    const ViewportMode mode = workspace->viewportMode();
    if (mode == ViewportModeCanvas) {
        if (!canvasView || !canvas)
            return false;
        // A scrub starts by a press in the ruler's height and then follows the pointer wherever it
        // goes, because the later branches test the flag and not the position.
        if (v.mouseJustPressed && v.mouseY < v.headerHeight) {
            if (canvasView->mode() != QCanvasViewWidgetModePlayback)
                canvasView->setMode(QCanvasViewWidgetModePlayback, false);
            v.scrubbing = true;
            // A running playback is stopped for the scrub, and the flag tells the release to start
            // it again.
            if (canvas->playback()) {
                v.resumePlaybackAfterScrub = true;
                if (TimeLinePlayback* playback = workspace->timeLinePlayback())
                    playback->stop();
                canvas->setPlayback(false, false);
            }
            canvas->setPreview(true);
            const int f = frameAt();
            if (f != settings.currentFrame()) {
                settings.setCurrentFrame(f);
                notify();
                v.update();
            }
            return true;
        }
        if (!v.scrubbing)
            return false;
        // The release does not read the pointer: the frame set by the last move stands. The stage
        // branch below differs and takes the frame from the release.
        if (v.mouseJustReleased) {
            v.scrubbing = false;
            // Playback goes on from the scrubbed frame, and the timing list is refreshed before
            // the audio player starts.
            if (v.resumePlaybackAfterScrub) {
                canvas->setPlayback(true, true);
                settings.updateTimingPanelDurationsList();
                canvas->setPlayback(true, true);
                if (TimeLinePlayback* playback = workspace->timeLinePlayback()) {
                    // Frame 36 at 24 frames per second gives 1,500,000. The cast comes before the
                    // product, which would overflow 32 bits from frame 2148 on, and the maximum
                    // prevents a division by zero.
                    const long long t =
                        (long long)settings.currentFrame() * 1000000 / std::max<long long>(1, settings.framesPerSecond());
                    logStream() << "A currentTime " << t << "\n";
                    playback->setCurrentTime(t);
                    playback->play();
                }
            } else {
                // Nothing was playing, so the canvas view goes back to the mode it had before the
                // press.
                canvasView->setMode(canvasView->modePrevious(), false);
                canvas->setPreview(false);
                canvas->setPlayback(false, true);
            }
            v.resumePlaybackAfterScrub = false;
            v.update();
            notify();
            return true;
        }
        const int f = frameAt();
        // Several pixels can fall on one frame. Returning false then lets the call go on to the
        // sidebar, and the tools are held off by the scrubbing flag.
        if (f == settings.currentFrame())
            return false;
        settings.setCurrentFrame(f);
        // Redraws the canvas alone during the scrub; the wider canvas and tools update waits for
        // the release.
        canvas->updateGL();
        v.update();
        return true;
    }
    // In modes other than canvas and stage the ruler does not take the mouse.
    if (mode != ViewportModeStage)
        return false;
    // In the stage mode a scrub moves the current frame, while the switch to another panel waits
    // for the release.
    if (v.mouseJustPressed && v.mouseY < v.headerHeight) {
        v.scrubbing = true;
        const int f = frameAt();
        if (f != settings.currentFrame()) {
            settings.setCurrentFrame(f);
            v.update();
        }
        return true;
    }
    if (!v.scrubbing)
        return false;
    const int f = frameAt();
    if (v.mouseJustReleased) {
        v.scrubbing = false;
        if (f != settings.currentFrame())
            settings.setCurrentFrame(f);
        int previous = 0;
        size_t index = 0;
        // Looks for the panel whose frames contain f. With ends 24 and 60, frame 30 fails the
        // first entry and lies between 24 and 60, so index 1 is found; frame 24 also belongs to
        // index 1, as ends are exclusive.
        for (int end : settings.timingPanelDurationsList()) {
            if (end > f && previous <= f) {
                std::shared_ptr<Panel> panel = project->panel(index);
                // Releasing on the panel that is already current must not add an undo step.
                if (panel && panel->uuid() != project->currentPanelUuid())
                    workspace->setPanelUndoable(panel->uuid(), false, true, false, false);
                break;
            }
            previous = end;
            ++index;
        }
        v.update();
        return true;
    }
    if (f == settings.currentFrame())
        return false;
    settings.setCurrentFrame(f);
    v.update();
    return true;
}

// ---------------------------------------------------------------- sidebar

bool QPanelTimelineAreaMouse::mouseUpdateSidebar()
{
    QPanelTimelineArea& v = *m_view;
    Project* project = openProjectWithSettings();
    if (!project)
        return false;
    const auto& tracks = project->tracks();
    const auto inRow = [&](size_t i) {
        // Rows repeat at the track height plus a gap of 10. With a ruler of 30, a panel track of
        // 100, height 40 and no scroll, the tops are 150, 200 and 250.
        const int top = v.headerHeight + v.scrollY + v.panelTrackHeight + 20 + int(i) * (v.audioTrackHeight + 10);
        return v.mouseX >= 0 && v.mouseX <= v.sideBarWidth - 1 && v.mouseY >= top &&
               v.mouseY <= top + v.audioTrackHeight - 1;
    };
    const auto rowTop = [&](size_t i) {
        return v.headerHeight + v.scrollY + v.panelTrackHeight + 20 + int(i) * (v.audioTrackHeight + 10);
    };
    if (v.mouseJustPressed) {
        // Locked tracks are included, unlike in the clip tools, since the lock itself is toggled
        // here.
        for (size_t i = 0; i < tracks.size(); ++i) {
            const std::shared_ptr<Track>& track = tracks[i];
            if (!track || !inRow(i))
                continue;
            const int top = rowTop(i);
            // Both icons share a band 25 to 40 pixels below the row's top and are told apart by x.
            // They act on the press and leave no pressed track, so no drag can grow out of them.
            const bool iconRows = v.mouseY >= top + 25 && v.mouseY <= top + 40;
            if (iconRows && v.mouseX >= 9 && v.mouseX <= 24) {
                PaletteContext::run(new SetEnableTrackCommand(track->uuid(), !track->enabled()));
                projectChanged();
                return true;
            }
            if (iconRows && v.mouseX >= 30 && v.mouseX <= 45) {
                PaletteContext::run(new SetLockTrackCommand(track->uuid(), !track->locked()));
                projectChanged();
                return true;
            }
            // The press alone changes nothing. The id waits for the pointer to move far enough for
            // a drag, or for the release to clear it.
            v.pressedTrackUuid = track->uuid();
            return true;
        }
    }
    // The distance is measured from the press, so a small tremble of the hand during a click does
    // not begin a drag.
    if (v.mouseHeld && !v.pressedTrackUuid.empty() &&
        TimelineEditRules::beyondDragDistance(v.pressX, v.pressY, v.mouseX, v.mouseY)) {
        logStream() << "Drag Track \n";
        if (std::shared_ptr<Track> track = project->track(v.pressedTrackUuid)) {
            auto* drag = new QDrag(&v);
            auto* mime = new QMimeData;
            mime->setData(TimelineDragPayload::kTrackMimeType, TimelineDragPayload::writeTrack(track->uuid()));
            // The drag takes ownership of the mime data.
            drag->setMimeData(mime);
            drag->setPixmap(labelPixmap(QString::fromStdString(track->label()), 6, 4, kTrackLabelStyle,
                                        QCustomApplication::devicePixelRatio(&v)));
            drag->setHotSpot(QPoint(4, 6));
            // Cleared before the drag runs. The release that ends a drag may not come through
            // here, and a leftover id would start a second drag on the next held move.
            v.pressedTrackUuid.clear();
            v.runDrag(*drag);
            drag->deleteLater();
            return true;
        }
    }
    if (v.mouseDoubleClicked) {
        logStream() << "m_mouseDoubleClick\n";
        for (size_t i = 0; i < tracks.size(); ++i) {
            // Copies the shared pointer, where the press loop uses a reference. The dialog and the
            // commands below may change the track list, and the track must live on while it is in
            // use.
            const std::shared_ptr<Track> track = tracks[i];
            if (!track || !inRow(i))
                continue;
            const int top = rowTop(i);
            // The band with x from 5 on, 10 to 29 pixels below the row's top, opens the dialog; a
            // double click elsewhere in the row selects the track's clips.
            if (v.mouseX >= 5 && v.mouseY >= top + 10 && v.mouseY <= top + 29) {
                editTrackInformation(track->uuid());
            } else {
                // An empty clip id comes first, the form used elsewhere here to drop the
                // selection, and the track's clips follow one by one.
                std::deque<Command*> commands{new SelectClipCommand("", track->uuid(), true, true)};
                for (const std::string& clip : track->clips())
                    commands.push_back(new SelectClipCommand(clip, track->uuid(), false, false));
                runCompound(commands, "Select Track Clips");
                projectChanged();
            }
            return true;
        }
    }
    // Returns false afterwards, so a release over the sidebar still reaches the tool whose gesture
    // began on the tracks.
    if (v.mouseJustReleased)
        v.pressedTrackUuid.clear();
    return false;
}

// Looks the track up by id and skips the dialog if it is gone. The refresh follows in either case,
// also when the dialog changed nothing.
void QPanelTimelineAreaMouse::editTrackInformation(const std::string& trackUuid)
{
    Project* project = openProjectWithSettings();
    QWorkspaceWidget* workspace = currentWorkspace();
    std::shared_ptr<Track> track = project ? project->track(trackUuid) : nullptr;
    if (track && workspace)
        QTrackInformationDialog::editTrack(*workspace, track);
    projectChanged();
}

// ---------------------------------------------------------------- panel tools

void QPanelTimelineAreaMouse::mouseUpdateHandTool()
{
    QPanelTimelineArea& v = *m_view;
    // Closed hand while the button is held, open hand otherwise; applyCursor maps the numbers.
    if (v.mouseX > v.sideBarWidth && v.mouseY > v.headerHeight)
        v.cursorType = v.mouseHeld ? 2 : 1;
    // Without horizontal movement there is nothing to scroll, and a release after a standstill
    // starts no glide.
    if (v.mouseX == v.previousMouseX)
        return;
    Project* project = openProjectWithSettings();
    if (!project || project->settings()->timingPanelDurationsList().empty())
        return;
    const int available = v.width() - v.sideBarWidth;
    const float q = float(project->settings()->timingPanelDurationsList().back()) * v.pixelsPerFrame();
    // When the panels fit into the room right of the sidebar, scrolling is refused.
    if (!(available < int(q)))
        return;
    if (v.mouseHeld) {
        v.cursorType = 2;
        const int n = v.mouseX - v.previousMouseX + v.scrollX;
        // Lowest scroll allowed, 20 pixels past the end of the panels. With 800 pixels of room and
        // 2000 of panels it is -1220. At the other end the scroll stops at 10, a small gap before
        // the first panel.
        const int limit = -int(q + 20.0f - float(available));
        v.scrollX = n <= limit ? limit : std::min(n, 10);
        v.update();
    } else if (v.mouseJustReleased) {
        // The glide starts with the pixels covered by the last move as its speed. The timer is
        // bound to the view, so it does not fire once the view is destroyed.
        v.inertialPosition = float(v.scrollX);
        v.inertialVelocity = float(v.mouseX - v.previousMouseX);
        QTimer::singleShot(QPanelTimelineArea::kInertialStepMs, &v, &QPanelTimelineArea::inertialScroll);
    }
}

// One gesture in three parts: the press notes the panel, a held move far enough away turns it into
// a drag, and a release without a drag changes the selection.
void QPanelTimelineAreaMouse::mouseUpdateMovePanelTool()
{
    QPanelTimelineArea& v = *m_view;
    Project* project = openProjectWithSettings();
    if (!project || project->settings()->timingPanelDurationsList().empty())
        return;
    const int top = v.headerHeight + v.scrollY;
    const bool onRows = v.mouseY >= top && v.mouseY <= top + v.panelTrackHeight - 1;
    if (v.mouseJustPressed && onRows) {
        for (const PanelCell& cell : panelCells(v, *project)) {
            if (onScreen(v, cell) && v.mouseX >= cell.visibleLeft && v.mouseX <= cell.right - 1) {
                if (std::shared_ptr<Panel> panel = project->panel(size_t(cell.index)))
                    v.pressedPanelUuid = panel->uuid();
                break;
            }
        }
        return;
    }
    if (v.mouseHeld && !v.mouseJustPressed && !v.pressedPanelUuid.empty() &&
        TimelineEditRules::beyondDragDistance(v.pressX, v.pressY, v.mouseX, v.mouseY)) {
        logStream() << "Drag Panel \n";
        if (project->panelCount() > 0) {
            // Copied before the field is cleared, as the drag still needs the id. The field must
            // be empty by the time the drag runs, or the next held move would start another.
            const std::string uuid = v.pressedPanelUuid;
            v.pressedPanelUuid.clear();
            startPanelDrag(*project, uuid);
        }
        return;
    }
    if (!v.mouseJustReleased || v.pressedPanelUuid.empty())
        return;
    // The selection is changed on release and not on press, so that pressing one of several
    // selected panels can still drag them together.
    const std::string current = project->currentPanelUuid();
    std::vector<std::string> selected;
    for (const auto& [uuid, on] : project->currentSelectedPanelsUuids())
        if (on)
            selected.push_back(uuid);
    Command* command = nullptr;
    if (g_customApplication->shiftModifier()) {
        const int a = project->panelIdx(current);
        const int b = project->panelIdx(v.pressedPanelUuid);
        if (a != -1 && b != -1) {
            // Shift adds the whole run between the current and the pressed panel, ends included,
            // in either direction: from current 5 to pressed 2 it adds 2, 3, 4 and 5. What was
            // selected before stays in the list.
            for (int i = std::min(a, b); i <= std::max(a, b); ++i)
                if (std::shared_ptr<Panel> panel = project->panel(size_t(i)))
                    selected.push_back(panel->uuid());
            command = new SetCurrentPanelCommand(selected, current, true, true, true, false);
        }
    } else if (g_customApplication->controlModifier()) {
        // Control toggles the pressed panel. The current panel is exempt, so it cannot be taken
        // out of the selection this way.
        if (v.pressedPanelUuid != current) {
            auto found = std::find(selected.begin(), selected.end(), v.pressedPanelUuid);
            if (found != selected.end())
                selected.erase(found);
            else
                selected.push_back(v.pressedPanelUuid);
            command = new SetCurrentPanelCommand(selected, current, true, true, true, false);
        }
    } else {
        command = new SetCurrentPanelCommand(v.pressedPanelUuid, true, true, true, false);
    }
    // Stays null when a panel is not found for the shift range, or when control was held on the
    // current panel.
    if (command)
        PaletteContext::run(command);
    v.pressedPanelUuid.clear();
}

// Runs the drag to its end before it returns. Panels travel as ids, and the project is refreshed
// here only when the drop reports a move.
void QPanelTimelineAreaMouse::startPanelDrag(Project& project, const std::string& uuid)
{
    QPanelTimelineArea& v = *m_view;
    const float ratio = QCustomApplication::devicePixelRatio(&v);
    auto* drag = new QDrag(&v);
    std::vector<std::string> uuids;
    const auto& selection = project.currentSelectedPanelsUuids();
    const auto found = selection.find(uuid);
    // The selection goes along only if the grabbed panel is part of it. Dragging a panel outside
    // the selection takes that panel alone.
    if (selection.size() >= 2 && found != selection.end() && found->second) {
        uuids = project.selectedPanelsUuids();
        drag->setPixmap(labelPixmap(QString::number(selection.size()) + QPanelTimelineArea::tr(" Panels"), 24, 16,
                                    kListLabelStyle, ratio));
        drag->setHotSpot(QPoint(10, 16));
    } else {
        uuids = {uuid};
        // On a low track the preview is still made 50 pixels high: at least 70, less the margin of
        // 20.
        const int h = std::max(v.panelTrackHeight, 70);
        drag->setPixmap(QPanelUtils::generateDragPreview(&project, project.panel(uuid), v.palette->thumbnailWidth(),
                                                         h - 20, v.palette->widgetWidth(), ratio, v.palette));
        drag->setHotSpot(QPoint(5, 5));
    }
    auto* mime = new QMimeData;
    mime->setData(PanelDragPayload::kPanelsMimeType, PanelDragPayload::write(uuids));
    drag->setMimeData(mime);
    if (v.runDrag(*drag) == Qt::MoveAction)
        projectChanged();
    drag->deleteLater();
}

// Ripple changes the panel left of the edge and lets later ones shift; roll moves the border and
// changes both neighbours. While no left panel is stored the first half looks for an edge, and
// once one is stored the second half applies the movement until the release.
void QPanelTimelineAreaMouse::mouseUpdateRRPanelTool(bool ripple)
{
    QPanelTimelineArea& v = *m_view;
    Project* project = openProjectWithSettings();
    if (!project || project->settings()->timingPanelDurationsList().empty())
        return;
    ProjectSettings& settings = *project->settings();
    const int cursor = ripple ? 28 : 31;
    const float w = v.pixelsPerFrame();
    const int top = v.headerHeight + v.scrollY;
    const bool onRows = v.mouseY >= top && v.mouseY <= top + v.panelTrackHeight - 1;
    if (v.retimeLeftPanelUuid.empty()) {
        v.retimeEdgeX = -1;
        // Receives the right edge of the last cell looked at, which after an unmatched loop is the
        // end of the last cell on screen.
        int t = -1;
        if (onRows) {
            for (const PanelCell& cell : panelCells(v, *project)) {
                if (!onScreen(v, cell))
                    continue;
                t = cell.right;
                const int span = cell.right - cell.visibleLeft;
                // Width of the grab zone, which starts 10 pixels before the edge. A cell of 100
                // pixels is caught from -10 to +19 around its left edge; one of 20 pixels from -10
                // to +9, so at most half of a narrow cell is taken.
                const int z = span < 40 ? span / 2 + 10 : 30;
                if (v.mouseX >= cell.visibleLeft - 10 && v.mouseX <= cell.visibleLeft + z - 11) {
                    v.cursorType = cursor;
                    v.markerLineX = v.retimeEdgeX = cell.visibleLeft;
                    if (v.mouseJustPressed) {
                        std::shared_ptr<Panel> right = project->panel(size_t(cell.index));
                        v.retimeRightPanelUuid = right ? right->uuid() : std::string();
                        v.retimeRightDuration = settings.customTimingPanelDuration(v.retimeRightPanelUuid);
                        const auto& ends = settings.timingPanelDurationsList();
                        // Walks back to the nearest panel whose cumulative end is above 0. Before
                        // the first cell with frames there is none; the left id then stays empty
                        // and no gesture starts, because the start of the timeline is fixed.
                        for (int k = cell.index - 1; k >= 0; --k) {
                            std::shared_ptr<Panel> left = project->panel(size_t(k));
                            if (size_t(k) < ends.size() && ends[size_t(k)] > 0 && left) {
                                v.retimeLeftPanelUuid = left->uuid();
                                v.retimeLeftDuration = settings.customTimingPanelDuration(left->uuid());
                                break;
                            }
                        }
                    }
                    break;
                }
            }
        }
        // The end of the last cell has no cell after it to offer an edge, so it gets its own zone
        // of 20 pixels.
        if (v.retimeLeftPanelUuid.empty() && t != -1 && project->panelCount() > 0 && onRows &&
            v.mouseX >= t - 10 && v.mouseX <= t + 9) {
            v.cursorType = cursor;
            v.markerLineX = v.retimeEdgeX = t;
            if (v.mouseJustPressed) {
                std::shared_ptr<Panel> last = project->panel(project->panelCount() - 1);
                v.retimeLeftPanelUuid = last ? last->uuid() : std::string();
                v.retimeLeftDuration = settings.customTimingPanelDuration(v.retimeLeftPanelUuid);
                // An empty right id marks the end of the timeline, where there is no neighbour to
                // trade frames with.
                v.retimeRightPanelUuid.clear();
            }
        }
    }
    if (v.retimeLeftPanelUuid.empty())
        return;
    // At the end of the timeline the roll tool therefore works like ripple and changes just the
    // last panel.
    const bool roll = !ripple && !v.retimeRightPanelUuid.empty();
    // Measured from the press and combined with the durations stored then, so repeated moves do
    // not add up.
    const int diff = v.mouseX - v.pressX;
    const int g = TimelineEditRules::framesOfMovement(diff, w);
    const int e = v.retimeLeftDuration;
    const int l = v.retimeRightDuration;
    const TimelineEditRules::PanelRetime durations = TimelineEditRules::panelRetime(roll, e, l, g);
    if (v.mouseHeld) {
        v.cursorType = cursor;
        if (roll) {
            // The marker follows the pointer until one of the panels would drop below zero frames.
            // With durations 10 and 20, four pixels per frame and the edge at 300, it stops at 260
            // on the left and 380 on the right.
            if (e + g >= 0 && l - g >= 0)
                v.markerLineX = v.retimeEdgeX + diff;
            else if (e + g <= 0)
                v.markerLineX = v.retimeEdgeX - int(float(e) * w);
            else
                v.markerLineX = v.retimeEdgeX + int(float(l) * w);
        } else {
            v.markerLineX = e + g >= 0 ? v.retimeEdgeX + diff : v.retimeEdgeX - int(float(e) * w);
        }
        // A trial value written past the commands, so the view can show the result during the
        // drag. The release has to take it back.
        settings.setCustomTimingPanelDuration(v.retimeLeftPanelUuid, durations.left);
        if (roll)
            settings.setCustomTimingPanelDuration(v.retimeRightPanelUuid, durations.right);
        settings.updateTimingPanelDurationsList();
        v.update();
        return;
    }
    if (!v.mouseJustReleased)
        return;
    logStream() << "Release Mouse: " << (ripple ? 1 : 0) << " " << (v.retimeRightPanelUuid.empty() ? 0 : 1) << "\n";
    // The commands record the durations from before the gesture.
    settings.setCustomTimingPanelDuration(v.retimeLeftPanelUuid, e);
    if (roll)
        settings.setCustomTimingPanelDuration(v.retimeRightPanelUuid, l);
    settings.updateTimingPanelDurationsList();
    std::deque<Command*> commands{new SetBasicTimingPanelDurationCommand(v.retimeLeftPanelUuid, durations.left)};
    if (roll)
        commands.push_back(new SetBasicTimingPanelDurationCommand(v.retimeRightPanelUuid, durations.right));
    runCompound(commands, "Panel Timeline Retiming");
    // An empty left id ends the gesture and lets the next call search for an edge again.
    v.retimeLeftPanelUuid.clear();
    v.retimeRightPanelUuid.clear();
    v.update();
}

// Shows the marker while hovering and cuts on the release; no press is recorded.
void QPanelTimelineAreaMouse::mouseUpdateRazerPanelTool()
{
    QPanelTimelineArea& v = *m_view;
    Project* project = openProjectWithSettings();
    if (!project || project->settings()->timingPanelDurationsList().empty())
        return;
    const int top = v.headerHeight + v.scrollY;
    if (v.mouseY < top || v.mouseY > top + v.panelTrackHeight)
        return;
    const float w = v.pixelsPerFrame();
    for (const PanelCell& cell : panelCells(v, *project)) {
        const int c = cell.left;
        const int b = int(float(cell.end - cell.start) * w);
        const int d = std::max(c, v.sideBarWidth);
        // Both edges are excluded, so the cut falls strictly inside the visible part of the cell.
        if (!(c + b >= v.sideBarWidth && d < v.width() && d < v.mouseX && v.mouseX < c + b))
            continue;
        if (v.mouseJustReleased) {
            std::shared_ptr<Panel> panel = project->panel(size_t(cell.index));
            auto* manager = g_customApplication
                                ? dynamic_cast<QProjectPanelManager*>(g_customApplication->projectPanelManager())
                                : nullptr;
            if (panel && manager && manager->utils()) {
                std::string name;
                const int next = manager->utils()->nextPanelName(panel->uuid(), name);
                // The copy must come directly after the panel being cut. If the next free name
                // belongs to another position, nothing is cut and the user is told.
                if (next == cell.index + 1) {
                    // The cut and both new durations are one undo step, so
                    // that undo gives the panel back its whole length.
                    const TimelineEditRules::PanelRetime durations =
                        TimelineEditRules::razorDurations(v.mouseX - c, b, w);
                    const std::string cut = panel->uuid();
                    // The callback adds its commands to the list of the duplication. The cut panel
                    // gets the left part and the first copy the right part; with no copy only the
                    // first command is added.
                    manager->duplicatePanel(
                        panel, PanelIncrement(0), false, true,
                        [&](const std::vector<std::string>& copies, std::deque<Command*>& commands) {
                            commands.push_back(new SetBasicTimingPanelDurationCommand(cut, durations.left));
                            if (!copies.empty())
                                commands.push_back(
                                    new SetBasicTimingPanelDurationCommand(copies.front(), durations.right));
                        });
                    project->settings()->updateTimingPanelDurationsList();
                    v.update();
                } else {
                    logStream() << "Razor Tool: No Following " << cell.index << " " << next << "\n";
                    QMessageBox box(QMessageBox::Information,
                                    g_customApplication->appName() + QPanelTimelineArea::tr(": Razor Tool"),
                                    QPanelTimelineArea::tr("Razor Tool:\n\nNo Following Panel Name Available."),
                                    QMessageBox::Ok);
                    if (QWorkspaceWidget* workspace = currentWorkspace())
                        workspace->runMessageBox(box);
                }
            }
        }
        // Also reached on plain hovering, so the marker shows where a release would cut.
        v.markerLineX = v.mouseX;
        v.cursorType = 34;
        break;
    }
}

// ---------------------------------------------------------------- clip tools

void QPanelTimelineAreaMouse::mouseUpdateMoveClipTool()
{
    QPanelTimelineArea& v = *m_view;
    Project* project = openProjectWithSettings();
    if (!project || project->settings()->timingPanelDurationsList().empty())
        return;
    const int fps = project->settings()->framesPerSecond();
    const auto& tracks = project->tracks();
    if (v.mouseJustPressed) {
        // Each press starts from a clean state, so a press outside the clip area leaves nothing to
        // drag.
        v.pressedClipUuid.clear();
        v.pressedClipTrackUuid.clear();
        v.pressedClipLeftX = -1;
        v.pressedClipWasSelected = false;
        if (!inClipArea(v))
            return;
        bool someSelection = false;
        bool hit = false;
        for (size_t i = 0; i < tracks.size() && !hit; ++i) {
            const std::shared_ptr<Track>& track = tracks[i];
            // Locked tracks can neither be grabbed from nor count as holding a selection.
            if (!track || track->locked())
                continue;
            const auto& selection = track->selectedClips();
            // A list that starts with an empty id counts as no selection.
            someSelection = someSelection || (!selection.empty() && !selection.front().empty());
            if (!inTrackRow(v, i, v.mouseY))
                continue;
            for (const std::string& uuid : track->clips()) {
                std::shared_ptr<Clip> clip = project->clip(uuid);
                if (!clip)
                    continue;
                const ClipCell cell = clipCell(v, *clip, fps);
                if (!cell.onScreen || !inCell(v, cell))
                    continue;
                v.pressedClipUuid = uuid;
                v.pressedClipTrackUuid = track->uuid();
                v.pressedClipLeftX = cell.visibleLeft;
                // A clip that is already selected keeps the selection as it stands, so several
                // clips can be dragged together. The flag makes a release without a drag deselect
                // instead. Other clips are selected at once, on the press.
                if (std::find(selection.begin(), selection.end(), uuid) != selection.end()) {
                    v.pressedClipWasSelected = true;
                } else {
                    logStream() << "-SelectClipCommand \n";
                    PaletteContext::run(
                        new SelectClipCommand(uuid, track->uuid(), true, !g_customApplication->shiftModifier()));
                }
                hit = true;
                break;
            }
        }
        // A press on empty space clears the selection. It is skipped when nothing is selected,
        // which saves a command without effect; the first track merely supplies an id.
        if (!hit && someSelection && !tracks.empty() && tracks.front())
            PaletteContext::run(new SelectClipCommand("", tracks.front()->uuid(), true, true));
        v.update();
        return;
    }
    if (v.mouseHeld && !v.pressedClipUuid.empty() &&
        TimelineEditRules::beyondDragDistance(v.pressX, v.pressY, v.mouseX, v.mouseY) &&
        project->clip(v.pressedClipUuid)) {
        logStream() << "Drag Clip \n";
        startClipDrag(*project);
        return;
    }
    if (v.mouseJustReleased && !v.pressedClipUuid.empty()) {
        // A click on a selected clip without a drag drops the selection. The track is found
        // through its clips and not through the stored track id.
        if (v.pressedClipWasSelected) {
            for (const std::shared_ptr<Track>& track : tracks) {
                if (track && std::find(track->clips().begin(), track->clips().end(), v.pressedClipUuid) !=
                                 track->clips().end())
                    PaletteContext::run(new SelectClipCommand("", track->uuid(), true, true));
            }
        }
        v.pressedClipUuid.clear();
        v.pressedClipTrackUuid.clear();
    }
}

// Lifts the clips off their track before the drag starts, so that the timeline shows them gone,
// and puts them back if no target takes them. Selected clips on other tracks stay where they are.
void QPanelTimelineAreaMouse::startClipDrag(Project& project)
{
    QPanelTimelineArea& v = *m_view;
    std::shared_ptr<Track> track = project.track(v.pressedClipTrackUuid);
    // Remembers what was removed, so it can be restored whatever happens to the track's selection
    // in the meantime.
    std::vector<std::string> taken;
    if (track) {
        for (const std::string& uuid : track->selectedClips())
            taken.push_back(uuid);
        if (taken.empty())
            taken.push_back(v.pressedClipUuid);
        for (const std::string& uuid : taken)
            track->removeClip(uuid);
        track->updateClipOrder(&project);
        v.update();
    }
    v.pressedClipWasSelected = false;
    auto* drag = new QDrag(&v);
    std::vector<TimelineDragPayload::ClipEntry> entries;
    if (track) {
        logStream() << "selectedClips " << track->selectedClips().size() << " " << v.pressedClipUuid << "\n";
        if (!track->selectedClips().empty()) {
            for (const std::string& uuid : track->selectedClips())
                entries.push_back({track->uuid(), uuid});
        }
    }
    // The payload holds at least the grabbed clip, even when the track reports no selection or no
    // longer exists.
    if (entries.empty())
        entries.push_back({v.pressedClipTrackUuid, v.pressedClipUuid});
    v.draggedClipUuid = v.pressedClipUuid;
    auto* mime = new QMimeData;
    mime->setData(TimelineDragPayload::kClipsMimeType, TimelineDragPayload::writeClips(entries));
    drag->setMimeData(mime);
    std::shared_ptr<Clip> grabbed = project.clip(v.pressedClipUuid);
    drag->setPixmap(labelPixmap(QString::fromStdString(grabbed ? grabbed->label() : std::string()), 6, 4,
                                kListLabelStyle, QCustomApplication::devicePixelRatio(&v)));
    drag->setHotSpot(QPoint(4, 6));
    // The pressed clip is forgotten before the drag runs, so that a later move cannot start it
    // again.
    v.pressedClipUuid.clear();
    v.pressedClipTrackUuid.clear();
    const Qt::DropAction result = v.runDrag(*drag);
    logStream() << "Qt::DropAction " << int(result) << "\n";
    // An ignored drop means that nobody took the clips. The search before adding prevents a clip
    // from being listed twice if it is already back on the track.
    if (track && result == Qt::IgnoreAction) {
        logStream() << "  ADD Back!\n";
        for (const std::string& uuid : taken)
            if (std::find(track->clips().begin(), track->clips().end(), uuid) == track->clips().end())
                track->addClip(uuid);
        track->updateClipOrder(&project);
        v.update();
    }
    drag->deleteLater();
}

// Gives the new start time for a dragged start edge and the marker that fits it. Held moves and
// the release both call it, so the committed time follows the same limits as the trial. Needs an
// existing right clip when not rippling; the left one may be missing.
long long QPanelTimelineAreaMouse::clipStartEdgeIn(Project& project, bool ripple, int& markerX)
{
    QPanelTimelineArea& v = *m_view;
    const float w = v.pixelsPerFrame();
    const int fps = project.settings()->framesPerSecond();
    std::shared_ptr<Clip> right = project.clip(v.clipEditRightUuid);
    std::shared_ptr<Clip> left = project.clip(v.clipEditLeftUuid);
    const long long origIn = v.clipEditRightTimelineIn;
    const long long newIn = origIn + timeOfPixels(v.mouseX - v.pressX, w, fps);
    // The left neighbour must keep a minimum length after its own start. Without a neighbour the
    // limit is the start of the timeline.
    const long long minIn = left ? left->timelineIn() + TimelineEditRules::kNeighbourGap : 0;
    // Rippling moves the whole clip and pushes the later ones along, so there is no upper limit.
    if (ripple) {
        if (newIn < minIn) {
            markerX = v.clipEditEdgeX + pixelsOfTime(minIn - origIn, w, fps);
            return minIn;
        }
        markerX = v.clipEditEdgeX + v.mouseX - v.pressX;
        return newIn;
    }
    // Where the media would begin on the timeline. With a start of 5,000,000 and a clip-in of
    // 2,000,000 that is 3,000,000, and the edge cannot go further left because there is no media
    // before it.
    const long long s = origIn - v.clipEditRightClipIn;
    const long long lo = std::max(minIn, s);
    // The clip keeps its minimum length both against its own end and against the end of its media.
    const long long hi = std::min(right->timelineOut() - TimelineEditRules::kMinClipLength,
                                  s + right->duration() - TimelineEditRules::kMinClipLength);
    if (lo <= newIn && newIn < hi) {
        markerX = v.clipEditEdgeX + v.mouseX - v.pressX;
        return newIn;
    }
    // Clamped to the nearer bound. The marker is then computed from the time and not from the
    // pointer, so it stops with the edge.
    const long long in = newIn < lo ? lo : hi;
    markerX = v.clipEditEdgeX + pixelsOfTime(in - origIn, w, fps);
    return in;
}

// Counterpart for a dragged end edge, used for ripple and roll alike. The left clip is the edited
// one and must exist.
long long QPanelTimelineAreaMouse::clipEndEdgeOut(Project& project, int& markerX)
{
    QPanelTimelineArea& v = *m_view;
    const float w = v.pixelsPerFrame();
    const int fps = project.settings()->framesPerSecond();
    std::shared_ptr<Clip> left = project.clip(v.clipEditLeftUuid);
    std::shared_ptr<Clip> right = project.clip(v.clipEditRightUuid);
    const long long origOut = v.clipEditLeftTimelineOut;
    const long long newOut = origOut + timeOfPixels(v.mouseX - v.pressX, w, fps);
    const long long minOut = left->timelineIn() + TimelineEditRules::kMinClipLength;
    // With a right neighbour the limit lies shortly before that clip's end. Without one it is the
    // end of the media: start 1,000,000, length 8,000,000 and clip-in 3,000,000 allow an end of
    // 6,000,000.
    const long long maxOut = right ? right->timelineOut() - TimelineEditRules::kNeighbourGap
                                   : left->timelineIn() + left->duration() - left->clipIn();
    if (newOut >= maxOut) {
        markerX = v.clipEditEdgeX - pixelsOfTime(origOut - maxOut, w, fps);
        return maxOut;
    }
    if (newOut > minOut) {
        markerX = v.clipEditEdgeX + v.mouseX - v.pressX;
        return newOut;
    }
    markerX = v.clipEditEdgeX + pixelsOfTime(minOut - origOut, w, fps);
    return minOut;
}

// Edit mode 0 means idle, 1 a dragged start edge, where the right clip is edited, and 2 a dragged
// end edge, where the left clip is edited. Press, held moves and release pass through here in
// turn; the edge search runs only while neither clip is stored.
void QPanelTimelineAreaMouse::mouseUpdateRRClipTool(bool ripple)
{
    QPanelTimelineArea& v = *m_view;
    Project* project = openProjectWithSettings();
    if (!project)
        return;
    const int fps = project->settings()->framesPerSecond();
    const int startCursor = ripple ? 30 : 33;
    const int endCursor = ripple ? 29 : 32;
    const auto& tracks = project->tracks();
    if (v.clipEditLeftUuid.empty() && v.clipEditRightUuid.empty()) {
        v.clipEditEdgeX = -1;
        if (inClipArea(v)) {
            for (size_t i = 0; i < tracks.size(); ++i) {
                const std::shared_ptr<Track>& track = tracks[i];
                if (!track || track->locked() || !inTrackRow(v, i, v.mouseY))
                    continue;
                // The nearest existing clip before the current one. It stays empty for the first
                // clip, which then has no left neighbour.
                std::string previous;
                const auto& clips = track->clips();
                for (size_t c = 0; c < clips.size(); ++c) {
                    std::shared_ptr<Clip> clip = project->clip(clips[c]);
                    if (!clip)
                        continue;
                    const ClipCell cell = clipCell(v, *clip, fps);
                    if (cell.onScreen) {
                        const int span = cell.right - cell.visibleLeft;
                        // Half of a narrow clip at most, so start and end zones do not overlap: 15
                        // pixels for a span of 30, and 20 from a span of 40 on.
                        const int a = span < 40 ? span / 2 : 20;
                        if (v.mouseX >= cell.visibleLeft && v.mouseX <= cell.visibleLeft + a - 1) {
                            logStream() << "Set Start \n";
                            v.cursorType = startCursor;
                            v.markerLineX = v.clipEditEdgeX = cell.visibleLeft;
                            if (v.mouseJustPressed) {
                                v.clipEditTrackUuid = track->uuid();
                                v.clipEditLeftUuid = previous;
                                v.clipEditRightUuid = clip->uuid();
                                v.clipEditRightTimelineIn = clip->timelineIn();
                                v.clipEditRightClipIn = clip->clipIn();
                                v.clipEditMode = 1;
                                break;
                            }
                        }
                        if (v.mouseX >= cell.right - a && v.mouseX <= cell.right - 1) {
                            logStream() << "Set End \n";
                            v.cursorType = endCursor;
                            v.markerLineX = v.clipEditEdgeX = cell.right;
                            if (v.mouseJustPressed) {
                                v.clipEditTrackUuid = track->uuid();
                                v.clipEditLeftUuid = clip->uuid();
                                v.clipEditLeftTimelineOut = clip->timelineOut();
                                v.clipEditLeftClipIn = clip->clipIn();
                                // Empty for the last clip on the track, which is then limited by
                                // its media.
                                v.clipEditRightUuid = c + 1 < clips.size() ? clips[c + 1] : std::string();
                                v.clipEditMode = 2;
                                break;
                            }
                        }
                    }
                    previous = clip->uuid();
                }
            }
        }
        // The times before the edit are recorded on the press. Held moves compute from them, and
        // the release restores them.
        if (v.mouseJustPressed && !v.clipEditTrackUuid.empty()) {
            v.adjustedClips.clear();
            const auto record = [&](const std::string& uuid) {
                if (std::shared_ptr<Clip> clip = project->clip(uuid))
                    v.adjustedClips[uuid] = {clip->timelineIn(), clip->timelineOut(), clip->clipIn()};
            };
            // Takes the clips on screen, and the two at the edge even if they are not. Clips off
            // screen are not shifted during the drag; the commands on release walk the whole
            // track.
            if (std::shared_ptr<Track> track = project->track(v.clipEditTrackUuid))
                for (const std::string& uuid : track->clips())
                    if (std::shared_ptr<Clip> clip = project->clip(uuid); clip && clipCell(v, *clip, fps).onScreen)
                        record(uuid);
            record(v.clipEditLeftUuid);
            record(v.clipEditRightUuid);
        }
    }
    if (v.clipEditMode == 0)
        return;
    std::shared_ptr<Clip> left = project->clip(v.clipEditLeftUuid);
    std::shared_ptr<Clip> right = project->clip(v.clipEditRightUuid);
    if ((v.clipEditMode == 1 && !right) || (v.clipEditMode == 2 && !left)) {
        // The edited clip left the project meanwhile: nothing to commit.
        if (v.mouseJustReleased) {
            v.adjustedClips.clear();
            v.clipEditLeftUuid.clear();
            v.clipEditRightUuid.clear();
            v.clipEditTrackUuid.clear();
            v.clipEditMode = 0;
        }
        return;
    }
    const auto recorded = [&](const std::string& uuid) -> const QPanelTimelineArea::AdjustedClipInfo* {
        auto found = v.adjustedClips.find(uuid);
        return found == v.adjustedClips.end() ? nullptr : &found->second;
    };
    if (v.mouseHeld) {
        int markerX = -1;
        if (v.clipEditMode == 1) {
            v.cursorType = startCursor;
            const long long origIn = v.clipEditRightTimelineIn;
            const long long in = clipStartEdgeIn(*project, ripple, markerX);
            if (ripple) {
                // Both ends move by the same amount, so the length stays the same from one move to
                // the next.
                const long long len = right->timelineOut() - right->timelineIn();
                right->setTimelineIn(in);
                right->setTimelineOut(in + len);
                const long long d = in - origIn;
                // Shifts the clips that began at or after the edited clip's old end, counted from
                // their recorded times so that moves do not add up. If the start goes from
                // 2,000,000 to 3,000,000, a clip recorded at 5,500,000 is shown at 6,500,000.
                for (const auto& [uuid, info] : v.adjustedClips) {
                    std::shared_ptr<Clip> clip = project->clip(uuid);
                    if (clip && uuid != right->uuid() && info.timelineIn >= origIn + len) {
                        clip->setTimelineIn(info.timelineIn + d);
                        clip->setTimelineOut(info.timelineOut + d);
                    }
                }
            } else {
                right->setTimelineIn(in);
                // The clip-in moves with the edge, so the media stays in place under the clip.
                // With start 5,000,000 and clip-in 2,000,000, a new start of 6,000,000 gives
                // 3,000,000.
                right->setClipIn(in - (origIn - v.clipEditRightClipIn));
            }
            // The neighbour first gets its recorded end back and is then trimmed if it still
            // overlaps, so dragging the edge back returns what was cut.
            if (left) {
                if (const auto* info = recorded(left->uuid()))
                    left->setTimelineOut(info->timelineOut);
                if (left->timelineOut() >= right->timelineIn())
                    left->setTimelineOut(right->timelineIn() - 1);
            }
        } else {
            v.cursorType = endCursor;
            const long long origOut = v.clipEditLeftTimelineOut;
            const long long out = clipEndEdgeOut(*project, markerX);
            left->setTimelineOut(out);
            // Positive when the clip became shorter, so the later clips move left by this amount.
            const long long k = origOut - out;
            if (ripple) {
                for (const auto& [uuid, info] : v.adjustedClips) {
                    std::shared_ptr<Clip> clip = project->clip(uuid);
                    if (clip && uuid != left->uuid() && info.timelineIn >= origOut) {
                        logStream() << clip->label() << " " << info.timelineIn << " " << k << "\n";
                        clip->setTimelineIn(info.timelineIn - k);
                        clip->setTimelineOut(info.timelineOut - k);
                    }
                }
            } else if (right) {
                // Restored before it is trimmed, for the same reason as the left neighbour of a
                // start edge.
                if (const auto* info = recorded(right->uuid())) {
                    right->setTimelineIn(info->timelineIn);
                    right->setClipIn(info->clipIn);
                }
                if (left->timelineOut() >= right->timelineIn()) {
                    // The right clip loses its beginning and keeps its end. If the left one ends
                    // at 4,000,000 and the right one began at 3,500,000 with clip-in 0, it now
                    // starts at 4,000,001 with clip-in 500,001.
                    const long long grow = left->timelineOut() + 1 - right->timelineIn();
                    right->setTimelineIn(left->timelineOut() + 1);
                    right->setClipIn(right->clipIn() + grow);
                }
            }
        }
        v.markerLineX = markerX;
        v.update();
        return;
    }
    if (!v.mouseJustReleased)
        return;
    logStream() << "Release Mouse: " << (ripple ? 1 : 0) << " " << (left ? 1 : 0) << "\n";
    // The commands record the times from before the edit.
    for (const auto& [uuid, info] : v.adjustedClips) {
        if (std::shared_ptr<Clip> clip = project->clip(uuid)) {
            clip->setTimelineIn(info.timelineIn);
            clip->setTimelineOut(info.timelineOut);
            clip->setClipIn(info.clipIn);
        }
    }
    v.adjustedClips.clear();
    std::deque<Command*> commands;
    std::shared_ptr<Track> track = project->track(v.clipEditTrackUuid);
    int markerX = -1;
    if (v.clipEditMode == 1) {
        const long long origIn = v.clipEditRightTimelineIn;
        // Computed again after the restore, so the limits and the comparisons below see the times
        // from before the edit.
        const long long in = clipStartEdgeIn(*project, ripple, markerX);
        if (ripple) {
            const long long len = right->timelineOut() - right->timelineIn();
            const long long oldOut = right->timelineOut();
            const long long d = in - origIn;
            commands.push_back(new SetTimingClipCommand(right->uuid(), in, ClipTimingTypeTimelineIn));
            commands.push_back(new SetTimingClipCommand(right->uuid(), in + len, ClipTimingTypeTimelineOut));
            if (track) {
                // Covers the whole track, including clips that were off screen and not recorded.
                for (const std::string& uuid : track->clips()) {
                    std::shared_ptr<Clip> clip = project->clip(uuid);
                    if (clip && clip != right && clip->timelineIn() >= oldOut) {
                        commands.push_back(new SetTimingClipCommand(uuid, clip->timelineIn() + d,
                                                                    ClipTimingTypeTimelineIn));
                        commands.push_back(new SetTimingClipCommand(uuid, clip->timelineOut() + d,
                                                                    ClipTimingTypeTimelineOut));
                    }
                }
            }
        } else {
            commands.push_back(new SetTimingClipCommand(right->uuid(), in - (origIn - v.clipEditRightClipIn),
                                                        ClipTimingTypeClipIn));
            commands.push_back(new SetTimingClipCommand(right->uuid(), in, ClipTimingTypeTimelineIn));
        }
        // The neighbour is trimmed only when the new start reaches into it, and it then ends one
        // microsecond before. A start of 0 would give it a negative end, so it is left out.
        if (left && in > 0 && left->timelineOut() >= in)
            commands.push_back(new SetTimingClipCommand(left->uuid(), in - 1, ClipTimingTypeTimelineOut));
    } else {
        const long long origOut = v.clipEditLeftTimelineOut;
        const long long out = clipEndEdgeOut(*project, markerX);
        const long long k = origOut - out;
        commands.push_back(new SetTimingClipCommand(left->uuid(), out, ClipTimingTypeTimelineOut));
        if (ripple) {
            if (track) {
                for (const std::string& uuid : track->clips()) {
                    std::shared_ptr<Clip> clip = project->clip(uuid);
                    if (clip && clip != left && clip->timelineIn() >= origOut) {
                        commands.push_back(new SetTimingClipCommand(uuid, clip->timelineIn() - k,
                                                                    ClipTimingTypeTimelineIn));
                        commands.push_back(new SetTimingClipCommand(uuid, clip->timelineOut() - k,
                                                                    ClipTimingTypeTimelineOut));
                    }
                }
            }
        } else if (right && out >= 0 && out >= right->timelineIn()) {
            commands.push_back(new SetTimingClipCommand(right->uuid(), out + 1, ClipTimingTypeTimelineIn));
            // The right clip's old start is read while the list is being built, before any command
            // runs, so the command above it does not disturb the sum.
            commands.push_back(new SetTimingClipCommand(right->uuid(), out + 1 - right->timelineIn() + right->clipIn(),
                                                        ClipTimingTypeClipIn));
        }
    }
    runCompound(commands, "Clip Timeline Retiming");
    logStream() << "Clear\n";
    // With both ids empty and the mode back at 0, the next call searches for an edge again.
    v.clipEditLeftUuid.clear();
    v.clipEditRightUuid.clear();
    v.clipEditTrackUuid.clear();
    v.clipEditMode = 0;
    v.update();
}

// The press picks the clip and the release sets the time of the cut.
void QPanelTimelineAreaMouse::mouseUpdateRazerClipTool()
{
    QPanelTimelineArea& v = *m_view;
    Project* project = openProjectWithSettings();
    if (!project)
        return;
    const int fps = project->settings()->framesPerSecond();
    const auto& tracks = project->tracks();
    // While a clip is held the search is skipped, so the marker and the razor cursor appear on
    // hovering and on the press.
    if (v.pressedClipUuid.empty() && inClipArea(v)) {
        for (size_t i = 0; i < tracks.size(); ++i) {
            const std::shared_ptr<Track>& track = tracks[i];
            if (!track || track->locked() || !inTrackRow(v, i, v.mouseY))
                continue;
            for (const std::string& uuid : track->clips()) {
                std::shared_ptr<Clip> clip = project->clip(uuid);
                if (!clip)
                    continue;
                const ClipCell cell = clipCell(v, *clip, fps);
                if (!cell.onScreen || !inCell(v, cell))
                    continue;
                v.cursorType = 34;
                v.markerLineX = v.mouseX;
                if (v.mouseJustPressed) {
                    v.pressedClipUuid = uuid;
                    v.pressedClipTrackUuid = track->uuid();
                }
            }
        }
    }
    if (!v.mouseJustReleased || v.pressedClipUuid.empty())
        return;
    logStream() << "Release Mouse: 1\n";
    std::shared_ptr<Clip> clip = project->clip(v.pressedClipUuid);
    // Time under the pointer. At x 296 with a sidebar of 200, no scroll, 24 frames per second and
    // two pixels per frame, 96 pixels give 2,000,000.
    const long long u = (long long)(float(v.mouseX - v.scrollX - v.sideBarWidth) / float(fps) /
                                    v.pixelsPerFrame() * 1000000.0f);
    // Released away from the clip, the time lies outside it: a split there
    // would give a clip that ends before it starts.
    if (clip && TimelineEditRules::razorSplits(u, clip->timelineIn(), clip->timelineOut())) {
        // The copy's id is made here, so that later commands in the same list can name a clip
        // which the first one has yet to create.
        std::string copy;
        Guid::create(copy, false);
        // The clip keeps the part before the cut and the copy the part after it. With start
        // 1,000,000, clip-in 500,000 and a cut at 2,000,000, the copy gets clip-in 1,500,000, so
        // the media runs on without a jump.
        std::deque<Command*> commands{
            new DuplicateClipTrackCommand(clip->uuid(), v.pressedClipTrackUuid, copy),
            new SetTimingClipCommand(clip->uuid(), u, ClipTimingTypeTimelineOut),
            new SetTimingClipCommand(copy, u, ClipTimingTypeTimelineIn),
            new SetTimingClipCommand(copy, u - clip->timelineIn() + clip->clipIn(), ClipTimingTypeClipIn),
        };
        runCompound(commands, "Clip Razor Split");
    }
    v.pressedClipUuid.clear();
    v.update();
}

// Maps the numbers set by the handlers: 0 default, 1 and 2 the open and closed hand, 28 to 30
// ripple, 31 to 33 roll, 34 razor. Returns false for other numbers or without an application; a
// new tool cursor needs its own case here.
bool QPanelTimelineAreaMouse::applyCursor(int cursorType)
{
    if (!g_customApplication)
        return false;
    CustomCursors& cursors = g_customApplication->cursors();
    switch (cursorType) {
    case 0: cursors.setDefaultCursor(); return true;
    case 1: cursors.setHandOpenCursor(); return true;
    case 2: cursors.setHandCloseCursor(); return true;
    case 28: cursors.setEditRippleCursor(); return true;
    case 29: cursors.setEditRippleLCursor(); return true;
    case 30: cursors.setEditRippleRCursor(); return true;
    case 31: cursors.setEditRollCursor(); return true;
    case 32: cursors.setEditRollLCursor(); return true;
    case 33: cursors.setEditRollRCursor(); return true;
    case 34: cursors.setEditRazorCursor(); return true;
    default: return false;
    }
}
