/*
 * Checks the scene's entity and light lists, a spot light's frame and shadow map, a decal
 * collection's capacity and the defines a material computes.
 */
#include "Base/Camera.h"
#include "Base/Scene.h"
#include "Base/UniversalMaterial.h"

#include <gtest/gtest.h>

namespace SceneTestCases {

using namespace G3D;

TEST(SceneTest, InsertHoldsEachEntityOnceAndListsLights) {
    auto scene = Scene::create();
    auto camera = Camera::create("cam");
    auto light = Light::spot("light", Vector3(1, 2, 3), Vector3(1, 0, 0), 0.4f, Color3::white(), 1, 0, 0, false, 512);
    scene->insert(camera);
    // Inserting the same camera again adds nothing: three inserts leave two entities.
    scene->insert(camera);
    scene->insert(light);
    EXPECT_EQ(scene->entities().size(), 2);
    EXPECT_EQ(scene->lights().size(), 1);
    EXPECT_EQ(scene->entity("light"), light);
    // remove takes the light out of the entities but not out of the light list; dropping it fully
    // also needs removeLight.
    scene->remove(light);
    EXPECT_FALSE(scene->contains(light));
    EXPECT_EQ(scene->lights().size(), 1);
    scene->removeLight(light);
    EXPECT_EQ(scene->lights().size(), 0);
}

TEST(SceneTest, SpotLightLooksAlongItsDirection) {
    // The direction has length 2, yet the look vector's x comes out as 1, so the frame holds a
    // unit direction.
    auto light =
        Light::spot("l", Vector3(1, 2, 3), Vector3(2, 0, 0), 0.4f, Color3(1, 0, 0), 0.5f, 0.25f, 0.125f, true, 256);
    EXPECT_EQ(light->type(), Light::SPOT);
    EXPECT_EQ(light->frame().translation, Vector3(1, 2, 3));
    EXPECT_NEAR(light->frame().lookVector().x, 1.0f, 1e-6f);
    EXPECT_EQ(light->attenuation(2), 0.125f);
    // Creating the light with true and 256 makes no shadow map yet; regenShadowMap does.
    EXPECT_FALSE(light->shadowMap());
    light->regenShadowMap("lShadowMap", 256);
    EXPECT_EQ(light->shadowMap()->depthTextureWidth(), 256);
    Light copy(*light);
    // A copied light gets a shadow map object of its own under the same name, not a share in the
    // original's.
    EXPECT_NE(copy.shadowMap(), light->shadowMap());
    EXPECT_EQ(copy.shadowMap()->name(), "lShadowMap");
}

TEST(SceneTest, DecalCollectionRefusesBeyondCapacityAndRefreshesHeldDecals) {
    auto material = UniversalMaterial::create("m", UniversalMaterial::Specification());
    auto collection = DecalCollectionNew::create(material, 2);
    auto a = Decal::create("a"), b = Decal::create("b"), c = Decal::create("c");
    EXPECT_TRUE(collection->updateDecal(a));
    // Updating a decal already held succeeds without using a place, so b still fits in the
    // capacity of 2 and c is the one refused.
    EXPECT_TRUE(collection->updateDecal(a));
    EXPECT_TRUE(collection->updateDecal(b));
    EXPECT_FALSE(collection->updateDecal(c));
    EXPECT_EQ(collection->decals().size(), 2u);
}

TEST(SceneTest, MaterialWithoutLoaderLoadsNoTexture) {
    UniversalMaterial::Specification specs;
    specs.lambertianFilename = "/nonexistent.png";
    EXPECT_FALSE(specs.loadLambertian());
    auto m = UniversalMaterial::create("m", specs);
    m->materialSpecification().specularAmount = 0.5f;
    // Emptied first, so the comparison sees only what computeDefines puts there.
    m->defines().clear();
    m->computeDefines(m->defines());
    EXPECT_EQ(m->defines(), "#define HAS_GLOSSY_TERM 1\n");
}

} // namespace SceneTestCases
