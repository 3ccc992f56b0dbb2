/*
 * Shared steps for jobs and dialogs that change one object across several panels. Selected panels
 * are collected in project order, objects are matched between panels by label, and changes are
 * made in world space and converted to the object's local space. drawAndSavePanel then finishes a
 * changed panel by handing the drawing to the workspace, waiting for it and saving the panel. The
 * functions keep no state of their own; the semaphore that orders the drawing belongs to the
 * workspace.
 */
#include "UI/Dialogs/StageObjectPanels.h"

#include "App/App/FileAccessUtils.h"
#include "App/App/Preferences/ApplicationPreferences.h"
#include "App/App/ProjectPanelManager.h"
#include "Base/FileSystem.h"
#include "Core/Canvas.h"
#include "Core/Layer.h"
#include "Core/Log.h"
#include "Core/Panel.h"
#include "Core/Project.h"
#include "Core/Stage.h"
#include "Core/StageEntry.h"
#include "Core/StageEntryCamera.h"
#include "UI/Dialogs/QProgressBarThread.h"
#include "UI/QCustomApplication.h"
#include "UI/ThreadSanitizerHints.h"
#include "UI/Workspaces/QWorkspaceWidget.h"

#include <QComboBox>

namespace StageObjectPanels {

// The entry's own label comes first and its ancestors follow: a hand below an arm below a body
// gives "hand|arm|body". An entry directly under the root gives just its label.
std::string labelPath(const StageEntry& entry) {
    std::string path = entry.label();
    // The stage's root node carries no label of the user's: the walk stops
    // below it.
    for (const StageEntry* ancestor = entry.parent().get(); ancestor && ancestor->parent();
         ancestor = ancestor->parent().get())
        path += "|" + ancestor->label();
    return path;
}

std::deque<std::shared_ptr<Panel>> selectedPanels(Project* project, ProjectPanelManager* manager, bool logNames) {
    std::deque<std::shared_ptr<Panel>> panels;
    if (!project)
        return panels;
    const std::map<std::string, bool>& selection = project->currentSelectedPanelsUuids();
    // Walking the project's panels rather than the selection map gives project order, on which a
    // caller that treats the first and last panel specially depends.
    for (const std::shared_ptr<Panel>& panel : project->panels()) {
        if (!panel)
            continue;
        const auto found = selection.find(panel->uuid());
        // The map can hold an id with the value false, so finding the id is not enough.
        if (found == selection.end() || !found->second)
            continue;
        if (logNames)
            logStream() << panel->name() << "\n";
        std::shared_ptr<Panel> loaded = panel;
        if (manager) {
            std::string errors;
            // If the manager returns nothing, the project's own panel object is used, so a
            // selected panel is not dropped from the result.
            if (std::shared_ptr<Panel> held = manager->loadPanel(panel->uuid(), false, true, errors))
                loaded = held;
        }
        panels.push_back(loaded);
    }
    return panels;
}

// Builds a running intersection: panels with the paths {a, b} and {b, c} leave {b}.
std::set<std::string> commonLabelPaths(const std::deque<std::shared_ptr<Panel>>& panels) {
    std::set<std::string> common;
    bool first = true;
    for (const std::shared_ptr<Panel>& panel : panels) {
        Stage* stage = panel ? panel->stage() : nullptr;
        if (stage) {
            const std::set<std::string> previous = std::move(common);
            // A moved-from set has no guaranteed content, so it is cleared before being refilled.
            common.clear();
            std::vector<std::shared_ptr<StageEntry>> entries;
            for (const auto& [uuid, entry] : stage->stageEntries())
                entries.push_back(entry);
            // The cameras are added to the stage's entries by hand; a path that turns up twice is
            // stored once, as the result is a set.
            for (const std::shared_ptr<StageEntryCamera>& camera : {stage->panelCamera(), stage->editCamera(),
                                                                    stage->topCamera(), stage->frontCamera(),
                                                                    stage->leftCamera()})
                entries.push_back(camera);
            for (const std::shared_ptr<StageEntry>& entry : entries) {
                if (!entry)
                    continue;
                const std::string path = labelPath(*entry);
                if (first || previous.count(path))
                    common.insert(path);
            }
        }
        first = false;
    }
    return common;
}

// The lists get the same items in the same order, so one index fits them all. The result is the
// row of "panelCamera": 1 for the paths "cube" and "panelCamera", and 0 when it is absent.
int fillObjectLists(const std::set<std::string>& paths, const std::vector<QComboBox*>& lists) {
    for (QComboBox* list : lists)
        list->clear();
    int panelCamera = -1;
    int index = 0;
    for (const std::string& path : paths) {
        // Only the part before the first bar is shown, which is the object's own label: "hand|arm"
        // appears as "hand".
        const QString text = QString::fromStdString(path.substr(0, path.find('|')));
        for (QComboBox* list : lists)
            list->addItem(text);
        if (text == QLatin1String("panelCamera"))
            panelCamera = index;
        ++index;
    }
    return panelCamera < 0 ? 0 : panelCamera;
}

std::shared_ptr<StageEntry> findObject(Stage* stage, const std::string& label) {
    return stage ? stage->stageEntryFromlabel(label, true) : nullptr;
}

G3D::Matrix4 parentWorldMatrix(const StageEntry& entry) {
    return entry.parent() ? entry.parent()->worldMatrix() : G3D::Matrix4::identity();
}

// Multiplied out, P * (P^-1 * M * P) * L is M * P * L, the old world matrix with the change
// applied in front. Without a parent P is the identity and the change is used as it is.
void applyWorldChange(StageEntry& entry, const G3D::Matrix4& change) {
    // The entry's world matrix is P * L; the change M on the world side is
    // (P^-1 * M * P) on the local side. Without the last P a child of a
    // moved or turned parent would land in the wrong place.
    const G3D::Matrix4 parent = parentWorldMatrix(entry);
    entry.transform(parent.inverse() * change * parent);
}

// Keeps the direction of the entry's z axis and turns the entry about it until its x axis is
// horizontal. Returns false, with the entry untouched, when no level x axis can be found.
bool removeRoll(StageEntry& entry) {
    const G3D::CoordinateFrame frame = entry.worldMatrix().approxCoordinateFrame();
    const G3D::Matrix3& c = frame.rotation;
    const G3D::Vector3 z = c.column(2).direction();
    const G3D::Vector3 level = G3D::Vector3::unitY().cross(z);
    // When z points almost straight up or down, its cross product with the world's up axis is
    // nearly zero and has no usable direction.
    if (level.length() < kRollTolerance)
        return false;
    const G3D::Vector3 x = level.direction();
    // z cross x completes a right-handed frame: z = (0, 0, 1) gives x = (1, 0, 0) and y = (0, 1,
    // 0).
    const G3D::Vector3 y = z.cross(x).direction();
    const G3D::Matrix3 n = G3D::Matrix3::fromColumns(x, y, z);
    // About the entry's own position: a turn about the world origin would
    // carry the entry away from where it stands.
    const G3D::Vector3& at = frame.translation;
    // n * c^-1 takes the current axes to the levelled ones. Read from right to left, the product
    // moves the position to the origin, turns, and moves it back.
    applyWorldChange(entry, G3D::Matrix4::translation(at) * G3D::Matrix4(n * c.inverse(1e-6f), G3D::Vector3::zero()) *
                                G3D::Matrix4::translation(-at));
    return true;
}

// The frame must be taken before the camera is moved. A camera that goes from the origin to (1, 0,
// 0) without turning carries the point (0, 0, -5) to (1, 0, -5).
void carryLookAt(StageEntryCamera& camera, const G3D::CoordinateFrame& before) {
    const G3D::CoordinateFrame after = camera.worldMatrix().approxCoordinateFrame();
    const G3D::Vector3 point =
        after.translation +
        (after.rotation * before.rotation.inverse(1e-6f)) * (camera.cameraLookAtPos() - before.translation);
    camera.setCameraLookAtPos(point, false, true, G3D::Vector3::unitY());
}

std::string notFoundLine(const std::string& label, const std::string& panelName) {
    return "Object \"" + label + "\" not found in panel \"" + panelName + "\".\n";
}

// Returns false only when access to the project's folder is refused, after drawing and before
// saving. A failed save marks the job as unsuccessful but still returns true, so the caller can go
// on to the next panel.
bool drawAndSavePanel(QProgressBarThread& job, QWorkspaceWidget& workspace, ProjectPanelManager& manager,
                      const Project& project, std::shared_ptr<Panel>& panel, const DrawStageLayer& drawStageLayer) {
    std::string loadErrors;
    // The caller's pointer is replaced too, so drawing, saving and the caller all work on the same
    // panel object. If nothing is loaded, the panel passed in stays in use.
    if (std::shared_ptr<Panel> loaded = manager.loadPanel(panel->uuid(), true, false, loadErrors))
        panel = loaded;
    Canvas* canvas = panel->canvas();
    std::shared_ptr<Layer> layer = canvas ? canvas->getStageLayer() : nullptr;
    // One request at a time: the slot releases the unit taken here, and the
    // second acquire waits for that.
    workspace.mainThreadSemaphore.acquire();
    threadSanitizerRelease(&workspace.mainThreadSemaphore);
    drawStageLayer(&panel, &layer);
    // Blocks until the drawing slot has released its unit. Saving before that could write a panel
    // whose stage layer is not yet drawn.
    workspace.mainThreadSemaphore.acquire();
    threadSanitizerAcquire(&workspace.mainThreadSemaphore);
    // Gives back the unit just taken, so the semaphore is free again for the next panel's request.
    workspace.mainThreadSemaphore.release();

    FileAccessUtils* access = g_customApplication ? g_customApplication->fileAccess() : nullptr;
    if (access && !access->allowFolder(G3D::FilePath::parent(project.currentFilePath()), "", false))
        return false;
    const ApplicationPreferences* preferences = g_customApplication ? g_customApplication->preferences() : nullptr;
    std::string saveErrors;
    if (!manager.savePanel(panel, preferences && preferences->validateSavedFiles(), true, saveErrors)) {
        job.setSucess(false);
        // A failed save that brings no text still gets a line naming the panel.
        if (saveErrors.empty())
            saveErrors = "Panel \"" + panel->name() + "\" could not be saved.\n";
    }
    job.appendError(saveErrors);
    return true;
}

} // namespace StageObjectPanels
