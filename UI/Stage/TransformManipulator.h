#pragma once
// The on-screen handles with which the selected stage entries are moved,
// rotated and scaled in a stage view: three arrows and a centre square for
// moving, three axis rings and a screen ring for rotating, three axis boxes
// and a centre box for scaling. It knows nothing of stage entries: it holds
// a control frame that the drag changes, and callers compare it with the
// start control frame to move the entries. One instance serves every stage
// view; the hit tests use the screen geometry of the last render, so a view
// renders it (without drawing) before passing it a mouse event.
//
// Handle slots: 0-2 move along X, Y, Z; 3-5 unused; 6 free move; 7-9 rotate
// about X, Y, Z; 10 free rotate; 11-13 scale along X, Y, Z; 14 uniform scale.

#include "Base/Color3.h"
#include "Base/CoordinateFrame.h"
#include "Base/Rect2D.h"
#include "Base/Vector2.h"
#include "Base/Vector3.h"
#include "UI/Stage/TransformManipulatorUIGeom.h"

#include <array>
#include <memory>

class StageEntryCamera;

namespace G3D {
class RenderDevice;
class Shader;
} // namespace G3D

class TransformManipulator {
public:
    static constexpr int kHandleCount = 15;
    enum Handle {
        MoveX = 0,
        MoveY = 1,
        MoveZ = 2,
        FreeMove = 6,
        RotateX = 7,
        RotateY = 8,
        RotateZ = 9,
        FreeRotate = 10,
        ScaleX = 11,
        ScaleY = 12,
        ScaleZ = 13,
        UniformScale = 14
    };

    TransformManipulator();
    virtual ~TransformManipulator() = default;

    // Computes the handle scale, the projected centre and every handle's
    // screen geometry for this camera and the device's viewport, and draws
    // the enabled groups when draw is set. The caller has set the device's
    // camera and projection for the view. Nothing when disabled.
    virtual void render(G3D::RenderDevice* rd, std::shared_ptr<StageEntryCamera> camera, float colourExponent,
                        float pixelScale, bool draw);
    // While dragging applies the drag; otherwise updates the hovered
    // handle. True when the view must redraw.
    bool mouseMoveEvent(std::shared_ptr<StageEntryCamera> camera, int x, int y, float pixelScale);
    // Starts a drag on the handle under (x, y); true when one started.
    bool mousePressEvent(std::shared_ptr<StageEntryCamera> camera, int x, int y, float pixelScale);
    // Ends the drag; true when one was running.
    bool mouseReleaseEvent(std::shared_ptr<StageEntryCamera> camera, int x, int y);

    virtual void onDragBegin(std::shared_ptr<StageEntryCamera> camera, const G3D::Vector2& p);
    virtual void onDragEnd(std::shared_ptr<StageEntryCamera> camera, const G3D::Vector2& p);
    virtual void onDrag(std::shared_ptr<StageEntryCamera> camera, const G3D::Vector2& p);

    // The manipulated frame: control frame times offset frame.
    virtual G3D::CoordinateFrame frame() const;
    void getFrame(G3D::CoordinateFrame& out) const { out = frame(); }
    // Moves the control frame so that frame() is f.
    void setFrame(const G3D::CoordinateFrame& f);
    // Puts the handles at cf, keeping the manipulated frame where it is; cf
    // also becomes the start control frame and the scale returns to one.
    void setControlFrame(const G3D::CoordinateFrame& cf);
    void getControlFrame(G3D::CoordinateFrame& out) const { out = m_controlFrame; }
    void getStartControlFrame(G3D::CoordinateFrame& out) const { out = m_startControlFrame; }
    const G3D::CoordinateFrame& controlFrame() const { return m_controlFrame; }
    const G3D::CoordinateFrame& startControlFrame() const { return m_startControlFrame; }
    const G3D::CoordinateFrame& offsetFrame() const { return m_offsetFrame; }
    // The scale part of the control frame (the engine's frames are rigid):
    // one until a scale drag changes it.
    const G3D::Vector3& controlScale() const { return m_controlScale; }

    bool enabled() const { return m_enabled; }
    // A change ends any drag.
    void setEnabled(bool enabled);
    bool translationEnabled() const { return m_translationEnabled; }
    void setTranslationEnabled(bool e) { m_translationEnabled = e; }
    bool rotationEnabled() const { return m_rotationEnabled; }
    void setRotationEnabled(bool e) { m_rotationEnabled = e; }
    bool scaleEnabled() const { return m_scaleEnabled; }
    void setScaleEnabled(bool e) { m_scaleEnabled = e; }

    void singleAxisTranslationDrag(int axis, const G3D::Vector2& delta);
    void singleAxisScaleDrag(int axis, const G3D::Vector2& delta);
    void computeProjection(G3D::RenderDevice* rd);

    bool dragging() const { return m_dragging; }
    int dragHandle() const { return m_dragHandle; }
    int hoverHandle() const { return m_hoverHandle; }
    bool active(int handle) const { return handle >= 0 && handle < kHandleCount && m_active[handle]; }
    float handleScale() const { return m_handleScale; }
    const G3D::Vector3& projectedCentre() const { return m_centre; }
    const TransformManipulatorUIGeom& geometry(int handle) const { return m_geometry[handle]; }
    // The colour a handle is drawn in, as the last drawing render chose it.
    const G3D::Color3& drawnColour(int handle) const { return m_colours[handle]; }

    static G3D::Color3 baseColour(int handle);
    static G3D::Color3 hoverColour(int handle);

private:
    // The t of a drag step along axis k: delta measured along the screen
    // segment of that axis over the segment's squared length.
    float axisStep(int axis, const G3D::Vector2& delta) const;
    void scaleGeometry(float s);
    void computeHandleScale(G3D::RenderDevice* rd, const StageEntryCamera& camera, float pixelScale);
    void computeCentre(G3D::RenderDevice* rd, const StageEntryCamera& camera);
    void drawHandles(G3D::RenderDevice* rd, float colourExponent, float pixelScale);
    bool scaleStep(const G3D::Vector3& s);

    std::shared_ptr<G3D::Shader> m_shader;
    G3D::CoordinateFrame m_offsetFrame;
    G3D::CoordinateFrame m_controlFrame;
    G3D::Vector3 m_controlScale = G3D::Vector3::one();
    G3D::CoordinateFrame m_startControlFrame;
    std::array<TransformManipulatorUIGeom, kHandleCount> m_geometry;
    G3D::Vector3 m_centre;
    G3D::Vector3 m_dragStartPoint;
    G3D::Vector3 m_scaleReferencePoint;
    G3D::Vector2 m_lastMouse;
    float m_sizeFactor = 1.0f;
    float m_handleScale = 1.0f;
    bool m_dragging = false;
    int m_dragHandle = -1;
    int m_hoverHandle = -1;
    G3D::Vector2 m_hitTangent;
    float m_moveHitRadius = 15.0f;
    float m_handleHitRadius = 10.0f;
    bool m_enabled = true;
    bool m_translationEnabled = true;
    bool m_rotationEnabled = false;
    bool m_scaleEnabled = false;
    G3D::Rect2D m_viewport;
    std::array<bool, kHandleCount> m_active{};
    std::array<G3D::Color3, kHandleCount> m_colours{};
};
