#pragma once
// The decals of one material that the renderer draws together, up to a fixed
// capacity.

#include "Base/Decal.h"

#include "Base/Matrix4.h"
#include "Base/UniversalMaterial.h"

#include <functional>
#include <vector>

namespace G3D {

class DecalCollectionNew {
public:
    DecalCollectionNew(const std::shared_ptr<UniversalMaterial>& material, int capacity)
        : m_material(material), m_capacity(capacity) {}

    static std::shared_ptr<DecalCollectionNew> create(const std::shared_ptr<UniversalMaterial>& material,
                                                      int capacity) {
        return std::make_shared<DecalCollectionNew>(material, capacity);
    }

    const std::shared_ptr<UniversalMaterial>& material() const { return m_material; }
    int capacity() const { return m_capacity; }
    const std::vector<std::shared_ptr<Decal>>& decals() const { return m_decals; }

    // Takes the decal in, or refreshes it when it is already held; a new
    // decal beyond the capacity is refused (false).
    bool updateDecal(const std::shared_ptr<Decal>& decal) {
        if (!decal)
            return false;
        for (const auto& d : m_decals)
            if (d == decal)
                return true;
        if (static_cast<int>(m_decals.size()) >= m_capacity)
            return false;
        m_decals.push_back(decal);
        return true;
    }
    void removeDecal(const std::shared_ptr<Decal>& decal) { std::erase(m_decals, decal); }

    // What the shader reads of one culled decal: the world-to-box matrix
    // (the box [-0.5, 0.5]^3 of the decal's frame and scale) and the image
    // rectangle of its texture coordinates.
    struct Uploaded {
        Matrix4 worldToBox;
        Vector2 uvStart;
        Vector2 uvEnd;
    };
    // The culled decals in shader form, at most maxUploaded of them.
    static constexpr int maxUploaded = 16;
    void upload() {
        m_uploaded.clear();
        for (int i : m_culled) {
            if (int(m_uploaded.size()) >= maxUploaded)
                break;
            const Decal& d = *m_decals[size_t(i)];
            const Vector3 s = d.scale();
            const Vector3 safe(s.x != 0 ? s.x : 1e-6f, s.y != 0 ? s.y : 1e-6f, s.z != 0 ? s.z : 1e-6f);
            const Matrix4 boxToWorld = Matrix4(d.frame()) * Matrix4::scale(safe);
            m_uploaded.push_back(Uploaded{boxToWorld.inverse(), d.uvOffsetStart(), d.uvOffsetEnd()});
        }
    }
    const std::vector<Uploaded>& uploaded() const { return m_uploaded; }

    // Culling, per frame: updateIndicesCache lists the decals held now;
    // cullCalcAll appends to list the cached indices whose decal inTile
    // accepts (read-only: worker threads call it at the same time, each with
    // its own list); cull keeps exactly the listed indices (those in range)
    // as the culled set that upload sends.
    void updateIndicesCache() {
        m_indices.clear();
        for (int i = 0; i < int(m_decals.size()); ++i)
            if (m_decals[size_t(i)])
                m_indices.push_back(i);
    }
    void cullCalcAll(std::vector<int>& list, const std::function<bool(const Decal&)>& inTile) const {
        for (int i : m_indices)
            if (!inTile || inTile(*m_decals[size_t(i)]))
                list.push_back(i);
    }
    void cull(const std::vector<int>& list) {
        m_culled.clear();
        for (int i : list)
            if (i >= 0 && i < int(m_decals.size()) && m_decals[size_t(i)])
                m_culled.push_back(i);
    }
    int culledSize() const { return int(m_culled.size()); }
    int size() const { return int(m_indices.size()); }
    const std::vector<int>& culled() const { return m_culled; }
    // The collection can be drawn: its material is present and has its
    // Lambertian image loaded.
    bool materialReady() const { return m_material && m_material->materialSpecification().lambertianTexture; }

private:
    std::shared_ptr<UniversalMaterial> m_material;
    int m_capacity = 0;
    std::vector<std::shared_ptr<Decal>> m_decals;
    std::vector<int> m_indices;
    std::vector<int> m_culled;
    std::vector<Uploaded> m_uploaded;
};

} // namespace G3D
