#pragma once
// The stage of the picking and editing tests, in the first panel of a test
// project: a cube model (side 1) at (-2, 0, 0), a sphere model (radius 0.5)
// at (2, 0, 0), a locator at (0, 2, 0) and a model of three separate boxes
// (three surfaces) at (0, -2, 0); the five stage cameras stand behind the
// view camera, out of sight. The view camera (not a stage camera) looks
// from (0, 0, 5) at the origin with tan(half angle) 1 horizontally, so in
// the 128 x 128 view one unit at z = 0 spans 12.8 pixels and the origin is
// at pixel (64, 64).

#include "StageCubeScene.h"

#include "Core/Stage.h"
#include "Core/StageEntryCamera.h"
#include "Core/StageEntryModel.h"
#include "Core/StageEntryNull.h"

#include <cmath>
#include <memory>

namespace StagePick {

constexpr int kViewSize = 128;
constexpr float kPixelsPerUnit = 12.8f;

// The view pixel of a point on the plane z = 0.
inline G3D::Vector2 pixel(float x, float y) {
    return G3D::Vector2(64.0f + x * kPixelsPerUnit, 64.0f - y * kPixelsPerUnit);
}

inline void addBox(G3D::ArticulatedModel& model, G3D::ArticulatedModel::Part* part,
                   const std::shared_ptr<G3D::ArticulatedModel::Geometry>& geometry, const G3D::Vector3& centre,
                   float half, const std::string& name) {
    G3D::UniversalMaterial::Specification material;
    material.lambertianConstant = G3D::Color4(0.5f, 0.5f, 0.5f, 1.0f);
    auto* mesh = model.addMesh(name, part, geometry, G3D::UniversalMaterial::create(name, material));
    const G3D::Vector3 normals[6] = {{0, 0, 1}, {0, 0, -1}, {1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}};
    for (const G3D::Vector3& n : normals) {
        const G3D::Vector3 u = std::abs(n.y) > 0.5f ? G3D::Vector3(1, 0, 0) : G3D::Vector3(0, 1, 0).cross(n);
        const G3D::Vector3 v = n.cross(u);
        const int base = geometry->vertexArray.size();
        for (auto [a, b] : {std::pair{-1.f, -1.f}, std::pair{1.f, -1.f}, std::pair{1.f, 1.f}, std::pair{-1.f, 1.f}}) {
            G3D::ArticulatedModel::Vertex vertex{};
            vertex.position = centre + (n + u * a + v * b) * half;
            vertex.normal = n;
            geometry->vertexArray.append(vertex);
            geometry->boundingBox.merge(vertex.position);
        }
        for (int i : {0, 1, 2, 0, 2, 3})
            mesh->indexArray.append(base + i);
    }
    mesh->boundingBox = geometry->boundingBox;
}

inline std::shared_ptr<G3D::ArticulatedModel> threeBoxes() {
    auto model = G3D::ArticulatedModel::createEmpty("three");
    auto* part = model->addPart("root");
    auto geometry = model->addGeometry("three");
    for (int i = 0; i < 3; ++i)
        addBox(*model, part, geometry, G3D::Vector3(float(i - 1) * 0.8f, 0, 0), 0.3f, "box" + std::to_string(i));
    return model;
}

inline std::shared_ptr<G3D::ArticulatedModel> sphere(int rings = 12, int sectors = 16) {
    auto model = G3D::ArticulatedModel::createEmpty("sphere");
    auto* part = model->addPart("root");
    auto geometry = model->addGeometry("sphere");
    G3D::UniversalMaterial::Specification material;
    material.lambertianConstant = G3D::Color4(0.5f, 0.5f, 0.5f, 1.0f);
    auto* mesh = model->addMesh("sphere", part, geometry, G3D::UniversalMaterial::create("sphere", material));
    for (int r = 0; r <= rings; ++r)
        for (int s = 0; s <= sectors; ++s) {
            const float theta = float(M_PI) * float(r) / float(rings);
            const float phi = 2.0f * float(M_PI) * float(s) / float(sectors);
            G3D::ArticulatedModel::Vertex vertex{};
            vertex.normal = G3D::Vector3(std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi));
            vertex.position = vertex.normal * 0.5f;
            geometry->vertexArray.append(vertex);
            geometry->boundingBox.merge(vertex.position);
        }
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < sectors; ++s) {
            const int a = r * (sectors + 1) + s, b = a + sectors + 1;
            for (int i : {a, b, a + 1, a + 1, b, b + 1})
                mesh->indexArray.append(i);
        }
    mesh->boundingBox = geometry->boundingBox;
    return model;
}

struct Scene {
    std::shared_ptr<StageEntryModel> cube;
    std::shared_ptr<StageEntryModel> ball;
    std::shared_ptr<StageEntryNull> locator;
    std::shared_ptr<StageEntryModel> three;
    std::shared_ptr<StageEntryCamera> viewCamera = std::make_shared<StageEntryCamera>("view");

    void build(Stage& stage) {
        cube = std::make_shared<StageEntryModel>("cube");
        cube->setArticulatedModel(StageCube::cubeModel(G3D::Color3(1, 0, 0)));
        cube->setTranslation(G3D::Vector3(-2, 0, 0));
        ball = std::make_shared<StageEntryModel>("ball");
        ball->setArticulatedModel(sphere());
        ball->setTranslation(G3D::Vector3(2, 0, 0));
        locator = std::make_shared<StageEntryNull>("locator");
        locator->nullType = StageEntryNullTypeLocator;
        locator->setTranslation(G3D::Vector3(0, 2, 0));
        three = std::make_shared<StageEntryModel>("three");
        three->setArticulatedModel(threeBoxes());
        three->setTranslation(G3D::Vector3(0, -2, 0));
        for (const auto& e : {std::shared_ptr<StageEntry>(cube), std::shared_ptr<StageEntry>(ball),
                              std::shared_ptr<StageEntry>(locator), std::shared_ptr<StageEntry>(three)})
            stage.addEntryToRoot(e);
        int k = 0;
        for (const auto& c : {stage.panelCamera(), stage.editCamera(), stage.topCamera(), stage.leftCamera(),
                              stage.frontCamera()}) {
            // Orthographic cameras draw no frustum; their box and look-at
            // cross stay behind the view camera.
            c->cameraType = StageEntryCameraTypeOrthographic;
            c->setTranslation(G3D::Vector3(float(k), 0, 40));
            c->setLookAtPoint(G3D::Vector3(float(k), 0, 80));
            c->updateEntryFrame();
            c->camera()->setLookAtPoint(G3D::Vector3(float(k), 0, 80));
            ++k;
        }
        stage.addStagetoLumbrelScene();

        StageCube::placeCamera(*viewCamera);
        viewCamera->cameraFocalLength = 18.0f; // tan(half angle) = 18 / 18
    }
};

} // namespace StagePick
