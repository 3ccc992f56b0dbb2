#pragma once
// Which panel the canvas view's playback preview shows on a tick, from the
// project's panel timing: fixed (every panel the same number of frames) or
// custom (each panel ends at a cumulative frame). A plain function over the
// timing values and the view's remembered panel index.

#include <vector>

class Project;

namespace CanvasPlaybackFrames {

struct Timing {
    // 0 fixed, 1 custom; anything else shows nothing.
    int playbackType = 0;
    int fixedPlaybackFrameInterval = 1;
    bool playbackLoop = false;
    int panelCount = 0;
    // Custom timing: the frame each panel ends at (exclusive), cumulative.
    std::vector<int> panelEnds;
};

struct Choice {
    // The panel to paint on this tick, -1 for none.
    int paintIndex = -1;
    // Fixed timing ran past the end without looping: playback stops.
    bool stopPlayback = false;
};

// currentFrame is the project's current frame (fixed timing may move it);
// shownIndex is the view's playback panel index, carried from tick to tick.
Choice choose(const Timing& timing, int& currentFrame, int& shownIndex);

// The timing of the project's panels as its settings give it.
Timing timingOf(const Project& project);

// The panel a run that has ended by itself ends on: the one its last frame
// belongs to (the last panel when the frame ran past the end), whichever
// panel the view managed to draw last; -1 for none.
int endedOn(const Timing& timing, int currentFrame, int shownIndex);

} // namespace CanvasPlaybackFrames
