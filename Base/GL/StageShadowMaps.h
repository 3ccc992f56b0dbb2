#pragma once
// The depth images of the lights that cast shadows, made by
// Surface::renderShadowMaps and read by the deferred shading pass.
//
// A spot light looks through a perspective of its cone, a directional
// light through an orthographic box around the surfaces drawn, a point
// light through the six square views of a cube about it (+x, -x, +y, -y,
// +z, -z), kept side by side in one depth image three faces wide and two
// high. Images are kept per light and per OpenGL
// context (textures belong to the context that made them) and go with
// either. GL thread only.

#include "Base/Array.h"
#include "Base/Matrix4.h"
#include "Base/Vector3.h"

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
    // A point light's: the same for each cube face, into that face's part
    // of the image; worldToShadow is then the +x face's.
    bool cube = false;
    Matrix4 faceToShadow[6];
};

// Whether the light casts a shadow the renderer draws: enabled and asking
// for one.
bool castsDrawnShadow(const Light& light);

// The image rendered last for that light on the current context; null when
// none was.
const LightShadowImage* shadowImage(const Light& light);

// The light's image for the current context at size x size, for a point
// light 3 size x 2 size (made or re-made as needed); null without a context
// or a usable size.
LightShadowImage* makeShadowImage(const std::shared_ptr<Light>& light, int size);

} // namespace G3D
