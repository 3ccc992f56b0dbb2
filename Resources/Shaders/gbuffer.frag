// G-buffer fields of the nearest surface, each where its GBUFFER_*_INDEX
// says:
//   WS_NORMAL = n * 0.5 + 0.5, CS_NORMAL = csN * 0.5 + 0.5,
//   WS_POSITION = wsPosition, LAMBERTIAN = (color * lambertianMap)^gamma
//   (linear), MISC = (1 (covered), reflectAmount, 0, 1),
//   SPECULAR = (specular * glossyMap, specularExponent).
// Images are stored top row first, so the texture coordinate v (0 at the
// image's bottom) is read at 1 - v. With a normal map, m = map * 2 - 1
// with m.xy scaled by normalAmount is taken from the surface's tangent
// frame (T along +u, B along +v, N the interpolated normal, T and B the
// gradients of u and v from the screen derivatives of position and uv,
// scaled alike) into world space:
//   n = normalize(T * m.x + B * m.y + N * m.z).
// Camera-space normals follow the bent one: csN = mat3(WorldToCamera) * n.
uniform vec3 color;
uniform vec3 specular;
uniform float specularExponent;
uniform float reflectAmount;
uniform float gamma;
#if HAS_LAMBERTIAN_MAP
uniform sampler2D lambertianMap;
#endif
#if HAS_GLOSSY_MAP
uniform sampler2D glossyMap;
#endif
#if HAS_NORMAL_MAP
uniform sampler2D normalMap;
uniform float normalAmount;
uniform mat4 g3d_WorldToCameraMatrix;
#endif
varying vec3 wsPosition;
varying vec3 wsNormal;
varying vec3 csNormal;
varying vec2 uv;

void main() {
    vec2 imageUV = vec2(uv.x, 1.0 - uv.y);
    vec3 n = normalize(wsNormal);
    vec3 csN = normalize(csNormal);
#if HAS_NORMAL_MAP
    vec3 dpx = dFdx(wsPosition);
    vec3 dpy = dFdy(wsPosition);
    vec2 duvx = dFdx(uv);
    vec2 duvy = dFdy(uv);
    // The gradients of u and v in the surface's plane, times
    // k = n . (dpx x dpy); k's sign follows the screen's orientation (a
    // flipped image turns it), so it is taken out again.
    vec3 py = cross(dpy, n);
    vec3 px = cross(n, dpx);
    vec3 T = py * duvx.x + px * duvy.x;
    vec3 B = py * duvx.y + px * duvy.y;
    float k = dot(n, cross(dpx, dpy));
    float scale = inversesqrt(max(max(dot(T, T), dot(B, B)), 1e-20)) * (k < 0.0 ? -1.0 : 1.0);
    vec3 m = texture2D(normalMap, imageUV).rgb * 2.0 - 1.0;
    m.xy *= normalAmount;
    n = normalize(T * scale * m.x + B * scale * m.y + n * m.z);
    csN = normalize(mat3(g3d_WorldToCameraMatrix) * n);
#endif
#ifdef GBUFFER_WS_NORMAL_INDEX
    gl_FragData[GBUFFER_WS_NORMAL_INDEX] = vec4(n * 0.5 + 0.5, 1.0);
#endif
#ifdef GBUFFER_CS_NORMAL_INDEX
    gl_FragData[GBUFFER_CS_NORMAL_INDEX] = vec4(csN * 0.5 + 0.5, 1.0);
#endif
#ifdef GBUFFER_WS_POSITION_INDEX
    gl_FragData[GBUFFER_WS_POSITION_INDEX] = vec4(wsPosition, 1.0);
#endif
#ifdef GBUFFER_LAMBERTIAN_INDEX
    vec3 albedo = color;
#if HAS_LAMBERTIAN_MAP
    albedo *= texture2D(lambertianMap, imageUV).rgb;
#endif
    gl_FragData[GBUFFER_LAMBERTIAN_INDEX] = vec4(pow(max(albedo, vec3(0.0)), vec3(gamma)), 1.0);
#endif
#ifdef GBUFFER_MISC_INDEX
    gl_FragData[GBUFFER_MISC_INDEX] = vec4(1.0, reflectAmount, 0.0, 1.0);
#endif
#ifdef GBUFFER_SPECULAR_INDEX
    vec3 glossy = specular;
#if HAS_GLOSSY_MAP
    glossy *= texture2D(glossyMap, imageUV).rgb;
#endif
    gl_FragData[GBUFFER_SPECULAR_INDEX] = vec4(glossy, specularExponent);
#endif
}
