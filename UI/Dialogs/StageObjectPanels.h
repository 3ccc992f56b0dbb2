#pragma once
// What the dialogs that act on one stage object across the selected panels
// (track, tween, paste attributes) share: the selected panels in project
// order with their stages loaded, the objects that every one of those
// stages holds under the same chain of ancestor labels, and the lookup of
// the chosen object in one panel.

#include "Base/CoordinateFrame.h"
#include "Base/Matrix4.h"

#include <deque>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

class Panel;
class Project;
class ProjectPanelManager;
class Layer;
class QComboBox;
class QProgressBarThread;
class QWorkspaceWidget;
class Stage;
class StageEntry;
class StageEntryCamera;

namespace StageObjectPanels {

// The entry's label, then "|" and each ancestor's label up to the top.
std::string labelPath(const StageEntry& entry);

// The panels of the project's selection map (value true), in project
// order, each with its stage loaded (load errors are not reported here).
// With logNames each panel's name goes to the log before it is loaded.
std::deque<std::shared_ptr<Panel>> selectedPanels(Project* project, ProjectPanelManager* manager, bool logNames);

// The label paths found in every panel that has a stage, the five cameras
// included; panels without a stage do not narrow the set.
std::set<std::string> commonLabelPaths(const std::deque<std::shared_ptr<Panel>>& panels);

// Fills each list with the item text of every path (the part before the
// first "|"), in ascending byte order of the paths, and returns the index
// of the last item that reads "panelCamera", 0 when none does.
int fillObjectLists(const std::set<std::string>& paths, const std::vector<QComboBox*>& lists);

// The entry a job acts on: the first one the stage finds by label, cameras
// included; empty without a stage.
std::shared_ptr<StageEntry> findObject(Stage* stage, const std::string& label);

// The line a job reports for a panel where the object is missing.
std::string notFoundLine(const std::string& label, const std::string& panelName);

// The world matrix of the entry's parent, the identity at the top.
G3D::Matrix4 parentWorldMatrix(const StageEntry& entry);

// Applies a change given in world space, so that the entry's world matrix
// becomes change * world: P^-1 * change * P goes to the entry's transform,
// P being its parent's world matrix.
void applyWorldChange(StageEntry& entry, const G3D::Matrix4& change);

// Turns the entry about its own world position so that its x axis lies
// level (no roll about its view axis). False, leaving the entry as it is,
// when the view axis is within kRollTolerance of vertical: there is no
// level direction to turn to, and the singular frame would scale the entry
// to nothing.
inline constexpr float kRollTolerance = 1e-4f;
bool removeRoll(StageEntry& entry);

// Moves the camera's look-at point with the camera from its world frame
// before a change to its world frame now, so that it keeps its place in
// front of the camera; the camera is not turned.
void carryLookAt(StageEntryCamera& camera, const G3D::CoordinateFrame& before);

// The end of a job's work on one changed panel, on the job's thread: the
// canvas loaded, its stage layer drawn on the GUI thread through
// drawStageLayer (behind the workspace's request semaphore), the project
// folder asked for and the panel saved, its errors appended to the job.
// False, with the panel left unsaved, when the folder is refused: the job
// stops there.
using DrawStageLayer = std::function<void(std::shared_ptr<Panel>*, std::shared_ptr<Layer>*)>;
bool drawAndSavePanel(QProgressBarThread& job, QWorkspaceWidget& workspace, ProjectPanelManager& manager,
                      const Project& project, std::shared_ptr<Panel>& panel, const DrawStageLayer& drawStageLayer);

} // namespace StageObjectPanels
