#pragma once
// The timeline view's mouse: after every mouse event of the view it runs the
// layout edges, the ruler scrub and the track sidebar, then the tool the
// palette has chosen on the panel track and on the clips, on the view's
// members; then it repaints when the marker line moved and sets the cursor
// the tools asked for. Live previews of a retime change the model directly
// and are put back just before the one command of the gesture runs. Main
// thread only.

#include <string>

class Project;
class QPanelTimelineArea;
class QWorkspaceWidget;

class QPanelTimelineAreaMouse {
public:
    explicit QPanelTimelineAreaMouse(QPanelTimelineArea* view);
    virtual ~QPanelTimelineAreaMouse() = default;

    void mouseUpdate();

    // Stages before the tools; each true when it took the event.
    bool mouseUpdateResizeSidebar();
    bool mouseUpdateResizePanelTrack();
    bool mouseUpdateResizeAudioTracks();
    bool mouseUpdateHeader();
    bool mouseUpdateSidebar();

    // Panel track tools.
    void mouseUpdateHandTool();
    void mouseUpdateMovePanelTool();
    void mouseUpdateRRPanelTool(bool ripple);
    void mouseUpdateRazerPanelTool();

    // Clip tools.
    void mouseUpdateMoveClipTool();
    void mouseUpdateRRClipTool(bool ripple);
    void mouseUpdateRazerClipTool();

    // Sets the application cursor of a cursor type: 0 default, 1 and 2 the
    // open and closed hand, 28 to 30 ripple, 31 to 33 roll, 34 razor. False,
    // changing nothing, for any other type.
    static bool applyCursor(int cursorType);

private:
    // The track information dialog on a track; one undo step when accepted
    // with changes.
    void editTrackInformation(const std::string& trackUuid);
    void startPanelDrag(Project& project, const std::string& uuid);
    void startClipDrag(Project& project);
    // The clip edit's clamped times at the current pointer.
    long long clipStartEdgeIn(Project& project, bool ripple, int& markerX);
    long long clipEndEdgeOut(Project& project, int& markerX);

    QPanelTimelineArea* m_view;
};
