// Fast stage shading, one headlight at the eye:
//   colour = color * (ambientColor + lightColor * |N . L|)
// N is the vertex normal turned into camera space; L points from the
// surface towards the eye (along the view axis under an orthographic
// projection). Every face the view shows is lit by how squarely it faces
// the eye, wherever it stands in the view, and an open surface seen from
// behind is lit as from the front (the pass culls no faces).
attribute vec3 vertex;
attribute vec3 normal;
uniform mat4 g3d_ObjectToScreenMatrix;
uniform mat4 g3d_ObjectToWorldMatrix;
uniform mat4 g3d_ObjectToWorldNormalMatrix;
uniform mat4 g3d_WorldToCameraMatrix;
uniform mat4 g3d_ProjectionMatrix;
varying vec3 cameraNormal;
varying vec3 toEye;

void main() {
    cameraNormal = mat3(g3d_WorldToCameraMatrix) * (mat3(g3d_ObjectToWorldNormalMatrix) * normal);
    vec3 cameraPosition = (g3d_WorldToCameraMatrix * (g3d_ObjectToWorldMatrix * vec4(vertex, 1.0))).xyz;
    // The projection's last diagonal element is 0 in perspective and 1
    // orthographic; the vector is linear in the position, so it
    // interpolates exactly across a triangle.
    toEye = mix(-cameraPosition, vec3(0.0, 0.0, 1.0), g3d_ProjectionMatrix[3][3]);
    gl_Position = g3d_ObjectToScreenMatrix * vec4(vertex, 1.0);
}
