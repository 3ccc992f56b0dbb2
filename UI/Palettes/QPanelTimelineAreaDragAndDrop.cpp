/*
 * Turns drags over the panel timeline into marks while the pointer moves and into project changes
 * when it is released. Each Qt event is reduced to a Drop (mime data, source, rounded position,
 * action), which the sections for the payload types read and whose action they set. The move
 * sections leave the marks and the target indices in the view's members; panel and track drops
 * later read those indices, while clips and audio are matched to a row again at the drop. Track
 * moves and clip edits reach the workspace as commands with an undo point. Audio lengths are found
 * in the background and cached by path, so a drag can begin before its length is known.
 */
#include "UI/Palettes/QPanelTimelineAreaDragAndDrop.h"

#include "App/App/Application.h"
#include "App/App/Preferences/CanvasPreferences.h"
#include "Base/FileSystem.h"
#include "Commands-Qt/AudioTrackCommands.h"
#include "Commands/Canvas/LayerImportCommands.h"
#include "Commands/Command.h"
#include "Core/AssetEntry.h"
#include "Core/Canvas.h"
#include "Core/Clip.h"
#include "Core/ClipData.h"
#include "Core/Guid.h"
#include "Core/Log.h"
#include "Core/Panel.h"
#include "Core/Project.h"
#include "Core/ProjectSettings.h"
#include "Core/ThreadPool.h"
#include "Core/Track.h"
#include "UI/ClipDataOpening.h"
#include "UI/CurrentApplication.h"
#include "UI/GuiThread.h"
#include "UI/Palettes/LayersDragPayload.h"
#include "UI/Palettes/PaletteContext.h"
#include "UI/Palettes/PaletteGeometry.h"
#include "UI/Palettes/PanelDragPayload.h"
#include "UI/Palettes/QPanelScrollAreaBase.h"
#include "UI/Palettes/QPanelTimelineArea.h"
#include "UI/Palettes/TimelineDragPayload.h"
#include "UI/Palettes/TimelineEditRules.h"
#include "UI/QCustomApplication.h"
#include "UI/QProjectPanelManager.h"
#include "UI/Workspaces/CanvasAssetsPayload.h"
#include "UI/Workspaces/QWorkspaceWidget.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPointer>
#include <QDragEnterEvent>
#include <QMessageBox>
#include <QMimeData>

#include <algorithm>
#include <cmath>
#include <deque>
#include <set>

namespace {

// The payload types the timeline takes; all of them are written by this
// application's own views.
const char* const kTimelineTypes[] = {
    PanelDragPayload::kPanelsMimeType,
    PanelDragPayload::kWastePanelsMimeType,
    TimelineDragPayload::kAssetPanelMimeType,
    CanvasAssetsPayload::kMimeType,
    LayersDragPayload::kMimeType,
    TimelineDragPayload::kAssetImageMimeType,
    TimelineDragPayload::kAssetLayeredImageMimeType,
    TimelineDragPayload::kClipsMimeType,
    TimelineDragPayload::kTrackMimeType,
    TimelineDragPayload::kAssetAudioMimeType,
};

// The result can be empty; audioAssetDuration and the audio drop both test for that before they
// use the path.
std::string assetPath(const AssetEntry& entry)
{
    return QPanelScrollAreaBase::assetFilePath(entry.libraryId, entry.relativePath);
}

// Qt gives a null source for a drag that began in another application, so such a drag matches no
// type even if it carries the same format name.
bool has(const QPanelTimelineAreaDragAndDrop::Drop& drop, const char* type)
{
    return drop.source && drop.data && drop.data->hasFormat(type);
}

// Used for the log lines; null data or data without formats gives an empty string.
QString firstFormat(const QMimeData* data)
{
    const QStringList formats = data ? data->formats() : QStringList();
    return formats.isEmpty() ? QString() : formats.front();
}

// Both edges are inclusive, hence the - 1 terms: a row with top 105 and height 45 takes y from 105
// to 149. The side bar is outside the row, and the gap between two rows belongs to neither.
bool inTrackRow(const QPanelTimelineArea& view, size_t k, const QPoint& p)
{
    const int top = view.trackRowTop(k);
    return p.x() >= view.sideBarWidth && p.x() <= view.width() - 1 && p.y() >= top &&
           p.y() <= top + view.audioTrackHeight - 1;
}

} // namespace

// The view holds this object through its dragAndDrop member, so a plain back pointer is enough
// here.
QPanelTimelineAreaDragAndDrop::QPanelTimelineAreaDragAndDrop(QPanelTimelineArea* view) : m_view(view) {}

// One known format is enough. A payload may carry several, and dragMove and drop then sort out
// which sections apply.
bool QPanelTimelineAreaDragAndDrop::accepts(const Drop& drop)
{
    return std::any_of(std::begin(kTimelineTypes), std::end(kTimelineTypes),
                       [&](const char* type) { return has(drop, type); });
}

void QPanelTimelineAreaDragAndDrop::dragEnterEvent(QDragEnterEvent* event)
{
    logStream() << "QPanelTimelineArea::dragEnterEvent " << firstFormat(event->mimeData()).toStdString() << "\n";
    // Qt sends move and drop events to a widget after it has accepted the enter event, so a
    // payload refused here gets no further.
    if (accepts(Drop{event->mimeData(), event->source(), PaletteGeometry::rounded(event->position())}))
        event->acceptProposedAction();
}

// Takes away the drop boxes when the drag leaves; the drop indices in the view are not touched.
void QPanelTimelineAreaDragAndDrop::dragLeaveEvent(QDragLeaveEvent*)
{
    if (!m_view->dropIndicators.empty()) {
        m_view->dropIndicators.clear();
        m_view->update();
    }
}

void QPanelTimelineAreaDragAndDrop::dragMoveEvent(QDragMoveEvent* event)
{
    logStream() << "QPanelTimelineArea::dragMoveEvent " << firstFormat(event->mimeData()).toStdString() << "\n";
    // Only what a section decides changes the event: a drag that found no
    // target keeps its last action, so that a track or panels dropped after
    // the pointer left every zone still go to the last place shown.
    Drop drop{event->mimeData(), event->source(), PaletteGeometry::rounded(event->position()), event->dropAction()};
    // Kept so that the event is changed below when a section chose a different action, and left
    // alone otherwise.
    const Qt::DropAction before = drop.action;
    dragMove(drop);
    if ((has(drop, TimelineDragPayload::kClipsMimeType) || has(drop, TimelineDragPayload::kAssetAudioMimeType)) &&
        drop.action != Qt::IgnoreAction)
        event->acceptProposedAction();
    // Has to follow acceptProposedAction, which sets the event's action to the proposed one and
    // would overwrite the section's choice.
    if (drop.action != before)
        event->setDropAction(drop.action);
}

// Runs each section that fits the payload's formats and returns the action. The sections write
// their marks straight into the view, so where two of them match the same position, the later
// one's marks and index stand.
Qt::DropAction QPanelTimelineAreaDragAndDrop::dragMove(Drop& drop)
{
    if (!openProjectWithSettings() || !accepts(drop))
        return drop.action;
    bool accepted = false;
    // The call stands to the left of || so that it runs whatever accepted already holds; the other
    // way round, a first success would skip the later sections.
    if (has(drop, TimelineDragPayload::kTrackMimeType))
        accepted = dragMoveTracks(drop) || accepted;
    if (has(drop, TimelineDragPayload::kClipsMimeType) || has(drop, TimelineDragPayload::kAssetAudioMimeType))
        accepted = dragMoveTrackRows(drop) || accepted;
    // A canvas assets payload goes through this section and the next. Over a panel body the second
    // replaces the gap mark and index with the panel itself; beyond the last panel the gap stays.
    if (has(drop, PanelDragPayload::kPanelsMimeType) || has(drop, PanelDragPayload::kWastePanelsMimeType) ||
        has(drop, TimelineDragPayload::kAssetPanelMimeType) || has(drop, CanvasAssetsPayload::kMimeType))
        accepted = dragMovePanelInsertion(drop) || accepted;
    if (has(drop, LayersDragPayload::kMimeType) || has(drop, TimelineDragPayload::kAssetLayeredImageMimeType) ||
        has(drop, TimelineDragPayload::kAssetImageMimeType) || has(drop, CanvasAssetsPayload::kMimeType))
        accepted = dragMovePanelBodies(drop) || accepted;
    // Takes the marks away but leaves panelDropIndex and trackDropIndex alone, since a drop may
    // still use the last place shown.
    if (!accepted) {
        m_view->markerLineX = -1;
        m_view->dropIndicators.clear();
        m_view->trackDropMarker = QRect();
    }
    m_view->update();
    return drop.action;
}

// Looks for the gap in the track name column that the pointer is over, and records it as
// trackDropIndex for dropEventTrack.
bool QPanelTimelineAreaDragAndDrop::dragMoveTracks(Drop& drop)
{
    QPanelTimelineArea& v = *m_view;
    Project* project = openProjectWithSettings();
    bool accepted = false;
    // The bound is <= because n tracks have n + 1 places to drop, the last one after the final
    // track.
    for (size_t k = 0; k <= project->tracks().size(); ++k) {
        // With the view's initial sizes (25 + 70 + 10, pitch 45 + 10) zone 0 covers y 105 to 134
        // and zone 1 covers 160 to 189. The loop has no break, so if rows are under 20 pixels high
        // and zones overlap, the higher index wins.
        const QRect zone(0, v.headerHeight + v.panelTrackHeight + v.scrollY + int(k) * (v.audioTrackHeight + 10),
                         v.sideBarWidth, 30);
        if (zone.contains(drop.pos)) {
            v.trackDropMarker = zone;
            v.trackDropIndex = int(k);
            drop.action = Qt::MoveAction;
            accepted = true;
        }
    }
    return accepted;
}

// Draws where the clips or the audio asset would land on the unlocked row under the pointer.
// Unlike the other sections it sets IgnoreAction when no row takes the drop, which dragMoveEvent
// relies on.
bool QPanelTimelineAreaDragAndDrop::dragMoveTrackRows(Drop& drop)
{
    QPanelTimelineArea& v = *m_view;
    Project* project = openProjectWithSettings();
    // Clip times are in microseconds, so widths below are time × pixelsPerSecond / 1000000. At 24
    // frames per second and 1 pixel per frame, a clip of 2000000 is 48 pixels wide.
    const float pixelsPerSecond = float(project->settings()->framesPerSecond()) * v.pixelsPerFrame();
    std::vector<TimelineDragPayload::ClipEntry> entries;
    TimelineDragPayload::readClips(drop.data->data(TimelineDragPayload::kClipsMimeType), entries);
    std::string audioKey;
    // Above 0 is a known length, below 0 means it cannot be placed, and 0 means no audio or a
    // length still being found. The 0 case adds no box for the audio, so the row does not take it
    // yet; a later move asks again.
    long long audioDuration = 0;
    if (has(drop, TimelineDragPayload::kAssetAudioMimeType) &&
        TimelineDragPayload::readAssetKey(drop.data->data(TimelineDragPayload::kAssetAudioMimeType), audioKey))
        audioDuration = audioAssetDuration(audioKey);
    // An audio asset whose media is known not to play: a row still takes
    // the drop, so that the drop can say why nothing is placed.
    std::shared_ptr<AssetEntry> audioEntry = audioDuration < 0 ? PaletteContext::assetEntry(audioKey) : nullptr;
    // audioAssetDuration also gives -1 for a key without an entry or an entry of another type, so
    // the entry is checked here to leave those cases out.
    const bool unplayable = audioEntry && audioEntry->type == AssetEntryTypeAudio;
    bool found = false;
    const auto& tracks = project->tracks();
    for (size_t k = 0; k < tracks.size(); ++k) {
        // Locked rows are passed over here and again in dropEventClipsAssetAudio; the two tests
        // must agree, or a drop would land where no box was shown.
        if (!tracks[k] || tracks[k]->locked() || !inTrackRow(v, k, drop.pos))
            continue;
        if (audioDuration > 0) {
            // The new clip's left edge sits 20 pixels left of the pointer.
            const int x = drop.pos.x();
            const int top = v.trackRowTop(k);
            v.markerLineX = x - 20;
            // A QRect built from two points includes both, so the right edge is left + width - 1.
            // With the pointer at 200 and a width of 48, the box runs from 180 to 227.
            v.dropIndicators = {QRect(QPoint(x - 20, top),
                                      QPoint(x - 21 + int(float(audioDuration) * pixelsPerSecond / 1000000.0f),
                                             top + v.audioTrackHeight - 1))};
            found = true;
            continue;
        }
        v.dropIndicators.clear();
        if (unplayable) {
            // There is no length to draw, so the row is accepted without a line or a box.
            v.markerLineX = -1;
            found = true;
            continue;
        }
        std::shared_ptr<Clip> grabbed = project->clip(v.draggedClipUuid);
        // x becomes the left edge of the grabbed clip. A clip whose edge was at 300 when pressed
        // at 320 is drawn from 330 once the pointer reaches 350. With Shift it stays at 300, so
        // the clip changes track but not time. Without a recorded edge the pointer itself is used.
        int x = drop.pos.x();
        if (g_customApplication->shiftModifier())
            x = v.pressedClipLeftX;
        else if (v.pressedClipLeftX != -1)
            x = v.pressedClipLeftX + (drop.pos.x() - v.pressX);
        const int top = v.trackRowTop(k);
        for (const TimelineDragPayload::ClipEntry& entry : entries) {
            std::shared_ptr<Clip> clip = project->clip(entry.clipUuid);
            if (!clip)
                continue;
            const float width = float(clip->timelineOut() - clip->timelineIn()) * pixelsPerSecond / 1000000.0f;
            // The other dragged clips keep their distance in time from the grabbed one; the offset
            // is negative for a clip that starts before it.
            const int offset = grabbed && grabbed != clip
                                   ? int(float(clip->timelineIn() - grabbed->timelineIn()) * pixelsPerSecond /
                                         1000000.0f)
                                   : 0;
            v.dropIndicators.push_back(
                QRect(QPoint(x + offset, top), QPoint(x + offset + int(width) - 1, top + v.audioTrackHeight - 1)));
            found = true;
        }
        v.markerLineX = x;
    }
    logStream() << "sucessDrop " << (found ? 1 : 0) << "\n";
    // Gives IgnoreAction for a locked row, a gap between rows, or entries whose clips the project
    // no longer has.
    drop.action = found ? Qt::MoveAction : Qt::IgnoreAction;
    return found;
}

// Finds the gap between panels nearest the pointer and stores it as panelDropIndex: 0 is before
// the first panel, j + 1 is after entry j.
bool QPanelTimelineAreaDragAndDrop::dragMovePanelInsertion(Drop& drop)
{
    QPanelTimelineArea& v = *m_view;
    Project* project = openProjectWithSettings();
    // The entries are used as running end frames, not durations: a panel lasts from the previous
    // end m to its own end S.
    const auto& ends = project->settings()->timingPanelDurationsList();
    const float w = v.pixelsPerFrame();
    const int sx = v.scrollX;
    const int L = v.sideBarWidth;
    // The band reaches 3 pixels above and below the panel cells, so a gap can also be hit just
    // outside them.
    const int bandTop = v.scrollY + v.headerHeight - 3;
    const int bandBottom = v.scrollY + v.headerHeight + v.panelTrackHeight + 2;
    const bool inBand = drop.pos.y() >= bandTop && drop.pos.y() <= bandBottom;
    const auto marker = [&](int x) { return QRect(QPoint(x - 5, bandTop), QPoint(x + 4, bandBottom)); };
    bool accepted = false;
    int firstDuration = -1;
    int m = 0;
    for (size_t j = 0; j < ends.size(); ++j) {
        const int S = ends[j];
        // An entry that does not end after the previous one has no width and gets no zone, but it
        // still counts in j, so panelDropIndex stays an index into the whole list.
        if (S <= m)
            continue;
        if (firstDuration == -1)
            firstDuration = S - m;
        // With a side bar of 100, scrollX 10, 1 pixel per frame and ends 24 and 48, the first
        // panel runs from 110 to 134 and the second from 134 to 158.
        const int left = int(float(L) + (float(m) * w + float(sx)));
        const int right = left + int(float(S - m) * w);
        // The part hidden behind the side bar is cut off, so the zone starts at the middle of what
        // can be seen of the panel.
        const int visibleLeft = std::max(L, left);
        const int vis = right - visibleLeft;
        // Length of the panel after this gap. After the last panel, or before an entry with the
        // same end, 10 frames stand in so that the gap still has some width on its right.
        int next = (j + 1 < ends.size() ? ends[j + 1] : S + 10) - S;
        if (next == 0)
            next = 10;
        const int nw = int(float(next) * w);
        const int from = visibleLeft + vis / 2;
        // The zone ends just before the middle of the next panel. In the example above gap 1 takes
        // x from 122 to 145 and the second panel's zone begins at 146, so neighbouring zones meet
        // without overlapping.
        const int to = visibleLeft + 2 * (vis / 2) + nw / 2 - 1;
        if (inBand && drop.pos.x() >= from && drop.pos.x() <= to) {
            v.markerLineX = -1;
            v.dropIndicators = {marker(right)};
            drop.action = Qt::MoveAction;
            v.panelDropIndex = int(j) + 1;
            accepted = true;
            break;
        }
        m = S;
    }
    // The zone before the first panel is half that panel wide. If no panel has any length, the
    // space to the right of the side bar is used instead, so an empty timeline can still take a
    // drop.
    const int D = firstDuration != -1 ? int(float(firstDuration) * w) / 2 : (v.width() - 1) - L - 9;
    // Tested after the loop, so the front gap wins should both match. In the example it covers x
    // 105 to 116.
    if (inBand && drop.pos.x() >= L + sx - 5 && drop.pos.x() <= L + sx + D - 6) {
        v.markerLineX = -1;
        v.dropIndicators = {marker(L + sx)};
        drop.action = Qt::MoveAction;
        v.panelDropIndex = 0;
        accepted = true;
    }
    return accepted;
}

// Finds the panel under the pointer, for payloads that go into a panel. panelDropIndex here names
// the panel itself, not a gap as in dragMovePanelInsertion; the drop handlers read it according to
// their payload type.
bool QPanelTimelineAreaDragAndDrop::dragMovePanelBodies(Drop& drop)
{
    QPanelTimelineArea& v = *m_view;
    Project* project = openProjectWithSettings();
    const auto& ends = project->settings()->timingPanelDurationsList();
    const float w = v.pixelsPerFrame();
    int m = 0;
    for (size_t j = 0; j < ends.size(); ++j) {
        const int S = ends[j];
        if (S > m) {
            const int left = int(float(v.sideBarWidth) + (float(m) * w + float(v.scrollX)));
            // Starts no further left than the side bar, so a panel scrolled partly behind it is
            // hit and outlined on its visible part.
            const QRect body(QPoint(std::max(v.sideBarWidth, left), v.scrollY + v.headerHeight),
                             QPoint(left + int(float(S - m) * w) - 1, v.scrollY + v.headerHeight + v.panelTrackHeight - 1));
            if (body.contains(drop.pos)) {
                v.markerLineX = -1;
                v.dropIndicators = {body};
                drop.action = Qt::MoveAction;
                v.panelDropIndex = int(j);
                return true;
            }
            m = S;
        }
    }
    return false;
}

void QPanelTimelineAreaDragAndDrop::dropEvent(QDropEvent* event)
{
    logStream() << "QPanelTimelineArea::dropEvent " << firstFormat(event->mimeData()).toStdString() << "\n";
    // Done before the handlers run, because the action they settle on is set at the end and must
    // not be overwritten by the proposed one.
    event->acceptProposedAction();
    Drop drop{event->mimeData(), event->source(), PaletteGeometry::rounded(event->position()), event->proposedAction()};
    this->drop(drop);
    // This is the action the source gets back from QDrag::exec.
    event->setDropAction(drop.action);
}

void QPanelTimelineAreaDragAndDrop::drop(Drop& drop)
{
    QPanelTimelineArea& v = *m_view;
    // Clears the marks before a handler can open a message box or process events, so they do not
    // stay on screen meanwhile. The drop indices are kept, as the handlers need them.
    if (!v.dropIndicators.empty() || v.trackDropMarker.isValid()) {
        v.markerLineX = -1;
        v.dropIndicators.clear();
        v.trackDropMarker = QRect();
        v.update();
    }
    if (!openProjectWithSettings())
        return;
    // The first handler to return true ends the drop. False means either another payload type or a
    // drop that could not be carried out, so both can reach the warning below. Canvas assets are
    // tried as panels first and then as images.
    if (dropEventPanels(drop) || dropEventWastePanels(drop) || dropEventAssetPanels(drop) ||
        dropEventCanvasLayers(drop) || dropEventAssetImages(drop) || dropEventTrack(drop) ||
        dropEventClipsAssetAudio(drop))
        return;
    drop.action = Qt::IgnoreAction;
    QMessageBox box(QMessageBox::Warning, QPanelTimelineArea::tr("Warning"),
                    QPanelTimelineArea::tr("Drag & Drop type was not compatible."), QMessageBox::Ok);
    if (QWorkspaceWidget* workspace = currentWorkspace())
        workspace->runMessageBox(box);
}

// Moves the dragged panels to the gap from the last accepted move; -1 means no gap was ever found.
bool QPanelTimelineAreaDragAndDrop::dropEventPanels(Drop& drop)
{
    Project* project = openProjectWithSettings();
    QWorkspaceWidget* workspace = currentWorkspace();
    if (!has(drop, PanelDragPayload::kPanelsMimeType) || !project || !workspace)
        return false;
    drop.action = Qt::MoveAction;
    // Pending events are handled here, so the drop index is read afterwards.
    QCoreApplication::processEvents();
    if (m_view->panelDropIndex == -1)
        return false;
    return QPanelScrollAreaBase::reorderDroppedPanels(*project, *workspace,
                                                      drop.data->data(PanelDragPayload::kPanelsMimeType),
                                                      m_view->panelDropIndex);
}

// Brings discarded panels back in front of the panel at the drop index. An index of -1 also leaves
// the target empty.
bool QPanelTimelineAreaDragAndDrop::dropEventWastePanels(Drop& drop)
{
    Project* project = openProjectWithSettings();
    if (!has(drop, PanelDragPayload::kWastePanelsMimeType) || !project)
        return false;
    drop.action = Qt::MoveAction;
    QCoreApplication::processEvents();
    const std::vector<std::string> uuids =
        PanelDragPayload::allUuids(drop.data->data(PanelDragPayload::kWastePanelsMimeType));
    auto* manager = dynamic_cast<QProjectPanelManager*>(g_customApplication->projectPanelManager());
    if (uuids.empty() || !manager)
        return false;
    // Beyond the last panel the panels are restored without a panel to
    // stand before.
    std::string target;
    const int index = m_view->panelDropIndex;
    if (index >= 0 && size_t(index) < project->panelCount())
        if (std::shared_ptr<Panel> panel = project->panel(size_t(index)))
            target = panel->uuid();
    manager->restorePanels(uuids, target, true, true);
    return true;
}

bool QPanelTimelineAreaDragAndDrop::dropEventAssetPanels(Drop& drop)
{
    Project* project = openProjectWithSettings();
    QWorkspaceWidget* workspace = currentWorkspace();
    if ((!has(drop, TimelineDragPayload::kAssetPanelMimeType) && !has(drop, CanvasAssetsPayload::kMimeType)) ||
        !project || !workspace)
        return false;
    drop.action = Qt::MoveAction;
    QCoreApplication::processEvents();
    // The index goes on unchecked and may be -1. When this returns false, canvas assets still get
    // their chance in dropEventAssetImages.
    return QPanelScrollAreaBase::addAssetPanels(*project, *workspace, *drop.data, m_view->panelDropIndex);
}

bool QPanelTimelineAreaDragAndDrop::dropEventAssetImages(Drop& drop)
{
    Project* project = openProjectWithSettings();
    QWorkspaceWidget* workspace = currentWorkspace();
    // Here the index is the panel that receives the image layers, so unlike the panel handler
    // above this one refuses -1.
    const int index = m_view->panelDropIndex;
    if ((!has(drop, TimelineDragPayload::kAssetImageMimeType) &&
         !has(drop, TimelineDragPayload::kAssetLayeredImageMimeType) && !has(drop, CanvasAssetsPayload::kMimeType)) ||
        index == -1 || !project || !workspace)
        return false;
    drop.action = Qt::CopyAction;
    return QPanelScrollAreaBase::addAssetImageLayers(*project, *workspace, *drop.data, index);
}

// Copies layers from the project's current panel into the panel under the drop. The payload lists
// layers with a selected flag, and those not selected are left out.
bool QPanelTimelineAreaDragAndDrop::dropEventCanvasLayers(Drop& drop)
{
    Project* project = openProjectWithSettings();
    QWorkspaceWidget* workspace = currentWorkspace();
    if (!has(drop, LayersDragPayload::kMimeType) || m_view->panelDropIndex == -1 || !project || !workspace)
        return false;
    drop.action = Qt::CopyAction;
    QCoreApplication::processEvents();
    std::shared_ptr<Panel> source = project->currentPanel();
    // A gap index after the last panel equals the panel count and has no panel, so it gives no
    // target and the drop is refused.
    std::shared_ptr<Panel> target =
        size_t(m_view->panelDropIndex) < project->panelCount() ? project->panel(size_t(m_view->panelDropIndex)) : nullptr;
    std::vector<LayersDragPayload::Entry> entries;
    if (!source || !target || !LayersDragPayload::read(drop.data->data(LayersDragPayload::kMimeType), entries) ||
        entries.empty())
        return false;
    std::vector<std::string> layers;
    for (const LayersDragPayload::Entry& entry : entries)
        if (entry.selected)
            layers.push_back(entry.layerUuid);
    if (!QPanelScrollAreaBase::copyLayersToPanel(*workspace, layers, source, target))
        return false;
    // Reset after a successful copy so that a later drag does not inherit this target; a failed
    // copy leaves the index in place.
    m_view->panelDropIndex = -1;
    return true;
}

// Once the payload is a track this returns true even if nothing could be reordered, which keeps
// drop() from showing its warning. The index may equal the number of tracks, for the place after
// the last one.
bool QPanelTimelineAreaDragAndDrop::dropEventTrack(Drop& drop)
{
    Project* project = openProjectWithSettings();
    QWorkspaceWidget* workspace = currentWorkspace();
    if (!has(drop, TimelineDragPayload::kTrackMimeType) || !project)
        return false;
    drop.action = Qt::MoveAction;
    QCoreApplication::processEvents();
    std::string uuid;
    if (TimelineDragPayload::readTrack(drop.data->data(TimelineDragPayload::kTrackMimeType), uuid) &&
        project->track(uuid) && m_view->trackDropIndex != -1 && workspace)
        workspace->execAndAddUndoPoint(new ReorderTrackCommand(uuid, m_view->trackDropIndex), "");
    // Cleared whether or not a command ran, so the next track drag needs a zone of its own.
    m_view->trackDropIndex = -1;
    return true;
}

// Places dragged clips or a new audio clip on the row under the pointer, makes room among the
// clips already there, and runs it all as one undo step. The steps are: target row, start time,
// restoring home tracks, placing commands, then overlap commands.
bool QPanelTimelineAreaDragAndDrop::dropEventClipsAssetAudio(Drop& drop)
{
    QPanelTimelineArea& v = *m_view;
    Project* project = openProjectWithSettings();
    QWorkspaceWidget* workspace = currentWorkspace();
    const bool audio = has(drop, TimelineDragPayload::kAssetAudioMimeType);
    if ((!has(drop, TimelineDragPayload::kClipsMimeType) && !audio) || !project || !workspace)
        return false;
    QCoreApplication::processEvents();
    std::shared_ptr<Track> target;
    const auto& tracks = project->tracks();
    // Uses the drop position, not a stored index, so a drop outside an unlocked row returns false
    // even if an earlier move showed a box.
    for (size_t k = 0; k < tracks.size() && !target; ++k)
        if (tracks[k] && !tracks[k]->locked() && inTrackRow(v, k, drop.pos))
            target = tracks[k];
    if (!target)
        return false;
    // Stays empty for an audio asset, so the loops over entries further down do nothing in that
    // case.
    std::vector<TimelineDragPayload::ClipEntry> entries;
    std::string audioKey;
    if (audio ? !TimelineDragPayload::readAssetKey(drop.data->data(TimelineDragPayload::kAssetAudioMimeType), audioKey)
              : !TimelineDragPayload::readClips(drop.data->data(TimelineDragPayload::kClipsMimeType), entries))
        return false;

    // Must follow the same rule as dragMoveTrackRows, or the clip would land beside the box that
    // was shown: 20 pixels left for audio, the recorded edge plus the pointer's travel for clips,
    // no travel with Shift.
    int dropX = drop.pos.x();
    if (audio)
        dropX -= 20;
    else if (v.pressedClipLeftX != -1)
        dropX = v.pressedClipLeftX + (g_customApplication->shiftModifier() ? 0 : drop.pos.x() - v.pressX);
    // The pixel is turned into a whole frame first and then into a time, so the dropped start lies
    // on a frame.
    const int inFrame = TimelineEditRules::dropFrame(dropX, v.sideBarWidth, v.scrollX, v.pixelsPerFrame());
    logStream() << "inFrame " << inFrame << "\n";
    const long long inTime = TimelineEditRules::frameTime(inFrame, project->settings()->framesPerSecond());

    // Holds raw pointers until CompoundCommand takes the list. The early returns all come before
    // the first push; one added after it would leave the commands without anyone to delete them.
    std::deque<Command*> commands;
    std::vector<TimelineEditRules::ClipSpan> dropped;
    // Serves twice: it drops repeated entries, and it keeps the dropped clips out of the list of
    // existing ones.
    std::set<std::string> droppedUuids;
    if (audio) {
        std::shared_ptr<AssetEntry> entry = PaletteContext::assetEntry(audioKey);
        if (!entry || entry->type != AssetEntryTypeAudio)
            return false;
        // The length comes from the drag's opening of the media on the clip
        // worker. A drop before that answer makes nothing: reading the file
        // here could hold the window for as long as the file takes.
        const long long duration = audioAssetDuration(audioKey);
        if (duration == 0)
            return false;
        const std::string path = assetPath(*entry);
        if (duration < 0) {
            // Refused as a whole, with its reason: a clip of media that
            // cannot be heard would only look like sound on the track.
            drop.action = Qt::IgnoreAction;
            const std::string name = QFileInfo(QString::fromStdString(path.empty() ? entry->relativePath : path))
                                         .fileName()
                                         .toStdString();
            // An existing file that still gave a negative length could not be decoded; an empty or
            // dead path is reported as not found.
            const std::string why = !path.empty() && G3D::FileSystem::exists(path)
                                        ? "it holds no sound this program can decode."
                                        : "the file cannot be found.";
            workspace->showMsgBox(WorkspaceMsgBoxWarning, "Warning",
                                  "The audio file \"" + name + "\" was not placed on the track: " + why);
            // True although nothing was placed: the reason has been shown, so drop() must not add
            // its general warning, and IgnoreAction stays.
            return true;
        }
        drop.action = Qt::MoveAction;
        std::string clip;
        // The id is made up front because the timing commands below must name a clip that does not
        // exist until the import command has run.
        Guid::create(clip, false);
        commands.push_back(new ImportClipTrackCommand(entry->libraryId, entry->relativePath, target->uuid(), clip));
        commands.push_back(new SetTimingClipCommand(clip, inTime, ClipTimingTypeTimelineIn));
        commands.push_back(new SetTimingClipCommand(clip, inTime + duration, ClipTimingTypeTimelineOut));
        dropped.push_back({clip, inTime, inTime + duration, 0});
        droppedUuids.insert(clip);
    }
    // The move tool took the clips off their tracks when the drag began.
    for (const TimelineDragPayload::ClipEntry& entry : entries) {
        std::shared_ptr<Track> home = project->track(entry.trackUuid);
        // Puts them back before any command runs, so that the move commands and their undo start
        // from the home tracks. The search keeps a clip that is still on its track from being
        // added twice.
        if (home && project->clip(entry.clipUuid) &&
            std::find(home->clips().begin(), home->clips().end(), entry.clipUuid) == home->clips().end()) {
            home->addClip(entry.clipUuid);
            home->updateClipOrder(project);
        }
    }
    std::shared_ptr<Clip> grabbed = project->clip(v.draggedClipUuid);
    // The shift that puts the grabbed clip at the drop time. If it stood at 2 s and is dropped at
    // 3 s, delta is 1 s, and a clip dragged along from 5 s goes to 6 s.
    const long long delta = inTime - (grabbed ? grabbed->timelineIn() : 0);
    if (!audio)
        commands.push_back(new SelectClipCommand("", target->uuid(), true, true));
    for (const TimelineDragPayload::ClipEntry& entry : entries) {
        std::shared_ptr<Clip> clip = project->clip(entry.clipUuid);
        // insert fails for an id seen before, so a clip listed twice is moved once.
        if (!clip || !droppedUuids.insert(entry.clipUuid).second)
            continue;
        // Without a grabbed clip there is nothing to measure from, and each clip starts at the
        // drop time.
        const long long in = grabbed ? clip->timelineIn() + delta : inTime;
        // The length is carried over; a drop changes a clip's place, not its duration.
        const long long out = in + (clip->timelineOut() - clip->timelineIn());
        logStream() << "inTimeAdjusted " << inTime << " " << in << "\n";
        commands.push_back(new MoveClipTrackCommand(entry.clipUuid, target->uuid()));
        commands.push_back(new SelectClipCommand(entry.clipUuid, target->uuid(), false, false));
        commands.push_back(new SetTimingClipCommand(entry.clipUuid, in, ClipTimingTypeTimelineIn));
        commands.push_back(new SetTimingClipCommand(entry.clipUuid, out, ClipTimingTypeTimelineOut));
        dropped.push_back({entry.clipUuid, in, out, clip->clipIn()});
    }
    std::deque<TimelineEditRules::ClipSpan> existing;
    for (const std::string& uuid : target->clips()) {
        std::shared_ptr<Clip> clip = project->clip(uuid);
        // Clips moved within their own track are still listed on it at this point; without this
        // test they would be trimmed against their own new position.
        if (clip && droppedUuids.count(uuid) == 0)
            existing.push_back({uuid, clip->timelineIn(), clip->timelineOut(), clip->clipIn()});
    }
    // Supplies the id for the second half of a split clip, again needed before the command that
    // creates it has run.
    const auto newUuid = [] {
        std::string uuid;
        Guid::create(uuid, false);
        return uuid;
    };
    // These commands follow the placing ones in the same list and alter the clips that were on the
    // track already, so the dropped clips keep their full length.
    for (const TimelineEditRules::ClipTrim& trim : TimelineEditRules::resolveClipOverlaps(dropped, existing, newUuid)) {
        switch (trim.kind) {
        case TimelineEditRules::ClipTrim::Remove:
            commands.push_back(new RemoveClipTrackCommand(trim.uuid));
            break;
        case TimelineEditRules::ClipTrim::Split:
            // The copy is made while the original still has its full length, because the copy's
            // own end is not set here. Then the original is ended before the dropped clip and the
            // copy started after it.
            commands.push_back(new DuplicateClipTrackCommand(trim.uuid, target->uuid(), trim.newUuid));
            commands.push_back(new SetTimingClipCommand(trim.uuid, trim.out, ClipTimingTypeTimelineOut));
            commands.push_back(new SetTimingClipCommand(trim.newUuid, trim.in, ClipTimingTypeTimelineIn));
            commands.push_back(new SetTimingClipCommand(trim.newUuid, trim.clipIn, ClipTimingTypeClipIn));
            break;
        case TimelineEditRules::ClipTrim::SetOut:
            commands.push_back(new SetTimingClipCommand(trim.uuid, trim.out, ClipTimingTypeTimelineOut));
            break;
        case TimelineEditRules::ClipTrim::SetIn:
            commands.push_back(new SetTimingClipCommand(trim.uuid, trim.in, ClipTimingTypeTimelineIn));
            // When the start moves, the position inside the media moves with it, so the rest of
            // the clip is heard at the same time as before.
            commands.push_back(new SetTimingClipCommand(trim.uuid, trim.clipIn, ClipTimingTypeClipIn));
            break;
        }
    }
    drop.action = Qt::MoveAction;
    // One compound command, so a single undo takes back the placing together with the trims,
    // splits and removals.
    workspace->execAndAddUndoPoint(
        new CompoundCommand(commands, audio ? "Import Timeline Clip" : "Move Timeline Clips", false), "");
    return true;
}

// Gives the length in microseconds, 0 while the media is still being opened, and -1 if it cannot
// be placed. Every drag move calls it, so it never waits for the file: the first call starts the
// opening and later ones read the cache.
long long QPanelTimelineAreaDragAndDrop::audioAssetDuration(const std::string& key)
{
    std::shared_ptr<AssetEntry> entry = PaletteContext::assetEntry(key);
    if (!entry || entry->type != AssetEntryTypeAudio)
        return -1;
    const std::string path = assetPath(*entry);
    if (path.empty())
        return -1;
    // Any stored answer is returned as it is, including 0 for an opening under way and -1 for a
    // failure.
    if (auto known = m_audioDurations.find(path); known != m_audioDurations.end())
        return known->second;
    Project* project = openProjectWithSettings();
    // Media the project already has open answers at once, without a trip to the pool.
    if (std::shared_ptr<ClipData> open = project ? project->clipData(path) : nullptr) {
        const long long duration = open->isFailed() || open->duration() <= 0 ? -1 : open->duration();
        m_audioDurations[path] = duration;
        return duration;
    }
    if (!G3D::FileSystem::exists(path) || !g_customApplication || !g_customApplication->mediaOpeningPool())
        return m_audioDurations[path] = -1;
    // Stored before the job is queued, so the next drag moves find the 0 and do not open the same
    // file again.
    m_audioDurations[path] = 0;
    // Opening the media reads its header: on the media-opening pool; the
    // result comes back to the interface thread, where the project keeps
    // the opened media for the clip the drop makes.
    auto data = std::make_shared<ClipData>(path);
    // Becomes null when the view is destroyed, which tells the callback whether the captured this
    // may still be used.
    QPointer<QPanelTimelineArea> view(m_view);
    ClipDataOpening::openOnPool(data, [data, view, path, this] {
        // By way of the application object, which outlives the view: the
        // view may go while the media opens, and only the interface thread
        // may ask whether it has.
        postToThreadOf(g_customApplication, [data, view, path, this] {
            // Must come before any use of m_audioDurations: this object is held by the view and
            // may be gone along with it.
            if (!view)
                return;
            const bool readable = !data->isFailed() && data->duration() > 0;
            m_audioDurations[path] = readable ? data->duration() : -1;
            // Asked for again, since the project may have been closed or replaced while the media
            // was opening.
            Project* project = openProjectWithSettings();
            // The path is checked once more because the project may have gained the same media in
            // the meantime; the copy opened here is then let go.
            if (readable && project && !project->clipData(path)) {
                std::shared_ptr<ClipData> opened = data;
                project->addClipData(opened);
                g_customApplication->asyncBufferClipData(opened);
            }
        });
    });
    // The length is not known yet; a later call finds it in the cache once the callback has run.
    return 0;
}
