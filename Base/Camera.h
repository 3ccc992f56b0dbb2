#pragma once
// The engine camera: an entity whose frame is the viewpoint (looking along
// its -z axis with +y up), with its perspective projection and its film
// settings.
//
// project, unproject and worldRay measure the viewport in pixels with x to
// the right and y downward from its top-left corner; depth runs 0 at the
// near plane to 1 at the far plane.

#include "Base/Entity.h"
#include "Base/FilmSettings.h"
#include "Base/Projection.h"
#include "Base/Ray.h"

namespace G3D {

class Camera : public Entity {
public:
    explicit Camera(const std::string& name = "") : Entity(name) {}

    static std::shared_ptr<Camera> create(const std::string& name) { return std::make_shared<Camera>(name); }

    void setPosition(const Vector3& position) {
        CoordinateFrame f = frame();
        f.translation = position;
        setFrame(f);
    }
    // Turns the camera in place to face target, upright with respect to up.
    void lookAt(const Vector3& target, const Vector3& up = Vector3::unitY()) {
        CoordinateFrame f = frame();
        f.lookAt(target, up, false);
        setFrame(f);
    }

    Projection& projection() { return m_projection; }
    const Projection& projection() const { return m_projection; }
    FilmSettings& filmSettings() { return m_filmSettings; }
    const FilmSettings& filmSettings() const { return m_filmSettings; }

    // (x, y, depth) of a world point; x and y are infinite for a point on
    // the eye's plane or behind it.
    Vector3 project(const Vector3& point, const Rect2D& viewport) const;
    // The world point at viewport pixel (x, y) and depth z: the inverse of
    // project.
    Vector3 unproject(const Vector3& v, const Rect2D& viewport) const;
    // The ray from the eye through viewport pixel (x, y).
    Ray worldRay(float x, float y, const Rect2D& viewport) const;

private:
    Projection m_projection;
    FilmSettings m_filmSettings;
};

} // namespace G3D
