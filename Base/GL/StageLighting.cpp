/*
 * Turns a lighting environment into the uniforms and macros of one shading batch, and a decal
 * collection into uniforms of its own. For many lights the caller repeats setLightingArgs() with
 * firstLight raised by the batch size until it reaches the returned count. Macros state which
 * optional inputs exist, and the shadow, environment and occlusion textures are set only where
 * their macro is 1.
 */
#include "Base/GL/StageLighting.h"

#include "Base/GL/StageAmbientOcclusion.h"
#include "Base/GL/StageArgs.h"
#include "Base/GL/StageShadowMaps.h"
#include "Base/GL/StageTexture.h"
#include "Base/DecalCollectionNew.h"
#include "Base/Light.h"
#include "Base/LightingEnvironment.h"

#include <cmath>
#include <string>

namespace G3D {

// With 6 enabled lights, firstLight 0 fills slots 0 to 3 and firstLight 4 fills slots 0 and 1;
// both calls return 6.
int setLightingArgs(const LocalLightingEnvironment& environment, Args& args, int firstLight) {
    int n = 0;
    int enabled = 0;
    // Unused slots get their macros too, so an Args used for an earlier batch does not keep a 1
    // from a light that is no longer there.
    for (int slot = 0; slot < maxDeferredLights; ++slot) {
        args.setMacro("SHADOW" + std::to_string(slot), 0);
        args.setMacro("POINTSHADOW" + std::to_string(slot), 0);
    }
    for (const auto& light : environment.lightArray) {
        if (!light || !light->enabled())
            continue;
        // index numbers the enabled lights of the whole scene, n the slots of this batch. The loop
        // goes on after the batch is full because the total is still being counted.
        const int index = enabled++;
        if (index < firstLight || n >= maxDeferredLights)
            continue;
        const std::string i = "[" + std::to_string(n) + "]";
        const CoordinateFrame& f = light->frame();
        args.setUniform("lightType" + i, light->type());
        args.setUniform("lightPosition" + i, f.translation);
        args.setUniform("lightLook" + i, f.lookVector());
        args.setUniform("lightRight" + i, f.rightVector());
        args.setUniform("lightUp" + i, f.upVector());
        args.setUniform("lightColor" + i, light->color());
        args.setUniform("lightAttenuation" + i,
                        Vector3(light->attenuation(0), light->attenuation(1), light->attenuation(2)));
        args.setUniform("lightTanHalfAngle" + i, std::tan(light->spotHalfAngle()));
        args.setUniform("lightSquare" + i, light->spotSquare() ? 1 : 0);
        // A light may be due a shadow and still have no depth image; its macro then stays 0 and it
        // is sent as unshadowed.
        const LightShadowImage* shadow = castsDrawnShadow(*light) ? shadowImage(*light) : nullptr;
        if (shadow && shadow->depth) {
            args.setMacro("SHADOW" + std::to_string(n), 1);
            args.setUniform("lightShadowMatrix" + i, shadow->worldToShadow);
            args.setUniform("shadowMap" + std::to_string(n), shadow->depth);
            if (shadow->cube) {
                args.setMacro("POINTSHADOW" + std::to_string(n), 1);
                // A cube shadow needs one matrix per face; the slot is part of the name, as in
                // "lightFaceShadowMatrix2[5]". This f hides the light's frame of the same name.
                for (int f = 0; f < 6; ++f)
                    args.setUniform("lightFaceShadowMatrix" + std::to_string(n) + "[" + std::to_string(f) + "]",
                                    shadow->faceToShadow[f]);
            }
        }
        ++n;
    }
    args.setUniform("numLights", n);
    float intensity = 0.0f;
    for (float v : environment.environmentIntensities)
        intensity += v;
    // An empty list differs from a list whose first entry is null: the empty one keeps its
    // intensity and only sets HAS_ENVIRONMENT to 0.
    const bool hasMap = !environment.environmentMapArray.empty() && environment.environmentMapArray[0];
    // A listed map that did not load lights nothing (its weight is 0).
    const bool failedMap = !environment.environmentMapArray.empty() && !hasMap;
    // Six intensities of 0.5 sum to 3 and give 0.5. Later batches send 0, since adding the passes
    // would otherwise count the environment once per batch.
    args.setUniform("environmentIntensity", failedMap || firstLight > 0 ? 0.0f : intensity / 6.0f);
    args.setMacro("HAS_ENVIRONMENT", hasMap ? 1 : 0);
    if (hasMap) {
        args.setUniform("environmentMap", environment.environmentMapArray[0]);
        args.setUniform("environmentWeight", environment.environmentMapWeightArray.empty()
                                                 ? 1.0f
                                                 : environment.environmentMapWeightArray[0]);
    }
    const bool hasAO = environment.ambientOcclusion && environment.ambientOcclusion->texture() &&
                       environment.ambientOcclusionSettings.enabled;
    args.setMacro("HAS_AO", hasAO ? 1 : 0);
    if (hasAO)
        args.setUniform("ambientOcclusion_buffer", environment.ambientOcclusion->texture());
    return enabled;
}

void setDecalShaderArgs(const DecalCollectionNew& collection, Args& args) {
    const auto& decals = collection.uploaded();
    args.setUniform("numDecals", int(decals.size()));
    for (size_t i = 0; i < decals.size(); ++i) {
        const std::string index = "[" + std::to_string(i) + "]";
        args.setUniform("decalWorldToBox" + index, decals[i].worldToBox);
        // One vector carries the image rectangle: its start in x and y, its end in z and w.
        args.setUniform("decalUV" + index,
                        Vector4(decals[i].uvStart.x, decals[i].uvStart.y, decals[i].uvEnd.x, decals[i].uvEnd.y));
    }
    // One image serves all decals of the collection; without a material the sampler is left unset.
    if (collection.material())
        args.setUniform("decalTexture", collection.material()->materialSpecification().lambertianTexture);
}

} // namespace G3D
