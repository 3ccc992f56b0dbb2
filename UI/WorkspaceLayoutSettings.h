#pragma once
// The workspace widget's part of a workspace layout in the settings file:
// the main window's geometry ("UI/common/workspace/" while one geometry is
// shared by every layout, else "UI/" + id + "/workspace/"), the dock
// arrangement, the collapsed docks, the two splitters' sizes and the
// viewport mode; the docks, the toolbar and the canvas view store their own
// parts when these forward to them.
//
// Main thread only.

#include <string>

class QWorkspaceWidget;

namespace WorkspaceLayoutSettings {

// Writes the defaults of one layout (the window geometry of the primary
// screen, and for a built-in id its arrangement and sizes), then resets the
// docks, the toolbar and the canvas view for it.
void reset(QWorkspaceWidget& workspace, const std::string& id);
// Applies a stored layout to the live widgets; absent keys keep the live values.
void load(QWorkspaceWidget& workspace, const std::string& id);
// Stores the live layout. While the palette docks are hidden the stored dock
// layout is kept; on the welcome page the stored viewport mode is kept.
void save(QWorkspaceWidget& workspace, const std::string& id);
// Drops every stored interface setting, rebuilds every layout from the
// defaults and applies the current one again.
void resetDefaultWorkspaceUI(QWorkspaceWidget& workspace);

} // namespace WorkspaceLayoutSettings
