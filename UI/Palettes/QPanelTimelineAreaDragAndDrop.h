#pragma once
// Everything dragged onto the timeline view: while a drag hovers it works out
// the target from the timeline geometry and leaves boxes and markers on the
// view; on the drop it offers the payload to its handlers in order until one
// takes it. Panels are reordered, restored from the waste bin or added from
// the asset libraries onto the panel track, layers copied and image assets
// imported onto a panel, tracks reordered in the sidebar,
// and clips moved or audio assets placed onto a track, trimming what they
// cover. Only drags that started in this application are read. An audio
// asset's length is learnt by opening its media on the thread pool, never
// on the interface thread. Main thread only.

#include <QPoint>
#include <Qt>

#include <map>
#include <string>

class QDragEnterEvent;
class QDragLeaveEvent;
class QDragMoveEvent;
class QDropEvent;
class QMimeData;
class QObject;
class QPanelTimelineArea;

class QPanelTimelineAreaDragAndDrop {
public:
    explicit QPanelTimelineAreaDragAndDrop(QPanelTimelineArea* view);
    virtual ~QPanelTimelineAreaDragAndDrop() = default;

    virtual void dragEnterEvent(QDragEnterEvent* event);
    virtual void dragLeaveEvent(QDragLeaveEvent* event);
    virtual void dragMoveEvent(QDragMoveEvent* event);
    virtual void dropEvent(QDropEvent* event);

    // A drag as the handlers see it: its data, where it started (null for
    // another program), the pointer, and the action the handlers set.
    struct Drop {
        const QMimeData* data = nullptr;
        const QObject* source = nullptr;
        QPoint pos;
        Qt::DropAction action = Qt::IgnoreAction;
    };
    // Whether the drag carries a type the timeline takes.
    static bool accepts(const Drop& drop);
    // The feedback of a hover. Only a section that decides changes
    // drop.action: Move over a target, Ignore for clips off every track row.
    Qt::DropAction dragMove(Drop& drop);
    // The drop: the handlers in order, the warning when none takes it.
    void drop(Drop& drop);

    bool dropEventPanels(Drop& drop);
    bool dropEventWastePanels(Drop& drop);
    bool dropEventAssetPanels(Drop& drop);
    bool dropEventCanvasLayers(Drop& drop);
    bool dropEventAssetImages(Drop& drop);
    bool dropEventTrack(Drop& drop);
    bool dropEventClipsAssetAudio(Drop& drop);

    // The length of an audio asset's media in microseconds once it is known;
    // 0 while it is being opened (the first call starts that), -1 when it
    // cannot be read or the key names no audio asset.
    long long audioAssetDuration(const std::string& key);

private:
    bool dragMoveTracks(Drop& drop);
    bool dragMoveTrackRows(Drop& drop);
    bool dragMovePanelInsertion(Drop& drop);
    bool dragMovePanelBodies(Drop& drop);

    QPanelTimelineArea* m_view;
    // By media path: the length, 0 while opening, -1 for a file that failed.
    std::map<std::string, long long> m_audioDurations;
};
