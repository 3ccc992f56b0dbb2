#pragma once
// The magic transform: finds the surface point and normal under the mouse
// by drawing the stage's surfaces into a one-pixel floating-point target
// through that pixel, derives the target frame from them and the last
// selected entry, previews the selected entries there by moving their
// engine entities, computes the frames of the placement and draws a small
// axis cross at the target. One instance serves every stage view; the
// target and the two shader programs are made on first use and kept.
// Interface thread only; the lookup needs the stage context current.

#include "Base/Array.h"
#include "Base/CoordinateFrame.h"
#include "Base/Matrix3.h"
#include "Base/Vector2.h"
#include "Base/Vector3.h"
#include "Base/Vector4.h"

#include <deque>
#include <memory>
#include <string>

class DrawGL2FastLine;
class OpenGLOffscreenRenderBuffer;
class Stage;
class StageEntryCamera;
class StageToolsSettings;

namespace G3D {
class RenderDevice;
class Shader;
class Surface;
} // namespace G3D

class MagicTransformUtils {
public:
    MagicTransformUtils();
    ~MagicTransformUtils();
    MagicTransformUtils(const MagicTransformUtils&) = delete;
    MagicTransformUtils& operator=(const MagicTransformUtils&) = delete;

    void reset() { m_hit = false; }
    // The lookup at mouse (stage-render pixels, origin top left) as seen by
    // camera, then generateWorldData.
    void performMagicTransformLookup(G3D::RenderDevice* rd, const G3D::Vector2& mouse, const Stage* stage,
                                     const std::shared_ptr<StageEntryCamera>& camera);
    // The hit and the target frame from the read pixels, for the current
    // panel's stage and the application's stage tool settings.
    void generateWorldData();
    void generateWorldData(const Stage& stage, const StageToolsSettings& tools);
    // Moves the engine entities of the unlocked selected entries (and their
    // descendants) to the target.
    void updateEntryDrawFrames();
    void updateEntryDrawFrames(const Stage& stage, const StageToolsSettings& tools);
    // The frame of each uuid for the placement command, one per uuid: an
    // entry goes to the target (its pivot there with translate on) turned
    // by the target rotation; a uuid not among the entries (a selected
    // camera) keeps its current frame, so it stays where it is.
    void placementFrames(const Stage& stage, const std::deque<std::string>& uuids, bool translate,
                         std::deque<G3D::CoordinateFrame>& frames) const;
    // The axis cross at the target.
    void drawLine(G3D::RenderDevice* rd, std::shared_ptr<StageEntryCamera>& camera,
                  std::shared_ptr<DrawGL2FastLine>& lines, float scale);

    bool hit() const { return m_hit; }
    // Columns: the target X axis, up axis and Z axis.
    G3D::Matrix3 targetRotation() const { return G3D::Matrix3::fromColumns(m_targetX, m_targetUp, m_targetZ); }
    const G3D::Vector3& targetPoint() const { return m_targetPoint; }
    const G3D::Vector4& worldPosition() const { return m_worldPosition; }
    const G3D::Vector4& worldNormal() const { return m_worldNormal; }
    // For tests of the frame maths without a lookup.
    void setReadPixels(const G3D::Vector4& position, const G3D::Vector4& normal) {
        m_worldPosition = position;
        m_worldNormal = normal;
    }
    const G3D::Array<std::shared_ptr<G3D::Surface>>& candidateSurfaces() const { return m_candidates; }

private:
    std::unique_ptr<OpenGLOffscreenRenderBuffer> m_buffer;
    G3D::Array<std::shared_ptr<G3D::Surface>> m_candidates;
    G3D::Vector4 m_worldPosition;
    G3D::Vector4 m_worldNormal;
    bool m_hit = false;
    G3D::Vector3 m_targetUp = G3D::Vector3::unitY();
    G3D::Vector3 m_targetX = G3D::Vector3::unitX();
    G3D::Vector3 m_targetZ = G3D::Vector3::unitZ();
    G3D::Vector3 m_targetPoint;
};
