#pragma once
// The engine scene the stage renderer draws: its entities, the lights among
// them and the decal collections, one per engine material (keyed by object
// identity). An entity is held at most once.

#include "Base/Array.h"
#include "Base/DecalCollectionNew.h"
#include "Base/Light.h"
#include "Base/LightingEnvironment.h"

#include <map>
#include <memory>

namespace G3D {

class Scene {
public:
    using DecalCollections = std::map<std::shared_ptr<UniversalMaterial>, std::shared_ptr<DecalCollectionNew>>;

    static std::shared_ptr<Scene> create() { return std::make_shared<Scene>(); }

    // Adds the entity unless it is held already; a light also joins the light
    // list.
    void insert(const std::shared_ptr<Entity>& entity);
    // Drops the entity from the entity list only; lights leave the light list
    // through removeLight.
    void remove(const std::shared_ptr<Entity>& entity);
    bool contains(const std::shared_ptr<Entity>& entity) const;
    const Array<std::shared_ptr<Entity>>& entities() const { return m_entities; }
    std::shared_ptr<Entity> entity(const std::string& name) const;

    const Array<std::shared_ptr<Light>>& lights() const { return m_lights; }
    void removeLight(const std::shared_ptr<Light>& light);

    // The lighting the renderer reads; its light list mirrors lights() when
    // asked for through lightingEnvironment().
    LocalLightingEnvironment& lightingEnvironment() {
        m_lighting.lightArray = m_lights;
        return m_lighting;
    }

    // Editing mode: the scene is being changed by the stage views.
    bool editing() const { return m_editing; }
    void setEditing(bool editing) { m_editing = editing; }

    DecalCollections& decalCollections() { return m_decalCollections; }
    const DecalCollections& decalCollections() const { return m_decalCollections; }

private:
    Array<std::shared_ptr<Entity>> m_entities;
    Array<std::shared_ptr<Light>> m_lights;
    DecalCollections m_decalCollections;
    LocalLightingEnvironment m_lighting;
    bool m_editing = false;
};

} // namespace G3D
