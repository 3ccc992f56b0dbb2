#pragma once
// The shader arguments of a scene's lighting for the deferred shading pass
// ("deferred.pix"): up to four enabled lights (type 0 directional, 1 spot,
// 2 point, the engine's numbers), the first weighted environment map and
// the mean of the six environment intensities, and the occlusion result.

#include <memory>

namespace G3D {

class Args;
class LocalLightingEnvironment;

constexpr int maxDeferredLights = 4;

void setLightingArgs(const LocalLightingEnvironment& environment, Args& args);

} // namespace G3D
