#pragma once
// The lighting of an engine scene as the stage renderer reads it: the
// lights, the weighted environment maps, six environment intensities (one
// per cube face, +x -x +y -y +z -z), the screen-space occlusion settings
// and object, and the decal collections. GPU objects (textures, the
// occlusion object) are only held here.

#include "Base/Array.h"

#include <array>
#include <memory>

namespace G3D {

class AmbientOcclusion;
class Light;
class Texture;

class AmbientOcclusionSettings {
public:
    bool enabled = true;
    // World-space radius of the neighbourhood sampled.
    float radius = 1.5f;
    // World-space distance below which neighbours do not occlude.
    float bias = 0.1f;
    // Scales how dark occlusion gets.
    float intensity = 1.0f;
    // Depth beyond which nothing is occluded (negative: in front of the eye).
    float farPlaneZ = -10000.0f;
    // Read the normals of the G-buffer, and blur the result; both on by
    // default.
    bool useNormalBuffer = true;
    bool blur = true;
};

class LocalLightingEnvironment {
public:
    Array<std::shared_ptr<Light>> lightArray;
    Array<std::shared_ptr<Texture>> environmentMapArray;
    Array<float> environmentMapWeightArray;
    std::array<float, 6> environmentIntensities = {1, 1, 1, 1, 1, 1};
    AmbientOcclusionSettings ambientOcclusionSettings;
    std::shared_ptr<AmbientOcclusion> ambientOcclusion;
};

} // namespace G3D
