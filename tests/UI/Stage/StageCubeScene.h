#pragma once
// The known scene of the stage renderer's tests: a cube of side 1 centred at
// the origin (one mesh, flat normals, counter-clockwise from outside) in
// one material colour, and a perspective stage camera at (0, 0, 5) looking
// at the origin whose horizontal half-angle has tan 0.25 (aperture 36 mm,
// focal length 72 mm), near plane 1, far plane 100.
//
// Each face's texture coordinates run from 0 to 1 across it; on the front
// face u follows +x and v follows +y.
//
// Seen square through it into 64 x 64 pixels, the front face (z = 0.5, 4.5
// from the eye) spans 0.5 / 4.5 / 0.25 = 0.444 of the half-width: x and y
// from 32 - 14.22 to 32 + 14.22, so pixels 18 to 45 (28 by 28) are covered.

#include "Base/ArticulatedModel.h"
#include "Base/Camera.h"
#include "Base/UniversalMaterial.h"
#include "Core/StageEntryCamera.h"

#include <cmath>
#include <memory>

namespace StageCube {

constexpr int kTargetSize = 64;
constexpr int kFirstCovered = 18;
constexpr int kLastCovered = 45;

inline std::shared_ptr<G3D::ArticulatedModel> cubeModel(const G3D::Color3& colour) {
    auto model = G3D::ArticulatedModel::createEmpty("cube");
    auto* part = model->addPart("root");
    auto geometry = model->addGeometry("cube");
    G3D::UniversalMaterial::Specification material;
    material.lambertianConstant = G3D::Color4(colour, 1.0f);
    auto* mesh = model->addMesh("cube", part, geometry, G3D::UniversalMaterial::create("cubeMaterial", material));
    const G3D::Vector3 normals[6] = {{0, 0, 1}, {0, 0, -1}, {1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}};
    for (const G3D::Vector3& n : normals) {
        // Any u across n with v = n x u gives u x v = n, so the corners
        // below run counter-clockwise seen from outside.
        const G3D::Vector3 uu = std::abs(n.y) > 0.5f ? G3D::Vector3(1, 0, 0) : G3D::Vector3(0, 1, 0).cross(n);
        const G3D::Vector3 v = n.cross(uu);
        const int base = geometry->vertexArray.size();
        for (auto [a, b] : {std::pair{-1.f, -1.f}, std::pair{1.f, -1.f}, std::pair{1.f, 1.f}, std::pair{-1.f, 1.f}}) {
            G3D::ArticulatedModel::Vertex vertex{};
            vertex.position = n * 0.5f + uu * (0.5f * a) + v * (0.5f * b);
            vertex.normal = n;
            // The face's image runs along uu and v, corner to corner.
            vertex.texCoord0 = G3D::Vector2((a + 1.0f) * 0.5f, (b + 1.0f) * 0.5f);
            geometry->vertexArray.append(vertex);
        }
        for (int i : {0, 1, 2, 0, 2, 3})
            mesh->indexArray.append(base + i);
    }
    for (const auto& vertex : geometry->vertexArray)
        geometry->boundingBox.merge(vertex.position);
    mesh->boundingBox = geometry->boundingBox;
    return model;
}

// A square of side 2 * half in the plane y = height, facing up, as a
// one-mesh model.
inline std::shared_ptr<G3D::ArticulatedModel> floorModel(float half, float height, const G3D::Color3& colour) {
    auto model = G3D::ArticulatedModel::createEmpty("floor");
    auto* part = model->addPart("root");
    auto geometry = model->addGeometry("floor");
    G3D::UniversalMaterial::Specification material;
    material.lambertianConstant = G3D::Color4(colour, 1.0f);
    auto* mesh = model->addMesh("floor", part, geometry, G3D::UniversalMaterial::create("floorMaterial", material));
    // Counter-clockwise seen from above.
    for (auto [x, z] : {std::pair{-1.f, 1.f}, std::pair{1.f, 1.f}, std::pair{1.f, -1.f}, std::pair{-1.f, -1.f}}) {
        G3D::ArticulatedModel::Vertex vertex{};
        vertex.position = G3D::Vector3(x * half, height, z * half);
        vertex.normal = G3D::Vector3(0, 1, 0);
        geometry->vertexArray.append(vertex);
        geometry->boundingBox.merge(vertex.position);
    }
    for (int i : {0, 1, 2, 0, 2, 3})
        mesh->indexArray.append(i);
    mesh->boundingBox = geometry->boundingBox;
    return model;
}

inline void placeCamera(StageEntryCamera& camera) {
    camera.cameraType = StageEntryCameraTypePerspective;
    camera.cameraAperture = G3D::Vector2(36.0f, 36.0f);
    camera.cameraFocalLength = 72.0f;
    camera.cameraNearClip = 1.0f;
    camera.cameraFarClip = 100.0f;
    G3D::CoordinateFrame frame(G3D::Vector3(0, 0, 5));
    camera.camera()->setFrame(frame);
    camera.camera()->setLookAtPoint(G3D::Vector3(0, 0, 0));
}

// The window depth of a point d in front of the eye under near 1, far 100.
inline double windowDepth(double d) {
    const double n = 1.0, f = 100.0;
    const double ndc = (f + n) / (f - n) - 2.0 * f * n / ((f - n) * d);
    return (ndc + 1.0) * 0.5;
}

} // namespace StageCube
