#pragma once
// The depth images of the lights that cast shadows, made by
// Surface::renderShadowMaps and read by the deferred shading pass.
//
// A spot light looks through a perspective of its cone, a directional
// light through an orthographic box around the surfaces drawn; point
// lights cast no shadow here. Images are kept per light and per OpenGL
// context (textures belong to the context that made them) and go with
// either. GL thread only.

#include "Base/Array.h"
#include "Base/Matrix4.h"

#include <memory>

namespace G3D {

class Framebuffer;
class Light;
class Surface;
class Texture;

struct LightShadowImage {
    std::shared_ptr<Texture> depth;
    std::shared_ptr<Framebuffer> framebuffer;
    // World space to the image: x and y its texture coordinates, z the
    // window depth stored there, each 0 to 1 inside the light's view.
    Matrix4 worldToShadow;
};

// Whether the light casts a shadow the renderer draws: enabled, asking for
// one, and a spot or directional light.
bool castsDrawnShadow(const Light& light);

// The image rendered last for that light on the current context; null when
// none was.
const LightShadowImage* shadowImage(const Light& light);

// The light's image for the current context at size x size (made or
// re-made as needed); null without a context or a usable size.
LightShadowImage* makeShadowImage(const std::shared_ptr<Light>& light, int size);

} // namespace G3D
