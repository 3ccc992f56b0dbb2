#pragma once
// What the playback controls of the panel palettes do: play or pause,
// rewind to the first panel, fast forward to the last, the frames per panel
// under fixed timing, loop, mute and the timing mode. The controls keep no
// state of their own: each is a view of the project's settings and of the
// canvas view's playback. Main thread only.

#include "Core/ProjectSettings.h"

namespace PanelPlaybackControls {

void togglePlayback();
void rewind();
void fastForward();
// Keeps the playback on the same panel when the interval changes; nothing
// when it is the interval already set.
void setFramesPerPanel(double value);
void setLoop(bool on);
void setAudioMute(bool on);
// One undo step, also for the type already set.
void setPlaybackType(ProjectPlaybackType type);
bool playing();

} // namespace PanelPlaybackControls
