#pragma once
// The shader arguments of a scene's lighting and decals for the deferred shading pass
// ("deferred.pix"): a batch of up to four enabled lights (type 0
// directional, 1 spot, 2 point, the engine's numbers), the first weighted
// environment map and the mean of the six environment intensities, and the
// occlusion result, and the depth image of each light that has one
// (StageShadowMaps.h). A scene with more lights is shaded in several batches
// added together; only the first carries the environment term.

#include <memory>

namespace G3D {

class Args;
class LocalLightingEnvironment;

constexpr int maxDeferredLights = 4;

// The batch starting at the firstLight-th enabled light; returns how many
// lights are enabled in all.
int setLightingArgs(const LocalLightingEnvironment& environment, Args& args, int firstLight = 0);

class DecalCollectionNew;
// The uploaded decals of a collection for "Decal/Decal_gbufferNew.pix":
// their count, world-to-box matrices, image rectangles and the material's
// Lambertian image.
void setDecalShaderArgs(const DecalCollectionNew& collection, Args& args);

} // namespace G3D
