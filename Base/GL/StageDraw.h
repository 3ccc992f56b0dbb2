#pragma once
// Immediate-mode drawing of simple shapes on the stage's OpenGL 2.1 context,
// in the render device's current matrices (loaded into the fixed-function
// matrices, so a program bound around them reads gl_ModelViewProjection-
// Matrix, gl_Vertex and gl_Color, as "unlitFixed2.*" does).

#include "Base/Color4.h"
#include "Base/Vector3.h"

namespace G3D {

class AABox;
class RenderDevice;

namespace Draw {

// Puts the device's object-to-screen matrix into GL_PROJECTION and the
// identity into GL_MODELVIEW; call again after the device's matrices change.
void loadFixedFunctionMatrices(RenderDevice* rd);

// A shaft from start to start + direction ending in a cone: the cone is
// headSize long with a base radius of headSize / 4, the shaft's line width
// is lineScale times widthScale.
void arrow(const Vector3& start, const Vector3& direction, RenderDevice* rd, const Color4& colour,
           float headSize = 1.0f, float widthScale = 1.0f, float lineScale = 1.0f);

// The box's faces in the solid colour and its edges in the wire colour; a
// colour with alpha 0 is not drawn.
void box(const AABox& box, RenderDevice* rd, const Color4& solidColour, const Color4& wireColour);

} // namespace Draw
} // namespace G3D
