#include "Viewport/DrawGL2FastLineBox.h"

#include "Viewport/DrawGL2FastLine.h"

DrawGL2FastLineBox::DrawGL2FastLineBox() : m_line(std::make_shared<DrawGL2FastLine>()) {}

DrawGL2FastLineBox::~DrawGL2FastLineBox() = default;

void DrawGL2FastLineBox::initGL() { m_line->initGL(); }

void DrawGL2FastLineBox::deleteGL() { m_line->deleteGL(); }

G3D::Array<G3D::Vector3> DrawGL2FastLineBox::edgePoints(const G3D::AABox& box) {
    const G3D::Vector3& l = box.low();
    const G3D::Vector3& h = box.high();
    using V = G3D::Vector3;
    G3D::Array<G3D::Vector3> p;
    p.reserve(24);
    const V pairs[24] = {
        l,
        V(h.x, l.y, l.z),
        l,
        V(l.x, h.y, l.z),
        l,
        V(l.x, l.y, h.z),
        h,
        V(l.x, h.y, h.z),
        h,
        V(h.x, l.y, h.z),
        h,
        V(h.x, h.y, l.z),
        V(l.x, l.y, h.z),
        V(h.x, l.y, h.z),
        V(l.x, h.y, l.z),
        V(h.x, h.y, l.z),
        V(l.x, h.y, l.z),
        V(l.x, h.y, h.z),
        V(h.x, l.y, l.z),
        V(h.x, l.y, h.z),
        V(l.x, l.y, h.z),
        V(l.x, h.y, h.z),
        V(h.x, l.y, l.z),
        V(h.x, h.y, l.z),
    };
    for (const V& v : pairs)
        p.append(v);
    return p;
}

void DrawGL2FastLineBox::draw(G3D::RenderDevice* device, const G3D::AABox& box, const G3D::Color4& colour,
                              float width) {
    m_line->draw(device, edgePoints(box), DrawGL2FastLine::Segments, colour, width, -1);
}
