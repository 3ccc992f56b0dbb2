#pragma once
// The CPU-side record of an object in an engine scene: a name (unique within
// its scene by convention), a display label, a placement and the point it
// aims at. The stage renderer draws from these records.

#include "Base/CoordinateFrame.h"
#include "Base/Matrix4.h"

#include <memory>
#include <string>

namespace G3D {

class Entity {
public:
    explicit Entity(const std::string& name = "") : m_name(name) {}
    Entity(const Entity&) = default;
    Entity& operator=(const Entity&) = default;
    virtual ~Entity() = default;

    const std::string& name() const { return m_name; }
    void setName(const std::string& name) { m_name = name; }
    // The text shown for the entity (the stage entry's label).
    const std::string& label() const { return m_label; }
    void setLabel(const std::string& label) { m_label = label; }

    // The rigid placement: where the entity sits and how it is turned. A
    // camera looks and a light shines along it.
    const CoordinateFrame& frame() const { return m_frame; }
    // Places the entity rigidly: the object-to-world matrix becomes the frame.
    void setFrame(const CoordinateFrame& frame) {
        m_frame = frame;
        m_objectToWorld = Matrix4(frame);
    }
    // The whole placement as drawn, with the scale and shear a rigid frame
    // cannot hold: models are drawn, picked and shadowed through it.
    const Matrix4& objectToWorldMatrix() const { return m_objectToWorld; }
    // Places the entity by a whole matrix; the frame becomes its rigid part
    // (Matrix4::approxCoordinateFrame).
    void setObjectToWorldMatrix(const Matrix4& m) {
        m_objectToWorld = m;
        m_frame = m.approxCoordinateFrame();
    }

    const Vector3& lookAtPoint() const { return m_lookAtPoint; }
    void setLookAtPoint(const Vector3& point) { m_lookAtPoint = point; }

private:
    std::string m_name;
    std::string m_label;
    CoordinateFrame m_frame;
    Matrix4 m_objectToWorld;
    Vector3 m_lookAtPoint;
};

// An entity that only marks a place (copied with null stage entries).
class NullEntity : public Entity {
public:
    explicit NullEntity(const std::string& name = "") : Entity(name) {}
};

} // namespace G3D
