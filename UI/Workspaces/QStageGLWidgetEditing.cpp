// The editing hooks of a stage view: placing the transform manipulator,
// its drags with a live preview of the engine entities and one command at
// release, the on-screen translate and rotate overlay drags, the magic
// transform, and the view's side of picking.

#include "UI/Workspaces/QStageGLWidget.h"

#include "App/App/Application.h"
#include "Base/Camera.h"
#include "Base/Decal.h"
#include "Base/GL/StageRenderDevice.h"
#include "Base/Matrix4.h"
#include "Commands-Qt/Stage/GeometryTransformCommands.h"
#include "Commands-Qt/Stage/SelectStageEntryCommand.h"
#include "Commands-Qt/Stage/StageTransformCommands.h"
#include "Commands-Qt/Stage/TransformObjectCommand.h"
#include "Core/Log.h"
#include "Core/Panel.h"
#include "Core/Project.h"
#include "Core/Stage.h"
#include "Core/StageEntryCamera.h"
#include "Core/StageEntryDecal.h"
#include "Core/StageToolsSettings.h"
#include "UI/Stage/MagicTransformUtils.h"
#include "UI/Stage/StageEditView.h"
#include "UI/Stage/StageLumbrelApp.h"
#include "UI/Stage/TransformManipulator.h"
#include "UI/Workspaces/QWorkspaceWidget.h"
#include "UI/Workspaces/WorkspaceCurrentSettings.h"
#include "UI/Workspaces/WorkspaceGL.h"

#include <QGuiApplication>

#include <cmath>
#include <deque>
#include <set>

namespace {

G3D::Matrix4 Tr(const G3D::Vector3& v) { return G3D::Matrix4::translation(v); }

// Parent world matrix; the identity at the root.
G3D::Matrix4 parentWorld(const StageEntry& e) {
    return e.parent() ? e.parent()->worldMatrix() : G3D::Matrix4::identity();
}
// A direct child of the root counts as having no parent, so callers skip the change into parent
// space for it. That holds as long as the root adds no rotation or scale of its own.
bool hasParent(const StageEntry& e) { return e.parent() && e.parent()->parent(); }

// The rotation part with scale and shear removed.
G3D::Matrix3 rigidRotation(G3D::Matrix4 m) {
    // The matrix is taken by value because the extraction changes it in place; the caller's copy
    // keeps its scale.
    G3D::Vector3 scale, shear;
    m.extractAndRemoveScalingAndShear(scale, shear);
    return m.upper3x3();
}

// The entry's local matrix for a translation, rotation and scale of its own
// and its stored pivots.
G3D::Matrix4 localMatrix(const StageEntry& e, const G3D::Vector3& t, const G3D::Matrix3& r, const G3D::Vector3& s) {
    // Read right to left: scale about the scale pivot, shift by its translation, rotate about the
    // rotation pivot, shift by its translation, then translate. With t = (5,0,0), scale pivot
    // (1,0,0), scale 2 and the rest neutral, the point (1,0,0) stays on the pivot and lands at x =
    // 6, while (2,0,0) goes to 3 and lands at x = 8. Changing the order breaks the match between
    // preview and entry.
    const G3D::Vector3 rp = e.rotationPivotPoint(), sp = e.scalePivotPoint();
    return Tr(t) * Tr(e.rotationPivotTranslation()) * Tr(rp) * G3D::Matrix4(r, G3D::Vector3::zero()) * Tr(-rp) *
           Tr(e.scalePivotTranslation()) * Tr(sp) * G3D::Matrix4::scale(s) * Tr(-sp);
}

// Every descendant's engine frame from its parent's new world matrix.
void previewDescendants(const std::shared_ptr<StageEntry>& entry, const G3D::Matrix4& world) {
    // The walk is breadth-first and starts with the entry's children; the caller sets the entry's
    // own frame. Only engine entities are written, so the stored transforms still hold the state
    // from before the drag.
    std::deque<std::pair<std::shared_ptr<StageEntry>, G3D::Matrix4>> queue{{entry, world}};
    while (!queue.empty()) {
        auto [e, w] = queue.front();
        queue.pop_front();
        for (const auto& child : e->children()) {
            if (!child)
                continue;
            // The full matrix is passed on rather than the approximate frame, so a parent's scale
            // still reaches deeper levels: under a parent scaled by 2, a child at local x = 3 is
            // shown 6 away from it.
            const G3D::Matrix4 childWorld = w * child->matrix();
            if (child->entity())
                child->entity()->setFrame(childWorld.approxCoordinateFrame());
            if (!child->children().empty())
                queue.push_back({child, childWorld});
        }
    }
}

// The left button as the window system last reported it to any window of
// the application: a release that went elsewhere clears it too.
bool leftButtonHeld() { return QGuiApplication::mouseButtons() & Qt::LeftButton; }

void setGroupsForTool(TransformManipulator& m, int tool) {
    // At most one handle group is on at a time, and a tool outside these turns all three off. The
    // pivot and look-at tools share the translation handles; what the drag then changes is decided
    // by the context mode in objectManipUpdate.
    m.setTranslationEnabled(tool == StageToolModeMove || tool == StageToolModeMovePivot ||
                            tool == StageToolModeMoveLookAt);
    m.setRotationEnabled(tool == StageToolModeRotate);
    m.setScaleEnabled(tool == StageToolModeScale);
}

// The view as picking reads it.
class PickView : public StageEditView {
public:
    // Holds only a reference and reads sizes and mouse positions live, so the widget must outlive
    // this object.
    explicit PickView(const QStageGLWidget& view) : m_view(view) {}
    int stageRenderWidth() const override { return m_view.width(); }
    int stageRenderHeight() const override { return m_view.height(); }
    float stagePixelRatio() const override { return m_view.stagePixelRatio(); }
    G3D::Vector2 mousePressPosition() const override { return m_view.mousePressPosition(); }
    G3D::Vector2 mouseCurrentPosition() const override { return m_view.mouseCurrentPosition(); }

private:
    const QStageGLWidget& m_view;
};

} // namespace

void WorkspaceGL::performStageSelection(QStageGLWidget* view, std::shared_ptr<StageEntryCamera> camera) {
    if (!view)
        return;
    // The adapter lives on the stack for this one call, so the selection code must not keep the
    // pointer. The inner call picks the overload that takes a StageEditView.
    PickView pickView(*view);
    performStageSelection(&pickView, camera);
}

bool QStageGLWidget::releaseLost() const {
    // A pen drives the view through tablet events, which leave the mouse
    // buttons alone: only a mouse drag can tell its release was lost.
    const bool penDriven = enableTablet() && tabletEventsAllowed();
    return !penDriven && !leftButtonHeld();
}

void QStageGLWidget::updateContextMode() {
    StageToolsSettings* t = appStageTools();
    const int tool = t ? int(t->currentTool()) : 0;
    // A tool outside this range leaves the previous context mode standing, so the mode can differ
    // from the current tool. Code that follows a drag therefore tests m_contextMode for the kind
    // of edit.
    if (tool >= StageToolModeMove && tool <= StageToolModeMoveLookAt)
        m_contextMode = tool;
}

void QStageGLWidget::updateTransformMaipulator() {
    std::shared_ptr<TransformManipulator> manipulator = transformManipulator();
    // A drag whose release never reached this view (the grab was lost)
    // ends as a release does, so the entries match what was drawn.
    if (manipulator && manipulator->dragging() && m_contextMode >= 2 && m_contextMode <= 6 && releaseLost())
        objectManipUpdate(true);
    updateContextMode();
    StageToolsSettings* t = appStageTools();
    std::shared_ptr<Panel> panel = m_workspace ? m_workspace->panel() : nullptr;
    Stage* stage = panel && panel->stageLoaded() ? panel->stage(false) : nullptr;
    // With nothing selected the manipulator keeps its frame and its enabled state; only a
    // selection that gives no valid position disables it further down.
    if (!manipulator || !t || !stage || stage->stageEntriesSelected().empty())
        return;
    const int tool = int(t->currentTool());
    setGroupsForTool(*manipulator, tool);
    bool objectAxes = false, centre = false, lookAt = false;
    // Tools without a case, such as the pivot tool, keep all three flags false: world axes, placed
    // at the pivot of the last selected entry.
    switch (tool) {
    case StageToolModeMove:
        objectAxes = t->translateAxisMode() == StageToolAxisModeObject;
        centre = t->translateManipLocationMode() == StageToolManipLocationModeSelectionCenter;
        break;
    case StageToolModeRotate:
        objectAxes = t->rotateAxisMode() == StageToolAxisModeObject;
        centre = t->rotateManipLocationMode() == StageToolManipLocationModeSelectionCenter;
        break;
    case StageToolModeScale:
        objectAxes = t->scaleAxisMode() == StageToolAxisModeObject;
        centre = t->scaleManipLocationMode() == StageToolManipLocationModeSelectionCenter;
        break;
    case StageToolModeMoveLookAt:
        objectAxes = t->lookAtAxisMode() == StageToolAxisModeObject;
        lookAt = t->moveLookAtMode() == StageToolMoveLookAtModeLookAtPoint;
        break;
    default: break;
    }
    // Gives the pivot in the parent's space, so each use passes it through parentWorld to reach
    // world space.
    auto pivot = [&](const StageEntry& e) {
        const G3D::Vector3 base = e.rotationPivotTranslation() + e.translation();
        return tool == StageToolModeScale ? e.scalePivotPoint() + e.scalePivotTranslation() + base
                                          : e.rotationPivotPoint() + base;
    };
    // Below the first level the axes come from the whole chain of parents, with scale and shear
    // taken out; at the first level the entry's own rotation is enough.
    auto rotationOf = [](const StageEntry& e) {
        if (hasParent(e))
            return rigidRotation(parentWorld(e) * e.matrix());
        G3D::Matrix3 r;
        e.rotation(r);
        return r;
    };
    G3D::Vector3 p;
    G3D::Matrix3 Q;
    bool valid = false;
    if (lookAt) {
        // Only a camera has a look-at point to grab. If the last selected entry is of another
        // type, valid stays false and the manipulator is disabled, even if a camera is selected
        // before it.
        auto last = stage->stageEntry(stage->stageEntriesSelected().back(), true);
        if (last && last->type() == StageEntryTypeCamera) {
            p = last->lookAtPoint();
            last->rotation(Q);
            valid = true;
        }
    } else if (centre) {
        G3D::Vector3 sum;
        int found = 0;
        // The position is the plain average of the world pivots: pivots at x = 2 and x = 6 give x
        // = 4. The rotation is overwritten on each pass, so with object axes the handles follow
        // the last entry found. Uuids that no longer resolve count neither in the sum nor in the
        // divisor.
        for (const std::string& uuid : stage->stageEntriesSelected()) {
            auto e = stage->stageEntry(uuid, true);
            if (!e)
                continue;
            sum += parentWorld(*e).transformPoint(pivot(*e));
            Q = rotationOf(*e);
            ++found;
        }
        if (found > 0) {
            p = sum / float(found);
            valid = true;
        }
    } else if (auto last = stage->stageEntry(stage->stageEntriesSelected().back(), true)) {
        p = parentWorld(*last).transformPoint(pivot(*last));
        Q = rotationOf(*last);
        valid = true;
    }
    if (!valid) {
        manipulator->setEnabled(false);
        return;
    }
    // With world axes the handles get the identity rotation, so the entry's rotation affects them
    // only in object mode.
    const G3D::CoordinateFrame F(objectAxes ? Q : G3D::Matrix3::identity(), p);
    manipulator->setFrame(F);
    manipulator->setControlFrame(F);
    manipulator->setEnabled(true);
}

// Offers the left press to the manipulator and returns true only when a drag began, so that the
// caller can try something else otherwise. The stage, camera, manipulator, device and tool
// settings must all exist, and something must be selected.
bool QStageGLWidget::objectManipPress() {
    logStream() << "QStageGLWidget::objectManipPress\n";
    std::shared_ptr<Panel> panel = m_workspace ? m_workspace->panel() : nullptr;
    Stage* stage = panel && panel->stageLoaded() ? panel->stage(false) : nullptr;
    std::shared_ptr<StageEntryCamera> camera = activeCamera();
    std::shared_ptr<TransformManipulator> manipulator = transformManipulator();
    G3D::RenderDevice* rd = stageDevice().get();
    StageToolsSettings* t = appStageTools();
    // Also refused when the active camera is part of the selection: the drag would be measured
    // through the very camera it moves.
    if (!stage || !camera || !manipulator || !rd || !t || !m_renderer || stage->stageEntriesSelected().empty() ||
        stage->stageEntrySelected(camera->uuid()))
        return false;
    // This check comes before pushState, so an early return leaves no device state pushed. From
    // here on, pushState and popState, and making the context current and releasing it, must stay
    // paired.
    if (!makeContextCurrent())
        return false;
    setGroupsForTool(*manipulator, int(t->currentTool()));
    rd->pushState();
    // Window, viewport and mouse position all use stage-render pixels, halved under pixel
    // doubling. Mixing in logical or device pixels would shift the hit test away from the drawn
    // handles.
    rd->setWindowSize(width(), height());
    rd->setViewport(G3D::Rect2D::xywh(0, 0, float(width()), float(height())));
    m_renderer->setupCameraProjection(rd, camera, panel->canvasWidth(), panel->canvasHeight(), false);
    manipulator->render(rd, camera, 1.0f, stagePixelRatio(), false);
    const G3D::Vector2 p = mouseCurrentPosition();
    const bool started = manipulator->mousePressEvent(camera, int(p.x), int(p.y), stagePixelRatio());
    rd->popState();
    doneContextCurrent();
    if (!started)
        return false;
    // The mode is taken from the tool only once the drag has started; a press that misses the
    // handles leaves it unchanged.
    updateContextMode();
    return true;
}

bool QStageGLWidget::objectManipMove() {
    std::shared_ptr<TransformManipulator> manipulator = transformManipulator();
    // A drag whose button came up outside this view ends here as a release.
    if (manipulator && manipulator->dragging() && m_contextMode >= 2 && m_contextMode <= 6 && releaseLost())
        return objectManipUpdate(true);
    // Moves without a drag come through here too, for the highlight of the handle under the
    // pointer.
    return objectManipUpdate(false);
}

bool QStageGLWidget::objectManipRelease() { return objectManipUpdate(true); }

// Shared path for hover, drag and release. Every step works out new transforms from the stored
// entry values and the whole drag since the press, so nothing accumulates between moves. While
// dragging, the results go to the engine entities only; at release they become one command.
// Returns false when the preconditions fail or the manipulator reports no change.
bool QStageGLWidget::objectManipUpdate(bool release) {
    std::shared_ptr<Panel> panel = m_workspace ? m_workspace->panel() : nullptr;
    Stage* stage = panel && panel->stageLoaded() ? panel->stage(false) : nullptr;
    std::shared_ptr<StageEntryCamera> camera = activeCamera();
    std::shared_ptr<TransformManipulator> manipulator = transformManipulator();
    G3D::RenderDevice* rd = stageDevice().get();
    StageToolsSettings* t = appStageTools();
    if (!stage || !camera || !manipulator || !rd || !t || !m_renderer || stage->stageEntriesSelected().empty() ||
        stage->stageEntrySelected(camera->uuid()))
        return false;
    // Context mode 1 is kept as it is; any other mode is brought in line with the current tool
    // before the drag is applied.
    if (m_contextMode != 1)
        updateContextMode();
    if (!makeContextCurrent())
        return false;
    rd->pushState();
    rd->setWindowSize(width(), height());
    rd->setViewport(G3D::Rect2D::xywh(0, 0, float(width()), float(height())));
    m_renderer->setupCameraProjection(rd, camera, panel->canvasWidth(), panel->canvasHeight(), false);
    manipulator->render(rd, camera, 1.0f, stagePixelRatio(), false);
    const G3D::Vector2 mouse = mouseCurrentPosition();
    const bool changed = release ? manipulator->mouseReleaseEvent(camera, int(mouse.x), int(mouse.y))
                                 : manipulator->mouseMoveEvent(camera, int(mouse.x), int(mouse.y), stagePixelRatio());
    rd->popState();
    doneContextCurrent();
    if (!changed)
        return false;
    if (!manipulator->dragging() && !release) {
        // A hover change: only the highlight moves.
        updateGLViews();
        return true;
    }

    // C0 is the control frame at the start of the drag and C the current one, so their difference
    // is the total movement and not the step since the last event. A scale of one in Cs means that
    // nothing was scaled.
    const G3D::CoordinateFrame C0 = manipulator->startControlFrame();
    const G3D::CoordinateFrame C = manipulator->controlFrame();
    const G3D::Vector3 Cs = manipulator->controlScale();
    const int tool = int(t->currentTool());
    const std::deque<std::string>& selection = stage->stageEntriesSelected();
    // A set of the same uuids, for the ancestor lookups that a group release makes for each entry.
    const std::set<std::string> selectedSet(selection.begin(), selection.end());
    std::deque<std::string> uuids;
    std::deque<TransformObjectCommand::Frame> frames;

    // A pivot drag has no preview on the entities: only the manipulator moves. The list gathered
    // here is used at release, where the offset is taken in the axes of the start frame.
    if (m_contextMode == StageToolModeMovePivot) {
        for (const std::string& uuid : selection) {
            auto e = stage->stageEntry(uuid, false);
            if (e && !e->worldLocked())
                uuids.push_back(uuid);
        }
    } else if (m_contextMode == StageToolModeMoveLookAt) {
        const bool lookAtMode = t->moveLookAtMode() == StageToolMoveLookAtModeLookAtPoint;
        for (const std::string& uuid : selection) {
            auto e = stage->stageEntry(uuid, true);
            if (!e || e->worldLocked() || e->type() != StageEntryTypeCamera || !e->entity())
                continue;
            const std::shared_ptr<G3D::Entity>& entity = e->entity();
            if (release) {
                // Frames are needed only when the camera itself is moved. Moving the look-at point
                // sends a single offset for all the cameras instead.
                if (!lookAtMode) {
                    // The entity still has the rotation that the last preview gave it when it was
                    // aimed at its look-at point. Reading the frame from the entity and not from
                    // the entry carries that rotation into the command.
                    G3D::CoordinateFrame f = entity->frame();
                    f.translation = C.translation;
                    frames.push_back(f);
                }
                uuids.push_back(uuid);
            } else {
                if (lookAtMode) {
                    entity->setLookAtPoint(C.translation);
                } else {
                    G3D::CoordinateFrame f = entity->frame();
                    f.translation = C.translation;
                    entity->setFrame(f);
                }
                G3D::CoordinateFrame f = entity->frame();
                // Whichever end was moved, the camera is turned again towards its look-at point
                // with world Y as up, so the preview keeps the target in the middle of its view.
                f.lookAt(entity->lookAtPoint(), G3D::Vector3(0, 1, 0), true);
                entity->setFrame(f);
            }
        }
    } else if (m_contextMode >= StageToolModeMove && m_contextMode <= StageToolModeScale) {
        const int context = m_contextMode;
        const StageToolAxisMode axis = context == StageToolModeMove     ? t->translateAxisMode()
                                       : context == StageToolModeRotate ? t->rotateAxisMode()
                                                                        : t->scaleAxisMode();
        const StageToolTransformMode mode = context == StageToolModeMove     ? t->translateManipTransformMode()
                                            : context == StageToolModeRotate ? t->rotateManipTransformMode()
                                                                             : t->scaleManipTransformMode();
        const bool worldAxes = axis == StageToolAxisModeWorld;
        const bool asGroup = mode == StageToolTransformModeAsGroup;
        // In the simple case each entry is changed in its own axes about its own pivot, so the
        // drag can be applied directly to its stored values. World axes or group mode need the
        // detour through world space.
        const bool simple = !worldAxes && !asGroup;
        for (const std::string& uuid : selection) {
            auto e = stage->stageEntry(uuid, true);
            if (!e || e->worldLocked())
                continue;
            // The new values start as copies of the stored ones, so whatever the tool does not
            // touch goes unchanged into the preview and the command.
            G3D::Vector3 Tn = e->translation();
            G3D::Matrix3 R;
            e->rotation(R);
            G3D::Matrix3 Rn = R;
            G3D::Vector3 Sn = e->scale();
            bool moved = false, scaled = false;
            const G3D::Matrix4 W = e->worldMatrix();
            const G3D::Matrix4 PW = parentWorld(*e);
            const bool parented = hasParent(*e);
            const int type = e->type();
            // Cameras and lights are never scaled. For them, and for a scale of exactly one, both
            // flags stay false and the release leaves the entry out of the command.
            if (context == StageToolModeScale && type != StageEntryTypeCamera && type != StageEntryTypeLight &&
                Cs != G3D::Vector3::one()) {
                G3D::Vector3 s = Cs;
                if (simple) {
                    Sn = Sn * s;
                    scaled = true;
                } else {
                    if (!worldAxes) {
                        G3D::Matrix4 rigid = W;
                        G3D::Vector3 ignoredScale, ignoredShear;
                        rigid.extractAndRemoveScalingAndShear(ignoredScale, ignoredShear);
                        G3D::Matrix4 m = G3D::Matrix4::scale(s) * rigid;
                        G3D::Vector3 shear;
                        // This overwrites s with the scale read back from the rotated matrix. Both
                        // the matrix M and the group offset below use the new value.
                        m.extractAndRemoveScalingAndShear(s, shear);
                    }
                    G3D::Matrix4 M = Tr(Tn) * Tr(e->scalePivotTranslation()) * Tr(e->scalePivotPoint()) *
                                     G3D::Matrix4::scale(s) * Tr(-e->scalePivotPoint()) * Tr(-Tn) * W;
                    // A factor of 0 on one axis makes the determinant 0, and no usable scale can
                    // be read from such a matrix. The entry then keeps its old scale.
                    if (std::isfinite(M.determinant()) && M.determinant() != 0.0f) {
                        G3D::Vector3 extracted, shear;
                        M.extractAndRemoveScalingAndShear(extracted, shear);
                        if (extracted.isFinite()) {
                            Sn = extracted;
                            scaled = true;
                        }
                    }
                    if (asGroup) {
                        const G3D::Vector3 w = e->worldScalePivotPoint();
                        // Moves the entry's pivot away from or towards the control position by the
                        // same factor: with s = 2, the control at x = 0 and the pivot at x = 3, v
                        // is 2 * 3 + (0 - 3) = 3 and the pivot ends at x = 6.
                        G3D::Vector3 v = s * (w - C.translation) + (C.translation - w);
                        if (parented) {
                            const G3D::Vector3 o = PW.column(3).xyz();
                            // Removing the parent's position first leaves only its rotation and
                            // scale to undo, because v is an offset and not a point.
                            v = ((Tr(-o) * PW).inverse() * Tr(v)).column(3).xyz();
                        }
                        Tn += v;
                        moved = true;
                    }
                }
            } else if (context == StageToolModeRotate) {
                const G3D::Matrix3 C0inv = C0.rotation.inverse(0.000001f);
                // The turn since the press, expressed in the axes of the start frame.
                const G3D::Matrix3 dR = C0inv * C.rotation;
                if (simple) {
                    Rn = R * dR;
                } else {
                    // A takes the entry's axes into those of the start frame, so the turn is
                    // applied around the handle's axes and not the entry's. With rigid parents the
                    // world rotation becomes C * C0inv * W, which for world axes is the drag's
                    // turn placed in front of the old rotation.
                    const G3D::Matrix3 A = C0inv * rigidRotation(W);
                    Rn = R * (A.inverse(0.000001f) * dR * A);
                }
                if (asGroup) {
                    const G3D::Vector3 q = e->worldRotationPivotPoint();
                    const G3D::Vector3 c0 = C0.translation;
                    // Swings the pivot around the control position: with c0 at the origin, q =
                    // (1,0,0) and a quarter turn about Z, q lands on (0,1,0) and v is (-1,1,0).
                    // Without this the entries would turn in place and not as one body.
                    G3D::Vector3 v = (C.rotation * C0inv) * (q - c0) + (c0 - q);
                    if (parented)
                        v = PW.upper3x3().inverse(0.000001f) * v;
                    Tn += v;
                    moved = true;
                }
            } else if (context == StageToolModeMove) {
                G3D::Vector3 v;
                if (simple) {
                    const G3D::CoordinateFrame D = C0.inverse() * C;
                    // D is the movement along the handle's own axes and R turns it into the
                    // parent's. For a pure rotation the inverse transpose is R itself: an entry
                    // turned 90 degrees about Z and dragged 2 along its X gets v = (0,2,0).
                    v = R.inverse(0.000001f).transpose() * D.translation;
                } else {
                    // The stored translation is in parent space, so a world offset has to lose the
                    // parent's rotation and scale: under a parent scaled by 2, a drag of 4 world
                    // units adds 2.
                    v = C.translation - C0.translation;
                    if (parented)
                        v = PW.upper3x3().inverse(0.000001f) * v;
                }
                Tn += v;
                moved = true;
            }
            if (release) {
                // A rotation is recorded whatever its angle, while a move or scale has to have set
                // its flag.
                if (!(moved || scaled || context == StageToolModeRotate))
                    continue;
                if (asGroup) {
                    bool ancestorSelected = false;
                    // In group mode an entry below another selected one is left out, since the
                    // change to its ancestor already carries it along; listing both would apply
                    // the drag twice.
                    for (auto a = e->parent(); a && !ancestorSelected; a = a->parent())
                        ancestorSelected = selectedSet.count(a->uuid()) > 0;
                    if (ancestorSelected)
                        continue;
                }
                // Both lists grow together, so entry i of uuids belongs to entry i of frames. A
                // check that skips an entry has to come before this point.
                uuids.push_back(uuid);
                frames.push_back(TransformObjectCommand::Frame(Rn, Tn, Sn));
                continue;
            }
            const G3D::Matrix4 Wn = PW * localMatrix(*e, Tn, Rn, Sn);
            if (e->entity()) {
                e->entity()->setFrame(Wn.approxCoordinateFrame());
                if (type == StageEntryTypeCamera) {
                    const G3D::Matrix3 dR = C0.rotation.inverse(0.000001f) * C.rotation;
                    // The camera's look-at point is turned in the camera's local space and then
                    // shifted by the drag, so the target follows the camera in the preview.
                    const G3D::Vector3 local = W.inverse().transformPoint(e->lookAtPoint());
                    e->entity()->setLookAtPoint(W.transformPoint(dR * local) + (C.translation - C0.translation));
                }
            }
            if (auto decal = std::dynamic_pointer_cast<StageEntryDecal>(e)) {
                if (decal->decal()) {
                    decal->decal()->setScale(decal->scale());
                    stage->updateDecal(decal);
                }
            }
            previewDescendants(e, Wn);
        }
    }

    if (!release) {
        updateGLViews();
        return true;
    }
    std::shared_ptr<Command> command;
    const std::string panelUuid = panel->uuid();
    // The move, rotate and scale case goes by the context mode, which decided how the frames above
    // were filled. If no case matches, command stays null and only the manipulator and the views
    // are refreshed.
    if (m_contextMode >= StageToolModeMove && m_contextMode <= StageToolModeScale)
        command = std::make_shared<TransformObjectCommand>(panelUuid, uuids, frames, true, true);
    else if (tool == StageToolModeMoveLookAt && t->moveLookAtMode() == StageToolMoveLookAtModeLookAtPoint)
        command = std::make_shared<MoveLookAtPointObjectCommand>(panelUuid, uuids, C.translation - C0.translation,
                                                                 false);
    else if (tool == StageToolModeMoveLookAt)
        command = std::make_shared<TransformObjectCommand>(panelUuid, uuids, frames, true, false);
    else if (m_contextMode == StageToolModeMovePivot)
        command =
            std::make_shared<MovePivotGeometryCommand>(panelUuid, uuids, (C0.inverse() * C).translation, false);
    if (command && m_workspace)
        m_workspace->execAndAddUndoPoint(command, "");
    // Has to come after the command: the manipulator is placed from the stored transforms, which
    // the preview did not touch.
    updateTransformMaipulator();
    updateGLViews();
    return true;
}

// Previews an overlay button drag on the engine entities. Each move starts again from the stored
// world matrix and the distance since the press; objectMouseOverlayRelease later repeats the
// calculation for the command, so a changed factor has to be changed in both.
bool QStageGLWidget::objectMouseOverlayMove() {
    std::shared_ptr<StageEntryCamera> camera = activeCamera();
    if (!camera || !camera->camera())
        return false;
    std::shared_ptr<Panel> panel = m_workspace ? m_workspace->panel() : nullptr;
    Stage* stage = panel && panel->stageLoaded() ? panel->stage(false) : nullptr;
    if (stage) {
        // Only the horizontal distance counts, for every button, including the ones that move
        // along screen Y or world Z.
        const float dx = mouseCurrentPosition().x - mousePressPosition().x;
        const G3D::Rect2D viewport = G3D::Rect2D::xywh(0, 0, float(width()), float(height()));
        std::shared_ptr<G3D::Camera> engine = camera->camera();
        const G3D::Matrix4 cameraWorld = camera->worldMatrix();
        for (const std::string& uuid : stage->stageEntriesSelected()) {
            auto e = stage->stageEntry(uuid, false);
            if (!e)
                continue;
            const G3D::Matrix4 W = e->worldMatrix();
            const G3D::Vector3 p = W.column(3).xyz();
            // World position of the rotation pivot, which the rotations below hold still: move it
            // to the origin, turn, move it back.
            const G3D::Vector3 q = parentWorld(*e).transformPoint(e->rotationPivotPoint() +
                                                                   e->rotationPivotTranslation() + e->translation());
            G3D::Matrix4 Wn = W;
            // Each branch builds Wn from W and not from the previous Wn, so if several buttons
            // were set, the last one would win and the effects would not add up.
            for (int k = 0; k < 3; ++k) {
                if (m_translateOverlayButtons[size_t(k)]) {
                    G3D::Vector3 v;
                    // 10 pixels to the right move the entry 1 unit along world axis k; to the left
                    // the sign flips.
                    v[k] = 0.1f * dx;
                    Wn = Tr(v) * W;
                }
                if (m_rotateOverlayButtons[size_t(k)]) {
                    G3D::Vector3 a;
                    // The same factor in radians: 10 pixels turn the entry by 1 radian about world
                    // axis k through its pivot.
                    a[k] = 0.1f * dx;
                    Wn = Tr(q) * G3D::Matrix4(G3D::Matrix3::fromEulerAnglesXYZ(a.x, a.y, a.z), G3D::Vector3()) *
                         Tr(-q) * W;
                }
                if (m_rotateOverlayButtons[size_t(3 + k)]) {
                    // The columns of the camera's world matrix are its axes in world space, so
                    // buttons 3 to 5 turn the entry relative to the view and not to the stage.
                    const G3D::Vector3 axis = cameraWorld.column(k).xyz();
                    Wn =
                        Tr(q) * G3D::Matrix4(G3D::Matrix3::fromAxisAngle(axis, 0.1f * dx), G3D::Vector3()) * Tr(-q) * W;
                }
            }
            if (m_translateOverlayButtons[3] || m_translateOverlayButtons[4]) {
                // The entry's origin is projected, shifted in pixels and projected back with its
                // depth value unchanged, so it follows the screen direction at the same depth. The
                // world distance per pixel therefore grows for entries farther from a perspective
                // camera.
                G3D::Vector3 s = engine->project(p, viewport);
                s += m_translateOverlayButtons[3] ? G3D::Vector3(dx, 0, 0) : G3D::Vector3(0, dx, 0);
                Wn = Tr(engine->unproject(s, viewport) - p) * W;
            } else if (m_translateOverlayButtons[5]) {
                // Measures how far one pixel to the right reaches along world X at the entry's
                // depth and uses that length per pixel for the move along Z. If a pixel is worth
                // 0.02 units, 50 pixels give 1 unit.
                const G3D::Vector3 s = engine->project(p, viewport) + G3D::Vector3(1, 0, 0);
                Wn = Tr(G3D::Vector3(0, 0, (engine->unproject(s, viewport) - p).x * dx)) * W;
            }
            if (e->entity()) {
                logStream() << "Temp Trans\n";
                e->entity()->setFrame(Wn.approxCoordinateFrame());
            }
            previewDescendants(e, Wn);
        }
    }
    updateGLViews();
    return true;
}

bool QStageGLWidget::objectMouseOverlayRelease() {
    std::shared_ptr<Panel> panel = m_workspace ? m_workspace->panel() : nullptr;
    std::shared_ptr<StageEntryCamera> camera = activeCamera();
    if (!panel || !camera || !camera->camera())
        return false;
    const float dx = mouseCurrentPosition().x - mousePressPosition().x;
    const std::string panelUuid = panel->uuid();
    const G3D::Rect2D viewport = G3D::Rect2D::xywh(0, 0, float(width()), float(height()));
    std::shared_ptr<G3D::Camera> engine = camera->camera();
    // Each button group that was active runs its own command with its own undo point.
    auto run = [&](const std::shared_ptr<Command>& command) {
        if (m_workspace)
            m_workspace->execAndAddUndoPoint(command, "");
    };
    auto& tb = m_translateOverlayButtons;
    auto& rb = m_rotateOverlayButtons;
    std::shared_ptr<StageEntry> selected = m_workspace ? m_workspace->selectedStageEntry() : nullptr;
    for (int k = 0; k < 3; ++k)
        if (tb[size_t(k)]) {
            G3D::Vector3 v;
            v[k] = 0.1f * dx;
            run(std::make_shared<TranslateGeometryCommand>(panelUuid, v, true, true));
            // The first active button decides the axis, and the whole group is cleared with it, so
            // the next drag starts with no button left over.
            tb[0] = tb[1] = tb[2] = false;
            break;
        }
    if (tb[3] || tb[4] || tb[5]) {
        if (selected) {
            // The offset is worked out once, at the depth of the workspace's selected entry.
            // Without such an entry no command runs, but the buttons are still cleared.
            const G3D::Vector3 p = selected->worldMatrix().column(3).xyz();
            G3D::Vector3 offset;
            if (tb[5]) {
                const G3D::Vector3 s = engine->project(p, viewport) + G3D::Vector3(1, 0, 0);
                offset = G3D::Vector3(0, 0, (engine->unproject(s, viewport) - p).x * dx);
            } else {
                G3D::Vector3 s = engine->project(p, viewport);
                s += tb[3] ? G3D::Vector3(dx, 0, 0) : G3D::Vector3(0, dx, 0);
                offset = engine->unproject(s, viewport) - p;
            }
            run(std::make_shared<TranslateGeometryCommand>(panelUuid, offset, true, true));
        }
        tb[3] = tb[4] = tb[5] = false;
    }
    if (rb[0] || rb[1] || rb[2]) {
        if (selected) {
            G3D::Vector3 a;
            for (int k = 0; k < 3; ++k)
                if (rb[size_t(k)]) {
                    a[k] = 0.1f * dx;
                    break;
                }
            run(std::make_shared<RotateGeometryCommand>(panelUuid, G3D::Matrix3::fromEulerAnglesXYZ(a.x, a.y, a.z),
                                                        true, true));
        }
        rb[0] = rb[1] = rb[2] = false;
    }
    if (rb[3] || rb[4] || rb[5]) {
        // Picks the camera axis in the order 3, 4, 5, giving matrix column 0, 1 or 2.
        const int k = rb[3] ? 0 : (rb[4] ? 1 : 2);
        const G3D::Vector3 axis = camera->worldMatrix().column(k).xyz();
        run(std::make_shared<RotateGeometryCommand>(panelUuid, G3D::Matrix3::fromAxisAngle(axis, 0.1f * dx), true,
                                                    true));
        rb[3] = rb[4] = rb[5] = false;
    }
    updateTransformMaipulator();
    updateGLViews();
    return true;
}

// Looks up what lies under the pointer and updates the preview of the placement. Returns false
// only without a panel or camera; when something else is missing, the move still counts as
// handled.
bool QStageGLWidget::objectMagicMove() {
    std::shared_ptr<Panel> panel = m_workspace ? m_workspace->panel() : nullptr;
    std::shared_ptr<StageEntryCamera> camera = activeCamera();
    std::shared_ptr<MagicTransformUtils> magic = magicTransformUtils();
    StageToolsSettings* t = appStageTools();
    if (!panel || !camera)
        return false;
    Stage* stage = panel->stageLoaded() ? panel->stage(false) : nullptr;
    G3D::RenderDevice* rd = stageDevice().get();
    if (!magic || !t || !stage || !rd)
        return true;
    // If the context cannot be made current, the lookup is skipped and the steps below work with
    // the result magic already holds.
    if (makeContextCurrent()) {
        rd->pushState();
        rd->setWindowSize(width(), height());
        rd->setViewport(G3D::Rect2D::xywh(0, 0, float(width()), float(height())));
        if (m_renderer)
            m_renderer->setupCameraProjection(rd, camera, panel->canvasWidth(), panel->canvasHeight(), false);
        magic->performMagicTransformLookup(rd, mouseCurrentPosition(), stage, camera);
        rd->popState();
        doneContextCurrent();
    }
    if (t->magicTransformShowLine() || t->magicTransformShowObject())
        magic->updateEntryDrawFrames(*stage, *t);
    // There is no placement to show on the objects here, so the unlocked selected entries and
    // their children refresh their own display frames.
    if (!t->magicTransformShowObject() || !magic->hit()) {
        for (const std::string& uuid : stage->stageEntriesSelected()) {
            auto e = stage->stageEntry(uuid, false);
            if (!e || e->worldLocked())
                continue;
            logStream() << "Update " << e->label() << "\n";
            e->updateEntryFrame();
            e->updateChildrenDisplayTransforms();
        }
    }
    updateGLViews();
    return true;
}

// Places the selection at the point under the pointer. An empty selection returns false, so the
// press stays free for other handlers. The lookup is made again here, so the placement uses the
// press position and not that of the last move.
bool QStageGLWidget::objectMagicPress() {
    std::shared_ptr<Panel> panel = m_workspace ? m_workspace->panel() : nullptr;
    std::shared_ptr<StageEntryCamera> camera = activeCamera();
    Stage* stage = panel && panel->stageLoaded() ? panel->stage(false) : nullptr;
    if (!panel || !camera || !stage || stage->stageEntriesSelected().empty())
        return false;
    std::shared_ptr<MagicTransformUtils> magic = magicTransformUtils();
    StageToolsSettings* t = appStageTools();
    G3D::RenderDevice* rd = stageDevice().get();
    if (!magic || !t || !rd || !m_workspace)
        return true;
    if (makeContextCurrent()) {
        rd->pushState();
        rd->setWindowSize(width(), height());
        rd->setViewport(G3D::Rect2D::xywh(0, 0, float(width()), float(height())));
        if (m_renderer)
            m_renderer->setupCameraProjection(rd, camera, panel->canvasWidth(), panel->canvasHeight(), false);
        magic->performMagicTransformLookup(rd, mouseCurrentPosition(), stage, camera);
        rd->popState();
        doneContextCurrent();
    }
    if (magic->hit()) {
        // The selection is copied because the same list has to go with the frames into the
        // command, whatever happens to the stage's own list meanwhile.
        const std::deque<std::string> selection = stage->stageEntriesSelected();
        std::deque<G3D::CoordinateFrame> frames;
        magic->placementFrames(*stage, selection, t->magicTransformTranslate(), frames);
        m_workspace->execAndAddUndoPoint(
            std::make_shared<MagicTransformObjectCommand>(panel->uuid(), selection, frames, false), "");
        // Unless the tool is locked, one placement switches it off, and the tool display is told
        // so that it does not go on showing the tool as active.
        if (!t->magicTransformLock()) {
            t->setMagicTransformActive(false);
            if (Application* app = Application::current())
                app->updateUI_toolsChanged();
        }
    } else {
        // A miss places nothing and runs a selection command in replace mode instead, which gets
        // an undo point of its own.
        m_workspace->execAndAddUndoPoint(
            std::make_shared<SelectStageEntryCommand>(panel->uuid(), std::string(),
                                                      SelectStageEntryCommand::SelectStageEntryCommandModeReplace, true),
            "");
    }
    return true;
}
